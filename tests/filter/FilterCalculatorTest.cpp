// The designs are checked against textbook responses: the magnitude of the produced sections
// evaluated on the unit circle, not against the formulas that built them.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "shared/FilterCalculator.h"

namespace {

constexpr double kPi = 3.141592653589793;
// Every test that loops over these rates designs and evaluates at each one, so a formula that only
// holds at one rate is caught.
constexpr double kRates[] = {44100.0, 48000.0, 96000.0, 192000.0};

// Owns the array GetBiquads returns, so the unique_ptr<Biquad[]> frees it with delete[]; count
// holds the number of sections the call reported, which can be fewer than the array holds.
struct Design {
    std::unique_ptr<Biquad[]> sections;
    unsigned count = 0;
};

// Wraps GetBiquads and does not check its result, so callers assert that sections is non-null and
// that count has the value they expect.
Design Make(const FilterCalculator& calc, float type, float frequency, float q, float gainDb, float slope)
{
    Design d;
    // Starts count at a value no design reports, so an ASSERT_EQ on count fails if GetBiquads
    // never writes it.
    d.count = 12345;
    d.sections.reset(calc.GetBiquads(type, frequency, q, gainDb, slope, d.count));
    return d;
}

// SetSampleRate is called before any design, because the coefficients GetBiquads returns depend on
// the rate set at that moment.
FilterCalculator AtRate(double rate)
{
    FilterCalculator calc;
    calc.SetSampleRate(rate);
    return calc;
}

// Evaluates H(z) on the unit circle with z1 = e^(-j2πf/rate) standing for z^-1, dividing by the
// full denominator so that a0 need not be 1. At f = 0, z1 = 1 and H = (b0+b1+b2)/(a0+a1+a2); at f
// = rate/2, z1 = -1.
std::complex<double> SectionResponse(const Biquad& bq, double frequency, double rate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * frequency / rate);
    return (bq.b0 + bq.b1 * z1 + bq.b2 * z1 * z1) / (bq.a0 + bq.a1 * z1 + bq.a2 * z1 * z1);
}

// Response of the first count sections in cascade.
std::complex<double> Response(const Design& d, double frequency, double rate)
{
    // Starts at 1, so a design with count 0 would evaluate as a flat response.
    std::complex<double> h = 1.0;
    // Only the reported sections are multiplied in; an allocated but unreported second section is
    // ignored here.
    for (unsigned i = 0; i < d.count; ++i)
        h *= SectionResponse(d.sections[i], frequency, rate);
    return h;
}

double Db(std::complex<double> h)
{
    // A magnitude of exactly zero gives -infinity, so tests that expect a zero compare std::abs
    // instead of decibels.
    return 20.0 * std::log10(std::abs(h));
}

bool IsIdentity(const Biquad& bq)
{
    // Exact comparison: only a section written as exactly 1 and zeros passes, not one that is
    // merely close.
    return bq.b0 == 1.0 && bq.b1 == 0.0 && bq.b2 == 0.0 && bq.a0 == 1.0 && bq.a1 == 0.0 && bq.a2 == 0.0;
}

// EXPECT_DOUBLE_EQ allows a few units in the last place; the spare field is not compared.
void ExpectSameCoefficients(const Biquad& x, const Biquad& y)
{
    EXPECT_DOUBLE_EQ(x.b0, y.b0);
    EXPECT_DOUBLE_EQ(x.b1, y.b1);
    EXPECT_DOUBLE_EQ(x.b2, y.b2);
    EXPECT_DOUBLE_EQ(x.a0, y.a0);
    EXPECT_DOUBLE_EQ(x.a1, y.a1);
    EXPECT_DOUBLE_EQ(x.a2, y.a2);
}

// |H|^2 of an order-n Butterworth after the bilinear transform with the cut-off pre-warped.
double ButterworthPower(bool highPass, int order, double f, double fc, double rate)
{
    // Pre-warped ratio of analog frequencies; at f = fc it is exactly 1, so the power is 1/(1+1) =
    // 0.5, which is -3.0103 dB.
    const double ratio = std::tan(kPi * f / rate) / std::tan(kPi * fc / rate);
    // A high pass takes the reciprocal. Example: order 2 with tan(πf/rate) twice tan(πfc/rate)
    // gives x = 2^4 = 16 and a low-pass power of 1/17.
    const double x = std::pow(highPass ? 1.0 / ratio : ratio, 2.0 * order);
    return 1.0 / (1.0 + x);
}

// The analog prototypes of the cookbook filters, at the frequency the bilinear transform
// (pre-warped at the centre) maps f to: Omega = tan(pi f / rate) / tan(pi f0 / rate).
enum class EqShape {
    Peak,
    LowShelf,
    HighShelf
};

