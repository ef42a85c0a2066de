/*
 * Tests the group base class through CTestGroup, a subclass that fills the entry list directly and
 * so skips real view creation. Entries store each member's offset in the group and whether it is
 * active and shown. m_nControls decides how many entries moves and showing act on. The tests cover
 * moving members and nested groups, enabling, showing and hiding on a frame, entries past the
 * count, moving one member, teardown on last release, and the tab walk across nested groups and
 * controls.
 */
#include "gui/kit/ViewGroup.h"
#include "gui/kit/VlGuiControls.h"
#include "tests/gui_base/GuiBaseFixture.h"

namespace guitest {
namespace {

// A view that counts its draws.
class CCountingView : public CView {
public:
    explicit CCountingView(const CRect& r) : CView(r) {}
    // Counts each draw and clears the dirty flag, as a real view's draw would.
    void draw(CDrawContext*) override
    {
        ++m_nDraws;
        setDirty(false);
    }
    int m_nDraws = 0;
};

// A tab element that is not a control.
class CTabView : public CView, public IVlTab {
public:
    CTabView(uint32_t nRow, uint32_t nColumn) : CView(CRect(0, 0, 10, 10)), m_nRow(nRow), m_nColumn(nColumn)
    {}
    // Returns the next free column, one past the one just taken.
    uint32_t SetTabRef(uint32_t nRow, uint32_t nColumn) override
    {
        m_nRow = nRow;
        m_nColumn = nColumn;
        return nColumn + 1;
    }
    bool GetTabRef(uint32_t& nRow, uint32_t& nColumn) override
    {
        nRow = m_nRow;
        nColumn = m_nColumn;
        return true;
    }
    void SetTabCallback(IVlTabCallback*) override {}
    void SetFocus(uint32_t, uint32_t, bool) override {}
    uint32_t m_nRow, m_nColumn;
};

class CTestGroup : public CViewGroup {
public:
    // The rectangle set here is what GetGroupSize reports.
    explicit CTestGroup(CFrame* pFrame, const CRect& rect = CRect()) : CViewGroup(pFrame)
    {
        m_GroupRect = rect;
    }
    void GetGroupSize(CRect& rect) override { rect = m_GroupRect; }
    void PlaceViews(bool) override {}

    // Adds a view entry (the group shares the caller's view) and counts it as managed.
    template <class T>
    T* AddMember(T* pView, CPoint pos, bool bActive = true, bool bShown = true, bool bManaged = true)
    {
        VIEW_CONTROL c;
        c.view = pView;
        // The entry is stored before the creation reference is released, so the group's entry
        // keeps the view, and the returned raw pointer lasts only while the group does.
        pView->forget();
        c.position = pos;
        c.active = bActive;
        c.shown = bShown;
        m_vControls.push_back(c);
        // An unmanaged entry sits in the list past m_nControls.
        if (bManaged)
            m_nControls = static_cast<uint32_t>(m_vControls.size());
        return pView;
    }
    CTestGroup* AddNested(CTestGroup* pGroup, CPoint pos, bool bShown = true)
    {
        VIEW_CONTROL c;
        c.group = pGroup;
        // Nested groups are always counted as managed entries.
        pGroup->forget();
        c.position = pos;
        c.shown = bShown;
        m_vControls.push_back(c);
        m_nControls = static_cast<uint32_t>(m_vControls.size());
        return pGroup;
    }
};

class ViewGroup : public ::testing::Test {
protected:
    void SetUp() override { m_pFrame = new CFrame(CRect(0, 0, 400, 300), nullptr); }
    // The group is released before the frame, so its views leave a frame that still exists.
    void TearDown() override
    {
        if (m_pGroup)
            m_pGroup->forget();
        m_pFrame->forget();
    }
    CTestGroup* MakeGroup(const CRect& rect = CRect())
    {
        m_pGroup = new CTestGroup(m_pFrame, rect);
        return m_pGroup;
    }

