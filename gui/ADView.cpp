/*
 * Builds and lays out the AD section of the editor: a background, a collapse button and one header
 * per unit, each header grouping the strips of that unit's channels. Rebuild makes this list from
 * the editor's unit and channel counts, reusing strips by channel index and nesting the right
 * strip of a linked pair inside the left one. PlaceViews then sets the headers left to right and
 * sizes the section. The button's state is a layout parameter, applied through LayoutParamChanged
 * and CollapseView. Parameter changes, timer ticks and meter levels pass on to headers and strips.
 */
#include "gui/ADView.h"

#include <algorithm>

#include "gui/UnitMan.h"
#include "gui/VlGuiColors.h"
#include "gui/VstEditor.h"

using namespace VSTGUI;

namespace {

// Parameter ids that change the strip layout, so ParamChanged rebuilds when they change.
constexpr uint32_t kIdPropertyEvent = 0x3000000;  // the older family's property event
constexpr uint32_t kIdLink = 0x10009;
// The highest meter entry index that PpmChanged reads.
constexpr uint32_t kLastMeterEntry = PPM_MAX_CHANNEL - 1;

} // namespace

CADView::CADView(CFrame* pFrame, CVstEditor* pEditor) : CVlSection(pFrame, pEditor)
{
}

CADView::~CADView()
{
    // The editor may be going away with its sections: nothing is resized from here.
    Clear();
}

ILOParams* CADView::LayoutParams() const
{
    return m_pEditor;
}

void CADView::UpdateView()
{
    Rebuild();
}

