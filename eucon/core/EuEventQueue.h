#pragma once
// Hand-over of surface events from the EuCon client's thread to the main thread. The client's
// thread only appends a record under the queue's mutex and signals the main run loop; the main
// thread takes the whole batch out, drops every event that a later one of the batch repeats on
// the same primitive of the same member, marks as "followed" those that a later event of the
// same type on the same control and primitive number (another member) follows, and hands the
// rest to the handler in order, without the lock.
#include <pthread.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/eucon/EuConSdk.h"
#include "platform/mainloop/CRunLoopSignal.h"

// Kinds of recording object.
enum : uint32_t {
    EU_REC_INPUT_STRIP = 0,
    EU_REC_MONITOR = 1,
    EU_REC_MIX = 2,
};

struct MesPrimitiveCallback {
    void* m_pOwner = nullptr;  // the unit manager of an input strip; null otherwise
    uint32_t m_nKind = 0;
    uint32_t m_nTarget = 0;
    tEVT m_nEvent = 0;
    uint32_t m_nArg1 = 0;
    uint32_t m_nControlId = 0;
    uint32_t m_nMemberId = 0;
    uint32_t m_nPrimitive = 0;
    EuPrimitiveControl* m_pPrimitive = nullptr;
    uint16_t m_nValueIndex = 0;
    void* m_pData = nullptr;
};

struct SEuBatchEntry {
    MesPrimitiveCallback m_Rec;
    bool m_bDropped = false;
    bool m_bFollowed = false;
};

class CEuEventQueue {
public:
    typedef std::function<void(MesPrimitiveCallback*, bool bFollowed)> tHandler;

    // Main thread. The owner, kind and target go into every record.
    CEuEventQueue(void* pOwner, uint32_t nKind, uint32_t nTarget, tHandler handler);
    // Main thread, after the processor has left the SDK: queued records are discarded.
    ~CEuEventQueue();
    CEuEventQueue(const CEuEventQueue&) = delete;
    CEuEventQueue& operator=(const CEuEventQueue&) = delete;

    // False when the run-loop signal could not be made; nothing is recorded then.
    bool IsValid() const { return m_pSignal != nullptr; }

    // The client's thread.
    void Record(tEVT event, uint32_t arg1, uint32_t controlId, uint32_t memberId, uint32_t primitive,
                EuPrimitiveControl* pPrimitive, uint16_t valueIndex, void* pData);

    // Main thread: the run-loop signal's perform.
    void Drain();

    // Marks dropped and followed entries of one batch.
    static void MarkSuperseded(std::vector<SEuBatchEntry>& vBatch);

private:
    void* m_pOwner;
    uint32_t m_nKind;
    uint32_t m_nTarget;
    tHandler m_Handler;
    pthread_mutex_t m_Mutex;
    std::vector<MesPrimitiveCallback> m_vEvents;
    std::unique_ptr<CRunLoopSignal> m_pSignal;
    CRunLoopSignal::CSender m_Sender;
};
