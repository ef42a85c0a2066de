/*
 * Runs one monitor-mix strip on the surface. The constructor builds and registers its controls:
 * two text displays, a fader, a solo switch, a pan knob set with its graph, and a meter. SetGroup
 * binds the strip to a group element and four parameter indexes, then pushes their current values
 * through UpdateSurface. UpdateSurface shows model values on the controls. HandlePrimitiveCallback
 * turns control moves into parameter writes, and it does nothing until SetGroup has stored a
 * non-negative group id. Level writes from a source fader are throttled through the replaceable
 * clock, and releasing the touch sends the final position.
 */
#include "eucon/mix/MixStripProc.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "eucon/core/EuConLabels.h"
#include "eucon/core/EuConMainLink.h"
#include "eucon/core/EuEventQueue.h"
#include "eucon/core/ExProcessorSystem.h"
#include "eucon/core/ExUtils.h"
#include "shared/CConversions.h"
#include "shared/VlParamWrite.h"

using ExUtils::kModeKey;
using ExUtils::kModeToggle;

namespace {

// Ring display mode that InitKnob gives the pan knob's value primitive.
constexpr uint32_t kPanRingMode = 5;
constexpr double kLevelInterval = 0.05;  // s between two level writes of a moving source fader

// Default clock. Only differences between two readings are used, in the level throttle, so the
// epoch does not matter; SetClock can replace it.
double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The meter channel type the surface shows for a speaker role.
uint32_t LegType(uint32_t role)
{
    // Role codes not listed here fall back to 1, as does a format without a role table in
    // SetMeterFormat.
    switch (role) {
    case 0x100: return 2;
    case 0x200: return 3;
    case 0x300: return 4;
    case 0x600: return 6;
    case 0x700: return 5;
    case 0x800: return 7;
    case 0x801: return 11;
    case 0x900: return 8;
    case 0x901: return 12;
    case 0xA00: return 9;
    case 0xB00: return 10;
    case 0xC00: return 16;
    case 0xC01: return 19;
    case 0xD00: return 18;
    case 0xD01: return 21;
    default: return 1;
    }
}

}  // namespace

