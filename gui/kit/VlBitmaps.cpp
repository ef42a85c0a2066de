/*
 * Draws the GUI's bitmaps into offscreen contexts and keeps them in CVlBitmaps members, together
 * with the colour table of the chosen layout and the meter law that maps a level in dB onto meter
 * segments. CreateBitmaps sets the colours first, then draws each group of bitmaps; every creator
 * skips a member that is already set, so a second call only fills gaps, and DestroyBitmaps drops
 * the references so the next call draws everything again. Most creators need a frame and do
 * nothing without one; the round knob image is made without it. A two-state button stacks its off
 * face above its on face.
 */
#include "gui/kit/VlBitmaps.h"

#include <cmath>

#include "viewkit/draw/COffscreenContext.h"

using namespace VSTGUI;

namespace {

// Segment limits (dB) and points per dB in each of the six segments of the meter law.
constexpr float pfPpmFix[7] = {0.f, -20.f, -30.f, -40.f, -50.f, -60.f, -73.f};
// Segment i spans pfPpmFix[i] down to pfPpmFix[i+1] and counts pfPpmScFact[i] points per dB: 20 dB
// x 5 = 100, then 40, 30, 15, 10 and 13 x 0.3846 = about 5, close to 200 points in all down to -73
// dB.
constexpr float pfPpmScFact[6] = {5.f, 4.f, 3.f, 1.5f, 1.f, 0.3846f};

using BitmapPtr = CVlBitmaps::BitmapPtr;

// No frame gives an empty context, and every caller then gives up on its bitmap.
SharedPointer<COffscreenContext> MakeContext(CFrame* pFrame, double dWidth, double dHeight)
{
    if (!pFrame)
        return {};
    return pFrame->getPlatformFrame()->createOffscreenContext(dWidth, dHeight);
}

// Wraps the context's bitmap so the member keeps it after the context goes; empty for an empty
// context.
BitmapPtr TakeBitmap(const SharedPointer<COffscreenContext>& pContext)
{
    if (!pContext)
        return {};
    return BitmapPtr(pContext->getBitmap());
}

// Shapes from kShapeTriangle up are triangles whose offset from kShapeTriangle is passed as the
// direction, so kShapeTriangle itself gives direction 0.
void DrawShape(CDrawContext* pContext, uint32_t nShape, const CRect& rect, double dRadius,
               const CColor& color, double dFactor, bool bAlphaOnly)
{
    if (nShape == CVlBitmaps::kShapeRoundRect)
        CVlGuiElem::DrawRndRect(pContext, rect, dRadius, color, dFactor, bAlphaOnly);
    else if (nShape == CVlBitmaps::kShapeEllipse)
        CVlGuiElem::DrawEllipseGrad(pContext, rect, color, dFactor, bAlphaOnly);
    else
        CVlGuiElem::DrawRndTriAng(pContext, rect, dRadius, color, nShape - CVlBitmaps::kShapeTriangle,
                                  dFactor, bAlphaOnly);
}

// One bevelled face in rect: five layers from half to full colour, each step inset by 1.5
// fifths of the radius, with a white sheen anchored at the top left.
void DrawStdFace(CDrawContext* pContext, uint32_t nShape, const CRect& rect, const CColor& color,
                 double dRadius)
{
    // Example with radius 5: s = 1 and d = 1.5, so the five layers have radii 5, 4, 3, 2, 1,
    // colour scales 0.5 to 1.0 in steps of 0.125 and factors 0.7 to 0.95, each inset 1.5 on every
    // side. The sheen keeps its right and bottom 7.5 in from the face and moves only its top-left
    // corner, with alpha 0, 20, 40 and 60 on the first four layers.
    double s = dRadius / 5, d = 1.5 * s;
    CRect layer(rect);
    CRect sheen(rect.left, rect.top, rect.right - 5 * d, rect.bottom - 5 * d);
    for (int k = 0; k <= 4; ++k) {
        double dLayerRadius = dRadius - k * s;
        DrawShape(pContext, nShape, layer, dLayerRadius, ScaleVlColor(color, 0.5f + k / 8.f),
                  0.7 + 0.0625 * k, false);
        if (k < 4) {
            CColor white = VlWhiteCColor();
            // The white is the layout's, set by SetupColors, so faces drawn before SetupColors
            // would use whatever white was set before.
            white.alpha = static_cast<uint8_t>(20 * k);
            DrawShape(pContext, nShape, sheen, dLayerRadius, white, 0.0, true);
        }
        layer.left += d;
        layer.top += d;
        layer.right -= d;
        layer.bottom -= d;
        sheen.left += d;
        sheen.top += d;
    }
}

CColor Blend(const CColor& base, int nAmount)
{
    // Moves each channel toward light blue by nAmount/255 in integer maths: b = 100, lb = 200 and
    // nAmount 40 give 100 + 4000/255 = 115. Alpha is always 255.
    auto mix = [nAmount](int b, int lb) {
        return static_cast<uint8_t>((b + (lb - b) * nAmount / 255) & 0xFF);
    };
    return CColor(mix(base.red, kVlLightBlueCColor.red), mix(base.green, kVlLightBlueCColor.green),
                  mix(base.blue, kVlLightBlueCColor.blue), 255);
}

}  // namespace

