/*
 * Adapts a COutlineNode tree and a list of row dictionaries to Qt's item models, and wraps each
 * model in a view that adds context menus, placeholders and drag handling. In the outline model
 * every index carries its node as the internal pointer, and the invalid index stands for the root.
 * The model registers itself as the root's observer, so node inserts, removals, reorders and
 * changes become Qt model signals. The table model counts the rows it has announced separately
 * from the dictionaries it holds, and ReloadData reconciles the two. Edits and drops are decided
 * by the source interfaces; the free helpers close a cell editor or report which view opened a
 * shared menu.
 */
#include "app/ui/monconf/EditorViews.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

namespace {

// Linear search by column id. With duplicate ids the first match wins, and an unknown id gives -1.
int FindColumn(const std::vector<SViewColumn>& v, const QString& id)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Only horizontal display-role titles are given; vertical headers and other roles get a null
// QVariant.
QVariant ColumnTitle(const std::vector<SViewColumn>& v, int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(v.size()))
        return {};
    return v[static_cast<size_t>(section)].title;
}

}  // namespace

COutlineModel::COutlineModel(std::vector<SViewColumn> vColumns, QObject* pParent)
    : QAbstractItemModel(pParent), m_vColumns(std::move(vColumns))
{}

// The tree is shared through a shared_ptr and can outlive this model, so the observer is detached
// before the model goes.
COutlineModel::~COutlineModel()
{
    if (m_pRoot)
        m_pRoot->SetObserver(nullptr);
}

void COutlineModel::SetView(COutlineView* pView, IOutlineSource* pSource)
{
    m_pView = pView;
    m_pSource = pSource;
}

// The reset brackets the swap. The old root is detached before the new one is attached, so only
// the tree being shown reports changes. A null root leaves NodeOf returning null and rowCount
// returning 0.
void COutlineModel::SetRoot(const std::shared_ptr<COutlineNode>& pRoot)
{
    beginResetModel();
    if (m_pRoot)
        m_pRoot->SetObserver(nullptr);
    m_pRoot = pRoot;
    if (m_pRoot)
        m_pRoot->SetObserver(this);
    endResetModel();
}

// Layout signals with no index changes make attached views query every cell again while persistent
// indexes, and so selection and expansion, are kept.
void COutlineModel::ReloadData()
{
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

// The result is null for the invalid index when no root is set.
COutlineNode* COutlineModel::NodeOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return m_pRoot.get();
    return static_cast<COutlineNode*>(index.internalPointer());
}

// The root, and any node without a parent, map to the invalid index, so top-level rows have an
// invalid parent as Qt requires. A node its parent does not list (RowOf returns -1) also gives an
// invalid index.
QModelIndex COutlineModel::IndexOf(COutlineNode* pNode, int column) const
{
    if (!pNode || pNode == m_pRoot.get())
        return {};
    COutlineNode* pParent = pNode->Parent();
    if (!pParent)
        return {};
    const int row = pParent->RowOf(pNode);
    return row < 0 ? QModelIndex() : createIndex(row, column, pNode);
}

int COutlineModel::ColumnOf(const QString& id) const
{
    return FindColumn(m_vColumns, id);
}

QModelIndex COutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    COutlineNode* pParent = NodeOf(parent);
    if (!pParent || column < 0 || column >= columnCount())
        return {};
    // A row with no child at that position yields an invalid index.
    COutlineNode* pChild = pParent->Child(row);
    return pChild ? createIndex(row, column, pChild) : QModelIndex();
}

QModelIndex COutlineModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    COutlineNode* pNode = static_cast<COutlineNode*>(child.internalPointer());
    return IndexOf(pNode->Parent());
}

int COutlineModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 carries children, as QTreeView expects.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    COutlineNode* pNode = NodeOf(parent);
    return pNode ? pNode->ChildCount() : 0;
}

int COutlineModel::columnCount(const QModelIndex&) const
{
    return static_cast<int>(m_vColumns.size());
}

