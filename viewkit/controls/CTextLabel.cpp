/*
 * Holds a label's text and, when truncation is on, a copy cut to fit the view width, which draw
 * shows in its place. A change of text, mode, size or font recomputes that copy.
 */
#include "viewkit/controls/CTextLabel.h"

#include <QFontMetricsF>

#include "viewkit/frame/VkFrameHost.h"

namespace VSTGUI {

CTextLabel::CTextLabel(const CRect& size, const char* pText, CBitmap* pBackground, int32_t nStyle)
    : CParamDisplay(size, pBackground, nStyle)
{
    setText(pText);
}

void CTextLabel::setText(const char* pUtf8)
{
    std::string text = pUtf8 ? pUtf8 : "";
    // Equal text changes nothing and leaves the dirty flag untouched.
    if (text == m_Text)
        return;
    m_Text = std::move(text);
    calculateTruncatedText();
    setDirty(true);
}

void CTextLabel::setTextTruncateMode(TextTruncateMode eMode)
{
    if (m_eTruncateMode != eMode) {
        m_eTruncateMode = eMode;
        calculateTruncatedText();
        setDirty(true);
    }
}

void CTextLabel::calculateTruncatedText()
{
    m_TruncatedText = m_Text;
    if (m_eTruncateMode == kTruncateNone || m_Text.empty())
        return;
    QFontMetricsF fm(ToQFont(m_pFont, 0, -1));
    // One point of slack is kept beyond the insets on both sides.
    double dAvail = getWidth() - 2 * m_TextInset.x - 1;
    QString text = QString::fromUtf8(m_Text.c_str());
    if (fm.horizontalAdvance(text) <= dAvail)
        return;
    const QString dots = QStringLiteral("..");
    // Characters are dropped one at a time from the chosen end until the text plus ".." fits.
    // Example: "Volume" that is too wide in tail mode tries "Volum..", then "Volu..", and so on.
    while (!text.isEmpty()) {
        if (m_eTruncateMode == kTruncateHead)
            text.remove(0, 1);
        else
            text.chop(1);
        QString candidate = m_eTruncateMode == kTruncateHead ? dots + text : text + dots;
        if (fm.horizontalAdvance(candidate) <= dAvail) {
            m_TruncatedText = candidate.toStdString();
            return;
        }
    }
    // Not even ".." alone fits, so the label draws an empty text.
    m_TruncatedText.clear();
}

void CTextLabel::draw(CDrawContext* pContext)
{
    if (!pContext)
        return;
    if (!(m_nStyle & kNoDrawStyle)) {
        drawBack(pContext);
        if (!(m_nStyle & kNoTextStyle))
            drawText(pContext, m_eTruncateMode == kTruncateNone ? m_Text : m_TruncatedText);
    }
    setDirty(false);
}

void CTextLabel::setViewSize(const CRect& rect, bool bInvalid)
{
    CParamDisplay::setViewSize(rect, bInvalid);
    calculateTruncatedText();
}

void CTextLabel::setFont(CFontRef pFont)
{
    CParamDisplay::setFont(pFont);
    calculateTruncatedText();
}

}  // namespace VSTGUI
