/*
 * Checks the drawing layer pixel by pixel: each case draws on an offscreen surface from Surface,
 * reads it back as a QImage through ImageOf or GetBitmapImage, and tests chosen pixels. Surfaces
 * start fully transparent, so an alpha of 0 marks a pixel nothing reached. Gradients, round rects,
 * arcs, rotated and clipped text, bitmap offset, alpha and scale, saved state, drawing offset,
 * strokes and decoding from memory are each covered, and one fixture case renders through a frame
 * to show the same drawing reaches its backing image.
 */
#include <QBuffer>

#include "tests/viewkit/ViewkitFixture.h"
#include "viewkit/draw/CGraphicsPath.h"
#include "viewkit/draw/COffscreenContext.h"

namespace vktest {
namespace {

TEST(DrawGradient, LinearFill_RunsFromFirstToSecondColourAlongTheLine)
{
    auto ctx = Surface(100, 20);
    CGraphicsPath* pPath = ctx->createGraphicsPath();
    pPath->addRect(CRect(0, 0, 100, 20));
    CGradient* pGradient = CGradient::create(0.0, 1.0, kBlackCColor, kWhiteCColor);
    // The gradient runs along x from 0 to 100, so pixel 50 sits halfway and its red lands near
    // 128, within 6.
    ctx->fillLinearGradient(pPath, *pGradient, CPoint(0, 0), CPoint(100, 0));
    pGradient->forget();
    pPath->forget();
    QImage img = ImageOf(ctx);
    EXPECT_LT(qRed(img.pixel(2, 10)), 20);
    EXPECT_NEAR(qRed(img.pixel(50, 10)), 128, 6);
    EXPECT_GT(qRed(img.pixel(97, 10)), 235);
    // Grey all along: the three channels stay equal.
    EXPECT_EQ(qRed(img.pixel(30, 5)), qBlue(img.pixel(30, 5)));
}

TEST(DrawGradient, DiagonalFill_DarkensTowardsBottomRight)
{
    auto ctx = Surface(40, 40);
    CGraphicsPath* pPath = ctx->createRoundRectGraphicsPath(CRect(0, 0, 40, 40), 4);
    // This gradient comes from the path rather than CGradient::create; the line runs corner to
    // corner, so (8, 8) lies near the 200 end and (32, 32) near the 100 end.
    CGradient* pGradient = pPath->createGradient(0.0, 1.0, CColor(200, 200, 200), CColor(100, 100, 100));
    ctx->fillLinearGradient(pPath, *pGradient, CPoint(0, 0), CPoint(40, 40));
    pGradient->forget();
    pPath->forget();
    QImage img = ImageOf(ctx);
    EXPECT_GT(qRed(img.pixel(8, 8)), qRed(img.pixel(32, 32)) + 50);
}

TEST(DrawPath, RoundRect_LeavesCornersEmptyAndFillsEdgesAndCentre)
{
    auto ctx = Surface(40, 40);
    ctx->setDrawMode(kAntiAliasing);
    ctx->setFillColor(kRedCColor);
    CGraphicsPath* pPath = ctx->createRoundRectGraphicsPath(CRect(0, 0, 40, 40), 10);
    ctx->drawGraphicsPath(pPath, CDrawContext::kPathFilled);
    pPath->forget();
    QImage img = ImageOf(ctx);
    // With radius 10 the corner pixels fall outside the arcs and stay transparent, while the
    // middles of the edges lie on the straight sides and are fully red.
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(img.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(img.pixel(39, 39)), 0);
    EXPECT_EQ(img.pixel(20, 20), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(20, 0), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(0, 20), qRgb(255, 0, 0));
}

TEST(DrawPath, ZeroRadius_IsAPlainRectangle)
{
    auto ctx = Surface(20, 20);
    ctx->setFillColor(kRedCColor);
    // With radius 0 there are no arcs, so even the corner pixel (0, 0) is filled.
    CGraphicsPath* pPath = ctx->createRoundRectGraphicsPath(CRect(0, 0, 20, 20), 0);
    // Called without a mode, and the check expects the path filled with the fill colour.
    ctx->drawGraphicsPath(pPath);
    pPath->forget();
    EXPECT_EQ(ImageOf(ctx).pixel(0, 0), qRgb(255, 0, 0));
}

TEST(DrawPath, ArcAngles_GrowClockwiseFromThreeOclock)
{
    auto ctx = Surface(40, 40);
    ctx->setFillColor(kRedCColor);
    // 0 to 90 degrees: from three o'clock down to six o'clock, the bottom-right quarter.
    ctx->drawArc(CRect(0, 0, 40, 40), 0, 90, kDrawFilled);
    QImage img = ImageOf(ctx);
    // y grows downwards, so (28, 28) is below and right of the centre (20, 20), inside the quarter
    // from three to six o'clock; the upper-right and lower-left probes must stay empty.
    EXPECT_EQ(img.pixel(28, 28), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(img.pixel(28, 12)), 0);
    EXPECT_EQ(qAlpha(img.pixel(12, 28)), 0);

    auto ctx2 = Surface(40, 40);
    CGraphicsPath* pPath = ctx2->createGraphicsPath();
    // A pie shape: start at the centre, follow the arc from nine to twelve o'clock, close back to
    // the centre, giving the upper-left quarter where (12, 12) lies.
    pPath->beginSubpath(CPoint(20, 20));
    pPath->addArc(CRect(0, 0, 40, 40), 180, 270, true);  // left to top
    pPath->closeSubpath();
    ctx2->setFillColor(kBlueCColor);
    ctx2->drawGraphicsPath(pPath);
    pPath->forget();
    QImage img2 = ImageOf(ctx2);
    EXPECT_EQ(img2.pixel(12, 12), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(img2.pixel(28, 12)), 0);
}

TEST(DrawText, RotatedText_StaysInsideItsClipAndLeavesTheClipAsItWas)
{
    auto ctx = Surface(60, 60);
    CRect tall(25, 0, 35, 60);  // a narrow, tall box for a vertical label
    ctx->saveGlobalState();
    ctx->setClipRect(tall);
    CPoint c = tall.getCenter();
    ctx->translate(c.x, c.y);
    ctx->rotate(90);
    ctx->translate(-c.x, -c.y);
    ctx->setFont(kNormalFont);
    ctx->setFontColor(kBlackCColor);
    // The text box is the tall box turned: wide and flat, as wide as the box is high.
    ctx->drawString("MMMMMMMMMM", CRect(0, 25, 60, 35), kCenterText, false);
    // A fill far larger than the box reaches only the clip.
    ctx->setFillColor(CColor(0, 0, 255, 60));
    ctx->drawRect(CRect(-100, -100, 200, 200), kDrawFilled);
    ctx->restoreGlobalState();

    CRect clip;
    // After the restore the clip must be the whole 60 x 60 surface again, not the narrow box.
    ctx->getClipRect(clip);
    EXPECT_EQ(clip, CRect(0, 0, 60, 60));
    QImage img = ImageOf(ctx);
    int nInside = 0, nOutside = 0, nDarkInside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            // The narrow box covers columns 25 to 34; any drawn pixel outside them would mean the
            // clip leaked.
            bool bInside = x >= 25 && x < 35;
            if (qAlpha(img.pixel(x, y)) == 0)
                continue;
            (bInside ? nInside : nOutside)++;
            if (bInside && qBlue(img.pixel(x, y)) < 200)
                ++nDarkInside;
        }
    EXPECT_EQ(nOutside, 0);
    EXPECT_GT(nInside, 0);
    EXPECT_GT(nDarkInside, 20);  // glyph pixels, turned into the narrow box
}

TEST(DrawText, AlignmentAndWidth_FollowTheText)
{
    auto ctx = Surface(200, 20);
    ctx->setFont(kNormalFont);
    ctx->setFontColor(kBlackCColor);
    EXPECT_GT(ctx->getStringWidth("MMMM"), ctx->getStringWidth("MM"));
    // An empty string measures zero, not a minimum width.
    EXPECT_EQ(ctx->getStringWidth(""), 0);
    // Right-aligned in a 200-wide box, the four glyphs should leave the left half untouched.
    ctx->drawString("MMMM", CRect(0, 0, 200, 20), kRightText, false);
    QImage img = ImageOf(ctx);
    int nLeft = 0, nRight = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x)
            if (qAlpha(img.pixel(x, y)) != 0)
                (x < 100 ? nLeft : nRight)++;
    EXPECT_EQ(nLeft, 0);
    EXPECT_GT(nRight, 0);
}