float CalcWeight(float fLevel)
{
    // The weight is the distance below 0 dB in meter points, so quieter levels weigh more; NaN and
    // levels above 0 dB weigh 0. Example -25 dB: the first segment adds 20 x 5 = 100, the second
    // stops at -25 and adds 5 x 4 = 20, giving 120. Levels below -73 dB get the full weight.
    if (std::isnan(fLevel) || fLevel > 0.f)
        return 0.f;
    float fSum = 0.f;
    for (int i = 0; i < 6; ++i) {
        if (fLevel < pfPpmFix[i + 1])
            fSum += (pfPpmFix[i] - pfPpmFix[i + 1]) * pfPpmScFact[i];
        else {
            fSum += (pfPpmFix[i] - fLevel) * pfPpmScFact[i];
            break;
        }
    }
    return fSum;
}

PPM_ZONES CalcPpmZones(uint32_t nSegments)
{
    // Zones count segments from the 0 dB end. With 99 segments: 15/200 x 99 = 7.4 gives 7 overload
    // segments, and 60/200 x 99 = 29.7 gives 29 for overload plus high.
    float fFull = CalcWeight(-73.f);
    PPM_ZONES z;
    z.nOverload = static_cast<uint32_t>(CalcWeight(-3.f) / fFull * static_cast<float>(nSegments));
    z.nHigh = static_cast<uint32_t>(CalcWeight(-12.f) / fFull * static_cast<float>(nSegments));
    return z;
}

CVlBitmaps::CVlBitmaps(uint32_t nLayout) : m_nLayout(nLayout)
{
    // Every colour is white until SetupColors runs.
    for (CColor& c : m_aColors)
        c = CColor(255, 255, 255, 255);
}

CVlBitmaps::~CVlBitmaps()
{
    DestroyBitmaps();
}

void CVlBitmaps::CreateBitmaps(CFrame* pFrame)
{
    // Colours come first: several creators read m_aColors, and the faces' sheen reads the white
    // set there.
    SetupColors();
    CreateKnobs(pFrame);
    CreatePpmBitmaps(pFrame);
    CreateMatrixBackground(pFrame);
    CreateMatrixCrossPoint(pFrame);
    CreateStdButtons(pFrame);
    CreateStatusSigns(pFrame);
    CreateMenuBitmaps(pFrame);
}

