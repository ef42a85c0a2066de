/*
 * Tests the single-channel bar meter and the multi-channel block meter by drawing them onto a test
 * canvas and reading back pixels. Each bar is built from two solid bitmaps, one bright and one
 * dim, so any pixel shows which image that part of the bar was taken from. The bar tests set a
 * level and a peak with SetValue, then call UpdDrawing with true for a full drawing or false for
 * drawing only what changed. They then check the returned rectangle, the unlit length and the
 * pixels. The block tests share a frame and a bitmap set, and put the global white colour back
 * afterwards because CreateBitmaps changes it.
 */
#include <limits>

#include "gui/kit/VlBitmaps.h"
#include "gui/meters/VlPpmBar.h"
#include "gui/meters/VlPpmMulti.h"
#include "tests/gui_base/GuiBaseFixture.h"

namespace guitest {
namespace {

// The two colours differ only in green, so a pixel check can tell which of the two bitmaps a row
// came from.
const CColor kBright(0, 220, 0);
const CColor kDim(0, 40, 0);

// Fills an offscreen context of the given size with one colour at scale 1.0 and hands back its
// bitmap, giving a bar image that is the same everywhere.
SharedPointer<CBitmap> SolidBitmap(double w, double h, const CColor& color)
{
    auto pContext = COffscreenContext::create(nullptr, w, h, 1.0);
    pContext->setFillColor(color);
    pContext->drawRect(CRect(0, 0, w, h), kDrawFilled);
    return SharedPointer<CBitmap>(pContext->getBitmap());
}

// Where a vertical bar's pixels change from dim (top) to bright; -1 when all one colour.
int FirstBrightRow(const QImage& image, int x, int nHeight)
{
    // Scans column x from the top, so for a vertical bar the result equals the unlit length
    // whenever no peak mark sits above the level.
    for (int y = 0; y < nHeight; ++y)
        if (ColorNear(PixelAt(image, x, y), kBright))
            return y;
    return -1;
}

struct BarCase {
    const char* pName;
    // Level in dB passed to SetValue.
    float fLevel;
    int nUnlit;  // points at the top left dim
};

class MeterBar : public ::testing::TestWithParam<BarCase> {};

// For each level, a full drawing must report the whole view as drawn, store the law's unlit
// length, and put the dim/bright boundary exactly there.
TEST_P(MeterBar, Vertical200PointBar_LeavesTheLawsLengthUnlit)
{
    const BarCase& c = GetParam();
    auto pBright = SolidBitmap(6, 200, kBright), pDim = SolidBitmap(6, 200, kDim);
    auto pBar = makeOwned<CVlPpmBar>(CRect(0, 0, 6, 200), pBright, pDim, false);
    // A peak of -128 dB lies below every level used, so no peak mark is drawn into the lit part.
    pBar->SetValue(c.fLevel, -128.f);
    CCanvas canvas(6, 200);
    EXPECT_EQ(pBar->UpdDrawing(canvas(), true), CRect(0, 0, 6, 200));
    EXPECT_EQ(pBar->GetLastLevelLength(), c.nUnlit);
    QImage image = canvas.Image();
    // These guards skip a boundary row that would fall outside the bar: row -1 when nothing is
    // unlit, row 200 when everything is unlit.
    if (c.nUnlit > 0) {
        EXPECT_TRUE(ColorNear(PixelAt(image, 3, c.nUnlit - 1), kDim)) << "last unlit row";
    }
    if (c.nUnlit < 200) {
        EXPECT_TRUE(ColorNear(PixelAt(image, 3, c.nUnlit), kBright)) << "first lit row";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, MeterBar,
    ::testing::Values(BarCase{"Minus20dB", -20.f, 100}, BarCase{"Minus3dBRoundsToEven", -3.f, 16},
                      BarCase{"AboveZeroLightsAll", 3.f, 0},
                      BarCase{"NanLightsAll", std::numeric_limits<float>::quiet_NaN(), 0},
                      BarCase{"Minus73LeavesAllUnlit", -73.f, 200},
                      BarCase{"FarBelowLeavesAllUnlit", -127.5f, 200}),
    [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.pName); });

// A peak above the level draws a two-row bright mark inside the unlit part. A peak below the level
// draws nothing extra.
TEST(MeterBarDrawing, PeakAboveLevel_DrawsATwoPointMarkAndBelowLevelNone)
{
    auto pBright = SolidBitmap(6, 200, kBright), pDim = SolidBitmap(6, 200, kDim);
    auto pBar = makeOwned<CVlPpmBar>(CRect(0, 0, 6, 200), pBright, pDim, false);
    pBar->SetValue(-20.f, -3.f);
    CCanvas canvas(6, 200);
    pBar->UpdDrawing(canvas(), true);
    QImage image = canvas.Image();
    // Peak -3 dB gives 16 points, so the mark covers rows 16 and 17. The level of -20 dB leaves
    // rows 0 to 99 dim, which is why rows 15 and 18 stay dim.
    EXPECT_TRUE(ColorNear(PixelAt(image, 3, 15), kDim));
    EXPECT_TRUE(ColorNear(PixelAt(image, 3, 16), kBright));
    EXPECT_TRUE(ColorNear(PixelAt(image, 3, 17), kBright));
    EXPECT_TRUE(ColorNear(PixelAt(image, 3, 18), kDim));

    pBar->SetValue(-3.f, -20.f);
    CCanvas second(6, 200);
    pBar->UpdDrawing(second(), true);
    // Level -3 dB leaves 16 rows unlit, and the -20 dB peak lies inside the lit part, so the first
    // bright row is simply the level's boundary.
    EXPECT_EQ(FirstBrightRow(second.Image(), 3, 200), 16) << "no mark above the level";
}

TEST(MeterBarDrawing, SameLengths_DrawNothingAndAFallRepaintsOnlyTheUnlitPart)
{
    auto pBright = SolidBitmap(6, 200, kBright), pDim = SolidBitmap(6, 200, kDim);
    auto pBar = makeOwned<CVlPpmBar>(CRect(0, 0, 6, 200), pBright, pDim, false);
    CCanvas canvas(6, 200);
    pBar->SetValue(-20.f, -128.f);
    pBar->UpdDrawing(canvas(), true);
    // Rounding to even absorbs the small change, so the stored length does not move.
    pBar->SetValue(-20.2f, -128.f);  // still 100 points after rounding to even
    // An unchanged length gives an empty rectangle from a partial drawing, meaning nothing was
    // drawn.
    EXPECT_TRUE(pBar->UpdDrawing(canvas(), false).isEmpty());

    // -30 dB gives 140 points, so the fall must repaint rows 100 to 139 dim.
    pBar->SetValue(-30.f, -128.f);
    EXPECT_FALSE(pBar->UpdDrawing(canvas(), false).isEmpty());
    EXPECT_EQ(FirstBrightRow(canvas.Image(), 3, 200), 140);

    // -6 dB gives 30 points, so the rise must repaint rows 30 to 139 bright.
    pBar->SetValue(-6.f, -128.f);
    pBar->UpdDrawing(canvas(), false);
    EXPECT_EQ(FirstBrightRow(canvas.Image(), 3, 200), 30);
}

// A bar that redraws only what changed must end up as the whole bar drawn afresh, through
// rises, falls, peak marks appearing, moving and going, in both directions.
TEST(MeterBarDrawing, ChangedPartsOnly_MatchAFullDrawingAfterEveryStep)
{
    // The steps cover a rise, a fall, a peak mark appearing above the level, a peak moving, both
    // at full scale, an all-unlit level with and without a mark, and a one-dB fall under a fixed
    // peak.
    const struct {
        float fLevel;
        float fPeak;
    } aSteps[] = {{-20.f, -128.f}, {-6.f, -3.f},  {-40.f, -3.f},  {-40.f, -30.f}, {-10.f, -12.f},
                  {3.f, 3.f},      {-73.f, -1.f}, {-73.f, -73.f}, {-30.f, -0.5f}, {-31.f, -0.5f}};
    // The horizontal bar is 200 wide and 6 high, so the same law runs along x instead of y.
    for (bool bHorizontal : {false, true}) {
        const double w = bHorizontal ? 200 : 6, h = bHorizontal ? 6 : 200;
        auto pBright = SolidBitmap(w, h, kBright), pDim = SolidBitmap(w, h, kDim);
        auto pBar = makeOwned<CVlPpmBar>(CRect(0, 0, w, h), pBright, pDim, bHorizontal);
        // pFresh only ever gets full drawings, each onto a new canvas, so it serves as the
        // reference picture for each step.
        auto pFresh = makeOwned<CVlPpmBar>(CRect(0, 0, w, h), pBright, pDim, bHorizontal);
        CCanvas canvas(static_cast<int>(w), static_cast<int>(h));
        // Starting at -127.5 dB with no peak leaves the whole bar unlit before the first partial
        // drawing.
        pBar->SetValue(-127.5f, -128.f);
        pBar->UpdDrawing(canvas(), true);
        for (const auto& step : aSteps) {
            pBar->SetValue(step.fLevel, step.fPeak);
            pBar->UpdDrawing(canvas(), false);
            pFresh->SetValue(step.fLevel, step.fPeak);
            CCanvas full(static_cast<int>(w), static_cast<int>(h));
            pFresh->UpdDrawing(full(), true);
            // ASSERT stops at the first mismatch, and the message names the orientation and the
            // step that diverged.
            ASSERT_EQ(canvas.Image(), full.Image())
                << (bHorizontal ? "horizontal " : "vertical ") << step.fLevel << " / " << step.fPeak;
        }
    }
}

TEST(MeterBarDrawing, MovedBar_IsDrawnWholeAtItsNewPlace)
{
    auto pBright = SolidBitmap(6, 200, kBright), pDim = SolidBitmap(6, 200, kDim);
    auto pBar = makeOwned<CVlPpmBar>(CRect(0, 0, 6, 200), pBright, pDim, false);
    // The canvas is 20 wide so that both the old place (x 0 to 5) and the new one (x 10 to 15) fit
    // on it.
    CCanvas canvas(20, 200);
    pBar->SetValue(-20.f, -128.f);
    pBar->UpdDrawing(canvas(), true);
    // After the view moves, the next partial drawing has to draw the whole bar, because nothing
    // was ever drawn at the new place.
    pBar->setViewSize(CRect(10, 0, 16, 200));
    pBar->SetValue(-6.f, -128.f);
    pBar->UpdDrawing(canvas(), false);
    QImage image = canvas.Image();
    // Row 10 is unlit at both -20 dB and -6 dB. It is only dim at x 13 if the whole bar was drawn
    // there, not just the rows that changed.
    EXPECT_TRUE(ColorNear(PixelAt(image, 13, 10), kDim)) << "the unlit top at the new place too";
    EXPECT_EQ(FirstBrightRow(image, 13, 200), 30);
    // A drawing leaves the view clean, so the frame will not draw it again.
    EXPECT_FALSE(pBar->isDirty());
}

// A null dim bitmap, or a null draw context, each make UpdDrawing return an empty rectangle
// instead of drawing.
TEST(MeterBarDrawing, MissingContextOrBitmap_GivesAnEmptyRectangle)
{
    auto pBright = SolidBitmap(6, 20, kBright);
    auto pBar = makeOwned<CVlPpmBar>(CRect(0, 0, 6, 20), pBright, nullptr, false);
    CCanvas canvas(6, 20);
    EXPECT_TRUE(pBar->UpdDrawing(canvas(), true).isEmpty());
    auto pFull = makeOwned<CVlPpmBar>(CRect(0, 0, 6, 20), pBright, pBright, false);
    EXPECT_TRUE(pFull->UpdDrawing(nullptr, true).isEmpty());
}

TEST(MeterBarDrawing, Horizontal_LitFromTheLeftWithThePeakMarkInsideTheBar)
{
    auto pBright = SolidBitmap(200, 4, kBright), pDim = SolidBitmap(200, 4, kDim);
    // The view starts at x 10 on a 220-wide canvas, so the pixel checks add 10 to positions inside
    // the bar.
    auto pBar = makeOwned<CVlPpmBar>(CRect(10, 0, 210, 4), pBright, pDim, true);
    pBar->SetValue(-20.f, -3.f);
    CCanvas canvas(220, 4);
    pBar->UpdDrawing(canvas(), true);
    QImage image = canvas.Image();
    // -20 dB lights 100 points from the left end, that is x 10 to 109.
    EXPECT_TRUE(ColorNear(PixelAt(image, 10 + 99, 2), kBright)) << "lit up to the level";
    EXPECT_TRUE(ColorNear(PixelAt(image, 10 + 100, 2), kDim));
    // Peak -3 dB: 16 points from the right end, 2 points wide.
    EXPECT_TRUE(ColorNear(PixelAt(image, 10 + 183, 2), kDim));
    EXPECT_TRUE(ColorNear(PixelAt(image, 10 + 184, 2), kBright));
    EXPECT_TRUE(ColorNear(PixelAt(image, 10 + 185, 2), kBright));
    EXPECT_TRUE(ColorNear(PixelAt(image, 10 + 186, 2), kDim));
    // x 5 is left of the view, so it must stay untouched and transparent.
    EXPECT_EQ(PixelAt(image, 5, 2).alpha(), 0) << "nothing outside the view";
}

// Both renderer factories return null here, and the begin/end calls must still be callable without
// any renderer.
TEST(MeterBarDrawing, NoLayerRenderer_OnThisPlatform)
{
    EXPECT_EQ(CvlPpmBarPlatformRenderer::CreateInstance(nullptr, nullptr), nullptr);
    EXPECT_EQ(CVlPpmMultiPlatformRenderer::CreateInstance(16, nullptr, nullptr), nullptr);
    CvlPpmBarPlatformRenderer::BeginPpmUpdates();
    CvlPpmBarPlatformRenderer::EndPpmUpdates();
}

// --- Multi-channel block ----------------------------------------------------------------------

class MeterBlock : public ::testing::Test {
protected:
    // The frame has no parent. Bitmap layout 1 fixes the colour scheme that the pixel checks
    // depend on.
    void SetUp() override
    {
        m_pFrame = new CFrame(CRect(0, 0, 300, 100), nullptr);
        m_pBitmaps = std::make_unique<CVlBitmaps>(1);
        m_pBitmaps->CreateBitmaps(m_pFrame);
    }
    // The bitmaps are released before the frame. The white colour is reset because CreateBitmaps
    // changed the global value.
    void TearDown() override
    {
        m_pBitmaps.reset();
        m_pFrame->forget();
        SetVlWhiteCColor(CColor(255, 255, 255));
    }
    CFrame* m_pFrame = nullptr;
    std::unique_ptr<CVlBitmaps> m_pBitmaps;
};

// A block is 16 columns by 24 rows, and blocks are placed with a 1-point gap. For example, 20
// channels with 8 blocks per row give 2 blocks side by side, 16+1+16 = 33 wide. 17 channels with 1
// block per row stack 24+1+24 = 49 high. A blocks-per-row value of 0 stacks like 1: 48 channels
// give 3 blocks, 74 high. 256 channels make 16 blocks in 2 rows of 8: 135 by 49. Counts above 256
// are capped, and 0 channels give an empty view and no change.
TEST_F(MeterBlock, SetValue_SizesTheBlockByChannelsAndBlocksPerRow)
{
    const struct {
        unsigned nCount, nBlocks;
        double w, h;
    } aCases[] = {{20, 8, 33, 24}, {256, 8, 135, 49}, {300, 8, 135, 49}, {16, 8, 16, 24},
                  {17, 1, 16, 49}, {48, 0, 16, 74},   {1, 9, 16, 24},    {0, 8, 0, 0}};
    for (auto& c : aCases) {
        // The view is given zero size at (5,7). SetValue sets the size and keeps that corner.
        auto pMeter = makeOwned<CVlPpmMulti>(CRect(5, 7, 5, 7), m_pFrame, m_pBitmaps.get());
        pMeter->SetMeterBlcksRow(c.nBlocks);
        // At least one element is kept, so data() is never null, even in the zero-channel case.
        std::vector<float> vLevels(std::max(1u, c.nCount), -20.f);
        bool bChanged = pMeter->SetValue(c.nCount, vLevels.data());
        EXPECT_EQ(bChanged, c.nCount != 0) << c.nCount;
        EXPECT_EQ(pMeter->getViewSize(), CRect(5, 7, 5 + c.w, 7 + c.h))
            << c.nCount << " channels, " << c.nBlocks;
        EXPECT_EQ(pMeter->GetChannelCount(), std::min(c.nCount, 256u));
    }
}

TEST_F(MeterBlock, SameCountAgainOrNullLevels_DoNotResize)
{
    auto pMeter = makeOwned<CVlPpmMulti>(CRect(), m_pFrame, m_pBitmaps.get());
    std::vector<float> vLevels(300, 0.f);
    // 300 channels are capped to 256, so asking for 256 next is the same count and is not a
    // resize. Null levels are ignored and leave the count as it was.
    EXPECT_TRUE(pMeter->SetValue(300, vLevels.data()));
    EXPECT_FALSE(pMeter->SetValue(256, vLevels.data()));
    EXPECT_FALSE(pMeter->SetValue(20, nullptr));
    EXPECT_EQ(pMeter->GetChannelCount(), 256u);
}

TEST_F(MeterBlock, Columns_ShowTheirLevelsAndFillersStayDim)
{
    auto pMeter = makeOwned<CVlPpmMulti>(CRect(), m_pFrame, m_pBitmaps.get());
    std::vector<float> vLevels(20, 3.f);  // all lit
    vLevels[0] = -73.f;                   // unlit
    vLevels[2] = -20.f;                   // half
    pMeter->SetValue(20, vLevels.data());
    // The caller's array may change or go away: the block keeps its own copy.
    std::fill(vLevels.begin(), vLevels.end(), -128.f);
    // 20 channels make a 33 by 24 block pair, which fits inside 40 by 30.
    CCanvas canvas(40, 30);
    pMeter->UpdDrawing(canvas(), true);
    QImage image = canvas.Image();
    // Flat pair: bright = zone colour x 0.9, dim = x 0.3; row 20 is in the normal zone.
    CColor bright = ScaleVlColor(kColorPpmBar, 0.9f), dim = ScaleVlColor(kColorPpmBar, 0.3f);
    EXPECT_TRUE(ColorNear(PixelAt(image, 0, 20), dim)) << "unlit channel";
    EXPECT_TRUE(ColorNear(PixelAt(image, 1, 20), bright)) << "lit channel";
    // -20 dB is halfway down the law, so the column is dim above its middle rows and bright below
    // them.
    EXPECT_TRUE(ColorNear(PixelAt(image, 2, 11), dim)) << "half channel, top";
    EXPECT_TRUE(ColorNear(PixelAt(image, 2, 13), bright)) << "half channel, bottom";
    // Column 16 is the 1-point gap after the first 16-column block. The second block starts at x
    // 17.
    EXPECT_EQ(PixelAt(image, 16, 20).alpha(), 0) << "gap between blocks";
    // Channel 20 is index 19, the fourth column of the second block. Columns 17+4 to 17+15 carry
    // no channel and are drawn dim.
    EXPECT_TRUE(ColorNear(PixelAt(image, 17 + 3, 20), bright)) << "channel 20 is lit";
    EXPECT_TRUE(ColorNear(PixelAt(image, 17 + 4, 20), dim)) << "filler column";
    EXPECT_TRUE(ColorNear(PixelAt(image, 17 + 15, 20), dim)) << "last filler column";
}

TEST_F(MeterBlock, UpdDrawing_RedrawsOnlyOnChange)
{
    auto pMeter = makeOwned<CVlPpmMulti>(CRect(), m_pFrame, m_pBitmaps.get());
    std::vector<float> vLevels(16, -20.f);
    pMeter->SetValue(16, vLevels.data());
    CCanvas canvas(20, 30);
    EXPECT_FALSE(pMeter->UpdDrawing(canvas(), true).isEmpty());
    // The same levels again leave nothing to redraw.
    pMeter->SetValue(16, vLevels.data());
    EXPECT_TRUE(pMeter->UpdDrawing(canvas(), false).isEmpty());
    vLevels[5] = 0.f;
    pMeter->SetValue(16, vLevels.data());
    EXPECT_FALSE(pMeter->UpdDrawing(canvas(), false).isEmpty());
    // The 0 dB channel has nothing unlit. A -20 dB channel, halfway down the law, leaves 12 of the
    // block's 24 rows unlit.
    EXPECT_EQ(pMeter->GetLastUnlit(5), 0.f);
    EXPECT_EQ(pMeter->GetLastUnlit(4), 12.f);
}

TEST_F(MeterBlock, Group_ShowsAndHidesItsMeterOnTheFrame)
{
    // The group starts the meter at 8 blocks per row. Initialize sets the meter's offset in the
    // group to (3,4).
    auto pGroup = makeOwned<CVlPpmMultiGrp>(CRect(0, 0, 0, 0), m_pFrame, m_pBitmaps.get(), 12);
    EXPECT_EQ(pGroup->GetMeter()->GetMeterBlcksRow(), 8u);
    pGroup->Initialize(CPoint(3, 4));
    std::vector<float> vLevels(20, -6.f);
    EXPECT_TRUE(pGroup->SetValue(20, vLevels.data()));
    CRect size;
    pGroup->GetGroupSize(size);
    EXPECT_EQ(size, CRect(0, 0, 33, 24));
    // MoveTo at (10,10) plus the (3,4) offset puts the 33 by 24 meter at (13,14) to (46,38).
    pGroup->MoveTo(CPoint(10, 10));
    EXPECT_EQ(pGroup->GetMeter()->getViewSize(), CRect(13, 14, 46, 38));
    pGroup->ShowGroup(true);
    EXPECT_TRUE(m_pFrame->isChild(pGroup->GetMeter()));
    // SetAvailable(false) takes the meter off the frame. true puts it back while the group is
    // shown.
    pGroup->SetAvailable(false);
    EXPECT_FALSE(m_pFrame->isChild(pGroup->GetMeter()));
    pGroup->SetAvailable(true);
    EXPECT_TRUE(m_pFrame->isChild(pGroup->GetMeter()));
    // After MoveView by (1,1), the same MoveTo lands one point further on each axis, so the shift
    // is kept in the group's offset.
    pGroup->MoveView(CPoint(1, 1));
    pGroup->MoveTo(CPoint(10, 10));
    EXPECT_EQ(pGroup->GetMeter()->getViewSize().getTopLeft(), CPoint(14, 15));
}

class MeterBlockOnFrame : public FrameFixture {};

// While shown, SetValue draws straight into the frame's backing image, without waiting for idle.
// Once unavailable, it draws nothing.
TEST_F(MeterBlockOnFrame, GroupSetValue_DrawsIntoTheFrameOnlyWhileShown)
{
    openFrame(200, 100);
    CVlBitmaps bitmaps(1);
    bitmaps.CreateBitmaps(m_pFrame);
    auto pGroup = makeOwned<CVlPpmMultiGrp>(CRect(), m_pFrame, &bitmaps, 8);
    pGroup->Initialize(CPoint(0, 0));
    pGroup->MoveTo(CPoint(20, 20));
    std::vector<float> vLevels(16, 0.f);
    pGroup->SetValue(16, vLevels.data());
    pGroup->ShowGroup(true);
    ASSERT_NE(m_pFrame->getOffscreenContext(), nullptr);
    m_pFrame->idle();
    CColor bright = ScaleVlColor(kColorPpmBar, 0.9f), dim = ScaleVlColor(kColorPpmBar, 0.3f);
    // The meter is at (20,20) with no offset, so pixel (25,40) is channel 5 at row 20 of the
    // block, which is bright at 0 dB.
    EXPECT_TRUE(ColorNear(PixelAt(GetBackingImage(m_pFrame), 25, 40), bright));

    std::fill(vLevels.begin(), vLevels.end(), -128.f);
    pGroup->SetValue(16, vLevels.data());
    EXPECT_TRUE(ColorNear(PixelAt(GetBackingImage(m_pFrame), 25, 40), dim)) << "drawn at once";

    pGroup->SetAvailable(false);
    m_pFrame->idle();
    std::fill(vLevels.begin(), vLevels.end(), 0.f);
    pGroup->SetValue(16, vLevels.data());
    // Raising the levels again must leave the pixel as the frame's black background, because the
    // unavailable meter does not draw.
    EXPECT_TRUE(ColorNear(PixelAt(GetBackingImage(m_pFrame), 25, 40), kBlackCColor))
        << "hidden meter draws nothing";
    // This fixture has no TearDown, so the white colour changed by CreateBitmaps is reset here.
    SetVlWhiteCColor(CColor(255, 255, 255));
}

}  // namespace
}  // namespace guitest
