#pragma once
// Building a monitor profile's groups as the profile editor does, through IVlGroups.
#include <cstdint>
#include <vector>

#include "shared/VlProfile.h"

// A named set of unit channels (ports counted from 1), element by element; a "Multi" set grows
// by one element per channel.
inline uint32_t AddNamedChannelSet(IVlGroups& groups, const wchar_t* name, uint32_t type, uint32_t fmt,
                                   const std::vector<uint32_t>& ports)
{
    const uint32_t id = groups.AddGroup(name, type, fmt, 0, GROUP_MODE_NONE, -1, false);
    for (uint32_t i = 0; i < ports.size(); ++i) {
        GROUP_ELEM el;
        el.kind = ELEM_KIND_CHANNEL;
        el.ref = ports[i];
        if (fmt == FORMAT_MULTI)
            groups.AddElement(id, &el, false);
        else
            groups.SetElement(id, static_cast<int32_t>(i), &el, false);
    }
    return id;
}

inline uint32_t AddChannelSet(IVlGroups& groups, uint32_t type, const std::vector<uint32_t>& ports,
                              uint32_t fmt = FORMAT_STEREO)
{
    return AddNamedChannelSet(groups, L"set", type, fmt, ports);
}

// A container (sources, monitor, ...) holding one group.
inline void AddContainer(IVlGroups& groups, uint32_t type, uint32_t mode, uint32_t ref)
{
    const uint32_t id = groups.AddGroup(L"c", type, 0, 0, mode, 0, false);
    GROUP_ELEM el;
    el.kind = ELEM_KIND_GROUP;
    el.ref = ref;
    groups.AddElement(id, &el, false);
}
