#pragma once
// The network family's adapter: one per network unit, created by the unit's transport object.
// The protocol half (codec, request engine, supervision, unit commands, capabilities) is
// CKALOAdaptCore; this class adds the meter streams.
//
// Meter streams: up to 8 streams on the unit, each carrying up to the meter channel maximum
// (64, 255 or 510 by model and firmware) channel keys (1..2048 first set, 2049..4096 second
// set). A stream is asked for with "gppmid" when a consumer enables a channel, created with
// "sppmcreate" once the unit names its id, and deleted again when no listener keeps any of its
// channels. After a link loss the ids are forgotten and the streams asked for again, with their
// channel lists. Decoding a datagram allocates nothing: records, index slots and channel lists
// are made with the adapter.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "shared/CallbackRegistry.h"
#include "shared/IVlParams.h"
#include "shared/VlUnit.h"
#include "unit/adapter/KALOAdaptCore.h"

class CKALOAdapt : public CKALOAdaptCore {
public:
    static constexpr uint32_t PPM_STREAMS = 8;
    static constexpr uint32_t PPM_MAX_SLOTS = 510;  // channel list of one stream
    static constexpr uint32_t PPM_INDEX_SLOTS = 256;

    struct SPpmStream {
        bool requested = false;                 // "gppmid" sent, no answer yet or id given
        bool inUse = false;                     // holds channels or waits to be created with them
        uint32_t id = 0;                        // given by the unit; 0 none
        uint64_t asked = 0;                     // order of the outstanding request
        uint32_t channels[PPM_MAX_SLOTS] = {};  // channel keys; 0 a free slot
    };

    // None of the three pointers is owned; the transport outlives the adapter.
    CKALOAdapt(std::wstring devType, IIpCom* pIpCom, IUnitParCallback* pParCallback,
               IDataCallback* pDataCallback);
    ~CKALOAdapt() override;

    // IPpmCntl
    tVlResult SetPpmPort(std::wstring host, uint32_t port) override;
    tVlResult EnaPpmChan(bool secondSet, uint32_t channel) override;
    uint32_t SetPpmCallback(IPpmCallback* callback) override;
    bool ReleasePpmCallback(uint32_t handle) override;

    const std::wstring& PpmHost() const { return m_PpmHost; }
    uint32_t PpmPort() const { return m_nPpmPort; }
    // Null for a stream above 7 or without streams.
    const SPpmStream* PpmStream(uint32_t stream) const;

    // Asks the unit for a stream id ("gppmid") unless one was asked for already. Nothing is
    // asked while the meter port is unknown: the stream could not be created anyway.
    tVlResult ReqPpmID(uint32_t stream);
    tVlResult CreatePpmStream(uint32_t id) override;
    // Tells the unit which channel slot (from 1) of a stream carries; key 0 frees it.
    void SetPpmChan(uint32_t stream, uint32_t slot, uint32_t key);
    // id -1 selects every stream.
    tVlResult EnablePpmStream(int64_t id, bool enable);
    tVlResult DeletePpmStream(uint32_t id);

protected:
    void PpmLinkLost() override;
    void PpmTimerTick() override;
    void ProcessPpmData(const uint8_t* data, int length) override;

private:
    static constexpr uint32_t PPM_KEYS = 2 * PPM_MAX_CHANNEL + 1;  // keys 1..4096
    static constexpr uint32_t PPM_SLOT_WORDS = (PPM_MAX_SLOTS + 63) / 64;

    // Which streams hold a key and which slots are taken, kept beside the channel lists so that
    // enabling or dropping a channel scans no list. Built for one slot count; rebuilt when the
    // count changes.
    struct SPpmIndex {
        uint8_t keyStreams[PPM_KEYS] = {};                 // bit s: stream s holds the key
        uint64_t taken[PPM_STREAMS][PPM_SLOT_WORDS] = {};  // bit k: slot k holds a key
        bool dupes[PPM_STREAMS] = {};  // a key may sit twice in the stream (the count changed)
        uint32_t slots = 0;
    };

    uint32_t SlotsInUse() const;
    tVlResult SendPpm(uint16_t tag, uint64_t id, std::initializer_list<int32_t> values);
    void SyncPpmIndex(uint32_t slots);
    void PutPpmChan(uint32_t stream, uint32_t slot, uint32_t key);
    int32_t FreePpmSlot(uint32_t stream) const;
    // First slot of the stream holding the key, or -1; hint: where it is likely to be.
    int32_t FindPpmChan(uint32_t stream, uint32_t key, uint32_t hint) const;

    std::wstring m_PpmHost;   // where the unit sends meter datagrams
    uint32_t m_nPpmPort = 0;  // 0 until set
    std::unique_ptr<SPpmStream[]> m_pStreams;
    uint64_t m_nPpmAsked = 0;  // requests sent so far; the unit answers them in order
    CCallbackRegistry<IPpmCallback> m_PpmCallbacks;
    std::unique_ptr<SPpmBuffer[]> m_pRecords;    // PPM_MAX_SLOTS, handed to the listeners
    uint32_t m_aIndex[PPM_INDEX_SLOTS] = {};     // index bytes of the datagram being decoded
    uint16_t m_aRecordSlot[PPM_MAX_SLOTS] = {};  // slot each record was read from
    SPpmIndex m_PpmIndex;
};
