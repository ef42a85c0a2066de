#pragma once
// Helpers shared by the codec tests: decode a wire string the way the adapter does (record
// zeroed, result preset to -1) and read text fields back.
#include <cstring>
#include <string>
#include <vector>

#include "unit/codec/TRIProtIF.h"

struct DECODED {
    int consumed = 0;
    tsROBMsg msg{};
    std::vector<char> bytes;  // the buffer after decoding
};

inline tsROBMsg PresetRecord()
{
    tsROBMsg msg;
    std::memset(&msg, 0, sizeof msg);
    msg.SetResult(-1);
    return msg;
}

inline DECODED DecodeWire(CTRIProtIF& codec, const std::string& wire)
{
    DECODED d;
    d.msg = PresetRecord();
    d.bytes.assign(wire.begin(), wire.end());
    d.consumed = codec.RxMsg(d.bytes.data(), static_cast<int>(d.bytes.size()), d.msg);
    return d;
}

// Text of a field of size bytes at pos, up to its first NUL (C fields have no terminator of
// their own).
inline std::string FieldText(const tsROBMsg& msg, unsigned pos, unsigned size)
{
    const char* p = reinterpret_cast<const char*>(msg.Bytes() + pos);
    return std::string(p, strnlen(p, size));
}

inline std::string EncodeToString(CTRIProtIF& codec, const tsROBMsg& msg, int size = 512)
{
    std::vector<char> buf(static_cast<size_t>(size));
    const int n = codec.TxMsg(msg, buf.data(), size);
    return std::string(buf.data(), static_cast<size_t>(n));
}

// A record as the request path prepares it before filling: every byte 0xAA.
inline tsROBMsg RequestRecord(uint16_t tag, uint8_t action)
{
    tsROBMsg msg;
    std::memset(&msg, 0xAA, sizeof msg);
    msg.tag = tag;
    msg.action = action;
    msg.msgNo = 0;
    return msg;
}
