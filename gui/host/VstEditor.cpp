// Structure, lifecycle, layout and redraw of the editor.
#include "gui/host/VstEditor.h"

#include <algorithm>

#include "gui/ad/ADView.h"
#include "gui/config/ConfView.h"
#include "gui/da/DAView.h"
#include "gui/kit/VlGuiElem.h"
#include "gui/matrix/MatView.h"
#include "gui/monitor/MonView.h"
#include "gui/rtpreset/RtPreView.h"

using VSTGUI::CFrame;
using VSTGUI::CPoint;
using VSTGUI::CRect;

// A record with its own CUnitMan is kept for every inventory entry, but only a ready, usable entry
// whose manager initializes is enabled. Without an inventory or a profile manager no units are
// read and no callback is set.
CVstEditor::CVstEditor(IGuiCont* pHost, IVlInvent* pInvent, IVlProfMan* pProfMan, ProgramSettings settings)
    : CVlBitmaps(settings.guiLayout), m_pInvent(pInvent), m_pProfMan(pProfMan), m_pHost(pHost),
      m_Settings(settings)
{
    if (!m_pInvent || !m_pProfMan)
        return;
    uint32_t nCount = 0;
    INVENT_DESC* pList = nullptr;
    if (m_pInvent->GetInventory(&nCount, &pList) == VL_OK && pList) {
        for (uint32_t i = 0; i < nCount; ++i) {
            GUI_UNIT_DESC d{pList[i].name, pList[i].status, pList[i].params, new CUnitMan(this)};
            if (d.status == VL_STATUS_READY && IsUsable(d.pVlParams) && d.pUnitMan->Initialize(d.pVlParams))
                d.pUnitMan->EnableUnit(true);
            m_vUnits.push_back(d);
        }
    }
    IndexUnits();
    UpdChanRefs();
    m_hInventCallback = m_pInvent->SetInventCallback(this);
}

CVstEditor::~CVstEditor()
{
    close();
    ReleaseSections();
}

int32_t CVstEditor::PendingRank(VIEW_CLASS v)
{
    // By stacking position: a change further up re-places more sections below it.
    switch (v) {
    case VC_NONE: return 0;
    case VC_CONFIG: return 1;
    case VC_MATRIX: return 2;
    case VC_RTPRESET: return 3;
    case VC_MONITOR: return 4;
    case VC_DA: return 5;
    case VC_AD: return 6;
    case VC_ALL: return 7;
    }
    // A value above VC_ALL ranks as VC_ALL, and any other unknown value ranks as VC_NONE.
    return static_cast<int32_t>(v) > VC_ALL ? 7 : 0;
}

bool CVstEditor::AllSections() const
{
    return std::all_of(m_aSections.begin(), m_aSections.end(),
                       [](const auto& p) { return p.get() != nullptr; });
}

void CVstEditor::ReleaseSections()
{
    // Setting each pointer to null drops the editor's reference to that section.
    for (VL_SECTION s : kSectionFanOutOrder)
        m_aSections[s] = nullptr;
}

CVlSection* CVstEditor::CreateSection(VL_SECTION s, CFrame* pFrame)
{
    switch (s) {
    case SECTION_AD: return new CADView(pFrame, this);
    case SECTION_DA: return new CDAView(pFrame, this);
    case SECTION_MONITOR: return new CMonView(pFrame, this);
    case SECTION_CONNECTIONS: return new CMatView(pFrame, this);
    case SECTION_CONFIG: return new CConfView(pFrame, this);
    case SECTION_RTPRESET: return new CRtPreView(pFrame, this);
    default: return new CVlSection(pFrame, this);
    }
}

bool CVstEditor::open(void* pParentView)
{
    m_pParentView = pParentView;
    // The frame may not exist yet; in that case UpdViews creates it and creates the bitmaps again.
    CreateBitmaps(frame);
    UpdViews();
    return true;
}

void CVstEditor::close()
{
    // Sections go first, then the inventory callback and the units, and the frame last.
    ReleaseSections();
    if (m_pInvent) {
        if (m_hInventCallback)
            m_pInvent->ReleaseInventCallback(static_cast<int32_t>(m_hInventCallback));
        m_hInventCallback = 0;
        m_pInvent = nullptr;
    }
    DeleteUnits();
    if (frame) {
        CFrame* pFrame = frame;
        // The member is cleared before the frame is closed and released, so the editor no longer
        // points at it meanwhile.
        frame = nullptr;
        pFrame->close();
        pFrame->forget();
    }
    DestroyBitmaps();
}

void CVstEditor::DeleteUnits()
{
    for (auto& d : m_vUnits)
        delete d.pUnitMan;
    m_vUnits.clear();
    IndexUnits();
}

void CVstEditor::UpdViews()
{
    // While an update is pending, nothing is done here; idle clears the pending state before
    // calling back.
    if (m_ePending != VC_NONE)
        return;
    m_bUpdating = true;
    // The frame is made on the first call that has a parent view; if it cannot be opened, it is
    // released and no section is built.
    if (!frame && m_pParentView) {
        auto* pFrame = new CFrame(CRect(), this);
        if (pFrame->open(m_pParentView)) {
            frame = pFrame;
            CreateBitmaps(frame);
            frame->setBackgroundColor(GetColor(1));
            frame->enableTooltips(true);
        } else {
            pFrame->forget();
        }
    }
    if (frame) {
        for (VL_SECTION s : kSectionFanOutOrder)
            if (!m_aSections[s])
                m_aSections[s] = VSTGUI::SharedPointer<CVlSection>(CreateSection(s, frame), false);
    }
    if (frame && AllSections()) {
        CRect r;
        bool bFirst = true;
        for (VL_SECTION s : kSectionScreenOrder) {
            CVlSection* p = m_aSections[s].get();
            // The top section stays where it placed itself; a section already in place is not
            // walked again.
            if (!bFirst && p->GetGroupRect().getTopLeft() != CPoint(r.left, r.bottom))
                p->MoveTo(CPoint(r.left, r.bottom));
            bFirst = false;
            p->UpdateView();
            p->PinTitleColumn(m_nScrollX);
            p->GetGroupSize(r);
        }
    }
    // The flag is cleared first because ResizeParent refuses to run during an update.
    m_bUpdating = false;
    ResizeParent(true);
}