CMixStripProc::CMixStripProc(IVlGroups* pGroups, IVlParams* pProfParams, uint32_t nVlChan, IVlMessages*,
                             void*, IEuConMainLink* pMain)
    : m_pVlGroups(pGroups), m_pVlProfParams(pProfParams), m_nVlChan(nVlChan), m_pEuConMain(pMain),
      m_Clock(SteadySeconds)
{
    // Without a groups interface no controls are built or added; SetGroup then returns false and
    // every callback is dropped.
    if (!pGroups)
        return;
    // The record kind and the target nVlChan registered here are what HandlePrimitiveCallback
    // checks on each record, so records meant for another strip are ignored.
    StartHandOver(nullptr, EU_REC_MIX, nVlChan);

    SetAttribute(17, 0, 0);
    SetAttribute(27, 2, 0);
    char szPid[32];
    // The persistence ID carries the channel number, so each strip keeps its own saved state;
    // snprintf truncates within the 32-byte buffer.
    std::snprintf(szPid, sizeof szPid, "Velmar Mix %d", static_cast<int>(nVlChan));
    SetPersistenceID(szPid);
    SetAttribute(79, 9, 0);
    SetAttribute(44, tEuString("Monitor"), 0);
    SetAttribute(58, 1, 0);
    // m_nEuChan is still 0 at this point; SetEuChan writes the same attribute again once the
    // channel is known.
    SetAttribute(47, static_cast<int32_t>(m_nEuChan), 0);

    EuTableManager* pTables = EuTableManager::GetInstance();
    // Looked up once and kept; InitSwitchPrimitive applies it only when it was found.
    m_pSwitchTable = pTables->GetTableByName(wcVlSwitch);

    // Ids 0 and 1 match the control ids that HandlePrimitiveCallback and the header use; each
    // display gets a single text step.
    const struct {
        EuControlTextDisplay* display;
        uint32_t id;
        int32_t layout;
    } aDisplays[] = {{&m_GroupName, 0, 1}, {&m_StripLabel, 1, 4}};
    for (const auto& d : aDisplays) {
        d.display->SetId(d.id);
        d.display->SetAttribute(35, d.layout, 0);
        d.display->GetPrimitive(0)->Initialize(ExUtils::kTypeText, 1);
        AddControl(d.display);
    }

    // Primitive 0 is the level value, 1 the touch sense in key mode and 7 the mute toggle;
    // HandlePrimitiveCallback dispatches on exactly these indexes.
    m_Fader.SetId(2);
    m_Fader.SetAttribute(35, 6, 0);
    if (EuPrimitiveTable* pGain = pTables->GetTableByName(wcVlMixGainTable))
        m_Fader.GetPrimitive(0)->SetAlternateTable(pGain);
    InitSwitchPrimitive(m_Fader.GetPrimitive(1), kModeKey);
    InitSwitchPrimitive(m_Fader.GetPrimitive(7), kModeToggle);
    AddControl(&m_Fader);

    m_Solo.SetId(3);
    m_Solo.SetAttribute(35, 9, 0);
    InitSwitchPrimitive(m_Solo.GetPrimitive(0), kModeToggle);
    AddControl(&m_Solo);

    // A single point on this graph shows the pan position, drawn by UpdatePanGraph.
    m_PanGraph.SetId(6);
    m_PanGraph.SetAttribute(35, 59, 0);
    m_PanGraph.GetPrimitive(0)->SetPointStyle(0xFFFF, 1);
    AddControl(&m_PanGraph);

    m_PanSet.SetId(5);
    m_PanSet.SetAttribute(35, 27, 0);
    m_PanSet.SetPersistenceID("Pan Knobset");
    AddControl(&m_PanSet);
    // The knob is only initialised here, not added; RenewPanKnob pushes it into the set once the
    // pan parameter passes CheckCaps.
    InitKnob(&m_PanKnob, "Pan", "Pan", "Pan");

    ExUtils::InitMeter(&m_Meter, 4, this);
    SetActive(true);
}

CMixStripProc::~CMixStripProc()
{
    // Deactivating first stops new work before the processor leaves the client.
    SetActive(false);
    // Off the client before the queue and its mutex go: no callback arrives after this returns.
    ReleaseHandle();
    EndHandOver();
}

void CMixStripProc::InitSwitchPrimitive(EuPrimitiveControl* pPrim, tSWITCH mode)
{
    // Two integer steps. The shared switch table is applied when present; otherwise the primitive
    // keeps its own values.
    pPrim->Initialize(ExUtils::kTypeInt, 2);
    if (m_pSwitchTable)
        pPrim->SetAlternateTable(m_pSwitchTable);
    pPrim->SetSwitchMode(mode);
}

void CMixStripProc::InitKnob(EuControlKnobCell* pKnob, const tEuString& s, const tEuString& m,
                             const tEuString& l)
{
    // Value primitive with 201 real steps, remapped through the pan table when one exists.
    EuPrimitiveControl* pValue = pKnob->GetPrimitive(0);
    pValue->SetPositionRingMode(kPanRingMode);
    pValue->Initialize(ExUtils::kTypeReal, 201);
    if (EuPrimitiveTable* pPan = EuTableManager::GetInstance()->GetTableByName(wcVlPanTable))
        pValue->SetAlternateTable(pPan);
    InitSwitchPrimitive(pKnob->GetPrimitive(1), kModeKey);
    EuPrimitiveControl* pLabel = pKnob->GetPrimitive(3);
    pLabel->Initialize(ExUtils::kTypeText, 1);
    // The same label is given as short, medium and long text, all three being "Pan" from the
    // constructor.
    pLabel->LoadValueAt(0, s, m, l);
    for (uint32_t p : {8u, 13u})
        InitSwitchPrimitive(pKnob->GetPrimitive(p), kModeKey);
}

