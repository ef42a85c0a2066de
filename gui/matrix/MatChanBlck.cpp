/*
 * Fills a row or column of CMatChan strips from the caller's cross-point and source-channel lists
 * and from the unit's parameters. Initialize sizes and lays out the strips, then ends with a
 * forced SetScroll. That call writes each strip's number, label, use mark or status, and enables
 * its meter channel; later SetScroll calls repeat this only when the first shown position changes.
 * SetLabel, SetStatus, SetActCnt, UpdXPointUse and UpdPpm update visible strips from unit events,
 * and valueChanged writes an edited label back through the parameter interface. Every method reads
 * the lists through m_nFirst, so strip i stands for position m_nFirst + i.
 */
#include "gui/matrix/MatChanBlck.h"

#include <algorithm>
#include <string>

#include "gui/matrix/MatTables.h"
#include "gui/model/UnitMan.h"
#include "gui/section/VlSectionHost.h"
#include "shared/CConversions.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

namespace {
// Pitch of one strip along the block in points; scroll pixels are divided by it to get the first
// shown position.
constexpr uint32_t kCell = 20;
// Level given to an output strip whose channel lies past the unit's meter table.
constexpr float kBlockNoLevel = -120.0f;
}  // namespace

CMatChanBlck::CMatChanBlck(const CRect& rect, CFrame* pFrame, IVlSectionHost* pHost)
    : CViewGroup(pFrame), m_pHost(pHost)
{
    m_GroupRect = rect;
}

CMatChanBlck::~CMatChanBlck()
{
    Terminate();
}

IVlParams* CMatChanBlck::Params() const
{
    // Null until Initialize has stored a unit, so every caller that needs parameters returns early
    // before that.
    return m_pHost && m_pUnitMan ? m_pHost->GetVlParams(m_pUnitMan) : nullptr;
}

bool CMatChanBlck::Initialize(CUnitMan* pUnit, uint32_t nDest, uint32_t* pDestXPoints, uint32_t nSrc,
                              uint32_t* pSrcChannels, uint32_t nStatus, bool bOutput)
{
    // Only the output side needs the cross-point list; the input side may pass null for it.
    if (!pUnit || !pSrcChannels || !m_pFrame || !m_pHost || (bOutput && !pDestXPoints))
        return false;
    m_pUnitMan = pUnit;
    m_nDest = nDest;
    m_pDestXPoints = pDestXPoints;
    m_nSrc = nSrc;
    m_pSrcChannels = pSrcChannels;
    m_bOutput = bOutput;
    m_nActive = 0;
    const uint32_t nMax = m_pHost->GetProgramSettings().maxMatrixSize;
    // Capped by the program's maximum matrix size: with 40 outputs and a maximum of 32, only 32
    // strips exist and scrolling brings the rest into them.
    const uint32_t nVisible = std::min(bOutput ? nDest : nSrc, nMax);
    // Strips left over from a larger earlier layout are hidden and emptied but kept in m_vStrips
    // for reuse; the vector only grows here.
    for (uint32_t j = nVisible; j < m_nVisible && j < m_vStrips.size(); ++j) {
        m_vStrips[j]->ShowGroup(false);
        m_vStrips[j]->RemSubviews(false, 0);
    }
    m_nVisible = nVisible;
    while (m_vStrips.size() < m_nVisible)
        m_vStrips.push_back(makeOwned<CMatChan>(m_pFrame, m_pHost));
    m_vControls.clear();
    const CPoint origin = m_GroupRect.getTopLeft();
    for (uint32_t j = 0; j < m_nVisible; ++j) {
        // Output strips stand side by side along x, input strips lie one below the other along y,
        // each 20 points apart.
        const CPoint at = bOutput ? CPoint(kCell * j, 0) : CPoint(0, kCell * j);
        const CRect r = bOutput ? CRect(0, 0, CMatChan::kWidth, CMatChan::kLength)
                                : CRect(0, 0, CMatChan::kLength, CMatChan::kWidth);
        CMatChan* pStrip = m_vStrips[j];
        // Each strip reports its label edits to this block through valueChanged.
        pStrip->Initialize(CRect(r).offset(origin + at), this, bOutput);
        pStrip->SetVlColor(m_pHost->GetColor(kVlColBackground), m_pHost->GetColor(kVlColField),
                           m_pHost->GetColor(kVlColLabelText), m_pHost->GetColor(kVlColControl));
        // All strips share one tab row, with the position in the block as column, so TabCallback
        // can step between them.
        pStrip->SetTabRef(kTabRow, j);
        pStrip->SetTabCallback(this);
        m_vControls.push_back(
            {.view = nullptr, .group = m_vStrips[j], .position = at, .active = true, .shown = true});
    }
    m_nControls = m_nVisible;
    const CCoord across = CMatChan::kLength;
    // Eight visible output strips give a block of 160 x 120 points; eight input strips give 120 x
    // 160.
    const CCoord along = static_cast<CCoord>(kCell * m_nVisible);
    m_GroupRect = bOutput ? CRect(origin.x, origin.y, origin.x + along, origin.y + across)
                          : CRect(origin.x, origin.y, origin.x + across, origin.y + along);
    // One zeroed status per item the caller counts; StatusAt decides whether these are per
    // position or one shared value.
    m_vStatus.assign(nStatus, 0);
    if (m_bVisible)
        ShowGroup(true);
    // Forced, so the strips are filled even when the first position is already 0.
    SetScroll(0, true);
    setDirty(true);
    return true;
}

