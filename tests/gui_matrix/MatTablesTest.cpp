// The unit's channel tables and what the detail names from them: scan order per unit group,
// interface assignment, bounds against bad unit values, group names and rate groups.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/gui_matrix/MatFixture.h"

namespace {

using namespace mattest;

std::vector<uint32_t> SrcList(CMatTables& t, uint32_t i)
{
    // Copies the interface's source numbers; these are 1-based, global channel + 1, as the
    // scan-order test shows.
    return std::vector<uint32_t>(t.SrcChannels(i), t.SrcChannels(i) + t.SrcCount(i));
}

// The global channels (from 0) behind a destination interface's cross points.
std::vector<uint32_t> DestList(CMatTables& t, CFakeVlParams& p, uint32_t j)
{
    std::vector<uint32_t> v;
    for (uint32_t k = 0; k < t.DestCount(j); ++k) {
        PARAM_DEF def;
        // Each cross point parameter is mapped back through its definition to the channel it
        // belongs to.
        p.GetParamDef(t.DestXPoints(j)[k], &def);
        v.push_back(def.channel);
    }
    return v;
}

// Seq(1, 4) gives 1, 2, 3, 4, and add shifts each value.
std::vector<uint32_t> Seq(uint32_t first, uint32_t count, uint32_t add = 0)
{
    std::vector<uint32_t> v;
    for (uint32_t c = first; c < first + count; ++c)
        v.push_back(c + add);
    return v;
}

std::vector<uint32_t> Cat(std::initializer_list<std::vector<uint32_t>> parts)
{
    std::vector<uint32_t> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

TEST(MatTables, ScanOrderFollowsTheUnitGroup)
{
    // Two channels at the start of each 512-block and two far up.
    const std::vector<MAT_RUN> runs = {{0, 2, 0, 1}, {512, 2, 0, 1}, {1024, 2, 0, 1}, {3000, 2, 0, 1}};
    struct CASE {
        const wchar_t* type;
        std::vector<uint32_t> channels;  // global, in table order
    } aCases[] = {
        {L"KALO", Cat({Seq(512, 2), Seq(0, 2), Seq(1024, 2)})},
        {L"NEWTYPE", Cat({Seq(512, 2), Seq(0, 2), Seq(1024, 2)})},  // unknown: first generation
        {L"LYRAST", Cat({Seq(0, 2), Seq(512, 2), Seq(1024, 2)})},
        {L"SABA", Cat({Seq(0, 2), Seq(512, 2), Seq(1024, 2), Seq(3000, 2)})},
        {L"ZENHUB", Cat({Seq(0, 2), Seq(512, 2), Seq(1024, 2), Seq(3000, 2)})},
    };
    // KALO and unknown types list the 512-block first, then 0, then 1024, and skip 3000. LYRAST
    // keeps ascending order but also skips 3000. SABA and ZENHUB include it. Sources are compared
    // as 1-based numbers, destinations as 0-based channels.
    for (const CASE& c : aCases) {
        auto p = MakeMatUnit({.type = c.type, .runs = runs});
        CMatTables t;
        ASSERT_TRUE(t.Create(p.get()));
        std::vector<uint32_t> numbers;
        for (uint32_t c2 : c.channels)
            numbers.push_back(c2 + 1);
        EXPECT_EQ(SrcList(t, 0), numbers) << std::string(c.type, c.type + wcslen(c.type));
        EXPECT_EQ(DestList(t, *p, 1), c.channels);
    }
}

TEST(MatTables, RefusedInterfaceParametersPutTheChannelNowhere)
{
    struct CASE {
        PARAM_RESULT caps;
        bool counted;
    } aCases[] = {{PR_NO_EFFECT_PARAM, false}, {PR_NOT_PRESENT, false},    {PR_BAD_INDEX, false},
                  {PR_NOT_FOUND, false},       {PR_NO_EFFECT_VALUE, true}, {PR_OUTSIDE_USABLE, true}};
    for (const CASE& c : aCases) {
        auto p = MakeMatUnit({.runs = {{0, 4, 2, 2}}});
        p->SetCaps(p->IndexOf(kPidRouteSrcType, 1), c.caps);
        p->SetCaps(p->IndexOf(kPidRouteDestType, 2), c.caps);
        CMatTables t;
        ASSERT_TRUE(t.Create(p.get()));
        // Channel 1 loses its source type, so numbers 1, 3, 4 remain. Channel 2 loses its
        // destination type, so channels 0, 1, 3 remain.
        EXPECT_EQ(SrcList(t, 2), (c.counted ? Seq(1, 4) : std::vector<uint32_t>{1, 3, 4})) << c.caps;
        EXPECT_EQ(DestList(t, *p, 2), (c.counted ? Seq(0, 4) : std::vector<uint32_t>{0, 1, 3})) << c.caps;
    }
}

TEST(MatTables, BadUnitValuesNeverIndexPastATable)
{
    // Channels that claim no interface (58, one past the lists) and nonsense, and one interface
    // of 2100 channels.
    auto p = MakeMatUnit({.type = L"SABA", .runs = {{0, 2100, 1, 2}, {2100, 3, 58, 58}}});
    p->Store(p->IndexOf(kPidRouteSrcType, 0), std::numeric_limits<float>::quiet_NaN());
    p->Store(p->IndexOf(kPidRouteDestType, 0), -3.0f);
    CMatTables t;
    ASSERT_TRUE(t.Create(p.get()));
    EXPECT_EQ(t.GetNumSrc(), kNumIfs);
    EXPECT_EQ(t.GetNumDest(), kNumIfs);
    // Both counts stay at the cap even though channel 0 drops out of each. NaN and -3 assign it
    // nowhere, so the first source is number 2 (global channel 1).
    EXPECT_EQ(t.SrcCount(1), CMatTables::kMaxChannels);
    EXPECT_EQ(t.DestCount(2), CMatTables::kMaxChannels);
    EXPECT_EQ(t.SrcChannels(1)[0], 2u) << "the NaN channel belongs nowhere";
    // Interface 58 lies past the tables: it gets no channel list and a count of 0 rather than an
    // out-of-range read.
    EXPECT_EQ(t.SrcChannels(58), nullptr);
    EXPECT_EQ(t.DestCount(58), 0u);

    // A unit that claims a billion interfaces gets a bounded table (no unit's table: rows made
    // awkward on purpose).
    auto r = std::make_unique<CFakeVlParams>();
    r->AddUnitText(kPidDeviceType, 0, L"KALO");
    r->AddRow({.id = kPidRouteSources, .kind = PARAM_KIND_INT, .max = 1e9f});
    r->AddRow({.id = kPidRouteDestinations, .kind = PARAM_KIND_INT, .max = 3});
    CMatTables huge;
    ASSERT_TRUE(huge.Create(r.get()));
    // The interface count is the row maximum + 1. A maximum of 3 gives 4 destinations, and 1e9 is
    // cut to kMaxInterfaces.
    EXPECT_EQ(huge.GetNumSrc(), CMatTables::kMaxInterfaces);
    EXPECT_EQ(huge.GetNumDest(), 4u);

    // Without the interface counts there are no tables.
    auto none = std::make_unique<CFakeVlParams>();
    none->AddUnitText(kPidDeviceType, 0, L"KALO");
    CMatTables missing;
    // With no source/destination count rows, Create fails instead of building empty tables.
    EXPECT_FALSE(missing.Create(none.get()));
}

TEST(MatTables, CrossPointValuesBecomeSourcesOfTheirColumn)
{
    // Four channels on source 0 and destination 1, so every cross point belongs to destination 1.
    auto p = MakeMatUnit({.runs = {{0, 4, 0, 1}}});
    p->Store(p->IndexOf(kPidCrossPoint, 1), 3);
    p->Store(p->IndexOf(kPidCrossPoint, 2), 7000);
    CMatTables t;
    ASSERT_TRUE(t.Create(p.get()));
    // Stored values are kept as given, even 7000, which lies beyond every table; 0 means no
    // source.
    EXPECT_EQ(std::vector<uint32_t>(t.DestSources(1), t.DestSources(1) + 4),
              (std::vector<uint32_t>{0, 3, 7000, 0}));
    uint32_t j = 0, k = 0;
    // Returns the destination interface (1) and the position (3) of the cross point. 2.7 is stored
    // as 2, so the fraction is dropped.
    ASSERT_TRUE(t.SetCrossPointValue(p->IndexOf(kPidCrossPoint, 3), 2.7f, &j, &k));
    EXPECT_EQ(j, 1u);
    EXPECT_EQ(k, 3u);
    EXPECT_EQ(t.DestSources(1)[3], 2u);
    // Negative, NaN and huge values all map to source 0 instead of wrapping or overflowing.
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), 1e12f})
        EXPECT_EQ(CMatTables::SourceOf(bad), 0u) << bad;
    // A parameter that is not a cross point is rejected.
    EXPECT_FALSE(t.SetCrossPointValue(p->IndexOf(kPidInputLabel, 0), 1, &j, &k));
}

