/*
 * Builds the monitor legend column, which holds two knobs and a button bound to the main profile's
 * talkback and dim parameters. It forwards control changes to the profile through
 * WriteRoundedParam and copies profile changes back into the controls. Initialize creates the
 * child views once and reuses them on later calls, while Terminate drops them all. The parameter
 * indices that Initialize looks up are also used by valueChanged and MonParamChanged, so those two
 * only act on the right parameters after Initialize has succeeded.
 */
#include "gui/monitor/MonLegend.h"

#include "gui/kit/VlGuiColors.h"
#include "gui/kit/VlParamEdit.h"
#include "gui/model/UnitMan.h"
#include "gui/monitor/MonCommon.h"
#include "gui/section/VlSectionHost.h"
#include "shared/vocab/VlParamIds.h"

using namespace VSTGUI;

namespace {

constexpr double kLegendKnobWidth = 40;
constexpr uint32_t kKnobDecimals = 1;

}  // namespace

CMonLegend::CMonLegend(CFrame* pFrame, IVlSectionHost* pHost) : CMonPanel(pFrame, pHost) {}

CMonLegend::~CMonLegend()
{
    Terminate();
}

void CMonLegend::Terminate()
{
    // The subviews are detached before the smart pointers are cleared, so the views are no longer
    // in the tree when their references go.
    RemSubviews(false, 0);
    m_vControls.clear();
    m_nControls = 0;
    m_pTalkButton = nullptr;
    m_pTalkKnob = nullptr;
    m_pDimKnob = nullptr;
    m_pBack = nullptr;
}

bool CMonLegend::Initialize(const CRect& rect)
{
    CUnitMan* pUnit = m_pHost ? m_pHost->GetMonUnitMan() : nullptr;
    IVlParams* p = ProfParams();
    if (!pUnit || !p || !m_pFrame)
        return false;
    m_pMonUnit = pUnit;
    const CVlBitmaps& bm = m_pHost->Bitmaps();

    // The background is created only once; later calls only resize it.
    if (!m_pBack)
        m_pBack = CVlBack::CreateStandardBackground(m_pHost->GetColor(kVlColBackground), CRect(0, 0, 42, 50));
    // Keeps the current top-left corner and takes only the size of the rectangle; the position
    // comes from MoveTo.
    m_pBack->setViewSize(CRect(m_GroupRect.getTopLeft(), rect.getSize()), true);
    m_GroupRect = CRect(m_GroupRect.getTopLeft(), rect.getSize());
    if (!m_pTalkButton)
        m_pTalkButton = makeOwned<CButArr>(m_pFrame);
    if (!m_pTalkKnob)
        m_pTalkKnob = makeOwned<CVlKnobView>(m_pFrame);
    if (!m_pDimKnob)
        m_pDimKnob = makeOwned<CVlKnobView>(m_pFrame);
    // Exactly four managed entries: the background as a plain view, then the three control groups.
    m_vControls.resize(4);
    m_nControls = 4;
    m_vControls[0] = VIEW_CONTROL{m_pBack, nullptr, CPoint(0, 0), false, true};
    m_vControls[1] = VIEW_CONTROL{nullptr, m_pTalkButton, CPoint(0, 0), true, true};
    m_vControls[2] = VIEW_CONTROL{nullptr, m_pTalkKnob, CPoint(0, 0), true, true};
    m_vControls[3] = VIEW_CONTROL{nullptr, m_pDimKnob, CPoint(0, 0), true, true};

    // The results are not checked; each index keeps whatever GetParamIndex leaves in it.
    p->GetParamIndex(kPidMonDimLevel, 0, &m_nDimIndex);
    p->GetParamIndex(kPidMonTBackLevel, 0, &m_nTalkIndex);
    p->GetParamIndex(kPidMonTBackActive, 0, &m_nTalkActiveIndex);

    SetupKnob(m_pTalkKnob, CPoint(3, 3), kTagTalkKnob, m_nTalkIndex, "Talk");
    CRect knob;
    m_pTalkKnob->GetGroupSize(knob);
    // The Dim knob goes 3 below the Talk knob: with the Talk knob at y 3 and height 40, the Dim
    // knob sits at y 46.
    SetupKnob(m_pDimKnob, CPoint(3, knob.getHeight() + 6), kTagDimKnob, m_nDimIndex, "Dim");

    CBitmap* pButton = bm.m_pBtn36x20;
    if (pButton && m_pTalkButton->Initialize(CPoint(3, 0), 2, 1, 1, kTagTalkButton, pButton, this, false)) {
        m_pTalkButton->SetVlColor(m_pHost->GetColor(kVlColControl));
        CRect grid;
        m_pTalkButton->GetGroupSize(grid);
        // Always 3 above the column's bottom, whatever the knobs take.
        m_pTalkButton->MoveView(CPoint(0, rect.getHeight() - grid.getHeight() - 3));
        // MoveView set the position within the group; this moves the whole grid to the legend's
        // origin.
        m_pTalkButton->MoveTo(m_GroupRect.getTopLeft());
        m_pTalkButton->SetFont(-1, kNormalFontSmaller, 0, kBoldFace, VlTextWhiteCColor());
        float f = 0.0f;
        // The button's state and text are only set when the talkback-active parameter can be read;
        // values above 0.5 count as on.
        if (p->GetParam(m_nTalkActiveIndex, &f, nullptr) == PR_DONE) {
            m_pTalkButton->SetButtonVal(0, f > 0.5f ? 1.0f : 0.0f);
            m_pTalkButton->SetButtonText(0, "Talk", nullptr);
        }
    }
    return true;
}

