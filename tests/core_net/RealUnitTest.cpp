// The real inventory with the unit library's own unit objects against the unit emulator.
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/core/net/CDiscoveryCycle.h"
#include "app/core/net/CNetInterfaces.h"
#include "app/core/net/CSockCont.h"
#include "app/core/net/CTessaSocket.h"
#include "app/core/settings/SUnitInfo.h"
#include "tests/core_net/InventoryFixture.h"
#include "tests/core_net/LoopTurns.h"
#include "tests/core_net/NetTestPeers.h"
#include "tests/support/UnitRig.h"
#include "tests/support/WaitUntil.h"

namespace {

class CRecordingPpm : public IPpmCallback {
public:
    tVlResult PpmChanged(uint32_t count, SPpmBuffer* records) override
    {
        for (uint32_t i = 0; i < count; ++i)
            if (records[i].channel != 0)
                m_vSeen.push_back({records[i].channel, records[i].level});
        return VL_OK;
    }
    std::vector<std::pair<uint32_t, float>> m_vSeen;
};

// Keeps the channels from m_nKeepFrom on and records the channels seen.
class CKeepingPpm : public IPpmCallback {
public:
    tVlResult PpmChanged(uint32_t count, SPpmBuffer* records) override
    {
        for (uint32_t i = 0; i < count; ++i) {
            if (records[i].channel == 0)
                continue;
            m_sSeen.insert(records[i].channel);
            records[i].keep = records[i].channel >= m_nKeepFrom ? 1 : 0;
        }
        return VL_OK;
    }
    uint32_t m_nKeepFrom = 1;
    std::set<uint32_t> m_sSeen;
};

// One emulated unit that answers the discovery broadcast, and an inventory with the real unit
// library that holds it as a saved device.
class RealUnit : public UnitRigTest {
protected:
    void SetUp() override
    {
        // A reply port for the inventory, known before the emulator starts.
        const uint16_t nReplyPort = FreeUdpPort();
        SEmulatedUnit unit{"KALO", "REAL01", "Studio A", 4, "0.0.0.0"};
        unit.replyPort = nReplyPort;
        ASSERT_TRUE(StartUnits({unit}));
        // The unit hears the broadcast as the host's own copy of one sent from vlt0.
        m_Settings.nReplyPort = nReplyPort;
        m_Settings.fnInterfaces = CNetInterfaces::Only({"vlt0"});
        MakeInventory();
        Invent()->SetInventCallback(&m_Listener);
        Invent()->AddSavedDevice(L"REAL01");
    }
    void TearDown() override
    {
        m_pCycle.reset();
        UnitRigTest::TearDown();
    }
    // Broadcasts, and waits for the saved unit to connect and become ready.
    void DiscoverAndReachReady()
    {
        m_pCycle = std::make_unique<CDiscoveryCycle>(Invent(), m_Settings);
        m_pCycle->StartDiscovery();
        ASSERT_TRUE(WaitUntil([&] { return Invent()->FindDevInfo(L"REAL01") != nullptr; }));
        m_pDevice = Invent()->FindDevInfo(L"REAL01");
        ASSERT_TRUE(WaitUntil([&] { return m_pDevice->connected && m_pDevice->connection; }));
        ASSERT_TRUE(WaitForStatus(0, VL_STATUS_READY));
    }
    IPpmCntl* Ppm()
    {
        SUnitInfo* pInfo = m_pDevice->connection->GetUnitInfo();
        return pInfo && pInfo->pVlParams ? pInfo->pVlParams->GetPpmCntl() : nullptr;
    }
    CUnitSim& Sim() { return CUnitRig::Sim(0); }

