#pragma once
// The profile file's reader state and the import copy, held by the profile manager. The file is
// text, one "key=value" line each; the writer and both readers live in CProfileManager_File*.cpp.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/IVlParams.h"
#include "shared/VlProfile.h"

// A loading-sheet step: polled with false, once with true on Cancel; nothing when finished.
typedef std::function<std::optional<std::wstring>(bool bCancel)> tProfileStatusFn;
// Hands a step to the loading sheet.
typedef std::function<void(tProfileStatusFn)> tProfileAddStatusFn;

// Why a line failed, when the reader can tell. A group refused once it is complete is blamed on
// its "group_desc", which declared what the profile cannot hold.
struct SProfileLineFault {
    enum WHY : uint32_t {
        FAULT_UNSAID = 0,
        FAULT_ELEMS,  // count elements (cells of a fold-down) above bound
        FAULT_CELLS,  // a fold-down of inChans by outChans: count cells above bound
    };
    WHY why = FAULT_UNSAID;
    uint32_t line = 0;  // the line to name, from 1; 0: the failed line itself
    bool foldDown = false;
    uint32_t inChans = 0;
    uint32_t outChans = 0;
    uint32_t count = 0;
    std::string countText{};  // the count as the file writes it, when the file gives it
    uint32_t bound = 0;
};

// Why a profile file did not load whole, for the user.
struct SProfileLoadReport {
    enum REFUSAL : uint32_t {
        LOAD_READ = 0,     // the file was read (lines may still have failed)
        LOAD_UNREADABLE,   // error holds the errno
        LOAD_NOT_PROFILE,  // refusedLine: a line no profile has, or 0
        LOAD_TOO_LARGE,
        LOAD_ABOVE_HEAD,  // larger than the declaredGroups and formats of its head can fill
    };
    REFUSAL refusal = LOAD_READ;
    int error = 0;
    uint32_t refusedLine = 0;
    uint32_t declaredGroups = 0;
    uint32_t failedLines = 0;
    uint32_t firstFailedLine = 0;  // from 1
    std::string firstFailedKey{};
    SProfileLineFault firstFault{};
    bool endsInGroup = false;
    bool endsInFormat = false;
};

// The report in the user's words, naming the file; empty when the file loaded whole.
std::wstring ProfileLoadProblem(const SProfileLoadReport& report, const std::wstring& fileName);

// A value from a file into a monitor parameter: one outside the usable range is limited to its
// nearest edge, as the editor does with what is typed, never left at what it was.
PARAM_RESULT SetFileParam(IVlParams* pParams, uint32_t index, float value);

// Reads a profile file whole once its head has shown that it can be one: a readable regular
// file whose program or version line comes before its formats, groups and parameters, with no
// line longer than a profile's, and no larger than what the formats and groups it declares, with
// the element lines it holds, can fill. False with the refusal in the report: nothing more of the
// file has been read.
bool ReadProfileFile(const char* path, std::string* pText, SProfileLoadReport* pReport);

// A custom format as the file gives it.
struct SProfileFormat {
    uint32_t code = 0;
    std::wstring name{};
    uint32_t chans = 0;
    std::vector<uint32_t> roles{};
};

// A group as the file gives it; elems holds words 0 to 2 of each element.
struct SProfileGroup {
    uint32_t grID = 0;
    uint32_t type = 0;
    uint32_t fmtIn = 0;
    uint32_t fmtOut = 0;
    uint32_t mode = 0;
    uint32_t num = 0;
    uint32_t chans = 0;
    std::wstring name{};
    std::vector<GROUP_ELEM> elems{};
};

// One "mon_cntl_param" of an imported file.
struct SProfileParam {
    uint32_t id = 0;
    uint32_t channel = 0;
    float value = 0.0f;
    std::wstring text{};
};

// What another profile file offers for import, in file order.
struct SProfileImport {
    std::vector<SProfileFormat> formats{};
    std::vector<SProfileGroup> groups{};
    std::vector<SProfileParam> params{};
};

// State of the reader between lines of one file.
struct SProfileReader {
    // Largest element counts a file may announce: a fold-down matrix, any other group.
    static constexpr uint32_t MAX_MATRIX_ELEMS = FOLDDOWN_MAX_CELLS;
    static constexpr uint32_t MAX_GROUP_ELEMS = 2048;
    static constexpr uint32_t MAX_FORMAT_CHANS = FORMAT_MAX_CHANS;

    uint32_t verMajor = 0;
    uint32_t verMinor = 0;
    std::wstring mainName{};
    uint32_t mainId = 0;
    std::array<bool, 16> unattached{};
    std::optional<SProfileGroup> group{};  // under construction; elems sized as announced
    uint32_t groupElems = 0;               // announced element count
    std::optional<SProfileFormat> format{};
    uint32_t counter = 0;
    uint32_t announced = 0;
    uint32_t line = 0;          // the line being read, from 1
    uint32_t groupLine = 0;     // the "group_desc" of the group under construction
    SProfileLineFault fault{};  // why the line being read failed
    std::vector<std::pair<uint32_t, uint32_t>> groupMap{};   // file ID, ID given at load
    std::vector<std::pair<uint32_t, uint32_t>> formatMap{};  // file code, code given at load
    std::vector<std::pair<uint32_t, uint32_t>> pending{};    // group ID, element index
    int32_t controlRoom = 0;

    bool OldFormat() const { return verMajor == 0 && verMinor < 7; }
    // 1.1 and later.
    bool Resolves() const { return verMajor > 1 || (verMajor == 1 && verMinor != 0); }
    void Reset() { *this = SProfileReader{}; }
};