bool COutlineModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant COutlineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const size_t c = static_cast<size_t>(index.column());
    // Display and edit roles give the same text, so a cell editor opens with the text shown.
    return c < m_vColumns.size() ? NodeOf(index)->Text(m_vColumns[c].id) : QVariant();
}

bool COutlineModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_pSource)
        return false;
    const size_t c = static_cast<size_t>(index.column());
    if (c >= m_vColumns.size())
        return false;
    // The view follows the profile's change report, not the typed text. The write waits until the
    // cell editor has closed: the report may rebuild the rows, the edited node with them.
    const std::weak_ptr<COutlineNode> pNode = NodeOf(index)->weak_from_this();
    // setData reports success at once. If the node is freed before the queued call runs, the weak
    // pointer fails to lock and nothing is written; the source is checked again at that moment.
    QMetaObject::invokeMethod(
        this,
        [this, pNode, column = m_vColumns[c].id, text = value.toString()] {
            if (const std::shared_ptr<COutlineNode> p = pNode.lock(); p && m_pSource)
                m_pSource->OutlineSetObjectValue(m_pView, column, p.get(), text);
        },
        Qt::QueuedConnection);
    return true;
}

QVariant COutlineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return ColumnTitle(m_vColumns, section, orientation, role);
}

Qt::ItemFlags COutlineModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return m_MimeType.isEmpty() ? Qt::NoItemFlags : Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const size_t c = static_cast<size_t>(index.column());
    if (m_pSource && c < m_vColumns.size() &&
        m_pSource->OutlineShouldEdit(m_pView, m_vColumns[c].id, NodeOf(index)))
        f |= Qt::ItemIsEditable;
    if (!m_MimeType.isEmpty()) {
        f |= Qt::ItemIsDropEnabled;
        // The drag flag uses the same writer call as mimeData, so a node is draggable exactly when
        // it has a non-empty record.
        if (m_pSource && !m_pSource->OutlinePasteboardWriter(m_pView, NodeOf(index)).isEmpty())
            f |= Qt::ItemIsDragEnabled;
    }
    return f;
}

QStringList COutlineModel::mimeTypes() const
{
    return m_MimeType.isEmpty() ? QStringList() : QStringList{m_MimeType};
}

// Only the first index is used, which matches the views' single selection. Null is returned when
// no record exists, and the caller takes ownership of the returned object.
QMimeData* COutlineModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty() || !m_pSource || m_MimeType.isEmpty())
        return nullptr;
    const QByteArray record = m_pSource->OutlinePasteboardWriter(m_pView, NodeOf(indexes.first()));
    if (record.isEmpty())
        return nullptr;
    auto* pData = new QMimeData();
    pData->setData(m_MimeType, record);
    return pData;
}

QByteArray COutlineModel::RecordOf(const QMimeData* data) const
{
    // The result is empty for null data, an unset mime type or a missing format.
    return data && !m_MimeType.isEmpty() && data->hasFormat(m_MimeType) ? data->data(m_MimeType)
                                                                        : QByteArray();
}

bool COutlineModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                    const QModelIndex& parent) const
{
    // Drags this outline did not start are refused before the source is asked. A row of -1 from Qt
    // means a drop onto the parent node, which matches the source's childIndex -1 convention.
    if (!m_pSource || !m_pView || !m_pView->IsOwnDrag())
        return false;
    return m_pSource->OutlineValidateDrop(m_pView, RecordOf(data), NodeOf(parent), row);
}

bool COutlineModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                 const QModelIndex& parent)
{
    // The same gate is applied again, because Qt may call dropMimeData without a preceding
    // canDropMimeData.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    return m_pSource->OutlineAcceptDrop(m_pView, RecordOf(data), NodeOf(parent), row);
}

void COutlineModel::BeginInsert(COutlineNode* pParent, int row)
{
    // Each observer call announces exactly one row and must be paired with EndInsert (or EndRemove
    // for BeginRemove).
    beginInsertRows(IndexOf(pParent), row, row);
}

