/*
 * Tests the tray menu item that CreateMenuBarItem makes for each dock-and-menu-bar value, using
 * the scripted services and a real shown main window. The activation policy is shared by the whole
 * process, so each test starts from the regular policy. The tests drive the item's menu actions,
 * the main window's close and the logout notice directly. They then check the resulting policy,
 * the window's visibility and how often each delegate action ran.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include "app/ui/services/CQtUiServices.h"
#include "app/ui/shell/MenuBarItem.h"
#include "tests/ui_shell/CScriptedUiServices.h"

namespace {

class MenuBarItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShowAppInDock(nullptr);  // the policy is process-wide
        m_MainWindow.show();
    }
    // Builds the item with two delegate actions: the first counts and shows the main window, and
    // the second only counts quits. For mode values that want no item it returns null.
    std::unique_ptr<MenuBarItem> Make(uint32_t nMode)
    {
        return CreateMenuBarItem(nMode, &m_MainWindow, m_Services,
                                 {[this] {
                                      ++m_nShowMainWindow;
                                      m_MainWindow.show();
                                  },
                                  [this] { ++m_nQuit; }});
    }
    // Finds an action by its exact text. A missing entry adds a failure and returns null.
    static QAction* Item(MenuBarItem& item, const QString& title)
    {
        for (QAction* pAction : item.GetMenu()->actions())
            if (pAction->text() == title)
                return pAction;
        ADD_FAILURE() << "no menu entry " << title.toStdString();
        return nullptr;
    }

    CScriptedUiServices m_Services;
    QWidget m_MainWindow;
    int m_nShowMainWindow = 0;
    int m_nQuit = 0;
};

TEST_F(MenuBarItemTest, MenuHoldsShowHideSeparatorQuit)
{
    auto pItem = Make(1);
    ASSERT_NE(pItem, nullptr);
    QStringList titles;
    for (QAction* pAction : pItem->GetMenu()->actions())
        titles.append(pAction->isSeparator() ? QStringLiteral("---") : pAction->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Show"), QStringLiteral("Hide"), QStringLiteral("---"),
                                   QStringLiteral("Quit")}));
    // The status item's context menu must be the very menu the item exposes, not a copy.
    EXPECT_EQ(pItem->GetStatusItem()->contextMenu(), pItem->GetMenu());
    // The tray shows the program's icon: the pictures the desktop entry's icon theme gets
    // (compared premultiplied, as the pixmaps hold them).
    const QIcon icon = pItem->GetStatusItem()->icon();
    for (const int nSize : {16, 22, 32, 48}) {
        const QImage shown =
            icon.pixmap(nSize).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage installed =
            QImage(QStringLiteral(VELMAR_ICON_DIR "/%1x%1/org.velmar.Velmar.png").arg(nSize))
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A missing installed file stops the test, since a comparison with a null image would
        // prove nothing.
        ASSERT_FALSE(installed.isNull()) << nSize;
        EXPECT_EQ(shown, installed) << nSize;
    }
}

struct SModeCase {
    uint32_t nMode;
    bool bItem;
    bool bMenuBarOnly;
};

TEST_F(MenuBarItemTest, DockAndMenuBarValueChoosesItemAndObservers)
{
    // Only 1 and 2 make an item, and only 2 is tray-only and observes the main window. 0, 3 and 7
    // give no item at all.
    const SModeCase aCases[] = {
        {0, false, false}, {1, true, false}, {2, true, true}, {3, false, false}, {7, false, false}};
    for (const SModeCase& c : aCases) {
        SCOPED_TRACE(c.nMode);
        auto pItem = Make(c.nMode);
        ASSERT_EQ(pItem != nullptr, c.bItem);
        if (!pItem)
            continue;
        EXPECT_EQ(pItem->IsMenuBarOnly(), c.bMenuBarOnly);
        EXPECT_EQ(pItem->IsObserving(), c.bMenuBarOnly);
    }
}

TEST_F(MenuBarItemTest, MenuBarOnlyClosingMainWindowHidesAppAndShowBringsItBack)
{
    auto pItem = Make(2);
    // In tray-only mode, closing the main window lowers the whole program to the prohibited
    // policy. The Show entry restores the regular policy through the show delegate.
    m_MainWindow.close();
    EXPECT_EQ(GetActivationPolicy(), ACTIVATION_PROHIBITED);
    EXPECT_FALSE(m_MainWindow.isVisible());

    Item(*pItem, QStringLiteral("Show"))->trigger();
    EXPECT_EQ(GetActivationPolicy(), ACTIVATION_REGULAR);
    EXPECT_EQ(m_nShowMainWindow, 1);
    EXPECT_TRUE(m_MainWindow.isVisible());
}

TEST_F(MenuBarItemTest, MenuBarAndDockClosingMainWindowKeepsPolicy)
{
    auto pItem = Make(1);
    m_MainWindow.close();
    EXPECT_EQ(GetActivationPolicy(), ACTIVATION_REGULAR);
}

TEST_F(MenuBarItemTest, HideLeavesOnlyTheTrayItem)
{
    // Hide acts the same in both tray modes: the window hides and the policy becomes prohibited.
    for (uint32_t nMode : {1u, 2u}) {
        SCOPED_TRACE(nMode);
        m_MainWindow.show();
        auto pItem = Make(nMode);
        Item(*pItem, QStringLiteral("Hide"))->trigger();
        EXPECT_EQ(GetActivationPolicy(), ACTIVATION_PROHIBITED);
        EXPECT_FALSE(m_MainWindow.isVisible());
        // The policy outlives the item, so it is put back to regular before the next mode runs.
        ShowAppInDock(&m_MainWindow);
    }
}

TEST_F(MenuBarItemTest, LogoutNoticeBringsMenuBarOnlyAppBack)
{
    auto pItem = Make(2);
    Item(*pItem, QStringLiteral("Hide"))->trigger();
    ASSERT_EQ(GetActivationPolicy(), ACTIVATION_PROHIBITED);
    pItem->SystemLogoutNotice();
    EXPECT_EQ(GetActivationPolicy(), ACTIVATION_REGULAR);
}

TEST_F(MenuBarItemTest, QuitRunsTheNormalTermination)
{
    auto pItem = Make(1);
    Item(*pItem, QStringLiteral("Quit"))->trigger();
    EXPECT_EQ(m_nQuit, 1);
    EXPECT_EQ(m_nShowMainWindow, 0);
}

TEST_F(MenuBarItemTest, SwitchingFromMenuBarOnlyToDockOnlyDropsObserversAndKeepsPolicy)
{
    auto pItem = Make(2);
    Item(*pItem, QStringLiteral("Hide"))->trigger();
    pItem = Make(0);  // what the delegate's reset does for "Window Only (default)"
    EXPECT_EQ(pItem, nullptr);
    EXPECT_EQ(GetActivationPolicy(), ACTIVATION_PROHIBITED) << "the switch alone changes nothing";
    // The policy is restored by hand, then the window is closed again. This checks that the
    // destroyed tray-only item left no close observer that would lower the policy.
    ShowAppInDock(&m_MainWindow);
    m_MainWindow.show();
    m_MainWindow.close();
    EXPECT_EQ(GetActivationPolicy(), ACTIVATION_REGULAR) << "no observer may remain on the window";
}

// Without a tray the item cannot be reached: hiding the main window would strand the user.
TEST_F(MenuBarItemTest, WithoutSystemTrayMainWindowIsNeverHidden)
{
    // The scripted services now report no tray, which the item reads when it is created.
    m_Services.m_bTrayAvailable = false;
    auto pItem = Make(2);
    EXPECT_FALSE(pItem->IsTrayAvailable());
    EXPECT_FALSE(pItem->GetStatusItem()->isVisible());
    Item(*pItem, QStringLiteral("Hide"))->trigger();
    EXPECT_TRUE(m_MainWindow.isVisible());
    EXPECT_EQ(GetActivationPolicy(), ACTIVATION_REGULAR);
    // Even a direct request for the prohibited policy leaves the window shown here.
    SetActivationPolicy(ACTIVATION_PROHIBITED, &m_MainWindow, false);
    EXPECT_TRUE(m_MainWindow.isVisible());
}

TEST_F(MenuBarItemTest, RealDesktopServicesReportTrayAsQtSeesIt)
{
    CQtUiServices services;
    MenuBarItem item(true, &m_MainWindow, services, {});
    // With the platform services, the tray flag and the status item's visibility follow whatever
    // Qt reports on the test machine. The test therefore holds with or without a tray.
    EXPECT_EQ(item.IsTrayAvailable(), QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_EQ(item.GetStatusItem()->isVisible(), QSystemTrayIcon::isSystemTrayAvailable());
    item.GetMenu()->actions().front()->trigger();  // "Show" without a delegate action
    EXPECT_EQ(GetActivationPolicy(), ACTIVATION_REGULAR);
}

}  // namespace
