#pragma once

#include <cstdint>
#include <string>

#include "viewkit/draw/CBaseObject.h"
#include "viewkit/draw/CBitmap.h"
#include "viewkit/draw/CDrawContext.h"
#include "viewkit/draw/CRect.h"
#include "viewkit/frame/CButtonState.h"

namespace VSTGUI {

class CFrame;

// A rectangle of the frame that draws itself and takes input. Every view is a direct child of
// the one frame, so view coordinates are frame coordinates.
//
// Redraw: setDirty(true) asks for a redraw on the frame's next idle step, which draws the view
// into the frame's backing image; invalid() only presents the view's rectangle from that image
// and clears the dirty flag, so a draw() that ends with invalid() does not draw again.
class CView : public CBaseObject {
public:
    explicit CView(const CRect& size);
    ~CView() override;

    virtual void draw(CDrawContext* pContext);
    // Draws the part of the view inside updateRect; by default the whole view.
    virtual void drawRect(CDrawContext* pContext, const CRect& updateRect);

    virtual void setViewSize(const CRect& rect, bool bInvalid = true);
    const CRect& getViewSize() const { return m_Size; }
    CRect& getViewSize(CRect& rect) const { return rect = m_Size; }
    CCoord getWidth() const { return m_Size.getWidth(); }
    CCoord getHeight() const { return m_Size.getHeight(); }
    virtual void setMouseableArea(const CRect& rect) { m_MouseableArea = rect; }
    const CRect& getMouseableArea() const { return m_MouseableArea; }
    CRect& getMouseableArea(CRect& rect) const { return rect = m_MouseableArea; }

    virtual void setMouseEnabled(bool bEnable) { m_bMouseEnabled = bEnable; }
    bool getMouseEnabled() const { return m_bMouseEnabled; }
    // A disabled view takes no input and, unless fading is switched off, draws at alpha 0.5.
    virtual void setEnabled(bool bEnable);
    bool getEnabled() const { return m_bEnabled; }
    void setFadeWhenDisabled(bool bFade) { m_bFadeWhenDisabled = bFade; }
    bool getFadeWhenDisabled() const { return m_bFadeWhenDisabled; }
    virtual void setVisible(bool bVisible);
    bool isVisible() const { return m_bVisible; }
    virtual void setTransparency(bool bTransparent);
    bool getTransparency() const { return m_bTransparent; }
    // 0..1; the frame draws the view with this alpha.
    virtual void setAlphaValue(float fAlpha);
    float getAlphaValue() const { return m_fAlpha; }

    virtual void setDirty(bool bDirty = true) { m_bDirty = bDirty; }
    bool isDirty() const { return m_bDirty; }
    // Presents the view's rectangle and clears the dirty flag.
    virtual void invalid();
    virtual void invalidRect(const CRect& rect);

    virtual void setBackground(CBitmap* pBackground);
    CBitmap* getBackground() const { return m_pBackground; }
    void setBackOffset(const CPoint& offset) { m_BackOffset = offset; }
    const CPoint& getBackOffset() const { return m_BackOffset; }

    virtual bool attached(CView* pParent);
    virtual bool removed(CView* pParent);
    bool isAttached() const { return m_pParent != nullptr; }
    CView* getParentView() const { return m_pParent; }
    CFrame* getFrame() const { return m_pFrame; }

    void setWantsFocus(bool bWants) { m_bWantsFocus = bWants; }
    bool wantsFocus() const { return m_bWantsFocus; }
    virtual void takeFocus() {}
    virtual void looseFocus() {}
    // Whether a click gives this view the focus (by default when it wants the focus).
    virtual bool takesFocusOnClick(const CButtonState& /*buttons*/) const { return m_bWantsFocus; }

    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
    // The frame took back the mouse (the view was removed while the button was down).
    virtual void onMouseCancel() {}
    virtual bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& fDistance,
                         const CButtonState& buttons);
    // 1 when the key was handled, -1 when not.
    virtual int32_t onKeyDown(VstKeyCode& keyCode);
    virtual int32_t onKeyUp(VstKeyCode& keyCode);

    // Tooltip title (shown bold, first) and text ("\n" as the two characters backslash and n
    // starts a new line); an empty string removes it. Both forms answer true.
    bool setTooltipInfo(const char* pTitle, const char* pText);
    // The text becomes the value with the given number of decimals, a space and the unit.
    bool setTooltipInfo(const char* pTitle, float fValue, int32_t nDecimals, const char* pUnit);
    const std::string& getTooltipTitle() const { return m_TooltipTitle; }
    const std::string& getTooltipText() const { return m_TooltipText; }
    bool hasTooltip() const { return !m_TooltipTitle.empty() || !m_TooltipText.empty(); }

    // Views are direct children of the frame; kept for code written against nested views.
    CPoint& localToFrame(CPoint& p) const { return p; }
    CPoint& frameToLocal(CPoint& p) const { return p; }

protected:
    CRect m_Size;
    CRect m_MouseableArea;
    SharedPointer<CBitmap> m_pBackground;
    CPoint m_BackOffset;

private:
    friend class CFrame;
    CView* m_pParent = nullptr;
    size_t m_nFrameSlot = 0;  // the view's place in its frame's child list
    CFrame* m_pFrame = nullptr;
    std::string m_TooltipTitle;
    std::string m_TooltipText;
    float m_fAlpha = 1.f;
    bool m_bDirty = false;
    bool m_bMouseEnabled = true;
    bool m_bEnabled = true;
    bool m_bFadeWhenDisabled = true;
    bool m_bVisible = true;
    bool m_bTransparent = false;
    bool m_bWantsFocus = false;
};

}  // namespace VSTGUI
