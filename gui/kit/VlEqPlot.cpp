/*
 * Draws equaliser response curves over a grid with a logarithmic frequency axis and a linear dB
 * axis, and computes such responses from chains of biquad sections. The frame, grid and labels are
 * drawn once into a back bitmap, which SetColor rebuilds. SetScale only sets the ranges and the
 * frequency table, so a new scale appears on the background only after the next SetColor.
 * UpdateEqBitmap draws each curve, and one sum curve, into its own plot-sized bitmap with one x
 * pixel per value. draw stacks the back bitmap, then the curves in index order, then the sum curve
 * on top. EqResponseDb gives dB values at given frequencies by evaluating the chain with
 * BiquadChainAt.
 */
#include "gui/kit/VlEqPlot.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

using VSTGUI::CBitmap;
using VSTGUI::COffscreenContext;

namespace {

// Colour of the grid lines between decades; decade lines use the plain grey.
constexpr CColor kMinorGridColor(90, 90, 90, 255);
constexpr double kPlotWidth = CVlEqPlot::kNumPoints;

// snprintf cuts the text at 31 characters; for example, "%.0fk" with 20000 / 1000 gives "20k".
std::string FormatValue(const char* pFormat, double d)
{
    char ac[32];
    std::snprintf(ac, sizeof(ac), pFormat, d);
    return ac;
}

}  // namespace

CVlEqPlot::CVlEqPlot(const CRect& rect, VSTGUI::CFrame* pFrame, uint32_t nCurves)
    : CView(rect), m_afFreq(kNumPoints, 0.0f), m_pFrame(pFrame), m_nCurves(nCurves), m_vCurveBitmaps(nCurves),
      m_vCurveColors(nCurves, VSTGUI::kBlackCColor)
{
    // Fills the frequency table. The back bitmap is not made here, so nothing but curves shows
    // until SetColor runs.
    SetScale(10.0f, 20000.0f, -20.0f, 20.0f, 7);
}

CVlEqPlot::~CVlEqPlot() = default;

void CVlEqPlot::SetScale(float fLowFreq, float fHighFreq, float fLowDb, float fHighDb, uint32_t nGridLines)
{
    m_fLowFreq = fLowFreq;
    m_fHighFreq = fHighFreq;
    m_fLowDb = fLowDb;
    m_fHighDb = fHighDb;
    m_nGridLines = nGridLines;
    // The last entry lies one step below the highest frequency.
    const double dLow = std::log10(static_cast<double>(fLowFreq));
    // With the defaults 10 Hz to 20 kHz the log range is 3.301 decades, split into kNumPoints
    // equal steps. Entry i is 10^(1 + i * dStep).
    const double dStep = (std::log10(static_cast<double>(fHighFreq)) - dLow) / kNumPoints;
    for (uint32_t i = 0; i < kNumPoints; ++i)
        m_afFreq[i] = static_cast<float>(std::pow(10.0, dLow + i * dStep));
}

void CVlEqPlot::SetColor(const CColor& back, const CColor* pCurveColors, uint32_t nCount)
{
    m_BackColor = back;
    // Colours beyond m_nCurves are ignored, and a null pointer keeps the current curve colours.
    if (pCurveColors)
        for (uint32_t i = 0; i < std::min(nCount, m_nCurves); ++i)
            m_vCurveColors[i] = pCurveColors[i];
    CreateBackBitmap();
}

CBitmap* CVlEqPlot::GetCurveBitmap(uint32_t nIndex) const
{
    return nIndex < m_vCurveBitmaps.size() ? m_vCurveBitmaps[nIndex].get() : nullptr;
}

double CVlEqPlot::LevelToY(float fDb) const
{
    const double dRange = static_cast<double>(m_fHighDb) - m_fLowDb;
    // A zero dB range would divide by zero, so every level maps to the top edge instead.
    if (dRange == 0)
        return 0;
    // With the default -20 to 20 dB, 20 dB maps to 0, 0 dB to kPlotHeight / 2 and -20 dB to
    // kPlotHeight. Levels outside the range fall outside the plot.
    return (static_cast<double>(m_fHighDb) - fDb) * (kPlotHeight / dRange);
}

void CVlEqPlot::DrawLabel(CDrawContext* pContext, const std::string& sText, const CRect& rect,
                          VSTGUI::CHoriTxtAlign eAlign)
{
    pContext->drawString(sText.c_str(), rect, eAlign, true);
    // Each label is also kept with its rect and alignment; CreateBackBitmap empties the list
    // before it redraws.
    m_vLabels.push_back({sText, rect, eAlign});
}

