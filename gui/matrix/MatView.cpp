/*
 * Builds and lays out the connections section. UpdateView makes one header box and one overview
 * matrix per unit with a matrix, reusing headers by position but always creating fresh overviews,
 * and installs them after the title column. PlaceViews sets the boxes left to right, sizes each
 * header after its overview, and asks the host to move later sections when the bottom edge
 * changes. Timer ticks, parameter notices and meter changes go on to the per-unit children; the
 * timer and parameter loops walk copies of the lists.
 */
#include "gui/matrix/MatView.h"

#include <algorithm>

#include "gui/model/UnitMan.h"
#include "gui/section/VlSectionHost.h"

using namespace VSTGUI;

CMatView::CMatView(CFrame* pFrame, IVlSectionHost* pHost) : CVlSection(pFrame, pHost, SECTION_CONNECTIONS) {}

CMatView::~CMatView()
{
    TerminateView();
}

void CMatView::ReleaseContent()
{
    // Headers and overviews are terminated before the lists drop them. With m_nUnits back at 0,
    // HasContent reports false.
    for (const auto& pOverview : m_vOverviews)
        if (pOverview)
            pOverview->Terminate();
    for (const auto& pHeader : m_vHeaders)
        if (pHeader)
            pHeader->Terminate();
    m_vOverviews.clear();
    m_vHeaders.clear();
    m_nUnits = 0;
}

void CMatView::UpdateView()
{
    if (!m_pHost)
        return;
    const uint32_t n = m_pHost->GetNumUnits(CHAN_MATRIX);
    // With no matrix unit, the section is torn down instead of being built empty.
    if (n == 0) {
        TerminateView();
        return;
    }
    if (m_pFrame)
        m_pFrame->setFocusView(nullptr);
    ShowGroup(false);
    RemSubviews(false, 0);

    std::vector<VIEW_CONTROL> vControls;
    const float fState = AddTitleColumn(vControls);
    std::vector<SharedPointer<CHeader>> vHeaders;
    std::vector<SharedPointer<CMatGen>> vOverviews;
    for (uint32_t i = 0; i < n; ++i) {
        // Headers are reused by position; the old overview at the same position is terminated and
        // replaced by a new one.
        SharedPointer<CHeader> pHeader = i < m_vHeaders.size() ? m_vHeaders[i] : nullptr;
        if (!pHeader)
            pHeader = makeOwned<CHeader>(CRect(), m_pFrame, m_pHost);
        if (i < m_vOverviews.size() && m_vOverviews[i])
            m_vOverviews[i]->Terminate();
        auto pOverview = makeOwned<CMatGen>(CRect(), m_pFrame, m_pHost, this);
        vControls.push_back({nullptr, pHeader, CPoint(0, 0), true, true});
        vControls.push_back({nullptr, pOverview, CPoint(0, 0), true, true});
        CUnitMan* pUnit = m_pHost->GetUnitMan(CHAN_MATRIX, i);
        // The overview must be initialized before its size is read, because the header is sized
        // after it: an overview of 200 x 150 gives a header of 206 x 178.
        pOverview->Initialize(pUnit);
        CRect r;
        pOverview->GetGroupSize(r);
        r.right += kBoxExtraWidth;
        r.bottom += kBoxExtraHeight;
        pHeader->SetHeaderSize(r);
        pHeader->Initialize(pUnit, HM_STATUS);
        vHeaders.push_back(pHeader);
        vOverviews.push_back(pOverview);
    }
    // Children beyond the new unit count are terminated here; the swaps below then let go of them.
    for (size_t i = n; i < m_vHeaders.size(); ++i)
        if (m_vHeaders[i])
            m_vHeaders[i]->Terminate();
    for (size_t i = n; i < m_vOverviews.size(); ++i)
        if (m_vOverviews[i])
            m_vOverviews[i]->Terminate();
    m_vHeaders.swap(vHeaders);
    m_vOverviews.swap(vOverviews);
    m_nUnits = n;
    InstallBuild(vControls, fState);
}

