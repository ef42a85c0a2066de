// What the monitor strip's controls write, and how the strip follows the profile's
// notifications. A write does not redraw the strip: the profile's answer does, except for the
// controls that echo (they read the stored value back at once) and the pane button.
#include <algorithm>
#include <cstdlib>

#include "gui/kit/VlGuiSliders.h"
#include "gui/kit/VlParamEdit.h"
#include "gui/model/UnitMan.h"
#include "gui/monitor/MonCommon.h"
#include "gui/monitor/MonStrip.h"
#include "gui/section/VlSectionHost.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

std::span<const VL_BINDING> CMonStrip::Bindings()
{
    // clang-format off
    // A button of a group element carries the element's flat index in its tag; a mix strip's fader
    // and its "on" button (which shows the source as off) add kTagConvert.
    static constexpr VL_BINDING kRows[] = {
        {.nTag = kTagFader, .nTags = 1, .id = kPidMonSpeakerLevel, .eInst = kBindInstChannel, .nXform = kXfFaderLaw | kXfStep | kXfClamp, .nShow = kShowLevel},
        {.nTag = kTagGain, .nTags = 1, .id = kPidMonSpeakerLevel, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp | kXfEchoStored, .eDir = kBindToUnit, .nShow = kShowLevel},
        {.nTag = kTagDelay, .nTags = 1, .id = kPidMonDelayTime, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp, .nShow = kShowDelay},
        {.nTag = kTagDelay + 1, .nTags = 1, .id = kPidMonDelayTime, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp | kXfEchoStored, .eDir = kBindToUnit, .nShow = kShowDelay},
        {.nTag = kTagDelay + 2, .nTags = 1, .id = kPidMonDelayEnable, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp | kXfEchoStored, .nShow = kShowDelayEn},
        {.nTag = kTagMode + 2, .nTags = 1, .id = kPidMonShowSrcMix, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp, .nShow = kShowMix},
        {.nTag = kTagFunction, .nTags = 1, .id = kPidMonDimSpeakers, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp | kXfEchoStored, .nShow = kShowFunction},
        {.nTag = kTagFunction + 1, .nTags = 1, .id = kPidMonMuteSpeakers, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp | kXfEchoStored, .nShow = kShowFunction, .nSlot = 1},
        {.nTag = kTagFunction + 2, .nTags = 1, .id = kPidMonReferenceLock, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp | kXfEchoStored, .nShow = kShowRefLock, .nSlot = 2},
        {.nTag = static_cast<int32_t>(kTagIndex), .nTags = kTagConvert, .eInst = kBindInstTag, .nXform = kXfStep | kXfClamp | kXfEchoStored, .eDir = kBindToUnit, .nShow = kShowElement},
        {.nTag = static_cast<int32_t>(kTagIndex | kTagConvert), .nTags = kTagConvert, .id = kPidMonElementLevel, .eInst = kBindInstTag, .nXform = kXfFaderLaw | kXfStep | kXfClamp, .eDir = kBindToUnit, .nShow = kShowElement},
        {.nTag = static_cast<int32_t>(kTagIndex | kTagConvert), .nTags = kTagConvert, .id = kPidMonElementActive, .eInst = kBindInstTag, .nXform = kXfInvert | kXfStep | kXfClamp, .eDir = kBindToUnit, .nShow = kShowElement},
        {.nTag = kTagFunction + 3, .nTags = 1, .eInst = kBindInstNone, .eDir = kBindToUnit, .nShow = kActPane},
        {.nTag = kTagSetName, .nTags = 1, .eInst = kBindInstNone, .eDir = kBindToUnit, .nShow = kActRenameSet},
        {.nTag = kTagMonName, .nTags = 1, .eInst = kBindInstNone, .eDir = kBindToUnit, .nShow = kActRenameMonitor},
        {.nTag = kTagSourceName, .nTags = 0xFF, .eInst = kBindInstNone, .eDir = kBindToUnit, .nShow = kActRenameSource},
        {.nTag = kTagMode, .nTags = 1, .eInst = kBindInstNone, .eDir = kBindToUnit, .nShow = kActSummed},
        {.nTag = kTagMode + 1, .nTags = 1, .eInst = kBindInstNone, .eDir = kBindToUnit, .nShow = kActSumAll},
    };
    // clang-format on
    return kRows;
}