void CVlEqPlot::CreateBackBitmap()
{
    if (!m_pFrame)
        return;
    auto pContext = m_pFrame->getPlatformFrame()->createOffscreenContext(getWidth(), getHeight());
    if (!pContext)
        return;
    m_vLabels.clear();
    const double dViewH = getHeight();

    pContext->setFillColor(m_BackColor);
    pContext->drawRect(CRect(0, 0, getWidth(), dViewH), VSTGUI::kDrawFilled);
    pContext->setLineWidth(1.0);
    pContext->setFrameColor(kVlLightGreyCColor);
    pContext->drawRect(CRect(kPlotLeft, kPlotTop, 496, 309), VSTGUI::kDrawStroked);

    pContext->setFont(VSTGUI::kNormalFontVerySmall, 9);
    pContext->setFontColor(kVlDimWhiteCColor);

    const uint32_t n = m_nGridLines;
    if (n > 0) {
        // n lines split the plot into n + 1 bands. With the default 7 lines each band is
        // kPlotHeight / 8, and the n + 2 labels run 20, 15, ... -20 in steps of 5 dB.
        const double dStep = kPlotHeight / (n + 1);
        pContext->setFrameColor(kVlGreyCColor);
        for (uint32_t k = 1; k <= n; ++k) {
            const double y = kPlotTop + k * dStep;
            pContext->drawLine(CPoint(21, y), CPoint(494, y));
        }
        const double dDbStep = (static_cast<double>(m_fHighDb) - m_fLowDb) / (n + 1);
        for (uint32_t k = 0; k < n + 2; ++k) {
            const double y = kPlotTop + k * dStep;
            DrawLabel(pContext, FormatValue("%.0f", m_fHighDb - k * dDbStep), CRect(0, y - 5, 18, y + 5),
                      VSTGUI::kRightText);
        }
    }

    // The test keeps log10 away from zero and negative values and from an empty range.
    if (m_fLowFreq > 0 && m_fLowFreq < m_fHighFreq) {
        const double dLogLow = std::log10(static_cast<double>(m_fLowFreq));
        const double dLogRange = std::log10(static_cast<double>(m_fHighFreq)) - dLogLow;
        // The walk starts at the decade at or below the low frequency. For 10 Hz it visits 10, 20
        // ... 90, 100, 200 ... and stops before 20000, so the labels read 10, 100, 1k and 10k.
        double dDecade = std::pow(10.0, std::trunc(dLogLow));
        double x = kPlotLeft;  // a decade at or below the lowest frequency is labelled here
        uint32_t m = 1;
        for (double f = dDecade; f < m_fHighFreq; f = m * dDecade) {
            if (f > m_fLowFreq) {
                x = kPlotLeft + kPlotWidth * (std::log10(f) - dLogLow) / dLogRange;
                pContext->setFrameColor(m == 1 ? kVlGreyCColor : kMinorGridColor);
                pContext->drawLine(CPoint(x, 7), CPoint(x, 308));
            }
            if (m == 1) {
                const std::string sText = f < 1000 ? FormatValue("%.0f", f) : FormatValue("%.0fk", f / 1000);
                DrawLabel(pContext, sText, CRect(x - 9, dViewH - 10, x + 9, dViewH), VSTGUI::kCenterText);
            }
            if (++m == 10) {
                m = 1;
                dDecade *= 10;
            }
        }
    }
    m_pBackBitmap = pContext->getBitmap();
    setDirty(true);
}

