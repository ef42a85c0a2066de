// A serial unit, as VlUnitMain builds it, against the serial peer on a pseudo-terminal: it
// reaches link state 7, values travel both ways, silence and a new identity restart the
// exchange, and an unplugged unit is found again under its path. Supervision ticks come from
// the manual clock; the peer runs in real time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QProcess>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "platform/mainloop/CManualMainLoop.h"
#include "shared/VlLibraries.h"
#include "tests/peers/serialsim/CSerialSim.h"
#include "tests/support/CommandLineRun.h"
#include "tests/unit_serial/SerialRig.h"
#include "tests/unit_serial/TestSerialModel.h"
#include "unit/serial/ComCont.h"

namespace fs = std::filesystem;
using namespace TestSerialModel;

namespace {

class SerialUnitE2ETest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Dir = fs::temp_directory_path() / ("vlsersim-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_Dir);
        CSerialSim::SConfig config;
        config.linkPath = (m_Dir / "ttyTarvo").string();
        config.heartbeatSeconds = 0.2;
        config.unitId = 7;
        m_pSim = std::make_unique<CSerialSim>(config);
        ASSERT_TRUE(m_pSim->Start());

        m_pUnit.reset(VlUnitMain(false, L""));
        ASSERT_NE(m_pUnit, nullptr);
        ASSERT_EQ(m_pUnit->m_pIpCom, nullptr);
        ASSERT_NE(m_pUnit->m_pComControl, nullptr);
        ASSERT_EQ(m_pUnit->m_pDataCom->SetDataCallback(&m_States), VL_OK);
        const std::string path = m_pSim->Path();
        m_Port.path.assign(path.begin(), path.end());
        m_Port.available = 1;
        ASSERT_EQ(m_pUnit->m_pComControl->OpenPort(&m_Port, nullptr), VL_OK);
    }
    void TearDown() override
    {
        m_pUnit.reset();
        m_pSim.reset();
        fs::remove_all(m_Dir);
    }
    UNIT_LINK_STATE State() const { return m_States.m_vStates.empty() ? 0 : m_States.m_vStates.back(); }
    bool Pump(const std::function<bool()>& pred, int nMs = 5000) { return PumpUntil(m_Loop, pred, nMs); }
    bool Ready()
    {
        return Pump([&] { return State() == ULS_READY; });
    }
    uint32_t Index(uint32_t id)
    {
        uint32_t index = 0;
        EXPECT_EQ(m_pUnit->m_pVlParams->GetParamIndex(id, 0, &index), PR_DONE);
        return index;
    }
    float Value(uint32_t id)
    {
        float value = -1;
        m_pUnit->m_pVlParams->GetParam(Index(id), &value, nullptr);
        return value;
    }

    CManualMainLoop m_Loop;
    CModelFactory m_Factory;
    fs::path m_Dir;
    std::unique_ptr<CSerialSim> m_pSim;
    std::unique_ptr<CUnitMaster> m_pUnit;
    CStateLog m_States;
    SComCont m_Port;
};

TEST_F(SerialUnitE2ETest, ReachesLinkState7)
{
    ASSERT_TRUE(Ready());
    EXPECT_EQ(m_States.m_vStates.front(), ULS_SER_HEARTBEAT);
    // The unit was asked for its properties, then for the rest in order.
    std::vector<uint8_t> requests;
    auto collect = [&] {
        requests.clear();
        for (const auto& m : m_pSim->Received())
            if (m.size() == 5 && m[2] == 2)
                requests.push_back(m[3]);
        return requests.size() >= 5;
    };
    ASSERT_TRUE(Pump(collect));
    EXPECT_EQ(std::vector<uint8_t>(requests.begin(), requests.begin() + 5),
              (std::vector<uint8_t>{0, 5, 1, 2, 3}));
    EXPECT_GT(m_pSim->HeartbeatAnswers(), 0);

    EXPECT_EQ(m_pUnit->m_pVlParams->GetNumberParams(), 188u);
    // The unit ID comes with the heartbeats after the table exists.
    EXPECT_TRUE(Pump([&] { return Value(kIdUnitId) == 7.0f; }));
    std::wstring name;
    EXPECT_EQ(m_pUnit->m_pVlParams->GetParam(Index(kIdName), nullptr, &name), PR_DONE);
    EXPECT_EQ(name, L"TARVO");
    CONF_INFO* info = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(m_pUnit->m_pGuiParams->GetConfigInfo(&info, &count));
    EXPECT_EQ(count, 3u);
    PROP_STRUCT* props = nullptr;
    ASSERT_TRUE(m_pUnit->m_pGuiParams->GetGuiProperties(&count, &props));
    ASSERT_EQ(count, 4u);
    EXPECT_STREQ(props[3].name, "DAC 1");
}

