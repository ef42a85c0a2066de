/*
 * Draws one channel strip of a routing matrix, either an input (laid out across) or an output
 * (laid out upright with rotated text). The strip owns three children: a background that draws the
 * channel number, a status or use sign, a block mark and the level meter over itself, an edit
 * field for the channel label, and the meter. The strip keeps the source status, use and block id;
 * its setters mark it dirty only on change, and the background reads these back on every draw,
 * rebuilding its tooltip there too. Meter levels pass through SetPpm, which holds the peak and
 * draws every other call.
 */
#include "gui/matrix/MatChan.h"

#include <algorithm>

#include "gui/section/VlSectionHost.h"

using namespace VSTGUI;

namespace {

// The edit field is 70 by 14 for inputs and 14 by 70 for outputs; the sign and the meter stand 77
// points along the strip.
constexpr CCoord kEditLength = 70;
constexpr CCoord kEditWidth = 14;
constexpr CCoord kEditInset = 3;
constexpr CCoord kSignAt = 77;
constexpr CCoord kSignSize = 10;
// Resets the held peak and is passed to the meter as its second value.
constexpr float kNoLevel = -128.0f;

// A sign drawn twice: its outline in the colour's half, its face half a point inside in full.
template <typename Draw>
void DrawSign(const CRect& rect, const CColor& color, Draw draw)
{
    // Each colour part is halved by integer division, e.g. red 200 gives 100; alpha is kept.
    const CColor half(static_cast<uint8_t>(color.red / 2), static_cast<uint8_t>(color.green / 2),
                      static_cast<uint8_t>(color.blue / 2), color.alpha);
    draw(rect, half);
    CRect inner = rect;
    inner.inset(0.5, 0.5);
    draw(inner, color);
}

const char* StatusText(uint32_t nStatus)
{
    // Status 0 is connected, 2 and 3 are named errors, and any other value, 1 included, reads as
    // input loss; draw uses the same grouping for the sign's colour and shape.
    switch (nStatus) {
    case 0: return "Connected";
    case 2: return "Sync loss";
    case 3: return "Signal error";
    default: return "Input loss";
    }
}

}  // namespace

// --- Background -------------------------------------------------------------------------------

CMatChanBack::CMatChanBack(const CRect& rect, CMatChan* pStrip) : CVlBack(rect, 2, false), m_pStrip(pStrip)
{
    setMouseEnabled(false);
}

bool CMatChanBack::SetTexts(const std::string& sTitle, const std::string& sLabel)
{
    // Answers false and leaves the dirty flag alone when neither text changed.
    if (sTitle == m_sTitle && sLabel == m_sLabel)
        return false;
    m_sTitle = sTitle;
    m_sLabel = sLabel;
    setDirty(true);
    return true;
}

void CMatChanBack::UpdateTooltip()
{
    std::string sTitle = m_sTitle;
    // A label is appended after the number, e.g. "12" and "Vocal" give "12: Vocal".
    if (!m_sLabel.empty())
        sTitle += ": " + m_sLabel;
    std::string sText;
    // Inputs show their status; outputs show a use line and a block line joined by a newline, and
    // get empty text when neither applies.
    if (!m_pStrip->IsOutput())
        sText = StatusText(m_pStrip->GetSrcStatus());
    else {
        if (m_pStrip->GetUse() == kMatUseOtherGroup)
            sText = "Used by another input group.";
        else if (m_pStrip->GetUse() == kMatUseThisGroup)
            sText = "Used by this input group.";
        if (m_pStrip->GetBlockId() != 0) {
            if (!sText.empty())
                sText += "\n";
            // Any non-zero block id other than kMatBlockRoutingPreset reads as a monitor profile.
            sText += m_pStrip->GetBlockId() == kMatBlockRoutingPreset ? "Blocked by a routing preset"
                                                                      : "Blocked by a monitor profile";
        }
    }
    setTooltipInfo(sTitle.c_str(), sText.c_str());
}

