/*
 * Implements the frame: a top-level view holding a flat list of child views, a Qt widget, and a
 * backing offscreen image of the part of the frame that is shown. On idle, dirty children are
 * redrawn into the backing image. The changed places are gathered by invalidRect and handed to the
 * widget as one region by presentPending, called either from a queued call or at the end of idle.
 * Removing a view leaves an empty slot that compactChildren closes later, and a grid built on
 * demand from the children answers which views lie over another. Input goes to the topmost view
 * under the pointer, and the focus, mouse-down and mouse-over views are tracked separately.
 */
#include "viewkit/frame/CFrame.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "viewkit/frame/VkFrameHost.h"

namespace VSTGUI {

namespace {
uint16_t g_nBackingStoreScale = 1;
}

uint16_t GetBackingStoreScale()
{
    return g_nBackingStoreScale;
}
void SetBackingStoreScale(uint16_t nScale)
{
    // A scale of 0 is stored as 1.
    g_nBackingStoreScale = nScale ? nScale : 1;
}

VSTGUIEditorInterface::~VSTGUIEditorInterface()
{
    if (frame)
        frame->forget();
    frame = nullptr;
}

// --- Overlay, platform frame, tooltips -------------------------------------------------------

void CPlatformOverlay::addOverlay(IFrameOverlay* pOverlay)
{
    // Null and duplicate overlays are ignored, so each overlay is listed at most once.
    if (pOverlay && std::find(m_vOverlays.begin(), m_vOverlays.end(), pOverlay) == m_vOverlays.end())
        m_vOverlays.push_back(pOverlay);
}

void CPlatformOverlay::removeOverlay(IFrameOverlay* pOverlay)
{
    m_vOverlays.erase(std::remove(m_vOverlays.begin(), m_vOverlays.end(), pOverlay), m_vOverlays.end());
}

void CPlatformOverlay::invalidRect(const CRect& rect)
{
    if (QWidget* pWidget = GetFrameWidget(m_pFrame))
        pWidget->update(ToQRectF(rect).toAlignedRect());
}

SharedPointer<COffscreenContext> CPlatformFrame::createOffscreenContext(CCoord dWidth, CCoord dHeight,
                                                                        double dScale)
{
    return COffscreenContext::create(m_pFrame, dWidth, dHeight, dScale);
}

void CTooltipSupport::showTooltip(const CRect& rect, const char* pTitle, const char* pText)
{
    QWidget* pWidget = GetFrameWidget(m_pFrame);
    if (!pWidget)
        return;
    // The tip shows at the cursor when the cursor lies inside the view's box, otherwise at the box
    // centre. Passing r lets Qt hide the tip once the cursor leaves that rectangle.
    QRect r = ToQRectF(rect).toAlignedRect();
    QPoint at = pWidget->mapFromGlobal(QCursor::pos());
    if (!r.contains(at))
        at = r.center();
    QToolTip::showText(pWidget->mapToGlobal(at), TooltipRichText(pTitle ? pTitle : "", pText ? pText : ""),
                       pWidget, r);
}

void CTooltipSupport::hideTooltip()
{
    QToolTip::hideText();
}

bool CTooltipSupport::isShowing() const
{
    return QToolTip::isVisible();
}

void CTooltipSupport::updateTooltip()
{
    QWidget* pWidget = GetFrameWidget(m_pFrame);
    if (!pWidget || !QToolTip::isVisible())
        return;
    QPoint at = pWidget->mapFromGlobal(QCursor::pos());
    // Only a tip already showing is refreshed, and only when the view under the cursor has a
    // tooltip. Otherwise the current tip stays.
    CView* pView = m_pFrame->getViewAt(CPoint(at.x(), at.y()));
    if (!pView || !pView->hasTooltip())
        return;
    showTooltip(pView->getViewSize(), pView->getTooltipTitle().c_str(), pView->getTooltipText().c_str());
}

// Puts the escaped title in bold, then one line per line of text. Both a real newline and the two
// characters backslash and n break a line. Title "Gain" with text "a\nb" (backslash, n) gives
// <qt><b>Gain</b><br>a<br>b</qt>. A trailing break adds one empty line, because flush runs once
// more at the end.
QString TooltipRichText(const std::string& title, const std::string& text)
{
    QString html;
    bool bShown = false;
    if (!title.empty()) {
        html +=
            QStringLiteral("<b>") + QString::fromUtf8(title.c_str()).toHtmlEscaped() + QStringLiteral("</b>");
        bShown = true;
    }
    if (!text.empty()) {
        std::string line;
        auto flush = [&]() {
            if (bShown)
                html += QStringLiteral("<br>");
            html += QString::fromUtf8(line.c_str()).toHtmlEscaped();
            bShown = true;
            line.clear();
        };
        for (size_t i = 0; i < text.size(); ++i) {
            // The bounds check keeps a backslash at the very end as an ordinary character.
            if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
                flush();
                ++i;
            } else if (text[i] == '\n')
                flush();
            else
                line += text[i];
        }
        flush();
    }
    return QStringLiteral("<qt>") + html + QStringLiteral("</qt>");
}

// --- Frame ----------------------------------------------------------------------------------

namespace {
// The union of many rectangles, joined pairwise: a region grown one rectangle at a time costs
// in proportion to what it holds already.
QRegion UniteRects(const QRect* pRects, size_t n)
{
    // At eight rectangles or fewer, adding them one at a time is cheap enough.
    if (n <= 8) {
        QRegion region;
        for (size_t i = 0; i < n; ++i)
            region += pRects[i];
        return region;
    }
    // The two halves are united separately and then joined, so each join works on regions of
    // similar size.
    return UniteRects(pRects, n / 2).united(UniteRects(pRects + n / 2, n - n / 2));
}

// Above this many separate boxes the idle step draws their bounding box instead.
constexpr size_t kMaxDirtyBoxes = 16;
}  // namespace