void CMatChanBlck::Terminate()
{
    RemSubviews(false, 0);
    for (auto& pStrip : m_vStrips)
        pStrip->RemSubviews(false, 0);
    m_vControls.clear();
    m_nControls = 0;
    m_vStrips.clear();
    m_vStatus.clear();
    m_nVisible = 0;
    m_nDest = m_nSrc = m_nActive = m_nFirst = 0;
    m_pDestXPoints = nullptr;
    m_pSrcChannels = nullptr;
}

bool CMatChanBlck::DestChannel(uint32_t p, uint32_t* pChannel) const
{
    return p < m_nDest && m_pDestXPoints && MatParamChannel(Params(), m_pDestXPoints[p], pChannel);
}

// Reports no use and block id 0 when the position is past the list or the cross point cannot be
// read; the block id is read only for a readable cross point.
void CMatChanBlck::UseOf(IVlParams* pParams, uint32_t p, uint32_t* pUse, uint32_t* pBlockId) const
{
    *pUse = kMatUseNone;
    *pBlockId = 0;
    float fValue = 0;
    if (p >= m_nDest || pParams->GetParam(m_pDestXPoints[p], &fValue, nullptr) != PR_DONE)
        return;
    // A value above 0.5 means a source is routed; it counts as this group's when its source number
    // appears in the block's source list, otherwise as another group's.
    if (fValue > 0.5f) {
        const uint32_t nSource = CMatTables::SourceOf(fValue);
        *pUse = std::find(m_pSrcChannels, m_pSrcChannels + m_nSrc, nSource) != m_pSrcChannels + m_nSrc
                    ? kMatUseThisGroup
                    : kMatUseOtherGroup;
    }
    *pBlockId = pParams->GetBlockID(static_cast<int32_t>(m_pDestXPoints[p]));
}

uint32_t CMatChanBlck::StatusAt(uint32_t p) const
{
    // With an active count of two or more, positions at or past that count show status 1 whatever
    // the list holds.
    if (m_nActive >= 2 && p >= m_nActive)
        return 1;
    // With two or more entries, a position inside the list reads its own entry and any other
    // position reads entry 0; a single entry is shared by every position, and an empty list yields
    // 0.
    const size_t k = m_vStatus.size() >= 2 && p < m_vStatus.size() ? p : 0;
    return k < m_vStatus.size() ? m_vStatus[k] : 0;
}

