// The response curves of the speaker equaliser pane: the filter maths against values worked by
// hand, the sample-rate codes, the curve and list colours, and which slots the pane draws and
// multiplies into the summed curve, over the real profile.
#include <cmath>
#include <complex>
#include <functional>
#include <memory>

#include "tests/gui_monitor/MonFixture.h"

namespace {

using namespace montest;
using cplx = std::complex<double>;

// Each test starts over the small profile, freshly loaded from its file, with the first strip's
// equaliser pane open; the helpers read the pane's plot and the profile's band values side by
// side.
class EqPlotTest : public MonFixture {
protected:
    void SetUp() override
    {
        LoadSmallProfile();
        // A failed ASSERT inside LoadSmallProfile only returns from that helper, so this check
        // stops SetUp before Open runs over a half-built profile.
        ASSERT_FALSE(HasFatalFailure());
        Open();
    }
    // Gives the slots, in ascending order out of kNumCurves, for which the plot holds a curve
    // bitmap; a slot without a bitmap counts as not drawn.
    std::vector<uint32_t> Drawn()
    {
        std::vector<uint32_t> v;
        for (uint32_t s = 0; s < CSpkEq::kNumCurves; ++s)
            if (Pane().GetPlot()->GetCurveBitmap(s))
                v.push_back(s);
        return v;
    }
    // The summed curve worked out from the profile's values: each summed slot's design, its
    // magnitude in dB added up, at the pane's rate.
    std::vector<float> ExpectedSum(uint32_t spk, const std::vector<uint32_t>& vSlots, double dRate)
    {
        FilterCalculator calc;
        calc.SetSampleRate(dRate);
        const CVlEqPlot* pPlot = Pane().GetPlot();
        std::vector<float> vSum(pPlot->GetNumPoints(), 0.0f), vOne(pPlot->GetNumPoints());
        for (uint32_t s : vSlots) {
            unsigned n = 0;
            // GetBiquads hands back an array together with its section count in n; the unique_ptr
            // to an array type releases it with delete[].
            std::unique_ptr<Biquad[]> p(calc.GetBiquads(
                Read(BandIndex(spk, s, kPidMonEqType)), Read(BandIndex(spk, s, kPidMonEqFrequency)),
                Read(BandIndex(spk, s, kPidMonEqQ)), Read(BandIndex(spk, s, kPidMonEqGain)),
                Read(BandIndex(spk, s, kPidMonEqSlope)), n));
            EXPECT_NE(p, nullptr) << "slot " << s;
            EqResponseDb(p.get(), n, dRate, pPlot->GetFrequencies(), pPlot->GetNumPoints(), vOne.data());
            // Adding dB point by point multiplies the slots' magnitudes, as a chain of filters
            // does.
            for (size_t i = 0; i < vSum.size(); ++i)
                vSum[i] += vOne[i];
        }
        // The floor is applied once, after summing: two slots at -15 dB each give -30, which then
        // becomes -20.
        for (float& f : vSum)
            f = std::max(f, -20.0f);
        return vSum;
    }
    void ExpectSum(const std::vector<float>& vExpected, const char* pName)
    {
        const std::vector<float>& vSum = Pane().GetSumDb();
        ASSERT_EQ(vSum.size(), vExpected.size()) << pName;
        // With the step of 17 over 475 points, this checks 28 of them (0, 17, … 459) within 1e-3
        // dB.
        for (size_t i = 0; i < vSum.size(); i += 17)
            EXPECT_NEAR(vSum[i], vExpected[i], 1e-3) << pName << " at point " << i;
    }
};

TEST(EqPlotMaths, IndexToSr)
{
    // Codes 1 to 9 pick a rate, with 6 and 7 both giving 44100; 0, 10 and negative codes fall back
    // to 44100, and 4.9 lands on code 4's rate.
    const std::pair<float, uint32_t> aCases[] = {
        {1, 48000},  {2, 88200},  {3, 96000}, {4, 176400}, {5, 192000}, {6, 44100},    {7, 44100},
        {8, 352800}, {9, 384000}, {0, 44100}, {10, 44100}, {-3, 44100}, {4.9f, 176400}};
    for (const auto& c : aCases)
        EXPECT_EQ(CSpkEq::IndexToSr(c.first), c.second) << c.first;
}

TEST(EqPlotMaths, ResponseDb_PutsZeroOnTheFloor)
{
    // The values are 20·log10|h| with the floor: |−10j| = 10 gives 20 dB, |0.5+0.5j| = 0.7071
    // gives −3.0103, and 1e-9 (−180 dB) or NaN gives −20.
    EXPECT_EQ(CSpkEq::ResponseDb(cplx(0, 0), -20.0f), -20.0f);
    EXPECT_EQ(CSpkEq::ResponseDb(cplx(NAN, 0), -20.0f), -20.0f);
    EXPECT_EQ(CSpkEq::ResponseDb(cplx(1e-9, 0), -20.0f), -20.0f);
    EXPECT_NEAR(CSpkEq::ResponseDb(cplx(0, -10), -20.0f), 20.0f, 1e-5);
    EXPECT_NEAR(CSpkEq::ResponseDb(cplx(0.5, 0.5), -20.0f), -3.0103f, 1e-4);
}

TEST(EqPlotMaths, CurveAndListColours)
{
    const uint8_t aColors[18][3] = {{255, 0, 0},   {255, 85, 0},  {255, 170, 0}, {255, 255, 0}, {170, 255, 0},
                                    {85, 255, 0},  {0, 255, 0},   {0, 255, 85},  {0, 255, 170}, {0, 255, 255},
                                    {0, 170, 255}, {0, 85, 255},  {0, 0, 255},   {85, 0, 255},  {170, 0, 255},
                                    {255, 0, 255}, {255, 0, 170}, {255, 0, 85}};
    // Each off channel is 0.4 of the on channel: 255 becomes 102, 170 becomes 68 and 85 becomes
    // 34.
    auto off = [](uint8_t v) { return v == 255 ? 102 : v == 170 ? 68 : v == 85 ? 34 : 0; };
    for (uint32_t s = 0; s < 18; ++s) {
        EXPECT_EQ(CSpkEq::CurveColor(s), CColor(aColors[s][0], aColors[s][1], aColors[s][2], 255)) << s;
        EXPECT_EQ(CSpkEq::ListOffColor(s),
                  CColor(off(aColors[s][0]), off(aColors[s][1]), off(aColors[s][2]), 255))
            << s;
    }
}

// One biquad, b = (1, 0.5, 0.25), a = (1, -0.2, 0.1), at w = pi/2, pi/3 and pi, by hand:
// pi/2: z1 = -j, z2 = -1: (0.75 - 0.5j) / (0.9 + 0.2j) = 0.67647059 - 0.70588235j
// pi/3: (1.125 - 0.64951905j) / (0.85 + 0.08660254j) = 1.23287671 - 0.88975219j
// pi:   z1 = -1, z2 = 1: 0.75 / 1.3 = 0.57692308
TEST_F(EqPlotTest, CalcFilter_MatchesHandWorkedValues)
{
    // The identity section follows b, so the chain of two must give exactly b's response.
    const Biquad b{1.0, 0.5, 0.25, 1.0, -0.2, 0.1, 0.0};
    const Biquad identity{1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0};
    const Biquad chain[] = {b, identity};
    // Setting the rate to f·rateOverF gives w = 2π/rateOverF at point k: 4 gives π/2, 6 gives π/3
    // and 2 gives π, which are the hand-worked cases above.
    const uint32_t k = 100;  // a point of the plot; the rate puts it where we want it
    const double f = Pane().GetPlot()->GetFrequencies()[k];
    struct CASE {
        double rateOverF;
        cplx h;
    };
    const CASE aCases[] = {
        {4.0, {0.67647059, -0.70588235}}, {6.0, {1.23287671, -0.88975219}}, {2.0, {0.57692308, 0}}};
    for (const CASE& c : aCases) {
        Pane().SetSampleRate(f * c.rateOverF);
        const std::vector<cplx> v = Pane().CalcFilter(chain, 2);
        ASSERT_EQ(v.size(), 475u);
        EXPECT_NEAR(v[k].real(), c.h.real(), 1e-6) << c.rateOverF;
        EXPECT_NEAR(v[k].imag(), c.h.imag(), 1e-6) << c.rateOverF;
    }
    // Both a zero count and a null array give an empty response.
    EXPECT_TRUE(Pane().CalcFilter(chain, 0).empty());
    EXPECT_TRUE(Pane().CalcFilter(nullptr, 1).empty());
}

TEST_F(EqPlotTest, CalcFilter_SecondPowerEqualsTheSquare)
{
    // H = z^-2 alone: the second power the filter maths takes through the logarithm.
    const Biquad z2{0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0};
    Pane().SetSampleRate(48000.0);
    const std::vector<cplx> v = Pane().CalcFilter(&z2, 1);
    ASSERT_EQ(v.size(), 475u);
    const float* pFreq = Pane().GetPlot()->GetFrequencies();
    EXPECT_FLOAT_EQ(pFreq[0], 10.0f);
    EXPECT_LT(pFreq[474], 20000.0f);
    for (uint32_t i = 0; i < v.size(); ++i) {
        // Checks every one of the 475 points against e^(−jw) squared at 48 kHz.
        const double w = 2.0 * 3.14159265358979323846 * pFreq[i] / 48000.0;
        const cplx z1(std::cos(w), -std::sin(w));
        EXPECT_NEAR(std::abs(v[i] - z1 * z1), 0.0, 1e-12) << i;
    }
}

// In the small profile, slots 0 and 1 are the bass management bands and slots 2 and 3 are Left's
// user equalisers. Slot 0 is drawn while active but is never summed. Slot 1 is summed only while
// bass management is on, and slots 2 and 3 only while All Eq is on and each is active.
TEST_F(EqPlotTest, DrawnAndSummedSlots)
{
    struct CASE {
        const char* name;
        uint32_t spk;
        std::function<void()> change;
        std::vector<uint32_t> drawn;
        std::vector<uint32_t> summed;
    };
    const CASE aCases[] = {
        {"Left, all on", 0u, nullptr, {0, 1, 2, 3}, {1, 2, 3}},
        {"Left, Eq 2 off", 0u, [this] { SetBand(0, 3, kPidMonEqActive, 0); }, {0, 1, 2, 3}, {1, 2}},
        {"Left, All Eq off", 0u, [this] { SetSet(kPidMonAllEqActive, 0); }, {0, 1, 2, 3}, {1}},
        {"Left, Bass Mngt off", 0u, [this] { SetSet(kPidMonGroupBassMngtActive, 0); }, {0, 1, 2, 3}, {2, 3}},
        {"Left, slot 0 off", 0u, [this] { SetBand(0, 0, kPidMonEqActive, 0); }, {1, 2, 3}, {1, 2, 3}},
        {"Sub, Bass Mngt on", 2u, nullptr, {0}, {0}},
        {"Sub, Bass Mngt off", 2u, [this] { SetSet(kPidMonGroupBassMngtActive, 0); }, {0}, {}},
    };
    for (const CASE& c : aCases) {
        // Reloading from the file keeps one case's change from leaking into the next.
        Reload();
        ASSERT_FALSE(HasFatalFailure());
        // Picks the speaker whose bands the pane shows.
        ClickButton(Pane().GetSpeakerList(), c.spk);
        if (c.change)
            c.change();
        EXPECT_EQ(Drawn(), c.drawn) << c.name;
        ExpectSum(ExpectedSum(c.spk, c.summed, 48000.0), c.name);
    }
}

TEST_F(EqPlotTest, SelectedCurve_IsFilledAndStroked)
{
    CVlEqPlot* pPlot = Pane().GetPlot();
    // Eq 1 of Left: +6 dB at 1 kHz. Between its peak and the 0 dB line lies only its fill.
    uint32_t k = 0;
    // k is the first point at or above 1 kHz, where Eq 1 peaks.
    while (pPlot->GetFrequencies()[k] < 1000.0f)
        ++k;
    // +3 dB lies halfway between the +6 dB peak and the 0 dB line, so a stroke alone leaves this
    // pixel clear and only a fill covers it.
    const int y = static_cast<int>(pPlot->LevelToY(3.0f));
    auto filled = [&](uint32_t slot) {
        const QImage img = GetBitmapImage(pPlot->GetCurveBitmap(slot));
        const double s = img.devicePixelRatio();
        // The x of point k is its index; both coordinates are scaled by the device pixel ratio so
        // the lookup hits the same spot in a high-density bitmap.
        return qAlpha(img.pixel(static_cast<int>(k * s), static_cast<int>(y * s))) > 0;
    };
    EXPECT_FALSE(filled(2));
    // List button 0 selects slot 2, so its curve is filled; selecting button 1 moves the fill away
    // from it.
    ClickButton(Pane().GetEqList(), 0);
    EXPECT_TRUE(filled(2));
    ClickButton(Pane().GetEqList(), 1);
    EXPECT_FALSE(filled(2));
    ClickButton(Pane().GetEqList(), 1);  // released: nothing selected, nothing filled
    EXPECT_EQ(Pane().GetSlot(), -1);
    EXPECT_FALSE(filled(2));
}

TEST_F(EqPlotTest, UnitSampleRate_RecomputesTheCurves)
{
    EXPECT_EQ(Pane().GetSampleRate(), 48000.0);
    const std::vector<float> before = Pane().GetSumDb();
    // Code 8 maps to 352800 in IndexToSr, and the curves must be recomputed at that rate.
    m_pUnit->UnitReports(m_pUnit->IndexOf(kPidSampleRate), 8.0f);
    EXPECT_EQ(Pane().GetSampleRate(), 352800.0);
    EXPECT_NE(Pane().GetSumDb(), before);
    ExpectSum(ExpectedSum(0, {1, 2, 3}, 352800.0), "352.8 kHz");
    // Code 0 is out of range and falls back to 44100.
    m_pUnit->UnitReports(m_pUnit->IndexOf(kPidSampleRate), 0.0f);
    EXPECT_EQ(Pane().GetSampleRate(), 44100.0);
}

TEST_F(EqPlotTest, ListImages_TakeTheSlotColourDimmedWhenOff)
{
    for (uint32_t i = 0; i < 16; ++i) {
        const QImage img = GetBitmapImage(Pane().GetListImage(i));
        ASSERT_FALSE(img.isNull()) << i;
        const int cx = img.width() / 2;
        // Off face above, on face below; the middle of each carries the face colour.
        const QColor offPx = img.pixelColor(cx, img.height() / 4);
        const QColor onPx = img.pixelColor(cx, img.height() * 3 / 4);
        // List image i stands for slot i + 2, because the list leaves out the two bass management
        // slots.
        const CColor off = CSpkEq::ListOffColor(i + 2), on = CSpkEq::CurveColor(i + 2);
        // The face's bevel leaves its middle a few per cent below the full colour.
        auto near = [](int px, uint8_t c) { return std::abs(px - c) <= 3 + c / 25; };
        EXPECT_TRUE(near(offPx.red(), off.red) && near(offPx.green(), off.green) &&
                    near(offPx.blue(), off.blue))
            << i << ": " << offPx.name().toStdString();
        EXPECT_TRUE(near(onPx.red(), on.red) && near(onPx.green(), on.green) && near(onPx.blue(), on.blue))
            << i << ": " << onPx.name().toStdString();
    }
}

}  // namespace
