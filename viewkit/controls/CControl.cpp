/*
 * Implements the value, range, clamp, tag and edit bracketing that all controls share, and passes
 * user actions on to the listener. setValue and setValueNormalized both end in bounceValue, which
 * limits the stored value. beginEdit and endEdit nest through a counter, so only the outermost
 * pair reaches the listener and the frame's editor. Methods that call the listener first take a
 * SharedPointer to the control, so the control outlives the call.
 */
#include "viewkit/controls/CControl.h"

#include <algorithm>

#include "viewkit/frame/CFrame.h"

namespace VSTGUI {

CControl::CControl(const CRect& size, CControlListener* pListener, int32_t nTag, CBitmap* pBackground)
    : CView(size), m_pListener(pListener), m_nTag(nTag)
{
    if (pBackground)
        m_pBackground = pBackground;
}

CControl::~CControl() = default;

void CControl::setValue(float fValue)
{
    m_fValue = fValue;
    bounceValue();
}

void CControl::setValueNormalized(float fValue)
{
    // The input is clamped to 0..1 first. With min 20 and max 100, 0.25 gives 20 + 0.25 * 80 = 40,
    // which setValue may then limit further.
    fValue = std::clamp(fValue, 0.f, 1.f);
    setValue(m_fMin + fValue * (m_fMax - m_fMin));
}

float CControl::getValueNormalized() const
{
    float fRange = m_fMax - m_fMin;
    // A zero range would divide by zero. Otherwise value 40 in [20, 100] gives 0.25, and the clamp
    // keeps values outside the range inside 0..1.
    if (fRange == 0.f)
        return 0.f;
    return std::clamp((m_fValue - m_fMin) / fRange, 0.f, 1.f);
}

void CControl::bounceValue()
{
    // min and max are used in order, so an inverted range (min 1, max 0) still bounds to [0, 1];
    // an active clamp range replaces [min, max] entirely.
    float fLow = m_bClamp ? m_fClampLow : std::min(m_fMin, m_fMax);
    float fHigh = m_bClamp ? m_fClampHigh : std::max(m_fMin, m_fMax);
    if (m_fValue > fHigh)
        m_fValue = fHigh;
    if (m_fValue < fLow)
        m_fValue = fLow;
}

void CControl::setTag(int32_t nTag)
{
    if (m_pListener)
        m_pListener->controlTagWillChange(this);
    m_nTag = nTag;
    if (m_pListener)
        m_pListener->controlTagDidChange(this);
}

void CControl::valueChanged()
{
    // The listener may rebuild the views holding this control.
    SharedPointer<CControl> keep(this);
    // setAlt(false) runs after the listener, so the listener still sees the alternate state its
    // caller set.
    if (m_pListener) {
        m_pListener->valueChanged(this);
        setAlt(false);
    }
}

void CControl::beginEdit()
{
    SharedPointer<CControl> keep(this);
    // The count goes up on every call, but only the call that finds it at zero notifies anyone.
    if (m_nEditing++ > 0)
        return;
    if (m_pListener)
        m_pListener->controlBeginEdit(this);
    if (CFrame* pFrame = getFrame(); pFrame && pFrame->getEditor())
        pFrame->getEditor()->beginEdit(m_nTag);
}

void CControl::endEdit()
{
    SharedPointer<CControl> keep(this);
    // An endEdit without a matching beginEdit is ignored; the editor hears before the listener,
    // the reverse of beginEdit's order.
    if (m_nEditing == 0 || --m_nEditing > 0)
        return;
    if (CFrame* pFrame = getFrame(); pFrame && pFrame->getEditor())
        pFrame->getEditor()->endEdit(m_nTag);
    if (m_pListener)
        m_pListener->controlEndEdit(this);
}

bool CControl::checkDefaultValue(const CButtonState& buttons)
{
    // The state must equal exactly left button plus the default modifier; any extra bit means no
    // match.
    if (buttons.getButtonState() != (kLButton | kDefaultValueModifier))
        return false;
    SharedPointer<CControl> keep(this);
    beginEdit();
    float fOld = m_fValue;
    setValue(m_fDefault);
    // valueChanged is reported only when the value moved; the click still counts as handled.
    if (m_fValue != fOld) {
        setDirty(true);
        valueChanged();
    }
    endEdit();
    return true;
}

bool CControl::modifierClickConsumed(const CButtonState& buttons)
{
    // The listener is asked only when some modifier is held.
    if (!m_pListener || buttons.getModifierState() == 0)
        return false;
    return m_pListener->controlModifierClicked(this, buttons) != 0;
}

void CControl::setAlt(bool bAlt)
{
    // The listener hears only real changes.
    if (m_bAlt == bAlt)
        return;
    m_bAlt = bAlt;
    if (m_pListener)
        m_pListener->controlAltButChange(this);
}

void CControl::SetClamp(float fLow, float fHigh)
{
    // Reversed arguments are ordered, so SetClamp(0.8, 0.2) gives [0.2, 0.8]; a value of 0.9
    // becomes 0.8 and only marks the view dirty, with no valueChanged.
    m_fClampLow = std::min(fLow, fHigh);
    m_fClampHigh = std::max(fLow, fHigh);
    m_bClamp = true;
    float fOld = m_fValue;
    bounceValue();
    if (m_fValue != fOld)
        setDirty(true);
}

void CControl::onMouseCancel()
{
    if (isEditing())
        endEdit();
}

void CControl::setEnabled(bool bEnable)
{
    CView::setEnabled(bEnable);
}

}  // namespace VSTGUI
