/*
 * Answers the editor's host calls from fields the test sets: the inventory serves as both
 * inventory and parameter inventory, the profile manager is whatever m_pProfMan points to, and
 * each device's unit record is looked up by its SDevInfo pointer in m_Units. An unknown device
 * gives false or null, and the import calls go to m_pImportProf when one is set, else report
 * VL_E_NOTREADY or null.
 */
#pragma once
// The profile editor's view of the core over a fake inventory: the profile is given, and each
// device's unit record (parameters and link state) is what the test enters.
#include <cstdint>
#include <map>

#include "app/profile/model/CProfileManager.h"
#include "app/ui/monconf/MonCntlHost.h"
#include "tests/support/CFakeVlInvent.h"

class CFakeMonCntlHost : public IMonCntlHost {
public:
    struct UNIT {
        IVlParams* pParams = nullptr;
        uint32_t nLinkState = 7;
        IGuiParams* pGui = nullptr;
    };
    IVlInvent* GetInvent() override { return m_pInvent; }
    IVlInventParam* GetInventParam() override { return m_pInvent; }
    IVlProfMan* GetProfMan() override { return m_pProfMan; }
    // Either output pointer may be null; only the ones given are filled.
    bool GetDeviceUnit(SDevInfo* pDevice, IVlParams** ppParams, uint32_t* pLinkState) override
    {
        const auto it = m_Units.find(pDevice);
        if (it == m_Units.end())
            return false;
        if (ppParams)
            *ppParams = it->second.pParams;
        if (pLinkState)
            *pLinkState = it->second.nLinkState;
        return true;
    }

    IGuiParams* GetDeviceGui(SDevInfo* pDevice) override
    {
        const auto it = m_Units.find(pDevice);
        return it == m_Units.end() ? nullptr : it->second.pGui;
    }

    tVlResult LoadImportProfile(const std::string& path, SProfileLoadReport* pReport) override
    {
        return m_pImportProf ? m_pImportProf->LoadImportProfile(path.c_str(), pReport) : VL_E_NOTREADY;
    }
    const SProfileImport* GetImportCopy() override
    {
        return m_pImportProf ? &m_pImportProf->GetImportCopy() : nullptr;
    }

    CProfileManager* m_pImportProf = nullptr;
    CFakeVlInvent* m_pInvent = nullptr;
    IVlProfMan* m_pProfMan = nullptr;
    std::map<SDevInfo*, UNIT> m_Units;
};
