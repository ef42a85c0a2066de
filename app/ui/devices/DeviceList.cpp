/*
 * Shows the serial ports, the network and Thunderbolt devices, and the modules of one selected
 * unit in three tables stacked in a splitter. All of them are rebuilt from the inventory and the
 * unit records that IDeviceListHost hands out. Each DeviceListModel keeps its rows as records
 * keyed by column id, turns checkbox and text edits into DeviceList::CommitCell calls and turns
 * header clicks into SortDevices; DeviceList replaces whole row sets through SetRows. CInvCallBack
 * stays registered while the window is loaded and forwards status, inventory and parameter
 * notices; each notice rebuilds the affected table, except during a commit, which is followed by a
 * single rebuild. A shared alive flag and a guarded pointer keep late connect results and queued
 * alerts away from a destroyed window.
 */
#include "app/ui/devices/DeviceList.h"

#include <algorithm>
#include <array>
#include <climits>
#include <tuple>

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "app/core/settings/SUnitInfo.h"
#include "app/ui/services/IVlUiServices.h"
#include "platform/qt/VlQtStrings.h"
#include "shared/VlInvent.h"
#include "shared/VlParamWrite.h"
#include "shared/VlSerialRecords.h"
#include "shared/VlUnit.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// UpdateUnitInfo scans module positions 0 to MODULE_POSITIONS - 1, which is 0..21, on a connected
// device.
constexpr uint32_t MODULE_POSITIONS = 22;

// The width a table needs to show every column whole: its columns fitted to header and cells,
// its frame and room for a vertical scroll bar.
int TableWidth(QTableView* pTable)
{
    // Columns are fitted first so that the section sizes summed below reflect the current header
    // and cell texts; this also changes the table's column widths.
    pTable->resizeColumnsToContents();
    QHeaderView* pHeader = pTable->horizontalHeader();
    // Room for the vertical scroll bar is counted whether or not it shows, so the width still
    // holds once the rows need scrolling.
    int nWidth = 2 * pTable->frameWidth() + pTable->verticalScrollBar()->sizeHint().width();
    for (int i = 0; i < pHeader->count(); ++i)
        nWidth += pHeader->sectionSize(i);
    return nWidth;
}

// Widens the window so that every table shows all its columns, within the screen's available
// width; it never narrows a window the user made wider.
void FitWidthToTables(QWidget* pWindow, std::initializer_list<QTableView*> tables)
{
    int nWidest = 0;
    for (QTableView* pTable : tables)
        nWidest = std::max(nWidest, TableWidth(pTable));
    // A window without a layout adds no margins.
    const QMargins m = pWindow->layout() ? pWindow->layout()->contentsMargins() : QMargins();
    int nWidth = nWidest + m.left() + m.right();
    // Before the window has a screen, the primary screen is used; with no screen at all the width
    // is not capped. Example: tables needing 1100 on a screen 1000 wide give 1000.
    if (QScreen* pScreen = pWindow->screen() ? pWindow->screen() : QGuiApplication::primaryScreen())
        nWidth = std::min(nWidth, pScreen->availableGeometry().width());
    // A narrower result leaves the window alone, so a width the user chose is kept.
    if (nWidth > pWindow->width())
        pWindow->resize(nWidth, pWindow->height());
}
// The height of a table that shows its header and nRows rows (one row at least).
int TableHeightForRows(QTableView* pTable, int nRows)
{
    // An empty table is sized as one row. Example: frame 1, header 24, row 30 and nRows 0 give 2 +
    // 24 + 30 = 56.
    int nHeight = 2 * pTable->frameWidth() + pTable->horizontalHeader()->sizeHint().height() +
                  std::max(1, nRows) * pTable->verticalHeader()->defaultSectionSize();
    // The horizontal scroll bar's height is added only while it is visible.
    if (pTable->horizontalScrollBar()->isVisible())
        nHeight += pTable->horizontalScrollBar()->sizeHint().height();
    return nHeight;
}

// The same for the table's pane, its title included.
int PaneHeightForRows(QTableView* pTable, int nRows)
{
    // The pane also holds the table's title label. Its layout margins and, for each widget other
    // than the table, that widget's height plus one spacing are added.
    int nHeight = TableHeightForRows(pTable, nRows);
    QWidget* pPane = pTable->parentWidget();
    if (pPane && pPane->layout()) {
        const QMargins m = pPane->layout()->contentsMargins();
        nHeight += m.top() + m.bottom();
        for (int i = 0; i < pPane->layout()->count(); ++i)
            if (QWidget* p = pPane->layout()->itemAt(i)->widget(); p && p != pTable)
                nHeight += p->sizeHint().height() + pPane->layout()->spacing();
    }
    return nHeight;
}

// Module positions 7..14 are shown as cards numbered position - 6, so position 7 is card 1 and
// position 14 is card 8.
constexpr uint32_t FIRST_CARD_POSITION = 7;
constexpr uint32_t LAST_CARD_POSITION = 14;

// Column ids, which are also the record keys. kIDev is stored in device rows without a column; it
// holds the device's inventory index, so a row still finds its device after sorting.
const QString kSerPort = QStringLiteral("SerPort");
const QString kConnect = QStringLiteral("Connect");
const QString kStatus = QStringLiteral("Status");
const QString kHWStat = QStringLiteral("HWStat");
const QString kIPAdd = QStringLiteral("IPAdd");
const QString kUnitType = QStringLiteral("UnitType");
const QString kUnitID = QStringLiteral("UnitID");
const QString kUnitName = QStringLiteral("UnitName");
const QString kSNumber = QStringLiteral("SNumber");
const QString kIDev = QStringLiteral("iDev");
const QString kItem = QStringLiteral("Item");
const QString kSlot = QStringLiteral("Slot");
const QString kTypeVer = QStringLiteral("TypeVer");
const QString kFWVer = QStringLiteral("FWVer");

// Looks up the parameter's index by id and channel, then reads it. It returns false on null params
// or when either step fails, and the caller must then ignore *pValue.
bool ReadValue(IVlParams* pParams, uint32_t id, uint32_t channel, float* pValue)
{
    uint32_t index = 0;
    if (!pParams || pParams->GetParamIndex(id, channel, &index) != PR_DONE)
        return false;
    return pParams->GetParam(index, pValue, nullptr) == PR_DONE;
}

// Reads a parameter with its text; the numeric value read alongside is discarded. *pText is set
// only on success.
bool ReadText(IVlParams* pParams, uint32_t id, uint32_t channel, QString* pText)
{
    uint32_t index = 0;
    if (!pParams || pParams->GetParamIndex(id, channel, &index) != PR_DONE)
        return false;
    std::wstring text;
    float value = 0.0f;
    if (pParams->GetParam(index, &value, &text) != PR_DONE)
        return false;
    *pText = VlString2QString(text);
    return true;
}

// A text cell: set only when the parameter could be read.
void PutText(DeviceListModel::tRecord& record, const QString& key, IVlParams* pParams, uint32_t id,
             uint32_t channel)
{
    // A key left unset makes an invalid QVariant, so the cell shows empty and sorts before every
    // value.
    QString text;
    if (ReadText(pParams, id, channel, &text))
        record.insert(key, text);
}

// Only numeric variants count. Device rows store the unit ID and the index as int; most other
// cells are QString, so "12" in a text cell compares as text.
bool IsNumber(const QVariant& v)
{
    const int type = v.typeId();
    return type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong ||
           type == QMetaType::Double;
}

