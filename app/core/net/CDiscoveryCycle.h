#pragma once
// One discovery cycle as the main-window object runs it: mark every device unseen, broadcast
// the query (Thunderbolt units first, then every usable interface), and 4.0 s later sweep the
// devices that did not answer. A second start while a sweep is pending broadcasts again but
// does not move the sweep. Main thread.
#include <functional>

#include "app/core/link/IConnectionListener.h"
#include "app/core/net/CNetInterfaces.h"
#include "platform/mainloop/MainLoop.h"

class CDiscoveryCycle {
public:
    static constexpr double SWEEP_DELAY = 4.0;  // seconds from a broadcast to its sweep

    // fnThunderboltBroadcast hands the query to the Thunderbolt client (empty: none).
    CDiscoveryCycle(IDiscoveryListener* pInventory, const SNetSettings& settings,
                    std::function<void()> fnThunderboltBroadcast = {});
    ~CDiscoveryCycle();
    CDiscoveryCycle(const CDiscoveryCycle&) = delete;
    CDiscoveryCycle& operator=(const CDiscoveryCycle&) = delete;

    // Broadcast plus a new sweep unless one is pending.
    void StartDiscovery();
    // Unseen marks and the query, without a sweep (the interface watcher's repeat).
    void BroadcastDiscovery();
    bool IsSweepPending() const { return m_hTimer != 0; }

private:
    void DiscoveryTimerProc(tVlTimer hTimer);

    IDiscoveryListener* m_pInventory;  // not owned
    SNetSettings m_Settings;
    std::function<void()> m_fnThunderboltBroadcast;
    tVlTimer m_hTimer = 0;
};
