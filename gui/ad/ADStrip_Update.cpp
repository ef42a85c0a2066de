// What the AD strip's controls write, and how the unit's changes reach them.
#include "gui/ad/ADStrip.h"

#include <algorithm>
#include <cmath>

#include "gui/kit/VlParamEdit.h"
#include "gui/model/UnitMan.h"
#include "gui/section/VlSectionHost.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

// ------------------------------------------------------------------------------ user input

// clang-format off
// Tag, tags, id, instance rule, instance or slot, transform, direction, shown as, slot, group id.
static constexpr VL_BINDING kAdBindings[] = {
    {CADStrip::kTagFader,      1, kPidMicGain,         kBindInstStrip,   0, kXfFaderLaw | kXfStep | kXfClamp, kBindBoth, 0, 0, kPidAdGroupGain},
    {CADStrip::kTagGainField,  1, kPidMicGain,         kBindInstStrip,   0, kXfStep | kXfClamp | kXfEcho, kBindToUnit, 0, 0, kPidAdGroupGain},
    {CADStrip::kTagName,       1, kPidInChannelName,   kBindInstStrip,   0, kXfText | kXfStep | kXfClamp, kBindBoth, 1, 0, 0},
    {CADStrip::kTagName + 1,   1, kPidInChannelName,   kBindInstStrip,   1, kXfText | kXfStep | kXfClamp, kBindBoth, 1, 1, 0},
    {-1,                       0, kPidAdOverload,      kBindInstChannel, 0, 0, kBindFromUnit, 2, 0, 0},
    {-1,                       0, kPidAdSignal,        kBindInstChannel, 0, 0, kBindFromUnit, 3, 0, 0},
    {CADStrip::kTagPhantom,    1, kPidPhantomPower,    kBindInstPerPair, 0, kXfStep | kXfClamp, kBindBoth, 4, 0, 0},
    {CADStrip::kTagLowCut,     1, kPidLowCut,          kBindInstChannel, 0, kXfStep | kXfClamp, kBindBoth, 4, 1, 0},
    {CADStrip::kTagPhase,      1, kPidPhaseInversion,  kBindInstChannel, 0, kXfStep | kXfClamp, kBindBoth, 4, 2, 0},
    {CADStrip::kTagMute,       1, kPidAdMute,          kBindInstChannel, 0, kXfStep | kXfClamp, kBindBoth, 4, 3, kPidAdGroupMute},
    {CADStrip::kTagInputType,  1, kPidAdInput,         kBindInstPerPair, 0, kXfStep | kXfClamp, kBindBoth, 5, 0, 0},
    {-1,                       0, kPidAdInput,         kBindInstStrip,   0, 0, kBindFromUnit, 6, 2, 0},
    {CADStrip::kTagLink,       1, kPidAdLinkMode,      kBindInstChannel, 0, kXfStep | kXfClamp, kBindBoth, 7, 1, 0},
    {CADStrip::kTagDelay,      1, kPidAdDelay,         kBindInstChannel, 0, kXfStep | kXfClamp, kBindBoth, 8, 0, 0},
    {CADStrip::kTagDelayField, 1, kPidAdDelay,         kBindInstChannel, 0, kXfStep | kXfClamp | kXfEcho, kBindToUnit, 8, 0, 0},
    {CADStrip::kTagGroup,      1, kPidAdGroup,         kBindInstChannel, 0, kXfStep | kXfClamp, kBindBoth, 9, 0, 0},
    {CADStrip::kTagLevel,      0, kPidLineClipLevel,   kBindInstStrip,   0, kXfStep | kXfClamp, kBindToUnit, 10, 0, 0},
};
// clang-format on

std::span<const VL_BINDING> CADStrip::Bindings()
{
    static_assert(kShowFader == 0 && kShowName == 1 && kShowLed1 == 2 && kShowLed2 == 3 && kShowSwitch == 4 &&
                  kShowType == 5 && kShowPairType == 6 && kShowLink == 7 && kShowDelay == 8 &&
                  kShowGroup == 9 && kShowLevel == 10);
    return kAdBindings;
}

