#pragma once
// The parameter contract every subsystem builds against: one unit's (or the monitor processing's)
// flat parameter table, its change callbacks, unit operations and meter control.
#include <cstdint>
#include <string>

#include "shared/VlResult.h"

// Value kinds of PARAM_DEF::kind.
enum : uint32_t {
    PARAM_KIND_INT = 0,   // stored rounded
    PARAM_KIND_REAL = 1,
    PARAM_KIND_ONOFF = 2,
    PARAM_KIND_ENUM = 3,  // index into labels, 0..max
    PARAM_KIND_TEXT = 4,
};

// Flag bits of PARAM_DEF::flags.
enum : uint32_t {
    PARAM_FLAG_COUNT_MASK = 0x0001FFFF,   // nominal instance count in prototype encoding
    PARAM_FLAG_READONLY = 0x00100000,     // reported by the unit, cannot be set (result 7)
    PARAM_FLAG_UNAVAILABLE = 0x00200000,  // GetParam answers 8
    PARAM_FLAG_NOFACADE_SET = 0x00400000, // SetParam through the facade answers 7
    PARAM_FLAG_HIDDEN = 0x00800000,       // kept away from the facade: 9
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

// Results of parameter operations.
typedef uint32_t PARAM_RESULT;
enum : uint32_t {
    PR_DONE = 0,
    PR_UNCHANGED = 1,
    PR_NO_EFFECT_VALUE = 2,     // accepted, the value has no effect now
    PR_NO_EFFECT_PARAM = 3,     // accepted, the parameter has no effect now
    PR_OUTSIDE_USABLE = 4,      // accepted inside min..max but outside the usable range
    PR_BAD_ENUM = 5,
    PR_OUT_OF_RANGE = 6,
    PR_NOT_SETTABLE = 7,        // read-only or blocked by another block id
    PR_NOT_AVAILABLE = 8,
    PR_HIDDEN = 9,
    PR_NOT_PRESENT = 10,
    PR_BAD_INDEX = 11,          // bad index, null pointer or no adapter
    PR_NOT_FOUND = 12,          // id or instance not found
};
inline constexpr bool ParamAccepted(PARAM_RESULT r) { return r == PR_DONE || (r >= 2 && r <= 4); }

// Set category of a parameter (what a stored set or a clone carries).
typedef uint32_t PARAM_SET_CAT;
enum : uint32_t {
    PARAM_SET_NONE = 0,      // states, reported and derived values
    PARAM_SET_IDENTITY = 1,  // unit ID, name, network configuration
    PARAM_SET_SETTINGS = 2,  // every other settable parameter
};

// Reasons of IVlParCallback::UnitParamChanged.
enum : uint32_t {
    PCR_VALUE = 0,         // the value changed
    PCR_RANGE = 1,         // the usable range changed; value is the current value
    PCR_CAPS = 2,          // presence or offered enumeration indices changed
    PCR_BLOCK = 3,         // block id changed
    PCR_SET_NOTIFY = 4,    // set through SetParam with the notify flag
};

class IVlParCallback {
public:
    // text is null except for text parameters and valid only during the call.
    virtual tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value,
                                       std::wstring* text) = 0;
};

class IFlProgCallback {
public:
    virtual tVlResult FlashResponse(uint32_t response, uint32_t action) = 0;
};

// One meter value; the array belongs to the sender and is valid only during PpmChanged.
struct SPpmBuffer {
    uint8_t secondSet = 0;    // 0 first set, 1 second set
    uint32_t channel = 0;     // from 1; 0 a free slot
    float level = 0.0f;       // dB
    float level2 = -128.0f;   // dB; -128.0 when absent
    uint8_t keep = 0;         // a listener sets it on channels it still shows
};

class IPpmCallback {
public:
    virtual tVlResult PpmChanged(uint32_t count, SPpmBuffer* records) = 0;
};

class IPpmCntl {
public:
    virtual tVlResult SetPpmPort(std::wstring host, uint32_t port) = 0;
    virtual tVlResult EnaPpmChan(bool secondSet, uint32_t channel) = 0;
    virtual uint32_t SetPpmCallback(IPpmCallback* callback) = 0;
    virtual bool ReleasePpmCallback(uint32_t handle) = 0;
};

class IVlParams {
public:
    virtual uint32_t GetNumberParams() = 0;
    virtual PARAM_RESULT GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index) = 0;
    virtual PARAM_RESULT GetParamDef(uint32_t index, PARAM_DEF* def) = 0;
    virtual std::string GetParamLabel(uint32_t index) = 0;
    virtual PARAM_RESULT GetSetCat(uint32_t index, PARAM_SET_CAT* cat) = 0;
    virtual PARAM_RESULT GetParam(uint32_t index, float* value, std::wstring* text) = 0;
    virtual PARAM_RESULT SetParam(uint32_t index, float value, std::wstring* text,
                                  uint32_t callerHandle, bool force, bool notify,
                                  uint32_t blockId, bool noSend, bool forceNumeric) = 0;
    virtual PARAM_RESULT CheckCaps(uint32_t index, float value, uint32_t blockId) = 0;
    virtual uint32_t GetBlockID(int32_t index) = 0;
    virtual PARAM_RESULT BlockParam(uint32_t index, uint32_t blockId) = 0;
    virtual uint32_t SetVlParCallback(IVlParCallback* callback) = 0;
    virtual bool ReleaseVlParCallback(uint32_t handle) = 0;
    virtual IPpmCntl* GetPpmCntl() = 0;
    virtual ~IVlParams() = default;
};

// Network port addressed by IGuiParams::SetNetwork: 0 main, 1 backbone, 2 backbone secondary,
// 3..18 the Dante ports of the option cards; above 18 is refused.
typedef uint32_t NETWORK_PORTS;

struct PROP_STRUCT;  // a property record of an older-family unit
struct CONF_INFO;    // a configuration entry of an older-family unit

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
    virtual tVlResult SetNetwork(NETWORK_PORTS port, bool dhcp, std::wstring address,
                                 std::wstring mask, std::wstring gateway, std::wstring dns) = 0;
    virtual tVlResult FlashProgram(uint32_t action, char* line) = 0;
    virtual uint32_t SetFlProgCallback(IFlProgCallback* callback) = 0;
    virtual bool ReleaseFlProgCallback() = 0;
};
