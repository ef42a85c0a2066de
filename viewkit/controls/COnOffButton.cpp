/*
 * A two-state button that switches its value between min and max. Mouse-down opens an edit,
 * release inside the button toggles the value, and the edit ends either way. Return or Space
 * toggles the value within its own edit.
 */
#include "viewkit/controls/COnOffButton.h"

namespace VSTGUI {

COnOffButton::COnOffButton(const CRect& size, CControlListener* pListener, int32_t nTag, CBitmap* pBackground,
                           int32_t nStyle)
    : CControl(size, pListener, nTag, pBackground), m_nStyle(nStyle)
{}

void COnOffButton::draw(CDrawContext* pContext)
{
    if (m_pBackground && pContext) {
        // Above the midpoint the on face is shown, drawn from half the bitmap's height down: a
        // 40-point-high bitmap is drawn from offset 20.
        CCoord dOff = getValueNormalized() > 0.5f ? m_pBackground->getHeight() / 2 : 0;
        m_pBackground->draw(pContext, m_Size, CPoint(m_BackOffset.x, m_BackOffset.y + dOff));
    }
    setDirty(false);
}

CMouseEventResult COnOffButton::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    beginEdit();
    return kMouseEventHandled;
}

CMouseEventResult COnOffButton::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (!isEditing())
        return kMouseEventNotHandled;
    // Releasing outside the button closes the edit without a change.
    if (m_Size.pointInside(where))
        toggle(buttons);
    endEdit();
    return kMouseEventHandled;
}

int32_t COnOffButton::onKeyDown(VstKeyCode& keyCode)
{
    if (keyCode.virt != VKEY_RETURN && keyCode.virt != VKEY_SPACE)
        return -1;
    beginEdit();
    toggle((keyCode.modifier & MODIFIER_ALTERNATE) ? CButtonState(kAlt) : CButtonState());
    endEdit();
    return 1;
}

void COnOffButton::toggle(const CButtonState& buttons)
{
    // Any value other than max goes to max. valueChanged is reported even if limiting leaves the
    // value unchanged.
    setValue(m_fValue == m_fMax ? m_fMin : m_fMax);
    setAlt((buttons.getButtonState() & kAlternateFunction) != 0);
    setDirty(true);
    valueChanged();
}

}  // namespace VSTGUI
