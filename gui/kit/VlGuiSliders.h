#pragma once
// Level fader with an optional printed scale (linear or by the fader law) and group ring, and
// the pan slider that prints its position. Both damp updates from the unit and move the
// keyboard focus with Tab. Also the fader law and its inverse. Main thread only.
#include <string>
#include <vector>

#include "gui/kit/ViewGroup.h"
#include "gui/kit/VlGuiElem.h"
#include "viewkit/controls/CSlider.h"

// dB -> distance in points from the top of the 230-point fader travel (+12 dB at 0, -100 dB
// and below at 230). Single precision.
float CalcFaderWeight(float fLevel);
// The inverse: a distance from the top (the fader value negated) -> dB. Negative or zero
// gives +12 dB; beyond 230 the last segment runs on at 3 units per dB.
float CalcFaderValue(float fWeight);

class CVlVertSlider : public VSTGUI::CVerticalSlider, public IVlTab, public CVlGuiElem {
public:
    CVlVertSlider(const CRect& rect, VSTGUI::CControlListener* pListener, int32_t nTag, int32_t nMinPos,
                  int32_t nMaxPos, VSTGUI::CBitmap* pHandle, VSTGUI::CBitmap* pBackground,
                  const CPoint& offset, bool bTrack, int32_t nStyle = kBottom);

    void SetVlColor(const CColor& handle, const CColor& focus);
    void SetGrpRing(const CColor& color, bool bShown);
    void HideGrpRing(bool bHidden);
    // Divisions 0 print no scale. With bFaderLaw the fader scale values are placed by the law.
    void SetScale(uint32_t nDivisions, float fStart, float fStep, bool bDecimals, bool bFaderLaw);
    // The values at the top and the bottom of the travel, for labels at round values that need
    // not stand at its ends: each label then stands where its value is. Equal values (the
    // default) divide the travel evenly between the labels.
    void SetScaleSpan(float fTop, float fBottom);
    // Where label k stands, as a fraction of the labelled travel from its top.
    double ScaleLabelFraction(uint32_t k) const;
    // The labels the scale prints, top first.
    std::vector<std::string> ScaleLabels() const;

    // Inside [min, max] a value from the unit with the time stamp of the last accepted one
    // is held back and applied at the next idle; values outside always pass.
    void setValue(float fValue) override;
    void setValueRaw(float fValue);
    bool onWheel(const CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& fDistance,
                 const VSTGUI::CButtonState& buttons) override;
    int32_t onKeyDown(VSTGUI::VstKeyCode& keyCode) override;
    VSTGUI::CMouseEventResult onMouseDown(CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(CPoint& where, const VSTGUI::CButtonState& buttons) override;
    void takeFocus() override;
    void looseFocus() override;
    void draw(CDrawContext* pContext) override;

    uint32_t SetTabRef(uint32_t nRow, uint32_t nColumn) override;
    bool GetTabRef(uint32_t& nRow, uint32_t& nColumn) override;
    void SetTabCallback(IVlTabCallback* pCallback) override { m_pTabCallback = pCallback; }
    void SetFocus(uint32_t nRow, uint32_t nColumn, bool bSet) override;

    const CVlValueDamper& GetDamper() const { return m_Damper; }
    const CColor& GetBodyColor() const { return m_BodyColor; }
    const CColor& GetTrackColor() const { return m_TrackColor; }
    const CColor& GetGrooveColor() const { return m_GrooveColor; }

private:
    uint32_t m_nScaleDivisions = 0;
    float m_fScaleStart = 0;
    float m_fScaleStep = 0;
    float m_fScaleTop = 0;
    float m_fScaleBottom = 0;
    bool m_bDecimals = false;
    bool m_bFaderLawScale = false;
    CColor m_HandleColor = VSTGUI::kGreyCColor;
    CColor m_FocusColor = VSTGUI::kGreyCColor;
    CColor m_BodyColor = VSTGUI::kBlackCColor;
    CColor m_RingColor = VSTGUI::kBlackCColor;
    CColor m_TrackColor = VSTGUI::kBlackCColor;
    CColor m_GrooveColor = VSTGUI::kBlackCColor;
    bool m_bRingShown = false;
    bool m_bRingHidden = true;
    bool m_bTrack;
    CVlValueDamper m_Damper;
    IVlTabCallback* m_pTabCallback = nullptr;
    uint32_t m_nTabRow = 0;
    uint32_t m_nTabColumn = 0;
};

class CVlHorSlider : public VSTGUI::CHorizontalSlider, public CVlGuiElem {
public:
    CVlHorSlider(const CRect& rect, VSTGUI::CControlListener* pListener, int32_t nTag, int32_t nMinPos,
                 int32_t nMaxPos, VSTGUI::CBitmap* pHandle, VSTGUI::CBitmap* pBackground,
                 const CPoint& offset, bool bTrack, int32_t nStyle = kLeft);

    // "37% left", "center", "25% right": the value truncated to a whole percentage.
    static std::string PanText(float fValue);

    void SetVlColor(const CColor& handle, const CColor& focus);
    void setValue(float fValue) override;
    void setValueRaw(float fValue);
    bool onWheel(const CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& fDistance,
                 const VSTGUI::CButtonState& buttons) override;
    int32_t onKeyDown(VSTGUI::VstKeyCode& keyCode) override;
    VSTGUI::CMouseEventResult onMouseDown(CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(CPoint& where, const VSTGUI::CButtonState& buttons) override;
    void takeFocus() override;
    void looseFocus() override;
    void draw(CDrawContext* pContext) override;

    uint32_t SetTabRef(uint32_t nRow, uint32_t nColumn);
    void SetTabCallback(IVlTabCallback* pCallback) { m_pTabCallback = pCallback; }
    void SetFocus(uint32_t nRow, uint32_t nColumn, bool bSet);

    const CVlValueDamper& GetDamper() const { return m_Damper; }

private:
    CColor m_HandleColor = VSTGUI::kGreyCColor;
    CColor m_FocusColor = VSTGUI::kGreyCColor;
    CColor m_BodyColor = VSTGUI::kBlackCColor;
    CColor m_TrackColor = VSTGUI::kBlackCColor;
    CColor m_GrooveColor = VSTGUI::kBlackCColor;
    bool m_bTrack;
    CVlValueDamper m_Damper;
    IVlTabCallback* m_pTabCallback = nullptr;
    uint32_t m_nTabRow = 0;
    uint32_t m_nTabColumn = 0;
};
