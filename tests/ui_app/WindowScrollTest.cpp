// The main window as a new user scrolls it, with two LYRAST units played by the unit emulator:
// wheel steps that pass over faders, or start on one where the pointer rests, scroll the window
// and never change a level on a unit; a fader takes the wheel only when the user chose it (a
// click gave it the focus), and never a step across its travel.
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/QTest>

#include "gui/kit/VlGuiSliders.h"
#include "gui/meters/VlPpmBar.h"
#include "tests/support/EmulatedUnits.h"
#include "tests/support/WaitUntil.h"
#include "tests/ui_app/AppWithGuiFixture.h"
#include "viewkit/frame/VkFrameHost.h"

namespace {

const SEmulatedUnit kLeft{"LYRAST", "WSC0001", "Left", 1, "127.0.0.1"};
const SEmulatedUnit kRight{"LYRAST", "WSC0002", "Right", 2, "127.0.0.2"};

class WindowScroll : public AppWithGuiFixture {
protected:
    void SetUp() override
    {
        AppDelegateFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartUnits({kLeft, kRight}));
        LaunchWithGui();
        ASSERT_NO_FATAL_FAILURE(Connect(kLeft));
        ASSERT_NO_FATAL_FAILURE(Connect(kRight));
        ASSERT_TRUE(WaitUntil([&] { return DaFaders().size() >= 16; })) << DaFaders().size();
        // A window much smaller than its content, as on a laptop screen.
        QMainWindow* pWindow = m_pDelegate->GetMainWindowWidget();
        pWindow->show();
        pWindow->resize(560, 380);
        QApplication::processEvents();
        ASSERT_GT(HBar()->maximum(), 0);
        ASSERT_GT(VBar()->maximum(), 0);
        for (auto& pSim : m_vSims)
            pSim->ClearReceived(0);
    }

    QScrollBar* HBar() const { return m_pDelegate->GetScrollArea()->horizontalScrollBar(); }
    QScrollBar* VBar() const { return m_pDelegate->GetScrollArea()->verticalScrollBar(); }
    QWidget* FrameWidget() const { return VSTGUI::GetFrameWidget(Editor()->getFrame()); }

    // The DA section's faders on the frame, left to right.
    std::vector<CVlVertSlider*> DaFaders() const
    {
        std::vector<CVlVertSlider*> v;
        CVstEditor* pEditor = Editor();
        CVlSection* pDa = pEditor ? pEditor->GetSection(SECTION_DA) : nullptr;
        if (!pDa || !pEditor->getFrame())
            return v;
        const VSTGUI::CRect area = pDa->GetGroupRect();
        VSTGUI::CFrame* pFrame = pEditor->getFrame();
        for (int32_t i = 0; i < pFrame->getNbViews(); ++i)
            if (auto* p = dynamic_cast<CVlVertSlider*>(pFrame->getView(i)))
                if (p->isVisible() && area.pointInside(p->getViewSize().getCenter()))
                    v.push_back(p);
        return v;
    }
    // Where the fader's handle is on the screen.
    QPoint HandleOnScreen(CVlVertSlider* pFader) const
    {
        const VSTGUI::CRect r = pFader->getHandleRect();
        return FrameWidget()->mapToGlobal(QPoint(int((r.left + r.right) / 2), int((r.top + r.bottom) / 2)));
    }
    // Brings the window's content to (x, y) of the frame at the viewport's top left corner.
    void ScrollTo(double x, double y)
    {
        HBar()->setValue(int(x));
        VBar()->setValue(int(y));
        QApplication::processEvents();
    }