std::complex<double> AnalogEq(EqShape shape, double f, double f0, double q, double gainDb, double rate)
{
    // A is the square root of the linear gain. Example: 6 dB gives A = 10^0.15 ≈ 1.413, and A² ≈
    // 1.995 is the full 6 dB.
    const double A = std::pow(10.0, gainDb / 40.0);
    // Purely imaginary analog frequency; at f = f0 it is exactly j.
    const std::complex<double> s(0.0, std::tan(kPi * f / rate) / std::tan(kPi * f0 / rate));
    const double r = std::sqrt(A) / q;
    switch (shape) {
    // At s = j the numerator is jA/q and the denominator is j/(Aq), so |H| = A², which is the
    // requested gain in dB.
    case EqShape::Peak: return (s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0);
    // At s = 0 this gives A·A/1 = A², the full gain at DC; as s grows it tends to A·s²/(A·s²) = 1,
    // which is 0 dB.
    case EqShape::LowShelf: return A * (s * s + r * s + A) / (A * s * s + r * s + 1.0);
    // The mirror of the low shelf: 1 at s = 0, tending to A² at high frequencies.
    case EqShape::HighShelf: return A * (A * s * s + r * s + 1.0) / (s * s + r * s + A);
    }
    // Reached only for a value outside the three enumerators.
    return 0.0;
}

// Inputs shared by the equaliser tests: frequency in Hz, Q, and gain in dB, with both boosts and
// cuts.
struct EqCase {
    const char* name;
    double frequency;
    double q;
    double gainDb;
};

const EqCase kEqCases[] = {
    {"boost 1 kHz", 1000.0, 1.0, 6.0},         {"cut 100 Hz narrow", 100.0, 8.0, -12.0},
    {"boost 10 kHz wide", 10000.0, 0.5, 12.0}, {"small cut 250 Hz", 250.0, 2.0, -0.5},
    {"boost 20 Hz", 20.0, 0.7, 3.0},
};

// Slope 6 is passed but has no effect on equaliser types, as SlopeDoesNotLimitEqualiserTypes
// checks.
TEST(FilterParametric, GainAtCentreIsTheRequestedGain_FlatAtDcAndNyquist)
{
    for (double rate : kRates) {
        FilterCalculator calc = AtRate(rate);
        for (const EqCase& c : kEqCases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate));
            Design d = Make(calc, FILTER_PARAMETRIC, c.frequency, c.q, c.gainDb, 6);
            ASSERT_NE(d.sections, nullptr);
            ASSERT_EQ(d.count, 1u);
            // The expected gain is rounded through float because GetBiquads receives its gain as a
            // float, so the 1e-6 dB tolerance is not spent on that rounding.
            EXPECT_NEAR(Db(Response(d, c.frequency, rate)), static_cast<float>(c.gainDb), 1e-6);
            // z1 = ±1 at DC and at Nyquist; the peak returns to 0 dB at both ends whatever the
            // gain.
            EXPECT_NEAR(Db(Response(d, 0.0, rate)), 0.0, 1e-6);
            EXPECT_NEAR(Db(Response(d, rate / 2.0, rate)), 0.0, 1e-6);
        }
    }
}

TEST(FilterParametric, BoostAndEqualCutCancelEverywhere)
{
    // A wrong placement of A in the cookbook terms keeps the centre gain but breaks this.
    FilterCalculator calc = AtRate(48000.0);
    for (const EqCase& c : kEqCases) {
        SCOPED_TRACE(c.name);
        Design boost = Make(calc, FILTER_PARAMETRIC, c.frequency, c.q, c.gainDb, 12);
        Design cut = Make(calc, FILTER_PARAMETRIC, c.frequency, c.q, -c.gainDb, 12);
        for (double f : {31.5, 440.0, 1234.0, 8000.0, 19000.0}) {
            // Replacing A by 1/A turns the analog peak into its own reciprocal, so the product of
            // the two cascades must have magnitude 1 at every tested frequency, not just at the
            // centre.
            EXPECT_NEAR(std::abs(Response(boost, f, 48000.0) * Response(cut, f, 48000.0)), 1.0, 1e-9)
                << f << " Hz";
        }
    }
}

