// The serial peer's program started as the README's tryout starts it, its path named in
// VELMAR_SERIAL_PORTS: the application's own port listing (no test source installed) offers the
// port, the TARVO unit on it becomes ready with its parameters, the port follows the program
// going and coming back, and a connected port returns at the next start from "Ports".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/core/CInventoryMaster.h"
#include "app/core/VlPreferences.h"
#include "app/core/serial/CDataCom.h"
#include "app/core/settings/SUnitInfo.h"
#include "platform/log/VlSysLog.h"
#include "platform/serialports/ISerialPortSource.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/serialsim/SerialCoreEnv.h"
#include "tests/support/PrivateConfigHome.h"
#include "tests/support/WaitUntil.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The peer's program with its standard output on a pipe. Spawned, not forked by QProcess: Qt
// forks by a clone that shares the memory, which ThreadSanitizer cannot follow once threads run.
class CSimProgram {
public:
    ~CSimProgram() { Stop(); }

    // Starts the program with args; returns its first line of output ("" on failure).
    std::string Start(const std::vector<std::string>& vArgs)
    {
        Stop();
        int aPipe[2];
        if (::pipe2(aPipe, O_CLOEXEC) != 0)
            return {};
        std::vector<std::string> vAll{VELMAR_SERIALSIM_EXE};
        vAll.insert(vAll.end(), vArgs.begin(), vArgs.end());
        std::vector<char*> vArgv;
        for (std::string& s : vAll)
            vArgv.push_back(s.data());
        vArgv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, aPipe[1], STDOUT_FILENO);
        const int err =
            ::posix_spawn(&m_nPid, VELMAR_SERIALSIM_EXE, &actions, nullptr, vArgv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(aPipe[1]);
        m_nOut = aPipe[0];
        if (err != 0) {
            m_nPid = -1;
            return {};
        }
        std::string sOut;
        char c = 0;
        pollfd fd{m_nOut, POLLIN, 0};
        while (::poll(&fd, 1, 5000) > 0 && ::read(m_nOut, &c, 1) == 1 && c != '\n')
            sOut += c;
        return sOut;
    }

    void Stop()
    {
        if (m_nPid > 0) {
            ::kill(m_nPid, SIGTERM);
            while (::waitpid(m_nPid, nullptr, 0) < 0 && errno == EINTR) {}
            m_nPid = -1;
        }
        if (m_nOut >= 0)
            ::close(m_nOut);
        m_nOut = -1;
    }

private:
    pid_t m_nPid = -1;
    int m_nOut = -1;  // the program's standard output, open while it runs
};

class NamedSerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Dir = fs::temp_directory_path() / ("vlnamed-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_Dir);
        m_Link = (m_Dir / "velmar-tarvo").string();
        m_WLink.assign(m_Link.begin(), m_Link.end());
        ASSERT_NO_FATAL_FAILURE(StartSim());
        // Another named path that is not there, and the same path twice: listed once.
        const std::string named = (m_Dir / "absent").string() + ":" + m_Link + ":" + m_Link;
        ASSERT_EQ(::setenv("VELMAR_SERIAL_PORTS", named.c_str(), 1), 0);
    }
    void TearDown() override
    {
        m_pMainWindow.reset();
        m_pInventory.reset();
        SetSerialPortSourceFactory(std::move(m_PreviousSource));
        ::unsetenv("VELMAR_SERIAL_PORTS");
        StopSim();
        fs::remove_all(m_Dir);
    }
    // velmar-serialsim --link PATH, as the README runs it; it prints the path to name.
    void StartSim() { ASSERT_EQ(m_Sim.Start({"--link", m_Link}), m_Link); }
    void StopSim() { m_Sim.Stop(); }
    CInventoryMaster* Inv() { return m_pMainWindow ? m_pMainWindow->GetInventory() : m_pInventory.get(); }
    std::vector<SSerialInfo*> Ports(const std::wstring& path)
    {
        std::vector<SSerialInfo*> v;
        for (uint32_t i = 0; i < Inv()->GetNumSerialPorts(); ++i)
            if (Inv()->GetSerialInfo(i)->path == path)
                v.push_back(Inv()->GetSerialInfo(i));
        return v;
    }
    SSerialInfo* Port() { return Ports(m_WLink).empty() ? nullptr : Ports(m_WLink).front(); }
    VL_STATUS Status()
    {
        VL_STATUS status = 99;
        Inv()->GetUnitStatus(m_WLink, &status);
        return status;
    }
    bool Ready()
    {
        return WaitUntil([&] { return Status() == VL_STATUS_READY; }, std::chrono::seconds(20));
    }
    void MakeMainWindow()
    {
        m_pMainWindow =
            std::make_unique<TMainWindow>(static_cast<void*>(&m_Layout), SerialCoreEnv(&m_Layout));
        ASSERT_EQ(m_pMainWindow->Open(), 0);
        m_pMainWindow->OnStart();
    }

    // The system's own port source, as the application has it (the test main installs another).
    tSerialPortSourceFactory m_PreviousSource = SetSerialPortSourceFactory({});
    fs::path m_Dir;
    std::string m_Link;
    std::wstring m_WLink;
    CSimProgram m_Sim;
    CInventLog m_Log;
    std::unique_ptr<CInventoryMaster> m_pInventory;
    CLayoutOnlyParams m_Layout;
    std::unique_ptr<TMainWindow> m_pMainWindow;
};

