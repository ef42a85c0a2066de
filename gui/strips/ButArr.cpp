/*
 * Builds and addresses the button grid of CButArr. Every Initialize variant funnels into the full
 * one, which lays out entry 0 as the background, then the n grid buttons, then the function
 * buttons. All of them are placed relative to the box first and then shifted by the requested
 * position. InitializeRow lays out a single spread row the same way. Later calls reach buttons by
 * index through m_vButtons or m_vFuncButtons, and reach their visibility and mouse activity
 * through the matching m_vControls entries.
 */
#include "gui/strips/ButArr.h"

#include <algorithm>

using namespace VSTGUI;

namespace {

double ButtonHeight(const CBitmap* p)
{
    return p ? p->getHeight() / 2 : 0;  // a button shows one half of its bitmap
}

}  // namespace

CButArr::CButArr(CFrame* pFrame) : CArrBox(pFrame, CPoint(2, 2)) {}

CButArr::~CButArr()
{
    Terminate(true);
}

void CButArr::Terminate(bool /*bFlag*/)
{
    ClearBox();
    m_vButtons.clear();
    m_vFuncButtons.clear();
    m_nButtons = 0;
}

void CButArr::PlaceAll()
{
    for (uint32_t i = 0; i < m_nControls; ++i)
        UpdSubview(i);
}

bool CButArr::Initialize(const CPoint& position, double dGap, uint32_t n, uint32_t k, int32_t nFirstTag,
                         int32_t nFuncTag, CBitmap* pCommon, CBitmap* const* ppBitmaps,
                         const std::vector<CBitmap*>& vFuncBitmaps, CControlListener* pListener, bool bTitle)
{
    // A null per-button entry falls back to pCommon; with no pCommon that button gets a null
    // bitmap and zero size.
    if ((!pCommon && !ppBitmaps) || !pListener)
        return false;
    m_bTitle = bTitle;
    RemSubviews(false, 0);
    // One entry for the background, n for the buttons, then the function buttons. A change in
    // either count drops everything, background included, so PrepareBackground makes a new one.
    const uint32_t nEntries = n + 1 + static_cast<uint32_t>(vFuncBitmaps.size());
    if (n != m_nButtons || nEntries != m_nControls)
        Terminate(true);
    // A zero per-column count would divide by zero below, so it counts as one.
    if (k == 0)
        k = 1;
    m_nButtons = n;
    m_nPerColumn = k;

    auto bitmapOf = [&](uint32_t i) -> CBitmap* {
        CBitmap* p = ppBitmaps ? ppBitmaps[i] : nullptr;
        return p ? p : pCommon;
    };

    // Buttons fill columns top to bottom; n = 5, k = 2 gives (5 - 1) / 2 + 1 = 3 columns. Zero
    // buttons still reserve one column.
    const uint32_t nColumns = n == 0 ? 1 : (n - 1) / k + 1;
    double dCellW = 0, dCellH = 0;
    // Every cell takes the size of the largest bitmap, so mixed bitmaps share one grid and the
    // smaller ones are centred in their cells.
    if (pCommon) {
        dCellW = pCommon->getWidth();
        dCellH = ButtonHeight(pCommon);
    }
    for (uint32_t i = 0; ppBitmaps && i < n; ++i) {
        if (ppBitmaps[i]) {
            dCellW = std::max(dCellW, ppBitmaps[i]->getWidth());
            dCellH = std::max(dCellH, ButtonHeight(ppBitmaps[i]));
        }
    }

    CRect back;
    // A 2-point border per side adds 4: 3 columns and 2 rows of 30 × 20 cells with gap 2 give 3*30
    // + 2*2 + 4 = 98 by 2*20 + 2 + 4 = 46. Without pCommon or a first bitmap the rectangle stays
    // empty.
    if (pCommon || (ppBitmaps && n > 0 && ppBitmaps[0]))
        back = CRect(0, 0, nColumns * dCellW + (nColumns - 1) * dGap + 4, k * dCellH + (k - 1) * dGap + 4);
    // Function buttons widen the box by a gap, then by each one's width plus 2; one 16-wide button
    // makes 98 + 2 + 16 + 2 = 118.
    if (!vFuncBitmaps.empty()) {
        back.right = back.getWidth() + dGap;
        for (CBitmap* p : vFuncBitmaps)
            back.right += (p ? p->getWidth() : 0) + 2;
    }
    // The title line heightens the box and pushes every grid button down by the same 18 points.
    if (m_bTitle)
        back.bottom += kTitleHeight;
    PrepareBackground(back);

    m_vControls.resize(nEntries);
    m_nControls = nEntries;
    m_vControls[0] = VIEW_CONTROL{m_pBack, nullptr, CPoint(0, 0), false, true};

    m_vButtons.assign(n, nullptr);
    const double dTitle = m_bTitle ? kTitleHeight : 0;
    for (uint32_t i = 0; i < n; ++i) {
        CBitmap* pBitmap = bitmapOf(i);
        const double bw = pBitmap ? pBitmap->getWidth() : 0;
        const double bh = ButtonHeight(pBitmap);
        auto pButton =
            makeOwned<CVlButton>(CRect(0, 0, bw, bh), pListener, nFirstTag + static_cast<int32_t>(i),
                                 CVlButton::kWithText, pBitmap, 0, false);
        pButton->setBackground(pBitmap);
        m_vButtons[i] = pButton;
        // i / k is the column and i % k the row, so with k = 2 button 3 lands in column 1, row 1.
        const uint32_t nCol = i / k, nRow = i % k;
        const CPoint p(nCol * (dCellW + dGap) + 2 + (dCellW - bw) / 2,
                       nRow * (dCellH + dGap) + 2 + (dCellH - bh) / 2 + dTitle);
        m_vControls[1 + i] = VIEW_CONTROL{pButton, nullptr, p, true, true};
    }

    // Function buttons are made again only when their count differs; otherwise the existing ones
    // keep their bitmaps, tag and listener and are only placed again.
    if (m_vFuncButtons.size() != vFuncBitmaps.size()) {
        m_vFuncButtons.clear();
        for (CBitmap* p : vFuncBitmaps) {
            const double fw = p ? p->getWidth() : 0;
            m_vFuncButtons.push_back(makeOwned<CVlButton>(CRect(0, 0, fw, ButtonHeight(p)), pListener,
                                                          nFuncTag, CVlButton::kWithText, p, 0, false));
        }
    }
    // Placed right to left, starting at the box's right edge, each 2 points in from the previous
    // one: in the 118-wide box the first starts at 118 - 18 = 100. Vertically each is centred on
    // one cell's height below the top border.
    double x = back.right;
    for (size_t j = 0; j < m_vFuncButtons.size(); ++j) {
        const auto& pButton = m_vFuncButtons[j];
        x -= pButton->getWidth() + 2;
        const CPoint p(x, (dCellH - pButton->getHeight()) / 2 + 2);
        m_vControls[1 + n + j] = VIEW_CONTROL{pButton, nullptr, p, true, true};
    }

    // The requested position moves every entry, background included, before any entry is placed.
    for (uint32_t i = 0; i < m_nControls; ++i)
        m_vControls[i].position = m_vControls[i].position + position;
    PlaceAll();
    ShowGroup(IsVisible());
    return true;
}

