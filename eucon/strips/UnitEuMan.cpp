/*
 * Keeps one CInputStripProc per configured analog input channel of a unit, held in m_aStrips by
 * channel, and registers each with the node. Initialize adds and retires strips from the unit's
 * parameters and hooks the parameter and meter callbacks. SetAdChan numbers the strips for the
 * surfaces. Parameter changes, routed messages and meter levels go out to the strips, and
 * FreezeProc freezes them while the unit is not ready. Adding or removing strips is wrapped in
 * Freeze, Refresh and Thaw unless the node was already frozen.
 */
#include "eucon/strips/UnitEuMan.h"

#include <vector>

#include "eucon/core/EuConNode.h"
#include "eucon/core/EuEventQueue.h"
#include "eucon/core/EuMeterBatch.h"
#include "eucon/core/ExUtils.h"
#include "eucon/strips/InputStripProc.h"
#include "shared/vocab/VlParamIds.h"

using ExUtils::kMeterFloor;

namespace {

constexpr tVlResult kNoStrips = 0x80070005;

// The float is truncated toward zero, so 2.9 gives 2 and -0.5 gives 0. It returns false, leaving
// value untouched, when the index lookup or the read fails.
bool ReadInt(IVlParams* p, uint32_t id, uint32_t channel, int32_t& value)
{
    uint32_t nIndex = 0;
    float f = 0.0f;
    if (p->GetParamIndex(id, channel, &nIndex) != PR_DONE || p->GetParam(nIndex, &f, nullptr) != PR_DONE)
        return false;
    value = static_cast<int32_t>(f);
    return true;
}

}  // namespace

CUnitEuMan::CUnitEuMan(void* pContext, IEuConMainLink* pMain) : m_pEuConMain(pMain), m_pContext(pContext) {}

CUnitEuMan::~CUnitEuMan()
{
    if (m_pParams) {
        if (m_pPpm && m_hPpmCb)
            m_pPpm->ReleasePpmCallback(m_hPpmCb);
        if (m_hParCb)
            m_pParams->ReleaseVlParCallback(m_hParCb);
        m_pParams = nullptr;
        m_pPpm = nullptr;
    }
    if (!m_pNode)
        return;
    // The node is refreshed and thawed only if this destructor froze it, so a caller that holds
    // the node frozen keeps it frozen.
    const bool bFrozen = m_pNode->IsFrozen();
    if (!bFrozen)
        m_pNode->Freeze();
    for (std::unique_ptr<CInputStripProc>& s : m_aStrips)
        if (s)
            RetireStrip(s);
    if (!bFrozen) {
        m_pNode->Refresh();
        m_pNode->Thaw();
    }
}

bool CUnitEuMan::Initialize(IVlParams* pParams, IVlMessages* pMessages, CEuConNode* pNode)
{
    if (!pParams || !pMessages || !pNode)
        return false;
    m_pNode = pNode;
    m_pMessages = pMessages;
    if (m_pParams && m_pParams != pParams)
        return false;
    m_pParams = pParams;
    m_bHaveStrips = true;

    const bool bWasFrozen = pNode->IsFrozen();
    bool bFroze = false;
    // Freezes the node at most once, and only when a strip is really added or removed and the
    // caller had not frozen it. bFroze then decides whether to refresh and thaw at the end.
    auto freezeOnce = [&] {
        if (!bWasFrozen && !bFroze) {
            pNode->Freeze();
            bFroze = true;
        }
    };

    IPpmCntl* pPpm = nullptr;
    int32_t nMeters = 0;
    // Meters are wired only when the unit reports the meter feature as nonzero. Otherwise pPpm
    // stays null and no new strip gets a meter.
    if (ReadInt(pParams, kPidPpmFeature, 0, nMeters) && nMeters != 0)
        pPpm = pParams->GetPpmCntl();

    uint32_t nCount = 0;
    for (uint32_t ch = 0; ch < kMaxAdChans; ++ch) {
        int32_t nConfigured = 0;
        std::unique_ptr<CInputStripProc>& s = m_aStrips[ch];
        if (ReadInt(pParams, kPidAdPresent, ch, nConfigured) && nConfigured != 0) {
            ++nCount;
            if (s)
                continue;
            freezeOnce();
            s = std::make_unique<CInputStripProc>(pParams, ch, m_pContext, this);
            pNode->RegisterProcessor(s.get());
            if (pPpm) {
                s->SetMeterOn(true);
                s->EnableMeter();
                s->SetMeterUniqueID(static_cast<uint32_t>(pNode->AddMeter(s->Meter())));
                pPpm->EnaPpmChan(false, s->MeterChan());
            }
        } else if (s) {
            freezeOnce();
            RetireStrip(s);
        }
    }
    m_nNumAdChans = nCount;
    if (bFroze) {
        pNode->Refresh();
        pNode->Thaw();
    }
    if (!m_hParCb)
        m_hParCb = pParams->SetVlParCallback(this);
    if (!m_hPpmCb && pPpm) {
        m_hPpmCb = pPpm->SetPpmCallback(this);
        m_pPpm = pPpm;
    }
    return true;
}

