#pragma once
// One channel of a monitor mix on a surface strip: a source of a monitor's source selection (a
// source strip) or a monitor's selected output set (a monitor strip). Group name and strip label
// displays, a fader with touch sense and mute, a solo switch, a pan knob with its graph and a
// meter of up to ten legs. It shows what the mix manager hands it and writes surface moves to
// the monitor processing through the four parameter indexes it is bound with.
#include <cstdint>
#include <functional>
#include <string>

#include "eucon/core/EuQueuedProcessor.h"
#include "platform/eucon/EuConSdk.h"
#include "shared/IVlParams.h"
#include "shared/VlInvent.h"
#include "shared/VlProfile.h"

class IEuConMainLink;

// What UpdateSurface shows.
enum tVlParID : uint32_t {
    VL_PAR_LEVEL = 0,
    VL_PAR_MUTE = 1,
    VL_PAR_SOLO = 2,
    VL_PAR_PAN = 3,
    VL_PAR_GROUP_NAME = 4,
    VL_PAR_STRIP_LABEL = 5,
};

class CMixStripProc : public CEuQueuedProcessor {
public:
    static constexpr uint32_t kMaxLegs = 10;
    // Seconds of a steady clock.
    typedef std::function<double()> tClock;

    CMixStripProc(IVlGroups* pGroups, IVlParams* pProfParams, uint32_t nVlChan, IVlMessages* pMessages,
                  void* pContext, IEuConMainLink* pMain);
    ~CMixStripProc() override;
    CMixStripProc(const CMixStripProc&) = delete;
    CMixStripProc& operator=(const CMixStripProc&) = delete;

    // Main thread.
    bool SetGroup(int32_t grID, uint32_t elem, uint32_t level, uint32_t mute, uint32_t solo, uint32_t pan);
    void SetMeterFormat(EuControlMultiMeter& meter, uint32_t chans, uint32_t format, bool b0, bool b1,
                        bool b3, bool b13);
    tVlResult UpdateSurface(uint32_t reason, tVlParID kind, float value, const std::wstring* text);
    void UpdatePanGraph(float x, float y);
    bool SetEuChan(uint32_t nChan);
    void SetMeterUniqueID(uint32_t nId);
    void SetClock(tClock clock) { m_Clock = std::move(clock); }
    void HandlePrimitiveCallback(MesPrimitiveCallback* pRec, bool bUnused) override;

    int32_t GroupId() const { return m_nGrID; }
    uint32_t Element() const { return m_nElem; }
    uint32_t LevelIdx() const { return m_nLevelIdx; }
    uint32_t MuteIdx() const { return m_nMuteIdx; }
    uint32_t SoloIdx() const { return m_nSoloIdx; }
    uint32_t PanIdx() const { return m_nPanIdx; }
    bool SecondSet() const { return m_bSecondSet; }
    uint32_t NumMeters() const { return m_nNumMeters; }
    uint32_t MeterChan(uint32_t j) const { return j < m_nNumMeters ? m_aMeterChans[j] : 0; }
    uint32_t MeterId() const { return m_nMeterId; }
    uint32_t EuChan() const { return m_nEuChan; }
    EuControlMultiMeter* Meter() { return &m_Meter; }

private:
    void InitKnob(EuControlKnobCell* pKnob, const tEuString& s, const tEuString& m, const tEuString& l);
    void InitSwitchPrimitive(EuPrimitiveControl* pPrim, tSWITCH mode);
    void ShowText(EuControlTextDisplay& display, const std::wstring& text);
    void RenewPanKnob();
    void Write(uint32_t index, float value);
    bool OptionAlt(bool& bHeld);
    // A touch or push primitive just released: the value its control leaves behind (0 with Alt
    // held, else the position primitive's); false while it is still held.
    bool LetGoValue(EuPrimitiveControl* pSense, EuPrimitiveControl* pPos, float& fValue);

    uint32_t m_nMeterId = 0;
    bool m_bMonitor = false;
    bool m_bSecondSet = false;
    uint32_t m_nNumMeters = 0;
    uint32_t m_aMeterChans[kMaxLegs] = {};
    int32_t m_nGrID = -1;
    uint32_t m_nElem = 0;
    uint32_t m_nLevelIdx = 0, m_nMuteIdx = 0, m_nSoloIdx = 0, m_nPanIdx = 0;
    IVlGroups* m_pVlGroups;
    IVlParams* m_pVlProfParams;
    uint32_t m_nVlChan;
    uint32_t m_nEuChan = 0;
    EuPrimitiveTable* m_pSwitchTable = nullptr;

    EuControlTextDisplay m_GroupName;   // 0
    EuControlTextDisplay m_StripLabel;  // 1
    EuControlFader m_Fader;             // 2
    EuControlSwitch m_Solo;             // 3
    EuControlMultiMeter m_Meter;        // 4
    EuControlKnobCellArray m_PanSet;    // 5
    EuControlGraph m_PanGraph;          // 6
    EuControlKnobCell m_PanKnob;        // a member of the set while pan is available

    uint32_t m_nPanMember = 0;
    bool m_bPanKnobIn = false;
    IEuConMainLink* m_pEuConMain;
    double m_dLastLevel = 0.0;
    bool m_bLevelWritten = false;
    tClock m_Clock;
};
