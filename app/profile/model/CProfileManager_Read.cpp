// Reading a profile file: its head is checked before the rest is read, so that a file that
// cannot be a profile is refused before anything is closed, and a huge one before it is read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "app/profile/model/CProfileFileScan.h"
#include "app/profile/model/CProfileManager.h"
#include "app/profile/processing/CMonProcProf.h"

namespace {

// Every line the writer makes is at most this long, its texts aside; each text at most that.
constexpr uint64_t kLineBytes = 64;
constexpr uint64_t kTextBytes = 64 * 1024;
constexpr uint64_t kLongestLine = kLineBytes + kTextBytes;
// The head, the monitor's own rows, the remotes' lines, their texts and keys a reader skips.
constexpr uint64_t kRestBytes = 16 * 1024 * 1024;
constexpr size_t kChunk = 64 * 1024;

// What a file can hold from the formats and groups it declares: the part before the
// parameters (head, formats, groups with their elements) and the whole file. A group's elements
// count as their lines come, up to the number it declares: a head cannot claim what it lacks.
class CProfileBudget {
public:
    // A format: its head and a role per channel.
    void AddFormat(uint64_t chans)
    {
        if (m_nFormats >= FORMAT_MAX)
            return;
        ++m_nFormats;
        const uint64_t bytes = (1 + chans) * kLineBytes + kTextBytes;
        m_nHead += bytes;
        m_nFile += bytes;
    }
    // A group: its description and name; in the parameters two of its own.
    void AddGroup(uint32_t nDeclared)
    {
        m_nExpected = 0;
        if (m_nGroups >= GROUP_MAX)
            return;
        ++m_nGroups;
        m_nExpected = nDeclared;
        m_nElems = 0;
        m_nHead += 2 * kLineBytes + kTextBytes;
        m_nFile += 4 * kLineBytes + kTextBytes;
    }
    // Element lines of the last group: a line each (and the element values of old files); in the
    // parameters seven each, and for the elements that can have bands every band of six and
    // eight bass-management feeds of three.
    void AddElements(uint32_t n)
    {
        n = std::min(n, m_nExpected);
        m_nExpected -= n;
        const uint32_t nBanded =
            CMonProcProf::EQ_ELEM_LIMIT - std::min(m_nElems, CMonProcProf::EQ_ELEM_LIMIT);
        const uint64_t bands = std::min(n, nBanded);
        m_nElems += n;
        m_nHead += 2 * uint64_t{n} * kLineBytes;
        m_nFile += (8 * uint64_t{n} + bands * ((CMonProcProf::EQ_BAND_MAX + 1) * 6 + 8 * 3)) * kLineBytes;
    }
    uint64_t HeadBytes() const { return kRestBytes + m_nHead; }
    uint64_t FileBytes() const { return kRestBytes + m_nFile; }
    uint32_t Groups() const { return m_nGroups; }

private:
    uint32_t m_nFormats = 0;
    uint32_t m_nGroups = 0;
    uint32_t m_nExpected = 0;  // elements the last group declares and has not shown yet
    uint32_t m_nElems = 0;     // elements the last group has shown
    uint64_t m_nHead = 0;
    uint64_t m_nFile = 0;
};

// Keys of the parameter part, which follows the groups.
bool IsParameterKey(const std::string& key)
{
    return key == "mon_cntl_param" || key == "mon_cntl_string" || key == "pult_layer_act" ||
           key == "pult_switch_conf" || key == "lyrast_layer" || key == "lyrast_sw_conf";
}

// Keys of formats and groups, which follow the head.
bool IsShapeKey(const std::string& key)
{
    return key == "group_format" || key == "format_role" || key == "num_groups" || key == "group_desc" ||
           key == "group_name" || key == "elem_desc" || key == "elem_par";
}

// Reads a file's lines a chunk at a time into the text, never past the size it had when opened.
class CChunkReader {
public:
    CChunkReader(int fd, uint64_t size, std::string* pText) : m_nFd(fd), m_nSize(size), m_Text(*pText)
    {
        m_Text.clear();
    }
    // The next line without its LF; false at the end. A line longer than any of a profile is
    // given as it is, with pbLong set, as soon as it is that long.
    bool NextLine(std::string_view* pLine, bool* pbLong)
    {
        *pbLong = false;
        size_t from = m_nPos;
        for (;;) {
            const size_t nl = m_Text.find('\n', from);
            const size_t end = nl == std::string::npos ? m_Text.size() : nl;
            if (end - m_nPos > kLongestLine) {
                *pbLong = true;
                *pLine = std::string_view(m_Text).substr(m_nPos, end - m_nPos);
                m_nPos = end;
                return true;
            }
            if (nl != std::string::npos || !Fill()) {
                if (nl == std::string::npos && m_nPos == m_Text.size())
                    return false;
                *pLine = std::string_view(m_Text).substr(m_nPos, end - m_nPos);
                m_nPos = nl == std::string::npos ? end : nl + 1;
                return true;
            }
            from = end;
        }
    }
    // The rest of the file up to its size; false on a read error.
    bool ReadRest()
    {
        m_Text.reserve(m_nSize);
        while (Fill()) {}
        return m_nError == 0;
    }
    size_t Offset() const { return m_nPos; }
    int Error() const { return m_nError; }

private:
    bool Fill()
    {
        const size_t have = m_Text.size();
        if (have >= m_nSize || m_nError != 0)
            return false;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, m_nSize - have));
        m_Text.resize(have + want);
        ssize_t n = 0;
        do
            n = ::read(m_nFd, m_Text.data() + have, want);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            m_nError = errno;
        m_Text.resize(have + static_cast<size_t>(std::max<ssize_t>(n, 0)));
        return n > 0;
    }

    int m_nFd;
    uint64_t m_nSize;
    std::string& m_Text;
    size_t m_nPos = 0;
    int m_nError = 0;
};

