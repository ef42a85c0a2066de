/*
 * Builds and lays out one AD channel strip on a unit's parameters. The strip has a fader strip
 * with meters or LEDs, a four-button switch row, an input-type row with an optional link button,
 * line clip-level buttons, a delay knob and a group option menu. When channels are linked, a
 * second strip is embedded and its type button is shown in this strip's row. Initialize creates
 * any missing children and looks up parameter indices for the unit's local channel. It then runs
 * the setup steps in a fixed order, and SetMode rebuilds the fader strip for the input type. The
 * host supplies parameters, bitmaps and colors. m_vControls holds the children in drawing order.
 */
#include "gui/ad/ADStrip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "gui/kit/VlGuiColors.h"
#include "gui/model/UnitMan.h"
#include "gui/section/VlSectionHost.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

namespace {

// Strip geometry (points, relative to the strip's origin).
constexpr double kStripWidth = 73;
constexpr double kStripHeight = 282;
constexpr double kMeterWidth = 6;
constexpr double kFaderLength = 198;
constexpr double kFaderLengthLine = 48;
constexpr double kTypeHeight = 16;
// Target y for the delay knob's bottom edge; SetupDelayKnob shifts the knob so its lower edge
// lands here.
constexpr double kKnobBottom = 247;
// The group menu stands right of the input-type row, which is narrowed for it.
constexpr double kMenuGap = 3;
const CPoint kFaderPos(3, 45);
// In Line mode the fader is the short one, so it starts lower, below the clip-level buttons.
const CPoint kFaderPosLine(3, 195);
// The clip-level buttons start where the full-length fader would start.
const CPoint kLevelPos(3, 45);

// Button labels of the switch row, in the order of the binding table's kShowSwitch rows;
// SetupSwitches loops over this array's size.
const char* const kSwitchTexts[4] = {"48", "LC", "\xC3\x98", "M"};

}  // namespace

CADStrip::CADStrip(const CRect& rect, CFrame* pFrame, IVlSectionHost* pHost)
    : CViewGroup(pFrame), m_pHost(pHost), m_binds(Bindings())
{
    m_GroupRect = rect;
    // Group g takes palette color g modulo the palette size, so once the palette is used up, later
    // groups repeat its colors.
    for (uint32_t g = 0; g < kNumGroups; ++g)
        m_aGroupColors[g] = pPaletteColors[g % kNumPaletteColors];
}

CADStrip::~CADStrip()
{
    // Drops every child, so nothing is still held on the frame when the strip goes away.
    Terminate();
}

void CADStrip::Terminate()
{
    // Takes the children off the frame first; the nulled pointers make a later Initialize create
    // fresh children.
    RemSubviews(true, 0);
    m_vControls.clear();
    m_nControls = 0;
    m_pFaderStrip = nullptr;
    m_pSwitchRow = nullptr;
    m_pTypeRow = nullptr;
    m_pLevelButtons = nullptr;
    m_pDelayKnob = nullptr;
    m_pGroupMenu = nullptr;
    m_pEmbedded = nullptr;
}

// ------------------------------------------------------------------------------ helpers

int32_t CADStrip::TruncInt(float f)
{
    // NaN, infinities and magnitudes beyond 2e9 give 0, which keeps the cast inside int32 range.
    // Other values truncate toward zero: 3.7 gives 3 and -3.7 gives -3.
    if (!std::isfinite(f) || std::fabs(f) > 2.0e9f)
        return 0;
    return static_cast<int32_t>(f);
}

std::string CADStrip::Narrow(const std::wstring* p)
{
    // A null text gives an empty string.
    return p ? CConversions::WString2String(*p) : std::string();
}

IVlParams* CADStrip::Params() const
{
    // Stays null until Initialize has set the unit; every helper below checks for that.
    return m_pHost && m_pUnit ? m_pHost->GetVlParams(m_pUnit) : nullptr;
}

uint32_t CADStrip::GetParameterIndex(uint32_t id, uint32_t instance) const
{
    IVlParams* p = Params();
    if (!p)
        return 0;
    const uint32_t nCount = p->GetNumberParams();
    uint32_t index = nCount;
    // The parameter count serves as the "not found" index, for a failed lookup or for caps that
    // report the parameter absent. Without parameters the result is 0 instead.
    if (p->GetParamIndex(id, instance, &index) != PR_DONE || p->CheckCaps(index, 0.0f, 0) == PR_NOT_PRESENT)
        return nCount;
    return index;
}

uint32_t CADStrip::InstanceOf(uint32_t id) const
{
    // Some parameters come once per channel pair; their first definition says so.
    IVlParams* p = Params();
    PARAM_DEF def;
    uint32_t index = 0;
    // The low 16 flag bits hold the count kind. For a per-pair parameter, local channel 5 uses
    // instance 2; an explicit count or any other kind keeps the local channel.
    if (p && p->GetParamIndex(id, 0, &index) == PR_DONE && p->GetParamDef(index, &def) == PR_DONE &&
        (def.flags & PARAM_FLAG_COUNT_EXPLICIT) == 0 && (def.flags & 0xFFFF) == PARAM_COUNT_PER_PAIR)
        return m_nLocalChan / 2;
    return m_nLocalChan;
}

bool CADStrip::Exists(uint32_t index) const
{
    IVlParams* p = Params();
    // The "not found" index, which equals the count, fails here.
    return p && index < p->GetNumberParams();
}

bool CADStrip::ReadValue(uint32_t index, float& value) const
{
    IVlParams* p = Params();
    float f = 0.0f;
    // On failure, value is left untouched, so callers preset it.
    if (!p || !Exists(index) || p->GetParam(index, &f, nullptr) != PR_DONE)
        return false;
    value = f;
    return true;
}

bool CADStrip::IsAvailable(uint32_t index, float value) const
{
    IVlParams* p = Params();
    // Availability depends on the value: caps are checked for this index and value.
    return p && !ParamUnavailable(p->CheckCaps(index, value, 0));
}

bool CADStrip::ReadDef(uint32_t index, PARAM_DEF& def) const
{
    IVlParams* p = Params();
    return p && Exists(index) && p->GetParamDef(index, &def) == PR_DONE;
}

