/*
 * Tests a grid of settings in which each setting has a label, an option menu and an edit field
 * placed on the menu's rectangle, filled column by column with k settings per column. The fixture
 * creates the array on the frame in SetUp and drops it in TearDown before the frame fixture tears
 * down. Init forwards to Initialize with tag base 0x700, the same bitmap for both menu bitmaps and
 * the fixed label width. The tests cover layout, background size, title, menu/field mode with
 * availability, tags, mouse enabling, fonts and reinitialisation.
 */
#include <vector>

#include "gui/strips/MenuArr.h"
#include "tests/gui_model/GuiModelFixture.h"

namespace {

using namespace gmtest;

constexpr double bw = 100;  // menu bitmap width
constexpr double bh = 16;   // menu bitmap height
constexpr double lw = 70;   // label width

class MenuArr : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        m_pArr = makeOwned<CMenuArr>(m_pFrame);
    }
    void TearDown() override
    {
        m_pArr = nullptr;
        FrameFixture::TearDown();
    }
    // Only the count n, the column size k, the title flag, the position and the gap vary between
    // tests.
    bool Init(uint32_t n, uint32_t k, bool bTitle = false, CPoint position = CPoint(0, 0), double gap = 4)
    {
        return m_pArr->Initialize(position, gap, n, k, 0x700, m_pMenu, m_pMenu, nullptr, &m_Listener, bTitle,
                                  lw);
    }
    // Frame membership stands for "shown" throughout these tests.
    bool OnFrame(CView* p) const { return m_pFrame->isChild(p); }

    CRecordingListener m_Listener;
    SharedPointer<CBitmap> m_pMenu = makeBitmap(bw, bh);
    SharedPointer<CMenuArr> m_pArr;
};

TEST_F(MenuArr, Layout_SettingsFillColumnsOfK)
{
    ASSERT_TRUE(Init(4, 2, false, CPoint(10, 20), 4));
    struct CASE {
        uint32_t index;
        double col, row;
    };
    // With n = 4 and k = 2, indices fill column 0 first (0 and 1), then column 1 (2 and 3).
    const CASE aCases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 1, 1}};
    for (const CASE& c : aCases) {
        // Column pitch is bitmap width plus label width plus gap, 174; index 2 gives x = 10 + 174
        // = 184.
        const double x = 10 + c.col * (bw + lw + 4);
        // Row pitch is bitmap height plus gap, 20; index 1 gives y = 40.
        const double y = 20 + c.row * (16 + 4);
        // The label is inset by 2 and spans label plus bitmap width, 16 high.
        EXPECT_EQ(m_pArr->GetLabel(c.index)->getViewSize(), CRect(x + 2, y + 2, x + 2 + bw + lw, y + 18))
            << c.index;
        // The menu starts one pixel right of the label width and 3 below the cell top, at bitmap
        // size.
        EXPECT_EQ(m_pArr->GetMenu(c.index)->getViewSize(),
                  CRect(x + lw + 1, y + 3, x + lw + 1 + bw, y + 3 + bh))
            << c.index;
        EXPECT_EQ(m_pArr->GetEdit(c.index)->getViewSize(), m_pArr->GetMenu(c.index)->getViewSize())
            << c.index;
        // Tags count up from the base 0x700 by index, for both the menu and its edit field.
        EXPECT_EQ(m_pArr->GetMenuTag(c.index), 0x700u + c.index);
        EXPECT_EQ(m_pArr->GetEdit(c.index)->getTag(), static_cast<int32_t>(0x700 + c.index));
    }
    CRect back;
    m_pArr->GetGroupSize(back);
    // Two columns of 170, one gap of 4 and 4 more give width 352; two rows of 16, one gap and 4
    // give height 40.
    EXPECT_EQ(back, CRect(10, 20, 10 + 2 * (bw + lw) + 4 + 4, 20 + 2 * 16 + 4 + 4));
}

TEST_F(MenuArr, Background_OneColumnWidthAndEachFurtherColumnAddsItsWidthAndGap)
{
    struct CASE {
        uint32_t n, k;
        bool bTitle;
        double width, height;
    };
    // Width is columns * (bw + lw) + (columns - 1) * gap + 4, height k * 16 + (k - 1) * gap + 4,
    // plus 18 with a title; 7 settings in columns of 3 make 3 columns: 510 + 10 + 4 = 524.
    const CASE aCases[] = {
        {3, 3, false, bw + lw + 4, 3 * 16 + 2 * 5 + 4},
        {4, 3, false, 2 * (bw + lw) + 5 + 4, 3 * 16 + 2 * 5 + 4},
        {7, 3, false, 3 * (bw + lw) + 2 * 5 + 4, 3 * 16 + 2 * 5 + 4},
        {2, 2, true, bw + lw + 4, 2 * 16 + 5 + 4 + 18},
    };
    for (const CASE& c : aCases) {
        // A fresh array for each case, so no case sees the layout of the one before.
        m_pArr = makeOwned<CMenuArr>(m_pFrame);
        ASSERT_TRUE(Init(c.n, c.k, c.bTitle, CPoint(0, 0), 5));
        CRect back;
        m_pArr->GetGroupSize(back);
        EXPECT_EQ(back.getWidth(), c.width) << c.n << "/" << c.k;
        EXPECT_EQ(back.getHeight(), c.height) << c.n << "/" << c.k;
    }
}

