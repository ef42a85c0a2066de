#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // The ticker wakes the loop so that conditions set by other threads without an event are
    // seen too.
    QTimer ticker;
    ticker.start(2);
    for (;;) {
        if (cond())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return cond();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}
