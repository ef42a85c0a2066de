#pragma once
// A menu entry that runs a function when chosen.
#include <functional>

#include <QAction>

class MenuBarItemTarget : public QAction {
    Q_OBJECT
public:
    // pcTitle is UTF-8.
    static MenuBarItemTarget* itemWithTitle(const char* pcTitle, std::function<void()> fnCallback,
                                            QObject* pParent);

public slots:
    void menuItemClicked();

private:
    MenuBarItemTarget(const QString& title, std::function<void()> fnCallback, QObject* pParent);

    std::function<void()> m_fnCallback;
};
