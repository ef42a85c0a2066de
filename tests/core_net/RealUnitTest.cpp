#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/CInventoryMaster.h"
#include "app/core/CSockCont.h"
#include "app/core/SUnitInfo.h"
#include "tests/core_net/InventoryFixture.h"
#include "tests/peers/unitsim/CUnitSim.h"
#include "tests/support/WaitUntil.h"

namespace {

// The unit library's own unit object against the emulator: the connection carries the text
// protocol both ways until the unit is ready. Enabled once the library's adapter starts its
// synchronisation (today the library sends nothing after the connection is made).
TEST(RealUnit, DISABLED_EmulatedKalo_ReachesReady)
{
    CUnitSim sim;
    SUnitSimConfig config;
    config.address = "127.0.0.1";
    config.udpPort = 0;
    config.tcpPort = 0;
    config.serial = "REAL01";
    config.unitId = 4;
    config.meterIntervalMs = 0;
    sim.AddUnit(config);
    ASSERT_EQ(sim.Start(), VL_OK);
    SNetSettings settings;
    settings.nQueryPort = sim.GetUdpPort(0);
    settings.nDataPort = sim.GetTcpPort(0);
    settings.nReplyPort = 0;
    auto pInventory = std::make_unique<CInventoryMaster>([] {}, [](bool) {}, settings);
    CRecordingInventCallback listener;
    pInventory->SetInventCallback(&listener);
    SDevInfo reply;
    reply.serial = L"REAL01";
    reply.protocol = 1;
    reply.devType = L"KALO";
    reply.address = L"127.0.0.1";
    ASSERT_EQ(pInventory->UpdateDevice(&reply), VL_OK);
    SDevInfo* pDevice = pInventory->FindDevInfo(L"REAL01");
    auto pOutcome = std::make_shared<std::pair<bool, tVlResult>>(false, 0);
    ASSERT_EQ(pInventory->AddUnit(nullptr, pDevice, [pOutcome](tVlResult r) { *pOutcome = {true, r}; }),
              VL_OK);
    ASSERT_TRUE(WaitUntil([&] { return pOutcome->first; }));
    ASSERT_EQ(pOutcome->second, VL_OK);
    VL_STATUS status = 0;
    const bool bReady = WaitUntil([&] {
        return pInventory->GetUnitStatus(L"REAL01", &status) == VL_OK && status == VL_STATUS_READY;
    }, std::chrono::milliseconds(20000));
    EXPECT_TRUE(bReady) << "status " << status << " link 0x" << std::hex
                        << pDevice->connection->GetUnitInfo()->nLinkState;
    pInventory.reset();
    sim.Stop();
}

}  // namespace
