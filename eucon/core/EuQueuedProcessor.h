#pragma once
// A processor whose surface events are handed from the client's thread to the main thread: the
// client's thread only records them while the processor is active; the main thread handles
// them in batches (CEuEventQueue) or one at a time through ProcMessage.
#include <atomic>
#include <cstdint>
#include <memory>

#include "eucon/core/EuEventQueue.h"
#include "platform/eucon/EuConSdk.h"

class CEuQueuedProcessor : public EuProcessor {
public:
    // The client's thread.
    void OnPrimitiveCallback(tEVT event, uint32_t arg1, uint32_t controlId, uint32_t memberId,
                             uint32_t primitive, EuPrimitiveControl* pPrimitive, uint16_t valueIndex,
                             void* pData) override;
    // Main thread: message 1 hands one recorded event over.
    void ProcMessage(uint32_t message, uint64_t wParam, int64_t lParam);
    virtual void HandlePrimitiveCallback(MesPrimitiveCallback* pRec, bool bFollowed) = 0;

    bool IsActive() const { return m_bActive.load(std::memory_order_acquire); }

protected:
    // The owner, kind and target go into every record.
    void StartHandOver(void* pOwner, uint32_t nKind, uint32_t nTarget);
    void SetActive(bool bActive) { m_bActive.store(bActive, std::memory_order_release); }
    // Only once the processor is off the client (no callback after that returns): queued
    // events are discarded.
    void EndHandOver();

private:
    std::unique_ptr<CEuEventQueue> m_pQueue;
    std::atomic<bool> m_bActive{false};  // read on the client's thread
};