void CADStrip::ResolveBindings()
{
    IVlParams* p = Params();
    if (!p)
        return;
    const uint32_t nCount = p->GetNumberParams();
    float g = 0.0f, t = 0.0f;
    const bool bGroup = ReadValue(m_nGroupIndex, g) && g > 0.0f;
    const int32_t nType = ReadValue(m_nTypeIndex, t) ? TruncInt(t + 0.5f) : -1;
    m_bGroupActive = bGroup && (nType == INPUT_MIC || nType == INPUT_INST);
    const uint32_t nGroupInst = g >= 1.0f ? static_cast<uint32_t>(TruncInt(g)) - 1 : 0;

    m_binds.Resolve(
        [&](const VL_BINDING& r) -> uint32_t {
            switch (r.eInst) {
            case kBindInstChannel: return GetParameterIndex(r.id, m_nLocalChan);
            case kBindInstPerPair: return GetParameterIndex(r.id, InstanceOf(r.id));
            case kBindInstFixed: return GetParameterIndex(r.id, r.nInstance);
            case kBindInstStrip:
            case kBindInstTag:
            case kBindInstNone:
            case kBindInstBlock: break;
            }
            // The gain follows the input type, the names the link, the pair's type the layout.
            switch (r.nShow) {
            case kShowFader:
            case kShowLevel: return m_nGainIndex;
            case kShowName: return r.nInstance < m_vNameIndex.size() ? m_vNameIndex[r.nInstance] : nCount;
            case kShowPairType: return m_pEmbedded ? m_pEmbedded->m_nTypeIndex : nCount;
            default: return nCount;
            }
        },
        [&](const VL_BINDING& r) { return GetParameterIndex(r.nGroupId, nGroupInst); });
    m_binds.SetTagCount(kShowLevel, m_pLevelButtons ? m_pLevelButtons->GetNumButtons() : 0);
}

void CADStrip::valueChanged(CControl* pControl)
{
    IVlParams* p = Params();
    if (!pControl || !p)
        return;
    const int32_t nTag = pControl->getTag();
    const CVlBindTable::BOUND* pBound = m_binds.FromTag(nTag);
    if (!pBound || (nTag == kTagName + 1 && !m_bLinked))
        return;
    const VL_BINDING& row = *pBound->pRow;
    const bool bGroupMode = row.nGroupId != 0 && m_bGroupActive && !pControl->getAlt();
    const uint32_t nIndex = bGroupMode ? pBound->nGroupIndex : pBound->nIndex;
    const bool bFader = row.nShow == kShowFader;
    if (bFader) {
        if (pControl->getAlt())
            m_nRingCountdown = 0;
        else if (m_pFaderStrip)
            m_pFaderStrip->HideGrpRing(false);
    }

    float fValue = pControl->getValue();
    if (row.nShow == kShowLevel) {
        const int32_t n = static_cast<int32_t>(m_pLevelButtons->GetNumButtons());
        const int32_t nStep = n - 1 - (nTag - kTagLevel);
        float fGain = 0.0f;
        // The click toggled the button; the marks follow the line step, not the click. Without
        // a readable level there is nothing to step from.
        if (nStep == m_nLineStep || !ReadValue(m_nGainIndex, fGain)) {
            SetLineStep();
            return;
        }
        fValue = fGain + 3.0f * static_cast<float>(nStep - m_nLineStep);
    }

    PARAM_DEF def;
    if (!ReadDef(nIndex, def))
        return;
    if (def.kind == PARAM_KIND_TEXT) {
        auto* pEdit = dynamic_cast<CTextLabel*>(pControl);
        if (!(row.nXform & kXfText) || !pEdit)
            return;
        std::wstring sText = CConversions::Char2VlString(pEdit->getText());
        WriteParam(p, nIndex, 0.0f, &sText);
        return;
    }

    // The line fader trims around the current 3 dB step.
    float fType = 0.0f;
    if ((row.nXform & kXfFaderLaw) && !bGroupMode && ReadValue(m_nTypeIndex, fType) && fType < 0.5f)
        fValue = 3.0f * static_cast<float>(m_nLineStep) + def.min + std::min(m_fTrimUpper - def.step, fValue);
    fValue = BindTransform(row, fValue, def);
    if (row.nXform & kXfEcho)
        pControl->setValue(fValue);
    if (bFader && bGroupMode) {
        // The group gain moves every member by the same amount: write the difference.
        float fOwn = 0.0f;
        if (!ReadValue(m_nGainIndex, fOwn))
            return;
        fValue -= fOwn;
    }
    // Last: the unit's echo may rebuild this strip.
    WriteParam(p, nIndex, fValue);
}

void CADStrip::controlAltButChange(CControl* pControl)
{
    if (!pControl || !m_pFaderStrip)
        return;
    const int32_t nTag = pControl->getTag();
    if (pControl->getAlt() && (nTag == kTagFader || nTag == kTagGainField))
        m_pFaderStrip->HideGrpRing(true);
    else if (nTag == kTagGainField)
        m_pFaderStrip->HideGrpRing(false);
    else if (nTag == kTagFader)
        m_nRingCountdown = 0;
}

