// The running application with its main window and its own GUI: a SABA played by the unit
// emulator is found by discovery, the profile editor is opened from the Window menu, and a
// monitor built there by the editor's own menu items and typed names shows up as a strip in the
// main window's monitor section.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "app/profile/CProfileManager.h"
#include "app/ui/monconf/MonCntlConf.h"
#include "gui/host/GuiMaster.h"
#include "gui/host/VstEditor.h"
#include "gui/monitor/MonStrip.h"
#include "gui/monitor/MonView.h"
#include "tests/support/WaitUntil.h"
#include "tests/ui_app/AppWithUnitsFixture.h"

namespace {

const SEmulatedUnit kMainUnit{"SABA", "E2EM001", "Main", 4, "127.0.0.1"};

class ProfileEditorStrip : public AppWithUnitsFixture {
protected:
    void SetUp() override
    {
        AppDelegateFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartUnits({kMainUnit}));
    }
    // The application's own GUI root; no MIDI, no EuCon.
    void LaunchWithGui()
    {
        AppDelegate::SEnv env = MakeEnv();
        env.core.fnGuiFactory = nullptr;
        m_pDelegate = std::make_unique<AppDelegate>(std::move(env));
        m_pDelegate->WillFinishLaunching();
        m_pDelegate->DidFinishLaunching();
    }
    CProfileManager* Prof() const { return m_pDelegate->GetMainWindow()->GetProfileManager(); }
    CMonView* View() const
    {
        auto* pGui = dynamic_cast<CVlGuiMaster*>(m_pDelegate->GetMainWindow()->GetGuiMaster());
        CVstEditor* pEd = pGui ? pGui->GetEditor() : nullptr;
        return pEd ? dynamic_cast<CMonView*>(pEd->GetSection(SECTION_MONITOR)) : nullptr;
    }
    static void ProcessEvents()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Right-clicks the outline's row (-1 below the rows) and picks the item; false when it is
    // missing or disabled.
    bool Pick(int row, const QString& title)
    {
        m_pConf->GroupList->ContextClickRow(row);
        ProcessEvents();
        std::function<QAction*(QMenu*)> find = [&](QMenu* m) -> QAction* {
            for (QAction* x : m->actions()) {
                if (x->text() == title)
                    return x;
                if (QAction* y = x->menu() ? find(x->menu()) : nullptr)
                    return y;
            }
            return nullptr;
        };
        QAction* a = find(m_pConf->GroupMenu);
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
    // The outline row of a monitor's "Outputs" line.
    int OutputsRow(uint32_t mon) const
    {
        GroupObj* pMon = m_pConf->m_pRoot ? m_pConf->m_pRoot->IsChild(mon, true) : nullptr;
        for (int i = 0; pMon && i < pMon->ChildCount(); ++i) {
            if (pMon->GroupChild(i)->nGrID == mon)
                return m_pConf->GroupList->RowOfNode(pMon->GroupChild(i));
        }
        return -2;
    }
    static std::vector<std::string> Texts(CButArr* pArr)
    {
        std::vector<std::string> v;
        for (uint32_t i = 0; pArr && i < pArr->GetNumButtons(); ++i)
            v.push_back(pArr->GetButton(i)->GetOffText());
        return v;
    }

    MonCntlConf* m_pConf = nullptr;
};

TEST_F(ProfileEditorStrip, MonitorWithTwoOutputSetsBuiltInTheEditor_IsAStripInTheMonitorSection)
{
    LaunchWithGui();
    ASSERT_NO_FATAL_FAILURE(Connect(kMainUnit));
    ASSERT_TRUE(WaitUntil([&] { return View() != nullptr; })) << "the main window shows no monitor section";
    EXPECT_TRUE(View()->GetStrips().empty());

    QAction* pEntry = MenuEntry(QStringLiteral("Monitor Profile..."));
    ASSERT_NE(pEntry, nullptr);
    pEntry->trigger();
    m_pConf = qobject_cast<MonCntlConf*>(m_pDelegate->GetProfileEditor());
    ASSERT_NE(m_pConf, nullptr);
    ASSERT_TRUE(m_pConf->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return m_pConf->SelectUnitPopUp->count() == 1; }));

    // The unit becomes the main unit and the monitor is switched on, from the editor.
    emit m_pConf->SelectUnitPopUp->activated(0);
    ProcessEvents();
    ASSERT_TRUE(m_pConf->m_bSelReady) << m_pConf->SelectUnitPopUp->currentText().toStdString();
    ASSERT_EQ(Prof()->GetGroups()->GetMainUnit(), Key(kMainUnit));
    m_pConf->EnableMonitorBox->click();
    ASSERT_TRUE(Prof()->IsMonitorEnabled(VL_PROFILE_MAIN));

    ASSERT_TRUE(Pick(-1, QStringLiteral("Add monitor")));
    ASSERT_TRUE(TypeName(QStringLiteral("Studio")));
    GROUP_DEF* pMon = Prof()->GetGroups()->GetGroupByNum(GROUP_TYPE_MONITOR, 0);
    ASSERT_TRUE(pMon);
    const uint32_t mon = pMon->grID;
    for (const char* name : {"Mains", "Nearfields"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Pick(OutputsRow(mon), QStringLiteral("Add new output")));
        ASSERT_TRUE(TypeName(QString::fromLatin1(name)));
    }
    pMon = Prof()->GetGroups()->GetGroup(mon, nullptr);
    ASSERT_TRUE(pMon);
    EXPECT_EQ(*pMon->name, L"Studio");
    ASSERT_EQ(pMon->numElems, 2u);

    // The section follows the profile's reports: one strip with both sets as output buttons.
    const std::vector<std::string> expected = {"Mains", "Nearfields"};
    EXPECT_TRUE(WaitUntil([&] {
        return View() && View()->GetStrips().size() == 1 &&
               Texts(View()->GetStrips()[0]->GetOutputButtons()) == expected;
    })) << (View() ? View()->GetStrips().size() : 0u) << " strips";
}

}  // namespace
