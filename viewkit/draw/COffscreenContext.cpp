/*
 * Wraps a bitmap in a drawing context. The context's impl points at the bitmap's image, size and
 * scale, and the bitmap records which context is drawing into it, so at most one painter is active
 * on an image at a time.
 */
#include "viewkit/draw/COffscreenContext.h"

#include "viewkit/draw/VkDrawQt.h"

namespace VSTGUI {

namespace {
CDrawContextImpl* MakeImpl(CBitmap* pBitmap)
{
    auto* pImpl = new CDrawContextImpl;
    // Without a bitmap the impl has no image, and width and height read 0.
    if (pBitmap) {
        pImpl->pImage = &pBitmap->getImpl()->image;
        pImpl->surface = QSizeF(pBitmap->getWidth(), pBitmap->getHeight());
        pImpl->dScale = pBitmap->getScaleFactor();
    }
    return pImpl;
}
}  // namespace

COffscreenContext::COffscreenContext(CBitmap* pBitmap) : CDrawContext(MakeImpl(pBitmap)), m_pBitmap(pBitmap)
{
    if (m_pBitmap) {
        // One painter per image: a context drawing into it before stops here.
        if (CDrawContextImpl* pOther = m_pBitmap->getImpl()->pDrawing)
            pOther->end();
        m_pBitmap->getImpl()->pDrawing = getImpl();
    }
}

COffscreenContext::~COffscreenContext()
{
    getImpl()->end();
    // The link is cleared only if it still points here, since a later context may have taken the
    // bitmap over.
    if (m_pBitmap && m_pBitmap->getImpl()->pDrawing == getImpl())
        m_pBitmap->getImpl()->pDrawing = nullptr;
}

CBitmap* COffscreenContext::getBitmap()
{
    // Ending first flushes the painter, so the returned bitmap holds everything drawn so far.
    getImpl()->end();
    return m_pBitmap;
}

CCoord COffscreenContext::getWidth() const
{
    return m_pBitmap ? m_pBitmap->getWidth() : 0;
}
CCoord COffscreenContext::getHeight() const
{
    return m_pBitmap ? m_pBitmap->getHeight() : 0;
}

void COffscreenContext::copyFrom(CDrawContext* pDest, const CRect& destRect, const CPoint& srcOffset)
{
    // Drawing a context into itself is skipped. The copy goes through getBitmap, so pending
    // drawing is flushed first, and it is drawn at full opacity.
    if (pDest && pDest != this)
        pDest->drawBitmap(getBitmap(), destRect, srcOffset, 1.f);
}

}  // namespace VSTGUI