void CMonLegend::SetupKnob(CVlKnobView* pKnob, const CPoint& at, int32_t nTag, uint32_t nIndex,
                           const char* pTitle)
{
    const CVlBitmaps& bm = m_pHost->Bitmaps();
    // If initialisation fails, the knob is left without colours, limits or value.
    if (!pKnob->Initialize(at, this, nTag, bm.m_pDiscKnob22, bm.m_pDiscSel22, nullptr, kLegendKnobWidth,
                           nullptr))
        return;
    pKnob->SetVlColor(m_pHost->GetColor(kVlColField), m_pHost->GetColor(kVlColControl),
                      m_pHost->GetColor(kVlColField), m_pHost->GetColor(kVlColMenuText));
    pKnob->MoveTo(m_GroupRect.getTopLeft());
    IVlParams* p = ProfParams();
    ApplyKnobDef(pKnob, p, nIndex, kKnobDecimals);
    ShowKnobParam(pKnob, p, nIndex);
    pKnob->SetTitle(pTitle);
}

void CMonLegend::valueChanged(CControl* pControl)
{
    IVlProfMan* pProf = m_pHost ? m_pHost->GetVlProfMan() : nullptr;
    IVlParams* p = ProfParams();
    if (!pControl || !pProf || !p || !pProf->GetGroups())
        return;
    // Keeps a reference to the control until the write below has returned.
    const SharedPointer<CControl> hold(pControl);
    uint32_t nIndex = 0;
    bool bEcho = true;
    // A knob's own tag means it was dragged, so nothing is echoed back. Tag + 1 is the knob's
    // value text, where a typed value is echoed back rounded; unknown tags are ignored.
    switch (pControl->getTag()) {
    case kTagTalkButton: nIndex = m_nTalkActiveIndex; break;
    case kTagTalkKnob: bEcho = false; [[fallthrough]];
    case kTagTalkKnob + 1: nIndex = m_nTalkIndex; break;
    case kTagDimKnob: bEcho = false; [[fallthrough]];
    case kTagDimKnob + 1: nIndex = m_nDimIndex; break;
    default: return;
    }
    // The control is passed as the echo target only for the button and the value texts.
    WriteRoundedParam(p, nIndex, pControl->getValue(), bEcho ? pControl : nullptr);
}

void CMonLegend::ShowKnobValue(CVlKnobView* pKnob, uint32_t nIndex, float fValue)
{
    if (!pKnob)
        return;
    pKnob->SetValue(fValue, 0, false);
    RefreshKnobTooltip(pKnob, ProfParams(), nIndex, m_pFrame);
}

PARAM_RESULT CMonLegend::MonParamChanged(uint32_t /*reason*/, uint32_t index, float value,
                                         std::wstring* /*text*/)
{
    if (!ProfParams())
        return PR_BAD_INDEX;
    // Checked in this order: talkback active, dim, talkback level. Any other index is ignored but
    // still reports PR_DONE.
    if (index == m_nTalkActiveIndex) {
        if (m_pTalkButton)
            m_pTalkButton->SetButtonVal(0, value > 0.5f ? 1.0f : 0.0f);
    } else if (index == m_nDimIndex)
        ShowKnobValue(m_pDimKnob, index, value);
    else if (index == m_nTalkIndex)
        ShowKnobValue(m_pTalkKnob, index, value);
    return PR_DONE;
}

PARAM_RESULT CMonLegend::ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t /*reason*/,
                                      uint32_t /*index*/, float /*value*/, std::wstring* /*text*/)
{
    // Changes of units other than the monitor unit are accepted without any effect.
    if (!pUnit || pUnit != m_pMonUnit)
        return PR_DONE;
    if (bEnableChange) {
        // Only the enabled state is applied, to the whole legend.
        EnableGroup(pUnit->IsEnabled());
        return PR_DONE;
    }
    // Any other change only checks that the monitor unit still has parameters.
    return m_pHost && m_pHost->GetVlParams(pUnit) ? PR_DONE : PR_BAD_INDEX;
}
