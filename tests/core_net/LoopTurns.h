#pragma once
// Watches the main loop serve other work while something waits (a write the peer does not
// take, a probe nobody answers): a timer ticks every few milliseconds, and each tick posts one
// task to the main loop. Both count how often they ran while the condition held. Liveness,
// not speed: a loop held up by a blocking call serves neither until the call returns, however
// long the test waits.
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

#include "platform/mainloop/MainLoop.h"

class CLoopTurns {
public:
    explicit CLoopTurns(std::function<bool()> fnWhile) : m_pState(std::make_shared<SState>())
    {
        m_pState->fnWhile = std::move(fnWhile);
        QObject::connect(&m_Timer, &QTimer::timeout, [pState = m_pState] {
            if (pState->fnWhile())
                ++pState->nTimerRuns;
            if (pState->bPosted)
                return;
            pState->bPosted = true;
            PostToMain([wpState = std::weak_ptr<SState>(pState)] {
                if (auto p = wpState.lock()) {
                    p->bPosted = false;
                    if (p->bStopped)
                        return;
                    if (p->fnWhile())
                        ++p->nPostedRuns;
                }
            });
        });
        m_Timer.start(2);
    }
    ~CLoopTurns() { Stop(); }
    CLoopTurns(const CLoopTurns&) = delete;
    CLoopTurns& operator=(const CLoopTurns&) = delete;

    void Stop()
    {
        m_Timer.stop();
        m_pState->bStopped = true;
    }
    // Ticks of the timer that found the condition holding.
    int TimerRuns() const { return m_pState->nTimerRuns; }
    // Posted tasks that ran while the condition held.
    int PostedRuns() const { return m_pState->nPostedRuns; }

private:
    struct SState {
        std::function<bool()> fnWhile;
        int nTimerRuns = 0;
        int nPostedRuns = 0;
        bool bPosted = false;
        bool bStopped = false;
    };
    std::shared_ptr<SState> m_pState;
    QTimer m_Timer;
};
