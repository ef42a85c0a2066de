/*
 * Builds a mixer strip as a view group. It holds a background that paints channel numbers and a
 * meter box with its level scale or LED captions, plus a fader, a gain field, channel name fields,
 * level bars, LED rows and an optional pan slider. Initialize creates or reuses the children and
 * records each entry's layout position and the meter box's corner. SetSliderPos later moves
 * everything from those stored values, so placement never accumulates. The fader and the field are
 * driven together: with the fader law on, fader values pass through the negated CalcFaderWeight
 * while the field keeps plain levels.
 */
#include "gui/strips/VlStrip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "gui/kit/VlBitmaps.h"
#include "shared/CConversions.h"
#include "viewkit/frame/CFrame.h"

using namespace VSTGUI;

namespace {

// Value-to-text hook for the gain field; the user data is ignored.
bool GainToText(float fValue, char* pUtf8, void* /*pUserData*/)
{
    return CConversions::Float2String(fValue, pUtf8);
}

void SetupField(CVlTextEdit* pField)
{
    pField->setFont(kNormalFontSmaller);
    // The double-click style given at construction stays; only the frame goes.
    pField->setStyle(pField->getStyle() | kNoFrame);
}

// The bars stand 2 points inside the meter area, which is 20 points wider than they are.
CRect BarsOf(const CRect& area)
{
    // For example, an area 32 points wide gives bars from 2 to 14, room for two 6-point meters,
    // and the 18 points on the right hold the scale.
    return CRect(area.left + 2, area.top + 2, area.right - 18, area.bottom - 2);
}

bool ShownViewsOnFrame(CViewGroup& group, CFrame* pFrame)
{
    // Only shown entries are checked, recursing into nested groups, so hidden entries and an empty
    // group count as on the frame.
    std::vector<VIEW_CONTROL>& vControls = group.GetControls();
    for (uint32_t i = 0; i < group.GetControlCount() && i < vControls.size(); ++i) {
        const VIEW_CONTROL& c = vControls[i];
        if (!c.shown)
            continue;
        if (c.view && !pFrame->isChild(c.view))
            return false;
        if (c.group && !ShownViewsOnFrame(*c.group, pFrame))
            return false;
    }
    return true;
}

}  // namespace

// ------------------------------------------------------------------------------ CVlStripBack

CVlStripBack::CVlStripBack(const CRect& rect) : CVlBack(rect, 2, false)
{
    setFadeWhenDisabled(false);
    setMouseEnabled(false);
}

void CVlStripBack::SetLedText(uint32_t nWhich, const char* pText)
{
    // Index 0 holds the first LED's caption and 1 the second; other indexes and null text are
    // ignored.
    if (!pText || nWhich > 1)
        return;
    (nWhich == 0 ? m_sLed1 : m_sLed2) = pText;
}

std::string CVlStripBack::ChanNumText() const
{
    std::string s;
    // Numbers are joined by commas: {3, 4} gives "3,4", and an empty list gives "".
    for (size_t i = 0; i < m_vChanNums.size(); ++i) {
        if (i > 0)
            s += ",";
        s += std::to_string(m_vChanNums[i]);
    }
    return s;
}

void CVlStripBack::draw(CDrawContext* pContext)
{
    // Without a context, the base drawing runs directly and the picture is skipped.
    if (!pContext) {
        CVlBack::draw(pContext);
        return;
    }
    // The key holds every input DrawContent reads, besides what AddDrawingKey adds, so an input
    // newly read there must be added here too.
    CPictureKey key('S');
    AddDrawingKey(key);
    key.add(ChanNumText()).add(m_PpmArea.left).add(m_PpmArea.top).add(m_PpmArea.right).add(m_PpmArea.bottom);
    key.add(m_MeterBoxColor).add(m_bHasMeters).add(m_sLed1).add(m_sLed2);
    for (const CFontRef pFont : {kNormalFontSmaller, kNormalFontTiny})
        key.add(pFont->getName()).add(pFont->getSize()).add(pFont->getStyle());
    pContext->drawPicture(key.str(), getViewSize(), [&](CDrawContext* pTarget) { DrawContent(pTarget); });
    // As the box's own drawing does: the drawn place goes to the screen.
    if (!IsTransparent())
        invalid();
    setDirty(false);
}

