/*
 * Implements the kit's on/off button, pop-up menu, knob and text field on top of the toolkit
 * controls, along with an inclusive hit test and a helper that repaints an area at once through
 * the frame's offscreen context, or else marks the view dirty. Handlers that call out to listeners
 * or popups hold a SharedPointer to their own view, so the view stays alive until they return. The
 * knob wraps its mouse, wheel and key handling in a CUserScope of its damper, and its setValue
 * damps only when the damper reports no user change. The rotated text field switches to an upright
 * size while editing and restores the size kept in m_OwnSize when focus leaves.
 */
#include "gui/kit/VlGuiControls.h"

#include <cmath>

#include "viewkit/frame/CFrame.h"

using namespace VSTGUI;

bool VlPointInside(const CRect& rect, const CPoint& p)
{
    // All four edges count as inside, unlike a half-open rectangle test.
    return p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom;
}

namespace {
// Draws the area at once into the frame's own context (everything there, so a transparent view
// shows what lies behind it) and presents it; without that context the view waits for idle.
void DrawNowOrLater(CView* pView, const CRect& area)
{
    CFrame* pFrame = pView->getFrame();
    if (pFrame && pFrame->hasOffscreenContext()) {
        pFrame->drawRect(pFrame->getOffscreenContext(), area);
        pFrame->invalidRect(area);
    } else
        pView->setDirty(true);
}
}  // namespace

// --- CVlButton ------------------------------------------------------------------------------

CVlButton::CVlButton(const CRect& rect, CControlListener* pListener, int32_t nTag, tButtonStyle eStyle,
                     CBitmap* pBitmap, int32_t nOnOffStyle, bool bRotated)
    : COnOffButton(rect, pListener, nTag, pBitmap, nOnOffStyle), m_eStyle(eStyle), m_bRotated(bRotated),
      m_pFont(kNormalFontVerySmall)
{
    setWantsFocus(false);
}

void CVlButton::SetText(const char* pOff, const char* pOn)
{
    // A null off text leaves both stored texts unchanged.
    if (!pOff)
        return;
    m_OffText = pOff;
    m_OnText = pOn ? pOn : pOff;
    setDirty(true);
}

void CVlButton::SetFont(CFontRef pFont, float fSize, int32_t nStyle, const CColor& color)
{
    m_pFont = pFont ? pFont : kNormalFontVerySmall;
    m_fFontSize = fSize;
    m_nFontStyle = nStyle;
    m_FontColor = color;
    setDirty(true);
}

CMouseEventResult CVlButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Keeps the button alive while valueChanged runs the listener.
    SharedPointer<CVlButton> keep(this);
    // beginEdit and endEdit bracket every press, even one outside the button, so the listener
    // always sees them as a pair.
    beginEdit();
    if (VlPointInside(m_Size, where)) {
        // Any value other than the maximum, including one in the middle, goes to the maximum; only
        // the maximum goes back to the minimum.
        setValue(m_fValue == m_fMax ? m_fMin : m_fMax);
        // The alternate flag is set before valueChanged so it is already current when the listener
        // runs.
        setAlt((buttons.getButtonState() & kAlternateFunction) != 0);
        setDirty(true);
        valueChanged();
    }
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CVlButton::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // The press did all the work.
    return kMouseEventHandled;
}

std::vector<std::string> CVlButton::TextLines(CDrawContext* pContext) const
{
    // The on text is shown only above half the normalised range, so at exactly 0.5 the off text is
    // shown.
    const std::string& text = getValueNormalized() > 0.5f ? m_OnText : m_OffText;
    if (text.empty())
        return {};
    // Without a context the width counts as 0, so the text is never split.
    double dWidth = pContext ? pContext->getStringWidth(text.c_str()) : 0;
    size_t nSpace = text.rfind(' ');
    // For example, "Low Cut Filter" that is wider than the button minus one pixel becomes "Low
    // Cut" and "Filter"; text without a space stays on one line however wide it is.
    if (dWidth > getWidth() - 1 && nSpace != std::string::npos)
        return {text.substr(0, nSpace), text.substr(nSpace + 1)};
    return {text};
}

