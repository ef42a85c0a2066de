/*
 * Builds and drives the routing overview: a corner, one label row per source interface, one label
 * column per destination interface, one thumbnail element per pair, and the detail group on the
 * right. Initialize reads the interface counts from either the route source and destination
 * parameters (kind 0) or the DA source and AD output parameters (kind 1). In kind 0 the detail
 * owns the channel tables that give rows their channel counts and elements their thumbnails.
 * Clicks on any part go to MatElemSelected, which moves the selection, opens or closes the detail
 * and then calls Relayout. ParamChanged sends each unit change to the elements, labels or detail
 * it touches.
 */
#include "gui/matrix/MatGen.h"

#include <algorithm>
#include <cmath>

#include "gui/kit/VlGuiColors.h"
#include "gui/model/UnitMan.h"
#include "gui/section/VlSectionHost.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

namespace {

// Each element's thumbnail is a grid of kThumb by kThumb cells, and ThumbCell and draw clamp every
// row and column to kThumb - 1.
constexpr uint32_t kThumb = 8;
// The module rows' label channels that also carry a BrantLink port.
constexpr uint32_t kBrantLinkLabel = 21;

// The label parameter of an interface: (id, channel), or id 0 for none.
std::pair<uint32_t, uint32_t> LabelParam(MAT_UNIT_GEN eGen, uint32_t nIf, bool bColumn)
{
    // The interface's row and column share one label channel here, but the offset depends on the
    // unit generation: on MAT_GEN_LATER units the channel is nIf - 4, otherwise nIf - 2.
    if (nIf == kMatIfAdat || nIf == kMatIfAdat + 1)
        return {kPidMainIfLabel, eGen == MAT_GEN_LATER ? nIf - 4 : nIf - 2};
    if (nIf >= kMatIfDigiLink && nIf < kMatIfMadiCoax)
        return {kPidMainIfLabel, nIf - kMatIfDigiLink};
    if (nIf >= kMatIfMadiCoax && nIf < kMatIfDanteMain)
        return {kPidMainIfLabel, 2 * nIf - (bColumn ? 28 : 29)};
    if (nIf >= kMatIfDanteMain && nIf < kMatIfThunderbolt)
        return {kPidDanteName, nIf - kMatIfDanteMain};
    return {0, 0};
}

// Returns 0 for id 0, for missing params or when the lookup fails, so callers use 0 both as "no
// parameter" and as a failed lookup.
uint32_t IndexOrZero(IVlParams* p, uint32_t nId, uint32_t nChannel)
{
    uint32_t nIndex = 0;
    if (nId == 0 || !p || p->GetParamIndex(nId, nChannel, &nIndex) != PR_DONE)
        return 0;
    return nIndex;
}

// These rate parameters are not handled by the overview itself; ParamChanged forwards them to the
// detail's rate bar.
bool IsRateId(uint32_t nId)
{
    switch (nId) {
    case kPidSampleRate:
    case kPidInputSampleRate:
    case kPidPhdInputRate:
    case kPidAesInputRate:
    case kPidMadiInputRate:
    case kPidDanteSrStatus:
    case kPidSdiAudioRate: return true;
    default: return false;
    }
}

}  // namespace

// --- Corner -----------------------------------------------------------------------------------

CMatGenCom::CMatGenCom(const CRect& rect, IVlSectionHost* pHost, CMatGen* pGen)
    : CVlBack(CRect(rect.left, rect.top, rect.left + kSize, rect.top + kSize), 2, false), m_pHost(pHost),
      m_pGen(pGen)
{
    // Without a host the corner keeps CVlBack's default color, and draw skips both labels.
    if (m_pHost)
        SetColor(m_pHost->GetColor(kVlColControl));
    setMouseEnabled(true);
}

void CMatGenCom::draw(CDrawContext* pContext)
{
    CVlBack::draw(pContext);
    if (!pContext || !m_pHost)
        return;
    const CRect r = getViewSize();
    pContext->setFont(kNormalFont);
    pContext->setFontColor(m_pHost->GetColor(kVlColLabelText));
    // "Inputs" sits in the bottom strip of height kCell, over the row labels. "Outputs" is turned
    // 90 degrees in the right strip of width kCell, over the column labels.
    pContext->drawString("Inputs",
                         CRect(r.left + 3, r.bottom - CMatGen::kCell, r.right - CMatGen::kCell, r.bottom),
                         kLeftText, true);
    CVlGuiElem::DrawRotatedText(
        pContext, "Outputs", CRect(r.right - CMatGen::kCell, r.top + 3, r.right, r.bottom - CMatGen::kCell),
        kLeftText, true, 90);
}

CMouseEventResult CMatGenCom::onMouseDown(CPoint&, const CButtonState& buttons)
{
    // Corner mode leaves the target at (S, D), which names no element, so MatElemSelected clears
    // the selection and closes the detail.
    if ((buttons.getButtonState() & kLButton) && m_pGen)
        m_pGen->MatElemSelected(0, 0, MAT_SEL_CORNER);
    return kMouseEventHandled;
}

