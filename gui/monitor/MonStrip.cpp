// Lay-out and meters of the monitor strip; what its controls write and how it follows the
// profile is in MonStrip_Update.cpp.
#include "gui/monitor/MonStrip.h"

#include <algorithm>

#include "gui/kit/VlGuiColors.h"
#include "gui/model/UnitMan.h"
#include "gui/monitor/MonCommon.h"
#include "gui/section/VlSectionHost.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

namespace {

// Width given to the delay knob.
constexpr double kStripKnobWidth = 74;
// Gap between the buttons in each button grid.
constexpr double kStripGap = 2;

std::string Narrow(const std::wstring* p)
{
    // A null string pointer becomes an empty string.
    return p ? CConversions::WString2String(*p) : std::string();
}

}  // namespace

CMonStrip::CMonStrip(const CRect& /*rect*/, CFrame* pFrame, IVlSectionHost* pHost, CViewGroup* pSection)
    : CViewGroup(pFrame), m_pHost(pHost), m_pSection(pSection), m_binds(Bindings())
{
    // The bindings are resolved early with false. InitStrip resolves them again with true once
    // Initialize has set the monitor number.
    ResolveBindings(false);
}

CMonStrip::~CMonStrip()
{
    Terminate();
}

void CMonStrip::Terminate()
{
    RemSubviews(false, 0);
    m_vControls.clear();
    m_nControls = 0;
    // The fader strip is terminated before its reference is dropped.
    if (m_pFaderStrip)
        m_pFaderStrip->Terminate(false);
    m_pFaderStrip = nullptr;
    m_pHeader = nullptr;
    m_pSourceStrips = nullptr;
    m_pSourceButtons = m_pModeButtons = m_pOutputButtons = m_pFoldDownButtons = m_pSpeakerButtons =
        m_pFunctionButtons = nullptr;
    m_pDelayKnob = nullptr;
    m_pPane = nullptr;
    m_vMeters.clear();
    // Resets the monitor number, so IndexOf looks up monitor 0 until Initialize runs again.
    m_nMonitorNum = 0;
}

IVlParams* CMonStrip::Params() const
{
    return MonProfParams(m_pHost);
}

IVlGroups* CMonStrip::Groups() const
{
    return MonProfGroups(m_pHost);
}

GROUP_DEF* CMonStrip::Group(int32_t nId) const
{
    IVlGroups* g = Groups();
    // A negative id, as with -1 meaning "no list", gives null without asking the groups.
    return g && nId >= 0 ? g->GetGroup(static_cast<uint32_t>(nId), nullptr) : nullptr;
}

uint32_t CMonStrip::IndexOf(uint32_t nId) const
{
    IVlParams* p = Params();
    // Stays ~0u when there are no parameters or the lookup for this monitor's number fails.
    uint32_t i = ~0u;
    if (p && p->GetParamIndex(nId, m_nMonitorNum, &i) != PR_DONE)
        i = ~0u;
    return i;
}

bool CMonStrip::ReadParam(uint32_t nIndex, float& f) const
{
    IVlParams* p = Params();
    return p && p->GetParam(nIndex, &f, nullptr) == PR_DONE;
}

bool CMonStrip::Available(uint32_t nIndex, float fValue) const
{
    IVlParams* p = Params();
    // Asks whether the given value is allowed; false when there are no parameters.
    return p && !ParamUnavailable(p->CheckCaps(nIndex, fValue, 0));
}

bool CMonStrip::ElementActive(const GROUP_ELEM& e) const
{
    float f = 0.0f;
    // An element counts as active only if its active parameter can be read and is above 0.5.
    return ReadParam(e.aParIdx[ELEM_PAR_ACTIVE], f) && f > 0.5f;
}

// Returns the reference of the first active element, or of the last one when bLast is set, and -1
// when none is active. With refs 5, 7, 9 and only 7 and 9 active, this gives 7, or 9 with bLast.
int32_t CMonStrip::ActiveSetOf(const GROUP_DEF* pMonitor, bool bLast) const
{
    int32_t nSet = -1;
    for (uint32_t i = 0; pMonitor && i < pMonitor->numElems; ++i) {
        if (!ElementActive(pMonitor->elems[i]))
            continue;
        nSet = static_cast<int32_t>(pMonitor->elems[i].ref);
        if (!bLast)
            break;
    }
    return nSet;
}

const GROUP_DEF* CMonStrip::SourceFeed(const GROUP_ELEM& e) const
{
    const GROUP_DEF* g = Group(static_cast<int32_t>(e.ref));
    if (!g)
        return nullptr;
    // A monitor source feeds from that monitor's active output set. An input set feeds directly,
    // and any other group type gives null.
    if (g->type == GROUP_TYPE_MONITOR)
        return Group(ActiveSetOf(g));
    return g->type == GROUP_TYPE_INPUT_SET ? g : nullptr;
}

uint32_t CMonStrip::SourceChannels(const GROUP_ELEM& e) const
{
    const GROUP_DEF* g = SourceFeed(e);
    return g ? g->numElems : 0;
}