void CVlButton::draw(CDrawContext* pContext)
{
    if (!pContext)
        return;
    COnOffButton::draw(pContext);
    // Text is drawn only in the kWithText style and only once both texts are set; SetText with a
    // non-null pOff always sets both.
    if (m_eStyle == kWithText && !m_OffText.empty() && !m_OnText.empty()) {
        pContext->setFont(m_pFont, m_fFontSize, m_nFontStyle);
        pContext->setFontColor(m_FontColor);
        std::vector<std::string> vLines = TextLines(pContext);
        // The two lines share the height at its middle, each kept 2 px from its outer edge; for
        // example, a 0..40 button gives lines in 2..20 and 20..38.
        double dMiddle = (m_Size.top + m_Size.bottom) / 2;
        if (vLines.size() == 1) {
            if (m_bRotated)
                DrawRotatedText(pContext, vLines[0].c_str(), m_Size, kLeftText, true, 90);
            else
                pContext->drawString(vLines[0].c_str(), m_Size, kCenterText, true);
        } else if (vLines.size() == 2) {
            CRect first(m_Size.left, m_Size.top + 2, m_Size.right, dMiddle);
            CRect second(m_Size.left, dMiddle, m_Size.right, m_Size.bottom - 2);
            if (m_bRotated) {
                DrawRotatedText(pContext, vLines[0].c_str(), first, kLeftText, true, 90);
                DrawRotatedText(pContext, vLines[1].c_str(), second, kCenterText, true, 90);
            } else {
                pContext->drawString(vLines[0].c_str(), first, kCenterText, true);
                pContext->drawString(vLines[1].c_str(), second, kCenterText, true);
            }
        }
    }
    invalid();
}

void CVlButton::drawRect(CDrawContext* pContext, const CRect& /*rect*/)
{
    // The update rectangle is ignored, and the whole control is drawn.
    draw(pContext);
}

// --- CVlOptionMenu --------------------------------------------------------------------------

CVlOptionMenu::CVlOptionMenu(const CRect& rect, CControlListener* pListener, int32_t nTag,
                             CBitmap* pBackground, CBitmap* pBgWhenOpen, int32_t nStyle)
    : COptionMenu(rect, pListener, nTag, pBackground, pBgWhenOpen, nStyle)
{
    // Transparency lets the area behind the menu show through, since draw paints only the open
    // background and the text.
    setTransparency(true);
}

void CVlOptionMenu::SetColor(const CColor& color)
{
    m_Color = color;
    // The shade is 0.6 times each of red, green and blue with alpha kept, so (200,100,50) gives
    // (120,60,30).
    m_Shade = ScaleVlColor(color, 0.6f);
    // The toolkit back colour is set to blue whatever colour is passed.
    setBackColor(kBlueCColor);
}

void CVlOptionMenu::setValue(float fValue)
{
    COptionMenu::setValue(fValue);
    // Marking the menu dirty after the base call makes a value set from code redraw too, not only
    // a choice from the menu.
    setDirty(true);
}

void CVlOptionMenu::RedrawNow()
{
    // Without an open-state background the open and closed looks are the same, so nothing is
    // repainted at once.
    if (m_pBgWhenClick)
        DrawNowOrLater(this, m_Size);
}

CMouseEventResult CVlOptionMenu::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    // Other clicks, such as a middle button without Control, are returned unhandled and reach
    // other views.
    if (!(buttons.getButtonState() & (kLButton | kRButton | kControl)))
        return kMouseEventNotHandled;
    // Holds the menu alive until return, even if it is released while the popup runs.
    SharedPointer<CVlOptionMenu> keep(this);
    m_LastButtons = buttons;
    // m_bOpen is set before the repaint so the open background shows while popup() blocks; it is
    // then cleared and the closed look is repainted.
    m_bOpen = true;
    RedrawNow();
    if (CFrame* pFrame = getFrame())
        pFrame->setFocusView(this);
    popup();
    m_bOpen = false;
    RedrawNow();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CVlOptionMenu::looseFocus()
{
    // The closed look is repainted before the base class handles the loss of focus.
    RedrawNow();
    COptionMenu::looseFocus();
}

