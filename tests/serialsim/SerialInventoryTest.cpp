// Serial units in the application's inventory: the port list follows the port source (here the
// serial peer's pseudo-terminals), a port connects through the unit library to the peer playing
// a TARVO, and link states, values and hot-plug reach the inventory's listeners.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/CInventoryMaster.h"
#include "app/core/TMainWindow.h"
#include "app/core/VlPreferences.h"
#include "app/core/serial/CDataCom.h"
#include "app/core/settings/CVlSetup.h"
#include "app/core/settings/CVlStream.h"
#include "app/core/settings/SUnitInfo.h"
#include "platform/serialports/CFakeSerialPortSource.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/peers/serialsim/CSerialSim.h"
#include "tests/serialsim/SerialCoreEnv.h"
#include "tests/support/QuietCore.h"
#include "tests/support/RemoveOnListing.h"
#include "tests/support/WaitUntil.h"

namespace fs = std::filesystem;

namespace {

struct CParamLog : IVlInventParamCB {
    std::vector<std::pair<SSerialInfo*, uint32_t>> m_vCalls;  // port, index
    tVlResult InvParamChanged(SSerialInfo* port, SDevInfo*, uint32_t, uint32_t index, float,
                              std::wstring*) override
    {
        m_vCalls.emplace_back(port, index);
        return VL_OK;
    }
};

std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

class SerialInventoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Dir = fs::temp_directory_path() / ("vlserinv-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_Dir);
        CSerialSim::SConfig config;
        config.linkPath = (m_Dir / "ttyTarvo").string();
        config.heartbeatSeconds = 0.2;
        config.unitId = 3;
        // A TARVO with firmware 2.20, one AD/DD module, one DA module and a TDIF interface; every
        // AD and DA pair switched on.
        config.modules = {
            {0, 0, 0, 2, 20}, {1, 0, 0, 1, 0}, {3, 0x20, 0, 2, 5}, {8, 0, 0, 1, 0}, {12, 0, 0, 3, 32}};
        config.config = {0, 2, 2, 2, 2, 1, 1, 1, 1, 1, 2, 9, 0, 0, 0};
        m_pSim = std::make_unique<CSerialSim>(config);
        ASSERT_TRUE(m_pSim->Start());
        m_Path = Wide(m_pSim->Path());
        Make();
    }
    void TearDown() override
    {
        m_pMainWindow.reset();
        m_pInventory.reset();
        m_pSim.reset();
        fs::remove_all(m_Dir);
    }
    void Make()
    {
        m_pInventory.reset();
        SNetSettings settings;
        settings.nReplyPort = 0;
        m_pInventory =
            std::make_unique<CInventoryMaster>([] {}, [this](bool b) { m_nEdited += b ? 1 : 0; }, settings);
        m_pInventory->SetInventCallback(&m_Log);
        m_pInventory->SetInventParamCallback(&m_Params);
    }
    // The inventory under test: the main-window object's once there is one.
    CInventoryMaster* Inv() { return m_pMainWindow ? m_pMainWindow->GetInventory() : m_pInventory.get(); }
    SSerialInfo* Port(const std::wstring& name)
    {
        for (uint32_t i = 0; i < Inv()->GetNumSerialPorts(); ++i)
            if (Inv()->GetSerialInfo(i)->name == name)
                return Inv()->GetSerialInfo(i);
        return nullptr;
    }
    VL_STATUS Status(const std::wstring& name)
    {
        VL_STATUS status = 99;
        Inv()->GetUnitStatus(name, &status);
        return status;
    }
    // The unit library runs on the application's (Qt) main loop.
    bool Pump(const std::function<bool()>& pred, int nMs = 5000)
    {
        return WaitUntil(pred, std::chrono::milliseconds(nMs));
    }
    IVlParams* Params() { return Inv()->GetConnectedUnit(0)->pVlParams; }
    uint32_t Index(uint32_t id, uint32_t channel = 0)
    {
        uint32_t index = 0;
        EXPECT_EQ(Params()->GetParamIndex(id, channel, &index), PR_DONE);
        return index;
    }
    float Value(uint32_t id, uint32_t channel = 0)
    {
        float v = -99;
        Params()->GetParam(Index(id, channel), &v, nullptr);
        return v;
    }
    PARAM_RESULT Set(uint32_t id, uint32_t channel, float value)
    {
        return Params()->SetParam(Index(id, channel), value, nullptr, 0, false, false, 0, false, false);
    }
    // Plugs the peer's port in and connects its unit until it is ready.
    void ConnectPeer()
    {
        m_pPorts->Plug(m_Path, L"ttyTarvo");
        SSerialInfo* pPort = Port(m_Path);
        ASSERT_NE(pPort, nullptr);
        ASSERT_EQ(Inv()->AddUnit(pPort, nullptr), VL_OK);
        ASSERT_TRUE(Pump([&] { return Status(m_Path) == VL_STATUS_READY; }))
            << "status " << Status(m_Path) << " link state 0x" << std::hex
            << (pPort->connection && pPort->connection->GetUnitInfo()
                    ? pPort->connection->GetUnitInfo()->nLinkState
                    : 0u);
        // The synchronisation after connecting and the link's own start each run an exchange;
        // let the later one settle so that its preset does not overwrite the test's changes.
        ASSERT_TRUE(Pump([&] { return m_pSim->Requests(3) >= m_pSim->Requests(0); }));
        Pump([] { return false; }, 300);
    }

