#pragma once
// The parameter contract every subsystem builds against: one unit's (or the monitor processing's)
// flat parameter table, its change callbacks, unit operations and meter control.
#include <cstdint>
#include <string>

#include "shared/VlResult.h"

// Value kinds of PARAM_DEF::kind.
enum : uint32_t {
    PARAM_KIND_INT = 0,  // stored rounded
    PARAM_KIND_REAL = 1,
    PARAM_KIND_ONOFF = 2,
    PARAM_KIND_ENUM = 3,  // index into labels, 0..max
    PARAM_KIND_TEXT = 4,
};

// Flag bits of PARAM_DEF::flags.
enum : uint32_t {
    PARAM_FLAG_COUNT_MASK = 0x0001FFFF,      // nominal instance count in prototype encoding
    PARAM_COUNT_ONE = 1,                     // count codes in the low bits: one instance,
    PARAM_COUNT_PER_CHANNEL = 2,             // one per channel (64),
    PARAM_COUNT_PER_PAIR = 3,                // one per channel pair (32)
    PARAM_FLAG_COUNT_EXPLICIT = 0x00010000,  // bits 0..15 are the count (per-monitor rows: 16)
    PARAM_FLAG_PER_ELEMENT = 0x00020000,     // monitor processing: one row per group element
    PARAM_FLAG_READONLY = 0x00100000,        // reported by the unit, cannot be set (result 7)
    PARAM_FLAG_UNAVAILABLE = 0x00200000,     // GetParam answers 8
    PARAM_FLAG_NOFACADE_SET = 0x00400000,    // SetParam through the facade answers 7
    PARAM_FLAG_HIDDEN = 0x00800000,          // kept away from the facade: 9
};

// The definition of one flat parameter, handed out by copy. The strings belong to the
// owner's tables and stay valid as long as that object.
struct PARAM_DEF {
    uint32_t id = 0;
    uint32_t flags = 0;
    uint32_t channel = 0;
    uint32_t kind = 0;
    float min = 0.0f;
    float max = 0.0f;
    float usableMin = 0.0f;
    float usableMax = 0.0f;
    float def = 0.0f;
    float step = 0.0f;
    const std::wstring* unit = nullptr;
    const std::wstring* name = nullptr;
    const std::wstring* labels = nullptr;  // kind 3: labels[0..max]; null otherwise
};

// The definition's lower and upper limit are its usable range: a value outside it, even inside
// minimum..maximum, is one the unit refuses (result 4). Whatever is written for the user (a
// control, a file's value) is clamped to it; minimum and maximum only lay out scales.
inline float ClampToUsable(float fValue, const PARAM_DEF& def)
{
    if (fValue > def.usableMax)
        fValue = def.usableMax;
    if (fValue < def.usableMin)
        fValue = def.usableMin;
    return fValue;
}

// Results of parameter operations.
typedef uint32_t PARAM_RESULT;
enum : uint32_t {
    PR_DONE = 0,
    PR_UNCHANGED = 1,
    PR_NO_EFFECT_VALUE = 2,  // accepted, the value has no effect now
    PR_NO_EFFECT_PARAM = 3,  // accepted, the parameter has no effect now
    PR_OUTSIDE_USABLE = 4,   // accepted inside min..max but outside the usable range
    PR_BAD_ENUM = 5,
    PR_OUT_OF_RANGE = 6,
    PR_NOT_SETTABLE = 7,  // read-only or blocked by another block id
    PR_NOT_AVAILABLE = 8,
    PR_HIDDEN = 9,
    PR_NOT_PRESENT = 10,
    PR_BAD_INDEX = 11,  // bad index, null pointer or no adapter
    PR_NOT_FOUND = 12,  // id or instance not found
};
inline constexpr bool ParamAccepted(PARAM_RESULT r)
{
    return r == PR_DONE || (r >= 2 && r <= 4);
}
// A capability answer that makes a control unavailable: the parameter has no effect now, is not
// present, or cannot be found.
inline constexpr bool ParamUnavailable(PARAM_RESULT r)
{
    return r == PR_NO_EFFECT_PARAM || r == PR_NOT_PRESENT || r == PR_BAD_INDEX || r == PR_NOT_FOUND;
}

