/*
 * Builds fake units and drives the routing-preset window with real events for the tests.
 * AddRoutingPresets gives a fake unit every per-preset row plus the trigger-port names;
 * StorePreset then writes the name, enable, order and channel count the window lists. ListUnit
 * adds a unit to the fake host's inventory and connection map, and Open then builds and shows the
 * window over that host. ContextMenuAt opens a table's context menu and acts on it from a
 * zero-delay timer; TypeIntoPresetCell uses it to reach a cell editor. Writes turns the unit's
 * recorded set calls into ids and channels.
 */
#include "tests/ui_rtpreset/RtPreFixture.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "app/ui/rtpreset/RtPreParams.h"
#include "shared/vocab/VlParamIds.h"

void AddRoutingPresets(CFakeVlParams& unit, uint32_t nPresets, bool bSortOrder)
{
    for (uint32_t n = 0; n < nPresets; ++n) {
        unit.AddUnitRow(kPidPresetEnable, n, 0);
        // With bSortOrder false the unit has no order rows, the unit without order capability that
        // StorePreset must tolerate.
        if (bSortOrder)
            unit.AddUnitRow(kPidPresetSort, n, 0);
        unit.AddUnitText(kPidPresetName, n, L"");
        unit.AddUnitRow(kPidPresetChannels, n, 1);
        unit.AddUnitRow(kPidPresetActIn, n, 0);
        unit.AddUnitRow(kPidPresetActInSt, n, 0);
        for (uint32_t r = 0; r < kRtPreRows; ++r)
            unit.AddUnitRow(kPidPresetOutChan, RtPreOutChannel(n, r), 0);
        for (uint32_t s = 0; s < kRtPreSets; ++s) {
            unit.AddUnitText(kPidPresetInName, RtPreSetChannel(n, s), L"");
            unit.AddUnitRow(kPidPresetInPriority, RtPreSetChannel(n, s), 1);
            for (uint32_t r = 0; r < kRtPreRows; ++r)
                unit.AddUnitRow(kPidPresetInChan, RtPreInChannel(n, s, r), 0);
            for (uint32_t t = 0; t < kRtPreTriggers; ++t) {
                const uint32_t q = RtPreTriggerChannel(n, s, t);
                unit.AddUnitRow(kPidPresetTrgModeIn, q, 0);
                unit.AddUnitRow(kPidPresetTrgSlotIn, q, 0);
                unit.AddUnitRow(kPidPresetTrgChanIn, q, 1);
                unit.AddUnitRow(kPidPresetTrgInState, q, 0);
            }
        }
    }
    unit.AddUnitRow(kPidAe6Valid, 0, 0);
    std::vector<std::wstring> vPorts;
    // Port names for encodings 0 to 72, split by RtPreTriggerPortOf into the main board (slot 0)
    // or a numbered slot.
    for (uint32_t e = 0; e <= 72; ++e) {
        const SRtPreTriggerPort port = RtPreTriggerPortOf(e);
        vPorts.push_back(port.slot == 0
                             ? L"Main GPI " + std::to_wstring(port.port)
                             : L"Slot " + std::to_wstring(port.slot) + L" GPI " + std::to_wstring(port.port));
    }
    // Each unit names its trigger ports itself.
    FAKE_PARAM_ROW ports = CFakeVlParams::UnitRow(kPidTriggerPort);
    ports.labels = vPorts;
    unit.AddRow(ports);
}

