/*
 * A scrolling crosspoint grid: each column is a destination cross-point parameter, each row a
 * source channel, and a cell is marked where the destination's current source equals that row's
 * channel. CMatrix shows at most maxMatrixSize columns and rows. It keeps a cached connection flag
 * per visible cell in m_State and repaints only cells whose flag changed, drawing into the frame's
 * offscreen context. A click writes cross-point parameters, and the mouse drives a tinted
 * cross-hair and a tooltip. CMatScroll groups the grid with scroll bars that appear when channels
 * exceed the visible count. It turns bar values into one pixel offset shared by the grid and the
 * detail view, and UpdMatrix refreshes the grid once Initialize has built it.
 */
#include "gui/matrix/MatScroll.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gui/kit/VlBitmaps.h"
#include "gui/matrix/MatDet.h"
#include "gui/matrix/MatTables.h"
#include "gui/model/UnitMan.h"
#include "gui/section/VlSectionHost.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

namespace {
// The cross-hair: the selection colour at alpha 80 of 255.
constexpr uint8_t kCrossHairAlpha = 80;
// Number of consecutive destination columns one click writes with Control or Shift held. Shift
// wins when both are held.
constexpr uint32_t kControlRun = 2048;
constexpr uint32_t kShiftRun = 2;
// Short side of the scroll handle image, the long side being the proportional handle length.
constexpr CCoord kBarThickness = 14;
}  // namespace

// --- Grid -------------------------------------------------------------------------------------

CMatrix::CMatrix(WheelHandler wheel, CFrame* pFrame, IVlSectionHost* pHost, CUnitMan* pUnit,
                 std::span<const uint32_t> destXPoints, std::span<const uint32_t> srcChannels,
                 const uint32_t* pDestSources)
    : CView(CRect(0, 0, 0, 0)), m_Wheel(std::move(wheel)), m_pDestSources(pDestSources), m_pHost(pHost),
      m_pUnitMan(pUnit), m_pGridFrame(pFrame), m_DestXPoints(destXPoints), m_SrcChannels(srcChannels),
      m_State(coordinate_t{static_cast<int32_t>(std::min<size_t>(destXPoints.size(),
                                                                 pHost->GetProgramSettings().maxMatrixSize)),
                           static_cast<int32_t>(std::min<size_t>(srcChannels.size(),
                                                                 pHost->GetProgramSettings().maxMatrixSize))})
{
    // The grid shows V by W cells. With 200 destinations and a maxMatrixSize of 64 it has 64
    // columns, and the other 136 are reached by scrolling.
    setWantsFocus(true);
    const int32_t V = m_State.size.x;
    const int32_t W = m_State.size.y;
    setViewSize(CRect(0, 0, V * kCell, W * kCell), false);
    for (int32_t c = 0; c < V; ++c)
        for (int32_t r = 0; r < W; ++r)
            m_State.Set(c, r, Connected(c, r));
    // Prerenders one whole row of cell backgrounds so RedrawRow can draw a row's background in a
    // single bitmap draw. Without the bitmap, or with an empty grid, the strip stays null and rows
    // get marks only.
    CBitmap* pCell = m_pHost->Bitmaps().m_pMatrixBack;
    if (V > 0 && W > 0 && pCell) {
        SharedPointer<COffscreenContext> pContext = COffscreenContext::create(pFrame, V * kCell, kCell);
        if (pContext) {
            pContext->beginDraw();
            for (int32_t c = 0; c < V; ++c)
                pCell->draw(pContext, CRect(c * kCell, 0, (c + 1) * kCell, kCell), CPoint(0, 0), 1.0f);
            pContext->endDraw();
            m_pRowStrip = pContext->getBitmap();
        }
    }
}

CMatrix::~CMatrix() = default;

IVlParams* CMatrix::Params() const
{
    // Fetched anew on each call and may be null; every caller tests it before use.
    return m_pHost->GetVlParams(m_pUnitMan);
}

bool CMatrix::Connected(int32_t c, int32_t r) const
{
    // Visible cell plus scroll offset gives the absolute destination and source index. Indices
    // past either list count as unconnected, so cells beyond the lists stay blank.
    const size_t nColumn = static_cast<size_t>(m_Scroll.x + c);
    const size_t nRow = static_cast<size_t>(m_Scroll.y + r);
    return nColumn < m_DestXPoints.size() && nRow < m_SrcChannels.size() &&
           m_pDestSources[nColumn] == m_SrcChannels[nRow];
}