void CVlStripBack::DrawContent(CDrawContext* pContext)
{
    CVlBack::draw(pContext);
    const CRect& r = getViewSize();
    CRect area = m_PpmArea;
    // The stored area is relative to the view and is offset here into the context's coordinates.
    area.offset(r.left, r.top);
    // A zero-width area means there are neither meters nor LEDs. Then no box, scale or captions
    // are drawn, and the channel numbers end 3 points before the view's right edge.
    const bool bAreaWidth = m_PpmArea.getWidth() > 0;
    pContext->setFontColor(kBlackCColor);

    if (!m_vChanNums.empty()) {
        pContext->setFont(kNormalFontSmaller, 0, kBoldFace);
        const double dRight = bAreaWidth ? area.right : r.left + r.getWidth() - 3;
        // The numbers sit right-aligned in an 18-point band that ends 17 points above the view's
        // bottom.
        pContext->drawString(ChanNumText().c_str(),
                             CRect(area.left, r.top + r.getHeight() - 35, dRight, r.top + r.getHeight() - 17),
                             kRightText, true);
    }
    if (bAreaWidth) {
        // The outer rim is the box colour darkened by 0.7; the box colour itself then goes over
        // the inset rectangle.
        DrawRndRect(pContext, area, 2.0, ScaleVlColor(m_MeterBoxColor, 0.7f), 1.2);
        CRect inner = area;
        inner.inset(0.7, 0.7);
        DrawRndRect(pContext, inner, 1.8, m_MeterBoxColor, -0.9);
        pContext->setFont(kNormalFontTiny);
        pContext->setFontColor(kBlackCColor);
        if (m_bHasMeters) {
            // The scale stands inside the box, right of the bars: left of the box the fader
            // would cover it. Each label is centred on the point where the bars show its level.
            const CRect bars = BarsOf(m_PpmArea);
            // bars.right lies 18 points inside the area's right edge, so labels start 17 points
            // inside it. An area from 53 to 85 gives labels from 68 to 83.
            const double dLeft = area.left + (bars.right - m_PpmArea.left) + 1;
            // Each label's weight is divided by the weight of -73, which therefore maps to the
            // full bar height.
            const float fFull = CalcWeight(-73.0f);
            // Scale entry 0 gets no label.
            for (uint32_t i = 1; i < kNumPpmScale; ++i) {
                char ac[16];
                std::snprintf(ac, sizeof(ac), "%.0f", static_cast<double>(pfPpmScale[i]));
                // Rounded as the bar rounds its unlit length.
                const double dFrac = CalcWeight(pfPpmScale[i]) / fFull;
                // The length is rounded to an even number of points. A fraction of 0.25 on
                // 100-point bars gives trunc(12.5 + 0.5) = 13, so 26 points.
                const double dLit = 2.0 * std::trunc(dFrac * bars.getHeight() * 0.5 + 0.5);
                // The 9-point label box starts 4.5 points above that position, centring it there.
                const double y = r.top + bars.top + dLit - 4.5;
                pContext->drawString(ac, CRect(dLeft, y, area.right - 2, y + 9), kRightText, true);
            }
        } else {
            // Without meters, the two LED captions stand at the box's left, 10 points apart.
            pContext->drawString(m_sLed1.c_str(),
                                 CRect(area.left + 1, area.top - 1, area.left + 19, area.top + 11), kLeftText,
                                 true);
            pContext->drawString(m_sLed2.c_str(),
                                 CRect(area.left + 1, area.top + 9, area.left + 19, area.top + 21), kLeftText,
                                 true);
        }
    }
}

// ------------------------------------------------------------------------------ CVlStrip

CVlStrip::CVlStrip(CFrame* pFrame) : CViewGroup(pFrame) {}

CVlStrip::~CVlStrip()
{
    Terminate(false);
}

void CVlStrip::Terminate(bool bKeepBackground)
{
    RemSubviews(true, 0);
    m_vControls.clear();
    m_nControls = 0;
    m_vLayout.clear();
    m_pFader = nullptr;
    m_pPan = nullptr;
    m_pGain = nullptr;
    m_vNames.clear();
    m_vMeters.clear();
    m_pLed1 = nullptr;
    m_pLed2 = nullptr;
    // The background can be kept so that Initialize resizes it instead of making a new one.
    if (!bKeepBackground)
        m_pBack = nullptr;
}

