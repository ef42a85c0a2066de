/*
 * Builds and lays out the configuration section's columns. UpdateView asks the host how many
 * configuration units there are and grows or trims the parallel header and panel vectors to that
 * count. It then initializes each pair against its unit and hands the title column, all headers
 * and all panels to the section base. PlaceViews sets the columns side by side to the right of the
 * title column. ParamChanged passes every unit report to all headers and panels, and a
 * property-event report also schedules a rebuild that keeps each panel's view.
 */
#include "gui/config/ConfView.h"

#include <algorithm>

#include "gui/model/UnitMan.h"
#include "gui/section/VlSectionHost.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

CConfView::CConfView(CFrame* pFrame, IVlSectionHost* pHost) : CVlSection(pFrame, pHost, SECTION_CONFIG) {}

CConfView::~CConfView()
{
    TerminateView();
}

// Returns early when neither vector is longer than n, so nothing is terminated. Focus is cleared
// first so the frame does not keep a focused view inside a column that is about to be terminated.
void CConfView::DropColumnsFrom(size_t n)
{
    if (m_vHeaders.size() <= n && m_vPanels.size() <= n)
        return;
    if (m_pFrame)
        m_pFrame->setFocusView(nullptr);
    for (size_t i = n; i < m_vHeaders.size(); ++i)
        if (m_vHeaders[i])
            m_vHeaders[i]->Terminate();
    for (size_t i = n; i < m_vPanels.size(); ++i)
        if (m_vPanels[i])
            m_vPanels[i]->Terminate();
    // The min keeps resize from growing a vector that is already shorter than n.
    m_vHeaders.resize(std::min(n, m_vHeaders.size()));
    m_vPanels.resize(std::min(n, m_vPanels.size()));
}

void CConfView::ReleaseContent()
{
    DropColumnsFrom(0);
    m_nUnits = 0;
}

void CConfView::UpdateView()
{
    if (!m_pHost)
        return;
    const uint32_t n = m_pHost->GetNumUnits(CHAN_CONFIG);
    // With no units the whole view is terminated rather than left with stale columns.
    if (n == 0) {
        TerminateView();
        return;
    }
    // Columns below n are kept and only set up again below; for example, with 3 columns and n = 2,
    // column 2 is terminated and columns 0 and 1 are reused.
    DropColumnsFrom(n);
    while (m_vHeaders.size() < n)
        m_vHeaders.push_back(makeOwned<CHeader>(CRect(), m_pFrame, m_pHost));
    while (m_vPanels.size() < n)
        m_vPanels.push_back(makeOwned<CConfUnit>(CRect(), m_pFrame, m_pHost));

    // Control order is the title column, then every header, then every panel; fState from
    // AddTitleColumn goes unchanged to InstallBuild.
    std::vector<VIEW_CONTROL> vControls;
    const float fState = AddTitleColumn(vControls);
    for (const auto& pHeader : m_vHeaders)
        vControls.push_back({nullptr, pHeader, CPoint(0, 0), true, true});
    for (const auto& pPanel : m_vPanels)
        vControls.push_back({nullptr, pPanel, CPoint(0, 0), true, true});
    for (uint32_t i = 0; i < n; ++i) {
        CUnitMan* pUnit = m_pHost->GetUnitMan(CHAN_CONFIG, i);
        // A column whose unit the host does not return stays uninitialized but still counts in
        // m_nUnits.
        if (!pUnit)
            continue;
        m_vPanels[i]->Initialize(pUnit, m_bKeepViews);
        CRect panel, box;
        m_vPanels[i]->GetGroupSize(panel);
        m_vHeaders[i]->GetGroupSize(box);
        // The box is 6 wider than the panel, so a 560-wide panel gets a 566-wide box.
        box.right = box.left + panel.getWidth() + 6;
        m_vHeaders[i]->SetHeaderSize(box);
        m_vHeaders[i]->Initialize(pUnit, HM_STATUS);
    }
    if (m_pFrame)
        m_pFrame->setFocusView(nullptr);
    m_nUnits = n;
    InstallBuild(vControls, fState);
}

void CConfView::UpdateKeepingViews()
{
    // m_bKeepViews is true only during this call, so Initialize gets bKeepView = true only on this
    // path.
    m_bKeepViews = true;
    UpdateView();
    m_bKeepViews = false;
}

void CConfView::PlaceViews(bool bForce)
{
    // Nothing is placed before a build has installed controls.
    if (m_nControls == 0 || !m_pBack)
        return;
    PlaceTitleColumn();
    // Collapsed: the title row keeps its size until the section expands and places again.
    if (!m_vPanels.empty() && m_vPanels[0] && !m_vPanels[0]->IsVisible())
        return;
    const CPoint o = m_GroupRect.getTopLeft();
    const double dTitleRight = m_pBack->getViewSize().right - o.x;
    double dBottom = kTitleHeight;
    if (!m_vPanels.empty()) {
        CRect first;
        m_vPanels[0]->GetGroupSize(first);
        // For a 343-high panel the section is at least 25 + 343 + 3 = 371 high; only the first
        // panel's height is used.
        dBottom = std::max(dBottom, kPanelTop + first.getHeight() + 3);
    }
    double x = dTitleRight;
    for (size_t i = 0; i < m_vPanels.size() && i < m_vHeaders.size(); ++i) {
        CRect panel;
        m_vPanels[i]->GetGroupSize(panel);
        // Each column advances by at least kMinColumn: a 560-wide panel takes 566, while a
        // 200-wide panel still takes 298.
        const double dColumn = std::max(panel.getWidth() + 6, kMinColumn);
        SetObjectPosition(m_vPanels[i].get(), CPoint(x + 3, kPanelTop));
        m_vPanels[i]->PlaceViews(bForce);
        SetObjectPosition(m_vHeaders[i].get(), CPoint(x, 0));
        m_vHeaders[i]->PlaceViews(bForce);
        // The header box is in frame coordinates and spans the full section height, so it frames
        // its panel below.
        CRect box(o.x + x, o.y, o.x + x + panel.getWidth() + 6, o.y + dBottom);
        m_vHeaders[i]->SetHeaderSize(box);
        x += dColumn;
    }
    // The group is never narrower than the title column.
    FinishPlacing(CRect(o.x, o.y, o.x + std::max(x, dTitleRight), o.y + dBottom), bForce);
}

void CConfView::TimerTick()
{
    // The loop runs over a copy, so it is unaffected if a tick leads to columns being added or
    // dropped.
    const auto vHeaders = m_vHeaders;
    for (const auto& pHeader : vHeaders)
        if (pHeader)
            pHeader->TimerTick();
}

tVlResult CConfView::ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                                  float value, std::wstring* text)
{
    // Reports with no host, no unit or no parameters for the unit return PR_BAD_INDEX.
    IVlParams* p = m_pHost && pUnit ? m_pHost->GetVlParams(pUnit) : nullptr;
    if (!p)
        return PR_BAD_INDEX;
    PARAM_DEF def;
    if (!bEnableChange && p->GetParamDef(index, &def) == PR_DONE && def.id == kPidPropertyEvent) {
        // Not under an open popup menu: the rebuild may drop the menu running it.
        SharedPointer<CConfView> pKeep(this);
        if (m_pFrame)
            m_pFrame->runAfterPopup([pKeep] { pKeep->UpdateKeepingViews(); });
        else
            UpdateKeepingViews();
    }
    // Every report, enable changes included, reaches all headers and panels.
    TellBoxesAndStrips(m_vHeaders, m_vPanels, pUnit, bEnableChange, reason, index, value, text);
    return PR_DONE;
}
