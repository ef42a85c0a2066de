/*
 * Table-driven tests for three input validators and for the string bridges between wide strings
 * and QString. Each formatter's static IsPartialStringValid is checked against named texts, where
 * the name becomes the gtest case suffix. A line-edit test then shows that the same rules decide
 * which keystrokes a field keeps. The bridge cases convert both ways and compare the result with
 * the route through UTF-8 and the shared conversions.
 */
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTest>

#include "app/ui/services/StringBridges.h"
#include "app/ui/services/TextFormatters.h"
#include "shared/CConversions.h"

namespace {

// One named text and whether the validator must accept it. pcName doubles as the test-name suffix,
// so it has to stay a valid identifier.
struct SFormatCase {
    const char* pcName;
    const char16_t* pText;
    bool bAccepted;
};

// Gives gtest the case name to print in failure messages, instead of the raw bytes of the struct.
void PrintTo(const SFormatCase& c, std::ostream* pOut)
{
    *pOut << c.pcName;
}

class UIntFormatterCases : public ::testing::TestWithParam<SFormatCase> {};

// Each parameter runs this test once against a single text.
TEST_P(UIntFormatterCases, AcceptsOnlyPositive32BitIntegers)
{
    const SFormatCase& c = GetParam();
    EXPECT_EQ(SimpleUIntFormatter::IsPartialStringValid(QString::fromUtf16(c.pText)), c.bAccepted);
}

// Empty text counts as valid because it is a partial entry. Zero is refused while "007" passes.
// 2147483647 is the largest value accepted, and one more is refused. Surrounding spaces and a
// leading plus pass; inner spaces and a full-width digit do not.
INSTANTIATE_TEST_SUITE_P(
    Texts, UIntFormatterCases,
    ::testing::Values(SFormatCase{"Twelve", u"12", true}, SFormatCase{"Zero", u"0", false},
                      SFormatCase{"LeadingZeros", u"007", true}, SFormatCase{"DigitThenLetter", u"1a", false},
                      SFormatCase{"Empty", u"", true}, SFormatCase{"Negative", u"-3", false},
                      SFormatCase{"LeadingMinusAlone", u"-", false}, SFormatCase{"PlusSign", u"+5", true},
                      SFormatCase{"DecimalPoint", u"1.5", false}, SFormatCase{"LeadingSpace", u"  42", true},
                      SFormatCase{"TrailingSpace", u"42 ", true}, SFormatCase{"SpaceInside", u"4 2", false},
                      SFormatCase{"Int32Max", u"2147483647", true},
                      SFormatCase{"BeyondInt32", u"2147483648", false},
                      SFormatCase{"FarBeyondInt32", u"99999999999999999999", false},
                      SFormatCase{"FullWidthDigit", u"\uFF11", false}),
    [](const auto& info) { return std::string(info.param.pcName); });

class FloatFormatterCases : public ::testing::TestWithParam<SFormatCase> {};

// Each parameter runs this test once against a single text.
TEST_P(FloatFormatterCases, AcceptsNumbersAndLoneSigns)
{
    const SFormatCase& c = GetParam();
    EXPECT_EQ(SimpleFloatFormatter::IsPartialStringValid(QString::fromUtf16(c.pText)), c.bAccepted);
}

// Accepted texts include states a user passes through while typing: a lone sign, "1." and ".5".
// Forms that cannot yet hold a digit, such as ".", "-." and "1e", are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, FloatFormatterCases,
    ::testing::Values(
        SFormatCase{"LoneMinus", u"-", true}, SFormatCase{"LonePlus", u"+", true},
        SFormatCase{"MinusOneAndAHalf", u"-1.5", true}, SFormatCase{"Exponent", u"2.5e3", true},
        SFormatCase{"NegativeExponent", u"1E-4", true}, SFormatCase{"NumberThenLetter", u"3.2x", false},
        SFormatCase{"Empty", u"", true}, SFormatCase{"TrailingPointWhileTyping", u"1.", true},
        SFormatCase{"LeadingPoint", u".5", true}, SFormatCase{"LonePoint", u".", false},
        SFormatCase{"SignThenPoint", u"-.", false}, SFormatCase{"BareExponentLetter", u"1e", false},
        SFormatCase{"TwoPoints", u"1.2.3", false}, SFormatCase{"DecimalComma", u"1,5", false},
        SFormatCase{"SurroundingSpace", u" 7.25 ", true}, SFormatCase{"DoubleSign", u"--1", false}),
    [](const auto& info) { return std::string(info.param.pcName); });

class AsciiFormatterCases : public ::testing::TestWithParam<SFormatCase> {};

