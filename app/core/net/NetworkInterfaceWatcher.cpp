/*
 * Turns bursts of change callbacks from an INetChangeSource into one owner notification on the
 * main loop. Each change replaces the pending main timer with a new nSeconds timer, and only the
 * current timer may notify. Impl holds both the source and the timer, so destroying the watcher
 * ends both.
 */
#include "app/core/net/NetworkInterfaceWatcher.h"

#include "platform/mainloop/MainLoop.h"
#include "platform/netwatch/INetChangeSource.h"

class NetworkInterfaceWatcher::Impl {
public:
    Impl(std::function<void()> notification, int64_t nSeconds)
        : m_Notification(std::move(notification)), m_nSeconds(nSeconds)
    {}

    ~Impl()
    {
        // The source stops before the timer is removed, so a late change cannot install a timer
        // that outlives this object.
        if (m_pSource)
            m_pSource->Stop();
        RemoveMainTimer(m_hTimer);
    }

    void Start(std::unique_ptr<INetChangeSource> pSource)
    {
        m_pSource = pSource ? std::move(pSource) : CreateNetlinkChangeSource();
        // With no source, or a Start that fails, IsWatching reports false.
        m_bWatching = m_pSource && m_pSource->Start([this] { OnChange(); });
    }

    bool IsWatching() const { return m_bWatching; }

private:
    // Every change restarts the quiet period.
    void OnChange()
    {
        RemoveMainTimer(m_hTimer);
        m_hTimer = InstallMainTimer(static_cast<double>(m_nSeconds), 0.0,
                                    [this](tVlTimer hTimer) { OnQuiet(hTimer); });
    }

    void OnQuiet(tVlTimer hTimer)
    {
        // A timer already replaced by a later change is ignored. With nSeconds 5, changes at 0 s
        // and 2 s notify once, at 7 s.
        if (hTimer != m_hTimer)
            return;
        RemoveMainTimer(m_hTimer);
        m_hTimer = 0;
        if (m_Notification)
            m_Notification();
    }

    std::unique_ptr<INetChangeSource> m_pSource;
    std::function<void()> m_Notification;
    int64_t m_nSeconds;
    tVlTimer m_hTimer = 0;
    bool m_bWatching = false;
};

NetworkInterfaceWatcher::NetworkInterfaceWatcher(std::function<void()> notification, int64_t nSeconds,
                                                 std::unique_ptr<INetChangeSource> pSource)
    : m_pImpl(std::make_unique<Impl>(std::move(notification), nSeconds))
{
    m_pImpl->Start(std::move(pSource));
}

NetworkInterfaceWatcher::~NetworkInterfaceWatcher() = default;

bool NetworkInterfaceWatcher::IsWatching() const
{
    return m_pImpl->IsWatching();
}
