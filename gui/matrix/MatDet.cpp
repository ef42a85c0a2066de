/*
 * Assembles the detail matrix for one pair of destination and source interfaces. An output strip
 * block runs along the top and an input strip block down the left, with the CMatScroll grid
 * between them and three CMatChanGr bars for output groups, input groups and sample rates.
 * Initialize builds the routing tables; SelectMatDet then picks the interface pair, hands the
 * blocks and grid pointers into those tables, and lays out the children. SetScroll spreads the
 * grid's scroll offset to the blocks and bars, and ParamChanged and PpmChanged route unit events
 * to the part that shows them. Routing layout changes only mark the tables stale until
 * UpdateIfStale rebuilds them and reselects the same pair.
 */
#include "gui/matrix/MatDet.h"

#include <algorithm>

#include "gui/model/UnitMan.h"
#include "gui/section/VlSectionHost.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

namespace {

// One matrix cell in points; channel counts times this give the content length of the bars.
constexpr CCoord kDetCell = 20;
constexpr CCoord kStrip = CMatChan::kLength;
// The left column: input group bar and rate bar; the top row: output group bar.
constexpr CCoord kLeft = CMatDet::kGroupBar + CMatDet::kRateBar;

}  // namespace

CMatDet::CMatDet(const CRect& rect, CFrame* pFrame, IVlSectionHost* pHost)
    : CViewGroup(pFrame), m_pHost(pHost)
{
    m_GroupRect = rect;
    // Without a host no blocks or grid are made, and SelectMatDet then returns at once.
    if (m_pHost) {
        m_pDestBlock = makeOwned<CMatChanBlck>(CRect(), pFrame, pHost);
        m_pSrcBlock = makeOwned<CMatChanBlck>(CRect(), pFrame, pHost);
        m_pGrid = makeOwned<CMatScroll>(0, pFrame, pHost, this);
    }
}

CMatDet::~CMatDet()
{
    RemSubviews(false, 0);
}

IVlParams* CMatDet::Params() const
{
    return m_pHost && m_pUnitMan ? m_pHost->GetVlParams(m_pUnitMan) : nullptr;
}

bool CMatDet::Initialize(CUnitMan* pUnit)
{
    // The unit is stored before the checks so Params can use it.
    m_pUnitMan = pUnit;
    if (!pUnit || !m_pHost || !Params())
        return false;
    return m_Tables.Create(Params());
}

bool CMatDet::UpdateTables()
{
    // Clears the stale mark whatever the table update returns.
    m_bStale = false;
    return m_Tables.Update(Params());
}

void CMatDet::GetSubMatrix(uint32_t nDestIf, uint32_t nSrcIf, uint32_t* pDestCount, uint32_t** ppDestXPoints,
                           uint32_t* pSrcCount, uint32_t** ppSrcChannels, uint32_t** ppDestSources)
{
    // An interface out of range leaves the matching outputs as the caller set them.
    if (nDestIf < m_Tables.GetNumDest()) {
        *pDestCount = m_Tables.DestCount(nDestIf);
        *ppDestXPoints = m_Tables.DestXPoints(nDestIf);
        *ppDestSources = m_Tables.DestSources(nDestIf);
    }
    if (nSrcIf < m_Tables.GetNumSrc()) {
        *pSrcCount = m_Tables.SrcCount(nSrcIf);
        *ppSrcChannels = m_Tables.SrcChannels(nSrcIf);
    }
}

