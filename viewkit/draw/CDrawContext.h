#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "viewkit/draw/CBaseObject.h"
#include "viewkit/draw/CColor.h"
#include "viewkit/draw/CFontDesc.h"
#include "viewkit/draw/CRect.h"

namespace VSTGUI {

class CBitmap;
class CGradient;
class CGraphicsPath;
struct CDrawContextImpl;

enum CDrawMode : int32_t {
    kAliasing = 0,
    kAntiAliasing = 1,
};

enum CLineStyle : int32_t {
    kLineSolid = 0,
    kLineOnOffDash,
};

enum CDrawStyle : int32_t {
    kDrawStroked = 0,
    kDrawFilled,
    kDrawFilledAndStroked,
};

enum CHoriTxtAlign : int32_t {
    kLeftText = 0,
    kCenterText,
    kRightText,
};

// Affine transform; a point p maps to (m11*x + m21*y + dx, m12*x + m22*y + dy).
struct CGraphicsTransform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    CGraphicsTransform& translate(double x, double y)
    {
        dx += m11 * x + m21 * y;
        dy += m12 * x + m22 * y;
        return *this;
    }
    // Degrees; positive angles turn clockwise on screen (y grows downwards).
    CGraphicsTransform& rotate(double dDegrees);
    CGraphicsTransform& scale(double sx, double sy)
    {
        m11 *= sx;
        m12 *= sx;
        m21 *= sy;
        m22 *= sy;
        return *this;
    }
    CPoint transform(const CPoint& p) const
    {
        return CPoint(m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy);
    }
};

// A drawing surface: the frame's backing image, an offscreen bitmap or a painter handed over
// by the frame's widget (overlay). All coordinates are points; the clip rectangle and the
// offset are in the context's own coordinates and are not turned by translate or rotate.
class CDrawContext : public CBaseObject {
public:
    ~CDrawContext() override;

    void beginDraw();
    void endDraw();

    void setDrawMode(CDrawMode eMode);
    CDrawMode getDrawMode() const;
    void setLineWidth(CCoord dWidth);
    CCoord getLineWidth() const;
    void setLineStyle(CLineStyle eStyle);
    CLineStyle getLineStyle() const;
    void setFrameColor(const CColor& color);
    CColor getFrameColor() const;
    void setFillColor(const CColor& color);
    CColor getFillColor() const;
    void setFontColor(const CColor& color);
    CColor getFontColor() const;
    // A size of 0 takes the font's own size, a style of -1 the font's own style.
    void setFont(CFontRef pFont, CCoord dSize = 0, int32_t nStyle = -1);
    CFontRef getFont() const;
    CCoord getFontSize() const;
    int32_t getFontStyle() const;
    // A second font and colour kept for drawings that combine two text styles.
    void setSubFont(CFontRef pFont, CCoord dSize = 0, int32_t nStyle = -1);
    CFontRef getSubFont() const;
    void setSubFontColor(const CColor& color);
    CColor getSubFontColor() const;
    void setGlobalAlpha(float fAlpha);
    float getGlobalAlpha() const;

    void setClipRect(const CRect& clip);
    CRect& getClipRect(CRect& clip) const;
    void resetClipRect();
    // Shifts everything drawn afterwards (clip rectangle included) by the offset.
    void setOffset(const CPoint& offset);
    CPoint getOffset() const;

    // State stack: colours, fonts, line, mode, alpha, clip and transform.
    void saveGlobalState();
    void restoreGlobalState();
    void translate(CCoord dX, CCoord dY);
    void rotate(double dDegrees);
    void concatTransform(const CGraphicsTransform& t);

    void moveTo(const CPoint& p);
    void lineTo(const CPoint& p);
    void drawLine(const CPoint& start, const CPoint& end);
    void drawPolygon(const std::vector<CPoint>& points, CDrawStyle eStyle = kDrawStroked);
    void drawRect(const CRect& rect, CDrawStyle eStyle = kDrawStroked);
    void fillRect(const CRect& rect) { drawRect(rect, kDrawFilled); }
    void drawEllipse(const CRect& rect, CDrawStyle eStyle = kDrawStroked);
    // Angles in degrees, 0 at three o'clock, growing clockwise on screen; filled arcs are pies.
    void drawArc(const CRect& rect, double dStartAngle, double dEndAngle, CDrawStyle eStyle = kDrawStroked);
    void drawPoint(const CPoint& p, const CColor& color);
    // Sets the pixels of rect to transparent (offscreen surfaces).
    void clearRect(const CRect& rect);

    // UTF-8 text, vertically centred in rect.
    void drawString(const char* pUtf8, const CRect& rect, CHoriTxtAlign eAlign = kCenterText,
                    bool bAntialias = true);
    // UTF-8 text with its baseline starting at p.
    void drawString(const char* pUtf8, const CPoint& p, bool bAntialias = true);
    CCoord getStringWidth(const char* pUtf8) const;

    // Draws the part of the bitmap that starts at offset (bitmap points) into dest, unscaled.
    void drawBitmap(CBitmap* pBitmap, const CRect& dest, const CPoint& offset = CPoint(0, 0),
                    float fAlpha = 1.f);

    // The caller owns the returned path (forget when done).
    CGraphicsPath* createGraphicsPath();
    CGraphicsPath* createRoundRectGraphicsPath(const CRect& rect, CCoord dRadius);
    enum PathDrawMode {
        kPathFilled,
        kPathFilledEvenOdd,
        kPathStroked,
    };
    void drawGraphicsPath(CGraphicsPath* pPath, PathDrawMode eMode = kPathFilled,
                          CGraphicsTransform* pTransform = nullptr);
    void fillLinearGradient(CGraphicsPath* pPath, const CGradient& gradient, const CPoint& startPoint,
                            const CPoint& endPoint, bool bEvenOdd = false,
                            CGraphicsTransform* pTransform = nullptr);

    // Draws what fn draws inside rect through a picture kept under key, rect's size, the scale
    // and where rect starts inside a device pixel: the first such drawing is made once into the
    // picture, later ones copy it. fn gets a fresh context (default state, alpha 1; this
    // context's alpha and clip apply to the copy) and must draw nothing outside rect and
    // nothing that key does not determine. Under a turned or sheared transform fn draws here
    // directly.
    void drawPicture(const std::string& key, const CRect& rect, const std::function<void(CDrawContext*)>& fn);

    // The drawable area in the context's coordinates (without offset).
    CRect getSurfaceRect() const;
    double getScaleFactor() const;

    CDrawContextImpl* getImpl() const { return m_pImpl; }

protected:
    explicit CDrawContext(CDrawContextImpl* pImpl);

private:
    CDrawContextImpl* m_pImpl;
};

}  // namespace VSTGUI
