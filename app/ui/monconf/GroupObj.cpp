/*
 * Keeps the profile editor's outline trees, made of nodes of two kinds: group and format nodes
 * (GroupObj) and remote-unit nodes (PultObj), both built on COutlineNode. Every change to a tree
 * is made by AppendChild, RemoveChildAt, Reorder or Changed. Each of these walks up to the root
 * and tells the root's observer before and after the change. New nodes get their parent weakly at
 * creation, and AddChild then appends them. Copies made for menu items keep the parent link and
 * the command values but get no children and are never appended.
 */
#include "app/ui/monconf/GroupObj.h"

#include <algorithm>

COutlineNode* COutlineNode::Child(int i) const
{
    return i >= 0 && i < ChildCount() ? m_vChildren[static_cast<size_t>(i)].get() : nullptr;
}

int COutlineNode::RowOf(const COutlineNode* pChild) const
{
    for (size_t i = 0; i < m_vChildren.size(); ++i)
        if (m_vChildren[i].get() == pChild)
            return static_cast<int>(i);
    return -1;
}

int COutlineNode::Depth() const
{
    int n = 0;
    // Counts ancestors by locking each weak parent link, so the walk stops at the first parent
    // that no longer exists or was taken out.
    for (std::shared_ptr<COutlineNode> p = ParentPtr(); p; p = p->ParentPtr())
        ++n;
    return n;
}

IOutlineObserver* COutlineNode::Observer() const
{
    const COutlineNode* pRoot = this;
    // Only roots hold an observer, so every change is reported to the observer of the topmost node
    // still reachable. A detached node or a menu copy whose parent is gone reports to nobody.
    for (std::shared_ptr<COutlineNode> p = ParentPtr(); p; p = p->ParentPtr())
        pRoot = p.get();
    return pRoot->m_pObserver;
}

void COutlineNode::AppendChild(const std::shared_ptr<COutlineNode>& pChild)
{
    m_bHasChildList = true;
    IOutlineObserver* pObs = Observer();
    // The row given is the new child's index, because it is read before push_back.
    if (pObs)
        pObs->BeginInsert(this, ChildCount());
    m_vChildren.push_back(pChild);
    if (pObs)
        pObs->EndInsert();
}

void COutlineNode::removeChildren()
{
    // Always takes row 0 after emptying that child's own subtree, so the observer hears each
    // descendant removed before its parent.
    while (!m_vChildren.empty()) {
        m_vChildren.front()->removeChildren();
        RemoveChildAt(0);
    }
}

void COutlineNode::RemoveChildAt(int i)
{
    if (i < 0 || i >= ChildCount())
        return;
    IOutlineObserver* pObs = Observer();
    if (pObs)
        pObs->BeginRemove(this, i);
    // This copy keeps the child alive until EndRemove has run and its parent link is cleared.
    const std::shared_ptr<COutlineNode> pGone = m_vChildren[static_cast<size_t>(i)];
    m_vChildren.erase(m_vChildren.begin() + i);
    if (pObs)
        pObs->EndRemove();
    // A node taken out forgets its parent: menu copies of it then name no part.
    pGone->m_pParent.reset();
}

void COutlineNode::Reorder(const std::vector<int>& vFrom)
{
    IOutlineObserver* pObs = Observer();
    if (pObs)
        pObs->AboutToReorder(this);
    std::vector<std::shared_ptr<COutlineNode>> v;
    v.reserve(vFrom.size());
    // Builds the new order so that new row i holds old row vFrom[i]; for example, vFrom {2,0,1}
    // moves the old last child to the top.
    for (int from : vFrom)
        v.push_back(m_vChildren[static_cast<size_t>(from)]);
    m_vChildren.swap(v);
    if (pObs)
        pObs->Reordered(this, vFrom);
}