// --- Group names -----------------------------------------------------------------------------

struct NAMING_CASE {
    // Case name, unit type, board text in slot 7, source or destination side, interface, channel
    // runs, and the expected groups in order.
    const char* what;
    std::wstring type;
    std::wstring slot7;
    bool source;
    uint32_t nIf;
    std::vector<MAT_RUN> runs;
    std::vector<MAT_GROUP> groups;
};

TEST(MatNaming, GroupsOfEachInterfaceKind)
{
    const std::wstring analog = BoardPartW(BOARD_ANALOG_BASE);
    const std::wstring aesHp = BoardPartW(BOARD_AES_HP_BASE);
    // Expected names keep the exact separators, "\r\n" in some and "\n" in others, because the
    // comparison is exact. Split interfaces may give several groups the same name.
    const NAMING_CASE aCases[] = {
        {"SDI in slot 1",
         L"KALO",
         L"",
         true,
         2,
         {{0, 32, 2, -1}},
         {{16, "SDI card 1 - 1"}, {16, "SDI card 1 - 2"}}},
        {"SDI of 8", L"KALO", L"", true, 2, {{64, 8, 2, -1}}, {{8, "SDI card 2 - 1"}}},
        {"AES/EBU",
         L"KALO",
         L"",
         true,
         3,
         {{128, 32, 3, -1}},
         {{16, "AES/EBU card 3"}, {16, "AES/EBU card 3"}}},
        {"AD cards", L"KALO", L"", true, 0, {{0, 8, 0, -1}, {64, 4, 0, -1}}, {{8, "AD card 1"}, {4, "AD 2"}}},
        {"AD past 8 cards", L"KALO", L"", true, 0, {{600, 2, 0, -1}}, {{2, "AD"}}},
        {"AD LYRAST", L"LYRAST", L"", true, 0, {{0, 18, 0, -1}}, {{2, "AD\r\nMic-Inst"}, {16, "AD\nLine"}}},
        {"AD analog base", L"SABA", analog, true, 0, {{0, 8, 0, -1}}, {{8, "AD\r\nMic-Inst"}}},
        {"Generators", L"KALO", L"", true, 53, {{0, 4, 53, -1}}, {{4, "Gen."}}},
        {"other source", L"KALO", L"", true, 52, {{0, 4, 52, -1}}, {{4, "Thunderbolt"}}},
        {"DA of 16", L"KALO", L"", false, 1, {{0, 16, -1, 1}}, {{8, "DA card 1"}, {8, "DA card 1"}}},
        {"DA of 4", L"KALO", L"", false, 1, {{0, 4, -1, 1}}, {{4, "DA card 1"}}},
        {"DA past 8 cards", L"KALO", L"", false, 1, {{600, 8, -1, 1}}, {{8, "DA"}}},
        {"DA LYRAST",
         L"LYRAST",
         L"",
         false,
         1,
         {{0, 22, -1, 1}},
         {{2, "DA\nMonitor"}, {16, "DA\nLine"}, {4, "DA\nHeadphone"}}},
        {"DA analog base",
         L"SABA",
         analog,
         false,
         1,
         {{0, 24, -1, 1}},
         {{4, "DA\nMonitor"}, {4, "DA\nHeadphone"}, {8, "DA card 1"}, {8, "DA card 1"}}},
        {"DA AES/HP base",
         L"SABA",
         aesHp,
         false,
         1,
         {{0, 20, -1, 1}},
         {{4, "DA\nHeadphone"}, {8, "DA card 1"}, {8, "DA card 1"}}},
        {"DA AES/HP base of 2", L"SABA", aesHp, false, 1, {{0, 2, -1, 1}}, {{2, "DA card 1"}}},
        {"DA other board in slot 7",
         L"SABA",
         BoardPartW(BOARD_SDI),
         false,
         1,
         {{0, 16, -1, 1}},
         {{8, "DA card 1"}, {8, "DA card 1"}}},
        {"SDI out",
         L"SABA",
         L"",
         false,
         2,
         {{256, 32, -1, 2}},
         {{16, "SDI card 3 - 1"}, {16, "SDI card 3 - 2"}}},
    };
    for (const NAMING_CASE& c : aCases) {
        auto p = MakeMatUnit({.type = c.type, .runs = c.runs, .slot7 = c.slot7});
        CMatTables t;
        ASSERT_TRUE(t.Create(p.get())) << c.what;
        const MAT_UNIT_INFO unit = MatUnitInfo(p.get());
        // Sources are named from their 1-based channel numbers, destinations from their cross
        // point parameter indices.
        const auto v = c.source ? MatSourceGroups(unit, c.nIf, t.SrcCount(c.nIf), t.SrcChannels(c.nIf))
                                : MatDestGroups(unit, c.nIf, t.DestCount(c.nIf), t.DestXPoints(c.nIf));
        ASSERT_EQ(v.size(), c.groups.size()) << c.what;
        for (size_t g = 0; g < v.size(); ++g) {
            EXPECT_EQ(v[g].channels, c.groups[g].channels) << c.what << " group " << g;
            EXPECT_EQ(v[g].name, c.groups[g].name) << c.what << " group " << g;
        }
    }
}