TEST_F(NamedSerialPortTest, TheTryoutsUnitBecomesReadyAndFollowsTheProgram)
{
    SNetSettings settings;
    settings.nReplyPort = 0;
    m_pInventory = std::make_unique<CInventoryMaster>([] {}, [](bool) {}, settings);
    m_pInventory->SetInventCallback(&m_Log);
    ASSERT_EQ(Ports(m_WLink).size(), 1u) << "the named port is not offered";
    EXPECT_TRUE(Ports((m_Dir / "absent").wstring()).empty());
    SSerialInfo* pPort = Port();
    EXPECT_EQ(pPort->name, m_WLink);
    EXPECT_EQ(pPort->ttyName, L"velmar-tarvo");
    EXPECT_EQ(pPort->description, L"velmar-tarvo");
    EXPECT_TRUE(pPort->available);

    ASSERT_EQ(m_pInventory->AddUnit(pPort, nullptr), VL_OK);
    ASSERT_TRUE(Ready()) << "status " << Status();
    IVlParams* pParams = m_pInventory->GetConnectedUnit(0)->pVlParams;
    ASSERT_NE(pParams, nullptr);
    EXPECT_GT(pParams->GetNumberParams(), 0u);
    uint32_t index = 0;
    ASSERT_EQ(pParams->GetParamIndex(kPidUnitType, 0, &index), PR_DONE);
    std::wstring type;
    pParams->GetParam(index, nullptr, &type);
    EXPECT_EQ(type, L"TARVO");
    ASSERT_EQ(pParams->GetParamIndex(kPidUnitId, 0, &index), PR_DONE);
    EXPECT_TRUE(WaitUntil([&] {
        float id = 0;
        pParams->GetParam(index, &id, nullptr);
        return id == 1.0f;
    }));

    // The program ends: its unit leaves the inventory, then the port leaves the list.
    m_Log.m_vLists.clear();
    StopSim();
    ASSERT_TRUE(WaitUntil([&] { return Port() == nullptr; }, std::chrono::seconds(5)));
    EXPECT_EQ(m_pInventory->GetNumConnectedUnits(), 0u);
    ASSERT_FALSE(m_Log.m_vLists.empty());
    EXPECT_TRUE(m_Log.m_vLists.back().empty());

    // Started again under the same path, the port is offered again and connects as before.
    ASSERT_NO_FATAL_FAILURE(StartSim());
    ASSERT_TRUE(WaitUntil([&] { return Port() != nullptr; }, std::chrono::seconds(5)));
    ASSERT_EQ(m_pInventory->AddUnit(Port(), nullptr), VL_OK);
    EXPECT_TRUE(Ready()) << "status " << Status();
}

TEST_F(NamedSerialPortTest, AConnectedNamedPortReturnsAtTheNextStart)
{
    VlPref::WriteStringList(VlPref::kPorts, {});
    ASSERT_NO_FATAL_FAILURE(MakeMainWindow());
    ASSERT_NE(Port(), nullptr);
    ASSERT_EQ(Inv()->AddUnit(Port(), nullptr), VL_OK);
    ASSERT_TRUE(Ready());
    m_pMainWindow.reset();
    const auto ports = VlPref::ReadStringList(VlPref::kPorts);
    ASSERT_TRUE(ports.has_value());
    EXPECT_EQ(*ports, (std::vector<std::wstring>{m_WLink, L"velmar-tarvo"}));

    ASSERT_NO_FATAL_FAILURE(MakeMainWindow());
    ASSERT_NE(Port(), nullptr);
    EXPECT_NE(Port()->connection, nullptr);
    EXPECT_TRUE(Ready()) << "status " << Status();
}

// Named paths that cannot serve are said once, each by its path, when the list is first made;
// the checks that follow say nothing more.
TEST_F(NamedSerialPortTest, APathThatIsMissingOrNoTerminalIsLoggedOnceByItsPath)
{
    const std::string absent = (m_Dir / "absent").string();
    const std::string file = (m_Dir / "file").string();
    std::ofstream(file) << "not a device";
    const std::string named = absent + ":" + file + ":/dev/null:" + m_Link;
    ASSERT_EQ(::setenv("VELMAR_SERIAL_PORTS", named.c_str(), 1), 0);
    CCapturedLog log;
    auto said = [&] {
        std::vector<std::string> v;
        for (const std::string& line : log.Lines())
            if (line.find("VELMAR_SERIAL_PORTS") != std::string::npos)
                v.push_back(line);
        return v;
    };
    SNetSettings settings;
    settings.nReplyPort = 0;
    m_pInventory = std::make_unique<CInventoryMaster>([] {}, [](bool) {}, settings);
    const std::vector<std::string> expected{
        "Serial port " + absent + " named in VELMAR_SERIAL_PORTS is missing.",
        "Serial port " + file + " named in VELMAR_SERIAL_PORTS is not a terminal device.",
        "Serial port /dev/null named in VELMAR_SERIAL_PORTS is not a terminal device.",
    };
    EXPECT_EQ(said(), expected);
    ASSERT_NE(Port(), nullptr);

    // A check sees the program's port go; nothing more is said.
    StopSim();
    ASSERT_TRUE(WaitUntil([&] { return Port() == nullptr; }, std::chrono::seconds(5)));
    EXPECT_EQ(said(), expected);
}

}  // namespace