void CMatChanBack::draw(CDrawContext* pContext)
{
    CVlBack::draw(pContext);
    if (!pContext)
        return;
    const CRect& r = getViewSize();
    const CPoint at = r.getTopLeft();
    pContext->setFont(kNormalFontSmall, 0, kBoldFace);
    pContext->setFontColor(kBlackCColor);
    // The strip's rectangles are relative to the strip, so they are moved by the background's
    // top-left into drawing coordinates.
    CRect number = m_pStrip->NumberRect();
    number.offset(at);
    if (m_pStrip->IsOutput())
        DrawRotatedText(pContext, m_sTitle.c_str(), number, kRightText, true, 90);
    else
        pContext->drawString(m_sTitle.c_str(), number, kRightText, true);

    CRect sign = m_pStrip->SignRect();
    sign.offset(at);
    auto ellipse = [pContext](const CRect& rect, const CColor& color) {
        DrawEllipseGrad(pContext, rect, color, 0.7);
    };
    if (m_pStrip->IsOutput()) {
        // No sign is drawn for an unused output; a use by this group draws blue, by another group
        // cyan.
        if (m_pStrip->GetUse() != kMatUseNone)
            DrawSign(sign, m_pStrip->GetUse() == kMatUseThisGroup ? kBlueCColor : kCyanCColor, ellipse);
        if (m_pStrip->GetBlockId() != 0) {
            CRect x = sign;
            // The X stands one sign height plus 3 points below the sign.
            x.offset(0, sign.getHeight() + 3);
            pContext->setFont(kNormalFontVerySmall, 0, kBoldFace);
            pContext->setFontColor(kBlackCColor);
            pContext->drawString("X", x, kCenterText, true);
        }
    } else {
        const uint32_t nStatus = m_pStrip->GetSrcStatus();
        auto triangle = [pContext](const CRect& rect, const CColor& color) {
            DrawRndTriAng(pContext, rect, 1, color, kTriUp, 0.7);
        };
        if (nStatus == 0)
            DrawSign(sign, ScaleVlColor(kColorActiveGreen, 0.8f), ellipse);
        else if (nStatus == 2 || nStatus == 3)
            DrawSign(sign, ScaleVlColor(kColorActiveYellow, 1.2f), triangle);
        else
            DrawSign(sign, ScaleVlColor(kColorActiveRed, 0.9f), triangle);
    }
    // The meter is drawn over the background whenever the background draws.
    if (CVlPpmBar* pMeter = m_pStrip->GetMeter())
        pMeter->UpdDrawing(pContext, true);
    // Rebuilt on each draw so it follows status, use and block changes made since.
    UpdateTooltip();
    setDirty(false);
}

// --- Strip ------------------------------------------------------------------------------------

CMatChan::CMatChan(CFrame* pFrame, IVlSectionHost* pHost) : CViewGroup(pFrame), m_pHost(pHost) {}

CMatChan::~CMatChan()
{
    Terminate();
}

CRect CMatChan::SignRect() const
{
    // Both rectangles are relative to the strip and use the group rectangle set by Initialize.
    // Outputs put the sign 2 points in from the right edge at 77 down, e.g. width 30 gives x 18 to
    // 28; inputs put it at 77 across, 2 down.
    const CCoord w = m_GroupRect.getWidth();
    if (m_bOutput)
        return CRect(w - 12, kSignAt, w - 2, kSignAt + kSignSize);
    return CRect(kSignAt, 2, kSignAt + kSignSize, 2 + kSignSize);
}

CRect CMatChan::NumberRect() const
{
    const CCoord w = m_GroupRect.getWidth();
    const CCoord h = m_GroupRect.getHeight();
    // Outputs put the number at the bottom right, 14 wide and 22 tall; inputs at the top right, 22
    // wide and 14 tall.
    if (m_bOutput)
        return CRect(w - 14, h - 24, w, h - 2);
    return CRect(w - 24, 0, w - 2, 14);
}