void CVlBitmaps::DestroyBitmaps()
{
    BitmapPtr* apAll[] = {
        &m_pBtn36x20,      &m_pKnob,         &m_pDiscKnob22,     &m_pDiscSel22,        &m_pDisc8,
        &m_pBarKnob8x18,   &m_pPpmOn,        &m_pPpmOff,         &m_pPpmHorOn,         &m_pPpmHorOff,
        &m_pPpmSmallOn,    &m_pPpmSmallOff,  &m_pPpmFlatOn,      &m_pPpmFlatOff,       &m_pLedPpm,
        &m_pLedOrange,     &m_pLedPpmOL,     &m_pLedGreenWide,   &m_pLedRedWide,       &m_pBtn70x22,
        &m_pBtnSel34x22,   &m_pBtnSel57x18,  &m_pBtn6x18,        &m_pBtn17x14,         &m_pBtnGreen36,
        &m_pBtnYellow36,   &m_pBtnRed36,     &m_pBtnGreen34x18,  &m_pBtnGreen30x15,    &m_pBtnYellow30x15,
        &m_pBtnRed30x15,   &m_pBtnSel30x15,  &m_pBtnGreen16,     &m_pBtnYellow16,      &m_pBtnRed16,
        &m_pBtnGreen15x14, &m_pBtnRed15x14,  &m_pBtnOrange15x14, &m_pBtnSel34x16,      &m_pBtnGreen83x16,
        &m_pBtn34x15,      &m_pBtn12,        &m_pMatrixBack,     &m_pMatrixXPoint,     &m_pMenu100,
        &m_pMenuSel100,    &m_pMenuPlain100, &m_pMenuField,      &m_pMenu84,           &m_pMenuSel84,
        &m_pStatusWarn,    &m_pStatusError,  &m_pStatusOk,       &m_pBtnGreenSel70x22, &m_pBtnRedSel70x22,
        &m_pBtnEqGeneral,  &m_pBtnEqControl, &m_pBtnSpeakerList, &m_pBtnMonList,       &m_pBtnMonMode,
        &m_pBtnMonDim,     &m_pBtnMonCut,    &m_pBtnMonRef,      &m_pBtnMonEq,         &m_pBtnMonSpeaker,
    };
    // Clearing the references lets the next CreateBitmaps draw every bitmap again, since the
    // creators only fill empty members.
    for (BitmapPtr* p : apAll)
        *p = nullptr;
    m_mapAdTypeSel.clear();
    m_mapAdTypeInactive.clear();
    m_mapAdGroupIcon.clear();
}

void CVlBitmaps::SetupColors()
{
    const CColor& G = kVlGoldCColor;
    const CColor& VF = kColorValFont;
    CColor* c = m_aColors;
    // Layouts 0, 1 and 2 use fixed greys that get lighter with the number; any other value derives
    // the table from gold. Each case also sets the global white used by the sheen of every face
    // drawn afterwards.
    switch (m_nLayout) {
    case 0:
        c[0] = CColor(147, 147, 157, 255);
        c[1] = CColor(88, 88, 94, 255);
        c[2] = CColor(88, 90, 88, 255);
        c[3] = CColor(44, 44, 47, 255);
        c[4] = CColor(102, 102, 109, 255);
        c[5] = CColor(88, 88, 94, 255);
        c[6] = CColor(229, 229, 229, 255);
        c[7] = ScaleVlColor(VF, 0.8f);
        c[8] = CColor(229, 229, 229, 255);
        c[9] = Blend(c[0], 40);
        c[10] = ScaleVlColor(c[9], 0.6f);
        c[11] = ScaleVlColor(c[9], 0.7f);
        SetVlWhiteCColor(CColor(229, 229, 229, 255));
        break;
    case 1:
        c[0] = CColor(178, 178, 191, 255);
        c[1] = CColor(106, 106, 114, 255);
        c[2] = CColor(121, 123, 121, 255);
        c[3] = CColor(53, 53, 57, 255);
        c[4] = CColor(106, 106, 114, 255);
        c[5] = CColor(106, 106, 114, 255);
        c[6] = CColor(242, 242, 242, 255);
        c[7] = ScaleVlColor(VF, 0.9f);
        c[8] = CColor(242, 242, 242, 255);
        c[9] = Blend(c[0], 40);
        c[10] = Blend(CColor(121, 123, 121, 255), 30);
        c[11] = ScaleVlColor(c[9], 0.6f);
        SetVlWhiteCColor(CColor(242, 242, 242, 255));
        break;
    case 2:
        c[0] = CColor(210, 210, 225, 255);
        c[1] = CColor(126, 126, 135, 255);
        c[2] = CColor(143, 146, 143, 255);
        c[3] = CColor(63, 63, 67, 255);
        c[4] = CColor(147, 147, 157, 255);
        c[5] = CColor(126, 126, 135, 255);
        c[6] = CColor(255, 255, 255, 255);
        c[7] = VF;
        c[8] = CColor(255, 255, 255, 255);
        c[9] = Blend(c[0], 40);
        c[10] = ScaleVlColor(c[9], 0.6f);
        c[11] = ScaleVlColor(c[9], 0.7f);
        SetVlWhiteCColor(CColor(255, 255, 255, 255));
        break;
    default:
        c[0] = G;
        c[1] = ScaleVlColor(G, 0.8f);
        c[2] = ScaleVlColor(G, 0.66f);
        c[3] = ScaleVlColor(G, 0.3f);
        c[4] = ScaleVlColor(G, 0.7f);
        c[5] = ScaleVlColor(G, 0.6f);
        c[6] = CColor(255, 255, 255, 255);
        c[7] = kBlueCColor;
        c[8] = kVlDimWhiteCColor;
        c[9] = Blend(G, 40);
        // Blend answers alpha 255, so the gold's own alpha is put back for this entry only.
        c[9].alpha = G.alpha;
        c[10] = ScaleVlColor(c[9], 0.8f);
        c[11] = ScaleVlColor(c[9], 0.7f);
        SetVlWhiteCColor(CColor(255, 255, 255, 255));
        break;
    }
}

