// Discovery and echo as the application meets them: the query on the unit's UDP port, the reply
// to port 10004 (here: the test's port) of the asker, the echo probe byte for byte.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "tests/peers/unitsim/CUnitSim.h"
#include "tests/unitsim/UnitSimTestLink.h"

namespace {

const std::regex kReplyRegex(
    "^[!:]edev,0,(\\d),(\\d\\d?),'([^']{0,16})','([^']{0,6})',(\\d{1,3}),'([^']{0,16})'\\r$");

const std::string kEcho("\x0A\x00ZEL Echo", 10);

struct SDiscoveryCase {
    const char* label;
    const char* devType;
    const char* serial;
    const char* name;
    uint32_t unitId;
    uint32_t flag;
};

class DiscoveryReply : public ::testing::TestWithParam<SDiscoveryCase> {};

TEST_P(DiscoveryReply, MatchesTheApplicationsRegexWithEveryField)
{
    const SDiscoveryCase& c = GetParam();
    CTestUdp asker("10.77.0.1");
    ASSERT_TRUE(asker.Ok());
    SUnitSimConfig cfg;
    cfg.devType = c.devType;
    cfg.serial = c.serial;
    cfg.name = c.name;
    cfg.unitId = c.unitId;
    cfg.protocolFlag = c.flag;
    cfg.address = "10.77.0.2";
    cfg.udpPort = 0;
    cfg.tcpPort = 0;
    cfg.replyPort = asker.Port();
    CUnitSim sim;
    sim.AddUnit(cfg);
    ASSERT_EQ(sim.Start(), VL_OK);

    ASSERT_TRUE(asker.SendTo("10.77.0.2", sim.GetUdpPort(0), "?edev\r"));
    auto reply = asker.Receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->from, "10.77.0.2");  // the application takes the sender as the unit's address
    std::smatch m;
    ASSERT_TRUE(std::regex_match(reply->data, m, kReplyRegex)) << reply->data;
    EXPECT_EQ(m[1].str(), std::to_string(c.flag));
    EXPECT_EQ(m[2].str(), std::to_string(c.unitId));
    EXPECT_EQ(m[3].str(), c.name);
    EXPECT_EQ(m[4].str(), c.devType);
    EXPECT_EQ(m[5].str(), "2");
    EXPECT_EQ(m[6].str(), c.serial);
}

INSTANTIATE_TEST_SUITE_P(Types, DiscoveryReply,
                         ::testing::Values(SDiscoveryCase{"Kalo", "KALO", "123456", "Studio A", 5, 1},
                                           SDiscoveryCase{"Tri", "TRI", "200001", "Machine Room", 12, 1},
                                           SDiscoveryCase{"Pen", "PEN", "300001", "Desk", 99, 1},
                                           SDiscoveryCase{"Saba", "SABA", "400001", "Sixteen chars ok", 16,
                                                          1},
                                           SDiscoveryCase{"QuaFlagTwo", "QUA", "410001", "No echo", 2, 2},
                                           SDiscoveryCase{"LyraStPort23", "LYRAST", "500001", "", 7, 0},
                                           SDiscoveryCase{"Lyraii", "LYRAII", "ABC-0016", "Hall", 3, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Discovery, ExactReplyOfTheExampleUnit)
{
    CTestUdp asker("127.0.0.1");
    SUnitSimConfig cfg;
    cfg.unitId = 5;
    cfg.udpPort = 0;
    cfg.tcpPort = 0;
    cfg.replyPort = asker.Port();
    CUnitSim sim;
    sim.AddUnit(cfg);
    ASSERT_EQ(sim.Start(), VL_OK);
    asker.SendTo("127.0.0.1", sim.GetUdpPort(0), "?edev\r");
    auto reply = asker.Receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->data, ":edev,0,1,5,'Studio A','KALO',2,'123456'\r");
}

// The namespace's veth pair drops packets whose source is an address of the same host, so a
// broadcast reaches the unit as the host's own copy of one sent by the unit's interface (as
// the application's per-interface broadcast does).
TEST(Discovery, BroadcastOnTheUnitsInterfaceIsAnswered)
{
    CTestUdp asker("10.77.0.2", 0, "vlt1");
    ASSERT_TRUE(asker.Ok());
    SUnitSimConfig cfg;
    cfg.address = "10.77.0.2";
    cfg.udpPort = 0;
    cfg.tcpPort = 0;
    cfg.replyPort = asker.Port();
    CUnitSim sim;
    sim.AddUnit(cfg);
    ASSERT_EQ(sim.Start(), VL_OK);
    ASSERT_TRUE(asker.SendTo("255.255.255.255", sim.GetUdpPort(0), "?edev\r"));
    auto reply = asker.Receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->from, "10.77.0.2");
    EXPECT_TRUE(std::regex_match(reply->data, kReplyRegex)) << reply->data;
}

