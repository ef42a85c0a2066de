/*
 * Drives one D/A output strip: a fader with meters or two LEDs, and a row of four buttons of which
 * mute and filter are used. Initialize resolves the unit's local channel, then BindIndices maps
 * each binding row to a parameter index. BuildViews and SetupButtons create the controls, and
 * ShowValues fills them from the unit. Afterwards valueChanged turns control changes into
 * parameter writes through the binding table, and ParamChanged routes unit reports through the
 * same table to ShowChange. BindIndices uses the parameter count as the index of anything the unit
 * lacks.
 */
#include "gui/da/DAStrip.h"

#include <cmath>
#include <cstdlib>

#include "gui/kit/VlParamEdit.h"
#include "gui/model/UnitMan.h"
#include "gui/section/Header.h"
#include "gui/section/ParamAccess.h"
#include "gui/section/VlSectionHost.h"
#include "shared/CConversions.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

namespace {

constexpr double kDaStripHeight = 260;
constexpr double kDaFaderLength = 198;

// Empty when the definition carries no unit string.
std::string UnitText(const PARAM_DEF& def)
{
    return def.unit ? CConversions::WString2String(*def.unit) : std::string();
}

}  // namespace

// The rect is ignored; the group's size is set later by PlaceViews from its children.
CDAStrip::CDAStrip(const CRect& /*rect*/, CFrame* pFrame, IVlSectionHost* pHost)
    : CViewGroup(pFrame), m_pHost(pHost), m_binds(Bindings())
{}

CDAStrip::~CDAStrip()
{
    Terminate();
}

// Unit, strip number and indices are kept; dropping the two children makes the next Initialize
// create new ones.
void CDAStrip::Terminate()
{
    RemSubviews(false, 0);
    m_vControls.clear();
    m_nControls = 0;
    m_pStrip = nullptr;
    m_pButtons = nullptr;
}

IVlParams* CDAStrip::Params() const
{
    return m_pHost && m_pUnitMan ? m_pHost->GetVlParams(m_pUnitMan) : nullptr;
}

uint32_t CDAStrip::IndexOf(IVlParams* pParams, uint32_t id, uint32_t channel) const
{
    return ParamIndexOrMissing(pParams, id, channel);
}

bool CDAStrip::Available(IVlParams* pParams, uint32_t index, float value) const
{
    return !ParamUnavailable(pParams->CheckCaps(index, value, 0));
}

// False without a unit, host or parameters. It is also false when the strip has no local D/A
// channel, by which time the unit is stored and the two children are registered.
bool CDAStrip::Initialize(CUnitMan* pUnit, uint32_t nStrip, uint32_t nMeterOffset)
{
    if (!pUnit || !m_pHost)
        return false;
    IVlParams* p = m_pHost->GetVlParams(pUnit);
    if (!p)
        return false;

    m_pUnitMan = pUnit;
    m_nStrip = nStrip;
    m_nMeterOffset = nMeterOffset;
    if (!m_pStrip)
        m_pStrip = makeOwned<CVlStrip>(m_pFrame);
    if (!m_pButtons)
        m_pButtons = makeOwned<CButArr>(m_pFrame);
    m_vControls.clear();
    m_vControls.push_back({nullptr, m_pStrip, CPoint(0, 0), true, true});
    m_vControls.push_back({nullptr, m_pButtons, CPoint(0, 0), true, true});
    // Matches the two entries just pushed.
    m_nControls = 2;

    if (!pUnit->Conv2LocChan(CHAN_DA, nStrip, &m_nLocalChan))
        return false;
    const bool bXPoint = BindIndices(p);

    // Meters only where the unit sends them (the unit model takes its meter control by the
    // same rule).
    float fMeters = 0.0f;
    // The feature counts only when its whole part is nonzero: 0.7 truncates to 0 and gives no
    // meters, and NaN gives none either.
    const bool bMeters = p->GetParam(IndexOf(p, kPidPpmFeature, 0), &fMeters, nullptr) == PR_DONE &&
                         std::isfinite(fMeters) && std::trunc(fMeters) != 0.0f;
    BuildViews(p, bMeters ? m_nChannels : 0);
    SetupButtons(p);

    // Meter streams of the strip's channels (outputs: set 1).
    m_bPpm = false;
    // Meter streams need both a meter controller and a crosspoint. Channels are numbered from
    // m_nXPoint + 1, so crosspoint 8 in stereo enables 9 and 10. m_bPpm then gates SetPpm.
    if (pUnit->m_pPpmCntl && bXPoint) {
        m_bPpm = true;
        for (uint32_t i = 1; i <= m_nChannels; ++i)
            pUnit->m_pPpmCntl->EnaPpmChan(true, m_nXPoint + i);
    }

    EnableGroup(pUnit->IsEnabled());
    ShowValues(p);
    return true;
}