TEST_F(SerialUnitE2ETest, AfterSixSilentSecondsAHeartbeatRestartsAtLinkUp)
{
    ASSERT_TRUE(Ready());
    m_pSim->SetSilent(true);
    // A change the peer sends after the silence began: once it arrived, so did any heartbeat
    // already on its way.
    m_pSim->SendControlChange(0, 96, 3);
    ASSERT_TRUE(Pump([&] { return Value(kIdInt) == 3.0f; }));
    for (int t = 0; t < 6; ++t)
        m_Loop.Advance(1.0);
    ASSERT_EQ(State(), ULS_READY | ULS_NOT_RESPONDING);
    const size_t before = m_States.m_vStates.size();
    m_pSim->SetSilent(false);
    ASSERT_TRUE(Pump([&] { return m_States.m_vStates.size() > before; }));
    EXPECT_EQ(m_States.m_vStates[before], ULS_SER_HEARTBEAT);
    // And the exchange runs again to ready.
    EXPECT_TRUE(Ready());
    EXPECT_GE(m_pSim->Requests(0), 2);
    EXPECT_EQ(m_Factory.m_nMade, 1);
}

TEST_F(SerialUnitE2ETest, ValuesTravelBothWays)
{
    ASSERT_TRUE(Ready());
    EXPECT_EQ(m_pUnit->m_pVlParams->SetParam(Index(kIdReal), 4.2f, nullptr, 0, false, false, 0, false, false),
              PR_DONE);
    ASSERT_TRUE(Pump([&] { return m_pSim->Memory(98) == 42; }));
    std::wstring text = L"Booth";
    EXPECT_EQ(m_pUnit->m_pVlParams->SetParam(Index(kIdName), 0, &text, 0, false, false, 0, false, false),
              PR_DONE);
    ASSERT_TRUE(Pump([&] { return m_pSim->Name()[0] == 'B'; }));

    m_pSim->SendControlChange(0, 96, 2);  // the unit's own change of the integer
    ASSERT_TRUE(Pump([&] { return Value(kIdInt) == 2.0f; }));

    // A restore brings the unit's defaults back through a fresh preset.
    EXPECT_EQ(m_pUnit->m_pGuiParams->RestoreDefaults(), VL_OK);
    ASSERT_TRUE(Pump([&] { return Value(kIdInt) == 0.0f && Value(kIdReal) == 0.0f; }));
    EXPECT_EQ(State() & ULS_SER_DOWNLOAD, ULS_SER_DOWNLOAD);
}

TEST_F(SerialUnitE2ETest, MalformedFramesAndBurstsAreSurvived)
{
    ASSERT_TRUE(Ready());
    m_pSim->SendRaw({0xF0, 0xF7, 0xF0, 0x7D, 0x90, 0xF7, 0xB0, 96});
    m_pSim->SendRaw(std::vector<uint8_t>(2000, 0x00));  // more than the input queue holds
    // The overflow drops the rest of the read it happens in. A heartbeat the peer sends after
    // the burst and the unit answers came in a later read, and so does all that follows it.
    m_pSim->Flush();
    const int nBeats = m_pSim->HeartbeatsSent();
    ASSERT_TRUE(Pump([&] { return m_pSim->HeartbeatAnswers() > nBeats; }));
    m_pSim->SendControlChange(0, 107, 17);
    ASSERT_TRUE(Pump([&] { return Value(kIdReal) == 1.7f; }));
    EXPECT_EQ(State() & ULS_READY, ULS_READY);
}