void CMonStrip::ResolveBindings(bool bMonitor)
{
    // Only channel rows get a flat index, through IndexOf of the row's parameter ID. Tag rows take
    // their index from the control's tag when it is written, and rows without a parameter have no
    // index. With bMonitor false, every row stays at ~0u. MonParamChanged then finds no bound row
    // and goes on to the element buttons.
    m_binds.Resolve(
        [&](const VL_BINDING& r) { return bMonitor && r.eInst == kBindInstChannel ? IndexOf(r.id) : ~0u; },
        [](const VL_BINDING&) { return ~0u; });
}

uint32_t CMonStrip::BoundIndex(uint32_t nShow, uint32_t nSlot) const
{
    // Answers the index of the row for that show kind and slot. For example, (kShowFunction, 1)
    // gives the mute row.
    const CVlBindTable::BOUND* b = m_binds.FromShow(nShow, nSlot);
    return b ? b->nIndex : ~0u;
}

float CMonStrip::ControlValue(const VL_BINDING& row, CControl* pControl) const
{
    // Without a fader law, the control's normalised value is written as it stands.
    const float v = pControl->getValue();
    if (!(row.nXform & kXfFaderLaw))
        return v;
    // The level fader follows its strip's law; a mix strip's fader always has one.
    if (row.nShow == kShowLevel)
        return m_pFaderStrip ? m_pFaderStrip->GetGain() : v;
    // A mix strip's fader passes its negated position to CalcFaderValue.
    return CalcFaderValue(-v);
}

void CMonStrip::RenameFromControl(CControl* pControl, int32_t nGroupId)
{
    IVlGroups* g = Groups();
    auto* pField = dynamic_cast<CVlTextEdit*>(pControl);
    // Does nothing for a control that is not a text field, or for a negative ID (no active set or
    // no monitor).
    if (!g || !pField || nGroupId < 0)
        return;
    const char* pText = pField->getText();
    // An empty field is ignored, so clearing a field never blanks a group's name.
    if (!pText || !*pText)
        return;
    const std::wstring sName = CConversions::Char2VlString(pText);
    g->RenameGroup(static_cast<uint32_t>(nGroupId), sName, false);
}

// Handles any control of the strip, after checking that the host, its profile, the parameters and
// the groups are there. The tag picks a binding row, and the offset is the tag minus the row's
// base tag. For example, a source name field tagged kTagSourceName + 3 gives offset 3, the fourth
// source. Rows without a parameter go to Act. Tag rows take the flat index from the offset.
// Channel rows use the index resolved at lay-out.
void CMonStrip::valueChanged(CControl* pControl)
{
    IVlParams* p = Params();
    if (!pControl || !m_pHost || !m_pHost->GetVlProfMan() || !p || !Groups())
        return;
    // The control may go away while its write rebuilds the strip.
    const SharedPointer<CControl> hold(pControl);
    const int32_t nTag = pControl->getTag();
    const CVlBindTable::BOUND* pBound = m_binds.FromTag(nTag);
    if (!pBound)
        return;
    const auto nOffset = static_cast<uint32_t>(nTag - pBound->pRow->nTag);
    if (pBound->pRow->eInst == kBindInstNone) {
        Act(*pBound->pRow, pControl, nOffset);
        return;
    }
    uint32_t nIndex = pBound->nIndex;
    if (pBound->pRow->eInst == kBindInstTag) {
        // Which row of the tag's range depends on the parameter the tag carries.
        nIndex = nOffset;
        PARAM_DEF def;
        if (p->GetParamDef(nIndex, &def) != PR_DONE || !(pBound = m_binds.FromTag(nTag, def.id)))
            return;
    }
    // The write uses the row's transform: step, clamp, fader law or invert, and read-back for
    // echoing rows.
    WriteBound(p, *pBound->pRow, nIndex, ControlValue(*pBound->pRow, pControl), pControl);
}