bool CVlStrip::Initialize(const CRect& rect, CControlListener* pListener, double L, CBitmap* pHandle,
                          uint32_t n, CBitmap* pMeter1, CBitmap* pMeter2, CBitmap* pLed1, CBitmap* pLed2,
                          const std::vector<uint32_t>& vChanNums, bool bNamesActive, CBitmap* pPanHandle)
{
    // pLed1, pLed2 and pPanHandle may be null; their controls are then not made.
    if (!pHandle || !pMeter1 || !pMeter2 || !pListener)
        return false;
    const double W = pHandle->getWidth();
    const double Hh = pHandle->getHeight();
    // Meter size comes from the second meter bitmap.
    const double mw = pMeter2->getWidth();
    const double mh = pMeter2->getHeight();
    // Without channel numbers, one name field is still made.
    const size_t nNames = vChanNums.empty() ? 1 : vChanNums.size();
    const int32_t t = static_cast<int32_t>(m_nTagOffset);

    // A changed number of name fields needs new entries as well.
    if (n != m_nMeters || (m_pFader && std::lround(m_pFader->getHeight()) != std::lround(L + 4)) ||
        (!m_vNames.empty() && m_vNames.size() != nNames))
        Terminate(true);
    // Any change in meter count, in fader height (L + 4, rounded) or in name count rebuilds every
    // child except the background. Otherwise children keep their state, and only tags and
    // placement are refreshed.
    m_nMeters = n;

    if (m_pBack)
        m_pBack->setViewSize(rect, true);
    else
        m_pBack = makeOwned<CVlStripBack>(rect);
    // The channel numbers and the meter flag are both in the background's picture key, so they
    // change its drawing.
    m_pBack->SetChanNums(vChanNums);
    m_pBack->SetHasMeters(n != 0);

    if (m_pFader) {
        m_pFader->setTag(t + kTagFader);
    } else {
        // The fader is 20 points wider than its handle, and the handle offset of (18, 2) puts the
        // handle 2 points from its right edge.
        m_pFader = makeOwned<CVlVertSlider>(CRect(0, 0, W + 20, L + 4), pListener, t + kTagFader, 0,
                                            static_cast<int32_t>(L - Hh), pHandle, nullptr, CPoint(0, 0),
                                            true, CSlider::kBottom);
        m_pFader->setOffsetHandle(CPoint(18, 2));
        m_pFader->setTransparency(true);
        m_pFader->setMode(CSlider::kTouchMode);
        // A new fader gets the stored scale, which SetSliderScale may have set before any fader
        // existed.
        ApplyScale();
    }

    if (m_pGain) {
        m_pGain->setTag(t + kTagGain);
    } else {
        m_pGain = makeOwned<CVlTextEdit>(CRect(0, 0, W + 20, 14), pListener, t + kTagGain, nullptr, nullptr,
                                         kDoubleClickStyle, false);
        SetupField(m_pGain);
        m_pGain->setHoriAlign(kCenterText);
        m_pGain->setValueToStringProc(GainToText, nullptr);
        // Text typed into the field is turned into a value by String2FloatVst, with this strip as
        // user data.
        m_pGain->setStringToValueProc(CConversions::String2FloatVst, this);
    }

    if (pPanHandle) {
        if (m_pPan) {
            m_pPan->setTag(t + kTagPan);
        } else {
            m_pPan = makeOwned<CVlHorSlider>(
                CRect(0, 0, pPanHandle->getWidth() + 56, pPanHandle->getHeight() + 17), pListener,
                t + kTagPan, 0, 52, pPanHandle, nullptr, CPoint(0, 0), true, CSlider::kLeft);
            m_pPan->setOffsetHandle(CPoint(2, 2));
            m_pPan->setTransparency(true);
            m_pPan->setMode(CSlider::kTouchMode);
        }
    }

    // Meters are made only when Terminate has emptied the list, which happens whenever the meter
    // count changed.
    if (m_vMeters.empty())
        for (uint32_t j = 0; j < n; ++j)
            m_vMeters.push_back(makeOwned<CVlPpmBar>(CRect(0, 0, mw, mh), pMeter1, pMeter2, false));

    // The LEDs only show states; nobody clicks them.
    if (pLed1 && !m_pLed1) {
        m_pLed1 = makeOwned<CButArr>(m_pFrame);
        // There is one LED per meter, at least one, and each row is half the bitmap's height tall.
        const uint32_t nLeds = n == 0 ? 1 : n;
        m_pLed1->InitializeRow(CRect(0, 0, nLeds * pLed1->getWidth(), pLed1->getHeight() / 2),
                               std::vector<CBitmap*>(nLeds, pLed1), pListener, false);
        m_pLed1->SetButtonMouseable(-1, false);
    }
    if (pLed2 && !m_pLed2) {
        m_pLed2 = makeOwned<CButArr>(m_pFrame);
        m_pLed2->InitializeRow(CRect(0, 0, pLed2->getWidth(), pLed2->getHeight() / 2), {pLed2}, pListener,
                               false);
        m_pLed2->SetButtonMouseable(-1, false);
    }

    // The meter box starts 23 points right of the handle width with zero width. It ends at the
    // fader's bottom (L + 4) and reaches 4 points above the meter height.
    CRect area(W + 23, L + 4 - mh - 4, W + 23, L + 4);
    if (n > 0) {
        // The 20 points beyond the bars hold margins and the scale: n = 2 and mw = 6 give 32,
        // matching BarsOf's 2 + 12 + 18.
        area.right = area.left + n * mw + 20;
    } else if (pLed1 || pLed2) {
        // Without meters, the box fits the LEDs: 3 points plus half an LED bitmap, and a second
        // LED adds another half plus 10.
        const double dLedH = (pLed1 ? pLed1 : pLed2)->getHeight();
        area.right = area.left + mw + 20;
        area.bottom = area.top + 3 + dLedH / 2;
        if (pLed2)
            area.bottom += dLedH / 2 + 10;
    }
    m_pBack->SetPpmArea(area);
    // m_MeterOrigin keeps the unshifted corner from which ApplySliderPos places the box.
    m_MeterOrigin = area.getTopLeft();

    if (m_vNames.empty()) {
        // Several name fields split the width up to the box's right edge, less 1 point each. An
        // area.right of 85 and two names give 41.5 points each. With a zero-width box, mw + 20 is
        // added.
        double dWidth = nNames >= 2 ? area.right / static_cast<double>(nNames) - 1 : area.right;
        if (area.getWidth() < 0.5)
            dWidth += mw + 20;
        for (size_t i = 0; i < nNames; ++i) {
            auto pName = makeOwned<CVlTextEdit>(CRect(0, 0, dWidth, 14), pListener,
                                                t + kTagName + static_cast<int32_t>(i), nullptr, nullptr,
                                                kDoubleClickStyle, false);
            SetupField(pName);
            pName->setFontColor(kBlackCColor);
            pName->setWantsFocus(bNamesActive);
            m_vNames.push_back(pName);
        }
    } else {
        // Kept fields only get their tags refreshed; their width and active state stay as first
        // made.
        for (size_t i = 0; i < m_vNames.size(); ++i)
            m_vNames[i]->setTag(t + kTagName + static_cast<int32_t>(i));
    }

    if (m_vControls.empty()) {
        // New entries stand at the layout until SetSliderPos places them.
        m_bSliderPlaced = false;
        m_SliderPos = CPoint();
        m_SliderShift = CPoint();
        m_bFaderHidden = false;
        // The entry order is background, fader, gain, names, meters, LED rows, then pan. m_vLayout
        // below is filled in the same order and read by index in ApplySliderPos.
        m_vControls.push_back({m_pBack, nullptr, CPoint(0, 0), false, true});
        m_vControls.push_back({m_pFader, nullptr, CPoint(0, 0), true, true});
        m_vControls.push_back({m_pGain, nullptr, CPoint(0, L + 6), true, true});
        double x = 0;
        for (const auto& pName : m_vNames) {
            m_vControls.push_back({pName, nullptr, CPoint(x, L + 22), bNamesActive, true});
            x += pName->getWidth() + 2;
        }
        // Meter j stands at W + 25 + j * mw, which is the bars' left edge 2 points inside the box,
        // with its bottom 2 points above the box's bottom.
        for (uint32_t j = 0; j < m_vMeters.size(); ++j)
            m_vControls.push_back({m_vMeters[j], nullptr, CPoint(W + 25 + j * mw, L + 2 - mh), false, true});
        const double dAreaW = area.getWidth();
        if (m_pLed1) {
            CRect row;
            m_pLed1->GetGroupSize(row);
            // The LED rows are right-aligned 4 points inside the box's right edge, and the second
            // row sits 10 points below the first.
            m_vControls.push_back(
                {nullptr, m_pLed1, CPoint(dAreaW + W + 23 - row.getWidth() - 4, L + 2 - mh), false, true});
        }
        if (m_pLed2)
            m_vControls.push_back({nullptr, m_pLed2,
                                   CPoint(dAreaW + W + 23 - pLed2->getWidth() - 4, L + 12 - mh), false,
                                   true});
        if (m_pPan)
            m_vControls.push_back({m_pPan, nullptr, CPoint(0, 0), true, true});
        m_nControls = static_cast<uint32_t>(m_vControls.size());
        m_vLayout.clear();
        // These layout positions are the base for every later SetSliderPos.
        for (const VIEW_CONTROL& c : m_vControls)
            m_vLayout.push_back(c.position);
    } else {
        // Kept entries stay where the last SetSliderPos put them, the meter area with them.
        ApplySliderPos();
    }
    m_GroupRect = rect;
    PlaceAll();
    setDirty(true);
    return true;
}

