// The device list over the real inventory and unit library, against the unit emulator on
// loopback inside the test namespace.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "app/core/CInventoryMaster.h"
#include "app/ui/devices/DeviceListCoreHost.h"
#include "platform/serialports/CFakeSerialPortSource.h"
#include "tests/peers/serialsim/CSerialSim.h"
#include "tests/support/TypeKeys.h"
#include "tests/support/UnitRig.h"
#include "tests/support/WaitUntil.h"
#include "tests/ui_devlist/DeviceListFixture.h"

namespace {

// F2 on a table's name cell, the typed text as key presses, then Return; the editor held
// pEditor (UTF-8) before Return.
void TypeName(QTableView* pTable, const QModelIndex& name, const char* pTyped, const char* pEditor)
{
    pTable->setCurrentIndex(name);
    QTest::keyClick(pTable, Qt::Key_F2);
    // An editor closed before waits for its deletion, hidden.
    QLineEdit* pLine = nullptr;
    for (QLineEdit* p : pTable->findChildren<QLineEdit*>())
        if (p->isVisible())
            pLine = p;
    ASSERT_NE(pLine, nullptr) << "no editor opened on the name";
    pLine->selectAll();
    TypeKeys(pLine, QString::fromUtf8(pTyped));
    EXPECT_EQ(pLine->text(), QString::fromUtf8(pEditor));
    QTest::keyClick(pLine, Qt::Key_Return);
}

}  // namespace

