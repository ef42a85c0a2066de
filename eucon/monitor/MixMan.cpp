/*
 * Gives the "Monitors" processor its name and persistence id, keeps the node passed to Initialize,
 * and unregisters from it on destruction.
 */
#include "eucon/monitor/MixMan.h"

#include "eucon/core/EuConNode.h"

CMixMan::CMixMan(void*, CEuConMain*)
{
    SetAttribute(5, tEuString("Monitors"), 0);
    SetPersistenceID("Monitors");
}

CMixMan::~CMixMan()
{
    if (m_pNode)
        m_pNode->UnregisterProcessor(this);
    ReleaseHandle();
}

tVlResult CMixMan::Initialize(CEuConNode* pNode, IVlProfMan*, IVlMessages*)
{
    m_pNode = pNode;
    return VL_OK;
}
