// The firmware file reader: line splitting, header and release, record runs, the type-fit
// table and the units' version matcher, over small S-record fixtures.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/ui/firmware/FlashFile.h"

namespace {

// Copies the text's bytes only, with no terminating NUL added, so a NUL inside a case is a byte of
// the file like any other.
CFlashFile FileOf(const std::string& text)
{
    return CFlashFile(std::vector<char>(text.begin(), text.end()));
}

// Collects every line ReadLine yields on a fresh file, without a Scan first, so the cases below
// test line splitting alone.
std::vector<std::string> Lines(const std::string& text)
{
    CFlashFile file = FileOf(text);
    std::vector<std::string> v;
    std::string line;
    while (file.ReadLine(&line))
        v.push_back(line);
    return v;
}

// A data record of 32-bit address addr (byte count and checksum are not checked by the reader).
std::string S3(uint32_t addr)
{
    // The formatted record is 22 characters plus its NUL, well inside the 40 bytes; its byte count
    // stays 09 whatever the address.
    char buf[40];
    std::snprintf(buf, sizeof buf, "S309%08X00112233AA", addr);
    return buf;
}

// The records one run sends, in order.
std::vector<std::string> Sent(CFlashFile& file, uint32_t run)
{
    // Each call rewinds and restarts the position at 0, so Sent(file, 0) and Sent(file, 1) can be
    // called in either order on one scanned file.
    file.Rewind();
    uint32_t pos = 0;
    std::vector<std::string> v;
    std::string line;
    while (file.NextRecord(run, &pos, &line))
        v.push_back(line);
    return v;
}

}  // namespace

// Each of CR, LF and CRLF ends a line, runs of them never give empty lines, and a NUL stops
// reading at once, even when it comes right after a line end.
TEST(FlashFileLines, LineEndsNulAndBlankLines)
{
    const std::string nul(1, '\0');
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"CRLF", "A1\r\nB2\r\n", {"A1", "B2"}},
        {"LF", "A1\nB2\n", {"A1", "B2"}},
        {"CR", "A1\rB2", {"A1", "B2"}},
        {"MixedRunsAndBlankLines", "\r\n\r\nA1\r\r\n\nB2\n\r", {"A1", "B2"}},
        {"NulInTheMiddleEndsReading", "A1\nB2" + nul + "C3\nD4\n", {"A1", "B2"}},
        {"NulAfterLineEnd", "A1\r\n" + nul + "B2\r\n", {"A1"}},
        {"NulFirst", nul + "A1\n", {}},
        {"Empty", "", {}},
        {"OnlyLineEnds", "\r\n\n\r", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lines(c.text), c.lines) << c.name;
}

// Every line here starts with ';', so the header counts as present even for a plain comment; the
// type runs up to the comma and ends early at a character such as the quote, the key is
// case-sensitive, and the release skips leading spaces and ends at a space.
TEST(FlashFileHeader, TypeAndReleaseWithTheirBounds)
{
    // 300 characters, to show the type has no length bound.
    const std::string longType(300, 'K');
    const struct {
        std::string line;
        std::string type;
        std::string release;
        uint32_t version;
    } cases[] = {
        {";Type:TRI,Release:2.2.0.1", "TRI", "2.2.0.1", 2020001},
        {";Type:TRI,Release:2.2", "TRI", "2.2", 2020000},
        {";Type:SABA,Release:  1.0.7.1 built today", "SABA", "1.0.7.1", 1000701},
        {";Type:TRI", "TRI", "", 0},
        {";Type:TRI,Version:2.0.0.0", "TRI", "", 0},
        {";Type:,Release:2.0.0.0", "", "", 0},
        {";Type:TR'I,Release:2.0.0.0", "TR", "", 0},
        {";type:TRI,Release:2.0.0.0", "", "", 0},
        {"; just a comment", "", "", 0},
        {";Type:" + longType + ",Release:9.9.9.9", longType, "9.9.9.9", 9090909},
        {";Type:TRI,Release:x.1", "TRI", "x.1", 0},
    };
    for (const auto& c : cases) {
        SFlashHeader h;
        ParseFlashHeader(c.line, &h);
        EXPECT_TRUE(h.bPresent);
        EXPECT_EQ(h.type, c.type) << c.line;
        EXPECT_EQ(h.release, c.release) << c.line;
        EXPECT_EQ(ReleaseVersion(h.release), c.version) << c.line;
    }
    // A type that parses is still unknown to the fit table, so it fits no unit.
    EXPECT_FALSE(FlashFileFits(std::wstring(longType.begin(), longType.end()), L"KALO"));
}

