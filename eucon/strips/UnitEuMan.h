#pragma once
// One unit's manager: publishes the unit's analog input channels as strips. Until the strips
// exist it only keeps the bookkeeping the main object relies on: how many analog inputs the
// unit has, the first surface channel number, the freeze state, and the parameter interface it
// registered with (released at destruction unless cleared first).
#include <cstdint>

#include "shared/IVlParams.h"
#include "shared/VlInvent.h"

class CEuConMain;
class CEuConNode;

class CUnitEuMan : public IVlParCallback {
public:
    CUnitEuMan(void* pContext, CEuConMain* pMain);
    ~CUnitEuMan();
    CUnitEuMan(const CUnitEuMan&) = delete;
    CUnitEuMan& operator=(const CUnitEuMan&) = delete;

    // Null parameters are refused. Counts the unit's analog inputs.
    tVlResult Initialize(IVlParams* pParams, IVlMessages* pMessages, CEuConNode* pNode);
    bool IsInitialized() const { return m_pParams != nullptr; }
    IVlParams* Params() const { return m_pParams; }
    // The unit has gone: no call into its parameters from now on.
    void ClearParams() { m_pParams = nullptr; }

    void FreezeProc(bool bFreeze);
    bool IsFrozen() const { return m_bFrozen; }
    void SetAdChan(uint32_t nFirst) { m_nFirstChan = nFirst; }
    uint32_t GetAdChan() const { return m_nFirstChan; }
    uint32_t GetNumAdChans() const { return m_nNumAdChans; }
    void ProcMessage(uint32_t message, uint64_t wParam, int64_t lParam);

    // IVlParCallback
    tVlResult UnitParamChanged(uint32_t, uint32_t, float, std::wstring*) override { return VL_OK; }

private:
    void* m_pContext;
    CEuConMain* m_pMain;
    IVlParams* m_pParams = nullptr;
    uint32_t m_nParHandle = 0;
    uint32_t m_nNumAdChans = 0;
    uint32_t m_nFirstChan = 0;
    bool m_bFrozen = false;
};