const CColor& CADStrip::Scheme(uint32_t nRole) const
{
    // Needs a host; Initialize checks for one before any setup step calls this.
    return m_pHost->GetColor(nRole);
}

// ------------------------------------------------------------------------------ building

bool CADStrip::Initialize(CUnitMan* pUnit, uint32_t nAdChan, uint32_t nLabelBase)
{
    // Fails without a unit, a host or unit parameters, or when the AD channel has no local
    // channel. The unit and channel fields stay set even when it fails.
    if (!pUnit || !m_pHost)
        return false;
    m_pUnit = pUnit;
    m_nAdChan = nAdChan;
    m_nLabelBase = nLabelBase;
    IVlParams* p = Params();
    if (!p)
        return false;

    // Children are created only when missing, so a rebuild reuses them with their state. An
    // embedded strip gets no type row, because its host strip shows its type.
    if (!m_pFaderStrip)
        m_pFaderStrip = makeOwned<CVlStrip>(m_pFrame);
    if (!m_pSwitchRow)
        m_pSwitchRow = makeOwned<CButArr>(m_pFrame);
    if (!m_bEmbedded && !m_pTypeRow)
        m_pTypeRow = makeOwned<CButArr>(m_pFrame);
    if (!m_pLevelButtons)
        m_pLevelButtons = makeOwned<CButArr>(m_pFrame);
    if (!m_pDelayKnob)
        m_pDelayKnob = makeOwned<CVlKnobView>(m_pFrame);
    // Orders the child list before any child is set up or placed.
    RebuildChildList();

    uint32_t c = 0;
    if (!pUnit->Conv2LocChan(CHAN_AD, nAdChan, &c))
        return false;
    m_nLocalChan = c;

    LookUpIndices();
    float fType = 0.0f;
    // The input type is rounded and clamped at 0: 1.6 gives 2, and -0.7 gives 0. If the value
    // can't be read, Line mode is used.
    const uint32_t eMode = ReadValue(m_nTypeIndex, fType)
                               ? static_cast<uint32_t>(std::max(0, TruncInt(fType + 0.5f)))
                               : INPUT_LINE;
    SetupNames();
    if (m_pEmbedded)
        SetObjectPosition(m_pEmbedded.get(), CPoint(0, 0));
    SetupLevelButtons();
    SetupDelayKnob();
    SetupSwitchRow();
    // The first SetMode builds the fader strip, whose width SetupTypeRow measures to find the
    // row's right end.
    SetMode(eMode);
    SetupTypeRow();
    SetupGroupMenu();
    // The second pass runs again with the type row and group menu in place. This refreshes the
    // strip width, the menu's shown flag and the group ring.
    SetMode(eMode);
    PlaceViews(false);
    EnableGroup(pUnit->IsEnabled());
    // Reads parameter indices from the binding table that SetMode resolves, so it has to come
    // after SetMode.
    SetupSwitches();
    EnableMeters();

    float f = 0.0f;
    // Each LED is lit when its value reads above 0.5.
    m_pFaderStrip->SetLed1(0, ReadValue(m_nOverloadIndex, f) && f > 0.5f);
    m_pFaderStrip->SetLed2(ReadValue(m_nSignalIndex, f) && f > 0.5f);
    return true;
}

void CADStrip::RebuildChildList()
{
    // Views of the old list leave the frame; ShowGroup brings the new list back.
    RemSubviews(false, 0);
    // An embedded strip drops its type row; its host's row carries its type button.
    if (m_bEmbedded)
        m_pTypeRow = nullptr;
    m_vControls.clear();
    // The order of pushes is the drawing order: the fader strip first as background, the group
    // menu last and on top.
    m_vControls.push_back({nullptr, m_pFaderStrip, CPoint(0, 0), true, true});
    if (m_pEmbedded)
        m_vControls.push_back({nullptr, m_pEmbedded, CPoint(0, 0), true, true});
    m_vControls.push_back({nullptr, m_pSwitchRow, CPoint(0, 0), true, true});
    if (m_pTypeRow)
        m_vControls.push_back({nullptr, m_pTypeRow, CPoint(0, 0), true, true});
    m_vControls.push_back({nullptr, m_pLevelButtons, CPoint(0, 0), true, true});
    m_vControls.push_back({nullptr, m_pDelayKnob, CPoint(0, 0), true, true});
    if (m_pGroupMenu)
        m_vControls.push_back({m_pGroupMenu, nullptr, CPoint(m_dMenuX, 3), true, m_bGroupOffered});
    // Kept equal to the list size; loops check both.
    m_nControls = static_cast<uint32_t>(m_vControls.size());
}

void CADStrip::LookUpIndices()
{
    IVlParams* p = Params();
    const uint32_t c = m_nLocalChan;
    const uint32_t nCount = p->GetNumberParams();
    m_nTypeIndex = GetParameterIndex(kPidAdInput, InstanceOf(kPidAdInput));
    // Stays "not found" until SetMode picks the gain parameter for the input type.
    m_nGainIndex = nCount;
    m_nLinkIndex = GetParameterIndex(kPidAdLinkMode, c);
    m_nDelayIndex = GetParameterIndex(kPidAdDelay, c);
    m_nOverloadIndex = GetParameterIndex(kPidAdOverload, c);
    m_nSignalIndex = GetParameterIndex(kPidAdSignal, c);
    m_nGroupIndex = GetParameterIndex(kPidAdGroup, c);

    uint32_t nRaw = 0;
    // There are three levels. Present means the index exists. Usable means the caps don't report
    // it absent, and this narrows the type row. Offered means the caps return done, and this shows
    // the menu.
    m_bGroupPresent = p->GetParamIndex(kPidAdGroup, c, &nRaw) == PR_DONE;
    m_bGroupUsable = m_bGroupPresent && p->CheckCaps(nRaw, 0.0f, 0) != PR_NOT_PRESENT;
    m_bGroupOffered = m_bGroupPresent && p->CheckCaps(nRaw, 0.0f, 0) == PR_DONE;

    m_bHasLink = m_nLinkIndex != nCount;
    float f = 0.0f;
    // Linked only when a link parameter exists and reads above 0.5.
    m_bLinked = m_bHasLink && ReadValue(m_nLinkIndex, f) && f > 0.5f;
}