// Records, the header and what each run sends.
TEST(FlashFileScan, RecordsRunsAndCount)
{
    const std::string hdr = ";Type:TRI,Release:2.3.0.0\r\n";
    // twoRuns makes the header callback return kFlashSplitAddress; the expectations put 0x16FFFFF
    // in run 0 and 0x1700000 in run 1, so the split lies between them.
    const struct {
        const char* name;
        std::string text;
        bool twoRuns;
        std::string type;
        std::vector<std::string> run0;
        std::vector<std::string> run1;
        uint32_t lineCount;
    } cases[] = {
        {"NoDataRecordsCountOne", hdr + "S0030000FC\r\nS70500000000FA\r\n", false, "TRI", {}, {}, 1},
        {"OtherTypesAndShortS3AreNotRecords",
         hdr + "S00F000068656C6C6F20202020200000\nS2080100000102030401\nS3050000\nS305000000\n" + S3(0x10) +
             "\nS70500000000FA\n",
         false,
         "TRI",
         {S3(0x10)},
         {},
         1},
        {"OneRunKeepsEverythingInRunZero",
         hdr + S3(0x100) + "\n" + S3(0x1700000) + "\n" + S3(0x1800000) + "\n",
         false,
         "TRI",
         {S3(0x100), S3(0x1700000), S3(0x1800000)},
         {},
         3},
        {"TwoRunsSplitAtTheAddress",
         hdr + S3(0x100) + "\n" + S3(0x1700000) + "\n" + S3(0x16FFFFF) + "\n" + S3(0x1800000) + "\n",
         true,
         "TRI",
         {S3(0x100), S3(0x16FFFFF)},
         {S3(0x1700000), S3(0x1800000)},
         4},
        {"RecordsBeforeTheHeaderStayInRunZero",
         S3(0x1800000) + "\n" + hdr + S3(0x1800004) + "\n" + S3(0x10) + "\n",
         true,
         "TRI",
         {S3(0x1800000), S3(0x10)},
         {S3(0x1800004)},
         3},
        {"UnreadableAddressGoesToRunZeroAndIsNotLast",
         hdr + S3(0x1700000) + "\nS309ZZZZZZZZ0011\n",
         true,
         "TRI",
         {"S309ZZZZZZZZ0011"},
         {S3(0x1700000)},
         1},
        {"SecondHeaderChangesNothing",
         hdr + S3(0x10) + "\n;Type:SABA,Release:9.0.0.0\n" + S3(0x20) + "\n",
         false,
         "TRI",
         {S3(0x10), S3(0x20)},
         {},
         2},
        {"NoHeader", S3(0x10) + "\n", true, "", {S3(0x10)}, {}, 1},
    };
    for (const auto& c : cases) {
        CFlashFile file = FileOf(c.text);
        int nHeaderCalls = 0;
        // The callback runs once, for the first header only; records before it were already
        // placed, which is why an address above the split there still goes to run 0.
        file.Scan([&](const SFlashHeader&) -> std::optional<uint32_t> {
            ++nHeaderCalls;
            return c.twoRuns ? std::optional<uint32_t>(kFlashSplitAddress) : std::nullopt;
        });
        EXPECT_EQ(file.Header().type, c.type) << c.name;
        // No header means no call: the NoHeader case keeps every record in run 0 though twoRuns is
        // set.
        EXPECT_EQ(nHeaderCalls, c.type.empty() ? 0 : 1) << c.name;
        // With no data records the count is still 1, and the unreadable-address case expects 1
        // with two records sent.
        EXPECT_EQ(file.LineCount(), c.lineCount) << c.name;
        EXPECT_EQ(Sent(file, 0), c.run0) << c.name;
        EXPECT_EQ(Sent(file, 1), c.run1) << c.name;
    }
}

// The record position counts every record read, so run 1 ends past run 0's last record.
TEST(FlashFileScan, RecordPositionCountsRecordsOfEveryRun)
{
    CFlashFile file =
        FileOf(";Type:TRI,Release:2.3.0.0\n" + S3(0x1700000) + "\n" + S3(0x10) + "\n" + S3(0x1700010) + "\n");
    // Records in file order are 0x1700000, 0x10 and 0x1700010, indexed 0, 1 and 2 among records.
    file.Scan([](const SFlashHeader&) { return std::optional<uint32_t>(kFlashSplitAddress); });
    // RunLast is that zero-based record index: run 0's only record is 1, run 1's last is 2.
    EXPECT_EQ(file.RunLast(0), 1u);
    EXPECT_EQ(file.RunLast(1), 2u);
    uint32_t pos = 0;
    std::string line;
    ASSERT_TRUE(file.NextRecord(0, &pos, &line));
    EXPECT_EQ(line, S3(0x10));
    // The position has passed records 0 and 1, of both runs, so it stands at 2.
    EXPECT_EQ(pos, 2u);
    EXPECT_FALSE(file.NextRecord(0, &pos, &line));
    // The failing call still reads the remaining record of run 1, leaving the position at 3, one
    // past every record.
    EXPECT_EQ(pos, 3u);
}