// Returns whether the channel maps to a crosspoint. A count above 1.5 means stereo, so 2.0 gives 2
// channels and 1.0 or an unreadable count gives 1.
bool CDAStrip::BindIndices(IVlParams* p)
{
    const uint32_t nMissing = p->GetNumberParams();
    float f = 0.0f;
    m_nChannels = 1;
    if (p->GetParam(IndexOf(p, kPidDaChannelCount, m_nLocalChan), &f, nullptr) == PR_DONE && f >= 1.5f)
        m_nChannels = 2;
    m_nLevelIndex = IndexOf(p, kPidMaxOutputLevel, m_nLocalChan);
    m_nMuteIndex = IndexOf(p, kPidDaMute, m_nLocalChan);
    m_nFilterIndex = IndexOf(p, kPidDaFilter, m_nLocalChan);
    m_nSignalIndex = IndexOf(p, kPidDaSignal, m_nLocalChan);

    uint32_t nXPoint = 0, nFirstOut = 0;
    const bool bXPoint = m_pUnitMan->Conv2XPoint(CHAN_DA, m_nLocalChan, &nXPoint, &nFirstOut);
    m_nXPoint = nXPoint;
    // Without a crosspoint the carriers stay missing and every name slot uses the channel's own
    // output name.
    m_vCarrierIndices.assign(m_nChannels, nMissing);
    m_vNameIndices.assign(m_nChannels, IndexOf(p, kPidOutChannelName, m_nLocalChan));
    if (bXPoint) {
        for (uint32_t i = 0; i < m_nChannels; ++i)
            m_vCarrierIndices[i] = IndexOf(p, kPidDaCarrier, nFirstOut + i);
        // Routing labels name the outputs when the unit offers them.
        if (p->CheckCaps(IndexOf(p, kPidOutputLabel, nXPoint), 0.0f, 0) == PR_DONE)
            for (uint32_t i = 0; i < m_nChannels; ++i)
                m_vNameIndices[i] = IndexOf(p, kPidOutputLabel, nXPoint + i);
    }
    // Name and carrier rows take the per-slot index by nInstance, and a slot past the channel
    // count gets nMissing, as for the second name row of a mono strip. Every other row is looked
    // up by its id at the local channel.
    m_binds.Resolve(
        [&](const VL_BINDING& r) -> uint32_t {
            const auto nSlot = r.nInstance;
            switch (r.nShow) {
            case kShowName: return nSlot < m_vNameIndices.size() ? m_vNameIndices[nSlot] : nMissing;
            case kShowCarrier: return nSlot < m_vCarrierIndices.size() ? m_vCarrierIndices[nSlot] : nMissing;
            default: return IndexOf(p, r.id, m_nLocalChan);
            }
        },
        [&](const VL_BINDING&) { return nMissing; });
    return bXPoint;
}

