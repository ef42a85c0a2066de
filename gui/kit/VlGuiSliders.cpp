/*
 * Implements the two own sliders: a vertical fader with an optional scale and group ring, and a
 * horizontal pan slider with its percentage text. It also holds the piecewise-linear fader law
 * that maps dB levels to pixel offsets and back. Both sliders route every setValue through
 * DampSlider, which holds back values not made by the user that arrive at the same clock time as
 * the last accepted one; the damper's apply callback writes them later through CControl::setValue.
 * Mouse, wheel and key handlers open a CUserScope around the base handler so user changes pass
 * undamped, and FocusKey takes Escape and Tab before the base slider sees keys.
 */
#include "gui/kit/VlGuiSliders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "viewkit/frame/CFrame.h"

using namespace VSTGUI;

namespace {

// Segment ends (dB) and units per dB of the fader law; 230 points take the 1044 units.
constexpr float pfFaderFix[4] = {12.f, -12.f, -40.f, -100.f};
// Units per dB for the segment between consecutive ends: 24 dB x 22 + 28 dB x 12 + 60 dB x 3 = 528
// + 336 + 180 = 1044 units.
constexpr float pfFaderScFact[4] = {22.f, 12.f, 3.f, 0.f};
// 1044 units times this factor is about 230 points, the full travel from +12 dB down to -100 dB.
constexpr float kFaderPointsPerUnit = 0.22030652f;

// Handles the keys both sliders share. True when the key was taken.
bool FocusKey(CControl* pControl, VstKeyCode& keyCode, IVlTabCallback* pCallback, uint32_t nRow,
              uint32_t nColumn)
{
    CFrame* pFrame = pControl->getFrame();
    // Escape drops the frame's focus, and the key counts as taken even when there is no frame.
    if (keyCode.virt == VKEY_ESCAPE) {
        if (pFrame)
            pFrame->setFocusView(nullptr);
        return true;
    }
    // Tab moves through the tab grid via the callback, with Shift passed as the backward flag;
    // with no callback it only drops focus.
    if (keyCode.virt == VKEY_TAB) {
        if (pCallback)
            pCallback->TabCallback(nRow, nColumn, (keyCode.modifier & MODIFIER_SHIFT) != 0);
        else if (pFrame)
            pFrame->setFocusView(nullptr);
        return true;
    }
    return false;
}

bool HasFocus(const CView* pView)
{
    CFrame* pFrame = pView->getFrame();
    return pFrame && pFrame->getFocusView() == pView;
}

// Same time stamp as the last accepted value: hold a value inside the range back.
bool DampSlider(CControl* pControl, CVlValueDamper& damper, float fValue)
{
    double dNow = VlGuiNow();
    // Min and max may come in either order, so the range test uses both ends; values outside the
    // range are never held.
    bool bInRange = fValue >= std::min(pControl->getMin(), pControl->getMax()) &&
                    fValue <= std::max(pControl->getMin(), pControl->getMax());
    // Only values not made by the user that arrive at exactly the time of the last accepted value
    // are held back.
    if (!damper.IsUserChange() && bInRange && dNow == damper.GetLastTime()) {
        damper.Hold(fValue);
        return true;
    }
    // Every value let through restamps the time and drops any pending value, so a later direct
    // value wins over an older held one.
    damper.Accepted(dNow);
    return false;
}

void SetSliderColors(const CColor& c, CColor& body, CColor& track, CColor& groove)
{
    body = ScaleVlColor(c, 0.7f);
    CColor t = ScaleVlColor(c, 0.5f), g = ScaleVlColor(c, 0.3f);
    // Track and groove keep the alpha they already had; only their colour channels follow the
    // scaled handle colour, while the body takes the scaled colour whole.
    t.alpha = track.alpha;
    g.alpha = groove.alpha;
    track = t;
    groove = g;
}

}  // namespace

float CalcFaderWeight(float fLevel)
{
    // Levels above +12 dB sit at the top, offset 0.
    if (fLevel > pfFaderFix[0])
        return 0.f;
    float fSum = 0.f;
    // Whole segments above the level add their full units; the segment holding the level adds only
    // the part from its upper end down to the level. Example -20 dB: 24 x 22 = 528 plus (-12 -
    // -20) x 12 = 96 gives 624 units, about 137.5 points.
    for (int i = 0; i < 3; ++i) {
        if (fLevel < pfFaderFix[i + 1])
            fSum += (pfFaderFix[i] - pfFaderFix[i + 1]) * pfFaderScFact[i];
        else if (fLevel < pfFaderFix[i]) {
            fSum += (pfFaderFix[i] - fLevel) * pfFaderScFact[i];
            break;
        }
    }
    return fSum * kFaderPointsPerUnit;
}

