#pragma once
// The monitor profile as the libraries and the profile editor see it: the profile manager
// (IVlProfMan), its speaker groups and channel formats (IVlGroups) and their records.
// Everything lives on the main thread; callbacks run synchronously inside the operations
// that cause them and may call back into IVlGroups.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/IVlParams.h"
#include "shared/VlResult.h"

class IVlPultConfig;

// Profile number; only profile 0 exists.
typedef uint32_t tProfiles;
constexpr tProfiles VL_PROFILE_MAIN = 0;

// Operations returning an ID, a count or a format code fail with this value.
constexpr uint32_t VL_INVALID_ID = 0xFFFFFFFFu;

constexpr uint32_t GROUP_MAX = 256;               // groups in a profile
constexpr uint32_t GROUP_ID_MAX = 65535;          // group IDs run 1..65535
constexpr uint32_t GROUP_NUM_COUNT = 16;          // monitor numbers 0..15
constexpr uint32_t FORMAT_MAX = 128;              // formats in a profile, the 17 predefined included
constexpr uint32_t FORMAT_CUSTOM_BASE = 0x10000;  // custom format codes are above this
// What a profile file holds, and so all the model takes: channels of a format, cells of a
// fold-down matrix.
constexpr uint32_t FORMAT_MAX_CHANS = 128;
constexpr uint32_t FOLDDOWN_MAX_CELLS = 256;
constexpr uint32_t XPOINT_MAX = 18;  // equaliser bands per element (0..17)

// Group types.
enum : uint32_t {
    GROUP_TYPE_INPUT_SET = 1,
    GROUP_TYPE_OUTPUT_SET = 2,  // speaker set, also a meter set
    GROUP_TYPE_FOLDDOWN = 3,    // fold-down matrix
    GROUP_TYPE_TALKBACK = 4,    // the talkback input, at most one
    GROUP_TYPE_SOURCES = 16,    // containers from here on: elements reference groups
    GROUP_TYPE_MONITOR = 32,
    GROUP_TYPE_METERS = 40,
    GROUP_TYPE_FOLDDOWNS = 64,
};

// Group modes.
enum : uint32_t {
    GROUP_MODE_NONE = 0,
    GROUP_MODE_SWITCHED = 16,
    GROUP_MODE_MONITOR = 32,
    GROUP_MODE_METERS = 40,
    GROUP_MODE_SUMMED = 48,
};

// Element kinds (GROUP_ELEM::kind).
enum : uint32_t {
    ELEM_KIND_EMPTY = 0,
    ELEM_KIND_CHANNEL = 1,      // ref: main-unit channel from 1
    ELEM_KIND_GROUP = 2,        // ref: ID of the referenced group
    ELEM_KIND_COEFFICIENT = 3,  // a fold-down cell
};

// Positions of the element's seven parameter indices in GROUP_ELEM::aParIdx.
enum : uint32_t {
    ELEM_PAR_ACTIVE = 0,
    ELEM_PAR_LEVEL,
    ELEM_PAR_MUTE,
    ELEM_PAR_SOLO,
    ELEM_PAR_PHASE,
    ELEM_PAR_PAN,
    ELEM_PAR_DELAY,
    ELEM_PAR_COUNT,
};

// One group element: eleven 32-bit words. Callers give words 0 to 2; words 3 to 10 belong to
// the monitor processing and travel with the element when it is copied or moved.
struct GROUP_ELEM {
    uint32_t kind = ELEM_KIND_EMPTY;        // word 0
    uint32_t ref = 0;                       // word 1: unit channel (from 1) or group ID
    uint32_t unitId = 0;                    // word 2: unit ID of the main unit
    uint32_t state = 0;                     // word 3: low byte 1 once the parameters exist
    uint32_t aParIdx[ELEM_PAR_COUNT] = {};  // words 4..10: monitor-processing indices
};
static_assert(sizeof(GROUP_ELEM) == 11 * sizeof(uint32_t), "GROUP_ELEM is eleven words");

// One group. name and elems belong to the record: name from new std::wstring, elems from
// new GROUP_ELEM[numElems] (DeleteGroupDef frees a record handed out by NewFoldDown).
struct GROUP_DEF {
    std::wstring* name = nullptr;
    uint32_t grID = VL_INVALID_ID;  // 1..65535; VL_INVALID_ID marks a free record
    uint32_t type = 0;
    uint32_t fmtIn = 0;   // format code; 0 none
    uint32_t fmtOut = 0;  // target format of a fold-down, else 0
    uint32_t mode = GROUP_MODE_NONE;
    uint32_t num = 0;    // monitor number 0..15 (monitors and their containers)
    uint32_t chans = 0;  // output channels of a fold-down, else 0
    uint32_t numElems = 0;
    GROUP_ELEM* elems = nullptr;
};

