#pragma once
// The routing-preset editor: a pop-up of the ready units that have routing presets and three
// tables over the chosen unit's presets: the preset list, the output rows and source sets of
// the selected preset (RoutingPresetsSetList.cpp) and its set names, priorities and triggers
// (RoutingPresetsTriggers.cpp). Nothing of the presets is kept but the tables' row records:
// every value is read from the unit when a table is refreshed, every edit is written at once,
// and the unit's echo of each change, through the multiplexer, refreshes the tables.
// Context menus are built each time they open, for the row and column under the click.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/ui/rtpreset/CallbackMultiplexer.h"
#include "shared/IVlParams.h"

class IDeviceListHost;
class QAction;
class QComboBox;
class QMenu;
class QMimeData;
class QTableView;
class RtPreTableModel;

// Colours of the set headers and trigger cells.
extern const QColor kRtPreGreenColor;
extern const QColor kRtPreRedColor;
extern const QColor kRtPreBlueColor;

// A menu title that shows an ampersand as itself.
QString RtPreMenuTitle(const QString& text);

// One entry of the unit pop-up.
struct InventoryDevice {
    std::wstring serial;
    QString displayName;
    IVlParams* vlParams = nullptr;  // not owned
};

// The items of a channel menu carry the values to write to the clicked cell and the rows below.
struct SetListObj {
    std::vector<uint32_t> iCmds;
};

class RoutingPresetsViewController : public QWidget {
    Q_OBJECT
public:
    enum TABLE {
        TABLE_PRESETS = 0,
        TABLE_SETS = 1,
        TABLE_TRIGGERS = 2
    };

    // The drag type of a preset row: the application's reverse-domain name and
    // ".RoutingPresetCont.Index"; the data is the row as a signed 64-bit number.
    static QString DragType();

    // host must outlive the window. Registers with the inventory, fills the pop-up and chooses
    // the first unit it offers.
    explicit RoutingPresetsViewController(IDeviceListHost& host, QWidget* pParent = nullptr);
    // Subscriptions (last first), the multiplexer, then the inventory listener.
    ~RoutingPresetsViewController() override;
    RoutingPresetsViewController(const RoutingPresetsViewController&) = delete;
    RoutingPresetsViewController& operator=(const RoutingPresetsViewController&) = delete;

    // --- The unit ---
    // Rebuilds the pop-up and chooses the unit chosen before, else the first one offered; without
    // any the pop-up says so (NoUnitsText).
    void updateDeviceList();
    static QString NoUnitsText();
    void deviceSelected();
    void setSelectedDeviceParams(IVlParams* pParams);
    IVlParams* SelectedParams() const;

    // --- The preset list ---
    // The preset number of the selected row, -1 for none.
    int getSelectedPresetIndex() const;
    void updatePresetList();
    void addPreset();
    void removePreset();
    void renamePreset();
    void setChannelCount();
    // tag 1 up, -1 down, the smallest 64-bit number to the top, the largest to the bottom.
    void movePreset(int64_t tag);
    void movePresetTo(uint32_t to, uint32_t from);
    void resetPreset(uint32_t n);
    void removeChannels(uint32_t n, int set, uint32_t firstRow);

    // --- The source-set list and the trigger list ---
    // row -1: the headers and every row; row >= 0 that row only.
    void updateSetList(int row, bool bOnlyHeader);
    // row 0..5 that row, anything else all six.
    void updateTriggerList(int row);
    // The name of a matrix channel: "<interface>, ch. <k>" with " (<second name>)" and, with
    // the label asked for, " - <label>"; "< invalid >" for a channel or interface that is not
    // offered; empty (false) when it cannot be made.
    static bool GetXpointText(IVlParams* pParams, uint32_t channel, bool bDest, bool bAddLabel,
                              QString* pText);
    static QString GetTriggerText(IVlParams* pParams, uint32_t channel, uint32_t row, bool* pOk = nullptr);

