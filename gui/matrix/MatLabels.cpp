/*
 * Draws and feeds the row and column labels of the overview matrix. A row label keeps the name of
 * its source interface, the user's label and the BrantLink texts read from the unit's parameters,
 * plus a status item and an in-use flag per status item. The in-use flags are counted from the
 * generator's SourcesInUse the next time the label draws after InUseNeedsUpd. Drawing a row label
 * also rebuilds its tooltip and paints one status sign, or two for a redundant input. A column
 * label draws its texts turned by 90 degrees. A left click on either label hands its row or column
 * to CMatGen::MatElemSelected.
 */
#include "gui/matrix/MatLabels.h"

#include <algorithm>

#include "gui/kit/VlGuiColors.h"
#include "gui/matrix/MatGen.h"
#include "gui/matrix/MatTables.h"
#include "gui/section/VlSectionHost.h"
#include "shared/CConversions.h"

using namespace VSTGUI;

namespace {

// Margin inside a label's frame and the side of a status sign, in pixels; the text area gives up
// kSign + 2 on the right whenever the row has status items.
constexpr CCoord kInset = 3;
constexpr CCoord kSign = 10;

// The name of value n of an enumeration parameter; false when the definition is unreadable.
bool EnumText(IVlParams* pParams, uint32_t nIndex, uint32_t n, std::string* pText)
{
    PARAM_DEF def;
    if (!pParams || pParams->GetParamDef(nIndex, &def) != PR_DONE)
        return false;
    // The text is cleared before the range check, so an index past def.max, or a definition
    // without labels, gives true with an empty name rather than false.
    pText->clear();
    if (static_cast<float>(n) <= def.max && def.labels)
        *pText = CConversions::WString2String(def.labels[n]);
    return true;
}

std::string TextOf(IVlParams* pParams, uint32_t nIndex)
{
    std::string s;
    // Index 0 means the label has no parameter; it and an unreadable text both give an empty
    // string, which the labels treat as no label.
    if (nIndex == 0 || !MatReadText(pParams, nIndex, &s))
        s.clear();
    return s;
}

std::string TitleOf(const std::string& sName, const std::string& sLabel)
{
    // Used for tooltip titles: "Name", or "Name (Label)" once the user set a label.
    return sLabel.empty() ? sName : sName + " (" + sLabel + ")";
}

void DrawStatusSign(CDrawContext* pContext, const CRect& r, uint32_t nStatus, float fAlpha)
{
    CColor c;
    // Values 0 to 3 choose a color and any other value draws nothing.
    switch (nStatus) {
    case 0: c = kColorPpmBar; break;
    case 1: c = kColorPpmBarOL; break;
    case 2:
    case 3: c = kColorPpmHigh; break;
    default: return;
    }
    // fAlpha 1.0 gives alpha 255; the faded 0.3 gives 76.5 + 0.5, truncated to 77.
    c.alpha = static_cast<uint8_t>(255.0f * fAlpha + 0.5f);
    CVlGuiElem::DrawEllipseGrad(pContext, r, c, 0.7);
}

}  // namespace

const char* MatStatusText(uint32_t nStatus)
{
    switch (nStatus) {
    case 0: return "Input locked";
    case 1: return "Input loss";
    case 2: return "Sync loss";
    case 3: return "Signal error";
    // An unknown value gives an empty text, so the tooltip then begins directly with the in-use
    // part.
    default: return "";
    }
}

// --- Row label --------------------------------------------------------------------------------

CMatHorText::CMatHorText(const CRect& rect, IVlSectionHost* pHost, CMatGen* pGen)
    : CVlBack(CRect(rect.left, rect.top, rect.left + kWidth, rect.top + kHeight), 2, false), m_pHost(pHost),
      m_pGen(pGen)
{
    // Without a host no field color is set. The view is always kWidth x kHeight at the rect's top
    // left, whatever size rect has.
    if (m_pHost)
        SetColor(m_pHost->GetColor(kVlColField));
    SetHighlightColor(kColorSelected);
    setMouseEnabled(true);
    setWantsFocus(true);
}

