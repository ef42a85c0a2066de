#pragma once
// The lock byte of the driver's command memory, shared with the driver in another address
// space: taken with an atomic test-and-set in a busy loop, broken after 100 ms so that a stalled
// or crashed driver cannot stop the service. The clock is injectable for tests.
#include <cstdint>
#include <functional>

class CLyraLiteSpinLock {
public:
    typedef std::function<int64_t()> tNsClock;  // monotonic nanoseconds
    static constexpr int64_t kBreakAfterNs = 100000001;

    // clock empty: std::chrono::steady_clock.
    CLyraLiteSpinLock(uint8_t* pLockByte, tNsClock clock);

    void lock();
    void unlock();

private:
    uint8_t* m_pLockByte;
    tNsClock m_Clock;
};