CFrame::CFrame(const CRect& size, VSTGUIEditorInterface* pEditor)
    : CView(size), m_pEditor(pEditor), m_PlatformFrame(this), m_pImpl(std::make_unique<CFrameImpl>())
{}

CFrame::~CFrame()
{
    // Closing first detaches the widget and clears focus before the children are released.
    close();
    m_pMouseDownView = nullptr;
    m_pMouseOverView = nullptr;
    m_pFocusView = nullptr;
    // Each child is told it was removed before the list drops its reference.
    for (auto& pChild : m_vChildren)
        if (pChild)
            pChild->removed(this);
    m_vChildren.clear();
    m_nHoles = 0;
}

bool CFrame::open(void* pParentWidget)
{
    auto* pParent = static_cast<QWidget*>(pParentWidget);
    // Fails without a parent or when the frame is already open, so a frame has at most one widget.
    if (!pParent || isOpen())
        return false;
    auto* pWidget = new CFrameWidget(this, pParent);
    m_pImpl->pWidget = pWidget;
    pWidget->resize(std::max(0, static_cast<int>(std::ceil(getWidth()))),
                    std::max(0, static_cast<int>(std::ceil(getHeight()))));
    pWidget->show();
    // A ratio source set through SetPixelRatioSource wins over the widget's own ratio, and a
    // non-positive ratio becomes 1.
    double dRatio = m_pImpl->ratioSource ? m_pImpl->ratioSource() : pWidget->devicePixelRatioF();
    m_dBackingScale = dRatio > 0 ? dRatio : 1.0;
    // The global backing scale is the whole part of the ratio, at least 1: a ratio of 1.5 stores
    // 1, and 2.25 stores 2.
    SetBackingStoreScale(static_cast<uint16_t>(std::max(1.0, std::floor(m_dBackingScale))));
    return true;
}

void CFrame::close()
{
    if (!isOpen())
        return;
    setFocusView(nullptr);
    CFrameWidget* pWidget = m_pImpl->pWidget;
    m_pImpl->pWidget = nullptr;
    // Detaching before deleteLater makes queued present calls find no frame on the widget, so they
    // do nothing.
    pWidget->detachFrame();
    pWidget->hide();
    pWidget->deleteLater();
    // The backing image goes with the widget, and the next getOffscreenContext draws a new one.
    dropBackingImage();
}

bool CFrame::isOpen() const
{
    return m_pImpl->pWidget != nullptr;
}

bool CFrame::addView(CView* pView)
{
    if (!pView || pView == this || isChild(pView))
        return false;
    // The slot is the index before the push. A new view goes last, so drawRect paints it over the
    // others and getViewAt finds it first.
    pView->m_nFrameSlot = m_vChildren.size();
    m_vChildren.emplace_back(pView);
    childPlaceChanged();
    pView->attached(this);
    pView->setDirty(true);
    return true;
}

bool CFrame::removeView(CView* pView, bool bWithForget)
{
    if (!isChild(pView))
        return false;
    // The reference keeps the view alive through the focus and mouse callbacks below, any of which
    // may drop it.
    SharedPointer<CView> keep(pView);
    if (m_pFocusView == pView)
        setFocusView(nullptr);
    if (m_pMouseDownView == pView) {
        m_pMouseDownView = nullptr;
        pView->onMouseCancel();
    }
    if (m_pMouseOverView == pView)
        m_pMouseOverView = nullptr;
    // Whatever lay under the view shows again.
    markAreaDirty(pView->getViewSize());
    if (!isChild(pView))
        return true;  // a focus listener removed it already
    if (!bWithForget)
        pView->remember();  // the caller takes over the frame's reference
    // The slot is left empty: a section takes hundreds of views off at once, and closing the
    // gap each time would move all those behind it.
    m_vChildren[pView->m_nFrameSlot] = nullptr;
    ++m_nHoles;
    childPlaceChanged();
    // Compacts only when there are more than 64 holes and they fill over half the list. 100 holes
    // in 150 slots compacts; 100 in 250 does not.
    if (m_nHoles > 64 && m_nHoles > m_vChildren.size() / 2)
        compactChildren();
    pView->removed(this);
    return true;
}

// Callable from const readers such as getView. It changes the layout of the list, not the set of
// views in it.
void CFrame::compactChildren() const
{
    if (m_nHoles == 0)
        return;
    m_vChildren.erase(std::remove_if(m_vChildren.begin(), m_vChildren.end(),
                                     [](const SharedPointer<CView>& p) { return p.get() == nullptr; }),
                      m_vChildren.end());
    for (size_t i = 0; i < m_vChildren.size(); ++i)
        m_vChildren[i]->m_nFrameSlot = i;
    m_nHoles = 0;
}

bool CFrame::removeAll(bool bWithForget)
{
    compactChildren();
    // Compacting after each removal keeps back() a live view, since removeView leaves a null in
    // the slot it empties.
    while (!m_vChildren.empty()) {
        removeView(m_vChildren.back(), bWithForget);
        compactChildren();
    }
    return true;
}

bool CFrame::isChild(const CView* pView) const
{
    // The view knows its parent from attached and removed; the map holds only the slots.
    return pView && pView->getParentView() == this;
}

int32_t CFrame::getNbViews() const
{
    // Holes are not counted.
    return static_cast<int32_t>(m_vChildren.size() - m_nHoles);
}