TEST_F(SerialUnitE2ETest, AnotherUnitUnderThePortIsIntroducedAnew)
{
    ASSERT_TRUE(Ready());
    // Every state report, with the size of the table the listener would read at that moment.
    struct CTableWatch : IDataCallback {
        CUnitMaster* pUnit = nullptr;
        std::vector<std::pair<UNIT_LINK_STATE, uint32_t>> vReports;
        tVlResult StateChanged(UNIT_LINK_STATE state) override
        {
            vReports.emplace_back(state, pUnit->m_pVlParams->GetNumberParams());
            return VL_OK;
        }
    } watch;
    watch.pUnit = m_pUnit.get();
    ASSERT_EQ(m_pUnit->m_pDataCom->SetDataCallback(&watch), VL_OK);
    m_pSim->SetIdentity({1, 2, 9, 9});
    // The old unit's table goes; by then the listeners were told the unit is no longer ready.
    ASSERT_TRUE(Pump([&] { return m_pUnit->m_pVlParams->GetNumberParams() == 0; }));
    ASSERT_FALSE(watch.vReports.empty());
    EXPECT_NE(watch.vReports.back().first, ULS_READY);
    ASSERT_TRUE(Pump([&] {
        return m_Factory.m_nMade == 2 && !watch.vReports.empty() && watch.vReports.back().first == ULS_READY;
    }));
    EXPECT_EQ(m_pUnit->m_pVlParams->GetNumberParams(), 188u);
    for (const auto& [state, params] : watch.vReports) {
        if (state == ULS_READY) {
            EXPECT_EQ(params, 188u) << "ready reported over an empty table";
        }
    }
}

// A unit that describes itself by its identity alone, without any module record, is taken.
TEST_F(SerialUnitE2ETest, PropertiesWithTheIdentityAloneAreAccepted)
{
    m_pUnit.reset();
    m_pSim.reset();
    CSerialSim::SConfig config;
    config.linkPath = (m_Dir / "ttyBare").string();
    config.heartbeatSeconds = 0.2;
    config.modules.clear();
    m_pSim = std::make_unique<CSerialSim>(config);
    ASSERT_TRUE(m_pSim->Start());
    m_pUnit.reset(VlUnitMain(false, L""));
    ASSERT_EQ(m_pUnit->m_pDataCom->SetDataCallback(&m_States), VL_OK);
    const std::string path = m_pSim->Path();
    m_Port.path.assign(path.begin(), path.end());
    ASSERT_EQ(m_pUnit->m_pComControl->OpenPort(&m_Port, nullptr), VL_OK);
    ASSERT_TRUE(Ready()) << "link state 0x" << std::hex << State();
    EXPECT_EQ(m_Factory.m_nMade, 1);
    EXPECT_EQ(m_pUnit->m_pVlParams->GetNumberParams(), 188u);
    for (UNIT_LINK_STATE s : m_States.m_vStates)
        EXPECT_EQ(s & ULS_SER_MSG_ERROR, 0u) << "a refused description";
}