// --- Element ----------------------------------------------------------------------------------

CMatElem::CMatElem(const CRect& rect, IVlSectionHost* pHost, CMatGen* pGen, uint32_t nRow, uint32_t nCol)
    : CVlBack(CRect(rect.left, rect.top, rect.left + kSize, rect.top + kSize), 2, false), m_pHost(pHost),
      m_pGen(pGen), m_nRow(nRow), m_nCol(nCol)
{
    if (m_pHost)
        SetColor(m_pHost->GetColor(kVlColBackground));
    SetHighlightColor(kColorSelected);
    setMouseEnabled(true);
    setWantsFocus(true);
    // Fetches the sub-matrix now so a newly created element can draw its thumbnail on its first
    // paint.
    RefMatContent();
}

void CMatElem::SetInUse(bool bInUse)
{
    // Repaints only on a real change, because UpdMatElem calls this for every element after each
    // source change.
    if (bInUse != m_bInUse)
        setDirty(true);
    m_bInUse = bInUse;
}

void CMatElem::RefMatContent()
{
    // GetSubMatrix leaves the outputs untouched in kind 1 or without a detail, so this reset keeps
    // the counts at zero and the pointers null there. The pointers point into the detail's tables
    // and are only valid until those tables are rebuilt.
    m_nDest = m_nSrc = 0;
    m_pDestXPoints = m_pDestSources = m_pSrcChannels = nullptr;
    if (m_pGen)
        m_pGen->GetSubMatrix(m_nCol, m_nRow, &m_nDest, &m_pDestXPoints, &m_nSrc, &m_pSrcChannels,
                             &m_pDestSources);
    setDirty(true);
}

bool CMatElem::ThumbCell(uint32_t k, uint32_t* pColumn, uint32_t* pRow) const
{
    // Output k has no cell when it lies past the output count, when the lists are missing, or when
    // there are no source channels. Source number 0 means the output has no source.
    if (k >= m_nDest || !m_pDestSources || !m_pSrcChannels || m_nSrc == 0)
        return false;
    const uint32_t nSource = m_pDestSources[k];
    if (nSource == 0)
        return false;
    *pColumn = m_nDest <= kThumb ? k : k / (m_nDest / kThumb);
    // Source channels fill the thumbnail rows in bands of count / 8.
    const double dBand = static_cast<double>(m_nSrc) / kThumb;
    // t counts bands. The row advances after channel m once m reaches floor(t * dBand - 1/16).
    // With 16 channels dBand is 2, so channels 0 and 1 land in row 0, channels 2 and 3 in row 1,
    // and so on. With 4 channels every channel gets its own row.
    uint32_t nRow = 0, t = 1;
    for (uint32_t m = 0; m < m_nSrc; ++m) {
        if (m_pSrcChannels[m] == nSource) {
            *pColumn = std::min(*pColumn, kThumb - 1);
            *pRow = std::min(nRow, kThumb - 1);
            return true;
        }
        if (m >= static_cast<uint32_t>(std::max(0.0, t * dBand - 1.0 / 16))) {
            ++nRow;
            ++t;
        }
    }
    return false;
}

void CMatElem::draw(CDrawContext* pContext)
{
    CVlBack::draw(pContext);
    if (!pContext || !m_pHost)
        return;
    const CRect r = getViewSize();
    // The cross-point bitmap is centered in the cell. UpdMatElem sets the in-use mark only in kind
    // 1.
    if (m_bInUse) {
        if (CBitmap* pImage = m_pHost->Bitmaps().m_pMatrixXPoint) {
            const CCoord w = pImage->getWidth(), h = pImage->getHeight();
            const CCoord x = r.left + (r.getWidth() - w) / 2, y = r.top + (r.getHeight() - h) / 2;
            pContext->drawBitmap(pImage, CRect(x, y, x + w, y + h));
        }
    }
    // Thumbnails are drawn only in kind 0, where the detail's tables back the element's lists.
    if (!m_pGen || m_pGen->GetKind() != 0 || m_nDest == 0 || m_nSrc == 0 || !m_pDestSources)
        return;
    const CCoord cw = (r.getWidth() - 4) / kThumb, ch = (r.getHeight() - 4) / kThumb;
    // Source channel number -> thumbnail row, for the first channel that has it.
    uint32_t nMax = 0;
    // The lookup table is sized by the largest source channel number, not by the channel count,
    // because it is indexed by channel number.
    for (uint32_t m = 0; m < m_nSrc; ++m)
        nMax = std::max(nMax, m_pSrcChannels[m]);
    // 0xff marks a channel number that no source channel carries. When a number repeats, the first
    // channel keeps its row; this follows the same banding as ThumbCell.
    std::vector<uint8_t> vRow(static_cast<size_t>(nMax) + 1, 0xff);
    const double dBand = static_cast<double>(m_nSrc) / kThumb;
    uint32_t nRow = 0, t = 1;
    for (uint32_t m = 0; m < m_nSrc; ++m) {
        uint8_t& e = vRow[m_pSrcChannels[m]];
        if (e == 0xff)
            e = static_cast<uint8_t>(std::min(nRow, kThumb - 1));
        if (m >= static_cast<uint32_t>(std::max(0.0, t * dBand - 1.0 / 16))) {
            ++nRow;
            ++t;
        }
    }
    pContext->setFillColor(kBlueCColor);
    pContext->setFrameColor(kBlueCColor);
    // Draws one filled cell per routed output. Outputs whose source is 0 or is not among this
    // interface's channels are skipped.
    for (uint32_t k = 0; k < m_nDest; ++k) {
        const uint32_t s = m_pDestSources[k];
        if (s == 0 || s > nMax || vRow[s] == 0xff)
            continue;
        const uint32_t c = std::min(m_nDest <= kThumb ? k : k / (m_nDest / kThumb), kThumb - 1);
        const CCoord x = r.left + 2 + c * cw, y = r.top + 2 + vRow[s] * ch;
        pContext->drawRect(CRect(x, y, x + cw, y + ch), kDrawFilledAndStroked);
    }
}

