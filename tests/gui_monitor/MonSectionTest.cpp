// The monitor section: when it stands and when it goes, what rebuilds it, its collapsed row,
// the usage counters of its unit box, and a screenshot of two monitors, one with its
// equaliser pane open.
#include "tests/gui_monitor/MonSectionFixture.h"
#include "tests/support/CFakeVlProfile.h"

namespace montest {
namespace {

class MonSectionTest : public MonSectionFixture {
protected:
    // A stereo source onto a stereo speaker set on monitor 0.
    void OneMonitor()
    {
        m_nSrc = Set(L"DAW", GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {20, 21});
        m_nSet = Set(L"Main", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {1, 2});
        m_nMon = Monitor(L"Control Room", 0, {m_nSrc}, {m_nSet});
    }
    bool Shown() const
    {
        CMonView* v = View();
        return v && v->GetHeader() && OnFrame(v->GetHeader()->GetBox());
    }
    uint32_t m_nSrc = 0, m_nSet = 0, m_nMon = 0;
};

// The profile model always has its talkback input: without monitors the section shows the
// unit box and the legend.
enum STAND_CASE {
    kMonitor,
    kNoMonitorOn,
    kNoUnit,
    kNoMonitor
};

class MonSectionStands : public MonSectionTest, public ::testing::WithParamInterface<STAND_CASE> {};

TEST_P(MonSectionStands, OnlyWithMonitorUnitMonitorOnAndAMonitorOrTalkbackGroup)
{
    const STAND_CASE c = GetParam();
    const bool bShown = c == kMonitor || c == kNoMonitor;
    if (c == kNoMonitor)
        Set(L"Main", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {1, 2});
    else
        OneMonitor();
    if (c != kNoMonitorOn)
        EnableMonitor();
    OpenSection();
    if (c == kNoUnit) {
        ASSERT_TRUE(Shown());
        // The profile now names a unit that is not connected.
        std::wstring key = L"123456";
        Groups().SetMainUnit(key, false, 0);
        m_pEditor->UpdViews();
    }
    EXPECT_EQ(Shown(), bShown);
    EXPECT_EQ(View()->GetStrips().size(), c == kMonitor ? 1u : 0u);
    EXPECT_EQ(View()->GetLegend() && OnFrame(View()->GetLegend()->GetBackground()), bShown);
    EXPECT_EQ(OnFrame(View()->GetCollapseButton()), bShown);
    CRect r;
    View()->GetGroupSize(r);
    EXPECT_EQ(r.isEmpty(), !bShown);
}

std::string StandName(const ::testing::TestParamInfo<STAND_CASE>& info)
{
    const char* apName[] = {"Monitor", "MonitorOff", "NoMonitorUnit", "TalkbackInputOnly"};
    return apName[info.param];
}

INSTANTIATE_TEST_SUITE_P(Cases, MonSectionStands,
                         ::testing::Values(kMonitor, kNoMonitorOn, kNoUnit, kNoMonitor), StandName);

// A profile without monitors and without talkback input (only a stand-in profile has none).
TEST_F(MonSectionTest, NeitherMonitorNorTalkbackGroup_NoSectionUntilOneComes)
{
    CFakeVlProfile prof;
    prof.SetMainUnit(m_pUnit->Spec().serial, m_pUnit.get(), 1);
    ASSERT_EQ(prof.EnableMonitor(VL_PROFILE_MAIN, true, false), VL_OK);
    prof.AddGroup(L"Main", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, 0, GROUP_MODE_NONE, -1, true);
    m_pEditorProf = &prof;
    OpenSection();
    EXPECT_FALSE(Shown());
    CRect r;
    View()->GetGroupSize(r);
    EXPECT_TRUE(r.isEmpty());

    prof.AddGroup(L"Talk back input", GROUP_TYPE_TALKBACK, FORMAT_MULTI, 0, GROUP_MODE_NONE, -1, true);
    prof.FireProfileChanged(PROF_CHANGED_MONITOR);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(View()->GetStrips().empty());
    m_pEditor.reset();
}

// A section of a fixed size: what stands below the monitor section on screen.
class CBlockSection : public CVlSection {
public:
    using CVlSection::CVlSection;
    void UpdateView() override
    {
        const CPoint o = m_GroupRect.getTopLeft();
        m_GroupRect = CRect(o.x, o.y, o.x + 300, o.y + 40);
    }
};

// The last monitor of a profile without talkback input goes: the section tears itself down
// outside a rebuild of the editor, and the sections below move up into its place.
TEST_F(MonSectionTest, SectionTornDownByAGroupRemoval_SectionsBelowMoveUp)
{
    CFakeVlProfile prof;
    prof.SetMainUnit(m_pUnit->Spec().serial, m_pUnit.get(), 1);
    ASSERT_EQ(prof.EnableMonitor(VL_PROFILE_MAIN, true, false), VL_OK);
    const uint32_t mon =
        prof.AddGroup(L"Control Room", GROUP_TYPE_MONITOR, 0, 0, GROUP_MODE_MONITOR, 0, true);
    // The real monitor section with a section of some size below it (routing presets).
    OpenEditor({.real = {SECTION_MONITOR},
                .width = 1400,
                .height = 600,
                .make = [](VL_SECTION s, VSTGUI::CFrame* pFrame, CVstEditor* pEditor) -> CVlSection* {
                    return s == SECTION_RTPRESET ? new CBlockSection(pFrame, pEditor) : nullptr;
                },
                .pProf = &prof});
    CVlSection* pMon = m_pEditor->GetSection(SECTION_MONITOR);
    CVlSection* pBelow = m_pEditor->GetSection(SECTION_RTPRESET);
    ASSERT_GT(pMon->GetGroupRect().getHeight(), 0);
    ASSERT_EQ(pBelow->GetGroupRect().top, pMon->GetGroupRect().bottom);

    ASSERT_EQ(prof.RemoveGroup(mon, false), VL_OK);
    EXPECT_EQ(pMon->GetGroupRect().getHeight(), 0);
    EXPECT_EQ(pBelow->GetGroupRect().top, pMon->GetGroupRect().top) << "a gap stays where the section was";
    Close();
}

// The profile's main unit becomes another unit while a strip's equaliser pane is open: the
// pane's curves take the new unit's sample rate, and follow its later changes.
TEST_F(MonSectionTest, MainUnitChanged_EqPaneFollowsTheNewUnitsSampleRate)
{
    MAIN_UNIT_SPEC spec;
    spec.serial = L"700002";
    spec.unitId = 2;
    spec.destTypes = {{200, 55}, {201, 55}, {202, 55}};
    CFakeMainUnit second(spec);
    second.AddUnitRow(kPidSampleRate, 0, 2.0f);  // "88.2 kHz"
    second.AddUnitRow(kPidPpmFeature, 0, 1.0f);
    second.SetHasMeters(true);
    m_Invent.AddConnectedUnit(spec.serial, spec.type, spec.unitId, VL_STATUS_READY, &second);
    OneMonitor();
    EnableMonitor();
    OpenSection();
    ClickButton(Strip(0)->GetFunctionButtons(), 3);  // "Eq >>"
    auto pane = [&]() -> CSpkEq* {
        return Strip(0) && Strip(0)->IsPaneOpen() ? Strip(0)->GetPane() : nullptr;
    };
    ASSERT_NE(pane(), nullptr);
    EXPECT_EQ(pane()->GetSampleRate(), 48000.0);  // rate index 1

    std::wstring key = spec.serial;
    EXPECT_EQ(Groups().SetMainUnit(key, false, 0), VL_OK);
    m_pEditor->idle();
    if (pane()) {
        EXPECT_EQ(pane()->GetSampleRate(), 88200.0) << "the curves kept the old unit's rate";
        second.UnitReports(second.IndexOf(kPidSampleRate), 8.0f);
        EXPECT_EQ(pane()->GetSampleRate(), 352800.0) << "the new unit's rate change was not heard";
    } else {
        ADD_FAILURE() << "the pane closed";
    }
    m_pEditor.reset();
    m_Invent.RemoveUnit(spec.serial);
}

TEST_F(MonSectionTest, AMonitorAddedOrAnyGroupRemovedRebuildsOtherChangesReachTheStrips)
{
    OneMonitor();
    EnableMonitor();
    OpenSection();
    ASSERT_EQ(View()->GetStrips().size(), 1u);
    CMonStrip* pFirst = Strip();

    // Another input set: the strips stay.
    const uint32_t extra = Set(L"CD", GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {22, 23});
    EXPECT_EQ(Strip(), pFirst);
    // A second monitor: new strips.
    const uint32_t cueSet = Set(L"Cue", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {3, 4});
    Monitor(L"Cue", 1, {m_nSrc}, {cueSet});
    ASSERT_EQ(View()->GetStrips().size(), 2u);
    EXPECT_NE(Strip(), pFirst);
    EXPECT_EQ(Strip(1)->GetHeader()->GetLabelText(), "Cue");
    // Removing any group rebuilds.
    pFirst = Strip();
    ASSERT_EQ(Groups().RemoveGroup(extra, false), VL_OK);
    EXPECT_NE(Strip(), pFirst);
    // The strips stand side by side right of the legend.
    CRect legend, a, b;
    View()->GetLegend()->GetGroupSize(legend);
    Strip(0)->GetGroupSize(a);
    Strip(1)->GetGroupSize(b);
    EXPECT_EQ(a.left, legend.right);
    EXPECT_EQ(b.left, a.right);
    EXPECT_EQ(a.top, legend.top);

    // Switching the monitor off takes the section down.
    ASSERT_EQ(m_pProf->EnableMonitor(0, false, false), VL_OK);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(View()->GetStrips().empty());
}

TEST_F(MonSectionTest, Collapsed_LeavesTheTitleRowWithMon)
{
    OneMonitor();
    EnableMonitor();
    OpenSection();
    CRect open;
    View()->GetGroupSize(open);
    ASSERT_GT(open.getHeight(), 300);
    CVlButton* pButton = View()->GetCollapseButton();
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->GetOffText(), "Mon");