    // The user moves the pointer to a point of the screen.
    void MovePointer(const QPoint& global)
    {
        m_nTime += 500;
        QCursor::setPos(global);
        const QPointF local = FrameWidget()->mapFromGlobal(QPointF(global));
        QMouseEvent move(QEvent::MouseMove, local, QPointF(global), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        move.setTimestamp(m_nTime);
        QApplication::sendEvent(FrameWidget(), &move);
        QApplication::processEvents();
    }
    // One wheel notch with the pointer resting at a point of the screen, nGapMs after the last
    // event (a scroll gesture sends its notches a few tens of milliseconds apart).
    void Wheel(const QPoint& global, QPoint angle, int nGapMs = 40)
    {
        m_nTime += static_cast<uint64_t>(nGapMs);
        // As Qt delivers a wheel event of the window system: to the widget under the pointer,
        // then, while nobody accepts it, to each parent (the scroll area's viewport scrolls).
        for (QWidget* w = FrameWidget(); w; w = w->parentWidget()) {
            QWheelEvent wheel(w->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(), angle,
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            wheel.setTimestamp(m_nTime);
            QApplication::sendEvent(w, &wheel);
            if (wheel.isAccepted() || w->isWindow())
                break;
        }
        QApplication::processEvents();
    }

    // The settings each unit received since the set-up ("%" messages).
    std::string Sets() const
    {
        std::string s;
        for (const auto& pSim : m_vSims)
            for (const SUnitSimReceived& r : pSim->GetReceived(0))
                if (!r.udp && !r.text.empty() && r.text[0] == '%')
                    s += r.text;
        return s;
    }
    // A fader move sends its set at once: each unit's alive probe, answered after the scroll,
    // proves a set the scroll caused would have reached it.
    void LetSendsGo()
    {
        for (auto& pSim : m_vSims) {
            const size_t nBefore = AliveAnswers(*pSim);
            pSim->ProbeClients(0);
            EXPECT_TRUE(WaitUntil([&] { return AliveAnswers(*pSim) > nBefore; }));
        }
    }

    // A pixel of the frame's backing image at frame point (x, y).
    static QRgb PixelAt(const QImage& image, int x, int y)
    {
        const double s = image.devicePixelRatio();
        return image.pixel(QPoint(int(x * s), int(y * s)));
    }

    uint64_t m_nTime = 100000;
};

TEST_F(WindowScroll, SidewaysScrollAcrossDaFaders_ScrollsTheWindowAndLeavesEveryLevel)
{
    std::vector<CVlVertSlider*> vFaders = DaFaders();
    ASSERT_FALSE(vFaders.empty());
    const VSTGUI::CRect first = vFaders.front()->getViewSize();
    ScrollTo(0, first.top - 40);
    // The pointer rests on the first DA fader: even so, a step across its travel is not its own.
    const QPoint at = HandleOnScreen(vFaders.front());
    MovePointer(at);
    std::vector<float> vBefore;
    for (CVlVertSlider* p : vFaders)
        vBefore.push_back(p->getValue());

    for (int i = 0; i < 12; ++i) {
        const int nBefore = HBar()->value();
        Wheel(at, QPoint(-120, 0));
        if (HBar()->value() == HBar()->maximum() && i > 0)
            break;
        EXPECT_GT(HBar()->value(), nBefore) << "notch " << i << " did not scroll the window";
    }
    LetSendsGo();
    EXPECT_EQ(Sets(), "") << "a sideways scroll changed a unit";
    vFaders = DaFaders();
    ASSERT_EQ(vFaders.size(), vBefore.size());
    for (size_t i = 0; i < vFaders.size(); ++i)
        EXPECT_EQ(vFaders[i]->getValue(), vBefore[i]) << "fader " << i;
}

TEST_F(WindowScroll, VerticalScrollPassingOverFaders_KeepsScrollingTheWindow)
{
    std::vector<CVlVertSlider*> vFaders = DaFaders();
    ASSERT_FALSE(vFaders.empty());
    ScrollTo(0, 0);
    // The pointer rests in the column of the first DA fader, near the top of the window, over
    // the unit boxes: the content then moves under it, faders included.
    const QPoint handle = HandleOnScreen(vFaders.front());
    const QPoint at(handle.x(), m_pDelegate->GetScrollArea()->viewport()->mapToGlobal(QPoint(0, 4)).y());
    MovePointer(at);
    ASSERT_EQ(dynamic_cast<CVlVertSlider*>(Editor()->getFrame()->getViewAt(VSTGUI::CPoint(
                  FrameWidget()->mapFromGlobal(at).x(), FrameWidget()->mapFromGlobal(at).y()))),
              nullptr)
        << "the scroll must begin away from any fader";

    int nNotches = 0;
    while (VBar()->value() < VBar()->maximum() && nNotches < 200) {
        const int nBefore = VBar()->value();
        Wheel(at, QPoint(0, -120));
        ++nNotches;
        ASSERT_GT(VBar()->value(), nBefore) << "notch " << nNotches << " was taken by a control";
    }
    LetSendsGo();
    EXPECT_EQ(Sets(), "") << "a scroll passing over faders changed a unit";
}

// Scrolled far to the right, every section's button still stands at the window's left edge
// (drawn there, above the strips it now covers, also beside a section narrower than the
// window) and a click on it collapses its section.
TEST_F(WindowScroll, SectionButtons_StayInViewWhileScrollingSideways)
{
    ScrollTo(HBar()->maximum(), 0);
    ASSERT_GT(HBar()->value(), 200);
    int nChecked = 0;
    for (VL_SECTION s :
         {SECTION_AD, SECTION_DA, SECTION_MONITOR, SECTION_CONFIG, SECTION_CONNECTIONS, SECTION_RTPRESET}) {
        CVlSection* pSection = Editor()->GetSection(s);
        ASSERT_NE(pSection, nullptr);
        CVlButton* pButton = pSection->GetCollapseButton();
        if (!pButton || !Editor()->getFrame()->isChild(pButton))
            continue;
        ++nChecked;
        const VSTGUI::CRect r = pButton->getViewSize();
        EXPECT_NEAR(r.left, HBar()->value() + 3, 1.0) << pSection->GetTitle()->pShortName;
        EXPECT_EQ(Editor()->getFrame()->getViewAt(r.getCenter()), pButton)
            << pSection->GetTitle()->pShortName << " is covered";
        // The button's face is drawn there: not the frame's background colour.
        ScrollTo(HBar()->maximum(), r.top - 10);
        Editor()->idle();
        QApplication::processEvents();
        const QImage shown = FrameWidget()->grab().toImage();
        const QColor c = shown.pixelColor(int(r.left + 4), int(r.top + 4));
        const VSTGUI::CColor back = Editor()->getFrame()->getBackgroundColor();
        EXPECT_GT(
            std::abs(c.red() - back.red) + std::abs(c.green() - back.green) + std::abs(c.blue() - back.blue),
            20)
            << pSection->GetTitle()->pShortName;
    }
    EXPECT_GE(nChecked, 3) << "AD, DA and Con have their buttons";
    CVlSection* pCon = Editor()->GetSection(SECTION_CONFIG);
    ASSERT_LT(pCon->GetGroupRect().right, HBar()->value() + pCon->GetBackground()->getWidth())
        << "the Con section must be narrower than the scrolled width for this case";
    ASSERT_NE(pCon->GetCollapseButton(), nullptr);
    CVlSection* pDa = Editor()->GetSection(SECTION_DA);
    const VSTGUI::CRect r = pDa->GetCollapseButton()->getViewSize();
    ScrollTo(HBar()->maximum(), 0);
    QTest::mouseClick(FrameWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(int(r.left + 5), int(r.top + 5)));
    Editor()->idle();
    EXPECT_EQ(pDa->GetGroupRect().getHeight(), CVlSection::kCollapsedHeight);
    EXPECT_EQ(pDa->GetGroupRect().left, Editor()->GetSection(SECTION_AD)->GetGroupRect().left)
        << "the collapsed section moved sideways";
}

// Meters that move while their strips lie under the pinned AD and DA title columns draw
// nothing there: the columns look as a full redraw of them does. The window scrolls on while
// the meters run, so the columns stand over other strips each time.
TEST_F(WindowScroll, MetersUnderPinnedTitleColumns_LeaveTheColumnsAlone)
{
    CVlSection* pAd = Editor()->GetSection(SECTION_AD);
    CVlSection* pDa = Editor()->GetSection(SECTION_DA);
    ASSERT_TRUE(pAd && pDa && pAd->GetBackground() && pDa->GetBackground());
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& pSim : m_vSims) {
            bool bAny = false;
            for (const SUnitSimStream& st : pSim->GetMeterStreams(0))
                for (uint32_t c : st.channels)
                    bAny = bAny || (st.enabled && c != 0);
            if (!bAny)
                return false;
        }
        return true;
    })) << "the window never switched meters on";
    VSTGUI::CFrame* pFrame = Editor()->getFrame();
    auto setAll = [&](float fLevel) {
        for (const auto& pSim : m_vSims)
            for (const SUnitSimStream& st : pSim->GetMeterStreams(0))
                for (uint32_t c : st.channels)
                    if (c != 0)
                        pSim->SetMeterLevel(0, c, fLevel, fLevel);
    };
    // Half-way across first: strips with meters lie under the columns.
    for (int nPlace : {HBar()->maximum() / 2, HBar()->maximum() / 4, 3 * HBar()->maximum() / 4}) {
        SCOPED_TRACE("scrolled to " + std::to_string(nPlace));
        ScrollTo(nPlace, pAd->GetGroupRect().top);
        Editor()->idle();
        QApplication::processEvents();
        const VSTGUI::CRect aColumns[] = {pAd->GetBackground()->getViewSize(),
                                          pDa->GetBackground()->getViewSize()};
        for (const VSTGUI::CRect& r : aColumns)
            ASSERT_NEAR(r.left, HBar()->value(), 1.0);

        // Meters go up and down under the columns.
        auto meterUnder = [&]() -> CVlPpmBar* {
            for (int32_t i = 0; i < pFrame->getNbViews(); ++i)
                if (auto* p = dynamic_cast<CVlPpmBar*>(pFrame->getView(i)))
                    for (const VSTGUI::CRect& r : aColumns)
                        if (p->isVisible() && p->getViewSize().rectOverlap(r))
                            return p;
            return nullptr;
        };
        CVlPpmBar* pUnder = meterUnder();
        ASSERT_NE(pUnder, nullptr) << "no meter lies under a column";
        for (float fLevel : {-3.f, -50.f, -1.f}) {
            setAll(fLevel);
            ASSERT_TRUE(WaitUntil([&] {
                for (const auto& pSim : m_vSims)
                    pSim->SendMetersNow(0);
                Editor()->idle();
                return std::fabs(pUnder->GetLevel() - fLevel) < 1.f;
            })) << "the meter reads "
                << pUnder->GetLevel();
        }
        const QImage drawn = VSTGUI::GetBackingImage(pFrame);
        for (const VSTGUI::CRect& r : aColumns)
            pFrame->drawRect(pFrame->getOffscreenContext(), r);
        const QImage redrawn = VSTGUI::GetBackingImage(pFrame);
        for (const VSTGUI::CRect& r : aColumns) {
            const QRect shown = QRectF(r.left, r.top, r.getWidth(), r.getHeight()).toAlignedRect();
            const QRect area = shown.intersected(QRect(QPoint(HBar()->value(), VBar()->value()),
                                                       m_pDelegate->GetScrollArea()->viewport()->size()));
            ASSERT_FALSE(area.isEmpty());
            int nDiffer = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    nDiffer += PixelAt(drawn, x, y) != PixelAt(redrawn, x, y) ? 1 : 0;
            EXPECT_EQ(nDiffer, 0) << "meter pieces inside the column at " << r.left << "," << r.top;
        }
    }
}

