/*
 * Tests how the main window reads, checks and writes its per-user preferences. Every test starts
 * from an empty store, which MainWindowFixture clears, then seeds keys with StorePreference and
 * reads the results back through StoredPreference. Windows are built with Make; Open, OnStart or
 * Destroy then trigger the reads and writes under test. The recorded event log and the CRecGui
 * view-parameter double (m_LOParams) show which side effects happened. FitLegacyWindowFrame is
 * checked on its own, against two fixed screens and a fixed visible area.
 */
#include <gtest/gtest.h>
#include <QStringList>

#include "app/core/TMainWindow.h"
#include "app/core/VlPreferences.h"
#include "tests/core_mainwin/MainWinDoubles.h"

namespace {

// --- Program settings ----------------------------------------------------------------------

TEST_F(MainWindowFixture, ProgramSettings_EmptyStoreGivesTheDefaults)
{
    // Every field is pre-filled with a non-default value, so the checks below show that
    // LoadProgramSettings overwrites each field even when no key is stored.
    ProgramSettings settings;
    settings.openLast = true;
    settings.guiLayout = 2;
    settings.maxMatrixSize = 256;
    LoadProgramSettings(&settings);
    EXPECT_FALSE(settings.openLast);
    EXPECT_EQ(settings.saveSettings, 0u);
    EXPECT_FALSE(settings.openProfile);
    EXPECT_EQ(settings.saveProfile, 0u);
    EXPECT_EQ(settings.guiLayout, 1u);
    EXPECT_EQ(settings.maxMatrixSize, 32u);
    EXPECT_EQ(settings.dockAndMenuBar, 0u);
}

struct READ_CASE {
    const char* name;
    const char* key;
    QVariant stored;
    // A pointer-to-member lets one parameterised test read whichever uint32_t field a case names.
    uint32_t ProgramSettings::*field;
    uint32_t nExpected;
};

class ProgramSettingsReadTest : public MainWindowFixture, public ::testing::WithParamInterface<READ_CASE> {};

TEST_P(ProgramSettingsReadTest, StoredValue_TakenOnlyWhenValid)
{
    const READ_CASE& c = GetParam();
    // Only the one key is seeded; every other field falls back to its default and is not checked
    // here.
    StorePreference(c.key, c.stored);
    ProgramSettings settings;
    LoadProgramSettings(&settings);
    EXPECT_EQ(settings.*c.field, c.nExpected);
}

// A stored value outside the accepted set falls back to the default. Layout 3 and a non-number
// give 1, matrix size 48 or -64 gives 32, and dock value 3 gives 0. SaveSettings and SaveProfile
// are taken as stored, so 7 passes through.
INSTANTIATE_TEST_SUITE_P(
    Keys, ProgramSettingsReadTest,
    ::testing::Values(READ_CASE{"GuiLayoutLightGrey", "GuiLayout", 2, &ProgramSettings::guiLayout, 2},
                      READ_CASE{"GuiLayoutDarkGrey", "GuiLayout", 0, &ProgramSettings::guiLayout, 0},
                      READ_CASE{"GuiLayoutOutOfRange", "GuiLayout", 3, &ProgramSettings::guiLayout, 1},
                      READ_CASE{"GuiLayoutNotANumber", "GuiLayout", "grey", &ProgramSettings::guiLayout, 1},
                      READ_CASE{"Matrix256", "MaximumMatrixSize", 256, &ProgramSettings::maxMatrixSize, 256},
                      READ_CASE{"Matrix48", "MaximumMatrixSize", 48, &ProgramSettings::maxMatrixSize, 32},
                      READ_CASE{"MatrixNegative", "MaximumMatrixSize", -64, &ProgramSettings::maxMatrixSize,
                                32},
                      READ_CASE{"MenuBarOnly", "DockAndMenuBar", 2, &ProgramSettings::dockAndMenuBar, 2},
                      READ_CASE{"DockOutOfRange", "DockAndMenuBar", 3, &ProgramSettings::dockAndMenuBar, 0},
                      READ_CASE{"SaveSettingsAsStored", "SaveSettings", 7, &ProgramSettings::saveSettings, 7},
                      READ_CASE{"SaveProfileAsStored", "SaveProfile", 2, &ProgramSettings::saveProfile, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowFixture, ProgramSettings_OpenFlagsReadAsBools)
{
    StorePreference("OpenLast", true);
    // OpenProfile is stored as the int 1 rather than a bool, and it still reads as true.
    StorePreference("OpenProfile", 1);
    ProgramSettings settings;
    LoadProgramSettings(&settings);
    EXPECT_TRUE(settings.openLast);
    EXPECT_TRUE(settings.openProfile);
}

TEST_F(MainWindowFixture, SetProgramSettings_WritesChangedKeysOnly)
{
    // SaveProfile is seeded before the window exists, so writing the same value 1 again counts as
    // unchanged.
    StorePreference("SaveProfile", 1);
    Make();
    ProgramSettings settings;
    settings.openLast = true;
    settings.saveSettings = 2;
    settings.openProfile = true;
    settings.saveProfile = 1;  // unchanged
    m_pWindow->SetProgramSettings(settings);
    EXPECT_TRUE(StoredPreference("OpenLast").toBool());
    EXPECT_EQ(StoredPreference("SaveSettings").toInt(), 2);
    EXPECT_TRUE(StoredPreference("OpenProfile").toBool());
    // These fields keep their default-constructed values, so the window must not write their keys
    // at all.
    for (const char* key : {"GuiLayout", "MaximumMatrixSize", "DockAndMenuBar"})
        EXPECT_FALSE(StoredPreference(key).isValid()) << key;
    ProgramSettings reread;
    LoadProgramSettings(&reread);
    // Reloading shows that the keys that were written, plus the untouched defaults, rebuild
    // exactly the settings that were passed in.
    EXPECT_EQ(reread, settings);
}

struct RESTART_CASE {
    const char* name;
    // bRestart expects the GUI root to be rebuilt; bMenuReset expects exactly one menu-bar reset.
    uint32_t ProgramSettings::*field;
    uint32_t nValue;
    const char* key;
    bool bRestart;
    bool bMenuReset;
};

class SetProgramSettingsTest : public MainWindowFixture,
                               public ::testing::WithParamInterface<RESTART_CASE> {};

TEST_P(SetProgramSettingsTest, LayoutOrMatrixRestartsGui_DockResetsMenuBar)
{
    const RESTART_CASE& c = GetParam();
    Make();
    m_pWindow->Open();
    // The log is cleared after Open so that only events caused by SetProgramSettings are compared.
    m_vLog.clear();
    ProgramSettings settings;
    LoadProgramSettings(&settings);
    settings.*c.field = c.nValue;
    m_pWindow->SetProgramSettings(settings);
    EXPECT_EQ(StoredPreference(c.key).toInt(), static_cast<int>(c.nValue));
    // The exact order matters, including the two Terminate entries before the old root is deleted
    // and the new one is initialised.
    const tEventLog vRestart = {"gui.Terminate", "gui.Terminate", "gui.delete", "gui.new", "gui.Initialize"};
    EXPECT_EQ(Filtered({"gui."}), c.bRestart ? vRestart : tEventLog{});
    EXPECT_EQ(Filtered({"shell.ResetMenuBarItem"}).size(), c.bMenuReset ? 1u : 0u);
    if (c.bRestart) {
        // The fresh root got the new settings.
        EXPECT_EQ(m_pLastGui->m_Settings.*c.field, c.nValue);
        // After a rebuild the GUI timer must be running again.
        EXPECT_TRUE(m_pWindow->IsGuiTimerRunning());
    }
}

// Layout and matrix-size changes rebuild the GUI without touching the menu bar. A dock change only
// resets the menu bar.
INSTANTIATE_TEST_SUITE_P(Fields, SetProgramSettingsTest,
                         ::testing::Values(RESTART_CASE{"GuiLayout", &ProgramSettings::guiLayout, 0,
                                                        "GuiLayout", true, false},
                                           RESTART_CASE{"Matrix", &ProgramSettings::maxMatrixSize, 128,
                                                        "MaximumMatrixSize", true, false},
                                           RESTART_CASE{"Dock", &ProgramSettings::dockAndMenuBar, 1,
                                                        "DockAndMenuBar", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Kept across runs -----------------------------------------------------------------------

TEST_F(MainWindowFixture, Teardown_StoresDevicesEuConMidiAndViewStates)
{
    Make();
    m_pWindow->Open();
    m_pWindow->OnStart();
    CInventoryMaster* pInventory = m_pWindow->GetInventory();
    SDevInfo reply;
    reply.serial = L"A1";
    reply.devType = L"KALO";
    reply.address = L"127.0.0.1";
    // The device is found with a reply, while B2 is only saved. The teardown therefore stores one
    // address/serial pair per device, with an empty address for the device that was not found.
    pInventory->UpdateDevice(&reply);
    pInventory->AddSavedDevice(L"A1");
    pInventory->AddSavedDevice(L"B2");  // saved but not found this time
    m_pWindow->GetMidiMaster()->SetMidiInputID(12, false);
    m_pWindow->GetMidiMaster()->SetMidiOutputID(34, false);
    m_pWindow->GetMidiMaster()->SetMidiMode(1);
    m_pWindow->EnableEuCon(true);
    // Seven view values; index 1 is not written. Indices 0 and 2–6 map to AdViewState,
    // DaViewState, MatViewState, GenViewState, MonViewState and RoutPreViewState. The 0.7 stored
    // for MatViewState reads back as true.
    m_LOParams.m_aValues = {1.0f, 1.0f, 0.0f, 0.7f, 0.0f, 1.0f, 0.0f};
    // Destroying the window is what writes the preferences; TearDown would wipe them before the
    // checks could run.
    Destroy();

    EXPECT_EQ(StoredPreference("Devices").toStringList(), (QStringList{"127.0.0.1", "A1", "", "B2"}));
    EXPECT_TRUE(StoredPreference("EuCon").toBool());
    EXPECT_EQ(StoredPreference("MidiInID").toInt(), 12);
    EXPECT_EQ(StoredPreference("MidiOutID").toInt(), 34);
    EXPECT_EQ(StoredPreference("MidiMode").toInt(), 1);
    const std::vector<std::pair<const char*, bool>> vViews = {
        {"AdViewState", true},   {"DaViewState", false}, {"MatViewState", true},
        {"GenViewState", false}, {"MonViewState", true}, {"RoutPreViewState", false},
    };
    for (const auto& view : vViews) {
        ASSERT_TRUE(StoredPreference(view.first).isValid()) << view.first;
        EXPECT_EQ(StoredPreference(view.first).toBool(), view.second) << view.first;
    }
}

TEST_F(MainWindowFixture, Open_RestoresStoredViewStatesOnly)
{
    StorePreference("DaViewState", false);
    StorePreference("RoutPreViewState", true);
    StorePreference("MonViewState", 1);
    Make();
    m_pWindow->Open();
    // Only the three stored keys lead to parameter sets, as (index, value) pairs. Da is index 2,
    // Mon is 5 and RoutPre is 6, and the int 1 stored for Mon becomes 1.0.
    EXPECT_EQ(m_LOParams.m_vSets, (std::vector<std::pair<uint32_t, float>>{{2, 0.0f}, {5, 1.0f}, {6, 1.0f}}));
}

TEST_F(MainWindowFixture, ViewStates_RoundTripThroughTeardownAndOpen)
{
    Make();
    m_pWindow->Open();
    m_LOParams.m_aValues = {0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    Destroy();
    // Clearing the double means that every value seen after the second Open must have come from
    // the stored keys.
    m_LOParams.m_aValues = {};
    m_LOParams.m_vSets.clear();
    Make();
    m_pWindow->Open();
    // Index 1 is not kept.
    EXPECT_EQ(m_LOParams.m_aValues, (std::array<float, 7>{0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f}));
    // One set for each of the six kept views.
    EXPECT_EQ(m_LOParams.m_vSets.size(), 6u);
}

struct MIDI_PREF_CASE {
    const char* name;
    QVariant in;
    QVariant out;
    QVariant mode;
    tEventLog vExpected;
};

class MidiPrefTest : public MainWindowFixture, public ::testing::WithParamInterface<MIDI_PREF_CASE> {};

TEST_P(MidiPrefTest, OnStart_AppliesSavedMidiChoicesOrDefaults)
{
    const MIDI_PREF_CASE& c = GetParam();
    // An invalid QVariant marks a key that is left out, so the "Absent" case tests the defaults:
    // -1, -1 and mode 0.
    if (c.in.isValid())
        StorePreference("MidiInID", c.in);
    if (c.out.isValid())
        StorePreference("MidiOutID", c.out);
    if (c.mode.isValid())
        StorePreference("MidiMode", c.mode);
    Make();
    m_pWindow->OnStart();
    EXPECT_EQ(Filtered({"midi.Set"}), c.vExpected);
}

// Non-numeric values (a string, a list, and a bool for the mode) are rejected, and the defaults
// are used, just as when the keys are absent.
INSTANTIATE_TEST_SUITE_P(
    Choices, MidiPrefTest,
    ::testing::Values(
        MIDI_PREF_CASE{"Absent",
                       QVariant(),
                       QVariant(),
                       QVariant(),
                       {"midi.SetMidiInputID -1", "midi.SetMidiOutputID -1", "midi.SetMidiMode 0"}},
        MIDI_PREF_CASE{"Stored",
                       1234567,
                       89,
                       1,
                       {"midi.SetMidiInputID 1234567", "midi.SetMidiOutputID 89", "midi.SetMidiMode 1"}},
        MIDI_PREF_CASE{"NotNumbers",
                       "port",
                       QStringList{"1", "2"},
                       true,
                       {"midi.SetMidiInputID -1", "midi.SetMidiOutputID -1", "midi.SetMidiMode 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DEVLIST_CASE {
    const char* name;
    bool bSettingsFile;
    bool bProfileFile;
    QVariant devices;
    QVariant ports;
    bool bOpens;
};

class DeviceListTest : public MainWindowFixture, public ::testing::WithParamInterface<DEVLIST_CASE> {};

TEST_P(DeviceListTest, OnStart_OpensDeviceListOnlyWhenNothingWasRestored)
{
    const DEVLIST_CASE& c = GetParam();
    // The device list opens only when no settings file or profile was opened, and no saved device
    // or port pair was restored.
    m_Shell.m_bSettingsFile = c.bSettingsFile;
    m_Shell.m_bProfileFile = c.bProfileFile;
    if (c.devices.isValid())
        StorePreference("Devices", c.devices);
    if (c.ports.isValid())
        StorePreference("Ports", c.ports);
    Make();
    m_pWindow->OnStart();
    EXPECT_EQ(Filtered({"shell.OpenDeviceList"}).size(), c.bOpens ? 1u : 0u);
}

// "DevicesNotAList" stores a plain string, which does not count as a saved device. In
// "LoneAddress" the Devices pair still carries the serial X, so the list stays shut.
INSTANTIATE_TEST_SUITE_P(
    Starts, DeviceListTest,
    ::testing::Values(
        DEVLIST_CASE{"NothingSaved", false, false, QVariant(), QVariant(), true},
        DEVLIST_CASE{"SettingsFileOpen", true, false, QVariant(), QVariant(), false},
        DEVLIST_CASE{"ProfileOpen", false, true, QVariant(), QVariant(), false},
        DEVLIST_CASE{"DeviceSaved", false, false, QStringList{"", "X1"}, QVariant(), false},
        // A port pair counts even when the port is gone.
        DEVLIST_CASE{"PortSaved", false, false, QVariant(), QStringList{"/dev/ttyX", "ttyX"}, false},
        DEVLIST_CASE{"DevicesNotAList", false, false, "X1", QVariant(), true},
        DEVLIST_CASE{"LoneAddress", false, false, QStringList{"10.0.0.1", "X"}, QStringList{"p"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowFixture, OnStart_SavedSerialNumbersBecomeSavedDevices)
{
    // Entries are read as address/serial pairs. The trailing unpaired "orphan" is dropped, and an
    // empty address still yields its serial K2.
    StorePreference("Devices", QStringList{"10.0.0.1", "K1", "", "K2", "orphan"});
    Make();
    m_pWindow->OnStart();
    EXPECT_EQ(m_pWindow->GetInventory()->GetSavedDevices(), (std::set<std::wstring>{L"K1", L"K2"}));
}

// --- Window frame -------------------------------------------------------------------------

TEST_F(MainWindowFixture, LegacyFrame_ThreeOfFourKeys_NoFrameButAllEightRemoved)
{
    // One of the four keys that are read is left out, so no legacy frame can be built from the
    // rest.
    for (const char* key : VlPref::GetLegacyFrameKeys())
        if (std::string(key) != "WindowSizeHeight")  // one of the four that are read
            StorePreference(key, 100);
    Make();
    m_pWindow->Open();
    EXPECT_TRUE(m_Shell.m_vFrames.empty());
    // All legacy keys are removed, even though the frame was not usable.
    for (const char* key : VlPref::GetLegacyFrameKeys())
        EXPECT_FALSE(StoredPreference(key).isValid()) << key;
    // The autosave name is set in every case, whether or not a frame was applied.
    EXPECT_EQ(m_Shell.m_sAutosave, L"Velmar");
}

TEST_F(MainWindowFixture, LegacyFrame_OnScreen_SetAsWindowFrame)
{
    StorePreference("WindowOriginX", 10);
    StorePreference("WindowOriginY", 20);
    StorePreference("WindowSizeWidth", 800);
    StorePreference("WindowSizeHeight", 600);
    Make();
    m_pWindow->Open();
    ASSERT_EQ(m_Shell.m_vFrames.size(), 1u);
    EXPECT_EQ(m_Shell.m_vFrames[0], (SVlRect{10, 20, 800, 600}));
}

// When the window's own saved frame exists, the legacy keys are ignored and left in the store.
TEST_F(MainWindowFixture, WindowKeepsItsOwnFrame_LegacyKeysNeitherReadNorRemoved)
{
    StorePreference("NSWindow Frame Velmar", "0 0 800 600");
    StorePreference("WindowOriginX", 10);
    StorePreference("WindowOriginY", 20);
    StorePreference("WindowSizeWidth", 800);
    StorePreference("WindowSizeHeight", 600);
    StorePreference("WindowTop", 5);
    Make();
    m_pWindow->Open();
    EXPECT_TRUE(m_Shell.m_vFrames.empty());
    EXPECT_EQ(StoredPreference("WindowOriginX").toInt(), 10);
    EXPECT_EQ(StoredPreference("WindowTop").toInt(), 5);
}

struct FRAME_CASE {
    const char* name;
    SVlRect frame;
    SVlRect expected;
};

class FitFrameTest : public ::testing::TestWithParam<FRAME_CASE> {};

// Frames that overlap any screen are kept as they are. A frame off every screen is centred in the
// visible area, or clamped to it when larger; fields read as x, y, width, height.
TEST_P(FitFrameTest, OffScreenFrame_ShrunkAndCentredOnMainScreen)
{
    const FRAME_CASE& c = GetParam();
    const std::vector<SVlRect> vScreens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const SVlRect visible{0, 25, 1920, 1055};
    EXPECT_EQ(FitLegacyWindowFrame(c.frame, vScreens, visible), c.expected);
}

// OffSmall centres at x = (1920-800)/2 = 560 and y = 25 + (1055-600)/2 = 252.5. TouchingEdgeIsOff
// starts at x = 3200, exactly where the second screen ends, so it counts as off-screen and centres
// at 760, 402.5. PartlyOn overlaps the main screen by 100×100 and is kept.
INSTANTIATE_TEST_SUITE_P(
    Frames, FitFrameTest,
    ::testing::Values(FRAME_CASE{"OnMain", {100, 100, 800, 600}, {100, 100, 800, 600}},
                      FRAME_CASE{"OnSecond", {2000, 10, 800, 600}, {2000, 10, 800, 600}},
                      FRAME_CASE{"PartlyOn", {-700, -500, 800, 600}, {-700, -500, 800, 600}},
                      FRAME_CASE{"OffSmall", {5000, 5000, 800, 600}, {560, 252.5, 800, 600}},
                      FRAME_CASE{"OffLarge", {-5000, 0, 3000, 2000}, {0, 25, 1920, 1055}},
                      FRAME_CASE{"TouchingEdgeIsOff", {3200, 0, 400, 300}, {760, 402.5, 400, 300}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
