#pragma once

#include "viewkit/controls/CControl.h"

namespace VSTGUI {

// A two-state button. Its bitmap holds the off face above the on face (each half its height).
// The value toggles between min and max when the mouse is released inside the button.
class COnOffButton : public CControl {
public:
    COnOffButton(const CRect& size, CControlListener* pListener = nullptr, int32_t nTag = 0,
                 CBitmap* pBackground = nullptr, int32_t nStyle = 0);

    void draw(CDrawContext* pContext) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;

    int32_t getStyle() const { return m_nStyle; }
    void setStyle(int32_t nStyle) { m_nStyle = nStyle; }

protected:
    // Switches between min and max and reports the change with the alternate state.
    void toggle(const CButtonState& buttons);

    int32_t m_nStyle;
};

}  // namespace VSTGUI