void COutlineModel::EndInsert()
{
    endInsertRows();
}

void COutlineModel::BeginRemove(COutlineNode* pParent, int row)
{
    beginRemoveRows(IndexOf(pParent), row, row);
}

void COutlineModel::EndRemove()
{
    endRemoveRows();
}

void COutlineModel::AboutToReorder(COutlineNode* pParent)
{
    // The parent is passed as the only changed parent so views can limit what they relayout.
    emit layoutAboutToBeChanged({QPersistentModelIndex(IndexOf(pParent))});
}

// vFrom[i] is the old row of the child now at row i, and vTo inverts that mapping. For example,
// vFrom {2,0,1} gives vTo {1,2,0}, so a persistent index at old row 0 moves to row 1. vFrom must
// be a permutation of the parent's child rows.
void COutlineModel::Reordered(COutlineNode* pParent, const std::vector<int>& vFrom)
{
    std::vector<int> vTo(vFrom.size());
    for (size_t i = 0; i < vFrom.size(); ++i)
        vTo[static_cast<size_t>(vFrom[i])] = static_cast<int>(i);
    const QModelIndexList persistent = persistentIndexList();
    for (const QModelIndex& idx : persistent) {
        // Persistent indexes under other parents, or past the mapped rows, are left unchanged.
        if (!idx.isValid() || idx.parent() != IndexOf(pParent) ||
            static_cast<size_t>(idx.row()) >= vTo.size())
            continue;
        changePersistentIndex(
            idx, createIndex(vTo[static_cast<size_t>(idx.row())], idx.column(), idx.internalPointer()));
    }
    emit layoutChanged({QPersistentModelIndex(IndexOf(pParent))});
}

void COutlineModel::NodeChanged(COutlineNode* pNode)
{
    // The whole row, from column 0 through the last column, is refreshed. The root or a detached
    // node gives an invalid index, and then nothing is emitted.
    const QModelIndex first = IndexOf(pNode, 0);
    if (first.isValid())
        emit dataChanged(first, IndexOf(pNode, columnCount() - 1));
}

// ---------------------------------------------------------------------------------------------

COutlineView::COutlineView(const QString& name, std::vector<SViewColumn> vColumns, QWidget* pParent)
    : QTreeView(pParent)
{
    setObjectName(name);
    // The columns are passed as a copy rather than moved, because the width loop below still reads
    // them. The model is parented to the view, so it is freed along with it.
    m_pModel = new COutlineModel(vColumns, this);
    setModel(m_pModel);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    for (size_t i = 0; i < vColumns.size(); ++i)
        setColumnWidth(static_cast<int>(i), vColumns[i].width);
    connect(this, &QWidget::customContextMenuRequested, this, &COutlineView::OpenMenuAt);
    // The selection model exists only after setModel, so this connection must follow it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit SelectionChanged(); });
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& i) { emit ItemExpanded(m_pModel->NodeOf(i)); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& i) { emit ItemCollapsed(m_pModel->NodeOf(i)); });
}

// Counts visible rows by walking indexBelow from the first top-level row, so children of collapsed
// nodes are skipped. For example, with A expanded to one child, then B, row 2 is B. The cost grows
// linearly with the row number.
COutlineNode* COutlineView::NodeAtRow(int row) const
{
    if (row < 0)
        return nullptr;
    QModelIndex i = m_pModel->index(0, 0);
    for (int n = 0; i.isValid() && n < row; ++n)
        i = indexBelow(i);
    return i.isValid() ? m_pModel->NodeOf(i) : nullptr;
}

// The same walk is used, so a node hidden under a collapsed parent, or not in the tree at all,
// gives -1.
int COutlineView::RowOfNode(COutlineNode* pNode) const
{
    int n = 0;
    for (QModelIndex i = m_pModel->index(0, 0); i.isValid(); i = indexBelow(i), ++n)
        if (m_pModel->NodeOf(i) == pNode)
            return n;
    return -1;
}

