// The vocabulary is the system's own text: rows are checked against hand-written expectations
// so that a reordered, dropped or retyped row shows up here rather than as a wrong label.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlFamilyInfo.h"
#include "shared/vocab/VlKaloExtNames.h"
#include "shared/vocab/VlKaloLabels.h"
#include "shared/vocab/VlPultSwitch.h"
#include "shared/vocab/VlTextTable.h"

namespace {

// Built during static initialisation of this file: the tables must already exist then.
const std::wstring g_sStaticCopy = pwcKaloRoute[52] + L"/" + pwcDevType[DEVTYPE_LYRAST];

// One hand-checked expectation: a row index and the exact text that row must hold.
struct Row {
    size_t index;
    const wchar_t* text;
};

// A table under test. `size` is the count measured from the array and `expectedSize` is the count
// written here, so a dropped or added row fails even when every sampled row still matches.
struct TableCase {
    const char* name;
    const std::wstring* table;
    size_t size;
    size_t expectedSize;
    std::vector<Row> rows;
};

// Expands to the first three fields of a TableCase: the array's name as text, the array itself
// (which decays to a pointer) and its element count from std::size, so each size is measured from
// the array's own bound rather than written by hand.
#define VL_TABLE(t) #t, t, std::size(t)

// A function-local static is built on first call, during the first test that uses it, and is then
// shared by reference, so the vectors are not rebuilt per test.
const std::vector<TableCase>& Tables()
{
    // Rows are sampled sparsely: typically the first and last rows, rows next to a change of text,
    // and both ends of each repeated run. The runs are checked whole in
    // RepeatedRunsHoldTheSameTextThroughout. pwcKaloRoute's 58 rows match kCapNoInterface, which
    // CapBuildKit.h names as one past the routing type table.
    static const std::vector<TableCase> tables = {
        {VL_TABLE(pwcDevType),
         15,
         {{0, L"KALO"},
          {1, L"MIRA"},
          {2, L"TRI"},
          {3, L"QUA"},
          {4, L"QUAS"},
          {5, L"PEN"},
          {6, L"PENMOD"},
          {7, L"LYRA"},
          {8, L"LYRAST"},
          {9, L"SABA"},
          {10, L"VOLHUB"},
          {11, L"NOVA"},
          {12, L"LYRAII"},
          {13, L"MIRHUB"},
          {14, L"ZENHUB"}}},
        {VL_TABLE(pwcPultSwitch),
         13,
         {{0, L"1"},
          {2, L"3"},
          {3, L"A"},
          {6, L"Ref"},
          {9, L"Cut"},
          {10, L"Layer"},
          {11, L"External"},
          {12, L"Level"}}},
        {VL_TABLE(pwcPultSwitchMode),
         5,
         {{0, L"Raw"}, {1, L"Latch"}, {2, L"Multi"}, {3, L"One shot"}, {4, L"None"}}},
        {VL_TABLE(pwcLyraStSwitch),
         14,
         {{0, L"Input"},
          {2, L"PPM Out"},
          {5, L"C"},
          {7, L"A"},
          {8, L"Headphone"},
          {11, L"Encoder Press"},
          {12, L"External"},
          {13, L"Encoder"}}},
        {VL_TABLE(pwcKaloInputs), 3, {{0, L"Line"}, {1, L"Mic"}, {2, L"Inst"}}},
        {VL_TABLE(pwcSyncTerm), 2, {{0, L"High Z"}, {1, L"75 ohm"}}},
        {VL_TABLE(pwcAdatMode), 3, {{0, L"ADAT"}, {1, L"SPDIF"}, {2, L"Auto"}}},
        {VL_TABLE(pwcChanStat), 2, {{0, L"Transparent"}, {1, L"Default"}}},
        {VL_TABLE(pwcMadiDsd), 2, {{1, L"DSD over PCM"}}},
        {VL_TABLE(pwcMadiTxSrc), 3, {{1, L"Follow Madi In"}, {2, L"Set Rate"}}},
        {VL_TABLE(pwcAdBrdType), 2, {{1, L"Mic/Line"}}},
        {VL_TABLE(pwcOptMode), 4, {{0, L"Disabled"}, {2, L"ZEL Hotlink"}, {3, L"BrantLink"}}},
        {VL_TABLE(pwcOptFastMode), 2, {{0, L"BrantLink"}, {1, L"ZEL Hotlink"}}},
        {VL_TABLE(pwcRedMode), 3, {{0, L"Auto select"}, {2, L"Interface 2"}}},
        {VL_TABLE(pwcPHDKALOMode), 2, {{0, L"Pri/Exp"}, {1, L"Pri/Pri"}}},
        {VL_TABLE(pwcPHDEmuMode),
         8,
         {{0, L"HDIO"}, {1, L"HDMADI"}, {4, L"DigiLink Card"}, {5, L"LYRA Studio"}, {7, L"LYRA II 32x32"}}},
        {VL_TABLE(pwcInputStatus), 4, {{0, L"OK"}, {3, L"Signal Error"}}},
        {VL_TABLE(pwcHwStatus), 4, {{0, L""}, {1, L"OK"}, {2, L"Error"}, {3, L"Invalid"}}},
        {VL_TABLE(pwcSdiSRates),
         8,
         {{0, L"48 kHz"},
          {1, L"44.1 kHz"},
          {2, L"32 kHz"},
          {3, L"Unknown"},
          {4, L"96 kHz"},
          {5, L"Unknown"},
          {6, L"Unknown"},
          {7, L"Unknown"}}},
        {VL_TABLE(pwcSdiEmbMode), 5, {{0, L"Remove"}, {3, L"Insert async"}, {4, L"Insert SRC"}}},
        {VL_TABLE(pwcSdiFormat), 4, {{0, L"Invalid"}, {3, L"3G"}}},
        {VL_TABLE(pwcSdiFrRate), 8, {{0, L"23.98 Hz"}, {3, L"29.97 Hz"}, {6, L"59.94 Hz"}, {7, L"60 Hz"}}},
        {VL_TABLE(pwcDanteSrate), 3, {{0, L"Free"}, {2, L"Locked"}}},
        {VL_TABLE(pwcSwitchMode), 2, {{0, L"Switched"}, {1, L"Redundant"}}},
        {VL_TABLE(pwcDdmEnrollMode), 4, {{0, L"Undefined"}, {2, L"Not enrolled"}}},
        {VL_TABLE(pwcDdmConnMode), 4, {{0, L"None"}, {3, L"Connected"}}},
        {VL_TABLE(pwcDdmPolicy), 4, {{1, L"No access"}, {3, L"Read/write"}}},
        {VL_TABLE(pwcRtPreInTrg), 4, {{1, L"AE6"}, {3, L"Port"}}},
        {VL_TABLE(pwcRtPreTrgSl), 9, {{0, L"Main Board"}, {1, L"Card 1"}, {8, L"Card 8"}}},
        {VL_TABLE(pwcPultSwMode), 5, {{0, L"Raw"}, {1, L"Momentary/latch"}, {4, L"None"}}},
        {VL_TABLE(pwcPultIntMode), 3, {{0, L"Low"}, {2, L"High"}}},
        {VL_TABLE(pwcKaloRouteOptHl), 2, {{0, L"Hotlink 1"}, {1, L"Hotlink 2"}}},
        {VL_TABLE(pwcKaloRouteOptMadi), 2, {{0, L"Madi mod. 1"}, {1, L"Madi mod. 2"}}},
        {VL_TABLE(pwcKaloRouteOptDl), 2, {{0, L"BrantLink 1"}, {1, L"BrantLink 2"}}},
        {VL_TABLE(pwcKaloRoute),
         58,
         {{0, L"AD"},
          {1, L"DA"},
          {2, L"SDI"},
          {3, L"AES/EBU"},
          {4, L"ADAT"},
          {5, L"ADAT"},
          {6, L"DigiLink"},
          {23, L"DigiLink"},
          {24, L"Madi coax"},
          {25, L"Madi module - 1"},
          {26, L"Madi module - 2"},
          {27, L"Madi"},
          {42, L"Madi"},
          {43, L"Dante main"},
          {44, L"Dante"},
          {51, L"Dante"},
          {52, L"Thunderbolt"},
          {53, L"Generators"},
          {54, L"Sum"},
          {55, L"Eq"},
          {56, L"Virt Eq"},
          {57, L"Biquads"}}},
        {VL_TABLE(pwcKaloSync),
         26,
         {{0, L"Internal"},
          {1, L"Word clock"},
          {2, L"AES 11"},
          {3, L"Video"},
          {4, L"AES/EBU"},
          {11, L"AES/EBU"},
          {12, L"DigiLink"},
          {13, L"DigiLink"},
          {14, L"Madi coax"},
          {15, L"Madi module - 1"},
          {16, L"Madi module - 2"},
          {17, L"Dante main"},
          {18, L"Card 1"},
          {25, L"Card 8"}}},
        {VL_TABLE(pwcVolHubSync),
         26,
         {{0, L"Internal"},
          {1, L"Word clock"},
          {2, L"Video"},
          {3, L"ADAT"},
          {4, L"ADAT"},
          {5, L"Madi coax"},
          {6, L"Madi module - 1"},
          {7, L"Madi module - 2"},
          {8, L"Dante main"},
          {9, L"Thunderbolt"},
          {10, L"Card 1"},
          {17, L"Card 8"},
          {18, L""},
          {25, L""}}},
        {VL_TABLE(pwcLStSync),
         26,
         {{0, L"Internal"},
          {1, L"Word clock"},
          {2, L"Loop Sync"},
          {3, L"ADAT"},
          {4, L"ADAT"},
          {5, L"Dante main"},
          {6, L"DigiLink"},
          {7, L"DigiLink"},
          {8, L"Thunderbolt"},
          {9, L""},
          {25, L""}}},
        {VL_TABLE(pwcTrgPorts),
         73,
         {{0, L"ADAT"},
          {1, L"ADAT"},
          {2, L"Madi coax"},
          {3, L"Madi module - 1"},
          {4, L"Madi module - 2"},
          {5, L"Dante main"},
          {6, L"Thunderbolt"},
          {7, L"DigiLink"},
          {8, L"DigiLink"},
          {9, L""},
          {72, L""}}},
        {VL_TABLE(pwSysDly), 32, {{0, L"Minimum"}, {1, L"1"}, {9, L"9"}, {10, L"10"}, {31, L"31"}}},
        {VL_TABLE(pwcAdGroup),
         33,
         {{0, L"Not grouped"}, {1, L"Group 1"}, {10, L"Group 10"}, {32, L"Group 32"}}},
    };
    return tables;
}

// ASSERT_EQ returns from the whole test body, so one miscounted table leaves every later table in
// the list unchecked until it is corrected.
TEST(Vocab, TablesHaveTheirRowCountsAndHandCheckedRows)
{
    for (const TableCase& t : Tables()) {
        // Adds the table's name to every failure reported in this iteration.
        SCOPED_TRACE(t.name);
        ASSERT_EQ(t.size, t.expectedSize);
        for (const Row& r : t.rows) {
            // Guards the lookup below: a mistyped index in the expectations fails here instead of
            // reading past the array.
            ASSERT_LT(r.index, t.size);
            // EXPECT rather than ASSERT, so every wrong row of a table is reported in one run.
            EXPECT_EQ(t.table[r.index], r.text) << "row " << r.index;
        }
    }
}

// Checks every row of each run rather than samples, and the numbered runs whose text carries the
// row's own number.
TEST(Vocab, RepeatedRunsHoldTheSameTextThroughout)
{
    // Rows given as a range in one go; a miscounted run shifts everything after it.
    const struct {
        const char* name;
        const std::wstring* table;
        // `first` and `last` are both inclusive.
        size_t first;
        size_t last;
        const wchar_t* text;
    } runs[] = {
        {"pwcKaloRoute DigiLink", pwcKaloRoute, 6, 23, L"DigiLink"},
        {"pwcKaloRoute Madi", pwcKaloRoute, 27, 42, L"Madi"},
        {"pwcKaloRoute Dante", pwcKaloRoute, 44, 51, L"Dante"},
        {"pwcKaloSync AES/EBU", pwcKaloSync, 4, 11, L"AES/EBU"},
        {"pwcVolHubSync empty tail", pwcVolHubSync, 18, 25, L""},
        {"pwcLStSync empty tail", pwcLStSync, 9, 25, L""},
        {"pwcTrgPorts empty tail", pwcTrgPorts, 9, 72, L""},
    };
    for (const auto& r : runs) {
        // Inclusive end: the pwcTrgPorts run from 9 to 72 checks 64 rows and ends on the table's
        // last index (73 rows).
        for (size_t i = r.first; i <= r.last; ++i)
            EXPECT_EQ(r.table[i], r.text) << r.name << " row " << i;
    }
    // Numbered runs: the number follows the row.
    for (size_t k = 1; k <= 8; ++k) {
        const std::wstring card = L"Card " + std::to_wstring(k);
        // Offsets trace as follows: k = 1 gives row 18 of pwcKaloSync, row 10 of pwcVolHubSync and
        // row 1 of pwcRtPreTrgSl; k = 8 gives rows 25, 17 and 8. These agree with the sparse rows
        // in Tables().
        EXPECT_EQ(pwcKaloSync[17 + k], card);
        EXPECT_EQ(pwcVolHubSync[9 + k], card);
        EXPECT_EQ(pwcRtPreTrgSl[k], card);
    }
    // Row 0 ("Minimum") is outside this run; rows 1 to 31 hold only their number.
    for (size_t k = 1; k <= 31; ++k)
        EXPECT_EQ(pwSysDly[k], std::to_wstring(k));
    // Row 0 is "Not grouped"; rows 1 to 32 hold "Group" and their number.
    for (size_t k = 1; k <= 32; ++k)
        EXPECT_EQ(pwcAdGroup[k], L"Group " + std::to_wstring(k));
}

// These single texts must equal the labels the tables use; for example, wcPhd must match the
// DigiLink rows of pwcKaloRoute.
TEST(Vocab, SingleTextsHoldTheirTexts)
{
    EXPECT_EQ(wcPhd, L"DigiLink");
    EXPECT_EQ(wcAdat, L"ADAT");
    EXPECT_EQ(wcMadiCoax, L"Madi coax");
    EXPECT_EQ(wcDanteMain, L"Dante main");
    EXPECT_EQ(wcThunderBolt, L"Thunderbolt");
    EXPECT_EQ(wcGenerators, L"Generators");
}

TEST(Vocab, TablesExistBeforeOtherStaticObjectsOfTheDeliverable)
{
    // g_sStaticCopy is built at namespace scope before main. It reads pwcKaloRoute[52] and the
    // LYRAST row of pwcDevType, so it holds this text only if both tables were already initialised
    // when this file's statics were built.
    EXPECT_EQ(g_sStaticCopy, L"Thunderbolt/LYRAST");
}

// The same index in the two tables must give different texts.
TEST(Vocab, SwitchModeLabelsDifferFromTheRemoteSwitchModes)
{
    // Two tables of switch modes with one differing row; mixing them up shows "Latch".
    EXPECT_EQ(pwcPultSwitchMode[1], L"Latch");
    EXPECT_EQ(pwcPultSwMode[1], L"Momentary/latch");
}

// Every row is checked in order. Rows 17 and 18 are both "Channel Mode" by design, and row 1 ("AD
// Group Gain") is the only row with a unit.
TEST(Vocab, ExtOnlyNamesInOrderWithOnlyTheGroupGainInDb)
{
    const wchar_t* names[] = {
        L"AD Input",         L"AD Group Gain",      L"AD Group Mute",    L"Sync Input",
        L"Route Sources",    L"Route Destinations", L"Route Src. Type",  L"Route Dest. Type",
        L"Input Alias",      L"Output Alias",       L"AE6 Valid",        L"Trigger port",
        L"Preset channels",  L"Eq. Available",      L"Min system delay", L"DA channel count",
        L"DA type",          L"Channel Mode",       L"Channel Mode",     L"In Channel Name",
        L"Out Channel Name", L"Dly unit mode",      L"Unit Type",        L"Enable Prop Page",
        L"AD configuration", L"DA configuration",   L"Unit Serial",
    };
    // Stops the test before the loop could index past either array when the counts differ.
    ASSERT_EQ(std::size(VlKalo::m_aExtOnlyStr), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(VlKalo::m_aExtOnlyStr[i].name, names[i]) << "row " << i;
        EXPECT_EQ(VlKalo::m_aExtOnlyStr[i].unit, i == 1 ? L"dB" : L"") << "row " << i;
    }
}

// The two TARVO rows share model number and model name and differ only in code and display name,
// so only the code tells them apart.
TEST(Vocab, FamilyTableRowsInOrder)
{
    const struct {
        uint16_t code;
        const wchar_t* number;
        const wchar_t* model;
        const wchar_t* display;
    } expected[] = {
        {0x0201, L"6311", L"TARVO", L"TARVO"},  {0x0301, L"6311", L"TARVO", L"TARVO-r"},
        {0x0102, L"BRISA", L"BRISA", L"Brisa"}, {0x0003, L"KELP", L"KELP", L"KELP"},
        {0x1003, L"ZUL", L"KELP", L"Lotus2"},
    };
    // Equal counts let the loop below index both arrays safely.
    ASSERT_EQ(std::size(m_FamilyInfo), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Four checks per row share this trace, so a failure names the row it came from.
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(m_FamilyInfo[i].code, expected[i].code);
        EXPECT_EQ(m_FamilyInfo[i].modelNumber, expected[i].number);
        EXPECT_EQ(m_FamilyInfo[i].modelName, expected[i].model);
        EXPECT_EQ(m_FamilyInfo[i].displayName, expected[i].display);
    }
}

// The expectations put the family in the low byte and the model in the high byte: (1, 2) gives
// 0x0201 and (3, 0x10) gives 0x1003.
TEST(Vocab, FamilyCodePutsTheFamilyByteLow)
{
    EXPECT_EQ(FamilyCode(1, 2), 0x0201);
    EXPECT_EQ(FamilyCode(3, 0x10), 0x1003);

    // A null `display` means FindFamilyInfo must return null. For example, {0x10, 0x03} builds
    // 0x0310, which is Lotus2's 0x1003 with its bytes swapped, and {3, 0x11} builds 0x1103, one
    // model past it.
    const struct {
        uint8_t family;
        uint8_t model;
        const wchar_t* display;  // null: no row
    } lookups[] = {
        {1, 2, L"TARVO"},
        {1, 3, L"TARVO-r"},
        {2, 1, L"Brisa"},
        {3, 0, L"KELP"},
        {3, 0x10, L"Lotus2"},
        // The byte order reversed, or a model that merely resembles one, is no row.
        {1, 1, nullptr},
        {0x02, 0x03, nullptr},
        {0, 0, nullptr},
        {3, 0x11, nullptr},
        {0x10, 0x03, nullptr},
    };
    for (const auto& l : lookups) {
        const FAMILY_PROP* row = FindFamilyInfo(FamilyCode(l.family, l.model));
        if (l.display == nullptr) {
            EXPECT_EQ(row, nullptr) << int(l.family) << "/" << int(l.model);
        } else {
            // ASSERT, because the next line dereferences `row`.
            ASSERT_NE(row, nullptr) << int(l.family) << "/" << int(l.model);
            EXPECT_EQ(row->displayName, l.display);
        }
    }
}

// DevTypeRow must return the row of the exact text or -1. Case, a trailing space, a prefix, the
// empty text and a family model name (TARVO) all give -1.
TEST(Vocab, DevTypeLookupIsByExactText)
{
    const struct {
        const wchar_t* text;
        int row;
    } cases[] = {
        {L"KALO", DEVTYPE_KALO},
        {L"PEN", DEVTYPE_PEN},
        {L"PENMOD", DEVTYPE_PENMOD},
        {L"LYRA", DEVTYPE_LYRA},
        {L"LYRAST", DEVTYPE_LYRAST},
        {L"LYRAII", DEVTYPE_LYRAII},
        {L"ZENHUB", DEVTYPE_ZENHUB},
        // Near misses must not match a neighbour.
        {L"lyrast", -1},
        {L"LYRAST ", -1},
        {L"PENMO", -1},
        {L"", -1},
        {L"TARVO", -1},
    };
    // PrintToString quotes the text, so a failure shows the trailing space of "LYRAST ".
    for (const auto& c : cases)
        EXPECT_EQ(DevTypeRow(c.text), c.row) << testing::PrintToString(std::wstring(c.text));
}

// DevTypeIsOneOf must be true only when the text is the pwcDevType text of one of the listed
// types. An empty list is expected to give false.
TEST(Vocab, DevTypeGroupsMatchByText)
{
    // The list's backing array lives as long as `pult`, so it stays valid for every call below.
    const std::initializer_list<VL_DEV_TYPE> pult = {DEVTYPE_PEN, DEVTYPE_PENMOD};
    EXPECT_TRUE(DevTypeIsOneOf(L"PEN", pult));
    EXPECT_TRUE(DevTypeIsOneOf(L"PENMOD", pult));
    EXPECT_FALSE(DevTypeIsOneOf(L"LYRA", pult));
    EXPECT_FALSE(DevTypeIsOneOf(L"", pult));
    EXPECT_FALSE(DevTypeIsOneOf(L"PEN", {}));
    // A row outside the table names nothing.
    EXPECT_FALSE(DevTypeIsOneOf(L"KALO", {static_cast<VL_DEV_TYPE>(DEVTYPE_COUNT)}));
}

// VlFindText must return the first row with exactly the given text. The empty text gives -1 even
// though pwcTrgPorts (rows 9 to 72) and pwcHwStatus (row 0) have empty rows.
TEST(Vocab, FindTextSkipsEmptyRows)
{
    EXPECT_EQ(VlFindText(pwcTrgPorts, L"Thunderbolt"), 6);
    EXPECT_EQ(VlFindText(pwcTrgPorts, L"DigiLink"), 7);  // first of a repeated run
    EXPECT_EQ(VlFindText(pwcTrgPorts, L""), -1);
    EXPECT_EQ(VlFindText(pwcHwStatus, L""), -1);
    // The pointer-and-count form with a null table must give -1 whatever the count.
    EXPECT_EQ(VlFindText(nullptr, 3, L"OK"), -1);
}

}  // namespace