bool CMonStrip::Initialize(int32_t nMonitorId)
{
    // Stored before the checks, so the id is kept even when initialisation fails.
    m_nMonitorId = nMonitorId;
    CUnitMan* pUnit = m_pHost ? m_pHost->GetMonUnitMan() : nullptr;
    IVlGroups* g = Groups();
    if (!pUnit || !m_pHost->GetVlProfMan() || !Params() || !g || !m_pFrame)
        return false;
    GROUP_DEF* pMon = Group(nMonitorId);
    // Only a monitor group can back the strip.
    if (!pMon || pMon->type != GROUP_TYPE_MONITOR)
        return false;
    m_pMonUnit = pUnit;
    m_nMonitorNum = pMon->num;

    // Child views are created on the first call and reused on later calls.
    if (!m_pFaderStrip)
        m_pFaderStrip = makeOwned<CVlStrip>(m_pFrame);
    if (!m_pHeader)
        m_pHeader = makeOwned<CSimpleHeader>(CRect(), m_pFrame, m_pHost);
    if (!m_pSourceStrips)
        m_pSourceStrips = makeOwned<CVlStripArr>(m_pFrame);
    for (SharedPointer<CButArr>* pp : {&m_pSourceButtons, &m_pModeButtons, &m_pOutputButtons,
                                       &m_pFoldDownButtons, &m_pSpeakerButtons, &m_pFunctionButtons})
        if (!*pp)
            *pp = makeOwned<CButArr>(m_pFrame);
    if (!m_pDelayKnob)
        m_pDelayKnob = makeOwned<CVlKnobView>(m_pFrame);
    if (!m_pPane)
        m_pPane = makeOwned<CSpkEq>(m_pFrame, m_pHost);
    // The managed list is rebuilt on every call. The fader strip comes first, which GetGroupSize
    // relies on when there is no fader strip.
    RemSubviews(false, 0);
    m_vControls.clear();
    for (CViewGroup* p : std::initializer_list<CViewGroup*>{
             m_pFaderStrip, m_pHeader, m_pSourceStrips, m_pSourceButtons, m_pModeButtons, m_pOutputButtons,
             m_pFoldDownButtons, m_pSpeakerButtons, m_pFunctionButtons, m_pDelayKnob, m_pPane})
        m_vControls.push_back({nullptr, SharedPointer<CViewGroup>(p), CPoint(0, 0), true, true});
    m_nControls = static_cast<uint32_t>(m_vControls.size());

    // -1 makes Group return null when the profile lacks a source or fold-down list for this
    // monitor.
    m_nSourceListId = m_nFoldDownListId = -1;
    uint32_t n = 0;
    GROUP_DEF** ppList = g->GetGroupList(&n);
    // Only lists with this monitor's number are taken; a later match replaces an earlier one.
    for (uint32_t i = 0; ppList && i < n; ++i) {
        if (ppList[i]->num != m_nMonitorNum)
            continue;
        if (ppList[i]->type == GROUP_TYPE_SOURCES)
            m_nSourceListId = static_cast<int32_t>(ppList[i]->grID);
        else if (ppList[i]->type == GROUP_TYPE_FOLDDOWNS)
            m_nFoldDownListId = static_cast<int32_t>(ppList[i]->grID);
    }
    const int32_t nSet = ActiveSetOf(pMon);
    const GROUP_DEF* pSet = Group(nSet);
    // The fader strip gets one channel per element of the active output set, or none when no set
    // is active.
    InitStrip(pSet ? pSet->numElems : 0);
    // Meters are set up after the lay-out, for the same active set.
    InitPpm(nSet);
    return true;
}

// --- Lay-out --------------------------------------------------------------------------------

void CMonStrip::StyleButtons(CButArr* pArr, CFontRef pFont, const CColor& color)
{
    pArr->SetVlColor(m_pHost->GetColor(kVlColControl));
    pArr->SetFont(-1, pFont, 0, 0, color);
}

void CMonStrip::SetButtonTip(CButArr* pArr, uint32_t i, uint32_t nIndex, const char* pText)
{
    IVlParams* p = Params();
    if (CVlButton* b = pArr->GetButton(i); b && p)
        b->setTooltipInfo(p->GetParamLabel(nIndex).c_str(), pText);
}

double CMonStrip::LayoutSources(const CVlBitmaps& bm, double h)
{
    // With no source list, s is 0 and the grid is empty.
    const GROUP_DEF* pSrc = Group(m_nSourceListId);
    const uint32_t s = pSrc ? pSrc->numElems : 0;
    m_pSourceButtons->Initialize(CPoint(0, 0), kStripGap, s, kSourceRows, kTagSource, bm.m_pBtnMonList, this,
                                 true);
    m_pSourceButtons->SetTitle("Sources");
    StyleButtons(m_pSourceButtons, kNormalFontSmaller, m_pHost->GetColor(kVlColButtonText));
    SetObjectPosition(m_pSourceButtons.get(), CPoint(3, h));
    double w = GroupWidth(m_pSourceButtons);

    float fMix = 0.0f;
    // Mix strips are shown only when the show-mix parameter reads at least 0.5 and there is at
    // least one source.
    m_bMixShown = ReadParam(BoundIndex(kShowMix), fMix) && fMix >= 0.5f && s > 0;
    std::vector<uint32_t> vCounts(s);
    // Each source's channel count is the element count of the group it feeds from, and 0 when it
    // has none.
    for (uint32_t i = 0; i < s; ++i)
        vCounts[i] = SourceChannels(pSrc->elems[i]);
    // If the strips are not wanted or fail to initialise, they are terminated and the flag is
    // cleared. Everything below then sees one consistent state.
    if (!m_bMixShown || !m_pSourceStrips->Initialize(
                            CPoint(0, 0), this, kFaderLength, bm.m_pKnob, s, vCounts.data(), bm.m_pPpmOn,
                            bm.m_pPpmOff, bm.m_pBtnRed15x14, bm.m_pBtnYellow16, bm.m_pBarKnob8x18)) {
        m_bMixShown = false;
        m_pSourceStrips->Terminate();
    }
    if (m_bMixShown)
        m_pSourceStrips->SetVlColor(m_pHost->GetColor(kVlColPaneBackground),
                                    m_pHost->GetColor(kVlColPaneControl), m_pHost->GetColor(kVlColPaneField),
                                    m_pHost->GetColor(kVlColMenuText), m_pHost->GetColor(kVlColLabelText),
                                    m_pHost->GetColor(kVlColPaneControl));
    for (uint32_t i = 0; i < s; ++i) {
        const GROUP_ELEM& e = pSrc->elems[i];
        // Each source button's tag is its element's active-parameter index combined with
        // kTagIndex. ShowLabelsAndValues recovers the index with kIndexMask.
        m_pSourceButtons->SetButtonTag(i, static_cast<int32_t>(e.aParIdx[ELEM_PAR_ACTIVE] | kTagIndex));
        if (m_bMixShown)
            LayoutMixStrip(i, e);
    }
    if (m_bMixShown) {
        // The mix strips sit 6 to the right of the source buttons.
        SetObjectPosition(m_pSourceStrips.get(), CPoint(w + 6, h));
        const double dMix = GroupWidth(m_pSourceStrips);
        if (dMix > 0)
            w += dMix + 3;
    }
    // The width of the left column; InitStrip uses it as the x offset of everything to its right.
    return w;
}

