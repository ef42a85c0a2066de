/*
 * Keeps level-meter streams on the unit. Each of the PPM_STREAMS streams holds channel keys in
 * numbered slots, and the unit sends back packets of levels for those slots. EnaPpmChan puts a key
 * in a free slot and asks for a stream id. CreatePpmStream takes that id, creates the stream with
 * the host and port from SetPpmPort, replays the slots and enables the stream. ProcessPpmData
 * decodes each packet into records for the callbacks, drops channels no callback kept and deletes
 * a stream once it is empty. m_PpmIndex mirrors the slot lists as taken bits and per-key stream
 * masks, and it is rebuilt whenever the usable slot count changes.
 */
#include "unit/adapter/KALOAdapt.h"

#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "shared/vocab/VlDevType.h"
#include "unit/adapter/KALOReq.h"
#include "unit/codec/TextNarrow.h"

namespace {

// Firmware from which every model addresses meter channels by set and channel.
constexpr uint32_t kExtChanFirmware = 1050212;
// Key offset of the second set: channel 5 is key 5 in the first set and key 2053 in the second;
// SetPpmChan and ProcessPpmData split it back.
constexpr uint32_t kSetSize = 2048;
constexpr int32_t kPpmRate = 33;
constexpr unsigned kHostChars = 15;  // 16-byte field

// Sign-extends the low 12 bits: 0x7FF stays 2047, 0x800 becomes -2048 and 0xFFF becomes -1.
inline int32_t Signed12(uint32_t v)
{
    v &= 0xFFF;
    return (v & 0x800) != 0 ? static_cast<int32_t>(v) - 0x1000 : static_cast<int32_t>(v);
}

}  // namespace

CKALOAdapt::CKALOAdapt(std::wstring devType, IIpCom* pIpCom, IUnitParCallback* pParCallback,
                       IDataCallback* pDataCallback)
    : CKALOAdaptCore(std::move(devType), pIpCom, pParCallback, pDataCallback)
{
    // Without memory the unit simply has no meters (EnaPpmChan answers "not ready").
    m_pStreams.reset(new (std::nothrow) SPpmStream[PPM_STREAMS]);
    m_pRecords.reset(new (std::nothrow) SPpmBuffer[PPM_MAX_SLOTS]);
}

CKALOAdapt::~CKALOAdapt()
{
    ClearParamInfo();
}

const CKALOAdapt::SPpmStream* CKALOAdapt::PpmStream(uint32_t stream) const
{
    return m_pStreams && stream < PPM_STREAMS ? &m_pStreams[stream] : nullptr;
}

uint32_t CKALOAdapt::SlotsInUse() const
{
    const uint32_t max = PpmChanMax();
    // The slot count the unit reports, capped at the arrays' size; slot searches, replays and
    // packet decoding look only below it.
    return max < PPM_MAX_SLOTS ? max : PPM_MAX_SLOTS;
}

tVlResult CKALOAdapt::SetPpmPort(std::wstring host, uint32_t port)
{
    m_PpmHost = std::move(host);
    // A port of 0 keeps ReqPpmID from sending and makes CreatePpmStream and EnablePpmStream answer
    // "not ready".
    m_nPpmPort = port;
    return VL_OK;
}

uint32_t CKALOAdapt::SetPpmCallback(IPpmCallback* callback)
{
    return m_PpmCallbacks.Add(callback);
}

bool CKALOAdapt::ReleasePpmCallback(uint32_t handle)
{
    return m_PpmCallbacks.Release(handle);
}

tVlResult CKALOAdapt::SendPpm(uint16_t tag, uint64_t id, std::initializer_list<int32_t> values)
{
    tsROBMsg msg;
    // Zeroed so unused fields go out as 0; the stream id sits at byte 14 and each value takes four
    // bytes from byte 22 on.
    std::memset(&msg, 0, sizeof msg);
    msg.tag = tag;
    msg.SetU(14, id);
    unsigned pos = 22;
    for (int32_t v : values) {
        msg.SetI(pos, v);
        pos += 4;
    }
    return MxROBCall(msg, false);
}

