/*
 * Draws the kit's gradient shapes and turned text through the toolkit's picture cache, keyed by
 * every input that changes the result, so a repeated draw copies a stored picture instead of
 * filling again. On top of these it builds the background panel, the four-band frame and the LED
 * views. It also provides a double-buffer context, which redirects drawing into an offscreen
 * buffer when the target has a global alpha other than 1. Values held by the damper wait in one
 * process-wide pending list until ApplyPending runs them, and the damper's timing comes from
 * VlGuiNow, which uses an injected clock if one is set and the steady clock otherwise.
 */
#include "gui/kit/VlGuiElem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <vector>

#include "viewkit/draw/CGraphicsPath.h"
#include "viewkit/draw/CPictureCache.h"
#include "viewkit/frame/CFrame.h"

using namespace VSTGUI;

namespace {

// Fills the path with the kit's diagonal two-colour gradient over rect.
void FillGradient(CDrawContext* pContext, CGraphicsPath* pPath, const CRect& rect, const CColor& color,
                  double dFactor, bool bAlphaOnly)
{
    CColor start = color, end = color;
    // A negative factor scales the start colour by its magnitude, and a positive one scales the
    // end colour. For example, -0.9 on (100,100,100) runs from (90,90,90) at the top-left to
    // (100,100,100) at the bottom-right.
    if (dFactor < 0)
        start = ScaleVlColor(color, static_cast<float>(-dFactor), bAlphaOnly);
    else
        end = ScaleVlColor(color, static_cast<float>(dFactor), bAlphaOnly);
    CGradient* pGradient = pPath->createGradient(0.0, 1.0, start, end);
    pContext->fillLinearGradient(pPath, *pGradient, rect.getTopLeft(), rect.getBottomRight(), false, nullptr);
    pGradient->forget();
}

bool Outside(const CRect& r, const CRect& clip)
{
    // Touching edges count as outside, so a rect that only meets the clip border is skipped.
    return r.right <= clip.left || r.left >= clip.right || r.bottom <= clip.top || r.top >= clip.bottom;
}

void DrawTriangle(CDrawContext* pContext, const CRect& rect, double dRadius, const CColor& color,
                  uint32_t nDirection, double dFactor, bool bAlphaOnly);

// Gradient fills are the dearest drawing there is: each shape is drawn once into a picture kept
// by everything that determines it, and copied from there.
CPictureKey ShapeKey(char cKind, const CColor& color, double dFactor, bool bAlphaOnly)
{
    // The leading kind character keeps different shapes with the same colours from sharing a
    // picture.
    CPictureKey key(cKind);
    key.add(color).add(dFactor).add(bAlphaOnly);
    return key;
}

}  // namespace

void CVlGuiElem::DrawRndRect(CDrawContext* pContext, const CRect& rect, double dRadius, const CColor& color,
                             double dFactor, bool bAlphaOnly)
{
    if (!pContext)
        return;
    pContext->setDrawMode(kAntiAliasing);
    CPictureKey key = ShapeKey('R', color, dFactor, bAlphaOnly);
    // The radius is added so that rectangles with different corners are stored apart.
    key.add(dRadius);
    pContext->drawPicture(key.str(), rect, [&](CDrawContext* pTarget) {
        pTarget->setDrawMode(kAntiAliasing);
        CGraphicsPath* pPath = nullptr;
        // A radius of zero or less gives a plain rectangle.
        if (dRadius > 0)
            pPath = pTarget->createRoundRectGraphicsPath(rect, dRadius);
        else {
            pPath = pTarget->createGraphicsPath();
            if (pPath)
                pPath->addRect(rect);
        }
        // Without a path nothing is drawn into the picture.
        if (!pPath)
            return;
        FillGradient(pTarget, pPath, rect, color, dFactor, bAlphaOnly);
        pPath->forget();
    });
}