CRect CMatrix::CellRect(coordinate_t cell) const
{
    // Cell rectangles are relative to the view's own placement, not to its origin.
    const CRect& r = getViewSize();
    return CRect(r.left + kCell * cell.x, r.top + kCell * cell.y, r.left + kCell * (cell.x + 1),
                 r.top + kCell * (cell.y + 1));
}

CMatrix::coordinate_t CMatrix::MousePointToCellCoordinate(const CPoint& p) const
{
    const CRect& r = getViewSize();
    // Cells outside the visible grid give a default coordinate, which the callers reject through
    // IsValid.
    const auto c = static_cast<int32_t>(std::floor((p.x - r.left) / kCell));
    const auto w = static_cast<int32_t>(std::floor((p.y - r.top) / kCell));
    if (c < 0 || c >= m_State.size.x || w < 0 || w >= m_State.size.y)
        return coordinate_t{};
    return coordinate_t{c, w};
}

void CMatrix::SetScroll(const CPoint& pixels)
{
    // Pixels are truncated to whole cells and held at zero or above, so an offset of 2.5 cells
    // scrolls by 2. An unchanged cell offset skips the full grid refresh.
    const coordinate_t offset{std::max(0, static_cast<int32_t>(pixels.x / kCell)),
                              std::max(0, static_cast<int32_t>(pixels.y / kCell))};
    if (offset == m_Scroll)
        return;
    m_Scroll = offset;
    UpdateCrossPointState();
    UpdateToolTip();
}

void CMatrix::UpdateCrossPointState()
{
    for (int32_t c = 0; c < m_State.size.x; ++c)
        UpdateColumn(c);
    // Forced so the cross-hair is repainted over cells UpdateColumn just redrew.
    UpdateMousePosition(m_Mouse, true);
}

void CMatrix::UpdateDestination(uint32_t nPos)
{
    // nPos is an absolute destination index. A destination scrolled out of view has no cell to
    // refresh.
    const int64_t c = static_cast<int64_t>(nPos) - m_Scroll.x;
    if (c < 0 || c >= m_State.size.x)
        return;
    UpdateColumn(static_cast<int32_t>(c));
    UpdateMousePosition(m_Mouse, true);
}

void CMatrix::UpdateColumn(int32_t c)
{
    // Without an attached view or an offscreen context, cells are only invalidated. The cached
    // flag is still updated so a later full draw shows the right marks.
    CDrawContext* pContext =
        isAttached() && m_pGridFrame->hasOffscreenContext() ? m_pGridFrame->getOffscreenContext() : nullptr;
    for (int32_t r = 0; r < m_State.size.y; ++r) {
        const bool bWanted = Connected(c, r);
        // Only cells whose connection changed are redrawn, which keeps updates after a single
        // parameter change cheap.
        if (bWanted == m_State.Get(c, r))
            continue;
        m_State.Set(c, r, bWanted);
        if (pContext) {
            DrawBackground({c, r}, pContext);
            DrawCrossPoint({c, r}, pContext);
        }
        invalidRect(CellRect({c, r}));
    }
}

void CMatrix::DrawBackground(coordinate_t cell, CDrawContext* pContext)
{
    if (CBitmap* pCell = m_pHost->Bitmaps().m_pMatrixBack; pContext && pCell)
        pCell->draw(pContext, CellRect(cell), CPoint(0, 0), 1.0f);
}

void CMatrix::DrawCrossPoint(coordinate_t cell, CDrawContext* pContext)
{
    // Only connected cells get the mark, placed 2 pixels in from the cell's top-left at the
    // bitmap's own size.
    CBitmap* pMark = m_pHost->Bitmaps().m_pMatrixXPoint;
    if (!pContext || !pMark || !m_State.Get(cell.x, cell.y))
        return;
    const CRect r = CellRect(cell);
    pMark->draw(pContext,
                CRect(r.left + 2, r.top + 2, r.left + 2 + pMark->getWidth(), r.top + 2 + pMark->getHeight()),
                CPoint(0, 0), 1.0f);
}