bool CMixStripProc::SetEuChan(uint32_t nChan)
{
    // Always succeeds; the channel is stored for EuChan() and republished as attribute 47.
    m_nEuChan = nChan;
    SetAttribute(47, static_cast<int32_t>(nChan), 0);
    return true;
}

void CMixStripProc::SetMeterUniqueID(uint32_t nId)
{
    // The id is kept both as the meter's user data and for MeterId().
    m_Meter.SetUserData(static_cast<int32_t>(nId), nullptr);
    m_nMeterId = nId;
}

// ---- binding

void CMixStripProc::SetMeterFormat(EuControlMultiMeter& meter, uint32_t chans, uint32_t format, bool b0,
                                   bool b1, bool b3, bool b13)
{
    // The leg types start at 0 and are filled only from a format whose code matches. If no format
    // matches, every leg keeps 0 while the meter format still follows chans and the four flags.
    if (!m_pVlGroups)
        return;
    uint32_t aTypes[kMaxLegs] = {};
    uint32_t nFormats = 0;
    const CHAN_FRM* pFormats = m_pVlGroups->GetFormats(&nFormats);
    for (uint32_t f = 0; pFormats && f < nFormats; ++f) {
        if (pFormats[f].code != format)
            continue;
        // Legs stop at the smallest of chans, kMaxLegs and the format's channel count. Example:
        // chans 6 with a 2-channel format fills legs 0 and 1 and leaves 2 to 5 at 0.
        for (uint32_t j = 0; j < chans && j < kMaxLegs && j < pFormats[f].chans; ++j)
            aTypes[j] = pFormats[f].roles ? LegType(pFormats[f].roles[j].code) : 1;
        break;
    }
    meter.SetFormat(ExUtils::MeterFormat(chans, b0, b1, b3, b13), aTypes);
}

bool CMixStripProc::SetGroup(int32_t grID, uint32_t elem, uint32_t level, uint32_t mute, uint32_t solo,
                             uint32_t pan)
{
    if (!m_pVlGroups || !m_pVlProfParams)
        return false;
    // The ids are stored before the group is checked, so a false return still leaves them in
    // place; HandlePrimitiveCallback looks the group up again on every record.
    m_nGrID = grID;
    m_nElem = elem;
    m_nLevelIdx = level;
    m_nMuteIdx = mute;
    m_nSoloIdx = solo;
    m_nPanIdx = pan;

    GROUP_DEF* g = grID >= 0 ? m_pVlGroups->GetGroup(static_cast<uint32_t>(grID), nullptr) : nullptr;
    // The bound element must refer to another group, which becomes the strip's source r.
    if (!g || elem >= g->numElems || !g->elems || g->elems[elem].kind != ELEM_KIND_GROUP)
        return false;
    GROUP_DEF* r = m_pVlGroups->GetGroup(g->elems[elem].ref, nullptr);
    if (!r)
        return false;
    const bool bMonitor = g->type == GROUP_TYPE_MONITOR;
    // A monitor strip shows the monitor group's own name, a source strip the referenced group's
    // name; a missing name shows as empty.
    const std::wstring sName =
        (bMonitor ? g->name : r->name) ? *(bMonitor ? g->name : r->name) : std::wstring();

    // A monitor used as a source shows its selected output set.
    if (r->type == GROUP_TYPE_MONITOR && r->numElems > 0) {
        // The first element whose Active parameter reads above 0.5 and refers to an existing group
        // replaces r. If there is none, r stays the monitor itself and its own elements become the
        // legs.
        for (uint32_t k = 0; k < r->numElems; ++k) {
            float fActive = 0.0f;
            if (m_pVlProfParams->GetParam(r->elems[k].aParIdx[ELEM_PAR_ACTIVE], &fActive, nullptr) !=
                    PR_DONE ||
                fActive <= 0.5f)
                continue;
            if (GROUP_DEF* pSet = m_pVlGroups->GetGroup(r->elems[k].ref, nullptr)) {
                r = pSet;
                break;
            }
        }
    }

    // Legs are capped at kMaxLegs. Example: a set of 12 elements gives 10 meters.
    const uint32_t c = std::min(r->numElems, kMaxLegs);
    SetMeterFormat(m_Meter, c, r->fmtIn, true, true, true, false);
    m_bMonitor = bMonitor;

    IVlParams* pMain = m_pVlGroups->GetMainUnitParams(nullptr);
    IPpmCntl* pPpm = pMain ? pMain->GetPpmCntl() : nullptr;
    m_nNumMeters = c;
    // The output-set flag is passed as the first argument of EnaPpmChan, and each leg's element
    // reference as the channel.
    m_bSecondSet = r->type == GROUP_TYPE_OUTPUT_SET;
    for (uint32_t j = 0; j < c; ++j) {
        m_aMeterChans[j] = r->elems[j].ref;
        if (pPpm)
            pPpm->EnaPpmChan(m_bSecondSet, m_aMeterChans[j]);
    }

    // A failed read shows as 0 instead of leaving a stale value.
    auto value = [this](uint32_t index) {
        float f = 0.0f;
        if (m_pVlProfParams->GetParam(index, &f, nullptr) != PR_DONE)
            f = 0.0f;
        return f;
    };
    const float fLevel = value(level), fPan = value(pan), fMute = value(mute), fSolo = value(solo);
    // PCR_CAPS makes the pan case renew the knob's membership as well.
    UpdateSurface(PCR_CAPS, VL_PAR_LEVEL, fLevel, nullptr);
    UpdateSurface(PCR_CAPS, VL_PAR_MUTE, fMute, nullptr);
    UpdateSurface(PCR_CAPS, VL_PAR_SOLO, fSolo, nullptr);
    UpdateSurface(PCR_CAPS, VL_PAR_PAN, fPan, nullptr);
    UpdateSurface(PCR_CAPS, VL_PAR_GROUP_NAME, 0.0f, &sName);
    SetAttribute(45, m_bMonitor ? 255 : 65535, 2);
    return true;
}

