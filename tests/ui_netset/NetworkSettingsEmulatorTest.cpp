// The network settings dialog opened from the device list of the whole shell, against the unit
// emulator: a connected unit with a Dante module and a Dante card, and a found but unconnected
// unit on the test namespace's veth pair that gets the network-settings broadcast.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "app/core/net/CNetInterfaces.h"
#include "app/ui/devices/DeviceList.h"
#include "app/ui/network/NetworkSettings.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/core_net/NetTestPeers.h"
#include "tests/ui_app/AppWithUnitsFixture.h"

namespace {

const QString kRestart = QStringLiteral(
    "The unit has to be restarted for the changes in network settings to take effect.\r\nDo you want to "
    "restart "
    "now?");

void Type(QLineEdit* pField, const QString& text)
{
    pField->selectAll();
    pField->insert(text);
}

SEmulatedUnit DanteUnit()
{
    SEmulatedUnit unit{"KALO", "E2EN001", "Stage Left", 3, "127.0.0.1"};
    unit.moduleSlots = CUnitSim::DefaultSlots("KALO", "", unit.serial);
    SUnitSimSlot card;
    card.hwStatus = 1;
    card.type = "7400701-01";  // the Dante card
    card.serial = "E2EN001C3";
    card.versions = {{"cardfw", "1.0.0.7"}};
    unit.moduleSlots.push_back({9, card});  // third option slot: Dante interface 3
    return unit;
}

class NetworkSettingsWithUnits : public AppWithUnitsFixture {
protected:
    // The Dante unit, holding these values ("word", "params") beforehand, launched and connected.
    void StartDanteUnit(const std::vector<std::pair<std::string, std::string>>& vValues)
    {
        ASSERT_NO_FATAL_FAILURE(StartUnits({m_Dante}));
        for (const auto& [word, params] : vValues)
            m_vSims[0]->SetValue(0, word, params);
        LaunchFully();
        ASSERT_NO_FATAL_FAILURE(Connect(m_Dante));
    }
    const SEmulatedUnit m_Dante = DanteUnit();
    // Opens the dialog from the device list's context menu on the device's row.
    NetworkSettings* OpenFor(const std::wstring& serial)
    {
        m_pDelegate->OpenDeviceList();
        DeviceList* pList = m_pDelegate->GetDeviceList();
        if (!pList)
            return nullptr;
        int row = -1;
        WaitUntil([&] {
            for (int r = 0; r < pList->DevModel()->rowCount(); ++r)
                if (pList->DeviceOfRow(r) && pList->DeviceOfRow(r)->serial == serial)
                    row = r;
            return row >= 0;
        });
        pList->MenuNeedsUpdate(DeviceListModel::TABLE_DEVICE, row);
        for (QAction* pAction : pList->ContextMenu()->actions())
            if (pAction->objectName() == QStringLiteral("NetworkSettingsItem") && pAction->isEnabled())
                pAction->trigger();
        return qobject_cast<NetworkSettings*>(pList->NetworkSettingsDialog());
    }
};

}  // namespace