tVlResult CKALOAdapt::EnaPpmChan(bool secondSet, uint32_t channel)
{
    if (!m_pStreams)
        return VL_E_NOTREADY;
    if (channel < 1 || channel > PPM_MAX_CHANNEL)
        return VL_E_INVALIDARG;
    // Example: channel 5 of the second set gives key 2053.
    const uint32_t key = channel + (secondSet ? kSetSize : 0);
    // Rebuilds the index first if the slot count changed, so the slot search below uses the
    // current count.
    SyncPpmIndex(SlotsInUse());
    for (uint32_t s = 0; s < PPM_STREAMS; ++s) {
        SPpmStream& stream = m_pStreams[s];
        // Streams are tried in order, and each one visited asks for its id if it has not yet.
        if (!stream.requested)
            ReqPpmID(s);
        if ((m_PpmIndex.keyStreams[key] >> s) & 1)
            return VL_OK;
        // A full stream passes the key on to the next one; if every stream is full the result is
        // "not ready".
        const int32_t free = FreePpmSlot(s);
        if (free < 0)
            continue;
        PutPpmChan(s, static_cast<uint32_t>(free), key);
        // Without an id the slot is only kept locally, and CreatePpmStream sends it once the id
        // arrives; the unit numbers slots from 1.
        if (stream.id != 0)
            SetPpmChan(s, static_cast<uint32_t>(free) + 1, key);
        // inUse makes PpmTimerTick keep asking for an id and lets EnablePpmStream switch the
        // stream on.
        stream.inUse = true;
        return VL_OK;
    }
    return VL_E_NOTREADY;
}

void CKALOAdapt::SyncPpmIndex(uint32_t slots)
{
    if (m_PpmIndex.slots == slots)
        return;
    m_PpmIndex = SPpmIndex{};
    m_PpmIndex.slots = slots;
    for (uint32_t s = 0; s < PPM_STREAMS; ++s) {
        const SPpmStream& stream = m_pStreams[s];
        for (uint32_t k = 0; k < PPM_MAX_SLOTS; ++k) {
            const uint32_t key = stream.channels[k];
            if (key == 0)
                continue;
            m_PpmIndex.taken[s][k / 64] |= uint64_t{1} << (k % 64);
            // Keys above the slot count are out of the stream until it grows again.
            if (k >= slots)
                continue;
            // A key held twice in one stream marks the stream as having duplicates, so PutPpmChan
            // and FindPpmChan search its whole list instead of trusting one slot.
            if ((m_PpmIndex.keyStreams[key] >> s) & 1)
                m_PpmIndex.dupes[s] = true;
            m_PpmIndex.keyStreams[key] |= static_cast<uint8_t>(1u << s);
        }
    }
}

void CKALOAdapt::PutPpmChan(uint32_t stream, uint32_t slot, uint32_t key)
{
    uint32_t& place = m_pStreams[stream].channels[slot];
    const uint32_t old = place;
    place = key;
    uint64_t& word = m_PpmIndex.taken[stream][slot / 64];
    const uint64_t bit = uint64_t{1} << (slot % 64);
    const auto streamBit = static_cast<uint8_t>(1u << stream);
    if (key != 0) {
        word |= bit;
        m_PpmIndex.keyStreams[key] |= streamBit;
        return;
    }
    word &= ~bit;
    // The slot is already zeroed here, so FindPpmChan only finds another slot that still holds the
    // old key; the key keeps its stream bit only if one exists.
    if (old != 0 && (!m_PpmIndex.dupes[stream] || FindPpmChan(stream, old, slot) < 0))
        m_PpmIndex.keyStreams[old] &= static_cast<uint8_t>(~streamBit);
}

int32_t CKALOAdapt::FreePpmSlot(uint32_t stream) const
{
    for (uint32_t w = 0; w < PPM_SLOT_WORDS; ++w) {
        // Inverted, set bits are free slots and countr_zero gives the lowest.
        const uint64_t free = ~m_PpmIndex.taken[stream][w];
        if (free == 0)
            continue;
        const uint32_t k = w * 64 + static_cast<uint32_t>(std::countr_zero(free));
        // Only the first free slot counts: with 100 slots and slots 0..99 taken the first free one
        // is 100, so the stream is full.
        return k < m_PpmIndex.slots ? static_cast<int32_t>(k) : -1;
    }
    return -1;
}