void CMatView::PlaceViews(bool bForce)
{
    if (m_nControls == 0 || !m_pBack)
        return;
    const CPoint o = m_GroupRect.getTopLeft();
    const CCoord oldBottom = m_GroupRect.bottom;
    PlaceTitleColumn();
    // Collapsed: the title row keeps its size until the section expands and places again.
    if (m_nUnits != 0 && m_vOverviews[0] && !m_vOverviews[0]->IsVisible())
        return;
    CRect b = m_pBack->getViewSize();
    b.bottom = b.top + kTitleHeight;
    double dRight = b.right;
    double dBottom = b.bottom;
    if (m_pButton)
        dBottom = std::max(dBottom, m_pButton->getViewSize().bottom);
    // x is measured from the group's origin, so the first box starts at the right edge of the
    // title background.
    double x = b.right - o.x;
    for (uint32_t u = 0; u < m_nUnits; ++u) {
        CHeader* pHeader = m_vHeaders[u];
        CMatGen* pOverview = m_vOverviews[u];
        CRect ov;
        pOverview->GetGroupSize(ov);
        CRect box(o.x + x, o.y, o.x + x + ov.getWidth() + kBoxExtraWidth,
                  o.y + ov.getHeight() + kBoxExtraHeight);
        SetObjectPosition(pHeader, CPoint(x, 0));
        // The box has no members of its own: it is sized after the overview it frames.
        pHeader->PlaceViews(bForce);
        pHeader->SetHeaderSize(box);
        SetObjectPosition(pOverview, CPoint(x + kOverviewX, kOverviewY));
        CRect h;
        pHeader->GetGroupSize(h);
        pOverview->GetGroupSize(ov);
        // The next box starts at this header's right edge, using the width the header has after
        // SetHeaderSize.
        x += h.getWidth();
        dRight = std::max(dRight, h.right);
        // The section's bottom keeps 3 points below each overview as well as covering each header.
        dBottom = std::max({dBottom, h.bottom, ov.bottom + 3});
    }
    FinishPlacing(CRect(o.x, o.y, dRight, dBottom), bForce);
    // Only a change in height makes the host move the sections after this one and resize the
    // parent.
    if (dBottom != oldBottom && m_pHost) {
        m_pHost->UpdSucViews(VC_MATRIX);
        m_pHost->ResizeParent(true);
    }
}

void CMatView::TimerTick()
{
    for (const auto& pHeader : m_vHeaders)
        if (pHeader)
            pHeader->TimerTick();
    // Walks a copy of the list, as ParamChanged does, so the loop does not rely on m_vOverviews
    // staying unchanged while overviews update.
    const auto vOverviews = m_vOverviews;
    for (const auto& pOverview : vOverviews)
        if (pOverview)
            pOverview->UpdateIfStale();
}

tVlResult CMatView::ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                                 float value, std::wstring* text)
{
    // Copies: a change may rebuild the section while it is told.
    const auto vHeaders = m_vHeaders;
    const auto vOverviews = m_vOverviews;
    // Every header, and then the overview at the same index, gets the notice whatever pUnit is;
    // the result is always PR_DONE.
    for (size_t i = 0; i < vHeaders.size(); ++i) {
        if (vHeaders[i])
            vHeaders[i]->ParamChanged(pUnit, bEnableChange, reason, index, value, text);
        if (i < vOverviews.size() && vOverviews[i])
            vOverviews[i]->ParamChanged(pUnit, bEnableChange, reason, index, value, text);
    }
    return PR_DONE;
}

void CMatView::PpmChanged(CUnitMan* pUnit)
{
    if (!pUnit)
        return;
    // Only the overview whose unit matches is told; headers get no meter changes here.
    for (const auto& pOverview : m_vOverviews)
        if (pOverview && pOverview->GetUnitMan() == pUnit)
            pOverview->PpmChanged(pUnit);
}