void CVlOptionMenu::draw(CDrawContext* pContext)
{
    if (!pContext)
        return;
    // The open background shows while either this class's flag or the toolkit's popup flag is set.
    if ((m_bOpen || m_bPopupOpen) && m_pBgWhenClick)
        m_pBgWhenClick->draw(pContext, m_Size);
    std::string text = valueToText(m_fValue);
    if (!text.empty()) {
        pContext->setFont(m_pFont);
        pContext->setFontColor(m_FontColor);
        CRect r(m_Size);
        // The text is drawn one pixel higher than the menu rectangle.
        r.offset(0, -1);
        pContext->drawString(text.c_str(), r, m_eHoriAlign, m_bAntialias);
    }
    invalid();
}

void CVlOptionMenu::drawRect(CDrawContext* pContext, const CRect& /*rect*/)
{
    draw(pContext);
}

// --- CVlKnob --------------------------------------------------------------------------------

CVlKnob::CVlKnob(const CRect& rect, CControlListener* pListener, int32_t nTag, CBitmap* pBackground,
                 CBitmap* pFocusBackground, CBitmap* pHandle, const CPoint& offset, int32_t nDrawStyle)
    : CKnob(rect, pListener, nTag, pBackground, pHandle, offset, nDrawStyle), m_Damper([this](float fValue) {
          // The damper's apply step calls CControl::setValue directly, bypassing this class's
          // damping, and restarts the damping time as if the value had just been accepted.
          CControl::setValue(fValue);
          m_Damper.Accepted(VlGuiNow());
          setDirty(true);
      }),
      m_pFocusBack(pFocusBackground), m_pNormalBack(pBackground)
{
    setWantsFocus(true);
}

void CVlKnob::setValue(float fValue)
{
    double dNow = VlGuiNow();
    double dSince = dNow - m_Damper.GetLastTime();
    // Tested against min and max in either order, so an inverted range works.
    bool bInRange = fValue >= std::min(m_fMin, m_fMax) && fValue <= std::max(m_fMin, m_fMax);
    // A value is held only when it is not a user change, is in range and arrives from 0 to 0.05 s
    // after the last accepted one. For example, with the last value accepted at t = 10.00, a value
    // at 10.03 is held, while one at 10.06 is applied and restarts the timing. A clock that went
    // backwards gives a negative dSince, and such a value passes.
    if (!m_Damper.IsUserChange() && bInRange && dSince >= 0 && dSince <= kDampTime) {
        // A second held value replaces the first, so only the latest survives until ApplyPending.
        m_Damper.Hold(fValue);
        return;
    }
    CControl::setValue(fValue);
    m_Damper.Accepted(dNow);
}

void CVlKnob::takeFocus()
{
    m_bFocused = true;
    // Without a focus bitmap the normal background stays.
    if (m_pFocusBack)
        m_pBackground = m_pFocusBack;
    setDirty(true);
}

void CVlKnob::looseFocus()
{
    m_bFocused = false;
    m_pBackground = m_pNormalBack;
    setDirty(true);
}

CMouseEventResult CVlKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // The scope covers the base handler's setValue calls, which pass undamped while the damper
    // reports a user change.
    CVlValueDamper::CUserScope user(m_Damper);
    return CKnob::onMouseDown(where, buttons);
}

CMouseEventResult CVlKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CVlValueDamper::CUserScope user(m_Damper);
    return CKnob::onMouseMoved(where, buttons);
}

bool CVlKnob::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& fDistance,
                      const CButtonState& buttons)
{
    // An unfocused knob returns false, so it does not consume the wheel event.
    if (!m_bFocused)
        return false;
    CVlValueDamper::CUserScope user(m_Damper);
    return CKnob::onWheel(where, axis, fDistance, buttons);
}

