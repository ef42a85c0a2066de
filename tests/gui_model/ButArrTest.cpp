/*
 * Tests the button-array strip and the knob view, each inside a frame the fixture opens. The
 * button-array tests set up a CButArr as a grid, a titled row, a grid with function buttons and a
 * spread row, then check rectangles, tags and group size against worked numbers. They also cover a
 * second Initialize, refused arguments, lookups past the end, availability, mouse enabling and a
 * real click that reaches the listener. The knob-view tests check layout, re-tagging on a second
 * Initialize, limits, values and availability. Every fixture releases its views in TearDown before
 * the frame fixture tears the frame down.
 */
#include <vector>

#include "gui/kit/VlKnobView.h"
#include "gui/strips/ButArr.h"
#include "tests/gui_model/GuiModelFixture.h"

namespace {

using namespace gmtest;

// Holds one array made in SetUp plus any extra arrays a test asks for, all as shared pointers so
// TearDown can drop them while the frame still exists.
class ButArr : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        m_pArr = makeOwned<CButArr>(m_pFrame);
    }
    void TearDown() override
    {
        // Releases the arrays before FrameFixture::TearDown so no strip outlives the frame it was
        // built on.
        m_pArr = nullptr;
        m_vExtra.clear();
        FrameFixture::TearDown();
    }
    // Returns the rectangle of button i, or of function button i when bFunction is set; it
    // dereferences GetButton's result, so i must name an existing button.
    CRect ButtonRect(uint32_t i, bool bFunction = false) const
    {
        return m_pArr->GetButton(i, bFunction)->getViewSize();
    }
    // Builds one more array on the same frame and keeps it in m_vExtra so TearDown releases it
    // together with the main one.
    SharedPointer<CButArr> makeSharedArr() { return m_vExtra.emplace_back(makeOwned<CButArr>(m_pFrame)); }
    CRecordingListener m_Listener;
    SharedPointer<CButArr> m_pArr;
    std::vector<SharedPointer<CButArr>> m_vExtra;
};

TEST_F(ButArr, Grid_FillsColumnsTopToBottomThenNextColumn)
{
    auto pBitmap = makeBitmap(30, 20);  // buttons 30 x 10
    // Five buttons in three rows with spacing 4 and base tag 0x40: buttons 0 to 2 fill the first
    // column and buttons 3 and 4 start the second.
    ASSERT_TRUE(m_pArr->Initialize(CPoint(100, 50), 4.0, 5, 3, 0x40, pBitmap, &m_Listener, false));
    struct CASE {
        uint32_t index;
        double x, y;
    };
    // x = column (30 + 4) + 2, y = row (10 + 4) + 2, all moved by the position.
    const CASE aCases[] = {{0, 102, 52}, {1, 102, 66}, {2, 102, 80}, {3, 136, 52}, {4, 136, 66}};
    for (const CASE& c : aCases) {
        const CRect r = ButtonRect(c.index);
        EXPECT_EQ(r.left, c.x) << c.index;
        EXPECT_EQ(r.top, c.y) << c.index;
        EXPECT_EQ(r.getWidth(), 30) << c.index;
        EXPECT_EQ(r.getHeight(), 10) << c.index;
        // Tags count up from the base, so button 4 answers 0x44.
        EXPECT_EQ(m_pArr->GetButtonTag(c.index), 0x40u + c.index);
    }
    CRect back;
    m_pArr->GetGroupSize(back);
    // Width is two 30-pixel columns, one 4-pixel gap and a 2-pixel border on each side, 68 in all;
    // height is three 10-pixel rows, two gaps and the border, 42.
    EXPECT_EQ(back, CRect(100, 50, 100 + 2 * 30 + 4 + 4, 50 + 3 * 10 + 2 * 4 + 4));
}

