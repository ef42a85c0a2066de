/*
 * Designs biquad sections from the angle 2π·frequency/m_dSampleRate. GetBiquads maps the type to a
 * code, allocates one section for peaking and shelving and two for every crossover, and calls the
 * matching design, which sets count to the sections it needs and fills an unneeded one with an
 * identity. Butterworth orders cascade first- and second-order sections normalised to a0 = 1;
 * Linkwitz-Riley squares the Butterworth of half the slope. A refused design frees the array
 * before null is returned.
 */
#include "shared/FilterCalculator.h"

#include <cmath>
#include <new>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// 1/(2Q) of the second-order Butterworth sections.
constexpr double kButterworth2 = 0.7071067811865476;
// Third order: the complex pole pair has Q = 1, so 1/(2Q) = 0.5.
constexpr double kButterworth3 = 0.5;
// Fourth order: Q ≈ 0.5412 and 1.3066, so 1/(2Q) ≈ 0.9239 and 0.3827.
constexpr double kButterworth4a = 0.9238795325112867;
constexpr double kButterworth4b = 0.38268343236508984;

// H(z) = 1: written for exactly 0 dB and for a second section the order does not need.
void SetIdentity(Biquad* bq)
{
    bq->b0 = 1.0;
    bq->b1 = 0.0;
    bq->b2 = 0.0;
    bq->a0 = 1.0;
    bq->a1 = 0.0;
    bq->a2 = 0.0;
}

// The six coefficients; the spare value stays the caller's.
void CopyCoefficients(const Biquad& from, Biquad* to)
{
    to->b0 = from.b0;
    to->b1 = from.b1;
    to->b2 = from.b2;
    to->a0 = from.a0;
    to->a1 = from.a1;
    to->a2 = from.a2;
}

// First-order section normalised to a0 = 1; s, c are sin and cos of the cut-off angle.
void FirstOrder(bool highPass, double s, double c, Biquad* bq)
{
    // k = cos w / (1 + sin w) equals (1 - tan(w/2)) / (1 + tan(w/2)), the section's pole; the
    // low-pass gain at DC and the high-pass gain at half the rate are both exactly 1. Example: w =
    // π/2 (12 kHz at 48 kHz) gives k = 0 and low-pass b0 = b1 = 0.5.
    const double k = c / (1.0 + s);
    if (highPass) {
        bq->b0 = (1.0 + k) / 2.0;
        bq->b1 = -bq->b0;
    } else {
        bq->b0 = (1.0 - k) / 2.0;
        bq->b1 = bq->b0;
    }
    bq->b2 = 0.0;
    bq->a0 = 1.0;
    bq->a1 = -k;
    bq->a2 = 0.0;
}

// Second-order section normalised to a0 = 1; m = 1/(2Q).
void SecondOrder(bool highPass, double s, double c, double m, Biquad* bq)
{
    // With α = s·m, r = (1 - α)/(1 + α) is the normalised a2 and h = (1 + r)/2 = 1/(1 + α) divides
    // the other terms by a0. Example: m = 0.7071 and w = π/2 give r ≈ 0.1716, h ≈ 0.5858, a1 = 0,
    // low-pass b1 ≈ 0.5858 and b0 = b2 ≈ 0.2929.
    const double r = (1.0 - s * m) / (1.0 + s * m);
    const double h = (1.0 + r) / 2.0;
    if (highPass) {
        bq->b1 = -h * (1.0 + c);
        bq->b0 = h * (1.0 + c) / 2.0;
    } else {
        // b0 + b1 + b2 = 2h(1 - c) equals the denominator sum 1 - 2ch + r at z = 1, so the
        // low-pass gain at DC is exactly 1.
        bq->b1 = h * (1.0 - c);
        bq->b0 = bq->b1 / 2.0;
    }
    bq->b2 = bq->b0;
    bq->a0 = 1.0;
    bq->a1 = -2.0 * c * h;
    bq->a2 = r;
}

// The integer part of a type argument, or 0 (no design) where the conversion is undefined.
int TypeCode(float type)
{
    // Converting NaN or a value outside the int range to int is undefined; 0 matches no filter
    // code, so GetBiquads returns null. A fraction is dropped: 32.7 gives 32.
    if (!std::isfinite(type) || std::fabs(type) >= 1.0e9f)
        return 0;
    return static_cast<int>(type);
}

// The terms both shelving designs share; frequency as a fraction of the sample rate.
struct SShelfTerms {
    double c;   // cos(w)
    double A;   // amplitude, 10^(gain/40)
    double ra;  // 2 sqrt(A) alpha
};

