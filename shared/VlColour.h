#pragma once
// The colour of a remote switch or LED, and its 24-bit packing for the units.
#include <cstdint>

class CVlColour {
public:
    constexpr CVlColour() = default;
    constexpr CVlColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
        : red(r), green(g), blue(b), alpha(a) {}

    // Packs red, green and blue into bits 16..23, 8..15 and 0..7, each first scaled by the
    // matching byte of scale / 255 (truncated). A full-scale reference (255, 255, 255) packs
    // the colour unchanged; alpha is not used.
    constexpr uint32_t toUint24(const CVlColour& scale) const {
        return (Scale(red, scale.red) << 16) | (Scale(green, scale.green) << 8) |
               Scale(blue, scale.blue);
    }

    // The inverse: each byte of value is divided by the scale's byte and multiplied by 255,
    // saturating at 255; a scale byte of 0 leaves the byte as it is. Alpha becomes 255.
    static constexpr CVlColour fromUint24(uint32_t value, const CVlColour& scale) {
        return CVlColour(Unscale((value >> 16) & 0xFF, scale.red),
                         Unscale((value >> 8) & 0xFF, scale.green), Unscale(value & 0xFF, scale.blue),
                         255);
    }

    constexpr bool operator==(const CVlColour&) const = default;

    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

private:
    static constexpr uint32_t Scale(uint8_t c, uint8_t s) {
        return static_cast<uint32_t>(static_cast<float>(c * s) / 255.0f);
    }
    // Multiplying before dividing keeps a full-scale round trip exact.
    static constexpr uint8_t Unscale(uint32_t c, uint8_t s) {
        if (s == 0)
            return static_cast<uint8_t>(c);
        const uint32_t v = c * 255u / s;
        return static_cast<uint8_t>(v > 255u ? 255u : v);
    }
};
