// Fuzz target for what the bridge service takes from a unit: arbitrary command memory drained
// by the raw stream (counters, slots, word counts, lengths), and arbitrary records handed
// straight to the unconfirmed stream and to a confirmed connection that has bytes outstanding
// (so sequence numbers and acknowledges meet a live ring). Every payload handed on must lie
// inside its record, every package written must be well formed, and the ring must never hold
// more than may be outstanding.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bridge/package/BBSRawPackageStream.h"
#include "bridge/stream/BBSResendBuffer.h"
#include "bridge/stream/BBSUnconfirmedPackageStream.h"
#include "platform/lanedriver/ILaneDriver.h"
#include "platform/lanedriver/LaneMemory.h"
#include "platform/log/VlSysLog.h"
#include "platform/mainloop/CSerialQueue.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// A user client whose command memory the input fills; the callback is called by hand.
class CFuzzConnection : public ILaneConnection {
public:
    std::vector<uint8_t> m_vMemory = std::vector<uint8_t>(kLaneMemorySize);
    tVlResult MapMemory(uint32_t, uint8_t*& pAddress, size_t& nSize) override
    {
        pAddress = m_vMemory.data();
        nSize = m_vMemory.size();
        return VL_OK;
    }
    void UnmapMemory(uint32_t, uint8_t*) override {}
    tVlResult CallAsyncMethod(uint32_t, CSerialQueue&, std::function<void()>) override { return VL_OK; }
    tVlResult CallStructMethod(uint32_t, const void*, size_t) override { return VL_OK; }
};

// Lines are not what is tested here; keep them off syslog.
class CQuietLog : public IVlLogSink {
public:
    void LogLine(eVlLogLevel, const std::string&) override {}
};

void CheckPayload(const uint8_t* p, size_t n, const SDataPackage& pkg)
{
    Check(n <= kPackageMaxPayload && p == pkg.Payload());
}

// The input is a few control bytes, then records in a compact form the fuzzer can reach: 16
// header bytes, a u16 word count, a flag byte (bit 0: give the record a correct check word) and
// a payload byte count, then those payload bytes; the rest of the record is 0xAA.
bool NextRecord(const uint8_t*& p, const uint8_t* pEnd, SDataPackage& pkg)
{
    if (pEnd - p < 20)
        return false;
    std::memset(pkg.m_aBytes, 0xAA, sizeof(pkg.m_aBytes));
    std::memcpy(pkg.m_aBytes, p, 16);
    uint16_t nWords;
    std::memcpy(&nWords, p + 16, 2);
    pkg.SetWordCount(nWords);
    const bool bCheck = (p[18] & 1) != 0;
    const size_t nPayload = std::min<size_t>(p[19], static_cast<size_t>(pEnd - p) - 20);
    std::memcpy(pkg.Payload(), p + 20, nPayload);
    p += 20 + nPayload;
    if (bCheck && nWords <= kPackageMaxWords)
        pkg.SetWord1((pkg.Word1() & 0xFFFFFFFFull) | uint64_t(ComputeCheckWord(pkg)) << 32);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CQuietLog s_Log;
    static IVlLogSink* s_pPrevious = SetVlLogSink(&s_Log);
    (void)s_pPrevious;
    static CSerialQueue s_Queue("fuzz");
    if (size < 4)
        return 0;

    s_Queue.RunSync([&] {
        const SDataPackage* pCurrent = nullptr;  // the record being handed on
        BBSUnconfirmedPackageStream unconfirmed(
            [&](uint32_t nPort, const uint8_t* p, size_t n) {
                Check(nPort <= 0xFFFF);
                CheckPayload(p, n, *pCurrent);
            },
            [](const SDataPackage& pkg) { Check(IsPackageWellFormed(pkg)); });
        auto pConfirmed = BBSResendBuffer::Create(
            [&](const uint8_t* p, size_t n) { CheckPayload(p, n, *pCurrent); },
            [](const SDataPackage& pkg) { Check(IsPackageWellFormed(pkg)); }, s_Queue);
        // Bytes outstanding, so acknowledges have something to free.
        std::vector<uint8_t> vOut(size_t(data[0]) * 300 % 40000, 0x5A);
        pConfirmed->transmitPayload(vOut.data(), vOut.size());

        auto handOn = [&](const SDataPackage& pkg) {
            pCurrent = &pkg;
            unconfirmed.receiveRawPackageData(pkg);
            pConfirmed->receiveRawPackageData(pkg);
            Check(pConfirmed->Outstanding() <= BBSResendBuffer::kMostOutstanding);
        };

        // Path 1: the records in the driver's slots, behind input-chosen counters.
        auto pConnection = std::make_shared<CFuzzConnection>();
        uint8_t* pMemory = pConnection->m_vMemory.data();
        pMemory[kLaneWriteCounter] = data[1];
        pMemory[kLaneReadCounter] = data[2];
        const uint8_t* p = data + 3;
        const uint8_t* pEnd = data + size;
        SDataPackage record;
        for (uint32_t nSlot = 0; nSlot < kLaneSlotCount && NextRecord(p, pEnd, record); ++nSlot) {
            // Slots are filled from the one after the read counter, as a driver would.
            std::memcpy(pMemory + LaneSlotOffset(uint32_t(data[2]) + 1 + nSlot), record.m_aBytes,
                        kPackageSize);
        }
        auto pRaw = BBSRawPackageStream::Create(pConnection, handOn, s_Queue, [] { return int64_t(0); });
        Check(pRaw != nullptr);
        pRaw->commandCallback();
        Check(pMemory[kLaneLockByte] == 0);

        // Paths 2 and 3: the same records handed straight on, check word or not.
        p = data + 3;
        while (NextRecord(p, pEnd, record))
            handOn(record);
        pConfirmed->retransmitUnAckedData();
    });
    return 0;
}
