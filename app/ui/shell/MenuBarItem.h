#pragma once
// The tray item of the modes "Menu Bar and Dock" (1) and "Menu Bar Only" (2) of the preference
// "DockAndMenuBar", with the menu "Show", "Hide", "Quit".
//
// The desktop has no Dock: the application's presence there is the main window. "Hide" and,
// in menu-bar-only mode, closing the main window leave only the tray item (the main window is
// hidden); ShowAppInDock brings the main window back to the front. In menu-bar-only mode the
// desktop's logout notice brings the application back first, so its save questions are seen.
// Where the desktop has no system tray the item cannot be reached: the main window is then
// never hidden by these rules, and IsTrayAvailable says so. Main thread only.
#include <functional>
#include <memory>

class IVlUiServices;
class QMenu;
class QSystemTrayIcon;
class QWidget;

// The application's presence: 0 regular (main window may show), 2 only in the tray.
enum VL_ACTIVATION_POLICY {
    ACTIVATION_REGULAR = 0,
    ACTIVATION_ACCESSORY = 1,
    ACTIVATION_PROHIBITED = 2
};

// Records the policy; ACTIVATION_PROHIBITED hides the main window unless no tray exists.
void SetActivationPolicy(VL_ACTIVATION_POLICY ePolicy, QWidget* pMainWindow, bool bTrayAvailable);
VL_ACTIVATION_POLICY GetActivationPolicy();

// Policy regular, then the main window (when shown) raised and activated.
void ShowAppInDock(QWidget* pMainWindow);

class MenuBarItem {
public:
    struct SActions {
        std::function<void()> fnShowMainWindow;  // the delegate's ShowMainWindow
        std::function<void()> fnQuit;            // the application's normal termination
    };

    MenuBarItem(bool bMenuBarOnly, QWidget* pMainWindow, IVlUiServices& services, SActions actions);
    ~MenuBarItem();
    MenuBarItem(const MenuBarItem&) = delete;
    MenuBarItem& operator=(const MenuBarItem&) = delete;

    bool IsMenuBarOnly() const;
    // False where the desktop shows no tray: the item exists but cannot be seen.
    bool IsTrayAvailable() const;
    QSystemTrayIcon* GetStatusItem() const;
    QMenu* GetMenu() const;
    // Whether the main window's closing and the logout notice are watched (menu-bar-only mode).
    bool IsObserving() const;
    // What the desktop's logout notice runs (menu-bar-only mode): the application comes back.
    void SystemLogoutNotice();

private:
    struct Pimpl;
    std::unique_ptr<Pimpl> m_pImpl;
};

// The item for a "DockAndMenuBar" value: none for 0 (and unknown values), one for 1 and 2.
std::unique_ptr<MenuBarItem> CreateMenuBarItem(uint32_t nDockAndMenuBar, QWidget* pMainWindow,
                                               IVlUiServices& services, MenuBarItem::SActions actions);
