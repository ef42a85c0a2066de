/*
 * Edits a label's text in a QLineEdit opened over the view while the view holds the focus.
 * takeFocus creates the editor with the label's font, colours and alignment, calls beginEdit and
 * installs a filter. That filter routes Return, Enter, Escape, Tab and focus loss back here.
 * closeEditor removes the editor, optionally takes its text and value, and calls endEdit. m_pImpl
 * holds the editor through a QPointer plus the filter, and both are cleared before the editor is
 * hidden so events raised while closing find nothing open.
 */
#include "viewkit/controls/CTextEdit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "viewkit/frame/CFrame.h"
#include "viewkit/frame/VkFrameHost.h"

namespace VSTGUI {

namespace {
// Routes the line editor's ending keys and focus loss back to the text edit.
class CLineEditFilter : public QObject {
public:
    CLineEditFilter(CTextEdit* pEdit, QObject* pParent) : QObject(pParent), m_pEdit(pEdit) {}
    void detach() { m_pEdit = nullptr; }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        // A detached filter lets every event through.
        if (!m_pEdit)
            return false;
        if (pEvent->type() == QEvent::KeyPress) {
            auto* pKey = static_cast<QKeyEvent*>(pEvent);
            int nKey = pKey->key();
            // Only keys that end editing or move the focus are taken, and all others reach the
            // line editor.
            if (nKey != Qt::Key_Return && nKey != Qt::Key_Enter && nKey != Qt::Key_Escape &&
                nKey != Qt::Key_Tab && nKey != Qt::Key_Backtab)
                return false;
            VstKeyCode code;
            if (!KeyCodeFromQt(nKey, pKey->text(), pKey->modifiers(), code))
                return false;
            // keep holds a reference to the text edit while the frame changes focus below.
            SharedPointer<CTextEdit> keep(m_pEdit);
            CFrame* pFrame = m_pEdit->getFrame();
            // onKeyDown handles Return, Enter and Escape itself and returns -1 for Tab, which then
            // takes this path. If the focus is still here after advancing, it is cleared.
            if (m_pEdit->onKeyDown(code) == -1 && code.virt == VKEY_TAB && pFrame) {
                // Tab ends editing as Return does, then the focus moves on.
                m_pEdit->bWasReturnPressed = true;
                pFrame->advanceNextFocusView(m_pEdit, (code.modifier & MODIFIER_SHIFT) != 0);
                if (pFrame->getFocusView() == m_pEdit)
                    pFrame->setFocusView(nullptr);
            }
            // The key is consumed so the line editor never acts on it.
            return true;
        }
        if (pEvent->type() == QEvent::FocusOut) {
            auto* pFocus = static_cast<QFocusEvent*>(pEvent);
            // Focus lost to a popup leaves the editor open.
            if (pFocus->reason() == Qt::PopupFocusReason)
                return false;
            SharedPointer<CTextEdit> keep(m_pEdit);
            // When the frame's focus is this view, that focus is cleared. Otherwise looseFocus
            // closes the editor directly and takes its text.
            if (CFrame* pFrame = m_pEdit->getFrame(); pFrame && pFrame->getFocusView() == m_pEdit)
                pFrame->setFocusView(nullptr);
            else
                m_pEdit->looseFocus();
            // Returning false lets the line editor handle its own focus loss too.
            return false;
        }
        (void)pWatched;
        return false;
    }

private:
    CTextEdit* m_pEdit;
};
}  // namespace

struct CTextEditImpl {
    QPointer<QLineEdit> pLineEdit;
    CLineEditFilter* pFilter = nullptr;
};

CTextEdit::CTextEdit(const CRect& size, CControlListener* pListener, int32_t nTag, const char* pText,
                     CBitmap* pBackground, int32_t nStyle)
    : CTextLabel(size, pText, pBackground, nStyle), m_pImpl(std::make_unique<CTextEditImpl>())
{
    m_pListener = pListener;
    m_nTag = nTag;
    setWantsFocus(true);
}

// The filter is detached first so events raised while hiding the editor do nothing.
CTextEdit::~CTextEdit()
{
    if (m_pImpl->pFilter)
        m_pImpl->pFilter->detach();
    if (m_pImpl->pLineEdit) {
        m_pImpl->pLineEdit->hide();
        m_pImpl->pLineEdit->deleteLater();
    }
}

void CTextEdit::setText(const char* pUtf8)
{
    CTextLabel::setText(pUtf8);
}

void CTextEdit::setValue(float fValue)
{
    // Example: with only a string-to-value procedure set, 0.5 shows as "0.50" at the default
    // precision of 2.
    CTextLabel::setValue(fValue);
    // Numeric fields show their value; plain text fields keep their text.
    if (m_pValueToString || m_pStringConvert || m_pStringToValue)
        CTextLabel::setText(valueToText(m_fValue).c_str());
}

void CTextEdit::setStringToValueProc(CTextEditStringToValueProc pProc, void* pUserData)
{
    m_pStringToValue = pProc;
    m_pStringToValueData = pUserData;
}

bool CTextEdit::isEditorOpen() const
{
    return m_pImpl->pLineEdit != nullptr;
}

std::string CTextEdit::getEditorText() const
{
    if (m_pImpl->pLineEdit)
        return m_pImpl->pLineEdit->text().toStdString();
    return m_Text;
}

