/*
 * Covers how the inventory learns about units. Reply datagrams on its reply port create or update
 * `SDevInfo` records through `UpdateDevice`, whose merge rules depend on whether the device is
 * connected. `BeginDiscovery` marks the records unseen, replies clear that mark, and
 * `EndDiscovery` then sweeps the silent records. `CDiscoveryCycle` schedules the sweep on the
 * manual loop, and for a saved device that answers but cannot connect, the inventory asks for a
 * repeat broadcast, a bounded number of times. The last case runs the whole path against the unit
 * emulator.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <QCoreApplication>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/core/net/CDiscoveryCycle.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "tests/core_net/InventoryFixture.h"
#include "tests/support/UnitRig.h"
#include "tests/support/WaitUntil.h"

namespace {

// A well-formed reply with flag 1, unit id 5 and serial "123456", reused by the tests that send
// datagrams.
const char* const pszReply = ":edev,0,1,5,'Studio A','KALO',2,'123456'\r";

// --- Replies through the listener ---------------------------------------------------------

TEST_F(InventoryFixture, ReplyDatagram_AddsDeviceWithSenderAddressNotConnected)
{
    // The fixture sets the reply port to 0, yet the inventory still reports a nonzero port that
    // the tests can send to.
    ASSERT_NE(m_pInventory->GetReplyPort(), 0);
    CTestUdp unit("10.77.0.2");
    unit.SendTo(pszReply, "127.0.0.1", m_pInventory->GetReplyPort());
    ASSERT_TRUE(WaitUntil([&] { return m_pInventory->GetNumDevices() == 1; }));
    SDevInfo* pDevice = m_pInventory->GetDeviceByIndex(0);
    ASSERT_NE(pDevice, nullptr);
    EXPECT_EQ(pDevice->address, L"10.77.0.2");
    EXPECT_EQ(pDevice->tbName, L"");
    EXPECT_EQ(pDevice->protocol, 1);
    EXPECT_EQ(pDevice->unitId, 5);
    EXPECT_EQ(pDevice->unitName, L"Studio A");
    EXPECT_EQ(pDevice->devType, L"KALO");
    EXPECT_EQ(pDevice->field5, 2);
    EXPECT_EQ(pDevice->serial, L"123456");
    EXPECT_FALSE(pDevice->connected);
    EXPECT_FALSE(pDevice->unseen);
    EXPECT_EQ(pDevice->connection, nullptr);
    EXPECT_EQ(m_pInventory->GetDeviceByIndex(1), nullptr);
    // A reply only records the device. No unit object is made until a connect is asked for.
    EXPECT_EQ(m_nMade, 0);
}

TEST_F(InventoryFixture, ReplyDatagram_MalformedOrNotUtf8_Dropped)
{
    CTestUdp unit("10.77.0.2");
    const std::string aBad[] = {
        ":edev,0,1,5,'Studio A','KALO',2,'123456'\r\n",
        ":edev,0,1,5,'\xFF\xFE','KALO',2,'123456'\r",
        ":edev,0,1,5,'Studio A','KALO',2,'12\xC3'\r",
        "?edev\r",
    };
    // These datagrams are, in order, one with a trailing LF, one with invalid UTF-8 in the name,
    // one with a truncated UTF-8 serial, and a bare query; each must be dropped.
    for (const std::string& s : aBad)
        unit.SendTo(s, "127.0.0.1", m_pInventory->GetReplyPort());
    // A good reply behind them proves the bad ones were read and dropped.
    unit.SendTo(":edev,0,1,5,'x','KALO',2,'GOOD'\r", "127.0.0.1", m_pInventory->GetReplyPort());
    ASSERT_TRUE(WaitUntil([&] { return m_pInventory->FindDevInfo(L"GOOD") != nullptr; }));
    // Only the good reply's record exists, which shows that none of the bad datagrams produced
    // one.
    EXPECT_EQ(m_pInventory->GetNumDevices(), 1u);
}

TEST_F(InventoryFixture, RelayedAndNetworkReplies_OneRecordWithBothRoutes)
{
    // The lookup matches only serial "123456", so a loopback reply with that serial counts as
    // relayed and gets a Thunderbolt name but no address.
    m_pInventory->SetThunderboltLookup([](const std::wstring& serial, std::wstring* pName) {
        if (serial != L"123456")
            return false;
        *pName = L"Thunderbolt@0000:05:00.0";
        return true;
    });
    CTestUdp relay("127.0.0.1");
    relay.SendTo(pszReply, "127.0.0.1", m_pInventory->GetReplyPort());
    ASSERT_TRUE(WaitUntil([&] { return m_pInventory->FindDevInfo(L"123456") != nullptr; }));
    SDevInfo* pDevice = m_pInventory->FindDevInfo(L"123456");
    EXPECT_EQ(pDevice->address, L"");
    EXPECT_EQ(pDevice->tbName, L"Thunderbolt@0000:05:00.0");

    CTestUdp network("10.77.0.2");
    network.SendTo(pszReply, "127.0.0.1", m_pInventory->GetReplyPort());
    // A later reply from a network address adds the address to the same record and keeps the
    // Thunderbolt name, so the two routes share one record.
    ASSERT_TRUE(WaitUntil([&] { return pDevice->address == L"10.77.0.2"; }));
    EXPECT_EQ(m_pInventory->GetNumDevices(), 1u);
    EXPECT_EQ(pDevice->tbName, L"Thunderbolt@0000:05:00.0");
}

TEST_F(InventoryFixture, LoopbackReplyWithoutThunderboltClient_IsANetworkUnit)
{
    CTestUdp local("127.0.0.1");
    local.SendTo(pszReply, "127.0.0.1", m_pInventory->GetReplyPort());
    ASSERT_TRUE(WaitUntil([&] { return m_pInventory->GetNumDevices() == 1; }));
    EXPECT_EQ(m_pInventory->GetDeviceByIndex(0)->address, L"127.0.0.1");
}

TEST_F(InventoryFixture, AddUnit_WhileConnecting_NoSecondUnit)
{
    SDevInfo* pDevice = AddDevice(L"TWICE", 2);
    int nDone = 0;
    ASSERT_EQ(m_pInventory->AddUnit(nullptr, pDevice, [&](tVlResult) { ++nDone; }), VL_OK);
    // A second `AddUnit` while the first attempt is running returns `VL_OK` but makes no new unit
    // object.
    EXPECT_EQ(m_pInventory->AddUnit(nullptr, pDevice, [&](tVlResult) { ++nDone; }), VL_OK);
    EXPECT_EQ(m_nMade, 1);
    ASSERT_TRUE(WaitUntil([&] { return pDevice->connected; }));
    // Pending Qt events are processed before counting, so any callback queued for the second call
    // would have run by now; only one ran.
    QCoreApplication::processEvents();
    EXPECT_EQ(nDone, 1);
    // A call on a device that is already connected also returns `VL_OK` and makes nothing.
    EXPECT_EQ(m_pInventory->AddUnit(nullptr, pDevice), VL_OK) << "already connected";
    EXPECT_EQ(m_nMade, 1);
}

// --- UpdateDevice -------------------------------------------------------------------------

TEST_F(InventoryFixture, UpdateDevice_EveryReplyNotifiesAndNullRefused)
{
    // A null reply is refused with `VL_E_POINTER`.
    EXPECT_EQ(m_pInventory->UpdateDevice(nullptr), VL_E_POINTER);
    m_Listener.m_vEvents.clear();
    AddDevice(L"A", 1);
    AddDevice(L"A", 1);
    // Even an identical repeated reply notifies the listener each time.
    EXPECT_EQ(m_Listener.m_vEvents, (std::vector<std::string>{"I 0", "I 0"}));
}

TEST_F(InventoryFixture, UpdateDevice_SavedDevice_ConnectedAtOnce)
{
    // Because the serial is saved, its reply starts a connection from inside `UpdateDevice`, with
    // no `AddUnit` call.
    m_pInventory->AddSavedDevice(L"SAVED");
    SDevInfo* pDevice = AddDevice(L"SAVED", 2);
    ASSERT_NE(pDevice->connection, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return pDevice->connected; }));
    EXPECT_EQ(m_pInventory->GetNumUnits(), 1u);
}

TEST_F(InventoryFixture, UpdateDevice_ConnectedFlagDropsToZero_ReconnectedWithNewRecord)
{
    SDevInfo* pOld = AddDevice(L"FLIP", 2);
    ASSERT_EQ(Connect(pOld), VL_OK);
    const int first = m_pDataServer->Accept();
    ASSERT_GE(first, 0);
    ASSERT_EQ(m_nMade, 1);

    // When the flag drops from 2 to 0 while the device is connected, the old unit object is
    // deleted and a new record is connected, this time through the recovery port.
    SDevInfo* pNew = AddDevice(L"FLIP", 0);
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->protocol, 0);
    EXPECT_EQ(m_nGone, 1) << "the old unit object is gone";
    ASSERT_TRUE(WaitUntil([&] { return pNew->connected; }));
    EXPECT_EQ(m_nMade, 2);
    EXPECT_GE(m_pRecoveryServer->Accept(), 0) << "the new connection uses the recovery port";
    close(first);
}

TEST_F(InventoryFixture, UpdateDevice_ConnectedKeepsTypeAndField5_TakesNameIdFlag)
{
    SDevInfo* pDevice = AddDevice(L"K", 2);
    ASSERT_EQ(Connect(pDevice), VL_OK);
    SDevInfo reply;
    reply.serial = L"K";
    reply.protocol = 3;
    reply.unitId = 9;
    reply.unitName = L"New";
    reply.devType = L"MIRA";
    reply.field5 = 77;
    reply.address = L"127.0.0.1";
    // While the device is connected, a reply takes the flag, the unit id and the name, but the
    // type and field5 keep their old values, so 77 is ignored.
    ASSERT_EQ(m_pInventory->UpdateDevice(&reply), VL_OK);
    // The record is updated in place, so pointers held by callers stay valid.
    EXPECT_EQ(m_pInventory->FindDevInfo(L"K"), pDevice) << "kept, not replaced";
    EXPECT_EQ(pDevice->protocol, 3);
    EXPECT_EQ(pDevice->unitId, 9);
    EXPECT_EQ(pDevice->unitName, L"New");
    EXPECT_EQ(pDevice->devType, L"KALO");
    EXPECT_EQ(pDevice->field5, 0);
    EXPECT_TRUE(pDevice->connected);
}

TEST_F(InventoryFixture, UpdateDevice_AddressChangedWhileConnected_Reconnected)
{
    SDevInfo* pOld = AddDevice(L"MOVE", 2, L"KALO", L"127.0.0.1");
    ASSERT_EQ(Connect(pOld), VL_OK);
    // When a connected device's address changes, the old unit object is dropped and a new attempt
    // starts at once toward the new address.
    SDevInfo* pNew = AddDevice(L"MOVE", 2, L"KALO", L"10.77.0.2");
    EXPECT_EQ(pNew->address, L"10.77.0.2");
    EXPECT_EQ(m_nGone, 1);
    // A connection attempt to the new address started at once (nothing listens there).
    EXPECT_EQ(m_nMade, 2);
    ASSERT_NE(pNew->connection, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return !pNew->connection->IsConnecting(); }));
}

TEST_F(InventoryFixture, UpdateDevice_AddressChangedWhileNotConnected_KeepsOldAndStaysUnseen)
{
    SDevInfo* pDevice = AddDevice(L"AWAY", 2, L"KALO", L"10.77.0.1");
    m_pInventory->BeginDiscovery();
    // While the device is not connected, a reply with a changed address is ignored entirely. The
    // record keeps its old address and its unseen mark, so `EndDiscovery` removes it.
    AddDevice(L"AWAY", 2, L"KALO", L"10.77.0.2");
    EXPECT_EQ(pDevice->address, L"10.77.0.1");
    EXPECT_TRUE(pDevice->unseen);
    m_pInventory->EndDiscovery();
    EXPECT_EQ(m_pInventory->FindDevInfo(L"AWAY"), nullptr);
}

// --- Sweep --------------------------------------------------------------------------------

struct SWEEP_CASE {
    const char* name;
    bool connect;
    // Each case gives whether to connect, the link state the unit reports after connecting, and
    // whether the record survives the sweep.
    uint32_t linkState;  // reported after connecting
    bool kept;
};

class SweepTest : public InventoryFixture, public ::testing::WithParamInterface<SWEEP_CASE> {};

// After `BeginDiscovery` marks the device unseen, no reply follows, so the outcome depends only on
// its connection and reported link state.
TEST_P(SweepTest, SilentDevice_RemovedUnlessConnectedAndAnswering)
{
    const SWEEP_CASE& c = GetParam();
    SDevInfo* pDevice = AddDevice(L"Q", 2);
    if (c.connect) {
        ASSERT_EQ(Connect(pDevice), VL_OK);
        UnitOf(pDevice)->Report(c.linkState);
    }
    m_pInventory->BeginDiscovery();
    EXPECT_TRUE(pDevice->unseen);
    m_pInventory->EndDiscovery();
    // When the record is swept, its unit is removed with it, which the unit count confirms.
    EXPECT_EQ(m_pInventory->FindDevInfo(L"Q") != nullptr, c.kept);
    if (!c.kept) {
        EXPECT_EQ(m_pInventory->GetNumUnits(), 0u);
    }
}

// A device that is not connected is swept. A connected device is kept for every link state in the
// table except the not-responding one, which is swept.
INSTANTIATE_TEST_SUITE_P(Devices, SweepTest,
                         ::testing::Values(SWEEP_CASE{"NotConnected", false, 0, false},
                                           SWEEP_CASE{"ConnectedReady", true, 0x7, true},
                                           SWEEP_CASE{"ConnectedRestarting", true, 0x1000, true},
                                           SWEEP_CASE{"ConnectedNoUnitFound", true, 0x10000, true},
                                           SWEEP_CASE{"ConnectedNotResponding", true, 0x10007, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InventoryFixture, Sweep_DeviceThatReplied_Stays)
{
    AddDevice(L"R", 2);
    m_pInventory->BeginDiscovery();
    // A reply between `BeginDiscovery` and `EndDiscovery` clears the unseen mark, so the record
    // survives.
    AddDevice(L"R", 2);
    m_pInventory->EndDiscovery();
    EXPECT_NE(m_pInventory->FindDevInfo(L"R"), nullptr);
}

class ManualDiscoveryFixture : public InventoryFixture {
protected:
    void SetUp() override
    {
        InventoryFixture::SetUp();
        // The cycle is built after the base `SetUp` because it needs the inventory. `TearDown`
        // resets the cycle before the base destroys the inventory.
        m_pCycle = std::make_unique<CDiscoveryCycle>(m_pInventory.get(), m_Settings);
    }
    void TearDown() override
    {
        m_pCycle.reset();
        InventoryFixture::TearDown();
    }
    bool WaitFor(const std::function<bool()>& cond) override { return RunUntil(m_Loop, cond); }
    CManualMainLoop m_Loop;  // before SetUp: every timer runs on it
    std::unique_ptr<CDiscoveryCycle> m_pCycle;
};

// Traced on the manual clock: the start at t=0 schedules the sweep, and the second start at t=2
// leaves it in place. At t=3.9 SILENT still exists. At t=4.0 the sweep runs and removes SILENT,
// which never replied, while LOUD, which replied after the second start, stays.
TEST_F(ManualDiscoveryFixture, Cycle_SweepFourSecondsAfterTheFirstStart)
{
    AddDevice(L"SILENT", 2);
    AddDevice(L"LOUD", 2);
    m_pCycle->StartDiscovery();
    EXPECT_TRUE(m_pCycle->IsSweepPending());
    m_Loop.Advance(2.0);
    m_pCycle->StartDiscovery();  // broadcasts again; the sweep stays where it was
    AddDevice(L"LOUD", 2);
    m_Loop.Advance(1.9);
    EXPECT_NE(m_pInventory->FindDevInfo(L"SILENT"), nullptr);
    m_Loop.Advance(0.1);
    EXPECT_FALSE(m_pCycle->IsSweepPending());
    EXPECT_EQ(m_pInventory->FindDevInfo(L"SILENT"), nullptr);
    EXPECT_NE(m_pInventory->FindDevInfo(L"LOUD"), nullptr);
    // The query went out for each start.
    std::string data;
    int nQueries = 0;
    // The first receive waits for a query to arrive and later receives poll. Every "?edev\r"
    // datagram is counted, and there must be at least one per start.
    while (m_pQueryPeer->Receive(&data, nullptr, nullptr, nQueries == 0 ? 5000 : 0))
        nQueries += data == "?edev\r" ? 1 : 0;
    EXPECT_GE(nQueries, 2);
}

TEST_F(ManualDiscoveryFixture, SavedDeviceThatCannotConnect_RepeatedFourTimesInTheInventorysLife)
{
    // With the factory failing, every connection attempt for the saved device fails while its
    // replies keep coming.
    m_bFactoryFails = true;  // answers discovery, never connects
    m_pInventory->AddSavedDevice(L"STUCK");
    int nBroadcasts = 0;
    auto answer = [&] {
        ++nBroadcasts;
        AddDevice(L"STUCK", 2);
    };
    // Each repeat request from the inventory restarts the cycle and answers it again, so the
    // repetitions chain on their own.
    m_fnOnStartDiscovery = [&] {
        m_pCycle->StartDiscovery();
        answer();
    };
    m_pCycle->StartDiscovery();
    answer();
    for (int i = 0; i < 10; ++i)
        m_Loop.Advance(CDiscoveryCycle::SWEEP_DELAY);
    // Traced: the first broadcast plus 4 repeats gives 5 broadcasts. Then repetition stops, and
    // after ten sweep delays no sweep is pending.
    EXPECT_EQ(m_nStartDiscovery, 4);
    EXPECT_EQ(m_pInventory->GetDiscoveryRetries(), 4u);
    EXPECT_EQ(nBroadcasts, 5);
    EXPECT_FALSE(m_pCycle->IsSweepPending());
}

// A saved unit that is slow to accept: its listen queue is full, so the connection attempt is
// still running (its handshake unanswered) when the sweeps come.
TEST_F(ManualDiscoveryFixture, SavedUnitSlowToAccept_KeptThroughSweepsWithoutRepetition)
{
    CTestTcpServer slow("127.0.0.1", 0);
    int nFull = 0;
    // The listen queue of the slow server is filled, so the inventory's connect stays in progress
    // instead of being accepted.
    const std::vector<int> vFillers = FillBacklog(slow.Port(), &nFull);
    ASSERT_EQ(nFull, 1);
    m_Settings.nDataPort = slow.Port();
    // The data port is pointed at the slow server and the inventory is rebuilt. The cycle must be
    // recreated too, because the old one still refers to the destroyed inventory.
    Rebuild();
    m_pCycle = std::make_unique<CDiscoveryCycle>(m_pInventory.get(), m_Settings);
    m_pInventory->AddSavedDevice(L"SLOW");

    m_pCycle->StartDiscovery();
    SDevInfo* pDevice = AddDevice(L"SLOW", 2);  // its reply: a saved device connects at once
    ASSERT_TRUE(pDevice && pDevice->connection && pDevice->connection->IsConnecting());
    m_Loop.Advance(CDiscoveryCycle::SWEEP_DELAY);
    // A saved device whose attempt is still running does not count as unable to connect, so no
    // repeat is asked for.
    EXPECT_EQ(m_nStartDiscovery, 0) << "no repetition while the unit is being connected";
    EXPECT_EQ(m_pInventory->GetDiscoveryRetries(), 0u);
    // A cycle in which the busy unit's reply goes missing.
    m_pCycle->StartDiscovery();
    m_Loop.Advance(CDiscoveryCycle::SWEEP_DELAY);
    // A missing reply while the device is connecting does not get the record swept.
    ASSERT_EQ(m_pInventory->FindDevInfo(L"SLOW"), pDevice) << "swept while connecting";
    EXPECT_TRUE(pDevice->connection->IsConnecting());
    EXPECT_EQ(m_nStartDiscovery, 0);

    // The unit takes the waiting connections at last; the attempt completes.
    for (int fd : vFillers) {
        close(fd);
        close(slow.Accept());
    }
    const int unit = slow.Accept();
    EXPECT_GE(unit, 0);
    EXPECT_TRUE(WaitFor([&] { return pDevice->connected; }));
    EXPECT_EQ(m_pInventory->GetNumUnits(), 1u);
    if (unit >= 0)
        close(unit);
}

TEST_F(ManualDiscoveryFixture, SavedDeviceThatNeverAnswers_NoRepetition)
{
    m_pInventory->AddSavedDevice(L"GONE");
    m_pCycle->StartDiscovery();
    m_Loop.Advance(CDiscoveryCycle::SWEEP_DELAY);
    EXPECT_EQ(m_nStartDiscovery, 0);
}

// --- End to end with the unit emulator ----------------------------------------------------

TEST_F(InventoryFixture, Broadcast_EmulatedUnitAnswers_SavedUnitConnectsWithEcho)
{
    // A reply port for the inventory, known before the emulator starts.
    const uint16_t nReplyPort = CUnitRig::FreeUdpPort();
    SEmulatedUnit unit{"KALO", "E2E001", "Desk", 7, "0.0.0.0"};
    unit.replyPort = nReplyPort;
    CUnitRig rig;
    ASSERT_TRUE(rig.StartUnits({unit}));
    CUnitSim& sim = rig.Sim(0);
    m_Settings.nReplyPort = nReplyPort;
    m_Settings.nQueryPort = rig.m_Settings.nQueryPort;
    m_Settings.nDataPort = rig.m_Settings.nDataPort;
    // Queries are limited to the one named interface in the list.
    m_Settings.fnInterfaces = CNetInterfaces::Only({"vlt0"});
    Rebuild();
    ASSERT_EQ(m_pInventory->GetReplyPort(), nReplyPort);
    m_pInventory->AddSavedDevice(L"E2E001");

    CDiscoveryCycle cycle(m_pInventory.get(), m_Settings);
    cycle.StartDiscovery();
    ASSERT_TRUE(WaitUntil([&] { return m_pInventory->FindDevInfo(L"E2E001") != nullptr; }));
    SDevInfo* pDevice = m_pInventory->FindDevInfo(L"E2E001");
    EXPECT_EQ(pDevice->unitName, L"Desk");
    EXPECT_EQ(pDevice->unitId, 7);
    EXPECT_EQ(pDevice->protocol, 1);
    EXPECT_FALSE(pDevice->address.empty());
    // Saved: connected at once, through the echo probe and the emulator's TCP port.
    ASSERT_TRUE(WaitUntil([&] { return pDevice->connected; }));
    EXPECT_TRUE(sim.WaitForConnectionCount(0, 1, 10000));
    EXPECT_EQ(m_pInventory->GetNumUnits(), 1u);
    // The inventory is destroyed before the rig goes out of scope, so its connection closes while
    // the emulator is still running.
    m_pInventory.reset();
}

}  // namespace