void CMonStrip::Act(const VL_BINDING& row, CControl* pControl, uint32_t nOffset)
{
    IVlParams* p = Params();
    IVlGroups* g = Groups();
    const float v = pControl->getValue();
    const GROUP_DEF* pSrc = Group(m_nSourceListId);
    // valueChanged has already checked that the parameters and groups exist, so g and p are used
    // here without a check.
    switch (row.nShow) {
    case kActPane: SwitchPane(v > 0.5f); return;
    case kActRenameSet: RenameFromControl(pControl, m_nActiveSetId); return;
    case kActRenameMonitor: RenameFromControl(pControl, m_nMonitorId); return;
    case kActRenameSource:
        // The offset counts source elements, and an offset past the source list is ignored.
        if (pSrc && nOffset < pSrc->numElems)
            RenameFromControl(pControl, static_cast<int32_t>(pSrc->elems[nOffset].ref));
        return;
    case kActSummed:
        if (m_nSourceListId >= 0)
            g->SetGroupMode(static_cast<uint32_t>(m_nSourceListId),
                            v > 0.5f ? GROUP_MODE_SUMMED : GROUP_MODE_SWITCHED, false);
        return;
    case kActSumAll: {
        if (!pSrc || pSrc->numElems == 0)
            return;
        // Only sources that have both an element and a button are written. Buttons with a negative
        // tag are skipped.
        const uint32_t n = std::min(pSrc->numElems, m_pSourceButtons ? m_pSourceButtons->GetNumButtons() : 0);
        for (uint32_t i = 0; i < n; ++i) {
            const auto nButtonTag = static_cast<int32_t>(m_pSourceButtons->GetButtonTag(i));
            if (nButtonTag < 0)
                continue;
            // One processing pass at the last write.
            ::WriteParam(p, static_cast<uint32_t>(nButtonTag) & kIndexMask, 1.0f, nullptr,
                         {.hold = i + 1 < n, .numeric = true});
        }
        return;
    }
    default: return;
    }
}

void CMonStrip::SwitchPane(bool bOpen)
{
    // Opening an open pane, or closing a closed one, changes nothing.
    if (bOpen == m_bPaneOpen)
        return;
    m_bPaneOpen = bOpen;
    // The strip is laid out again for the first active output set. Without an active set only the
    // flag changes, and it takes effect at the next rebuild.
    if (const int32_t nSet = CurrentSet(false); nSet >= 0)
        Rebuild(nSet);
}

int32_t CMonStrip::CurrentSet(bool bLast) const
{
    const GROUP_DEF* pMon = Group(m_nMonitorId);
    int32_t nSet = -1;
    // Output button i stands for the monitor's element i. Its stored value is read at the flat
    // index in its tag. For example, with buttons 0 and 2 on, bLast false answers elems[0].ref and
    // bLast true answers elems[2].ref. The answer is -1 when no button is on.
    for (uint32_t i = 0;
         pMon && i < pMon->numElems && m_pOutputButtons && i < m_pOutputButtons->GetNumButtons(); ++i) {
        float f = 0.0f;
        if (ReadParam(m_pOutputButtons->GetButtonTag(i) & kIndexMask, f) && f > 0.5f) {
            nSet = static_cast<int32_t>(pMon->elems[i].ref);
            if (!bLast)
                break;
        }
    }
    return nSet;
}

void CMonStrip::Rebuild(int32_t nSetId)
{
    // A set that no longer exists (or none, -1) lays out a strip without meters.
    const GROUP_DEF* pSet = Group(nSetId);
    // The controls are laid out for the set's channel count first, then the meter records of the
    // same set are built.
    InitStrip(pSet ? pSet->numElems : 0);
    InitPpm(nSetId);
}

