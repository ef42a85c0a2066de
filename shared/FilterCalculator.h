#pragma once
// Biquad design for the units' equaliser and crossover filters. The request engine, the
// monitor processing and the speaker-equaliser plot derive from this class and set the design
// rate before they design; all three must get the same sections for the same arguments.

// One second-order section: H(z) = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2).
struct Biquad {
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a0 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double spare = 0.0;  // written by no design
};

// Filter type codes (the integer part of GetBiquads' type argument).
enum : int {
    FILTER_PARAMETRIC = 8,
    FILTER_LOW_SHELF = 16,
    FILTER_HIGH_SHELF = 24,
    FILTER_LP_BUTTERWORTH = 32,
    FILTER_LP_LINKWITZ = 34,
    FILTER_HP_BUTTERWORTH = 40,
    FILTER_HP_LINKWITZ = 42,
    FILTER_LP_BUTTERWORTH_INV = 48,  // polarity inverted
    FILTER_LP_LINKWITZ_INV = 49,     // polarity inverted
};

class FilterCalculator {
public:
    // Designs a filter at the current rate. Returns a new[] array the caller delete[]s, with
    // count set to the sections that carry the filter (1 or 2; a second allocated section that
    // is not needed is an identity). An unknown type gives null and leaves count alone; a slope
    // the design does not offer gives null and count 0.
    Biquad* GetBiquads(float type, float frequency, float q, float gainDb, float slope,
                       unsigned& count) const;

    // Peaking and shelving (Audio EQ Cookbook, not normalised). Gain 0 dB gives an identity.
    void calculateParametricEqWeights(double frequency, double q, double gainDb, Biquad* out) const;
    void shelvingLowWeights(double frequency, double q, double gainDb, Biquad* out) const;
    void shelvingHighWeights(double frequency, double q, double gainDb, Biquad* out) const;

    // Butterworth of 6, 12, 18 or 24 dB/octave; q is not used (the order fixes it). Any other
    // slope writes no section, sets count 0 and returns false.
    bool LPFWeights(double frequency, double q, double slopeDbPerOctave, Biquad* first, Biquad* second,
                    unsigned& count) const;
    bool HPFWeights(double frequency, double q, double slopeDbPerOctave, Biquad* first, Biquad* second,
                    unsigned& count) const;

    // Linkwitz-Riley of 12 or 24 dB/octave (squared Butterworth of half the slope). Any other
    // slope writes no section, sets count 0 and returns false.
    bool linkwitzRileyLPF(double frequency, double slopeDbPerOctave, Biquad* first, Biquad* second,
                          unsigned& count) const;
    bool linkwitzRileyHPF(double frequency, double slopeDbPerOctave, Biquad* first, Biquad* second,
                          unsigned& count) const;

    void SetSampleRate(double rate) { m_dSampleRate = rate; }
    double GetSampleRate() const { return m_dSampleRate; }

protected:
    double m_dSampleRate = 48000.0;  // Hz; owners set it before each design

private:
    bool ButterworthWeights(bool highPass, double frequency, double slope, Biquad* first, Biquad* second,
                            unsigned& count) const;
    bool LinkwitzRileyWeights(bool highPass, double frequency, double slope, Biquad* first, Biquad* second,
                              unsigned& count) const;
};
