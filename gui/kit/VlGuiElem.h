#pragma once
// Drawing primitives shared by every own widget (rounded gradient boxes, rounded triangles,
// shaded ellipses, turned text), the double-buffered drawer, and the simplest own views:
// background box, framed box and LED. Main thread only.
#include <cstdint>
#include <functional>

#include "gui/kit/VlGuiColors.h"
#include "viewkit/controls/CControl.h"
#include "viewkit/draw/COffscreenContext.h"
#include "viewkit/draw/CPictureCache.h"

using VSTGUI::CControl;
using VSTGUI::CCoord;
using VSTGUI::CDrawContext;
using VSTGUI::CPoint;
using VSTGUI::CRect;
using VSTGUI::CView;
using VSTGUI::SharedPointer;

// Drawing mixin without state. Every fill runs a two-stop gradient diagonally from the
// rectangle's top-left to its bottom-right: from the colour to the colour scaled by fFactor,
// or, for a negative factor, from the colour scaled by -fFactor to the colour. With
// bAlphaOnly only alpha is scaled. A null context draws nothing.
class CVlGuiElem {
public:
    // Triangle directions: the apex points this way.
    enum : uint32_t {
        kTriUp = 0,
        kTriDown = 1,
        kTriLeft = 2,
        kTriRight = 3,
    };

    static void DrawRndRect(CDrawContext* pContext, const CRect& rect, double dRadius, const CColor& color,
                            double dFactor, bool bAlphaOnly = false);
    // A box with a rim: the outer box, then the inner one dInset inside it, copied as one
    // picture (half the pixels of two).
    static void DrawRimmedRect(CDrawContext* pContext, const CRect& rect, double dRadius, const CColor& rim,
                               double dRimFactor, double dInset, double dInnerRadius, const CColor& inner,
                               double dInnerFactor);
    static void DrawRndTriAng(CDrawContext* pContext, const CRect& rect, double dRadius, const CColor& color,
                              uint32_t nDirection, double dFactor, bool bAlphaOnly = false);
    static void DrawEllipseGrad(CDrawContext* pContext, const CRect& rect, const CColor& color,
                                double dFactor, bool bAlphaOnly = false);
    // Draws the text turned by dAngle degrees (clockwise on screen) about the centre of rect;
    // 90 on a tall narrow rect gives a label reading from top to bottom.
    static void DrawRotatedText(CDrawContext* pContext, const char* pUtf8, const CRect& rect,
                                VSTGUI::CHoriTxtAlign eAlign, bool bAntialias, double dAngle);
};

namespace VSTGUI {

// Lives on the stack for one draw. When the target draws with a global alpha other than 1,
// the view draws into an offscreen context of the target's clip rectangle instead, and the
// finished picture is copied out once, so the alpha applies to the whole picture and not to
// each overlapping layer.
class CDoubleBufferContext {
public:
    CDoubleBufferContext(CView* pView, CDrawContext* pTarget);
    ~CDoubleBufferContext();
    CDoubleBufferContext(const CDoubleBufferContext&) = delete;
    CDoubleBufferContext& operator=(const CDoubleBufferContext&) = delete;

    CDrawContext* GetContext() const;
    bool IsActive() const { return m_bActive; }

private:
    SharedPointer<COffscreenContext> m_pOffscreen;
    CRect m_Clip;
    CDrawContext* m_pTarget;
    bool m_bActive = false;
};

}  // namespace VSTGUI

// A rounded box with a shaded rim; raised boxes brighten toward the bottom-right.
class CVlBack : public CView, public CVlGuiElem {
public:
    CVlBack(const CRect& rect, double dRadius, bool bRaised);

    // Radius 2, flat, no fading when disabled, no mouse; shade = colour x 0.2.
    static SharedPointer<CVlBack> CreateStandardBackground(const CColor& color, const CRect& rect);

    // A negative factor means the default: 0.7 when raised, else 0.2.
    void SetColor(const CColor& color, double dFactor = -1);
    void SetTransparent(bool bTransparent);
    void SetHighlightColor(const CColor& color) { m_HighlightColor = color; }
    void SetHighlight(bool bHighlight);
    bool GetHighlight() const { return m_bHighlight; }
    const CColor& GetColor() const { return m_BackColor; }
    const CColor& GetShadeColor() const { return m_ShadeColor; }