BitmapPtr CVlBitmaps::CreateStdButton(CFrame* pFrame, uint32_t nShape, float fWidth, float fHeight,
                                      const CColor& off, const CColor& on, float fRadius, bool bSingle)
{
    // Two faces need twice the height: a 36 x 20 button draws into 36 x 40 with the off face on
    // top and the on face below; bSingle draws only the off face.
    auto pContext = MakeContext(pFrame, fWidth, bSingle ? fHeight : 2 * fHeight);
    if (!pContext)
        return {};
    DrawStdFace(pContext, nShape, CRect(0, 0, fWidth, fHeight), off, fRadius);
    if (!bSingle)
        DrawStdFace(pContext, nShape, CRect(0, fHeight, fWidth, 2 * fHeight), on, fRadius);
    return TakeBitmap(pContext);
}

BitmapPtr CVlBitmaps::CreateMenuColor(CFrame* pFrame, float fWidth, float fHeight, const CColor& color,
                                      float fRadius, bool bCheckArea, bool bMarked)
{
    double w = fWidth, h = fHeight;
    // With a check area the bitmap is 2.5 widths wide: the check mark sits in the first 1.5 widths
    // and the swatch in the last, so w = 10 gives 25 points with the swatch at 15..25.
    auto pContext = MakeContext(pFrame, bCheckArea ? w + 1.5 * w : w, h);
    if (!pContext)
        return {};
    if (bCheckArea && bMarked) {
        pContext->setDrawMode(kAntiAliasing);
        pContext->setFrameColor(kBlackCColor);
        pContext->setLineWidth(1);
        pContext->setLineStyle(kLineSolid);
        // The mark is drawn twice 0.4 apart so its strokes look thicker.
        for (double dx : {0.0, 0.4}) {
            pContext->drawLine(CPoint(0.4 + dx, h / 2), CPoint(2.4 + dx, h / 2 + 2));
            pContext->drawLine(CPoint(3 + dx, h / 2 + 2), CPoint(7.4 + dx, h / 2 - 2.5));
        }
    }
    CRect swatch = bCheckArea ? CRect(1.5 * w, 0, 2.5 * w, h) : CRect(0, 0, w, h);
    DrawStdFace(pContext, kShapeRoundRect, swatch, color, fRadius);
    return TakeBitmap(pContext);
}

