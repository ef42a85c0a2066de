#pragma once
// The one lookup of a channel format by its code among a profile's formats (IVlGroups).
#include <cstdint>

#include "shared/VlProfile.h"

// The channel format of that code, or null (also without groups).
inline const CHAN_FRM* FindFormat(IVlGroups* pGroups, uint32_t code)
{
    uint32_t count = 0;
    const CHAN_FRM* pFormats = pGroups ? pGroups->GetFormats(&count) : nullptr;
    for (uint32_t i = 0; pFormats && i < count; ++i)
        if (pFormats[i].code == code)
            return &pFormats[i];
    return nullptr;
}