TEST(FilterEqualiser, ResponseFollowsTheAnalogPrototypeAtEveryFrequency)
{
    // Centre gain and plateaus do not depend on Q; the shape between them does.
    const struct {
        int type;
        EqShape shape;
    } shapes[] = {{FILTER_PARAMETRIC, EqShape::Peak},
                  {FILTER_LOW_SHELF, EqShape::LowShelf},
                  {FILTER_HIGH_SHELF, EqShape::HighShelf}};
    for (double rate : kRates) {
        FilterCalculator calc = AtRate(rate);
        for (const auto& sh : shapes) {
            for (const EqCase& c : kEqCases) {
                SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(sh.type) + " at " +
                             std::to_string(rate));
                Design d = Make(calc, static_cast<float>(sh.type), c.frequency, c.q, c.gainDb, 0);
                ASSERT_NE(d.sections, nullptr);
                // f0, q and g go through float for the same reason as the requested gain: the
                // prototype must see the values the design actually received.
                const double f0 = static_cast<float>(c.frequency);
                const double q = static_cast<float>(c.q);
                const double g = static_cast<float>(c.gainDb);
                // With f0 = 10 kHz, the point f0 * 3 = 30 kHz is skipped at 44100 and 48000 but
                // tested at 96000 and 192000.
                for (double f : {f0 / 3.0, f0 / 1.2, f0 * 1.2, f0 * 3.0, 18000.0}) {
                    // At or above Nyquist the tangent in AnalogEq reaches its pole or folds back,
                    // so those points are left out.
                    if (f >= rate / 2.0)
                        continue;
                    // Matching the prototype at frequencies either side of f0 checks the
                    // Q-dependent shape that the centre-gain and plateau tests cannot see.
                    EXPECT_NEAR(Db(Response(d, f, rate)), Db(AnalogEq(sh.shape, f, f0, q, g, rate)), 1e-6)
                        << f << " Hz";
                }
            }
        }
    }
}

// Checks raw RBJ-style coefficients with a0 not scaled to 1, so SectionResponse and any consumer
// must divide by a0 themselves.
TEST(FilterParametric, CoefficientsAreLeftUnnormalised)
{
    FilterCalculator calc;  // the starting rate is 48000 Hz
    Design d = Make(calc, FILTER_PARAMETRIC, 1000.0f, 1.0f, 6.0f, 0.0f);
    ASSERT_NE(d.sections, nullptr);
    // 6 dB / 40 = 0.15, so A = 10^0.15.
    const double A = std::pow(10.0, 0.15);
    // w0 = 2π·1000/48000 = 2π/48, and Q = 1 makes alpha = sin(w0)/2.
    const double alpha = std::sin(2.0 * kPi / 48.0) / 2.0;
    const double c = std::cos(2.0 * kPi / 48.0);
    EXPECT_NEAR(d.sections[0].b0, 1.0 + alpha * A, 1e-12);
    EXPECT_NEAR(d.sections[0].b1, -2.0 * c, 1e-12);
    EXPECT_NEAR(d.sections[0].b2, 1.0 - alpha * A, 1e-12);
    EXPECT_NEAR(d.sections[0].a0, 1.0 + alpha / A, 1e-12);
    EXPECT_NEAR(d.sections[0].a2, 1.0 - alpha / A, 1e-12);
    // Exact equality: both a1 and b1 come out as -2·cos(w0) with no separate rounding between
    // them.
    EXPECT_EQ(d.sections[0].a1, d.sections[0].b1);
}

TEST(FilterShelving, PlateausAndHalfGainAtTheCorner)
{
    for (double rate : kRates) {
        FilterCalculator calc = AtRate(rate);
        for (const EqCase& c : kEqCases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate));
            const double gain = static_cast<float>(c.gainDb);
            Design low = Make(calc, FILTER_LOW_SHELF, c.frequency, c.q, c.gainDb, 0);
            ASSERT_NE(low.sections, nullptr);
            ASSERT_EQ(low.count, 1u);
            EXPECT_NEAR(Db(Response(low, 0.0, rate)), gain, 1e-6);
            EXPECT_NEAR(Db(Response(low, rate / 2.0, rate)), 0.0, 1e-6);
            // At s = j the shelf numerator and denominator both have magnitude |(A-1) + jr|, so
            // |H| = A, which is half the gain in dB. Example: 6 dB gives 3 dB at the corner.
            EXPECT_NEAR(Db(Response(low, c.frequency, rate)), gain / 2.0, 1e-6);

            Design high = Make(calc, FILTER_HIGH_SHELF, c.frequency, c.q, c.gainDb, 0);
            ASSERT_NE(high.sections, nullptr);
            ASSERT_EQ(high.count, 1u);
            EXPECT_NEAR(Db(Response(high, 0.0, rate)), 0.0, 1e-6);
            EXPECT_NEAR(Db(Response(high, rate / 2.0, rate)), gain, 1e-6);
            EXPECT_NEAR(Db(Response(high, c.frequency, rate)), gain / 2.0, 1e-6);
        }
    }
}

