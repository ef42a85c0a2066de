/*
 * Builds and drives one unit's configuration panel from the descriptions in ConfMenus. Initialize
 * creates a background, a row of view buttons, a column of scope buttons and four menu groups,
 * each only once. It then calls SelectView, which cascades through SetScope, SelectScope and
 * SetMenus down to BuildGroup; BuildGroup lays out each group and fills its items through
 * InitMenu, UpdMenu, UpdRangeMenu and UpdEdit. Button tags carry the view or scope offset by
 * kTagView or kTagScope, and item tags carry the parameter index offset by kTagSetting, so
 * valueChanged and ParamChanged route by tag range alone. m_nView and m_nScope hold tags, not raw
 * view or scope numbers. ParamChanged refreshes a single item, or rebuilds the groups when a
 * parameter changes their layout.
 */
#include "gui/config/ConfUnit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "gui/kit/VlGuiColors.h"
#include "gui/model/UnitMan.h"
#include "gui/section/ParamAccess.h"
#include "gui/section/VlSectionHost.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

namespace {

// Column 1 groups start at this x; column 2 is placed relative to it.
constexpr double kGroupX = 100;
constexpr double kConfLabelWidth = 100;
// An option menu of a setting with a huge range offers at most this many values.
constexpr uint32_t kMaxMenuValues = 4096;

}  // namespace

// The rect is ignored; the panel takes its size from the background made in Initialize.
CConfUnit::CConfUnit(const CRect& /*rect*/, CFrame* pFrame, IVlSectionHost* pHost)
    : CViewGroup(pFrame), m_pHost(pHost)
{}

CConfUnit::~CConfUnit()
{
    Terminate();
}

// Views leave the frame before the arrays are dropped, and the built flags go false so no tag
// lookup reaches a released group. Initialize must run again before the panel is used.
void CConfUnit::Terminate()
{
    RemSubviews(false, 0);
    m_vControls.clear();
    m_nControls = 0;
    m_pViewRow = nullptr;
    m_pScopeColumn = nullptr;
    for (auto& p : m_apGroups)
        p = nullptr;
    m_aGroupBuilt.fill(false);
    m_pBack = nullptr;
}

IVlParams* CConfUnit::Params() const
{
    // Null before Initialize or without a host.
    return m_pHost && m_pUnitMan ? m_pHost->GetVlParams(m_pUnitMan) : nullptr;
}

const CColor& CConfUnit::SchemeColor(uint32_t nRole) const
{
    return m_pHost->GetColor(nRole);
}