CMouseEventResult CMatElem::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if ((buttons.getButtonState() & kLButton) && m_pGen)
        m_pGen->MatElemSelected(m_nRow, m_nCol, MAT_SEL_ELEMENT);
    return kMouseEventHandled;
}

// --- Overview ---------------------------------------------------------------------------------

CMatGen::CMatGen(const CRect& rect, CFrame* pFrame, IVlSectionHost* pHost, CViewGroup* pSection)
    : CViewGroup(pFrame), m_pHost(pHost), m_pSection(pSection)
{
    // The size is only stored here. Children come later with Initialize, and PlaceViews keeps the
    // top-left and recomputes the extent.
    m_GroupRect = rect;
}

CMatGen::~CMatGen()
{
    Terminate();
}

IVlParams* CMatGen::Params() const
{
    return m_pHost && m_pUnitMan ? m_pHost->GetVlParams(m_pUnitMan) : nullptr;
}

bool CMatGen::Initialize(CUnitMan* pUnit)
{
    // The unit is kept before the checks because Params() needs it. On failure it stays set, while
    // the counts from any earlier Initialize are left as they were.
    m_pUnitMan = pUnit;
    IVlParams* p = Params();
    if (!pUnit || !m_pHost || !p)
        return false;
    // The interface count is max + 1 of the parameter's range, capped at kMaxInterfaces. For
    // example, a max of 11 gives 12 interfaces. A non-finite or negative max gives 0.
    auto count = [p](uint32_t nIndex, uint32_t* pCount) {
        PARAM_DEF def;
        if (p->GetParamDef(nIndex, &def) != PR_DONE)
            return false;
        const float f = std::isfinite(def.max) ? def.max : -1.0f;
        *pCount = f < 0.0f ? 0 : std::min<uint32_t>(static_cast<uint32_t>(f) + 1, CMatTables::kMaxInterfaces);
        return true;
    };
    // A unit with neither set of parameters continues with zero interfaces, so it gets only the
    // corner and the detail.
    m_nKind = 0;
    m_nSrc = m_nDest = 0;
    if (p->GetParamIndex(kPidRouteSources, 0, &m_nSrcIndex) == PR_DONE) {
        if (p->GetParamIndex(kPidRouteDestinations, 0, &m_nDestIndex) != PR_DONE ||
            !count(m_nSrcIndex, &m_nSrc) || !count(m_nDestIndex, &m_nDest))
            return false;
    } else if (p->GetParamIndex(kPidDaSource, 0, &m_nSrcIndex) == PR_DONE) {
        m_nKind = 1;
        if (p->GetParamIndex(kPidAdOutputs, 0, &m_nDestIndex) != PR_DONE || !count(m_nSrcIndex, &m_nSrc) ||
            !count(m_nDestIndex, &m_nDest))
            return false;
        // In kind 1, m_nDaSelIndex stays 0 when the unit lacks the MADI input-enable parameter.
        m_nDaSelIndex = IndexOrZero(p, kPidMadiEnableIns, 0);
    }
    // A selection equal to the counts is the "nothing selected" sentinel used throughout this
    // file.
    m_nSelRow = m_nSrc;
    m_nSelCol = m_nDest;
    const uint32_t S = m_nSrc, D = m_nDest;

    // The control list holds the corner at 0, the rows at 1..S, the columns at S+1..S+D, and the
    // elements at S+1+D*(i+1)+j. The detail comes last. With S=2 and D=3 that is 3 + 4*2 + 2 = 13
    // entries.
    m_vControls.assign(static_cast<size_t>(D) + static_cast<size_t>(D + 1) * S + 2, VIEW_CONTROL{});
    m_nControls = static_cast<uint32_t>(m_vControls.size());
    if (!m_pCorner)
        m_pCorner = makeOwned<CMatGenCom>(CRect(), m_pHost, this);
    m_vControls[0].view = m_pCorner.get();

    m_vRows.clear();
    m_vCols.clear();
    for (uint32_t i = 0; i < S; ++i) {
        m_vRows.push_back(makeOwned<CMatHorText>(CRect(), m_pHost, this));
        m_vControls[1 + i].view = m_vRows.back().get();
    }
    for (uint32_t j = 0; j < D; ++j) {
        m_vCols.push_back(makeOwned<CMatVertText>(CRect(), m_pHost, this));
        m_vCols.back()->Initialize(pUnit, m_nDestIndex, j);
        m_vControls[1 + S + j].view = m_vCols.back().get();
    }

    m_pDetail = makeOwned<CMatDet>(CRect(), m_pFrame, m_pHost);
    // The detail's tables are only built for kind 0. Without them InitRows gives every row zero
    // channels and no status.
    const bool bDetail = m_nKind == 0 && m_pDetail->Initialize(pUnit);
    InitRows(bDetail);

    m_vElems.clear();
    // Elements are created only when first shown, by GetElem; until then each slot holds a null
    // pointer.
    m_vElems.resize(static_cast<size_t>(S) * D);
    m_vControls.back().group = m_pDetail.get();
    for (VIEW_CONTROL& c : m_vControls) {
        c.position = CPoint(0, 0);
        c.shown = true;
        c.active = true;
    }
    // UpdSubviews and PlaceViews must follow the filled control list, because they show controls
    // by index and set their positions.
    m_bSrcInUseStale = true;
    UpdSubviews();
    PlaceViews(false);
    EnableGroup(pUnit->IsEnabled());
    return true;
}

