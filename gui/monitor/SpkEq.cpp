// Lay-out, controls and notifications of the speaker equaliser pane; the curves are in
// SpkEq_Plot.cpp.
#include "gui/monitor/SpkEq.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "gui/kit/VlGuiColors.h"
#include "gui/kit/VlParamEdit.h"
#include "gui/model/UnitMan.h"
#include "gui/monitor/MonCommon.h"
#include "gui/section/VlSectionHost.h"
#include "shared/CConversions.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

namespace {

// Width of each knob and the horizontal step between band knobs, which UpdateEqPar spaces at 40 +
// 3.
constexpr double kEqKnobWidth = 40;
// Plot size; MoveView places the plot 503 pixels, this width plus a 3 pixel margin, in from the
// background's right edge.
constexpr double kSpkPlotWidth = 500;
constexpr double kPlotHeight = 322;
constexpr double kTypeLabelWidth = 59;
// Marks "no parameter" for indices and for unresolved binding instances alike.
constexpr uint32_t kNoIndex = ~0u;
// Parameter ids whose change alters a band's frequency response; MonParamChanged redraws that
// band's curve for them.
constexpr uint32_t kEqParamIds[] = {kPidMonEqType, kPidMonEqFrequency, kPidMonEqQ,
                                    kPidMonEqGain, kPidMonEqSlope,     kPidMonEqActive};

bool IsEqParam(uint32_t nId)
{
    for (uint32_t id : kEqParamIds)
        if (id == nId)
            return true;
    return false;
}

}  // namespace

CSpkEq::CSpkEq(CFrame* pFrame, IVlSectionHost* pHost) : CMonPanel(pFrame, pHost), m_binds(Bindings())
{
    // Bindings are resolved before the unit is known, so every lookup already yields kNoIndex
    // until a set is initialised.
    ResolveBindings();
    m_pMonUnit = m_pHost ? m_pHost->GetMonUnitMan() : nullptr;
    if (!m_pMonUnit || !Params() || !Groups())
        return;
    for (uint32_t s = 0; s < kNumCurves; ++s)
        m_aColors[s] = CurveColor(s);
    // List images exist only for user slots, so image i belongs to slot i + kFirstUserSlot;
    // GetListImage and UpdateEqList rely on this offset.
    for (uint32_t s = kFirstUserSlot; s < kNumCurves; ++s)
        m_vListImages.push_back(CVlBitmaps::CreateStdButton(pFrame, CVlBitmaps::kShapeRoundRect, 36, 16,
                                                            ListOffColor(s), m_aColors[s], 2.0f, false));
    SetSampleRate(UnitSampleRate());
}

double CSpkEq::UnitSampleRate() const
{
    // Falls back to 48000 when there is no unit or the sample rate parameter cannot be read;
    // otherwise the stored value is converted by IndexToSr.
    IVlParams* pUnit = m_pHost && m_pMonUnit ? m_pHost->GetVlParams(m_pMonUnit) : nullptr;
    uint32_t nIndex = 0;
    float f = 0.0f;
    if (pUnit && pUnit->GetParamIndex(kPidSampleRate, 0, &nIndex) == PR_DONE &&
        pUnit->GetParam(nIndex, &f, nullptr) == PR_DONE)
        return IndexToSr(f);
    return 48000.0;
}

void CSpkEq::SetMonUnit(CUnitMan* pUnit)
{
    // A null unit or the unit already held is ignored, and the plot is only recalculated when the
    // new unit's sample rate differs.
    if (!pUnit || pUnit == m_pMonUnit)
        return;
    m_pMonUnit = pUnit;
    const double dRate = UnitSampleRate();
    if (dRate == m_dSampleRate)
        return;
    SetSampleRate(dRate);
    if (m_pPlot)
        UpdateFiltPlot(-1, true);
}

CSpkEq::~CSpkEq()
{
    Terminate();
}

void CSpkEq::Terminate()
{
    // Drops every child and view reference; Initialize recreates the missing ones lazily, and
    // RebuildChildList sees an empty list and fills it again.
    RemSubviews(false, 0);
    m_vControls.clear();
    m_nControls = 0;
    m_pBack = nullptr;
    m_pPlot = nullptr;
    m_pGenButtons = m_pSpeakers = m_pCtlButtons = m_pEqList = m_pOnButton = nullptr;
    m_pTypeMenu = nullptr;
    m_pDelayKnob = nullptr;
    for (auto& p : m_apKnobs)
        p = nullptr;
}

IVlParams* CSpkEq::Params() const
{
    return ProfParams();
}

IVlGroups* CSpkEq::Groups() const
{
    return ProfGroups();
}

GROUP_DEF* CSpkEq::Set() const
{
    IVlGroups* g = Groups();
    // A negative set id means no set and yields null without asking the groups.
    return g && m_nSetId >= 0 ? g->GetGroup(static_cast<uint32_t>(m_nSetId), nullptr) : nullptr;
}

uint32_t CSpkEq::SlotChannel(uint32_t nSlot) const
{
    // Packs the band channel as the set's channel, the slot in bits 10–15 and the speaker in bits
    // 0–9. Example: slot 3, speaker 2 gives SetChannel() | 3072 | 2.
    return SetChannel() | ((nSlot & 0x3F) << 10) | (static_cast<uint32_t>(m_nSpeaker) & 0x3FF);
}

uint32_t CSpkEq::IndexOf(uint32_t nId, uint32_t nChannel) const
{
    IVlParams* p = Params();
    uint32_t i = 0;
    return p && p->GetParamIndex(nId, nChannel, &i) == PR_DONE ? i : kNoIndex;
}

