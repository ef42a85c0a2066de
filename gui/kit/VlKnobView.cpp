/*
 * Builds a titled box holding a knob, a value entry field under it and an optional on/off button
 * in its top-right corner, and keeps them together as one group. Initialize makes the children on
 * its first call and only re-tags or resizes them on later calls; the group's list of placed
 * controls is filled once, with offsets relative to the box's top-left moved by the given
 * position. Terminate removes the subviews and drops every reference, so the next Initialize
 * rebuilds all of it. The setters forward to the children and do nothing while a needed child is
 * missing.
 */
#include "gui/kit/VlKnobView.h"

#include "shared/CConversions.h"

using namespace VSTGUI;

CVlKnobBack::CVlKnobBack(const CRect& rect) : CVlBack(rect, 2, true), m_pFont(kNormalFontSmaller)
{
    // The box neither fades when disabled nor handles the mouse, so clicks go to the knob, field
    // and button over it.
    setFadeWhenDisabled(false);
    setMouseEnabled(false);
}

void CVlKnobBack::SetTitleFont(CFontRef pFont, float fSize, int32_t nStyle, const CColor& color)
{
    m_pFont = pFont;
    m_fFontSize = fSize;
    m_nFontStyle = nStyle;
    m_FontColor = color;
}

void CVlKnobBack::draw(CDrawContext* pContext)
{
    CVlBack::draw(pContext);
    // The title strip runs from 2 points inside the top-left down to 20 points, where the knob
    // starts.
    if (pContext && !m_sTitle.empty()) {
        pContext->setFont(m_pFont, m_fFontSize, m_nFontStyle);
        pContext->setFontColor(m_FontColor);
        const CRect& r = getViewSize();
        pContext->drawString(m_sTitle.c_str(), CRect(r.left + 2, r.top + 2, r.right, r.top + 20), kLeftText,
                             true);
    }
    invalid();
    setDirty(false);
}

CVlKnobView::CVlKnobView(CFrame* pFrame) : CViewGroup(pFrame) {}

CVlKnobView::~CVlKnobView()
{
    Terminate();
}

bool CVlKnobView::Initialize(const CPoint& position, CControlListener* pListener, int32_t nTag,
                             CBitmap* pKnobBack, CBitmap* pKnobFocusBack, CBitmap* pKnobHandle, double dWidth,
                             CBitmap* pButtonBitmap)
{
    // Nothing is made or changed when either is missing.
    if (!pKnobBack || !pListener)
        return false;
    // Sizes follow the knob bitmap: the box is H + 38 tall, with 20 points for the title above the
    // knob and the 14-point field at H + 22, leaving 2 points below it. With H 40 the box is 78
    // tall and the field spans 62 to 76.
    const double H = pKnobBack->getHeight();
    const double bw = pKnobBack->getWidth();

    const CRect back(0, 0, dWidth, H + 38);
    // A repeated call resizes the existing background instead of making a new one.
    if (m_pBack)
        m_pBack->setViewSize(back, true);
    else
        m_pBack = makeOwned<CVlKnobBack>(back);

    if (m_pKnob) {
        // An existing knob only takes the new tag; its bitmaps and drawing settings stay from the
        // first call.
        m_pKnob->setTag(nTag);
    } else {
        m_pKnob = makeOwned<CVlKnob>(CRect(0, 0, bw + 1, bw + 1), pListener, nTag, pKnobBack, pKnobFocusBack,
                                     pKnobHandle, CPoint(0, 0), 0);
        m_pKnob->setTransparency(true);
        m_pKnob->setHandleLineWidth(2.0);
        m_pKnob->setInsetValue(5.0);
        m_pKnob->setDrawStyle(1);
    }

    if (m_pField) {
        m_pField->setTag(nTag + 1);
    } else {
        // The field is 4 points narrower than the box and is placed at x 2, leaving 2 points on
        // each side; typed text is converted by CConversions::String2FloatVst with this view
        // passed along.
        m_pField = makeOwned<CVlTextEdit>(CRect(0, 0, dWidth - 4, 14), pListener, nTag + 1, nullptr, nullptr,
                                          kDoubleClickStyle, false);
        m_pField->setFont(kNormalFontSmaller);
        m_pField->setFontColor(kBlackCColor);
        m_pField->setStyle(m_pField->getStyle() | kNoFrame);
        m_pField->setHoriAlign(kCenterText);
        m_pField->setStringToValueProc(CConversions::String2FloatVst, this);
    }

    if (pButtonBitmap && !m_pButton)
        m_pButton =
            makeOwned<CVlButton>(CRect(0, 0, pButtonBitmap->getWidth(), pButtonBitmap->getHeight() / 2),
                                 pListener, nTag + 2, CVlButton::kWithText, pButtonBitmap, 0, false);

    // Offsets are relative to the box: the knob is centred across it, e.g. width 60 and knob
    // bitmap 40 give x 10, 20 points below the top. The background entry is inactive; the other
    // entries are active.
    if (m_vControls.empty()) {
        m_vControls.push_back(VIEW_CONTROL{m_pBack, nullptr, CPoint(0, 0), false, true});
        m_vControls.push_back(VIEW_CONTROL{m_pKnob, nullptr, CPoint((dWidth - bw) / 2, 20), true, true});
        m_vControls.push_back(VIEW_CONTROL{m_pField, nullptr, CPoint(2, H + 22), true, true});
        if (m_pButton)
            m_vControls.push_back(
                VIEW_CONTROL{m_pButton, nullptr, CPoint(dWidth - m_pButton->getWidth() - 2, 2), true, true});
        m_nControls = static_cast<uint32_t>(m_vControls.size());
        // Adding the position turns the box-relative offsets into the group's coordinates before
        // each subview is placed.
        for (VIEW_CONTROL& c : m_vControls)
            c.position = c.position + position;
        for (uint32_t i = 0; i < m_nControls; ++i)
            UpdSubview(i);
    }
    setDirty(true);
    return true;
}

