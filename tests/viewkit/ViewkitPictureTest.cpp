/*
 * Checks the picture cache behind drawPicture: a key drawn once at a given size and scale is
 * copied to later places without running the drawing again, and a new size, scale, font or colour
 * draws afresh. CBoxPainter counts how often its drawing lambda runs, so an unchanged count means
 * the stored picture was used. Pixel probes on the surface then confirm where the copy landed and
 * in what colours. Other tests cover global alpha and clip applied to the copy, a rotated context
 * that stores nothing, and old pictures dropped under a byte limit.
 */
#include "tests/viewkit/ViewkitFixture.h"
#include "viewkit/draw/CPictureCache.h"

namespace vktest {
namespace {

// Draws rect through a picture under key: a frame of one colour around a square of another,
// so a picture of another size or place shows at once. Counts the drawings made.
struct CBoxPainter {
    // Each increment is one run of the drawing lambda, meaning the cache had no usable picture for
    // this key, size and scale.
    int nDrawn = 0;
    void operator()(CDrawContext* pContext, const std::string& key, const CRect& rect, const CColor& edge,
                    const CColor& inside)
    {
        pContext->drawPicture(key, rect, [&](CDrawContext* pTarget) {
            ++nDrawn;
            pTarget->setFillColor(edge);
            pTarget->drawRect(rect, kDrawFilled);
            CRect r(rect);
            // Insetting by 2 on each side leaves a 2-pixel frame: for (0,0,20,20) the blue square
            // is (2,2,18,18).
            r.inset(2, 2);
            pTarget->setFillColor(inside);
            pTarget->drawRect(r, kDrawFilled);
        });
    }
};

class Picture : public ::testing::Test {
protected:
    // Emptying the cache first means every test's draw counts and picture stats start from zero.
    void SetUp() override { ClearPictureCache(); }
    void TearDown() override
    {
        // Puts the limit back at 96 MiB (96 << 20 bytes), so a lowered limit in one test does not
        // leak into the next.
        SetPictureCacheLimit(size_t(96) << 20);
        ClearPictureCache();
    }
};

TEST_F(Picture, SameKeyAndSize_DrawsOnceAndCopiesToEveryPlace)
{
    auto ctx = Surface(60, 30);
    CBoxPainter box;
    box(ctx, "box", CRect(0, 0, 20, 20), kRedCColor, kBlueCColor);
    // Same key and same 20x20 size at another place, so the count must stay at 1.
    box(ctx, "box", CRect(30, 5, 50, 25), kRedCColor, kBlueCColor);
    EXPECT_EQ(box.nDrawn, 1);
    QImage img = ImageOf(ctx);
    // (30,5) is the copy's top-left frame pixel, (40,15) its centre and (49,24) its last frame
    // pixel, since the right and bottom edges at 50 and 25 are exclusive.
    EXPECT_EQ(img.pixel(30, 5), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(40, 15), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(49, 24), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(img.pixel(50, 15)), 0) << "nothing right of the copy";
    EXPECT_EQ(qAlpha(img.pixel(40, 4)), 0) << "nothing above the copy";
}

// A key reused at another size or scale must not bring back the picture
// made for the first: each case draws afresh and shows its own geometry.
struct StaleCase {
    const char* pName;
    CRect second;
    double dScale;
    QPoint edgePixel;    // device pixel on the second box's frame
    QPoint insidePixel;  // device pixel inside it
};

class PictureNotReused : public Picture, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(PictureNotReused, AtAnotherSizeOrScale)
{
    const StaleCase& c = GetParam();
    CBoxPainter box;
    auto first = Surface(60, 40);
    // The first surface stores a 20x20 picture at scale 1 under "box".
    box(first, "box", CRect(0, 0, 20, 20), kRedCColor, kBlueCColor);
    auto second = Surface(60, 40, c.dScale);
    box(second, "box", c.second, kRedCColor, kBlueCColor);
    EXPECT_EQ(box.nDrawn, 2);
    QImage img = ImageOf(second);
    EXPECT_EQ(img.pixel(c.edgePixel), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(c.insidePixel), qRgb(0, 0, 255));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureNotReused,
    ::testing::Values(StaleCase{"Taller", CRect(0, 0, 20, 36), 1.0, QPoint(10, 35), QPoint(10, 30)},
                      StaleCase{"Wider", CRect(0, 0, 40, 20), 1.0, QPoint(39, 10), QPoint(30, 10)},
                      StaleCase{"DoubleScale", CRect(0, 0, 20, 20), 2.0, QPoint(38, 20), QPoint(35, 20)}),
    [](const ::testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.pName); });

TEST_F(Picture, TextInAnotherColourOrFont_IsDrawnAfresh)
{
    auto ctx = Surface(120, 40);
    ctx->setFont(kNormalFont);
    ctx->setFontColor(kRedCColor);
    ctx->drawString("WWW", CRect(0, 0, 60, 20), kLeftText);
    ctx->setFontColor(kGreenCColor);
    ctx->drawString("WWW", CRect(60, 0, 120, 20), kLeftText);
    ctx->setFont(kNormalFontBig, 0, kBoldFace);
    ctx->drawString("WWW", CRect(0, 20, 60, 40), kLeftText);
    QImage img = ImageOf(ctx);
    auto inked = [&](int x0, int x1, int y0, int y1, auto pick) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (qAlpha(img.pixel(x, y)) > 200 && pick(img.pixel(x, y)))
                    ++n;
        return n;
    };
    auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 50; };
    auto green = [](QRgb p) { return qGreen(p) > 200 && qRed(p) < 50; };
    const int nRed = inked(0, 60, 0, 20, red);
    EXPECT_GT(nRed, 20);
    // If the picture stored for the red text were reused for the green text, red pixels would
    // appear in the right half.
    EXPECT_EQ(inked(60, 120, 0, 20, red), 0) << "the red picture came back for green text";
    EXPECT_GT(inked(60, 120, 0, 20, green), 20);
    // Compares against the small red text's count: the big bold text must ink more pixels, so it
    // cannot be the small picture copied.
    EXPECT_GT(inked(0, 60, 20, 40, green), nRed) << "the bigger bold font inks more";
}