TEST(MatNaming, UserLabelsBecomeASecondLine)
{
    struct CASE {
        const char* what;
        std::wstring type;
        bool source;
        uint32_t nIf;
        uint32_t labelId;
        uint32_t labelChannel;
        std::vector<MAT_GROUP> groups;
    } aCases[] = {
        {"SDI part 2",
         L"KALO",
         true,
         2,
         kPidMainIfLabel,
         59,
         {{16, "SDI card 1 - 1"}, {16, "SDI card 1 - 2\nCam"}}},
        {"ADAT, first generation", L"KALO", true, 4, kPidMainIfLabel, 2, {{32, "ADAT\nCam"}}},
        {"ADAT, later model", L"SABA", true, 4, kPidMainIfLabel, 0, {{32, "ADAT\nCam"}}},
        {"DigiLink in", L"KALO", true, 7, kPidMainIfLabel, 1, {{32, "DigiLink\nCam"}}},
        {"Madi coax in", L"KALO", true, 24, kPidMainIfLabel, 19, {{32, "Madi coax\nCam"}}},
        {"Madi coax out", L"KALO", false, 24, kPidMainIfLabel, 20, {{32, "Madi coax\nCam"}}},
        {"Madi in", L"KALO", true, 30, kPidMainIfLabel, 31, {{32, "Madi\nCam"}}},
        {"Madi out", L"KALO", false, 30, kPidMainIfLabel, 32, {{32, "Madi\nCam"}}},
        {"Dante", L"KALO", false, 45, kPidDanteName, 2, {{32, "Dante\nCam"}}},
    };
    // Each case puts 32 channels on the interface both ways and adds "Cam" at the case's label row
    // and channel, which must appear as a second line of the name.
    for (const CASE& c : aCases) {
        auto p = MakeMatUnit(
            {.type = c.type, .runs = {{0, 32, static_cast<int>(c.nIf), static_cast<int>(c.nIf)}}});
        p->AddUnitText(c.labelId, c.labelChannel, L"Cam");
        CMatTables t;
        ASSERT_TRUE(t.Create(p.get()));
        const MAT_UNIT_INFO unit = MatUnitInfo(p.get());
        const auto v = c.source ? MatSourceGroups(unit, c.nIf, t.SrcCount(c.nIf), t.SrcChannels(c.nIf))
                                : MatDestGroups(unit, c.nIf, t.DestCount(c.nIf), t.DestXPoints(c.nIf));
        EXPECT_EQ(v, c.groups) << c.what;
    }
}