// Order of two cells as the device table's sort compares them: numbers as numbers, texts
// literally; a missing value first.
int CompareCells(const QVariant& a, const QVariant& b)
{
    // isValid() - isValid() puts a missing value first. Example: a missing and b present give 0 -
    // 1 = -1; both missing compare equal.
    if (!a.isValid() || !b.isValid())
        return a.isValid() - b.isValid();
    if (IsNumber(a) && IsNumber(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // The text comparison is case-sensitive and per character, so "Z" sorts before "a" and "10"
    // before "9".
    return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
}

// A table whose running cell edit can be dropped from outside (the window's Escape key).
class CEditTableView : public QTableView {
public:
    using QTableView::QTableView;
    // It closes the editor only when an edit is running and focus lies inside this table.
    // RevertModelCache closes without committing, so the typed text never reaches setData.
    void AbortEdit()
    {
        QWidget* pEditor = QApplication::focusWidget();
        if (state() == EditingState && pEditor && isAncestorOf(pEditor))
            closeEditor(pEditor, QAbstractItemDelegate::RevertModelCache);
    }
};

// The editor of a unit's ID or name. A name takes at most nChars characters, what a unit of the
// table keeps of its name (0: no limit). The rows are refreshed on every notice of the units;
// what the user has typed stays until the edit ends.
class CIdentityDelegate : public QStyledItemDelegate {
public:
    // nChars becomes QLineEdit::setMaxLength below; 0 leaves the editor's default length.
    CIdentityDelegate(unsigned nChars, QObject* pParent) : QStyledItemDelegate(pParent), m_nChars(nChars) {}
    QWidget* createEditor(QWidget* pParent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* pEditor = QStyledItemDelegate::createEditor(pParent, option, index);
        // The limit applies only when the base delegate made a line edit and a limit was given.
        if (auto* pLine = qobject_cast<QLineEdit*>(pEditor); pLine && m_nChars > 0)
            pLine->setMaxLength(static_cast<int>(m_nChars));
        return pEditor;
    }
    void setEditorData(QWidget* pEditor, const QModelIndex& index) const override
    {
        // Every rebuild emits dataChanged over the existing rows, and the view then reloads open
        // editors through setEditorData. Skipping that once the user has typed keeps the text
        // until the edit ends.
        if (auto* pLine = qobject_cast<QLineEdit*>(pEditor); pLine && pLine->isModified())
            return;
        QStyledItemDelegate::setEditorData(pEditor, index);
    }

private:
    unsigned m_nChars;
};

}  // namespace

// --- Inventory listener ---------------------------------------------------------------------

class DeviceList::CInvCallBack : public IVlInventCallback, public IVlInventParamCB {
public:
    // Without an inventory nothing is registered and both handles stay 0. The parameter notice is
    // registered only when the host offers the parameter interface.
    CInvCallBack(IDeviceListHost& host, IVlInvent* pInvent, DeviceList* pList)
        : m_Host(host), m_pInvent(pInvent), m_pList(pList)
    {
        if (!m_pInvent)
            return;
        // The returned handle is kept for the release; 0 means not registered.
        m_nInventHandle = m_pInvent->SetInventCallback(this);
        if (IVlInventParam* pParam = m_Host.GetInventParam())
            m_nParamHandle = pParam->SetInventParamCallback(this);
    }
    // A handle is released only when it was taken and the main-window object still exists.
    ~CInvCallBack()
    {
        // At application teardown the inventory goes away with the main-window object.
        if (m_Host.MainWindowExists() && m_pInvent) {
            if (m_nInventHandle)
                m_pInvent->ReleaseInventCallback(static_cast<int32_t>(m_nInventHandle));
            if (m_nParamHandle)
                if (IVlInventParam* pParam = m_Host.GetInventParam())
                    pParam->ReleaseInventParamCallback(static_cast<int32_t>(m_nParamHandle));
        }
        // Once the pointer is null, any notice that still arrives returns VL_OK without touching
        // the list.
        m_pList = nullptr;
    }
    CInvCallBack(const CInvCallBack&) = delete;
    CInvCallBack& operator=(const CInvCallBack&) = delete;

    // Each forwarder hands the notice to the list, or answers VL_OK when detached.
    tVlResult StatusChanged(const std::wstring& name, VL_STATUS status) override
    {
        return m_pList ? m_pList->StatusChanged(name, status) : VL_OK;
    }
    tVlResult InventoryChanged(uint32_t count, INVENT_DESC* list) override
    {
        return m_pList ? m_pList->InventoryChanged(count, list) : VL_OK;
    }
    tVlResult InvParamChanged(SSerialInfo* port, SDevInfo* device, uint32_t reason, uint32_t index,
                              float value, std::wstring* text) override
    {
        return m_pList ? m_pList->InvParamChanged(port, device, reason, index, value, text) : VL_OK;
    }

private:
    IDeviceListHost& m_Host;
    IVlInvent* m_pInvent;
    DeviceList* m_pList;
    uint32_t m_nInventHandle = 0;
    uint32_t m_nParamHandle = 0;
};

// --- Model --------------------------------------------------------------------------------------

DeviceListModel::DeviceListModel(DeviceList* pOwner, TABLE eTable, QStringList columnIds, QStringList headers)
    : QAbstractTableModel(pOwner), m_pOwner(pOwner), m_eTable(eTable), m_ColumnIds(std::move(columnIds)),
      m_Headers(std::move(headers))
{}

// An out-of-range row and a key the record lacks both give an invalid QVariant.
QVariant DeviceListModel::Value(int row, const QString& id) const
{
    if (row < 0 || row >= static_cast<int>(m_vRows.size()))
        return QVariant();
    return m_vRows[static_cast<size_t>(row)].value(id);
}

// Row count changes are announced with remove or insert notices, and the rows present before and
// after get one dataChanged instead of a model reset, so the views keep their selection by row
// number. Example: 5 old and 3 new rows remove rows 3..4, then mark rows 0..2 changed; 2 old and 4
// new insert rows 2..3, then mark rows 0..1 changed.
void DeviceListModel::SetRows(std::vector<tRecord> vRows)
{
    const int nOld = static_cast<int>(m_vRows.size());
    const int nNew = static_cast<int>(vRows.size());
    if (nNew < nOld) {
        beginRemoveRows(QModelIndex(), nNew, nOld - 1);
        // The vector is shrunk before endRemoveRows so that the views see the new count when they
        // are told.
        m_vRows.resize(static_cast<size_t>(nNew));
        endRemoveRows();
    }
    if (nNew > nOld) {
        beginInsertRows(QModelIndex(), nOld, nNew - 1);
        m_vRows = std::move(vRows);
        endInsertRows();
    } else {
        m_vRows = std::move(vRows);
    }
    const int nCommon = std::min(nOld, nNew);
    if (nCommon > 0 && !m_ColumnIds.isEmpty())
        emit dataChanged(index(0, 0), index(nCommon - 1, static_cast<int>(m_ColumnIds.size()) - 1));
}

// An empty id repaints the whole row. An unknown id or an out-of-range row, such as RowOfDevice's
// -1, does nothing.
void DeviceListModel::RowChanged(int row, const QString& id)
{
    if (row < 0 || row >= static_cast<int>(m_vRows.size()))
        return;
    if (id.isEmpty()) {
        emit dataChanged(index(row, 0), index(row, static_cast<int>(m_ColumnIds.size()) - 1));
        return;
    }
    const int column = ColumnOf(id);
    if (column >= 0)
        emit dataChanged(index(row, column), index(row, column));
}

int DeviceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_vRows.size());
}

int DeviceListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_ColumnIds.size());
}

// The Connect column has no text: its stored "1" or "0" becomes a check state, and a missing value
// gives no checkbox. Other cells return the stored value for display and as the editor's initial
// text.
QVariant DeviceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_ColumnIds.size())
        return QVariant();
    const QString& id = m_ColumnIds[index.column()];
    const QVariant value = Value(index.row(), id);
    if (id == kConnect) {
        if (role == Qt::CheckStateRole && value.isValid())
            return value.toString() == QStringLiteral("1") ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return value;
    return QVariant();
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_Headers.size())
        return m_Headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

