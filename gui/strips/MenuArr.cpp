/*
 * Lays out settings in columns inside a box. Each setting has a label, a pop-up menu and a text
 * field that sits in the menu's place, all stored as entries of the base box's control list.
 * Initialize builds the children once per setting count and fixes the entry order: background,
 * then every label, every menu and every field. It also positions them. The Set methods then
 * change fonts, tags, modes and shown flags on those entries, and methods taking a signed index
 * resolve it through Range. Field modes are only stored until SetMenuAvail shows a setting again.
 */
#include "gui/strips/MenuArr.h"

using namespace VSTGUI;

CMenuArr::CMenuArr(CFrame* pFrame) : CArrBox(pFrame, CPoint(3, 1)) {}

CMenuArr::~CMenuArr()
{
    Terminate();
}

void CMenuArr::Terminate()
{
    ClearBox();
    m_vMenus.clear();
    m_vLabels.clear();
    m_vEdits.clear();
    // Field modes are cleared as well, so a new setting count starts with every setting in menu
    // mode once Initialize refills them with false.
    m_vFieldMode.clear();
    m_nSettings = 0;
}

bool CMenuArr::Initialize(const CPoint& position, double dGap, uint32_t n, uint32_t k, int32_t nFirstTag,
                          CBitmap* pMenu, CBitmap* pMenuOpen, CBitmap* pFieldBack,
                          CControlListener* pListener, bool bTitle, double dLabelWidth)
{
    m_bTitle = bTitle;
    if (!pListener || !pMenu)
        return false;
    // A different count drops all children and modes. With the same count, the existing children,
    // texts and modes are reused and only repositioned.
    if (n != m_nSettings)
        Terminate();
    m_nSettings = n;
    if (m_vFieldMode.empty())
        m_vFieldMode.assign(n, false);
    // There is one entry for the background plus three per setting. For example, n = 4 gives 13
    // entries: labels at 1..4, menus at 5..8 and fields at 9..12.
    m_vControls.resize(3 * n + 1);
    m_nControls = 3 * n + 1;
    // k divides the setting index below, so zero becomes one setting per column.
    if (k == 0)
        k = 1;

    const double bw = pMenu->getWidth();
    const double bh = pMenu->getHeight();
    const double lw = dLabelWidth;
    const double t = m_bTitle ? kTitleHeight : 0;
    // Columns are rounded up: n = 7 and k = 3 give 6 / 3 + 1 = 3 columns. n = 0 still counts one
    // column, so the background gets a size.
    const uint32_t nColumns = n == 0 ? 1 : (n - 1) / k + 1;
    // Only a missing background is made, sized from the grid plus 4 points of margin and the title
    // band. For example, 3 columns of 100-point settings with gap 4 give 3 * 100 + 2 * 4 + 4 = 312
    // points wide.
    if (!m_pBack)
        PrepareBackground(CRect(0, 0, nColumns * (bw + lw) + (nColumns - 1) * dGap + 4,
                                k * kRowHeight + (k - 1) * dGap + 4 + t));

    if (m_vLabels.empty()) {
        for (uint32_t i = 0; i < n; ++i) {
            // A label spans both the label width and the menu width and carries tag 0, so edits to
            // it are not reported under a setting's tag.
            auto pLabel = makeOwned<CVlTextEdit>(CRect(0, 0, bw + lw, kRowHeight), pListener, 0, nullptr,
                                                 nullptr, 0, false);
            pLabel->setHoriAlign(kLeftText);
            m_vLabels.push_back(pLabel);
        }
    }
    if (m_vMenus.empty())
        for (uint32_t i = 0; i < n; ++i)
            m_vMenus.push_back(makeOwned<CVlOptionMenu>(CRect(0, 0, bw, bh), pListener,
                                                        nFirstTag + static_cast<int32_t>(i), pMenu, pMenuOpen,
                                                        kPopupStyle | kCheckStyle));
    if (m_vEdits.empty()) {
        for (uint32_t i = 0; i < n; ++i) {
            auto pEdit =
                makeOwned<CVlTextEdit>(CRect(0, 0, bw, bh), pListener, nFirstTag + static_cast<int32_t>(i),
                                       nullptr, pFieldBack, 0, false);
            pEdit->setHoriAlign(kLeftText);
            m_vEdits.push_back(pEdit);
        }
    }

    m_vControls[0] = VIEW_CONTROL{m_pBack, nullptr, position, false, true};
    for (uint32_t i = 0; i < n; ++i) {
        // Setting i goes to column i / k and row i % k, filling each column top to bottom. With k
        // = 3, setting 4 sits in column 1, row 1.
        const double x = (i / k) * (bw + lw + dGap);
        const double y = (i % k) * (kRowHeight + dGap);
        m_vControls[1 + i] =
            VIEW_CONTROL{m_vLabels[i], nullptr, CPoint(x + 2, y + 2 + t) + position, false, true};
        // The menu and the field share one position. The field's entry starts with its last flag
        // cleared while the menu's is set, so the menu shows until SetMenuAvail swaps them.
        const CPoint menuAt = CPoint(x + lw + 1, y + 3 + t) + position;
        m_vControls[1 + n + i] = VIEW_CONTROL{m_vMenus[i], nullptr, menuAt, true, true};
        m_vControls[1 + 2 * n + i] = VIEW_CONTROL{m_vEdits[i], nullptr, menuAt, true, false};
    }
    for (uint32_t i = 0; i < m_nControls; ++i)
        UpdSubview(i);
    ShowGroup(IsVisible());
    return true;
}

