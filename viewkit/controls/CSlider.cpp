/*
 * Maps a normalised value to a handle position along one axis and back, and drives that value from
 * the mouse, the wheel and keys. handlePos and valueForHandlePos are inverse maps over the travel
 * nMinPos..nMaxPos. They are flipped for vertical sliders unless kTop is set, and for horizontal
 * ones with kRight. getHandleRect and the mouse handlers build on them. A press calls beginEdit
 * and the release or cancel pairs it with endEdit, while in relative mode the drag is handed to
 * m_Drag.
 */
#include "viewkit/controls/CSlider.h"

#include <algorithm>

namespace VSTGUI {

CSlider::CSlider(const CRect& size, CControlListener* pListener, int32_t nTag, int32_t nMinPos,
                 int32_t nMaxPos, CBitmap* pHandle, CBitmap* pBackground, const CPoint& offset,
                 int32_t nStyle)
    : CControl(size, pListener, nTag, pBackground), m_pHandle(pHandle), m_Offset(offset), m_nMinPos(nMinPos),
      m_nMaxPos(nMaxPos), m_nStyle(nStyle)
{}

CSlider::~CSlider() = default;

void CSlider::setHandle(CBitmap* pHandle)
{
    m_pHandle = pHandle;
    setDirty(true);
}

double CSlider::handlePos() const
{
    float fNorm = getValueNormalized();
    // Example: a vertical kBottom slider with travel 0..100 and value 0.25 is reversed to 0.75, so
    // the handle sits at 75, near the bottom.
    bool bReversed = isVertical() ? (m_nStyle & kTop) == 0 : (m_nStyle & kRight) != 0;
    if (bReversed)
        fNorm = 1.f - fNorm;
    return m_nMinPos + fNorm * static_cast<double>(m_nMaxPos - m_nMinPos);
}

float CSlider::valueForHandlePos(double dPos) const
{
    double dRange = m_nMaxPos - m_nMinPos;
    // A zero or negative travel has no usable map, so the current value is returned unchanged.
    if (dRange <= 0)
        return getValueNormalized();
    // Example: travel 10..110 and dPos 60 give 0.5, and positions past either end clamp to 0 or 1.
    float fNorm = static_cast<float>(std::clamp((dPos - m_nMinPos) / dRange, 0.0, 1.0));
    bool bReversed = isVertical() ? (m_nStyle & kTop) == 0 : (m_nStyle & kRight) != 0;
    return bReversed ? 1.f - fNorm : fNorm;
}

CRect CSlider::getHandleRect() const
{
    // Without a handle bitmap the rectangle has zero size but still sits at the handle position.
    CCoord w = m_pHandle ? m_pHandle->getWidth() : 0, h = m_pHandle ? m_pHandle->getHeight() : 0;
    double dPos = handlePos();
    CRect r;
    if (isVertical())
        r = CRect(m_OffsetHandle.x, m_OffsetHandle.y + dPos, m_OffsetHandle.x + w,
                  m_OffsetHandle.y + dPos + h);
    else
        r = CRect(m_OffsetHandle.x + dPos, m_OffsetHandle.y, m_OffsetHandle.x + dPos + w,
                  m_OffsetHandle.y + h);
    return r.offset(m_Size.left, m_Size.top);
}

void CSlider::draw(CDrawContext* pContext)
{
    if (!pContext)
        return;
    if (m_pBackground)
        m_pBackground->draw(pContext, m_Size, m_Offset);
    if (m_pHandle)
        m_pHandle->draw(pContext, getHandleRect());
    setDirty(false);
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (modifierClickConsumed(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    CRect handle = getHandleRect();
    // dAxisPoint is the pointer's position along the travel axis, measured from the same origin as
    // handlePos.
    double dAxisPoint =
        isVertical() ? where.y - m_Size.top - m_OffsetHandle.y : where.x - m_Size.left - m_OffsetHandle.x;
    double dHandleLen = isVertical() ? handle.getHeight() : handle.getWidth();
    m_bGrabbed = false;
    if (m_nMode == kTouchMode) {
        // Touch mode ignores presses off the handle, yet reports them as handled and asks for no
        // move or up events.
        if (!handle.pointInside(where))
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        m_bGrabbed = true;
        // The grab offset makes the first value equal the current one: dAxisPoint minus the delta
        // gives handlePos again, so the handle does not jump.
        m_dGrabDelta = dAxisPoint - handlePos();
    } else if (m_nMode == kFreeClickMode) {
        m_bGrabbed = true;
        // Off the handle the delta is half the handle's length, which centres the handle on the
        // pointer. On the handle the grab offset is kept.
        m_dGrabDelta = handle.pointInside(where) ? dAxisPoint - handlePos() : dHandleLen / 2;
    }
    beginEdit();
    // Relative mode never sets m_bGrabbed. The helper gets the value in its own upward and
    // rightward sense, and a range of at least 1 point.
    if (m_nMode == kRelativeTouchMode)
        m_Drag.beginDrag(where, runsAgainstDrag() ? 1.f - getValueNormalized() : getValueNormalized(),
                         std::max(1, m_nMaxPos - m_nMinPos),
                         isVertical() ? CDragWheelHelper::kVerticalAxis : CDragWheelHelper::kHorizontalAxis);
    else
        CDragWheelHelper::applyUserValue(this, valueForHandlePos(dAxisPoint - m_dGrabDelta), buttons);
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!isEditing() || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    // fNorm comes from the drag helper in relative mode or from the grabbed handle's position. A
    // move with neither is taken but changes nothing.
    float fNorm;
    if (m_nMode == kRelativeTouchMode) {
        fNorm = m_Drag.dragTo(where, buttons);
        // Undoes the flip applied when the drag began.
        if (runsAgainstDrag())
            fNorm = 1.f - fNorm;
    } else if (m_bGrabbed) {
        double dAxisPoint =
            isVertical() ? where.y - m_Size.top - m_OffsetHandle.y : where.x - m_Size.left - m_OffsetHandle.x;
        fNorm = valueForHandlePos(dAxisPoint - m_dGrabDelta);
    } else
        return kMouseEventHandled;
    CDragWheelHelper::applyUserValue(this, fNorm, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (!isEditing())
        return kMouseEventNotHandled;
    // Drag and grab state are cleared so the next press starts fresh, and endEdit pairs the
    // beginEdit of onMouseDown.
    m_Drag.endDrag();
    m_bGrabbed = false;
    endEdit();
    return kMouseEventHandled;
}

void CSlider::onMouseCancel()
{
    m_Drag.endDrag();
    m_bGrabbed = false;
    CControl::onMouseCancel();
}

bool CSlider::onWheel(const CPoint& /*where*/, const CMouseWheelAxis& axis, const float& fDistance,
                      const CButtonState& buttons)
{
    // A step across the slider's travel is the window's: a sideways scroll over a row of
    // vertical faders must never move them.
    if (axis != (isVertical() ? kMouseWheelAxisY : kMouseWheelAxisX) || fDistance == 0.f)
        return false;
    // The inverted-wheel flag reverses the step direction.
    float fDist = (buttons.getButtonState() & kMouseWheelInverted) ? -fDistance : fDistance;
    CDragWheelHelper::applyUserValue(
        this, CDragWheelHelper::wheelStep(getValueNormalized(), fDist, m_fWheelInc, buttons), buttons);
    return true;
}

int32_t CSlider::onKeyDown(VstKeyCode& keyCode)
{
    float fNorm = 0;
    // keyStep reports whether the key is a step key, and -1 marks any other key as not handled.
    if (!CDragWheelHelper::keyStep(getValueNormalized(), keyCode.virt, keyCode.modifier, m_fWheelInc, fNorm))
        return -1;
    CDragWheelHelper::applyUserValue(
        this, fNorm, (keyCode.modifier & MODIFIER_ALTERNATE) ? CButtonState(kAlt) : CButtonState());
    return 1;
}

// Clearing kHorizontal is what makes the slider vertical, because isVertical only tests for that
// bit's absence.
CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* pListener, int32_t nTag,
                                 int32_t nMinPos, int32_t nMaxPos, CBitmap* pHandle, CBitmap* pBackground,
                                 const CPoint& offset, int32_t nStyle)
    : CSlider(size, pListener, nTag, nMinPos, nMaxPos, pHandle, pBackground, offset,
              (nStyle & ~kHorizontal) | kVertical)
{}

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* pListener, int32_t nTag,
                                     int32_t nMinPos, int32_t nMaxPos, CBitmap* pHandle, CBitmap* pBackground,
                                     const CPoint& offset, int32_t nStyle)
    : CSlider(size, pListener, nTag, nMinPos, nMaxPos, pHandle, pBackground, offset,
              (nStyle & ~kVertical) | kHorizontal)
{}

}  // namespace VSTGUI
