/*
 * Tests the equaliser plot: a 500 x 325 view with three curve colours over black, whose plot area
 * starts at (20, 5) and spans 475 columns by 303 rows. Fixture helpers find the column nearest a
 * frequency, compute a filter's dB response at the plot's own frequency table, and find a label by
 * its text and alignment. The tests cover the log frequency table, label placement and ink, grid
 * colours and the level-to-y mapping. They also cover stroked, filled and sum curve pictures,
 * refused updates, drawing into the frame, and EqResponseDb on its own.
 */
#include <cmath>
#include <string>
#include <vector>

#include "gui/kit/VlEqPlot.h"
#include "tests/gui_model/GuiModelFixture.h"

namespace {

using namespace gmtest;

class EqPlot : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // Builds a plot with three curves; addView puts it in the frame, and forget releases the
        // reference from new, leaving the frame's hold.
        m_pPlot = new CVlEqPlot(CRect(0, 0, 500, 325), m_pFrame, 3);
        m_pFrame->addView(m_pPlot);
        m_pPlot->forget();
        const CColor aColors[3] = {kRedCColor, kGreenCColor, kBlueCColor};
        // Curves 0, 1 and 2 draw in red, green and blue over a black background.
        m_pPlot->SetColor(kBlackCColor, aColors, 3);
    }
    // The plot column nearest a frequency.
    uint32_t ColumnOf(double f) const
    {
        // Distances are compared as log ratios, so 500 and 2000 are equally near 1000; on a tie
        // the earlier column wins.
        const float* p = m_pPlot->GetFrequencies();
        uint32_t best = 0;
        for (uint32_t i = 1; i < m_pPlot->GetNumPoints(); ++i)
            if (std::fabs(std::log(p[i] / f)) < std::fabs(std::log(p[best] / f)))
                best = i;
        return best;
    }
    std::vector<float> Response(float type, float f, float q, float gain, float slope)
    {
        FilterCalculator calc;
        unsigned n = 0;
        // n receives the number of biquads, and the array is freed with delete[] below.
        Biquad* p = calc.GetBiquads(type, f, q, gain, slope, n);
        EXPECT_NE(p, nullptr);
        std::vector<float> v(m_pPlot->GetNumPoints());
        // Produces one dB value per plot column, at the calculator's sample rate.
        EqResponseDb(p, n, calc.GetSampleRate(), m_pPlot->GetFrequencies(), m_pPlot->GetNumPoints(),
                     v.data());
        delete[] p;
        return v;
    }
    // Frequency labels are centred, level labels right-aligned.
    const CVlEqPlot::PLOT_LABEL* Label(const std::string& s, CHoriTxtAlign eAlign) const
    {
        for (const auto& l : m_pPlot->GetLabels())
            if (l.sText == s && l.eAlign == eAlign)
                return &l;
        return nullptr;
    }
    CVlEqPlot* m_pPlot = nullptr;
};

TEST_F(EqPlot, FrequencyTable_LogSpacedEndingOneStepBelowTop)
{
    const float* p = m_pPlot->GetFrequencies();
    EXPECT_FLOAT_EQ(p[0], 10.0f);
    // 475 columns span log10(2000) decades from 10 Hz, so a column 475 would be 20 kHz; the table
    // stops at column 474, one step below.
    const double dStep = std::log10(2000.0) / 475;
    EXPECT_NEAR(p[474], std::pow(10.0, 1 + 474 * dStep), 0.05);
    EXPECT_LT(p[474], 20000.0f);
    for (uint32_t i = 1; i < 475; ++i)
        ASSERT_GT(p[i], p[i - 1]);
}

