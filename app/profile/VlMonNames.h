#pragma once
// Monitor-controller vocabulary: fold-down choices, value labels, equaliser filter types,
// the names and units of the monitor processing's parameters and the remote-unit colours.
// Constant data (inline definitions), read-only after start-up.
#include <cstdint>
#include <string>

#include "shared/VlColour.h"
#include "shared/vocab/VlParamDefStr.h"

struct FOLD_DOWN_FRM {
    std::wstring name;
    uint32_t fmtIn;   // source format code
    uint32_t fmtOut;  // target format code
};

// Every target has fewer channels than its source.
inline const FOLD_DOWN_FRM pFoldDownFrm[15] = {
    {L"LCR>St", 48, 32},    {L"LCRS>St", 64, 32},  {L"LCRS>LCR", 64, 48}, {L"5.1>St", 80, 32},
    {L"5.1>LCR", 80, 48},   {L"5.1>LCRS", 80, 64}, {L"7.1>St", 96, 32},   {L"7.1>LCR", 96, 48},
    {L"7.1>LCRS", 96, 64},  {L"7.1>5.1", 96, 80},  {L"9.1>St", 112, 32},  {L"9.1>LCR", 112, 48},
    {L"9.1>LCRS", 112, 64}, {L"9.1>5.1", 112, 80}, {L"9.1>7.1", 112, 96},
};

// Value labels, indexed by the parameter's value.
inline const std::wstring pwcTbModes[6] = {L"No TB",      L"No TB, Dim", L"No TB, Cut",
                                           L"TB, No att", L"TB, Dim",    L"TB, Cut"};
inline const std::wstring pwcFaderPos[2] = {L"Pre-fader", L"Post-fader"};
inline const std::wstring pwcBusType[2] = {L"Cue", L"Master"};
inline const std::wstring pwcMonOutputs[6] = {L"None",      L"Control Room", L"Monitor A",
                                              L"Monitor B", L"Monitor C",    L"Monitor D"};

struct EQ_TYPE_NAME {
    uint32_t code;  // filter type of the biquad designer, value of "Eq Type"
    std::wstring name;
};

inline const EQ_TYPE_NAME pEqTypes[7] = {
    {8, L"Parametric Eq"},      {16, L"Low Shelving"},    {24, L"High Shelving"},
    {32, L"Low Pass Butterw."}, {34, L"Low Pass Linkw."}, {40, L"High Pass Butterw."},
    {42, L"High Pass Linkw."},
};

// Names and units of the monitor processing's rows, in the order of its prototype tables.
inline const PARAM_DEF_STR m_aMonParDefStr[21] = {
    {L"dB", L"Speaker Level"}, {L"", L"Dim Speakers"},   {L"", L"Mute Speakers"}, {L"dB", L"Dim Level"},
    {L"", L"Reference Lock"},  {L"", L"Sources Summed"}, {L"ms", L"Delay Time"},  {L"", L"Mon. Delay Enable"},
    {L"", L"Monitor mode"},    {L"", L"EuCon mon mode"}, {L"", L"TBack mode"},    {L"dB", L"TBack Level"},
    {L"", L"TBack Active"},    {L"", L"Meter mode"},     {L"", L"Show src mix"},  {L"", L"Sum error"},
    {L"", L"Sum functions"},   {L"", L"Sum inputs"},     {L"", L"Eq error"},      {L"", L"Eq channels"},
    {L"", L"Eq biquads"},
};

inline const PARAM_DEF_STR m_aElemParDefStr[7] = {
    {L"", L"Element Active"}, {L"dB", L"Element Level"}, {L"", L"Element Mute"},    {L"", L"Element Solo"},
    {L"", L"Element Phase"},  {L"", L"Element Pan"},     {L"ms", L"Element Delay"},
};

// Two rows share the name "Bass Mngt Active" (per LFE and per group); only ids tell them apart.
inline const PARAM_DEF_STR m_aEqParDefStr[11] = {
    {L"", L"Eq Active"},        {L"", L"Eq Type"},
    {L"Hz", L"Eq Frequency"},   {L"", L"Eq Q"},
    {L"dB", L"Eq Gain"},        {L"dB", L"Eq Slope"},
    {L"", L"Bass Mngt Active"}, {L"dB", L"Bass Mngt Level"},
    {L"", L"Bass Mngt Phase"},  {L"", L"All Eq Active"},
    {L"", L"Bass Mngt Active"},
};

// Remote-unit colours. Readers check a layer number against 8 before indexing.
inline constexpr CVlColour pPultLayerColours[8] = {
    {0, 100, 200, 255}, {0, 0, 255, 255},   {50, 0, 150, 255}, {100, 0, 100, 255},
    {0, 200, 0, 255},   {100, 100, 0, 255}, {150, 75, 0, 255}, {180, 50, 0, 255},
};
inline constexpr CVlColour kPultOffColour{75, 75, 75, 255};
inline constexpr CVlColour kPultOnColour{0, 200, 0, 255};
inline constexpr CVlColour kPultMuteColour{175, 0, 0, 255};
// Full-scale references for packing colours: they leave a colour unchanged.
inline constexpr CVlColour kPultWhiteColour{255, 255, 255, 255};
inline constexpr CVlColour kPultFullColour{255, 255, 255, 255};
