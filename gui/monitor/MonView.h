#pragma once
// The "Monitor Control Section": the monitor controller of the current monitor profile. One
// unit box (status and the processing's usage counters) for the profile's main unit, the
// legend column with talkback and dim, and one monitor strip per monitor of the profile, side
// by side. The title column with the "Mon" button and layout parameter 5 is the section
// base's. Besides the editor's fan-out the section hears the profile itself: the monitor
// processing's parameters and the profile's groups, which it passes on to strips and legend.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/monitor/MonLegend.h"
#include "gui/monitor/MonStrip.h"
#include "gui/section/Header.h"
#include "gui/section/VlSection.h"
#include "shared/IVlParams.h"
#include "shared/VlProfile.h"

class CMonView : public CVlSection, public IVlParCallback, public IVlGrpCallback {
public:
    static constexpr uint32_t kTabRow = 0x3000;
    static constexpr double kLegendWidth = 46;
    static constexpr double kMinHeight = 328;
    static constexpr double kHeaderRow = 25;  // the header's title row above legend and strips

    // Registers with the profile's parameters and groups when the editor has a profile.
    CMonView(CFrame* pFrame, IVlSectionHost* pHost);
    ~CMonView() override;
    CMonView(const CMonView&) = delete;
    CMonView& operator=(const CMonView&) = delete;

    // Rebuilds with new strips; tears down without monitor unit, with the monitor off, or
    // without a monitor or talkback group.
    void UpdateView() override;
    void PlaceViews(bool bForce) override;
    void TimerTick() override;
    // Only changes of the monitor unit: header, strips, legend.
    tVlResult ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index, float value,
                           std::wstring* text) override;
    void PpmChanged(CUnitMan* pUnit) override;

    // The monitor processing (IVlParCallback).
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override;
    // The profile (IVlGrpCallback).
    tVlResult GroupChanged(uint32_t reason, int32_t nGroupId, int32_t nElement) override;
    tVlResult ProfileChanged(uint32_t reason, tProfiles profile) override;

    CHeader* GetHeader() const { return m_pHeader; }
    CMonLegend* GetLegend() const { return m_pLegend; }
    const std::vector<SharedPointer<CMonStrip>>& GetStrips() const { return m_vStrips; }

protected:
    bool HasContent() const override { return m_pHeader != nullptr && m_nControls > m_nFirstCollapsible; }
    void ReleaseContent() override;

private:
    bool MonitorOn() const;
    void UpdHeaderStatus();

    SharedPointer<CMonLegend> m_pLegend;
    std::vector<SharedPointer<CMonStrip>> m_vStrips;
    SharedPointer<CHeader> m_pHeader;
    IVlParams* m_pParams = nullptr;
    uint32_t m_hParams = 0;
    IVlGroups* m_pGroups = nullptr;
    uint32_t m_hGroups = 0;
};