bool CMatChan::Initialize(const CRect& rect, CControlListener* pListener, bool bOutput)
{
    // The host is needed for the meter bitmaps.
    if (!pListener || !m_pHost)
        return false;
    m_bOutput = bOutput;
    // Each Initialize resets the status to connected.
    m_nSrcStatus = 0;
    m_GroupRect = rect;
    // The background covers the strip from its own origin; MoveTo places the whole group.
    const CRect size(0, 0, rect.getWidth(), rect.getHeight());
    if (!m_pBack)
        m_pBack = makeOwned<CMatChanBack>(size, this);
    else
        m_pBack->setViewSize(size, true);
    CVlBitmaps& bitmaps = m_pHost->Bitmaps();
    if (!m_pMeter) {
        CBitmap* pOn = bOutput ? bitmaps.m_pPpmSmallOn : bitmaps.m_pPpmHorOn;
        CBitmap* pOff = bOutput ? bitmaps.m_pPpmSmallOff : bitmaps.m_pPpmHorOff;
        // Without an on bitmap the meter falls back to 4 by 40 points.
        const CRect meter(0, 0, pOn ? pOn->getWidth() : 4, pOn ? pOn->getHeight() : 40);
        m_pMeter = makeOwned<CVlPpmBar>(meter, pOn, pOff, !bOutput);
        m_pMeter->setMouseEnabled(false);
    }
    if (!m_pEdit) {
        const CRect edit =
            bOutput ? CRect(0, 0, kEditWidth, kEditLength) : CRect(0, 0, kEditLength, kEditWidth);
        // Tag 0 until SetChanLabel passes a tag.
        m_pEdit = makeOwned<CVlTextEdit>(edit, pListener, 0, nullptr, nullptr, kDoubleClickStyle, bOutput);
        m_pEdit->setFont(kNormalFontSmaller);
        m_pEdit->setFontColor(kBlackCColor);
        m_pEdit->setStyle(m_pEdit->getStyle() | kNoFrame);
    } else
        m_pEdit->setListener(pListener);
    const CCoord mw = m_pMeter->getWidth();
    // Outputs put the meter 13 points plus its width in from the right edge at 77 down, e.g. width
    // 30 and meter 4 give x 13; inputs put it 77 across and 13 down, just under the sign.
    const CPoint meterAt = bOutput ? CPoint(size.getWidth() - 13 - mw, kSignAt) : CPoint(kSignAt, 13);
    if (m_vControls.empty()) {
        m_vControls.push_back(
            {.view = m_pBack, .group = nullptr, .position = CPoint(0, 0), .active = false, .shown = true});
        m_vControls.push_back({.view = m_pEdit,
                               .group = nullptr,
                               .position = CPoint(kEditInset, kEditInset),
                               .active = true,
                               .shown = true});
        m_vControls.push_back(
            {.view = m_pMeter, .group = nullptr, .position = meterAt, .active = false, .shown = true});
        m_nControls = static_cast<uint32_t>(m_vControls.size());
    } else
        m_vControls[2].position = meterAt;
    MoveTo(rect.getTopLeft());
    // Shown again at once when the group is visible.
    if (m_bVisible)
        ShowGroup(true);
    return true;
}

void CMatChan::Terminate()
{
    // The child references and the control list stay, so a later Initialize reuses them.
    RemSubviews(false, 0);
}

void CMatChan::SetTitle(const char* pText)
{
    // Only the title changes; the background keeps its label.
    if (m_pBack && m_pBack->SetTexts(pText ? pText : "", m_pBack->GetLabel()))
        m_pBack->setDirty(true);
}

void CMatChan::SetChanLabel(const char* pText, int32_t nTag)
{
    if (!m_pEdit || !m_pBack)
        return;
    const std::string sText = pText ? pText : "";
    // The text is set only when it differs; a negative tag leaves the field's tag as it is.
    if (sText != m_pEdit->getText())
        m_pEdit->setText(sText.c_str());
    if (nTag >= 0)
        m_pEdit->setTag(nTag);
    // The background keeps a copy of the label for its tooltip.
    m_pBack->SetTexts(m_pBack->GetTitle(), sText);
}