CView* CFrame::getView(int32_t nIndex) const
{
    if (nIndex < 0 || nIndex >= getNbViews())
        return nullptr;
    // Compacting first makes nIndex count live views only. With a hole at slot 0, index 0 means
    // the view that was in slot 1.
    compactChildren();
    return m_vChildren[static_cast<size_t>(nIndex)];
}

namespace {
// The grid's cells are squares of this many points; a meter meets one to four of them.
constexpr double kGridCell = 128;
constexpr int32_t kMaxGridCells = 1024;  // per axis; what lies beyond falls in the last cell

int32_t GridCells(double dLength)
{
    // A width of 300 gives ceil(2.34) = 3 cells. A length of 128 or less, zero or negative gives 1
    // cell, and the count is capped at 1024.
    const double n = std::ceil(dLength / kGridCell);
    return n > 1 ? static_cast<int32_t>(std::min<double>(n, kMaxGridCells)) : 1;
}

// The cells [first, last] of n along one axis that the stretch from a to b meets.
std::pair<int32_t, int32_t> CellSpan(double a, double b, int32_t n)
{
    auto cell = [n](double x) {
        // Negative coordinates and NaN fall in cell 0, because !(c > 0) catches both. x = 300
        // gives floor(2.34) = 2, and anything past the last cell is clamped into it.
        const double c = std::floor(x / kGridCell);
        if (!(c > 0))
            return 0;
        return c >= n - 1 ? n - 1 : static_cast<int32_t>(c);
    };
    // Taking min and max first gives first <= last even for inverted edges.
    return {cell(std::min(a, b)), cell(std::max(a, b))};
}
}  // namespace

void CFrame::makeGrid() const
{
    m_nGridCols = GridCells(getWidth());
    m_nGridRows = GridCells(getHeight());
    const size_t nCells = static_cast<size_t>(m_nGridCols) * static_cast<size_t>(m_nGridRows);
    // Counted first, then filled in drawing order.
    m_vGridStart.assign(nCells + 1, 0);
    auto forCells = [this](const CView* pView, auto&& fn) {
        const CRect& r = pView->getViewSize();
        const auto [c0, c1] = CellSpan(r.left, r.right, m_nGridCols);
        const auto [r0, r1] = CellSpan(r.top, r.bottom, m_nGridRows);
        for (int32_t y = r0; y <= r1; ++y)
            for (int32_t x = c0; x <= c1; ++x)
                fn(static_cast<size_t>(y) * static_cast<size_t>(m_nGridCols) + static_cast<size_t>(x));
    };
    for (const auto& pChild : m_vChildren)
        if (pChild)
            forCells(pChild.get(), [this](size_t nCell) { ++m_vGridStart[nCell + 1]; });
    for (size_t i = 1; i <= nCells; ++i)
        m_vGridStart[i] += m_vGridStart[i - 1];
    m_vGridViews.resize(m_vGridStart[nCells]);
    // vNext is each cell's write cursor. Children are visited in slot order, so every cell lists
    // its views in drawing order.
    std::vector<uint32_t> vNext(m_vGridStart.begin(), m_vGridStart.end() - 1);
    for (const auto& pChild : m_vChildren)
        if (pChild)
            forCells(pChild.get(), [&](size_t nCell) { m_vGridViews[vNext[nCell]++] = pChild.get(); });
    m_bGridStale = false;
}

CRect CFrame::uncoveredPart(const CView* pView) const
{
    if (!pView || !isChild(pView))
        return CRect();
    if (m_bGridStale)
        makeGrid();
    CRect r(pView->getViewSize());
    // The children drawn after it that meet it, in drawing order. A cell lists its views in
    // drawing order, so those above the view stand at its end.
    m_vAbove.clear();
    const auto [c0, c1] = CellSpan(r.left, r.right, m_nGridCols);
    const auto [r0, r1] = CellSpan(r.top, r.bottom, m_nGridRows);
    for (int32_t y = r0; y <= r1; ++y)
        for (int32_t x = c0; x <= c1; ++x) {
            const size_t nCell =
                static_cast<size_t>(y) * static_cast<size_t>(m_nGridCols) + static_cast<size_t>(x);
            // Walks the cell's list from its end and stops at the first view not drawn after this
            // one; everything before it lies below.
            for (uint32_t i = m_vGridStart[nCell + 1]; i > m_vGridStart[nCell]; --i) {
                const CView* pAbove = m_vGridViews[i - 1];
                if (pAbove->m_nFrameSlot <= pView->m_nFrameSlot)
                    break;
                CRect c(pAbove->getViewSize());
                c.bound(r);
                if (!c.isEmpty())
                    m_vAbove.push_back(pAbove);
            }
        }
    // A view meeting several cells is found once per cell. Sorting by slot and removing duplicates
    // applies each cover once, in drawing order.
    std::sort(m_vAbove.begin(), m_vAbove.end(),
              [](const CView* a, const CView* b) { return a->m_nFrameSlot < b->m_nFrameSlot; });
    m_vAbove.erase(std::unique(m_vAbove.begin(), m_vAbove.end()), m_vAbove.end());
    for (const CView* pAbove : m_vAbove) {
        if (r.isEmpty())
            break;
        // Hidden, transparent or partly translucent views cover nothing.
        if (!pAbove->isVisible() || pAbove->getTransparency() || pAbove->getAlphaValue() < 1.f)
            continue;
        CRect c(pAbove->getViewSize());
        c.bound(r);
        if (c.isEmpty())
            continue;
        // Of the four strips around the covered part, the largest.
        const CRect aSides[] = {
            CRect(r.left, r.top, c.left, r.bottom), CRect(c.right, r.top, r.right, r.bottom),
            CRect(r.left, r.top, r.right, c.top), CRect(r.left, c.bottom, r.right, r.bottom)};
        // best starts empty. If the cover spans all of r, every strip has area 0, r becomes empty
        // and the loop stops.
        CRect best(r.left, r.top, r.left, r.top);
        for (const CRect& side : aSides)
            if (side.getWidth() * side.getHeight() > best.getWidth() * best.getHeight())
                best = side;
        r = best;
    }
    return r;
}

