/*
 * Serves table rows to Qt views, each row a hash from column identifier to value. data and
 * headerData read m_vRows, m_Headers and m_vHeaderMarks. flags, setData and the drag-and-drop
 * overrides pass every decision to the SHooks callbacks the owner installs. An edit never touches
 * m_vRows: setData only hands the value to fnSetValue, and the rows change only when the owner
 * calls SetRow or SetRows.
 */
#include "app/ui/rtpreset/RtPreTableModel.h"

#include <QBrush>
#include <QMimeData>

// m_vHeaderMarks gets one invalid colour per column id. This relies on m_ColumnIds being declared,
// and so initialised, before it. headers may hold fewer titles than there are columns; SetHeader
// pads the list when needed.
RtPreTableModel::RtPreTableModel(QStringList columnIds, QStringList headers, QObject* pParent)
    : QAbstractTableModel(pParent), m_ColumnIds(std::move(columnIds)), m_Headers(std::move(headers)),
      m_vHeaderMarks(static_cast<size_t>(m_ColumnIds.size()))
{}

void RtPreTableModel::SetColourKey(const QString& columnId, const QString& colourKey)
{
    // A second call for the same column replaces the earlier colour key.
    m_mColourKeys.insert(columnId, colourKey);
}

QVariant RtPreTableModel::Value(int row, const QString& id) const
{
    // An out-of-range row gives an invalid QVariant, and so does a key the record lacks, through
    // QHash::value.
    if (row < 0 || row >= static_cast<int>(m_vRows.size()))
        return QVariant();
    return m_vRows[static_cast<size_t>(row)].value(id);
}

void RtPreTableModel::SetRows(std::vector<tRecord> vRows)
{
    // With an equal row count the rows are swapped in place and only dataChanged is sent, so the
    // views keep their selection and scroll position; any other count resets the model. Example: 3
    // rows replaced by 3 signal cells (0,0) to (2, last column), while 3 replaced by 4 resets.
    if (vRows.size() == m_vRows.size()) {
        m_vRows = std::move(vRows);
        // Two empty lists have nothing to report, and index(-1, …) would be invalid.
        if (!m_vRows.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    m_vRows = std::move(vRows);
    endResetModel();
}

void RtPreTableModel::SetRow(int row, tRecord record)
{
    // row may equal the row count, which appends; anything beyond is ignored. Example: with 5
    // rows, row 5 appends a sixth and row 6 does nothing.
    if (row < 0 || row > static_cast<int>(m_vRows.size()))
        return;
    if (row == static_cast<int>(m_vRows.size())) {
        beginInsertRows(QModelIndex(), row, row);
        m_vRows.push_back(std::move(record));
        endInsertRows();
        return;
    }
    m_vRows[static_cast<size_t>(row)] = std::move(record);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void RtPreTableModel::SetHeader(int column, const QString& title, const QColor& mark)
{
    // Only existing columns take a header; others are ignored.
    if (column < 0 || column >= columnCount())
        return;
    // An unchanged title and mark send no headerDataChanged, so repeated calls cost the view
    // nothing.
    if (m_Headers.value(column) == title && m_vHeaderMarks[static_cast<size_t>(column)] == mark)
        return;
    // Pads the titles when the constructor received fewer of them than there are columns.
    while (m_Headers.size() <= column)
        m_Headers.append(QString());
    m_Headers[column] = title;
    m_vHeaderMarks[static_cast<size_t>(column)] = mark;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int RtPreTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_vRows.size());
}

int RtPreTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_ColumnIds.size());
}

