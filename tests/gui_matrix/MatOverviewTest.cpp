// The overview matrix and the connections section: row-label status signs and tooltips,
// which interfaces take room, the selection by element, label and corner clicks, echoed cross
// points, the older family's one-column selector, and the section's boxes, collapse and growth.
#include <functional>
#include <string>
#include <vector>

#include "gui/kit/VlGuiColors.h"
#include "tests/gui_matrix/MatFixture.h"

namespace {

using namespace mattest;

// Adds to MatFixture: teardown between cases that add units, shortcuts to the overview and
// section, and pixel probes into the frame's image.
class MatOverview : public MatFixture {
protected:
    void Reset()
    {
        // The editor goes first. Then M1 and M2 leave the inventory and the parameter list
        // empties, so the next AddUnit becomes the front entry that Unit and Idx read.
        TearDown();
        for (const wchar_t* s : {L"M1", L"M2"})
            m_Invent.RemoveUnit(s);
        m_vParams.clear();
    }
    CMatGen& Gen(uint32_t u = 0) const { return *Overview(u); }
    CMatView& Section() const { return *MatSection(Editor()); }
    void Click(const VSTGUI::CView* p) { ClickView(p); }
    // The pair the overview has open: (row, column), or (S, D) when none.
    std::pair<uint32_t, uint32_t> Sel() const { return {Gen().GetSelRow(), Gen().GetSelCol()}; }
    QColor At(const CPoint& p) const { return Pixel(p.x, p.y); }
    // A LYRAST whose element (2, 3) is open in the detail, drawn; null when it did not open.
    CMatDet* OpenElement23()
    {
        // Inputs are channels 0 to 3 on interface 2, and outputs are channels 4 to 7 on interface
        // 3.
        AddUnit({.type = L"LYRAST", .runs = {{0, 4, 2, -1}, {4, 4, -1, 3}}});
        OpenPlain();
        Click(Gen().GetElem(2, 3));
        CMatDet* pDet = Gen().GetDetail();
        Render();
        // Returns null both when no detail exists and when one exists but is hidden, so callers
        // need only one check.
        return pDet && pDet->IsShown() ? pDet : nullptr;
    }
    // A thumbnail cell of element (2, 3): output 3 is column 2, input 2 row 1.
    QColor Thumb(uint32_t col, uint32_t row) const
    {
        const CRect e = Gen().GetElem(2, 3)->getViewSize();
        // Each thumbnail cell is 3 pixels square, starting 2 inside the element, and the probe
        // takes the centre. For col 2, row 1 that is (left + 9.5, top + 6.5).
        return At(CPoint(e.left + 2 + 3 * col + 1.5, e.top + 2 + 3 * row + 1.5));
    }
};

// A CColor as the frame's image holds it.
bool Near(const QColor& q, const VSTGUI::CColor& c, int tol = 40)
{
    // Each colour channel may differ by the tolerance, 40 by default, to allow for blending in the
    // frame's image.
    return std::abs(q.red() - c.red) <= tol && std::abs(q.green() - c.green) <= tol &&
           std::abs(q.blue() - c.blue) <= tol;
}

// --- Labels -------------------------------------------------------------------------------------

TEST_F(MatOverview, RowLabelStatusSignAndTooltip)
{
    struct CASE {
        const char* name;
        uint32_t row;
        std::vector<UNIT_VALUE> extra;                   // status parameters
        std::vector<std::pair<uint32_t, float>> routes;  // output channel -> source channel number
        const char* text;
        bool sign;
        VSTGUI::CColor colour;
    };
    // Inputs: SDI (2) channels 0, 1; module 1 (25) channels 2, 3; generators (53) channel 4;
    // outputs: DA (1) channels 10 .. 13.
    const UNIT_VALUE peer[] = {
        {.id = kPidMainIfLabel, .channel = 21, .text = L"Stage"},
        {.id = kPidBrantLinkName, .channel = 0, .text = L"Peer"},
        {.id = kPidBrantLinkIfLabel, .channel = 0, .text = L"Port A"},
    };
    // Each case sets its own status values and routes on the same unit, then checks the tooltip,
    // whether a sign is shown, and the sign's colour.
    const CASE aCases[] = {
        {"SDI: loss wins over locked among items in use",
         2,
         {{.id = kPidSdiAudioStatus, .channel = 0, .value = 0},
          {.id = kPidSdiAudioStatus, .channel = 1, .value = 1}},
         {{10, 1}, {11, 2}},
         "Input loss - In use",
         true,
         kColorPpmBarOL},
        {"unrouted: no sign", 2, {}, {}, "Input locked - Not used", false, {}},
        {"no status parameter reads locked", 53, {}, {{10, 5}}, "Input locked - In use", true, kColorPpmBar},
        {"locked module names its peer",
         25,
         {{.id = kPidInputStatus, .channel = 11, .value = 0}, peer[0], peer[1], peer[2]},
         {{12, 3}},
         "Input locked - In use\\nConnected to: Peer (Port A)",
         true,
         kColorPpmBar},
        {"loss hides the peer",
         25,
         {{.id = kPidInputStatus, .channel = 11, .value = 1}, peer[0], peer[1], peer[2]},
         {{12, 4}},
         "Input loss - In use",
         true,
         kColorPpmBarOL},
        {"sync loss",
         25,
         {{.id = kPidInputStatus, .channel = 11, .value = 2}},
         {{12, 3}},
         "Sync loss - In use",
         true,
         kColorPpmHigh},
    };
    for (const CASE& c : aCases) {
        SCOPED_TRACE(c.name);
        // The first case starts with no units. Every later case removes the previous case's unit
        // and editor first.
        if (!m_vParams.empty())
            Reset();
        auto p = MakeMatUnit({.runs = {{0, 2, 2, -1}, {2, 2, 25, -1}, {4, 1, 53, -1}, {10, 4, -1, 1}}});
        AddUnitValues(*p, c.extra);
        // Routes are stored before AddParams, so the editor reads them when it opens, not as
        // reports.
        for (const auto& [out, src] : c.routes)
            p->Store(p->IndexOf(kPidCrossPoint, out), src);
        AddParams(std::move(p));
        OpenPlain();
        Render();
        CMatHorText* pRow = Gen().GetRowLabel(c.row);
        ASSERT_TRUE(OnFrame(pRow));
        EXPECT_EQ(pRow->getTooltipText(), c.text);
        EXPECT_EQ(pRow->InUse(), c.sign);
        CRect r = pRow->getViewSize();
        r.inset(3, 3);
        // The sign is sampled 5 pixels in from the right of the label, inset by 3, at its vertical
        // middle.
        const QColor sign = At(CPoint(r.right - 5, r.top + r.getHeight() / 2));
        if (c.sign)
            EXPECT_TRUE(Near(sign, c.colour)) << sign.name().toStdString();
        else
            EXPECT_FALSE(Near(sign, kColorPpmBar) || Near(sign, kColorPpmBarOL) || Near(sign, kColorPpmHigh));
    }
}

TEST_F(MatOverview, RedundantMadiPairShowsTwoSignsTheInactiveFaded)
{
    // Madi 27 and 28 form a redundant pair; only the first input is active.
    auto p = MakeMatUnit({.runs = {{0, 2, 27, -1}, {10, 2, -1, 1}}});
    // The tuples set redundancy, both Madi input statuses, which of the two inputs is active, and
    // a main label on channel 25.
    AddUnitValues(*p, {{kPidRedundancy, 1, 1},
                       {kPidMadiInputStatus, 0, 0},
                       {kPidMadiInputStatus, 1, 0},
                       {kPidInputActiveStatus, 2, 1},
                       {kPidInputActiveStatus, 3, 0},
                       {.id = kPidMainIfLabel, .channel = 25, .text = L"Main"}});
    // Output 10 is routed so the pair counts as in use and both signs are drawn.
    p->Store(p->IndexOf(kPidCrossPoint, 10), 1);
    AddParams(std::move(p));
    OpenPlain();
    Render();
    CMatHorText* pRow = Gen().GetRowLabel(27);
    ASSERT_TRUE(pRow->IsRedundant());
    EXPECT_EQ(pRow->GetActiveIn(), CMatHorText::kActiveFirst);
    // The label follows the label table, whichever input is active.
    EXPECT_EQ(pRow->GetLabel(), "Main");
    EXPECT_EQ(pRow->getTooltipTitle(), "Madi (Main)");
    CRect r = pRow->getViewSize();
    r.inset(3, 3);
    // The first sign is sampled in the upper half of the inset label, and the second in the lower
    // half.
    const QColor first = At(CPoint(r.right - 5, r.top - 2 + 5));
    const QColor second = At(CPoint(r.right - 5, r.top - 2 + r.getHeight() / 2 + 3 + 5));
    EXPECT_TRUE(Near(first, kColorPpmBar)) << first.name().toStdString();
    EXPECT_FALSE(Near(second, kColorPpmBar)) << second.name().toStdString();
    // The inactive sign is a paler version of the bar colour, still greener than red.
    EXPECT_GT(second.green(), second.red()) << "faded, not gone";

    // The second input takes over.
    Unit().UnitReports(Unit().IndexOf(kPidInputActiveStatus, 2), 0);
    Unit().UnitReports(Unit().IndexOf(kPidInputActiveStatus, 3), 1);
    EXPECT_EQ(pRow->GetActiveIn(), CMatHorText::kActiveSecond);
}

TEST_F(MatOverview, LabelsFollowTheUnitsInterfaceLabels)
{
    AddUnit({.runs = {{0, 2, 6, -1}, {10, 2, -1, 6}}});
    // An empty main label for interface 6, so the titles first show the interface name alone.
    Unit().AddUnitText(kPidMainIfLabel, 0, L"");
    OpenPlain();
    CMatHorText* pRow = Gen().GetRowLabel(6);
    CMatVertText* pCol = Gen().GetColLabel(6);
    Render();
    EXPECT_EQ(pRow->getTooltipTitle(), "DigiLink");
    // One text report renames both the row label and the column label, and adds the name in
    // brackets to the column's tooltip title.
    Unit().UnitReportsText(Unit().IndexOf(kPidMainIfLabel, 0), L"Desk");
    EXPECT_EQ(pRow->GetLabel(), "Desk");
    EXPECT_EQ(pCol->GetLabel(), "Desk");
    EXPECT_EQ(pCol->getTooltipTitle(), "DigiLink (Desk)");
}

// --- Visibility and selection -------------------------------------------------------------------

TEST_F(MatOverview, OnlyOfferedInterfacesTakeRoomAndSelectionModes)
{
    // Inputs on interfaces 2 and 3, outputs on 1 and 3; nothing else offered.
    AddUnit({.runs = {{0, 4, 2, -1}, {4, 4, 3, -1}, {10, 4, -1, 1}, {14, 4, -1, 3}}});
    OpenPlain();
    CMatGen& g = Gen();
    CRect r;
    g.GetGroupSize(r);
    // Two offered interfaces on each side, 28 apart, plus 120 of fixed room, give 176 both ways.
    EXPECT_EQ(r.getWidth(), 120 + 2 * 28);
    EXPECT_EQ(r.getHeight(), 120 + 2 * 28);
    // Interface 0 offers nothing, so neither its label nor its element is on the frame.
    EXPECT_FALSE(OnFrame(g.GetRowLabel(0)));
    EXPECT_FALSE(OnFrame(g.GetElem(0, 0)));
    EXPECT_TRUE(OnFrame(g.GetElem(2, 1)));
    EXPECT_EQ(g.GetElem(3, 3)->getViewSize().getTopLeft() - g.GetElem(2, 1)->getViewSize().getTopLeft(),
              CPoint(28, 28));
    EXPECT_EQ(g.GetFirstRow(), 2);
    EXPECT_EQ(g.GetFirstCol(), 1);

    // With nothing selected, the overview reports (number of source types, number of destination
    // types).
    const std::pair<uint32_t, uint32_t> none{g.GetNumSrcTypes(), g.GetNumDestTypes()};
    struct STEP {
        const char* what;
        const VSTGUI::CView* view;
        std::pair<uint32_t, uint32_t> sel;
    } aSteps[] = {
        {"element opens", g.GetElem(2, 3), {2, 3}},
        {"same element closes", g.GetElem(2, 3), none},
        {"row label alone: first shown column", g.GetRowLabel(3), {3, 1}},
        {"column label moves along the row", g.GetColLabel(3), {3, 3}},
        {"another element moves", g.GetElem(2, 1), {2, 1}},
        {"corner closes", g.GetCorner(), none},
        {"column label alone: first shown row", g.GetColLabel(3), {2, 3}},
    };
    // Each step starts from the selection the step before it left, so the order of aSteps matters.
    for (const STEP& s : aSteps) {
        Click(s.view);
        EXPECT_EQ(Sel(), s.sel) << s.what;
        const bool bOpen = s.sel != none;
        EXPECT_EQ(g.GetDetail()->IsShown(), bOpen) << s.what;
        if (bOpen) {
            EXPECT_EQ(g.GetDetail()->GetSrcIf(), s.sel.first) << s.what;
            EXPECT_EQ(g.GetDetail()->GetDestIf(), s.sel.second) << s.what;
            // An open pair highlights both its element and its row label.
            EXPECT_TRUE(g.GetElem(s.sel.first, s.sel.second)->GetHighlight()) << s.what;
            EXPECT_TRUE(g.GetRowLabel(s.sel.first)->GetHighlight()) << s.what;
        }
    }
    // A change of the offered interfaces closes the detail and takes the row away.
    Unit().SetCapsForValue(Unit().IndexOf(kPidRouteSources), 2, PR_NOT_PRESENT);
    Unit().UnitReports(Unit().IndexOf(kPidRouteSources), 0);
    EXPECT_EQ(Sel(), none);
    EXPECT_FALSE(OnFrame(g.GetRowLabel(2)));
    // The first shown row moves on from 2 to 3.
    EXPECT_EQ(g.GetFirstRow(), 3);
}

TEST_F(MatOverview, EchoedCrossPointRefreshesThumbnailGridAndUseMarkWithoutRebuild)
{
    CMatDet* pDet = OpenElement23();
    ASSERT_NE(pDet, nullptr);
    CMatElem* pElem = Gen().GetElem(2, 3);
    auto thumb = [&](uint32_t col, uint32_t row) { return Thumb(col, row); };
    EXPECT_FALSE(Near(thumb(2, 1), VSTGUI::kBlueCColor, 10));
    EXPECT_FALSE(Gen().GetRowLabel(2)->InUse());
    // Channel 6 is output 3 of interface 3, so column 2. Source 2 is the unit's channel 1, so row
    // 1.
    Unit().UnitReports(Idx(kPidCrossPoint, 6), 2);
    // The in-use mark is only flagged stale here. It is counted again when drawn.
    EXPECT_TRUE(Gen().GetRowLabel(2)->InUseStale()) << "counted when drawn, not per echo";
    Render();
    EXPECT_TRUE(Near(thumb(2, 1), VSTGUI::kBlueCColor, 10)) << thumb(2, 1).name().toStdString();
    EXPECT_TRUE(Gen().GetRowLabel(2)->InUse());
    // The same element and detail objects prove that the echo refreshed in place instead of
    // rebuilding.
    EXPECT_EQ(Gen().GetElem(2, 3), pElem);
    EXPECT_EQ(Gen().GetDetail(), pDet);
    EXPECT_TRUE(pDet->GetGrid()->GetMatrix()->GetState().Get(2, 1));
    EXPECT_EQ(pDet->GetDestBlock()->GetStrip(2)->GetUse(), kMatUseThisGroup);
}

// A cross point set by another writer with the notify flag (reason 4), or stored and then
// reserved by a block (reason 3), carries the output's new source as a change does: thumbnail,
// source use and grid follow it, not only the output's use mark.
TEST_F(MatOverview, CrossPointNoticeOfNotifyOrBlock_RefreshesLikeAChange)
{
    struct SCase {
        const char* name;
        std::function<void(CFakeVlParams&, uint32_t)> report;
    };
    const SCase aCases[] = {
        {"set with the notify flag",
         [](CFakeVlParams& u, uint32_t x) { u.SetParam(x, 2, nullptr, 0, false, true, 0, false, false); }},
        {"stored, then reserved by a block",
         [](CFakeVlParams& u, uint32_t x) {
             u.Store(x, 2);
             u.BlockParam(x, 256);
         }},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.name);
        // Reset runs even before the first case, so each case opens on a single fresh unit.
        Reset();
        CMatDet* pDet = OpenElement23();
        ASSERT_NE(pDet, nullptr);
        auto thumb = [&](uint32_t col, uint32_t row) { return Thumb(col, row); };
        ASSERT_FALSE(Near(thumb(2, 1), VSTGUI::kBlueCColor, 10));

        // Both ways end with channel 6 holding source 2, the same cross point the echo test
        // reports.
        c.report(Unit(), Idx(kPidCrossPoint, 6));
        Render();
        EXPECT_TRUE(Near(thumb(2, 1), VSTGUI::kBlueCColor, 10)) << thumb(2, 1).name().toStdString();
        EXPECT_TRUE(Gen().GetRowLabel(2)->InUse());
        EXPECT_TRUE(pDet->GetGrid()->GetMatrix()->GetState().Get(2, 1));
        EXPECT_EQ(pDet->GetDestBlock()->GetStrip(2)->GetUse(), kMatUseThisGroup);
    }
}

