/*
 * Draws a grid of 1-point meter columns from a flat bright and dim bitmap pair, and wraps the
 * meter in a one-view group so a section can place, show and hide it. Levels arrive through the
 * group's SetValue, which copies them into the meter, lets the meter resize itself when the
 * channel count changes, and then draws at once into the frame's offscreen context when there is
 * one. UpdDrawing compares each column's unlit length with the one drawn last and repaints only
 * columns that moved, unless forced. The renderer factory here answers null, so all drawing goes
 * through the bitmap path.
 */
#include "gui/meters/VlPpmMulti.h"

#include <algorithm>
#include <cmath>

#include "gui/kit/VlBitmaps.h"
#include "viewkit/frame/CFrame.h"

using namespace VSTGUI;

std::shared_ptr<CVlPpmMultiPlatformRenderer> CVlPpmMultiPlatformRenderer::CreateInstance(unsigned, CBitmap*,
                                                                                         CBitmap*)
{
    // With no renderer, every renderer branch below is skipped and UpdDrawing draws the bitmaps
    // itself.
    return nullptr;
}

namespace {
unsigned ClampBlocks(unsigned n)
{
    // Keeps the blocks per row in 1..8, so 0 becomes 1 and 12 becomes 8, and the divisions in
    // SetValue and UpdDrawing never see a zero.
    return n == 0 ? 1 : std::min(n, 8u);
}
}  // namespace

CVlPpmMulti::CVlPpmMulti(const CRect& size, CFrame* pFrame, CVlBitmaps* pBitmaps)
    : CView(size), m_fFullScale(CalcWeight(-73.f)), m_pFrame(pFrame), m_pBitmaps(pBitmaps)
{
    // Without a bitmap set both bitmaps stay null, and UpdDrawing then draws nothing.
    if (pBitmaps) {
        m_pBright = pBitmaps->m_pPpmFlatOn;
        m_pDim = pBitmaps->m_pPpmFlatOff;
    }
    m_pRenderer = CVlPpmMultiPlatformRenderer::CreateInstance(kChannelsPerBlock, m_pBright, m_pDim);
}

CVlPpmMulti::~CVlPpmMulti() = default;

void CVlPpmMulti::SetMeterBlcksRow(unsigned nBlocks)
{
    m_nBlocksPerRow = ClampBlocks(nBlocks);
}

bool CVlPpmMulti::SetValue(unsigned nCount, const float* pLevels)
{
    if (!pLevels)
        return false;
    // A copy: the caller's array need not outlive the call.
    unsigned n = std::min(nCount, kMaxChannels);
    // Only the first n entries are overwritten; later entries keep older levels but lie past
    // m_nChannels, where UnlitOf shows them unlit.
    std::copy(pLevels, pLevels + n, m_afLevels.begin());
    m_bHasLevels = true;
    // The size depends only on the channel count, so an unchanged count skips the resize; a new
    // blocks-per-row setting takes effect at the next count change.
    if (n == m_nChannels)
        return false;
    m_nChannels = n;
    // Example, 40 channels at 2 blocks per row: 3 blocks needed but 2 across, rows = 39 / 32 + 1 =
    // 2, width = 16 * 2 + 1 = 33, height = 24 * 2 + 1 = 49; each added 1 is the gap between blocks
    // or rows.
    unsigned nAcross =
        n == 0 ? 0 : std::min((n + kChannelsPerBlock - 1) / kChannelsPerBlock, m_nBlocksPerRow);
    unsigned nRows = n == 0 ? 0 : (n - 1) / (m_nBlocksPerRow * kChannelsPerBlock) + 1;
    double w = nAcross == 0 ? 0 : kChannelsPerBlock * nAcross + (nAcross - 1);
    double h = nRows == 0 ? 0 : kColumnHeight * nRows + (nRows - 1);
    setViewSize(CRect(m_Size.left, m_Size.top, m_Size.left + w, m_Size.top + h), true);
    return true;
}

float CVlPpmMulti::UnlitOf(unsigned i) const
{
    // Columns past the channel count, such as the tail of a part-filled last block, show fully
    // unlit.
    if (i >= m_nChannels)
        return static_cast<float>(kColumnHeight);
    // Scales the weighted level against the weight of -73 dB onto the 24-point column and rounds
    // to whole points; the cap holds a ratio above 1 at the full 24 points.
    float u = std::round(CalcWeight(m_afLevels[i]) / m_fFullScale * static_cast<float>(kColumnHeight));
    return std::min(u, static_cast<float>(kColumnHeight));
}

