/*
 * Checks CFrame through FrameFixture and CColorView: idle redraws of dirty views and the region it
 * presents, backing scale and resizing, a backing image that follows a scroll area's viewport,
 * mouse capture, tab focus, deferred work around popups, overlays, the uncovered clip used by
 * meters, tooltips and timers. A typical case opens a frame, adds views, calls render() for a
 * first full drawing, clears the presented region and draw counts, changes some state, calls
 * idle(), and then checks draw counts, presented regions and backing pixels.
 */
#include <functional>

#include <QCursor>
#include <QHelpEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "tests/viewkit/ViewkitFixture.h"
#include "viewkit/frame/CVSTGUITimer.h"

namespace vktest {
namespace {

using FrameIdle = FrameFixture;

TEST_F(FrameIdle, Idle_TwoDirtyViews_RedrawsOnlyThemAndPresentsTheirUnion)
{
    openFrame();
    auto* a = add(new CColorView(CRect(10, 10, 50, 50), kRedCColor));
    auto* b = add(new CColorView(CRect(100, 20, 150, 60), kGreenCColor));
    auto* c = add(new CColorView(CRect(200, 100, 250, 150), kBlueCColor));
    render();
    // Clears what the first render presented and counted, so only the idle step's work is
    // measured.
    TakePresentedRegion(m_pFrame);
    a->m_nDraws = b->m_nDraws = c->m_nDraws = 0;

    a->m_Color = kYellowCColor;
    a->setDirty(true);
    b->setDirty(true);
    m_pFrame->idle();

    EXPECT_EQ(a->m_nDraws, 1);
    EXPECT_EQ(b->m_nDraws, 1);
    EXPECT_EQ(c->m_nDraws, 0);
    // The second idle must draw nothing: each draw ended with setDirty(false).
    m_pFrame->idle();
    EXPECT_EQ(a->m_nDraws, 1);
    EXPECT_FALSE(a->isDirty());
    EXPECT_FALSE(b->isDirty());
    QRegion presented = TakePresentedRegion(m_pFrame);
    // QRect takes width and height: a spans x 10 to 50, b x 100 to 150 and y 20 to 60, so together
    // they give x 10 to 150, y 10 to 60, that is (10, 10, 140, 50), while c stays outside.
    EXPECT_EQ(presented, QRegion(QRect(10, 10, 140, 50)));
    EXPECT_FALSE(presented.intersects(QRect(200, 100, 50, 50)));
    EXPECT_EQ(backingPixel(20, 20), qRgb(255, 255, 0));
    EXPECT_EQ(backingPixel(120, 40), qRgb(0, 255, 0));
}

TEST_F(FrameIdle, Idle_NothingDirty_DrawsAndPresentsNothing)
{
    openFrame();
    auto* a = add(new CColorView(CRect(10, 10, 50, 50), kRedCColor));
    render();
    TakePresentedRegion(m_pFrame);
    a->m_nDraws = 0;
    m_pFrame->idle();
    EXPECT_EQ(a->m_nDraws, 0);
    EXPECT_TRUE(TakePresentedRegion(m_pFrame).isEmpty());
}

TEST_F(FrameIdle, Invalid_InsideDraw_PresentsWithoutMarkingDirtyAgain)
{
    openFrame();
    auto* a = add(new CColorView(CRect(10, 10, 50, 50), kRedCColor, true));
    render();
    a->m_nDraws = 0;
    a->setDirty(true);
    m_pFrame->idle();
    m_pFrame->idle();
    m_pFrame->idle();
    // Three idles, one draw: invalid() inside draw presents without setting dirty, otherwise every
    // idle would draw again.
    EXPECT_EQ(a->m_nDraws, 1);

    TakePresentedRegion(m_pFrame);
    // Outside draw, invalid() presents the view's whole area at once, without marking it dirty or
    // drawing it.
    a->invalid();
    EXPECT_FALSE(a->isDirty());
    EXPECT_EQ(a->m_nDraws, 1);
    EXPECT_EQ(TakePresentedRegion(m_pFrame), QRegion(QRect(10, 10, 40, 40)));
}

TEST_F(FrameIdle, Invalid_WhileDrawnOnlyInPart_PresentsTheWholeViewStill)
{
    openFrame();
    add(new CColorView(CRect(10, 10, 50, 50), kRedCColor, true));
    auto* b = add(new CColorView(CRect(100, 10, 140, 50), kGreenCColor, true));
    render();
    TakePresentedRegion(m_pFrame);

    // Only a corner is drawn; the view asks for all of its place.
    m_pFrame->markAreaDirty(CRect(20, 20, 30, 30));
    m_pFrame->idle();
    EXPECT_EQ(TakePresentedRegion(m_pFrame), QRegion(QRect(10, 10, 40, 40)));

    b->setDirty(true);
    m_pFrame->idle();
    EXPECT_EQ(TakePresentedRegion(m_pFrame), QRegion(QRect(100, 10, 40, 40)));
}

TEST_F(FrameIdle, Idle_HiddenOrTransparentDirtyView_IsNotDrawn)
{
    openFrame();
    auto* hidden = add(new CColorView(CRect(10, 10, 50, 50), kRedCColor));
    auto* clear = add(new CColorView(CRect(60, 10, 90, 50), kRedCColor));
    render();
    hidden->m_nDraws = clear->m_nDraws = 0;
    // Neither view is marked dirty: hiding or zero alpha alone must make idle repaint their places
    // with the background.
    hidden->setVisible(false);
    clear->setAlphaValue(0.f);
    m_pFrame->idle();
    EXPECT_EQ(hidden->m_nDraws, 0);
    EXPECT_EQ(clear->m_nDraws, 0);
    // Their places show the frame's background again.
    EXPECT_EQ(backingPixel(20, 20), qRgb(0, 0, 0));
    EXPECT_EQ(backingPixel(70, 20), qRgb(0, 0, 0));
}

TEST_F(FrameIdle, RemoveView_RedrawsWhatItCovered)
{
    openFrame();
    auto* below = add(new CColorView(CRect(0, 0, 100, 100), kRedCColor));
    auto* above = add(new CColorView(CRect(20, 20, 60, 60), kBlueCColor));
    render();
    EXPECT_EQ(backingPixel(30, 30), qRgb(0, 0, 255));
    m_pFrame->removeView(above);
    // Removing the upper view leaves its place to be repaired by the view below, hence at least
    // the first render plus one more draw.
    m_pFrame->idle();
    EXPECT_EQ(backingPixel(30, 30), qRgb(255, 0, 0));
    EXPECT_GE(below->m_nDraws, 2);
}

TEST_F(FrameIdle, Backing_ViewAlpha_BlendsOverBackground)
{
    openFrame();
    auto* a = add(new CColorView(CRect(10, 10, 50, 50), kWhiteCColor));
    a->setAlphaValue(0.5f);
    render();
    QColor c = QColor::fromRgb(backingPixel(20, 20));
    // White at alpha 0.5 over the black background gives about 128 per channel.
    EXPECT_NEAR(c.red(), 128, 2);
}

using FrameScale = FrameFixture;

TEST_F(FrameScale, PixelRatioChange_TellsEditorOnceAndRemakesBackingAtNewScale)
{
    openFrame(100, 50);
    double dRatio = 1.0;
    // The lambda reads dRatio by reference, so changing dRatio is enough to change the ratio the
    // frame sees.
    SetPixelRatioSource(m_pFrame, [&dRatio]() { return dRatio; });
    add(new CColorView(CRect(0, 0, 10, 10), kRedCColor));
    render();
    EXPECT_FALSE(m_pFrame->checkBackingScale());
    EXPECT_EQ(m_Editor.m_nDpiChanged, 0);

    dRatio = 2.0;
    // The first check after the change reports it, the second does not, and the editor hears of it
    // once.
    EXPECT_TRUE(m_pFrame->checkBackingScale());
    EXPECT_FALSE(m_pFrame->checkBackingScale());
    EXPECT_EQ(m_Editor.m_nDpiChanged, 1);
    // The backing is dropped here and made again at scale 2 when getOffscreenContext() is next
    // asked.
    EXPECT_FALSE(m_pFrame->hasOffscreenContext());
    EXPECT_EQ(GetBackingStoreScale(), 2);

    ASSERT_NE(m_pFrame->getOffscreenContext(), nullptr);
    QImage img = GetBackingImage(m_pFrame);
    // 100 x 50 points at scale 2 are 200 x 100 pixels.
    EXPECT_EQ(img.width(), 200);
    EXPECT_EQ(img.height(), 100);
    // The 10-point view covers 20 pixels.
    EXPECT_EQ(img.pixel(19, 19), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(21, 21), qRgb(0, 0, 0));
    // The ratio and the global backing store scale are put back so later tests start at scale 1.
    dRatio = 1.0;
    m_pFrame->checkBackingScale();
    SetBackingStoreScale(1);
}

TEST_F(FrameScale, ScreenChangeEvent_PostsACheckThatTellsTheEditorOnce)
{
    openFrame(100, 50);
    render();
    double dRatio = 3.0;
    SetPixelRatioSource(m_pFrame, [&dRatio]() { return dRatio; });
    QEvent screenChange(QEvent::ScreenChangeInternal);
    QApplication::sendEvent(m_pWidget, &screenChange);
    // Two screen-change events in a row still lead to one check and one editor call, made after
    // the events return.
    QApplication::sendEvent(m_pWidget, &screenChange);
    EXPECT_EQ(m_Editor.m_nDpiChanged, 0);  // never inside the event itself
    EXPECT_TRUE(QTest::qWaitFor([this]() { return m_Editor.m_nDpiChanged > 0; }));
    QApplication::processEvents();
    EXPECT_EQ(m_Editor.m_nDpiChanged, 1);
    // The lambda's ratio of 3 becomes the frame's backing scale.
    EXPECT_EQ(m_pFrame->getBackingScale(), 3.0);
    dRatio = 1.0;
    m_pFrame->checkBackingScale();
    SetBackingStoreScale(1);
}

TEST_F(FrameScale, SetSize_RefusedByEditor_KeepsSizeAndBacking)
{
    openFrame(100, 50);
    ASSERT_NE(m_pFrame->getOffscreenContext(), nullptr);
    m_Editor.m_bAllowResize = false;
    // A refused resize returns false and keeps both the size and the existing backing.
    EXPECT_FALSE(m_pFrame->setSize(300, 80));
    EXPECT_EQ(m_pFrame->getWidth(), 100);
    EXPECT_TRUE(m_pFrame->hasOffscreenContext());

    m_Editor.m_bAllowResize = true;
    // An accepted resize reports the new rectangle to the editor, resizes the widget and drops the
    // backing for remaking.
    EXPECT_TRUE(m_pFrame->setSize(300, 80));
    ASSERT_FALSE(m_Editor.m_vSizes.empty());
    EXPECT_EQ(m_Editor.m_vSizes.back(), CRect(0, 0, 300, 80));
    EXPECT_EQ(m_pWidget->size(), QSize(300, 80));
    EXPECT_FALSE(m_pFrame->hasOffscreenContext());
}

TEST_F(FrameIdle, ManyViewsRemovedOutOfOrder_KeepTheirOrderIndexAndDrawing)
{
    // Stacked columns: view i covers x = i .. i + 10, so each pixel column shows the last
    // view over it. Two thirds of them leave, out of order, which leaves gaps in the list.
    openFrame(300, 20);
    std::vector<CColorView*> vViews;
    for (int i = 0; i < 200; ++i)
        vViews.push_back(add(new CColorView(CRect(i, 0, i + 10, 20), i % 2 ? kRedCColor : kGreenCColor)));
    render();
    std::vector<CColorView*> vKept;
    // Kept views are those with i divisible by 3: 0, 3 ... 198, 67 in all.
    for (int i = 0; i < 200; ++i) {
        if (i % 3 == 0)
            vKept.push_back(vViews[static_cast<size_t>(i)]);
    }
    // First removes 199, 196 ... 1 from the back, then 2, 5 ... 197 from the front.
    for (int i = 199; i >= 0; i -= 3)
        m_pFrame->removeView(vViews[static_cast<size_t>(i)]);
    for (int i = 2; i < 200; i += 3)
        m_pFrame->removeView(vViews[static_cast<size_t>(i)]);
    ASSERT_EQ(m_pFrame->getNbViews(), static_cast<int32_t>(vKept.size()));
    for (size_t k = 0; k < vKept.size(); ++k) {
        EXPECT_TRUE(m_pFrame->isChild(vKept[k]));
        // Kept views must sit at indices 0 to 66 in their original order.
        EXPECT_EQ(m_pFrame->getView(static_cast<int32_t>(k)), vKept[k]) << k;
    }
    EXPECT_EQ(m_pFrame->getView(static_cast<int32_t>(vKept.size())), nullptr);
    m_pFrame->idle();
    // Column 100 lies under kept views 93, 96 and 99 (odd: red); 99 was added last.
    EXPECT_EQ(backingPixel(100, 10), qRgb(255, 0, 0));
    // Column 103 lies under 96, 99 and 102 (even: green).
    EXPECT_EQ(backingPixel(103, 10), qRgb(0, 255, 0));
    // The last kept view, 198, ends at column 207, so column 250 shows the background.
    EXPECT_EQ(backingPixel(250, 10), qRgb(0, 0, 0)) << "beyond the last kept view";
    m_pFrame->removeAll();
    EXPECT_EQ(m_pFrame->getNbViews(), 0);
}

TEST_F(FrameIdle, Idle_ManyScatteredDirtyViews_DrawsEachAsAFullRenderWould)
{
    openFrame(300, 200);
    std::vector<CColorView*> vViews;
    for (int i = 0; i < 60; ++i) {
        // Scattered places, some overlapping: i = 1 gives (37, 53) and i = 10 gives (90, 170).
        const double x = (i * 37) % 280, y = (i * 53) % 180;
        vViews.push_back(add(new CColorView(CRect(x, y, x + 12, y + 12), kRedCColor)));
    }
    render();
    for (size_t i = 0; i < vViews.size(); i += 2) {
        // Every second view changes: i divisible by 4 turns yellow, the rest of them blue.
        vViews[i]->m_Color = i % 4 ? kBlueCColor : kYellowCColor;
        vViews[i]->setDirty(true);
    }
    m_pFrame->idle();
    const QImage afterIdle = GetBackingImage(m_pFrame);
    for (auto* p : vViews)
        EXPECT_FALSE(p->isDirty());
    // The same state drawn whole from nothing.
    m_pFrame->markAreaDirty(CRect(0, 0, 300, 200));
    m_pFrame->idle();
    EXPECT_EQ(afterIdle, GetBackingImage(m_pFrame));
}

TEST_F(FrameScale, SetSize_SameSize_KeepsTheBackingAndDrawsOnlyWhatChanged)
{
    openFrame(100, 50);
    auto* a = add(new CColorView(CRect(10, 10, 30, 30), kRedCColor));
    render();
    a->m_nDraws = 0;
    const size_t nAsked = m_Editor.m_vSizes.size();
    // Asking for the current size succeeds without asking the editor and keeps the backing, so
    // only the changed view is drawn.
    EXPECT_TRUE(m_pFrame->setSize(100, 50));
    EXPECT_TRUE(m_pFrame->hasOffscreenContext());
    EXPECT_EQ(m_Editor.m_vSizes.size(), nAsked) << "nothing to ask the editor";
    a->m_Color = kGreenCColor;
    a->setDirty(true);
    m_pFrame->idle();
    EXPECT_EQ(a->m_nDraws, 1);
    EXPECT_EQ(backingPixel(20, 20), qRgb(0, 255, 0));
}

// Inside a scroll area the backing image covers what the viewport shows, not the whole frame;
// scrolling shows every view as it is now, also one that changed while out of sight.
TEST_F(FrameScale, InScrollArea_BackingCoversTheViewportAndFollowsScrolling)
{
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    // No frame and no scroll bars, so the viewport is exactly 230 x 130.
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.resize(230, 130);
    auto* pContent = new QWidget;
    pContent->resize(400, 400);
    area.setWidget(pContent);
    CFrame* pFrame = new CFrame(CRect(0, 0, 400, 400), nullptr);
    pFrame->setBackgroundColor(kBlackCColor);
    // A chequer of 50-point views, each of its own colour.
    std::vector<CColorView*> vViews;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Each cell gets its own colour: x = 2, y = 3 gives (60, 90, 200).
            const CColor c(static_cast<uint8_t>(30 * x), static_cast<uint8_t>(30 * y), 200);
            vViews.push_back(new CColorView(CRect(50 * x, 50 * y, 50 * x + 50, 50 * y + 50), c));
            pFrame->addView(vViews.back());
        }
    ASSERT_TRUE(pFrame->open(pContent));
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QApplication::processEvents();
    ASSERT_NE(pFrame->getOffscreenContext(), nullptr);
    EXPECT_EQ(pFrame->getBackingArea(), CRect(0, 0, 230, 130));
    // The backing bitmap matches the viewport, not the 400 x 400 frame.
    EXPECT_EQ(GetBitmapImage(pFrame->getOffscreenContext()->getBitmap()).size(), QSize(230, 130));