void CADStrip::SetupNames()
{
    IVlParams* p = Params();
    const uint32_t c = m_nLocalChan;
    m_vNameIndex.clear();
    uint32_t x = 0;
    if (m_pUnit->Conv2XPoint(CHAN_AD, c, &x, nullptr)) {
        const uint32_t nLabel = GetParameterIndex(kPidInputLabel, x);
        // The crosspoint's input label is used when it exists with caps done. Otherwise the
        // channel name is used. Linked strips add the next crosspoint or the next channel.
        if (Exists(nLabel) && p->CheckCaps(nLabel, 0.0f, 0) == PR_DONE) {
            m_vNameIndex.push_back(nLabel);
            if (m_bLinked)
                m_vNameIndex.push_back(GetParameterIndex(kPidInputLabel, x + 1));
            return;
        }
    }
    m_vNameIndex.push_back(GetParameterIndex(kPidInChannelName, c));
    if (m_bLinked)
        m_vNameIndex.push_back(GetParameterIndex(kPidInChannelName, c + 1));
}

void CADStrip::SetupLevelButtons()
{
    PARAM_DEF def;
    uint32_t n = 0;
    int32_t nTop = 0;
    if (ReadDef(GetParameterIndex(kPidLineClipLevel, m_nLocalChan), def) && def.max >= def.min) {
        // The button count is the number of 3 dB steps in the range, plus one. For example, min -6
        // and max 24 give 30/3 + 1.5 = 11.5, truncated to 11 buttons.
        n = static_cast<uint32_t>(std::max(0, TruncInt((def.max - def.min) / 3.0f + 1.5f)));
        nTop = TruncInt(def.max);
    }
    m_nLineStep = 16;
    m_pLevelButtons->Initialize(kLevelPos, 1.0, n, 8, kTagLevel, m_pHost->Bitmaps().m_pBtn34x15, this, true);
    m_pLevelButtons->SetTitle("Max");
    m_pLevelButtons->SetVlColor(Scheme(kVlColControl));
    m_pLevelButtons->SetFont(-1, kNormalFontVerySmall, 9, 0, Scheme(kVlColButtonText));
    for (uint32_t i = 0; i < n; ++i) {
        char ac[32];
        // Labels run downward from the top: with max 24 they read 24, 21, 18 and so on, down to -6
        // dBu.
        std::snprintf(ac, sizeof(ac), "%d dBu", nTop - 3 * static_cast<int32_t>(i));
        m_pLevelButtons->SetButtonText(static_cast<int32_t>(i), ac, ac);
    }
}

void CADStrip::SetupDelayKnob()
{
    const CVlBitmaps& bm = m_pHost->Bitmaps();
    CBitmap* pKnob = bm.m_pDiscKnob22;
    if (!pKnob)
        return;
    const double w = bm.m_pBtn34x15 ? bm.m_pBtn34x15->getWidth() : 0;
    // The knob stands right of the small-button width plus 10.
    m_pDelayKnob->Initialize(CPoint(w + 10, 0), this, kTagDelay, pKnob, bm.m_pDiscSel22, nullptr,
                             pKnob->getWidth() + 4, nullptr);
    m_pDelayKnob->SetVlColor(Scheme(kVlColField), Scheme(kVlColControl), Scheme(kVlColField),
                             Scheme(kVlColMenuText));
    // Down to the bottom line, wherever an earlier build left it.
    const auto& vKnob = m_pDelayKnob->GetControls();
    CRect back;
    m_pDelayKnob->GetGroupSize(back);
    if (!vKnob.empty())
        m_pDelayKnob->MoveView(CPoint(0, kKnobBottom - (vKnob[0].position.y + back.getHeight())));
    m_pDelayKnob->SetTitle("Dly");

    PARAM_DEF def;
    float fValue = 0.0f;
    const bool bValue = ReadValue(m_nDelayIndex, fValue);
    if (ReadDef(m_nDelayIndex, def)) {
        const float fRange = def.max - def.min;
        // The step is normalised to the range: a range of 10 gives 0.01. A zero range gives step
        // 0.
        m_pDelayKnob->SetKnobLim(def.min, def.max, fRange > 0 ? 0.1f / fRange : 0.0f, def.def, def.min,
                                 def.max, 1);
        if (bValue)
            m_pDelayKnob->SetValue(fValue, 0, true);
    }
    // Availability is checked with the value read, or with 0 when it could not be read.
    m_bDelayAvail = Exists(m_nDelayIndex) && IsAvailable(m_nDelayIndex, fValue);
    m_pDelayKnob->SetAvail(m_bDelayAvail);
}

void CADStrip::SetupSwitchRow()
{
    const CVlBitmaps& bm = m_pHost->Bitmaps();
    CBitmap* pSmall = bm.m_pBtn34x15;
    const double y = (pSmall ? pSmall->getHeight() / 2 : 0) + 9;
    CBitmap* pPhantom = bm.m_pBtnRed15x14;
    CBitmap* pSwitch = bm.m_pBtnGreen15x14;
    CBitmap* pMute = bm.m_pBtnOrange15x14;
    // If any bitmap is missing, the row is left as it was.
    if (!pPhantom || !pSwitch || !pMute)
        return;
    // A linked strip's row reaches x 72; an unlinked one stops at 66.
    m_pSwitchRow->InitializeRow(CRect(3, y, m_bLinked ? 72 : 66, y + pSwitch->getHeight() / 2),
                                {pPhantom, pSwitch, pSwitch, pMute}, this, true);
    m_pSwitchRow->SetVlColor(Scheme(kVlColControl));
}