TEST_F(MatOverview, OlderFamilySelectsTheDaSourceInOneColumn)
{
    auto p = std::make_unique<CFakeVlParams>();
    // An older-family unit with one DA source parameter, set to 2, in place of cross points.
    p->AddOlderText(kPidDeviceType, 0, L"TARVO");
    p->AddOlderRow(kPidUnitId, 0, 1);
    p->AddOlderRow(kPidDaSource, 0, 2);
    p->AddOlderRow(kPidAdOutputs, 0, 0);
    CFakeVlParams& u = AddParams(std::move(p));
    OpenPlain();
    CMatGen& g = Gen();
    // Kind 1 is the older family's one-column selector.
    ASSERT_EQ(g.GetKind(), 1u);
    EXPECT_TRUE(OnFrame(g.GetElem(5, 0)));
    // Only column 0 exists, so element (5, 1) is not shown.
    EXPECT_FALSE(OnFrame(g.GetElem(5, 1)));
    EXPECT_TRUE(g.GetElem(2, 0)->GetInUse());
    u.m_vSetCalls.clear();
    Click(g.GetElem(5, 0));
    ASSERT_FALSE(u.m_vSetCalls.empty());
    // A click on an element writes that element's row number to the DA source.
    EXPECT_EQ(u.m_vSetCalls.back().index, u.IndexOf(kPidDaSource));
    EXPECT_EQ(u.m_vSetCalls.back().value, 5.0f);
    u.UnitReports(u.IndexOf(kPidDaSource), 7);
    // After the report of 7, the in-use mark moves to row 7 and leaves row 2. This selector never
    // shows a detail.
    EXPECT_TRUE(g.GetElem(7, 0)->GetInUse());
    EXPECT_FALSE(g.GetElem(2, 0)->GetInUse());
    EXPECT_FALSE(g.GetDetail()->IsShown());
}