void CMonStrip::LayoutMixStrip(uint32_t i, const GROUP_ELEM& e)
{
    IVlParams* p = Params();
    CVlStrip* pStrip = m_pSourceStrips->GetStrip(i);
    CButArr* pButtons = m_pSourceStrips->GetButtons(i);
    if (!p || !pStrip || !pButtons)
        return;
    const uint32_t A = e.aParIdx[ELEM_PAR_ACTIVE], L = e.aParIdx[ELEM_PAR_LEVEL],
                   S = e.aParIdx[ELEM_PAR_SOLO], P = e.aParIdx[ELEM_PAR_PAN];
    PARAM_DEF level, pan;
    const bool bLevel = p->GetParamDef(L, &level) == PR_DONE;
    float f = 0.0f;
    if (bLevel) {
        pStrip->SetGainTooltip(Narrow(level.name).c_str(), Narrow(level.unit).c_str());
        ApplyFaderDef(pStrip, level, true);
        if (ReadParam(L, f))
            pStrip->SetGain(f, 0, true);
    }
    const bool bPan = p->GetParamDef(P, &pan) == PR_DONE;
    // Pan limits fall back to the level's limits when the pan definition can't be read. The
    // condition below uses the level values only when the level definition was read.
    const float lo = bPan ? pan.min : level.min, hi = bPan ? pan.max : level.max;
    if ((bPan || bLevel) && lo < hi)
        pStrip->SetPanLim(lo, hi, 0.1f / (hi - lo), 0, lo, hi);
    if (bPan && ReadParam(P, f)) {
        pStrip->SetPan(f, true);
        pStrip->SetPanAvail(Available(P, 0));
    }

    float fActive = 0.0f, fSolo = 0.0f;
    if (ReadParam(A, fActive))
        pButtons->SetButtonVal(0, fActive <= 0.5f ? 1.0f : 0.0f);
    if (ReadParam(S, fSolo))
        pButtons->SetButtonVal(1, fSolo > 0.5f ? 1.0f : 0.0f);
    const bool bActiveAvail = Available(A, 0);
    pButtons->SetButtonAvail(0, bActiveAvail);
    // When Active is unavailable, the whole button pair is disabled, not just the first button.
    pButtons->EnableGroup(bActiveAvail);
    pButtons->SetButtonAvail(1, Available(S, 0));
    SetButtonTip(pButtons, 0, A, "On/Off");
    SetButtonTip(pButtons, 1, S, "On/Off");
    // Each control's tag is its parameter index combined with kTagIndex. kTagConvert is added on
    // the level fader and the Active button, and the name field gets kTagSourceName plus the
    // source number.
    m_pSourceStrips->SetTags(i, static_cast<int32_t>(L | kTagIndex | kTagConvert),
                             static_cast<int32_t>(L | kTagIndex), kTagSourceName + static_cast<int32_t>(i),
                             static_cast<int32_t>(A | kTagIndex | kTagConvert),
                             static_cast<int32_t>(S | kTagIndex), static_cast<int32_t>(P | kTagIndex), -1);
}

void CMonStrip::LayoutModeButtons(const CVlBitmaps& bm, double h)
{
    // Three mode buttons in two rows.
    m_pModeButtons->Initialize(CPoint(0, 0), kStripGap, 3, 2, kTagMode, bm.m_pBtnMonMode, this, false);
    StyleButtons(m_pModeButtons, kNormalFontSmaller, m_pHost->GetColor(kVlColButtonText));
    // The mode grid takes the height left under the source grid: kHeight - 9 - source grid height.
    // The y position puts its bottom 3 above the strip's bottom.
    const double dHeight = kHeight - 9 - GroupHeight(m_pSourceButtons);
    SetObjectPosition(m_pModeButtons.get(), CPoint(3, h + kHeight - dHeight - 3));
    CRect r;
    m_pModeButtons->GetGroupSize(r);
    // The grid is stretched to that height whatever its buttons need.
    r.bottom = r.top + dHeight;
    m_pModeButtons->SetGroupSize(r);
}

