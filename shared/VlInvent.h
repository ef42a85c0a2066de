#pragma once
// The unit inventory as the libraries and the application's other parts see it: the list of
// connected units with their status, its callbacks, and the device and port records.
// Everything runs on the main thread.
#include <cstdint>
#include <string>

#include "shared/IVlParams.h"
#include "shared/VlResult.h"
#include "shared/vocab/VlParamIds.h"

// Status of one listed unit.
typedef uint32_t VL_STATUS;
enum : uint32_t {
    VL_STATUS_PORT_CLOSED = 0,
    VL_STATUS_PORT_UNAVAILABLE = 1,  // serial port no longer offered by the system
    VL_STATUS_NO_ANSWER = 2,         // link state 0
    VL_STATUS_NO_UNIT = 3,           // link state exactly 0x10000
    VL_STATUS_INITIALIZING = 4,
    VL_STATUS_INIT_ERROR = 5,
    VL_STATUS_NOT_RESPONDING = 6,
    VL_STATUS_RESTARTING = 7,
    VL_STATUS_READY = 8,  // the only status the libraries treat as ready
    VL_STATUS_INVALID = 9,
    VL_STATUS_RECOVERY = 10,
};

// Most units listed (and connected) at once.
constexpr uint32_t VL_MAX_UNITS = 16;

// One listed unit. name is the unit's key: the serial number of a network or Thunderbolt unit,
// the device path of a serial port. params is borrowed (null until connected); the libraries
// never delete it.
struct INVENT_DESC {
    std::wstring name{};
    VL_STATUS status = VL_STATUS_PORT_CLOSED;
    IVlParams* params = nullptr;
};

class CDataCom;   // the application's serial connection object
class CSockCont;  // the application's network connection object

// One serial port. Owned by the inventory, which holds the connection beside the record.
struct SSerialInfo {
    std::wstring path{};             // device path, used to open the port
    std::wstring name{};             // the same path; the key in the inventory list
    std::wstring description{};      // the port's tty name
    std::wstring ttyName{};          // the same tty name
    CDataCom* connection = nullptr;  // null while no unit is connected
    bool available = false;          // listed by the system
};

// The most characters of its name a unit keeps (older network firmware keeps one fewer), and
// what an older-family unit keeps.
constexpr unsigned kUnitNameChars = 16;
constexpr unsigned kOlderUnitNameChars = 12;

// What the unit behind pParams keeps of its name: an older-family unit's device type is its
// family number, a network unit's a text.
inline unsigned UnitNameChars(IVlParams* pParams)
{
    uint32_t nIndex = 0;
    PARAM_DEF def;
    if (pParams && pParams->GetParamIndex(kPidDeviceType, 0, &nIndex) == PR_DONE &&
        pParams->GetParamDef(nIndex, &def) == PR_DONE && def.kind != PARAM_KIND_TEXT)
        return kOlderUnitNameChars;
    return kUnitNameChars;
}

// One network or Thunderbolt device, from its discovery reply. Held through std::shared_ptr in
// the inventory's device map, which holds the connection beside the record.
struct SDevInfo {
    std::wstring address{};           // IPv4 text; empty for a Thunderbolt unit
    std::wstring tbName{};            // "Thunderbolt@..." interface name; empty for a network unit
    int32_t protocol = 0;             // reply field 1: non-zero TCP 10003 with meters, 0 port 23
    int32_t unitId = 0;               // later updated from kPidUnitId
    std::wstring unitName{};          // later updated from kPidUnitName
    std::wstring devType{};           // one of the pwcDevType names
    int32_t field5 = 0;               // kept, not interpreted
    std::wstring serial{};            // the device's key
    CSockCont* connection = nullptr;  // null until the first connection attempt
    bool connected = false;
    bool unseen = false;  // not seen since the last discovery began
};

// Listener of the inventory. First StatusChanged for each unit whose status changed, then
// InventoryChanged with the whole list (sorted by unit ID); the list stays valid until the
// next inventory change. A unit's parameter object lives through the InventoryChanged that
// drops the unit or lists another object in its place, and is freed after it: a listener
// releases its callbacks on that object there.
class IVlInventCallback {
public:
    virtual tVlResult StatusChanged(const std::wstring& name, VL_STATUS status) = 0;
    virtual tVlResult InventoryChanged(uint32_t count, INVENT_DESC* list) = 0;

protected:
    ~IVlInventCallback() = default;
};

// Parameter changes of every connected unit (inside the application only). Exactly one of
// port and device is given; reason 4 of the unit arrives as 0.
class IVlInventParamCB {
public:
    virtual tVlResult InvParamChanged(SSerialInfo* port, SDevInfo* device, uint32_t reason, uint32_t index,
                                      float value, std::wstring* text) = 0;

protected:
    ~IVlInventParamCB() = default;
};

// A library's message dispatch, offered to the inventory (which keeps nothing).
class IVlMessages {
public:
    virtual void ProcMessage(uint32_t message, uint64_t wParam, int64_t lParam) = 0;
    virtual ~IVlMessages() = default;
};

class IVlInvent {
public:
    // 0x80004003 null status; 0x80000003 not listed.
    virtual tVlResult GetUnitStatus(std::wstring name, VL_STATUS* status) = 0;
    virtual uint32_t GetNumUnits() = 0;
    virtual uint32_t GetNumDevices() = 0;
    // Map order (by serial number); null past the end. Valid until the device list changes.
    virtual SDevInfo* GetDeviceByIndex(uint32_t index) = 0;
    // The inventory's own hand-out list; 0x80004003 for a null pointer.
    virtual tVlResult GetInventory(uint32_t* count, INVENT_DESC** list) = 0;
    // Handle 1..16 of the first free place; 0 for null or when full.
    virtual uint32_t SetInventCallback(IVlInventCallback* callback) = 0;
    // 0x80000003 for a handle outside 1..16.
    virtual tVlResult ReleaseInventCallback(int32_t handle) = 0;
    // Accepted and not kept: both return 0.
    virtual tVlResult SetMessageCallback(IVlMessages* messages, uint32_t reserved) = 0;
    virtual tVlResult ReleaseMessageCallback(uint32_t handle) = 0;
    virtual ~IVlInvent() = default;
};

// The inventory's device with this serial number, or null (also for a null inventory).
inline SDevInfo* FindDeviceBySerial(IVlInvent* pInvent, const std::wstring& serial)
{
    const uint32_t n = pInvent ? pInvent->GetNumDevices() : 0;
    for (uint32_t i = 0; i < n; ++i)
        if (SDevInfo* pDevice = pInvent->GetDeviceByIndex(i); pDevice && pDevice->serial == serial)
            return pDevice;
    return nullptr;
}

// The inventory's registry of parameter listeners (the same rules as the inventory callbacks).
class IVlInventParam {
public:
    virtual uint32_t SetInventParamCallback(IVlInventParamCB* callback) = 0;
    virtual tVlResult ReleaseInventParamCallback(int32_t handle) = 0;

protected:
    ~IVlInventParam() = default;
};