// relFrequency is frequency / rate, so 1 kHz at 48 kHz gives w ≈ 0.1309; +6 dB gives A ≈ 1.4125.
SShelfTerms ShelfTerms(double relFrequency, double q, double gainDb)
{
    const double w = kTwoPi * relFrequency;
    const double A = std::pow(10.0, gainDb / 40.0);
    const double alpha = std::sin(w) / (2.0 * q);
    return {std::cos(w), A, 2.0 * std::sqrt(A) * alpha};
}

}  // namespace

Biquad* FilterCalculator::GetBiquads(float type, float frequency, float q, float gainDb, float slope,
                                     unsigned& count) const
{
    const int code = TypeCode(type);
    unsigned allocated = 0;
    // The section count follows the type alone; crossovers get two so every slope fits. An unknown
    // code returns before count is touched.
    switch (code) {
    case FILTER_PARAMETRIC:
    case FILTER_LOW_SHELF:
    case FILTER_HIGH_SHELF: allocated = 1; break;
    case FILTER_LP_BUTTERWORTH:
    case FILTER_LP_LINKWITZ:
    case FILTER_HP_BUTTERWORTH:
    case FILTER_HP_LINKWITZ:
    case FILTER_LP_BUTTERWORTH_INV:
    case FILTER_LP_LINKWITZ_INV: allocated = 2; break;
    default: return nullptr;
    }

    Biquad* bq = new (std::nothrow) Biquad[allocated];
    if (bq == nullptr) {
        count = 0;
        return nullptr;
    }
    count = allocated;

    const double f = frequency;
    const double qd = q;
    const double g = gainDb;
    const double sl = slope;
    bool designed = true;
    switch (code) {
    case FILTER_PARAMETRIC: calculateParametricEqWeights(f, qd, g, bq); break;
    case FILTER_LOW_SHELF: shelvingLowWeights(f, qd, g, bq); break;
    case FILTER_HIGH_SHELF: shelvingHighWeights(f, qd, g, bq); break;
    case FILTER_LP_BUTTERWORTH:
    case FILTER_LP_BUTTERWORTH_INV: designed = LPFWeights(f, qd, sl, &bq[0], &bq[1], count); break;
    case FILTER_HP_BUTTERWORTH: designed = HPFWeights(f, qd, sl, &bq[0], &bq[1], count); break;
    case FILTER_LP_LINKWITZ:
    case FILTER_LP_LINKWITZ_INV: designed = linkwitzRileyLPF(f, sl, &bq[0], &bq[1], count); break;
    case FILTER_HP_LINKWITZ: designed = linkwitzRileyHPF(f, sl, &bq[0], &bq[1], count); break;
    }
    // The Butterworth and Linkwitz-Riley designs refuse slopes they do not offer and have already
    // set count to 0.
    if (!designed) {
        delete[] bq;
        count = 0;
        return nullptr;
    }

    // Only the first section is negated: the cascade then inverts once. The second section
    // stays as the non-inverted design has it.
    if ((code == FILTER_LP_BUTTERWORTH_INV || code == FILTER_LP_LINKWITZ_INV) && count >= 1) {
        bq[0].b0 = -bq[0].b0;
        bq[0].b1 = -bq[0].b1;
        bq[0].b2 = -bq[0].b2;
    }
    return bq;
}

void FilterCalculator::calculateParametricEqWeights(double frequency, double q, double gainDb,
                                                    Biquad* out) const
{
    if (out == nullptr)
        return;
    // At exactly 0 dB, A = 1 would give a numerator equal to the denominator but not 1, so the
    // plain identity is written instead.
    if (gainDb == 0.0) {
        SetIdentity(out);
        return;
    }
    const double w = kTwoPi * frequency / m_dSampleRate;
    const double s = std::sin(w);
    const double c = std::cos(w);
    const double A = std::pow(10.0, gainDb / 40.0);
    const double alpha = s / (2.0 * q);
    out->b0 = 1.0 + alpha * A;
    out->b1 = -2.0 * c;
    out->b2 = 1.0 - alpha * A;
    out->a0 = 1.0 + alpha / A;
    out->a1 = -2.0 * c;
    out->a2 = 1.0 - alpha / A;
}

void FilterCalculator::shelvingLowWeights(double frequency, double q, double gainDb, Biquad* out) const
{
    if (out == nullptr)
        return;
    if (gainDb == 0.0) {
        SetIdentity(out);
        return;
    }
    const SShelfTerms t = ShelfTerms(frequency / m_dSampleRate, q, gainDb);
    const double c = t.c, A = t.A, ra = t.ra;
    out->b0 = A * ((A + 1.0) - (A - 1.0) * c + ra);
    out->b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
    out->b2 = A * ((A + 1.0) - (A - 1.0) * c - ra);
    out->a0 = (A + 1.0) + (A - 1.0) * c + ra;
    out->a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
    out->a2 = (A + 1.0) + (A - 1.0) * c - ra;
}