void CMonStrip::InitStrip(uint32_t n)
{
    IVlParams* p = Params();
    IVlGroups* g = Groups();
    if (!m_pFaderStrip || !m_pHost || !m_pSourceButtons || !m_pModeButtons || !m_pHost->GetVlProfMan() ||
        !p || !g)
        return;
    const CVlBitmaps& bm = m_pHost->Bitmaps();
    CRect hdr;
    m_pHeader->GetGroupSize(hdr);
    // Every child except the header is placed below the header's height h.
    const double h = hdr.getHeight();

    // 1. This monitor's parameters; delay and equaliser where the unit offers them.
    ResolveBindings(true);
    IVlParams* pUnit = m_pHost->GetVlParams(m_pMonUnit);
    uint32_t nEq = 0;
    // Delay availability comes from the unit's kPidEqAvailable accepting 1.0; the same flag also
    // gates the Eq button.
    m_bDelayAvail = pUnit && pUnit->GetParamIndex(kPidEqAvailable, 0, &nEq) == PR_DONE &&
                    !ParamUnavailable(pUnit->CheckCaps(nEq, 1.0f, 0));

    // 2, 3. Sources, their mix strips and the mode buttons below them.
    double w = LayoutSources(bm, h);
    LayoutModeButtons(bm, h);

    // 4. Delay.
    m_pDelayKnob->Initialize(CPoint(0, 0), this, kTagDelay, bm.m_pDiscKnob22, bm.m_pDiscSel22, nullptr,
                             kStripKnobWidth, bm.m_pBtn17x14);
    m_pDelayKnob->SetVlColor(m_pHost->GetColor(kVlColField), m_pHost->GetColor(kVlColControl),
                             m_pHost->GetColor(kVlColField), m_pHost->GetColor(kVlColMenuText));
    m_pDelayKnob->SetTitle("Delay");
    SetObjectPosition(m_pDelayKnob.get(), CPoint(w + 6, h));
    m_pDelayKnob->SetAvail(m_bDelayAvail);
    // Vertical room the knob takes above the outputs; 0 when the knob is unavailable.
    const double k = m_bDelayAvail ? GroupHeight(m_pDelayKnob) + 3 : 0;
    // Rows available for the lists: 10 below a delay knob, 12 without one.
    const uint32_t R0 = m_bDelayAvail ? 10 : 12;

    // 5. Outputs and fold-downs: below each other while they fit, else side by side.
    const GROUP_DEF* pMon = Group(m_nMonitorId);
    const GROUP_DEF* pFold = Group(m_nFoldDownListId);
    const uint32_t c = pMon ? pMon->numElems : 0;
    const uint32_t e = pFold ? pFold->numElems : 0;
    // One row fewer when the output list is shown, i.e. with at least two outputs.
    const uint32_t R = c < 2 ? R0 : R0 - 1;
    uint32_t a = c, b = e;
    bool bSide = false;
    // Example with R = 9. c = 4, e = 6 gives S = 9 and S / R = 1, so the fold-downs take 3 rows
    // and the outputs 4, stacked. c = 8, e = 12 gives S = 19, so a = 8 and b = 12 side by side.
    if (c + e > R) {
        const uint32_t S = c + (c % 2) + e + (e % 2) - 1;
        if (S / R == 1) {
            b = (e + 1) / 2;
            a = std::min(c, R - b);
        } else if (S >= R) {
            a = std::min(c, R);
            b = std::min(e, 12u);
            bSide = true;
        }
    }
    m_nOutputRows = a;
    m_nFoldDownRows = b;
    m_bSideBySide = bSide;
    // The outputs are laid out in a rows; a equals c except when the lists had to share the rows.
    m_pOutputButtons->Initialize(CPoint(0, 0), kStripGap, c, a, kTagOutput, bm.m_pBtnMonList, this, true);
    m_pOutputButtons->SetTitle("Outputs");
    StyleButtons(m_pOutputButtons, kNormalFontSmaller, m_pHost->GetColor(kVlColButtonText));
    SetObjectPosition(m_pOutputButtons.get(), CPoint(w + 6, h + k + 3));
    // A single output needs no choice, so the list is available only with two or more outputs.
    m_pOutputButtons->SetButtonAvail(-1, c >= 2);
    // The middle column holds the knob and the outputs, whichever is wider.
    double m = m_bDelayAvail ? GroupWidth(m_pDelayKnob) + 3 : 0;
    if (c >= 2)
        m = std::max(m, GroupWidth(m_pOutputButtons) + 3);
    m_pFoldDownButtons->Initialize(CPoint(0, 0), kStripGap, e, b, kTagFoldDown, bm.m_pBtnMonList, this, true);
    m_pFoldDownButtons->SetTitle("Fold down");
    StyleButtons(m_pFoldDownButtons, kNormalFontSmaller, m_pHost->GetColor(kVlColButtonText));
    const double dFoldW = GroupWidth(m_pFoldDownButtons);
    SetObjectPosition(
        m_pFoldDownButtons.get(),
        CPoint(w + 6 + (bSide ? m : 0), h + (bSide ? 3 : kHeight - GroupHeight(m_pFoldDownButtons) - 3)));
    m_pFoldDownButtons->SetButtonAvail(-1, e > 0);
    if (bSide)
        m += dFoldW + 3;
    else if (e > 0 && dFoldW + 3 > m)
        m = dFoldW + 3;  // a hidden output list takes no room

    // 6. Function buttons.
    m_pFunctionButtons->Initialize(
        CPoint(0, 0), kStripGap, 2, kTagFunction,
        std::vector<CBitmap*>{bm.m_pBtnMonDim, bm.m_pBtnMonCut, bm.m_pBtnMonRef, bm.m_pBtnMonEq}, this,
        false);
    StyleButtons(m_pFunctionButtons, kNormalFontVerySmall, VlTextWhiteCColor());
    // The function buttons go right of the middle column, at the header's bottom.
    SetObjectPosition(m_pFunctionButtons.get(), CPoint(w + 6 + m, h));

    // 7. Speakers of the active output set.
    const int32_t nSet = ActiveSetOf(pMon);
    const GROUP_DEF* pSet = Group(nSet);
    const double f = bm.m_pKnob ? bm.m_pKnob->getWidth() : 0;
    // One speaker button per element of the active set, in 3 rows. With no set there are none, and
    // the grid is disabled.
    m_pSpeakerButtons->Initialize(CPoint(0, 0), 1, pSet ? pSet->numElems : 0, 3, kTagSpeaker,
                                  bm.m_pBtnMonSpeaker, this, false);
    StyleButtons(m_pSpeakerButtons, kNormalFontVerySmall, m_pHost->GetColor(kVlColButtonText));
    // For example, w = 100, m = 80 and a knob bitmap 20 wide give x 229; y is 41 below the header.
    SetObjectPosition(m_pSpeakerButtons.get(), CPoint(w + m + f + 29, h + 41));
    if (!pSet)
        m_pSpeakerButtons->SetButtonAvail(-1, false);

    // 8. The fader strip, and the pane at its right.
    const double mw = bm.m_pPpmOn ? bm.m_pPpmOn->getWidth() : 0;
    // Each meter after the first widens the strip by one meter bitmap: w = 100, m = 80, n = 3 and
    // meters 6 wide give 268.
    double W = w + 76 + m + (n > 1 ? (n - 1) * mw : 0);
    // The meters (right of the fader's handle) stay inside the strip, whatever the images.
    if (n > 0)
        W = std::max(W, w + 6 + m + f + 23 + n * mw + 20 + 3);
    // The pane is added only when open and initialised for the active set. Otherwise it is
    // terminated and takes no width.
    if (m_bPaneOpen && m_pPane && m_pPane->Initialize(CPoint(0, 0), nSet)) {
        SetObjectPosition(m_pPane.get(), CPoint(W, h));
        W += GroupWidth(m_pPane);
    } else if (m_pPane)
        m_pPane->Terminate();
    // The fader strip spans the full width W, pane included, and is kHeight tall.
    m_pFaderStrip->Initialize(CRect(0, 0, W, kHeight), this, kFaderLength, bm.m_pKnob, n, bm.m_pPpmOn,
                              bm.m_pPpmOff, nullptr, nullptr, {}, true, nullptr);
    m_pFaderStrip->SetTabCallback(m_pTabCallback);
    m_pFaderStrip->SetTabRef(kTabRow, m_nTabColumn);
    m_pFaderStrip->SetVlColor(m_pHost->GetColor(kVlColBackground), m_pHost->GetColor(kVlColControl),
                              m_pHost->GetColor(kVlColField), m_pHost->GetColor(kVlColMenuText),
                              m_pHost->GetColor(kVlColLabelText), m_pHost->GetColor(kVlColControl));
    // The slider sits at the right edge of the middle column, 41 down.
    m_pFaderStrip->SetSliderPos(CPoint(w + 6 + m, 41), false, CPoint(0, 0));
    m_pFaderStrip->SetChanName(0, pSet && pSet->name ? *pSet->name : std::wstring());
    // Only after the fader strip is initialised, since this sets that strip's limits and value.
    ApplyLevelDef();
    SetObjectPosition(m_pFaderStrip.get(), CPoint(0, h));

    // 9. Texts and values.
    ShowLabelsAndValues(pSet);

    // 10. The name box over the whole strip.
    if (CVlTextEdit* pLabel = m_pHeader->GetLabelField()) {
        // Edits of the monitor name come back to valueChanged under kTagMonName.
        pLabel->setTag(kTagMonName);
        pLabel->setListener(this);
    }
    m_pHeader->SetFrameSize(0);
    m_pHeader->SetLabelText(pMon && pMon->name ? Narrow(pMon->name).c_str() : "");
    m_pHeader->SetLabelEditable(true);
    m_pHeader->Initialize(m_pMonUnit, false);
    SetObjectPosition(m_pHeader.get(), CPoint(0, 0));
    m_pHeader->GetGroupSize(hdr);
    // The header box spans the full width W and the header's own height h.
    CRect box(hdr.left, hdr.top, hdr.left + W, hdr.top + h);
    m_pHeader->SetHeaderSize(box);
    m_pHeader->PlaceViews(false);

    // 11. Function and speaker grids reach at least to the meters' right edge.
    CRect ppm;
    m_pFaderStrip->GetPpmSize(ppm);
    CRect fader;
    m_pFaderStrip->GetGroupSize(fader);
    // The meters' right edge is given relative to the fader strip; adding the strip's left edge
    // puts it in the strip group's coordinates.
    const double dPpmRight = ppm.right + fader.left;
    for (CButArr* pArr : {m_pFunctionButtons.get(), m_pSpeakerButtons.get()}) {
        CRect r;
        pArr->GetGroupSize(r);
        if (r.right < dPpmRight) {
            r.right = dPpmRight;
            pArr->SetGroupSize(r);
        }
    }

    // 12.
    m_GroupRect = CRect(m_GroupRect.getTopLeft(), CPoint(W, kHeight + h));
    ShowGroup(IsVisible());
    // The section lays itself out again, because this strip's size may have changed.
    if (m_pSection)
        m_pSection->PlaceViews(true);
}