// A 20 x 10 bitmap: left half red, right half blue.
SharedPointer<CBitmap> TwoColourBitmap()
{
    auto src = Surface(20, 10);
    src->setFillColor(kRedCColor);
    src->drawRect(CRect(0, 0, 10, 10), kDrawFilled);
    src->setFillColor(kBlueCColor);
    src->drawRect(CRect(10, 0, 20, 10), kDrawFilled);
    return SharedPointer<CBitmap>(src->getBitmap());
}

// One drawBitmap case: where it is drawn, which source point lands at the destination's corner,
// the alpha, the column probed on row 5, and the colour expected there; bExpectEmpty means the
// white background is expected to show through.
struct BitmapCase {
    const char* pName;
    CRect dest;
    CPoint offset;
    float fAlpha;
    int nProbeX;
    QRgb expected;
    bool bExpectEmpty;
};

class DrawBitmap : public ::testing::TestWithParam<BitmapCase> {};

TEST_P(DrawBitmap, OffsetAndAlpha_PickTheSourcePartAndBlend)
{
    const BitmapCase& c = GetParam();
    SharedPointer<CBitmap> pBitmap = TwoColourBitmap();
    auto ctx = Surface(40, 10);
    ctx->setFillColor(kWhiteCColor);
    ctx->drawRect(CRect(0, 0, 40, 10), kDrawFilled);
    // The surface is filled white first, so an undrawn pixel reads white and a blended one lies
    // between white and the bitmap colour.
    ctx->drawBitmap(pBitmap, c.dest, c.offset, c.fAlpha);
    QRgb got = ImageOf(ctx).pixel(c.nProbeX, 5);
    if (c.bExpectEmpty)
        EXPECT_EQ(got, qRgb(255, 255, 255));
    else {
        // Each channel may differ by 2 to allow for rounding in blending.
        EXPECT_NEAR(qRed(got), qRed(c.expected), 2);
        EXPECT_NEAR(qGreen(got), qGreen(c.expected), 2);
        EXPECT_NEAR(qBlue(got), qBlue(c.expected), 2);
    }
}

