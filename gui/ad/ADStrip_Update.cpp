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

std::span<const VL_BINDING> CADStrip::Bindings()
{
    // clang-format off
    static constexpr VL_BINDING kAdBindings[] = {
        {.nTag = kTagFader, .nTags = 1, .id = kPidMicGain, .eInst = kBindInstStrip, .nXform = kXfFaderLaw | kXfStep | kXfClamp, .nShow = kShowFader, .nGroupId = kPidAdGroupGain},
        {.nTag = kTagGainField, .nTags = 1, .id = kPidMicGain, .eInst = kBindInstStrip, .nXform = kXfStep | kXfClamp | kXfEcho, .eDir = kBindToUnit, .nShow = kShowFader, .nGroupId = kPidAdGroupGain},
        {.nTag = kTagName, .nTags = 1, .id = kPidInChannelName, .eInst = kBindInstStrip, .nXform = kXfText | kXfStep | kXfClamp, .nShow = kShowName},
        {.nTag = kTagName + 1, .nTags = 1, .id = kPidInChannelName, .eInst = kBindInstStrip, .nInstance = 1, .nXform = kXfText | kXfStep | kXfClamp, .nShow = kShowName, .nSlot = 1},
        {.id = kPidAdOverload, .eInst = kBindInstChannel, .eDir = kBindFromUnit, .nShow = kShowLed1},
        {.id = kPidAdSignal, .eInst = kBindInstChannel, .eDir = kBindFromUnit, .nShow = kShowLed2},
        {.nTag = kTagPhantom, .nTags = 1, .id = kPidPhantomPower, .eInst = kBindInstPerPair, .nXform = kXfStep | kXfClamp, .nShow = kShowSwitch},
        {.nTag = kTagLowCut, .nTags = 1, .id = kPidLowCut, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp, .nShow = kShowSwitch, .nSlot = 1},
        {.nTag = kTagPhase, .nTags = 1, .id = kPidPhaseInversion, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp, .nShow = kShowSwitch, .nSlot = 2},
        {.nTag = kTagMute, .nTags = 1, .id = kPidAdMute, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp, .nShow = kShowSwitch, .nSlot = 3, .nGroupId = kPidAdGroupMute},
        {.nTag = kTagInputType, .nTags = 1, .id = kPidAdInput, .eInst = kBindInstPerPair, .nXform = kXfStep | kXfClamp, .nShow = kShowType},
        {.id = kPidAdInput, .eInst = kBindInstStrip, .eDir = kBindFromUnit, .nShow = kShowPairType, .nSlot = 2},
        {.nTag = kTagLink, .nTags = 1, .id = kPidAdLinkMode, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp, .nShow = kShowLink, .nSlot = 1},
        {.nTag = kTagDelay, .nTags = 1, .id = kPidAdDelay, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp, .nShow = kShowDelay},
        {.nTag = kTagDelayField, .nTags = 1, .id = kPidAdDelay, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp | kXfEcho, .eDir = kBindToUnit, .nShow = kShowDelay},
        {.nTag = kTagGroup, .nTags = 1, .id = kPidAdGroup, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp, .nShow = kShowGroup},
        {.nTag = kTagLevel, .id = kPidLineClipLevel, .eInst = kBindInstStrip, .nXform = kXfStep | kXfClamp, .eDir = kBindToUnit, .nShow = kShowLevel},
    };
    // clang-format on
    return kAdBindings;
}

