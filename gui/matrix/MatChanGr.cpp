/*
 * Draws a bar of rounded group boxes beside the matrix strips. The boxes are painted once into an
 * offscreen image at the full content size, and the names are drawn over that image on every draw.
 * Setters change groups, size, fonts or colours and set m_bRedraw, so the next draw calls Rebuild.
 * SetScroll only changes which part of the image is shown and, once the image exists, draws
 * straight into the frame's offscreen context.
 */
#include "gui/matrix/MatChanGr.h"

#include <algorithm>
#include <cmath>

#include "gui/section/VlSectionHost.h"

using namespace VSTGUI;

CMatChanGr::CMatChanGr(const CRect& rect, IVlSectionHost* pHost, bool bHorizontal)
    : CView(rect), m_pHost(pHost), m_bHorizontal(bHorizontal), m_Content(rect), m_pFont(kNormalFont),
      m_pSubFont(kNormalFontVerySmall)
{
    // Without a host the font colours stay default-constructed.
    if (m_pHost) {
        m_FontColor = m_pHost->GetColor(kVlColLabelText);
        m_SubFontColor = m_pHost->GetColor(kVlColMenuText);
    }
    // The bar takes no mouse input.
    setMouseEnabled(false);
}

void CMatChanGr::SetNumGroups(uint32_t n)
{
    m_vGroups.assign(n, GROUP{});
    m_bRedraw = true;
    setDirty(true);
}

void CMatChanGr::SetGroup(uint32_t nIndex, uint32_t nChannels, const char* pName)
{
    if (nIndex >= m_vGroups.size())
        return;
    m_vGroups[nIndex].channels = nChannels;
    if (pName)
        m_vGroups[nIndex].name = pName;
    m_bRedraw = true;
    setDirty(true);
}

void CMatChanGr::SetSize(const CRect& visible, const CRect& content)
{
    setViewSize(visible, true);
    // A zero-size mouseable area at the top-left corner, so the bar claims no part of its
    // rectangle for mouse hits.
    setMouseableArea(CRect(visible.left, visible.top, visible.left, visible.top));
    m_Content = content;
    m_bRedraw = true;
    setDirty(true);
}

void CMatChanGr::SetFont(CFontRef pFirst, CFontRef pSecond)
{
    m_pFont = pFirst;
    m_pSubFont = pSecond;
    m_bRedraw = true;
    setDirty(true);
}

void CMatChanGr::SetFontColor(const CColor& first, const CColor& second)
{
    m_FontColor = first;
    m_SubFontColor = second;
    m_bRedraw = true;
    setDirty(true);
}

void CMatChanGr::SetScroll(const CPoint& pixels)
{
    // Rounded down to whole cells: an offset of (45, 0) becomes (40, 0), and a change within one
    // cell redraws nothing.
    const CPoint cells(std::floor(pixels.x / kCell) * kCell, std::floor(pixels.y / kCell) * kCell);
    if (cells == m_Scroll)
        return;
    m_Scroll = cells;
    // Scrolling only moves the image: copied into the frame's image at once.
    CFrame* pFrame = getFrame();
    // A pending Rebuild, a detached view or a frame without an offscreen context falls back to the
    // normal dirty-view path.
    if (isAttached() && !m_bRedraw && pFrame && pFrame->hasOffscreenContext()) {
        draw(pFrame->getOffscreenContext());
        invalid();
    } else
        setDirty(true);
}