bool CSpkEq::Available(uint32_t nIndex) const
{
    IVlParams* p = Params();
    float f = 0.0f;
    // kNoIndex or missing parameters count as unavailable; otherwise the capabilities are checked
    // against the parameter's current value.
    if (!p || nIndex == kNoIndex)
        return false;
    p->GetParam(nIndex, &f, nullptr);
    return !ParamUnavailable(p->CheckCaps(nIndex, f, 0));
}

CBitmap* CSpkEq::GetListImage(uint32_t nIndex) const
{
    return nIndex < m_vListImages.size() ? m_vListImages[nIndex].get() : nullptr;
}

uint32_t CSpkEq::UserEqCount() const
{
    IVlGroups* g = Groups();
    if (!g || m_nSetId < 0 || m_nSpeaker < 0)
        return 0;
    bool b0 = false, b1 = false;
    const uint32_t n =
        g->GetXpointCount(static_cast<uint32_t>(m_nSetId), static_cast<uint32_t>(m_nSpeaker), &b0, &b1);
    // Bass-management crosspoints are not user equalisers and are subtracted. Example: 5
    // crosspoints with one flag set give 4; a count that would go negative is clamped to 0.
    const uint32_t nBm = (b0 ? 1u : 0u) + (b1 ? 1u : 0u);
    return n > nBm ? n - nBm : 0;
}

bool CSpkEq::Initialize(const CPoint& p, int32_t nSetId)
{
    const int32_t nPrevSet = m_nSetId;
    // The new set id is stored before validation, so a failed call still leaves the pane pointing
    // at nSetId.
    m_nSetId = nSetId;
    IVlGroups* pGroups = Groups();
    GROUP_DEF* pSet = Set();
    if (!pGroups || !Params() || !pSet || pSet->type != GROUP_TYPE_OUTPUT_SET || !m_pFrame)
        return false;
    const CVlBitmaps& bm = m_pHost->Bitmaps();

    if (!m_pBack)
        m_pBack = makeOwned<CVlBack>(CRect(0, 0, 0, kHeight), 2, true);
    if (!m_pPlot)
        m_pPlot = makeOwned<CVlEqPlot>(CRect(0, 0, kSpkPlotWidth, kPlotHeight), m_pFrame, kNumCurves);
    for (SharedPointer<CButArr>* pp :
         {&m_pGenButtons, &m_pSpeakers, &m_pCtlButtons, &m_pEqList, &m_pOnButton})
        if (!*pp)
            *pp = makeOwned<CButArr>(m_pFrame);
    if (!m_pTypeMenu)
        m_pTypeMenu = makeOwned<CMenuArr>(m_pFrame);
    if (!m_pDelayKnob)
        m_pDelayKnob = makeOwned<CVlKnobView>(m_pFrame);
    for (auto& pKnob : m_apKnobs)
        if (!pKnob)
            pKnob = makeOwned<CVlKnobView>(m_pFrame);
    // Runs after the lazy creation above, because it captures the child pointers into the control
    // list.
    RebuildChildList();

    m_pBack->SetColor(m_pHost->GetColor(kVlColPaneBackground), -1);
    m_pPlot->SetScale(10.0f, 20000.0f, -20.0f, 20.0f, 7);
    m_pPlot->SetColor(m_pHost->GetColor(kVlColPlot), m_aColors.data(), kNumCurves);

    if (m_pGenButtons->Initialize(CPoint(0, 0), 2, 2, 1, kTagAllEq, bm.m_pBtnEqGeneral, this, false)) {
        StyleButtons(m_pGenButtons);
        m_pGenButtons->SetButtonText(0, "Eq", nullptr);
        m_pGenButtons->SetButtonText(1, "BMngt", nullptr);
    }
    SetupSpeakerList();

    // A different set clears the speaker and band selection. If the set has elements and the
    // remaining speaker is out of range, speaker 0 is selected with no band. Example: 4 speakers
    // and speaker 5 held gives speaker 0.
    if (nSetId != nPrevSet)
        m_nSpeaker = m_nSlot = -1;
    if (pSet->numElems == 0)
        m_nSpeaker = m_nSlot = -1;
    else if (m_nSpeaker < 0 || static_cast<uint32_t>(m_nSpeaker) >= pSet->numElems) {
        m_nSpeaker = 0;
        m_nSlot = -1;
    }
    for (uint32_t i = 0; i < m_pSpeakers->GetNumButtons(); ++i)
        m_pSpeakers->SetButtonVal(i, static_cast<int32_t>(i) == m_nSpeaker ? 1.0f : 0.0f);

    const double dSpkW = GroupWidth(m_pSpeakers);
    if (m_pCtlButtons->Initialize(CPoint(dSpkW + 6, 0), 2, 4, 2, kTagAddEq, bm.m_pBtnEqControl, this, true)) {
        m_pCtlButtons->SetTitle("Eq. control");
        StyleButtons(m_pCtlButtons);
        const char* apText[] = {"Add eq.", "Copy all", "Remove eq.", "Paste all"};
        for (int32_t i = 0; i < 4; ++i)
            m_pCtlButtons->SetButtonText(i, apText[i], nullptr);
        m_pCtlButtons->SetButtonAvail(kTagRemoveEq - kTagAddEq, false);
        m_pCtlButtons->SetButtonAvail(kTagPasteAll - kTagAddEq, !m_vCopy.empty());
    }
    SetupKnobView(m_pDelayKnob, CPoint(dSpkW + 9 + GroupWidth(m_pCtlButtons), 0), kTagDelay, "Delay");

    if (nSetId != nPrevSet)
        m_nSlot = -1;
    // Bindings are resolved again now that the speaker is settled, because the Update calls below
    // look up parameter indices through them.
    ResolveBindings();
    UpdateEqGen();
    UpdateDlyKnob();
    UpdateEqList();

    // Background and group rectangle share a width of the speaker list plus 675, at the fixed pane
    // height.
    m_pBack->setViewSize(CRect(m_pBack->getViewSize().getTopLeft(), CPoint(dSpkW + 675, kHeight)), true);
    m_GroupRect = CRect(m_GroupRect.getTopLeft(), CPoint(dSpkW + 675, kHeight));
    MoveView(p);
    UpdateFiltPlot(-1, false);
    return true;
}