bool CButArr::Initialize(const CPoint& position, double dGap, uint32_t n, uint32_t k, int32_t nFirstTag,
                         CBitmap* pCommon, CControlListener* pListener, bool bTitle)
{
    return Initialize(position, dGap, n, k, nFirstTag, 0, pCommon, nullptr, {}, pListener, bTitle);
}

bool CButArr::Initialize(const CPoint& position, double dGap, uint32_t k, int32_t nFirstTag,
                         CBitmap* const* ppBitmaps, uint32_t n, CControlListener* pListener, bool bTitle)
{
    return Initialize(position, dGap, n, k, nFirstTag, 0, nullptr, ppBitmaps, {}, pListener, bTitle);
}

bool CButArr::Initialize(const CPoint& position, double dGap, uint32_t k, int32_t nFirstTag,
                         const std::vector<CBitmap*>& vBitmaps, CControlListener* pListener, bool bTitle)
{
    // An empty vector passes a null bitmap list; with no common bitmap as well, the call fails.
    return Initialize(position, dGap, static_cast<uint32_t>(vBitmaps.size()), k, nFirstTag, 0, nullptr,
                      vBitmaps.empty() ? nullptr : vBitmaps.data(), {}, pListener, bTitle);
}

bool CButArr::InitializeFunctionButton(const CPoint& position, double dGap, int32_t nTag, CBitmap* pBitmap,
                                       const std::vector<CBitmap*>& vFuncBitmaps, CControlListener* pListener,
                                       bool bTitle)
{
    // One button showing pBitmap, followed by the function buttons, which all carry tag 0 here.
    return Initialize(position, dGap, 1, 1, nTag, 0, pBitmap, nullptr, vFuncBitmaps, pListener, bTitle);
}

