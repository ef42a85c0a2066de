#pragma once
// What the settings object reaches through its owner (the main-window object): the inventory's
// ports, units and devices, the MIDI and EuCon roots, the GUI's layout parameters, discovery, the
// document-edited mark and the modal message box. Plus the loading sheet the loader reports to.
// Main thread only. The owner outlives the settings object.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "shared/VlResult.h"

class CMidiMaster;
class ILOParams;
struct SDevInfo;
struct SSerialInfo;
struct SUnitInfo;

class IVlSetupHost {
public:
    // Buttons of ShowMessageBox's button set 3, as the answer reports them.
    enum : uint16_t {
        BUTTON_CONTINUE = 1,
        BUTTON_CANCEL = 2,
        BUTTON_RETRY = 3
    };

    // False while no inventory exists (loading is then refused).
    virtual bool HasInventory() = 0;
    virtual uint32_t GetNumSerialPorts() = 0;
    virtual SSerialInfo* GetSerialInfo(uint32_t index) = 0;
    virtual uint32_t GetNumConnectedUnits() = 0;
    // Null for a hole or past the end.
    virtual SUnitInfo* GetConnectedUnit(uint32_t index) = 0;
    virtual SDevInfo* FindDevInfo(const std::wstring& serial) = 0;
    // Connects the unit on a port or a device (one of them null); 0 when connected, connecting
    // or already connected.
    virtual tVlResult AddUnit(SSerialInfo* pPort, SDevInfo* pDevice) = 0;

    // Null while MIDI is off.
    virtual CMidiMaster* GetMidiMaster() = 0;
    virtual bool IsEuConOn() = 0;
    virtual void EnableEuCon(bool bOn) = 0;
    // Null while the GUI is off.
    virtual ILOParams* GetLOParams() = 0;
    // Discovery broadcast plus the collection sweep.
    virtual void StartDiscovery() = 0;

    virtual void SetSettingsEdited(bool bEdited) = 0;
    virtual bool IsSettingsEdited() = 0;

    // Modal alert; button set 3 is "Continue", "Cancel", "Retry", 0 a single default button.
    // Returns the pressed button 1..3 (0 for anything else).
    virtual uint16_t ShowMessageBox(const std::wstring& title, const std::wstring& text, int nButtonSet) = 0;

protected:
    ~IVlSetupHost() = default;
};

// A loading-sheet callback: called about once a second with false, once with true when the user
// cancels. Returns the text to show, or nothing when it has finished.
typedef std::function<std::optional<std::wstring>(bool bCancel)> tVlLoadStatusFn;

// The loading sheet as the settings loader sees it.
class IVlLoadingStatus {
public:
    // Adds the callback and shows the sheet when it is not shown.
    virtual void AddStatusCallback(tVlLoadStatusFn fnStatus) = 0;

protected:
    ~IVlLoadingStatus() = default;
};
