/*
 * Binds one input channel of a unit to an EuCon strip. The constructor finds the channel's
 * parameter indices in m_aIdx, builds name and number displays, a fader and a set of knob cells,
 * then pushes each found parameter's state to the surface. Unit changes reach UpdateSurface
 * through ParamChanged, and UpdateSurface picks the control by comparing the index with each
 * m_aIdx entry. Surface events come back through HandlePrimitiveCallback, which writes through Set
 * or ToggleSwitch; both check capabilities first. m_vInputMap links input-knob positions to the
 * allowed input selections in both directions.
 */
#include "eucon/strips/InputStripProc.h"

#include <cstdio>

#include "eucon/core/EuConLabels.h"
#include "eucon/core/EuConMainLink.h"
#include "eucon/core/ExProcessorSystem.h"
#include "eucon/core/ExUtils.h"
#include "eucon/strips/UnitEuMan.h"
#include "shared/CConversions.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

using ExUtils::kModeKey;

namespace {

constexpr uint32_t kRingMode = 2;
// Mask over PARAM_DEF flags that holds the addressing kind; kPerChannel is the value that makes a
// pair-level entry get looked up again per channel.
constexpr uint32_t kAddressing = 0xF;
constexpr uint32_t kPerChannel = 2;

bool IsAnyOf(const std::wstring& s, std::initializer_list<const wchar_t*> names)
{
    for (const wchar_t* n : names)
        if (s == n)
            return true;
    return false;
}

// Number of knob positions from lower to upper inclusive: for -12 to 12 in 0.1 steps, 24 / 0.1 is
// a hair under 240, rounding gives 240 and the end point makes 241. A step of zero or less gives
// one position.
uint32_t Steps(float lower, float upper, float step)
{
    // Rounded: a step such as 0.1 does not divide a range exactly in floats.
    return step > 0.0f ? static_cast<uint32_t>((upper - lower) / step + 0.5f) + 1 : 1;
}

}  // namespace

