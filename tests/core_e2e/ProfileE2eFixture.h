#pragma once
// A real inventory and profile manager over emulated network units (tests/support/UnitRig.h):
// the unit library's unit objects talk to the emulators over sockets on their own threads,
// timers run on a manual clock that follows the time that really passes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/mainloop/CManualMainLoop.h"
#include "tests/support/ProfileGroups.h"
#include "tests/support/UnitRig.h"

class CProfileE2e : public UnitRigTest {
protected:
    // Starts the emulators, the inventory and the profile, and connects every unit until all
    // are ready.
    void StartUnits(const std::vector<SEmulatedUnit>& vUnits)
    {
        UseManualLoop(&m_Loop);
        ASSERT_TRUE(CUnitRig::StartUnits(vUnits));
        MakeInventory(true);
        m_pInvent = Invent();
        m_pProf = Prof();
        ASSERT_TRUE(ConnectAll());
    }

    bool Pump(const std::function<bool()>& cond) { return Wait(cond); }

    uint32_t Set(uint32_t type, const std::vector<uint32_t>& ports, uint32_t fmt = FORMAT_STEREO)
    {
        return AddChannelSet(*m_pProf->GetGroups(), type, ports, fmt);
    }
    void Container(uint32_t type, uint32_t mode, uint32_t ref)
    {
        AddContainer(*m_pProf->GetGroups(), type, mode, ref);
    }

    // Declared first: every timer of the core runs on it.
    CManualMainLoop m_Loop;
    CInventoryMaster* m_pInvent = nullptr;
    CProfileManager* m_pProf = nullptr;
};
