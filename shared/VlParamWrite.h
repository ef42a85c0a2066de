#pragma once
// A parameter write with its options by name, beside the nine-argument IVlParams::SetParam:
//     WriteParam(pParams, index, value, nullptr, {.force = true, .hold = true});
// Options a table ignores (IVlParams.h says which) are passed on all the same.
#include <cstdint>
#include <string>

#include "shared/IVlParams.h"

struct SParamWrite {
    uint32_t caller = 0;   // the writer's listener handle: it hears no echo (0: every listener does)
    bool force = false;    // store even where the capability check adjusts or refuses; resend a text
    bool notify = false;   // listeners hear PCR_SET_NOTIFY instead of PCR_VALUE
    uint32_t block = 0;    // the writer's block id (0 none)
    bool hold = false;     // store without a send (the monitor processing: without its processing pass)
    bool numeric = false;  // a number is sent even when unchanged
};

inline PARAM_RESULT WriteParam(IVlParams* pParams, uint32_t index, float value, std::wstring* text = nullptr,
                               const SParamWrite& options = {})
{
    return pParams->SetParam(index, value, text, options.caller, options.force, options.notify, options.block,
                             options.hold, options.numeric);
}
