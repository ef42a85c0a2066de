#pragma once
// Set-up of one EuCon control each, in the shape every processor of the library uses:
// identifier, layout attribute 35, the primitives' value types and steps, then AddControl.
#include <cstdint>

#include "platform/eucon/EuConSdk.h"

namespace ExUtils {

// Switch modes of InitSwitch.
inline constexpr tSWITCH kModeMomentary = 1;
inline constexpr tSWITCH kModeToggle = 2;
inline constexpr tSWITCH kModeKey = 3;

// The lowest level a meter shows, in dB.
inline constexpr float kMeterFloor = -120.0f;

// Primitive value types.
enum : uint32_t {
    kTypeInt = 0,
    kTypeReal = 1,
    kTypeText = 2
};

// The meter format word: legs in bits 27 to 31, the four options in bits 0, 1, 3 and 13.
uint32_t MeterFormat(uint32_t legs, bool b0, bool b1, bool b3, bool b13);

void InitSwitch(EuControlSwitch* pSwitch, uint32_t id, int32_t layout, tSWITCH mode, EuProcessor* pProcessor);
void InitFader(EuControlFader* pFader, uint32_t id, EuProcessor* pProcessor, bool bUseTable,
               const tEuString& table);
void InitKnob(EuControlKnob* pKnob, uint32_t id, int32_t layout, const tEuString& label,
              EuProcessor* pProcessor);
void InitTextDisplay(EuControlTextDisplay* pDisplay, uint32_t id, int32_t layout, const tEuString& text,
                     EuProcessor* pProcessor);
void InitMeter(EuControlMultiMeter* pMeter, uint32_t id, EuProcessor* pProcessor);
// Returns the word set on the meter; the meter is not added to a processor.
uint32_t SetMeterFormat(EuControlMultiMeter* pMeter, uint32_t legs, bool b0, bool b1, bool b3, bool b13);
void InitKnobCellArray(EuControlKnobCellArray* pArray, uint32_t id, int32_t layout, EuProcessor* pProcessor);
void InitSoftKeyContainer(EuControlSwitchArray* pArray, uint32_t id, const tEuString& name,
                          EuProcessor* pProcessor);
void InitSoftKey(EuControlSwitch* pSwitch, const tEuString& name, uint32_t& index,
                 EuControlSwitchArray* pArray);
void InitSoftKey(EuControlSwitch* pSwitch, uint32_t id, int32_t layout, const tEuString& name,
                 EuProcessor* pProcessor);
void InitSoftKey(EuControlSwitch* pSwitch, uint32_t id, int32_t layout, const tEuString& name, tSWITCH mode,
                 tLEDColor colour, EuProcessor* pProcessor);
void InitWheel(EuControlWheel* pWheel, uint32_t id, EuProcessor* pProcessor);

}  // namespace ExUtils
