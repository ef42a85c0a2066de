#pragma once
// The installation the settings-file fuzz target loads into: a network unit and an older-family
// unit, a serial port, MIDI and the layout. Its seeds are checked against the same one.
#include <memory>

#include "tests/core_settings/SettingsFakes.h"

struct SSettingsFuzzHost {
    CFakeSetupHost host;
    CFakeMidi midi;
    CFakeLOParams layout{7, true};
    std::unique_ptr<FAKE_UNIT> pUnit = MakeNetworkUnit(L"SN-A", 5, L"Alpha", 2);
    std::unique_ptr<FAKE_UNIT> pSerial = MakeSerialUnit(20.0f, 8);

    SSettingsFuzzHost()
    {
        midi.m_vAdd = {1, 2, 3, 4};
        host.m_pMidi = &midi;
        host.m_pLayout = &layout;
        host.AddPort(L"/dev/ttyUSB0", L"ttyUSB0");
        host.m_vUnits = {&pUnit->info, &pSerial->info};
    }
};
