// The unit channel table: every channel of a unit described by its kind and its position
// within that kind, so a profile's channels can be carried from one unit to another.
#include <new>
#include <string_view>

#include "app/profile/model/CProfileManager.h"
#include "shared/BoardParts.h"
#include "shared/vocab/VlDevType.h"

namespace {

enum UNIT_FAMILY {
    FAMILY_NONE,
    FAMILY_KALO,
    FAMILY_SABA,
    FAMILY_LYRAST
};

UNIT_FAMILY FamilyOf(const std::wstring& devType)
{
    if (DevTypeIsOneOf(devType,
                       {DEVTYPE_KALO, DEVTYPE_MIRA, DEVTYPE_TRI, DEVTYPE_QUA, DEVTYPE_QUAS, DEVTYPE_LYRA}))
        return FAMILY_KALO;
    if (DevTypeIsOneOf(devType, {DEVTYPE_SABA, DEVTYPE_VOLHUB, DEVTYPE_NOVA, DEVTYPE_LYRAII, DEVTYPE_MIRHUB,
                                 DEVTYPE_ZENHUB}))
        return FAMILY_SABA;
    if (devType == pwcDevType[DEVTYPE_LYRAST])
        return FAMILY_LYRAST;
    return FAMILY_NONE;  // remote-control units and unknown types: nothing
}

// The card range a channel falls in: its first channel, the slot of its card and the card
// channel u at the first channel.
struct CARD_RANGE {
    uint32_t first;
    uint32_t slot;
    uint32_t uStart;
};

bool RangeOf(UNIT_FAMILY family, uint32_t c, CARD_RANGE* r)
{
    switch (family) {
    case FAMILY_KALO:
        if (c < 512) {
            *r = {c & ~63u, 7 + (c / 64) % 8, 0};
            return true;
        }
        if (c >= 1024 && c < 1536) {  // the second half of each card's channels
            *r = {c & ~63u, 7 + (c / 64) % 8, 64};
            return true;
        }
        if (c >= 656 && c < 912) {
            *r = {656, 1, 0};
            return true;
        }
        return false;
    case FAMILY_SABA:
        if (c < 1024) {
            *r = {c & ~127u, 7 + c / 128, 0};
            return true;
        }
        if (c < 1280) {
            *r = {1024, 1, 0};
            return true;
        }
        if (c >= 1600 && c < 1856) {
            *r = {1600, 21, 0};
            return true;
        }
        return false;
    case FAMILY_LYRAST:
        if (c >= 512 && c < 576) {
            *r = {512, 1, 0};
            return true;
        }
        return false;
    default: return false;
    }
}

// The kind of the first board in a slot, when its part number has seven characters.
VL_BOARD_KIND BoardInSlot(const std::vector<SUnitBoard>& boards, uint32_t slot)
{
    for (const SUnitBoard& b : boards) {
        if (b.slot != slot)
            continue;
        if (b.partNumber.size() < kBoardPartLength)
            return BOARD_NONE;
        return BoardKindOfType(std::wstring_view(b.partNumber));
    }
    return BOARD_NONE;
}

// Running numbers per kind of card channel, in channel order over the whole unit.
struct COUNTERS {
    uint32_t adMic = 0;
    uint32_t ad2 = 0;
    uint32_t da = 0;
    uint32_t kind5 = 0;
    uint32_t kind6 = 0;
    uint32_t aes = 0;
    uint32_t sdi = 0;
    uint32_t madi = 0;
    uint32_t dante = 0;
    uint32_t digilink = 0;
};

UNIT_CHANNEL CardChannel(VL_BOARD_KIND card, uint32_t c, uint32_t u, COUNTERS& n)
{
    const uint32_t m = c % 128;
    switch (card) {
    case BOARD_SFP: return {14, 14, u};
    case BOARD_THUNDERBOLT: return {18, 18, u};
    case BOARD_AD_MIC: return u < 8 ? UNIT_CHANNEL{1, 0, n.adMic++} : UNIT_CHANNEL{};
    case BOARD_AD_2CH_MIC: return u < 2 ? UNIT_CHANNEL{2, 0, n.ad2++} : UNIT_CHANNEL{};
    case BOARD_DA:
    case BOARD_DA_STANDARD: return u < 8 ? UNIT_CHANNEL{0, 4, n.da++} : UNIT_CHANNEL{};
    case BOARD_ANALOG_BASE:
        if (u >= 8)
            return {};
        if (m < 2)
            return {3, 5, n.kind5++};
        if (m < 4)
            return {0, 5, n.kind5++};
        if (m < 8)
            return {0, 6, n.kind6++};
        return {};
    case BOARD_AES_HP_BASE:
        if (u >= 128)
            return {};
        if (m < 4)
            return {0, 6, n.kind6++};
        if (m >= 64 && m < 80)
            return {0, 9, n.aes++};
        return {};
    case BOARD_SDI: return u < 32 ? UNIT_CHANNEL{7, 7, n.sdi++} : UNIT_CHANNEL{};
    case BOARD_AES_EBU: return u < 16 ? UNIT_CHANNEL{9, 9, n.aes++} : UNIT_CHANNEL{};
    case BOARD_MADI:
    case BOARD_MADI_DUAL_SRC: return u < 128 ? UNIT_CHANNEL{15, 15, n.madi++} : UNIT_CHANNEL{};
    case BOARD_DANTE: return u < 128 ? UNIT_CHANNEL{17, 17, n.dante++} : UNIT_CHANNEL{};
    case BOARD_DIGILINK: return (u < 128 && !(u & 32)) ? UNIT_CHANNEL{12, 12, n.digilink++} : UNIT_CHANNEL{};
    default: return {};
    }
}

// Main-board spans: u counts from 0 at each span's first channel.
enum : uint32_t {
    MAIN_KALO = 1u << 0,   // the KALO-family main board with the DigiLink main ports
    MAIN_KALO2 = 1u << 1,  // the one without them
    MAIN_SABA = 1u << 2,
    MAIN_LYRAII = 1u << 3,
    MAIN_LYRAST = 1u << 4,
};

struct MAIN_SPAN {
    uint32_t boards;
    uint32_t first;
    uint32_t last;
    uint32_t inKind;
    uint32_t outKind;
};

constexpr MAIN_SPAN kMainSpans[] = {
    {MAIN_KALO | MAIN_KALO2, 512, 527, 8, 8},
    {MAIN_KALO, 528, 591, 11, 11},
    {MAIN_KALO | MAIN_KALO2, 592, 655, 13, 13},
    {MAIN_KALO | MAIN_KALO2, 912, 975, 16, 16},
    {MAIN_LYRAST, 0, 1, 3, 5},
    {MAIN_LYRAST, 2, 17, 1, 4},
    {MAIN_LYRAST, 18, 21, 0, 6},
    {MAIN_LYRAST, 32, 47, 10, 10},
    {MAIN_LYRAST, 128, 191, 11, 11},
    {MAIN_LYRAST, 256, 319, 16, 16},
    {MAIN_SABA | MAIN_LYRAII, 1280, 1535, 16, 16},
    {MAIN_SABA | MAIN_LYRAII, 1536, 1599, 13, 13},
    {MAIN_SABA | MAIN_LYRAII, 1936, 1937, 19, 0},
    {MAIN_SABA, 1920, 1935, 10, 10},
    {MAIN_LYRAII, 1856, 1919, 11, 11},
};

uint32_t MainBit(VL_BOARD_KIND kind)
{
    switch (kind) {
    case BOARD_MAIN_KALO:
    case BOARD_MAIN_KALO_OLD:  // the older KALO-family main board has the same channels
        return MAIN_KALO;
    case BOARD_MAIN_KALO2: return MAIN_KALO2;
    case BOARD_MAIN_SABA: return MAIN_SABA;
    case BOARD_MAIN_LYRAII: return MAIN_LYRAII;
    case BOARD_MAIN_LYRAST: return MAIN_LYRAST;
    default: return 0;
    }
}

UNIT_CHANNEL MainChannel(uint32_t mainBit, uint32_t c)
{
    for (const MAIN_SPAN& s : kMainSpans)
        if ((s.boards & mainBit) && c >= s.first && c <= s.last)
            return {s.inKind, s.outKind, c - s.first};
    return {};
}

}  // namespace

std::unique_ptr<UNIT_CHANNEL[]> CProfileManager::BuildChannelTable(const std::wstring& devType,
                                                                   const std::vector<SUnitBoard>& boards)
{
    std::unique_ptr<UNIT_CHANNEL[]> t(new (std::nothrow) UNIT_CHANNEL[UNIT_CHANNELS]);
    if (!t)
        return t;
    const UNIT_FAMILY family = FamilyOf(devType);
    if (family == FAMILY_NONE)
        return t;
    const uint32_t mainBit = MainBit(BoardInSlot(boards, 0));
    COUNTERS counters;
    VL_BOARD_KIND card = BOARD_NONE;
    for (uint32_t c = 0; c < UNIT_CHANNELS; ++c) {
        CARD_RANGE r{};
        if (RangeOf(family, c, &r)) {
            if (c == r.first)
                card = BoardInSlot(boards, r.slot);
            t[c] = CardChannel(card, c, r.uStart + (c - r.first), counters);
        } else {
            t[c] = MainChannel(mainBit, c);
        }
    }
    return t;
}
