/*
 * Defines the palette, frame-colour and scale tables declared in the header, the two colour
 * lookups, the replaceable scheme white and channel scaling. FrameColorOf and PaletteColorOf
 * reduce any input to an index inside their table, so neither can read past its end. The scheme
 * white lives in one mutable object: SetVlWhiteCColor overwrites it, and VlWhiteCColor and
 * VlTextWhiteCColor read it, so a white set before drawing reaches every later reader.
 */
#include "gui/kit/VlGuiColors.h"

#include <cmath>

const CColor pPaletteColors[kNumPaletteColors] = {
    {136, 0, 21, 255},   {237, 28, 36, 255},   {255, 127, 39, 255},  {255, 242, 0, 255},
    {34, 177, 76, 255},  {0, 162, 232, 255},   {63, 72, 204, 255},   {163, 73, 164, 255},
    {185, 122, 87, 255}, {255, 174, 201, 255}, {255, 201, 14, 255},  {239, 228, 176, 255},
    {181, 230, 29, 255}, {153, 217, 234, 255}, {112, 146, 190, 255}, {200, 191, 231, 255},
};

const CColor ccFrameColor[kNumFrameColors] = {
    {0, 0, 0, 255},     {255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
    {255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255}, {255, 255, 255, 255},
};

const float pfPpmScale[kNumPpmScale] = {0.f, -3.f, -6.f, -12.f, -20.f, -30.f, -40.f, -60.f};
const float pfFaderScale[kNumFaderScale] = {12.f, 6.f, 0.f, -5.f, -10.f, -20.f, -30.f, -40.f, -70.f, -100.f};

const CColor& FrameColorOf(float fValue)
{
    // Through a wide signed integer so that negative and huge values stay defined.
    long long n = 0;
    // NaN, infinities and magnitudes of 9e18 or more fall back to 0, which is the first frame
    // colour. The cast truncates toward zero, so 3.7 gives 3.
    if (std::isfinite(fValue) && std::fabs(fValue) < 9.0e18f)
        n = static_cast<long long>(fValue);
    // The unsigned cast keeps the two's-complement bits, so -1 becomes all ones and & 7 picks
    // entry 7.
    return ccFrameColor[static_cast<unsigned long long>(n) & 7u];
}

const CColor& PaletteColorOf(uint32_t nIndex)
{
    return pPaletteColors[nIndex % kNumPaletteColors];
}

namespace {
CColor g_VlWhite(255, 255, 255, 255);

uint8_t ScaleChannel(uint8_t n, float f)
{
    float v = static_cast<float>(n) * f;
    // Written as !(v > 0) so that a NaN product also gives 0.
    if (!(v > 0.f))
        return 0;
    // For example, 200 * 1.5 = 300 saturates at 255, and 200 * 0.5 gives 100.
    if (v >= 255.f)
        return 255;
    return static_cast<uint8_t>(v);
}
}  // namespace

const CColor& VlWhiteCColor()
{
    return g_VlWhite;
}

CColor VlTextWhiteCColor()
{
    CColor c = VlWhiteCColor();
    c.alpha = 220;
    return c;
}

void SetVlWhiteCColor(const CColor& color)
{
    g_VlWhite = color;
}

CColor ScaleVlColor(const CColor& color, float fFactor, bool bAlphaOnly)
{
    CColor c = color;
    if (bAlphaOnly)
        c.alpha = ScaleChannel(c.alpha, fFactor);
    else {
        c.red = ScaleChannel(c.red, fFactor);
        c.green = ScaleChannel(c.green, fFactor);
        c.blue = ScaleChannel(c.blue, fFactor);
    }
    return c;
}
