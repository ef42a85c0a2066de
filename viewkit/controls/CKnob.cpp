/*
 * A rotary control that draws its handle at an angle proportional to the normalised value and
 * turns mouse, wheel and key input into values through CDragWheelHelper. Mouse-down starts an edit
 * and a drag, each move updates the value, and mouse-up or cancel ends both. When the editor's
 * knob mode is 0, the value follows the pointer's angle instead of the vertical drag distance.
 * Every change goes through applyUserValue, which reports it inside the running edit.
 */
#include "viewkit/controls/CKnob.h"

#include <cmath>

#include "viewkit/frame/CFrame.h"

namespace VSTGUI {

namespace {
constexpr double kKnobDragRange = 200.0;  // points of vertical drag for the whole range
}

CKnob::CKnob(const CRect& size, CControlListener* pListener, int32_t nTag, CBitmap* pBackground,
             CBitmap* pHandle, const CPoint& offset, int32_t nDrawStyle)
    : CControl(size, pListener, nTag, pBackground), m_pHandle(pHandle), m_Offset(offset),
      m_nDrawStyle(nDrawStyle)
{}

CKnob::~CKnob() = default;

void CKnob::valueToPoint(CPoint& point) const
{
    // With the defaults (start 135, sweep 270), value 0 is at 135°, 0.5 at 270° and 1 at 405°,
    // which is 45°. Because screen y grows downward, a rising angle turns clockwise.
    double dAngle = (m_dStartAngle + getValueNormalized() * m_dRangeAngle) * M_PI / 180.0;
    // The radius is half the smaller side minus the inset: a 40 by 30 view with inset 3 gives 12.
    double dRadius = std::min(getWidth(), getHeight()) / 2.0 - m_dInset;
    point.x = getWidth() / 2.0 + std::cos(dAngle) * dRadius;
    point.y = getHeight() / 2.0 + std::sin(dAngle) * dRadius;
}

float CKnob::valueFromPoint(const CPoint& p) const
{
    // The centre comes from m_Size, so p must be in the same coordinates as m_Size.
    double dx = p.x - (m_Size.left + getWidth() / 2.0);
    double dy = p.y - (m_Size.top + getHeight() / 2.0);
    double dAngle = std::atan2(dy, dx) * 180.0 / M_PI - m_dStartAngle;
    // The angle is folded into [0, 360) relative to the start angle.
    while (dAngle < 0)
        dAngle += 360;
    while (dAngle >= 360)
        dAngle -= 360;
    if (m_dRangeAngle <= 0)
        return 0.f;
    // Outside the sweep, the gap is split in half and the nearer end wins. With the defaults the
    // gap is 90°: 30° past the end gives 1, and 80° past the end gives 0, which is nearer the
    // start.
    if (dAngle > m_dRangeAngle)
        return dAngle - m_dRangeAngle < (360 - m_dRangeAngle) / 2 ? 1.f : 0.f;
    return static_cast<float>(dAngle / m_dRangeAngle);
}

void CKnob::draw(CDrawContext* pContext)
{
    if (!pContext)
        return;
    if (m_pBackground)
        m_pBackground->draw(pContext, m_Size, m_Offset);
    drawHandle(pContext);
    setDirty(false);
}

void CKnob::drawHandle(CDrawContext* pContext)
{
    CPoint where;
    // valueToPoint works relative to the view, so the point is shifted into m_Size's coordinates
    // before drawing.
    valueToPoint(where);
    where.offset(m_Size.left, m_Size.top);
    if (m_pHandle) {
        CCoord w = m_pHandle->getWidth(), h = m_pHandle->getHeight();
        m_pHandle->draw(pContext, CRect(where.x - w / 2, where.y - h / 2, where.x + w / 2, where.y + h / 2));
        return;
    }
    pContext->saveGlobalState();
    pContext->setDrawMode(kAntiAliasing);
    if (m_nDrawStyle & kHandleCircleDrawing) {
        // The dot's radius is the line width plus 0.5.
        CCoord r = m_dHandleLineWidth + 0.5;
        pContext->setFillColor(m_ColorHandle);
        pContext->drawEllipse(CRect(where.x - r, where.y - r, where.x + r, where.y + r), kDrawFilled);
    } else {
        CPoint centre = m_Size.getCenter();
        pContext->setLineWidth(m_dHandleLineWidth);
        pContext->setFrameColor(m_ColorShadowHandle);
        // The shadow is drawn one point down and right, then the handle line is drawn over it.
        pContext->drawLine(CPoint(centre.x + 1, centre.y + 1), CPoint(where.x + 1, where.y + 1));
        pContext->setFrameColor(m_ColorHandle);
        pContext->drawLine(centre, where);
    }
    pContext->restoreGlobalState();
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // Default-value and consumed modifier clicks are finished on mouse-down; no drag starts, so
    // later move and up events go unhandled.
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (modifierClickConsumed(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // The edit opens before the drag, so every step of the drag joins this one edit.
    beginEdit();
    m_Drag.beginDrag(where, getValueNormalized(), kKnobDragRange, CDragWheelHelper::kVerticalAxis);
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!m_Drag.isDragging() || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    // dragTo runs even in circular mode, so the drag anchor stays current.
    float fNorm = m_Drag.dragTo(where, buttons);
    if (CFrame* pFrame = getFrame(); pFrame && pFrame->getEditor() && pFrame->getEditor()->getKnobMode() == 0)
        fNorm = valueFromPoint(where);  // circular mode: the handle follows the pointer's angle
    CDragWheelHelper::applyUserValue(this, fNorm, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (!m_Drag.isDragging())
        return kMouseEventNotHandled;
    m_Drag.endDrag();
    // This closes the edit opened in onMouseDown.
    endEdit();
    return kMouseEventHandled;
}

void CKnob::onMouseCancel()
{
    // The drag flag, not the edit count, decides here, so only an edit started by a drag is
    // closed.
    if (!m_Drag.isDragging())
        return;
    m_Drag.endDrag();
    endEdit();
}

bool CKnob::onWheel(const CPoint& /*where*/, const CMouseWheelAxis& axis, const float& fDistance,
                    const CButtonState& buttons)
{
    if (axis != kMouseWheelAxisY || fDistance == 0.f)
        return false;
    // The inverted-wheel flag reverses the step direction.
    float fDist = (buttons.getButtonState() & kMouseWheelInverted) ? -fDistance : fDistance;
    CDragWheelHelper::applyUserValue(
        this, CDragWheelHelper::wheelStep(getValueNormalized(), fDist, m_fWheelInc, buttons), buttons);
    return true;
}

int32_t CKnob::onKeyDown(VstKeyCode& keyCode)
{
    float fNorm = 0;
    // Shift selects the fine step inside keyStep; keys other than the arrows answer -1.
    if (!CDragWheelHelper::keyStep(getValueNormalized(), keyCode.virt, keyCode.modifier, m_fWheelInc, fNorm))
        return -1;
    CDragWheelHelper::applyUserValue(
        this, fNorm, (keyCode.modifier & MODIFIER_ALTERNATE) ? CButtonState(kAlt) : CButtonState());
    return 1;
}

}  // namespace VSTGUI
