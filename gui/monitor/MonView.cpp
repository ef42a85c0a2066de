/*
 * Builds and maintains the monitor section: a unit header, a legend, and one strip per monitor
 * group of the main profile, placed side by side to the right of the section's title column. The
 * constructor registers for parameter and group callbacks on the main profile, and the destructor
 * releases them. UpdateView tears everything down and rebuilds it. PlaceViews then lays out what
 * UpdateView handed to InstallBuild. Editor fan-out (ParamChanged, PpmChanged) and profile
 * notifications (UnitParamChanged, GroupChanged, ProfileChanged) reach the header, strips and
 * legend, either directly or by a full rebuild when groups or the monitor switch change.
 */
#include "gui/monitor/MonView.h"

#include <algorithm>

#include "gui/model/UnitMan.h"
#include "gui/section/VlSectionHost.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

namespace {

// The header shows both the status flags and the usage counters; ProfileChanged reuses this mode
// when it re-binds the header to a new unit.
constexpr HEADER_MODE kHeaderMode = static_cast<HEADER_MODE>(HM_STATUS | HM_USAGE);
// Order matters: UpdHeaderStatus reads positions 0–2 as the summing error flag and counts and
// positions 3–5 as the equaliser flag and counts.
constexpr uint32_t kStatusIds[] = {kPidMonSumError, kPidMonSumFunctions, kPidMonSumInputs,
                                   kPidMonEqError,  kPidMonEqChannels,   kPidMonEqBiquads};

}  // namespace

CMonView::CMonView(CFrame* pFrame, IVlSectionHost* pHost) : CVlSection(pFrame, pHost, SECTION_MONITOR)
{
    m_bRestackOnTerminate = true;
    // Callbacks are registered only when both interfaces exist; otherwise both pointers stay null,
    // and every handler and UpdateView bails out early.
    IVlProfMan* pProf = pHost ? pHost->GetVlProfMan() : nullptr;
    IVlGroups* g = pProf ? pProf->GetGroups() : nullptr;
    IVlParams* p = pProf ? pProf->GetProfParams(VL_PROFILE_MAIN) : nullptr;
    if (!g || !p)
        return;
    m_pGroups = g;
    m_pParams = p;
    m_hParams = p->SetVlParCallback(this);
    m_hGroups = g->SetGrpCallback(this);
}

CMonView::~CMonView()
{
    // A handle of 0 means registration never happened, so only handles that are actually held are
    // released.
    if (m_pParams && m_hParams)
        m_pParams->ReleaseVlParCallback(m_hParams);
    if (m_pGroups && m_hGroups)
        m_pGroups->ReleaseGrpCallback(static_cast<int32_t>(m_hGroups));
    m_hParams = m_hGroups = 0;
    // Not TerminateView: the editor may be going away with its sections.
    ClearSection();
}

void CMonView::ReleaseContent()
{
    // Header and legend are terminated before their references are dropped; strips are only
    // released with the vector.
    if (m_pHeader)
        m_pHeader->Terminate();
    if (m_pLegend)
        m_pLegend->Terminate();
    m_pHeader = nullptr;
    m_pLegend = nullptr;
    m_vStrips.clear();
}

bool CMonView::MonitorOn() const
{
    IVlProfMan* pProf = m_pHost ? m_pHost->GetVlProfMan() : nullptr;
    return pProf && pProf->IsMonitorEnabled(VL_PROFILE_MAIN);
}

