#pragma once
// A model's capabilities as rows: per parameter id, the instances a row holds for, the firmware
// from which (and below which) it counts, the unit features and option cards it needs, and what
// it makes of the entry (present, present with the indices it offers, absent, or a computed
// rule), with the limits and value it gives. The walk (CKALOAdaptCore::WalkRows) takes, for each
// entry, the first row of its id that holds; an entry no row holds for is absent.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

#include "unit/adapter/CapBuildKit.h"
#include "unit/table/RowTable.h"

constexpr uint32_t kCapNoEnd = std::numeric_limits<uint32_t>::max();

// A set of card kinds.
constexpr uint16_t CapCards(std::initializer_list<CAP_CARD> kinds)
{
    uint16_t bits = 0;
    for (CAP_CARD k : kinds)
        bits = static_cast<uint16_t>(bits | (1u << k));
    return bits;
}
constexpr uint16_t kCapAd = CapCards({CAP_CARD_AD});
constexpr uint16_t kCapAd2 = CapCards({CAP_CARD_AD2});
constexpr uint16_t kCapAnyAd = CapCards({CAP_CARD_AD, CAP_CARD_AD2});
constexpr uint16_t kCapDa = CapCards({CAP_CARD_DA});
constexpr uint16_t kCapSdi = CapCards({CAP_CARD_SDI});
constexpr uint16_t kCapAes = CapCards({CAP_CARD_AES});
constexpr uint16_t kCapMadi = CapCards({CAP_CARD_MADI, CAP_CARD_MADI_DUAL});
constexpr uint16_t kCapMadiDual = CapCards({CAP_CARD_MADI_DUAL});
constexpr uint16_t kCapDante = CapCards({CAP_CARD_DANTE});
constexpr uint16_t kCapDigiLink = CapCards({CAP_CARD_DIGILINK});
constexpr uint16_t kCapVpr = CapCards({CAP_CARD_VPR});
constexpr uint16_t kCapAnalogBase = CapCards({CAP_CARD_ANALOG_BASE});
constexpr uint16_t kCapAesHpBase = CapCards({CAP_CARD_AES_HP_BASE});

// The conditions a row and an offer share.
struct CAP_WHEN {
    uint32_t fw = 0;               // the firmware from which it counts
    uint32_t fwBelow = kCapNoEnd;  // and below which
    uint32_t need = 0;             // features it needs
    uint32_t needNot = 0;          // features it needs absent
    uint16_t anyCard = 0;          // a card of one of these kinds in any slot

    bool Holds(const CAP_UNIT& x) const
    {
        return x.fw >= fw && x.fw < fwBelow && (x.has & need) == need && (x.has & needNot) == 0 &&
               (anyCard == 0 || x.AnyOf(anyCard));
    }
};

// Items an enumeration entry offers when its conditions hold: from..to, or per card slot k with
// a card of kinds, from + step * k .. to + step * k.
struct CAP_OFFER {
    uint32_t from;
    uint32_t to;
    CAP_WHEN when = {};
    uint16_t cards = 0;
    uint16_t step = 0;
};

// What a row makes of an entry.
enum CAP_MAKE : uint8_t {
    CAP_MAKE_ON,      // present, offering every enumeration index
    CAP_MAKE_LISTED,  // present, offering the row's offers
    CAP_MAKE_OFF,     // absent (limits and value still given)
    CAP_MAKE_HOOK,    // the model's computed rule decides
    CAP_MAKE_MATRIX,  // the routing matrix's channel table decides
};

// Range and default an entry is given (kCapKeep keeps a field).
struct CAP_LIMITS {
    float min = kCapKeep;
    float max = kCapKeep;
    float usableMin = kCapKeep;
    float usableMax = kCapKeep;
    float def = kCapKeep;
};

struct CAP_ROW {
    uint32_t id;
    uint32_t lo = 0;  // instances lo..hi
    uint32_t hi = kCapNoEnd;
    CAP_WHEN when = {};
    // A card condition: the instance's slot k = (c - lo) / per must hold a card of these kinds,
    // its position (c - lo) % per lie in pLo..pHi.
    uint16_t cards = 0;
    uint16_t per = 1;
    uint16_t pLo = 0;
    uint16_t pHi = 0xffff;
    CAP_MAKE make = CAP_MAKE_ON;
    std::vector<CAP_OFFER> offers = {};
    const CAP_LIMITS* limits = nullptr;
    float value = kCapKeep;  // the value given, if not kCapKeep

    bool Holds(const CAP_UNIT& x, uint32_t c) const
    {
        if (c < lo || c > hi || !when.Holds(x))
            return false;
        if (cards == 0)
            return true;
        const uint32_t k = (c - lo) / per;
        const uint32_t p = (c - lo) % per;
        return k < kCapCards && p >= pLo && p <= pHi && ((1u << x.card[k]) & cards) != 0;
    }
};

// One model's rows, ordered by id; an id's rows keep the order they were added in.
class CCapTable : public CRowTable<CAP_ROW> {};

// The rows every modular model shares (card slots under the model's gates, the identity and
// module rows) and those of the identity alone; built with the model's gates.
std::vector<CAP_ROW> CapModularRows(const CAP_MODULAR& model);
std::vector<CAP_ROW> CapIdentityRows();
// The routing-matrix ids, each one row that hands the entry to the channel table.
std::vector<CAP_ROW> CapMatrixRows();
