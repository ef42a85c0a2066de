/*
 * Runs each queue on a detached worker thread that executes posted blocks, then delayed blocks
 * whose due time has passed, and otherwise waits in poll() on an eventfd plus every registered
 * read source. All state lives in an SState that both the worker and the CSerialQueue hold, so it
 * outlives the object until the worker leaves Run. Every change is made under m_Mutex and followed
 * by Wake, so a sleeping worker rebuilds its poll set. A registry of weak pointers lets
 * ClockChanged reach every live queue and wait until each has gone idle at the new clock
 * generation, which makes a manual clock step run the delayed blocks that fell due before the step
 * returns.
 */
#include "platform/mainloop/CSerialQueue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/mainloop/IMainLoopBackend.h"
#include "platform/mainloop/MainLoop.h"

struct CSerialQueue::SState {
    struct SDelayed {
        tDelayed m_hDelayed = 0;
        std::chrono::steady_clock::time_point m_Due;
        std::function<void()> m_Fn;
    };
    struct SSource {
        int m_nFd = -1;
        std::shared_ptr<std::function<void()>> m_pHandler;
    };

    std::mutex m_Mutex;              // guards everything below but m_nWakeFd
    std::condition_variable m_Cond;  // idle, handler finished, sync block done
    int m_nWakeFd = -1;              // eventfd; written to wake the worker out of poll()
    bool m_bStop = false;
    bool m_bExited = false;
    std::thread::id m_Worker;
    std::deque<std::function<void()>> m_qBlocks;
    std::vector<SDelayed> m_vDelayed;  // in due order, ties in posting order
    std::map<tReadSource, SSource> m_mSources;
    tReadSource m_hRunningSource = 0;
    uint64_t m_nNextHandle = 1;
    uint64_t m_nClockGen = 0;  // bumped by ClockChanged
    uint64_t m_nIdleGen = 0;   // the generation the worker last went idle at

    void Wake()
    {
        if (m_nWakeFd < 0)
            return;
        const uint64_t nOne = 1;
        ssize_t n;
        // Retries only on EINTR; with EFD_NONBLOCK the write never blocks the poster, which holds
        // m_Mutex here.
        do {
            n = ::write(m_nWakeFd, &nOne, sizeof(nOne));
        } while (n < 0 && errno == EINTR);
    }

    void DrainWake()
    {
        uint64_t nCount;
        ssize_t n;
        // One read resets the eventfd counter to zero however many Wake calls added to it, so
        // several posts cost a single wakeup.
        do {
            n = ::read(m_nWakeFd, &nCount, sizeof(nCount));
        } while (n < 0 && errno == EINTR);
    }

    // Takes the next block that may run now; false when none.
    bool TakeRunnable(std::function<void()>& fn)
    {
        if (!m_qBlocks.empty()) {
            fn = std::move(m_qBlocks.front());
            m_qBlocks.pop_front();
            return true;
        }
        // Immediate blocks always go first; once stopping, delayed blocks no longer run, though
        // immediate blocks already queued still do.
        if (!m_bStop && !m_vDelayed.empty() && m_vDelayed.front().m_Due <= SteadyNow()) {
            fn = std::move(m_vDelayed.front().m_Fn);
            m_vDelayed.erase(m_vDelayed.begin());
            return true;
        }
        return false;
    }

