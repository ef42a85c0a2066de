#pragma once
// What the main-window object reaches of the application shell: the current documents, the
// device list, the EuCon menu item, the dock/tray mode, the window's edited mark, its frame
// and the host view of the GUI, and the loading sheet. The shell (app/ui) implements it; tests
// give a double. Main thread only. The shell outlives the main-window object.
#include <cstdint>
#include <string>
#include <vector>

class IVlLoadingStatus;

// A window or screen rectangle in screen coordinates (origin and size, in pixels).
struct SVlRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    bool IsEmpty() const { return width <= 0.0 || height <= 0.0; }
    bool Intersects(const SVlRect& other) const
    {
        return !IsEmpty() && !other.IsEmpty() && x < other.x + other.width && other.x < x + width &&
               y < other.y + other.height && other.y < y + height;
    }
    bool operator==(const SVlRect&) const = default;
};

class IVlMainShell {
public:
    // Whether a settings file ("vls") or a profile file ("vlprof") is the current document.
    virtual bool HasCurrentSettingsFile() = 0;
    virtual bool HasCurrentProfileFile() = 0;
    // Opens the device list.
    virtual void OpenDeviceList() = 0;
    // The checked state of the EuCon menu item.
    virtual void SetEuConMenuState(bool bOn) = 0;
    // Re-applies the dock/tray mode after "DockAndMenuBar" changed.
    virtual void ResetMenuBarItem() = 0;
    // The main window's unsaved-changes mark.
    virtual void SetDocumentEdited(bool bEdited) = 0;
    // Resizes the view that hosts the GUI (the pointer given to the main-window object),
    // keeping its origin.
    virtual void SetDocumentViewSize(void* pDocumentView, uint32_t nWidth, uint32_t nHeight) = 0;
    // The frames of all screens and the visible frame of the main one; false when unknown.
    virtual bool GetScreens(std::vector<SVlRect>* pFrames, SVlRect* pMainVisible) = 0;
    virtual void SetWindowFrame(const SVlRect& frame) = 0;
    // From now on the window restores and saves its own frame under "NSWindow Frame " + name.
    virtual void SetFrameAutosaveName(const std::wstring& name) = 0;
    // The loading sheet, or null when there is none.
    virtual IVlLoadingStatus* GetLoadingStatus() = 0;

protected:
    ~IVlMainShell() = default;
};
