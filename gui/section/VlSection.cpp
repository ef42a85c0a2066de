/*
 * Base of every section: a left title column (a background and a collapse button bound to a layout
 * parameter) followed by the section's members. A build goes AddTitleColumn, then the members,
 * then InstallBuild, which swaps the control list in, adds the subviews and applies the collapse
 * state read from that parameter. Placing goes PlaceTitleColumn, then PlaceBoxesInRow for each
 * unit box, then FinishPlacing. Collapsing and expanding touch only the entries from
 * m_nFirstCollapsible onwards, so the title column stays shown. A registered layout listener feeds
 * button clicks and outside changes back through LayoutParamChanged; ClearSection releases it.
 */
#include "gui/section/VlSection.h"

#include <algorithm>

#include "gui/kit/VlGuiColors.h"
#include "gui/model/UnitMan.h"
#include "gui/section/VlSectionHost.h"

using namespace VSTGUI;

namespace {

// Each entry pairs the section's layout index and view class with its short button text and its
// tooltip title.
constexpr SECTION_TITLE MakeTitle(VL_SECTION s, const char* pShortName, const char* pTitle)
{
    return {SectionLayoutIndex(s), SectionViewClass(s), pShortName, pTitle};
}

// By VL_SECTION.
constexpr SECTION_TITLE kTitles[SECTION_COUNT] = {
    MakeTitle(SECTION_AD, "AD", "Analog to Digital Converter Section"),
    MakeTitle(SECTION_DA, "DA", "Digital to Analog Converter Section"),
    MakeTitle(SECTION_MONITOR, "Mon", "Monitor Control Section"),
    MakeTitle(SECTION_CONNECTIONS, "Con", "Connections Section"),
    MakeTitle(SECTION_CONFIG, "Conf", "Configuration Section"),
    MakeTitle(SECTION_RTPRESET, "Pres", "Routing Preset Section"),
};

// The button's place inside the title column, also added to the pin shift in ApplyTitlePin.
constexpr CPoint kButtonOffset(3, 3);

}  // namespace

// A section made without a title has no title column: AddTitleColumn answers 1 (expanded), and
// FinishBuild registers no layout listener.
CVlSection::CVlSection(CFrame* pFrame, IVlSectionHost* pHost) : CViewGroup(pFrame), m_pHost(pHost) {}

CVlSection::CVlSection(CFrame* pFrame, IVlSectionHost* pHost, VL_SECTION s)
    : CViewGroup(pFrame), m_pHost(pHost), m_pTitle(TitleOf(s))
{}

CVlSection::~CVlSection()
{
    // A section that did not tear down must not stay a layout listener.
    if (m_hLayout && m_pHost)
        LayoutParams()->ReleaseLOParCallback(m_hLayout);
}

const SECTION_TITLE* CVlSection::TitleOf(VL_SECTION s)
{
    // A value past the table gives nullptr, which makes the section titleless.
    return s < SECTION_COUNT ? &kTitles[s] : nullptr;
}

ILOParams* CVlSection::LayoutParams() const
{
    return m_pHost ? m_pHost->LayoutParams() : nullptr;
}

void CVlSection::UpdateView()
{
    // Nothing to show: a zero-size rectangle where the section was placed.
    m_GroupRect = CRect(m_GroupRect.left, m_GroupRect.top, m_GroupRect.left, m_GroupRect.top);
}

tVlResult CVlSection::ParamChanged(CUnitMan* pUnit, bool, uint32_t, uint32_t, float, std::wstring*)
{
    // 11 when there is no unit, no host or no unit parameters; otherwise 0, without acting on the
    // change.
    if (!pUnit || !m_pHost || !pUnit->m_pVlParams)
        return 11;
    return 0;
}

void CVlSection::PpmChanged(CUnitMan*) {}

void CVlSection::GetGroupSize(CRect& rect)
{
    rect = m_GroupRect;
}

void CVlSection::PlaceViews(bool) {}

// --- Title column ---------------------------------------------------------------------------

