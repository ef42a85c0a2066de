/*
 * Exercises the main-window object through MainWindowFixture and its recording doubles. It covers
 * the order in which core objects and the three roots are created, initialized, terminated and
 * deleted, the GUI timer, and roots whose factory returns null or whose Initialize fails. It also
 * checks the EuCon switch with its menu and stored preference, discovery and network-change
 * timing, the saved settings bytes, the document-edited marks and the message box helper. Most
 * tests adjust flags, shell fields, preferences or the environment, call Make, drive the window
 * and compare a prefix-filtered slice of the shared log. Timers fire only when a test advances
 * m_Loop, so each timing rule is checked just short of and just past its moment.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/core/CInventoryMaster.h"
#include "app/core/ShowMessageBox.h"
#include "app/core/TMainWindow.h"
#include "app/core/settings/CVlSetup.h"
#include "shared/VlLibraries.h"
#include "tests/core_mainwin/MainWinDoubles.h"

namespace {

// --- Start-up and teardown order ----------------------------------------------------------

TEST_F(MainWindowFixture, StartAndTeardown_CoreObjectsAndRootsInOrder)
{
    // With the stored EuCon switch on, OnStart creates the EuCon root too, so all three roots
    // appear in the log.
    StorePreference("EuCon", true);
    Make();
    m_pWindow->Open();
    m_pWindow->OnStart();
    EXPECT_NE(m_pWindow->GetGuiMaster(), nullptr);
    EXPECT_NE(m_pWindow->GetMidiMaster(), nullptr);
    EXPECT_NE(m_pWindow->GetEuConMaster(), nullptr);
    Destroy();

    // The GUI's Terminate is expected twice before its delete; CRecGui::Terminate only clears a
    // flag, so the second call has no further effect. Core entries use + for creation and - for
    // removal, and removal does not mirror creation order.
    const tEventLog vExpected = {
        "core+inventory",
        "core+setup",
        "core+profile",
        "core+watcher",
        // Open
        "gui.new",
        "gui.Initialize",
        // OnStart
        "midi.new",
        "midi.Initialize",
        "eucon.new",
        "eucon.Initialize",
        // Teardown: EuCon first, then the GUI, then MIDI, then the core objects
        "eucon.Terminate",
        "eucon.delete",
        "gui.Terminate",
        "gui.Terminate",
        "gui.delete",
        "midi.Terminate",
        "midi.delete",
        "core-watcher",
        "core-units",
        "core-profile",
        "core-inventory",
        "core-setup",
        "core-discovery",
    };
    // The prefixes keep the core entries and the roots' lifecycle calls and leave out idle, timer
    // and shell entries; "gui.Init" matches "gui.Initialize".
    EXPECT_EQ(Filtered({"core", "gui.new", "gui.Init", "gui.Term", "gui.del", "midi.new", "midi.Init",
                        "midi.Term", "midi.del", "eucon."}),
              vExpected);
}

TEST_F(MainWindowFixture, GuiGetsInventoryProfileViewAndHost)
{
    Make();
    m_pWindow->Open();
    // True only if Initialize saw all four pointers non-null.
    ASSERT_NE(m_pLastGui, nullptr);
    EXPECT_TRUE(m_pLastGui->m_bArgsGiven);
    // The window's layout parameters come from the initialized GUI root, which hands out the
    // fixture's object.
    EXPECT_EQ(m_pWindow->GetLOParams(), &m_LOParams);
    // The size reaches the shell together with the view, which the fixture supplies as the address
    // of m_nDocumentView.
    m_pWindow->SetSize(800, 1200);
    EXPECT_EQ(m_Shell.m_pSizedView, &m_nDocumentView);
    EXPECT_EQ(m_vLog.back(), "shell.ViewSize 800x1200");
}

TEST_F(MainWindowFixture, WithoutDocumentView_GuiNeverStarts)
{
    // Built directly with a null first argument instead of through Make; without a view no GUI
    // root is even created, so the log holds no gui. entry.
    m_pWindow = std::make_unique<TMainWindow>(nullptr, MakeEnv());
    m_pWindow->Open();
    EXPECT_EQ(m_pWindow->GetGuiMaster(), nullptr);
    EXPECT_FALSE(m_pWindow->IsGuiTimerRunning());
    EXPECT_TRUE(Filtered({"gui."}).empty());
}

TEST_F(MainWindowFixture, OpenTwice_SecondDoesNothing)
{
    Make();
    m_pWindow->Open();
    CGuiMaster* pFirst = m_pWindow->GetGuiMaster();
    // A second Open keeps the first root, and only one gui.new entry is logged.
    m_pWindow->Open();
    EXPECT_EQ(m_pWindow->GetGuiMaster(), pFirst);
    EXPECT_EQ(Filtered({"gui.new"}).size(), 1u);
}

// --- GUI timer ------------------------------------------------------------------------------

TEST_F(MainWindowFixture, GuiTimer_FirstTickAfterOneSecond_TimerTickEveryThirdBeforeIdle)
{
    Make();
    m_pWindow->Open();
    // Clearing the log after Open leaves only what the clock produces.
    m_vLog.clear();
    m_Loop.Advance(0.9);
    EXPECT_TRUE(Filtered({"gui.DoIdle", "gui.TimerTick"}).empty());
    m_Loop.Advance(0.2);  // 1.1: the first tick at 1.0
    EXPECT_EQ(Filtered({"gui.DoIdle", "gui.TimerTick"}), tEventLog{"gui.DoIdle"});
    // The steps end at 1.3, 1.5 and so on up to 2.7, so ticks 2 to 9 fall at 1.2 to 2.6. This
    // implies a 0.2 s period, with each tick in the middle of a step rather than on its edge.
    for (int i = 0; i < 8; ++i)
        m_Loop.Advance(0.2);  // ticks 2..9, each between two half steps
    // Every third tick calls TimerTick before DoIdle: nine ticks give nine DoIdle and three
    // TimerTick entries, twelve in all.
    const tEventLog vExpected = {
        "gui.DoIdle", "gui.DoIdle", "gui.TimerTick", "gui.DoIdle",  // ticks 1-3
        "gui.DoIdle", "gui.DoIdle", "gui.TimerTick", "gui.DoIdle",  // ticks 4-6
        "gui.DoIdle", "gui.DoIdle", "gui.TimerTick", "gui.DoIdle",  // ticks 7-9
    };
    EXPECT_EQ(Filtered({"gui.DoIdle", "gui.TimerTick"}), vExpected);
}

TEST_F(MainWindowFixture, GuiOff_TimerStopsAndRootIsTerminatedButKept)
{
    Make();
    m_pWindow->Open();
    // Turning the GUI off terminates the root, logged before the clear below, but keeps the
    // object.
    m_pWindow->EnableGui(false);
    EXPECT_FALSE(m_pWindow->IsGuiTimerRunning());
    EXPECT_NE(m_pWindow->GetGuiMaster(), nullptr);
    // Null because CRecGui hands out its layout parameters only while initialized.
    EXPECT_EQ(m_pWindow->GetLOParams(), nullptr);
    m_vLog.clear();
    m_Loop.Advance(5.0);
    EXPECT_TRUE(Filtered({"gui.DoIdle", "gui.TimerTick"}).empty());
    // Five seconds with the GUI off bring no further Terminate or delete.
    EXPECT_EQ(Filtered({"gui.Terminate", "gui.delete"}), tEventLog{});
}

TEST_F(MainWindowFixture, GuiOnAgain_FreshRootReplacesTheOldOne)
{
    Make();
    m_pWindow->Open();
    m_pWindow->EnableGui(false);
    m_vLog.clear();
    // Turning the GUI back on terminates the kept root again, deletes it, then creates and
    // initializes a new one in that order, and restarts the timer.
    m_pWindow->EnableGui(true);
    EXPECT_EQ(Filtered({"gui."}), (tEventLog{"gui.Terminate", "gui.delete", "gui.new", "gui.Initialize"}));
    EXPECT_TRUE(m_pWindow->IsGuiTimerRunning());
}

// --- Failed roots -----------------------------------------------------------------------------

struct FAILED_ROOT_CASE {
    const char* name;
    bool bGuiOk;
    bool bMidiOk;
    bool bEuConOk;
    tEventLog vExpected;  // the roots' lifecycle during Open and OnStart
};

class FailedRootTest : public MainWindowFixture, public ::testing::WithParamInterface<FAILED_ROOT_CASE> {};

TEST_P(FailedRootTest, FailedInitialize_TerminatedDeletedAndFeatureOff)
{
    const FAILED_ROOT_CASE& c = GetParam();
    m_bGuiInitOk = c.bGuiOk;
    m_bMidiInitOk = c.bMidiOk;
    m_bEuConInitOk = c.bEuConOk;
    // The EuCon switch is stored on, so OnStart tries the EuCon root in every case.
    StorePreference("EuCon", true);
    Make();
    m_pWindow->Open();
    m_pWindow->OnStart();
    // A failed root is terminated and deleted right after its Initialize, before the next root is
    // created, and the other roots carry on.
    EXPECT_EQ(Filtered({"gui.", "midi.new", "midi.Init", "midi.Term", "midi.del", "eucon."}), c.vExpected);
    EXPECT_EQ(m_pWindow->GetGuiMaster() != nullptr, c.bGuiOk);
    EXPECT_EQ(m_pWindow->IsGuiTimerRunning(), c.bGuiOk);
    EXPECT_EQ(m_pWindow->GetMidiMaster() != nullptr, c.bMidiOk);
    EXPECT_EQ(m_pWindow->GetEuConMaster() != nullptr, c.bEuConOk);
    // The shell's EuCon menu follows whether the EuCon root survived.
    EXPECT_EQ(m_Shell.m_bEuConMenu, c.bEuConOk);
    Destroy();
    // After teardown the stored switch reflects the outcome, so a failed EuCon root turns the
    // stored on into off.
    EXPECT_EQ(StoredPreference("EuCon").toBool(), c.bEuConOk);
}

// Each case fails exactly one root, and its name becomes the test name suffix, e.g. .../Midi.
INSTANTIATE_TEST_SUITE_P(
    Roots, FailedRootTest,
    ::testing::Values(FAILED_ROOT_CASE{"Gui",
                                       false,
                                       true,
                                       true,
                                       {"gui.new", "gui.Initialize", "gui.Terminate", "gui.delete",
                                        "midi.new", "midi.Initialize", "eucon.new", "eucon.Initialize"}},
                      FAILED_ROOT_CASE{"Midi",
                                       true,
                                       false,
                                       true,
                                       {"gui.new", "gui.Initialize", "midi.new", "midi.Initialize",
                                        "midi.Terminate", "midi.delete", "eucon.new", "eucon.Initialize"}},
                      FAILED_ROOT_CASE{"EuCon",
                                       true,
                                       true,
                                       false,
                                       {"gui.new", "gui.Initialize", "midi.new", "midi.Initialize",
                                        "eucon.new", "eucon.Initialize", "eucon.Terminate", "eucon.delete"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowFixture, FactoriesReturnNull_FeaturesStayOff)
{
    SMainWindowEnv env = MakeEnv();
    // With every factory returning null, nothing is created, initialized or terminated, and each
    // feature reports off even though the switch is stored on.
    env.fnGuiFactory = []() -> CGuiMaster* { return nullptr; };
    env.fnMidiFactory = []() -> CMidiMaster* { return nullptr; };
    env.fnEuConFactory = []() -> CEuConMaster* { return nullptr; };
    StorePreference("EuCon", true);
    Make(std::move(env));
    m_pWindow->Open();
    m_pWindow->OnStart();
    EXPECT_EQ(m_pWindow->GetGuiMaster(), nullptr);
    EXPECT_FALSE(m_pWindow->IsGuiTimerRunning());
    EXPECT_EQ(m_pWindow->GetMidiMaster(), nullptr);
    EXPECT_EQ(m_pWindow->GetEuConMaster(), nullptr);
    EXPECT_FALSE(m_Shell.m_bEuConMenu);
}

TEST_F(MainWindowFixture, EuConWithoutItsLibrary_StaysOffAndIsStoredOff)
{
    // The real root, with no client library where it looks.
    setenv("VELMAR_EUCON_LIBRARY", "/nonexistent/libEuCon2.so", 1);
    SMainWindowEnv env = MakeEnv();
    // The real EuCon root, which looks for its client library at the path in the environment
    // variable set above.
    env.fnEuConFactory = []() -> CEuConMaster* { return VlEuConMain(); };
    StorePreference("EuCon", true);
    Make(std::move(env));
    // OnStart tries EuCon because of the stored switch; the root cannot start without its library,
    // so none is kept and the menu stays off.
    m_pWindow->OnStart();
    EXPECT_EQ(m_pWindow->GetEuConMaster(), nullptr);
    EXPECT_FALSE(m_Shell.m_bEuConMenu);
    m_pWindow->EnableEuCon(true);  // the menu command
    EXPECT_EQ(m_pWindow->GetEuConMaster(), nullptr);
    Destroy();
    // The failed attempt overwrote the stored switch with off.
    EXPECT_FALSE(StoredPreference("EuCon").toBool());
    unsetenv("VELMAR_EUCON_LIBRARY");
}

TEST_F(MainWindowFixture, EuConWithAClientLibrary_TheLibrarysRootRunsAndIsSharedWithTheProfile)
{
    setenv("VELMAR_EUCON_LIBRARY", VELMAR_TEST_EUCON_STANDIN, 1);
    SMainWindowEnv env = MakeEnv();
    env.fnEuConFactory = []() -> CEuConMaster* { return VlEuConMain(); };
    Make(std::move(env));
    m_pWindow->EnableEuCon(true);
    EXPECT_TRUE(m_Shell.m_bEuConMenu);
    ASSERT_NE(m_pWindow->GetEuConMaster(), nullptr);
    // Two owners: the window and the profile manager.
    EXPECT_EQ(m_pWindow->GetEuConMaster().use_count(), 2);  // shared with the profile manager
    EXPECT_FALSE(m_pWindow->GetEuConMaster()->FreezeNode(true));
    EXPECT_TRUE(m_pWindow->GetEuConMaster()->FreezeNode(false));
    // Switching off drops the window's pointer and turns the menu off.
    m_pWindow->EnableEuCon(false);
    EXPECT_EQ(m_pWindow->GetEuConMaster(), nullptr);
    EXPECT_FALSE(m_Shell.m_bEuConMenu);
    Destroy();
    unsetenv("VELMAR_EUCON_LIBRARY");
}

TEST_F(MainWindowFixture, EuConToggle_MenuFollowsAndRootIsReleased)
{
    Make();
    m_pWindow->EnableEuCon(true);
    EXPECT_TRUE(m_Shell.m_bEuConMenu);
    EXPECT_EQ(m_pWindow->GetEuConMaster().use_count(), 2);  // shared with the profile manager
    m_pWindow->EnableEuCon(true);                           // already on: no second root
    EXPECT_EQ(Filtered({"eucon.new"}).size(), 1u);
    m_pWindow->EnableEuCon(false);
    EXPECT_FALSE(m_Shell.m_bEuConMenu);
    // The getter reports null once EuCon is off.
    EXPECT_EQ(m_pWindow->GetEuConMaster(), nullptr);
    // The profile manager let go of its copy too, so the root is gone.
    EXPECT_EQ(Filtered({"eucon.Terminate", "eucon.delete"}), (tEventLog{"eucon.Terminate", "eucon.delete"}));
}

// --- Discovery ------------------------------------------------------------------------------

TEST_F(MainWindowFixture, TwoStartsOneSecondApart_TwoBroadcastsOneSweepFourSecondsAfterTheFirst)
{
    // Counts each broadcast the window sends.
    int nBroadcasts = 0;
    SMainWindowEnv env = MakeEnv();
    env.fnThunderboltBroadcast = [&] { ++nBroadcasts; };
    Make(std::move(env));
    m_pWindow->StartDiscovery();
    m_Loop.Advance(1.0);
    // A second start one second later broadcasts again at once, giving two.
    m_pWindow->StartDiscovery();
    EXPECT_EQ(nBroadcasts, 2);
    // At 3.95 s the sweep scheduled by the first start is still pending, and at 4.05 s it has run,
    // so the second start did not push it back to 5.0 s.
    m_Loop.Advance(2.95);
    EXPECT_TRUE(m_pWindow->IsDiscoverySweepPending());
    m_Loop.Advance(0.1);
    EXPECT_FALSE(m_pWindow->IsDiscoverySweepPending());
    // No further broadcasts follow, so this sweep sends none.
    m_Loop.Advance(10.0);
    EXPECT_EQ(nBroadcasts, 2);
}

TEST_F(MainWindowFixture, SavedDeviceThatAnswersButCannotConnect_DiscoveryRepeatsExactlyFourTimes)
{
    // A saved device list whose second entry is the serial the scripted reply uses.
    StorePreference("Devices", QStringList{"10.77.0.2", "STUCK"});
    int nBroadcasts = 0;
    SMainWindowEnv env = MakeEnv();
    // Every query is answered at once by the saved unit, which never connects (no unit object).
    env.fnThunderboltBroadcast = [&] {
        ++nBroadcasts;
        SDevInfo reply;
        reply.serial = L"STUCK";
        reply.protocol = 2;
        reply.devType = L"KALO";
        reply.address = L"127.0.0.1";
        m_pWindow->GetInventory()->UpdateDevice(&reply);
    };
    Make(std::move(env));
    m_pWindow->OnStart();
    // OnStart starts discovery once.
    EXPECT_EQ(nBroadcasts, 1);
    // Forty seconds in 4 s steps would leave room for ten sweeps, yet only four repeats happen:
    // the retry count stops at 4 and no sweep is left pending.
    for (int i = 0; i < 10; ++i)
        m_Loop.Advance(4.0);
    EXPECT_EQ(nBroadcasts, 5);  // the first and four repeats
    EXPECT_EQ(m_pWindow->GetInventory()->GetDiscoveryRetries(), 4u);
    EXPECT_FALSE(m_pWindow->IsDiscoverySweepPending());
}

TEST_F(MainWindowFixture, TeardownWithSweepPending_TimerRemovedNothingFiresLater)
{
    Make();
    m_pWindow->StartDiscovery();
    ASSERT_TRUE(m_pWindow->IsDiscoverySweepPending());
    Destroy();
    // Teardown removes the pending sweep timer from the loop.
    EXPECT_EQ(m_Loop.TimerCount(), 0u);
    m_Loop.Advance(10.0);  // a sweep into a deleted inventory would crash here
}

TEST_F(MainWindowFixture, NetworkChange_OneBroadcastFiveSecondsAfterTheLastNoticeWithoutSweep)
{
    std::function<void()> fnNotice;
    int nBroadcasts = 0;
    SMainWindowEnv env = MakeEnv();
    env.fnNetChangeSource = [&] {
        return std::unique_ptr<INetChangeSource>(new CScriptedNetSource(&fnNotice));
    };
    env.fnThunderboltBroadcast = [&] { ++nBroadcasts; };
    Make(std::move(env));
    ASSERT_TRUE(fnNotice);
    // The first notice comes at 0 s; the second, at 3 s, restarts the five-second quiet period, so
    // the broadcast is due at 8 s.
    fnNotice();
    m_Loop.Advance(3.0);
    fnNotice();  // a burst: the quiet period starts again
    // At 7.9 s the quiet period has not yet elapsed.
    m_Loop.Advance(4.9);
    EXPECT_EQ(nBroadcasts, 0);
    // At 8.1 s there is exactly one broadcast, and no sweep is scheduled after it.
    m_Loop.Advance(0.2);
    EXPECT_EQ(nBroadcasts, 1);
    EXPECT_FALSE(m_pWindow->IsDiscoverySweepPending());
    Destroy();
    EXPECT_FALSE(fnNotice);  // the watcher stopped listening at teardown
}

// --- The settings object's view of this object ---------------------------------------------

TEST_F(MainWindowFixture, SettingsFile_EuConAndMidiChunksFollowTheRoots)
{
    Make();
    m_pWindow->Open();  // the layout chunk needs the GUI's layout parameters
    m_pWindow->OnStart();
    // Input ID 5 lets the MIDI chunk be checked for a value read from the root.
    m_pWindow->GetMidiMaster()->SetMidiInputID(5, false);
    std::vector<uint8_t> vOff, vOn;
    // Saved once with EuCon off and once with it on, so only the switch byte of that chunk should
    // differ.
    ASSERT_EQ(m_pWindow->GetVlSetup()->SaveSetupToBytes(&vOff), VL_OK);
    m_pWindow->EnableEuCon(true);
    ASSERT_EQ(m_pWindow->GetVlSetup()->SaveSetupToBytes(&vOn), VL_OK);
    // The EuCon chunk follows the 43-byte header: tag 4, length 5, the switch.
    ASSERT_GE(vOff.size(), 49u);
    ASSERT_GE(vOn.size(), 49u);
    // Byte 43 is the tag, bytes 44 to 47 hold the length 5 with the low byte first, and byte 48 is
    // the switch: 0 when off, 1 when on.
    EXPECT_EQ(std::vector<uint8_t>(vOff.begin() + 43, vOff.begin() + 49),
              (std::vector<uint8_t>{4, 5, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(vOn.begin() + 43, vOn.begin() + 49),
              (std::vector<uint8_t>{4, 5, 0, 0, 0, 1}));
    // The MIDI chunk comes next and was read from the root: tag, length, present, input
    // chosen, virtual, input ID.
    ASSERT_GT(vOn.size(), 61u);
    // Offsets: 49 tag, 50 to 53 length, 54 present, 55 input chosen, 56 virtual, and 57 to 60 the
    // input ID, here 5 with the low byte first.
    EXPECT_EQ(vOn[49], 5);
    EXPECT_EQ(vOn[54], 1);
    EXPECT_EQ(std::vector<uint8_t>(vOn.begin() + 57, vOn.begin() + 61), (std::vector<uint8_t>{5, 0, 0, 0}));
}

// --- Document-edited marks ------------------------------------------------------------------

struct EDITED_CASE {
    const char* name;
    bool bSettingsFile;
    bool bRequest;
    // The expected IsSettingsEdited after the call, and the shell entries the call causes.
    bool bExpectedFlag;
    tEventLog vExpectedShell;
};

class SettingsEditedTest : public MainWindowFixture, public ::testing::WithParamInterface<EDITED_CASE> {};

TEST_P(SettingsEditedTest, SettingsEditedMark_OnlyWithAnOpenSettingsFile)
{
    const EDITED_CASE& c = GetParam();
    m_Shell.m_bSettingsFile = c.bSettingsFile;
    Make();
    m_vLog.clear();
    // With a file the mark is set and the shell hears 1. Without one the mark stays off, yet the
    // shell still hears 0. A false request while the mark is already off tells the shell nothing.
    m_pWindow->SetSettingsEdited(c.bRequest);
    EXPECT_EQ(m_pWindow->IsSettingsEdited(), c.bExpectedFlag);
    EXPECT_EQ(Filtered({"shell.DocumentEdited"}), c.vExpectedShell);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, SettingsEditedTest,
    ::testing::Values(EDITED_CASE{"WithFile", true, true, true, {"shell.DocumentEdited 1"}},
                      EDITED_CASE{"NoFile", false, true, false, {"shell.DocumentEdited 0"}},
                      EDITED_CASE{"UnchangedFalse", true, false, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowFixture, ProfileEdited_WindowMarkIsEitherDocument)
{
    m_Shell.m_bSettingsFile = true;
    Make();
    m_vLog.clear();
    // The window mark is on while either mark is on. Profile on gives 1, settings on gives 1, and
    // profile off still gives 1 because settings stays edited. A repeated profile off gives
    // nothing, and settings off gives 0.
    m_pWindow->SetProfileEdited(true);
    m_pWindow->SetSettingsEdited(true);
    m_pWindow->SetProfileEdited(false);
    m_pWindow->SetProfileEdited(false);  // unchanged: the shell hears nothing
    m_pWindow->SetSettingsEdited(false);
    EXPECT_EQ(Filtered({"shell.DocumentEdited"}),
              (tEventLog{"shell.DocumentEdited 1", "shell.DocumentEdited 1", "shell.DocumentEdited 1",
                         "shell.DocumentEdited 0"}));
    EXPECT_FALSE(m_pWindow->IsProfileEdited());
}

// --- Message box ----------------------------------------------------------------------------

struct ALERT_CASE {
    const char* name;
    int nButtonSet;
    uint16_t nAnswer;    // what the service reports
    uint16_t nExpected;  // what the caller gets
};

class MessageBoxTest : public ::testing::TestWithParam<ALERT_CASE> {};

TEST_P(MessageBoxTest, PressedButton_CountedFromOneWithinTheSet)
{
    const ALERT_CASE& c = GetParam();
    CRecordingAlertService service(c.nAnswer);
    // Starts at 99 so the test sees that ShowMessageBox writes the result.
    uint16_t nPressed = 99;
    // The return value is 0 in every case here, whatever the answer.
    EXPECT_EQ(ShowMessageBox(L"Title", L"Text", c.nButtonSet, &nPressed), 0);
    EXPECT_EQ(nPressed, c.nExpected);
    ASSERT_EQ(service.Alerts().size(), 1u);
    EXPECT_EQ(service.Alerts()[0].title, L"Title");
    EXPECT_EQ(service.Alerts()[0].text, L"Text");
    EXPECT_EQ(service.Alerts()[0].nButtonSet, c.nButtonSet);
}

// An answer past the set's last button maps to 0, as does 0 for a dismissed box: set 1 has two
// buttons, so 3 gives 0, and the default set takes only 1.
INSTANTIATE_TEST_SUITE_P(Sets, MessageBoxTest,
                         ::testing::Values(ALERT_CASE{"YesNo_Yes", 2, 1, 1}, ALERT_CASE{"YesNo_No", 2, 2, 2},
                                           ALERT_CASE{"Default_Ok", 0, 1, 1}, ALERT_CASE{"Retry", 3, 3, 3},
                                           ALERT_CASE{"OkCancel_NoThirdButton", 1, 3, 0},
                                           ALERT_CASE{"Default_NoSecondButton", 0, 2, 0},
                                           ALERT_CASE{"Dismissed", 2, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageBox, ButtonTextsPerSet)
{
    // Set 0 has no button texts although it accepts answer 1; set 4 is outside the known sets and
    // also gives an empty list.
    EXPECT_EQ(GetMessageBoxButtons(0), std::vector<std::wstring>{});
    EXPECT_EQ(GetMessageBoxButtons(1), (std::vector<std::wstring>{L"OK", L"Cancel"}));
    EXPECT_EQ(GetMessageBoxButtons(2), (std::vector<std::wstring>{L"Yes", L"No"}));
    EXPECT_EQ(GetMessageBoxButtons(3), (std::vector<std::wstring>{L"Continue", L"Cancel", L"Retry"}));
    EXPECT_EQ(GetMessageBoxButtons(4), std::vector<std::wstring>{});
}

TEST(MessageBox, NoServiceInstalled_AnswersZeroAndNullPressedIsAllowed)
{
    // Requires that no recording service is left installed when this test runs.
    ASSERT_EQ(GetAlertService(), nullptr);
    uint16_t nPressed = 7;
    EXPECT_EQ(ShowMessageBox(L"t", L"x", 2, &nPressed), 0);
    // Without a service the answer is 0 and is still written; a null result pointer is accepted
    // too.
    EXPECT_EQ(nPressed, 0);
    EXPECT_EQ(ShowMessageBox(L"t", L"x", 2, nullptr), 0);
}

TEST(MessageBox, RecordingService_RestoresThePreviousServiceWhenGone)
{
    // Constructing a recording service installs it, and destroying it puts back the one that was
    // current before.
    CRecordingAlertService outer;
    {
        CRecordingAlertService inner;
        EXPECT_EQ(GetAlertService(), &inner);
    }
    EXPECT_EQ(GetAlertService(), &outer);
}

}  // namespace