// Listed interfaces, the unit's own name report, a Dante name sent alone, then the main address
// with the restart: the emulator receives exactly the changed values.
TEST_F(NetworkSettingsWithUnits, DanteUnitShowsItsInterfacesAndReceivesOnlyWhatChanged)
{
    const SEmulatedUnit& unit = m_Dante;
    // What the unit reports of its main port (it is reached on loopback all the same).
    ASSERT_NO_FATAL_FAILURE(StartDanteUnit({
        {"sip", "0,'192.168.1.10','255.255.255.0','192.168.1.1'"},
        {"sbkname", "'Walnut'"},
        {"sbkip", "0,'10.1.0.2','255.255.0.0','10.1.0.1','10.1.0.1'"},
        {"sbksecip", "0,'10.2.0.2','255.255.0.0','10.2.0.1','10.2.0.1'"},
        {"scdntname", "3,'Cedar'"},
        {"scdntip", "3,0,'10.1.3.2','255.255.0.0','10.1.0.1','10.1.0.1'"},
        {"scdntsecip", "3,1,'','','',''"},
    }));
    CUnitSim& sim = *m_vSims[0];
    NetworkSettings* pDialog = OpenFor(Key(unit));
    ASSERT_NE(pDialog, nullptr);
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->width(), 950);
    ASSERT_EQ(pDialog->SelectDnt()->count(), 2);
    EXPECT_EQ(pDialog->SelectDnt()->itemText(0), QStringLiteral("Main"));
    EXPECT_EQ(pDialog->SelectDnt()->itemText(1), QStringLiteral("Card 3"));
    EXPECT_EQ(pDialog->MainCpuIpAdd()->text(), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(pDialog->MainCpuGate()->text(), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(pDialog->DanteName()->text(), QStringLiteral("Walnut"));
    EXPECT_EQ(pDialog->DantePriIpAdd()->text(), QStringLiteral("10.1.0.2"));
    EXPECT_GT(pDialog->SwitchMode()->count(), 1);

    pDialog->SelectDnt()->setCurrentIndex(1);
    EXPECT_EQ(pDialog->DanteName()->text(), QStringLiteral("Cedar"));
    EXPECT_EQ(pDialog->DantePriIpAdd()->text(), QStringLiteral("10.1.3.2"));

    // The unit's own report of a name beyond ASCII, for the interface not shown.
    const QString utf8Name = QString::fromUtf8("Str\xC3\xB6me-\xE2\x82\xAC");
    sim.ReportValue(0, "sbkname", "'Str\xC3\xB6me-\xE2\x82\xAC'");
    uint32_t nName = 0;
    IVlParams* pParams = UnitOf(unit)->pVlParams;
    ASSERT_EQ(pParams->GetParamIndex(kPidDanteName, 0, &nName), PR_DONE);
    ASSERT_TRUE(WaitUntil([&] {
        std::wstring text;
        return pParams->GetParam(nName, nullptr, &text) == PR_DONE && text.size() == 11;
    }));
    pDialog->SelectDnt()->setCurrentIndex(0);
    EXPECT_EQ(pDialog->DanteName()->text(), utf8Name) << pDialog->DanteName()->text().toStdString();
    // The name rule refuses that name, but the unit gave it, not the user: the interface can be
    // left. A name the user types is checked, and the interface stays shown.
    pDialog->SelectDnt()->setCurrentIndex(1);
    EXPECT_EQ(pDialog->SelectDnt()->currentIndex(), 1);
    EXPECT_TRUE(m_Services.m_vAlerts.empty());
    pDialog->SelectDnt()->setCurrentIndex(0);
    EXPECT_EQ(pDialog->DanteName()->text(), utf8Name);
    Type(pDialog->DanteName(), QStringLiteral("my_unit"));
    pDialog->SelectDnt()->setCurrentIndex(1);
    EXPECT_EQ(pDialog->SelectDnt()->currentIndex(), 0);
    ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
    EXPECT_TRUE(m_Services.m_vAlerts[0].text.startsWith(
        QStringLiteral("Dante interface Main, Dante name:\nInvalid character entered")))
        << m_Services.m_vAlerts[0].text.toStdString();
    m_Services.m_vAlerts.clear();

    // A name alone goes out at once, without the restart question; the other name is left alone.
    Type(pDialog->DanteName(), QStringLiteral("Walnut-2"));
    pDialog->ApplyButton()->click();
    ASSERT_TRUE(m_Services.m_vAlerts.empty()) << m_Services.m_vAlerts[0].text.toStdString();
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_TRUE(WaitUntil([&] { return sim.GetValue(0, "gbkname", "") == "'Walnut-2'"; }))
        << sim.GetValue(0, "gbkname", "");
    EXPECT_EQ(sim.GetValue(0, "gcdntname", "3"), "3,'Cedar'");

    sim.ClearReceived(0);
    Type(pDialog->MainCpuIpAdd(), QStringLiteral("10.0.0.5"));
    Type(pDialog->MainCpuMask(), QStringLiteral("255.255.255.0"));
    Type(pDialog->MainCpuGate(), QStringLiteral("10.0.0.1"));
    m_Services.m_qAlertAnswers = {1};
    pDialog->ApplyButton()->click();
    ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
    EXPECT_EQ(m_Services.m_vAlerts[0].text, kRestart);
    EXPECT_TRUE(sim.WaitForReceived(0, "&sip,0,'10.0.0.5','255.255.255.0','10.0.0.1'", 10000));
    EXPECT_TRUE(sim.WaitForReceived(0, "&srestart", 10000));
    EXPECT_EQ(Invent()->FindDevInfo(Key(unit)), nullptr);
    for (const SUnitSimReceived& r : sim.GetReceived(0))
        EXPECT_EQ(r.text.find("name"), std::string::npos) << "no name sent again: " << r.text;
    EXPECT_TRUE(WaitUntil([&] { return m_pDelegate->GetDeviceList()->NetworkSettingsDialog() == nullptr; }));
}

// Apply of a changed main address is not held up by a Dante interface the user left alone: one
// the unit reports without addresses, a locked one whose name the name rule refuses, and an
// unlocked one whose reported name is refused but not touched. Nothing of Dante is sent.
TEST_F(NetworkSettingsWithUnits, UntouchedDanteInterfacesDoNotBlockTheMainAddress)
{
    const SEmulatedUnit& unit = m_Dante;
    ASSERT_NO_FATAL_FAILURE(StartDanteUnit({{"sip", "0,'192.168.1.10','255.255.255.0','192.168.1.1'"}}));
    CUnitSim& sim = *m_vSims[0];
    IVlParams* pParams = UnitOf(unit)->pVlParams;
    auto nameIs = [&](const std::wstring& name) {
        uint32_t index = 0;
        std::wstring text;
        return pParams->GetParamIndex(kPidDanteName, 0, &index) == PR_DONE &&
               pParams->GetParam(index, nullptr, &text) == PR_DONE && text == name;
    };
    const struct {
        const char* label;
        std::vector<std::pair<std::string, std::string>> reports;
        std::wstring name;
        bool bLocked;
    } cases[] = {
        {"no Dante addresses", {}, L"", false},
        {"locked, name from a digit", {{"sbkname", "'1stFloor'"}, {"gbklock", "1"}}, L"1stFloor", true},
        {"unlocked, name from a digit", {{"gbklock", "0"}}, L"1stFloor", false},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& [word, params] : c.reports)
            sim.ReportValue(0, word, params);
        ASSERT_TRUE(WaitUntil([&] { return nameIs(c.name); }));
        NetworkSettings* pDialog = OpenFor(Key(unit));
        ASSERT_NE(pDialog, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return pDialog->DanteName()->isEnabled() == !c.bLocked; }));
        EXPECT_EQ(pDialog->DantePriIpAdd()->text(), QString());
        m_Services.m_vAlerts.clear();
        m_Services.m_qAlertAnswers = {2};  // "No" to the restart
        sim.ClearReceived(0);
        const std::string address = "10.0.0." + std::to_string(5 + i++);
        Type(pDialog->MainCpuIpAdd(), QString::fromStdString(address));
        Type(pDialog->MainCpuMask(), QStringLiteral("255.255.255.0"));
        Type(pDialog->MainCpuGate(), QStringLiteral("10.0.0.1"));
        pDialog->ApplyButton()->click();
        ASSERT_EQ(m_Services.m_vAlerts.size(), 1u) << m_Services.m_vAlerts.back().text.toStdString();
        EXPECT_EQ(m_Services.m_vAlerts[0].text, kRestart);
        EXPECT_TRUE(sim.WaitForReceived(0, "&sip,0,'" + address + "','255.255.255.0','10.0.0.1'", 10000));
        EXPECT_TRUE(
            WaitUntil([&] { return m_pDelegate->GetDeviceList()->NetworkSettingsDialog() == nullptr; }));
        for (const SUnitSimReceived& r : sim.GetReceived(0))
            EXPECT_TRUE(r.text.find("bk") == std::string::npos && r.text.find("cdnt") == std::string::npos)
                << "no Dante value sent: " << r.text;
    }
}

