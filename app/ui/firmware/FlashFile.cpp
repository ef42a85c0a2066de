/*
 * Reads flash files: text lines of S3 records, optionally preceded by a header line starting with
 * ';' that gives a type and a release. Scan walks every line once, stores the header and tags each
 * record with run 0 or 1 by comparing its address with the split address returned by the header
 * callback. NextRecord then replays the lines of one run, using a record counter to look up those
 * tags, so it needs a Scan first. ReadLine's cursor m_iCurByte is shared by both, and Scan rewinds
 * before and after. Free functions pack versions into one decimal number and decide which unit
 * types accept a file type.
 */
#include "app/ui/firmware/FlashFile.h"

#include <algorithm>
#include <initializer_list>

#include "shared/vocab/VlDevType.h"

namespace {

template <class C>
bool IsBlank(C c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <class C>
void SkipBlanks(const std::basic_string<C>& s, size_t& i)
{
    while (i < s.size() && IsBlank(s[i]))
        ++i;
}

// One "%u": blanks, an optional sign, at least one decimal digit. Too large a number stays at
// the largest value; a minus sign negates it modulo 2^32, as the C library does.
template <class C>
bool ScanUnsigned(const std::basic_string<C>& s, size_t& i, uint32_t* pValue)
{
    size_t j = i;
    SkipBlanks(s, j);
    bool bNegative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
        bNegative = s[j] == '-';
        ++j;
    }
    if (j >= s.size() || s[j] < '0' || s[j] > '9')
        return false;
    uint64_t v = 0;
    for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j) {
        const uint64_t digit = static_cast<uint64_t>(s[j] - '0');
        v = v > (UINT64_MAX - digit) / 10 ? UINT64_MAX : v * 10 + digit;
    }
    uint32_t r = static_cast<uint32_t>(v);
    if (bNegative)
        r = 0u - r;
    *pValue = r;
    // The position advances only on success; a failed scan leaves i untouched.
    i = j;
    return true;
}

// "%u.%u.%u.%u" from position i; parts that cannot be read stay 0.
template <class C>
uint32_t ScanVersion(const std::basic_string<C>& s, size_t i)
{
    uint32_t parts[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        if (k > 0) {
            // A missing dot ends the scan early; for example "1.2" yields parts 1, 2, 0, 0.
            if (i >= s.size() || s[i] != '.')
                break;
            ++i;
        }
        if (!ScanUnsigned(s, i, &parts[k]))
            break;
    }
    return VersionNumber(parts[0], parts[1], parts[2], parts[3]);
}

struct SFitPair {
    VL_DEV_TYPE fileType;
    std::initializer_list<VL_DEV_TYPE> unitTypes;
};

const SFitPair kFitPairs[] = {
    {DEVTYPE_TRI, {DEVTYPE_KALO, DEVTYPE_MIRA, DEVTYPE_QUA, DEVTYPE_QUAS, DEVTYPE_LYRA}},
    {DEVTYPE_PEN, {DEVTYPE_PENMOD}},
    {DEVTYPE_SABA, {DEVTYPE_VOLHUB, DEVTYPE_NOVA, DEVTYPE_LYRAII, DEVTYPE_MIRHUB, DEVTYPE_ZENHUB}},
};

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

uint32_t HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint32_t>(c - '0');
    return static_cast<uint32_t>((c | 0x20) - 'a' + 10);
}

}  // namespace

uint32_t VersionNumber(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return a * 1000000u + b * 10000u + c * 100u + d;
}

uint32_t ReleaseVersion(const std::string& release)
{
    return ScanVersion(release, 0);
}

uint32_t ExtSwVer(const std::wstring& text, const std::wstring& tag)
{
    if (text.empty() || tag.empty())
        return 0;
    size_t nMatched = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // On a mismatch, matching restarts at 1 if the character equals the first tag character,
        // otherwise at 0.
        if (c == tag[nMatched])
            ++nMatched;
        else
            nMatched = c == tag[0] ? 1 : 0;
        if (nMatched == tag.size()) {
            // ": %u.%u.%u.%u" on the rest of the text.
            size_t j = i + 1;
            // The colon must follow the tag directly; only the first full match is used, and
            // without a colon the result is 0. Blanks after the colon are skipped by ScanUnsigned.
            if (j >= text.size() || text[j] != L':')
                return 0;
            return ScanVersion(text, j + 1);
        }
    }
    return 0;
}

bool FlashFileFits(const std::wstring& fileType, const std::wstring& unitType)
{
    const int file = DevTypeRow(fileType);
    const int unit = DevTypeRow(unitType);
    // A negative row from either lookup means an unknown type and never fits.
    if (file < 0 || unit < 0)
        return false;
    if (file == unit)
        return true;
    // A matching type always fits; otherwise only the first pair whose file type matches is
    // checked.
    for (const SFitPair& pair : kFitPairs) {
        if (static_cast<int>(pair.fileType) != file)
            continue;
        return std::any_of(pair.unitTypes.begin(), pair.unitTypes.end(),
                           [unit](VL_DEV_TYPE t) { return static_cast<int>(t) == unit; });
    }
    return false;
}

