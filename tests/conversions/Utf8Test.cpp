/*
 * Pins the UTF-8 coding of CConversions against wide strings of UTF-16 units. Each well-formed row
 * decodes to its units through String2WString and Char2VlString, and encodes back byte for byte
 * through WString2String and VlString2Char. Ill-formed bytes decode to U+FFFD as the table lists
 * and re-encode to text that decodes the same. Invalid units, including lone surrogates and
 * elements beyond 16 bits, encode to U+FFFD. The remaining tests fix null input, embedded NULs and
 * a long mixed text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shared/CConversions.h"

namespace {

// R is U+FFFD in the expected unit lists, and kReplacementUtf8 is its three-byte UTF-8 form.
constexpr wchar_t R = 0xFFFD;
const std::string kReplacementUtf8 = "\xEF\xBF\xBD";

struct WellFormedCase {
    const char* name;
    std::string utf8;
    std::wstring units;
};

// The Bounds rows sit at the edges of each sequence length: 0x80 and 0x7FF for two bytes, 0x800
// and 0xFFFF for three. AroundSurrogates uses 0xD7FF and 0xE000, just outside the surrogate range.
// Code points above 0xFFFF come out as a high and a low surrogate.
const WellFormedCase kWellFormed[] = {
    {"Empty", "", L""},
    {"Ascii", "Velmar 5.8", L"Velmar 5.8"},
    {"Latin1",
     "Gr\xC3\xBC\xC3\x9F"
     "e",
     {L'G', L'r', 0xFC, 0xDF, L'e'}},
    {"TwoByteBounds", "\xC2\x80\xDF\xBF", {0x80, 0x7FF}},
    {"ThreeByteBounds", "\xE0\xA0\x80\xEF\xBF\xBF", {0x800, 0xFFFF}},
    {"AroundSurrogates", "\xED\x9F\xBF\xEE\x80\x80", {0xD7FF, 0xE000}},
    {"EuroAndCjk", "\xE2\x82\xAC\xE6\x97\xA5", {0x20AC, 0x65E5}},
    {"FirstNonBmp", "\xF0\x90\x80\x80", {0xD800, 0xDC00}},
    {"EmojiBetweenAscii",
     "a\xF0\x9F\x98\x80"
     "b",
     {L'a', 0xD83D, 0xDE00, L'b'}},
    {"LastCodePoint", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
    {"TwoNonBmpInARow", "\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xA7", {0xD83C, 0xDFB5, 0xD83C, 0xDFA7}},
};

class WellFormedText : public ::testing::TestWithParam<WellFormedCase> {};

TEST_P(WellFormedText, DecodesToUtf16UnitsAndEncodesBackUnchanged)
{
    const WellFormedCase& c = GetParam();
    EXPECT_EQ(CConversions::String2WString(c.utf8), c.units);
    EXPECT_EQ(CConversions::Char2VlString(c.utf8.c_str()), c.units);
    EXPECT_EQ(CConversions::WString2String(c.units), c.utf8);

    // The copy is heap memory owned by the caller, released with std::free below.
    char* pCopy = CConversions::VlString2Char(c.units);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(std::string(pCopy), c.utf8);
    std::free(pCopy);
}

INSTANTIATE_TEST_SUITE_P(Conversions, WellFormedText, ::testing::ValuesIn(kWellFormed),
                         [](const auto& info) { return std::string(info.param.name); });

// Each maximal ill-formed subpart becomes one U+FFFD and decoding resumes right after it, so a
// bad byte never swallows the valid character that follows.
struct IllFormedCase {
    const char* name;
    std::string utf8;
    std::wstring units;
};

// Some bytes can never start a sequence, such as C0, C1, F5, FE or FF. Some second bytes fall
// outside the lead's allowed range, as after ED for surrogates or after F4 above U+10FFFF. In both
// cases each byte becomes its own U+FFFD. A valid but cut-short prefix such as E2 82 collapses
// into one U+FFFD.
const IllFormedCase kIllFormed[] = {
    {"LoneContinuation", "\x80", {R}},
    {"ContinuationBetweenAscii",
     "a\xBF"
     "b",
     {L'a', R, L'b'}},
    {"OverlongNul", "\xC0\x80", {R, R}},
    {"OverlongTwoByte", "\xC1\xBF", {R, R}},
    {"OverlongThreeByte", "\xE0\x80\xAF", {R, R, R}},
    {"OverlongFourByte", "\xF0\x80\x80\xAF", {R, R, R, R}},
    {"TruncatedTwoByteAtEnd", "x\xC3", {L'x', R}},
    {"TruncatedThreeByteAtEnd", "\xE2\x82", {R}},
    {"TruncatedThreeByteBeforeAscii",
     "\xE2\x82"
     "A",
     {R, L'A'}},
    {"TruncatedFourByteAtEnd", "\xF0\x9F\x98", {R}},
    {"TruncatedFourByteBeforeValid", "\xF0\x9F\xC3\xA9", {R, 0xE9}},
    {"LeadFollowedByLead", "\xC3\xC3\xA9", {R, 0xE9}},
    {"EncodedHighSurrogate", "\xED\xA0\x80", {R, R, R}},
    {"EncodedLowSurrogate", "\xED\xBF\xBF", {R, R, R}},
    {"EncodedSurrogatePair", "\xED\xA0\xBD\xED\xB8\x80", {R, R, R, R, R, R}},
    {"AboveLastCodePoint", "\xF4\x90\x80\x80", {R, R, R, R}},
    {"LeadF5", "\xF5\x80\x80\x80", {R, R, R, R}},
    {"BytesFEFF", "\xFE\xFF", {R, R}},
    {"FiveByteForm", "\xF8\x88\x80\x80\x80", {R, R, R, R, R}},
};

class IllFormedText : public ::testing::TestWithParam<IllFormedCase> {};

TEST_P(IllFormedText, BecomesReplacementCharactersWithoutThrowing)
{
    const IllFormedCase& c = GetParam();
    EXPECT_EQ(CConversions::String2WString(c.utf8), c.units);
    EXPECT_EQ(CConversions::Char2VlString(c.utf8.c_str()), c.units);

    // Whatever came in, what goes out again is well-formed and round-trips.
    const std::string reEncoded = CConversions::WString2String(CConversions::String2WString(c.utf8));
    EXPECT_EQ(CConversions::String2WString(reEncoded), c.units);
}

INSTANTIATE_TEST_SUITE_P(Conversions, IllFormedText, ::testing::ValuesIn(kIllFormed),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadUnitsCase {
    const char* name;
    std::wstring units;
    std::string utf8;
};

// In HighHighLow, the first high surrogate has no low after it and becomes U+FFFD, while the
// second pairs with 0xDE00 into one four-byte sequence. An element above 0xFFFF is replaced even
// when it holds a valid code point.
const BadUnitsCase kBadUnits[] = {
    {"LoneHigh", {0xD800}, kReplacementUtf8},
    {"LoneLow", {0xDC00}, kReplacementUtf8},
    {"HighThenAscii", {0xD83D, L'a'}, kReplacementUtf8 + "a"},
    {"HighAtEnd", {L'a', 0xD83D}, "a" + kReplacementUtf8},
    {"PairReversed", {0xDE00, 0xD83D}, kReplacementUtf8 + kReplacementUtf8},
    {"HighHighLow", {0xD83D, 0xD83D, 0xDE00}, kReplacementUtf8 + "\xF0\x9F\x98\x80"},
    {"WholeCodePointInOneElement", {static_cast<wchar_t>(0x1F600)}, kReplacementUtf8},
    {"BeyondUnicode", {static_cast<wchar_t>(0x110000)}, kReplacementUtf8},
    {"NegativeElement", {static_cast<wchar_t>(-1)}, kReplacementUtf8},
    // A negative element must not wrap into the surrogate range and pair with what follows.
    {"NegativeThenLow",
     {static_cast<wchar_t>(-0x10000 + 0xD800), 0xDC00},
     kReplacementUtf8 + kReplacementUtf8},
};

class InvalidWideUnits : public ::testing::TestWithParam<BadUnitsCase> {};

TEST_P(InvalidWideUnits, BecomeReplacementCharacters)
{
    const BadUnitsCase& c = GetParam();
    EXPECT_EQ(CConversions::WString2String(c.units), c.utf8);
    char* pCopy = CConversions::VlString2Char(c.units);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(std::string(pCopy), c.utf8);
    std::free(pCopy);
}

INSTANTIATE_TEST_SUITE_P(Conversions, InvalidWideUnits, ::testing::ValuesIn(kBadUnits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Conversions, NonBmpCharacterTakesTwoElements)
{
    // Three characters, one of them beyond the BMP: four elements, one per surrogate.
    const std::wstring units = CConversions::Char2VlString(
        "A\xF0\x9D\x84\x9E"
        "B");
    EXPECT_EQ(units.size(), 4u);
}

TEST(Conversions, Char2VlStringOfNullIsEmpty)
{
    // A null pointer gives an empty string rather than failing.
    EXPECT_TRUE(CConversions::Char2VlString(nullptr).empty());
}

TEST(Conversions, String2WStringKeepsEmbeddedNulButChar2VlStringStopsThere)
{
    // The length 3 keeps the NUL inside. String2WString and WString2String go by size, while
    // Char2VlString reads a C string and stops at the NUL.
    const std::string text("a\0b", 3);
    EXPECT_EQ(CConversions::String2WString(text), std::wstring(L"a\0b", 3));
    EXPECT_EQ(CConversions::Char2VlString(text.c_str()), L"a");
    EXPECT_EQ(CConversions::WString2String(std::wstring(L"a\0b", 3)), text);
}

TEST(Conversions, LongMixedTextRoundTrips)
{
    std::string utf8;
    for (int i = 0; i < 2000; ++i)
        utf8 += "x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::wstring units = CConversions::String2WString(utf8);
    EXPECT_EQ(units.size(), 2000u * 5);
    EXPECT_EQ(CConversions::WString2String(units), utf8);
}

}  // namespace