    std::unique_ptr<CDiscoveryCycle> m_pCycle;
    CRecordingInventCallback m_Listener;
    SDevInfo* m_pDevice = nullptr;
};

TEST_F(RealUnit, SavedUnitAnswersBroadcast_ReachesReadyAndDeliversMeters)
{
    DiscoverAndReachReady();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(m_pDevice->unitId, 4);
    EXPECT_EQ(Invent()->GetNumUnits(), 1u);

    // The meter listener is announced to the unit: its stream goes to our port.
    const uint16_t nMeterPort = m_pDevice->connection->GetMeterPort();
    ASSERT_NE(nMeterPort, 0);
    IPpmCntl* pPpm = Ppm();
    ASSERT_NE(pPpm, nullptr);
    CRecordingPpm meters;
    const uint32_t nHandle = pPpm->SetPpmCallback(&meters);
    ASSERT_EQ(pPpm->EnaPpmChan(false, 3), VL_OK);
    ASSERT_TRUE(Wait(
        [&] {
            for (const SUnitSimStream& stream : Sim().GetMeterStreams(0))
                if (stream.enabled && stream.port == nMeterPort)
                    return true;
            return false;
        },
        kLinkBound));
    Sim().SetMeterLevel(0, 3, -12.0f, -128.0f);
    // Datagrams may be lost; send until one arrives.
    EXPECT_TRUE(Wait(
        [&] {
            if (meters.m_vSeen.empty())
                Sim().SendMetersNow(0);
            return !meters.m_vSeen.empty();
        },
        kLinkBound));
    if (!meters.m_vSeen.empty()) {
        EXPECT_EQ(meters.m_vSeen[0].first, 3u);
        EXPECT_FLOAT_EQ(meters.m_vSeen[0].second, -12.0f);
    }
    pPpm->ReleasePpmCallback(nHandle);
}

TEST_F(RealUnit, SilentUnit_NotRespondingThenResynchronisedWhenBack)
{
    DiscoverAndReachReady();
    if (HasFatalFailure())
        return;
    StopAnswering(0);
    ASSERT_TRUE(WaitForStatus(0, VL_STATUS_NOT_RESPONDING));
    uint32_t nSilentConnection = 0;
    for (const SUnitSimReceived& received : Sim().GetReceived(0))
        if (!received.udp && received.connection > nSilentConnection)
            nSilentConnection = received.connection;
    ASSERT_NE(nSilentConnection, 0u);
    AnswerAgain(0);
    EXPECT_TRUE(WaitForStatus(0, VL_STATUS_READY));
    // Back through a new connection, on which the unit object synchronised anew.
    size_t nOnNewConnection = 0;
    for (const SUnitSimReceived& received : Sim().GetReceived(0))
        if (!received.udp && received.connection > nSilentConnection)
            ++nOnNewConnection;
    EXPECT_GT(nOnNewConnection, 0u);
}

// The unit's data port goes (its connection closes, new ones are refused): the unit is not
// responding while it is away and ready again over a new connection once the port is back.
TEST_F(RealUnit, PortGoneAndBack_NotRespondingThenReadyOnANewConnection)
{
    DiscoverAndReachReady();
    if (HasFatalFailure())
        return;
    PortGone(0);
    ASSERT_TRUE(WaitForStatus(0, VL_STATUS_NOT_RESPONDING));
    EXPECT_EQ(Sim().GetConnectionCount(0), 0u);
    PortBack(0);
    EXPECT_TRUE(WaitForStatus(0, VL_STATUS_READY));
    EXPECT_EQ(Sim().GetConnectionCount(0), 1u);
}

// Three streams: the first emptied and deleted on the unit, then the link drops. Both streams
// still in use come back with their own channels and show levels again.
TEST_F(RealUnit, TwoMeterStreams_SurviveADroppedConnection)
{
    DiscoverAndReachReady();
    if (HasFatalFailure())
        return;
    IPpmCntl* pPpm = Ppm();
    ASSERT_NE(pPpm, nullptr);
    CKeepingPpm meters;
    const uint32_t nHandle = pPpm->SetPpmCallback(&meters);
    auto enabledStreams = [&] {
        size_t n = 0;
        for (const SUnitSimStream& stream : Sim().GetMeterStreams(0))
            n += stream.enabled && stream.port == m_pDevice->connection->GetMeterPort() ? 1 : 0;
        return n;
    };
    ASSERT_EQ(pPpm->EnaPpmChan(false, 1), VL_OK);
    ASSERT_TRUE(Wait([&] { return enabledStreams() == 1; }));
    const uint32_t nMax = Sim().GetMeterStreams(0).at(0).maxChannels;
    ASSERT_GT(nMax, 0u);
    // Stream 1 carries 1..max, stream 2 max+1..2max, stream 3 only 2max+1.
    for (uint32_t c = 2; c <= 2 * nMax + 1; ++c)
        ASSERT_EQ(pPpm->EnaPpmChan(false, c), VL_OK) << c;
    ASSERT_TRUE(Wait([&] { return enabledStreams() == 3; }));
    // Nobody keeps the first stream's channels: it empties and the unit deletes it.
    meters.m_nKeepFrom = nMax + 1;
    ASSERT_TRUE(Wait(
        [&] {
            Sim().SendMetersNow(0);
            return enabledStreams() == 2;
        },
        kLinkBound));

    Sim().DropConnections(0);
    ASSERT_TRUE(WaitForStatus(0, VL_STATUS_NOT_RESPONDING));
    ASSERT_TRUE(WaitForStatus(0, VL_STATUS_READY));
    Sim().SetMeterLevel(0, nMax + 1, -12.0f, -128.0f);
    Sim().SetMeterLevel(0, 2 * nMax + 1, -24.0f, -128.0f);
    meters.m_sSeen.clear();
    EXPECT_TRUE(Wait(
        [&] {
            Sim().SendMetersNow(0);
            return meters.m_sSeen.count(nMax + 1) && meters.m_sSeen.count(2 * nMax + 1);
        },
        kLinkBound))
        << "streams on the unit: " << enabledStreams();
    EXPECT_EQ(enabledStreams(), 2u);
    EXPECT_EQ(meters.m_sSeen.count(1), 0u);
    pPpm->ReleasePpmCallback(nHandle);
}

// The link drops while the unit is in the middle of a message: the cut bytes go with the old
// stream, and the reconnected unit synchronises from the first reply of the new one.
TEST_F(RealUnit, LinkDroppedMidMessage_NewStreamStartsClean)
{
    DiscoverAndReachReady();
    if (HasFatalFailure())
        return;
    CSockCont* pConn = m_pDevice->connection;
    Sim().SendRaw(0, "!sgain,0");
    ASSERT_TRUE(WaitUntil([&] { return pConn->GetReceiveBufferSize() > 0; }));
    Sim().DropConnections(0);
    ASSERT_TRUE(WaitForStatus(0, VL_STATUS_NOT_RESPONDING));
    EXPECT_EQ(pConn->GetReceiveBufferSize(), 0u);
    ASSERT_TRUE(WaitForStatus(0, VL_STATUS_READY));
    EXPECT_EQ(m_pDevice->unitId, 4);
}

// A ready unit stops reading its connection while the unit object keeps sending (a burst of
// sets): the stream stops taking bytes and what it does not take waits in the connection's
// bounded queue. While that write waits, the main loop goes on serving timers and posted work,
// and the unit's supervision finds the unit not responding.
TEST_F(RealUnit, UnitStopsReading_MainLoopKeepsTurningAndUnitEndsNotResponding)
{
    DiscoverAndReachReady();
    if (HasFatalFailure())
        return;
    IIpCom* pIpCom = m_pDevice->connection->GetUnitInfo()->pIpCom;
    ASSERT_NE(pIpCom, nullptr);
    CTessaSocket* pSocket = m_pDevice->connection->GetSocket();
    ASSERT_NE(pSocket, nullptr);
    Sim().SetReading(0, false);
    // A sender blocked on the unit's stream would hold the loop until the unit's links drop;
    // they are dropped late, so that such a fault fails this test instead of hanging it.
    const int release = eventfd(0, EFD_CLOEXEC);
    std::thread giveUp([this, release] {
        if (!WaitReadable(release, 60000))
            Sim().DropConnections(0);
    });
    std::string burst;
    while (burst.size() < 32 * 1024)
        burst += "%sgain,0,1,0.00,0,0\r";
    size_t nMostQueued = 0;
    int nBurstsWhileWaiting = 0;
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [&] {
        if (pSocket->GetQueuedBytes() > 0)
            ++nBurstsWhileWaiting;
        // Sends until the stream holds bytes back, then one burst a tick onto the queue.
        for (int i = 0; i < 256; ++i) {
            pIpCom->TxMsg(burst.data(), static_cast<int>(burst.size()));
            nMostQueued = std::max(nMostQueued, pSocket->GetQueuedBytes());
            if (pSocket->GetQueuedBytes() > 0 || pSocket->AtEnd())
                break;
        }
    });
    CLoopTurns turns([&] { return pSocket->GetQueuedBytes() > 0; });
    pump.start(5);
    EXPECT_TRUE(WaitForStatus(0, VL_STATUS_NOT_RESPONDING));
    pump.stop();
    turns.Stop();
    // The loop served its timers and posted work while the write to the unit waited.
    EXPECT_GE(nBurstsWhileWaiting, 3);
    EXPECT_GE(turns.TimerRuns(), 3);
    EXPECT_GE(turns.PostedRuns(), 3);
    // What the unit does not take is held within the bound.
    EXPECT_GT(nMostQueued, 0u);
    EXPECT_LE(nMostQueued, m_Settings.nSendQueueCap);
    const uint64_t one = 1;
    (void)!write(release, &one, sizeof(one));
    giveUp.join();
    close(release);
    Sim().SetReading(0, true);
}

