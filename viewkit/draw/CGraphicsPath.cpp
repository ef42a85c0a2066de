/*
 * Builds shapes into one Qt painter path held in CGraphicsPathImpl. Each add call appends to that
 * path, and clear, isEmpty and getBoundingBox reset it or read it back. Rectangles are normalized
 * first, so swapped corners still give a positive box. Gradients are plain lists of colour stops,
 * and create makes one with two stops.
 */
#include "viewkit/draw/CGraphicsPath.h"

#include "viewkit/draw/VkDrawQt.h"

namespace VSTGUI {

CGradient* CGradient::create(double dColor1Start, double dColor2Start, const CColor& color1,
                             const CColor& color2)
{
    // Stops keep the order they were added in and are not sorted by position, so color1's stop
    // comes first here.
    auto* pGradient = new CGradient();
    pGradient->addColorStop(dColor1Start, color1);
    pGradient->addColorStop(dColor2Start, color2);
    return pGradient;
}

void CGradient::addColorStop(double dStart, const CColor& color)
{
    m_vStops.push_back({dStart, color});
}

CGraphicsPath::CGraphicsPath() : m_pImpl(std::make_unique<CGraphicsPathImpl>()) {}
CGraphicsPath::~CGraphicsPath() = default;

void CGraphicsPath::addRect(const CRect& rect)
{
    CRect r(rect);
    r.normalize();
    m_pImpl->path.addRect(ToQRectF(r));
}

void CGraphicsPath::addRoundRect(const CRect& rect, CCoord dRadius)
{
    CRect r(rect);
    r.normalize();
    // A zero or negative radius gives a plain rectangle.
    if (dRadius <= 0) {
        m_pImpl->path.addRect(ToQRectF(r));
        return;
    }
    // The radius is capped at half the shorter side. For a 20 by 10 box and radius 8 it becomes 5,
    // which gives fully rounded ends.
    dRadius = std::min({dRadius, r.getWidth() / 2, r.getHeight() / 2});
    m_pImpl->path.addRoundedRect(ToQRectF(r), dRadius, dRadius);
}

void CGraphicsPath::addEllipse(const CRect& rect)
{
    m_pImpl->path.addEllipse(ToQRectF(rect));
}

void CGraphicsPath::addArc(const CRect& rect, double dStartAngle, double dEndAngle, bool bClockwise)
{
    // Our angles grow clockwise on screen, Qt's counter-clockwise.
    double d = dEndAngle - dStartAngle;
    // The sweep is turned into the wanted direction. Clockwise from 350 to 10 gives -340, then 20.
    // Counter-clockwise from 10 to 350 gives 340, then -20.
    if (bClockwise)
        while (d < 0)
            d += 360;
    else
        while (d > 0)
            d -= 360;
    QRectF r = ToQRectF(rect);
    // Only an empty path first moves to the arc's start. Otherwise Qt's arcTo joins the current
    // point to the arc start with a line.
    if (m_pImpl->path.elementCount() == 0)
        m_pImpl->path.arcMoveTo(r, -dStartAngle);
    // Start angle and sweep are negated to turn clockwise-growing degrees into Qt's
    // counter-clockwise ones.
    m_pImpl->path.arcTo(r, -dStartAngle, -d);
}

void CGraphicsPath::beginSubpath(const CPoint& start)
{
    m_pImpl->path.moveTo(ToQPointF(start));
}

void CGraphicsPath::addLine(const CPoint& to)
{
    m_pImpl->path.lineTo(ToQPointF(to));
}

void CGraphicsPath::addBezierCurve(const CPoint& control1, const CPoint& control2, const CPoint& end)
{
    m_pImpl->path.cubicTo(ToQPointF(control1), ToQPointF(control2), ToQPointF(end));
}

void CGraphicsPath::closeSubpath()
{
    m_pImpl->path.closeSubpath();
}

void CGraphicsPath::clear()
{
    m_pImpl->path.clear();
}

bool CGraphicsPath::isEmpty() const
{
    return m_pImpl->path.isEmpty();
}

CRect CGraphicsPath::getBoundingBox() const
{
    return ToCRect(m_pImpl->path.boundingRect());
}

}  // namespace VSTGUI