void CSpkEq::RebuildChildList()
{
    // The list is always 12 entries; once it has them it is not rebuilt, so entries keep pointing
    // at the same children until Terminate clears it.
    if (m_vControls.size() == 12)
        return;
    m_vControls.resize(12);
    m_nControls = 12;
    m_vControls[0] = VIEW_CONTROL{m_pBack, nullptr, CPoint(0, 0), false, true};
    m_vControls[1] = VIEW_CONTROL{m_pPlot, nullptr, CPoint(0, 0), false, true};
    CViewGroup* apGroups[] = {m_pGenButtons, m_pSpeakers, m_pDelayKnob, m_pCtlButtons, m_pEqList,
                              m_pOnButton,   m_pTypeMenu, m_apKnobs[0], m_apKnobs[1],  m_apKnobs[2]};
    // The ten grouped children follow the background and the plot, at indices 2 to 11.
    for (uint32_t i = 0; i < 10; ++i)
        m_vControls[2 + i] = VIEW_CONTROL{nullptr, apGroups[i], CPoint(0, 0), true, true};
}

void CSpkEq::StyleButtons(CButArr* pArr)
{
    pArr->SetVlColor(m_pHost->GetColor(kVlColPaneControl));
    pArr->SetFont(-1, kNormalFontVerySmall, 0, 0, m_pHost->GetColor(kVlColButtonText));
}

void CSpkEq::SetupKnobView(CVlKnobView* pKnob, const CPoint& at, int32_t nTag, const char* pTitle)
{
    const CVlBitmaps& bm = m_pHost->Bitmaps();
    // The knob view keeps its children's offsets: start again from its own origin.
    pKnob->Terminate();
    if (!pKnob->Initialize(at, this, nTag, bm.m_pDiscKnob22, bm.m_pDiscSel22, nullptr, kEqKnobWidth, nullptr))
        return;
    pKnob->SetVlColor(m_pHost->GetColor(kVlColPaneField), m_pHost->GetColor(kVlColPaneControl),
                      m_pHost->GetColor(kVlColPaneField), m_pHost->GetColor(kVlColMenuText));
    pKnob->SetTitle(pTitle);
}

void CSpkEq::SetupSpeakerList()
{
    GROUP_DEF* pSet = Set();
    IVlGroups* g = Groups();
    if (!pSet || !g)
        return;
    const CVlBitmaps& bm = m_pHost->Bitmaps();
    const double y = GroupHeight(m_pGenButtons) + 6;
    // One button per element of the set; the list sits below the general buttons with a 6 pixel
    // gap.
    if (!m_pSpeakers->Initialize(CPoint(0, y), 2, pSet->numElems, 8, kTagSpeaker, bm.m_pBtnSpeakerList, this,
                                 true))
        return;
    m_pSpeakers->SetTitle("Speaker");
    StyleButtons(m_pSpeakers);
    uint32_t nFormats = 0;
    const CHAN_FRM* pFormats = g->GetFormats(&nFormats);
    const CHAN_FRM* pFormat = nullptr;
    for (uint32_t i = 0; pFormats && i < nFormats; ++i)
        if (pFormats[i].code == pSet->fmtIn)
            pFormat = &pFormats[i];
    for (uint32_t i = 0; i < pSet->numElems; ++i) {
        std::string sText;
        // Multichannel sets get numbered labels; otherwise a label comes from the format's role
        // names, and elements beyond the format's channel count get an empty label.
        if (pFormat && pFormat->code == FORMAT_MULTI) {
            char ac[32];
            std::snprintf(ac, sizeof(ac), "Channel %u", i + 1);
            sText = ac;
        } else if (pFormat && pFormat->roles && i < pFormat->chans)
            sText = CConversions::WString2String(pFormat->roles[i].longName);
        m_pSpeakers->SetButtonText(static_cast<int32_t>(i), sText.c_str(), nullptr);
    }
}

void CSpkEq::MoveView(const CPoint& p)
{
    m_Offset = p;
    CRect back;
    GetGroupSize(back);
    // Every entry starts at p, and only the plot (entry 1) is then moved to the right edge, 3
    // pixels down. Example: background width 800 and p = (10, 20) give (307, 23).
    for (uint32_t i = 0; i < ManagedCount(); ++i)
        m_vControls[i].position = p;
    if (ManagedCount() > 1)
        m_vControls[1].position = CPoint(back.getWidth() + p.x - 503, p.y + 3);
    MoveTo(m_GroupRect.getTopLeft());
}

void CSpkEq::UpdateEqGen()
{
    IVlParams* p = Params();
    if (!m_pGenButtons || !p || m_pGenButtons->GetNumButtons() < 2)
        return;
    // ShownIndex slot 0 is the all-equalisers switch and slot 1 is bass management, matching the
    // nSlot values of the two kShowGeneral rows.
    const uint32_t aIndex[] = {ShownIndex(kShowGeneral, 0), ShownIndex(kShowGeneral, 1)};
    for (uint32_t i = 0; i < 2; ++i) {
        float f = 0.0f;
        // The button value only changes when the parameter can be read, but availability is always
        // updated and reads false for kNoIndex.
        if (aIndex[i] != kNoIndex && p->GetParam(aIndex[i], &f, nullptr) == PR_DONE)
            m_pGenButtons->SetButtonVal(i, f > 0.5f ? 1.0f : 0.0f);
        m_pGenButtons->SetButtonAvail(static_cast<int32_t>(i), Available(aIndex[i]));
    }
}

