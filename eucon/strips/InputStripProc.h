#pragma once
// The EuCon processor of one analog input channel: name and number displays, a gain fader with
// its mute key, a level meter and the "Input Knobset" cells (Input, Gain, 48V, Phase, HPF,
// Delay). It shows the channel's parameters and writes surface moves to the unit.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "eucon/core/EuQueuedProcessor.h"
#include "platform/eucon/EuConSdk.h"
#include "shared/IVlParams.h"

class CUnitEuMan;

class CInputStripProc : public CEuQueuedProcessor {
public:
    // The parameter entries of a strip.
    enum : uint32_t {
        kIdxInput = 0,
        kIdxGain,
        kIdxDelay,
        kIdxPhase,
        kIdxHpf,
        kIdxMute,
        kIdxPhantom,
        kIdxName,
        kIdxGroup,
        kIdxCount
    };
    // The knob cells, in array order.
    enum : uint32_t {
        kCellInput = 0,
        kCellGain,
        kCellPhantom,
        kCellPhase,
        kCellHpf,
        kCellDelay,
        kCellCount
    };
    // An index no parameter has.
    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

    CInputStripProc(IVlParams* pParams, uint32_t nChannel, void* pContext, CUnitEuMan* pUnitMan);
    ~CInputStripProc() override;
    CInputStripProc(const CInputStripProc&) = delete;
    CInputStripProc& operator=(const CInputStripProc&) = delete;

    // Main thread.
    void HandlePrimitiveCallback(MesPrimitiveCallback* pRec, bool bUnused) override;
    tVlResult ParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text);
    tVlResult UpdateSurface(uint32_t reason, uint32_t index, float value, std::wstring* text);

    // The 1-based matrix input number of a channel of the unit.
    uint32_t GetXpoint(uint32_t nChannel);
    bool SetEuChan(uint32_t nNumber);
    uint32_t EuChan() const { return m_nEuChan; }
    uint32_t Channel() const { return m_nChannel; }
    uint32_t ParamIndex(uint32_t entry) const { return entry < kIdxCount ? m_aIdx[entry] : kNoIndex; }

    // Meters: switched on by the unit manager before EnableMeter.
    void SetMeterOn(bool bOn) { m_bMeter = bOn; }
    bool MeterOn() const { return m_bMeter; }
    void EnableMeter();
    void SetMeterUniqueID(uint32_t nNumber);
    void SetMeter(float fLevel);
    uint32_t MeterChan() const { return m_nMeterChan; }
    uint32_t MeterId() const { return m_nMeterId; }
    EuControlMultiMeter* Meter() { return &m_Meter; }

private:
    uint32_t Find(uint32_t id, uint32_t channel);
    void InitKnob(EuControlKnobCell& cell, const tEuString& s, const tEuString& m, const tEuString& l);
    void RebuildValueKnob(EuControlKnobCell& cell, uint32_t index, float& value);
    void Set(uint32_t index, float value);
    bool ToggleSwitch(uint32_t index, uint32_t other, bool bUseOther);
    float Value(uint32_t index);
    EuControlKnobCell* CellOf(uint32_t memberId);

    uint32_t m_nMeterChan = 0;
    bool m_bMeter = false;
    uint32_t m_nMeterId = 0;
    CUnitEuMan* m_pUnitMan;
    IVlParams* m_pParams;
    uint32_t m_nChannel;
    std::array<uint32_t, kIdxCount> m_aIdx{};
    uint32_t m_nEuChan = 0;
    EuPrimitiveTable* m_pSwitchTable = nullptr;
    EuPrimitiveTable* m_pGainTable = nullptr;

    EuControlFader m_Fader;
    EuControlMultiMeter m_Meter;
    EuControlTextDisplay m_Name;
    EuControlTextDisplay m_Number;
    EuControlKnobCellArray m_Cells;
    std::array<EuControlKnobCell, kCellCount> m_aCell;
    std::array<uint32_t, kCellCount> m_aCellMember{};
    // Per position of the Input knob, the input selection it stands for.
    std::vector<uint32_t> m_vInputMap;
};
