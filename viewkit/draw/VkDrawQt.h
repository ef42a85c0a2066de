#pragma once

// The drawing layer's Qt side: what viewkit's sources share about the painters, images and
// paths behind contexts, bitmaps and graphics paths, and the conversions to Qt types. The
// frame's host header (viewkit/frame/VkFrameHost.h) adds the widget; nothing of the frame here.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <memory>
#include <string>
#include <vector>

#include "viewkit/draw/CBitmap.h"
#include "viewkit/draw/CDrawContext.h"
#include "viewkit/draw/CGraphicsPath.h"

namespace VSTGUI {

// --- Test access -----------------------------------------------------------------------------

// A copy of a bitmap's pixels (at its scale factor).
QImage GetBitmapImage(const CBitmap* pBitmap);
// A bitmap holding a copy of the image; the caller owns it.
CBitmap* CreateBitmapFromImage(const QImage& image);
// A drawing context over a painter the caller owns (for the frame's overlays).
SharedPointer<CDrawContext> CreatePainterContext(QPainter* pPainter, const QSizeF& surface, double dScale);

// --- Conversions ----------------------------------------------------------------------------

inline QColor ToQColor(const CColor& c)
{
    return QColor(c.red, c.green, c.blue, c.alpha);
}
inline QRectF ToQRectF(const CRect& r)
{
    return QRectF(r.left, r.top, r.getWidth(), r.getHeight());
}
inline QPointF ToQPointF(const CPoint& p)
{
    return QPointF(p.x, p.y);
}
inline CRect ToCRect(const QRectF& r)
{
    return CRect(r.left(), r.top(), r.right(), r.bottom());
}
// The store behind CDrawContext::drawPicture: a null image when nothing is kept under key.
QImage FindPicture(const std::string& key);
void KeepPicture(const std::string& key, const QImage& image);
// Whether drawing an image of dSourceScale pixels per point into target maps its pixels one to
// one onto whole device pixels.
bool MapsPixelsOneToOne(const QTransform& device, const QRectF& target, double dSourceScale);
QFont ToQFont(CFontRef pFont, CCoord dSize, int32_t nStyle, bool bAntialias = true);

// --- Internals shared by viewkit's sources ---------------------------------------------------

struct CDrawContextState {
    CColor frameColor = kBlackCColor;
    CColor fillColor = kWhiteCColor;
    CColor fontColor = kWhiteCColor;
    CColor subFontColor = kWhiteCColor;
    CFontRef pFont = kSystemFont;
    CCoord dFontSize = 0;
    int32_t nFontStyle = -1;
    CFontRef pSubFont = kSystemFont;
    CCoord dSubFontSize = 0;
    int32_t nSubFontStyle = -1;
    CCoord dLineWidth = 1;
    CLineStyle eLineStyle = kLineSolid;
    CDrawMode eDrawMode = kAliasing;
    float fAlpha = 1.f;
    CRect clip;
    QTransform transform;
};

struct CDrawContextImpl {
    QImage* pImage = nullptr;       // the surface, or null with an external painter
    QPainter* pExternal = nullptr;  // a painter owned by the caller
    std::unique_ptr<QPainter> pOwn;
    QSizeF surface;  // points
    double dScale = 1.0;
    CPoint offset;
    CPoint pen;
    CDrawContextState st;
    std::vector<CDrawContextState> vStack;
    // What applyState last gave the own painter (valid while bApplied).
    bool bApplied = false;
    CRect appliedClip;
    CPoint appliedOffset;

    // The painter with the current state applied; begins drawing on the image when needed.
    QPainter* painter();
    void applyState(QPainter* p);
    void end();
    QPen makePen() const;
};

struct CBitmapImpl {
    QImage image;
    double dScale = 1.0;
    CCoord dWidth = 0;
    CCoord dHeight = 0;
    // An offscreen context drawing into this bitmap, flushed before the image is read.
    CDrawContextImpl* pDrawing = nullptr;
    const QImage& readable();
};

struct CGraphicsPathImpl {
    QPainterPath path;
};

}  // namespace VSTGUI
