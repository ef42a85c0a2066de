#pragma once
// The "Digital to Analog Converter Section": one framed unit box per unit with analog outputs,
// holding one DA strip per output strip of the unit. When any unit is a LYRAST or has outputs
// of a kind other than line, every unit's strips are gathered under strip-group headers named
// after the output kind ("Line", "Monitor", "Headphone"). The title column with the "DA" button
// and layout parameter 2 is the section base's. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/da/DAStrip.h"
#include "gui/section/Header.h"
#include "gui/section/VlSection.h"

class CDAView : public CVlSection {
public:
    // Tab row of the strips' fields (the fader strip adds 1 to 3 per kind of field).
    static constexpr uint32_t kTabRow = 0x2000;

    CDAView(CFrame* pFrame, IVlSectionHost* pHost);
    ~CDAView() override;
    CDAView(const CDAView&) = delete;
    CDAView& operator=(const CDAView&) = delete;

    // Rebuilds the section from the editor's units: a unit's box built from the same unit
    // state, strips, grouping and output kinds is kept as it is.
    void UpdateView() override;

    void PlaceViews(bool bForce) override;
    void TimerTick() override;
    tVlResult ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index, float value,
                           std::wstring* text) override;
    void PpmChanged(CUnitMan* pUnit) override;

    uint32_t GetNumUnits() const { return m_nUnits; }
    uint32_t GetNumStrips() const { return m_nStrips; }
    const std::vector<SharedPointer<CHeader>>& GetHeaders() const { return m_vHeaders; }
    const std::vector<SharedPointer<CDAStrip>>& GetStrips() const { return m_vStrips; }
    bool IsGrouped() const { return m_bGrouped; }

protected:
    bool HasContent() const override { return m_nStrips != 0; }
    void ReleaseContent() override;

private:
    // The DA type of each of the unit's n strips (3 when it cannot be read).
    static std::vector<uint32_t> ReadDaTypes(IVlParams* pParams, uint32_t n, bool* pAnyTyped);
    static bool IsLyrast(IVlParams* pParams);
    std::string DaTypeLabel(IVlParams* pParams, uint32_t nChannel, uint32_t nType) const;
    bool DecideGrouping() const;
    // A rebuild in progress: the strips of the last build (taken over by global number), the
    // new ones by global number, the next global number and the next tab column.
    struct STRIP_BUILD {
        std::vector<SharedPointer<CDAStrip>> vOld;
        std::vector<SharedPointer<CDAStrip>> vStrips;
        uint32_t g = 0;
        uint32_t nTab = 0;
    };
    void BuildUnit(CHeader* pHeader, CUnitMan* pUnit, bool bGroup, STRIP_BUILD& b);
    // A unit whose box is kept: its strips go into the new list as they are, numbered for tab.
    void KeepUnit(CUnitMan* pUnit, STRIP_BUILD& b);
    SharedPointer<CDAStrip> AddStrip(STRIP_BUILD& b, CUnitMan* pUnit, uint32_t m);

    uint32_t m_nUnits = 0;
    std::vector<SharedPointer<CHeader>> m_vHeaders;
    uint32_t m_nStrips = 0;
    std::vector<SharedPointer<CDAStrip>> m_vStrips;  // by global DA strip number
    std::vector<UNIT_BUILD_KEY> m_vKeys;             // what each box of m_vHeaders was built from
    bool m_bGrouped = false;
};