bool CConfUnit::Initialize(CUnitMan* pUnit, bool bKeepView)
{
    if (!pUnit || !m_pHost)
        return false;
    // The shown view and scope are restored only for the same unit on a later call. The tags are
    // saved first because selecting a view resets m_nScope.
    const bool bKeep = bKeepView && pUnit == m_pUnitMan && m_pViewRow;
    const uint32_t nView = m_nView;
    const uint32_t nScope = m_nScope;
    m_pUnitMan = pUnit;
    IVlParams* p = Params();
    if (!p)
        return false;
    // The background and arrays are made once and reused by every later call.
    if (!m_pBack)
        m_pBack =
            CVlBack::CreateStandardBackground(SchemeColor(kVlColBackground), CRect(0, 0, kWidth, kHeight));
    if (!m_pViewRow)
        m_pViewRow = makeOwned<CButArr>(m_pFrame);
    if (!m_pScopeColumn)
        m_pScopeColumn = makeOwned<CButArr>(m_pFrame);
    for (auto& pGroup : m_apGroups)
        if (!pGroup)
            pGroup = makeOwned<CMenuArr>(m_pFrame);
    // Off the frame until the section shows the panel again, which puts the background back
    // below the buttons and menus.
    ShowGroup(false);
    RemSubviews(false, 0);
    // Managed order: the background comes first as the only entry holding a view instead of a
    // group, then the view row, the scope column and the groups.
    m_vControls.assign(1, {m_pBack, nullptr, CPoint(0, 0), false, true});
    m_vControls.push_back({nullptr, m_pViewRow, CPoint(0, 0), true, true});
    m_vControls.push_back({nullptr, m_pScopeColumn, CPoint(0, 0), true, true});
    for (auto& pGroup : m_apGroups)
        m_vControls.push_back({nullptr, pGroup, CPoint(0, 0), true, true});
    m_nControls = static_cast<uint32_t>(m_vControls.size());
    m_GroupRect = CRect(m_GroupRect.getTopLeft(), CPoint(kWidth, kHeight));

    m_Facts = ReadConfFacts(p);
    std::vector<std::pair<uint32_t, const char*>> vViews;
    for (CONF_VIEW v : ConfViews(p))
        vViews.emplace_back(kTagView + v, pcConfViewTexts[v]);
    // One button per column lays the views out as a single row 3 from the top, which is then
    // centred. Example: a 400 wide row in a 600 wide panel moves to x = 100.
    InitButtons(*m_pViewRow, CPoint(0, 3), 1, kTagView, vViews);
    CRect r;
    m_pViewRow->GetGroupSize(r);
    m_pViewRow->MoveView(CPoint(std::floor((kWidth - r.getWidth()) / 2), 0));
    // The scope column and the groups start 6 below the view row.
    m_fRowOffset = static_cast<float>(r.getHeight() + 6);
    // Falls back to kTagView, the Sync. view, which ConfViews always offers.
    if (!bKeep || !HasButton(*m_pViewRow, nView)) {
        SelectView(kTagView);
        return true;
    }
    SelectView(nView);
    // SelectView has already chosen the first scope; the saved scope replaces it only if it is
    // still offered.
    if (nScope != m_nScope && m_pScopeColumn && HasButton(*m_pScopeColumn, nScope))
        SelectScope(nScope, false);
    return true;
}

bool CConfUnit::HasButton(CButArr& arr, uint32_t nTag)
{
    // A linear search by tag, since the tags skip views or scopes the unit lacks.
    for (uint32_t i = 0; i < arr.GetNumButtons(); ++i)
        if (arr.GetButtonTag(i) == nTag)
            return true;
    return false;
}

void CConfUnit::InitButtons(CButArr& arr, const CPoint& at, uint32_t nPerColumn, uint32_t nFirstTag,
                            const std::vector<std::pair<uint32_t, const char*>>& vButtons)
{
    arr.Initialize(at, 2, static_cast<uint32_t>(vButtons.size()), nPerColumn, static_cast<int32_t>(nFirstTag),
                   m_pHost->Bitmaps().m_pBtn70x22, this, false);
    arr.SetVlColor(SchemeColor(kVlColControl));
    arr.SetFont(-1, kNormalFontSmaller, 0, 0, SchemeColor(kVlColButtonText), false);
    for (uint32_t i = 0; i < vButtons.size(); ++i) {
        // Tags are set per button because the offered views and scopes are not contiguous.
        // Example: Sync. and MADI alone get kTagView + 0 and kTagView + 4.
        arr.SetButtonTag(i, static_cast<int32_t>(vButtons[i].first));
        arr.SetButtonText(static_cast<int32_t>(i), vButtons[i].second, nullptr);
    }
}

void CConfUnit::SelectView(uint32_t nViewTag)
{
    if (nViewTag < kTagView || nViewTag >= kTagView + CONF_VIEW_COUNT || !m_pViewRow || !m_pBack)
        return;
    m_nView = nViewTag;
    for (uint32_t i = 0; i < m_pViewRow->GetNumButtons(); ++i)
        m_pViewRow->SetButtonVal(i, m_pViewRow->GetButtonTag(i) == nViewTag ? 1.0f : 0.0f);
    SetScope(nViewTag);
}

