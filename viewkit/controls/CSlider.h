#pragma once

#include "viewkit/controls/CControl.h"
#include "viewkit/controls/CDragWheelHelper.h"

namespace VSTGUI {

// A handle bitmap travelling along one axis between two handle positions. kBottom (vertical)
// puts the minimum at the bottom, kLeft (horizontal) at the left.
class CSlider : public CControl {
public:
    enum Style {
        kHorizontal = 1 << 0,
        kVertical = 1 << 1,
        kLeft = 1 << 3,
        kRight = 1 << 4,
        kTop = 1 << 5,
        kBottom = 1 << 6,
    };
    enum Mode {
        kTouchMode = 0,      // only a grab of the handle moves it
        kRelativeTouchMode,  // a drag anywhere moves the handle by the drag distance
        kFreeClickMode,      // a click puts the handle under the mouse
    };

    // nMinPos and nMaxPos are the handle's travel limits along the axis, in points from the
    // view's top (vertical) or left (horizontal) edge, before the handle offset.
    CSlider(const CRect& size, CControlListener* pListener, int32_t nTag, int32_t nMinPos, int32_t nMaxPos,
            CBitmap* pHandle, CBitmap* pBackground, const CPoint& offset, int32_t nStyle);
    ~CSlider() override;

    void draw(CDrawContext* pContext) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& fDistance,
                 const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    void onMouseCancel() override;

    void setHandle(CBitmap* pHandle);
    CBitmap* getHandle() const { return m_pHandle; }
    // Shift of the handle from the travel line (x for vertical sliders, y for horizontal
    // ones) and of its travel origin.
    void setOffsetHandle(const CPoint& offset) { m_OffsetHandle = offset; }
    const CPoint& getOffsetHandle() const { return m_OffsetHandle; }
    void setOffset(const CPoint& offset) { m_Offset = offset; }
    const CPoint& getOffset() const { return m_Offset; }
    void setMode(int32_t nMode) { m_nMode = nMode; }
    int32_t getMode() const { return m_nMode; }
    int32_t getStyle() const { return m_nStyle; }
    void setStyle(int32_t nStyle) { m_nStyle = nStyle; }
    int32_t getMinPos() const { return m_nMinPos; }
    int32_t getMaxPos() const { return m_nMaxPos; }

    // The handle's rectangle for the current value, in frame coordinates.
    CRect getHandleRect() const;

protected:
    bool isVertical() const { return (m_nStyle & kHorizontal) == 0; }
    // The drag helper raises values upwards and rightwards; these sliders run the other way.
    bool runsAgainstDrag() const { return isVertical() ? (m_nStyle & kTop) != 0 : (m_nStyle & kRight) != 0; }
    // Normalised value for a handle whose leading edge sits at dPos (points along the axis).
    float valueForHandlePos(double dPos) const;
    double handlePos() const;

    SharedPointer<CBitmap> m_pHandle;
    CPoint m_Offset;
    CPoint m_OffsetHandle;
    int32_t m_nMinPos;
    int32_t m_nMaxPos;
    int32_t m_nStyle;
    int32_t m_nMode = kFreeClickMode;
    double m_dGrabDelta = 0;
    bool m_bGrabbed = false;
    CDragWheelHelper m_Drag;
};

class CVerticalSlider : public CSlider {
public:
    CVerticalSlider(const CRect& size, CControlListener* pListener, int32_t nTag, int32_t nMinPos,
                    int32_t nMaxPos, CBitmap* pHandle, CBitmap* pBackground,
                    const CPoint& offset = CPoint(0, 0), int32_t nStyle = kBottom);
};

class CHorizontalSlider : public CSlider {
public:
    CHorizontalSlider(const CRect& size, CControlListener* pListener, int32_t nTag, int32_t nMinPos,
                      int32_t nMaxPos, CBitmap* pHandle, CBitmap* pBackground,
                      const CPoint& offset = CPoint(0, 0), int32_t nStyle = kLeft);
};

}  // namespace VSTGUI