// ---- to the surface

void CMixStripProc::ShowText(EuControlTextDisplay& display, const std::wstring& text)
{
    // The wide text is narrowed, then step 0 is made current so the new text is what shows.
    EuPrimitiveControl* pText = display.GetPrimitive(0);
    pText->ChangeText(CConversions::WString2String(text), 0);
    pText->SetCurrentIndex(0);
}

void CMixStripProc::RenewPanKnob()
{
    // Freeze and Thaw bracket the change so it is published once. m_bPanKnobIn mirrors membership;
    // a failed PushBack leaves it false, so the next renew tries again. The caller must have
    // checked m_pVlProfParams.
    m_PanSet.Freeze();
    const bool bAvailable = m_pVlProfParams->CheckCaps(m_nPanIdx, 0.0f, 0) == PR_DONE;
    if (!bAvailable && m_bPanKnobIn) {
        m_PanSet.Remove(m_nPanMember);
        m_bPanKnobIn = false;
    } else if (bAvailable && !m_bPanKnobIn) {
        m_bPanKnobIn = m_PanSet.PushBack(&m_PanKnob, m_nPanMember) == EU_OK;
    }
    m_PanSet.Thaw();
}

tVlResult CMixStripProc::UpdateSurface(uint32_t reason, tVlParID kind, float value, const std::wstring* text)
{
    // Always returns VL_OK, also when no parameter interface exists.
    if (!m_pVlProfParams)
        return VL_OK;
    switch (kind) {
    case VL_PAR_LEVEL: {
        // A touched fader is not moved under the user's hand.
        int32_t nTouched = 0;
        // If the touch read fails, nTouched stays 0 and the fader follows the value.
        m_Fader.GetPrimitive(1)->GetCurrentValue(nTouched);
        if (nTouched == 0)
            m_Fader.GetPrimitive(0)->SetCurrentValue(static_cast<double>(value));
        break;
    }
    case VL_PAR_MUTE: {
        // A source's mute is its "Element Active": a source that is off shows as muted.
        const bool bMuted = m_bMonitor ? value > 0.5f : value < 0.5f;
        for (uint32_t p : {8u, 7u})
            m_Fader.GetPrimitive(p)->SetCurrentIndex(bMuted ? 1 : 0);
        break;
    }
    case VL_PAR_SOLO: {
        const bool bOn = value > 0.5f;
        // The index of both solo primitives and the value of primitive 0 are set, so the light and
        // the stored switch value agree.
        for (uint32_t p : {1u, 0u})
            m_Solo.GetPrimitive(p)->SetCurrentIndex(bOn ? 1 : 0);
        m_Solo.GetPrimitive(0)->SetCurrentValue(static_cast<int32_t>(bOn ? 1 : 0));
        break;
    }
    case VL_PAR_PAN: {
        // Membership is renewed only when the range or capabilities change; plain value updates
        // skip it.
        if (reason == PCR_RANGE || reason == PCR_CAPS)
            RenewPanKnob();
        // With pan unavailable, neither the knob nor the graph is updated.
        if (m_pVlProfParams->CheckCaps(m_nPanIdx, 0.0f, 0) != PR_DONE)
            break;
        m_PanKnob.GetPrimitive(0)->SetCurrentValue(static_cast<double>(value));
        PARAM_DEF def;
        // The position is normalised to the usable range. Example: range -1 to 1 with value 0.5
        // gives 1.5 / 2 = 0.75. A zero-width range skips the graph, and y is always 0.
        if (m_pVlProfParams->GetParamDef(m_nPanIdx, &def) == PR_DONE && def.usableMax - def.usableMin > 0.0f)
            UpdatePanGraph(std::clamp((value - def.usableMin) / (def.usableMax - def.usableMin), 0.0f, 1.0f),
                           0.0f);
        break;
    }
    case VL_PAR_GROUP_NAME:
        if (text)
            ShowText(m_GroupName, *text);
        break;
    case VL_PAR_STRIP_LABEL:
        if (text)
            ShowText(m_StripLabel, *text);
        break;
    }
    return VL_OK;
}

