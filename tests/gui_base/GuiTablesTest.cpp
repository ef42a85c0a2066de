/*
 * Checks the pure lookups and laws used by the meters and sliders: dB to points on the meter scale
 * and its zone split, the fader law and its inverse, pan text, frame and palette colour tables,
 * the scale tables, colour scaling, and the colour set each layout number gives. Only the
 * colour-set tests create bitmaps, and they do so with a null frame. The ColourSet fixture resets
 * the global white colour that CreateBitmaps changes.
 */
#include <cmath>
#include <limits>

#include "gui/kit/VlBitmaps.h"
#include "gui/kit/VlGuiColors.h"
#include "gui/kit/VlGuiSliders.h"
#include "tests/gui_base/GuiBaseFixture.h"

namespace guitest {
namespace {

struct LawCase {
    float fIn;
    float fOut;
};

// The scale drops 5 points per dB from 0 to -20 dB (-3 gives 15, -20 gives 100), then 4/dB to -30
// (140), 3/dB to -40 (170), 1.5/dB to -50 (185), and 1/dB to -60 (195). The last segment ends just
// short of 200 at -73 dB and stays there below that. Levels above 0 dB clamp to 0.
TEST(MeterLaw, CalcWeight_FollowsTheSixSegmentsOfTheScale)
{
    const LawCase aCases[] = {
        {6.f, 0.f},     {0.f, 0.f},     {-3.f, 15.f},       {-6.f, 30.f},
        {-12.f, 60.f},  {-20.f, 100.f}, {-30.f, 140.f},     {-40.f, 170.f},
        {-50.f, 185.f}, {-60.f, 195.f}, {-73.f, 199.9998f}, {-128.f, 199.9998f},
    };
    for (const LawCase& c : aCases)
        EXPECT_NEAR(CalcWeight(c.fIn), c.fOut, 1e-4) << c.fIn << " dB";
}

TEST(MeterLaw, CalcWeight_NanCountsAsFullScale)
{
    // NaN maps to 0 points, the same as 0 dB, which is why a NaN level lights a bar fully.
    EXPECT_EQ(CalcWeight(std::numeric_limits<float>::quiet_NaN()), 0.f);
}

TEST(MeterLaw, ScaleZones_OverloadAndHighSegmentsByTheLaw)
{
    struct {
        uint32_t nSegments, nOverload, nHigh;
    } aCases[] = {{99, 7, 29}, {40, 3, 12}, {24, 1, 7}};
    for (auto& c : aCases) {
        PPM_ZONES z = CalcPpmZones(c.nSegments);
        EXPECT_EQ(z.nOverload, c.nOverload) << c.nSegments;
        EXPECT_EQ(z.nHigh, c.nHigh) << c.nSegments;
    }
}

TEST(FaderLaw, CalcFaderWeight_PlacesLevelsOnThe230PointTravel)
{
    // +12 dB and above sit at 0. From +12 to -12 dB the slope is about 4.847 points per dB (0 dB
    // at 58.16, -12 at 116.32). -100 dB and below clamp at 230.
    const LawCase aCases[] = {
        {13.f, 0.f},      {12.f, 0.f},     {0.f, 58.16f},   {-12.f, 116.32f},
        {-40.f, 190.34f}, {-100.f, 230.f}, {-130.f, 230.f},
    };
    for (const LawCase& c : aCases)
        EXPECT_NEAR(CalcFaderWeight(c.fIn), c.fOut, 0.01) << c.fIn << " dB";
}

TEST(FaderLaw, CalcFaderValue_InvertsTheLawAndRunsOnBelowMinus100)
{
    // Positions at or before 0 give +12 dB. Past 230 the inverse does not clamp but keeps the last
    // slope of about 1.513 dB per point, so 250 gives -130.26 dB.
    const LawCase aCases[] = {
        {-5.f, 12.f},       {0.f, 12.f},        {50.f, 1.6838f}, {116.3218f, -12.f},  {150.f, -24.7391f},
        {190.3448f, -40.f}, {200.f, -54.6087f}, {230.f, -100.f}, {250.f, -130.2609f},
    };
    for (const LawCase& c : aCases)
        EXPECT_NEAR(CalcFaderValue(c.fIn), c.fOut, 2e-3) << c.fIn << " points";
}

TEST(FaderLaw, RoundTrip_WeightThenValueGivesTheLevelBack)
{
    // All levels lie between +12 and -100 dB, where neither direction clamps, so the round trip
    // holds within 2e-3.
    for (float f : {11.f, 3.5f, 0.f, -7.f, -12.f, -25.f, -39.5f, -60.f, -99.f})
        EXPECT_NEAR(CalcFaderValue(CalcFaderWeight(f)), f, 2e-3) << f;
}

TEST(PanSlider, PanText_TruncatesToWholePercentAndNamesTheSide)
{
    const struct {
        float fValue;
        const char* pText;
    } aCases[] = {{-37.6f, "37% left"},
                  {0.4f, "center"},
                  {-0.9f, "center"},
                  {25.9f, "25% right"},
                  {100.f, "100% right"},
                  {-100.f, "100% left"},
                  {std::numeric_limits<float>::quiet_NaN(), "center"}};
    for (auto& c : aCases)
        EXPECT_EQ(CVlHorSlider::PanText(c.fValue), c.pText) << c.fValue;
}

TEST(ColourTables, FrameColour_AnyValueTakesItsThreeLowBits)
{
    const struct {
        float fValue;
        CColor color;
    } aCases[] = {{0, kBlackCColor},
                  {8, kBlackCColor},
                  {16, kBlackCColor},
                  {1, kRedCColor},
                  {9, kRedCColor},
                  {7, CColor(255, 255, 255)},
                  {6.9f, CColor(0, 255, 255)},
                  {5, CColor(255, 0, 255)},
                  {-1, CColor(255, 255, 255)}};
    for (auto& c : aCases)
        EXPECT_EQ(FrameColorOf(c.fValue), c.color) << c.fValue;
}

TEST(ColourTables, Palette_RepeatsEvery16Entries)
{
    // The palette index wraps every 16 entries.
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(PaletteColorOf(i + 16), pPaletteColors[i]) << i;
    EXPECT_EQ(pPaletteColors[0], CColor(136, 0, 21));
    EXPECT_EQ(pPaletteColors[15], CColor(200, 191, 231));
}

TEST(ColourTables, ScaleTables_RunFromTheTopOfTheScaleDown)
{
    // Both tables start at the top of their scale, 0 dB for the meter and +12 dB for the fader,
    // and fall strictly after that.
    EXPECT_EQ(pfPpmScale[0], 0.f);
    EXPECT_EQ(pfFaderScale[0], 12.f);
    for (uint32_t i = 1; i < kNumPpmScale; ++i)
        EXPECT_LT(pfPpmScale[i], pfPpmScale[i - 1]);
    for (uint32_t i = 1; i < kNumFaderScale; ++i)
        EXPECT_LT(pfFaderScale[i], pfFaderScale[i - 1]);
}

TEST(ColourTables, ScaleVlColor_SaturatesInsteadOfWrapping)
{
    // 230 x 1.2 = 276 clamps to 255, and alpha is kept. 255 x 0.9 = 229.5 truncates to 229. With
    // the third argument true only alpha is scaled, so 127.5 becomes 127. A negative factor clamps
    // to 0.
    EXPECT_EQ(ScaleVlColor(CColor(230, 230, 230, 200), 1.2f), CColor(255, 255, 255, 200));
    EXPECT_EQ(ScaleVlColor(CColor(255, 255, 255), 0.9f), CColor(229, 229, 229));
    EXPECT_EQ(ScaleVlColor(CColor(100, 50, 10, 255), 0.5f, true), CColor(100, 50, 10, 127));
    EXPECT_EQ(ScaleVlColor(CColor(100, 50, 10, 255), -1.f), CColor(0, 0, 0, 255));
}

struct LayoutCase {
    const char* pName;
    uint32_t nLayout;
    // Expected colour per index, in GetColor order.
    CColor aColors[CVlBitmaps::kNumColors];
    // Expected global white after set-up.
    CColor white;
};

class ColourSet : public ::testing::TestWithParam<LayoutCase> {
protected:
    // CreateBitmaps changes the global white, so it is reset after every layout.
    void TearDown() override { SetVlWhiteCColor(CColor(255, 255, 255)); }
};

TEST_P(ColourSet, SetupColors_GivesTheSchemesTwelveColoursAndWhite)
{
    const LayoutCase& c = GetParam();
    CVlBitmaps bitmaps(c.nLayout);
    for (uint32_t i = 0; i < CVlBitmaps::kNumColors; ++i)
        EXPECT_EQ(bitmaps.GetColor(i), CColor(255, 255, 255, 255)) << "before set-up, colour " << i;
    // A null frame is enough for the colours and the white to be set.
    bitmaps.CreateBitmaps(nullptr);
    for (uint32_t i = 0; i < CVlBitmaps::kNumColors; ++i)
        EXPECT_EQ(bitmaps.GetColor(i), c.aColors[i]) << "colour " << i;
    EXPECT_EQ(VlWhiteCColor(), c.white);
}

// Layouts 0 to 3 each have their own set. Layout 77 gets exactly the Gold set, which is the
// fallback for an unlisted layout number.
const LayoutCase kLayouts[] = {
    {"DarkGrey",
     0,
     {{147, 147, 157},
      {88, 88, 94},
      {88, 90, 88},
      {44, 44, 47},
      {102, 102, 109},
      {88, 88, 94},
      {229, 229, 229},
      {200, 194, 59},
      {229, 229, 229},
      {128, 146, 164},
      {76, 87, 98},
      {89, 102, 114}},
     {229, 229, 229}},
    {"Grey",
     1,
     {{178, 178, 191},
      {106, 106, 114},
      {121, 123, 121},
      {53, 53, 57},
      {106, 106, 114},
      {106, 106, 114},
      {242, 242, 242},
      {225, 218, 66},
      {242, 242, 242},
      {154, 172, 193},
      {110, 124, 131},
      {92, 103, 115}},
     {242, 242, 242}},
    {"LightGrey",
     2,
     {{210, 210, 225},
      {126, 126, 135},
      {143, 146, 143},
      {63, 63, 67},
      {147, 147, 157},
      {126, 126, 135},
      {255, 255, 255},
      {250, 243, 74},
      {255, 255, 255},
      {181, 199, 223},
      {108, 119, 133},
      {126, 139, 156}},
     {255, 255, 255}},
    {"Gold",
     3,
     {{200, 160, 0},
      {160, 128, 0},
      {132, 105, 0},
      {60, 48, 0},
      {140, 112, 0},
      {120, 96, 0},
      {255, 255, 255},
      {0, 0, 255},
      {230, 230, 230},
      {173, 157, 32},
      {138, 125, 25},
      {121, 109, 22}},
     {255, 255, 255}},
    {"AnyOtherIsGold",
     77,
     {{200, 160, 0},
      {160, 128, 0},
      {132, 105, 0},
      {60, 48, 0},
      {140, 112, 0},
      {120, 96, 0},
      {255, 255, 255},
      {0, 0, 255},
      {230, 230, 230},
      {173, 157, 32},
      {138, 125, 25},
      {121, 109, 22}},
     {255, 255, 255}},
};

INSTANTIATE_TEST_SUITE_P(Layouts, ColourSet, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.pName);
                         });

}  // namespace
}  // namespace guitest