bool CMatHorText::Initialize(CUnitMan* pUnit, uint32_t nIfIndex, uint32_t nRow, uint32_t nChannels,
                             const uint32_t* pChannels, uint32_t nStatusCount)
{
    if (!pUnit || !m_pHost)
        return false;
    // pChannels is kept as a pointer, so the table must stay valid while the label may draw, or be
    // handed over again by a new Initialize.
    m_pUnitMan = pUnit;
    m_nRow = nRow;
    m_nChannels = nChannels;
    m_pChannels = pChannels;
    // Both vectors get nStatusCount entries, so ShownStatus can index m_vInUse by any status item;
    // a count of 0 disables sign and tooltip.
    m_vStatus.assign(nStatusCount, 0);
    m_vInUse.assign(nStatusCount, 0);
    // Label and BrantLink indexes of 0 start the row with the interface name only; a failed name
    // lookup here is not reported.
    UpdateText(nIfIndex, nRow, 0, 0, 0);
    setDirty(true);
    return true;
}

bool CMatHorText::UpdateText(uint32_t nIfIndex, uint32_t nRow, uint32_t nLabelIndex, uint32_t nConnName,
                             uint32_t nConnLabel)
{
    IVlParams* p = m_pHost && m_pUnitMan ? m_pHost->GetVlParams(m_pUnitMan) : nullptr;
    std::string sName;
    // On failure every old text stays; on success the three optional texts are replaced, each
    // empty when its index is 0.
    if (!EnumText(p, nIfIndex, nRow, &sName))
        return false;
    m_sName = sName;
    m_sLabel = TextOf(p, nLabelIndex);
    m_sConnName = TextOf(p, nConnName);
    m_sConnLabel = TextOf(p, nConnLabel);
    setDirty(true);
    return true;
}

void CMatHorText::SetStatus(uint32_t nItem, uint32_t nStatus, bool bRedundant, uint32_t nSecond)
{
    // A redraw is asked for only when something visible changed, so repeated echoes of the same
    // value cost nothing. Redundancy and the second status are stored for any nItem, the item's
    // status only when nItem is in range.
    const bool bChanged = bRedundant != m_bRedundant || nSecond != m_nSecond ||
                          (nItem < m_vStatus.size() && m_vStatus[nItem] != nStatus);
    m_bRedundant = bRedundant;
    m_nSecond = nSecond;
    if (nItem < m_vStatus.size())
        m_vStatus[nItem] = nStatus;
    if (bChanged)
        setDirty(true);
}

void CMatHorText::SetActiveIn(uint32_t nActive)
{
    // Compared before storing so the check sees the old value.
    if (nActive != m_nActiveIn)
        setDirty(true);
    m_nActiveIn = nActive;
}

void CMatHorText::InUseNeedsUpd()
{
    m_bInUseStale = true;
    setDirty(true);
}

void CMatHorText::UpdInUse()
{
    // Cleared first, so a label without channels or generator is not retried on every draw.
    m_bInUseStale = false;
    if (m_vInUse.empty() || !m_pGen || !m_pChannels)
        return;
    const std::vector<uint8_t>& vUsed = m_pGen->SourcesInUse();
    // Channel numbers beyond the generator's table count as unused.
    auto used = [&](uint32_t k) {
        const uint32_t c = m_pChannels[k];
        return c < vUsed.size() && vUsed[c] != 0;
    };
    // With one status item the flag is set when any of the interface's channels is used; with
    // several, item k follows channel k alone and items past m_nChannels stay 0. Example: channels
    // {17, 18} with only 18 used give {1} for one item and {0, 1} for two.
    if (m_vInUse.size() == 1) {
        bool bAny = false;
        for (uint32_t k = 0; k < m_nChannels && !bAny; ++k)
            bAny = used(k);
        m_vInUse[0] = bAny ? 1 : 0;
        return;
    }
    for (uint32_t k = 0; k < m_vInUse.size(); ++k)
        m_vInUse[k] = k < m_nChannels && used(k) ? 1 : 0;
}

