#pragma once
// How the sections address and write unit parameters: the flat index of a parameter (or a
// sentinel no change can carry), and a control's value written as every section writes it:
// rounded to the definition's step (halves away from zero), clamped to its limits, with caller
// handle 0 so the writer hears the unit's answer like everybody else. Main thread only.
#include <cmath>
#include <cstdint>

#include "gui/kit/VlParamEdit.h"
#include "shared/CConversions.h"
#include "shared/IVlParams.h"
#include "shared/VlParamWrite.h"

// The flat index of (id, channel), or the unit's parameter count (no parameter) when absent.
inline uint32_t ParamIndexOrMissing(IVlParams* pParams, uint32_t id, uint32_t channel)
{
    uint32_t index = 0;
    if (pParams->GetParamIndex(id, channel, &index) == PR_DONE)
        return index;
    return pParams->GetNumberParams();
}

// The text procedures of fields that show a parameter's number: whole numbers, numbers with a
// fraction, and typed text to a value.
inline bool ParamIntText(float fValue, char* pText, void*)
{
    return CConversions::Int2String(fValue, pText);
}

inline bool ParamFloatText(float fValue, char* pText, void*)
{
    return CConversions::Float2String(fValue, pText);
}

inline bool ParamTextValue(const char* pText, float& fValue, void* pData)
{
    return CConversions::String2FloatVst(pText, fValue, pData);
}

// Rounds and clamps to the definition's lower and upper limit and writes. Nothing is written
// when the definition cannot be read (PR_BAD_INDEX then).
inline PARAM_RESULT WriteStepped(IVlParams* pParams, uint32_t nIndex, float fValue)
{
    PARAM_DEF def;
    if (!pParams || pParams->GetParamDef(nIndex, &def) != PR_DONE)
        return PR_BAD_INDEX;
    const float v = ClampToUsable(RoundToStep(fValue, def.step), def);
    return WriteParam(pParams, nIndex, v);
}