void CMatChanBlck::SetScroll(uint32_t nPixels, bool bForce)
{
    IVlParams* pParams = Params();
    if (!pParams || m_vStrips.empty() || !m_pSrcChannels)
        return;
    // Only whole channels scroll: 130 pixels give first position 6, so the strips show numbers 7
    // onwards.
    const uint32_t nFirst = nPixels / kCell;
    if (nFirst == m_nFirst && !bForce)
        return;
    m_nFirst = nFirst;
    IPpmCntl* pPpm = m_pUnitMan->m_pPpmCntl;
    for (uint32_t i = 0; i < m_nVisible; ++i) {
        CMatChan* pStrip = m_vStrips[i];
        const uint32_t p = m_nFirst + i;
        // Titles are one-based positions, shown even for positions the lists do not reach.
        pStrip->SetTitle(std::to_string(p + 1).c_str());
        // A position the lists do not reach shows no channel.
        std::wstring sLabel;
        uint32_t nLabelIndex = 0;
        if (m_bOutput) {
            uint32_t c = 0;
            const bool bChannel = DestChannel(p, &c);
            if (bChannel && pParams->GetParamIndex(kPidOutputLabel, c, &nLabelIndex) == PR_DONE) {
                float fValue = 0;
                pParams->GetParam(nLabelIndex, &fValue, &sLabel);
            }
            // The label tag carries the position, which valueChanged turns back into a channel.
            pStrip->SetChanLabel(CConversions::WString2String(sLabel).c_str(),
                                 kTagOutputLabel + static_cast<int32_t>(p));
            uint32_t nUse = 0, nBlockId = 0;
            UseOf(pParams, p, &nUse, &nBlockId);
            pStrip->UpdXPointUse(nUse, nBlockId);
            // Output meters are enabled by channel + 1, input meters by the one-based source
            // channel number; a position without a channel enables none.
            if (pPpm && bChannel)
                pPpm->EnaPpmChan(true, c + 1);
        } else {
            // On the input side source channel 0 marks a position with no channel, so no label is
            // read for it.
            pStrip->SetSrcStatus(StatusAt(p));
            const uint32_t n = p < m_nSrc ? m_pSrcChannels[p] : 0;
            if (n != 0 && pParams->GetParamIndex(kPidInputLabel, n - 1, &nLabelIndex) == PR_DONE) {
                float fValue = 0;
                pParams->GetParam(nLabelIndex, &fValue, &sLabel);
            }
            pStrip->SetChanLabel(CConversions::WString2String(sLabel).c_str(),
                                 kTagInputLabel + static_cast<int32_t>(p));
            if (pPpm && n != 0)
                pPpm->EnaPpmChan(false, n);
        }
    }
    // A scroll changes every strip: drawn here into the frame's image and shown as one
    // rectangle, rather than leaving hundreds of dirty views for the idle step to gather.
    if (m_bVisible && m_pFrame->hasOffscreenContext()) {
        CDrawContext* pContext = m_pFrame->getOffscreenContext();
        for (uint32_t i = 0; i < m_nVisible; ++i)
            m_vStrips[i]->RedrawDirty(pContext);
        m_pFrame->invalidRect(m_GroupRect);
    } else
        setDirty(true);
}

void CMatChanBlck::SetLabel(uint32_t nKey, const std::wstring* pText)
{
    if (!pText || !m_pSrcChannels)
        return;
    for (uint32_t i = 0; i < m_nVisible; ++i) {
        const uint32_t p = m_nFirst + i;
        uint32_t c = 0;
        // On the output side the key is compared with destination channel + 1, on the input side
        // with the source channel number itself.
        const bool bMatch =
            m_bOutput ? DestChannel(p, &c) && c + 1 == nKey : p < m_nSrc && m_pSrcChannels[p] == nKey;
        if (!bMatch)
            continue;
        const int32_t nTag = (m_bOutput ? kTagOutputLabel : kTagInputLabel) + static_cast<int32_t>(p);
        m_vStrips[i]->SetChanLabel(CConversions::WString2String(*pText).c_str(), nTag);
        // Only the first matching visible strip is relabelled; a channel out of view takes its
        // label from the parameters when a later SetScroll refills the strips.
        return;
    }
}

void CMatChanBlck::SetStatus(uint32_t nItem, uint32_t nStatus)
{
    if (nItem >= m_vStatus.size() || m_vStrips.empty())
        return;
    m_vStatus[nItem] = nStatus;
    // With more than one status, each item belongs to the position of the same index and only that
    // strip changes, if it is visible; a single status is shared, so every visible strip is
    // refreshed through StatusAt.
    if (m_vStatus.size() != 1) {
        if (nItem >= m_nFirst && nItem - m_nFirst < m_nVisible)
            m_vStrips[nItem - m_nFirst]->SetSrcStatus(nStatus);
        return;
    }
    for (uint32_t i = 0; i < m_nVisible; ++i)
        m_vStrips[i]->SetSrcStatus(StatusAt(m_nFirst + i));
}