    // Out of sight: not drawn now, drawn when it comes into view.
    CColorView* pHidden = vViews[6 * 8 + 5];
    pHidden->m_nDraws = 0;
    pHidden->m_Color = kYellowCColor;
    pHidden->setDirty(true);
    pFrame->idle();
    // Out of sight, idle does not draw it but still clears its dirty flag.
    EXPECT_EQ(pHidden->m_nDraws, 0);
    EXPECT_FALSE(pHidden->isDirty());

    // 170 and 270 are the largest scroll values, 400 - 230 and 400 - 130.
    const QPoint aScrolls[] = {{35, 60}, {170, 270}, {150, 240}, {0, 0}};
    for (const QPoint& to : aScrolls) {
        area.horizontalScrollBar()->setValue(to.x());
        area.verticalScrollBar()->setValue(to.y());
        QApplication::processEvents();
        pFrame->idle();
        QApplication::processEvents();
        EXPECT_EQ(pFrame->getBackingArea(), CRect(to.x(), to.y(), to.x() + 230, to.y() + 130));
        const QImage shown = area.viewport()->grab().toImage();
        const QImage backing = GetBackingImage(pFrame);
        ASSERT_EQ(shown.size(), QSize(230, 130));
        // GetBackingImage is read in frame coordinates at 400 x 400, so the visible part is
        // checked at frame positions.
        ASSERT_EQ(backing.size(), QSize(400, 400));
        int nWrong = 0;
        for (int y = 0; y < 130; ++y)
            for (int x = 0; x < 230; ++x) {
                const int fx = x + to.x(), fy = y + to.y();
                // The cell is row fy / 50, column fx / 50: fx = 180, fy = 70 gives index 1 * 8 + 3
                // = 11.
                const CColor c = vViews[static_cast<size_t>(fy / 50 * 8 + fx / 50)]->m_Color;
                const QRgb want = qRgb(c.red, c.green, c.blue);
                // The mask compares only RGB, ignoring alpha.
                nWrong += (shown.pixel(x, y) & 0xffffff) != (want & 0xffffff) ? 1 : 0;
                nWrong += (backing.pixel(fx, fy) & 0xffffff) != (want & 0xffffff) ? 1 : 0;
            }
        EXPECT_EQ(nWrong, 0) << "scrolled to " << to.x() << ", " << to.y();
    }
    // The view first shows at (170, 270), where 170 to 400 and 270 to 400 overlap its cell; (35,
    // 60) misses its rows, and at (150, 240) it is already drawn.
    EXPECT_EQ(pHidden->m_nDraws, 1) << "drawn once, when it came into view";