    // Builds the context menu of a table for the clicked row and column (-1: below the rows);
    // the shown menu is built by this too.
    void BuildMenu(TABLE eTable, int row, int column, QMenu* pMenu);

    // The line a table shows under its rows, saying where its actions are (empty: none).
    const QString& Placeholder(TABLE eTable) const;

    // --- Reached by tests ---
    QComboBox* DeviceSelector() const { return m_pDeviceSelector; }
    QTableView* PresetTable() const { return m_pTablePresetList; }
    QTableView* SetTable() const { return m_pTableSetList; }
    QTableView* TriggerTable() const { return m_pTableTriggers; }
    RtPreTableModel* PresetModel() const { return m_pPresetModel; }
    RtPreTableModel* SetModel() const { return m_pSetModel; }
    RtPreTableModel* TriggerModel() const { return m_pTriggerModel; }
    const std::vector<uint32_t>& ValidPresetIndexes() const { return m_vValidPresetIndexes; }
    const std::vector<InventoryDevice>& Devices() const { return m_vDevices; }
    IVlParamsHelper::CallbackMultiplexer* Multiplexer() const { return m_pVlParams.get(); }

private:
    typedef IVlParamsHelper::CallbackMultiplexer::Subscription tSubscription;

    void BuildWidgets();
    void ShowNoUnits();
    void UpdPlaceholders();
    void OnContextMenu(TABLE eTable, const QPoint& pos);
    void SelectPresetRow(int row);
    void OnPresetSelectionChanged();
    void SetPresetCell(int row, const QString& columnId, const QVariant& value);
    void EditPresetCell(const QString& columnId);
    void EditLater(QTableView* pTable, const QModelIndex& index);
    bool ValidateDrop(const QMimeData* pData, int row, bool bDrop);
    QMimeData* DragData(int row);
    QTableView* TableOf(TABLE eTable) const;

    // Handlers of the subscriptions.
    void SetListCallback(const PARAM_DEF* pDef);
    void TriggerCallback(const PARAM_DEF* pDef);

    // Source-set list (RoutingPresetsSetList.cpp).
    void UpdSetListMenu(int row, int column, QMenu* pMenu);
    bool SetListCell(int row, int column, uint32_t* pId, uint32_t* pChannel) const;
    QAction* AddSetListItem(QMenu* pMenu, const QString& title, std::vector<uint32_t> vValues);
    void SetChannel(const SetListObj& obj);
    void UpdateSetHeaders(uint32_t p);

    // Trigger list (RoutingPresetsTriggers.cpp).
    void UpdTriggerListMenu(int row, int column, QMenu* pMenu);
    bool TriggerListCell(int row, int column, uint32_t* pPreset, uint32_t* pSet) const;
    void SetTrigger(int64_t tag);
    void RenameSet(int column, const QVariant& value);

    IDeviceListHost& m_Host;
    IVlInvent* m_pInventory = nullptr;
    std::unique_ptr<InventoryHelper> m_pInventoryHelper;
    QComboBox* m_pDeviceSelector = nullptr;
    std::vector<InventoryDevice> m_vDevices;
    QTableView* m_pTablePresetList = nullptr;
    RtPreTableModel* m_pPresetModel = nullptr;
    QTableView* m_pTableSetList = nullptr;
    RtPreTableModel* m_pSetModel = nullptr;
    QTableView* m_pTableTriggers = nullptr;
    RtPreTableModel* m_pTriggerModel = nullptr;
    std::unique_ptr<IVlParamsHelper::CallbackMultiplexer> m_pVlParams;
    std::vector<std::unique_ptr<tSubscription>> m_vVlParamsSubscriptions;
    std::vector<uint32_t> m_vValidPresetIndexes;

    // Row and column of the click that opened the current context menu, per table.
    int m_aClickedRow[3] = {-1, -1, -1};
    int m_aClickedColumn[3] = {-1, -1, -1};
    // The preset table is being reloaded: its selection signals are not the user's.
    bool m_bReloading = false;
    // A refresh of the set list for changed channel names is posted.
    bool m_bNamesRefreshPending = false;
};
