#pragma once
// The delegate with the unit library's own unit objects, over emulated network units on
// loopback: the inventory hears each unit's discovery reply and connects it until it is ready.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/core/CInventoryMaster.h"
#include "app/core/net/CSockCont.h"
#include "app/core/settings/SUnitInfo.h"
#include "app/profile/model/CProfileManager.h"
#include "tests/peers/unitsim/CUnitSim.h"
#include "tests/support/EmulatedUnits.h"
#include "tests/support/ProfileGroups.h"
#include "tests/support/WaitUntil.h"
#include "tests/ui_app/AppDelegateFixture.h"

class AppWithUnitsFixture : public AppDelegateFixture {
protected:
    // Starts the emulators before the delegate launches.
    void StartUnits(const std::vector<SEmulatedUnit>& vUnits)
    {
        SNetSettings net;
        ASSERT_TRUE(StartEmulatedUnits(vUnits, &m_vSims, &net));
        m_oUnitNet = net;
    }
    void TearDown() override
    {
        AppDelegateFixture::TearDown();
        for (auto& pSim : m_vSims)
            pSim->Stop();
    }

    static std::wstring Key(const SEmulatedUnit& u) { return std::wstring(u.serial.begin(), u.serial.end()); }
    CInventoryMaster* Invent() const { return m_pDelegate->GetMainWindow()->GetInventory(); }
    SUnitInfo* UnitOf(const SEmulatedUnit& u) const
    {
        SDevInfo* pDev = Invent() ? Invent()->FindDevInfo(Key(u)) : nullptr;
        return pDev && pDev->connection ? pDev->connection->GetUnitInfo() : nullptr;
    }
    bool Ready(const SEmulatedUnit& u) const
    {
        const SUnitInfo* pInfo = UnitOf(u);
        return pInfo && pInfo->pVlParams && pInfo->nLinkState == ULS_READY;
    }
    void Connect(const SEmulatedUnit& u)
    {
        ASSERT_TRUE(Invent());
        SDevInfo reply = DiscoveryReplyOf(u);
        ASSERT_EQ(Invent()->UpdateDevice(&reply), VL_OK);
        ASSERT_EQ(Invent()->AddUnit(nullptr, Invent()->FindDevInfo(Key(u))), VL_OK);
        ASSERT_TRUE(WaitUntil([&] { return Ready(u); }, std::chrono::seconds(30)))
            << u.serial << " never became ready";
    }

    // Two sources and a stereo speaker set (ports 131/132) on u as the profile's main unit, as
    // the profile editor builds them.
    void BuildStereoMonitor(const SEmulatedUnit& u)
    {
        CProfileManager* pProf = m_pDelegate->GetMainWindow()->GetProfileManager();
        ASSERT_NE(pProf, nullptr);
        IVlGroups& groups = *pProf->GetGroups();
        const uint32_t src = AddChannelSet(groups, GROUP_TYPE_INPUT_SET, {1, 2});
        const uint32_t spk = AddChannelSet(groups, GROUP_TYPE_OUTPUT_SET, {131, 132});
        AddContainer(groups, GROUP_TYPE_SOURCES, GROUP_MODE_SWITCHED, src);
        AddContainer(groups, GROUP_TYPE_MONITOR, GROUP_MODE_MONITOR, spk);
        std::wstring key = Key(u);
        ASSERT_EQ(groups.SetMainUnit(key, false, 0), VL_OK);
    }

    std::vector<std::unique_ptr<CUnitSim>> m_vSims;
};
