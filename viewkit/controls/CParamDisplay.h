#pragma once

#include <cstdint>
#include <string>

#include "viewkit/controls/CControl.h"
#include "viewkit/draw/CColor.h"
#include "viewkit/draw/CFontDesc.h"

namespace VSTGUI {

// Display style bits of CParamDisplay and the controls built on it.
enum CParamDisplayStyle : int32_t {
    k3DIn = 1 << 0,
    kNoFrame = 1 << 1,
    kShadowText = 1 << 2,
    k3DOut = 1 << 3,
    kNoTextStyle = 1 << 4,
    kNoDrawStyle = 1 << 5,
    // Option menus: the popup opens with the current entry under the pointer.
    kPopupStyle = 1 << 9,
    // Option menus: the popup marks the current entry.
    kCheckStyle = 1 << 10,
    // Text edits: only a double click opens the editor.
    kDoubleClickStyle = 1 << 14,
};

// Converts a value to its text (UTF-8, at most 255 bytes); false leaves the default text.
using CParamDisplayValueToStringProc = bool (*)(float fValue, char* pUtf8, void* pUserData);
// The older form without user data and result.
using CParamDisplayStringConvert = void (*)(float fValue, char* pUtf8);

// Shows the control's value as text: background (bitmap or back colour unless transparent),
// frame (unless kNoFrame), then the text in font, font colour and alignment.
class CParamDisplay : public CControl {
public:
    CParamDisplay(const CRect& size, CBitmap* pBackground = nullptr, int32_t nStyle = 0);
    ~CParamDisplay() override;

    void draw(CDrawContext* pContext) override;

    virtual void setFont(CFontRef pFont);
    CFontRef getFont() const { return m_pFont; }
    void setFontColor(const CColor& color) { m_FontColor = color; }
    CColor getFontColor() const { return m_FontColor; }
    void setBackColor(const CColor& color) { m_BackColor = color; }
    CColor getBackColor() const { return m_BackColor; }
    void setFrameColor(const CColor& color) { m_FrameColor = color; }
    CColor getFrameColor() const { return m_FrameColor; }
    void setShadowColor(const CColor& color) { m_ShadowColor = color; }
    CColor getShadowColor() const { return m_ShadowColor; }
    void setHoriAlign(CHoriTxtAlign eAlign) { m_eHoriAlign = eAlign; }
    CHoriTxtAlign getHoriAlign() const { return m_eHoriAlign; }
    virtual void setStyle(int32_t nStyle) { m_nStyle = nStyle; }
    int32_t getStyle() const { return m_nStyle; }
    // Decimals of the default text (no conversion procedure set).
    void setPrecision(uint8_t nPrecision) { m_nPrecision = nPrecision; }
    uint8_t getPrecision() const { return m_nPrecision; }
    void setAntialias(bool bAntialias) { m_bAntialias = bAntialias; }
    bool getAntialias() const { return m_bAntialias; }
    void setTextTransparency(bool bTransparent) { m_bTextTransparent = bTransparent; }
    bool getTextTransparency() const { return m_bTextTransparent; }
    void setTextInset(const CPoint& inset) { m_TextInset = inset; }
    const CPoint& getTextInset() const { return m_TextInset; }

    void setValueToStringProc(CParamDisplayValueToStringProc pProc, void* pUserData = nullptr);
    void setStringConvert(CParamDisplayStringConvert pProc);

    // The text the display shows for a value.
    virtual std::string valueToText(float fValue) const;

protected:
    void drawBack(CDrawContext* pContext);
    virtual void drawText(CDrawContext* pContext, const std::string& text);

    CFontRef m_pFont;
    CColor m_FontColor = kWhiteCColor;
    CColor m_BackColor = kBlackCColor;
    CColor m_FrameColor = kBlackCColor;
    CColor m_ShadowColor = kRedCColor;
    CHoriTxtAlign m_eHoriAlign = kCenterText;
    int32_t m_nStyle;
    uint8_t m_nPrecision = 2;
    bool m_bAntialias = true;
    bool m_bTextTransparent = false;
    CPoint m_TextInset;
    CParamDisplayValueToStringProc m_pValueToString = nullptr;
    void* m_pValueToStringData = nullptr;
    CParamDisplayStringConvert m_pStringConvert = nullptr;
};

}  // namespace VSTGUI
