/*
 * Builds the unit boxes used by the sections. CHeadBack draws a framed box with a title bar.
 * CHeaderRow keeps a list of members: the first m_nFirstMember entries are the fixed children (the
 * box and its fields), and every later entry is an appended view or group laid out left to right
 * below the title bar. CHeader shows a unit's ID, name, status, usage counters and level menu
 * according to its mode, and writes edits back with WriteParam. CSimpleHeader shows a label and an
 * optional gain button. Initialize needs a header built with a frame; calling it again replaces
 * the fixed children and keeps the appended members. Controls carry parameter indices as tags, and
 * that is how changes reach them.
 */
#include "gui/section/Header.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "gui/kit/VlParamEdit.h"
#include "gui/model/UnitMan.h"
#include "gui/section/ParamAccess.h"
#include "gui/section/VlSectionHost.h"
#include "shared/VlInvent.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

namespace {

// The size asked of the gain button's face, and the button's size when no face is made.
constexpr double kGainButtonWidth = 56;
constexpr double kGainButtonHeight = 16;
// The label's width when made, and its widest extent once PlaceViews clamps it.
constexpr double kLabelWidth = 83;

// A view's or group's rectangle.
CRect MemberRect(const VIEW_CONTROL& c)
{
    CRect r;
    // A group's size wins over its view; an entry with neither measures as an empty rect.
    if (c.group)
        c.group->GetGroupSize(r);
    else if (c.view)
        r = c.view->getViewSize();
    return r;
}

// Puts new fixed children in front of the members appended earlier; views of the previous
// build that the new one no longer holds leave the frame. Answers the first member's index.
uint32_t ReplaceFixed(std::vector<VIEW_CONTROL>& vControls, uint32_t nFirstMember,
                      std::vector<VIEW_CONTROL> vFixed)
{
    // nFirstMember is clamped to the list size. Every old fixed entry not found in vFixed leaves
    // the frame. Example: old fixed [box, id, name, status] followed by two groups, new fixed
    // [box, id, name]: the status field is removed, the groups follow at indices 3 and 4, and 3 is
    // returned.
    const auto itFirst = vControls.begin() + std::min<size_t>(nFirstMember, vControls.size());
    for (auto it = vControls.begin(); it != itFirst; ++it) {
        CView* pView = it->view.get();
        const bool bKept = std::any_of(vFixed.begin(), vFixed.end(),
                                       [&](const VIEW_CONTROL& n) { return n.view.get() == pView; });
        CFrame* pFrame = pView ? pView->getFrame() : nullptr;
        if (!bKept && pFrame && pFrame->isChild(pView))
            pFrame->removeView(pView, true);
    }
    const auto nFirst = static_cast<uint32_t>(vFixed.size());
    vFixed.insert(vFixed.end(), itFirst, vControls.end());
    vControls = std::move(vFixed);
    return nFirst;
}

// Appends a member (shown, following the enabled state) below the title bar, right of the last
// member; nCount is the number of entries in use.
VIEW_CONTROL& AppendRowMember(std::vector<VIEW_CONTROL>& vControls, uint32_t nCount, uint32_t nFirstMember,
                              SharedPointer<CView> pView, SharedPointer<CViewGroup> pGroup)
{
    VIEW_CONTROL c{pView, pGroup, CPoint(0, CHeadBack::kTitleHeight), true, true};
    // The first member sits at x 0; each later one starts where the previous one ends. A previous
    // member at x 3 that is 100 wide puts the new one at x 103.
    if (nCount > nFirstMember) {
        const VIEW_CONTROL& prev = vControls[nCount - 1];
        c.position.x = prev.position.x + MemberRect(prev).getWidth();
    }
    // Entries past nCount are stale and are dropped before the new one is appended.
    vControls.resize(nCount);
    vControls.push_back(c);
    return vControls.back();
}

// Grows the box to enclose a member at its place plus a margin on the right and at the bottom.
CRect EnclosingBox(CRect box, const VIEW_CONTROL& c, double dMargin)
{
    const CRect r = MemberRect(c);
    // The box only grows. Example: box left 10, member at x 103 that is 50 wide, margin 3: the
    // right edge becomes at least 166.
    box.right = std::max(box.right, box.left + c.position.x + r.getWidth() + dMargin);
    box.bottom = std::max(box.bottom, box.top + c.position.y + r.getHeight() + dMargin);
    return box;
}

// A member added to a group on screen goes on screen at once.
void ShowAddedMember(CViewGroup& owner, VIEW_CONTROL& added, uint32_t nIndex)
{
    if (!owner.IsVisible())
        return;
    // A group shows itself and adds its own subviews; a plain view is added by the owner, using
    // its index in the member list.
    if (added.group) {
        added.group->ShowGroup(true);
        added.group->AddSubviews();
    } else
        owner.AddView(nIndex);
}

// An edited field shows the unit's answer at once, not on the next idle pass.
void RedrawIfAttached(CView* pView)
{
    if (!pView || !pView->isAttached())
        return;
    CFrame* pFrame = pView->getFrame();
    // With an offscreen context the field is drawn into it at once and its area invalidated;
    // otherwise it is only marked dirty for the next draw.
    if (pFrame && pFrame->hasOffscreenContext()) {
        pFrame->drawRect(pFrame->getOffscreenContext(), pView->getViewSize());
        pFrame->invalidRect(pView->getViewSize());
    } else
        pView->setDirty(true);
}

}  // namespace