bool CADView::Rebuild()
{
    if (!m_pEditor)
        return false;
    // Without units the section is emptied and shrunk, and the parent is resized if the section
    // had size.
    const uint32_t nUnits = m_pEditor->GetNumUnits(CHAN_AD);
    const uint32_t nChans = m_pEditor->GetNumChans(CHAN_AD);
    if (nUnits == 0)
    {
        TerminateView();
        return true;
    }
    ILOParams* pLO = LayoutParams();

    // The old list leaves the frame and the old boxes go; strips are reused by channel.
    if (m_pFrame)
        m_pFrame->setFocusView(nullptr);
    // vOld keeps the previous strips alive until they are reused or terminated below; vOld[i] is
    // the strip that was shown for channel i.
    std::vector<SharedPointer<CADStrip>> vOld = std::move(m_vStrips);
    m_vStrips.clear();
    // Hidden, not only off the frame: a reused strip rebuilt while marked visible would put
    // its rows back before its background, which would then cover them.
    ShowGroup(false);
    RemSubviews(false, 0);
    m_vControls.clear();
    m_nControls = 0;
    m_vHeaders.clear();

    if (!m_pBack)
        m_pBack = CVlBack::CreateStandardBackground(m_pEditor->GetColor(kVlColBackground),
                                                    CRect(0, 0, kTitleWidth, kTitleHeight));
    // m_vControls keeps a fixed order: background at 0, then the button, then one entry per
    // header. m_nFirstCollapsible marks the first header, so collapsing never hides the background
    // or the button.
    m_vControls.push_back({m_pBack, nullptr, CPoint(0, 0), false, true});

    uint32_t nTag = 0;
    pLO->GetParamIndex(LO_PARAM_AD, 0, &nTag);
    CBitmap* pImage = m_pEditor->m_pBtn36x20;
    if (!m_pButton && pImage)
    {
        m_pButton = makeOwned<CVlButton>(CRect(0, 0, pImage->getWidth(), pImage->getHeight() / 2), this,
                                         static_cast<int32_t>(nTag), CVlButton::kWithText, pImage);
        m_pButton->setTooltipInfo("Analog to Digital Converter Section", "Click to collapse/expand.");
        m_pButton->setWantsFocus(true);
    }
    if (m_pButton)
    {
        // If the layout parameter cannot be read, the section starts expanded (1.0).
        float fState = 1.0f;
        pLO->GetParam(nTag, &fState, nullptr);
        m_pButton->setValue(fState);
        m_pButton->SetFont(kNormalFontSmall, 0, kBoldFace, VlTextWhiteCColor());
        m_pButton->SetText("AD");
        m_vControls.push_back({m_pButton, nullptr, CPoint(3, 3), true, true});
    }
    m_nFirstCollapsible = static_cast<uint32_t>(m_vControls.size());

    for (uint32_t i = 0; i < nUnits; ++i)
    {
        auto pHeader = makeOwned<CHeader>(CRect(), m_pFrame, m_pEditor);
        m_vHeaders.push_back(pHeader);
        m_vControls.push_back({nullptr, pHeader, CPoint(0, 0), true, true});
    }
    m_nControls = static_cast<uint32_t>(m_vControls.size());

    std::vector<SharedPointer<CADStrip>> vNew(nChans);
    // j counts channels across all units and indexes vNew; b counts them within the unit; k is how
    // many of this unit's channels are taken. A linked strip takes two, so all three then advance
    // by 2.
    uint32_t j = 0;
    uint32_t nColumn = 0;
    for (const auto& pHeader : m_vHeaders)
    {
        CUnitMan* pUnit = m_pEditor->GetUnitMan(CHAN_AD, j);
        if (!pUnit)
            break;
        const uint32_t n = pUnit->GetNumChans(CHAN_AD);
        pHeader->Initialize(pUnit, static_cast<HEADER_MODE>(HM_STATUS | HM_LEVEL_MENU));
        // After the loop j is set back to nFirst + n. With n = 3 and a linked strip at k = 2, j
        // goes from nFirst + 4 back to nFirst + 3.
        const uint32_t nFirst = j;
        uint32_t b = 0;
        for (uint32_t k = 0; k < n && j < nChans;)
        {
            SharedPointer<CADStrip> pStrip = j < vOld.size() ? vOld[j] : nullptr;
            if (pStrip)
                pStrip->ResetEmbeddedState();
            else
                pStrip = makeOwned<CADStrip>(CRect(), m_pFrame, m_pEditor);
            pStrip->Initialize(pUnit, j, b);
            nColumn = pStrip->SetTabRef(CADStrip::kTabRow, nColumn);
            pStrip->SetTabCallback(this);
            vNew[j] = pStrip;
            // k > 0 keeps the left neighbour inside the same unit. vNew[j - 1] is null when that
            // slot was covered by a linked strip, and so no embedding happens.
            CADStrip* pLeft = k > 0 ? vNew[j - 1].get() : nullptr;
            if (pLeft && pLeft->HasLink() && !pLeft->IsEmbedded())
            {
                // The right channel of a pair: shown inside the left strip.
                pLeft->AddEmbeddedStrip(pStrip);
                pStrip->Initialize(pUnit, j, b);
                pLeft->Initialize(pUnit, j - 1, b - 1);
            }
            else
            {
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
    m_nUnits = nUnits;
    m_nChans = nChans;
    ShowGroup(true);
    AddSubviews();

    const float fState = m_pButton ? m_pButton->getValue() : 1.0f;
    // Below 0.5 counts as collapsed. PlaceViews redraws only when the section is expanded.
    CollapseView(fState < 0.5f, fState >= 0.5f);

    // Registered once and released in Clear, which also zeroes the handle so a later Rebuild
    // registers again.
    if (m_hLayout == 0)
        m_hLayout = pLO->SetLOParCallback(this);
    return true;
}

bool CADView::TerminateView()
{
    // The parent is resized only when the section had size, so a repeated call on an empty section
    // only clears.
    const bool bWasEmpty = m_GroupRect.getWidth() == 0 && m_GroupRect.getHeight() == 0;
    Clear();
    // Shrinks to zero size at its old top-left, which PlaceViews later uses as the origin.
    m_GroupRect = CRect(m_GroupRect.left, m_GroupRect.top, m_GroupRect.left, m_GroupRect.top);
    if (!bWasEmpty && m_pEditor)
        m_pEditor->ResizeParent(false);
    return true;
}

void CADView::Clear()
{
    if (m_pFrame)
        m_pFrame->setFocusView(nullptr);
    if (m_hLayout && LayoutParams())
        LayoutParams()->ReleaseLOParCallback(m_hLayout);
    m_hLayout = 0;
    RemSubviews(true, 0);
    m_vControls.clear();
    m_nControls = 0;
    m_nFirstCollapsible = 0;
    m_vHeaders.clear();
    m_vStrips.clear();
    m_pBack = nullptr;
    m_pButton = nullptr;
    m_nUnits = 0;
    m_nChans = 0;
}

void CADView::CollapseView(bool bCollapse, bool bPlace)
{
    if (m_vControls.empty() || !m_pFrame)
        return;
    // Only headers and later entries change. When expanding, a view whose shown flag is clear is
    // still removed.
    for (uint32_t i = m_nFirstCollapsible; i < m_nControls && i < m_vControls.size(); ++i)
    {
        VIEW_CONTROL& c = m_vControls[i];
        if (c.group)
            c.group->ShowGroup(!bCollapse);
        else if (c.view && !bCollapse && c.shown)
            AddView(i);
        else if (c.view)
            RemoveView(i, false);
    }
    PlaceViews(bPlace);
    // When collapsed, the background and the group rect are cut to kCollapsedHeight after
    // PlaceViews, overriding the height it set.
    if (bCollapse && m_pBack)
    {
        CRect r = m_pBack->getViewSize();
        r.bottom = r.top + kCollapsedHeight;
        m_pBack->setViewSize(r, true);
        m_GroupRect = r;
    }
    if (m_pEditor)
        m_pEditor->UpdSucViews(VC_AD);
}

void CADView::GetGroupSize(CRect& rect)
{
    rect = m_GroupRect;
}

void CADView::PlaceViews(bool bRedraw)
{
    if (m_vControls.empty())
        return;
    if (m_pBack)
        SetObjectPosition(m_pBack.get(), CPoint(0, 0));
    if (m_pButton)
        SetObjectPosition(m_pButton.get(), CPoint(3, 3));
    const CPoint origin = m_GroupRect.getTopLeft();
    // Headers go side by side, starting right of the background, with x relative to the section
    // origin. With origin.x 100 and a header ending at 400, the next header is placed at x 300.
    double x = m_pBack ? m_pBack->getWidth() : 0;
    CRect section(origin.x, origin.y, origin.x, origin.y);
    for (const auto& pHeader : m_vHeaders)
    {
        pHeader->PlaceViews(bRedraw);
        SetObjectPosition(pHeader.get(), CPoint(x, 0));
        CRect r;
        pHeader->GetGroupSize(r);
        x = r.right - origin.x;
        section.right = std::max(section.right, r.right);
        section.bottom = std::max(section.bottom, r.bottom);
    }
    if (m_pBack)
    {
        CRect r = m_pBack->getViewSize();
        r.bottom = section.bottom;
        m_pBack->setViewSize(r, true);
    }
    // The parent is resized only when the right edge moved; a height change alone does not trigger
    // it.
    const bool bWider = section.right != m_GroupRect.right;
    m_GroupRect = section;
    if (bRedraw)
        setDirty(true);
    if (bWider && m_pEditor)
        m_pEditor->ResizeParent(true);
}

void CADView::TimerTick()
{
    // Loops over copies, so a rebuild triggered from a tick neither breaks the loop nor frees a
    // header or strip while it is being called.
    const auto vHeaders = m_vHeaders;
    for (const auto& pHeader : vHeaders)
        pHeader->TimerTick();
    const auto vStrips = m_vStrips;
    for (const auto& pStrip : vStrips)
        if (pStrip)
            pStrip->TimerTick();
}

tVlResult CADView::ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index, float value,
                                std::wstring* text)
{
    IVlParams* pParams = m_pEditor ? m_pEditor->GetVlParams(pUnit) : nullptr;
    if (!pUnit || !pParams)
        return PR_BAD_INDEX;
    PARAM_DEF def;
    // With bEnableChange set there is no rebuild, but headers and strips still receive the change.
    if (!bEnableChange && pParams->GetParamDef(index, &def) == PR_DONE &&
        (def.id == kIdPropertyEvent || def.id == kIdLink))
    {
        // Not under an open popup menu: the rebuild may drop the menu running it.
        SharedPointer<CADView> pKeep(this);
        if (m_pFrame)
            m_pFrame->runAfterPopup([pKeep] { pKeep->Rebuild(); });
        else
            Rebuild();
    }
    const auto vHeaders = m_vHeaders;
    for (const auto& pHeader : vHeaders)
        pHeader->ParamChanged(pUnit, bEnableChange, reason, index, value, text);
    const auto vStrips = m_vStrips;
    for (const auto& pStrip : vStrips)
        if (pStrip)
            pStrip->ParamChanged(pUnit, bEnableChange, reason, index, value, text);
    return 0;
}

void CADView::PpmChanged(CUnitMan* pUnit)
{
    if (m_vStrips.empty() || !pUnit || !m_pEditor)
        return;
    for (const auto& pStrip : m_vStrips)
    {
        // Only strips of this unit that have a meter; each reads table m_aPpm[0].
        if (!pStrip || !pStrip->HasMeter() || pStrip->GetUnitMan() != pUnit)
            continue;
        const uint32_t m = pStrip->GetMeterIndex();
        // With m at kLastMeterEntry, a linked strip reads only its own entry, because k = 1 fails
        // the bound.
        const uint32_t nShown = pStrip->IsLinked() ? 2 : 1;
        // A linked strip reads the entry after its own too; both stay inside the table.
        for (uint32_t k = 0; k < nShown && m <= kLastMeterEntry - k; ++k)
        {
            PPM_LEVEL& e = pUnit->m_aPpm[0][m + k];
            pStrip->SetPpm(k, e.level, e.level2);
            e.keep = true;
        }
    }
}

void CADView::TabCallback(uint32_t nRow, uint32_t nColumn, bool bBackwards)
{
    if (m_vStrips.empty())
        return;
    // Focus moves to the tab position the next view reports. Nothing happens if there is no next
    // view or it reports no position.
    IVlTab* pNext = GetNextTabView(nRow, nColumn, bBackwards);
    uint32_t r = 0, c = 0;
    if (pNext && pNext->GetTabRef(r, c))
        pNext->SetFocus(r, c, true);
}

void CADView::valueChanged(CControl* pControl)
{
    // Only the collapse button is handled; its value is written to the layout parameter of its
    // tag.
    if (!pControl || pControl != m_pButton.get() || !LayoutParams())
        return;
    LayoutParams()->SetParam(static_cast<uint32_t>(pControl->getTag()), pControl->getValue(), nullptr, 0, false);
}

PARAM_RESULT CADView::LayoutParamChanged(uint32_t /*reason*/, uint32_t index, float /*value*/, std::wstring* /*text*/)
{
    // Returns PR_BAD_INDEX until the section is built with strips, button and background. Other
    // parameters return PR_DONE with nothing changed.
    if (!m_pEditor || m_vStrips.empty() || !m_pFrame || !m_pButton || !m_pBack)
        return PR_BAD_INDEX;
    if (index != static_cast<uint32_t>(m_pButton->getTag()))
        return PR_DONE;
    float fState = 0.0f;
    if (LayoutParams()->GetParam(index, &fState, nullptr) != PR_DONE)
        return PR_DONE;
    // Also when the application set the state: the button shows what the section does.
    if (m_pButton->getValue() != fState)
    {
        m_pButton->setValue(fState);
        m_pButton->setDirty(true);
    }
    // Applied even when the button already showed this state.
    CollapseView(fState < 0.5f, false);
    return PR_DONE;
}