// With 2 meters the extra width is 6, so the button row is 72 and the strip 79 wide; with 0 or 1
// meter both keep 66 and 73.
void CDAStrip::BuildViews(IVlParams* p, uint32_t nMeters)
{
    // Button row above the fader; each meter beyond the first widens the strip by 6.
    const double dExtra = nMeters > 1 ? 6.0 * (nMeters - 1) : 0.0;
    const CVlBitmaps& bm = m_pHost->Bitmaps();
    CBitmap* pButton = bm.m_pBtnRed15x14;
    m_pButtons->InitializeRow(CRect(3, 3, 66 + dExtra, 3), {pButton, pButton, pButton, pButton}, this, true);
    CRect row;
    m_pButtons->GetGroupSize(row);

    std::vector<uint32_t> vNums;
    // Meter numbers run from m_nMeterOffset + 1: offset 4 with 2 meters gives 5 and 6.
    for (uint32_t i = 1; i <= nMeters; ++i)
        vNums.push_back(m_nMeterOffset + i);
    CBitmap* pLed = bm.m_pLedPpm;
    // The second LED bitmap is given only without meters; those two LEDs then carry the "car" and
    // "sig" labels set below.
    m_pStrip->Initialize(CRect(0, 0, 73 + dExtra, kDaStripHeight), this, kDaFaderLength, bm.m_pKnob, nMeters,
                         bm.m_pPpmOn, bm.m_pPpmOff, pLed, nMeters == 0 ? pLed : nullptr, vNums, true,
                         nullptr);
    m_pStrip->SetVlColor(bm.GetColor(kVlColBackground), bm.GetColor(kVlColControl), bm.GetColor(kVlColField),
                         bm.GetColor(kVlColMenuText), bm.GetColor(kVlColLabelText),
                         bm.GetColor(kVlColControl));
    // A level index equal to the parameter count means the unit has no level, and SetSliderPos is
    // told so.
    const bool bHasLevel = m_nLevelIndex < p->GetNumberParams();
    m_pStrip->SetSliderPos(CPoint(3, row.getHeight() + 5), !bHasLevel, CPoint(0, 0));
    ApplyLevelLimits(p);
    if (nMeters == 0) {
        m_pStrip->SetLedText(0, "car");
        m_pStrip->SetLedText(1, "sig");
    }
    PlaceViews(false);
}

void CDAStrip::SetupButtons(IVlParams* p)
{
    // Of the four buttons only "SD" and "M" are used.
    m_pButtons->SetButtonAvail(0, false);
    m_pButtons->SetButtonAvail(1, false);
    m_pButtons->SetVlColor(m_pHost->GetColor(kVlColControl));
    m_pButtons->SetFont(-1, kNormalFontVerySmall, 0, 0, VlTextWhiteCColor(), false);
    m_pButtons->SetButtonTag(kButtonMute, kTagMute);
    m_pButtons->SetButtonText(static_cast<int32_t>(kButtonMute), "M", nullptr);
    m_pButtons->SetButtonTag(kButtonFilter, kTagFilter);
    m_pButtons->SetButtonText(static_cast<int32_t>(kButtonFilter), "SD", nullptr);
    // Tags and texts are set first; SetButtonState then takes availability from the unit's caps.
    SetButtonState(p, kButtonMute, m_nMuteIndex);
    SetButtonState(p, kButtonFilter, m_nFilterIndex);
    if (CVlButton* pMute = m_pButtons->GetButton(kButtonMute))
        pMute->setTooltipInfo(p->GetParamLabel(m_nMuteIndex).c_str(), "On/Off");
    if (CVlButton* pFilter = m_pButtons->GetButton(kButtonFilter)) {
        // The filter button replaces the red bitmap from BuildViews with an orange one.
        pFilter->setBackground(m_pHost->Bitmaps().m_pBtnOrange15x14);
        pFilter->setTooltipInfo(p->GetParamLabel(m_nFilterIndex).c_str(), "Short/normal delay");
    }
}

void CDAStrip::ShowValues(IVlParams* p)
{
    float f = 0.0f;
    if (p->GetParam(m_nLevelIndex, &f, nullptr) == PR_DONE)
        m_pStrip->SetGain(f, 0, true);
    ApplyLevelTooltip(p);
    for (uint32_t i = 0; i < m_nChannels; ++i) {
        std::wstring sName;
        if (p->GetParam(m_vNameIndices[i], nullptr, &sName) == PR_DONE)
            m_pStrip->SetChanName(i, sName);
    }
    for (uint32_t i = 0; i < m_nChannels; ++i) {
        f = 0.0f;
        const bool bRead = p->GetParam(m_vCarrierIndices[i], &f, nullptr) == PR_DONE;
        // An LED lights only when the read succeeds and the value is above 0.5; an unreadable
        // value shows it off.
        m_pStrip->SetLed1(i, bRead && f > 0.5f);
        ShowLedTooltip(p, m_pStrip->GetLed1(i), m_vCarrierIndices[i]);
    }
    f = 0.0f;
    const bool bSignal = p->GetParam(m_nSignalIndex, &f, nullptr) == PR_DONE;
    m_pStrip->SetLed2(bSignal && f > 0.5f);
    ShowLedTooltip(p, m_pStrip->GetLed2(), m_nSignalIndex);
}

