#pragma once
// The rows of one table of the routing-preset editor: one record per row, mapping a column
// identifier to the cell's value. What a cell shows, whether it can be edited, dragged or
// dropped on, and what an edit does are asked of the editor through the hooks.
#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class RtPreTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    typedef QHash<QString, QVariant> tRecord;

    struct SHooks {
        // An edit of a cell: the value as the view gives it.
        std::function<void(int row, const QString& columnId, const QVariant& value)> fnSetValue;
        std::function<bool(int row, const QString& columnId)> fnEditable;
        // Drag and drop of rows (the preset table only).
        std::function<bool(int row)> fnCanDrag;
        std::function<QMimeData*(int row)> fnDragData;
        std::function<bool(const QMimeData* pData, int row, bool bDrop)> fnDrop;
        QString sDragType;
    };

    RtPreTableModel(QStringList columnIds, QStringList headers, QObject* pParent = nullptr);

    void SetHooks(SHooks hooks) { m_Hooks = std::move(hooks); }
    // Columns shown as check boxes ("1" checked).
    void SetCheckColumn(const QString& columnId) { m_sCheckColumn = columnId; }
    // Cells of a column painted in the colour a record holds under another key (white text then).
    void SetColourKey(const QString& columnId, const QString& colourKey);

    const QStringList& ColumnIds() const { return m_ColumnIds; }
    int ColumnOf(const QString& id) const { return static_cast<int>(m_ColumnIds.indexOf(id)); }
    QVariant Value(int row, const QString& id) const;
    const std::vector<tRecord>& Rows() const { return m_vRows; }

    // All rows anew.
    void SetRows(std::vector<tRecord> vRows);
    // One row anew (appended when row is the row count).
    void SetRow(int row, tRecord record);
    // Header title of a column, marked with a background (white title) or not (invalid colour).
    void SetHeader(int column, const QString& title, const QColor& mark = QColor());
    QString HeaderTitle(int column) const { return m_Headers.value(column); }
    QColor HeaderMark(int column) const { return m_vHeaderMarks.at(static_cast<size_t>(column)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    bool canDropMimeData(const QMimeData* pData, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* pData, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    QStringList m_ColumnIds;
    QStringList m_Headers;
    std::vector<QColor> m_vHeaderMarks;
    QString m_sCheckColumn;
    QHash<QString, QString> m_mColourKeys;
    std::vector<tRecord> m_vRows;
    SHooks m_Hooks;
};
