#pragma once
// The monitor legend: the narrow column at the left of the monitor section with the controls of
// the monitor controller as a whole: the knobs "Talk" (talkback level) and "Dim" (dim level)
// and the button "Talk" (talkback on), over single parameters of the profile's monitor
// processing. Typed values and the button are read back at once; a dragged knob shows what
// the profile reports. Main thread only.
#include <cstdint>
#include <string>

#include "gui/kit/VlKnobView.h"
#include "gui/monitor/MonCommon.h"
#include "gui/strips/ButArr.h"
#include "shared/IVlParams.h"

class CMonLegend : public CMonPanel {
public:
    static constexpr int32_t kTagTalkKnob = 0x7000;  // its value text 0x7001
    static constexpr int32_t kTagDimKnob = 0x7002;   // its value text 0x7003
    static constexpr int32_t kTagTalkButton = 0x6004;

    CMonLegend(CFrame* pFrame, IVlSectionHost* pHost);
    ~CMonLegend() override;
    CMonLegend(const CMonLegend&) = delete;
    CMonLegend& operator=(const CMonLegend&) = delete;

    // Builds the column in the rectangle (its size; the place comes with MoveTo). False without
    // the monitor unit, the profile or its parameters: the previous children stay then.
    bool Initialize(const CRect& rect);
    void Terminate();

    void valueChanged(VSTGUI::CControl* pControl) override;

    // A change of the profile's monitor processing. 11 without the profile's parameters.
    PARAM_RESULT MonParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text);
    // A change at a unit: only the enabled state of the monitor unit is taken. 11 when the
    // monitor unit has no parameters.
    PARAM_RESULT ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                              float value, std::wstring* text);
    void SetMonUnit(CUnitMan* pUnit) { m_pMonUnit = pUnit; }

    CButArr* GetTalkButton() const { return m_pTalkButton; }
    CVlKnobView* GetTalkKnob() const { return m_pTalkKnob; }
    CVlKnobView* GetDimKnob() const { return m_pDimKnob; }

private:
    void SetupKnob(CVlKnobView* pKnob, const CPoint& at, int32_t nTag, uint32_t nIndex, const char* pTitle);
    void ShowKnobValue(CVlKnobView* pKnob, uint32_t nIndex, float fValue);

    SharedPointer<CButArr> m_pTalkButton;
    SharedPointer<CVlKnobView> m_pTalkKnob;
    SharedPointer<CVlKnobView> m_pDimKnob;
    uint32_t m_nDimIndex = 0;
    uint32_t m_nTalkIndex = 0;
    uint32_t m_nTalkActiveIndex = 0;
};