void CMatChanBlck::SetActCnt(uint32_t nCount, bool bRefresh)
{
    // An unchanged count does nothing, even when bRefresh is set.
    if (nCount == m_nActive)
        return;
    m_nActive = nCount;
    if (bRefresh)
        for (uint32_t k = 0; k < m_vStatus.size(); ++k)
            SetStatus(k, m_vStatus[k]);
}

void CMatChanBlck::UpdXPointUse(uint32_t nKey)
{
    IVlParams* pParams = Params();
    if (!pParams || !m_bOutput)
        return;
    for (uint32_t i = 0; i < m_nVisible; ++i) {
        uint32_t c = 0;
        // The key is destination channel + 1, so a change on channel 4 arrives as key 5.
        if (!DestChannel(m_nFirst + i, &c) || c + 1 != nKey)
            continue;
        uint32_t nUse = 0, nBlockId = 0;
        UseOf(pParams, m_nFirst + i, &nUse, &nBlockId);
        m_vStrips[i]->UpdXPointUse(nUse, nBlockId);
        return;
    }
}

void CMatChanBlck::UpdPpm()
{
    if (!m_pUnitMan || !m_pSrcChannels)
        return;
    for (uint32_t i = 0; i < m_nVisible; ++i) {
        const uint32_t p = m_nFirst + i;
        if (m_bOutput) {
            uint32_t c = 0;
            if (!DestChannel(p, &c))
                continue;
            float fLevel = kBlockNoLevel;
            // Output channels past the meter table show kBlockNoLevel; input channels past it
            // leave their meter unchanged.
            if (c < PPM_MAX_CHANNEL) {
                PPM_LEVEL& entry = m_pUnitMan->m_aPpm[1][c];
                // keep is set on every table entry read here, on both sides.
                entry.keep = true;
                fLevel = entry.level;
            }
            m_vStrips[i]->SetPpm(fLevel);
        } else if (p < m_nSrc && m_pSrcChannels[p] != 0 && m_pSrcChannels[p] - 1 < PPM_MAX_CHANNEL) {
            PPM_LEVEL& entry = m_pUnitMan->m_aPpm[0][m_pSrcChannels[p] - 1];
            m_vStrips[i]->SetPpm(entry.level);
            entry.keep = true;
        }
    }
}

void CMatChanBlck::valueChanged(CControl* pControl)
{
    auto* pEdit = dynamic_cast<CVlTextEdit*>(pControl);
    IVlParams* pParams = Params();
    if (!pEdit || !pParams || !m_pSrcChannels)
        return;
    const int32_t nTag = pEdit->getTag();
    uint32_t nIndex = 0;
    bool bFound = false;
    // The tag range picks the side and the offset from the base gives the position: kTagInputLabel
    // + 3 edits the label of source channel m_pSrcChannels[3].
    if (nTag >= kTagInputLabel && nTag < kTagOutputLabel) {
        const auto p = static_cast<uint32_t>(nTag - kTagInputLabel);
        bFound = p < m_nSrc && m_pSrcChannels[p] != 0 &&
                 pParams->GetParamIndex(kPidInputLabel, m_pSrcChannels[p] - 1, &nIndex) == PR_DONE;
    } else if (nTag >= kTagOutputLabel &&
               nTag < kTagOutputLabel + static_cast<int32_t>(CMatTables::kMaxChannels)) {
        uint32_t c = 0;
        bFound = DestChannel(static_cast<uint32_t>(nTag - kTagOutputLabel), &c) &&
                 pParams->GetParamIndex(kPidOutputLabel, c, &nIndex) == PR_DONE;
    }
    if (!bFound)
        return;
    std::wstring sText = CConversions::Char2VlString(pEdit->getText());
    // The edit's text goes to the label parameter; the strip's shown label follows when the unit
    // reports the change back and SetLabel is called.
    WriteParam(pParams, nIndex, 0, &sText);
}

void CMatChanBlck::TabCallback(uint32_t nRow, uint32_t nColumn, bool bBackwards)
{
    // Asks the block's own group for the next tab stop after (row, column), then focuses that view
    // at the row and column it reports.
    IVlTab* pNext = GetNextTabView(nRow, nColumn, bBackwards);
    uint32_t r = 0, c = 0;
    if (pNext && pNext->GetTabRef(r, c))
        pNext->SetFocus(r, c, true);
}
