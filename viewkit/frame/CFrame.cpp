#include "viewkit/frame/CFrame.h"

#include <QApplication>
#include <QCursor>
#include <QToolTip>

#include <algorithm>
#include <cmath>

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
    CView* pView = m_pFrame->getViewAt(CPoint(at.x(), at.y()));
    if (!pView || !pView->hasTooltip())
        return;
    showTooltip(pView->getViewSize(), pView->getTooltipTitle().c_str(), pView->getTooltipText().c_str());
}

QString TooltipRichText(const std::string& title, const std::string& text)
{
    QString html;
    bool bShown = false;
    if (!title.empty())
    {
        html +=
            QStringLiteral("<b>") + QString::fromUtf8(title.c_str()).toHtmlEscaped() + QStringLiteral("</b>");
        bShown = true;
    }
    if (!text.empty())
    {
        std::string line;
        auto flush = [&]() {
            if (bShown)
                html += QStringLiteral("<br>");
            html += QString::fromUtf8(line.c_str()).toHtmlEscaped();
            bShown = true;
            line.clear();
        };
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n')
            {
                flush();
                ++i;
            }
            else if (text[i] == '\n')
                flush();
            else
                line += text[i];
        }
        flush();
    }
    return QStringLiteral("<qt>") + html + QStringLiteral("</qt>");
}

// --- Frame ----------------------------------------------------------------------------------

CFrame::CFrame(const CRect& size, VSTGUIEditorInterface* pEditor)
    : CView(size), m_pEditor(pEditor), m_PlatformFrame(this), m_pImpl(std::make_unique<CFrameImpl>())
{}

CFrame::~CFrame()
{
    close();
    m_pMouseDownView = nullptr;
    m_pMouseOverView = nullptr;
    m_pFocusView = nullptr;
    for (auto& pChild : m_vChildren)
        pChild->removed(this);
    m_vChildren.clear();
}

bool CFrame::open(void* pParentWidget)
{
    auto* pParent = static_cast<QWidget*>(pParentWidget);
    if (!pParent || isOpen())
        return false;
    auto* pWidget = new CFrameWidget(this, pParent);
    m_pImpl->pWidget = pWidget;
    pWidget->resize(std::max(0, static_cast<int>(std::ceil(getWidth()))),
                    std::max(0, static_cast<int>(std::ceil(getHeight()))));
    pWidget->show();
    double dRatio = m_pImpl->ratioSource ? m_pImpl->ratioSource() : pWidget->devicePixelRatioF();
    m_dBackingScale = dRatio > 0 ? dRatio : 1.0;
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
    pWidget->detachFrame();
    pWidget->hide();
    pWidget->deleteLater();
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
    m_vChildren.emplace_back(pView);
    pView->attached(this);
    pView->setDirty(true);
    return true;
}

bool CFrame::removeView(CView* pView, bool bWithForget)
{
    auto it = std::find_if(m_vChildren.begin(), m_vChildren.end(),
                           [pView](const SharedPointer<CView>& p) { return p.get() == pView; });
    if (it == m_vChildren.end())
        return false;
    SharedPointer<CView> keep(pView);
    if (m_pFocusView == pView)
        setFocusView(nullptr);
    if (m_pMouseDownView == pView)
    {
        m_pMouseDownView = nullptr;
        pView->onMouseCancel();
    }
    if (m_pMouseOverView == pView)
        m_pMouseOverView = nullptr;
    // Whatever lay under the view shows again.
    markAreaDirty(pView->getViewSize());
    it = std::find_if(m_vChildren.begin(), m_vChildren.end(),
                      [pView](const SharedPointer<CView>& p) { return p.get() == pView; });
    if (it == m_vChildren.end())
        return true;  // a focus listener removed it already
    if (!bWithForget)
        pView->remember();  // the caller takes over the frame's reference
    m_vChildren.erase(it);
    pView->removed(this);
    return true;
}

bool CFrame::removeAll(bool bWithForget)
{
    while (!m_vChildren.empty())
        removeView(m_vChildren.back(), bWithForget);
    return true;
}

bool CFrame::isChild(const CView* pView) const
{
    return pView && std::any_of(m_vChildren.begin(), m_vChildren.end(),
                                [pView](const SharedPointer<CView>& p) { return p.get() == pView; });
}

CView* CFrame::getView(int32_t nIndex) const
{
    if (nIndex < 0 || nIndex >= getNbViews())
        return nullptr;
    return m_vChildren[static_cast<size_t>(nIndex)];
}

CView* CFrame::getViewAt(const CPoint& p) const
{
    for (auto it = m_vChildren.rbegin(); it != m_vChildren.rend(); ++it)
    {
        CView* pView = *it;
        if (pView->isVisible() && pView->getMouseEnabled() && pView->getEnabled() &&
            pView->getMouseableArea().pointInside(p))
            return pView;
    }
    return nullptr;
}