void COutlineNode::Changed()
{
    if (IOutlineObserver* pObs = Observer())
        pObs->NodeChanged(this);
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<GroupObj> GroupObj::initWithData(const std::shared_ptr<GroupObj>& pParent, uint32_t nGrID,
                                                 const QString& name, const QString& mode,
                                                 const QString& euCon)
{
    // Only sets the weak parent link; the node is not in the parent's child list until AppendChild
    // puts it there.
    auto p = std::make_shared<GroupObj>();
    p->m_pParent = pParent;
    p->nGrID = nGrID;
    p->nsName = name;
    p->nsMode = mode;
    p->nsEuCon = euCon;
    return p;
}

std::shared_ptr<GroupObj> GroupObj::initWithVector(const std::shared_ptr<GroupObj>& pSource,
                                                   std::vector<uint32_t> vCmds)
{
    // Copies the parent link, ID and texts but not the children or the child-list flag, so the
    // copy is a leaf carrying only vCmds.
    if (!pSource)
        return nullptr;
    auto p = std::make_shared<GroupObj>();
    p->m_pParent = pSource->m_pParent;
    p->nGrID = pSource->nGrID;
    p->nsName = pSource->nsName;
    p->nsMode = pSource->nsMode;
    p->nsEuCon = pSource->nsEuCon;
    p->iCmds = std::move(vCmds);
    return p;
}

std::shared_ptr<GroupObj> GroupObj::initWithObj(const std::shared_ptr<GroupObj>& pSource, uint32_t cmd)
{
    return initWithVector(pSource, {cmd});
}

QString GroupObj::Text(const QString& column) const
{
    // Both the groups outline and the format outline show the name in their first column.
    if (column == QLatin1String("Groups") || column == QLatin1String("Format"))
        return nsName;
    if (column == QLatin1String("Mode"))
        return nsMode;
    if (column == QLatin1String("EuCon"))
        return nsEuCon;
    return {};
}

std::shared_ptr<GroupObj> GroupObj::AddChild(uint32_t id, const QString& name, const QString& mode,
                                             const QString& euCon)
{
    // Set even when a matching child exists, so calling this always marks the node as having a
    // child list.
    m_bHasChildList = true;
    for (const std::shared_ptr<COutlineNode>& p : m_vChildren) {
        auto pChild = std::static_pointer_cast<GroupObj>(p);
        // Children are matched by ID alone. A match gets new texts, and the observer is told only
        // if any text actually differed.
        if (pChild->nGrID != id)
            continue;
        if (pChild->nsName != name || pChild->nsMode != mode || pChild->nsEuCon != euCon) {
            pChild->nsName = name;
            pChild->nsMode = mode;
            pChild->nsEuCon = euCon;
            pChild->Changed();
        }
        return pChild;
    }
    auto pChild = initWithData(Self(), id, name, mode, euCon);
    AppendChild(pChild);
    return pChild;
}

GroupObj* GroupObj::IsChild(uint32_t id, bool bHasChildren) const
{
    for (const std::shared_ptr<COutlineNode>& p : m_vChildren) {
        GroupObj* c = static_cast<GroupObj*>(p.get());
        // The child itself is checked before the match found in its subtree, so for each child in
        // row order the child wins over its descendants.
        GroupObj* r = c->IsChild(id, bHasChildren);
        if (c->nGrID == id && (!bHasChildren || c->HasChildList()))
            return c;
        if (r && r->nGrID == id && (!bHasChildren || r->HasChildList()))
            return r;
    }
    return nullptr;
}

GroupObj* GroupObj::breadthFirstDescendantWithGroupID(uint32_t id)
{
    // Preorder search: this node, then each child's whole subtree in row order; the first match
    // returns at once.
    if (nGrID == id)
        return this;
    for (int i = 0; i < ChildCount(); ++i)
        if (GroupObj* p = GroupChild(i)->breadthFirstDescendantWithGroupID(id))
            return p;
    return nullptr;
}

GroupObj* GroupObj::depthFirstDescendantWithGroupID(uint32_t id)
{
    // Same preorder, but each later match overwrites the earlier one, so the result is the last
    // match in that order.
    GroupObj* pFound = nGrID == id ? this : nullptr;
    for (int i = 0; i < ChildCount(); ++i)
        if (GroupObj* p = GroupChild(i)->depthFirstDescendantWithGroupID(id))
            pFound = p;
    return pFound;
}

void GroupObj::SortChildrenByName(const std::vector<QString>& vOrder)
{
    auto rank = [&vOrder](const COutlineNode* p) {
        const QString& name = static_cast<const GroupObj*>(p)->nsName;
        const auto it = std::find(vOrder.begin(), vOrder.end(), name);
        // A name missing from vOrder ranks vOrder.size(), after every listed name.
        return static_cast<int>(it - vOrder.begin());
    };
    std::vector<int> vFrom(m_vChildren.size());
    for (size_t i = 0; i < vFrom.size(); ++i)
        vFrom[i] = static_cast<int>(i);
    // The stable sort keeps the current order among equal ranks. For children named B, X, A and
    // vOrder {A, B}, the ranks are 1, 2, 0 and vFrom becomes {2, 0, 1}.
    std::stable_sort(vFrom.begin(), vFrom.end(), [&](int a, int b) {
        return rank(m_vChildren[static_cast<size_t>(a)].get()) <
               rank(m_vChildren[static_cast<size_t>(b)].get());
    });
    // Reorder is called only when the permutation is not the identity, so an already sorted list
    // sends no reorder to the observer.
    for (size_t i = 0; i < vFrom.size(); ++i)
        if (vFrom[i] != static_cast<int>(i)) {
            Reorder(vFrom);
            return;
        }
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<PultObj> PultObj::initWithData(const std::shared_ptr<PultObj>& pParent, int pult, int layer,
                                               const QString& name, const QString& id, const QString& sn)
{
    auto p = std::make_shared<PultObj>();
    p->m_pParent = pParent;
    p->iPult = pult;
    p->iLayer = layer;
    p->nsName = name;
    p->nsID = id;
    p->nsSN = sn;
    return p;
}

std::shared_ptr<PultObj> PultObj::initWithObj(const std::shared_ptr<PultObj>& pSource, int64_t cmd,
                                              int64_t extCmd)
{
    if (!pSource)
        return nullptr;
    // The parent is cast back to PultObj from the base link; it is null when the source has no
    // living parent.
    auto p = initWithData(std::static_pointer_cast<PultObj>(pSource->ParentPtr()), pSource->iPult,
                          pSource->iLayer, pSource->nsName, pSource->nsID, pSource->nsSN);
    p->iCmd = cmd;
    p->iExtCmd = extCmd;
    return p;
}

QString PultObj::Text(const QString& column) const
{
    if (column == QLatin1String("Name"))
        return nsName;
    if (column == QLatin1String("ID"))
        return nsID;
    if (column == QLatin1String("SN"))
        return nsSN;
    return {};
}

std::shared_ptr<PultObj> PultObj::AddChild(int pult, int layer, const QString& name, const QString& id,
                                           const QString& sn)
{
    // Children are matched by place and layer together. Differing texts are replaced and reported
    // through Changed.
    for (int i = 0; i < ChildCount(); ++i) {
        PultObj* p = PultChild(i);
        if (p->iPult != pult || p->iLayer != layer)
            continue;
        if (p->nsName != name || p->nsID != id || p->nsSN != sn) {
            p->nsName = name;
            p->nsID = id;
            p->nsSN = sn;
            p->Changed();
        }
        return p->Self();
    }
    auto pChild = initWithData(Self(), pult, layer, name, id, sn);
    AppendChild(pChild);
    return pChild;
}

PultObj* PultObj::findChildPult(int pult, int layer)
{
    // Preorder search that returns the first node whose place and layer both match, starting with
    // this node.
    if (iPult == pult && iLayer == layer)
        return this;
    for (int i = 0; i < ChildCount(); ++i)
        if (PultObj* p = PultChild(i)->findChildPult(pult, layer))
            return p;
    return nullptr;
}
