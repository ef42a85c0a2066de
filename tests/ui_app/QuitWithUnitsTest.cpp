// Quitting the program while units are connected and the profile is built on one of them: the
// core lets go of everything in its one teardown order and every unit sees its connection close.
// Run it under AddressSanitizer (scripts/sanitize.sh asan test_ui_app_units) to catch a step
// that reaches an object an earlier step freed.
#include <csignal>

#include <algorithm>
#include <string>
#include <vector>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPushButton>

#include "app/core/VlPreferences.h"
#include "app/ui/devices/DeviceList.h"
#include "app/ui/firmware/FlashProg.h"
#include "app/ui/shell/QuitSignals.h"
#include "tests/ui_app/AppWithUnitsFixture.h"

namespace {

const SEmulatedUnit kQuitMainUnit{"SABA", "E2EQ001", "Control Room", 4, "127.0.0.1"};
const SEmulatedUnit kOtherUnit{"SABA", "E2EQ002", "Machine Room", 5, "127.0.0.2"};

class QuitWithUnits : public AppWithUnitsFixture {
protected:
    void SetUp() override
    {
        AppDelegateFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartUnits({kQuitMainUnit, kOtherUnit}));
    }

    // The stereo monitor on the main unit, switched on, so the monitor processing follows that
    // unit's parameters until the end.
    void BuildProfile()
    {
        ASSERT_NO_FATAL_FAILURE(BuildStereoMonitor(kQuitMainUnit));
        CProfileManager* pProf = m_pDelegate->GetMainWindow()->GetProfileManager();
        ASSERT_EQ(pProf->EnableMonitor(VL_PROFILE_MAIN, true, false), VL_OK);
    }

    // The core's teardown steps in the order they were heard.
    std::vector<std::string> CoreTeardown() const
    {
        std::vector<std::string> v;
        for (const std::string& step : m_vTrace)
            if (step.rfind("core-", 0) == 0)
                v.push_back(step);
        return v;
    }
};

const SEmulatedUnit kFirmwareUnit{"KALO", "E2EF001", "Booth", 6, "127.0.0.3"};

// A firmware update that the unit stopped answering after its tenth record, so it stays under way.
class QuitDuringFirmwareUpdate : public AppWithUnitsFixture {
protected:
    void SetUp() override
    {
        AppDelegateFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartUnits({kFirmwareUnit}));
    }
    CUnitSim& Sim() const { return *m_vSims.front(); }
    size_t Programming() const
    {
        size_t n = 0;
        for (const SUnitSimReceived& r : Sim().GetReceived(0))
            if (!r.udp && r.text.rfind("&sprog", 0) == 0)
                ++n;
        return n;
    }
    bool Ended() const
    {
        const auto v = Sim().GetReceived(0);
        return std::any_of(v.begin(), v.end(),
                           [](const SUnitSimReceived& r) { return r.text == "&sprog,2"; });
    }
    void StartUpdate()
    {
        LaunchFully();
        ASSERT_NO_FATAL_FAILURE(Connect(kFirmwareUnit));
        VlPref::WriteInt(VlPref::kSaveProfile, 2);
        VlPref::WriteInt(VlPref::kSaveSettings, 2);
        m_pDelegate->OpenDeviceList();
        DeviceList* pList = m_pDelegate->GetDeviceList();
        ASSERT_TRUE(pList);
        ASSERT_TRUE(WaitUntil([&] { return pList->DevModel()->rowCount() == 1; }));
        pList->MenuNeedsUpdate(DeviceListModel::TABLE_DEVICE, 0);
        auto* pItem = pList->ContextMenu()->findChild<QAction*>(QStringLiteral("FirmwareUpdateItem"));
        ASSERT_TRUE(pItem && pItem->isEnabled());
        pItem->trigger();
        auto* pDialog = qobject_cast<FlashProg*>(pList->FirmwareUpdateDialog());
        ASSERT_TRUE(pDialog);

        std::string text = ";Type:KALO,Release:2.4.0.0\n";
        char line[48];
        for (uint32_t i = 0; i < 40; ++i) {
            std::snprintf(line, sizeof line, "S30D%08X0102030405060708AA\n", 0x10000 + 8 * i);
            text += line;
        }
        const QString path = PathOf(QStringLiteral("update.s19"));
        WriteFile(path, QByteArray::fromStdString(text));
        Sim().IgnoreWord(0, "sprog", -1, 11);
        m_Services.m_qPanelAnswers.push_back(path);
        m_Services.m_qAlertAnswers.push_back(1);  // change the firmware
        pDialog->FileButton()->click();
        ASSERT_TRUE(WaitUntil([&] { return Programming() == 12; }));
        m_Services.m_vAlerts.clear();
    }
};

}  // namespace