bool CFrame::setFocusView(CView* pView)
{
    if (pView == m_pFocusView)
        return true;
    if (pView && !isChild(pView))
        return false;
    SharedPointer<CView> keepOld(m_pFocusView);
    SharedPointer<CView> keepNew(pView);
    m_pFocusView = pView;
    if (pView && m_pImpl->pWidget && !m_pImpl->pWidget->hasFocus())
        m_pImpl->pWidget->setFocus(Qt::OtherFocusReason);
    if (keepOld)
        keepOld->looseFocus();
    if (pView && m_pFocusView == pView)
        pView->takeFocus();
    return true;
}

bool CFrame::advanceNextFocusView(CView* pOldFocus, bool bReverse)
{
    std::vector<CView*> vCandidates;
    for (auto& pChild : m_vChildren)
        if (pChild->wantsFocus() && pChild->isVisible() && pChild->getEnabled())
            vCandidates.push_back(pChild);
    if (vCandidates.empty())
        return false;
    auto it = std::find(vCandidates.begin(), vCandidates.end(), pOldFocus);
    size_t n = vCandidates.size();
    size_t nNext = 0;
    if (it == vCandidates.end())
        nNext = bReverse ? n - 1 : 0;
    else
    {
        size_t i = static_cast<size_t>(it - vCandidates.begin());
        nNext = bReverse ? (i + n - 1) % n : (i + 1) % n;
    }
    if (vCandidates[nNext] == pOldFocus)
        return false;
    return setFocusView(vCandidates[nNext]);
}

void CFrame::setBackgroundColor(const CColor& color)
{
    m_BackgroundColor = color;
    setDirty(true);
    for (auto& pChild : m_vChildren)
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
    if (m_pEditor && !m_pEditor->beforeSizeChange(newSize, m_Size))
        return false;
    m_Size = newSize;
    m_MouseableArea = newSize;
    if (m_pImpl->pWidget)
        m_pImpl->pWidget->resize(std::max(0, static_cast<int>(std::ceil(dWidth))),
                                 std::max(0, static_cast<int>(std::ceil(dHeight))));
    dropBackingImage();
    return true;
}

void CFrame::setViewSize(const CRect& rect, bool bInvalid)
{
    m_Size = rect;
    m_MouseableArea = rect;
    if (bInvalid)
        setDirty(true);
}

void CFrame::dropBackingImage()
{
    m_pBacking = nullptr;
    m_DirtyArea = CRect();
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
    CRect area(updateRect);
    area.bound(clip);
    if (area.isEmpty())
        return;
    pContext->saveGlobalState();
    pContext->setClipRect(area);
    pContext->setGlobalAlpha(getAlphaValue());
    pContext->setFillColor(m_BackgroundColor);
    pContext->drawRect(area, kDrawFilled);
    // Copy: a view's draw may add or remove views.
    std::vector<SharedPointer<CView>> vChildren(m_vChildren);
    for (auto& pChild : vChildren)
    {
        if (!pChild->isVisible() || pChild->getAlphaValue() <= 0.f)
            continue;
        CRect part(pChild->getViewSize());
        part.bound(area);
        if (part.isEmpty())
            continue;
        pContext->saveGlobalState();
        pContext->setClipRect(part);
        pContext->setGlobalAlpha(getAlphaValue() * pChild->getAlphaValue());
        pChild->drawRect(pContext, part);
        pContext->restoreGlobalState();
    }
    pContext->restoreGlobalState();
}

COffscreenContext* CFrame::getOffscreenContext()
{
    if (m_pBacking)
        return m_pBacking;
    if (!isOpen() || getWidth() <= 0 || getHeight() <= 0)
        return nullptr;
    m_pBacking = COffscreenContext::create(this, getWidth(), getHeight(), m_dBackingScale);
    if (!m_pBacking)
        return nullptr;
    // Drawn whole once; afterwards only dirty views are drawn into it.
    CRect all(0, 0, getWidth(), getHeight());
    drawRect(m_pBacking, all);
    for (auto& pChild : m_vChildren)
        pChild->setDirty(false);
    invalidRect(all);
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
    r.bound(CRect(0, 0, getWidth(), getHeight()));
    if (r.isEmpty())
        return;
    QRect q = ToQRectF(r).toAlignedRect();
    m_pImpl->presented += q;
    if (m_pImpl->pWidget)
        m_pImpl->pWidget->update(q);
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
    if (m_DirtyArea.isEmpty())
        m_DirtyArea = r;
    else
        m_DirtyArea.unite(r);
}