void CDAStrip::ApplyLevelLimits(IVlParams* pParams)
{
    PARAM_DEF def;
    if (!m_pStrip || pParams->GetParamDef(m_nLevelIndex, &def) != PR_DONE)
        return;
    const float lo = def.usableMin, hi = def.usableMax;
    if (lo < hi) {
        // The step is passed as a fraction of the range: step 0.5 over -60 .. 24 gives 0.5 / 84.
        m_pStrip->SetSliderLim(lo, hi, def.step / (hi - lo), def.def, lo, hi, false);
        m_pStrip->SetSliderClamp(lo, hi);
    }
    // Seven equal divisions where they fall on whole decibels (-60 .. 24: 24, 12, 0, ...); other
    // ranges get labels at the first round step that needs no more labels, each where its
    // level is on the travel.
    const float fDivision = (hi - lo) / 7;
    // An empty or inverted range also takes this branch, so the loop below runs only for a real
    // range.
    if (!(hi > lo) || fDivision == std::trunc(fDivision)) {
        m_pStrip->SetSliderScale(7, false, hi, -fDivision);
        return;
    }
    // For -90 .. 10: 100 / 7 is not whole. Steps 1 through 10 still need more than 7 divisions.
    // Step 12 gives top 0, bottom -84 and 7 divisions, so it is chosen. Step 50 is taken whatever
    // its count.
    for (float fStep :
         {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 10.0f, 12.0f, 15.0f, 20.0f, 24.0f, 30.0f, 40.0f, 50.0f}) {
        const float fTop = std::floor(hi / fStep) * fStep;
        const float fBottom = std::ceil(lo / fStep) * fStep;
        const auto nDivisions = static_cast<uint32_t>(std::lround((fTop - fBottom) / fStep));
        if (nDivisions <= 7 || fStep == 50.0f) {
            m_pStrip->SetSliderScale(nDivisions, false, fTop, -fStep, hi, lo);
            return;
        }
    }
}

void CDAStrip::ApplyLevelTooltip(IVlParams* pParams)
{
    PARAM_DEF def;
    if (!m_pStrip || pParams->GetParamDef(m_nLevelIndex, &def) != PR_DONE)
        return;
    m_pStrip->SetGainTooltip(pParams->GetParamLabel(m_nLevelIndex).c_str(), UnitText(def).c_str());
}

void CDAStrip::SetButtonState(IVlParams* pParams, uint32_t nButton, uint32_t index)
{
    if (!m_pButtons)
        return;
    float f = 0.0f;
    // Availability is checked at the read value even when the read failed (then 0), and an
    // unreadable state shows off.
    const bool bRead = pParams->GetParam(index, &f, nullptr) == PR_DONE;
    m_pButtons->SetButtonAvail(static_cast<int32_t>(nButton), Available(pParams, index, f));
    m_pButtons->SetButtonVal(nButton, bRead && f > 0.5f ? 1.0f : 0.0f);
}

void CDAStrip::ShowLedTooltip(IVlParams* pParams, CView* pLed, uint32_t index)
{
    if (!pLed)
        return;
    // A missing index clears the tooltip.
    if (index >= pParams->GetNumberParams())
        pLed->setTooltipInfo("", "");
    else
        pLed->setTooltipInfo(pParams->GetParamLabel(index).c_str(), "On/Off");
}

void CDAStrip::ShowGroup(bool bShow)
{
    CViewGroup::ShowGroup(bShow);
    PlaceViews(false);
}