TEST_F(ButArr, Grid_SmallerButtonsCentredInLargestCellAndTitleAddsRows)
{
    auto pBig = makeBitmap(40, 30);    // 40 x 15
    auto pSmall = makeBitmap(20, 10);  // 20 x 5
    CBitmap* aBitmaps[] = {pBig, pSmall};
    // Two bitmaps in one row with spacing 2 and a title. Every cell takes the largest button's 40
    // x 15, and the title pushes the buttons down by 18.
    ASSERT_TRUE(m_pArr->Initialize(CPoint(0, 0), 2.0, 1, 0x10, aBitmaps, 2, &m_Listener, true));
    EXPECT_EQ(ButtonRect(0).getTopLeft(), CPoint(2, 2 + 18));
    // The second cell starts at 2 + 40 + 2 = 44. The 20 x 5 button is centred in the 40 x 15 cell:
    // x = 44 + 10 = 54, y = 2 + 5 + 18 = 25.
    EXPECT_EQ(ButtonRect(1).getTopLeft(), CPoint(40 + 2 + 2 + 10, 2 + 5 + 18));
    CRect back;
    m_pArr->GetGroupSize(back);
    // Two 40-pixel cells plus one gap of 2 plus a border of 4 give 86 wide; one 15-pixel row plus
    // the border of 4 plus the title of 18 give 37 high.
    EXPECT_EQ(back, CRect(0, 0, 2 * 40 + 2 + 4, 15 + 4 + 18));
}

TEST_F(ButArr, FunctionButtons_PlacedFromRightEdgeLeftwards)
{
    auto pBitmap = makeBitmap(30, 20);
    auto pF1 = makeBitmap(12, 16);
    auto pF2 = makeBitmap(8, 16);
    // Two main buttons in one column with spacing 3 and function tag 0x99, plus function buttons
    // of 12 x 8 and 8 x 8.
    ASSERT_TRUE(m_pArr->Initialize(CPoint(0, 0), 3.0, 2, 2, 0, 0x99, pBitmap, nullptr, {pF1, pF2},
                                   &m_Listener, false));
    CRect back;
    m_pArr->GetGroupSize(back);
    // The main column is 30 + 4 wide, then comes the spacing of 3, then each function button's
    // width plus 2: 34 + 3 + 14 + 10 = 61.
    const double right = (30 + 4) + 3 + (12 + 2) + (8 + 2);
    EXPECT_EQ(back.right, right);
    // Function button 0 is the rightmost, at 61 - 14 = 47; function button 1 sits to its left at
    // 47 - 10 = 37.
    EXPECT_EQ(ButtonRect(0, true).left, right - 14);
    EXPECT_EQ(ButtonRect(1, true).left, right - 14 - 10);
    // An 8-high function button is centred on the 10-high main row below the 2-pixel border: (10 -
    // 8) / 2 + 2 = 3.
    EXPECT_EQ(ButtonRect(0, true).top, (10 - 8) / 2 + 2);
    EXPECT_EQ(m_pArr->GetButtonTag(1, true), 0x99u);
    EXPECT_EQ(m_pArr->GetNumFuncButtons(), 2u);
}

TEST_F(ButArr, Row_SpreadsButtonsOverWidthAndSingleButtonSitsAtTwo)
{
    auto a = makeBitmap(20, 20), b = makeBitmap(30, 20), c = makeBitmap(10, 20);
    // Three buttons spread over a 200-wide rectangle, with equal gaps between them and none before
    // the first or after the last.
    ASSERT_TRUE(m_pArr->InitializeRow(CRect(10, 20, 210, 40), {a, b, c}, &m_Listener, true));
    // Spacing (200 - 60) / 2 = 70.
    EXPECT_EQ(ButtonRect(0).getTopLeft(), CPoint(10 + 2, 20 + 2));
    EXPECT_EQ(ButtonRect(1).left, 10 + 2 + 20 + 70);
    EXPECT_EQ(ButtonRect(2).left, 10 + 2 + 20 + 70 + 30 + 70);
    CRect back;
    m_pArr->GetGroupSize(back);
    // The background is 4 wider than the given rectangle, 204, and its height comes from the
    // 10-pixel buttons plus 4, not from the rectangle's 20.
    EXPECT_EQ(back, CRect(10, 20, 10 + 204, 20 + 14));

    auto pOne = makeSharedArr();
    ASSERT_TRUE(pOne->InitializeRow(CRect(0, 0, 100, 20), {a}, &m_Listener, false));
    // With one button there are no gaps to spread, so it sits at the 2-pixel border.
    EXPECT_EQ(pOne->GetButton(0)->getViewSize().left, 2);
    // A single-button row keeps the rectangle's width of 100 instead of adding 4.
    EXPECT_TRUE(pOne->GetBackground()->getViewSize().getWidth() == 100);
}