bool CMatHorText::InUse() const
{
    return std::any_of(m_vInUse.begin(), m_vInUse.end(), [](uint8_t b) { return b != 0; });
}

uint32_t CMatHorText::ShownStatus() const
{
    // With one item its status is shown as it is.
    if (m_vStatus.size() == 1)
        return m_vStatus[0];
    // The smallest problem among the items in use, else among all items.
    auto smallest = [this](bool bInUseOnly) {
        uint32_t n = 0;
        for (uint32_t k = 0; k < m_vStatus.size(); ++k)
            if (m_vStatus[k] != 0 && (!bInUseOnly || m_vInUse[k]) && (n == 0 || m_vStatus[k] < n))
                n = m_vStatus[k];
        return n;
    };
    // 0 means no problem and the smallest nonzero value wins. Statuses {0, 3, 1} with in-use flags
    // {1, 1, 0} give 3 while the row is in use; with nothing in use all items count and give 1.
    return InUse() ? smallest(true) : smallest(false);
}

void CMatHorText::UpdateTooltip()
{
    if (m_vStatus.empty())
        return;
    const uint32_t nShown = ShownStatus();
    // For a redundant input the text names the second input's status instead of the shown one.
    std::string sText = MatStatusText(m_bRedundant ? m_nSecond : nShown);
    sText += InUse() ? " - In use" : " - Not used";
    // The connection line is left out when the shown status is 1 and when both BrantLink texts are
    // empty.
    if (nShown != 1 && (!m_sConnName.empty() || !m_sConnLabel.empty())) {
        if (!sText.empty())
            sText += "\\n";
        sText += "Connected to: " + m_sConnName + " (" + m_sConnLabel + ")";
    }
    setTooltipInfo(TitleOf(m_sName, m_sLabel).c_str(), sText.c_str());
}

void CMatHorText::draw(CDrawContext* pContext)
{
    // Counted before the sign decision below, so a burst of InUseNeedsUpd calls costs one count.
    if (m_bInUseStale)
        UpdInUse();
    CVlBack::draw(pContext);
    if (!pContext || !m_pHost)
        return;
    CRect r = getViewSize();
    r.inset(kInset, kInset);
    CRect text = r;
    if (!m_vStatus.empty())
        text.right -= kSign + 2;  // the sign never covers the text
    pContext->setFont(kNormalFontSmall);
    // Without a label the name uses the whole height; with one, the name takes the upper half, one
    // pixel higher, and the label the lower half in the menu text color.
    if (m_sLabel.empty()) {
        pContext->setFontColor(m_pHost->GetColor(kVlColLabelText));
        pContext->drawString(m_sName.c_str(), text, kLeftText, true);
    } else {
        const CCoord mid = text.top + text.getHeight() / 2;
        pContext->setFontColor(m_pHost->GetColor(kVlColLabelText));
        pContext->drawString(m_sName.c_str(), CRect(text.left, text.top - 1, text.right, mid), kLeftText,
                             true);
        pContext->setFontColor(m_pHost->GetColor(kVlColMenuText));
        pContext->drawString(m_sLabel.c_str(), CRect(text.left, mid, text.right, text.bottom + 2), kLeftText,
                             true);
    }
    // Rebuilt on each draw so the tooltip follows the texts and statuses set since the last one.
    UpdateTooltip();
    // No sign for rows without status items or while no output uses the interface.
    if (m_vStatus.empty() || !InUse())
        return;
    if (!m_bRedundant) {
        const CCoord y = r.top + (r.getHeight() - kSign) / 2;
        DrawStatusSign(pContext, CRect(r.right - kSign, y, r.right, y + kSign), ShownStatus(), 1.0f);
        return;
    }
    // Redundant: two signs stacked at the right edge, the first for item 0 and the second for
    // m_nSecond; each is at full strength when its bit in m_nActiveIn is set, else faded to 0.3.
    const CRect first(r.right - kSign, r.top - 2, r.right, r.top - 2 + kSign);
    CRect second = first;
    second.offset(0, r.getHeight() / 2 + 3);
    DrawStatusSign(pContext, first, m_vStatus[0], (m_nActiveIn & kActiveFirst) ? 1.0f : 0.3f);
    DrawStatusSign(pContext, second, m_nSecond, (m_nActiveIn & kActiveSecond) ? 1.0f : 0.3f);
}