void CVlStrip::PlaceAll()
{
    for (uint32_t i = 0; i < m_nControls && i < m_vControls.size(); ++i)
        UpdSubview(i);
}

void CVlStrip::GetGroupSize(CRect& rect)
{
    rect = m_pBack ? m_pBack->getViewSize() : CRect();
}

void CVlStrip::GetPpmSize(CRect& rect)
{
    rect = m_pBack ? m_pBack->GetPpmArea() : CRect();
}

void CVlStrip::PlaceViews(bool /*bForce*/) {}

uint32_t CVlStrip::SetTabRef(uint32_t nRow, uint32_t nColumn)
{
    // Rows are counted from nRow: fader +1, gain +2, names +3 with one column each, and pan +4.
    if (m_pFader)
        m_pFader->SetTabRef(nRow + 1, nColumn);
    if (m_pGain)
        m_pGain->SetTabRef(nRow + 2, nColumn);
    for (size_t i = 0; i < m_vNames.size(); ++i)
        m_vNames[i]->SetTabRef(nRow + 3, nColumn + static_cast<uint32_t>(i));
    if (m_pPan)
        m_pPan->SetTabRef(nRow + 4, nColumn);
    // Returns the next free column: three names starting at column 5 give 8, and no names still
    // take one column.
    return nColumn + static_cast<uint32_t>(m_vNames.empty() ? 1 : m_vNames.size());
}