void CConfUnit::SetScope(uint32_t nViewTag)
{
    IVlParams* p = Params();
    if (!p || !m_pScopeColumn || nViewTag < kTagView || nViewTag >= kTagView + CONF_VIEW_COUNT)
        return;
    const auto eView = static_cast<CONF_VIEW>(nViewTag - kTagView);
    std::vector<std::pair<uint32_t, const char*>> vScopes;
    for (uint32_t j : ConfScopes(p, eView))
        vScopes.emplace_back(kTagScope + j, ConfScopeText(eView, j));
    // All scopes stand in one column below the view row.
    InitButtons(*m_pScopeColumn, CPoint(3, m_fRowOffset), static_cast<uint32_t>(vScopes.size()), kTagScope,
                vScopes);
    // Sync. and Generator have no scopes. The column's buttons are made unavailable, and the
    // groups are built with kConfNoScope, which bypasses the tag check in SelectScope.
    if (vScopes.empty()) {
        m_pScopeColumn->SetButtonAvail(-1, false);
        SelectScope(kConfNoScope, true);
        return;
    }
    SelectScope(vScopes.front().first, false);
}

void CConfUnit::SelectScope(uint32_t nScopeTag, bool bNoScopeButtons)
{
    if (!m_pBack)
        return;
    if (!bNoScopeButtons) {
        if (nScopeTag < kTagScope || nScopeTag >= kTagScope + kConfScopeCount || !m_pScopeColumn)
            return;
        for (uint32_t i = 0; i < m_pScopeColumn->GetNumButtons(); ++i)
            m_pScopeColumn->SetButtonVal(i, m_pScopeColumn->GetButtonTag(i) == nScopeTag ? 1.0f : 0.0f);
    }
    // Stores the tag or kConfNoScope; SetMenus turns it back into a scope.
    m_nScope = nScopeTag;
    SetMenus(nScopeTag);
    // Puts the views on the frame only while the panel is visible.
    ShowGroup(IsVisible());
    PlaceViews(false);
    setDirty(true);
}

void CConfUnit::SetMenus(uint32_t nScopeTag)
{
    IVlParams* p = Params();
    if (!p || !m_apGroups[0])
        return;
    const auto eView = static_cast<CONF_VIEW>(m_nView - kTagView);
    const uint32_t nScope = nScopeTag == kConfNoScope ? kConfNoScope : nScopeTag - kTagScope;
    m_Groups = ConfGroups(p, eView, nScope, m_Facts);
    // Widths and heights carry over from one built group to the next. An empty group leaves them
    // unchanged, so the following group is placed against the last built one.
    double dPrevWidth = 0, dPrevHeight = 0, dGroup0Height = 0;
    for (uint32_t g = 0; g < kConfGroups; ++g) {
        BuildGroup(g, m_Groups[g], dPrevWidth, dPrevHeight, dGroup0Height);
        if (g == 0)
            dGroup0Height = m_aGroupBuilt[0] ? dPrevHeight : 0;
    }
}