void CMonStrip::ApplyLevelDef()
{
    IVlParams* p = Params();
    PARAM_DEF def;
    const uint32_t nLevel = BoundIndex(kShowLevel);
    // Without a readable level definition, the fader keeps its previous limits and value.
    if (!p || p->GetParamDef(nLevel, &def) != PR_DONE)
        return;
    ApplyFaderDef(m_pFaderStrip, def, true);
    float f = 0.0f;
    if (ReadParam(nLevel, f))
        m_pFaderStrip->SetGain(f, 0, true);
    RefreshLevelTooltip();
}

void CMonStrip::RefreshLevelTooltip()
{
    IVlParams* p = Params();
    PARAM_DEF def;
    const uint32_t nLevel = BoundIndex(kShowLevel);
    if (!p || !m_pFaderStrip || p->GetParamDef(nLevel, &def) != PR_DONE)
        return;
    // The tooltip combines the parameter's label with the unit from its definition.
    m_pFaderStrip->SetGainTooltip(p->GetParamLabel(nLevel).c_str(), Narrow(def.unit).c_str());
}

void CMonStrip::ApplyDelayDef()
{
    IVlParams* p = Params();
    const uint32_t nDelay = BoundIndex(kShowDelay);
    // The delay knob shows kDelayDecimals decimals.
    ApplyKnobDef(m_pDelayKnob, p, nDelay, kDelayDecimals);
    ShowKnobParam(m_pDelayKnob, p, nDelay);
}

