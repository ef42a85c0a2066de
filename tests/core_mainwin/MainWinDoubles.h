/*
 * The recording roots never own the log they write to, and each Initialize succeeds only when the
 * fixture's matching flag allows it and the pointers that root checks are non-null. The GUI root
 * hands out the fixture's layout parameters only while it is initialized. MainWindowFixture owns
 * the log, shell, layout parameters, manual loop and window. Tests therefore set those flags,
 * shell fields or stored preferences first, then call Make, drive the window, and compare a
 * filtered slice of m_vLog.
 */
#pragma once
// Recording stand-ins for what the main-window object drives: the three library roots, the
// GUI's layout parameters, the shell and the network change source. Every call lands in one
// shared event log, so tests can check the order across objects.
#include <gtest/gtest.h>
#include <QVariant>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/core/IVlMainShell.h"
#include "app/core/TMainWindow.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "platform/netwatch/INetChangeSource.h"
#include "shared/VlGuiHost.h"
#include "shared/VlRoots.h"
#include "tests/support/QuietCore.h"

// The doubles here append entries in call order as "<object>.<call>", with any arguments after a
// space, e.g. "midi.SetMidiMode 2".
typedef std::vector<std::string> tEventLog;

// The layout parameters, recording every write.
class CFakeLOParams : public CLayoutOnlyParams {
public:
    // Each accepted write as (index, value), in order; a write is recorded only when the base
    // class returned 0.
    std::vector<std::pair<uint32_t, float>> m_vSets;

    PARAM_RESULT SetParam(uint32_t index, float value, std::wstring* text, uint32_t handle,
                          bool silent) override
    {
        // Forwarding first keeps the base class's own behaviour and result; the fake only adds the
        // record.
        const PARAM_RESULT r = CLayoutOnlyParams::SetParam(index, value, text, handle, silent);
        if (r == 0)
            m_vSets.push_back({index, value});
        return r;
    }
};

class CRecGui : public CGuiMaster {
public:
    // pLog is borrowed and must outlive the root, since the destructor writes to it; construction
    // itself logs nothing.
    CRecGui(tEventLog* pLog, bool bInitOk, CFakeLOParams* pLO) : m_pLog(pLog), m_bInitOk(bInitOk), m_pLO(pLO)
    {}
    ~CRecGui() override { m_pLog->push_back("gui.delete"); }
    bool Initialize(IVlInvent* pInvent, IVlProfMan* pProf, void* pView, IGuiCont* pHost,
                    const ProgramSettings& settings) override
    {
        m_pLog->push_back("gui.Initialize");
        // Kept so a test can check that the window passed inventory, profile manager, view and
        // host, none of them null; the settings are copied for inspection.
        m_bArgsGiven = pInvent && pProf && pView && pHost;
        m_Settings = settings;
        // Fails if the fixture's flag is off or any of the four pointers is null; IsInitialized
        // and GetLOParamsIntf follow this result.
        m_bInit = m_bInitOk && m_bArgsGiven;
        return m_bInit;
    }
    bool IsInitialized() override { return m_bInit; }
    bool Terminate() override
    {
        // Only logs and clears the flag, so the repeated calls seen in teardown change nothing
        // further.
        m_pLog->push_back("gui.Terminate");
        m_bInit = false;
        return true;
    }
    void DoIdle() override { m_pLog->push_back("gui.DoIdle"); }
    void TimerTick() override { m_pLog->push_back("gui.TimerTick"); }
    // Null before a successful Initialize and after Terminate, which is what the window's
    // GetLOParams reports while the GUI is off.
    ILOParams* GetLOParamsIntf() override { return m_bInit ? m_pLO : nullptr; }
    void SetScrollOffset(int32_t, int32_t) override {}

    tEventLog* m_pLog;
    bool m_bInitOk;
    CFakeLOParams* m_pLO;
    bool m_bInit = false;
    bool m_bArgsGiven = false;
    ProgramSettings m_Settings{};
};