float CVlSection::AddTitleColumn(std::vector<VIEW_CONTROL>& vControls)
{
    // Without a title the whole list is collapsible and the section counts as expanded.
    if (!m_pHost || !m_pTitle) {
        m_nFirstCollapsible = static_cast<uint32_t>(vControls.size());
        return 1.0f;
    }
    ILOParams* pLO = LayoutParams();
    // The background and button are made once and kept across rebuilds; later builds only push
    // them again.
    if (!m_pBack)
        m_pBack = CVlBack::CreateStandardBackground(m_pHost->GetColor(kVlColBackground),
                                                    CRect(0, 0, kTitleWidth, kTitleHeight));
    vControls.push_back({m_pBack, nullptr, CPoint(0, 0), false, true});

    uint32_t nTag = 0;
    // The button's tag is the flat index of the section's layout parameter, instance 0, so
    // valueChanged can write it directly.
    pLO->GetParamIndex(m_pTitle->nLayoutParam, 0, &nTag);
    CBitmap* pImage = m_pHost->Bitmaps().m_pBtn36x20;
    if (!m_pButton && pImage) {
        // The button is the image's width and half its height.
        m_pButton = makeOwned<CVlButton>(CRect(0, 0, pImage->getWidth(), pImage->getHeight() / 2), this,
                                         static_cast<int32_t>(nTag), CVlButton::kWithText, pImage);
        m_pButton->setTooltipInfo(m_pTitle->pTitle, "Click to collapse/expand.");
        m_pButton->setWantsFocus(true);
    }
    // 1 (expanded) stays the result when no image let the button be made.
    float fState = 1.0f;
    if (m_pButton) {
        fState = ReadTitleState();
        m_pButton->setValue(fState);
        m_pButton->SetFont(kNormalFontSmall, 0, kBoldFace, VlTextWhiteCColor());
        m_pButton->SetText(m_pTitle->pShortName);
        vControls.push_back({m_pButton, nullptr, kButtonOffset, true, true});
    }
    // Everything pushed after this point is hidden by a collapse.
    m_nFirstCollapsible = static_cast<uint32_t>(vControls.size());
    return fState;
}

float CVlSection::ReadTitleState() const
{
    // 1 when there is no title column; otherwise the stored layout value.
    float fState = 1.0f;
    if (!m_pHost || !m_pTitle || !m_pButton)
        return fState;
    ILOParams* pLO = LayoutParams();
    uint32_t nTag = 0;
    pLO->GetParamIndex(m_pTitle->nLayoutParam, 0, &nTag);
    pLO->GetParam(nTag, &fState, nullptr);
    return fState;
}

bool CVlSection::LastBuildStands() const
{
    // m_fBuiltState is -1 after ClearSection, so a cleared section never counts as standing.
    return m_pFrame && IsVisible() && HasContent() && m_fBuiltState >= 0.0f &&
           ReadTitleState() == m_fBuiltState;
}

std::vector<SharedPointer<CHeader>> CVlSection::KeptBoxes(const std::vector<UNIT_BUILD_KEY>& vKeys,
                                                          const std::vector<UNIT_BUILD_KEY>& vBuilt,
                                                          const std::vector<SharedPointer<CHeader>>& vBoxes,
                                                          std::vector<const CViewGroup*>& vKeptGroups)
{
    // The result lines up with vKeys: a key built before takes the box at its old place, a new key
    // gets nullptr. Example: keys {B,C}, built {A,B}, boxes {a,b} give {b, null} and add b to
    // vKeptGroups.
    std::vector<SharedPointer<CHeader>> vKept(vKeys.size());
    for (size_t u = 0; u < vKeys.size(); ++u) {
        const auto it = std::find(vBuilt.begin(), vBuilt.end(), vKeys[u]);
        const auto i = static_cast<size_t>(it - vBuilt.begin());
        if (it == vBuilt.end() || i >= vBoxes.size() || !vBoxes[i])
            continue;
        vKept[u] = vBoxes[i];
        vKeptGroups.push_back(vKept[u].get());
    }
    return vKept;
}

void CVlSection::HideMembersExcept(const std::vector<const CViewGroup*>& vKept)
{
    if (!HasFrameAndControls())
        return;
    // Groups not in vKept are hidden, and each plain view loses the mouse and is taken off the
    // frame.
    for (uint32_t i = m_nFirstCollapsible; i < ManagedCount(); ++i) {
        VIEW_CONTROL& c = m_vControls[i];
        if (c.group && std::find(vKept.begin(), vKept.end(), c.group.get()) == vKept.end())
            c.group->ShowGroup(false);
        if (c.view) {
            c.view->setMouseEnabled(false);
            RemoveView(i, false);
        }
    }
}