TEST_F(ButArr, Reinitialize_MakesNewButtonsAndRebuildsOnOtherCount)
{
    auto pBitmap = makeBitmap(30, 20);
    ASSERT_TRUE(m_pArr->Initialize(CPoint(0, 0), 1.0, 3, 3, 0, pBitmap, &m_Listener, false));
    // Button 1 gets text and a value so the test can see that the second Initialize drops them.
    m_pArr->SetButtonText(1, "Off", "On");
    m_pArr->SetButtonVal(1, 1.0f);
    SharedPointer<CVlButton> pOld(m_pArr->GetButton(1));  // held: no address reuse
    CArrBack* pBack = m_pArr->GetBackground();
    ASSERT_TRUE(m_pArr->Initialize(CPoint(0, 0), 1.0, 3, 3, 0, pBitmap, &m_Listener, false));
    EXPECT_NE(m_pArr->GetButton(1), pOld.get());
    EXPECT_EQ(m_pArr->GetBackground(), pBack);  // same count: background kept
    // The new buttons start off and without text.
    EXPECT_FALSE(m_pArr->GetButtonVal(1));
    EXPECT_TRUE(m_pArr->GetButton(1)->GetOffText().empty());

    // Four buttons in two rows is a different count, so the array is rebuilt; the control count
    // comes out one above the button count.
    ASSERT_TRUE(m_pArr->Initialize(CPoint(0, 0), 1.0, 4, 2, 0, pBitmap, &m_Listener, false));
    EXPECT_EQ(m_pArr->GetNumButtons(), 4u);
    EXPECT_EQ(m_pArr->GetControlCount(), 5u);
}

TEST_F(ButArr, Initialize_RefusesWithoutBitmapOrListener)
{
    auto pBitmap = makeBitmap(30, 20);
    // None of these calls creates buttons, as the count check below confirms.
    EXPECT_FALSE(m_pArr->Initialize(CPoint(0, 0), 1.0, 3, 3, 0, nullptr, &m_Listener, false));
    EXPECT_FALSE(m_pArr->Initialize(CPoint(0, 0), 1.0, 3, 3, 0, pBitmap, nullptr, false));
    EXPECT_FALSE(m_pArr->InitializeRow(CRect(0, 0, 10, 10), {}, &m_Listener, false));
    EXPECT_EQ(m_pArr->GetNumButtons(), 0u);
}

TEST_F(ButArr, Lookups_AnswerNoneForMissingButtons)
{
    // Before any Initialize, lookups answer kNoTag and false instead of failing.
    EXPECT_EQ(m_pArr->GetButtonTag(0), CButArr::kNoTag);
    EXPECT_FALSE(m_pArr->GetButtonVal(0));  // no background yet
    auto pBitmap = makeBitmap(30, 20);
    ASSERT_TRUE(m_pArr->Initialize(CPoint(0, 0), 1.0, 3, 3, 0x20, pBitmap, &m_Listener, false));
    // Three buttons are indices 0 to 2, so index 3 has no tag and no button.
    EXPECT_EQ(m_pArr->GetButtonTag(3), CButArr::kNoTag);
    EXPECT_EQ(m_pArr->GetButton(3), nullptr);

    uint32_t index = 7;  // names no button: refused before any search
    // GetButtonIndex both reads and writes index. A starting index of 7 is past the three buttons,
    // so it answers false and leaves 7 alone.
    EXPECT_FALSE(m_pArr->GetButtonIndex(index, 0x21));
    EXPECT_EQ(index, 7u);
    index = 0;
    // Tag 0x22 is the base 0x20 plus 2, so the search reports button 2.
    EXPECT_TRUE(m_pArr->GetButtonIndex(index, 0x22));
    EXPECT_EQ(index, 2u);
    index = 0;
    // An unknown tag answers false and leaves index at the button count, 3.
    EXPECT_FALSE(m_pArr->GetButtonIndex(index, 0x55));
    EXPECT_EQ(index, 3u);
}