TEST_F(MenuArr, Title_MovesRowsDownAndOnlyWithTitleFlag)
{
    ASSERT_TRUE(Init(1, 1, true));
    // With the title flag the first row moves down 18, so the menu top is 3 + 18 = 21.
    EXPECT_EQ(m_pArr->GetMenu(0)->getViewSize().top, 3 + 18);
    m_pArr->SetTitle("Sampling");
    EXPECT_EQ(m_pArr->GetBackground()->GetTitle(), "Sampling");

    auto pPlain = makeOwned<CMenuArr>(m_pFrame);
    // Without the title flag SetTitle leaves the background's title empty.
    ASSERT_TRUE(
        pPlain->Initialize(CPoint(0, 0), 4, 1, 1, 0, m_pMenu, m_pMenu, nullptr, &m_Listener, false, lw));
    pPlain->SetTitle("Sampling");
    EXPECT_TRUE(pPlain->GetBackground()->GetTitle().empty());
}

TEST_F(MenuArr, NewArray_ShowsMenusHidesFields)
{
    ASSERT_TRUE(Init(3, 3));
    m_pArr->ShowGroup(true);
    // A new array is in menu mode: labels and menus go on the frame, edit fields stay off.
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(OnFrame(m_pArr->GetLabel(i))) << i;
        EXPECT_TRUE(OnFrame(m_pArr->GetMenu(i))) << i;
        EXPECT_FALSE(OnFrame(m_pArr->GetEdit(i))) << i;
        EXPECT_FALSE(m_pArr->GetMenuMode(i)) << i;
    }
    EXPECT_TRUE(OnFrame(m_pArr->GetBackground()));
}

TEST_F(MenuArr, Mode_OutOfRangeIndexIgnored)
{
    ASSERT_TRUE(Init(3, 3));
    // Index 3 equals the count of 3, so the call is ignored.
    m_pArr->SetMenuMode(3, true);
    EXPECT_FALSE(m_pArr->GetMenuMode(3));
    m_pArr->SetMenuMode(2, true);
    EXPECT_TRUE(m_pArr->GetMenuMode(2));
}

TEST_F(MenuArr, Avail_ModeChangeTakesEffectThroughUnavailableAndBack)
{
    struct STEP {
        const char* name;
        int32_t index;
        bool bMode;  // applied before the availability change
        bool bAvail;
        bool bMenuShown, bEditShown, bLabelShown;
    };
    // Setting 1 throughout; each step runs on the state the previous one left.
    const STEP aSteps[] = {
        {"field mode while the menu shows: both shown", 1, true, true, true, true, true},
        {"unavailable hides all three", 1, true, false, false, false, false},
        {"available in field mode shows the field", 1, true, true, false, true, true},
        {"back to menu mode: field keeps its flag", 1, false, true, true, true, true},
        {"all settings unavailable", -1, false, false, false, false, false},
        {"all available again in menu mode", -1, false, true, true, false, true},
    };
    ASSERT_TRUE(Init(3, 3));
    m_pArr->ShowGroup(true);
    for (const STEP& s : aSteps) {
        // The mode is set before each availability change, and the state carries over from step to
        // step.
        m_pArr->SetMenuMode(1, s.bMode);
        m_pArr->SetMenuAvail(s.index, s.bAvail);
        // The entries' shown flags must agree with what is actually on the frame.
        EXPECT_EQ(m_pArr->MenuEntry(1)->shown, s.bMenuShown) << s.name;
        EXPECT_EQ(m_pArr->EditEntry(1)->shown, s.bEditShown) << s.name;
        EXPECT_EQ(m_pArr->LabelEntry(1)->shown, s.bLabelShown) << s.name;
        EXPECT_EQ(OnFrame(m_pArr->GetMenu(1)), s.bMenuShown) << s.name;
        EXPECT_EQ(OnFrame(m_pArr->GetEdit(1)), s.bEditShown) << s.name;
        EXPECT_EQ(OnFrame(m_pArr->GetLabel(1)), s.bLabelShown) << s.name;
    }
    // Setting 0 was never touched by the single-index steps.
    EXPECT_TRUE(OnFrame(m_pArr->GetMenu(0)));
    // 3 and -2 are both out of range and leave setting 0 on the frame; -1 in the steps above means
    // every setting.
    m_pArr->SetMenuAvail(3, false);
    m_pArr->SetMenuAvail(-2, false);
    EXPECT_TRUE(OnFrame(m_pArr->GetMenu(0)));
}