void CVlEqPlot::UpdateEqBitmap(uint32_t nIndex, const float* pValues, uint32_t nCount,
                               VSTGUI::CDrawStyle eStyle, uint32_t nKind)
{
    if (nIndex >= m_nCurves || !pValues || nCount == 0 || m_vCurveColors.size() < m_nCurves || !m_pFrame)
        return;
    auto pContext = m_pFrame->getPlatformFrame()->createOffscreenContext(kPlotWidth, kPlotHeight);
    if (!pContext)
        return;

    CColor color = m_vCurveColors[nIndex];
    double dLineWidth = 1.0;
    SharedPointer<CBitmap>* pTarget = &m_vCurveBitmaps[nIndex];
    // The sum curve ignores its index colour and target: it is drawn in white at width 2 into
    // m_pSumBitmap, so draw paints it over every other curve.
    if (nKind == kCurveSum) {
        color = VSTGUI::kWhiteCColor;
        dLineWidth = 2.0;
        pTarget = &m_pSumBitmap;
    } else if (nKind == kCurveWide) {
        dLineWidth = 2.0;
    }
    CColor fill = color;
    // The area fill is half transparent, so curves behind it stay visible.
    fill.alpha = 128;
    pContext->setLineWidth(dLineWidth);
    pContext->setFrameColor(color);
    pContext->setFillColor(fill);
    pContext->setDrawMode(VSTGUI::kAntiAliasing);

    std::vector<CPoint> vPoints;
    vPoints.reserve(nCount + 2);
    for (uint32_t i = 0; i < nCount; ++i)
        vPoints.emplace_back(static_cast<double>(i), LevelToY(pValues[i]));
    // kDrawStroked draws only the line and kDrawFilled only the area; any other style draws both.
    if (eStyle != VSTGUI::kDrawStroked) {
        // The area down to the 0 dB line; the line itself is no part of the curve.
        std::vector<CPoint> vArea = vPoints;
        const double y0 = LevelToY(0.0f);
        vArea.emplace_back(kPlotWidth, y0);
        vArea.emplace_back(0.0, y0);
        pContext->drawPolygon(vArea, VSTGUI::kDrawFilled);
    }
    if (eStyle != VSTGUI::kDrawFilled) {
        for (uint32_t i = 1; i < nCount; ++i)
            pContext->drawLine(vPoints[i - 1], vPoints[i]);
    }
    *pTarget = pContext->getBitmap();
    setDirty(true);
}

void CVlEqPlot::RemoveEqBitmap(int32_t nIndex)
{
    // A negative index clears every curve but not the sum curve. An index out of range changes
    // nothing but still marks the view dirty.
    if (nIndex < 0) {
        for (auto& p : m_vCurveBitmaps)
            p = nullptr;
    } else if (static_cast<uint32_t>(nIndex) < m_vCurveBitmaps.size()) {
        m_vCurveBitmaps[static_cast<uint32_t>(nIndex)] = nullptr;
    }
    setDirty(true);
}

void CVlEqPlot::UpdDrawing(CDrawContext* pContext, bool /*bFlag*/)
{
    if (pContext)
        draw(pContext);
}

void CVlEqPlot::draw(CDrawContext* pContext)
{
    if (!pContext)
        return;
    const CRect& r = getViewSize();
    if (m_pBackBitmap)
        pContext->drawBitmap(m_pBackBitmap, r);
    // The curve bitmaps are plot-sized, so this offset puts their origin at the plot's top-left
    // corner inside the view.
    const CPoint plotOffset(-kPlotLeft, -kPlotTop);
    for (const auto& p : m_vCurveBitmaps)
        if (p)
            pContext->drawBitmap(p, r, plotOffset);
    if (m_pSumBitmap)
        pContext->drawBitmap(m_pSumBitmap, r, plotOffset);
    invalid();
}

void EqResponseDb(const Biquad* pSections, unsigned nSections, double dSampleRate, const float* pFreqs,
                  uint32_t nPoints, float* pOut)
{
    if (!pOut || !pFreqs)
        return;
    constexpr double kPi = 3.14159265358979323846;
    for (uint32_t i = 0; i < nPoints; ++i) {
        const double f = pFreqs[i];
        // Negative and NaN frequencies, frequencies at or above half the sample rate, and a sample
        // rate that is not positive all give -200 dB, the same value as zero magnitude.
        if (!(dSampleRate > 0) || !(f >= 0) || f >= dSampleRate / 2) {
            pOut[i] = -200.0f;
            continue;
        }
        // z1 = e^(-j 2 pi f / fs). For example, at f = fs / 4, z1 = -j and z2 = -1.
        const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / dSampleRate);  // z^-1
        const std::complex<double> z2 = z1 * z1;
        const double dMag = std::abs(BiquadChainAt(pSections, nSections, z1, z2));
        pOut[i] = dMag > 0 ? static_cast<float>(20.0 * std::log10(dMag)) : -200.0f;
    }
}

std::complex<double> BiquadChainAt(const Biquad* pSections, unsigned nSections, std::complex<double> z1,
                                   std::complex<double> z2)
{
    std::complex<double> h(1.0, 0.0);
    // Each section contributes (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2) to the product.
    // With no sections, or a null pointer, the result stays 1, which is 0 dB.
    for (unsigned s = 0; s < nSections && pSections; ++s) {
        const Biquad& b = pSections[s];
        const std::complex<double> den = b.a0 + b.a1 * z1 + b.a2 * z2;
        // A zero denominator makes the whole chain 0, which EqResponseDb reports as -200 dB.
        if (std::abs(den) == 0)
            return 0.0;
        h *= (b.b0 + b.b1 * z1 + b.b2 * z2) / den;
    }
    return h;
}