// Offset 10 picks the source's blue right half for a 10-wide destination; with a 20-wide
// destination only 10 source columns remain, so x = 15 stays white. Offset -10 moves the image
// right by 10, leaving columns 0 to 9 white and showing red at x = 15. Half alpha mixes blue over
// white to about (128, 128, 255), and alpha 0 leaves white.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawBitmap,
    ::testing::Values(
        BitmapCase{"NoOffset", CRect(0, 0, 20, 10), CPoint(0, 0), 1.f, 5, qRgb(255, 0, 0), false},
        BitmapCase{"OffsetShowsRightHalf", CRect(0, 0, 10, 10), CPoint(10, 0), 1.f, 5, qRgb(0, 0, 255),
                   false},
        BitmapCase{"DestBeyondSourceStaysEmpty", CRect(0, 0, 20, 10), CPoint(10, 0), 1.f, 15, 0, true},
        BitmapCase{"NegativeOffsetShiftsImage", CRect(0, 0, 40, 10), CPoint(-10, 0), 1.f, 5, 0, true},
        BitmapCase{"NegativeOffsetDrawsAfterGap", CRect(0, 0, 40, 10), CPoint(-10, 0), 1.f, 15,
                   qRgb(255, 0, 0), false},
        BitmapCase{"HalfAlphaBlends", CRect(0, 0, 20, 10), CPoint(0, 0), 0.5f, 15, qRgb(128, 128, 255),
                   false},
        BitmapCase{"ZeroAlphaDrawsNothing", CRect(0, 0, 20, 10), CPoint(0, 0), 0.f, 5, 0, true}),
    [](const ::testing::TestParamInfo<BitmapCase>& info) { return std::string(info.param.pName); });

TEST(DrawBitmapScale, DoubleScaleBitmap_DrawsInPointsWithTwicePixels)
{
    // 10 x 10 points at scale 2 are 20 x 20 pixels; the green left half of 5 points ends at pixel
    // column 9, so column 11 stays empty.
    auto src = Surface(10, 10, 2.0);
    src->setFillColor(kGreenCColor);
    src->drawRect(CRect(0, 0, 5, 10), kDrawFilled);
    QImage srcImg = GetBitmapImage(src->getBitmap());
    EXPECT_EQ(srcImg.width(), 20);
    EXPECT_EQ(srcImg.pixel(9, 10), qRgb(0, 255, 0));
    EXPECT_EQ(qAlpha(srcImg.pixel(11, 10)), 0);

    auto dst = Surface(10, 10, 1.0);
    // Drawn into a scale 1 surface the bitmap keeps its size in points, so its green half covers
    // pixel columns 0 to 4.
    dst->drawBitmap(src->getBitmap(), CRect(0, 0, 10, 10));
    QImage img = ImageOf(dst);
    EXPECT_EQ(img.pixel(2, 5), qRgb(0, 255, 0));
    EXPECT_EQ(qAlpha(img.pixel(8, 5)), 0);
}

