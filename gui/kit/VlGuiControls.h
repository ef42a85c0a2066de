#pragma once
// The own controls: on/off button with one or two lines of text, pop-up menu, knob with
// damped updates and a focus look, and a text field that can stand on its side and takes part
// in tab order. Main thread only.
#include <string>
#include <vector>

#include "gui/kit/ViewGroup.h"
#include "gui/kit/VlGuiElem.h"
#include "viewkit/controls/CKnob.h"
#include "viewkit/controls/COnOffButton.h"
#include "viewkit/controls/COptionMenu.h"
#include "viewkit/controls/CTextEdit.h"

using VSTGUI::CBitmap;
using VSTGUI::CButtonState;
using VSTGUI::CControlListener;
using VSTGUI::CMouseEventResult;
using VSTGUI::CMouseWheelAxis;
using VSTGUI::VstKeyCode;

// Edges count as inside (a captured mouse may report points on the right or bottom edge).
bool VlPointInside(const CRect& rect, const CPoint& p);

class CVlButton : public VSTGUI::COnOffButton, public CVlGuiElem {
public:
    enum tButtonStyle : int32_t {
        kBitmapOnly = 0,
        kWithText = 1,
    };

    CVlButton(const CRect& rect, CControlListener* pListener, int32_t nTag, tButtonStyle eStyle,
              CBitmap* pBitmap, int32_t nOnOffStyle = 0, bool bRotated = false);

    // Nothing when pOff is null; a null pOn shows the off text in both states.
    void SetText(const char* pOff, const char* pOn = nullptr);
    void SetFont(VSTGUI::CFontRef pFont, float fSize, int32_t nStyle, const CColor& color);
    const std::string& GetOffText() const { return m_OffText; }
    const std::string& GetOnText() const { return m_OnText; }
    // The text lines drawn for the current value: one, or two when the text is wider than
    // the button and has a space (split at the last one).
    std::vector<std::string> TextLines(CDrawContext* pContext) const;

    // Any button: toggles when the point is inside, reports the alternate modifier.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    void draw(CDrawContext* pContext) override;
    void drawRect(CDrawContext* pContext, const CRect& rect) override;

private:
    tButtonStyle m_eStyle;
    std::string m_OffText;
    std::string m_OnText;
    bool m_bRotated;
    VSTGUI::CFontRef m_pFont;
    float m_fFontSize = 0;
    int32_t m_nFontStyle = -1;
    CColor m_FontColor = VSTGUI::kBlackCColor;
};

class CVlOptionMenu : public VSTGUI::COptionMenu, public CVlGuiElem {
public:
    CVlOptionMenu(const CRect& rect, CControlListener* pListener, int32_t nTag, CBitmap* pBackground,
                  CBitmap* pBgWhenOpen, int32_t nStyle = 0);

    // Stores the colour and its shade (x 0.6); the display's back colour becomes blue.
    void SetColor(const CColor& color);
    const CColor& GetShade() const { return m_Shade; }
    bool IsOpen() const { return m_bOpen; }

    void setValue(float fValue) override;
    // Left button, right button or Control opens the menu; other clicks are not handled.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void looseFocus() override;
    void draw(CDrawContext* pContext) override;
    void drawRect(CDrawContext* pContext, const CRect& rect) override;

private:
    void RedrawNow();

    CColor m_Color = CColor(255, 255, 255, 255);
    CColor m_Shade = CColor(255, 255, 255, 255);
    bool m_bOpen = false;
};

class CVlKnob : public VSTGUI::CKnob, public CVlGuiElem {
public:
    static constexpr double kDampTime = 0.05;  // seconds

    CVlKnob(const CRect& rect, CControlListener* pListener, int32_t nTag, CBitmap* pBackground,
            CBitmap* pFocusBackground, CBitmap* pHandle, const CPoint& offset = CPoint(0, 0),
            int32_t nDrawStyle = 0);

    // A value from the unit inside [min, max] within 50 ms after the last accepted one is
    // held back and applied at the next idle; others pass and are timed.
    void setValue(float fValue) override;
    void SetColor(const CColor& color) { m_Color = color; }
    bool IsFocused() const { return m_bFocused; }
    const CVlValueDamper& GetDamper() const { return m_Damper; }

    void takeFocus() override;
    void looseFocus() override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& fDistance,
                 const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    void draw(CDrawContext* pContext) override;
    void drawRect(CDrawContext* pContext, const CRect& rect) override;
    void drawHandle(CDrawContext* pContext) override;

private:
    CVlValueDamper m_Damper;
    bool m_bFocused = false;
    CColor m_Color = CColor(255, 255, 255, 255);
    SharedPointer<CBitmap> m_pFocusBack;
    SharedPointer<CBitmap> m_pNormalBack;
};

class CVlTextEdit : public IVlTab, public VSTGUI::CTextEdit, public CVlGuiElem {
public:
    CVlTextEdit(const CRect& rect, CControlListener* pListener, int32_t nTag, const char* pText = nullptr,
                CBitmap* pBackground = nullptr, int32_t nStyle = 0, bool bRotated = false);
    ~CVlTextEdit() override;

    uint32_t SetTabRef(uint32_t nRow, uint32_t nColumn) override;
    bool GetTabRef(uint32_t& nRow, uint32_t& nColumn) override;
    void SetTabCallback(IVlTabCallback* pCallback) override { m_pTabCallback = pCallback; }
    void SetFocus(uint32_t nRow, uint32_t nColumn, bool bSet) override;

    // Fill colour := colour, frame colour := colour x 0.7.
    void SetVlColor(const CColor& color);
    bool IsRotated() const { return m_bRotated; }

    void takeFocus() override;
    void looseFocus() override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool bInvalid = true) override;
    void draw(CDrawContext* pContext) override;
    void drawRect(CDrawContext* pContext, const CRect& rect) override;
    void setDirty(bool bDirty = true) override;
    void calculateTruncatedText() override;

private:
    CColor m_FillColor = VSTGUI::kGreyCColor;
    CColor m_EdgeColor = VSTGUI::kBlackCColor;
    bool m_bRotated;
    CRect m_OwnSize;
    IVlTabCallback* m_pTabCallback = nullptr;
    uint32_t m_nTabRow = 0;
    uint32_t m_nTabColumn = 0;
    CColor m_SavedBack = CColor(255, 255, 255, 255);
    CColor m_SavedFont = CColor(255, 255, 255, 255);
};