    std::shared_ptr<CFakeSerialPortSource::SShared> m_pPorts =
        std::make_shared<CFakeSerialPortSource::SShared>();
    CFakeSerialPortSource::CInstall m_Install{m_pPorts};
    fs::path m_Dir;
    std::unique_ptr<CSerialSim> m_pSim;
    std::wstring m_Path;
    CInventLog m_Log;
    CParamLog m_Params;
    int m_nEdited = 0;
    std::unique_ptr<CInventoryMaster> m_pInventory;
    CLayoutOnlyParams m_Layout;  // for the main-window object's GUI root, which outlives the test body
    std::unique_ptr<TMainWindow> m_pMainWindow;
};

TEST_F(SerialInventoryTest, PortsListedAtStartAndPlugged)
{
    m_pPorts->Plug(L"/dev/ttyA", L"ttyA", false);
    m_pPorts->Plug(L"/dev/ttyB", L"", false);
    Make();
    ASSERT_EQ(m_pInventory->GetNumSerialPorts(), 2u);
    SSerialInfo* pA = m_pInventory->GetSerialInfo(0);
    EXPECT_EQ(pA->path, L"/dev/ttyA");
    EXPECT_EQ(pA->description, L"ttyA");
    EXPECT_EQ(pA->ttyName, L"ttyA");
    EXPECT_TRUE(pA->available);
    EXPECT_EQ(pA->connection, nullptr);
    // A port without a TTY name lists empty texts.
    EXPECT_EQ(m_pInventory->GetSerialInfo(1)->description, L"");
    EXPECT_EQ(m_pInventory->GetSerialInfo(1)->ttyName, L"");

    // A port plugged in later joins the list behind the known ones, which keep their records.
    const size_t lists = m_Log.m_vLists.size();
    m_pPorts->Plug(L"/dev/ttyC", L"ttyC");
    EXPECT_GT(m_Log.m_vLists.size(), lists);
    ASSERT_EQ(m_pInventory->GetNumSerialPorts(), 3u);
    EXPECT_EQ(m_pInventory->GetSerialInfo(0), pA);
    EXPECT_EQ(m_pInventory->GetSerialInfo(2)->name, L"/dev/ttyC");

    // A failed listing counts as empty.
    m_pPorts->bFailListing = true;
    m_pPorts->Unplug(L"/dev/ttyC");
    EXPECT_EQ(m_pInventory->GetNumSerialPorts(), 0u);
}

