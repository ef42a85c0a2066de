/*
 * Value types for points and rectangles in frame coordinates. Rectangles are stored as four edges
 * rather than an origin and a size. Most mutators return a reference so that calls chain. Nothing
 * keeps left at or below right: callers normalize where corners may be swapped, and isEmpty treats
 * an inverted or zero-size rectangle as empty.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace VSTGUI {

// Coordinates are points in frame space (top-left origin, y grows downwards); the backing
// image may hold more pixels per point.
using CCoord = double;

struct CPoint {
    CCoord x = 0;
    CCoord y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(CCoord dX, CCoord dY) : x(dX), y(dY) {}

    CPoint& offset(CCoord dX, CCoord dY)
    {
        x += dX;
        y += dY;
        return *this;
    }
    CPoint& operator+=(const CPoint& p)
    {
        x += p.x;
        y += p.y;
        return *this;
    }
    CPoint& operator-=(const CPoint& p)
    {
        x -= p.x;
        y -= p.y;
        return *this;
    }
    CPoint operator+(const CPoint& p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator-(const CPoint& p) const { return CPoint(x - p.x, y - p.y); }
    bool operator==(const CPoint& p) const { return x == p.x && y == p.y; }
    bool operator!=(const CPoint& p) const { return !(*this == p); }
};

struct CRect {
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    constexpr CRect() = default;
    // Takes edges, not a size: CRect(10, 20, 30, 40) is 20 wide and 20 high.
    constexpr CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}
    // The second point is a size. Origin (10, 20) with size (5, 5) gives right 15 and bottom 25.
    constexpr CRect(const CPoint& origin, const CPoint& size)
        : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y)
    {}

    CCoord getWidth() const { return right - left; }
    CCoord getHeight() const { return bottom - top; }
    CCoord width() const { return getWidth(); }
    CCoord height() const { return getHeight(); }
    CPoint getTopLeft() const { return CPoint(left, top); }
    CPoint getTopRight() const { return CPoint(right, top); }
    CPoint getBottomLeft() const { return CPoint(left, bottom); }
    CPoint getBottomRight() const { return CPoint(right, bottom); }
    CPoint getCenter() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    CPoint getSize() const { return CPoint(getWidth(), getHeight()); }

    CRect& setWidth(CCoord w)
    {
        right = left + w;
        return *this;
    }
    CRect& setHeight(CCoord h)
    {
        bottom = top + h;
        return *this;
    }
    CRect& setSize(const CPoint& size)
    {
        right = left + size.x;
        bottom = top + size.y;
        return *this;
    }
    CRect& setTopLeft(const CPoint& p)
    {
        left = p.x;
        top = p.y;
        return *this;
    }
    CRect& setBottomRight(const CPoint& p)
    {
        right = p.x;
        bottom = p.y;
        return *this;
    }

    // Moves the rectangle so its top-left is p, keeping its size.
    CRect& moveTo(const CPoint& p)
    {
        // The size is read before the edges move, because it is derived from them.
        CCoord w = getWidth(), h = getHeight();
        left = p.x;
        top = p.y;
        right = left + w;
        bottom = top + h;
        return *this;
    }
    CRect& moveTo(CCoord x, CCoord y) { return moveTo(CPoint(x, y)); }
    CRect& offset(CCoord dX, CCoord dY)
    {
        left += dX;
        right += dX;
        top += dY;
        bottom += dY;
        return *this;
    }
    CRect& offset(const CPoint& p) { return offset(p.x, p.y); }
    // Each edge moves inward by the amount, so the width shrinks by twice dX: inset(2, 0) on a
    // width of 10 leaves 6. Negative amounts grow the rectangle, which is how extend works.
    CRect& inset(CCoord dX, CCoord dY)
    {
        left += dX;
        right -= dX;
        top += dY;
        bottom -= dY;
        return *this;
    }
    CRect& extend(CCoord dX, CCoord dY) { return inset(-dX, -dY); }

    // Zero width or zero height counts as empty, and so does any inverted rectangle.
    bool isEmpty() const { return right <= left || bottom <= top; }
    // Edges count as inside, as the hit tests of the views expect.
    bool pointInside(const CPoint& p) const
    {
        // The left and top edges are inside, the right and bottom ones outside. For (0, 0, 10,
        // 10), x = 10 misses.
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // True when the rectangles share any point, touching edges included.
    bool rectOverlap(const CRect& r) const
    {
        // Touching counts as overlap. (0, 0, 10, 10) and (10, 0, 20, 10) overlap because 10 > 10
        // is false.
        return !(r.right < left || r.left > right || r.bottom < top || r.top > bottom);
    }
    // Intersects in place. Without overlap the result collapses to an empty rectangle at the
    // clamped corner: (0, 0, 10, 10) bound by (20, 20, 30, 30) gives (20, 20, 20, 20).
    CRect& bound(const CRect& r)
    {
        left = std::max(left, r.left);
        top = std::max(top, r.top);
        right = std::min(right, r.right);
        bottom = std::min(bottom, r.bottom);
        if (right < left)
            right = left;
        if (bottom < top)
            bottom = top;
        return *this;
    }
    // Emptiness is ignored. Uniting with a default (0, 0, 0, 0) rectangle pulls the result out to
    // the origin, so callers check isEmpty first.
    CRect& unite(const CRect& r)
    {
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
        return *this;
    }
    CRect& normalize()
    {
        // Swapping each pair of edges gives a rectangle with a non-negative width and height.
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
        return *this;
    }
    bool operator==(const CRect& r) const
    {
        // Exact floating-point comparison, so edges that differ only by rounding make the
        // rectangles unequal.
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    bool operator!=(const CRect& r) const { return !(*this == r); }
};

}  // namespace VSTGUI