// Scoped clip. The new clip is the view's uncovered part within the clip already set, and the
// destructor puts the saved clip back.
CUncoveredClip::CUncoveredClip(CDrawContext* pContext, const CFrame* pFrame, const CView* pView)
    : m_pContext(pContext)
{
    if (!m_pContext || !pFrame)
        return;
    m_pContext->getClipRect(m_SavedClip);
    CRect clip = pFrame->uncoveredPart(pView);
    clip.bound(m_SavedClip);
    m_pContext->setClipRect(clip);
}

CUncoveredClip::~CUncoveredClip()
{
    if (m_pContext)
        m_pContext->setClipRect(m_SavedClip);
}

CView* CFrame::getViewAt(const CPoint& p) const
{
    // Searched from the end because later children are drawn on top. Only visible, enabled views
    // that take the mouse are hit.
    for (auto it = m_vChildren.rbegin(); it != m_vChildren.rend(); ++it) {
        CView* pView = *it;
        if (pView && pView->isVisible() && pView->getMouseEnabled() && pView->getEnabled() &&
            pView->getMouseableArea().pointInside(p))
            return pView;
    }
    return nullptr;
}

bool CFrame::setFocusView(CView* pView)
{
    // Setting the current focus view again returns true with no callbacks.
    if (pView == m_pFocusView)
        return true;
    if (pView && !isChild(pView))
        return false;
    // Both views are kept alive through looseFocus and takeFocus, which may remove either.
    SharedPointer<CView> keepOld(m_pFocusView);
    SharedPointer<CView> keepNew(pView);
    m_pFocusView = pView;
    // The widget takes keyboard focus, so key events reach onKeyDown.
    if (pView && m_pImpl->pWidget && !m_pImpl->pWidget->hasFocus())
        m_pImpl->pWidget->setFocus(Qt::OtherFocusReason);
    if (keepOld)
        keepOld->looseFocus();
    // takeFocus is called only if looseFocus did not move the focus elsewhere in the meantime.
    if (pView && m_pFocusView == pView)
        pView->takeFocus();
    return true;
}

bool CFrame::advanceNextFocusView(CView* pOldFocus, bool bReverse)
{
    std::vector<CView*> vCandidates;
    for (auto& pChild : m_vChildren)
        if (pChild && pChild->wantsFocus() && pChild->isVisible() && pChild->getEnabled())
            vCandidates.push_back(pChild);
    if (vCandidates.empty())
        return false;
    // Cycles through the candidates. With A, B, C and C focused, forward picks A and reverse picks
    // B. An old focus that is not a candidate starts at the first candidate, or at the last when
    // reversed.
    auto it = std::find(vCandidates.begin(), vCandidates.end(), pOldFocus);
    size_t n = vCandidates.size();
    size_t nNext = 0;
    if (it == vCandidates.end())
        nNext = bReverse ? n - 1 : 0;
    else {
        size_t i = static_cast<size_t>(it - vCandidates.begin());
        nNext = bReverse ? (i + n - 1) % n : (i + 1) % n;
    }
    // When the only candidate already has focus this returns false, and onKeyDown reports the Tab
    // key as unhandled.
    if (vCandidates[nNext] == pOldFocus)
        return false;
    return setFocusView(vCandidates[nNext]);
}

void CFrame::setBackgroundColor(const CColor& color)
{
    m_BackgroundColor = color;
    // The background shows behind every child, so all of them are marked for redrawing.
    setDirty(true);
    for (auto& pChild : m_vChildren)
        if (pChild)
            pChild->setDirty(true);
}

void CFrame::enableTooltips(bool bEnable)
{
    if (bEnable && !m_pTooltips)
        m_pTooltips = std::make_unique<CTooltipSupport>(this);
    else if (!bEnable)
        m_pTooltips.reset();
}

bool CFrame::setSize(CCoord dWidth, CCoord dHeight)
{
    CRect newSize(m_Size.left, m_Size.top, m_Size.left + dWidth, m_Size.top + dHeight);
    if (newSize != m_Size)
        childPlaceChanged();
    // The size the backing image has keeps it: the views that changed are dirty and drawn on
    // the next idle step.
    if (m_pBacking && m_BackedFrameSize == CPoint(dWidth, dHeight)) {
        m_Size = newSize;
        m_MouseableArea = newSize;
        return true;
    }
    // The editor can refuse the size; then nothing changes and false is returned.
    if (m_pEditor && !m_pEditor->beforeSizeChange(newSize, m_Size))
        return false;
    m_Size = newSize;
    m_MouseableArea = newSize;
    if (m_pImpl->pWidget)
        m_pImpl->pWidget->resize(std::max(0, static_cast<int>(std::ceil(dWidth))),
                                 std::max(0, static_cast<int>(std::ceil(dHeight))));
    // The backing image no longer fits, so it is dropped; the next getOffscreenContext makes one
    // of the new size.
    dropBackingImage();
    return true;
}

void CFrame::setViewSize(const CRect& rect, bool bInvalid)
{
    // Unlike setSize, this leaves the widget's size and the backing image as they are.
    if (rect != m_Size)
        childPlaceChanged();
    m_Size = rect;
    m_MouseableArea = rect;
    if (bInvalid)
        setDirty(true);
}

void CFrame::dropBackingImage()
{
    m_pBacking = nullptr;
    m_BackingArea = CRect();
    m_DirtyArea = CRect();
}

