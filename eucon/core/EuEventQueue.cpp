/*
 * Implements the queue: the constructor ties the run-loop signal's perform to Drain, and when the
 * signal cannot be made the sender stays empty, so Record discards everything. Records carry the
 * owner, kind and target given at construction.
 */
#include "eucon/core/EuEventQueue.h"

#include <new>

#include "shared/CVlLock.h"

CEuEventQueue::CEuEventQueue(void* pOwner, uint32_t nKind, uint32_t nTarget, tHandler handler)
    : m_pOwner(pOwner), m_nKind(nKind), m_nTarget(nTarget), m_Handler(std::move(handler))
{
    pthread_mutex_init(&m_Mutex, nullptr);
    // Fewer reallocations while the client's thread holds the lock.
    m_vEvents.reserve(256);
    m_pSignal.reset(new (std::nothrow) CRunLoopSignal([this] { Drain(); }));
    if (m_pSignal)
        m_Sender = m_pSignal->Sender();
}

CEuEventQueue::~CEuEventQueue()
{
    // The signal, whose perform is Drain, goes before the mutex Drain locks.
    m_pSignal.reset();
    pthread_mutex_destroy(&m_Mutex);
}

void CEuEventQueue::Record(tEVT event, uint32_t arg1, uint32_t controlId, uint32_t memberId,
                           uint32_t primitive, EuPrimitiveControl* pPrimitive, uint16_t valueIndex,
                           void* pData)
{
    if (!m_Sender)
        return;
    {
        CVlLock lock(&m_Mutex);
        m_vEvents.push_back({m_pOwner, m_nKind, m_nTarget, event, arg1, controlId, memberId, primitive,
                             pPrimitive, valueIndex, pData});
    }
    // Signalled after the lock is released; several records may share one Drain.
    m_Sender.Signal();
}

void CEuEventQueue::MarkSuperseded(std::vector<SEuBatchEntry>& vBatch)
{
    const size_t n = vBatch.size();
    if (n < 2)
        return;
    // i runs from the second-last entry down to the first, j from the last down to i + 1. For [A
    // member 1, B member 2, A' member 1] with A and A' on the same primitive: B is followed by A',
    // A is dropped; the last entry is never marked.
    for (size_t i = n - 1; i-- > 0;) {
        const MesPrimitiveCallback& a = vBatch[i].m_Rec;
        for (size_t j = n - 1; j > i; --j) {
            const MesPrimitiveCallback& b = vBatch[j].m_Rec;
            if (a.m_nEvent != b.m_nEvent || a.m_nControlId != b.m_nControlId ||
                a.m_nPrimitive != b.m_nPrimitive)
                continue;
            if (a.m_pPrimitive == b.m_pPrimitive && a.m_nMemberId == b.m_nMemberId) {
                vBatch[i].m_bDropped = true;
                break;
            }
            vBatch[i].m_bFollowed = true;
        }
    }
}

void CEuEventQueue::Drain()
{
    std::vector<SEuBatchEntry> vBatch;
    {
        CVlLock lock(&m_Mutex);
        vBatch.reserve(m_vEvents.size());
        for (const MesPrimitiveCallback& r : m_vEvents)
            vBatch.push_back({r, false, false});
        m_vEvents.clear();
    }
    // Marking and handling run after the lock is released; records added meanwhile wait for the
    // next Drain.
    MarkSuperseded(vBatch);
    for (SEuBatchEntry& e : vBatch) {
        if (!e.m_bDropped && m_Handler)
            m_Handler(&e.m_Rec, e.m_bFollowed);
    }
}
