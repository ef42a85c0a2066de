#pragma once
// One message of the service link: a method number and its arguments.
//
// Frame: u32 LE count of the bytes that follow, u16 LE method, then each argument as u32 LE
// length and its bytes. A text argument is UTF-8; a number argument is a 4-byte block (u32 LE).
// Every method has a fixed argument list (its signature); a frame that does not match it
// exactly, is longer than kMaxLinkFrame or names an unknown method is bad, and a bad frame ends
// the link (the peer can no longer be trusted to be in step).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kMaxLinkFrame = 64 * 1024;  // a package is at most 2032 bytes

enum eLinkArg : char {
    kLinkText = 'T',
    kLinkBlock = 'B',
    kLinkNumber = 'U'
};

struct SLinkMessage {
    uint16_t m_nMethod = 0;
    std::vector<std::string> m_vArgs;  // bytes of each argument; numbers as 4 LE bytes

    uint32_t Number(size_t nArg) const;
    void AddNumber(uint32_t n);
};

// The argument kinds of a method ("TUB": text, number, block), or nullptr when it is unknown.
typedef const char* (*tLinkSignature)(uint16_t nMethod);

// The whole frame of a message (its arguments are not checked here).
std::string EncodeLinkFrame(const SLinkMessage& msg);

enum eLinkDecode {
    kLinkNeedMore,  // no whole frame yet
    kLinkFrame,     // one message taken
    kLinkBad        // the stream is not a frame: end the link
};

// Takes the frame at the start of data[nPos, nSize) into msg and advances nPos past it.
eLinkDecode DecodeLinkFrame(const uint8_t* pData, size_t nSize, size_t& nPos, tLinkSignature signature,
                            SLinkMessage& msg);
