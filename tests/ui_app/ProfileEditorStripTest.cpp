// The running application with its main window and its own GUI: a SABA played by the unit
// emulator is found by discovery, the profile editor is opened from the Window menu, and a
// monitor built there by the editor's own menu items and typed names shows up as a strip in the
// main window's monitor section.
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>

#include "gui/monitor/MonStrip.h"
#include "tests/support/WaitUntil.h"
#include "tests/ui_app/AppWithGuiFixture.h"
#include "tests/ui_monconf/EditorUser.h"

namespace {

const SEmulatedUnit kEditorMainUnit{"SABA", "E2EM001", "Main", 4, "127.0.0.1"};

class ProfileEditorStrip : public AppWithGuiFixture {
protected:
    void SetUp() override
    {
        AppDelegateFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartUnits({kEditorMainUnit}));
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
    ASSERT_NO_FATAL_FAILURE(Connect(kEditorMainUnit));
    ASSERT_TRUE(WaitUntil([&] { return MonitorSection() != nullptr; }))
        << "the main window shows no monitor section";
    EXPECT_TRUE(MonitorSection()->GetStrips().empty());

    m_pConf = OpenProfileEditor();
    ASSERT_NE(m_pConf, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return m_pConf->SelectUnitPopUp->count() == 1; }));

    // The unit becomes the main unit and the monitor is switched on, from the editor.
    emit m_pConf->SelectUnitPopUp->activated(0);
    ProcessEditorEvents();
    ASSERT_TRUE(m_pConf->m_bSelReady) << m_pConf->SelectUnitPopUp->currentText().toStdString();
    ASSERT_EQ(Prof()->GetGroups()->GetMainUnit(), Key(kEditorMainUnit));
    m_pConf->EnableMonitorBox->click();
    ASSERT_TRUE(Prof()->IsMonitorEnabled(VL_PROFILE_MAIN));

    ASSERT_TRUE(PickIn(m_pConf->GroupList, -1, QStringLiteral("Add monitor")));
    ASSERT_TRUE(TypeIntoOpenEditor(m_pConf->GroupList, QStringLiteral("Studio")));
    GROUP_DEF* pMon = Prof()->GetGroups()->GetGroupByNum(GROUP_TYPE_MONITOR, 0);
    ASSERT_TRUE(pMon);
    const uint32_t mon = pMon->grID;
    for (const char* name : {"Mains", "Nearfields"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(
            PickIn(m_pConf->GroupList, MonitorRow(*m_pConf, mon, true), QStringLiteral("Add new output")));
        ASSERT_TRUE(TypeIntoOpenEditor(m_pConf->GroupList, QString::fromLatin1(name)));
    }
    pMon = Prof()->GetGroups()->GetGroup(mon, nullptr);
    ASSERT_TRUE(pMon);
    EXPECT_EQ(*pMon->name, L"Studio");
    ASSERT_EQ(pMon->numElems, 2u);

    // The section follows the profile's reports: one strip with both sets as output buttons.
    const std::vector<std::string> expected = {"Mains", "Nearfields"};
    EXPECT_TRUE(WaitUntil([&] {
        return MonitorSection() && MonitorSection()->GetStrips().size() == 1 &&
               Texts(MonitorSection()->GetStrips()[0]->GetOutputButtons()) == expected;
    })) << (MonitorSection() ? MonitorSection()->GetStrips().size() : 0u)
        << " strips";
}

}  // namespace