void CMenuArr::SetVlColor(const CColor& back, const CColor& label)
{
    // Fields take the background colour for both calls, so they blend into the box instead of
    // using the label colour.
    if (m_pBack)
        m_pBack->SetColor(back);
    for (auto& p : m_vLabels)
        p->SetVlColor(label);
    for (auto& p : m_vEdits) {
        p->SetVlColor(back);
        p->setBackColor(back);
    }
}

bool CMenuArr::Range(int32_t nIndex, uint32_t& nFirst, uint32_t& nEnd) const
{
    // -1 selects the half-open range of all settings, [0, m_nSettings).
    if (nIndex == -1) {
        nFirst = 0;
        nEnd = m_nSettings;
        return true;
    }
    // With 4 settings, index 2 gives [2, 3). Index 4 or -2 return false and leave nFirst and nEnd
    // as passed.
    if (nIndex < -1 || static_cast<uint32_t>(nIndex) >= m_nSettings)
        return false;
    nFirst = static_cast<uint32_t>(nIndex);
    nEnd = nFirst + 1;
    return true;
}

void CMenuArr::SetFont(int32_t nIndex, CFontRef pFont, int32_t nStyle, const CColor& label,
                       const CColor& control)
{
    uint32_t nFirst = 0, nEnd = 0;
    // Vectors shorter than the range mean Initialize has not built these children, so nothing is
    // changed.
    if (!Range(nIndex, nFirst, nEnd) || m_vLabels.size() < nEnd || m_vMenus.size() < nEnd ||
        m_vEdits.size() < nEnd)
        return;
    for (uint32_t i = nFirst; i < nEnd; ++i) {
        m_vLabels[i]->setFont(pFont);
        // Style bits are ORed into the existing style, so a bit once set here is never removed by
        // a later call.
        m_vLabels[i]->setStyle(m_vLabels[i]->getStyle() | nStyle);
        m_vLabels[i]->setFontColor(label);
        m_vMenus[i]->setFont(pFont);
        m_vMenus[i]->setStyle(m_vMenus[i]->getStyle() | nStyle);
        m_vMenus[i]->setFontColor(control);
        m_vEdits[i]->setFont(pFont);
        m_vEdits[i]->setStyle(m_vEdits[i]->getStyle() | nStyle);
        m_vEdits[i]->setFontColor(control);
    }
}

void CMenuArr::SetMenuMode(uint32_t nIndex, bool bFieldMode)
{
    // Only the bit is stored. The shown control changes the next time SetMenuAvail(..., true) runs
    // for this setting.
    if (nIndex < m_nSettings && nIndex < m_vFieldMode.size())
        m_vFieldMode[nIndex] = bFieldMode;
}

