/*
 * Places, shows, enables and removes the members of a view group on its one frame. Each member is
 * either a view, which is added to or removed from the frame directly, or a nested group, to which
 * the same call is passed on recursively. Positions are kept relative to the group's origin and
 * turned into frame coordinates when a member is placed. Placement, visibility and removal touch
 * only the first m_nControls entries (capped at the vector's size), while setDirty, draw and the
 * tab search walk the whole vector. The group's visible and enabled flags are combined with each
 * member's shown and active flags.
 */
#include "gui/kit/ViewGroup.h"

#include <algorithm>
#include <iterator>

using namespace VSTGUI;

CViewGroup::CViewGroup(CFrame* pFrame) : m_pFrame(pFrame) {}

CViewGroup::~CViewGroup()
{
    // Removes every member view from the frame and drops the references to views and nested
    // groups.
    RemSubviews(true, 0);
}

uint32_t CViewGroup::ManagedCount() const
{
    // Example: m_nControls 5 with 3 entries gives 3, so the loops never index past the vector.
    return std::min<uint32_t>(m_nControls, static_cast<uint32_t>(m_vControls.size()));
}

// An inactive view gets a zero-size mouse area at its corner, so it takes no clicks; mouse input
// needs both the entry's active flag and the group enabled. A nested group is moved instead, which
// places its own members.
void CViewGroup::PlaceControl(VIEW_CONTROL& control)
{
    CPoint p = m_GroupRect.getTopLeft() + control.position;
    if (control.view) {
        CRect r(p, control.view->getViewSize().getSize());
        control.view->setViewSize(r, true);
        control.view->setMouseableArea(control.active ? r : CRect(r.left, r.top, r.left, r.top));
        control.view->setMouseEnabled(control.active && m_bEnabled);
    } else if (control.group)
        control.group->MoveTo(p);
}

void CViewGroup::MoveTo(const CPoint& p)
{
    // Keeps the group's size, truncated to whole points, and moves every managed member by its
    // stored relative position.
    auto w = static_cast<uint32_t>(m_GroupRect.getWidth());
    auto h = static_cast<uint32_t>(m_GroupRect.getHeight());
    m_GroupRect = CRect(p.x, p.y, p.x + w, p.y + h);
    for (uint32_t i = 0; i < ManagedCount(); ++i) {
        VIEW_CONTROL& c = m_vControls[i];
        if (c.view) {
            CRect r(p + c.position, c.view->getViewSize().getSize());
            c.view->setViewSize(r, true);
            c.view->setMouseableArea(r);
            c.view->setMouseEnabled(c.active && m_bEnabled);
        } else if (c.group)
            c.group->MoveTo(p + c.position);
    }
}

void CViewGroup::ShowGroup(bool bShow)
{
    // Does nothing, keeping the old flag, without a frame, entries or a control count.
    if (!HasFrameAndControls() || m_nControls == 0)
        return;
    m_bVisible = bShow;
    for (uint32_t i = 0; i < ManagedCount(); ++i) {
        VIEW_CONTROL& c = m_vControls[i];
        // Nested groups get the same call whatever their entry's shown flag.
        if (c.group)
            c.group->ShowGroup(bShow);
        if (!c.view)
            continue;
        // A view goes on the frame only when the group is visible and the entry is shown; a view
        // being taken off is mouse-disabled first.
        if (m_bVisible && c.shown) {
            AddView(i);
            if (m_bEnabled && c.active)
                c.view->setMouseEnabled(true);
        } else {
            c.view->setMouseEnabled(false);
            RemoveView(i, false);
        }
    }
}

void CViewGroup::EnableGroup(bool bEnable)
{
    if (!HasFrameAndControls() || m_nControls == 0)
        return;
    // Only the views' enabled state follows here; their mouse input is set again on the next
    // placement or show.
    m_bEnabled = bEnable;
    for (uint32_t i = 0; i < ManagedCount(); ++i) {
        VIEW_CONTROL& c = m_vControls[i];
        if (c.view)
            c.view->setEnabled(bEnable);
        if (c.group)
            c.group->EnableGroup(bEnable);
    }
}

void CViewGroup::AddSubviews()
{
    // Brings the frame in line with the shown flags; a hidden group adds nothing.
    if (!HasFrameAndControls() || m_nControls == 0 || !m_bVisible)
        return;
    for (uint32_t i = 0; i < ManagedCount(); ++i) {
        VIEW_CONTROL& c = m_vControls[i];
        if (c.view) {
            if (c.shown)
                AddView(i);
            else
                RemoveView(i, false);
        } else if (c.group) {
            if (c.shown)
                c.group->AddSubviews();
            else
                c.group->RemSubviews(false, 0);
        }
    }
}

void CViewGroup::RemSubviews(bool bRelease, uint32_t nFirst)
{
    if (!HasFrameAndControls())
        return;
    // Starts at nFirst so trailing members can be removed alone. Nested groups are always emptied
    // without release; bRelease then drops the reference to them.
    for (uint32_t i = nFirst; i < ManagedCount(); ++i) {
        VIEW_CONTROL& c = m_vControls[i];
        if (c.view)
            RemoveView(i, bRelease);
        else if (c.group) {
            c.group->RemSubviews(false, 0);
            if (bRelease)
                c.group = nullptr;
        }
    }
}