void CMatGen::Terminate()
{
    // RemSubviews runs before the shared pointers are dropped, so no view is released while still
    // attached.
    RemSubviews(false, 0);
    m_pUnitMan = nullptr;
    m_vControls.clear();
    m_nControls = 0;
    m_vElems.clear();
    m_vRows.clear();
    m_vCols.clear();
    m_pCorner = nullptr;
    m_pDetail = nullptr;
}

void CMatGen::InitRows(bool bDetail)
{
    IVlParams* p = Params();
    CMatTables& t = m_pDetail->Tables();
    for (uint32_t i = 0; i < m_vRows.size(); ++i) {
        // Rows fall back to zero channels and no status when there are no tables or params.
        if (!bDetail || !p) {
            m_vRows[i]->Initialize(m_pUnitMan, m_nSrcIndex, i, 0, nullptr, 0);
            continue;
        }
        const MAT_ROW_STATUS s = MatRowStatus(MatUnitInfo(p), i, t.SrcCount(i), t.SrcChannels(i));
        m_vRows[i]->Initialize(m_pUnitMan, m_nSrcIndex, i, t.SrcCount(i), t.SrcChannels(i),
                               static_cast<uint32_t>(s.status.size()));
        ReadRowStatus(i);
    }
}

bool CMatGen::UpdateIfStale()
{
    if (!m_pDetail || !m_pDetail->TablesStale())
        return false;
    // The detail's size is taken before the rebuild so Relayout can tell whether the parent must
    // resize.
    CRect old;
    m_pDetail->GetGroupSize(old);
    if (!m_pDetail->UpdateTables())
        return false;
    InitRows(true);
    for (const auto& e : m_vElems)
        if (e)
            e->RefMatContent();
    m_bSrcInUseStale = true;
    // Reopens the selected pair, so the detail shows the new layout without the user clicking
    // again.
    if (m_nSelRow < m_nSrc && m_nSelCol < m_nDest)
        m_pDetail->SelectMatDet(true, m_nSelCol, m_nSelRow);
    Relayout(old);
    return true;
}

void CMatGen::ReadRowStatus(uint32_t i)
{
    IVlParams* p = Params();
    // Rows initialized with zero status entries are skipped, since they have no status lamps to
    // set.
    if (!p || !m_pDetail || i >= m_vRows.size() || m_vRows[i]->GetStatusCount() == 0)
        return;
    CMatTables& t = m_pDetail->Tables();
    const MAT_ROW_STATUS s = MatRowStatus(MatUnitInfo(p), i, t.SrcCount(i), t.SrcChannels(i));
    CMatHorText& row = *m_vRows[i];
    for (uint32_t k = 0; k < s.status.size(); ++k)
        row.SetStatus(k, s.status[k], s.redundant, s.secondStatus);
    row.InUseNeedsUpd();
    row.SetActiveIn(s.activeIn);
}

bool CMatGen::IsDestTypeAvail(uint32_t j) const
{
    IVlParams* p = Params();
    return p && p->CheckCaps(m_nDestIndex, static_cast<float>(j), 0) == PR_DONE;
}