inline void DeleteGroupDef(GROUP_DEF* pDef)
{
    if (!pDef)
        return;
    delete pDef->name;
    delete[] pDef->elems;
    delete pDef;
}

// GroupChanged reason bits.
enum : uint32_t {
    GRP_CHANGED_NAME = 1,
    GRP_CHANGED_NUMBER = 2,
    GRP_CHANGED_FORMAT = 4,  // also the roles of the group's format
    GRP_CHANGED_MODE = 8,
    GRP_CHANGED_ELEMENT = 64,    // one element (index given)
    GRP_CHANGED_COUNT = 128,     // the element count changed (sent with 4: 132)
    GRP_CHANGED_ELEMENTS = 192,  // elements added, removed or moved
    GRP_CHANGED_ADDED = 256,
    GRP_CHANGED_ADDED_ELEMS = 384,  // added with its elements
    GRP_CHANGED_REMOVED = 512,
};

// ProfileChanged reasons.
enum : uint32_t {
    PROF_CHANGED_UNITS = 1,    // main unit, a remote place or the front panel; profile closed
    PROF_CHANGED_MONITOR = 2,  // monitor processing switched on or off
};

// Speaker role: generic kind in bits 8..15 (0x100 Left .. 0xD00 Right top), instance in
// bits 0..7; 0 no role.
struct CHAN_ROLE {
    uint32_t code = 0;
    std::wstring longName{};
    std::wstring shortName{};
};

// Channel format. roles points to chans constant rows (null when chans is 0); the predefined
// formats point into the static role tables, custom formats own a new[] array.
struct CHAN_FRM {
    uint32_t code = 0;
    std::wstring name{};
    uint32_t chans = 0;
    const CHAN_ROLE* roles = nullptr;
};

// Channel-format codes the model itself relies on.
enum : uint32_t {
    FORMAT_MONO = 16,
    FORMAT_STEREO = 32,
    FORMAT_LCR = 48,
    FORMAT_MULTI = 128,
};

// One board of a unit (kPidModuleType and kPidModuleHwStatus of the slot).
struct SUnitBoard {
    std::wstring partNumber{};  // seven characters are compared
    uint32_t slot = 0;          // 0..21; 0 the main board
    uint32_t count = 0;
};

// One user equaliser band of an element as GetXpointList hands it out: the six band
// parameters ("Eq Active" .. "Eq Slope"), id 0 and value 0 where a row is missing.
struct XPOINT_DESC {
    uint32_t numParams = 0;
    std::vector<uint32_t> ids{};
    std::vector<float> values{};
};

class IVlGrpCallback {
public:
    // element: the element index or -1.
    virtual tVlResult GroupChanged(uint32_t reason, int32_t grID, int32_t element) = 0;
    virtual tVlResult ProfileChanged(uint32_t reason, tProfiles profile) = 0;

protected:
    ~IVlGrpCallback() = default;
};

// Speaker groups and formats, 38 operations. Editing operations with a silent flag change the
// model without telling the group callbacks.
class IVlGroups {
public:
    // Unit binding. pultPlace false: the main unit (place ignored); true: a remote place
    // (-1 the first free, 0..15, 256 the front panel); an empty key there becomes
    // "<unattached>", also in the caller's string.
    virtual tVlResult SetMainUnit(std::wstring& key, bool pultPlace, int32_t place) = 0;
    virtual tVlResult RemovePult(uint32_t place) = 0;
    virtual std::wstring GetMainUnit() = 0;

    // The group table: the first *count entries are in use, in profile order.
    virtual GROUP_DEF** GetGroupList(uint32_t* count) = 0;
    // index receives the position, or the group count when absent.
    virtual GROUP_DEF* GetGroup(uint32_t grID, uint32_t* index) = 0;
    virtual GROUP_DEF* GetGroupByNum(uint32_t type, int32_t num) = 0;

    // Formats and fold-downs.
    virtual const CHAN_FRM* GetFormats(uint32_t* count) = 0;
    // A new record outside the table, owned by the caller (DeleteGroupDef), or null.
    virtual GROUP_DEF* NewFoldDown(const std::wstring& name, uint32_t fmtIn, uint32_t fmtOut) = 0;
    virtual bool SetFoldDownDefaults(uint32_t grID) = 0;

