/*
 * Shows one routing preset of a unit as a column of views: a sources box with a line per set in
 * use, an outputs box with meters, and the preset's name field. Initialize creates the views,
 * resolves the binding table's parameter indices for the preset and reads the routing maps;
 * InitStrip then lays everything out and SetActiveIn paints buttons and lamps. Unit changes arrive
 * in ParamChanged, which hands each bound parameter to ShowChange to repaint, update a routing map
 * or lay the strip out again. PpmChanged copies meter levels by the routed channels, and
 * valueChanged writes the bound parameter when a set button is clicked.
 */
#include "gui/rtpreset/RtPreStrip.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/kit/VlGuiColors.h"
#include "gui/model/UnitMan.h"
#include "gui/section/ParamAccess.h"
#include "gui/section/VlSectionHost.h"
#include "shared/CConversions.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

namespace {

constexpr double kSetX = 6;        // set buttons and lamps
constexpr double kFirstSetY = 28;  // below the sources box's title
constexpr double kGap = 3;         // between lines, boxes and meters
constexpr double kMinWidth = 73;   // outputs box and name field
constexpr double kNameHeight = 14;
// An outputs box without meters still holds its title line.
constexpr double kMinOutputsHeight = 16;

// The integer part of a value, 0 for anything negative or not a number.
uint32_t Whole(float f)
{
    // Worked values: 2.7 gives 2, 0.5 gives 0, -3 gives 0. A routing value of 0 therefore doubles
    // as "not routed", and the callers keep a row only for a nonzero result.
    return std::isfinite(f) && f >= 1.0f ? static_cast<uint32_t>(f) : 0;
}

// Tests the integer part, unlike Whole: -1.5 counts as nonzero, 0.9 and NaN do not.
bool NonZero(float f)
{
    return std::isfinite(f) && std::trunc(f) != 0.0f;
}

}  // namespace

// --- CRtStrpGrBack ----------------------------------------------------------------------------

CRtStrpGrBack::CRtStrpGrBack(const CRect& rect) : CArrBack(rect, CPoint(3, 2)) {}

// InitStrip sets both titles on every layout, so the comparison keeps an unchanged title from
// marking the box dirty.
void CRtStrpGrBack::setTitle(const std::string& sTitle)
{
    if (sTitle == GetTitle())
        return;
    SetTitle(sTitle.c_str());
    setDirty(true);
}

// --- CRtPreStrip ------------------------------------------------------------------------------

CRtPreStrip::CRtPreStrip(const CRect& /*rect*/, CFrame* pFrame, IVlSectionHost* pHost, CViewGroup* pSection)
    : CViewGroup(pFrame), m_pHost(pHost), m_pSection(pSection), m_binds(Bindings())
{}

// Terminate keeps the name field and outputs box so that a later Initialize reuses them; the
// destructor drops those last references itself.
CRtPreStrip::~CRtPreStrip()
{
    Terminate();
    m_pNameField = nullptr;
    m_pOutputMeters = nullptr;
    m_pOutputsBox = nullptr;
}

// Removes every subview and forgets the managed list, all per-set groups, the background, sources
// box, output meters and routing maps. The name field and outputs box are kept.
void CRtPreStrip::Terminate()
{
    RemSubviews(false, 0);
    m_vControls.clear();
    m_nControls = 0;
    m_pBack = nullptr;
    m_pSourcesBox = nullptr;
    m_pOutputMeters = nullptr;
    for (uint32_t s = 0; s < kSets; ++s) {
        m_apSetButtons[s] = nullptr;
        m_apTriggerRows[s] = nullptr;
        m_apSetMeters[s] = nullptr;
    }
    m_mOutputs.clear();
    for (auto& m : m_amInputs)
        m.clear();
}

// Null until Initialize has stored a unit, so every reader below checks the result.
IVlParams* CRtPreStrip::Params() const
{
    return m_pHost && m_pUnitMan ? m_pHost->GetVlParams(m_pUnitMan) : nullptr;
}

// Any failed read or non-finite value comes back as 0, which the callers treat as unrouted,
// disarmed or "no choice".
float CRtPreStrip::ReadValue(IVlParams* pParams, uint32_t nIndex) const
{
    float f = 0.0f;
    if (!pParams || pParams->GetParam(nIndex, &f, nullptr) != PR_DONE || !std::isfinite(f))
        return 0.0f;
    return f;
}