// The window says which unit it edits; a unit that goes away while the restart question is open
// is not reached afterwards.
TEST_F(NetworkSettingsWithUnits, TitleNamesTheUnitAndTheRestartFindsTheUnitAgain)
{
    const SEmulatedUnit& unit = m_Dante;
    ASSERT_NO_FATAL_FAILURE(StartDanteUnit({{"sip", "0,'192.168.1.10','255.255.255.0','192.168.1.1'"},
                                            {"sbkname", "'Walnut'"},
                                            {"sbkip", "0,'10.1.0.2','255.255.0.0','10.1.0.1','10.1.0.1'"}}));
    CUnitSim& sim = *m_vSims[0];
    NetworkSettings* pDialog = OpenFor(Key(unit));
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("Network Settings - Stage Left (E2EN001)"));

    sim.ClearReceived(0);
    Type(pDialog->MainCpuIpAdd(), QStringLiteral("10.0.0.5"));
    Type(pDialog->MainCpuMask(), QStringLiteral("255.255.255.0"));
    Type(pDialog->MainCpuGate(), QStringLiteral("10.0.0.1"));
    // While the question is open the unit's connection is removed.
    m_Services.m_fnOnAlert = [this, &unit](const QString&) {
        m_Services.m_fnOnAlert = nullptr;
        Invent()->RemoveUnit(nullptr, Invent()->FindDevInfo(Key(unit)));
    };
    m_Services.m_qAlertAnswers = {1};
    pDialog->ApplyButton()->click();
    ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
    EXPECT_EQ(m_Services.m_vAlerts[0].text, kRestart);
    EXPECT_TRUE(sim.WaitForReceived(0, "&sip,0,'10.0.0.5'", 10000));
    // Once the removed unit's connection has closed at the unit, whatever went out on it has
    // arrived, and no other connection is there to carry the restart.
    ASSERT_TRUE(WaitUntil([&] { return sim.GetConnectionCount(0) == 0; }));
    for (const SUnitSimReceived& r : sim.GetReceived(0))
        EXPECT_NE(r.text.rfind("&srestart", 0), 0u) << "the removed unit got the restart";
}

