// Equaliser bands: coefficients at the unit's running rate leave at once when the band's filter
// changed, the other rates a tick later; the 40-bit coefficient format; colour packing.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "shared/FilterCalculator.h"
#include "shared/VlColour.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/unit_sends/TestSendsUnit.h"

namespace {

// One input value paired with the 40-bit word the unit expects for it.
struct SCoefCase {
    double x;
    uint64_t expected;
};

TEST(Double2Coef, MatchesTheUnitsFortyBitFormat)
{
    // Each word is ten hex digits. For 1.0 the top 32 bits are the single-precision pattern
    // 0x3f800000 and the low 8 bits hold the rest of the fraction, which 0.1 shows being
    // truncated.
    const SCoefCase cases[] = {
        {1.0, 0x3f80000000},
        {-1.0, 0xbf80000000},
        {0.5, 0x3f00000000},
        {0.1, 0x3dcccccccc},  // fraction truncated, never rounded up
        {-0.0, 0x8000000000},
        {1e39, 0x7fffffffff},  // saturates above the single-precision range
        {HUGE_VAL, 0x7fffffffff},
        {-HUGE_VAL, 0xffffffffff},
        {1e-39, 0x0},                            // below the smallest normal single: flushed
        {1.1754943508222875e-38, 0x0080000000},  // smallest normal single
    };
    // The input is printed on failure, so a failing row can be told from the others.
    for (const SCoefCase& c : cases)
        EXPECT_EQ(CKALOReq::Double2Coef(c.x), c.expected) << c.x;
}

// The coefficient text the unit expects for one section, computed here from the design.
std::string Coefficients(double rate, float type, float frequency, float q, float gain)
{
    // The section is designed with FilterCalculator at the given rate, so the expected text comes
    // from the design and not from CKALOReq's own formatting.
    FilterCalculator design;
    design.SetSampleRate(rate);
    unsigned count = 0;
    // count is filled in by GetBiquads but only the first section is used. The returned array is
    // released with delete[] two lines below.
    Biquad* s = design.GetBiquads(type, frequency, q, gain, 0.0f, count);
    // a0 normalises b0, a1 and a2, but b1 and b2 are divided by b0. The feedback terms are
    // negated. This is the order and scaling CreateBiqString is compared against.
    const double v[5] = {s->b0 / s->a0, s->b1 / s->b0, s->b2 / s->b0, -s->a1 / s->a0, -s->a2 / s->a0};
    delete[] s;
    char text[64];
    // Five fields of ten zero-padded hex digits make 50 characters, which fit in the 64-byte
    // buffer with the terminator.
    std::snprintf(text, sizeof text, "%010" PRIx64 "%010" PRIx64 "%010" PRIx64 "%010" PRIx64 "%010" PRIx64,
                  CKALOReq::Double2Coef(v[0]), CKALOReq::Double2Coef(v[1]), CKALOReq::Double2Coef(v[2]),
                  CKALOReq::Double2Coef(v[3]), CKALOReq::Double2Coef(v[4]));
    return text;
}

struct SEqRig : SSendsRig {
    explicit SEqRig(const std::wstring& type) : SSendsRig(type) {}
    // The five band entries are set in this order. scope defaults to 0, which selects the band's
    // first section.
    void Band(uint32_t n, float type, float frequency, float q, float gain, float scope = 0)
    {
        Set(kPidEqType, n, type);
        Set(kPidEqFrequency, n, frequency);
        Set(kPidEqQ, n, q);
        Set(kPidEqGain, n, gain);
        Set(kPidEqScope, n, scope);
    }
    std::string Biq(unsigned code, uint32_t n)
    {
        // 51 bytes hold the 50 hex digits of five coefficients plus the terminator.
        char out[51];
        // code is a rate code. In these tests code 2 is checked against 48000 and code 7 against
        // 352800, the same entries kRates holds at those indices.
        unit->Req()->CreateBiqString(out, code, n);
        return out;
    }
    // The band is sent through its gain entry. The return value is SendMsg's own.
    bool Change(uint32_t n) { return unit->Req()->SendMsg(true, Index(kPidEqGain, n)); }
};

// Indexed by rate code. Entry 0 is never used as a rate, and codes 1 to 8 cover 44.1 to 384 kHz.
const double kRates[9] = {0, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000};

TEST(CreateBiqString, IdentityBandAndUnusedSections)
{
    SEqRig rig(L"KALO");
    rig.Band(0, 8, 1000, 1, 0);
    // Filter type 8 with 0 dB gives b0 = 1.0 and zero b1 and b2. The negated zero feedback terms
    // come out as -0.0, the 8000000000 word from the Double2Coef cases.
    EXPECT_EQ(rig.Biq(2, 0), "3f800000000000000000000000000080000000008000000000");
    rig.Band(1, 8, 1000, 1, 0, 8);  // second section of a one-section filter
    EXPECT_EQ(rig.Biq(2, 1), std::string(50, '0'));
    rig.Band(2, 99, 1000, 1, 6);  // no such filter type
    EXPECT_EQ(rig.Biq(2, 2), std::string(50, '0'));
    rig.Band(3, 8, 1000, 1, 6);
    EXPECT_EQ(rig.Biq(2, 3), Coefficients(48000, 8, 1000, 1, 6));
    // One band gives different texts per code, because code 7 is computed at 352800 Hz.
    EXPECT_EQ(rig.Biq(7, 3), Coefficients(352800, 8, 1000, 1, 6));
}

std::string Quoted(const std::string& s)
{
    return "'" + s + "'";
}

TEST(EqSends, BandChangeAt48kHzSendsCode2NowAndOtherRatesNextTick)
{
    SEqRig rig(L"KALO");
    // The card and filter fields of the message come from n as 2 + 1 = 3 and 5 + 1 = 6.
    const uint32_t n = 2 * 1024 + 5;  // card 3, filter 6
    ASSERT_LT(rig.Index(kPidEqStat, n), rig.unit->GetNumberParams());
    rig.Set(kPidActSampleRate, 0, 1);  // 48 kHz
    rig.Band(n, 8, 1000, 1, 6);
    // Only the code for the running rate, 2 here, leaves at once.
    EXPECT_TRUE(rig.Change(n));
    EXPECT_EQ(rig.Take(), std::vector<std::string>{"%scbiquad,3,6,2," +
                                                   Quoted(Coefficients(48000, 8, 1000, 1, 6)) + "\r"});
    // The status text keeps the band's coefficients at the reference rate.
    std::wstring stat;
    // A null value pointer with a text pointer reads the entry's status text.
    rig.unit->GetParam(rig.Index(kPidEqStat, n), nullptr, &stat);
    const std::string reference = Coefficients(384000, 8, 1000, 1, 6);
    EXPECT_EQ(stat, std::wstring(reference.begin(), reference.end()));

    // After one 0.1 s tick the seven other codes leave in ascending order, skipping 2, and the
    // timer is cleared.
    rig.loop.Advance(0.1);
    std::vector<std::string> expected;
    for (unsigned c : {1u, 3u, 4u, 5u, 6u, 7u, 8u})
        expected.push_back("%scbiquad,3,6," + std::to_string(c) + "," +
                           Quoted(Coefficients(kRates[c], 8, 1000, 1, 6)) + "\r");
    EXPECT_EQ(rig.Take(), expected);
    EXPECT_EQ(rig.unit->Req()->EqTimer(), 0u);
}

TEST(EqSends, UnchangedBandSendsNothingAndQueuesNothing)
{
    SEqRig rig(L"KALO");
    rig.Set(kPidActSampleRate, 0, 1);
    rig.Band(7, 8, 1000, 1, 6);
    ASSERT_TRUE(rig.Change(7));
    rig.loop.Advance(0.1);
    rig.Take();
    // A second send of an unchanged band is still reported as handled, but nothing leaves and no
    // band is queued.
    EXPECT_TRUE(rig.Change(7));
    EXPECT_TRUE(rig.Take().empty());
    EXPECT_EQ(rig.unit->Req()->EqQueued(), 0u);
    EXPECT_EQ(rig.unit->Req()->EqTimer(), 0u);
}

TEST(EqSends, BurstOnOneBandQueuesItOnce)
{
    SEqRig rig(L"KALO");
    rig.Set(kPidActSampleRate, 0, 3);  // 96 kHz, code 4
    // Each of the five changes sends code 4 at once, giving five messages. The band is queued
    // once, and since nothing else leaves during the 0.25 s burst, each change postpones the
    // drain.
    for (int i = 1; i <= 5; ++i) {
        rig.Band(9, 8, 1000, 1, static_cast<float>(i));
        rig.Change(9);
        rig.loop.Advance(0.05);
    }
    EXPECT_EQ(rig.Take().size(), 5u);
    EXPECT_EQ(rig.unit->Req()->EqQueued(), 1u);
    // 0.11 s after the last change the seven other codes leave together.
    rig.loop.Advance(0.06);
    EXPECT_EQ(rig.Take().size(), 7u);  // codes 1-3 and 5-8
}

// One model: band index n, the running-rate setting, the word and leading numbers every message
// must start with, and the rate codes expected after the tick, in order.
struct SModelCase {
    const char* name;
    const wchar_t* type;
    uint32_t n;
    float actRate;
    const char* head;  // word and leading numbers
    std::vector<unsigned> later;
};

const SModelCase kModels[] = {
    {"LyraStMainWordsUpTo192k", L"LYRAST", 5, 5, "%sbiquad,6,", {1, 2, 3, 4, 5, 6}},
    {"SabaBlock8MainWords", L"SABA", 8 * 1024 + 1, 8, "%sbiquad,2,", {1, 2, 3, 4, 5, 6, 8}},
    {"SabaCardBlockCardWords", L"SABA", 2 * 1024 + 1, 9, "%scbiquad,3,2,", {1, 2, 3, 4, 5, 6, 7, 8}},
    {"KaloBlock8CardWords", L"KALO", 8 * 1024, 6, "%scbiquad,9,1,", {2, 3, 4, 5, 6, 7, 8}},
};

// gtest finds this overload by argument lookup and prints only the case name in failure output.
void PrintTo(const SModelCase& c, std::ostream* os)
{
    *os << c.name;
}

class EqModels : public testing::TestWithParam<SModelCase> {};

TEST_P(EqModels, WordsAndRatesFollowTheModel)
{
    const SModelCase& c = GetParam();
    SEqRig rig(c.type);
    ASSERT_LT(rig.Index(kPidEqStat, c.n), rig.unit->GetNumberParams());
    rig.Set(kPidActSampleRate, 0, c.actRate);
    rig.Band(c.n, 8, 1000, 1, 6);
    ASSERT_TRUE(rig.Change(c.n));
    const std::vector<std::string> now = rig.Take();
    ASSERT_EQ(now.size(), 1u);
    // rfind with position 0 only matches at the start, so this is a prefix test.
    EXPECT_EQ(now[0].rfind(c.head, 0), 0u) << now[0];
    rig.loop.Advance(0.1);
    const std::vector<std::string> later = rig.Take();
    ASSERT_EQ(later.size(), c.later.size());
    for (size_t i = 0; i < later.size(); ++i)
        EXPECT_EQ(later[i].rfind(std::string(c.head) + std::to_string(c.later[i]) + ",", 0), 0u) << later[i];
}

// Test names come from the row names, which are unique and use only characters gtest accepts.
INSTANTIATE_TEST_SUITE_P(Models, EqModels, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<SModelCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(EqSends, FullLyraStQueueLosesNoBand)
{
    // The LYRAST ring holds 255 bands; 300 change at once.
    SEqRig rig(L"LYRAST");
    rig.Set(kPidActSampleRate, 0, 1);  // code 2
    const uint32_t bands = 300;
    for (uint32_t n = 0; n < bands; ++n) {
        ASSERT_LT(rig.Index(kPidEqStat, n), rig.unit->GetNumberParams());
        rig.Band(n, 8, 1000, 1, 3);
        ASSERT_TRUE(rig.Change(n));
    }
    // Counting per filter number shows both a dropped band (no entry) and a duplicate (a count
    // above one).
    std::map<std::string, int> drained;  // filter number -> messages with code 1
    const auto collect = [&] {
        for (const std::string& m : rig.Take()) {
            // "%sbiquad," is nine characters, so the filter number runs from index 9 to the next
            // comma.
            const size_t comma = m.find(',', 9);
            if (m.rfind("%sbiquad,", 0) == 0 && m.compare(comma, 3, ",1,") == 0)
                ++drained[m.substr(9, comma - 9)];
        }
    };
    collect();
    // The loop stops once the timer is gone. The cap of 100 ticks keeps a timer that never stops
    // from hanging the test.
    for (int tick = 0; tick < 100 && rig.unit->Req()->EqTimer() != 0; ++tick) {
        rig.loop.Advance(0.1);
        collect();
    }
    EXPECT_EQ(rig.unit->Req()->EqTimer(), 0u);
    // 300 distinct filter numbers means every band left with code 1 despite the 255-band ring.
    ASSERT_EQ(drained.size(), bands);
    for (const auto& [filter, times] : drained)
        EXPECT_EQ(times, 1) << filter;
}

TEST(VlColour, PackingWithScales)
{
    CVlColour colour;
    // Red 0x80 = 128 over scale 128 becomes 255, and green 64 over scale 255 stays 64.
    colour.fromUint24(0x804020, CVlColour{128, 255, 0, 0});
    EXPECT_EQ(colour.r, 255);
    EXPECT_EQ(colour.g, 64);
    EXPECT_EQ(colour.b, 32);  // a zero scale leaves the channel as it came
    EXPECT_EQ(colour.a, 255);

    const CVlColour full{255, 255, 255, 0};
    // With full scales each channel packs unchanged: 128, 64, 32 give 0x804020.
    EXPECT_EQ(full.toUint24(CVlColour{128, 64, 32, 7}), 0x804020u);
    const CVlColour half{128, 0, 255, 0};
    // Red 255 at scale 128 packs as 0x80, and blue 10 at scale 255 packs as 0x0a. Green at scale 0
    // packs as 00 here, unlike fromUint24, where a zero scale left the channel unchanged.
    EXPECT_EQ(half.toUint24(CVlColour{255, 255, 10, 0}), 0x80000au);
}

}  // namespace