float CalcFaderValue(float fWeight)
{
    // The negated test sends NaN as well as negative weights to the top, +12 dB.
    if (!(fWeight >= 0.f))
        return 12.f;
    float u = fWeight / kFaderPointsPerUnit;
    if (!(u > 0.f))
        return 12.f;
    float fSum = 0.f;
    int i = 0;
    // Adds whole segments until the running sum reaches u, then steps back up from that segment's
    // lower end. Example 58.16 points: u is about 264, the first sum 528 reaches it, and the
    // result is -12 + (528 - 264) / 22 = 0 dB.
    for (; i < 3; ++i) {
        fSum += (pfFaderFix[i] - pfFaderFix[i + 1]) * pfFaderScFact[i];
        if (fSum >= u)
            break;
    }
    // Weights beyond 1044 units stay in the last segment, so the result continues below -100 dB at
    // 3 units per dB.
    if (i == 3)
        i = 2;
    return pfFaderFix[i + 1] + (fSum - u) / pfFaderScFact[i];
}

// --- CVlVertSlider --------------------------------------------------------------------------

CVlVertSlider::CVlVertSlider(const CRect& rect, CControlListener* pListener, int32_t nTag, int32_t nMinPos,
                             int32_t nMaxPos, CBitmap* pHandle, CBitmap* pBackground, const CPoint& offset,
                             bool bTrack, int32_t nStyle)
    : CVerticalSlider(rect, pListener, nTag, nMinPos, nMaxPos, pHandle, pBackground, offset, nStyle),
      m_bTrack(bTrack), m_Damper([this](float fValue) {
          // Writes through the base setValue, not this class's, so an applied pending value is not
          // damped again, then stamps it as accepted.
          CControl::setValue(fValue);
          m_Damper.Accepted(VlGuiNow());
          setDirty(true);
      })
{
    setWantsFocus(true);
}

void CVlVertSlider::SetVlColor(const CColor& handle, const CColor& focus)
{
    m_HandleColor = handle;
    m_FocusColor = focus;
    SetSliderColors(handle, m_BodyColor, m_TrackColor, m_GrooveColor);
    setDirty(true);
}

void CVlVertSlider::SetGrpRing(const CColor& color, bool bShown)
{
    m_RingColor = color;
    m_bRingShown = bShown;
    setDirty(true);
}

void CVlVertSlider::HideGrpRing(bool bHidden)
{
    m_bRingHidden = bHidden;
    setDirty(true);
}

void CVlVertSlider::SetScale(uint32_t nDivisions, float fStart, float fStep, bool bDecimals, bool bFaderLaw)
{
    m_nScaleDivisions = nDivisions;
    m_fScaleStart = fStart;
    m_fScaleStep = fStep;
    m_bDecimals = bDecimals;
    m_bFaderLawScale = bFaderLaw;
    setDirty(true);
}

void CVlVertSlider::SetScaleSpan(float fTop, float fBottom)
{
    m_fScaleTop = fTop;
    m_fScaleBottom = fBottom;
    setDirty(true);
}

double CVlVertSlider::ScaleLabelFraction(uint32_t k) const
{
    if (m_nScaleDivisions == 0)
        return 0;
    // Equal top and bottom mean no span: labels spread evenly at k / divisions.
    if (m_fScaleTop == m_fScaleBottom)
        return static_cast<double>(k) / m_nScaleDivisions;
    const double dValue = static_cast<double>(m_fScaleStart) + k * static_cast<double>(m_fScaleStep);
    // Otherwise a label sits where its value lies between top and bottom. Example start 12, step
    // -6, top 12, bottom -24: k = 2 gives value 0 and fraction 12 / 36 = 1/3.
    return (m_fScaleTop - dValue) / (static_cast<double>(m_fScaleTop) - m_fScaleBottom);
}

