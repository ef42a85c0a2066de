#pragma once
// One level meter: a bar lit from the bottom (or from the left) up to the level, with a
// 2-point peak-hold mark. The bright and dim scale bitmaps give the colour zones. A platform
// renderer may show the bar in layers of the frame's overlay; without one (always, here) the
// bar draws the bitmaps itself, redrawing only the part that changed.
#include <memory>

#include "viewkit/draw/CBitmap.h"
#include "viewkit/frame/CView.h"

using VSTGUI::CBitmap;
using VSTGUI::CDrawContext;
using VSTGUI::CRect;
using VSTGUI::SharedPointer;

class CvlPpmBarPlatformRenderer {
public:
    virtual ~CvlPpmBarPlatformRenderer() = default;
    virtual void attach(const VSTGUI::CView& view) = 0;
    virtual void remove() = 0;
    // Fractions: 0 is the 0 dB end, 1 the -73 dB end.
    virtual void update(const CRect& viewSize, float fLevel, float fPeak, bool bHorizontal) = 0;
    virtual void setAlpha(float fAlpha) = 0;

    // No layer renderer exists on this platform: null, and the bar draws itself.
    static std::shared_ptr<CvlPpmBarPlatformRenderer> CreateInstance(CBitmap* pBright, CBitmap* pDim);
    // Bracket one delivery of meter values, so all meters change together.
    static void BeginPpmUpdates();
    static void EndPpmUpdates();
};

class CVlPpmBar : public VSTGUI::CView {
public:
    CVlPpmBar(const CRect& size, CBitmap* pBright, CBitmap* pDim, bool bHorizontal);
    ~CVlPpmBar() override;

    // Levels in dB; draws nothing.
    void SetValue(float fLevel, float fPeak);
    // Draws what changed (everything with bForce) and answers the redrawn rectangle, empty
    // when nothing was drawn.
    CRect UpdDrawing(CDrawContext* pContext, bool bForce);

    void draw(CDrawContext* pContext) override;
    bool attached(VSTGUI::CView* pParent) override;
    bool removed(VSTGUI::CView* pParent) override;
    void setAlphaValue(float fAlpha) override;

    float GetLevel() const { return m_fLevel; }
    float GetPeak() const { return m_fPeak; }
    // Unlit length and peak distance drawn last, in points from the 0 dB end.
    float GetLastLevelLength() const { return m_fLastLevel; }
    float GetLastPeakLength() const { return m_fLastPeak; }

private:
    float m_fFullScale;
    float m_fLastLevel = 0.f;
    float m_fLastPeak = 0.f;
    float m_fPeak = -128.0f;
    float m_fLevel = -127.5f;
    SharedPointer<CBitmap> m_pBright;
    SharedPointer<CBitmap> m_pDim;
    bool m_bHorizontal;
    std::shared_ptr<CvlPpmBarPlatformRenderer> m_pRenderer;
};
