// The monitor legend over the real profile: its knobs and button write the monitor processing
// through the common write path, typed values and the button are read back at once, a dragged
// knob waits for the profile's report, and the button stands at the column's bottom.
#include "tests/gui_monitor/MonFixture.h"

namespace {

using namespace montest;

class MonLegendTest : public MonFixture {
protected:
    void SetUp() override
    {
        LoadSmallProfile();
        ASSERT_FALSE(HasFatalFailure());
        Open();
        ASSERT_NE(View(), nullptr);
        ASSERT_NE(View()->GetLegend(), nullptr);
        ASSERT_NE(MonUnit(), nullptr);
        ASSERT_NE(Legend().GetDimKnob(), nullptr);
    }
    uint32_t Index(uint32_t id)
    {
        uint32_t i = ~0u;
        Mon().GetParamIndex(id, 0, &i);
        return i;
    }
};

TEST_F(MonLegendTest, TypedValues_AreRoundedClampedStoredAndShown)
{
    struct CASE {
        bool dim;
        const char* typed;
        float stored;
    };
    // Dim Level -60..0, TBack Level -100..0, both in steps of 0.1.
    const CASE aCases[] = {
        {true, "-20.04", -20.0f}, {true, "-20.06", -20.1f},  {true, "-75", -60.0f},
        {true, "3", 0.0f},        {false, "-33.36", -33.4f}, {false, "-140", -100.0f},
    };
    for (const CASE& c : aCases) {
        CVlKnobView* pKnob = c.dim ? Legend().GetDimKnob() : Legend().GetTalkKnob();
        Type(pKnob->GetField(), c.typed);
        const uint32_t i = Index(c.dim ? kPidMonDimLevel : kPidMonTBackLevel);
        EXPECT_NEAR(Read(i), c.stored, 1e-4) << c.typed;
        EXPECT_NEAR(pKnob->GetField()->getValue(), c.stored, 1e-4) << c.typed;
    }
    // What the field draws: one decimal.
    Type(Legend().GetDimKnob()->GetField(), "-20.04");
    EXPECT_EQ(std::string(Legend().GetDimKnob()->GetField()->getText()), "-20.0");
}

TEST_F(MonLegendTest, DraggingAKnob_WritesWithoutReadingBack)
{
    class CNoStore : public IVlParCallback {
    public:
        tVlResult UnitParamChanged(uint32_t, uint32_t index, float value, std::wstring*) override
        {
            heard.push_back({index, value});
            return VL_OK;
        }
        std::vector<std::pair<uint32_t, float>> heard;
    } rec;
    const uint32_t dim = Index(kPidMonDimLevel);
    Mon().SetParam(dim, -30.0f, nullptr, 0, false, false, 0, false, false);
    const uint32_t h = Mon().SetVlParCallback(&rec);
    const float before = Read(dim);
    // The knob takes a reported value on the next idle step.
    Render();
    ASSERT_NEAR(Legend().GetDimKnob()->GetKnob()->getValue(), -30.0f, 1e-4);
    DragKnob(Legend().GetDimKnob(), 40);

    Mon().ReleaseVlParCallback(h);
    ASSERT_FALSE(rec.heard.empty());
    const float after = Read(dim);
    EXPECT_GT(after, before);
    // Rounded to the step on the way in.
    EXPECT_NEAR(after * 10.0f, std::round(after * 10.0f), 1e-3);
    for (const auto& e : rec.heard)
        EXPECT_EQ(e.first, dim);
    // The field follows the profile's report, which carries the stored value.
    EXPECT_NEAR(Legend().GetDimKnob()->GetField()->getValue(), after, 1e-4);
}

TEST_F(MonLegendTest, TalkButton_WritesAndFollowsTheProfile)
{
    const uint32_t active = Index(kPidMonTBackActive);
    CVlButton* pTalk = Legend().GetTalkButton()->GetButton(0);
    EXPECT_EQ(pTalk->GetOffText(), "Talk");
    ClickButton(Legend().GetTalkButton(), 0);
    EXPECT_EQ(Read(active), 1.0f);
    EXPECT_EQ(pTalk->getValue(), 1.0f);
    // A report of 0.3 is off.
    View()->UnitParamChanged(0, active, 0.3f, nullptr);
    EXPECT_EQ(pTalk->getValue(), 0.0f);
    View()->UnitParamChanged(0, active, 0.7f, nullptr);
    EXPECT_EQ(pTalk->getValue(), 1.0f);
}

TEST_F(MonLegendTest, TalkButton_StandsThreeAboveTheBottom)
{
    // As the section lays it out (at least kMinHeight), and in columns of other heights.
    auto check = [&](double h) {
        CRect col, grid;
        Legend().GetGroupSize(col);
        Legend().GetTalkButton()->GetGroupSize(grid);
        EXPECT_EQ(col.getHeight(), h);
        EXPECT_EQ(grid.bottom, col.bottom - 3) << h;
        // Nothing above it reaches into it.
        CRect dim;
        Legend().GetDimKnob()->GetGroupSize(dim);
        if (h >= 328) {
            EXPECT_LE(dim.bottom, grid.top) << h;
        }
    };
    CRect laid;
    Legend().GetGroupSize(laid);
    EXPECT_GE(laid.getHeight(), CMonView::kMinHeight);
    check(laid.getHeight());
    for (double h : {328.0, 400.0, 200.0}) {
        Legend().Initialize(CRect(0, 0, CMonView::kLegendWidth, h));
        check(h);
    }
}

TEST_F(MonLegendTest, KnobsShowTheProfilesValuesAndTitles)
{
    Mon().SetParam(Index(kPidMonDimLevel), -12.5f, nullptr, 0, false, false, 0, false, false);
    Mon().SetParam(Index(kPidMonTBackLevel), -30.0f, nullptr, 0, false, false, 0, false, false);
    EXPECT_NEAR(Legend().GetDimKnob()->GetField()->getValue(), -12.5f, 1e-4);
    EXPECT_NEAR(Legend().GetTalkKnob()->GetField()->getValue(), -30.0f, 1e-4);
    EXPECT_EQ(Legend().GetTalkKnob()->GetBackground()->GetTitle(), "Talk");
    EXPECT_EQ(Legend().GetDimKnob()->GetBackground()->GetTitle(), "Dim");
    // The knob's range is the definition's.
    EXPECT_EQ(Legend().GetDimKnob()->GetKnob()->getMin(), -60.0f);
    EXPECT_EQ(Legend().GetTalkKnob()->GetKnob()->getMin(), -100.0f);
}

TEST_F(MonLegendTest, MonitorUnitStateEnablesTheLegend)
{
    CUnitMan* pUnit = MonUnit();
    ASSERT_NE(pUnit, nullptr);
    pUnit->EnableUnit(false);
    EXPECT_FALSE(Legend().IsEnabled());
    EXPECT_FALSE(Legend().GetDimKnob()->GetKnob()->getEnabled());
    EXPECT_FALSE(Legend().GetTalkButton()->GetButton(0)->getEnabled());
    pUnit->EnableUnit(true);
    EXPECT_TRUE(Legend().IsEnabled());
}

}  // namespace