// --- A found but unconnected unit -------------------------------------------------------------

class NetworkSettingsBroadcast : public NetworkSettingsWithUnits {
protected:
    void SetUp() override
    {
        AppDelegateFixture::SetUp();
        // At the far end of the veth pair.
        ASSERT_NO_FATAL_FAILURE(StartUnits({{"KALO", "123456", "Booth", 7, "10.77.0.2"}}));
        m_oUnitNet->fnInterfaces = CNetInterfaces::Only({"vlt0"});
    }
};

TEST_F(NetworkSettingsBroadcast, UnconnectedUnitGetsTheMainSettingsAndLeavesTheList)
{
    LaunchFully();
    SDevInfo reply = DiscoveryReplyOf(Unit(0));
    ASSERT_EQ(Invent()->UpdateDevice(&reply), VL_OK);
    NetworkSettings* pDialog = OpenFor(L"123456");
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(pDialog->width(), 332);
    EXPECT_FALSE(pDialog->HasDante());

    CTestCapture capture("vlt1");
    ASSERT_TRUE(capture.IsOpen());
    Type(pDialog->MainCpuIpAdd(), QStringLiteral("192.168.1.10"));
    Type(pDialog->MainCpuMask(), QStringLiteral("255.255.255.0"));
    Type(pDialog->MainCpuGate(), QStringLiteral("192.168.1.1"));
    pDialog->ApplyButton()->click();
    // Closed at once: the device list let go of it before it is deleted.
    EXPECT_EQ(m_pDelegate->GetDeviceList()->NetworkSettingsDialog(), nullptr);
    const std::string eip = "%eip,'123456',0,'192.168.1.10','255.255.255.0','192.168.1.1',1\r";
    // On the wire (discovery queries may come first) and at the unit.
    std::string data;
    bool bSeen = false;
    while (!bSeen && capture.Receive(m_vSims[0]->GetUdpPort(0), &data, nullptr))
        bSeen = data == eip;
    EXPECT_TRUE(bSeen);
    EXPECT_TRUE(m_vSims[0]->WaitForReceived(0, eip, 10000));
    EXPECT_EQ(m_vSims[0]->GetValue(0, "gip", ""), "0,'192.168.1.10','255.255.255.0','192.168.1.1'");
    EXPECT_TRUE(m_Services.m_vAlerts.empty());
    EXPECT_EQ(Invent()->FindDevInfo(L"123456"), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return m_pDelegate->GetDeviceList()->DevModel()->rowCount() == 0; }));
}