std::wstring CRtPreStrip::ReadText(IVlParams* pParams, uint32_t nIndex) const
{
    std::wstring s;
    if (!pParams || pParams->GetParam(nIndex, nullptr, &s) != PR_DONE)
        return std::wstring();
    return s;
}

// Initialize may run again on the same strip: views that already exist are reused, while the list
// of managed controls is rebuilt.
bool CRtPreStrip::Initialize(CUnitMan* pUnit, uint32_t nGlobal)
{
    if (!pUnit || !m_pHost)
        return false;
    m_pUnitMan = pUnit;
    m_nGlobal = nGlobal;
    IVlParams* p = Params();
    if (!p)
        return false;

    if (!m_pBack)
        m_pBack = makeOwned<CVlBack>(CRect(), 2, false);
    m_pBack->setMouseEnabled(false);
    if (!m_pSourcesBox)
        m_pSourcesBox = makeOwned<CRtStrpGrBack>(CRect());
    if (!m_pOutputsBox)
        m_pOutputsBox = makeOwned<CRtStrpGrBack>(CRect());
    // Subviews are removed before the list is rebuilt, so no view from an earlier layout stays
    // attached.
    RemSubviews(false, 0);
    m_vControls.clear();
    m_vControls.push_back({m_pBack, nullptr, CPoint(0, 0), false, true});
    m_vControls.push_back({m_pSourcesBox, nullptr, CPoint(0, 0), false, true});
    m_vControls.push_back({m_pOutputsBox, nullptr, CPoint(0, 0), false, true});
    m_nControls = static_cast<uint32_t>(m_vControls.size());

    // Turns the global strip number into the unit-local preset number. Every channel binding below
    // is looked up for that preset, so a failure here must stop the build.
    if (!m_pUnitMan->Conv2LocChan(CHAN_RTPRESET, nGlobal, &m_nPreset))
        return false;

    // The parameter count serves as the "no parameter" index. The first pass looks up channel rows
    // for this preset and gives every other row that marker; ResolveBlocks then fills in the block
    // rows instance by instance.
    const uint32_t nMissing = p->GetNumberParams();
    m_binds.Resolve(
        [&](const VL_BINDING& r) {
            return r.eInst == kBindInstChannel ? ParamIndexOrMissing(p, r.id, m_nPreset) : nMissing;
        },
        [&](const VL_BINDING&) { return nMissing; });
    m_binds.ResolveBlocks(m_nPreset, nMissing, [&](uint32_t id, uint32_t nInstance) {
        return ParamIndexOrMissing(p, id, nInstance);
    });
    // ReadMaps reads through IndexOf, so it has to follow both resolve calls.
    ReadMaps(p);

    CVlBitmaps* pBitmaps = &m_pHost->Bitmaps();
    // The set meters, set buttons and lamp rows are created anew on each Initialize; the output
    // meters and name field are created only once.
    for (uint32_t s = 0; s < kSets; ++s) {
        m_apSetMeters[s] = makeOwned<CVlPpmMultiGrp>(CRect(0, 0, 16, 24), m_pFrame, pBitmaps, 8);
        m_apSetButtons[s] = makeOwned<CButArr>(m_pFrame);
        m_apTriggerRows[s] = makeOwned<CButArr>(m_pFrame);
        m_vControls.push_back({nullptr, m_apSetMeters[s], CPoint(0, 0), false, true});
        m_vControls.push_back({nullptr, m_apSetButtons[s], CPoint(0, 0), true, true});
        m_vControls.push_back({nullptr, m_apTriggerRows[s], CPoint(0, 0), false, true});
    }
    if (!m_pOutputMeters)
        m_pOutputMeters = makeOwned<CVlPpmMultiGrp>(CRect(0, 0, 16, 24), m_pFrame, pBitmaps, 8);
    if (!m_pNameField) {
        m_pNameField = makeOwned<CVlTextEdit>(CRect(), this, kTagName, nullptr, nullptr, kDoubleClickStyle);
        m_pNameField->setMouseEnabled(false);
    }
    m_vControls.push_back({nullptr, m_pOutputMeters, CPoint(0, 0), false, true});
    m_vControls.push_back({m_pNameField, nullptr, CPoint(0, 0), false, true});
    m_nControls = static_cast<uint32_t>(m_vControls.size());

    // Rows that have no reading yet hold kNoLevel until PpmChanged fills them.
    for (auto& a : m_afInLevels)
        a.fill(kNoLevel);
    m_afOutLevels.fill(kNoLevel);
    // The layout comes first; then meter streams are enabled for every channel found in the
    // routing maps.
    InitStrip();
    InitPpms();
    return true;
}

