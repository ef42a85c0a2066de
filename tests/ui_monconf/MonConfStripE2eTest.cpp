// The editor and the main window's monitor section over one profile, as the application wires
// them: the unit emulator plays a SABA, the real inventory and profile sit under both. A monitor
// built in the editor by its own menu items and typed names shows up as a strip in the section.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "app/ui/monconf/MonCntlConf.h"
#include "app/ui/monconf/MonCntlHost.h"
#include "gui/host/VstEditor.h"
#include "gui/monitor/MonStrip.h"
#include "gui/monitor/MonView.h"
#include "tests/core_e2e/ProfileE2eFixture.h"
#include "tests/support/SizeGuiHost.h"
#include "tests/ui_devlist/DeviceListFixture.h"

namespace {

class MonConfStripE2e : public CProfileE2e {
protected:
    void TearDown() override
    {
        m_pConf.reset();
        m_pSection.reset();
        m_pWidget.reset();
        m_pConfHost.reset();
        CProfileE2e::TearDown();
    }
    // The main window's editor with its sections, then the profile editor.
    void OpenBoth()
    {
        m_pWidget = std::make_unique<QWidget>();
        m_pWidget->resize(1200, 600);
        m_pWidget->show();
        m_SizeHost.m_pWidget = m_pWidget.get();
        m_pSection = std::make_unique<CVstEditor>(&m_SizeHost, m_pInvent.get(), m_pProf.get(), ProgramSettings{});
        m_pSection->open(m_pWidget.get());
        m_pConfHost = std::make_unique<CMonCntlCoreHost>([this] { return m_pInvent.get(); },
                                                         [this] { return m_pProf.get(); });
        m_pConf = std::make_unique<MonCntlConf>(*m_pConfHost, m_Services);
        m_pConf->show();
    }
    bool PumpGui(const std::function<bool()>& cond)
    {
        return Pump([&] {
            m_pSection->idle();
            QApplication::processEvents();
            return cond();
        });
    }
    void ProcessEvents()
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
        QAction* a = nullptr;
        std::function<QAction*(QMenu*)> find = [&](QMenu* m) -> QAction* {
            for (QAction* x : m->actions()) {
                if (x->text() == title)
                    return x;
                if (x->menu()) {
                    if (QAction* y = find(x->menu()))
                        return y;
                }
            }
            return nullptr;
        };
        a = find(m_pConf->GroupMenu);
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
        pEdit->setText(text);
        QTest::keyClick(pEdit, Qt::Key_Return);
        ProcessEvents();
        return true;
    }
    // The row of a monitor's "Outputs" line.
    int OutputsRow(uint32_t mon)
    {
        GroupObj* pMon = m_pConf->m_pRoot ? m_pConf->m_pRoot->IsChild(mon, true) : nullptr;
        for (int i = 0; pMon && i < pMon->ChildCount(); ++i) {
            if (pMon->GroupChild(i)->nGrID == mon)
                return m_pConf->GroupList->RowOfNode(pMon->GroupChild(i));
        }
        return -2;
    }
    CMonView* View() const { return dynamic_cast<CMonView*>(m_pSection->GetSection(SECTION_MONITOR)); }
    static std::vector<std::string> Texts(CButArr* pArr)
    {
        std::vector<std::string> v;
        for (uint32_t i = 0; pArr && i < pArr->GetNumButtons(); ++i)
            v.push_back(pArr->GetButton(i)->GetOffText());
        return v;
    }

    CSizeGuiHost m_SizeHost;
    std::unique_ptr<QWidget> m_pWidget;
    std::unique_ptr<CVstEditor> m_pSection;
    std::unique_ptr<CMonCntlCoreHost> m_pConfHost;
    CRecordingUiServices m_Services;
    std::unique_ptr<MonCntlConf> m_pConf;
};

TEST_F(MonConfStripE2e, MonitorWithTwoOutputSetsBuiltInTheEditor_IsAStripInTheMonitorSection)
{
    ASSERT_NO_FATAL_FAILURE(StartUnits({{"SABA", "E2EM001", "Main", 4, "127.0.0.1"}}));
    OpenBoth();
    ASSERT_TRUE(PumpGui([&] { return m_pConf->SelectUnitPopUp->count() == 1; }));
    EXPECT_TRUE(View() == nullptr || View()->GetStrips().empty());

    // The unit becomes the main unit, the monitor is switched on, all from the editor.
    emit m_pConf->SelectUnitPopUp->activated(0);
    ProcessEvents();
    ASSERT_TRUE(m_pConf->m_bSelReady) << m_pConf->SelectUnitPopUp->currentText().toStdString();
    ASSERT_EQ(m_pProf->GetGroups()->GetMainUnit(), L"E2EM001");
    m_pConf->EnableMonitorBox->click();
    ASSERT_TRUE(m_pProf->IsMonitorEnabled(VL_PROFILE_MAIN));

    ASSERT_TRUE(Pick(-1, QStringLiteral("Add monitor")));
    ASSERT_TRUE(TypeName(QStringLiteral("Studio")));
    GROUP_DEF* pMon = m_pProf->GetGroups()->GetGroupByNum(GROUP_TYPE_MONITOR, 0);
    ASSERT_TRUE(pMon);
    const uint32_t mon = pMon->grID;
    for (const char* name : {"Mains", "Nearfields"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Pick(OutputsRow(mon), QStringLiteral("Add new output")));
        ASSERT_TRUE(TypeName(QString::fromLatin1(name)));
    }
    pMon = m_pProf->GetGroups()->GetGroup(mon, nullptr);
    ASSERT_TRUE(pMon);
    EXPECT_EQ(*pMon->name, L"Studio");
    ASSERT_EQ(pMon->numElems, 2u);

    // The section follows the profile's reports: one strip with both sets as output buttons.
    const std::vector<std::string> expected = {"Mains", "Nearfields"};
    EXPECT_TRUE(PumpGui([&] {
        return View() && View()->GetStrips().size() == 1 &&
               Texts(View()->GetStrips()[0]->GetOutputButtons()) == expected;
    })) << (View() ? View()->GetStrips().size() : 0u) << " strips";
}

}  // namespace
