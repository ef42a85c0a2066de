#pragma once
// The "Connections Section": one framed unit box per unit with a routing matrix, side by side,
// each holding the unit's overview matrix, beside whose grid the detail of a chosen interface
// pair opens. A box grows with its open detail, and the boxes and sections after it move. The
// title column with the "Con" button and layout parameter 3 is the section base's. Main thread
// only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/matrix/MatGen.h"
#include "gui/section/Header.h"
#include "gui/section/VlSection.h"

class CMatView : public CVlSection {
public:
    // Where an overview stands in its box, and how much larger the box is.
    static constexpr CCoord kOverviewX = 3;
    static constexpr CCoord kOverviewY = 25;
    static constexpr CCoord kBoxExtraWidth = 6;
    static constexpr CCoord kBoxExtraHeight = 28;

    CMatView(CFrame* pFrame, IVlSectionHost* pHost);
    ~CMatView() override;
    CMatView(const CMatView&) = delete;
    CMatView& operator=(const CMatView&) = delete;

    void UpdateView() override;
    void PlaceViews(bool bForce) override;
    void TimerTick() override;
    tVlResult ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index, float value,
                           std::wstring* text) override;
    void PpmChanged(CUnitMan* pUnit) override;

    uint32_t GetNumUnits() const { return m_nUnits; }
    const std::vector<SharedPointer<CHeader>>& GetHeaders() const { return m_vHeaders; }
    const std::vector<SharedPointer<CMatGen>>& GetOverviews() const { return m_vOverviews; }

protected:
    bool HasContent() const override { return m_nUnits != 0; }
    void ReleaseContent() override;

private:
    uint32_t m_nUnits = 0;
    std::vector<SharedPointer<CHeader>> m_vHeaders;
    std::vector<SharedPointer<CMatGen>> m_vOverviews;
};
