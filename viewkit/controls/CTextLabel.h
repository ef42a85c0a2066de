#pragma once

#include <string>

#include "viewkit/controls/CParamDisplay.h"

namespace VSTGUI {

// A display of a fixed UTF-8 text. Text wider than the view can be cut at its end or start,
// marked with "..".
class CTextLabel : public CParamDisplay {
public:
    enum TextTruncateMode {
        kTruncateNone = 0,
        kTruncateHead,
        kTruncateTail,
    };

    CTextLabel(const CRect& size, const char* pText = nullptr, CBitmap* pBackground = nullptr,
               int32_t nStyle = 0);

    virtual void setText(const char* pUtf8);
    const char* getText() const { return m_Text.c_str(); }
    const std::string& getTextString() const { return m_Text; }

    void setTextTruncateMode(TextTruncateMode eMode);
    TextTruncateMode getTextTruncateMode() const { return m_eTruncateMode; }
    const std::string& getTruncatedText() const { return m_TruncatedText; }
    // Recomputes the truncated text for the current size, font and text.
    virtual void calculateTruncatedText();

    void draw(CDrawContext* pContext) override;
    void setViewSize(const CRect& rect, bool bInvalid = true) override;
    void setFont(CFontRef pFont) override;

protected:
    std::string m_Text;
    std::string m_TruncatedText;
    TextTruncateMode m_eTruncateMode = kTruncateNone;
};

}  // namespace VSTGUI