void CVlGuiElem::DrawRimmedRect(CDrawContext* pContext, const CRect& rect, double dRadius, const CColor& rim,
                                double dRimFactor, double dInset, double dInnerRadius, const CColor& inner,
                                double dInnerFactor)
{
    if (!pContext)
        return;
    pContext->setDrawMode(kAntiAliasing);
    // The key holds every argument of both inner DrawRndRect calls.
    CPictureKey key = ShapeKey('B', rim, dRimFactor, false);
    key.add(dRadius).add(dInset).add(dInnerRadius).add(inner).add(dInnerFactor);
    pContext->drawPicture(key.str(), rect, [&](CDrawContext* pTarget) {
        // The outer shape is drawn first and the inset one on top, so the rim shows as a ring of
        // width dInset; each inner call also goes through DrawRndRect's own cache on the target.
        DrawRndRect(pTarget, rect, dRadius, rim, dRimFactor);
        CRect r(rect);
        r.inset(dInset, dInset);
        DrawRndRect(pTarget, r, dInnerRadius, inner, dInnerFactor);
    });
}

void CVlGuiElem::DrawEllipseGrad(CDrawContext* pContext, const CRect& rect, const CColor& color,
                                 double dFactor, bool bAlphaOnly)
{
    if (!pContext)
        return;
    pContext->setDrawMode(kAntiAliasing);
    pContext->drawPicture(ShapeKey('E', color, dFactor, bAlphaOnly).str(), rect, [&](CDrawContext* pTarget) {
        pTarget->setDrawMode(kAntiAliasing);
        CGraphicsPath* pPath = pTarget->createGraphicsPath();
        if (!pPath)
            return;
        pPath->addEllipse(rect);
        FillGradient(pTarget, pPath, rect, color, dFactor, bAlphaOnly);
        pPath->forget();
    });
}

void CVlGuiElem::DrawRndTriAng(CDrawContext* pContext, const CRect& rect, double dRadius, const CColor& color,
                               uint32_t nDirection, double dFactor, bool bAlphaOnly)
{
    // Directions past kTriRight draw nothing.
    if (!pContext || nDirection > kTriRight)
        return;
    // Drawn in the caller's mode (antialiased or not).
    const CDrawMode eMode = pContext->getDrawMode();
    // The draw mode is part of the key, so antialiased and aliased versions are stored apart.
    CPictureKey key = ShapeKey('A', color, dFactor, bAlphaOnly);
    key.add(dRadius).add(nDirection).add(eMode);
    pContext->drawPicture(key.str(), rect, [&](CDrawContext* pTarget) {
        pTarget->setDrawMode(eMode);
        DrawTriangle(pTarget, rect, dRadius, color, nDirection, dFactor, bAlphaOnly);
    });
}