TEST(DrawState, GlobalAlphaAndRestore_ApplyToLaterDrawingOnly)
{
    auto ctx = Surface(20, 10);
    ctx->setFillColor(kWhiteCColor);
    ctx->drawRect(CRect(0, 0, 20, 10), kDrawFilled);
    ctx->saveGlobalState();
    // Alpha, fill colour and clip all change after the save, so the restore must undo all three.
    ctx->setGlobalAlpha(0.5f);
    ctx->setFillColor(kBlackCColor);
    ctx->setClipRect(CRect(0, 0, 10, 10));
    // The rectangle spans the full width but the clip keeps only columns 0 to 9, where half-black
    // over white gives red near 128; column 12 stays white.
    ctx->drawRect(CRect(0, 0, 20, 10), kDrawFilled);
    ctx->restoreGlobalState();
    EXPECT_EQ(ctx->getGlobalAlpha(), 1.f);
    // White was the fill colour before the save, so it is what comes back.
    EXPECT_EQ(ctx->getFillColor(), kWhiteCColor);
    ctx->setFillColor(kRedCColor);
    // Drawn after the restore, the red rectangle gets full alpha and is not cut by the old clip.
    ctx->drawRect(CRect(15, 0, 20, 10), kDrawFilled);
    QImage img = ImageOf(ctx);
    EXPECT_NEAR(qRed(img.pixel(5, 5)), 128, 2);
    EXPECT_EQ(img.pixel(12, 5), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(17, 5), qRgb(255, 0, 0));
}

TEST(DrawState, Offset_ShiftsDrawingAndClip)
{
    auto ctx = Surface(20, 20);
    // With offset (-10, -10), drawing point (10, 10) lands on pixel (0, 0), and the clip reads
    // back in drawing coordinates as (10, 10, 30, 30).
    ctx->setOffset(CPoint(-10, -10));
    CRect clip;
    EXPECT_EQ(ctx->getClipRect(clip), CRect(10, 10, 30, 30));
    ctx->setFillColor(kRedCColor);
    // The 5-point square maps to pixels 0 to 4, so (2, 2) is red and (7, 7) empty.
    ctx->drawRect(CRect(10, 10, 15, 15), kDrawFilled);
    QImage img = ImageOf(ctx);
    EXPECT_EQ(img.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(img.pixel(7, 7)), 0);
}

TEST(DrawStroke, StrokedRect_StaysInsideTheRectangle)
{
    auto ctx = Surface(20, 20);
    ctx->setFrameColor(kRedCColor);
    ctx->setLineWidth(1);
    // A 1-wide stroke of (5, 5, 15, 15) is expected in pixel columns 5 and 14, not 15, with the
    // inside left empty.
    ctx->drawRect(CRect(5, 5, 15, 15), kDrawStroked);
    QImage img = ImageOf(ctx);
    EXPECT_EQ(img.pixel(5, 10), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(14, 10), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(img.pixel(15, 10)), 0);
    EXPECT_EQ(qAlpha(img.pixel(10, 10)), 0);
}

