// The configuration section: one column per unit with a panel, its geometry, collapsing, and
// rebuilds that keep the columns of the units that stay.
#include <QDir>
#include <QImage>

#include <string>
#include <vector>

#include "tests/gui_config/ConfFixture.h"
#include "tests/support/StripPixels.h"

namespace {

using namespace conftest;

// Measures the whole section and works its collapse button as a user click would.
class ConfSection : public ConfFixture {
protected:
    // The section's rectangle as the editor places it, the configuration section by default.
    CRect Rect(VL_SECTION s = SECTION_CONFIG) const
    {
        CRect r;
        m_pEditor->GetSection(s)->GetGroupSize(r);
        return r;
    }
    // Setting the value and then calling valueChanged has the same effect as a click; 0 collapses
    // the section and 1 opens it.
    void ClickCollapse(float fValue)
    {
        CVlButton* pButton = View().GetCollapseButton();
        pButton->setValue(fValue);
        pButton->valueChanged();
    }
};

TEST_F(ConfSection, OnlyARemoteControlUnit_ZeroSize)
{
    // A PEN unit gets no column, so the section has zero size and no collapse button.
    AddUnit(L"P", 1, {}, L"PEN");
    Open();
    EXPECT_EQ(View().GetNumUnits(), 0u);
    EXPECT_EQ(Rect().getWidth(), 0);
    EXPECT_EQ(Rect().getHeight(), 0);
    EXPECT_EQ(View().GetCollapseButton(), nullptr);
}

TEST_F(ConfSection, ThreeUnits_ThreeColumns_HeadersSixWiderThanPanels_Panels566Apart)
{
    AddUnit(L"A", 1, {});
    // The PEN unit between the others is skipped, leaving three columns in add order.
    AddUnit(L"P", 2, {}, L"PEN");
    AddUnit(L"B", 3, {});
    AddUnit(L"C", 4, {});
    Open();
    ASSERT_EQ(View().GetNumUnits(), 3u);
    const CRect s = Rect();
    double dLastPanel = 0;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CRect panel, box;
        Panel(i).GetGroupSize(panel);
        View().GetHeaders()[i]->GetGroupSize(box);
        EXPECT_EQ(panel.getWidth(), 560);
        EXPECT_EQ(panel.getHeight(), 343);
        EXPECT_EQ(box.getWidth(), 566);
        // The header box is the 560 panel plus 3 on each side, 566.
        EXPECT_EQ(box.left, panel.left - 3);
        EXPECT_EQ(panel.top - s.top, 25);
        EXPECT_EQ(box.bottom, panel.bottom + 3);
        if (i == 0)
            EXPECT_EQ(panel.left - s.left, 45);
        else
            EXPECT_EQ(panel.left - dLastPanel, 566);
        dLastPanel = panel.left;
        // A column's header and its panel point to the same unit manager.
        EXPECT_EQ(View().GetHeaders()[i]->GetUnitMan(), Panel(i).GetUnitMan());
    }
    // 42 + 3 * 566 = 1740 wide, and 25 + 343 + 3 = 371 high.
    EXPECT_EQ(s.getWidth(), 42 + 3 * 566);
    EXPECT_EQ(s.getHeight(), 25 + 343 + 3);
    EXPECT_EQ(View().GetBackground()->getViewSize().getHeight(), s.getHeight());
}

TEST_F(ConfSection, Collapse_LeavesTheConfTitleRow)
{
    AddUnit(L"A", 1, {});
    Open();
    ClickCollapse(0.0f);
    // Collapsed, only the 42 by 26 title row is left, and the panels' buttons leave the frame.
    EXPECT_EQ(Rect().getWidth(), 42);
    EXPECT_EQ(Rect().getHeight(), 26);
    EXPECT_EQ(View().GetCollapseButton()->GetOffText(), "Conf");
    EXPECT_FALSE(OnFrame(Panel(0).GetViewRow()->GetButton(0)));
    ClickCollapse(1.0f);
    EXPECT_TRUE(OnFrame(Panel(0).GetViewRow()->GetButton(0)));
    EXPECT_EQ(Rect().getHeight(), 25 + 343 + 3);
}