void FilterCalculator::shelvingHighWeights(double frequency, double q, double gainDb, Biquad* out) const
{
    if (out == nullptr)
        return;
    if (gainDb == 0.0) {
        SetIdentity(out);
        return;
    }
    const SShelfTerms t = ShelfTerms(frequency / m_dSampleRate, q, gainDb);
    const double c = t.c, A = t.A, ra = t.ra;
    // The low shelf with c negated and b1, a1 negated, that is z replaced by -z, which mirrors the
    // response about a quarter of the sample rate.
    out->b0 = A * ((A + 1.0) + (A - 1.0) * c + ra);
    out->b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
    out->b2 = A * ((A + 1.0) + (A - 1.0) * c - ra);
    out->a0 = (A + 1.0) - (A - 1.0) * c + ra;
    out->a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
    out->a2 = (A + 1.0) - (A - 1.0) * c - ra;
}

bool FilterCalculator::LPFWeights(double frequency, double /*q*/, double slopeDbPerOctave, Biquad* first,
                                  Biquad* second, unsigned& count) const
{
    return ButterworthWeights(false, frequency, slopeDbPerOctave, first, second, count);
}

bool FilterCalculator::HPFWeights(double frequency, double /*q*/, double slopeDbPerOctave, Biquad* first,
                                  Biquad* second, unsigned& count) const
{
    return ButterworthWeights(true, frequency, slopeDbPerOctave, first, second, count);
}

bool FilterCalculator::linkwitzRileyLPF(double frequency, double slopeDbPerOctave, Biquad* first,
                                        Biquad* second, unsigned& count) const
{
    return LinkwitzRileyWeights(false, frequency, slopeDbPerOctave, first, second, count);
}

bool FilterCalculator::linkwitzRileyHPF(double frequency, double slopeDbPerOctave, Biquad* first,
                                        Biquad* second, unsigned& count) const
{
    return LinkwitzRileyWeights(true, frequency, slopeDbPerOctave, first, second, count);
}

bool FilterCalculator::ButterworthWeights(bool highPass, double frequency, double slope, Biquad* first,
                                          Biquad* second, unsigned& count) const
{
    // Exact comparison: 12.0f passed from GetBiquads matches, 12.5 or 13 fails; the Linkwitz-Riley
    // halves 6 and 12 are always offered.
    const bool known = slope == 6.0 || slope == 12.0 || slope == 18.0 || slope == 24.0;
    if (!known || first == nullptr || second == nullptr) {
        count = 0;
        return false;
    }
    const double w = kTwoPi * frequency / m_dSampleRate;
    const double s = std::sin(w);
    const double c = std::cos(w);
    if (slope == 6.0) {
        FirstOrder(highPass, s, c, first);
        SetIdentity(second);
        count = 1;
    } else if (slope == 12.0) {
        SecondOrder(highPass, s, c, kButterworth2, first);
        SetIdentity(second);
        count = 1;
    } else if (slope == 18.0) {
        FirstOrder(highPass, s, c, first);
        SecondOrder(highPass, s, c, kButterworth3, second);
        count = 2;
    } else {
        SecondOrder(highPass, s, c, kButterworth4a, first);
        SecondOrder(highPass, s, c, kButterworth4b, second);
        count = 2;
    }
    return true;
}

bool FilterCalculator::LinkwitzRileyWeights(bool highPass, double frequency, double slope, Biquad* first,
                                            Biquad* second, unsigned& count) const
{
    if ((slope != 12.0 && slope != 24.0) || first == nullptr || second == nullptr) {
        count = 0;
        return false;
    }
    Biquad half[2];
    unsigned halfCount = 0;
    // The result is not checked: slope / 2 is 6 or 12 and both targets are local, so this call
    // cannot refuse.
    ButterworthWeights(highPass, frequency, slope / 2.0, &half[0], &half[1], halfCount);
    const Biquad& t = half[0];
    if (slope == 12.0) {
        // The square of the first-order section.
        first->b0 = t.b0 * t.b0;
        // (b0 + b1 z^-1)² expanded term by term; a0 is 1, so the squared a0 stays 1.
        first->b1 = 2.0 * t.b0 * t.b1;
        first->b2 = t.b1 * t.b1;
        first->a0 = t.a0 * t.a0;
        first->a1 = 2.0 * t.a0 * t.a1;
        first->a2 = t.a1 * t.a1;
        SetIdentity(second);
        count = 1;
    } else {
        // Half of 24 is 12: the Butterworth design fills half[0] with one second-order section
        // (1/(2Q) = 0.7071) and leaves half[1] an identity, so the two copies cascade that section
        // twice.
        CopyCoefficients(t, first);
        CopyCoefficients(t, second);
        count = 2;
    }
    return true;
}