std::vector<std::string> CVlVertSlider::ScaleLabels() const
{
    std::vector<std::string> v;
    // Even the fader-law scale shows only with nonzero divisions.
    if (m_nScaleDivisions == 0)
        return v;
    char buf[32];
    // The fader-law scale ignores start, step and division count and prints the fixed pfFaderScale
    // levels, with one decimal unless the level is 0.
    if (m_bFaderLawScale) {
        for (float f : pfFaderScale) {
            std::snprintf(buf, sizeof(buf), m_bDecimals && f != 0.f ? "%.1f" : "%.0f",
                          static_cast<double>(f));
            v.emplace_back(buf);
        }
        return v;
    }
    float f = m_fScaleStart;
    for (uint32_t k = 0; k <= m_nScaleDivisions; ++k) {
        // Values within 0.1 of zero, where repeated float additions can leave a tiny remainder,
        // print without decimals.
        bool bWhole = !m_bDecimals || (f > -0.1f && f < 0.1f);
        std::snprintf(buf, sizeof(buf), bWhole ? "%.0f" : "%.1f", static_cast<double>(f));
        v.emplace_back(buf);
        f += m_fScaleStep;
    }
    return v;
}

void CVlVertSlider::setValue(float fValue)
{
    // A held value returns here unapplied; it reaches the control only when ApplyPending runs.
    if (DampSlider(this, m_Damper, fValue))
        return;
    CControl::setValue(fValue);
}

void CVlVertSlider::setValueRaw(float fValue)
{
    // Bypasses damping and leaves the damper's time stamp and pending value unchanged.
    CControl::setValue(fValue);
}

bool CVlVertSlider::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& fDistance,
                            const CButtonState& buttons)
{
    CFrame* pFrame = getFrame();
    // When the frame reports that the wheel does not reach this slider, the event is left
    // unhandled.
    if (pFrame && !pFrame->wheelReaches(this))
        return false;
    // The scope marks setValue calls from the base handler as user changes and restores the old
    // flag on return.
    CVlValueDamper::CUserScope user(m_Damper);
    return CVerticalSlider::onWheel(where, axis, fDistance, buttons);
}

int32_t CVlVertSlider::onKeyDown(VstKeyCode& keyCode)
{
    // Holds a reference for the call, so the slider stays alive if the tab callback or a focus
    // change releases it.
    SharedPointer<CVlVertSlider> keep(this);
    if (FocusKey(this, keyCode, m_pTabCallback, m_nTabRow, m_nTabColumn))
        return 1;
    CVlValueDamper::CUserScope user(m_Damper);
    return CVerticalSlider::onKeyDown(keyCode);
}

CMouseEventResult CVlVertSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    CVlValueDamper::CUserScope user(m_Damper);
    return CVerticalSlider::onMouseDown(where, buttons);
}

CMouseEventResult CVlVertSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CVlValueDamper::CUserScope user(m_Damper);
    return CVerticalSlider::onMouseMoved(where, buttons);
}

void CVlVertSlider::takeFocus()
{
    setDirty(true);
}

void CVlVertSlider::looseFocus()
{
    setAlt(false);
    setDirty(true);
}