// --- CHeadBack ---------------------------------------------------------------------------------

CHeadBack::CHeadBack(const CRect& rect, IVlSectionHost* pHost)
    : CVlFrame(rect, 3, 2), m_pHost(pHost), m_pTitle(makeOwned<CVlBack>(CRect(), 2, false))
{
    // Without a host the box keeps the given rect and the default colours.
    if (!m_pHost)
        return;
    // The box starts kMinWidth wide and one title bar high; placing its members widens it later.
    setViewSize(CRect(rect.left, rect.top, rect.left + kMinWidth, rect.top + kTitleHeight), false);
    SetColor(m_pHost->GetColor(kVlColBackground));
    m_pTitle->SetColor(m_pHost->GetColor(kVlColBackground));
    // The box takes no mouse input: the mouse is disabled and the mouseable area is empty.
    setMouseEnabled(false);
    setMouseableArea(CRect(rect.left, rect.top, rect.left, rect.top));
    // The box does not follow the unit's enabled state.
    setFadeWhenDisabled(false);
}

void CHeadBack::draw(CDrawContext* pContext)
{
    CVlFrame::draw(pContext);
    // The title bar is drawn over the frame after it, and the box is then marked clean.
    UpdDrawing(pContext, m_Size);
    setDirty(false);
}

void CHeadBack::drawRect(CDrawContext* pContext, const CRect&)
{
    // The whole box is redrawn whatever the update rect is.
    draw(pContext);
}

void CHeadBack::UpdDrawing(CDrawContext* pContext, const CRect& rect)
{
    if (!pContext || !m_pTitle)
        return;
    // The bar is inset by the frame thickness on three sides and is kTitleHeight tall. For a box
    // spanning x 0 to 100 with thickness 2, the bar spans x 2 to 98, starting at top plus 2. A box
    // narrower than twice the thickness draws no bar.
    const double f = m_dThickness;
    CRect bar(rect.left + f, rect.top + f, rect.right - f, rect.top + f + kTitleHeight);
    if (bar.right <= bar.left || bar.bottom <= bar.top)
        return;
    m_pTitle->setViewSize(bar, false);
    m_pTitle->UpdDrawing(pContext, bar);
}

// --- CHeader -----------------------------------------------------------------------------------

CHeader::CHeader(const CRect& rect, CFrame* pFrame, IVlSectionHost* pHost) : CHeaderRow(pFrame, pHost)
{
    // Without a frame no box is made, and Initialize then fails.
    if (pFrame) {
        m_pBox = makeOwned<CHeadBack>(rect, pHost);
        m_GroupRect = m_pBox->getViewSize();
    }
}

CHeader::~CHeader()
{
    Terminate();
}

IVlParams* CHeaderRow::Params() const
{
    // Null when the host or the unit is missing; every parameter access in this file goes through
    // this.
    return m_pHost && m_pUnit ? m_pHost->GetVlParams(m_pUnit) : nullptr;
}

bool CHeader::IndexOf(uint32_t id, uint32_t& nIndex) const
{
    IVlParams* pParams = Params();
    return pParams && pParams->GetParamIndex(id, 0, &nIndex) == PR_DONE;
}

float CHeader::ReadValue(uint32_t id) const
{
    uint32_t nIndex = 0;
    float fValue = 0;
    // A missing parameter, a failed read and a NaN all read as 0, so callers cannot tell them from
    // a real 0.
    if (!IndexOf(id, nIndex) || Params()->GetParam(nIndex, &fValue, nullptr) != PR_DONE || std::isnan(fValue))
        return 0;
    return fValue;
}

const CColor& CHeader::SchemeColor(tVlColorRole eRole) const
{
    // Dereferences the host unchecked; it is reached only after Initialize or Params() has
    // confirmed a host.
    return m_pHost->GetColor(eRole);
}

SharedPointer<CVlTextEdit> CHeader::MakeField(const CRect& rect, int32_t nTag, CFontRef pFont, int32_t nStyle)
{
    // The header is the field's listener, so edits arrive in valueChanged with the field's tag.
    auto pField = makeOwned<CVlTextEdit>(rect, this, nTag, nullptr, nullptr, nStyle);
    pField->setFont(pFont);
    return pField;
}

bool CHeader::Initialize(CUnitMan* pUnit, HEADER_MODE eMode)
{
    if (!pUnit || !m_pBox || !m_pHost)
        return false;
    // The unit and mode are stored before the parameter check, so a false return can still leave
    // them changed.
    m_pUnit = pUnit;
    m_eMode = eMode;
    m_pBox->SetMode(eMode);
    IVlParams* pParams = Params();
    if (!pParams)
        return false;

    // Fields get their tags first, because FixedChildren reads the level menu's tag to decide
    // whether the menu is offered.
    RenewFields(pParams);
    m_nFirstMember = ReplaceFixed(m_vControls, m_nFirstMember, FixedChildren(pParams));
    m_nControls = static_cast<uint32_t>(m_vControls.size());
    CRect box = m_pBox->getViewSize();
    // The box is widened to at least MinWidth before the group moves to its corner and the
    // subviews are added.
    SetHeaderSize(box);
    MoveTo(box.getTopLeft());
    AddSubviews();

    ShowUnitId(ReadValue(kPidUnitId));
    ShowUnitName();
    EnableByUnit();
    // Passing false for usage keeps the counters and error flags from the last full update.
    if (m_pStatusText && (eMode & HM_STATUS))
        UpdStatus(false, false, 0, 0, 0, 0, false, 0, 0, 0, 0);
    if (m_pLevelMenu && (eMode & HM_LEVEL_MENU))
        UpdMenu(m_pLevelMenu);
    return true;
}