// A destination row r is read at place r, and a source row of set s at place s * kRows + r; for
// example, set 2, row 5 is place 517. Only routed rows (whole value of 1 or more) enter the maps,
// so a map's size is its routed row count.
void CRtPreStrip::ReadMaps(IVlParams* pParams)
{
    m_mOutputs.clear();
    for (auto& m : m_amInputs)
        m.clear();
    const uint32_t nMissing = pParams->GetNumberParams();
    for (uint32_t r = 0; r < kRows; ++r) {
        const uint32_t o = IndexOf(kShowOutRow, r);
        if (o != nMissing)
            if (const uint32_t v = Whole(ReadValue(pParams, o)))
                m_mOutputs[r] = v;
        for (uint32_t s = 0; s < kSets; ++s) {
            const uint32_t i = IndexOf(kShowInRow, s * kRows + r);
            if (i != nMissing)
                if (const uint32_t v = Whole(ReadValue(pParams, i)))
                    m_amInputs[s][r] = v;
        }
    }
}

// A set is in use if it has a routed source row, an armed trigger (nonzero mode) or a name. Its
// line starts at kFirstSetY for the first line and kGap below the current extent otherwise; for
// example, a previous bottom of 50 puts this line at 53.
bool CRtPreStrip::LayoutSet(IVlParams* pParams, uint32_t s, CPoint& extent, double& dMeterColumn)
{
    CVlBitmaps& bitmaps = m_pHost->Bitmaps();
    const std::wstring sName = ReadText(pParams, IndexOf(kShowSetName, s));
    std::vector<uint32_t> vTriggers;
    for (uint32_t t = 0; t < kTriggers; ++t)
        if (NonZero(ReadValue(pParams, IndexOf(kShowTrgMode, s * kTriggers + t))))
            vTriggers.push_back(t);
    const bool bInUse = !m_amInputs[s].empty() || !vTriggers.empty() || !sName.empty();
    const double y = extent.y == 0 ? kFirstSetY : extent.y + kGap;
    const CColor& control = m_pHost->GetColor(kVlColControl);

    CButArr& buttons = *m_apSetButtons[s];
    // An unused set gets zero buttons, and its rects are cleared below, so it adds nothing to the
    // extent.
    buttons.Initialize(CPoint(kSetX, y), 1, bInUse ? 1 : 0, 1, kTagSet + static_cast<int32_t>(s),
                       bitmaps.m_pBtn70x22, this, false);
    CRect r;
    buttons.GetGroupSize(r);
    const double dButtonsRight = kSetX + r.getWidth();
    CRect b(kSetX, y, dButtonsRight, y + r.getHeight());
    if (bInUse) {
        buttons.SetButtonText(0, CConversions::WString2String(sName).c_str(), nullptr);
    } else {
        buttons.SetButtonAvail(-1, false);
        m_apSetMeters[s]->SetAvailable(false);
        b = CRect();
    }
    buttons.SetVlColor(control);
    buttons.SetFont(-1, kNormalFontVerySmall, 0, 0, VlTextWhiteCColor(), false);

    CButArr& lamps = *m_apTriggerRows[s];
    // One lamp per armed trigger. The loop below retags each lamp kTagLamp + trigger number, so
    // with triggers 1 and 3 armed, lamps 0 and 1 carry kTagLamp + 1 and kTagLamp + 3. SetActiveIn
    // maps lamps back to triggers through these tags.
    lamps.Initialize(CPoint(kSetX, b.bottom), 1, static_cast<uint32_t>(vTriggers.size()), 1,
                     kTagLamp + static_cast<int32_t>(s), bitmaps.m_pLedGreenWide, this, false);
    lamps.GetGroupSize(r);
    CRect l(kSetX, b.bottom, kSetX + r.getWidth(), b.bottom + r.getHeight());
    if (!bInUse || vTriggers.empty()) {
        lamps.SetButtonAvail(-1, false);
        l = CRect();
    }
    for (uint32_t k = 0; k < vTriggers.size(); ++k) {
        lamps.SetButtonMouseable(static_cast<int32_t>(k), false);
        lamps.SetButtonTag(k, kTagLamp + static_cast<int32_t>(vTriggers[k]));
    }
    lamps.SetVlColor(control);

    extent.x = std::max({extent.x, b.right, l.right});
    extent.y = std::max({extent.y, b.bottom, l.bottom});
    if (!bInUse) {
        // The meters of later sets and the outputs stay right of where a button would stand.
        dMeterColumn = std::max(dMeterColumn, dButtonsRight + kGap);
        return false;
    }
    // For a set in use the meter column is set, not raised, so the output meters line up under the
    // last set in use, unless a later unused set pushes the column further right.
    dMeterColumn = b.right + kGap;
    CVlPpmMultiGrp& meters = *m_apSetMeters[s];
    meters.Initialize(CPoint(dMeterColumn, y));
    meters.SetAvailable(true);
    meters.GetGroupSize(r);
    extent.x = std::max(extent.x, dMeterColumn + r.getWidth());
    extent.y = std::max(extent.y, y + r.getHeight());
    return true;
}

