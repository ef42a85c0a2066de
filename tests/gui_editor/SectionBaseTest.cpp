// The title column every section shares: background, collapse button, the layout parameter
// behind it and the re-stacking of the sections below, for all six sections.
#include <gtest/gtest.h>

#include <memory>

#include "gui/section/VlSection.h"
#include "tests/support/GuiHarnessTest.h"

namespace {

using VSTGUI::CPoint;
using VSTGUI::CRect;
using VSTGUI::SharedPointer;

// A section with the shared title column and one plain box right of it.
class CBoxSection : public CVlSection {
public:
    // Every expanded section is kTitleWidth + 100 wide and 80 high, which lets tests compare
    // rectangles exactly.
    static constexpr double kBoxWidth = 100;
    static constexpr double kBoxHeight = 80;

    // bClearOnDestroy false skips ClearSection, which models a section destroyed without
    // tear-down.
    CBoxSection(CFrame* pFrame, CVstEditor* pEditor, VL_SECTION s, bool bClearOnDestroy = true)
        : CVlSection(pFrame, pEditor, s), m_bClearOnDestroy(bClearOnDestroy)
    {}
    ~CBoxSection() override
    {
        if (m_bClearOnDestroy)
            ClearSection();
    }
    void UpdateView() override
    {
        // The group is hidden and emptied before the controls are rebuilt, so a rebuild never
        // leaves old views on the frame.
        ShowGroup(false);
        RemSubviews(false, 0);
        m_vControls.clear();
        // AddTitleColumn returns the stored collapse state. Passing it to FinishBuild is what
        // makes a stored 0 collapse the section again after every rebuild.
        const float fState = AddTitleColumn(m_vControls);
        // The box is created once and reused across rebuilds, so pointers tests hold to it stay
        // valid.
        if (!m_pBox)
            m_pBox = CVlBack::CreateStandardBackground(CColor(200, 40, 40, 255),
                                                       CRect(0, 0, kBoxWidth, kBoxHeight));
        m_vControls.push_back({m_pBox, nullptr, CPoint(kTitleWidth, 0), true, true});
        // m_nControls must match the vector once every control has been added.
        m_nControls = static_cast<uint32_t>(m_vControls.size());
        ShowGroup(true);
        AddSubviews();
        FinishBuild(fState);
    }
    void PlaceViews(bool bRedraw) override
    {
        // After tear-down there are no controls and nothing is placed.
        if (m_vControls.empty())
            return;
        PlaceTitleColumn();
        UpdSubview(m_pBox.get());
        const CPoint o = m_GroupRect.getTopLeft();
        // The group covers the title column plus the box. A top-left of (0,120) gives
        // (0,120,kTitleWidth+100,200).
        FinishPlacing(CRect(o.x, o.y, o.x + kTitleWidth + kBoxWidth, o.y + kBoxHeight), bRedraw);
    }
    CVlBack* GetBox() const { return m_pBox; }
    using CVlSection::TerminateView;

protected:
    bool HasContent() const override { return m_pBox != nullptr; }
    // Forgets the box when the base releases content. Tests that still need the box keep their own
    // reference.
    void ReleaseContent() override { m_pBox = nullptr; }

private:
    SharedPointer<CVlBack> m_pBox;
    bool m_bClearOnDestroy;
};

// Every section of the editor a box section.
class SectionBase : public GuiHarnessTest {
protected:
    CHarnessEditor& Open()
    {
        return OpenEditor(
            {.width = 400, .height = 700, .make = [](VL_SECTION s, CFrame* pFrame, CVstEditor* pEditor) {
                 return new CBoxSection(pFrame, pEditor, s);
             }});
    }
    CBoxSection* Box(VL_SECTION s) const { return static_cast<CBoxSection*>(m_pEditor->GetSection(s)); }
    // Asks the editor's layout interface for the section's parameter index. The value stays 0 if
    // the call writes nothing.
    uint32_t LayoutIndex(VL_SECTION s) const
    {
        uint32_t n = 0;
        static_cast<ILOParams*>(m_pEditor.get())->GetParamIndex(SectionLayoutIndex(s), 0, &n);
        return n;
    }
    float LayoutValue(VL_SECTION s) const
    {
        float f = -1;
        // The value stays -1 if GetParam writes nothing, so a missing parameter never passes as 0
        // or 1.
        static_cast<ILOParams*>(m_pEditor.get())->GetParam(LayoutIndex(s), &f, nullptr);
        return f;
    }
    CRect Rect(VL_SECTION s) const
    {
        CRect r;
        m_pEditor->GetSection(s)->GetGroupSize(r);
        return r;
    }
    // Every section starts where the one above it on screen ends.
    void ExpectStacked(const char* pWhen) const
    {
        for (size_t i = 1; i < kSectionScreenOrder.size(); ++i)
            EXPECT_EQ(Rect(kSectionScreenOrder[i]).top, Rect(kSectionScreenOrder[i - 1]).bottom)
                << pWhen << ": section " << kSectionScreenOrder[i];
    }
    // Setting the value and then calling valueChanged mimics a user click, which passes the value
    // to the button's listener.
    static void Click(CVlButton* pButton, float fValue)
    {
        pButton->setValue(fValue);
        pButton->valueChanged();
    }
};

// --- Title column ------------------------------------------------------------------------------

TEST_F(SectionBase, CollapseButton_EachSectionWritesItsOwnParameterAndTheSectionsBelowFollow)
{
    struct CASE {
        VL_SECTION s;
        const char* pShort;
        const char* pTitle;
    };
    const CASE aCases[] = {
        {SECTION_AD, "AD", "Analog to Digital Converter Section"},
        {SECTION_DA, "DA", "Digital to Analog Converter Section"},
        {SECTION_MONITOR, "Mon", "Monitor Control Section"},
        {SECTION_RTPRESET, "Pres", "Routing Preset Section"},
        {SECTION_CONNECTIONS, "Con", "Connections Section"},
        {SECTION_CONFIG, "Conf", "Configuration Section"},
    };
    // For each section, the test checks the button's labels and that its tag equals the layout
    // index. Clicking 0 writes the parameter and shrinks the section to the title width and the
    // collapsed height. The box leaves the frame while the button and background stay, and the
    // other sections keep their size and still touch. Clicking 1 restores the exact expanded
    // rectangle.
    Open();
    ExpectStacked("built");
    for (const CASE& c : aCases) {
        SCOPED_TRACE(c.pShort);
        CBoxSection* p = Box(c.s);
        CVlButton* pButton = p->GetCollapseButton();
        ASSERT_NE(pButton, nullptr);
        EXPECT_EQ(pButton->GetOffText(), c.pShort);
        EXPECT_EQ(pButton->getTooltipTitle(), c.pTitle);
        EXPECT_EQ(pButton->getTooltipText(), "Click to collapse/expand.");
        EXPECT_EQ(static_cast<uint32_t>(pButton->getTag()), LayoutIndex(c.s));
        const CRect expanded = Rect(c.s);
        // The button sits 3 units in from the group's top-left corner.
        EXPECT_EQ(pButton->getViewSize().getTopLeft(), expanded.getTopLeft() + CPoint(3, 3));

        Click(pButton, 0.0f);
        EXPECT_FLOAT_EQ(LayoutValue(c.s), 0.0f);
        EXPECT_EQ(Rect(c.s), CRect(expanded.left, expanded.top, expanded.left + CVlSection::kTitleWidth,
                                   expanded.top + CVlSection::kCollapsedHeight));
        EXPECT_EQ(p->GetBackground()->getViewSize(), Rect(c.s));
        EXPECT_FALSE(OnFrame(p->GetBox()));
        EXPECT_TRUE(OnFrame(pButton));
        EXPECT_TRUE(OnFrame(p->GetBackground()));
        for (VL_SECTION other : kSectionScreenOrder)
            if (other != c.s) {
                EXPECT_FLOAT_EQ(LayoutValue(other), 1.0f) << "section " << other;
                EXPECT_EQ(Rect(other).getHeight(), CBoxSection::kBoxHeight) << "section " << other;
            }
        ExpectStacked("collapsed");

        Click(pButton, 1.0f);
        EXPECT_EQ(Rect(c.s), expanded);
        EXPECT_TRUE(OnFrame(p->GetBox()));
        ExpectStacked("expanded");
    }
}

TEST_F(SectionBase, StoredState_EveryRebuildAppliesItAndTheButtonShowsIt)
{
    CHarnessEditor& ed = Open();
    for (VL_SECTION s : kSectionScreenOrder)
        static_cast<ILOParams*>(&ed)->SetParam(LayoutIndex(s), 0.0f, nullptr, 0, false);
    ed.UpdViews();
    for (VL_SECTION s : kSectionScreenOrder) {
        EXPECT_EQ(Rect(s).getHeight(), CVlSection::kCollapsedHeight) << s;
        EXPECT_FLOAT_EQ(Box(s)->GetCollapseButton()->getValue(), 0.0f) << s;
        EXPECT_FALSE(OnFrame(Box(s)->GetBox())) << s;
    }
    ExpectStacked("rebuilt collapsed");
}

TEST_F(SectionBase, ForeignControl_ItsTagIsNoLayoutParameterIndex)
{
    Open();
    CBoxSection* p = Box(SECTION_DA);
    // A control that happens to carry the section's own layout index.
    auto pOther = VSTGUI::makeOwned<CVlButton>(
        CRect(0, 0, 10, 10), p, static_cast<int32_t>(LayoutIndex(SECTION_DA)), CVlButton::kWithText, nullptr);
    pOther->setValue(0.0f);
    pOther->valueChanged();
    EXPECT_FLOAT_EQ(LayoutValue(SECTION_DA), 1.0f);
    EXPECT_EQ(Rect(SECTION_DA).getHeight(), CBoxSection::kBoxHeight);
}

TEST_F(SectionBase, NoButtonImage_NoButtonAndTheSectionStaysExpanded)
{
    CHarnessEditor& ed = Open();
    CBoxSection* p = Box(SECTION_MONITOR);
    p->TerminateView();
    // Without this image the rebuild creates no collapse button. The stored 0 is then ignored and
    // the parameter no longer reaches the section, which answers PR_BAD_INDEX.
    ed.m_pBtn36x20 = nullptr;
    static_cast<ILOParams*>(&ed)->SetParam(LayoutIndex(SECTION_MONITOR), 0.0f, nullptr, 0, false);
    ed.UpdViews();
    EXPECT_EQ(p->GetCollapseButton(), nullptr);
    ASSERT_NE(p->GetBackground(), nullptr);
    EXPECT_EQ(p->GetControls()[1].view.get(), p->GetBox()) << "the box follows the background at once";
    EXPECT_TRUE(OnFrame(p->GetBox())) << "nothing could expand it again";
    EXPECT_EQ(Rect(SECTION_MONITOR).getHeight(), CBoxSection::kBoxHeight);
    EXPECT_EQ(p->LayoutParamChanged(0, LayoutIndex(SECTION_MONITOR), 0.0f, nullptr), PR_BAD_INDEX);
    ExpectStacked("without button");
}

// --- Tear-down ---------------------------------------------------------------------------------

TEST_F(SectionBase, TerminateView_EmptiesTheSectionAndTheParameterNoLongerReachesIt)
{
    CHarnessEditor& ed = Open();
    CBoxSection* p = Box(SECTION_RTPRESET);
    // Held here: the section forgets its box, and a freed view could not be asked.
    SharedPointer<CVlBack> pBox(p->GetBox());
    ASSERT_NE(p->GetLayoutHandle(), 0u);
    EXPECT_TRUE(p->TerminateView());
    EXPECT_EQ(p->GetLayoutHandle(), 0u);
    EXPECT_EQ(p->GetControlCount(), 0u);
    EXPECT_EQ(p->GetCollapseButton(), nullptr);
    EXPECT_EQ(p->GetBackground(), nullptr);
    EXPECT_FALSE(OnFrame(pBox));
    EXPECT_EQ(Rect(SECTION_RTPRESET).getWidth(), 0);
    EXPECT_EQ(Rect(SECTION_RTPRESET).getHeight(), 0);
    static_cast<ILOParams*>(&ed)->SetParam(LayoutIndex(SECTION_RTPRESET), 0.0f, nullptr, 0, false);
    EXPECT_EQ(Rect(SECTION_RTPRESET).getHeight(), 0);
    EXPECT_EQ(p->LayoutParamChanged(0, LayoutIndex(SECTION_RTPRESET), 0.0f, nullptr), PR_BAD_INDEX);
}

TEST_F(SectionBase, SectionGoneWithoutTearDown_LeavesNoLayoutListenerBehind)
{
    CHarnessEditor& ed = Open();
    uint32_t hForgotten = 0;
    {
        // makeOwned holds the only reference, so the section is destroyed at the end of this block
        // without ClearSection.
        auto pSection = VSTGUI::makeOwned<CBoxSection>(ed.getFrame(), &ed, SECTION_CONFIG, false);
        pSection->UpdateView();
        hForgotten = pSection->GetLayoutHandle();
        ASSERT_NE(hForgotten, 0u);
    }
    // Its place is free again (the registry hands out the first free place) and a change of
    // its parameter reaches only the living sections.
    CBoxSection probe(ed.getFrame(), &ed, SECTION_CONFIG, false);
    // The probe receives the same handle, which shows the destroyed section's place was freed.
    // Releasing the handle again leaves only the living sections listening, so the later change
    // collapses the editor's own configuration section.
    const uint32_t h = static_cast<ILOParams*>(&ed)->SetLOParCallback(&probe);
    EXPECT_EQ(h, hForgotten);
    static_cast<ILOParams*>(&ed)->ReleaseLOParCallback(h);
    static_cast<ILOParams*>(&ed)->SetParam(LayoutIndex(SECTION_CONFIG), 0.0f, nullptr, 0, false);
    EXPECT_EQ(Rect(SECTION_CONFIG).getHeight(), CVlSection::kCollapsedHeight);
}

}  // namespace