CRect CFrame::shownArea() const
{
    const CRect all(0, 0, getWidth(), getHeight());
    QWidget* pWidget = m_pImpl->pWidget;
    if (!pWidget)
        return all;
    // Looks for the nearest scroll area above the widget. If that area's viewport does not contain
    // the widget, the search ends and the whole frame counts as shown.
    for (QWidget* p = pWidget->parentWidget(); p; p = p->parentWidget()) {
        auto* pArea = qobject_cast<QAbstractScrollArea*>(p);
        if (!pArea)
            continue;
        QWidget* pPort = pArea->viewport();
        if (!pPort || !pPort->isAncestorOf(pWidget))
            break;
        // The viewport's rectangle in frame coordinates. A frame scrolled down by 200 in a
        // 300-high viewport gives top 200 and bottom 500.
        const QRect port(pWidget->mapFrom(pPort, QPoint(0, 0)), pPort->size());
        CRect shown(port.left(), port.top(), port.left() + port.width(), port.top() + port.height());
        shown.bound(all);
        // Never an empty image: views draw into it without asking.
        if (shown.isEmpty())
            shown = CRect(0, 0, std::min<CCoord>(1, all.right), std::min<CCoord>(1, all.bottom));
        return shown;
    }
    return all;
}

SharedPointer<COffscreenContext> CFrame::makeBacking(const CRect& area)
{
    // The negative offset makes frame point (area.left, area.top) land on the image's origin.
    auto pContext = COffscreenContext::create(this, area.getWidth(), area.getHeight(), m_dBackingScale);
    if (pContext)
        pContext->setOffset(CPoint(-area.left, -area.top));
    return pContext;
}

namespace {
// Copies the pixels of part (frame points) from one backing image to another, each covering
// its own area; false where the areas' distance is no whole number of pixels.
bool CopyBackingPixels(CBitmap* pFrom, const CRect& fromArea, CBitmap* pTo, const CRect& toArea,
                       const CRect& part, double dScale)
{
    const QImage& src = pFrom->getImpl()->readable();
    QImage& dst = pTo->getImpl()->image;
    // Raw row copies need the same pixel format and a whole number of bytes per pixel.
    if (src.format() != dst.format() || src.depth() % 8 != 0)
        return false;
    const double v[] = {(part.left - fromArea.left) * dScale,
                        (part.top - fromArea.top) * dScale,
                        (part.left - toArea.left) * dScale,
                        (part.top - toArea.top) * dScale,
                        part.getWidth() * dScale,
                        part.getHeight() * dScale};
    // Fractional pixel offsets would need resampling, so the copy is refused. At scale 1.5, an
    // offset of 3 points is 4.5 pixels.
    for (double d : v)
        if (std::abs(d - std::round(d)) > 1e-6)
            return false;
    const int sx = static_cast<int>(std::lround(v[0])), sy = static_cast<int>(std::lround(v[1]));
    const int dx = static_cast<int>(std::lround(v[2])), dy = static_cast<int>(std::lround(v[3]));
    // The width is clipped to what both images hold from their start columns, and the height
    // likewise.
    const int w = std::min({static_cast<int>(std::lround(v[4])), src.width() - sx, dst.width() - dx});
    const int h = std::min({static_cast<int>(std::lround(v[5])), src.height() - sy, dst.height() - dy});
    if (sx < 0 || sy < 0 || dx < 0 || dy < 0 || w <= 0 || h <= 0)
        return false;
    const size_t nPixel = static_cast<size_t>(src.depth() / 8);
    for (int y = 0; y < h; ++y)
        std::memcpy(dst.scanLine(dy + y) + static_cast<size_t>(dx) * nPixel,
                    src.constScanLine(sy + y) + static_cast<size_t>(sx) * nPixel,
                    static_cast<size_t>(w) * nPixel);
    return true;
}
}  // namespace

void CFrame::followShownArea()
{
    if (!m_pBacking)
        return;
    // When the shown area changes, pixels in the overlap of old and new areas are copied, and only
    // newly shown strips are drawn.
    const CRect want = shownArea();
    if (want == m_BackingArea)
        return;
    SharedPointer<COffscreenContext> pOld = m_pBacking;
    const CRect oldArea = m_BackingArea;
    SharedPointer<COffscreenContext> pNew = makeBacking(want);
    if (!pNew)
        return;
    m_pBacking = pNew;
    m_BackingArea = want;
    CRect kept(want);
    kept.bound(oldArea);
    if (kept.isEmpty() ||
        !CopyBackingPixels(pOld->getBitmap(), oldArea, pNew->getBitmap(), want, kept, m_dBackingScale))
        kept = CRect();
    // What was not shown before: up to four strips around the kept pixels.
    std::vector<CRect> vStrips;
    // The top and bottom strips span the full width, while the side strips span only the kept
    // rows, so no two strips overlap. Want (0, 100, 400, 400) with kept (0, 100, 400, 300) gives
    // the single strip (0, 300, 400, 400).
    if (kept.isEmpty())
        vStrips.push_back(want);
    else {
        if (kept.top > want.top)
            vStrips.emplace_back(want.left, want.top, want.right, kept.top);
        if (kept.bottom < want.bottom)
            vStrips.emplace_back(want.left, kept.bottom, want.right, want.bottom);
        if (kept.left > want.left)
            vStrips.emplace_back(want.left, kept.top, kept.left, kept.bottom);
        if (kept.right < want.right)
            vStrips.emplace_back(kept.right, kept.top, want.right, kept.bottom);
    }
    for (const CRect& strip : vStrips) {
        drawRect(pNew, strip);
        // The widget has to repaint each newly drawn strip.
        invalidRect(strip);
    }
}