bool CVlStrip::GetTabRef(uint32_t& /*nRow*/, uint32_t& /*nColumn*/)
{
    return false;
}

void CVlStrip::SetTabCallback(IVlTabCallback* pCallback)
{
    if (m_pGain)
        m_pGain->SetTabCallback(pCallback);
    for (const auto& pName : m_vNames)
        pName->SetTabCallback(pCallback);
    if (m_pFader)
        m_pFader->SetTabCallback(pCallback);
    if (m_pPan)
        m_pPan->SetTabCallback(pCallback);
}

void CVlStrip::SetFocus(uint32_t nRow, uint32_t nColumn, bool bSet)
{
    // Rows here are matched as plain values 1 to 4.
    switch (nRow) {
    case 1:
        if (m_pFader)
            m_pFader->SetFocus(nRow, nColumn, bSet);
        break;
    case 2:
        if (m_pGain)
            m_pGain->SetFocus(nRow, nColumn, bSet);
        break;
    case 3:
        for (const auto& pName : m_vNames) {
            uint32_t r = 0, c = 0;
            // A name field is found by the column that SetTabRef gave it.
            if (pName->GetTabRef(r, c) && c == nColumn) {
                pName->SetFocus(r, c, bSet);
                break;
            }
        }
        break;
    case 4:
        if (m_pPan && bSet)
            m_pPan->SetFocus(nRow, nColumn, bSet);
        break;
    default: break;
    }
}

void CVlStrip::SetVlColor(const CColor& back, const CColor& handle, const CColor& field,
                          const CColor& gainText, const CColor& nameText, const CColor& meterBox)
{
    // All of these must exist, so nothing is coloured until Initialize has succeeded.
    if (!m_pFader || !m_pBack || !m_pGain || m_vNames.empty())
        return;
    m_pFader->SetVlColor(handle, kVlDimWhiteCColor);
    if (m_pPan)
        m_pPan->SetVlColor(handle, kVlDimWhiteCColor);
    m_pBack->SetColor(back);
    m_pBack->SetMeterBoxColor(meterBox);
    auto colourField = [&](CVlTextEdit* p, const CColor& text) {
        p->SetVlColor(field);
        p->setBackColor(field);
        p->setFontColor(text);
    };
    colourField(m_pGain, gainText);
    for (const auto& pName : m_vNames)
        colourField(pName, nameText);
}

void CVlStrip::SetGrpRing(const CColor& color, bool bShown)
{
    if (m_pFader)
        m_pFader->SetGrpRing(color, bShown);
}

void CVlStrip::HideGrpRing(bool bHidden)
{
    if (m_pFader)
        m_pFader->HideGrpRing(bHidden);
}

void CVlStrip::SetTransparent(bool bTransparent)
{
    if (m_pBack)
        m_pBack->SetTransparent(bTransparent);
}

