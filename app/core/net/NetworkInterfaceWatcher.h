#pragma once
// Tells its owner, after a quiet period, that the machine's network interfaces changed: a burst
// of IPv4 or link changes gives one notification, that many seconds after the last change.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/netwatch/INetChangeSource.h"

class NetworkInterfaceWatcher {
public:
    // Starts watching at once. pSource null: the system's rtnetlink source. If nothing can be
    // watched, no notification ever comes. Main thread.
    NetworkInterfaceWatcher(std::function<void()> notification, int64_t nSeconds,
                            std::unique_ptr<INetChangeSource> pSource = nullptr);
    // Stops watching; a pending notification never comes.
    ~NetworkInterfaceWatcher();
    NetworkInterfaceWatcher(const NetworkInterfaceWatcher&) = delete;
    NetworkInterfaceWatcher& operator=(const NetworkInterfaceWatcher&) = delete;

    bool IsWatching() const;

    class Impl;

private:
    std::unique_ptr<Impl> m_pImpl;
};