void CADStrip::SetupSwitches()
{
    IVlParams* p = Params();
    // Each button's tag and parameter come from its row of the binding table.
    for (uint32_t i = 0; i < std::size(kSwitchTexts); ++i) {
        CVlButton* pButton = m_pSwitchRow->GetButton(i);
        const CVlBindTable::BOUND* pBound = m_binds.FromShow(kShowSwitch, i);
        // A button without a binding row keeps its previous tag, value and text.
        if (!pButton || !pBound)
            continue;
        const uint32_t nIndex = pBound->nIndex;
        float f = 0.0f;
        const bool bValue = ReadValue(nIndex, f);
        m_pSwitchRow->SetButtonTag(i, pBound->pRow->nTag);
        // The button is on when the value reads above 0.5; an unreadable value shows off.
        m_pSwitchRow->SetButtonVal(i, bValue && f > 0.5f ? 1.0f : 0.0f);
        m_pSwitchRow->SetButtonText(static_cast<int32_t>(i), kSwitchTexts[i], kSwitchTexts[i]);
        m_pSwitchRow->SetButtonAvail(static_cast<int32_t>(i), IsAvailable(nIndex, f));
        pButton->setTooltipInfo(p->GetParamLabel(nIndex).c_str(), "On/Off");
    }
    m_pSwitchRow->SetFont(-1, kNormalFontVerySmall, 0, 0, VlTextWhiteCColor());
}

void CADStrip::EnableMeters()
{
    m_bHasMeter = false;
    // No PPM control or no crosspoint means no meter.
    IPpmCntl* pPpm = m_pUnit->m_pPpmCntl;
    if (!pPpm)
        return;
    uint32_t x = 0;
    m_bHasMeter = m_pUnit->Conv2XPoint(CHAN_AD, m_nLocalChan, &x, nullptr);
    if (!m_bHasMeter)
        return;
    m_nMeterIndex = x;
    const uint32_t nShown = m_bLinked ? 2 : 1;
    for (uint32_t k = 0; k < nShown; ++k)
        if (x + k < PPM_MAX_CHANNEL)
            pPpm->EnaPpmChan(false, x + k + 1);
}

CADStrip::TYPE_CHOICES CADStrip::TypeChoices(uint32_t nTypeIndex) const
{
    IVlParams* p = Params();
    auto possible = [&](float v) {
        const PARAM_RESULT r = p->CheckCaps(nTypeIndex, v, 0);
        // A type counts as possible when the caps return done, no effect or outside usable.
        return r == PR_DONE || r == PR_NO_EFFECT_VALUE || r == PR_OUTSIDE_USABLE;
    };
    TYPE_CHOICES t;
    const bool p0 = possible(INPUT_LINE);
    t.bMic = possible(INPUT_MIC);
    t.bInst = possible(INPUT_INST);
    // Line is also the fallback when neither Mic nor Inst is possible, so nChoices is always at
    // least 1.
    t.bLine = p0 || (!t.bMic && !t.bInst);
    t.nChoices = (t.bLine ? 1 : 0) + (t.bMic ? 1 : 0) + (t.bInst ? 1 : 0);
    return t;
}

CBitmap* CADStrip::TypeImage(double dWidth, bool bSelected)
{
    // The cache is keyed by rounded width, with negative widths as 0. It lives in the host's
    // bitmaps, so strips of the same width share one image, with separate maps for selected and
    // inactive.
    const auto nKey = static_cast<uint32_t>(std::max(0L, std::lround(dWidth)));
    CVlBitmaps& bm = m_pHost->Bitmaps();
    auto& cache = bSelected ? bm.m_mapAdTypeSel : bm.m_mapAdTypeInactive;
    auto it = cache.find(nKey);
    if (it == cache.end() || !it->second) {
        const CColor& c = bSelected ? kColorSelected : kColorInActive;
        auto pImage =
            CVlBitmaps::CreateStdButton(m_pFrame, CVlBitmaps::kShapeRoundRect, static_cast<float>(nKey),
                                        static_cast<float>(kTypeHeight), c, c, 2, false);
        // A failed creation returns null, and SetupTypeRow then builds no row.
        if (!pImage)
            return nullptr;
        it = cache.insert_or_assign(nKey, pImage).first;
    }
    return it->second;
}

void CADStrip::SetTypeButton(uint32_t nButton, uint32_t nTypeIndex, const TYPE_CHOICES& t,
                             CControlListener* pListener)
{
    CVlButton* pButton = m_pTypeRow->GetButton(nButton);
    if (!pButton)
        return;
    const char* pOff = "Line";
    const char* pOn = "Line";
    const char* pTip = "Line only";
    float fMin = 0, fMax = 0;
    // When Mic and Inst are both possible, the button toggles Mic (1) and Inst (2), even if Line
    // is possible too. Mic with Line toggles Line (0) and Mic (1). Otherwise min and max are both
    // 0 and the button reads Line either way.
    if (t.bMic && t.bInst) {
        pOff = "Mic";
        pOn = "Inst";
        pTip = "Mic/Inst";
        fMin = 1;
        fMax = 2;
    } else if (t.bMic && t.bLine) {
        pOn = "Mic";
        pTip = "Line/Mic";
        fMax = 1;
    }
    // A button can report to a strip other than this one: the embedded strip's type button reports
    // to the embedded strip.
    pButton->setListener(pListener);
    m_pTypeRow->SetButtonTag(nButton, kTagInputType);
    m_pTypeRow->SetButtonText(static_cast<int32_t>(nButton), pOff, pOn);
    pButton->setMin(fMin);
    pButton->setMax(fMax);
    IVlParams* p = Params();
    pButton->setTooltipInfo(p ? p->GetParamLabel(nTypeIndex).c_str() : "", pTip);
    pButton->SetFont(kNormalFontSmall, 0, 0, VlTextWhiteCColor());
    float f = 0.0f;
    if (ReadValue(nTypeIndex, f))
        pButton->setValue(static_cast<float>(TruncInt(f + 0.5f)));
    pButton->setDirty(true);
}