void CSpkEq::UpdateDlyKnob()
{
    IVlParams* p = Params();
    // The delay belongs to a speaker, so nothing is updated until one is selected.
    if (!m_pDelayKnob || !p || m_nSpeaker < 0)
        return;
    const uint32_t nIndex = ShownIndex(kShowDelay);
    if (nIndex == kNoIndex)
        return;
    m_pDelayKnob->SetAvail(Available(nIndex));
    PARAM_DEF def;
    if (p->GetParamDef(nIndex, &def) == PR_DONE)
        ApplyKnobDef(m_pDelayKnob, p, nIndex, StepDecimals(def.step));
    ShowKnobParam(m_pDelayKnob, p, nIndex);
    RefreshKnobTooltip(m_pDelayKnob, p, nIndex, m_pFrame);
}

void CSpkEq::UpdateEqList()
{
    if (!m_pEqList || !m_pSpeakers || !m_pCtlButtons || !m_pBack || !Groups())
        return;
    // The list shows at most as many buttons as there are list images, even when more user
    // equalisers exist.
    const uint32_t n = std::min<uint32_t>(UserEqCount(), static_cast<uint32_t>(m_vListImages.size()));
    std::vector<CBitmap*> vImages;
    for (uint32_t i = 0; i < n; ++i)
        vImages.push_back(m_vListImages[i]);
    const CPoint at(GroupWidth(m_pSpeakers) + 6, GroupHeight(m_pCtlButtons) + 6);
    // With no equalisers the list is still initialised, with zero buttons, so its title and size
    // stay defined.
    if (vImages.empty())
        m_pEqList->Initialize(at, 2, 0, 4, kTagEqList,
                              m_vListImages.empty() ? nullptr : m_vListImages[0].get(), this, true);
    else
        m_pEqList->Initialize(at, 2, 4, kTagEqList, vImages, this, true);
    // Resolving again updates the equaliser list's tag count to the new button count, which
    // valueChanged needs to map list tags to rows.
    ResolveBindings();
    m_pEqList->SetTitle("Select");
    m_pEqList->SetVlColor(m_pHost->GetColor(kVlColPaneControl));
    m_pEqList->SetFont(-1, kNormalFontVerySmall, 0, 0, m_pHost->GetColor(kVlColButtonText));
    for (uint32_t i = 0; i < n; ++i) {
        char ac[16];
        std::snprintf(ac, sizeof(ac), "Eq %u", i + 1);
        m_pEqList->SetButtonText(static_cast<int32_t>(i), ac, nullptr);
        // Button i is lit exactly when the selected slot is i + kFirstUserSlot.
        m_pEqList->SetButtonVal(i, static_cast<int32_t>(i + kFirstUserSlot) == m_nSlot ? 1.0f : 0.0f);
    }
    MoveView(m_Offset);
    // The list's height has just changed, and UpdateEqPar places the band controls below it.
    UpdateEqPar();
    setDirty(true);
}

void CSpkEq::UpdateEqPar()
{
    const CVlBitmaps& bm = m_pHost->Bitmaps();
    if (m_nSlot >= 0 && m_nSpeaker >= 0 && m_pTypeMenu && m_pOnButton) {
        const double x0 = GroupWidth(m_pSpeakers) + 6;
        // The band controls stack below the list: the type menu first, then the active button and
        // the three knobs on one row 3 pixels lower.
        const double y0 = GroupHeight(m_pCtlButtons) + 9 + GroupHeight(m_pEqList);
        if (m_pTypeMenu->Initialize(CPoint(x0, y0), 3, 1, 1, kTagType, bm.m_pMenu84, bm.m_pMenuSel84,
                                    bm.m_pMenuField, this, false, kTypeLabelWidth)) {
            m_pTypeMenu->SetVlColor(m_pHost->GetColor(kVlColPaneControl), m_pHost->GetColor(kVlColPaneField));
            m_pTypeMenu->SetFont(-1, kNormalFontSmaller, kBoldFace, m_pHost->GetColor(kVlColLabelText),
                                 m_pHost->GetColor(kVlColMenuText));
            m_pTypeMenu->SetMenuText(0, "Eq Type");
            UpdateMenus(-1);
            m_pTypeMenu->SetMenuAvail(-1, true);
        }
        const double y1 = y0 + GroupHeight(m_pTypeMenu) + 3;
        if (m_pOnButton->Initialize(CPoint(x0, y1), 2, 1, 1, kTagActive, bm.m_pBtnGreen30x15, this, false)) {
            StyleButtons(m_pOnButton);
            float f = 0.0f;
            IVlParams* p = Params();
            const uint32_t nIndex = ShownIndex(kShowActive);
            m_pOnButton->SetButtonVal(
                0, p && nIndex != kNoIndex && p->GetParam(nIndex, &f, nullptr) == PR_DONE && f > 0.5f ? 1.0f
                                                                                                      : 0.0f);
            m_pOnButton->SetButtonText(0, "Act", nullptr);
        }
        const char* apTitle[] = {"Freq", "Gain", "Q"};
        const int32_t aTag[] = {kTagFreq, kTagGain, kTagQ};
        double x = x0 + GroupWidth(m_pOnButton) + 3;
        for (uint32_t k = 0; k < 3; ++k, x += kEqKnobWidth + 3)
            SetupKnobView(m_apKnobs[k], CPoint(x, y1), aTag[k], apTitle[k]);
        UpdateKnob(-1);
        if (m_pCtlButtons)
            m_pCtlButtons->SetButtonAvail(kTagRemoveEq - kTagAddEq, true);
    } else {
        if (m_pTypeMenu)
            m_pTypeMenu->Terminate();
        for (auto& pKnob : m_apKnobs)
            if (pKnob)
                pKnob->Terminate();
        if (m_pOnButton)
            m_pOnButton->Terminate(true);
        if (m_pCtlButtons)
            m_pCtlButtons->SetButtonAvail(kTagRemoveEq - kTagAddEq, false);
    }
    MoveView(m_Offset);
    ShowGroup(IsVisible());
    setDirty(true);
}