// Set category of a parameter (what a stored set or a clone carries).
typedef uint32_t PARAM_SET_CAT;
enum : uint32_t {
    PARAM_SET_NONE = 0,      // states, reported and derived values
    PARAM_SET_IDENTITY = 1,  // unit ID, name, network configuration
    PARAM_SET_SETTINGS = 2,  // every other settable parameter
};

// Reasons of IVlParCallback::UnitParamChanged.
enum : uint32_t {
    PCR_VALUE = 0,       // the value changed
    PCR_RANGE = 1,       // the usable range changed; value is the current value
    PCR_CAPS = 2,        // presence or offered enumeration indices changed
    PCR_BLOCK = 3,       // block id changed
    PCR_SET_NOTIFY = 4,  // set through SetParam with the notify flag
};

// Callback interfaces are never deleted through the interface: their destructors are
// protected and not virtual, so a registry can never own a listener by mistake.
class IVlParCallback {
public:
    // text is null except for text parameters and valid only during the call.
    virtual tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) = 0;

protected:
    ~IVlParCallback() = default;
};

class IFlProgCallback {
public:
    // response: the unit's result (0 accepted); action: 0 start, 1 record, 2 end.
    virtual tVlResult FlashResponse(uint32_t response, uint32_t action) = 0;

protected:
    ~IFlProgCallback() = default;
};

// One meter value; the array belongs to the sender and is valid only during PpmChanged.
struct SPpmBuffer {
    uint8_t secondSet = 0;   // 0 first set, 1 second set
    uint32_t channel = 0;    // from 1; 0 a free slot
    float level = 0.0f;      // dB
    float level2 = -128.0f;  // dB; -128.0 when absent
    uint8_t keep = 0;        // a listener sets it on channels it still shows
};

// Meter channels of one set run from 1 to this.
constexpr uint32_t PPM_MAX_CHANNEL = 2048;

class IPpmCallback {
public:
    // One call per meter datagram; the records are valid only during the call.
    virtual tVlResult PpmChanged(uint32_t count, SPpmBuffer* records) = 0;

protected:
    ~IPpmCallback() = default;
};

// Meter control of one unit (the unit's adapter; never deleted through this interface).
class IPpmCntl {
public:
    // Where the unit sends its meter datagrams; used by the next stream creation.
    virtual tVlResult SetPpmPort(std::wstring host, uint32_t port) = 0;
    // Asks for one channel (1..2048) of the first or second set; channels nobody keeps
    // leave the streams again. 0x80000003 out of range, 0x80070005 no room or no streams.
    virtual tVlResult EnaPpmChan(bool secondSet, uint32_t channel) = 0;
    virtual uint32_t SetPpmCallback(IPpmCallback* callback) = 0;
    virtual bool ReleasePpmCallback(uint32_t handle) = 0;

protected:
    ~IPpmCntl() = default;
};

