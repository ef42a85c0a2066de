/*
 * Adapts a QTimer to the frame's timer interface. The constructor stores the interval, routes
 * timeout to the callback and optionally starts the timer; the other methods forward to the
 * QTimer, and each answers true.
 */
#include "viewkit/frame/CVSTGUITimer.h"

#include <QTimer>

namespace VSTGUI {

struct CVSTGUITimerImpl {
    QTimer timer;
};

CVSTGUITimer::CVSTGUITimer(Callback callback, uint32_t nFireTimeMs, bool bStart)
    : m_Callback(std::move(callback)), m_nFireTime(nFireTimeMs), m_pImpl(std::make_unique<CVSTGUITimerImpl>())
{
    m_pImpl->timer.setInterval(static_cast<int>(m_nFireTime));
    // There is no context object; the connection lasts as long as the QTimer, which the impl owns
    // and which goes away with it.
    QObject::connect(&m_pImpl->timer, &QTimer::timeout, [this]() {
        // The callback may forget the timer.
        SharedPointer<CVSTGUITimer> keep(this);
        if (m_Callback)
            m_Callback(this);
    });
    if (bStart)
        start();
}

CVSTGUITimer::~CVSTGUITimer() = default;

bool CVSTGUITimer::start()
{
    m_pImpl->timer.start();
    return true;
}

bool CVSTGUITimer::stop()
{
    m_pImpl->timer.stop();
    return true;
}

bool CVSTGUITimer::setFireTime(uint32_t nFireTimeMs)
{
    m_nFireTime = nFireTimeMs;
    m_pImpl->timer.setInterval(static_cast<int>(nFireTimeMs));
    return true;
}

bool CVSTGUITimer::isRunning() const
{
    return m_pImpl->timer.isActive();
}

}  // namespace VSTGUI
