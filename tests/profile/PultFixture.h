#pragma once
// A running monitor (real monitor processing on a fake main unit) with stand-ins for a Pult
// remote and a LYRAST front panel, and a manual clock for the keys' hold times.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/profile/VlMonNames.h"
#include "app/profile/remotes/CPultManager.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "tests/profile/MonProcessingFixture.h"

// A Pult's parameters, as the network family's table defines them; keys 0..12 report (key 12
// does not exist on the unit's side).
inline std::unique_ptr<CFakeVlParams> MakePen(const std::vector<float>& modes = {},
                                              const std::vector<float>& modeValues = {}, float count = 0.0f)
{
    auto p = std::make_unique<CFakeVlParams>();
    p->AddUnitRow(kPidMaster, 0, 0.0f);
    for (uint32_t k = 0; k < 12; ++k) {
        p->AddUnitRow(kPidSwitchMode, k, k < modes.size() ? modes[k] : 0.0f);
        p->AddUnitRow(kPidSwitchModeValue, k, k < modeValues.size() ? modeValues[k] : 0.0f);
    }
    for (uint32_t k = 0; k < 13; ++k)
        p->AddUnitRow(kPidSwitchState, k, 0.0f);
    for (uint32_t ch = 0; ch < 11; ++ch)
        p->AddUnitRow(kPidSwitchLedState, ch, 0.0f);
    for (uint32_t ch = 0; ch < 31; ++ch)
        p->AddUnitRow(kPidRingLedState, ch, 0.0f);
    p->AddUnitRow(kPidRotaryCount, 0, count);
    return p;
}

// A LYRAST's panel parameters, "Master" and "Remote" as given.
inline std::unique_ptr<CFakeVlParams> MakePanel(bool master = true, bool remote = true)
{
    auto p = std::make_unique<CFakeVlParams>();
    p->AddUnitRow(kPidMaster, 0, master ? 1.0f : 0.0f);
    p->AddUnitRow(kPidRemote, 0, remote ? 1.0f : 0.0f);
    for (uint32_t k = 0; k < 13; ++k)
        p->AddUnitRow(kPidSwitchState, k, 0.0f);
    p->AddUnitRow(kPidRotaryCount, 0, 0.0f);
    for (uint32_t ch = 5; ch <= 10; ++ch)
        p->AddUnitRow(kPidSwitchLedColour, ch, 0.0f);
    for (uint32_t ch = 22; ch <= 41; ++ch)
        p->AddUnitRow(kPidLedColour, ch, 0.0f);
    for (uint32_t ch = 16; ch <= 17; ++ch)
        p->AddUnitRow(kPidFrontPpmChan, ch, 0.0f);
    return p;
}

inline float UnitValue(CFakeVlParams& unit, uint32_t id, uint32_t channel = 0)
{
    return unit.Value(unit.IndexOf(id, channel));
}

// The unit reports a key going down and, unless held, up again.
inline void Press(CFakeVlParams& unit, uint32_t key, bool down)
{
    unit.UnitReports(unit.IndexOf(kPidSwitchState, key), down ? 1.0f : 0.0f);
}

inline SPultSwitch Bound(int32_t param, uint32_t mode = PULT_MODE_NONE, uint32_t modeValue = 0)
{
    SPultSwitch rec;
    rec.param = param;
    rec.mode = mode;
    rec.modeValue = modeValue;
    return rec;
}

class CPultProfile : public CMonProfile {
public:
    // Monitor 0: a stereo speaker set on ports 3 and 4 fed by a stereo source.
    CPultProfile()
    {
        Start();
        AddMonitor(0, FORMAT_STEREO, {3, 4});
    }

    void AddMonitor(uint32_t num, uint32_t fmt, const std::vector<uint32_t>& speakerPorts)
    {
        const uint32_t in = Set(GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {1 + 2 * num, 2 + 2 * num});
        m_aSpk[num] = Set(GROUP_TYPE_OUTPUT_SET, fmt, speakerPorts);
        Monitor(num, {in}, m_aSpk[num]);
    }

    // The profile goes before the remote units it was attached to.
    ~CPultProfile() { m_pProf.reset(); }

    CFakeVlParams& Keep(std::unique_ptr<CFakeVlParams> unit)
    {
        m_vRemotes.push_back(std::move(unit));
        return *m_vRemotes.back();
    }

    CPultManager& Pult() { return *m_pProf->GetPultManager(); }
    int32_t Mon(uint32_t id, uint32_t num) { return static_cast<int32_t>(Index(id, num)); }
    using CMonProfile::Mon;

    CManualMainLoop m_Loop;
    uint32_t m_aSpk[16] = {};
    std::vector<std::unique_ptr<CFakeVlParams>> m_vRemotes;
};