void CViewGroup::AddView(uint32_t nIndex)
{
    if (!HasFrameAndControls() || nIndex >= ManagedCount())
        return;
    VIEW_CONTROL& c = m_vControls[nIndex];
    // The isChild check keeps a view from being added to the frame twice.
    if (c.view && !m_pFrame->isChild(c.view))
        m_pFrame->addView(c.view);
}

void CViewGroup::RemoveView(uint32_t nIndex, bool bRelease)
{
    if (!HasFrameAndControls() || nIndex >= ManagedCount())
        return;
    VIEW_CONTROL& c = m_vControls[nIndex];
    if (!c.view)
        return;
    if (m_pFrame->isChild(c.view))
        m_pFrame->removeView(c.view, true);
    // With bRelease the entry keeps its place but holds no view afterwards.
    if (bRelease)
        c.view = nullptr;
}

void CViewGroup::UpdSubview(VIEW_CONTROL* pControl)
{
    if (pControl)
        PlaceControl(*pControl);
}

void CViewGroup::UpdSubview(uint32_t nIndex)
{
    if (nIndex < ManagedCount())
        PlaceControl(m_vControls[nIndex]);
}

void CViewGroup::UpdSubview(const CView* pView)
{
    // A view that is not a managed member is ignored, as is a null one.
    UpdSubview(FindView(pView));
}

void CViewGroup::UpdSubview(const CViewGroup* pGroup)
{
    UpdSubview(FindView(pGroup));
}

VIEW_CONTROL* CViewGroup::FindView(const CView* pView)
{
    if (!pView)
        return nullptr;
    // The pointer answered points into m_vControls and is invalid once the vector reallocates.
    for (uint32_t i = 0; i < ManagedCount(); ++i)
        if (m_vControls[i].view.get() == pView)
            return &m_vControls[i];
    return nullptr;
}

VIEW_CONTROL* CViewGroup::FindView(const CViewGroup* pGroup)
{
    if (!pGroup)
        return nullptr;
    for (uint32_t i = 0; i < ManagedCount(); ++i)
        if (m_vControls[i].group.get() == pGroup)
            return &m_vControls[i];
    return nullptr;
}

bool CViewGroup::SetObjectPosition(const CView* pView, const CPoint& p)
{
    VIEW_CONTROL* pControl = FindView(pView);
    if (!pControl)
        return false;
    // The new position is relative to the group's origin and is applied at once; false for a view
    // that is not a managed member.
    pControl->position = p;
    PlaceControl(*pControl);
    return true;
}

bool CViewGroup::SetObjectPosition(const CViewGroup* pGroup, const CPoint& p)
{
    VIEW_CONTROL* pControl = FindView(pGroup);
    if (!pControl)
        return false;
    pControl->position = p;
    PlaceControl(*pControl);
    return true;
}

void CViewGroup::setDirty(bool bDirty)
{
    for (VIEW_CONTROL& c : m_vControls) {
        if (c.view)
            c.view->setDirty(bDirty);
        if (c.group)
            c.group->setDirty(bDirty);
    }
}

void CViewGroup::draw(CDrawContext* pContext)
{
    // Copies of the entries: a draw may rebuild the group.
    std::vector<VIEW_CONTROL> vControls(m_vControls);
    // Each entry draws its nested group before its own view.
    for (VIEW_CONTROL& c : vControls) {
        if (c.group)
            c.group->draw(pContext);
        if (c.view)
            c.view->draw(pContext);
    }
}

void CViewGroup::GetTabViews(std::map<uint32_t, IVlTab*>& mapViews, uint32_t nRow)
{
    for (VIEW_CONTROL& c : m_vControls) {
        // An entry whose view is a tab element is not searched further; otherwise its nested group
        // is searched. A later element with the same column replaces an earlier one in the map.
        auto* pTab = c.view ? dynamic_cast<IVlTab*>(c.view.get()) : nullptr;
        if (pTab) {
            uint32_t nTabRow = 0, nTabColumn = 0;
            if (pTab->GetTabRef(nTabRow, nTabColumn) && nTabRow == nRow)
                mapViews[nTabColumn] = pTab;
        } else if (c.group)
            c.group->GetTabViews(mapViews, nRow);
    }
}

IVlTab* CViewGroup::GetNextTabView(uint32_t nRow, uint32_t nColumn, bool bBackwards)
{
    std::map<uint32_t, IVlTab*> mapViews;
    GetTabViews(mapViews, nRow);
    if (mapViews.size() < 2)
        return nullptr;
    // Example with columns 1, 3 and 7: forward from 3 gives 7, forward from 7 wraps to 1, backward
    // from 1 wraps to 7.
    auto it = mapViews.find(nColumn);
    if (it == mapViews.end())
        return nullptr;
    if (bBackwards) {
        if (it == mapViews.begin())
            return mapViews.rbegin()->second;
        return std::prev(it)->second;
    }
    ++it;
    if (it == mapViews.end())
        return mapViews.begin()->second;
    return it->second;
}
