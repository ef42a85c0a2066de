#pragma once
// The monitor-mix manager: the "Monitors" processor with the monitor soft keys (a Talk key and,
// per monitor 1 to 16, general, sources, speakers and fold-down keys), and a bank of mix strips:
// one per source of every monitor's source selection and one per monitor's selected output set.
// It follows the profile's groups and the monitor processing's parameters onto the keys and
// strips, rebuilds the strips when the profile changes and feeds their meters from the main
// unit's meter stream. Main thread only, apart from the queuing of surface events.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "eucon/core/EuQueuedProcessor.h"
#include "eucon/mix/MixStripProc.h"
#include "platform/eucon/EuConSdk.h"
#include "shared/IVlParams.h"
#include "shared/VlInvent.h"
#include "shared/VlProfile.h"

class IEuConMainLink;
class CEuConNode;

class CMixMan : public CEuQueuedProcessor, public IVlParCallback, public IVlGrpCallback, public IPpmCallback {
public:
    static constexpr uint32_t kMonitors = 16;
    static constexpr uint32_t kStripPlaces = 528;
    // Keys per monitor.
    static constexpr uint32_t kGeneralKeys = 6;  // cut, dim, ref, dly en, sum, sum all
    static constexpr uint32_t kSourceKeys = 32;
    static constexpr uint32_t kSpeakerKeys = 8;  // and as many eq and bmgt keys
    static constexpr uint32_t kFoldKeys = 8;

    CMixMan(void* pContext, IEuConMainLink* pMain);
    ~CMixMan() override;
    CMixMan(const CMixMan&) = delete;
    CMixMan& operator=(const CMixMan&) = delete;

    bool Initialize(CEuConNode* pNode, IVlProfMan* pProfMan, IVlMessages* pMessages);
    EuProcessor* Processor() { return this; }
    void InitStrips();
    void UpdSoftKeys(GROUP_DEF* g);
    void FreezeProc(bool bFreeze);
    void ProcMessage(uint32_t message, uint64_t wParam, int64_t lParam);
    void HandlePrimitiveCallback(MesPrimitiveCallback* pRec, bool bUnused) override;
    // The clock of the strips' level rate limit, for this and every later strip.
    void SetClock(CMixStripProc::tClock clock);

    // IVlParCallback
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override;
    // IVlGrpCallback
    tVlResult GroupChanged(uint32_t reason, int32_t grID, int32_t element) override;
    tVlResult ProfileChanged(uint32_t reason, tProfiles profile) override;
    // IPpmCallback
    tVlResult PpmChanged(uint32_t count, SPpmBuffer* records) override;

    // For inspection.
    CMixStripProc* Strip(uint32_t nPlace) const
    {
        return nPlace < kStripPlaces ? m_aStrips[nPlace].get() : nullptr;
    }
    IVlParams* MainParams() const { return m_pMainParams; }

private:
    // The keys of one monitor and their member ids in their containers.
    struct SMonKeys {
        EuControlSwitchArray general, sources, speakers, folds;
        std::array<EuControlSwitch, kGeneralKeys> gen;
        std::array<EuControlSwitch, kSourceKeys> src;
        std::array<EuControlSwitch, kSpeakerKeys> spk, eq, bmgt;
        std::array<EuControlSwitch, kFoldKeys> fd;
        std::array<uint32_t, kGeneralKeys> genId{};
        std::array<uint32_t, kSourceKeys> srcId{};
        std::array<uint32_t, kSpeakerKeys> spkId{}, eqId{}, bmgtId{};
        std::array<uint32_t, kFoldKeys> fdId{};
    };

    // Off the node, its meter out of the visible list, then deleted.
    void RetireStrip(std::unique_ptr<CMixStripProc>& s);
    void BuildSoftKeys();
    void InitKeyStates();
    void LabelMonitor(GROUP_DEF& g);
    static void SetKey(EuControlSwitch& key, float value);
    void KeyFeedback(uint32_t index, const PARAM_DEF& def, float value, bool& bDone);
    // The main unit's meters, when it reports them, come to this manager (any earlier ones let go).
    void AttachPpm(IVlParams* pMain);
    void ReleasePpm();
    GROUP_DEF* Group(uint32_t grID);
    float Value(uint32_t index, float fallback = 0.0f);
    bool Index(uint32_t id, uint32_t channel, uint32_t& index);
    void Write(uint32_t index, float value);
    void WriteChecked(uint32_t id, uint32_t channel, float value);
    void HandleSpeakerKey(uint32_t num, uint32_t memberId, EuPrimitiveControl* pPrim, int32_t value);

    IVlMessages* m_pMessages = nullptr;
    void* m_pContext;
    IVlGroups* m_pVlGroups = nullptr;
    IVlParams* m_pVlProfParams = nullptr;
    IVlParams* m_pMainParams = nullptr;
    uint32_t m_hGrpCb = 0;
    uint32_t m_hParCb = 0;
    uint32_t m_hPpmCb = 0;
    IPpmCntl* m_pPpm = nullptr;  // where the meter callback is registered
    std::array<std::unique_ptr<CMixStripProc>, kStripPlaces> m_aStrips;
    CEuConNode* m_pNode = nullptr;
    IEuConMainLink* m_pEuConMain;
    CMixStripProc::tClock m_Clock;

    EuControlSwitch m_Talk;
    std::array<SMonKeys, kMonitors> m_aKeys;
};
