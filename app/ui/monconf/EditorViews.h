#pragma once
// The profile editor's outline and table views with their models. A model only serves what its
// source (the editor) decides: texts come from the nodes or row dictionaries, and whether a cell
// may be edited, what an edit writes and whether a drop is taken are asked of the source. A
// right-click remembers the clicked row (not the selection) and opens the view's context menu,
// which its owner fills each time it opens.
#include <memory>
#include <vector>

#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QTreeView>
#include <QVariantMap>

#include "app/ui/monconf/GroupObj.h"
#include "app/ui/services/ViewPlaceholder.h"

class COutlineView;
class CRowTableView;
class QAbstractItemView;

struct SViewColumn {
    QString id;
    QString title;
    bool editable = false;
    int width = 100;
};

class IOutlineSource {
public:
    virtual bool OutlineShouldEdit(COutlineView* pView, const QString& column, COutlineNode* pNode) = 0;
    virtual void OutlineSetObjectValue(COutlineView* pView, const QString& column, COutlineNode* pNode,
                                       const QString& text) = 0;
    // The drag record of a node; empty when it cannot be dragged.
    virtual QByteArray OutlinePasteboardWriter(COutlineView* pView, COutlineNode* pNode) = 0;
    // childIndex -1: onto the node.
    virtual bool OutlineValidateDrop(COutlineView* pView, const QByteArray& record, COutlineNode* pProposed,
                                     int childIndex) = 0;
    virtual bool OutlineAcceptDrop(COutlineView* pView, const QByteArray& record, COutlineNode* pProposed,
                                   int childIndex) = 0;

protected:
    ~IOutlineSource() = default;
};

class ITableSource {
public:
    virtual bool TableShouldEdit(CRowTableView* pView, const QString& column, int row) = 0;
    virtual void TableSetObjectValue(CRowTableView* pView, const QString& column, int row,
                                     const QString& text) = 0;

protected:
    ~ITableSource() = default;
};

class COutlineModel : public QAbstractItemModel, public IOutlineObserver {
    Q_OBJECT
public:
    COutlineModel(std::vector<SViewColumn> vColumns, QObject* pParent);
    ~COutlineModel() override;

    void SetView(COutlineView* pView, IOutlineSource* pSource);
    // The tree shown (null: no rows).
    void SetRoot(const std::shared_ptr<COutlineNode>& pRoot);
    const std::shared_ptr<COutlineNode>& Root() const { return m_pRoot; }
    // Every cell is read again; rows, expansion and selection stay.
    void ReloadData();
    QModelIndex IndexOf(COutlineNode* pNode, int column = 0) const;
    COutlineNode* NodeOf(const QModelIndex& index) const;
    int ColumnOf(const QString& id) const;
    const std::vector<SViewColumn>& Columns() const { return m_vColumns; }
    void SetMimeType(const QString& type) { m_MimeType = type; }
    const QString& MimeType() const { return m_MimeType; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // IOutlineObserver
    void BeginInsert(COutlineNode* pParent, int row) override;
    void EndInsert() override;
    void BeginRemove(COutlineNode* pParent, int row) override;
    void EndRemove() override;
    void AboutToReorder(COutlineNode* pParent) override;
    void Reordered(COutlineNode* pParent, const std::vector<int>& vFrom) override;
    void NodeChanged(COutlineNode* pNode) override;

private:
    QByteArray RecordOf(const QMimeData* data) const;

    std::vector<SViewColumn> m_vColumns;
    std::shared_ptr<COutlineNode> m_pRoot;
    COutlineView* m_pView = nullptr;
    IOutlineSource* m_pSource = nullptr;
    QString m_MimeType;
};

class COutlineView : public QTreeView {
    Q_OBJECT
public:
    COutlineView(const QString& name, std::vector<SViewColumn> vColumns, QWidget* pParent);