// Ctrl+Q during an update asks first, naming the unit; "No" keeps the program and the update,
// "Yes" quits and ends the update at the unit.
TEST_F(QuitDuringFirmwareUpdate, InteractiveQuitAsksAndEndsTheUpdateAtTheUnit)
{
    ASSERT_NO_FATAL_FAILURE(StartUpdate());
    QAction* pQuit = MenuEntry(QStringLiteral("Quit"));
    ASSERT_TRUE(pQuit);
    m_Services.m_qAlertAnswers.push_back(2);
    pQuit->trigger();
    ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
    EXPECT_EQ(m_Services.m_vAlerts[0].title, QStringLiteral("Quit"));
    EXPECT_TRUE(m_Services.m_vAlerts[0].text.startsWith(
        QStringLiteral("A firmware update of Booth (E2EF001) is in progress.")))
        << m_Services.m_vAlerts[0].text.toStdString();
    EXPECT_NE(m_pDelegate->GetMainWindow(), nullptr);
    EXPECT_FALSE(Ended());

    m_Services.m_qAlertAnswers.push_back(1);
    pQuit->trigger();
    EXPECT_EQ(m_Services.m_vAlerts.size(), 2u);
    EXPECT_EQ(m_pDelegate->GetMainWindow(), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return Ended(); }));
    EXPECT_EQ(Programming(), 13u);
}

// SIGTERM quits through the program's own path without a question: the update is ended at the
// unit before the core goes. SIGINT is heard the same way.
TEST_F(QuitDuringFirmwareUpdate, TerminationSignalEndsTheUpdateAtTheUnitWithoutAQuestion)
{
    ASSERT_NO_FATAL_FAILURE(StartUpdate());
    {
        CQuitSignals hearing([this] { m_pDelegate->QuitWithoutUser(); });
        ASSERT_TRUE(hearing.IsInstalled());
        ASSERT_EQ(std::raise(SIGTERM), 0);
        EXPECT_TRUE(WaitUntil([&] { return m_pDelegate->GetMainWindow() == nullptr; }));
    }
    EXPECT_TRUE(WaitUntil([&] { return Ended(); }));
    EXPECT_TRUE(m_Services.m_vAlerts.empty());

    int nHeard = 0;
    CQuitSignals hearing([&nHeard] { ++nHeard; });
    ASSERT_EQ(std::raise(SIGINT), 0);
    EXPECT_TRUE(WaitUntil([&] { return nHeard == 1; }));
}

TEST_F(QuitWithUnits, CoreLetsGoInItsOrderAndEveryUnitSeesItsConnectionClose)
{
    LaunchFully();
    ASSERT_NO_FATAL_FAILURE(Connect(kQuitMainUnit));
    ASSERT_NO_FATAL_FAILURE(Connect(kOtherUnit));
    ASSERT_NO_FATAL_FAILURE(BuildProfile());
    for (auto& pSim : m_vSims)
        ASSERT_EQ(pSim->GetConnectionCount(0), 1u);

    // The edited profile is left unsaved, as the policy says, and the program quits.
    VlPref::WriteInt(VlPref::kSaveProfile, 2);
    VlPref::WriteInt(VlPref::kSaveSettings, 2);
    ASSERT_TRUE(m_pDelegate->ShouldTerminate());
    m_pDelegate->WillTerminate();
    EXPECT_EQ(m_pDelegate->GetMainWindow(), nullptr);

    const std::vector<std::string> vExpected = {"core-watcher",   "core-units", "core-profile",
                                                "core-inventory", "core-setup", "core-discovery"};
    EXPECT_EQ(CoreTeardown(), vExpected);
    for (auto& pSim : m_vSims)
        EXPECT_TRUE(pSim->WaitForConnectionCount(0, 0, 5000)) << pSim->GetName(0);
    EXPECT_TRUE(m_Services.m_vAlerts.empty());
}