void CMonStrip::MixParamChanged(uint32_t reason, uint32_t index, float value)
{
    // Mix strips exist only while the source mix is shown; otherwise there is nothing to update.
    if (!m_bMixShown || !m_pSourceStrips)
        return;
    IVlParams* p = Params();
    for (uint32_t s = 0; s < m_pSourceStrips->GetNumStrips(); ++s) {
        CVlStrip* pStrip = m_pSourceStrips->GetStrip(s);
        CButArr* pButtons = m_pSourceStrips->GetButtons(s);
        for (uint32_t b = 0; pButtons && b < pButtons->GetNumButtons(); ++b) {
            if ((pButtons->GetButtonTag(b) & kIndexMask) != index)
                continue;
            // Button 0 shows the source as off, so it is pressed when the value is at or below
            // 0.5. For example, 0.0 presses button 0, while other buttons are pressed above 0.5.
            const bool bPressed = b == 0 ? value <= 0.5f : value > 0.5f;
            pButtons->SetButtonVal(b, bPressed ? 1.0f : 0.0f);
            // Only reason 2 re-reads availability. Button 0's availability also enables or
            // disables the whole mix strip and its buttons.
            if (reason == 2) {
                const bool bAvail = Available(index, 0);
                pButtons->SetButtonAvail(static_cast<int32_t>(b), bAvail);
                if (b == 0) {
                    pButtons->EnableGroup(bAvail);
                    if (pStrip)
                        pStrip->EnableGroup(bAvail);
                }
            }
        }
        if (!pStrip)
            continue;
        int32_t nFader = 0, nGain = 0, nPan = 0, nSpare = 0;
        std::vector<int32_t> vNames;
        pStrip->GetTags(nFader, nGain, vNames, nPan, nSpare);
        // The fader and the level field share one parameter, so a match on either sets the gain.
        // The tooltip then follows the parameter's name and unit.
        if ((static_cast<uint32_t>(nFader) & kIndexMask) == index ||
            (static_cast<uint32_t>(nGain) & kIndexMask) == index) {
            pStrip->SetGain(value, 0, false);
            PARAM_DEF def;
            if (p && p->GetParamDef(index, &def) == PR_DONE)
                pStrip->SetGainTooltip(def.name ? WString2String(*def.name).c_str() : "",
                                       def.unit ? WString2String(*def.unit).c_str() : "");
            if (m_pFrame && m_pFrame->getTooltipSupport())
                m_pFrame->getTooltipSupport()->updateTooltip();
        }
        // For the pan, availability is refreshed before the value is set.
        if ((static_cast<uint32_t>(nPan) & kIndexMask) == index) {
            if (reason == 2)
                pStrip->SetPanAvail(Available(index, 0));
            pStrip->SetPan(value, false);
        }
    }
}

void CMonStrip::ShowChange(const VL_BINDING& row, uint32_t reason, uint32_t index, float value)
{
    IVlParams* p = Params();
    switch (row.nShow) {
    case kShowLevel:
        if (!m_pFaderStrip)
            return;
        // Reason 1 re-applies the parameter's definition before the value. Reasons 0 and 1 carry a
        // new value, and every reason refreshes the tooltip.
        if (reason == 1) {
            PARAM_DEF def;
            if (p->GetParamDef(index, &def) == PR_DONE)
                ApplyFaderDef(m_pFaderStrip, def, false);
        }
        if (reason <= 1)
            m_pFaderStrip->SetGain(value, 0, false);
        RefreshLevelTooltip();
        if (m_pFrame && m_pFrame->getTooltipSupport())
            m_pFrame->getTooltipSupport()->updateTooltip();
        return;
    case kShowDelay:
        if (!m_pDelayKnob)
            return;
        // The knob works the same way as the fader: reason 1 re-reads the definition with
        // kDelayDecimals places, and reasons 0 and 1 set the value.
        if (reason == 1)
            ApplyKnobDef(m_pDelayKnob, p, index, kDelayDecimals);
        if (reason <= 1)
            m_pDelayKnob->SetValue(value, 0, false);
        RefreshKnobTooltip(m_pDelayKnob, p, index, m_pFrame);
        return;
    case kShowDelayEn:
        if (reason <= 1 && m_pDelayKnob)
            m_pDelayKnob->SetButton(value > 0.5f);
        return;
    case kShowFunction:
    case kShowRefLock:
        if (m_pFunctionButtons)
            m_pFunctionButtons->SetButtonVal(row.nSlot, value > 0.5f ? 1.0f : 0.0f);
        if (row.nShow == kShowRefLock)
            ApplyGainLock(value > 0.5f);
        return;
    // The mix strips come and go with this parameter, so the strip is laid out again from the
    // first active output set.
    case kShowMix: Rebuild(CurrentSet(false)); return;
    default: return;
    }
}

