// A strip's binding table before and after its indices are worked out: index 0 is a real
// parameter, so a table that has not bound a row must not answer for it.
#include <gtest/gtest.h>

#include <vector>

#include "gui/section/VlBinding.h"
#include "shared/vocab/VlParamIds.h"

namespace {

constexpr VL_BINDING kRows[] = {
    {.nTag = 1, .nTags = 1, .id = kPidDaMute, .eInst = kBindInstChannel, .nShow = 0},
    {.id = kPidDaSignal, .eInst = kBindInstChannel, .eDir = kBindFromUnit, .nShow = 1},
    {.id = kPidPresetInName, .eInst = kBindInstBlock, .nInstance = 4, .eDir = kBindFromUnit, .nShow = 2},
};

std::vector<uint32_t> ShowsFor(const CVlBindTable& t, uint32_t index)
{
    std::vector<uint32_t> v;
    t.ForIndex(index, [&](const CVlBindTable::BOUND& b) { v.push_back(b.pRow->nShow); });
    return v;
}

TEST(VlBindTable, Unresolved_IndexZeroReachesNoRow)
{
    CVlBindTable t(kRows);
    EXPECT_TRUE(ShowsFor(t, 0).empty());
    for (uint32_t nShow : {0u, 1u, 2u}) {
        ASSERT_NE(t.FromShow(nShow), nullptr);
        EXPECT_EQ(t.FromShow(nShow)->IndexAt(0), kBindNoIndex) << nShow;
    }
}

}  // namespace