class CRecMidi : public CMidiMaster {
public:
    CRecMidi(tEventLog* pLog, bool bInitOk) : m_pLog(pLog), m_bInitOk(bInitOk) {}
    ~CRecMidi() override { m_pLog->push_back("midi.delete"); }
    bool Initialize(IVlInvent* pInvent, void*) override
    {
        m_pLog->push_back("midi.Initialize");
        // A null inventory pointer converts to false, so it fails initialization even with the
        // flag on.
        return m_bInitOk && pInvent;
    }
    bool Terminate() override
    {
        m_pLog->push_back("midi.Terminate");
        return true;
    }
    tVlResult ConfigMidi() override { return VL_OK; }
    tVlResult EnumMidiInputs(uint32_t*, MIDI_DESCRIPTOR**) override { return VL_E_NOTREADY; }
    tVlResult EnumMidiOutputs(uint32_t*, MIDI_DESCRIPTOR**) override { return VL_E_NOTREADY; }
    tVlResult EnumMidiModes(uint32_t*, MIDI_MODE_DESCRIPTOR**) override { return VL_E_NOTREADY; }
    // The getters return what the last Set call stored, -1 for both IDs and 0 for the mode before
    // any call; the enumerations always report not ready.
    int32_t GetMidiInputID(bool*) override { return m_nIn; }
    int32_t GetMidiOutputID(bool*) override { return m_nOut; }
    uint32_t GetMidiMode() override { return m_nMode; }
    tVlResult GetAddMidi(uint32_t*, uint8_t**) override { return VL_E_NOTREADY; }
    tVlResult SetMidiInputID(int32_t id, bool bVirtual) override
    {
        // Logged e.g. as "midi.SetMidiInputID 5", or with " v" appended for a virtual port; the ID
        // is kept so the settings chunk can read it back.
        m_pLog->push_back("midi.SetMidiInputID " + std::to_string(id) + (bVirtual ? " v" : ""));
        m_nIn = id;
        return VL_OK;
    }
    tVlResult SetMidiOutputID(int32_t id, bool bVirtual) override
    {
        m_pLog->push_back("midi.SetMidiOutputID " + std::to_string(id) + (bVirtual ? " v" : ""));
        m_nOut = id;
        return VL_OK;
    }
    tVlResult SetMidiMode(uint32_t mode) override
    {
        m_pLog->push_back("midi.SetMidiMode " + std::to_string(mode));
        m_nMode = mode;
        return VL_OK;
    }
    tVlResult SetAddMidi(uint32_t, uint8_t*) override { return VL_E_NOTREADY; }
    uint32_t SetMidiCallback(IMidiCallback*) override { return 0; }
    bool ReleaseMidiCallback(uint32_t) override { return false; }

    tEventLog* m_pLog;
    bool m_bInitOk;
    int32_t m_nIn = -1;
    int32_t m_nOut = -1;
    uint32_t m_nMode = 0;
};

class CRecEuCon : public CEuConMaster {
public:
    CRecEuCon(tEventLog* pLog, bool bInitOk) : m_pLog(pLog), m_bInitOk(bInitOk) {}
    ~CRecEuCon() override { m_pLog->push_back("eucon.delete"); }
    bool Initialize(IVlInvent* pInvent, IVlProfMan* pProf, void*) override
    {
        m_pLog->push_back("eucon.Initialize");
        // Needs both the inventory and the profile-manager pointer as well as the fixture's flag.
        return m_bInitOk && pInvent && pProf;
    }
    bool Terminate() override
    {
        m_pLog->push_back("eucon.Terminate");
        return true;
    }
    bool FreezeNode(bool) override { return true; }
    bool FreezeMon(bool) override { return true; }
    bool StartMon(bool) override { return true; }

    tEventLog* m_pLog;
    bool m_bInitOk;
};

