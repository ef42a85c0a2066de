/*
 * Implements the editor's host through two getter functions that are called again on every
 * request. Each method answers null, false or VL_E_NOTREADY when its getter is empty or returns
 * null. ForMainWindow builds both getters from one main-window getter, and the device methods read
 * the unit record behind the device's connection.
 */
#include "app/core/CInventoryMaster.h"
#include "app/core/TMainWindow.h"
#include "app/core/net/CSockCont.h"
#include "app/core/settings/SUnitInfo.h"
#include "app/profile/model/CProfileManager.h"
#include "app/ui/monconf/MonCntlHost.h"

CMonCntlCoreHost::CMonCntlCoreHost(std::function<CInventoryMaster*()> fnInventory,
                                   std::function<CProfileManager*()> fnProfile)
    : m_fnInventory(std::move(fnInventory)), m_fnProfile(std::move(fnProfile))
{}

CMonCntlCoreHost CMonCntlCoreHost::ForMainWindow(std::function<TMainWindow*()> fnMainWindow)
{
    return CMonCntlCoreHost(
        [fnMainWindow]() -> CInventoryMaster* {
            TMainWindow* pMain = fnMainWindow ? fnMainWindow() : nullptr;
            return pMain ? pMain->GetInventory() : nullptr;
        },
        [fnMainWindow]() -> CProfileManager* {
            TMainWindow* pMain = fnMainWindow ? fnMainWindow() : nullptr;
            return pMain ? pMain->GetProfileManager() : nullptr;
        });
}

IVlInvent* CMonCntlCoreHost::GetInvent()
{
    return m_fnInventory ? m_fnInventory() : nullptr;
}

IVlInventParam* CMonCntlCoreHost::GetInventParam()
{
    // Returns the same inventory object as GetInvent, seen through its parameter interface.
    return m_fnInventory ? m_fnInventory() : nullptr;
}

IVlProfMan* CMonCntlCoreHost::GetProfMan()
{
    return m_fnProfile ? m_fnProfile() : nullptr;
}

// Either output pointer may be null and is then left unwritten. On false, neither output is
// touched.
bool CMonCntlCoreHost::GetDeviceUnit(SDevInfo* pDevice, IVlParams** ppParams, uint32_t* pLinkState)
{
    SUnitInfo* pUnit = pDevice && pDevice->connection ? pDevice->connection->GetUnitInfo() : nullptr;
    if (!pUnit)
        return false;
    if (ppParams)
        *ppParams = pUnit->pVlParams;
    if (pLinkState)
        *pLinkState = pUnit->nLinkState;
    return true;
}

IGuiParams* CMonCntlCoreHost::GetDeviceGui(SDevInfo* pDevice)
{
    SUnitInfo* pUnit = pDevice && pDevice->connection ? pDevice->connection->GetUnitInfo() : nullptr;
    return pUnit ? pUnit->pGuiParams : nullptr;
}

tVlResult CMonCntlCoreHost::LoadImportProfile(const std::string& path, SProfileLoadReport* pReport)
{
    CProfileManager* pProf = m_fnProfile ? m_fnProfile() : nullptr;
    return pProf ? pProf->LoadImportProfile(path.c_str(), pReport) : VL_E_NOTREADY;
}

const SProfileImport* CMonCntlCoreHost::GetImportCopy()
{
    CProfileManager* pProf = m_fnProfile ? m_fnProfile() : nullptr;
    // Points into the profile manager's own import copy, so it is only valid while that manager
    // exists.
    return pProf ? &pProf->GetImportCopy() : nullptr;
}
