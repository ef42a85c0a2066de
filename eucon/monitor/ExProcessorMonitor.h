#pragma once
// The monitor processor: the control room (level, mute, dim, dim level, source selection,
// output-set keys, single speakers of the chosen output set, fold-downs), monitors A to D
// (level, mute, dim, source selection) and talkback on one EuCon processor. Every control
// stands for a parameter of the monitor processing or for the "Element Active" of one element
// of a profile group. Which groups take the control room's and the monitors' roles follows
// "EuCon mon mode" of their number.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "eucon/core/EuQueuedProcessor.h"
#include "platform/eucon/EuConSdk.h"
#include "shared/IVlParams.h"
#include "shared/VlInvent.h"
#include "shared/VlProfile.h"

class CEuConNode;

class ExProcessorMonitor : public CEuQueuedProcessor, public IVlParCallback, public IVlGrpCallback {
public:
    // The member id of an element that got no switch: no event names it.
    static constexpr uint32_t kNoMember = 0xFFFFFFFFu;
    static constexpr uint32_t kControls = 29;

    ExProcessorMonitor(CEuConNode* pNode, IVlProfMan* pProfMan, IVlMessages* pMessages, void* pContext);
    ~ExProcessorMonitor() override;
    ExProcessorMonitor(const ExProcessorMonitor&) = delete;
    ExProcessorMonitor& operator=(const ExProcessorMonitor&) = delete;

    // Main thread.
    void HandlePrimitiveCallback(MesPrimitiveCallback* pRec, bool bFollowed) override;

    // IVlParCallback
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override;
    // IVlGrpCallback
    tVlResult GroupChanged(uint32_t reason, int32_t grID, int32_t element) override;
    tVlResult ProfileChanged(uint32_t reason, tProfiles profile) override;

    tVlResult UpdateSurface(uint32_t reason, uint32_t index, float value, std::wstring* text, bool bRemove);
    tVlResult UpdSurfGroup(uint32_t reason, int32_t grID, int32_t element);

    // The role fields, for inspection.
    int32_t MainSpeakers() const { return m_grMainSpk; }
    int32_t SpeakerSelection() const { return m_grSpkSel; }
    int32_t MonitorSources(uint32_t k) const { return k < 4 ? m_aMonGroups[k] : -1; }
    int32_t ControlParam(uint32_t id) const { return id < kControls ? m_aCtrlParam[id] : -1; }

private:
    // One switch array and the switches of the elements of the group it shows.
    struct SSwitchArray {
        EuControlSwitchArray m_Array;
        std::unique_ptr<EuControlSwitch[]> m_pSwitches;
        std::unique_ptr<uint32_t[]> m_pMemberIds;
        uint32_t m_nCount = 0;
    };

    bool NodeFrozen();
    // Freezes the processor unless the node or this call's earlier step froze it already.
    void FreezeOnce(bool& bFroze);
    void ThawIf(bool bFroze);

    SSwitchArray* ArrayFor(uint32_t controlId);
    // The single control with that id; null for arrays and unused ids.
    EuControl* ControlFor(uint32_t controlId);
    int32_t GroupFor(uint32_t controlId) const;
    GROUP_DEF* Group(int32_t grID);
    bool ElementActive(const GROUP_ELEM& el);
    std::string GroupName(int32_t grID);

    void InitSoftKeyContainer(EuControlSwitchArray& array, uint32_t id, const tEuString& name);
    void InitSourceSwitch(EuControlSwitch& sw, const tEuString& label, const tEuString& persistenceId,
                          uint32_t& memberId, EuControlSwitchArray& array);
    void InitSwitch(EuControlSwitch& sw, uint32_t id, int32_t attribute, tSWITCH mode, bool bAdd);
    void InitKnob(EuControlKnob& knob, uint32_t id, int32_t attribute, const tEuString& label, int32_t index,
                  bool bRemove);
    void InitSourceArray(uint32_t controlId, bool bMakeContainer, bool bClearOnly);
    void ClearArray(SSwitchArray& a);

    // Controls of one role taken off the surface: the control room (-1) or monitor k.
    void TakeDownLevels(int32_t k);
    void Assign(GROUP_DEF& g);
    void Release(int32_t grID);
    void ShowOutputSetKeys(GROUP_DEF& g);

    void Set(int32_t index, float value);
    void Write(int32_t index, float value, bool bDefer);

    CEuConNode* m_pNode;

    EuControlKnob m_Main;           // 0
    EuControlSwitch m_Mute;         // 1
    EuControlSwitch m_Dim;          // 2
    EuControlKnob m_DimLevel;       // 3
    SSwitchArray m_CntlSrc;         // 5
    EuControlSwitch m_aOutKeys[3];  // 6 to 8
    SSwitchArray m_SpkSel;          // 9
    SSwitchArray m_FoldDown;        // 28
    EuControlSwitch m_TbActive;     // 26
    EuControlKnob m_TbLevel;        // 27
    SSwitchArray m_aMonSrc[4];      // 14 to 17
    EuControlKnob m_aMonLevel[4];   // 10 to 13
    EuControlSwitch m_aMonMute[4];  // 18 to 21
    EuControlSwitch m_aMonDim[4];   // 22 to 25

    IVlParams* m_pMonParams = nullptr;
    uint32_t m_hParCb = 0;
    IVlGroups* m_pGroups = nullptr;
    uint32_t m_hGrpCb = 0;

    int32_t m_grMainSpk = -1;
    int32_t m_grCntlSrc = -1;
    std::array<int32_t, 4> m_aMonGroups{-1, -1, -1, -1};
    int32_t m_grSpkSel = -1;
    int32_t m_grFoldDown = -1;

    std::array<int32_t, kControls> m_aCtrlParam{};
};
