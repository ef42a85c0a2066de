#include "gui/meters/VlPpmBar.h"

#include <algorithm>
#include <cmath>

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

CRect CVlPpmBar::UpdDrawing(CDrawContext* pContext, bool bForce)
{
    float fLevelFrac = CalcWeight(m_fLevel) / m_fFullScale;
    float fPeakFrac = CalcWeight(m_fPeak) / m_fFullScale;
    if (m_pRenderer)
    {
        m_pRenderer->update(m_Size, fLevelFrac, fPeakFrac, m_bHorizontal);
        return m_Size;
    }
    if (!pContext || !m_pBright || !m_pDim)
        return CRect();

    const CRect& r = m_Size;
    double L = m_bHorizontal ? r.getWidth() : r.getHeight();
    // Even lengths: movements of less than a point pair cost nothing.
    auto even = [L](float fFrac) {
        return static_cast<float>(2.0 * std::trunc(static_cast<double>(fFrac) * L * 0.5 + 0.5));
    };
    float u = std::min(even(fLevelFrac), static_cast<float>(L));
    float p = even(fPeakFrac);
    if (u == m_fLastLevel && p == m_fLastPeak && !bForce)
        return CRect();

    CRect savedClip;
    pContext->getClipRect(savedClip);
    CRect clip(r);
    clip.bound(savedClip);
    pContext->setClipRect(clip);

    // Both images are aligned with the view: a part draws the bitmap from its own offset.
    CRect lit, unlit;
    CPoint litOffset, unlitOffset;
    if (m_bHorizontal)
    {
        lit = CRect(r.left, r.top, r.right - u, r.bottom);
        unlit = CRect(r.right - u, r.top, r.right, r.bottom);
        unlitOffset = CPoint(r.getWidth() - u, 0);
    }
    else
    {
        unlit = CRect(r.left, r.top, r.right, r.top + u);
        lit = CRect(r.left, r.top + u, r.right, r.bottom);
        litOffset = CPoint(0, u);
    }
    if (bForce)
    {
        pContext->drawBitmap(m_pBright, lit, litOffset);
        pContext->drawBitmap(m_pDim, unlit, unlitOffset);
    }
    if (u < m_fLastLevel)
        pContext->drawBitmap(m_pBright, lit, litOffset);
    if (u > m_fLastLevel || p != m_fLastPeak)
        pContext->drawBitmap(m_pDim, unlit, unlitOffset);
    m_fLastLevel = u;

    if (p < u)
    {
        if (m_bHorizontal)
        {
            double x = r.getWidth() - p;
            pContext->drawBitmap(m_pBright, CRect(r.left + x, r.top, r.left + x + 2, r.bottom), CPoint(x, 0));
        }
        else
            pContext->drawBitmap(m_pBright, CRect(r.left, r.top + p, r.right, r.top + p + 2), CPoint(0, p));
    }
    m_fLastPeak = p;
    invalid();
    pContext->setClipRect(savedClip);
    return r;
}