    // The frame is removed and released first, then the test's own view references.
    pFrame->removeAll();
    pFrame->close();
    pFrame->forget();
    for (auto* p : vViews)
        p->forget();
}

using FrameInput = FrameFixture;

TEST_F(FrameInput, ScrollAreaScrolls_FrameResendsPointerWithModifiersOnly)
{
    QScrollArea area;
    area.resize(200, 100);
    auto* pContent = new QWidget;
    pContent->resize(400, 400);
    area.setWidget(pContent);
    CFrame* pFrame = new CFrame(CRect(0, 0, 400, 400), nullptr);
    // The view covers the whole frame, so the pointer is always over it.
    auto* pView = new CColorView(CRect(0, 0, 400, 400), kRedCColor);
    pFrame->addView(pView);
    ASSERT_TRUE(pFrame->open(pContent));
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QWidget* pFrameWidget = GetFrameWidget(pFrame);

    // Scrolling 100 under a still pointer at viewport y 40 puts it at frame y 140, and the resent
    // move carries no mouse buttons.
    QCursor::setPos(area.viewport()->mapToGlobal(QPoint(50, 40)));
    area.verticalScrollBar()->setValue(100);
    ASSERT_FALSE(pView->m_vMoves.empty());
    QPoint expected = pFrameWidget->mapFromGlobal(QCursor::pos());
    EXPECT_EQ(pView->m_vMoves.back().y, expected.y());
    EXPECT_EQ(pView->m_vMoves.back().y, 140);
    EXPECT_EQ(pView->m_vMoveButtons.back() & kMouseButtonMask, 0);

    pFrame->removeAll();
    pFrame->close();
    pFrame->forget();
    pView->forget();
}

TEST_F(FrameInput, Click_GoesToTopmostEnabledViewAndCapturesUntilRelease)
{
    openFrame();
    struct CClickView : public CView {
        using CView::CView;
        CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override
        {
            ++nDown;
            return kMouseEventHandled;
        }
        CMouseEventResult onMouseMoved(CPoint&, const CButtonState&) override
        {
            ++nMoved;
            return kMouseEventHandled;
        }
        CMouseEventResult onMouseUp(CPoint&, const CButtonState&) override
        {
            ++nUp;
            return kMouseEventHandled;
        }
        int nDown = 0, nMoved = 0, nUp = 0;
    };
    auto* below = add(new CClickView(CRect(0, 0, 100, 100)));
    auto* above = add(new CClickView(CRect(0, 0, 50, 50)));
    auto* off = add(new CClickView(CRect(0, 0, 30, 30)));
    // off is topmost at (10, 10) but takes no mouse, so the press goes to above.
    off->setMouseEnabled(false);

    QTest::mousePress(m_pWidget, Qt::LeftButton, {}, At(10, 10));
    // Moving and releasing at (80, 80), outside above, still reach above: it holds the mouse until
    // release.
    QTest::mouseMove(m_pWidget, At(80, 80));
    QTest::mouseRelease(m_pWidget, Qt::LeftButton, {}, At(80, 80));
    EXPECT_EQ(above->nDown, 1);
    EXPECT_GE(above->nMoved, 1);
    EXPECT_EQ(above->nUp, 1);
    EXPECT_EQ(below->nDown, 0);
    EXPECT_EQ(off->nDown, 0);

    // A disabled view is skipped, so the next click reaches below.
    above->setEnabled(false);
    QTest::mouseClick(m_pWidget, Qt::LeftButton, {}, At(10, 10));
    EXPECT_EQ(below->nDown, 1);
    EXPECT_EQ(above->nDown, 1);
}

TEST_F(FrameInput, Tab_MovesFocusAmongViewsThatWantIt_AndRemovalClearsFocus)
{
    openFrame();
    struct CFocusView : public CView {
        using CView::CView;
        void takeFocus() override { ++nTake; }
        void looseFocus() override { ++nLoose; }
        int nTake = 0, nLoose = 0;
    };
    auto* a = add(new CFocusView(CRect(0, 0, 10, 10)));
    // The middle view does not want focus and Tab must skip it.
    add(new CFocusView(CRect(20, 0, 30, 10)));
    auto* c = add(new CFocusView(CRect(40, 0, 50, 10)));
    a->setWantsFocus(true);
    c->setWantsFocus(true);

    m_pFrame->setFocusView(a);
    QTest::keyClick(m_pWidget, Qt::Key_Tab);
    EXPECT_EQ(m_pFrame->getFocusView(), c);
    EXPECT_EQ(a->nLoose, 1);
    EXPECT_EQ(c->nTake, 1);
    // From c, Tab wraps round to a, and Backtab goes back to c.
    QTest::keyClick(m_pWidget, Qt::Key_Tab);
    EXPECT_EQ(m_pFrame->getFocusView(), a);
    QTest::keyClick(m_pWidget, Qt::Key_Backtab);
    EXPECT_EQ(m_pFrame->getFocusView(), c);

    // Removing the focused view leaves no focus view.
    m_pFrame->removeView(c);
    EXPECT_EQ(m_pFrame->getFocusView(), nullptr);
}

TEST_F(FrameInput, PopupOpen_DefersWorkUntilItCloses)
{
    openFrame();
    std::vector<int> vRan;
    // With no popup open the work runs at once.
    m_pFrame->runAfterPopup([&]() { vRan.push_back(1); });
    EXPECT_EQ(vRan, std::vector<int>({1}));
    m_pFrame->beginPopup();
    m_pFrame->runAfterPopup([&]() { vRan.push_back(2); });
    m_pFrame->beginPopup();
    m_pFrame->runAfterPopup([&]() { vRan.push_back(3); });
    // Popups nest: work waits until the outermost endPopup, then runs in the order it was queued.
    m_pFrame->endPopup();
    EXPECT_EQ(vRan.size(), 1u);
    m_pFrame->endPopup();
    EXPECT_EQ(vRan, std::vector<int>({1, 2, 3}));
}

using FrameOverlay = FrameFixture;

TEST_F(FrameOverlay, Overlay_PaintsAboveTheImageButNeverIntoIt)
{
    openFrame(100, 100);
    add(new CColorView(CRect(0, 0, 100, 100), kRedCColor));
    struct CStripe : public IFrameOverlay {
        void drawOverlay(CDrawContext* pContext, const CRect&) override
        {
            pContext->setFillColor(kBlueCColor);
            // The stripe covers rows 40 to 59 across the whole frame.
            pContext->drawRect(CRect(0, 40, 100, 60), kDrawFilled);
        }
    } stripe;
    m_pFrame->getPlatformFrame()->getPlatformOverlay()->addOverlay(&stripe);
    render();
    QImage shown = m_pWidget->grab().toImage();
    // The stripe shows on the widget, but the backing image keeps the red below it.
    EXPECT_EQ(shown.pixel(50, 50), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(50, 10), qRgb(255, 0, 0));
    EXPECT_EQ(backingPixel(50, 50), qRgb(255, 0, 0));
    // The overlay is removed before the stack object stripe goes out of scope.
    m_pFrame->getPlatformFrame()->getPlatformOverlay()->removeOverlay(&stripe);
}

// A view that draws itself between idle steps (a meter) clips to what no opaque view drawn after
// it covers, also after the views around it changed since its last drawing: the frame keeps
// the children in a grid for that question, and a change it misses lets the meter paint over a
// view above it. Around them lie a few hundred other views, some drawn before the meter, some
// after, spread over the grid's cells.
struct CoverCase {
    const char* pName;
    CRect cover;                                          // where the view that may cover the meter starts
    // Runs between the first and second render to change the meter, the cover or the frame.
    std::function<void(CFrame*, CView*, CView*)> change;  // frame, meter, cover
    bool bCovered;  // whether the meter's lower part is covered afterwards
};

// Joins the frame fixture with the parameter so each cover case runs on a fresh frame.
class UncoveredClip : public FrameFixture, public ::testing::WithParamInterface<CoverCase> {
protected:
    // Fills the meter's place in a new colour straight into the backing image, as a meter does.
    void drawMeter(CView* pMeter, const CColor& color)
    {
        CDrawContext* pContext = m_pFrame->getOffscreenContext();
        // The clip object is in scope for the fill below, which is how the meter's fill stays off
        // covering views.
        CUncoveredClip clip(pContext, m_pFrame, pMeter);
        pContext->setFillColor(color);
        pContext->drawRect(pMeter->getViewSize(), kDrawFilled);
    }
};

TEST_P(UncoveredClip, MeterDrawnAfterTheViewsAroundItChanged_LeavesWhatCoversItAlone)
{
    openFrame(1000, 600);
    const CColor kMeterColor(200, 100, 0, 255), kLaterColor(0, 200, 200, 255);
    // Each row holds 20 views of 20 x 20 at x 400, 430 ... 970, 30 points apart; ten rows per call
    // make 200 views.
    auto fill = [&](int nFirstRow, int nLastRow) {
        for (int y = nFirstRow; y < nLastRow; ++y)
            for (int x = 0; x < 20; ++x)
                add(new CColorView(CRect(400 + 30 * x, 30 * y, 420 + 30 * x, 20 + 30 * y), kRedCColor));
    };
    fill(0, 10);
    // The meter spans x 300 to 320, y 100 to 400, left of the filler columns, with rows 0 to 9
    // drawn before it and rows 10 to 19 after.
    auto* pMeter = add(new CColorView(CRect(300, 100, 320, 400), kMeterColor));
    fill(10, 20);
    // Added last, the cover draws after the meter.
    auto* pCover = add(new CColorView(GetParam().cover, kBlueCColor));
    render();
    // The first meter drawing happens before the change, so the second one must see the changed
    // layout rather than the old one.
    drawMeter(pMeter, kMeterColor);

    GetParam().change(m_pFrame, pMeter, pCover);
    render();
    drawMeter(pMeter, kLaterColor);
    // A cover spans the meter's width over its lower part: the meter draws above it only.
    const CRect r = pMeter->getViewSize();
    // The meter's upper part is never under any cover and always takes the later colour; y = 350
    // lies in the cover's range of 300 to 450.
    EXPECT_EQ(framePixel(r.left + 10, r.top + 50), QColor(0, 200, 200));
    EXPECT_EQ(framePixel(r.left + 10, r.top + 250),
              GetParam().bCovered ? QColor(0, 0, 255) : QColor(0, 200, 200));
}

// Spans x 280 to 340 over the meter's 300 to 320 and y 300 to 450, covering the meter's lower 100
// points.
const CRect kOverMeter(280, 300, 340, 450);
const CRect kFarAway(800, 500, 860, 560);

// Early cases bring a cover over the meter by adding, moving, showing again, making opaque, or
// shifting the child slots, and each must end covered; later ones remove, hide, move away, make
// translucent or reorder it, and each must leave the meter free.
INSTANTIATE_TEST_SUITE_P(
    Cases, UncoveredClip,
    ::testing::Values(
        CoverCase{"Unchanged", kOverMeter, [](CFrame*, CView*, CView*) {}, true},
        CoverCase{"CoverAddedAbove", kFarAway,
                  [](CFrame* pFrame, CView*, CView*) {
                      auto* pNew = new CColorView(kOverMeter, kBlueCColor);
                      pFrame->addView(pNew);
                      pNew->forget();
                  },
                  true},
        CoverCase{"CoverMovedOntoMeter", kFarAway,
                  [](CFrame*, CView*, CView* pCover) { pCover->setViewSize(kOverMeter); }, true},
        CoverCase{"CoverMovedOntoMeterUninvalidated", kFarAway,
                  [](CFrame*, CView*, CView* pCover) {
                      // Moved without invalidation, then marked dirty: the frame must still see
                      // the new place.
                      pCover->setViewSize(kOverMeter, false);
                      pCover->setDirty(true);
                  },
                  true},
        CoverCase{"MeterMovedUnderCover", CRect(880, 300, 940, 450),
                  [](CFrame*, CView* pMeter, CView*) { pMeter->setViewSize(CRect(900, 100, 920, 400)); },
                  true},
        CoverCase{"HiddenCoverShown", kOverMeter,
                  [](CFrame* pFrame, CView*, CView* pCover) {
                      pCover->setVisible(false);
                      // The idle between hiding and showing lets the frame draw the hidden state
                      // first.
                      pFrame->idle();
                      pCover->setVisible(true);
                  },
                  true},
        CoverCase{"TranslucentCoverMadeOpaque", kOverMeter,
                  [](CFrame* pFrame, CView*, CView* pCover) {
                      pCover->setAlphaValue(0.5f);
                      // The same for alpha: the half-alpha state is drawn before the cover turns
                      // opaque.
                      pFrame->idle();
                      pCover->setAlphaValue(1.f);
                  },
                  true},
        CoverCase{"ViewsBelowRemoved", kOverMeter,
                  [](CFrame* pFrame, CView* pMeter, CView*) {
                      // Enough to close the gaps in the child list: every slot moves.
                      while (pFrame->getView(0) != pMeter)
                          pFrame->removeView(pFrame->getView(0));
                  },
                  true},
        CoverCase{"ViewsBeyondTheFrameShownByGrowingIt", kFarAway,
                  [](CFrame* pFrame, CView* pMeter, CView* pCover) {
                      // Asked while both lie beyond the frame's right edge, then the frame grows.
                      pMeter->setViewSize(CRect(1300, 100, 1320, 400));
                      pCover->setViewSize(CRect(1280, 300, 1340, 450));
                      // Asked while beyond the right edge, the answer is already the meter's upper
                      // part, 100 to 300.
                      EXPECT_EQ(pFrame->uncoveredPart(pMeter), CRect(1300, 100, 1320, 300));
                      ASSERT_TRUE(pFrame->setSize(1400, 600));
                  },
                  true},
        CoverCase{"CoverRemoved", kOverMeter,
                  [](CFrame* pFrame, CView*, CView* pCover) { pFrame->removeView(pCover); }, false},
        CoverCase{"CoverHidden", kOverMeter,
                  [](CFrame*, CView*, CView* pCover) { pCover->setVisible(false); }, false},
        CoverCase{"CoverMovedAway", kOverMeter,
                  [](CFrame*, CView*, CView* pCover) { pCover->setViewSize(kFarAway); }, false},
        CoverCase{"CoverMadeTranslucent", kOverMeter,
                  [](CFrame*, CView*, CView* pCover) { pCover->setAlphaValue(0.5f); }, false},
        CoverCase{"MeterBroughtAboveCover", kOverMeter,
                  [](CFrame* pFrame, CView* pMeter, CView*) {
                      // Keeps the meter alive across removeView; re-adding puts it after the
                      // cover, so nothing drawn later covers it.
                      SharedPointer<CView> keep(pMeter);
                      pFrame->removeView(pMeter);
                      pFrame->addView(pMeter);
                  },
                  false},
        CoverCase{"CoverDrawnBeforeMeterMovedOntoIt", kFarAway,
                  [](CFrame* pFrame, CView* pMeter, CView* pCover) {
                      // Drawn before the meter: never in its way.
                      SharedPointer<CView> keep(pMeter);
                      pFrame->removeView(pMeter);
                      pFrame->addView(pMeter);
                      // The meter now draws after the cover, so moving the cover onto it does not
                      // cover it.
                      pCover->setViewSize(kOverMeter);
                  },
                  false}),
    [](const ::testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.pName); });