// Reads the head up to the parameters: the program or version line must come before any format,
// group or parameter, no line may be longer than a profile's, and neither the head nor the file
// may be larger than what the formats and groups it declares, with the elements it holds, can
// fill. Then reads the rest.
void ReadChecked(int fd, uint64_t size, std::string* pText, SProfileLoadReport* pReport)
{
    CChunkReader in(fd, size, pText);
    CProfileBudget budget;
    bool bKnown = false;
    std::string_view line;
    bool bLong = false;
    std::string key, value;
    uint32_t nLine = 0;
    auto refuse = [&](SProfileLoadReport::REFUSAL refusal) {
        pReport->refusal = refusal;
        pReport->declaredGroups = budget.Groups();
    };
    while (in.NextLine(&line, &bLong)) {
        ++nLine;
        if (bLong) {
            pReport->refusedLine = nLine;
            return refuse(SProfileLoadReport::LOAD_NOT_PROFILE);
        }
        SplitProfileLine(std::string(line).c_str(), &key, &value);
        if (IsParameterKey(key) || (!bKnown && IsShapeKey(key)))
            break;
        CProfileScan scan(value);
        if (key == "program_name" || key == "file_ver") {
            bKnown = true;
        } else if (key == "group_format") {
            uint32_t code = 0, chans = 0;
            scan.Uint(&code) && scan.Uint(&chans);
            budget.AddFormat(std::min(chans, FORMAT_MAX_CHANS));
        } else if (key == "group_desc") {
            uint32_t w[8] = {};
            for (uint32_t& x : w)
                if (!scan.Uint(&x))
                    break;
            const uint32_t nMax = w[1] == GROUP_TYPE_FOLDDOWN ? SProfileReader::MAX_MATRIX_ELEMS
                                                              : SProfileReader::MAX_GROUP_ELEMS;
            if (scan.Count() == 8)
                budget.AddGroup(w[7] <= nMax ? w[7] : 0);
        } else if (key == "elem_desc") {
            // Only an element line the readers take.
            uint32_t w[3] = {};
            for (uint32_t& x : w)
                if (!scan.Uint(&x))
                    break;
            if (scan.Count() == 3)
                budget.AddElements(1);
        }
        if (in.Offset() > budget.HeadBytes())
            return refuse(bKnown ? SProfileLoadReport::LOAD_ABOVE_HEAD
                                 : SProfileLoadReport::LOAD_NOT_PROFILE);
    }
    if (in.Error() != 0) {
        pReport->error = in.Error();
        return refuse(SProfileLoadReport::LOAD_UNREADABLE);
    }
    if (!bKnown)
        return refuse(SProfileLoadReport::LOAD_NOT_PROFILE);
    if (size > budget.FileBytes())
        return refuse(SProfileLoadReport::LOAD_ABOVE_HEAD);
    if (!in.ReadRest()) {
        pReport->error = in.Error();
        refuse(SProfileLoadReport::LOAD_UNREADABLE);
    }
}

}  // namespace

uint64_t CProfileManager::MaxProfileBytes()
{
    CProfileBudget most;
    for (uint32_t g = 0; g < GROUP_MAX; ++g) {
        most.AddGroup(SProfileReader::MAX_GROUP_ELEMS);
        most.AddElements(SProfileReader::MAX_GROUP_ELEMS);
    }
    for (uint32_t f = 0; f < FORMAT_MAX; ++f)
        most.AddFormat(FORMAT_MAX_CHANS);
    return most.FileBytes();
}

bool ReadProfileFile(const char* path, std::string* pText, SProfileLoadReport* pReport)
{
    SProfileLoadReport report;
    struct stat st {};
    // Not opened before it is known to be a regular file: opening a pipe would wait for a writer.
    if (!path || ::stat(path, &st) != 0) {
        report.refusal = SProfileLoadReport::LOAD_UNREADABLE;
        report.error = path ? errno : EINVAL;
    } else if (!S_ISREG(st.st_mode)) {
        report.refusal =
            S_ISDIR(st.st_mode) ? SProfileLoadReport::LOAD_UNREADABLE : SProfileLoadReport::LOAD_NOT_PROFILE;
        report.error = S_ISDIR(st.st_mode) ? EISDIR : 0;
    } else if (static_cast<uint64_t>(st.st_size) > CProfileManager::MaxProfileBytes()) {
        report.refusal = SProfileLoadReport::LOAD_TOO_LARGE;
    } else {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            report.refusal = SProfileLoadReport::LOAD_UNREADABLE;
            report.error = errno;
        } else {
            // The file opened is the one measured, even when the name was replaced meanwhile.
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
                report.refusal = SProfileLoadReport::LOAD_NOT_PROFILE;
            else if (static_cast<uint64_t>(st.st_size) > CProfileManager::MaxProfileBytes())
                report.refusal = SProfileLoadReport::LOAD_TOO_LARGE;
            else
                ReadChecked(fd, static_cast<uint64_t>(st.st_size), pText, &report);
            ::close(fd);
        }
    }
    const bool ok = report.refusal == SProfileLoadReport::LOAD_READ;
    if (!ok)
        std::string().swap(*pText);
    if (pReport)
        *pReport = std::move(report);
    return ok;
}
