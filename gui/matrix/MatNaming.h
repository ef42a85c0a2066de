#pragma once
// What the detail matrix shows beside its channel strips, read from the unit: the channel
// groups of an interface with their names (cards, parts of a card, the interface with its
// user label), the sample-rate groups of a source interface with their rate texts, and the
// status items of a source interface. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/matrix/MatTables.h"

// The unit as the naming sees it.
struct MAT_UNIT_INFO {
    IVlParams* pParams = nullptr;
    MAT_UNIT_GEN eGen = MAT_GEN_FIRST;
    VL_BOARD_KIND eSlot7 = BOARD_NONE;
};
MAT_UNIT_INFO MatUnitInfo(IVlParams* pParams);

// Interface numbers by kind.
enum : uint32_t {
    kMatIfAnalogIn = 0,
    kMatIfAnalogOut = 1,
    kMatIfSdi = 2,
    kMatIfAes = 3,
    kMatIfAdat = 4,
    kMatIfDigiLink = 6,
    kMatIfDigiLinkCards = 8,
    kMatIfMadiCoax = 24,
    kMatIfMadiModule = 25,
    kMatIfMadi = 27,
    kMatIfDanteMain = 43,
    kMatIfThunderbolt = 52,
    kMatIfGenerators = 53,
};

// One box of a group bar: channels covered and its name (a second line after '\n').
struct MAT_GROUP {
    uint32_t channels = 0;
    std::string name;
    bool operator==(const MAT_GROUP&) const = default;
};

// The name of an interface: its entry in the unit's list of source (or destination)
// interfaces; its number when the list has none.
std::string MatInterfaceName(IVlParams* pParams, bool bSource, uint32_t nIf);
std::vector<MAT_GROUP> MatSourceGroups(const MAT_UNIT_INFO& unit, uint32_t nIf, uint32_t nCount,
                                       const uint32_t* pChannels);
std::vector<MAT_GROUP> MatDestGroups(const MAT_UNIT_INFO& unit, uint32_t nIf, uint32_t nCount,
                                     const uint32_t* pXPoints);

// One box of the rate bar: its channels and the flat index of its rate parameter (~0u: none).
struct MAT_RATE_GROUP {
    uint32_t channels = 0;
    uint32_t rateIndex = ~0u;
};
std::vector<MAT_RATE_GROUP> MatRateGroups(const MAT_UNIT_INFO& unit, uint32_t nIf, uint32_t nCount,
                                          const uint32_t* pChannels);
// "48" for "48 kHz", "N/A" when the unit marks the rate unavailable, "" when unreadable or
// above its maximum.
std::string MatRateText(IVlParams* pParams, uint32_t nIndex);

// The input status of a source interface: one status per item (0 locked, 1 loss, 2 sync
// loss, 3 signal error), and the number of active channels (0: not known).
struct MAT_SRC_STATUS {
    std::vector<uint32_t> status;
    uint32_t activeCount = 0;
};
MAT_SRC_STATUS MatSourceStatus(const MAT_UNIT_INFO& unit, uint32_t nIf, uint32_t nCount,
                               const uint32_t* pChannels);

// The status sign of an overview row: the items as the detail reads them, except that a
// redundant input pair gives its first input's status and names the second one apart, with
// the bits of the inputs that are active (bit 0 first, bit 1 second).
struct MAT_ROW_STATUS {
    std::vector<uint32_t> status;
    bool redundant = false;
    uint32_t secondStatus = 0;
    uint32_t activeIn = 0;
};
MAT_ROW_STATUS MatRowStatus(const MAT_UNIT_INFO& unit, uint32_t nIf, uint32_t nCount,
                            const uint32_t* pChannels);
// Whether a parameter id is one a source interface's status is read from.
bool MatIsStatusId(uint32_t nId);
