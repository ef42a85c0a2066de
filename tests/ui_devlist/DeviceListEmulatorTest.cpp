// The device list over the real inventory and unit library, against the unit emulator on
// loopback inside the test namespace.
#include <gtest/gtest.h>

#include <memory>

#include "app/core/CInventoryMaster.h"
#include "app/ui/devices/DeviceListCoreHost.h"
#include "platform/serialports/CFakeSerialPortSource.h"
#include "tests/peers/serialsim/CSerialSim.h"
#include "tests/peers/unitsim/CUnitSim.h"
#include "tests/support/WaitUntil.h"
#include "tests/ui_devlist/DeviceListFixture.h"

namespace {

class DeviceListEmulator : public ::testing::Test {
protected:
    void Start(bool bAcceptConnections)
    {
        SUnitSimConfig config;
        config.address = "127.0.0.1";
        config.udpPort = 0;
        config.tcpPort = 0;
        config.serial = "EMU001";
        config.name = "Studio A";
        config.unitId = 4;
        config.meterIntervalMs = 0;
        m_Sim.AddUnit(config);
        ASSERT_EQ(m_Sim.Start(), VL_OK);
        m_Sim.SetAcceptConnections(0, bAcceptConnections);
        SNetSettings settings;
        settings.nQueryPort = m_Sim.GetUdpPort(0);
        settings.nDataPort = m_Sim.GetTcpPort(0);
        settings.nReplyPort = 0;
        m_pInventory = std::make_unique<CInventoryMaster>([] {}, [](bool) {}, settings);
        m_pHost = std::make_unique<CDeviceListCoreHost>([this] { return m_pInventory.get(); },
                                                        [this] { return ++m_nDiscoveries > 0; });
        m_pList = std::make_unique<DeviceList>(*m_pHost, m_Services);
        // What the discovery reply of the emulated unit makes.
        SDevInfo reply;
        reply.serial = L"EMU001";
        reply.protocol = 1;
        reply.unitId = 4;
        reply.unitName = L"Studio A";
        reply.devType = L"KALO";
        reply.address = L"127.0.0.1";
        ASSERT_EQ(m_pInventory->UpdateDevice(&reply), VL_OK);
    }
    void TearDown() override
    {
        m_pList.reset();
        m_pInventory.reset();
        m_Sim.Stop();
    }
    QString Cell(const char* id)
    {
        DeviceListModel* pModel = m_pList->DevModel();
        return pModel->Value(0, QString::fromUtf8(id)).toString();
    }
    void TickConnect()
    {
        DeviceListModel* pModel = m_pList->DevModel();
        pModel->setData(pModel->index(0, pModel->ColumnOf(QStringLiteral("Connect"))), Qt::Checked,
                        Qt::CheckStateRole);
    }

