// The cross-point grid: size and scroll bars, the writes of clicks, cells that change only on
// the unit's report, scrolling, the cross-hair in the frame's image and the tooltip.
#include <string>
#include <utility>
#include <vector>

#include "tests/gui_matrix/MatFixture.h"

namespace {

using namespace mattest;

// Source interface 2 of S channels (global 0 ..), destination interface 3 of D channels after
// them. LYRAST lists channels in order.
MAT_UNIT Pair(uint32_t S, uint32_t D)
{
    return MAT_UNIT{.type = L"LYRAST", .runs = {{0, S, 2, -1}, {S, D, -1, 3}}};
}

class MatGrid : public MatFixture {
protected:
    // Output column k's cross point, and input row r's source channel number.
    uint32_t XP(uint32_t k) const { return Idx(kPidCrossPoint, m_nS + k); }
    static float Src(uint32_t r) { return static_cast<float>(r + 1); }
    void Connect(uint32_t k, uint32_t r) { Unit().Store(XP(k), Src(r)); }
    uint32_t m_nS = 0;
};

TEST_F(MatGrid, SizeAndScrollBars)
{
    struct CASE {
        uint32_t S, D, M;
        double width, height;  // of the grid
        bool vertical, horizontal;
        float vMax, hMax;
        double hHandle;
    } aCases[] = {
        {8, 8, 32, 160, 160, false, false, 0, 0, 0},
        {64, 512, 32, 640, 640, true, true, 1, 15, 38},
        {40, 8, 32, 160, 640, true, false, 0.25f, 0, 0},
    };
    for (const CASE& c : aCases) {
        if (!m_vParams.empty()) {
            TearDown();
            m_Invent.RemoveUnit(L"M1");
            m_vParams.clear();
        }
        AddUnit(Pair(c.S, c.D));
        CMatDet& det = Open(3, 2, c.M);
        CMatScroll* pScroll = det.GetGrid();
        EXPECT_EQ(Grid().getWidth(), c.width) << c.S << "x" << c.D;
        EXPECT_EQ(Grid().getHeight(), c.height) << c.S << "x" << c.D;
        ASSERT_EQ(pScroll->GetVerticalBar() != nullptr, c.vertical);
        ASSERT_EQ(pScroll->GetHorizontalBar() != nullptr, c.horizontal);
        CRect group;
        pScroll->GetGroupSize(group);
        EXPECT_EQ(group.getWidth(), c.width + (c.vertical ? 16 : 0));
        EXPECT_EQ(group.getHeight(), c.height + (c.horizontal ? 16 : 0));
        if (c.vertical) {
            EXPECT_FLOAT_EQ(pScroll->GetVerticalBar()->getMax(), c.vMax);
        }
        if (c.horizontal) {
            EXPECT_FLOAT_EQ(pScroll->GetHorizontalBar()->getMax(), c.hMax);
            EXPECT_EQ(pScroll->GetHorizontalBar()->getHandle()->getWidth(), c.hHandle);
        }
        // Without hidden cells the wheel is not taken.
        const CPoint centre = Grid().getViewSize().getCenter();
        EXPECT_EQ(Grid().onWheel(centre, VSTGUI::kMouseWheelAxisY, 1.0f, 0), c.vertical || c.horizontal);
    }
}

TEST_F(MatGrid, ScrollingByTheBarsMovesGridStripsAndBars)
{
    m_nS = 64;
    AddUnit(Pair(64, 512));
    Connect(481, 0);
    CMatDet& det = Open(3, 2, 32);
    CVlHorSlider* pBar = det.GetGrid()->GetHorizontalBar();
    ASSERT_NE(pBar, nullptr);
    pBar->setValueRaw(15);
    det.GetGrid()->valueChanged(pBar);
    EXPECT_EQ(Grid().GetScrollOffset().x, 480);
    EXPECT_EQ(det.GetDestBlock()->GetFirst(), 480u);
    EXPECT_EQ(det.GetDestBlock()->GetStrip(0)->GetBack()->GetTitle(), "481");
    EXPECT_EQ(det.GetDestBlock()->GetStrip(31)->GetBack()->GetTitle(), "512");
    EXPECT_EQ(det.GetDestGroups()->GetScroll(), CPoint(9600, 0));
    // Output 482 takes input 1: the cell of visible column 1, row 0 shows it.
    EXPECT_TRUE(Grid().GetState().Get(1, 0));
    EXPECT_FALSE(Grid().GetState().Get(0, 0));

    // The wheel moves the vertical bar down and the input side follows.
    Render();
    const QPoint at = CellPoint(3, 3);
    Wheel(at, -10);
    EXPECT_GT(Grid().GetScrollOffset().y, 0);
    EXPECT_EQ(det.GetSrcBlock()->GetFirst(), static_cast<uint32_t>(Grid().GetScrollOffset().y));
    EXPECT_LE(Grid().GetScrollOffset().y, 32);

    // What scrolling drew into the frame's image is what a full drawing shows.
    Render();
    const QImage scrolled = VSTGUI::GetBackingImage(Frame());
    Frame()->invalid();
    Frame()->idle();
    EXPECT_EQ(VSTGUI::GetBackingImage(Frame()), scrolled);
}

TEST_F(MatGrid, ClicksWriteCrossPointsAndNothingElse)
{
    m_nS = 64;
    AddUnit(Pair(64, 64));
    Connect(5, 7);   // output 5 has input 7
    Connect(60, 2);  // output 60 has input 2
    CMatDet& det = Open(3, 2, 32);
    Render();
    using WRITES = std::vector<std::pair<uint32_t, float>>;
    auto run = [&](uint32_t first, std::vector<float> values) {
        WRITES v;
        for (uint32_t k = 0; k < values.size(); ++k)
            v.emplace_back(XP(first + k), values[k]);
        return v;
    };
    std::vector<float> diagonal, zeros4(4, 0.0f), tail;
    for (uint32_t k = 0; k < 64; ++k)
        diagonal.push_back(Src(k));
    for (uint32_t k = 0; k < 64; ++k)
        tail.push_back(k < 34 ? Src(30 + k) : 0.0f);
    struct CASE {
        const char* what;
        int column, row;  // visible cell (no scrolling)
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        WRITES writes;
    } aCases[] = {
        {"empty cell", 2, 3, Qt::LeftButton, Qt::NoModifier, run(2, {Src(3)})},
        {"other source replaced", 5, 3, Qt::LeftButton, Qt::NoModifier, run(5, {Src(3)})},
        {"connected cell", 5, 7, Qt::LeftButton, Qt::NoModifier, run(5, {0})},
        {"shift", 10, 4, Qt::LeftButton, Qt::ShiftModifier, run(10, {Src(4), Src(5)})},
        {"shift on connected", 5, 7, Qt::LeftButton, Qt::ShiftModifier, run(5, {0, 0})},
        {"shift wins over control", 10, 4, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier,
         run(10, {Src(4), Src(5)})},
        {"control", 0, 0, Qt::LeftButton, Qt::ControlModifier, run(0, diagonal)},
        {"control past the last input", 0, 30, Qt::LeftButton, Qt::ControlModifier, run(0, tail)},
        {"right click", 2, 3, Qt::RightButton, Qt::NoModifier, {}},
        {"middle click", 2, 3, Qt::MiddleButton, Qt::NoModifier, {}},
    };
    for (const CASE& c : aCases) {
        // The fake echoes every write, as the unit would: report the starting state again.
        for (uint32_t k = 0; k < 64; ++k)
            Unit().UnitReports(XP(k), k == 5 ? Src(7) : k == 60 ? Src(2) : 0.0f);
        ClearWrites();
        ClickCell(c.column, c.row, c.button, c.mods);
        EXPECT_EQ(Writes(), c.writes) << c.what;
    }
    // Every write is a plain value write: no text, caller handle 0, no flags.
    for (const auto& call : Unit().m_vSetCalls)
        EXPECT_TRUE(!call.hasText && call.callerHandle == 0 && !call.force && !call.notify &&
                    call.blockId == 0 && !call.noSend && !call.forceNumeric);

    // A left click with another button held is not taken.
    ClearWrites();
    CPoint where = Grid().CellRect({2, 3}).getCenter();
    EXPECT_EQ(Grid().onMouseDown(where, VSTGUI::kLButton | VSTGUI::kRButton), VSTGUI::kMouseEventNotHandled);
    EXPECT_TRUE(Writes().empty());

    // Control on a connected cell clears every output from it to the last.
    for (uint32_t k = 0; k < 64; ++k)
        Unit().UnitReports(XP(k), k == 60 ? Src(2) : 0.0f);
    ClearWrites();
    det.GetGrid()->GetVerticalBar()->setValueRaw(0);
    det.GetGrid()->GetHorizontalBar()->setValueRaw(1);
    det.GetGrid()->valueChanged(det.GetGrid()->GetHorizontalBar());
    ClickCell(60 - 32, 2, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Writes(), run(60, zeros4));

    // Shift on the last input (scrolled down): the next output gets nothing.
    ClearWrites();
    det.GetGrid()->GetVerticalBar()->setValueRaw(1);
    det.GetGrid()->valueChanged(det.GetGrid()->GetVerticalBar());
    ClickCell(0, 31, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(Writes(), run(32, {Src(63), 0}));
}

TEST_F(MatGrid, CellsChangeOnlyWhenTheUnitReports)
{
    m_nS = 8;
    AddUnit(Pair(8, 8));
    Connect(4, 1);
    Open(3, 2, 32);
    Render();
    const QColor empty = Pixel(Grid().CellRect({2, 3}).getCenter().x, Grid().CellRect({2, 3}).getCenter().y);
    auto shown = [&](int c, int r) {
        const CPoint p = Grid().CellRect({c, r}).getCenter();
        return Pixel(p.x, p.y) != empty;
    };
    Move(QPoint(2, 2));  // the pointer away from the grid: no cross-hair
    EXPECT_TRUE(shown(4, 1));
    // This unit takes its time: the write is not answered at once.
    Unit().SetCaps(XP(4), PR_NOT_SETTABLE);
    ClickCell(4, 5);
    Render();
    EXPECT_EQ(Writes(), (std::vector<std::pair<uint32_t, float>>{{XP(4), Src(5)}}));
    EXPECT_TRUE(shown(4, 1)) << "the click alone changes nothing";
    EXPECT_FALSE(shown(4, 5));
    EXPECT_TRUE(Grid().GetState().Get(4, 1));

    Unit().SetCaps(XP(4), PR_DONE);
    Unit().UnitReports(XP(4), Src(5));
    Move(QPoint(2, 2));
    Render();
    EXPECT_FALSE(shown(4, 1));
    EXPECT_TRUE(shown(4, 5));
    EXPECT_FALSE(Grid().GetState().Get(4, 1));
    EXPECT_TRUE(Grid().GetState().Get(4, 5));
    // The frame drawn afresh shows the same as the image the updates left.
    const QImage before = VSTGUI::GetBackingImage(Frame());
    Frame()->invalid();
    Frame()->idle();
    EXPECT_EQ(VSTGUI::GetBackingImage(Frame()), before);
}

TEST_F(MatGrid, CrossHairIsPaintedIntoTheFramesImage)
{
    m_nS = 8;
    AddUnit(Pair(8, 8));
    Open(3, 2, 32);
    Render();
    auto at = [&](int c, int r) {
        const CPoint p = Grid().CellRect({c, r}).getCenter();
        return Pixel(p.x + 7, p.y + 7);  // beside any cross point mark
    };
    const QColor plain = at(6, 6);
    Move(CellPoint(2, 3));
    EXPECT_EQ(Grid().GetMouseCell(), (CMatrix::coordinate_t{2, 3}));
    EXPECT_NE(at(2, 6), plain) << "column";
    EXPECT_NE(at(6, 3), plain) << "row";
    EXPECT_EQ(at(6, 6), plain);
    EXPECT_EQ(at(2, 3), at(2, 6)) << "the crossing is tinted once";
    Move(CellPoint(5, 1));
    EXPECT_EQ(at(2, 6), plain);
    EXPECT_EQ(at(6, 3), plain);
    EXPECT_NE(at(5, 6), plain);
    // A full redraw keeps it; leaving the grid removes it.
    Frame()->invalid();
    Frame()->idle();
    EXPECT_NE(at(5, 6), plain);
    Move(QPoint(2, 2));
    EXPECT_EQ(Grid().GetMouseCell(), CMatrix::coordinate_t{});
    EXPECT_EQ(at(5, 6), plain);
}

TEST_F(MatGrid, TooltipNamesInputAndOutputFromTheStartOfTheInterface)
{
    m_nS = 64;
    AddUnit(Pair(64, 64));
    Unit().StoreText(Idx(kPidInputLabel, 2), L"Vox");
    Unit().StoreText(Idx(kPidOutputLabel, 64 + 40), L"Mon L");
    CMatDet& det = Open(3, 2, 32);
    Render();
    Move(CellPoint(16, 2));
    EXPECT_EQ(Grid().GetToolTipText(), "Input 3: Vox\nOutput 17");
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Input 3: Vox")));

    // Moving inside the cell builds nothing new.
    Unit().StoreText(Idx(kPidInputLabel, 2), L"Gtr");
    Move(CellPoint(16, 2) + QPoint(3, 3));
    EXPECT_EQ(Grid().GetToolTipText(), "Input 3: Vox\nOutput 17");

    // Scrolled by one screenful each way, row 0 and column 0 are input 33 and output 33.
    det.GetGrid()->GetVerticalBar()->setValueRaw(1);
    det.GetGrid()->valueChanged(det.GetGrid()->GetVerticalBar());
    det.GetGrid()->GetHorizontalBar()->setValueRaw(1);
    det.GetGrid()->valueChanged(det.GetGrid()->GetHorizontalBar());
    Move(CellPoint(0, 0));
    EXPECT_EQ(Grid().GetToolTipText(), "Input 33\nOutput 33");
    Move(CellPoint(8, 0));
    EXPECT_EQ(Grid().GetToolTipText(), "Input 33\nOutput 41: Mon L");
    Move(QPoint(2, 2));
    EXPECT_EQ(Grid().GetToolTipText(), "");
}

}  // namespace
