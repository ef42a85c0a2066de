#pragma once
// The frequency responses of a speaker's equaliser filters over a logarithmic frequency axis
// and a linear dB axis. The grid and labels are drawn once into a background picture; each
// filter curve and the summed response have a picture of their own, so changing one filter
// redraws one curve. The owner computes the responses at GetFrequencies() and hands them over
// in dB. Main thread only.
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/kit/VlGuiElem.h"
#include "shared/FilterCalculator.h"
#include "viewkit/frame/CFrame.h"

class CVlEqPlot : public CView, public CVlGuiElem {
public:
    static constexpr uint32_t kNumPoints = 475;  // one per pixel column of the plot area
    static constexpr double kPlotLeft = 20;
    static constexpr double kPlotTop = 5;
    static constexpr double kPlotHeight = 303;

    // Curve kinds of UpdateEqBitmap.
    enum : uint32_t {
        kCurveThin = 0,
        kCurveWide = 1,
        kCurveSum = 2,  // white, into the summed-response picture
    };

    // A label of the background picture, as drawn.
    struct PLOT_LABEL {
        std::string sText;
        CRect rect;
        VSTGUI::CHoriTxtAlign eAlign;
    };

    CVlEqPlot(const CRect& rect, VSTGUI::CFrame* pFrame, uint32_t nCurves);
    ~CVlEqPlot() override;

    // Frequencies in Hz, levels in dB. The background is redrawn by the next SetColor.
    void SetScale(float fLowFreq, float fHighFreq, float fLowDb, float fHighDb, uint32_t nGridLines);
    // The first min(count, curves) curve colours; then the background picture is redrawn.
    void SetColor(const CColor& back, const CColor* pCurveColors, uint32_t nCount);
    // Draws one curve (values in dB, one per plot column from the left) with a draw style of
    // the toolkit: stroked draws the line, filled styles the area to the 0 dB line.
    void UpdateEqBitmap(uint32_t nIndex, const float* pValues, uint32_t nCount, VSTGUI::CDrawStyle eStyle,
                        uint32_t nKind);
    // Drops one curve's picture, or every curve's for a negative index (not the sum).
    void RemoveEqBitmap(int32_t nIndex);

    void UpdDrawing(CDrawContext* pContext, bool bFlag);
    void draw(CDrawContext* pContext) override;

    const float* GetFrequencies() const { return m_afFreq.data(); }
    uint32_t GetNumPoints() const { return kNumPoints; }
    uint32_t GetNumCurves() const { return m_nCurves; }
    VSTGUI::CBitmap* GetBackBitmap() const { return m_pBackBitmap; }
    VSTGUI::CBitmap* GetCurveBitmap(uint32_t nIndex) const;
    VSTGUI::CBitmap* GetSumBitmap() const { return m_pSumBitmap; }
    const std::vector<PLOT_LABEL>& GetLabels() const { return m_vLabels; }
    // Plot-area y of a level (0 at the top of the plot area).
    double LevelToY(float fDb) const;
    float GetLowDb() const { return m_fLowDb; }

private:
    void CreateBackBitmap();
    void DrawLabel(CDrawContext* pContext, const std::string& sText, const CRect& rect,
                   VSTGUI::CHoriTxtAlign eAlign);

    std::vector<float> m_afFreq;
    VSTGUI::CFrame* m_pFrame;
    uint32_t m_nCurves;
    CColor m_BackColor = CColor(255, 255, 255, 255);
    SharedPointer<VSTGUI::CBitmap> m_pBackBitmap;
    std::vector<SharedPointer<VSTGUI::CBitmap>> m_vCurveBitmaps;
    SharedPointer<VSTGUI::CBitmap> m_pSumBitmap;
    std::vector<CColor> m_vCurveColors;
    float m_fLowFreq = 10.0f;
    float m_fHighFreq = 20000.0f;
    float m_fLowDb = -20.0f;
    float m_fHighDb = 20.0f;
    uint32_t m_nGridLines = 7;
    std::vector<PLOT_LABEL> m_vLabels;
};

// H(z) of a cascade of biquad sections at one point, given z^-1 and z^-2.
std::complex<double> BiquadChainAt(const Biquad* pSections, unsigned nSections, std::complex<double> z1,
                                   std::complex<double> z2);

// The magnitude response in dB of a cascade of biquad sections at the given frequencies (Hz),
// for a design made at dSampleRate. Frequencies at or above half the rate, and a response of
// zero, give -200 dB.
void EqResponseDb(const Biquad* pSections, unsigned nSections, double dSampleRate, const float* pFreqs,
                  uint32_t nPoints, float* pOut);