void CADStrip::SetupTypeRow()
{
    if (m_bEmbedded || !m_pTypeRow)
        return;
    CBitmap* pLink = m_pHost->Bitmaps().m_pBtn17x14;
    const double lw = pLink ? pLink->getWidth() : 0;
    const TYPE_CHOICES left = TypeChoices(m_nTypeIndex);
    CRect fs;
    m_pFaderStrip->GetGroupSize(fs);
    // The right limit for the row and its menus, measured on the fader strip that the first
    // SetMode built.
    const double dRight = fs.getWidth() - 7;

    tTypeLayout eLayout = kTypeSingle;
    // Single layout: only the type button. It is 34 wide when the group parameter is usable,
    // leaving room for the menu; otherwise 69 linked or 63 unlinked. Double adds the link button,
    // and triple adds the embedded strip's type button.
    double w = m_bGroupUsable ? 34 : (m_bLinked ? 69 : 63);
    if (m_bHasLink && m_pEmbedded) {
        eLayout = kTypeTriple;
        w = (m_bLinked ? 69 : 63) - lw / 2;
    } else if (m_bHasLink) {
        eLayout = kTypeDouble;
        w = (m_bLinked ? 65 : 59) - lw;
    }

    // Room at the row's end for the group menus of the channels it shows.
    CBitmap* pMenu = m_pHost->Bitmaps().m_pMenuField;
    const double dMenuW = (pMenu ? pMenu->getWidth() : 0) + kMenuGap;
    m_dEmbMenuX = -1;
    double dRowEnd = 3 + w;
    if (eLayout != kTypeSingle) {
        const bool bRightMenu = eLayout == kTypeTriple && m_pEmbedded->m_bGroupOffered;
        // Each offered group menu pulls the row end left by its width plus the gap. Triple splits
        // the loss between its two type buttons. For example, right limit 100, a 20-wide menu
        // field and both menus offered give 23 per menu: the row ends at 54, and each type button
        // loses 23.
        dRowEnd = dRight - dMenuW * ((m_bGroupOffered ? 1 : 0) + (bRightMenu ? 1 : 0));
        const double dShrink = dRight - dRowEnd;
        w -= eLayout == kTypeTriple ? dShrink / 2 : dShrink;
        if (bRightMenu)
            m_dEmbMenuX = dRowEnd + kMenuGap + (m_bGroupOffered ? dMenuW : 0);
    }
    // In the single layout the row ends at 3 + w, and the menu follows it.
    SetGroupMenuX(dRowEnd + kMenuGap);

    TYPE_CHOICES right;
    std::vector<CBitmap*> vImages = {TypeImage(w, left.nChoices >= 2)};
    if (eLayout != kTypeSingle)
        vImages.push_back(pLink);
    if (eLayout == kTypeTriple) {
        right = TypeChoices(m_pEmbedded->m_nTypeIndex);
        vImages.push_back(TypeImage(w, right.nChoices >= 2));
    }
    // If any image is missing, no row is built.
    if (std::find(vImages.begin(), vImages.end(), nullptr) != vImages.end())
        return;
    const CRect row(3, 3, dRowEnd, 3 + kTypeHeight);
    m_pTypeRow->InitializeRow(row, vImages, this, false);
    m_pTypeRow->SetVlColor(Scheme(kVlColControl));

    SetTypeButton(0, m_nTypeIndex, left, this);
    if (eLayout != kTypeSingle) {
        if (CVlButton* pButton = m_pTypeRow->GetButton(1)) {
            m_pTypeRow->SetButtonTag(1, kTagLink);
            m_pTypeRow->SetButtonText(1, "L", "L");
            pButton->SetFont(kNormalFontVerySmall, 0, 0, VlTextWhiteCColor());
            pButton->setTooltipInfo(Params()->GetParamLabel(m_nLinkIndex).c_str(), "On/Off");
            // Shows the link state read in LookUpIndices.
            m_pTypeRow->SetButtonVal(1, m_bLinked ? 1.0f : 0.0f);
        }
    }
    if (eLayout == kTypeTriple)
        SetTypeButton(2, m_pEmbedded->m_nTypeIndex, right, m_pEmbedded.get());
}

void CADStrip::SetupGroupMenu()
{
    CBitmap* pImage = m_pHost->Bitmaps().m_pMenuField;
    if (!pImage)
        return;
    // The menu is created once and appended, because the first RebuildChildList ran before it
    // existed; later rebuilds list it themselves.
    if (!m_pGroupMenu) {
        m_pGroupMenu = makeOwned<CVlOptionMenu>(CRect(0, 0, pImage->getWidth(), pImage->getHeight()), this,
                                                kTagGroup, pImage, nullptr, 0x602);
        m_pGroupMenu->setHoriAlign(kCenterText);
        m_pGroupMenu->setFont(kNormalFontSmall);
        m_pGroupMenu->setValueToStringProc(AdGrpMenuString, m_pGroupMenu.get());
        m_vControls.push_back({m_pGroupMenu, nullptr, CPoint(m_dMenuX, 3), true, m_bGroupOffered});
        m_nControls = static_cast<uint32_t>(m_vControls.size());
    }
    m_pGroupMenu->setFontColor(Scheme(kVlColMenuText));
    m_pGroupMenu->setTooltipInfo(Params()->GetParamLabel(m_nGroupIndex).c_str(), "Select group");
    if (VIEW_CONTROL* pEntry = FindView(m_pGroupMenu.get()))
        pEntry->shown = m_bGroupOffered;

    PARAM_DEF def;
    if (!m_bGroupPresent || !ReadDef(m_nGroupIndex, def))
        return;
    m_pGroupMenu->removeAllEntry();
    // Entries run from 0 to max, with max clamped to 1024; a negative max leaves no entries. Entry
    // 0 means no group, in the control color; entry v uses group color v-1 modulo kNumGroups.
    const int32_t nMax = std::clamp(TruncInt(def.max), -1, 1024);
    for (int32_t v = 0; v <= nMax; ++v) {
        const CColor& color =
            v == 0 ? Scheme(kVlColControl) : m_aGroupColors[static_cast<uint32_t>(v - 1) % kNumGroups];
        // Icons are cached in the host's bitmaps by value only, so the first strip to create an
        // icon fixes its color for all strips.
        auto& icon = m_pHost->Bitmaps().m_mapAdGroupIcon[static_cast<uint32_t>(v)];
        if (!icon)
            icon = CVlBitmaps::CreateMenuColor(m_pFrame, 14, 14, color, 0.3f, false, false);
        std::string sTitle;
        if (def.kind == PARAM_KIND_ENUM && def.labels)
            sTitle = CConversions::WString2String(def.labels[v]);
        else
            sTitle = v == 0 ? "-" : "G" + std::to_string(v);
        auto pItem = makeOwned<CMenuItem>(sTitle.c_str(), v, CMenuItem::kNoFlags, icon.get());
        m_pGroupMenu->addEntry(pItem.get());
    }
    float f = 0.0f;
    if (ReadValue(m_nGroupIndex, f))
        m_pGroupMenu->setValue(f);
}

