/*
 * StartHandOver builds the queue, whose handler calls the derived HandlePrimitiveCallback;
 * recording begins only after SetActive(true). EndHandOver clears the flag first so the client's
 * thread stops recording, then destroys the queue and its pending records.
 */
#include "eucon/core/EuQueuedProcessor.h"

void CEuQueuedProcessor::StartHandOver(void* pOwner, uint32_t nKind, uint32_t nTarget)
{
    m_pQueue = std::make_unique<CEuEventQueue>(
        pOwner, nKind, nTarget, [this](MesPrimitiveCallback* p, bool b) { HandlePrimitiveCallback(p, b); });
}

void CEuQueuedProcessor::EndHandOver()
{
    SetActive(false);
    m_pQueue.reset();
}

void CEuQueuedProcessor::OnPrimitiveCallback(tEVT event, uint32_t arg1, uint32_t controlId, uint32_t memberId,
                                             uint32_t primitive, EuPrimitiveControl* pPrimitive,
                                             uint16_t valueIndex, void* pData)
{
    // Events arriving while inactive, or before StartHandOver, are lost.
    if (!IsActive() || !m_pQueue)
        return;
    m_pQueue->Record(event, arg1, controlId, memberId, primitive, pPrimitive, valueIndex, pData);
}

void CEuQueuedProcessor::ProcMessage(uint32_t message, uint64_t wParam, int64_t)
{
    // wParam carries the record's address; such an event is never marked followed.
    if (message == 1 && wParam)
        HandlePrimitiveCallback(reinterpret_cast<MesPrimitiveCallback*>(wParam), false);
}
