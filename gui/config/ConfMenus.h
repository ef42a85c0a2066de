#pragma once
// What a unit's configuration panel offers, as data: which interface views the unit has, which
// scopes (ports or cards) each view has, and for a view and scope the four menu groups with
// their titles, places and items (parameter, channel, option menu or text field, item text).
// The panel builds its widgets from these descriptions. Main thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/IVlParams.h"

enum CONF_VIEW : uint32_t {
    CONF_VIEW_SYNC = 0,
    CONF_VIEW_DANTE,
    CONF_VIEW_AES,
    CONF_VIEW_DIGILINK,
    CONF_VIEW_MADI,
    CONF_VIEW_SDI,
    CONF_VIEW_ADAT,
    CONF_VIEW_GENERATOR,
    CONF_VIEW_COUNT,
};

// Scope j of a view: 0 "All" (never offered), 1 "Main" ("Madi coax" in the MADI view),
// 2 "Madi module", 3 .. 10 "Card 1" .. "Card 8".
inline constexpr uint32_t kConfScopeCount = 11;
inline constexpr uint32_t kConfScopeMain = 1;
inline constexpr uint32_t kConfScopeModule = 2;
inline constexpr uint32_t kConfScopeCard1 = 3;
inline constexpr uint32_t kConfNoScope = 0xFFFFFFFF;  // a view without scopes

inline constexpr uint32_t kConfGroups = 4;

// Where a group stands in the panel. Columns: 1 at x = 100, 2 right of the group built before.
// Rows: 1 at the panel's row offset r (r + 3 for the Dante group), 2 below the group built
// before, or (MADI) below group 0, at r when group 0 is empty.
enum CONF_ROW : uint32_t {
    CONF_ROW1 = 0,
    CONF_ROW1_LOW,
    CONF_ROW2_AFTER_PREVIOUS,
    CONF_ROW2_AFTER_GROUP0,
};

// Follows the unit's enabled state, or set by the group (Dante with external rate control).
enum CONF_ENABLE : int32_t {
    CONF_FOLLOW_UNIT = -1,
    CONF_DISABLED = 0,
    CONF_ENABLED = 1,
};

struct CONF_ITEM {
    uint32_t id = 0;
    uint32_t channel = 0;
    bool textField = false;
    const char* text = nullptr;  // null: the item has no text
    CONF_ENABLE enable = CONF_FOLLOW_UNIT;
    bool operator==(const CONF_ITEM&) const = default;
};

struct CONF_GROUP {
    std::string title;
    std::vector<CONF_ITEM> items;  // none: the slot is cleared
    uint32_t column = 1;           // 1 or 2
    CONF_ROW row = CONF_ROW1;
    bool perItemEnable = false;
};

using CONF_GROUPS = std::array<CONF_GROUP, kConfGroups>;

// What a unit offers, read once per panel build.
struct CONF_UNIT_FACTS {
    bool secondMadi = false;      // has kPidMadiFirstOutChan: MADI ports with channel ranges
    bool danteAvailable = false;  // some "Dante SR control" is usable
};

// The item texts, in item order (null: no text).
extern const char* const pcSyncMenus[4];
extern const char* const pcSampleMenus[2];
extern const char* const pcDanteMenus[4];
extern const char* const pcAesGenMenus[2];
extern const char* const pcAesRxMenus[8];
extern const char* const pcPhdMenus[6];
extern const char* const pcMadiGenMenus[4];
extern const char* const pcKelpMadiMenus[10];
extern const char* const pcMadiMenus[10];
extern const char* const pcHLinkMenus[2];
extern const char* const pcSdiTxMenus[8];
extern const char* const pcSdiRxMenus[4];
extern const char* const pcAdatMenus[4];
extern const char* const pcGenMenus[2];

extern const char* const pcConfViewTexts[CONF_VIEW_COUNT];

// CheckCaps of (id, channel) at the definition's default value; 12 when the unit lacks it.
PARAM_RESULT ConfCaps(IVlParams* pParams, uint32_t id, uint32_t channel, float* pValue = nullptr);
// Usable: none of 3, 10, 11, 12. Free: 0.
bool ConfUsable(IVlParams* pParams, uint32_t id, uint32_t channel);
bool ConfFree(IVlParams* pParams, uint32_t id, uint32_t channel);

CONF_UNIT_FACTS ReadConfFacts(IVlParams* pParams);
// The views the unit has, in table order.
std::vector<CONF_VIEW> ConfViews(IVlParams* pParams);
// The scopes j (1 .. 10) a view offers on the unit, in order; none for "Sync." and "Generator".
std::vector<uint32_t> ConfScopes(IVlParams* pParams, CONF_VIEW eView);
const char* ConfScopeText(CONF_VIEW eView, uint32_t nScope);
// The four groups of a view at scope j (kConfNoScope for none).
CONF_GROUPS ConfGroups(IVlParams* pParams, CONF_VIEW eView, uint32_t nScope, const CONF_UNIT_FACTS& facts);