void CADStrip::SetMode(uint32_t eMode)
{
    IVlParams* p = Params();
    // Does nothing until all four children exist.
    if (!p || !m_pFaderStrip || !m_pSwitchRow || !m_pLevelButtons || !m_pDelayKnob)
        return;
    const uint32_t nCount = p->GetNumberParams();
    // The mode picks the gain parameter. An unknown mode picks none, and m_nGainIndex then keeps
    // its previous value.
    const uint32_t nGainId = eMode == INPUT_INST   ? kPidInstGain
                             : eMode == INPUT_MIC  ? kPidMicGain
                             : eMode == INPUT_LINE ? kPidLineClipLevel
                                                   : 0;
    bool bGainFound = false;
    if (nGainId != 0) {
        const uint32_t nIndex = GetParameterIndex(nGainId, m_nLocalChan);
        bGainFound = nIndex != nCount;
        if (bGainFound)
            m_nGainIndex = nIndex;
    }
    ResolveBindings();
    PARAM_DEF gain;
    const bool bGainDef = ReadDef(m_nGainIndex, gain);
    const bool bLine = eMode == INPUT_LINE;

    // Level buttons are available only in Line mode, with the gain parameter found, of int kind or
    // without a definition, and with at least one button.
    m_bLevelAvail = bLine && bGainFound && (!bGainDef || gain.kind == PARAM_KIND_INT) &&
                    m_pLevelButtons->GetNumButtons() > 0;
    m_pLevelButtons->SetButtonAvail(-1, m_bLevelAvail);
    m_bDelayAvail = Exists(m_nDelayIndex) && IsAvailable(m_nDelayIndex, 0.0f);
    m_pDelayKnob->SetAvail(m_bDelayAvail);

    // 0 meters without the PPM feature parameter, 2 for a linked strip, 1 otherwise.
    const uint32_t nMeters = !Exists(GetParameterIndex(kPidPpmFeature, 0)) ? 0 : m_bLinked ? 2 : 1;
    const CPoint origin = m_GroupRect.getTopLeft();
    CRect rect(origin.x, origin.y, origin.x + kStripWidth, origin.y + kStripHeight);
    if (nMeters >= 2)
        rect.right += kMeterWidth * (nMeters - 1);
    double dEmbedded = 0;
    if (m_pEmbedded) {
        CRect e;
        m_pEmbedded->GetGroupSize(e);
        dEmbedded = e.getWidth() - 3;
        rect.right += dEmbedded;
    }
    CRect sw;
    m_pSwitchRow->GetGroupSize(sw);
    if (!m_pSwitchRow->GetControls().empty())
        rect.right =
            std::max(rect.right, origin.x + m_pSwitchRow->GetControls()[0].position.x + sw.getWidth() + 3);

    // Channel numbers are one-based from the label base: base 4 gives 5, plus 6 when linked.
    std::vector<uint32_t> vChans = {m_nLabelBase + 1};
    if (m_bLinked)
        vChans.push_back(m_nLabelBase + 2);
    // The fader strip keeps its controls (and a name being edited) unless the meter count or
    // the fader length changes.
    const CVlBitmaps& bm = m_pHost->Bitmaps();
    // The overload and signal LEDs appear only when there are no meters.
    CBitmap* pLedOL = nMeters == 0 ? bm.m_pLedPpmOL.get() : nullptr;
    CBitmap* pLedSig = nMeters == 0 ? bm.m_pLedPpm.get() : nullptr;
    CBitmap* pRow = bm.m_pBtnGreen15x14;
    // With four or more switch buttons, the LEDs move down by half a row-button height.
    CPoint ledShift(0, m_pSwitchRow->GetNumButtons() >= 4 && pRow ? pRow->getHeight() / 2 : 0);
    auto buildFaderStrip = [&] {
        if (!m_pFaderStrip->Initialize(rect, this, bLine ? kFaderLengthLine : kFaderLength, bm.m_pBarKnob8x18,
                                       nMeters, bm.m_pPpmOn, bm.m_pPpmOff, pLedOL, pLedSig, vChans, true,
                                       nullptr))
            return false;
        m_pFaderStrip->SetSliderPos(bLine ? kFaderPosLine : kFaderPos, bLine && !m_bLevelAvail, ledShift);
        return true;
    };
    if (!buildFaderStrip())
        return;
    // The line-level buttons stand above the short Line fader, where the meter box would be:
    // the box and its bars move right of them.
    if (bLine && m_bLevelAvail && nMeters > 0) {
        CRect box, levels;
        m_pFaderStrip->GetPpmSize(box);
        m_pLevelButtons->GetGroupSize(levels);
        // For example, level buttons ending 40 right of the origin and a box starting at 20 give a
        // shift of 22. The fader strip is then rebuilt with the box moved right.
        const double dShift = levels.right - origin.x + 2 - box.left;
        if (dShift > 0) {
            ledShift.x = dShift;
            if (!buildFaderStrip())
                return;
        }
    }
    // The delay knob stands right of the meter box, where it covers none of the box's scale;
    // the strip widens by what the knob needs beyond its own width.
    const auto& vKnob = m_pDelayKnob->GetControls();
    if (nMeters > 0 && m_bDelayAvail && !vKnob.empty()) {
        CRect box, knob;
        m_pFaderStrip->GetPpmSize(box);
        m_pDelayKnob->GetGroupSize(knob);
        const double x = box.right + kMenuGap;
        m_pDelayKnob->MoveView(CPoint(x - vKnob[0].position.x, 0));
        // The strip widens by whatever the knob's right edge plus the gap exceeds the strip's own
        // width, not counting the embedded part.
        const double dWiden = x + knob.getWidth() + kMenuGap - (rect.getWidth() - dEmbedded);
        if (dWiden > 0) {
            rect.right += dWiden;
            if (!buildFaderStrip())
                return;
        }
    }
    m_pFaderStrip->SetTabRef(kTabRow, m_nTabColumn);
    // The stored tab reference and callback are reapplied, because the fader strip may have been
    // rebuilt.
    m_pFaderStrip->SetTabCallback(m_pTabCallback);
    m_pFaderStrip->SetVlColor(Scheme(kVlColBackground), Scheme(kVlColControl), Scheme(kVlColField),
                              Scheme(kVlColMenuText), Scheme(kVlColLabelText), Scheme(kVlColControl));
    m_pFaderStrip->SetTransparent(m_bEmbedded);
    if (nMeters == 0) {
        m_pFaderStrip->SetLedText(0, "ol");
        m_pFaderStrip->SetLedText(1, "sig");
    }

    if (bGainDef && gain.max > gain.min) {
        const float fRange = gain.max - gain.min;
        float fValue = 0.0f;
        const bool bValue = ReadValue(m_nGainIndex, fValue);
        if (eMode == INPUT_MIC || eMode == INPUT_INST) {
            // The step is normalised to the gain range.
            m_pFaderStrip->SetSliderLim(gain.min, gain.max, gain.step / fRange, gain.def, gain.min, gain.max,
                                        false);
            m_pFaderStrip->SetSliderClamp(gain.usableMin, gain.usableMax);
            m_pFaderStrip->SetSliderScale(10, false, gain.max, -fRange / 10);
            if (bValue)
                m_pFaderStrip->SetGain(fValue, 0, true);
        } else if (bLine) {
            // In Line mode the fader sets only the trim around the chosen 3 dB step, so its limits
            // are the trim bounds. The parameter's own range goes along as the outer limits.
            m_pFaderStrip->SetSliderLim(m_fTrimLower, m_fTrimUpper, gain.step / 3, 0, gain.min, gain.max,
                                        false);
            m_pFaderStrip->SetSliderClamp(m_fTrimLower, m_fTrimUpper);
            m_pFaderStrip->SetSliderScale(2, true, m_fTrimUpper, m_fTrimLower);
            if (bValue)
                ShowLineLevel(fValue, gain, true);
        }
        m_pFaderStrip->SetGainTooltip(p->GetParamLabel(m_nGainIndex).c_str(), Narrow(gain.unit).c_str());
    }

    // Entry 0 names this channel; entry 1 names its linked partner.
    for (uint32_t k = 0; k < m_vNameIndex.size(); ++k) {
        std::wstring sName;
        float f = 0.0f;
        if (Exists(m_vNameIndex[k]) && p->GetParam(m_vNameIndex[k], &f, &sName) == PR_DONE)
            m_pFaderStrip->SetChanName(k, sName);
    }

    if (m_pGroupMenu)
        if (VIEW_CONTROL* pEntry = FindView(m_pGroupMenu.get()))
            pEntry->shown = m_bGroupOffered;
    float fGroup = 0.0f;
    const bool bGroup = m_bGroupOffered && ReadValue(m_nGroupIndex, fGroup);
    // A group that isn't offered or can't be read shows ring 0, which is black and off.
    SetGrpRing(bGroup ? static_cast<uint32_t>(std::max(0, TruncInt(fGroup))) : 0);
    m_pFaderStrip->HideGrpRing(false);
    m_pFaderStrip->EnableGroup(IsEnabled());
    // New views of the fader strip would land above the rows and buttons: then all views go
    // back in child order, so that no background covers what is drawn over it. Views that
    // stayed on the frame are left alone, and with them the keyboard focus.
    if (IsVisible() && !m_pFaderStrip->IsOnFrame())
        RemSubviews(false, 0);
    ShowGroup(IsVisible());
    setDirty(true);
}