// The unit table stays read-only. Elsewhere Connect is checkable, and ID or Name is editable only
// while ShouldEdit approves, which is asked anew on every call so a change in the unit's readiness
// takes effect at once.
Qt::ItemFlags DeviceListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_eTable == TABLE_UNIT)
        return f;
    const QString& id = m_ColumnIds[index.column()];
    if (id == kConnect)
        f |= Qt::ItemIsUserCheckable;
    else if (m_pOwner->ShouldEdit(m_eTable, id, index.row()))
        f |= Qt::ItemIsEditable;
    return f;
}

// A checkbox toggle becomes "1" or "0" and edited text is passed as typed. It returns true even
// when CommitCell writes nothing; cell values change only through rebuilds.
bool DeviceListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || m_eTable == TABLE_UNIT)
        return false;
    const QString& id = m_ColumnIds[index.column()];
    QString text;
    if (id == kConnect) {
        if (role != Qt::CheckStateRole)
            return false;
        text = value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    } else {
        if (role != Qt::EditRole)
            return false;
        text = value.toString();
    }
    m_pOwner->CommitCell(m_eTable, id, index.row(), text);
    return true;
}

// Only the device table sorts. A section outside the columns, such as the -1 indicator, gives an
// empty key, which UpdDeviceList takes as inventory order.
void DeviceListModel::sort(int column, Qt::SortOrder order)
{
    if (m_eTable != TABLE_DEVICE)
        return;
    const QString id = column >= 0 && column < m_ColumnIds.size() ? m_ColumnIds[column] : QString();
    m_pOwner->SortDevices(id, order == Qt::AscendingOrder);
}

// --- DeviceList ---------------------------------------------------------------------------------

DeviceList::DeviceList(IDeviceListHost& host, IVlUiServices& services, SDeviceDialogHooks hooks,
                       QWidget* pParent)
    : QWidget(pParent, Qt::Window), m_Host(host), m_Services(services), m_Hooks(std::move(hooks)),
      m_pAlive(std::make_shared<bool>(true))
{
    // ViewDidLoad at the end registers with the inventory and fills the tables, so the widgets
    // must exist first.
    setObjectName(QStringLiteral("DeviceList"));
    setWindowTitle(QStringLiteral("Device List"));
    BuildWidgets();
    ViewDidLoad();
}

// The flag is cleared before the listener is released, so connect completions that check it skip
// OnConnectDone from here on.
DeviceList::~DeviceList()
{
    *m_pAlive = false;
    m_pInvCallBack.reset();
}

const QStringList& DeviceList::StatusTexts()
{
    // Indexed by VL_STATUS value: 0 is "Port closed" and 8 is "Unit ready".
    static const QStringList texts = {
        QStringLiteral("Port closed"),         QStringLiteral("Port unavailable"),
        QStringLiteral("Port open"),           QStringLiteral("No Unit found"),
        QStringLiteral("Unit initializing"),   QStringLiteral("Initialization error"),
        QStringLiteral("Unit not responding"), QStringLiteral("Unit restarting"),
        QStringLiteral("Unit ready"),          QStringLiteral("Invalid unit/config."),
        QStringLiteral("Recovery mode")};
    return texts;
}

QString DeviceList::StatusText(VL_STATUS status)
{
    const QStringList& texts = StatusTexts();
    // A status past the last of the 11 texts, e.g. 11, shows "-".
    return status < static_cast<uint32_t>(texts.size()) ? texts[static_cast<int>(status)]
                                                        : QStringLiteral("-");
}

// Skips leading whitespace, takes an optional sign, then reads digits up to the first non-digit
// and ignores the rest. Examples: " -12ab" gives -12, "+" or "" give false, and "99999999999"
// gives INT_MAX.
bool DeviceList::ParseUnitId(const QString& text, int32_t* pValue)
{
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && text[i].isSpace())
        ++i;
    bool bNegative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        bNegative = text[i] == QLatin1Char('-');
        ++i;
    }
    int64_t value = 0;
    bool bDigits = false;
    for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        bDigits = true;
        // Accumulation stops once the value passes INT_MAX + 1, so it stays below about 2.2e10 in
        // int64 and the clamp yields INT_MAX or, negated, INT_MIN.
        if (value <= static_cast<int64_t>(INT_MAX) + 1)
            value = value * 10 + (text[i].unicode() - u'0');
    }
    if (!bDigits)
        return false;
    if (bNegative)
        value = -value;
    value = std::clamp<int64_t>(value, INT_MIN, INT_MAX);
    if (pValue)
        *pValue = static_cast<int32_t>(value);
    return true;
}