int32_t CKALOAdapt::FindPpmChan(uint32_t stream, uint32_t key, uint32_t hint) const
{
    // The per-key stream mask answers a miss without scanning.
    if (key == 0 || key >= PPM_KEYS || ((m_PpmIndex.keyStreams[key] >> stream) & 1) == 0)
        return -1;
    const uint32_t* channels = m_pStreams[stream].channels;
    // Without duplicates the key's only slot is its first.
    if (!m_PpmIndex.dupes[stream] && hint < m_PpmIndex.slots && channels[hint] == key)
        return static_cast<int32_t>(hint);
    // Keys held only at or above the slot count are not found.
    for (uint32_t k = 0; k < m_PpmIndex.slots; ++k)
        if (channels[k] == key)
            return static_cast<int32_t>(k);
    return -1;
}

tVlResult CKALOAdapt::ReqPpmID(uint32_t stream)
{
    if (!m_pStreams || stream >= PPM_STREAMS)
        return VL_E_NOTREADY;
    SPpmStream& s = m_pStreams[stream];
    // Only one request per stream is outstanding, and none goes out while the port is 0.
    if (s.requested || m_nPpmPort == 0)
        return VL_OK;
    tsROBMsg msg;
    std::memset(&msg, 0, sizeof msg);
    msg.tag = TRI_GPPMID;
    // Only a sent request counts: on failure requested stays false, and PpmTimerTick or EnaPpmChan
    // asks again.
    if (MxROBCall(msg, false) == VL_OK) {
        s.requested = true;
        // The rising counter orders the requests, so CreatePpmStream gives an arriving id to the
        // stream that asked first.
        s.asked = ++m_nPpmAsked;
    }
    return VL_OK;
}

tVlResult CKALOAdapt::CreatePpmStream(uint32_t id)
{
    if (Req() == nullptr || m_nPpmPort == 0 || id == 0 || !m_pStreams)
        return VL_E_NOTREADY;
    for (uint32_t s = 0; s < PPM_STREAMS; ++s)
        if (m_pStreams[s].id == id)
            return VL_OK;
    // The id answers the oldest outstanding request; a stream that asked for nothing (free, or
    // freed since) takes none, or the stream that asked would wait for good.
    uint32_t s = PPM_STREAMS;
    for (uint32_t k = 0; k < PPM_STREAMS; ++k) {
        const SPpmStream& waiting = m_pStreams[k];
        if (waiting.requested && waiting.id == 0 && (s == PPM_STREAMS || waiting.asked < m_pStreams[s].asked))
            s = k;
    }
    if (s == PPM_STREAMS)
        return VL_E_NOTREADY;
    SPpmStream& stream = m_pStreams[s];
    stream.id = id;

    tsROBMsg msg;
    std::memset(&msg, 0, sizeof msg);
    msg.tag = TRI_SPPMCREATE;
    char host[kHostChars + 1];
    // The buffer takes at most 15 characters plus a terminator for the 16-byte field at byte 38.
    VlNarrowText(host, kHostChars, m_PpmHost);
    msg.SetS(38, kHostChars + 1, host);
    msg.SetI(34, static_cast<int32_t>(m_nPpmPort));
    msg.SetU(14, id);
    msg.SetI(22, static_cast<int32_t>(PpmChanMax()));
    msg.SetI(26, kPpmRate);
    // The format, 2 for 16-bit values or 0 for packed 12-bit pairs, follows the same Ppm16Bit
    // choice that ProcessPpmData decodes by.
    msg.SetI(30, Ppm16Bit() ? 2 : 0);
    MxROBCall(msg, false);

    // Slots filled while the stream had no id go out now, numbered from 1.
    const uint32_t slots = SlotsInUse();
    for (uint32_t k = 0; k < slots; ++k)
        if (stream.channels[k] != 0)
            SetPpmChan(s, k + 1, stream.channels[k]);
    // EnablePpmStream skips the stream unless inUse is set.
    EnablePpmStream(id, true);
    return VL_OK;
}

