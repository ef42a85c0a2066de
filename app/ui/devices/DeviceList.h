#pragma once
// The device list: every unit the application can reach, in three tables (serial ports, network
// and Thunderbolt devices, and the modules of the unit selected in either), with a check box per
// row that connects or disconnects the unit, in-place editing of unit ID and name, a refresh
// button that starts a new discovery and a context menu of unit commands (UnitCommands.h).
//
// Everything shown comes from the inventory and the connected units' parameters, reached through
// IDeviceListHost; the window keeps nothing but its row records and rebuilds them whenever the
// inventory reports a change. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "shared/IVlParams.h"
#include "shared/VlInvent.h"
#include "shared/VlResult.h"

class IVlUiServices;
class QMenu;
class QPushButton;
class QSplitter;
class QTableView;
struct SUnitInfo;

// What the device list reaches of the application's core: the inventory and its connections,
// discovery and the main-window object's lifetime. CDeviceListCoreHost (DeviceListCoreHost.h)
// answers it from the real objects; tests give a stand-in.
class IDeviceListHost {
public:
    typedef std::function<void(tVlResult result)> tDoneFn;

    // Null once the main-window object or its inventory is gone.
    virtual IVlInvent* GetInvent() = 0;
    virtual IVlInventParam* GetInventParam() = 0;
    virtual uint32_t GetNumSerialPorts() = 0;
    virtual SSerialInfo* GetSerialInfo(uint32_t index) = 0;
    // The unit record of a port's or a device's connection; null without connection or record.
    virtual SUnitInfo* GetPortUnit(SSerialInfo* pPort) = 0;
    virtual SUnitInfo* GetDeviceUnit(SDevInfo* pDevice) = 0;
    virtual bool HasConnection(SDevInfo* pDevice) = 0;
    // Transport of the device's connection: 0 none, 1 TCP, 2 Thunderbolt.
    virtual uint32_t GetTransportKind(SDevInfo* pDevice) = 0;
    // Whether the Thunderbolt client currently knows a device with this serial number.
    virtual bool IsThunderboltDevice(const std::wstring& serial) = 0;
    // Connects the unit: 0 when an attempt started (fnDone gets its outcome later) or the unit
    // is connected or connecting already (fnDone is not called then); else the error now.
    virtual tVlResult AddUnit(SSerialInfo* pPort, SDevInfo* pDevice, tDoneFn fnDone) = 0;
    virtual tVlResult RemoveUnit(SSerialInfo* pPort, SDevInfo* pDevice) = 0;
    virtual void AddSavedDevice(const std::wstring& serial) = 0;
    virtual void RemoveSavedDevice(const std::wstring& serial) = 0;
    // A new discovery; false when the main-window object is gone.
    virtual bool StartDiscovery() = 0;
    virtual bool MainWindowExists() = 0;
    virtual ~IDeviceListHost() = default;
};

// The network settings and firmware update windows that the device list opens. Each opener
// shows its window for the device with that serial number and returns it (null: nothing opened).
// An empty opener leaves its menu item disabled.
struct SDeviceDialogHooks {
    std::function<QWidget*(QWidget* pParent, const std::wstring& serial)> fnOpenNetworkSettings;
    std::function<QWidget*(QWidget* pParent, const std::wstring& serial)> fnOpenFirmwareUpdate;
    // The open network settings window hears every parameter change of its device.
    std::function<void(QWidget* pDialog, uint32_t reason, uint32_t index, float value, std::wstring* text)>
        fnNetworkParamChanged;
    // The firmware update window hears its device's status changes.
    std::function<void(QWidget* pDialog, VL_STATUS status)> fnFirmwareStatus;
};

class DeviceList;