CMouseEventResult CMatHorText::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if ((buttons.getButtonState() & kLButton) && m_pGen)
        m_pGen->MatElemSelected(m_nRow, 0, MAT_SEL_ROW);
    // Reported as handled even without a left button or generator.
    return kMouseEventHandled;
}

// --- Column label -----------------------------------------------------------------------------

CMatVertText::CMatVertText(const CRect& rect, IVlSectionHost* pHost, CMatGen* pGen)
    : CVlBack(CRect(rect.left, rect.top, rect.left + kWidth, rect.top + kHeight), 2, false), m_pHost(pHost),
      m_pGen(pGen)
{
    if (m_pHost)
        SetColor(m_pHost->GetColor(kVlColField));
    SetHighlightColor(kColorSelected);
    setMouseEnabled(true);
    setWantsFocus(true);
}

bool CMatVertText::Initialize(CUnitMan* pUnit, uint32_t nIfIndex, uint32_t nColumn)
{
    // Unlike the row label this also fails when the unit's parameters are missing, and the result
    // of the first name lookup is returned.
    if (!pUnit || !m_pHost || !m_pHost->GetVlParams(pUnit))
        return false;
    m_pUnitMan = pUnit;
    m_nColumn = nColumn;
    return UpdateText(nIfIndex, nColumn, 0);
}

bool CMatVertText::UpdateText(uint32_t nIfIndex, uint32_t nColumn, uint32_t nLabelIndex)
{
    IVlParams* p = m_pHost && m_pUnitMan ? m_pHost->GetVlParams(m_pUnitMan) : nullptr;
    std::string sName;
    if (!EnumText(p, nIfIndex, nColumn, &sName))
        return false;
    m_sName = sName;
    m_sLabel = TextOf(p, nLabelIndex);
    // Column labels have no status, so the tooltip body stays empty.
    setTooltipInfo(TitleOf(m_sName, m_sLabel).c_str(), "");
    setDirty(true);
    return true;
}

void CMatVertText::draw(CDrawContext* pContext)
{
    CVlBack::draw(pContext);
    if (!pContext || !m_pHost)
        return;
    CRect r = getViewSize();
    r.inset(kInset, kInset);
    pContext->setFont(kNormalFontSmall);
    CRect name = r;
    // With a label the name gets the left half of the width and the label the right half.
    if (!m_sLabel.empty())
        name.right = r.left + r.getWidth() / 2;
    pContext->setFontColor(m_pHost->GetColor(kVlColLabelText));
    CVlGuiElem::DrawRotatedText(pContext, m_sName.c_str(), name, kLeftText, true, 90);
    if (m_sLabel.empty())
        return;
    pContext->setFontColor(m_pHost->GetColor(kVlColMenuText));
    CVlGuiElem::DrawRotatedText(pContext, m_sLabel.c_str(), CRect(name.right, r.top, r.right, r.bottom),
                                kLeftText, true, 90);
}

CMouseEventResult CMatVertText::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if ((buttons.getButtonState() & kLButton) && m_pGen)
        m_pGen->MatElemSelected(0, m_nColumn, MAT_SEL_COLUMN);
    return kMouseEventHandled;
}