SharedPointer<CVlTextEdit> CHeader::MakeUnitField(const CRect& rect, int32_t nTag)
{
    const CColor& field = SchemeColor(kVlColField);
    auto pField = MakeField(rect, nTag, kNormalFont, kDoubleClickStyle | kNoFrame);
    pField->setFontColor(SchemeColor(kVlColLabelText));
    pField->setBackColor(field);
    pField->setFrameColor(field);
    pField->SetVlColor(field);
    pField->setHoriAlign(kCenterText);
    return pField;
}

void CHeader::RenewFields(IVlParams* pParams)
{
    uint32_t nIndex = 0;
    // An index that does not exist gets a tag no change can match.
    const int32_t nIdTag = IndexOf(kPidUnitId, nIndex) ? static_cast<int32_t>(nIndex) : -1;
    const int32_t nNameTag = IndexOf(kPidUnitName, nIndex) ? static_cast<int32_t>(nIndex) : -1;
    const int32_t nMenuTag = IndexOf(kPidLineClipLevel, nIndex) ? static_cast<int32_t>(nIndex) : -1;

    // The fields are made once. Later calls only retag them, so the ID range is set only from the
    // first unit's definition.
    if (!m_pIdField) {
        m_pIdField = MakeUnitField(CRect(0, 0, 20, 16), nIdTag);
        PARAM_DEF def;
        if (nIdTag >= 0 && pParams->GetParamDef(static_cast<uint32_t>(nIdTag), &def) == PR_DONE) {
            m_pIdField->setMin(def.usableMin);
            m_pIdField->setMax(def.usableMax);
        }
        m_pIdField->setValueToStringProc(ParamIntText);
    }
    m_pIdField->setTag(nIdTag);
    if (!m_pNameField) {
        m_pNameField = MakeUnitField(CRect(0, 0, 83, 16), nNameTag);
        // A long name keeps its start readable; the tooltip shows it whole.
        m_pNameField->setTextTruncateMode(CTextLabel::kTruncateTail);
    }
    m_pNameField->setTag(nNameTag);
    // The name field accepts only as many characters as the unit's name holds.
    m_pNameField->setMaxLength(static_cast<int>(UnitNameChars(pParams)));

    // Optional fields are made only when the mode asks for them. If the mode drops later they stay
    // made, but FixedChildren leaves them out.
    if ((m_eMode & HM_STATUS) && !m_pStatusText) {
        m_pStatusText = MakeField(CRect(0, 0, 83, 16), -1, kNormalFontSmall, kNoFrame);
        m_pStatusText->setFontColor(VlTextWhiteCColor());
        m_pStatusText->setHoriAlign(kCenterText);
        m_pStatusText->SetVlColor(SchemeColor(kVlColField));
        m_pStatusText->setFadeWhenDisabled(false);
    }
    if ((m_eMode & HM_USAGE) && !m_apUsage[0]) {
        // Four small counter lines, the right pair slightly wider than the left.
        const double aWidths[4] = {83, 83, 87, 87};
        for (size_t i = 0; i < m_apUsage.size(); ++i) {
            m_apUsage[i] = MakeField(CRect(0, 0, aWidths[i], 10), -1, kNormalFontVerySmall, 0);
            m_apUsage[i]->setFontColor(kBlackCColor);
            m_apUsage[i]->setBackColor(kTransparentCColor);
            m_apUsage[i]->setFrameColor(kTransparentCColor);
            m_apUsage[i]->SetVlColor(kTransparentCColor);
            m_apUsage[i]->setHoriAlign(kLeftText);
            m_apUsage[i]->setFadeWhenDisabled(false);
        }
    }
    if ((m_eMode & HM_LEVEL_MENU) && !m_pLevelMenu) {
        CBitmap* pImage = m_pHost->Bitmaps().m_pMenu84;
        // The menu takes its size from the bitmap, or 84 by 16 when there is none.
        CRect r(0, 0, pImage ? pImage->getWidth() : 84, pImage ? pImage->getHeight() : 16);
        m_pLevelMenu =
            makeOwned<CVlOptionMenu>(r, this, nMenuTag, pImage, m_pHost->Bitmaps().m_pMenuSel84.get());
        m_pLevelMenu->setHoriAlign(kCenterText);
        m_pLevelMenu->setFont(kNormalFontSmaller);
        m_pLevelMenu->setStyle(kNoFrame);
        m_pLevelMenu->setFontColor(SchemeColor(kVlColMenuText));
        // The menu itself is the user pointer, so MaxLevelString can look up its entries.
        m_pLevelMenu->setValueToStringProc(MaxLevelString, m_pLevelMenu.get());
    }
    if (m_pLevelMenu)
        m_pLevelMenu->setTag(nMenuTag);
}