TEST_F(EqPlot, FrequencyLabels_DecadesUnderTheirGridLines)
{
    struct CASE {
        const char* text;
        double x;
    };
    const double dRange = std::log10(2000.0);
    // Decade k sits at x = 20 + 475 k / log10(2000); for 100 Hz that is about 163.9.
    const CASE aCases[] = {
        {"10", 20},  // at or below the lowest frequency: the plot's left edge
        {"100", 20 + 475 * 1 / dRange},
        {"1k", 20 + 475 * 2 / dRange},
        {"10k", 20 + 475 * 3 / dRange},
    };
    for (const CASE& c : aCases) {
        const auto* pLabel = Label(c.text, kCenterText);
        ASSERT_NE(pLabel, nullptr) << c.text;
        // Labels are 18 wide, centred on their line, in the 10-pixel strip from 315 to 325 under
        // the plot.
        EXPECT_NEAR(pLabel->rect.left, c.x - 9, 1e-6) << c.text;
        EXPECT_NEAR(pLabel->rect.right, c.x + 9, 1e-6) << c.text;
        EXPECT_EQ(pLabel->rect.top, 315) << c.text;
        EXPECT_EQ(pLabel->rect.bottom, 325) << c.text;
        EXPECT_EQ(pLabel->eAlign, kCenterText) << c.text;
    }
    // 20 kHz lies beyond the table, thousands are written with k, and "20" exists only as a
    // right-aligned level label.
    EXPECT_EQ(Label("20k", kCenterText), nullptr);
    EXPECT_EQ(Label("1000", kCenterText), nullptr);
    EXPECT_EQ(Label("20", kCenterText), nullptr);
}

TEST_F(EqPlot, FrequencyLabels_TextIsDrawnInTheBackground)
{
    // Some pixel of each label box differs from the black background.
    for (const char* s : {"10", "100", "1k", "10k"}) {
        const auto* pLabel = Label(s, kCenterText);
        ASSERT_NE(pLabel, nullptr);
        bool bInk = false;
        // Steps of half a pixel keep a thin glyph stroke from being missed; a lightness above 60
        // counts as ink.
        for (double y = pLabel->rect.top; y < pLabel->rect.bottom && !bInk; y += 0.5)
            for (double x = pLabel->rect.left; x < pLabel->rect.right && !bInk; x += 0.5)
                bInk = bitmapPixel(m_pPlot->GetBackBitmap(), x, y).lightness() > 60;
        EXPECT_TRUE(bInk) << s;
    }
}

TEST_F(EqPlot, LevelLabels_StepDownFromTopEdgeByGridSpacing)
{
    const char* aTexts[] = {"20", "15", "10", "5", "0", "-5", "-10", "-15", "-20"};
    for (uint32_t k = 0; k < 9; ++k) {
        const auto* pLabel = Label(aTexts[k], kRightText);
        ASSERT_NE(pLabel, nullptr) << aTexts[k];
        // Nine labels from +20 to -20 dB every 5 dB, one grid step of 303 / 8 = 37.875 apart, each
        // 10 high around its line and right-aligned in x 0 to 18.
        const double y = 5 + k * 303.0 / 8;
        EXPECT_NEAR(pLabel->rect.top, y - 5, 1e-9) << aTexts[k];
        EXPECT_NEAR(pLabel->rect.bottom, y + 5, 1e-9) << aTexts[k];
        EXPECT_EQ(pLabel->rect.left, 0);
        EXPECT_EQ(pLabel->rect.right, 18);
        EXPECT_EQ(pLabel->eAlign, kRightText);
    }
}

TEST_F(EqPlot, Grid_DecadeLinesGreyOthersDarkerAndLevelLinesGrey)
{
    const double dRange = std::log10(2000.0);
    const double x100 = std::floor(20 + 475 * 1 / dRange);
    // log10(20) - 1 is log10(2) decades above 10 Hz, so x200 is the 20 Hz column, which is not a
    // decade line.
    const double x200 = std::floor(20 + 475 * (std::log10(20.0) - 1) / dRange);
    const CBitmap* pBack = m_pPlot->GetBackBitmap();
    // Sampling at x + 0.5 hits the pixel centre: decade lines are grey 160, other frequency lines
    // grey 90.
    EXPECT_EQ(bitmapPixel(pBack, x100 + 0.5, 200).rgb(), QColor(160, 160, 160).rgb());
    EXPECT_EQ(bitmapPixel(pBack, x200 + 0.5, 200).rgb(), QColor(90, 90, 90).rgb());
    // The +10 dB line is third from the top at 5 + 2 x 37.875 = 80.75, so floor takes row 80.
    const double yGrid = 5 + 2 * 303.0 / 8;
    EXPECT_EQ(bitmapPixel(pBack, 300.5, std::floor(yGrid)).rgb(), QColor(160, 160, 160).rgb())
        << "level line near y " << yGrid;
}