void CMatGen::GetSubMatrix(uint32_t nDestIf, uint32_t nSrcIf, uint32_t* pDestCount, uint32_t** ppDestXPoints,
                           uint32_t* pSrcCount, uint32_t** ppSrcChannels, uint32_t** ppDestSources)
{
    if (m_pDetail && m_nKind == 0)
        m_pDetail->GetSubMatrix(nDestIf, nSrcIf, pDestCount, ppDestXPoints, pSrcCount, ppSrcChannels,
                                ppDestSources);
}

// Returns one flag per source channel number, set when any output of any destination routes from
// it. It is rebuilt only after a cross-point or layout change has marked it stale.
const std::vector<uint8_t>& CMatGen::SourcesInUse()
{
    if (!m_bSrcInUseStale || !m_pDetail)
        return m_vSrcInUse;
    m_bSrcInUseStale = false;
    m_vSrcInUse.assign(2 * CMatTables::kMaxChannels + 2, 0);
    CMatTables& t = m_pDetail->Tables();
    for (uint32_t j = 0; j < t.GetNumDest(); ++j) {
        const uint32_t* pSources = t.DestSources(j);
        for (uint32_t k = 0; k < t.DestCount(j); ++k) {
            // The vector grows when a source number lies past its initial size, so large numbers
            // cannot index out of range.
            if (pSources[k] >= m_vSrcInUse.size())
                m_vSrcInUse.resize(static_cast<size_t>(pSources[k]) + 1, 0);
            m_vSrcInUse[pSources[k]] = 1;
        }
    }
    // Clears slot 0 because a routed source of 0 means the output has no source.
    m_vSrcInUse[0] = 0;  // no source
    return m_vSrcInUse;
}

void CMatGen::UpdSubviews()
{
    IVlParams* p = Params();
    if (!p)
        return;
    const uint32_t S = m_nSrc, D = m_nDest;
    m_vRowShown.assign(S, 0);
    m_vColShown.assign(D, 0);
    // A row or column is shown only when the unit accepts its index as a value of the source or
    // destination parameter (CheckCaps).
    for (uint32_t i = 0; i < S; ++i)
        m_vRowShown[i] = p->CheckCaps(m_nSrcIndex, static_cast<float>(i), 0) == PR_DONE;
    for (uint32_t j = 0; j < D; ++j)
        m_vColShown[j] = p->CheckCaps(m_nDestIndex, static_cast<float>(j), 0) == PR_DONE;
    // The first shown row and column are what a column or row click falls back to when nothing is
    // selected.
    m_nFirstRow = m_nFirstCol = -1;
    for (uint32_t i = 0; i < S && m_nFirstRow < 0; ++i)
        if (m_vRowShown[i])
            m_nFirstRow = static_cast<int32_t>(i);
    for (uint32_t j = 0; j < D && m_nFirstCol < 0; ++j)
        if (m_vColShown[j])
            m_nFirstCol = static_cast<int32_t>(j);
    if (S == 0)
        m_nFirstRow = m_nFirstCol = -1;
    // Stores the shown flag for PlaceViews. The view is only attached or detached while the group
    // is visible; otherwise the flag takes effect on the next attach.
    auto show = [this](size_t n, bool bShown) {
        if (n >= m_vControls.size())
            return;
        m_vControls[n].shown = bShown;
        if (!m_bVisible)
            return;
        if (bShown)
            AddView(static_cast<uint32_t>(n));
        else
            RemoveView(static_cast<uint32_t>(n), false);
    };
    for (uint32_t i = 0; i < S; ++i)
        show(1 + i, m_vRowShown[i]);
    for (uint32_t j = 0; j < D; ++j)
        show(1 + S + j, m_vColShown[j]);
    for (uint32_t i = 0; i < S; ++i)
        for (uint32_t j = 0; j < D; ++j) {
            // Kind 1 has a single output column, so only column 0 gets elements.
            const bool bShown = m_vRowShown[i] && m_vColShown[j] && (m_nKind == 0 || j == 0);
            if (bShown)
                GetElem(i, j);
            show(ElemControl(i, j), bShown);
        }
    // Label index 0 relabels each interface by its own index.
    for (uint32_t i = 0; i < S; ++i)
        UpdIfTxt(i, 0, false);
    for (uint32_t j = 0; j < D; ++j)
        UpdIfTxt(j, 0, true);
}

CMatElem* CMatGen::GetElem(uint32_t i, uint32_t j)
{
    if (i >= m_nSrc || j >= m_nDest)
        return nullptr;
    // Elements are stored row by row, D per row.
    SharedPointer<CMatElem>& e = m_vElems[static_cast<size_t>(i) * m_nDest + j];
    if (e)
        return e.get();
    e = makeOwned<CMatElem>(CRect(), m_pHost, this, i, j);
    // A new element copies the current selection and enable state so it matches its neighbours.
    e->SetHighlight(i == m_nSelRow && j == m_nSelCol);
    e->setEnabled(m_bEnabled);
    VIEW_CONTROL& c = m_vControls[ElemControl(i, j)];
    c.view = e.get();
    PlaceControl(c);
    UpdMatElem(i, j);
    return e.get();
}

