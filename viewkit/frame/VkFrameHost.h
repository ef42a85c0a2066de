#pragma once

// The one viewkit header that speaks Qt: it hands the frame to its QWidget host, gives tests
// the frame's images and presented region, and declares what viewkit's sources share about
// their Qt objects. Everything else of viewkit carries std and viewkit types only.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QTransform>
#include <QValidator>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "viewkit/controls/CButtonState.h"
#include "viewkit/draw/CBitmap.h"
#include "viewkit/draw/CDrawContext.h"
#include "viewkit/draw/CGraphicsPath.h"
#include "viewkit/frame/CFrame.h"

class QLineEdit;

namespace VSTGUI {

// --- Host and test access -------------------------------------------------------------------

// The frame's widget; null while the frame is not open.
QWidget* GetFrameWidget(CFrame* pFrame);
// A copy of the frame's backing image placed in an image of the whole frame, whose parts the
// backing image does not cover show the background colour (null image when there is none).
QImage GetBackingImage(CFrame* pFrame);
// A copy of a bitmap's pixels (at its scale factor).
QImage GetBitmapImage(const CBitmap* pBitmap);
// A bitmap holding a copy of the image; the caller owns it.
CBitmap* CreateBitmapFromImage(const QImage& image);
// The region presented (invalidRect) since the last call, in frame points; clears it.
QRegion TakePresentedRegion(CFrame* pFrame);
// Where the frame reads the window's pixel ratio (default: the widget's devicePixelRatioF).
void SetPixelRatioSource(CFrame* pFrame, std::function<double()> source);
// The line editor of an open text edit, null when closed.
QLineEdit* GetTextEditor(CFrame* pFrame);
// Tooltip as rich text: the title in bold, then the text's lines (split at the two characters
// backslash and n), each line after something already shown preceded by a line break.
QString TooltipRichText(const std::string& title, const std::string& text);
// A drawing context over a painter the caller owns (for the frame's overlays).
SharedPointer<CDrawContext> CreatePainterContext(QPainter* pPainter, const QSizeF& surface, double dScale);

// Accepts only 7-bit text; an empty text is fine. Every text edit's line editor uses it.
class CAsciiValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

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
int32_t ButtonStateFromQt(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
uint8_t KeyModifiersFromQt(Qt::KeyboardModifiers modifiers);
// False for keys the views do not take.
bool KeyCodeFromQt(int nQtKey, const QString& text, Qt::KeyboardModifiers modifiers, VstKeyCode& code);
QFont ToQFont(CFontRef pFont, CCoord dSize, int32_t nStyle, bool bAntialias = true);

// --- Internals shared by viewkit's sources ---------------------------------------------------

struct CDrawContextState
{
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

struct CDrawContextImpl
{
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

struct CBitmapImpl
{
    QImage image;
    double dScale = 1.0;
    CCoord dWidth = 0;
    CCoord dHeight = 0;
    // An offscreen context drawing into this bitmap, flushed before the image is read.
    CDrawContextImpl* pDrawing = nullptr;
    const QImage& readable();
};

struct CGraphicsPathImpl
{
    QPainterPath path;
};

// The frame's widget: paints the backing image and the overlays, turns Qt input into the
// frame's mouse, wheel and key calls, shows tooltips, re-sends the pointer position when an
// enclosing scroll area scrolls and watches its window's screen for pixel-ratio changes.
class CFrameWidget : public QWidget
{
public:
    CFrameWidget(CFrame* pFrame, QWidget* pParent);
    ~CFrameWidget() override;
    void detachFrame();
    CFrame* getFrame() const { return m_pFrame; }
    // Sends the current pointer position (modifier keys only) to the frame as a mouse move.
    void resendMousePosition();

protected:
    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    bool focusNextPrevChild(bool bNext) override;

private:
    void watchSurroundings();
    void postScaleCheck();

    CFrame* m_pFrame;
    std::vector<QMetaObject::Connection> m_vConnections;
    bool m_bScaleCheckPosted = false;
};

struct CFrameImpl
{
    QPointer<CFrameWidget> pWidget;
    QRegion presented;
    std::vector<QRect> vPending;  // presented, not yet handed to the widget
    std::function<double()> ratioSource;
};

}  // namespace VSTGUI