// Without pParams every entry stays kNoIndex and no control is added; UpdateSurface and
// HandlePrimitiveCallback then return at once.
CInputStripProc::CInputStripProc(IVlParams* pParams, uint32_t nChannel, void*, CUnitEuMan* pUnitMan)
    : m_pUnitMan(pUnitMan), m_pParams(pParams), m_nChannel(nChannel)
{
    // kNoIndex marks an entry or cell member that was not found, and CellOf never matches it.
    m_aIdx.fill(kNoIndex);
    m_aCellMember.fill(kNoIndex);
    if (!pParams)
        return;

    // Input selection and phantom power are looked up at the channel pair, so channels 4 and 5
    // both use pair 2, until the per-channel check below finds them again.
    m_aIdx[kIdxInput] = Find(kPidAdInput, nChannel / 2);
    m_aIdx[kIdxGain] = Find(kPidMicGain, nChannel);
    m_aIdx[kIdxDelay] = Find(kPidAdDelay, nChannel);
    m_aIdx[kIdxPhase] = Find(kPidPhaseInversion, nChannel);
    m_aIdx[kIdxHpf] = Find(kPidLowCut, nChannel);
    m_aIdx[kIdxMute] = Find(kPidAdMute, nChannel);
    m_aIdx[kIdxPhantom] = Find(kPidPhantomPower, nChannel / 2);
    // The label is looked up at the zero-based matrix position of this input; if that index fails
    // the capability check, the channel name is used instead.
    m_aIdx[kIdxName] = Find(kPidInputLabel, GetXpoint(nChannel) - 1);
    if (pParams->CheckCaps(m_aIdx[kIdxName], 0.0f, 0) != PR_DONE)
        m_aIdx[kIdxName] = Find(kPidInChannelName, nChannel);
    m_aIdx[kIdxGroup] = Find(kPidAdGroup, nChannel);
    // A unit that keeps input selection and phantom power per channel is served per channel.
    // Only the entries found at the channel pair: the name lies at the matrix input.
    for (uint32_t e : {kIdxInput, kIdxPhantom}) {
        PARAM_DEF def;
        if (pParams->GetParamDef(m_aIdx[e], &def) == PR_DONE && (def.flags & kAddressing) == kPerChannel)
            m_aIdx[e] = Find(def.id, nChannel);
    }

    StartHandOver(pUnitMan, EU_REC_INPUT_STRIP, nChannel);

    SetAttribute(17, 0, 0);
    SetAttribute(27, 2, 0);
    SetAttribute(79, 1, 0);
    SetAttribute(43, tEuString("Mono"), 0);
    SetAttribute(44, tEuString("Audio"), 0);
    SetAttribute(58, 1, 0);
    SetAttribute(47, 0, 0);

    EuTableManager* pTables = EuTableManager::GetInstance();
    // UpdateSurface treats a null gain table as size 0 and then leaves the fader where it is.
    m_pSwitchTable = pTables->GetTableByName(wcVlSwitch);
    m_pGainTable = pTables->GetTableByName(wcVlGainTable);

    // Display 0 shows the channel name and display 1 the number set by SetEuChan; each id is the
    // display's position in this array.
    EuControlTextDisplay* aDisplays[2] = {&m_Name, &m_Number};
    for (uint32_t i = 0; i < 2; ++i) {
        aDisplays[i]->SetId(i);
        aDisplays[i]->SetAttribute(35, i == 0 ? 1 : 4, 0);
        aDisplays[i]->GetPrimitive(0)->Initialize(ExUtils::kTypeText, 1);
        AddControl(aDisplays[i]);
    }

    m_Fader.SetId(2);
    m_Fader.SetAttribute(35, 6, 0);
    AddControl(&m_Fader);
    // Primitive 1 is later read as the fader's touch state and primitive 7 as the mute key.
    m_Fader.GetPrimitive(0)->SetAlternateTable(m_pGainTable);
    for (uint32_t p : {1u, 7u}) {
        EuPrimitiveControl* pKey = m_Fader.GetPrimitive(p);
        pKey->Initialize(ExUtils::kTypeInt, 2);
        pKey->SetAlternateTable(m_pSwitchTable);
        pKey->SetSwitchMode(kModeKey);
    }

    m_Cells.SetId(3);
    m_Cells.SetAttribute(35, 25, 0);
    m_Cells.SetPersistenceID("Input Knobset");
    // The set stays frozen while all six cells are pushed and is thawed once after the last one.
    m_Cells.Freeze();
    AddControl(&m_Cells);

    // Input: one position per allowed input selection.
    PARAM_DEF inDef;
    // Each value from 0 to the definition's max that passes the capability check becomes one
    // position, so m_vInputMap[j] is the selection at position j. If the definition read fails,
    // the map stays empty and the knob gets no text table.
    if (pParams->GetParamDef(m_aIdx[kIdxInput], &inDef) == PR_DONE) {
        const auto nMax = static_cast<int32_t>(inDef.max);
        for (int32_t v = 0; v <= nMax; ++v)
            if (pParams->CheckCaps(m_aIdx[kIdxInput], static_cast<float>(v), 0) == PR_DONE)
                m_vInputMap.push_back(static_cast<uint32_t>(v));
    }
    EuControlKnobCell& input = m_aCell[kCellInput];
    InitKnob(input, "Inpt", "Input", "Input");
    m_Cells.PushBack(&input, m_aCellMember[kCellInput]);
    input.GetPrimitive(0)->SetPositionRingOverride(true);
    input.GetPrimitive(0)->SetPositionRingMode(kRingMode);
    if (!m_vInputMap.empty()) {
        EuPrimitiveControl* pKnob = input.GetPrimitive(0);
        pKnob->Initialize(ExUtils::kTypeText, static_cast<uint32_t>(m_vInputMap.size()));
        for (uint32_t j = 0; j < m_vInputMap.size(); ++j) {
            const uint32_t v = m_vInputMap[j];
            // Labels are indexed by selection value, not by knob position; with no labels the text
            // is empty.
            const std::string sText =
                inDef.labels ? CConversions::WString2String(inDef.labels[v]) : std::string();
            pKnob->LoadValueAt(j, sText, sText, sText);
        }
    }

    // Gain, phantom and phase always get their labels. Low cut and delay get blank labels when
    // their check returns anything other than PR_DONE or PR_NO_EFFECT_PARAM.
    const struct {
        uint32_t cell;
        const tEuString *s, *m, *l;
        uint32_t availability;  // the entry whose capability decides the labels, or kIdxCount
    } aCells[] = {{kCellGain, &wcGainShort, &wcGainMed, &wcGainLong, kIdxCount},
                  {kCellPhantom, &wcPhanPowShort, &wcPhanPowMed, &wcPhanPowLong, kIdxCount},
                  {kCellPhase, &wcPhaseShort, &wcPhaseMed, &wcPhaseLong, kIdxCount},
                  {kCellHpf, &wcLowCutShort, &wcLowCutMed, &wcLowCutLong, kIdxHpf},
                  {kCellDelay, &wcDelayShort, &wcDelayMed, &wcDelayLong, kIdxDelay}};
    for (const auto& c : aCells) {
        bool bLabels = true;
        if (c.availability != kIdxCount) {
            const PARAM_RESULT r = pParams->CheckCaps(m_aIdx[c.availability], 0.0f, 0);
            bLabels = r == PR_DONE || r == PR_NO_EFFECT_PARAM;
        }
        if (bLabels)
            InitKnob(m_aCell[c.cell], *c.s, *c.m, *c.l);
        else
            InitKnob(m_aCell[c.cell], wcBlankShort, wcBlankMed, wcBlankLong);
        // PushBack stores the cell's member id in m_aCellMember; CellOf later matches surface
        // events against it.
        m_Cells.PushBack(&m_aCell[c.cell], m_aCellMember[c.cell]);
    }
    m_Cells.Thaw();

    // Each found entry is sent as a capability change, so the gain and delay knobs get their value
    // tables before their first value is shown. Text entries pass their text instead of a value.
    for (uint32_t e = 0; e < kIdxCount; ++e) {
        PARAM_DEF def;
        if (pParams->GetParamDef(m_aIdx[e], &def) != PR_DONE)
            continue;
        if (def.kind == PARAM_KIND_TEXT) {
            std::wstring sText;
            pParams->GetParam(m_aIdx[e], nullptr, &sText);
            UpdateSurface(PCR_CAPS, m_aIdx[e], 0.0f, &sText);
        } else {
            UpdateSurface(PCR_CAPS, m_aIdx[e], Value(m_aIdx[e]), nullptr);
        }
    }
    SetAttribute(45, 0xFFFF00, 2);
    SetActive(true);
}