bool CVstEditor::ResizeParent(bool bForce)
{
    if (m_bRescaling || m_bUpdating || !frame || !AllSections())
        return false;
    // The frame's size is the union of every section's rectangle.
    CRect total;
    m_aSections[SECTION_AD]->GetGroupSize(total);
    for (const auto& p : m_aSections) {
        CRect r;
        p->GetGroupSize(r);
        total.right = std::max(total.right, r.right);
        total.bottom = std::max(total.bottom, r.bottom);
    }
    if (!bForce && frame->getWidth() == total.getWidth() && frame->getHeight() == total.getHeight())
        return false;
    // The change of size reaches beforeSizeChange, which passes the new width and height on to the
    // host.
    frame->setViewSize(total, true);
    frame->setSize(total.getWidth(), total.getHeight());
    return true;
}

bool CVstEditor::beforeSizeChange(const CRect& newSize, const CRect&)
{
    if (m_pHost)
        m_pHost->SetSize(static_cast<uint32_t>(newSize.right - newSize.left),
                         static_cast<uint32_t>(newSize.bottom - newSize.top));
    return true;
}

void CVstEditor::MoveBelow(VL_SECTION moved, VL_SECTION above)
{
    if (!m_aSections[moved])
        return;
    CRect r;
    if (m_aSections[above])
        m_aSections[above]->GetGroupSize(r);
    m_aSections[moved]->MoveTo(CPoint(r.left, r.bottom));
}

void CVstEditor::UpdSucViews(VIEW_CLASS v)
{
    if (m_bUpdating)
        return;
    // A pending change of equal or higher rank already covers this one. With VC_MATRIX pending, a
    // VC_DA call replaces it and waits for idle.
    if (PendingRank(m_ePending) >= PendingRank(v))
        return;
    if (m_ePending != VC_NONE) {
        m_ePending = v;
        return;
    }
    // Re-place every section below the one that changed, in screen order.
    const auto it = std::find_if(kSectionScreenOrder.begin(), kSectionScreenOrder.end(),
                                 [v](VL_SECTION s) { return SectionViewClass(s) == v; });
    if (it != kSectionScreenOrder.end()) {
        // Each section below the changed one is moved under its upper neighbour in turn, so any
        // shift passes all the way down.
        for (auto next = it + 1; next != kSectionScreenOrder.end(); ++next)
            MoveBelow(*next, *(next - 1));
    }
    ResizeParent(false);
}

void CVstEditor::UpdViewsOnIdle(VIEW_CLASS v)
{
    // VC_NONE cancels; any other value only raises the pending rank and never lowers it.
    if (v == VC_NONE)
        m_ePending = VC_NONE;
    else if (PendingRank(m_ePending) < PendingRank(v))
        m_ePending = v;
}

void CVstEditor::RaisePending(VIEW_CLASS v)
{
    UpdViewsOnIdle(v);
}

void CVstEditor::idle()
{
    CVlValueDamper::ApplyPending();
    if (m_ePending != VC_NONE) {
        const VIEW_CLASS v = m_ePending;
        // The pending value is cleared before use, because UpdViews and UpdSucViews would
        // otherwise return at once.
        m_ePending = VC_NONE;
        if (v == VC_ALL)
            UpdViews();
        else
            UpdSucViews(v);
    }
    if (!frame || !frame->isVisible() || frame->getAlphaValue() <= 0.f || !frame->hasOffscreenContext())
        return;
    // The extra reference keeps the frame alive through the calls below.
    VSTGUI::SharedPointer<CFrame> keep(frame);
    if (m_bRedrawAll) {
        m_bRedrawAll = false;
        // The whole frame is marked for redrawing, so the children's own dirty flags are cleared
        // to avoid a second redraw.
        frame->markAreaDirty(CRect(0, 0, frame->getWidth(), frame->getHeight()));
        for (int32_t i = 0; i < frame->getNbViews(); ++i)
            if (auto* pView = frame->getView(i))
                pView->setDirty(false);
    }
    // Draws the dirty children into the backing image, clipped to their union, and presents it.
    frame->idle();
}

void CVstEditor::TimerTick()
{
    for (VL_SECTION s : kSectionFanOutOrder)
        if (m_aSections[s])
            m_aSections[s]->TimerTick();
}

void CVstEditor::SetScrollOffset(int32_t x, int32_t y)
{
    // The offset is stored even without a frame, so the next UpdViews pins the title columns at
    // it.
    m_nScrollX = x;
    if (!frame)
        return;
    VSTGUI::SharedPointer<CFrame> keep(frame);
    frame->getPlatformFrame()->setScrollOffset(x, y);
    // The sections' title columns stay in view while the window scrolls sideways.
    for (VL_SECTION s : kSectionScreenOrder)
        if (m_aSections[s])
            m_aSections[s]->PinTitleColumn(x);
}

void CVstEditor::dpiChanged()
{
    // The flag keeps ResizeParent from running while the sections are gone; UpdViews creates them
    // again at the new scale.
    m_bRescaling = true;
    ReleaseSections();
    DestroyBitmaps();
    CreateBitmaps(frame);
    m_bRescaling = false;
    UpdViews();
}
