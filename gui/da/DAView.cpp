/*
 * Builds the DA section from the editor's units and keeps it current. UpdateView makes one key per
 * unit from the unit, its layout generation, its first global DA number, its channel count and,
 * when grouping is on, its strips' output kinds. If nothing changed it returns; otherwise it keeps
 * the boxes whose key still matches and builds the others with BuildUnit, which takes over old
 * strips by global number through AddStrip. PlaceViews sets the unit boxes side by side to the
 * right of the title column. ParamChanged and PpmChanged pass the unit's reports on to the boxes
 * and strips.
 */
#include "gui/da/DAView.h"

#include <algorithm>
#include <cmath>

#include "gui/model/UnitMan.h"
#include "gui/section/VlSectionHost.h"
#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

namespace {

// A DA type that could not be read: above the highest kind, so its run gets no label.
constexpr uint32_t kDaTypeUnknown = 3;
// Type 0 is a line output; any readable type other than 0 turns grouping on for every unit.
constexpr uint32_t kDaTypeLine = 0;

}  // namespace

CDAView::CDAView(CFrame* pFrame, IVlSectionHost* pHost) : CVlSection(pFrame, pHost, SECTION_DA) {}

CDAView::~CDAView()
{
    TerminateView();
}

void CDAView::ReleaseContent()
{
    // Clearing the keys makes the next UpdateView differ from the last build, so it builds every
    // box anew.
    m_vHeaders.clear();
    m_vStrips.clear();
    m_vKeys.clear();
    m_nUnits = 0;
    m_nStrips = 0;
}

bool CDAView::IsLyrast(IVlParams* pParams)
{
    // Any failed read of the device type counts as not a LYRAST.
    uint32_t index = 0;
    std::wstring sType;
    return pParams->GetParamIndex(kPidDeviceType, 0, &index) == PR_DONE &&
           pParams->GetParam(index, nullptr, &sType) == PR_DONE && sType == pwcDevType[DEVTYPE_LYRAST];
}

std::vector<uint32_t> CDAView::ReadDaTypes(IVlParams* pParams, uint32_t n, bool* pAnyTyped)
{
    // A strip without a DA type parameter stays 3 and does not set pAnyTyped; one whose value
    // cannot be read, is not finite or lies outside 0..255 becomes 3 and does set it.
    std::vector<uint32_t> vTypes(n, kDaTypeUnknown);
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t index = 0;
        if (pParams->GetParamIndex(kPidDaType, k, &index) != PR_DONE)
            continue;
        float f = static_cast<float>(kDaTypeUnknown);
        if (pParams->GetParam(index, &f, nullptr) != PR_DONE || !std::isfinite(f) || f < 0.0f || f > 255.0f)
            f = static_cast<float>(kDaTypeUnknown);
        // The value is truncated: 1.7 gives type 1.
        vTypes[k] = static_cast<uint32_t>(f);
        if (pAnyTyped && vTypes[k] != kDaTypeLine)
            *pAnyTyped = true;
    }
    return vTypes;
}

std::string CDAView::DaTypeLabel(IVlParams* pParams, uint32_t nChannel, uint32_t nType) const
{
    uint32_t index = 0;
    PARAM_DEF def;
    if (pParams->GetParamIndex(kPidDaType, nChannel, &index) != PR_DONE ||
        pParams->GetParamDef(index, &def) != PR_DONE)
        return std::string();
    // The label is empty without a label list or when nType is above the parameter's maximum: type
    // 3 with a maximum of 2 gets none.
    if (!def.labels || !(static_cast<float>(nType) <= def.max))
        return std::string();
    return CConversions::WString2String(def.labels[nType]);
}

