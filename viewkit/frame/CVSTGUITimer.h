#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "viewkit/draw/CBaseObject.h"

namespace VSTGUI {

struct CVSTGUITimerImpl;

// A repeating main-thread timer. The timer stays referenced while its callback runs, so the
// callback may forget it.
class CVSTGUITimer : public CBaseObject {
public:
    using Callback = std::function<void(CVSTGUITimer*)>;

    CVSTGUITimer(Callback callback, uint32_t nFireTimeMs = 100, bool bStart = true);
    ~CVSTGUITimer() override;

    bool start();
    bool stop();
    bool setFireTime(uint32_t nFireTimeMs);
    uint32_t getFireTime() const { return m_nFireTime; }
    bool isRunning() const;

private:
    Callback m_Callback;
    uint32_t m_nFireTime;
    std::unique_ptr<CVSTGUITimerImpl> m_pImpl;
};

}  // namespace VSTGUI