BitmapPtr CVlBitmaps::CreateStdPpm(CFrame* pFrame, float fThickness, float fLength, uint32_t nSegments,
                                   float fBrightness, bool bHorizontal, bool bFlat)
{
    // Zero segments would divide by zero below, so no bitmap is made.
    if (nSegments == 0)
        return {};
    auto pContext =
        bHorizontal ? MakeContext(pFrame, fLength, fThickness) : MakeContext(pFrame, fThickness, fLength);
    if (!pContext)
        return {};
    PPM_ZONES z = CalcPpmZones(nSegments);
    // Points per segment: 198 points over 99 segments gives 2.
    double q = static_cast<double>(fLength) / nSegments;
    for (uint32_t s = 0; s < nSegments; ++s) {
        // With 99 segments, 0 to 6 take the overload colour, 7 to 28 the high colour and the rest
        // the normal bar colour.
        const CColor& zone = s < z.nOverload ? kColorPpmBarOL : s < z.nHigh ? kColorPpmHigh : kColorPpmBar;
        CColor bright = ScaleVlColor(zone, fBrightness);
        CColor dark = ScaleVlColor(bright, 0.3f);
        // The dark under-layer takes its alpha from the overload colour whatever the zone.
        dark.alpha = kColorPpmBarOL.alpha;
        // Segment 0 is the 0 dB end: the top of a vertical meter, the right end of a horizontal
        // one.
        CRect seg = bHorizontal ? CRect(fLength - (s + 1) * q, 0, fLength - s * q, fThickness)
                                : CRect(0, s * q, fThickness, (s + 1) * q);
        if (bFlat) {
            CVlGuiElem::DrawRndRect(pContext, seg, 0, dark, 1.0);
            CVlGuiElem::DrawRndRect(pContext, seg, 0, bright, 1.0);
        } else {
            // A raised segment draws the bright layer inset 0.4 at the top-left over the dark one;
            // a flat segment draws both over the whole rectangle without rounding.
            CVlGuiElem::DrawRndRect(pContext, seg, 0.4, dark, 0.7);
            CRect inner(seg.left + 0.4, seg.top + 0.4, seg.right, seg.bottom);
            CVlGuiElem::DrawRndRect(pContext, inner, 0.4, bright, 0.7);
        }
    }
    return TakeBitmap(pContext);
}

namespace {

const CColor& KnobCapColor(CVlBitmaps::tKnobImage eImage)
{
    // Any image other than the two greys gets the gold cap.
    return eImage == CVlBitmaps::kKnobLightGrey ? kVlLightGreyCColor
           : eImage == CVlBitmaps::kKnobGrey    ? kVlGreyCColor
                                                : kVlGoldCColor;
}

}  // namespace

BitmapPtr CVlBitmaps::CreateKnobImage(tKnobImage eImage)
{
    const CColor& cap = KnobCapColor(eImage);
    // Made without a frame, at scale 1, like an image read from a file.
    auto pContext = COffscreenContext::create(nullptr, 18, 18, 1.0);
    if (!pContext)
        return {};
    CVlGuiElem::DrawRndRect(pContext, CRect(1, 1, 17, 17), 2.5, ScaleVlColor(cap, 0.45f), 1.3);
    CVlGuiElem::DrawRndRect(pContext, CRect(2, 2, 16, 16), 2, cap, -0.75);
    pContext->setDrawMode(kAliasing);
    pContext->setFillColor(ScaleVlColor(cap, 0.25f));
    pContext->drawRect(CRect(3, 8, 15, 10), kDrawFilled);
    return TakeBitmap(pContext);
}

void CVlBitmaps::CreateKnobs(CFrame* pFrame)
{
    // Layout 2 takes the light grey knob, layout 1 the grey one, every other layout the gold one.
    const tKnobImage eKnob = m_nLayout == 2 ? kKnobLightGrey : m_nLayout == 1 ? kKnobGrey : kKnobGold;
    if (!m_pKnob)
        m_pKnob = CreateKnobImage(eKnob);
    // Only the round knob can be made without a frame; the disc and bar knobs wait for one.
    if (!pFrame)
        return;
    if (!m_pDiscKnob22)
        m_pDiscKnob22 = CreateStdButton(pFrame, kShapeEllipse, 22, 22, kColorKnob, kColorKnob, 2, true);
    if (!m_pDiscSel22)
        m_pDiscSel22 =
            CreateStdButton(pFrame, kShapeEllipse, 22, 22, kColorSelected, kColorSelected, 2, true);
    if (!m_pDisc8)
        m_pDisc8 = CreateStdButton(pFrame, kShapeEllipse, 8, 8, m_aColors[0], m_aColors[0], 2, true);
    if (!m_pBarKnob8x18)
        // In the cap colour of the round knob: a dark bar would vanish on the black track.
        m_pBarKnob8x18 = CreateStdButton(pFrame, kShapeRoundRect, 8, 18, KnobCapColor(eKnob),
                                         KnobCapColor(eKnob), 4, true);
}

