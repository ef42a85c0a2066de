// The awaited-status count must reach 0 exactly when the last awaited entry has answered.
#include <gtest/gtest.h>

#include "unit/table/AwaitedFlags.h"

namespace {

// Reset(n) makes the flags active with none awaited. Set counts a flag only when it newly turns on
// inside 0..n-1. Clear answers true, and lowers the count, only for a flag that was set.
TEST(AwaitedFlags, Count_FollowsDistinctFlagsOnly)
{
    CAwaitedFlags flags;
    EXPECT_FALSE(flags.Active());
    // 174445 entries span many 64-flag words; indices 63 and 64 check both sides of a boundary.
    ASSERT_TRUE(flags.Reset(174445));
    EXPECT_TRUE(flags.Active());
    EXPECT_EQ(flags.Remaining(), 0u);

    const struct {
        const char* step;
        bool set;  // Set, else Clear
        uint32_t index;
        bool cleared;  // what Clear answers
        uint32_t remaining;
    } steps[] = {
        {"first flag", true, 0, false, 1},
        {"same flag again counts once", true, 0, false, 1},
        {"word boundary", true, 63, false, 2},
        {"next word", true, 64, false, 3},
        {"last entry", true, 174444, false, 4},
        {"past the end is ignored", true, 174445, false, 4},
        {"a reply for an entry not awaited", false, 5, false, 4},
        {"reply", false, 63, true, 3},
        {"the same reply twice", false, 63, false, 3},
        {"past the end", false, 174445, false, 3},
        {"reply", false, 0, true, 2},
        {"reply", false, 174444, true, 1},
        {"last reply", false, 64, true, 0},
    };
    for (const auto& s : steps) {
        if (s.set)
            flags.Set(s.index);
        else
            EXPECT_EQ(flags.Clear(s.index), s.cleared) << s.step;
        EXPECT_EQ(flags.Remaining(), s.remaining) << s.step;
    }
    // A cleared flag reads as unset.
    EXPECT_FALSE(flags.IsSet(64));
}

TEST(AwaitedFlags, ResetAndFree_StartOver)
{
    CAwaitedFlags flags;
    ASSERT_TRUE(flags.Reset(100));
    flags.Set(7);
    flags.Set(99);
    // A second Reset discards the earlier flags and the count.
    ASSERT_TRUE(flags.Reset(100));
    EXPECT_EQ(flags.Remaining(), 0u);
    EXPECT_FALSE(flags.IsSet(7));
    flags.Set(7);
    // After Free, Set and Clear do nothing and the count stays 0.
    flags.Free();
    EXPECT_FALSE(flags.Active());
    EXPECT_EQ(flags.Remaining(), 0u);
    EXPECT_FALSE(flags.Clear(7));
    flags.Set(7);
    EXPECT_EQ(flags.Remaining(), 0u);
}

}  // namespace