// A zero-gain equaliser must be an exact pass-through, even with frequency or Q of zero, negative
// values, or a frequency above the 48 kHz Nyquist of this rate.
TEST(FilterEqualiser, ZeroGainIsAnIdentityWhateverFrequencyAndQ)
{
    FilterCalculator calc = AtRate(96000.0);
    const struct {
        float frequency;
        float q;
    } odd[] = {{1000.0f, 1.0f}, {0.0f, 0.0f}, {50000.0f, 0.0f}, {-20.0f, -3.0f}};
    for (int type : {FILTER_PARAMETRIC, FILTER_LOW_SHELF, FILTER_HIGH_SHELF}) {
        for (const auto& o : odd) {
            SCOPED_TRACE("type " + std::to_string(type) + " f " + std::to_string(o.frequency) + " q " +
                         std::to_string(o.q));
            // Slope 12 is also passed, to show that the slope cannot turn an equaliser into a
            // two-section design.
            Design d = Make(calc, static_cast<float>(type), o.frequency, o.q, 0.0f, 12.0f);
            ASSERT_NE(d.sections, nullptr);
            EXPECT_EQ(d.count, 1u);
            EXPECT_TRUE(IsIdentity(d.sections[0]));
        }
    }
}

TEST(FilterEqualiser, SlopeDoesNotLimitEqualiserTypes)
{
    FilterCalculator calc;
    for (int type : {FILTER_PARAMETRIC, FILTER_LOW_SHELF, FILTER_HIGH_SHELF}) {
        // Includes zero, a negative slope and values no pass filter accepts; equaliser types still
        // return one section.
        for (float slope : {0.0f, 7.0f, -12.0f, 100.0f}) {
            Design d = Make(calc, static_cast<float>(type), 1000.0f, 1.0f, 6.0f, slope);
            EXPECT_NE(d.sections, nullptr) << "type " << type << " slope " << slope;
            EXPECT_EQ(d.count, 1u);
        }
    }
}

// One pass-filter design as requested (type and slope in dB per octave) and the textbook response
// it must match.
struct PassCase {
    const char* name;
    int type;
    bool highPass;
    float slope;
    int order;          // of the Butterworth the response follows
    bool squared;       // Linkwitz-Riley: the square of that Butterworth
    // The number of sections GetBiquads reports, which is one per 12 dB/octave, rounded up.
    unsigned sections;  // count reported
};

const PassCase kPassCases[] = {
    {"Butterworth LP 6", FILTER_LP_BUTTERWORTH, false, 6, 1, false, 1},
    {"Butterworth LP 12", FILTER_LP_BUTTERWORTH, false, 12, 2, false, 1},
    {"Butterworth LP 18", FILTER_LP_BUTTERWORTH, false, 18, 3, false, 2},
    {"Butterworth LP 24", FILTER_LP_BUTTERWORTH, false, 24, 4, false, 2},
    {"Butterworth HP 6", FILTER_HP_BUTTERWORTH, true, 6, 1, false, 1},
    {"Butterworth HP 12", FILTER_HP_BUTTERWORTH, true, 12, 2, false, 1},
    {"Butterworth HP 18", FILTER_HP_BUTTERWORTH, true, 18, 3, false, 2},
    {"Butterworth HP 24", FILTER_HP_BUTTERWORTH, true, 24, 4, false, 2},
    {"Linkwitz-Riley LP 12", FILTER_LP_LINKWITZ, false, 12, 1, true, 1},
    {"Linkwitz-Riley LP 24", FILTER_LP_LINKWITZ, false, 24, 2, true, 2},
    {"Linkwitz-Riley HP 12", FILTER_HP_LINKWITZ, true, 12, 1, true, 1},
    {"Linkwitz-Riley HP 24", FILTER_HP_LINKWITZ, true, 24, 2, true, 2},
    {"inverted Butterworth LP 18", FILTER_LP_BUTTERWORTH_INV, false, 18, 3, false, 2},
    {"inverted Linkwitz-Riley LP 24", FILTER_LP_LINKWITZ_INV, false, 24, 2, true, 2},
};

TEST(FilterPass, MagnitudeFollowsTheTextbookResponse)
{
    const double cutoffs[] = {80.0, 1000.0, 5000.0};
    for (double rate : kRates) {
        FilterCalculator calc = AtRate(rate);
        for (const PassCase& c : kPassCases) {
            for (double fc : cutoffs) {
                SCOPED_TRACE(std::string(c.name) + " fc " + std::to_string(fc) + " at " +
                             std::to_string(rate));
                // Q 0.7 and gain 0 are passed, and Butterworth designs ignore both.
                Design d =
                    Make(calc, static_cast<float>(c.type), static_cast<float>(fc), 0.7f, 0.0f, c.slope);
                ASSERT_NE(d.sections, nullptr);
                ASSERT_EQ(d.count, c.sections);
                for (double f : {fc / 8.0, fc / 2.0, fc, fc * 1.5, fc * 2.0, fc * 4.0}) {
                    if (f >= rate / 2.0)
                        continue;
                    double expected = ButterworthPower(c.highPass, c.order, f, fc, rate);
                    // The Butterworth magnitude is the square root of its power. Linkwitz-Riley is
                    // that Butterworth magnitude squared, which is the power itself. At fc this
                    // gives 0.7071 and 0.5 respectively.
                    expected = c.squared ? expected : std::sqrt(expected);
                    EXPECT_NEAR(std::abs(Response(d, f, rate)), expected, 1e-9) << f << " Hz";
                }
            }
        }
    }
}