std::vector<VIEW_CONTROL> CHeader::FixedChildren(IVlParams* pParams) const
{
    std::vector<VIEW_CONTROL> vFixed;
    // The flags are active (takes input, follows enabling) and shown.
    auto fixed = [&vFixed](CView* pView, CPoint p, bool bActive, bool bShown) {
        vFixed.push_back({pView, nullptr, p, bActive, bShown});
    };
    fixed(m_pBox, CPoint(0, 0), false, true);
    fixed(m_pIdField, CPoint(6, 6), true, true);
    fixed(m_pNameField, CPoint(28, 6), true, true);
    if ((m_eMode & HM_STATUS) && m_pStatusText)
        fixed(m_pStatusText, CPoint(113, 6), false, true);
    if ((m_eMode & HM_LEVEL_MENU) && m_pLevelMenu) {
        const int32_t nTag = m_pLevelMenu->getTag();
        // A menu whose parameter is missing or whose CheckCaps fails stays in the list, inactive
        // and hidden.
        const bool bOffered = nTag >= 0 && pParams->CheckCaps(static_cast<uint32_t>(nTag), 0, 0) == PR_DONE;
        fixed(m_pLevelMenu, CPoint(198, 6), bOffered, bOffered);
    }
    if ((m_eMode & HM_USAGE) && m_apUsage[0]) {
        const CPoint aPlaces[4] = {CPoint(198, 4), CPoint(198, 14), CPoint(281, 4), CPoint(281, 14)};
        for (size_t i = 0; i < m_apUsage.size(); ++i)
            fixed(m_apUsage[i], aPlaces[i], false, true);
    }
    return vFixed;
}

void CHeader::ShowUnitId(float fValue)
{
    if (m_pIdField)
        m_pIdField->setValue(fValue);
    if (m_pBox) {
        // The box frame takes the colour FrameColorOf gives for the ID, so boxes of different IDs
        // are told apart.
        m_pBox->SetHighlightColor(FrameColorOf(fValue));
        m_pBox->SetHighlight(true);
        m_pBox->setDirty(true);
    }
}

void CHeader::ShowUnitName()
{
    IVlParams* pParams = Params();
    uint32_t nIndex = 0;
    if (!m_pNameField || !pParams || !IndexOf(kPidUnitName, nIndex))
        return;
    std::wstring name;
    float fDummy = 0;
    // Only the text is used; the numeric value read is thrown away.
    if (pParams->GetParam(nIndex, &fDummy, &name) != PR_DONE)
        return;
    // The unit's texts are UTF-16; the field draws UTF-8.
    char* pText = VlString2Char(name);
    // The converted buffer is released with std::free once both setters have run; a failed
    // conversion shows an empty name.
    m_pNameField->setText(pText ? pText : "");
    m_pNameField->setTooltipInfo("", pText ? pText : "");
    std::free(pText);
}

void CHeader::EnableByUnit()
{
    // The whole group follows the unit's enabled state; the box itself does not fade, because of
    // its constructor.
    if (m_pUnit)
        EnableGroup(m_pUnit->IsEnabled());
}

void CHeader::UpdStatus(bool bUpdUsage, bool bSumError, uint32_t nFxUsed, uint32_t nFxTotal,
                        uint32_t nInpUsed, uint32_t nInpTotal, bool bProcError, uint32_t nChanUsed,
                        uint32_t nChanTotal, uint32_t nEqUsed, uint32_t nEqTotal)
{
    if (!m_pStatusText || !m_pUnit || !Params())
        return;
    const float fSyncInput = ReadValue(kPidSyncInput);
    const float fExtSync = ReadValue(kPidExternalSync);
    const float fDaUnlock = ReadValue(kPidDaUnlock);

    // Only a full update replaces the error flags and counters; other calls reuse the stored
    // flags.
    if (bUpdUsage && m_apUsage[0] && m_apUsage[1]) {
        m_bSumError = bSumError;
        m_bProcError = bProcError;
        char text[64];
        std::snprintf(text, sizeof text, "Sum fx: %u/%u", nFxUsed, nFxTotal);
        m_apUsage[0]->setText(text);
        std::snprintf(text, sizeof text, "Sum inp: %u/%u", nInpUsed, nInpTotal);
        m_apUsage[1]->setText(text);
        // The channel and EQ lines are written only when the unit reports EQ as available;
        // otherwise they keep their earlier text.
        if (ReadValue(kPidEqAvailable) > 0.5f && m_apUsage[2] && m_apUsage[3]) {
            std::snprintf(text, sizeof text, "VPR ch: %u/%u", nChanUsed, nChanTotal);
            m_apUsage[2]->setText(text);
            std::snprintf(text, sizeof text, "VPR eq: %u/%u", nEqUsed, nEqTotal);
            m_apUsage[3]->setText(text);
        }
    }

    struct STATUS_ROW {
        bool bApplies;
        const char* pText;
        CColor color;
        bool bAlarm;
    };
    // The rows are in priority order and the first that applies wins. The last row always applies,
    // so find_if never reaches the end. A disconnected unit with a sum error shows "Disconnected".
    const STATUS_ROW aRows[] = {
        {!m_pUnit->IsEnabled(), "Disconnected", kStatBlueCColor, true},
        {m_bSumError, "Sum error", kStatRedCColor, true},
        {m_bProcError, "VPR error", kStatRedCColor, true},
        {fSyncInput > 0 && fExtSync > 0, "Sync. loss", kStatRedCColor, true},
        {fDaUnlock > 0, "DA unlock", kStatOrangeCColor, true},
        {true, "Locked", kStatGreenCColor, false},
    };
    const STATUS_ROW* pRow =
        std::find_if(std::begin(aRows), std::end(aRows), [](const STATUS_ROW& r) { return r.bApplies; });
    m_bAlarm = pRow->bAlarm;
    // A new state shows at once; an alarm blinks from there.
    if (pRow->pText != m_pShownState) {
        m_pShownState = pRow->pText;
        m_bBlink = true;
    }
    // In the off phase of the blink an alarm shows a blank field in the field colour; "Locked" is
    // not an alarm and stays lit. TimerTick flips m_bBlink, so "Sync. loss" alternates between
    // shown and blank on each tick.
    if (m_bAlarm && !m_bBlink) {
        m_pStatusText->setText("");
        m_pStatusText->SetVlColor(SchemeColor(kVlColField));
    } else {
        m_pStatusText->setText(pRow->pText);
        m_pStatusText->SetVlColor(pRow->color);
    }
}