void CMatrix::RedrawRow(int32_t nRow, CDrawContext* pContext)
{
    if (!pContext || nRow < 0 || nRow >= m_State.size.y)
        return;
    const CRect& v = getViewSize();
    // The strip covers the full row width, so it erases any cross-hair tint before the marks go
    // back on.
    if (m_pRowStrip)
        m_pRowStrip->draw(pContext,
                          CRect(v.left, v.top + kCell * nRow, v.left + m_pRowStrip->getWidth(),
                                v.top + kCell * nRow + kCell),
                          CPoint(0, 0), 1.0f);
    for (int32_t c = 0; c < m_State.size.x; ++c)
        DrawCrossPoint({c, nRow}, pContext);
}

void CMatrix::RedrawColumn(int32_t nColumn, CDrawContext* pContext)
{
    if (!pContext || nColumn < 0 || nColumn >= m_State.size.x)
        return;
    // Columns have no prerendered strip, so each cell background is drawn separately.
    for (int32_t r = 0; r < m_State.size.y; ++r) {
        DrawBackground({nColumn, r}, pContext);
        DrawCrossPoint({nColumn, r}, pContext);
    }
}

void CMatrix::PaintCrossHair(coordinate_t cell, CDrawContext* pContext)
{
    if (!pContext || !cell.IsValid())
        return;
    const CRect& v = getViewSize();
    // A translucent fill over the row, then over the column, leaves the marks visible under the
    // tint.
    CColor color = kColorSelected;
    color.alpha = kCrossHairAlpha;
    pContext->setFillColor(color);
    const CRect row(v.left, v.top + kCell * cell.y, v.right, v.top + kCell * (cell.y + 1));
    pContext->drawRect(row, kDrawFilled);
    // The column without the row's cell, so that cell is tinted once like the others.
    const CCoord x = v.left + kCell * cell.x;
    if (row.top > v.top)
        pContext->drawRect(CRect(x, v.top, x + kCell, row.top), kDrawFilled);
    if (row.bottom < v.bottom)
        pContext->drawRect(CRect(x, row.bottom, x + kCell, v.bottom), kDrawFilled);
}

void CMatrix::UpdateMousePosition(coordinate_t cell, bool bForce)
{
    if (cell == m_Mouse && !bForce)
        return;
    const coordinate_t old = m_Mouse;
    // The position is stored even when nothing can be drawn, so later tooltips and forced
    // refreshes use the current cell.
    m_Mouse = cell;
    if (!isAttached() || !m_pGridFrame->hasOffscreenContext())
        return;
    CDrawContext* pContext = m_pGridFrame->getOffscreenContext();
    const CRect& v = getViewSize();
    auto rowRect = [&](int32_t r) {
        return CRect(v.left, v.top + kCell * r, v.right, v.top + kCell * (r + 1));
    };
    auto columnRect = [&](int32_t c) {
        return CRect(v.left + kCell * c, v.top, v.left + kCell * (c + 1), v.bottom);
    };
    // The old row and column are erased first and the new cross-hair painted after. If both share
    // a row or column, the new tint therefore survives the erase.
    if (old.IsValid()) {
        RedrawColumn(old.x, pContext);
        RedrawRow(old.y, pContext);
        invalidRect(columnRect(old.x));
        invalidRect(rowRect(old.y));
    }
    if (cell.IsValid()) {
        PaintCrossHair(cell, pContext);
        invalidRect(columnRect(cell.x));
        invalidRect(rowRect(cell.y));
    }
}

void CMatrix::UpdateToolTip()
{
    CTooltipSupport* pTips = m_pGridFrame ? m_pGridFrame->getTooltipSupport() : nullptr;
    IVlParams* pParams = Params();
    // Positions are absolute, so the text names the real channel numbers counted from 1 whatever
    // the scroll.
    const size_t nRow = static_cast<size_t>(m_Scroll.y + m_Mouse.y);
    const size_t nColumn = static_cast<size_t>(m_Scroll.x + m_Mouse.x);
    if (!m_Mouse.IsValid() || !pParams || nRow >= m_SrcChannels.size() || nColumn >= m_DestXPoints.size()) {
        m_sToolTip.clear();
        if (pTips && isAttached())
            pTips->hideTooltip();
        return;
    }
    std::string sText = "Input " + std::to_string(nRow + 1);
    uint32_t nIndex = 0;
    std::string sLabel;
    // A source channel of 0 has no input label. Otherwise the label instance is the channel less
    // one, so channel 5 reads input label 4.
    if (m_SrcChannels[nRow] != 0 &&
        pParams->GetParamIndex(kPidInputLabel, m_SrcChannels[nRow] - 1, &nIndex) == PR_DONE &&
        MatReadText(pParams, nIndex, &sLabel) && !sLabel.empty())
        sText += ": " + sLabel;
    sText += "\nOutput " + std::to_string(nColumn + 1);
    uint32_t c = 0;
    sLabel.clear();
    // The output label is found through the channel of the destination's cross-point parameter.
    // With no readable label, only "Output N" is shown.
    if (MatParamChannel(pParams, m_DestXPoints[nColumn], &c) &&
        pParams->GetParamIndex(kPidOutputLabel, c, &nIndex) == PR_DONE &&
        MatReadText(pParams, nIndex, &sLabel) && !sLabel.empty())
        sText += ": " + sLabel;
    m_sToolTip = sText;
    if (pTips && isAttached())
        pTips->showTooltip(getViewSize(), "", m_sToolTip.c_str());
}

