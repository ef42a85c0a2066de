#pragma once
// The older family's capabilities as rows: per internal id, what makes an instance present and
// which choices it offers (by the unit's modules, their variants and versions, the family and
// the processor firmware), and what the configuration entries take away again. The walk applies
// every row of an id in order to each instance, over what earlier runs left (SetProperties
// starts from nothing); an id without rows is left as it is.
#include <cstdint>
#include <vector>

#include "shared/VlSerialRecords.h"
#include "unit/table/RowTable.h"

struct INT_PARAM;
struct CONF_ENTRY;

constexpr uint16_t kTvNoVariant = 0x100;
constexpr uint32_t kTvModules = 16;

// Bit of a module ID in a set of modules.
constexpr uint32_t TvMod(uint32_t moduleId)
{
    return 1u << moduleId;
}

// What the rows read of a unit.
struct TV_UNIT {
    uint8_t family = 0;
    uint32_t fw = 0;                          // processor firmware, hundredths; 0 without one
    uint32_t modules = 0;                     // the module IDs below 16 it has (TvMod bits)
    const PROP_STRUCT* mod[kTvModules] = {};  // each one's last record
    const CONF_ENTRY* conf[3] = {};           // configuration entries 0 (AD), 1 (DA), 2
    bool active[2] = {};                      // whether any AD (DA) pair is switched on
};

// The module an instance belongs to.
enum TV_OWN : uint8_t {
    TV_OWN_NONE,
    TV_OWN_PAIR_AD,  // AD/DD pair j: module 3 for pairs 0 and 1, module 4 after
    TV_OWN_CHAN_AD,  // AD/DD channel j: module 3 for channels 0 to 3, module 4 after
    TV_OWN_CHAN_DA,  // DA channel j: module 12 for channels 0 to 3, module 13 after
};

// What a unit must have for a row or an offer to hold.
struct TV_WHEN {
    uint32_t anyOf = 0;                                 // one of these modules (0: none needed)
    uint32_t allOf = 0;                                 // all of these
    TV_OWN own = TV_OWN_NONE;                           // the instance's own module is there,
    uint16_t ownNot[2] = {kTvNoVariant, kTvNoVariant};  // of neither of these variants,
    uint16_t ownVersion = 0;                            // at least this version (major << 8 | minor)
    uint8_t module = 0xFF;                              // module ID with this variant (0xFF: none)
    uint8_t variant = 0;
    uint8_t family = 0;     // the family is this (0: any)
    uint8_t familyNot = 0;  // the family is not this (0: any)
    int32_t fwAbove = -1;   // the processor firmware lies above this

    bool Holds(const TV_UNIT& u, uint32_t j) const;
};

// Choices from..to (clipped to the parameter's) that are offered when the condition holds.
struct TV_OFFER {
    uint8_t from;
    uint8_t to;
    TV_WHEN when = {};
};

// Which byte of a configuration entry a withdrawal reads.
enum TV_BYTE : uint8_t {
    TV_BYTE_PAIR,    // byte j for pairs 0 to 3 (0 for later instances)
    TV_BYTE_CHAN,    // byte j / 2 of channel j
    TV_BYTE_ACTIVE,  // 1 when any pair of the entry's modules is switched on, else 0
};

// When configuration entry code is there and its byte is at most atMost, the instance goes
// absent (if absent is set) and choices from..to go.
struct TV_WITHDRAW {
    uint8_t code = 0;
    TV_BYTE byte = TV_BYTE_PAIR;
    uint8_t atMost = 0;
    bool absent = true;
    uint8_t from = 1;  // no choices unless from <= to
    uint8_t to = 0;
};

enum TV_MAKE : uint8_t {
    TV_MAKE_ON,        // when the row holds: present, with the offers that hold
    TV_MAKE_OFFERS,    // when the row holds: the offers that hold, presence left alone
    TV_MAKE_ANY,       // the offers that hold; present when one of them does
    TV_MAKE_WITHDRAW,  // the configuration takes presence and choices away
    TV_MAKE_RULE,      // the row's rule decides
};

typedef void (*tTvRule)(const TV_UNIT& u, INT_PARAM& p);

struct TV_ROW {
    uint32_t id;
    TV_MAKE make = TV_MAKE_ON;
    TV_WHEN when = {};
    std::vector<TV_OFFER> offers = {};
    TV_WITHDRAW withdraw = {};
    tTvRule rule = nullptr;
};

// The family's rows, ordered by internal id.
const CRowTable<TV_ROW>& TarvoCapRows();
// Applies every row of each parameter's id to it.
void WalkTarvoRows(const CRowTable<TV_ROW>& rows, const TV_UNIT& u, std::vector<INT_PARAM>& params);