void CHeader::UpdMenu(CVlOptionMenu* pMenu)
{
    IVlParams* pParams = Params();
    PARAM_DEF def;
    // The menu's tag must name a parameter with a definition; otherwise the menu is left as it is.
    if (!pMenu || !m_pUnit || !pParams || pMenu->getTag() < 0 ||
        pParams->GetParamDef(static_cast<uint32_t>(pMenu->getTag()), &def) != PR_DONE)
        return;
    const auto nIndex = static_cast<uint32_t>(pMenu->getTag());
    // Only an enum with labels gets entries. Any other kind leaves the menu empty with max and
    // value at -1.
    const bool bEnum = def.kind == PARAM_KIND_ENUM && def.labels;
    const float fMax = bEnum ? def.max : -1;
    pMenu->setMin(0);
    pMenu->setMax(fMax);
    pMenu->removeAllEntry();
    float fCurrent = -1;
    // If the read fails, fCurrent stays -1.
    pParams->GetParam(nIndex, &fCurrent, nullptr);
    const int32_t nSelected = bEnum ? FillEnumMenu(pMenu, pParams, nIndex, def, fCurrent) : -1;
    pMenu->setValue(static_cast<float>(nSelected));
    // The menu's shown flag follows whether it has entries; only a change while the header is
    // visible re-adds the subviews.
    if (VIEW_CONTROL* pControl = FindView(pMenu)) {
        const bool bHasEntries = pMenu->getNbEntries() > 0;
        if (pControl->shown != bHasEntries) {
            pControl->shown = bHasEntries;
            if (IsVisible())
                AddSubviews();
        }
    }
    pMenu->setDirty(true);
}

bool CHeader::MaxLevelString(float fValue, char* pText, void* pMenu)
{
    auto* pOption = static_cast<COptionMenu*>(pMenu);
    // Negative and NaN values give no text.
    if (!pText || fValue < 0 || !pOption || std::isnan(fValue))
        return false;
    // The toolkit hands over the current entry's tag (the enumeration value); entries are
    // found by tag first, by position otherwise.
    const auto nValue = static_cast<int32_t>(fValue);
    CMenuItem* pItem = nullptr;
    for (int32_t i = 0; i < pOption->getNbEntries() && !pItem; ++i)
        if (CMenuItem* p = pOption->getEntry(i); p && p->getTag() == nValue)
            pItem = p;
    if (!pItem) {
        // The position fallback is used only when no entry has the tag, and only within the entry
        // count.
        if (nValue >= pOption->getNbEntries())
            return false;
        pItem = pOption->getEntry(nValue);
    }
    if (pItem)
        std::snprintf(pText, 256, " Line: %s", pItem->getTitle());
    return true;
}

void CHeader::SetHeaderSize(CRect& rect)
{
    // Example: if MinWidth were 200, a 150 wide rect would become 200 wide; the box and
    // m_GroupRect then agree.
    const double dMin = MinWidth();
    if (rect.getWidth() < dMin)
        rect.right = rect.left + dMin;
    if (m_pBox)
        m_pBox->setViewSize(rect, true);
    m_GroupRect = rect;
}

void CHeader::GetGroupSize(CRect& rect)
{
    // The live box size is answered when a box exists, since placing resizes the box.
    rect = m_pBox ? m_pBox->getViewSize() : m_GroupRect;
}