void CSpkEq::UpdateMenus(int32_t nIndex)
{
    // Only the single type menu exists, so only index 0 or -1 (all menus) does anything.
    if (nIndex >= 1 || !m_pTypeMenu)
        return;
    CVlOptionMenu* pMenu = m_pTypeMenu->GetMenu(0);
    if (!pMenu)
        return;
    // The menu is emptied before the checks, so it is left blank when no band or type parameter
    // exists.
    pMenu->removeAllEntry();
    IVlParams* p = Params();
    if (!p || m_nSpeaker < 0 || m_nSlot < 0)
        return;
    const uint32_t i = ShownIndex(kShowType);
    PARAM_DEF def;
    float f = -1.0f;
    if (i == kNoIndex || p->GetParamDef(i, &def) != PR_DONE)
        return;
    p->GetParam(i, &f, nullptr);
    const int32_t nSel = FillEnumMenu(pMenu, p, i, def, f);
    pMenu->setMin(0);
    // With no entries the max is clamped to 0 rather than -1.
    pMenu->setMax(static_cast<float>(std::max(0, pMenu->getNbEntries() - 1)));
    pMenu->setValue(static_cast<float>(nSel));
    pMenu->setDirty(true);
}

void CSpkEq::UpdateKnob(int32_t nKnob)
{
    IVlParams* p = Params();
    if (!p || m_nSlot < 0 || m_nSpeaker < 0)
        return;
    const uint32_t ch = SlotChannel(static_cast<uint32_t>(m_nSlot));
    for (int32_t k = 0; k < 3; ++k) {
        CVlKnobView* pKnob = m_apKnobs[static_cast<uint32_t>(k)];
        if ((nKnob >= 0 && k != nKnob) || !pKnob)
            continue;
        auto accepted = [&](uint32_t id, uint32_t& nIndex) {
            PARAM_DEF def;
            nIndex = IndexOf(id, ch);
            // Availability is checked against the parameter's default value, not its current
            // value.
            return nIndex != kNoIndex && p->GetParamDef(nIndex, &def) == PR_DONE &&
                   !ParamUnavailable(p->CheckCaps(nIndex, def.def, 0));
        };
        static constexpr uint32_t aId[] = {kPidMonEqFrequency, kPidMonEqGain, kPidMonEqQ};
        static constexpr int32_t aTag[] = {kTagFreq, kTagGain, kTagQ};
        static const char* const apTitle[] = {"Freq", "Gain", "Q"};
        uint32_t nIndex = kNoIndex;
        int32_t nTag = aTag[k];
        const char* pTitle = apTitle[k];
        if (!accepted(aId[k], nIndex)) {
            // Knob 1 falls back to the slope parameter when gain is unavailable, taking the slope
            // tag and title. For frequency and Q there is no fallback, and the knob is disabled.
            if (k == 1 && accepted(kPidMonEqSlope, nIndex)) {
                nTag = kTagSlope;
                pTitle = "Slope";
            } else {
                pKnob->SetAvail(false);
                continue;
            }
        }
        PARAM_DEF def;
        p->GetParamDef(nIndex, &def);
        ApplyKnobDef(pKnob, p, nIndex, StepDecimals(def.step));
        ShowKnobParam(pKnob, p, nIndex);
        pKnob->SetTitle(pTitle);
        pKnob->SetTag(nTag);
        pKnob->SetAvail(true);
    }
}

void CSpkEq::SelectSlot(int32_t nSlot)
{
    // Only the previously selected list button is switched off. The new slot's button is not lit
    // here; callers that need it lit do so themselves.
    if (m_pEqList && m_nSlot >= static_cast<int32_t>(kFirstUserSlot)) {
        const auto i = static_cast<uint32_t>(m_nSlot) - kFirstUserSlot;
        if (i < m_pEqList->GetNumButtons())
            m_pEqList->SetButtonVal(i, 0.0f);
    }
    m_nSlot = nSlot;
    ResolveBindings();
}

