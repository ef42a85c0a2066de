#pragma once
// The "Routing Preset Section": for every unit with enabled routing presets its unit box,
// holding one routing preset strip per enabled preset in the unit's "Preset Sort" order. Every
// build makes the boxes and strips anew. The title column with the "Pres" button and layout
// parameter 6 is the section base's. A strip that changes its size has the section placed
// again, which moves the sections below. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/rtpreset/RtPreStrip.h"
#include "gui/section/Header.h"
#include "gui/section/VlSection.h"

class CRtPreView : public CVlSection {
public:
    CRtPreView(CFrame* pFrame, IVlSectionHost* pHost);
    ~CRtPreView() override;
    CRtPreView(const CRtPreView&) = delete;
    CRtPreView& operator=(const CRtPreView&) = delete;

    void UpdateView() override;
    void PlaceViews(bool bForce) override;
    void TimerTick() override;
    tVlResult ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index, float value,
                           std::wstring* text) override;
    void PpmChanged(CUnitMan* pUnit) override;

    uint32_t GetNumUnits() const { return m_nUnits; }
    uint32_t GetNumStrips() const { return m_nStrips; }
    const std::vector<SharedPointer<CHeader>>& GetHeaders() const { return m_vHeaders; }
    // By global preset strip number.
    const std::vector<SharedPointer<CRtPreStrip>>& GetStrips() const { return m_vStrips; }

protected:
    bool HasContent() const override { return m_nStrips != 0; }
    void ReleaseContent() override;

private:
    uint32_t m_nUnits = 0;
    std::vector<SharedPointer<CHeader>> m_vHeaders;
    uint32_t m_nStrips = 0;
    std::vector<SharedPointer<CRtPreStrip>> m_vStrips;
    bool m_bBuilding = false;  // strips place the section only once the build is installed
};
