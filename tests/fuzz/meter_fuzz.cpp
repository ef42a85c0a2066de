// Fuzz target for meter datagrams: an adapter with open streams of every channel-list shape
// (64 packed, 255 16-bit, 510 packed) decodes arbitrary datagrams; listeners check every record
// and keep a data-chosen part, so the drop path runs too. The first byte picks the shape and
// the kept part; the rest is the datagram, its stream id forced to an open stream on odd
// modes so decoding gets past the lookup.
//
// One adapter per shape is built once, its eight streams filled and opened (making them per
// input cost nearly all the time). After each input the channels the datagram dropped are
// enabled again in their old order, and the streams it deleted are answered with their old
// ids, through the unit's own messages: every input starts from the same streams.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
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

constexpr uint32_t kSetSize = 2048;

class CListener : public IPpmCallback {
public:
    uint8_t m_nKeep = 0;
    std::vector<uint32_t> m_vDropped;  // keys of the records left unkept
    tVlResult PpmChanged(uint32_t count, SPpmBuffer* records) override
    {
        Check(count <= CKALOAdapt::PPM_MAX_SLOTS && records != nullptr);
        for (uint32_t i = 0; i < count; ++i) {
            Check(records[i].channel <= PPM_MAX_CHANNEL && records[i].secondSet <= 1);
            Check(records[i].level >= -128.0f && records[i].level <= 128.0f);
            records[i].keep = static_cast<uint8_t>((m_nKeep >> (i % 8)) & 1);
            if (records[i].keep == 0 && records[i].channel != 0)
                m_vDropped.push_back(records[i].channel + (records[i].secondSet != 0 ? kSetSize : 0));
        }
        return VL_OK;
    }
};

void Enable(CFuzzUnit& unit, uint32_t key)
{
    unit.EnaPpmChan(key > kSetSize, key > kSetSize ? key - kSetSize : key);
}

// Every id without a stream answers the next outstanding "gppmid", in stream order.
void AnswerIds(CFuzzUnit& unit)
{
    for (uint32_t id = 7; id < 7 + CKALOAdapt::PPM_STREAMS; ++id) {
        bool bTaken = false;
        for (uint32_t s = 0; s < CKALOAdapt::PPM_STREAMS; ++s)
            bTaken = bTaken || unit.PpmStream(s)->id == id;
        if (bTaken)
            continue;
        std::string answer = ":gppmid,0," + std::to_string(id) + "\r";
        unit.ProcessIpData(answer.data(), static_cast<int>(answer.size()), false);
    }
}

// One shape's adapter with all eight streams full: key k sits at place m_vPlace[k] (stream
// times slots plus slot), the keys a permutation of both sets.
struct SShapeUnit {
    CFuzzUnit unit{L"KALO", &s_IpCom, nullptr, nullptr};  // no parameter table: meters need none
    CListener listener;
    uint32_t m_nSlots = 0;
    std::vector<uint32_t> m_vPlace = std::vector<uint32_t>(2 * kSetSize + 1, 0);
    std::vector<uint32_t> m_vKeyAt;       // by place
    std::vector<uint64_t> m_vGonePlaces;  // a bit per place the last input dropped

    static CNullIpCom s_IpCom;

    SShapeUnit(uint32_t slots, bool sixteen) : m_nSlots(slots)
    {
        unit.SetPpmSettings(slots, sixteen);
        unit.SetPpmPort(L"127.0.0.1", 5000);
        Check(unit.SetPpmCallback(&listener) != 0);
        const uint32_t total = slots * CKALOAdapt::PPM_STREAMS;
        m_vKeyAt.resize(total);
        m_vGonePlaces.resize((total + 63) / 64);
        listener.m_vDropped.reserve(2 * CKALOAdapt::PPM_MAX_SLOTS);
        for (uint32_t i = 0; i < total; ++i) {
            const uint32_t key = i * 7 % (2 * kSetSize) + 1;
            m_vPlace[key] = i;
            m_vKeyAt[i] = key;
            Enable(unit, key);
        }
        AnswerIds(unit);
    }
    // Enables what the last input dropped, in its old order, and reopens deleted streams.
    void Restore()
    {
        for (uint32_t key : listener.m_vDropped)
            m_vGonePlaces[m_vPlace[key] / 64] |= uint64_t{1} << (m_vPlace[key] % 64);
        listener.m_vDropped.clear();
        for (size_t w = 0; w < m_vGonePlaces.size(); ++w) {
            for (uint64_t bits = m_vGonePlaces[w]; bits != 0; bits &= bits - 1) {
                const uint32_t place =
                    static_cast<uint32_t>(w * 64) + static_cast<uint32_t>(std::countr_zero(bits));
                const uint32_t key = m_vKeyAt[place];
                Enable(unit, key);
                // Every earlier place is filled again: the channel comes back into its slot.
                Check(unit.PpmStream(place / m_nSlots)->channels[place % m_nSlots] == key);
            }
            m_vGonePlaces[w] = 0;
        }
        AnswerIds(unit);
        for (uint32_t s = 0; s < CKALOAdapt::PPM_STREAMS; ++s)
            Check(unit.PpmStream(s)->id == 7 + s && unit.PpmStream(s)->inUse);
    }
};

CNullIpCom SShapeUnit::s_IpCom;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static std::unique_ptr<SShapeUnit> s_apShapes[3] = {std::make_unique<SShapeUnit>(64, false),
                                                        std::make_unique<SShapeUnit>(255, true),
                                                        std::make_unique<SShapeUnit>(510, false)};
    const uint8_t mode = data[0];
    SShapeUnit& shape = *s_apShapes[mode % 3];
    shape.listener.m_nKeep = mode;
    // One exact-size copy: a read past the datagram is a sanitizer report.
    const size_t length = size - 1;
    std::unique_ptr<char[]> datagram(length > 0 ? new char[length] : nullptr);
    if (length > 0)
        std::memcpy(datagram.get(), data + 1, length);
    if ((mode & 1) != 0 && length >= 4) {
        datagram[0] = datagram[1] = datagram[2] = 0;
        datagram[3] = static_cast<char>(7 + (static_cast<uint8_t>(datagram[3]) & 7));
    }
    // Twice: the second datagram meets the streams as the first left them.
    for (int round = 0; round < 2; ++round)
        shape.unit.ProcessIpData(datagram.get(), static_cast<int>(length), true);
    shape.Restore();
    return 0;
}