void AddMatrixSide(CFakeVlParams& unit, bool bDest, const std::vector<std::wstring>& vInterfaces,
                   const std::vector<int>& vChannelInterfaces)
{
    // Each unit names its interfaces itself; those the case leaves out have no name.
    FAKE_PARAM_ROW selector = CFakeVlParams::UnitRow(bDest ? kPidRouteDestinations : kPidRouteSources);
    // Only as many labels as the row already has are filled; interfaces beyond that count are
    // dropped.
    for (size_t i = 0; i < selector.labels.size(); ++i)
        selector.labels[i] = i < vInterfaces.size() ? vInterfaces[i] : L"";
    unit.AddRow(selector);
    for (uint32_t c = 0; c < vChannelInterfaces.size(); ++c) {
        // A negative entry leaves that channel without rows, as if the unit lacked it.
        if (vChannelInterfaces[c] < 0)
            continue;
        unit.AddUnitRow(bDest ? kPidRouteDestType : kPidRouteSrcType, c,
                        static_cast<float>(vChannelInterfaces[c]));
        unit.AddUnitText(bDest ? kPidOutputLabel : kPidInputLabel, c, L"");
        unit.AddUnitText(bDest ? kPidOutputAlias : kPidInputAlias, c, L"");
        // Only the destination side gets a cross-point row per channel.
        if (bDest)
            unit.AddUnitRow(kPidCrossPoint, c, 0);
    }
}

void StorePreset(CFakeVlParams& unit, uint32_t n, const std::wstring& name, float enable, float order,
                 float channels)
{
    unit.StoreText(unit.IndexOf(kPidPresetName, n), name);
    unit.Store(unit.IndexOf(kPidPresetEnable, n), enable);
    // Units built without order rows give an index not below the parameter count, so the order is
    // skipped there.
    if (unit.IndexOf(kPidPresetSort, n) < unit.GetNumberParams())
        unit.Store(unit.IndexOf(kPidPresetSort, n), order);
    unit.Store(unit.IndexOf(kPidPresetChannels, n), channels);
}

namespace {

// Copies title, enabled and checked state and recurses into submenus, so assertions still work
// after the menu has closed.
std::vector<SMenuItem> Snapshot(const QMenu* pMenu)
{
    std::vector<SMenuItem> vItems;
    for (QAction* pAction : pMenu->actions()) {
        SMenuItem item;
        item.title = pAction->isSeparator() ? QStringLiteral("-") : pAction->text();
        item.enabled = pAction->isEnabled();
        item.checked = pAction->isChecked();
        if (pAction->menu())
            item.sub = Snapshot(pAction->menu());
        vItems.push_back(item);
    }
    return vItems;
}

QAction* FindAction(const QMenu* pMenu, const QString& title)
{
    for (QAction* pAction : pMenu->actions())
        if (!pAction->isSeparator() && pAction->text() == title)
            return pAction;
    return nullptr;
}

}  // namespace

// path names items from the top menu down; empty means only snapshot and close. The menu is closed
// afterwards in every case.
std::vector<SMenuItem> ContextMenuAt(QTableView* pTable, const QPoint& pos, const QStringList& path)
{
    std::vector<SMenuItem> vItems;
    bool bShown = false;
    // The callback is queued before the context-menu event is sent and looks for the popup that
    // has appeared by the time it runs.
    QTimer::singleShot(0, [&] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!pMenu)
            return;
        bShown = true;
        vItems = Snapshot(pMenu);
        QAction* pAction = path.isEmpty() ? nullptr : FindAction(pMenu, path.front());
        // A single enabled item gets a real mouse click at its centre; deeper paths walk the
        // submenus and trigger the last item. A disabled or missing item is left alone.
        if (pAction && path.size() == 1 && pAction->isEnabled()) {
            QTest::mouseClick(pMenu, Qt::LeftButton, {}, pMenu->actionGeometry(pAction).center());
        } else {
            for (qsizetype i = 1; pAction && i < path.size(); ++i)
                pAction = pAction->menu() ? FindAction(pAction->menu(), path[i]) : nullptr;
            if (pAction && path.size() > 1 && pAction->isEnabled())
                pAction->trigger();
        }
        if (pMenu->isVisible())
            pMenu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, pTable->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(pTable->viewport(), &event);
    // The callback captures locals by reference, so it must run here, before they go out of scope.
    if (!bShown)
        QApplication::processEvents();  // no menu came up: drop the pending snapshot
    return vItems;
}

