/*
 * Create maps the command memory, checks its size and registers a command callback on the target
 * queue; the callback reaches the stream through a weak reference. Each callback drains the memory
 * with readNextPackage, which takes the spin lock per package, moves the read counter and copies
 * one slot into the reused record. Only intact records go on to the callback. writePackage needs
 * no stream and sends one record through the driver's struct method.
 */
#include "bridge/package/BBSRawPackageStream.h"

#include <atomic>
#include <cstring>

#include "platform/lanedriver/ILaneDriver.h"
#include "platform/lanedriver/LaneMemory.h"
#include "platform/log/VlSysLog.h"

namespace {
// Counters are changed under the lock byte, but the driver lives in another address space and a
// broken lock lets both sides in: read and write them as single atomic bytes.
uint8_t LoadByte(uint8_t* pMemory, size_t nOffset)
{
    return std::atomic_ref<uint8_t>(pMemory[nOffset]).load(std::memory_order_relaxed);
}
void StoreByte(uint8_t* pMemory, size_t nOffset, uint8_t n)
{
    std::atomic_ref<uint8_t>(pMemory[nOffset]).store(n, std::memory_order_relaxed);
}
}  // namespace

BBSRawPackageStream::BBSRawPackageStream(std::shared_ptr<ILaneConnection> pConnection, tCallback callback,
                                         CLyraLiteSpinLock::tNsClock clock)
    : m_pConnection(std::move(pConnection)), m_Callback(std::move(callback)), m_Clock(std::move(clock))
{}

std::shared_ptr<BBSRawPackageStream> BBSRawPackageStream::Create(std::shared_ptr<ILaneConnection> pConnection,
                                                                 tCallback callback,
                                                                 CSerialQueue& targetQueue,
                                                                 CLyraLiteSpinLock::tNsClock clock)
{
    if (!pConnection)
        return nullptr;
    std::shared_ptr<BBSRawPackageStream> pStream(
        new BBSRawPackageStream(pConnection, std::move(callback), std::move(clock)));
    uint8_t* pAddress = nullptr;
    size_t nSize = 0;
    tVlResult nResult = pConnection->MapMemory(kLaneCommandMemory, pAddress, nSize);
    // A reported success that gives no address, or fewer than kLaneMemorySize bytes, counts as a
    // failure.
    if (nResult == VL_OK && (pAddress == nullptr || nSize < kLaneMemorySize))
        nResult = VL_E_FAIL;
    if (nResult != VL_OK) {
        VlSysLog(kVlLogError, "Could not map command data memory (%s)\n", LaneErrorText(nResult).c_str());
        return nullptr;
    }
    // The address is set before registration, so when registration fails and null is returned, the
    // destructor still unmaps the memory.
    pStream->m_pMappedData = pAddress;
    std::weak_ptr<BBSRawPackageStream> wpStream = pStream;
    // The connection keeps this callback while the stream keeps the connection, hence the weak
    // capture.
    nResult = pConnection->CallAsyncMethod(kLaneRegisterCommandCallback, targetQueue, [wpStream] {
        if (auto p = wpStream.lock())
            p->commandCallback();
    });
    if (nResult != VL_OK) {
        VlSysLog(kVlLogError, "Could not connect ucmRegisterCommandCallback method (%s)\n",
                 LaneErrorText(nResult).c_str());
        return nullptr;
    }
    return pStream;
}

BBSRawPackageStream::~BBSRawPackageStream()
{
    if (m_pMappedData != nullptr)
        m_pConnection->UnmapMemory(kLaneCommandMemory, m_pMappedData);
}

void BBSRawPackageStream::commandCallback()
{
    if (m_pMappedData == nullptr)
        return;
    CLyraLiteSpinLock lock(m_pMappedData + kLaneLockByte, m_Clock);
    // The record is reset once per drain, not once per package: a shorter package leaves the
    // earlier package's bytes beyond its counted words, and no check reads those bytes.
    ResetPackage(m_Record);
    m_Record.SetWord0(0xF00100000ull);
    // The lock is taken and released for each package, so the driver can fill slots between reads;
    // the loop ends once no package is pending.
    while (readNextPackage(m_pMappedData, lock, m_Record)) {
        if (IsPackageIntact(m_Record))
            m_Callback(m_Record);
    }
}

bool BBSRawPackageStream::readNextPackage(uint8_t* pMemory, CLyraLiteSpinLock& lock, SDataPackage& record)
{
    lock.lock();
    const uint8_t nRead = LoadByte(pMemory, kLaneReadCounter);
    const uint8_t nPending =
        static_cast<uint8_t>(LoadByte(pMemory, kLaneWriteCounter) - nRead) % kLaneSlotCount;
    StoreByte(pMemory, kLanePendingCount, nPending);
    if (nPending > 0) {
        // The read counter names the last slot taken, so the next package lives in the slot of the
        // incremented value.
        const uint8_t nNext = static_cast<uint8_t>(nRead + 1);
        StoreByte(pMemory, kLaneReadCounter, nNext);
        StoreByte(pMemory, kLanePendingCount, static_cast<uint8_t>(nPending - 1));
        const uint8_t* pSlot = pMemory + LaneSlotOffset(nNext);
        uint32_t nWords;
        std::memcpy(&nWords, pSlot + kPackageDataSize, sizeof(nWords));
        // The count sits after the 2048-byte word area; bounding it to 4..512 keeps the copy, at
        // most 2048 bytes, inside the record.
        if (nWords >= kPackageMinWords && nWords <= kPackageMaxWords) {
            std::memcpy(record.m_aBytes, pSlot, 4 * size_t(nWords));
            record.SetWordCount(nWords);
        } else {
            record.SetWordCount(0);  // never delivered
        }
    }
    lock.unlock();
    return nPending > 0;
}

void BBSRawPackageStream::writePackage(ILaneConnection& connection, const void* pData, size_t nSize)
{
    SDataPackage record;
    std::memset(record.m_aBytes, 0, sizeof(record.m_aBytes));
    // At most kPackageSize bytes are taken; a shorter input leaves the rest of the record zero.
    std::memcpy(record.m_aBytes, pData, nSize < kPackageSize ? nSize : kPackageSize);
    const tVlResult nResult = connection.CallStructMethod(kLaneWritePackage, record.m_aBytes, kPackageSize);
    if (nResult != VL_OK)
        VlSysLog(kVlLogError, "Could not write package data to service (%s)\n",
                 LaneErrorText(nResult).c_str());
}
