#pragma once
// The delegate with the unit library's own unit objects, over emulated network units on
// loopback: the inventory hears each unit's discovery reply and connects it until it is ready.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/profile/model/CProfileManager.h"
#include "tests/support/ProfileGroups.h"
#include "tests/support/UnitRig.h"
#include "tests/support/WaitUntil.h"
#include "tests/ui_app/AppDelegateFixture.h"

class AppWithUnitsFixture : public AppDelegateFixture, public CUnitRig {
protected:
    // Starts the emulators before the delegate launches; the delegate's core reaches them over
    // m_oUnitNet (a test may change it before launching) and serves the rig its inventory.
    void StartUnits(const std::vector<SEmulatedUnit>& vUnits)
    {
        ASSERT_TRUE(CUnitRig::StartUnits(vUnits));
        m_oUnitNet = m_Settings;
        UseInventory([this] {
            return m_pDelegate && m_pDelegate->GetMainWindow() ? m_pDelegate->GetMainWindow()->GetInventory()
                                                               : nullptr;
        });
    }
    void TearDown() override
    {
        AppDelegateFixture::TearDown();
        StopRig();
    }

    using AppDelegateFixture::PathOf;
    using CUnitRig::Connect;
    using CUnitRig::Key;
    using CUnitRig::Ready;
    using CUnitRig::UnitOf;
    // The rig's unit with this unit's serial number.
    size_t IndexOf(const SEmulatedUnit& u) const
    {
        size_t i = 0;
        while (i < m_vUnits.size() && m_vUnits[i].serial != u.serial)
            ++i;
        return i;
    }
    SUnitInfo* UnitOf(const SEmulatedUnit& u) const
    {
        return IndexOf(u) < m_vUnits.size() ? UnitOf(IndexOf(u)) : nullptr;
    }
    bool Ready(const SEmulatedUnit& u) const { return IndexOf(u) < m_vUnits.size() && Ready(IndexOf(u)); }
    void Connect(const SEmulatedUnit& u)
    {
        ASSERT_LT(IndexOf(u), m_vUnits.size()) << u.serial << " was not started";
        ASSERT_TRUE(Connect(IndexOf(u)));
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
};