void CConfUnit::BuildGroup(uint32_t g, const CONF_GROUP& d, double& dPrevWidth, double& dPrevHeight,
                           double dGroup0Height)
{
    CMenuArr& arr = *m_apGroups[g];
    // An empty description clears the slot and unmarks it, which keeps valueChanged and
    // ParamChanged from searching it.
    if (d.items.empty()) {
        arr.Terminate();
        m_aGroupBuilt[g] = false;
        return;
    }
    const double r = m_fRowOffset;
    // Column 2 sits 3 right of the previous group's right edge, assuming that group stands at 100.
    // Example: a 250 wide group puts the next one at 353.
    const double x = d.column == 1 ? kGroupX : dPrevWidth + kGroupX + 3;
    double y = r;
    switch (d.row) {
    case CONF_ROW1: y = r; break;
    case CONF_ROW1_LOW: y = r + 3; break;
    // Assumes the previous group starts at r. Example: with r = 28 and a previous height of 120,
    // this group starts at 151.
    case CONF_ROW2_AFTER_PREVIOUS: y = dPrevHeight + r + 3; break;
    case CONF_ROW2_AFTER_GROUP0: y = dGroup0Height == 0 ? r : r + 3 + dGroup0Height; break;
    }
    const auto n = static_cast<uint32_t>(d.items.size());
    CVlBitmaps& b = m_pHost->Bitmaps();
    // All n items stand in one column. Item tags start at kTagSetting here and are replaced item
    // by item below.
    arr.Initialize(CPoint(x, y), 3, n, n, static_cast<int32_t>(kTagSetting), b.m_pMenu100, b.m_pMenuSel100,
                   b.m_pMenuPlain100, this, true, kConfLabelWidth);
    arr.SetTitle(d.title.c_str());
    // Per-item states come from the description (Dante under external rate control); otherwise the
    // whole group follows the unit's enabled state.
    if (d.perItemEnable)
        for (uint32_t k = 0; k < n; ++k)
            arr.SetMenuEnabled(static_cast<int32_t>(k), d.items[k].enable == CONF_ENABLED);
    else
        arr.EnableGroup(m_pUnitMan->IsEnabled());
    IVlParams* p = Params();
    for (uint32_t k = 0; k < n; ++k) {
        const CONF_ITEM& item = d.items[k];
        uint32_t index = 0;
        if (p->GetParamIndex(item.id, item.channel, &index) == PR_DONE) {
            InitMenu(&arr, k, static_cast<int32_t>(index + kTagSetting), item.text ? item.text : "",
                     item.textField);
        } else {
            // A tag no change can carry: the item stays out of the writes and updates.
            arr.SetMenuTag(k, -1);
            arr.SetMenuAvail(static_cast<int32_t>(k), false);
        }
    }
    arr.SetVlColor(SchemeColor(kVlColControl), SchemeColor(kVlColField));
    arr.SetFont(-1, kNormalFontSmaller, kNoFrame, SchemeColor(kVlColLabelText), SchemeColor(kVlColMenuText));
    CRect rect;
    arr.GetGroupSize(rect);
    // Passed back to SetMenus for placing the next group.
    dPrevWidth = rect.getWidth();
    dPrevHeight = rect.getHeight();
    m_aGroupBuilt[g] = true;
}

bool CConfUnit::InitMenu(CMenuArr* pGroup, uint32_t nItem, int32_t nTag, const char* pTitle, bool bTextField)
{
    if (!pGroup)
        return false;
    // The tag must be set first, because UpdEdit and UpdMenu derive the parameter index from it.
    pGroup->SetMenuTag(nItem, nTag);
    pGroup->SetMenuText(nItem, pTitle);
    pGroup->SetMenuMode(nItem, bTextField);
    const bool bUsable = bTextField ? UpdEdit(pGroup->GetEdit(nItem)) : UpdMenu(pGroup->GetMenu(nItem));
    // Off and on again, so the control of the item's mode is the one shown.
    pGroup->SetMenuAvail(static_cast<int32_t>(nItem), false);
    if (bUsable)
        pGroup->SetMenuAvail(static_cast<int32_t>(nItem), true);
    return bUsable;
}

bool CConfUnit::UpdEdit(CVlTextEdit* pField)
{
    IVlParams* p = Params();
    PARAM_DEF def;
    // Refuses controls whose tag lies below kTagSetting, since the index is the tag minus
    // kTagSetting.
    if (!pField || !p || pField->getTag() < static_cast<int32_t>(kTagSetting))
        return false;
    const uint32_t index = static_cast<uint32_t>(pField->getTag()) - kTagSetting;
    // A field counts as usable only when its definition reads and its default value passes
    // CheckCaps.
    if (p->GetParamDef(index, &def) != PR_DONE || ParamUnavailable(p->CheckCaps(index, def.def, 0)))
        return false;
    pField->setFont(kNormalFontSmaller);
    pField->setStyle(pField->getStyle() | kNoFrame);
    pField->setHoriAlign(kCenterText);
    // The field is bounded by the usable range, not the full range.
    pField->setMin(def.usableMin);
    pField->setMax(def.usableMax);
    if (def.kind == PARAM_KIND_INT)
        pField->setValueToStringProc(ParamIntText);
    else if (def.kind == PARAM_KIND_REAL)
        pField->setValueToStringProc(ParamFloatText);
    if (def.kind == PARAM_KIND_INT || def.kind == PARAM_KIND_REAL)
        pField->setStringToValueProc(ParamTextValue);
    float f = 0.0f;
    std::wstring s;
    p->GetParam(index, &f, &s);
    // Text parameters show the unit's string; numbers go through the value procs set above.
    if (def.kind == PARAM_KIND_TEXT)
        pField->setText(CConversions::WString2String(s).c_str());
    else
        pField->setValue(f);
    pField->setDirty(true);
    return true;
}