// Units connect one after the other: the second one's whole start-up leaves the first one's
// connection alone. It keeps its one stream and reports no status but ready, also over the
// supervision ticks that follow (each alive request it gets is one tick it was not given up).
class RealUnits : public UnitRigTest {
protected:
    CRecordingInventCallback m_Listener;
};

TEST_F(RealUnits, SecondUnitConnects_FirstKeepsItsConnection)
{
    ASSERT_TRUE(StartUnits(
        {{"KALO", "PAIR01", "First", 1, "127.0.0.1"}, {"KALO", "PAIR02", "Second", 2, "127.0.0.2"}}));
    MakeInventory();
    auto aliveRequests = [&] {
        size_t n = 0;
        for (const SUnitSimReceived& received : Sim(0).GetReceived(0))
            n += !received.udp && received.text == "?aliverequest" ? 1 : 0;
        return n;
    };

    ASSERT_TRUE(StartConnect(0));
    ASSERT_TRUE(WaitForStatus(0, VL_STATUS_READY));
    const uint32_t nHandle = Invent()->SetInventCallback(&m_Listener);
    ASSERT_TRUE(StartConnect(1));
    ASSERT_TRUE(WaitForStatus(1, VL_STATUS_READY));
    const size_t nBefore = aliveRequests();
    // An idle unit is asked every other tick: three requests span more than the five silent
    // ticks after which a unit counts as not responding.
    EXPECT_TRUE(Wait([&] { return aliveRequests() >= nBefore + 3; }));

    EXPECT_EQ(Sim(0).GetConnectionCount(0), 1u);
    for (const std::string& event : m_Listener.m_vEvents) {
        if (event.rfind("S PAIR01 ", 0) == 0) {
            EXPECT_EQ(event, "S PAIR01 8");
        }
    }
    VL_STATUS status = 0;
    EXPECT_EQ(Invent()->GetUnitStatus(L"PAIR01", &status), VL_OK);
    EXPECT_EQ(status, VL_STATUS_READY);
    Invent()->ReleaseInventCallback(static_cast<int32_t>(nHandle));
}

}  // namespace