struct TooltipCase {
    const char* pName;
    std::string title;
    std::string text;
    QString expected;
};

class TooltipText : public ::testing::TestWithParam<TooltipCase> {};

// TooltipRichText must build Qt rich text from a title and a text.
TEST_P(TooltipText, RichText_TitleBoldThenOneLinePerBackslashN)
{
    EXPECT_EQ(TooltipRichText(GetParam().title, GetParam().text), GetParam().expected);
}

// A title is bold, then a break; a two-character backslash-n and a real line feed both become a
// break; markup characters are escaped; a backslash followed by anything else stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, TooltipText,
    ::testing::Values(
        TooltipCase{"TitleAndTwoLines", "Gain", "1.0 dB\\nmore", "<qt><b>Gain</b><br>1.0 dB<br>more</qt>"},
        TooltipCase{"TextOnly", "", "a\\nb", "<qt>a<br>b</qt>"},
        TooltipCase{"TitleOnly", "Mute", "", "<qt><b>Mute</b></qt>"},
        TooltipCase{"RealLineFeed", "", "Input 3: Vox\nOutput 17", "<qt>Input 3: Vox<br>Output 17</qt>"},
        TooltipCase{"EscapesMarkup", "a<b", "x&y", "<qt><b>a&lt;b</b><br>x&amp;y</qt>"},
        TooltipCase{"LoneBackslashStays", "", "a\\b", "<qt>a\\b</qt>"}),
    [](const ::testing::TestParamInfo<TooltipCase>& info) { return std::string(info.param.pName); });