void CVlVertSlider::draw(CDrawContext* pTarget)
{
    if (!pTarget)
        return;
    CDoubleBufferContext buffer(this, pTarget);
    CDrawContext* pContext = buffer.GetContext();
    const CRect& r = m_Size;
    // The focus colour replaces the handle colour while this slider holds the frame's focus, so
    // focus changes also change the picture key.
    const CColor& handle = HasFocus(this) ? m_FocusColor : m_HandleColor;
    const bool bRing = m_bRingShown && !m_bRingHidden;
    // Under the middle of the handle (an 18 wide handle: 24 .. 30), so that a narrow handle
    // covers its track instead of standing beside it.
    const double dHandle = getHandle() ? getHandle()->getWidth() : 18;
    const double dTrackX = getOffsetHandle().x + dHandle / 2 - 3;
    const std::vector<std::string> vLabels =
        m_nScaleDivisions > 0 ? ScaleLabels() : std::vector<std::string>();
    // Body, track and scale stay while the handle moves: one kept picture.
    CPictureKey key('F');
    // The key must hold every input the picture is drawn from, or a stale picture is reused;
    // start, step and decimals enter through the label texts.
    key.add(bRing)
        .add(m_BodyColor)
        .add(handle)
        .add(m_bTrack)
        .add(dTrackX)
        .add(m_GrooveColor)
        .add(m_TrackColor);
    if (bRing)
        key.add(m_RingColor);
    key.add(m_nScaleDivisions).add(m_bFaderLawScale).add(m_fScaleTop).add(m_fScaleBottom);
    for (const std::string& sLabel : vLabels)
        key.add(sLabel);
    key.add(kNormalFontTiny->getName()).add(kNormalFontTiny->getSize()).add(kNormalFontTiny->getStyle());
    pContext->drawPicture(key.str(), r, [&](CDrawContext* pPicture) {
        // With the ring shown the inner box takes the ring colour and the handle colour moves 2.7
        // further in; otherwise the inner box is the handle colour.
        if (bRing) {
            DrawRimmedRect(pPicture, r, 2.0, m_BodyColor, 1.2, 0.7, 1.8, m_RingColor, -0.9);
            CRect inner(r);
            inner.inset(2.7, 2.7);
            DrawRndRect(pPicture, inner, 1.8, handle, -0.9);
        } else
            DrawRimmedRect(pPicture, r, 2.0, m_BodyColor, 1.2, 0.7, 1.8, handle, -0.9);
        if (m_bTrack) {
            const double x = r.left + dTrackX;
            // The groove is 6 wide and stops 7 short of top and bottom; the track is the groove
            // inset by 1, with a 2 wide black line inside.
            CRect track(x, r.top + 7, x + 6, r.bottom - 7);
            DrawRndRect(pPicture, track, 1.8, m_GrooveColor, 1.2);
            track.inset(1, 1);
            DrawRndRect(pPicture, track, 1.26, m_TrackColor, -0.9);
            pPicture->setFillColor(kBlackCColor);
            pPicture->drawRect(CRect(x + 1, r.top + 8, x + 3, r.bottom - 10), kDrawFilled);
        }
        pPicture->setFont(kNormalFontTiny);
        pPicture->setFontColor(kBlackCColor);
        for (size_t k = 0; k < vLabels.size(); ++k) {
            double dTop = r.top + 7;
            // Fader-law labels sit at their law offset in points below top + 7, which assumes the
            // 230-point travel; other labels use their fraction of the height less 22.
            if (m_bFaderLawScale)
                dTop += CalcFaderWeight(pfFaderScale[k]);
            else
                dTop += ScaleLabelFraction(static_cast<uint32_t>(k)) * (r.getHeight() - 22);
            pPicture->drawString(vLabels[k].c_str(), CRect(r.left, dTop, r.left + 18, dTop + 9), kRightText,
                                 true);
        }
    });
    // The handle is drawn in the state the body's drawing leaves behind.
    pContext->setDrawMode(kAntiAliasing);
    if (m_nScaleDivisions > 0) {
        pContext->setFont(kNormalFontTiny);
        pContext->setFontColor(kBlackCColor);
    }
    CVerticalSlider::draw(pContext);
    invalid();
}

uint32_t CVlVertSlider::SetTabRef(uint32_t nRow, uint32_t nColumn)
{
    m_nTabRow = nRow;
    m_nTabColumn = nColumn;
    // Returns the next free column, since a slider takes one tab cell.
    return nColumn + 1;
}

bool CVlVertSlider::GetTabRef(uint32_t& nRow, uint32_t& nColumn)
{
    nRow = m_nTabRow;
    nColumn = m_nTabColumn;
    // Always reports a tab position, even if SetTabRef was never called.
    return true;
}

void CVlVertSlider::SetFocus(uint32_t /*nRow*/, uint32_t /*nColumn*/, bool bSet)
{
    // Only sets focus; bSet false leaves focus as it is.
    if (bSet)
        if (CFrame* pFrame = getFrame())
            pFrame->setFocusView(this);
}

// --- CVlHorSlider ---------------------------------------------------------------------------

CVlHorSlider::CVlHorSlider(const CRect& rect, CControlListener* pListener, int32_t nTag, int32_t nMinPos,
                           int32_t nMaxPos, CBitmap* pHandle, CBitmap* pBackground, const CPoint& offset,
                           bool bTrack, int32_t nStyle)
    : CHorizontalSlider(rect, pListener, nTag, nMinPos, nMaxPos, pHandle, pBackground, offset, nStyle),
      m_bTrack(bTrack), m_Damper([this](float fValue) {
          CControl::setValue(fValue);
          m_Damper.Accepted(VlGuiNow());
          setDirty(true);
      })
{
    setWantsFocus(true);
}