TEST_F(ConfSection, ThirdUnitRemoved_OnlyItsColumnGoes_TheOthersBackOnSync)
{
    AddUnit(L"A", 1, MadiModuleAndCard2(false));
    AddUnit(L"B", 2, {});
    AddUnit(L"C", 3, {});
    Open();
    CConfUnit* pFirst = &Panel(0);
    CHeader* pFirstHeader = View().GetHeaders()[0];
    const CConfUnit* pThird = &Panel(2);
    Choose(pFirst->GetViewRow(), "Madi");
    ASSERT_EQ(pFirst->GetCurrentView(), CConfUnit::kTagView + CONF_VIEW_MADI);
    // The shared pointer keeps the third panel's button alive after removal, so its frame state
    // can still be read.
    const VSTGUI::SharedPointer<CVlButton> pThirdSync(pThird->GetViewRow()->GetButton(0));
    ASSERT_TRUE(OnFrame(pThirdSync));

    m_Invent.RemoveUnit(L"C");
    // The idle step runs the rebuild that follows the removal.
    m_pEditor->idle();
    ASSERT_EQ(View().GetNumUnits(), 2u);
    // The first column keeps its panel and header objects, but its view goes back to Sync.
    EXPECT_EQ(&Panel(0), pFirst);
    EXPECT_EQ(View().GetHeaders()[0].get(), pFirstHeader);
    EXPECT_EQ(pFirst->GetCurrentView(), CConfUnit::kTagView + CONF_VIEW_SYNC);
    EXPECT_EQ(Titles(*pFirst)[0], "Synchronization");
    EXPECT_FALSE(OnFrame(pThirdSync));
    // Two columns remain: 42 + 2 * 566 = 1174 wide.
    EXPECT_EQ(Rect().getWidth(), 42 + 2 * 566);
}

// What the section draws: the view and scope buttons and every menu and field of a MADI view,
// none covered by another view, and the labels readable.
TEST_F(ConfSection, Drawn_ButtonsMenusAndFieldsUncovered)
{
    AddUnit(L"A", 1, MadiModuleAndCard2(false) + DanteSlot3());
    Open();
    // A rebuild keeps the panel and sets it up again: it must still draw its background first.
    m_pEditor->UpdViewsOnIdle(VC_ALL);
    m_pEditor->idle();
    Choose(Panel(0).GetViewRow(), "Madi");
    Choose(Panel(0).GetScopeColumn(), "Madi module");
    const QImage frame = strippix::FrameImage(Frame());
    // Each view with the part of it that must show: a label only left of its menu or field.
    std::vector<std::pair<VSTGUI::CView*, CRect>> vViews;
    uint32_t nLacking = 0;
    for (CButArr* pArr : {Panel(0).GetViewRow(), Panel(0).GetScopeColumn()})
        for (uint32_t i = 0; i < pArr->GetNumButtons(); ++i)
            vViews.emplace_back(pArr->GetButton(i), pArr->GetButton(i)->getViewSize());
    for (uint32_t g = 0; g < kConfGroups; ++g) {
        if (!Panel(0).HasGroup(g))
            continue;
        CMenuArr* pGroup = Panel(0).GetGroup(g);
        for (uint32_t k = 0; k < pGroup->GetNumSettings(); ++k) {
            // A label off the frame means the unit lacks that setting, so its menu and field must
            // be off the frame too.
            if (!OnFrame(pGroup->GetLabel(k))) {
                // A setting the unit lacks (the module's second port has no fast link mode or
                // redundancy of its own) stands nowhere.
                EXPECT_FALSE(OnFrame(pGroup->GetMenu(k)) || OnFrame(pGroup->GetEdit(k))) << g << "/" << k;
                ++nLacking;
                continue;
            }
            VSTGUI::CView* pControl = OnFrame(pGroup->GetMenu(k))
                                          ? static_cast<VSTGUI::CView*>(pGroup->GetMenu(k))
                                          : pGroup->GetEdit(k);
            ASSERT_TRUE(OnFrame(pControl));
            vViews.emplace_back(pControl, pControl->getViewSize());
            CRect label = pGroup->GetLabel(k)->getViewSize();
            // The label's rectangle is cut at the control's left edge, so a label never counts as
            // overlapping its own control.
            label.right = pControl->getViewSize().left;
            vViews.emplace_back(pGroup->GetLabel(k), label);
        }
    }
    ASSERT_GT(vViews.size(), 40u);
    // Exactly three settings of this view are missing from this unit.
    EXPECT_EQ(nLacking, 3u);
    for (const auto& [pView, rect] : vViews) {
        // The helper compares each view's shown pixels with its opaque ones inside the rectangle,
        // and they must be equal.
        const strippix::PIXEL_SHARE share = strippix::ShownShare(Frame(), frame, pView, rect);
        EXPECT_EQ(share.nShown, share.nOpaque) << "view at " << rect.left << "," << rect.top << " covered";
    }
    // Pairwise check: rectangles that only touch count as apart, because the comparisons use <=.
    for (size_t i = 0; i < vViews.size(); ++i)
        for (size_t j = i + 1; j < vViews.size(); ++j) {
            const CRect& a = vViews[i].second;
            const CRect& b = vViews[j].second;
            const bool bApart =
                a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
            EXPECT_TRUE(bApart) << i << " overlaps " << j;
        }
    // Creates the directory first, then saves the frame image there.
    QDir().mkpath(VELMAR_SCREENSHOT_DIR);
    frame.save(QString(VELMAR_SCREENSHOT_DIR) + "/configuration-fake.png");
}

}  // namespace
