#include "platform/mainloop/CRunLoopSignal.h"

#include <atomic>

#include "platform/mainloop/MainLoop.h"

struct CRunLoopSignal::SShared {
    std::atomic<bool> m_bPending{false};  // a perform is posted and has not started yet
    bool m_bAlive = true;                 // main thread only
    std::function<void()> m_Perform;      // main thread only

    static void Signal(const std::shared_ptr<SShared>& pShared)
    {
        if (pShared->m_bPending.exchange(true, std::memory_order_acq_rel))
            return;
        PostToMain([pShared] {
            // Cleared before the perform runs: a signal from now on posts a fresh perform.
            pShared->m_bPending.store(false, std::memory_order_release);
            if (!pShared->m_bAlive)
                return;
            // Held by copy: the perform may destroy its own signal object.
            std::function<void()> perform = pShared->m_Perform;
            if (perform)
                perform();
        });
    }
};

CRunLoopSignal::CRunLoopSignal(std::function<void()> perform) : m_pShared(std::make_shared<SShared>())
{
    m_pShared->m_Perform = std::move(perform);
}

CRunLoopSignal::~CRunLoopSignal()
{
    m_pShared->m_bAlive = false;
    m_pShared->m_Perform = nullptr;
}

void CRunLoopSignal::Signal() const
{
    SShared::Signal(m_pShared);
}

void CRunLoopSignal::CSender::Signal() const
{
    if (m_pShared)
        SShared::Signal(m_pShared);
}