void CADStrip::TimerTick()
{
    if (m_nRingCountdown >= 3)
        return;
    if (m_nRingCountdown == 1 && m_pFaderStrip)
        m_pFaderStrip->HideGrpRing(false);
    ++m_nRingCountdown;
}

tVlResult CADStrip::SetPpm(uint32_t k, float fLevel, float fLevel2)
{
    if (m_pFaderStrip && m_bHasMeter && k < m_pFaderStrip->GetNumMeters())
        m_pFaderStrip->SetPpm(k, fLevel, fLevel2);
    return 0;
}

// ------------------------------------------------------------------------------ unit changes

void CADStrip::ShowChange(const VL_BINDING& row, uint32_t reason, uint32_t index, float value,
                          const std::wstring* text)
{
    IVlParams* p = Params();
    PARAM_DEF def;
    switch (row.nShow) {
    case kShowFader:
        if (!m_pFaderStrip || !ReadDef(index, def))
            break;
        if (reason == PCR_VALUE || reason == PCR_RANGE) {
            float fType = 0.0f;
            const bool bLine = ReadValue(m_nTypeIndex, fType) && fType < 0.5f;
            if (reason == PCR_VALUE) {
                if (bLine)
                    ShowLineLevel(value, def, false);
                else
                    m_pFaderStrip->SetGain(value, 0, false);
                m_pFaderStrip->SetGainTooltip(p->GetParamLabel(index).c_str(), Narrow(def.unit).c_str());
                if (CTooltipSupport* pTips = m_pFrame ? m_pFrame->getTooltipSupport() : nullptr)
                    pTips->updateTooltip();
            } else if (bLine)
                SetLineClamp(def);
            else
                m_pFaderStrip->SetSliderClamp(def.usableMin, def.usableMax);
        }
        break;
    case kShowName:
        if (text && (reason == PCR_VALUE || reason == PCR_RANGE) && m_pFaderStrip)
            m_pFaderStrip->SetChanName(row.nSlot, *text);
        break;
    case kShowLed1:
        if (m_pFaderStrip)
            m_pFaderStrip->SetLed1(0, value > 0.5f);
        break;
    case kShowLed2:
        if (m_pFaderStrip)
            m_pFaderStrip->SetLed2(value > 0.5f);
        break;
    case kShowSwitch: UpdateButton(m_pSwitchRow, row.nSlot, reason, index, value); break;
    case kShowType: {
        const auto eType = static_cast<uint32_t>(std::max(0, TruncInt(value + 0.5f)));
        SetMode(eType);
        UpdateButton(m_pTypeRow, row.nSlot, reason, index, static_cast<float>(eType));
        break;
    }
    case kShowPairType:
        // Both halves of a pair may share one input-type parameter.
        UpdateButton(m_pTypeRow, row.nSlot, reason, index,
                     static_cast<float>(std::max(0, TruncInt(value + 0.5f))));
        break;
    case kShowLink: UpdateButton(m_pTypeRow, row.nSlot, reason, index, value); break;
    case kShowDelay:
        if (m_pDelayKnob)
            m_pDelayKnob->SetValue(value, 0, false);
        break;
    case kShowGroup:
        if (m_pGroupMenu) {
            m_pGroupMenu->setValue(value);
            m_pGroupMenu->setDirty(true);
        }
        SetGrpRing(static_cast<uint32_t>(std::max(0, TruncInt(value))));
        ResolveBindings();
        break;
    default: break;
    }
}

void CADStrip::UpdateButton(CButArr* pRow, uint32_t nButton, uint32_t reason, uint32_t index, float value)
{
    if (!pRow || !pRow->GetButton(nButton))
        return;
    if (reason == PCR_CAPS)
        pRow->SetButtonAvail(static_cast<int32_t>(nButton), IsAvailable(index, value));
    if (reason == PCR_VALUE || reason == PCR_RANGE || reason == PCR_CAPS)
        pRow->SetButtonVal(nButton, value);
}

PARAM_RESULT CADStrip::ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                                    float value, std::wstring* text)
{
    if (!pUnit || pUnit != m_pUnit)
        return 0;
    if (bEnableChange) {
        EnableGroup(pUnit->IsEnabled());
        return 0;
    }
    IVlParams* p = Params();
    if (!p)
        return PR_BAD_INDEX;

    m_binds.ForIndex(index,
                     [&](const CVlBindTable::BOUND& b) { ShowChange(*b.pRow, reason, index, value, text); });
    return 0;
}