void CADStrip::ShowLineLevel(float v, const PARAM_DEF& def, bool bNoRedraw)
{
    // Splits a clip level into a 3 dB step and a trim. For example, with min -6 and v 10: q is 3,
    // N is 5, r is 1 and fBase is 9, so 9 + 1 restores 10. With v -5: q is -1, N is 1, r is -2 and
    // fBase is -3.
    const int32_t q = TruncInt((v + 1.5f + 0.001f) / 3.0f);
    const int32_t N = q - TruncInt(def.min / 3.0f);
    const float r = v - 3.0f * static_cast<float>(q);
    const float fBase = 3.0f * static_cast<float>(N) + def.min;
    if (N != m_nLineStep) {
        // The buttons are refreshed only when the step changes.
        m_nLineStep = N;
        SetLineStep();
    }
    SetLineClamp(def);
    m_pFaderStrip->SetGain(r, fBase, bNoRedraw);
}

void CADStrip::SetLineClamp(const PARAM_DEF& def)
{
    const auto nTop = static_cast<int32_t>(m_pLevelButtons ? m_pLevelButtons->GetNumButtons() : 0) - 1;
    float fLow = m_fTrimLower, fHigh = m_fTrimUpper;
    // The trim cannot go below 0 on the lowest step or above 0 on the top step, so the level stays
    // inside the buttons' range.
    if (m_nLineStep == 0)
        fLow = 0;
    else if (m_nLineStep == nTop)
        fHigh = 0;
    m_pFaderStrip->SetSliderClamp(fLow, fHigh, def.min, def.max);
}

// ------------------------------------------------------------------------------ state

void CADStrip::SetIsEmbedded(bool bEmbedded)
{
    m_bEmbedded = bEmbedded;
    // An embedded strip's fader draws without background over its host strip.
    if (m_pFaderStrip)
        m_pFaderStrip->SetTransparent(bEmbedded);
}

