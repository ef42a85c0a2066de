/*
 * Gets the main profile's parameters and groups from a section host, and sets up knob and fader
 * views from a parameter's definition. Each lookup returns null as soon as the host or its profile
 * manager is missing, so callers only test the final pointer. CMonPanel keeps every member group
 * pinned to the top-left corner of its background. StepDecimals turns a step size into a number of
 * decimals.
 */
#include "gui/monitor/MonCommon.h"

#include <cmath>
#include <string>

#include "gui/section/VlSectionHost.h"
#include "shared/CConversions.h"

IVlParams* MonProfParams(IVlSectionHost* pHost)
{
    // A null host or a missing profile manager both end in a null result; the main profile is the
    // only one consulted.
    IVlProfMan* pProf = pHost ? pHost->GetVlProfMan() : nullptr;
    return pProf ? pProf->GetProfParams(VL_PROFILE_MAIN) : nullptr;
}

IVlGroups* MonProfGroups(IVlSectionHost* pHost)
{
    IVlProfMan* pProf = pHost ? pHost->GetVlProfMan() : nullptr;
    return pProf ? pProf->GetGroups() : nullptr;
}

void CMonPanel::GetGroupSize(CRect& rect)
{
    // Without a background the caller's rectangle is left exactly as it came in.
    if (m_pBack)
        rect = m_pBack->getViewSize();
}

void CMonPanel::PlaceViews(bool /*bForce*/)
{
    // Stays the zero rectangle when there is no background, so the groups then go to (0, 0).
    CRect r;
    GetGroupSize(r);
    // Entries without a group, such as the background itself, are skipped; bForce has no effect.
    for (uint32_t i = 0; i < ManagedCount(); ++i)
        if (m_vControls[i].group)
            m_vControls[i].group->MoveTo(r.getTopLeft());
}

IVlParams* CMonPanel::ProfParams() const
{
    return MonProfParams(m_pHost);
}

IVlGroups* CMonPanel::ProfGroups() const
{
    return MonProfGroups(m_pHost);
}

double GroupWidth(CViewGroup* pGroup)
{
    CRect r;
    if (pGroup)
        pGroup->GetGroupSize(r);
    // A null group leaves the rectangle at zero, so the width and height come out as 0.
    return r.getWidth();
}

double GroupHeight(CViewGroup* pGroup)
{
    CRect r;
    if (pGroup)
        pGroup->GetGroupSize(r);
    return r.getHeight();
}

uint32_t StepDecimals(float fStep)
{
    // Step 0.01 gives trunc(0.5 + 2) = 2 and step 0.25 gives trunc(1.102) = 1. Step 0.5 and step 1
    // give 0, while 0, negative steps and steps above 1 fall through to 1.
    if (fStep > 0.0f && fStep <= 1.0f)
        return static_cast<uint32_t>(std::trunc(0.5 - std::log10(static_cast<double>(fStep))));
    return 1;
}

namespace {

void ApplyTooltip(CVlKnobView* pKnob, const PARAM_DEF& def)
{
    // A missing name or unit becomes an empty string, so the tooltip still gets valid C strings.
    const std::string sName = def.name ? CConversions::WString2String(*def.name) : std::string();
    const std::string sUnit = def.unit ? CConversions::WString2String(*def.unit) : std::string();
    pKnob->SetDelayTooltip(sName.c_str(), sUnit.c_str());
}

}  // namespace

bool ApplyKnobDef(CVlKnobView* pKnob, IVlParams* pParams, uint32_t nIndex, uint32_t nDecimals)
{
    PARAM_DEF def;
    if (!pKnob || !pParams || pParams->GetParamDef(nIndex, &def) != PR_DONE)
        return false;
    // Skipped when min >= max, which keeps the range from being zero or negative in the division.
    // The fine step is normalised to the range: step 0.5 over -60..0 gives 0.5 / 60.
    if (def.min < def.max)
        pKnob->SetKnobLim(def.min, def.max, def.step / (def.max - def.min), def.def, def.min, def.max,
                          nDecimals);
    // The tooltip is set even when the limits were skipped.
    ApplyTooltip(pKnob, def);
    return true;
}

void RefreshKnobTooltip(CVlKnobView* pKnob, IVlParams* pParams, uint32_t nIndex, CFrame* pFrame)
{
    PARAM_DEF def;
    if (!pKnob || !pParams || pParams->GetParamDef(nIndex, &def) != PR_DONE)
        return;
    ApplyTooltip(pKnob, def);
    // Redraws a tooltip that is already open, so the new text shows without moving the mouse.
    if (pFrame && pFrame->getTooltipSupport())
        pFrame->getTooltipSupport()->updateTooltip();
}

void ShowKnobParam(CVlKnobView* pKnob, IVlParams* pParams, uint32_t nIndex)
{
    float f = 0.0f;
    // When the value can't be read, the knob keeps whatever it showed before.
    if (pKnob && pParams && pParams->GetParam(nIndex, &f, nullptr) == PR_DONE)
        pKnob->SetValue(f, 0, true);
}

void ApplyFaderDef(CVlStrip* pStrip, const PARAM_DEF& def, bool bScale)
{
    const float fRange = def.max - def.min;
    if (def.min < def.max) {
        // The fine step is a fixed 0.1 normalised to the range, e.g. 0.1 / 70 for -60..10. The
        // clamp then keeps the slider within the usable part.
        pStrip->SetSliderLim(def.min, def.max, 0.1f / fRange, 0, def.min, def.max, true);
        pStrip->SetSliderClamp(def.usableMin, def.usableMax);
    }
    if (bScale)
        pStrip->SetSliderScale(10, false, def.max, -fRange / 10);
}
