#pragma once
// The main thread's loop: hand-over from any thread, timers on the main thread and the clock
// that code measuring time reads. The real backend rides on the Qt event loop of the main
// thread; a test installs CManualMainLoop to drive the same calls by hand.
//
// Every library links its own copy of this layer. The real backend keeps no state the copies
// would have to share: each copy queues its own blocks and wakes the main thread through Qt's own
// event dispatch, which keeps the order across copies, and each copy's timers are installed,
// moved and removed by that copy only.
#include <chrono>
#include <cstdint>
#include <functional>

// Runs fn once on the main thread, after this call has returned, in posting order (per posting
// thread; blocks from one thread never overtake each other). Callable from any thread. An empty
// fn is ignored; without a QCoreApplication (and no manual loop) the block is dropped.
void PostToMain(std::function<void()> fn);

// True on the thread that runs the main loop (the manual loop's owner in tests).
bool IsMainThread();

// Main-thread timers. A handle names an installed timer; 0 is never a handle.
typedef uint64_t tVlTimer;
typedef std::function<void(tVlTimer)> tVlTimerProc;

// Installs a timer that first fires dFirstFire seconds from now and then every dInterval
// seconds; dInterval 0 makes a one-shot timer. The procedure gets the timer's handle. A timer,
// one-shot or not, stays installed until RemoveMainTimer: a one-shot timer that has fired lies
// dormant and SetMainTimerNextFire arms it again. Returns 0 when no loop is available or when
// called off the main thread (the timer calls do nothing there).
tVlTimer InstallMainTimer(double dFirstFire, double dInterval, tVlTimerProc proc);

// Removes the timer; it never fires again. Allowed inside its own procedure. Unknown handles
// and 0 are ignored. Main thread only.
void RemoveMainTimer(tVlTimer hTimer);

// Moves the timer's next firing to dSeconds from now (a dormant one-shot timer fires once
// more); a repeating timer then goes on at its interval. Allowed inside its own procedure,
// where it overrides the interval for that one step. Main thread only.
void SetMainTimerNextFire(tVlTimer hTimer, double dSeconds);

// Now on the clock the timers run on: std::chrono::steady_clock, or the manual clock of a test.
std::chrono::steady_clock::time_point SteadyNow();
