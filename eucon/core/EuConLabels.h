/*
 * Each name is an inline constant, so all including files share one object. A knob cell takes
 * three labels (short, medium, long).
 */
#pragma once
// The library's own names: the five value tables and the labels of the input strips' knob cells.
#include "platform/eucon/EuConSdk.h"

// InitGenTables registers the tables under these names and InitFader finds them by name, so both
// must use these constants.
inline const tEuString wcVlSwitch = "VlSwitch";
inline const tEuString wcVlGainTable = "VlGainTable";
inline const tEuString wcVlGainTableEmpty = "VlGainTableEmpty";
inline const tEuString wcVlMixGainTable = "VlMixGainTable";
inline const tEuString wcVlPanTable = "VlPanTable";

inline const tEuString wcGainShort = "Gain", wcGainMed = "Gain", wcGainLong = "Gain";
inline const tEuString wcDelayShort = "Dly", wcDelayMed = "Delay", wcDelayLong = "Delay";
inline const tEuString wcPhaseShort = "Phs", wcPhaseMed = "Phase", wcPhaseLong = "Phase";
inline const tEuString wcLowCutShort = "HPF", wcLowCutMed = "HPF", wcLowCutLong = "High Pass Filter";
inline const tEuString wcPhanPowShort = "48V", wcPhanPowMed = "48V", wcPhanPowLong = "Phantom Power";
inline const tEuString wcBlankShort = "", wcBlankMed = "", wcBlankLong = "";