TEST_F(Picture, ContextAlphaAndClip_ApplyToTheCopy)
{
    CBoxPainter box;
    auto warm = Surface(40, 40);
    // Fills the cache on a separate surface, so the next draw is a copy onto a context with alpha
    // and clip set.
    box(warm, "box", CRect(0, 0, 20, 20), kRedCColor, kBlueCColor);
    auto ctx = Surface(40, 40);
    ctx->setGlobalAlpha(0.5f);
    ctx->setClipRect(CRect(0, 0, 10, 20));
    box(ctx, "box", CRect(0, 0, 20, 20), kRedCColor, kBlueCColor);
    EXPECT_EQ(box.nDrawn, 1);
    QImage img = ImageOf(ctx);
    // Half alpha over a transparent surface gives about 128 of 255.
    EXPECT_NEAR(qAlpha(img.pixel(5, 10)), 128, 2);
    // x=15 lies past the clip's right edge at 10.
    EXPECT_EQ(qAlpha(img.pixel(15, 10)), 0) << "outside the clip";
}

TEST_F(Picture, TurnedContext_DrawsDirectlyEachTime)
{
    CBoxPainter box;
    auto ctx = Surface(40, 40);
    ctx->translate(20, 20);
    ctx->rotate(90);
    // After the translate, the box is centred on (20,20). With a 90-degree turn the drawing runs
    // both times and no picture is stored.
    box(ctx, "box", CRect(-10, -10, 10, 10), kRedCColor, kBlueCColor);
    box(ctx, "box", CRect(-10, -10, 10, 10), kRedCColor, kBlueCColor);
    EXPECT_EQ(box.nDrawn, 2);
    EXPECT_EQ(GetPictureCacheStats().nPictures, 0u);
    EXPECT_EQ(ImageOf(ctx).pixel(20, 20), qRgb(0, 0, 255));
}

TEST_F(Picture, OverTheLimit_OldPicturesGoAndDrawingStaysRight)
{
    // Room for three 20x20 pictures at 4 bytes per pixel, 4800 bytes.
    SetPictureCacheLimit(20 * 20 * 4 * 3);
    CBoxPainter box;
    auto ctx = Surface(200, 20);
    // Eight distinct keys make eight drawings and push the total past the limit, so earlier
    // pictures must go.
    for (int i = 0; i < 8; ++i)
        box(ctx, "box" + std::to_string(i), CRect(i * 20, 0, i * 20 + 20, 20), kRedCColor, kBlueCColor);
    EXPECT_LE(GetPictureCacheStats().nBytes, size_t(20 * 20 * 4 * 3));
    // Reuses key "box0" with a green inside. Since its picture was dropped, it is drawn again and
    // shows green, not the stored blue.
    box(ctx, "box0", CRect(180, 0, 200, 20), kRedCColor, kGreenCColor);
    QImage img = ImageOf(ctx);
    // Copies already on the surface keep their blue: dropping a picture from the cache leaves
    // drawn pixels alone.
    EXPECT_EQ(img.pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(150, 10), qRgb(0, 0, 255));
    EXPECT_EQ(box.nDrawn, 9) << "the first picture was dropped and drawn again";
    EXPECT_EQ(img.pixel(190, 10), qRgb(0, 255, 0));
}

}  // namespace
}  // namespace vktest
