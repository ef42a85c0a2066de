#pragma once
// Constant tables of the older (serial) unit family. The interpreter reads the internal side
// (ParamMap, controller tables, modules), the adapter the external side (m_aParamXref with its
// link records, m_aExtOnlyProto, m_SerialNumber). The external parameters follow the shared
// prototype order of KaloTables::UnitParamProto (records with an older-family instance code).
#include <cstdint>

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

inline constexpr uint32_t kParamMapRows = 47;
inline constexpr uint32_t kXrefRows = 54;
inline constexpr uint32_t kExtOnlyRows = 10;
inline constexpr uint32_t kExtOnlyStrRows = 11;
inline constexpr uint32_t kControllers = 128;
inline constexpr uint32_t kModules = 16;

extern const PARAM_DEF_STR m_aParamDefStr[kParamMapRows];
extern const PARAM_DEF_STR m_aExtOnlyStr[kExtOnlyStrRows];
extern const PARAM_MAP ParamMap[kParamMapRows];
extern const PARAM_DEF m_aParamDefProto[kParamMapRows];  // row k: link record of internal id k
extern const PARAM_DEF m_aParamDefAddd[4];
extern const PARAM_DEF m_aParamDefAdInp[2];
extern const PARAM_DEF m_aParamDefPhan[2];
extern const PARAM_DEF m_aParamDefSr[6];
extern const PARAM_DEF m_aParamDefSyncIn[3];
extern const PARAM_DEF m_aParamDefSerNum[4];
extern const PARAM_DEF m_aExtOnlyProto[kExtOnlyRows];
extern const PARAM_DEF m_SerialNumber;
extern const PARAM_XREF m_aParamXref[kXrefRows];
extern const uint32_t aMidiCntl[kControllers];
extern const uint32_t aEventCntl[kControllers];
extern const char* const pcModuleName[kModules];  // 8-bit texts
extern const char* const pcUnknownModule;         // any module ID from 16 on
extern const uint32_t ModuleMap[kModules];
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