void CVlStrip::SetSliderPos(const CPoint& p, bool bHideFader, const CPoint& s)
{
    m_bSliderPlaced = true;
    m_SliderPos = p;
    m_SliderShift = s;
    m_bFaderHidden = bHideFader;
    ApplySliderPos();
    PlaceAll();
}

void CVlStrip::ApplySliderPos()
{
    // Before the first SetSliderPos, entries stay at their layout positions.
    if (!m_bSliderPlaced)
        return;
    const CPoint& p = m_SliderPos;
    // The shift moves the box and what stands in it. Bars move only sideways: they stay level
    // with the fader and the box around them, so that a level meets its value on the scale.
    const CPoint boxShift = m_nMeters > 0 ? CPoint(m_SliderShift.x, 0) : m_SliderShift;
    for (uint32_t i = 0; i < m_nControls && i < m_vControls.size() && i < m_vLayout.size(); ++i) {
        VIEW_CONTROL& c = m_vControls[i];
        // The background always stays at its layout position, and the pan slider stands 38 points
        // above p regardless of its layout.
        if (c.view && c.view == m_pBack.get())
            c.position = m_vLayout[i];
        else if (c.view && m_pPan && c.view == m_pPan.get())
            c.position = CPoint(p.x, p.y - 38);
        else {
            // Positions are recomputed from m_vLayout each time, so repeated calls do not add up.
            c.position = m_vLayout[i] + p;
            const bool bInBox = (c.group && (c.group == m_pLed1.get() || c.group == m_pLed2.get())) ||
                                std::any_of(m_vMeters.begin(), m_vMeters.end(),
                                            [&c](const auto& m) { return m.get() == c.view; });
            if (bInBox)
                c.position = c.position + boxShift;
        }
        // Hiding the fader hides the gain field with it, and placing it again shows both.
        if (c.view && (c.view == m_pFader.get() || c.view == m_pGain.get()))
            c.shown = !m_bFaderHidden;
    }
    if (m_pBack) {
        CRect area = m_pBack->GetPpmArea();
        const CPoint to = p + m_MeterOrigin + boxShift;
        // Offsetting by the difference puts the box's corner at p + origin + shift. An origin of
        // (53, 40), p of (10, 0) and shift of (5, 7) with meters give (68, 40).
        area.offset(to.x - area.left, to.y - area.top);
        m_pBack->SetPpmArea(area);
    }
}

bool CVlStrip::IsOnFrame()
{
    // True only when every shown view, including those in nested groups, is a child of the frame.
    return m_pFrame && !m_vControls.empty() && ShownViewsOnFrame(*this, m_pFrame);
}

void CVlStrip::ApplyScale()
{
    if (m_pFader) {
        // The scale lives in members so that a fader made later, or a change of fader law, gets it
        // again.
        m_pFader->SetScale(m_nScaleDivisions, m_fScaleStart, m_fScaleStep, m_bScaleDecimals, m_bFaderLaw);
        m_pFader->SetScaleSpan(m_fScaleTop, m_fScaleBottom);
    }
}

void CVlStrip::SetSliderScale(uint32_t nDivisions, bool bDecimals, float fStart, float fStep)
{
    // The short form clears the span by passing 0 for both top and bottom.
    SetSliderScale(nDivisions, bDecimals, fStart, fStep, 0, 0);
}

void CVlStrip::SetSliderScale(uint32_t nDivisions, bool bDecimals, float fStart, float fStep, float fTop,
                              float fBottom)
{
    m_nScaleDivisions = nDivisions;
    m_bScaleDecimals = bDecimals;
    m_fScaleStart = fStart;
    m_fScaleStep = fStep;
    m_fScaleTop = fTop;
    m_fScaleBottom = fBottom;
    ApplyScale();
}

void CVlStrip::SetSliderLim(float fMin, float fMax, float fWheelStep, float fDefault, float fFieldMin,
                            float fFieldMax, bool bFaderLaw)
{
    if (!m_pFader || !m_pGain)
        return;
    m_bFaderLaw = bFaderLaw;
    // With the fader law, the limits and the default go to the fader negated through
    // CalcFaderWeight. The field always takes plain values through its own limits.
    if (bFaderLaw) {
        m_pFader->setMin(-CalcFaderWeight(fMin));
        m_pFader->setMax(-CalcFaderWeight(fMax));
        m_pFader->setDefaultValue(-CalcFaderWeight(fDefault));
    } else {
        m_pFader->setMin(fMin);
        m_pFader->setMax(fMax);
        m_pFader->setDefaultValue(fDefault);
    }
    // The wheel increment is ten times the given step.
    m_pFader->setWheelInc(10 * fWheelStep);
    // The law flag may have just changed, and SetScale takes it, so the scale is reapplied.
    ApplyScale();
    m_pGain->setMin(fFieldMin);
    m_pGain->setMax(fFieldMax);
}