int COutlineView::RowCount() const
{
    int n = 0;
    for (QModelIndex i = m_pModel->index(0, 0); i.isValid(); i = indexBelow(i))
        ++n;
    return n;
}

COutlineNode* COutlineView::SelectedNode() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_pModel->NodeOf(rows.first());
}

void COutlineView::SelectNode(COutlineNode* pNode)
{
    const QModelIndex i = m_pModel->IndexOf(pNode);
    if (!i.isValid()) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current index (keyboard focus) without changing the selection set just
    // made.
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
}

void COutlineView::OpenMenuAt(const QPoint& viewportPos)
{
    const QModelIndex i = indexAt(viewportPos);
    // The remembered row is a visible-row number for NodeAtRow, not a model row. The opener
    // property lets a menu shared by several views tell, through MenuOpener, which view opened it.
    m_nClickedRow = i.isValid() ? RowOfNode(m_pModel->NodeOf(i)) : -1;
    if (m_pMenu) {
        m_pMenu->setProperty(kMenuOpenerProperty, QVariant::fromValue(static_cast<QObject*>(this)));
        m_pMenu->popup(viewport()->mapToGlobal(viewportPos));
    }
}

void COutlineView::ContextClickRow(int row)
{
    // The default point sits near the viewport's bottom-left, where a right-click hits no row when
    // the rows end above it. The synthetic event then follows Qt's normal path to
    // customContextMenuRequested and OpenMenuAt.
    QPoint pos(4, viewport()->height() - 2);
    if (COutlineNode* pNode = NodeAtRow(row)) {
        // The row is scrolled into view first so its visualRect lies inside the viewport.
        scrollTo(m_pModel->IndexOf(pNode));
        pos = visualRect(m_pModel->IndexOf(pNode)).center();
    }
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, viewport()->mapToGlobal(pos));
    QApplication::sendEvent(viewport(), &event);
}

void COutlineView::EditCell(COutlineNode* pNode, const QString& column)
{
    // An unknown column gives column -1, which yields an invalid index, so nothing is edited.
    const QModelIndex i = m_pModel->IndexOf(pNode, m_pModel->ColumnOf(column));
    if (!i.isValid())
        return;
    scrollTo(i);
    setCurrentIndex(i);
    edit(i);
}

void COutlineView::paintEvent(QPaintEvent* pEvent)
{
    QTreeView::paintEvent(pEvent);
    // The placeholder is painted after the rows so it is drawn on top of them.
    m_Placeholder.Paint();
}

QMimeData* COutlineView::BeginOwnDrag(COutlineNode* pNode)
{
    const QModelIndex i = m_pModel->IndexOf(pNode);
    QMimeData* pData = i.isValid() ? m_pModel->mimeData({i}) : nullptr;
    // The flag is set only when a record was produced.
    m_bOwnDrag = pData != nullptr;
    return pData;
}

void COutlineView::startDrag(Qt::DropActions supportedActions)
{
    // Drops are taken only from a drag that this outline started.
    m_bOwnDrag = true;
    QTreeView::startDrag(supportedActions);
    m_bOwnDrag = false;
}

bool COutlineView::AcceptsDrag(QDropEvent* pEvent) const
{
    // A drop with no source widget, as with data from BeginOwnDrag, or with this view as its
    // source, is accepted, but only while an own drag is marked.
    return m_bOwnDrag && (!pEvent->source() || pEvent->source() == this);
}

void COutlineView::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (!AcceptsDrag(pEvent)) {
        pEvent->ignore();
        return;
    }
    QTreeView::dragEnterEvent(pEvent);
}

void COutlineView::dragMoveEvent(QDragMoveEvent* pEvent)
{
    if (!AcceptsDrag(pEvent)) {
        pEvent->ignore();
        return;
    }
    QTreeView::dragMoveEvent(pEvent);
}

