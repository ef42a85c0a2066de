// The network family's flat table: its shape, definitions, defaults and per-unit labels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "shared/vocab/VlKaloLabels.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/unit_table/TestKaloAdapt.h"
#include "unit/table/KaloProtoTables.h"

namespace {

// The table's size as its prototype rows lay it out, which every test of its size compares with;
// Build_EntryCount_Is174445 alone pins the figure (a new parameter moves it there).
const uint32_t kEntries = KaloTables::NetEntryCount;

class KaloTable : public ::testing::Test {
protected:
    // Each test builds the full network table; if that fails, the test ends before its body runs.
    void SetUp() override { ASSERT_TRUE(m_Unit.Initialize()); }
    // A lookup failure is reported with the id in hex, but the test continues with index 0.
    uint32_t Index(uint32_t id, uint32_t channel)
    {
        uint32_t index = 0;
        EXPECT_EQ(m_Unit.GetParamIndex(id, channel, &index), PR_DONE) << std::hex << id;
        return index;
    }
    // Reads the definition of one id and channel through Index and GetParamDef.
    PARAM_DEF Def(uint32_t id, uint32_t channel = 0)
    {
        PARAM_DEF def;
        EXPECT_EQ(m_Unit.GetParamDef(Index(id, channel), &def), PR_DONE);
        return def;
    }
    CTestKaloAdapt m_Unit;
};

// This is the one test that names the figure; every other size check compares with kEntries.
TEST_F(KaloTable, Build_EntryCount_Is174445)
{
    EXPECT_EQ(m_Unit.GetNumberParams(), kEntries);
    EXPECT_EQ(kEntries, 174445u);
}

struct INDEX_CASE {
    const char* name;
    uint32_t id;
    uint32_t channel;
    PARAM_RESULT result;
    uint32_t index;
};

// Mic gain starts at entry 129, so channel 5 is 134 and channel 63 is 192. On PR_NOT_FOUND the
// index is set to the entry count. Channel 0xFFFFFFFF would wrap to 128 if added to 129 in 32-bit
// arithmetic, and it must still be not found.
TEST_F(KaloTable, GetParamIndex_KnownAndUnknownPairs_GiveIndexOrNotFound)
{
    const INDEX_CASE cases[] = {
        {"first entry", kPidAdSource, 0, PR_DONE, 0},
        {"mic gain starts after 129 entries", kPidMicGain, 0, PR_DONE, 129},
        {"mic gain channel 5", kPidMicGain, 5, PR_DONE, 134},
        {"mic gain last channel", kPidMicGain, 63, PR_DONE, 192},
        {"instance past the count", kPidMicGain, 64, PR_NOT_FOUND, kEntries},
        {"huge instance does not wrap", kPidMicGain, 0xFFFFFFFF, PR_NOT_FOUND, kEntries},
        {"record without instances in this family", kPidAdDelay, 0, PR_NOT_FOUND, kEntries},
        {"unknown id", 0x12345, 0, PR_NOT_FOUND, kEntries},
        {"last entry", kPidDaPresent, 63, PR_DONE, kEntries - 1},
        {"single-instance id, channel 1", kPidSampleRate, 1, PR_NOT_FOUND, kEntries},
    };
    for (const INDEX_CASE& c : cases) {
        // The index starts at 7 so every case shows that GetParamIndex wrote it.
        uint32_t index = 7;
        EXPECT_EQ(m_Unit.GetParamIndex(c.id, c.channel, &index), c.result) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
}

TEST_F(KaloTable, GetParamIndex_NullIndex_Refused)
{
    // A null index pointer is refused instead of written through.
    EXPECT_EQ(m_Unit.GetParamIndex(kPidMicGain, 5, nullptr), PR_BAD_INDEX);
}

// Before Initialize the table is empty: the count is 0, every call answers PR_BAD_INDEX or false,
// and the index output keeps its 99.
TEST(KaloTableUnbuilt, EveryOperation_BeforeInitialize_AnswersBadIndex)
{
    CTestKaloAdapt unit;
    uint32_t index = 99;
    PARAM_DEF def;
    float value = 0;
    EXPECT_EQ(unit.GetNumberParams(), 0u);
    EXPECT_EQ(unit.GetParamIndex(kPidMicGain, 5, &index), PR_BAD_INDEX);
    EXPECT_EQ(index, 99u);
    EXPECT_EQ(unit.GetParamDef(0, &def), PR_BAD_INDEX);
    EXPECT_EQ(unit.GetParam(0, &value, nullptr), PR_BAD_INDEX);
    EXPECT_EQ(unit.SetParam(0, 1.0f, nullptr, false, true, 0, false, false), PR_BAD_INDEX);
    EXPECT_EQ(unit.CheckCaps(0, 0.0f, 0), PR_BAD_INDEX);
    EXPECT_FALSE(unit.BlockParam(0, 5));
}

// Within each run of one id the channels count up from 0 with no gap, and every entry's own id and
// channel look up to that same index. The last run is kPidDaPresent, ending at channel 63.
TEST_F(KaloTable, EveryEntry_LooksUpToItself_WithConsecutiveChannels)
{
    uint32_t expectedChannel = 0;
    // ~0u is the starting "previous id", so entry 0 is expected at channel 0.
    uint32_t previousId = ~0u;
    for (uint32_t i = 0; i < kEntries; ++i) {
        PARAM_DEF def;
        ASSERT_EQ(m_Unit.GetParamDef(i, &def), PR_DONE);
        expectedChannel = def.id == previousId ? expectedChannel + 1 : 0;
        previousId = def.id;
        ASSERT_EQ(def.channel, expectedChannel) << i;
        uint32_t index = 0;
        ASSERT_EQ(m_Unit.GetParamIndex(def.id, def.channel, &index), PR_DONE) << i;
        ASSERT_EQ(index, i);
    }
    EXPECT_EQ(previousId, kPidDaPresent);
    EXPECT_EQ(expectedChannel, 63u);
}

// The built table row by row against the prototype rows: each row with instances is one run
// of entries, in the rows' order and as long as its instance code says, so a row dropped,
// doubled or sized wrong fails here even when another one makes up the total.
TEST_F(KaloTable, EachPrototypeRow_IsOneRunOfItsInstances)
{
    uint32_t index = 0;
    for (const KaloTables::PARAM_PROTO& p : KaloTables::UnitParamProto) {
        // NetInstances turns a row's instance code into its number of entries; 0 means the row
        // adds none.
        const uint32_t n = KaloTables::NetInstances(p.netCode);
        for (uint32_t channel = 0; channel < n; ++channel, ++index) {
            PARAM_DEF def;
            ASSERT_EQ(m_Unit.GetParamDef(index, &def), PR_DONE) << std::hex << p.id;
            ASSERT_EQ(def.id, p.id) << index;
            ASSERT_EQ(def.channel, channel) << index;
        }
    }
    // Rows with instances must account for the whole table, with no entries left over.
    EXPECT_EQ(index, m_Unit.GetNumberParams());
}

// A freshly built entry is present nowhere: CheckCaps answers PR_NOT_PRESENT for every index until
// an entry is offered.
TEST_F(KaloTable, EveryEntry_IsBuiltNotPresent)
{
    for (uint32_t i = 0; i < kEntries; ++i)
        ASSERT_EQ(m_Unit.CheckCaps(i, 0.0f, 0), PR_NOT_PRESENT) << i;
}

// One expected definition. A null label0 means the entry must have no label list.
struct DEF_CASE {
    uint32_t id;
    uint32_t channel;
    uint32_t kind;
    float min, max, usableMin, usableMax, def, step;
    uint32_t flags;
    PARAM_SET_CAT cat;
    const wchar_t* name;
    const wchar_t* unit;
    const wchar_t* label0;  // null: no labels
};

// Entries are sampled from across the families, including last channels such as 8191 and 9215.
// Each definition field, set category, name, unit and first label is compared with the family's
// table.
TEST_F(KaloTable, Definitions_MatchTheFamilyTable)
{
    const DEF_CASE cases[] = {
        {0x10000, 3, PARAM_KIND_ENUM, 0, 1, 0, 1, 0, 1, 0x2, 0, L"AD Input", L"", L"Line"},
        {0x10008, 0, PARAM_KIND_ENUM, 0, 2, 0, 2, 0, 1, 0x2, 2, L"AD Input", L"", L"Line"},
        {0x10010, 5, PARAM_KIND_REAL, -18, 72, -18, 71, 0, 0.1f, 0x2, 2, L"Mic Gain", L"dB", nullptr},
        {0x10012, 31, PARAM_KIND_REAL, -100, 100, -100, 100, 0, 0.01f, 0x10020, 0, L"AD Group Gain", L"dB",
         nullptr},
        {0x10048, 0, PARAM_KIND_REAL, 9, 30, 9, 30, 18, 0.1f, 0x2, 2, L"Line Clip. Level", L"dBu", nullptr},
        {0x10070, 7, PARAM_KIND_ENUM, 0, 1, 0, 1, 1, 1, 0x110008, 0, L"AD Board Type", L"", L"Line"},
        {0x10078, 0, PARAM_KIND_ENUM, 0, 32, 0, 32, 0, 1, 0x2, 2, L"AD Group", L"", L"Not grouped"},
        {0x20013, 0, PARAM_KIND_ENUM, 0, 2, 0, 2, 0, 1, 0x100002, 0, L"DA type", L"", L"Line"},
        {0x30038, 255, PARAM_KIND_ONOFF, 0, 1, 0, 1, 0, 1, 0x110100, 0, L"SDI Audio Status", L"", nullptr},
        {0x80000, 0, PARAM_KIND_ENUM, 0, 9, 0, 9, 1, 1, 0x1, 2, L"Sample Rate", L"", L"44.1 kHz"},
        {0x80008, 0, PARAM_KIND_ENUM, 0, 25, 0, 25, 0, 1, 0x1, 0, L"Sync Input", L"", L"Internal"},
        {0x800b0, 18, PARAM_KIND_TEXT, 0, 1, 0, 1, 0, 1, 0x110013, 1, L"IP Address", L"", nullptr},
        {0x800d0, 8, PARAM_KIND_TEXT, 0, 1, 0, 0, 0, 0, 0x10009, 1, L"Dante Name", L"", nullptr},
        {0x800d3, 0, PARAM_KIND_INT, 250, 100000, 250, 50000, 1000, 1, 0x10009, 0, L"Dante Latency", L"",
         nullptr},
        {0x800d4, 0, PARAM_KIND_INT, 4, 32, 4, 32, 16, 4, 0x10009, 0, L"Dante FPP", L"", nullptr},
        {0x800d8, 0, PARAM_KIND_ENUM, 0, 31, 0, 31, 0, 1, 0x1, 2, L"System Delay", L"", L"Minimum"},
        {0x210010, 8191, PARAM_KIND_INT, 0, 2048, 0, 2048, 0, 1, 0x12000, 2, L"Preset Out Chan", L"",
         nullptr},
        {0x210038, 0, PARAM_KIND_ENUM, 0, 3, 0, 3, 0, 1, 0x10200, 2, L"Preset Trg Mode In", L"", L"Disabled"},
        {0x180010, 4095, PARAM_KIND_INT, 0, 4096, 0, 4096, 0, 1, 0x11000, 2, L"Cross point", L"", nullptr},
        {0x190060, 9215, PARAM_KIND_ENUM, 0, 50, 0, 50, 8, 1, 0x12400, 0, L"Eq Type", L"", nullptr},
        {0x190080, 0, PARAM_KIND_INT, 6, 24, 6, 24, 6, 6, 0x12400, 0, L"Eq Slope", L"dB", nullptr},
        {0x19008a, 1151, PARAM_KIND_REAL, 0, 1300, 0, 1300, 0, 0.01f, 0x10480, 0, L"Eq Delay", L"ms",
         nullptr},
        {0x20001a, 41, PARAM_KIND_INT, 0, 16777215, 0, 16777215, 0, 1, 0x1002a, 0, L"LED Colour", L"",
         nullptr},
        {0x20001b, 10, PARAM_KIND_INT, 0, 16777215, 0, 16777215, 0, 1, 0x1000b, 0, L"Switch LED Colour", L"",
         nullptr},
        {0x100000, 31, PARAM_KIND_ENUM, 0, 1, 0, 1, 0, 1, 0x3, 0, L"Channel Mode", L"", L"Mono"},
        {0x1000028, 0, PARAM_KIND_INT, 1, 99, 1, 99, 1, 1, 0x1, 1, L"Unit ID", L"", nullptr},
        {0x1000048, 21, PARAM_KIND_ENUM, 0, 3, 0, 3, 0, 1, 0x110016, 0, L"HW Status", L"", L""},
        // Nominal count 19 in the flags, 22 instances in the table.
        {0x1000068, 21, PARAM_KIND_TEXT, 0, 1, 0, 0, 0, 0, 0x110013, 0, L"SW Version", L"", nullptr},
        {0x2000008, 63, PARAM_KIND_ONOFF, 0, 1, 0, 1, 0, 1, 0x100002, 0, L"DA configuration", L"", nullptr},
    };
    for (const DEF_CASE& c : cases) {
        // The id is traced in hex and the channel in decimal, matching how each is written in the
        // cases.
        SCOPED_TRACE(testing::Message() << std::hex << c.id << " channel " << std::dec << c.channel);
        const PARAM_DEF d = Def(c.id, c.channel);
        EXPECT_EQ(d.id, c.id);
        EXPECT_EQ(d.channel, c.channel);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_FLOAT_EQ(d.min, c.min);
        EXPECT_FLOAT_EQ(d.max, c.max);
        EXPECT_FLOAT_EQ(d.usableMin, c.usableMin);
        EXPECT_FLOAT_EQ(d.usableMax, c.usableMax);
        EXPECT_FLOAT_EQ(d.def, c.def);
        EXPECT_FLOAT_EQ(d.step, c.step);
        EXPECT_EQ(d.flags, c.flags);
        // Name and unit are pointers to strings, so they are checked for null before being read.
        ASSERT_NE(d.name, nullptr);
        ASSERT_NE(d.unit, nullptr);
        EXPECT_EQ(*d.name, c.name);
        EXPECT_EQ(*d.unit, c.unit);
        if (c.label0 == nullptr) {
            EXPECT_EQ(d.labels, nullptr);
        } else {
            ASSERT_NE(d.labels, nullptr);
            EXPECT_EQ(d.labels[0], c.label0);
        }
        // cat starts at 99 so that a GetSetCat that wrote nothing would fail.
        PARAM_SET_CAT cat = 99;
        EXPECT_EQ(m_Unit.GetSetCat(Index(c.id, c.channel), &cat), PR_DONE);
        EXPECT_EQ(cat, c.cat);
    }
}

// EntrySource tells whether an entry's definition comes from the unit's table (PARAM_SRC_UNIT) or
// is defined locally; both kinds occur among the sampled channels.
TEST_F(KaloTable, Sources_UnitAndLocalDefinitions_AreTold)
{
    EXPECT_EQ(m_Unit.EntrySource(Index(kPidAdInput, 0)), KaloTables::PARAM_SRC_UNIT);
    EXPECT_EQ(m_Unit.EntrySource(Index(kPidAdSource, 0)), KaloTables::PARAM_SRC_LOCAL);
    EXPECT_EQ(m_Unit.EntrySource(Index(kPidRouteSrcType, 100)), KaloTables::PARAM_SRC_LOCAL);
    EXPECT_EQ(m_Unit.EntrySource(Index(kPidCrossPoint, 100)), KaloTables::PARAM_SRC_UNIT);
}

// Built entries start at their defaults: sample rate 1, line clip level 18, EQ type 8. Text
// entries start with their default text, which is empty for the unit name.
TEST_F(KaloTable, InitialValues_AreDefaultsAndDefaultTexts)
{
    float value = -1;
    // The text starts as "stale" so the empty unit name shows that GetParam overwrote it.
    std::wstring text = L"stale";
    EXPECT_EQ(m_Unit.GetParam(Index(kPidSampleRate, 0), &value, nullptr), PR_DONE);
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_EQ(m_Unit.GetParam(Index(kPidLineClipLevel, 63), &value, nullptr), PR_DONE);
    EXPECT_FLOAT_EQ(value, 18.0f);
    EXPECT_EQ(m_Unit.GetParam(Index(kPidEqType, 9000), &value, nullptr), PR_DONE);
    EXPECT_FLOAT_EQ(value, 8.0f);
    EXPECT_EQ(m_Unit.GetParam(Index(kPidInChannelName, 63), nullptr, &text), PR_DONE);
    EXPECT_EQ(text, L"< AD >");
    EXPECT_EQ(m_Unit.GetParam(Index(kPidOutChannelName, 0), nullptr, &text), PR_DONE);
    EXPECT_EQ(text, L"< DA >");
    EXPECT_EQ(m_Unit.GetParam(Index(kPidUnitName, 0), nullptr, &text), PR_DONE);
    EXPECT_EQ(text, L"");
}

// For an id without a default text, DefaultString leaves the caller's text alone and still answers
// PR_DONE. A null text pointer is refused with PR_BAD_INDEX.
TEST_F(KaloTable, DefaultString_OtherIdsAndNullText)
{
    std::wstring text = L"keep";
    EXPECT_EQ(m_Unit.DefaultString(kPidUnitName, &text), PR_DONE);
    EXPECT_EQ(text, L"keep");
    EXPECT_EQ(m_Unit.DefaultString(kPidInChannelName, &text), PR_DONE);
    EXPECT_EQ(text, L"< AD >");
    EXPECT_EQ(m_Unit.DefaultString(kPidInChannelName, nullptr), PR_BAD_INDEX);
}

// One label check: a device type, an entry, a list item and the text expected there.
struct LABEL_CASE {
    const wchar_t* deviceType;
    uint32_t id;
    uint32_t channel;
    uint32_t item;
    const wchar_t* text;
};

// Each device type builds its own copy of the route, sync, trigger and emulation lists, whose
// texts differ by type. For LYRAII, for example, sync items 3 and 4 read as the two DigiLink rows
// instead of the ADAT rows.
TEST(KaloLabels, PerUnitCopies_CarryTheDeviceTypesSuffixes)
{
    const LABEL_CASE cases[] = {
        // Route sources and destinations outside the upper group.
        {L"KALO", kPidRouteSources, 0, 3, L"AES/EBU"},
        {L"KALO", kPidRouteSources, 0, 4, L"ADAT main - 1"},
        {L"KALO", kPidRouteSources, 0, 5, L"ADAT main - 2"},
        {L"KALO", kPidRouteSources, 0, 6, L"DigiLink main - 1"},
        {L"KALO", kPidRouteSources, 0, 7, L"DigiLink main - 2"},
        {L"KALO", kPidRouteSources, 0, 8, L"DigiLink card 1 - 1"},
        {L"KALO", kPidRouteSources, 0, 9, L"DigiLink card 1 - 2"},
        {L"KALO", kPidRouteSources, 0, 23, L"DigiLink card 8 - 2"},
        {L"KALO", kPidRouteSources, 0, 24, L"Madi coax"},
        {L"KALO", kPidRouteSources, 0, 26, L"Madi module - 2"},
        {L"KALO", kPidRouteSources, 0, 27, L"Madi card 1 - 1"},
        {L"KALO", kPidRouteSources, 0, 28, L"Madi card 1 - 2"},
        {L"KALO", kPidRouteSources, 0, 42, L"Madi card 8 - 2"},
        {L"KALO", kPidRouteSources, 0, 43, L"Dante main"},
        {L"KALO", kPidRouteSources, 0, 44, L"Dante card 1"},
        {L"KALO", kPidRouteSources, 0, 51, L"Dante card 8"},
        {L"KALO", kPidRouteSources, 0, 52, L"Thunderbolt"},
        {L"KALO", kPidRouteSources, 0, 57, L"Biquads"},
        {L"KALO", kPidRouteDestinations, 0, 4, L"ADAT main - 1"},
        {L"KALO", kPidRouteDestinations, 0, 44, L"Dante card 1"},
        {L"PEN", kPidRouteSources, 0, 7, L"DigiLink main - 2"},
        // Sync sources outside the upper group.
        {L"KALO", kPidSyncInput, 0, 3, L"Video"},
        {L"KALO", kPidSyncInput, 0, 4, L"AES/EBU 1"},
        {L"KALO", kPidSyncInput, 0, 11, L"AES/EBU 8"},
        {L"KALO", kPidSyncInput, 0, 12, L"DigiLink 1"},
        {L"KALO", kPidSyncInput, 0, 13, L"DigiLink 2"},
        {L"KALO", kPidSyncInput, 0, 14, L"Madi coax"},
        {L"KALO", kPidSyncInput, 0, 25, L"Card 8"},
        {L"KALO", kPidSampleRateAdapt, 0, 4, L"AES/EBU 1"},
        {L"KALO", kPidSampleRateAdapt, 0, 13, L"DigiLink 2"},
        // Trigger ports.
        {L"KALO", kPidTriggerPort, 0, 0, L"ADAT 1"},
        {L"KALO", kPidTriggerPort, 0, 1, L"ADAT 2"},
        {L"KALO", kPidTriggerPort, 0, 2, L"Madi coax"},
        {L"KALO", kPidTriggerPort, 0, 7, L"DigiLink 1"},
        {L"KALO", kPidTriggerPort, 0, 8, L"DigiLink 2"},
        {L"KALO", kPidTriggerPort, 0, 72, L""},
        // PHD emulation: plain copies on every channel.
        {L"KALO", kPidPhdEmulationMode, 17, 0, L"HDIO"},
        {L"KALO", kPidPhdEmulationMode, 17, 7, L"LYRA II 32x32"},
        // LYRAST: its own sync list, " %d" route suffixes.
        {L"LYRAST", kPidRouteSources, 0, 4, L"ADAT 1"},
        {L"LYRAST", kPidRouteSources, 0, 7, L"DigiLink 2"},
        {L"LYRAST", kPidRouteSources, 0, 8, L"DigiLink card 1 - 1"},
        {L"LYRAST", kPidRouteSources, 0, 44, L"Dante card 1"},
        {L"LYRAST", kPidSyncInput, 0, 2, L"Loop Sync"},
        {L"LYRAST", kPidSyncInput, 0, 3, L"ADAT 1"},
        {L"LYRAST", kPidSyncInput, 0, 4, L"ADAT 2"},
        {L"LYRAST", kPidSyncInput, 0, 5, L"Dante main"},
        {L"LYRAST", kPidSyncInput, 0, 6, L"DigiLink 1"},
        {L"LYRAST", kPidSyncInput, 0, 7, L"DigiLink 2"},
        {L"LYRAST", kPidSyncInput, 0, 8, L"Thunderbolt"},
        {L"LYRAST", kPidSyncInput, 0, 12, L""},
        {L"LYRAST", kPidSampleRateAdapt, 0, 7, L"DigiLink 2"},
        // SABA group.
        {L"SABA", kPidSyncInput, 0, 2, L"Video"},
        {L"SABA", kPidSyncInput, 0, 3, L"ADAT 1"},
        {L"SABA", kPidSyncInput, 0, 4, L"ADAT 2"},
        {L"SABA", kPidSyncInput, 0, 10, L"Card 1"},
        {L"SABA", kPidSyncInput, 0, 18, L""},
        {L"ZENHUB", kPidRouteDestinations, 0, 5, L"ADAT 2"},
        // LYRAII: the two ADAT sync rows become DigiLink rows.
        {L"LYRAII", kPidSyncInput, 0, 3, L"DigiLink 1"},
        {L"LYRAII", kPidSyncInput, 0, 4, L"DigiLink 2"},
        {L"LYRAII", kPidSampleRateAdapt, 0, 4, L"DigiLink 2"},
        {L"LYRAII", kPidSyncInput, 0, 9, L"Thunderbolt"},
        {L"LYRAII", kPidRouteSources, 0, 4, L"ADAT 1"},
    };
    for (const LABEL_CASE& c : cases) {
        // The device type given to the adapter decides which label copies its table carries.
        CTestKaloAdapt unit(c.deviceType);
        ASSERT_TRUE(unit.Initialize());
        uint32_t index = 0;
        ASSERT_EQ(unit.GetParamIndex(c.id, c.channel, &index), PR_DONE);
        PARAM_DEF def;
        ASSERT_EQ(unit.GetParamDef(index, &def), PR_DONE);
        ASSERT_NE(def.labels, nullptr);
        // The item must be at most max so that labels[item] lies inside the list.
        ASSERT_LE(c.item, static_cast<uint32_t>(def.max));
        EXPECT_EQ(def.labels[c.item], c.text) << testing::PrintToString(std::wstring(c.deviceType)) << " "
                                              << std::hex << c.id << std::dec << " label " << c.item;
    }
}

// OwnLabelCount gives the size of the unit's own copy of a list: max+1 for the five lists, and 8
// for each of the 18 emulation channels. Shared lists, such as the sample rate's, count 0 and
// OwnLabel returns null.
TEST(KaloLabels, OwnLabels_CoverEveryIndexUpToMax)
{
    CTestKaloAdapt unit(L"KALO");
    ASSERT_TRUE(unit.Initialize());
    for (uint32_t id :
         {kPidSyncInput, kPidSampleRateAdapt, kPidRouteSources, kPidRouteDestinations, kPidTriggerPort}) {
        const uint32_t index = unit.IndexOf(id, 0);
        PARAM_DEF def;
        ASSERT_EQ(unit.GetParamDef(index, &def), PR_DONE);
        EXPECT_EQ(unit.OwnLabelCount(index), static_cast<uint32_t>(def.max) + 1) << std::hex << id;
    }
    for (uint32_t c = 0; c < 18; ++c)
        EXPECT_EQ(unit.OwnLabelCount(unit.IndexOf(kPidPhdEmulationMode, c)), 8u) << c;
    EXPECT_EQ(unit.OwnLabelCount(unit.IndexOf(kPidSampleRate, 0)), 0u);
    EXPECT_EQ(unit.OwnLabel(unit.IndexOf(kPidSampleRate, 0), 0), nullptr);
}

TEST(KaloLabels, ChangingOneUnitsLabel_LeavesOtherUnitsAndSharedListsAlone)
{
    CTestKaloAdapt a(L"KALO");
    CTestKaloAdapt b(L"KALO");
    ASSERT_TRUE(a.Initialize());
    ASSERT_TRUE(b.Initialize());
    const uint32_t routeSources = a.IndexOf(kPidRouteSources, 0);
    const uint32_t phd3 = a.IndexOf(kPidPhdEmulationMode, 3);
    // The label pointer is checked before it is written through.
    ASSERT_NE(a.OwnLabel(routeSources, 25), nullptr);
    *a.OwnLabel(routeSources, 25) = L"Hotlink module - 1";
    *a.OwnLabel(phd3, 0) = L"2xHDIO";

    // Writing through OwnLabel changes only that unit's copy for that one entry. Unit b, emulation
    // channel 4 and the shared arrays pwcKaloRoute and pwcPHDEmuMode keep their texts.
    PARAM_DEF da, db, dphd4;
    ASSERT_EQ(a.GetParamDef(routeSources, &da), PR_DONE);
    ASSERT_EQ(b.GetParamDef(routeSources, &db), PR_DONE);
    ASSERT_EQ(a.GetParamDef(a.IndexOf(kPidPhdEmulationMode, 4), &dphd4), PR_DONE);
    EXPECT_EQ(da.labels[25], L"Hotlink module - 1");
    EXPECT_EQ(db.labels[25], L"Madi module - 1");
    EXPECT_EQ(dphd4.labels[0], L"HDIO");
    EXPECT_EQ(pwcKaloRoute[25], L"Madi module - 1");
    EXPECT_EQ(pwcPHDEmuMode[0], L"HDIO");
    // Everything else is shared between the units, not copied.
    PARAM_DEF ma, mb;
    ASSERT_EQ(a.GetParamDef(a.IndexOf(kPidMicGain, 1), &ma), PR_DONE);
    ASSERT_EQ(b.GetParamDef(b.IndexOf(kPidMicGain, 1), &mb), PR_DONE);
    // Equal name pointers in two units show that definitions outside the own label lists are
    // shared rather than copied.
    EXPECT_EQ(ma.name, mb.name);
}

// ClearParamInfo drops the entries and the unit's own labels: the count is 0, a former index has
// no own labels, and definitions answer PR_BAD_INDEX.
TEST(KaloLabels, ClearParamInfo_EmptiesTheTable)
{
    CTestKaloAdapt unit(L"KALO");
    ASSERT_TRUE(unit.Initialize());
    const uint32_t syncInput = unit.IndexOf(kPidSyncInput, 0);
    ASSERT_GT(unit.OwnLabelCount(syncInput), 0u);
    EXPECT_TRUE(unit.ClearParamInfo());
    EXPECT_EQ(unit.GetNumberParams(), 0u);
    EXPECT_EQ(unit.OwnLabelCount(syncInput), 0u);
    PARAM_DEF def;
    EXPECT_EQ(unit.GetParamDef(0, &def), PR_BAD_INDEX);
}

TEST(KaloProtoTables, Prototypes_MatchTheirCrossReference)
{
    using namespace KaloTables;
    // A row without instances must have no cross reference. A row with instances needs one,
    // pointing either into the unit definitions or to a local definition.
    for (const PARAM_PROTO& p : UnitParamProto) {
        if (NetInstances(p.netCode) == 0) {
            EXPECT_EQ(FindXref(p.id), nullptr) << std::hex << p.id;
            continue;
        }
        const PARAM_XREF* x = FindXref(p.id);
        ASSERT_NE(x, nullptr) << std::hex << p.id;
        if (x->source == PARAM_SRC_UNIT) {
            ASSERT_NE(x->def, nullptr);
            // The unit definitions' id field is their row, whose texts they name.
            const uint32_t row = x->def->id;
            // A unit definition's id field holds its own row, so it must point at that row of
            // m_aParamDefProto, and its name at the same row of m_aParDefStr.
            EXPECT_EQ(x->def, &m_aParamDefProto[row]);
            EXPECT_EQ(x->def->name, &m_aParDefStr[row].name);
        } else {
            // A locally sourced row must have a local-only definition to be built from.
            EXPECT_NE(FindExtOnly(p.id), nullptr) << std::hex << p.id;
        }
    }
    // A spot check that row 1 of the string table carries the name its definitions point to.
    EXPECT_EQ(m_aParDefStr[1].name, L"Alive Time");
}

}  // namespace
