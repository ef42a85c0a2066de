#pragma once
// What the per-model capability builders share: the option-card kinds they tell apart and the
// routing matrix as a table of channels, filled interface by interface before the walk.
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "shared/BoardParts.h"

enum CAP_CARD : uint8_t {
    CAP_CARD_NONE,
    CAP_CARD_AD,
    CAP_CARD_AD2,
    CAP_CARD_DA,
    CAP_CARD_SDI,
    CAP_CARD_AES,
    CAP_CARD_MADI,
    CAP_CARD_MADI_DUAL,
    CAP_CARD_DANTE,
    CAP_CARD_DIGILINK,
    CAP_CARD_VPR,
    CAP_CARD_ANALOG_BASE,
    CAP_CARD_AES_HP_BASE,
};

// The card a board kind is for the builders; the MADI Dual SRC card counts only from its
// firmware gate on, and the base boards only where the model has them.
inline CAP_CARD CapCardOf(VL_BOARD_KIND kind, bool madiDual, bool baseBoards)
{
    switch (kind) {
    case BOARD_AD_MIC: return CAP_CARD_AD;
    case BOARD_AD_2CH_MIC: return CAP_CARD_AD2;
    case BOARD_DA:
    case BOARD_DA_STANDARD: return CAP_CARD_DA;
    case BOARD_SDI: return CAP_CARD_SDI;
    case BOARD_AES_EBU: return CAP_CARD_AES;
    case BOARD_MADI: return CAP_CARD_MADI;
    case BOARD_MADI_DUAL_SRC: return madiDual ? CAP_CARD_MADI_DUAL : CAP_CARD_NONE;
    case BOARD_DANTE: return CAP_CARD_DANTE;
    case BOARD_DIGILINK: return CAP_CARD_DIGILINK;
    case BOARD_VPR: return CAP_CARD_VPR;
    case BOARD_ANALOG_BASE: return baseBoards ? CAP_CARD_ANALOG_BASE : CAP_CARD_NONE;
    case BOARD_AES_HP_BASE: return baseBoards ? CAP_CARD_AES_HP_BASE : CAP_CARD_NONE;
    default: return CAP_CARD_NONE;
    }
}

constexpr uint32_t kCapCards = 8;
constexpr float kCapKeep = std::numeric_limits<float>::quiet_NaN();  // a definition field kept
// The card kinds of card slots 1 to 8 (index k for slot k + 1).
struct CAP_CARDS {
    CAP_CARD card[kCapCards] = {};

    bool Is(uint32_t k, CAP_CARD kind) const { return k < kCapCards && card[k] == kind; }
    bool IsAd(uint32_t k) const { return Is(k, CAP_CARD_AD) || Is(k, CAP_CARD_AD2); }
    bool IsMadi(uint32_t k) const { return Is(k, CAP_CARD_MADI) || Is(k, CAP_CARD_MADI_DUAL); }
    // An AD channel of card slot k at position p (instance 8k + p).
    bool AdChan(uint32_t k, uint32_t p) const { return Is(k, CAP_CARD_AD) || (Is(k, CAP_CARD_AD2) && p < 2); }
    bool Any(CAP_CARD kind) const { return AnyOf(static_cast<uint16_t>(1u << kind)); }
    // A card of one of the kinds (bit 1 << kind) in any slot.
    bool AnyOf(uint16_t kinds) const
    {
        for (uint32_t k = 0; k < kCapCards; ++k)
            if (((1u << card[k]) & kinds) != 0)
                return true;
        return false;
    }
};

// Unit features a capability row may need (or need absent).
enum CAP_FEATURE : uint32_t {
    CAP_SFP = 1u << 0,           // the SFP module with its two MADI ports
    CAP_DIGI_MAIN = 1u << 1,     // the main board's DigiLink pair
    CAP_DANTE_MODULE = 1u << 2,  // the Dante network module (TRI family)
    CAP_DANTE_DDM = 1u << 3,     // its firmware knows the domain manager
    CAP_THUNDERBOLT = 1u << 4,   // the Thunderbolt module
    CAP_LYRA = 1u << 5,          // LYRA (TRI family), LYRAII (SABA group)
};