void CUnitEuMan::RetireStrip(std::unique_ptr<CInputStripProc>& s)
{
    // A strip without a meter passes 0 as its meter id.
    m_pNode->RetireStrip(s.get(), s->MeterOn() ? static_cast<int>(s->MeterId()) : 0);
    s.reset();
}

bool CUnitEuMan::SetAdChan(uint32_t nFirst)
{
    m_nFirstChan = nFirst;
    if (!m_pNode)
        return false;
    const bool bFrozen = m_pNode->IsFrozen();
    uint32_t n = nFirst;
    // Strips get consecutive numbers in channel order, and empty slots are skipped: with nFirst 10
    // and strips on channels 0, 2 and 5 they get 10, 11 and 12. m_nFirstChan is kept even when
    // there is no node.
    for (std::unique_ptr<CInputStripProc>& s : m_aStrips) {
        if (!s)
            continue;
        if (!bFrozen)
            s->Freeze();
        s->SetEuChan(n++);
        if (!bFrozen)
            s->Thaw();
    }
    return true;
}

void CUnitEuMan::ProcMessage(uint32_t message, uint64_t wParam, int64_t lParam)
{
    // Only message 1 is handled, and its wParam carries the address of a MesPrimitiveCallback.
    // Records of another owner, or with a target past the last channel, are dropped.
    if (message != 1 || !wParam)
        return;
    const auto* pRec = reinterpret_cast<const MesPrimitiveCallback*>(wParam);
    if (pRec->m_pOwner != this || pRec->m_nTarget >= kMaxAdChans)
        return;
    if (CInputStripProc* s = m_aStrips[pRec->m_nTarget].get())
        s->ProcMessage(1, wParam, lParam);
}

tVlResult CUnitEuMan::UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text)
{
    // Every strip sees every change, and their results are ignored.
    for (std::unique_ptr<CInputStripProc>& s : m_aStrips)
        if (s)
            s->ParamChanged(reason, index, value, text);
    return VL_OK;
}

void CUnitEuMan::FreezeProc(bool bFreeze)
{
    // Ignored before the first Initialize.
    if (!m_bHaveStrips)
        return;
    m_bFrozen = bFreeze;
    // Thawing only releases the strips. Freezing also sends kMeterFloor for metering strips, at
    // most m_nNumAdChans records in one batch.
    if (!bFreeze) {
        for (std::unique_ptr<CInputStripProc>& s : m_aStrips)
            if (s)
                s->Thaw();
        return;
    }
    // A unit that stops reporting leaves its meters at the bottom.
    CEuMeterBatch batch;
    uint32_t nMade = 0;
    for (std::unique_ptr<CInputStripProc>& s : m_aStrips) {
        if (!s)
            continue;
        s->Freeze();
        if (s->MeterOn() && nMade < m_nNumAdChans) {
            batch.Add(s->MeterId(), kMeterFloor, kMeterFloor, false);
            ++nMade;
        }
    }
    batch.Send(m_pNode);
}

tVlResult CUnitEuMan::PpmChanged(uint32_t count, SPpmBuffer* records)
{
    if (!m_bHaveStrips)
        return kNoStrips;
    if (!records || count == 0)
        return VL_OK;
    CEuMeterBatch batch;
    uint32_t nCursor = 0;
    // Each record with secondSet zero goes to the first metering strip on its channel. The search
    // starts after the last matched slot and wraps, so strips sharing a channel take successive
    // records.
    for (uint32_t r = 0; r < count; ++r) {
        SPpmBuffer& e = records[r];
        if (e.secondSet != 0)
            continue;
        for (uint32_t k = 0; k < kMaxAdChans; ++k) {
            const uint32_t nPlace = (nCursor + k) % kMaxAdChans;
            const CInputStripProc* s = m_aStrips[nPlace].get();
            if (!s || !s->MeterOn() || s->MeterChan() != e.channel)
                continue;
            // Clip when level2 reaches 0, or when level is above both level2 and -0.4: level -0.2
            // with level2 -3 clips, and level -1 with level2 -3 does not.
            const bool bClip = e.level2 >= 0.0f || (e.level > e.level2 && e.level > -0.4f);
            batch.Add(s->MeterId(), e.level, e.level2, bClip);
            e.keep = 1;
            nCursor = (nPlace + 1) % kMaxAdChans;
            break;
        }
    }
    batch.Send(m_pNode);
    return VL_OK;
}