TEST(FilterPass, CutOffLevelIsMinus3dBButterworthAndMinus6dBLinkwitzRiley)
{
    for (double rate : kRates) {
        FilterCalculator calc = AtRate(rate);
        for (const PassCase& c : kPassCases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate));
            Design d = Make(calc, static_cast<float>(c.type), 2000.0f, 1.0f, 0.0f, c.slope);
            ASSERT_NE(d.sections, nullptr);
            // 10·log10(0.5) = -3.0103 dB and 20·log10(0.5) = -6.0206 dB, following the pass-band
            // magnitudes at the cut-off.
            EXPECT_NEAR(Db(Response(d, 2000.0, rate)), c.squared ? -6.0206 : -3.0103, 1e-4);
        }
    }
}

TEST(FilterPass, PassBandIsUnityAndStopBandEndsInAZero)
{
    for (double rate : kRates) {
        FilterCalculator calc = AtRate(rate);
        for (const PassCase& c : kPassCases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate));
            Design d = Make(calc, static_cast<float>(c.type), 500.0f, 1.0f, 0.0f, c.slope);
            ASSERT_NE(d.sections, nullptr);
            const double dc = std::abs(Response(d, 0.0, rate));
            const double nyquist = std::abs(Response(d, rate / 2.0, rate));
            // The pass band is unity at DC for a low pass and at Nyquist for a high pass; the
            // opposite end must be an exact zero, within 1e-9.
            EXPECT_NEAR(c.highPass ? nyquist : dc, 1.0, 1e-9);
            EXPECT_NEAR(c.highPass ? dc : nyquist, 0.0, 1e-9);
        }
    }
}

TEST(FilterPass, SlopeSetsTheRollOffPerOctave)
{
    // Far below Nyquist the octave from 16 fc to 32 fc falls by the slope (within the
    // Butterworth approach to its asymptote).
    FilterCalculator calc = AtRate(192000.0);
    for (const PassCase& c : kPassCases) {
        // Only low passes are measured here, because a high pass has its stop band below its
        // cut-off.
        if (c.highPass)
            continue;
        SCOPED_TRACE(c.name);
        Design d = Make(calc, static_cast<float>(c.type), 100.0f, 1.0f, 0.0f, c.slope);
        ASSERT_NE(d.sections, nullptr);
        // At 192 kHz the octave from 1.6 kHz to 3.2 kHz lies far enough below Nyquist that warping
        // barely affects it. Each order adds about 6 dB: an order-2 Linkwitz-Riley squared drops
        // about 24 dB.
        const double drop = Db(Response(d, 1600.0, 192000.0)) - Db(Response(d, 3200.0, 192000.0));
        EXPECT_NEAR(drop, c.slope, 0.2);
    }
}

TEST(FilterPass, ButterworthIgnoresQ)
{
    FilterCalculator calc;
    for (int type : {FILTER_LP_BUTTERWORTH, FILTER_HP_BUTTERWORTH}) {
        for (float slope : {6.0f, 12.0f, 18.0f, 24.0f}) {
            Design a = Make(calc, static_cast<float>(type), 300.0f, 0.5f, 0.0f, slope);
            // Q and gain both differ from the first design, so any dependence on either changes
            // the coefficients.
            Design b = Make(calc, static_cast<float>(type), 300.0f, 10.0f, -6.0f, slope);
            ASSERT_NE(a.sections, nullptr);
            ASSERT_NE(b.sections, nullptr);
            ASSERT_EQ(a.count, b.count);
            // Both allocated sections are compared even when count is 1, so the unused second
            // section must match as well.
            for (unsigned i = 0; i < 2; ++i)
                ExpectSameCoefficients(a.sections[i], b.sections[i]);
        }
    }
}

