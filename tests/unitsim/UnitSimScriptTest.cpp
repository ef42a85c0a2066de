// What tests script the emulator to do: refuse, fall silent, drop the link, restart, report
// changes on its own, send a hostile name, change a card slot after the configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include <QProcess>
#include <QStringList>

#include "shared/BoardParts.h"
#include "tests/peers/unitsim/CUnitSim.h"
#include "tests/support/CommandLineRun.h"
#include "tests/unitsim/UnitSimTestLink.h"

namespace {

// Starts the emulator program and reads the lines it prints for its first n units.
QList<QByteArray> StartedUnitLines(QProcess& sim, const QStringList& args, int n)
{
    sim.start(VELMAR_UNITSIM_EXE, args);
    QByteArray out;
    if (sim.waitForStarted(kWaitMs))
        while (out.count('\n') < n && sim.waitForReadyRead(kWaitMs))
            out += sim.readAllStandardOutput();
    return out.trimmed().split('\n');
}

class Script : public ::testing::Test {
protected:
    void SetUp() override
    {
        SUnitSimConfig cfg;
        cfg.address = "10.77.0.2";
        cfg.udpPort = 0;
        cfg.tcpPort = 0;
        cfg.restartMs = 100;
        m_Sim.AddUnit(cfg);
        ASSERT_EQ(m_Sim.Start(), VL_OK);
        ASSERT_TRUE(m_Client.Connect("10.77.0.2", m_Sim.GetTcpPort(0)));
        ASSERT_TRUE(m_Sim.WaitForConnectionCount(0, 1, kWaitMs));
    }
    std::string Ask(const std::string& request)
    {
        EXPECT_TRUE(m_Client.Send(request));
        auto reply = m_Client.Read();
        return reply ? *reply : std::string("<nothing>");
    }
    // Connection attempts until one succeeds, within the bound.
    bool ConnectWithin(CTestTcp& client, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (client.Connect("10.77.0.2", m_Sim.GetTcpPort(0)))
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    CUnitSim m_Sim;
    CTestTcp m_Client;
};

TEST_F(Script, RefusedSetIsAnsweredWithItsResultAndNotKept)
{
    m_Sim.RefuseWord(0, "*", 5);
    ASSERT_TRUE(m_Client.Send("%sgain,0,1,-3.00,0,0\r"));
    EXPECT_EQ(m_Client.Next(), "!sgain,5");
    EXPECT_EQ(Ask("?ggain,0,1\r"), ":ggain,0,0,1,0.00,0,0");  // queries are not refused by "*"
    m_Sim.ClearRefusals(0);
    ASSERT_TRUE(m_Client.Send("%sgain,0,1,-3.00,0,0\r"));
    EXPECT_EQ(Ask("?ggain,0,1\r"), ":ggain,0,0,1,-3.00,0,0");
}

TEST_F(Script, RefusalOfOneWordCountsDown)
{
    m_Sim.RefuseWord(0, "ggenrate", 3, 1);
    EXPECT_EQ(Ask("?ggenrate,*4\r"), ":ggenrate,3,*4");
    EXPECT_EQ(Ask("?ggenrate\r"), ":ggenrate,0,2");
}

// A unit that refuses the third record, once, and one that hangs in programming from the
// second record on while it still answers everything else.
TEST_F(Script, ProgrammingRefusedOrHangingAfterSomeRecords)
{
    m_Sim.RefuseWord(0, "sprog", 4, 1, 3);
    EXPECT_EQ(Ask("&sprog,0\r"), ":sprog,0,0");
    EXPECT_EQ(Ask("&sprog,1#S3090000000000112233AA\r"), ":sprog,0,1");
    EXPECT_EQ(Ask("&sprog,1#S3090000000400112233AA\r"), ":sprog,0,1");
    EXPECT_EQ(Ask("&sprog,1#S3090000000800112233AA\r"), ":sprog,4");
    EXPECT_EQ(Ask("&sprog,1#S3090000000C00112233AA\r"), ":sprog,0,1");
    EXPECT_EQ(m_Sim.GetProgrammedLines(0), 3u);

    m_Sim.IgnoreWord(0, "sprog", -1, 1);
    EXPECT_EQ(Ask("&sprog,1#S3090000001000112233AA\r"), ":sprog,0,1");
    ASSERT_TRUE(m_Client.Send("&sprog,1#S3090000001400112233AA\r"));
    // Nothing for the record: the next answer is the alive request's.
    EXPECT_EQ(Ask("?aliverequest\r"), ":aliverequest,0");
    EXPECT_EQ(m_Sim.GetProgrammedLines(0), 4u);
}

TEST_F(Script, SilentUnitAnswersNothingUntilItSpeaksAgain)
{
    m_Sim.SetSilent(0, true);
    ASSERT_TRUE(m_Client.Send("?aliverequest\r"));
    ASSERT_TRUE(m_Sim.WaitForReceived(0, "?aliverequest", kWaitMs));
    m_Sim.SetSilent(0, false);
    // The first answer the client gets is the one to its second request.
    EXPECT_EQ(Ask("?aliverequest,*2\r"), ":aliverequest,0,*2");
}

// Silent, the unit drops the echo probe; speaking again, it answers the next query, and that
// answer is the first datagram the prober sees.
TEST(ScriptUdp, SilentUnitIgnoresTheEchoProbe)
{
    CTestUdp prober("10.77.0.1");
    SUnitSimConfig cfg;
    cfg.address = "10.77.0.2";
    cfg.udpPort = 0;
    cfg.tcpPort = 0;
    cfg.replyPort = prober.Port();
    CUnitSim sim;
    sim.AddUnit(cfg);
    ASSERT_EQ(sim.Start(), VL_OK);
    const std::string echo("\x0A\x00ZEL Echo", 10);
    sim.SetSilent(0, true);
    prober.SendTo("10.77.0.2", sim.GetUdpPort(0), echo);
    ASSERT_TRUE(sim.WaitForReceived(0, echo, kWaitMs));
    sim.SetSilent(0, false);
    prober.SendTo("10.77.0.2", sim.GetUdpPort(0), "?edev\r");
    auto got = prober.Receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->data.substr(0, 6), ":edev,");
}

TEST_F(Script, DroppedConnectionCloseAndTheUnitTakesANewOne)
{
    m_Sim.DropConnections(0);
    EXPECT_TRUE(m_Client.WaitClosed());
    EXPECT_EQ(m_Sim.GetConnectionCount(0), 0u);
    CTestTcp again;
    ASSERT_TRUE(again.Connect("10.77.0.2", m_Sim.GetTcpPort(0)));
    ASSERT_TRUE(again.Send("?gdevid\r"));
    EXPECT_EQ(again.Next(), ":gdevid,0,1,'Studio A'");
}

TEST_F(Script, RefusingConnectionsUntilAllowedAgain)
{
    m_Sim.SetAcceptConnections(0, false);
    CTestTcp other;
    EXPECT_FALSE(other.Connect("10.77.0.2", m_Sim.GetTcpPort(0)));
    EXPECT_EQ(Ask("?aliverequest\r"), ":aliverequest,0");  // the existing link carries on
    m_Sim.SetAcceptConnections(0, true);
    EXPECT_TRUE(other.Connect("10.77.0.2", m_Sim.GetTcpPort(0)));
}

// "&srestart": answered, then the link closes, the unit is away, then comes back with its
// settings and without its meter streams.
TEST_F(Script, RestartCommandAnswersClosesAndComesBack)
{
    ASSERT_TRUE(m_Client.Send("%sgenrate,9\r?gppmid\r"));
    EXPECT_EQ(m_Client.Next(), ":gppmid,0,1");
    EXPECT_EQ(Ask("&srestart,0\r"), ":srestart,0");
    EXPECT_TRUE(m_Client.WaitClosed());
    CTestTcp again;
    ASSERT_TRUE(ConnectWithin(again, kWaitMs));
    EXPECT_FALSE(m_Sim.IsRestarting(0));
    ASSERT_TRUE(again.Send("?ggenrate\r?lppmid\r"));
    EXPECT_EQ(again.Next(), ":ggenrate,0,9");
    EXPECT_EQ(again.Next(), ":lppmid,0");
}

TEST(ScriptRestart, RestartingUnitRefusesConnections)
{
    SUnitSimConfig cfg;
    cfg.address = "10.77.0.2";
    cfg.udpPort = 0;
    cfg.tcpPort = 0;
    cfg.restartMs = 600000;  // stays away for the whole test
    CUnitSim sim;
    sim.AddUnit(cfg);
    ASSERT_EQ(sim.Start(), VL_OK);
    CTestTcp client;
    ASSERT_TRUE(client.Connect("10.77.0.2", sim.GetTcpPort(0)));
    ASSERT_TRUE(sim.WaitForConnectionCount(0, 1, kWaitMs));
    sim.Restart(0);
    EXPECT_TRUE(sim.IsRestarting(0));
    EXPECT_TRUE(client.WaitClosed());
    CTestTcp other;
    EXPECT_FALSE(other.Connect("10.77.0.2", sim.GetTcpPort(0)));
}

TEST_F(Script, ValueReportedOnItsOwnReachesEveryClient)
{
    CTestTcp other;
    ASSERT_TRUE(other.Connect("10.77.0.2", m_Sim.GetTcpPort(0)));
    ASSERT_TRUE(m_Sim.WaitForConnectionCount(0, 2, kWaitMs));
    m_Sim.ReportValue(0, "ggain", "0,3,-6.50,1,0");
    EXPECT_EQ(m_Client.Next(), "!ggain,0,0,3,-6.50,1,0");
    EXPECT_EQ(other.Next(), "!ggain,0,0,3,-6.50,1,0");
    EXPECT_EQ(Ask("?ggain,0,3\r"), ":ggain,0,0,3,-6.50,1,0");
}

TEST_F(Script, HostileNameTravelsUnescaped)
{
    m_Sim.SetName(0, "A,B'C\rD", true);
    // The report is cut at the CR inside the name: two messages arrive where one was sent.
    EXPECT_EQ(m_Client.Next(), "!sdevid,0,1,'A,B'C");
    EXPECT_EQ(m_Client.Next(), "D'");
    EXPECT_EQ(Ask("?gdevid\r"), ":gdevid,0,1,'A,B'C");
}

TEST_F(Script, CardSlotChangedAfterTheConfigurationIsReported)
{
    SUnitSimSlot da;
    da.hwStatus = 1;
    da.type = BoardPart(BOARD_DA_STANDARD);
    da.serial = "SN77";
    da.versions = {{"cardfw", "1.0.0.9"}};
    m_Sim.SetSlot(0, 7, da, true);
    EXPECT_EQ(m_Client.Next(), std::string("!ghwconf,0,9,1,'") + BoardPart(BOARD_DA_STANDARD) + "','SN77'");
    EXPECT_EQ(Ask("?gswver,9\r"), ":gswver,0,9,'cardfw','1.0.0.9'");
    m_Sim.SetSlot(0, 7, SUnitSimSlot{}, true);
    EXPECT_EQ(m_Client.Next(), "!ghwconf,0,9,0,'',''");
}

TEST_F(Script, ProbeAsksTheClientsAndLogsTheirEcho)
{
    m_Sim.ProbeClients(0);
    EXPECT_EQ(m_Client.Next(), "&aliverequest");
    ASSERT_TRUE(m_Client.Send(":aliverequest,0\r"));
    EXPECT_TRUE(m_Sim.WaitForReceived(0, ":aliverequest,0", kWaitMs));
    // An answer from the client is not answered again.
    EXPECT_EQ(Ask("?gdevid\r"), ":gdevid,0,1,'Studio A'");
}

// With a probe period the unit asks each client "?aliverequest" on its own; a client that
// answers misses none, one that stays quiet is counted once per unanswered probe.
TEST(ScriptProbe, PeriodicProbeCountsTheClientsThatDoNotAnswer)
{
    SUnitSimConfig cfg;
    cfg.udpPort = 0;
    cfg.tcpPort = 0;
    cfg.aliveProbeMs = 100;
    CUnitSim sim;
    sim.AddUnit(cfg);
    ASSERT_EQ(sim.Start(), VL_OK);
    CTestTcp client;
    ASSERT_TRUE(client.Connect("127.0.0.1", sim.GetTcpPort(0)));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(client.Next(), "?aliverequest");
        ASSERT_TRUE(client.Send(":aliverequest,0\r"));
    }
    // Answered before the next probe went out: nothing missed so far.
    ASSERT_TRUE(sim.WaitForReceived(0, ":aliverequest,0", kWaitMs));
    EXPECT_EQ(client.Next(), "?aliverequest");
    EXPECT_EQ(sim.GetMissedProbes(0), 0u);
    // Now quiet: the probes keep coming and are counted as missed.
    EXPECT_EQ(client.Next(), "?aliverequest");
    EXPECT_EQ(client.Next(), "?aliverequest");
    EXPECT_GE(sim.GetMissedProbes(0), 1u);
}