// The application's broadcast leaves by each interface; the host's own copy of the one sent
// from the far end of the veth pair is what a unit on 10.77.0.2 hears there. Units on the
// segment and on loopback addresses answer it; a unit on the segment does not hear a broadcast
// on the loopback interface, and a unicast to an address where no unit lives stays unanswered.
TEST(Discovery, BroadcastFromTheFarEndReachesTheUnitsOfTheSegment)
{
    CTestUdp farEnd("10.77.0.1", 0, "vlt0");
    CTestUdp loopback("127.0.0.1", 0, "lo");
    ASSERT_TRUE(farEnd.Ok());
    ASSERT_TRUE(loopback.Ok());
    // Both units listen on one discovery port, as units do; a free one the system hands out.
    uint16_t port = 0;
    {
        CTestUdp probe("0.0.0.0");
        port = probe.Port();
    }
    CUnitSim shared;
    for (const char* address : {"10.77.0.2", "127.0.1.7"}) {
        SUnitSimConfig cfg;
        cfg.address = address;
        cfg.udpPort = port;
        cfg.tcpPort = 0;
        cfg.replyPort = farEnd.Port();
        cfg.serial = std::string(address) == "10.77.0.2" ? "600001" : "600002";
        shared.AddUnit(cfg);
    }
    ASSERT_EQ(shared.Start(), VL_OK);

    // The limited broadcast reaches both, the segment's own broadcast address only the unit on
    // the segment.
    const std::pair<const char*, std::set<std::string>> kCases[] = {
        {"255.255.255.255", {"10.77.0.2", "127.0.1.7"}},
        {"10.77.0.255", {"10.77.0.2"}},
    };
    for (const auto& [target, expected] : kCases) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(farEnd.SendTo(target, port, "?edev\r"));
        std::set<std::string> senders;
        while (senders.size() < expected.size()) {
            auto reply = farEnd.Receive();
            ASSERT_TRUE(reply) << senders.size() << " replies";
            std::smatch m;
            ASSERT_TRUE(std::regex_match(reply->data, m, kReplyRegex)) << reply->data;
            EXPECT_EQ(m[6].str(), reply->from == "10.77.0.2" ? "600001" : "600002");
            senders.insert(reply->from);
        }
        EXPECT_EQ(senders, expected);
        EXPECT_FALSE(farEnd.Receive(300)) << "one reply per unit";
    }

    // A broadcast on the loopback interface reaches only the loopback unit (whose reply goes
    // to 127.0.0.1, where nothing listens).
    shared.ClearReceived(0);
    shared.ClearReceived(1);
    ASSERT_TRUE(loopback.SendTo("255.255.255.255", port, "?edev\r"));
    ASSERT_TRUE(shared.WaitForReceived(1, "?edev", kWaitMs));
    // Unicasts from this host (not bound to the far end, whose packets to its own host the
    // veth pair drops): the replies still go to the far end's port.
    CTestUdp local("10.77.0.1");
    ASSERT_TRUE(local.SendTo("10.77.0.1", port, "?edev\r"));  // nobody lives there
    ASSERT_TRUE(local.SendTo("10.77.0.2", port, "?edev\r"));  // a marker: the unit's own address
    auto reply = farEnd.Receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->from, "10.77.0.2");
    EXPECT_FALSE(farEnd.Receive(300));
    EXPECT_EQ(shared.GetReceived(0).size(), 1u) << "the segment's unit heard only the marker";
    EXPECT_EQ(shared.GetReceived(1).size(), 1u) << "the loopback unit heard only the loopback broadcast";
}

