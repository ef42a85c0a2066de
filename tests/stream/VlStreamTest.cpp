/*
 * Exercises CVlStream, a byte buffer with a read/write position, through its seek, read, write,
 * copy and ownership rules. Most tests start from Digits, a ten-byte stream whose byte i holds i,
 * so expected contents follow from positions alone. Table-driven cases drive seeking with its
 * three origins, reads and writes that stop at the size, and CopyTo between two streams. Other
 * tests cover the constructors: a zeroed buffer, a copy of given bytes, an adopted vector handed
 * back by TakeBytes, and read-only windows sharing one file's bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core/settings/CVlStream.h"

namespace {

constexpr uint32_t kSize = 10;
// Placed in out-parameters so a test can tell whether the stream wrote them; refused calls must
// leave it.
constexpr uint32_t kUntouched = 0xDEADBEEF;

// A ten-byte stream holding 0..9 with the position at nStart.
std::unique_ptr<CVlStream> Digits(uint32_t nStart)
{
    const unsigned char abData[kSize] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    auto pStream = std::make_unique<CVlStream>(abData, kSize);
    uint32_t nPos = 0;
    EXPECT_EQ(pStream->Seek(static_cast<int32_t>(nStart), CVlStream::SEEK_ORIGIN_SET, &nPos), VL_OK);
    EXPECT_EQ(nPos, nStart);
    return pStream;
}

// Going by the case names, origin 0 counts from the start, 1 from the current position, 2 from the
// end, and 3 is none of them.
struct SeekCase {
    const char* name;
    uint32_t nStart;
    int32_t nOffset;
    uint32_t nOrigin;
    tVlResult result;
    uint32_t nPosition;  // afterwards
};

// From the start any non-negative offset is taken, even past the size, and a negative one refused;
// from the current position the result is clamped to 0..10, even starting at 25; from the end
// offsets count from the last byte, so 0 gives 9 and -4 gives 5, with results below zero clamped
// and positive offsets refused; INT32_MIN cases check the clamp, for example 5 + INT32_MIN lands
// on 0.
const SeekCase kSeeks[] = {
    {"SetStart", 5, 0, 0, VL_OK, 0},
    {"SetEnd", 0, 10, 0, VL_OK, 10},
    {"SetPastEnd", 0, 25, 0, VL_OK, 25},
    {"SetLargest", 0, INT32_MAX, 0, VL_OK, INT32_MAX},
    {"SetNegativeRefused", 4, -1, 0, VL_E_INVALIDARG, 4},
    {"CurForward", 2, 3, 1, VL_OK, 5},
    {"CurClampedAtEnd", 8, 3, 1, VL_OK, 10},
    {"CurClampedAtStart", 5, -20, 1, VL_OK, 0},
    {"CurMostNegative", 5, INT32_MIN, 1, VL_OK, 0},
    {"CurMostPositive", 5, INT32_MAX, 1, VL_OK, 10},
    {"CurFromPastEndComesBack", 25, 0, 1, VL_OK, 10},
    {"CurBackFromPastEndStillClamped", 25, -3, 1, VL_OK, 10},
    {"EndLandsOnLastByte", 0, 0, 2, VL_OK, 9},
    {"EndBack", 0, -4, 2, VL_OK, 5},
    {"EndBackToFirst", 3, -9, 2, VL_OK, 0},
    {"EndBeforeStartIsZero", 3, -100, 2, VL_OK, 0},
    {"EndMostNegative", 3, INT32_MIN, 2, VL_OK, 0},
    {"EndPositiveRefused", 4, 1, 2, VL_E_INVALIDARG, 4},
    {"UnknownOriginKeepsPosition", 4, 2, 3, VL_OK, 4},
};

class StreamSeek : public ::testing::TestWithParam<SeekCase> {};

TEST_P(StreamSeek, MovesWithinTheRules)
{
    const SeekCase& c = GetParam();
    auto pStream = Digits(c.nStart);
    uint32_t nNew = kUntouched;
    EXPECT_EQ(pStream->Seek(c.nOffset, c.nOrigin, &nNew), c.result);
    EXPECT_EQ(pStream->GetPosition(), c.nPosition);
    // On success the out-parameter gets the new position; on refusal it keeps the sentinel.
    EXPECT_EQ(nNew, c.result == VL_OK ? c.nPosition : kUntouched);
    // A null out-pointer is accepted.
    EXPECT_EQ(pStream->Seek(0, CVlStream::SEEK_ORIGIN_CUR, nullptr), VL_OK);  // null out is fine
}

INSTANTIATE_TEST_SUITE_P(Stream, StreamSeek, ::testing::ValuesIn(kSeeks),
                         [](const auto& info) { return std::string(info.param.name); });

struct TransferCase {
    const char* name;
    uint32_t nStart;
    uint32_t nCount;
    uint32_t nMoved;
    tVlResult writeResult;  // reads always answer 0
};

// Short or empty transfers move what remains, for example 10 - 8 = 2 bytes for CrossesTheEnd;
// HugeCount moves 10 - 3 = 7 where 3 + UINT32_MAX would wrap in 32 bits; a zero count answers
// VL_OK even at the end, while a count of 1 there is a short write.
const TransferCase kTransfers[] = {
    {"FromStart", 0, 4, 4, VL_OK},
    {"WholeStream", 0, 10, 10, VL_OK},
    {"UpToTheEnd", 6, 4, 4, VL_OK},
    {"CrossesTheEnd", 8, 4, 2, VL_E_NOTREADY},
    {"AtTheEnd", 10, 1, 0, VL_E_NOTREADY},
    {"PastTheEnd", 25, 4, 0, VL_E_NOTREADY},
    {"HugeCount", 3, UINT32_MAX, 7, VL_E_NOTREADY},
    {"NothingAsked", 5, 0, 0, VL_OK},
    {"NothingAskedAtTheEnd", 10, 0, 0, VL_OK},
};

class StreamTransfer : public ::testing::TestWithParam<TransferCase> {};

TEST_P(StreamTransfer, ReadCopiesWhatIsThereAndNeverPassesTheSize)
{
    const TransferCase& c = GetParam();
    auto pStream = Digits(c.nStart);
    // Filled with 0xAA so any byte written past the bytes read shows up.
    std::vector<unsigned char> abOut(16, 0xAA);
    uint32_t nRead = kUntouched;
    // HugeCount: the buffer is only 16 bytes; nothing past the stream's bytes may be touched.
    EXPECT_EQ(pStream->Read(abOut.data(), c.nCount, &nRead), VL_OK);
    EXPECT_EQ(nRead, c.nMoved);
    for (uint32_t i = 0; i < abOut.size(); ++i) {
        // Digits makes byte i hold i, so the k-th byte read is nStart + k, for example 6, 7, 8, 9
        // for UpToTheEnd, with 0xAA after.
        const unsigned char expected = i < nRead ? static_cast<unsigned char>(c.nStart + i) : 0xAA;
        ASSERT_EQ(abOut[i], expected) << "byte " << i;
    }
    // The position moves by the bytes read; from 25, past the end, it stays 25 rather than being
    // pulled back to 10.
    EXPECT_EQ(pStream->GetPosition(), c.nStart < kSize ? c.nStart + nRead : c.nStart);
}

TEST_P(StreamTransfer, WriteCopiesWhatFitsAndReportsAShortWrite)
{
    const TransferCase& c = GetParam();
    auto pStream = Digits(c.nStart);
    // HugeCount: the source claims 4 GiB but only the bytes that fit may be touched.
    std::vector<unsigned char> abIn(16, 0xC0);
    uint32_t nWritten = kUntouched;
    EXPECT_EQ(pStream->Write(abIn.data(), c.nCount, &nWritten), c.writeResult);
    EXPECT_EQ(nWritten, c.nMoved);
    EXPECT_EQ(pStream->GetPosition(), c.nStart < kSize ? c.nStart + c.nMoved : c.nStart);
    const unsigned char* pData = pStream->GetData();
    for (uint32_t i = 0; i < kSize; ++i) {
        // Only bytes nStart to nStart + nMoved - 1 become 0xC0, for example bytes 8 and 9 for
        // CrossesTheEnd; every other byte still holds its index.
        const bool bWritten = i >= c.nStart && i < c.nStart + c.nMoved;
        ASSERT_EQ(static_cast<uint32_t>(pData[i]), bWritten ? 0xC0u : i) << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Stream, StreamTransfer, ::testing::ValuesIn(kTransfers),
                         [](const auto& info) { return std::string(info.param.name); });

// A size-0 stream answers VL_E_NOTREADY to a write, a read and even a seek to 0, and leaves the
// out-count untouched.
TEST(Stream, EmptyStreamRefusesEverything)
{
    CVlStream stream(0u);
    unsigned char b = 0;
    uint32_t n = kUntouched;
    EXPECT_EQ(stream.Write(&b, 1, &n), VL_E_NOTREADY);
    EXPECT_EQ(stream.Read(&b, 1, &n), VL_E_NOTREADY);
    EXPECT_EQ(stream.Seek(0, CVlStream::SEEK_ORIGIN_SET, &n), VL_E_NOTREADY);
    EXPECT_EQ(n, kUntouched);
}

// The empty stream answers VL_E_POINTER, not VL_E_NOTREADY, so the null check comes first; the
// refused calls also leave the position at 0.
TEST(Stream, NullBuffersAreRefusedBeforeAnythingElse)
{
    CVlStream empty(0u);
    EXPECT_EQ(empty.Write(nullptr, 1, nullptr), VL_E_POINTER);
    EXPECT_EQ(empty.Read(nullptr, 1, nullptr), VL_E_POINTER);
    auto pStream = Digits(0);
    EXPECT_EQ(pStream->Write(nullptr, 1, nullptr), VL_E_POINTER);
    EXPECT_EQ(pStream->Read(nullptr, 1, nullptr), VL_E_POINTER);
    EXPECT_EQ(pStream->GetPosition(), 0u);
    EXPECT_EQ(pStream->CopyTo(nullptr, 4, nullptr, nullptr), VL_E_POINTER);
}

TEST(Stream, NewStreamIsZeroedAtPositionZero)
{
    CVlStream stream(4u);
    EXPECT_EQ(stream.GetSize(), 4u);
    EXPECT_EQ(stream.GetPosition(), 0u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(stream.GetData()[i], 0);
}

// Built over given bytes, the position starts at their end, so a read returns 0 bytes until a
// rewind; acOut is zeroed and larger than 5, so the text read back is terminated.
TEST(Stream, StreamOverBytesStartsAtItsEnd)
{
    const char acText[] = "chunk";
    CVlStream stream(acText, 5);
    EXPECT_EQ(stream.GetPosition(), 5u);
    char acOut[8] = {};
    uint32_t nRead = kUntouched;
    EXPECT_EQ(stream.Read(acOut, 5, &nRead), VL_OK);
    EXPECT_EQ(nRead, 0u);
    ASSERT_EQ(stream.Seek(0, CVlStream::SEEK_ORIGIN_SET, nullptr), VL_OK);
    EXPECT_EQ(stream.Read(acOut, 8, &nRead), VL_OK);
    EXPECT_EQ(nRead, 5u);
    EXPECT_STREQ(acOut, "chunk");
}

// Built from an adopted vector, the position starts at 0; TakeBytes returns the contents including
// the write just made.
TEST(Stream, AdoptedBytesStartAtZeroAndAreHandedBackWhole)
{
    CVlStream stream(std::vector<unsigned char>{'a', 'b', 'c'});
    EXPECT_EQ(stream.GetSize(), 3u);
    EXPECT_EQ(stream.GetPosition(), 0u);
    ASSERT_EQ(stream.Write("x", 1, nullptr), VL_OK);
    EXPECT_EQ(stream.TakeBytes(), (std::vector<unsigned char>{'x', 'b', 'c'}));
    // Empty afterwards, as a stream of size 0.
    EXPECT_EQ(stream.GetSize(), 0u);
    EXPECT_EQ(stream.GetData(), nullptr);
    EXPECT_EQ(stream.Write("y", 1, nullptr), VL_E_NOTREADY);
}

// Windows on one shared file: each reads only its own bytes, none writes, and the bytes live as
// long as any window does.
TEST(Stream, WindowsReadTheirOwnBytesOnly)
{
    // The windows hold the shared pointer, so resetting pFile does not free the bytes they read.
    auto pFile = std::make_shared<const std::vector<unsigned char>>(
        std::vector<unsigned char>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Each window is given a start and a size: first covers bytes 0 to 3, the second 6 to 9.
    CVlStream first(pFile, 0, 4);
    auto pSecond = std::make_unique<CVlStream>(pFile, 6, 4);
    pFile.reset();

    EXPECT_EQ(first.GetPosition(), 0u);
    unsigned char ab[8] = {};
    uint32_t n = 0;
    ASSERT_EQ(pSecond->Read(ab, 8, &n), VL_OK);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::vector<unsigned char>(ab, ab + 4), (std::vector<unsigned char>{6, 7, 8, 9}));
    // The end of a window is the window's last byte, not the file's.
    ASSERT_EQ(first.Seek(0, CVlStream::SEEK_ORIGIN_END, &n), VL_OK);
    // 3 is the last byte of a 4-byte window.
    EXPECT_EQ(n, 3u);
    ASSERT_EQ(first.Read(ab, 8, &n), VL_OK);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(ab[0], 3);

    n = kUntouched;
    first.Seek(0, CVlStream::SEEK_ORIGIN_SET, nullptr);
    // Windows are read-only: the write is refused with VL_E_NOTREADY, the count keeps its sentinel
    // and the byte is unchanged.
    EXPECT_EQ(first.Write("x", 1, &n), VL_E_NOTREADY);
    EXPECT_EQ(n, kUntouched);
    EXPECT_EQ(first.GetData()[0], 0);
    EXPECT_EQ(pSecond->GetData()[0], 6);

    // Handed over as a copy: the other window still reads the shared bytes.
    EXPECT_EQ(first.TakeBytes(), (std::vector<unsigned char>{0, 1, 2, 3}));
    // After TakeBytes the window behaves as a size-0 stream.
    EXPECT_EQ(first.GetSize(), 0u);
    EXPECT_EQ(pSecond->GetData()[3], 9);
}

// A window that does not lie wholly inside the bytes is empty rather than cut short: 0+11 runs one
// byte over, 10+1 starts at the end, 11+0 starts past it, and 4+UINT32_MAX and UINT32_MAX+2 would
// wrap in 32 bits.
TEST(Stream, WindowOutsideTheBytesIsEmpty)
{
    const auto pFile = std::make_shared<const std::vector<unsigned char>>(std::vector<unsigned char>(10, 7));
    const struct {
        uint32_t nStart, nSize;
    } kCases[] = {{0, 11}, {10, 1}, {11, 0}, {4, UINT32_MAX}, {UINT32_MAX, 2}};
    for (const auto& c : kCases) {
        CVlStream window(pFile, c.nStart, c.nSize);
        EXPECT_EQ(window.GetSize(), 0u) << c.nStart << "+" << c.nSize;
        EXPECT_EQ(window.GetData(), nullptr);
    }
    // A null file pointer also gives an empty stream; a window of the whole file keeps all 10
    // bytes.
    EXPECT_EQ(CVlStream(nullptr, 0, 0).GetSize(), 0u);
    EXPECT_EQ(CVlStream(pFile, 10, 0).GetSize(), 0u);
    EXPECT_EQ(CVlStream(pFile, 0, 10).GetSize(), 10u);
}

TEST(Stream, WrittenValuesReadBackAfterRewind)
{
    // 13 bytes are exactly 1 + 4 + 2 + 4 + 2 for the five values written below.
    CVlStream stream(13u);
    const uint8_t tag = 0x04;
    const uint32_t length = 0x01020304;
    const uint16_t unit = 0x00E9;
    const float level = -12.5f;
    const uint16_t terminator = 0;
    uint32_t n = 0;
    EXPECT_EQ(stream.Write(&tag, 1, &n), VL_OK);
    EXPECT_EQ(stream.Write(&length, 4, &n), VL_OK);
    EXPECT_EQ(stream.Write(&unit, 2, &n), VL_OK);
    EXPECT_EQ(stream.Write(&level, 4, &n), VL_OK);
    EXPECT_EQ(stream.Write(&terminator, 2, &n), VL_OK);
    EXPECT_EQ(stream.Write(&tag, 1, &n), VL_E_NOTREADY);  // full

    ASSERT_EQ(stream.Seek(0, CVlStream::SEEK_ORIGIN_SET, nullptr), VL_OK);
    uint8_t tagIn = 0;
    uint32_t lengthIn = 0;
    uint16_t unitIn = 0;
    float levelIn = 0;
    // Each value comes back in the same byte representation it was written with; the terminator is
    // not read back.
    stream.Read(&tagIn, 1, &n);
    stream.Read(&lengthIn, 4, &n);
    stream.Read(&unitIn, 2, &n);
    stream.Read(&levelIn, 4, &n);
    EXPECT_EQ(tagIn, tag);
    EXPECT_EQ(lengthIn, length);
    EXPECT_EQ(unitIn, unit);
    EXPECT_EQ(levelIn, level);
}

// nRead counts bytes taken from the source, nWritten bytes the destination accepted.
struct CopyCase {
    const char* name;
    uint32_t nSourceStart;
    uint32_t nDestSize;
    uint32_t nCount;
    uint32_t nRead;
    uint32_t nWritten;
};

// DestinationRunsShort reads 6 bytes but a 3-byte destination takes only 3, and the source still
// advances by 6; HugeCountTakesWhatIsThere moves the 3 bytes left after position 7.
const CopyCase kCopies[] = {
    {"AllFits", 2, 8, 4, 4, 4},
    {"SourceRunsShort", 6, 8, 10, 4, 4},
    {"DestinationRunsShort", 0, 3, 6, 6, 3},
    {"SourceAtEnd", 10, 8, 4, 0, 0},
    {"HugeCountTakesWhatIsThere", 7, 8, UINT32_MAX, 3, 3},
};

class StreamCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(StreamCopy, MovesBytesAndAnswersZero)
{
    const CopyCase& c = GetParam();
    auto pSource = Digits(c.nSourceStart);
    CVlStream dest(c.nDestSize);
    uint32_t nRead = kUntouched, nWritten = kUntouched;
    // Zero even when the destination took fewer bytes than were read.
    EXPECT_EQ(pSource->CopyTo(&dest, c.nCount, &nRead, &nWritten), VL_OK);
    EXPECT_EQ(nRead, c.nRead);
    EXPECT_EQ(nWritten, c.nWritten);
    // The source advances by the bytes read, not those written, and never past 10.
    EXPECT_EQ(pSource->GetPosition(), std::min(kSize, c.nSourceStart + c.nRead));
    EXPECT_EQ(dest.GetPosition(), c.nWritten);
    for (uint32_t i = 0; i < c.nWritten; ++i)
        EXPECT_EQ(static_cast<uint32_t>(dest.GetData()[i]), c.nSourceStart + i);
}

INSTANTIATE_TEST_SUITE_P(Stream, StreamCopy, ::testing::ValuesIn(kCopies),
                         [](const auto& info) { return std::string(info.param.name); });

// Both count pointers may be null; the fourth destination byte holding 3 shows all four bytes
// moved.
TEST(Stream, CopyToAcceptsNullCounts)
{
    auto pSource = Digits(0);
    CVlStream dest(4u);
    EXPECT_EQ(pSource->CopyTo(&dest, 4, nullptr, nullptr), VL_OK);
    EXPECT_EQ(dest.GetData()[3], 3);
}

}  // namespace