CInputStripProc::~CInputStripProc()
{
    SetActive(false);
    // Off the client before the queue goes: no callback arrives after this returns.
    ReleaseHandle();
    EndHandOver();
}

// Index of parameter id at that channel, or kNoIndex when the lookup fails.
uint32_t CInputStripProc::Find(uint32_t id, uint32_t channel)
{
    uint32_t nIndex = kNoIndex;
    return m_pParams->GetParamIndex(id, channel, &nIndex) == PR_DONE ? nIndex : kNoIndex;
}

float CInputStripProc::Value(uint32_t index)
{
    // f starts at 0, so a read that writes nothing yields 0.
    float f = 0.0f;
    m_pParams->GetParam(index, &f, nullptr);
    return f;
}

// One-based matrix position of input nChannel, chosen from the device-type text; returns 0 when
// there are no parameters.
uint32_t CInputStripProc::GetXpoint(uint32_t nChannel)
{
    if (!m_pParams)
        return 0;
    std::wstring sType;
    const uint32_t nType = Find(kPidDeviceType, 0);
    if (nType != kNoIndex)
        m_pParams->GetParam(nType, nullptr, &sType);
    if (sType == L"LYRAST")
        return nChannel + 1;
    // The inputs lie in blocks of eight within a matrix of 128 or 64 positions per block.
    const uint32_t nBlock =
        IsAnyOf(sType, {L"SABA", L"VOLHUB", L"NOVA", L"LYRAII", L"MIRHUB", L"ZENHUB"}) ? 128 : 64;
    // Channel 10 with 64-position blocks: block 1 gives 64, then 10 % 8 adds 2 and the one-base
    // adds 1, making 67.
    return (nChannel / 8) * nBlock + nChannel % 8 + 1;
}