void CMatrix::draw(CDrawContext* pContext)
{
    // A full repaint redraws every row from the strip and marks, then tints the current
    // cross-hair.
    for (int32_t r = 0; r < m_State.size.y; ++r)
        RedrawRow(r, pContext);
    PaintCrossHair(m_Mouse, pContext);
    setDirty(false);
}

CMouseEventResult CMatrix::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Only a plain left click acts; any other button held with it makes the event unhandled.
    if ((buttons.getButtonState() & kMouseButtonMask) != kLButton)
        return kMouseEventNotHandled;
    const coordinate_t cell = MousePointToCellCoordinate(where);
    IVlParams* pParams = Params();
    if (!cell.IsValid() || !pParams)
        return kMouseEventHandled;
    const size_t nRow = static_cast<size_t>(m_Scroll.y + cell.y);
    const size_t nColumn = static_cast<size_t>(m_Scroll.x + cell.x);
    const size_t S = m_SrcChannels.size();
    const size_t D = m_DestXPoints.size();
    // Cells past the end of either list are consumed without writing anything.
    if (nRow >= S || nColumn >= D)
        return kMouseEventHandled;
    const uint32_t nClicked = m_SrcChannels[nRow];
    const uint32_t nPresent = m_pDestSources[nColumn];
    // A run writes diagonally: a Shift click at row 3, column 5 on an unconnected cell sets column
    // 5 to source row 3 and column 6 to source row 4. Destinations past the last source get 0. The
    // grid itself is not redrawn here; cells change only once UpdateColumn sees the new
    // destination sources.
    const size_t nRun = (buttons & kShift) ? kShiftRun : (buttons & kControl) ? kControlRun : 1;
    for (size_t k = 0; k < nRun && k < D; ++k) {
        // A connected cell disconnects the whole run.
        const uint32_t nValue = nClicked == nPresent ? 0 : nRow + k < S ? m_SrcChannels[nRow + k] : 0;
        if (nColumn + k < D)
            WriteParam(pParams, m_DestXPoints[nColumn + k], static_cast<float>(nValue));
    }
    return kMouseEventHandled;
}

CMouseEventResult CMatrix::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    const coordinate_t cell = MousePointToCellCoordinate(where);
    // The cross-hair and tooltip are touched only when the pointer enters a different cell.
    if (!(cell == m_Mouse)) {
        UpdateMousePosition(cell, false);
        UpdateToolTip();
    }
    return CView::onMouseMoved(where, buttons);
}

CMouseEventResult CMatrix::onMouseExited(CPoint&, const CButtonState&)
{
    // The default coordinate clears the cross-hair and, through UpdateToolTip, hides the tip.
    UpdateMousePosition(coordinate_t{}, false);
    UpdateToolTip();
    return kMouseEventNotImplemented;
}

bool CMatrix::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& fDistance,
                      const CButtonState& buttons)
{
    // The wheel is left to the parent when the pointer is outside the grid or when every channel
    // already fits both ways, since then there are no bars to move.
    if (!getViewSize().pointInside(where) || (static_cast<size_t>(m_State.size.y) >= m_SrcChannels.size() &&
                                              static_cast<size_t>(m_State.size.x) >= m_DestXPoints.size()))
        return false;
    if (m_Wheel)
        m_Wheel(axis, (buttons & kMouseWheelInverted) ? fDistance : -fDistance);
    return true;
}

// --- Grid with scroll bars --------------------------------------------------------------------

