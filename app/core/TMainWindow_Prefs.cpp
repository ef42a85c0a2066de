// The main-window object's preferences: window frame, view states, saved devices and ports,
// MIDI choices and the program settings.
#include <algorithm>

#include "app/core/TMainWindow.h"
#include "app/core/VlPreferences.h"
#include "shared/VlInvent.h"

// Keeps the main-window object's state across runs. Open restores the window frame before
// switching the GUI on and the view states after it, because the view states go through the GUI
// root's layout parameters. Saved devices and ports are written as address–serial and path–tty
// pairs and read back into the inventory. SetProgramSettings writes only the settings that differ
// from the stored ones. FitLegacyWindowFrame keeps a legacy frame that meets any screen; otherwise
// it clamps the frame to the main visible frame and centres it there.
SVlRect FitLegacyWindowFrame(const SVlRect& frame, const std::vector<SVlRect>& vScreens,
                             const SVlRect& mainVisible)
{
    for (const SVlRect& screen : vScreens)
        if (frame.Intersects(screen))
            return frame;
    // Example: an off-screen 800×600 frame with a main visible frame at x 0, y 25, 1440×875 keeps
    // its size and lands at x 320, y 162.5. A 1600×1000 frame is clamped to 1440×875 at x 0, y 25.
    // With no screens listed, every frame is fitted.
    SVlRect fitted;
    fitted.width = std::min(frame.width, mainVisible.width);
    fitted.height = std::min(frame.height, mainVisible.height);
    fitted.x = mainVisible.x + (mainVisible.width - fitted.width) / 2.0;
    fitted.y = mainVisible.y + (mainVisible.height - fitted.height) / 2.0;
    return fitted;
}

int TMainWindow::Open()
{
    if (m_pGuiMaster)
        return 0;
    RestoreWindowFrame();
    EnableGui(true);
    // This comes after EnableGui because m_pLOParams exists only while the GUI is on; before that,
    // RestoreViewStates would return at once.
    RestoreViewStates();
    return 0;
}

void TMainWindow::RestoreWindowFrame()
{
    using namespace VlPref;
    if (!Has(kWindowFrame)) {
        // Frames of old versions: origin x, origin y, width, height; read once, then gone.
        const std::vector<const char*>& vKeys = GetLegacyFrameKeys();
        const auto x = ReadInt(vKeys[0]);
        const auto y = ReadInt(vKeys[1]);
        const auto width = ReadInt(vKeys[2]);
        const auto height = ReadInt(vKeys[3]);
        // These tests check only that each key was stored as a number, not what the number is.
        // Without a shell nothing is applied, but the keys are still removed below.
        if (x && y && width && height && m_Env.pShell) {
            SVlRect frame{double(*x), double(*y), double(*width), double(*height)};
            std::vector<SVlRect> vScreens;
            SVlRect mainVisible;
            if (m_Env.pShell->GetScreens(&vScreens, &mainVisible))
                frame = FitLegacyWindowFrame(frame, vScreens, mainVisible);
            if (!frame.IsEmpty())
                m_Env.pShell->SetWindowFrame(frame);
        }
        // All eight legacy keys are removed whether or not a frame was applied, so they are read
        // at most once.
        for (const char* key : vKeys)
            Remove(key);
    }
    if (m_Env.pShell)
        m_Env.pShell->SetFrameAutosaveName(L"Velmar");
}

void TMainWindow::RestoreViewStates()
{
    if (!m_pLOParams)
        return;
    for (const VlPref::SViewStateKey& entry : VlPref::GetViewStateKeys()) {
        // Stored as a bool; older files may hold a number.
        std::optional<int32_t> value = VlPref::ReadInt(entry.key);
        // ReadInt refuses a value stored as a bool, so such a value is taken through ReadBool as 1
        // or 0.
        if (!value) {
            if (const auto flag = VlPref::ReadBool(entry.key))
                value = *flag ? 1 : 0;
        }
        if (value)
            m_pLOParams->SetParam(entry.index, static_cast<float>(*value), nullptr, 0, false);
    }
}

void TMainWindow::SaveViewStates()
{
    if (!m_pLOParams)
        return;
    for (const VlPref::SViewStateKey& entry : VlPref::GetViewStateKeys()) {
        float value = 0.0f;
        // A parameter whose read does not return 0 keeps its stored state; any non-zero value is
        // saved as true.
        if (m_pLOParams->GetParam(entry.index, &value, nullptr) == 0)
            VlPref::WriteBool(entry.key, value != 0.0f);
    }
}