bool CMenuArr::GetMenuMode(uint32_t nIndex) const
{
    return nIndex < m_nSettings && nIndex < m_vFieldMode.size() && m_vFieldMode[nIndex];
}

void CMenuArr::SetMenuTag(uint32_t nIndex, int32_t nTag)
{
    if (nIndex < m_vMenus.size())
        m_vMenus[nIndex]->setTag(nTag);
    if (nIndex < m_vEdits.size())
        m_vEdits[nIndex]->setTag(nTag);
}

uint32_t CMenuArr::GetMenuTag(uint32_t nIndex) const
{
    // The signed tag is cast to unsigned; an index past the menus gives kNoTag.
    return nIndex < m_vMenus.size() ? static_cast<uint32_t>(m_vMenus[nIndex]->getTag()) : kNoTag;
}

bool CMenuArr::GetMenuIndex(uint32_t& nIndex, int32_t nTag) const
{
    for (uint32_t i = 0; i < m_vMenus.size(); ++i) {
        // The first match wins, so if SetMenuTag gave two menus the same tag, the lower index is
        // reported.
        if (m_vMenus[i]->getTag() == nTag) {
            nIndex = i;
            return true;
        }
    }
    // On failure nIndex is one past the last setting, which every index check in this class
    // rejects.
    nIndex = m_nSettings;
    return false;
}

CVlOptionMenu* CMenuArr::GetMenu(uint32_t nIndex) const
{
    return nIndex < m_vMenus.size() ? m_vMenus[nIndex].get() : nullptr;
}

CVlTextEdit* CMenuArr::GetEdit(uint32_t nIndex) const
{
    return nIndex < m_vEdits.size() ? m_vEdits[nIndex].get() : nullptr;
}

CVlTextEdit* CMenuArr::GetLabel(uint32_t nIndex) const
{
    return nIndex < m_vLabels.size() ? m_vLabels[nIndex].get() : nullptr;
}

void CMenuArr::SetMenuText(uint32_t nIndex, const char* pText)
{
    if (pText && nIndex < m_vLabels.size())
        m_vLabels[nIndex]->setText(pText);
}

void CMenuArr::SetMenuAvail(int32_t nIndex, bool bAvail)
{
    uint32_t nFirst = 0, nEnd = 0;
    // The entry count check keeps LabelEntry, MenuEntry and EditEntry from returning null below.
    if (!Range(nIndex, nFirst, nEnd) || m_vLabels.empty() || m_vMenus.empty() || m_vEdits.empty() ||
        m_vControls.size() < 3 * m_nSettings + 1)
        return;
    bool bChanged = false;
    // This records whether any flag changed, so the group is re-shown and redrawn only then.
    auto show = [&](VIEW_CONTROL* c, bool bShown) {
        if (c->shown != bShown) {
            c->shown = bShown;
            bChanged = true;
        }
    };
    for (uint32_t i = nFirst; i < nEnd; ++i) {
        // Making a setting unavailable clears all three flags, whatever its mode.
        if (!bAvail) {
            show(LabelEntry(i), false);
            show(MenuEntry(i), false);
            show(EditEntry(i), false);
        } else {
            // The control of the other mode keeps its flag: change the mode, then make the
            // setting unavailable and available again.
            show(LabelEntry(i), true);
            show(m_vFieldMode[i] ? EditEntry(i) : MenuEntry(i), true);
        }
    }
    if (bChanged) {
        ShowGroup(IsVisible());
        if (m_pBack)
            setDirty(true);
    }
}

void CMenuArr::SetMenuEnabled(int32_t nIndex, bool bEnabled)
{
    uint32_t nFirst = 0, nEnd = 0;
    if (!Range(nIndex, nFirst, nEnd) || m_vControls.size() < 3 * m_nSettings + 1)
        return;
    for (uint32_t i = nFirst; i < nEnd; ++i) {
        // The menu and the field are enabled or disabled together, both as the active flag and for
        // the mouse, so a later mode change keeps the state.
        for (VIEW_CONTROL* c : {MenuEntry(i), EditEntry(i)}) {
            c->active = bEnabled;
            if (c->view)
                c->view->setMouseEnabled(bEnabled);
        }
    }
}