QPoint CellPoint(QTableView* pTable, int row, int column)
{
    return pTable->visualRect(pTable->model()->index(row, column)).center();
}

QPoint BelowRows(QTableView* pTable)
{
    const int rows = pTable->model()->rowCount();
    // 6 px below the last row's bottom edge, or y = 6 on an empty table, at x = 20.
    const int y = rows > 0 ? pTable->visualRect(pTable->model()->index(rows - 1, 0)).bottom() + 6 : 6;
    return QPoint(20, y);
}

const SMenuItem* FindItem(const std::vector<SMenuItem>& vItems, const QString& title)
{
    for (const SMenuItem& item : vItems)
        if (item.title == title)
            return &item;
    return nullptr;
}

std::vector<QString> Titles(const std::vector<SMenuItem>& vItems)
{
    std::vector<QString> v;
    for (const SMenuItem& item : vItems)
        v.push_back(item.title);
    return v;
}

void RtPreWindowFixture::SetUp()
{
    AddRoutingPresets(m_Unit);
}

void RtPreWindowFixture::TearDown()
{
    m_pWin.reset();
}

void RtPreWindowFixture::ListUnit(CFakeVlParams& unit, const std::wstring& serial, uint32_t linkState,
                                  bool bConnected)
{
    // The info is owned by m_vUnitInfos, and the connection map keeps a raw pointer to it, so it
    // must live as long as the fixture.
    auto pInfo = std::make_unique<SUnitInfo>();
    pInfo->nLinkState = linkState;
    // The ID is the listing position starting at 1; every unit is added as READY, and the tests
    // change its link state or connection afterwards.
    SDevInfo* pDevice = m_Host.m_Invent.AddConnectedUnit(
        serial, L"KALO", static_cast<int32_t>(m_vUnitInfos.size() + 1), VL_STATUS_READY, &unit);
    pDevice->connected = bConnected;
    pDevice->unitName = L"Unit " + serial;
    m_Host.m_mConn[serial] = {true, 1, pInfo.get()};
    m_vUnitInfos.push_back(std::move(pInfo));
}

void RtPreWindowFixture::Open()
{
    m_pWin = std::make_unique<RoutingPresetsViewController>(m_Host);
    m_pWin->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWin.get()));
}

void RtPreWindowFixture::ClickPreset(int row)
{
    QTableView* pTable = m_pWin->PresetTable();
    // Column 1 is used for clicks, the same column that ContextMenuAt and DragRow target.
    QTest::mouseClick(pTable->viewport(), Qt::LeftButton, {}, CellPoint(pTable, row, 1));
}

void RtPreWindowFixture::TypeIntoPresetCell(int row, const QString& item, const QString& text)
{
    QTableView* pTable = m_pWin->PresetTable();
    ContextMenuAt(pTable, CellPoint(pTable, row, 1), {item});
    // Lets the editor opened by the menu item appear before it is looked for.
    QApplication::processEvents();
    QLineEdit* pEditor = pTable->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(pEditor, nullptr) << "no editor opened by " << item.toStdString();
    // Select-all makes the typed text replace the current value rather than append to it.
    pEditor->selectAll();
    QTest::keyClicks(pEditor, text);
    QTest::keyClick(pEditor, Qt::Key_Return);
    QApplication::processEvents();  // the delegate commits on a queued call
}

std::vector<RtPreWindowFixture::SWrite> RtPreWindowFixture::Writes(CFakeVlParams& unit) const
{
    std::vector<SWrite> v;
    for (const auto& call : unit.m_vSetCalls) {
        PARAM_DEF def;
        // GetParamDef turns each recorded parameter index back into its id and channel.
        unit.GetParamDef(call.index, &def);
        v.push_back(
            {def.id, def.channel, call.value, call.text, call.callerHandle, call.noSend, call.forceNumeric});
    }
    return v;
}