    CUnitSim m_Sim;
    std::unique_ptr<CInventoryMaster> m_pInventory;
    std::unique_ptr<CDeviceListCoreHost> m_pHost;
    CRecordingUiServices m_Services;
    std::unique_ptr<DeviceList> m_pList;
    int m_nDiscoveries = 0;
};

TEST_F(DeviceListEmulator, RefusedConnectionShowsItsErrorCode)
{
    Start(false);
    ASSERT_TRUE(WaitUntil([this] { return m_pList->DevModel()->rowCount() == 1; }));
    EXPECT_EQ(Cell("SNumber"), QStringLiteral("EMU001"));
    EXPECT_EQ(Cell("IPAdd"), QStringLiteral("127.0.0.1"));
    TickConnect();
    ASSERT_TRUE(WaitUntil([this] { return !m_Services.m_vAlerts.empty(); }));
    // ECONNREFUSED from the TCP connect.
    EXPECT_EQ(m_Services.m_vAlerts[0].text.toStdString(), "Connection error\nError code:0x8000006F");
    EXPECT_EQ(Cell("Connect"), QStringLiteral("0"));
    EXPECT_TRUE(m_pInventory->GetSavedDevices().empty());
}

// The unit object synchronises over the emulator's connection; the rename goes out as the
// unit's name and the unit's own report of a new name comes back to the cell.
TEST_F(DeviceListEmulator, ConnectRenameAndReportReachTheCells)
{
    Start(true);
    ASSERT_TRUE(WaitUntil([this] { return m_pList->DevModel()->rowCount() == 1; }));
    TickConnect();
    ASSERT_TRUE(WaitUntil([this] { return Cell("Status") == QStringLiteral("Unit ready"); },
                          std::chrono::milliseconds(20000)))
        << Cell("Status").toStdString() << " alerts " << m_Services.m_vAlerts.size()
        << (m_Services.m_vAlerts.empty() ? "" : m_Services.m_vAlerts[0].text.toStdString());
    EXPECT_EQ(Cell("Connect"), QStringLiteral("1"));
    EXPECT_EQ(m_pInventory->GetSavedDevices(), std::set<std::wstring>{L"EMU001"});

    DeviceListModel* pModel = m_pList->DevModel();
    const QModelIndex name = pModel->index(0, pModel->ColumnOf(QStringLiteral("UnitName")));
    ASSERT_TRUE(pModel->flags(name) & Qt::ItemIsEditable);
    pModel->setData(name, QStringLiteral("Control B"));
    EXPECT_TRUE(WaitUntil([this] { return m_Sim.GetName(0) == "Control B"; }));

    m_Sim.SetName(0, "Booth 3", true);
    EXPECT_TRUE(WaitUntil([this] { return Cell("UnitName") == QStringLiteral("Booth 3"); }))
        << Cell("UnitName").toStdString();
}

}  // namespace

namespace {

// A serial port in the list: ticking Connect connects the serial peer's unit on it, and the
// row shows the unit the port carries.
TEST(DeviceListSerial, AConnectedPortShowsItsUnit)
{
    auto pPorts = std::make_shared<CFakeSerialPortSource::SShared>();
    CFakeSerialPortSource::CInstall install(pPorts);
    CSerialSim::SConfig config;
    config.heartbeatSeconds = 0.2;
    config.unitId = 5;
    config.config = {0, 2, 2, 0, 0, 1, 1, 1, 0, 0};
    CSerialSim sim(config);
    ASSERT_TRUE(sim.Start());
    const std::string path = sim.Path();
    pPorts->Plug(std::wstring(path.begin(), path.end()), L"ttyPeer", false);

    SNetSettings settings;
    settings.nReplyPort = 0;
    auto pInventory = std::make_unique<CInventoryMaster>([] {}, [](bool) {}, settings);
    CDeviceListCoreHost host([&] { return pInventory.get(); }, [] { return false; });
    CRecordingUiServices services;
    auto pList = std::make_unique<DeviceList>(host, services);
    DeviceListModel* pModel = pList->SerModel();
    ASSERT_TRUE(WaitUntil([&] { return pModel->rowCount() == 1; }));
    EXPECT_EQ(pModel->Value(0, QStringLiteral("SerPort")).toString(), QStringLiteral("ttyPeer"));
    EXPECT_EQ(host.GetPortUnit(pInventory->GetSerialInfo(0)), nullptr);

    pModel->setData(pModel->index(0, pModel->ColumnOf(QStringLiteral("Connect"))), Qt::Checked,
                    Qt::CheckStateRole);
    ASSERT_TRUE(WaitUntil([&] {
        return pModel->Value(0, QStringLiteral("Status")).toString() == "Unit ready";
    })) << pModel->Value(0, QStringLiteral("Status")).toString().toStdString();
    EXPECT_EQ(host.GetPortUnit(pInventory->GetSerialInfo(0)), pInventory->GetConnectedUnit(0));
    EXPECT_TRUE(WaitUntil([&] { return pModel->Value(0, QStringLiteral("UnitID")).toString() == "5"; }));
    EXPECT_EQ(pModel->Value(0, QStringLiteral("UnitType")).toString(), QStringLiteral("TARVO"));
    EXPECT_EQ(pModel->Value(0, QStringLiteral("SNumber")).toString(), QStringLiteral("631102-003-004"));
    pList.reset();
    pInventory.reset();
}

}  // namespace