// Works out the flat parameter index of every binding row, and the index of its group parameter,
// from the current input type, the chosen group and the embedded strip. ShowChange runs it again
// whenever the group changes, so that gain and mute write to the new target from then on.
void CADStrip::ResolveBindings()
{
    IVlParams* p = Params();
    if (!p)
        return;
    const uint32_t nCount = p->GetNumberParams();
    float g = 0.0f, t = 0.0f;
    // The group counts as chosen only when it can be read and is above 0. An unreadable type
    // yields -1, which keeps group mode off.
    const bool bGroup = ReadValue(m_nGroupIndex, g) && g > 0.0f;
    const int32_t nType = ReadValue(m_nTypeIndex, t) ? TruncInt(t + 0.5f) : -1;
    // The type is rounded before the check, so 1.4 gives Mic and 1.6 gives Inst.
    m_bGroupActive = bGroup && (nType == INPUT_MIC || nType == INPUT_INST);
    // Group values from 1 up map to instance g - 1, so group 3 uses instance 2. Anything below 1
    // falls back to instance 0.
    const uint32_t nGroupInst = g >= 1.0f ? static_cast<uint32_t>(TruncInt(g)) - 1 : 0;

    m_binds.Resolve(
        [&](const VL_BINDING& r) -> uint32_t {
            // Rows per channel use this strip's local channel, and rows per pair use InstanceOf.
            // The remaining kinds take their index from the show kind below.
            switch (r.eInst) {
            case kBindInstChannel: return GetParameterIndex(r.id, m_nLocalChan);
            case kBindInstPerPair: return GetParameterIndex(r.id, InstanceOf(r.id));
            case kBindInstStrip:
            case kBindInstTag:
            case kBindInstNone:
            case kBindInstBlock: break;
            }
            // The gain follows the input type, the names the link, the pair's type the layout.
            switch (r.nShow) {
            case kShowFader:
            case kShowLevel: return m_nGainIndex;
            // Name rows 0 and 1 pick the stored name indices. A row beyond them gets the parameter
            // count, which stands for an absent parameter.
            case kShowName: return r.nInstance < m_vNameIndex.size() ? m_vNameIndex[r.nInstance] : nCount;
            // Without an embedded right strip, the pair's type row has no parameter.
            case kShowPairType: return m_pEmbedded ? m_pEmbedded->m_nTypeIndex : nCount;
            default: return nCount;
            }
        },
        [&](const VL_BINDING& r) { return GetParameterIndex(r.nGroupId, nGroupInst); });
    // The level row's tag count follows the number of level buttons, or is zero when there are
    // none.
    m_binds.SetTagCount(kShowLevel, m_pLevelButtons ? m_pLevelButtons->GetNumButtons() : 0);
}

// Finds the control's binding row by tag and writes the parameter. The second name field is
// ignored unless the pair is linked. A row with a group parameter writes the group's value while a
// group is active, unless the alternate modifier is held.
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
    // A fader move with the modifier held restarts the countdown, so TimerTick brings the group
    // ring back. Without the modifier, the ring is shown at once.
    if (bFader) {
        if (pControl->getAlt())
            m_nRingCountdown = 0;
        else if (m_pFaderStrip)
            m_pFaderStrip->HideGrpRing(false);
    }

    float fValue = pControl->getValue();
    if (row.nShow == kShowLevel) {
        const int32_t n = static_cast<int32_t>(m_pLevelButtons->GetNumButtons());
        // Level buttons count down: with 4 buttons, tag kTagLevel + 0 is step 3.
        const int32_t nStep = n - 1 - (nTag - kTagLevel);
        float fGain = 0.0f;
        // The click toggled the button; the marks follow the line step, not the click. Without
        // a readable level there is nothing to step from.
        if (nStep == m_nLineStep || !ReadValue(m_nGainIndex, fGain)) {
            SetLineStep();
            return;
        }
        // Each step is worth 3 dB from the current level. At step 1 with gain 10, choosing step 3
        // writes 10 + 3 * 2 = 16.
        fValue = fGain + 3.0f * static_cast<float>(nStep - m_nLineStep);
    }

    PARAM_DEF def;
    // The definition belongs to the chosen target, so in group mode it is the group parameter's.
    if (!ReadDef(nIndex, def))
        return;
    // Text parameters are written only from rows marked kXfText whose control is a CTextLabel. The
    // value passed is 0 and the text carries the content.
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
    // This applies only to the fader row (kXfFaderLaw) outside group mode, while the type rounds
    // to Line. The fader is a trim capped at m_fTrimUpper minus one parameter step. With step 8,
    // min 0, step size 0.5 and fader 2.0, the value becomes 24 + 0 + min(1.0, 2.0) = 25.
    if ((row.nXform & kXfFaderLaw) && !bGroupMode && ReadValue(m_nTypeIndex, fType) && fType < 0.5f)
        fValue = 3.0f * static_cast<float>(m_nLineStep) + def.min + std::min(m_fTrimUpper - def.step, fValue);
    fValue = BindTransform(row, fValue, def);
    // Echo rows, the gain and delay fields, show the value after rounding and clamping.
    if (row.nXform & kXfEcho)
        pControl->setValue(fValue);
    if (bFader && bGroupMode) {
        // The group gain moves every member by the same amount: write the difference.
        float fOwn = 0.0f;
        if (!ReadValue(m_nGainIndex, fOwn))
            return;
        // If the own gain is 6 and the fader asks for 9, the group receives 3.
        fValue -= fOwn;
    }
    // Last: the unit's echo may rebuild this strip.
    WriteParam(p, nIndex, fValue);
}