// One unit's flat parameter table (also the monitor processing's). Main thread only; the
// registry of listeners follows shared/CallbackRegistry.h.
class IVlParams {
public:
    virtual uint32_t GetNumberParams() = 0;
    // 12 (index = count) for an unknown pair; 11 for a null pointer or no adapter.
    virtual PARAM_RESULT GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index) = 0;
    virtual PARAM_RESULT GetParamDef(uint32_t index, PARAM_DEF* def) = 0;
    // The name, each character cut to its low 8 bits; empty when unreadable.
    virtual std::string GetParamLabel(uint32_t index) = 0;
    virtual PARAM_RESULT GetSetCat(uint32_t index, PARAM_SET_CAT* cat) = 0;
    // Text parameters fill text, all others value; the pointer the kind needs must be given.
    virtual PARAM_RESULT GetParam(uint32_t index, float* value, std::wstring* text) = 0;
    // callerHandle: the writer's listener handle; every other listener hears the change at
    // once (0: every listener, the writer included). force: store even where the capability
    // check adjusts or refuses; a text is sent even when unchanged. notify: listeners get
    // reason 4 instead of 0. blockId: the writer's block (0 none). noSend: store without a
    // command to the unit (the monitor processing: store and notify without its processing
    // pass). forceNumeric: a number is sent even when unchanged.
    // Not every table uses every flag: the older serial family's has no blocks and ignores
    // noSend and forceNumeric; the monitor processing's ignores notify and blockId (it never
    // notifies with reason 4 and blocks nothing). WriteParam (shared/VlParamWrite.h) takes the
    // flags by name.
    virtual PARAM_RESULT SetParam(uint32_t index, float value, std::wstring* text, uint32_t callerHandle,
                                  bool force, bool notify, uint32_t blockId, bool noSend,
                                  bool forceNumeric) = 0;
    // What SetParam with this value and block would answer, storing nothing. Callers treat
    // 3, 10, 11 and 12 as "not available".
    virtual PARAM_RESULT CheckCaps(uint32_t index, float value, uint32_t blockId) = 0;
    // Negative: a new block id (1..255, never 0); else the block id held on that entry.
    virtual uint32_t GetBlockID(int32_t index) = 0;
    // Reserves the entry for blockId (0 frees it); a changed id is reported with reason 3.
    virtual PARAM_RESULT BlockParam(uint32_t index, uint32_t blockId) = 0;
    virtual uint32_t SetVlParCallback(IVlParCallback* callback) = 0;
    virtual bool ReleaseVlParCallback(uint32_t handle) = 0;
    // Null for units without meter streams.
    virtual IPpmCntl* GetPpmCntl() = 0;
    virtual ~IVlParams() = default;
};

// Network port addressed by IGuiParams::SetNetwork: 0 main, 1 backbone, 2 backbone secondary,
// 3..18 the Dante ports of the option cards; above 18 is refused.
typedef uint32_t NETWORK_PORTS;
enum : uint32_t {
    NETWORK_PORT_MAIN = 0,
    NETWORK_PORT_BACKBONE = 1,
    NETWORK_PORT_BACKBONE_SEC = 2,
    NETWORK_PORT_LAST = 18,
};

struct PROP_STRUCT;  // a property record of an older-family unit (shared/VlSerialRecords.h)
struct CONF_INFO;    // a configuration entry of an older-family unit (shared/VlSerialRecords.h)

// Unit-level operations; the same object as IVlParams.
class IGuiParams {
public:
    virtual bool GetGuiProperties(uint32_t* count, PROP_STRUCT** props) = 0;
    virtual bool GetConfigInfo(CONF_INFO** info, uint32_t* count) = 0;
    virtual bool SetConfigInfo(CONF_INFO* info, uint32_t count) = 0;
    virtual tVlResult GetPreset(uint32_t* size, uint8_t** data) = 0;
    virtual tVlResult SetPreset(uint32_t size, uint8_t* data) = 0;
    virtual tVlResult RestoreDefaults() = 0;
    virtual tVlResult Synchronize(bool full) = 0;
    virtual tVlResult Restart(bool hard) = 0;
    virtual tVlResult Reload(bool full) = 0;
    virtual tVlResult Identify(uint32_t on) = 0;
    virtual tVlResult SetNetwork(NETWORK_PORTS port, bool dhcp, std::wstring address, std::wstring mask,
                                 std::wstring gateway, std::wstring dns) = 0;
    virtual tVlResult FlashProgram(uint32_t action, char* line) = 0;
    // One progress listener per unit: 1 when stored, 0 for null or when one is set already.
    virtual uint32_t SetFlProgCallback(IFlProgCallback* callback) = 0;
    // Frees the place when callback holds it; another listener keeps it. True when the place is
    // free afterwards.
    virtual bool ReleaseFlProgCallback(IFlProgCallback* callback) = 0;

protected:
    ~IGuiParams() = default;
};