    int PollTimeoutMs()
    {
        // Under a manual clock the worker never times out on its own; it learns of a new time only
        // through ClockChanged's wake.
        if (m_vDelayed.empty() || IsManualClockActive())
            return -1;
        const auto wait = m_vDelayed.front().m_Due - SteadyNow();
        if (wait <= std::chrono::steady_clock::duration::zero())
            return 0;
        // Rounded up so the worker never wakes just before the due time and spins, e.g. 2.3 ms
        // waits 3 ms; capped at 1,000,000 ms to fit an int.
        const auto nMs = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        return nMs > 1000000 ? 1000000 : static_cast<int>(nMs);
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Worker = std::this_thread::get_id();
        std::vector<pollfd> vFds;
        std::vector<tReadSource> vIds;
        for (;;) {
            // Read before looking for work, so going idle at nGen means no block was left runnable
            // once that generation began.
            const uint64_t nGen = m_nClockGen;
            std::function<void()> fn;
            if (TakeRunnable(fn)) {
                lock.unlock();
                fn();
                fn = nullptr;  // captured state dies outside the lock too
                lock.lock();
                continue;
            }
            m_nIdleGen = nGen;
            m_Cond.notify_all();
            // Stop is checked only after the queue is empty, so blocks posted before destruction
            // still run.
            if (m_bStop)
                break;

            // Slot 0 is always the wake eventfd; vIds keeps the source handle of each slot, since
            // sources may change while the lock is released.
            vFds.assign(1, pollfd{m_nWakeFd, POLLIN, 0});
            vIds.assign(1, 0);
            for (const auto& [hSource, source] : m_mSources) {
                vFds.push_back(pollfd{source.m_nFd, POLLIN, 0});
                vIds.push_back(hSource);
            }
            const int nTimeout = PollTimeoutMs();
            lock.unlock();
            const int nReady = ::poll(vFds.data(), vFds.size(), nTimeout);
            if (nReady > 0 && (vFds[0].revents & POLLIN))
                DrainWake();
            lock.lock();
            if (nReady <= 0)
                continue;
            for (size_t i = 1; i < vFds.size(); ++i) {
                if (vFds[i].revents == 0)
                    continue;
                auto it = m_mSources.find(vIds[i]);
                if (it == m_mSources.end())
                    continue;  // removed meanwhile; its fd may already be closed
                // The handler is copied out so it can remove its own source while it runs;
                // m_hRunningSource lets a remover on another thread wait until it returns.
                std::shared_ptr<std::function<void()>> pHandler = it->second.m_pHandler;
                m_hRunningSource = vIds[i];
                lock.unlock();
                (*pHandler)();
                pHandler.reset();
                lock.lock();
                m_hRunningSource = 0;
                m_Cond.notify_all();
                // A source in error that its handler did not remove would spin: the handler
                // sees the error on its read, and is expected to remove the source.
            }
        }
        m_bExited = true;
        m_Cond.notify_all();
    }
};

namespace {

// Every queue of this copy, so that a manual clock step reaches them.
std::mutex& RegistryMutex()
{
    static std::mutex* s_pMutex = new std::mutex;
    return *s_pMutex;
}

std::vector<std::weak_ptr<CSerialQueue::SState>>& Registry()
{
    static auto* s_pQueues = new std::vector<std::weak_ptr<CSerialQueue::SState>>;
    return *s_pQueues;
}

}  // namespace

CSerialQueue::CSerialQueue(std::string sName) : m_sName(std::move(sName))
{
    auto pState = std::make_shared<SState>();
    pState->m_nWakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (pState->m_nWakeFd < 0)
        return;
    try {
        std::thread worker([pState] { pState->Run(); });
        worker.detach();  // joined through m_bExited: the worker holds its own reference
    } catch (...) {
        ::close(pState->m_nWakeFd);
        return;
    }
    // m_pState stays null when eventfd or the thread fails, and every method then does nothing or
    // returns 0 or false.
    m_pState = pState;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto& vQueues = Registry();
    vQueues.erase(std::remove_if(vQueues.begin(), vQueues.end(), [](const auto& w) { return w.expired(); }),
                  vQueues.end());
    vQueues.push_back(m_pState);
}

CSerialQueue::~CSerialQueue()
{
    if (!m_pState)
        return;
    std::shared_ptr<SState> pState = std::move(m_pState);
    // Dropped blocks and handlers die after the lock is released: their captures may post.
    std::vector<SState::SDelayed> vDropped;
    std::map<tReadSource, SState::SSource> mSources;
    std::unique_lock<std::mutex> lock(pState->m_Mutex);
    // Stopping and taking out the delayed blocks and sources under the lock leaves the worker only
    // immediate blocks, which it runs before it exits.
    pState->m_bStop = true;
    vDropped.swap(pState->m_vDelayed);
    mSources.swap(pState->m_mSources);
    pState->Wake();
    pState->m_Cond.wait(lock, [&] { return pState->m_bExited; });
    // The worker has left Run and touches the state no more.
    ::close(pState->m_nWakeFd);
    pState->m_nWakeFd = -1;
    lock.unlock();
}

bool CSerialQueue::IsValid() const
{
    return m_pState != nullptr;
}

bool CSerialQueue::IsCurrent() const
{
    if (!m_pState)
        return false;
    std::lock_guard<std::mutex> lock(m_pState->m_Mutex);
    return m_pState->m_Worker == std::this_thread::get_id();
}

void CSerialQueue::Post(std::function<void()> fn)
{
    if (!m_pState || !fn)
        return;
    std::lock_guard<std::mutex> lock(m_pState->m_Mutex);
    m_pState->m_qBlocks.push_back(std::move(fn));
    m_pState->Wake();
}