// The pointer moved onto a DA fader and rested there a while: the wheel still scrolls.
TEST_F(WindowScroll, WheelWherePointerRestsOnDaFader_ScrollsTheWindowAndLeavesTheLevel)
{
    std::vector<CVlVertSlider*> vFaders = DaFaders();
    ASSERT_FALSE(vFaders.empty());
    CVlVertSlider* pRested = vFaders.front();
    ScrollTo(0, pRested->getViewSize().top - 40);
    const float fRested = pRested->getValue();
    MovePointer(HandleOnScreen(pRested));
    for (int i = 0; i < 3; ++i) {
        const int nBefore = VBar()->value();
        Wheel(HandleOnScreen(pRested), QPoint(0, -120), i == 0 ? 1000 : 40);
        EXPECT_GT(VBar()->value(), nBefore) << "notch " << i << " did not scroll the window";
    }
    LetSendsGo();
    EXPECT_EQ(Sets(), "") << "a scroll changed a unit";
    EXPECT_EQ(pRested->getValue(), fRested);
}

TEST_F(WindowScroll, FaderClickedByTheUser_TakesTheWheel)
{
    std::vector<CVlVertSlider*> vFaders = DaFaders();
    ASSERT_GE(vFaders.size(), 2u);
    ScrollTo(0, vFaders.front()->getViewSize().top - 40);
    // A click on its handle (the pointer rests elsewhere), then the wheel at once.
    CVlVertSlider* pFocused = vFaders[1];
    QTest::mouseClick(FrameWidget(), Qt::LeftButton, Qt::NoModifier,
                      FrameWidget()->mapFromGlobal(HandleOnScreen(pFocused)));
    ASSERT_EQ(Editor()->getFrame()->getFocusView(), pFocused);
    const float fFocused = pFocused->getValue();
    const int nScroll = VBar()->value();
    for (auto& pSim : m_vSims)
        pSim->ClearReceived(0);
    Wheel(HandleOnScreen(pFocused), QPoint(0, -120), 10);
    EXPECT_LT(pFocused->getValue(), fFocused);
    EXPECT_EQ(VBar()->value(), nScroll) << "the chosen fader's step scrolled the window too";
    EXPECT_TRUE(WaitUntil([&] { return !Sets().empty(); })) << "the unit never heard the focused fader";
}

}  // namespace