void CHeader::PlaceViews(bool bRedraw)
{
    if (!m_pBox)
        return;
    const CPoint origin = m_pBox->getViewSize().getTopLeft();
    // The box restarts at MinWidth by one title bar at its corner and grows around the members, so
    // it can also shrink.
    CRect box(origin.x, origin.y, origin.x + MinWidth(), origin.y + CHeadBack::kTitleHeight);
    // Groups are placed before they are measured, so their current sizes count. With members 100
    // and 120 wide they sit at x 3 and 103, and the box reaches at least 226 right of its left
    // edge (the 3 margin included).
    double x = 3;
    for (uint32_t i = m_nFirstMember; i < ManagedCount(); ++i) {
        VIEW_CONTROL& c = m_vControls[i];
        if (c.group)
            c.group->PlaceViews(bRedraw);
        c.position = CPoint(x, CHeadBack::kTitleHeight + 3);
        PlaceControl(c);
        x += MemberRect(c).getWidth();
        box = EnclosingBox(box, c, 3);
    }
    m_pBox->setViewSize(box, true);
    m_GroupRect = box;
    if (bRedraw)
        setDirty(true);
}

void CHeaderRow::AppendMember(SharedPointer<CView> pView, SharedPointer<CViewGroup> pGroup)
{
    // Needs a box and something to add.
    if (!m_pBox || (!pView && !pGroup))
        return;
    VIEW_CONTROL& added = AppendRowMember(m_vControls, ManagedCount(), m_nFirstMember, pView, pGroup);
    m_nControls = static_cast<uint32_t>(m_vControls.size());
    // The box grows to enclose the new member with no margin; the next PlaceViews lays the row out
    // again with margins.
    PlaceControl(added);
    m_GroupRect = EnclosingBox(m_pBox->getViewSize(), added, 0);
    m_pBox->setViewSize(m_GroupRect, true);
    // The new member is the last entry, so its index is m_nControls - 1.
    ShowAddedMember(*this, added, m_nControls - 1);
}

void CHeaderRow::AddGroup(SharedPointer<CViewGroup> pGroup)
{
    AppendMember(nullptr, pGroup);
}

void CHeaderRow::AddView(SharedPointer<CView> pView)
{
    AppendMember(pView, nullptr);
}

void CHeader::TimerTick()
{
    // The blink phase flips on every tick, but the status is redrawn only while an alarm is shown.
    m_bBlink = !m_bBlink;
    if (m_bAlarm)
        UpdStatus(false, false, 0, 0, 0, 0, false, 0, 0, 0, 0);
}

PARAM_RESULT CHeader::ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                                   float value, std::wstring* text)
{
    // Changes of other units are ignored but count as handled.
    if (pUnit != m_pUnit)
        return PR_DONE;
    IVlParams* pParams = Params();
    if (!pParams)
        return PR_BAD_INDEX;
    // An enable change only refreshes the enabled state and the status, nothing else.
    if (bEnableChange) {
        EnableByUnit();
        UpdStatus(false, false, 0, 0, 0, 0, false, 0, 0, 0, 0);
        return PR_DONE;
    }
    // Tags hold parameter indices, so the changed index is matched against each field's tag.
    const auto nTag = static_cast<int32_t>(index);
    bool bIdShown = false, bNameShown = false;
    if (m_pIdField && m_pIdField->getTag() == nTag) {
        ShowUnitId(value);
        bIdShown = true;
    }
    if (m_pNameField && m_pNameField->getTag() == nTag) {
        ShowUnitName();
        bNameShown = true;
    }
    PARAM_DEF def;
    // The sync and DA parameters are matched by id, since the status field has no tag of its own.
    if (m_pStatusText && pParams->GetParamDef(index, &def) == PR_DONE &&
        (def.id == kPidExternalSync || def.id == kPidSyncInput || def.id == kPidDaUnlock))
        UpdStatus(false, false, 0, 0, 0, 0, false, 0, 0, 0, 0);
    if (m_pLevelMenu && m_pLevelMenu->getTag() == nTag)
        UpdMenu(m_pLevelMenu);
    // The edited fields are redrawn at once, after all updates.
    if (bIdShown)
        RedrawIfAttached(m_pIdField);
    if (bNameShown)
        RedrawIfAttached(m_pNameField);

    // Nested simple headers hear the change as a value change; an enable change returned earlier
    // and never reaches them from here.
    for (uint32_t i = m_nFirstMember; i < ManagedCount(); ++i)
        if (auto* pSimple = dynamic_cast<CSimpleHeader*>(m_vControls[i].group.get()))
            pSimple->ParamChanged(pUnit, false, reason, index, value, text);
    return PR_DONE;
}