std::span<const VL_BINDING> CSpkEq::Bindings()
{
    // clang-format off
    // The speaker and equaliser rows take as many tags as their lists have buttons.
    static constexpr VL_BINDING kRows[] = {
        {.nTag = kTagSpeaker, .eInst = kBindInstNone, .eDir = kBindToUnit, .nShow = kActSpeaker},
        {.nTag = kTagEqList, .eInst = kBindInstNone, .eDir = kBindToUnit, .nShow = kActSelectEq},
        {.nTag = kTagAddEq, .nTags = 1, .eInst = kBindInstNone, .eDir = kBindToUnit, .nShow = kActAddEq},
        {.nTag = kTagCopyAll, .nTags = 1, .eInst = kBindInstNone, .eDir = kBindToUnit, .nShow = kActCopyAll},
        {.nTag = kTagRemoveEq, .nTags = 1, .eInst = kBindInstNone, .eDir = kBindToUnit, .nShow = kActRemoveEq},
        {.nTag = kTagPasteAll, .nTags = 1, .eInst = kBindInstNone, .eDir = kBindToUnit, .nShow = kActPasteAll},
        {.nTag = kTagAllEq, .nTags = 1, .id = kPidMonAllEqActive, .eInst = kBindInstStrip, .nInstance = kInstSet, .nShow = kShowGeneral},
        {.nTag = kTagBassMngt, .nTags = 1, .id = kPidMonGroupBassMngtActive, .eInst = kBindInstStrip, .nInstance = kInstSet, .nShow = kShowGeneral, .nSlot = 1},
        {.nTag = kTagDelay, .nTags = 1, .id = kPidMonElementDelay, .eInst = kBindInstStrip, .nInstance = kInstSpeaker, .nXform = kXfStep | kXfClamp, .nShow = kShowDelay},
        {.nTag = kTagDelay + 1, .nTags = 1, .id = kPidMonElementDelay, .eInst = kBindInstStrip, .nInstance = kInstSpeaker, .nXform = kXfStep | kXfClamp | kXfEchoStored, .eDir = kBindToUnit, .nShow = kShowDelay},
        {.nTag = kTagType, .nTags = 1, .id = kPidMonEqType, .eInst = kBindInstStrip, .nInstance = kInstBand, .nXform = kXfMenuTag | kXfStep | kXfClamp, .nShow = kShowType},
        {.nTag = kTagActive, .nTags = 1, .id = kPidMonEqActive, .eInst = kBindInstStrip, .nInstance = kInstBand, .nXform = kXfStep | kXfClamp, .nShow = kShowActive},
        {.nTag = kTagFreq, .nTags = 1, .id = kPidMonEqFrequency, .eInst = kBindInstStrip, .nInstance = kInstBand, .nXform = kXfStep | kXfClamp, .nShow = kShowKnob},
        {.nTag = kTagFreq + 1, .nTags = 1, .id = kPidMonEqFrequency, .eInst = kBindInstStrip, .nInstance = kInstBand, .nXform = kXfStep | kXfClamp | kXfEchoStored, .eDir = kBindToUnit, .nShow = kShowKnob},
        {.nTag = kTagGain, .nTags = 1, .id = kPidMonEqGain, .eInst = kBindInstStrip, .nInstance = kInstBand, .nXform = kXfStep | kXfClamp, .nShow = kShowKnob, .nSlot = 1},
        {.nTag = kTagGain + 1, .nTags = 1, .id = kPidMonEqGain, .eInst = kBindInstStrip, .nInstance = kInstBand, .nXform = kXfStep | kXfClamp | kXfEchoStored, .eDir = kBindToUnit, .nShow = kShowKnob, .nSlot = 1},
        {.nTag = kTagSlope, .nTags = 1, .id = kPidMonEqSlope, .eInst = kBindInstStrip, .nInstance = kInstBand, .nXform = kXfStep | kXfClamp, .nShow = kShowKnob, .nSlot = 1},
        {.nTag = kTagSlope + 1, .nTags = 1, .id = kPidMonEqSlope, .eInst = kBindInstStrip, .nInstance = kInstBand, .nXform = kXfStep | kXfClamp | kXfEchoStored, .eDir = kBindToUnit, .nShow = kShowKnob, .nSlot = 1},
        {.nTag = kTagQ, .nTags = 1, .id = kPidMonEqQ, .eInst = kBindInstStrip, .nInstance = kInstBand, .nXform = kXfStep | kXfClamp, .nShow = kShowKnob, .nSlot = 2},
        {.nTag = kTagQ + 1, .nTags = 1, .id = kPidMonEqQ, .eInst = kBindInstStrip, .nInstance = kInstBand, .nXform = kXfStep | kXfClamp | kXfEchoStored, .eDir = kBindToUnit, .nShow = kShowKnob, .nSlot = 2},
    };
    // clang-format on
    return kRows;
}

void CSpkEq::ResolveBindings()
{
    const bool bSpeaker = m_nSetId >= 0 && m_nSpeaker >= 0;
    // Action rows have no parameter instance, while strip rows get the set, speaker or band
    // channel. Anything not yet selectable resolves to kNoIndex, which ShownIndex and valueChanged
    // treat as unbound.
    m_binds.ResolveInstances([&](const VL_BINDING& r) -> uint32_t {
        if (r.eInst != kBindInstStrip)
            return kNoIndex;
        switch (r.nInstance) {
        case kInstSet: return m_nSetId >= 0 ? SetChannel() : kNoIndex;
        case kInstSpeaker: return bSpeaker ? SetChannel() | static_cast<uint32_t>(m_nSpeaker) : kNoIndex;
        case kInstBand:
            return bSpeaker && m_nSlot >= 0 ? SlotChannel(static_cast<uint32_t>(m_nSlot)) : kNoIndex;
        default: return kNoIndex;
        }
    });
    // Speaker and list rows cover one tag per button, so their counts follow the current button
    // arrays.
    m_binds.SetTagCount(kActSpeaker, m_pSpeakers ? m_pSpeakers->GetNumButtons() : 0);
    m_binds.SetTagCount(kActSelectEq, m_pEqList ? m_pEqList->GetNumButtons() : 0);
}

uint32_t CSpkEq::ShownIndex(uint32_t nShow, uint32_t nSlot) const
{
    const CVlBindTable::BOUND* b = m_binds.FromShow(nShow, nSlot);
    return b && b->nInstance != kNoIndex ? IndexOf(b->pRow->id, b->nInstance) : kNoIndex;
}

