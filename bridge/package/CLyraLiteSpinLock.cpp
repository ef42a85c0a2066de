/*
 * Implements the shared lock byte. lock swaps 0 for 1 until it succeeds or the clock shows
 * kBreakAfterNs elapsed, and then it logs and carries on as if it held the lock. unlock writes 0
 * and logs when bit 0 was not set.
 */
#include "bridge/package/CLyraLiteSpinLock.h"

#include <atomic>
#include <chrono>

#include "platform/log/VlSysLog.h"

namespace {
int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

CLyraLiteSpinLock::CLyraLiteSpinLock(uint8_t* pLockByte, tNsClock clock)
    : m_pLockByte(pLockByte), m_Clock(clock ? std::move(clock) : tNsClock(SteadyNs))
{}

void CLyraLiteSpinLock::lock()
{
    std::atomic_ref<uint8_t> lockByte(*m_pLockByte);
    // The clock is read once per failed attempt, so a test clock that jumps by kBreakAfterNs ends
    // the loop after a single try.
    const int64_t nStart = m_Clock();
    int64_t nElapsed = 0;
    do {
        uint8_t nFree = 0;
        if (lockByte.compare_exchange_strong(nFree, 1, std::memory_order_acquire))
            return;
        nElapsed = m_Clock() - nStart;
    } while (nElapsed < kBreakAfterNs);
    VlSysLog(kVlLogError,
             "lanedriver: CLyraLiteSpinLock - possible deadlock,- breaking lock! this: %p, elapsed %.f ms",
             static_cast<void*>(m_pLockByte), static_cast<double>(nElapsed) / 1e6);
    // Gives the caller's following reads the acquire ordering that a successful exchange would
    // have given.
    std::atomic_thread_fence(std::memory_order_acquire);
}

void CLyraLiteSpinLock::unlock()
{
    std::atomic_ref<uint8_t> lockByte(*m_pLockByte);
    const uint8_t nOld = lockByte.exchange(0, std::memory_order_release);
    if ((nOld & 1) == 0)
        VlSysLog(kVlLogError, "lanedriver: CLyraLiteSpinLock - unlocked but the flag was not set. this: %p",
                 static_cast<void*>(m_pLockByte));
}