TEST_F(Script, IdentifyAndProgrammingAreCounted)
{
    EXPECT_EQ(Ask("&sidentify,1\r"), ":sidentify,0,1");
    EXPECT_EQ(Ask("&sprog,0\r"), ":sprog,0,0");
    EXPECT_EQ(Ask("&sprog,1#S0030000FC\r"), ":sprog,0,1");
    EXPECT_EQ(Ask("&sprog,1#S1130000\r"), ":sprog,0,1");
    EXPECT_EQ(Ask("&sprog,1\r"), ":sprog,1");  // a line is missing
    EXPECT_EQ(Ask("&sprog,2\r"), ":sprog,0,2");
    EXPECT_EQ(m_Sim.GetIdentifyCount(0), 1u);
    EXPECT_EQ(m_Sim.GetProgrammedLines(0), 2u);
}

// The command-line program: usage, then units that answer discovery, then "quit" on stdin.
TEST(CommandLine, HelpThenUnitsThatAnswerAndQuit)
{
    QProcess help;
    help.start(VELMAR_UNITSIM_EXE, {"--help"});
    ASSERT_TRUE(help.waitForFinished(kWaitMs));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("--count"));

    QProcess bad;
    bad.start(VELMAR_UNITSIM_EXE, {"--count", "0"});
    ASSERT_TRUE(bad.waitForFinished(kWaitMs));
    EXPECT_EQ(bad.exitCode(), 2);

    CTestUdp asker("127.0.0.1");
    QProcess sim;
    const QList<QByteArray> lines =
        StartedUnitLines(sim,
                         {"--address", "127.0.2.1", "--address-step", "--count", "3", "--udp-port", "0",
                          "--tcp-port", "0", "--reply-port", QString::number(asker.Port()), "--type", "SABA",
                          "--serial", "000900", "--name", "Rack"},
                         3);
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    for (int k = 0; k < 3; ++k) {
        const QList<QByteArray> f = lines[k].split(' ');  // unit K: ADDR udp P tcp Q REPLY
        ASSERT_GE(f.size(), 7);
        asker.SendTo(f[2].toStdString(), static_cast<uint16_t>(f[4].toUInt()), "?edev\r");
        auto reply = asker.Receive();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->from, "127.0.2." + std::to_string(k + 1));
        const std::string name = k == 0 ? "Rack" : "Rack " + std::to_string(k + 1);
        EXPECT_EQ(reply->data, ":edev,0,1," + std::to_string(k + 1) + ",'" + name + "','SABA',2,'00090" +
                                   std::to_string(k) + "'\r");
    }
    sim.write("quit\n");
    ASSERT_TRUE(sim.waitForFinished(kWaitMs));
    EXPECT_EQ(sim.exitCode(), 0);
}