void DeviceList::BuildWidgets()
{
    // Column ids and header texts pair by position, so both lists must keep the same order.
    m_pSerModel = new DeviceListModel(
        this, DeviceListModel::TABLE_SERIAL,
        {kSerPort, kConnect, kStatus, kUnitType, kUnitID, kUnitName, kSNumber},
        {QStringLiteral("Port"), QStringLiteral("Connect"), QStringLiteral("Status"), QStringLiteral("Type"),
         QStringLiteral("Unit ID"), QStringLiteral("Name"), QStringLiteral("Serial Number")});
    m_pSerModel->setObjectName(QStringLiteral("SerialListModel"));
    m_pDevModel =
        new DeviceListModel(this, DeviceListModel::TABLE_DEVICE,
                            {kConnect, kIPAdd, kStatus, kHWStat, kUnitType, kUnitID, kUnitName, kSNumber},
                            {QStringLiteral("Connect"), QStringLiteral("Address"), QStringLiteral("Status"),
                             QStringLiteral("Hardware"), QStringLiteral("Type"), QStringLiteral("Unit ID"),
                             QStringLiteral("Name"), QStringLiteral("Serial Number")});
    m_pDevModel->setObjectName(QStringLiteral("DeviceTableModel"));
    m_pUnitModel = new DeviceListModel(
        this, DeviceListModel::TABLE_UNIT, {kItem, kSlot, kStatus, kTypeVer, kSNumber, kFWVer},
        {QStringLiteral("Item"), QStringLiteral("Slot"), QStringLiteral("Status"), QStringLiteral("Type"),
         QStringLiteral("Serial Number"), QStringLiteral("Firmware")});
    m_pUnitModel->setObjectName(QStringLiteral("UnitInfoTableModel"));

    // Every table selects one whole row at a time and starts edits on double click or the platform
    // edit key.
    auto makeTable = [this](DeviceListModel* pModel, const QString& name) {
        auto* pTable = new CEditTableView(this);
        pTable->setObjectName(name);
        pTable->setModel(pModel);
        pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
        pTable->setSelectionMode(QAbstractItemView::SingleSelection);
        pTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        pTable->verticalHeader()->setVisible(false);
        pTable->horizontalHeader()->setStretchLastSection(true);
        return pTable;
    };
    m_pSerialList = makeTable(m_pSerModel, QStringLiteral("SerialList"));
    m_pDeviceTable = makeTable(m_pDevModel, QStringLiteral("DeviceTable"));
    m_pUnitInfoTable = makeTable(m_pUnitModel, QStringLiteral("UnitInfoTable"));
    // The unit table also reports no editable cells, so no trigger would open one.
    m_pUnitInfoTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Serial ports carry older-family units only.
    for (auto [pTable, pModel, nChars] : {std::tuple{m_pSerialList, m_pSerModel, kOlderUnitNameChars},
                                          std::tuple{m_pDeviceTable, m_pDevModel, kUnitNameChars}}) {
        // The unit ID editor has no length limit; the name editor is capped at what the table's
        // units keep of a name.
        pTable->setItemDelegateForColumn(pModel->ColumnOf(kUnitID), new CIdentityDelegate(0, pTable));
        pTable->setItemDelegateForColumn(pModel->ColumnOf(kUnitName), new CIdentityDelegate(nChars, pTable));
    }

    // Only the device table sorts, and it starts unsorted.
    m_pDeviceTable->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_pDeviceTable->horizontalHeader()->setSortIndicatorShown(true);
    m_pDeviceTable->horizontalHeader()->setSectionsClickable(true);
    connect(m_pDeviceTable->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int section, Qt::SortOrder order) { m_pDevModel->sort(section, order); });

    for (QTableView* pTable : {m_pSerialList, m_pDeviceTable}) {
        const TABLE eTable =
            pTable == m_pSerialList ? DeviceListModel::TABLE_SERIAL : DeviceListModel::TABLE_DEVICE;
        connect(pTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, pTable, eTable](const QItemSelection& selected, const QItemSelection&) {
                    // m_bSelecting suppresses the changes SelectRow makes itself. A change that
                    // only deselects is ignored, so clearing the other table leaves the unit table
                    // alone.
                    if (m_bSelecting || selected.isEmpty())
                        return;
                    const QModelIndexList rows = pTable->selectionModel()->selectedRows();
                    // The first selected row goes to SelectRow, which clears the other table and
                    // fills the unit table.
                    SelectRow(eTable, rows.isEmpty() ? -1 : rows.first().row());
                });
        // Right clicks in either table reach OnContextMenu with the table's kind and the click
        // position.
        pTable->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(pTable, &QWidget::customContextMenuRequested, this,
                [this, eTable](const QPoint& pos) { OnContextMenu(eTable, pos); });
    }

    m_pContextMenu = new QMenu(this);
    m_pContextMenu->setObjectName(QStringLiteral("ContextMenu"));

    m_pRefreshButton = new QPushButton(QStringLiteral("Refresh"), this);
    m_pRefreshButton->setObjectName(QStringLiteral("RefreshButton"));
    // Refresh starts a discovery through the host; its results come back as inventory notices.
    connect(m_pRefreshButton, &QPushButton::clicked, this, [this] { RefreshAct(); });

    auto* pSerLabel = new QLabel(QStringLiteral("Serial ports"), this);
    pSerLabel->setObjectName(QStringLiteral("SerialListLabel"));
    auto* pDevLabel = new QLabel(QStringLiteral("Network and Thunderbolt devices"), this);
    pDevLabel->setObjectName(QStringLiteral("DeviceTableLabel"));
    auto* pUnitLabel = new QLabel(QStringLiteral("Modules of the selected unit"), this);
    pUnitLabel->setObjectName(QStringLiteral("UnitInfoTableLabel"));

    // Each table under its title in a pane; the user may move the dividers between them.
    m_pSplitter = new QSplitter(Qt::Vertical, this);
    m_pSplitter->setObjectName(QStringLiteral("DeviceListPanes"));
    // Panes cannot be collapsed, which together with FitToTables' minimum heights keeps at least a
    // header and one row in view.
    m_pSplitter->setChildrenCollapsible(false);
    for (auto [pLabel, pTable] : {std::pair<QLabel*, QTableView*>{pSerLabel, m_pSerialList},
                                  {pDevLabel, m_pDeviceTable},
                                  {pUnitLabel, m_pUnitInfoTable}}) {
        // The pane widget is what PaneHeightForRows finds as the table's parent when it adds the
        // title and margins.
        auto* pPane = new QWidget(m_pSplitter);
        auto* pPaneLayout = new QVBoxLayout(pPane);
        pPaneLayout->setContentsMargins(0, 0, 0, 0);
        pPaneLayout->addWidget(pLabel);
        pPaneLayout->addWidget(pTable, 1);
        m_pSplitter->addWidget(pPane);
    }
    // A taller window goes to the device table.
    m_pSplitter->setStretchFactor(0, 0);
    m_pSplitter->setStretchFactor(1, 1);
    m_pSplitter->setStretchFactor(2, 0);
    // Once the user drags a divider, FitToTables stops setting pane sizes; nothing in this file
    // clears the flag.
    connect(m_pSplitter, &QSplitter::splitterMoved, this, [this] { m_bUserSplit = true; });

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName(QStringLiteral("DeviceListLayout"));
    pLayout->addWidget(m_pSplitter, 1);
    auto* pButtons = new QHBoxLayout();
    pButtons->setObjectName(QStringLiteral("DeviceListButtons"));
    pButtons->addStretch(1);
    pButtons->addWidget(m_pRefreshButton);
    pLayout->addLayout(pButtons);
    // A starting size; FitToTables may widen or heighten it once shown.
    resize(820, 560);
}

void DeviceList::FitToTables()
{
    // Widening happens even while hidden; the heights below need the shown layout.
    FitWidthToTables(this, {m_pSerialList, m_pDeviceTable, m_pUnitInfoTable});
    if (!m_pSplitter || !isVisible() || m_bUserSplit)
        return;
    const std::array<QTableView*, 3> aTables = {m_pSerialList, m_pDeviceTable, m_pUnitInfoTable};
    std::array<int, 3> aWanted{}, aLeast{};
    int nWanted = 0, nLeast = 0;
    for (size_t i = 0; i < aTables.size(); ++i) {
        // A table may be as low as its header and one row.
        aTables[i]->setMinimumHeight(TableHeightForRows(aTables[i], 1));
        // Wanted is the pane with all its rows; least is the pane with a single row.
        aWanted[i] = PaneHeightForRows(aTables[i], aTables[i]->model()->rowCount());
        aLeast[i] = PaneHeightForRows(aTables[i], 1);
        nWanted += aWanted[i];
        nLeast += aLeast[i];
    }
    // Activating the layout first makes the splitter's height match the current window size.
    if (layout())
        layout()->activate();
    // Three panes have two handles between them.
    const int nHandles = 2 * m_pSplitter->handleWidth();
    int nRoom = m_pSplitter->height() - nHandles;
    if (nWanted > nRoom) {
        // Taller for the rows, within the screen.
        const QScreen* pScreen = screen() ? screen() : QGuiApplication::primaryScreen();
        // Free space is the screen's available height minus the window frame; if the window
        // already fills it, nGrow is at most 0 and nothing is resized.
        const int nFree = pScreen ? pScreen->availableGeometry().height() - frameGeometry().height() : 0;
        const int nGrow = std::min(nWanted - nRoom, nFree);
        if (nGrow > 0) {
            resize(width(), height() + nGrow);
            if (layout())
                layout()->activate();
            // The room is re-read after the resize because the layout, not the window, decides the
            // splitter's new height.
            nRoom = m_pSplitter->height() - nHandles;
        }
    }
    // Every pane its rows when they fit, the rest to the device table; else at least one row
    // each and the remaining room in proportion to the rows that do not show.
    QList<int> vSizes;
    if (nWanted <= nRoom) {
        for (int n : aWanted)
            vSizes << n;
        // Pane 1 is the device table; it gets the spare room.
        vSizes[1] += nRoom - nWanted;
    } else if (nLeast >= nRoom) {
        for (int n : aLeast)
            vSizes << n;
    } else {
        // Example: wanted 100, 300 and 80 (480), least 60 each (180), room 300. The spare 120 is
        // shared as 40/300, 240/300 and 20/300, giving 76, 156 and 68, which sum to 300.
        const int nMore = nWanted - nLeast;
        for (size_t i = 0; i < aWanted.size(); ++i)
            vSizes << aLeast[i] + static_cast<int>(static_cast<long long>(nRoom - nLeast) *
                                                   (aWanted[i] - aLeast[i]) / std::max(1, nMore));
    }
    m_pSplitter->setSizes(vSizes);
}

