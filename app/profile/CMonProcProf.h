#pragma once
// The monitor controller's parameter table. Towards the GUI, the editor and EuCon it is one
// more unit: an IVlParams over levels, dim, mute, reference lock, delays, talkback, meter
// mode, per-element rows, per-speaker equaliser bands and bass management, and read-only
// resource counters. Element and equaliser rows follow the profile's groups (it listens to
// them as an IVlGrpCallback and the profile manager calls its element operations).
//
// Indexes stay valid for the object's life: retired rows are only marked free and reused.
// The processing that turns these rows into the main unit's parameters is not built yet:
// its entry points (UpdateMonitor, UpdatePortRegistry, ValidateSetPorts, SyncEqResources)
// exist and do nothing, so the table is kept and changes are reported but no unit is written.
//
// Main thread only; callbacks run inside SetParam and the group operations and may call back.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/CallbackRegistry.h"
#include "shared/IVlParams.h"
#include "shared/VlProfile.h"
#include "shared/vocab/VlParamIds.h"

struct PARAM_DEF_STR;

// Channel of an element row and of an equaliser row.
inline constexpr uint32_t ElemChannel(uint32_t grID, uint32_t elem)
{
    return (grID << 16) | (elem & 0xFFFF);
}
inline constexpr uint32_t EqChannel(uint32_t grID, uint32_t band, uint32_t elem)
{
    return (grID << 16) | ((band & 0x3F) << 10) | (elem & 0x3FF);
}

class CMonProcProf : public IVlParams, public IVlGrpCallback {
public:
    static constexpr uint32_t MON_NUMBERS = 16;
    static constexpr uint32_t EQ_BAND_MAX = 17;
    static constexpr uint32_t EQ_ELEM_LIMIT = 1024;  // elements of a group that can have bands
    static constexpr uint32_t EQ_TYPE_VALUES = 51;
    static constexpr uint32_t DEFAULT_SUM_SOURCE_BASE = 2048;

    // pGroups may be null (a table without groups); onModified is called with true after
    // changes and once with false at the end of construction (it may be empty).
    CMonProcProf(IVlGroups* pGroups, std::function<void(bool)> onModified);
    ~CMonProcProf() override;
    CMonProcProf(const CMonProcProf&) = delete;
    CMonProcProf& operator=(const CMonProcProf&) = delete;

    // IVlParams
    uint32_t GetNumberParams() override;
    PARAM_RESULT GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index) override;
    PARAM_RESULT GetParamDef(uint32_t index, PARAM_DEF* def) override;
    std::string GetParamLabel(uint32_t index) override;
    PARAM_RESULT GetSetCat(uint32_t index, PARAM_SET_CAT* cat) override;
    PARAM_RESULT GetParam(uint32_t index, float* value, std::wstring* text) override;
    // noSend (8th): store and notify without the processing pass. blockId is not used.
    PARAM_RESULT SetParam(uint32_t index, float value, std::wstring* text, uint32_t callerHandle, bool force,
                          bool notify, uint32_t blockId, bool noSend, bool forceNumeric) override;
    PARAM_RESULT CheckCaps(uint32_t index, float value, uint32_t blockId) override;
    uint32_t GetBlockID(int32_t) override { return 0; }
    PARAM_RESULT BlockParam(uint32_t, uint32_t) override { return PR_DONE; }
    uint32_t SetVlParCallback(IVlParCallback* callback) override { return m_Callbacks.Add(callback); }
    bool ReleaseVlParCallback(uint32_t handle) override { return m_Callbacks.Release(handle); }
    IPpmCntl* GetPpmCntl() override { return nullptr; }

    // IVlGrpCallback
    tVlResult GroupChanged(uint32_t reason, int32_t grID, int32_t element) override;
    tVlResult ProfileChanged(uint32_t reason, tProfiles profile) override;

    // Element rows (words 3..10 of the element are this object's).
    tVlResult CreateElementParams(uint32_t grID, uint32_t elemIndex, GROUP_ELEM* pElem);
    void UpdateElementPresence(uint32_t grID, uint32_t elemIndex, GROUP_ELEM* pElem, bool notify);
    void RetagElementParams(uint32_t grID, uint32_t elemIndex, GROUP_ELEM* pElem);
    void RemoveElementParams(GROUP_ELEM* pElem);
    void RetagGroupElements(uint32_t grID);

    // Equaliser bands of an element. band -1: the next free (AddXpoint), every band (remove).
    uint32_t AddXpoint(uint32_t grID, int32_t elemIndex, int32_t band);
    tVlResult RemoveEqBand(uint32_t grID, int32_t elemIndex, int32_t band);
    uint32_t CountEqBands(uint32_t grID, uint32_t elemIndex, bool* hasBand0, bool* hasBand1);
    // The user bands (2 and up): a new[] array, null when count is 0.
    XPOINT_DESC* GetEqBandList(uint32_t grID, uint32_t elemIndex, uint32_t* count);

    // Per-monitor rows of a removed monitor back to their defaults.
    void ResetMonitorNumber(uint32_t num);
    void GetSumUsage(uint32_t* functionsUsed, uint32_t* functionsMax, uint32_t* inputsUsed,
                     uint32_t* inputsMax);
    void SetSumSourceBase(uint32_t base) { m_nSumSourceBase = base; }
    uint32_t GetSumSourceBase() const { return m_nSumSourceBase; }

    // The monitor on flag, and switching it. The off and on steps exist on their own for a
    // change of main unit, which stops the processing and starts it again.
    bool IsActive() const { return m_bActive; }
    void SetMonitorActive(bool on, bool resetRows);
    void MonitorOffStep(bool resetRows);
    void MonitorOnStep(bool changed);

    // Entry points of the processing; they do nothing yet.
    tVlResult UpdateMonitor(uint32_t bus, uint32_t num, bool keep, uint32_t what);
    tVlResult UpdatePortRegistry(const GROUP_DEF* pSet, bool release);
    void ValidateSetPorts(GROUP_DEF* pGroup);
    void SyncEqResources();

    // Group ids recorded per monitor number (-1 none).
    int32_t SourcesGroup(uint32_t num) const { return num < MON_NUMBERS ? m_nSrcGrp[num] : -1; }
    int32_t MonitorGroup(uint32_t num) const { return num < MON_NUMBERS ? m_nMonGrp[num] : -1; }
    int32_t FoldDownGroup(uint32_t num) const { return num < MON_NUMBERS ? m_nFoldGrp[num] : -1; }
    int32_t MetersGroup(uint32_t num) const { return num < MON_NUMBERS ? m_nMeterGrp[num] : -1; }
    int32_t TalkbackGroup() const { return m_nTbGrp; }

    // Whether a row is present in the current configuration (false for a bad index).
    bool IsPresent(uint32_t index) const;
    // Every parameter id this table can hold, in table order (rows of groups included).
    static std::vector<uint32_t> ParamIds();