int32_t CVlKnob::onKeyDown(VstKeyCode& keyCode)
{
    CVlValueDamper::CUserScope user(m_Damper);
    return CKnob::onKeyDown(keyCode);
}

void CVlKnob::draw(CDrawContext* pContext)
{
    CKnob::draw(pContext);
    invalid();
}

void CVlKnob::drawRect(CDrawContext* pContext, const CRect& /*rect*/)
{
    draw(pContext);
}

void CVlKnob::drawHandle(CDrawContext* pContext)
{
    // The base handle is drawn when there is a handle bitmap or circle drawing is not requested.
    if (m_pHandle || !(m_nDrawStyle & kHandleCircleDrawing)) {
        CKnob::drawHandle(pContext);
        return;
    }
    CPoint where;
    // valueToPoint gives a point relative to the knob, and the offset moves it into the
    // coordinates of m_Size.
    valueToPoint(where);
    where.offset(m_Size.left, m_Size.top);
    // The dot's half-size is 0.5 plus the line width, so a width of 1 gives a 3 px dot.
    double dHalf = 0.5 + m_dHandleLineWidth;
    CRect dot(where.x - dHalf, where.y - dHalf, where.x + dHalf, where.y + dHalf);
    // Draws three nested ellipses, each 0.3 px smaller on every side, with colour factors 0.2, 0.6
    // and 1.0, so the dot brightens toward its centre.
    for (int i = 0; i < 3; ++i) {
        DrawEllipseGrad(pContext, dot, ScaleVlColor(m_ColorHandle, 0.2f + 0.4f * i), -0.6);
        dot.inset(0.3, 0.3);
    }
}

// --- CVlTextEdit ----------------------------------------------------------------------------

CVlTextEdit::CVlTextEdit(const CRect& rect, CControlListener* pListener, int32_t nTag, const char* pText,
                         CBitmap* pBackground, int32_t nStyle, bool bRotated)
    : CTextEdit(rect, pListener, nTag, pText, pBackground, nStyle), m_bRotated(bRotated), m_OwnSize(rect)
{}

CVlTextEdit::~CVlTextEdit() = default;

uint32_t CVlTextEdit::SetTabRef(uint32_t nRow, uint32_t nColumn)
{
    m_nTabRow = nRow;
    m_nTabColumn = nColumn;
    // Returns the column after this field's own.
    return nColumn + 1;
}

bool CVlTextEdit::GetTabRef(uint32_t& nRow, uint32_t& nColumn)
{
    nRow = m_nTabRow;
    nColumn = m_nTabColumn;
    // Always reports a reference, which is 0,0 before SetTabRef.
    return true;
}

void CVlTextEdit::SetFocus(uint32_t /*nRow*/, uint32_t /*nColumn*/, bool bSet)
{
    // The row and column are ignored, and bSet false does nothing.
    if (bSet)
        if (CFrame* pFrame = getFrame())
            pFrame->setFocusView(this);
}

void CVlTextEdit::SetVlColor(const CColor& color)
{
    m_FillColor = color;
    // The frame colour is 0.7 times each of red, green and blue, so (200,100,50) gives
    // (140,70,35).
    m_EdgeColor = ScaleVlColor(color, 0.7f);
    setDirty(true);
}

void CVlTextEdit::takeFocus()
{
    if (m_bRotated) {
        // The platform editor is horizontal: stand the field upright about its centre.
        CPoint c = m_OwnSize.getCenter();
        // Width and height are swapped around the same centre. For example, a 20x80 field centred
        // at (50,100) becomes (10,90)-(90,110).
        CRect upright(c.x - m_OwnSize.getHeight() / 2, c.y - m_OwnSize.getWidth() / 2,
                      c.x + m_OwnSize.getHeight() / 2, c.y + m_OwnSize.getWidth() / 2);
        // The base setViewSize is called, not the override, so m_OwnSize keeps the rotated size
        // for looseFocus to restore.
        CTextEdit::setViewSize(upright, false);
    }
    // The colours in use are saved here and restored in looseFocus; while editing, the field shows
    // dim white with black text.
    m_SavedBack = getBackColor();
    m_SavedFont = getFontColor();
    setBackColor(kVlDimWhiteCColor);
    setFontColor(kBlackCColor);
    CTextEdit::takeFocus();
}