// Primitive 3 takes the three label lengths, and primitives 8 and 13 become two-state keys;
// HandlePrimitiveCallback treats primitive 8 as the cell's switch press.
void CInputStripProc::InitKnob(EuControlKnobCell& cell, const tEuString& s, const tEuString& m,
                               const tEuString& l)
{
    EuPrimitiveControl* pLabel = cell.GetPrimitive(3);
    pLabel->Initialize(ExUtils::kTypeText, 1);
    pLabel->LoadValueAt(0, s, m, l);
    for (uint32_t p : {8u, 13u}) {
        EuPrimitiveControl* pKey = cell.GetPrimitive(p);
        pKey->Initialize(ExUtils::kTypeInt, 2);
        pKey->SetAlternateTable(m_pSwitchTable);
        pKey->SetSwitchMode(kModeKey);
    }
}

// Also mirrors the number to attribute 47 and writes it as decimal text into the number display;
// always returns true.
bool CInputStripProc::SetEuChan(uint32_t nNumber)
{
    m_nEuChan = nNumber;
    SetAttribute(47, static_cast<int32_t>(nNumber), 0);
    char sz[16];
    std::snprintf(sz, sizeof sz, "%u", nNumber);
    EuPrimitiveControl* pText = m_Number.GetPrimitive(0);
    pText->ChangeText(sz, 0);
    pText->SetCurrentIndex(0);
    return true;
}

// ---- meters

void CInputStripProc::EnableMeter()
{
    // Does nothing unless m_bMeter is already set, so that flag must be set before this call.
    if (!m_bMeter)
        return;
    m_Meter.SetId(4);
    m_Meter.SetAttribute(35, 63, 0);
    EuPrimitiveControl* pValue = m_Meter.GetPrimitive(0);
    pValue->Initialize(ExUtils::kTypeReal, 101);
    pValue->LoadValueTableInterpolated(-120.0, 0.0, 2);
    AddControl(&m_Meter);
    // The meter channel is the one-based matrix position, not the unit channel.
    m_nMeterChan = GetXpoint(m_nChannel);
    ExUtils::SetMeterFormat(&m_Meter, 1, true, true, true, false);
}

void CInputStripProc::SetMeterUniqueID(uint32_t nNumber)
{
    m_Meter.SetUserData(static_cast<int32_t>(nNumber), nullptr);
    m_nMeterId = nNumber;
}

void CInputStripProc::SetMeter(float fLevel)
{
    if (m_bMeter)
        m_Meter.GetPrimitive(0)->SetCurrentValue(static_cast<double>(fLevel));
}

// ---- unit to surface

tVlResult CInputStripProc::ParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text)
{
    // Always reports VL_OK to the unit, even when UpdateSurface rejects an input selection it does
    // not offer.
    UpdateSurface(reason, index, value, text);
    return VL_OK;
}

// value is passed by reference, so UpdateSurface goes on to show the adjusted value. The cell is
// thawed even when the definition read fails.
void CInputStripProc::RebuildValueKnob(EuControlKnobCell& cell, uint32_t index, float& value)
{
    EuPrimitiveControl* pKnob = cell.GetPrimitive(0);
    cell.Freeze();
    PARAM_DEF def;
    if (m_pParams->GetParamDef(index, &def) == PR_DONE) {
        pKnob->Reset();
        // An unavailable parameter leaves the knob reset with no table, and the value drops to the
        // usable minimum.
        if (ParamUnavailable(m_pParams->CheckCaps(index, value, 0))) {
            value = def.usableMin;
        } else {
            pKnob->Initialize(ExUtils::kTypeReal, Steps(def.usableMin, def.usableMax, def.step));
            pKnob->LoadValueTableInterpolated(static_cast<double>(def.usableMin),
                                              static_cast<double>(def.usableMax), 1);
            pKnob->SetPositionRingMode(kRingMode);
            pKnob->Refresh();
        }
    }
    cell.Thaw();
}

