#pragma once
// A recording fake unit with routing presets and a small routing matrix, a stand-in core that
// lists it, and the editor window over them, driven with real clicks and key presses.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPoint>
#include <QString>
#include <QStringList>

#include "app/core/settings/SUnitInfo.h"
#include "app/ui/rtpreset/RoutingPresetsViewController.h"
#include "tests/support/CFakeVlParams.h"
#include "tests/ui_devlist/DeviceListFixture.h"

class QMenu;
class QTableView;

// Every routing-preset parameter of presets 0 .. nPresets - 1 (with the sort order when
// bSortOrder), all free, with the unit's defaults.
void AddRoutingPresets(CFakeVlParams& unit, uint32_t nPresets = 32, bool bSortOrder = true);
// One side of the routing matrix: the interface list and, per channel, its interface
// (-1: the channel does not exist).
void AddMatrixSide(CFakeVlParams& unit, bool bDest, const std::vector<std::wstring>& vInterfaces,
                   const std::vector<int>& vChannelInterfaces);
// A preset in use, stored as the unit would hold it (nobody is told).
void StorePreset(CFakeVlParams& unit, uint32_t n, const std::wstring& name, float enable, float order,
                 float channels = 1.0f);

// What a shown context menu held.
struct SMenuItem {
    QString title;  // "-" for a separator
    bool enabled = true;
    bool checked = false;
    std::vector<SMenuItem> sub;
};

// Opens the context menu of a table at a point of its viewport as a right click does, records
// what it shows and chooses the item at path (titles from the top; empty: closes it). Items of
// the top level are clicked, items in submenus triggered.
std::vector<SMenuItem> ContextMenuAt(QTableView* pTable, const QPoint& pos, const QStringList& path = {});
// The point in the middle of a cell, and one below the last row.
QPoint CellPoint(QTableView* pTable, int row, int column);
QPoint BelowRows(QTableView* pTable);
const SMenuItem* FindItem(const std::vector<SMenuItem>& vItems, const QString& title);
std::vector<QString> Titles(const std::vector<SMenuItem>& vItems);

class RtPreWindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The unit joins the stand-in inventory as a connected device with that link state.
    void ListUnit(CFakeVlParams& unit, const std::wstring& serial, uint32_t linkState = 7,
                  bool bConnected = true);
    void Open();
    // A click on a row of the preset table.
    void ClickPreset(int row);
    std::vector<uint32_t> Listed() const { return m_pWin->ValidPresetIndexes(); }
    // Edits a cell of the preset table through its menu item ("Rename", "Set Channel Count"),
    // typing the text and pressing Return.
    void TypeIntoPresetCell(int row, const QString& item, const QString& text);
    // The SetParam calls on the unit since the last Clear, as (id, channel, value).
    struct SWrite {
        uint32_t id;
        uint32_t channel;
        float value;
        std::wstring text;
        uint32_t handle;
        bool hold;
        bool force;
        bool operator==(const SWrite&) const = default;
    };
    std::vector<SWrite> Writes(CFakeVlParams& unit) const;
    uint32_t IndexOf(uint32_t id, uint32_t channel) const { return m_Unit.IndexOf(id, channel); }

    CFakeVlParams m_Unit;
    CFakeDeviceListHost m_Host;
    std::vector<std::unique_ptr<SUnitInfo>> m_vUnitInfos;
    std::unique_ptr<RoutingPresetsViewController> m_pWin;
};
