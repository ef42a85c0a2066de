// A unit attached by Thunderbolt end to end: the Thunderbolt unit simulator plays it on the far
// side of the simulated driver and carries its stream to an emulated LYRAST; the real service
// and client sit between it and a real inventory with the unit library.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "app/core/net/CNetInterfaces.h"
#include "app/core/net/CSockCont.h"
#include "app/core/net/CTessaSocket.h"
#include "app/core/net/CThunderboltIF.h"
#include "app/core/net/ThunderboltXPCClient.h"
#include "app/core/settings/SUnitInfo.h"
#include "shared/VlUnit.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/peers/boltsim/CBoltSim.h"
#include "tests/support/UnitRig.h"
#include "tests/support/WaitUntil.h"

namespace {

constexpr auto kBound = std::chrono::milliseconds(30000);
const wchar_t kSerial[] = L"TB0001";

class CCountingPpm : public IPpmCallback {
public:
    tVlResult PpmChanged(uint32_t count, SPpmBuffer* records) override
    {
        for (uint32_t i = 0; i < count; ++i)
            if (records[i].channel != 0)
                ++m_nSeen;
        return VL_OK;
    }
    size_t m_nSeen = 0;
};

class BoltE2e : public UnitRigTest {
protected:
    // dDrop: the share of packages the simulator loses each way. bSaved: the inventory connects
    // the unit as soon as it is found. The emulator itself sits on 127.0.0.2, so that its own
    // discovery replies come from a network address.
    void StartUnit(double dDrop, bool bSaved = true)
    {
        const uint16_t nReplyPort = FreeUdpPort();
        SEmulatedUnit unit{"LYRAST", "TB0001", "Studio A", 1, "127.0.0.2"};
        unit.replyPort = nReplyPort;
        ASSERT_TRUE(StartUnits({unit}));
        m_Settings.nReplyPort = nReplyPort;
        m_Settings.fnInterfaces = CNetInterfaces::Only({"lo"});
        MakeInventory();
        Invent()->SetThunderboltLookup(LookUpThunderbolt);
        if (bSaved)
            Invent()->AddSavedDevice(kSerial);

        m_Bolt.SetReplyPort(Invent()->GetReplyPort());
        m_Bolt.SetDropShare(dDrop);
        ASSERT_EQ(::setenv("VELMAR_LANEDRIVER_SIM", m_Bolt.Path().c_str(), 1), 0);
        ThunderboltXPCClient::SConfig client;
        client.nReplyPort = Invent()->GetReplyPort();
        ASSERT_TRUE(ThunderboltXPCClient::StartShared(client));
        ::unsetenv("VELMAR_LANEDRIVER_SIM");
        // Added, the unit is asked "?edev" at once; its reply makes the saved unit connect.
        m_Bolt.AddUnit({"UID-TB0001", "", Sim(0).GetDiscoveryReply(0), Sim(0).GetTcpPort(0), "127.0.0.2"});
    }
    void TearDown() override
    {
        // The client goes after the inventory, before the emulator.
        DropCore();
        ThunderboltXPCClient::StopShared();
        UnitRigTest::TearDown();
    }

    SDevInfo* Device() { return DeviceOf(0); }
    SUnitInfo* Info() { return UnitOf(0); }
    bool Ready() { return StatusOf(0) == VL_STATUS_READY; }