namespace {

void DrawTriangle(CDrawContext* pContext, const CRect& rect, double dRadius, const CColor& color,
                  uint32_t nDirection, double dFactor, bool bAlphaOnly)
{
    CGraphicsPath* pPath = pContext->createGraphicsPath();
    if (!pPath)
        return;
    {
        // The upward figure in a frame centred on rect, then turned clockwise by theta.
        static const double aTurn[4] = {0.0, 180.0, 270.0, 90.0};
        // For left and right, width and height are swapped so the upward figure is built in the
        // turned frame and fills rect after the turn.
        bool bSideways = nDirection == CVlGuiElem::kTriLeft || nDirection == CVlGuiElem::kTriRight;
        double w = bSideways ? rect.getHeight() : rect.getWidth();
        double h = bSideways ? rect.getWidth() : rect.getHeight();
        // A negative radius is treated as 0.
        double r = std::max(0.0, dRadius);
        // dA is half the apex angle between the arc centres, atan((w/2 - r) / (h - 2r)); for
        // example, w = h = 10 and r = 1 give atan(4/8), about 26.6 degrees, and the arcs end where
        // the straight sides touch them.
        double dA = std::atan2(w - 2 * r, 2 * (h - 2 * r)) * 180.0 / M_PI;
        double dTheta = aTurn[nDirection];
        double c = std::cos(dTheta * M_PI / 180.0), s = std::sin(dTheta * M_PI / 180.0);
        CPoint centre = rect.getCenter();
        // Rotates about the rect centre by theta; since screen y points down, this turn is
        // clockwise.
        auto place = [&](double x, double y) {
            return CPoint(centre.x + x * c - y * s, centre.y + x * s + y * c);
        };
        auto circle = [&](const CPoint& p) { return CRect(p.x - r, p.y - r, p.x + r, p.y + r); };
        // The arc centres sit r inside each corner, so the rounded figure stays within rect.
        CPoint baseLeft = place(-w / 2 + r, h / 2 - r);
        CPoint apex = place(0, -h / 2 + r);
        CPoint baseRight = place(w / 2 - r, h / 2 - r);
        // Screen angles, clockwise: bottom of the left base arc round to the side, over the
        // apex, down the other side and back along the base.
        pPath->addArc(circle(baseLeft), 90 + dTheta, 180 + dA + dTheta, true);
        // Each arc starts where the previous one ended, so the path runs without gaps between the
        // tangent sides.
        pPath->addArc(circle(apex), 180 + dA + dTheta, 360 - dA + dTheta, true);
        pPath->addArc(circle(baseRight), 360 - dA + dTheta, 450 + dTheta, true);
        pPath->closeSubpath();
        FillGradient(pContext, pPath, rect, color, dFactor, bAlphaOnly);
    }
    pPath->forget();
}

}  // namespace

void CVlGuiElem::DrawRotatedText(CDrawContext* pContext, const char* pUtf8, const CRect& rect,
                                 CHoriTxtAlign eAlign, bool bAntialias, double dAngle)
{
    if (!pContext)
        return;
    CRect clip;
    pContext->getClipRect(clip);
    // A rect that misses the clip is skipped before the key is built.
    if (Outside(rect, clip))
        return;
    // A turned text is laid out on every drawing (no picture is kept under a rotation), and
    // its clip costs twice: the turned drawing is kept as a picture of rect, which is copied
    // through the clip set here.
    CFontRef pFont = pContext->getFont();
    // Font, size, style and colour are read from the caller's context, so the key and the replay
    // inside the picture use the same settings.
    const CCoord dFontSize = pContext->getFontSize();
    const int32_t nFontStyle = pContext->getFontStyle();
    const CColor fontColor = pContext->getFontColor();
    CPictureKey key('R');
    // Every input that changes the turned drawing, including the font name, goes into the key; a
    // null font adds an empty name.
    key.add(std::string(pUtf8))
        .add(pFont ? pFont->getName() : std::string())
        .add(dFontSize)
        .add(nFontStyle)
        .add(fontColor)
        .add(static_cast<int32_t>(eAlign))
        .add(bAntialias)
        .add(dAngle);
    pContext->drawPicture(key.str(), rect, [&](CDrawContext* pTarget) {
        CPoint c = rect.getCenter();
        // The text box is rect with its width and height swapped around its centre, so after a
        // 90-degree turn it covers rect; for example, 20x80 centred at (50,100) gives
        // (10,90)-(90,110).
        CRect text(c.x - rect.getHeight() / 2, c.y - rect.getWidth() / 2, c.x + rect.getHeight() / 2,
                   c.y + rect.getWidth() / 2);
        CRect bounds;
        pTarget->getClipRect(bounds);
        pTarget->saveGlobalState();
        // The toolkit's clip is not turned with the drawing: the turned text rectangle covers
        // exactly rect on screen.
        CRect newClip(rect);
        // The clip is limited to the overlap of rect and the target's own clip.
        newClip.bound(bounds);
        pTarget->setClipRect(newClip);
        pTarget->setDrawMode(kAntiAliasing);
        pTarget->setFont(pFont, dFontSize, nFontStyle);
        pTarget->setFontColor(fontColor);
        // Translating to the centre, turning and translating back turns the drawing about the
        // centre of rect.
        pTarget->translate(c.x, c.y);
        pTarget->rotate(static_cast<float>(dAngle / 180.0 * M_PI) * 180.0 / M_PI);
        pTarget->translate(-c.x, -c.y);
        pTarget->drawString(pUtf8, text, eAlign, bAntialias);
        // Restoring drops the clip and the transform, so the caller's context is unchanged
        // afterwards.
        pTarget->restoreGlobalState();
    });
}

