/*
 * Turns pointer drags, wheel notches and arrow keys into normalised values; applyUserValue writes
 * such a value into a control. A drag remembers its start point and start value, and each dragTo
 * measures the distance from that start along the axis. The value therefore depends on the
 * pointer's position, not on summed steps. Fine mode divides the speed by kFineFactor.
 */
#include "viewkit/controls/CDragWheelHelper.h"

#include <algorithm>

#include "viewkit/controls/CControl.h"

namespace VSTGUI {

void CDragWheelHelper::beginDrag(const CPoint& where, float fNormValue, double dPixelsForRange, Axis eAxis)
{
    m_Start = where;
    m_fStartValue = fNormValue;
    // A zero or negative span would divide by zero or reverse the direction, so 200 is used
    // instead.
    m_dPixelsForRange = dPixelsForRange > 0 ? dPixelsForRange : 200.0;
    m_eAxis = eAxis;
    m_bFine = false;
    m_bDragging = true;
    m_Last = where;
    m_fLastValue = fNormValue;
}

float CDragWheelHelper::dragTo(const CPoint& where, const CButtonState& buttons)
{
    bool bFine = (buttons.getButtonState() & CControl::kZoomModifier) != 0;
    auto valueAt = [this](const CPoint& p) {
        // Screen y grows downward, so moving up raises the value. With a span of 200 and a start
        // of 0.5, moving 50 points up gives 0.75; with Shift the span is 2000, which gives 0.525.
        double d = m_eAxis == kVerticalAxis ? m_Start.y - p.y : p.x - m_Start.x;
        double dSpan = m_dPixelsForRange * (m_bFine ? kFineFactor : 1.0);
        return std::clamp(static_cast<float>(m_fStartValue + d / dSpan), 0.f, 1.f);
    };
    // The anchor is reset before valueAt runs, so the new speed applies only from the last point
    // onward.
    if (bFine != m_bFine) {
        // Restart from the last point so the value does not jump when the speed changes.
        m_fStartValue = m_fLastValue;
        m_Start = m_Last;
        m_bFine = bFine;
    }
    m_Last = where;
    m_fLastValue = valueAt(where);
    return m_fLastValue;
}

float CDragWheelHelper::wheelStep(float fNormValue, float fDistance, float fWheelInc,
                                  const CButtonState& buttons)
{
    // An increment of 0.1 over 2 notches gives 0.2; with Shift it gives 0.02.
    float fStep = fWheelInc * fDistance;
    if (buttons.getButtonState() & CControl::kZoomModifier)
        fStep /= static_cast<float>(kFineFactor);
    return std::clamp(fNormValue + fStep, 0.f, 1.f);
}

bool CDragWheelHelper::keyStep(float fNormValue, int32_t nVirtKey, int32_t nModifiers, float fWheelInc,
                               float& fResult)
{
    float fDir = 0;
    if (nVirtKey == VKEY_UP || nVirtKey == VKEY_RIGHT)
        fDir = 1;
    else if (nVirtKey == VKEY_DOWN || nVirtKey == VKEY_LEFT)
        fDir = -1;
    else
        return false;
    float fStep = fWheelInc * fDir;
    if (nModifiers & MODIFIER_SHIFT)
        fStep /= static_cast<float>(kFineFactor);
    fResult = std::clamp(fNormValue + fStep, 0.f, 1.f);
    return true;
}

bool CDragWheelHelper::applyUserValue(CControl* pControl, float fNormValue, const CButtonState& buttons)
{
    SharedPointer<CControl> keep(pControl);
    // Inside a running edit, such as a knob drag, the step joins that edit; otherwise it forms its
    // own edit.
    bool bOwnEdit = !pControl->isEditing();
    if (bOwnEdit)
        pControl->beginEdit();
    float fOld = pControl->getValue();
    pControl->setValueNormalized(fNormValue);
    // The comparison uses the value after limiting, so a step at the end of the range or clamp
    // reports nothing.
    bool bChanged = pControl->getValue() != fOld;
    if (bChanged) {
        // The alternate state is set before valueChanged so the listener sees it; valueChanged
        // then clears it.
        pControl->setAlt((buttons.getButtonState() & CControl::kAlternateFunction) != 0);
        pControl->setDirty(true);
        pControl->valueChanged();
    }
    if (bOwnEdit)
        pControl->endEdit();
    return bChanged;
}

}  // namespace VSTGUI