bool CDAView::DecideGrouping() const
{
    bool bGroup = false;
    // t is the first global DA number of each unit and advances by the unit's channel count. The
    // walk stops at the first missing unit, and a unit without parameters adds nothing.
    const uint32_t nUnits = m_pHost->GetNumUnits(CHAN_DA);
    uint32_t t = 0;
    for (uint32_t u = 0; u < nUnits; ++u) {
        CUnitMan* pUnit = m_pHost->GetUnitMan(CHAN_DA, t);
        if (!pUnit)
            break;
        const uint32_t n = pUnit->GetNumChans(CHAN_DA);
        if (IVlParams* p = m_pHost->GetVlParams(pUnit)) {
            if (IsLyrast(p))
                bGroup = true;
            // Only the flag is wanted here; the types themselves are read again in BuildUnit.
            ReadDaTypes(p, n, &bGroup);
        }
        t += n;
    }
    return bGroup;
}

SharedPointer<CDAStrip> CDAView::AddStrip(STRIP_BUILD& b, CUnitMan* pUnit, uint32_t m)
{
    SharedPointer<CDAStrip> pStrip;
    // The old strip with the same global number is reused when there is one, and it is initialized
    // again like a new one.
    if (b.g < b.vOld.size())
        pStrip = b.vOld[b.g];
    if (!pStrip)
        pStrip = makeOwned<CDAStrip>(CRect(), m_pFrame, m_pHost);
    if (b.g < b.vStrips.size())
        b.vStrips[b.g] = pStrip;
    pStrip->Initialize(pUnit, b.g, m);
    // SetTabRef returns the next free tab column, so the strips' columns follow global order
    // across all units.
    b.nTab = pStrip->SetTabRef(kTabRow, b.nTab);
    pStrip->SetTabCallback(this);
    ++b.g;
    return pStrip;
}

void CDAView::KeepUnit(CUnitMan* pUnit, STRIP_BUILD& b)
{
    const uint32_t n = pUnit->GetNumChans(CHAN_DA);
    // g advances by every channel of the unit, even where no old strip exists, so that later units
    // keep their global numbers.
    for (uint32_t k = 0; k < n; ++k, ++b.g) {
        if (b.g >= b.vStrips.size() || b.g >= b.vOld.size() || !b.vOld[b.g])
            continue;
        b.vStrips[b.g] = b.vOld[b.g];
        b.nTab = b.vStrips[b.g]->SetTabRef(kTabRow, b.nTab);
    }
}

void CDAView::BuildUnit(CHeader* pHeader, CUnitMan* pUnit, bool bGroup, STRIP_BUILD& b)
{
    pHeader->Initialize(pUnit, HM_STATUS);
    const uint32_t n = pUnit->GetNumChans(CHAN_DA);
    // m is passed to each strip as its meter offset; a strip covering a pair adds 2.
    uint32_t m = 0;  // channels of the unit's earlier strips
    IVlParams* p = m_pHost->GetVlParams(pUnit);
    if (!bGroup || !p) {
        for (uint32_t k = 0; k < n; ++k) {
            auto pStrip = AddStrip(b, pUnit, m);
            pHeader->AddGroup(pStrip);
            m += pStrip->GetNumChannels();
        }
        return;
    }
    // One group header per run of channels of one output kind.
    const bool bLyrast = IsLyrast(p);
    const std::vector<uint32_t> vTypes = ReadDaTypes(p, n, nullptr);
    // Consecutive strips of one type form a run. Types 0,0,1,1,0 give the runs 0..1, 2..3 and 4,
    // so there are three group headers, and the last line run stays apart from the first.
    for (uint32_t first = 0; first < n;) {
        uint32_t end = first + 1;
        while (end < n && vTypes[end] == vTypes[first])
            ++end;
        auto pGroup = makeOwned<CSimpleHeader>(CRect(), m_pFrame, m_pHost);
        const std::string sLabel = DaTypeLabel(p, first, vTypes[first]);
        if (!sLabel.empty())
            pGroup->SetLabelText(sLabel.c_str());
        pGroup->SetFrameSize(0);
        // The second argument is true only for a line run on a LYRAST unit.
        pGroup->Initialize(pUnit, vTypes[first] == kDaTypeLine && bLyrast);
        for (uint32_t k = first; k < end; ++k) {
            auto pStrip = AddStrip(b, pUnit, m);
            pGroup->AddGroup(pStrip);
            m += pStrip->GetNumChannels();
        }
        pHeader->AddGroup(pGroup);
        first = end;
    }
}

