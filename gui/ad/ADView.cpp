#include "gui/ad/ADView.h"

#include <algorithm>

#include "gui/model/UnitMan.h"
#include "gui/section/VlSectionHost.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

namespace {

constexpr uint32_t kLastMeterEntry = PPM_MAX_CHANNEL - 1;

}  // namespace

CADView::CADView(CFrame* pFrame, IVlSectionHost* pHost) : CVlSection(pFrame, pHost, SECTION_AD) {}

CADView::~CADView()
{
    // The editor may be going away with its sections: nothing is resized from here.
    ClearSection();
}

void CADView::ReleaseContent()
{
    m_vHeaders.clear();
    m_vStrips.clear();
    m_vKeys.clear();
    m_nUnits = 0;
    m_nChans = 0;
}

void CADView::UpdateView()
{
    Rebuild();
}

bool CADView::Rebuild()
{
    if (!m_pHost)
        return false;
    const uint32_t nUnits = m_pHost->GetNumUnits(CHAN_AD);
    const uint32_t nChans = m_pHost->GetNumChans(CHAN_AD);
    if (nUnits == 0) {
        TerminateView();
        return true;
    }
    // What each unit's box is built from; a box built from the same before is kept.
    std::vector<UNIT_BUILD_KEY> vKeys;
    for (uint32_t u = 0, j = 0; u < nUnits; ++u) {
        CUnitMan* pUnit = m_pHost->GetUnitMan(CHAN_AD, j);
        if (!pUnit)
            break;
        const uint32_t n = pUnit->GetNumChans(CHAN_AD);
        vKeys.push_back({pUnit, pUnit->GetLayoutGen(), j, n, {}});
        j += n;
    }
    if (vKeys == m_vKeys && m_nUnits == nUnits && m_nChans == nChans && LastBuildStands())
        return true;
    std::vector<const CViewGroup*> vKeptGroups;
    const std::vector<SharedPointer<CHeader>> vKept = KeptBoxes(vKeys, m_vKeys, m_vHeaders, vKeptGroups);

    // The old list leaves the frame, but for the kept boxes; strips are reused by channel.
    if (m_pFrame)
        m_pFrame->setFocusView(nullptr);
    std::vector<SharedPointer<CADStrip>> vOld = std::move(m_vStrips);
    m_vStrips.clear();
    // Hidden, not only off the frame: a reused strip rebuilt while marked visible would put
    // its rows back before its background, which would then cover them.
    HideMembersExcept(vKeptGroups);
    m_vControls.clear();
    m_nControls = 0;
    m_vHeaders.clear();

    const float fState = AddTitleColumn(m_vControls);

    for (uint32_t i = 0; i < nUnits; ++i) {
        auto pHeader =
            i < vKept.size() && vKept[i] ? vKept[i] : makeOwned<CHeader>(CRect(), m_pFrame, m_pHost);
        m_vHeaders.push_back(pHeader);
        m_vControls.push_back({nullptr, pHeader, CPoint(0, 0), true, true});
    }
    m_nControls = static_cast<uint32_t>(m_vControls.size());

    std::vector<SharedPointer<CADStrip>> vNew(nChans);
    uint32_t j = 0;
    uint32_t nColumn = 0;
    for (size_t u = 0; u < m_vHeaders.size(); ++u) {
        const auto& pHeader = m_vHeaders[u];
        CUnitMan* pUnit = m_pHost->GetUnitMan(CHAN_AD, j);
        if (!pUnit)
            break;
        const uint32_t n = pUnit->GetNumChans(CHAN_AD);
        const uint32_t nFirst = j;
        if (u < vKept.size() && vKept[u]) {
            // Kept as built; only the tab columns follow the boxes before it.
            for (uint32_t k = nFirst; k < nFirst + n && k < nChans && k < vOld.size(); ++k) {
                vNew[k] = vOld[k];
                if (vNew[k])
                    nColumn = vNew[k]->SetTabRef(CADStrip::kTabRow, nColumn);
            }
            j = nFirst + n;
            continue;
        }
        pHeader->Initialize(pUnit, static_cast<HEADER_MODE>(HM_STATUS | HM_LEVEL_MENU));
        uint32_t b = 0;
        for (uint32_t k = 0; k < n && j < nChans;) {
            SharedPointer<CADStrip> pStrip = j < vOld.size() ? vOld[j] : nullptr;
            if (pStrip)
                pStrip->ResetEmbeddedState();
            else
                pStrip = makeOwned<CADStrip>(CRect(), m_pFrame, m_pHost);
            pStrip->Initialize(pUnit, j, b);
            nColumn = pStrip->SetTabRef(CADStrip::kTabRow, nColumn);
            pStrip->SetTabCallback(this);
            vNew[j] = pStrip;
            CADStrip* pLeft = k > 0 ? vNew[j - 1].get() : nullptr;
            if (pLeft && pLeft->HasLink() && !pLeft->IsEmbedded()) {
                // The right channel of a pair: shown inside the left strip.
                pLeft->AddEmbeddedStrip(pStrip);
                pStrip->Initialize(pUnit, j, b);
                pLeft->Initialize(pUnit, j - 1, b - 1);
            } else {
                pHeader->AddGroup(pStrip);
            }
            const uint32_t w = pStrip->IsLinked() ? 2 : 1;
            b += w;
            j += w;
            k += w;
        }
        // A link on a unit's last input must not take the next unit's first one.
        j = nFirst + n;
    }
    // Strips not taken again leave now, before the new list shows: a strip that held another
    // as its right half would take that one's views off the frame when it goes.
    for (uint32_t i = 0; i < vOld.size(); ++i)
        if (vOld[i] && (i >= vNew.size() || vNew[i] != vOld[i]))
            vOld[i]->Terminate();
    vOld.clear();

    if (m_pFrame)
        m_pFrame->setFocusView(nullptr);
    m_vStrips = std::move(vNew);
    m_vKeys = std::move(vKeys);
    m_nUnits = nUnits;
    m_nChans = nChans;
    ShowGroup(true);
    AddSubviews();
    FinishBuild(fState);
    return true;
}