// A unit's configuration as its capability rows read it.
struct CAP_UNIT : CAP_CARDS {
    uint32_t fw = 0;   // the main board's firmware
    uint32_t has = 0;  // its features (CAP_FEATURE bits)

    bool Has(uint32_t feature) const { return (has & feature) == feature; }
    void Set(uint32_t feature, bool on) { has = on ? has | feature : has & ~feature; }
};

// What tells the modular models apart in the rows they share: where a card slot's routing
// channels lie, and the firmware versions from which a card feature counts (0: always).
struct CAP_MODULAR {
    uint32_t stride;      // card slot k + 1 owns the channels from stride * k
    uint32_t secondBase;  // and a second block from secondBase + secondStep * k
    uint32_t secondStep;
    uint32_t secondGate;  // the second block of Dante, DigiLink and VPR cards
    uint32_t aes;         // AES/EBU cards: channels, source enable, input status
    uint32_t aesRate;
    uint32_t madi;      // MADI cards: channels, modes, status, redundancy
    uint32_t madiRate;  // MADI channel counts and input rates
    uint32_t madiDsd;   // DSD mode of the fixed MADI ports
    uint32_t sfpRedundancy;
    uint32_t fastLink;       // option mode 3 of the SFP ports
    uint32_t optionModeMax;  // the option modes offered from 0 besides it
    uint32_t sdiAudioRate;
    uint32_t digiLink;  // DigiLink cards
    uint32_t danteCard;
    uint32_t danteSrControl;
    uint32_t danteSrcEnable;
    uint32_t danteLatency;
    uint32_t danteStatus;
    uint32_t danteFlows;
    uint32_t eq;  // VPR cards
    uint32_t eqDelay;
    bool eqBuiltIn;  // the main board has an equaliser block of its own
};

constexpr int kCapNoInterface = 58;  // one past the routing type table
constexpr int kCapNoWrite = -1;      // the walk leaves the type value as it is

// One matrix channel: which of its entries are present and the type values the walk writes.
struct CAP_CHANNEL {
    bool cross = false;   // "Cross point"
    bool source = false;  // "Route Src. Type", "Input Label", input gains
    bool dest = false;    // "Route Dest. Type", "Output Label", output gains
    int srcType = kCapNoInterface;
    int dstType = kCapNoInterface;
};

// The matrix of one unit. Channels past the table are never present and keep their values.
struct CAP_MATRIX {
    std::vector<CAP_CHANNEL> chan;
    bool inputGains = false;  // "Input Gain", "Input Mute", "Input Phase" on source channels
    bool outputGains = true;  // "Output Gain", "Output Mute", "Output Phase" on destinations

    explicit CAP_MATRIX(uint32_t channels) : chan(channels) {}
    const CAP_CHANNEL* At(uint32_t c) const { return c < chan.size() ? &chan[c] : nullptr; }

    // count channels from first of one interface type in the roles given. A destination has
    // its cross point unless crossAsSource gives the cross point to sources instead.
    void Interface(uint32_t first, uint32_t count, int type, bool source, bool dest,
                   bool crossAsSource = false)
    {
        for (uint32_t c = first; c < first + count && c < chan.size(); ++c) {
            CAP_CHANNEL& ch = chan[c];
            if (source) {
                ch.source = true;
                ch.srcType = type;
            }
            if (dest) {
                ch.dest = true;
                ch.dstType = type;
            }
            if (crossAsSource ? source : dest)
                ch.cross = true;
        }
    }
    // The type values only, for roles the channel does not have.
    void Types(uint32_t first, uint32_t count, int srcType, int dstType)
    {
        for (uint32_t c = first; c < first + count && c < chan.size(); ++c) {
            chan[c].srcType = srcType;
            chan[c].dstType = dstType;
        }
    }
};

// An alias text as the unit's own panels print it: format with one number, at most 15
// characters.
inline std::wstring CapText(const wchar_t* format, uint32_t n)
{
    wchar_t text[16];
    const int length = std::swprintf(text, 16, format, n);
    return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

// "<name> nL" and "<name> nR" of a stereo pair, by position from 0 (L even, R odd).
inline std::wstring CapPairText(const std::wstring& name, uint32_t position)
{
    return CapText((name + (position % 2 == 0 ? L" %uL" : L" %uR")).c_str(), position / 2 + 1);
}