TEST(BitmapMemory, CreateFromMemory_DecodesBmpAndRefusesGarbage)
{
    // The BMP is produced in memory by Qt, so the decode can be checked against a known size and
    // colour.
    QImage src(18, 18, QImage::Format_RGB888);
    src.fill(QColor(200, 160, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(src.save(&buffer, "BMP"));
    CBitmap* pBitmap = CBitmap::createFromMemory(bytes.constData(), static_cast<size_t>(bytes.size()));
    ASSERT_NE(pBitmap, nullptr);
    EXPECT_EQ(pBitmap->getWidth(), 18);
    EXPECT_EQ(pBitmap->getHeight(), 18);
    EXPECT_EQ(GetBitmapImage(pBitmap).pixel(9, 9), qRgb(200, 160, 0));
    pBitmap->forget();

    const char garbage[] = "not an image";
    // Bytes that are no image, and a null pointer with a non-zero size, must both give nullptr.
    EXPECT_EQ(CBitmap::createFromMemory(garbage, sizeof(garbage)), nullptr);
    EXPECT_EQ(CBitmap::createFromMemory(nullptr, 10), nullptr);
}

// One view drawing what the kit's widgets draw, rendered through the frame's backing image.
class CKitDrawing : public CView {
public:
    // Draws into a 120 x 60 view: a gradient round rect at 0 to 40, two bitmap draws at x 50, and
    // white text turned into the column 90 to 99.
    explicit CKitDrawing(CBitmap* pBitmap) : CView(CRect(0, 0, 120, 60)), m_pBitmap(pBitmap) {}
    void draw(CDrawContext* pContext) override
    {
        pContext->setDrawMode(kAntiAliasing);
        CGraphicsPath* pPath = pContext->createRoundRectGraphicsPath(CRect(0, 0, 40, 40), 8);
        CGradient* pGradient = pPath->createGradient(0, 1, kRedCColor, kBlueCColor);
        pContext->fillLinearGradient(pPath, *pGradient, CPoint(0, 0), CPoint(40, 0));
        pGradient->forget();
        pPath->forget();
        // A 10-wide destination with source offset 10 shows only the blue half.
        pContext->drawBitmap(m_pBitmap, CRect(50, 0, 60, 10), CPoint(10, 0), 1.f);
        // At half alpha over the frame's black, red reaches about 128 at x 55 and blue about 128
        // at x 65.
        pContext->drawBitmap(m_pBitmap, CRect(50, 20, 70, 30), CPoint(0, 0), 0.5f);
        pContext->saveGlobalState();
        CRect tall(90, 0, 100, 60);
        pContext->setClipRect(tall);
        // The pivot (95, 30) is the tall box's centre; the text box (65, 25, 125, 35) is that box
        // turned.
        pContext->translate(95, 30);
        pContext->rotate(90);
        pContext->translate(-95, -30);
        pContext->setFont(kNormalFont);
        pContext->setFontColor(kWhiteCColor);
        pContext->drawString("WWWWWWWWWWWW", CRect(65, 25, 125, 35), kCenterText, false);
        pContext->restoreGlobalState();
        invalid();
    }

private:
    // The SharedPointer keeps the bitmap alive as long as the view.
    SharedPointer<CBitmap> m_pBitmap;
};

using FrameRender = FrameFixture;

TEST_F(FrameRender, KitDrawings_ReachTheBackingImage)
{
    openFrame(120, 60);
    add(new CKitDrawing(TwoColourBitmap()));
    render();
    QImage img = GetBackingImage(m_pFrame);
    // Gradient round rect: red at the left, blue at the right, background in the corners.
    EXPECT_GT(qRed(img.pixel(4, 20)), 200);
    EXPECT_GT(qBlue(img.pixel(36, 20)), 200);
    // (0, 0) lies outside the radius-8 corner, so the frame's black background shows.
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    // Bitmap with source offset shows its blue half; at half alpha it blends with black.
    EXPECT_EQ(img.pixel(55, 5), qRgb(0, 0, 255));
    EXPECT_NEAR(qRed(img.pixel(55, 25)), 128, 2);
    EXPECT_NEAR(qBlue(img.pixel(65, 25)), 128, 2);
    // Rotated text: glyphs inside the tall box only.
    int nInside = 0, nOutside = 0;
    // The scan starts at column 80, past the half-alpha bitmap that ends at 70, so only the white
    // glyphs pass the red > 100 test.
    for (int y = 0; y < 60; ++y)
        for (int x = 80; x < 120; ++x)
            if (qRed(img.pixel(x, y)) > 100)
                (x >= 90 && x < 100 ? nInside : nOutside)++;
    EXPECT_GT(nInside, 20);
    EXPECT_EQ(nOutside, 0);
}

TEST(DrawOffscreen, EmptySize_GivesNoContext)
{
    // A zero or negative dimension yields no context at all.
    EXPECT_EQ(COffscreenContext::create(nullptr, 0, 10).get(), nullptr);
    EXPECT_EQ(COffscreenContext::create(nullptr, 10, -1).get(), nullptr);
}

}  // namespace
}  // namespace vktest