void COutlineView::dropEvent(QDropEvent* pEvent)
{
    if (!AcceptsDrag(pEvent)) {
        pEvent->ignore();
        return;
    }
    QTreeView::dropEvent(pEvent);
    // The profile moved the set; the outline follows its report, so nothing is removed here.
    pEvent->setDropAction(Qt::CopyAction);
    // This ends a drag begun with BeginOwnDrag, which has no startDrag call to reset the flag.
    m_bOwnDrag = false;
}

// ---------------------------------------------------------------------------------------------

CRowTableModel::CRowTableModel(std::vector<SViewColumn> vColumns, QObject* pParent)
    : QAbstractTableModel(pParent), m_vColumns(std::move(vColumns))
{}

// m_nShown trails m_Rows until this runs, and rowCount reports m_nShown, so views never see
// unannounced rows. For example, with 3 rows shown and 5 held, rows 3 to 4 are inserted; with 1
// held, rows 1 to 2 are removed. Every shown cell is then refreshed.
void CRowTableModel::ReloadData()
{
    const int n = static_cast<int>(m_Rows.size());
    if (n > m_nShown) {
        beginInsertRows({}, m_nShown, n - 1);
        m_nShown = n;
        endInsertRows();
    } else if (n < m_nShown) {
        beginRemoveRows({}, n, m_nShown - 1);
        m_nShown = n;
        endRemoveRows();
    }
    if (m_nShown > 0)
        emit dataChanged(index(0, 0), index(m_nShown - 1, columnCount() - 1));
}

void CRowTableModel::ReloadCell(int row, const QString& column)
{
    const int c = ColumnOf(column);
    // Rows not yet announced and unknown columns are ignored.
    if (row >= 0 && row < m_nShown && c >= 0)
        emit dataChanged(index(row, c), index(row, c));
}

void CRowTableModel::ReloadRow(int row)
{
    if (row >= 0 && row < m_nShown)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int CRowTableModel::ColumnOf(const QString& id) const
{
    return FindColumn(m_vColumns, id);
}

QString CRowTableModel::Cell(int row, const QString& column) const
{
    // Bounds are checked against the held rows rather than the shown count; a missing key gives an
    // empty string.
    if (row < 0 || row >= m_Rows.size())
        return {};
    return m_Rows[row].value(column).toString();
}

int CRowTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_nShown;
}

int CRowTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_vColumns.size());
}

QVariant CRowTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const size_t c = static_cast<size_t>(index.column());
    return c < m_vColumns.size() ? QVariant(Cell(index.row(), m_vColumns[c].id)) : QVariant();
}

bool CRowTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_pSource)
        return false;
    const size_t c = static_cast<size_t>(index.column());
    if (c >= m_vColumns.size())
        return false;
    // Unlike the outline, the write reaches the source synchronously, with the model row as the
    // row number.
    m_pSource->TableSetObjectValue(m_pView, m_vColumns[c].id, index.row(), value.toString());
    // The cell shows what the row holds now: the written value after the profile's report, the
    // old one when nothing was written.
    emit dataChanged(index, index);
    return true;
}

QVariant CRowTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return ColumnTitle(m_vColumns, section, orientation, role);
}

Qt::ItemFlags CRowTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const size_t c = static_cast<size_t>(index.column());
    // A cell is editable only when its column is marked editable and the source also agrees,
    // whereas the outline asks only its source.
    if (c < m_vColumns.size() && m_vColumns[c].editable && m_pSource &&
        m_pSource->TableShouldEdit(m_pView, m_vColumns[c].id, index.row()))
        f |= Qt::ItemIsEditable;
    return f;
}

// ---------------------------------------------------------------------------------------------