void CMonView::UpdateView()
{
    IVlProfMan* pProf = m_pHost ? m_pHost->GetVlProfMan() : nullptr;
    CUnitMan* pUnit = m_pHost ? m_pHost->GetMonUnitMan() : nullptr;
    uint32_t nGroups = 0;
    // Talkback groups get no strip of their own, but their presence alone is enough to keep the
    // section alive.
    GROUP_DEF** ppList = m_pGroups ? m_pGroups->GetGroupList(&nGroups) : nullptr;
    uint32_t nMonitors = 0, nTalkback = 0;
    for (uint32_t i = 0; ppList && i < nGroups; ++i) {
        nMonitors += ppList[i]->type == GROUP_TYPE_MONITOR ? 1 : 0;
        nTalkback += ppList[i]->type == GROUP_TYPE_TALKBACK ? 1 : 0;
    }
    if (!pProf || !m_pParams || !m_pGroups || !pUnit || !pProf->IsMonitorEnabled(VL_PROFILE_MAIN) ||
        nGroups == 0 || (nMonitors == 0 && nTalkback == 0) || !m_pFrame) {
        TerminateView();
        return;
    }

    // The old strips leave the frame; every rebuild makes new ones.
    m_pFrame->setFocusView(nullptr);
    // Everything is hidden, and the control list is cut back to the title column entries so that
    // the new header, legend and strips can be appended after index m_nFirstCollapsible.
    HideMembersExcept({});
    if (m_vControls.size() > m_nFirstCollapsible)
        m_vControls.resize(m_nFirstCollapsible);
    m_nControls = static_cast<uint32_t>(m_vControls.size());

    std::vector<VIEW_CONTROL> vControls;
    const float fState = AddTitleColumn(vControls);
    if (!m_pHeader)
        m_pHeader = makeOwned<CHeader>(CRect(), m_pFrame, m_pHost);
    vControls.push_back({nullptr, m_pHeader, CPoint(0, 0), true, true});

    std::vector<SharedPointer<CMonStrip>> vStrips;
    // The height starts at kMinHeight (328) and grows to the tallest strip, while the width is the
    // sum of all strip widths; the legend then takes this height.
    double dHeight = kMinHeight, dWidth = 0;
    // The loop stops once there are as many strips as monitor groups, so trailing non-monitor
    // groups are not scanned.
    for (uint32_t i = 0; i < nGroups && vStrips.size() < nMonitors; ++i) {
        if (ppList[i]->type != GROUP_TYPE_MONITOR)
            continue;
        auto pStrip = makeOwned<CMonStrip>(CRect(), m_pFrame, m_pHost, this);
        pStrip->Initialize(static_cast<int32_t>(ppList[i]->grID));
        // Each strip's tab index is its position among the strips, so tab order follows
        // left-to-right placement.
        pStrip->SetTabRef(kTabRow, static_cast<uint32_t>(vStrips.size()));
        pStrip->SetTabCallback(this);
        CRect r;
        pStrip->GetGroupSize(r);
        dHeight = std::max(dHeight, r.getHeight());
        dWidth += r.getWidth();
        vStrips.push_back(pStrip);
    }
    if (!m_pLegend)
        m_pLegend = makeOwned<CMonLegend>(m_pFrame, m_pHost);
    m_pLegend->Initialize(CRect(0, 0, kLegendWidth, dHeight));
    vControls.push_back({nullptr, m_pLegend, CPoint(0, 0), true, true});
    for (const auto& pStrip : vStrips)
        vControls.push_back({nullptr, pStrip, CPoint(0, 0), true, true});

    CRect box;
    m_pHeader->GetGroupSize(box);
    // Example: two strips of width 100 give a header width of 46 + 200 + 6 = 252.
    box.right = box.left + kLegendWidth + dWidth + 6;
    box.bottom = box.top + CHeadBack::kTitleHeight;
    m_pHeader->SetHeaderSize(box);
    m_pHeader->Initialize(pUnit, kHeaderMode);
    UpdHeaderStatus();

    // Focus is cleared again just before the old strips are swapped out; they are released when
    // vStrips goes out of scope.
    m_pFrame->setFocusView(nullptr);
    m_vStrips.swap(vStrips);
    InstallBuild(vControls, fState);
}