void CDAView::UpdateView()
{
    if (!m_pHost)
        return;
    const uint32_t nUnits = m_pHost->GetNumUnits(CHAN_DA);
    // Without units the section is torn down and nothing is built.
    if (nUnits == 0) {
        TerminateView();
        return;
    }
    const uint32_t nStrips = m_pHost->GetNumChans(CHAN_DA);

    // What each unit's box is built from (grouping and output kinds too); a box built from
    // the same before is kept.
    const bool bGroup = DecideGrouping();
    std::vector<UNIT_BUILD_KEY> vKeys;
    for (uint32_t u = 0, g = 0; u < nUnits; ++u) {
        CUnitMan* pUnit = m_pHost->GetUnitMan(CHAN_DA, g);
        if (!pUnit)
            break;
        const uint32_t n = pUnit->GetNumChans(CHAN_DA);
        UNIT_BUILD_KEY key{pUnit, pUnit->GetLayoutGen(), g, n, {}};
        if (IVlParams* p = bGroup ? m_pHost->GetVlParams(pUnit) : nullptr) {
            const std::vector<uint32_t> vTypes = ReadDaTypes(p, n, nullptr);
            key.vKinds.insert(key.vKinds.end(), vTypes.begin(), vTypes.end());
        }
        vKeys.push_back(std::move(key));
        g += n;
    }
    const bool bSameGrouping = bGroup == m_bGrouped;
    // LastBuildStands also has to hold before the section can skip the rebuild.
    if (bSameGrouping && vKeys == m_vKeys && m_nUnits == nUnits && m_nStrips == nStrips && LastBuildStands())
        return;
    // A change of grouping builds every box again.
    std::vector<const CViewGroup*> vKeptGroups;
    // When grouping has changed, an empty list of old keys is passed, so no box is kept.
    const std::vector<SharedPointer<CHeader>> vKept =
        KeptBoxes(vKeys, bSameGrouping ? m_vKeys : std::vector<UNIT_BUILD_KEY>{}, m_vHeaders, vKeptGroups);

    // The old headers leave the frame now, but for the kept ones; their strips may be taken
    // over below. Hidden, not only off the frame: a reused strip still marked visible would put
    // its buttons back while it is rebuilt, before its background, which would then cover them.
    if (m_pFrame)
        m_pFrame->setFocusView(nullptr);
    HideMembersExcept(vKeptGroups);
    // Release the old headers before the new ones show: a header going away takes its
    // members' views off the frame, and a strip may be one of the new headers' members.
    if (m_vControls.size() > m_nFirstCollapsible)
        m_vControls.resize(m_nFirstCollapsible);
    // Only the section base's own controls below m_nFirstCollapsible stay; every old unit box
    // leaves the list.
    m_nControls = static_cast<uint32_t>(m_vControls.size());
    m_vHeaders.clear();

    std::vector<VIEW_CONTROL> vControls;
    const float fState = AddTitleColumn(vControls);
    std::vector<SharedPointer<CHeader>> vHeaders;
    for (uint32_t u = 0; u < nUnits; ++u) {
        vHeaders.push_back(u < vKept.size() && vKept[u] ? vKept[u]
                                                        : makeOwned<CHeader>(CRect(), m_pFrame, m_pHost));
        vControls.push_back({nullptr, vHeaders.back(), CPoint(0, 0), true, true});
    }

    // vOld is a copy of the old strips, which keeps them alive while they are taken over; the new
    // list has one empty entry per global number.
    STRIP_BUILD b{m_vStrips, std::vector<SharedPointer<CDAStrip>>(nStrips)};
    for (uint32_t u = 0; u < nUnits; ++u) {
        CUnitMan* pUnit = m_pHost->GetUnitMan(CHAN_DA, b.g);
        if (!pUnit)
            break;
        if (u < vKept.size() && vKept[u])
            KeepUnit(pUnit, b);
        else
            BuildUnit(vHeaders[u], pUnit, bGroup, b);
    }

    if (m_pFrame)
        m_pFrame->setFocusView(nullptr);
    // The new state is stored only after the build, so the early-return test compares against it
    // next time.
    m_bGrouped = bGroup;
    m_vHeaders.swap(vHeaders);
    m_vStrips.swap(b.vStrips);
    m_vKeys = std::move(vKeys);
    m_nUnits = nUnits;
    m_nStrips = nStrips;
    InstallBuild(vControls, fState);
}