void ParseFlashHeader(const std::string& line, SFlashHeader* pHeader)
{
    static const std::string kType = ";Type:";
    static const std::string kRelease = ",Release:";
    // Set even when the line is not a valid header, so Scan parses only the first ';' line.
    pHeader->bPresent = true;
    if (line.compare(0, kType.size(), kType) != 0)
        return;
    size_t i = kType.size();
    // The type ends at a comma, a quote, CR, LF or the end of the line, and must not be empty.
    const size_t typeEnd = line.find_first_of(",'\r\n", i);
    const size_t typeLen = (typeEnd == std::string::npos ? line.size() : typeEnd) - i;
    if (typeLen == 0)
        return;
    pHeader->type = line.substr(i, typeLen);
    i += typeLen;
    if (line.compare(i, kRelease.size(), kRelease) != 0)
        return;
    i += kRelease.size();
    SkipBlanks(line, i);
    size_t j = i;
    while (j < line.size() && !IsBlank(line[j]))
        ++j;
    pHeader->release = line.substr(i, j - i);
}

bool IsFlashRecord(const std::string& line)
{
    // Only the length and the "S3" prefix are checked.
    return line.size() >= 11 && line[0] == 'S' && line[1] == '3';
}

bool FlashRecordAddress(const std::string& line, uint32_t* pAddress)
{
    // "%8x" from the fifth character: blanks, then at most 8 characters of optional sign,
    // optional "0x" and hex digits.
    size_t i = 4;
    SkipBlanks(line, i);
    // The 8-character width starts after the blanks and includes any sign and "0x", so a prefixed
    // address leaves room for six hex digits.
    const size_t end = std::min(line.size(), i + 8);
    bool bNegative = false;
    if (i < end && (line[i] == '+' || line[i] == '-')) {
        bNegative = line[i] == '-';
        ++i;
    }
    // "0x" is skipped only when a hex digit follows it within the width.
    if (i + 1 < end && line[i] == '0' && (line[i + 1] == 'x' || line[i + 1] == 'X') && i + 2 < end &&
        IsHexDigit(line[i + 2]))
        i += 2;
    if (i >= end || !IsHexDigit(line[i]))
        return false;
    uint32_t v = 0;
    // At most 8 digits fit, so the 32-bit shift never loses digits.
    for (; i < end && IsHexDigit(line[i]); ++i)
        v = (v << 4) | HexValue(line[i]);
    *pAddress = bNegative ? 0u - v : v;
    return true;
}

// ---------------------------------------------------------------------------------------------

bool CFlashFile::ReadLine(std::string* pLine)
{
    const uint64_t n = m_vBytes.size();
    uint64_t i = m_iCurByte;
    // Leading CR and LF bytes are skipped, so empty lines are never returned; a NUL byte ends the
    // data.
    while (i < n && (m_vBytes[i] == '\r' || m_vBytes[i] == '\n'))
        ++i;
    if (i >= n || m_vBytes[i] == '\0')
        return false;
    uint64_t j = i;
    while (j < n && m_vBytes[j] != '\0' && m_vBytes[j] != '\r' && m_vBytes[j] != '\n')
        ++j;
    pLine->assign(m_vBytes.data() + i, m_vBytes.data() + j);
    // The cursor stops on the terminator, which the next call skips.
    m_iCurByte = j;
    return true;
}

void CFlashFile::Scan(const tHeaderFn& fnHeader)
{
    Rewind();
    // All per-file state is reset so that repeated scans do not accumulate.
    m_Header = SFlashHeader();
    m_vUpdStat.clear();
    m_aRunLast[0] = m_aRunLast[1] = 0;
    m_nLongestRecord = 0;
    std::optional<uint32_t> split;
    uint32_t nRecord = 0;
    std::string line;
    while (ReadLine(&line)) {
        if (IsFlashRecord(line)) {
            uint32_t address = 0;
            const bool bAddress = FlashRecordAddress(line, &address);
            // Until the header callback returns an address, and for records whose address cannot
            // be read, the run is 0; with split 0x8000, address 0x8000 goes to run 1 and 0x7FFF to
            // run 0.
            const uint32_t run = split && bAddress && address >= *split ? 1 : 0;
            m_vUpdStat.push_back(run);
            m_nLongestRecord = std::max<uint64_t>(m_nLongestRecord, line.size());
            // Records without a readable address still count but do not move the last-record index
            // of either run.
            if (bAddress)
                m_aRunLast[run] = nRecord;
            ++nRecord;
        } else if (!line.empty() && line[0] == ';' && !m_Header.bPresent) {
            ParseFlashHeader(line, &m_Header);
            if (fnHeader)
                split = fnHeader(m_Header);
        }
    }
    // Leaves the cursor at the start so that NextRecord reads from the first line.
    Rewind();
}

uint32_t CFlashFile::RunOf(uint32_t record) const
{
    // Indexes outside the tagged records fall into run 0.
    return record < m_vUpdStat.size() ? m_vUpdStat[record] : 0;
}

uint32_t CFlashFile::LineCount() const
{
    // The index of the last addressed record in either run, plus one; for example, last indices 5
    // and 9 give 10.
    return std::max(m_aRunLast[0], m_aRunLast[1]) + 1;
}

bool CFlashFile::NextRecord(uint32_t run, uint32_t* pRecordPos, std::string* pLine)
{
    while (ReadLine(pLine)) {
        if (!IsFlashRecord(*pLine))
            continue;
        // *pRecordPos must start at 0 after a Scan, matching Scan's numbering, and it advances
        // over records of the other run too.
        const uint32_t recordRun = RunOf(*pRecordPos);
        ++*pRecordPos;
        if (recordRun == run)
            return true;
    }
    return false;
}