TEST_F(SerialUnitE2ETest, AnUnpluggedUnitIsFoundAgainUnderItsPath)
{
    ASSERT_TRUE(Ready());
    auto* pCom = static_cast<CComCont*>(m_pUnit->m_pComControl);
    m_pSim->Unplug();
    // The port object goes once its reader sees the hang-up.
    ASSERT_TRUE(Pump([&] { return !pCom->HasPort(); }));
    const int answers = m_pSim->HeartbeatAnswers();
    ASSERT_TRUE(m_pSim->Replug());
    // Reopened within five silent seconds; the unit's heartbeats are answered again.
    for (int t = 0; t < 5 && !pCom->HasPort(); ++t)
        m_Loop.Advance(1.0);
    ASSERT_TRUE(pCom->HasPort());
    EXPECT_TRUE(Pump([&] { return m_pSim->HeartbeatAnswers() > answers; }));
    EXPECT_TRUE(Ready());
}

TEST_F(SerialUnitE2ETest, DownloadsAndConfigurationsAreKeptByTheUnit)
{
    ASSERT_TRUE(Ready());
    uint32_t size = 0;
    uint8_t* image = nullptr;
    ASSERT_EQ(m_pUnit->m_pGuiParams->GetPreset(&size, &image), VL_OK);
    ASSERT_EQ(size, kPresetSize);
    std::vector<uint8_t> preset(image, image + size);
    preset[25 - kPresetBase] = 3;
    preset[212 - kPresetBase] = 0x55;
    EXPECT_EQ(m_pUnit->m_pGuiParams->SetPreset(size, preset.data()), VL_OK);
    EXPECT_TRUE(Pump([&] { return m_pSim->Memory(25) == 3 && m_pSim->Memory(212) == 0x55; }));

    uint8_t data[4] = {1, 2, 3, 4};
    CONF_INFO entry{2, data};
    EXPECT_TRUE(m_pUnit->m_pGuiParams->SetConfigInfo(&entry, 1));
    EXPECT_TRUE(Pump([&] { return m_pSim->Config() == std::vector<uint8_t>{2, 1, 2, 3, 4}; }));
}

// The peer as a person runs it: it prints the path to open and runs until stopped.
TEST(SerialSimCommandLine, PrintsThePathAUnitCanBeReachedOn)
{
    const fs::path dir = fs::temp_directory_path() / ("vlsercli-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string link = (dir / "ttyHand").string();
    QProcess sim;
    sim.start(VELMAR_SERIALSIM_EXE, {"--link", QString::fromStdString(link), "--unit-id", "12"});
    ASSERT_TRUE(sim.waitForStarted(5000));
    QByteArray out;
    while (!out.contains('\n') && sim.waitForReadyRead(5000))
        out += sim.readAllStandardOutput();
    EXPECT_EQ(out.trimmed().toStdString(), link);

    {
        CManualMainLoop loop;
        CModelFactory factory;
        CStateLog states;
        std::unique_ptr<CUnitMaster> unit(VlUnitMain(false, L""));
        ASSERT_NE(unit, nullptr);
        unit->m_pDataCom->SetDataCallback(&states);
        SComCont port{std::wstring(link.begin(), link.end()), 1};
        ASSERT_EQ(unit->m_pComControl->OpenPort(&port, nullptr), VL_OK);
        EXPECT_TRUE(PumpUntil(
            loop, [&] { return !states.m_vStates.empty() && states.m_vStates.back() == ULS_READY; }, 5000));
    }
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));  // the peer removes its path

    QProcess bad;
    bad.start(VELMAR_SERIALSIM_EXE, {"--identity", "1,2"});
    ASSERT_TRUE(bad.waitForFinished(5000));
    EXPECT_EQ(bad.exitCode(), 2);
    fs::remove_all(dir);
}

// A command line the manual page calls wrong ends at once with status 2 and a line that names
// the option, instead of playing a unit with a value cut to seven bits.
class SerialSimRefuses : public ::testing::TestWithParam<SRefusedLine> {};

