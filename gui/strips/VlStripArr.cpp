/*
 * Lays out a row of fader strips, each with a two-button array labelled "M" and "S", and passes
 * settings either to every strip or to one strip chosen by index. Initialize creates the children
 * only when the strip count changes. Calling it again with the same count re-initializes and
 * re-places the existing children. Each strip and its button pair take two neighbouring entries in
 * the group's control list, 2i and 2i+1, placed relative to the row's top-left corner. The strips
 * report Tab presses back through TabCallback, which asks GetNextTabView for the view to focus
 * next.
 */
#include "gui/strips/VlStripArr.h"

using namespace VSTGUI;

CVlStripArr::CVlStripArr(CFrame* pFrame) : CViewGroup(pFrame) {}

CVlStripArr::~CVlStripArr()
{
    Terminate();
}

void CVlStripArr::Terminate()
{
    // The group's own subviews and control entries are dropped before the children are terminated.
    // Clearing m_nStrips at the end makes the next Initialize build every child again.
    RemSubviews(true, 0);
    m_vControls.clear();
    m_nControls = 0;
    for (auto& p : m_vStrips)
        p->Terminate(false);
    for (auto& p : m_vButtons)
        p->Terminate(true);
    m_vStrips.clear();
    m_vButtons.clear();
    m_nStrips = 0;
}

bool CVlStripArr::Initialize(const CPoint& position, CControlListener* pListener, double dFaderLength,
                             CBitmap* pHandle, uint32_t nStrips, const uint32_t* pMeterCounts,
                             CBitmap* pMeter1, CBitmap* pMeter2, CBitmap* pMute, CBitmap* pSolo,
                             CBitmap* pPanHandle)
{
    // pPanHandle alone may be null; it is passed on to each strip as it is.
    if (!pHandle || !pMeter1 || !pMeter2 || !pMute || !pSolo || !pListener || nStrips == 0 || !pMeterCounts)
        return false;
    // A different count discards all children. With the same count, the existing strips and pairs
    // are kept and set up again below.
    if (nStrips != m_nStrips)
        Terminate();
    if (m_vStrips.empty()) {
        for (uint32_t i = 0; i < nStrips; ++i) {
            m_vStrips.push_back(makeOwned<CVlStrip>(m_pFrame));
            m_vButtons.push_back(makeOwned<CButArr>(m_pFrame));
        }
        // There are two entries per strip: the strip at 2i and its button pair at 2i+1.
        m_vControls.assign(2 * nStrips, VIEW_CONTROL{});
        m_nControls = 2 * nStrips;
        m_nStrips = nStrips;
    }

    // The group rect starts empty at position and grows as each strip is placed.
    m_GroupRect = CRect(position, CPoint(0, 0));
    const double W = pHandle->getWidth();
    const double mw = pMeter2->getWidth();
    CBitmap* aButtons[] = {pMute, pSolo};
    double dPrevRight = 0;
    for (uint32_t i = 0; i < nStrips; ++i) {
        // A strip with 0 or 1 meters is kStripWidth wide, and each further meter adds one
        // meter-bitmap width. For example, 3 meters with a 10-pixel meter bitmap give 10 * 2 + 73
        // = 93.
        const double dWidth = pMeterCounts[i] < 2 ? kStripWidth : mw * (pMeterCounts[i] - 1) + kStripWidth;
        // Each strip after the first starts one pixel left of the previous strip's right edge, so
        // neighbours share a border column.
        const double dLeft = i == 0 ? m_GroupRect.left : dPrevRight - 1;
        const CRect rect(dLeft, m_GroupRect.top, dLeft + dWidth, m_GroupRect.top + kStripHeight);
        dPrevRight = rect.right;

        CVlStrip* pStrip = m_vStrips[i];
        // The strip gets no LED bitmaps and no channel numbers, and its name fields are active.
        pStrip->Initialize(rect, pListener, dFaderLength, pHandle, pMeterCounts[i], pMeter1, pMeter2, nullptr,
                           nullptr, {}, true, pPanHandle);
        // Every strip gets the same fader position, with the LEDs not shifted.
        pStrip->SetSliderPos(CPoint(3, 41), false, CPoint(0, 0));
        pStrip->SetTabCallback(this);
        // The column is the strip's index, which TabCallback gets back to find the neighbouring
        // strip.
        pStrip->SetTabRef(kTabRow, i);

        CButArr* pPair = m_vButtons[i];
        // The pair has two buttons taken from the mute and solo bitmaps in that order, so button 0
        // is "M" and button 1 is "S".
        pPair->Initialize(CPoint(0, 0), 1.0, 2, 2, 0, 0, nullptr, aButtons, {}, pListener, false);
        pPair->SetFont(-1, kNormalFontSmall, 0, kBoldFace, CColor(255, 255, 255, 220));
        pPair->SetButtonText(0, "M", nullptr);
        pPair->SetButtonText(1, "S", nullptr);

        // Entries are relative to the row's origin.
        const CPoint origin = m_GroupRect.getTopLeft();
        m_vControls[2 * i] = VIEW_CONTROL{nullptr, m_vStrips[i], rect.getTopLeft() - origin, true, true};
        // The pair sits the handle width plus 26 right of the strip's left edge, at the same 41 as
        // the fader's y.
        m_vControls[2 * i + 1] = VIEW_CONTROL{nullptr, m_vButtons[i],
                                              CPoint(rect.left + W + 26, rect.top + 41) - origin, true, true};
        UpdSubview(2 * i);
        UpdSubview(2 * i + 1);

        // The group widens by each strip's width less one pixel, and its bottom follows the strip
        // height.
        m_GroupRect.right += dWidth - 1;
        m_GroupRect.bottom = rect.bottom;
    }
    // The current visibility is applied again so that new or moved children match it.
    ShowGroup(IsVisible());
    return true;
}