void CMatGen::UpdMatElem(uint32_t nRow, uint32_t nCol)
{
    CMatElem* pElem = FindElem(nRow, nCol);
    if (m_nKind != 1 || !pElem)
        return;
    // In kind 1 the source parameter's value is the selected row. For example, a value of 2.0
    // marks element (2, 0). A failed read gives -1, which marks none.
    float f = -1;
    IVlParams* p = Params();
    if (!p || p->GetParam(m_nSrcIndex, &f, nullptr) != PR_DONE)
        f = -1;
    pElem->SetInUse(nCol == 0 && f >= 0 && static_cast<uint32_t>(f) == nRow);
}

void CMatGen::UpdIfTxt(uint32_t nIf, uint32_t nLabelIndex, bool bColumn)
{
    IVlParams* p = Params();
    if (!p)
        return;
    const MAT_UNIT_GEN eGen = MatUnitGen(p);
    auto relabel = [&](uint32_t n, bool bCol) {
        const auto [nId, nChannel] = LabelParam(eGen, n, bCol);
        // Kind 1 interfaces have no label parameter, so they show their default names.
        const uint32_t nLabel = m_nKind == 0 ? IndexOrZero(p, nId, nChannel) : 0;
        if (bCol) {
            if (CMatVertText* pCol = GetColLabel(n))
                pCol->UpdateText(m_nDestIndex, n, nLabel);
            return nLabel;
        }
        uint32_t nConnName = 0, nConnLabel = 0;
        if (m_nKind == 0 && nId == kPidMainIfLabel &&
            (nChannel == kBrantLinkLabel || nChannel == kBrantLinkLabel + 2)) {
            // Label channel kBrantLinkLabel maps to port 0 and kBrantLinkLabel + 2 to port 1. The
            // connection names are used only when both parameters exist and the unit accepts them.
            const uint32_t nPort = (nChannel - kBrantLinkLabel) / 2;
            const uint32_t a = IndexOrZero(p, kPidBrantLinkName, nPort);
            const uint32_t b = IndexOrZero(p, kPidBrantLinkIfLabel, nPort);
            if (a && b && p->CheckCaps(a, 0, 0) == PR_DONE && p->CheckCaps(b, 0, 0) == PR_DONE) {
                nConnName = a;
                nConnLabel = b;
            }
        }
        if (CMatHorText* pRow = GetRowLabel(n))
            pRow->UpdateText(m_nSrcIndex, n, nLabel, nConnName, nConnLabel);
        return nLabel;
    };
    if (nLabelIndex == 0) {
        relabel(nIf, bColumn);
        return;
    }
    // A changed label parameter: every row and column it labels (the table is not one to one).
    bool bOpen = false;
    for (uint32_t i = 0; i < m_nSrc; ++i)
        if (IndexOrZero(p, LabelParam(eGen, i, false).first, LabelParam(eGen, i, false).second) ==
            nLabelIndex) {
            relabel(i, false);
            bOpen = bOpen || i == m_nSelRow;
        }
    for (uint32_t j = 0; j < m_nDest; ++j)
        if (IndexOrZero(p, LabelParam(eGen, j, true).first, LabelParam(eGen, j, true).second) ==
            nLabelIndex) {
            relabel(j, true);
            bOpen = bOpen || j == m_nSelCol;
        }
    // The open detail names its groups after the interface labels.
    if (bOpen && m_pDetail && m_pDetail->IsShown())
        m_pDetail->SelectMatDet(true, m_nSelCol, m_nSelRow);
}

