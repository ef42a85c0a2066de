/*
 * Tests CUnitMan, the GUI model of one unit, against a fake parameter table (CFakeVlParams) and a
 * fake editor that records every callback. Most tests build a unit with MakeUnit or raw rows, call
 * Initialize, and then drive it through Inject, UnitReports or a meter delivery. They check
 * channel counts, preset display order, crosspoint addresses, and which changes the model consumes
 * or passes to the editor. Listener and meter registrations are taken in Initialize, and the
 * destructor releases them only while m_pVlParams is still set.
 */
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/model/UnitMan.h"
#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeVlParams.h"

namespace {

// Records what a unit model asks of its editor.
class CFakeUnitEditor : public IUnitManEditor {
public:
    // One recorded ParamChanged call; the optional text out-parameter is not kept.
    struct CHANGE {
        CUnitMan* pUnit;
        bool bUnitLevel;
        uint32_t reason;
        uint32_t index;
        float value;
    };
    // Every call is appended and succeeds, so an empty m_vChanges after a change means the model
    // consumed it instead of passing it on.
    tVlResult ParamChanged(CUnitMan* pUnit, bool bUnitLevel, uint32_t reason, uint32_t index, float value,
                           std::wstring*) override
    {
        m_vChanges.push_back({pUnit, bUnitLevel, reason, index, value});
        return 0;
    }
    // The records are copied out of the delivered buffer, so tests can inspect them after the
    // delivery returns.
    void PpmChanged(CUnitMan* pUnit, uint32_t count, SPpmBuffer* records) override
    {
        m_nPpmCalls++;
        m_pLastPpmUnit = pUnit;
        m_vLastPpm.assign(records, records + count);
    }
    void UpdChanRefs() override { m_nChanRefs++; }
    void UpdViewsOnIdle(VIEW_CLASS v) override { m_vViewUpdates.push_back(v); }

