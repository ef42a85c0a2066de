// What the AD strip's controls write, and how the unit's changes reach them.
#include "gui/ad/ADStrip.h"

#include <algorithm>
#include <cmath>

#include "gui/kit/VlParamEdit.h"
#include "gui/model/UnitMan.h"
#include "gui/section/VlSectionHost.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

// ------------------------------------------------------------------------------ user input

bool CADStrip::IsGroupMode(const CControl* pControl) const
{
    float g = 0.0f, t = 0.0f;
    if (!pControl || pControl->getAlt() || !ReadValue(m_nGroupIndex, g) || g <= 0.0f)
        return false;
    return ReadValue(m_nTypeIndex, t) &&
           (TruncInt(t + 0.5f) == INPUT_MIC || TruncInt(t + 0.5f) == INPUT_INST);
}

void CADStrip::valueChanged(CControl* pControl)
{
    IVlParams* p = Params();
    if (!pControl || !p)
        return;
    const int32_t nTag = pControl->getTag();
    const bool bGroupMode = IsGroupMode(pControl);
    float g = 0.0f;
    ReadValue(m_nGroupIndex, g);
    const uint32_t nGroupInst = g >= 1.0f ? static_cast<uint32_t>(TruncInt(g)) - 1 : 0;

    uint32_t nIndex = p->GetNumberParams();
    bool bRefresh = false;
    bool bFader = false;
    bool bText = false;
    bool bLevel = false;
    if (nTag == kTagFader || nTag == kTagGainField) {
        bFader = true;
        bRefresh = nTag == kTagGainField;
        nIndex = bGroupMode ? GetParameterIndex(kPidAdGroupGain, nGroupInst) : m_nGainIndex;
        if (pControl->getAlt())
            m_nRingCountdown = 0;
        else if (m_pFaderStrip)
            m_pFaderStrip->HideGrpRing(false);
    } else if (nTag == kTagName || (nTag == kTagName + 1 && m_bLinked)) {
        const auto k = static_cast<uint32_t>(nTag - kTagName);
        if (k >= m_vNameIndex.size())
            return;
        nIndex = m_vNameIndex[k];
        bText = true;
    } else if (nTag == kTagPhantom)
        nIndex = m_nPhantomIndex;
    else if (nTag == kTagLowCut)
        nIndex = m_nLowCutIndex;
    else if (nTag == kTagPhase)
        nIndex = m_nPhaseIndex;
    else if (nTag == kTagMute)
        nIndex = bGroupMode ? GetParameterIndex(kPidAdGroupMute, nGroupInst) : m_nMuteIndex;
    else if (nTag == kTagInputType)
        nIndex = m_nTypeIndex;
    else if (nTag == kTagLink)
        nIndex = m_nLinkIndex;
    else if (nTag == kTagDelay || nTag == kTagDelayField) {
        nIndex = m_nDelayIndex;
        bRefresh = nTag == kTagDelayField;
    } else if (nTag == kTagGroup)
        nIndex = m_nGroupIndex;
    else if (m_pLevelButtons && nTag >= kTagLevel &&
             nTag < kTagLevel + static_cast<int32_t>(m_pLevelButtons->GetNumButtons())) {
        bLevel = true;
        nIndex = m_nGainIndex;
    } else
        return;

    float fValue = pControl->getValue();
    if (bLevel) {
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
        if (!bText || !pEdit)
            return;
        std::wstring sText = CConversions::Char2VlString(pEdit->getText());
        p->SetParam(nIndex, 0.0f, &sText, 0, false, false, 0, false, false);
        return;
    }

    float fType = 0.0f;
    if (nTag == kTagFader && !bGroupMode && ReadValue(m_nTypeIndex, fType) && fType < 0.5f)
        fValue = 3.0f * static_cast<float>(m_nLineStep) + def.min + std::min(m_fTrimUpper - def.step, fValue);
    if (def.step != 0.0f)
        fValue = std::round(fValue / def.step) * def.step;
    fValue = ClampToUsable(fValue, def);
    if (bRefresh)
        pControl->setValue(fValue);
    if (bFader && bGroupMode) {
        // The group gain moves every member by the same amount: write the difference.
        float fOwn = 0.0f;
        if (!ReadValue(m_nGainIndex, fOwn))
            return;
        fValue -= fOwn;
    }
    // Last: the unit's echo may rebuild this strip.
    p->SetParam(nIndex, fValue, nullptr, 0, false, false, 0, false, false);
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

    PARAM_DEF def;
    if (index == m_nGainIndex && m_pFaderStrip && ReadDef(index, def)) {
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
        } else if (reason == PCR_RANGE) {
            if (bLine)
                SetLineClamp(def);
            else
                m_pFaderStrip->SetSliderClamp(def.usableMin, def.usableMax);
        }
    }

    if (text && (reason == PCR_VALUE || reason == PCR_RANGE) && m_pFaderStrip)
        for (uint32_t k = 0; k < m_vNameIndex.size(); ++k)
            if (m_vNameIndex[k] == index)
                m_pFaderStrip->SetChanName(k, *text);

    if (m_pFaderStrip && index == m_nOverloadIndex)
        m_pFaderStrip->SetLed1(0, value > 0.5f);
    if (m_pFaderStrip && index == m_nSignalIndex)
        m_pFaderStrip->SetLed2(value > 0.5f);

    if (index == m_nPhantomIndex)
        UpdateButton(m_pSwitchRow, 0, reason, index, value);
    if (index == m_nLowCutIndex)
        UpdateButton(m_pSwitchRow, 1, reason, index, value);
    if (index == m_nPhaseIndex)
        UpdateButton(m_pSwitchRow, 2, reason, index, value);
    if (index == m_nMuteIndex)
        UpdateButton(m_pSwitchRow, 3, reason, index, value);
    if (index == m_nTypeIndex) {
        const auto eType = static_cast<uint32_t>(std::max(0, TruncInt(value + 0.5f)));
        SetMode(eType);
        UpdateButton(m_pTypeRow, 0, reason, index, static_cast<float>(eType));
    }
    // Both halves of a pair may share one input-type parameter.
    if (m_pEmbedded && index == m_pEmbedded->m_nTypeIndex)
        UpdateButton(m_pTypeRow, 2, reason, index, static_cast<float>(std::max(0, TruncInt(value + 0.5f))));
    if (index == m_nLinkIndex)
        UpdateButton(m_pTypeRow, 1, reason, index, value);

    if (index == m_nDelayIndex && m_pDelayKnob)
        m_pDelayKnob->SetValue(value, 0, false);
    if (index == m_nGroupIndex) {
        if (m_pGroupMenu) {
            m_pGroupMenu->setValue(value);
            m_pGroupMenu->setDirty(true);
        }
        SetGrpRing(static_cast<uint32_t>(std::max(0, TruncInt(value))));
    }
    return 0;
}