void CADView::PlaceViews(bool bRedraw)
{
    if (m_vControls.empty())
        return;
    PlaceTitleColumn();
    const CPoint origin = m_GroupRect.getTopLeft();
    CRect section(origin.x, origin.y, origin.x, origin.y);
    PlaceBoxesInRow(m_vHeaders, m_pBack ? m_pBack->getWidth() : 0, bRedraw, section);
    FinishPlacing(section, bRedraw);
}

void CADView::TimerTick()
{
    const auto vHeaders = m_vHeaders;
    for (const auto& pHeader : vHeaders)
        pHeader->TimerTick();
    const auto vStrips = m_vStrips;
    for (const auto& pStrip : vStrips)
        if (pStrip)
            pStrip->TimerTick();
}

tVlResult CADView::ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                                float value, std::wstring* text)
{
    IVlParams* pParams = m_pHost ? m_pHost->GetVlParams(pUnit) : nullptr;
    if (!pUnit || !pParams)
        return PR_BAD_INDEX;
    PARAM_DEF def;
    if (!bEnableChange && pParams->GetParamDef(index, &def) == PR_DONE &&
        (def.id == kPidPropertyEvent || def.id == kPidAdLinkMode)) {
        // Not under an open popup menu: the rebuild may drop the menu running it.
        SharedPointer<CADView> pKeep(this);
        if (m_pFrame)
            m_pFrame->runAfterPopup([pKeep] { pKeep->Rebuild(); });
        else
            Rebuild();
    }
    TellBoxesAndStrips(m_vHeaders, m_vStrips, pUnit, bEnableChange, reason, index, value, text);
    return 0;
}

void CADView::PpmChanged(CUnitMan* pUnit)
{
    if (m_vStrips.empty() || !pUnit || !m_pHost)
        return;
    for (const auto& pStrip : m_vStrips) {
        if (!pStrip || !pStrip->HasMeter() || pStrip->GetUnitMan() != pUnit)
            continue;
        const uint32_t m = pStrip->GetMeterIndex();
        const uint32_t nShown = pStrip->IsLinked() ? 2 : 1;
        // A linked strip reads the entry after its own too; both stay inside the table.
        for (uint32_t k = 0; k < nShown && m <= kLastMeterEntry - k; ++k) {
            PPM_LEVEL& e = pUnit->m_aPpm[0][m + k];
            pStrip->SetPpm(k, e.level, e.level2);
            e.keep = true;
        }
    }
}
