#pragma once
// What the free functions of MainLoop.h run on. The real backend (Qt event loop) is built in;
// tests install CManualMainLoop in its place. Installing is per copy of this layer: a library
// that links its own copy keeps its own backend.
#include <chrono>
#include <functional>

#include "platform/mainloop/MainLoop.h"

class IMainLoopBackend {
public:
    virtual ~IMainLoopBackend() = default;
    virtual void Post(std::function<void()> fn) = 0;
    virtual bool IsMainThread() = 0;
    virtual tVlTimer InstallTimer(double dFirstFire, double dInterval, tVlTimerProc proc) = 0;
    virtual void RemoveTimer(tVlTimer hTimer) = 0;
    virtual void SetTimerNextFire(tVlTimer hTimer, double dSeconds) = 0;
    virtual std::chrono::steady_clock::time_point Now() = 0;
    // True when time moves only by hand; serial queues then wait for the clock, not the wall.
    virtual bool IsManualClock() = 0;
};

// Makes pBackend the backend of this copy (nullptr: the real one); returns the previous one.
// Swap only while no other thread posts.
IMainLoopBackend* SetMainLoopBackend(IMainLoopBackend* pBackend);

// True while the active backend's clock moves only by hand (a test's manual loop).
bool IsManualClockActive();