TEST_F(FrameInput, ToolTipEvent_ShowsTitleAndTextOfTheViewUnderThePointer)
{
    openFrame();
    auto* a = add(new CColorView(CRect(10, 10, 50, 50), kRedCColor));
    a->setTooltipInfo("Gain", "Click\\nDrag");
    QPoint at(20, 20);
    QHelpEvent before(QEvent::ToolTip, at, m_pWidget->mapToGlobal(at));
    QApplication::sendEvent(m_pWidget, &before);
    // Tooltips are off until enableTooltips(true), so the same event shows nothing.
    EXPECT_FALSE(QToolTip::isVisible());  // tooltips are off until enabled

    m_pFrame->enableTooltips(true);
    QHelpEvent event(QEvent::ToolTip, at, m_pWidget->mapToGlobal(at));
    QApplication::sendEvent(m_pWidget, &event);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("<qt><b>Gain</b><br>Click<br>Drag</qt>"));
    // Hidden so the visible tooltip does not carry into later tests.
    m_pFrame->getTooltipSupport()->hideTooltip();
}

TEST(ViewTooltip, ValueForm_PrintsDecimalsAndUnit)
{
    CView view(CRect(0, 0, 10, 10));
    // -3.456 with one decimal prints -3.5, then the unit after a space.
    EXPECT_TRUE(view.setTooltipInfo("Level", -3.456f, 1, "dB"));
    EXPECT_EQ(view.getTooltipTitle(), "Level");
    EXPECT_EQ(view.getTooltipText(), "-3.5 dB");
    // An empty title and text leave the view with no tooltip.
    EXPECT_TRUE(view.setTooltipInfo("", ""));
    EXPECT_FALSE(view.hasTooltip());
}

