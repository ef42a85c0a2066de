/*
 * Checks that NetworkInterfaceWatcher gives one notice a quiet period (five seconds) after the
 * last change of a burst. The watcher runs on a manually advanced main loop and is fed by a fake
 * change source. Each test builds the watcher through MakeWatcher and plays change times through
 * Play. It then compares the loop times at which the notice callback ran, and the loop's timer
 * count, with what it expects. The watcher owns the source, so the fixture keeps only a raw
 * pointer to it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/net/NetworkInterfaceWatcher.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "platform/netwatch/CFakeNetChangeSource.h"

namespace {

// Every expected notice time below is the last change of its burst plus this period; for example,
// the burst at 0, 1 and 2 expects 2 + 5 = 7.
constexpr int64_t kQuietSeconds = 5;

class WatcherTest : public ::testing::Test {
protected:
    void MakeWatcher(bool bSourceStarts = true)
    {
        auto pSource = std::make_unique<CFakeNetChangeSource>(bSourceStarts);
        // Taken before the move. It stays valid only while m_pWatcher lives, so no test touches it
        // after resetting the watcher.
        m_pSource = pSource.get();
        m_pWatcher = std::make_unique<NetworkInterfaceWatcher>(
            [this] { m_vNotices.push_back(m_Loop.NowSeconds()); }, kQuietSeconds, std::move(pSource));
    }

    // Plays changes at the given times, then runs the clock to dEnd.
    void Play(const std::vector<double>& vChanges, double dEnd)
    {
        for (double dAt : vChanges) {
            // Advance takes a relative step, so each absolute time becomes the gap from now. Equal
            // times, as in BurstInOneInstant, advance by zero.
            m_Loop.Advance(dAt - m_Loop.NowSeconds());
            EXPECT_TRUE(m_pSource->Change());
        }
        m_Loop.Advance(dEnd - m_Loop.NowSeconds());
    }

    // Declared before m_pWatcher, so the loop outlives the watcher when the fixture is destroyed.
    CManualMainLoop m_Loop;
    CFakeNetChangeSource* m_pSource = nullptr;
    std::unique_ptr<NetworkInterfaceWatcher> m_pWatcher;
    std::vector<double> m_vNotices;
};

struct SBurstCase {
    const char* m_pName;
    std::vector<double> m_vChanges;  // seconds
    double m_dEnd;
    std::vector<double> m_vNotices;  // expected notice times
};

class WatcherBurst : public WatcherTest, public ::testing::WithParamInterface<SBurstCase> {};

TEST_P(WatcherBurst, NoticeComesQuietPeriodAfterTheLastChangeOfABurst)
{
    const SBurstCase& c = GetParam();
    MakeWatcher();
    Play(c.m_vChanges, c.m_dEnd);
    EXPECT_EQ(m_vNotices, c.m_vNotices);
}

// 4.9375 and 6.9375 are exact in binary, so 9.9375 compares exactly with ==. The last case stops
// 1/16 s short of the notice due at 7.0 and so expects none.
INSTANTIATE_TEST_SUITE_P(
    Cases, WatcherBurst,
    ::testing::Values(SBurstCase{"NoChangeNoNotice", {}, 60.0, {}},
                      SBurstCase{"OneChange", {1.0}, 60.0, {6.0}},
                      SBurstCase{"ThreeChangesOneSecondApart", {0.0, 1.0, 2.0}, 60.0, {7.0}},
                      SBurstCase{"BurstInOneInstant", {3.0, 3.0, 3.0, 3.0}, 60.0, {8.0}},
                      SBurstCase{"ChangeJustBeforeQuietEnds_Postpones", {0.0, 4.9375}, 60.0, {9.9375}},
                      SBurstCase{"TwoBurstsApart_TwoNotices", {0.0, 1.0, 10.0, 11.0}, 60.0, {6.0, 16.0}},
                      SBurstCase{"ChangeRightAfterNotice_StartsANewPeriod", {0.0, 5.0}, 60.0, {5.0, 10.0}},
                      SBurstCase{"NotBeforeTheQuietPeriodEnds", {0.0, 1.0, 2.0}, 6.9375, {}}),
    [](const auto& info) { return std::string(info.param.m_pName); });

TEST_F(WatcherTest, DestroyedWithNoticePending_NeverNotifiesAndLeavesNoTimer)
{
    MakeWatcher();
    Play({0.0}, 2.0);
    m_pWatcher.reset();
    EXPECT_EQ(m_Loop.TimerCount(), 0u);
    m_Loop.Advance(60.0);
    EXPECT_TRUE(m_vNotices.empty());
}

TEST_F(WatcherTest, SourceCannotStart_NoNoticeEverAndNoFailure)
{
    MakeWatcher(false);
    EXPECT_FALSE(m_pWatcher->IsWatching());
    EXPECT_FALSE(m_pSource->Change());
    m_Loop.Advance(60.0);
    EXPECT_TRUE(m_vNotices.empty());
    EXPECT_EQ(m_Loop.TimerCount(), 0u);
}

TEST_F(WatcherTest, AfterNotice_NoTimerIsLeftInstalled)
{
    MakeWatcher();
    Play({0.0, 1.0}, 30.0);
    EXPECT_EQ(m_vNotices.size(), 1u);
    EXPECT_EQ(m_Loop.TimerCount(), 0u);
}

}  // namespace
