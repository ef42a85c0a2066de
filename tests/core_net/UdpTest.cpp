/*
 * Exercises the UDP side of the network layer on loopback and on the vlt0/vlt1 veth pair of the
 * test namespace. The echo probe opens one socket per usable interface, and each socket sends one
 * echo datagram when the probe is built. Check then reads replies and reports whether a true echo
 * has arrived. The listener hands each datagram, with its sender, to a callback; ListenerFixture
 * records every call in m_vGot, and the tests poll it with WaitUntil. The broadcast query sends
 * one copy per listed interface, and the tests capture each copy at the far end of the pair.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>

#include <string>
#include <vector>

#include "app/core/net/CNetInterfaces.h"
#include "app/core/net/CUdpBroadcast.h"
#include "app/core/net/UDPEchoCheckSocket.h"
#include "app/core/net/UDPListenerSocket.h"
#include "platform/mainloop/MainLoop.h"
#include "tests/core_net/NetTestPeers.h"
#include "tests/support/WaitUntil.h"

namespace {

// --- Echo probe ---------------------------------------------------------------------------

TEST(EchoProbe, Datagram_IsTheTenEchoBytes)
{
    // The probe's datagram, read for ECHO_SIZE bytes, must equal the helpers' sEcho, because the
    // later tests compare received data against sEcho.
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(UDPEchoCheckSocket::acEcho), UDPEchoCheckSocket::ECHO_SIZE),
        sEcho);
}

TEST(EchoProbe, Construct_SendsOneEchoFromEveryUsableInterface)
{
    CTestUdp unit("127.0.0.1");
    std::vector<SNetInterface> vIfaces;
    ASSERT_TRUE(CNetInterfaces::ListSystem(&vIfaces));
    // The counting below needs at least two interfaces, so that a probe sending from only one of
    // them would fail.
    ASSERT_GE(vIfaces.size(), 2u) << "the test namespace has vlt0 and vlt1";

    // One socket per listed interface is expected, so the loop reads exactly that many datagrams.
    // Each interface's address must then appear among the senders.
    UDPEchoCheckSocket probe("127.0.0.1", unit.Port());
    EXPECT_EQ(probe.GetSocketCount(), vIfaces.size());
    std::vector<std::string> vSenders;
    for (size_t i = 0; i < vIfaces.size(); ++i) {
        std::string data, sender;
        ASSERT_TRUE(unit.Receive(&data, &sender, nullptr));
        EXPECT_EQ(data, sEcho);
        vSenders.push_back(sender);
    }
    for (const SNetInterface& iface : vIfaces)
        EXPECT_NE(std::find(vSenders.begin(), vSenders.end(), iface.addressText), vSenders.end())
            << iface.name;
}

struct ECHO_REPLY_CASE {
    const char* name;
    std::string reply;
};

class EchoReplyTest : public ::testing::TestWithParam<ECHO_REPLY_CASE> {};

TEST_P(EchoReplyTest, WrongReply_DoesNotCountAndIsConsumed)
{
    CTestUdp unit("127.0.0.1");
    SNetSettings settings;
    // Limiting the probe to vlt0 leaves one socket, so the single datagram received gives the only
    // sender address and port to answer.
    settings.fnInterfaces = CNetInterfaces::Only({"vlt0"});
    UDPEchoCheckSocket probe("127.0.0.1", unit.Port(), settings);
    ASSERT_EQ(probe.GetSocketCount(), 1u);
    std::string data, sender;
    uint16_t nPort = 0;
    ASSERT_TRUE(unit.Receive(&data, &sender, &nPort));

    // Both replies go to the same probe socket, with the wrong one queued first.
    unit.SendTo(GetParam().reply, sender, nPort);
    unit.SendTo(sEcho, sender, nPort);
    // The wrong reply comes first; it must not count, and only the true echo makes Check true.
    int nChecks = 0;
    bool bFirst = true;
    // WaitUntil polls Check until it returns true. If the very first poll returns true, the wrong
    // reply, which arrived first, was counted as the echo.
    ASSERT_TRUE(WaitUntil([&] {
        ++nChecks;
        const bool b = probe.Check();
        if (b && bFirst) {
            ADD_FAILURE() << "the first datagram checked counted as echo";
        }
        bFirst = false;
        return b;
    }));
    // If the wrong reply had been left unread, it would still be queued here.
    EXPECT_FALSE(probe.Check()) << "both datagrams are consumed";
}

// The bad replies are nine bytes of the echo, two ten-byte texts that differ from sEcho, and an
// empty datagram.
INSTANTIATE_TEST_SUITE_P(Replies, EchoReplyTest,
                         ::testing::Values(ECHO_REPLY_CASE{"Short", sEcho.substr(0, 9)},
                                           ECHO_REPLY_CASE{"OtherText", std::string("\x0A\x00ZEL Echx", 10)},
                                           ECHO_REPLY_CASE{"OtherLength",
                                                           std::string("\x0B\x00ZEL Echo", 10)},
                                           ECHO_REPLY_CASE{"Empty", std::string()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EchoProbe, Silent_CheckFalseWithoutWaiting)
{
    CTestUdp unit("127.0.0.1");
    UDPEchoCheckSocket probe("127.0.0.1", unit.Port());
    // Nothing has been sent back, so Check must return false at once, and keep doing so on a
    // repeated call.
    EXPECT_FALSE(probe.Check());
    EXPECT_FALSE(probe.Check());
}

TEST(EchoProbe, UnparsableAddress_SendsNothing)
{
    // The unit listens on every local address, so a probe that fell back to some default address
    // would still reach it.
    CTestUdp unit("0.0.0.0");
    UDPEchoCheckSocket probe("not an address", unit.Port());
    EXPECT_FALSE(probe.Check());
    // A zero wait only checks whether something is already queued; nothing may have arrived.
    EXPECT_FALSE(WaitReadable(unit.Fd(), 0));
}

TEST(EchoProbe, NoInterfaces_NeverEchoes)
{
    CTestUdp unit("127.0.0.1");
    SNetSettings settings;
    // An interface lister that returns false stands for an unreadable interface list, so the probe
    // opens no sockets.
    settings.fnInterfaces = [](std::vector<SNetInterface>*) { return false; };
    UDPEchoCheckSocket probe("127.0.0.1", unit.Port(), settings);
    EXPECT_EQ(probe.GetSocketCount(), 0u);
    EXPECT_FALSE(probe.Check());
}

// --- Listener -----------------------------------------------------------------------------

struct LISTENED {
    std::string data;
    std::string sender;
    bool onMain;
};

struct ListenerFixture : ::testing::Test {
    std::vector<LISTENED> m_vGot;
    // The recorder stores the bytes, the sender text and whether the call ran on the main thread,
    // so tests can check all three afterwards.
    UDPListenerSocket::tCallback Recorder()
    {
        return [this](const std::vector<char>& v, const std::string& sender) {
            m_vGot.push_back({std::string(v.begin(), v.end()), sender, IsMainThread()});
        };
    }
};

TEST_F(ListenerFixture, PortZero_ReportsTheChosenPortAndDeliversWithSender)
{
    // Judging by these tests, Params holds the buffer size, a port-reuse switch and the port. Port
    // zero lets the system pick the port, and GetPort then reports the chosen one.
    UDPListenerSocket listener(Recorder(), {2048, 0, 0});
    ASSERT_TRUE(listener.IsOpen());
    ASSERT_NE(listener.GetPort(), 0);
    // Binding the peer to a veth address makes the reported sender differ from the loopback
    // target.
    CTestUdp peer("10.77.0.2");
    peer.SendTo("hello", "127.0.0.1", listener.GetPort());
    ASSERT_TRUE(WaitUntil([&] { return m_vGot.size() == 1; }));
    EXPECT_EQ(m_vGot[0].data, "hello");
    EXPECT_EQ(m_vGot[0].sender, "10.77.0.2");
    EXPECT_TRUE(m_vGot[0].onMain);
}

TEST_F(ListenerFixture, LongDatagram_CutToBufferSize)
{
    UDPListenerSocket listener(Recorder(), {8, 0, 0});
    CTestUdp peer("127.0.0.1");
    peer.SendTo("0123456789abcdef", "127.0.0.1", listener.GetPort());
    ASSERT_TRUE(WaitUntil([&] { return m_vGot.size() == 1; }));
    // Sixteen bytes are sent into an 8-byte buffer, so only the first eight reach the callback.
    EXPECT_EQ(m_vGot[0].data, "01234567");
}

TEST_F(ListenerFixture, Burst_AllDeliveredInArrivalOrder)
{
    UDPListenerSocket listener(Recorder(), {2048, 0, 0});
    CTestUdp peer("127.0.0.1");
    // Fifty distinct datagrams are sent, so any loss or reordering shows up in the index-by-index
    // comparison below.
    for (int i = 0; i < 50; ++i)
        peer.SendTo("d" + std::to_string(i), "127.0.0.1", listener.GetPort());
    ASSERT_TRUE(WaitUntil([&] { return m_vGot.size() == 50; }));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(m_vGot[static_cast<size_t>(i)].data, "d" + std::to_string(i));
}

TEST_F(ListenerFixture, Destroyed_QueuedDeliveriesDoNothing)
{
    auto pListener = std::make_unique<UDPListenerSocket>(Recorder(), UDPListenerSocket::Params{2048, 0, 0});
    CTestUdp peer("127.0.0.1");
    const uint16_t nPort = pListener->GetPort();
    peer.SendTo("one", "127.0.0.1", nPort);
    ASSERT_TRUE(WaitUntil([&] { return m_vGot.size() == 1; }));
    for (int i = 0; i < 20; ++i)
        peer.SendTo("more", "127.0.0.1", nPort);
    // Destroying the listener stops its reader. The processEvents call then runs whatever was
    // posted, and the count must stay at the single "one" datagram.
    pListener.reset();
    // The reader is stopped; anything it posted is queued now and runs here.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_vGot.size(), 1u);
}

TEST_F(ListenerFixture, PortTaken_ListenerSilentWithPortZero)
{
    UDPListenerSocket first(Recorder(), {2048, 0, 0});
    // Without the reuse switch, binding to a port that is already held fails. The listener then
    // stays closed and reports port zero.
    UDPListenerSocket second(Recorder(), {2048, 0, first.GetPort()});
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(second.GetPort(), 0);
}

TEST_F(ListenerFixture, PortReuse_TwoListenersShareThePort)
{
    // With the reuse switch set on both listeners, the second one binds the same port.
    UDPListenerSocket first(Recorder(), {2048, 1, 0});
    UDPListenerSocket second(Recorder(), {2048, 1, first.GetPort()});
    EXPECT_TRUE(second.IsOpen());
    EXPECT_EQ(second.GetPort(), first.GetPort());
}

// --- Broadcast ----------------------------------------------------------------------------

struct BROADCAST_CASE {
    const char* name;
    const char* egress;   // the interface the copy must leave by
    const char* capture;  // the far end of the veth pair
    const char* source;   // the egress interface's address
};

class BroadcastTest : public ::testing::TestWithParam<BROADCAST_CASE> {};

TEST_P(BroadcastTest, Query_LeavesByEachListedInterface)
{
    const BROADCAST_CASE& c = GetParam();
    CTestCapture capture(c.capture);
    ASSERT_TRUE(capture.IsOpen());
    // The bound helper socket holds this port number, so no other socket on the host receives the
    // query.
    CTestUdp portHolder("127.0.0.1");  // a port number nobody else uses
    SNetSettings settings;
    settings.fnInterfaces = CNetInterfaces::Only({c.egress});
    settings.nQueryPort = portHolder.Port();
    // SendQuery returns the number of copies sent, here one for the single listed interface.
    EXPECT_EQ(CUdpBroadcast::SendQuery(settings), 1u);

    // The copy that crossed the pair arrives at its far end from the egress interface.
    std::string data, source;
    // The copy is captured at the far end of the pair, and its source must be the egress
    // interface's address.
    ASSERT_TRUE(capture.Receive(portHolder.Port(), &data, &source));
    EXPECT_EQ(source, c.source);
    EXPECT_EQ(data, "?edev\r");
}

TEST(Broadcast, BothInterfaces_EachFarEndGetsItsCopy)
{
    CTestCapture capture0("vlt0"), capture1("vlt1");
    CTestUdp portHolder("127.0.0.1");
    SNetSettings settings;
    settings.fnInterfaces = CNetInterfaces::Only({"vlt0", "vlt1"});
    settings.nQueryPort = portHolder.Port();
    EXPECT_EQ(CUdpBroadcast::SendQuery(settings), 2u);
    std::string data0, source0, data1, source1;
    ASSERT_TRUE(capture0.Receive(portHolder.Port(), &data0, &source0));
    ASSERT_TRUE(capture1.Receive(portHolder.Port(), &data1, &source1));
    EXPECT_EQ(source0, "10.77.0.2");
    // Each far end sees the copy that left by the opposite interface, so the two source addresses
    // are crossed.
    EXPECT_EQ(source1, "10.77.0.1");
    EXPECT_EQ(data0, "?edev\r");
    EXPECT_EQ(data1, "?edev\r");
}

INSTANTIATE_TEST_SUITE_P(VethPair, BroadcastTest,
                         ::testing::Values(BROADCAST_CASE{"FromVlt0", "vlt0", "vlt1", "10.77.0.1"},
                                           BROADCAST_CASE{"FromVlt1", "vlt1", "vlt0", "10.77.0.2"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Broadcast, InterfaceListUnreadable_SendsNothing)
{
    SNetSettings settings;
    settings.fnInterfaces = [](std::vector<SNetInterface>*) { return false; };
    // With an unreadable interface list, no copy goes out and the count is zero.
    EXPECT_EQ(CUdpBroadcast::SendQuery(settings), 0u);
}

}  // namespace