bool CConfUnit::UpdRangeMenu(CVlOptionMenu* pMenu, IVlParams* p, uint32_t nIndex, const PARAM_DEF& def)
{
    float fCurrent = 0.0f;
    p->GetParam(nIndex, &fCurrent, nullptr);
    uint32_t g = 0;
    // Without caps at the default, g stays 0: the menu gets no entries and the item is reported
    // unusable.
    if (p->CheckCaps(nIndex, def.def, 0) == PR_DONE) {
        // The unit narrows the range to what its frame holds at the current rate.
        g = def.usableMax > 0 ? static_cast<uint32_t>(def.usableMax) : 0;
        uint32_t nCount = 0;
        float fCount = 0.0f;
        if (def.id == kPidMadiFirstInChan &&
            p->GetParamIndex(kPidMadiChCount, def.channel, &nCount) == PR_DONE &&
            p->GetParam(nCount, &fCount, nullptr) == PR_DONE)
            g = fCount >= 1.0f ? static_cast<uint32_t>(fCount) - 1 : 63;
    }
    const bool bInsert = def.id == kPidMadiFirstOutChan;
    // The insert menu starts with "None", tag 0.
    if (bInsert && g != 0)
        pMenu->addEntry(makeOwned<CMenuItem>("None", 0).get());
    // One entry per block of 8, so with g = 63 the labels run "1-8" .. "57-64". Insert entries
    // carry the 1-based start and the others the 0-based one (0, 8, 16 ..), which valueChanged
    // maps back.
    for (uint32_t o = 1; g != 0 && o < g + 1; o += 8) {
        char acText[32];
        std::snprintf(acText, sizeof(acText), "%u-%u", o, std::min(o + 7, g + 1));
        pMenu->addEntry(makeOwned<CMenuItem>(acText, static_cast<int32_t>(bInsert ? o : o - 1)).get());
    }
    const int32_t nEntries = pMenu->getNbEntries();
    int32_t nSelected = -1;
    // Example: a current value of 16 gives block 2, which selects "17-24" in the input menu,
    // clamped to the last entry.
    const auto nBlock = static_cast<int32_t>(fCurrent >= 0.0f ? fCurrent / 8 : 0);
    if (nEntries == 0)
        nSelected = -1;
    else if (!bInsert)
        nSelected = std::min(nBlock, nEntries - 1);
    else {
        uint32_t nEnable = 0;
        float fEnable = 0.0f;
        if (p->GetParamIndex(kPidMadiEnableIns, def.channel, &nEnable) == PR_DONE)
            p->GetParam(nEnable, &fEnable, nullptr);
        // The insert selection is "None" when the switch is off or the block lies beyond the
        // entries; otherwise it is block + 1, skipping over "None".
        nSelected = std::trunc(fEnable) == 0.0f || nBlock + 1 >= nEntries ? 0 : nBlock + 1;
    }
    pMenu->setMin(0);
    pMenu->setMax(static_cast<float>(std::max(nEntries - 1, 0)));
    // -1 selects nothing when there are no entries.
    pMenu->setValue(static_cast<float>(nSelected));
    pMenu->setDirty(true);
    return g != 0;
}