// Each set raises the extent and the meter column m in turn; the outputs box, name field and
// background are then sized from them.
bool CRtPreStrip::InitStrip()
{
    IVlParams* p = Params();
    if (!m_pHost || !m_pUnitMan || !p || !m_pBack || !m_apSetButtons[0])
        return false;
    const CRect before = m_pBack->getViewSize();
    const CPoint origin = m_GroupRect.getTopLeft();
    CPoint extent(0, 0);
    double m = 0;
    for (uint32_t s = 0; s < kSets; ++s)
        LayoutSet(p, s, extent, m);

    const CColor& control = m_pHost->GetColor(kVlColControl);
    const std::string sNumber = std::to_string(m_nPreset + 1);
    m_pSourcesBox->setViewSize(CRect(0, 0, extent.x, extent.y), true);
    SetObjectPosition(m_pSourcesBox.get(), CPoint(3, 3));
    m_pSourcesBox->SetColor(control, -1);
    m_pSourcesBox->SetTransparent(false);
    m_pSourcesBox->setTitle(sNumber + ". Sources");

    // Example: a sources extent of 80 in height and 24-high meters give y0 = 86, an outputs box
    // from 86 to 116 (h + 6), a name field from 119 to 133, and extent.y = 86 + 24 + 23 = 133.
    // Without any set line, the outputs box starts at 3.
    const double y0 = extent.y == 0 ? 3 : extent.y + 6;
    m_pOutputMeters->Initialize(CPoint(m, y0 + 3));
    m_pOutputMeters->SetAvailable(true);
    CRect r;
    m_pOutputMeters->GetGroupSize(r);
    const double h = std::max(r.getHeight(), kMinOutputsHeight);
    const double w = std::max({kMinWidth, m + r.getWidth(), static_cast<double>(extent.x)});

    const CColor& field = m_pHost->GetColor(kVlColField);
    m_pNameField->setViewSize(CRect(0, 0, w, kNameHeight), true);
    SetObjectPosition(m_pNameField.get(), CPoint(3, y0 + h + 9));
    m_pNameField->setFont(kNormalFontSmaller);
    m_pNameField->SetVlColor(field);
    m_pNameField->setBackColor(field);
    m_pNameField->setFontColor(m_pHost->GetColor(kVlColLabelText));
    m_pNameField->setStyle(kNoFrame);
    m_pNameField->setWantsFocus(false);
    m_pNameField->setText(CConversions::WString2String(ReadText(p, IndexOf(kShowName))).c_str());

    m_pOutputsBox->setViewSize(CRect(0, 0, w, h + 6), true);
    SetObjectPosition(m_pOutputsBox.get(), CPoint(3, y0));
    m_pOutputsBox->SetColor(control, -1);
    m_pOutputsBox->setTitle(sNumber + ". Outputs");

    extent.x = std::max(extent.x, 3 + w);
    extent.y = std::max(extent.y, y0 + h + 23);
    // The rectangle is built from the origin and a size, so the background spans the extent plus a
    // 3-pixel margin.
    m_pBack->setViewSize(CRect(origin, CPoint(extent.x + 3, extent.y + 3)), true);
    m_pBack->SetColor(m_pHost->GetColor(kVlColBackground), -1);
    m_GroupRect = m_pBack->getViewSize();
    // The child groups (buttons, lamps, meters) keep their own offsets from the strip's corner.
    MoveTo(origin);

    // The section repositions its views after the strip's own layout; the parent is resized only
    // when the background's size actually changed.
    ShowGroup(IsVisible());
    if (m_pSection) {
        m_pSection->PlaceViews(false);
        m_pSection->setDirty(true);
    }
    if (m_pBack->getViewSize() != before)
        m_pHost->ResizeParent(true);
    // Buttons and lamps may have just been rebuilt, so their images and values are restored from
    // the current choice.
    SetActiveIn(ReadValue(p, IndexOf(kShowChoice)), p);
    return true;
}