void CMatGen::MatElemSelected(uint32_t nRow, uint32_t nCol, MAT_SEL_MODE eMode)
{
    if (!m_pUnitMan || !m_pHost)
        return;
    IVlParams* p = Params();
    // In kind 1 only a click on column 0 writes the new source. Every element is then re-marked,
    // since the old in-use mark moves to the new row.
    if (m_nKind == 1) {
        if (eMode == MAT_SEL_ELEMENT && nCol == 0 && p) {
            WriteParam(p, m_nSrcIndex, static_cast<float>(nRow));
            for (uint32_t i = 0; i < m_nSrc; ++i)
                for (uint32_t j = 0; j < m_nDest; ++j)
                    UpdMatElem(i, j);
        }
        return;
    }
    const uint32_t S = m_nSrc, D = m_nDest;
    uint32_t i = S, j = D;
    switch (eMode) {
    case MAT_SEL_CORNER: break;
    case MAT_SEL_ROW:
        i = nRow;
        // A row click keeps the current column, or else takes the first shown column. If neither
        // exists j stays D, GetElem finds nothing and the selection clears.
        j = m_nSelCol < D ? m_nSelCol : (m_nFirstCol >= 0 ? static_cast<uint32_t>(m_nFirstCol) : D);
        break;
    case MAT_SEL_COLUMN:
        j = nCol;
        i = m_nSelRow < S ? m_nSelRow : (m_nFirstRow >= 0 ? static_cast<uint32_t>(m_nFirstRow) : S);
        break;
    case MAT_SEL_ELEMENT:
        i = nRow;
        j = nCol;
        break;
    }
    bool bOn = false;
    if (CMatElem* pElem = GetElem(i, j)) {
        // Clicking the selected element again turns it off. A target with no element also turns
        // everything off.
        bOn = !pElem->GetHighlight();
        if (bOn) {
            m_nSelRow = i;
            m_nSelCol = j;
        }
    }
    for (const auto& e : m_vElems)
        if (e)
            e->SetHighlight(bOn && e->GetRow() == i && e->GetCol() == j);
    for (const auto& r : m_vRows)
        r->SetHighlight(bOn && r->GetRow() == i);
    for (const auto& c : m_vCols)
        c->SetHighlight(bOn && c->GetColumn() == j);
    // Read before SelectMatDet changes the detail's size, so Relayout can compare the two sizes.
    CRect oldDetail;
    if (m_pDetail)
        m_pDetail->GetGroupSize(oldDetail);
    if (!bOn) {
        // Resets to the sentinel first, so the detail is closed with out-of-range indexes.
        m_nSelRow = S;
        m_nSelCol = D;
    }
    if (m_pDetail)
        m_pDetail->SelectMatDet(bOn, m_nSelCol, m_nSelRow);
    Relayout(oldDetail);
}

void CMatGen::Relayout(const CRect& oldDetail)
{
    UpdSubviews();
    PlaceViews(false);
    // The enclosing section places its views again because this group's size may have changed. The
    // parent window resizes only when the detail's size changed.
    if (m_pSection)
        m_pSection->PlaceViews(true);
    CRect r;
    if (m_pDetail)
        m_pDetail->GetGroupSize(r);
    if (r.getSize() != oldDetail.getSize() && m_pHost)
        m_pHost->ResizeParent(true);
}

void CMatGen::CloseMatrix()
{
    for (const auto& e : m_vElems)
        if (e)
            e->SetHighlight(false);
    for (const auto& r : m_vRows)
        r->SetHighlight(false);
    for (const auto& c : m_vCols)
        c->SetHighlight(false);
    // Unlike MatElemSelected, this does not relayout. ParamChanged calls it right before
    // rebuilding the views.
    m_nSelCol = m_nDest;
    m_nSelRow = m_nSrc;
    if (m_pDetail)
        m_pDetail->SelectMatDet(false, m_nDest, m_nSrc);
}

void CMatGen::PlaceViews(bool)
{
    if (m_vControls.empty())
        return;
    const uint32_t S = m_nSrc, D = m_nDest;
    m_vControls[0].position = CPoint(0, 0);
    std::vector<CCoord> vRowY(S, 0), vColX(D, 0);
    CCoord y = CMatGenCom::kSize;
    for (uint32_t i = 0; i < S; ++i) {
        // A hidden row keeps a position but takes no height, so it sits at the same y as the next
        // shown row. Three shown rows end at kSize + 3 * kCell.
        vRowY[i] = y;
        m_vControls[1 + i].position = CPoint(0, y);
        if (IsRowShown(i))
            y += kCell;
    }
    CCoord x = CMatGenCom::kSize;
    for (uint32_t j = 0; j < D; ++j) {
        vColX[j] = x;
        m_vControls[1 + S + j].position = CPoint(x, 0);
        if (IsColShown(j))
            x += kCell;
    }
    for (uint32_t i = 0; i < S; ++i)
        for (uint32_t j = 0; j < D; ++j)
            m_vControls[S + 1 + static_cast<size_t>(D) * (i + 1) + j].position = CPoint(vColX[j], vRowY[i]);
    CCoord right = x, bottom = y;
    VIEW_CONTROL& det = m_vControls.back();
    // The detail starts right of the last shown column, at the top. It widens the group by its
    // width, and its height counts only when it is taller than the grid.
    det.position = CPoint(x, 0);
    if (m_pDetail && m_pDetail->IsShown()) {
        CRect r;
        m_pDetail->GetGroupSize(r);
        right += r.getWidth();
        bottom = std::max(bottom, r.getHeight());
    }
    const CPoint o = m_GroupRect.getTopLeft();
    // Keeps the top-left corner and moves the group there after changing its extent.
    m_GroupRect = CRect(o.x, o.y, o.x + right, o.y + bottom);
    MoveTo(o);
}