bool CButArr::InitializeRow(const CRect& rect, const std::vector<CBitmap*>& vBitmaps,
                            CControlListener* pListener, bool bVisibleBackground)
{
    if (!pListener || vBitmaps.empty())
        return false;
    m_bTitle = false;
    m_nPerColumn = 1;
    RemSubviews(false, 0);
    const auto n = static_cast<uint32_t>(vBitmaps.size());
    // Function buttons left over from Initialize force a full rebuild, since a row holds only the
    // background and its n buttons.
    if (n != m_nButtons || n + 1 != m_nControls || !m_vFuncButtons.empty())
        Terminate(true);
    m_nButtons = n;

    double dRowH = 0, dTotalW = 0;
    for (CBitmap* p : vBitmaps) {
        dRowH = std::max(dRowH, ButtonHeight(p));
        dTotalW += p ? p->getWidth() : 0;
    }
    // A visible background adds a 2-point border on each side; an invisible one has none and is
    // made transparent.
    const double m = bVisibleBackground ? 4 : 0;
    PrepareBackground(CRect(0, 0, rect.getWidth() + m, dRowH + m));
    if (!bVisibleBackground)
        m_pBack->SetTransparent(true);

    m_vControls.resize(n + 1);
    m_nControls = n + 1;
    m_vControls[0] = VIEW_CONTROL{m_pBack, nullptr, CPoint(0, 0), false, true};
    m_vButtons.assign(n, nullptr);
    // The leftover width is spread evenly between the buttons, so the first sits at the left and
    // the last ends at the right. Width 100 with three 20-wide buttons gives spacing 20 and x = 2,
    // 42, 82. A single button gets no spacing.
    const double dSpacing = n > 1 ? (rect.getWidth() - dTotalW) / (n - 1) : 0;
    double x = 2;
    for (uint32_t i = 0; i < n; ++i) {
        CBitmap* pBitmap = vBitmaps[i];
        const double bw = pBitmap ? pBitmap->getWidth() : 0;
        const double bh = ButtonHeight(pBitmap);
        // Every row button carries tag 0.
        auto pButton =
            makeOwned<CVlButton>(CRect(0, 0, bw, bh), pListener, 0, CVlButton::kWithText, pBitmap, 0, false);
        m_vButtons[i] = pButton;
        if (i > 0)
            x += m_vButtons[i - 1]->getWidth() + dSpacing;
        m_vControls[1 + i] =
            VIEW_CONTROL{pButton, nullptr, CPoint(x, (dRowH - bh) / 2 + 2) + rect.getTopLeft(), true, true};
    }
    // The button positions already include the rectangle's corner; only the background still needs
    // it.
    m_vControls[0].position = m_vControls[0].position + rect.getTopLeft();
    PlaceAll();
    ShowGroup(IsVisible());
    return true;
}

void CButArr::SetGroupSize(const CRect& rect)
{
    if (m_pBack)
        m_pBack->setViewSize(rect, true);
}

void CButArr::SetVlColor(const CColor& color)
{
    if (m_pBack)
        m_pBack->SetColor(color);
}

void CButArr::SetTransparent(bool bTransparent)
{
    if (m_pBack)
        m_pBack->SetTransparent(bTransparent);
}

void CButArr::SetFont(int32_t nIndex, CFontRef pFont, float fSize, int32_t nStyle, const CColor& color,
                      bool bFunction)
{
    // An index of -1 addresses every button of the chosen list.
    const auto& v = List(bFunction);
    for (size_t i = 0; i < v.size(); ++i)
        if ((nIndex == -1 || static_cast<int64_t>(i) == nIndex) && v[i])
            v[i]->SetFont(pFont, fSize, nStyle, color);
}

void CButArr::SetButtonText(int32_t nIndex, const char* pOff, const char* pOn, bool bFunction)
{
    // Needs an initialized box and an off text; a negative index does nothing.
    if (!m_pBack || !pOff || nIndex < 0)
        return;
    if (CVlButton* p = GetButton(static_cast<uint32_t>(nIndex), bFunction)) {
        p->SetText(pOff, pOn);
        p->setDirty(true);
    }
}

