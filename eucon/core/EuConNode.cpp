/*
 * Tracks which multi-meters a surface shows and writes levels to them. AddMeter stores each
 * meter's number as its user data; the client's visibility notices bring that number back, and
 * OnCallback removes or adds entries by it. DropMeter records a number in a set that only grows,
 * so a late notice cannot revive it. SendMeterData matches each visible meter to the batch's
 * records by number. The visible list and dropped set are touched only under m_Mutex.
 */
#include "eucon/core/EuConNode.h"

#include <algorithm>

#include "shared/CVlLock.h"

CEuConNode::CEuConNode()
{
    pthread_mutex_init(&m_Mutex, nullptr);
}

CEuConNode::~CEuConNode()
{
    // No notice arrives once the node has left the client.
    ReleaseHandle();
    pthread_mutex_destroy(&m_Mutex);
}

int CEuConNode::AddMeter(EuControlMultiMeter* pMeter)
{
    // Pre-increment makes the first number 1, leaving 0 as "no meter" for RetireStrip; a null
    // meter still uses up a number.
    ++m_nMeters;
    if (pMeter)
        pMeter->SetUserData(m_nMeters, nullptr);
    return m_nMeters;
}

void CEuConNode::OnCallback(tEVT event, void* p1, void* p2, void*, int&)
{
    if (event != EU_EVT_VISIBILITY)
        return;
    // p1 lists hidden meters, p2 shown ones, either possibly null; hidden go first, so a meter in
    // both ends up visible.
    if (const auto* pHidden = static_cast<const EuVisibilityList*>(p1)) {
        for (uint32_t i = 0; i < pHidden->m_nCount; ++i)
            RemoveOneMeterEntry(pHidden->m_pRecords[i].m_nUserData);
    }
    if (const auto* pShown = static_cast<const EuVisibilityList*>(p2)) {
        for (uint32_t i = 0; i < pShown->m_nCount; ++i) {
            const EuVisibilityRecord& r = pShown->m_pRecords[i];
            UpdateOneMeterEntry({r.m_pControl, r.m_nHandle, r.m_nFormat, r.m_nUserData});
        }
    }
}

void CEuConNode::DropMeter(int nMeter)
{
    CVlLock lock(&m_Mutex);
    // Recorded before erasing, under the same lock as UpdateOneMeterEntry, so a notice cannot slip
    // in between.
    m_sDropped.insert(nMeter);
    std::erase_if(m_vVisible, [nMeter](const tVisibilityData& d) { return d.m_nMeter == nMeter; });
}

void CEuConNode::RetireStrip(EuProcessor* pStrip, int nMeter)
{
    // Zero or a negative number means the strip has no meter.
    if (nMeter > 0)
        DropMeter(nMeter);
    UnregisterProcessor(pStrip);
}

void CEuConNode::RemoveOneMeterEntry(int nMeter)
{
    CVlLock lock(&m_Mutex);
    // Erasing one match is enough because UpdateOneMeterEntry keeps at most one entry per number.
    auto it = std::find_if(m_vVisible.begin(), m_vVisible.end(),
                           [nMeter](const tVisibilityData& d) { return d.m_nMeter == nMeter; });
    if (it != m_vVisible.end())
        m_vVisible.erase(it);
}

void CEuConNode::UpdateOneMeterEntry(const tVisibilityData& entry)
{
    CVlLock lock(&m_Mutex);
    if (m_sDropped.count(entry.m_nMeter))
        return;
    auto it = std::find_if(m_vVisible.begin(), m_vVisible.end(),
                           [&entry](const tVisibilityData& d) { return d.m_nMeter == entry.m_nMeter; });
    // A repeated notice replaces the entry, so each meter number appears at most once.
    if (it != m_vVisible.end())
        *it = entry;
    else
        m_vVisible.push_back(entry);
}

std::vector<CEuConNode::tVisibilityData> CEuConNode::VisibleMeters()
{
    CVlLock lock(&m_Mutex);
    return m_vVisible;
}

void CEuConNode::SendMeterData(const tMeterData* pRecords, uint32_t nCount)
{
    if (!pRecords || nCount == 0)
        return;
    CVlLock lock(&m_Mutex);
    // The lock is held for the whole batch, so the client's thread cannot change the list
    // mid-write.
    if (m_vVisible.empty())
        return;
    EuBatchedMeterWriter writer(this, true);
    for (const tVisibilityData& m : m_vVisible) {
        writer.SetFocusedMultiMeter(m.m_pControl, m.m_nHandle, m.m_nFormat);
        // The leg count sits in bits 27 to 31: format 0x10000000 gives 2 legs.
        const int32_t nLimit = std::max<int32_t>(1, static_cast<int32_t>(m.m_nFormat >> 27));
        bool bWritten = false;
        bool bClip = false;
        for (uint32_t r = 0; r < nCount; ++r) {
            const tMeterData& d = pRecords[r];
            // A format below 0x8000000 has a leg count of 0 and receives nothing.
            if (static_cast<int32_t>(d.m_nMeter) != m.m_nMeter || m.m_nFormat < 0x8000000u || d.m_nLegs < 1)
                continue;
            // A record with 4 legs sent to a 2-leg meter writes legs 0 and 1 only.
            for (int32_t j = 0; j < d.m_nLegs && j < nLimit; ++j) {
                const uint32_t leg = static_cast<uint32_t>(j);
                // Missing arrays write 0.0, -128.0 and false.
                writer.SetPerLegValue(leg, 0, d.m_pLevels ? d.m_pLevels[j] : 0.0f);
                writer.SetPerLegValue(leg, 1, d.m_pLevels2 ? d.m_pLevels2[j] : -128.0f);
                const bool bFlag = d.m_pFlags && d.m_pFlags[j] != 0;
                writer.SetPerLegValue(leg, 3, bFlag);
                bClip = bClip || bFlag;
                bWritten = true;
            }
        }
        // Written only when some leg was, as the OR of the written legs' flags.
        if (bWritten)
            writer.SetPerMeterValue(1, bClip);
    }
}
