#pragma once
// A source that tests drive by hand: Change() delivers a notice at once on the calling thread.
#include "platform/netwatch/INetChangeSource.h"

class CFakeNetChangeSource : public INetChangeSource {
public:
    explicit CFakeNetChangeSource(bool bStartSucceeds = true) : m_bStartSucceeds(bStartSucceeds) {}

    bool Start(std::function<void()> onChange) override
    {
        if (!m_bStartSucceeds)
            return false;
        m_OnChange = std::move(onChange);
        return true;
    }
    void Stop() override { m_OnChange = nullptr; }

    bool IsWatching() const { return static_cast<bool>(m_OnChange); }
    // Delivers one notice if watching; returns whether it was delivered.
    bool Change()
    {
        if (!m_OnChange)
            return false;
        std::function<void()> onChange = m_OnChange;  // the listener may stop us
        onChange();
        return true;
    }

private:
    bool m_bStartSucceeds;
    std::function<void()> m_OnChange;
};