namespace {

// One emulated unit, the real inventory and the device list over it; the inventory has heard
// the unit's discovery reply.
class DeviceListEmulator : public UnitRigTest {
protected:
    void Start(bool bAcceptConnections)
    {
        ASSERT_TRUE(StartUnits({{"KALO", "EMU001", "Studio A", 4, "127.0.0.1"}}));
        if (!bAcceptConnections)
            PortGone(0);
        MakeInventory();
        m_pHost = std::make_unique<CDeviceListCoreHost>([this] { return Invent(); },
                                                        [this] { return ++m_nDiscoveries > 0; });
        m_pList = std::make_unique<DeviceList>(*m_pHost, m_Services);
        ASSERT_NE(Announce(0), nullptr);
    }
    void TearDown() override
    {
        m_pList.reset();
        UnitRigTest::TearDown();
    }
    QString Cell(const char* id)
    {
        DeviceListModel* pModel = m_pList->DevModel();
        return pModel->Value(0, QString::fromUtf8(id)).toString();
    }
    void TickConnect(bool bOn = true)
    {
        DeviceListModel* pModel = m_pList->DevModel();
        pModel->setData(pModel->index(0, pModel->ColumnOf(QStringLiteral("Connect"))),
                        bOn ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }

    // The unit connected and ready, and the list shown.
    void ConnectShown()
    {
        Start(true);
        ASSERT_TRUE(WaitUntil([this] { return m_pList->DevModel()->rowCount() == 1; }));
        TickConnect();
        ASSERT_TRUE(WaitUntil([this] { return Cell("Status") == QStringLiteral("Unit ready"); },
                              std::chrono::milliseconds(20000)));
        m_pList->show();
    }
    // ConnectShown, and the line editor open on the unit's name with its text selected.
    void EditName(QLineEdit** ppLine)
    {
        ASSERT_NO_FATAL_FAILURE(ConnectShown());
        DeviceListModel* pModel = m_pList->DevModel();
        m_pList->DeviceTable()->edit(pModel->index(0, pModel->ColumnOf(QStringLiteral("UnitName"))));
        *ppLine = m_pList->DeviceTable()->findChild<QLineEdit*>();
        ASSERT_NE(*ppLine, nullptr) << "no editor opened on the name";
        (*ppLine)->selectAll();
    }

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
    EXPECT_TRUE(Invent()->GetSavedDevices().empty());
}

// The unit object synchronises over the emulator's connection; the rename goes out as the
// unit's name and the unit's own report of a new name comes back to the cell.
TEST_F(DeviceListEmulator, ConnectRenameAndReportReachTheCells)
{
    Start(true);
    ASSERT_TRUE(WaitUntil([this] { return m_pList->DevModel()->rowCount() == 1; }));
    TickConnect();
    ASSERT_TRUE(Wait([this] { return Cell("Status") == QStringLiteral("Unit ready"); }))
        << Cell("Status").toStdString() << " alerts " << m_Services.m_vAlerts.size()
        << (m_Services.m_vAlerts.empty() ? "" : m_Services.m_vAlerts[0].text.toStdString());
    EXPECT_EQ(Cell("Connect"), QStringLiteral("1"));
    EXPECT_EQ(Invent()->GetSavedDevices(), std::set<std::wstring>{L"EMU001"});

    DeviceListModel* pModel = m_pList->DevModel();
    const QModelIndex name = pModel->index(0, pModel->ColumnOf(QStringLiteral("UnitName")));
    ASSERT_TRUE(pModel->flags(name) & Qt::ItemIsEditable);
    pModel->setData(name, QStringLiteral("Control B"));
    EXPECT_TRUE(WaitUntil([this] { return Sim(0).GetName(0) == "Control B"; }));

    Sim(0).SetName(0, "Booth 3", true);
    EXPECT_TRUE(WaitUntil([this] { return Cell("UnitName") == QStringLiteral("Booth 3"); }))
        << Cell("UnitName").toStdString();
}

// A name typed longer than the unit keeps, or with characters its messages cannot carry: the
// cell's editor takes 16 characters, and from the write on the cell shows what the unit keeps,
// the name the unit itself reports when it is connected again.
TEST_F(DeviceListEmulator, TypedName_CellShowsWhatTheUnitKeeps)
{
    const struct {
        const char* pTyped;
        const char* pEditor;  // what the editor holds
        const char* pKept;    // what the unit keeps, its bytes as Latin-1
    } aCases[] = {
        {"Front of House Left Rack", "Front of House L", "Front of House L"},
        {"B\xc3\xbchne S\xc3\xbc"
         "d \xe2\x82\xac",
         "B\xc3\xbchne S\xc3\xbc"
         "d \xe2\x82\xac",
         "B\xfchne S\xfc"
         "d ?"},
        {"Rock 'n' Roll, Left", "Rock 'n' Roll, L", "Rock n Roll L"},
    };
    ASSERT_NO_FATAL_FAILURE(ConnectShown());
    DeviceListModel* pModel = m_pList->DevModel();
    QTableView* pTable = m_pList->DeviceTable();
    const QModelIndex name = pModel->index(0, pModel->ColumnOf(QStringLiteral("UnitName")));
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pTyped);
        ASSERT_NO_FATAL_FAILURE(TypeName(pTable, name, c.pTyped, c.pEditor));
        const QString kept = QString::fromLatin1(c.pKept);
        ASSERT_TRUE(RoundTrip(0));
        EXPECT_EQ(Sim(0).GetName(0), c.pKept);
        // The unit does not answer the write: the cell has only what the unit object holds.
        EXPECT_EQ(Cell("UnitName"), kept);

        TickConnect(false);
        ASSERT_TRUE(Wait([this] { return Cell("Status") != QStringLiteral("Unit ready"); }));
        TickConnect();
        ASSERT_TRUE(Wait([this] { return Cell("Status") == QStringLiteral("Unit ready"); }));
        ASSERT_TRUE(RoundTrip(0));
        EXPECT_EQ(Cell("UnitName"), kept) << "after the unit reported its name again";
    }
}

// The unit reports a new name while the user types one: the row shows the report, and what the
// user typed stays in the editor and is what the unit gets.
TEST_F(DeviceListEmulator, TypedNameSurvivesAReportWhileTyping)
{
    QLineEdit* pLine = nullptr;
    ASSERT_NO_FATAL_FAILURE(EditName(&pLine));
    TypeKeys(pLine, QStringLiteral("Control B"));
    Sim(0).SetName(0, "Booth 3", true);
    ASSERT_TRUE(WaitUntil([this] { return Cell("UnitName") == QStringLiteral("Booth 3"); }));
    EXPECT_EQ(pLine->text(), QStringLiteral("Control B"));
    QTest::keyClick(pLine, Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([this] { return Sim(0).GetName(0) == "Control B"; })) << Sim(0).GetName(0);
    EXPECT_TRUE(WaitUntil([this] { return Cell("UnitName") == QStringLiteral("Control B"); }))
        << Cell("UnitName").toStdString();
}

}  // namespace