void CVlTextEdit::looseFocus()
{
    SharedPointer<CVlTextEdit> keep(this);
    // The upright size is captured before it is restored, so the area both sizes covered can be
    // repainted.
    CRect shown = m_Size;
    CTextEdit::looseFocus();
    setBackColor(m_SavedBack);
    setFontColor(m_SavedFont);
    CTextEdit::setViewSize(m_OwnSize, false);
    if (m_bRotated) {
        // The upright editor covered its neighbours: they and the field draw again.
        CRect area(shown);
        area.unite(m_Size);
        DrawNowOrLater(this, area);
    }
    setDirty(true);
}

int32_t CVlTextEdit::onKeyDown(VstKeyCode& keyCode)
{
    // Tab is handled here only while the editor is open; the callback is told whether Shift is
    // held. The method returns 1 when a callback took the key and -1 when none is set.
    if (isEditorOpen() && keyCode.virt == VKEY_TAB) {
        SharedPointer<CVlTextEdit> keep(this);
        bWasReturnPressed = true;
        if (m_pTabCallback)
            m_pTabCallback->TabCallback(m_nTabRow, m_nTabColumn, (keyCode.modifier & MODIFIER_SHIFT) != 0);
        return m_pTabCallback ? 1 : -1;
    }
    return CTextEdit::onKeyDown(keyCode);
}

CMouseEventResult CVlTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // The alternate flag is updated only for left clicks.
    if (buttons.isLeftButton())
        setAlt((buttons.getButtonState() & kAlternateFunction) != 0);
    return CTextEdit::onMouseDown(where, buttons);
}

void CVlTextEdit::setViewSize(const CRect& rect, bool bInvalid)
{
    // A resize from outside updates m_OwnSize, so looseFocus restores the new size rather than an
    // older one.
    m_OwnSize = rect;
    CTextEdit::setViewSize(rect, bInvalid);
}

void CVlTextEdit::calculateTruncatedText()
{
    if (!m_bRotated) {
        CTextEdit::calculateTruncatedText();
        return;
    }
    // Cut to the field's length, which runs along its height.
    CRect saved = m_Size;
    // Swaps the horizontal and vertical extents for the base call and restores them afterwards;
    // for example, a 20x80 rotated field is truncated to 80 px.
    m_Size = CRect(saved.top, saved.left, saved.bottom, saved.right);
    CTextEdit::calculateTruncatedText();
    m_Size = saved;
}

void CVlTextEdit::draw(CDrawContext* pContext)
{
    if (!pContext)
        return;
    if (m_pBackground)
        m_pBackground->draw(pContext, m_Size, m_BackOffset);
    else {
        // Without a background bitmap: a rim of radius 2 at factor 1.2, then a fill inset 0.7 px
        // with radius 1.8 at factor -0.9.
        DrawRimmedRect(pContext, m_Size, 2.0, m_EdgeColor, 1.2, 0.7, 1.8, m_FillColor, -0.9);
    }
    // The truncated text is used unless truncation is off.
    const std::string& text = m_eTruncateMode == kTruncateNone ? m_Text : m_TruncatedText;
    if (!text.empty() && !m_bTextTransparent) {
        pContext->setFont(m_pFont);
        pContext->setFontColor(m_FontColor);
        if (m_bRotated)
            DrawRotatedText(pContext, text.c_str(), m_Size, m_eHoriAlign, m_bAntialias, 90);
        else
            pContext->drawString(text.c_str(), m_Size, m_eHoriAlign, m_bAntialias);
    }
    invalid();
}

void CVlTextEdit::drawRect(CDrawContext* pContext, const CRect& /*rect*/)
{
    draw(pContext);
}

void CVlTextEdit::setDirty(bool bDirty)
{
    CTextEdit::setDirty(bDirty);
}