void CDAView::PlaceViews(bool bForce)
{
    if (m_nControls == 0 || !m_pBack)
        return;
    const CPoint o = m_GroupRect.getTopLeft();
    PlaceTitleColumn();
    CRect b = m_pBack->getViewSize();
    b.bottom = b.top + kTitleHeight;
    double dRight = b.right;
    double dBottom = b.bottom;
    if (m_pButton)
        dBottom = std::max(dBottom, m_pButton->getViewSize().bottom);
    // Boxes are placed relative to the group's top-left corner, starting at the background's right
    // edge. With a right edge of 120 and o.x of 20, the first box goes to x 100, and a box 300
    // wide puts the next one at 400.
    double x = b.right - o.x;
    for (uint32_t i = m_nFirstCollapsible; i < ManagedCount(); ++i) {
        VIEW_CONTROL& c = m_vControls[i];
        if (!c.group)
            continue;
        c.group->PlaceViews(bForce);
        c.position = CPoint(x, 0);
        UpdSubview(i);
        CRect r;
        c.group->GetGroupSize(r);
        x += r.getWidth();
        dRight = std::max(dRight, r.right);
        // The section's bounds cover the title row, the button and every box.
        dBottom = std::max(dBottom, r.bottom);
    }
    FinishPlacing(CRect(o.x, o.y, dRight, dBottom), bForce);
}

void CDAView::TimerTick()
{
    for (const auto& pHeader : m_vHeaders)
        if (pHeader)
            pHeader->TimerTick();
}

tVlResult CDAView::ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                                float value, std::wstring* text)
{
    if (!pUnit || !m_pHost)
        return PR_BAD_INDEX;
    IVlParams* p = m_pHost->GetVlParams(pUnit);
    if (!p)
        return PR_BAD_INDEX;
    PARAM_DEF def;
    // A property event that is not an enable change rebuilds the section first, so the report
    // below reaches the rebuilt strips.
    if (!bEnableChange && p->GetParamDef(index, &def) == PR_DONE && def.id == kPidPropertyEvent)
        UpdateView();
    TellBoxesAndStrips(m_vHeaders, m_vStrips, pUnit, bEnableChange, reason, index, value, text);
    return PR_DONE;
}

void CDAView::PpmChanged(CUnitMan* pUnit)
{
    if (!pUnit)
        return;
    for (const auto& pStrip : m_vStrips) {
        if (!pStrip || pStrip->GetUnitMan() != pUnit || !pStrip->HasMeterRoute())
            continue;
        // Row 1 of the unit's level table is read from the strip's cross-point position on.
        const uint32_t nRoute = pStrip->GetMeterRoute();
        for (uint32_t j = 0; j < pStrip->GetNumChannels(); ++j) {
            // The table holds channels 1..2048 at positions 0..2047.
            if (nRoute >= PPM_MAX_CHANNEL || j >= PPM_MAX_CHANNEL - nRoute)
                break;
            PPM_LEVEL& e = pUnit->m_aPpm[1][nRoute + j];
            if (pStrip->SetPpm(j, e.level, e.level2) == 0)
                e.keep = true;
        }
    }
}