void CFrame::draw(CDrawContext* pContext)
{
    drawRect(pContext, m_Size);
}

void CFrame::drawRect(CDrawContext* pContext, const CRect& updateRect)
{
    if (!pContext)
        return;
    CRect clip;
    pContext->getClipRect(clip);
    // Only updateRect within the current clip is drawn, and an empty result returns before any
    // state changes.
    CRect area(updateRect);
    area.bound(clip);
    if (area.isEmpty())
        return;
    pContext->saveGlobalState();
    pContext->setClipRect(area);
    pContext->setGlobalAlpha(getAlphaValue());
    pContext->setFillColor(m_BackgroundColor);
    // The background is filled first at the frame's alpha, then children are painted over it in
    // list order.
    pContext->drawRect(area, kDrawFilled);
    // Those to draw, kept: a view's draw may add or remove views.
    std::vector<SharedPointer<CView>> vChildren;
    for (auto& pChild : m_vChildren)
        if (pChild && pChild->isVisible() && pChild->getAlphaValue() > 0.f &&
            pChild->getViewSize().rectOverlap(area))
            vChildren.push_back(pChild);
    for (auto& pChild : vChildren) {
        CRect part(pChild->getViewSize());
        part.bound(area);
        // Checked again because an earlier child's draw may have removed this one.
        if (part.isEmpty() || !isChild(pChild))
            continue;
        pContext->saveGlobalState();
        pContext->setClipRect(part);
        // Alphas multiply: a frame at 0.5 and a child at 0.5 draw at 0.25.
        pContext->setGlobalAlpha(getAlphaValue() * pChild->getAlphaValue());
        pChild->drawRect(pContext, part);
        pContext->restoreGlobalState();
    }
    pContext->restoreGlobalState();
}

COffscreenContext* CFrame::getOffscreenContext()
{
    // Made on first use. Returns null while the frame is closed or has no area.
    if (m_pBacking)
        return m_pBacking;
    if (!isOpen() || getWidth() <= 0 || getHeight() <= 0)
        return nullptr;
    const CRect area = shownArea();
    m_pBacking = makeBacking(area);
    if (!m_pBacking)
        return nullptr;
    m_BackingArea = area;
    m_BackedFrameSize = CPoint(getWidth(), getHeight());
    // Drawn whole once; afterwards only dirty views are drawn into it.
    drawRect(m_pBacking, area);
    // The full draw included every child, so all of them are marked clean.
    for (auto& pChild : m_vChildren)
        if (pChild)
            pChild->setDirty(false);
    invalidRect(area);
    // Presented at once rather than waiting for the queued call.
    presentPending();
    return m_pBacking;
}

bool CFrame::hasOffscreenContext() const
{
    return m_pBacking != nullptr;
}

void CFrame::invalidRect(const CRect& rect)
{
    CRect r(rect);
    r.normalize();
    // Normalized first so swapped corners still count, then clamped to the frame.
    r.bound(CRect(0, 0, getWidth(), getHeight()));
    if (r.isEmpty())
        return;
    // Gathered and handed to the widget as one region: a region grown one rectangle at a time
    // costs in proportion to what it holds already, and meters present hundreds at once.
    m_pImpl->vPending.push_back(ToQRectF(r).toAlignedRect());
    // Only the first rectangle of a batch queues a present, and later ones wait in vPending until
    // it runs. Through QPointer the queued call does nothing if the widget was deleted first.
    if (m_pImpl->vPending.size() == 1 && m_pImpl->pWidget) {
        // The widget forgets its frame when the frame closes.
        QPointer<CFrameWidget> pWidget = m_pImpl->pWidget;
        QMetaObject::invokeMethod(
            pWidget,
            [pWidget]() {
                if (pWidget && pWidget->getFrame())
                    pWidget->getFrame()->presentPending();
            },
            Qt::QueuedConnection);
    }
}

void CFrame::presentPending()
{
    std::vector<QRect>& v = m_pImpl->vPending;
    if (v.empty())
        return;
    const QRegion region = UniteRects(v.data(), v.size());
    v.clear();
    // The presented region accumulates until TakePresentedRegion reads and resets it.
    m_pImpl->presented += region;
    if (m_pImpl->pWidget)
        m_pImpl->pWidget->update(region);
}

void CFrame::invalid()
{
    setDirty(false);
    invalidRect(CRect(0, 0, getWidth(), getHeight()));
}

void CFrame::markAreaDirty(const CRect& rect)
{
    CRect r(rect);
    r.normalize();
    if (r.isEmpty())
        return;
    // Dirty areas grow into one bounding box: (0, 0, 10, 10) and (90, 90, 100, 100) become (0, 0,
    // 100, 100). The empty check avoids uniting with an empty box, which would pull the result
    // toward the origin.
    if (m_DirtyArea.isEmpty())
        m_DirtyArea = r;
    else
        m_DirtyArea.unite(r);
}