TEST_F(SerialInventoryTest, ThePeersUnitConnectsOnceAndBecomesReady)
{
    ConnectPeer();
    SSerialInfo* pPort = Port(m_Path);
    ASSERT_EQ(m_pInventory->GetNumConnectedUnits(), 1u);
    const int requests = m_pSim->Requests(0);
    EXPECT_EQ(m_pInventory->AddUnit(pPort, nullptr), VL_OK);
    EXPECT_EQ(m_pInventory->GetNumConnectedUnits(), 1u);
    Pump([] { return false; }, 200);
    EXPECT_EQ(m_pSim->Requests(0), requests);

    SUnitInfo* pInfo = m_pInventory->GetConnectedUnit(0);
    EXPECT_EQ(pInfo->pSerialCom, pPort->connection);
    EXPECT_EQ(pPort->connection->GetUnitInfo(), pInfo);
    uint32_t count = 0;
    INVENT_DESC* list = nullptr;
    ASSERT_EQ(m_pInventory->GetInventory(&count, &list), VL_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(list[0].name, m_Path);
    EXPECT_EQ(list[0].params, pInfo->pVlParams);
    EXPECT_TRUE(Pump([&] { return Value(kPidUnitId) == 3.0f; }));
    std::wstring type;
    Params()->GetParam(Index(kPidUnitType), nullptr, &type);
    EXPECT_EQ(type, L"TARVO");
    // The status went through the link's states to ready.
    ASSERT_FALSE(m_Log.m_vStatus.empty());
    EXPECT_EQ(m_Log.m_vStatus.back(), std::make_pair(m_Path, VL_STATUS(VL_STATUS_READY)));

    // An unavailable port lists with status 1.
    pPort->available = false;
    m_pInventory->NotifyInventoryChanged();
    EXPECT_EQ(Status(m_Path), VL_STATUS_PORT_UNAVAILABLE);
    pPort->available = true;

    EXPECT_EQ(m_pInventory->RemoveUnit(pPort, nullptr), VL_OK);
    EXPECT_EQ(pPort->connection, nullptr);
    EXPECT_EQ(m_pInventory->GetNumConnectedUnits(), 0u);
    EXPECT_TRUE(m_Log.m_vLists.back().empty());
    EXPECT_EQ(m_pInventory->RemoveUnit(pPort, nullptr), VL_E_POINTER);
}

// A listener that removes the unit as soon as it is listed: the end of the connection must not
// touch the record the removal freed (the address sanitiser sees any read).
TEST_F(SerialInventoryTest, AddUnit_ListenerRemovesNewUnit_ConnectionEndsWithoutTheFreedRecord)
{
    m_pPorts->Plug(m_Path, L"ttyTarvo");
    SSerialInfo* pPort = Port(m_Path);
    ASSERT_NE(pPort, nullptr);
    CRemoveOnListing remover(m_Path, [&] { return m_pInventory->RemoveUnit(pPort, nullptr); });
    const uint32_t hRemover = m_pInventory->SetInventCallback(&remover);
    EXPECT_EQ(m_pInventory->AddUnit(pPort, nullptr), VL_OK);
    m_pInventory->ReleaseInventCallback(static_cast<int32_t>(hRemover));
    EXPECT_EQ(remover.m_nRemoved, 1);
    EXPECT_EQ(remover.m_Result, VL_OK);
    EXPECT_EQ(pPort->connection, nullptr);
    EXPECT_EQ(m_pInventory->GetNumConnectedUnits(), 0u);
    EXPECT_TRUE(m_Log.m_vLists.back().empty());
}

// A TARVO that describes itself by its identity alone (no module record) is taken by the
// unit model too: no "Initialization error".
TEST_F(SerialInventoryTest, AUnitDescribedByItsIdentityAloneBecomesReady)
{
    m_pSim.reset();
    CSerialSim::SConfig config;
    config.linkPath = (m_Dir / "ttyTarvo").string();
    config.heartbeatSeconds = 0.2;
    config.modules.clear();
    m_pSim = std::make_unique<CSerialSim>(config);
    ASSERT_TRUE(m_pSim->Start());
    ASSERT_NO_FATAL_FAILURE(ConnectPeer());
    for (const auto& [name, status] : m_Log.m_vStatus)
        EXPECT_NE(status, VL_STATUS(VL_STATUS_INIT_ERROR));
}

TEST_F(SerialInventoryTest, AFailedOpenLeavesNoUnitAndNoNotice)
{
    m_pPorts->Plug((m_Dir / "nothing").wstring(), L"nothing");
    SSerialInfo* pPort = m_pInventory->GetSerialInfo(0);
    ASSERT_NE(pPort, nullptr);
    const size_t lists = m_Log.m_vLists.size();
    const int edited = m_nEdited;
    EXPECT_NE(m_pInventory->AddUnit(pPort, nullptr), VL_OK);
    EXPECT_EQ(pPort->connection, nullptr);
    EXPECT_EQ(m_pInventory->GetNumConnectedUnits(), 0u);
    EXPECT_EQ(m_Log.m_vLists.size(), lists);
    EXPECT_EQ(m_nEdited, edited);
}

TEST_F(SerialInventoryTest, MicGainOfAStereoPairGoesOutForBothChannels)
{
    ConnectPeer();
    ASSERT_EQ(Set(kPidInChannelMode, 0, 1.0f), PR_DONE);
    ASSERT_EQ(Set(kPidAdSource, 0, 1.0f), PR_DONE);
    ASSERT_EQ(Set(kPidMicGain, 0, 20.0f), PR_DONE);
    EXPECT_EQ(Value(kPidMicGain, 1), 20.0f);
    const std::vector<CSerialSim::tBytes> wanted{
        {0xB0, 0x04, 0x26}, {0xB0, 0x24, 0x00}, {0xB0, 0x05, 0x26}, {0xB0, 0x25, 0x00}};
    auto all = [&] {
        const auto received = m_pSim->Received();
        return std::all_of(wanted.begin(), wanted.end(), [&](const CSerialSim::tBytes& w) {
            return std::find(received.begin(), received.end(), w) != received.end();
        });
    };
    ASSERT_TRUE(Pump(all));
    EXPECT_EQ(m_pSim->Memory(42), 0x26);
    EXPECT_EQ(m_pSim->Memory(44), 0x26);
    EXPECT_EQ(Value(kPidMicGain, 1), 20.0f);
}

TEST_F(SerialInventoryTest, AChangeOnTheUnitReachesTheParameterAndMarksTheSettings)
{
    ConnectPeer();
    ASSERT_EQ(Set(kPidAdSource, 0, 1.0f), PR_DONE);
    m_Params.m_vCalls.clear();
    const int edited = m_nEdited;
    m_pSim->SendControlChange(0, 4, 48);  // Mic Gain of channel 0: 30 dB
    ASSERT_TRUE(Pump([&] { return Value(kPidMicGain, 0) == 30.0f; }));
    const uint32_t index = Index(kPidMicGain, 0);
    EXPECT_TRUE(std::any_of(m_Params.m_vCalls.begin(), m_Params.m_vCalls.end(),
                            [&](const auto& c) { return c.first == Port(m_Path) && c.second == index; }));
    EXPECT_GT(m_nEdited, edited);
}

TEST_F(SerialInventoryTest, UnpluggingAConnectedPortRemovesTheUnitThenThePort)
{
    m_pPorts->Plug(L"/dev/ttyOther", L"ttyOther");
    ConnectPeer();
    m_Log.m_vLists.clear();
    m_pPorts->Unplug(m_Path);
    ASSERT_GE(m_Log.m_vLists.size(), 2u);
    EXPECT_TRUE(m_Log.m_vLists[0].empty());  // the unit left the list
    EXPECT_EQ(m_pInventory->GetNumConnectedUnits(), 0u);
    ASSERT_EQ(m_pInventory->GetNumSerialPorts(), 1u);
    EXPECT_EQ(m_pInventory->GetSerialInfo(0)->name, L"/dev/ttyOther");
}

TEST_F(SerialInventoryTest, APortGoneByTheTimePortsAreAddedIsDisconnectedToo)
{
    ConnectPeer();
    // The removal notice is lost; the next addition finds the peer's port gone.
    m_pPorts->vPorts.clear();
    m_pPorts->Plug(L"/dev/ttyNew", L"ttyNew");
    EXPECT_EQ(m_pInventory->GetNumConnectedUnits(), 0u);
    ASSERT_EQ(m_pInventory->GetNumSerialPorts(), 1u);
    EXPECT_EQ(m_pInventory->GetSerialInfo(0)->name, L"/dev/ttyNew");
    uint32_t count = 9;
    INVENT_DESC* list = nullptr;
    m_pInventory->GetInventory(&count, &list);
    EXPECT_EQ(count, 0u);
    // The unit's link no longer reports into a freed record.
    m_pSim->SendControlChange(0, 4, 40);
    Pump([] { return false; }, 300);
}

// The loading sheet as the settings loader sees it; the test runs its steps as the sheet's timer
// would.
class CStepSheet : public IVlLoadingStatus {
public:
    void AddStatusCallback(tVlLoadStatusFn fnStatus) override { m_vSteps.push_back(std::move(fnStatus)); }
    // Runs every step once; true when all have finished.
    bool Step()
    {
        std::erase_if(m_vSteps, [](const tVlLoadStatusFn& fn) { return !fn(false).has_value(); });
        return m_vSteps.empty();
    }
    std::vector<tVlLoadStatusFn> m_vSteps;
};

// The application's core without a view: the settings file records the serial ports with their
// open state, and loading it in a later run opens the port again and brings the unit back with
// the settings the file holds.
TEST_F(SerialInventoryTest, ASettingsFileSavedWithThePortReopensItOnLoad)
{
    m_pInventory.reset();
    const SMainWindowEnv env = SerialCoreEnv(&m_Layout);
    // A launch of the application's core.
    auto startCore = [&] {
        m_pMainWindow = std::make_unique<TMainWindow>(static_cast<void*>(&m_Layout), env);
        ASSERT_EQ(m_pMainWindow->Open(), 0);
        m_pMainWindow->OnStart();
    };

    ASSERT_NO_FATAL_FAILURE(startCore());
    ASSERT_NO_FATAL_FAILURE(ConnectPeer());
    ASSERT_EQ(Set(kPidAdSource, 0, 1.0f), PR_DONE);
    ASSERT_EQ(Set(kPidMicGain, 0, 30.0f), PR_DONE);
    ASSERT_TRUE(Pump([&] { return m_pSim->Memory(42) == 0x30; }));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(m_pMainWindow->GetVlSetup()->SaveSetupToBytes(&bytes), VL_OK);
    // The unit moves on after the file was saved.
    ASSERT_EQ(Set(kPidMicGain, 0, 10.0f), PR_DONE);
    ASSERT_TRUE(Pump([&] { return m_pSim->Memory(42) != 0x30; }));

    // The next run starts without ports to restore from its preferences: only the file opens it.
    m_pMainWindow.reset();
    VlPref::WriteStringList(VlPref::kPorts, {});
    ASSERT_NO_FATAL_FAILURE(startCore());
    SSerialInfo* pPort = Port(m_Path);
    ASSERT_NE(pPort, nullptr);
    ASSERT_EQ(pPort->connection, nullptr);
    CVlStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    CStepSheet sheet;
    ASSERT_EQ(m_pMainWindow->GetVlSetup()->LoadSetup(&stream, &sheet, false), VL_OK);
    EXPECT_NE(pPort->connection, nullptr);
    ASSERT_TRUE(Pump([&] { return sheet.Step() && Status(m_Path) == VL_STATUS_READY; }, 20000))
        << "status " << Status(m_Path) << ", " << sheet.m_vSteps.size() << " steps left";
    EXPECT_TRUE(Pump([&] { return Value(kPidMicGain, 0) == 30.0f && m_pSim->Memory(42) == 0x30; }))
        << Value(kPidMicGain, 0);
}

}  // namespace