void DeviceList::ViewDidLoad()
{
    // Without an inventory nothing is loaded and m_pInvCallBack stays null, so the next show tries
    // again.
    m_pInventMaster = m_Host.GetInvent();
    if (!m_pInventMaster)
        return;
    // The old registration is released before the new one is made, so two listeners never feed the
    // same list.
    m_pInvCallBack.reset();
    m_pInvCallBack = std::make_unique<CInvCallBack>(m_Host, m_pInventMaster, this);
    // Clearing first drops rows from the previous session before the rebuild fills them again.
    m_pSerModel->SetRows({});
    m_pDevModel->SetRows({});
    UpdSerialList(false);
    UpdDeviceList(false);
    // Row -1 empties the module table, since nothing is selected yet.
    UpdateUnitInfo(DeviceListModel::TABLE_UNIT, -1);
}

// Releases the inventory and the listener; the tables keep their last rows until the next show
// rebuilds them.
void DeviceList::ViewDidDisappear()
{
    m_pInventMaster = nullptr;
    m_pInvCallBack.reset();
}

void DeviceList::showEvent(QShowEvent* pEvent)
{
    // A reload is needed only after ViewDidDisappear dropped the listener; the first show follows
    // the constructor's load.
    if (!m_pInvCallBack)
        ViewDidLoad();
    QWidget::showEvent(pEvent);
    // FitToTables runs after the base event so that isVisible() is already true and the pane
    // sizing takes place.
    FitToTables();
}

void DeviceList::hideEvent(QHideEvent* pEvent)
{
    QWidget::hideEvent(pEvent);
    // A minimised window stays loaded.
    if (!pEvent->spontaneous())
        ViewDidDisappear();
}