// Each parameter runs this test once against a single text.
TEST_P(AsciiFormatterCases, RefusesAnythingAbove127)
{
    const SFormatCase& c = GetParam();
    EXPECT_EQ(ASCIIFormatter::IsPartialStringValid(QString::fromUtf16(c.pText)), c.bAccepted);
}

// The limit is exactly 127: U+007F passes and U+00A0 is refused. A character beyond U+FFFF arrives
// as a surrogate pair and is refused too.
INSTANTIATE_TEST_SUITE_P(Texts, AsciiFormatterCases,
                         ::testing::Values(SFormatCase{"Plain", u"Studio A-1", true},
                                           SFormatCase{"Empty", u"", true},
                                           SFormatCase{"AccentedLetter", u"Caf\u00E9", false},
                                           SFormatCase{"Delete127", u"a\u007F", true},
                                           SFormatCase{"Latin1Space", u"a\u00A0", false},
                                           SFormatCase{"NonBmp", u"x\U0001F3B5", false}),
                         [](const auto& info) { return std::string(info.param.pcName); });

// The validators are what line edits consult: a refused keystroke must leave the field as it was.
TEST(TextFormattersInField, RefusedKeystrokeLeavesFieldUnchanged)
{
    // Attaching the validator makes the line edit drop any keystroke that would leave the text
    // invalid.
    QLineEdit edit;
    SimpleUIntFormatter formatter;
    edit.setValidator(&formatter);
    QTest::keyClicks(&edit, "12");
    // "12a" would be invalid, so the "a" is dropped and "12" stays.
    QTest::keyClicks(&edit, "a");
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    edit.clear();
    // "0" alone is refused, so the cleared field stays empty.
    QTest::keyClicks(&edit, "0");
    EXPECT_EQ(edit.text(), QString());

    QLineEdit floatEdit;
    SimpleFloatFormatter floatFormatter;
    floatEdit.setValidator(&floatFormatter);
    // Each character is validated as it is typed: "-", "-1", "-1." and "-1.5" pass, and the final
    // "x" is dropped.
    QTest::keyClicks(&floatEdit, "-1.5x");
    EXPECT_EQ(floatEdit.text(), QStringLiteral("-1.5"));
}

// wide holds the UTF-16 code units of the text, and pExpected holds the same text as a QString
// literal.
struct SBridgeCase {
    const char* pcName;
    std::wstring wide;
    const char16_t* pExpected;
};

// Gives gtest the case name to print in failure messages, instead of the raw struct.
void PrintTo(const SBridgeCase& c, std::ostream* pOut)
{
    *pOut << c.pcName;
}

class StringBridgeCases : public ::testing::TestWithParam<SBridgeCase> {};

// Wide texts carry UTF-16 units: a character beyond U+FFFF is a surrogate pair, which a UCS-4
// reading (fromStdWString on Linux) would garble.
TEST_P(StringBridgeCases, WideAndQStringRoundTripAndAgreeWithUtf8Path)
{
    const SBridgeCase& c = GetParam();
    const QString expected = QString::fromUtf16(c.pExpected);
    // Wide to QString must read the units as UTF-16.
    EXPECT_EQ(VlString2QString(c.wide), expected);
    std::wstring back;
    // QString2VlString returns a reference to the string it filled, which the address comparison
    // confirms.
    EXPECT_EQ(&QString2VlString(back, expected), &back);
    EXPECT_EQ(back, c.wide);
    // The UTF-8 road through the shared conversions gives the same texts.
    EXPECT_EQ(Utf8String2QString(CConversions::WString2String(c.wide)), expected);
    EXPECT_EQ(CConversions::String2WString(QString2Utf8String(expected)), c.wide);
}

// LatinAccents and Cjk are built from code units. In SurrogatePair, 0xD83C 0xDFB5 is the UTF-16
// pair for U+1F3B5. EmbeddedLineFeeds checks that repeated line feeds survive each way.
INSTANTIATE_TEST_SUITE_P(
    Texts, StringBridgeCases,
    ::testing::Values(SBridgeCase{"Empty", L"", u""}, SBridgeCase{"Ascii", L"Studio A", u"Studio A"},
                      SBridgeCase{"LatinAccents", {0x00C9, 0x010D, L'e'}, u"\u00C9\u010De"},
                      SBridgeCase{"Cjk", {0x97F3, 0x6A02}, u"\u97F3\u6A02"},
                      SBridgeCase{"SurrogatePair", {L'a', 0xD83C, 0xDFB5}, u"a\U0001F3B5"},
                      SBridgeCase{"EmbeddedLineFeeds", L"a\n\nb", u"a\n\nb"}),
    [](const auto& info) { return std::string(info.param.pcName); });

}  // namespace