TEST(MatNaming, RateGroupsAndTexts)
{
    struct CASE {
        const char* what;
        uint32_t nIf;
        uint32_t channels;
        uint32_t groups;  // each of channels / groups
    } aCases[] = {
        {"SDI of 32", 2, 32, 8},   {"SDI of 2", 2, 2, 1}, {"AES/EBU of 8", 3, 8, 4},
        {"AES/EBU of 1", 3, 1, 1}, {"ADAT", 4, 8, 1},     {"Generators", 53, 4, 1},
    };
    for (const CASE& c : aCases) {
        auto p = MakeMatUnit({.runs = {{0, c.channels, static_cast<int>(c.nIf), -1}}});
        CMatTables t;
        ASSERT_TRUE(t.Create(p.get()));
        const auto v = MatRateGroups(MatUnitInfo(p.get()), c.nIf, t.SrcCount(c.nIf), t.SrcChannels(c.nIf));
        ASSERT_EQ(v.size(), c.groups) << c.what;
        for (const MAT_RATE_GROUP& g : v)
            EXPECT_EQ(g.channels, c.channels / c.groups) << c.what;
    }

    // Texts: the enumeration text up to its first blank; "N/A" when unavailable; nothing for
    // a value above the maximum or an unknown parameter.
    auto p = MakeMatUnit({.runs = {{0, 2, 53, -1}}});
    const uint32_t sr = p->IndexOf(kPidSampleRate);
    EXPECT_EQ(MatRateText(p.get(), sr), "48");
    p->SetCaps(sr, PR_NO_EFFECT_PARAM);
    EXPECT_EQ(MatRateText(p.get(), sr), "N/A");
    p->SetCaps(sr, PR_DONE);
    // 10 lies above the enumeration's maximum, so no text; an unknown index (~0u) likewise gives
    // none.
    p->Store(sr, 10);
    EXPECT_EQ(MatRateText(p.get(), sr), "");
    EXPECT_EQ(MatRateText(p.get(), ~0u), "");

    // A slotted SDI interface reads "SDI Audio Rate" of its slot; without the parameter no text.
    auto q = MakeMatUnit({.runs = {{64, 8, 2, -1}}});
    // Interface 2 at global channel 64, with numbers 65..72 passed 1-based. Only the second rate
    // group finds its slot's rate parameter, and the first keeps ~0u.
    const uint32_t rate = q->AddUnitRow(kPidSdiAudioRate, 9, 4);  // "96 kHz"
    const auto v = MatRateGroups(MatUnitInfo(q.get()), 2, 8,
                                 std::vector<uint32_t>{65, 66, 67, 68, 69, 70, 71, 72}.data());
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].rateIndex, ~0u) << "no rate parameter for the first part";
    EXPECT_EQ(v[1].rateIndex, rate);
    EXPECT_EQ(MatRateText(q.get(), v[1].rateIndex), "96");
}

}  // namespace