    virtual tVlResult SetGroupNum(uint32_t grID, int32_t num) = 0;
    // A new[] array (caller delete[]s) of the group's elements, references resolved one level.
    virtual uint32_t GetGroupElems(int32_t grID, GROUP_ELEM** elems) = 0;
    // The new group ID, or VL_INVALID_ID. num -1 takes the first free number of the type.
    virtual uint32_t AddGroup(const std::wstring& name, uint32_t type, uint32_t fmtIn, uint32_t fmtOut,
                              uint32_t mode, int32_t num, bool silent) = 0;
    virtual uint32_t AddGroupDef(GROUP_DEF* def) = 0;

    // New custom format code, or VL_INVALID_ID.
    virtual uint32_t AddFormat(uint32_t chans, const std::wstring& name, const uint32_t* roles) = 0;
    virtual bool RemoveFormat(int32_t fmt) = 0;
    virtual bool SetFormatRole(int32_t fmt, uint32_t chans, const std::wstring& name,
                               const uint32_t* roles) = 0;

    virtual tVlResult RenameGroup(uint32_t grID, const std::wstring& name, bool silent) = 0;
    virtual tVlResult SetGroupFormat(uint32_t grID, int32_t fmtIn, int32_t fmtOut, bool silent) = 0;
    virtual tVlResult SetGroupMode(uint32_t grID, uint32_t mode, bool silent) = 0;
    virtual tVlResult RemoveGroup(uint32_t grID, bool silent) = 0;

    // Elements: words 0 to 2 of the given element are read.
    // The new element count; an existing reference's index; VL_INVALID_ID on failure.
    virtual uint32_t AddElement(uint32_t grID, const GROUP_ELEM* elem, bool silent) = 0;
    virtual uint32_t SetElement(uint32_t grID, int32_t index, const GROUP_ELEM* elem, bool silent) = 0;
    virtual tVlResult RemoveElementAt(uint32_t grID, int32_t index, bool silent) = 0;
    virtual tVlResult RemoveSet(uint32_t grID, int32_t id, bool silent) = 0;
    virtual tVlResult FindElement(uint32_t grID, int32_t id, uint32_t* index) = 0;
    virtual tVlResult MoveElement(uint32_t grID, int32_t id, uint32_t to, bool silent) = 0;

    // Equaliser bands ("crosspoints") of an element, kept by the monitor processing.
    // xpoint -1: the next free band. Band number, or VL_INVALID_ID.
    virtual uint32_t AddXpoint(uint32_t grID, uint32_t elemIndex, int32_t xpoint) = 0;
    // xpoint -1: every band.
    virtual tVlResult RemoveXpoint(uint32_t grID, int32_t elemIndex, int32_t xpoint) = 0;
    virtual uint32_t GetXpointCount(uint32_t grID, uint32_t elemIndex, bool* hasBand0, bool* hasBand1) = 0;
    // A new[] array of count records (caller delete[]s), null when there are none.
    virtual XPOINT_DESC* GetXpointList(uint32_t grID, uint32_t elemIndex, uint32_t* count) = 0;

    // Usage.
    virtual std::vector<int32_t> GetUnusedGroups() = 0;
    virtual tVlResult RemoveUnusedGroups() = 0;
    // kind 1: a unit channel in output sets; any other kind: a set in monitors or meters.
    virtual bool IsUsed(uint32_t id, int32_t kind, uint32_t* num, bool* active) = 0;
    virtual bool IsAssignable(uint32_t grID, int32_t kind, int32_t id, GROUP_DEF* target, bool exclusive) = 0;

    // Handle 1..16, 0 for null or when full; release: false outside 1..16.
    virtual uint32_t SetGrpCallback(IVlGrpCallback* callback) = 0;
    virtual bool ReleaseGrpCallback(int32_t handle) = 0;

    // The main unit's parameters (null when none) and the block ID the profile holds there.
    virtual IVlParams* GetMainUnitParams(uint32_t* blockId) = 0;
    // Bit 0: more sum functions required than available; bit 1: the same for sum inputs.
    virtual uint32_t GetSumUsage(uint32_t* functionsUsed, uint32_t* functionsMax, uint32_t* inputsUsed,
                                 uint32_t* inputsMax) = 0;

protected:
    ~IVlGroups() = default;
};

// The monitor profile.
class IVlProfMan {
public:
    // reset: switching off also returns the processing's parameters to their defaults.
    virtual tVlResult EnableMonitor(tProfiles profile, bool enable, bool reset) = 0;
    virtual tVlResult FreezeMon(tProfiles profile, bool freeze) = 0;
    virtual bool IsMonitorEnabled(tProfiles profile) = 0;
    // The monitor processing's parameters (profile 0), else null.
    virtual IVlParams* GetProfParams(tProfiles profile) = 0;
    virtual IVlGroups* GetGroups() = 0;
    virtual IVlPultConfig* GetPultConfig() = 0;

protected:
    ~IVlProfMan() = default;
};