// Does nothing without the unit's parameters or a meter control.
void CRtPreStrip::EnableMeter(bool bSecondSet, uint32_t nValue)
{
    IVlParams* p = Params();
    if (IPpmCntl* pCntl = p ? p->GetPpmCntl() : nullptr)
        pCntl->EnaPpmChan(bSecondSet, nValue);
}

// A channel routed in several rows is enabled once for each of those rows.
void CRtPreStrip::InitPpms()
{
    IVlParams* p = Params();
    IPpmCntl* pCntl = p ? p->GetPpmCntl() : nullptr;
    if (!pCntl)
        return;
    for (const auto& [r, v] : m_mOutputs)
        pCntl->EnaPpmChan(true, v);
    for (const auto& m : m_amInputs)
        for (const auto& [r, v] : m)
            pCntl->EnaPpmChan(false, v);
}

// fChosen is the set number (1-based) that the unit's triggers chose, and fDirectSet is the direct
// choice, with 0 for none.
void CRtPreStrip::SetActiveIn(float fDirect, IVlParams* pParams)
{
    if (!pParams || !m_pHost || !m_apSetButtons[0])
        return;
    CVlBitmaps& bitmaps = m_pHost->Bitmaps();
    const float fChosen = std::trunc(ReadValue(pParams, IndexOf(kShowChosen)));
    const float fDirectSet = std::isfinite(fDirect) ? std::trunc(fDirect) : 0.0f;
    for (uint32_t s = 0; s < kSets; ++s) {
        CButArr& lamps = *m_apTriggerRows[s];
        bool bArmed = false;
        bool bAllMet = true;
        for (uint32_t k = 0; k < lamps.GetNumButtons(); ++k) {
            // Unsigned arithmetic makes any tag below kTagLamp wrap to a large value, so the t >=
            // kTriggers test also skips those.
            const uint32_t t = lamps.GetButtonTag(k) - static_cast<uint32_t>(kTagLamp);
            CVlButton* pLamp = lamps.GetButton(k);
            if (t >= kTriggers || !pLamp)
                continue;
            const uint32_t i = s * kTriggers + t;
            if (NonZero(ReadValue(pParams, IndexOf(kShowTrgMode, i)))) {
                const bool bMet = NonZero(ReadValue(pParams, IndexOf(kShowTrgState, i)));
                pLamp->setBackground(bMet ? bitmaps.m_pLedGreenWide : bitmaps.m_pLedRedWide);
                lamps.SetButtonVal(k, 1.0f);
                bArmed = true;
                bAllMet = bAllMet && bMet;
            } else {
                lamps.SetButtonVal(k, 0.0f);
            }
        }
        CButArr& buttons = *m_apSetButtons[s];
        CVlButton* pButton = buttons.GetButton(0);
        if (!pButton)
            continue;
        CBitmap* pImage = bitmaps.m_pBtn70x22;
        // The highlight appears only when there is no direct choice, this set is the one the
        // triggers chose, and it has an armed trigger. It is green if every armed trigger is met
        // and red otherwise. Example: no direct choice, fChosen 2, set index 1 with one met and
        // one unmet trigger gives red.
        if (fDirectSet == 0.0f && static_cast<float>(s + 1) == fChosen && bArmed)
            pImage = bAllMet ? bitmaps.m_pBtnGreenSel70x22 : bitmaps.m_pBtnRedSel70x22;
        pButton->setBackground(pImage);
        // Only the directly chosen set's button is on; a direct choice of 3 turns on set index 2.
        buttons.SetButtonVal(0, static_cast<float>(s + 1) == fDirectSet ? 1.0f : 0.0f);
    }
}