QVariant RtPreTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QString& id = m_ColumnIds.at(index.column());
    const QVariant value = Value(index.row(), id);
    // The check column shows only a check state, never text. "1" is checked; any other value, a
    // missing one included, is unchecked.
    if (id == m_sCheckColumn) {
        if (role == Qt::CheckStateRole)
            return value.toString() == QStringLiteral("1") ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
        return value;
    // The colour comes from another key of the same record, as set by SetColourKey; text on it is
    // always white.
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        auto it = m_mColourKeys.constFind(id);
        if (it == m_mColourKeys.constEnd())
            return QVariant();
        // A value that is not a colour converts to an invalid QColor, so the cell keeps the view's
        // own colours.
        const QColor colour = Value(index.row(), it.value()).value<QColor>();
        if (!colour.isValid())
            return QVariant();
        return role == Qt::BackgroundRole ? QVariant(QBrush(colour)) : QVariant(QBrush(Qt::white));
    }
    return QVariant();
}

QVariant RtPreTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections get no data at all.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QVariant();
    const QColor mark = m_vHeaderMarks[static_cast<size_t>(section)];
    switch (role) {
    case Qt::DisplayRole: return m_Headers.value(section);
    case Qt::BackgroundRole: return mark.isValid() ? QVariant(QBrush(mark)) : QVariant();
    case Qt::ForegroundRole: return mark.isValid() ? QVariant(QBrush(Qt::white)) : QVariant();
    default: return QVariant();
    }
}

Qt::ItemFlags RtPreTableModel::flags(const QModelIndex& index) const
{
    // The table itself takes drops between rows; the rows do not.
    if (!index.isValid())
        return m_Hooks.fnDrop ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const QString& id = m_ColumnIds.at(index.column());
    // Without an fnEditable hook no cell is editable.
    const bool bEditable = m_Hooks.fnEditable && m_Hooks.fnEditable(index.row(), id);
    if (bEditable)
        f |= id == m_sCheckColumn ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    if (m_Hooks.fnCanDrag && m_Hooks.fnCanDrag(index.row()))
        f |= Qt::ItemIsDragEnabled;
    return f;
}

bool RtPreTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Without fnSetValue every edit is refused.
    if (!index.isValid() || !m_Hooks.fnSetValue)
        return false;
    const QString& id = m_ColumnIds.at(index.column());
    if (id == m_sCheckColumn) {
        if (role != Qt::CheckStateRole)
            return false;
        // The check state is stored as "1" or "0", the same strings that data() reads back.
        const bool bOn = value.toInt() == Qt::Checked;
        m_Hooks.fnSetValue(index.row(), id, bOn ? QStringLiteral("1") : QStringLiteral("0"));
        // Reports success without emitting dataChanged; the view only shows the new value once the
        // owner writes the row back.
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    m_Hooks.fnSetValue(index.row(), id, value);
    return true;
}

QStringList RtPreTableModel::mimeTypes() const
{
    // An empty sDragType offers no MIME types.
    return m_Hooks.sDragType.isEmpty() ? QStringList() : QStringList{m_Hooks.sDragType};
}

QMimeData* RtPreTableModel::mimeData(const QModelIndexList& indexes) const
{
    // Only the row of the first index is dragged, even when several cells are selected.
    if (indexes.isEmpty() || !m_Hooks.fnDragData)
        return nullptr;
    return m_Hooks.fnDragData(indexes.first().row());
}

bool RtPreTableModel::canDropMimeData(const QMimeData* pData, Qt::DropAction, int row, int,
                                      const QModelIndex&) const
{
    // A row of -1, a drop on an item or past the last row, is passed as the row count, so the hook
    // sees an append. Example: with 4 rows, -1 becomes 4. bDrop false only asks whether a drop
    // would be taken.
    return m_Hooks.fnDrop && m_Hooks.fnDrop(pData, row < 0 ? rowCount() : row, false);
}

bool RtPreTableModel::dropMimeData(const QMimeData* pData, Qt::DropAction, int row, int, const QModelIndex&)
{
    // The same mapping as in canDropMimeData, with bDrop true so that the hook performs the drop.
    return m_Hooks.fnDrop && m_Hooks.fnDrop(pData, row < 0 ? rowCount() : row, true);
}