TEST_F(EqPlot, Levels_TopOfRangeOnTopEdgeZeroOnMiddleLine)
{
    // 40 dB map onto 303 rows, 7.575 rows per dB, counted from the top of the plot area.
    EXPECT_DOUBLE_EQ(m_pPlot->LevelToY(20.0f), 0.0);
    EXPECT_DOUBLE_EQ(m_pPlot->LevelToY(0.0f), 151.5);
    EXPECT_DOUBLE_EQ(m_pPlot->LevelToY(-20.0f), 303.0);
}

TEST_F(EqPlot, Response_ParametricBoostPeaksAtItsFrequency)
{
    // A 12 dB peak at 1 kHz with Q 1 should reach about 12 dB in the nearest column and stay flat
    // at 10 Hz.
    const std::vector<float> v = Response(FILTER_PARAMETRIC, 1000.0f, 1.0f, 12.0f, 0.0f);
    const uint32_t c = ColumnOf(1000.0);
    EXPECT_NEAR(v[c], 12.0f, 0.1f);
    EXPECT_NEAR(v[0], 0.0f, 0.1f);
    m_pPlot->UpdateEqBitmap(0, v.data(), static_cast<uint32_t>(v.size()), kDrawStroked,
                            CVlEqPlot::kCurveWide);

    const CBitmap* pCurve = m_pPlot->GetCurveBitmap(0);
    ASSERT_NE(pCurve, nullptr);
    // Curve 0 is red, so the stroked peak is strongly red with little green.
    const QColor peak = bitmapPixel(pCurve, c + 0.5, m_pPlot->LevelToY(v[c]));
    EXPECT_GT(peak.red(), 200);
    EXPECT_LT(peak.green(), 60);
    EXPECT_GT(peak.alpha(), 100);
    // Far from the curve the picture stays clear.
    EXPECT_EQ(bitmapPixel(pCurve, c + 0.5, m_pPlot->LevelToY(-15.0f)).alpha(), 0);
    // The flat start lies on the 0 dB line.
    EXPECT_GT(bitmapPixel(pCurve, 2.5, m_pPlot->LevelToY(0.0f)).alpha(), 100);
}

TEST_F(EqPlot, Response_FilledCurveShadesDownToZeroLine)
{
    const std::vector<float> v = Response(FILTER_PARAMETRIC, 1000.0f, 1.0f, 12.0f, 0.0f);
    // Curve 1, drawn filled, is green and shaded at about half alpha between the curve and the 0
    // dB line.
    m_pPlot->UpdateEqBitmap(1, v.data(), static_cast<uint32_t>(v.size()), kDrawFilled, CVlEqPlot::kCurveThin);
    const uint32_t c = ColumnOf(1000.0);
    const QColor inside = bitmapPixel(m_pPlot->GetCurveBitmap(1), c + 0.5, m_pPlot->LevelToY(6.0f));
    EXPECT_GT(inside.green(), 100);
    EXPECT_NEAR(inside.alpha(), 128, 8);
    // The curve stays at or above 0 dB, so nothing is shaded at -6 dB.
    EXPECT_EQ(bitmapPixel(m_pPlot->GetCurveBitmap(1), c + 0.5, m_pPlot->LevelToY(-6.0f)).alpha(), 0);
}

TEST_F(EqPlot, Response_HighPassFallsBelowItsCorner)
{
    // A 24 dB per octave Butterworth high pass at 100 Hz: -3 dB at the corner; 25 Hz is two
    // octaves down, about 48 dB lower, so below -40; 5 kHz passes flat.
    const std::vector<float> v = Response(FILTER_HP_BUTTERWORTH, 100.0f, 0.7f, 0.0f, 24.0f);
    EXPECT_NEAR(v[ColumnOf(100.0)], -3.0f, 0.3f);
    EXPECT_LT(v[ColumnOf(25.0)], -40.0f);
    EXPECT_NEAR(v[ColumnOf(5000.0)], 0.0f, 0.1f);
}