TEST(FilterPass, OneSectionDesignsLeaveAnIdentitySecondSection)
{
    FilterCalculator calc;
    const struct {
        int type;
        float slope;
    } oneSection[] = {{FILTER_LP_BUTTERWORTH, 6},      {FILTER_LP_BUTTERWORTH, 12},
                      {FILTER_HP_BUTTERWORTH, 6},      {FILTER_HP_BUTTERWORTH, 12},
                      {FILTER_LP_LINKWITZ, 12},        {FILTER_HP_LINKWITZ, 12},
                      {FILTER_LP_BUTTERWORTH_INV, 12}, {FILTER_LP_LINKWITZ_INV, 12}};
    for (const auto& o : oneSection) {
        SCOPED_TRACE("type " + std::to_string(o.type) + " slope " + std::to_string(o.slope));
        Design d = Make(calc, static_cast<float>(o.type), 1000.0f, 1.0f, 0.0f, o.slope);
        ASSERT_NE(d.sections, nullptr);
        EXPECT_EQ(d.count, 1u);
        // Index 1 is read past count; that second section must exist and be written exactly as an
        // identity.
        EXPECT_TRUE(IsIdentity(d.sections[1]));
    }
}

TEST(FilterPass, LinkwitzRiley24IsTwoCopiesOfTheButterworth12Section)
{
    FilterCalculator calc = AtRate(44100.0);
    const struct {
        int lr;
        int bw;
    } pairs[] = {{FILTER_LP_LINKWITZ, FILTER_LP_BUTTERWORTH}, {FILTER_HP_LINKWITZ, FILTER_HP_BUTTERWORTH}};
    for (const auto& p : pairs) {
        Design lr = Make(calc, static_cast<float>(p.lr), 700.0f, 1.0f, 0.0f, 24.0f);
        Design bw = Make(calc, static_cast<float>(p.bw), 700.0f, 1.0f, 0.0f, 12.0f);
        ASSERT_NE(lr.sections, nullptr);
        ASSERT_NE(bw.sections, nullptr);
        EXPECT_EQ(lr.count, 2u);
        // Both sections equal the single Butterworth 12 section; squaring that response is what
        // gives the Linkwitz-Riley 24 magnitude.
        ExpectSameCoefficients(lr.sections[0], bw.sections[0]);
        ExpectSameCoefficients(lr.sections[1], bw.sections[0]);
    }
}

TEST(FilterPass, LinkwitzRileyPairsSumFlat)
{
    // The crossover property: 24 dB low and high pass add to an all-pass; at 12 dB the low
    // pass must be inverted for that.
    for (double rate : kRates) {
        FilterCalculator calc = AtRate(rate);
        const struct {
            int lowType;
            float slope;
        } pairs[] = {{FILTER_LP_LINKWITZ, 24.0f}, {FILTER_LP_LINKWITZ_INV, 12.0f}};
        for (const auto& p : pairs) {
            SCOPED_TRACE("low type " + std::to_string(p.lowType) + " at " + std::to_string(rate));
            Design low = Make(calc, static_cast<float>(p.lowType), 1200.0f, 1.0f, 0.0f, p.slope);
            Design high = Make(calc, static_cast<float>(FILTER_HP_LINKWITZ), 1200.0f, 1.0f, 0.0f, p.slope);
            ASSERT_NE(low.sections, nullptr);
            ASSERT_NE(high.sections, nullptr);
            for (double f : {20.0, 300.0, 1200.0, 4000.0, 15000.0}) {
                // The complex sum, not the sum of magnitudes: each filter is about 0.5 at the
                // crossover, and the sum reaches magnitude 1 only if their phases agree.
                EXPECT_NEAR(std::abs(Response(low, f, rate) + Response(high, f, rate)), 1.0, 1e-9)
                    << f << " Hz";
            }
        }
    }
}

TEST(FilterInversion, OnlyTheFirstSectionIsNegated)
{
    // A rate outside kRates, to check that inversion does not depend on the usual rates.
    FilterCalculator calc = AtRate(88200.0);
    const struct {
        int inverted;
        int plain;
        float slope;
    } cases[] = {{FILTER_LP_BUTTERWORTH_INV, FILTER_LP_BUTTERWORTH, 6},
                 {FILTER_LP_BUTTERWORTH_INV, FILTER_LP_BUTTERWORTH, 12},
                 {FILTER_LP_BUTTERWORTH_INV, FILTER_LP_BUTTERWORTH, 18},
                 {FILTER_LP_BUTTERWORTH_INV, FILTER_LP_BUTTERWORTH, 24},
                 {FILTER_LP_LINKWITZ_INV, FILTER_LP_LINKWITZ, 12},
                 {FILTER_LP_LINKWITZ_INV, FILTER_LP_LINKWITZ, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.inverted) + " slope " + std::to_string(c.slope));
        Design inv = Make(calc, static_cast<float>(c.inverted), 2500.0f, 1.0f, 0.0f, c.slope);
        Design plain = Make(calc, static_cast<float>(c.plain), 2500.0f, 1.0f, 0.0f, c.slope);
        ASSERT_NE(inv.sections, nullptr);
        ASSERT_NE(plain.sections, nullptr);
        ASSERT_EQ(inv.count, plain.count);
        const Biquad& i0 = inv.sections[0];
        const Biquad& p0 = plain.sections[0];
        // Exact equality holds because negation changes only the sign bit; only the numerator is
        // negated, and the denominator and poles stay the same.
        EXPECT_EQ(i0.b0, -p0.b0);
        EXPECT_EQ(i0.b1, -p0.b1);
        EXPECT_EQ(i0.b2, -p0.b2);
        EXPECT_EQ(i0.a0, p0.a0);
        EXPECT_EQ(i0.a1, p0.a1);
        EXPECT_EQ(i0.a2, p0.a2);
        ExpectSameCoefficients(inv.sections[1], plain.sections[1]);
        // The cascade as a whole is the plain design with its polarity turned.
        for (double f : {100.0, 2500.0, 9000.0}) {
            const auto hi = Response(inv, f, 88200.0);
            const auto hp = Response(plain, f, 88200.0);
            // hi + hp near zero means the inverted cascade equals the plain one negated at each
            // frequency.
            EXPECT_NEAR(std::abs(hi + hp), 0.0, 1e-12) << f << " Hz";
        }
    }
}