bool CConfUnit::UpdMenu(CVlOptionMenu* pMenu)
{
    IVlParams* p = Params();
    PARAM_DEF def;
    if (!pMenu || !p || pMenu->getTag() < static_cast<int32_t>(kTagSetting))
        return false;
    const uint32_t index = static_cast<uint32_t>(pMenu->getTag()) - kTagSetting;
    if (p->GetParamDef(index, &def) != PR_DONE)
        return false;
    // Entries are rebuilt on every update, so changed caps show up.
    pMenu->removeAllEntry();
    if (m_Facts.secondMadi && (def.id == kPidMadiFirstOutChan || def.id == kPidMadiFirstInChan))
        return UpdRangeMenu(pMenu, p, index, def);
    float fCurrent = 0.0f;
    p->GetParam(index, &fCurrent, nullptr);
    pMenu->setMin(0);
    pMenu->setMax(def.max);
    int32_t nSelected = -1;
    // Values run from 0 to def.max, capped at kMaxMenuValues; a negative max offers none.
    const uint32_t nMax = def.max < 0 ? 0 : std::min(static_cast<uint32_t>(def.max), kMaxMenuValues);
    for (uint32_t i = 0; def.max >= 0 && i <= nMax; ++i) {
        // Only values that CheckCaps allows get an entry, and each entry's tag is its value, so
        // gaps keep the real numbers. Example: max 3 with 2 refused gives entries 0, 1 and 3, and
        // a current value of 3 selects entry index 2.
        if (p->CheckCaps(index, static_cast<float>(i), 0) != PR_DONE)
            continue;
        std::string sText;
        if (def.kind == PARAM_KIND_ONOFF)
            sText = def.id == kPidDantePrefMaster ? (i ? "Yes" : "No") : (i ? "Enable" : "Disable");
        else if (def.kind == PARAM_KIND_ENUM && def.labels)
            sText = CConversions::WString2String(def.labels[i]);
        else
            sText = std::to_string(i);
        pMenu->addEntry(makeOwned<CMenuItem>(sText.c_str(), static_cast<int32_t>(i)).get());
        // A current value that is not offered leaves the menu unselected at -1.
        if (std::isfinite(fCurrent) && std::lround(fCurrent) == static_cast<long>(i))
            nSelected = pMenu->getNbEntries() - 1;
    }
    pMenu->setValue(static_cast<float>(nSelected));
    pMenu->setDirty(true);
    return pMenu->getNbEntries() > 0;
}

void CConfUnit::valueChanged(CControl* pControl)
{
    if (!pControl || !m_apGroups[0])
        return;
    // The control may be rebuilt by the echo of its own write.
    SharedPointer<CControl> pKeep(pControl);
    const auto nTag = static_cast<uint32_t>(pControl->getTag());
    if (nTag >= kTagView && nTag < kTagView + CONF_VIEW_COUNT) {
        SelectView(nTag);
        return;
    }
    if (nTag >= kTagScope && nTag < kTagScope + kConfScopeCount) {
        SelectScope(nTag, false);
        return;
    }
    // 0xFFFFFFFF is the -1 tag given to items the unit lacks.
    if (nTag < kTagSetting || nTag == 0xFFFFFFFF)
        return;
    uint32_t k = 0;
    CMenuArr* pGroup = nullptr;
    // The first built group holding the tag gives the item; if none is found, the change is
    // dropped.
    for (uint32_t g = 0; g < kConfGroups && !pGroup; ++g)
        if (m_aGroupBuilt[g] && m_apGroups[g]->GetMenuIndex(k, static_cast<int32_t>(nTag)))
            pGroup = m_apGroups[g];
    IVlParams* p = Params();
    PARAM_DEF def;
    const uint32_t index = nTag - kTagSetting;
    if (!pGroup || !p || p->GetParamDef(index, &def) != PR_DONE)
        return;
    float v = 0.0f;
    if (auto* pMenu = dynamic_cast<CVlOptionMenu*>(pControl)) {
        CMenuItem* pItem = pMenu->getCurrent();
        if (!pItem)
            return;
        // The item's tag is the parameter value, not its position in the menu.
        v = static_cast<float>(pItem->getTag());
    } else if (auto* pField = dynamic_cast<CVlTextEdit*>(pControl); pField && def.kind == PARAM_KIND_TEXT) {
        // Names go to the unit only when editing ended with Return; else the unit's name stays.
        if (!pField->bWasReturnPressed) {
            // Resets the field to the unit's current name.
            UpdEdit(pField);
            return;
        }
        std::wstring s = Char2VlString(pField->getText());
        WriteParam(p, index, 0.0f, &s);
        return;
    } else {
        // Numeric fields pass their value as it stands.
        v = pControl->getValue();
    }
    if (def.id == kPidMadiFirstOutChan) {
        // The first inserted channel travels with its switch: 0 is "None".
        uint32_t nEnable = 0;
        if (p->GetParamIndex(kPidMadiEnableIns, def.channel, &nEnable) == PR_DONE)
            WriteStepped(p, nEnable, v > 0.0f ? 1.0f : 0.0f);
        // Example: "9-16" carries 9, so the switch is written 1 and the channel 8; "None" writes 0
        // to both.
        if (v > 0.0f)
            v -= 1.0f;
    }
    WriteStepped(p, index, v);
}