private:
    struct MON_PARAM {
        bool valid = false;
        PARAM_DEF def{};
        float value = 0.0f;
        std::unique_ptr<std::wstring> pText;
        bool present = false;
        std::vector<uint8_t> vEnumOk;  // kind 3, own flags
        bool sharedEnum = false;       // "Eq Type": the object's flags
    };
    struct PROTO {
        uint32_t id;
        uint32_t kind;
        float min;
        float max;
        float def;
        float step;
        uint32_t flags;
        uint32_t family;  // table of names: 0 monitor, 1 element, 2 equaliser
        uint32_t row;     // row of that table
        const std::wstring* labels;
    };

    static const PROTO* Protos(size_t* pCount);
    static const PARAM_DEF_STR& ProtoStrings(const PROTO& proto);
    static const PROTO* FindProto(uint32_t id);
    void BuildTable();
    MON_PARAM* Row(uint32_t index);
    const MON_PARAM* Row(uint32_t index) const;
    uint32_t PlaceRow(uint32_t* pCursor);
    uint32_t CreateRow(uint32_t* pCursor, const PROTO& proto, uint32_t channel, bool present);
    void FreeRow(MON_PARAM& row);
    bool FindRow(uint32_t id, uint32_t channel, uint32_t* index) const;
    float ReadValue(uint32_t index);
    void Notify(uint32_t skipHandle, uint32_t reason, uint32_t index, float value, std::wstring* text);
    void NotifyRead(uint32_t index);  // reason 2 with the value as read

    PARAM_RESULT SetParamInternal(uint32_t index, float value, std::wstring* text, uint32_t callerHandle,
                                  bool force, bool noProcess, bool always, bool interlocks);
    PARAM_RESULT Applicability(const MON_PARAM& row, float value);
    bool ReadsZeroWhenNotApplicable(uint32_t id) const;
    void ApplyInterlocks(uint32_t index, float* pValue);
    void SendFollowUps(uint32_t index);
    PARAM_RESULT ProcessChange(uint32_t index);

    GROUP_DEF* FindGroup(uint32_t grID);
    GROUP_DEF* FindGroupByNum(uint32_t type, uint32_t num);
    const CHAN_FRM* FindFormat(uint32_t code);
    float MonValue(uint32_t id, uint32_t num);
    bool ElementOfActiveRow(uint32_t index, GROUP_DEF** ppGroup, uint32_t* pElem);
    void SetPerMonitorPresence(uint32_t num, bool present);
    void RecordGroup(const GROUP_DEF& group);
    void Modified(bool bModified);

    IVlGroups* m_pGroups;
    std::function<void(bool)> m_fnModified;
    uint32_t m_hGroupCallback = 0;
    CCallbackRegistry<IVlParCallback> m_Callbacks;
    std::vector<MON_PARAM> m_vTable;
    bool m_bActive = false;
    uint32_t m_nSumSourceBase = DEFAULT_SUM_SOURCE_BASE;
    std::array<int32_t, MON_NUMBERS> m_nSrcGrp{};
    std::array<int32_t, MON_NUMBERS> m_nMonGrp{};
    std::array<int32_t, MON_NUMBERS> m_nFoldGrp{};
    std::array<int32_t, MON_NUMBERS> m_nMeterGrp{};
    int32_t m_nTbGrp = -1;
    std::array<uint8_t, EQ_TYPE_VALUES> m_aEqTypeOk{};
    std::array<std::wstring, EQ_TYPE_VALUES> m_aEqTypeLabels{};
};
