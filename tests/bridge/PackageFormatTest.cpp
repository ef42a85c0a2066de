// The package record as the units and the driver read it: header words, lengths, word counts,
// the 0xAA fill and the check word, for every kind of package the service builds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bridge/package/DataPackage.h"

namespace {

// One row per kind of package: a builder's inputs and the exact header words, length and word
// count it must produce.
struct SBuildCase {
    const char* name;
    bool confirmed;
    // port is used only when confirmed is false; subCode, sequence and acknowledge only when it is
    // true.
    uint32_t port;            // unconfirmed
    ePackageSubCode subCode;  // confirmed
    uint16_t sequence, acknowledge;
    std::string payload;
    uint64_t word0;
    uint64_t word1;
    uint16_t length;
    uint32_t wordCount;
};

// Length is 16 header bytes plus the payload and word count that rounded up to 4-byte words: 6
// bytes give 22 and 6, 1000 give 1016 and 254. The port sits in the top 16 bits of Word0, so 65541
// goes out as 5; in Word1 sequence takes the low 16 bits and acknowledge the next 16.
const SBuildCase kBuildCases[] = {
    {"EdevToDiscoveryPort", false, 10002, kSubCodeData, 0, 0, "?edev\r", 0x271200070016FFFFull, 0, 22, 6},
    {"EmptyDatagram", false, 10004, kSubCodeData, 0, 0, "", 0x271400070010FFFFull, 0, 16, 4},
    {"FiveBytes", false, 1, kSubCodeData, 0, 0, "abcde", 0x000100070015FFFFull, 0, 21, 6},
    {"PortAbove65535GoesOutModulo", false, 65541, kSubCodeData, 0, 0, "x", 0x000500070011FFFFull, 0, 17, 5},
    {"Acknowledge", true, 0, kSubCodeData, 0, 0xFFFF, "", 0xF00100000ull, 0xFFFF0000ull, 16, 4},
    {"OpenCommand", true, 0, kSubCodeOpen, 0, 0xFFFF, "", 0x900100000ull, 0xFFFF0000ull, 16, 4},
    {"FirstCloseCarriesItsCheckWord", true, 0, kSubCodeClose, 0, 0xFFFF, "", 0x800100000ull,
     0xFFF0FFF8FFFF0000ull, 16, 4},
    {"ConfirmedData", true, 0, kSubCodeData, 1000, 41, std::string(1000, 'z'), 0xF03F80000ull,
     (41ull << 16) | 1000, 1016, 254},
};

class PackageBuild : public ::testing::TestWithParam<SBuildCase> {};

TEST_P(PackageBuild, HeaderLengthWordCountAndFillAreExact)
{
    const SBuildCase& c = GetParam();
    SDataPackage pkg;
    // Prefilling with 0x55 makes the 0xAA checks prove the builder writes the fill itself.
    std::memset(pkg.m_aBytes, 0x55, sizeof(pkg.m_aBytes));  // nothing of an earlier use survives
    const auto* pData = reinterpret_cast<const uint8_t*>(c.payload.data());
    if (c.confirmed)
        BuildConfirmedPackage(pkg, c.subCode, c.sequence, c.acknowledge, pData, c.payload.size());
    else
        BuildUnconfirmedPackage(pkg, c.port, pData, c.payload.size());

    EXPECT_EQ(pkg.Word0(), c.word0) << std::hex << pkg.Word0();
    EXPECT_EQ(pkg.Word1(), c.word1) << std::hex << pkg.Word1();
    EXPECT_EQ(pkg.Length(), c.length);
    EXPECT_EQ(pkg.WordCount(), c.wordCount);
    EXPECT_EQ(std::memcmp(pkg.Payload(), c.payload.data(), c.payload.size()), 0);
    // The fill runs through the whole payload area, not only to the end of the last counted word.
    for (size_t i = c.payload.size(); i < kPackageMaxPayload; ++i)
        ASSERT_EQ(pkg.Payload()[i], 0xAA) << "payload byte " << i;
    EXPECT_TRUE(IsPackageWellFormed(pkg));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PackageBuild, ::testing::ValuesIn(kBuildCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes 0 and 1 hold 0xFF and byte 2 the low byte of the length; sequence and acknowledge are
// stored low byte first from byte 8, as 0x34 and 0xAB show.
TEST(PackageFormat, FieldsReadBackFromTheirBytes)
{
    SDataPackage pkg;
    BuildUnconfirmedPackage(pkg, 10002, reinterpret_cast<const uint8_t*>("?edev\r"), 6);
    EXPECT_EQ(pkg.m_aBytes[0], 0xFF);
    EXPECT_EQ(pkg.m_aBytes[1], 0xFF);
    EXPECT_EQ(pkg.m_aBytes[2], 22);
    EXPECT_EQ(pkg.m_aBytes[4], 7);
    EXPECT_EQ(pkg.Port(), 10002);
    EXPECT_EQ(pkg.Type(), kPackageUnconfirmed);
    EXPECT_EQ(pkg.SubCode(), kSubCodeData);
    EXPECT_EQ(pkg.Payload()[6], 0xAA);
    EXPECT_EQ(pkg.Payload()[7], 0xAA);

    BuildConfirmedPackage(pkg, kSubCodeOpen, 0x1234, 0xABCD, nullptr, 0);
    EXPECT_EQ(pkg.Type(), kPackageConfirmed);
    EXPECT_EQ(pkg.SubCode(), kSubCodeOpen);
    EXPECT_EQ(pkg.Sequence(), 0x1234);
    EXPECT_EQ(pkg.Acknowledge(), 0xABCD);
    EXPECT_EQ(pkg.m_aBytes[8], 0x34);
    EXPECT_EQ(pkg.m_aBytes[11], 0xAB);
}

// 3000 bytes are cut to 2032, giving length 2048 and 512 words; a null payload yields 0 bytes
// whatever its count, leaving a header-only package.
TEST(PackageFormat, SetPayload_CutsAt2032AndWithoutBytesIsEmpty)
{
    SDataPackage pkg;
    ResetPackage(pkg);
    pkg.SetWord0(0xF00000000ull);
    const std::string sLong(3000, 'q');
    EXPECT_EQ(SetPackagePayload(pkg, reinterpret_cast<const uint8_t*>(sLong.data()), sLong.size()), 2032u);
    EXPECT_EQ(pkg.Length(), 2048);
    EXPECT_EQ(pkg.WordCount(), 512u);
    EXPECT_EQ(pkg.Type(), kPackageConfirmed);  // other header fields stay
    EXPECT_EQ(SetPackagePayload(pkg, nullptr, 99), 0u);
    EXPECT_EQ(pkg.Length(), 16);
    EXPECT_EQ(pkg.WordCount(), 4u);
}

TEST(PackageFormat, CheckWord_OnlyCloseIsIntact_AndAnyFlippedBitBreaksIt)
{
    SDataPackage pkg;
    BuildConfirmedPackage(pkg, kSubCodeClose, 0, 0xFFFF, nullptr, 0);
    EXPECT_TRUE(IsPackageIntact(pkg));
    // All 128 header bits are tried; flipping bytes 2 and 3 changes the length, which the shape
    // cases cover.
    for (size_t nBit = 0; nBit < 16 * 8; ++nBit) {
        SDataPackage flipped = pkg;
        flipped.m_aBytes[nBit / 8] ^= uint8_t(1u << (nBit % 8));
        if (nBit / 8 == 2 || nBit / 8 == 3)
            continue;  // the length field: the package is then malformed, tested below
        EXPECT_FALSE(IsPackageIntact(flipped)) << "bit " << nBit;
    }
    // Data, acknowledge and open carry check word 0, as the far side expects of us.
    BuildConfirmedPackage(pkg, kSubCodeOpen, 0, 0xFFFF, nullptr, 0);
    EXPECT_EQ(pkg.CheckWord(), 0u);
    EXPECT_FALSE(IsPackageIntact(pkg));
}

TEST(PackageFormat, CheckWord_CountsExactlyWordCountWords)
{
    SDataPackage pkg;
    BuildUnconfirmedPackage(pkg, 10004, reinterpret_cast<const uint8_t*>("12345"), 5);
    // The check word sits in the upper 32 bits of Word1, as in the close package's Word1.
    pkg.SetWord1(uint64_t(ComputeCheckWord(pkg)) << 32);
    EXPECT_TRUE(IsPackageIntact(pkg));
    // 5 payload bytes give length 21 and 6 words, 24 bytes in all, so payload bytes 0..7 are
    // counted and byte 8 is not.
    pkg.Payload()[8] ^= 0xFF;  // beyond the 6 counted words: not part of the package
    EXPECT_TRUE(IsPackageIntact(pkg));
    pkg.Payload()[7] ^= 0xFF;  // the fill of the last counted word is
    EXPECT_FALSE(IsPackageIntact(pkg));
}

struct SShapeCase {
    const char* name;
    uint32_t wordCount;
    uint16_t length;
    bool wellFormed;
};

// The cases pin the bounds: length from 16 to 2048, word count from 4 to 512, and enough words to
// cover the length, so 5 words, 20 bytes, are too few for 21.
const SShapeCase kShapeCases[] = {
    {"HeaderOnly", 4, 16, true},          {"Largest", 512, 2048, true},
    {"LengthWithinWords", 6, 21, true},   {"TooFewWords", 3, 12, false},
    {"TooManyWords", 513, 2048, false},   {"HugeWordCount", 0xFFFFFFFF, 2048, false},
    {"LengthBelowHeader", 4, 15, false},  {"LengthZero", 4, 0, false},
    {"LengthPastTheWords", 5, 21, false}, {"LengthPastTheRecord", 512, 2049, false},
};

TEST(PackageFormat, WellFormed_OnlyLengthsAndWordCountsThatStayInsideTheRecord)
{
    for (const SShapeCase& c : kShapeCases) {
        SDataPackage pkg;
        BuildUnconfirmedPackage(pkg, 1, nullptr, 0);
        pkg.SetWordCount(c.wordCount);
        // Copies the length in host byte order into bytes 2 and 3, matching the low-byte-first
        // field on a little-endian host.
        std::memcpy(pkg.m_aBytes + 2, &c.length, 2);
        EXPECT_EQ(IsPackageWellFormed(pkg), c.wellFormed) << c.name;
    }
}

}  // namespace