void CHeader::valueChanged(CControl* pControl)
{
    IVlParams* pParams = Params();
    PARAM_DEF def;
    // The control's tag must name a parameter with a definition; the id in that definition chooses
    // the case.
    if (!pControl || !pParams || pControl->getTag() < 0 ||
        pParams->GetParamDef(static_cast<uint32_t>(pControl->getTag()), &def) != PR_DONE)
        return;
    const auto nIndex = static_cast<uint32_t>(pControl->getTag());
    switch (def.id) {
    case kPidLineClipLevel: {
        auto* pMenu = dynamic_cast<COptionMenu*>(pControl);
        // The menu value is the entry position; the entry's tag, the enum value, is what gets
        // written.
        CMenuItem* pItem = pMenu && pMenu->getValue() >= 0
                               ? pMenu->getEntry(static_cast<int32_t>(pMenu->getValue()))
                               : nullptr;
        if (pItem)
            WriteParam(pParams, nIndex, static_cast<float>(pItem->getTag()));
        break;
    }
    case kPidUnitId: {
        auto* pField = dynamic_cast<CTextLabel*>(pControl);
        float fValue = 0;
        // Typed IDs are whole numbers; text that is no number or lies outside the unit's range
        // is refused and the field shows the unit's ID again.
        const bool bNumber = pField && String2Float(pField->getText(), &fValue);
        // Fractions are cut toward zero: "12.7" becomes 12, which must lie within usableMin to
        // usableMax.
        const float fWhole = std::trunc(fValue);
        if (!bNumber || fWhole < def.usableMin || fWhole > def.usableMax) {
            // Only the header's own ID field is reset to the unit's value.
            if (pControl == m_pIdField.get())
                ShowUnitId(ReadValue(kPidUnitId));
            break;
        }
        WriteParam(pParams, nIndex, fWhole);
        break;
    }
    case kPidUnitName: {
        auto* pField = dynamic_cast<CTextLabel*>(pControl);
        if (!pField)
            break;
        std::wstring name = Char2VlString(pField->getText());
        WriteParam(pParams, nIndex, 0, &name);
        // A name the unit holds as it was (unchanged, or refused) is reported to nobody; the
        // field shows what the unit holds, not what was typed.
        if (pControl == m_pNameField.get())
            ShowUnitName();
        break;
    }
    default: break;
    }
}

void CHeaderRow::TerminateRow()
{
    // Members leave the frame before the list and counts are cleared; the box is released last.
    RemSubviews(true, 0);
    m_vControls.clear();
    m_nControls = 0;
    m_nFirstMember = 0;
    m_pBox = nullptr;
}

void CHeader::Terminate()
{
    // The row is cleared first, then the field pointers are dropped.
    TerminateRow();
    m_pNameField = nullptr;
    m_pIdField = nullptr;
    m_pStatusText = nullptr;
    for (auto& p : m_apUsage)
        p = nullptr;
    m_pLevelMenu = nullptr;
}

// --- CSimpleHeader -----------------------------------------------------------------------------

CSimpleHeader::CSimpleHeader(const CRect& rect, CFrame* pFrame, IVlSectionHost* pHost)
    : CHeaderRow(pFrame, pHost)
{
    // Without a frame neither box nor label is made, and Initialize then fails.
    if (!pFrame)
        return;
    m_pBox = makeOwned<CHeadBack>(rect, pHost);
    // The simple box has no frame and starts zero wide; placing widens it.
    m_pBox->SetFrameWidth(0);
    CRect box = m_pBox->getViewSize();
    box.right = box.left;
    m_pBox->setViewSize(box, false);
    m_GroupRect = box;

    // The label has tag 0, but valueChanged acts only on the gain button.
    m_pLabel = makeOwned<CVlTextEdit>(CRect(0, 0, kLabelWidth, 16), this, 0);
    m_pLabel->setFont(kNormalFont);
    m_pLabel->setStyle(0);
    m_pLabel->setHoriAlign(kCenterText);
    if (m_pHost) {
        const CColor& field = m_pHost->GetColor(kVlColField);
        m_pLabel->setFontColor(m_pHost->GetColor(kVlColLabelText));
        m_pLabel->setFrameColor(field);
        m_pLabel->setBackColor(field);
        m_pLabel->SetVlColor(field);
    }
}

CSimpleHeader::~CSimpleHeader()
{
    Terminate();
}

bool CSimpleHeader::Initialize(CUnitMan* pUnit, bool bWithGain)
{
    if (!m_pBox || !pUnit || !m_pHost)
        return false;
    m_pUnit = pUnit;
    m_pBox->SetMode(HM_NONE);
    // The frame width offsets every member inside the box.
    const double f = GetFrameSize();

    std::vector<VIEW_CONTROL> vFixed{
        {m_pBox.get(), nullptr, CPoint(0, 0), false, true},
        {m_pLabel.get(), nullptr, CPoint(f + 3, f + 3), m_bLabelEditable, true},
    };

    IVlParams* pParams = Params();
    uint32_t nGainIndex = 0;
    // The gain button exists only when asked for and when the unit has the parameter. Otherwise it
    // is dropped, and ReplaceFixed takes it off the frame.
    if (bWithGain && pParams && pParams->GetParamIndex(kPidDa6dBGain, 0, &nGainIndex) == PR_DONE) {
        if (!m_pGainButton) {
            // The gain face is the header's own; the editor's set has no face of this size.
            CFrame* pFrame = GetFrame();
            auto pFace =
                CVlBitmaps::CreateStdButton(pFrame, CVlBitmaps::kShapeRoundRect, kGainButtonWidth,
                                            kGainButtonHeight, kColorInActive, kColorSelected, 2, false);
            CRect r(0, 0, kGainButtonWidth, kGainButtonHeight);
            // With a face, the button is as wide as the face and half as high.
            if (pFace)
                r = CRect(0, 0, pFace->getWidth(), pFace->getHeight() / 2);
            m_pGainButton = makeOwned<CVlButton>(r, this, static_cast<int32_t>(nGainIndex),
                                                 CVlButton::kWithText, pFace.get());
            m_pGainButton->SetText("6dB Gain");
            m_pGainButton->SetFont(kNormalFontSmall, 0, 0, m_pHost->GetColor(kVlColLabelText));
        } else
            m_pGainButton->setTag(static_cast<int32_t>(nGainIndex));
        float fValue = 0;
        pParams->GetParam(nGainIndex, &fValue, nullptr);
        // Any value above 0.5 shows as pressed.
        m_pGainButton->setValue(fValue > 0.5f ? 1.f : 0.f);
        // The gain button sits at x f + 89, just right of the label, which ends at f + 86.
        vFixed.push_back({m_pGainButton.get(), nullptr, CPoint(f + 89, f + 3), true, true});
    } else
        m_pGainButton = nullptr;

    m_nFirstMember = ReplaceFixed(m_vControls, m_nFirstMember, std::move(vFixed));
    m_nControls = static_cast<uint32_t>(m_vControls.size());

    // Unlike CHeader, the box keeps its current size here; there is no minimum width.
    const CRect box = m_pBox->getViewSize();
    m_GroupRect = box;
    MoveTo(box.getTopLeft());
    AddSubviews();
    // The stored text is applied again, because it may have been set before the label was placed.
    m_pLabel->setText(m_LabelText.c_str());
    m_pBox->SetHighlightColor(ccFrameColor[0]);
    m_pBox->SetHighlight(true);
    return true;
}