CRect CVlPpmMulti::UpdDrawing(CDrawContext* pContext, bool bForce)
{
    // Rounds the column count up to whole blocks, 40 channels giving 48, so the tail of the last
    // block is drawn too.
    unsigned m = (m_nChannels + kChannelsPerBlock - 1) / kChannelsPerBlock * kChannelsPerBlock;
    if (m_pRenderer) {
        m_pRenderer->update(m, m_nBlocksPerRow, m_afLevels.data(), m_nChannels, m_fFullScale);
        return m_Size;
    }
    // Nothing is drawn before the first SetValue, or without a context or bitmaps; the empty
    // rectangle tells the caller so.
    if (!pContext || !m_pBright || !m_pDim || !m_bHasLevels || m_nChannels == 0)
        return CRect();
    unsigned nPerRow = kChannelsPerBlock * m_nBlocksPerRow;
    bool bDrawn = false;
    CRect savedClip;
    pContext->getClipRect(savedClip);
    for (unsigned i = 0; i < m; ++i) {
        float u = UnlitOf(i);
        if (u == m_afLastUnlit[i] && !bForce)
            continue;
        // The clip to the view is set only on the first column that needs drawing, and restored
        // after the loop only when something was drawn.
        if (!bDrawn) {
            CRect clip(m_Size);
            clip.bound(savedClip);
            pContext->setClipRect(clip);
            bDrawn = true;
        }
        unsigned j = i % nPerRow;
        // One extra point per whole block gives the block gap: with 32 columns per row, i = 20
        // gives j = 20 and x = left + 21, and i = 37 gives j = 5 on the second row, 25 points
        // lower.
        double x = m_Size.left + j + j / kChannelsPerBlock;
        double top = m_Size.top + 25.0 * (i / nPerRow);
        CRect lit(x, top + u, x + 1, top + kColumnHeight);
        CRect unlit(x, top, x + 1, top + u);
        // Unforced, only the changed side is painted: a shorter unlit length means the lit part
        // grew, so bright is drawn from u down with the bitmap offset by u so its zones stay put;
        // a longer one repaints the dim part.
        if (bForce || u < m_afLastUnlit[i])
            pContext->drawBitmap(m_pBright, lit, CPoint(0, u));
        if (bForce || u > m_afLastUnlit[i])
            pContext->drawBitmap(m_pDim, unlit, CPoint(0, 0));
        // Only painted columns update the record, so the next call compares against what is on
        // screen.
        m_afLastUnlit[i] = u;
    }
    if (!bDrawn)
        return CRect();
    invalid();
    pContext->setClipRect(savedClip);
    return m_Size;
}

void CVlPpmMulti::draw(CDrawContext* pContext)
{
    // Draws every column regardless of the recorded lengths, then marks the view clean.
    UpdDrawing(pContext, true);
    setDirty(false);
}

bool CVlPpmMulti::attached(CView* pParent)
{
    bool b = CView::attached(pParent);
    if (m_pRenderer)
        m_pRenderer->attach(*this);
    return b;
}

bool CVlPpmMulti::removed(CView* pParent)
{
    if (m_pRenderer)
        m_pRenderer->remove();
    return CView::removed(pParent);
}

void CVlPpmMulti::setAlphaValue(float fAlpha)
{
    if (m_pRenderer)
        m_pRenderer->setAlpha(fAlpha);
    CView::setAlphaValue(fAlpha);
}

void CVlPpmMulti::setViewSize(const CRect& rect, bool bInvalid)
{
    if (m_pRenderer)
        m_pRenderer->setSize(rect);
    CView::setViewSize(rect, bInvalid);
}

// --- CVlPpmMultiGrp ---------------------------------------------------------------------------

CVlPpmMultiGrp::CVlPpmMultiGrp(const CRect& rect, CFrame* pFrame, CVlBitmaps* pBitmaps,
                               unsigned nBlocksPerRow)
    : CViewGroup(pFrame), m_pBitmaps(pBitmaps)
{
    m_GroupRect = rect;
    // The meter starts with an empty rectangle; its first SetValue with a non-zero count gives it
    // its size.
    m_pMeter = makeOwned<CVlPpmMulti>(CRect(), pFrame, pBitmaps);
    VIEW_CONTROL control;
    control.view = m_pMeter.get();
    control.shown = true;
    m_vControls.push_back(control);
    m_nControls = 1;
    m_pMeter->SetMeterBlcksRow(nBlocksPerRow);
}

void CVlPpmMultiGrp::Initialize(const CPoint& position)
{
    // The position is stored only when the group has both a bitmap set and a frame.
    if (m_pBitmaps && m_pFrame && !m_vControls.empty())
        m_vControls[0].position = position;
}

void CVlPpmMultiGrp::SetAvailable(bool bAvailable)
{
    bool bChanged = false;
    for (VIEW_CONTROL& c : m_vControls) {
        if (c.view && c.shown != bAvailable) {
            c.shown = bAvailable;
            bChanged = true;
        }
    }
    // Re-shows with the current visibility only when some control's shown state actually flipped.
    if (bChanged)
        ShowGroup(m_bVisible);
}

void CVlPpmMultiGrp::GetGroupSize(CRect& rect)
{
    // Follows the meter's own size, which SetValue sets from the channel count.
    rect = CRect(0, 0, m_pMeter->getWidth(), m_pMeter->getHeight());
}

void CVlPpmMultiGrp::PlaceViews(bool /*bForce*/) {}

void CVlPpmMultiGrp::MoveView(const CPoint& delta)
{
    for (VIEW_CONTROL& c : m_vControls)
        if (c.view)
            c.position += delta;
}

bool CVlPpmMultiGrp::SetValue(unsigned nCount, const float* pLevels)
{
    if (!pLevels)
        return false;
    bool bResized = m_pMeter->SetValue(nCount, pLevels);
    // A meter taken off the frame draws nothing; the frame draws it whole when it comes back.
    CDrawContext* pContext = m_pFrame && m_pFrame->hasOffscreenContext() && m_pFrame->isChild(m_pMeter)
                                 ? m_pFrame->getOffscreenContext()
                                 : nullptr;
    CUncoveredClip clip(pContext, m_pFrame, m_pMeter);
    // A resize forces a full redraw of every column; with a null context the levels are still
    // stored but nothing is drawn.
    m_pMeter->UpdDrawing(pContext, bResized);
    return bResized;
}