void CConfUnit::Rebuild()
{
    // Rebuilds the groups for the current scope only; the view and scope buttons stay as they are.
    SetMenus(m_nScope);
    ShowGroup(IsVisible());
    PlaceViews(false);
    setDirty(true);
}

PARAM_RESULT CConfUnit::ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                                     float /*value*/, std::wstring* /*text*/)
{
    // Changes of other units are ignored and answered with PR_DONE.
    if (!pUnit || pUnit != m_pUnitMan)
        return PR_DONE;
    if (bEnableChange) {
        // An enable change only toggles the panel's enabled state; no item is re-read.
        EnableGroup(pUnit->IsEnabled());
        return PR_DONE;
    }
    IVlParams* p = Params();
    if (!p || !m_apGroups[0])
        return PR_BAD_INDEX;
    const auto nTag = static_cast<int32_t>(index + kTagSetting);
    for (uint32_t g = 0; g < kConfGroups; ++g) {
        uint32_t k = 0;
        CMenuArr& arr = *m_apGroups[g];
        // Unbuilt groups are skipped, and a parameter with no item here falls through to PR_DONE.
        if (!m_aGroupBuilt[g] || !arr.GetMenuIndex(k, nTag))
            continue;
        PARAM_DEF def;
        const bool bDef = p->GetParamDef(index, &def) == PR_DONE;
        const bool bDanteShown = m_nView == kTagView + CONF_VIEW_DANTE;
        // The port mode and redundancy decide which MADI groups exist, and a caps change of the
        // Dante rate control decides the per-item enabling. These changes therefore rebuild the
        // groups instead of refreshing one item.
        if (bDef && (def.id == kPidOptionMode || def.id == kPidRedundancy ||
                     (reason == PCR_CAPS && def.id == kPidDanteSrControl && bDanteShown))) {
            // Not under an open popup menu: the rebuild replaces the menus.
            SharedPointer<CConfUnit> pKeep(this);
            if (m_pFrame)
                m_pFrame->runAfterPopup([pKeep] { pKeep->Rebuild(); });
            else
                Rebuild();
            return PR_DONE;
        }
        // Any other change re-reads only this item's entries or field.
        const bool bUsable = arr.GetMenuMode(k) ? UpdEdit(arr.GetEdit(k)) : UpdMenu(arr.GetMenu(k));
        // Only range and caps changes can alter usability, so only they toggle availability. The
        // item is switched off first so that the control of its current mode is the one shown.
        if (reason == PCR_RANGE || reason == PCR_CAPS) {
            arr.SetMenuAvail(static_cast<int32_t>(k), false);
            if (bUsable)
                arr.SetMenuAvail(static_cast<int32_t>(k), true);
        }
        return PR_DONE;
    }
    return PR_DONE;
}

void CConfUnit::GetGroupSize(CRect& rect)
{
    // Before Initialize, the size is zero at the group's top-left.
    rect = m_pBack ? m_pBack->getViewSize() : CRect(m_GroupRect.getTopLeft(), CPoint(0, 0));
}

void CConfUnit::PlaceViews(bool /*bForce*/)
{
    const CPoint origin = m_pBack ? m_pBack->getViewSize().getTopLeft() : m_GroupRect.getTopLeft();
    // Entries with a group move to the panel's origin; the background, which has no group, is
    // skipped.
    for (uint32_t i = 0; i < ManagedCount(); ++i)
        if (m_vControls[i].group)
            m_vControls[i].group->MoveTo(origin);
}