void CMatDet::SetChildren()
{
    // Every child is removed and the list rebuilt, so each child's shown flag follows m_bShown.
    RemSubviews(false, 0);
    m_vControls.clear();
    m_vControls.push_back({.view = m_pDestGroups,
                           .group = nullptr,
                           .position = CPoint(kStrip + kLeft, 0),
                           .active = false,
                           .shown = m_bShown});
    m_vControls.push_back({.view = nullptr,
                           .group = m_pDestBlock,
                           .position = CPoint(kStrip + kLeft, kGroupBar),
                           .active = true,
                           .shown = m_bShown});
    m_vControls.push_back({.view = m_pSrcGroups,
                           .group = nullptr,
                           .position = CPoint(0, kStrip + kGroupBar),
                           .active = false,
                           .shown = m_bShown});
    m_vControls.push_back({.view = m_pRates,
                           .group = nullptr,
                           .position = CPoint(kGroupBar, kStrip + kGroupBar),
                           .active = false,
                           .shown = m_bShown});
    m_vControls.push_back({.view = nullptr,
                           .group = m_pSrcBlock,
                           .position = CPoint(kLeft, kStrip + kGroupBar),
                           .active = true,
                           .shown = m_bShown});
    // The grid sits right of the input strips and below the output strips, at strip length plus
    // the left column across and strip length plus the group bar down.
    m_vControls.push_back({.view = nullptr,
                           .group = m_pGrid,
                           .position = CPoint(kStrip + kLeft, kStrip + kGroupBar),
                           .active = true,
                           .shown = m_bShown});
    m_nControls = kNumChildren;
}

void CMatDet::NameGroups(CMatChanGr* pBar, const std::vector<MAT_GROUP>& vGroups)
{
    pBar->SetNumGroups(static_cast<uint32_t>(vGroups.size()));
    for (uint32_t g = 0; g < vGroups.size(); ++g)
        pBar->SetGroup(g, vGroups[g].channels, vGroups[g].name.c_str());
}

void CMatDet::ApplyStatus(bool bRefresh)
{
    const MAT_SRC_STATUS s = MatSourceStatus(MatUnitInfo(Params()), m_nSrcIf, m_Tables.SrcCount(m_nSrcIf),
                                             m_Tables.SrcChannels(m_nSrcIf));
    // The count is set first without refresh, so the statuses written next are the update;
    // bRefresh then forces SetScroll at the current first position (first 6 gives 120 pixels),
    // refilling every input strip without moving it.
    m_pSrcBlock->SetActCnt(s.activeCount, false);
    for (uint32_t k = 0; k < s.status.size(); ++k)
        m_pSrcBlock->SetStatus(k, s.status[k]);
    if (bRefresh)
        m_pSrcBlock->SetScroll(m_pSrcBlock->GetFirst() * static_cast<uint32_t>(kDetCell), true);
}

