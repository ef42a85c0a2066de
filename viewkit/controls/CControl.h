#pragma once

#include <cstdint>

#include "viewkit/frame/CView.h"

namespace VSTGUI {

class CControl;

// Receives what the user does with a control. All calls run on the main thread, inside the
// event that caused them.
class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* pControl) = 0;
    // A click with modifier keys; a non-zero answer consumes the click.
    virtual int32_t controlModifierClicked(CControl* /*pControl*/, CButtonState /*buttons*/) { return 0; }
    virtual void controlBeginEdit(CControl* /*pControl*/) {}
    virtual void controlEndEdit(CControl* /*pControl*/) {}
    virtual void controlTagWillChange(CControl* /*pControl*/) {}
    virtual void controlTagDidChange(CControl* /*pControl*/) {}
    // The control's alternate state (getAlt) changed.
    virtual void controlAltButChange(CControl* /*pControl*/) {}
};

// A view with a value in [min, max] (or in the clamp range once SetClamp was called), a tag
// and a listener. valueChanged keeps the control referenced while the listener runs, so a
// listener may rebuild the views that hold it.
class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* pListener = nullptr, int32_t nTag = 0,
             CBitmap* pBackground = nullptr);
    ~CControl() override;

    static constexpr int32_t kAlternateFunction = kAlt;
    static constexpr int32_t kDefaultValueModifier = kControl;
    static constexpr int32_t kZoomModifier = kShift;

    virtual void setValue(float fValue);
    float getValue() const { return m_fValue; }
    // 0..1 over [min, max].
    virtual void setValueNormalized(float fValue);
    float getValueNormalized() const;
    virtual void setMin(float fMin) { m_fMin = fMin; }
    float getMin() const { return m_fMin; }
    virtual void setMax(float fMax) { m_fMax = fMax; }
    float getMax() const { return m_fMax; }
    float getRange() const { return m_fMax - m_fMin; }
    void setDefaultValue(float fValue) { m_fDefault = fValue; }
    float getDefaultValue() const { return m_fDefault; }
    // Wheel and arrow-key step as a fraction of the range.
    void setWheelInc(float fInc) { m_fWheelInc = fInc; }
    float getWheelInc() const { return m_fWheelInc; }
    void setOldValue(float fValue) { m_fOldValue = fValue; }
    float getOldValue() const { return m_fOldValue; }

    // Tells the listener before and after the change.
    virtual void setTag(int32_t nTag);
    int32_t getTag() const { return m_nTag; }
    virtual void setListener(CControlListener* pListener) { m_pListener = pListener; }
    CControlListener* getListener() const { return m_pListener; }

    // Calls the listener's valueChanged, then clears the alternate state.
    virtual void valueChanged();
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return m_nEditing > 0; }

    // Limits the value to the clamp range, or to [min, max] without one.
    virtual void bounceValue();
    // Ctrl+left click sets the default value (reported as one edit); true when it did.
    virtual bool checkDefaultValue(const CButtonState& buttons);

    // Alternate state: was the alternate modifier held during the last user change.
    void setAlt(bool bAlt);
    bool getAlt() const { return m_bAlt; }

    // From now on setValue limits to [fLow, fHigh]; the current value is limited at once.
    void SetClamp(float fLow, float fHigh);
    void ClearClamp() { m_bClamp = false; }
    bool HasClamp() const { return m_bClamp; }
    float GetClampLow() const { return m_fClampLow; }
    float GetClampHigh() const { return m_fClampHigh; }

    void setEnabled(bool bEnable) override;
    // Ends a mouse edit that will get no mouse-up.
    void onMouseCancel() override;

protected:
    // Asks the listener about a click with modifier keys; true when the listener consumed it.
    bool modifierClickConsumed(const CButtonState& buttons);

    CControlListener* m_pListener;
    int32_t m_nTag;
    float m_fValue = 0.f;
    float m_fOldValue = 1.f;
    float m_fMin = 0.f;
    float m_fMax = 1.f;
    float m_fDefault = 0.5f;
    float m_fWheelInc = 0.1f;
    float m_fClampLow = 0.f;
    float m_fClampHigh = 1.f;
    bool m_bClamp = false;
    bool m_bAlt = false;
    int32_t m_nEditing = 0;
};

}  // namespace VSTGUI
