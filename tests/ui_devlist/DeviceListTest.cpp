/*
 * Exercises DeviceList through DeviceListFixture: each test registers devices, serial ports and
 * units with m_Host, builds the list with List(), and checks cells, flags and menus of its models,
 * the calls the list makes on m_Host and on unit parameters, and alerts recorded by m_Services.
 * Parameterised suites cover the hardware-status cell, which cells are editable, how unit ID text
 * becomes a number and how connection failures are reported. Other tests cover sorting, the unit
 * information table, listeners on show and hide, dialogs opened from the menu, and how the window
 * sizes its tables. Asynchronous outcomes are driven by calling completions queued in
 * m_Host.m_dDone and waiting with WaitUntil.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "platform/qt/VlQtStrings.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/WaitUntil.h"
#include "tests/ui_devlist/DeviceListFixture.h"

namespace {

// Column identifier of the hardware status cell.
const QString kHW = QStringLiteral("HWStat");

using DeviceListTable = DeviceListFixture;

// --- Hardware status --------------------------------------------------------------------------

struct HW_CASE {
    const char* name;
    // False removes the connection after the device is added, so the host reports none.
    bool bConnection;
    // Unit status the inventory lists the device with.
    VL_STATUS status;
    // Stored as the status value of supply 0 and supply 1; nonzero counts as a failure unless
    // psu0Caps hides supply 0.
    float psu[2];
    // Capability result set on supply 0 only.
    PARAM_RESULT psu0Caps;
    // Status values of fans 0 to 2, nonzero failing.
    float fan[3];
    // Positions not named here keep the 0 MakeNetUnit stored.
    std::vector<std::pair<uint32_t, float>> cards;  // position, status value
    // Exact text of the cell, failures joined by ", ".
    const char* expected;
};

class HardwareStatus : public DeviceListFixture, public ::testing::WithParamInterface<HW_CASE> {};

TEST_P(HardwareStatus, CellShowsFailuresOfSuppliesFansAndCards)
{
    const HW_CASE& c = GetParam();
    SFakeUnit* pUnit = MakeNetUnit(L"KALO", 7);
    CFakeVlParams& p = *pUnit->pParams;
    // Overwrites the zeros MakeNetUnit stored at each supply position.
    for (uint32_t i = 0; i < 2; ++i)
        p.Store(p.IndexOf(kPidPsuStatus, i), c.psu[i]);
    // The cases show that PR_NOT_PRESENT and PR_NO_EFFECT_PARAM hide a failing supply 0, while
    // PR_NOT_SETTABLE still lets it be reported.
    p.SetCaps(p.IndexOf(kPidPsuStatus, 0), c.psu0Caps);
    for (uint32_t i = 0; i < 3; ++i)
        p.Store(p.IndexOf(kPidFanStatus, i), c.fan[i]);
    // Positions map to card numbers as the cases show: 7 gives Card 1, 9 gives Card 3 and 14 gives
    // Card 8, while 6 and 15 are ignored.
    for (const auto& [pos, value] : c.cards)
        p.Store(p.IndexOf(kPidModuleHwStatus, pos), value);
    SDevInfo* pDevice = AddDevice(L"100001", L"KALO", 1, pUnit, c.status);
    // Removing the connection after AddDevice makes HasConnection false, so NoConnection shows "-"
    // even though both supplies store 1.
    if (!c.bConnection) {
        m_Host.m_mConn.clear();
        pDevice->connected = false;
    }
    // The only device is row 0.
    EXPECT_EQ(Cell(List().DevModel(), 0, kHW), QString::fromUtf8(c.expected));
}

// A unit that is not ready and has no failure shows "-", but failures replace that, as
// FailuresReplaceNotReady shows; a ready unit with none shows "OK".
INSTANTIATE_TEST_SUITE_P(
    Cases, HardwareStatus,
    ::testing::Values(
        HW_CASE{"NoConnection", false, VL_STATUS_READY, {1, 1}, PR_DONE, {0, 0, 0}, {}, "-"},
        HW_CASE{"ReadyHealthy", true, VL_STATUS_READY, {0, 0}, PR_DONE, {0, 0, 0}, {{7, 1}}, "OK"},
        HW_CASE{"NotReadyHealthy", true, VL_STATUS_INITIALIZING, {0, 0}, PR_DONE, {0, 0, 0}, {}, "-"},
        HW_CASE{"BothSuppliesAndCardThree",
                true,
                VL_STATUS_READY,
                {1, 1},
                PR_DONE,
                {0, 0, 0},
                {{9, 2}},
                "PSU 1 Fail, PSU 2 Fail, Card 3 Fail"},
        HW_CASE{"SupplyNotPresentIsNeverReported",
                true,
                VL_STATUS_READY,
                {1, 0},
                PR_NOT_PRESENT,
                {0, 0, 0},
                {},
                "OK"},
        HW_CASE{"SupplyCapsThreeIsNeverReported",
                true,
                VL_STATUS_READY,
                {1, 0},
                PR_NO_EFFECT_PARAM,
                {0, 0, 0},
                {},
                "OK"},
        HW_CASE{"SupplyCapsSevenStillReported",
                true,
                VL_STATUS_READY,
                {1, 0},
                PR_NOT_SETTABLE,
                {0, 0, 0},
                {},
                "PSU 1 Fail"},
        HW_CASE{"ThirdFan", true, VL_STATUS_READY, {0, 0}, PR_DONE, {0, 0, 1}, {}, "Fan 3 Fail"},
        // The unit's module status: "" (empty), "OK", "Error", "Invalid"; above "OK" fails.
        HW_CASE{"CardErrorFails", true, VL_STATUS_READY, {0, 0}, PR_DONE, {0, 0, 0}, {{7, 2}}, "Card 1 Fail"},
        HW_CASE{
            "CardInvalidFails", true, VL_STATUS_READY, {0, 0}, PR_DONE, {0, 0, 0}, {{7, 3}}, "Card 1 Fail"},
        HW_CASE{"CardsOutsideSlotsIgnored",
                true,
                VL_STATUS_READY,
                {0, 0},
                PR_DONE,
                {0, 0, 0},
                {{6, 3}, {15, 3}, {14, 2}},
                "Card 8 Fail"},
        HW_CASE{"FailuresReplaceNotReady",
                true,
                VL_STATUS_INITIALIZING,
                {0, 0},
                PR_DONE,
                {1, 0, 0},
                {},
                "Fan 1 Fail"}),
    [](const ::testing::TestParamInfo<HW_CASE>& info) { return std::string(info.param.name); });

TEST_F(DeviceListTable, HardwareCellFollowsReportedSupplyFailure)
{
    SFakeUnit* pUnit = MakeNetUnit(L"KALO", 7);
    SDevInfo* pDevice = AddDevice(L"100001", L"KALO", 1, pUnit);
    ASSERT_EQ(Cell(List().DevModel(), 0, kHW), QStringLiteral("OK"));
    // Position 1 is the second supply, which the cell numbers from 1 as "PSU 2".
    const uint32_t index = pUnit->pParams->IndexOf(kPidPsuStatus, 1);
    // The value is stored before the report, so the list reads the new value when it hears of the
    // change.
    pUnit->pParams->Store(index, 1.0f);
    // The cell changes only through this report; no refresh is called.
    m_Host.m_Invent.ReportParam(nullptr, pDevice, 0, index, 1.0f, nullptr);
    EXPECT_EQ(Cell(List().DevModel(), 0, kHW), QStringLiteral("PSU 2 Fail"));
}

// --- Editing ----------------------------------------------------------------------------------

struct EDIT_CASE {
    const char* name;
    // Link state given to both the network unit and the serial unit.
    uint32_t linkState;
    bool bEditable;
};

class EditOnlyWhenReady : public DeviceListFixture, public ::testing::WithParamInterface<EDIT_CASE> {};

TEST_P(EditOnlyWhenReady, UnitIdAndNameEditableOnlyAtLinkStateSeven)
{
    const EDIT_CASE& c = GetParam();
    // A network device and a serial port share the link state, so the rule is checked in both
    // tables.
    AddDevice(L"100001", L"KALO", 1, MakeNetUnit(L"KALO", c.linkState));
    AddPort(L"/dev/ttyS0", MakeSerialUnit(2, c.linkState));
    for (DeviceListModel* pModel : {List().DevModel(), List().SerModel()}) {
        for (const char* id : {"UnitID", "UnitName"}) {
            const QModelIndex idx = pModel->index(0, pModel->ColumnOf(QString::fromUtf8(id)));
            // Unit ID and name are the only columns whose editability follows the link state.
            EXPECT_EQ(bool(pModel->flags(idx) & Qt::ItemIsEditable), c.bEditable)
                << id << " table " << pModel->GetTable();
        }
        // These columns are read-only in every case.
        for (const char* id : {"Status", "SNumber", "UnitType", "Connect"}) {
            const QModelIndex idx = pModel->index(0, pModel->ColumnOf(QString::fromUtf8(id)));
            EXPECT_FALSE(pModel->flags(idx) & Qt::ItemIsEditable) << id;
        }
    }
}

// Only the exact value 0x7 allows editing; 0x7 with higher bits added, as in Restarting,
// NotResponding and InvalidFlagged, does not, and neither do 0x3 or 0x400.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditOnlyWhenReady,
    ::testing::Values(EDIT_CASE{"Ready", 0x7, true}, EDIT_CASE{"Initializing", 0x3, false},
                      EDIT_CASE{"Restarting", 0x1007, false}, EDIT_CASE{"NotResponding", 0x10007, false},
                      EDIT_CASE{"Recovery", 0x400, false}, EDIT_CASE{"InvalidFlagged", 0x10000007, false}),
    [](const ::testing::TestParamInfo<EDIT_CASE>& info) { return std::string(info.param.name); });

TEST_F(DeviceListTable, DeviceWithoutConnectionIsNotEditable)
{
    // With no unit the device has no connection, so its name cell cannot be edited even though the
    // row exists.
    AddDevice(L"100001", L"KALO", 1);
    DeviceListModel* pModel = List().DevModel();
    EXPECT_FALSE(pModel->flags(pModel->index(0, pModel->ColumnOf(QStringLiteral("UnitName")))) &
                 Qt::ItemIsEditable);
}

// --- Committing unit ID and name --------------------------------------------------------------

struct UNITID_CASE {
    const char* name;
    // Text typed into the unit ID cell.
    const char* text;
    // False means no set call is made at all, rather than a write of 0.
    bool bWrites;
    // Number expected in the set call when bWrites is true.
    float value;
};

class UnitIdCommit : public DeviceListFixture, public ::testing::WithParamInterface<UNITID_CASE> {};

TEST_P(UnitIdCommit, WritesTheLeadingNumberAndNothingForTextWithoutDigits)
{
    const UNITID_CASE& c = GetParam();
    SFakeUnit* pUnit = MakeNetUnit(L"KALO", 7);
    AddDevice(L"100001", L"KALO", 1, pUnit);
    DeviceListModel* pModel = List().DevModel();
    // Edits go through setData, the same path as a view's editor.
    pModel->setData(pModel->index(0, pModel->ColumnOf(QStringLiteral("UnitID"))), QString::fromUtf8(c.text),
                    Qt::EditRole);
    // m_vSetCalls records every set call with all its arguments.
    const auto& calls = pUnit->pParams->m_vSetCalls;
    if (!c.bWrites) {
        EXPECT_TRUE(calls.empty());
        return;
    }
    ASSERT_EQ(calls.size(), 1u);
    const auto& call = calls[0];
    // The write goes to the unit ID parameter with an empty text and every option off, so only the
    // number is sent.
    EXPECT_EQ(call.index, pUnit->pParams->IndexOf(kPidUnitId));
    EXPECT_EQ(call.value, c.value);
    EXPECT_TRUE(call.hasText);
    EXPECT_TRUE(call.text.empty());
    EXPECT_EQ(call.callerHandle, 0u);
    EXPECT_FALSE(call.force);
    EXPECT_FALSE(call.notify);
    EXPECT_EQ(call.blockId, 0u);
    EXPECT_FALSE(call.noSend);
    EXPECT_FALSE(call.forceNumeric);
}

// The leading number is parsed after leading blanks, with an optional sign, up to the first
// non-digit: "  42abc" gives 42 and "007" gives 7, while "x12", "-" and "" have no leading digits
// and write nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnitIdCommit,
    ::testing::Values(UNITID_CASE{"Plain", "12", true, 12}, UNITID_CASE{"LeadingZeros", "007", true, 7},
                      UNITID_CASE{"LeadingBlanksAndTrailingLetters", "  42abc", true, 42},
                      UNITID_CASE{"Negative", "-3", true, -3}, UNITID_CASE{"LettersOnly", "abc", false, 0},
                      UNITID_CASE{"Empty", "", false, 0}, UNITID_CASE{"SignOnly", "-", false, 0},
                      UNITID_CASE{"LettersBeforeDigits", "x12", false, 0}),
    [](const ::testing::TestParamInfo<UNITID_CASE>& info) { return std::string(info.param.name); });

TEST_F(DeviceListTable, UnitIdOfUnitThatIsNotReadyIsNotWritten)
{
    // Link state 3 and an initializing status make the unit not ready.
    SFakeUnit* pUnit = MakeNetUnit(L"KALO", 3);
    AddDevice(L"100001", L"KALO", 1, pUnit, VL_STATUS_INITIALIZING);
    DeviceListModel* pModel = List().DevModel();
    // setData defaults to Qt::EditRole, so this is the same edit the table makes, and it is
    // refused here too.
    pModel->setData(pModel->index(0, pModel->ColumnOf(QStringLiteral("UnitID"))), QStringLiteral("9"));
    EXPECT_TRUE(pUnit->pParams->m_vSetCalls.empty());
}

TEST_F(DeviceListTable, NonAsciiNameRoundTripsBetweenCellAndUnit)
{
    // e acute, euro sign and a character outside the BMP (a surrogate pair in UTF-16).
    const std::wstring discovered = {L'R', 0x00E9, L'g', L'i', L'e', L' ', 0xD834, 0xDD1E};
    SFakeUnit* pUnit = MakeNetUnit(L"KALO", 7);
    SDevInfo* pDevice = AddDevice(L"100001", L"KALO", 1, pUnit);
    // The device table takes the name from the discovered device record.
    pDevice->unitName = discovered;
    SFakeUnit* pSerial = MakeSerialUnit(2, 7);
    // The serial table takes the name from the unit's kPidUnitName parameter, so both paths are
    // checked.
    pSerial->pParams->StoreText(pSerial->pParams->IndexOf(kPidUnitName), discovered);
    AddPort(L"/dev/ttyUSB0", pSerial);

    // The discovered name written as UTF-8.
    const QString shown = QString::fromUtf8("R\xC3\xA9gie \xF0\x9D\x84\x9E");
    EXPECT_EQ(Cell(List().DevModel(), 0, QStringLiteral("UnitName")), shown);
    EXPECT_EQ(Cell(List().SerModel(), 0, QStringLiteral("UnitName")), shown);

    const QString typed = QString::fromUtf8("Studio \xC3\x9C \xE2\x82\xAC\xF0\x9F\x8E\xA7");
    DeviceListModel* pModel = List().DevModel();
    // Typed text with characters beyond Latin-1 and one outside the BMP.
    pModel->setData(pModel->index(0, pModel->ColumnOf(QStringLiteral("UnitName"))), typed);
    ASSERT_EQ(pUnit->pParams->m_vSetCalls.size(), 1u);
    const auto& call = pUnit->pParams->m_vSetCalls[0];
    EXPECT_EQ(call.index, pUnit->pParams->IndexOf(kPidUnitName));
    // The name is a text parameter, so the number is 0 and the text carries the name.
    EXPECT_EQ(call.value, 0.0f);
    // The name reaches the unit as UTF-16 code units, the last character as the pair 0xD83C
    // 0xDFA7, the same form the discovered name uses.
    const std::wstring expected = {L'S', L't',   L'u', L'd',   L'i',   L'o',
                                   L' ', 0x00DC, L' ', 0x20AC, 0xD83C, 0xDFA7};
    EXPECT_EQ(call.text, expected);

    // The cell keeps the old name until the unit reports the new one.
    EXPECT_EQ(Cell(pModel, 0, QStringLiteral("UnitName")), shown);
    // The record is updated first because the device cell reads unitName when the report arrives.
    pDevice->unitName = expected;
    m_Host.m_Invent.ReportParam(nullptr, pDevice, 0, call.index, 0.0f, &pUnit->pParams->m_vSetCalls[0].text);
    EXPECT_EQ(Cell(pModel, 0, QStringLiteral("UnitName")), typed);
}

// --- Connect check box ------------------------------------------------------------------------

class ConnectBox : public DeviceListFixture {
protected:
    // Ticks or clears the row's Connect box through the check-state role, as a click would.
    void Tick(int row, bool bOn)
    {
        DeviceListModel* pModel = List().DevModel();
        pModel->setData(pModel->index(row, pModel->ColumnOf(QStringLiteral("Connect"))),
                        bOn ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    // Current check state of the row's Connect box.
    Qt::CheckState Box(int row)
    {
        DeviceListModel* pModel = List().DevModel();
        return static_cast<Qt::CheckState>(
            pModel->data(pModel->index(row, pModel->ColumnOf(QStringLiteral("Connect"))), Qt::CheckStateRole)
                .toInt());
    }
};

TEST_F(ConnectBox, DeviceIsSavedOnlyAfterTheConnectionSucceeded)
{
    // A device with no unit, so its box starts unchecked and ticking it starts a connection.
    SDevInfo* pDevice = AddDevice(L"100001", L"KALO", 1);
    Tick(0, true);
    // Ticking asks the host for a unit; the outcome arrives later through the queued completion.
    EXPECT_EQ(m_Host.m_vCalls, std::vector<std::string>{"AddUnit 100001"});
    EXPECT_TRUE(m_Host.m_sSaved.empty()) << "saved before the outcome";
    // The box follows the connection, not the click, so it stays unchecked until the attempt
    // succeeds.
    EXPECT_EQ(Box(0), Qt::Unchecked);
    ASSERT_EQ(m_Host.m_dDone.size(), 1u);
    // What the inventory does on success, then the completion.
    SFakeUnit* pUnit = MakeNetUnit(L"KALO", 7);
    // The host and inventory must already show the connection when the completion runs, because
    // the list reads them then.
    pDevice->connected = true;
    m_Host.m_mConn[L"100001"] = {true, 1, &pUnit->info};
    m_Host.m_Invent.AddUnit(L"100001", VL_STATUS_INITIALIZING, pUnit->pParams.get());
    // Running the completion with VL_OK saves the serial, checks the box and shows the status the
    // inventory lists.
    m_Host.m_dDone.front()(VL_OK);
    EXPECT_EQ(m_Host.m_sSaved, std::set<std::wstring>{L"100001"});
    EXPECT_EQ(Box(0), Qt::Checked);
    EXPECT_EQ(Cell(List().DevModel(), 0, QStringLiteral("Status")), QStringLiteral("Unit initializing"));
    // Gives posted events a chance to run before checking that success raised no alert.
    WaitUntil([] { return false; }, std::chrono::milliseconds(0));
    EXPECT_TRUE(m_Services.m_vAlerts.empty());
}

struct CONNECT_FAIL_CASE {
    const char* name;
    // True makes AddUnit itself return the code; false fails through the completion.
    bool bImmediate;
    // Result code that the alert text shows.
    tVlResult code;
    // Expected alert text, the code as "0x" and eight uppercase hex digits.
    const char* text;
};

class ConnectFailure : public ConnectBox, public ::testing::WithParamInterface<CONNECT_FAIL_CASE> {};

TEST_P(ConnectFailure, AlertShowsTheCodeAndNothingIsSaved)
{
    const CONNECT_FAIL_CASE& c = GetParam();
    AddDevice(L"100001", L"KALO", 1);
    // With a failing m_nAddResult the host queues no completion, so the failure is known at once.
    if (c.bImmediate)
        m_Host.m_nAddResult = c.code;
    Tick(0, true);
    if (!c.bImmediate) {
        ASSERT_EQ(m_Host.m_dDone.size(), 1u);
        // Otherwise AddUnit succeeds and the failure arrives through the completion.
        m_Host.m_dDone.front()(c.code);
    }
    // The alert is shown through the event queue, so the test waits for it.
    ASSERT_TRUE(WaitUntil([this] { return !m_Services.m_vAlerts.empty(); }));
    ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
    // One alert with the fixed title, the code in its text and no extra buttons; nothing is saved
    // and the box stays clear.
    EXPECT_EQ(m_Services.m_vAlerts[0].title, QStringLiteral("Velmar"));
    EXPECT_EQ(m_Services.m_vAlerts[0].text, QString::fromUtf8(c.text));
    EXPECT_TRUE(m_Services.m_vAlerts[0].buttons.isEmpty());
    EXPECT_TRUE(m_Host.m_sSaved.empty());
    EXPECT_EQ(Box(0), Qt::Unchecked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectFailure,
    ::testing::Values(
        CONNECT_FAIL_CASE{"RefusedAtOnce", true, 0x80004005, "Connection error\nError code:0x80004005"},
        CONNECT_FAIL_CASE{"EchoUnanswered", false, 0x80000001, "Connection error\nError code:0x80000001"},
        CONNECT_FAIL_CASE{"ConnectionRefused", false, 0x8000006F, "Connection error\nError code:0x8000006F"}),
    [](const ::testing::TestParamInfo<CONNECT_FAIL_CASE>& info) { return std::string(info.param.name); });

TEST_F(ConnectBox, CancelledAttemptRaisesNoAlert)
{
    AddDevice(L"100001", L"KALO", 1);
    Tick(0, true);
    ASSERT_EQ(m_Host.m_dDone.size(), 1u);
    // VL_E_ABORT marks a cancelled attempt, which must not be reported as a connection error.
    m_Host.m_dDone.front()(VL_E_ABORT);
    Tick(0, false);  // posted alerts would be waiting in the queue by now
    // Waiting 50 ms lets any queued alert be shown before the check.
    WaitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(m_Services.m_vAlerts.empty());
}

TEST_F(ConnectBox, ClearingRemembersNothingEvenWhenNotConnected)
{
    AddDevice(L"100001", L"KALO", 1);
    // The serial is saved by hand, so the device is remembered without being connected.
    m_Host.m_sSaved.insert(L"100001");
    // Clearing the box forgets the serial and asks the host to remove the unit whether or not one
    // is connected.
    Tick(0, false);
    EXPECT_TRUE(m_Host.m_sSaved.empty());
    EXPECT_EQ(m_Host.m_vCalls, std::vector<std::string>{"RemoveUnit 100001"});
}

TEST_F(ConnectBox, CompletionAfterTheWindowIsGoneIsHarmless)
{
    AddDevice(L"100001", L"KALO", 1);
    Tick(0, true);
    ASSERT_EQ(m_Host.m_dDone.size(), 1u);
    // The list is destroyed while its connection attempt is still pending.
    m_pList.reset();
    // The late completion must raise no alert and save nothing.
    m_Host.m_dDone.front()(0x80000001);
    WaitUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_TRUE(m_Services.m_vAlerts.empty());
    EXPECT_TRUE(m_Host.m_sSaved.empty());
}

// --- Device table contents --------------------------------------------------------------------

TEST_F(DeviceListTable, SortingByUnitIdComparesNumbersAndSurvivesStatusChanges)
{
    AddDevice(L"A", L"KALO", 10);
    AddDevice(L"B", L"KALO", 9);
    SFakeUnit* pUnit = MakeNetUnit(L"KALO", 7);
    // Only C has a unit, and it starts initializing, so its status can change later.
    AddDevice(L"C", L"KALO", 100, pUnit, VL_STATUS_INITIALIZING);
    DeviceListModel* pModel = List().DevModel();
    auto order = [&] {
        QStringList ids;
        for (int r = 0; r < pModel->rowCount(); ++r)
            ids << Cell(pModel, r, QStringLiteral("UnitID"));
        return ids.join(QLatin1Char(','));
    };
    // Before any sort the rows follow the inventory order: A, B, C.
    EXPECT_EQ(order(), QStringLiteral("10,9,100")) << "unsorted rows keep the inventory's order";
    // Numbers are compared as numbers: as text "10" sorts before "9", so 9,10,100 shows numeric
    // order.
    pModel->sort(pModel->ColumnOf(QStringLiteral("UnitID")), Qt::AscendingOrder);
    EXPECT_EQ(order(), QStringLiteral("9,10,100"));
    pModel->sort(pModel->ColumnOf(QStringLiteral("UnitID")), Qt::DescendingOrder);
    EXPECT_EQ(order(), QStringLiteral("100,10,9"));

    // A status report updates C's cell but keeps the sorted order.
    m_Host.m_Invent.ReportStatus(L"C", VL_STATUS_READY);
    EXPECT_EQ(order(), QStringLiteral("100,10,9"));
    EXPECT_EQ(Cell(pModel, 0, QStringLiteral("Status")), QStringLiteral("Unit ready"));
    // A full publish of the inventory also keeps the order.
    m_Host.m_Invent.Publish();
    EXPECT_EQ(order(), QStringLiteral("100,10,9"));
}

TEST_F(DeviceListTable, ClickingTheUnitIdHeaderSortsTheDeviceTable)
{
    AddDevice(L"A", L"KALO", 10);
    AddDevice(L"B", L"KALO", 9);
    // The list is shown so the header has geometry to click.
    List().show();
    QHeaderView* pHeader = List().DeviceTable()->horizontalHeader();
    const int column = List().DevModel()->ColumnOf(QStringLiteral("UnitID"));
    // Clicks 4 pixels into the unit ID section, halfway down the header.
    QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {},
                      QPoint(pHeader->sectionViewportPosition(column) + 4, pHeader->height() / 2));
    // One click sorts ascending, so B, with unit ID 9, comes first.
    EXPECT_EQ(Cell(List().DevModel(), 0, QStringLiteral("SNumber")), QStringLiteral("B"));
}

TEST_F(DeviceListTable, SortedRowsLeadBackToTheirOwnDevice)
{
    SFakeUnit* pA = MakeNetUnit(L"KALO", 7);
    SFakeUnit* pB = MakeNetUnit(L"KALO", 7);
    AddDevice(L"A", L"KALO", 2, pA);
    AddDevice(L"B", L"KALO", 1, pB);
    DeviceListModel* pModel = List().DevModel();
    // After sorting, B is in row 0 although it was added second.
    pModel->sort(pModel->ColumnOf(QStringLiteral("UnitID")), Qt::AscendingOrder);
    ASSERT_EQ(Cell(pModel, 0, QStringLiteral("SNumber")), QStringLiteral("B"));
    // The edit of row 0 must reach B's unit, so sorted rows map back to their own device.
    pModel->setData(pModel->index(0, pModel->ColumnOf(QStringLiteral("UnitName"))), QStringLiteral("First"));
    EXPECT_TRUE(pA->pParams->m_vSetCalls.empty());
    EXPECT_EQ(pB->pParams->m_vSetCalls.size(), 1u);
}

TEST_F(DeviceListTable, ThunderboltDeviceShowsItsInterfaceName)
{
    SFakeUnit* pUnit = MakeNetUnit(L"KALO", 7);
    SDevInfo* pTb = AddDevice(L"TB1", L"KALO", 1, pUnit);
    pTb->tbName = L"Thunderbolt@TB1";
    // TB1 is connected with transport kind 2.
    m_Host.m_mConn[L"TB1"].nKind = 2;
    SDevInfo* pKnown = AddDevice(L"TB2", L"KALO", 2);
    pKnown->tbName = L"Thunderbolt@TB2";
    // TB2 has no connection but the host names it as a Thunderbolt device.
    m_Host.m_sThunderbolt.insert(L"TB2");
    SDevInfo* pNet = AddDevice(L"NET", L"KALO", 3);
    // NET has a Thunderbolt name too, but neither condition holds, so its cell shows the network
    // address.
    pNet->tbName = L"Thunderbolt@stale";
    DeviceListModel* pModel = List().DevModel();
    EXPECT_EQ(Cell(pModel, DeviceRow(L"TB1"), QStringLiteral("IPAdd")), QStringLiteral("Thunderbolt@TB1"));
    EXPECT_EQ(Cell(pModel, DeviceRow(L"TB2"), QStringLiteral("IPAdd")), QStringLiteral("Thunderbolt@TB2"));
    EXPECT_EQ(Cell(pModel, DeviceRow(L"NET"), QStringLiteral("IPAdd")), VlString2QString(pNet->address));
}

TEST_F(DeviceListTable, EmptyInventoryGivesEmptyTables)
{
    // With nothing in the inventory every table is empty and the list still counts as loaded.
    EXPECT_EQ(List().SerModel()->rowCount(), 0);
    EXPECT_EQ(List().DevModel()->rowCount(), 0);
    EXPECT_EQ(List().UnitModel()->rowCount(), 0);
    EXPECT_TRUE(List().IsLoaded());
}

TEST_F(DeviceListTable, RowsShowInventoryTexts)
{
    // Port ttyS1 has a ready unit; ttyS2 has none; the device has no unit.
    SFakeUnit* pSerial = MakeSerialUnit(2, 7);
    AddPort(L"/dev/ttyS1", pSerial, VL_STATUS_READY);
    AddPort(L"/dev/ttyS2");
    AddDevice(L"100001", L"KALO", 5);
    DeviceListModel* pSer = List().SerModel();
    ASSERT_EQ(pSer->rowCount(), 2);
    // The port cell shows the port description, the text after the last '/'.
    EXPECT_EQ(Cell(pSer, 0, QStringLiteral("SerPort")), QStringLiteral("ttyS1"));
    // The Connect value is "1" for a port with a unit and "0" for one without.
    EXPECT_EQ(pSer->Value(0, QStringLiteral("Connect")).toString(), QStringLiteral("1"));
    EXPECT_EQ(Cell(pSer, 0, QStringLiteral("Status")), QStringLiteral("Unit ready"));
    EXPECT_EQ(Cell(pSer, 0, QStringLiteral("UnitType")), QStringLiteral("TARVO"));
    EXPECT_EQ(Cell(pSer, 0, QStringLiteral("UnitID")), QStringLiteral("3"));
    EXPECT_EQ(Cell(pSer, 0, QStringLiteral("SNumber")), QStringLiteral("T-0042"));
    EXPECT_EQ(pSer->Value(1, QStringLiteral("Connect")).toString(), QStringLiteral("0"));
    // A port without a unit shows "-" for status and an empty unit type.
    EXPECT_EQ(Cell(pSer, 1, QStringLiteral("Status")), QStringLiteral("-"));
    EXPECT_EQ(Cell(pSer, 1, QStringLiteral("UnitType")), QString());
    DeviceListModel* pDev = List().DevModel();
    EXPECT_EQ(Cell(pDev, 0, QStringLiteral("Status")), QStringLiteral("-"));
    // A device with no unit shows "-" for status and hardware, but the type and unit ID come from
    // discovery.
    EXPECT_EQ(Cell(pDev, 0, QStringLiteral("HWStat")), QStringLiteral("-"));
    EXPECT_EQ(Cell(pDev, 0, QStringLiteral("UnitType")), QStringLiteral("KALO"));
    EXPECT_EQ(pDev->Value(0, QStringLiteral("UnitID")).toInt(), 5);
}

TEST(DeviceListStatusText, EveryStatusHasItsTextAndLaterOnesADash)
{
    // Statuses 0 to 10 each have a text; 11 and any higher value, up to 0xFFFFFFFF, show "-".
    const std::vector<std::pair<VL_STATUS, const char*>> cases = {
        {0, "Port closed"},         {1, "Port unavailable"},
        {2, "Port open"},           {3, "No Unit found"},
        {4, "Unit initializing"},   {5, "Initialization error"},
        {6, "Unit not responding"}, {7, "Unit restarting"},
        {8, "Unit ready"},          {9, "Invalid unit/config."},
        {10, "Recovery mode"},      {11, "-"},
        {0xFFFFFFFF, "-"}};
    for (const auto& [status, text] : cases)
        EXPECT_EQ(DeviceList::StatusText(status), QString::fromUtf8(text)) << status;
}

// --- Unit information table -------------------------------------------------------------------

TEST_F(DeviceListTable, SelectedDeviceListsItsPresentModules)
{
    SFakeUnit* pUnit = MakeNetUnit(L"KALO", 7);
    CFakeVlParams& p = *pUnit->pParams;
    // Positions 0 and 9 get descriptions; 9 also gets type, serial and firmware texts.
    p.AddUnitText(kPidModuleDescription, 0, L"Main board");
    p.AddUnitText(kPidModuleDescription, 9, L"MADI card");
    p.AddUnitText(kPidModuleType, 9, L"1234567");
    p.AddUnitText(kPidModuleSerialNumber, 9, L"C-99");
    p.AddUnitText(kPidModuleSwVersion, 9, L"2.1.0.4");
    // Status 1 shows "OK" and 2 shows "Error"; position 3 stays at 0, the empty value.
    p.Store(p.IndexOf(kPidModuleHwStatus, 0), 1);
    p.Store(p.IndexOf(kPidModuleHwStatus, 9), 2);
    p.Store(p.IndexOf(kPidModuleHwStatus, 3), 0.0f);  // empty position
    // The second device has no unit, so selecting it must empty the table.
    AddDevice(L"100001", L"KALO", 1, pUnit);
    AddDevice(L"100002", L"KALO", 2);
    List().SelectRow(DeviceListModel::TABLE_DEVICE, DeviceRow(L"100001"));
    DeviceListModel* pInfo = List().UnitModel();
    // Only positions 0 and 9 have a description and a nonzero status, so there are two rows.
    ASSERT_EQ(pInfo->rowCount(), 2);
    EXPECT_EQ(Cell(pInfo, 0, QStringLiteral("Item")), QStringLiteral("Main board"));
    // Position 0 shows no slot, while position 9 shows slot 3.
    EXPECT_EQ(Cell(pInfo, 0, QStringLiteral("Slot")), QString());
    EXPECT_EQ(Cell(pInfo, 0, QStringLiteral("Status")), QStringLiteral("OK"));
    EXPECT_EQ(Cell(pInfo, 1, QStringLiteral("Item")), QStringLiteral("MADI card"));
    EXPECT_EQ(Cell(pInfo, 1, QStringLiteral("Slot")), QStringLiteral("3"));
    EXPECT_EQ(Cell(pInfo, 1, QStringLiteral("Status")), QStringLiteral("Error"));
    EXPECT_EQ(Cell(pInfo, 1, QStringLiteral("TypeVer")), QStringLiteral("1234567"));
    EXPECT_EQ(Cell(pInfo, 1, QStringLiteral("SNumber")), QStringLiteral("C-99"));
    EXPECT_EQ(Cell(pInfo, 1, QStringLiteral("FWVer")), QStringLiteral("2.1.0.4"));

    // A device that is not connected has none; a negative row clears.
    List().SelectRow(DeviceListModel::TABLE_DEVICE, DeviceRow(L"100002"));
    EXPECT_EQ(pInfo->rowCount(), 0);
}

class CPropsParams : public CFakeVlParams {
public:
    using CFakeVlParams::CFakeVlParams;
    // Returns the entries of m_vProps as the unit's property list; the pointer refers into the
    // vector, so it stays valid only while the vector is unchanged.
    bool GetGuiProperties(uint32_t* count, PROP_STRUCT** props) override
    {
        *count = static_cast<uint32_t>(m_vProps.size());
        *props = m_vProps.data();
        return true;
    }
    std::vector<PROP_STRUCT> m_vProps;
};

TEST_F(DeviceListTable, SelectedSerialUnitListsItsModulesAndDeselectsDevices)
{
    auto pUnit = std::make_unique<SFakeUnit>();
    auto pParams = std::make_unique<CPropsParams>();
    // The 3 and 7 of the first entry show as firmware "3.07" and the 10 and 25 of the second as
    // "10.25", the minor part in two digits; 0x0B and 0xA2 show as type.
    pParams->m_vProps = {{0, 0x0B, 0, 3, 7, "Processor", 0}, {12, 0xA2, 0, 10, 25, "DA module", 0}};
    pUnit->info.pGuiParams = pParams.get();
    pUnit->info.pVlParams = pParams.get();
    pUnit->info.nLinkState = 7;
    pUnit->pParams = std::move(pParams);
    // The port takes the unit's address before the unit moves into m_vUnits; the address stays
    // valid because only the unique_ptr moves.
    AddPort(L"/dev/ttyS0", pUnit.get());
    m_vUnits.push_back(std::move(pUnit));
    SFakeUnit* pNet = MakeNetUnit(L"KALO", 7);
    // Only position 0 of the network unit has a status, so its table has one row.
    pNet->pParams->Store(pNet->pParams->IndexOf(kPidModuleHwStatus, 0), 1);
    AddDevice(L"100001", L"KALO", 1, pNet);

    List().SelectRow(DeviceListModel::TABLE_DEVICE, 0);
    EXPECT_EQ(List().UnitModel()->rowCount(), 1);
    // Selecting a serial row clears the device table's selection and switches the unit table to
    // the port's unit.
    List().SelectRow(DeviceListModel::TABLE_SERIAL, 0);
    EXPECT_FALSE(List().DeviceTable()->selectionModel()->hasSelection());
    DeviceListModel* pInfo = List().UnitModel();
    ASSERT_EQ(pInfo->rowCount(), 2);
    EXPECT_EQ(Cell(pInfo, 0, QStringLiteral("Item")), QStringLiteral("Processor"));
    EXPECT_EQ(Cell(pInfo, 0, QStringLiteral("TypeVer")), QStringLiteral("0x0B"));
    EXPECT_EQ(Cell(pInfo, 0, QStringLiteral("FWVer")), QStringLiteral("3.07"));
    EXPECT_EQ(Cell(pInfo, 1, QStringLiteral("TypeVer")), QStringLiteral("0xA2"));
    EXPECT_EQ(Cell(pInfo, 1, QStringLiteral("FWVer")), QStringLiteral("10.25"));
    // Serial modules show no slot, even for an entry whose first value is 12.
    EXPECT_EQ(Cell(pInfo, 1, QStringLiteral("Slot")), QString());
}

// --- Lifecycle and refresh --------------------------------------------------------------------

TEST_F(DeviceListTable, HidingReleasesTheListenersAndStopsFollowing)
{
    AddDevice(L"100001", L"KALO", 1);
    List().show();
    // Showing the list registers one inventory listener and one parameter listener.
    EXPECT_EQ(m_Host.m_Invent.m_Callbacks.Count(), 1u);
    EXPECT_EQ(m_Host.m_Invent.m_ParamCallbacks.Count(), 1u);
    List().hide();
    // Hiding removes both.
    EXPECT_EQ(m_Host.m_Invent.m_Callbacks.Count(), 0u);
    EXPECT_EQ(m_Host.m_Invent.m_ParamCallbacks.Count(), 0u);
    AddDevice(L"100002", L"KALO", 2);
    m_Host.m_Invent.Publish();
    // While hidden, the new device and the publish go unseen.
    EXPECT_EQ(List().DevModel()->rowCount(), 1);
    List().show();
    // Showing again reloads the inventory, so the device added while hidden appears, and one
    // listener is registered again.
    EXPECT_EQ(List().DevModel()->rowCount(), 2);
    EXPECT_EQ(m_Host.m_Invent.m_Callbacks.Count(), 1u);
}

TEST_F(DeviceListTable, ListenersAreLeftAloneWhenTheMainWindowIsGone)
{
    List();
    // With no main window the host hands out no inventory, so the list cannot reach it.
    m_Host.m_bMainWindow = false;
    m_pList.reset();
    // The listener therefore stays registered after the list is destroyed.
    EXPECT_EQ(m_Host.m_Invent.m_Callbacks.Count(), 1u);
}

TEST_F(DeviceListTable, RefreshStartsDiscoveryOnlyWithMainWindow)
{
    // Refresh asks the host to start discovery only while the main window exists.
    List().RefreshAct();
    EXPECT_EQ(m_Host.m_nDiscoveries, 1);
    m_Host.m_bMainWindow = false;
    List().RefreshAct();
    EXPECT_EQ(m_Host.m_nDiscoveries, 1);
}

TEST_F(DeviceListTable, StatusChangeClosesTheDevicesNetworkDialogAndTellsFirmwareDialog)
{
    SFakeUnit* pUnit = MakeNetUnit(L"KALO", 7);
    AddDevice(L"100001", L"KALO", 1, pUnit);
    AddDevice(L"100002", L"KALO", 2, MakeNetUnit(L"KALO", 7));
    std::vector<VL_STATUS> vFirmwareStatus;
    QPointer<QWidget> pNet;
    // The network dialog deletes itself when closed, which clears the QPointer.
    m_Hooks.fnOpenNetworkSettings = [&pNet](QWidget*, const std::wstring&) {
        pNet = new QWidget();
        pNet->setAttribute(Qt::WA_DeleteOnClose);
        pNet->show();
        return pNet.data();
    };
    auto pFirmware = std::make_unique<QWidget>();
    // The firmware dialog is owned by the test, so only its status hook is watched.
    m_Hooks.fnOpenFirmwareUpdate = [&pFirmware](QWidget*, const std::wstring&) { return pFirmware.get(); };
    m_Hooks.fnFirmwareStatus = [&vFirmwareStatus](QWidget*, VL_STATUS s) { vFirmwareStatus.push_back(s); };
    // Builds the context menu for 100001, so the triggered actions act on that device.
    Menu(DeviceListModel::TABLE_DEVICE, DeviceRow(L"100001"));
    ASSERT_TRUE(Trigger(QStringLiteral("Network Settings")));
    ASSERT_TRUE(Trigger(QStringLiteral("Firmware Update\u2026")));
    ASSERT_TRUE(pNet);
    // A status change of another device leaves the dialog open and sends no firmware notice.
    m_Host.m_Invent.ReportStatus(L"100002", VL_STATUS_RESTARTING);
    EXPECT_TRUE(pNet && pNet->isVisible()) << "another device's status closed it";
    EXPECT_TRUE(vFirmwareStatus.empty());
    m_Host.m_Invent.ReportStatus(L"100001", VL_STATUS_RESTARTING);
    // The dialog closes through the event queue, so the test waits for its deletion.
    EXPECT_TRUE(WaitUntil([&pNet] { return pNet.isNull(); }));
    // The list no longer holds the closed dialog, and the firmware hook heard the new status once.
    EXPECT_EQ(List().NetworkSettingsDialog(), nullptr);
    EXPECT_EQ(vFirmwareStatus, std::vector<VL_STATUS>{VL_STATUS_RESTARTING});
}

TEST_F(DeviceListTable, NetworkDialogHearsItsDevicesParameters)
{
    SFakeUnit* pUnit = MakeNetUnit(L"KALO", 7);
    SDevInfo* pDevice = AddDevice(L"100001", L"KALO", 1, pUnit);
    std::vector<uint32_t> vHeard;
    auto pDialog = std::make_unique<QWidget>();
    m_Hooks.fnOpenNetworkSettings = [&pDialog](QWidget*, const std::wstring&) { return pDialog.get(); };
    m_Hooks.fnNetworkParamChanged = [&vHeard](QWidget*, uint32_t, uint32_t index, float, std::wstring*) {
        vHeard.push_back(index);
    };
    Menu(DeviceListModel::TABLE_DEVICE, 0);
    ASSERT_TRUE(Trigger(QStringLiteral("Network Settings")));
    // A parameter report for the device reaches the open network dialog's hook with its index.
    m_Host.m_Invent.ReportParam(nullptr, pDevice, 0, 2, 1.0f, nullptr);
    EXPECT_EQ(vHeard, std::vector<uint32_t>{2});
    // An index the unit does not have is refused before anyone hears it.
    EXPECT_EQ(List().InvParamChanged(nullptr, pDevice, 0, 100000, 0.0f, nullptr), PR_BAD_INDEX);
    EXPECT_EQ(List().InvParamChanged(nullptr, nullptr, 0, 2, 0.0f, nullptr), PR_BAD_INDEX);
    EXPECT_EQ(vHeard.size(), 1u);
}

TEST_F(DeviceListTable, OpensWideEnoughForEveryColumnOfItsTables)
{
    // Three units, one of them not responding: the widest status text.
    AddDevice(L"100001", L"KALO", 1, MakeNetUnit(L"KALO", 1));
    // Only this device is listed as not responding.
    AddDevice(L"100002", L"KALO", 2, MakeNetUnit(L"KALO", 1), VL_STATUS_NOT_RESPONDING);
    AddDevice(L"100003", L"KALO", 3, MakeNetUnit(L"KALO", 1));
    List().show();
    // Runs pending layout before sizes are read.
    QApplication::processEvents();
    ASSERT_EQ(Cell(List().DevModel(), DeviceRow(L"100002"), QStringLiteral("Status")),
              QStringLiteral("Unit not responding"));
    // Every table must fit all its columns without cutting text.
    for (QTableView* pTable : {List().SerialList(), List().DeviceTable(), List().UnitInfoTable()}) {
        const std::string name = pTable->objectName().toStdString();
        // A scroll bar only when the screen is too narrow for the columns.
        if (List().width() < List().screen()->availableGeometry().width()) {
            EXPECT_FALSE(pTable->horizontalScrollBar()->isVisible()) << name;
        }
        QHeaderView* pHeader = pTable->horizontalHeader();
        const QAbstractItemView* pView = pTable;
        for (int c = 0; c < pHeader->count(); ++c) {
            // Neither the title nor any cell is cut: each column is at least as wide as both want.
            EXPECT_GE(pHeader->sectionSize(c), pHeader->sectionSizeHint(c)) << name << " column " << c;
            // Each column is at least as wide as the widest cell in it.
            EXPECT_GE(pHeader->sectionSize(c), pView->sizeHintForColumn(c)) << name << " column " << c;
        }
    }
}

}  // namespace

namespace {

// Rows of a table the user sees whole.
int WholeRowsShown(QTableView* pTable)
{
    // Counts rows whose rectangle lies fully inside the viewport, so a row cut at the edge is not
    // counted.
    int n = 0;
    const QRect shown = pTable->viewport()->rect();
    for (int r = 0; r < pTable->model()->rowCount(); ++r)
        n += shown.contains(pTable->visualRect(pTable->model()->index(r, 0))) ? 1 : 0;
    return n;
}

// Sixteen units and no serial port: the height goes to the rows there are, the window grows
// for them as far as the screen lets it, and the user can still make it smaller or larger.
TEST_F(DeviceListTable, SixteenDevicesNoSerialPort_TheDeviceTableGetsTheHeight)
{
    // Serials 100010 to 100025, unit IDs 1 to 16.
    for (int i = 0; i < 16; ++i)
        AddDevice(L"1000" + std::to_wstring(10 + i), L"KALO", i + 1, MakeNetUnit(L"KALO", 1));
    List().show();
    QApplication::processEvents();
    ASSERT_EQ(List().DevModel()->rowCount(), 16);
    const int nScreen = List().screen()->availableGeometry().height();
    const int nShown = WholeRowsShown(List().DeviceTable());
    // Either all 16 rows show, or the window is as tall as the screen, with 2 pixels of slack.
    EXPECT_TRUE(nShown == 16 || List().frameGeometry().height() >= nScreen - 2)
        << nShown << " of 16 rows in a window " << List().height() << " high on a screen of " << nScreen;
    // The serial table is not empty room: at most its header and one row high.
    QTableView* pSerial = List().SerialList();
    // Height of a header, one row and both frame edges.
    const int nOneRow = pSerial->horizontalHeader()->height() +
                        pSerial->verticalHeader()->defaultSectionSize() + 2 * pSerial->frameWidth();
    EXPECT_LE(pSerial->height(), nOneRow + 2);
    // The device table takes most of the height.
    EXPECT_GT(List().DeviceTable()->height(), 3 * pSerial->height());

    // The user resizes the window: the device table follows.
    const int nTable = List().DeviceTable()->height();
    // Shrinking the window by 150 pixels must shrink the device table and still leave at least
    // three whole rows.
    List().resize(List().width(), List().height() - 150);
    QApplication::processEvents();
    EXPECT_LT(List().DeviceTable()->height(), nTable);
    EXPECT_GE(WholeRowsShown(List().DeviceTable()), 3);
}

}  // namespace
