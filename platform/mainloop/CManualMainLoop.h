#pragma once
// A main loop driven by hand, for tests. While it lives it is the backend of MainLoop.h (in this
// copy of the layer), so code under test posts and installs timers through the usual calls.
// Time stands still until Advance; posted blocks run in RunPending and Advance, on the calling
// thread. Delayed blocks of CSerialQueue follow this clock too.
//
// Create and destroy it on the test's main thread while no other thread posts.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/mainloop/IMainLoopBackend.h"

class CManualMainLoop : public IMainLoopBackend {
public:
    CManualMainLoop();            // installs itself
    ~CManualMainLoop() override;  // restores the backend it replaced
    CManualMainLoop(const CManualMainLoop&) = delete;
    CManualMainLoop& operator=(const CManualMainLoop&) = delete;

    // Seconds since this loop was made.
    double NowSeconds() const { return m_dNow.load(); }

    // Moves the clock dSeconds ahead: posted blocks run first, then every timer that falls due
    // fires at its due time, in time order (ties in installation order), with posted blocks run
    // after each procedure; timers installed or moved by a procedure take part. Serial queues
    // then run their delayed blocks that fell due, and blocks they posted run here.
    void Advance(double dSeconds);

    // Runs posted blocks, also those posted meanwhile, until none is left; returns how many ran.
    size_t RunPending();

    // Timers installed and not removed (armed or dormant), and those armed.
    size_t TimerCount() const { return m_mTimers.size(); }
    size_t ArmedTimerCount() const;
    // When the next armed timer falls due (seconds on this clock), or a negative value.
    double NextDue() const;

    // IMainLoopBackend
    void Post(std::function<void()> fn) override;
    bool IsMainThread() override;
    tVlTimer InstallTimer(double dFirstFire, double dInterval, tVlTimerProc proc) override;
    void RemoveTimer(tVlTimer hTimer) override;
    void SetTimerNextFire(tVlTimer hTimer, double dSeconds) override;
    std::chrono::steady_clock::time_point Now() override;
    bool IsManualClock() override { return true; }

private:
    struct STimer {
        double m_dDue = 0.0;
        double m_dInterval = 0.0;
        bool m_bArmed = false;
        uint64_t m_nOrder = 0;                  // ties at one due time fire in installation (or re-arm) order
        std::shared_ptr<tVlTimerProc> m_pProc;  // kept alive while its procedure runs
    };
    bool FireNextDue(double dUntil);

    IMainLoopBackend* m_pPrevious = nullptr;
    std::thread::id m_MainThread;
    std::atomic<double> m_dNow{0.0};  // written on the main thread, read by serial queues
    uint64_t m_nNextTimer;
    uint64_t m_nNextOrder = 1;
    std::map<tVlTimer, STimer> m_mTimers;
    mutable std::mutex m_PostMutex;  // guards m_qPosted only
    std::deque<std::function<void()>> m_qPosted;
};