void CVlStrip::SetSliderClamp(float fLow, float fHigh)
{
    SetSliderClamp(fLow, fHigh, fLow, fHigh);
}

void CVlStrip::SetSliderClamp(float fLow, float fHigh, float fFieldLow, float fFieldHigh)
{
    if (m_pFader) {
        // Clamp values are mapped like the limits, using the law flag from the last SetSliderLim.
        if (m_bFaderLaw)
            m_pFader->SetClamp(-CalcFaderWeight(fLow), -CalcFaderWeight(fHigh));
        else
            m_pFader->SetClamp(fLow, fHigh);
    }
    if (m_pGain)
        m_pGain->SetClamp(fFieldLow, fFieldHigh);
}

void CVlStrip::LockGain(bool bLocked)
{
    if (m_pFader)
        m_pFader->setEnabled(!bLocked);
    if (m_pGain)
        m_pGain->setEnabled(!bLocked);
}

void CVlStrip::SetGainTooltip(const char* pTitle, const char* pUnit)
{
    if (!m_pGain)
        return;
    const float fValue = m_pGain->getValue();
    // Both tooltips show the field's current value, which includes any offset SetGain added.
    m_pGain->setTooltipInfo(pTitle, fValue, 1, pUnit);
    if (m_pFader)
        m_pFader->setTooltipInfo(pTitle, fValue, 1, pUnit);
}

void CVlStrip::DrawNow(CView* pView)
{
    // Draws at once into the offscreen context, and only for a view that is on the frame.
    if (pView && m_pFrame && m_pFrame->isChild(pView) && m_pFrame->hasOffscreenContext()) {
        CUncoveredClip clip(m_pFrame->getOffscreenContext(), m_pFrame, pView);
        pView->draw(m_pFrame->getOffscreenContext());
    }
}

void CVlStrip::SetGain(float fLevel, float fFieldOffset, bool bNoRedraw)
{
    if (!m_pFader || !m_pGain)
        return;
    // The fader gets the raw level, mapped by the law, while the field shows level plus offset: a
    // level of -6 with offset 10 shows 4.
    m_pFader->setValueRaw(m_bFaderLaw ? -CalcFaderWeight(fLevel) : fLevel);
    m_pGain->setValue(fLevel + fFieldOffset);
    if (!bNoRedraw) {
        DrawNow(m_pFader);
        DrawNow(m_pGain);
    }
}

float CVlStrip::GetGain() const
{
    if (!m_pFader)
        return 0.0f;
    // The fader is read and the law mapping undone, so the field offset is never part of the
    // result.
    return m_bFaderLaw ? CalcFaderValue(-m_pFader->getValue()) : m_pFader->getValue();
}

void CVlStrip::SetPanLim(float fMin, float fMax, float fWheelStep, float fDefault, float /*fFieldMin*/,
                         float /*fFieldMax*/)
{
    if (!m_pPan)
        return;
    m_pPan->setMin(fMin);
    m_pPan->setMax(fMax);
    m_pPan->setDefaultValue(fDefault);
    m_pPan->setWheelInc(10 * fWheelStep);
}

void CVlStrip::SetPan(float fValue, bool bNoRedraw)
{
    if (!m_pPan)
        return;
    m_pPan->setValueRaw(fValue);
    if (!bNoRedraw)
        DrawNow(m_pPan);
}

void CVlStrip::SetPanAvail(bool bAvail)
{
    if (!m_pPan)
        return;
    VIEW_CONTROL* pEntry = FindView(m_pPan.get());
    // An unchanged flag skips the re-show and the redraw.
    if (!pEntry || pEntry->shown == bAvail)
        return;
    pEntry->shown = bAvail;
    ShowGroup(IsVisible());
    setDirty(true);
}

uint32_t CVlStrip::SetChanName(uint32_t nIndex, const std::wstring& sName)
{
    if (nIndex < m_vNames.size()) {
        // The converted text is released with std::free. If conversion fails, the old text stays
        // but the field is still marked dirty.
        char* pText = CConversions::VlString2Char(sName);
        if (pText) {
            m_vNames[nIndex]->setText(pText);
            std::free(pText);
        }
        m_vNames[nIndex]->setDirty(true);
    }
    // The field count is returned whatever the index.
    return static_cast<uint32_t>(m_vNames.size());
}