    void draw(CDrawContext* pContext) override;
    void UpdDrawing(CDrawContext* pContext, const CRect& rect);
    bool IsTransparent() const { return m_bTransparent; }
    // Adds what the box's drawing depends on besides its size: for pictures of views drawn on it.
    void AddDrawingKey(VSTGUI::CPictureKey& key) const;

private:
    CColor m_BackColor = VSTGUI::kGreyCColor;
    CColor m_HighlightColor;
    CColor m_ShadeColor = VSTGUI::kBlackCColor;
    double m_dRadius;
    bool m_bRaised;
    bool m_bHighlight = false;
    bool m_bTransparent = false;
};

// A frame of four bands of the border thickness, shaded from the highlight colour at the top
// to a quarter of it at the bottom, both half transparent.
class CVlFrame : public CView, public CVlGuiElem {
public:
    // dSecond is kept for derived views; the frame does not use it.
    CVlFrame(const CRect& rect, double dThickness, double dSecond);

    void SetColor(const CColor& color) { m_Color = color; }
    void SetHighlightColor(const CColor& color) { m_HighlightColor = color; }
    void SetHighlight(bool bHighlight) { m_bHighlight = bHighlight; }
    bool GetHighlight() const { return m_bHighlight; }

    void draw(CDrawContext* pContext) override;
    void UpdDrawing(CDrawContext* pContext, const CRect& rect);

protected:
    double m_dThickness;
    double m_dSecond;
    CColor m_Color = VSTGUI::kGreyCColor;
    CColor m_HighlightColor;
    CColor m_ThirdColor = VSTGUI::kBlackCColor;
    bool m_bHighlight = false;
};

// A lamp: its value above 0.5 shows the on colour, else the off colour, inside a frame.
class CVlLed : public CControl, public CVlGuiElem {
public:
    CVlLed(const CRect& rect, int32_t nTag);

    // The frame colour is stored scaled by 0.6.
    void SetColor(const CColor& on, const CColor& off, const CColor& frame);
    void draw(CDrawContext* pContext) override;
    void drawRect(CDrawContext* pContext, const CRect& rect) override;
    void UpdDrawing(CDrawContext* pContext, const CRect& rect);
    // The LED itself, not a copy.
    CVlLed* newCopy() { return this; }

private:
    CColor m_OnColor = CColor(255, 255, 255, 255);
    CColor m_OffColor = CColor(255, 255, 255, 255);
    CColor m_FrameColor = CColor(255, 255, 255, 255);
};

// --- Damped value updates ---------------------------------------------------------------------

// Seconds of the GUI's monotonic clock; tests can replace the source (empty: steady clock).
double VlGuiNow();
void SetVlGuiClock(std::function<double()> source);

// Keeps the time of a control's last accepted value and a value held back by damping. A
// held-back value is applied by ApplyPending, which the editor's idle step calls, so a
// control never stays stale. Values the user makes (drag, wheel, keys) pass undamped; the
// damping is for updates arriving from the unit while the user moves the control.
class CVlValueDamper {
public:
    explicit CVlValueDamper(std::function<void(float)> apply);
    ~CVlValueDamper();
    CVlValueDamper(const CVlValueDamper&) = delete;
    CVlValueDamper& operator=(const CVlValueDamper&) = delete;

    void Accepted(double dNow)
    {
        m_dLast = dNow;
        m_bPending = false;
    }
    void Hold(float fValue);
    double GetLastTime() const { return m_dLast; }
    bool HasPending() const { return m_bPending; }
    float GetPending() const { return m_fPending; }

    // While one lives, the control's setValue comes from the user.
    class CUserScope {
    public:
        explicit CUserScope(CVlValueDamper& damper) : m_Damper(damper), m_bOld(damper.m_bUser)
        {
            damper.m_bUser = true;
        }
        ~CUserScope() { m_Damper.m_bUser = m_bOld; }

    private:
        CVlValueDamper& m_Damper;
        bool m_bOld;
    };
    bool IsUserChange() const { return m_bUser; }

    // Applies every held-back value (main thread, idle).
    static void ApplyPending();

private:
    std::function<void(float)> m_Apply;
    double m_dLast = 0;
    float m_fPending = 0;
    bool m_bPending = false;
    bool m_bUser = false;
};
