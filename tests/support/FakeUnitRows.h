#pragma once
// Rows of a fake network unit as the family's own table defines them: a fixture chooses only
// which rows a unit has and what they hold.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeVlParams.h"

// Appends instances 0 .. count - 1 of id, instance c holding value(c).
template <typename VALUE_OF>
void AddUnitRows(CFakeVlParams& p, uint32_t id, uint32_t count, VALUE_OF value)
{
    for (uint32_t c = 0; c < count; ++c)
        p.AddUnitRow(id, c, value(c));
}

// Appends a unit's identity: device type, serial number, unit ID and, where given, its name.
inline void AddUnitIdentity(CFakeVlParams& p, const std::wstring& type, const std::wstring& serial,
                            float fUnitId, const std::wstring& name = {})
{
    p.AddUnitText(kPidDeviceType, 0, type);
    if (!serial.empty())
        p.AddUnitText(kPidSerialNumber, 0, serial);
    p.AddUnitRow(kPidUnitId, 0, fUnitId);
    if (!name.empty())
        p.AddUnitText(kPidUnitName, 0, name);
}

// An AD input's switches, readings, group and name, each from its family's table: low cut and
// delay exist only on the older family's units.
inline void AddAdInputRows(CFakeVlParams& p, uint32_t c, float fGroup = 0.0f)
{
    p.AddOlderRow(kPidLowCut, c, 0);
    p.AddUnitRow(kPidPhaseInversion, c, 0);
    p.AddUnitRow(kPidAdMute, c, 0);
    p.AddOlderRow(kPidAdDelay, c, 0);
    p.AddUnitRow(kPidAdOverload, c, 0);
    p.AddUnitRow(kPidAdSignal, c, 0);
    p.AddUnitRow(kPidAdGroup, c, fGroup);
    p.AddUnitText(kPidInChannelName, c, L"In " + std::to_wstring(c + 1));
}

// An enumeration row that offers only some of its table's indices, as a unit offers the
// interfaces it has: every other index answers 5 in CheckCaps.
inline void OfferOnly(CFakeVlParams& unit, uint32_t index, std::initializer_list<uint32_t> offered)
{
    PARAM_DEF def;
    if (unit.GetParamDef(index, &def) != PR_DONE)
        return;
    for (uint32_t i = 0; static_cast<float>(i) <= def.max; ++i)
        if (std::find(offered.begin(), offered.end(), i) == offered.end())
            unit.SetCapsForValue(index, static_cast<float>(i), PR_BAD_ENUM);
}