void CFrame::idle()
{
    if (!isVisible() || getAlphaValue() <= 0.f || !m_pBacking)
        return;
    SharedPointer<CFrame> keep(this);
    const double dMax = 3.4028234663852886e38;
    CRect all(dMax, dMax, -dMax, -dMax);
    bool bAny = false;
    CRect area = m_DirtyArea;
    m_DirtyArea = CRect();
    if (!area.isEmpty())
    {
        all.unite(area);
        bAny = true;
    }
    for (auto& pChild : m_vChildren)
    {
        if (pChild->isDirty() && pChild->isVisible() && pChild->getAlphaValue() > 0.f)
        {
            all.unite(pChild->getViewSize());
            bAny = true;
        }
    }
    if (!bAny)
        return;
    SharedPointer<COffscreenContext> pContext(m_pBacking);
    pContext->beginDraw();
    CRect savedClip;
    pContext->getClipRect(savedClip);
    pContext->setClipRect(all);
    if (!area.isEmpty())
        drawRect(pContext, area);
    std::vector<SharedPointer<CView>> vChildren(m_vChildren);
    for (auto& pChild : vChildren)
    {
        if (!pChild->isDirty() || !pChild->isVisible() || pChild->getAlphaValue() <= 0.f || !isChild(pChild))
            continue;
        if (!pChild->getViewSize().rectOverlap(all))
            continue;
        drawRect(pContext, pChild->getViewSize());
        pChild->setDirty(false);
    }
    pContext->setClipRect(savedClip);
    pContext->endDraw();
    invalidRect(all);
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
    if (dRatio == m_dBackingScale)
        return false;
    SharedPointer<CFrame> keep(this);
    m_dBackingScale = dRatio;
    SetBackingStoreScale(static_cast<uint16_t>(std::max(1.0, std::floor(dRatio))));
    setSize(getWidth(), getHeight());
    if (m_pEditor)
        m_pEditor->dpiChanged();
    return true;
}

void CFrame::runAfterPopup(std::function<void()> fn)
{
    if (!fn)
        return;
    if (isPopupOpen())
        m_vAfterPopup.push_back(std::move(fn));
    else
        fn();
}

void CFrame::endPopup()
{
    if (m_nPopupDepth > 0 && --m_nPopupDepth > 0)
        return;
    std::vector<std::function<void()>> vWork;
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
    if (pHit && pHit->takesFocusOnClick(buttons))
        setFocusView(pHit);
    else if (m_pFocusView && m_pFocusView != pHit.get())
        setFocusView(nullptr);
    if (!pHit || !isChild(pHit))
        return kMouseEventNotHandled;
    CPoint p(where);
    CMouseEventResult result = pHit->onMouseDown(p, buttons);
    if (result == kMouseEventHandled && isChild(pHit))
        m_pMouseDownView = pHit;
    return result;
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> keepFrame(this);
    SharedPointer<CView> pView = m_pMouseDownView;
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
    if (m_pMouseDownView)
    {
        SharedPointer<CView> pView = m_pMouseDownView;
        CMouseEventResult result = pView->onMouseMoved(p, buttons);
        if (result == kMouseMoveEventHandledButDontNeedMoreEvents && m_pMouseDownView == pView)
            m_pMouseDownView = nullptr;
        return result;
    }
    SharedPointer<CView> pHit(getViewAt(where));
    if (pHit != m_pMouseOverView)
    {
        SharedPointer<CView> pOld = m_pMouseOverView;
        m_pMouseOverView = pHit;
        if (pOld && isChild(pOld))
        {
            CPoint q(where);
            pOld->onMouseExited(q, buttons);
        }
        if (pHit && isChild(pHit))
        {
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
    if (pOld && isChild(pOld))
    {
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
    if (!pHit)
        return false;
    return pHit->onWheel(where, axis, fDistance, buttons);
}

int32_t CFrame::onKeyDown(VstKeyCode& keyCode)
{
    SharedPointer<CFrame> keepFrame(this);
    SharedPointer<CView> pFocus(m_pFocusView);
    int32_t nResult = pFocus ? pFocus->onKeyDown(keyCode) : -1;
    if (nResult == -1 && keyCode.virt == VKEY_TAB)
    {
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
    return GetBitmapImage(pFrame->getOffscreenContext()->getBitmap());
}

QRegion TakePresentedRegion(CFrame* pFrame)
{
    if (!pFrame)
        return QRegion();
    QRegion region = pFrame->getImpl()->presented;
    pFrame->getImpl()->presented = QRegion();
    return region;
}

void SetPixelRatioSource(CFrame* pFrame, std::function<double()> source)
{
    if (pFrame)
        pFrame->getImpl()->ratioSource = std::move(source);
}

}  // namespace VSTGUI