void CKALOAdapt::SetPpmChan(uint32_t stream, uint32_t slot, uint32_t key)
{
    if (!m_pStreams || stream >= PPM_STREAMS || m_pStreams[stream].id == 0)
        return;
    const uint32_t id = m_pStreams[stream].id;
    // The extended form sends slot, set and channel apart: key 2053 goes out as set 1, channel 5,
    // and key 0 clears the slot.
    if (FirmwareVersion() >= kExtChanFirmware ||
        DevTypeIsOneOf(DeviceType(), {DEVTYPE_LYRAST, DEVTYPE_SABA, DEVTYPE_VOLHUB, DEVTYPE_NOVA,
                                      DEVTYPE_LYRAII, DEVTYPE_MIRHUB, DEVTYPE_ZENHUB})) {
        SendPpm(TRI_SPPMEXTCHN, id,
                {static_cast<int32_t>(slot), static_cast<int32_t>(key / kSetSize),
                 static_cast<int32_t>(key % kSetSize)});
        return;
    }
    // Older firmware numbers the second set's first half from 1 as well.
    const uint32_t value = key >= 1025 && key <= 3072 ? key - 1024 : key;
    // Example: key 2053 goes out as 1029 and key 1030 as 6; keys outside 1025..3072 are sent
    // unchanged.
    SendPpm(TRI_SPPMCHN, id, {static_cast<int32_t>(slot), static_cast<int32_t>(value)});
}

tVlResult CKALOAdapt::EnablePpmStream(int64_t id, bool enable)
{
    if (Req() == nullptr || m_nPpmPort == 0 || !m_pStreams)
        return VL_E_NOTREADY;
    for (uint32_t s = 0; s < PPM_STREAMS; ++s) {
        const SPpmStream& stream = m_pStreams[s];
        // An id of -1 addresses every stream that has an id and is in use.
        if (stream.id == 0 || !stream.inUse || (id != -1 && stream.id != id))
            continue;
        SendPpm(TRI_SPPMENABLE, stream.id, {enable ? 1 : 0});
    }
    return VL_OK;
}

tVlResult CKALOAdapt::DeletePpmStream(uint32_t id)
{
    return SendPpm(TRI_SPPMDELETE, id, {});
}

void CKALOAdapt::PpmLinkLost()
{
    if (!m_pStreams)
        return;
    // The unit forgot its streams; the channel lists stay to create them again.
    for (uint32_t s = 0; s < PPM_STREAMS; ++s) {
        // PpmTimerTick then asks new ids for streams still in use, and CreatePpmStream replays
        // their slots.
        m_pStreams[s].requested = false;
        m_pStreams[s].id = 0;
    }
}

void CKALOAdapt::PpmTimerTick()
{
    if (!m_pStreams)
        return;
    for (uint32_t s = 0; s < PPM_STREAMS; ++s)
        if (m_pStreams[s].inUse && m_pStreams[s].id == 0)
            ReqPpmID(s);
}