TEST(FilterInversion, TwoSectionCascadeIsInvertedOnce)
{
    // Negating both sections would cancel out; against the Linkwitz-Riley high pass of the same
    // slope the inverted low pass then leaves a null at the crossover.
    FilterCalculator calc;
    // The default calculator runs at 48000 Hz, the rate these responses are evaluated at.
    Design low = Make(calc, FILTER_LP_LINKWITZ_INV, 800.0f, 1.0f, 0.0f, 24.0f);
    Design high = Make(calc, FILTER_HP_LINKWITZ, 800.0f, 1.0f, 0.0f, 24.0f);
    ASSERT_NE(low.sections, nullptr);
    ASSERT_NE(high.sections, nullptr);
    ASSERT_EQ(low.count, 2u);
    // The plain pair sums to magnitude 1, as LinkwitzRileyPairsSumFlat checks; with the low pass
    // negated once, the two in-phase halves at 800 Hz subtract to zero.
    EXPECT_LT(std::abs(Response(low, 800.0, 48000.0) + Response(high, 800.0, 48000.0)), 1e-9);
}

TEST(FilterErrors, UnknownTypeReturnsNullAndLeavesCount)
{
    FilterCalculator calc;
    // Covers values that truncate to an unknown code, codes between known ones, huge values, NaN
    // and infinity.
    const float types[] = {0.0f,    7.9f,     33.0f, 41.0f,    50.0f, -8.0f,
                           1.0e30f, -1.0e30f, NAN,   INFINITY, 9.0f,  47.0f};
    for (float type : types) {
        unsigned count = 77;
        Biquad* bq = calc.GetBiquads(type, 1000.0f, 1.0f, 6.0f, 12.0f, count);
        EXPECT_EQ(bq, nullptr) << "type " << type;
        // On an unknown type the count argument is left untouched, unlike a bad slope, which sets
        // it to 0.
        EXPECT_EQ(count, 77u) << "type " << type;
        // delete[] on a null pointer does nothing; it frees the result only if the call did
        // allocate.
        delete[] bq;
    }
}

TEST(FilterErrors, TypeArgumentIsTruncated)
{
    FilterCalculator calc;
    const struct {
        float given;
        int code;
    } cases[] = {{8.9f, FILTER_PARAMETRIC},
                 {16.5f, FILTER_LOW_SHELF},
                 {32.99f, FILTER_LP_BUTTERWORTH},
                 {49.5f, FILTER_LP_LINKWITZ_INV}};
    for (const auto& c : cases) {
        // Each fractional type must give the same design as the integer it truncates to, for
        // example 8.9 and FILTER_PARAMETRIC.
        Design a = Make(calc, c.given, 1500.0f, 2.0f, 4.0f, 24.0f);
        Design b = Make(calc, static_cast<float>(c.code), 1500.0f, 2.0f, 4.0f, 24.0f);
        ASSERT_NE(a.sections, nullptr) << c.given;
        ASSERT_NE(b.sections, nullptr) << c.code;
        ASSERT_EQ(a.count, b.count);
        for (unsigned i = 0; i < a.count; ++i)
            ExpectSameCoefficients(a.sections[i], b.sections[i]);
    }
}