TEST_P(SerialSimRefuses, WithStatus2AndALineNamingTheOption)
{
    const SCommandLineRun run = RunCommandLine(VELMAR_SERIALSIM_EXE, GetParam().args);
    ASSERT_TRUE(run.bEnded) << "it ran with " << GetParam().args.join(' ').toStdString();
    EXPECT_EQ(run.nExitCode, 2);
    // The line, then where to read more; not the whole usage.
    EXPECT_EQ(run.sError,
              std::string(GetParam().pszLine) + "\nTry 'velmar-serialsim --help' for more information.\n");
    EXPECT_EQ(run.sOut, "");  // no terminal path for a unit that is not there
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, SerialSimRefuses,
    ::testing::Values(
        SRefusedLine{{"--unit-id", "200"}, "velmar-serialsim: bad value for --unit-id: 200"},
        SRefusedLine{{"--unit-id", "abc"}, "velmar-serialsim: bad value for --unit-id: abc"},
        SRefusedLine{{"--unit-id", "12x"}, "velmar-serialsim: bad value for --unit-id: 12x"},
        SRefusedLine{{"--unit-id", "-1"}, "velmar-serialsim: bad value for --unit-id: -1"},
        SRefusedLine{{"--unit-id", ""}, "velmar-serialsim: bad value for --unit-id: "},
        SRefusedLine{{"--unit-id", " 5"}, "velmar-serialsim: bad value for --unit-id:  5"},
        SRefusedLine{{"--unit-id", "+5"}, "velmar-serialsim: bad value for --unit-id: +5"},
        SRefusedLine{{"--identity", "1,2,3,999"}, "velmar-serialsim: bad value for --identity: 1,2,3,999"},
        SRefusedLine{{"--identity", "1,2,3,4,5"}, "velmar-serialsim: bad value for --identity: 1,2,3,4,5"},
        SRefusedLine{{"--identity", "1,2"}, "velmar-serialsim: bad value for --identity: 1,2"},
        SRefusedLine{{"--identity", "1, 2,3,4"}, "velmar-serialsim: bad value for --identity: 1, 2,3,4"},
        SRefusedLine{{"--link"}, "velmar-serialsim: missing value for --link"},
        SRefusedLine{{"--link", ""}, "velmar-serialsim: missing value for --link"},
        SRefusedLine{
            {"--link", "/nonexistent/velmar/ttyHand"},
            "velmar-serialsim: cannot make --link /nonexistent/velmar/ttyHand: No such file or directory"},
        SRefusedLine{{"--unit-id", "12", "--unit-id"}, "velmar-serialsim: missing value for --unit-id"},
        SRefusedLine{{"--no-such-option"}, "velmar-serialsim: unknown option --no-such-option"},
        SRefusedLine{{"--version"}, "velmar-serialsim: unknown option --version"}));

// --link names a path a person chose: what is there already is not the program's to take, unless
// it is a link an earlier run left to a terminal; at the end it removes only the link it made.
class SerialSimLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Dir = fs::temp_directory_path() / ("vlserlink-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_Dir);
        m_Link = m_Dir / "ttyHand";
    }
    void TearDown() override
    {
        if (m_Sim.state() != QProcess::NotRunning) {
            m_Sim.kill();
            m_Sim.waitForFinished(5000);
        }
        fs::remove_all(m_Dir);
    }
    // True once the program runs and printed the path.
    bool Start()
    {
        m_Sim.start(VELMAR_SERIALSIM_EXE, {"--link", QString::fromStdString(m_Link.string())});
        if (!m_Sim.waitForStarted(5000))
            return false;
        QByteArray out;
        while (!out.contains('\n') && m_Sim.waitForReadyRead(5000))
            out += m_Sim.readAllStandardOutput();
        return out.trimmed().toStdString() == m_Link.string();
    }
    // Ctrl+C; the exit status (-1: it did not end by itself).
    int Interrupt()
    {
        ::kill(static_cast<pid_t>(m_Sim.processId()), SIGINT);
        if (!m_Sim.waitForFinished(5000) || m_Sim.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_Sim.exitCode();
    }
    static void Write(const fs::path& path, const std::string& sText) { std::ofstream(path) << sText; }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path m_Dir;
    fs::path m_Link;
    QProcess m_Sim;
};