TEST_F(EqPlot, SumCurve_WhiteInItsOwnPictureAndSurvivesRemoveAll)
{
    const std::vector<float> flat(475, 0.0f);
    m_pPlot->UpdateEqBitmap(0, flat.data(), 475, kDrawStroked, CVlEqPlot::kCurveThin);
    // kCurveSum draws into the separate sum picture instead of curve 2's.
    m_pPlot->UpdateEqBitmap(2, flat.data(), 475, kDrawStroked, CVlEqPlot::kCurveSum);
    ASSERT_NE(m_pPlot->GetSumBitmap(), nullptr);
    EXPECT_EQ(m_pPlot->GetCurveBitmap(2), nullptr);
    // x 100.5, y 151.5 lies on the flat curve at the 0 dB line.
    const QColor c = bitmapPixel(m_pPlot->GetSumBitmap(), 100.5, 151.5);
    EXPECT_GT(c.red(), 200);
    EXPECT_GT(c.green(), 200);
    EXPECT_GT(c.blue(), 200);

    // Index -1 removes every curve picture but leaves the sum picture.
    m_pPlot->RemoveEqBitmap(-1);
    EXPECT_EQ(m_pPlot->GetCurveBitmap(0), nullptr);
    EXPECT_NE(m_pPlot->GetSumBitmap(), nullptr);
}

TEST_F(EqPlot, UpdateEqBitmap_IgnoresBadIndexAndMissingValues)
{
    const std::vector<float> flat(475, 0.0f);
    // Index 3 is past the three curves; the next two calls pass a null value array and a count of
    // 0. None of these creates a picture.
    m_pPlot->UpdateEqBitmap(3, flat.data(), 475, kDrawStroked, 0);
    m_pPlot->UpdateEqBitmap(0, nullptr, 475, kDrawStroked, 0);
    m_pPlot->UpdateEqBitmap(1, flat.data(), 0, kDrawStroked, 0);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(m_pPlot->GetCurveBitmap(i), nullptr);
    EXPECT_EQ(m_pPlot->GetSumBitmap(), nullptr);
}

TEST_F(EqPlot, Draw_PutsCurvesIntoThePlotArea)
{
    // Moving the view to (30, 40) checks that drawing adds both the view origin and the plot
    // offset (20, 5).
    m_pPlot->setViewSize(CRect(30, 40, 530, 365));
    std::vector<float> v(475, 10.0f);
    m_pPlot->UpdateEqBitmap(0, v.data(), 475, kDrawFilled, CVlEqPlot::kCurveThin);
    renderAll();
    // Filled from +10 dB down to 0 dB: view origin + plot offset + plot point.
    const QColor in = framePixel(30 + 20 + 200.5, 40 + 5 + m_pPlot->LevelToY(5.0f));
    EXPECT_GT(in.red(), 100);
    const QColor out = framePixel(30 + 20 + 200.5, 40 + 5 + m_pPlot->LevelToY(-7.0f));
    EXPECT_LT(out.red(), 60);
    // The plot frame in light grey at the plot's left edge.
    EXPECT_EQ(framePixel(30 + 20.5, 40 + 250.5).rgb(), QColor(200, 200, 200).rgb());
}

// An identity section at 48 kHz is flat at 0 dB below Nyquist, even at 23999 Hz, and hits the -200
// dB floor at and above 24 kHz.
TEST(EqResponse, IdentityIsFlatAndNyquistIsFloor)
{
    Biquad id{1, 0, 0, 1, 0, 0, 0};
    const float af[] = {20.0f, 1000.0f, 23999.0f, 24000.0f, 30000.0f};
    float aOut[5] = {};
    EqResponseDb(&id, 1, 48000.0, af, 5, aOut);
    EXPECT_NEAR(aOut[0], 0.0f, 1e-4);
    EXPECT_NEAR(aOut[1], 0.0f, 1e-4);
    EXPECT_NEAR(aOut[2], 0.0f, 1e-4);
    EXPECT_EQ(aOut[3], -200.0f);
    EXPECT_EQ(aOut[4], -200.0f);
}

}  // namespace
