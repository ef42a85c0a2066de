#pragma once
// What the GUI library and the application exchange besides the inventory and the profile:
// the host view (IGuiCont), the program settings, and the GUI's layout parameters (ILOParams),
// which the application stores under its view-state preferences. Main thread only.
#include <cstdint>
#include <string>

#include "shared/IVlParams.h"

// The GUI's host: the application's view that contains the GUI frame.
class IGuiCont {
public:
    // Resizes the host view to the stacked sections' size, keeping its origin.
    virtual void SetSize(uint32_t width, uint32_t height) = 0;
    virtual ~IGuiCont() = default;
};

// The application preferences handed by value to the GUI (fields in this order).
struct ProgramSettings {
    enum LAYOUT : uint32_t {
        LAYOUT_DARK_GREY = 0,
        LAYOUT_GREY = 1,
        LAYOUT_LIGHT_GREY = 2,
    };
    enum DOCK_MODE : uint32_t {
        DOCK_ONLY = 0,
        DOCK_AND_MENU_BAR = 1,
        MENU_BAR_ONLY = 2,
    };

    bool openLast = false;                // "OpenLast"
    uint32_t saveSettings = 0;            // "SaveSettings"
    bool openProfile = false;             // "OpenProfile"
    uint32_t saveProfile = 0;             // "SaveProfile"
    uint32_t guiLayout = LAYOUT_GREY;     // "GuiLayout": the colour scheme of the GUI's bitmaps
    uint32_t maxMatrixSize = 32;          // "MaximumMatrixSize": 32, 64, 128 or 256
    uint32_t dockAndMenuBar = DOCK_ONLY;  // "DockAndMenuBar"

    bool operator==(const ProgramSettings&) const = default;
};

// Listener of the layout parameters.
class ILOParCallback {
public:
    virtual PARAM_RESULT LayoutParamChanged(uint32_t reason, uint32_t index, float value,
                                            std::wstring* text) = 0;

protected:
    ~ILOParCallback() = default;
};

// The seven layout parameters, one per section (0.5 or more: expanded), shaped like IVlParams
// with the same definition record and result codes. The indexes are in shared/SectionOrder.h.
class ILOParams {
public:
    virtual uint32_t GetNumberParams() = 0;
    virtual PARAM_RESULT GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index) = 0;
    virtual PARAM_RESULT GetParamDef(uint32_t index, PARAM_DEF* def) = 0;
    virtual PARAM_RESULT GetParam(uint32_t index, float* value, std::wstring* text) = 0;
    // Every listener but the caller's handle hears the change (handle 0: all). The last
    // argument is not used.
    virtual PARAM_RESULT SetParam(uint32_t index, float value, std::wstring* text, uint32_t callerHandle,
                                  bool reserved) = 0;
    virtual PARAM_RESULT CheckCaps(uint32_t index, float value) = 0;
    virtual uint32_t SetLOParCallback(ILOParCallback* callback) = 0;
    virtual bool ReleaseLOParCallback(uint32_t handle) = 0;

protected:
    ~ILOParams() = default;
};
