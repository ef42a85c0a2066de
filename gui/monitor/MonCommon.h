#pragma once
// Helpers the monitor views share: the profile's parameters and groups as the views reach them
// through the editor, and the set-up of a knob view from a parameter definition.
#include <cstdint>

#include "gui/kit/ViewGroup.h"
#include "gui/kit/VlGuiControls.h"
#include "gui/kit/VlKnobView.h"
#include "gui/strips/VlStrip.h"
#include "shared/IVlParams.h"
#include "shared/VlProfile.h"

class CUnitMan;
class IVlSectionHost;

// What the legend and the pane share: a background whose top-left corner is the origin of every
// member group, the host, the monitor unit and the profile reached through the host.
class CMonPanel : public CViewGroup, public VSTGUI::CControlListener {
public:
    // The background's rectangle; unchanged without background.
    void GetGroupSize(CRect& rect) override;
    // Every member group to the background's top-left corner.
    void PlaceViews(bool bForce) override;
    CVlBack* GetBackground() const { return m_pBack; }

protected:
    CMonPanel(CFrame* pFrame, IVlSectionHost* pHost) : CViewGroup(pFrame), m_pHost(pHost) {}
    IVlParams* ProfParams() const;
    IVlGroups* ProfGroups() const;

    IVlSectionHost* m_pHost;
    CUnitMan* m_pMonUnit = nullptr;
    SharedPointer<CVlBack> m_pBack;
};

// The monitor processing of profile 0 and the profile's groups; null when missing.
IVlParams* MonProfParams(IVlSectionHost* pHost);
IVlGroups* MonProfGroups(IVlSectionHost* pHost);

// A group's width and height; 0 for null.
double GroupWidth(CViewGroup* pGroup);
double GroupHeight(CViewGroup* pGroup);

// Decimals for a step: 0 < step <= 1 gives trunc(0.5 - log10 step), anything else 1.
uint32_t StepDecimals(float fStep);

// Limits (when min < max; fine step = step / range) and tooltip (name, unit) of the knob from
// the parameter's definition. False when the definition cannot be read.
bool ApplyKnobDef(CVlKnobView* pKnob, IVlParams* pParams, uint32_t nIndex, uint32_t nDecimals);
// The fader's limits and clamp (when min < max; fine step = 0.1 / range) from a level's
// definition, and with bScale its scale: ten steps down from the maximum.
void ApplyFaderDef(CVlStrip* pStrip, const PARAM_DEF& def, bool bScale);
// The tooltip again, and an open tooltip redrawn.
void RefreshKnobTooltip(CVlKnobView* pKnob, IVlParams* pParams, uint32_t nIndex, CFrame* pFrame);
// The parameter's value into the knob, when it can be read.
void ShowKnobParam(CVlKnobView* pKnob, IVlParams* pParams, uint32_t nIndex);
