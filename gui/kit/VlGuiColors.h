#pragma once
// The GUI's fixed palette and scale tables. Read-only after static initialisation, except the
// highlight white, which the bitmap set replaces per colour scheme before drawing.
#include <cstdint>

#include "viewkit/draw/CColor.h"

using VSTGUI::CColor;

inline constexpr CColor kVlGoldCColor(200, 160, 0, 255);
inline constexpr CColor kVlGreyCColor(160, 160, 160, 255);
inline constexpr CColor kVlLightGreyCColor(200, 200, 200, 255);
inline constexpr CColor kVlDimWhiteCColor(230, 230, 230, 255);
inline constexpr CColor kVlLightBlueCColor(23, 138, 206, 255);
inline constexpr CColor kVlOrangeOnCColor(246, 166, 63, 255);
inline constexpr CColor kVlOrangeOffCColor(108, 39, 32, 255);
inline constexpr CColor kColorInActive(100, 100, 100, 255);
inline constexpr CColor kColorSelected(23, 138, 206, 255);
inline constexpr CColor kColorActiveGreen(0, 180, 0, 255);
inline constexpr CColor kColorActiveYellow(200, 200, 0, 255);
inline constexpr CColor kColorActiveRed(200, 0, 0, 255);
inline constexpr CColor kColorActiveOrange(220, 130, 50, 255);
inline constexpr CColor kColorKnob(60, 60, 60, 255);
inline constexpr CColor kColorKnobHandle(230, 230, 230, 255);
inline constexpr CColor kColorArrow(30, 30, 30, 255);
inline constexpr CColor kColorPpmBar(0, 214, 6, 255);
inline constexpr CColor kColorPpmHigh(210, 210, 0, 255);
inline constexpr CColor kColorPpmBarOL(240, 13, 0, 255);
inline constexpr CColor kColorValFont(250, 243, 74, 255);

// Unit status display of the header lines.
inline constexpr CColor kStatGreenCColor(16, 193, 16, 255);
inline constexpr CColor kStatOrangeCColor(255, 136, 0, 255);
inline constexpr CColor kStatRedCColor(255, 0, 0, 255);
inline constexpr CColor kStatBlueCColor(0, 0, 255, 255);

// Readers index with a value modulo 16.
inline constexpr uint32_t kNumPaletteColors = 16;
extern const CColor pPaletteColors[kNumPaletteColors];

// Frame highlight colours; readers index with a value ANDed with 7.
inline constexpr uint32_t kNumFrameColors = 8;
extern const CColor ccFrameColor[kNumFrameColors];

// Scale marks in dB, top of the scale first.
inline constexpr uint32_t kNumPpmScale = 8;
extern const float pfPpmScale[kNumPpmScale];
inline constexpr uint32_t kNumFaderScale = 10;
extern const float pfFaderScale[kNumFaderScale];

// The frame colour for any integer unit value (its three low bits).
const CColor& FrameColorOf(float fValue);
// The palette colour for any index (modulo 16).
const CColor& PaletteColorOf(uint32_t nIndex);

// The white of highlights and sheens. The toolkit's white is a constant; the colour scheme
// needs its own white (229, 242 or 255), so every own drawing takes it from here.
const CColor& VlWhiteCColor();
void SetVlWhiteCColor(const CColor& color);
// The scheme's white at alpha 220: the text of buttons and status lines.
CColor VlTextWhiteCColor();

// Each of red, green and blue (or alpha only) times f, truncated toward zero, saturating at
// 255 and never below 0; the other channels are kept.
CColor ScaleVlColor(const CColor& color, float fFactor, bool bAlphaOnly = false);
