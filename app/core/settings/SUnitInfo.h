#pragma once
// The inventory's record of one connected unit. The inventory holds it beside the unit object
// it describes; the connection object (CSockCont or CDataCom) holds a pointer to it while the
// unit is connected or connecting.
#include <cstdint>

#include "shared/IVlParams.h"
#include "shared/VlUnit.h"

class CDataCom;

struct SUnitInfo {
    CUnitMaster* pUnit = nullptr;      // the inventory's holder owns it: dies with the record
    IDataCom* pDataCom = nullptr;      // copied from the unit
    IIpCom* pIpCom = nullptr;          // copied from the unit; null for a serial unit
    IGuiParams* pGuiParams = nullptr;  // copied from the unit
    IVlParams* pVlParams = nullptr;    // copied from the unit
    uint32_t nCallbackHandle = 0;      // the connection object's handle on pVlParams
    CDataCom* pSerialCom = nullptr;    // a serial unit's connection; null for others
    uint32_t nLinkState = 0;           // last UNIT_LINK_STATE word the connection stored
};