class CRecShell : public IVlMainShell {
public:
    explicit CRecShell(tEventLog* pLog) : m_pLog(pLog) {}
    // Both answers come from fields a test sets before Make; they start false.
    bool HasCurrentSettingsFile() override { return m_bSettingsFile; }
    bool HasCurrentProfileFile() override { return m_bProfileFile; }
    void OpenDeviceList() override { m_pLog->push_back("shell.OpenDeviceList"); }
    void SetEuConMenuState(bool bOn) override
    {
        m_pLog->push_back(std::string("shell.EuConMenu ") + (bOn ? "on" : "off"));
        m_bEuConMenu = bOn;
    }
    void ResetMenuBarItem() override { m_pLog->push_back("shell.ResetMenuBarItem"); }
    void SetDocumentEdited(bool bEdited) override
    {
        m_pLog->push_back(std::string("shell.DocumentEdited ") + (bEdited ? "1" : "0"));
    }
    // Keeps the view pointer so a test can check which view the window sized, and logs the size as
    // "shell.ViewSize <w>x<h>".
    void SetDocumentViewSize(void* pView, uint32_t w, uint32_t h) override
    {
        m_pSizedView = pView;
        m_pLog->push_back("shell.ViewSize " + std::to_string(w) + "x" + std::to_string(h));
    }
    // Hands back the canned screens and main visible area and always reports success; a test may
    // replace those fields before the window asks.
    bool GetScreens(std::vector<SVlRect>* pFrames, SVlRect* pMainVisible) override
    {
        *pFrames = m_vScreens;
        *pMainVisible = m_MainVisible;
        return true;
    }
    // Frames and the autosave name are stored, not logged, so they never show up in the event log.
    void SetWindowFrame(const SVlRect& frame) override { m_vFrames.push_back(frame); }
    void SetFrameAutosaveName(const std::wstring& name) override { m_sAutosave = name; }
    IVlLoadingStatus* GetLoadingStatus() override { return nullptr; }

    tEventLog* m_pLog;
    bool m_bSettingsFile = false;
    bool m_bProfileFile = false;
    bool m_bEuConMenu = false;
    void* m_pSizedView = nullptr;
    std::vector<SVlRect> m_vScreens{{0, 0, 1920, 1080}};
    SVlRect m_MainVisible{0, 25, 1920, 1055};
    std::vector<SVlRect> m_vFrames;
    std::wstring m_sAutosave;
};

// Hands its change function to the test, which plays the system's notices.
class CScriptedNetSource : public INetChangeSource {
public:
    // pOnChange points at a function owned by the test, which must outlive this source.
    explicit CScriptedNetSource(std::function<void()>* pOnChange) : m_pOnChange(pOnChange) {}
    // Storing the window's callback in the test's function lets the test play one system notice
    // per call; Stop empties it, so a test can see that listening ended.
    bool Start(std::function<void()> onChange) override
    {
        *m_pOnChange = std::move(onChange);
        return true;
    }
    void Stop() override { *m_pOnChange = nullptr; }

private:
    std::function<void()>* m_pOnChange;
};

// Clears the preferences of this test binary (a private folder for the whole run).
void ClearPreferences();
// Stores a raw preference value as the shell or an older version would have.
void StorePreference(const char* key, const QVariant& value);
// Reads back the raw stored value, e.g. to check that the EuCon switch was saved as off.
QVariant StoredPreference(const char* key);

// A main-window object with recording roots and shell, a manual clock and no network
// traffic (no interfaces are listed).
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Tests that need a different factory, broadcast or network source take this environment,
    // change one member and pass it to Make.
    SMainWindowEnv MakeEnv();
    void Make(SMainWindowEnv env);
    void Make() { Make(MakeEnv()); }
    void Destroy();
    // The log filtered to entries that start with one of the prefixes.
    tEventLog Filtered(const std::vector<std::string>& vPrefixes) const;

    // Timers set by the window fire only when a test calls Advance, and TimerCount shows how many
    // are still registered.
    CManualMainLoop m_Loop;
    // The log, shell and layout parameters are declared before m_pWindow, so they are destroyed
    // after it and stay valid while the window and its roots shut down and log.
    tEventLog m_vLog;
    CRecShell m_Shell{&m_vLog};
    CFakeLOParams m_LOParams;
    int m_nDocumentView = 0;  // its address stands in for the host widget
    // Tests set these before Make to make the matching root's Initialize fail.
    bool m_bGuiInitOk = true;
    bool m_bMidiInitOk = true;
    bool m_bEuConInitOk = true;
    // Tests read it after Open to inspect the arguments the GUI root was initialized with.
    CRecGui* m_pLastGui = nullptr;
    std::unique_ptr<TMainWindow> m_pWindow;
};
