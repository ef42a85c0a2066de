/*
 * Runs discovery cycles on the main loop. Each broadcast first has the inventory mark its devices
 * unseen, then queries the Thunderbolt client and the network. A one-shot timer later asks the
 * inventory to sweep the devices that did not answer. The timer handle keeps a second sweep from
 * being scheduled and lets the destructor cancel a pending one.
 */
#include "app/core/net/CDiscoveryCycle.h"

#include "app/core/net/CUdpBroadcast.h"

CDiscoveryCycle::CDiscoveryCycle(IDiscoveryListener* pInventory, const SNetSettings& settings,
                                 std::function<void()> fnThunderboltBroadcast)
    : m_pInventory(pInventory), m_Settings(settings),
      m_fnThunderboltBroadcast(std::move(fnThunderboltBroadcast))
{}

CDiscoveryCycle::~CDiscoveryCycle()
{
    if (m_hTimer)
        RemoveMainTimer(m_hTimer);
}

void CDiscoveryCycle::StartDiscovery()
{
    BroadcastDiscovery();
    if (!m_hTimer)
        m_hTimer = InstallMainTimer(SWEEP_DELAY, 0.0, [this](tVlTimer h) { DiscoveryTimerProc(h); });
}

void CDiscoveryCycle::BroadcastDiscovery()
{
    if (m_pInventory)
        m_pInventory->BeginDiscovery();
    if (m_fnThunderboltBroadcast)
        m_fnThunderboltBroadcast();
    CUdpBroadcast::SendQuery(m_Settings);
}

void CDiscoveryCycle::DiscoveryTimerProc(tVlTimer hTimer)
{
    // A handle other than the current one is ignored, so only the pending sweep runs.
    if (hTimer != m_hTimer)
        return;
    RemoveMainTimer(m_hTimer);
    m_hTimer = 0;
    // The sweep may start the next cycle.
    if (m_pInventory)
        m_pInventory->EndDiscovery();
}