uint32_t TMainWindow::RestoreDevices()
{
    const auto vList = VlPref::ReadStringList(VlPref::kDevices);
    if (!vList || !m_pInventory)
        return 0;
    uint32_t nAdded = 0;
    // Pairs of address and serial number; the address is only kept for people reading it.
    for (size_t i = 1; i < vList->size(); i += 2) {
        m_pInventory->AddSavedDevice((*vList)[i]);
        ++nAdded;
    }
    return nAdded;
}

uint32_t TMainWindow::RestorePorts()
{
    const auto vList = VlPref::ReadStringList(VlPref::kPorts);
    if (!vList || !m_pInventory)
        return 0;
    // A trailing unpaired entry is dropped. The result counts the pairs read, not the ports that
    // matched.
    const uint32_t nPairs = static_cast<uint32_t>(vList->size() / 2);
    for (uint32_t n = 0; n < nPairs; ++n) {
        const std::wstring& path = (*vList)[2 * n];
        const std::wstring& tty = (*vList)[2 * n + 1];
        for (uint32_t i = 0; i < m_pInventory->GetNumSerialPorts(); ++i) {
            SSerialInfo* pPort = m_pInventory->GetSerialInfo(i);
            // A saved port is reopened only when both its path and its tty name match a port the
            // inventory lists now; the first match ends the search.
            if (pPort && pPort->path == path && pPort->ttyName == tty) {
                m_pInventory->AddUnit(pPort, nullptr);
                break;
            }
        }
    }
    return nPairs;
}

void TMainWindow::SaveDevicesAndPorts()
{
    std::vector<std::wstring> vDevices;
    for (const std::wstring& serial : m_pInventory->GetSavedDevices()) {
        SDevInfo* pDevice = m_pInventory->FindDevInfo(serial);
        // An empty address keeps the list in pairs, so RestoreDevices still finds each serial at
        // an odd index.
        vDevices.push_back(pDevice ? pDevice->address : std::wstring());
        vDevices.push_back(serial);
    }
    VlPref::WriteStringList(VlPref::kDevices, vDevices);

    std::vector<std::wstring> vPorts;
    for (uint32_t i = 0; i < m_pInventory->GetNumSerialPorts(); ++i) {
        SSerialInfo* pPort = m_pInventory->GetSerialInfo(i);
        if (pPort && pPort->connection) {
            vPorts.push_back(pPort->path);
            vPorts.push_back(pPort->ttyName);
        }
    }
    VlPref::WriteStringList(VlPref::kPorts, vPorts);
}

void TMainWindow::StoreMidiChoices()
{
    VlPref::WriteInt(VlPref::kMidiInID, m_pMidiMaster->GetMidiInputID(nullptr));
    VlPref::WriteInt(VlPref::kMidiOutID, m_pMidiMaster->GetMidiOutputID(nullptr));
    VlPref::WriteInt(VlPref::kMidiMode, static_cast<int32_t>(m_pMidiMaster->GetMidiMode()));
}

int TMainWindow::SetProgramSettings(ProgramSettings settings)
{
    using namespace VlPref;
    ProgramSettings current;
    // The comparison is against what LoadProgramSettings yields, defaults and validity checks
    // included. A value equal to that is not written, so a default is never stored here.
    LoadProgramSettings(&current);
    bool bRestartGui = false;
    if (settings.dockAndMenuBar != current.dockAndMenuBar) {
        WriteInt(kDockAndMenuBar, static_cast<int32_t>(settings.dockAndMenuBar));
        if (m_Env.pShell)
            m_Env.pShell->ResetMenuBarItem();
    }
    // The GUI's bitmaps and matrix are built for these two: it starts again to take them.
    if (settings.guiLayout != current.guiLayout) {
        WriteInt(kGuiLayout, static_cast<int32_t>(settings.guiLayout));
        bRestartGui = true;
    }
    if (settings.maxMatrixSize != current.maxMatrixSize) {
        WriteInt(kMaximumMatrixSize, static_cast<int32_t>(settings.maxMatrixSize));
        bRestartGui = true;
    }
    if (settings.openLast != current.openLast)
        WriteBool(kOpenLast, settings.openLast);
    if (settings.saveSettings != current.saveSettings)
        WriteInt(kSaveSettings, static_cast<int32_t>(settings.saveSettings));
    if (settings.openProfile != current.openProfile)
        WriteBool(kOpenProfile, settings.openProfile);
    if (settings.saveProfile != current.saveProfile)
        WriteInt(kSaveProfile, static_cast<int32_t>(settings.saveProfile));
    // When both the layout and the matrix size changed, the GUI still restarts only once.
    if (bRestartGui) {
        EnableGui(false);
        EnableGui(true);
    }
    return 0;
}