// The network-settings broadcast reaches a unit on the segment the same way; the unit takes
// the DHCP flag, address, mask and gateway and reports them when asked.
TEST(Discovery, NetworkSettingsBroadcastFromTheFarEndIsTaken)
{
    CTestUdp farEnd("10.77.0.1", 0, "vlt0");
    SUnitSimConfig cfg;
    cfg.address = "10.77.0.2";
    cfg.udpPort = 0;
    cfg.tcpPort = 0;
    CUnitSim sim;
    sim.AddUnit(cfg);
    ASSERT_EQ(sim.Start(), VL_OK);
    const std::string eip = "%eip,'123456',0,'10.77.0.9','255.255.0.0','10.77.0.254',1\r";
    ASSERT_TRUE(farEnd.SendTo("255.255.255.255", sim.GetUdpPort(0), eip));
    ASSERT_TRUE(sim.WaitForReceived(0, eip, kWaitMs));
    CTestTcp client;
    ASSERT_TRUE(client.Connect("10.77.0.2", sim.GetTcpPort(0)));
    ASSERT_TRUE(client.Send("?gip\r"));
    EXPECT_EQ(client.Next(), ":gip,0,0,'10.77.0.9','255.255.0.0','10.77.0.254','0050c201e240'");
}

// A query that is not exactly "?edev" (plus CR) is no discovery: the unit stays quiet, so
// the first datagram the asker gets answers the well-formed query sent after it.
TEST(Discovery, MalformedQueriesGetNoReply)
{
    CTestUdp asker("127.0.0.1");
    SUnitSimConfig cfg;
    cfg.udpPort = 0;
    cfg.tcpPort = 0;
    cfg.replyPort = asker.Port();
    cfg.name = "Second";
    CUnitSim sim;
    sim.AddUnit(cfg);
    ASSERT_EQ(sim.Start(), VL_OK);
    for (const char* bad : {"?edevx\r", "edev\r", "?gdevid\r", "?edev\r\n"})
        asker.SendTo("127.0.0.1", sim.GetUdpPort(0), bad);
    sim.SetName(0, "First", false);
    asker.SendTo("127.0.0.1", sim.GetUdpPort(0), "?edev\r");
    auto reply = asker.Receive();
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->data.find("'First'"), std::string::npos) << reply->data;
}

TEST(Echo, ProbeComesBackByteForByteToTheSendersPort)
{
    CTestUdp prober("10.77.0.1");
    SUnitSimConfig cfg;
    cfg.address = "10.77.0.2";
    cfg.udpPort = 0;
    cfg.tcpPort = 0;
    CUnitSim sim;
    sim.AddUnit(cfg);
    ASSERT_EQ(sim.Start(), VL_OK);
    // Near misses first: a short probe and one with another text are not echoed.
    prober.SendTo("10.77.0.2", sim.GetUdpPort(0), kEcho.substr(0, 9));
    prober.SendTo("10.77.0.2", sim.GetUdpPort(0), std::string("\x0A\x00ZEL Echp", 10));
    prober.SendTo("10.77.0.2", sim.GetUdpPort(0), kEcho);
    auto echo = prober.Receive();
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->data, kEcho);
    EXPECT_EQ(echo->from, "10.77.0.2");
}