void CMatDet::SelectMatDet(bool bShow, uint32_t nDestIf, uint32_t nSrcIf)
{
    if (!m_pDestBlock || !m_pSrcBlock || !m_pGrid)
        return;
    if (bShow) {
        // An interface pair out of range leaves the current view as it is.
        if (nDestIf >= m_Tables.GetNumDest() || nSrcIf >= m_Tables.GetNumSrc())
            return;
        m_nDestIf = nDestIf;
        m_nSrcIf = nSrcIf;
        const MAT_UNIT_INFO unit = MatUnitInfo(Params());
        const uint32_t D = m_Tables.DestCount(nDestIf);
        const uint32_t S = m_Tables.SrcCount(nSrcIf);
        uint32_t* pXPoints = m_Tables.DestXPoints(nDestIf);
        uint32_t* pChannels = m_Tables.SrcChannels(nSrcIf);
        // Both blocks get both lists, since the output strips use the source list to tell this
        // group's cross points from another's; the output block gets no statuses.
        m_pDestBlock->Initialize(m_pUnitMan, D, pXPoints, S, pChannels, 0, true);
        const MAT_SRC_STATUS status = MatSourceStatus(unit, nSrcIf, S, pChannels);
        // The input block gets one status slot per entry MatSourceStatus returns, which
        // ApplyStatus then fills.
        m_pSrcBlock->Initialize(m_pUnitMan, D, pXPoints, S, pChannels,
                                static_cast<uint32_t>(status.status.size()), false);
        ApplyStatus(false);
        m_pGrid->Initialize(m_pUnitMan, D, pXPoints, S, pChannels, m_Tables.DestSources(nDestIf));
    } else {
        m_pDestBlock->Terminate();
        m_pSrcBlock->Terminate();
        m_pGrid->Terminate();
    }
    // The three bars are made together on the first call, whether showing or hiding, so
    // SetChildren has views to place.
    if (!m_pSrcGroups) {
        m_pSrcGroups = makeOwned<CMatChanGr>(CRect(), m_pHost, false);
        m_pRates = makeOwned<CMatChanGr>(CRect(), m_pHost, false);
        m_pDestGroups = makeOwned<CMatChanGr>(CRect(), m_pHost, true);
    }
    m_bShown = bShow;
    SetChildren();

    CRect grid;
    m_pGrid->GetGroupSize(grid);
    if (bShow) {
        const MAT_UNIT_INFO unit = MatUnitInfo(Params());
        const uint32_t D = m_Tables.DestCount(nDestIf);
        const uint32_t S = m_Tables.SrcCount(nSrcIf);
        CMatrix* pMatrix = m_pGrid->GetMatrix();
        // The bars' visible length follows the grid's matrix view, while their content spans every
        // channel at 20 points: 48 inputs give a 960-point image.
        const CCoord rows = pMatrix ? pMatrix->getHeight() : 0;
        const CCoord columns = pMatrix ? pMatrix->getWidth() : 0;
        m_pSrcGroups->SetSize(CRect(0, 0, kGroupBar, rows), CRect(0, 0, kGroupBar, S * kDetCell));
        m_pRates->SetSize(CRect(0, 0, kRateBar, rows), CRect(0, 0, kRateBar, S * kDetCell));
        m_pDestGroups->SetSize(CRect(0, 0, columns, kGroupBar), CRect(0, 0, D * kDetCell, kGroupBar));
        // Bars start unscrolled, matching the blocks, which Initialize forced to position 0.
        m_pSrcGroups->SetScroll(CPoint(0, 0));
        m_pRates->SetScroll(CPoint(0, 0));
        m_pDestGroups->SetScroll(CPoint(0, 0));
        NameGroups(m_pSrcGroups, MatSourceGroups(unit, nSrcIf, S, m_Tables.SrcChannels(nSrcIf)));
        // Rate groups come from UpdateSRate, which also records the rate parameter indexes that
        // ParamChanged watches.
        UpdateSRate(nSrcIf, nDestIf, false, 0);
        m_pRates->SetFont(kNormalFontSmall, kNormalFontVerySmall);
        NameGroups(m_pDestGroups, MatDestGroups(unit, nDestIf, D, m_Tables.DestXPoints(nDestIf)));
    }
    CRect src, dest;
    m_pSrcBlock->GetGroupSize(src);
    m_pDestBlock->GetGroupSize(dest);
    const CPoint origin = m_GroupRect.getTopLeft();
    // Across: input block width plus grid width plus the left column; down: output block height
    // plus grid height plus the top group bar.
    m_GroupRect = CRect(origin.x, origin.y, origin.x + src.getWidth() + grid.getWidth() + kLeft,
                        origin.y + dest.getHeight() + grid.getHeight() + kGroupBar);
    ShowGroup(bShow);
    PlaceViews(false);
}

bool CMatDet::UpdateSRate(uint32_t nSrcIf, uint32_t nDestIf, bool bOnlyIndex, uint32_t nIndex)
{
    IVlParams* pParams = Params();
    if (!pParams || !m_pHost || !m_Tables.HasTables() || !m_pRates || nSrcIf >= m_Tables.GetNumSrc() ||
        nDestIf >= m_Tables.GetNumDest())
        return false;
    const std::vector<MAT_RATE_GROUP> v =
        MatRateGroups(MatUnitInfo(pParams), nSrcIf, m_Tables.SrcCount(nSrcIf), m_Tables.SrcChannels(nSrcIf));
    // A full update resets the group count and the watched indexes; with bOnlyIndex only groups
    // using rate parameter nIndex get new text, and the count stays.
    if (!bOnlyIndex) {
        m_pRates->SetNumGroups(static_cast<uint32_t>(v.size()));
        m_vRateIndexes.clear();
        for (const MAT_RATE_GROUP& g : v)
            m_vRateIndexes.push_back(g.rateIndex);
    }
    for (uint32_t g = 0; g < v.size(); ++g)
        if (!bOnlyIndex || v[g].rateIndex == nIndex)
            m_pRates->SetGroup(g, v[g].channels, MatRateText(pParams, v[g].rateIndex).c_str());
    return true;
}