void CMixStripProc::UpdatePanGraph(float x, float y)
{
    m_PanGraph.GetPrimitive(0)->DrawPoint(static_cast<double>(x), static_cast<double>(y));
}

// ---- from the surface

void CMixStripProc::Write(uint32_t index, float value)
{
    WriteParam(m_pVlProfParams, index, value);
}

bool CMixStripProc::OptionAlt(bool& bHeld)
{
    // Without a system processor this fails, so LetGoValue reports no release and nothing is
    // written.
    ExProcessorSystem* pSystem = m_pEuConMain ? m_pEuConMain->SystemProcessor() : nullptr;
    if (!pSystem)
        return false;
    bHeld = pSystem->GetOptionAlt();
    return true;
}

bool CMixStripProc::LetGoValue(EuPrimitiveControl* pSense, EuPrimitiveControl* pPos, float& fValue)
{
    // nHeld starts at 1, so a failed read counts as still held.
    int32_t nHeld = 1;
    bool bAlt = false;
    if (pSense->GetCurrentValue(nHeld) != EU_OK || nHeld != 0 || !OptionAlt(bAlt))
        return false;
    // Alt held when letting go returns the control to 0.
    double dPos = 0.0;
    // If the position cannot be read, 0 is sent.
    if (!bAlt && pPos->GetCurrentValue(dPos) != EU_OK)
        dPos = 0.0;
    fValue = bAlt ? 0.0f : static_cast<float>(dPos);
    return true;
}