    CFrame* m_pFrame = nullptr;
    CTestGroup* m_pGroup = nullptr;
};

TEST_F(ViewGroup, MoveTo_KeepsTruncatedSizeAndMovesMembers)
{
    // A width of 100.7 is truncated to 100, and the member's (5,5) offset puts it at (15,25). Its
    // mouseable area moves with it.
    CTestGroup* pGroup = MakeGroup(CRect(0, 0, 100.7, 50));
    auto* pView = pGroup->AddMember(new CCountingView(CRect(0, 0, 30, 10)), CPoint(5, 5));
    pGroup->MoveTo(CPoint(10, 20));
    EXPECT_EQ(pGroup->GetGroupRect(), CRect(10, 20, 110, 70));
    EXPECT_EQ(pView->getViewSize(), CRect(15, 25, 45, 35));
    EXPECT_EQ(pView->getMouseableArea(), CRect(15, 25, 45, 35));
}

TEST_F(ViewGroup, MoveTo_CarriesNestedGroupsAlong)
{
    CTestGroup* pGroup = MakeGroup(CRect(0, 0, 200, 100));
    // The nested group sits at offset (40,10), so it lands at (50,30). Its own member at (1,2)
    // lands at (51,32).
    CTestGroup* pNested = pGroup->AddNested(new CTestGroup(m_pFrame, CRect(0, 0, 50, 50)), CPoint(40, 10));
    auto* pInner = pNested->AddMember(new CCountingView(CRect(0, 0, 5, 5)), CPoint(1, 2));
    pGroup->MoveTo(CPoint(10, 20));
    EXPECT_EQ(pNested->GetGroupRect(), CRect(50, 30, 100, 80));
    EXPECT_EQ(pInner->getViewSize(), CRect(51, 32, 56, 37));
}

TEST_F(ViewGroup, InactiveMember_StaysMouseDisabledThroughEnableAndMove)
{
    CTestGroup* pGroup = MakeGroup(CRect(0, 0, 100, 100));
    auto* pActive = pGroup->AddMember(new CCountingView(CRect(0, 0, 10, 10)), CPoint(0, 0), true);
    auto* pInactive = pGroup->AddMember(new CCountingView(CRect(0, 0, 10, 10)), CPoint(20, 0), false);
    pGroup->EnableGroup(true);
    pGroup->MoveTo(CPoint(5, 5));
    EXPECT_TRUE(pActive->getMouseEnabled());
    EXPECT_FALSE(pInactive->getMouseEnabled());
    // UpdSubview gives an inactive member an empty mouseable area.
    pGroup->UpdSubview(pInactive);
    EXPECT_TRUE(pInactive->getMouseableArea().isEmpty());

    pGroup->EnableGroup(false);
    EXPECT_FALSE(pActive->getEnabled());
    // A move while the group is disabled must not turn mouse input back on.
    pGroup->MoveTo(CPoint(6, 6));
    EXPECT_FALSE(pActive->getMouseEnabled());
    pGroup->EnableGroup(true);
    EXPECT_TRUE(pActive->getEnabled());
}

TEST_F(ViewGroup, ShowGroup_HidingKeepsMembersAndShowingPutsBackOnlyShownOnes)
{
    CTestGroup* pGroup = MakeGroup(CRect(0, 0, 100, 100));
    auto* pShown = pGroup->AddMember(new CCountingView(CRect(0, 0, 10, 10)), CPoint(0, 0), true, true);
    auto* pHidden = pGroup->AddMember(new CCountingView(CRect(0, 0, 10, 10)), CPoint(20, 0), true, false);
    // Showing attaches only entries marked shown. Hiding detaches them but keeps them in the list.
    pGroup->ShowGroup(true);
    EXPECT_TRUE(pGroup->IsVisible());
    EXPECT_TRUE(m_pFrame->isChild(pShown));
    EXPECT_FALSE(m_pFrame->isChild(pHidden));

    pGroup->ShowGroup(false);
    EXPECT_FALSE(m_pFrame->isChild(pShown));
    EXPECT_EQ(pGroup->GetControls()[0].view.get(), pShown) << "members are kept while hidden";

    pGroup->ShowGroup(true);
    EXPECT_TRUE(m_pFrame->isChild(pShown));
    EXPECT_FALSE(m_pFrame->isChild(pHidden));
}

TEST_F(ViewGroup, EntriesBeyondTheCount_AreNotPlacedButAreMarkedAndDrawn)
{
    CTestGroup* pGroup = MakeGroup(CRect(0, 0, 100, 100));
    pGroup->AddMember(new CCountingView(CRect(0, 0, 10, 10)), CPoint(0, 0));
    auto* pExtra =
        pGroup->AddMember(new CCountingView(CRect(0, 0, 10, 10)), CPoint(50, 50), true, true, false);
    ASSERT_EQ(pGroup->GetControlCount(), 1u);
    pGroup->MoveTo(CPoint(10, 10));
    pGroup->ShowGroup(true);
    // The entry past the count is not moved or attached, yet it is still marked dirty with the
    // group and drawn by the group's draw.
    EXPECT_EQ(pExtra->getViewSize(), CRect(0, 0, 10, 10));
    EXPECT_FALSE(m_pFrame->isChild(pExtra));

    pExtra->setDirty(false);
    pGroup->setDirty(true);
    EXPECT_TRUE(pExtra->isDirty());
    CCanvas canvas(100, 100);
    pGroup->draw(canvas());
    EXPECT_EQ(pExtra->m_nDraws, 1);
}

TEST_F(ViewGroup, SetObjectPosition_MovesAKnownMemberOnly)
{
    CTestGroup* pGroup = MakeGroup(CRect(10, 10, 100, 100));
    auto* pView = pGroup->AddMember(new CCountingView(CRect(0, 0, 10, 10)), CPoint(0, 0));
    // The position is an offset from the group rectangle's corner (10,10), so (7,8) puts the view
    // at (17,18).
    EXPECT_TRUE(pGroup->SetObjectPosition(pView, CPoint(7, 8)));
    EXPECT_EQ(pView->getViewSize(), CRect(17, 18, 27, 28));
    CCountingView stranger(CRect(0, 0, 1, 1));
    // A view that is not in the group, and a null view, are both refused.
    EXPECT_FALSE(pGroup->SetObjectPosition(&stranger, CPoint(1, 1)));
    EXPECT_FALSE(pGroup->SetObjectPosition(static_cast<const CView*>(nullptr), CPoint(1, 1)));
}

TEST_F(ViewGroup, LastRelease_TakesEveryViewOffTheFrame)
{
    CTestGroup* pGroup = MakeGroup(CRect(0, 0, 100, 100));
    auto* pView = pGroup->AddMember(new CCountingView(CRect(0, 0, 10, 10)), CPoint(0, 0));
    pGroup->ShowGroup(true);
    ASSERT_TRUE(m_pFrame->isChild(pView));
    // Releasing the last reference takes every view off the frame. m_pGroup is cleared so TearDown
    // does not release it again.
    pGroup->forget();
    m_pGroup = nullptr;
    EXPECT_EQ(m_pFrame->getNbViews(), 0);
}

struct TabCase {
    const char* pName;
    uint32_t nColumn;
    bool bBackwards;
    // -1 means no element is expected.
    int nExpected;  // column answered, -1 for none
};

class TabOrder : public ViewGroup, public ::testing::WithParamInterface<TabCase> {};

// Row 1 holds column 7 (a direct entry), column 9 (in a nested group) and column 3 (a text edit).
// Rows 2 and 3 hold one element each, so the walk in row 1 is 3, 7, 9 and then wraps.
TEST_P(TabOrder, GetNextTabView_WalksTheRowByColumnAndWraps)
{
    CTestGroup* pGroup = MakeGroup(CRect(0, 0, 300, 100));
    pGroup->AddMember(new CTabView(1, 7), CPoint(0, 0));
    pGroup->AddMember(new CTabView(2, 0), CPoint(20, 0));  // another row
    CTestGroup* pNested = pGroup->AddNested(new CTestGroup(m_pFrame), CPoint(40, 0));
    pNested->AddMember(new CTabView(1, 9), CPoint(0, 0));
    auto* pEdit = pGroup->AddMember(new CVlTextEdit(CRect(0, 0, 30, 12), nullptr, 0), CPoint(80, 0));
    pEdit->SetTabRef(1, 3);
    pGroup->AddMember(new CTabView(3, 4), CPoint(120, 0));  // a row of one

    const TabCase& c = GetParam();
    // Only the column-4 case looks at row 3. Every other case walks row 1.
    uint32_t nRow = c.nColumn == 4 ? 3 : 1;
    IVlTab* pNext = pGroup->GetNextTabView(nRow, c.nColumn, c.bBackwards);
    if (c.nExpected < 0) {
        EXPECT_EQ(pNext, nullptr);
        return;
    }
    ASSERT_NE(pNext, nullptr);
    uint32_t r = 0, col = 0;
    ASSERT_TRUE(pNext->GetTabRef(r, col));
    EXPECT_EQ(r, nRow);
    EXPECT_EQ(static_cast<int>(col), c.nExpected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TabOrder,
                         ::testing::Values(TabCase{"ForwardToNextColumn", 3, false, 7},
                                           TabCase{"ForwardIntoNestedGroup", 7, false, 9},
                                           TabCase{"ForwardFromLastWrapsToFirst", 9, false, 3},
                                           TabCase{"BackwardToPreviousColumn", 9, true, 7},
                                           TabCase{"BackwardFromFirstWrapsToLast", 3, true, 9},
                                           TabCase{"UnknownColumnAnswersNone", 5, false, -1},
                                           TabCase{"SingleElementRowAnswersNone", 4, false, -1}),
                         [](const ::testing::TestParamInfo<TabCase>& info) {
                             return std::string(info.param.pName);
                         });

}  // namespace
}  // namespace guitest