CRowTableView::CRowTableView(const QString& name, std::vector<SViewColumn> vColumns, QWidget* pParent)
    : QTableView(pParent)
{
    setObjectName(name);
    m_pModel = new CRowTableModel(vColumns, this);
    setModel(m_pModel);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    verticalHeader()->setVisible(false);
    // Each row is the font height plus 6 pixels tall.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    for (size_t i = 0; i < vColumns.size(); ++i)
        setColumnWidth(static_cast<int>(i), vColumns[i].width);
    connect(this, &QWidget::customContextMenuRequested, this, &CRowTableView::OpenMenuAt);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit SelectionChanged(); });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // An empty menu column disables this, and an unknown id gives -1, which never equals a
        // clicked column.
        if (!m_MenuColumn.isEmpty() && i.column() == m_pModel->ColumnOf(m_MenuColumn))
            OpenMenuAt(visualRect(i).center());
    });
}

void CRowTableView::paintEvent(QPaintEvent* pEvent)
{
    QTableView::paintEvent(pEvent);
    m_Placeholder.Paint();
}

int CRowTableView::SelectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    // Gives -1 when nothing is selected.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CRowTableView::SelectRow(int row)
{
    if (row < 0 || row >= m_pModel->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    // Unlike SelectNode, the current index is left where it is.
    selectionModel()->select(m_pModel->index(row, 0),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CRowTableView::OpenMenuAt(const QPoint& viewportPos)
{
    const QModelIndex i = indexAt(viewportPos);
    // In a table the remembered row is the model row itself.
    m_nClickedRow = i.isValid() ? i.row() : -1;
    if (m_pMenu) {
        m_pMenu->setProperty(kMenuOpenerProperty, QVariant::fromValue(static_cast<QObject*>(this)));
        m_pMenu->popup(viewport()->mapToGlobal(viewportPos));
    }
}

void CRowTableView::ContextClickRow(int row)
{
    QPoint pos(4, viewport()->height() - 2);
    if (row >= 0 && row < m_pModel->rowCount()) {
        int c = 0;
        // The first non-hidden column is used, stopping at the last column even if it is hidden.
        // For example, with columns 0 and 1 of 3 hidden, c is 2.
        while (c < m_pModel->columnCount() - 1 && isColumnHidden(c))
            ++c;
        const QModelIndex i = m_pModel->index(row, c);
        scrollTo(i);
        pos = visualRect(i).center();
    }
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, viewport()->mapToGlobal(pos));
    QApplication::sendEvent(viewport(), &event);
}

void CRowTableView::EditCell(int row, const QString& column)
{
    const QModelIndex i = m_pModel->index(row, m_pModel->ColumnOf(column));
    if (!i.isValid())
        return;
    scrollTo(i);
    setCurrentIndex(i);
    edit(i);
}

void CRowTableView::SetColumnHidden(const QString& column, bool bHidden)
{
    const int c = m_pModel->ColumnOf(column);
    // An unknown column id is ignored.
    if (c >= 0)
        setColumnHidden(c, bHidden);
}

bool CRowTableView::IsColumnHidden(const QString& column) const
{
    const int c = m_pModel->ColumnOf(column);
    // An unknown column id is reported as hidden.
    return c < 0 || isColumnHidden(c);
}

// ---------------------------------------------------------------------------------------------

bool AbortEditing(QAbstractItemView* pView)
{
    if (!pView)
        return false;
    // Cell editors are the viewport's own child widgets.
    QWidget* pEditor = nullptr;
    // The last visible direct child of the viewport is taken as the open editor.
    for (QWidget* p : pView->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (p->isVisible())
            pEditor = p;
    if (!pEditor)
        return false;
    // As the view's own Escape: the editor closes and its text is dropped.
    emit pView->itemDelegate()->closeEditor(pEditor, QAbstractItemDelegate::RevertModelCache);
    return true;
}

QObject* MenuOpener(QMenu* pMenu)
{
    // The result is null for a null menu or for a menu that no view has opened, because an unset
    // property converts to a null pointer.
    return pMenu ? pMenu->property(kMenuOpenerProperty).value<QObject*>() : nullptr;
}