namespace {

// The serial peer on a listed port, the real inventory and the device list over them.
class DeviceListSerial : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_pList.reset();
        m_pInventory.reset();
    }
    // Lists the peer's port; the port's row is row 0 of the serial list.
    void Start(const CSerialSim::SConfig& config)
    {
        m_pSim = std::make_unique<CSerialSim>(config);
        ASSERT_TRUE(m_pSim->Start());
        const std::string path = m_pSim->Path();
        m_pPorts->Plug(std::wstring(path.begin(), path.end()), L"ttyPeer", false);
        SNetSettings settings;
        settings.nReplyPort = 0;
        m_pInventory = std::make_unique<CInventoryMaster>([] {}, [](bool) {}, settings);
        m_pHost = std::make_unique<CDeviceListCoreHost>([this] { return m_pInventory.get(); },
                                                        [] { return false; });
        m_pList = std::make_unique<DeviceList>(*m_pHost, m_Services);
        ASSERT_TRUE(WaitUntil([&] { return Model()->rowCount() == 1; }));
    }
    DeviceListModel* Model() const { return m_pList->SerModel(); }
    QString Cell(const char* column) const
    {
        return Model()->Value(0, QString::fromLatin1(column)).toString();
    }
    void TickConnect()
    {
        Model()->setData(Model()->index(0, Model()->ColumnOf(QStringLiteral("Connect"))), Qt::Checked,
                         Qt::CheckStateRole);
    }

    std::shared_ptr<CFakeSerialPortSource::SShared> m_pPorts =
        std::make_shared<CFakeSerialPortSource::SShared>();
    CFakeSerialPortSource::CInstall m_Install{m_pPorts};
    std::unique_ptr<CSerialSim> m_pSim;
    std::unique_ptr<CInventoryMaster> m_pInventory;
    std::unique_ptr<CDeviceListCoreHost> m_pHost;
    CRecordingUiServices m_Services;
    std::unique_ptr<DeviceList> m_pList;
};

// Ticking Connect connects the serial peer's unit on the port, and the row shows the unit the
// port carries.
TEST_F(DeviceListSerial, AConnectedPortShowsItsUnit)
{
    CSerialSim::SConfig config;
    config.heartbeatSeconds = 0.2;
    config.unitId = 5;
    config.config = {0, 2, 2, 0, 0, 1, 1, 1, 0, 0};
    Start(config);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Cell("SerPort"), QStringLiteral("ttyPeer"));
    EXPECT_EQ(m_pHost->GetPortUnit(m_pInventory->GetSerialInfo(0)), nullptr);

    TickConnect();
    ASSERT_TRUE(WaitUntil([&] { return Cell("Status") == "Unit ready"; })) << Cell("Status").toStdString();
    EXPECT_EQ(m_pHost->GetPortUnit(m_pInventory->GetSerialInfo(0)), m_pInventory->GetConnectedUnit(0));
    EXPECT_TRUE(WaitUntil([&] { return Cell("UnitID") == "5"; }));
    EXPECT_EQ(Cell("UnitType"), QStringLiteral("TARVO"));
    EXPECT_EQ(Cell("SNumber"), QStringLiteral("631102-003-004"));
}

