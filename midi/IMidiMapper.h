#pragma once
// The contract between the MIDI engine, the unit bridges and a mode ("ProTools PRE",
// "Mackie C4"). The active mapper gets every incoming MIDI byte, every parameter change of
// every bridged unit and the 0.1 s tick, and sends MIDI only through CMidiMain::QueueOutData.
// Main thread only. The engine owns its mappers.
#include <cstdint>
#include <string>

#include "shared/VlResult.h"

// The control change status byte (channel 1), which every mode speaks.
inline constexpr unsigned char STATUS_CONTROL = 0xB0;

class CMidiMain;
class CMidiUnit;

class IMidiMapper {
public:
    // Takes the engine, allocates, lays out and announces itself to the hardware.
    virtual tVlResult Initialize(CMidiMain* pMidiMain) = 0;
    // Switches the hardware's indications off where the mode has any; releases what
    // Initialize allocated.
    virtual tVlResult Terminate() = 0;
    // The MIDI ports changed: start over with the hardware.
    virtual tVlResult Synchronize() = 0;
    // The global channel numbering of the bridges changed.
    virtual tVlResult ChanAllocChngd() = 0;
    // Raw incoming bytes in arrival order, in pieces of any length.
    virtual tVlResult ProcessMidiIn(uint32_t nCount, unsigned char* pBytes) = 0;
    // A parameter of the bridge's unit changed (the IVlParCallback arguments).
    virtual tVlResult UnitParamChanged(CMidiUnit* pUnit, uint32_t reason, uint32_t index, float value,
                                       std::wstring* text) = 0;
    virtual tVlResult ProcessTimer() = 0;
    // The mode's additional data (stored by the application with its settings).
    virtual tVlResult GetAddMidi(uint32_t* pCount, unsigned char** ppData) = 0;
    virtual tVlResult SetAddMidi(uint32_t nCount, unsigned char* pData) = 0;
    virtual ~IMidiMapper() = default;
};

// The modes.
typedef int32_t MIDI_COMP_MODE;
enum : int32_t {
    MIDI_COMP_PROTOOLS_PRE = 0,
    MIDI_COMP_MACKIE_C4 = 1,
};
