/*
 * Renders a control's value as text over a background and an optional frame. draw runs drawBack
 * and then drawText, each gated by style bits, and takes its text from valueToText, which
 * subclasses may override. That text comes from the value-to-string procedure, else from the older
 * converter, else from printf with m_nPrecision decimals.
 */
#include "viewkit/controls/CParamDisplay.h"

#include <cstdio>
#include <cstring>

namespace VSTGUI {

// Passes no listener and tag 0 to CControl, and the font starts as kNormalFontSmall.
CParamDisplay::CParamDisplay(const CRect& size, CBitmap* pBackground, int32_t nStyle)
    : CControl(size, nullptr, 0, pBackground), m_pFont(kNormalFontSmall), m_nStyle(nStyle)
{}

CParamDisplay::~CParamDisplay() = default;

void CParamDisplay::setFont(CFontRef pFont)
{
    // A null font falls back to kNormalFontSmall, so drawing and measuring have a font to use.
    m_pFont = pFont ? pFont : kNormalFontSmall;
}

void CParamDisplay::setValueToStringProc(CParamDisplayValueToStringProc pProc, void* pUserData)
{
    m_pValueToString = pProc;
    m_pValueToStringData = pUserData;
}

void CParamDisplay::setStringConvert(CParamDisplayStringConvert pProc)
{
    m_pStringConvert = pProc;
}

std::string CParamDisplay::valueToText(float fValue) const
{
    char buf[256] = {0};
    // The procedure wins only when it returns true, and false falls through to the converter or
    // the default. strnlen bounds the read in case no terminator was written.
    if (m_pValueToString && m_pValueToString(fValue, buf, m_pValueToStringData))
        return std::string(buf, strnlen(buf, sizeof(buf)));
    if (m_pStringConvert) {
        m_pStringConvert(fValue, buf);
        // The converter reports nothing, so the last byte is forced to zero to end any text that
        // filled the buffer.
        buf[sizeof(buf) - 1] = 0;
        return buf;
    }
    // Default text: with precision 2, a value of 0.5 gives "0.50".
    std::snprintf(buf, sizeof(buf), "%.*f", static_cast<int>(m_nPrecision), static_cast<double>(fValue));
    return buf;
}

void CParamDisplay::drawBack(CDrawContext* pContext)
{
    if (m_pBackground)
        m_pBackground->draw(pContext, m_Size, m_BackOffset);
    else if (!getTransparency()) {
        pContext->setFillColor(m_BackColor);
        pContext->drawRect(m_Size, kDrawFilled);
    }
    // Transparency or kNoFrame drops the frame as well as the fill.
    if (getTransparency() || (m_nStyle & kNoFrame))
        return;
    if (m_nStyle & (k3DIn | k3DOut)) {
        // Two-tone frame: light on one side, shadow on the other.
        CColor light = (m_nStyle & k3DIn) ? m_ShadowColor : m_FrameColor;
        CColor dark = (m_nStyle & k3DIn) ? m_FrameColor : m_ShadowColor;
        pContext->setLineWidth(1);
        pContext->setFrameColor(light);
        pContext->drawLine(CPoint(m_Size.left, m_Size.bottom - 0.5), CPoint(m_Size.left, m_Size.top));
        pContext->drawLine(CPoint(m_Size.left, m_Size.top + 0.5), CPoint(m_Size.right, m_Size.top + 0.5));
        pContext->setFrameColor(dark);
        pContext->drawLine(CPoint(m_Size.right - 0.5, m_Size.top), CPoint(m_Size.right - 0.5, m_Size.bottom));
        pContext->drawLine(CPoint(m_Size.left, m_Size.bottom - 0.5),
                           CPoint(m_Size.right, m_Size.bottom - 0.5));
        return;
    }
    pContext->setLineWidth(1);
    pContext->setFrameColor(m_FrameColor);
    pContext->drawRect(m_Size, kDrawStroked);
}

void CParamDisplay::drawText(CDrawContext* pContext, const std::string& text)
{
    if (text.empty() || m_bTextTransparent)
        return;
    CRect r(m_Size);
    r.inset(m_TextInset.x, m_TextInset.y);
    pContext->setFont(m_pFont);
    // The shadow is drawn first, one point right and down, so the main text covers it.
    if (m_nStyle & kShadowText) {
        CRect shadow(r);
        shadow.offset(1, 1);
        pContext->setFontColor(m_ShadowColor);
        pContext->drawString(text.c_str(), shadow, m_eHoriAlign, m_bAntialias);
    }
    pContext->setFontColor(m_FontColor);
    pContext->drawString(text.c_str(), r, m_eHoriAlign, m_bAntialias);
}

void CParamDisplay::draw(CDrawContext* pContext)
{
    if (!pContext)
        return;
    // kNoDrawStyle skips background and text, kNoTextStyle skips only the text, and the dirty flag
    // is cleared either way.
    if (!(m_nStyle & kNoDrawStyle)) {
        drawBack(pContext);
        if (!(m_nStyle & kNoTextStyle))
            drawText(pContext, valueToText(m_fValue));
    }
    setDirty(false);
}

}  // namespace VSTGUI