void CMonStrip::ShowLabelsAndValues(const GROUP_DEF* pSet)
{
    IVlParams* p = Params();
    const CColor text = m_pHost->GetColor(kVlColButtonText);
    float f = 0.0f;

    // Sources.
    const GROUP_DEF* pSrc = Group(m_nSourceListId);
    // Bounded by both the source count and the number of buttons the grid actually has.
    for (uint32_t i = 0; pSrc && i < pSrc->numElems && i < m_pSourceButtons->GetNumButtons(); ++i) {
        // The tag set in LayoutSources holds the active-parameter index beside kTagIndex; the mask
        // strips the flag.
        const uint32_t nIndex = m_pSourceButtons->GetButtonTag(i) & kIndexMask;
        if (ReadParam(nIndex, f)) {
            m_pSourceButtons->SetButtonVal(i, f > 0.5f ? 1.0f : 0.0f);
            // Availability is checked for the value the parameter currently has.
            m_pSourceButtons->SetButtonAvail(static_cast<int32_t>(i), Available(nIndex, f));
        }
        const GROUP_DEF* g = Group(static_cast<int32_t>(pSrc->elems[i].ref));
        const std::wstring sName = g && g->name ? *g->name : std::wstring();
        m_pSourceButtons->SetButtonText(static_cast<int32_t>(i), Narrow(&sName).c_str(), nullptr);
        if (m_bMixShown)
            m_pSourceStrips->SetChanName(i, sName);
    }
    m_pSourceButtons->SetFont(-1, kNormalFontSmaller, 0, 0, text);

    // Mode buttons.
    const bool bSummed = pSrc && pSrc->mode == GROUP_MODE_SUMMED;
    const uint32_t nSumIndex = IndexOf(kPidMonSourcesSummed);
    m_pModeButtons->SetButtonText(0, "Switch", "Sum");
    m_pModeButtons->SetButtonVal(0, bSummed ? 1.0f : 0.0f);
    SetButtonTip(m_pModeButtons, 0, nSumIndex, "On/Off");
    m_pModeButtons->SetButtonText(1, "All", nullptr);
    // "All" is only available in sum mode.
    m_pModeButtons->SetButtonAvail(1, bSummed);
    SetButtonTip(m_pModeButtons, 1, nSumIndex, "Sum all");
    m_pModeButtons->SetButtonText(2, "Exp>>", "Col<<");
    const uint32_t nMix = BoundIndex(kShowMix);
    // Lit when the mix strips are shown, or when the show-mix parameter is on even though the
    // strips could not be built.
    m_pModeButtons->SetButtonVal(2, m_bMixShown || (ReadParam(nMix, f) && f > 0.5f) ? 1.0f : 0.0f);
    SetButtonTip(m_pModeButtons, 2, nMix, "On/Off");
    m_pModeButtons->SetFont(-1, kNormalFontSmaller, 0, 0, text);

    // Delay.
    ApplyDelayDef();
    m_pDelayKnob->SetButtonText("En", nullptr);
    const uint32_t nDelayEn = BoundIndex(kShowDelayEn);
    m_pDelayKnob->SetButton(ReadParam(nDelayEn, f) && f > 0.5f);
    if (CVlButton* pEn = m_pDelayKnob->GetButton(); pEn && p)
        pEn->setTooltipInfo(p->GetParamLabel(nDelayEn).c_str(), "On/Off");
    m_pDelayKnob->SetTitleFont(kNormalFontSmall, 0, kBoldFace, kBlackCColor);
    m_pDelayKnob->SetButtonFont(kNormalFontVerySmall, 0, 0, VlTextWhiteCColor());

    // Outputs and fold-downs: each button writes its element's "Element Active".
    auto showList = [&](CButArr* pArr, const GROUP_DEF* pList) {
        for (uint32_t i = 0; pList && i < pList->numElems && i < pArr->GetNumButtons(); ++i) {
            const uint32_t nIndex = pList->elems[i].aParIdx[ELEM_PAR_ACTIVE];
            pArr->SetButtonTag(i, static_cast<int32_t>(nIndex | kTagIndex));
            if (ReadParam(nIndex, f))
                pArr->SetButtonVal(i, f > 0.5f ? 1.0f : 0.0f);
            const GROUP_DEF* g = Group(static_cast<int32_t>(pList->elems[i].ref));
            pArr->SetButtonText(static_cast<int32_t>(i), g ? Narrow(g->name).c_str() : "", nullptr);
        }
        pArr->SetFont(-1, kNormalFontSmaller, 0, 0, text);
    };
    showList(m_pOutputButtons, Group(m_nMonitorId));
    showList(m_pFoldDownButtons, Group(m_nFoldDownListId));

    ShowSpeakers(pSet);

    // Function buttons.
    const char* apText[] = {"Dim", "Cut", "Ref"};
    // The reference-lock parameter also drives the third function button, "Ref".
    const uint32_t nRef = BoundIndex(kShowRefLock, 2);
    const uint32_t anIndex[] = {BoundIndex(kShowFunction, 0), BoundIndex(kShowFunction, 1), nRef};
    for (uint32_t i = 0; i < 3; ++i) {
        m_pFunctionButtons->SetButtonText(static_cast<int32_t>(i), apText[i], nullptr);
        if (ReadParam(anIndex[i], f))
            m_pFunctionButtons->SetButtonVal(i, f > 0.5f ? 1.0f : 0.0f);
        SetButtonTip(m_pFunctionButtons, i, anIndex[i], "On/Off");
    }
    if (ReadParam(nRef, f))
        ApplyGainLock(f > 0.5f);
    m_pFunctionButtons->SetButtonText(3, "Eq >>", "Eq <<");
    m_pFunctionButtons->SetButtonVal(3, m_bPaneOpen ? 1.0f : 0.0f);
    // The Eq button depends on the same availability flag as the delay knob.
    m_pFunctionButtons->SetButtonAvail(3, m_bDelayAvail);
    if (CVlButton* pEq = m_pFunctionButtons->GetButton(3))
        pEq->setTooltipInfo("Equalizer pane", "On/Off");
    m_pFunctionButtons->SetFont(-1, kNormalFontVerySmall, 0, 0, VlTextWhiteCColor());
}

