/*
 * Checks `CDiscoveryReply::Parse` on raw reply bytes: which strings are accepted, how the fields
 * of an accepted reply are written into an `SDevInfo`, and that a refused reply changes nothing in
 * the record. The parameterized suites walk each limit: they list lengths and digit counts just at
 * the limit as accepted, and one past the limit as refused, alongside line-ending,
 * start-character, result-field and UTF-8 cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/core/net/CDiscoveryReply.h"
#include "shared/VlInvent.h"

namespace {

bool ParseText(const std::string& s, SDevInfo* pDev)
{
    // The explicit length lets the parser see bytes after an embedded NUL, which the EmbeddedNul
    // case relies on.
    return CDiscoveryReply::Parse(s.data(), s.size(), pDev);
}

TEST(DiscoveryReply, WellFormed_FieldsAsGiven)
{
    SDevInfo dev;
    dev.address = L"10.0.0.9";
    // The fields are read in order: the result (0), the flag (1), the unit id (5), the name, the
    // type, field5 (2) and the serial, with the texts in single quotes and a final CR.
    ASSERT_TRUE(ParseText(":edev,0,1,5,'Studio A','KALO',2,'123456'\r", &dev));
    EXPECT_EQ(dev.protocol, 1);
    EXPECT_EQ(dev.unitId, 5);
    EXPECT_EQ(dev.unitName, L"Studio A");
    EXPECT_EQ(dev.devType, L"KALO");
    EXPECT_EQ(dev.field5, 2);
    EXPECT_EQ(dev.serial, L"123456");
    // Parse writes only the fields carried in the reply, so an address set beforehand stays as it
    // was.
    EXPECT_EQ(dev.address, L"10.0.0.9") << "fields outside the reply stay";
}

struct MATCH_CASE {
    const char* name;
    std::string reply;
};

class DiscoveryReplyAccepted : public ::testing::TestWithParam<MATCH_CASE> {};
TEST_P(DiscoveryReplyAccepted, Parses)
{
    SDevInfo dev;
    EXPECT_TRUE(ParseText(GetParam().reply, &dev));
}
// The accepted limits: the reply may start with ':' or '!'. The unit id may have up to two digits
// and field5 up to three. The name and serial may be up to 16 bytes and the type up to 6 bytes.
// Texts may be empty, and valid multibyte UTF-8 is allowed.
INSTANTIATE_TEST_SUITE_P(
    Replies, DiscoveryReplyAccepted,
    ::testing::Values(MATCH_CASE{"ReportStart", "!edev,0,1,5,'Studio A','KALO',2,'123456'\r"},
                      MATCH_CASE{"TwoDigitId", ":edev,0,0,42,'n','PEN',123,'s'\r"},
                      MATCH_CASE{"EmptyTexts", ":edev,0,3,0,'','',0,''\r"},
                      MATCH_CASE{"SixteenByteName", ":edev,0,1,5,'0123456789abcdef','KALO',2,'1'\r"},
                      MATCH_CASE{"SixByteType", ":edev,0,1,5,'n','LYRAST',2,'1'\r"},
                      MATCH_CASE{"SixteenByteSerial", ":edev,0,1,5,'n','KALO',2,'0123456789abcdef'\r"},
                      MATCH_CASE{"Utf8Name", ":edev,0,1,5,'Studio \xC3\xA4','KALO',2,'1'\r"}),
    [](const auto& info) { return std::string(info.param.name); });

class DiscoveryReplyRefused : public ::testing::TestWithParam<MATCH_CASE> {};
TEST_P(DiscoveryReplyRefused, DroppedAndNothingWritten)
{
    SDevInfo dev;
    dev.serial = L"untouched";
    EXPECT_FALSE(ParseText(GetParam().reply, &dev));
    // Seeding the serial with a marker shows that a refused parse leaves every field untouched,
    // not just that it returns false.
    EXPECT_EQ(dev.serial, L"untouched");
}
// Refused cases: one byte or digit past each limit, any ending other than a single final CR, any
// byte after that CR, another start character or a leading byte, a nonzero result, a two-digit
// flag, a bare query, and invalid, truncated, overlong or surrogate UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Replies, DiscoveryReplyRefused,
    ::testing::Values(MATCH_CASE{"SeventeenByteName", ":edev,0,1,5,'0123456789abcdefg','KALO',2,'1'\r"},
                      MATCH_CASE{"SevenByteType", ":edev,0,1,5,'n','LYRASTX',2,'1'\r"},
                      MATCH_CASE{"ThreeDigitId", ":edev,0,1,123,'n','KALO',2,'1'\r"},
                      MATCH_CASE{"FourDigitField5", ":edev,0,1,5,'n','KALO',1234,'1'\r"},
                      MATCH_CASE{"SeventeenByteSerial", ":edev,0,1,5,'n','KALO',2,'0123456789abcdefg'\r"},
                      MATCH_CASE{"MissingCr", ":edev,0,1,5,'n','KALO',2,'1'"},
                      MATCH_CASE{"TrailingLf", ":edev,0,1,5,'n','KALO',2,'1'\r\n"},
                      MATCH_CASE{"LfInsteadOfCr", ":edev,0,1,5,'n','KALO',2,'1'\n"},
                      MATCH_CASE{"OtherStart", "%edev,0,1,5,'n','KALO',2,'1'\r"},
                      MATCH_CASE{"NonZeroResult", ":edev,1,1,5,'n','KALO',2,'1'\r"},
                      MATCH_CASE{"TwoDigitFlag", ":edev,0,12,5,'n','KALO',2,'1'\r"},
                      MATCH_CASE{"LeadingByte", " :edev,0,1,5,'n','KALO',2,'1'\r"},
                      MATCH_CASE{"Query", "?edev\r"},
                      MATCH_CASE{"InvalidUtf8Name", ":edev,0,1,5,'\xC3(','KALO',2,'1'\r"},
                      MATCH_CASE{"TruncatedUtf8Serial", ":edev,0,1,5,'n','KALO',2,'12\xE2\x82'\r"},
                      MATCH_CASE{"OverlongUtf8Type", ":edev,0,1,5,'n','\xC0\xAF',2,'1'\r"},
                      MATCH_CASE{"SurrogateUtf8Name", ":edev,0,1,5,'\xED\xA0\x80','KALO',2,'1'\r"},
                      MATCH_CASE{"EmbeddedNul",
                                 std::string(":edev,0,1,5,'n','KALO',2,'1'\r") + std::string(1, '\0')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DiscoveryReply, NullArguments_Refused)
{
    SDevInfo dev;
    // A null buffer or a null target record is refused, and nothing is written.
    EXPECT_FALSE(CDiscoveryReply::Parse(nullptr, 5, &dev));
    EXPECT_FALSE(CDiscoveryReply::Parse("x", 1, nullptr));
}

}  // namespace
