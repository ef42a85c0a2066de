// The routing-preset editor window over a recording fake unit with 32 presets: the unit
// pop-up, the preset list and its menu, drag reordering, channel counts, and which refresh each
// change of the unit causes. Driven with real clicks, menus and key presses.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <cstring>
#include <limits>

#include "app/ui/rtpreset/RtPreParams.h"
#include "app/ui/rtpreset/RtPreTableModel.h"
#include "shared/VlAppIds.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/PlaceholderInk.h"
#include "tests/support/WaitUntil.h"
#include "tests/ui_rtpreset/RtPreFixture.h"

namespace {

// Adds preset builders, drag and write helpers to the shared fixture. Each test stores presets on
// m_Unit before Open, so the window reads them from its first refresh; tests that store afterwards
// call Publish or let the unit report.
class RtPreWindow : public RtPreWindowFixture {
protected:
    // Presets 0 .. count - 1 with orders 1 .. count, named "P<n>".
    void Presets(uint32_t count, float channels = 1.0f)
    {
        // Order n + 1 makes list order equal preset number, e.g. Presets(4) lists {0, 1, 2, 3}.
        // Enable is 0, so each preset stays listed only because its name is not empty
        // (ListsPresetsInUseByOrderThenNumber frees an inactive preset whose name is cleared).
        for (uint32_t n = 0; n < count; ++n)
            StorePreset(m_Unit, n, L"P" + std::to_wstring(n), 0.0f, static_cast<float>(n + 1), channels);
    }
    void OpenOnUnit()
    {
        // Listed as the first unit, m_Unit gets ID 1 and serial SN1, the ones the pop-up text is
        // checked against.
        ListUnit(m_Unit, L"SN1");
        Open();
    }
    // The orders written with the editor's own handle, as (preset, order).
    std::vector<std::pair<uint32_t, float>> OrderWrites()
    {
        std::vector<std::pair<uint32_t, float>> v;
        // Writes decodes every recorded set call; keeping only the order id leaves (channel,
        // value), where the order row's channel is the preset number.
        for (const SWrite& w : Writes(m_Unit)) {
            if (w.id != kPidPresetSort)
                continue;
            // Checked per write: every order write must come through the window's own multiplexer
            // handle, not another caller's.
            EXPECT_EQ(w.handle, m_pWin->Multiplexer()->GetHandle());
            v.emplace_back(w.channel, w.value);
        }
        return v;
    }
    std::vector<QString> PresetNames() const
    {
        std::vector<QString> v;
        for (const auto& row : m_pWin->PresetModel()->Rows())
            v.push_back(row.value(QStringLiteral("Preset")).toString());
        return v;
    }
    // A drag of the preset table's row `from` over the gap above row `gap` (the rows' count:
    // below the last); returns whether the table took it and drops it when bDrop.
    bool DragRow(int from, int gap, bool bDrop, QMimeData* pData = nullptr)
    {
        // The model's own mime data for column 1 of the dragged row is used unless the caller
        // passes bytes to test; either way pOwned deletes it here.
        QTableView* pTable = m_pWin->PresetTable();
        std::unique_ptr<QMimeData> pOwned(
            pData ? pData : pTable->model()->mimeData({pTable->model()->index(from, 1)}));
        // The model returns null when dragging is not allowed (no order capability), so there is
        // nothing to drag.
        if (!pOwned)
            return false;
        const int rows = pTable->model()->rowCount();
        // A point 10 px in and 1 px below the top edge of row `gap` falls in the gap above it; gap
        // == rows uses the empty area 6 px under the last row.
        const QPoint pos = gap < rows
                               ? pTable->visualRect(pTable->model()->index(gap, 1)).topLeft() + QPoint(10, 1)
                               : BelowRows(pTable);
        QDragEnterEvent enter(pos, Qt::CopyAction, pOwned.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pTable->viewport(), &enter);
        QDragMoveEvent move(pos, Qt::CopyAction, pOwned.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pTable->viewport(), &move);
        // Acceptance is read from the move event, which is where the view decides whether this
        // position may take a drop.
        const bool bAccepted = move.isAccepted();
        // Without bDrop the test sees only whether the drop would be taken, and the unit is not
        // written.
        if (bDrop) {
            QDropEvent drop(QPointF(pos), Qt::CopyAction, pOwned.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(pTable->viewport(), &drop);
        }
        return bAccepted;
    }
};

TEST_F(RtPreWindow, OffersReadyConnectedUnitsThatHavePresets)
{
    CFakeVlParams noPresets;
    // SN2 has only a unit-id row and no presets, SN3 is listed with link state 3 and SN4 as not
    // connected; of the four, only SN1 should be offered.
    noPresets.AddUnitRow(kPidUnitId, 0, 1);
    CFakeVlParams initialising, offline;
    AddRoutingPresets(initialising, 1);
    AddRoutingPresets(offline, 1);
    ListUnit(m_Unit, L"SN1");
    ListUnit(noPresets, L"SN2");
    ListUnit(initialising, L"SN3", 3);
    ListUnit(offline, L"SN4", 7, false);
    Open();
    ASSERT_EQ(m_pWin->Devices().size(), 1u);
    // Label is the unit name ("Unit " + serial from ListUnit), its inventory ID and its serial.
    EXPECT_EQ(m_pWin->DeviceSelector()->itemText(0), QStringLiteral("Unit SN1, ID: 1, SN: SN1"));
    // The one unit offered is chosen at once.
    EXPECT_EQ(m_pWin->SelectedParams(), &m_Unit);

    // The chosen unit drops out of ready: nothing is chosen and the tables empty.
    StorePreset(m_Unit, 0, L"P0", 1.0f, 1.0f, 4.0f);
    // Publish makes the window re-read the unit, so clicking preset 0 shows its 4 channels as 4
    // set rows.
    m_Host.m_Invent.Publish();
    ClickPreset(0);
    EXPECT_EQ(m_pWin->SetModel()->rowCount(), 4);
    // With both the link state and the status changed, all three tables must empty and the
    // selector must disable, as no unit is left to choose.
    m_vUnitInfos[0]->nLinkState = 0x10007;
    m_Host.m_Invent.ReportStatus(L"SN1", VL_STATUS_NOT_RESPONDING);
    EXPECT_EQ(m_pWin->SelectedParams(), nullptr);
    EXPECT_FALSE(m_pWin->DeviceSelector()->isEnabled());
    EXPECT_EQ(m_pWin->PresetModel()->rowCount(), 0);
    EXPECT_EQ(m_pWin->SetModel()->rowCount(), 0);
    EXPECT_EQ(m_pWin->TriggerModel()->rowCount(), 0);
}

// With several units the first one is chosen and shown; with none that has presets the pop-up
// says why it is empty.
TEST_F(RtPreWindow, ChoosesTheFirstOfSeveralUnits)
{
    CFakeVlParams second;
    // m_Unit already has 32 preset slots from SetUp; the second unit gets the same so both
    // qualify.
    AddRoutingPresets(second, 32);
    StorePreset(m_Unit, 0, L"First", 1.0f, 1.0f);
    StorePreset(second, 0, L"Second", 1.0f, 1.0f);
    ListUnit(m_Unit, L"SN1");
    ListUnit(second, L"SN2");
    Open();
    ASSERT_EQ(m_pWin->Devices().size(), 2u);
    EXPECT_EQ(m_pWin->DeviceSelector()->currentIndex(), 0);
    EXPECT_EQ(m_pWin->SelectedParams(), &m_Unit);
    EXPECT_EQ(m_pWin->PresetModel()->Value(0, QStringLiteral("Preset")).toString(), QStringLiteral("First"));
    // The user's choice survives inventory changes.
    m_pWin->DeviceSelector()->setCurrentIndex(1);
    m_Host.m_Invent.Publish();
    EXPECT_EQ(m_pWin->SelectedParams(), &second);
    // Units are present, so no placeholder explains an empty pop-up.
    EXPECT_TRUE(m_pWin->DeviceSelector()->placeholderText().isEmpty());
    // The window holds the chosen unit's callback: it closes before that unit goes.
    m_pWin.reset();
}

TEST_F(RtPreWindow, SaysThatNoConnectedUnitHasPresets)
{
    CFakeVlParams noPresets;
    noPresets.AddUnitRow(kPidUnitId, 0, 1);
    ListUnit(noPresets, L"SN3");
    Open();
    // No unit qualifies: the selector is disabled and its placeholder gives the reason.
    EXPECT_TRUE(m_pWin->Devices().empty());
    EXPECT_FALSE(m_pWin->DeviceSelector()->isEnabled());
    EXPECT_EQ(m_pWin->DeviceSelector()->placeholderText(),
              QStringLiteral("No connected unit has routing presets"));
    // A fixed size keeps the screenshot and the combo's pixel area stable between runs.
    m_pWin->resize(700, 400);
    const QImage shot = m_pWin->grab().toImage();
    QDir().mkpath(QStringLiteral(VELMAR_SCREENSHOT_DIR));
    ASSERT_TRUE(shot.save(QStringLiteral(VELMAR_SCREENSHOT_DIR "/rtpreset-no-units.png")));
    // The pop-up shows the text: dark text pixels inside it.
    QComboBox* pCombo = m_pWin->DeviceSelector();
    // mapTo gives the combo's position in window coordinates, which are the coordinates of the
    // grabbed image.
    const QRect area(pCombo->mapTo(m_pWin.get(), QPoint(0, 0)), pCombo->size());
    int dark = 0;
    // Only the left half of the combo is scanned; more than 30 pixels with lightness under 140
    // count as drawn text.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x < area.left() + area.width() / 2; ++x)
            if (shot.pixelColor(x, y).lightness() < 140)
                ++dark;
    EXPECT_GT(dark, 30) << "the pop-up shows nothing";
}

// Every action sits in a context menu: each table says under its rows where they are, or what
// comes first, as the profile editor's lists do.
TEST_F(RtPreWindow, EachTableSaysWhereItsActionsAre)
{
    using T = RoutingPresetsViewController;
    // Defaulted == lets the three placeholders be compared in one expectation.
    struct LINES {
        QString presets, sets, triggers;
        bool operator==(const LINES&) const = default;
    };
    auto lines = [&] {
        return LINES{m_pWin->Placeholder(T::TABLE_PRESETS), m_pWin->Placeholder(T::TABLE_SETS),
                     m_pWin->Placeholder(T::TABLE_TRIGGERS)};
    };
    const QString choose = QStringLiteral("Choose a preset above");
    OpenOnUnit();
    // Without presets only the preset table has a hint; the set and trigger tables stay blank.
    EXPECT_EQ(lines(), (LINES{QStringLiteral("Right-click to add a preset"), QString(), QString()}));
    EXPECT_GT(InkUnderTheRows(m_pWin->PresetTable()), 20);
    QDir().mkpath(QStringLiteral(VELMAR_SCREENSHOT_DIR));
    EXPECT_TRUE(
        m_pWin->grab().toImage().save(QStringLiteral(VELMAR_SCREENSHOT_DIR "/rtpreset-no-presets.png")));

    // An added preset is selected, with one channel.
    ContextMenuAt(m_pWin->PresetTable(), BelowRows(m_pWin->PresetTable()), {"Add Preset"});
    ASSERT_EQ(m_pWin->getSelectedPresetIndex(), 0);
    ASSERT_EQ(m_pWin->SetModel()->rowCount(), 1);
    EXPECT_EQ(lines(),
              (LINES{QString(), QStringLiteral("Right-click a cell to choose its channel"), QString()}));
    EXPECT_EQ(InkUnderTheRows(m_pWin->PresetTable()), 0);
    EXPECT_GT(InkUnderTheRows(m_pWin->SetTable()), 20);
    EXPECT_TRUE(
        m_pWin->grab().toImage().save(QStringLiteral(VELMAR_SCREENSHOT_DIR "/rtpreset-preset-lines.png")));

    // Presets but none chosen: the other two tables say so. A preset without channels says
    // where its count is set.
    m_pWin.reset();
    StorePreset(m_Unit, 1, L"Empty", 0.0f, 2.0f, 0.0f);
    Open();
    ASSERT_EQ(Listed(), (std::vector<uint32_t>{0, 1}));
    // Presets exist but none is selected, so the set and trigger tables both point back to the
    // preset table.
    EXPECT_EQ(lines(), (LINES{QString(), choose, choose}));
    EXPECT_GT(InkUnderTheRows(m_pWin->TriggerTable()), 20);
    ClickPreset(1);
    // Preset 1 has 0 channels, so its set table has no cells and the hint points to the channel
    // count instead.
    EXPECT_EQ(lines(), (LINES{QString(), QStringLiteral("Right-click the preset to set its channel count"),
                              QString()}));
    ClickPreset(0);
    EXPECT_EQ(lines(),
              (LINES{QString(), QStringLiteral("Right-click a cell to choose its channel"), QString()}));
}

TEST_F(RtPreWindow, ListsPresetsInUseByOrderThenNumber)
{
    // Orders 2, 1, 1 with preset 3 free: preset 1 and 2 tie on order 1 and go by number, giving
    // {1, 2, 0}.
    StorePreset(m_Unit, 0, L"Zero", 0.0f, 2.0f);
    StorePreset(m_Unit, 1, L"One", 0.0f, 1.0f);
    StorePreset(m_Unit, 2, L"", 1.0f, 1.0f);  // no name, but enabled
    StorePreset(m_Unit, 3, L"", 0.0f, 0.0f);  // free
    OpenOnUnit();
    EXPECT_EQ(Listed(), (std::vector<uint32_t>{1, 2, 0}));
    // Row 1 is preset 2, the only enabled one.
    EXPECT_EQ(m_pWin->PresetModel()->Value(1, QStringLiteral("Active")).toString(), QStringLiteral("1"));
    EXPECT_EQ(m_pWin->PresetModel()->Value(0, QStringLiteral("Channels")).toString(), QStringLiteral("1"));

    // Clearing the name of an inactive preset frees it.
    m_Unit.UnitReportsText(IndexOf(kPidPresetName, 1), L"");
    EXPECT_EQ(Listed(), (std::vector<uint32_t>{2, 0}));
}

TEST_F(RtPreWindow, AddPresetTakesTheLowestFreeNumberAndListsItLast)
{
    // Numbers 0, 1 and 3 are used, so 2 is the lowest free one; orders 3, 1, 1 list {1, 3, 0}.
    StorePreset(m_Unit, 0, L"A", 0.0f, 3.0f);
    StorePreset(m_Unit, 1, L"B", 0.0f, 1.0f);
    StorePreset(m_Unit, 3, L"C", 0.0f, 1.0f);
    OpenOnUnit();
    ASSERT_EQ(Listed(), (std::vector<uint32_t>{1, 3, 0}));
    const auto menu = ContextMenuAt(m_pWin->PresetTable(), BelowRows(m_pWin->PresetTable()), {"Add Preset"});
    EXPECT_EQ(Titles(menu), std::vector<QString>{"Add Preset"});  // no row: no row items
    EXPECT_EQ(Listed(), (std::vector<uint32_t>{1, 3, 0, 2}));
    EXPECT_EQ(PresetNames().back(), QStringLiteral("Preset 3"));
    // The list is renumbered first, then the new preset placed after it.
    const std::vector<std::pair<uint32_t, float>> orders = {{1, 1}, {3, 2}, {0, 3}, {2, 4}};
    // Existing presets get orders 1..3 in list order, then the new preset 2 gets 4.
    EXPECT_EQ(OrderWrites(), orders);
    // The new preset is selected, so its trigger table fills at once.
    EXPECT_EQ(m_pWin->getSelectedPresetIndex(), 2);
    EXPECT_EQ(m_pWin->TriggerModel()->rowCount(), 6);
}

TEST_F(RtPreWindow, ThirtyTwoPresetsDisableAddPreset)
{
    // All 32 slots are used, so no free number is left for Add Preset.
    Presets(32);
    OpenOnUnit();
    const auto menu =
        ContextMenuAt(m_pWin->PresetTable(), CellPoint(m_pWin->PresetTable(), 4, 1), {"Add Preset"});
    const SMenuItem* pAdd = FindItem(menu, "Add Preset");
    ASSERT_NE(pAdd, nullptr);
    EXPECT_FALSE(pAdd->enabled);
    // Opening and showing the menu must not write the unit.
    EXPECT_TRUE(m_Unit.m_vSetCalls.empty());
    // "-" marks separators, as Snapshot records them.
    EXPECT_EQ(Titles(menu),
              (std::vector<QString>{"Rename", "Set Channel Count", "Remove Preset", "-", "Add Preset", "-",
                                    "Move up", "Move down", "-", "Move to top", "Move to bottom"}));
}

TEST_F(RtPreWindow, MenuMovesRewriteTheOrders)
{
    struct {
        int row;
        const char* item;
        std::vector<uint32_t> listed;
    } const aCases[] = {
        {2, "Move up", {0, 2, 1, 3}},        {1, "Move down", {0, 2, 1, 3}}, {3, "Move to top", {3, 0, 1, 2}},
        {0, "Move to bottom", {1, 2, 3, 0}}, {0, "Move up", {0, 1, 2, 3}},  // disabled on the first row
    };
    // Each case starts over: presets are restored, the window closed, the inventory cleared so
    // OpenOnUnit can list the unit again, and earlier writes dropped.
    for (const auto& c : aCases) {
        Presets(4);
        OpenOnUnit();
        // Move up on row 0 is disabled, and ContextMenuAt does not click disabled items, so that
        // case leaves the list as it was.
        ContextMenuAt(m_pWin->PresetTable(), CellPoint(m_pWin->PresetTable(), c.row, 1), {c.item});
        EXPECT_EQ(Listed(), c.listed) << c.row << " " << c.item;
        m_pWin.reset();
        m_Host.m_Invent.ClearDevices();
        m_Unit.m_vSetCalls.clear();
    }
}

TEST_F(RtPreWindow, MovingRowZeroOfFourToRowTwoWritesTheOrders)
{
    Presets(4);
    OpenOnUnit();
    // Dropping preset 0 above row 3 places it after presets 1 and 2.
    EXPECT_TRUE(DragRow(0, 3, true));
    // Final orders are 1 for preset 1, 2 for preset 2, 3 for preset 0 and 4 for preset 3, which
    // give the list {1, 2, 0, 3}.
    const std::vector<std::pair<uint32_t, float>> orders = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {0, 3}};
    EXPECT_EQ(OrderWrites(), orders);
    EXPECT_EQ(Listed(), (std::vector<uint32_t>{1, 2, 0, 3}));
    // The dragged preset 0 stays selected although it is now row 2.
    EXPECT_EQ(m_pWin->getSelectedPresetIndex(), 0);
}

TEST_F(RtPreWindow, DropsGoBetweenRowsAwayFromTheDraggedRow)
{
    struct {
        int gap;
        bool accepted;
        std::vector<uint32_t> listed;
    } const aCases[] = {
        {3, true, {0, 2, 1, 3}},  // above row 3: row 1 becomes row 2
        {1, false, {0, 1, 2, 3}}, {2, false, {0, 1, 2, 3}},
        {0, true, {1, 0, 2, 3}},  {4, true, {0, 2, 3, 1}},  // below the last row
    };
    for (const auto& c : aCases) {
        // As in MenuMovesRewriteTheOrders, the presets, window and inventory are reset for each
        // gap.
        Presets(4);
        OpenOnUnit();
        EXPECT_EQ(DragRow(1, c.gap, true), c.accepted) << c.gap;
        EXPECT_EQ(Listed(), c.listed) << c.gap;
        m_pWin.reset();
        m_Host.m_Invent.ClearDevices();
    }
}

TEST_F(RtPreWindow, OnlyEightBytesNamingAListedRowAreTaken)
{
    Presets(4);
    OpenOnUnit();
    auto data = [](QByteArray bytes, const QString& type) {
        auto* p = new QMimeData();
        p->setData(type, bytes);
        return p;
    };
    // Copies the int64 in host byte order, the layout the row payload is given here.
    auto row = [](int64_t v) {
        QByteArray b(8, '\0');
        std::memcpy(b.data(), &v, 8);
        return b;
    };
    const QString type = RoutingPresetsViewController::DragType();
    EXPECT_EQ(type, QString::fromLatin1(kVlReverseDomain) + QStringLiteral(".RoutingPresetCont.Index"));
    // Refused payloads: 7 bytes, 9 bytes, row 4 past the four rows, row -1, and the right bytes
    // under another mime type.
    EXPECT_FALSE(DragRow(0, 3, true, data(row(0).left(7), type)));
    EXPECT_FALSE(DragRow(0, 3, true, data(row(0) + QByteArray(1, '\0'), type)));
    EXPECT_FALSE(DragRow(0, 3, true, data(row(4), type)));
    EXPECT_FALSE(DragRow(0, 3, true, data(row(-1), type)));
    EXPECT_FALSE(DragRow(0, 3, true, data(row(0), QStringLiteral("text/plain"))));
    // None of the refused drops may reach the unit.
    EXPECT_TRUE(m_Unit.m_vSetCalls.empty());
    // The well-formed payload is accepted; without a drop it writes nothing.
    EXPECT_TRUE(DragRow(0, 3, false, data(row(0), type)));

    // Without the order capability no row can be dragged and the menu has no moves.
    m_Unit.ChangeCaps(IndexOf(kPidPresetSort, 0), PR_NOT_PRESENT);
    QTableView* pTable = m_pWin->PresetTable();
    EXPECT_EQ(pTable->model()->mimeData({pTable->model()->index(0, 1)}), nullptr);
    EXPECT_EQ(FindItem(ContextMenuAt(pTable, CellPoint(pTable, 0, 1)), "Move down"), nullptr);
}

TEST_F(RtPreWindow, ChannelCountClearsRowsFromTheCountTheUnitTook)
{
    struct {
        const char* typed;
        bool written;
    } const aCases[] = {{"4", true}, {"0", false}, {"300", false}, {"abc", false}, {"-3", false}};
    for (const auto& c : aCases) {
        Presets(2, 8.0f);
        OpenOnUnit();
        // Opening the window may write; only the writes from typing the count are counted.
        m_Unit.m_vSetCalls.clear();
        TypeIntoPresetCell(1, "Set Channel Count", c.typed);
        const std::vector<SWrite> writes = Writes(m_Unit);
        if (!c.written) {
            EXPECT_TRUE(writes.empty()) << c.typed;
        } else {
            // One channel-count write, then clears of rows 4 to 255 (252 rows) for the output
            // column and for each of four input sets.
            ASSERT_EQ(writes.size(), 1u + 5 * 252) << c.typed;
            EXPECT_EQ(writes[0].id, kPidPresetChannels);
            EXPECT_EQ(writes[0].value, 4.0f);
            EXPECT_EQ(writes[1].id, kPidPresetOutChan);
            EXPECT_EQ(writes[1].channel, RtPreOutChannel(1, 4));
            // writes[1] to writes[252] are the output rows, so index 253 is the first input row of
            // set 0.
            EXPECT_EQ(writes[253].channel, RtPreInChannel(1, 0, 4));
            EXPECT_EQ(writes.back().channel, RtPreInChannel(1, 3, 255));
            EXPECT_EQ(m_pWin->PresetModel()->Value(1, QStringLiteral("Channels")).toString(),
                      QStringLiteral("4"));
        }
        m_pWin.reset();
        m_Host.m_Invent.ClearDevices();
    }
}

// The unit keeps its own limit: rows are cleared from what it took, not from what was typed.
TEST_F(RtPreWindow, ARefusedChannelCountClearsFromTheKeptCount)
{
    Presets(1, 8.0f);
    OpenOnUnit();
    // The unit now refuses the count and keeps 8.
    m_Unit.SetCaps(IndexOf(kPidPresetChannels, 0), PR_NOT_SETTABLE);
    TypeIntoPresetCell(0, "Set Channel Count", "2");
    const std::vector<SWrite> writes = Writes(m_Unit);
    ASSERT_FALSE(writes.empty());
    // Clearing starts at row 8, the count the unit kept, not at the typed 2.
    EXPECT_EQ(writes[1].channel, RtPreOutChannel(0, 8));
}

TEST_F(RtPreWindow, RenameActiveAndRemoveWriteTheUnit)
{
    Presets(3);
    OpenOnUnit();
    TypeIntoPresetCell(1, "Rename", "Stage");
    EXPECT_EQ(PresetNames()[1], QStringLiteral("Stage"));
    QTableView* pTable = m_pWin->PresetTable();
    // Checking column 0 of row 2 sets preset 2's enable on the unit.
    pTable->model()->setData(pTable->model()->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(m_Unit.Value(IndexOf(kPidPresetEnable, 2)), 1.0f);

    // Preset 2 is selected first, so removing preset 0 in row 0 shows that the selection follows
    // preset 2, not its row.
    ClickPreset(2);
    ContextMenuAt(pTable, CellPoint(pTable, 0, 1), {"Remove Preset"});
    EXPECT_EQ(Listed(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(m_pWin->getSelectedPresetIndex(), 2);  // the selection stays with its preset, now row 1
}

// Which refresh a change of the unit causes, seen as the tables' own change signals.
class RtPreRefresh : public RtPreWindow {
protected:
    // Four presets of 8 channels are opened; each table's reset and data-change signals are then
    // logged under its tag.
    void SetUp() override
    {
        RtPreWindow::SetUp();
        Presets(4, 8.0f);
        OpenOnUnit();
        for (auto [pModel, tag] :
             {std::pair{m_pWin->PresetModel(), "presets"}, std::pair{m_pWin->SetModel(), "sets"},
              std::pair{m_pWin->TriggerModel(), "triggers"}}) {
            const std::string t = tag;
            QObject::connect(pModel, &QAbstractItemModel::modelReset,
                             [this, t] { m_vLog.push_back(t + " all"); });
            QObject::connect(
                pModel, &QAbstractItemModel::dataChanged,
                [this, t, pModel](const QModelIndex& a, const QModelIndex& b) {
                    // A change over every row of a model with more than one row counts as "all";
                    // anything else is logged by its first row, so a one-row model logs "row 0".
                    const bool bAll =
                        a.row() == 0 && b.row() == pModel->rowCount() - 1 && pModel->rowCount() > 1;
                    m_vLog.push_back(t + (bAll ? std::string(" all") : " row " + std::to_string(a.row())));
                });
        }
    }
    std::vector<std::string> m_vLog;
};

TEST_F(RtPreRefresh, EachChangeRefreshesWhatItTouches)
{
    struct {
        int selectRow;  // row of the preset table, -1 none
        uint32_t id, channel;
        std::vector<std::string> log;
    } const aCases[] = {
        {0, kPidPresetSort, 0, {"presets all", "sets all", "triggers all"}},
        {2, kPidPresetOutChan, 517, {"sets row 5"}},
        {3, kPidPresetOutChan, 517, {}},
        {2, kPidPresetInChan, RtPreInChannel(2, 3, 6), {"sets row 6"}},
        {0, kPidPresetTrgChanIn, 9, {"triggers row 3"}},
        {1, kPidPresetTrgChanIn, 9, {}},
        {0, kPidPresetTrgModeIn, RtPreTriggerChannel(0, 0, 2), {"sets all", "triggers row 4"}},
        {1, kPidPresetInPriority, RtPreSetChannel(1, 2), {"triggers row 1"}},
        {1, kPidPresetInName, RtPreSetChannel(1, 2), {"sets all", "triggers row 0"}},
        {1, kPidPresetChannels, 1, {"presets all", "sets all"}},
        {-1, kPidPresetOutChan, 0, {}},
    };
    // Each case selects a preset or none, clears the log, then has the unit report its stored
    // value plus 1 so the value really changes.
    for (const auto& c : aCases) {
        if (c.selectRow >= 0) {
            ClickPreset(c.selectRow);
        } else {
            m_pWin->PresetTable()->clearSelection();
        }
        m_vLog.clear();
        // The same change can log something or nothing depending on the selected preset: an
        // OutChan change logs for row 2 but not row 3, and nothing with no selection.
        const uint32_t index = IndexOf(c.id, c.channel);
        m_Unit.UnitReports(index, m_Unit.Value(index) + 1.0f);
        EXPECT_EQ(m_vLog, c.log) << std::hex << c.id << std::dec << " channel " << c.channel;
    }
}

TEST_F(RtPreWindow, ClosingReturnsTheRegistriesToTheirCounts)
{
    Presets(2);
    ListUnit(m_Unit, L"SN1");
    // Counts are taken after listing but before Open, so only the window's own registrations show
    // up in the difference.
    const size_t unitBefore = m_Unit.m_Listeners.Count();
    const size_t inventBefore = m_Host.m_Invent.m_Callbacks.Count();
    Open();
    EXPECT_EQ(m_Unit.m_Listeners.Count(), unitBefore + 1);
    EXPECT_EQ(m_Host.m_Invent.m_Callbacks.Count(), inventBefore + 1);
    // Closing with WA_DeleteOnClose deletes the window; release hands it to a QPointer so the
    // fixture does not delete it a second time.
    m_pWin->setAttribute(Qt::WA_DeleteOnClose, true);
    QPointer<RoutingPresetsViewController> pWin = m_pWin.release();
    pWin->close();
    EXPECT_TRUE(WaitUntil([&] {
        // Deferred deletes are delivered explicitly, as a plain wait would not run them here; the
        // QPointer turns null once the window is destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return pWin.isNull();
    }));
    EXPECT_EQ(m_Unit.m_Listeners.Count(), unitBefore);
    EXPECT_EQ(m_Host.m_Invent.m_Callbacks.Count(), inventBefore);
}

}  // namespace