tVlResult CInputStripProc::UpdateSurface(uint32_t reason, uint32_t index, float value, std::wstring* text)
{
    if (!m_pParams || index == kNoIndex)
        return VL_OK;
    // Range and capability changes first rebuild the gain or delay knob. For phase, low cut and
    // phantom, an unavailable parameter is shown as off by forcing the value to 0.
    if (reason == PCR_RANGE || reason == PCR_CAPS) {
        if (index == m_aIdx[kIdxGain])
            RebuildValueKnob(m_aCell[kCellGain], index, value);
        else if (index == m_aIdx[kIdxDelay])
            RebuildValueKnob(m_aCell[kCellDelay], index, value);
        else if ((index == m_aIdx[kIdxPhase] || index == m_aIdx[kIdxHpf] || index == m_aIdx[kIdxPhantom]) &&
                 ParamUnavailable(m_pParams->CheckCaps(index, value, 0)))
            value = 0.0f;
    }
    const uint32_t nOn = value != 0.0f ? 1 : 0;
    // Entries are tested in this order and only the first match is updated, so an index shared by
    // two entries reaches only the earlier one.
    if (index == m_aIdx[kIdxMute]) {
        m_Fader.GetPrimitive(8)->SetCurrentIndex(nOn);
    } else if (index == m_aIdx[kIdxPhantom]) {
        m_aCell[kCellPhantom].GetPrimitive(9)->SetCurrentIndex(nOn);
    } else if (index == m_aIdx[kIdxHpf]) {
        m_aCell[kCellHpf].GetPrimitive(9)->SetCurrentIndex(nOn);
    } else if (index == m_aIdx[kIdxInput]) {
        // The float is cut to an integer selection and looked up in m_vInputMap. A selection the
        // knob does not offer returns PR_BAD_INDEX and leaves the surface as it was.
        const auto nSel = static_cast<uint32_t>(static_cast<int32_t>(value));
        uint32_t j = 0;
        while (j < m_vInputMap.size() && m_vInputMap[j] != nSel)
            ++j;
        if (j == m_vInputMap.size())
            return PR_BAD_INDEX;
        m_aCell[kCellInput].GetPrimitive(0)->SetCurrentIndex(j);
        PARAM_DEF def;
        // For per-channel inputs the gain entry follows the selection: the instrument gain for 2,
        // the mic gain otherwise, at the input's channel. The new gain is then sent as a
        // capability change, which rebuilds its knob for the new range.
        if (m_pParams->GetParamDef(index, &def) == PR_DONE && (def.flags & kAddressing) == kPerChannel) {
            // Input 2 has a gain of its own.
            m_aIdx[kIdxGain] = Find(nSel == 2 ? kPidInstGain : kPidMicGain, def.channel);
            if (m_aIdx[kIdxGain] != kNoIndex)
                UpdateSurface(PCR_CAPS, m_aIdx[kIdxGain], Value(m_aIdx[kIdxGain]), nullptr);
        }
    } else if (index == m_aIdx[kIdxPhase]) {
        m_aCell[kCellPhase].GetPrimitive(9)->SetCurrentIndex(nOn);
    } else if (index == m_aIdx[kIdxDelay]) {
        m_aCell[kCellDelay].GetPrimitive(0)->SetCurrentValue(static_cast<double>(value));
    } else if (index == m_aIdx[kIdxGain]) {
        PARAM_DEF def;
        if (m_pParams->GetParamDef(index, &def) != PR_DONE)
            return VL_OK;
        m_aCell[kCellGain].GetPrimitive(0)->SetCurrentValue(static_cast<double>(value));
        // A held fader is not moved under the user's hand.
        int32_t nHeld = 0;
        m_Fader.GetPrimitive(1)->GetCurrentValue(nHeld);
        const uint32_t n = m_pGainTable ? m_pGainTable->GetValueTableSize() : 0;
        // The fader moves only while its touch key reads 0, the table has at least two positions
        // and max exceeds min.
        if (nHeld == 0 && n > 1 && def.max > def.min) {
            // Linear over min to max: with 201 positions, min -10, max 60 and value 25, 200 * 35 /
            // 70 gives position 100. Values below min clamp to 0, and the fraction is cut off.
            const float fPos = static_cast<float>(n - 1) * (value - def.min) / (def.max - def.min);
            m_Fader.GetPrimitive(0)->SetCurrentIndex(static_cast<uint32_t>(fPos < 0.0f ? 0.0f : fPos));
        }
    } else if (index == m_aIdx[kIdxName] && text) {
        EuPrimitiveControl* pText = m_Name.GetPrimitive(0);
        pText->ChangeText(CConversions::WString2String(*text), 0);
        pText->SetCurrentIndex(0);
    }
    return VL_OK;
}