void CSimpleHeader::SetLabelText(const char* pText)
{
    m_LabelText = pText ? pText : "";
    if (m_pLabel)
        m_pLabel->setText(m_LabelText.c_str());
}

void CSimpleHeader::SetLabelEditable(bool bEditable)
{
    m_bLabelEditable = bEditable;
    // A listed label gets its active flag through PlaceControl. An unlisted label is enabled for
    // the mouse only when it is editable and the header is enabled.
    if (VIEW_CONTROL* pControl = FindView(m_pLabel.get())) {
        pControl->active = bEditable;
        PlaceControl(*pControl);
    } else if (m_pLabel)
        m_pLabel->setMouseEnabled(bEditable && m_bEnabled);
}

void CSimpleHeader::SetHeaderSize(CRect& rect, bool bRedraw)
{
    if (m_pBox)
        m_pBox->setViewSize(rect, bRedraw);
    m_GroupRect = rect;
}

void CSimpleHeader::GetGroupSize(CRect& rect)
{
    rect = m_pBox ? m_pBox->getViewSize() : m_GroupRect;
}

double CSimpleHeader::GetFrameSize() const
{
    return m_pBox ? m_pBox->GetFrameWidth() : 0;
}

void CSimpleHeader::SetFrameSize(double dSize)
{
    if (m_pBox)
        m_pBox->SetFrameWidth(dSize);
}

void CSimpleHeader::PlaceViews(bool bRedraw)
{
    if (!m_pBox)
        return;
    const double f = GetFrameSize();
    // The box is not reset before the loop, so here it only grows.
    CRect box = m_pBox->getViewSize();
    double x = f;
    for (uint32_t i = m_nFirstMember; i < ManagedCount(); ++i) {
        VIEW_CONTROL& c = m_vControls[i];
        if (c.group)
            c.group->PlaceViews(bRedraw);
        c.position = CPoint(x, f + CHeadBack::kTitleHeight);
        PlaceControl(c);
        x += MemberRect(c).getWidth();
        box = EnclosingBox(box, c, f);
    }
    if (m_pLabel) {
        // A long label ends inside the box.
        CRect label = m_pLabel->getViewSize();
        // The label's right edge stays within its width, 3 px inside the box, and never left of
        // its left edge. Example: label left 3, f 0, box right 60 gives right edge 57; box right
        // 200 gives 86.
        const double dRight = std::max(label.left, std::min(label.left + kLabelWidth, box.right - f - 3));
        if (label.right != dRight) {
            label.right = dRight;
            m_pLabel->setViewSize(label, true);
        }
    }
    m_pBox->setViewSize(box, true);
    m_GroupRect = box;
    if (bRedraw)
        setDirty(true);
}

PARAM_RESULT CSimpleHeader::ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                                         float value, std::wstring* text)
{
    if (!Params())
        return PR_BAD_INDEX;
    // The button follows only its own unit's parameter with a matching tag.
    if (pUnit == m_pUnit && m_pGainButton && m_pGainButton->getTag() == static_cast<int32_t>(index)) {
        m_pGainButton->setValue(value > 0.5f ? 1.f : 0.f);
        m_pGainButton->setDirty(true);
    }
    // Every member is told of every change, whatever its unit and including enable changes; each
    // member filters for itself.
    for (uint32_t i = m_nFirstMember; i < ManagedCount(); ++i)
        if (auto* pMember = dynamic_cast<IVlHeaderMember*>(m_vControls[i].group.get()))
            pMember->ParamChanged(pUnit, bEnableChange, reason, index, value, text);
    return PR_DONE;
}

void CSimpleHeader::valueChanged(CControl* pControl)
{
    IVlParams* pParams = Params();
    // Only the gain button writes; the label's edits are not written here.
    if (!pControl || !pParams || pControl != m_pGainButton.get() || pControl->getTag() < 0)
        return;
    WriteParam(pParams, static_cast<uint32_t>(pControl->getTag()), pControl->getValue());
}

void CSimpleHeader::Terminate()
{
    TerminateRow();
    m_pLabel = nullptr;
    m_pGainButton = nullptr;
}
