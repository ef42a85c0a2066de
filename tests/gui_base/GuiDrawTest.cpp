/*
 * Tests the drawing helpers of CVlGuiElem (gradient and rimmed boxes, triangles, rotated text),
 * two simple views, the double-buffer context and the run-time bitmaps of CVlBitmaps. Every test
 * draws into a CCanvas, reads it back with Image() and samples points with PixelAt and ColorNear,
 * so each expectation is a colour or alpha at a chosen point. The bitmap tests share a fixture
 * that makes a frame for each test, and its TearDown resets the scheme white because CreateBitmaps
 * changes it per layout.
 */
#include "gui/kit/VlBitmaps.h"
#include "gui/kit/VlGuiElem.h"
#include "tests/gui_base/GuiBaseFixture.h"

namespace guitest {
namespace {

// One parameter row: the fill colour and factor passed to DrawRndRect, and the colours expected at
// the top-left and bottom-right corners; every row passes false for bAlphaOnly.
struct GradientCase {
    const char* pName;
    CColor color;
    double dFactor;
    bool bAlphaOnly;
    CColor topLeft;
    CColor bottomRight;
};

class GradientEnds : public ::testing::TestWithParam<GradientCase> {};

// Only the two ends of the diagonal are fixed by the row; any other point is checked against a
// value derived from them.
TEST_P(GradientEnds, DrawRndRect_RunsDiagonallyFromStartToEndColour)
{
    const GradientCase& c = GetParam();
    CCanvas canvas(100, 100);
    CVlGuiElem::DrawRndRect(canvas(), CRect(0, 0, 100, 100), 0, c.color, c.dFactor, c.bAlphaOnly);
    QImage image = canvas.Image();
    EXPECT_TRUE(ColorNear(PixelAt(image, 0, 0), c.topLeft, 3));
    EXPECT_TRUE(ColorNear(PixelAt(image, 99, 99), c.bottomRight, 3));
    // Per-channel mean of the two ends, using integer division. For the first row this gives (150,
    // 75, 37): the blue ends are 50 and 25, and 75 / 2 truncates to 37.
    CColor mid((c.topLeft.red + c.bottomRight.red) / 2, (c.topLeft.green + c.bottomRight.green) / 2,
               (c.topLeft.blue + c.bottomRight.blue) / 2, c.topLeft.alpha);
    // With the gradient along the main diagonal, the top-right pixel sits half way along it. This
    // holds in all four rows, including the flat one where both ends are equal.
    EXPECT_TRUE(ColorNear(PixelAt(image, 99, 0), mid, 3)) << "the other corners lie half way";
}

// Traced values: a factor of 0.5 halves 200,100,50 at the bottom-right. A factor of -0.9 moves the
// scaled colour to the top-left, where 255 * 0.9 = 229.5 falls within tolerance of 229. A factor
// of 1.2 gives 276 for red, clamped to 255, while 100 becomes 120 and 0 stays 0.
INSTANTIATE_TEST_SUITE_P(
    Factors, GradientEnds,
    ::testing::Values(GradientCase{"DarkensTowardBottomRight", CColor(200, 100, 50), 0.5, false,
                                   CColor(200, 100, 50), CColor(100, 50, 25)},
                      GradientCase{"NegativeFactorDarkensTopLeft", CColor(255, 255, 255), -0.9, false,
                                   CColor(229, 229, 229), CColor(255, 255, 255)},
                      GradientCase{"FactorOneIsFlat", CColor(10, 120, 240), 1.0, false, CColor(10, 120, 240),
                                   CColor(10, 120, 240)},
                      GradientCase{"BrighteningSaturates", CColor(230, 100, 0), 1.2, false,
                                   CColor(230, 100, 0), CColor(255, 120, 0)}),
    [](const ::testing::TestParamInfo<GradientCase>& info) { return std::string(info.param.pName); });

// The left box has radius 0 and fills its very corner pixel. The right box, at x 20..40, has
// radius 6, so its corner pixel (20,0) stays transparent while its centre (30,10) is filled.
TEST(DrawPrimitives, RadiusZero_FillsSquareCornersAndRadiusRoundsThem)
{
    CCanvas canvas(40, 20);
    CVlGuiElem::DrawRndRect(canvas(), CRect(0, 0, 20, 20), 0, CColor(0, 200, 0), 1.0);
    CVlGuiElem::DrawRndRect(canvas(), CRect(20, 0, 40, 20), 6, CColor(0, 200, 0), 1.0);
    QImage image = canvas.Image();
    EXPECT_TRUE(ColorNear(PixelAt(image, 0, 0), CColor(0, 200, 0)));
    EXPECT_EQ(PixelAt(image, 20, 0).alpha(), 0) << "rounded corner left empty";
    EXPECT_TRUE(ColorNear(PixelAt(image, 30, 10), CColor(0, 200, 0)));
}

TEST(DrawPrimitives, SameBoxInAnotherColourShadeOrRim_IsNeverACopyOfTheFirst)
{
    // Shaded boxes are drawn once and copied afterwards: everything that makes one box look
    // unlike another must tell their pictures apart.
    CCanvas canvas(100, 20);
    // The boxes are 20 points wide side by side. Boxes one and two differ only in colour, box
    // three only in factor, and boxes four and five only in their last colour.
    CVlGuiElem::DrawRndRect(canvas(), CRect(0, 0, 20, 20), 2, CColor(200, 0, 0), 1.0);
    CVlGuiElem::DrawRndRect(canvas(), CRect(20, 0, 40, 20), 2, CColor(0, 0, 200), 1.0);
    CVlGuiElem::DrawRndRect(canvas(), CRect(40, 0, 60, 20), 2, CColor(200, 0, 0), 0.5);
    CVlGuiElem::DrawRimmedRect(canvas(), CRect(60, 0, 80, 20), 2, CColor(200, 0, 0), 1.0, 3, 1.8,
                               CColor(0, 200, 0), 1.0);
    CVlGuiElem::DrawRimmedRect(canvas(), CRect(80, 0, 100, 20), 2, CColor(200, 0, 0), 1.0, 3, 1.8,
                               CColor(0, 0, 200), 1.0);
    QImage image = canvas.Image();
    EXPECT_TRUE(ColorNear(PixelAt(image, 10, 10), CColor(200, 0, 0)));
    EXPECT_TRUE(ColorNear(PixelAt(image, 30, 10), CColor(0, 0, 200)));
    // The point (58,18) is near, not at, the bottom-right of the factor-0.5 box. It is therefore
    // close to half of 200 and needs the wider tolerance of 12.
    EXPECT_TRUE(ColorNear(PixelAt(image, 58, 18), CColor(100, 0, 0), 12)) << "darker toward the corner";
    // Just inside the rimmed box's edge the first colour shows, while its centre shows the later
    // colour. That later colour is the only difference between boxes four and five.
    EXPECT_TRUE(ColorNear(PixelAt(image, 61, 10), CColor(200, 0, 0)));
    EXPECT_TRUE(ColorNear(PixelAt(image, 70, 10), CColor(0, 200, 0)));
    EXPECT_TRUE(ColorNear(PixelAt(image, 90, 10), CColor(0, 0, 200)));
}

// One direction code with two sample points: one near the base that must be covered, and one in
// the corner beside the apex that must stay empty.
struct TriangleCase {
    const char* pName;
    uint32_t nDirection;
    QPoint filled;
    QPoint empty;
};

class Triangle : public ::testing::TestWithParam<TriangleCase> {};

TEST_P(Triangle, DrawRndTriAng_PointsItsApexTheRightWay)
{
    const TriangleCase& c = GetParam();
    CCanvas canvas(40, 40);
    // In every direction the box is 40 by 40. The sample points sit 3 points from an edge, and the
    // centre is covered whichever way the apex points.
    CVlGuiElem::DrawRndTriAng(canvas(), CRect(0, 0, 40, 40), 2, CColor(200, 0, 0), c.nDirection, 1.0);
    QImage image = canvas.Image();
    EXPECT_GT(PixelAt(image, c.filled.x(), c.filled.y()).alpha(), 200) << "base side";
    EXPECT_EQ(PixelAt(image, c.empty.x(), c.empty.y()).alpha(), 0) << "beside the apex";
    EXPECT_GT(PixelAt(image, 20, 20).alpha(), 200) << "centre";
}

// Codes 0 to 3 are up, down, left and right. For "Up" the apex is at the top, so (5,3) beside it
// is empty and (5,37) near the bottom edge is covered.
INSTANTIATE_TEST_SUITE_P(Directions, Triangle,
                         ::testing::Values(TriangleCase{"Up", 0, QPoint(5, 37), QPoint(5, 3)},
                                           TriangleCase{"Down", 1, QPoint(5, 3), QPoint(5, 37)},
                                           TriangleCase{"Left", 2, QPoint(37, 5), QPoint(3, 5)},
                                           TriangleCase{"Right", 3, QPoint(3, 5), QPoint(37, 5)}),
                         [](const ::testing::TestParamInfo<TriangleCase>& info) {
                             return std::string(info.param.pName);
                         });

TEST(DrawPrimitives, TriangleDirectionOutsideZeroToThree_DrawsNothing)
{
    CCanvas canvas(20, 20);
    // Direction 4 is outside the codes 0 to 3. The sample (10,12) lies inside the box, where a
    // triangle pointing any way would cover it.
    CVlGuiElem::DrawRndTriAng(canvas(), CRect(0, 0, 20, 20), 2, CColor(200, 0, 0), 4, 1.0);
    QImage image = canvas.Image();
    EXPECT_EQ(PixelAt(image, 10, 12).alpha(), 0);
}

TEST(DrawPrimitives, NullContext_DrawsNothingAndDoesNotCrash)
{
    // There is nothing to assert: the test passes if none of these calls with a null context
    // crashes.
    CVlGuiElem::DrawRndRect(nullptr, CRect(0, 0, 5, 5), 1, kBlackCColor, 1.0);
    CVlGuiElem::DrawRndTriAng(nullptr, CRect(0, 0, 5, 5), 1, kBlackCColor, 0, 1.0);
    CVlGuiElem::DrawEllipseGrad(nullptr, CRect(0, 0, 5, 5), kBlackCColor, 1.0);
    CVlGuiElem::DrawRotatedText(nullptr, "x", CRect(0, 0, 5, 5), kCenterText, true, 90);
}

TEST(DrawPrimitives, RotatedText_OutsideTheClipDrawsNothingAndKeepsTheClip)
{
    CCanvas canvas(100, 100);
    canvas()->setClipRect(CRect(0, 0, 50, 50));
    canvas()->setFontColor(kBlackCColor);
    // The text box at x 60..80 lies wholly right of the clip, which ends at x 50. The test also
    // needs the call to leave the caller's clip unchanged afterwards.
    CVlGuiElem::DrawRotatedText(canvas(), "WWWW", CRect(60, 0, 80, 100), kCenterText, true, 90);
    CRect clip;
    canvas()->getClipRect(clip);
    EXPECT_EQ(clip, CRect(0, 0, 50, 50));
    QImage image = canvas.Image();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(PixelAt(image, x, y).alpha(), 0) << x << "," << y;
}

TEST(DrawPrimitives, RotatedText_At90DegreesRunsDownATallNarrowRect)
{
    CCanvas canvas(20, 120);
    canvas()->setFont(kNormalFontBig, 0, kBoldFace);
    canvas()->setFontColor(kBlackCColor);
    CVlGuiElem::DrawRotatedText(canvas(), "WWWWWWW", CRect(0, 0, 20, 120), kCenterText, true, 90);
    QImage image = canvas.Image();
    // The start values lie beyond the canvas so that the first opaque pixel replaces them. If
    // nothing is drawn, nBottom stays -1, and the ASSERT_GE below catches that.
    int nTop = 120, nBottom = -1, nLeft = 20, nRight = -1;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 20; ++x)
            if (PixelAt(image, x, y).alpha() > 100) {
                nTop = std::min(nTop, y);
                nBottom = std::max(nBottom, y);
                nLeft = std::min(nLeft, x);
                nRight = std::max(nRight, x);
            }
    ASSERT_GE(nBottom, 0) << "nothing drawn";
    // The bounding box of opaque pixels must be more than three times taller than it is wide,
    // which only happens if the glyphs run down the rect.
    EXPECT_GT(nBottom - nTop, 3 * (nRight - nLeft)) << "text runs along the height";
}

TEST(SimpleViews, Led_HalfValueShowsTheOffColour)
{
    // The value 0.5 still shows the off colour and 0.51 the on colour, so the LED switches on only
    // above one half.
    const struct {
        float fValue;
        CColor expected;
    } aCases[] = {{0.f, CColor(0, 0, 200)},
                  {0.5f, CColor(0, 0, 200)},
                  {0.51f, CColor(0, 200, 0)},
                  {1.f, CColor(0, 200, 0)}};
    for (auto& c : aCases) {
        // A new LED and canvas on each pass keep the cases from sharing dirty state or pixels.
        auto pLed = makeOwned<CVlLed>(CRect(0, 0, 10, 10), 1);
        pLed->SetColor(CColor(0, 200, 0), CColor(0, 0, 200), CColor(100, 100, 100));
        pLed->setValue(c.fValue);
        CCanvas canvas(10, 10);
        pLed->draw(canvas());
        QImage image = canvas.Image();
        EXPECT_TRUE(ColorNear(PixelAt(image, 5, 5), c.expected)) << c.fValue;
        // The third colour (100,100,100) shows at the corner as 60 = 100 * 0.6. The LED must also
        // be clean after drawing.
        EXPECT_TRUE(ColorNear(PixelAt(image, 0, 0), CColor(60, 60, 60))) << "frame scaled by 0.6";
        EXPECT_FALSE(pLed->isDirty());
    }
}

TEST(SimpleViews, Back_HighlightFillsFlatAndTransparentDrawsNothing)
{
    auto pBack = makeOwned<CVlBack>(CRect(0, 0, 40, 40), 0, false);
    pBack->SetColor(CColor(100, 100, 100));
    // A flat back (third argument false) defaults its shade to 0.2 of its colour: 100 * 0.2 = 20.
    EXPECT_EQ(pBack->GetShadeColor(), CColor(20, 20, 20)) << "flat default factor 0.2";
    pBack->SetHighlightColor(CColor(255, 0, 0));
    pBack->SetHighlight(true);
    CCanvas canvas(40, 40);
    pBack->draw(canvas());
    QImage image = canvas.Image();
    EXPECT_TRUE(ColorNear(PixelAt(image, 5, 5), CColor(255, 0, 0)));
    // Opposite corners showing the same highlight colour confirm that the highlight fill has no
    // gradient.
    EXPECT_TRUE(ColorNear(PixelAt(image, 35, 35), CColor(255, 0, 0)));

    pBack->SetTransparent(true);
    // A fresh canvas is used so the transparent draw is judged on its own, not over the earlier
    // fill.
    CCanvas empty(40, 40);
    pBack->draw(empty());
    EXPECT_EQ(PixelAt(empty.Image(), 20, 20).alpha(), 0);
}

TEST(SimpleViews, Back_RaisedDefaultShadeIsSeventyPercent)
{
    auto pBack = makeOwned<CVlBack>(CRect(0, 0, 10, 10), 2, true);
    pBack->SetColor(CColor(200, 100, 10, 99));
    // A raised back scales by 0.7 and keeps alpha: 200, 100, 10 become 140, 70, 7 with alpha 99
    // unchanged.
    EXPECT_EQ(pBack->GetShadeColor(), CColor(140, 70, 7, 99));
    auto pStd = CVlBack::CreateStandardBackground(CColor(50, 100, 150), CRect(0, 0, 10, 10));
    // The standard background uses the flat factor: 50, 100, 150 times 0.2 gives 10, 20, 30.
    EXPECT_EQ(pStd->GetShadeColor(), CColor(10, 20, 30));
    EXPECT_FALSE(pStd->getMouseEnabled());
    EXPECT_FALSE(pStd->getFadeWhenDisabled());
}

TEST(SimpleViews, DoubleBuffer_AppliesAlphaOnceToOverlappingLayers)
{
    // Two opaque layers drawn at alpha 0.5: through the buffer the result is the top layer at
    // half strength, not a mix showing the lower layer.
    CCanvas canvas(20, 20);
    canvas()->setGlobalAlpha(0.5f);
    {
        // The buffer draws offscreen, and leaving the inner scope composites it back onto the
        // canvas at the canvas's 0.5 alpha.
        CDoubleBufferContext buffer(nullptr, canvas());
        EXPECT_TRUE(buffer.IsActive());
        CVlGuiElem::DrawRndRect(buffer.GetContext(), CRect(0, 0, 20, 20), 0, CColor(255, 0, 0), 1.0);
        CVlGuiElem::DrawRndRect(buffer.GetContext(), CRect(0, 0, 20, 20), 0, CColor(0, 0, 255), 1.0);
    }
    QColor c = PixelAt(canvas.Image(), 10, 10);
    // A red near zero shows the lower red layer was fully covered. An alpha near 128, about 255 *
    // 0.5, shows the alpha was applied once.
    EXPECT_LE(c.red(), 3);
    EXPECT_NEAR(c.alpha(), 128, 2);
}

// --- Run-time bitmaps --------------------------------------------------------------------------

class Bitmaps : public ::testing::Test {
protected:
    void SetUp() override { m_pFrame = new CFrame(CRect(0, 0, 100, 100), nullptr); }
    void TearDown() override
    {
        // The frame is released with forget(), not delete.
        m_pFrame->forget();
        // CreateBitmaps sets the scheme white per layout (229 or 242 in ButtonSheen). Resetting it
        // keeps later tests from inheriting one test's layout.
        SetVlWhiteCColor(CColor(255, 255, 255));
    }
    CFrame* m_pFrame = nullptr;
};

TEST_F(Bitmaps, WithoutFrame_OnlyTheKnobImageIsMade)
{
    CVlBitmaps bitmaps(1);
    // With no frame, only the 18 by 18 knob is built: the PPM, button and menu pointers stay null,
    // and CreateStdButton returns null.
    bitmaps.CreateBitmaps(nullptr);
    ASSERT_TRUE(bitmaps.m_pKnob);
    EXPECT_EQ(bitmaps.m_pKnob->getWidth(), 18);
    EXPECT_EQ(bitmaps.m_pKnob->getHeight(), 18);
    EXPECT_FALSE(bitmaps.m_pPpmOn);
    EXPECT_FALSE(bitmaps.m_pBtn36x20);
    EXPECT_FALSE(bitmaps.m_pMenu100);
    EXPECT_FALSE(CVlBitmaps::CreateStdButton(nullptr, 0, 10, 10, kBlackCColor, kBlackCColor, 2, true));
}

TEST_F(Bitmaps, KnobImages_DifferByScheme)
{
    struct {
        uint32_t nLayout;
        CColor cap;
    } aCases[] = {{0, kVlGoldCColor}, {1, kVlGreyCColor}, {2, kVlLightGreyCColor}, {5, kVlGoldCColor}};
    for (auto& c : aCases) {
        CVlBitmaps bitmaps(c.nLayout);
        bitmaps.CreateBitmaps(nullptr);
        QImage image = GetBitmapImage(bitmaps.m_pKnob);
        // Sample a cap point away from the centre line: the hue of the cap colour.
        QColor px = PixelAt(image, 9, 4);
        EXPECT_GT(px.alpha(), 250) << c.nLayout;
        if (c.cap == kVlGoldCColor) {
            EXPECT_GT(px.red(), px.blue() + 40) << c.nLayout;
        } else {
            EXPECT_NEAR(px.red(), px.blue(), 3) << c.nLayout;
        }
    }
}

TEST_F(Bitmaps, CreateBitmapsTwice_MakesNothingNewAndDestroyAllowsAgain)
{
    CVlBitmaps bitmaps(0);
    bitmaps.CreateBitmaps(m_pFrame);
    ASSERT_TRUE(bitmaps.m_pPpmOn && bitmaps.m_pBtnRedSel70x22 && bitmaps.m_pMenuSel84 &&
                bitmaps.m_pStatusOk && bitmaps.m_pMatrixBack && bitmaps.m_pMatrixXPoint &&
                bitmaps.m_pBarKnob8x18 && bitmaps.m_pLedOrange);
    CBitmap* pFirst = bitmaps.m_pPpmOn;
    CBitmap* pButton = bitmaps.m_pBtn36x20;
    // A second call without DestroyBitmaps keeps the existing bitmaps; pointer identity shows that
    // nothing was rebuilt.
    bitmaps.CreateBitmaps(m_pFrame);
    EXPECT_EQ(bitmaps.m_pPpmOn.get(), pFirst);
    EXPECT_EQ(bitmaps.m_pBtn36x20.get(), pButton);
    // An entry is added by hand so the test can check that DestroyBitmaps also empties the map.
    bitmaps.m_mapAdTypeSel[16] = bitmaps.m_pBtn12;
    bitmaps.DestroyBitmaps();
    EXPECT_FALSE(bitmaps.m_pPpmOn);
    EXPECT_TRUE(bitmaps.m_mapAdTypeSel.empty());
    bitmaps.CreateBitmaps(m_pFrame);
    EXPECT_TRUE(bitmaps.m_pPpmOn);
    EXPECT_TRUE(bitmaps.m_pBtn36x20);
}

TEST_F(Bitmaps, Sizes_TwoFacedButtonsAreTwiceTheirHeight)
{
    CVlBitmaps bitmaps(2);
    bitmaps.CreateBitmaps(m_pFrame);
    const struct {
        const char* pName;
        CBitmap* pBitmap;
        // The widths and heights are doubles to match getWidth() and getHeight().
        double w, h;
    } aCases[] = {
        {"Ppm", bitmaps.m_pPpmOn, 6, 198},           {"PpmHor", bitmaps.m_pPpmHorOn, 40, 4},
        {"PpmFlat", bitmaps.m_pPpmFlatOff, 1, 24},   {"Btn36x20", bitmaps.m_pBtn36x20, 36, 40},
        {"Btn12", bitmaps.m_pBtn12, 12, 24},         {"LedPpm", bitmaps.m_pLedPpm, 7, 10},
        {"DiscKnob", bitmaps.m_pDiscKnob22, 22, 22}, {"StatusWarn", bitmaps.m_pStatusWarn, 12, 12},
        {"Menu84", bitmaps.m_pMenu84, 84, 16},       {"MenuField", bitmaps.m_pMenuField, 26, 20},
    };
    for (auto& c : aCases) {
        ASSERT_NE(c.pBitmap, nullptr) << c.pName;
        EXPECT_EQ(c.pBitmap->getWidth(), c.w) << c.pName;
        EXPECT_EQ(c.pBitmap->getHeight(), c.h) << c.pName;
    }
}

TEST_F(Bitmaps, VerticalScale_SevenOverloadAndTwentyTwoHighSegmentsAtTheTop)
{
    CVlBitmaps bitmaps(1);
    bitmaps.CreateBitmaps(m_pFrame);
    // The meter is 198 high, so it holds 99 two-point segments, numbered from the top.
    QImage image = GetBitmapImage(bitmaps.m_pPpmOn);
    // Segments are 2 points; sample the middle of each at x = 3.
    auto zoneOf = [&](int nSegment) {
        // Segment s spans rows 2s and 2s+1, so row 2s+1 is inside it.
        QColor c = PixelAt(image, 3, nSegment * 2 + 1);
        if (c.red() > 150 && c.green() < 100)
            return 'O';
        if (c.red() > 120 && c.green() > 120)
            return 'H';
        if (c.green() > 150 && c.red() < 60)
            return 'N';
        return '?';
    };
    // Only the first and last segment of each zone are checked: 0–6 overload, 7–28 high, 29–98
    // normal.
    for (int s : {0, 6})
        EXPECT_EQ(zoneOf(s), 'O') << s;
    for (int s : {7, 28})
        EXPECT_EQ(zoneOf(s), 'H') << s;
    for (int s : {29, 98})
        EXPECT_EQ(zoneOf(s), 'N') << s;
}

TEST_F(Bitmaps, ButtonSheen_IsTheSchemesWhite)
{
    // A black face shows only the sheen: its brightest pixel is the scheme's white at the
    // sheen's strongest alpha.
    for (uint32_t nLayout : {0u, 1u}) {
        CVlBitmaps bitmaps(nLayout);
        bitmaps.CreateBitmaps(nullptr);
        // With a black face and black second colour, any brightness comes from the sheen alone.
        auto pFace = CVlBitmaps::CreateStdButton(m_pFrame, CVlBitmaps::kShapeRoundRect, 40, 40, kBlackCColor,
                                                 kBlackCColor, 10, true);
        ASSERT_TRUE(pFace);
        EXPECT_EQ(VlWhiteCColor(), nLayout == 0 ? CColor(229, 229, 229) : CColor(242, 242, 242));
        QImage image = GetBitmapImage(pFace);
        int nMax = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                nMax = std::max(nMax, PixelAt(image, x, y).red());
        EXPECT_GT(nMax, 0);
        // Scanning red alone is enough, since the sheen is a grey white. The brightest red must be
        // above zero but no brighter than that layout's scheme white.
        EXPECT_LE(nMax, nLayout == 0 ? 229 : 242);
    }
}

TEST_F(Bitmaps, MenuColor_SwatchSitsBehindTheCheckArea)
{
    auto pPlain = CVlBitmaps::CreateMenuColor(m_pFrame, 20, 12, CColor(0, 200, 0), 2, false, false);
    auto pChecked = CVlBitmaps::CreateMenuColor(m_pFrame, 20, 12, CColor(0, 200, 0), 2, true, true);
    ASSERT_TRUE(pPlain && pChecked);
    EXPECT_EQ(pPlain->getWidth(), 20);
    // Checking widens the bitmap from 20 to 50. In it the swatch is found at x 40, the column at x
    // 20 stays empty, and the mark lies in the first 8 columns.
    EXPECT_EQ(pChecked->getWidth(), 50);
    QImage image = GetBitmapImage(pChecked);
    EXPECT_GT(PixelAt(image, 40, 6).green(), 100) << "swatch";
    EXPECT_EQ(PixelAt(image, 20, 6).alpha(), 0) << "between mark and swatch";
    int nMarked = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 8; ++x)
            nMarked += PixelAt(image, x, y).alpha() > 60 ? 1 : 0;
    // More than 4 pixels with alpha above 60 in those columns count as a drawn mark.
    EXPECT_GT(nMarked, 4) << "check mark";
}

}  // namespace
}  // namespace guitest