// Meter levels from standard input: a fixed level for one channel, then a ramp for the others,
// as a person sets them to watch meters move; and the unit's own alive probe.
TEST(CommandLine, LevelAndRampCommandsDriveTheMeters)
{
    CTestUdp meters("127.0.0.1");
    QProcess sim;
    const QByteArray line = StartedUnitLines(sim,
                                             {"--address", "127.0.2.9", "--udp-port", "0", "--tcp-port", "0",
                                              "--meter-interval", "20", "--alive-probe", "300"},
                                             1)
                                .value(0);
    const QList<QByteArray> f = line.split(' ');
    ASSERT_GE(f.size(), 7) << line.toStdString();
    CTestTcp client;
    ASSERT_TRUE(client.Connect("127.0.2.9", static_cast<uint16_t>(f[6].toUInt())));
    ASSERT_TRUE(client.Send("?gppmid\r&sppmcreate,'127.0.0.1'," + std::to_string(meters.Port()) +
                            ",1,64,33,2\r&sppmchn,1,1,5\r&sppmchn,1,2,6\r&sppmenable,1,1\r"));
    sim.write("level 0 5 -12.5 -13\nramp 0 * -50 -20 0.5\n");
    ASSERT_TRUE(sim.waitForBytesWritten(kWaitMs));
    // The level and the ramp are in effect once a datagram carries -12.5 for channel 5.
    float low = 0.0f, high = -100.0f;
    bool fixed = false;
    for (int k = 0; k < 200 && !(fixed && high - low > 10.0f); ++k) {
        auto d = meters.Receive();
        ASSERT_TRUE(d);
        ASSERT_EQ(d->data.size(), 16u);
        auto word = [&](std::size_t at) {
            return static_cast<int16_t>(static_cast<uint8_t>(d->data[at]) |
                                        static_cast<uint8_t>(d->data[at + 1]) << 8);
        };
        if (word(8) != static_cast<int16_t>(-12.5 * 256))
            continue;
        fixed = true;
        EXPECT_EQ(word(10), static_cast<int16_t>(-13 * 256));
        const float ramp = static_cast<float>(word(12)) / 256.0f;
        EXPECT_GE(ramp, -50.0f);
        EXPECT_LE(ramp, -20.0f);
        low = std::min(low, ramp);
        high = std::max(high, ramp);
    }
    EXPECT_TRUE(fixed);
    EXPECT_GT(high - low, 10.0f);
    bool probed = false;
    for (int k = 0; k < 10 && !probed; ++k)
        probed = client.Next() == "?aliverequest";
    EXPECT_TRUE(probed);
    sim.write("quit\n");
    ASSERT_TRUE(sim.waitForFinished(kWaitMs));
    EXPECT_EQ(sim.exitCode(), 0);
}