// Sixteen units: one query to the address they share brings sixteen replies, and so does one
// broadcast; the serial numbers (the application's device keys) are all different.
TEST(Discovery, SixteenUnitsOnOneAddressGiveSixteenDistinctReplies)
{
    CTestUdp asker("10.77.0.2", 0, "vlt1");
    CUnitSim sim;
    for (int k = 0; k < 16; ++k) {
        SUnitSimConfig cfg;
        cfg.address = "10.77.0.2";
        cfg.udpPort = 0;
        cfg.tcpPort = 0;
        cfg.replyPort = asker.Port();
        cfg.serial = std::to_string(700000 + k);
        cfg.unitId = static_cast<uint32_t>(k + 1);
        cfg.name = "Unit " + std::to_string(k + 1);
        cfg.devType = k % 2 ? "SABA" : "KALO";
        sim.AddUnit(cfg);
    }
    ASSERT_EQ(sim.Start(), VL_OK);
    for (const char* target : {"10.77.0.2", "255.255.255.255"}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(asker.SendTo(target, sim.GetUdpPort(0), "?edev\r"));
        std::set<std::string> replies, serials;
        while (replies.size() < 16) {
            auto reply = asker.Receive();
            ASSERT_TRUE(reply) << replies.size() << " replies";
            std::smatch m;
            ASSERT_TRUE(std::regex_match(reply->data, m, kReplyRegex)) << reply->data;
            replies.insert(reply->data);
            serials.insert(m[6].str());
        }
        EXPECT_EQ(serials.size(), 16u);
    }
    // Each of them has its own text-protocol port.
    std::set<uint16_t> ports;
    for (std::size_t k = 0; k < 16; ++k)
        ports.insert(sim.GetTcpPort(k));
    EXPECT_EQ(ports.size(), 16u);
}

TEST(Discovery, SixteenUnitsOnSixteenLoopbackAddresses)
{
    CTestUdp asker("127.0.0.1");
    CUnitSim sim;
    for (int k = 0; k < 16; ++k) {
        SUnitSimConfig cfg;
        cfg.address = "127.0.1." + std::to_string(k + 1);
        cfg.udpPort = 0;
        cfg.tcpPort = 0;
        cfg.replyPort = asker.Port();
        cfg.serial = std::to_string(800000 + k);
        sim.AddUnit(cfg);
    }
    ASSERT_EQ(sim.Start(), VL_OK);
    std::set<std::string> senders;
    for (std::size_t k = 0; k < 16; ++k)
        asker.SendTo(sim.GetAddress(k), sim.GetUdpPort(k), "?edev\r");
    for (int k = 0; k < 16; ++k) {
        auto reply = asker.Receive();
        ASSERT_TRUE(reply);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(reply->data, m, kReplyRegex));
        EXPECT_EQ(m[6].str(), std::to_string(800000 + (std::stoi(reply->from.substr(8)) - 1)));
        senders.insert(reply->from);
    }
    EXPECT_EQ(senders.size(), 16u);
}

// A hostile name leaves the unit as it stands: the application must cope with the reply.
TEST(Discovery, HostileNameIsSentUnescaped)
{
    CTestUdp asker("127.0.0.1");
    SUnitSimConfig cfg;
    cfg.udpPort = 0;
    cfg.tcpPort = 0;
    cfg.replyPort = asker.Port();
    cfg.name = "A,B'C\rD";
    CUnitSim sim;
    sim.AddUnit(cfg);
    ASSERT_EQ(sim.Start(), VL_OK);
    asker.SendTo("127.0.0.1", sim.GetUdpPort(0), "?edev\r");
    auto reply = asker.Receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->data, ":edev,0,1,1,'A,B'C\rD','KALO',2,'123456'\r");
    EXPECT_FALSE(std::regex_match(reply->data, kReplyRegex));
}