CRect CVlStrip::SetPpm(uint32_t nIndex, float fLevel, float fLevel2)
{
    // An empty rect means nothing was drawn: no frame, a bad index or a hidden strip.
    if (!m_pFrame || nIndex >= m_vMeters.size() || !IsVisible())
        return CRect();
    CVlPpmBar* pMeter = m_vMeters[nIndex];
    pMeter->SetValue(fLevel, fLevel2);
    // Without an offscreen context, a null context is passed to UpdDrawing.
    CDrawContext* pContext = m_pFrame->hasOffscreenContext() ? m_pFrame->getOffscreenContext() : nullptr;
    CUncoveredClip clip(pContext, m_pFrame, pMeter);
    return pMeter->UpdDrawing(pContext, false);
}

void CVlStrip::SetLed1(uint32_t nIndex, bool bOn)
{
    if (m_pLed1 && nIndex < m_pLed1->GetNumButtons())
        m_pLed1->SetButtonVal(nIndex, bOn ? 1.0f : 0.0f);
}

void CVlStrip::SetLed2(bool bOn)
{
    if (m_pLed2 && m_pLed2->GetNumButtons() > 0)
        m_pLed2->SetButtonVal(0, bOn ? 1.0f : 0.0f);
}

CVlButton* CVlStrip::GetLed1(uint32_t nIndex, bool bSecondList) const
{
    return m_pLed1 ? m_pLed1->GetButton(nIndex, bSecondList) : nullptr;
}

CVlButton* CVlStrip::GetLed2(bool bSecondList) const
{
    return m_pLed2 ? m_pLed2->GetButton(0, bSecondList) : nullptr;
}

void CVlStrip::SetLedText(uint32_t nWhich, const char* pText)
{
    if (m_pBack && pText && nWhich <= 1) {
        m_pBack->SetLedText(nWhich, pText);
        // The texts are in the background's picture key, so marking it dirty makes it draw them.
        m_pBack->setDirty(true);
    }
}

void CVlStrip::ApplyTags()
{
    // Each tag is the offset plus a fixed constant, and name i gets kTagName + i.
    const int32_t t = static_cast<int32_t>(m_nTagOffset);
    if (m_pFader)
        m_pFader->setTag(t + kTagFader);
    if (m_pGain)
        m_pGain->setTag(t + kTagGain);
    for (size_t i = 0; i < m_vNames.size(); ++i)
        m_vNames[i]->setTag(t + kTagName + static_cast<int32_t>(i));
    if (m_pPan)
        m_pPan->setTag(t + kTagPan);
}

void CVlStrip::SetTagOffset(uint32_t nOffset)
{
    m_nTagOffset = nOffset;
    ApplyTags();
}

void CVlStrip::SetTags(int32_t nFader, int32_t nGain, int32_t nFirstName, int32_t nPan, int32_t /*nSpare*/)
{
    // The offset is reset, so a later Initialize or SetTagOffset replaces these explicit tags with
    // offset-based ones.
    m_nTagOffset = 0;
    if (m_pFader)
        m_pFader->setTag(nFader);
    if (m_pGain)
        m_pGain->setTag(nGain);
    for (size_t i = 0; i < m_vNames.size(); ++i)
        m_vNames[i]->setTag(nFirstName + static_cast<int32_t>(i));
    if (m_pPan)
        m_pPan->setTag(nPan);
}

void CVlStrip::GetTags(int32_t& nFader, int32_t& nGain, std::vector<int32_t>& vNames, int32_t& nPan,
                       int32_t& /*nSpare*/) const
{
    // Outputs for missing controls are left as the caller passed them, and vNames is resized to
    // the name count.
    if (m_pFader)
        nFader = m_pFader->getTag();
    if (m_pGain)
        nGain = m_pGain->getTag();
    vNames.resize(m_vNames.size());
    for (size_t i = 0; i < m_vNames.size(); ++i)
        vNames[i] = m_vNames[i]->getTag();
    if (m_pPan)
        nPan = m_pPan->getTag();
}

CVlTextEdit* CVlStrip::GetNameField(uint32_t nIndex) const
{
    return nIndex < m_vNames.size() ? m_vNames[nIndex].get() : nullptr;
}

CVlPpmBar* CVlStrip::GetMeter(uint32_t nIndex) const
{
    return nIndex < m_vMeters.size() ? m_vMeters[nIndex].get() : nullptr;
}