TEST_F(ButArr, Avail_AllOffHidesBackgroundAndButtonsOneOffHidesOnlyIt)
{
    auto pBitmap = makeBitmap(30, 20);
    ASSERT_TRUE(m_pArr->Initialize(CPoint(0, 0), 1.0, 3, 3, 0, pBitmap, &m_Listener, false));
    // ShowGroup attaches the background and the buttons to the frame, which is what isChild
    // checks.
    m_pArr->ShowGroup(true);
    EXPECT_TRUE(m_pFrame->isChild(m_pArr->GetBackground()));
    EXPECT_TRUE(m_pFrame->isChild(m_pArr->GetButton(2)));

    // Making one button unavailable detaches only that button; the others stay.
    m_pArr->SetButtonAvail(1, false);
    EXPECT_FALSE(m_pArr->GetButtonAvail(1));
    EXPECT_FALSE(m_pFrame->isChild(m_pArr->GetButton(1)));
    EXPECT_TRUE(m_pFrame->isChild(m_pArr->GetButton(0)));

    // Index -1 addresses the whole array, so the background and every button leave the frame.
    m_pArr->SetButtonAvail(-1, false);
    EXPECT_FALSE(m_pFrame->isChild(m_pArr->GetBackground()));
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(m_pFrame->isChild(m_pArr->GetButton(i))) << i;

    // Making the whole array available again also brings back button 1, although it had been made
    // unavailable on its own.
    m_pArr->SetButtonAvail(-1, true);
    EXPECT_TRUE(m_pFrame->isChild(m_pArr->GetBackground()));
    EXPECT_TRUE(m_pFrame->isChild(m_pArr->GetButton(1)));
}

TEST_F(ButArr, Mouseable_TakesEffectAtNextPlacement)
{
    auto pBitmap = makeBitmap(30, 20);
    ASSERT_TRUE(m_pArr->Initialize(CPoint(0, 0), 1.0, 2, 2, 0, pBitmap, &m_Listener, false));
    m_pArr->ShowGroup(true);
    EXPECT_TRUE(m_pArr->GetButton(1)->getMouseEnabled());
    // The flag reads back at once, but the button's mouse state changes only when MoveTo places
    // the array again.
    m_pArr->SetButtonMouseable(1, false);
    EXPECT_FALSE(m_pArr->GetButtonMouseable(1));
    EXPECT_TRUE(m_pArr->GetButton(1)->getMouseEnabled());
    m_pArr->MoveTo(CPoint(5, 5));
    EXPECT_FALSE(m_pArr->GetButton(1)->getMouseEnabled());
    EXPECT_TRUE(m_pArr->GetButton(0)->getMouseEnabled());
}

TEST_F(ButArr, ClickOnButtonReachesListenerWithItsTag)
{
    auto pBitmap = makeBitmap(30, 20);
    // Two buttons in one row at (10, 10) with base tag 0x300, so button 1 should report 0x301.
    ASSERT_TRUE(m_pArr->Initialize(CPoint(10, 10), 1.0, 2, 1, 0x300, pBitmap, &m_Listener, false));
    m_pArr->ShowGroup(true);
    const CRect r = ButtonRect(1);
    // Clicks 5 pixels inside button 1's top-left corner, in frame coordinates, through the frame's
    // widget.
    QTest::mouseClick(GetFrameWidget(m_pFrame), Qt::LeftButton, Qt::NoModifier,
                      QPoint(static_cast<int>(r.left + 5), static_cast<int>(r.top + 5)));
    ASSERT_FALSE(m_Listener.m_vTags.empty());
    EXPECT_EQ(m_Listener.m_vTags.back(), 0x301);
    // The click also latches the button's value on.
    EXPECT_TRUE(m_pArr->GetButtonVal(1));
}