uint32_t CMatGen::ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t nReason, uint32_t nIndex,
                               float fValue, std::wstring* pText)
{
    // Changes from other units are not this overview's to handle, so they still return PR_DONE.
    if (pUnit != m_pUnitMan || !pUnit)
        return PR_DONE;
    IVlParams* p = Params();
    if (!m_pHost || !m_pFrame || !p)
        return PR_BAD_INDEX;
    if (bEnableChange) {
        EnableGroup(pUnit->IsEnabled());
        return PR_DONE;
    }
    // A change of the interface parameters themselves. In kind 1 only the source parameter counts,
    // and it just moves the in-use mark.
    if (nIndex == m_nSrcIndex || (m_nKind == 0 && nIndex == m_nDestIndex)) {
        if (m_nKind == 1) {
            for (uint32_t i = 0; i < m_nSrc; ++i)
                for (uint32_t j = 0; j < m_nDest; ++j)
                    UpdMatElem(i, j);
            return PR_DONE;
        }
        // Closes the detail first, so no pair stays open whose interface may just have been
        // hidden.
        CloseMatrix();
        UpdSubviews();
        if (m_bVisible) {
            AddSubviews();
            PlaceViews(false);
            EnableGroup(pUnit->IsEnabled());
            if (m_pSection)
                m_pSection->PlaceViews(true);
        }
        return PR_DONE;
    }
    if (m_nKind == 1) {
        if (nIndex == m_nDaSelIndex)
            UpdMatElem(0, 1);
        return PR_DONE;
    }
    PARAM_DEF def;
    if (p->GetParamDef(nIndex, &def) != PR_DONE)
        return PR_BAD_INDEX;
    if (!m_pDetail)
        return PR_DONE;
    CMatTables& t = m_pDetail->Tables();
    const bool bLayout =
        def.id == kPidCrossPoint || def.id == kPidRouteSrcType || def.id == kPidRouteDestType;
    if (bLayout && (nReason == 1 || nReason == 2)) {
        // A unit reports a new channel layout channel by channel: the detail marks its tables
        // stale and the next tick rebuilds them once.
        m_pDetail->ParamChanged(pUnit, nReason, nIndex, fValue, pText);
        return PR_DONE;
    }
    if (def.id == kPidCrossPoint) {
        uint32_t j = 0, k = 0;
        // Changes that carry no source, or a cross point missing from the tables, still reach the
        // detail for its own cell and marks.
        if (!CMatTables::CarriesSource(nReason) || !t.FindCrossPoint(nIndex, &j, &k)) {
            m_pDetail->ParamChanged(pUnit, nReason, nIndex, fValue, pText);
            return PR_DONE;
        }
        // j is the destination interface and k the output within it, as found by FindCrossPoint.
        const uint32_t nOld = t.DestSources(j)[k];
        const uint32_t nNew = CMatTables::SourceOf(fValue);
        if (nOld == nNew) {
            // A block reserving the output changes its use mark only.
            if (nReason == PCR_BLOCK)
                m_pDetail->ParamChanged(pUnit, nReason, nIndex, fValue, pText);
            return PR_DONE;
        }
        // The detail stores the new source and refreshes the grid and the output's mark.
        m_pDetail->ParamChanged(pUnit, nReason, nIndex, fValue, pText);
        RefreshColumn(j);
        m_bSrcInUseStale = true;
        // Both the old and the new source's interface rows refresh their in-use marks. Source
        // numbers start at 1, so the route source type is read at nSource - 1. A negative or NaN
        // interface is skipped.
        for (uint32_t nSource : {nOld, nNew}) {
            float fIf = 0;
            if (nSource == 0 || !MatReadValue(p, kPidRouteSrcType, nSource - 1, &fIf) || !(fIf >= 0.0f))
                continue;
            if (CMatHorText* pRow = GetRowLabel(static_cast<uint32_t>(fIf)))
                pRow->InUseNeedsUpd();
        }
        return PR_DONE;
    }
    if (MatIsStatusId(def.id)) {
        // A status change can affect any row, so every row's status is read again.
        for (uint32_t i = 0; i < m_nSrc; ++i)
            ReadRowStatus(i);
        m_pDetail->ParamChanged(pUnit, nReason, nIndex, fValue, pText);
        return PR_DONE;
    }
    if (IsRateId(def.id) || def.id == kPidInputLabel || def.id == kPidOutputLabel) {
        m_pDetail->ParamChanged(pUnit, nReason, nIndex, fValue, pText);
        return PR_DONE;
    }
    if (def.id == kPidMainIfLabel || def.id == kPidDanteName)
        UpdIfTxt(0, nIndex, false);
    else if (def.id == kPidBrantLinkName || def.id == kPidBrantLinkIfLabel)
        UpdIfTxt(kMatIfMadiModule + def.channel, 0, false);
    return PR_DONE;
}

// Marks the whole output column dirty, since a changed cross point moves a thumbnail cell in every
// row.
void CMatGen::RefreshColumn(uint32_t j)
{
    for (uint32_t i = 0; i < m_nSrc; ++i)
        if (CMatElem* e = FindElem(i, j))
            e->setDirty(true);
}

void CMatGen::PpmChanged(CUnitMan* pUnit)
{
    // Meter levels appear only in the detail, so they are passed on when the unit matches.
    if (pUnit == m_pUnitMan && m_pDetail)
        m_pDetail->PpmChanged(pUnit);
}
