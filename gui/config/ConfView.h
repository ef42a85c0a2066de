#pragma once
// The "Configuration Section", the last band of the window: one column per unit with a
// configuration panel (every unit but the remote controls "PEN" and "PENMOD"), the unit's box
// across the top and its panel below. A rebuild keeps the box and panel of every column that
// still exists and sets them up again (each panel back on its "Sync." view); surplus columns
// are terminated. The title column with the "Conf" button and layout parameter 4 is the
// section base's. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/config/ConfUnit.h"
#include "gui/section/Header.h"
#include "gui/section/VlSection.h"

class CConfView : public CVlSection {
public:
    static constexpr double kPanelTop = 25;
    static constexpr double kMinColumn = 298;  // a column with its gap

    CConfView(CFrame* pFrame, IVlSectionHost* pHost);
    ~CConfView() override;
    CConfView(const CConfView&) = delete;
    CConfView& operator=(const CConfView&) = delete;

    void UpdateView() override;
    // A rebuild after a unit's configuration report: every panel keeps its view and port.
    void UpdateKeepingViews();
    void PlaceViews(bool bForce) override;
    void TimerTick() override;
    tVlResult ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index, float value,
                           std::wstring* text) override;

    uint32_t GetNumUnits() const { return m_nUnits; }
    const std::vector<SharedPointer<CHeader>>& GetHeaders() const { return m_vHeaders; }
    const std::vector<SharedPointer<CConfUnit>>& GetPanels() const { return m_vPanels; }

protected:
    bool HasContent() const override { return m_nUnits != 0; }
    void ReleaseContent() override;

private:
    // Terminates and drops the columns from n on.
    void DropColumnsFrom(size_t n);

    uint32_t m_nUnits = 0;
    bool m_bKeepViews = false;
    std::vector<SharedPointer<CHeader>> m_vHeaders;
    std::vector<SharedPointer<CConfUnit>> m_vPanels;
};
