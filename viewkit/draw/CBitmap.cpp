/*
 * Keeps a picture as a premultiplied ARGB QImage in device pixels (points times scale), held in a
 * CBitmapImpl along with its size in points and its scale. Bitmaps come from the sized constructor
 * (a transparent image), from decoding bytes in createFromMemory, or from wrapping an existing
 * QImage in CreateBitmapFromImage. Anything that reads the pixels goes through readable(), which
 * first ends a context still drawing into the bitmap; GetBitmapImage hands out a copy of that
 * image. Drawing a bitmap is passed on to the context's drawBitmap.
 */
#include "viewkit/draw/CBitmap.h"

#include <cmath>
#include <cstdlib>

#include "shared/VlHugePages.h"
#include "viewkit/draw/CDrawContext.h"
#include "viewkit/draw/VkDrawQt.h"

namespace VSTGUI {

namespace {

// A large image (the frame's backing image) in huge pages where the system has them: its rows
// lie far apart, and drawing a tall narrow thing touches a page per row.
QImage LargeImage(int w, int h)
{
#ifdef __linux__
    // Four bytes per ARGB pixel, counted in size_t so that large images do not overflow int.
    const size_t nBytes = size_t(w) * size_t(h) * 4;
    // Images below two huge pages return a null image, and the caller falls back to an ordinary
    // QImage.
    if (nBytes < 2 * kVlHugePage)
        return QImage();
    // Rounds up to whole huge pages, because aligned_alloc needs a size that is a multiple of the
    // alignment; 2.5 pages of pixels take 3 pages.
    const size_t nAlloc = (nBytes + kVlHugePage - 1) / kVlHugePage * kVlHugePage;
    void* pData = std::aligned_alloc(kVlHugePage, nAlloc);
    if (!pData)
        return QImage();
    VlAdviseHugePages(pData, nBytes);
    // The cleanup function frees the buffer with std::free once the last QImage sharing it is
    // gone; the stride of w * 4 bytes matches the packed rows.
    return QImage(
        static_cast<uchar*>(pData), w, h, w * 4, QImage::Format_ARGB32_Premultiplied,
        [](void* p) { std::free(p); }, pData);
#else
    (void)w;
    (void)h;
    return QImage();
#endif
}

}  // namespace

// Ending the drawing context closes its painter so that everything drawn reaches the image; that
// context opens a new painter at its next drawing.
const QImage& CBitmapImpl::readable()
{
    if (pDrawing)
        pDrawing->end();
    return image;
}

CBitmap::CBitmap() : m_pImpl(std::make_unique<CBitmapImpl>()) {}

// A scale of zero or less becomes 1 and negative sizes become 0. Pixel sizes round up: 10.3 points
// at scale 1.5 give ceil(15.45) = 16 pixels. A zero width or height leaves the image null, so
// isLoaded() returns false.
CBitmap::CBitmap(CCoord dWidth, CCoord dHeight, double dScaleFactor) : CBitmap()
{
    if (dScaleFactor <= 0)
        dScaleFactor = 1.0;
    m_pImpl->dScale = dScaleFactor;
    m_pImpl->dWidth = std::max(0.0, dWidth);
    m_pImpl->dHeight = std::max(0.0, dHeight);
    int w = static_cast<int>(std::ceil(m_pImpl->dWidth * dScaleFactor));
    int h = static_cast<int>(std::ceil(m_pImpl->dHeight * dScaleFactor));
    if (w > 0 && h > 0) {
        m_pImpl->image = LargeImage(w, h);
        if (m_pImpl->image.isNull())
            m_pImpl->image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        m_pImpl->image.fill(Qt::transparent);
        // With the pixel ratio set, Qt measures the image in points, as every other bitmap is.
        m_pImpl->image.setDevicePixelRatio(dScaleFactor);
    }
}

CBitmap::~CBitmap() = default;

CBitmap* CBitmap::createFromMemory(const void* pData, size_t nSize)
{
    if (!pData || nSize == 0)
        return nullptr;
    QImage img;
    // The size is narrowed to int for Qt, and Qt picks the decoder from the data itself.
    if (!img.loadFromData(static_cast<const uchar*>(pData), static_cast<int>(nSize)))
        return nullptr;
    return CreateBitmapFromImage(img);
}

CBitmap* CreateBitmapFromImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    // Point size is pixel size over the image's pixel ratio: 200 x 100 pixels at ratio 2 give a
    // bitmap of 100 x 50 points.
    double dScale = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    auto* pBitmap = new CBitmap(image.width() / dScale, image.height() / dScale, dScale);
    // Swaps in the converted picture in place of the transparent image made by the constructor, in
    // the same pixel format as every other bitmap.
    pBitmap->getImpl()->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    pBitmap->getImpl()->image.setDevicePixelRatio(dScale);
    return pBitmap;
}

QImage GetBitmapImage(const CBitmap* pBitmap)
{
    if (!pBitmap)
        return QImage();
    // The copy stays unchanged when the bitmap is drawn into later.
    return pBitmap->getImpl()->readable().copy();
}

CCoord CBitmap::getWidth() const
{
    return m_pImpl->dWidth;
}
CCoord CBitmap::getHeight() const
{
    return m_pImpl->dHeight;
}
double CBitmap::getScaleFactor() const
{
    return m_pImpl->dScale;
}
bool CBitmap::isLoaded() const
{
    return !m_pImpl->image.isNull();
}

void CBitmap::draw(CDrawContext* pContext, const CRect& dest, const CPoint& offset, float fAlpha)
{
    if (pContext)
        pContext->drawBitmap(this, dest, offset, fAlpha);
}

}  // namespace VSTGUI
