// The channel table carries a profile's channels from one unit to another: a wrong kind or a
// counter that does not run on across cards maps speakers to the wrong outputs.
#include <gtest/gtest.h>

#include "tests/profile/ProfileTestSupport.h"

namespace {

// Checks CProfileManager::BuildChannelTable against a list of units: each case gives a unit type
// and the boards in its slots, and lists spans of channels with the in kind, out kind and first
// number they must get. The parameterised test walks every channel below UNIT_CHANNELS, builds the
// expected entry from the spans that cover it and compares it with the built table, so channels in
// no span must come back all zero. CaseName passes each case's name through as the test name, so a
// failure is reported under that name.
struct SPAN {
    uint32_t first;
    uint32_t last;
    uint32_t inKind;
    uint32_t outKind;
    uint32_t firstNumber;  // numbers run on by one per channel
};

struct TABLE_CASE {
    const char* name;
    std::wstring type;
    std::vector<SUnitBoard> boards;
    std::vector<SPAN> spans;  // everything else is {0, 0, 0}
};

// Used as the name generator of the instantiation below, so every case name must be a valid test
// name.
std::string CaseName(const testing::TestParamInfo<TABLE_CASE>& info)
{
    return info.param.name;
}

class ChannelTable : public testing::TestWithParam<TABLE_CASE> {};

TEST_P(ChannelTable, DescribesEveryChannel)
{
    const TABLE_CASE& tc = GetParam();
    auto t = CProfileManager::BuildChannelTable(tc.type, tc.boards);
    ASSERT_TRUE(t);
    // Walks the whole table, not only the spans, so a stray value outside any span also fails.
    for (uint32_t c = 0; c < CProfileManager::UNIT_CHANNELS; ++c) {
        // Starts all zero; if spans overlapped, the last one listed would win, since the loop
        // keeps overwriting want. Example: span {1024, 1087, 15, 15, 64} gives channel 1030 the
        // number 64 + (1030 - 1024) = 70.
        UNIT_CHANNEL want{};
        for (const SPAN& s : tc.spans)
            if (c >= s.first && c <= s.last)
                want = {s.inKind, s.outKind, s.firstNumber + (c - s.first)};
        // Stops at the first wrong channel and prints what the table holds there.
        ASSERT_EQ(t[c], want) << "channel " << c << ": got {" << t[c].inKind << ", " << t[c].outKind << ", "
                              << t[c].number << "}";
    }
}

const TABLE_CASE kCases[] = {
    {"KaloMadiInSlot7_SecondHalfContinuesTheCounter",
     L"KALO",
     {Board(7, BOARD_MADI)},
     {{0, 63, 15, 15, 0}, {1024, 1087, 15, 15, 64}}},
    {"KaloAdMicInSlot8_OnlyFirstEightChannels", L"KALO", {Board(8, BOARD_AD_MIC)}, {{64, 71, 1, 0, 0}}},
    {"TwoDaCards_OneContinuousNumbering",
     L"KALO",
     {Board(7, BOARD_DA), Board(9, BOARD_DA_STANDARD)},
     {{0, 7, 0, 4, 0}, {128, 135, 0, 4, 8}}},
    {"KaloMainBoard_Spans",
     L"MIRA",
     {Board(0, BOARD_MAIN_KALO)},
     {{512, 527, 8, 8, 0}, {528, 591, 11, 11, 0}, {592, 655, 13, 13, 0}, {912, 975, 16, 16, 0}}},
    {"SecondKaloMainBoard_WithoutDigiLinkPorts",
     L"KALO",
     {Board(0, BOARD_MAIN_KALO2)},
     {{512, 527, 8, 8, 0}, {592, 655, 13, 13, 0}, {912, 975, 16, 16, 0}}},
    {"LyraStThunderboltInSlot1", L"LYRAST", {Board(1, BOARD_THUNDERBOLT)}, {{512, 575, 18, 18, 0}}},
    {"LyraStMainBoard_Spans",
     L"LYRAST",
     {Board(0, BOARD_MAIN_LYRAST)},
     {{0, 1, 3, 5, 0},
      {2, 17, 1, 4, 0},
      {18, 21, 0, 6, 0},
      {32, 47, 10, 10, 0},
      {128, 191, 11, 11, 0},
      {256, 319, 16, 16, 0}}},
    {"SabaAnalogBaseBoardsAndSfp",
     L"SABA",
     {Board(7, BOARD_ANALOG_BASE), Board(8, BOARD_ANALOG_BASE), Board(1, BOARD_SFP)},
     {{0, 1, 3, 5, 0},
      {2, 3, 0, 5, 2},
      {4, 7, 0, 6, 0},
      {128, 129, 3, 5, 4},
      {130, 131, 0, 5, 6},
      {132, 135, 0, 6, 4},
      {1024, 1279, 14, 14, 0}}},
    {"SabaAesHpBaseAndAesCard_ShareTheAesCounter",
     L"VOLHUB",
     {Board(7, BOARD_AES_HP_BASE), Board(8, BOARD_AES_EBU)},
     {{0, 3, 0, 6, 0}, {64, 79, 0, 9, 0}, {128, 143, 9, 9, 16}}},
    {"SabaDigiLinkSkipsBit5_AndLyraIIMain",
     L"LYRAII",
     {Board(0, BOARD_MAIN_LYRAII), Board(14, BOARD_DIGILINK)},
     {{896, 927, 12, 12, 0},
      {960, 991, 12, 12, 32},
      {1280, 1535, 16, 16, 0},
      {1536, 1599, 13, 13, 0},
      {1856, 1919, 11, 11, 0},
      {1936, 1937, 19, 0, 0}}},
    {"SabaMain_Spans",
     L"ZENHUB",
     {Board(0, BOARD_MAIN_SABA)},
     {{1280, 1535, 16, 16, 0}, {1536, 1599, 13, 13, 0}, {1920, 1935, 10, 10, 0}, {1936, 1937, 19, 0, 0}}},
    {"Pen_AllZero", L"PEN", {Board(0, BOARD_MAIN_KALO), Board(7, BOARD_MADI)}, {}},
    {"NoBoards_AllZero", L"KALO", {}, {}},
    {"UnknownMainBoard_AllZeroOutsideCards",
     L"KALO",
     {{L"9999999", 0, 1}, Board(7, BOARD_SDI)},
     {{0, 31, 7, 7, 0}}},
    {"ShortPartNumber_NoCard", L"KALO", {{L"740050", 7, 1}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Units, ChannelTable, testing::ValuesIn(kCases), CaseName);

}  // namespace