// Holding the modifier on the fader or gain field hides the group ring. Releasing it on the field
// shows the ring again at once. Releasing it on the fader restarts the countdown.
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

// After a reset to 0, the ring comes back on the second call. The count then stops at 3 until it
// is reset again.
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
    // Meter indices outside the fader strip's meters, or a strip without a meter, are ignored.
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
    // Shows a unit change on the control that the row names. Reasons a case does not handle leave
    // that control unchanged.
    switch (row.nShow) {
    case kShowFader:
        if (!m_pFaderStrip || !ReadDef(index, def))
            break;
        // A value change moves the fader and refreshes its tooltip. A range change only moves the
        // fader's clamp.
        if (reason == PCR_VALUE || reason == PCR_RANGE) {
            float fType = 0.0f;
            // Line is type 0, so any type value below 0.5 counts as Line.
            const bool bLine = ReadValue(m_nTypeIndex, fType) && fType < 0.5f;
            if (reason == PCR_VALUE) {
                if (bLine)
                    ShowLineLevel(value, def, false);
                else
                    m_pFaderStrip->SetGain(value, 0, false);
                m_pFaderStrip->SetGainTooltip(p->GetParamLabel(index).c_str(), Narrow(def.unit).c_str());
                // Refreshing the tooltip lets one that is already open show the new label.
                if (CTooltipSupport* pTips = m_pFrame ? m_pFrame->getTooltipSupport() : nullptr)
                    pTips->updateTooltip();
            } else if (bLine)
                SetLineClamp(def);
            else
                m_pFaderStrip->SetSliderClamp(def.usableMin, def.usableMax);
        }
        break;
    case kShowName:
        // The row's slot chooses which of the two name fields receives the text.
        if (text && (reason == PCR_VALUE || reason == PCR_RANGE) && m_pFaderStrip)
            m_pFaderStrip->SetChanName(row.nSlot, *text);
        break;
    case kShowLed1:
        // LEDs light for any value above 0.5.
        if (m_pFaderStrip)
            m_pFaderStrip->SetLed1(0, value > 0.5f);
        break;
    case kShowLed2:
        if (m_pFaderStrip)
            m_pFaderStrip->SetLed2(value > 0.5f);
        break;
    case kShowSwitch: UpdateButton(m_pSwitchRow, row.nSlot, reason, index, value); break;
    case kShowType: {
        // The type is rounded and never negative: 1.6 gives Inst and -0.7 gives Line. The mode is
        // set before the button so the fader strip matches the new type.
        const auto eType = static_cast<uint32_t>(std::max(0, TruncInt(value + 0.5f)));
        SetMode(eType);
        UpdateButton(m_pTypeRow, row.nSlot, reason, index, static_cast<float>(eType));
        break;
    }
    // Slot 2 of the type row shows the embedded right channel's type.
    case kShowPairType:
        // Both halves of a pair may share one input-type parameter.
        UpdateButton(m_pTypeRow, row.nSlot, reason, index,
                     static_cast<float>(std::max(0, TruncInt(value + 0.5f))));
        break;
    // The link button is slot 1 of the type row.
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
        // Negative values become 0, which hides the ring.
        SetGrpRing(static_cast<uint32_t>(std::max(0, TruncInt(value))));
        // The new group decides where gain and mute write.
        ResolveBindings();
        break;
    default: break;
    }
}

// Does nothing if the row has no button at that slot. A caps change updates availability and then
// the value. Value and range changes set only the value, and other reasons leave the button alone.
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
    // Changes from another unit are ignored and still return 0.
    if (!pUnit || pUnit != m_pUnit)
        return 0;
    if (bEnableChange) {
        // An enable change only enables or disables the whole strip.
        EnableGroup(pUnit->IsEnabled());
        return 0;
    }
    IVlParams* p = Params();
    if (!p)
        return PR_BAD_INDEX;

    // One index can feed several rows. The gain, for instance, drives both the fader and the gain
    // field, so each of them shows the change.
    m_binds.ForIndex(index,
                     [&](const CVlBindTable::BOUND& b) { ShowChange(*b.pRow, reason, index, value, text); });
    return 0;
}
