/*
 * Forwards the application's calls to the main object. Initialize fails on a null inventory, a
 * failed allocation or a non-zero constructor result. Without a main object, FreezeNode reports
 * true while FreezeMon and StartMon report false.
 */
#include "eucon/EuConMaster.h"

#include <new>

#include "eucon/EuConMain.h"

bool CEuConMasterImpl::Initialize(IVlInvent* pInvent, IVlProfMan* pProfMan, void* pContext)
{
    if (!pInvent)
        return false;
    tERR result = 0;
    m_pMain = new (std::nothrow) CEuConMain(pInvent, pProfMan, pContext, result);
    return m_pMain && result == 0;
}

bool CEuConMasterImpl::Terminate()
{
    // Deleting a null pointer does nothing, so Terminate before Initialize, or called twice, still
    // returns true.
    delete m_pMain;
    m_pMain = nullptr;
    return true;
}

bool CEuConMasterImpl::FreezeNode(bool bFreeze)
{
    return m_pMain ? m_pMain->FreezeNode(bFreeze) : true;
}

bool CEuConMasterImpl::FreezeMon(bool bFreeze)
{
    return m_pMain ? m_pMain->FreezeMon(bFreeze) : false;
}

bool CEuConMasterImpl::StartMon(bool bStart)
{
    return m_pMain ? m_pMain->StartMon(bStart) : false;
}
