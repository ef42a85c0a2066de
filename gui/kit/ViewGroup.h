#pragma once
// Groups of views placed on the one frame: every section, strip, header and composite widget is
// a CViewGroup. A group is not a view; its members (views or nested groups) sit at positions
// relative to the group's origin, and all member views are direct children of the frame.
// Main thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "viewkit/frame/CFrame.h"

using VSTGUI::CFrame;

class CViewGroup;
class IVlTabCallback;

// An element that takes part in keyboard tab order. A row names a kind of field, a column its
// place among like fields.
class IVlTab {
public:
    // Answers the next free column.
    virtual uint32_t SetTabRef(uint32_t nRow, uint32_t nColumn) = 0;
    // False when the element takes no part.
    virtual bool GetTabRef(uint32_t& nRow, uint32_t& nColumn) = 0;
    virtual void SetTabCallback(IVlTabCallback* pCallback) = 0;
    virtual void SetFocus(uint32_t nRow, uint32_t nColumn, bool bSet) = 0;

protected:
    ~IVlTab() = default;
};

// Told by an element when the user presses Tab in it.
class IVlTabCallback {
public:
    virtual void TabCallback(uint32_t nRow, uint32_t nColumn, bool bBackwards) = 0;

protected:
    ~IVlTabCallback() = default;
};

// One member of a group. Copies share the view and group references.
struct VIEW_CONTROL {
    VSTGUI::SharedPointer<VSTGUI::CView> view;
    VSTGUI::SharedPointer<CViewGroup> group;
    VSTGUI::CPoint position;  // top-left relative to the group's origin
    bool active = false;      // takes mouse input while the group is enabled
    bool shown = false;       // on the frame while the group is visible
};

class CViewGroup : public VSTGUI::CBaseObject {
public:
    explicit CViewGroup(CFrame* pFrame);
    ~CViewGroup() override;

    virtual void MoveTo(const VSTGUI::CPoint& p);
    virtual void ShowGroup(bool bShow);
    virtual void EnableGroup(bool bEnable);
    virtual void GetGroupSize(VSTGUI::CRect& rect) = 0;
    virtual void PlaceViews(bool bForce) = 0;

    void AddSubviews();
    void RemSubviews(bool bRelease, uint32_t nFirst);
    void AddView(uint32_t nIndex);
    void RemoveView(uint32_t nIndex, bool bRelease);

    void UpdSubview(VIEW_CONTROL* pControl);
    void UpdSubview(uint32_t nIndex);
    void UpdSubview(const VSTGUI::CView* pView);
    void UpdSubview(const CViewGroup* pGroup);
    VIEW_CONTROL* FindView(const VSTGUI::CView* pView);
    VIEW_CONTROL* FindView(const CViewGroup* pGroup);
    bool SetObjectPosition(const VSTGUI::CView* pView, const VSTGUI::CPoint& p);
    bool SetObjectPosition(const CViewGroup* pGroup, const VSTGUI::CPoint& p);

    bool IsVisible() const { return m_bVisible; }
    bool IsEnabled() const { return m_bEnabled; }
    // Marks (and draws) every entry of the vector, also those beyond the control count.
    void setDirty(bool bDirty);
    void draw(VSTGUI::CDrawContext* pContext);

    // The tab elements of one row by column, depth first in entry order.
    void GetTabViews(std::map<uint32_t, IVlTab*>& mapViews, uint32_t nRow);
    // The next element after (or before) column in the row, wrapping; null with fewer than
    // two elements or when no element has that column.
    IVlTab* GetNextTabView(uint32_t nRow, uint32_t nColumn, bool bBackwards);

    CFrame* GetFrame() const { return m_pFrame; }
    const VSTGUI::CRect& GetGroupRect() const { return m_GroupRect; }
    uint32_t GetControlCount() const { return m_nControls; }
    std::vector<VIEW_CONTROL>& GetControls() { return m_vControls; }

protected:
    void PlaceControl(VIEW_CONTROL& control);
    bool HasFrameAndControls() const { return m_pFrame && !m_vControls.empty(); }
    uint32_t ManagedCount() const;

    CFrame* m_pFrame;
    std::vector<VIEW_CONTROL> m_vControls;
    uint32_t m_nControls = 0;
    VSTGUI::CRect m_GroupRect;
    bool m_bEnabled = true;
    bool m_bVisible = false;
};