// --- Section ------------------------------------------------------------------------------------

TEST_F(MatOverview, SectionBoxesCollapseAndGrowth)
{
    // Seven offered columns make an overview wider than a box's least width.
    const MAT_UNIT unit{.runs = {{0, 4, 2, -1}, {10, 4, -1, 1}}, .offered = {4, 5, 6, 7, 8, 9}};
    AddUnit(unit, L"M1");
    AddUnit(unit, L"M2");
    OpenPlain();
    CMatView& s = Section();
    ASSERT_EQ(s.GetNumUnits(), 2u);
    CRect sec;
    s.GetGroupSize(sec);
    // The first box starts 42 to the right of the section's left edge.
    double x = sec.left + 42;
    for (uint32_t u = 0; u < 2; ++u) {
        CRect box, ov;
        s.GetHeaders()[u]->GetGroupSize(box);
        Gen(u).GetGroupSize(ov);
        EXPECT_EQ(box.getTopLeft(), CPoint(x, sec.top)) << u;
        // Each overview sits 3 in and 25 down in its box. The box adds 3 on each side and 3 below
        // the 25-high title.
        EXPECT_EQ(ov.getTopLeft(), box.getTopLeft() + CPoint(3, 25)) << u;
        EXPECT_EQ(box.getWidth(), ov.getWidth() + 6) << u;
        EXPECT_EQ(box.getHeight(), ov.getHeight() + 28) << u;
        // The boxes abut: each starts where the previous one ends.
        x = box.right;
    }
    CVlSection* pConf = m_pEditor->GetSection(SECTION_CONFIG);
    auto confTop = [&] {
        CRect c;
        pConf->GetGroupSize(c);
        return c.top;
    };
    // The config section starts right where this section ends, and it must keep doing so through
    // every change below.
    EXPECT_EQ(confTop(), sec.bottom);

    // An open detail widens and heightens the first box; the second box and the section below move.
    CRect box1;
    s.GetHeaders()[1]->GetGroupSize(box1);
    // Opening a detail grows box 0. Box 1 moves right to box 0's new edge.
    Click(Gen(0).GetElem(2, 1));
    CRect box0, ov0, moved;
    Gen(0).GetGroupSize(ov0);
    s.GetHeaders()[0]->GetGroupSize(box0);
    s.GetHeaders()[1]->GetGroupSize(moved);
    EXPECT_EQ(box0.getWidth(), ov0.getWidth() + 6);
    EXPECT_EQ(moved.left, box0.right);
    EXPECT_GT(moved.left, box1.left);
    s.GetGroupSize(sec);
    EXPECT_EQ(sec.bottom, box0.bottom);
    EXPECT_EQ(confTop(), sec.bottom);

    // Collapse by the button: a 26-pixel title row with "Con"; expanding restores the layout.
    const CRect open = sec;
    CVlButton* pButton = s.GetCollapseButton();
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->GetOffText(), "Con");
    Click(pButton);
    s.GetGroupSize(sec);
    // Collapsed, the section is only its 26-high title row. Its elements leave the frame, and the
    // config section moves up.
    EXPECT_EQ(sec.getHeight(), 26);
    EXPECT_FALSE(OnFrame(Gen(0).GetElem(2, 1)));
    EXPECT_EQ(confTop(), sec.bottom);
    // A notice for another layout parameter changes nothing.
    uint32_t nOther = 0;
    // Index of another layout parameter, (2, 0), whose notice must neither collapse nor expand the
    // section.
    ASSERT_EQ(m_pEditor->LayoutParams()->GetParamIndex(2, 0, &nOther), PR_DONE);
    EXPECT_EQ(s.LayoutParamChanged(0, nOther, 1, nullptr), 0);
    s.GetGroupSize(sec);
    EXPECT_EQ(sec.getHeight(), 26);
    Click(pButton);
    s.GetGroupSize(sec);
    // Expanding restores exactly the rectangle the section had before collapsing.
    EXPECT_EQ(sec, open);
    EXPECT_TRUE(OnFrame(Gen(0).GetElem(2, 1)));

    // Without matrix units the section tears itself down.
    m_Invent.RemoveUnit(L"M1");
    m_Invent.RemoveUnit(L"M2");
    // The pending events are run, and then the editor's idle step, so the removal of both units
    // takes effect before the check.
    QApplication::processEvents();
    m_pEditor->idle();
    s.GetGroupSize(sec);
    EXPECT_TRUE(sec.isEmpty());
    EXPECT_EQ(s.GetNumUnits(), 0u);
}

}  // namespace