void CFrame::idle()
{
    // Idle does nothing until a backing image exists.
    if (!isVisible() || getAlphaValue() <= 0.f || !m_pBacking)
        return;
    // The reference keeps the frame alive while views' callbacks run during drawing.
    SharedPointer<CFrame> keep(this);
    followShownArea();
    // What to draw, as separate boxes: rectangles that overlap are joined, so every dirty view
    // is drawn once however many others share its place; past a few boxes, one box for all.
    std::vector<CRect> vBoxes;
    CRect all;
    auto addBox = [&](CRect r) {
        // Rounding out to whole pixels before merging lets boxes that meet after rounding join.
        r = ToCRect(QRectF(ToQRectF(r).toAlignedRect()));
        // What the image does not cover is drawn when it comes into view.
        r.bound(m_BackingArea);
        if (r.isEmpty())
            return;
        all = all.isEmpty() ? r : all.unite(r);
        // A single box equal to the union already holds r, so nothing changes.
        if (vBoxes.size() == 1 && vBoxes[0] == all)
            return;
        // Merging restarts from the first box because a grown r may now overlap boxes already
        // passed. Boxes (0, 0, 10, 10) and (20, 0, 30, 10) with r = (5, 0, 25, 10) end as one box
        // (0, 0, 30, 10).
        for (size_t i = 0; i < vBoxes.size();) {
            if (vBoxes[i].rectOverlap(r)) {
                r.unite(vBoxes[i]);
                vBoxes.erase(vBoxes.begin() + static_cast<std::ptrdiff_t>(i));
                i = 0;
            } else
                ++i;
        }
        vBoxes.push_back(r);
        // Past 16 boxes, everything collapses into the union.
        if (vBoxes.size() > kMaxDirtyBoxes)
            vBoxes.assign(1, all);
    };
    std::vector<SharedPointer<CView>> vDirty;
    // The dirty area is taken and cleared before drawing, so areas marked while drawing wait for
    // the next idle.
    const CRect area = m_DirtyArea;
    m_DirtyArea = CRect();
    if (!area.isEmpty())
        addBox(area);
    for (auto& pChild : m_vChildren) {
        if (pChild && pChild->isDirty() && pChild->isVisible() && pChild->getAlphaValue() > 0.f) {
            addBox(pChild->getViewSize());
            vDirty.push_back(pChild);
        }
    }
    // Nothing dirty lies inside the backing area. Dirty views outside it are marked clean, and
    // followShownArea draws them as strips once they come into view.
    if (vBoxes.empty()) {
        for (auto& pChild : vDirty)
            if (isChild(pChild))
                pChild->setDirty(false);
        // Views that drew themselves into the image since (a scrolled block) are shown now,
        // not left to gather until the event loop comes round.
        presentPending();
        return;
    }
    SharedPointer<COffscreenContext> pContext(m_pBacking);
    // The pending count before drawing separates the rectangles that views add while being drawn.
    const size_t nPending = m_pImpl->vPending.size();
    pContext->beginDraw();
    CRect savedClip;
    pContext->getClipRect(savedClip);
    // Clipping to the union keeps the drawRect calls from drawing outside it.
    pContext->setClipRect(all);
    for (const CRect& box : vBoxes)
        drawRect(pContext, box);
    for (auto& pChild : vDirty)
        if (isChild(pChild))
            pChild->setDirty(false);
    pContext->setClipRect(savedClip);
    pContext->endDraw();
    // Views drawn here ask to present their own places; those inside what was drawn go with it
    // instead of each joining the region one by one.
    std::vector<QRect>& v = m_pImpl->vPending;
    const QRect drawn = ToQRectF(all).toAlignedRect();
    // Rectangles that views added and that lie inside the drawn area are dropped, since
    // invalidRect(all) covers them.
    if (v.size() > nPending)
        v.erase(std::remove_if(v.begin() + static_cast<std::ptrdiff_t>(nPending), v.end(),
                               [&drawn](const QRect& r) { return drawn.contains(r); }),
                v.end());
    invalidRect(all);
    presentPending();
}

bool CFrame::checkBackingScale()
{
    double dRatio = 1.0;
    if (m_pImpl->ratioSource)
        dRatio = m_pImpl->ratioSource();
    else if (m_pImpl->pWidget)
        dRatio = m_pImpl->pWidget->devicePixelRatioF();
    if (dRatio <= 0)
        dRatio = 1.0;
    // Exact comparison: an unchanged ratio returns false and keeps the backing image.
    if (dRatio == m_dBackingScale)
        return false;
    SharedPointer<CFrame> keep(this);
    m_dBackingScale = dRatio;
    SetBackingStoreScale(static_cast<uint16_t>(std::max(1.0, std::floor(dRatio))));
    dropBackingImage();
    // With the backing dropped, setSize takes its full path even at the same size, so the editor
    // is asked and the widget resized.
    setSize(getWidth(), getHeight());
    if (m_pEditor)
        m_pEditor->dpiChanged();
    return true;
}

void CFrame::runAfterPopup(std::function<void()> fn)
{
    if (!fn)
        return;
    // Work given while a popup is open waits and runs, in order, from endPopup.
    if (isPopupOpen())
        m_vAfterPopup.push_back(std::move(fn));
    else
        fn();
}

void CFrame::endPopup()
{
    // With nested popups only the outermost end runs the queue. At depth 0 already, the queue runs
    // at once.
    if (m_nPopupDepth > 0 && --m_nPopupDepth > 0)
        return;
    std::vector<std::function<void()>> vWork;
    // Swapping first means work queued by these callbacks waits for the next endPopup.
    vWork.swap(m_vAfterPopup);
    for (auto& fn : vWork)
        fn();
}

// --- Input ----------------------------------------------------------------------------------