void DeviceList::keyPressEvent(QKeyEvent* pEvent)
{
    // Escape only abandons a running cell edit and is not passed on.
    if (pEvent->key() == Qt::Key_Escape) {
        CancelOperation();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

// --- Lookups --------------------------------------------------------------------------------

SDevInfo* DeviceList::FindDevice(const std::wstring& serial)
{
    return FindDeviceBySerial(m_pInventMaster, serial);
}

// A linear search of the host's ports by name; null without an inventory or when no port matches.
SSerialInfo* DeviceList::FindPort(const std::wstring& name)
{
    if (!m_pInventMaster)
        return nullptr;
    const uint32_t n = m_Host.GetNumSerialPorts();
    for (uint32_t i = 0; i < n; ++i) {
        SSerialInfo* pPort = m_Host.GetSerialInfo(i);
        if (pPort && pPort->name == name)
            return pPort;
    }
    return nullptr;
}

// Maps a row to its device through the stored inventory index, so the mapping survives sorting;
// rows outside the table give null.
SDevInfo* DeviceList::DeviceOfRow(int row)
{
    if (!m_pInventMaster)
        return nullptr;
    const QVariant iDev = m_pDevModel->Value(row, kIDev);
    if (!iDev.isValid())
        return nullptr;
    return m_pInventMaster->GetDeviceByIndex(iDev.toUInt());
}

// The reverse lookup: the table row holding inventory index iDev, or -1.
int DeviceList::RowOfDevice(uint32_t iDev) const
{
    const auto& rows = m_pDevModel->Rows();
    for (size_t r = 0; r < rows.size(); ++r) {
        const QVariant v = rows[r].value(kIDev);
        if (v.isValid() && v.toUInt() == iDev)
            return static_cast<int>(r);
    }
    return -1;
}

// Used with port names and with device serials alike; null without an inventory, on a failed
// inventory read or when no entry has that name.
const INVENT_DESC* DeviceList::MatchPort(const std::wstring& name)
{
    if (!m_pInventMaster)
        return nullptr;
    uint32_t count = 0;
    INVENT_DESC* pList = nullptr;
    if (m_pInventMaster->GetInventory(&count, &pList) != VL_OK || !pList)
        return nullptr;
    for (uint32_t i = 0; i < count; ++i)
        if (pList[i].name == name)
            return &pList[i];
    return nullptr;
}

// A serial row number is passed to the host as the port index; a device row goes through its
// stored inventory index. Both out-parameters are always written, null when nothing is found.
SUnitInfo* DeviceList::UnitOfRow(TABLE eTable, int row, SSerialInfo** ppPort, SDevInfo** ppDevice)
{
    SSerialInfo* pPort = nullptr;
    SDevInfo* pDevice = nullptr;
    SUnitInfo* pUnit = nullptr;
    if (m_pInventMaster && row >= 0) {
        if (eTable == DeviceListModel::TABLE_SERIAL) {
            if (row < static_cast<int>(m_pSerModel->Rows().size())) {
                pPort = m_Host.GetSerialInfo(static_cast<uint32_t>(row));
                pUnit = pPort ? m_Host.GetPortUnit(pPort) : nullptr;
            }
        } else if (eTable == DeviceListModel::TABLE_DEVICE) {
            pDevice = DeviceOfRow(row);
            pUnit = pDevice ? m_Host.GetDeviceUnit(pDevice) : nullptr;
        }
    }
    if (ppPort)
        *ppPort = pPort;
    if (ppDevice)
        *ppDevice = pDevice;
    return pUnit;
}

bool DeviceList::IsRowSelected(QTableView* pTable, int row) const
{
    // A negative row, such as RowOfDevice's -1, counts as not selected.
    if (row < 0)
        return false;
    return pTable->selectionModel()->isRowSelected(row, QModelIndex());
}

// --- Rebuilding -----------------------------------------------------------------------------

void DeviceList::UpdSerialList(bool /*bReload*/)
{
    // The model tells its views about every change, so "reload" needs no work of its own.
    if (!m_pInventMaster)
        return;
    std::vector<DeviceListModel::tRecord> vRows;
    // One row per non-null port: its description, Connect from whether the inventory lists the
    // port's name, that entry's status, and from the unit record its type, ID, name and serial.
    const uint32_t n = m_Host.GetNumSerialPorts();
    for (uint32_t i = 0; i < n; ++i) {
        SSerialInfo* pPort = m_Host.GetSerialInfo(i);
        if (!pPort)
            continue;
        DeviceListModel::tRecord record;
        record.insert(kSerPort, VlString2QString(pPort->description));
        const INVENT_DESC* pEntry = MatchPort(pPort->name);
        record.insert(kConnect, pEntry ? QStringLiteral("1") : QStringLiteral("0"));
        record.insert(kStatus, pEntry ? StatusText(pEntry->status) : QStringLiteral("-"));
        SUnitInfo* pUnit = m_Host.GetPortUnit(pPort);
        if (pUnit && pUnit->pVlParams) {
            IVlParams* pParams = pUnit->pVlParams;
            PutText(record, kUnitType, pParams, kPidUnitType, 0);
            float value = 0.0f;
            if (ReadValue(pParams, kPidUnitId, 0, &value))
                record.insert(kUnitID, QString::number(static_cast<int>(value)));
            PutText(record, kUnitName, pParams, kPidUnitName, 0);
            PutText(record, kSNumber, pParams, kPidSerialNumber, 0);
        }
        vRows.push_back(std::move(record));
    }
    m_pSerModel->SetRows(std::move(vRows));
    // Every rebuild while shown refits the window to the new contents.
    if (isVisible())
        FitToTables();
}

QString DeviceList::HardwareStatus(SDevInfo* pDevice)
{
    // A device without a host connection always shows "-".
    if (!pDevice || !m_Host.HasConnection(pDevice))
        return QStringLiteral("-");
    QString text = QStringLiteral("-");
    VL_STATUS status = 0;
    // "OK" needs the device connected and the inventory reporting it ready; failures found below
    // replace it.
    if (pDevice->connected && m_pInventMaster &&
        m_pInventMaster->GetUnitStatus(pDevice->serial, &status) == VL_OK && status == VL_STATUS_READY)
        text = QStringLiteral("OK");
    SUnitInfo* pUnit = m_Host.GetDeviceUnit(pDevice);
    if (!pUnit || !pUnit->pVlParams)
        return text;
    IVlParams* pParams = pUnit->pVlParams;
    QStringList failures;
    // Supplies and fans the unit does not have are never reported.
    auto checked = [pParams](uint32_t id, uint32_t instance) {
        uint32_t index = 0;
        if (pParams->GetParamIndex(id, instance, &index) != PR_DONE)
            return false;
        const PARAM_RESULT caps = pParams->CheckCaps(index, 0.0f, 0);
        if (ParamUnavailable(caps))
            return false;
        float value = 0.0f;
        return pParams->GetParam(index, &value, nullptr) == PR_DONE && value > 0.5f;
    };
    // Instances count from 0 and are shown from 1. Example: failures at PSU instance 1 and card
    // position 9 give "PSU 2 Fail, Card 3 Fail".
    for (uint32_t i = 0; i < 2; ++i)
        if (checked(kPidPsuStatus, i))
            failures << QStringLiteral("PSU %1 Fail").arg(i + 1);
    for (uint32_t i = 0; i < 3; ++i)
        if (checked(kPidFanStatus, i))
            failures << QStringLiteral("Fan %1 Fail").arg(i + 1);
    for (uint32_t i = FIRST_CARD_POSITION; i <= LAST_CARD_POSITION; ++i) {
        float value = 0.0f;
        // Cards are judged by their module hardware status, failing above 1.5 rather than 0.5.
        if (ReadValue(pParams, kPidModuleHwStatus, i, &value) && value > 1.5f)
            failures << QStringLiteral("Card %1 Fail").arg(i - 6);
    }
    if (!failures.isEmpty())
        text = failures.join(QStringLiteral(", "));
    return text;
}

void DeviceList::UpdDeviceList(bool /*bReload*/)
{
    if (!m_pInventMaster)
        return;
    std::vector<DeviceListModel::tRecord> vRows;
    const uint32_t n = m_pInventMaster->GetNumDevices();
    for (uint32_t i = 0; i < n; ++i) {
        SDevInfo* pDevice = m_pInventMaster->GetDeviceByIndex(i);
        if (!pDevice)
            continue;
        DeviceListModel::tRecord record;
        // A connected device with a host connection asks its transport kind, and kind 2 selects
        // tbName for the address; otherwise the host's check by serial decides.
        const bool bTb = pDevice->connected && m_Host.HasConnection(pDevice)
                             ? m_Host.GetTransportKind(pDevice) == 2
                             : m_Host.IsThunderboltDevice(pDevice->serial);
        record.insert(kIPAdd, VlString2QString(bTb ? pDevice->tbName : pDevice->address));
        record.insert(kConnect, pDevice->connected ? QStringLiteral("1") : QStringLiteral("0"));
        // The inventory entry is looked up by the device's serial, as ports are by name.
        const INVENT_DESC* pEntry = MatchPort(pDevice->serial);
        record.insert(kStatus, pEntry ? StatusText(pEntry->status) : QStringLiteral("-"));
        record.insert(kHWStat, HardwareStatus(pDevice));
        record.insert(kUnitType, VlString2QString(pDevice->devType));
        // The unit ID and index are stored as int so that sorting compares them as numbers.
        record.insert(kUnitID, static_cast<int>(pDevice->unitId));
        record.insert(kUnitName, VlString2QString(pDevice->unitName));
        record.insert(kSNumber, VlString2QString(pDevice->serial));
        record.insert(kIDev, static_cast<int>(i));
        vRows.push_back(std::move(record));
    }
    if (!m_sSortKey.isEmpty()) {
        const QString key = m_sSortKey;
        const bool bAscending = m_bSortAscending;
        // A stable sort keeps devices with equal keys in inventory order, in both directions.
        std::stable_sort(
            vRows.begin(), vRows.end(),
            [&key, bAscending](const DeviceListModel::tRecord& a, const DeviceListModel::tRecord& b) {
                const int c = CompareCells(a.value(key), b.value(key));
                return bAscending ? c < 0 : c > 0;
            });
    }
    m_pDevModel->SetRows(std::move(vRows));
    if (isVisible())
        FitToTables();
}

void DeviceList::SortDevices(const QString& columnId, bool bAscending)
{
    // The key and direction are kept, so every later rebuild sorts the same way.
    m_sSortKey = columnId;
    m_bSortAscending = bAscending;
    UpdDeviceList(true);
}

void DeviceList::UpdateUnitInfo(TABLE eTable, int row)
{
    std::vector<DeviceListModel::tRecord> vRows;
    SSerialInfo* pPort = nullptr;
    SDevInfo* pDevice = nullptr;
    SUnitInfo* pUnit = row >= 0 ? UnitOfRow(eTable, row, &pPort, &pDevice) : nullptr;
    // A serial unit with GUI properties lists one row per property. Example: variant 10 and
    // version 2.5 give "0x0A" and "2.05".
    if (pPort && pUnit && pUnit->pGuiParams) {
        uint32_t count = 0;
        PROP_STRUCT* pProps = nullptr;
        if (pUnit->pGuiParams->GetGuiProperties(&count, &pProps) && pProps) {
            for (uint32_t i = 0; i < count; ++i) {
                const PROP_STRUCT& prop = pProps[i];
                DeviceListModel::tRecord record;
                // A null property name becomes an empty item.
                record.insert(kItem, QString::fromUtf8(prop.name ? prop.name : ""));
                record.insert(kSlot, QString());
                record.insert(kStatus, QString());
                record.insert(kTypeVer, QString::asprintf("0x%02X", static_cast<unsigned>(prop.variant)));
                record.insert(kSNumber, QString());
                record.insert(kFWVer, QString::asprintf("%u.%02u", static_cast<unsigned>(prop.verMajor),
                                                        static_cast<unsigned>(prop.verMinor)));
                vRows.push_back(std::move(record));
            }
        }
    } else if (pDevice && pDevice->connected && pUnit && pUnit->pVlParams) {
        IVlParams* pParams = pUnit->pVlParams;
        for (uint32_t pos = 0; pos < MODULE_POSITIONS; ++pos) {
            float status = 0.0f;
            if (!ReadValue(pParams, kPidModuleHwStatus, pos, &status))
                status = 0.0f;
            // The negated test also skips a NaN status; a failed read counts as 0 and is skipped
            // as well.
            if (!(status > 0.5f))
                continue;
            DeviceListModel::tRecord record;
            PutText(record, kItem, pParams, kPidModuleDescription, pos);
            // Example: position 9 gives slot "3"; positions outside 7..14 get no slot.
            record.insert(kSlot, pos >= FIRST_CARD_POSITION && pos <= LAST_CARD_POSITION
                                     ? QString::number(pos - 6)
                                     : QString());
            uint32_t index = 0;
            PARAM_DEF def;
            QString label;
            // The status text is the enum label at the status truncated to an integer, used only
            // when the status is not above the definition's max. Example: status 2.0 with max 3
            // gives labels[2].
            if (pParams->GetParamIndex(kPidModuleHwStatus, pos, &index) == PR_DONE &&
                pParams->GetParamDef(index, &def) == PR_DONE && def.kind == PARAM_KIND_ENUM && def.labels &&
                !(status > def.max))
                label = VlString2QString(def.labels[static_cast<int>(status)]);
            record.insert(kStatus, label);
            PutText(record, kTypeVer, pParams, kPidModuleType, pos);
            PutText(record, kSNumber, pParams, kPidModuleSerialNumber, pos);
            PutText(record, kFWVer, pParams, kPidModuleSwVersion, pos);
            vRows.push_back(std::move(record));
        }
    }
    m_pUnitModel->SetRows(std::move(vRows));
    if (isVisible())
        FitToTables();
}

void DeviceList::RebuildSelectedUnitInfo()
{
    // A serial selection wins over a device selection; with neither, the module table is left as
    // it is.
    const QModelIndexList ser = m_pSerialList->selectionModel()->selectedRows();
    const QModelIndexList dev = m_pDeviceTable->selectionModel()->selectedRows();
    if (!ser.isEmpty())
        UpdateUnitInfo(DeviceListModel::TABLE_SERIAL, ser.first().row());
    else if (!dev.isEmpty())
        UpdateUnitInfo(DeviceListModel::TABLE_DEVICE, dev.first().row());
}

void DeviceList::SelectRow(TABLE eTable, int row)
{
    QTableView* pTable = eTable == DeviceListModel::TABLE_SERIAL ? m_pSerialList : m_pDeviceTable;
    QTableView* pOther = eTable == DeviceListModel::TABLE_SERIAL ? m_pDeviceTable : m_pSerialList;
    // The flag keeps the selection handler from calling SelectRow again while the other table is
    // cleared and this row selected, so at most one table keeps a selection.
    m_bSelecting = true;
    pOther->clearSelection();
    if (row >= 0 && !IsRowSelected(pTable, row))
        pTable->selectRow(row);
    m_bSelecting = false;
    // Row -1 empties the module table.
    UpdateUnitInfo(eTable, row);
}

// --- Editing --------------------------------------------------------------------------------

bool DeviceList::ShouldEdit(TABLE eTable, const QString& columnId, int row)
{
    // Only the unit ID and name can be edited, and only while the row's unit record is in the
    // ready link state.
    if (eTable == DeviceListModel::TABLE_UNIT || (columnId != kUnitID && columnId != kUnitName))
        return false;
    SUnitInfo* pUnit = UnitOfRow(eTable, row, nullptr, nullptr);
    return pUnit && pUnit->nLinkState == ULS_READY;
}

// Inside CommitCell, a notice only marks a rebuild as pending and returns true, so its caller
// skips its own rebuild.
bool DeviceList::Deferred()
{
    if (m_nDeferDepth == 0)
        return false;
    m_bRebuildPending = true;
    return true;
}

void DeviceList::EndDeferral()
{
    // Nested commits count down; only the outermost end runs a rebuild, and only when a notice
    // asked for one during the commit.
    if (--m_nDeferDepth > 0 || !m_bRebuildPending)
        return;
    m_bRebuildPending = false;
    UpdSerialList(true);
    UpdDeviceList(true);
    RebuildSelectedUnitInfo();
}

void DeviceList::CommitCell(TABLE eTable, const QString& columnId, int row, const QString& text)
{
    SSerialInfo* pPort = nullptr;
    SDevInfo* pDevice = nullptr;
    // Rows that resolve to neither a port nor a device are ignored, before the deferral count is
    // raised.
    SUnitInfo* pUnit = UnitOfRow(eTable, row, &pPort, &pDevice);
    if (!pPort && !pDevice)
        return;
    DeviceListModel* pModel = eTable == DeviceListModel::TABLE_SERIAL ? m_pSerModel : m_pDevModel;
    // The host calls below may send inventory notices while the view is still inside setData.
    // Deferral holds those rebuilds until EndDeferral.
    ++m_nDeferDepth;
    if (columnId == kConnect) {
        // Unchecking forgets a saved device, removes the unit and stores "0" at once, so the box
        // stays cleared until the next rebuild.
        if (text == QStringLiteral("0")) {
            if (pDevice)
                m_Host.RemoveSavedDevice(pDevice->serial);
            m_Host.RemoveUnit(pPort, pDevice);
            if (row < static_cast<int>(pModel->Rows().size()))
                pModel->MutableRows()[static_cast<size_t>(row)].insert(kConnect, text);
        } else {
            // The key identifies the port or device in the completion; whether the device was
            // connected before decides below when its box shows checked.
            const bool bWasConnected = pDevice && pDevice->connected;
            const bool bIsPort = pDevice == nullptr;
            const std::wstring key = pDevice ? pDevice->serial : pPort->name;
            // The completion holds only a weak reference, so it does nothing once the window is
            // gone or being destroyed.
            std::weak_ptr<bool> wAlive = m_pAlive;
            const tVlResult result =
                m_Host.AddUnit(pPort, pDevice, [this, wAlive, bIsPort, key](tVlResult r) {
                    if (auto p = wAlive.lock(); p && *p)
                        OnConnectDone(bIsPort, key, r);
                });
            // A refused start posts the error, and the stored value, still unchecked, is repainted
            // below.
            if (result != VL_OK) {
                PostConnectError(result);
            } else if (bIsPort || bWasConnected) {
                // A device is remembered only once its connection stands; a new attempt
                // remembers it when it succeeds (OnConnectDone).
                if (!bIsPort)
                    m_Host.AddSavedDevice(key);
                if (row < static_cast<int>(pModel->Rows().size()))
                    pModel->MutableRows()[static_cast<size_t>(row)].insert(kConnect, text);
            }
        }
        // The view toggled its own checkbox, so the Connect cell is repainted from the stored
        // value in every case.
        pModel->RowChanged(row, kConnect);
    } else if ((columnId == kUnitID || columnId == kUnitName) && pUnit && pUnit->nLinkState == ULS_READY &&
               pUnit->pVlParams) {
        IVlParams* pParams = pUnit->pVlParams;
        uint32_t index = 0;
        if (columnId == kUnitID) {
            int32_t value = 0;
            std::wstring empty;
            // Text without digits writes nothing; other text is clamped to int32 and written as a
            // float with an empty text.
            if (ParseUnitId(text, &value) && pParams->GetParamIndex(kPidUnitId, 0, &index) == PR_DONE)
                WriteParam(pParams, index, static_cast<float>(value), &empty);
        } else {
            // A name is written through the text argument with value 0.
            std::wstring name = QString2VlString(text);
            if (pParams->GetParamIndex(kPidUnitName, 0, &index) == PR_DONE)
                WriteParam(pParams, index, 0.0f, &name);
        }
    }
    // Pairs with the increment above and runs any rebuild that notices asked for during the
    // commit.
    EndDeferral();
}

void DeviceList::OnConnectDone(bool bPort, const std::wstring& key, tVlResult result)
{
    // Success saves the device, then rebuilds both lists; inside a commit the rebuild is left to
    // EndDeferral.
    if (result == VL_OK) {
        if (!bPort && m_pInventMaster)
            m_Host.AddSavedDevice(key);
        if (!Deferred()) {
            UpdSerialList(true);
            UpdDeviceList(true);
        }
        return;
    }
    // A removal while connecting is the user's own cancellation.
    if (result != VL_E_ABORT)
        PostConnectError(result);
}

void DeviceList::PostConnectError(tVlResult result)
{
    // The core refuses a unit beyond the limit with its general failure code: say why.
    const QString limit =
        result == VL_E_FAIL && UnitsWithRecord() >= VL_MAX_UNITS
            ? QStringLiteral("At most %1 units can be connected at once.\n").arg(VL_MAX_UNITS)
            : QString();
    // Completions arrive inside the inventory's own calls: the alert runs from the event loop.
    const QString text = QStringLiteral("Connection error\n") + limit +
                         QString::asprintf("Error code:0x%08X", static_cast<unsigned>(result));
    // If the window is destroyed before the queued call runs, the guarded pointer is null and no
    // alert appears.
    QPointer<DeviceList> pSelf(this);
    QMetaObject::invokeMethod(
        this,
        [pSelf, text] {
            if (pSelf)
                pSelf->m_Services.ShowAlert(pSelf, QStringLiteral("Velmar"), text, {},
                                            IVlUiServices::ALERT_WARNING);
        },
        Qt::QueuedConnection);
}

uint32_t DeviceList::UnitsWithRecord()
{
    // Counts the ports and the devices that have a unit record, whether or not their connection
    // has finished.
    uint32_t n = 0;
    for (uint32_t i = 0; i < m_Host.GetNumSerialPorts(); ++i)
        if (m_Host.GetPortUnit(m_Host.GetSerialInfo(i)))
            ++n;
    if (m_pInventMaster)
        for (uint32_t i = 0; i < m_pInventMaster->GetNumDevices(); ++i)
            if (m_Host.GetDeviceUnit(m_pInventMaster->GetDeviceByIndex(i)))
                ++n;
    return n;
}

// --- Actions --------------------------------------------------------------------------------

void DeviceList::RefreshAct()
{
    // The button only refreshes network discovery.
    RefreshIP();
}

void DeviceList::RefreshIP()
{
    // Discovery starts only while the main-window object exists; the results arrive as inventory
    // notices.
    if (m_Host.MainWindowExists())
        m_Host.StartDiscovery();
}

void DeviceList::CancelOperation()
{
    // Both tables were made by makeTable as CEditTableView, which makes the cast valid.
    for (QTableView* pTable : {m_pSerialList, m_pDeviceTable})
        static_cast<CEditTableView*>(pTable)->AbortEdit();
}

// --- Inventory notifications ----------------------------------------------------------------

tVlResult DeviceList::StatusChanged(const std::wstring& name, VL_STATUS status)
{
    // Ports are matched by name first; a notice that matches no port is then looked up as a device
    // serial.
    if (!m_pInventMaster)
        return VL_OK;
    const uint32_t nPorts = m_Host.GetNumSerialPorts();
    for (uint32_t i = 0; i < nPorts; ++i) {
        SSerialInfo* pPort = m_Host.GetSerialInfo(i);
        if (!pPort || pPort->name != name)
            continue;
        // During a commit, a matching port returns here and its rebuild is left to EndDeferral.
        if (Deferred())
            return VL_OK;
        UpdSerialList(false);
        m_pSerModel->RowChanged(static_cast<int>(i));
        // The module table is refreshed only when this port's row is the selected one.
        if (IsRowSelected(m_pSerialList, static_cast<int>(i)))
            UpdateUnitInfo(DeviceListModel::TABLE_SERIAL, static_cast<int>(i));
        return VL_OK;
    }
    int iDev = -1;
    const uint32_t nDevices = m_pInventMaster->GetNumDevices();
    for (uint32_t i = 0; i < nDevices; ++i) {
        SDevInfo* pDevice = m_pInventMaster->GetDeviceByIndex(i);
        if (pDevice && pDevice->serial == name) {
            iDev = static_cast<int>(i);
            break;
        }
    }
    // A device the table does not show yet is skipped entirely, its open dialogs included.
    if (iDev < 0 || RowOfDevice(static_cast<uint32_t>(iDev)) < 0)
        return VL_OK;
    // When deferred, the rebuild is skipped but the dialogs below still hear of the change.
    if (!Deferred()) {
        UpdDeviceList(false);
        // The row is looked up again after the rebuild, since sorting may have moved the device.
        const int row = RowOfDevice(static_cast<uint32_t>(iDev));
        m_pDevModel->RowChanged(row);
        if (IsRowSelected(m_pDeviceTable, row))
            UpdateUnitInfo(DeviceListModel::TABLE_DEVICE, row);
    }
    // Any status change of the device whose network settings dialog is open closes that dialog and
    // drops the reference to it.
    if (m_pNetSetViewCntl && m_sNetSetSerial == name) {
        m_pNetSetViewCntl->close();
        ClearNetSetRef();
    }
    // The firmware dialog of the same device receives every status while it is open.
    if (m_pFlashProgViewCntl && m_sFlashProgSerial == name && m_Hooks.fnFirmwareStatus)
        m_Hooks.fnFirmwareStatus(m_pFlashProgViewCntl, status);
    return VL_OK;
}

tVlResult DeviceList::InventoryChanged(uint32_t /*count*/, INVENT_DESC* /*list*/)
{
    // The count and list are not used; the rebuild reads the inventory itself.
    if (!m_pInventMaster || Deferred())
        return VL_OK;
    UpdSerialList(true);
    UpdDeviceList(true);
    RebuildSelectedUnitInfo();
    return VL_OK;
}

tVlResult DeviceList::InvParamChanged(SSerialInfo* pPort, SDevInfo* pDevice, uint32_t reason, uint32_t index,
                                      float value, std::wstring* text)
{
    // PR_BAD_INDEX answers a notice that has neither a port nor a device, or no unit record or
    // definition for the index.
    if (!pPort && !pDevice)
        return PR_BAD_INDEX;
    SUnitInfo* pUnit = pPort ? m_Host.GetPortUnit(pPort) : m_Host.GetDeviceUnit(pDevice);
    PARAM_DEF def;
    if (!pUnit || !pUnit->pVlParams || pUnit->pVlParams->GetParamDef(index, &def) != PR_DONE)
        return PR_BAD_INDEX;
    if (!m_pInventMaster)
        return VL_OK;
    // Maps the identity parameters to their columns; any other id gives an empty key.
    auto identityKey = [](uint32_t id) {
        switch (id) {
        case kPidSerialNumber: return kSNumber;
        case kPidUnitId: return kUnitID;
        case kPidUnitName: return kUnitName;
        default: return QString();
        }
    };
    // On a serial port only identity changes repaint; the rebuild goes to the port's row, found by
    // name.
    if (pPort) {
        const QString key = identityKey(def.id);
        if (key.isEmpty())
            return VL_OK;
        const uint32_t n = m_Host.GetNumSerialPorts();
        for (uint32_t i = 0; i < n; ++i) {
            SSerialInfo* p = m_Host.GetSerialInfo(i);
            if (!p || p->name != pPort->name)
                continue;
            if (!Deferred()) {
                UpdSerialList(false);
                m_pSerModel->RowChanged(static_cast<int>(i), key);
            }
            break;
        }
        return VL_OK;
    }

    // The network settings dialog receives every parameter change of its device, before the
    // filtering below and even while a commit runs.
    if (m_pNetSetViewCntl && m_sNetSetSerial == pDevice->serial && m_Hooks.fnNetworkParamChanged)
        m_Hooks.fnNetworkParamChanged(m_pNetSetViewCntl, reason, index, value, text);
    QString key;
    bool bUnitInfo = false;
    // Health parameters repaint the hardware cell, identity ones their own cell, and module
    // description or serial only the module table; every other id is ignored.
    switch (def.id) {
    case kPidPsuStatus:
    case kPidFanStatus:
    case kPidTemperature:
    case kPidModuleHwStatus: key = kHWStat; break;
    case kPidSerialNumber:
    case kPidUnitId:
    case kPidUnitName: key = identityKey(def.id); break;
    case kPidModuleDescription:
    case kPidModuleSerialNumber: bUnitInfo = true; break;
    default: return VL_OK;
    }
    int iDev = -1;
    const uint32_t nDevices = m_pInventMaster->GetNumDevices();
    for (uint32_t i = 0; i < nDevices; ++i)
        if (m_pInventMaster->GetDeviceByIndex(i) == pDevice) {
            iDev = static_cast<int>(i);
            break;
        }
    const int row = iDev < 0 ? -1 : RowOfDevice(static_cast<uint32_t>(iDev));
    // A device not shown, or a notice during a commit, ends here; the commit's single rebuild
    // covers it.
    if (row < 0 || Deferred())
        return VL_OK;
    if (bUnitInfo) {
        // Module changes reach the module table only when this device's row is selected.
        if (IsRowSelected(m_pDeviceTable, row))
            UpdateUnitInfo(DeviceListModel::TABLE_DEVICE, row);
        return VL_OK;
    }
    UpdDeviceList(false);
    // The row is looked up again, since the rebuild may have moved the device under the current
    // sort.
    m_pDevModel->RowChanged(RowOfDevice(static_cast<uint32_t>(iDev)), key);
    return VL_OK;
}

void DeviceList::ClearNetSetRef()
{
    // Clears both the dialog pointer and its serial, so neither status nor parameter notices reach
    // it again.
    m_pNetSetViewCntl = nullptr;
    m_sNetSetSerial.clear();
}