void CMixStripProc::HandlePrimitiveCallback(MesPrimitiveCallback* pRec, bool)
{
    // The record must be a primitive event for this strip's kind and channel, and the strip must
    // be bound.
    if (!pRec || !m_pVlGroups || !m_pVlProfParams || pRec->m_nKind != EU_REC_MIX ||
        pRec->m_nTarget != m_nVlChan || pRec->m_nEvent != EU_EVT_PRIMITIVE || m_nGrID < 0)
        return;
    GROUP_DEF* g = m_pVlGroups->GetGroup(static_cast<uint32_t>(m_nGrID), nullptr);
    if (!g || m_nElem >= g->numElems)
        return;
    const uint32_t nPrim = pRec->m_nPrimitive;

    if (pRec->m_nControlId == 2) {
        EuPrimitiveControl* pPrim = m_Fader.GetPrimitive(nPrim);
        if (nPrim == 0) {
            double dValue = 0.0;
            if (pPrim->GetValueAt(pRec->m_nValueIndex, dValue) != EU_OK)
                return;
            const auto fValue = static_cast<float>(dValue);
            // Monitor levels are written on every move, without the throttle.
            if (m_bMonitor) {
                Write(m_nLevelIdx, fValue);
                return;
            }
            PARAM_DEF def;
            if (m_pVlProfParams->GetParamDef(m_nLevelIdx, &def) != PR_DONE)
                return;
            // At most one write per interval while the fader moves; a move onto a limit passes.
            const double dNow = m_Clock();
            // Example with a 0.05 s interval: moves at 1.00 (written), 1.03 (dropped) and 1.06
            // (written, dt 0.06). A value equal to a limit is not inside, so it always passes. A
            // negative dt also passes. A value outside the usable range is not written but still
            // restarts the interval.
            const double dt = dNow - m_dLastLevel;
            const bool bInside = fValue > def.usableMin && fValue < def.usableMax;
            if (m_bLevelWritten && dt >= 0.0 && dt <= kLevelInterval && bInside)
                return;
            if (fValue >= def.usableMin && fValue <= def.usableMax)
                Write(m_nLevelIdx, fValue);
            m_dLastLevel = dNow;
            m_bLevelWritten = true;
        } else if (nPrim == 1) {
            // Let go: the position reaches the processing even when the last moves were dropped.
            float fPos = 0.0f;
            if (LetGoValue(pPrim, m_Fader.GetPrimitive(0), fPos))
                Write(m_nLevelIdx, fPos);
        } else if (nPrim == 7) {
            int32_t v = 0;
            if (pPrim->GetValueAt(pRec->m_nValueIndex, v) != EU_OK)
                return;
            if (m_bMonitor)
                Write(m_nMuteIdx, v != 0 ? 1.0f : 0.0f);
            else
                Write(m_nMuteIdx, v == 0 ? 1.0f : 0.0f);
        }
    } else if (pRec->m_nControlId == 3 && nPrim == 0) {
        EuPrimitiveControl* pPrim = m_Solo.GetPrimitive(0);
        int32_t v = 0;
        if (pPrim->GetValueAt(pRec->m_nValueIndex, v) != EU_OK)
            return;
        const float fOn = v != 0 ? 1.0f : 0.0f;
        // A refused solo resets the switch value to 0 so the switch does not stay lit.
        if (m_pVlProfParams->CheckCaps(m_nSoloIdx, fOn, 0) != PR_DONE) {
            pPrim->SetCurrentValue(static_cast<int32_t>(0));
            return;
        }
        Write(m_nSoloIdx, fOn);
    } else if (pRec->m_nControlId == 5 && m_bPanKnobIn && pRec->m_nMemberId == m_nPanMember) {
        EuPrimitiveControl* pPrim = m_PanKnob.GetPrimitive(nPrim);
        float fPan = 0.0f;
        if (nPrim == 0) {
            double dValue = 0.0;
            if (pPrim->GetValueAt(pRec->m_nValueIndex, dValue) != EU_OK)
                return;
            fPan = static_cast<float>(dValue);
        } else if (nPrim == 1) {
            if (!LetGoValue(pPrim, m_PanKnob.GetPrimitive(0), fPan))
                return;
        } else {
            return;
        }
        // Capabilities are checked for each value, including the one written on release.
        if (m_pVlProfParams->CheckCaps(m_nPanIdx, fPan, 0) == PR_DONE)
            Write(m_nPanIdx, fPan);
    }
}