PARAM_RESULT CMonStrip::MonParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text)
{
    IVlParams* p = Params();
    if (!m_pHost || !m_pHost->GetVlProfMan() || !p || !Groups())
        return PR_BAD_INDEX;
    bool bShown = false;
    // A change that a bound row shows is handled only there. Element buttons, mix strips and the
    // pane never see it.
    m_binds.ForIndex(index, [&](const CVlBindTable::BOUND& b) {
        bShown = true;
        ShowChange(*b.pRow, reason, index, value);
    });
    if (bShown)
        return PR_DONE;

    MixParamChanged(reason, index, value);
    const auto showIn = [&](CButArr* pArr, bool bAvail) {
        uint32_t i = 0;
        // Element buttons are found by their tag, index | kTagIndex. Only source buttons refresh
        // their availability on reason 2.
        if (!pArr || !pArr->GetButtonIndex(i, static_cast<int32_t>(index | kTagIndex)))
            return false;
        pArr->SetButtonVal(i, value > 0.5f ? 1.0f : 0.0f);
        if (bAvail && reason == 2)
            pArr->SetButtonAvail(static_cast<int32_t>(i), Available(index, 0));
        return true;
    };
    showIn(m_pSourceButtons, true);
    // True only when the index belongs to an output button and the new value turns it on.
    const bool bOutputOn = showIn(m_pOutputButtons, false) && value > 0.5f;
    showIn(m_pFoldDownButtons, false);
    showIn(m_pSpeakerButtons, false);

    // A source's feed changed: a source monitor's active output, or an element of a source set.
    const GROUP_DEF* pSrc = Group(m_nSourceListId);
    PARAM_DEF def;
    if (pSrc && p->GetParamDef(index, &def) == PR_DONE && def.id == kPidMonElementActive) {
        // The upper 16 bits of the element's channel are compared with each source's group. A
        // match means a source monitor changed its output, or a source set changed an element, so
        // that source's channels may differ.
        const uint32_t nOwner = def.channel >> 16;
        for (uint32_t i = 0; i < pSrc->numElems; ++i) {
            if (pSrc->elems[i].ref == nOwner) {
                Rebuild(CurrentSet(false));
                return PR_DONE;
            }
        }
    }
    if (bOutputOn) {
        // A newly switched-on output takes the last output set reading on, where the other
        // rebuilds use the first.
        Rebuild(CurrentSet(true));
        return PR_DONE;
    }
    if (m_pPane)
        m_pPane->MonParamChanged(reason, index, value, text);
    return PR_DONE;
}