void CSpkEq::valueChanged(CControl* pControl)
{
    IVlParams* p = Params();
    if (!pControl || !m_pSpeakers || !Groups() || !p || !m_pTypeMenu)
        return;
    // A write below may rebuild the pane, the control's own array with it.
    const SharedPointer<CControl> hold(pControl);
    const int32_t t = pControl->getTag();
    const CVlBindTable::BOUND* pBound = m_binds.FromTag(t);
    if (!pBound)
        return;
    const VL_BINDING& row = *pBound->pRow;
    if (row.eInst == kBindInstNone) {
        // The offset from the row's first tag is the button's position in its list.
        Act(row, pControl, static_cast<uint32_t>(t - row.nTag));
        return;
    }
    const uint32_t nIndex = pBound->nInstance != kNoIndex ? IndexOf(row.id, pBound->nInstance) : kNoIndex;
    if (nIndex == kNoIndex)
        return;
    float fValue = pControl->getValue();
    // A menu's value is the entry's position; the parameter takes that entry's tag instead.
    // Example: a value of 2 writes the third entry's tag.
    if (row.nXform & kXfMenuTag) {
        auto* pMenu = dynamic_cast<COptionMenu*>(pControl);
        CMenuItem* pItem = pMenu ? pMenu->getEntry(static_cast<int32_t>(fValue)) : nullptr;
        if (!pItem)
            return;
        fValue = static_cast<float>(pItem->getTag());
    }
    WriteBound(p, row, nIndex, fValue, pControl);
}

void CSpkEq::Act(const VL_BINDING& row, CControl* pControl, uint32_t nOffset)
{
    IVlGroups* g = Groups();
    const float v = pControl->getValue();
    const auto nSet = static_cast<uint32_t>(m_nSetId);
    // Every row with an nShow from kActAddEq onward is treated as a command here.
    if (row.nShow >= kActAddEq) {
        // Commands, not states: the button springs back.
        pControl->setValue(0.0f);
        pControl->setDirty(true);
    }
    switch (row.nShow) {
    case kActSpeaker: {
        const auto i = static_cast<int32_t>(nOffset);
        // Speaker buttons act as radio buttons; the speaker is taken even on release, but the
        // dependent controls are only refreshed when the button is pressed.
        for (uint32_t k = 0; k < m_pSpeakers->GetNumButtons(); ++k)
            m_pSpeakers->SetButtonVal(k, static_cast<int32_t>(k) == i ? 1.0f : 0.0f);
        m_nSpeaker = i;
        ResolveBindings();
        if (v > 0.5f) {
            SelectSlot(-1);
            UpdateDlyKnob();
            UpdateEqGen();
            UpdateEqList();
            UpdateFiltPlot(-1, true);
        }
        return;
    }
    case kActSelectEq: {
        if (!m_pEqList)
            return;
        const uint32_t i = nOffset;
        // Releasing the lit button leaves no band selected. Any other lit buttons are switched off
        // and their curves redrawn, so at most one band stays highlighted.
        m_nSlot = v > 0.5f ? static_cast<int32_t>(i + kFirstUserSlot) : -1;
        ResolveBindings();
        m_pEqList->SetButtonVal(i, v > 0.5f ? 1.0f : 0.0f);
        UpdateFiltPlot(static_cast<int32_t>(i + kFirstUserSlot), true);
        for (uint32_t k = 0; k < m_pEqList->GetNumButtons(); ++k) {
            if (k == i)
                continue;
            const bool bWasOn = m_pEqList->GetButtonVal(k);
            m_pEqList->SetButtonVal(k, 0.0f);
            if (bWasOn)
                UpdateFiltPlot(static_cast<int32_t>(k + kFirstUserSlot), true);
        }
        UpdateEqPar();
        return;
    }
    case kActAddEq: {
        if (m_nSetId < 0 || m_nSpeaker < 0)
            return;
        const uint32_t nSlot = g->AddXpoint(nSet, static_cast<uint32_t>(m_nSpeaker), -1);
        // Rejects a failed add or a slot without a curve. A slot below kFirstUserSlot wraps around
        // in the unsigned subtraction and fails the list bound check below.
        if (nSlot == VL_INVALID_ID || nSlot >= kNumCurves)
            return;
        SelectSlot(static_cast<int32_t>(nSlot));
        if (m_pEqList && nSlot - kFirstUserSlot < m_pEqList->GetNumButtons())
            m_pEqList->SetButtonVal(nSlot - kFirstUserSlot, 1.0f);
        UpdateEqPar();
        UpdateFiltPlot(-1, true);
        return;
    }
    case kActRemoveEq: {
        if (m_nSlot < 0 || m_nSpeaker < 0)
            return;
        const int32_t nSlot = m_nSlot;
        g->RemoveXpoint(nSet, m_nSpeaker, nSlot);
        // After removal, slot 2 or lower leaves no selection, while a higher slot selects the one
        // below it. Example: removing slot 4 selects slot 3.
        m_nSlot = nSlot < 3 ? -1 : nSlot - 1;
        ResolveBindings();
        UpdateEqGen();
        UpdateEqList();
        UpdateFiltPlot(-1, true);
        return;
    }
    case kActCopyAll: {
        m_vCopy.clear();
        uint32_t n = 0;
        XPOINT_DESC* pList =
            m_nSpeaker >= 0 ? g->GetXpointList(nSet, static_cast<uint32_t>(m_nSpeaker), &n) : nullptr;
        if (pList)
            m_vCopy.assign(pList, pList + n);
        // The returned list belongs to the caller and is freed here after its entries are copied.
        delete[] pList;
        if (m_pCtlButtons)
            m_pCtlButtons->SetButtonAvail(kTagPasteAll - kTagAddEq, !m_vCopy.empty());
        return;
    }
    case kActPasteAll: PasteAll(); return;
    default: return;
    }
}