// When a row leaves the map its level is reset, so a later meter update does not show a stale
// reading for it.
void CRtPreStrip::UpdateRow(std::map<uint32_t, uint32_t>& mRows, float* pLevels, uint32_t r, float fValue,
                            bool bSecondSet)
{
    if (const uint32_t v = Whole(fValue)) {
        mRows[r] = v;
        EnableMeter(bSecondSet, v);
        return;
    }
    mRows.erase(r);
    pLevels[r] = kNoLevel;
}

std::span<const VL_BINDING> CRtPreStrip::Bindings()
{
    // clang-format off
    // The set buttons choose one set directly; the choice shows on every set at once (echo).
    static constexpr VL_BINDING kRtPreBindings[] = {
        {.nTag = kTagSet, .nTags = kSets, .id = kPidPresetActIn, .eInst = kBindInstChannel, .nXform = kXfChoice | kXfStep | kXfClamp | kXfEcho, .nShow = kShowChoice},
        {.id = kPidPresetActInSt, .eInst = kBindInstChannel, .eDir = kBindFromUnit, .nShow = kShowChosen},
        {.id = kPidPresetTrgInState, .eInst = kBindInstBlock, .nInstance = kSets * kTriggers, .eDir = kBindFromUnit, .nShow = kShowTrgState},
        {.id = kPidPresetTrgModeIn, .eInst = kBindInstBlock, .nInstance = kSets * kTriggers, .eDir = kBindFromUnit, .nShow = kShowTrgMode},
        {.nTag = kTagName, .nTags = 1, .id = kPidPresetName, .eInst = kBindInstChannel, .eDir = kBindFromUnit, .nShow = kShowName},
        {.id = kPidPresetInName, .eInst = kBindInstBlock, .nInstance = kSets, .eDir = kBindFromUnit, .nShow = kShowSetName},
        {.id = kPidPresetOutChan, .eInst = kBindInstBlock, .nInstance = kRows, .eDir = kBindFromUnit, .nShow = kShowOutRow},
        {.id = kPidPresetInChan, .eInst = kBindInstBlock, .nInstance = kSets * kRows, .eDir = kBindFromUnit, .nShow = kShowInRow},
    };
    // clang-format on
    return kRtPreBindings;
}

uint32_t CRtPreStrip::IndexOf(uint32_t nShow, uint32_t nPlace) const
{
    const CVlBindTable::BOUND* pBound = m_binds.FromShow(nShow);
    return pBound ? pBound->IndexAt(nPlace) : kBindNoIndex;
}

// For a row with the echo flag the display changes before the write; for the set buttons, every
// button updates at once.
void CRtPreStrip::valueChanged(CControl* pControl)
{
    if (!pControl)
        return;
    const int32_t nTag = pControl->getTag();
    const CVlBindTable::BOUND* pBound = m_binds.FromTag(nTag);
    IVlParams* p = Params();
    if (!pBound || !p)
        return;
    const VL_BINDING& row = *pBound->pRow;
    const float v = BindChoice(row, nTag, pControl->getValue());
    if (row.nXform & kXfEcho)
        ShowChange(p, row, 0, v, nullptr);
    WriteBound(p, row, pBound->nIndex, v, pControl);
}

// nPlace is the instance within the row's block, and 0 for channel rows.
void CRtPreStrip::ShowChange(IVlParams* p, const VL_BINDING& row, uint32_t nPlace, float value,
                             const std::wstring* text)
{
    switch (row.nShow) {
    case kShowChoice: SetActiveIn(value, p); break;
    case kShowChosen:
    case kShowTrgState: SetActiveIn(ReadValue(p, IndexOf(kShowChoice)), p); break;
    case kShowTrgMode: InitStrip(); break;
    case kShowName:
        if (text && m_pNameField) {
            m_pNameField->setText(CConversions::WString2String(*text).c_str());
            m_pNameField->setDirty(true);
        }
        break;
    case kShowSetName: {
        if (!text)
            break;
        CButArr& buttons = *m_apSetButtons[nPlace];
        const bool bHasButton = buttons.GetNumButtons() != 0;
        // A line that must appear (new name, no button) or disappear (empty name, button shown)
        // needs a new layout; otherwise only the text changes.
        if (bHasButton == text->empty())
            InitStrip();
        else
            buttons.SetButtonText(0, CConversions::WString2String(*text).c_str(), nullptr);
        break;
    }
    case kShowOutRow: UpdateRow(m_mOutputs, m_afOutLevels.data(), nPlace, value, true); break;
    case kShowInRow: {
        // Undoes ReadMaps' numbering: place 517 is set 2, row 5. The set's in-use state and meter
        // count may change, hence the new layout.
        const uint32_t s = nPlace / kRows;
        UpdateRow(m_amInputs[s], m_afInLevels[s].data(), nPlace % kRows, value, false);
        InitStrip();
        break;
    }
    default: break;
    }
}

