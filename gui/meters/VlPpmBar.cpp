#include "gui/meters/VlPpmBar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/kit/VlBitmaps.h"

using namespace VSTGUI;

std::shared_ptr<CvlPpmBarPlatformRenderer> CvlPpmBarPlatformRenderer::CreateInstance(CBitmap*, CBitmap*)
{
    return nullptr;
}

void CvlPpmBarPlatformRenderer::BeginPpmUpdates() {}
void CvlPpmBarPlatformRenderer::EndPpmUpdates() {}

CVlPpmBar::CVlPpmBar(const CRect& size, CBitmap* pBright, CBitmap* pDim, bool bHorizontal)
    : CView(size), m_fFullScale(CalcWeight(-73.f)), m_pBright(pBright), m_pDim(pDim),
      m_bHorizontal(bHorizontal), m_pRenderer(CvlPpmBarPlatformRenderer::CreateInstance(pBright, pDim))
{}

CVlPpmBar::~CVlPpmBar()
{
    m_pRenderer.reset();
}

void CVlPpmBar::SetValue(float fLevel, float fPeak)
{
    m_fLevel = fLevel;
    m_fPeak = fPeak;
}

void CVlPpmBar::draw(CDrawContext* pContext)
{
    UpdDrawing(pContext, true);
}

bool CVlPpmBar::attached(CView* pParent)
{
    bool b = CView::attached(pParent);
    if (m_pRenderer)
        m_pRenderer->attach(*this);
    return b;
}

bool CVlPpmBar::removed(CView* pParent)
{
    if (m_pRenderer)
        m_pRenderer->remove();
    return CView::removed(pParent);
}

void CVlPpmBar::setAlphaValue(float fAlpha)
{
    if (m_pRenderer)
        m_pRenderer->setAlpha(fAlpha);
    CView::setAlphaValue(fAlpha);
}

namespace {

// A stretch [a, b) along the bar, in points from its top (or left) end.
struct SRun {
    double a;
    double b;
};

}  // namespace

CRect CVlPpmBar::UpdDrawing(CDrawContext* pContext, bool bForce)
{
    float fLevelFrac = CalcWeight(m_fLevel) / m_fFullScale;
    float fPeakFrac = CalcWeight(m_fPeak) / m_fFullScale;
    if (m_pRenderer) {
        m_pRenderer->update(m_Size, fLevelFrac, fPeakFrac, m_bHorizontal);
        return m_Size;
    }
    if (!pContext || !m_pBright || !m_pDim)
        return CRect();

    const CRect& r = m_Size;
    const double L = m_bHorizontal ? r.getWidth() : r.getHeight();
    // Even lengths: movements of less than a point pair cost nothing.
    auto even = [L](float fFrac) {
        return static_cast<float>(2.0 * std::trunc(static_cast<double>(fFrac) * L * 0.5 + 0.5));
    };
    const float u = std::min(even(fLevelFrac), static_cast<float>(L));
    const float p = even(fPeakFrac);
    // A moved or uncovered bar has nothing of its last drawing to build on.
    bForce = bForce || isDirty();
    if (u == m_fLastLevel && p == m_fLastPeak && !bForce)
        return CRect();

    // Positions along the bar from its top (vertical) or left end. Vertically the unlit part
    // is [0, u) and the peak mark [p, p + 2); horizontally the lit part is [0, L - u) and the
    // mark [L - p, L - p + 2). A mark shows only above the level.
    auto litEnd = [&](float fUnlit) { return m_bHorizontal ? L - fUnlit : static_cast<double>(fUnlit); };
    auto markRun = [&](float fPeak) {
        const double a = m_bHorizontal ? L - fPeak : fPeak;
        return SRun{a, a + 2};
    };
    const bool bMark = p < u;
    const SRun mark = markRun(p);
    auto isBright = [&](double a) {
        const bool bLit = m_bHorizontal ? a < litEnd(u) : a >= litEnd(u);
        return bLit || (bMark && a >= mark.a && a < mark.b);
    };

    // Only what can differ from the last drawing: between the old and the new level, and
    // where the old and the new mark stand.
    std::vector<SRun> vRuns;
    if (bForce)
        vRuns.push_back({0, L});
    else {
        vRuns.push_back(
            {std::min(litEnd(u), litEnd(m_fLastLevel)), std::max(litEnd(u), litEnd(m_fLastLevel))});
        if (m_fLastPeak < m_fLastLevel)
            vRuns.push_back(markRun(m_fLastPeak));
        if (bMark)
            vRuns.push_back(mark);
    }
    std::sort(vRuns.begin(), vRuns.end(), [](const SRun& x, const SRun& y) { return x.a < y.a; });

    CRect savedClip;
    pContext->getClipRect(savedClip);
    CRect clip(r);
    clip.bound(savedClip);
    pContext->setClipRect(clip);
    // Both images are aligned with the view: a part draws each from its own place.
    auto drawPart = [&](double a, double b, bool bBright) {
        CRect part = m_bHorizontal ? CRect(r.left + a, r.top, r.left + b, r.bottom)
                                   : CRect(r.left, r.top + a, r.right, r.top + b);
        pContext->drawBitmap(bBright ? m_pBright : m_pDim, part, m_bHorizontal ? CPoint(a, 0) : CPoint(0, a));
    };
    CRect changed;
    double dDone = 0;
    for (const SRun& run : vRuns) {
        double a = std::max({run.a, dDone, 0.0});
        const double b = std::min(run.b, L);
        // Split where the wanted picture changes between bright and dim.
        while (a < b) {
            const bool bBright = isBright(a);
            double next = b;
            for (double edge : {litEnd(u), mark.a, mark.b})
                if (edge > a && edge < next)
                    next = edge;
            drawPart(a, next, bBright);
            a = next;
        }
        if (b > std::max(run.a, dDone)) {
            CRect part = m_bHorizontal ? CRect(r.left + std::max(run.a, 0.0), r.top, r.left + b, r.bottom)
                                       : CRect(r.left, r.top + std::max(run.a, 0.0), r.right, r.top + b);
            if (changed.isEmpty())
                changed = part;
            else
                changed.unite(part);
        }
        dDone = std::max(dDone, b);
    }
    m_fLastLevel = u;
    m_fLastPeak = p;
    setDirty(false);
    if (!changed.isEmpty())
        invalidRect(changed);
    pContext->setClipRect(savedClip);
    return r;
}
