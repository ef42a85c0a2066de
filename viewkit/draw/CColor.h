/*
 * Holds a colour as four 8-bit channels with equality over all of them, plus a set of named
 * constant colours.
 */
#pragma once

#include <cstdint>

namespace VSTGUI {

// Four 8-bit channels; alpha 255 is opaque.
struct CColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    // A default colour is opaque black.
    uint8_t alpha = 255;

    constexpr CColor() = default;
    constexpr CColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : red(r), green(g), blue(b), alpha(a)
    {}

    // All four channels count, so two fully transparent colours with different RGB values are not
    // equal.
    constexpr bool operator==(const CColor& c) const
    {
        return red == c.red && green == c.green && blue == c.blue && alpha == c.alpha;
    }
    constexpr bool operator!=(const CColor& c) const { return !(*this == c); }
};

constexpr CColor MakeCColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return CColor(r, g, b, a);
}

// Transparent is white at alpha 0, and it equals only colours with exactly those channels.
inline constexpr CColor kTransparentCColor(255, 255, 255, 0);
inline constexpr CColor kBlackCColor(0, 0, 0, 255);
inline constexpr CColor kWhiteCColor(255, 255, 255, 255);
inline constexpr CColor kGreyCColor(127, 127, 127, 255);
inline constexpr CColor kRedCColor(255, 0, 0, 255);
inline constexpr CColor kGreenCColor(0, 255, 0, 255);
inline constexpr CColor kBlueCColor(0, 0, 255, 255);
inline constexpr CColor kYellowCColor(255, 255, 0, 255);
inline constexpr CColor kCyanCColor(0, 255, 255, 255);
inline constexpr CColor kMagentaCColor(255, 0, 255, 255);

}  // namespace VSTGUI
