// The fake's rows from the network family's own table (kept apart: programs that take only
// CFakeVlParams.cpp need neither the unit tables nor gtest).
#include <gtest/gtest.h>

#include "shared/ParamEngine.h"
#include "tests/support/CFakeVlParams.h"
#include "unit/table/KALOParamTable.h"

// Builds the row from a table definition: the definition's default (def.def) becomes the row's
// value, and name and unit are copied out of the table's strings, so the row no longer points into
// the table. Labels are copied only for enum kinds that have them, ParamEngine::RoundHalf(def.max)
// + 1 of them, which is one per index 0..max.
FAKE_PARAM_ROW CFakeVlParams::RowFromDef(const PARAM_DEF& def, PARAM_SET_CAT cat, uint32_t channel)
{
    FAKE_PARAM_ROW row{.id = def.id, .channel = channel};
    row.kind = def.kind;
    row.min = def.min;
    row.max = def.max;
    row.usableMin = def.usableMin;
    row.usableMax = def.usableMax;
    row.value = def.def;
    row.step = def.step;
    row.flags = def.flags;
    row.setCat = cat;
    if (def.name != nullptr)
        row.name = *def.name;
    if (def.unit != nullptr)
        row.unit = *def.unit;
    if (def.kind == PARAM_KIND_ENUM && def.labels != nullptr)
        row.labels.assign(def.labels, def.labels + ParamEngine::RoundHalf(def.max) + 1);
    return row;
}

// Looks the id up in the network family's layout. A group holds count instances that share one
// definition, so the channel must be below count. On a miss, ADD_FAILURE records a non-fatal
// failure and a bare row comes back, so the test runs on.
FAKE_PARAM_ROW CFakeVlParams::UnitRow(uint32_t id, uint32_t channel)
{
    const CParamLayout* layout = CKALOParamTable::KaloLayout();
    const PARAM_GROUP* grp = layout != nullptr ? layout->FindGroup(id) : nullptr;
    if (grp == nullptr || channel >= grp->count) {
        ADD_FAILURE() << "the network family's table has no parameter 0x" << std::hex << id << " instance "
                      << std::dec << channel;
        return FAKE_PARAM_ROW{.id = id, .channel = channel};
    }
    PARAM_DEF def = grp->def;
    // The copy takes the requested id, so the row carries the id that was asked for, not whatever
    // id the group's shared definition holds.
    def.id = id;
    return RowFromDef(def, grp->cat, channel);
}

// Store runs after AddRow, so the row holds the given value while its definition keeps the table's
// default.
uint32_t CFakeVlParams::AddHolding(const FAKE_PARAM_ROW& row, float value)
{
    const uint32_t index = AddRow(row);
    Store(index, value);
    return index;
}

uint32_t CFakeVlParams::AddHoldingText(FAKE_PARAM_ROW row, const std::wstring& text)
{
    // The row is taken by value, so the text can be set on this copy before it is appended.
    row.text = text;
    return AddRow(row);
}

uint32_t CFakeVlParams::AddUnitRow(uint32_t id, uint32_t channel, float value)
{
    return AddHolding(UnitRow(id, channel), value);
}

uint32_t CFakeVlParams::AddUnitText(uint32_t id, uint32_t channel, const std::wstring& text)
{
    return AddHoldingText(UnitRow(id, channel), text);
}