void CDAStrip::GetGroupSize(CRect& rect)
{
    rect = m_GroupRect;
}

void CDAStrip::PlaceViews(bool bForce)
{
    if (!m_pStrip)
        return;
    for (uint32_t i = 0; i < ManagedCount(); ++i)
        UpdSubview(i);
    const CPoint o = m_GroupRect.getTopLeft();
    CRect r;
    m_pStrip->GetGroupSize(r);
    // The group takes the strip's size at its own top-left, extended down to the button row when
    // that row is visible and lower.
    CRect size(o.x, o.y, o.x + r.getWidth(), o.y + r.getHeight());
    if (m_pButtons && m_pButtons->IsVisible()) {
        CRect b;
        m_pButtons->GetGroupSize(b);
        if (b.bottom > size.bottom)
            size.bottom = b.bottom;
    }
    m_GroupRect = size;
    if (bForce)
        setDirty(true);
}

uint32_t CDAStrip::SetTabRef(uint32_t nRow, uint32_t nColumn)
{
    // Without a strip, nColumn comes back unchanged; GetTabRef below always reports false.
    return m_pStrip ? m_pStrip->SetTabRef(nRow, nColumn) : nColumn;
}

bool CDAStrip::GetTabRef(uint32_t& /*nRow*/, uint32_t& /*nColumn*/)
{
    return false;
}

void CDAStrip::SetTabCallback(IVlTabCallback* pCallback)
{
    if (m_pStrip)
        m_pStrip->SetTabCallback(pCallback);
}

void CDAStrip::SetFocus(uint32_t nRow, uint32_t nColumn, bool bSet)
{
    if (m_pStrip)
        m_pStrip->SetFocus(nRow, nColumn, bSet);
}

std::span<const VL_BINDING> CDAStrip::Bindings()
{
    // clang-format off
    static constexpr VL_BINDING kDaBindings[] = {
        {.nTag = kTagFader, .nTags = 1, .id = kPidMaxOutputLevel, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp, .nShow = kShowLevel},
        {.nTag = kTagGain, .nTags = 1, .id = kPidMaxOutputLevel, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp | kXfEcho, .eDir = kBindToUnit, .nShow = kShowLevel},
        {.nTag = kTagName, .nTags = 1, .id = kPidOutChannelName, .eInst = kBindInstStrip, .nXform = kXfText | kXfStep | kXfClamp, .nShow = kShowName},
        {.nTag = kTagName + 1, .nTags = 1, .id = kPidOutChannelName, .eInst = kBindInstStrip, .nInstance = 1, .nXform = kXfText | kXfStep | kXfClamp, .nShow = kShowName, .nSlot = 1},
        {.id = kPidDaCarrier, .eInst = kBindInstStrip, .eDir = kBindFromUnit, .nShow = kShowCarrier},
        {.id = kPidDaCarrier, .eInst = kBindInstStrip, .nInstance = 1, .eDir = kBindFromUnit, .nShow = kShowCarrier, .nSlot = 1},
        {.id = kPidDaSignal, .eInst = kBindInstChannel, .eDir = kBindFromUnit, .nShow = kShowSignal},
        {.nTag = kTagMute, .nTags = 1, .id = kPidDaMute, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp, .nShow = kShowButton, .nSlot = kButtonMute},
        {.nTag = kTagFilter, .nTags = 1, .id = kPidDaFilter, .eInst = kBindInstChannel, .nXform = kXfStep | kXfClamp, .nShow = kShowButton, .nSlot = kButtonFilter},
    };
    // clang-format on
    return kDaBindings;
}