TEST(FilterErrors, SlopeOutsideTheDesignReturnsNullWithCountZero)
{
    FilterCalculator calc;
    const struct {
        int type;
        float slope;
    } cases[] = {{FILTER_LP_BUTTERWORTH, 0},   {FILTER_LP_BUTTERWORTH, 30},     {FILTER_HP_BUTTERWORTH, 3},
                 {FILTER_HP_BUTTERWORTH, -12}, {FILTER_LP_BUTTERWORTH_INV, 36}, {FILTER_LP_LINKWITZ, 6},
                 {FILTER_LP_LINKWITZ, 18},     {FILTER_HP_LINKWITZ, 6},         {FILTER_HP_LINKWITZ, 48},
                 {FILTER_LP_LINKWITZ_INV, 18}, {FILTER_LP_LINKWITZ, NAN}};
    for (const auto& c : cases) {
        unsigned count = 77;
        Biquad* bq = calc.GetBiquads(static_cast<float>(c.type), 1000.0f, 1.0f, 0.0f, c.slope, count);
        EXPECT_EQ(bq, nullptr) << "type " << c.type << " slope " << c.slope;
        // A bad slope for a known type sets count to 0 and returns null, so a caller can tell it
        // apart from an unknown type.
        EXPECT_EQ(count, 0u) << "type " << c.type << " slope " << c.slope;
        delete[] bq;
    }
}

TEST(FilterErrors, DesignsWriteNoSectionForASlopeTheyDoNotOffer)
{
    FilterCalculator calc;
    // Non-zero sentinel values make any write to the sections visible; spare is set as well,
    // though ExpectSameCoefficients does not compare it.
    Biquad sentinel;
    sentinel.b0 = 7.0;
    sentinel.a2 = -7.0;
    sentinel.spare = 3.0;
    using Fn = bool (FilterCalculator::*)(double, double, double, Biquad*, Biquad*, unsigned&) const;
    for (Fn fn :
         {static_cast<Fn>(&FilterCalculator::LPFWeights), static_cast<Fn>(&FilterCalculator::HPFWeights)}) {
        Biquad first = sentinel;
        Biquad second = sentinel;
        // Starts at 2 so that the reset to 0 on failure can be seen.
        unsigned count = 2;
        EXPECT_FALSE((calc.*fn)(1000.0, 0.7, 15.0, &first, &second, count));
        EXPECT_EQ(count, 0u);
        ExpectSameCoefficients(first, sentinel);
        ExpectSameCoefficients(second, sentinel);
    }
    Biquad first = sentinel;
    Biquad second = sentinel;
    unsigned count = 2;
    EXPECT_FALSE(calc.linkwitzRileyLPF(1000.0, 18.0, &first, &second, count));
    EXPECT_EQ(count, 0u);
    ExpectSameCoefficients(first, sentinel);
    // first and second still hold the sentinel from the previous checks, and count is not reset
    // before this call.
    EXPECT_FALSE(calc.linkwitzRileyHPF(1000.0, 6.0, &first, &second, count));
    ExpectSameCoefficients(second, sentinel);
}

TEST(FilterRate, StartsAt48000AndFollowsTheRateSet)
{
    FilterCalculator fresh;
    EXPECT_EQ(fresh.GetSampleRate(), 48000.0);
    Design d = Make(fresh, FILTER_LP_BUTTERWORTH, 1000.0f, 1.0f, 0.0f, 12.0f);
    ASSERT_NE(d.sections, nullptr);
    EXPECT_NEAR(Db(Response(d, 1000.0, 48000.0)), -3.0103, 1e-4);

    // Designed at 96000 the same corner lands at 1000 Hz of 96000, not of 48000.
    fresh.SetSampleRate(96000.0);
    Design e = Make(fresh, FILTER_LP_BUTTERWORTH, 1000.0f, 1.0f, 0.0f, 12.0f);
    ASSERT_NE(e.sections, nullptr);
    EXPECT_NEAR(Db(Response(e, 1000.0, 96000.0)), -3.0103, 1e-4);
    // Evaluated as if at 48000, 1000 Hz corresponds to 2000 Hz of the 96000 design, where an
    // order-2 Butterworth is about -12 dB, far from -3.
    EXPECT_GT(std::abs(Db(Response(e, 1000.0, 48000.0)) + 3.0103), 0.5);
}

TEST(FilterRecord, SpareValueIsNeverWritten)
{
    FilterCalculator calc;
    // Codes below 32 return one allocated section and the rest return two, so the loop reads only
    // allocated records.
    for (int type : {8, 16, 24, 32, 34, 40, 42, 48, 49}) {
        Design d = Make(calc, static_cast<float>(type), 900.0f, 1.0f, 3.0f, 24.0f);
        ASSERT_NE(d.sections, nullptr);
        const unsigned allocated = type < 32 ? 1 : 2;
        for (unsigned i = 0; i < allocated; ++i)
            EXPECT_EQ(d.sections[i].spare, 0.0) << "type " << type;
    }
}

}  // namespace