// The rows of one table: one record per row, a record maps a column identifier to its value.
class DeviceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    typedef QHash<QString, QVariant> tRecord;
    enum TABLE {
        TABLE_SERIAL = 0,
        TABLE_DEVICE = 1,
        TABLE_UNIT = 2
    };

    DeviceListModel(DeviceList* pOwner, TABLE eTable, QStringList columnIds, QStringList headers);

    TABLE GetTable() const { return m_eTable; }
    const QStringList& ColumnIds() const { return m_ColumnIds; }
    int ColumnOf(const QString& id) const { return static_cast<int>(m_ColumnIds.indexOf(id)); }
    // The record's value, or an invalid QVariant when the row or the key is absent.
    QVariant Value(int row, const QString& id) const;
    const std::vector<tRecord>& Rows() const { return m_vRows; }
    std::vector<tRecord>& MutableRows() { return m_vRows; }
    // Replaces the rows; rows that stay keep their place (and their selection).
    void SetRows(std::vector<tRecord> vRows);
    // Tells the views that these cells (every cell of the row for an empty id) changed.
    void RowChanged(int row, const QString& id = QString());

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    DeviceList* m_pOwner;
    TABLE m_eTable;
    QStringList m_ColumnIds;
    QStringList m_Headers;
    std::vector<tRecord> m_vRows;
};

// Window of its own (object name "DeviceList"). Creating it loads it: the inventory listener is
// registered and the tables are filled. Hiding it unloads it (the listener goes, the tables stop
// following the inventory); showing it again loads it again.
class DeviceList : public QWidget {
    Q_OBJECT
public:
    typedef DeviceListModel::TABLE TABLE;

    // Serial numbers are the device keys; the menu and the dialogs refer to devices only by them.
    struct MenuObj {
        bool bPort = false;      // the subject is a serial port (sPortName)
        std::wstring sPortName;  // the port's key name
        bool bDevice = false;    // the subject is a device (sSerial)
        std::wstring sSerial;    // the device's serial number
        bool bBoot = true;       // the reload command restarts into recovery mode
    };

    // host and services must outlive the window.
    DeviceList(IDeviceListHost& host, IVlUiServices& services, SDeviceDialogHooks hooks = {},
               QWidget* pParent = nullptr);
    ~DeviceList() override;
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;

    static const QStringList& StatusTexts();
    // The status text of a VL_STATUS ("-" for 11 and above).
    static QString StatusText(VL_STATUS status);
    // The whole number a unit-ID text starts with (leading blanks and a sign allowed); false when
    // the text starts with no digit.
    static bool ParseUnitId(const QString& text, int32_t* pValue);

    // --- Rebuilding ---
    void UpdSerialList(bool bReload);
    void UpdDeviceList(bool bReload);
    // Rebuilds the unit information for a row of the serial-port or device table; a negative
    // row or another table clears it.
    void UpdateUnitInfo(TABLE eTable, int row);
    // The inventory list's entry of that key name, or null.
    const INVENT_DESC* MatchPort(const std::wstring& name);
    QString HardwareStatus(SDevInfo* pDevice);

    // --- Table behaviour (the models call these) ---
    bool ShouldEdit(TABLE eTable, const QString& columnId, int row);
    // Commits a cell of the serial-port or device table; the value is taken as text.
    void CommitCell(TABLE eTable, const QString& columnId, int row, const QString& text);
    void SortDevices(const QString& columnId, bool bAscending);
    // Selects a row (the other upper table loses its selection) and shows its unit's modules.
    void SelectRow(TABLE eTable, int row);

    // --- Actions ---
    void RefreshAct();
    void RefreshIP();
    void CancelOperation();

    // --- Inventory notifications ---
    tVlResult StatusChanged(const std::wstring& name, VL_STATUS status);
    tVlResult InventoryChanged(uint32_t count, INVENT_DESC* list);
    tVlResult InvParamChanged(SSerialInfo* pPort, SDevInfo* pDevice, uint32_t reason, uint32_t index,
                              float value, std::wstring* text);

    // --- Unit commands (UnitCommands.cpp) ---
    // Rebuilds the context menu for a right click on a row of a table (row -1: outside rows).
    void MenuNeedsUpdate(TABLE eTable, int row);
    void Identify(const MenuObj& obj);
    void SetNetwork(const MenuObj& obj);
    void Synchronize(const MenuObj& obj);
    void Restore(const MenuObj& obj);
    void Restart(const MenuObj& obj);
    void Reload(const MenuObj& obj);
    void Update(const MenuObj& obj);
    void ClearNetSetRef();