// A wrong command line ends at once with status 2 and a line that says what is wrong with
// which option: an option it does not have is not a value it misses.
class UnitSimRefuses : public ::testing::TestWithParam<SRefusedLine> {};

TEST_P(UnitSimRefuses, WithStatus2AndALineNamingTheOption)
{
    const SCommandLineRun run = RunCommandLine(VELMAR_UNITSIM_EXE, GetParam().args);
    ASSERT_TRUE(run.bEnded) << "it ran with " << GetParam().args.join(' ').toStdString();
    EXPECT_EQ(run.nExitCode, 2);
    // The line, then where to read more; not the whole usage.
    EXPECT_EQ(run.sError,
              std::string(GetParam().pszLine) + "\nTry 'velmar-unitsim --help' for more information.\n");
    EXPECT_EQ(run.sOut, "");  // no unit was started
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, UnitSimRefuses,
    ::testing::Values(
        SRefusedLine{{"--no-such-option"}, "velmar-unitsim: unknown option --no-such-option"},
        SRefusedLine{{"--version"}, "velmar-unitsim: unknown option --version"},
        SRefusedLine{{"--count", "2", "--bogus", "3"}, "velmar-unitsim: unknown option --bogus"},
        SRefusedLine{{"--count"}, "velmar-unitsim: missing value for --count"},
        SRefusedLine{{"--count", "0"}, "velmar-unitsim: bad value for --count: 0"},
        SRefusedLine{{"--unit-id", "abc"}, "velmar-unitsim: bad value for --unit-id: abc"},
        // Only digits: no empty value read as 0, no sign, no blank.
        SRefusedLine{{"--unit-id", ""}, "velmar-unitsim: bad value for --unit-id: "},
        SRefusedLine{{"--unit-id", " 5"}, "velmar-unitsim: bad value for --unit-id:  5"},
        SRefusedLine{{"--unit-id", "+5"}, "velmar-unitsim: bad value for --unit-id: +5"},
        SRefusedLine{{"--unit-id", "0"}, "velmar-unitsim: bad value for --unit-id: 0"},
        SRefusedLine{{"--unit-id", "100"}, "velmar-unitsim: bad value for --unit-id: 100"},
        SRefusedLine{{"--udp-port", ""}, "velmar-unitsim: bad value for --udp-port: "},
        SRefusedLine{{"--tcp-port", "+10003"}, "velmar-unitsim: bad value for --tcp-port: +10003"},
        SRefusedLine{{"--count", " 2"}, "velmar-unitsim: bad value for --count:  2"},
        SRefusedLine{{"--protocol", ""}, "velmar-unitsim: bad value for --protocol: "},
        SRefusedLine{{"--protocol", "3"}, "velmar-unitsim: bad value for --protocol: 3"},
        SRefusedLine{{"--meter-interval", ""}, "velmar-unitsim: bad value for --meter-interval: "},
        SRefusedLine{{"--alive-probe", ""}, "velmar-unitsim: bad value for --alive-probe: "},
        SRefusedLine{{"--address", "10.77.0"}, "velmar-unitsim: bad value for --address: 10.77.0"}));