    CBoltSim m_Bolt;
};

TEST_F(BoltE2e, Lyrast_ReachesReadyThroughTheStream_SetAndReportTravel_MetersArrive)
{
    StartUnit(0.0);
    ASSERT_TRUE(WaitUntil([&] { return Ready(); }, kBound));
    SDevInfo* pDevice = Device();
    EXPECT_TRUE(pDevice->address.empty());
    EXPECT_EQ(pDevice->tbName, std::wstring(L"Thunderbolt@") + kSerial);
    CSockCont* pConn = pDevice->connection;
    EXPECT_EQ(pConn->GetKind(), CSockCont::KIND_THUNDERBOLT);
    EXPECT_EQ(pConn->GetSocket()->GetLocalAddress(), L"127.0.0.1");
    // No echo probe: the emulator never heard a datagram.
    for (const SUnitSimReceived& r : Sim(0).GetReceived(0))
        EXPECT_FALSE(r.udp) << r.text;

    // A set goes down the stream and the unit's report comes back up it.
    IVlParams* pParams = Info()->pVlParams;
    ASSERT_NE(pParams, nullptr);
    uint32_t nName = 0;
    ASSERT_EQ(pParams->GetParamIndex(kPidUnitName, 0, &nName), PR_DONE);
    std::wstring name = L"Booth";
    Sim(0).ClearReceived(0);
    ASSERT_EQ(pParams->SetParam(nName, 0.0f, &name, 0, false, false, 0, false, false), PR_DONE);
    ASSERT_TRUE(Sim(0).WaitForReceived(0, "%sdevid", 10000));
    EXPECT_EQ(Sim(0).GetName(0), "Booth");
    Sim(0).ReportValue(0, "sdevid", "7,'Renamed'");
    ASSERT_TRUE(WaitUntil([&] { return pDevice->unitId == 7 || pDevice->unitName == L"Renamed"; }, kBound));

    // Meters: announced for 127.0.0.1, relayed as packages to the announced port only.
    IPpmCntl* pPpm = pParams->GetPpmCntl();
    ASSERT_NE(pPpm, nullptr);
    CCountingPpm meters;
    const uint32_t nHandle = pPpm->SetPpmCallback(&meters);
    ASSERT_EQ(pPpm->EnaPpmChan(false, 1), VL_OK);
    ASSERT_TRUE(WaitUntil([&] { return m_Bolt.GetAnnouncedMeterPort(0) != 0; }, kBound));
    EXPECT_EQ(m_Bolt.GetAnnouncedMeterPort(0), pConn->GetMeterPort());
    EXPECT_TRUE(WaitUntil(
        [&] {
            Sim(0).SendMetersNow(0);
            return meters.m_nSeen > 0;
        },
        kBound));
    pPpm->ReleasePpmCallback(nHandle);
}

TEST_F(BoltE2e, FivePercentOfPackagesLostBothWays_StillReachesReady)
{
    StartUnit(0.05);
    ASSERT_TRUE(WaitUntil([&] { return Ready(); }, std::chrono::milliseconds(60000)));
    EXPECT_EQ(Device()->connection->GetKind(), CSockCont::KIND_THUNDERBOLT);
}

TEST_F(BoltE2e, NotResponding_ReconnectedAtTheNextTickWithoutAProbe)
{
    StartUnit(0.0);
    ASSERT_TRUE(WaitUntil([&] { return Ready(); }, kBound));
    const size_t nConnections = Sim(0).GetConnectionCount(0);
    StopAnswering(0);
    ASSERT_TRUE(WaitUntil(
        [&] {
            VL_STATUS status = 0;
            return Invent()->GetUnitStatus(kSerial, &status) == VL_OK && status == VL_STATUS_NOT_RESPONDING;
        },
        kBound));
    AnswerAgain(0);
    ASSERT_TRUE(WaitUntil([&] { return Ready(); }, kBound));
    EXPECT_GT(Sim(0).GetConnectionCount(0) + 1, nConnections);
    for (const SUnitSimReceived& r : Sim(0).GetReceived(0))
        EXPECT_FALSE(r.udp) << r.text;
    EXPECT_EQ(Device()->connection->GetKind(), CSockCont::KIND_THUNDERBOLT);
}

TEST_F(BoltE2e, UnitAnsweringOverNetworkAndThunderbolt_IsOneRecordWithBoth)
{
    StartUnit(0.0, false);
    ASSERT_TRUE(WaitUntil([&] { return Device() && !Device()->tbName.empty(); }, kBound));
    // The same unit answers the query on the network (from its own address).
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(Sim(0).GetUdpPort(0));
    to.sin_addr.s_addr = inet_addr("127.0.0.2");
    ASSERT_EQ(::sendto(fd, "?edev\r", 6, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 6);
    ::close(fd);
    ASSERT_TRUE(WaitUntil([&] { return !Device()->address.empty(); }, kBound));
    EXPECT_EQ(Invent()->GetNumDevices(), 1u);
    EXPECT_EQ(Device()->address, L"127.0.0.2");
    EXPECT_EQ(Device()->tbName, std::wstring(L"Thunderbolt@") + kSerial);
}

}  // namespace