    // --- Reached by tests and the shell ---
    QMenu* ContextMenu() const { return m_pContextMenu; }
    QTableView* SerialList() const { return m_pSerialList; }
    QTableView* DeviceTable() const { return m_pDeviceTable; }
    QTableView* UnitInfoTable() const { return m_pUnitInfoTable; }
    DeviceListModel* SerModel() const { return m_pSerModel; }
    DeviceListModel* DevModel() const { return m_pDevModel; }
    DeviceListModel* UnitModel() const { return m_pUnitModel; }
    bool IsLoaded() const { return m_pInvCallBack != nullptr; }
    QWidget* NetworkSettingsDialog() const { return m_pNetSetViewCntl; }
    QWidget* FirmwareUpdateDialog() const { return m_pFlashProgViewCntl; }

    // The inventory's device with this serial number, or null.
    SDevInfo* FindDevice(const std::wstring& serial);
    // The port with this key name, or null.
    SSerialInfo* FindPort(const std::wstring& name);
    // The device of a device-table row (through its "iDev"), or null.
    SDevInfo* DeviceOfRow(int row);
    // The device-table row whose "iDev" is that index, or -1.
    int RowOfDevice(uint32_t iDev) const;

protected:
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    class CInvCallBack;

    void ViewDidLoad();
    void ViewDidDisappear();
    void BuildWidgets();
    // Widens the window for the tables' columns and shares its height by their rows, growing
    // it within the screen for rows that do not fit; never narrows or shrinks it.
    void FitToTables();
    void OnContextMenu(TABLE eTable, const QPoint& pos);
    void OnConnectDone(bool bPort, const std::wstring& key, tVlResult result);
    void PostConnectError(tVlResult result);
    // Ports and devices whose connection holds a unit record (connected or connecting).
    uint32_t UnitsWithRecord();
    SUnitInfo* UnitOfRow(TABLE eTable, int row, SSerialInfo** ppPort, SDevInfo** ppDevice);
    bool IsRowSelected(QTableView* pTable, int row) const;
    void RebuildSelectedUnitInfo();
    // Inventory notifications that arrive while a cell commit or the context menu runs are
    // folded into one full rebuild afterwards.
    bool Deferred();
    void EndDeferral();
    // Confirmation with "Yes" and "No"; true for "Yes".
    bool Confirm(const QString& title, const QString& text);
    IGuiParams* GuiParamsOf(const MenuObj& obj);

    IDeviceListHost& m_Host;
    IVlUiServices& m_Services;
    SDeviceDialogHooks m_Hooks;
    IVlInvent* m_pInventMaster = nullptr;  // cleared when the window disappears
    std::unique_ptr<CInvCallBack> m_pInvCallBack;
    QPointer<QWidget> m_pNetSetViewCntl;
    std::wstring m_sNetSetSerial;
    QPointer<QWidget> m_pFlashProgViewCntl;
    std::wstring m_sFlashProgSerial;

    DeviceListModel* m_pSerModel = nullptr;
    DeviceListModel* m_pDevModel = nullptr;
    DeviceListModel* m_pUnitModel = nullptr;
    QTableView* m_pSerialList = nullptr;
    QTableView* m_pDeviceTable = nullptr;
    QTableView* m_pUnitInfoTable = nullptr;
    QSplitter* m_pSplitter = nullptr;
    bool m_bUserSplit = false;  // the user moved a divider: the shares are the user's
    QPushButton* m_pRefreshButton = nullptr;
    QMenu* m_pContextMenu = nullptr;
    std::shared_ptr<MenuObj> m_pMenuObj;  // of the menu's current opening

    QString m_sSortKey;  // device table's sort column identifier; empty: none
    bool m_bSortAscending = true;
    int m_nDeferDepth = 0;
    bool m_bRebuildPending = false;
    bool m_bSelecting = false;
    std::shared_ptr<bool> m_pAlive;  // completions of connection attempts hold weak copies
};