CMatScroll::CMatScroll(int32_t, CFrame* pFrame, IVlSectionHost* pHost, CMatDet* pDetail)
    : CViewGroup(pFrame), m_pHost(pHost), m_pDetail(pDetail)
{}

CMatScroll::~CMatScroll()
{
    // Clears the subviews and control list, like a re-Initialize does before it builds anew.
    Terminate();
}

bool CMatScroll::Initialize(CUnitMan* pUnit, uint32_t nDest, uint32_t* pDestXPoints, uint32_t nSrc,
                            uint32_t* pSrcChannels, uint32_t* pDestSources)
{
    // Rejects a call on missing arrays, unit, frame or host and leaves any earlier grid in place.
    if (!pUnit || !pDestXPoints || !pSrcChannels || !pDestSources || !m_pFrame || !m_pHost)
        return false;
    // A repeat call discards the previous grid and bars before building new ones.
    RemSubviews(false, 0);
    m_vControls.clear();
    m_nControls = 0;
    m_pVertical = nullptr;
    m_pHorizontal = nullptr;
    m_pUnitMan = pUnit;
    // The matrix keeps spans and a pointer into the caller's three arrays, not copies, so they
    // must stay valid as long as the matrix. Its wheel events are routed back to OnWheel.
    m_pMatrix = makeOwned<CMatrix>([this](CMouseWheelAxis axis, float d) { OnWheel(axis, d); }, m_pFrame,
                                   m_pHost, pUnit, std::span<const uint32_t>(pDestXPoints, nDest),
                                   std::span<const uint32_t>(pSrcChannels, nSrc), pDestSources);
    // The group keeps its current top-left while its size is recomputed from the grid and any
    // bars.
    const CPoint origin = m_GroupRect.getTopLeft();
    const CCoord gw = m_pMatrix->getWidth();
    const CCoord gh = m_pMatrix->getHeight();
    m_vControls.push_back(
        {.view = m_pMatrix, .group = nullptr, .position = CPoint(0, 0), .active = true, .shown = true});
    m_GroupRect = CRect(origin.x, origin.y, origin.x + gw, origin.y + gh);
    const CColor& back = m_pHost->GetColor(kVlColBackground);
    const CColor& control = m_pHost->GetColor(kVlColControl);
    const auto W = static_cast<uint32_t>(m_pMatrix->GetState().size.y);
    const auto V = static_cast<uint32_t>(m_pMatrix->GetState().size.x);
    // A bar exists only when some sources are hidden. Its handle is the visible fraction of the
    // bar height less 2, and at least 1.
    if (W < nSrc && W > 0) {
        const CCoord handle = std::max<CCoord>(1, gh * W / nSrc - 2);
        auto pImage = CVlBitmaps::CreateStdButton(m_pFrame, CVlBitmaps::kShapeRoundRect, kBarThickness,
                                                  static_cast<float>(handle), back, back, 6, true);
        m_pVertical = makeOwned<CVlVertSlider>(CRect(0, 0, kBarWidth, gh), this, kTagVertical, 0,
                                               static_cast<int32_t>(gh - handle - 2), pImage, nullptr,
                                               CPoint(1, 1), false, CSlider::kTop);
        m_pVertical->setMode(CSlider::kTouchMode);
        m_pVertical->setOffsetHandle(CPoint(1, 1));
        m_pVertical->SetVlColor(control, control);
        m_pVertical->setMin(0);
        // Bar values count in visible pages. With 128 sources and 32 visible rows the range is 0
        // to 3, and valueChanged turns value 3 into 3 grid heights of pixels, showing rows 96 to
        // 127.
        m_pVertical->setMax(static_cast<float>(nSrc) / static_cast<float>(W) - 1.0f);
        m_pVertical->setWheelInc(1.0f / static_cast<float>(nSrc));
        m_pVertical->setValueRaw(0);
        // The vertical bar sits to the right of the grid and widens the group by kBarWidth.
        m_vControls.push_back({.view = m_pVertical,
                               .group = nullptr,
                               .position = CPoint(gw, 0),
                               .active = true,
                               .shown = true});
        m_GroupRect.right += kBarWidth;
    }
    // Same rule for destinations: a horizontal bar only when some columns are hidden.
    if (V < nDest && V > 0) {
        const CCoord handle = std::max<CCoord>(1, gw * V / nDest - 2);
        auto pImage =
            CVlBitmaps::CreateStdButton(m_pFrame, CVlBitmaps::kShapeRoundRect, static_cast<float>(handle),
                                        kBarThickness, back, back, 6, true);
        m_pHorizontal = makeOwned<CVlHorSlider>(CRect(0, 0, gw, kBarWidth), this, kTagHorizontal, 0,
                                                static_cast<int32_t>(gw - handle - 2), pImage, nullptr,
                                                CPoint(1, 1), false, CSlider::kLeft);
        m_pHorizontal->setMode(CSlider::kTouchMode);
        m_pHorizontal->setOffsetHandle(CPoint(1, 1));
        m_pHorizontal->SetVlColor(control, control);
        m_pHorizontal->setMin(0);
        m_pHorizontal->setMax(static_cast<float>(nDest) / static_cast<float>(V) - 1.0f);
        m_pHorizontal->setWheelInc(1.0f / static_cast<float>(nDest));
        m_pHorizontal->setValueRaw(0);
        // The horizontal bar sits below the grid and adds kBarWidth to the group's height.
        m_vControls.push_back({.view = m_pHorizontal,
                               .group = nullptr,
                               .position = CPoint(0, gh),
                               .active = true,
                               .shown = true});
        m_GroupRect.bottom += kBarWidth;
    }
    m_nControls = static_cast<uint32_t>(m_vControls.size());
    MoveTo(origin);
    ShowGroup(IsVisible());
    return true;
}

