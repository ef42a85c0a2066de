#pragma once

#include <memory>
#include <string>

#include "viewkit/controls/CTextLabel.h"

namespace VSTGUI {

struct CTextEditImpl;

// Converts typed text to a value; false keeps the value.
using CTextEditStringToValueProc = bool (*)(const char* pUtf8, float& fResult, void* pUserData);

// An editable text. Taking the focus opens a line editor over the view (7-bit characters
// only); losing the focus closes it, takes its text, converts it to a value when a procedure
// is set and reports valueChanged between beginEdit and endEdit. bWasReturnPressed tells
// whether editing ended with Return or Enter (Tab counts as Return) or by losing the focus;
// Escape restores the text the field had before editing.
class CTextEdit : public CTextLabel {
public:
    CTextEdit(const CRect& size, CControlListener* pListener, int32_t nTag, const char* pText = nullptr,
              CBitmap* pBackground = nullptr, int32_t nStyle = 0);
    ~CTextEdit() override;

    void setText(const char* pUtf8) override;
    void setValue(float fValue) override;
    void setStringToValueProc(CTextEditStringToValueProc pProc, void* pUserData = nullptr);
    // The most characters the line editor takes; 0 for no limit.
    void setMaxLength(int nChars) { m_nMaxLength = nChars; }

    void takeFocus() override;
    void looseFocus() override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool takesFocusOnClick(const CButtonState& buttons) const override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    void draw(CDrawContext* pContext) override;
    void setViewSize(const CRect& rect, bool bInvalid = true) override;

    bool isEditorOpen() const;
    // The text in the open editor (the field's text when closed).
    std::string getEditorText() const;

    bool bWasReturnPressed = false;

protected:
    CTextEditStringToValueProc m_pStringToValue = nullptr;
    void* m_pStringToValueData = nullptr;

private:
    void closeEditor(bool bTakeText);
    std::unique_ptr<CTextEditImpl> m_pImpl;
    std::string m_TextBeforeEdit;
    int m_nMaxLength = 0;
};

}  // namespace VSTGUI