CVlButton* CButArr::GetButton(uint32_t nIndex, bool bFunction) const
{
    const auto& v = List(bFunction);
    return nIndex < v.size() ? v[nIndex].get() : nullptr;
}

void CButArr::SetButtonVal(uint32_t nIndex, float fValue, bool bFunction)
{
    if (!m_pBack)
        return;
    if (CVlButton* p = GetButton(nIndex, bFunction)) {
        p->setValue(fValue);
        p->setDirty(true);
    }
}

bool CButArr::GetButtonVal(uint32_t nIndex, bool bFunction) const
{
    const CVlButton* p = GetButton(nIndex, bFunction);
    // A value above 0.5 counts as on; the answer is false without a background or a button.
    return m_pBack && p && p->getValue() > 0.5f;
}

void CButArr::SetButtonTag(uint32_t nIndex, int32_t nTag, bool bFunction)
{
    if (CVlButton* p = GetButton(nIndex, bFunction))
        p->setTag(nTag);
}

uint32_t CButArr::GetButtonTag(uint32_t nIndex, bool bFunction) const
{
    const CVlButton* p = GetButton(nIndex, bFunction);
    return p ? static_cast<uint32_t>(p->getTag()) : kNoTag;
}

bool CButArr::GetButtonIndex(uint32_t& nIndex, int32_t nTag, bool bFunction) const
{
    const auto& v = List(bFunction);
    // nIndex must already name an existing button. It then becomes the index of the first button
    // carrying nTag, or the list's size when no button does.
    if (nIndex >= v.size() || !v[nIndex])
        return false;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] && v[i]->getTag() == nTag) {
            nIndex = static_cast<uint32_t>(i);
            return true;
        }
    }
    nIndex = static_cast<uint32_t>(v.size());
    return false;
}

VIEW_CONTROL* CButArr::GetEntry(uint32_t nIndex, bool bFunction)
{
    CVlButton* p = GetButton(nIndex, bFunction);
    return p ? FindView(p) : nullptr;
}

void CButArr::SetButtonAvail(int32_t nIndex, bool bAvail, bool bFunction)
{
    bool bChanged = false;
    auto set = [&](VIEW_CONTROL& c) {
        if (c.shown != bAvail) {
            c.shown = bAvail;
            bChanged = true;
        }
    };
    // -1 sets every entry, the background and the function buttons included, whatever bFunction
    // says.
    if (nIndex == -1) {
        for (uint32_t i = 0; i < m_nControls && i < m_vControls.size(); ++i)
            set(m_vControls[i]);
    } else if (nIndex >= 0) {
        CVlButton* p = GetButton(static_cast<uint32_t>(nIndex), bFunction);
        for (uint32_t i = 0; p && i < m_nControls && i < m_vControls.size(); ++i)
            if (m_vControls[i].view.get() == p)
                set(m_vControls[i]);
    }
    // Visibility is applied again and the box redrawn only when some entry changed.
    if (bChanged) {
        ShowGroup(IsVisible());
        if (m_pBack)
            setDirty(true);
    }
}

bool CButArr::GetButtonAvail(uint32_t nIndex, bool bFunction)
{
    VIEW_CONTROL* pEntry = GetEntry(nIndex, bFunction);
    return pEntry && pEntry->shown;
}

void CButArr::SetButtonMouseable(int32_t nIndex, bool bMouseable, bool bFunction)
{
    // -1 covers every entry here too; only the flags change, and nothing is shown again or
    // redrawn.
    if (nIndex == -1) {
        for (uint32_t i = 0; i < m_nControls && i < m_vControls.size(); ++i)
            m_vControls[i].active = bMouseable;
    } else if (nIndex >= 0) {
        CVlButton* p = GetButton(static_cast<uint32_t>(nIndex), bFunction);
        for (uint32_t i = 0; p && i < m_nControls && i < m_vControls.size(); ++i)
            if (m_vControls[i].view.get() == p)
                m_vControls[i].active = bMouseable;
    }
}

bool CButArr::GetButtonMouseable(uint32_t nIndex, bool bFunction)
{
    VIEW_CONTROL* pEntry = GetEntry(nIndex, bFunction);
    return pEntry && pEntry->active;
}
