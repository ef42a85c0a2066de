#pragma once
// A real inventory and profile manager over emulated network units: the unit library's unit
// objects talk to the emulators over sockets on their own threads, timers run on a manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/core/CInventoryMaster.h"
#include "app/core/net/CSockCont.h"
#include "app/core/settings/SUnitInfo.h"
#include "app/profile/model/CProfileManager.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "tests/peers/unitsim/CUnitSim.h"
#include "tests/support/EmulatedUnits.h"
#include "tests/support/ProfileGroups.h"

class CProfileE2e : public ::testing::Test {
protected:
    // Starts the emulators, the inventory and the profile, and connects every unit until all
    // are ready.
    void StartUnits(const std::vector<SEmulatedUnit>& vUnits)
    {
        m_vUnits = vUnits;
        ASSERT_TRUE(StartEmulatedUnits(vUnits, &m_vSims, &m_Settings));
        m_pInvent = std::make_unique<CInventoryMaster>([] {}, [](bool) {}, m_Settings);
        m_pProf = std::make_unique<CProfileManager>(
            m_pInvent.get(), m_pInvent.get(), [] {}, [](bool) {});
        for (const SEmulatedUnit& u : vUnits)
            ASSERT_NO_FATAL_FAILURE(Connect(u));
        // A unit connected later may cost an earlier one its first connection.
        ASSERT_TRUE(Pump([&] {
            for (const SEmulatedUnit& u : vUnits)
                if (!Ready(u))
                    return false;
            return true;
        }));
    }
    void TearDown() override
    {
        m_pProf.reset();
        m_pInvent.reset();
        for (auto& pSim : m_vSims)
            pSim->Stop();
    }

    bool Pump(const std::function<bool()>& cond)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            // Gain sends wait 0.1 s for more changes. The clock may not run far ahead of the
            // sockets: the units' answers to the liveness probes must arrive in time.
            m_Loop.Advance(0.05);
            m_Loop.RunPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    static std::wstring Key(const SEmulatedUnit& u) { return std::wstring(u.serial.begin(), u.serial.end()); }

    bool Ready(const SEmulatedUnit& u)
    {
        SDevInfo* pDev = m_pInvent->FindDevInfo(Key(u));
        SUnitInfo* pInfo = pDev && pDev->connection ? pDev->connection->GetUnitInfo() : nullptr;
        return pInfo && pInfo->pVlParams && pInfo->nLinkState == ULS_READY;
    }

    // The inventory finds the emulated unit and connects it until it is ready.
    void Connect(const SEmulatedUnit& u)
    {
        SDevInfo reply = DiscoveryReplyOf(u);
        ASSERT_EQ(m_pInvent->UpdateDevice(&reply), VL_OK);
        ASSERT_EQ(m_pInvent->AddUnit(nullptr, m_pInvent->FindDevInfo(Key(u))), VL_OK);
        ASSERT_TRUE(Pump([&] { return Ready(u); })) << u.devType << " never became ready";
    }

    uint32_t Set(uint32_t type, const std::vector<uint32_t>& ports, uint32_t fmt = FORMAT_STEREO)
    {
        return AddChannelSet(*m_pProf->GetGroups(), type, ports, fmt);
    }
    void Container(uint32_t type, uint32_t mode, uint32_t ref)
    {
        AddContainer(*m_pProf->GetGroups(), type, mode, ref);
    }

    CManualMainLoop m_Loop;
    std::vector<SEmulatedUnit> m_vUnits;
    std::vector<std::unique_ptr<CUnitSim>> m_vSims;
    SNetSettings m_Settings;
    std::unique_ptr<CInventoryMaster> m_pInvent;
    std::unique_ptr<CProfileManager> m_pProf;
};