TEST(Timer, Callback_RunsRepeatedlyAndMayForgetTheTimer)
{
    int nFired = 0;
    auto* pTimer = new CVSTGUITimer(
        [&nFired](CVSTGUITimer* p) {
            if (++nFired == 3) {
                p->stop();
                // Nothing touches pTimer after the wait, since the callback has released it.
                p->forget();  // the last reference
            }
        },
        1);
    EXPECT_TRUE(pTimer->isRunning());
    EXPECT_TRUE(QTest::qWaitFor([&nFired]() { return nFired >= 3; }));
    // Exactly 3: stop() inside the third call prevents any further firing.
    EXPECT_EQ(nFired, 3);
}

TEST(Timer, NotStarted_DoesNotFire)
{
    int nFired = 0;
    // The last argument false creates the timer stopped; adopt takes the reference from new, so it
    // is released at scope end.
    auto pTimer = SharedPointer<CVSTGUITimer>::adopt(
        new CVSTGUITimer([&nFired](CVSTGUITimer*) { ++nFired; }, 1, false));
    EXPECT_FALSE(pTimer->isRunning());
    QApplication::processEvents();
    // Processing events fires nothing while the timer is stopped.
    EXPECT_EQ(nFired, 0);
    pTimer->start();
    EXPECT_TRUE(QTest::qWaitFor([&nFired]() { return nFired > 0; }));
    // Stopped before scope end, because the callback captures nFired by reference.
    pTimer->stop();
}

}  // namespace
}  // namespace vktest
