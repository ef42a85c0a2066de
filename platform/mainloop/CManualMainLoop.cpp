/*
 * Replaces the main-loop backend with a clock that moves only in Advance. Posted blocks wait in a
 * mutex-guarded deque until RunPending, and timers sit in a map by handle, each with a due time,
 * interval, armed flag and tie-break order. Construction, destruction and each Advance call
 * CSerialQueue::ClockChanged, so serial queues catch up with the clock.
 */
#include "platform/mainloop/CManualMainLoop.h"

#include "platform/mainloop/CSerialQueue.h"

namespace {
// Handles of the manual loop never collide with those of the real backend.
constexpr uint64_t kFirstManualTimer = uint64_t(1) << 62;
}  // namespace

CManualMainLoop::CManualMainLoop() : m_MainThread(std::this_thread::get_id()), m_nNextTimer(kFirstManualTimer)
{
    m_pPrevious = SetMainLoopBackend(this);
    CSerialQueue::ClockChanged();
}

CManualMainLoop::~CManualMainLoop()
{
    SetMainLoopBackend(m_pPrevious);
    CSerialQueue::ClockChanged();
}

void CManualMainLoop::Post(std::function<void()> fn)
{
    std::lock_guard<std::mutex> lock(m_PostMutex);
    m_qPosted.push_back(std::move(fn));
}

bool CManualMainLoop::IsMainThread()
{
    return std::this_thread::get_id() == m_MainThread;
}

size_t CManualMainLoop::RunPending()
{
    size_t nRan = 0;
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> lock(m_PostMutex);
            if (m_qPosted.empty())
                return nRan;
            fn = std::move(m_qPosted.front());
            m_qPosted.pop_front();
        }
        // fn runs without the lock, so blocks it posts join the deque and run in this same call.
        fn();
        ++nRan;
    }
}

tVlTimer CManualMainLoop::InstallTimer(double dFirstFire, double dInterval, tVlTimerProc proc)
{
    STimer timer;
    // A first fire of zero or less is due at once; an interval of zero or less makes a one-shot
    // timer that is disarmed after firing, not removed.
    timer.m_dDue = m_dNow + (dFirstFire > 0.0 ? dFirstFire : 0.0);
    timer.m_dInterval = dInterval > 0.0 ? dInterval : 0.0;
    timer.m_bArmed = true;
    timer.m_nOrder = m_nNextOrder++;
    timer.m_pProc = std::make_shared<tVlTimerProc>(std::move(proc));
    const tVlTimer hTimer = m_nNextTimer++;
    m_mTimers.emplace(hTimer, std::move(timer));
    return hTimer;
}

void CManualMainLoop::RemoveTimer(tVlTimer hTimer)
{
    m_mTimers.erase(hTimer);
}

void CManualMainLoop::SetTimerNextFire(tVlTimer hTimer, double dSeconds)
{
    auto it = m_mTimers.find(hTimer);
    if (it == m_mTimers.end())
        return;
    // Re-arming takes a fresh order, so this timer fires after timers already waiting at the same
    // due time.
    it->second.m_dDue = m_dNow + (dSeconds > 0.0 ? dSeconds : 0.0);
    it->second.m_bArmed = true;
    it->second.m_nOrder = m_nNextOrder++;
}

std::chrono::steady_clock::time_point CManualMainLoop::Now()
{
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(m_dNow.load())));
}

size_t CManualMainLoop::ArmedTimerCount() const
{
    size_t n = 0;
    for (const auto& [hTimer, timer] : m_mTimers)
        n += timer.m_bArmed ? 1 : 0;
    return n;
}

double CManualMainLoop::NextDue() const
{
    double dNext = -1.0;
    for (const auto& [hTimer, timer] : m_mTimers) {
        if (timer.m_bArmed && (dNext < 0.0 || timer.m_dDue < dNext))
            dNext = timer.m_dDue;
    }
    return dNext;
}

bool CManualMainLoop::FireNextDue(double dUntil)
{
    auto itNext = m_mTimers.end();
    for (auto it = m_mTimers.begin(); it != m_mTimers.end(); ++it) {
        const STimer& timer = it->second;
        if (!timer.m_bArmed || timer.m_dDue > dUntil)
            continue;
        // E.g. two timers both due at 2.0, with orders 3 and 5: the one with order 3 fires first.
        if (itNext == m_mTimers.end() || timer.m_dDue < itNext->second.m_dDue ||
            (timer.m_dDue == itNext->second.m_dDue && timer.m_nOrder < itNext->second.m_nOrder))
            itNext = it;
    }
    if (itNext == m_mTimers.end())
        return false;

    const tVlTimer hTimer = itNext->first;
    STimer& timer = itNext->second;
    // The clock never moves back: an overdue timer fires at the current time.
    if (timer.m_dDue > m_dNow.load())
        m_dNow.store(timer.m_dDue);
    // A repeating timer is rescheduled before its procedure runs, so a move or removal made by the
    // procedure wins.
    if (timer.m_dInterval > 0.0) {
        timer.m_dDue = m_dNow + timer.m_dInterval;
        timer.m_nOrder = m_nNextOrder++;
    } else {
        timer.m_bArmed = false;
    }
    // The procedure may remove its own timer; keep the function alive while it runs.
    std::shared_ptr<tVlTimerProc> pProc = timer.m_pProc;
    if (*pProc)
        (*pProc)(hTimer);
    return true;
}

void CManualMainLoop::Advance(double dSeconds)
{
    const double dUntil = m_dNow.load() + (dSeconds > 0.0 ? dSeconds : 0.0);
    RunPending();
    while (FireNextDue(dUntil))
        RunPending();
    // The clock ends exactly at dUntil: Advance(1.0) at 2.5, with a timer due at 3.0, fires it at
    // 3.0 and stops at 3.5.
    m_dNow.store(dUntil);
    CSerialQueue::ClockChanged();
    RunPending();
}
