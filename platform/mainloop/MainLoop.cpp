#include "platform/mainloop/MainLoop.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>

#include <atomic>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/mainloop/IMainLoopBackend.h"

namespace {

// Timers of this copy live on one QObject of the main thread. Each Velmar timer owns one Qt
// timer at a time; a Qt timer id is killed and started anew whenever the period changes.
class CTimerHost : public QObject {
public:
    explicit CTimerHost(QObject* pParent) : QObject(pParent) {}

    tVlTimer Install(double dFirstFire, double dInterval, tVlTimerProc proc)
    {
        auto pTimer = std::make_shared<STimer>();
        pTimer->m_nInterval = ToMs(dInterval);
        pTimer->m_bRepeating = dInterval > 0.0;
        pTimer->m_pProc = std::make_shared<tVlTimerProc>(std::move(proc));
        const tVlTimer hTimer = m_nNextTimer++;
        m_mTimers[hTimer] = pTimer;
        Arm(hTimer, *pTimer, ToMs(dFirstFire));
        return hTimer;
    }

    void Remove(tVlTimer hTimer)
    {
        auto it = m_mTimers.find(hTimer);
        if (it == m_mTimers.end())
            return;
        Disarm(*it->second);
        m_mTimers.erase(it);
    }

    void SetNextFire(tVlTimer hTimer, double dSeconds)
    {
        auto it = m_mTimers.find(hTimer);
        if (it == m_mTimers.end())
            return;
        Disarm(*it->second);
        Arm(hTimer, *it->second, ToMs(dSeconds));
    }

protected:
    void timerEvent(QTimerEvent* pEvent) override
    {
        auto itId = m_mByQtId.find(pEvent->timerId());
        if (itId == m_mByQtId.end()) {
            killTimer(pEvent->timerId());
            return;
        }
        const tVlTimer hTimer = itId->second;
        auto it = m_mTimers.find(hTimer);
        if (it == m_mTimers.end())
            return;
        // Hold the record and the procedure: the procedure may remove its own timer.
        std::shared_ptr<STimer> pTimer = it->second;
        if (!pTimer->m_bRepeating) {
            Disarm(*pTimer);
        } else if (pTimer->m_nPeriod != pTimer->m_nInterval) {
            Disarm(*pTimer);
            Arm(hTimer, *pTimer, pTimer->m_nInterval);
        }
        std::shared_ptr<tVlTimerProc> pProc = pTimer->m_pProc;
        if (*pProc)
            (*pProc)(hTimer);
    }

private:
    struct STimer {
        int m_nQtId = 0;      // 0 while dormant
        int m_nPeriod = 0;    // ms of the running Qt timer
        int m_nInterval = 0;  // ms; used only when repeating
        bool m_bRepeating = false;
        std::shared_ptr<tVlTimerProc> m_pProc;
    };

    static int ToMs(double dSeconds)
    {
        if (!(dSeconds > 0.0))
            return 0;
        const double dMs = std::ceil(dSeconds * 1000.0 - 1e-6);
        return dMs > 2.0e9 ? 2000000000 : static_cast<int>(dMs);
    }

    void Arm(tVlTimer hTimer, STimer& timer, int nMs)
    {
        timer.m_nQtId = startTimer(nMs, Qt::PreciseTimer);
        timer.m_nPeriod = nMs;
        if (timer.m_nQtId != 0)
            m_mByQtId[timer.m_nQtId] = hTimer;
    }

    void Disarm(STimer& timer)
    {
        if (timer.m_nQtId == 0)
            return;
        killTimer(timer.m_nQtId);
        m_mByQtId.erase(timer.m_nQtId);
        timer.m_nQtId = 0;
    }

    tVlTimer m_nNextTimer = 1;
    std::map<tVlTimer, std::shared_ptr<STimer>> m_mTimers;
    std::map<int, tVlTimer> m_mByQtId;
};

// Hand-over to the main thread. Blocks wait in this copy's own queue under a std::mutex, which
// ThreadSanitizer sees (Qt's event queue locks with futexes it does not). Each block goes with one
// wake-up, a queued call on the application object posted under the same mutex, so the n-th
// wake-up runs the n-th block and every block keeps its place among all else posted to the main
// thread, other copies' blocks included; Qt delivers those in posting order, nested event loops
// included.
class CHandOver {
public:
    void Post(std::function<void()> fn)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        QCoreApplication* pApp = QCoreApplication::instance();
        if (pApp == nullptr)
            return;
        if (pApp != m_pWatched) {
            // Qt drops the wake-ups still queued when the application object dies; their blocks go too.
            QObject::connect(pApp, &QObject::destroyed, [] { Mine().DropAll(); });
            m_pWatched = pApp;
        }
        m_qBlocks.push_back(std::move(fn));
        QMetaObject::invokeMethod(
            pApp, [] { Mine().RunOne(); }, Qt::QueuedConnection);
    }

private:
    // This copy's hand-over. The calls Qt makes take no captures: a capture would be read on
    // the main thread before the mutex is taken.
    static CHandOver& Mine();

