#pragma once

#include <memory>
#include <vector>

#include "viewkit/draw/CBaseObject.h"
#include "viewkit/draw/CColor.h"
#include "viewkit/draw/CRect.h"

namespace VSTGUI {

struct CGraphicsPathImpl;

// Colour stops at positions 0..1 along a gradient.
class CGradient : public CBaseObject {
public:
    struct ColorStop {
        double dStart;
        CColor color;
    };

    // A two-stop gradient; the caller owns the returned object.
    static CGradient* create(double dColor1Start, double dColor2Start, const CColor& color1,
                             const CColor& color2);

    void addColorStop(double dStart, const CColor& color);
    const std::vector<ColorStop>& getColorStops() const { return m_vStops; }

private:
    std::vector<ColorStop> m_vStops;
};

// A path of sub-paths in context coordinates. Arc angles are degrees, 0 at three o'clock,
// growing clockwise on screen; bClockwise sweeps through growing angles.
class CGraphicsPath : public CBaseObject {
public:
    CGraphicsPath();
    ~CGraphicsPath() override;

    void addRect(const CRect& rect);
    void addRoundRect(const CRect& rect, CCoord dRadius);
    void addEllipse(const CRect& rect);
    void addArc(const CRect& rect, double dStartAngle, double dEndAngle, bool bClockwise);
    void beginSubpath(const CPoint& start);
    void addLine(const CPoint& to);
    void addBezierCurve(const CPoint& control1, const CPoint& control2, const CPoint& end);
    void closeSubpath();
    void clear();
    bool isEmpty() const;
    CRect getBoundingBox() const;
    // The caller owns the returned gradient.
    CGradient* createGradient(double dColor1Start, double dColor2Start, const CColor& color1,
                              const CColor& color2)
    {
        return CGradient::create(dColor1Start, dColor2Start, color1, color2);
    }

    CGraphicsPathImpl* getImpl() const { return m_pImpl.get(); }

private:
    std::unique_ptr<CGraphicsPathImpl> m_pImpl;
};

}  // namespace VSTGUI
