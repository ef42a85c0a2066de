// Timers on the Qt event loop. Nothing here asserts a duration: a later timer or a posted block
// serves as the fence that proves an earlier one did or did not fire.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <thread>
#include <vector>

#include "platform/mainloop/MainLoop.h"
#include "tests/support/WaitUntil.h"

namespace {

// Waits for a one-shot timer installed after the timers under test and later than them.
void WaitForFence(double dSeconds)
{
    // Captured by reference: the wait below ensures the procedure has run before this local goes
    // out of scope.
    bool bFence = false;
    const tVlTimer hFence = InstallMainTimer(dSeconds, 0.0, [&](tVlTimer) { bFence = true; });
    ASSERT_NE(hFence, 0u);
    ASSERT_TRUE(WaitUntil([&] { return bFence; }));
    // A fired one-shot stays installed, so it must be removed explicitly.
    RemoveMainTimer(hFence);
}

TEST(QtTimer, OneShot_FiresOnceOnMainAndLiesDormant)
{
    int nFired = 0;
    bool bOnMain = false;
    const tVlTimer hTimer = InstallMainTimer(0.001, 0.0, [&](tVlTimer) {
        ++nFired;
        bOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    ASSERT_NE(hTimer, 0u);
    ASSERT_TRUE(WaitUntil([&] { return nFired == 1; }));
    // The fence is due well after the one-shot's 1 ms. Once it fires, a second firing of the
    // one-shot would already have shown in nFired.
    WaitForFence(0.05);
    EXPECT_EQ(nFired, 1);
    EXPECT_TRUE(bOnMain);

    SetMainTimerNextFire(hTimer, 0.001);  // a dormant one-shot fires once more
    ASSERT_TRUE(WaitUntil([&] { return nFired == 2; }));
    WaitForFence(0.05);
    EXPECT_EQ(nFired, 2);
    RemoveMainTimer(hTimer);
}

TEST(QtTimer, Repeating_RemovedInsideOwnProcedure_StopsThere)
{
    int nFired = 0;
    InstallMainTimer(0.001, 0.001, [&](tVlTimer hTimer) {
        if (++nFired == 3)
            RemoveMainTimer(hTimer);
    });
    ASSERT_TRUE(WaitUntil([&] { return nFired >= 3; }));
    WaitForFence(0.05);
    EXPECT_EQ(nFired, 3);
}

TEST(QtTimer, RemovedBeforeFirstFire_NeverFires)
{
    int nFired = 0;
    // Removing the timer at once, on the thread that installed it, must keep even its first firing
    // from happening.
    const tVlTimer hTimer = InstallMainTimer(0.01, 0.01, [&](tVlTimer) { ++nFired; });
    RemoveMainTimer(hTimer);
    WaitForFence(0.05);
    EXPECT_EQ(nFired, 0);
}

TEST(QtTimer, SetNextFire_PostponesPastALaterTimer)
{
    std::vector<int> vOrder;
    const tVlTimer hFirst = InstallMainTimer(0.01, 0.0, [&](tVlTimer) { vOrder.push_back(1); });
    InstallMainTimer(0.05, 0.0, [&](tVlTimer h) {
        vOrder.push_back(2);
        RemoveMainTimer(h);
    });
    // Moves the 10 ms firing to 200 ms, past the 50 ms timer, so the order must come out 2 then 1.
    SetMainTimerNextFire(hFirst, 0.2);
    ASSERT_TRUE(WaitUntil([&] { return vOrder.size() == 2; }));
    EXPECT_EQ(vOrder, (std::vector<int>{2, 1}));
    // The one-shot is still installed after it fires, so the test removes it itself.
    RemoveMainTimer(hFirst);
}

TEST(QtTimer, FiresInsideNestedEventLoop)
{
    bool bFiredInside = false;
    bool bInside = false;
    bool bDone = false;
    // Runs the nested loop from inside a posted block, so the timer has to be served by that inner
    // loop and not by the outer one.
    PostToMain([&] {
        QEventLoop nested;
        bInside = true;
        const tVlTimer hTimer = InstallMainTimer(0.001, 0.0, [&](tVlTimer) {
            bFiredInside = bInside;
            nested.quit();
        });
        // Safety net against a hang if the timer never fires.
        const tVlTimer hGuard = InstallMainTimer(10.0, 0.0, [&](tVlTimer) { nested.quit(); });
        nested.exec();
        bInside = false;
        RemoveMainTimer(hTimer);
        RemoveMainTimer(hGuard);
        bDone = true;
    });
    // The wait is longer than the 10 s guard, so a timer that never fires ends as a failed
    // expectation, not a hang.
    ASSERT_TRUE(WaitUntil([&] { return bDone; }, std::chrono::milliseconds(20000)));
    EXPECT_TRUE(bFiredInside);
}

TEST(QtTimer, InstalledOffTheMainThread_RefusedWithZero)
{
    // Starts out nonzero so that the zero below can only come from the refusal.
    tVlTimer hTimer = 1;
    std::thread([&] { hTimer = InstallMainTimer(0.001, 0.0, [](tVlTimer) {}); }).join();
    EXPECT_EQ(hTimer, 0u);
}

TEST(QtTimer, SteadyNow_IsTheSteadyClock)
{
    const auto before = std::chrono::steady_clock::now();
    const auto now = SteadyNow();
    const auto after = std::chrono::steady_clock::now();
    // SteadyNow must fall between two direct readings of std::chrono::steady_clock.
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

}  // namespace
