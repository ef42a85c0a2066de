/*
 * One object registered as callback with the owner's groups, profile parameters and console
 * configuration, and with inventory and inventory parameters when both exist, forwarding each
 * report to its MonCntlConf. Once the owner pointer is empty the forwarders return VL_E_NOTREADY,
 * or PR_BAD_INDEX for parameter reports, and do nothing. The destructor releases every non-zero
 * handle on the interfaces the owner still holds.
 */
#include "app/ui/monconf/CMonCntlCBack.h"

#include "app/ui/monconf/MonCntlConf.h"
#include "app/ui/monconf/MonCntlHost.h"

CMonCntlCBack::CMonCntlCBack(MonCntlConf* pOwner) : m_pOwner(pOwner)
{
    // Any missing interface means nothing is registered, so every handle stays 0.
    if (!pOwner || !pOwner->m_pVlGroups || !pOwner->m_pVlProfParams || !pOwner->m_pVlPultConf ||
        !pOwner->Host().GetProfMan())
        return;
    // A full registry answers 0, which is kept: that report then never arrives.
    m_nGrpHandle = pOwner->m_pVlGroups->SetGrpCallback(this);
    m_nParHandle = pOwner->m_pVlProfParams->SetVlParCallback(this);
    m_nPultHandle = pOwner->m_pVlPultConf->SetPultConfCallback(this);
    IVlInvent* pInvent = pOwner->Host().GetInvent();
    IVlInventParam* pInventParam = pOwner->Host().GetInventParam();
    // The two inventory callbacks are registered together or not at all.
    if (pInvent && pInventParam) {
        m_nInvHandle = pInvent->SetInventCallback(this);
        m_nInvParHandle = pInventParam->SetInventParamCallback(this);
    }
}

CMonCntlCBack::~CMonCntlCBack()
{
    // A handle is released only if it is non-zero and its interface is still present.
    if (m_pOwner) {
        IVlInvent* pInvent = m_pOwner->Host().GetInvent();
        IVlInventParam* pInventParam = m_pOwner->Host().GetInventParam();
        if (pInvent && m_nInvHandle)
            pInvent->ReleaseInventCallback(static_cast<int32_t>(m_nInvHandle));
        if (pInventParam && m_nInvParHandle)
            pInventParam->ReleaseInventParamCallback(static_cast<int32_t>(m_nInvParHandle));
        if (m_pOwner->m_pVlGroups && m_nGrpHandle)
            m_pOwner->m_pVlGroups->ReleaseGrpCallback(static_cast<int32_t>(m_nGrpHandle));
        if (m_pOwner->m_pVlProfParams && m_nParHandle)
            m_pOwner->m_pVlProfParams->ReleaseVlParCallback(m_nParHandle);
        if (m_pOwner->m_pVlPultConf && m_nPultHandle)
            m_pOwner->m_pVlPultConf->ReleasePultConfCallback(static_cast<int32_t>(m_nPultHandle));
    }
    m_nGrpHandle = m_nParHandle = m_nInvHandle = m_nInvParHandle = m_nPultHandle = 0;
    m_pOwner.clear();
}

tVlResult CMonCntlCBack::GroupChanged(uint32_t reason, int32_t grID, int32_t element)
{
    if (!m_pOwner)
        return VL_E_NOTREADY;
    return m_pOwner->GroupChanged(reason, static_cast<uint32_t>(grID), static_cast<uint32_t>(element));
}

tVlResult CMonCntlCBack::ProfileChanged(uint32_t reason, tProfiles profile)
{
    if (!m_pOwner)
        return VL_E_NOTREADY;
    return m_pOwner->ProfileChanged(reason, profile);
}

// Parameter reports answer PR_BAD_INDEX rather than VL_E_NOTREADY when no owner is left.
tVlResult CMonCntlCBack::UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text)
{
    if (!m_pOwner)
        return PR_BAD_INDEX;
    return m_pOwner->UnitParamChanged(reason, index, value, text);
}

// A status change only rebuilds the device list; the arguments are not used.
tVlResult CMonCntlCBack::StatusChanged(const std::wstring&, VL_STATUS)
{
    if (!m_pOwner)
        return VL_E_NOTREADY;
    m_pOwner->UpdateDevList();
    return VL_OK;
}

// Any inventory change rebuilds the whole device list regardless of its arguments.
tVlResult CMonCntlCBack::InventoryChanged(uint32_t, INVENT_DESC*)
{
    if (!m_pOwner)
        return VL_E_NOTREADY;
    m_pOwner->UpdateDevList();
    return VL_OK;
}

tVlResult CMonCntlCBack::InvParamChanged(SSerialInfo* port, SDevInfo* device, uint32_t reason, uint32_t index,
                                         float value, std::wstring* text)
{
    if (!m_pOwner)
        return PR_BAD_INDEX;
    return m_pOwner->InvParamChanged(port, device, reason, index, value, text);
}

// The switch data is not passed on; the owner receives only the position arguments.
void CMonCntlCBack::PultConfChanged(uint32_t what, uint32_t place, uint32_t layer, uint32_t sw, SPultSwitch)
{
    if (m_pOwner)
        m_pOwner->PultConfChanged(what, place, layer, sw);
}