// A name typed longer than the unit keeps, or with characters its frame cannot carry: the serial
// table's editor takes 12 characters, the unit gets them as its frame carries them, and the cell
// shows what the unit holds.
TEST_F(DeviceListSerial, TypedName_CellShowsWhatTheUnitKeeps)
{
    const struct {
        const char* pTyped;
        const char* pEditor;  // what the editor holds
        const char* pKept;
    } aCases[] = {
        {"Front of House Left", "Front of Hou", "Front of Hou"},
        {"B\xc3\xbchne S\xc3\xbc"
         "d",
         "B\xc3\xbchne S\xc3\xbc"
         "d",
         "B?hne S?d"},
    };
    CSerialSim::SConfig config;
    config.heartbeatSeconds = 0.2;
    config.unitId = 5;
    config.config = {0, 2, 2, 0, 0, 1, 1, 1, 0, 0};
    Start(config);
    ASSERT_FALSE(HasFatalFailure());
    TickConnect();
    ASSERT_TRUE(WaitUntil([&] { return Cell("Status") == "Unit ready"; })) << Cell("Status").toStdString();
    // The unit's own name may come after "ready"; it would replace a name sent before it.
    ASSERT_TRUE(WaitUntil([&] { return Cell("UnitName") == "TARVO"; })) << Cell("UnitName").toStdString();
    m_pList->show();
    QTableView* pTable = m_pList->SerialList();
    const QModelIndex name = Model()->index(0, Model()->ColumnOf(QStringLiteral("UnitName")));
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pTyped);
        ASSERT_NO_FATAL_FAILURE(TypeName(pTable, name, c.pTyped, c.pEditor));
        const std::string kept = c.pKept;
        auto unitName = [&] {
            const std::array<uint8_t, 12> a = m_pSim->Name();
            std::string s(a.begin(), a.end());
            return s.substr(0, s.find('\0'));
        };
        EXPECT_TRUE(WaitUntil([&] { return unitName() == kept; })) << unitName();
        EXPECT_TRUE(WaitUntil([&] { return Cell("UnitName") == QString::fromStdString(kept); }))
            << Cell("UnitName").toStdString();
    }
}

// A unit whose configuration the program cannot drive (firmware 2.20 with a MADI module beside
// the PHD option), from the peer's own answers to the status cell.
TEST_F(DeviceListSerial, AForeignModuleWithThePhdOptionShowsAnInvalidUnit)
{
    CSerialSim::SConfig config;
    config.heartbeatSeconds = 0.2;
    config.unitId = 6;
    config.identity = {3, 0, 1, 2};
    config.modules = {{0, 0, 0, 2, 20}, {3, 0, 0, 1, 0}, {15, 0, 0, 1, 0}};
    config.config = {0, 2, 2, 0, 0, 1, 1, 1, 0, 0, 2, 9, 1, 0, 0};
    Start(config);
    ASSERT_FALSE(HasFatalFailure());
    TickConnect();
    EXPECT_TRUE(WaitUntil([&] { return Cell("Status") == "Invalid unit/config."; }))
        << Cell("Status").toStdString();
}

// Sixteen units are connected (or connecting); ticking a seventeenth says why it is refused.
using DeviceListUnitLimit = UnitRigTest;

TEST_F(DeviceListUnitLimit, SeventeenthUnitIsRefusedWithTheLimitNamed)
{
    std::vector<SEmulatedUnit> vUnits;
    for (int i = 0; i < 17; ++i) {
        const std::string n = std::to_string(i + 1);
        vUnits.push_back({"KALO", "LIM" + std::string(i < 9 ? "0" : "") + n, "Unit " + n, uint32_t(i + 1),
                          "127.0.0." + std::to_string(i + 2)});
    }
    ASSERT_TRUE(StartUnits(vUnits));
    MakeInventory();
    CDeviceListCoreHost host([&] { return Invent(); }, [] { return false; });
    CRecordingUiServices services;
    DeviceList list(host, services);
    for (size_t i = 0; i < vUnits.size(); ++i)
        ASSERT_NE(Announce(i), nullptr);
    for (size_t i = 0; i < 16; ++i)
        ASSERT_EQ(Invent()->AddUnit(nullptr, DeviceOf(i)), VL_OK);
    DeviceListModel* pModel = list.DevModel();
    ASSERT_TRUE(WaitUntil([&] { return pModel->rowCount() == 17; }));
    int row = -1;
    for (int r = 0; r < pModel->rowCount(); ++r)
        if (pModel->Value(r, QStringLiteral("SNumber")).toString() == QStringLiteral("LIM17"))
            row = r;
    ASSERT_GE(row, 0);
    pModel->setData(pModel->index(row, pModel->ColumnOf(QStringLiteral("Connect"))), Qt::Checked,
                    Qt::CheckStateRole);
    ASSERT_TRUE(WaitUntil([&] { return !services.m_vAlerts.empty(); }));
    EXPECT_EQ(services.m_vAlerts[0].text.toStdString(),
              "Connection error\nAt most 16 units can be connected at once.\nError code:0x80004005");
    EXPECT_EQ(pModel->Value(row, QStringLiteral("Connect")).toString(), QStringLiteral("0"));
    for (size_t i = 0; i < 16; ++i)
        ASSERT_TRUE(Disconnect(i));
}

}  // namespace