void CVlBitmaps::CreatePpmBitmaps(CFrame* pFrame)
{
    if (!pFrame)
        return;
    // Each row names the member it fills, so one loop draws every meter that is still missing.
    struct PPM_ROW {
        BitmapPtr CVlBitmaps::*pMember;
        float fThickness, fLength;
        uint32_t nSegments;
        float fBrightness;
        bool bHorizontal, bFlat;
    };
    // Each on/off pair shares its geometry: the off image only drops the brightness, to 0.4 for
    // the bars and 0.3 for the flat meter.
    static const PPM_ROW aRows[] = {
        {&CVlBitmaps::m_pPpmOn, 6, 198, 99, 1.0f, false, false},
        {&CVlBitmaps::m_pPpmOff, 6, 198, 99, 0.4f, false, false},
        {&CVlBitmaps::m_pPpmHorOn, 4, 40, 40, 1.0f, true, false},
        {&CVlBitmaps::m_pPpmHorOff, 4, 40, 40, 0.4f, true, false},
        {&CVlBitmaps::m_pPpmSmallOn, 4, 40, 40, 1.0f, false, false},
        {&CVlBitmaps::m_pPpmSmallOff, 4, 40, 40, 0.4f, false, false},
        {&CVlBitmaps::m_pPpmFlatOn, 1, 24, 24, 0.9f, false, true},
        {&CVlBitmaps::m_pPpmFlatOff, 1, 24, 24, 0.3f, false, true},
    };
    for (const PPM_ROW& row : aRows)
        if (!(this->*row.pMember))
            this->*row.pMember = CreateStdPpm(pFrame, row.fThickness, row.fLength, row.nSegments,
                                              row.fBrightness, row.bHorizontal, row.bFlat);
}

void CVlBitmaps::CreateMatrixBackground(CFrame* pFrame)
{
    if (!pFrame || m_pMatrixBack)
        return;
    auto pContext = MakeContext(pFrame, 20, 20);
    if (!pContext)
        return;
    // A filled square in colour 5, then a dark rounded frame and the rounded face in colour 0 on
    // top.
    pContext->setFillColor(m_aColors[5]);
    pContext->drawRect(CRect(0, 0, 20, 20), kDrawFilled);
    CVlGuiElem::DrawRndRect(pContext, CRect(0, 0, 20, 20), 1.8, ScaleVlColor(m_aColors[0], 0.2f), 0.5);
    CVlGuiElem::DrawRndRect(pContext, CRect(0.5, 0.5, 19, 19), 1.8, m_aColors[0], 0.95);
    m_pMatrixBack = TakeBitmap(pContext);
}

void CVlBitmaps::CreateMatrixCrossPoint(CFrame* pFrame)
{
    if (pFrame && !m_pMatrixXPoint)
        m_pMatrixXPoint = CreateStdButton(pFrame, kShapeEllipse, 16, 16, kBlueCColor, kBlueCColor, 4, true);
}

