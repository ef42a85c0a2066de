/*
 * Turns a UTF-8 title and a function into a QAction that calls the function each time the action
 * is triggered.
 */
#include "app/ui/shell/MenuBarItemTarget.h"

MenuBarItemTarget* MenuBarItemTarget::itemWithTitle(const char* pcTitle, std::function<void()> fnCallback,
                                                    QObject* pParent)
{
    return new MenuBarItemTarget(QString::fromUtf8(pcTitle), std::move(fnCallback), pParent);
}

MenuBarItemTarget::MenuBarItemTarget(const QString& title, std::function<void()> fnCallback, QObject* pParent)
    : QAction(title, pParent), m_fnCallback(std::move(fnCallback))
{
    // Connected to itself, so a trigger from code, as the tray icon's click does, also runs the
    // callback.
    connect(this, &QAction::triggered, this, &MenuBarItemTarget::menuItemClicked);
}

void MenuBarItemTarget::menuItemClicked()
{
    // A copy: the callback may delete the menu and this entry with it.
    const std::function<void()> fnCallback = m_fnCallback;
    if (fnCallback)
        fnCallback();
}