namespace {

// The system's own source on this machine: real ports only, named by their device node.
TEST(UdevSerialPorts, ListsDeviceNodesWithTheirKernelNames)
{
    auto pSource = CreateUdevSerialPortSource();
    std::vector<SSerialPortListing> vPorts;
    if (!pSource->List(&vPorts)) {
        EXPECT_TRUE(vPorts.empty());
        return;
    }
    for (const SSerialPortListing& p : vPorts) {
        EXPECT_EQ(p.path, p.name);
        EXPECT_EQ(p.description, p.ttyName);
        EXPECT_EQ(p.path.rfind(L"/dev/", 0), 0u) << std::string(p.path.begin(), p.path.end());
        EXPECT_EQ(p.path.substr(p.path.rfind(L'/') + 1), p.ttyName);
        // Pseudo-terminals and virtual consoles have no parent device.
        EXPECT_EQ(p.path.find(L"/dev/pts/"), std::wstring::npos);
        EXPECT_NE(p.ttyName, L"tty0");
        // A legacy 8250 port is listed only where the kernel found a UART.
        if (p.ttyName.rfind(L"ttyS", 0) == 0) {
            const std::string node(p.path.begin(), p.path.end());
            const int fd = ::open(node.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            serial_struct info{};
            if (fd >= 0 && ::ioctl(fd, TIOCGSERIAL, &info) == 0) {
                EXPECT_NE(info.type, PORT_UNKNOWN) << node;
            }
            if (fd >= 0)
                ::close(fd);
        }
    }
}

}  // namespace