tVlResult CMonStrip::GroupChanged(uint32_t reason, int32_t nGroupId, int32_t /*nElement*/)
{
    IVlGroups* g = Groups();
    if (!m_pHost || !m_pSourceButtons || !m_pModeButtons || nGroupId < 0 || !m_pHost->GetVlProfMan() || !g ||
        !Params())
        return 0x80070005;
    const GROUP_DEF* G = Group(nGroupId);
    if (!G)
        return VL_OK;
    // 1. A list of this monitor made after the strip.
    if (G->num == m_nMonitorNum && G->type == GROUP_TYPE_FOLDDOWNS)
        m_nFoldDownListId = nGroupId;
    else if (G->num == m_nMonitorNum && G->type == GROUP_TYPE_SOURCES)
        m_nSourceListId = nGroupId;
    const GROUP_DEF* pSrc = Group(m_nSourceListId);

    // 2. Names.
    if (reason == GRP_CHANGED_NAME) {
        const std::string sName = G->name ? WString2String(*G->name) : std::string();
        // A monitor rename changes the header text only. A rename of the source list itself shows
        // nowhere.
        if (nGroupId == m_nMonitorId) {
            if (m_pHeader && G->name)
                m_pHeader->SetLabelText(sName.c_str());
            return VL_OK;
        }
        if (nGroupId == m_nSourceListId)
            return VL_OK;
        const auto rename = [&](CButArr* pArr, const GROUP_DEF* pList, bool bMix) {
            // Each element that refers to the renamed group gets the new text on its button.
            // Sources also rename their mix strip while one is shown.
            for (uint32_t i = 0; pArr && pList && i < pList->numElems; ++i) {
                if (pList->elems[i].ref != static_cast<uint32_t>(nGroupId))
                    continue;
                pArr->SetButtonText(static_cast<int32_t>(i), sName.c_str(), nullptr);
                if (bMix && m_bMixShown && G->name)
                    m_pSourceStrips->SetChanName(i, *G->name);
            }
        };
        rename(m_pSourceButtons, pSrc, true);
        rename(m_pOutputButtons, Group(m_nMonitorId), false);
        rename(m_pFoldDownButtons, Group(m_nFoldDownListId), false);
        return VL_OK;
    }
    // 3. The source mode.
    if (reason == GRP_CHANGED_MODE && nGroupId == m_nSourceListId) {
        const bool bSummed = G->mode == GROUP_MODE_SUMMED;
        // Button 0 shows the summed mode, and the "All" button is available only while the list is
        // summed.
        m_pModeButtons->SetButtonVal(0, bSummed ? 1.0f : 0.0f);
        m_pModeButtons->SetButtonAvail(1, bSummed);
        return VL_OK;
    }
    // 4. Structure.
    bool bRebuild = false, bMeters = false;
    if ((reason & (GRP_CHANGED_COUNT | GRP_CHANGED_ELEMENT)) && pSrc) {
        for (uint32_t i = 0; i < pSrc->numElems; ++i) {
            const GROUP_DEF* pRef = Group(static_cast<int32_t>(pSrc->elems[i].ref));
            // A source is hit when it is the changed input set, or when it is a monitor whose
            // active element refers to the changed group.
            bool bHit =
                pSrc->elems[i].ref == static_cast<uint32_t>(nGroupId) && G->type == GROUP_TYPE_INPUT_SET;
            for (uint32_t j = 0; !bHit && pRef && pRef->type == GROUP_TYPE_MONITOR && j < pRef->numElems; ++j)
                bHit = pRef->elems[j].ref == static_cast<uint32_t>(nGroupId) && ElementActive(pRef->elems[j]);
            if (bHit) {
                // A count change lays the strip out again and an element change rebuilds only the
                // meters. When both bits are set, the rebuild covers the meters too.
                bRebuild = (reason & GRP_CHANGED_COUNT) != 0;
                bMeters = (reason & GRP_CHANGED_ELEMENT) != 0;
                break;
            }
        }
    }
    int32_t nActive = -1;
    if (const GROUP_DEF* pMon = Group(m_nMonitorId)) {
        // The first active output set is used. A change of the monitor, its source list or that
        // set always lays out again.
        nActive = ActiveSetOf(pMon, false);
        if (nGroupId == m_nMonitorId || nGroupId == m_nSourceListId || (nActive >= 0 && nGroupId == nActive))
            bRebuild = true;
    }
    // A fold-down change also needs a new lay-out.
    if (nGroupId == m_nFoldDownListId)
        bRebuild = true;
    if (bRebuild)
        Rebuild(nActive);
    else if (bMeters)
        InitPpm(nActive);
    return VL_OK;
}

void CMonStrip::SetMonUnit(CUnitMan* pUnit)
{
    // A null unit leaves the strip without a unit for its meters until a new one is set.
    m_pMonUnit = pUnit;
    // The pane's curves follow the sample rate of the strip's unit.
    if (m_pPane)
        m_pPane->SetMonUnit(pUnit);
}

PARAM_RESULT CMonStrip::ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                                     float value, std::wstring* text)
{
    // Changes of any other unit are accepted and ignored.
    if (!pUnit || pUnit != m_pMonUnit)
        return PR_DONE;
    if (bEnableChange) {
        // An enable change of the monitor unit only enables or disables the whole strip.
        EnableGroup(pUnit->IsEnabled());
        return PR_DONE;
    }
    if (m_pPane)
        m_pPane->ParamChanged(pUnit, false, reason, index, value, text);
    return PR_DONE;
}
