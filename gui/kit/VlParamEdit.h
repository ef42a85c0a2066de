#pragma once
// What every control that edits a parameter does the same way: round to the definition's step,
// clamp, write with caller handle 0, read the stored value back into an echoing control, and
// fill an enumeration menu with the values the parameter accepts. Main thread only.
#include <cstdint>

#include "shared/IVlParams.h"
#include "viewkit/controls/COptionMenu.h"

// A step of 0 leaves the value as it is; otherwise the nearest multiple, halves away from 0.
float RoundToStep(float fValue, float fStep);

// Rounds v to the step, clamps it to the definition's usable range and writes it (no text, handle 0,
// all flags off). With pEcho the stored value is read back and set into that control. False
// when the definition cannot be read: nothing is written then.
bool WriteRoundedParam(IVlParams* pParams, uint32_t nIndex, float v, VSTGUI::CControl* pEcho);
// The stored value of the parameter into pEcho, when it can be read.
void EchoStoredValue(IVlParams* pParams, uint32_t nIndex, VSTGUI::CControl* pEcho);

// Empties the menu and adds, for every value 0 .. the definition's upper limit that has a text
// and that CheckCaps answers 0 for, an entry with that text tagged with the value. Answers the
// entry index of fCurrent (rounded), -1 when it is not listed.
int32_t FillEnumMenu(VSTGUI::COptionMenu* pMenu, IVlParams* pParams, uint32_t nIndex, const PARAM_DEF& def,
                     float fCurrent);