// Changes of other units are ignored with PR_DONE; an enable change only enables or disables the
// group.
PARAM_RESULT CRtPreStrip::ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t /*reason*/,
                                       uint32_t index, float value, std::wstring* text)
{
    if (!pUnit || pUnit != m_pUnitMan)
        return PR_DONE;
    if (bEnableChange) {
        EnableGroup(pUnit->IsEnabled());
        return PR_DONE;
    }
    IVlParams* p = Params();
    if (!p)
        return PR_BAD_INDEX;
    // One parameter index may be bound at several places, and ShowChange runs once for each.
    m_binds.ForIndex(index, [&](const CVlBindTable::BOUND& b, uint32_t nPlace) {
        ShowChange(p, *b.pRow, nPlace, value, text);
    });
    return PR_DONE;
}

// Map values are channel + 1, so c - 1 picks the meter-table slot; c = 0 wraps and is skipped. The
// map iterates rows in ascending order, so rows 2 and 7 give 8. Rows in between keep their stored
// level. Each entry read is marked to keep.
uint32_t CRtPreStrip::ReadLevels(const std::map<uint32_t, uint32_t>& mRows, uint32_t nSet, float* pLevels)
{
    uint32_t n = 0;
    for (const auto& [r, c] : mRows) {
        if (c - 1 > PPM_MAX_CHANNEL - 1 || r >= kRows)
            continue;
        PPM_LEVEL& e = m_pUnitMan->m_aPpm[nSet][c - 1];
        pLevels[r] = e.level;
        e.keep = true;
        n = r + 1;
    }
    return n;
}

// Source levels come from table 0 and destination levels from table 1. Levels are read even while
// hidden, which keeps the entries marked, but the meters are fed only when visible. A meter group
// that changed size triggers a new layout.
tVlResult CRtPreStrip::PpmChanged(CUnitMan* pUnit)
{
    if (!pUnit || pUnit != m_pUnitMan || !m_pHost)
        return VL_E_NOTREADY;
    bool bResized = false;
    for (uint32_t s = 0; s < kSets; ++s) {
        if (!m_apSetMeters[s])
            continue;
        const uint32_t n = ReadLevels(m_amInputs[s], 0, m_afInLevels[s].data());
        if (IsVisible())
            bResized = m_apSetMeters[s]->SetValue(n, m_afInLevels[s].data()) || bResized;
    }
    if (m_pOutputMeters) {
        const uint32_t n = ReadLevels(m_mOutputs, 1, m_afOutLevels.data());
        if (IsVisible())
            bResized = m_pOutputMeters->SetValue(n, m_afOutLevels.data()) || bResized;
    }
    if (bResized)
        InitStrip();
    return VL_OK;
}

void CRtPreStrip::ShowGroup(bool bShow)
{
    CViewGroup::ShowGroup(bShow);
}

// InitStrip sizes the background to the whole strip, so its rectangle is the group's size.
void CRtPreStrip::GetGroupSize(CRect& rect)
{
    rect = m_pBack ? m_pBack->getViewSize() : CRect();
}

// Only entries that hold a group (buttons, lamps, meters) move to the strip's corner; plain views
// are placed by InitStrip.
void CRtPreStrip::PlaceViews(bool /*bForce*/)
{
    const CPoint origin = m_GroupRect.getTopLeft();
    for (uint32_t i = 0; i < ManagedCount(); ++i)
        if (m_vControls[i].group)
            m_vControls[i].group->MoveTo(origin);
}