void CVlKnobView::Terminate()
{
    // Every reference is cleared as well, so a later Initialize creates fresh children and a fresh
    // control list.
    RemSubviews(true, 0);
    m_vControls.clear();
    m_nControls = 0;
    m_pBack = nullptr;
    m_pKnob = nullptr;
    m_pButton = nullptr;
    m_pField = nullptr;
}

void CVlKnobView::GetGroupSize(CRect& rect)
{
    // An empty rectangle before Initialize has made the background.
    rect = m_pBack ? m_pBack->getViewSize() : CRect();
}

void CVlKnobView::MoveView(const CPoint& p)
{
    // The offset is relative: each call moves every control by p again.
    for (uint32_t i = 0; i < m_nControls && i < m_vControls.size(); ++i) {
        m_vControls[i].position = m_vControls[i].position + p;
        UpdSubview(i);
    }
}

// Positions are set only by Initialize and MoveView.
void CVlKnobView::PlaceViews(bool /*bForce*/) {}

void CVlKnobView::SetAvail(bool bAvail)
{
    if (m_vControls.empty())
        return;
    // All entries get the same shown state, so the last one tells whether the group's state
    // changes; when it already equals bAvail, ShowGroup is not run again.
    const bool bLastChanged = m_vControls.back().shown != bAvail;
    for (VIEW_CONTROL& c : m_vControls)
        c.shown = bAvail;
    if (bLastChanged)
        ShowGroup(IsVisible());
}

void CVlKnobView::SetVlColor(const CColor& /*first*/, const CColor& back, const CColor& field,
                             const CColor& fieldText)
{
    // All three children are needed; otherwise none is recoloured.
    if (!m_pKnob || !m_pBack || !m_pField)
        return;
    m_pKnob->setColorHandle(kColorKnobHandle);
    m_pBack->SetColor(back);
    m_pField->SetVlColor(field);
    m_pField->setFontColor(fieldText);
    m_pField->setBackColor(field);
}

void CVlKnobView::SetTitle(const char* pTitle)
{
    // Skips a missing title, a missing background and an unchanged title, so the group is marked
    // dirty only on a real change.
    if (!pTitle || !m_pBack || m_pBack->GetTitle() == pTitle)
        return;
    m_pBack->SetTitle(pTitle);
    setDirty(true);
}

void CVlKnobView::SetTitleFont(CFontRef pFont, float fSize, int32_t nStyle, const CColor& color)
{
    if (!m_pBack)
        return;
    m_pBack->SetTitleFont(pFont, fSize, nStyle, color);
    setDirty(true);
}

void CVlKnobView::SetKnobLim(float fMin, float fMax, float fWheelStep, float fDefault, float fFieldMin,
                             float fFieldMax, uint32_t nPrecision)
{
    if (!m_pKnob || !m_pField)
        return;
    m_pKnob->setMin(fMin);
    m_pKnob->setMax(fMax);
    m_pKnob->setDefaultValue(fDefault);
    // The knob's wheel increment is ten times the given step, e.g. 0.01 gives 0.1.
    m_pKnob->setWheelInc(10 * fWheelStep);
    // The field has its own range because it shows the value plus the offset passed to SetValue.
    m_pField->setMin(fFieldMin);
    m_pField->setMax(fFieldMax);
    if (nPrecision <= 4)
        m_pField->setPrecision(static_cast<uint8_t>(nPrecision));
}

void CVlKnobView::SetTag(int32_t nTag)
{
    if (!m_pKnob || !m_pField)
        return;
    m_pKnob->setTag(nTag);
    // Keeps the tag scheme: field one above the knob, button two above.
    m_pField->setTag(nTag + 1);
    if (m_pButton)
        m_pButton->setTag(nTag + 2);
}

void CVlKnobView::SetDelayTooltip(const char* pTitle, const char* pUnit)
{
    // The tooltip value comes from the field when there is one, else from the knob, else 0; both
    // controls get the same value.
    const float fValue = m_pField ? m_pField->getValue() : (m_pKnob ? m_pKnob->getValue() : 0.0f);
    if (m_pField)
        m_pField->setTooltipInfo(pTitle, fValue, 1, pUnit);
    if (m_pKnob)
        m_pKnob->setTooltipInfo(pTitle, fValue, 1, pUnit);
}

void CVlKnobView::SetValue(float fValue, float fFieldOffset, bool bNoRedraw)
{
    if (m_pKnob)
        m_pKnob->setValue(fValue);
    if (m_pField)
        m_pField->setValue(fValue + fFieldOffset);
    // Draws at once into the frame's offscreen context only when the background is attached to the
    // frame and that context exists; otherwise nothing is drawn here.
    if (!bNoRedraw && m_pBack && m_pFrame && m_pFrame->isChild(m_pBack) && m_pFrame->hasOffscreenContext())
        draw(m_pFrame->getOffscreenContext());
}

void CVlKnobView::SetButton(bool bOn)
{
    if (!m_pButton)
        return;
    // Marked dirty so the new state is drawn.
    m_pButton->setValue(bOn ? 1.0f : 0.0f);
    m_pButton->setDirty(true);
}

void CVlKnobView::SetButtonText(const char* pOff, const char* pOn)
{
    if (!m_pButton)
        return;
    m_pButton->SetText(pOff, pOn);
    m_pButton->setDirty(true);
}

void CVlKnobView::SetButtonFont(CFontRef pFont, float fSize, int32_t nStyle, const CColor& color)
{
    if (m_pButton)
        m_pButton->SetFont(pFont, fSize, nStyle, color);
}
