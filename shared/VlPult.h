#pragma once
// Configuration of the monitor controller's remote units: 16 Pult places (0..15, layers 0..3,
// switches 0..12) and the LYRAST front panel (place 256, layers 0..7, switches 0..13).
// Main thread only.
#include <cstdint>
#include <string>

#include "shared/VlColour.h"
#include "shared/VlResult.h"

constexpr uint32_t PULT_PLACES = 16;
constexpr uint32_t PULT_LAYERS = 4;
constexpr uint32_t PULT_SWITCHES = 13;
constexpr uint32_t PULT_FRONT_PLACE = 256;
constexpr uint32_t PULT_FRONT_LAYERS = 8;
constexpr uint32_t PULT_FRONT_SWITCHES = 14;

// Switch modes (rows of pwcPultSwitchMode).
enum : uint32_t {
    PULT_MODE_RAW = 0,
    PULT_MODE_LATCH = 1,
    PULT_MODE_MULTI = 2,
    PULT_MODE_ONE_SHOT = 3,
    PULT_MODE_NONE = 4,
};

// One switch. The default record is the empty switch: unbound, mode "None", both colours
// with every byte 255.
struct SPultSwitch {
    uint32_t mode = PULT_MODE_NONE;
    uint32_t modeValue = 0;                   // the unit's switch-mode code ("Latch": hold time in 100 ms)
    CVlColour onColour{255, 255, 255, 255};   // front panel only
    CVlColour offColour{255, 255, 255, 255};  // front panel only
    int32_t param = -1;                       // index into the monitor processing's IVlParams; -1 unbound

    bool operator==(const SPultSwitch&) const = default;
};

// What of PultConfChanged.
enum : uint32_t {
    PULT_CHANGE_SWITCH = 0,  // a switch was stored (the record as stored)
    PULT_CHANGE_LAYER = 1,   // a layer's active flag changed (switch 0, the empty switch)
};

class IVlPultConfCallback {
public:
    virtual void PultConfChanged(uint32_t what, uint32_t place, uint32_t layer, uint32_t sw,
                                 SPultSwitch rec) = 0;

protected:
    ~IVlPultConfCallback() = default;
};

class IVlPultConfig {
public:
    // The 16 place keys, owned by the configuration: empty a free place, "<unattached>" a
    // reserved place, else the attached unit's serial number. Only the profile manager writes.
    virtual std::wstring* GetPultUnits() = 0;
    virtual tVlResult SetSwitch(uint32_t place, uint32_t layer, uint32_t sw, SPultSwitch rec) = 0;
    virtual tVlResult GetSwitch(uint32_t place, uint32_t layer, uint32_t sw, SPultSwitch* rec) = 0;
    // -1 for every layer or every monitor.
    virtual tVlResult SetDefaultSwitches(uint32_t place, int32_t layer, int32_t monitor) = 0;
    virtual tVlResult SetLayerActive(uint32_t place, uint32_t layer, bool active) = 0;
    virtual bool IsLayerActive(uint32_t place, uint32_t layer) = 0;
    // A new[] array of the layer's switches (13 or 14), freed by the caller with delete[];
    // null with count 0 when out of range or without a remote.
    virtual SPultSwitch* CopyLayer(uint32_t place, uint32_t layer, uint32_t* count) = 0;
    virtual tVlResult PasteLayer(uint32_t place, uint32_t layer, uint32_t count, const SPultSwitch* recs) = 0;
    virtual uint32_t SetPultConfCallback(IVlPultConfCallback* callback) = 0;
    virtual bool ReleasePultConfCallback(int32_t handle) = 0;

protected:
    ~IVlPultConfig() = default;
};
