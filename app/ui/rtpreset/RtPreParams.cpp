/*
 * Reads and writes routing-preset parameters by (id, channel), resolving each pair to a table
 * index through GetParamIndex. A missing pair is a failed read or PR_NOT_FOUND. Failed reads leave
 * zero or empty output, so callers may use the value unchecked. Writes go through WriteParam with
 * caller, hold and numeric options. The higher-level helpers chain these writes to clear rows or a
 * whole preset and to set a trigger's mode, slot and port in sequence.
 */
#include "app/ui/rtpreset/RtPreParams.h"

#include <cmath>

#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

namespace {

bool IndexOf(IVlParams* pParams, uint32_t id, uint32_t channel, uint32_t* pIndex)
{
    // A null pParams counts as not found, so every helper below also works with no unit.
    return pParams && pParams->GetParamIndex(id, channel, pIndex) == PR_DONE;
}

PARAM_RESULT Write(IVlParams* pParams, uint32_t id, uint32_t channel, float value, std::wstring* pText,
                   uint32_t callerHandle, bool bHold, bool bForce)
{
    uint32_t index = 0;
    if (!IndexOf(pParams, id, channel, &index))
        return PR_NOT_FOUND;
    // bHold becomes WriteParam's hold option and bForce its numeric option.
    return WriteParam(pParams, index, value, pText,
                      {.caller = callerHandle, .hold = bHold, .numeric = bForce});
}

}  // namespace

bool RtPreRead(IVlParams* pParams, uint32_t id, uint32_t channel, float* pValue)
{
    *pValue = 0.0f;
    uint32_t index = 0;
    if (!IndexOf(pParams, id, channel, &index))
        return false;
    // The value is reset on a failed read so the promised 0 holds whatever GetParam left in it.
    if (pParams->GetParam(index, pValue, nullptr) != PR_DONE) {
        *pValue = 0.0f;
        return false;
    }
    return true;
}

bool RtPreReadText(IVlParams* pParams, uint32_t id, uint32_t channel, std::wstring* pText)
{
    pText->clear();
    uint32_t index = 0;
    if (!IndexOf(pParams, id, channel, &index))
        return false;
    float value = 0.0f;
    if (pParams->GetParam(index, &value, pText) != PR_DONE) {
        pText->clear();
        return false;
    }
    return true;
}

float RtPreValue(IVlParams* pParams, uint32_t id, uint32_t channel)
{
    float value = 0.0f;
    RtPreRead(pParams, id, channel, &value);
    return value;
}

uint32_t RtPreWhole(IVlParams* pParams, uint32_t id, uint32_t channel)
{
    const float value = RtPreValue(pParams, id, channel);
    // Rounds to nearest and maps zero or negative to 0, so 2.5 gives 3 and -1 gives 0.
    return value > 0.0f ? static_cast<uint32_t>(std::lround(value)) : 0;
}

std::wstring RtPreText(IVlParams* pParams, uint32_t id, uint32_t channel)
{
    std::wstring text;
    RtPreReadText(pParams, id, channel, &text);
    return text;
}

PARAM_RESULT RtPreWrite(IVlParams* pParams, uint32_t id, uint32_t channel, float value, uint32_t callerHandle)
{
    return Write(pParams, id, channel, value, nullptr, callerHandle, false, false);
}

PARAM_RESULT RtPreWriteText(IVlParams* pParams, uint32_t id, uint32_t channel, const std::wstring& text)
{
    // The copy exists because Write takes a mutable text pointer.
    std::wstring copy = text;
    return Write(pParams, id, channel, 0.0f, &copy, 0, false, false);
}

void RtPreWriteTrigger(IVlParams* pParams, uint32_t channel, uint32_t mode, uint32_t slot, uint32_t port)
{
    const PARAM_RESULT modeResult =
        Write(pParams, kPidPresetTrgModeIn, channel, static_cast<float>(mode), nullptr, 0, true, false);
    const PARAM_RESULT slotResult =
        Write(pParams, kPidPresetTrgSlotIn, channel, static_cast<float>(slot), nullptr, 0, true, false);
    // Example: a trigger switched from disabled to port mode on the same port gets a mode answer
    // other than PR_UNCHANGED, so the port write is forced although its value is the same.
    const bool bForce = modeResult != PR_UNCHANGED || slotResult != PR_UNCHANGED;
    Write(pParams, kPidPresetTrgChanIn, channel, static_cast<float>(port), nullptr, 0, false, bForce);
}

void RtPreClearRows(IVlParams* pParams, uint32_t n, uint32_t firstRow)
{
    // Output rows are channels n*256+firstRow .. n*256+255, so preset 1 from row 10 clears
    // channels 266..511.
    for (uint32_t r = firstRow; r < kRtPreRows; ++r)
        RtPreWrite(pParams, kPidPresetOutChan, RtPreOutChannel(n, r), 0.0f);
    // Set s of preset n starts at channel n*1024+s*256, so preset 1, set 2 starts at 1536.
    for (uint32_t s = 0; s < kRtPreSets; ++s)
        for (uint32_t r = firstRow; r < kRtPreRows; ++r)
            RtPreWrite(pParams, kPidPresetInChan, RtPreInChannel(n, s, r), 0.0f);
}

void RtPreClearPreset(IVlParams* pParams, uint32_t n)
{
    // The preset is disabled and its name emptied first, so by RtPreIsInUse it no longer counts as
    // in use before its rows are cleared.
    RtPreWrite(pParams, kPidPresetEnable, n, 0.0f);
    RtPreWriteText(pParams, kPidPresetName, n, std::wstring());
    RtPreClearRows(pParams, n, 0);
    for (uint32_t s = 0; s < kRtPreSets; ++s) {
        RtPreWriteText(pParams, kPidPresetInName, RtPreSetChannel(n, s), std::wstring());
        RtPreWrite(pParams, kPidPresetInPriority, RtPreSetChannel(n, s), 1.0f);
        // Each trigger is reset to disabled mode, slot 0 and port 1.
        for (uint32_t t = 0; t < kRtPreTriggers; ++t)
            RtPreWriteTrigger(pParams, RtPreTriggerChannel(n, s, t), RTPRE_TRG_DISABLED, 0, 1);
    }
    RtPreWrite(pParams, kPidPresetChannels, n, 1.0f);
}

bool RtPreHasPresets(IVlParams* pParams)
{
    uint32_t index = 0;
    // Only the existence of channel 0 of the preset-name parameter is tested; its value is not
    // read.
    return IndexOf(pParams, kPidPresetName, 0, &index);
}

bool RtPreCanOrder(IVlParams* pParams)
{
    uint32_t index = 0;
    // Ordering needs both the sort parameter and a CheckCaps answer of PR_DONE for value 0.
    return IndexOf(pParams, kPidPresetSort, 0, &index) && pParams->CheckCaps(index, 0.0f, 0) == PR_DONE;
}
