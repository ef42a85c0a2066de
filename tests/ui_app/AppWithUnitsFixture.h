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
#include "tests/peers/unitsim/CUnitSim.h"
#include "tests/support/EmulatedUnits.h"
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

    std::vector<std::unique_ptr<CUnitSim>> m_vSims;
};
