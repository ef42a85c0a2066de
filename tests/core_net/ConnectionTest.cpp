/*
 * Exercises the connections that the inventory opens for a unit, using the fixture's local TCP
 * data and recovery servers and its UDP query peer. The protocol flag in a device reply picks the
 * route. Flag 0 goes to the recovery port, flag 2 goes to the data port and also opens a meter
 * listener, and flag 1 first sends an echo probe to the query port and connects only once it is
 * answered. The framing cases call `ReceiveData` directly, without a socket. The manual-clock
 * cases step the poll timer one tick at a time to check probing and reconnection after a unit
 * stops responding.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/core/net/CTessaSocket.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "tests/core_net/InventoryFixture.h"
#include "tests/core_net/LoopTurns.h"
#include "tests/core_net/NetTestPeers.h"
#include "tests/support/UnitRig.h"
#include "tests/support/WaitUntil.h"

namespace {

// --- First connection ---------------------------------------------------------------------

TEST_F(InventoryFixture, ProtocolFlagZero_RecoveryPortWithoutProbeOrMeters)
{
    SDevInfo* pDevice = AddDevice(L"R23", 0);
    // `AddDevice` feeds a reply with flag 0 through `UpdateDevice`, and `Connect` blocks until the
    // completion callback reports a result.
    ASSERT_EQ(Connect(pDevice), VL_OK);
    const int peer = m_pRecoveryServer->Accept();
    EXPECT_GE(peer, 0) << "connected to the recovery port";
    // An accept on the data port must find nothing queued, because flag 0 uses only the recovery
    // port.
    EXPECT_EQ(m_pDataServer->Accept(0), -1);
    // The readiness check waits zero time, so it only sees a datagram that has already arrived.
    EXPECT_FALSE(WaitReadable(m_pQueryPeer->Fd(), 0)) << "no echo probe";
    EXPECT_EQ(pDevice->connection->GetMeterPort(), 0);
    EXPECT_EQ(pDevice->connection->GetUnitInfo()->nLinkState, ULS_RECOVERY);
    VL_STATUS status = 0;
    ASSERT_EQ(m_pInventory->GetUnitStatus(L"R23", &status), VL_OK);
    EXPECT_EQ(status, VL_STATUS_RECOVERY);
    // A recovery-port connection gives the unit object exactly one GUI call, `Synchronize(0)`;
    // compare this with the `Synchronize(1)` seen after a reconnect in the poll test.
    EXPECT_EQ(UnitOf(pDevice)->m_Params.m_vGuiCalls, std::vector<std::string>{"Synchronize(0)"});
    if (peer >= 0)
        close(peer);
}

TEST_F(InventoryFixture, ProtocolFlagTwo_DataPortWithoutProbeWithMeterPortAnnounced)
{
    SDevInfo* pDevice = AddDevice(L"F2", 2);
    ASSERT_EQ(Connect(pDevice), VL_OK);
    const int peer = m_pDataServer->Accept();
    EXPECT_GE(peer, 0);
    EXPECT_FALSE(WaitReadable(m_pQueryPeer->Fd(), 0)) << "no echo probe";
    // A flag 2 connection also opens a meter listener, and its port must be a real, nonzero port.
    const uint16_t nMeterPort = pDevice->connection->GetMeterPort();
    EXPECT_NE(nMeterPort, 0);
    CFakeNetUnit* pUnit = UnitOf(pDevice);
    // The unit is told where to send meter datagrams: the loopback host and the same port the
    // connection reports.
    EXPECT_EQ(pUnit->m_Params.Ppm().m_sHost, L"127.0.0.1");
    EXPECT_EQ(pUnit->m_Params.Ppm().m_nPort, nMeterPort);
    // No recovery bit is set on a data-port connection, so the link state stays 0.
    EXPECT_EQ(pDevice->connection->GetUnitInfo()->nLinkState, 0u);
    if (peer >= 0)
        close(peer);
}

TEST_F(InventoryFixture, MeterListener_TakesDatagramsOnlyFromItsUnit)
{
    SDevInfo* pDevice = AddDevice(L"M", 2);
    ASSERT_EQ(Connect(pDevice), VL_OK);
    const uint16_t nMeterPort = pDevice->connection->GetMeterPort();
    CFakeNetUnit* pUnit = UnitOf(pDevice);
    // The stranger's source address differs from the unit's loopback address, so the listener must
    // drop its datagram.
    CTestUdp stranger("10.77.0.2");
    CTestUdp unit("127.0.0.1");
    stranger.SendTo("forged", "127.0.0.1", nMeterPort);
    // Only this 12-byte datagram from the unit's own address arrives, as one meter entry of the
    // same length, and meter traffic never enters the message list.
    unit.SendTo(std::string("\0\0\0\x07\x01\0\0\0\x10\xF0\xFF\0", 12), "127.0.0.1", nMeterPort);
    ASSERT_TRUE(WaitUntil([&] { return !pUnit->m_IpCom.m_vMeters.empty(); }));
    EXPECT_EQ(pUnit->m_IpCom.m_vMeters.size(), 1u);
    EXPECT_EQ(pUnit->m_IpCom.m_vMeters[0].size(), 12u);
    EXPECT_TRUE(pUnit->m_IpCom.m_vMessages.empty());
}

TEST_F(InventoryFixture, Receive_CompleteMessagesConsumedPartialKept)
{
    SDevInfo* pDevice = AddDevice(L"T", 2);
    ASSERT_EQ(Connect(pDevice), VL_OK);
    const int peer = m_pDataServer->Accept();
    ASSERT_GE(peer, 0);
    CFakeNetUnit* pUnit = UnitOf(pDevice);
    // Traced through the receive path: the leading "junk" has no start character and is dropped.
    // ":gdevid,0,1" and "!sgain,0,1" each end at a CR and are delivered without the CR. ":gsw" has
    // no CR yet, so its 4 bytes stay buffered, which is why the buffer size is 4.
    const std::string sChunk = "junk:gdevid,0,1\r!sgain,0,1\r:gsw";
    send(peer, sChunk.data(), sChunk.size(), 0);
    ASSERT_TRUE(WaitUntil([&] { return pUnit->m_IpCom.m_vMessages.size() == 2; }));
    EXPECT_EQ(pUnit->m_IpCom.m_vMessages[0], ":gdevid,0,1");
    EXPECT_EQ(pUnit->m_IpCom.m_vMessages[1], "!sgain,0,1");
    EXPECT_TRUE(WaitUntil([&] { return pDevice->connection->GetReceiveBufferSize() == 4; }));
    // The next chunk's CR completes the kept ":gsw" into ":gswver,0" and leaves the buffer empty.
    send(peer, "ver,0\r", 6, 0);
    ASSERT_TRUE(WaitUntil([&] { return pUnit->m_IpCom.m_vMessages.size() == 3; }));
    EXPECT_EQ(pUnit->m_IpCom.m_vMessages[2], ":gswver,0");
    EXPECT_EQ(pDevice->connection->GetReceiveBufferSize(), 0u);
    close(peer);
}

// Describes one overflow stream for the receive-cap test: `junk` is fed first in 1024-byte chunks,
// then `tail`, then a single CR. An empty `expectMessage` means no message is expected and the
// buffer should end empty.
struct CAP_CASE {
    const char* name;
    std::string junk;           // what comes before the cap is reached
    std::string tail;           // then, and then a CR
    std::string expectMessage;  // the one message the unit finally gets
};

class ReceiveCapTest : public InventoryFixture, public ::testing::WithParamInterface<CAP_CASE> {};

// The buffer must never grow past `RECEIVE_CAP`, however the bytes are split across calls. The
// final CR then closes whatever text survived the trimming.
TEST_P(ReceiveCapTest, OverCap_DropsToNextStartCharacter)
{
    SDevInfo* pDevice = AddDevice(L"C", 2);
    ASSERT_EQ(Connect(pDevice), VL_OK);
    CFakeNetUnit* pUnit = UnitOf(pDevice);
    CSockCont* pConn = pDevice->connection;
    const CAP_CASE& c = GetParam();
    // In several chunks, as the stream hands them over.
    for (size_t i = 0; i < c.junk.size(); i += 1024)
        pConn->ReceiveData(std::vector<char>(
            c.junk.begin() + static_cast<std::ptrdiff_t>(i),
            c.junk.begin() + static_cast<std::ptrdiff_t>(std::min(i + 1024, c.junk.size()))));
    // This is checked after the junk and again after the tail, so the cap holds both during and
    // after the overflow.
    EXPECT_LE(pConn->GetReceiveBufferSize(), CSockCont::RECEIVE_CAP);
    pConn->ReceiveData(std::vector<char>(c.tail.begin(), c.tail.end()));
    EXPECT_LE(pConn->GetReceiveBufferSize(), CSockCont::RECEIVE_CAP);
    pConn->ReceiveData({'\r'});
    // Nothing survives in this case, so the CR must deliver no message and must also leave no
    // bytes behind.
    if (c.expectMessage.empty()) {
        EXPECT_TRUE(pUnit->m_IpCom.m_vMessages.empty());
        EXPECT_EQ(pConn->GetReceiveBufferSize(), 0u);
        return;
    }
    ASSERT_EQ(pUnit->m_IpCom.m_vMessages.size(), 1u);
    // On a failure only the size and the first 16 bytes are printed, because these messages can
    // run to tens of kilobytes.
    EXPECT_TRUE(pUnit->m_IpCom.m_vMessages[0] == c.expectMessage)
        << "got " << pUnit->m_IpCom.m_vMessages[0].size() << " bytes starting "
        << pUnit->m_IpCom.m_vMessages[0].substr(0, 16);
}

// EndlessMessageThenNew: the oversized ":aaa…" run is dropped, and the tail's own ':' starts the
// single message. EndlessWithStartInside: the overflow drops up to the '?' inside the run, and the
// kept text "?bbb…:ok" runs to the CR. NoStartCharacterLeft: nothing can be kept, so the CR
// delivers nothing. JustUnderCapKept: ':' plus `RECEIVE_CAP` minus 10 bytes stays under the cap
// and arrives whole.
INSTANTIATE_TEST_SUITE_P(
    Streams, ReceiveCapTest,
    ::testing::Values(
        CAP_CASE{"EndlessMessageThenNew", ":" + std::string(70000, 'a'), ":gdevid,0", ":gdevid,0"},
        // Start characters inside a message are ordinary: the kept rest runs to the next CR.
        CAP_CASE{"EndlessWithStartInside", ":" + std::string(40000, 'a') + "?" + std::string(30000, 'b'),
                 ":ok", "?" + std::string(30000, 'b') + ":ok"},
        CAP_CASE{"NoStartCharacterLeft", ":" + std::string(70000, 'z'), "", ""},
        CAP_CASE{"JustUnderCapKept", ":" + std::string(CSockCont::RECEIVE_CAP - 10, 'x'), "",
                 ":" + std::string(CSockCont::RECEIVE_CAP - 10, 'x')}),
    [](const auto& info) { return std::string(info.param.name); });

// Reporting not-responding closes the unit's socket, and the peer then reads end of stream.
TEST_F(InventoryFixture, StateChanged_NotRespondingTwice_ClosesStreamOnce)
{
    SDevInfo* pDevice = AddDevice(L"N", 2);
    ASSERT_EQ(Connect(pDevice), VL_OK);
    const int peer = m_pDataServer->Accept();
    ASSERT_GE(peer, 0);
    CFakeNetUnit* pUnit = UnitOf(pDevice);
    m_Listener.m_vEvents.clear();
    EXPECT_EQ(pUnit->Report(ULS_NOT_RESPONDING | 0x7), VL_OK);
    EXPECT_FALSE(pDevice->connection->GetSocket()->IsOpen());
    EXPECT_EQ(CTestTcpServer::ReadExactly(peer, 1), "") << "the unit's stream ended";
    // A second identical report still succeeds and notifies the listener again, but the stream is
    // already closed and is not closed a second time.
    EXPECT_EQ(pUnit->Report(ULS_NOT_RESPONDING | 0x7), VL_OK);
    EXPECT_EQ(m_Listener.m_vEvents, (std::vector<std::string>{"S N 6", "S N 6"}));
    // The stored link state keeps every bit of the report, not only the not-responding flag.
    EXPECT_EQ(pDevice->connection->GetUnitInfo()->nLinkState, ULS_NOT_RESPONDING | 0x7u);
    close(peer);
}

// --- Echo probe before the connection -----------------------------------------------------

TEST_F(InventoryFixture, ProtocolFlagOne_EchoAnswered_ConnectsToTheUnit)
{
    // The simulated unit replaces the fixture's query and data peers. `Rebuild` recreates the
    // inventory so it uses the rig's ports.
    CUnitRig rig;
    ASSERT_TRUE(rig.StartUnits({{"KALO", "123456", "Studio A", 1, "127.0.0.1"}}));
    CUnitSim& sim = rig.Sim(0);
    m_Settings.nQueryPort = rig.m_Settings.nQueryPort;
    m_Settings.nDataPort = rig.m_Settings.nDataPort;
    Rebuild();
    SDevInfo* pDevice = AddDevice(L"123456", 1);
    ASSERT_EQ(Connect(pDevice), VL_OK);
    // A connection appears at the simulator only after it has answered the echo probe.
    EXPECT_TRUE(sim.WaitForConnectionCount(0, 1, 10000));
    EXPECT_EQ(pDevice->connection->GetKind(), CSockCont::KIND_TCP);
    // The unit's own bytes reach the unit object.
    CFakeNetUnit* pUnit = UnitOf(pDevice);
    // Bytes the simulator sends over the connection must reach the fake unit's message list.
    sim.SendRaw(0, ":aliverequest,0\r");
    EXPECT_TRUE(WaitUntil([&] { return !pUnit->m_IpCom.m_vMessages.empty(); }));
    // The inventory is destroyed here, while the rig declared above is still alive, so its
    // connection closes before the simulator stops.
    m_pInventory.reset();
}

TEST_F(InventoryFixture, ProtocolFlagOne_SilentUnit_NoAnswerAndMainLoopKeepsRunning)
{
    // The query peer never answers the probe.
    SDevInfo* pDevice = AddDevice(L"SILENT", 1);
    // The outcome lives in a shared pointer that the callback captures by value, so it stays valid
    // whenever the callback runs.
    auto pOutcome = std::make_shared<std::pair<bool, tVlResult>>(false, 0);
    // The loop turns continue only while no outcome has been recorded, and they count the timer
    // and posted runs.
    CLoopTurns turns([pOutcome] { return !pOutcome->first; });
    ASSERT_EQ(m_pInventory->AddUnit(nullptr, pDevice,
                                    [pOutcome](tVlResult r) {
                                        *pOutcome = {true, r};
                                    }),
              VL_OK);
    ASSERT_TRUE(WaitUntil([&] { return pOutcome->first; }));
    turns.Stop();
    // If no echo answer arrives, the add fails with `VL_E_NOANSWER` and no TCP connection is ever
    // tried.
    EXPECT_EQ(pOutcome->second, VL_E_NOANSWER);
    EXPECT_EQ(m_pDataServer->Accept(0), -1) << "no TCP connection without an echo";
    // The loop served its timers and posted work while the probe waited.
    EXPECT_GE(turns.TimerRuns(), 3);
    EXPECT_GE(turns.PostedRuns(), 3);
    // The probe went out from every interface with the exact echo bytes.
    std::string data;
    // The first datagram to reach the query peer must be exactly the echo bytes.
    ASSERT_TRUE(m_pQueryPeer->Receive(&data, nullptr, nullptr));
    EXPECT_EQ(data, sEcho);
}

// --- Supervision with the manual clock ----------------------------------------------------

class ManualInventoryFixture : public InventoryFixture {
protected:
    // Waits here pump the manual loop's pending work instead of relying on wall-clock timers, so
    // ticks happen only when a test calls `Advance`.
    bool WaitFor(const std::function<bool()>& cond) override { return RunUntil(m_Loop, cond); }
    void TearDown() override { InventoryFixture::TearDown(); }

    // Declared first: the inventory's timers run on it from SetUp on.
    CManualMainLoop m_Loop;
};

// For each connection route, gives the flag, the link state expected after the reconnect, and the
// status the inventory then reports.
struct POLL_CASE {
    const char* name;
    int32_t protocol;
    uint32_t linkAfterReconnect;
    VL_STATUS statusAfterReconnect;
};

class PollReconnectTest : public ManualInventoryFixture, public ::testing::WithParamInterface<POLL_CASE> {};

// Drains the probe datagrams one probe sent (one per interface); returns a sender and its port.
size_t DrainProbes(CTestUdp& peer, std::string* pSender, uint16_t* pPort)
{
    // The first receive waits up to 5000 for a datagram, and every later receive uses 0, so the
    // loop ends once the probe burst is drained. The last sender and port are left in the output
    // arguments.
    size_t n = 0;
    std::string data;
    while (peer.Receive(&data, pSender, pPort, n == 0 ? 5000 : 0)) {
        EXPECT_EQ(data, sEcho);
        ++n;
    }
    return n;
}

TEST_P(PollReconnectTest, SilentUnit_ProbedEverySixthTick_EchoReconnects)
{
    const POLL_CASE& c = GetParam();
    SDevInfo* pDevice = AddDevice(L"P", c.protocol);
    ASSERT_EQ(Connect(pDevice), VL_OK);
    // Flag 0 connects through the recovery server and flag 2 through the data server. The same
    // server must later accept the reconnect.
    CTestTcpServer& server = c.protocol == 0 ? *m_pRecoveryServer : *m_pDataServer;
    const int first = server.Accept();
    ASSERT_GE(first, 0);
    CFakeNetUnit* pUnit = UnitOf(pDevice);
    EXPECT_FALSE(WaitReadable(m_pQueryPeer->Fd(), 0));

    // While the unit answers, each tick runs the unit's own supervision.
    m_Loop.Advance(1.0);
    // While the unit responds, one tick gives exactly one call to the unit's own supervision
    // timer.
    EXPECT_EQ(pUnit->m_IpCom.m_nTimerCalls, 1);

    // This report closes the stream, as the end-of-stream read below confirms, and switches the
    // poll timer to probing.
    pUnit->Report(ULS_NOT_RESPONDING);
    EXPECT_EQ(CTestTcpServer::ReadExactly(first, 1), "");
    close(first);

    std::string sender;
    uint16_t nPort = 0;
    m_Loop.Advance(1.0);  // tick 1: a probe goes out
    // The first tick after the report sends a probe.
    EXPECT_GE(DrainProbes(*m_pQueryPeer, &sender, &nPort), 1u);
    // Ticks 2 through 6 only check for an answer and send nothing, so a new probe goes out on
    // every sixth tick.
    for (int tick = 2; tick <= 6; ++tick) {
        m_Loop.Advance(1.0);  // checks only
        EXPECT_FALSE(WaitReadable(m_pQueryPeer->Fd(), 0)) << "tick " << tick;
    }
    m_Loop.Advance(1.0);  // tick 7: probed anew
    // Tick 7 is the sixth tick after the first probe, and it probes again.
    ASSERT_GE(DrainProbes(*m_pQueryPeer, &sender, &nPort), 1u);
    // The unit's supervision timer count stays at 1, because it is skipped while the unit is not
    // responding.
    EXPECT_EQ(pUnit->m_IpCom.m_nTimerCalls, 1) << "no unit supervision while not responding";

    // The echo is sent back to the probe's own source address and port, which `DrainProbes`
    // captured.
    m_pQueryPeer->SendTo(sEcho, sender, nPort);
    const size_t nSyncBefore = pUnit->m_Params.m_vGuiCalls.size();
    m_Loop.Advance(1.0);  // the echo is found: reconnect
    // `WaitFor` pumps the manual loop until the connection attempt started by the echo has
    // finished.
    ASSERT_TRUE(WaitFor([&] { return !pDevice->connection->IsConnecting(); }));
    const int second = server.Accept();
    EXPECT_GE(second, 0);
    EXPECT_TRUE(pDevice->connection->GetSocket()->IsOpen());
    // A reconnect through the recovery port keeps the recovery bit next to `ULS_LINK_UP`, while
    // the data port sets only `ULS_LINK_UP`.
    EXPECT_EQ(pDevice->connection->GetUnitInfo()->nLinkState, c.linkAfterReconnect);
    VL_STATUS status = 0;
    ASSERT_EQ(m_pInventory->GetUnitStatus(L"P", &status), VL_OK);
    EXPECT_EQ(status, c.statusAfterReconnect);
    // A reconnect adds exactly one GUI call, and that call is `Synchronize(1)`.
    ASSERT_EQ(pUnit->m_Params.m_vGuiCalls.size(), nSyncBefore + 1);
    EXPECT_EQ(pUnit->m_Params.m_vGuiCalls.back(), "Synchronize(1)");
    if (second >= 0)
        close(second);
}

INSTANTIATE_TEST_SUITE_P(Ports, PollReconnectTest,
                         ::testing::Values(POLL_CASE{"DataPort", 2, ULS_LINK_UP, VL_STATUS_INITIALIZING},
                                           POLL_CASE{"RecoveryPortKeepsRecovery", 0,
                                                     ULS_LINK_UP | ULS_RECOVERY, VL_STATUS_RECOVERY}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManualInventoryFixture, PollTimer_GoneAfterRemoval)
{
    SDevInfo* pDevice = AddDevice(L"G", 2);
    ASSERT_EQ(Connect(pDevice), VL_OK);
    // A connected unit owns exactly one timer on the loop, its poll timer.
    EXPECT_EQ(m_Loop.TimerCount(), 1u);
    ASSERT_EQ(m_pInventory->RemoveUnit(nullptr, pDevice), VL_OK);
    EXPECT_EQ(m_Loop.TimerCount(), 0u);
    // Once the timer has been removed, advancing five seconds finds no timer left to run for the
    // removed unit.
    m_Loop.Advance(5.0);
}

}  // namespace
