#pragma once
// Acting on the profile editor's outlines and tables as a user does: right-click menus and typed
// cells.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QString>
#include <QTest>

#include "app/ui/monconf/MonCntlConf.h"

inline void ProcessEditorEvents()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The item of that title in the menu or any of its submenus.
inline QAction* FindAction(QMenu* pMenu, const QString& title)
{
    for (QAction* a : pMenu->actions()) {
        if (a->text() == title)
            return a;
        if (a->menu())
            if (QAction* p = FindAction(a->menu(), title))
                return p;
    }
    return nullptr;
}

// Right-clicks the row (-1 below the rows) and triggers the item of that title, looked for inside
// the submenu of that object name when one is given; false when it is missing or disabled.
template <class View>
bool PickIn(View* pView, int row, const QString& title, const QString& submenu = QString())
{
    pView->ContextClickRow(row);
    ProcessEditorEvents();
    QMenu* pMenu = submenu.isEmpty() ? pView->Menu() : pView->Menu()->template findChild<QMenu*>(submenu);
    QAction* a = pMenu ? FindAction(pMenu, title) : nullptr;
    pView->Menu()->hide();
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    ProcessEditorEvents();
    return true;
}

// Types into the cell editor the view has open and ends with Return; false when none is open.
inline bool TypeIntoOpenEditor(QAbstractItemView* pView, const QString& text)
{
    QLineEdit* pEdit = pView->viewport()->findChild<QLineEdit*>();
    if (!pEdit)
        return false;
    // What the cell held goes first, as when the user selects it all and deletes it.
    pEdit->selectAll();
    QTest::keyClick(pEdit, Qt::Key_Backspace);
    QTest::keyClicks(pEdit, text);
    QTest::keyClick(pEdit, Qt::Key_Return);
    ProcessEditorEvents();
    return true;
}

// The groups outline's row of a monitor's own line, or of its "Outputs" line; -2 when not shown.
inline int MonitorRow(MonCntlConf& conf, uint32_t mon, bool bOutputs)
{
    GroupObj* pMon = conf.m_pRoot ? conf.m_pRoot->IsChild(mon, true) : nullptr;
    if (pMon && !bOutputs)
        return conf.GroupList->RowOfNode(pMon);
    for (int i = 0; pMon && i < pMon->ChildCount(); ++i) {
        if (pMon->GroupChild(i)->nGrID == mon)
            return conf.GroupList->RowOfNode(pMon->GroupChild(i));
    }
    return -2;
}