void CVlBitmaps::CreateStdButtons(CFrame* pFrame)
{
    if (!pFrame)
        return;
    struct BUTTON_ROW {
        BitmapPtr CVlBitmaps::*pMember;
        float fWidth, fHeight, fRadius;
        CColor off, on;
    };
    // Unlit LEDs use the bar colours at 0.3; the overload one takes its alpha from the normal bar
    // colour.
    const CColor ledOff = ScaleVlColor(kColorPpmBar, 0.3f);
    CColor ledOffOL = ScaleVlColor(kColorPpmBarOL, 0.3f);
    ledOffOL.alpha = kColorPpmBar.alpha;
    // Every row becomes a rounded, two-state button with the off face above the on face.
    const BUTTON_ROW aRows[] = {
        {&CVlBitmaps::m_pBtn36x20, 36, 20, 2, kColorInActive, kColorSelected},
        {&CVlBitmaps::m_pBtn70x22, 70, 22, 2, kColorInActive, kColorSelected},
        {&CVlBitmaps::m_pBtnSel34x22, 34, 22, 2, kColorSelected, kColorSelected},
        {&CVlBitmaps::m_pBtnSel57x18, 57, 18, 2, kColorSelected, kColorSelected},
        {&CVlBitmaps::m_pBtn6x18, 6, 18, 1, kColorInActive, kColorSelected},
        {&CVlBitmaps::m_pBtn17x14, 17, 14, 1, kColorInActive, kColorSelected},
        {&CVlBitmaps::m_pBtnSel30x15, 30, 15, 2, kColorSelected, kColorSelected},
        {&CVlBitmaps::m_pBtnGreen36, 36, 36, 2, kColorInActive, kColorActiveGreen},
        {&CVlBitmaps::m_pBtnGreen34x18, 34, 18, 2, kColorInActive, kColorActiveGreen},
        {&CVlBitmaps::m_pBtnGreen30x15, 30, 15, 2, kColorInActive, kColorActiveGreen},
        {&CVlBitmaps::m_pBtnGreen16, 16, 16, 1.8f, kColorInActive, kColorActiveGreen},
        {&CVlBitmaps::m_pBtnGreen15x14, 15, 14, 1.8f, kColorInActive, kColorActiveGreen},
        {&CVlBitmaps::m_pLedPpm, 7, 5, 1, ledOff, kColorPpmBar},
        {&CVlBitmaps::m_pLedGreenWide, 14, 4, 1, ledOff, kColorActiveGreen},
        {&CVlBitmaps::m_pBtnYellow36, 36, 36, 2, kColorInActive, kColorActiveYellow},
        {&CVlBitmaps::m_pBtnYellow30x15, 30, 15, 1.8f, kColorInActive, kColorActiveYellow},
        {&CVlBitmaps::m_pBtnYellow16, 16, 16, 1.8f, kColorInActive, kColorActiveYellow},
        {&CVlBitmaps::m_pBtnOrange15x14, 15, 14, 1.8f, kColorInActive, kColorActiveOrange},
        {&CVlBitmaps::m_pBtnRed36, 36, 36, 2, kColorInActive, kColorActiveRed},
        {&CVlBitmaps::m_pBtnRed30x15, 30, 15, 1.8f, kColorInActive, kColorActiveRed},
        {&CVlBitmaps::m_pBtnRed16, 16, 16, 1.8f, kColorInActive, kColorActiveRed},
        {&CVlBitmaps::m_pBtnRed15x14, 15, 14, 1.8f, kColorInActive, kColorActiveRed},
        {&CVlBitmaps::m_pBtnSel34x16, 34, 16, 2, kColorSelected, kColorSelected},
        {&CVlBitmaps::m_pBtnGreen83x16, 83, 16, 2, kColorInActive, kColorActiveGreen},
        {&CVlBitmaps::m_pBtn34x15, 34, 15, 1.5f, kColorInActive, kColorSelected},
        {&CVlBitmaps::m_pBtn12, 12, 12, 1.5f, kColorInActive, kColorSelected},
        {&CVlBitmaps::m_pBtnGreenSel70x22, 70, 22, 2, kColorActiveGreen, kColorSelected},
        {&CVlBitmaps::m_pBtnRedSel70x22, 70, 22, 2, kColorActiveRed, kColorSelected},
        {&CVlBitmaps::m_pLedPpmOL, 7, 5, 1, ledOffOL, kColorPpmBarOL},
        {&CVlBitmaps::m_pLedRedWide, 14, 4, 1, ledOffOL, kColorActiveRed},
        {&CVlBitmaps::m_pLedOrange, 7, 5, 1, kVlOrangeOffCColor, kVlOrangeOnCColor},
        {&CVlBitmaps::m_pBtnEqGeneral, 40, 16, 2, kColorInActive, kColorActiveGreen},
        {&CVlBitmaps::m_pBtnEqControl, 58, 16, 2, kColorInActive, kColorSelected},
        {&CVlBitmaps::m_pBtnSpeakerList, 84, 16, 2, kColorInActive, kColorSelected},
        {&CVlBitmaps::m_pBtnMonList, 80, 18, 2, kColorInActive, kColorSelected},
        {&CVlBitmaps::m_pBtnMonMode, 39, 18, 2, kColorInActive, kColorSelected},
        {&CVlBitmaps::m_pBtnMonDim, 32, 17, 2, kColorInActive, kColorActiveYellow},
        {&CVlBitmaps::m_pBtnMonCut, 32, 17, 2, kColorInActive, kColorActiveRed},
        {&CVlBitmaps::m_pBtnMonRef, 32, 17, 2, kColorInActive, kColorActiveGreen},
        {&CVlBitmaps::m_pBtnMonEq, 32, 17, 2, kColorInActive, kColorSelected},
        {&CVlBitmaps::m_pBtnMonSpeaker, 22, 14, 1.5f, kColorInActive, kColorActiveGreen},
    };
    for (const BUTTON_ROW& row : aRows)
        if (!(this->*row.pMember))
            this->*row.pMember = CreateStdButton(pFrame, kShapeRoundRect, row.fWidth, row.fHeight, row.off,
                                                 row.on, row.fRadius, false);
}

