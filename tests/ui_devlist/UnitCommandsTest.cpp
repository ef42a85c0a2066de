/*
 * Drives the device list's context menu through DeviceListFixture and checks which unit commands
 * it offers and what each one sends. Each case adds a device row or a serial port row with an
 * optional fake unit record, opens the menu at a row with Menu, and compares the returned item
 * texts in order. Trigger then fires an item by its text. Confirmations are answered from
 * m_Services.m_dAnswers and recorded in m_vAlerts, and commands that reach the unit appear as
 * strings in the fake unit's m_vGuiCalls. The last tests call the UnitCommands predicates
 * directly, without a menu.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "app/ui/devices/UnitCommands.h"
#include "tests/ui_devlist/DeviceListFixture.h"

namespace {

// The item text ends in the single ellipsis character U+2026, not three dots, so every comparison
// with the update item goes through this constant.
const QString kUpdate = QStringLiteral("Firmware Update\u2026");

// --- What the menu offers ---------------------------------------------------------------------

struct MENU_CASE {
    // Becomes the gtest case name through the lambda passed to INSTANTIATE_TEST_SUITE_P, so each
    // name must be unique and a valid identifier.
    const char* name;
    // Device row: type, application-mode flag, connected; link state of its record, or none.
    const wchar_t* devType;
    int32_t protocol;
    bool bConnected;
    // When false no fake unit is made and the row has no record, as in FoundOnly; linkState is
    // then unused.
    bool bRecord;
    uint32_t linkState;
    // Compared with QStringList equality, so both order and the "-" entries must match exactly.
    QStringList expected;
};

class DeviceMenu : public DeviceListFixture, public ::testing::WithParamInterface<MENU_CASE> {};

TEST_P(DeviceMenu, OffersOnlyTheCommandsTheUnitAccepts)
{
    const MENU_CASE& c = GetParam();
    // A null unit gives a row that the menu sees as found but without a record.
    SFakeUnit* pUnit = c.bRecord ? MakeNetUnit(c.devType, c.linkState) : nullptr;
    SDevInfo* pDevice = AddDevice(L"100001", c.devType, 1, pUnit);
    // Set after AddDevice so the case's values, not whatever AddDevice puts there, decide the
    // menu.
    pDevice->protocol = c.protocol;
    pDevice->connected = c.bConnected;
    // Row 0 is the only row this test adds.
    EXPECT_EQ(Menu(DeviceListModel::TABLE_DEVICE, 0), c.expected);
}

// The full menu of a ready KALO; the PEN and PENMOD cases prepend "Identify" and "-" to it, so a
// change here moves all three expectations.
const QStringList kReadyKalo = {QStringLiteral("Network Settings"),
                                QStringLiteral("Synchronize"),
                                QStringLiteral("Restore Defaults"),
                                QStringLiteral("Restart"),
                                QStringLiteral("-"),
                                QStringLiteral("Load recovery mode"),
                                kUpdate};

// Worked through the cases: with no record and not connected only "Network Settings" is left; with
// a record but not connected a "-" follows it; link state 0x3 drops only "Restore Defaults";
// protocol 0 with 0x400 leaves no Synchronize or Restart and offers "Load application mode" in
// place of recovery; 0x10007 leaves a lone "-".
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceMenu,
    ::testing::Values(
        MENU_CASE{"FoundOnly", L"KALO", 1, false, false, 0, {QStringLiteral("Network Settings")}},
        MENU_CASE{"RecoveryMode",
                  L"KALO",
                  0,
                  true,
                  true,
                  0x400,
                  {QStringLiteral("Network Settings"), QStringLiteral("-"),
                   QStringLiteral("Load application mode"), kUpdate}},
        MENU_CASE{"ReadyPenmodIdentifiesFirst", L"PENMOD", 1, true, true, 7,
                  QStringList{QStringLiteral("Identify"), QStringLiteral("-")} + kReadyKalo},
        MENU_CASE{"ReadyPen", L"PEN", 1, true, true, 7,
                  QStringList{QStringLiteral("Identify"), QStringLiteral("-")} + kReadyKalo},
        MENU_CASE{"ReadyKaloCannotIdentify", L"KALO", 1, true, true, 7, kReadyKalo},
        MENU_CASE{"NotResponding", L"PENMOD", 1, true, true, 0x10007, {QStringLiteral("-")}},
        MENU_CASE{
            "Initializing",
            L"KALO",
            1,
            true,
            true,
            0x3,
            {QStringLiteral("Network Settings"), QStringLiteral("Synchronize"), QStringLiteral("Restart"),
             QStringLiteral("-"), QStringLiteral("Load recovery mode"), kUpdate}},
        MENU_CASE{"ConnectingNotYetConnected",
                  L"KALO",
                  1,
                  false,
                  true,
                  0,
                  {QStringLiteral("Network Settings"), QStringLiteral("-")}}),
    [](const ::testing::TestParamInfo<MENU_CASE>& info) { return std::string(info.param.name); });

struct SERIAL_MENU_CASE {
    const char* name;
    bool bUnit;
    // A float because it is passed straight to MakeSerialUnit; the cases use only 1, 2 and 3.
    float devType;
    uint32_t linkState;
    QStringList expected;
};

class SerialMenu : public DeviceListFixture, public ::testing::WithParamInterface<SERIAL_MENU_CASE> {};

TEST_P(SerialMenu, NeverOffersNetworkRestartReloadOrUpdate)
{
    const SERIAL_MENU_CASE& c = GetParam();
    // A null unit gives a port row with no unit behind it, which the NoUnit case expects to give
    // an empty menu.
    AddPort(L"/dev/ttyS0", c.bUnit ? MakeSerialUnit(c.devType, c.linkState) : nullptr);
    EXPECT_EQ(Menu(DeviceListModel::TABLE_SERIAL, 0), c.expected);
}

// Serial menus never hold more than Synchronize and Restore Defaults. Types 2 and 3 at link state
// 7 get both, type 1 gets only Synchronize, type 2 at 0x3 loses Restore Defaults, and 0x6 gives
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialMenu,
    ::testing::Values(
        SERIAL_MENU_CASE{"NoUnit", false, 0, 0, {}},
        SERIAL_MENU_CASE{
            "ReadyTypeTwo", true, 2, 7, {QStringLiteral("Synchronize"), QStringLiteral("Restore Defaults")}},
        SERIAL_MENU_CASE{"ReadyTypeThree",
                         true,
                         3,
                         7,
                         {QStringLiteral("Synchronize"), QStringLiteral("Restore Defaults")}},
        SERIAL_MENU_CASE{"ReadyTypeOne", true, 1, 7, {QStringLiteral("Synchronize")}},
        SERIAL_MENU_CASE{"TypeTwoNotReady", true, 2, 0x3, {QStringLiteral("Synchronize")}},
        SERIAL_MENU_CASE{"NoHeartbeat", true, 2, 0x6, {}}),
    [](const ::testing::TestParamInfo<SERIAL_MENU_CASE>& info) { return std::string(info.param.name); });

// Row -1 stands for a click below the rows and row 5 for a row past the single device; both tables
// must give an empty list rather than the commands of some other row.
TEST_F(DeviceListFixture, RightClickOutsideRowsGivesEmptyMenu)
{
    AddDevice(L"100001", L"PENMOD", 1, MakeNetUnit(L"PENMOD", 7));
    AddPort(L"/dev/ttyS0", MakeSerialUnit(2, 7));
    EXPECT_TRUE(Menu(DeviceListModel::TABLE_DEVICE, -1).isEmpty());
    EXPECT_TRUE(Menu(DeviceListModel::TABLE_SERIAL, -1).isEmpty());
    EXPECT_TRUE(Menu(DeviceListModel::TABLE_DEVICE, 5).isEmpty());
}

// Changing the link state on the same fake unit between two Menu calls changes the result, so the
// item list is not kept from the first opening.
TEST_F(DeviceListFixture, MenuIsRebuiltOnEachOpening)
{
    SFakeUnit* pUnit = MakeNetUnit(L"KALO", 7);
    AddDevice(L"100001", L"KALO", 1, pUnit);
    EXPECT_EQ(Menu(DeviceListModel::TABLE_DEVICE, 0), kReadyKalo);
    // The same value as the NotResponding case, which leaves only "-".
    pUnit->info.nLinkState = 0x10007;
    EXPECT_EQ(Menu(DeviceListModel::TABLE_DEVICE, 0), QStringList{QStringLiteral("-")});
}

TEST_F(DeviceListFixture, DialogItemsAreDisabledUntilTheirWindowsExist)
{
    AddDevice(L"100001", L"KALO", 1, MakeNetUnit(L"KALO", 7));
    // Called for its effect on List().ContextMenu(); the returned texts are not needed here.
    Menu(DeviceListModel::TABLE_DEVICE, 0);
    for (QAction* pAction : List().ContextMenu()->actions()) {
        if (pAction->text() == QStringLiteral("Network Settings") || pAction->text() == kUpdate) {
            EXPECT_FALSE(pAction->isEnabled()) << pAction->text().toStdString();
        }
    }
    // The list is dropped before the hooks are assigned, so the next Menu call works on a freshly
    // built list that sees them.
    m_pList.reset();
    // Hooks that return nullptr are enough; the items depend on a hook being set, not on a window
    // coming back.
    m_Hooks.fnOpenNetworkSettings = [](QWidget*, const std::wstring&) { return nullptr; };
    m_Hooks.fnOpenFirmwareUpdate = [](QWidget*, const std::wstring&) { return nullptr; };
    Menu(DeviceListModel::TABLE_DEVICE, 0);
    // After that every item, not only the two dialog items, must be enabled.
    for (QAction* pAction : List().ContextMenu()->actions())
        EXPECT_TRUE(pAction->isEnabled()) << pAction->text().toStdString();
}

TEST_F(DeviceListFixture, DialogsAreOpenedForTheClickedDeviceBySerialNumber)
{
    AddDevice(L"100001", L"KALO", 1, MakeNetUnit(L"KALO", 7));
    AddDevice(L"100002", L"KALO", 2, MakeNetUnit(L"KALO", 7));
    std::vector<std::wstring> vOpened;
    m_Hooks.fnOpenNetworkSettings = [&vOpened](QWidget*, const std::wstring& s) {
        vOpened.push_back(L"net " + s);
        return nullptr;
    };
    m_Hooks.fnOpenFirmwareUpdate = [&vOpened](QWidget*, const std::wstring& s) {
        vOpened.push_back(L"flash " + s);
        return nullptr;
    };
    // The row is looked up by serial rather than assumed to be 1.
    Menu(DeviceListModel::TABLE_DEVICE, DeviceRow(L"100002"));
    // Asserted so that a missing item stops the test here instead of surfacing later as a short
    // vOpened.
    ASSERT_TRUE(Trigger(QStringLiteral("Network Settings")));
    ASSERT_TRUE(Trigger(kUpdate));
    // The order follows the order of the two Trigger calls.
    EXPECT_EQ(vOpened, (std::vector<std::wstring>{L"net 100002", L"flash 100002"}));
}

// --- Commands and their confirmations ---------------------------------------------------------

struct COMMAND_CASE {
    const char* name;
    int32_t protocol;
    uint32_t linkState;
    // The menu text to trigger, read as UTF-8.
    const char* item;
    std::vector<int> answers;  // alert answers: 1 "Yes", 2 "No", 0 closed
    const char* alertTitle;    // null: no confirmation
    const char* alertText;
    // The exact sequence of strings the fake unit records; empty when the answer is anything but
    // Yes.
    std::vector<std::string> calls;
};

class Command : public DeviceListFixture, public ::testing::WithParamInterface<COMMAND_CASE> {};

TEST_P(Command, SendsOnlyAfterYes)
{
    const COMMAND_CASE& c = GetParam();
    // PENMOD is used for every case because its menu includes Identify alongside the rest.
    SFakeUnit* pUnit = MakeNetUnit(L"PENMOD", c.linkState);
    SDevInfo* pDevice = AddDevice(L"100001", L"PENMOD", 1, pUnit);
    pDevice->protocol = c.protocol;
    // Each alert consumes the next answer; cases without a confirmation queue none.
    m_Services.m_dAnswers.assign(c.answers.begin(), c.answers.end());
    Menu(DeviceListModel::TABLE_DEVICE, 0);
    // Cleared after the menu is built so only calls that follow the trigger are compared.
    pUnit->pParams->m_vGuiCalls.clear();
    ASSERT_TRUE(Trigger(QString::fromUtf8(c.item)));
    // A confirmation must be exactly one alert with the given title and text and the buttons "Yes"
    // then "No"; without one, no alert may appear at all.
    if (c.alertTitle) {
        ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
        EXPECT_EQ(m_Services.m_vAlerts[0].title, QString::fromUtf8(c.alertTitle));
        EXPECT_EQ(m_Services.m_vAlerts[0].text, QString::fromUtf8(c.alertText));
        EXPECT_EQ(m_Services.m_vAlerts[0].buttons,
                  (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
    } else {
        EXPECT_TRUE(m_Services.m_vAlerts.empty());
    }
    EXPECT_EQ(pUnit->pParams->m_vGuiCalls, c.calls);
}

const char* const kRestoreText =
    "This will return all settings in your unit to the factory defaults.\n\nAre you sure you "
    "want to continue?";
const char* const kRestartText = "This will restart your unit.\n\nAre you sure you want to continue?";
const char* const kRecoveryText =
    "This will restart your unit in recovery mode.\n\nAre you sure you want to continue?";
const char* const kApplicationText =
    "This will restart your unit in normal application mode.\n\nAre you sure you want to continue?";

// Identify and Synchronize send at once, as "Identify(10)" and "Synchronize(1)". The other
// commands send only on answer 1. A ready unit with protocol 1 reloads with "Reload(1)" and a
// protocol-0 unit at 0x400 with "Reload(0)", and each uses its own alert text. Answers 2 and 0
// send nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Command,
    ::testing::Values(
        COMMAND_CASE{"Identify", 1, 7, "Identify", {}, nullptr, nullptr, {"Identify(10)"}},
        COMMAND_CASE{"Synchronize", 1, 7, "Synchronize", {}, nullptr, nullptr, {"Synchronize(1)"}},
        COMMAND_CASE{"RestoreYes",
                     1,
                     7,
                     "Restore Defaults",
                     {1},
                     "Confirm restore defaults",
                     kRestoreText,
                     {"RestoreDefaults"}},
        COMMAND_CASE{
            "RestoreNo", 1, 7, "Restore Defaults", {2}, "Confirm restore defaults", kRestoreText, {}},
        COMMAND_CASE{"RestartYes", 1, 7, "Restart", {1}, "Confirm restart", kRestartText, {"Restart(0)"}},
        COMMAND_CASE{"RestartNo", 1, 7, "Restart", {2}, "Confirm restart", kRestartText, {}},
        COMMAND_CASE{"RestartClosed", 1, 7, "Restart", {0}, "Confirm restart", kRestartText, {}},
        COMMAND_CASE{"ReloadIntoRecovery",
                     1,
                     7,
                     "Load recovery mode",
                     {1},
                     "Confirm reload",
                     kRecoveryText,
                     {"Reload(1)"}},
        COMMAND_CASE{"ReloadIntoApplication",
                     0,
                     0x400,
                     "Load application mode",
                     {1},
                     "Confirm reload",
                     kApplicationText,
                     {"Reload(0)"}},
        COMMAND_CASE{
            "ReloadNo", 0, 0x400, "Load application mode", {2}, "Confirm reload", kApplicationText, {}}),
    [](const ::testing::TestParamInfo<COMMAND_CASE>& info) { return std::string(info.param.name); });

// Only one answer is queued. Restore Defaults takes it and Synchronize asks nothing, so both calls
// arrive in trigger order.
TEST_F(DeviceListFixture, SerialUnitRestoresDefaultsAfterYes)
{
    SFakeUnit* pUnit = MakeSerialUnit(3, 7);
    AddPort(L"/dev/ttyS0", pUnit);
    m_Services.m_dAnswers = {1};
    Menu(DeviceListModel::TABLE_SERIAL, 0);
    ASSERT_TRUE(Trigger(QStringLiteral("Restore Defaults")));
    ASSERT_TRUE(Trigger(QStringLiteral("Synchronize")));
    EXPECT_EQ(pUnit->pParams->m_vGuiCalls, (std::vector<std::string>{"RestoreDefaults", "Synchronize(1)"}));
}

// The menu stays open while the device disappears. Its items can still be triggered, but with Yes
// answered nothing reaches the unit, so the target is looked up again when an item fires.
TEST_F(DeviceListFixture, CommandAfterTheDeviceWasRemovedReachesNothing)
{
    SFakeUnit* pUnit = MakeNetUnit(L"KALO", 7);
    AddDevice(L"100001", L"KALO", 1, pUnit);
    Menu(DeviceListModel::TABLE_DEVICE, 0);
    // The device goes while the menu is open (its record with it).
    m_Host.m_Invent.ClearDevices();
    // The connection map is cleared along with the inventory so that no path to the unit's record
    // is left.
    m_Host.m_mConn.clear();
    m_Services.m_dAnswers = {1};
    ASSERT_TRUE(Trigger(QStringLiteral("Restart")));
    ASSERT_TRUE(Trigger(QStringLiteral("Synchronize")));
    EXPECT_TRUE(pUnit->pParams->m_vGuiCalls.empty());
}

TEST_F(DeviceListFixture, CommandAfterDisconnectReachesNothing)
{
    SFakeUnit* pUnit = MakeNetUnit(L"KALO", 7);
    SDevInfo* pDevice = AddDevice(L"100001", L"KALO", 1, pUnit);
    Menu(DeviceListModel::TABLE_DEVICE, 0);
    // The device stays in the inventory but is marked disconnected and loses its connection entry,
    // and that alone must stop Synchronize.
    pDevice->connected = false;
    m_Host.m_mConn.clear();
    ASSERT_TRUE(Trigger(QStringLiteral("Synchronize")));
    EXPECT_TRUE(pUnit->pParams->m_vGuiCalls.empty());
}

// --- Predicates on their own ------------------------------------------------------------------

TEST_F(DeviceListFixture, PredicatesRefuseMissingSubjects)
{
    // With a null device every predicate says no, including the two that take a second pointer,
    // which is null here as well.
    EXPECT_FALSE(UnitCommands::CanIdentify(m_Host, nullptr));
    EXPECT_FALSE(UnitCommands::CanNetwork(m_Host, nullptr));
    EXPECT_FALSE(UnitCommands::CanSynchronize(m_Host, nullptr, nullptr));
    EXPECT_FALSE(UnitCommands::CanRestoreDef(m_Host, nullptr, nullptr));
    EXPECT_FALSE(UnitCommands::CanRestart(m_Host, nullptr));
    EXPECT_FALSE(UnitCommands::CanReload(m_Host, nullptr));
    EXPECT_FALSE(UnitCommands::CanUpdate(m_Host, nullptr));
}

TEST_F(DeviceListFixture, IdentifyIgnoresTheInvalidUnitBitsButNeedsApplicationMode)
{
    // With link state 0x10000007 and protocol 1 Identify is allowed; setting protocol to 0 alone
    // then refuses it.
    SFakeUnit* pUnit = MakeNetUnit(L"PEN", 0x10000007);
    SDevInfo* pDevice = AddDevice(L"100001", L"PEN", 1, pUnit);
    EXPECT_TRUE(UnitCommands::CanIdentify(m_Host, pDevice));
    pDevice->protocol = 0;
    EXPECT_FALSE(UnitCommands::CanIdentify(m_Host, pDevice));
}

}  // namespace