// ---- surface to unit

void CInputStripProc::Set(uint32_t index, float value)
{
    // A value that fails the capability check is dropped silently.
    if (m_pParams->CheckCaps(index, value, 0) == PR_DONE)
        WriteParam(m_pParams, index, value);
}

// Reads the current value at index but takes the definition, check and write from other when
// bUseOther is set, so a group mute follows the channel's own mute state. A current value equal to
// the usable min becomes the max; any other value becomes the min. Returns false on any failed
// step.
bool CInputStripProc::ToggleSwitch(uint32_t index, uint32_t other, bool bUseOther)
{
    const uint32_t nTarget = bUseOther ? other : index;
    PARAM_DEF def;
    float fCurrent = 0.0f;
    if (m_pParams->GetParamDef(nTarget, &def) != PR_DONE ||
        m_pParams->GetParam(index, &fCurrent, nullptr) != PR_DONE)
        return false;
    const float fNew = fCurrent == def.usableMin ? def.usableMax : def.usableMin;
    if (m_pParams->CheckCaps(nTarget, fNew, 0) != PR_DONE)
        return false;
    return WriteParam(m_pParams, nTarget, fNew) == PR_DONE;
}

EuControlKnobCell* CInputStripProc::CellOf(uint32_t memberId)
{
    for (uint32_t c = 0; c < kCellCount; ++c)
        if (m_aCellMember[c] != kNoIndex && m_aCellMember[c] == memberId)
            return &m_aCell[c];
    return nullptr;
}