// --- CDoubleBufferContext -------------------------------------------------------------------

CDoubleBufferContext::CDoubleBufferContext(CView* pView, CDrawContext* pTarget) : m_pTarget(pTarget)
{
    // Buffering happens only for a non-null target with a global alpha other than 1; in every
    // other case GetContext returns the target itself.
    if (!pTarget || pTarget->getGlobalAlpha() == 1.f)
        return;
    pTarget->getClipRect(m_Clip);
    CFrame* pFrame = pView ? pView->getFrame() : nullptr;
    // An empty clip leaves the context inactive, with no buffer.
    if (m_Clip.isEmpty())
        return;
    // The buffer has the clip's size: it comes from the platform frame when the view has one, and
    // otherwise is standalone at the target's scale factor.
    m_pOffscreen =
        pFrame ? pFrame->getPlatformFrame()->createOffscreenContext(m_Clip.getWidth(), m_Clip.getHeight())
               : COffscreenContext::create(nullptr, m_Clip.getWidth(), m_Clip.getHeight(),
                                           pTarget->getScaleFactor());
    if (!m_pOffscreen)
        return;
    // The offset makes drawing at the clip's coordinates land at the buffer's origin.
    m_pOffscreen->setOffset(CPoint(-m_Clip.left, -m_Clip.top));
    m_bActive = true;
}

CDoubleBufferContext::~CDoubleBufferContext()
{
    if (!m_bActive)
        return;
    // The buffer reaches the target in one copy at the clip position, so the target's global alpha
    // is applied to the finished drawing as a whole.
    m_pOffscreen->copyFrom(m_pTarget, m_Clip, CPoint(0, 0));
    m_pOffscreen = nullptr;
}

CDrawContext* CDoubleBufferContext::GetContext() const
{
    // Callers draw into whatever this returns while the object lives; the copy to the target
    // happens only at destruction.
    return m_bActive ? static_cast<CDrawContext*>(m_pOffscreen.get()) : m_pTarget;
}

// --- CVlBack --------------------------------------------------------------------------------

CVlBack::CVlBack(const CRect& rect, double dRadius, bool bRaised)
    : CView(rect), m_HighlightColor(VlWhiteCColor()), m_dRadius(dRadius), m_bRaised(bRaised)
{}

SharedPointer<CVlBack> CVlBack::CreateStandardBackground(const CColor& color, const CRect& rect)
{
    // The standard background uses radius 2, is not raised, has a shade of 0.2 times the colour,
    // and takes no mouse input anywhere.
    auto pBack = SharedPointer<CVlBack>::adopt(new CVlBack(rect, 2, false));
    pBack->setFadeWhenDisabled(false);
    pBack->setDirty(true);
    pBack->m_BackColor = color;
    pBack->m_ShadeColor = ScaleVlColor(color, 0.2f);
    pBack->setMouseEnabled(false);
    pBack->setMouseableArea(CRect());
    return pBack;
}

void CVlBack::SetColor(const CColor& color, double dFactor)
{
    m_BackColor = color;
    // A negative factor picks the default of 0.7 for raised and 0.2 for flat; for example,
    // (200,100,50) flat gives a shade of (40,20,10).
    if (dFactor < 0)
        dFactor = m_bRaised ? 0.7 : 0.2;
    m_ShadeColor = ScaleVlColor(color, static_cast<float>(dFactor));
}

