/*
 * Keeps the application's activation policy in one process-wide variable and builds the tray icon
 * whose menu changes it. SetActivationPolicy and ShowAppInDock overwrite that variable and hide or
 * raise the main window. The MenuBarItem constructor wires Show, Hide, Quit and a plain click on
 * the icon to them. In menu-bar-only mode it also wires a close-event filter on the main window
 * and the session's commitDataRequest. The Pimpl owns the menu, the icon and the observer, and the
 * destructor detaches the watchers and the icon before these are freed.
 */
#include "app/ui/shell/MenuBarItem.h"

#include <cstdio>

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include "app/ui/services/IVlUiServices.h"
#include "app/ui/shell/MenuBarItemTarget.h"
#include "data/AppIcon.h"

namespace {

// Process-wide, not per item: GetActivationPolicy reads it without any item, and every
// SetActivationPolicy or ShowAppInDock call overwrites it.
VL_ACTIVATION_POLICY g_eActivationPolicy = ACTIVATION_REGULAR;

// Watches the main window's closing (menu-bar-only mode).
class CWindowCloseObserver : public QObject {
public:
    // A null window installs no filter; the QPointer lets the destructor skip removal when the
    // window was deleted first.
    CWindowCloseObserver(QWidget* pWindow, std::function<void()> fnClosing)
        : m_pWindow(pWindow), m_fnClosing(std::move(fnClosing))
    {
        if (m_pWindow)
            m_pWindow->installEventFilter(this);
    }
    ~CWindowCloseObserver() override
    {
        if (m_pWindow)
            m_pWindow->removeEventFilter(this);
    }

protected:
    // Returns false so the close event still reaches the window; the callback runs before the
    // window handles it.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pWatched == m_pWindow && pEvent->type() == QEvent::Close && m_fnClosing)
            m_fnClosing();
        return false;
    }

private:
    QPointer<QWidget> m_pWindow;
    std::function<void()> m_fnClosing;
};

}  // namespace

void SetActivationPolicy(VL_ACTIVATION_POLICY ePolicy, QWidget* pMainWindow, bool bTrayAvailable)
{
    // Without a tray the request falls back to the regular policy and the window stays shown; the
    // message goes to stderr once per process, however often the request repeats.
    if (ePolicy == ACTIVATION_PROHIBITED && !bTrayAvailable) {
        // Hiding would leave nothing to bring the window back with.
        static bool bTold = false;
        if (!bTold) {
            bTold = true;
            std::fprintf(stderr,
                         "Velmar: this desktop has no system tray; the main window "
                         "stays shown in the \"Menu Bar Only\" mode.\n");
        }
        g_eActivationPolicy = ACTIVATION_REGULAR;
        return;
    }
    g_eActivationPolicy = ePolicy;
    // Regular or accessory only records the policy; nothing here shows a hidden window again.
    if (ePolicy == ACTIVATION_PROHIBITED && pMainWindow)
        pMainWindow->hide();
}

VL_ACTIVATION_POLICY GetActivationPolicy()
{
    return g_eActivationPolicy;
}

void ShowAppInDock(QWidget* pMainWindow)
{
    g_eActivationPolicy = ACTIVATION_REGULAR;
    // Only a window that is already visible is raised; showing a hidden one is left to the caller,
    // as the Show entry does through fnShowMainWindow.
    if (pMainWindow && pMainWindow->isVisible()) {
        pMainWindow->raise();
        pMainWindow->activateWindow();
    }
}

struct MenuBarItem::Pimpl {
    bool m_bMenuBarOnly = false;
    bool m_bTrayAvailable = false;
    QPointer<QWidget> m_pMainWindow;
    std::unique_ptr<QMenu> m_pMenu;
    std::unique_ptr<QSystemTrayIcon> m_pStatusItem;
    std::unique_ptr<CWindowCloseObserver> m_pWindowObserver;
    QMetaObject::Connection m_LogoutNotice;
};

