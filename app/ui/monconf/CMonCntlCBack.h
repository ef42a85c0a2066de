/*
 * Declares one listener object that implements the group, parameter, inventory,
 * inventory-parameter and remote-unit configuration callback interfaces and also carries the
 * CConversions helpers. The owning editor is held through a QPointer, so the pointer reads null
 * once that QObject is destroyed instead of dangling. Each registration's handle is kept in its
 * own field and is only readable from outside.
 */
#pragma once
// The editor's listener on the profile, the monitor processing, the inventory and the remote-unit
// configuration: five registrations made when it is created and released when it goes, every
// report handed to the editor.
#include <cstdint>
#include <string>

#include <QPointer>

#include "shared/CConversions.h"
#include "shared/VlInvent.h"
#include "shared/VlProfile.h"
#include "shared/VlPult.h"

class MonCntlConf;

class CMonCntlCBack : public IVlGrpCallback,
                      public IVlParCallback,
                      public IVlInventCallback,
                      public IVlInventParamCB,
                      public IVlPultConfCallback,
                      public CConversions {
public:
    explicit CMonCntlCBack(MonCntlConf* pOwner);
    ~CMonCntlCBack();
    // Copying is deleted because a copy would carry the same five handles as the original.
    CMonCntlCBack(const CMonCntlCBack&) = delete;
    CMonCntlCBack& operator=(const CMonCntlCBack&) = delete;

    tVlResult GroupChanged(uint32_t reason, int32_t grID, int32_t element) override;
    tVlResult ProfileChanged(uint32_t reason, tProfiles profile) override;
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override;
    tVlResult StatusChanged(const std::wstring& name, VL_STATUS status) override;
    tVlResult InventoryChanged(uint32_t count, INVENT_DESC* list) override;
    tVlResult InvParamChanged(SSerialInfo* port, SDevInfo* device, uint32_t reason, uint32_t index,
                              float value, std::wstring* text) override;
    // Unlike the other reports, this one returns no result code.
    void PultConfChanged(uint32_t what, uint32_t place, uint32_t layer, uint32_t sw,
                         SPultSwitch rec) override;

    uint32_t GroupHandle() const { return m_nGrpHandle; }
    uint32_t ParamHandle() const { return m_nParHandle; }
    uint32_t InventHandle() const { return m_nInvHandle; }
    uint32_t InventParamHandle() const { return m_nInvParHandle; }
    uint32_t PultHandle() const { return m_nPultHandle; }

private:
    QPointer<MonCntlConf> m_pOwner;
    // All handles are zero-initialized, and the accessors above return whatever value is currently
    // held.
    uint32_t m_nGrpHandle = 0;
    uint32_t m_nParHandle = 0;
    uint32_t m_nInvHandle = 0;
    uint32_t m_nInvParHandle = 0;
    uint32_t m_nPultHandle = 0;
};