CSerialQueue::tDelayed CSerialQueue::PostAfter(double dSeconds, std::function<void()> fn)
{
    if (!m_pState || !fn)
        return 0;
    SState::SDelayed delayed;
    delayed.m_Due = SteadyNow() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(dSeconds > 0.0 ? dSeconds : 0.0));
    delayed.m_Fn = std::move(fn);
    std::lock_guard<std::mutex> lock(m_pState->m_Mutex);
    delayed.m_hDelayed = m_pState->m_nNextHandle++;
    auto& v = m_pState->m_vDelayed;
    // upper_bound places the block after every block with the same due time, so equal delays run
    // in posting order.
    auto it = std::upper_bound(v.begin(), v.end(), delayed.m_Due,
                               [](const auto& due, const SState::SDelayed& d) { return due < d.m_Due; });
    const tDelayed hDelayed = delayed.m_hDelayed;
    v.insert(it, std::move(delayed));
    m_pState->Wake();
    return hDelayed;
}

bool CSerialQueue::CancelDelayed(tDelayed hDelayed)
{
    if (!m_pState || hDelayed == 0)
        return false;
    std::function<void()> dropped;  // destroyed outside the lock
    std::lock_guard<std::mutex> lock(m_pState->m_Mutex);
    auto& v = m_pState->m_vDelayed;
    // A block that has started or run has already left m_vDelayed, so cancelling it then returns
    // false.
    auto it = std::find_if(v.begin(), v.end(), [&](const auto& d) { return d.m_hDelayed == hDelayed; });
    if (it == v.end())
        return false;
    dropped = std::move(it->m_Fn);
    v.erase(it);
    return true;
}

bool CSerialQueue::RunSync(std::function<void()> fn)
{
    if (!m_pState || !fn)
        return false;
    // On the worker itself fn runs inline, since waiting for a block queued behind the current one
    // would never end.
    if (IsCurrent()) {
        fn();
        return true;
    }
    auto pDone = std::make_shared<bool>(false);
    std::shared_ptr<SState> pState = m_pState;
    Post([fn = std::move(fn), pDone, pState] {
        fn();
        std::lock_guard<std::mutex> lock(pState->m_Mutex);
        *pDone = true;
        pState->m_Cond.notify_all();
    });
    std::unique_lock<std::mutex> lock(pState->m_Mutex);
    // Also stops waiting if the queue exits first; the result then tells whether fn actually ran.
    pState->m_Cond.wait(lock, [&] { return *pDone || pState->m_bExited; });
    return *pDone;
}

CSerialQueue::tReadSource CSerialQueue::AddReadSource(int fd, std::function<void()> handler)
{
    if (!m_pState || fd < 0 || !handler)
        return 0;
    std::lock_guard<std::mutex> lock(m_pState->m_Mutex);
    const tReadSource hSource = m_pState->m_nNextHandle++;
    m_pState->m_mSources[hSource] =
        SState::SSource{fd, std::make_shared<std::function<void()>>(std::move(handler))};
    m_pState->Wake();
    return hSource;
}

void CSerialQueue::RemoveReadSource(tReadSource hSource)
{
    if (!m_pState || hSource == 0)
        return;
    std::shared_ptr<std::function<void()>> pHandler;  // released outside the lock
    std::unique_lock<std::mutex> lock(m_pState->m_Mutex);
    auto it = m_pState->m_mSources.find(hSource);
    if (it != m_pState->m_mSources.end()) {
        pHandler = std::move(it->second.m_pHandler);
        m_pState->m_mSources.erase(it);
        m_pState->Wake();
    }
    // On the worker there is nothing to wait for; elsewhere the caller waits until a running
    // handler of this source returns, after which its fd can be closed.
    if (m_pState->m_Worker == std::this_thread::get_id())
        return;
    m_pState->m_Cond.wait(lock, [&] { return m_pState->m_hRunningSource != hSource; });
    lock.unlock();
}

void CSerialQueue::ClockChanged()
{
    std::vector<std::shared_ptr<SState>> vQueues;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        for (const auto& w : Registry()) {
            if (auto p = w.lock())
                vQueues.push_back(std::move(p));
        }
    }
    for (const auto& pState : vQueues) {
        std::unique_lock<std::mutex> lock(pState->m_Mutex);
        // Exited queues and the caller's own queue are skipped: waiting for one's own worker to go
        // idle would never end.
        if (pState->m_bExited || pState->m_Worker == std::this_thread::get_id())
            continue;
        const uint64_t nGen = ++pState->m_nClockGen;
        pState->Wake();
        // Each queue is waited on in turn, so when this returns every other live queue has gone
        // idle at the new time, its due delayed blocks run.
        pState->m_Cond.wait(lock, [&] { return pState->m_nIdleGen >= nGen || pState->m_bExited; });
    }
}