MenuBarItem::MenuBarItem(bool bMenuBarOnly, QWidget* pMainWindow, IVlUiServices& services, SActions actions)
    : m_pImpl(std::make_unique<Pimpl>())
{
    Pimpl& impl = *m_pImpl;
    impl.m_bMenuBarOnly = bMenuBarOnly;
    impl.m_bTrayAvailable = services.IsSystemTrayAvailable();
    impl.m_pMainWindow = pMainWindow;

    impl.m_pStatusItem = std::make_unique<QSystemTrayIcon>();
    impl.m_pStatusItem->setObjectName(QStringLiteral("StatusItem"));
    impl.m_pStatusItem->setIcon(VlAppIcon());
    impl.m_pStatusItem->setToolTip(QStringLiteral("Velmar"));

    impl.m_pMenu = std::make_unique<QMenu>();
    impl.m_pMenu->setObjectName(QStringLiteral("StatusItemMenu"));
    // The lambdas hold a QPointer, so a deleted main window reaches SetActivationPolicy and
    // ShowAppInDock as null, which both skip.
    QPointer<QWidget> pWindow(pMainWindow);
    // Captured by value: the tray availability as read once at construction.
    const bool bTray = impl.m_bTrayAvailable;
    auto* pShow = MenuBarItemTarget::itemWithTitle(
        "Show",
        [pWindow, fnShow = actions.fnShowMainWindow] {
            // Runs first, so the policy is already regular when fnShowMainWindow runs.
            ShowAppInDock(pWindow);
            if (fnShow)
                fnShow();
        },
        impl.m_pMenu.get());
    pShow->setObjectName(QStringLiteral("ShowItem"));
    auto* pHide = MenuBarItemTarget::itemWithTitle(
        "Hide", [pWindow, bTray] { SetActivationPolicy(ACTIVATION_PROHIBITED, pWindow, bTray); },
        impl.m_pMenu.get());
    pHide->setObjectName(QStringLiteral("HideItem"));
    auto* pQuit = MenuBarItemTarget::itemWithTitle(
        "Quit",
        [fnQuit = actions.fnQuit] {
            if (fnQuit)
                fnQuit();
        },
        impl.m_pMenu.get());
    pQuit->setObjectName(QStringLiteral("QuitItem"));
    impl.m_pMenu->addAction(pShow);
    impl.m_pMenu->addAction(pHide);
    impl.m_pMenu->addSeparator();
    impl.m_pMenu->addAction(pQuit);
    impl.m_pStatusItem->setContextMenu(impl.m_pMenu.get());
    // A click on the item itself shows the window, as "Show" does.
    QObject::connect(impl.m_pStatusItem.get(), &QSystemTrayIcon::activated, pShow,
                     [pShow](QSystemTrayIcon::ActivationReason eReason) {
                         // Only a plain click; the context-menu, double-click and middle-click
                         // reasons do nothing here.
                         if (eReason == QSystemTrayIcon::Trigger)
                             pShow->trigger();
                     });
    // Without a tray the icon and menu are still built but never shown.
    if (impl.m_bTrayAvailable)
        impl.m_pStatusItem->show();

    if (bMenuBarOnly) {
        // Closing the main window hides it through the same policy change as the Hide entry.
        impl.m_pWindowObserver = std::make_unique<CWindowCloseObserver>(
            pMainWindow, [pWindow, bTray] { SetActivationPolicy(ACTIVATION_PROHIBITED, pWindow, bTray); });
        // Only under a QGuiApplication; with a plain core application no logout notice is
        // connected.
        if (auto* pApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            impl.m_LogoutNotice = QObject::connect(pApp, &QGuiApplication::commitDataRequest,
                                                   impl.m_pMenu.get(), [this] { SystemLogoutNotice(); });
    }
}

MenuBarItem::~MenuBarItem()
{
    // The watchers go first, so no logout notice or close event runs a callback while the rest of
    // the item is torn down.
    QObject::disconnect(m_pImpl->m_LogoutNotice);
    m_pImpl->m_pWindowObserver.reset();
    // The icon disappears and drops its reference to the menu before the Pimpl's members are
    // freed.
    m_pImpl->m_pStatusItem->hide();
    m_pImpl->m_pStatusItem->setContextMenu(nullptr);
}

bool MenuBarItem::IsMenuBarOnly() const
{
    return m_pImpl->m_bMenuBarOnly;
}

bool MenuBarItem::IsTrayAvailable() const
{
    return m_pImpl->m_bTrayAvailable;
}

QSystemTrayIcon* MenuBarItem::GetStatusItem() const
{
    return m_pImpl->m_pStatusItem.get();
}

QMenu* MenuBarItem::GetMenu() const
{
    return m_pImpl->m_pMenu.get();
}

bool MenuBarItem::IsObserving() const
{
    // Always true in menu-bar-only mode, because the observer is created there; the logout
    // connection alone may be missing.
    return m_pImpl->m_pWindowObserver != nullptr || bool(m_pImpl->m_LogoutNotice);
}

void MenuBarItem::SystemLogoutNotice()
{
    if (m_pImpl->m_bMenuBarOnly)
        ShowAppInDock(m_pImpl->m_pMainWindow);
}

std::unique_ptr<MenuBarItem> CreateMenuBarItem(uint32_t nDockAndMenuBar, QWidget* pMainWindow,
                                               IVlUiServices& services, MenuBarItem::SActions actions)
{
    // Example: 0 or 3 yields null, 1 an item with bMenuBarOnly false, 2 one with true.
    if (nDockAndMenuBar != 1 && nDockAndMenuBar != 2)
        return nullptr;
    return std::make_unique<MenuBarItem>(nDockAndMenuBar == 2, pMainWindow, services, std::move(actions));
}