TEST(Discovery, TwoEmulatorsOnOneAddressFailTheSecondStartVisibly)
{
    SUnitSimConfig cfg;
    cfg.address = "127.0.0.9";
    cfg.udpPort = 0;
    cfg.tcpPort = 0;
    CUnitSim first;
    first.AddUnit(cfg);
    ASSERT_EQ(first.Start(), VL_OK);
    cfg.udpPort = first.GetUdpPort(0);
    CUnitSim second;
    second.AddUnit(cfg);
    EXPECT_EQ(second.Start(), VlErrno(EADDRINUSE));
}

}  // namespace

namespace {

// A unit on the wildcard address (the command line's default) answers from the address it was
// asked on, and reports that address in its network settings and as its meters' source.
TEST(Discovery, UnitOnEveryAddressAnswersFromTheAddressAsked)
{
    CTestUdp asker("10.77.0.1");
    SUnitSimConfig cfg;
    cfg.address = "0.0.0.0";
    cfg.udpPort = 0;
    cfg.tcpPort = 0;
    cfg.replyPort = asker.Port();
    cfg.meterIntervalMs = 0;
    CUnitSim sim;
    sim.AddUnit(cfg);
    ASSERT_EQ(sim.Start(), VL_OK);
    for (const char* target : {"10.77.0.2", "127.0.0.1"}) {
        ASSERT_TRUE(asker.SendTo(target, sim.GetUdpPort(0), "?edev\r"));
        auto reply = asker.Receive();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->from, target);
        EXPECT_TRUE(std::regex_match(reply->data, kReplyRegex));
    }
    CTestTcp client;
    ASSERT_TRUE(client.Connect("10.77.0.2", sim.GetTcpPort(0)));
    ASSERT_TRUE(client.Send("?gip\r?gppmid\r"));
    EXPECT_EQ(client.Next().substr(0, 21), ":gip,0,0,'10.77.0.2',");
    EXPECT_EQ(client.Next(), ":gppmid,0,1");
    ASSERT_TRUE(client.Send("&sppmcreate,'10.77.0.1'," + std::to_string(asker.Port()) +
                            ",1,64,33,0\r&sppmchn,1,1,5\r&sppmenable,1,1\r"));
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(client.Read());
    sim.SendMetersNow(0);
    auto meters = asker.Receive();
    ASSERT_TRUE(meters);
    EXPECT_EQ(meters->from, "10.77.0.2");
    EXPECT_EQ(meters->data.substr(0, 5), std::string("\0\0\0\1\1", 5));
}

}  // namespace

namespace {

// The network-settings broadcast names one serial number; only that unit takes the settings.
TEST(Discovery, NetworkSettingsDatagramChangesOnlyTheNamedUnit)
{
    CTestUdp sender("127.0.0.1");
    CUnitSim sim;
    for (const char* serial : {"123456", "654321"}) {
        SUnitSimConfig cfg;
        cfg.udpPort = 0;
        cfg.tcpPort = 0;
        cfg.serial = serial;
        sim.AddUnit(cfg);
    }
    ASSERT_EQ(sim.Start(), VL_OK);
    const std::string eip = "%eip,'654321',1,'192.168.0.10','255.255.255.0','192.168.0.1',1\r";
    ASSERT_TRUE(sender.SendTo("127.0.0.1", sim.GetUdpPort(0), eip));
    ASSERT_TRUE(sim.WaitForReceived(1, eip, kWaitMs));
    ASSERT_TRUE(sim.WaitForReceived(0, eip, kWaitMs));
    EXPECT_EQ(sim.GetValue(1, "gip", ""), "1,'192.168.0.10','255.255.255.0','192.168.0.1'");
    EXPECT_EQ(sim.GetValue(0, "gip", ""), "");
    CTestTcp client;
    ASSERT_TRUE(client.Connect("127.0.0.1", sim.GetTcpPort(1)));
    ASSERT_TRUE(client.Send("?gip\r"));
    EXPECT_EQ(client.Next(), ":gip,0,1,'192.168.0.10','255.255.255.0','192.168.0.1','0050c209fbf1'");
}

}  // namespace
