#pragma once
// Colour of a remote switch or LED. The unit takes colours as 24 bits (r << 16 | g << 8 | b);
// a scale colour says what full brightness of each channel is on the unit's side.
#include <cstdint>

struct CVlColour {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr bool operator==(const CVlColour&) const = default;

    // Called on a scale: colour scaled by this / 255 per channel (single precision, truncated),
    // packed; a is ignored.
    constexpr uint32_t toUint24(CVlColour colour) const
    {
        return Scale(colour.r, r) << 16 | Scale(colour.g, g) << 8 | Scale(colour.b, b);
    }

    // Fills this colour from a packed value; each channel whose scale is not 0 is stretched back
    // to 0..255. A byte above its scale (a unit reporting nonsense) saturates at 255 instead of
    // wrapping into an unrelated colour. a becomes 255.
    constexpr void fromUint24(uint32_t value, CVlColour scale)
    {
        r = Unscale((value >> 16) & 0xffu, scale.r);
        g = Unscale((value >> 8) & 0xffu, scale.g);
        b = Unscale(value & 0xffu, scale.b);
        a = 255;
    }

private:
    static constexpr uint32_t Scale(uint8_t c, uint8_t s)
    {
        return static_cast<uint32_t>(static_cast<float>(c) * static_cast<float>(s) / 255.0f) & 0xffu;
    }
    static constexpr uint8_t Unscale(uint32_t c, uint8_t s)
    {
        if (s == 0)
            return static_cast<uint8_t>(c);
        const float v = static_cast<float>(c) / static_cast<float>(s) * 255.0f;
        return v >= 255.0f ? 255 : static_cast<uint8_t>(v);
    }
};
