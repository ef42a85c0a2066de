/*
 * Draws through QPainter for CDrawContext. Each context keeps its drawing state (colours, fonts,
 * line, mode, alpha, clip, transform) in the impl's st, together with a stack of saved states, an
 * offset and a surface size. Drawing calls get their painter from painter(): either the painter
 * handed over by CreatePainterContext, or one opened on the target image when first needed and
 * brought up to date by applyState. Setters change st and, while a painter is open, apply the
 * change at once; end() closes the context's own painter so its image can be read. drawPicture
 * keeps pictures of repeated drawings through FindPicture and KeepPicture, drawString over a
 * rectangle draws through it, and getStringWidth keeps measurements.
 */
#include "viewkit/draw/CDrawContext.h"

#include <QFontMetricsF>
#include <QLinearGradient>

#include <cmath>
#include <unordered_map>

#include "viewkit/draw/CBitmap.h"
#include "viewkit/draw/CGraphicsPath.h"
#include "viewkit/draw/CPictureCache.h"
#include "viewkit/draw/VkDrawQt.h"

namespace VSTGUI {

// Applies the rotation before the existing transform, in local coordinates. From identity,
// rotate(90) gives m12 = 1 and m21 = -1, so (1, 0) maps to (0, 1): the x axis turns downwards,
// clockwise on screen.
CGraphicsTransform& CGraphicsTransform::rotate(double dDegrees)
{
    double dRad = dDegrees * M_PI / 180.0;
    double c = std::cos(dRad), s = std::sin(dRad);
    double n11 = m11 * c + m21 * s;
    double n12 = m12 * c + m22 * s;
    double n21 = -m11 * s + m21 * c;
    double n22 = -m12 * s + m22 * c;
    m11 = n11;
    m12 = n12;
    m21 = n21;
    m22 = n22;
    return *this;
}

// A null font becomes kSystemFont, a size of zero or less takes the font's own size, a negative
// style the font's own style, and an empty name falls back to DejaVu Sans.
QFont ToQFont(CFontRef pFont, CCoord dSize, int32_t nStyle, bool bAntialias)
{
    if (!pFont)
        pFont = kSystemFont;
    if (dSize <= 0)
        dSize = pFont->getSize();
    if (nStyle < 0)
        nStyle = pFont->getStyle();
    QFont font(pFont->getName().empty() ? QStringLiteral("DejaVu Sans")
                                        : QString::fromStdString(pFont->getName()));
    // Pixel size is rounded and at least 1: 11.6 gives 12, 0.4 gives 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(dSize))));
    font.setBold((nStyle & kBoldFace) != 0);
    font.setItalic((nStyle & kItalicFace) != 0);
    font.setUnderline((nStyle & kUnderlineFace) != 0);
    font.setStyleStrategy(bAntialias ? QFont::PreferAntialias : QFont::NoAntialias);
    return font;
}

// A handed-over painter comes first. Otherwise a painter is opened on the context's own image the
// first time it is needed, with the whole state applied; with no image, or a null one, this
// returns null and every drawing call does nothing.
QPainter* CDrawContextImpl::painter()
{
    if (pExternal)
        return pExternal;
    if (!pOwn && pImage && !pImage->isNull()) {
        pOwn = std::make_unique<QPainter>(pImage);
        applyState(pOwn.get());
    }
    return pOwn.get();
}

// A handed-over painter never counts as known, because bApplied is set only for the context's own
// painter, so it gets the full state on every call.
void CDrawContextImpl::applyState(QPainter* p)
{
    if (!p)
        return;
    // Our own painter keeps what was applied last: setting a clip is dear, and views change
    // state around every drawing.
    const bool bKnown = p == pOwn.get() && bApplied;
    const QTransform base = QTransform::fromTranslate(offset.x, offset.y);
    // The clip is set under the offset alone, before the world transform, so translate and rotate
    // never turn it; changing the clip or the offset therefore resets the transform first.
    if (!bKnown || appliedClip != st.clip || appliedOffset != offset) {
        p->setTransform(base);
        p->setClipRect(ToQRectF(st.clip));
        appliedClip = st.clip;
        appliedOffset = offset;
        bApplied = p == pOwn.get();
    }
    // Qt multiplies row vectors, so st.transform applies first and then the offset.
    const QTransform world = st.transform * base;
    if (!bKnown || p->worldTransform() != world)
        p->setTransform(world);
    if (!bKnown || p->opacity() != st.fAlpha)
        p->setOpacity(st.fAlpha);
    QPainter::RenderHints hints = QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;
    if (st.eDrawMode == kAntiAliasing)
        hints |= QPainter::Antialiasing;
    // The three hints are set together, and a difference in any one of them sets them all again.
    if (!bKnown || p->renderHints() != hints) {
        p->setRenderHint(QPainter::Antialiasing, st.eDrawMode == kAntiAliasing);
        p->setRenderHint(QPainter::TextAntialiasing, true);
        p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    }
}

// bApplied is cleared so that the next painter opened gets the full state.
void CDrawContextImpl::end()
{
    if (pOwn) {
        pOwn->end();
        pOwn.reset();
    }
    bApplied = false;
}

QPen CDrawContextImpl::makePen() const
{
    // Only kLineOnOffDash gives dashes; every other style is solid. Caps are flat and joins
    // mitred.
    QPen pen(ToQColor(st.frameColor));
    pen.setWidthF(st.dLineWidth);
    pen.setStyle(st.eLineStyle == kLineOnOffDash ? Qt::DashLine : Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

CDrawContext::CDrawContext(CDrawContextImpl* pImpl) : m_pImpl(pImpl)
{
    // The surface size must already be stored in the impl, because the first clip covers the whole
    // surface at zero offset.
    m_pImpl->st.clip = CRect(0, 0, m_pImpl->surface.width(), m_pImpl->surface.height());
}

CDrawContext::~CDrawContext()
{
    // The context owns its impl: its own painter is ended and the impl deleted with it.
    m_pImpl->end();
    delete m_pImpl;
}

void CDrawContext::beginDraw()
{
    m_pImpl->painter();
}

void CDrawContext::endDraw()
{
    m_pImpl->end();
}

// Like the other setters below, this changes only an open painter and never opens one; a painter
// opened later takes st in applyState.
void CDrawContext::setDrawMode(CDrawMode eMode)
{
    m_pImpl->st.eDrawMode = eMode;
    if (QPainter* p = m_pImpl->pOwn ? m_pImpl->pOwn.get() : m_pImpl->pExternal)
        p->setRenderHint(QPainter::Antialiasing, eMode == kAntiAliasing);
}

CDrawMode CDrawContext::getDrawMode() const
{
    return m_pImpl->st.eDrawMode;
}
void CDrawContext::setLineWidth(CCoord dWidth)
{
    m_pImpl->st.dLineWidth = dWidth;
}
CCoord CDrawContext::getLineWidth() const
{
    return m_pImpl->st.dLineWidth;
}
void CDrawContext::setLineStyle(CLineStyle eStyle)
{
    m_pImpl->st.eLineStyle = eStyle;
}
CLineStyle CDrawContext::getLineStyle() const
{
    return m_pImpl->st.eLineStyle;
}
void CDrawContext::setFrameColor(const CColor& color)
{
    m_pImpl->st.frameColor = color;
}
CColor CDrawContext::getFrameColor() const
{
    return m_pImpl->st.frameColor;
}
void CDrawContext::setFillColor(const CColor& color)
{
    m_pImpl->st.fillColor = color;
}
CColor CDrawContext::getFillColor() const
{
    return m_pImpl->st.fillColor;
}
void CDrawContext::setFontColor(const CColor& color)
{
    m_pImpl->st.fontColor = color;
}
CColor CDrawContext::getFontColor() const
{
    return m_pImpl->st.fontColor;
}

void CDrawContext::setFont(CFontRef pFont, CCoord dSize, int32_t nStyle)
{
    m_pImpl->st.pFont = pFont ? pFont : kSystemFont;
    m_pImpl->st.dFontSize = dSize;
    m_pImpl->st.nFontStyle = nStyle;
}

CFontRef CDrawContext::getFont() const
{
    return m_pImpl->st.pFont;
}

CCoord CDrawContext::getFontSize() const
{
    // A stored size of zero or less means the font's own size, the same rule that ToQFont follows.
    return m_pImpl->st.dFontSize > 0 ? m_pImpl->st.dFontSize : m_pImpl->st.pFont->getSize();
}

int32_t CDrawContext::getFontStyle() const
{
    return m_pImpl->st.nFontStyle >= 0 ? m_pImpl->st.nFontStyle : m_pImpl->st.pFont->getStyle();
}

void CDrawContext::setSubFont(CFontRef pFont, CCoord dSize, int32_t nStyle)
{
    m_pImpl->st.pSubFont = pFont ? pFont : kSystemFont;
    m_pImpl->st.dSubFontSize = dSize;
    m_pImpl->st.nSubFontStyle = nStyle;
}

CFontRef CDrawContext::getSubFont() const
{
    return m_pImpl->st.pSubFont;
}
void CDrawContext::setSubFontColor(const CColor& color)
{
    m_pImpl->st.subFontColor = color;
}
CColor CDrawContext::getSubFontColor() const
{
    return m_pImpl->st.subFontColor;
}

void CDrawContext::setGlobalAlpha(float fAlpha)
{
    // Alpha is clamped, so 1.5 becomes 1 and -0.2 becomes 0.
    m_pImpl->st.fAlpha = std::clamp(fAlpha, 0.f, 1.f);
    if (QPainter* p = m_pImpl->pOwn ? m_pImpl->pOwn.get() : m_pImpl->pExternal)
        p->setOpacity(m_pImpl->st.fAlpha);
}

float CDrawContext::getGlobalAlpha() const
{
    return m_pImpl->st.fAlpha;
}

void CDrawContext::setClipRect(const CRect& clip)
{
    m_pImpl->st.clip = clip;
    // The rectangle is normalized first, so a clip given with swapped corners still works.
    m_pImpl->st.clip.normalize();
    if (QPainter* p = m_pImpl->pOwn ? m_pImpl->pOwn.get() : m_pImpl->pExternal)
        m_pImpl->applyState(p);
}

CRect& CDrawContext::getClipRect(CRect& clip) const
{
    return clip = m_pImpl->st.clip;
}

void CDrawContext::resetClipRect()
{
    setClipRect(getSurfaceRect());
}

// Setting the offset throws away any clip set earlier, so the clip has to be set after the offset.
void CDrawContext::setOffset(const CPoint& offset)
{
    m_pImpl->offset = offset;
    resetClipRect();
}

CPoint CDrawContext::getOffset() const
{
    return m_pImpl->offset;
}

void CDrawContext::saveGlobalState()
{
    // Pushes a copy of st; the offset lives outside st and is neither saved nor restored.
    m_pImpl->vStack.push_back(m_pImpl->st);
}

void CDrawContext::restoreGlobalState()
{
    // Restoring with an empty stack changes nothing.
    if (m_pImpl->vStack.empty())
        return;
    m_pImpl->st = m_pImpl->vStack.back();
    m_pImpl->vStack.pop_back();
    if (QPainter* p = m_pImpl->pOwn ? m_pImpl->pOwn.get() : m_pImpl->pExternal)
        m_pImpl->applyState(p);
}

void CDrawContext::translate(CCoord dX, CCoord dY)
{
    // The new translation applies before the current transform: after rotate(90), translate(10, 0)
    // moves drawing 10 points down.
    m_pImpl->st.transform = QTransform::fromTranslate(dX, dY) * m_pImpl->st.transform;
    if (QPainter* p = m_pImpl->pOwn ? m_pImpl->pOwn.get() : m_pImpl->pExternal)
        m_pImpl->applyState(p);
}

void CDrawContext::rotate(double dDegrees)
{
    QTransform r;
    r.rotate(dDegrees);
    m_pImpl->st.transform = r * m_pImpl->st.transform;
    if (QPainter* p = m_pImpl->pOwn ? m_pImpl->pOwn.get() : m_pImpl->pExternal)
        m_pImpl->applyState(p);
}

void CDrawContext::concatTransform(const CGraphicsTransform& t)
{
    // QTransform takes its six values in the same order as CGraphicsTransform's fields, so both
    // map points alike.
    QTransform q(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy);
    m_pImpl->st.transform = q * m_pImpl->st.transform;
    if (QPainter* p = m_pImpl->pOwn ? m_pImpl->pOwn.get() : m_pImpl->pExternal)
        m_pImpl->applyState(p);
}

void CDrawContext::moveTo(const CPoint& p)
{
    // Only remembers the pen position; lineTo draws from it and then moves it to the end point.
    m_pImpl->pen = p;
}

void CDrawContext::lineTo(const CPoint& p)
{
    drawLine(m_pImpl->pen, p);
    m_pImpl->pen = p;
}

void CDrawContext::drawLine(const CPoint& start, const CPoint& end)
{
    QPainter* p = m_pImpl->painter();
    if (!p)
        return;
    // The pen is set on every call, because fills and text leave other pens on the shared painter.
    p->setPen(m_pImpl->makePen());
    p->drawLine(ToQPointF(start), ToQPointF(end));
}

namespace {
// For filled and stroked shapes fn runs twice, first filling with no pen and then outlining with
// no brush, so the outline lies on top. The brush left after each pass tells drawArc which pass it
// is in.
void DrawShape(CDrawContextImpl* pImpl, CDrawStyle eStyle, const std::function<void(QPainter*)>& fn)
{
    QPainter* p = pImpl->painter();
    if (!p)
        return;
    if (eStyle == kDrawFilled || eStyle == kDrawFilledAndStroked) {
        p->setPen(Qt::NoPen);
        p->setBrush(ToQColor(pImpl->st.fillColor));
        fn(p);
    }
    if (eStyle == kDrawStroked || eStyle == kDrawFilledAndStroked) {
        p->setPen(pImpl->makePen());
        p->setBrush(Qt::NoBrush);
        fn(p);
    }
}
}  // namespace

void CDrawContext::drawPolygon(const std::vector<CPoint>& points, CDrawStyle eStyle)
{
    // Fewer than two points draw nothing. Stroked polygons stay open as polylines, while filled
    // ones are closed.
    if (points.size() < 2)
        return;
    QPolygonF poly;
    for (const CPoint& pt : points)
        poly << ToQPointF(pt);
    DrawShape(m_pImpl, eStyle, [&](QPainter* p) {
        if (eStyle == kDrawStroked)
            p->drawPolyline(poly);
        else
            p->drawPolygon(poly);
    });
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle eStyle)
{
    CRect r(rect);
    r.normalize();
    QPainter* p = m_pImpl->painter();
    if (!p)
        return;
    // Fills go straight to fillRect and leave the painter's pen and brush unchanged.
    if (eStyle == kDrawFilled || eStyle == kDrawFilledAndStroked)
        p->fillRect(ToQRectF(r), ToQColor(m_pImpl->st.fillColor));
    if (eStyle == kDrawStroked || eStyle == kDrawFilledAndStroked) {
        // The stroke stays inside the rectangle.
        double h = m_pImpl->st.dLineWidth / 2;
        p->setPen(m_pImpl->makePen());
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRectF(r.left + h, r.top + h, r.getWidth() - 2 * h, r.getHeight() - 2 * h));
    }
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle eStyle)
{
    DrawShape(m_pImpl, eStyle, [&](QPainter* p) { p->drawEllipse(ToQRectF(rect)); });
}

namespace {
// Our angles grow clockwise on screen; Qt's grow counter-clockwise.
void ArcSweep(double dStart, double dEnd, bool bClockwise, double& qStart, double& qSweep)
{
    // When clockwise, the sweep is brought to 0 or more: from 300 to 30 gives -270 and then 90.
    // Equal angles give a sweep of 0, which draws nothing. Negating start and sweep converts to
    // Qt's counter-clockwise angles.
    double d = dEnd - dStart;
    if (bClockwise)
        while (d < 0)
            d += 360;
    else
        while (d > 0)
            d -= 360;
    qStart = -dStart;
    qSweep = -d;
}
}  // namespace

void CDrawContext::drawArc(const CRect& rect, double dStartAngle, double dEndAngle, CDrawStyle eStyle)
{
    double qStart = 0, qSweep = 0;
    ArcSweep(dStartAngle, dEndAngle, true, qStart, qSweep);
    // Qt takes sixteenths of a degree, so 90 degrees is 1440.
    int a = static_cast<int>(std::lround(qStart * 16)), s = static_cast<int>(std::lround(qSweep * 16));
    DrawShape(m_pImpl, eStyle, [&](QPainter* p) {
        // The fill pass leaves the fill brush set and draws a pie; the stroke pass has no brush
        // and draws the open arc.
        if (p->brush().style() == Qt::NoBrush)
            p->drawArc(ToQRectF(rect), a, s);
        else
            p->drawPie(ToQRectF(rect), a, s);
    });
}

void CDrawContext::drawPoint(const CPoint& pt, const CColor& color)
{
    QPainter* p = m_pImpl->painter();
    if (!p)
        return;
    // The point is a 1 x 1 point square in the given colour and goes through the current
    // transform.
    p->fillRect(QRectF(pt.x, pt.y, 1, 1), ToQColor(color));
}

void CDrawContext::clearRect(const CRect& rect)
{
    QPainter* p = m_pImpl->painter();
    if (!p)
        return;
    QPainter::CompositionMode mode = p->compositionMode();
    // Clear mode sets the pixels inside the clip to zero; the previous composition mode is
    // restored after.
    p->setCompositionMode(QPainter::CompositionMode_Clear);
    p->fillRect(ToQRectF(rect), Qt::transparent);
    p->setCompositionMode(mode);
}

namespace {
void DrawTextIn(QPainter* p, const CDrawContextState& st, const char* pUtf8, const CRect& rect,
                CHoriTxtAlign eAlign, bool bAntialias)
{
    p->setFont(ToQFont(st.pFont, st.dFontSize, st.nFontStyle, bAntialias));
    p->setPen(ToQColor(st.fontColor));
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    // Any alignment other than left or right centres the text.
    flags |= eAlign == kLeftText ? Qt::AlignLeft : eAlign == kRightText ? Qt::AlignRight : Qt::AlignHCenter;
    p->drawText(ToQRectF(rect), flags, QString::fromUtf8(pUtf8));
}
}  // namespace

void CDrawContext::drawString(const char* pUtf8, const CRect& rect, CHoriTxtAlign eAlign, bool bAntialias)
{
    // Empty text draws nothing, and neither does a context with no painter.
    if (!pUtf8 || !*pUtf8 || !m_pImpl->painter())
        return;
    // Laying out text costs far more than copying its picture. Qt clips the text to rect, but
    // the edges of its glyphs may reach a little beyond: the picture takes a margin.
    const CDrawContextState& st = m_pImpl->st;
    // The key holds everything that shapes the text picture: the text, font name, effective size
    // and style, colour, alignment, antialiasing and rect size. Position is left out, because
    // drawPicture adds the sub-pixel phase itself.
    CPictureKey key('T');
    key.add(std::string(pUtf8))
        .add(st.pFont ? st.pFont->getName() : std::string())
        .add(getFontSize())
        .add(getFontStyle())
        .add(st.fontColor)
        .add(static_cast<int32_t>(eAlign))
        .add(bAntialias)
        .add(rect.getWidth())
        .add(rect.getHeight());
    // The picture covers the normalized rect grown by extend, leaving room for glyphs that reach
    // past rect; the text itself is still laid out in rect.
    CRect area(rect);
    area.normalize();
    area.extend(4, 4);
    // The lambda reads this context's state through st but paints with the picture context's
    // painter, whose offset puts area's top-left at the start of the picture.
    drawPicture(key.str(), area, [&](CDrawContext* pContext) {
        if (QPainter* p = pContext->getImpl()->painter())
            DrawTextIn(p, st, pUtf8, rect, eAlign, bAntialias);
    });
}

void CDrawContext::drawString(const char* pUtf8, const CPoint& pt, bool bAntialias)
{
    if (!pUtf8 || !*pUtf8)
        return;
    // Text at a point is drawn directly every time, without a picture.
    QPainter* p = m_pImpl->painter();
    if (!p)
        return;
    p->setFont(ToQFont(m_pImpl->st.pFont, m_pImpl->st.dFontSize, m_pImpl->st.nFontStyle, bAntialias));
    p->setPen(ToQColor(m_pImpl->st.fontColor));
    p->drawText(ToQPointF(pt), QString::fromUtf8(pUtf8));
}

CCoord CDrawContext::getStringWidth(const char* pUtf8) const
{
    if (!pUtf8 || !*pUtf8)
        return 0;
    // Measured once per text and font: views measure their labels on every drawing.
    static std::unordered_map<std::string, CCoord> s_Widths;
    const CDrawContextState& st = m_pImpl->st;
    CPictureKey key('W');
    key.add(std::string(pUtf8))
        .add(st.pFont ? st.pFont->getName() : std::string())
        .add(getFontSize())
        .add(getFontStyle());
    if (auto it = s_Widths.find(key.str()); it != s_Widths.end())
        return it->second;
    QFontMetricsF fm(ToQFont(st.pFont, st.dFontSize, st.nFontStyle));
    const CCoord dWidth = fm.horizontalAdvance(QString::fromUtf8(pUtf8));
    if (s_Widths.size() >= 8192)
        s_Widths.clear();
    s_Widths.emplace(key.str(), dWidth);
    return dWidth;
}

namespace {
bool IsWhole(double d)
{
    // Values within 1e-6 of an integer count as whole.
    return std::abs(d - std::round(d)) < 1e-6;
}
}  // namespace

// True only for a pure scale or translation whose scale equals the source's, with the target
// starting and ending on whole device pixels: at scale 2, left 10.5 lands on pixel 21 and passes,
// left 10.25 lands on 20.5 and fails.
bool MapsPixelsOneToOne(const QTransform& device, const QRectF& target, double dSourceScale)
{
    if (device.type() > QTransform::TxScale || device.m11() != dSourceScale || device.m22() != dSourceScale)
        return false;
    const QPointF topLeft = device.map(target.topLeft());
    return IsWhole(topLeft.x()) && IsWhole(topLeft.y()) && IsWhole(target.width() * dSourceScale) &&
           IsWhole(target.height() * dSourceScale);
}

void CDrawContext::drawBitmap(CBitmap* pBitmap, const CRect& dest, const CPoint& offset, float fAlpha)
{
    if (!pBitmap || !pBitmap->getImpl())
        return;
    CBitmapImpl* pB = pBitmap->getImpl();
    // Checked before readable(), which would otherwise end this very context's painter.
    if (pB->pDrawing == m_pImpl)
        return;  // a bitmap cannot be drawn into itself
    const QImage& img = pB->readable();
    if (img.isNull())
        return;
    QPainter* p = m_pImpl->painter();
    if (!p)
        return;
    // Keep the source inside the bitmap and move the target along with it.
    double w = dest.getWidth(), h = dest.getHeight();
    // A negative offset moves the target instead: offset x -5 with dest left 10 and width 20 gives
    // target left 15, width 15 and source x 0.
    double sx = offset.x, sy = offset.y, tx = dest.left, ty = dest.top;
    if (sx < 0) {
        tx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        ty -= sy;
        h += sy;
        sy = 0;
    }
    // The size is then cut to what the bitmap holds from the source point: a 12-point-wide bitmap
    // limits width to 12.
    w = std::min(w, pB->dWidth - sx);
    h = std::min(h, pB->dHeight - sy);
    if (w <= 0 || h <= 0)
        return;
    // The target is in points and the source in bitmap pixels, so the source rectangle is scaled
    // by the bitmap's scale and the picture is not stretched.
    double s = pB->dScale;
    const QRectF target(tx, ty, w, h);
    // A copy of whole device pixels one to one is a plain blit. Smoothing gives the same pixels
    // there but sends Qt down its span path, which hands large copies to a thread pool.
    const bool bSmooth = !MapsPixelsOneToOne(p->deviceTransform(), target, s);
    if (!bSmooth)
        p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The bitmap's alpha multiplies the global alpha, and the painter goes back to the global
    // alpha afterwards.
    p->setOpacity(m_pImpl->st.fAlpha * std::clamp(fAlpha, 0.f, 1.f));
    p->drawImage(target, img, QRectF(sx * s, sy * s, w * s, h * s));
    p->setOpacity(m_pImpl->st.fAlpha);
    if (!bSmooth)
        p->setRenderHint(QPainter::SmoothPixmapTransform, true);
}

CGraphicsPath* CDrawContext::createGraphicsPath()
{
    // The path starts with one reference, owned by the caller.
    return new CGraphicsPath();
}

CGraphicsPath* CDrawContext::createRoundRectGraphicsPath(const CRect& rect, CCoord dRadius)
{
    CGraphicsPath* pPath = new CGraphicsPath();
    pPath->addRoundRect(rect, dRadius);
    return pPath;
}

namespace {
QPainterPath TransformedPath(CGraphicsPath* pPath, CGraphicsTransform* pTransform, Qt::FillRule rule)
{
    // The stored path is copied, so setting the fill rule and mapping it leave the caller's path
    // unchanged.
    QPainterPath path = pPath->getImpl()->path;
    path.setFillRule(rule);
    if (pTransform) {
        QTransform t(pTransform->m11, pTransform->m12, pTransform->m21, pTransform->m22, pTransform->dx,
                     pTransform->dy);
        // pTransform maps the path's points before the painter's transform applies.
        path = t.map(path);
    }
    return path;
}
}  // namespace

void CDrawContext::drawGraphicsPath(CGraphicsPath* pPath, PathDrawMode eMode, CGraphicsTransform* pTransform)
{
    if (!pPath)
        return;
    QPainter* p = m_pImpl->painter();
    if (!p)
        return;
    QPainterPath path =
        TransformedPath(pPath, pTransform, eMode == kPathFilledEvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    // The fill rule matters only for fills; strokes use the state's pen.
    if (eMode == kPathStroked)
        p->strokePath(path, m_pImpl->makePen());
    else
        p->fillPath(path, ToQColor(m_pImpl->st.fillColor));
}

void CDrawContext::fillLinearGradient(CGraphicsPath* pPath, const CGradient& gradient,
                                      const CPoint& startPoint, const CPoint& endPoint, bool bEvenOdd,
                                      CGraphicsTransform* pTransform)
{
    if (!pPath)
        return;
    QPainter* p = m_pImpl->painter();
    if (!p)
        return;
    // The gradient's points are not mapped by pTransform, only the path is.
    QLinearGradient lg(ToQPointF(startPoint), ToQPointF(endPoint));
    for (const CGradient::ColorStop& stop : gradient.getColorStops())
        lg.setColorAt(std::clamp(stop.dStart, 0.0, 1.0), ToQColor(stop.color));
    p->fillPath(TransformedPath(pPath, pTransform, bEvenOdd ? Qt::OddEvenFill : Qt::WindingFill), QBrush(lg));
}

namespace {
// Exists because CDrawContext's constructor is protected.
class CPictureContext : public CDrawContext {
public:
    explicit CPictureContext(CDrawContextImpl* pImpl) : CDrawContext(pImpl) {}
};

// Appends the 8 raw bytes of the double, so keys tell apart values that differ in any bit.
void AppendRaw(std::string& s, double d)
{
    s.append(reinterpret_cast<const char*>(&d), sizeof(d));
}

// Pictures larger than this are not kept: drawn directly instead.
constexpr int64_t kMaxPicturePixels = int64_t(1) << 22;
// Positions inside a device pixel are told apart to 1/64 pixel.
constexpr double kPhaseSteps = 64;
}  // namespace

void CDrawContext::drawPicture(const std::string& key, const CRect& rect,
                               const std::function<void(CDrawContext*)>& fn)
{
    if (!fn)
        return;
    QPainter* p = m_pImpl->painter();
    if (!p)
        return;
    CRect r(rect);
    r.normalize();
    const QTransform device = p->deviceTransform();
    const double s = device.m11();
    // Only over an image of its own: a handed-over painter may carry offsets of its widget.
    if (!m_pImpl->pImage || r.isEmpty() || device.type() > QTransform::TxScale || s <= 0 ||
        device.m22() != s) {
        fn(this);
        return;
    }
    // The device position of rect's top-left splits into a whole pixel and a fraction rounded to
    // 1/64: at x = 20.995 the fraction rounds to 64/64, so x0 becomes 21 with phase 0.
    const QPointF at = device.map(QPointF(r.left, r.top));
    double x0 = std::floor(at.x()), y0 = std::floor(at.y());
    double px = std::round((at.x() - x0) * kPhaseSteps) / kPhaseSteps;
    double py = std::round((at.y() - y0) * kPhaseSteps) / kPhaseSteps;
    if (px >= 1) {
        x0 += 1;
        px = 0;
    }
    if (py >= 1) {
        y0 += 1;
        py = 0;
    }
    // The picture spans the phase plus rect's size in device pixels; the 1e-6 keeps rounding error
    // from adding a column. Phase 0.5 and 10 points at scale 2 give ceil(20.5) = 21.
    const int w = static_cast<int>(std::ceil(px + r.getWidth() * s - 1e-6));
    const int h = static_cast<int>(std::ceil(py + r.getHeight() * s - 1e-6));
    // Pictures above 4194304 pixels, such as anything larger than 2048 x 2048, are drawn directly
    // instead.
    if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxPicturePixels) {
        fn(this);
        return;
    }
    // The full key adds size, scale and phase but no position, so the same drawing at another
    // whole-pixel spot reuses the picture.
    std::string full(key);
    AppendRaw(full, r.getWidth());
    AppendRaw(full, r.getHeight());
    AppendRaw(full, s);
    AppendRaw(full, px);
    AppendRaw(full, py);
    QImage picture = FindPicture(full);
    if (picture.isNull()) {
        picture = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        picture.setDevicePixelRatio(s);
        // The new context owns the impl, whose pImage points at the local picture.
        auto* pImpl = new CDrawContextImpl;
        pImpl->pImage = &picture;
        pImpl->surface = QSizeF(w / s, h / s);
        pImpl->dScale = s;
        {
            // The block destroys the context, ending its painter, before the picture is kept, so
            // the stored picture holds everything fn drew.
            auto pContext = SharedPointer<CDrawContext>::adopt(new CPictureContext(pImpl));
            // The offset puts rect's top-left at the phase inside the picture: left 10, phase 0.5
            // and scale 2 give an x offset of 0.25 - 10. It also resets the clip to the picture's
            // surface.
            pContext->setOffset(CPoint(px / s - r.left, py / s - r.top));
            fn(pContext);
        }
        KeepPicture(full, picture);
    }
    // One to one onto whole device pixels: a plain copy, through the clip and alpha set here.
    const double dRatio = m_pImpl->pImage->devicePixelRatio();
    const QTransform world = p->worldTransform();
    const bool bSmooth = p->testRenderHint(QPainter::SmoothPixmapTransform);
    p->setWorldTransform(QTransform());
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->drawImage(QRectF(x0 / dRatio, y0 / dRatio, w / dRatio, h / dRatio), picture, QRectF(0, 0, w, h));
    p->setRenderHint(QPainter::SmoothPixmapTransform, bSmooth);
    p->setWorldTransform(world);
}

CRect CDrawContext::getSurfaceRect() const
{
    // Surface in context coordinates: offset (10, 20) on a 100 x 50 surface gives (-10, -20) to
    // (90, 30).
    return CRect(-m_pImpl->offset.x, -m_pImpl->offset.y, m_pImpl->surface.width() - m_pImpl->offset.x,
                 m_pImpl->surface.height() - m_pImpl->offset.y);
}

double CDrawContext::getScaleFactor() const
{
    return m_pImpl->dScale;
}

namespace {
class CPainterContext : public CDrawContext {
public:
    // Exists because CDrawContext's constructor is protected.
    CPainterContext(CDrawContextImpl* pImpl) : CDrawContext(pImpl) {}
};
}  // namespace

SharedPointer<CDrawContext> CreatePainterContext(QPainter* pPainter, const QSizeF& surface, double dScale)
{
    // The caller keeps ownership of the painter and keeps it alive; end() only closes the
    // context's own painter, never this one.
    auto* pImpl = new CDrawContextImpl;
    pImpl->pExternal = pPainter;
    pImpl->surface = surface;
    pImpl->dScale = dScale;
    auto ctx = SharedPointer<CDrawContext>::adopt(new CPainterContext(pImpl));
    // The state is applied at once; since this painter is never counted as known, every later
    // applyState sets the full state again.
    pImpl->applyState(pPainter);
    return ctx;
}

}  // namespace VSTGUI
