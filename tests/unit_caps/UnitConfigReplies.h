#pragma once
// The replies a network unit gives to a full resync ("gdevid", then "ghwconf" and "gswver" for
// every card number 2..S+1), built from the module slots a test names: what the capability
// builders are fed through the unit's own messages.
#include <algorithm>
#include <string>
#include <vector>

#include "shared/BoardParts.h"

// One module slot as the unit reports it.
struct SUnitSlotReply {
    uint32_t slot;
    int status;            // "HW Status": 1 fitted, 2 error, ...
    std::string type;      // part number (and revision)
    std::string versions;  // the "gswver" fields after the card number, e.g. "'cpufw','1.0.8.1'"
};

inline std::string UnitPart(VL_BOARD_KIND kind)
{
    return std::string(BoardPart(kind)) + "-02";
}

inline SUnitSlotReply UnitMainBoard(VL_BOARD_KIND kind, const std::string& fw)
{
    return {0, 1, UnitPart(kind), "'cpufw','" + fw + "','recovery','1.1.0.1'"};
}

// Card slot card (1..8) = module slot card + 6.
inline SUnitSlotReply UnitCard(uint32_t card, VL_BOARD_KIND kind)
{
    return {6 + card, 1, UnitPart(kind), "'cardfw','1.0.0.7'"};
}

// Every slot not named reads empty. cardSlots: 22 for the SABA group, 19 for KALO and LYRAST.
inline std::string UnitConfigReplies(uint32_t cardSlots, const std::vector<SUnitSlotReply>& slots)
{
    std::string hw;
    std::string sw;
    for (uint32_t card = 2; card < cardSlots + 2; ++card) {
        const auto it = std::find_if(slots.begin(), slots.end(),
                                     [card](const SUnitSlotReply& s) { return s.slot + 2 == card; });
        const std::string n = std::to_string(card);
        if (it == slots.end()) {
            hw += ":ghwconf,0," + n + ",0,'',''\r";
            sw += ":gswver,0," + n + "\r";
            continue;
        }
        hw += ":ghwconf,0," + n + "," + std::to_string(it->status) + ",'" + it->type + "','SN" + n + "'\r";
        sw += ":gswver,0," + n + (it->versions.empty() ? "" : "," + it->versions) + "\r";
    }
    return ":gdevid,0,5,'Desk'\r" + hw + sw;
}