void CVlSection::FinishBuild(float fState)
{
    m_fBuiltState = fState;
    // Below 0.5 the section collapses; from 0.5 it expands and places its views.
    CollapseView(fState < 0.5f, fState >= 0.5f);
    // Registers only while no handle is held, so a rebuild does not add a second listener.
    if (m_hLayout == 0 && m_pHost && m_pTitle)
        m_hLayout = LayoutParams()->SetLOParCallback(this);
}

void CVlSection::InstallBuild(std::vector<VIEW_CONTROL>& vControls, float fState)
{
    // Swapped, not copied: the caller's vector receives the previous controls.
    m_vControls.swap(vControls);
    m_nControls = static_cast<uint32_t>(m_vControls.size());
    ShowGroup(true);
    AddSubviews();
    FinishBuild(fState);
}

void CVlSection::PlaceTitleColumn()
{
    if (m_pBack)
        SetObjectPosition(m_pBack.get(), CPoint(0, 0));
    if (m_pButton)
        SetObjectPosition(m_pButton.get(), kButtonOffset);
}

void CVlSection::PlaceBoxesInRow(const std::vector<SharedPointer<CHeader>>& vBoxes, double x, bool bRedraw,
                                 CRect& rSection)
{
    // x runs relative to the section's origin, while box rectangles are absolute. Example: origin
    // 100, a box placed at 40 that ends at 400 puts the next box at 300.
    const CPoint origin = m_GroupRect.getTopLeft();
    for (const auto& pBox : vBoxes) {
        if (!pBox)
            continue;
        pBox->PlaceViews(bRedraw);
        SetObjectPosition(pBox.get(), CPoint(x, 0));
        CRect r;
        pBox->GetGroupSize(r);
        x = r.right - origin.x;
        rSection.right = std::max(rSection.right, r.right);
        rSection.bottom = std::max(rSection.bottom, r.bottom);
    }
}

void CVlSection::FinishPlacing(const CRect& rSection, bool bRedraw)
{
    // Compared before m_GroupRect is overwritten; the parent is resized only when the right edge
    // moved.
    const bool bWider = rSection.right != m_GroupRect.right;
    m_GroupRect = rSection;
    if (m_pBack) {
        CRect r = m_pBack->getViewSize();
        r.bottom = rSection.bottom;
        m_pBack->setViewSize(r, true);
        // The background never takes the mouse: clicks belong to the button above it.
        m_pBack->setMouseableArea(CRect(r.left, r.top, r.left, r.top));
    }
    ApplyTitlePin();
    if (bRedraw)
        setDirty(true);
    if (bWider && m_pHost)
        m_pHost->ResizeParent(true);
}

void CVlSection::PinTitleColumn(double x)
{
    // A negative x clamps to 0, which ApplyTitlePin treats as no pin.
    m_dTitlePin = std::max(0.0, x);
    PlaceTitleColumn();
    if (m_pBack) {
        CRect r = m_pBack->getViewSize();
        m_pBack->setMouseableArea(CRect(r.left, r.top, r.left, r.top));
    }
    ApplyTitlePin();
}

void CVlSection::ApplyTitlePin()
{
    // Without a pin the column stays where PlaceTitleColumn put it.
    if (!m_pBack || m_dTitlePin <= 0 || !m_pFrame)
        return;
    // Also beside a section narrower than the window: its title and button stay in view.
    const double dShift = m_dTitlePin;
    SetObjectPosition(m_pBack.get(), CPoint(dShift, 0));
    if (m_pButton)
        SetObjectPosition(m_pButton.get(), kButtonOffset + CPoint(dShift, 0));
    // Above the content it now stands on; the column takes the clicks there, the button its own.
    m_pBack->setMouseableArea(m_pBack->getViewSize());
    // Already the frame's last two views, back then button, so nothing needs re-stacking.
    const int32_t n = m_pFrame->getNbViews();
    if (m_pButton && n >= 2 && m_pFrame->getView(n - 2) == m_pBack.get() &&
        m_pFrame->getView(n - 1) == m_pButton.get())
        return;
    for (CView* p : {static_cast<CView*>(m_pBack.get()), static_cast<CView*>(m_pButton.get())}) {
        if (!p || !m_pFrame->isChild(p))
            continue;
        // Holds a reference across removeView with forget so the view survives and can be added
        // again on top.
        SharedPointer<CView> keep(p);
        m_pFrame->removeView(p, true);
        m_pFrame->addView(p);
    }
}

