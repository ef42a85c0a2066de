#pragma once
// Helpers over CFakeVlParams::UnitRow for the rows most fakes need: every row as the network
// family's table defines it, only its value or text chosen by the test.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeVlParams.h"

// Appends the table's text row (id, channel) holding text; returns its flat index.
inline uint32_t AddUnitText(CFakeVlParams& unit, uint32_t id, uint32_t channel, const std::wstring& text)
{
    FAKE_PARAM_ROW row = CFakeVlParams::UnitRow(id, channel);
    row.text = text;
    return unit.AddRow(row);
}

// "Device Type", "Serial Number" and "Unit ID" as a unit reports them.
inline void AddUnitIdentity(CFakeVlParams& unit, const std::wstring& type, const std::wstring& serial,
                            uint32_t unitId)
{
    AddUnitText(unit, kPidDeviceType, 0, type);
    AddUnitText(unit, kPidSerialNumber, 0, serial);
    unit.AddUnitRow(kPidUnitId, 0, static_cast<float>(unitId));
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