void CMonStrip::ShowSpeakers(const GROUP_DEF* pSet)
{
    IVlGroups* g = Groups();
    if (!pSet || !g)
        return;
    uint32_t nFormats = 0;
    const CHAN_FRM* pFormats = g->GetFormats(&nFormats);
    const CHAN_FRM* pFormat = nullptr;
    // The first format whose code matches the set's input format is used.
    for (uint32_t i = 0; pFormats && i < nFormats && !pFormat; ++i)
        if (pFormats[i].code == pSet->fmtIn)
            pFormat = &pFormats[i];
    float f = 0.0f;
    for (uint32_t i = 0; i < pSet->numElems && i < m_pSpeakerButtons->GetNumButtons(); ++i) {
        const uint32_t nIndex = pSet->elems[i].aParIdx[ELEM_PAR_ACTIVE];
        m_pSpeakerButtons->SetButtonTag(i, static_cast<int32_t>(nIndex | kTagIndex));
        if (ReadParam(nIndex, f))
            m_pSpeakerButtons->SetButtonVal(i, f > 0.5f ? 1.0f : 0.0f);
        std::string sShort, sLong;
        // Multichannel sets label their speakers 1, 2, 3 and so on. Known formats use their role
        // names, and anything else gets an empty label.
        if (pSet->fmtIn == FORMAT_MULTI)
            sShort = sLong = std::to_string(i + 1);
        else if (pFormat && i < pFormat->chans && pFormat->roles) {
            sShort = CConversions::WString2String(pFormat->roles[i].shortName);
            sLong = CConversions::WString2String(pFormat->roles[i].longName);
        }
        m_pSpeakerButtons->SetButtonText(static_cast<int32_t>(i), sShort.c_str(), nullptr);
        if (CVlButton* b = m_pSpeakerButtons->GetButton(i))
            b->setTooltipInfo(sLong.c_str(), "On/Off");
    }
    // Every speaker button is made available, including those whose parameter could not be read.
    m_pSpeakerButtons->SetButtonAvail(-1, true);
    m_pSpeakerButtons->SetFont(-1, kNormalFontVerySmall, 0, 0, m_pHost->GetColor(kVlColButtonText));
}

// --- Meters ---------------------------------------------------------------------------------

uint32_t CMonStrip::InitPpm(int32_t nSetId)
{
    // A negative id reuses the stored set; a valid one replaces it. Initialize passes -1 when no
    // set is active.
    if (nSetId < 0)
        nSetId = m_nActiveSetId;
    else
        m_nActiveSetId = nSetId;
    IVlParams* p = Params();
    if (!m_pHost || !m_pMonUnit || !m_pHost->GetVlProfMan() || !Groups() || !p)
        return 0;
    const GROUP_DEF* pSet = Group(nSetId);
    const GROUP_DEF* pSrc = Group(m_nSourceListId);
    // Meters needed: one per channel of the active set plus each source's feed channels. A
    // 2-channel set with sources of 2 and 6 channels gives 10.
    size_t T = pSet ? pSet->numElems : 0;
    for (uint32_t i = 0; pSrc && i < pSrc->numElems; ++i)
        T += SourceChannels(pSrc->elems[i]);
    // Cleared before the meter control is checked, so without one the strip has no meters and the
    // result is 0.
    m_vMeters.clear();
    IVlParams* pUnit = m_pHost->GetVlParams(m_pMonUnit);
    IPpmCntl* pPpm = pUnit ? pUnit->GetPpmCntl() : nullptr;
    if (!pPpm)
        return 0;
    m_vMeters.resize(T);
    size_t r = 0;
    // Channel 0 gets a record but its meter channel is not enabled.
    auto add = [&](uint32_t nChannel, bool bOutput) {
        m_vMeters[r++] = METER_REC{nChannel, bOutput};
        if (nChannel != 0)
            pPpm->EnaPpmChan(bOutput, nChannel);
    };
    // The set's channels come first, then the sources in order; PpmChanged reads the records in
    // this same order.
    for (uint32_t j = 0; pSet && j < pSet->numElems && r < T; ++j)
        add(pSet->elems[j].ref, true);
    for (uint32_t i = 0; pSrc && i < pSrc->numElems && r < T; ++i) {
        const GROUP_DEF* pFeed = SourceFeed(pSrc->elems[i]);
        for (uint32_t j = 0; pFeed && j < pFeed->numElems && r < T; ++j)
            add(pFeed->elems[j].ref, pFeed->type == GROUP_TYPE_OUTPUT_SET);
    }
    return static_cast<uint32_t>(T);
}

