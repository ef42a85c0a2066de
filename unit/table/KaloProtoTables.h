#pragma once
// Static prototype tables of the network family. Identical for every unit and never written
// after loading: the flat parameter table of each unit is laid out from them once per process.
#include <cstdint>
#include <span>

#include "shared/IVlParams.h"
#include "shared/vocab/VlParamDefStr.h"
#include "unit/table/TableLookup.h"

namespace KaloTables {

// One prototype record. Instance codes: bit 16 set gives the count in bits 0..15; otherwise
// 0 none, 1 one, 2 and 3 a family-specific count (network 64 and 32, older family 8 and 4).
struct PARAM_PROTO {
    uint32_t id;
    uint32_t olderCode;
    uint32_t netCode;
};

// Cross reference by id: where the definition of a parameter comes from.
struct PARAM_XREF {
    uint32_t id;
    uint32_t source;       // 1 a row of m_aParamDefProto, 0 a row of m_aExtOnlyProto
    const PARAM_DEF* def;  // source 1 only
    PARAM_SET_CAT cat;
    uint32_t reserved;
};

// Where the definition of a flat entry came from.
enum : uint32_t {
    PARAM_SRC_LOCAL = 0,  // derived or kept here, never requested from the unit
    PARAM_SRC_UNIT = 1,
};

// The prototype, cross-reference and definition rows, as many as their tables hold.
extern const std::span<const PARAM_PROTO> UnitParamProto;
extern const std::span<const PARAM_XREF> m_aParamXref;
extern const std::span<const PARAM_DEF> m_aParamDefProto;
extern const std::span<const PARAM_DEF> m_aExtOnlyProto;  // texts: VlKalo::m_aExtOnlyStr
extern const std::span<const PARAM_DEF_STR> m_aParDefStr;

// A network unit's flat table as the prototype rows lay it out: its entries (every instance of
// every row).
extern const uint32_t NetEntryCount;

// Instance count of a network-family instance code.
inline constexpr uint32_t NetInstances(uint32_t code)
{
    if (code & 0x10000u)
        return code & 0xFFFFu;
    switch (code & 0xFFFFu) {
    case 1: return 1;
    case 2: return 64;
    case 3: return 32;
    default: return 0;
    }
}

// Instance count of an older-family instance code.
inline constexpr uint32_t OlderInstances(uint32_t code)
{
    if (code & 0x10000u)
        return code & 0xFFFFu;
    switch (code & 0xFFFFu) {
    case 1: return 1;
    case 2: return 8;
    case 3: return 4;
    default: return 0;
    }
}

// First cross-reference row with this id, or null.
inline const PARAM_XREF* FindXref(uint32_t id)
{
    return FindRowById(m_aParamXref, id);
}
// First m_aExtOnlyProto row with this id, or null.
inline const PARAM_DEF* FindExtOnly(uint32_t id)
{
    return FindRowById(m_aExtOnlyProto, id);
}

}  // namespace KaloTables
