#include "eucon/monitor/ExProcessorMonitor.h"

#include "eucon/core/EuConNode.h"
#include "eucon/core/ExUtils.h"

ExProcessorMonitor::ExProcessorMonitor(CEuConNode* pNode, IVlProfMan* pProfMan, IVlMessages*, void*)
    : m_pNode(pNode)
{
    SetAttribute(5, tEuString("Monitor"), 0);
    SetPersistenceID("Monitor");
    ExUtils::InitFader(&m_Fader, 1, this, false, tEuString());
    ExUtils::InitSoftKeyContainer(&m_Speakers, 2, "Speakers", this);
    for (EuControlSwitch& s : m_aSpeaker) {
        uint32_t nIndex = 0;
        ExUtils::InitSoftKey(&s, "Speaker", nIndex, &m_Speakers);
        s.GetPrimitive(0)->Initialize(ExUtils::kTypeInt, 2);
        s.GetPrimitive(0)->LoadValueTableInterpolated(0, 1);
    }
    if (pNode && pProfMan) {
        m_pQueue = std::make_unique<CEuEventQueue>(
            nullptr, EU_REC_MONITOR, 0,
            [this](MesPrimitiveCallback* p, bool b) { HandlePrimitiveCallback(p, b); });
        m_bActive = true;
    }
}

ExProcessorMonitor::~ExProcessorMonitor()
{
    m_bActive = false;
    // Off the client before the queue goes: no callback arrives after this returns.
    if (m_pNode)
        m_pNode->UnregisterProcessor(this);
    ReleaseHandle();
    m_pQueue.reset();
}

void ExProcessorMonitor::OnPrimitiveCallback(tEVT event, uint32_t arg1, uint32_t controlId, uint32_t memberId,
                                             uint32_t primitive, EuPrimitiveControl* pPrimitive,
                                             uint16_t valueIndex, void* pData)
{
    if (!m_bActive.load(std::memory_order_acquire) || !m_pQueue)
        return;
    m_pQueue->Record(event, arg1, controlId, memberId, primitive, pPrimitive, valueIndex, pData);
}

void ExProcessorMonitor::HandlePrimitiveCallback(MesPrimitiveCallback* pRec, bool bFollowed)
{
    if (!pRec || pRec->m_nEvent != EU_EVT_PRIMITIVE)
        return;
    m_vHandled.push_back({*pRec, bFollowed});
}

void ExProcessorMonitor::ProcMessage(uint32_t message, uint64_t wParam, int64_t)
{
    if (message == 1 && wParam)
        HandlePrimitiveCallback(reinterpret_cast<MesPrimitiveCallback*>(wParam), false);
}