TEST_F(SerialSimLink, WhatIsThereAndNotALinkToATerminalIsRefusedAndKept)
{
    struct SCase {
        const char* pszName;
        std::function<void(const fs::path&)> fnPut;
        std::function<void(const fs::path&)> fnCheck;
    };
    const fs::path other = m_Dir / "other";
    const SCase cases[] = {
        {"a file", [](const fs::path& p) { Write(p, "data\n"); },
         [](const fs::path& p) {
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p)));
             EXPECT_EQ(Read(p), "data\n");
         }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); },
         [](const fs::path& p) { EXPECT_TRUE(fs::is_directory(fs::symlink_status(p))); }},
        {"a link to a file",
         [&](const fs::path& p) {
             Write(other, "data\n");
             fs::create_symlink(other, p);
         },
         [&](const fs::path& p) {
             ASSERT_TRUE(fs::is_symlink(fs::symlink_status(p)));
             EXPECT_EQ(fs::read_symlink(p), other);
             EXPECT_EQ(Read(other), "data\n");
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        c.fnPut(m_Link);
        const SCommandLineRun run =
            RunCommandLine(VELMAR_SERIALSIM_EXE, {"--link", QString::fromStdString(m_Link.string())});
        ASSERT_TRUE(run.bEnded) << "it ran over " << c.pszName;
        EXPECT_EQ(run.nExitCode, 2);
        EXPECT_EQ(run.sFirstError, "velmar-serialsim: cannot make --link " + m_Link.string() +
                                       ": exists and is not a link to a pseudo-terminal");
        EXPECT_EQ(run.sOut, "");
        c.fnCheck(m_Link);
        fs::remove_all(m_Link);
        fs::remove(other);
    }
}

// A link an earlier run left behind (killed, or its terminal long gone) is taken over; the name
// next to it ending in .new belongs to someone else.
TEST_F(SerialSimLink, TakesOverAStaleTerminalLinkAndLeavesDotNewAlone)
{
    fs::create_symlink("/dev/pts/424242", m_Link);
    const fs::path dotNew = m_Link.string() + ".new";
    Write(dotNew, "keep\n");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(m_Link)));
    EXPECT_TRUE(fs::is_character_file(fs::status(m_Link)));  // a terminal there
    EXPECT_EQ(Interrupt(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_Link)));
    EXPECT_EQ(Read(dotNew), "keep\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_Dir), fs::directory_iterator()), 1);  // no leftovers
}

// At Ctrl+C the path goes only while it is still the program's own link.
TEST_F(SerialSimLink, RemovesAtInterruptOnlyTheLinkItMade)
{
    struct SCase {
        const char* pszMeanwhile;
        std::function<void(const fs::path&)> fnMeanwhile;
        bool bGone;
    };
    const fs::path other = m_Dir / "other";
    const SCase cases[] = {
        {"nothing", [](const fs::path&) {}, true},
        {"a link elsewhere put there",
         [&](const fs::path& p) {
             fs::remove(p);
             fs::create_symlink(other, p);
         },
         false},
        {"a file put there",
         [](const fs::path& p) {
             fs::remove(p);
             Write(p, "mine\n");
         },
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pszMeanwhile);
        ASSERT_TRUE(Start());
        c.fnMeanwhile(m_Link);
        const fs::file_status before = fs::symlink_status(m_Link);
        std::error_code ec;
        EXPECT_EQ(Interrupt(), 0);
        EXPECT_EQ(!fs::exists(fs::symlink_status(m_Link)), c.bGone);
        if (!c.bGone) {
            EXPECT_EQ(fs::symlink_status(m_Link).type(), before.type());
            if (fs::is_regular_file(before))
                EXPECT_EQ(Read(m_Link), "mine\n");
            else
                EXPECT_EQ(fs::read_symlink(m_Link, ec), other);
        }
        fs::remove(m_Link, ec);
    }
}

}  // namespace
