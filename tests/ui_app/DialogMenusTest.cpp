// The dialogs the delegate's menus open.
#include <QAction>
#include <QComboBox>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include "app/ui/clone/CloneSettings.h"
#include "tests/ui_app/AppDelegateFixture.h"

namespace {

class DialogMenus : public AppDelegateFixture {
protected:
    // The menu entry with this text, anywhere in the menu bar.
    QAction* MenuEntry(const QString& text) const
    {
        auto* pWindow = qobject_cast<QMainWindow*>(m_pDelegate->GetMainWindowWidget());
        for (QAction* pMenu : pWindow->menuBar()->actions())
            for (QAction* pAction : pMenu->menu() ? pMenu->menu()->actions() : QList<QAction*>())
                if (pAction->text() == text)
                    return pAction;
        return nullptr;
    }
};

}  // namespace

TEST_F(DialogMenus, CloneSettingsAsksForASettingsFileToCloneFrom)
{
    LaunchFully();
    QAction* pEntry = MenuEntry(QStringLiteral("Clone Settings..."));
    ASSERT_NE(pEntry, nullptr);
    pEntry->trigger();
    CloneSettings* pDialog = m_pDelegate->GetCloneSettings();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->TargetPopUp()->count(), 0);  // no units

    pDialog->CloneFromFileButton()->click();
    m_Services.m_qPanelAnswers.push_back(QString());  // cancelled
    pDialog->OpenFileButton()->click();
    ASSERT_EQ(m_Services.m_vPanels.size(), 1u);
    EXPECT_FALSE(m_Services.m_vPanels[0].bSave);
    EXPECT_EQ(m_Services.m_vPanels[0].caption, QStringLiteral("Select a Settings file to clone from"));
    pEntry->trigger();
    EXPECT_EQ(m_pDelegate->GetCloneSettings(), pDialog);  // one dialog
}
