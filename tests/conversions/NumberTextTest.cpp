/*
 * Pins the text forms of CConversions numbers. Float2String writes one decimal, rounding the exact
 * binary value half to even as printf's %.1f does in the C locale. Int2String truncates toward
 * zero and clamps outside the 32-bit range. String2Float accepts only plain signed decimals and
 * writes nothing when it refuses. A fixture puts the process under a German locale, compiling one
 * with localedef if none is installed, to show that none of these conversions follows the locale's
 * decimal comma.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <locale.h>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "shared/CConversions.h"

namespace {

std::string Float2Text(float value)
{
    // The buffer must hold the longest result: 42 characters for -FLT_MAX plus the terminator.
    char acText[CConversions::NUMBER_TEXT_SIZE];
    EXPECT_TRUE(CConversions::Float2String(value, acText));
    return acText;
}

// Takes a float so the cases can hand fractions, values beyond the 32-bit range, infinity and NaN
// to Int2String.
std::string Int2Text(float value)
{
    char acText[CConversions::NUMBER_TEXT_SIZE];
    EXPECT_TRUE(CConversions::Int2String(value, acText));
    return acText;
}

struct FloatTextCase {
    const char* name;
    float value;
    const char* text;
};

// Rounding goes by the stored binary value: 0.05f lies just above the half and rounds up, while
// 0.35f lies just below and rounds down. The exact ties 0.25 and 0.75 go to the even digit, giving
// 0.2 and 0.8. A negative value keeps its minus even when it rounds to zero.
const FloatTextCase kFloatTexts[] = {
    {"RoundsUp", 2.26f, "2.3"},
    {"SmallNegativeKeepsSign", -0.04f, "-0.0"},
    {"Zero", 0.0f, "0.0"},
    {"NegativeZero", -0.0f, "-0.0"},
    {"BinaryValueJustAboveHalf", 0.05f, "0.1"},  // 0.0500000007...
    {"BinaryValueJustBelowHalf", 0.35f, "0.3"},  // 0.3499999940...
    {"ExactTieToEven", 0.25f, "0.2"},
    {"ExactTieToEvenUp", 0.75f, "0.8"},
    {"Gain", -12.5f, "-12.5"},
    {"Large", 1e6f, "1000000.0"},
    {"MostNegative", -FLT_MAX, "-340282346638528859811704183484516925440.0"},
    {"Infinity", std::numeric_limits<float>::infinity(), "inf"},
};

class FloatText : public ::testing::TestWithParam<FloatTextCase> {};

TEST_P(FloatText, WritesOneDecimal)
{
    EXPECT_EQ(Float2Text(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Conversions, FloatText, ::testing::ValuesIn(kFloatTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// printf under the C locale, whatever the process locale is (QCoreApplication adopts the
// environment's).
std::string PrintfInCLocale(float value)
{
    // Only this thread switches to a fresh C locale, so the reference keeps a point even when the
    // process locale uses a comma. The previous thread locale is restored before the new one is
    // freed.
    locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    locale_t previous = uselocale(cLocale);
    char acText[128];
    // Widening float to double is exact, so printf rounds the same binary value Float2String sees.
    std::snprintf(acText, sizeof(acText), "%.1f", static_cast<double>(value));
    uselocale(previous);
    freelocale(cLocale);
    return acText;
}

TEST(Conversions, Float2StringAgreesWithPrintfInTheCLocale)
{
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> exponent(-20, 40);
    std::uniform_real_distribution<float> mantissa(-10.0f, 10.0f);
    for (int i = 0; i < 5000; ++i) {
        // The mantissa is scaled by two to the powers -23 up to 37, so values run from tiny
        // fractions to about 1.4e12. Dividing by 8 only shifts the binary exponent and adds no
        // rounding of its own.
        const float value = std::ldexp(mantissa(rng), exponent(rng)) / 8.0f;
        ASSERT_EQ(Float2Text(value), PrintfInCLocale(value)) << "value " << value;
    }
}

TEST(Conversions, Float2StringWritesNoMoreThanTheLongestResult)
{
    char acText[64];
    // Filling with X makes any byte written past the terminator visible.
    std::memset(acText, 'X', sizeof(acText));
    CConversions::Float2String(-FLT_MAX, acText);
    // The 42 characters are the minus, 39 integer digits, the point and one decimal. The
    // terminator takes index 42, so from index 43 on every byte must still be X.
    EXPECT_EQ(std::strlen(acText), 42u);
    for (size_t i = 43; i < sizeof(acText); ++i)
        ASSERT_EQ(acText[i], 'X') << "byte " << i;
}

struct IntTextCase {
    const char* name;
    float value;
    const char* text;
};

// Int2String truncates toward zero and writes no negative zero: -0.5 gives 0 where Float2String
// gives -0.0. 2147483520 is the largest float below two to the 31 and still converts exactly.
const IntTextCase kIntTexts[] = {
    {"NegativeTruncatesTowardZero", -1.9f, "-1"},
    {"PositiveTruncatesTowardZero", 1.9f, "1"},
    {"NegativeHalfIsPlainZero", -0.5f, "0"},
    {"Id", 34.0f, "34"},
    {"LargestFloatBelowTwoPow31", 2147483520.0f, "2147483520"},
    {"MostNegativeInt", -2147483648.0f, "-2147483648"},
    // Beyond the 32-bit range a plain cast is undefined: these are clamped.
    {"AboveRangeClamps", 3e9f, "2147483647"},
    {"BelowRangeClamps", -3e9f, "-2147483648"},
    {"InfinityClamps", std::numeric_limits<float>::infinity(), "2147483647"},
    {"NanWritesZero", std::numeric_limits<float>::quiet_NaN(), "0"},
};

class IntText : public ::testing::TestWithParam<IntTextCase> {};

TEST_P(IntText, WritesTruncatedInteger)
{
    EXPECT_EQ(Int2Text(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Conversions, IntText, ::testing::ValuesIn(kIntTexts),
                         [](const auto& info) { return std::string(info.param.name); });

struct ParseCase {
    const char* name;
    const char* text;
    bool ok;
    float value;  // when ok
};

// Accepted are an optional single sign, digits and at most one point, with the digits on either
// side optional, so '.5', '7.' and even a lone '+' parse. Exponents, spaces, commas, hex, nan, inf
// and non-ASCII bytes are refused.
const ParseCase kParses[] = {
    {"Plain", "12.5", true, 12.5f},
    {"NegativeFraction", "-0.25", true, -0.25f},
    {"NoLeadingDigit", ".5", true, 0.5f},
    {"TrailingPoint", "7.", true, 7.0f},
    {"ExplicitPlus", "+3.75", true, 3.75f},
    {"LoneplusIsZero", "+", true, 0.0f},
    {"Integer", "-12", true, -12.0f},
    {"LeadingZeros", "007.50", true, 7.5f},
    {"Tenth", "0.1", true, 0.1f},
    {"Empty", "", false, 0},
    {"TwoPoints", "1.2.3", false, 0},
    {"Exponent", "1e3", false, 0},
    {"LeadingSpace", " 1", false, 0},
    {"TrailingSpace", "1 ", false, 0},
    {"DecimalComma", "2,5", false, 0},
    {"DoubleSign", "--1", false, 0},
    {"MixedSigns", "+-1", false, 0},
    {"SignInside", "1-", false, 0},
    {"Hex", "0x10", false, 0},
    {"Slash", "1/2", false, 0},
    {"NonAsciiByte", "1\xC2\xB2", false, 0},
    {"Nan", "nan", false, 0},
    {"Inf", "inf", false, 0},
    {"InvalidBeforeSecondPoint", "a.1.", false, 0},
};

class ParseFloat : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseFloat, AcceptsOnlyStrictDecimals)
{
    const ParseCase& c = GetParam();
    // 99.0 shows that a refused parse writes nothing to the output.
    const float kUntouched = 99.0f;
    float value = kUntouched;
    EXPECT_EQ(CConversions::String2Float(c.text, &value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : kUntouched);
}

INSTANTIATE_TEST_SUITE_P(Conversions, ParseFloat, ::testing::ValuesIn(kParses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Conversions, LoneMinusIsNegativeZero)
{
    float value = 1.0f;
    ASSERT_TRUE(CConversions::String2Float("-", &value));
    EXPECT_EQ(value, 0.0f);
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so signbit checks that the lone minus kept its sign.
    EXPECT_TRUE(std::signbit(value));
}

TEST(Conversions, String2FloatRefusesNullArguments)
{
    float value = 1.0f;
    EXPECT_FALSE(CConversions::String2Float(nullptr, &value));
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(CConversions::String2Float("1", nullptr));
}

TEST(Conversions, String2FloatVstParsesOnlyWithContext)
{
    int context = 0;
    float value = 5.0f;
    // Without a context String2FloatVst answers false and leaves the value, which it takes by
    // reference, untouched.
    EXPECT_FALSE(CConversions::String2FloatVst("1.5", value, nullptr));
    EXPECT_EQ(value, 5.0f);
    // With a context the answer is true even when the text does not parse; the value stays.
    EXPECT_TRUE(CConversions::String2FloatVst("abc", value, &context));
    EXPECT_EQ(value, 5.0f);
    EXPECT_TRUE(CConversions::String2FloatVst("1.5", value, &context));
    EXPECT_EQ(value, 1.5f);
}

// Number texts are a file and protocol format, so a German desktop must not turn "2.5" into
// "2,5" or refuse to read it back.
class DecimalCommaLocale : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A null name only queries the current locale. The result is copied into a std::string
        // because the next setlocale call may overwrite the returned text.
        s_previousC = std::setlocale(LC_ALL, nullptr);
        s_bActive = Activate();
    }

    static void TearDownTestSuite()
    {
        // Restores the locale and unsets LOCPATH only if Activate set it. Deleting the
        // QTemporaryDir removes the folder with the compiled locale.
        std::setlocale(LC_ALL, s_previousC.c_str());
        if (s_bOwnLocpath)
            unsetenv("LOCPATH");
        delete s_pDir;
        s_pDir = nullptr;
    }

    void SetUp() override
    {
        // Each test is skipped when the suite could not bring a decimal-comma locale into force,
        // since its checks would prove nothing under a point locale.
        if (!s_bActive)
            GTEST_SKIP() << "no decimal-comma locale available and localedef could not build one";
    }

    // The C locale is what printf and strtod obey. (A named std::locale is left out: glibc's
    // newlocale leaks its LOCPATH list, which the sanitizer build would report.)
    static bool TrySet()
    {
        // Both spellings of the UTF-8 codeset are tried. The first name setlocale accepts decides,
        // and it counts only if its decimal point really is a comma.
        for (const char* pName : {"de_DE.UTF-8", "de_DE.utf8"}) {
            if (std::setlocale(LC_ALL, pName))
                return std::strcmp(std::localeconv()->decimal_point, ",") == 0;
        }
        return false;
    }

    static bool Activate()
    {
        if (TrySet())
            return true;
        // Not installed: compile one into a private folder for this process only.
        s_pDir = new QTemporaryDir();
        if (!s_pDir->isValid())
            return false;
        const QString path = s_pDir->path() + "/de_DE.UTF-8";
        // localedef compiles the locale into the temporary folder under the name TrySet asks for.
        // Its exit status is not checked, since the final TrySet decides.
        QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", path});
        // LOCPATH makes the C library look for locales in this folder; the 1 replaces any value
        // already set.
        if (setenv("LOCPATH", s_pDir->path().toLocal8Bit().constData(), 1) != 0)
            return false;
        s_bOwnLocpath = true;
        return TrySet();
    }

    static inline std::string s_previousC;
    static inline bool s_bActive = false;
    static inline bool s_bOwnLocpath = false;
    static inline QTemporaryDir* s_pDir = nullptr;
};

TEST_F(DecimalCommaLocale, PrintfReallyUsesTheComma)
{
    // Guards the other cases: they prove nothing unless the locale is in force.
    char acText[32];
    std::snprintf(acText, sizeof(acText), "%.1f", 2.5);
    EXPECT_STREQ(acText, "2,5");
}

TEST_F(DecimalCommaLocale, Float2StringStillWritesAPoint)
{
    EXPECT_EQ(Float2Text(2.26f), "2.3");
    EXPECT_EQ(Float2Text(-1234.5f), "-1234.5");
    EXPECT_EQ(Int2Text(-1.9f), "-1");
}

TEST_F(DecimalCommaLocale, String2FloatStillReadsAPointAndRefusesAComma)
{
    float value = 0.0f;
    EXPECT_TRUE(CConversions::String2Float("12.5", &value));
    EXPECT_EQ(value, 12.5f);
    EXPECT_FALSE(CConversions::String2Float("12,5", &value));
    EXPECT_EQ(value, 12.5f);
}

TEST_F(DecimalCommaLocale, TextConversionsIgnoreTheLocale)
{
    const std::string utf8 =
        "K\xC3\xBC"
        "che \xF0\x9F\x98\x80";
    // Multi-byte UTF-8 text must come back byte for byte through a wide string while the comma
    // locale is active.
    EXPECT_EQ(CConversions::WString2String(CConversions::String2WString(utf8)), utf8);
}

}  // namespace
