#include "eucon/strips/UnitEuMan.h"

#include "shared/vocab/VlParamIds.h"

namespace {
constexpr uint32_t kMaxAdChans = 64;
}

CUnitEuMan::CUnitEuMan(void* pContext, CEuConMain* pMain) : m_pContext(pContext), m_pMain(pMain) {}

CUnitEuMan::~CUnitEuMan()
{
    if (m_pParams && m_nParHandle)
        m_pParams->ReleaseVlParCallback(m_nParHandle);
}

tVlResult CUnitEuMan::Initialize(IVlParams* pParams, IVlMessages*, CEuConNode*)
{
    if (!pParams)
        return 0x80004003;
    if (m_pParams && m_nParHandle)
        m_pParams->ReleaseVlParCallback(m_nParHandle);
    m_pParams = pParams;
    m_nParHandle = pParams->SetVlParCallback(this);
    m_nNumAdChans = 0;
    for (uint32_t n = 0; n < kMaxAdChans; ++n) {
        uint32_t nIndex = 0;
        float fValue = 0.0f;
        if (pParams->GetParamIndex(kPidAdPresent, n, &nIndex) == PR_DONE &&
            pParams->GetParam(nIndex, &fValue, nullptr) == PR_DONE && fValue != 0.0f)
            ++m_nNumAdChans;
    }
    return VL_OK;
}

void CUnitEuMan::FreezeProc(bool bFreeze)
{
    if (m_pParams)
        m_bFrozen = bFreeze;
}

void CUnitEuMan::ProcMessage(uint32_t, uint64_t, int64_t) {}
