#pragma once
// Rows of a fake network unit as the family's own table defines them, for the GUI fixtures and
// benchmarks: a fixture chooses only which rows a unit has and what they hold.
#include <cstdint>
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