tVlResult CMonStrip::PpmChanged(CUnitMan* pUnit)
{
    IVlProfMan* pProf = m_pHost ? m_pHost->GetVlProfMan() : nullptr;
    if (!pUnit || !m_pFaderStrip || !pProf)
        return 0x80070005;
    // With the monitor off, no meters, or another unit, nothing is drawn and the call still
    // succeeds.
    if (!pProf->IsMonitorEnabled(VL_PROFILE_MAIN) || m_vMeters.empty() || pUnit != m_pMonUnit)
        return VL_OK;
    size_t r = 0;
    const uint32_t nFader = m_pFaderStrip->GetNumMeters();
    // The fader's meters use the first records; r carries on into the mix strips, matching the
    // order InitPpm used.
    for (uint32_t i = 0; i < nFader && r < m_vMeters.size(); ++i, ++r) {
        const METER_REC& rec = m_vMeters[r];
        // A channel beyond PPM_MAX_CHANNEL leaves that meter as it was.
        if (rec.nChannel > PPM_MAX_CHANNEL)
            continue;
        if (rec.nChannel == 0) {
            // Channel 0 shows the floor values -120 and -128.
            m_pFaderStrip->SetPpm(i, -120.0f, -128.0f);
            continue;
        }
        // The fader's meters always read the output row, and the channel numbers start at 1.
        // Setting keep marks the level as read.
        PPM_LEVEL& e = pUnit->m_aPpm[1][rec.nChannel - 1];
        m_pFaderStrip->SetPpm(i, e.level, e.level2);
        e.keep = true;
    }
    if (!m_bMixShown || !m_pSourceStrips)
        return VL_OK;
    for (uint32_t s = 0; s < m_pSourceStrips->GetNumStrips(); ++s) {
        CVlStrip* pStrip = m_pSourceStrips->GetStrip(s);
        for (uint32_t j = 0; pStrip && j < pStrip->GetNumMeters() && r < m_vMeters.size(); ++j, ++r) {
            const METER_REC& rec = m_vMeters[r];
            if (rec.nChannel == 0 || rec.nChannel > PPM_MAX_CHANNEL) {
                pStrip->SetPpm(j, -120.0f, -128.0f);
                continue;
            }
            // Source meters read the input or output row, as recorded in InitPpm.
            PPM_LEVEL& e = pUnit->m_aPpm[rec.bOutput ? 1 : 0][rec.nChannel - 1];
            pStrip->SetPpm(j, e.level, e.level2);
            e.keep = true;
        }
    }
    return VL_OK;
}

// --- Group, tab order -----------------------------------------------------------------------

void CMonStrip::EnableGroup(bool bEnable)
{
    CViewGroup::EnableGroup(bEnable);
    // After the children: enabling them would undo the lock.
    float f = 0.0f;
    // Without a readable reference lock, the fader's lock is left as the children's enabling set
    // it.
    if (ReadParam(BoundIndex(kShowRefLock, 2), f))
        ApplyGainLock(f > 0.5f);
}

void CMonStrip::ApplyGainLock(bool bReferenceLock)
{
    // A disabled strip keeps its level locked whatever the reference lock says.
    if (m_pFaderStrip)
        m_pFaderStrip->LockGain(!IsEnabled() || bReferenceLock);
}

void CMonStrip::GetGroupSize(CRect& rect)
{
    if (m_pFaderStrip) {
        m_pFaderStrip->GetGroupSize(rect);
        // The header sits above the fader strip, so the top is raised by the header's height.
        rect.top -= GroupHeight(m_pHeader);
    } else if (!m_vControls.empty() && m_vControls[0].group)
        m_vControls[0].group->GetGroupSize(rect);
}

void CMonStrip::PlaceViews(bool /*bForce*/)
{
    // Each managed child is updated at its stored position.
    for (uint32_t i = 0; i < ManagedCount(); ++i)
        UpdSubview(i);
}

uint32_t CMonStrip::SetTabRef(uint32_t nRow, uint32_t nColumn)
{
    // Stored so InitStrip can pass it on to a newly built fader strip.
    m_nTabColumn = nColumn;
    // Returns the fader strip's result, or the column unchanged when there is no fader strip.
    return m_pFaderStrip ? m_pFaderStrip->SetTabRef(nRow, nColumn) : nColumn;
}

bool CMonStrip::GetTabRef(uint32_t& /*nRow*/, uint32_t& /*nColumn*/)
{
    // Returns false without touching the arguments.
    return false;
}

void CMonStrip::SetTabCallback(IVlTabCallback* pCallback)
{
    // Stored so InitStrip can pass it on to a newly built fader strip.
    m_pTabCallback = pCallback;
    if (m_pFaderStrip)
        m_pFaderStrip->SetTabCallback(pCallback);
}

void CMonStrip::SetFocus(uint32_t nRow, uint32_t nColumn, bool bSet)
{
    if (m_pFaderStrip)
        m_pFaderStrip->SetFocus(nRow, nColumn, bSet);
}