CMouseEventResult CFrame::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> keepFrame(this);
    if (m_pTooltips)
        m_pTooltips->hideTooltip();
    SharedPointer<CView> pHit(getViewAt(where));
    // A click on a view that takes focus on click moves the focus there. A click anywhere else
    // clears the focus.
    if (pHit && pHit->takesFocusOnClick(buttons))
        setFocusView(pHit);
    else if (m_pFocusView && m_pFocusView != pHit.get())
        setFocusView(nullptr);
    if (!pHit || !isChild(pHit))
        return kMouseEventNotHandled;
    CPoint p(where);
    CMouseEventResult result = pHit->onMouseDown(p, buttons);
    // Only kMouseEventHandled makes the view the mouse-down view, so other results get no moved or
    // up events.
    if (result == kMouseEventHandled && isChild(pHit))
        m_pMouseDownView = pHit;
    return result;
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> keepFrame(this);
    SharedPointer<CView> pView = m_pMouseDownView;
    // Cleared before the call, so a nested event during onMouseUp sees no pressed view.
    m_pMouseDownView = nullptr;
    if (!pView)
        return kMouseEventNotHandled;
    CPoint p(where);
    return pView->onMouseUp(p, buttons);
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> keepFrame(this);
    CPoint p(where);
    SharedPointer<CView> pHit(getViewAt(where));
    // While a button is held, moves go to the pressed view even outside its box, and no enter or
    // exit events are sent.
    if (m_pMouseDownView) {
        SharedPointer<CView> pView = m_pMouseDownView;
        CMouseEventResult result = pView->onMouseMoved(p, buttons);
        // Cleared only if the same view is still recorded, since the callback may have changed it.
        if (result == kMouseMoveEventHandledButDontNeedMoreEvents && m_pMouseDownView == pView)
            m_pMouseDownView = nullptr;
        return result;
    }
    // When the view under the pointer changes, the old view gets an exit before the new one gets
    // an enter.
    if (pHit != m_pMouseOverView) {
        SharedPointer<CView> pOld = m_pMouseOverView;
        m_pMouseOverView = pHit;
        if (pOld && isChild(pOld)) {
            CPoint q(where);
            pOld->onMouseExited(q, buttons);
        }
        if (pHit && isChild(pHit)) {
            CPoint q(where);
            pHit->onMouseEntered(q, buttons);
        }
    }
    if (!pHit || !isChild(pHit))
        return kMouseEventNotHandled;
    return pHit->onMouseMoved(p, buttons);
}

CMouseEventResult CFrame::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> keepFrame(this);
    SharedPointer<CView> pOld = m_pMouseOverView;
    m_pMouseOverView = nullptr;
    if (pOld && isChild(pOld)) {
        CPoint p(where);
        pOld->onMouseExited(p, buttons);
    }
    return kMouseEventHandled;
}

bool CFrame::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& fDistance,
                     const CButtonState& buttons)
{
    SharedPointer<CFrame> keepFrame(this);
    SharedPointer<CView> pHit(getViewAt(where));
    return pHit && pHit->onWheel(where, axis, fDistance, buttons);
}

bool CFrame::wheelReaches(const CView* pView) const
{
    // Only the focus view receives the wheel.
    return pView && pView == m_pFocusView;
}

int32_t CFrame::onKeyDown(VstKeyCode& keyCode)
{
    SharedPointer<CFrame> keepFrame(this);
    SharedPointer<CView> pFocus(m_pFocusView);
    int32_t nResult = pFocus ? pFocus->onKeyDown(keyCode) : -1;
    // An unhandled Tab, shown by -1, moves the focus, backwards with Shift, and reports 1 when the
    // focus moved.
    if (nResult == -1 && keyCode.virt == VKEY_TAB) {
        if (advanceNextFocusView(pFocus, (keyCode.modifier & MODIFIER_SHIFT) != 0))
            nResult = 1;
    }
    return nResult;
}

// --- Host access ----------------------------------------------------------------------------

QWidget* GetFrameWidget(CFrame* pFrame)
{
    return pFrame && pFrame->getImpl() ? pFrame->getImpl()->pWidget.data() : nullptr;
}

QImage GetBackingImage(CFrame* pFrame)
{
    if (!pFrame || !pFrame->hasOffscreenContext())
        return QImage();
    QImage image = GetBitmapImage(pFrame->getOffscreenContext()->getBitmap());
    const CRect area = pFrame->getBackingArea();
    // A backing area that covers the whole frame is returned as it is.
    if (area == CRect(0, 0, pFrame->getWidth(), pFrame->getHeight()))
        return image;
    const double dScale = pFrame->getBackingScale();
    // Otherwise the image is placed on a frame-sized image filled with the background colour, so
    // unshown parts read as background. Source mode copies pixels, alpha included.
    QImage whole(static_cast<int>(std::ceil(pFrame->getWidth() * dScale)),
                 static_cast<int>(std::ceil(pFrame->getHeight() * dScale)), image.format());
    whole.setDevicePixelRatio(image.devicePixelRatio());
    whole.fill(ToQColor(pFrame->getBackgroundColor()));
    QPainter painter(&whole);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(area.left, area.top), image);
    return whole;
}

QRegion TakePresentedRegion(CFrame* pFrame)
{
    if (!pFrame)
        return QRegion();
    // Pending rectangles are presented first so the returned region includes them; the region is
    // then reset.
    pFrame->presentPending();
    QRegion region = pFrame->getImpl()->presented;
    pFrame->getImpl()->presented = QRegion();
    return region;
}

void SetPixelRatioSource(CFrame* pFrame, std::function<double()> source)
{
    if (pFrame)
        pFrame->getImpl()->ratioSource = std::move(source);
}

// Defined with the frame, whose backing scale is the default: the drawing layer knows no frame.
SharedPointer<COffscreenContext> COffscreenContext::create(CFrame* pFrame, CCoord dWidth, CCoord dHeight,
                                                           double dScaleFactor)
{
    // A zero or negative size gives a null pointer and no bitmap.
    if (dWidth <= 0 || dHeight <= 0)
        return {};
    if (dScaleFactor <= 0)
        dScaleFactor = pFrame ? pFrame->getBackingScale() : 1.0;
    auto pBitmap = SharedPointer<CBitmap>::adopt(new CBitmap(dWidth, dHeight, dScaleFactor));
    return SharedPointer<COffscreenContext>::adopt(new COffscreenContext(pBitmap));
}

}  // namespace VSTGUI
