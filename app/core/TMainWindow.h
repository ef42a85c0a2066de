#pragma once
// The object behind the application's main window. It creates and owns the core objects (the
// unit inventory, the settings object, the monitor profile manager, the network-interface
// watcher), switches the GUI, MIDI and EuCon roots on and off, drives the GUI with its timer,
// keeps the preferences across runs, sends the discovery and network-settings broadcasts and
// carries the documents' edited marks. The GUI reaches it as its host (IGuiCont).
//
// Main thread only. The shell creates it, calls Open, then OnStart once launching finished,
// and deletes it at termination; the destructor tears everything down in the order written
// above TMainWindow::Close.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/CInventoryMaster.h"
#include "app/core/IVlMainShell.h"
#include "app/core/VlPreferences.h"
#include "app/core/net/CNetInterfaces.h"
#include "platform/mainloop/MainLoop.h"
#include "shared/VlGuiHost.h"
#include "shared/VlRoots.h"

class CDiscoveryCycle;
class CProfileManager;
class CVlSetup;
class INetChangeSource;
class IVlMainShell;
class NetworkInterfaceWatcher;

// What the main-window object is built with. Empty factories take the libraries' own
// (VlGuiMain, VlMidiMain, VlEuConMain, where the program links them); a factory that returns
// null leaves that feature off.
struct SMainWindowEnv {
    IVlMainShell* pShell = nullptr;  // not owned; null: no shell (nothing opened or marked)
    SNetSettings net{};
    CInventoryMaster::tUnitFactory fnUnitFactory{};
    std::function<CGuiMaster*()> fnGuiFactory{};
    std::function<CMidiMaster*()> fnMidiFactory{};
    std::function<CEuConMaster*()> fnEuConFactory{};
    // The watcher's source of network change notices; empty: the system's.
    std::function<std::unique_ptr<INetChangeSource>()> fnNetChangeSource{};
    // Hands the discovery query to the Thunderbolt units (empty: none are reached).
    std::function<void()> fnThunderboltBroadcast{};
    // The Thunderbolt client's name for a serial number (empty: replies from this host are
    // network units).
    CInventoryMaster::tThunderboltLookup fnThunderboltLookup{};
    // Hears each start-up and teardown step of the core objects by name ("+inventory",
    // "-inventory", ...), for diagnostics and tests.
    std::function<void(const char* step)> fnTrace{};
};

// Where a window frame from the legacy preferences goes: kept when it meets any screen,
// otherwise shrunk to the main screen's visible frame and centred on it.
SVlRect FitLegacyWindowFrame(const SVlRect& frame, const std::vector<SVlRect>& vScreens,
                             const SVlRect& mainVisible);

// Fills the Thunderbolt hooks of env from the shared Thunderbolt client (nothing without one).
void UseThunderboltClient(SMainWindowEnv& env);

class TMainWindow : public IGuiCont {
public:
    static constexpr double GUI_TIMER_FIRST = 1.0;     // seconds to the first GUI tick
    static constexpr double GUI_TIMER_INTERVAL = 0.2;  // seconds between GUI ticks
    static constexpr uint32_t TICKS_PER_TIMER_TICK = 3;
    static constexpr int64_t NETWORK_QUIET_SECONDS = 5;

    // pDocumentView: the widget that hosts the GUI (borrowed; null: no GUI).
    explicit TMainWindow(void* pDocumentView, SMainWindowEnv env = SMainWindowEnv());
    ~TMainWindow() override;
    TMainWindow(const TMainWindow&) = delete;
    TMainWindow& operator=(const TMainWindow&) = delete;

    // Restores the window frame and switches the GUI on; nothing when the GUI root exists.
    int Open();
    // MIDI with its saved choices, saved devices, discovery, saved ports, the device list when
    // nothing was restored, EuCon by its preference.
    int OnStart();

    int EnableGui(bool bOn);
    int EnableMidi(bool bOn);
    int EnableEuCon(bool bOn);

    // Discovery broadcast plus the collection sweep 4.0 s later (one pending sweep at most).
    int StartDiscovery();
    // The broadcast alone.
    int BroadcastDiscovery();
    // The network-settings command "%eip,..." to every unit on the segments (not Thunderbolt).
    // The serial number must be 1 to 16 of [A-Za-z0-9-]; each address a dotted quad or empty.
    // 0x80000003 otherwise, and nothing is sent. An interface that fails is skipped silently.
    tVlResult BroadcastIPConfig(std::wstring serial, bool bDhcp, std::wstring address, std::wstring mask,
                                std::wstring gateway, bool bFlag);
    // The bytes of that command; false (and pBytes untouched) when an argument is refused.
    static bool BuildIPConfigMessage(const std::wstring& serial, bool bDhcp, const std::wstring& address,
                                     const std::wstring& mask, const std::wstring& gateway, bool bFlag,
                                     std::string* pBytes);

    int SetProgramSettings(ProgramSettings settings);

    int SetSettingsEdited(bool bEdited);
    bool IsSettingsEdited() const { return m_bSettingsEdited; }
    int SetProfileEdited(bool bEdited);
    bool IsProfileEdited() const { return m_bProfileEdited; }

    // IGuiCont
    void SetSize(uint32_t width, uint32_t height) override;

    CInventoryMaster* GetInventory() const { return m_pInventory.get(); }
    CVlSetup* GetVlSetup() const { return m_pVlSetup.get(); }
    CProfileManager* GetProfileManager() const { return m_pProfileManager.get(); }
    CGuiMaster* GetGuiMaster() const { return m_pGuiMaster.get(); }
    CMidiMaster* GetMidiMaster() const { return m_pMidiMaster.get(); }
    const std::shared_ptr<CEuConMaster>& GetEuConMaster() const { return m_pEuConMaster; }
    ILOParams* GetLOParams() const { return m_pLOParams; }
    bool IsGuiTimerRunning() const { return m_hGuiTimer != 0; }
    bool IsDiscoverySweepPending() const;

    class CSetupHost;

private:
    void Close();
    void GuiTimerProc();
    void RestoreWindowFrame();
    uint32_t RestoreDevices();
    uint32_t RestorePorts();
    void SaveDevicesAndPorts();
    void RestoreViewStates();
    void SaveViewStates();
    void StoreMidiChoices();
    void Trace(const char* step) const;

    // Close releases the owners below one by one in its written order; none is left to the
    // order of the members.
    std::unique_ptr<CInventoryMaster> m_pInventory;
    std::unique_ptr<CGuiMaster> m_pGuiMaster;      // null while the GUI is off
    std::unique_ptr<CMidiMaster> m_pMidiMaster;    // null before OnStart or after a failure
    std::shared_ptr<CEuConMaster> m_pEuConMaster;  // shared with the profile manager
    std::unique_ptr<CVlSetup> m_pVlSetup;
    ILOParams* m_pLOParams = nullptr;  // the GUI root's; valid while the GUI is on
    std::unique_ptr<CProfileManager> m_pProfileManager;
    void* m_pDocumentView = nullptr;  // borrowed
    tVlTimer m_hGuiTimer = 0;
    std::unique_ptr<CDiscoveryCycle> m_pDiscovery;  // the discovery timer lives here
    uint32_t m_nTickCount = 0;
    // OnStart ran: the saved devices, the ports and the EuCon switch were taken from the store.
    bool m_bStarted = false;
    bool m_bSettingsEdited = false;
    bool m_bProfileEdited = false;
    std::unique_ptr<NetworkInterfaceWatcher> m_pNetWatcher;

    SMainWindowEnv m_Env;
    std::unique_ptr<CSetupHost> m_pSetupHost;  // what the settings object reaches of this object
};