void CMatDet::SetScroll(const CPoint& pixels)
{
    // Negative offsets are clamped to 0 for the blocks; the bars take the raw offset and round it
    // down to whole cells themselves.
    if (m_pDestBlock)
        m_pDestBlock->SetScroll(static_cast<uint32_t>(std::max<CCoord>(0, pixels.x)), false);
    if (m_pSrcBlock)
        m_pSrcBlock->SetScroll(static_cast<uint32_t>(std::max<CCoord>(0, pixels.y)), false);
    if (m_pSrcGroups)
        m_pSrcGroups->SetScroll(CPoint(0, pixels.y));
    if (m_pRates)
        m_pRates->SetScroll(CPoint(0, pixels.y));
    if (m_pDestGroups)
        m_pDestGroups->SetScroll(CPoint(pixels.x, 0));
}

void CMatDet::ParamChanged(CUnitMan* pUnit, uint32_t nReason, uint32_t nIndex, float fValue,
                           std::wstring* pText)
{
    IVlParams* pParams = Params();
    PARAM_DEF def;
    if (pUnit != m_pUnitMan || !pParams || !m_Tables.HasTables() ||
        pParams->GetParamDef(nIndex, &def) != PR_DONE)
        return;
    const bool bLayout =
        def.id == kPidCrossPoint || def.id == kPidRouteSrcType || def.id == kPidRouteDestType;
    // Layout changes with reason 1 or 2 only mark the tables stale; UpdateIfStale rebuilds them
    // and the whole view later.
    if (bLayout && (nReason == 1 || nReason == 2)) {
        m_bStale = true;
        return;
    }
    if (def.id == kPidCrossPoint) {
        uint32_t j = 0, k = 0;
        // The value is stored in the tables only for reasons that carry a source; j is then
        // compared with the shown destination interface and k is passed to the grid.
        const bool bValue =
            CMatTables::CarriesSource(nReason) && m_Tables.SetCrossPointValue(nIndex, fValue, &j, &k);
        // When the value was not stored, the output use mark is still refreshed, keyed by channel
        // + 1 as UpdXPointUse expects.
        if (m_bShown && (!bValue || j == m_nDestIf)) {
            if (bValue)
                m_pGrid->UpdMatrix(k);
            m_pDestBlock->UpdXPointUse(def.channel + 1);
        }
        return;
    }
    // The remaining events only change what is shown, so a hidden view skips them.
    if (!m_bShown)
        return;
    std::wstring sText;
    // A label event without text reads the label from the parameters.
    if (!pText && (def.id == kPidInputLabel || def.id == kPidOutputLabel)) {
        float f = 0;
        pParams->GetParam(nIndex, &f, &sText);
        pText = &sText;
    }
    // Labels are matched by channel + 1; a watched rate parameter is checked before status ids, so
    // a parameter that is both only updates the rate bar.
    if (def.id == kPidInputLabel)
        m_pSrcBlock->SetLabel(def.channel + 1, pText);
    else if (def.id == kPidOutputLabel)
        m_pDestBlock->SetLabel(def.channel + 1, pText);
    else if (std::find(m_vRateIndexes.begin(), m_vRateIndexes.end(), nIndex) != m_vRateIndexes.end())
        UpdateSRate(m_nSrcIf, m_nDestIf, true, nIndex);
    else if (MatIsStatusId(def.id))
        ApplyStatus(true);
}

void CMatDet::PpmChanged(CUnitMan* pUnit)
{
    // Meters of a hidden view or of another unit are left alone.
    if (pUnit != m_pUnitMan || !m_bShown)
        return;
    m_pDestBlock->UpdPpm();
    m_pSrcBlock->UpdPpm();
}

bool CMatDet::UpdateIfStale()
{
    // Returns false when nothing was stale; a shown view is rebuilt for the same interface pair,
    // and if that pair is now out of range SelectMatDet leaves the view unchanged.
    if (!m_bStale)
        return false;
    UpdateTables();
    if (m_bShown)
        SelectMatDet(true, m_nDestIf, m_nSrcIf);
    return true;
}

void CMatDet::PlaceViews(bool)
{
    // The layout is fixed by SetChildren; placing only moves the group to m_GroupRect's top-left.
    MoveTo(m_GroupRect.getTopLeft());
}
