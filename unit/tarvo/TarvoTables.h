#pragma once
// Constant tables of the older (serial) unit family. The interpreter reads the internal side
// (ParamMap, controller tables, modules), the adapter the external side (m_aParamXref with its
// link records, m_aExtOnlyProto, m_SerialNumber). The external parameters follow the shared
// prototype order of KaloTables::UnitParamProto (records with an older-family instance code).
#include <cstdint>
#include <span>

#include "shared/IVlParams.h"
#include "shared/vocab/VlParamDefStr.h"
#include "unit/table/TableLookup.h"

namespace TarvoTables {

inline constexpr uint32_t kNoAddress = 0xFFFFFFFFu;
inline constexpr uint8_t kNoTable = 255;

// One internal parameter: its definition (low two flag bits: 1 one instance, 2 eight, 3 four),
// where its bytes live in the unit's memory and which controller table carries them.
struct PARAM_MAP {
    PARAM_DEF def;
    uint32_t base;   // address of instance 0, kNoAddress when the item has no unit memory
    uint32_t bytes;  // data bytes per instance
    uint8_t ctl;     // 0 aMidiCntl, 1 aEventCntl, kNoTable none
};

// One external parameter: its link records (internal definitions) and set category.
struct PARAM_XREF {
    uint32_t id;
    uint32_t links;         // number of link records
    const PARAM_DEF* link;  // first link record, null without links
    PARAM_SET_CAT cat;
    uint32_t reserved;
};

inline constexpr uint32_t kControllers = 128;
inline constexpr uint32_t kModules = 16;

// The row tables, as many rows as they hold: one internal parameter, one name and one link record
// per internal id (row k is id k); the external-only definitions and the cross reference.
extern const std::span<const PARAM_DEF_STR> m_aParamDefStr;
extern const std::span<const PARAM_MAP> ParamMap;
extern const std::span<const PARAM_DEF> m_aParamDefProto;
extern const std::span<const PARAM_DEF> m_aExtOnlyProto;
extern const std::span<const PARAM_XREF> m_aParamXref;
// Link records of the external entries with more than one link.
extern const PARAM_DEF m_aParamDefAddd[];
extern const PARAM_DEF m_aParamDefAdInp[];
extern const PARAM_DEF m_aParamDefPhan[];
extern const PARAM_DEF m_aParamDefSr[];
extern const PARAM_DEF m_aParamDefSyncIn[];
extern const PARAM_DEF m_aParamDefSerNum[];
extern const PARAM_DEF m_SerialNumber;
// Per controller number (kControllers) and per module ID (kModules).
extern const uint32_t aMidiCntl[];
extern const uint32_t aEventCntl[];
extern const char* const pcModuleName[];   // 8-bit texts
extern const char* const pcUnknownModule;  // any module ID from 16 on
extern const uint32_t ModuleMap[];
inline constexpr uint32_t kUnknownModuleCode = 16;

// Instances of an older-family group (low two flag bits).
inline constexpr uint32_t GroupInstances(uint32_t flags)
{
    switch (flags & 3u) {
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
// Name and module code of a module ID.
const char* ModuleName(uint32_t moduleId);
uint32_t ModuleCode(uint32_t moduleId);

}  // namespace TarvoTables