// Unit IDs run from 1 to 99: further units count on from 99 to 1, never to 0.
TEST(CommandLine, FurtherUnitsCountOnFrom99To1)
{
    QProcess sim;
    const QList<QByteArray> lines = StartedUnitLines(
        sim,
        {"--address", "127.0.2.5", "--udp-port", "0", "--tcp-port", "0", "--count", "2", "--unit-id", "99"},
        2);
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(" :edev,0,1,99,")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(" :edev,0,1,1,")) << lines[1].toStdString();
    sim.write("quit\n");
    ASSERT_TRUE(sim.waitForFinished(kWaitMs));
}

// Each status the program ends with is one its manual page explains.
TEST(CommandLine, EndsOnlyWithTheStatusesItsManualPageLists)
{
    std::ifstream in(VELMAR_UNITSIM_PAGE);
    const std::string page{std::istreambuf_iterator<char>(in), {}};
    const std::size_t from = page.find(".SH EXIT STATUS\n");
    ASSERT_NE(from, std::string::npos);
    const std::string section = page.substr(from, page.find("\n.SH ", from + 1) - from);
    struct SCase {
        QStringList args;
        int nStatus;
        const char* pszFirstError;
    };
    const SCase cases[] = {
        {{"--help"}, 0, ""},
        // An address this machine does not have: nothing to bind.
        {{"--address", "10.77.9.9", "--udp-port", "0", "--tcp-port", "0"},
         1,
         "velmar-unitsim: cannot open the units' sockets"},
        {{"--count", "0"}, 2, "velmar-unitsim: bad value for --count: 0"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const SCommandLineRun run = RunCommandLine(VELMAR_UNITSIM_EXE, c.args);
        ASSERT_TRUE(run.bEnded);
        EXPECT_EQ(run.nExitCode, c.nStatus);
        EXPECT_EQ(run.sFirstError.substr(0, std::strlen(c.pszFirstError)), c.pszFirstError);
        EXPECT_TRUE(std::regex_search(section, std::regex("\\b" + std::to_string(c.nStatus) + "\\b")))
            << "the page's EXIT STATUS does not name " << c.nStatus << ":\n"
            << section;
    }
}

}  // namespace
