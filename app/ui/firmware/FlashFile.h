#pragma once
// The firmware file: a text of Motorola S-records after a header comment line that names the
// unit type and the release. The file is outside input: every field is read with bounds, and
// nothing here trusts byte counts or checksums (the unit checks the records itself).
//
// Lines are split at any run of CR and LF; a NUL byte ends the usable text. The header is the
// first line beginning with ';' (";Type:<type>,Release:<release>"); data records are lines of at
// least 11 characters beginning with "S3", numbered 0, 1, 2 ... in file order. An update goes out
// in one run, or in two runs split at a load address (a record after the header at or above it
// belongs to run 1).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The split address of a two-run update.
inline constexpr uint32_t kFlashSplitAddress = 0x1700000;

// a.b.c.d as the number a * 1000000 + b * 10000 + c * 100 + d.
uint32_t VersionNumber(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
// The version number of a release text "a.b.c.d" (missing parts count 0; no number at all: 0).
uint32_t ReleaseVersion(const std::string& release);
// The version of one part in a unit's software-version text ("cpufw: 2.3.1.5, recovery: ..."):
// the text after the first place the tag is matched, read as ": a.b.c.d". The matcher is the
// units' own simple one: at a mismatch it starts again at this character (count 1 when it is
// the tag's first character, else 0). Empty text or tag, or a tag not found: 0.
uint32_t ExtSwVer(const std::wstring& text, const std::wstring& tag);

// Whether a file of this header type may be programmed into a unit of that device type.
bool FlashFileFits(const std::wstring& fileType, const std::wstring& unitType);

struct SFlashHeader {
    bool bPresent = false;  // a line beginning with ';' was seen
    std::string type;       // empty when the header does not give it
    std::string release;    // up to the first white space; empty when not given
};

// Reads ";Type:%[^','\r\n],Release:%s" into *pHeader (fields the line does not give stay empty).
void ParseFlashHeader(const std::string& line, SFlashHeader* pHeader);
// A data record: at least 11 characters, beginning with "S3".
bool IsFlashRecord(const std::string& line);
// The record's load address, hex from its fifth character (at most 8 characters); false when
// none can be read there.
bool FlashRecordAddress(const std::string& line, uint32_t* pAddress);

// The file's bytes with a reading position, and what the scan found out about its records.
class CFlashFile {
public:
    // Called at the header line; returns the split address for the records that follow, or
    // none for a one-run update.
    typedef std::function<std::optional<uint32_t>(const SFlashHeader& header)> tHeaderFn;

    CFlashFile() = default;
    explicit CFlashFile(std::vector<char> vBytes) : m_vBytes(std::move(vBytes)) {}

    bool IsEmpty() const { return m_vBytes.empty(); }
    uint64_t ByteCount() const { return m_vBytes.size(); }

    // The next line from the reading position, without its line end; false at the end of the
    // text (the position then stays).
    bool ReadLine(std::string* pLine);
    void Rewind() { m_iCurByte = 0; }

    // One pass over the whole file: header, the run of every record, the last record of each
    // run. fnHeader may be empty (one run).
    void Scan(const tHeaderFn& fnHeader);
    const SFlashHeader& Header() const { return m_Header; }
    // The run of a record number (0 for numbers the scan did not see).
    uint32_t RunOf(uint32_t record) const;
    // The number of the last record of run 0 or 1 whose address could be read (0 when none).
    uint32_t RunLast(uint32_t run) const { return run < 2 ? m_aRunLast[run] : 0; }
    // The count shown in the progress: the larger last-record number plus 1 (at least 1).
    uint32_t LineCount() const;
    // The length of the longest data record (0 without records).
    uint64_t LongestRecord() const { return m_nLongestRecord; }

    // Reads on to the next data record of that run. *pRecordPos counts every data record read,
    // whatever its run; a record's run is the scan's entry for the position before it is counted.
    // False at the end of the text.
    bool NextRecord(uint32_t run, uint32_t* pRecordPos, std::string* pLine);

private:
    std::vector<char> m_vBytes;
    uint64_t m_iCurByte = 0;
    SFlashHeader m_Header;
    std::vector<uint32_t> m_vUpdStat;  // run of each record
    uint32_t m_aRunLast[2] = {0, 0};
    uint64_t m_nLongestRecord = 0;
};