// The view starts unattached, with a nullptr frame; each test replaces it with a view built on
// m_pFrame.
class KnobView : public FrameFixture {
protected:
    void TearDown() override
    {
        // Drops the view before the frame fixture tears down the frame.
        m_pView = nullptr;
        FrameFixture::TearDown();
    }
    CRecordingListener m_Listener;
    SharedPointer<CVlKnobView> m_pView = makeOwned<CVlKnobView>(nullptr);
};

TEST_F(KnobView, Layout_KnobFieldButtonInBoxAndTagsFromBase)
{
    m_pView = makeOwned<CVlKnobView>(m_pFrame);
    auto pKnob = makeBitmap(30, 30);
    auto pButton = makeBitmap(16, 20);
    ASSERT_TRUE(
        m_pView->Initialize(CPoint(100, 200), &m_Listener, 0x500, pKnob, pKnob, nullptr, 60, pButton));
    CRect back;
    m_pView->GetGroupSize(back);
    // The group is 60 wide and 30 + 38 = 68 high.
    EXPECT_EQ(back, CRect(100, 200, 160, 200 + 30 + 38));
    // The knob is centred in the width, 100 + (60 - 30) / 2 = 115, sits 20 below the top and is 31
    // square.
    EXPECT_EQ(m_pView->GetKnob()->getViewSize(), CRect(115, 220, 115 + 31, 220 + 31));
    // The field is inset 2 on each side, so 56 wide, and starts one pixel below the knob's bottom
    // at 251.
    EXPECT_EQ(m_pView->GetField()->getViewSize(), CRect(102, 252, 102 + 56, 252 + 14));
    // The button is 16 x 10, with its right edge 2 inside the group's right at 160 and its top 2
    // below the group's top.
    EXPECT_EQ(m_pView->GetButton()->getViewSize(), CRect(142, 202, 158, 212));
    EXPECT_EQ(m_pView->GetKnob()->getTag(), 0x500);
    EXPECT_EQ(m_pView->GetField()->getTag(), 0x501);
    EXPECT_EQ(m_pView->GetButton()->getTag(), 0x502);

    // Again: children kept, only re-tagged.
    SharedPointer<CVlKnob> pOldKnob(m_pView->GetKnob());
    ASSERT_TRUE(m_pView->Initialize(CPoint(0, 0), &m_Listener, 0x600, pKnob, pKnob, nullptr, 60, pButton));
    EXPECT_EQ(m_pView->GetKnob(), pOldKnob.get());
    EXPECT_EQ(m_pView->GetKnob()->getTag(), 0x600);
    EXPECT_EQ(m_pView->GetField()->getTag(), 0x601);
    // The knob keeps x = 115 from the first layout, so the second call does not move children to
    // the new position (0, 0).
    EXPECT_EQ(m_pView->GetKnob()->getViewSize().left, 115);
}

TEST_F(KnobView, Limits_PrecisionAboveFourLeavesFieldAlone)
{
    m_pView = makeOwned<CVlKnobView>(m_pFrame);
    auto pKnob = makeBitmap(30, 30);
    // There is no button bitmap, so the view gets no button.
    ASSERT_TRUE(m_pView->Initialize(CPoint(0, 0), &m_Listener, 1, pKnob, pKnob, nullptr, 60, nullptr));
    EXPECT_EQ(m_pView->GetButton(), nullptr);
    // Knob range 0 to 100, field range -1 to 101 and precision 2; the wheel increment comes out as
    // 0.5 x 10 = 5.
    m_pView->SetKnobLim(0, 100, 0.5f, 10, -1, 101, 2);
    EXPECT_EQ(m_pView->GetField()->getPrecision(), 2);
    EXPECT_EQ(m_pView->GetKnob()->getWheelInc(), 5.0f);
    EXPECT_EQ(m_pView->GetKnob()->getMax(), 100.0f);
    EXPECT_EQ(m_pView->GetField()->getMin(), -1.0f);
    // A precision of 5 is above four, so the field keeps precision 2.
    m_pView->SetKnobLim(0, 100, 0.5f, 10, -1, 101, 5);
    EXPECT_EQ(m_pView->GetField()->getPrecision(), 2);
}

