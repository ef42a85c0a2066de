#pragma once
// The "Analog to Digital Converter Section": one unit box (CHeader) per unit with analog
// inputs, side by side, each holding one AD strip per input or input pair. The "AD" button in
// the title column collapses the section to its title row; the collapsed state lives only in
// layout parameter 0, so a click writes it and the layout callback applies it. Unit changes,
// meter levels and the slow timer reach the boxes and strips through here. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/ADStrip.h"
#include "gui/Header.h"
#include "gui/VlSection.h"

class CADView : public CVlSection, public IVlTabCallback, public CControlListener
{
public:
    static constexpr double kTitleWidth = 42;
    static constexpr double kTitleHeight = 50;
    static constexpr double kCollapsedHeight = 26;

    CADView(CFrame* pFrame, CVstEditor* pEditor);
    ~CADView() override;

    // Rebuilds the section from the editor's units (strips are reused by AD channel).
    void UpdateView() override;
    // The rebuild; false only without an editor.
    bool Rebuild();
    // Always true.
    bool TerminateView();
    void CollapseView(bool bCollapse, bool bPlace);

    void GetGroupSize(CRect& rect) override;
    void PlaceViews(bool bRedraw) override;
    void TimerTick() override;
    // 11 without unit model, editor or the unit's parameters; else 0.
    tVlResult ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index, float value,
                           std::wstring* text) override;
    void PpmChanged(CUnitMan* pUnit) override;

    void TabCallback(uint32_t nRow, uint32_t nColumn, bool bBackwards) override;
    void valueChanged(CControl* pControl) override;
    PARAM_RESULT LayoutParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override;

    uint32_t GetUnitCount() const { return m_nUnits; }
    uint32_t GetChanCount() const { return m_nChans; }
    const std::vector<SharedPointer<CHeader>>& GetHeaders() const { return m_vHeaders; }
    // By global AD channel; null for the right channel of a linked pair.
    const std::vector<SharedPointer<CADStrip>>& GetStrips() const { return m_vStrips; }
    CVlButton* GetCollapseButton() const { return m_pButton; }
    CVlBack* GetBackground() const { return m_pBack; }
    uint32_t GetLayoutHandle() const { return m_hLayout; }

private:
    ILOParams* LayoutParams() const;
    // Off the frame, out of the layout callbacks, every list dropped; the rectangle stays.
    void Clear();

    uint32_t m_nUnits = 0;
    uint32_t m_nChans = 0;
    std::vector<SharedPointer<CHeader>> m_vHeaders;
    SharedPointer<CVlBack> m_pBack;
    std::vector<SharedPointer<CADStrip>> m_vStrips;
    SharedPointer<CVlButton> m_pButton;
    uint32_t m_hLayout = 0;
    uint32_t m_nFirstCollapsible = 0;
};
