#pragma once
// Nodes of the profile editor's outlines. A tree is a root node with children; each node holds
// its children and knows its parent (weakly, so a command node copied for a menu item never keeps
// a vanished tree alive). Every change of a tree goes through the node operations, which tell the
// root's observer (the outline model) before and after, so a view keeps its expansion and
// selection of everything that still exists.
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

class COutlineNode;

// Hears the changes of one tree (the outline model).
class IOutlineObserver {
public:
    virtual void BeginInsert(COutlineNode* pParent, int row) = 0;
    virtual void EndInsert() = 0;
    virtual void BeginRemove(COutlineNode* pParent, int row) = 0;
    virtual void EndRemove() = 0;
    // The children of pParent are about to be reordered, and now stand in the order of vFrom:
    // new row i held old row vFrom[i].
    virtual void AboutToReorder(COutlineNode* pParent) = 0;
    virtual void Reordered(COutlineNode* pParent, const std::vector<int>& vFrom) = 0;
    virtual void NodeChanged(COutlineNode* pNode) = 0;

protected:
    ~IOutlineObserver() = default;
};

class COutlineNode : public std::enable_shared_from_this<COutlineNode> {
public:
    virtual ~COutlineNode() = default;

    // The text a column shows; empty for columns the node does not know.
    virtual QString Text(const QString& column) const = 0;

    COutlineNode* Parent() const { return m_pParent.lock().get(); }
    std::shared_ptr<COutlineNode> ParentPtr() const { return m_pParent.lock(); }
    // False until the first child is added; an emptied node keeps its (empty) list.
    bool HasChildList() const { return m_bHasChildList; }
    int ChildCount() const { return static_cast<int>(m_vChildren.size()); }
    COutlineNode* Child(int i) const;
    int RowOf(const COutlineNode* pChild) const;
    // Levels above this node (0 for a root).
    int Depth() const;

    void SetObserver(IOutlineObserver* pObserver) { m_pObserver = pObserver; }
    // Empties the subtree.
    void removeChildren();
    // Takes child i (and its subtree) out of the tree.
    void RemoveChildAt(int i);

protected:
    void AppendChild(const std::shared_ptr<COutlineNode>& pChild);
    void Reorder(const std::vector<int>& vFrom);
    void Changed();
    IOutlineObserver* Observer() const;

    std::weak_ptr<COutlineNode> m_pParent;
    std::vector<std::shared_ptr<COutlineNode>> m_vChildren;
    bool m_bHasChildList = false;
    IOutlineObserver* m_pObserver = nullptr;  // set on roots only
};

// A node of the groups and format outlines; also the represented object of menu items.
class GroupObj : public COutlineNode {
public:
    static std::shared_ptr<GroupObj> initWithData(const std::shared_ptr<GroupObj>& pParent, uint32_t nGrID,
                                                  const QString& name, const QString& mode,
                                                  const QString& euCon);
    // A childless copy of the source (same parent, ID and texts) carrying command values.
    static std::shared_ptr<GroupObj> initWithVector(const std::shared_ptr<GroupObj>& pSource,
                                                    std::vector<uint32_t> vCmds);
    static std::shared_ptr<GroupObj> initWithObj(const std::shared_ptr<GroupObj>& pSource, uint32_t cmd);

    QString Text(const QString& column) const override;

    // The child with that ID, its texts updated, or a new last child.
    std::shared_ptr<GroupObj> AddChild(uint32_t nGrID, const QString& name, const QString& mode,
                                       const QString& euCon);
    GroupObj* GroupChild(int i) const { return static_cast<GroupObj*>(Child(i)); }
    GroupObj* GroupParent() const { return static_cast<GroupObj*>(Parent()); }
    // A descendant (never this node) with that ID; with bHasChildren only nodes that have a
    // child list (parts rather than the sets inside them).
    GroupObj* IsChild(uint32_t nGrID, bool bHasChildren) const;
    // The first node with that ID in the order: this node, then each child's subtree.
    GroupObj* breadthFirstDescendantWithGroupID(uint32_t nGrID);
    // The last node with that ID in the same order.
    GroupObj* depthFirstDescendantWithGroupID(uint32_t nGrID);
    // Sorts the children by the place of their names in vOrder (unknown names last).
    void SortChildrenByName(const std::vector<QString>& vOrder);
    std::shared_ptr<GroupObj> Self() { return std::static_pointer_cast<GroupObj>(shared_from_this()); }

    uint32_t nGrID = 0;
    QString nsName;
    QString nsMode;
    QString nsEuCon;
    std::vector<uint32_t> iCmds;
};

// A node of the remote-unit outlines: a root (place kRootPlace, layer -1), a Pult's unit row
// (place 0..15, layer 0) or a layer row (layer counted from 1; place 256 the front panel).
// Copies carry the command values of a menu item.
class PultObj : public COutlineNode {
public:
    static constexpr int kRootPlace = 32768;

    static std::shared_ptr<PultObj> initWithData(const std::shared_ptr<PultObj>& pParent, int iPult,
                                                 int iLayer, const QString& name = {}, const QString& id = {},
                                                 const QString& sn = {});
    // A childless copy (same parent, place, layer and texts) with the command values; null for
    // a null node.
    static std::shared_ptr<PultObj> initWithObj(const std::shared_ptr<PultObj>& pSource, int64_t cmd,
                                                int64_t extCmd = -1);
    QString Text(const QString& column) const override;
    // The child with that place and layer, its texts replaced, or a new last child.
    std::shared_ptr<PultObj> AddChild(int iPult, int iLayer, const QString& name, const QString& id,
                                      const QString& sn);
    PultObj* PultChild(int i) const { return static_cast<PultObj*>(Child(i)); }
    // This node when place and layer match, else the first match of a depth-first search.
    PultObj* findChildPult(int iPult, int iLayer);
    std::shared_ptr<PultObj> Self() { return std::static_pointer_cast<PultObj>(shared_from_this()); }

    int iPult = 0;
    int iLayer = 0;
    QString nsName;
    QString nsID;
    QString nsSN;
    int64_t iCmd = -1;
    int64_t iExtCmd = -1;
    // The serial number of the device a menu item acts on, looked up when the action runs.
    std::wstring sDeviceKey;
};