    COutlineModel* Model() const { return m_pModel; }
    void SetSource(IOutlineSource* pSource) { m_pModel->SetView(this, pSource); }
    void SetMenu(QMenu* pMenu) { m_pMenu = pMenu; }
    QMenu* Menu() const { return m_pMenu; }
    // The node of a visible row (rows counted over the expanded tree), null when none.
    COutlineNode* NodeAtRow(int row) const;
    int RowOfNode(COutlineNode* pNode) const;
    int RowCount() const;
    // Row of the last right-click (-1 below the last row).
    int ClickedRow() const { return m_nClickedRow; }
    COutlineNode* ClickedNode() const { return NodeAtRow(m_nClickedRow); }
    COutlineNode* SelectedNode() const;
    void SelectNode(COutlineNode* pNode);
    // Opens the context menu as a right-click at that row would (-1: below the rows).
    void ContextClickRow(int row);
    // Starts editing a cell.
    void EditCell(COutlineNode* pNode, const QString& column);
    // The drag record this outline would put on the pasteboard for a node, remembering that a
    // drag of its own is under way (as startDrag does) until the next drop or EndOwnDrag.
    QMimeData* BeginOwnDrag(COutlineNode* pNode);
    void EndOwnDrag() { m_bOwnDrag = false; }
    bool IsOwnDrag() const { return m_bOwnDrag; }
    // A line shown while the view has no rows, saying where its actions are.
    void SetPlaceholder(const QString& text) { m_Placeholder.Set(text); }
    const QString& Placeholder() const { return m_Placeholder.Text(); }
    bool PlaceholderShown() const { return m_Placeholder.Shown(); }

signals:
    void SelectionChanged();
    void ItemExpanded(COutlineNode* pNode);
    void ItemCollapsed(COutlineNode* pNode);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    void OpenMenuAt(const QPoint& viewportPos);
    bool AcceptsDrag(QDropEvent* pEvent) const;

    COutlineModel* m_pModel;
    QPointer<QMenu> m_pMenu;
    int m_nClickedRow = -1;
    bool m_bOwnDrag = false;
    CViewPlaceholder m_Placeholder{this};
};

class CRowTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CRowTableModel(std::vector<SViewColumn> vColumns, QObject* pParent);

    void SetView(CRowTableView* pView, ITableSource* pSource)
    {
        m_pView = pView;
        m_pSource = pSource;
    }
    // The row dictionaries; the view follows after ReloadData or ReloadCell.
    QList<QVariantMap>& Rows() { return m_Rows; }
    void ReloadData();
    void ReloadCell(int row, const QString& column);
    void ReloadRow(int row);
    int ColumnOf(const QString& id) const;
    const std::vector<SViewColumn>& Columns() const { return m_vColumns; }
    // The text shown in a cell (empty past the last row).
    QString Cell(int row, const QString& column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<SViewColumn> m_vColumns;
    QList<QVariantMap> m_Rows;
    int m_nShown = 0;  // rows the view was told of
    CRowTableView* m_pView = nullptr;
    ITableSource* m_pSource = nullptr;
};

class CRowTableView : public QTableView {
    Q_OBJECT
public:
    CRowTableView(const QString& name, std::vector<SViewColumn> vColumns, QWidget* pParent);

    CRowTableModel* Model() const { return m_pModel; }
    void SetSource(ITableSource* pSource) { m_pModel->SetView(this, pSource); }
    void SetMenu(QMenu* pMenu) { m_pMenu = pMenu; }
    QMenu* Menu() const { return m_pMenu; }
    int ClickedRow() const { return m_nClickedRow; }
    int SelectedRow() const;
    void SelectRow(int row);
    void ContextClickRow(int row);
    void EditCell(int row, const QString& column);
    void SetColumnHidden(const QString& column, bool bHidden);
    bool IsColumnHidden(const QString& column) const;
    // A left click on a cell of this column opens the context menu too.
    void SetMenuColumn(const QString& column) { m_MenuColumn = column; }
    void SetPlaceholder(const QString& text) { m_Placeholder.Set(text); }
    const QString& Placeholder() const { return m_Placeholder.Text(); }
    bool PlaceholderShown() const { return m_Placeholder.Shown(); }

signals:
    void SelectionChanged();

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void OpenMenuAt(const QPoint& viewportPos);

    CRowTableModel* m_pModel;
    QPointer<QMenu> m_pMenu;
    int m_nClickedRow = -1;
    QString m_MenuColumn;
    CViewPlaceholder m_Placeholder{this};
};

// The view whose right-click opened a shared context menu last.
inline constexpr const char* kMenuOpenerProperty = "VlMenuOpener";
QObject* MenuOpener(QMenu* pMenu);

// Aborts the cell editing of a view; true when one was open.
bool AbortEditing(QAbstractItemView* pView);
