/*
 * Base view behavior: each setter records the change and marks the view dirty, and asks the frame
 * to redraw any area the view stops covering or lets show through. Input handlers answer "not
 * handled" by default, and tooltip setters store plain strings. A view knows a frame only when its
 * parent is a CFrame.
 */
#include "viewkit/frame/CView.h"

#include <cstdio>

#include "viewkit/frame/CFrame.h"

namespace VSTGUI {

CView::CView(const CRect& size) : m_Size(size), m_MouseableArea(size) {}

CView::~CView() = default;

void CView::draw(CDrawContext* pContext)
{
    // Clearing the dirty flag stops the frame's idle step from drawing the view again.
    if (m_pBackground && pContext)
        m_pBackground->draw(pContext, m_Size, m_BackOffset);
    setDirty(false);
}

void CView::drawRect(CDrawContext* pContext, const CRect& /*updateRect*/)
{
    draw(pContext);
}

void CView::setViewSize(const CRect& rect, bool bInvalid)
{
    CRect old = m_Size;
    m_Size = rect;
    // The frame hears of any real move, even with bInvalid false; the old area is marked only for
    // a visible view, since a hidden one left nothing to erase.
    if (m_pFrame && old != rect)
        m_pFrame->childPlaceChanged();
    if (bInvalid) {
        // The old place shows what lies below, the new one this view: both need drawing.
        if (m_pFrame && old != rect && m_bVisible)
            m_pFrame->markAreaDirty(old);
        setDirty(true);
    }
}

void CView::setEnabled(bool bEnable)
{
    if (m_bEnabled == bEnable)
        return;
    m_bEnabled = bEnable;
    if (m_bFadeWhenDisabled)
        setAlphaValue(bEnable ? 1.f : 0.5f);
    setDirty(true);
}

void CView::setVisible(bool bVisible)
{
    if (m_bVisible == bVisible)
        return;
    m_bVisible = bVisible;
    // What the view covered must be drawn again.
    if (m_pFrame && !bVisible)
        m_pFrame->markAreaDirty(m_Size);
    setDirty(true);
}

void CView::setTransparency(bool bTransparent)
{
    if (m_bTransparent != bTransparent) {
        m_bTransparent = bTransparent;
        setDirty(true);
    }
}

void CView::setAlphaValue(float fAlpha)
{
    // Clamping comes before the comparison: 1.5 becomes 1 and, if the alpha is already 1, nothing
    // happens.
    fAlpha = std::clamp(fAlpha, 0.f, 1.f);
    if (m_fAlpha != fAlpha) {
        // Less opaque: what lies below shows through and is drawn first.
        if (m_pFrame && fAlpha < m_fAlpha)
            m_pFrame->markAreaDirty(m_Size);
        m_fAlpha = fAlpha;
        setDirty(true);
    }
}

void CView::invalid()
{
    setDirty(false);
    invalidRect(m_Size);
}

void CView::invalidRect(const CRect& rect)
{
    // The check keeps a frame, itself a view, from forwarding to itself.
    if (m_pFrame && m_pFrame != this)
        m_pFrame->invalidRect(rect);
}

void CView::setBackground(CBitmap* pBackground)
{
    m_pBackground = pBackground;
    setDirty(true);
}

bool CView::attached(CView* pParent)
{
    m_pParent = pParent;
    // m_pFrame stays null when the parent is not a CFrame, and every frame call is then skipped.
    m_pFrame = dynamic_cast<CFrame*>(pParent);
    return true;
}

bool CView::removed(CView* /*pParent*/)
{
    m_pParent = nullptr;
    m_pFrame = nullptr;
    return true;
}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseEntered(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseExited(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

bool CView::onWheel(const CPoint&, const CMouseWheelAxis&, const float&, const CButtonState&)
{
    return false;
}

int32_t CView::onKeyDown(VstKeyCode&)
{
    return -1;
}
int32_t CView::onKeyUp(VstKeyCode&)
{
    return -1;
}

bool CView::setTooltipInfo(const char* pTitle, const char* pText)
{
    // A null pointer becomes an empty string, which hasTooltip counts as no tooltip.
    m_TooltipTitle = pTitle ? pTitle : "";
    m_TooltipText = pText ? pText : "";
    return true;
}

bool CView::setTooltipInfo(const char* pTitle, float fValue, int32_t nDecimals, const char* pUnit)
{
    char buf[128];
    // Decimals are clamped to 0..9: 0.5f with 2 decimals and "dB" gives "0.50 dB", a null unit
    // leaves a trailing space, and longer results are cut at 127 characters.
    std::snprintf(buf, sizeof(buf), "%.*f %s", std::clamp(nDecimals, 0, 9), static_cast<double>(fValue),
                  pUnit ? pUnit : "");
    return setTooltipInfo(pTitle, buf);
}

}  // namespace VSTGUI