    std::vector<CHANGE> m_vChanges;
    int m_nPpmCalls = 0;
    CUnitMan* m_pLastPpmUnit = nullptr;
    std::vector<SPpmBuffer> m_vLastPpm;
    int m_nChanRefs = 0;
    std::vector<VIEW_CLASS> m_vViewUpdates;
};

// What a unit reports, as far as the GUI model reads it.
struct UNIT_SPEC {
    // Specs that leave the type unset build a KALO unit.
    std::wstring sType = L"KALO";
    std::vector<uint32_t> vAd{};               // present AD channels
    std::vector<uint32_t> vDa{};               // present DA channels
    // These rows are independent of presence, so a channel can have an output count and still be
    // absent (see channel 11 in the wide-unit DA test).
    std::map<uint32_t, float> mapDaOutputs{};  // kPidDaChannelCount per DA channel
    // The sort key orders presets for display; keys of 0 sort by preset number.
    std::map<uint32_t, float> mapPresets{};    // present preset -> sort key
    bool bMatrix = false;                      // source and destination selectors
    bool bMeters = false;
};

// Builds a fake table in a fixed row order: device type text first (taking index 0, which counts
// as missing for a routing selector), the meter feature flag, 64 AD/DA presence pairs, DA output
// counts, 32 preset enable/sort pairs, and then the optional routing selectors.
std::unique_ptr<CFakeVlParams> MakeUnit(const UNIT_SPEC& spec)
{
    auto p = std::make_unique<CFakeVlParams>();
    p->AddUnitText(kPidDeviceType, 0, spec.sType);
    // The meter feature row decides whether Initialize takes the meter controller: 1.0 yes, 0.0
    // no.
    p->AddUnitRow(kPidPpmFeature, 0, spec.bMeters ? 1.0f : 0.0f);
    // Every presence row exists; absent channels read 0.
    for (uint32_t i = 0; i < 64; ++i) {
        const bool bAd = std::find(spec.vAd.begin(), spec.vAd.end(), i) != spec.vAd.end();
        const bool bDa = std::find(spec.vDa.begin(), spec.vDa.end(), i) != spec.vDa.end();
        p->AddUnitRow(kPidAdPresent, i, bAd ? 1.0f : 0.0f);
        p->AddUnitRow(kPidDaPresent, i, bDa ? 1.0f : 0.0f);
    }
    for (const auto& [ch, n] : spec.mapDaOutputs)
        p->AddUnitRow(kPidDaChannelCount, ch, n);
    // Preset tables have 32 slots; a preset is present when its enable row reads 1.
    for (uint32_t i = 0; i < 32; ++i) {
        auto it = spec.mapPresets.find(i);
        p->AddUnitRow(kPidPresetEnable, i, it != spec.mapPresets.end() ? 1.0f : 0.0f);
        p->AddUnitRow(kPidPresetSort, i, it != spec.mapPresets.end() ? it->second : 0.0f);
    }
    if (spec.bMatrix) {
        p->AddUnitRow(kPidRouteSources, 0, 0);
        p->AddUnitRow(kPidRouteDestinations, 0, 0);
    }
    return p;
}

std::vector<uint32_t> Sorted(const CUnitMan& u)
{
    return std::vector<uint32_t>(u.GetSortedPresets().begin(), u.GetSortedPresets().end());
}

// Before Initialize, nothing is counted, the unit is disabled, and both meter sets are prefilled
// with level -127.5 and keep cleared, up to the last of 2048 channels.
TEST(UnitMan, Uninitialised_CountsNothingAndIsDisabled)
{
    CFakeUnitEditor ed;
    CUnitMan u(&ed);
    // The bound is <= so CHAN_TYPE_COUNT itself, an out-of-range kind, is also checked.
    for (uint32_t t = 0; t <= CHAN_TYPE_COUNT; ++t)
        EXPECT_EQ(u.GetNumChans(static_cast<CHAN_TYPE>(t)), 0u) << t;
    EXPECT_FALSE(u.IsEnabled());
    EXPECT_EQ(u.m_pVlParams, nullptr);
    EXPECT_EQ(u.m_aPpm[0][0].level, -127.5f);
    EXPECT_EQ(u.m_aPpm[1][2047].level, -127.5f);
    EXPECT_FALSE(u.m_aPpm[0][5].keep);
    // x starts at 7 to show that a failed conversion leaves the output untouched.
    uint32_t x = 7;
    EXPECT_FALSE(u.Conv2XPoint(CHAN_AD, 0, &x, nullptr));
    EXPECT_EQ(x, 7u);
    EXPECT_EQ(u.UnitParamChanged(0, 0, 0, nullptr), PR_BAD_INDEX);
}

TEST(UnitMan, ChannelCounts_ByKindForEachUnitType)
{
    struct CASE {
        const char* name;
        UNIT_SPEC spec;
        uint32_t ad, da, matrix, config, presets;
    };
    // Expected counts per unit type. The matrix counts 1 only with routing selectors. The
    // configuration channel is 1 for KALO, SABA, LYRAST and empty type text, but 0 for PEN and
    // PENMOD. Presets count enabled slots: LYRAST with slots 0 and 31 gives 2.
    const CASE aCases[] = {
        {"KALO",
         {.sType = L"KALO", .vAd = {0, 1, 4, 5}, .vDa = {0, 1}, .mapPresets = {{2, 0.f}}, .bMatrix = true},
         4,
         2,
         1,
         1,
         1},
        {"SABA",
         {.sType = L"SABA", .vAd = {0, 1, 2, 3, 4, 5, 6, 7, 8}, .vDa = {8, 9, 10}, .bMatrix = true},
         9,
         3,
         1,
         1,
         0},
        {"LYRAST",
         {.sType = L"LYRAST", .vAd = {0, 1}, .vDa = {0, 1, 2, 3}, .mapPresets = {{0, 1.f}, {31, 2.f}}},
         2,
         4,
         0,
         1,
         2},
        {"PEN", {.sType = L"PEN"}, 0, 0, 0, 0, 0},
        {"PENMOD", {.sType = L"PENMOD", .bMatrix = true}, 0, 0, 1, 0, 0},
        {"no type text", {.sType = L""}, 0, 0, 0, 1, 0},
    };
    for (const CASE& c : aCases) {
        CFakeUnitEditor ed;
        auto p = MakeUnit(c.spec);
        CUnitMan u(&ed);
        ASSERT_TRUE(u.Initialize(p.get())) << c.name;
        EXPECT_EQ(u.GetNumChans(CHAN_AD), c.ad) << c.name;
        EXPECT_EQ(u.GetNumChans(CHAN_DA), c.da) << c.name;
        EXPECT_EQ(u.GetNumChans(CHAN_MATRIX), c.matrix) << c.name;
        EXPECT_EQ(u.GetNumChans(CHAN_CONFIG), c.config) << c.name;
        EXPECT_EQ(u.GetNumChans(CHAN_RTPRESET), c.presets) << c.name;
        // Kind 5 is not a channel kind here and must count 0 for every unit.
        EXPECT_EQ(u.GetNumChans(static_cast<CHAN_TYPE>(5)), 0u) << c.name;
    }
}

TEST(UnitMan, Matrix_NeedsOfferedSourceAndDestination)
{
    // An id for which neither row table has a template, so its row is built by hand.
    constexpr uint32_t kUnknownId = 0x999999;
    struct CASE {
        const char* name;
        bool bOlder;  // the rows of the older family's table
        uint32_t srcId, dstId;
        bool bRefuseAllSrc;
        bool bSrcMaxMinusOne;
        bool expected;
    };
    // A matrix needs both selectors, using either the newer ids or the older family's pair. The
    // source must be offered (caps not PR_NOT_PRESENT) and must not have max -1, and the
    // destination id must be known.
    const CASE aCases[] = {
        {"new ids", false, kPidRouteSources, kPidRouteDestinations, false, false, true},
        {"older ids", true, kPidDaSource, kPidAdOutputs, false, false, true},
        {"no source offered", false, kPidRouteSources, kPidRouteDestinations, true, false, false},
        {"source max -1", false, kPidRouteSources, kPidRouteDestinations, false, true, false},
        {"destination missing", false, kPidRouteSources, kUnknownId, false, false, false},
    };
    for (const CASE& c : aCases) {
        auto rowOf = [&c](uint32_t id) {
            if (id == kUnknownId)  // an id no table holds
                return FAKE_PARAM_ROW{.id = id, .max = 3};
            return c.bOlder ? CFakeVlParams::OlderRow(id) : CFakeVlParams::UnitRow(id);
        };
        CFakeVlParams p;
        // Index 0 counts as missing, so something else takes it.
        p.AddUnitText(kPidDeviceType, 0, L"KALO");
        FAKE_PARAM_ROW src = rowOf(c.srcId);
        if (c.bSrcMaxMinusOne)
            src.max = -1.0f;  // a broken list: no entry at all
        // The source is added before the destination, so a is its index for SetCaps.
        const uint32_t a = p.AddRow(src);
        p.AddRow(rowOf(c.dstId));
        if (c.bRefuseAllSrc)
            p.SetCaps(a, PR_NOT_PRESENT);
        CFakeUnitEditor ed;
        CUnitMan u(&ed);
        ASSERT_TRUE(u.Initialize(&p));
        EXPECT_EQ(u.HasMatrix(), c.expected) << c.name;
        // The matrix counts as one channel exactly when HasMatrix holds.
        EXPECT_EQ(u.GetNumChans(CHAN_MATRIX), c.expected ? 1u : 0u) << c.name;
    }
}

// With no device text added first, the source selector lands at index 0 and the matrix is treated
// as absent.
TEST(UnitMan, Matrix_SelectorAtIndexZeroCountsAsMissing)
{
    CFakeVlParams p;
    p.AddUnitRow(kPidRouteSources, 0, 0);
    p.AddUnitRow(kPidRouteDestinations, 0, 0);
    CFakeUnitEditor ed;
    CUnitMan u(&ed);
    ASSERT_TRUE(u.Initialize(&p));
    EXPECT_FALSE(u.HasMatrix());
}

// Initialize refuses null and any second, different interface, keeping the first. Called again
// with the same interface, it re-reads the table.
TEST(UnitMan, Initialize_RefusesNullAndAnotherInterfaceButReadsSameAgain)
{
    CFakeUnitEditor ed;
    auto p1 = MakeUnit({.vAd = {0}});
    auto p2 = MakeUnit({.vAd = {0, 1}});
    CUnitMan u(&ed);
    EXPECT_FALSE(u.Initialize(nullptr));
    ASSERT_TRUE(u.Initialize(p1.get()));
    EXPECT_FALSE(u.Initialize(p2.get()));
    EXPECT_EQ(u.m_pVlParams, p1.get());
    EXPECT_EQ(u.GetNumChans(CHAN_AD), 1u);

    // The same interface is read again, and the callback is not registered twice.
    p1->Store(p1->IndexOf(kPidAdPresent, 3), 1.0f);
    ASSERT_TRUE(u.Initialize(p1.get()));
    // Channel 3 now reads present, so the re-read count goes from 1 to 2.
    EXPECT_EQ(u.GetNumChans(CHAN_AD), 2u);
    EXPECT_EQ(p1->m_Listeners.Count(), 1u);
}

// The listener is registered in both cases, but the meter callback only when the meter feature row
// reads 1. Leaving the scope destroys a and b, which must leave every count at 0.
TEST(UnitMan, Subscriptions_TakenOnInitializeAndReleasedByDestructor)
{
    CFakeUnitEditor ed;
    auto pWith = MakeUnit({.bMeters = true});
    auto pWithout = MakeUnit({.bMeters = false});
    {
        CUnitMan a(&ed), b(&ed);
        ASSERT_TRUE(a.Initialize(pWith.get()));
        ASSERT_TRUE(b.Initialize(pWithout.get()));
        EXPECT_EQ(a.m_pPpmCntl, pWith->GetPpmCntl());
        EXPECT_EQ(b.m_pPpmCntl, nullptr);
        EXPECT_EQ(pWith->m_Listeners.Count(), 1u);
        EXPECT_EQ(pWith->Ppm().m_Callbacks.Count(), 1u);
        EXPECT_EQ(pWithout->m_Listeners.Count(), 1u);
    }
    EXPECT_EQ(pWith->m_Listeners.Count(), 0u);
    EXPECT_EQ(pWith->Ppm().m_Callbacks.Count(), 0u);
    EXPECT_EQ(pWithout->m_Listeners.Count(), 0u);
}

// With m_pVlParams cleared before destruction, the destructor releases no registration.
TEST(UnitMan, Destructor_ReleasesNothingWhenEditorClearedParameters)
{
    CFakeUnitEditor ed;
    auto p = MakeUnit({.bMeters = true});
    auto u = std::make_unique<CUnitMan>(&ed);
    ASSERT_TRUE(u->Initialize(p.get()));
    u->m_pVlParams = nullptr;
    u.reset();
    // The registrations stay: the unit is treated as gone.
    EXPECT_EQ(p->m_Listeners.Count(), 1u);
    EXPECT_EQ(p->Ppm().m_Callbacks.Count(), 1u);
    // Cleared by hand so p's lists no longer refer to the destroyed model.
    p->m_Listeners.Clear();
    p->Ppm().m_Callbacks.Clear();
}

// Global numbers start at the first channel and step through present local channels in order. With
// AD {0,1,4,5} and first 10, globals 10..13 give locals 0,1,4,5, while 9 and 14 fail.
TEST(UnitMan, Conv2LocChan_WalksPresentChannelsFromFirst)
{
    CFakeUnitEditor ed;
    auto p = MakeUnit({.vAd = {0, 1, 4, 5}, .vDa = {63}});
    CUnitMan u(&ed);
    ASSERT_TRUE(u.Initialize(p.get()));
    u.SetFirstChan(CHAN_AD, 10);
    u.SetFirstChan(CHAN_DA, 3);
    struct CASE {
        CHAN_TYPE type;
        uint32_t global;
        bool ok;
        uint32_t local;
    };
    const CASE aCases[] = {
        {CHAN_AD, 9, false, 0},     {CHAN_AD, 10, true, 0}, {CHAN_AD, 11, true, 1},
        {CHAN_AD, 12, true, 4},     {CHAN_AD, 13, true, 5}, {CHAN_AD, 14, false, 0},
        {CHAN_DA, 3, true, 63},     {CHAN_DA, 4, false, 0}, {CHAN_MATRIX, 0, false, 0},
        {CHAN_CONFIG, 0, false, 0},
    };
    // local starts at 99 to show that a failed conversion writes 0 rather than leaving it.
    for (const CASE& c : aCases) {
        uint32_t local = 99;
        EXPECT_EQ(u.Conv2LocChan(c.type, c.global, &local), c.ok) << c.type << "/" << c.global;
        EXPECT_EQ(local, c.local) << c.type << "/" << c.global;
    }
    EXPECT_EQ(u.GetFirstChan(CHAN_AD), 10u);
    // Kind 9 is ignored by SetFirstChan, and GetFirstChan reports 0 for it.
    u.SetFirstChan(static_cast<CHAN_TYPE>(9), 5);
    EXPECT_EQ(u.GetFirstChan(static_cast<CHAN_TYPE>(9)), 0u);
}

TEST(UnitMan, Conv2LocChan_PresetsInDisplayOrder)
{
    CFakeUnitEditor ed;
    auto p = MakeUnit({.mapPresets = {{3, 0.f}, {7, 0.f}, {1, 2.f}, {5, 1.f}}});
    CUnitMan u(&ed);
    ASSERT_TRUE(u.Initialize(p.get()));
    u.SetFirstChan(CHAN_RTPRESET, 2);
    // Keys are 3:0, 7:0, 5:1, 1:2, so zero keys come first by number (3, 7), then key 1 (5), then
    // key 2 (1). With the first global at 2, globals 2..5 map in that order.
    const uint32_t aExpected[] = {3, 7, 5, 1};
    for (uint32_t k = 0; k < 4; ++k) {
        uint32_t local = 99;
        EXPECT_TRUE(u.Conv2LocChan(CHAN_RTPRESET, 2 + k, &local));
        EXPECT_EQ(local, aExpected[k]);
    }
    uint32_t local = 99;
    // 2 + 4 = 6 is past the four presets, so conversion fails and writes 0.
    EXPECT_FALSE(u.Conv2LocChan(CHAN_RTPRESET, 6, &local));
    EXPECT_EQ(local, 0u);
}

TEST(UnitMan, PresetSort_KeysAscendingZeroKeysByNumberEqualKeysByArrival)
{
    struct CASE {
        const char* name;
        std::map<uint32_t, float> presets;
        std::vector<uint32_t> expected;
    };
    // MakeUnit adds preset rows in slot order, so with equal keys slot 2 arrives before slot 4.
    // Slot 0's lower key 0.5 puts it ahead of both.
    const CASE aCases[] = {
        {"keys and zeros", {{3, 0.f}, {7, 0.f}, {1, 2.f}, {5, 1.f}}, {3, 7, 5, 1}},
        {"all zero", {{9, 0.f}, {2, 0.f}, {31, 0.f}}, {2, 9, 31}},
        {"equal keys keep arrival", {{4, 1.f}, {2, 1.f}, {0, 0.5f}}, {0, 2, 4}},
        {"none", {}, {}},
    };
    for (const CASE& c : aCases) {
        CFakeUnitEditor ed;
        auto p = MakeUnit({.mapPresets = c.presets});
        CUnitMan u(&ed);
        ASSERT_TRUE(u.Initialize(p.get()));
        EXPECT_EQ(Sorted(u), c.expected) << c.name;
    }
}

TEST(UnitMan, SortKeyChange_MovesPresetConsumedAndRebuildScheduled)
{
    CFakeUnitEditor ed;
    auto p = MakeUnit({.mapPresets = {{3, 0.f}, {7, 0.f}, {1, 2.f}, {5, 1.f}}});
    CUnitMan u(&ed);
    ASSERT_TRUE(u.Initialize(p.get()));
    // Raising preset 5's key from 1 to 3 moves it past preset 1 (key 2). The model consumes the
    // change and schedules a VC_ALL view update.
    p->UnitReports(p->IndexOf(kPidPresetSort, 5), 3.0f);
    EXPECT_EQ(Sorted(u), (std::vector<uint32_t>{3, 7, 1, 5}));
    EXPECT_TRUE(ed.m_vChanges.empty());
    EXPECT_EQ(ed.m_vViewUpdates, std::vector<VIEW_CLASS>{VC_ALL});
}

TEST(UnitMan, PresenceChange_OnlyRealChangesRenumberOthersPassOn)
{
    struct CASE {
        const char* name;
        uint32_t id;
        uint32_t channel;
        float value;
        bool bConsumed;
        CHAN_TYPE type;
        uint32_t count;
    };
    // Start: AD {0, 1}, DA {2}, presets {4}.
    const CASE aCases[] = {
        {"DA 1.0 -> 0.7 still present", kPidDaPresent, 2, 0.7f, false, CHAN_DA, 1},
        {"DA 1.0 -> 0.2 gone", kPidDaPresent, 2, 0.2f, true, CHAN_DA, 0},
        {"AD new channel", kPidAdPresent, 40, 1.0f, true, CHAN_AD, 3},
        {"AD absent stays absent", kPidAdPresent, 41, 0.4f, false, CHAN_AD, 2},
        {"preset appears", kPidPresetEnable, 6, 1.0f, true, CHAN_RTPRESET, 2},
        {"preset leaves", kPidPresetEnable, 4, 0.0f, true, CHAN_RTPRESET, 0},
    };
    for (const CASE& c : aCases) {
        CFakeUnitEditor ed;
        auto p = MakeUnit({.vAd = {0, 1}, .vDa = {2}, .mapPresets = {{4, 0.f}}});
        CUnitMan u(&ed);
        ASSERT_TRUE(u.Initialize(p.get()));
        const uint32_t index = p->IndexOf(c.id, c.channel);
        // Reason 0; the value goes through the model's change handling as if the unit reported it.
        p->Inject(0, index, c.value);
        EXPECT_EQ(u.GetNumChans(c.type), c.count) << c.name;
        if (c.bConsumed) {
            EXPECT_TRUE(ed.m_vChanges.empty()) << c.name;
            EXPECT_EQ(ed.m_nChanRefs, 1) << c.name;
            EXPECT_EQ(ed.m_vViewUpdates, std::vector<VIEW_CLASS>{VC_ALL}) << c.name;
        } else {
            ASSERT_EQ(ed.m_vChanges.size(), 1u) << c.name;
            EXPECT_EQ(ed.m_vChanges[0].index, index);
            EXPECT_EQ(ed.m_vChanges[0].value, c.value);
            EXPECT_FALSE(ed.m_vChanges[0].bUnitLevel);
            EXPECT_EQ(ed.m_nChanRefs, 0) << c.name;
            EXPECT_TRUE(ed.m_vViewUpdates.empty()) << c.name;
        }
    }
}

TEST(UnitMan, PresenceChange_NewPresetJoinsDisplayOrder)
{
    CFakeUnitEditor ed;
    auto p = MakeUnit({.mapPresets = {{4, 0.f}, {8, 0.f}}});
    CUnitMan u(&ed);
    ASSERT_TRUE(u.Initialize(p.get()));
    // New preset 6 has key 0, so it slots between 4 and 8 by number; disabling 4 then removes it
    // from the order.
    p->UnitReports(p->IndexOf(kPidPresetEnable, 6), 1.0f);
    EXPECT_EQ(Sorted(u), (std::vector<uint32_t>{4, 6, 8}));
    p->UnitReports(p->IndexOf(kPidPresetEnable, 4), 0.0f);
    EXPECT_EQ(Sorted(u), (std::vector<uint32_t>{6, 8}));
}

TEST(UnitMan, PresenceChange_OutOfRangeChannelLeavesTablesAlone)
{
    // A definition with a channel beyond the 64/64/32 tables must not write past them.
    struct CASE {
        uint32_t id;
        uint32_t channel;
    };
    const CASE aCases[] = {{kPidAdPresent, 64},
                           {kPidDaPresent, 100},
                           {kPidPresetEnable, 32},
                           {kPidPresetSort, 40},
                           {kPidAdPresent, 0xFFFFFFFF}};
    for (const CASE& c : aCases) {
        CFakeUnitEditor ed;
        auto p = MakeUnit({.vAd = {0}, .vDa = {0}, .mapPresets = {{1, 0.f}}});
        // Appended after MakeUnit's rows: a presence or sort row whose channel lies outside its
        // table, which must not change any count or order.
        const uint32_t index =
            p->AddRow({.id = c.id, .channel = c.channel, .kind = PARAM_KIND_REAL, .max = 100});
        CUnitMan u(&ed);
        ASSERT_TRUE(u.Initialize(p.get()));
        p->Inject(0, index, 1.0f);
        EXPECT_EQ(u.GetNumChans(CHAN_AD), 1u);
        EXPECT_EQ(u.GetNumChans(CHAN_DA), 1u);
        EXPECT_EQ(u.GetNumChans(CHAN_RTPRESET), 1u);
        EXPECT_EQ(Sorted(u), std::vector<uint32_t>{1});
        EXPECT_EQ(ed.m_nChanRefs, 0);
    }
}

TEST(UnitMan, OtherChanges_PassedToEditorWithReason)
{
    CFakeUnitEditor ed;
    auto p = MakeUnit({});
    // An id the model does not interpret, so the change must be passed on.
    const uint32_t index = p->AddUnitRow(kPidUnitId, 0, 5);
    CUnitMan u(&ed);
    ASSERT_TRUE(u.Initialize(p.get()));
    // Reason 2 must reach the editor unchanged, together with the model itself as the unit.
    p->Inject(2, index, 9.0f);
    ASSERT_EQ(ed.m_vChanges.size(), 1u);
    EXPECT_EQ(ed.m_vChanges[0].pUnit, &u);
    EXPECT_EQ(ed.m_vChanges[0].reason, 2u);
    EXPECT_EQ(ed.m_vChanges[0].index, index);
    EXPECT_EQ(ed.m_vChanges[0].value, 9.0f);
}

// Works without Initialize. Each call stores the state and reports a unit-level change with
// reason, index and value all 0.
TEST(UnitMan, EnableUnit_StoresStateAndTellsEditorAsUnitLevel)
{
    CFakeUnitEditor ed;
    CUnitMan u(&ed);
    u.EnableUnit(true);
    EXPECT_TRUE(u.IsEnabled());
    u.EnableUnit(false);
    EXPECT_FALSE(u.IsEnabled());
    ASSERT_EQ(ed.m_vChanges.size(), 2u);
    for (const auto& ch : ed.m_vChanges) {
        EXPECT_TRUE(ch.bUnitLevel);
        EXPECT_EQ(ch.reason, 0u);
        EXPECT_EQ(ch.index, 0u);
        EXPECT_EQ(ch.value, 0.0f);
    }
}

TEST(UnitMan, Meters_DeliveryReachesEditorForThisModel)
{
    CFakeUnitEditor ed;
    auto p = MakeUnit({.bMeters = true});
    CUnitMan u(&ed);
    ASSERT_TRUE(u.Initialize(p.get()));
    // Channel 2048 is forwarded as delivered; this path does no range filtering before the editor.
    p->Ppm().Deliver({{0, 5, -1.0f, -128.0f, 0}, {1, 2048, -3.0f, -4.0f, 0}});
    EXPECT_EQ(ed.m_nPpmCalls, 1);
    EXPECT_EQ(ed.m_pLastPpmUnit, &u);
    ASSERT_EQ(ed.m_vLastPpm.size(), 2u);
    EXPECT_EQ(ed.m_vLastPpm[1].channel, 2048u);
}

TEST(UnitMan, Meters_StoredPerSetAndKeepFlagsReturnedToUnit)
{
    // An editor that does what the real one does with a delivery: store, let a section show
    // some channels, collect the keep flags.
    class CMeterEditor : public CFakeUnitEditor {
    public:
        // The editor stores first, marks the shown channels, and only then collects keep flags.
        // Collecting before marking would return none.
        void PpmChanged(CUnitMan* pUnit, uint32_t count, SPpmBuffer* records) override
        {
            pUnit->StorePpm(count, records);
            for (const auto& [set, ch] : m_vShown)
                pUnit->m_aPpm[set][ch - 1].keep = true;
            pUnit->CollectPpmKeep(count, records);
        }
        std::vector<std::pair<int, uint32_t>> m_vShown;
    };
    CMeterEditor ed;
    auto p = MakeUnit({.bMeters = true});
    CUnitMan u(&ed);
    ASSERT_TRUE(u.Initialize(p.get()));
    ed.m_vShown = {{0, 5}, {1, 2048}};
    p->Ppm().Deliver({{0, 5, -1.0f, -128.0f, 0},
                      {1, 5, -2.0f, -3.0f, 0},
                      {1, 2048, -4.0f, -5.0f, 0},
                      {0, 0, -6.0f, -6.0f, 0},      // no channel
                      {0, 2049, -7.0f, -7.0f, 0},   // beyond the table
                      {0, 9, -8.0f, -128.0f, 0}});  // not shown
    // Channel 5 lands at index 4 in each set. Channels 0 and 2049 are dropped, so index 2047 of
    // set 0 keeps the initial -127.5.
    EXPECT_EQ(u.m_aPpm[0][4].level, -1.0f);
    EXPECT_EQ(u.m_aPpm[0][4].level2, -128.0f);
    EXPECT_EQ(u.m_aPpm[1][4].level, -2.0f);
    EXPECT_EQ(u.m_aPpm[1][4].level2, -3.0f);
    EXPECT_EQ(u.m_aPpm[1][2047].level, -4.0f);
    EXPECT_EQ(u.m_aPpm[0][8].level, -8.0f);
    EXPECT_EQ(u.m_aPpm[0][2047].level, -127.5f);
    // Only the two shown channels are returned as kept, set 0 channel 5 and set 1 channel 2048;
    // set 1 channel 5 and set 0 channel 9 are not shown.
    EXPECT_EQ(p->Ppm().KeptInLastDelivery(),
              (std::vector<CFakePpmCntl::ENABLE_CALL>{{false, 5}, {true, 2048}}));

    // The next delivery clears the keep flag of every channel it carries.
    ed.m_vShown.clear();
    p->Ppm().Deliver({{0, 5, -1.5f, -128.0f, 0}});
    EXPECT_FALSE(u.m_aPpm[0][4].keep);
    EXPECT_TRUE(u.m_aPpm[1][2047].keep);  // not in this delivery: left alone
    EXPECT_TRUE(p->Ppm().KeptInLastDelivery().empty());
}

TEST(UnitMan, Conv2XPoint_AddressesByUnitType)
{
    struct CASE {
        const char* name;
        std::wstring type;
        CHAN_TYPE chanType;
        uint32_t c;
        uint32_t xpoint;
        uint32_t firstOut;
    };
    // The same channel maps to different addresses by type: AD 9 gives 129 on SABA, 65 on KALO and
    // 9 on LYRAST. With no DA output counts, the first output equals the channel.
    const CASE aCases[] = {
        {"SABA AD 9", L"SABA", CHAN_AD, 9, 129, 9},        {"KALO AD 9", L"KALO", CHAN_AD, 9, 65, 9},
        {"LYRAST AD 9", L"LYRAST", CHAN_AD, 9, 9, 9},      {"KALO DA 10", L"KALO", CHAN_DA, 10, 66, 10},
        {"PEN DA 17", L"PEN", CHAN_DA, 17, 129, 17},       {"unknown type AD 8", L"XYZ", CHAN_AD, 8, 64, 8},
        {"ZENHUB AD 17", L"ZENHUB", CHAN_AD, 17, 257, 17}, {"NOVA AD 0", L"NOVA", CHAN_AD, 0, 0, 0},
    };
    for (const CASE& c : aCases) {
        CFakeUnitEditor ed;
        auto p = MakeUnit({.sType = c.type});
        CUnitMan u(&ed);
        ASSERT_TRUE(u.Initialize(p.get()));
        uint32_t x = 0, f = 0;
        ASSERT_TRUE(u.Conv2XPoint(c.chanType, c.c, &x, &f)) << c.name;
        EXPECT_EQ(x, c.xpoint) << c.name;
        EXPECT_EQ(f, c.firstOut) << c.name;
    }
}

TEST(UnitMan, Conv2XPoint_DaOutputsSummedWithinBlockOnWideUnits)
{
    CFakeUnitEditor ed;
    // Channel 7 lies in the previous block and 11 is absent: neither may count.
    auto p = MakeUnit({.sType = L"SABA",
                       .vDa = {7, 8, 9, 10},
                       .mapDaOutputs = {{7, 2.f}, {8, 2.f}, {9, 1.f}, {10, 2.f}, {11, 2.f}}});
    CUnitMan u(&ed);
    ASSERT_TRUE(u.Initialize(p.get()));
    uint32_t x = 0, f = 0;
    // The block of channel 10 starts at channel 8 with address 128. Present channels 8 and 9 add 2
    // + 1 outputs, giving address 131 and first output 11. Channel 7 belongs to the previous block
    // and is not counted.
    ASSERT_TRUE(u.Conv2XPoint(CHAN_DA, 10, &x, &f));
    EXPECT_EQ(x, 131u);
    EXPECT_EQ(f, 11u);
    ASSERT_TRUE(u.Conv2XPoint(CHAN_DA, 12, &x, &f));
    EXPECT_EQ(x, 128u + 5u);  // 8 + 9 + 10 present: 2 + 1 + 2
    EXPECT_EQ(f, 8u + 5u);
    ASSERT_TRUE(u.Conv2XPoint(CHAN_DA, 8, &x, &f));
    EXPECT_EQ(x, 128u);
    EXPECT_EQ(f, 8u);

    // A null first-output pointer still gives the address.
    x = 0;
    // The first-output pointer is optional, but the address is still written.
    ASSERT_TRUE(u.Conv2XPoint(CHAN_DA, 10, &x, nullptr));
    EXPECT_EQ(x, 131u);
}

TEST(UnitMan, Conv2XPoint_LyrastDaSumsFromChannelZero)
{
    CFakeUnitEditor ed;
    auto p = MakeUnit({.sType = L"LYRAST", .mapDaOutputs = {{0, 2.f}, {1, 2.f}, {3, 1.f}}});
    CUnitMan u(&ed);
    ASSERT_TRUE(u.Initialize(p.get()));
    uint32_t x = 0, f = 0;
    // No DA channel is marked present here, yet channels 0, 1 and 3 below 4 are summed (2 + 2 + 1
    // = 5), giving 5 for both address and first output.
    ASSERT_TRUE(u.Conv2XPoint(CHAN_DA, 4, &x, &f));
    EXPECT_EQ(x, 5u);
    EXPECT_EQ(f, 5u);
}

TEST(UnitMan, Conv2XPoint_RefusesWithoutOutputOrForOtherKinds)
{
    CFakeUnitEditor ed;
    auto p = MakeUnit({});
    CUnitMan u(&ed);
    ASSERT_TRUE(u.Initialize(p.get()));
    uint32_t x = 42;
    // A null address pointer fails even for AD. Matrix and preset kinds have no crosspoint, and x,
    // passed in either slot, stays 42.
    EXPECT_FALSE(u.Conv2XPoint(CHAN_AD, 1, nullptr, &x));
    EXPECT_FALSE(u.Conv2XPoint(CHAN_MATRIX, 1, &x, nullptr));
    EXPECT_FALSE(u.Conv2XPoint(CHAN_RTPRESET, 1, &x, nullptr));
    EXPECT_EQ(x, 42u);
}

}  // namespace