void CADStrip::AddEmbeddedStrip(SharedPointer<CADStrip> pStrip)
{
    // The child list picks up the embedded strip at the next Initialize, through RebuildChildList.
    m_pEmbedded = pStrip;
    if (m_pEmbedded)
        m_pEmbedded->SetIsEmbedded(true);
}

void CADStrip::ResetEmbeddedState()
{
    // Clears the embedded flag on both strips.
    if (m_pEmbedded)
        m_pEmbedded->SetIsEmbedded(false);
    m_pEmbedded = nullptr;
    SetIsEmbedded(false);
}

void CADStrip::SetGrpRing(uint32_t nGroup)
{
    if (!m_pFaderStrip)
        return;
    // Groups 1 to kNumGroups get their color ring; 0 or anything larger turns the ring off, in
    // black.
    if (nGroup >= 1 && nGroup <= kNumGroups)
        m_pFaderStrip->SetGrpRing(m_aGroupColors[nGroup - 1], true);
    else
        m_pFaderStrip->SetGrpRing(kBlackCColor, false);
}

void CADStrip::SetGroupMenuX(double x)
{
    m_dMenuX = x;
    // Without a menu entry the x is only stored, and the next RebuildChildList uses it.
    if (VIEW_CONTROL* pEntry = m_pGroupMenu ? FindView(m_pGroupMenu.get()) : nullptr) {
        pEntry->position = CPoint(x, 3);
        UpdSubview(pEntry);
    }
}

void CADStrip::SetLineStep()
{
    if (!m_pLevelButtons)
        return;
    const auto n = static_cast<int32_t>(m_pLevelButtons->GetNumButtons());
    for (int32_t i = 0; i < n; ++i)
        m_pLevelButtons->SetButtonVal(static_cast<uint32_t>(i), i == n - 1 - m_nLineStep ? 1.0f : 0.0f);
}

bool CADStrip::AdGrpMenuString(float fValue, char* pText, void* pMenu)
{
    auto* pOption = static_cast<COptionMenu*>(pMenu);
    // Values outside the menu's entries are rejected.
    if (fValue < 0 || !pOption || fValue >= static_cast<float>(pOption->getNbEntries()))
        return false;
    if (pText && pOption->getEntry(static_cast<int32_t>(fValue))) {
        const auto v = static_cast<uint32_t>(fValue);
        // Writes "G" plus the value, or "-" for 0, into the 32-byte text buffer.
        if (v > 0)
            std::snprintf(pText, 32, "G%u", v);
        else
            std::strcpy(pText, "-");
    }
    // Still returns true when no text was written.
    return true;
}

// ------------------------------------------------------------------------------ layout

void CADStrip::GetGroupSize(CRect& rect)
{
    // The result is an empty rectangle until a fader strip exists.
    rect = CRect();
    if (!m_pFaderStrip)
        return;
    m_pFaderStrip->GetGroupSize(rect);
    auto unite = [&rect](CViewGroup* pGroup) {
        if (!pGroup)
            return;
        CRect r;
        pGroup->GetGroupSize(r);
        // Children with neither width nor height, such as rows that were never built, are skipped.
        if (r.getWidth() <= 0 && r.getHeight() <= 0)
            return;
        rect.left = std::min(rect.left, r.left);
        rect.top = std::min(rect.top, r.top);
        rect.right = std::max(rect.right, r.right);
        rect.bottom = std::max(rect.bottom, r.bottom);
    };
    unite(m_pSwitchRow);
    unite(m_pTypeRow);
    // The level buttons and the knob count toward the size only while available.
    if (m_bLevelAvail)
        unite(m_pLevelButtons);
    if (m_bDelayAvail)
        unite(m_pDelayKnob);
    unite(m_pEmbedded);
}

void CADStrip::PlaceViews(bool bRedraw)
{
    if (!m_pFaderStrip)
        return;
    // Children place themselves first, so the sizes read below are current.
    for (uint32_t i = 0; i < m_nControls && i < m_vControls.size(); ++i)
        if (m_vControls[i].group)
            m_vControls[i].group->PlaceViews(bRedraw);
    CRect own, emb;
    m_pFaderStrip->GetGroupSize(own);
    for (uint32_t i = 0; i < m_nControls && i < m_vControls.size(); ++i) {
        VIEW_CONTROL& c = m_vControls[i];
        if (c.group && c.group == m_pEmbedded.get()) {
            m_pEmbedded->GetGroupSize(emb);
            // Right-aligns the embedded strip against this strip's fader strip.
            c.position = CPoint(own.getWidth() - emb.getWidth(), 0);
            if (m_dEmbMenuX >= 0)
                m_pEmbedded->SetGroupMenuX(m_dEmbMenuX - c.position.x);
        }
        UpdSubview(i);
    }
    CRect r;
    GetGroupSize(r);
    // Keeps the origin and takes the size united from the children.
    m_GroupRect = CRect(m_GroupRect.getTopLeft(), r.getSize());
    if (bRedraw)
        setDirty(true);
}

// ------------------------------------------------------------------------------ tab order

uint32_t CADStrip::SetTabRef(uint32_t nRow, uint32_t nColumn)
{
    m_nTabColumn = nColumn;
    // Only the fader strip takes part in tab order. The result is its next column, or the given
    // column when there is no fader strip.
    return m_pFaderStrip ? m_pFaderStrip->SetTabRef(nRow, nColumn) : nColumn;
}

bool CADStrip::GetTabRef(uint32_t& /*nRow*/, uint32_t& /*nColumn*/)
{
    // The strip reports no tab position of its own.
    return false;
}

void CADStrip::SetTabCallback(IVlTabCallback* pCallback)
{
    // Kept so that SetMode can hand it to a rebuilt fader strip.
    m_pTabCallback = pCallback;
    if (m_pFaderStrip)
        m_pFaderStrip->SetTabCallback(pCallback);
}

void CADStrip::SetFocus(uint32_t nRow, uint32_t nColumn, bool bSet)
{
    // Focus goes to the fader strip, the only child in tab order.
    if (m_pFaderStrip)
        m_pFaderStrip->SetFocus(nRow, nColumn, bSet);
}