void CMonView::PlaceViews(bool bForce)
{
    if (m_nControls == 0 || !m_pBack)
        return;
    // Positions are stored relative to the section's top-left corner, which is why o.x is
    // subtracted from absolute x values.
    const CPoint o = m_GroupRect.getTopLeft();
    PlaceTitleColumn();
    const double r = m_pBack->getViewSize().right;
    CRect rSection(o.x, o.y, r, o.y);
    const uint32_t c = m_nFirstCollapsible;
    // The entry at index m_nFirstCollapsible goes at the background's right edge on row 0, and
    // each later entry sits on kHeaderRow, starting 3 pixels further right.
    if (c < ManagedCount()) {
        m_vControls[c].position = CPoint(r - o.x, 0);
        UpdSubview(c);
    }
    CPoint p(r + 3 - o.x, kHeaderRow);
    for (uint32_t i = c + 1; i < ManagedCount(); ++i) {
        VIEW_CONTROL& ctl = m_vControls[i];
        ctl.position = p;
        UpdSubview(i);
        CRect cr;
        if (ctl.group)
            ctl.group->GetGroupSize(cr);
        else if (ctl.view)
            cr = ctl.view->getViewSize();
        p.x += cr.getWidth();
        // A hidden section keeps a zero-height rectangle, so collapsed views never enlarge it.
        if (IsVisible()) {
            rSection.right = std::max(rSection.right, cr.right);
            rSection.bottom = std::max(rSection.bottom, cr.bottom);
        }
    }
    rSection.right += 3;
    rSection.bottom += 3;
    // The header box is stretched to wrap all placed entries, then read back, because the header
    // may refuse to become narrower than its own minimum.
    if (m_pHeader && c < ManagedCount()) {
        CRect box;
        m_pHeader->GetGroupSize(box);
        box.right = rSection.right;
        box.bottom = rSection.bottom;
        m_pHeader->SetHeaderSize(box);
        // The box keeps its least width; the section holds it.
        m_pHeader->GetGroupSize(box);
        rSection.right = std::max(rSection.right, box.right);
    }
    FinishPlacing(rSection, bForce);
}

void CMonView::TimerTick()
{
    if (m_pHeader)
        m_pHeader->TimerTick();
}

void CMonView::UpdHeaderStatus()
{
    if (!m_pHeader || !m_pParams)
        return;
    // A parameter that cannot be found stays 0, which reads as no error and a zero count; a max of
    // 0 is passed on whenever the definition has no positive max.
    float aValue[6] = {};
    uint32_t aMax[6] = {};
    for (uint32_t k = 0; k < 6; ++k) {
        uint32_t nIndex = 0;
        if (m_pParams->GetParamIndex(kStatusIds[k], 0, &nIndex) != PR_DONE)
            continue;
        m_pParams->GetParam(nIndex, &aValue[k], nullptr);
        PARAM_DEF def;
        if (m_pParams->GetParamDef(nIndex, &def) == PR_DONE && def.max > 0)
            aMax[k] = static_cast<uint32_t>(def.max);
    }
    // Counts are truncated toward zero, and negative values become 0. Example: 3.7 gives 3.
    const auto count = [&](uint32_t k) { return aValue[k] > 0 ? static_cast<uint32_t>(aValue[k]) : 0u; };
    m_pHeader->UpdStatus(true, aValue[0] > 0.5f, count(1), aMax[1], count(2), aMax[2], aValue[3] > 0.5f,
                         count(4), aMax[4], count(5), aMax[5]);
}

tVlResult CMonView::ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                                 float value, std::wstring* text)
{
    // Without a monitor unit the call reports a bad index; changes from any other unit are
    // accepted but ignored.
    CUnitMan* pMon = m_pHost ? m_pHost->GetMonUnitMan() : nullptr;
    if (!pMon)
        return PR_BAD_INDEX;
    if (pUnit != pMon)
        return VL_OK;
    if (m_pHeader)
        m_pHeader->ParamChanged(pUnit, bEnableChange, reason, index, value, text);
    // The loop runs over a copy, so it stays valid and the strips stay alive even if a handler
    // triggers a rebuild that swaps m_vStrips.
    const auto vStrips = m_vStrips;
    for (const auto& pStrip : vStrips)
        pStrip->ParamChanged(pUnit, bEnableChange, reason, index, value, text);
    if (m_pLegend)
        m_pLegend->ParamChanged(pUnit, bEnableChange, reason, index, value, text);
    return VL_OK;
}