void CVlBack::SetTransparent(bool bTransparent)
{
    m_bTransparent = bTransparent;
    setDirty(true);
}

void CVlBack::SetHighlight(bool bHighlight)
{
    m_bHighlight = bHighlight;
    setDirty(true);
}

// Adds every member that UpdDrawing reads apart from the view size.
void CVlBack::AddDrawingKey(CPictureKey& key) const
{
    key.add(m_bTransparent).add(m_bHighlight).add(m_bRaised).add(m_dRadius);
    key.add(m_BackColor).add(m_ShadeColor).add(m_HighlightColor);
}

void CVlBack::draw(CDrawContext* pContext)
{
    UpdDrawing(pContext, m_Size);
}

void CVlBack::UpdDrawing(CDrawContext* pContext, const CRect& /*rect*/)
{
    // A transparent panel draws nothing and is no longer marked dirty.
    if (m_bTransparent || !pContext) {
        setDirty(false);
        return;
    }
    // The rim uses factor 1.2 when raised and 0.5 when flat, with the inner shape inset 1 px at
    // 0.9 times the radius; the inner fill is the highlight colour at 1.0, or else the back colour
    // at -0.9 when raised and 0.95 when flat.
    if (m_bHighlight)
        DrawRimmedRect(pContext, m_Size, m_dRadius, m_ShadeColor, m_bRaised ? 1.2 : 0.5, 1, m_dRadius * 0.9,
                       m_HighlightColor, 1.0);
    else
        DrawRimmedRect(pContext, m_Size, m_dRadius, m_ShadeColor, m_bRaised ? 1.2 : 0.5, 1, m_dRadius * 0.9,
                       m_BackColor, m_bRaised ? -0.9 : 0.95);
    invalid();
}

// --- CVlFrame -------------------------------------------------------------------------------

CVlFrame::CVlFrame(const CRect& rect, double dThickness, double dSecond)
    : CView(rect), m_dThickness(dThickness), m_dSecond(dSecond), m_HighlightColor(VlWhiteCColor())
{}

void CVlFrame::draw(CDrawContext* pContext)
{
    UpdDrawing(pContext, m_Size);
}

void CVlFrame::UpdDrawing(CDrawContext* pContext, const CRect& /*rect*/)
{
    if (!pContext)
        return;
    const CRect& r = m_Size;
    double t = m_dThickness;
    // The bands are top, bottom, left and right, each t thick; the side bands overlap the corners
    // of the top and bottom bands.
    const CRect aBands[4] = {
        CRect(r.left, r.top, r.right, r.top + t),
        CRect(r.left, r.bottom - t, r.right, r.bottom),
        CRect(r.left, r.top, r.left + t, r.bottom),
        CRect(r.right - t, r.top, r.right, r.bottom),
    };
    // The gradient runs from the highlight colour at half alpha down to a quarter of its
    // brightness, also at half alpha.
    CColor top = m_HighlightColor;
    top.alpha = 127;
    CColor bottom = ScaleVlColor(m_HighlightColor, 0.25f);
    bottom.alpha = 127;
    // Each band is a picture of its own part of the one gradient over the whole height (the
    // two sides alike): one picture of the whole frame would be mostly empty.
    for (size_t i = 0; i < std::size(aBands); ++i) {
        const CRect& band = aBands[i];
        CPictureKey key('F');
        // The frame height and the band's distance from the frame top fix which part of the shared
        // gradient the band shows.
        key.add(top).add(bottom).add(r.getHeight()).add(band.top - r.top);
        pContext->drawPicture(key.str(), band, [&](CDrawContext* pTarget) {
            CGraphicsPath* pPath = pTarget->createGraphicsPath();
            if (!pPath)
                return;
            pPath->addRect(band);
            CGradient* pGradient = pPath->createGradient(0.0, 1.0, top, bottom);
            // The gradient spans the whole frame height, not just the band, so the bands join into
            // one continuous gradient.
            pTarget->fillLinearGradient(pPath, *pGradient, r.getTopLeft(), r.getBottomLeft(), false, nullptr);
            pGradient->forget();
            pPath->forget();
        });
    }
    // Only the four bands are invalidated, leaving the interior untouched.
    for (const CRect& band : aBands)
        invalidRect(band);
    setDirty(false);
}