// Matching is exact and case-sensitive: a lower-case or padded type fits nothing, empty fits
// nothing, and the table is one-way, as PEN fits PENMOD but PENMOD does not fit PEN.
TEST(FlashFileFit, TypeTable)
{
    const struct {
        const wchar_t* file;
        const wchar_t* unit;
        bool fits;
    } cases[] = {
        {L"TRI", L"TRI", true},     {L"TRI", L"KALO", true},      {L"TRI", L"MIRA", true},
        {L"TRI", L"QUA", true},     {L"TRI", L"QUAS", true},      {L"TRI", L"LYRA", true},
        {L"TRI", L"LYRAST", false}, {L"TRI", L"PEN", false},      {L"QUAS", L"TRI", false},
        {L"QUAS", L"QUAS", true},   {L"KALO", L"MIRA", false},    {L"PEN", L"PENMOD", true},
        {L"PEN", L"PEN", true},     {L"PENMOD", L"PENMOD", true}, {L"PENMOD", L"PEN", false},
        {L"SABA", L"KALO", false},  {L"SABA", L"VOLHUB", true},   {L"SABA", L"ZENHUB", true},
        {L"SABA", L"LYRAII", true}, {L"NOVA", L"SABA", false},    {L"LYRAST", L"LYRAST", true},
        {L"tri", L"KALO", false},   {L"tri", L"tri", false},      {L"", L"", false},
        {L"TRI ", L"KALO", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlashFileFits(c.file, c.unit), c.fits)
            << std::string(c.file, c.file + wcslen(c.file)) << " on "
            << std::string(c.unit, c.unit + wcslen(c.unit));
}

TEST(FlashFileVersion, ExtSwVerMatcher)
{
    const std::wstring text = L"cpufw: 2.0.9.0, recovery: 1.2.0.99";
    const struct {
        std::wstring text;
        std::wstring tag;
        uint32_t version;
    } cases[] = {
        {text, L"cpufw", 2000900},
        {text, L"recovery", 1020099},
        {L"cpufw: 2.3", L"cpufw", 2030000},
        {L"cpufw:2.3.1.5", L"cpufw", 2030105},
        {L"cpufw: 2.3.x.5", L"cpufw", 2030000},
        {L"cpufw 2.3.1.5", L"cpufw", 0},
        {L"cpufw", L"cpufw", 0},
        {L"ccpufw: 1.2.3.4", L"cpufw", 1020304},
        // The simple matcher misses a tag that starts inside a partial match.
        {L"aaab: 1.0.0.0", L"aab", 0},
        {L"fpfw: 1.0.0.3", L"cpufw", 0},
        {L"", L"cpufw", 0},
        {text, L"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtSwVer(c.text, c.tag), c.version)
            << std::string(c.text.begin(), c.text.end()) << " / " << std::string(c.tag.begin(), c.tag.end());
}

// Random bytes: the scan and both runs read to the end, and every record is sent exactly once.
TEST(FlashFileRandom, AnyBytesScanAndSendEveryRecordOnce)
{
    // A fixed seed makes every round repeatable; sizeof alphabet - 1 drops only the literal's
    // terminator, so the embedded NUL can still be picked.
    std::mt19937 rng(20261213);
    const char alphabet[] = "S3;0123456789ABCDEFxTypeRls:,.'\r\n\0 ";
    for (int round = 0; round < 300; ++round) {
        // Lengths run from 0 to 599, so empty files are covered.
        const size_t n = rng() % 600;
        std::vector<char> bytes(n);
        // One byte in four is any char value; the rest come from the alphabet so that records,
        // headers and line ends are common.
        for (char& b : bytes)
            b = (rng() % 4 == 0) ? static_cast<char>(rng()) : alphabet[rng() % (sizeof alphabet - 1)];
        CFlashFile file(bytes);
        // The split is chosen at random per round, whenever a header turns up at all.
        file.Scan([&](const SFlashHeader&) {
            return rng() % 2 ? std::optional<uint32_t>(kFlashSplitAddress) : std::nullopt;
        });
        // Both calls rewind, so the two runs are read independently of each other.
        const size_t sent = Sent(file, 0).size() + Sent(file, 1).size();
        file.Rewind();
        size_t records = 0;
        std::string line;
        while (file.ReadLine(&line)) {
            // No line may keep a CR, LF or NUL; the set is built with an explicit length since a
            // literal would end at the NUL.
            EXPECT_EQ(line.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
            records += IsFlashRecord(line) ? 1 : 0;
        }
        // Counting IsFlashRecord over every line and comparing it with the total both runs sent
        // ties what is sent to what the file holds.
        EXPECT_EQ(sent, records) << "round " << round;
        EXPECT_GE(file.LineCount(), 1u);
        // The count never falls below 1 and never exceeds the record count, or 1 for a file
        // without records.
        EXPECT_LE(file.LineCount(), std::max<size_t>(records, 1));
    }
}
