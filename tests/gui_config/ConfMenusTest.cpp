// The configuration menu tables as data, without a frame: which views and scopes a unit's
// settings and capability answers give, and which groups and items a view and scope hold.
#include <string>
#include <tuple>
#include <vector>

#include "gui/config/ConfMenus.h"
#include "tests/gui_config/ConfFixture.h"

namespace {

using namespace conftest;

struct UNIT_CASE {
    const char* what;
    std::vector<SETTING> settings;
    std::vector<CONF_VIEW> views;
    CONF_VIEW view;  // the view whose scopes are checked
    std::vector<uint32_t> scopes;
};

// Each case builds a fresh unit through MakeConfUnit, so the synchronisation settings are always
// present and the synchronisation view is always listed first. Scope numbers follow ScopeTexts: 1
// is the main board, 2 the MADI module, and card n is scope n + 2. For example, the Dante rate
// control offered only on channel 3 of 9 gives scope 5, which is card 3.
TEST(ConfMenus, ViewsAndScopes_FollowTheSettingsTheUnitOffers)
{
    const UNIT_CASE aCases[] = {
        {"synchronisation only", {}, {CONF_VIEW_SYNC}, CONF_VIEW_SYNC, {}},
        {"Dante card in slot 3", DanteSlot3(), {CONF_VIEW_SYNC, CONF_VIEW_DANTE}, CONF_VIEW_DANTE, {5}},
        {"Dante on the main board and in slot 1",
         Probes(kPidDanteSrControl, 9, {0, 1}),
         {CONF_VIEW_SYNC, CONF_VIEW_DANTE},
         CONF_VIEW_DANTE,
         {1, 3}},
        {"MADI coax, module and card 2",
         MadiModuleAndCard2(false),
         {CONF_VIEW_SYNC, CONF_VIEW_MADI},
         CONF_VIEW_MADI,
         {1, 2, 4}},
        {"MADI card 8 only",
         MadiPort(0) + Probes(kPidOptionMode, 10, {9}),
         {CONF_VIEW_SYNC, CONF_VIEW_MADI},
         CONF_VIEW_MADI,
         {1, 10}},
        {"AES cards 1 and 3",
         Probes(kPidAesRxSrcEna, 24, {0, 16}) + std::vector<SETTING>{{kPidAesChannelStatus}},
         {CONF_VIEW_SYNC, CONF_VIEW_AES},
         CONF_VIEW_AES,
         {3, 5}},
        {"SDI card 2", Probes(kPidSdiEmbEna, 16, {2}), {CONF_VIEW_SYNC, CONF_VIEW_SDI}, CONF_VIEW_SDI, {4}},
        // The table holds the main board's two ADAT interfaces only: no card is ever found.
        {"ADAT main board",
         Probes(kPidAdatInMode, 2, {0}),
         {CONF_VIEW_SYNC, CONF_VIEW_ADAT},
         CONF_VIEW_ADAT,
         {1}},
        {"DigiLink on card 2, its mode offered",
         Probes(kPidDigiLinkMode, 9, {2}),
         {CONF_VIEW_SYNC, CONF_VIEW_DIGILINK},
         CONF_VIEW_DIGILINK,
         {4}},
        // A view needs its probe free (0); "no effect now" (3) hides it, the scopes need usable.
        {"AES status without effect",
         {{kPidAesChannelStatus, 0, kTableDefault, PR_NO_EFFECT_PARAM}},
         {CONF_VIEW_SYNC},
         CONF_VIEW_AES,
         {}},
        {"generator",
         {{kPidSineFrequency, 0, 1000}, {kPidSineLevel, 0, 0}},
         {CONF_VIEW_SYNC, CONF_VIEW_GENERATOR},
         CONF_VIEW_GENERATOR,
         {}},
    };
    for (const UNIT_CASE& c : aCases) {
        SCOPED_TRACE(c.what);
        // The key and id do not affect the checks; only the settings and their capability answers
        // choose the views and scopes.
        auto p = MakeConfUnit(L"A", 1, c.settings);
        EXPECT_EQ(ConfViews(p.get()), c.views);
        // The scopes are asked for c.view even when that view is not listed. The "AES status
        // without effect" case relies on this to show that the scopes are empty too.
        EXPECT_EQ(ConfScopes(p.get(), c.view), c.scopes);
    }
}

// Scope 1 is named after what the view has on the main board ("Madi coax" for MADI, "Main" for
// Dante). The card scopes count from 3, so SDI scope 10 is card 8.
TEST(ConfMenus, ScopeTexts)
{
    EXPECT_STREQ(ConfScopeText(CONF_VIEW_MADI, 1), "Madi coax");
    EXPECT_STREQ(ConfScopeText(CONF_VIEW_DANTE, 1), "Main");
    EXPECT_STREQ(ConfScopeText(CONF_VIEW_MADI, 2), "Madi module");
    EXPECT_STREQ(ConfScopeText(CONF_VIEW_SDI, 3), "Card 1");
    EXPECT_STREQ(ConfScopeText(CONF_VIEW_SDI, 10), "Card 8");
}

// One panel state: a view and scope on a unit with the given settings, and the four group titles
// expected in slot order.
struct GROUP_CASE {
    const char* what;
    std::vector<SETTING> settings;
    CONF_VIEW view;
    uint32_t scope;
    std::vector<std::string> titles;  // "" for an empty slot
};

// Several cases pass no view settings at all, such as "AES card 2" and "SDI card 1". The groups
// are built from the view and scope given, and the unit's settings and facts only decide what is
// left out. Two examples are the module's second port under redundancy and the card's port-mode
// groups.
TEST(ConfMenus, GroupTitlesByViewScopeAndUnitState)
{
    const GROUP_CASE aCases[] = {
        {"Sync.", {}, CONF_VIEW_SYNC, kConfNoScope, {"Synchronization", "", "Sampling", ""}},
        {"Dante card 3", DanteSlot3(), CONF_VIEW_DANTE, 5, {"Dante", "", "", ""}},
        {"Dante without a usable rate control", {}, CONF_VIEW_DANTE, 5, {"", "", "", ""}},
        {"AES main", {}, CONF_VIEW_AES, 1, {"AES/EBU outputs (all)", "", "", ""}},
        {"AES card 2", {}, CONF_VIEW_AES, 4, {"AES/EBU outputs (all)", "AES/EBU inputs", "", ""}},
        {"MADI coax", MadiModuleAndCard2(false), CONF_VIEW_MADI, 1, {"", "Madi coax", "", ""}},
        {"MADI module, redundancy off",
         MadiModuleAndCard2(false),
         CONF_VIEW_MADI,
         2,
         {"Madi module port 1 + 2", "Madi port 1", "Madi module port 2", "Madi port 2"}},
        {"MADI module, redundancy on",
         MadiModuleAndCard2(true),
         CONF_VIEW_MADI,
         2,
         {"Madi module port 1 + 2", "Madi port 1", "", "Madi port 2"}},
        {"MADI card 2 in Hotlink mode",
         MadiModuleAndCard2(false, 2),
         CONF_VIEW_MADI,
         4,
         {"Madi card", "Hotlink port 1", "", "Hotlink port 2"}},
        {"MADI card 2 in BrantLink mode",
         MadiModuleAndCard2(false, 3),
         CONF_VIEW_MADI,
         4,
         {"Madi card", "BrantLink port 1", "", "BrantLink port 2"}},
        {"MADI card 2 without port mode",
         MadiModuleAndCard2(false, 0),
         CONF_VIEW_MADI,
         4,
         {"Madi card", "", "", ""}},
        {"SDI card 1",
         {},
         CONF_VIEW_SDI,
         3,
         {"SDI embedder port 1", "SDI deembedder port 1", "SDI embedder port 2", "SDI deembedder port 2"}},
        {"SDI main", {}, CONF_VIEW_SDI, 1, {"", "", "", ""}},
        {"ADAT", {}, CONF_VIEW_ADAT, 1, {"ADAT interface 1", "", "ADAT interface 2", ""}},
        {"generator", {}, CONF_VIEW_GENERATOR, kConfNoScope, {"Generator settings", "", "", ""}},
    };
    for (const GROUP_CASE& c : aCases) {
        SCOPED_TRACE(c.what);
        auto p = MakeConfUnit(L"A", 1, c.settings);
        // The unit facts are read once from the same unit and passed in alongside it. ConfGroups
        // takes both the unit and the facts it holds.
        const CONF_GROUPS g = ConfGroups(p.get(), c.view, c.scope, ReadConfFacts(p.get()));
        std::vector<std::string> titles;
        for (const CONF_GROUP& d : g)
            titles.push_back(d.items.empty() ? "" : d.title);
        EXPECT_EQ(titles, c.titles);
    }
}

// (id, channel, text field) of every item of a group.
std::vector<std::tuple<uint32_t, uint32_t, bool>> Addresses(const CONF_GROUP& g)
{
    std::vector<std::tuple<uint32_t, uint32_t, bool>> v;
    for (const CONF_ITEM& i : g.items)
        v.emplace_back(i.id, i.channel, i.textField);
    return v;
}

// The expected channels are the unit channels each item reads and writes. A wrong channel would
// send a command to another port or card.
TEST(ConfMenus, ItemsAddressTheChannelsOfTheirPortOrCard)
{
    using A = std::vector<std::tuple<uint32_t, uint32_t, bool>>;
    auto p = MakeConfUnit(L"A", 1, MadiModuleAndCard2(false, 2));
    // The facts are read before the option mode of card 3 is changed. The Hotlink titles and name
    // channels expected below therefore depend on ConfGroups reading that mode from the unit
    // itself.
    const CONF_UNIT_FACTS f = ReadConfFacts(p.get());
    // Card 3 in Hotlink mode: the name fields of channels 33 and 34.
    p->Store(p->IndexOf(kPidOptionMode, 4), 2.0f);
    // Scope 5 is card 3. Its general group addresses fast link mode and redundancy on channel 3,
    // but the option mode on channel 4, which is the option-mode channel of that slot.
    CONF_GROUPS g = ConfGroups(p.get(), CONF_VIEW_MADI, 5, f);
    EXPECT_EQ(g[1].title, "Hotlink port 1");
    EXPECT_EQ(Addresses(g[1]), (A{{kPidMainIfLabel, 33, true}, {kPidMainIfLabel, 34, true}}));
    EXPECT_EQ(Addresses(g[0]), (A{{kPidFastLinkMode, 3, false},
                                  {kPidOptionMode, 4, false},
                                  {kPidRedundancy, 3, false},
                                  {kPidRedundancyMode, 3, false}}));
    // The module's second general group.
    g = ConfGroups(p.get(), CONF_VIEW_MADI, 2, f);
    // The module's second general group uses fast link channel 1 and redundancy channel 9, not 0.
    // These are the addresses the end-to-end test shows hidden as settings no unit holds.
    EXPECT_EQ(Addresses(g[2]), (A{{kPidFastLinkMode, 1, false},
                                  {kPidOptionMode, 1, false},
                                  {kPidRedundancy, 9, false},
                                  {kPidRedundancyMode, 9, false}}));
    // Module port 2 in MADI mode: port channel 2.
    ASSERT_EQ(g[3].items.size(), 10u);
    // Port 2 follows MadiPort(2): its items use port channel 2, and its first name label is
    // channel 2 * 2 + 19 = 23.
    EXPECT_EQ(g[3].items[0].channel, 2u);
    EXPECT_EQ(g[3].items[8].channel, 23u);
    EXPECT_EQ(g[3].items[2].id, kPidMadiChannelStatus);

    // SDI card 2, port 2.
    g = ConfGroups(p.get(), CONF_VIEW_SDI, 4, f);
    // SDI card 2, port 2 has embedder enable on channel 3 and the four embedder modes on channels
    // 12 to 15, one group of four per port. Its name is on channel 61.
    EXPECT_EQ(Addresses(g[2]), (A{{kPidSdiEmbEna, 3, false},
                                  {kPidSdiTxSrcRate, 3, false},
                                  {kPidSdiEmbedderMode, 12, false},
                                  {kPidSdiEmbedderMode, 13, false},
                                  {kPidSdiEmbedderMode, 14, false},
                                  {kPidSdiEmbedderMode, 15, false},
                                  {kPidMainIfLabel, 61, true}}));
    EXPECT_EQ(Addresses(g[3]).front(), (std::tuple<uint32_t, uint32_t, bool>{kPidSdiRxSrcEna, 12, false}));
    // AES card 2: inputs 8 .. 15.
    g = ConfGroups(p.get(), CONF_VIEW_AES, 4, f);
    // Eight AES inputs per card: card 2 covers channels 8 to 15, so card 1 would cover 0 to 7.
    EXPECT_EQ(g[1].items.front().channel, 8u);
    EXPECT_EQ(g[1].items.back().channel, 15u);
    // ADAT card 2 addresses interfaces 4 and 5; the main board 0 and 1.
    g = ConfGroups(p.get(), CONF_VIEW_ADAT, 4, f);
    // ADAT interfaces are numbered two per scope. Card 2 (scope 4) has 4 and 5, and the main board
    // (scope 1) has 0 and 1.
    EXPECT_EQ(Addresses(g[0]),
              (A{{kPidAdatInMode, 4, false}, {kPidAdatOutMode, 4, false}, {kPidMainIfLabel, 4, true}}));
    EXPECT_EQ(std::get<1>(Addresses(g[2]).front()), 5u);
    g = ConfGroups(p.get(), CONF_VIEW_ADAT, 1, f);
    EXPECT_EQ(std::get<1>(Addresses(g[0]).front()), 0u);
    // DigiLink card 1: mode 1, emulations and names of ports 2 and 3.
    g = ConfGroups(p.get(), CONF_VIEW_DIGILINK, 3, f);
    // DigiLink card 1 (scope 3) takes mode channel 1, and emulation and name channels 2 and 3 for
    // its two ports.
    EXPECT_EQ(Addresses(g[0]), (A{{kPidDigiLinkMode, 1, false},
                                  {kPidPhdEmulationMode, 2, false},
                                  {kPidPhdEmulationMode, 3, false},
                                  {kPidMainIfLabel, 2, true},
                                  {kPidMainIfLabel, 3, true}}));
}

// The older family's single MADI port sets secondMadi. Its port group still has ten items even
// though OlderMadiPort gives seven settings. Items 5 to 7 carry an empty text and the last two no
// text at all.
TEST(ConfMenus, SecondMadiLayout_ChannelRangesAndItsItemTexts)
{
    auto p = MakeConfUnit(L"A", 1, OlderMadiPort(), kOlderUnit);
    const CONF_UNIT_FACTS f = ReadConfFacts(p.get());
    ASSERT_TRUE(f.secondMadi);
    const CONF_GROUP g = ConfGroups(p.get(), CONF_VIEW_MADI, 1, f)[1];
    ASSERT_EQ(g.items.size(), 10u);
    EXPECT_EQ(g.items[2].id, kPidMadiFirstOutChan);
    EXPECT_EQ(g.items[3].id, kPidMadiFirstInChan);
    // In this layout, item 2 is the first output channel, labelled as the insert channels, and
    // item 3 is the first input channel.
    EXPECT_STREQ(g.items[2].text, "AD insert channels");
    for (uint32_t k : {5u, 6u, 7u})
        EXPECT_STREQ(g.items[k].text, "") << k;
    EXPECT_EQ(g.items[8].text, nullptr);
    EXPECT_EQ(g.items[9].text, nullptr);
}

TEST(ConfMenus, DanteRateFromOutside_DisablesAllButTheConverter)
{
    // Rate-control values 0, 1 and 2 are each tried on the Dante card in slot 3. The group keeps
    // its four items in every case, and item 1 is a text field on channel 3.
    for (float fControl : {0.0f, 1.0f, 2.0f}) {
        auto p = MakeConfUnit(L"A", 1, DanteSlot3(fControl));
        const CONF_GROUP g = ConfGroups(p.get(), CONF_VIEW_DANTE, 5, ReadConfFacts(p.get()))[0];
        ASSERT_EQ(g.items.size(), 4u);
        EXPECT_EQ(g.items[1].channel, 3u);
        EXPECT_TRUE(g.items[1].textField);
        // Only value 2 makes the group enable items one by one: the first three are disabled and
        // only the fourth stays enabled. For 0 and 1, the per-item states are not checked.
        EXPECT_EQ(g.perItemEnable, fControl == 2.0f);
        if (fControl == 2.0f) {
            EXPECT_EQ(g.items[0].enable, CONF_DISABLED);
            EXPECT_EQ(g.items[1].enable, CONF_DISABLED);
            EXPECT_EQ(g.items[2].enable, CONF_DISABLED);
            EXPECT_EQ(g.items[3].enable, CONF_ENABLED);
        }
    }
}

}  // namespace