void CVlBitmaps::CreateStatusSigns(CFrame* pFrame)
{
    if (!pFrame)
        return;
    // Warning and error signs are triangles in direction 0, the OK sign a disc, all single-face 12
    // x 12.
    if (!m_pStatusWarn)
        m_pStatusWarn =
            CreateStdButton(pFrame, kShapeTriangle, 12, 12, kColorPpmHigh, kColorPpmHigh, 1, true);
    if (!m_pStatusError)
        m_pStatusError =
            CreateStdButton(pFrame, kShapeTriangle, 12, 12, kColorPpmBarOL, kColorPpmBarOL, 1, true);
    if (!m_pStatusOk)
        m_pStatusOk = CreateStdButton(pFrame, kShapeEllipse, 12, 12, kColorPpmBar, kColorPpmBar, 1, true);
}

void CVlBitmaps::CreateMenuBitmaps(CFrame* pFrame)
{
    if (!pFrame)
        return;
    // A field of width x height in colour, with an optional arrow in the box at its right.
    auto menu = [pFrame](float fWidth, float fHeight, const CColor& color, const CRect* pArrow,
                         uint32_t nDirection) {
        auto pContext = MakeContext(pFrame, fWidth, fHeight);
        if (!pContext)
            return BitmapPtr();
        CVlGuiElem::DrawRndRect(pContext, CRect(0, 0, fWidth, fHeight), 2, color, 0.95);
        if (pArrow)
            CVlGuiElem::DrawRndTriAng(pContext, *pArrow, 0.5, kColorArrow, nDirection, 0.8);
        return TakeBitmap(pContext);
    };
    // Both arrow boxes end 3 points from the right edge and span 3 to 11 vertically.
    const CRect arrow100(89, 3, 97, 11), arrow84(73, 3, 81, 11);
    if (!m_pMenu100)
        m_pMenu100 = menu(100, 14, m_aColors[2], &arrow100, CVlGuiElem::kTriDown);
    // The selected menus point their arrow right, the plain ones down; m_pMenuPlain100 has no
    // arrow.
    if (!m_pMenuSel100)
        m_pMenuSel100 = menu(100, 14, kColorSelected, &arrow100, CVlGuiElem::kTriRight);
    if (!m_pMenuPlain100)
        m_pMenuPlain100 = menu(100, 14, m_aColors[2], nullptr, 0);
    if (!m_pMenu84)
        m_pMenu84 = menu(84, 16, m_aColors[2], &arrow84, CVlGuiElem::kTriDown);
    if (!m_pMenuSel84)
        m_pMenuSel84 = menu(84, 16, kColorSelected, &arrow84, CVlGuiElem::kTriRight);
    if (!m_pMenuField) {
        // A 26 x 20 field: a darker rounded frame with the face in colour 4 inset 0.7 on each
        // side.
        auto pContext = MakeContext(pFrame, 26, 20);
        if (pContext) {
            CVlGuiElem::DrawRndRect(pContext, CRect(0, 0, 26, 20), 2, ScaleVlColor(m_aColors[4], 0.7f), 1.2);
            CVlGuiElem::DrawRndRect(pContext, CRect(0.7, 0.7, 25.3, 19.3), 1.8, m_aColors[4], -0.9);
            m_pMenuField = TakeBitmap(pContext);
        }
    }
}