    ClickView(pButton);
    CRect r;
    View()->GetGroupSize(r);
    EXPECT_EQ(r.getHeight(), CVlSection::kCollapsedHeight);
    EXPECT_TRUE(OnFrame(pButton));
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(OnFrame(Strip()->GetFaderStrip()->GetFader()));

    ClickView(pButton);
    View()->GetGroupSize(r);
    EXPECT_EQ(r, open);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(OnFrame(Strip()->GetFaderStrip()->GetFader()));
}

TEST_F(MonSectionTest, UsageCounters_FollowTheProcessingsStatusParameters)
{
    const uint32_t a = Set(L"DAW", GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {20, 21});
    const uint32_t b = Set(L"CD", GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {22, 23});
    const uint32_t set = Set(L"Main", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {1, 2});
    Monitor(L"Room", 0, {a, b}, {set});
    EnableMonitor();
    OpenSection();
    CVlTextEdit* pSum = View()->GetHeader()->GetUsageText(0);
    ASSERT_NE(pSum, nullptr);
    auto expected = [&] {
        PARAM_DEF def;
        Mon().GetParamDef(MonIndex(kPidMonSumFunctions), &def);
        char text[64];
        std::snprintf(text, sizeof text, "Sum fx: %u/%u",
                      static_cast<uint32_t>(Read(MonIndex(kPidMonSumFunctions))),
                      static_cast<uint32_t>(def.max));
        return std::string(text);
    };
    EXPECT_EQ(std::string(pSum->getText()), expected());
    const float fBefore = Read(MonIndex(kPidMonSumFunctions));

    // Summing two stereo sources takes sum functions: the counter follows.
    ClickButton(Strip()->GetModeButtons(), 0);
    for (uint32_t k = 0; k < 2; ++k)
        if (Read(ElemIndex(m_nSources, k, ELEM_PAR_ACTIVE)) < 0.5f)
            ClickButton(Strip()->GetSourceButtons(), k);
    ASSERT_EQ(Read(ElemIndex(m_nSources, 0, ELEM_PAR_ACTIVE)), 1.0f);
    ASSERT_EQ(Read(ElemIndex(m_nSources, 1, ELEM_PAR_ACTIVE)), 1.0f);
    ASSERT_NE(Read(MonIndex(kPidMonSumFunctions)), fBefore);
    EXPECT_EQ(std::string(pSum->getText()), expected());

    // Another profile's notice changes nothing; profile 0's monitor switch rebuilds.
    CMonStrip* pStrip = Strip();
    View()->ProfileChanged(PROF_CHANGED_MONITOR, static_cast<tProfiles>(1));
    EXPECT_EQ(Strip(), pStrip);
    View()->ProfileChanged(PROF_CHANGED_MONITOR, VL_PROFILE_MAIN);
    EXPECT_NE(Strip(), pStrip);
}

TEST_F(MonSectionTest, Screenshot_TwoMonitorsOneWithItsPaneOpen)
{
    m_nSrc = Set(L"DAW", GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {20, 21});
    const uint32_t cd = Set(L"CD", GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {22, 23});
    const uint32_t main = Set(L"Main", GROUP_TYPE_OUTPUT_SET, kFmt21, {1, 2, 3});
    const uint32_t near = Set(L"Nearfield", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {4, 5});
    const uint32_t cue = Set(L"Cue", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {6, 7});
    m_nMon = Monitor(L"Control Room", 0, {m_nSrc, cd}, {main, near}, {FoldDown(L"5.1>St")});
    SetElem(m_nSources, 0, ELEM_PAR_ACTIVE, 1.0f);
    Monitor(L"Cue", 1, {m_nSrc, cd}, {cue});
    EnableMonitor();
    SetMon(kPidMonSpeakerLevel, -12.0f);
    SetMon(kPidMonDimSpeakers, 1.0f);
    OpenSection();
    ASSERT_EQ(View()->GetStrips().size(), 2u);
    ClickButton(Strip(1)->GetModeButtons(), 2);      // mix strips on the cue monitor
    ClickButton(Strip(0)->GetFunctionButtons(), 3);  // "Eq >>"
    ASSERT_TRUE(Strip(0)->IsPaneOpen());
    m_pEditor->ResizeParent(true);
    // Meters of the first monitor's speakers.
    m_pUnit->Ppm().Deliver(
        {{1, 1, -6.0f, -128.0f, 0}, {1, 2, -18.0f, -128.0f, 0}, {1, 3, -40.0f, -128.0f, 0}});
    Render();

    // The fader sits where the level is on its own scale.
    CVlVertSlider* pFader = Strip(0)->GetFaderStrip()->GetFader();
    EXPECT_NEAR(pFader->getValue(), -CalcFaderWeight(-12.0f), 0.5);
    EXPECT_EQ(Strip(0)->GetFunctionButtons()->GetButton(3)->GetOnText(), "Eq <<");

    // Texts fit their buttons; the parts of each strip stand apart and inside it.
    VSTGUI::CDrawContext* pContext = Frame()->getOffscreenContext();
    ASSERT_NE(pContext, nullptr);
    for (size_t s = 0; s < 2; ++s) {
        CMonStrip* p = Strip(s);
        std::vector<std::pair<std::string, CRect>> vParts;
        for (auto [name, pArr] : {std::pair<const char*, CButArr*>{"sources", p->GetSourceButtons()},
                                  {"mode", p->GetModeButtons()},
                                  {"outputs", p->GetOutputButtons()},
                                  {"folds", p->GetFoldDownButtons()},
                                  {"functions", p->GetFunctionButtons()},
                                  {"speakers", p->GetSpeakerButtons()}}) {
            for (uint32_t i = 0; i < pArr->GetNumButtons(); ++i) {
                CVlButton* b = pArr->GetButton(i);
                if (!OnFrame(b))
                    continue;
                EXPECT_LE(TextWidth(pContext, b), b->getWidth() - 2) << b->GetOffText();
            }
            CRect r;
            pArr->GetGroupSize(r);
            if (OnFrame(pArr->GetBackground()))
                vParts.emplace_back(name, r);
        }
        CRect knob;
        p->GetDelayKnob()->GetGroupSize(knob);
        vParts.emplace_back("delay", knob);
        vParts.emplace_back("fader", p->GetFaderStrip()->GetFader()->getViewSize());
        if (p->GetSourceStrips()->GetNumStrips() > 0) {
            CRect mix;
            p->GetSourceStrips()->GetGroupSize(mix);
            vParts.emplace_back("mix", mix);
        }
        if (p->IsPaneOpen()) {
            CRect pane;
            p->GetPane()->GetGroupSize(pane);
            vParts.emplace_back("pane", pane);
        }
        CRect strip;
        p->GetGroupSize(strip);
        for (size_t a = 0; a < vParts.size(); ++a) {
            EXPECT_TRUE(vParts[a].second.left >= strip.left && vParts[a].second.right <= strip.right &&
                        vParts[a].second.top >= strip.top && vParts[a].second.bottom <= strip.bottom)
                << s << " " << vParts[a].first;
            for (size_t b = a + 1; b < vParts.size(); ++b) {
                CRect r = vParts[a].second;
                r.bound(vParts[b].second);
                EXPECT_TRUE(r.isEmpty()) << s << " " << vParts[a].first << " overlaps " << vParts[b].first;
            }
        }
    }
    // Each speaker's meter shows its own channel's level; a lower level lies further from the
    // 0 dB end of the bar.
    const float afLevel[] = {-6.0f, -18.0f, -40.0f};
    for (uint32_t i = 0; i < 3; ++i) {
        CVlPpmBar* pMeter = Strip(0)->GetFaderStrip()->GetMeter(i);
        ASSERT_NE(pMeter, nullptr);
        EXPECT_EQ(pMeter->GetLevel(), afLevel[i]) << i;
        if (i > 0) {
            EXPECT_GT(pMeter->GetLastLevelLength(),
                      Strip(0)->GetFaderStrip()->GetMeter(i - 1)->GetLastLevelLength());
        }
    }

    SaveShot("monitor-section.png");
}

}  // namespace
}  // namespace montest