void CSpkEq::PasteAll()
{
    IVlGroups* g = Groups();
    IVlParams* p = Params();
    if (!g || !p || m_vCopy.empty() || m_nSetId < 0 || m_nSpeaker < 0)
        return;
    const auto nSet = static_cast<uint32_t>(m_nSetId);
    const auto nSpk = static_cast<uint32_t>(m_nSpeaker);
    const uint32_t nHave = UserEqCount();
    const auto c = static_cast<uint32_t>(m_vCopy.size());
    for (uint32_t j = 0; j < c; ++j) {
        // Copied entries beyond the current count get new crosspoints first, and entry j is
        // written to slot j + kFirstUserSlot, packed the same way as SlotChannel.
        if (j >= nHave)
            g->AddXpoint(nSet, nSpk, -1);
        const XPOINT_DESC& rec = m_vCopy[j];
        const uint32_t ch = SetChannel() | (((j + kFirstUserSlot) & 0x3F) << 10) | (nSpk & 0x3FF);
        for (uint32_t k = 0; k < rec.numParams && k < rec.ids.size() && k < rec.values.size(); ++k) {
            const uint32_t nIndex = IndexOf(rec.ids[k], ch);
            // An id of 0, or a parameter missing on the target, is skipped.
            if (rec.ids[k] != 0 && nIndex != kNoIndex)
                WriteParam(p, nIndex, rec.values[k]);
        }
    }
    // Down to exactly c: removing a slot moves the higher ones down.
    for (uint32_t n = UserEqCount(); n > c; --n)
        g->RemoveXpoint(nSet, m_nSpeaker, static_cast<int32_t>(c + kFirstUserSlot));
    SelectSlot(-1);
    UpdateEqGen();
    UpdateEqList();
    UpdateFiltPlot(-1, true);
}

void CSpkEq::ShowChange(const VL_BINDING& row, uint32_t reason, uint32_t index, float value)
{
    switch (row.nShow) {
    case kShowGeneral:
        UpdateEqGen();
        UpdateFiltPlot(-1, true);
        return;
    case kShowDelay:
        // A capability change rebuilds the whole delay knob, whereas a value change only moves it;
        // the tooltip is refreshed in both cases.
        if (reason == PCR_CAPS)
            UpdateDlyKnob();
        else if (m_pDelayKnob)
            m_pDelayKnob->SetValue(value, 0, false);
        RefreshKnobTooltip(m_pDelayKnob, Params(), index, m_pFrame);
        return;
    case kShowActive:
        if (m_pOnButton && m_pOnButton->GetNumButtons() > 0)
            m_pOnButton->SetButtonVal(0, value > 0.5f ? 1.0f : 0.0f);
        return;
    case kShowType:
        // A new type can change which knob parameters are available, so all knobs are checked
        // again as well.
        UpdateMenus(0);
        UpdateKnob(-1);
        return;
    case kShowKnob: UpdateKnob(static_cast<int32_t>(row.nSlot)); return;
    default: return;
    }
}

PARAM_RESULT CSpkEq::MonParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* /*text*/)
{
    IVlParams* p = Params();
    if (!p)
        return PR_BAD_INDEX;
    PARAM_DEF def;
    if (p->GetParamDef(index, &def) != PR_DONE)
        return PR_DONE;
    const auto show = [&](const CVlBindTable::BOUND& b) { ShowChange(*b.pRow, reason, index, value); };
    // The change concerns the selected speaker when the channel's bits from 16 up match the set id
    // and its low 10 bits match the speaker.
    const bool bSpeaker = m_nSetId >= 0 && m_nSpeaker >= 0 &&
                          (def.channel >> 16) == static_cast<uint32_t>(m_nSetId) &&
                          (def.channel & 0x3FF) == static_cast<uint32_t>(m_nSpeaker);
    // The selected speaker's equalisers: the list when one comes or goes, every curve on a change.
    if (bSpeaker && reason == PCR_CAPS && def.id == kPidMonEqActive)
        UpdateEqList();
    if (bSpeaker && IsEqParam(def.id))
        UpdateFiltPlot(static_cast<int32_t>((def.channel >> 10) & 0x3F), true);
    // Every bound row whose parameter id and resolved channel match is then refreshed through
    // ShowChange.
    m_binds.ForInstance(def.id, def.channel, show);
    return PR_DONE;
}

PARAM_RESULT CSpkEq::ParamChanged(CUnitMan* pUnit, bool /*bEnableChange*/, uint32_t /*reason*/,
                                  uint32_t index, float value, std::wstring* /*text*/)
{
    // Changes from other units are accepted but ignored; of the monitor unit's parameters, only
    // the sample rate matters here, and only a changed rate recalculates the curves.
    IVlParams* pParams = m_pHost ? m_pHost->GetVlParams(m_pMonUnit) : nullptr;
    if (!pParams)
        return PR_BAD_INDEX;
    if (pUnit != m_pMonUnit)
        return PR_DONE;
    PARAM_DEF def;
    if (pParams->GetParamDef(index, &def) == PR_DONE && def.id == kPidSampleRate) {
        const double dRate = IndexToSr(value);
        if (dRate != m_dSampleRate) {
            SetSampleRate(dRate);
            UpdateFiltPlot(-1, true);
        }
    }
    return PR_DONE;
}
