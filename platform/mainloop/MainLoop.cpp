#include "platform/mainloop/MainLoop.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>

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

class CQtMainLoop : public IMainLoopBackend {
public:
    void Post(std::function<void()> fn) override
    {
        QCoreApplication* pApp = QCoreApplication::instance();
        if (pApp == nullptr)
            return;
        // A queued call on the application object is an event posted to the main thread; Qt
        // delivers those in posting order, nested event loops included.
        QMetaObject::invokeMethod(pApp, std::move(fn), Qt::QueuedConnection);
    }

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
};

CQtMainLoop& RealBackend()
{
    // Never destroyed: timers may be removed by objects that die after static destruction began.
    static CQtMainLoop* s_pReal = new CQtMainLoop;
    return *s_pReal;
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