void CTextEdit::takeFocus()
{
    CFrame* pFrame = getFrame();
    QWidget* pHost = pFrame ? GetFrameWidget(pFrame) : nullptr;
    // Without a host widget there is nowhere to place the editor. An editor that is already open
    // is left alone, so beginEdit is not called twice.
    if (!pHost || m_pImpl->pLineEdit)
        return;
    bWasReturnPressed = false;
    m_TextBeforeEdit = m_Text;
    beginEdit();
    auto* pLine = new QLineEdit(pHost);
    pLine->setObjectName(QStringLiteral("viewkitTextEditor"));
    pLine->setFrame(false);
    pLine->setValidator(new CAsciiValidator(pLine));
    if (m_nMaxLength > 0)
        pLine->setMaxLength(m_nMaxLength);
    pLine->setFont(ToQFont(m_pFont, 0, -1, m_bAntialias));
    pLine->setAlignment(m_eHoriAlign == kLeftText    ? Qt::AlignLeft | Qt::AlignVCenter
                        : m_eHoriAlign == kRightText ? Qt::AlignRight | Qt::AlignVCenter
                                                     : Qt::AlignCenter);
    QPalette pal = pLine->palette();
    pal.setColor(QPalette::Base, ToQColor(m_BackColor));
    pal.setColor(QPalette::Text, ToQColor(m_FontColor));
    pLine->setPalette(pal);
    // The editor covers m_Size in the host widget, and setViewSize keeps it there.
    pLine->setGeometry(ToQRectF(m_Size).toAlignedRect());
    pLine->setText(QString::fromUtf8(m_Text.c_str()));
    pLine->selectAll();
    // The filter is parented to the editor, so deleting the editor deletes the filter too.
    m_pImpl->pFilter = new CLineEditFilter(this, pLine);
    pLine->installEventFilter(m_pImpl->pFilter);
    m_pImpl->pLineEdit = pLine;
    pLine->show();
    pLine->setFocus(Qt::OtherFocusReason);
}

void CTextEdit::closeEditor(bool bTakeText)
{
    // Returns early when no editor is open, which also ends any re-entry from focus events raised
    // below.
    if (!m_pImpl->pLineEdit)
        return;
    SharedPointer<CTextEdit> keep(this);
    QLineEdit* pLine = m_pImpl->pLineEdit;
    // The text is read before the editor is hidden. The filter and the pointer are cleared first,
    // so a FocusOut raised by hiding finds the editor already closed.
    std::string text = pLine->text().toStdString();
    m_pImpl->pFilter->detach();
    m_pImpl->pFilter = nullptr;
    m_pImpl->pLineEdit = nullptr;
    pLine->hide();
    // Inside the editor's own focus event: delete it later.
    pLine->deleteLater();
    if (bTakeText) {
        CTextLabel::setText(text.c_str());
        float fValue = m_fValue;
        // fValue starts as the current value, so a procedure that returns false leaves the value
        // as it was.
        if (m_pStringToValue && m_pStringToValue(text.c_str(), fValue, m_pStringToValueData))
            CControl::setValue(fValue);
        setDirty(true);
        // valueChanged is reported whenever text is taken, even if that text did not change.
        valueChanged();
    } else
        setDirty(true);
    endEdit();
}

void CTextEdit::looseFocus()
{
    closeEditor(true);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // Clicks start no drag, and opening the editor goes through the focus, as takesFocusOnClick
    // decides.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool CTextEdit::takesFocusOnClick(const CButtonState& buttons) const
{
    if (!wantsFocus() || !buttons.isLeftButton())
        return false;
    // With kDoubleClickStyle, a single click leaves the focus alone.
    return (m_nStyle & kDoubleClickStyle) == 0 || buttons.isDoubleClick();
}

int32_t CTextEdit::onKeyDown(VstKeyCode& keyCode)
{
    if (!isEditorOpen())
        return -1;
    SharedPointer<CTextEdit> keep(this);
    switch (keyCode.virt) {
    case VKEY_RETURN:
    case VKEY_ENTER:
        bWasReturnPressed = true;
        // Return clears the frame's focus when this view holds it, and otherwise closes the editor
        // directly and takes the text.
        if (CFrame* pFrame = getFrame(); pFrame && pFrame->getFocusView() == this)
            pFrame->setFocusView(nullptr);
        else
            closeEditor(true);
        return 1;
    case VKEY_ESCAPE:
        bWasReturnPressed = false;
        // The editor is closed without its text before the focus is cleared. The later focus loss
        // then finds no editor and cannot take the typed text.
        closeEditor(false);
        if (CFrame* pFrame = getFrame(); pFrame && pFrame->getFocusView() == this)
            pFrame->setFocusView(nullptr);
        return 1;
    // Other keys, Tab included, return -1, which lets the filter move the focus.
    default: return -1;
    }
}

void CTextEdit::draw(CDrawContext* pContext)
{
    CTextLabel::draw(pContext);
}

void CTextEdit::setViewSize(const CRect& rect, bool bInvalid)
{
    CTextLabel::setViewSize(rect, bInvalid);
    if (m_pImpl && m_pImpl->pLineEdit)
        m_pImpl->pLineEdit->setGeometry(ToQRectF(m_Size).toAlignedRect());
}

QValidator::State CAsciiValidator::validate(QString& input, int& /*pos*/) const
{
    if (input.isEmpty())
        return Acceptable;
    // The first n bytes of the UTF-8 form, n being the length in characters.
    QByteArray utf8 = input.toUtf8();
    // Example: "é" has 1 character and 2 UTF-8 bytes, so n is 1, and its lead byte has the top bit
    // set, which makes the input Invalid.
    qsizetype n = std::min<qsizetype>(input.size(), utf8.size());
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(utf8[i]) & 0x80)
            return Invalid;
    return Acceptable;
}

}  // namespace VSTGUI