void CVlSection::CollapseView(bool bCollapse, bool bPlace)
{
    if (m_vControls.empty() || !m_pFrame)
        return;
    for (uint32_t i = m_nFirstCollapsible; i < ManagedCount(); ++i) {
        VIEW_CONTROL& c = m_vControls[i];
        if (c.group)
            c.group->ShowGroup(!bCollapse);
        if (!c.view)
            continue;
        // On expand only entries marked shown come back; the rest stay off the frame.
        if (!bCollapse && c.shown)
            AddView(i);
        else
            RemoveView(i, false);
    }
    PlaceViews(bPlace);
    // Collapsed, the section shrinks to the title column kCollapsedHeight tall, and its rectangle
    // becomes that column's.
    if (bCollapse && m_pBack) {
        PlaceTitleColumn();
        CRect r = m_pBack->getViewSize();
        r.bottom = r.top + kCollapsedHeight;
        m_pBack->setViewSize(r, true);
        m_pBack->setMouseableArea(CRect(r.left, r.top, r.left, r.top));
        m_GroupRect = r;
        ApplyTitlePin();
    }
    // Lets the host re-stack the sections that follow after the height change.
    if (m_pHost && m_pTitle)
        m_pHost->UpdSucViews(m_pTitle->eViewClass);
}

// --- Tear-down -------------------------------------------------------------------------------

void CVlSection::ClearSection()
{
    // Focus is dropped before the views it could point at are removed.
    if (m_pFrame)
        m_pFrame->setFocusView(nullptr);
    if (m_hLayout && m_pHost)
        LayoutParams()->ReleaseLOParCallback(m_hLayout);
    m_hLayout = 0;
    // Runs before the control list is cleared.
    RemSubviews(true, 0);
    m_vControls.clear();
    m_nControls = 0;
    m_nFirstCollapsible = 0;
    m_fBuiltState = -1.0f;
    ReleaseContent();
    m_pBack = nullptr;
    m_pButton = nullptr;
}

bool CVlSection::TerminateView()
{
    // Measured before clearing, since the rectangle is reset below.
    const bool bHadSize = m_GroupRect.getWidth() > 0 || m_GroupRect.getHeight() > 0;
    ClearSection();
    m_GroupRect = CRect(m_GroupRect.left, m_GroupRect.top, m_GroupRect.left, m_GroupRect.top);
    if (bHadSize && m_pHost) {
        if (m_bRestackOnTerminate && m_pTitle)
            m_pHost->UpdSucViews(m_pTitle->eViewClass);
        m_pHost->ResizeParent(false);
    }
    return true;
}

// --- Listeners --------------------------------------------------------------------------------

void CVlSection::TabCallback(uint32_t nRow, uint32_t nColumn, bool bBackwards)
{
    if (!HasContent())
        return;
    // The next tab stop is asked for its own reference before focus moves to it.
    IVlTab* pNext = GetNextTabView(nRow, nColumn, bBackwards);
    uint32_t r = 0, c = 0;
    if (pNext && pNext->GetTabRef(r, c))
        pNext->SetFocus(r, c, true);
}

void CVlSection::valueChanged(CControl* pControl)
{
    // Only the collapse button: another control's tag is no layout parameter index.
    if (!pControl || pControl != m_pButton.get() || !m_pHost)
        return;
    // The value reaches LayoutParamChanged through the listener, which collapses or expands.
    LayoutParams()->SetParam(static_cast<uint32_t>(pControl->getTag()), pControl->getValue(), nullptr, 0,
                             false);
}

PARAM_RESULT CVlSection::LayoutParamChanged(uint32_t /*reason*/, uint32_t index, float /*value*/,
                                            std::wstring* /*text*/)
{
    // PR_BAD_INDEX while nothing is built; changes of other layout parameters are taken as done
    // and ignored.
    if (!m_pHost || !HasContent() || !m_pFrame || !m_pButton || !m_pBack)
        return PR_BAD_INDEX;
    if (index != static_cast<uint32_t>(m_pButton->getTag()))
        return PR_DONE;
    float fState = 0.0f;
    if (LayoutParams()->GetParam(index, &fState, nullptr) != PR_DONE)
        return PR_DONE;
    // Also when the application set the state: the button shows what the section does.
    if (m_pButton->getValue() != fState) {
        m_pButton->setValue(fState);
        m_pButton->setDirty(true);
    }
    // Collapses or expands without placing, then records the state so LastBuildStands holds.
    CollapseView(fState < 0.5f, false);
    m_fBuiltState = fState;
    return PR_DONE;
}
