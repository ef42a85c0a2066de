// The legend and the speaker equaliser pane as a user sees them: three equalisers on a speaker,
// one selected, and their sum, written to a PNG in the build tree. Every label fits its
// control, no control covers another, and the summed curve shows in the plot.
#include "tests/gui_monitor/MonFixture.h"

namespace {

using namespace montest;

class MonShotTest : public MonFixture {
protected:
    void SetUp() override
    {
        LoadSmallProfile();
        ASSERT_FALSE(HasFatalFailure());
        Open();
    }
    // The rectangles of the pane's and the legend's members that must not overlap.
    std::vector<std::pair<std::string, CRect>> Parts()
    {
        std::vector<std::pair<std::string, CRect>> v;
        auto add = [&](const char* name, CViewGroup* p) {
            CRect r;
            p->GetGroupSize(r);
            if (!r.isEmpty())
                v.emplace_back(name, r);
        };
        add("speakers", Pane().GetSpeakerList());
        add("general", Pane().GetGeneralButtons());
        add("control", Pane().GetControlButtons());
        add("delay", Pane().GetDelayKnob());
        add("list", Pane().GetEqList());
        add("type", Pane().GetTypeMenu());
        add("on", Pane().GetOnButton());
        add("freq", Pane().GetEqKnob(0));
        add("gain", Pane().GetEqKnob(1));
        add("q", Pane().GetEqKnob(2));
        v.emplace_back("plot", Pane().GetPlot()->getViewSize());
        add("talk button", Legend().GetTalkButton());
        add("talk", Legend().GetTalkKnob());
        add("dim", Legend().GetDimKnob());
        return v;
    }
};

TEST_F(MonShotTest, PaneWithThreeEqualisersOneSelected)
{
    ClickButton(Pane().GetControlButtons(), 0);  // "Add eq." on Left: a third one, selected
    ASSERT_EQ(UserEqs(0), 3u);
    SetBand(0, 4, kPidMonEqType, 16);
    SetBand(0, 4, kPidMonEqFrequency, 120);
    SetBand(0, 4, kPidMonEqGain, 5);
    ClickButton(Pane().GetEqList(), 0);
    ASSERT_EQ(Pane().GetSlot(), 2);
    Render();

    // Every text of a button fits on its face in one line.
    VSTGUI::CDrawContext* pContext = Frame()->getOffscreenContext();
    ASSERT_NE(pContext, nullptr);
    for (CButArr* pArr : {Pane().GetSpeakerList(), Pane().GetGeneralButtons(), Pane().GetControlButtons(),
                          Pane().GetEqList(), Pane().GetOnButton(), Legend().GetTalkButton()}) {
        for (uint32_t i = 0; i < pArr->GetNumButtons(); ++i) {
            CVlButton* pButton = pArr->GetButton(i);
            EXPECT_EQ(OnFrame(pButton), pArr->GetButtonAvail(i)) << pButton->GetOffText();
            EXPECT_LE(TextWidth(pContext, pButton), pButton->getWidth() - 2) << pButton->GetOffText();
        }
    }
    // Members stand apart, the pane's inside its background.
    const auto vParts = Parts();
    for (size_t a = 0; a < vParts.size(); ++a)
        for (size_t b = a + 1; b < vParts.size(); ++b) {
            CRect r = vParts[a].second;
            r.bound(vParts[b].second);
            EXPECT_TRUE(r.isEmpty()) << vParts[a].first << " overlaps " << vParts[b].first;
        }
    CRect pane;
    Pane().GetGroupSize(pane);
    for (const auto& p : vParts)
        if (p.first.rfind("talk", 0) != 0 && p.first != "dim") {
            EXPECT_TRUE(p.second.left >= pane.left && p.second.top >= pane.top &&
                        p.second.right <= pane.right && p.second.bottom <= pane.bottom)
                << p.first;
        }
    // The summed curve, white, where the sum of the three lies at 1 kHz.
    CVlEqPlot* pPlot = Pane().GetPlot();
    uint32_t k = 0;
    while (pPlot->GetFrequencies()[k] < 1000.0f)
        ++k;
    const CRect pr = pPlot->getViewSize();
    const double y = pr.top + CVlEqPlot::kPlotTop + pPlot->LevelToY(Pane().GetSumDb()[k]);
    bool bWhite = false;
    for (int dy = -2; dy <= 2; ++dy) {
        const QColor c = Pixel(pr.left + CVlEqPlot::kPlotLeft + k, y + dy);
        bWhite = bWhite || (c.red() > 200 && c.green() > 200 && c.blue() > 200);
    }
    EXPECT_TRUE(bWhite);

    SaveShot("monitor-eq-pane.png");
}

}  // namespace
