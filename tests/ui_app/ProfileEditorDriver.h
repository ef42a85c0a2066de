#pragma once
// Drives the application's profile editor as a user does: right-clicks in its group outline,
// picks menu items, types names.
#include <functional>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "app/ui/monconf/MonCntlConf.h"

class CProfileEditorDriver {
public:
    explicit CProfileEditorDriver(MonCntlConf* pConf) : m_pConf(pConf) {}

    static void ProcessEvents()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Right-clicks the outline's row (-1 below the rows) and picks the item, inside the submenu
    // of that object name when one is given; false when it is missing or disabled.
    bool Pick(int row, const QString& title, const QString& submenu = QString())
    {
        m_pConf->GroupList->ContextClickRow(row);
        ProcessEvents();
        std::function<QAction*(QMenu*, bool)> find = [&](QMenu* m, bool bInside) -> QAction* {
            bInside = bInside || submenu.isEmpty() || m->objectName() == submenu;
            for (QAction* x : m->actions()) {
                if (bInside && !x->menu() && x->text() == title)
                    return x;
                if (QAction* y = x->menu() ? find(x->menu(), bInside) : nullptr)
                    return y;
            }
            return nullptr;
        };
        QAction* a = find(m_pConf->GroupMenu, false);
        m_pConf->GroupMenu->hide();
        if (!a || !a->isEnabled())
            return false;
        a->trigger();
        ProcessEvents();
        return true;
    }
    // Types the name into the outline's open name editor and ends with Return.
    bool TypeName(const QString& text)
    {
        QLineEdit* pEdit = m_pConf->GroupList->viewport()->findChild<QLineEdit*>();
        if (!pEdit)
            return false;
        pEdit->selectAll();
        QTest::keyClicks(pEdit, text);
        QTest::keyClick(pEdit, Qt::Key_Return);
        ProcessEvents();
        return true;
    }
    // The outline row of a monitor's own line, or of its "Outputs" line; -2 when not shown.
    int MonitorRow(uint32_t mon, bool bOutputs) const
    {
        GroupObj* pMon = m_pConf->m_pRoot ? m_pConf->m_pRoot->IsChild(mon, true) : nullptr;
        if (pMon && !bOutputs)
            return m_pConf->GroupList->RowOfNode(pMon);
        for (int i = 0; pMon && i < pMon->ChildCount(); ++i) {
            if (pMon->GroupChild(i)->nGrID == mon)
                return m_pConf->GroupList->RowOfNode(pMon->GroupChild(i));
        }
        return -2;
    }

private:
    MonCntlConf* m_pConf;
};
