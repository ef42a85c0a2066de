/*
 * Tests for the DA section view: how it builds one header per unit, groups strips by DA type, adds
 * the 6dB gain button, rebuilds, drives meters, collapses and orders tab stops. Each test first
 * adds fake units through the fixture's AddUnit, then calls Open, because the editor reads the
 * units when it opens. It then inspects View() and the harness frame. Groups and Summary flatten a
 * unit header's control tree into labelled runs of strips, so expectations can be written as plain
 * lists. The tests that loop call TearDown and clear the inventory and params first, so each pass
 * builds from an empty editor.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/gui_da/DaFixture.h"

namespace {

using namespace datest;

// One strip-group header as the section built it.
struct GROUP {
    // Empty for a run of strips that sits directly under the unit header, because only group
    // headers supply a label.
    std::string label;
    // Strips in the order the header holds them. This is also the order their local channels are
    // expected to run in.
    std::vector<CDAStrip*> strips;
    // Null when the group header has no gain button. Always null for an unlabeled run.
    CVlButton* pGain = nullptr;
    // Null marks a run of bare strips. Groups tests this to decide whether the next bare strip
    // joins the last entry or starts a new one.
    CSimpleHeader* pHeader = nullptr;
};

// Helpers that turn the section's control tree and its layout parameter into values the tests can
// compare directly.
class DaView : public DaFixture {
protected:
    // The members of a unit header: strip-group headers with their strips, or, without
    // grouping, the strips (as one group without label and header).
    static std::vector<GROUP> Groups(CHeader* pHeader)
    {
        // Controls before GetFirstMember are skipped, so only member slots are examined. A slot
        // whose group is neither a group header nor a strip adds nothing.
        std::vector<GROUP> v;
        auto& c = pHeader->GetControls();
        for (uint32_t i = pHeader->GetFirstMember(); i < pHeader->GetControlCount(); ++i) {
            if (auto* pGroup = dynamic_cast<CSimpleHeader*>(c[i].group.get())) {
                GROUP g;
                g.label = pGroup->GetLabelText();
                g.pGain = pGroup->GetGainButton();
                g.pHeader = pGroup;
                auto& m = pGroup->GetControls();
                // Only strips directly inside the group header are collected. Strips nested any
                // deeper would not be counted.
                for (uint32_t k = pGroup->GetFirstMember(); k < pGroup->GetControlCount(); ++k)
                    if (auto* pStrip = dynamic_cast<CDAStrip*>(m[k].group.get()))
                        g.strips.push_back(pStrip);
                v.push_back(g);
            } else if (auto* pStrip = dynamic_cast<CDAStrip*>(c[i].group.get())) {
                // Consecutive bare strips share one unlabeled entry. A bare strip after a group
                // header starts a fresh one. For example, Line header, strip, strip gives
                // [{"Line",…}, {"",2}].
                if (v.empty() || v.back().pHeader)
                    v.push_back(GROUP{});
                v.back().strips.push_back(pStrip);
            }
        }
        return v;
    }
    // Pairs each group's label with its strip count, for example {{"Line",2},{"Monitor",1}}, so a
    // whole header can be checked in one EXPECT_EQ.
    static std::vector<std::pair<std::string, size_t>> Summary(CHeader* pHeader)
    {
        std::vector<std::pair<std::string, size_t>> v;
        for (const GROUP& g : Groups(pHeader))
            v.emplace_back(g.label, g.strips.size());
        return v;
    }
    using SUMMARY = std::vector<std::pair<std::string, size_t>>;
    // Looks up the editor's index for the DA layout entry. The lookup's return value is ignored,
    // so a failed lookup yields index 0.
    uint32_t LayoutIndex() const
    {
        uint32_t n = 0;
        static_cast<ILOParams*>(m_pEditor.get())->GetParamIndex(LO_PARAM_DA, 0, &n);
        return n;
    }
    float LayoutValue() const
    {
        // Starts at -1 so that a read which leaves f untouched shows up as neither the collapsed
        // value 0 nor the expanded value 1.
        float f = -1;
        static_cast<ILOParams*>(m_pEditor.get())->GetParam(LayoutIndex(), &f, nullptr);
        return f;
    }
    void ClickCollapse(float fValue)
    {
        CVlButton* pButton = View().GetCollapseButton();
        // Setting the value and then calling valueChanged goes through the button's listener path,
        // as a user click would.
        pButton->setValue(fValue);
        pButton->valueChanged();
    }
    CRect Rect() const
    {
        CRect r;
        View().GetGroupSize(r);
        return r;
    }
};

// --- Structure -----------------------------------------------------------------------------

TEST_F(DaView, OneHeaderPerUnitInUnitOrderWithItsStrips)
{
    // B is added first with the higher id. The headers must still come out A then B, so their
    // order does not follow the order of adding.
    AddUnit({.key = L"B", .id = 2, .strips = 3});
    AddUnit({.key = L"A", .id = 1, .strips = 2});
    Open();
    CDAView& v = View();
    EXPECT_FALSE(v.IsGrouped());
    ASSERT_EQ(v.GetNumUnits(), 2u);
    ASSERT_EQ(v.GetNumStrips(), 5u);
    ASSERT_EQ(v.GetHeaders().size(), 2u);
    EXPECT_EQ(v.GetHeaders()[0]->GetUnitMan(), Model(L"A"));
    EXPECT_EQ(v.GetHeaders()[1]->GetUnitMan(), Model(L"B"));
    EXPECT_EQ(Summary(v.GetHeaders()[0]), (SUMMARY{{"", 2}}));
    EXPECT_EQ(Summary(v.GetHeaders()[1]), (SUMMARY{{"", 3}}));
    // Strip numbers run 0..4 across both units, while local channels restart per unit. For
    // example, strip 3 is B's local channel 1.
    for (uint32_t g = 0; g < 5; ++g) {
        EXPECT_EQ(Strip(g)->GetStripNumber(), g);
        EXPECT_EQ(Strip(g)->GetUnitMan(), Model(g < 2 ? L"A" : L"B"));
        EXPECT_EQ(Strip(g)->GetLocalChannel(), g < 2 ? g : g - 2);
    }
    // Background and button first, then the headers left to right from the title column.
    CRect h0, h1;
    v.GetHeaders()[0]->GetGroupSize(h0);
    v.GetHeaders()[1]->GetGroupSize(h1);
    // The first header begins 42 to the right of the section's left edge. That is the same width
    // the section keeps when collapsed.
    EXPECT_EQ(h0.left, Rect().left + 42);
    EXPECT_EQ(h1.left, h0.right);
    EXPECT_EQ(Rect().right, h1.right);
    EXPECT_EQ(v.GetBackground()->getViewSize().bottom, Rect().bottom);
    EXPECT_EQ(v.GetCollapseButton()->GetOffText(), "DA");
    EXPECT_EQ(v.GetCollapseButton()->getTooltipTitle(), "Digital to Analog Converter Section");
}

TEST_F(DaView, DaTypes0012_GroupUnderLineMonitorHeadphone)
{
    // DA types 0, 0, 1, 2 should give two Line strips, one Monitor and one Headphone.
    AddUnit({.strips = 4, .daTypes = {0, 0, 1, 2}});
    Open();
    ASSERT_TRUE(View().IsGrouped());
    const auto vGroups = Groups(View().GetHeaders()[0]);
    EXPECT_EQ(Summary(View().GetHeaders()[0]), (SUMMARY{{"Line", 2}, {"Monitor", 1}, {"Headphone", 1}}));
    // The default unit type is KALO, so no group carries a gain button.
    for (const GROUP& g : vGroups)
        EXPECT_EQ(g.pGain, nullptr) << g.label << ": not a LYRAST";
    // Strips stay bound to their own channels, in order.
    uint32_t g = 0;
    // g counts across all groups, so the strips must cover channels 0..3 without gaps, whatever
    // their grouping.
    for (const GROUP& grp : vGroups)
        for (CDAStrip* s : grp.strips)
            EXPECT_EQ(s->GetLocalChannel(), g++);
}

TEST_F(DaView, AllLineOutputs_NoGroupHeaders)
{
    // Every channel being type 0 leaves the view ungrouped: one unlabeled run of three strips.
    AddUnit({.strips = 3, .daTypes = {0, 0, 0}});
    Open();
    EXPECT_FALSE(View().IsGrouped());
    EXPECT_EQ(Summary(View().GetHeaders()[0]), (SUMMARY{{"", 3}}));
}

TEST_F(DaView, Lyrast_GroupsEveryUnitAndOnlyItsLineGroupCarries6dBGain)
{
    // A offers 6dB Gain but is not a LYRAST, so it gets no button. Since B is a LYRAST, every unit
    // is grouped, including A.
    AddUnit({.key = L"A", .id = 1, .strips = 2, .daTypes = {0, 0}, .gain6 = true});
    CFakeVlParams& ly =
        AddUnit({.key = L"B", .id = 2, .type = L"LYRAST", .strips = 3, .daTypes = {0, 0, 1}, .gain6 = true});
    Open();
    ASSERT_TRUE(View().IsGrouped());
    const auto vA = Groups(View().GetHeaders()[0]);
    const auto vB = Groups(View().GetHeaders()[1]);
    EXPECT_EQ(Summary(View().GetHeaders()[0]), (SUMMARY{{"Line", 2}}));
    EXPECT_EQ(Summary(View().GetHeaders()[1]), (SUMMARY{{"Line", 2}, {"Monitor", 1}}));
    EXPECT_EQ(vA[0].pGain, nullptr) << "not a LYRAST";
    ASSERT_NE(vB[0].pGain, nullptr);
    EXPECT_EQ(vB[0].pGain->GetOffText(), "6dB Gain");
    EXPECT_EQ(vB[1].pGain, nullptr) << "only the line group";

    // Earlier writes are cleared so the count below covers only the click. It must be exactly one
    // write, to row 0 of 6dB Gain, with value 1.
    ly.m_vSetCalls.clear();
    vB[0].pGain->setValue(1.0f);
    vB[0].pGain->valueChanged();
    ASSERT_EQ(ly.m_vSetCalls.size(), 1u);
    EXPECT_EQ(ly.m_vSetCalls[0].index, ly.IndexOf(kPidDa6dBGain, 0));
    EXPECT_FLOAT_EQ(ly.m_vSetCalls[0].value, 1.0f);
}

TEST_F(DaView, UnreadableDaType_RunWithoutLabelAndStripsKeepTheirChannels)
{
    // -1 leaves channel 1 without a DA type row. It then forms its own unlabeled group between
    // Line and Headphone.
    CFakeVlParams& p = AddUnit({.strips = 4, .daTypes = {0, -1, 2, 2}});
    Open();
    ASSERT_TRUE(View().IsGrouped());
    EXPECT_EQ(Summary(View().GetHeaders()[0]), (SUMMARY{{"Line", 1}, {"", 1}, {"Headphone", 2}}));
    // Despite the unlabeled group, each strip's level index still points at its own channel's Max
    // Output Level row.
    for (uint32_t g = 0; g < 4; ++g)
        EXPECT_EQ(Strip(g)->GetLevelIndex(), p.IndexOf(kPidMaxOutputLevel, g)) << g;
}

TEST_F(DaView, NoDaUnit_SectionIsEmptyAndBuildsOnceOutputsAppear)
{
    // With zero strips, every DA Present row is 0, so the section builds with no size, no
    // controls, no background and no layout callback.
    CFakeVlParams& p = AddUnit({.strips = 0});
    Open();
    EXPECT_EQ(Rect().getWidth(), 0);
    EXPECT_EQ(Rect().getHeight(), 0);
    EXPECT_EQ(View().GetControlCount(), 0u);
    EXPECT_EQ(View().GetBackground(), nullptr);
    EXPECT_EQ(View().GetLayoutHandle(), 0u);

    // The report only marks the change. The section builds on the following idle step, with one
    // strip at channel 0.
    p.UnitReports(p.IndexOf(kPidDaPresent, 0), 1.0f);
    m_pEditor->idle();
    ASSERT_NE(View().GetBackground(), nullptr);
    EXPECT_EQ(View().GetNumStrips(), 1u);
    EXPECT_TRUE(OnFrame(View().GetCollapseButton()));
    EXPECT_NE(View().GetLayoutHandle(), 0u);

    // Reporting channel 0 absent again empties the section and releases the layout callback once
    // more.
    p.UnitReports(p.IndexOf(kPidDaPresent, 0), 0.0f);
    m_pEditor->idle();
    EXPECT_EQ(Rect().getWidth(), 0);
    EXPECT_FALSE(OnFrame(View().GetCollapseButton()));
    EXPECT_EQ(View().GetLayoutHandle(), 0u);
}

TEST_F(DaView, PropertyEvent_RebuildsBeforePassingTheChangeOn)
{
    CFakeVlParams& p = AddUnit({.strips = 2, .daTypes = {0, 0}});
    // Adds the property event row in the older form. Its report is what prompts this unit's
    // rebuild.
    const uint32_t nProp = p.AddOlderRow(kPidPropertyEvent, 0, 0);
    Open();
    EXPECT_FALSE(View().IsGrouped());
    // Store changes the value without reporting it. Grouping appears only after the event, and the
    // check follows straight on without an idle step.
    p.Store(p.IndexOf(kPidDaType, 1), 1.0f);  // the older family says so only by the event
    p.UnitReports(nProp, 1.0f);
    EXPECT_TRUE(View().IsGrouped());
    EXPECT_EQ(Summary(View().GetHeaders()[0]), (SUMMARY{{"Line", 1}, {"Monitor", 1}}));
}

TEST_F(DaView, Rebuild_LeavesExactlyTheNewViewsOnTheFrame)
{
    // Both passes start from scratch, so the grouped pass does not inherit views or units from the
    // plain one.
    for (bool bGrouped : {false, true}) {
        SCOPED_TRACE(bGrouped ? "grouped" : "plain");
        TearDown();
        m_Invent.RemoveUnit(L"A");
        m_vParams.clear();
        CFakeVlParams& p = AddUnit({.strips = 3, .daTypes = {0, bGrouped ? 1 : 0, 0}});
        Open();
        ASSERT_EQ(View().IsGrouped(), bGrouped);
        // The view count from before the rebuild must match afterwards, so old views leave the
        // frame and new ones are not added twice.
        const int32_t nViews = Frame()->getNbViews();
        // Holding a reference keeps the old strip alive, so its identity can be compared after the
        // rebuild.
        SharedPointer<CDAStrip> pOld = View().GetStrips()[1];

        // Queues a full rebuild. The idle call then carries it out.
        m_pEditor->UpdViewsOnIdle(VC_ALL);
        m_pEditor->idle();
        EXPECT_EQ(Frame()->getNbViews(), nViews);
        // Both kinds of rebuild take the strips over.
        EXPECT_EQ(Strip(1), pOld.get());
        CVlVertSlider* pFader = Strip(1)->GetFaderStrip()->GetFader();
        EXPECT_TRUE(OnFrame(pFader));
        // Moving the reused strip's fader must produce one write to channel 1's Max Output Level.
        // This shows the strip is still bound to its channel.
        p.m_vSetCalls.clear();
        pFader->setValueRaw(-10.0f);
        pFader->valueChanged();
        ASSERT_EQ(p.m_vSetCalls.size(), 1u);
        EXPECT_EQ(p.m_vSetCalls[0].index, p.IndexOf(kPidMaxOutputLevel, 1));
    }
}

// A rebuild for one unit's change keeps every other unit's box as it is: the same views, never
// off the frame, drawn as before; the changed unit's box is built again.
TEST_F(DaView, RebuildForOneUnit_KeepsTheOtherUnitsStripsAndRebuildsOnlyThatUnit)
{
    for (bool bGrouped : {false, true}) {
        SCOPED_TRACE(bGrouped ? "grouped" : "plain");
        TearDown();
        m_Invent.RemoveUnit(L"A");
        m_Invent.RemoveUnit(L"B");
        m_vParams.clear();
        AddUnit({.key = L"A", .id = 1, .strips = 2, .daTypes = {0, bGrouped ? 1 : 0}});
        CFakeVlParams& b = AddUnit({.key = L"B", .id = 2, .strips = 3});
        Open();
        ASSERT_EQ(View().IsGrouped(), bGrouped);
        ASSERT_EQ(View().GetHeaders().size(), 2u);
        // Renders once so the backing image holds A's box before anything changes.
        Render();
        const SharedPointer<CHeader> pBoxA = View().GetHeaders()[0];
        const SharedPointer<CHeader> pBoxB = View().GetHeaders()[1];
        const std::vector<SharedPointer<CDAStrip>> vOld = View().GetStrips();
        ASSERT_EQ(vOld.size(), 5u);
        CRect rA;
        pBoxA->GetGroupSize(rA);
        const QImage img = GetBackingImage(Frame());
        const double d = img.devicePixelRatio();
        // Converts A's rectangle from view units to device pixels. For example, at ratio 2 a left
        // edge of 42 becomes pixel 84.
        const QRect pixelsA(static_cast<int>(rA.left * d), static_cast<int>(rA.top * d),
                            static_cast<int>(rA.getWidth() * d), static_cast<int>(rA.getHeight() * d));
        const QImage before = img.copy(pixelsA);
        // Watch A's views: none may leave the frame during the rebuild.
        std::vector<const VSTGUI::CView*> vViewsA;
        // Collects every frame view lying wholly inside A's rectangle. Each must stay on the frame
        // through B's rebuild.
        for (int32_t i = 0; i < Frame()->getNbViews(); ++i) {
            const VSTGUI::CView* v = Frame()->getView(i);
            const CRect r = v->getViewSize();
            if (r.left >= rA.left && r.right <= rA.right && r.top >= rA.top && r.bottom <= rA.bottom)
                vViewsA.push_back(v);
        }
        ASSERT_FALSE(vViewsA.empty());
        const int32_t nViews = Frame()->getNbViews();

        // B's last output goes, as the unit reports it; the rebuild follows on the idle step.
        b.UnitReports(b.IndexOf(kPidDaPresent, 2), 0.0f);
        m_pEditor->idle();

        ASSERT_EQ(View().GetNumStrips(), 4u);
        ASSERT_EQ(View().GetHeaders().size(), 2u);
        EXPECT_EQ(View().GetHeaders()[0], pBoxA) << "A's box is kept";
        EXPECT_NE(View().GetHeaders()[1], pBoxB) << "B's box is built again";
        // A's two strips are the very same objects as before.
        for (uint32_t g = 0; g < 2; ++g)
            EXPECT_EQ(Strip(g), vOld[g].get());
        for (const VSTGUI::CView* v : vViewsA)
            EXPECT_TRUE(OnFrame(v));
        // B's two remaining strips are shown, its third is gone with its views.
        for (uint32_t g = 2; g < 4; ++g)
            EXPECT_TRUE(OnFrame(Strip(g)->GetFaderStrip()->GetFader()));
        // vOld[4] is B's removed third strip. Its fader must be gone from the frame.
        EXPECT_FALSE(OnFrame(vOld[4]->GetFaderStrip()->GetFader()));
        EXPECT_LT(Frame()->getNbViews(), nViews);
        Render();
        EXPECT_EQ(GetBackingImage(Frame()).copy(pixelsA), before) << "A is drawn as before";
    }
}

TEST_F(DaView, ParamChanged_WithoutUnitOrParameters_Answers11)
{
    AddUnit({});
    Open();
    // A null unit is refused with PR_BAD_INDEX.
    EXPECT_EQ(View().ParamChanged(nullptr, false, 0, 0, 0.f, nullptr), PR_BAD_INDEX);
    // A view constructed with a null second argument refuses both the unit and the layout
    // parameter changes.
    CDAView bare(Frame(), nullptr);
    EXPECT_EQ(bare.ParamChanged(Model(L"A"), false, 0, 0, 0.f, nullptr), PR_BAD_INDEX);
    EXPECT_EQ(bare.LayoutParamChanged(0, 2, 0.f, nullptr), PR_BAD_INDEX);
}

// --- Meters --------------------------------------------------------------------------------

TEST_F(DaView, Meters_ShownStreamsAreSwitchedOnAndKept)
{
    // Counts {2,1} give strip 0 two meter channels and strip 1 one. Stream channels 1, 2 and 3
    // must each be enabled.
    CFakeVlParams& p = AddUnit({.type = L"SABA", .strips = 2, .counts = {2, 1}});
    Open();
    const auto& vOn = p.Ppm().m_vEnabled;
    for (uint32_t c : {1u, 2u, 3u})
        EXPECT_NE(std::find(vOn.begin(), vOn.end(), CFakePpmCntl::ENABLE_CALL{true, c}), vOn.end()) << c;

    // Builds one meter record with the set, channel and level given.
    auto rec = [](uint8_t set, uint32_t ch, float level) {
        SPpmBuffer r;
        r.secondSet = set;
        r.channel = ch;
        r.level = level;
        return r;
    };
    // Only set-1 records for channels 1..3 match shown meters. Channel 9 and the set-0 record are
    // dropped, and only 1..3 are marked kept.
    p.Ppm().Deliver({rec(1, 1, -10), rec(1, 2, -20), rec(1, 3, -30), rec(1, 9, -5), rec(0, 1, -6)});
    EXPECT_EQ(p.Ppm().KeptInLastDelivery(),
              (std::vector<CFakePpmCntl::ENABLE_CALL>{{true, 1}, {true, 2}, {true, 3}}));
    // Stream channels 1 and 2 feed strip 0's two meters, and channel 3 feeds strip 1's single
    // meter.
    EXPECT_FLOAT_EQ(Strip(0)->GetFaderStrip()->GetMeter(0)->GetLevel(), -10);
    EXPECT_FLOAT_EQ(Strip(0)->GetFaderStrip()->GetMeter(1)->GetLevel(), -20);
    EXPECT_FLOAT_EQ(Strip(1)->GetFaderStrip()->GetMeter(0)->GetLevel(), -30);
}

TEST_F(DaView, MeterRouteAtTheTablesEnd_ReadsNothingBeyondIt)
{
    // On a LYRAST the cross point of a strip is the sum of the outputs before it: a first
    // strip misreporting 2047 outputs (its table allows two) puts the second, two-channel strip
    // at 2047.
    CFakeVlParams& p = AddUnit({.type = L"LYRAST", .strips = 2, .counts = {2047, 2}});
    Open();
    CDAStrip* s = Strip(1);
    ASSERT_TRUE(s->HasMeterRoute());
    ASSERT_EQ(s->GetMeterRoute(), 2047u);
    ASSERT_EQ(s->GetNumChannels(), 2u);
    CUnitMan* pUnit = Model(L"A");
    const float fUnshown = s->GetFaderStrip()->GetMeter(1)->GetLevel();

    SPpmBuffer r;
    r.secondSet = 1;
    // The stream channel is one above the route. Channel 2048 reaches route 2047, the strip's
    // first meter.
    r.channel = 2048;
    r.level = -3;
    p.Ppm().Deliver({r});
    EXPECT_FLOAT_EQ(s->GetFaderStrip()->GetMeter(0)->GetLevel(), -3);
    // The second meter would need channel 2049, which lies past the table, so it keeps its earlier
    // level.
    EXPECT_FLOAT_EQ(s->GetFaderStrip()->GetMeter(1)->GetLevel(), fUnshown) << "no channel 2049 exists";
    EXPECT_TRUE(pUnit->m_aPpm[1][2047].keep);
    EXPECT_EQ(p.Ppm().KeptInLastDelivery(), (std::vector<CFakePpmCntl::ENABLE_CALL>{{true, 2048}}));
}

// --- Collapse and tab order ----------------------------------------------------------------

TEST_F(DaView, CollapseButton_WritesLayoutParameter2AndLeavesTheTitleRow)
{
    AddUnit({.strips = 2});
    Open();
    const CRect expanded = Rect();
    // 26 is the height of the title row the section shrinks to when collapsed.
    ASSERT_GT(expanded.getHeight(), 26);
    CVlVertSlider* pFader = Strip(1)->GetFaderStrip()->GetFader();
    ASSERT_TRUE(OnFrame(pFader));
    // The collapse button's tag is the layout parameter index. Its changes therefore write that
    // parameter.
    EXPECT_EQ(static_cast<uint32_t>(View().GetCollapseButton()->getTag()), LayoutIndex());

    ClickCollapse(0.0f);
    EXPECT_FLOAT_EQ(LayoutValue(), 0.0f);
    // Collapsed, the section keeps its top-left corner and shrinks to 42 by 26.
    EXPECT_EQ(Rect(), CRect(expanded.left, expanded.top, expanded.left + 42, expanded.top + 26));
    EXPECT_EQ(View().GetBackground()->getViewSize(), Rect());
    EXPECT_FALSE(OnFrame(pFader));
    EXPECT_FALSE(OnFrame(View().GetHeaders()[0]->GetNameField()));
    EXPECT_TRUE(OnFrame(View().GetCollapseButton()));
    EXPECT_TRUE(OnFrame(View().GetBackground()));
    // The section below follows.
    CRect below;
    // The monitor section's top must track the DA section's bottom, both collapsed and expanded.
    m_pEditor->GetSection(SECTION_MONITOR)->GetGroupSize(below);
    EXPECT_EQ(below.top, Rect().bottom);

    ClickCollapse(1.0f);
    EXPECT_FLOAT_EQ(LayoutValue(), 1.0f);
    EXPECT_EQ(Rect(), expanded);
    EXPECT_TRUE(OnFrame(pFader));
    m_pEditor->GetSection(SECTION_MONITOR)->GetGroupSize(below);
    EXPECT_EQ(below.top, expanded.bottom);
}

TEST_F(DaView, CollapseFromLayoutParameter_KeepsHiddenViewsHidden)
{
    // Without a Max Output Level row, the strip's fader is never shown.
    AddUnit({.strips = 1, .level = false});
    Open();
    CVlStrip* pFader = Strip(0)->GetFaderStrip();
    ASSERT_FALSE(OnFrame(pFader->GetFader()));
    auto* pLO = static_cast<ILOParams*>(m_pEditor.get());
    // Writes the layout parameter directly, bypassing the button.
    pLO->SetParam(LayoutIndex(), 0.0f, nullptr, 0, false);
    EXPECT_EQ(Rect().getHeight(), 26);
    EXPECT_FALSE(OnFrame(pFader->GetNameField(0)));
    pLO->SetParam(LayoutIndex(), 1.0f, nullptr, 0, false);
    EXPECT_TRUE(OnFrame(pFader->GetNameField(0)));
    // Expanding again must restore only views that were shown before collapsing.
    EXPECT_FALSE(OnFrame(pFader->GetFader())) << "a view not shown stays off the frame";
    EXPECT_FALSE(OnFrame(pFader->GetGainField()));
}

TEST_F(DaView, SavedCollapsedState_BuildsCollapsed)
{
    AddUnit({.strips = 2});
    // The layout saved collapsed is set before the editor opens.
    OpenEditor({.real = {SECTION_DA}, .before = [](CHarnessEditor& e) {
                    uint32_t n = 0;
                    static_cast<ILOParams&>(e).GetParamIndex(LO_PARAM_DA, 0, &n);
                    static_cast<ILOParams&>(e).SetParam(n, 0.0f, nullptr, 0, false);
                }});
    EXPECT_EQ(Rect().getHeight(), 26);
    EXPECT_FLOAT_EQ(View().GetCollapseButton()->getValue(), 0.0f);
    EXPECT_FALSE(OnFrame(Strip(0)->GetFaderStrip()->GetFader()));
}

TEST_F(DaView, TabOrder_RunsAcrossUnitsWrapsAndSurvivesCollapse)
{
    AddUnit({.key = L"A", .id = 1, .strips = 2});
    AddUnit({.key = L"B", .id = 2, .strips = 2, .daTypes = {1, 2}});
    Open();
    auto gain = [&](uint32_t g) { return Strip(g)->GetFaderStrip()->GetGainField(); };
    for (uint32_t g = 0; g < 4; ++g) {
        uint32_t r = 0, c = 0;
        ASSERT_TRUE(gain(g)->GetTabRef(r, c));
        // Every gain field sits on row kTabRow + 2. Its column is the strip's number across all
        // units.
        EXPECT_EQ(r, CDAView::kTabRow + 2);
        EXPECT_EQ(c, g) << "columns continue across units and group headers";
    }
    // Focuses strip g's gain field and presses Tab, or Shift+Tab when bBack is set, in its text
    // editor. Returns the newly focused view, or null if no editor opened.
    auto tabFrom = [&](uint32_t g, bool bBack) -> VSTGUI::CView* {
        uint32_t r = 0, c = 0;
        gain(g)->GetTabRef(r, c);
        gain(g)->SetFocus(r, c, true);
        QLineEdit* pLine = GetTextEditor(Frame());
        if (!pLine)
            return nullptr;
        QTest::keyClick(pLine, Qt::Key_Tab, bBack ? Qt::ShiftModifier : Qt::NoModifier);
        return Frame()->getFocusView();
    };
    EXPECT_EQ(tabFrom(1, false), gain(2)) << "from unit A's last strip to unit B's first";
    EXPECT_EQ(tabFrom(3, false), gain(0)) << "wraps";
    EXPECT_EQ(tabFrom(0, true), gain(3)) << "backwards wraps";
    // Clearing focus closes the open editor before the next step.
    Frame()->setFocusView(nullptr);

    // Collapsing and expanding again must leave the tab order unchanged.
    ClickCollapse(0.0f);
    ClickCollapse(1.0f);
    EXPECT_EQ(tabFrom(1, false), gain(2));
    Frame()->setFocusView(nullptr);
}

TEST_F(DaView, TerminateView_TakesEverythingOffTheFrameAndReleasesTheLayoutCallback)
{
    AddUnit({.strips = 2});
    Open();
    CDAView& v = View();
    SharedPointer<CDAStrip> pStrip = v.GetStrips()[0];
    CVlVertSlider* pFader = pStrip->GetFaderStrip()->GetFader();
    ASSERT_TRUE(OnFrame(pFader));
    const int32_t nViews = Frame()->getNbViews();
    ASSERT_GT(nViews, 0);
    // Termination removes every view from the frame, drops the layout handle and leaves the
    // section with no width.
    EXPECT_TRUE(v.TerminateView());
    EXPECT_EQ(Frame()->getNbViews(), 0);
    EXPECT_EQ(v.GetLayoutHandle(), 0u);
    EXPECT_EQ(Rect().getWidth(), 0);
    // The layout parameter no longer reaches the section.
    static_cast<ILOParams*>(m_pEditor.get())->SetParam(LayoutIndex(), 0.0f, nullptr, 0, false);
    EXPECT_EQ(Rect().getHeight(), 0);
}

TEST_F(DaView, GroupedRebuild_ReusedStripsButtonsAreDrawnAboveItsBackground)
{
    CFakeVlParams& p = AddUnit({.strips = 2, .daTypes = {0, 1}});
    // The mute row reports not present when the section first builds.
    p.SetCaps(p.IndexOf(kPidDaMute, 0), PR_NOT_PRESENT);
    Open();
    ASSERT_TRUE(View().IsGrouped());
    SharedPointer<CDAStrip> s = View().GetStrips()[0];
    // Offered again, told by the unit and seen at the next rebuild, which takes the strip over.
    p.ChangeCaps(p.IndexOf(kPidDaMute, 0), PR_DONE);
    m_pEditor->UpdViewsOnIdle(VC_ALL);
    m_pEditor->idle();
    ASSERT_EQ(Strip(0), s.get());
    // Mute on must raise the button face's red by more than 40. An unchanged face would mean the
    // background was drawn over the button.
    const auto [off, on] = MuteFaceOffOn(p, s.get(), 0);
    EXPECT_GT(on.red(), off.red() + 40) << "the strip's background covers its buttons";
}

TEST_F(DaView, LayoutParameterSetElsewhere_CollapseButtonShowsTheNewState)
{
    AddUnit({.strips = 1});
    Open();
    auto* pLO = static_cast<ILOParams*>(m_pEditor.get());
    // A loaded settings file, not a click, collapses the section.
    pLO->SetParam(LayoutIndex(), 0.0f, nullptr, 0, false);
    ASSERT_EQ(Rect().getHeight(), 26);
    // The button's value must follow the parameter, so the next click expands rather than
    // collapses again.
    EXPECT_FLOAT_EQ(View().GetCollapseButton()->getValue(), 0.0f) << "else the next click collapses again";
    pLO->SetParam(LayoutIndex(), 1.0f, nullptr, 0, false);
    EXPECT_GT(Rect().getHeight(), 26);
    EXPECT_FLOAT_EQ(View().GetCollapseButton()->getValue(), 1.0f);
}

}  // namespace
