#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/mainloop/CManualMainLoop.h"
#include "platform/mainloop/MainLoop.h"
#include "tests/support/WaitUntil.h"

namespace {

// One firing: the timer's label and the loop time at which its procedure ran.
struct SFire {
    std::string m_sName;
    double m_dAt;
    // Doubles are compared exactly, so tests that use this pick times such as 0.25 or 1.5 that
    // binary floating point holds with no rounding.
    bool operator==(const SFire& o) const { return m_sName == o.m_sName && m_dAt == o.m_dAt; }
};

// Lets gtest print a mismatched firing as name@time.
std::ostream& operator<<(std::ostream& os, const SFire& f)
{
    return os << f.m_sName << "@" << f.m_dAt;
}

class ManualTimer : public ::testing::Test {
protected:
    // The procedure reads m_Loop.NowSeconds() when it runs, so it logs the tick the timer was due
    // at, not the end of the Advance. It captures this, so it must not run after the fixture is
    // gone.
    tVlTimerProc Record(const std::string& sName)
    {
        return [this, sName](tVlTimer) { m_vFired.push_back({sName, m_Loop.NowSeconds()}); };
    }

    CManualMainLoop m_Loop;
    std::vector<SFire> m_vFired;
};

// One timer, one Advance schedule: when does it fire?
struct SScheduleCase {
    // Becomes the generated test name, so it must be unique and usable as an identifier.
    const char* m_pName;
    // Seconds after install until the first firing. Zero fires on the next Advance, and a negative
    // value counts as now.
    double m_dFirst;
    // Zero makes a one-shot.
    double m_dInterval;
    std::vector<double> m_vSteps;     // Advance amounts
    std::vector<double> m_vExpected;  // fire times
};

class ManualTimerSchedule : public ManualTimer, public ::testing::WithParamInterface<SScheduleCase> {};

TEST_P(ManualTimerSchedule, FiresAtFirstFireThenEveryInterval)
{
    const SScheduleCase& c = GetParam();
    InstallMainTimer(c.m_dFirst, c.m_dInterval, Record("t"));
    for (double dStep : c.m_vSteps)
        m_Loop.Advance(dStep);
    std::vector<double> vAt;
    for (const SFire& f : m_vFired)
        vAt.push_back(f.m_dAt);
    // For example, FirstFireThenInterval advances 1.0 and then 0.5, reaching 1.5, and fires at
    // 1.0, 1.25 and 1.5.
    EXPECT_EQ(vAt, c.m_vExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManualTimerSchedule,
    ::testing::Values(SScheduleCase{"NotBeforeFirstFire", 1.0, 0.2, {0.5, 0.25, 0.125}, {}},
                      SScheduleCase{"FirstFireThenInterval", 1.0, 0.25, {1.0, 0.5}, {1.0, 1.25, 1.5}},
                      SScheduleCase{
                          "OneLongStepFiresEveryDueTick", 1.0, 0.25, {2.0}, {1.0, 1.25, 1.5, 1.75, 2.0}},
                      SScheduleCase{"OneShotFiresOnce", 0.5, 0.0, {0.5, 10.0}, {0.5}},
                      SScheduleCase{"ZeroFirstFireFiresOnNextAdvance", 0.0, 0.0, {0.0, 1.0}, {0.0}},
                      SScheduleCase{"NegativeFirstFireTreatedAsNow", -3.0, 1.0, {0.0, 1.0}, {0.0, 1.0}}),
    [](const auto& info) { return std::string(info.param.m_pName); });

TEST_F(ManualTimer, OneShot_StaysDormantUntilSetNextFireArmsItAgain)
{
    // A fired one-shot stays installed but unarmed. Rearming it at time 2.0 with 0.5 makes it fire
    // at 2.5.
    const tVlTimer hTimer = InstallMainTimer(1.0, 0.0, Record("once"));
    m_Loop.Advance(2.0);
    EXPECT_EQ(m_Loop.TimerCount(), 1u);
    EXPECT_EQ(m_Loop.ArmedTimerCount(), 0u);
    SetMainTimerNextFire(hTimer, 0.5);
    m_Loop.Advance(5.0);
    EXPECT_EQ(m_vFired, (std::vector<SFire>{{"once", 1.0}, {"once", 2.5}}));
}

TEST_F(ManualTimer, SetNextFire_PostponesThenRepeatsAtInterval)
{
    // The coalescing pattern: every change moves the next firing 0.1 s out.
    const tVlTimer hTimer = InstallMainTimer(0.1, 0.1, Record("drain"));
    // Time 0.0625: the next firing moves from 0.1 to 0.1625.
    m_Loop.Advance(0.0625);
    SetMainTimerNextFire(hTimer, 0.1);
    // Time 0.125: it moves again to 0.225. From then on it repeats at 0.1, giving 0.325.
    m_Loop.Advance(0.0625);
    SetMainTimerNextFire(hTimer, 0.1);
    m_Loop.Advance(0.5);
    ASSERT_FALSE(m_vFired.empty());
    // 0.225 and 0.325 are sums that round, hence the tolerant comparison.
    EXPECT_DOUBLE_EQ(m_vFired[0].m_dAt, 0.225);
    ASSERT_GE(m_vFired.size(), 2u);
    EXPECT_DOUBLE_EQ(m_vFired[1].m_dAt, 0.325);
}

TEST_F(ManualTimer, RemoveInsideOwnProcedure_NeverFiresAgain)
{
    int nFired = 0;
    InstallMainTimer(0.1, 0.1, [&](tVlTimer hTimer) {
        if (++nFired == 3)
            RemoveMainTimer(hTimer);
    });
    m_Loop.Advance(10.0);
    EXPECT_EQ(nFired, 3);
    // Removing a timer drops it from the count entirely, unlike a one-shot that has merely gone
    // dormant.
    EXPECT_EQ(m_Loop.TimerCount(), 0u);
}

TEST_F(ManualTimer, SetNextFireInsideOwnProcedure_OverridesIntervalForOneStep)
{
    bool bMoved = false;
    InstallMainTimer(1.0, 1.0, [&](tVlTimer hTimer) {
        m_vFired.push_back({"t", m_Loop.NowSeconds()});
        if (!bMoved) {
            bMoved = true;
            SetMainTimerNextFire(hTimer, 0.25);
        }
    });
    m_Loop.Advance(3.0);
    // The 0.25 applies once, from 1.0 to 1.25. The interval then gives 2.25, and 3.25 lies past
    // the Advance.
    EXPECT_EQ(m_vFired, (std::vector<SFire>{{"t", 1.0}, {"t", 1.25}, {"t", 2.25}}));
}

TEST_F(ManualTimer, TimerInstalledInsideProcedure_FiresInTimeOrderWithinTheSameAdvance)
{
    InstallMainTimer(1.0, 0.0, [&](tVlTimer) {
        m_vFired.push_back({"a", m_Loop.NowSeconds()});
        // Its 0.5 counts from the time a fired at, 1.0, so b is due at 1.5, before c at 2.0.
        InstallMainTimer(0.5, 0.0, Record("b"));
    });
    InstallMainTimer(2.0, 0.0, Record("c"));
    m_Loop.Advance(3.0);
    EXPECT_EQ(m_vFired, (std::vector<SFire>{{"a", 1.0}, {"b", 1.5}, {"c", 2.0}}));
}

TEST_F(ManualTimer, TimersDueTogether_FireInInstallationOrder)
{
    InstallMainTimer(1.0, 0.0, Record("first"));
    InstallMainTimer(1.0, 0.0, Record("second"));
    InstallMainTimer(0.5, 0.0, Record("earlier"));
    m_Loop.Advance(1.0);
    // A tie at 1.0 keeps install order, and the earlier due time still comes first.
    EXPECT_EQ(m_vFired, (std::vector<SFire>{{"earlier", 0.5}, {"first", 1.0}, {"second", 1.0}}));
}

TEST_F(ManualTimer, BlockPostedByProcedure_RunsBeforeTheNextTimerFires)
{
    std::vector<std::string> vOrder;
    InstallMainTimer(1.0, 0.0, [&](tVlTimer) {
        vOrder.push_back("a");
        PostToMain([&] { vOrder.push_back("posted by a"); });
    });
    InstallMainTimer(2.0, 0.0, [&](tVlTimer) { vOrder.push_back("b"); });
    m_Loop.Advance(2.0);
    EXPECT_EQ(vOrder, (std::vector<std::string>{"a", "posted by a", "b"}));
}

TEST_F(ManualTimer, RemovingOtherTimerInsideProcedure_KeepsItFromFiring)
{
    // Captured by reference, so the first procedure reads the handle set on the next line.
    tVlTimer hLater = 0;
    InstallMainTimer(1.0, 0.0, [&](tVlTimer) { RemoveMainTimer(hLater); });
    // Both are due at 1.0. The first-installed timer runs first and removes this one before it can
    // fire.
    hLater = InstallMainTimer(1.0, 0.0, Record("later"));
    m_Loop.Advance(5.0);
    EXPECT_TRUE(m_vFired.empty());
}

TEST_F(ManualTimer, UnknownAndZeroHandles_AreIgnored)
{
    const tVlTimer hTimer = InstallMainTimer(1.0, 0.0, Record("t"));
    EXPECT_NE(hTimer, 0u);
    // A valid handle is never 0, so 0 and handles that were never issued must be no-ops.
    RemoveMainTimer(0);
    RemoveMainTimer(hTimer + 1000);
    SetMainTimerNextFire(hTimer + 1000, 0.1);
    m_Loop.Advance(1.0);
    EXPECT_EQ(m_vFired.size(), 1u);
}

TEST_F(ManualTimer, SteadyNow_MovesOnlyWithAdvance)
{
    const auto start = SteadyNow();
    EXPECT_EQ(SteadyNow(), start);
    m_Loop.Advance(2.5);
    // 2.5 s of Advance shows up as exactly 2500 ms.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(SteadyNow() - start).count(), 2500);
}

TEST_F(ManualTimer, BlocksPostedFromOtherThreads_RunInRunPendingOnTheCallingThread)
{
    int nRan = 0;
    bool bOnCaller = true;
    const auto caller = std::this_thread::get_id();
    std::thread([&] {
        for (int i = 0; i < 10; ++i)
            PostToMain([&] {
                ++nRan;
                bOnCaller = bOnCaller && std::this_thread::get_id() == caller;
            });
    }).join();
    // Blocks from another thread wait in the manual loop until RunPending, which runs them on its
    // own thread and returns how many ran.
    EXPECT_EQ(nRan, 0);
    EXPECT_EQ(m_Loop.RunPending(), 10u);
    EXPECT_EQ(nRan, 10);
    EXPECT_TRUE(bOnCaller);
}

TEST(ManualMainLoop, Destroyed_RestoresTheQtLoop)
{
    bool bRan = false;
    {
        CManualMainLoop loop;
        // Goes to the manual loop that is still alive.
        PostToMain([&] { bRan = true; });
        // The block stays with the manual loop, which drops it unrun.
    }
    EXPECT_FALSE(bRan);
    bool bRealRan = false;
    PostToMain([&] { bRealRan = true; });
    // With the manual loop gone, posting reaches the Qt loop again, which WaitUntil keeps turning.
    EXPECT_TRUE(WaitUntil([&] { return bRealRan; }));
    EXPECT_FALSE(bRan);
}

}  // namespace