void CInputStripProc::HandlePrimitiveCallback(MesPrimitiveCallback* pRec, bool)
{
    // Only primitive events that this strip's own unit manager addresses to its channel are
    // handled.
    if (!pRec || !m_pParams || pRec->m_pOwner != m_pUnitMan || pRec->m_nTarget != m_nChannel ||
        pRec->m_nEvent != EU_EVT_PRIMITIVE)
        return;
    const uint32_t nPrim = pRec->m_nPrimitive;
    EuControl* pControl = nullptr;
    // Control 3 is the cell set, searched by member id, and control 2 is the fader; events on any
    // other control are dropped.
    if (pRec->m_nControlId == 3)
        pControl = CellOf(pRec->m_nMemberId);
    else if (pRec->m_nControlId == 2)
        pControl = &m_Fader;
    if (!pControl)
        return;
    // The value is read from this strip's own primitive at the event's value index.
    EuPrimitiveControl* pPrim = pControl->GetPrimitive(nPrim);
    double dValue = 0.0;
    if (pPrim->GetValueAt(pRec->m_nValueIndex, dValue) != EU_OK)
        return;
    const auto fValue = static_cast<float>(dValue);
    // A key counts as pressed when its value is 1, so releases do not toggle anything.
    const bool bPressed = static_cast<int32_t>(dValue) == 1;

    if (pControl == &m_aCell[kCellPhantom] && nPrim == 8 && bPressed) {
        ToggleSwitch(m_aIdx[kIdxPhantom], 0, false);
    } else if (pControl == &m_aCell[kCellHpf] && nPrim == 8 && bPressed) {
        ToggleSwitch(m_aIdx[kIdxHpf], 0, false);
    } else if (pControl == &m_aCell[kCellInput] && nPrim == 0) {
        // A value index beyond the allowed selections is ignored.
        if (pRec->m_nValueIndex < m_vInputMap.size())
            Set(m_aIdx[kIdxInput], static_cast<float>(m_vInputMap[pRec->m_nValueIndex]));
    } else if (pControl == &m_aCell[kCellPhase] && nPrim == 8 && bPressed) {
        ToggleSwitch(m_aIdx[kIdxPhase], 0, false);
    } else if (pControl == &m_aCell[kCellDelay] && nPrim == 0) {
        Set(m_aIdx[kIdxDelay], fValue);
    } else if (pControl == &m_aCell[kCellGain] && nPrim == 0) {
        Set(m_aIdx[kIdxGain], fValue);
    } else if (pControl == &m_Fader) {
        // Group values of 0 or less mean no group; only selections 1 and 2 route gain and mute to
        // the group.
        const auto nGroup = static_cast<int32_t>(Value(m_aIdx[kIdxGroup]));
        const auto nSel = static_cast<int32_t>(Value(m_aIdx[kIdxInput]));
        const bool bGroupSel = nSel == 1 || nSel == 2;
        uint32_t nGroupIdx = kNoIndex;
        if (nPrim == 0) {
            PARAM_DEF def;
            const uint32_t n = pPrim->GetValueTableSize();
            if (n < 2 || m_pParams->GetParamDef(m_aIdx[kIdxGain], &def) != PR_DONE)
                return;
            // Gain is linear in the value index: with 101 positions, min -10 and max 60, index 50
            // gives -10 + 50 * 70 / 100 = 25.
            const float fGain = def.min + static_cast<float>(pRec->m_nValueIndex) * (def.max - def.min) /
                                              static_cast<float>(n - 1);
            // For a grouped channel, the difference from the channel's present gain goes to the
            // group gain at group - 1: a target of 25 against a present 20 writes 5.
            if (nGroup > 0 && bGroupSel &&
                m_pParams->GetParamIndex(kPidAdGroupGain, static_cast<uint32_t>(nGroup - 1), &nGroupIdx) ==
                    PR_DONE)
                Set(nGroupIdx, fGain - Value(m_aIdx[kIdxGain]));
            else
                Set(m_aIdx[kIdxGain], fGain);
        } else if (nPrim == 7 && bPressed) {
            // The group mute is toggled from the channel's mute state only for a grouped
            // selection; otherwise, or when no group mute is found, the channel's own mute flips.
            if (nGroup > 0 && m_pParams->GetParamIndex(kPidAdGroupMute, static_cast<uint32_t>(nGroup - 1),
                                                       &nGroupIdx) == PR_DONE)
                ToggleSwitch(m_aIdx[kIdxMute], nGroupIdx, bGroupSel);
            else
                ToggleSwitch(m_aIdx[kIdxMute], 0, false);
        } else if (nPrim == 1) {
            // Option/Alt with the fader let go: the gain back to its default.
            IEuConMainLink* pMain = m_pUnitMan ? m_pUnitMan->Main() : nullptr;
            ExProcessorSystem* pSystem = pMain ? pMain->SystemProcessor() : nullptr;
            // nHeld starts at 1, so a failed read counts as still held and resets nothing.
            int32_t nHeld = 1;
            pPrim->GetCurrentValue(nHeld);
            PARAM_DEF def;
            // If the unit manager, its main link or the system processor is missing, the gain is
            // left as it is.
            if (pSystem && pSystem->GetOptionAlt() && nHeld == 0 &&
                m_pParams->GetParamDef(m_aIdx[kIdxGain], &def) == PR_DONE)
                Set(m_aIdx[kIdxGain], def.def);
        }
    }
}