void CMatScroll::Terminate()
{
    RemSubviews(false, 0);
    m_vControls.clear();
    m_nControls = 0;
    m_pMatrix = nullptr;
    m_pVertical = nullptr;
    m_pHorizontal = nullptr;
}

void CMatScroll::UpdMatrix()
{
    if (m_pMatrix)
        m_pMatrix->UpdateCrossPointState();
}

void CMatScroll::UpdMatrix(uint32_t nPos)
{
    if (m_pMatrix)
        m_pMatrix->UpdateDestination(nPos);
}

void CMatScroll::valueChanged(CControl* pControl)
{
    if (!m_pMatrix || !pControl)
        return;
    // Starts from the current offset, so moving one bar keeps the other axis where it was.
    const CMatrix::coordinate_t offset = m_pMatrix->GetScrollOffset();
    CPoint pixels(offset.x * CMatrix::kCell, offset.y * CMatrix::kCell);
    if (pControl == m_pVertical.get())
        pixels.y = std::round(m_pMatrix->getHeight() * pControl->getValue());
    else if (pControl == m_pHorizontal.get())
        pixels.x = std::round(m_pMatrix->getWidth() * pControl->getValue());
    else
        return;
    // The bar is drawn into the offscreen context at once so its handle follows the drag without
    // waiting for a frame redraw.
    if (m_pFrame->hasOffscreenContext() && pControl->isAttached()) {
        pControl->draw(m_pFrame->getOffscreenContext());
        pControl->invalid();
    }
    // Grid and detail view get the same pixel offset, so the strips beside the grid stay aligned
    // with its rows and columns.
    m_pMatrix->SetScroll(pixels);
    if (m_pDetail)
        m_pDetail->SetScroll(pixels);
}

void CMatScroll::OnWheel(CMouseWheelAxis axis, float fDistance)
{
    CControl* pBar = axis == kMouseWheelAxisX ? static_cast<CControl*>(m_pHorizontal.get())
                                              : static_cast<CControl*>(m_pVertical.get());
    // An axis with no bar, because everything fits along it, ignores the wheel.
    if (!pBar || fDistance == 0)
        return;
    const float fLength = static_cast<float>(axis == kMouseWheelAxisX ? pBar->getWidth() : pBar->getHeight());
    // Each wheel unit moves the value by 1/20 of a page: starting at 1.0, a distance of -3 gives
    // 0.85.
    const float fValue = std::clamp(pBar->getValue() + fDistance / 20.0f, 0.0f, fLength);
    // Held within the bar's own range; set as the user's move (no damping).
    const float fHeld = std::clamp(fValue, pBar->getMin(), pBar->getMax());
    if (axis == kMouseWheelAxisX)
        m_pHorizontal->setValueRaw(fHeld);
    else
        m_pVertical->setValueRaw(fHeld);
    // Called directly so the grid and detail view scroll to the value just set.
    valueChanged(pBar);
}