    void RunOne()
    {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_qBlocks.empty())
                return;
            fn = std::move(m_qBlocks.front());
            m_qBlocks.pop_front();
        }
        fn();
    }

    void DropAll()
    {
        std::deque<std::function<void()>> qDropped;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            qDropped.swap(m_qBlocks);
            m_pWatched = nullptr;
        }
    }

    std::mutex m_Mutex;
    std::deque<std::function<void()>> m_qBlocks;
    QCoreApplication* m_pWatched = nullptr;  // the application whose death is watched
};

class CQtMainLoop : public IMainLoopBackend {
public:
    void Post(std::function<void()> fn) override { m_HandOver.Post(std::move(fn)); }

    bool IsMainThread() override
    {
        QCoreApplication* pApp = QCoreApplication::instance();
        return pApp != nullptr && pApp->thread() == QThread::currentThread();
    }

    tVlTimer InstallTimer(double dFirstFire, double dInterval, tVlTimerProc proc) override
    {
        if (!IsMainThread())
            return 0;
        CTimerHost* pHost = Host(true);
        return pHost != nullptr ? pHost->Install(dFirstFire, dInterval, std::move(proc)) : 0;
    }

    void RemoveTimer(tVlTimer hTimer) override
    {
        if (!IsMainThread())
            return;
        if (CTimerHost* pHost = Host(false))
            pHost->Remove(hTimer);
    }

    void SetTimerNextFire(tVlTimer hTimer, double dSeconds) override
    {
        if (!IsMainThread())
            return;
        if (CTimerHost* pHost = Host(false))
            pHost->SetNextFire(hTimer, dSeconds);
    }

    std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::now(); }
    bool IsManualClock() override { return false; }

private:
    // Made on first use on the main thread; dies with the application object.
    CTimerHost* Host(bool bCreate)
    {
        if (m_pHost.isNull() && bCreate)
            m_pHost = new CTimerHost(QCoreApplication::instance());
        return m_pHost.data();
    }

    QPointer<CTimerHost> m_pHost;

public:
    CHandOver m_HandOver;
};

CQtMainLoop& RealBackend()
{
    // Never destroyed: timers may be removed by objects that die after static destruction began.
    static CQtMainLoop* s_pReal = new CQtMainLoop;
    return *s_pReal;
}

CHandOver& CHandOver::Mine()
{
    return RealBackend().m_HandOver;
}

std::atomic<IMainLoopBackend*> s_pBackend{nullptr};

IMainLoopBackend& Backend()
{
    IMainLoopBackend* p = s_pBackend.load(std::memory_order_acquire);
    return p != nullptr ? *p : RealBackend();
}

}  // namespace

IMainLoopBackend* SetMainLoopBackend(IMainLoopBackend* pBackend)
{
    return s_pBackend.exchange(pBackend, std::memory_order_acq_rel);
}

void PostToMain(std::function<void()> fn)
{
    if (fn)
        Backend().Post(std::move(fn));
}

bool IsMainThread()
{
    return Backend().IsMainThread();
}

tVlTimer InstallMainTimer(double dFirstFire, double dInterval, tVlTimerProc proc)
{
    return Backend().InstallTimer(dFirstFire, dInterval, std::move(proc));
}

void RemoveMainTimer(tVlTimer hTimer)
{
    if (hTimer != 0)
        Backend().RemoveTimer(hTimer);
}

void SetMainTimerNextFire(tVlTimer hTimer, double dSeconds)
{
    if (hTimer != 0)
        Backend().SetTimerNextFire(hTimer, dSeconds);
}

std::chrono::steady_clock::time_point SteadyNow()
{
    return Backend().Now();
}

bool IsManualClockActive()
{
    return Backend().IsManualClock();
}
