#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "tests/unit_codec/CodecTestUtil.h"
#include "unit/codec/TextNarrow.h"

namespace {

struct NARROW {
    const char* name;
    std::wstring text;
    unsigned maxChars;
    std::string bytes;
};

// Test names carry the case; print only that.
void PrintTo(const NARROW& c, std::ostream* os)
{
    *os << c.name;
}

const NARROW kNarrow[] = {
    {"Ascii", L"Studio A", 16, "Studio A"},
    {"Latin1_KeepsValue", L"Caf\u00e9 \u00ff", 16, "Caf\xe9 \xff"},
    {"CCaron_NotCarriageReturn", L"\u010d", 16, "?"},
    {"ICBreve_NotComma", L"A\u012cB", 16, "A?B"},
    {"HBar_NotApostrophe", L"\u0127", 16, "?"},
    {"Euro", L"5\u20ac", 16, "5?"},
    {"SurrogatePair_OneCharacter", std::wstring{L'a', wchar_t(0xD83D), wchar_t(0xDE00), L'b'}, 16, "a?b"},
    {"LoneHighSurrogate", std::wstring{wchar_t(0xD800), L'x'}, 16, "?x"},
    {"LoneLowSurrogate", std::wstring{wchar_t(0xDC00)}, 16, "?"},
    {"CutToMaxChars", L"ABCDEFGHIJKLMNOPQ", 15, "ABCDEFGHIJKLMNO"},
    {"CutCountsNarrowedCharacters", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00), L'b', L'c'}, 2, "?b"},
    {"Empty", L"", 16, ""},
    {"ZeroMax", L"abc", 0, ""},
};

class TextNarrowCases : public ::testing::TestWithParam<NARROW> {};

TEST_P(TextNarrowCases, NarrowsToLatin1OrQuestionMark)
{
    const NARROW& c = GetParam();
    char out[64];
    std::memset(out, 0x55, sizeof out);
    const unsigned n = VlNarrowText(out, c.maxChars, c.text);
    EXPECT_EQ(std::string(out, n), c.bytes);
    EXPECT_EQ(out[n], '\0');
    EXPECT_EQ(out[n + 1], 0x55) << "nothing written past the NUL";
}

INSTANTIATE_TEST_SUITE_P(Texts, TextNarrowCases, ::testing::ValuesIn(kNarrow),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextNarrow, NullOut_WritesNothing)
{
    EXPECT_EQ(VlNarrowText(nullptr, 10, L"abc"), 0u);
}

// What a unit keeps of a text: the sent bytes after the cut, the ones the encoder leaves out gone.
TEST(TextNarrow, SentText_IsWhatTheEncoderSendsAfterTheCut)
{
    const struct {
        std::wstring text;
        unsigned maxChars;
        std::wstring sent;
    } aCases[] = {
        {L"B\u00fchne S\u00fcd \u20ac", 16, L"B\u00fchne S\u00fcd ?"},
        {L"Rock 'n' Roll, Left", 16, L"Rock n Roll L"},
        {std::wstring{L'a', wchar_t(0xD83D), wchar_t(0xDE00), L'\r', L'\x7f', L'b'}, 16, L"a?b"},
        {L"ABCDEFGHIJKLMNOPQ", 15, L"ABCDEFGHIJKLMNO"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(VlSentText(c.text, c.maxChars), c.sent);
}

TEST(TextNarrow, NameWithInjection_CannotEscapeTheMessage)
{
    // A unit name whose characters narrow to CR, comma and apostrophe in their low byte, plus
    // real ones: the sent message stays one message with one text field.
    char name[17];
    VlNarrowText(name, 16, L"A\u010d%sclear,'\u012c\u0127Z");
    CTRIProtIF codec;
    tsROBMsg msg = RequestRecord(TRI_SDEVID, 0x00);
    msg.SetI(14, 3);
    msg.SetS(18, 17, name);
    EXPECT_EQ(EncodeToString(codec, msg), "%sdevid,3,'A?%sclear??Z'\r");
}

}  // namespace