std::string CVlHorSlider::PanText(float fValue)
{
    long long d = 0;
    // Non-finite or huge values show as center; others truncate toward zero. Example -37.8 gives
    // "37% left", 0.9 gives "center".
    if (std::isfinite(fValue) && std::fabs(fValue) < 1e9f)
        d = static_cast<long long>(fValue);
    char buf[48];
    if (d < 0)
        std::snprintf(buf, sizeof(buf), "%lld%% left", -d);
    else if (d > 0)
        std::snprintf(buf, sizeof(buf), "%lld%% right", d);
    else
        std::snprintf(buf, sizeof(buf), "center");
    return buf;
}

void CVlHorSlider::SetVlColor(const CColor& handle, const CColor& focus)
{
    m_HandleColor = handle;
    m_FocusColor = focus;
    SetSliderColors(handle, m_BodyColor, m_TrackColor, m_GrooveColor);
    setDirty(true);
}

void CVlHorSlider::setValue(float fValue)
{
    if (DampSlider(this, m_Damper, fValue))
        return;
    CControl::setValue(fValue);
}

void CVlHorSlider::setValueRaw(float fValue)
{
    CControl::setValue(fValue);
}

bool CVlHorSlider::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& fDistance,
                           const CButtonState& buttons)
{
    // Unlike the vertical slider, the wheel moves this one only while it has focus.
    if (!HasFocus(this))
        return false;
    CVlValueDamper::CUserScope user(m_Damper);
    return CHorizontalSlider::onWheel(where, axis, fDistance, buttons);
}

int32_t CVlHorSlider::onKeyDown(VstKeyCode& keyCode)
{
    SharedPointer<CVlHorSlider> keep(this);
    if (FocusKey(this, keyCode, m_pTabCallback, m_nTabRow, m_nTabColumn))
        return 1;
    CVlValueDamper::CUserScope user(m_Damper);
    return CHorizontalSlider::onKeyDown(keyCode);
}

CMouseEventResult CVlHorSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    CVlValueDamper::CUserScope user(m_Damper);
    return CHorizontalSlider::onMouseDown(where, buttons);
}

CMouseEventResult CVlHorSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CVlValueDamper::CUserScope user(m_Damper);
    return CHorizontalSlider::onMouseMoved(where, buttons);
}

void CVlHorSlider::takeFocus()
{
    setDirty(true);
}

void CVlHorSlider::looseFocus()
{
    setDirty(true);
}

void CVlHorSlider::draw(CDrawContext* pContext)
{
    if (!pContext)
        return;
    const CRect& r = m_Size;
    const CColor& handle = HasFocus(this) ? m_FocusColor : m_HandleColor;
    // Drawn straight into the target with no buffer or kept picture: box, a fixed 54 wide track
    // from left + 5, the pan text below top + 18, then the handle on top.
    DrawRimmedRect(pContext, r, 2.0, m_BodyColor, 1.2, 0.7, 1.8, handle, -0.9);
    if (m_bTrack) {
        CRect track(r.left + 5, r.top + 9, r.left + 59, r.top + 12);
        DrawRndRect(pContext, track, 1.8, m_GrooveColor, 1.2);
        track.inset(1, 1);
        DrawRndRect(pContext, track, 1.26, m_TrackColor, -0.9);
        pContext->setFillColor(kBlackCColor);
        pContext->drawRect(CRect(r.left + 6, r.top + 10, r.left + 58, r.top + 11), kDrawFilled);
    }
    pContext->setFont(kNormalFontTiny);
    pContext->setFontColor(kBlackCColor);
    pContext->drawString(PanText(m_fValue).c_str(), CRect(r.left, r.top + 18, r.right, r.bottom), kCenterText,
                         true);
    CHorizontalSlider::draw(pContext);
    invalid();
}

uint32_t CVlHorSlider::SetTabRef(uint32_t nRow, uint32_t nColumn)
{
    m_nTabRow = nRow;
    m_nTabColumn = nColumn;
    return nColumn + 1;
}

void CVlHorSlider::SetFocus(uint32_t /*nRow*/, uint32_t /*nColumn*/, bool bSet)
{
    if (bSet)
        if (CFrame* pFrame = getFrame())
            pFrame->setFocusView(this);
}
