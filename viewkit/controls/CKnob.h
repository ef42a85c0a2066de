#pragma once

#include "viewkit/controls/CControl.h"
#include "viewkit/controls/CDragWheelHelper.h"
#include "viewkit/draw/CColor.h"

namespace VSTGUI {

// A rotary control: the background bitmap, and a handle drawn as a line (or, with
// kHandleCircleDrawing, a dot) or as the handle bitmap centred on the handle point. A vertical
// drag of 200 points covers the range; the wheel steps by the wheel increment.
class CKnob : public CControl {
public:
    enum DrawStyle {
        kHandleCircleDrawing = 1 << 0,
    };

    CKnob(const CRect& size, CControlListener* pListener, int32_t nTag, CBitmap* pBackground,
          CBitmap* pHandle, const CPoint& offset = CPoint(0, 0), int32_t nDrawStyle = 0);
    ~CKnob() override;

    void draw(CDrawContext* pContext) override;
    virtual void drawHandle(CDrawContext* pContext);
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& fDistance,
                 const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    void onMouseCancel() override;

    // The handle point for the current value, relative to the view's top-left.
    void valueToPoint(CPoint& point) const;
    // The normalised value whose handle direction points at p (view coordinates).
    float valueFromPoint(const CPoint& p) const;

    void setHandleBitmap(CBitmap* pHandle) { m_pHandle = pHandle; }
    CBitmap* getHandleBitmap() const { return m_pHandle; }
    void setDrawStyle(int32_t nStyle) { m_nDrawStyle = nStyle; }
    int32_t getDrawStyle() const { return m_nDrawStyle; }
    void setHandleLineWidth(CCoord dWidth) { m_dHandleLineWidth = dWidth; }
    CCoord getHandleLineWidth() const { return m_dHandleLineWidth; }
    void setInsetValue(CCoord dInset) { m_dInset = dInset; }
    CCoord getInsetValue() const { return m_dInset; }
    void setColorHandle(const CColor& color) { m_ColorHandle = color; }
    CColor getColorHandle() const { return m_ColorHandle; }
    void setColorShadowHandle(const CColor& color) { m_ColorShadowHandle = color; }
    CColor getColorShadowHandle() const { return m_ColorShadowHandle; }
    // Degrees: the angle of the minimum (measured clockwise from three o'clock) and the sweep.
    void setStartAngle(double dAngle) { m_dStartAngle = dAngle; }
    double getStartAngle() const { return m_dStartAngle; }
    void setRangeAngle(double dAngle) { m_dRangeAngle = dAngle; }
    double getRangeAngle() const { return m_dRangeAngle; }

protected:
    SharedPointer<CBitmap> m_pHandle;
    CPoint m_Offset;
    int32_t m_nDrawStyle;
    CCoord m_dHandleLineWidth = 1.0;
    CCoord m_dInset = 3.0;
    CColor m_ColorHandle = kWhiteCColor;
    CColor m_ColorShadowHandle = CColor(0x1C, 0x1C, 0x1C, 0xFF);
    double m_dStartAngle = 135.0;
    double m_dRangeAngle = 270.0;
    CDragWheelHelper m_Drag;
};

}  // namespace VSTGUI