void CMonView::PpmChanged(CUnitMan* pUnit)
{
    if (!pUnit || !MonitorOn())
        return;
    for (const auto& pStrip : m_vStrips)
        pStrip->PpmChanged(pUnit);
}

tVlResult CMonView::UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text)
{
    if (!m_pHost || !m_pParams || !m_pHost->GetVlProfMan())
        return PR_BAD_INDEX;
    // Until the rebuild after the monitor unit went, nothing is touched.
    if (!MonitorOn() || !m_pHost->GetMonUnitMan())
        return VL_OK;
    if (!m_vStrips.empty()) {
        const auto vStrips = m_vStrips;
        for (const auto& pStrip : vStrips)
            pStrip->MonParamChanged(reason, index, value, text);
        if (m_pLegend)
            m_pLegend->MonParamChanged(reason, index, value, text);
    }
    // The header status is only recalculated when the changed parameter is one of the six status
    // ids.
    PARAM_DEF def;
    if (m_pHeader && m_pParams->GetParamDef(index, &def) == PR_DONE &&
        std::find(std::begin(kStatusIds), std::end(kStatusIds), def.id) != std::end(kStatusIds))
        UpdHeaderStatus();
    return VL_OK;
}

tVlResult CMonView::GroupChanged(uint32_t reason, int32_t nGroupId, int32_t nElement)
{
    if (!m_pHost || !m_pHost->GetVlProfMan() || !m_pGroups)
        return 0x80070005;
    if (!MonitorOn() || !m_pHost->GetMonUnitMan())
        return VL_OK;
    const GROUP_DEF* g =
        nGroupId >= 0 ? m_pGroups->GetGroup(static_cast<uint32_t>(nGroupId), nullptr) : nullptr;
    // Removing any group, or adding a monitor group, changes the set of strips, so the view is
    // rebuilt instead of forwarding the change. Other changes go to the existing strips.
    if ((reason & GRP_CHANGED_REMOVED) ||
        ((reason & GRP_CHANGED_ADDED) && g && g->type == GROUP_TYPE_MONITOR)) {
        UpdateView();
        return VL_OK;
    }
    const auto vStrips = m_vStrips;
    for (const auto& pStrip : vStrips)
        pStrip->GroupChanged(reason, nGroupId, nElement);
    return VL_OK;
}

tVlResult CMonView::ProfileChanged(uint32_t reason, tProfiles profile)
{
    if (!m_pHost || !m_pHost->GetVlProfMan())
        return 0x80070005;
    if (profile != VL_PROFILE_MAIN)
        return VL_OK;
    // Turning the monitor on or off rebuilds this section and also asks the host to update its
    // other views.
    if (reason & PROF_CHANGED_MONITOR) {
        UpdateView();
        m_pHost->UpdSucViews(VC_DA);
    }
    if (reason & PROF_CHANGED_UNITS) {
        // A unit that went is not touched; the next rebuild follows.
        CUnitMan* pUnit = m_pHost->GetMonUnitMan();
        if (!pUnit)
            return VL_OK;
        if (m_pHeader)
            m_pHeader->Initialize(pUnit, kHeaderMode);
        if (m_pLegend) {
            m_pLegend->SetMonUnit(pUnit);
            m_pLegend->EnableGroup(pUnit->IsEnabled());
        }
        // The existing views are re-bound to the new unit without a rebuild, and each strip's
        // meter is initialised again with -1.
        for (const auto& pStrip : m_vStrips) {
            pStrip->SetMonUnit(pUnit);
            pStrip->EnableGroup(pUnit->IsEnabled());
            pStrip->InitPpm(-1);
        }
    }
    return VL_OK;
}