TEST_F(KnobView, Initialize_RefusesWithoutKnobBackgroundOrListener)
{
    m_pView = makeOwned<CVlKnobView>(m_pFrame);
    auto pKnob = makeBitmap(30, 30);
    // A null first bitmap or a null listener is refused, and no knob is created.
    EXPECT_FALSE(m_pView->Initialize(CPoint(0, 0), &m_Listener, 1, nullptr, pKnob, nullptr, 60, nullptr));
    EXPECT_FALSE(m_pView->Initialize(CPoint(0, 0), nullptr, 1, pKnob, pKnob, nullptr, 60, nullptr));
    EXPECT_EQ(m_pView->GetKnob(), nullptr);
}

}  // namespace

namespace {

using namespace gmtest;

// Like KnobView, but with one shared 30 x 30 bitmap for the knob, the background and the button.
class KnobViewValue : public FrameFixture {
protected:
    void TearDown() override
    {
        m_pView = nullptr;
        FrameFixture::TearDown();
    }
    CRecordingListener m_Listener;
    SharedPointer<CBitmap> m_pKnob = makeBitmap(30, 30);
    SharedPointer<CVlKnobView> m_pView = makeOwned<CVlKnobView>(nullptr);
};

TEST_F(KnobViewValue, SetValue_KnobTakesValueFieldAddsOffset)
{
    m_pView = makeOwned<CVlKnobView>(m_pFrame);
    ASSERT_TRUE(m_pView->Initialize(CPoint(0, 0), &m_Listener, 1, m_pKnob, m_pKnob, nullptr, 60, m_pKnob));
    // The field range of 0 to 200 leaves room for 42.5.
    m_pView->SetKnobLim(0, 100, 1, 0, 0, 200, 1);
    // The knob shows the value 40, and the field shows the value plus the offset, 40 + 2.5.
    m_pView->SetValue(40.0f, 2.5f, true);
    EXPECT_EQ(m_pView->GetKnob()->getValue(), 40.0f);
    EXPECT_EQ(m_pView->GetField()->getValue(), 42.5f);
    m_pView->SetButton(true);
    EXPECT_EQ(m_pView->GetButton()->getValue(), 1.0f);
    // SetTag re-tags the children from the new base, so the button gets 0x30 + 2.
    m_pView->SetTag(0x30);
    EXPECT_EQ(m_pView->GetButton()->getTag(), 0x32);
}

TEST_F(KnobViewValue, SetAvail_HidesAndShowsEveryChild)
{
    m_pView = makeOwned<CVlKnobView>(m_pFrame);
    ASSERT_TRUE(m_pView->Initialize(CPoint(0, 0), &m_Listener, 1, m_pKnob, m_pKnob, nullptr, 60, nullptr));
    m_pView->ShowGroup(true);
    EXPECT_TRUE(m_pFrame->isChild(m_pView->GetKnob()));
    // SetAvail(false) detaches the knob, the field and the background from the frame;
    // SetAvail(true) brings them back.
    m_pView->SetAvail(false);
    EXPECT_FALSE(m_pFrame->isChild(m_pView->GetKnob()));
    EXPECT_FALSE(m_pFrame->isChild(m_pView->GetField()));
    EXPECT_FALSE(m_pFrame->isChild(m_pView->GetBackground()));
    m_pView->SetAvail(true);
    EXPECT_TRUE(m_pFrame->isChild(m_pView->GetField()));
}

}  // namespace