TEST_F(MenuArr, Tags_LookupByTagAndNoneForBadIndex)
{
    ASSERT_TRUE(Init(3, 3));
    // A bad index reports kNoTag.
    EXPECT_EQ(m_pArr->GetMenuTag(3), CMenuArr::kNoTag);
    // Retagging a setting also retags its edit field.
    m_pArr->SetMenuTag(2, 0x9000);
    EXPECT_EQ(m_pArr->GetEdit(2)->getTag(), 0x9000);
    uint32_t index = 0;
    EXPECT_TRUE(m_pArr->GetMenuIndex(index, 0x9000));
    EXPECT_EQ(index, 2u);
    // The old tag 0x702 is gone after retagging; on a failed lookup the index is left at the
    // count, 3.
    EXPECT_FALSE(m_pArr->GetMenuIndex(index, 0x702));
    EXPECT_EQ(index, 3u);
    // The menu and edit getters give null for an index past the end.
    EXPECT_EQ(m_pArr->GetMenu(3), nullptr);
    EXPECT_EQ(m_pArr->GetEdit(3), nullptr);
}

TEST_F(MenuArr, Enabled_SwitchesMouseOfMenuAndField)
{
    ASSERT_TRUE(Init(2, 2));
    m_pArr->ShowGroup(true);
    // Index -1 disables the mouse of every menu and clears the active flag of both its entries.
    m_pArr->SetMenuEnabled(-1, false);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(m_pArr->GetMenu(i)->getMouseEnabled()) << i;
        EXPECT_FALSE(m_pArr->MenuEntry(i)->active) << i;
        EXPECT_FALSE(m_pArr->EditEntry(i)->active) << i;
    }
    m_pArr->SetMenuEnabled(1, true);
    EXPECT_TRUE(m_pArr->GetMenu(1)->getMouseEnabled());
    EXPECT_FALSE(m_pArr->GetMenu(0)->getMouseEnabled());
}

TEST_F(MenuArr, Font_OrsStyleAndColoursLabelAndControls)
{
    ASSERT_TRUE(Init(2, 2));
    const int32_t nOld = m_pArr->GetMenu(0)->getStyle();
    // The style argument is ORed into the menu's existing style; the first colour goes to the
    // label, the second to the menu and the field.
    m_pArr->SetFont(0, kNormalFontSmall, kNoFrame, kRedCColor, kBlueCColor);
    EXPECT_EQ(m_pArr->GetMenu(0)->getStyle(), nOld | kNoFrame);
    EXPECT_EQ(m_pArr->GetLabel(0)->getFontColor(), kRedCColor);
    EXPECT_EQ(m_pArr->GetMenu(0)->getFontColor(), kBlueCColor);
    EXPECT_EQ(m_pArr->GetEdit(0)->getFontColor(), kBlueCColor);
    EXPECT_EQ(m_pArr->GetLabel(0)->getFont(), kNormalFontSmall);
    EXPECT_NE(m_pArr->GetLabel(1)->getFontColor(), kRedCColor);
    // Index 2 is past the end of two settings, so label 1 keeps its colour.
    m_pArr->SetFont(2, kNormalFontSmall, 0, kGreenCColor, kGreenCColor);
    EXPECT_NE(m_pArr->GetLabel(1)->getFontColor(), kGreenCColor);
}

TEST_F(MenuArr, Reinitialize_KeepsChildrenForSameCount)
{
    ASSERT_TRUE(Init(2, 2));
    // Holding the menu keeps it alive, so a rebuilt menu cannot take its address.
    SharedPointer<CVlOptionMenu> pMenu(m_pArr->GetMenu(1));
    m_pArr->SetMenuMode(1, true);
    // The same count with another column size and position keeps the children and the mode and
    // only moves them.
    ASSERT_TRUE(Init(2, 1, false, CPoint(50, 0)));
    EXPECT_EQ(m_pArr->GetMenu(1), pMenu.get());
    EXPECT_TRUE(m_pArr->GetMenuMode(1));
    // With k = 1, index 1 sits in column 1: 50 + 174 + 70 + 1 = 295.
    EXPECT_EQ(m_pArr->GetMenu(1)->getViewSize().left, 50 + bw + lw + 4 + lw + 1);
    // Another count rebuilds the children, and the mode returns to menu mode.
    ASSERT_TRUE(Init(3, 1));
    EXPECT_NE(m_pArr->GetMenu(1), pMenu.get());
    EXPECT_FALSE(m_pArr->GetMenuMode(1));
    // Null menu bitmaps are refused.
    EXPECT_FALSE(
        m_pArr->Initialize(CPoint(0, 0), 4, 3, 1, 0, nullptr, nullptr, nullptr, &m_Listener, false, lw));
    // A null second bitmap with a null listener is also refused.
    EXPECT_FALSE(m_pArr->Initialize(CPoint(0, 0), 4, 3, 1, 0, m_pMenu, nullptr, nullptr, nullptr, false, lw));
}

}  // namespace
