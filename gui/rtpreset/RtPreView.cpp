/*
 * Builds a section that puts one header box per unit and, inside each box, one strip per channel
 * of the CHAN_RTPRESET kind. UpdateView throws away the previous build, makes the new headers and
 * strips in local vectors, swaps them in and hands the controls to the section base through
 * InstallBuild. While a build runs, m_bBuilding makes PlaceViews return early. PlaceViews lays the
 * boxes in a row below the title band. Timer ticks, parameter changes and PPM changes are passed
 * on to copies of the header and strip lists.
 */
#include "gui/rtpreset/RtPreView.h"

#include <algorithm>

#include "gui/model/UnitMan.h"
#include "gui/section/VlSectionHost.h"

using namespace VSTGUI;

CRtPreView::CRtPreView(CFrame* pFrame, IVlSectionHost* pHost) : CVlSection(pFrame, pHost, SECTION_RTPRESET)
{
    m_bRestackOnTerminate = true;
}

CRtPreView::~CRtPreView()
{
    // Not TerminateView: the editor may be going away with its sections.
    ClearSection();
}

void CRtPreView::ReleaseContent()
{
    // Both counts drop to zero, so HasContent answers false until the next build.
    m_vHeaders.clear();
    m_vStrips.clear();
    m_nUnits = 0;
    m_nStrips = 0;
}

void CRtPreView::UpdateView()
{
    if (!m_pHost)
        return;
    const uint32_t nUnits = m_pHost->GetNumUnits(CHAN_RTPRESET);
    // With no units the whole section goes away instead of showing an empty row.
    if (nUnits == 0) {
        TerminateView();
        return;
    }
    const uint32_t nStrips = m_pHost->GetNumChans(CHAN_RTPRESET);

    // The old boxes and strips leave the frame, hidden, before the new ones show.
    if (m_pFrame)
        m_pFrame->setFocusView(nullptr);
    // Only the members before m_nFirstCollapsible survive; everything after them belongs to the
    // previous build and is dropped.
    HideMembersExcept({});
    if (m_vControls.size() > m_nFirstCollapsible)
        m_vControls.resize(m_nFirstCollapsible);
    m_nControls = static_cast<uint32_t>(m_vControls.size());
    m_vHeaders.clear();
    m_vStrips.clear();
    m_nStrips = 0;

    // Strips made below may ask for placing; PlaceViews ignores those requests until the new lists
    // are installed.
    m_bBuilding = true;
    std::vector<VIEW_CONTROL> vControls;
    const float fState = AddTitleColumn(vControls);
    std::vector<SharedPointer<CHeader>> vHeaders;
    for (uint32_t u = 0; u < nUnits; ++u) {
        vHeaders.push_back(makeOwned<CHeader>(CRect(), m_pFrame, m_pHost));
        vControls.push_back({nullptr, vHeaders.back(), CPoint(0, 0), true, true});
    }
    // Slots stay null when the units report fewer channels than nStrips.
    std::vector<SharedPointer<CRtPreStrip>> vStrips(nStrips);
    // k numbers strips across all units and caps their total. With nStrips 4 and units reporting 2
    // and 3 channels, strips 0–1 go in the first box and 2–3 in the second; no fifth strip is
    // made.
    uint32_t k = 0;
    for (uint32_t u = 0; u < nUnits; ++u) {
        CUnitMan* pUnit = m_pHost->GetUnitMan(CHAN_RTPRESET, k);
        if (!pUnit)
            break;
        vHeaders[u]->Initialize(pUnit, HM_STATUS);
        const uint32_t n = pUnit->GetNumChans(CHAN_RTPRESET);
        for (uint32_t i = 0; i < n && k < nStrips; ++i, ++k) {
            auto pStrip = makeOwned<CRtPreStrip>(CRect(), m_pFrame, m_pHost, this);
            vStrips[k] = pStrip;
            pStrip->Initialize(m_pHost->GetUnitMan(CHAN_RTPRESET, k), k);
            vHeaders[u]->AddGroup(pStrip);
        }
    }

    if (m_pFrame)
        m_pFrame->setFocusView(nullptr);
    m_vHeaders.swap(vHeaders);
    m_vStrips.swap(vStrips);
    m_nUnits = nUnits;
    m_nStrips = nStrips;
    // This is cleared before InstallBuild so that placing triggered by the install is not skipped.
    m_bBuilding = false;
    InstallBuild(vControls, fState);
}

void CRtPreView::PlaceViews(bool bForce)
{
    // Nothing is placed without controls or a back view, or in the middle of a build.
    if (m_nControls == 0 || !m_pBack || m_bBuilding)
        return;
    PlaceTitleColumn();
    // Collapsed: the title row keeps its size until the section expands and places again.
    if (!m_vHeaders.empty() && m_vHeaders[0] && !m_vHeaders[0]->IsVisible())
        return;
    const CPoint o = m_GroupRect.getTopLeft();
    const CCoord oldBottom = m_GroupRect.bottom;
    CRect b = m_pBack->getViewSize();
    b.bottom = b.top + kTitleHeight;
    CRect section(o.x, o.y, b.right, b.bottom);
    if (m_pButton)
        section.bottom = std::max(section.bottom, m_pButton->getViewSize().bottom);
    // The boxes may use the width from the group's left edge to the back view's right edge;
    // section grows to enclose them.
    PlaceBoxesInRow(m_vHeaders, b.right - o.x, bForce, section);
    FinishPlacing(section, bForce);
    // Only a changed bottom makes the host move the following sections and resize the parent, so a
    // placement that keeps the height costs nothing further.
    if (section.bottom != oldBottom && m_pHost) {
        m_pHost->UpdSucViews(VC_RTPRESET);
        m_pHost->ResizeParent(true);
    }
}

void CRtPreView::TimerTick()
{
    // Iterating a copy keeps the loop valid and the headers alive even if a tick leads to a
    // rebuild that replaces m_vHeaders.
    const auto vHeaders = m_vHeaders;
    for (const auto& pHeader : vHeaders)
        if (pHeader)
            pHeader->TimerTick();
}

tVlResult CRtPreView::ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                                   float value, std::wstring* text)
{
    // A unit without parameters is refused; otherwise every box and strip is told of the change.
    if (!pUnit || !m_pHost || !m_pHost->GetVlParams(pUnit))
        return PR_BAD_INDEX;
    TellBoxesAndStrips(m_vHeaders, m_vStrips, pUnit, bEnableChange, reason, index, value, text);
    return PR_DONE;
}

void CRtPreView::PpmChanged(CUnitMan* pUnit)
{
    if (!pUnit || !m_pHost)
        return;
    // Iterates a copy for the same reason as TimerTick.
    const auto vStrips = m_vStrips;
    for (const auto& pStrip : vStrips)
        if (pStrip)
            pStrip->PpmChanged(pUnit);
}