bool CMatChan::SetPpm(float fLevel)
{
    // A hidden strip neither draws nor records the level.
    if (!m_pMeter || !m_bVisible)
        return false;
    // The peak gathers over skipped calls: with -20, -10, -30 the first call draws -20, the second
    // only holds -10, the third draws -10. True only when the meter was given a value.
    m_fPeak = std::max(m_fPeak, fLevel);
    if (m_nCountdown != 0) {
        --m_nCountdown;
        return false;
    }
    m_nCountdown = 1;
    m_pMeter->SetValue(m_fPeak, kNoLevel);
    m_fPeak = kNoLevel;
    if (CFrame* pFrame = GetFrame(); pFrame && pFrame->hasOffscreenContext() && m_pMeter->isAttached()) {
        // Only the part the meter reports as changed is invalidated; an empty rectangle
        // invalidates nothing.
        const CRect r = m_pMeter->UpdDrawing(pFrame->getOffscreenContext(), false);
        if (!r.isEmpty())
            m_pMeter->invalidRect(r);
    }
    return true;
}

void CMatChan::SetSrcStatus(uint32_t nStatus)
{
    // Marked dirty only on change, so the background redraws its sign once.
    if (nStatus == m_nSrcStatus)
        return;
    m_nSrcStatus = nStatus;
    setDirty(true);
}

void CMatChan::UpdXPointUse(uint32_t nUse, uint32_t nBlockId)
{
    // Marked dirty only when the use or the block id changes.
    if (nUse == m_nUse && nBlockId == m_nBlockId)
        return;
    m_nUse = nUse;
    m_nBlockId = nBlockId;
    setDirty(true);
}

void CMatChan::SetVlColor(const CColor& c1, const CColor& c2, const CColor& c3, const CColor& /*c4*/)
{
    if (m_pBack)
        m_pBack->SetColor(c1);
    if (m_pEdit) {
        m_pEdit->SetVlColor(c2);
        m_pEdit->setFontColor(c3);
        m_pEdit->setBackColor(kVlLightBlueCColor);
    }
}

void CMatChan::MoveView(const CPoint& p)
{
    for (VIEW_CONTROL& c : m_vControls)
        c.position = c.position + p;
    MoveTo(m_GroupRect.getTopLeft());
}

void CMatChan::RedrawDirty(CDrawContext* pContext)
{
    // The background draws the meter over itself; a changed background draws all three.
    const bool bAll = m_pBack && m_pBack->isDirty();
    for (uint32_t i = 0; i < ManagedCount(); ++i) {
        CView* pView = m_vControls[i].view;
        // Detached views are skipped; each drawn view has its dirty flag cleared.
        if (pView && pView->isAttached() && (bAll || pView->isDirty())) {
            pView->draw(pContext);
            pView->setDirty(false);
        }
    }
}

uint32_t CMatChan::SetTabRef(uint32_t nRow, uint32_t nColumn)
{
    // Without an edit field the column is answered unchanged, so the strip takes no tab place.
    return m_pEdit ? m_pEdit->SetTabRef(nRow, nColumn) : nColumn;
}

bool CMatChan::GetTabRef(uint32_t&, uint32_t&)
{
    // The strip reports no tab place of its own; its field does.
    return false;
}

void CMatChan::SetTabCallback(IVlTabCallback* pCallback)
{
    if (m_pEdit)
        m_pEdit->SetTabCallback(pCallback);
}

void CMatChan::SetFocus(uint32_t nRow, uint32_t nColumn, bool)
{
    // The field always takes the focus; the third argument is not used.
    if (m_pEdit)
        m_pEdit->SetFocus(nRow, nColumn, true);
}