void CVlStripArr::GetGroupSize(CRect& rect)
{
    rect = m_GroupRect;
}

// The layout is fixed in Initialize, so nothing is placed here.
void CVlStripArr::PlaceViews(bool /*bForce*/) {}

void CVlStripArr::TabCallback(uint32_t nRow, uint32_t nColumn, bool bBackwards)
{
    // Focus goes to the row and column that the next view reports for itself. A view that reports
    // no reference gets nothing.
    IVlTab* pNext = GetNextTabView(nRow, nColumn, bBackwards);
    uint32_t r = 0, c = 0;
    if (pNext && pNext->GetTabRef(r, c))
        pNext->SetFocus(r, c, true);
}

void CVlStripArr::SetVlColor(const CColor& back, const CColor& handle, const CColor& field,
                             const CColor& gainText, const CColor& nameText, const CColor& meterBox)
{
    for (auto& p : m_vStrips)
        p->SetVlColor(back, handle, field, gainText, nameText, meterBox);
    for (auto& p : m_vButtons)
        p->SetVlColor(handle);
}

void CVlStripArr::SetSliderScale(uint32_t nDivisions, bool bDecimals, float fStart, float fStep)
{
    for (auto& p : m_vStrips)
        p->SetSliderScale(nDivisions, bDecimals, fStart, fStep);
}

void CVlStripArr::SetSliderLim(float fMin, float fMax, float fWheelStep, float fDefault, float fFieldMin,
                               float fFieldMax, bool bFaderLaw)
{
    for (auto& p : m_vStrips)
        p->SetSliderLim(fMin, fMax, fWheelStep, fDefault, fFieldMin, fFieldMax, bFaderLaw);
}

void CVlStripArr::SetSliderClamp(float fLow, float fHigh)
{
    for (auto& p : m_vStrips)
        p->SetSliderClamp(fLow, fHigh);
}

void CVlStripArr::SetSliderClamp(float fLow, float fHigh, float fFieldLow, float fFieldHigh)
{
    for (auto& p : m_vStrips)
        p->SetSliderClamp(fLow, fHigh, fFieldLow, fFieldHigh);
}

void CVlStripArr::SetParameters(uint32_t nIndex, float fGain, float fPan, bool bMute, bool bSolo,
                                float fFieldOffset, bool bNoRedraw)
{
    // Indexes past the strip count are ignored. The buttons take 1 for on and 0 for off.
    if (nIndex >= m_nStrips)
        return;
    m_vStrips[nIndex]->SetGain(fGain, fFieldOffset, bNoRedraw);
    m_vStrips[nIndex]->SetPan(fPan, bNoRedraw);
    m_vButtons[nIndex]->SetButtonVal(0, bMute ? 1.0f : 0.0f);
    m_vButtons[nIndex]->SetButtonVal(1, bSolo ? 1.0f : 0.0f);
}

void CVlStripArr::SetTags(uint32_t nIndex, int32_t nFader, int32_t nGain, int32_t nFirstName, int32_t nMute,
                          int32_t nSolo, int32_t nPan, int32_t nSpare)
{
    if (nIndex >= m_nStrips)
        return;
    m_vStrips[nIndex]->SetTags(nFader, nGain, nFirstName, nPan, nSpare);
    // The mute and solo tags go to the pair's buttons 0 and 1.
    m_vButtons[nIndex]->SetButtonTag(0, nMute);
    m_vButtons[nIndex]->SetButtonTag(1, nSolo);
}

float CVlStripArr::GetGain(uint32_t nIndex) const
{
    // An index past the strips reads as 0.
    return nIndex < m_nStrips ? m_vStrips[nIndex]->GetGain() : 0.0f;
}

void CVlStripArr::SetChanName(uint32_t nIndex, const std::wstring& sName)
{
    // Only the strip's first name field is set.
    if (nIndex < m_nStrips)
        m_vStrips[nIndex]->SetChanName(0, sName);
}

CVlStrip* CVlStripArr::GetStrip(uint32_t nIndex) const
{
    // The index is checked against the vector, and the result is null outside it.
    return nIndex < m_vStrips.size() ? m_vStrips[nIndex].get() : nullptr;
}

CButArr* CVlStripArr::GetButtons(uint32_t nIndex) const
{
    return nIndex < m_vButtons.size() ? m_vButtons[nIndex].get() : nullptr;
}
