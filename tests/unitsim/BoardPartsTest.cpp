// The one board part-number table: every reader tells boards apart by the first seven
// characters of a unit's "Type" text.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shared/BoardParts.h"

namespace {

// Checks the board part-number table and its lookups. BoardKindOfType maps a narrow or wide Type
// text to a board kind by its first kBoardPartLength characters, so trailing suffixes are ignored,
// while a shorter or unknown number gives BOARD_NONE. The tests also pin how many part numbers
// share the front-panel and Thunderbolt kinds, how many rows are main boards, the description
// texts with their line variants, and the main board DefaultMainBoard chooses for each device
// type.
TEST(BoardParts, EveryKindIsRecognisedByItsNumberWithOrWithoutASuffix)
{
    // BOARD_NONE is skipped, so every real kind is checked.
    for (uint32_t k = BOARD_NONE + 1; k < BOARD_KIND_COUNT; ++k) {
        const VL_BOARD_KIND kind = static_cast<VL_BOARD_KIND>(k);
        const std::string part = BoardPart(kind);
        ASSERT_EQ(part.size(), kBoardPartLength) << k;
        EXPECT_EQ(BoardKindOfType(std::string_view(part)), kind);
        EXPECT_EQ(BoardKindOfType(std::string_view(part + "-03 rev B")), kind);
        EXPECT_EQ(BoardKindOfType(std::wstring_view(BoardPartW(kind))), kind);
        // A six-character prefix of a valid number is not enough to match.
        EXPECT_EQ(BoardKindOfType(std::string_view(part.substr(0, 6))), BOARD_NONE);
        EXPECT_NE(std::wstring(BoardDescription(kind)), L"");
    }
    EXPECT_EQ(BoardKindOfType(std::string_view("0000000")), BOARD_NONE);
    // The Dante module's part number is not a board kind.
    EXPECT_EQ(BoardKindOfType(std::string_view(kDanteModulePart)), BOARD_NONE);
}

TEST(BoardParts, KindsWithSeveralNumbersAreOneKind)
{
    std::set<std::string> front, thunderbolt;
    // A kind may own several rows, so distinct part numbers are gathered per kind.
    for (const VL_BOARD_PART& row : m_aBoardParts) {
        if (row.kind == BOARD_FRONT_PANEL)
            front.insert(row.part);
        if (row.kind == BOARD_THUNDERBOLT)
            thunderbolt.insert(row.part);
    }
    EXPECT_EQ(front.size(), 6u);
    EXPECT_EQ(thunderbolt.size(), 2u);
    int mains = 0;
    for (const VL_BOARD_PART& row : m_aBoardParts)
        mains += BoardIsMain(row.kind) ? 1 : 0;
    // This counts rows, not kinds, so a main-board kind with two part numbers counts twice.
    EXPECT_EQ(mains, 7);
}

TEST(BoardParts, DescriptionsAndLineVariants)
{
    EXPECT_EQ(std::wstring(BoardDescription(BOARD_AD_MIC)), L"AD Mic Card");
    // The second argument selects the line variant. The DA card has no variant and keeps its text,
    // and BOARD_NONE always describes as empty.
    EXPECT_EQ(std::wstring(BoardDescription(BOARD_AD_MIC, true)), L"AD Line Card");
    EXPECT_EQ(std::wstring(BoardDescription(BOARD_AD_2CH_MIC, true)), L"AD 2 Ch Line Card");
    EXPECT_EQ(std::wstring(BoardDescription(BOARD_DA, true)), L"DA Card");
    EXPECT_EQ(std::wstring(BoardDescription(BOARD_MAIN_LYRAST)), L"Main Board");
    EXPECT_EQ(std::wstring(BoardDescription(BOARD_NONE)), L"");
}

struct SDefaultCase {
    const char* devType;
    VL_BOARD_KIND main;
};

TEST(BoardParts, DefaultMainBoardPerFamily)
{
    // The device type must match as a whole word: "KAL" and "KALOX" give BOARD_NONE while "KALO"
    // does not. Several families share one main board.
    const SDefaultCase cases[] = {
        {"KALO", BOARD_MAIN_KALO},     {"LYRA", BOARD_MAIN_KALO},   {"QUAS", BOARD_MAIN_KALO},
        {"SABA", BOARD_MAIN_SABA},     {"ZENHUB", BOARD_MAIN_SABA}, {"LYRAII", BOARD_MAIN_LYRAII},
        {"LYRAST", BOARD_MAIN_LYRAST}, {"PEN", BOARD_NONE},         {"KAL", BOARD_NONE},
        {"KALOX", BOARD_NONE},
    };
    for (const SDefaultCase& c : cases) {
        EXPECT_EQ(DefaultMainBoard(std::string_view(c.devType)), c.main) << c.devType;
        const std::string narrow = c.devType;
        // Each char is widened unit by unit, which is enough for these ASCII names.
        const std::wstring wide(narrow.begin(), narrow.end());
        EXPECT_EQ(DefaultMainBoard(std::wstring_view(wide)), c.main) << c.devType;
    }
}

}  // namespace
