#pragma once
// The "Analog to Digital Converter Section": one unit box (CHeader) per unit with analog
// inputs, side by side right of the title column, each holding one AD strip per input or input
// pair. The title column with the "AD" button and layout parameter 0 is the section base's.
// Unit changes, meter levels and the slow timer reach the boxes and strips through here.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/ad/ADStrip.h"
#include "gui/section/Header.h"
#include "gui/section/VlSection.h"

class CADView : public CVlSection {
public:
    CADView(CFrame* pFrame, IVlSectionHost* pHost);
    ~CADView() override;

    // Rebuilds the section from the editor's units: a unit's box built from the same unit state
    // and channels is kept as it is; other strips are reused by AD channel.
    void UpdateView() override;
    // The rebuild; false only without an editor.
    bool Rebuild();

    void PlaceViews(bool bRedraw) override;
    void TimerTick() override;
    // 11 without unit model, editor or the unit's parameters; else 0.
    tVlResult ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index, float value,
                           std::wstring* text) override;
    void PpmChanged(CUnitMan* pUnit) override;

    uint32_t GetUnitCount() const { return m_nUnits; }
    uint32_t GetChanCount() const { return m_nChans; }
    const std::vector<SharedPointer<CHeader>>& GetHeaders() const { return m_vHeaders; }
    // By global AD channel; null for the right channel of a linked pair.
    const std::vector<SharedPointer<CADStrip>>& GetStrips() const { return m_vStrips; }

protected:
    bool HasContent() const override { return !m_vStrips.empty(); }
    void ReleaseContent() override;

private:
    uint32_t m_nUnits = 0;
    uint32_t m_nChans = 0;
    std::vector<SharedPointer<CHeader>> m_vHeaders;
    std::vector<SharedPointer<CADStrip>> m_vStrips;
    std::vector<UNIT_BUILD_KEY> m_vKeys;  // what each box of m_vHeaders was built from
};
