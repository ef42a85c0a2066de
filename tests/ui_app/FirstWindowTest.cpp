// The main window a new user sees first: started with no unit connected it has a usable size,
// all its menus and a centred line saying what to do; the line goes once a unit is shown.
#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QScrollArea>

#include "tests/support/WaitUntil.h"
#include "tests/ui_app/AppWithGuiFixture.h"

namespace {

const SEmulatedUnit kUnit{"KALO", "FWN0001", "Stage", 1, "127.0.0.1"};

class FirstWindow : public AppWithGuiFixture {
protected:
    void SetUp() override
    {
        AppDelegateFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartUnits({kUnit}));
    }
    // Whether the text's pixels stand in the middle of the viewport: a band across its centre
    // holds dark pixels, its corners none.
    static bool TextInTheMiddle(const QImage& image)
    {
        const QColor back = image.pixelColor(2, 2);
        auto differs = [&](int x, int y) {
            const QColor c = image.pixelColor(x, y);
            return std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) +
                       std::abs(c.blue() - back.blue()) >
                   120;
        };
        int nMiddle = 0, nEdge = 0;
        const int cy = image.height() / 2;
        for (int y = cy - 8; y <= cy + 8; ++y)
            for (int x = image.width() / 4; x < 3 * image.width() / 4; ++x)
                nMiddle += differs(x, y) ? 1 : 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < image.width(); ++x)
                nEdge += differs(x, y) ? 1 : 0;
        return nMiddle > 20 && nEdge == 0;
    }
};

TEST_F(FirstWindow, NoUnitConnected_UsableSizeAllMenusAndACentredHint)
{
    LaunchWithGui();
    QMainWindow* pWindow = m_pDelegate->GetMainWindowWidget();
    pWindow->show();
    QApplication::processEvents();
    QScrollArea* pScroll = m_pDelegate->GetScrollArea();

    // At least one unit box wide, whatever the (empty) document asks for.
    EXPECT_GE(pScroll->viewport()->width(), 381) << pWindow->width() << "x" << pWindow->height();
    EXPECT_GE(pScroll->viewport()->height(), 100);
    // Every menu stands in the bar, none folded behind the extension button.
    QMenuBar* pBar = pWindow->menuBar();
    for (QAction* pMenu : pBar->actions()) {
        const QRect r = pBar->actionGeometry(pMenu);
        EXPECT_TRUE(!r.isEmpty() && pBar->rect().contains(r)) << pMenu->text().toStdString();
    }
    // The hint, centred in the viewport.
    QLabel* pHint = m_pDelegate->GetEmptyHint();
    ASSERT_NE(pHint, nullptr);
    EXPECT_TRUE(pHint->isVisible());
    EXPECT_EQ(pHint->text(), QString::fromUtf8("No units connected \u2014 Window > Device List"));
    const QPoint centre = pHint->mapTo(pScroll->viewport(), pHint->rect().center());
    EXPECT_NEAR(centre.x(), pScroll->viewport()->width() / 2, 3);
    EXPECT_NEAR(centre.y(), pScroll->viewport()->height() / 2, 3);
    EXPECT_TRUE(TextInTheMiddle(pScroll->viewport()->grab().toImage()))
        << "the hint is not drawn in the middle";

    // A unit shows: the hint goes.
    ASSERT_NO_FATAL_FAILURE(Connect(kUnit));
    EXPECT_TRUE(WaitUntil([&] {
        QApplication::processEvents();
        return !pHint->isVisible();
    })) << "the hint stays over the unit's sections";
}

}  // namespace
