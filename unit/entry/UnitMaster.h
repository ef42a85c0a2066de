#pragma once
// The owners behind a CUnitMaster record. The record's interface pointers are borrowed views
// into these objects; deleting the record deletes them, the transport first.
#include <memory>

#include "shared/VlUnit.h"
#include "unit/net/IpCom.h"

class CUnitCom;

struct CUnitMaster::Impl {
    // Exactly one is set. The serial link object is released through its own deleter so that
    // this record needs no complete type for it.
    std::unique_ptr<CUnitCom, void (*)(CUnitCom*)> m_pUnitCom{nullptr, nullptr};
    std::unique_ptr<CIpCom> m_pIpCom;

    ~Impl()
    {
        m_pIpCom.reset();
        m_pUnitCom.reset();
    }
};