void CDAStrip::valueChanged(CControl* pControl)
{
    IVlParams* p = Params();
    if (!p || !pControl)
        return;
    // The control's tag selects the binding row and the parameter index resolved for it.
    const CVlBindTable::BOUND* pBound = m_binds.FromTag(pControl->getTag());
    if (!pBound)
        return;
    const VL_BINDING& row = *pBound->pRow;
    const uint32_t index = pBound->nIndex;
    PARAM_DEF def;
    if (p->GetParamDef(index, &def) != PR_DONE)
        return;

    if (def.kind == PARAM_KIND_TEXT) {
        auto* pEdit = dynamic_cast<CTextEdit*>(pControl);
        // Empty text and rows without kXfText are ignored.
        if (!(row.nXform & kXfText) || !pEdit || pEdit->getTextString().empty())
            return;
        if (pEdit->bWasReturnPressed) {
            std::wstring sText = CConversions::Char2VlString(pEdit->getText());
            WriteParam(p, index, 0.0f, &sText);
        } else {
            // Left without Return: the field shows the unit's name again.
            std::wstring sCurrent;
            if (p->GetParam(index, nullptr, &sCurrent) == PR_DONE) {
                if (char* pText = CConversions::VlString2Char(sCurrent)) {
                    pEdit->setText(pText);
                    // The buffer from VlString2Char is released with std::free once setText has
                    // it.
                    std::free(pText);
                }
                pEdit->setDirty(true);
            }
        }
        return;
    }

    // Numeric controls are written as BindTransform maps them; echo rows then show the written
    // value on the control.
    const float v = BindTransform(row, pControl->getValue(), def);
    WriteParam(p, index, v);
    if (row.nXform & kXfEcho) {
        pControl->setValue(v);
        pControl->setDirty(true);
    }
}

void CDAStrip::ShowChange(IVlParams* p, const VL_BINDING& row, uint32_t reason, uint32_t index, float value,
                          const std::wstring* text)
{
    // Reason 1 also reapplies the level limits, and reasons up to 1 move the fader. For buttons,
    // reason 2 refreshes availability and reasons above 2 are ignored.
    switch (row.nShow) {
    case kShowLevel:
        if (!m_pStrip)
            break;
        if (reason == 1)
            ApplyLevelLimits(p);
        if (reason <= 1)
            m_pStrip->SetGain(value, 0, false);
        ApplyLevelTooltip(p);
        if (m_pFrame && m_pFrame->getTooltipSupport())
            m_pFrame->getTooltipSupport()->updateTooltip();
        break;
    case kShowName:
        // Both lines may stand for one name: the first shows it.
        if (row.nSlot > 0) {
            const CVlBindTable::BOUND* pFirst = m_binds.FromShow(kShowName, 0);
            if (pFirst && pFirst->nIndex == index)
                break;
        }
        if (m_pStrip && reason <= 1 && text)
            m_pStrip->SetChanName(row.nSlot, *text);
        break;
    case kShowCarrier:
        if (m_pStrip)
            m_pStrip->SetLed1(row.nSlot, value > 0.5f);
        break;
    case kShowSignal:
        if (m_pStrip)
            m_pStrip->SetLed2(value > 0.5f);
        break;
    case kShowButton:
        if (!m_pButtons || reason > 2)
            break;
        if (reason == 2)
            m_pButtons->SetButtonAvail(static_cast<int32_t>(row.nSlot), Available(p, index, value));
        m_pButtons->SetButtonVal(row.nSlot, value > 0.5f ? 1.0f : 0.0f);
        break;
    default: break;
    }
}

PARAM_RESULT CDAStrip::ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                                    float value, std::wstring* text)
{
    // Reports for another unit are accepted and ignored.
    if (!pUnit || pUnit != m_pUnitMan)
        return PR_DONE;
    if (bEnableChange) {
        EnableGroup(pUnit->IsEnabled());
        return PR_DONE;
    }
    IVlParams* p = Params();
    if (!p)
        return PR_BAD_INDEX;
    // One index can match several rows: the fader and gain rows share the level index, so
    // ShowChange runs twice for one report.
    m_binds.ForIndex(
        index, [&](const CVlBindTable::BOUND& b) { ShowChange(p, *b.pRow, reason, index, value, text); });
    return PR_DONE;
}

// Always returns 0; levels reach the strip only while meter streams are enabled.
int32_t CDAStrip::SetPpm(uint32_t nChannel, float fLevel, float fLevel2)
{
    if (m_pStrip && m_bPpm)
        m_pStrip->SetPpm(nChannel, fLevel, fLevel2);
    return 0;
}
