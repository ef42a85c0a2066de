// Fuzz target for meter datagrams: an adapter with open streams of every channel-list shape
// (64 packed, 255 16-bit, 510 packed) decodes arbitrary datagrams; listeners check every record
// and keep a data-chosen part, so the drop path runs too. The first byte picks the shape and
// which channels are enabled; the rest is the datagram, its stream id forced to an open stream
// on odd shapes so decoding gets past the lookup.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "unit/adapter/KALOAdapt.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

class CNullIpCom : public IIpCom {
public:
    void SetSendCallback(tVlSendFunc) override {}
    void StartBuffering() override {}
    void StopBuffering() override {}
    tVlResult TxMsg(const char* bytes, int count) override
    {
        Check(bytes != nullptr && count > 0 && count <= 511 && bytes[count - 1] == '\r');
        return VL_OK;
    }
    int RxMsg(char*, int, bool) override { return 0; }
    tVlResult ProcessTimer() override { return VL_OK; }
};

class CFuzzUnit : public CKALOAdapt {
public:
    using CKALOAdapt::CKALOAdapt;
    using CKALOAdaptCore::SetPpmSettings;
};

class CListener : public IPpmCallback {
public:
    uint8_t m_nKeep = 0;
    tVlResult PpmChanged(uint32_t count, SPpmBuffer* records) override
    {
        Check(count <= CKALOAdapt::PPM_MAX_SLOTS && records != nullptr);
        for (uint32_t i = 0; i < count; ++i) {
            Check(records[i].channel <= PPM_MAX_CHANNEL && records[i].secondSet <= 1);
            Check(records[i].level >= -128.0f && records[i].level <= 128.0f);
            records[i].keep = static_cast<uint8_t>((m_nKeep >> (i % 8)) & 1);
        }
        return VL_OK;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static CNullIpCom s_IpCom;
    const uint8_t mode = data[0];
    // No parameter table: the meter road does not use it, and building it per input would
    // leave little time for the datagrams.
    CFuzzUnit unit(L"KALO", &s_IpCom, nullptr, nullptr);
    switch (mode % 3) {
    case 0: unit.SetPpmSettings(64, false); break;
    case 1: unit.SetPpmSettings(255, true); break;
    default: unit.SetPpmSettings(510, false); break;
    }
    unit.SetPpmPort(L"127.0.0.1", 5000);
    CListener listener;
    listener.m_nKeep = mode;
    unit.SetPpmCallback(&listener);
    // Up to a few hundred channels over one or more streams, both sets.
    const uint32_t channels = 1 + (mode >> 2) * 9u;
    for (uint32_t c = 1; c <= channels; ++c)
        unit.EnaPpmChan((c & 1) != 0, c * 7 % 2048 + 1);
    for (uint32_t id = 7; id < 15; ++id) {
        std::string answer = ":gppmid,0," + std::to_string(id) + "\r";
        unit.ProcessIpData(answer.data(), static_cast<int>(answer.size()), false);
    }
    std::vector<char> datagram(data + 1, data + size);
    if ((mode & 1) != 0 && datagram.size() >= 4) {
        datagram[0] = datagram[1] = datagram[2] = 0;
        datagram[3] = static_cast<char>(7 + (static_cast<uint8_t>(datagram[3]) & 7));
    }
    for (int round = 0; round < 2; ++round) {
        // An exact-size copy each time: a read past the datagram is a sanitizer report.
        std::vector<char> copy(datagram);
        unit.ProcessIpData(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()), true);
    }
    return 0;
}