void CKALOAdapt::ProcessPpmData(const uint8_t* data, int length)
{
    if (data == nullptr || length <= 0 || !m_pStreams || !m_pRecords)
        return;
    const uint32_t words = static_cast<uint32_t>(length) / 4;
    if (words < 3)
        return;
    // The header is the stream id in bytes 0..3, big-endian, then the index count in byte 4 and
    // one slot index per byte after it.
    const uint32_t id =
        (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) | (uint32_t{data[2]} << 8) | uint32_t{data[3]};
    if (id == 0)
        return;
    uint32_t s = 0;
    while (s < PPM_STREAMS && m_pStreams[s].id != id)
        ++s;
    if (s == PPM_STREAMS)
        return;
    SPpmStream& stream = m_pStreams[s];
    const bool bits16 = Ppm16Bit();
    const uint32_t slots = SlotsInUse();
    SyncPpmIndex(slots);
    const uint32_t n = data[4];
    // A value word carries one channel in 16-bit mode and two in 12-bit mode, so this cap also
    // keeps the records within the slot count.
    if (n > (bits16 ? slots : slots / 2))
        return;

    const uint32_t bytes = words * 4;
    uint32_t indices = 0;
    // Indices cut off by the packet's end are dropped along with their values.
    for (; indices < n && 5 + indices < bytes; ++indices)
        m_aIndex[indices] = data[5 + indices];

    // Values start at the word after the index bytes; a record is made only for a value that
    // arrived and whose index lies inside the channel list.
    const uint32_t firstWord = 2 + n / 4;
    uint32_t count = 0;
    // Example: 3 indices fill bytes 5..7 and the values start at word 2; 4 indices reach byte 8,
    // so the values start at word 3.
    for (uint32_t j = 0; j < indices && firstWord + j < words; ++j) {
        const uint8_t* w = data + 4 * (firstWord + j);
        // Value words are little-endian, unlike the header id.
        const uint32_t word =
            uint32_t{w[0]} | (uint32_t{w[1]} << 8) | (uint32_t{w[2]} << 16) | (uint32_t{w[3]} << 24);
        const uint32_t index = m_aIndex[j];
        const auto record = [&](uint32_t slot, float level, float level2) {
            const uint32_t key = stream.channels[slot];
            // The slot is kept so FindPpmChan can try it first if the channel is dropped.
            m_aRecordSlot[count] = static_cast<uint16_t>(slot);
            SPpmBuffer& r = m_pRecords[count++];
            // Example: key 2053 becomes channel 5 with secondSet 1.
            r.secondSet = key > kSetSize ? 1 : 0;
            r.channel = key > kSetSize ? key - kSetSize : key;
            r.level = level;
            r.level2 = level2;
            // A callback that wants to keep the channel sets keep to nonzero.
            r.keep = 0;
        };
        if (bits16) {
            if (index >= slots)
                continue;
            // Low half is level and high half is level2, both signed with 8 fraction bits: 0xFF00
            // gives -1.0.
            record(index, static_cast<float>(static_cast<int16_t>(word & 0xFFFF)) / 256.0f,
                   static_cast<float>(static_cast<int16_t>(word >> 16)) / 256.0f);
        } else {
            if (index >= slots / 2)
                continue;
            // Bits 0..11 go to slot 2*index and bits 12..23 to the next slot, each signed with 4
            // fraction bits (0xFF0 gives -1.0), and level2 is fixed at -128.
            record(2 * index, static_cast<float>(Signed12(word)) / 16.0f, -128.0f);
            record(2 * index + 1, static_cast<float>(Signed12(word >> 12)) / 16.0f, -128.0f);
        }
    }

    SPpmBuffer* records = m_pRecords.get();
    m_PpmCallbacks.NotifyAll([&](IPpmCallback* p) { p->PpmChanged(count, records); });

    // Channels no listener kept leave the stream.
    for (uint32_t i = 0; i < count; ++i) {
        if (records[i].keep != 0)
            continue;
        const uint32_t key = records[i].channel + (records[i].secondSet != 0 ? kSetSize : 0);
        // A key already gone from the stream is skipped.
        const int32_t k = FindPpmChan(s, key, m_aRecordSlot[i]);
        if (k < 0)
            continue;
        // The unit is told to clear slot k+1 before the local list and index drop the key.
        SetPpmChan(s, static_cast<uint32_t>(k) + 1, 0);
        PutPpmChan(s, static_cast<uint32_t>(k), 0);
    }
    // The stream stays while any slot below the count is taken; the last word is masked, so 100
    // slots leave 36 bits in word 1.
    for (uint32_t w = 0; w * 64 < slots; ++w) {
        const uint32_t below = slots - w * 64;
        const uint64_t mask = below >= 64 ? ~uint64_t{0} : (uint64_t{1} << below) - 1;
        if ((m_PpmIndex.taken[s][w] & mask) != 0)
            return;
    }
    // The empty stream is deleted on the unit and reset, so the next EnaPpmChan asks for a fresh
    // id.
    DeletePpmStream(stream.id);
    stream.id = 0;
    stream.requested = false;
    stream.inUse = false;
}
