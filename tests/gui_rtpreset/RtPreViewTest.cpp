// The routing preset section over fake units: which strips it builds in which boxes and order,
// rebuilds on the next idle pass, collapsing, growing with its strips, and what it draws.
#include <QDir>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/gui_rtpreset/RtFixture.h"
#include "tests/support/StripPixels.h"

namespace {

using namespace rttest;

class RtView : public RtFixture {
protected:
    // The presets of each unit box, by the strips it holds.
    std::vector<std::vector<uint32_t>> BoxPresets() const
    {
        // For each unit header, collects the strips among its controls from GetFirstMember on, in
        // order; controls that are not strips are skipped by the cast.
        std::vector<std::vector<uint32_t>> v;
        for (const auto& pHeader : View().GetHeaders()) {
            v.emplace_back();
            auto& c = pHeader->GetControls();
            for (uint32_t i = pHeader->GetFirstMember(); i < pHeader->GetControlCount(); ++i)
                if (auto* pStrip = dynamic_cast<CRtPreStrip*>(c[i].group.get()))
                    v.back().push_back(pStrip->GetPreset());
        }
        return v;
    }
    std::vector<uint32_t> GlobalNumbers() const
    {
        std::vector<uint32_t> v;
        for (const auto& p : View().GetStrips())
            v.push_back(p ? p->GetGlobalNumber() : ~0u);
        return v;
    }
    std::set<const VSTGUI::CView*> ViewsOnFrame() const
    {
        std::set<const VSTGUI::CView*> s;
        for (int32_t i = 0; i < Frame()->getNbViews(); ++i)
            s.insert(Frame()->getView(i));
        return s;
    }
    void ClickCollapse(float fValue)
    {
        // Sets the value and calls valueChanged as a click would: 0 collapses the section and 1
        // expands it.
        CVlButton* pButton = View().GetCollapseButton();
        pButton->setValue(fValue);
        pButton->valueChanged();
    }
    static RT_PRESET Preset(uint32_t n, float sort, const wchar_t* pName)
    {
        // Every preset made here names set 0 Main, routes output rows 0 and 1 to channels 1 and 2,
        // and routes set 0 rows 0 and 1 to channels 3 and 4, so both boxes are in use.
        RT_PRESET p;
        p.number = n;
        p.sort = sort;
        p.name = pName;
        p.setNames[0] = L"Main";
        p.outs = {{0, 1}, {1, 2}};
        p.ins[0] = {{0, 3}, {1, 4}};
        return p;
    }
};

TEST_F(RtView, TwoUnits_OneBoxEach_StripsInUnitThenSortOrder)
{
    AddUnit(L"A", 1, {Preset(0, 0, L"A0"), Preset(1, 0, L"A1"), Preset(2, 0, L"A2")});
    // Unit A's presets share sort 0 and keep number order. In B, preset 3 with sort 2 comes before
    // preset 0 with sort 7.
    CFakeVlParams& b = AddUnit(L"B", 2, {Preset(0, 7, L"B0"), Preset(3, 2, L"B3")});
    Open();
    EXPECT_EQ(View().GetNumUnits(), 2u);
    EXPECT_EQ(BoxPresets(), (std::vector<std::vector<uint32_t>>{{0, 1, 2}, {3, 0}}));
    // Global numbers run across units in box order, so Strip(3) is B's first strip, preset 3.
    EXPECT_EQ(GlobalNumbers(), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Strip(3)->GetUnitMan(), View().GetHeaders()[1]->GetUnitMan());
    EXPECT_STREQ(Strip(3)->GetNameField()->getText(), "B3");
    // Boxes side by side right of the title column.
    CRect r0, r1;
    View().GetHeaders()[0]->GetGroupSize(r0);
    View().GetHeaders()[1]->GetGroupSize(r1);
    EXPECT_EQ(r0.left, CVlSection::kTitleWidth);
    EXPECT_EQ(r1.left, r0.right);

    // Sort order and enable changes rebuild on the next idle pass, not at once.
    b.UnitReports(b.IndexOf(kPidPresetSort, 0), 1.0f);
    EXPECT_EQ(m_pEditor->GetPendingUpdate(), VC_ALL);
    m_pEditor->idle();
    EXPECT_EQ(BoxPresets(), (std::vector<std::vector<uint32_t>>{{0, 1, 2}, {0, 3}}));
    // Disabling preset 0 drops its strip, so five strips become four.
    b.UnitReports(b.IndexOf(kPidPresetEnable, 0), 0.0f);
    m_pEditor->idle();
    EXPECT_EQ(BoxPresets(), (std::vector<std::vector<uint32_t>>{{0, 1, 2}, {3}}));
    EXPECT_EQ(View().GetNumStrips(), 4u);
    // Disabling B's last shown preset leaves B with no strips and removes its box.
    b.UnitReports(b.IndexOf(kPidPresetEnable, 3), 0.0f);
    m_pEditor->idle();
    EXPECT_EQ(BoxPresets(), (std::vector<std::vector<uint32_t>>{{0, 1, 2}}));
}

TEST_F(RtView, NoEnabledPreset_ZeroSize_LaterPresetsBuildTheTitleColumnAnew)
{
    // A unit with no presets gives a section of 0 by 0 with no collapse button and no controls.
    CFakeVlParams& a = AddUnit(L"A", 1, {});
    Open();
    CRect r = SectionRect(SECTION_RTPRESET);
    EXPECT_EQ(r.getWidth(), 0);
    EXPECT_EQ(r.getHeight(), 0);
    EXPECT_EQ(View().GetCollapseButton(), nullptr);
    EXPECT_EQ(View().GetControlCount(), 0u);

    // Enabling preset 1 builds the title column and the strip on the idle pass.
    a.UnitReports(a.IndexOf(kPidPresetEnable, 1), 1.0f);
    m_pEditor->idle();
    ASSERT_EQ(View().GetNumStrips(), 1u);
    ASSERT_NE(View().GetCollapseButton(), nullptr);
    EXPECT_TRUE(OnFrame(View().GetCollapseButton()));
    EXPECT_EQ(View().GetCollapseButton()->GetOffText(), "Pres");
    r = SectionRect(SECTION_RTPRESET);
    EXPECT_GT(r.getHeight(), CVlSection::kTitleHeight);
    EXPECT_EQ(SectionRect(SECTION_CONNECTIONS).top, r.bottom);
}

TEST_F(RtView, Collapse_LeavesTheTitleRow_ExpandRestoresTheShownViews)
{
    RT_PRESET p = Preset(0, 0, L"Show");
    p.setNames[1] = L"Backup";  // set 1 in use; sets 2 and 3 have hidden views
    AddUnit(L"A", 1, {p});
    Open();
    const auto before = ViewsOnFrame();
    const CRect expanded = SectionRect(SECTION_RTPRESET);
    // Collapsed, the section is 42 by 26 and only the background and the collapse button stay on
    // the frame.
    ClickCollapse(0.0f);
    CRect r = SectionRect(SECTION_RTPRESET);
    EXPECT_EQ(r.getWidth(), 42);
    EXPECT_EQ(r.getHeight(), 26);
    const std::set<const VSTGUI::CView*> collapsed{View().GetBackground(), View().GetCollapseButton()};
    EXPECT_EQ(ViewsOnFrame(), collapsed);
    EXPECT_EQ(SectionRect(SECTION_CONNECTIONS).top, r.bottom);
    // Expanding restores exactly the views that were shown before, with sets 2 and 3 still hidden,
    // and the same rect.
    ClickCollapse(1.0f);
    EXPECT_EQ(ViewsOnFrame(), before);
    EXPECT_EQ(SectionRect(SECTION_RTPRESET), expanded);

    // A strip laid out again while collapsed keeps the section collapsed and off the frame.
    ClickCollapse(0.0f);
    CFakeVlParams& a = *m_vParams[0];
    // Naming set 2 lays the strip out again, but the section stays 26 high and the frame stays
    // unchanged.
    a.UnitReportsText(a.IndexOf(kPidPresetInName, 2), L"Third");
    EXPECT_EQ(SectionRect(SECTION_RTPRESET).getHeight(), 26);
    EXPECT_EQ(ViewsOnFrame(), collapsed);
    // On expanding, the new set 2 button shows and the section is taller than before.
    ClickCollapse(1.0f);
    EXPECT_TRUE(OnFrame(Strip(0)->GetSetButtons(2)->GetButton(0)));
    EXPECT_EQ(SectionRect(SECTION_CONNECTIONS).top, SectionRect(SECTION_RTPRESET).bottom);
    EXPECT_GT(SectionRect(SECTION_RTPRESET).bottom, expanded.bottom);
}

TEST_F(RtView, SetGainingItsFirstSource_StripAndSectionGrow_SectionsBelowMove)
{
    AddUnit(L"A", 1, {Preset(0, 0, L"One"), Preset(1, 0, L"Two")});
    Open();
    CFakeVlParams& a = *m_vParams[0];
    CRect strip0, strip1;
    Strip(0)->GetGroupSize(strip0);
    Strip(1)->GetGroupSize(strip1);
    const CRect section = SectionRect(SECTION_RTPRESET);
    // 1 * 1024 + 2 * 256 + 5 is preset 1, set 2, row 5, routed to channel 7. This gives set 2 its
    // first source and a button.
    a.UnitReports(a.IndexOf(kPidPresetInChan, 1 * 1024 + 2 * 256 + 5), 7.0f);
    CRect grown;
    Strip(1)->GetGroupSize(grown);
    EXPECT_GT(grown.getHeight(), strip1.getHeight());
    EXPECT_NE(Strip(1)->GetSetButtons(2)->GetButton(0), nullptr);
    // The strip grew at once; the section and the sections below it follow only after the idle
    // pass.
    m_pEditor->idle();
    const CRect after = SectionRect(SECTION_RTPRESET);
    EXPECT_GT(after.bottom, section.bottom);
    EXPECT_EQ(SectionRect(SECTION_CONNECTIONS).top, after.bottom);
    EXPECT_EQ(SectionRect(SECTION_CONFIG).top, after.bottom);
    // The first strip stays where it was; the second keeps its place beside it.
    CRect s0;
    Strip(0)->GetGroupSize(s0);
    EXPECT_EQ(s0, strip0);
    EXPECT_EQ(grown.left, strip1.left);
}

TEST_F(RtView, UnitLeavingReadyState_DisablesItsSetButtons)
{
    AddUnit(L"A", 1, {Preset(0, 0, L"One")});
    Open();
    CVlButton* pButton = Strip(0)->GetSetButtons(0)->GetButton(0);
    ASSERT_TRUE(pButton->getEnabled());
    // The status report disables the buttons without an idle pass.
    m_Invent.ReportStatus(L"A", VL_STATUS_NOT_RESPONDING);
    EXPECT_FALSE(pButton->getEnabled());
    Render();
    // The frame is rendered before the click so the button can be hit; disabled, it writes
    // nothing.
    ClickView(pButton);
    EXPECT_TRUE(m_vParams[0]->m_vSetCalls.empty()) << "a click on a disabled set writes nothing";
    m_Invent.ReportStatus(L"A", VL_STATUS_READY);
    EXPECT_TRUE(pButton->getEnabled());
}

// Every text of the section drawn and nothing laid over another view: the box titles, the
// set buttons with their names and the name fields show on the frame as drawn alone.
TEST_F(RtView, Drawn_TitlesNamesAndButtonsReadableAndUncovered)
{
    RT_PRESET armed = Preset(0, 0, L"Stage Left");
    armed.setNames = {L"Main", L"Backup", L"", L"Spare"};
    armed.ins[1] = {{0, 9}, {1, 10}, {2, 11}};
    armed.modes = {{4, 1}, {5, 1}, {6, 1}};
    armed.states = {{4, 1}};
    armed.actInSt = 2;
    RT_PRESET plain = Preset(3, 1, L"Booth");
    plain.outs = {};
    AddUnit(L"A", 1, {armed, plain});
    Open();
    std::vector<SPpmBuffer> v;
    for (uint32_t c = 1; c <= 16; ++c)
        for (uint8_t set = 0; set < 2; ++set)
            v.push_back({set, c, -6.0f, -128.0f, 0});
    m_vParams[0]->Ppm().Deliver(v);
    // The frame is saved to the screenshot folder; the checks below compare it with each view
    // drawn alone.
    const QImage frame = Drawn();
    QDir().mkpath(VELMAR_SCREENSHOT_DIR);
    frame.save(QString(VELMAR_SCREENSHOT_DIR) + "/routing-presets-fake.png");

    for (uint32_t g = 0; g < 2; ++g) {
        CRtPreStrip& s = *Strip(g);
        SCOPED_TRACE("strip " + std::to_string(g));
        // A box title is looked for in the top 22 rows of the box. A box of zero width is not in
        // use and is skipped.
        for (CRtStrpGrBack* pBox : {s.GetSourcesBox(), s.GetOutputsBox()}) {
            if (pBox->getWidth() == 0)
                continue;
            const CRect r = pBox->getViewSize();
            const auto t = strippix::VisibleText(frame, strippix::ViewAlone(Frame(), pBox),
                                                 CRect(r.left, r.top, r.right, r.top + 22));
            EXPECT_GT(t.nText, 20) << pBox->GetTitle();
            EXPECT_EQ(t.nVisible, t.nText) << pBox->GetTitle() << " covered";
        }
        // Gathers the name field, every set button and lamp, and the output meter for the cover
        // and overlap checks.
        std::vector<VSTGUI::CView*> vViews{s.GetNameField()};
        for (uint32_t set = 0; set < 4; ++set)
            for (CButArr* pArr : {s.GetSetButtons(set), s.GetTriggerRow(set)})
                for (uint32_t k = 0; k < pArr->GetNumButtons(); ++k)
                    vViews.push_back(pArr->GetButton(k));
        vViews.push_back(s.GetOutputMeters()->GetMeter());
        for (VSTGUI::CView* pView : vViews) {
            // Hidden views have an empty size and cannot be covered or overlap, so they are
            // skipped.
            if (pView->getViewSize().isEmpty())
                continue;
            ASSERT_TRUE(OnFrame(pView));
            // Drawn alone and on the frame alike: nothing lies over it.
            const strippix::PIXEL_SHARE share =
                strippix::ShownShare(Frame(), frame, pView, pView->getViewSize());
            EXPECT_GT(share.nOpaque, 0);
            EXPECT_EQ(share.nShown, share.nOpaque)
                << "view at " << pView->getViewSize().left << "," << pView->getViewSize().top << " covered";
        }
        // Views of one strip do not overlap, but for the boxes and the background behind them.
        for (size_t i = 0; i < vViews.size(); ++i)
            for (size_t j = i + 1; j < vViews.size(); ++j) {
                const CRect a = vViews[i]->getViewSize();
                const CRect b = vViews[j]->getViewSize();
                EXPECT_TRUE(!a.rectOverlap(b) || a.isEmpty() || b.isEmpty()) << i << " overlaps " << j;
            }
    }
    // The name field prints the preset's name: pixels unlike its fill, on the frame too.
    CVlTextEdit* pName = Strip(0)->GetNameField();
    EXPECT_STREQ(pName->getText(), "Stage Left");
    const QImage alone = strippix::ViewAlone(Frame(), pName);
    const QRect px = strippix::Pixels(alone, pName->getViewSize());
    // The fill is sampled one pixel in from the field's top-left corner; a pixel counts as ink
    // when its luminance differs from the fill by more than 60 either way.
    const QColor fill = alone.pixelColor(px.left() + 1, px.top() + 1);
    int nInk = 0;
    for (int y = px.top(); y <= px.bottom(); ++y)
        for (int x = px.left(); x <= px.right(); ++x)
            nInk += strippix::Luminance(alone.pixelColor(x, y)) - strippix::Luminance(fill) > 60 ||
                            strippix::Luminance(fill) - strippix::Luminance(alone.pixelColor(x, y)) > 60
                        ? 1
                        : 0;
    EXPECT_GT(nInk, 20) << "the name shows against its field";
}

}  // namespace