void CMatChanGr::DrawName(CDrawContext* pContext, const CRect& box, const std::string& sName) const
{
    // The first line in the first font; what follows the line feed in the second. "\r\n" is
    // one line break.
    std::string sFirst = sName;
    std::string sSecond;
    // For "In\r\nA" the first line is "In" and the second "A"; without a line feed the whole name
    // goes in the first font.
    if (const size_t n = sName.find('\n'); n != std::string::npos) {
        sFirst = sName.substr(0, n);
        sSecond = sName.substr(n + 1);
        if (!sFirst.empty() && sFirst.back() == '\r')
            sFirst.pop_back();
    }
    CRect first = box;
    CRect second = box;
    if (!sSecond.empty()) {
        // Turned by 90 degrees, the top of the text faces right: the first line stands there.
        if (m_bHorizontal) {
            // The halves overlap by two points: in a 20-point box the first line ends at 11 and
            // the second starts at 9.
            first.bottom = box.top + box.getHeight() / 2 + 1;
            second.top = first.bottom - 2;
        } else {
            // The same split across the width: the first line takes the right half from one point
            // left of the middle, and the second ends two points into it.
            first.left = box.left + box.getWidth() / 2 - 1;
            second.right = first.left + 2;
        }
    }
    pContext->setFont(m_pFont);
    pContext->setFontColor(m_FontColor);
    if (m_bHorizontal)
        pContext->drawString(sFirst.c_str(), first, kCenterText, true);
    else
        DrawRotatedText(pContext, sFirst.c_str(), first, kCenterText, true, 90);
    if (sSecond.empty())
        return;
    pContext->setFont(m_pSubFont);
    pContext->setFontColor(m_SubFontColor);
    if (m_bHorizontal)
        pContext->drawString(sSecond.c_str(), second, kCenterText, true);
    else
        DrawRotatedText(pContext, sSecond.c_str(), second, kCenterText, true, 90);
}

void CMatChanGr::Rebuild()
{
    m_bRedraw = false;
    // The old image is dropped first, so an empty group list or a failed context leaves no image
    // and draw shows nothing.
    m_pImage = nullptr;
    if (!m_pHost || m_vGroups.empty())
        return;
    // At least 1 x 1, so a zero-size content still gets a context.
    const CCoord w = std::max<CCoord>(1, m_Content.getWidth());
    const CCoord h = std::max<CCoord>(1, m_Content.getHeight());
    SharedPointer<COffscreenContext> pContext = COffscreenContext::create(getFrame(), w, h);
    if (!pContext)
        return;
    pContext->beginDraw();
    pContext->setFont(m_pFont);
    pContext->setFontColor(m_FontColor);
    pContext->setSubFont(m_pSubFont);
    pContext->setSubFontColor(m_SubFontColor);
    const CColor rim = ScaleVlColor(m_pHost->GetColor(kVlColBackground), 0.2f);
    const CColor& field = m_pHost->GetColor(kVlColField);
    CCoord at = 0;
    for (const GROUP& g : m_vGroups) {
        // Boxes follow one another along the bar from 0; a group of 0 channels takes no room and
        // draws no box.
        const CCoord len = g.channels * kCell;
        const CRect box = m_bHorizontal ? CRect(at, 0, at + len, h) : CRect(0, at, w, at + len);
        at += len;
        if (len <= 0)
            continue;
        // An outer box in the darkened background colour, with a field-coloured box inset by one
        // point inside it, gives each group a rim.
        DrawRndRect(pContext, box, 1.8, rim, 0.5);
        CRect inner = box;
        inner.inset(1, 1);
        DrawRndRect(pContext, inner, 1.8, field, 0.95);
    }
    pContext->endDraw();
    m_pImage = pContext->getBitmap();
}

void CMatChanGr::draw(CDrawContext* pContext)
{
    // Rebuild runs lazily here, on the first draw after any setter.
    if (m_bRedraw)
        Rebuild();
    if (!m_pImage || !pContext) {
        setDirty(false);
        return;
    }
    const CRect& view = getViewSize();
    // The image has clear corners: what shows through is the frame's own background.
    if (CFrame* pFrame = getFrame()) {
        pContext->setFillColor(pFrame->getBackgroundColor());
        pContext->drawRect(view, kDrawFilled);
    }
    m_pImage->draw(pContext, view, m_Scroll, 1.0f);
    // Names go over the boxes here, centred in the part of each box in view: a box longer
    // than the bar would otherwise keep its name out of sight.
    CCoord at = -(m_bHorizontal ? m_Scroll.x : m_Scroll.y);
    for (const GROUP& g : m_vGroups) {
        const CCoord len = g.channels * kCell;
        CRect box = m_bHorizontal ? CRect(view.left + at, view.top, view.left + at + len, view.bottom)
                                  : CRect(view.left, view.top + at, view.right, view.top + at + len);
        at += len;
        box.inset(1, 1);
        box.bound(view);
        if (box.getWidth() > 0 && box.getHeight() > 0 && !g.name.empty())
            DrawName(pContext, box, g.name);
    }
    setDirty(false);
}