// --- CVlLed ---------------------------------------------------------------------------------

CVlLed::CVlLed(const CRect& rect, int32_t nTag) : CControl(rect, nullptr, nTag, nullptr) {}

void CVlLed::SetColor(const CColor& on, const CColor& off, const CColor& frame)
{
    m_OnColor = on;
    m_OffColor = off;
    // The rim colour is 0.6 times the frame colour given.
    m_FrameColor = ScaleVlColor(frame, 0.6f);
}

void CVlLed::draw(CDrawContext* pContext)
{
    UpdDrawing(pContext, m_Size);
}

void CVlLed::drawRect(CDrawContext* pContext, const CRect& /*rect*/)
{
    draw(pContext);
}

void CVlLed::UpdDrawing(CDrawContext* pContext, const CRect& /*rect*/)
{
    if (!pContext)
        return;
    // A square LED with a 1 px rim; the on colour is shown for values above 0.5.
    DrawRimmedRect(pContext, m_Size, 0, m_FrameColor, 1.0, 1, 0, getValue() > 0.5f ? m_OnColor : m_OffColor,
                   1.0);
    invalid();
}

// --- Damping --------------------------------------------------------------------------------

namespace {
std::function<double()>& ClockSource()
{
    // Stays empty until SetVlGuiClock is called.
    static std::function<double()> source;
    return source;
}

std::vector<CVlValueDamper*>& PendingDampers()
{
    // Dampers with a held value, added by Hold and removed by ApplyPending or the damper's
    // destructor.
    static std::vector<CVlValueDamper*> v;
    return v;
}
}  // namespace

double VlGuiNow()
{
    // An injected clock takes precedence, and passing an empty function restores the steady clock.
    if (ClockSource())
        return ClockSource()();
    using namespace std::chrono;
    // Seconds since the steady clock's epoch; only differences between readings are used, such as
    // the knob's comparison with kDampTime.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SetVlGuiClock(std::function<double()> source)
{
    ClockSource() = std::move(source);
}

CVlValueDamper::CVlValueDamper(std::function<void(float)> apply) : m_Apply(std::move(apply)) {}

CVlValueDamper::~CVlValueDamper()
{
    auto& v = PendingDampers();
    // Removing itself here means ApplyPending never reaches a destroyed damper.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void CVlValueDamper::Hold(float fValue)
{
    m_fPending = fValue;
    m_bPending = true;
    auto& v = PendingDampers();
    // Each damper has at most one entry in the list; a repeated Hold only replaces the value.
    if (std::find(v.begin(), v.end(), this) == v.end())
        v.push_back(this);
}

void CVlValueDamper::ApplyPending()
{
    // Taken one at a time from the live list: an apply may destroy other dampers, which then
    // leave the list themselves. Values held again meanwhile wait for the next idle.
    auto& v = PendingDampers();
    // nLeft limits the loop to the entries present at the start. For example, with [A,B], if A's
    // apply holds A again the list becomes [B,A], B is handled next, and A waits for the next run.
    for (size_t nLeft = v.size(); nLeft > 0 && !v.empty(); --nLeft) {
        CVlValueDamper* pDamper = v.front();
        v.erase(v.begin());
        if (!pDamper->m_bPending)
            continue;
        // The flag is cleared before the apply step, so a Hold made from inside it registers the
        // damper again.
        pDamper->m_bPending = false;
        if (pDamper->m_Apply)
            pDamper->m_Apply(pDamper->m_fPending);
    }
}
