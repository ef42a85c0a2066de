#pragma once
// The monitor controller's parameter table. Towards the GUI, the editor and EuCon it is one
// more unit: an IVlParams over levels, dim, mute, reference lock, delays, talkback, meter
// mode, per-element rows, per-speaker equaliser bands and bass management, and read-only
// resource counters. Element and equaliser rows follow the profile's groups (it listens to
// them as an IVlGrpCallback and the profile manager calls its element operations).
//
// Indexes stay valid for the object's life: retired rows are only marked free and reused.
// Behind the table every monitor is realised on the profile's main unit: a change is computed
// into its cross points, output stages and mixer sums, each output and sum input written as
// one change (held writes closed by a commit). A speaker output with a delay, bands or bass
// management runs through one of the unit's equaliser channels: its bands sit on biquad slots
// chained from the channel's input to its output stage.
//
// Main thread only; callbacks run inside SetParam and the group operations and may call back.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "shared/CallbackRegistry.h"
#include "shared/FilterCalculator.h"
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

    // Recomputes one monitor (bus 1 master, 2 cue; bus 0 every monitor with its own bus and
    // what 7) and writes it to the main unit. what: 1 levels, 2 routing, 4 equaliser and delay.
    // keep: nothing is computed or written (switching off). Monitors short of sums are retried
    // from one work list after another monitor freed some, each at most once per pass.
    tVlResult UpdateMonitor(uint32_t bus, uint32_t num, bool keep, uint32_t what);
    // Registers the ports of an output set used by a monitor; releases (release) or clears the
    // registered ports no active monitor element uses any more.
    tVlResult UpdatePortRegistry(const GROUP_DEF* pSet, bool release);
    // Unassigns (port 0) the elements of a set whose port the main unit does not route.
    void ValidateSetPorts(GROUP_DEF* pGroup);
    // Discovers the main unit's mixer and equaliser resources; rebuild drops the records first.
    void SyncEqResources(bool rebuild = false, bool activeCall = false);
    // Frees the sums monitor num no longer uses and silences its released outputs. pMix null:
    // every sum and output of the monitor; single: only the registry entry given.
    struct MIX;
    void ClearMonitorOutputs(const MIX* pMix, uint32_t num, bool single = false, uint32_t entry = 0);
    // Zeroes unit stages: mask 1 inputs, 2 outputs (all: also those output sets use), 4 the
    // mixer's sum inputs (their records are freed).
    void ResetUnitMixer(uint32_t mask, bool all);

    // Model class of the main unit: A the large matrix units, B "LYRAST", C all others.
    enum UNIT_CLASS : uint32_t {
        CLASS_A = 0,
        CLASS_B = 1,
        CLASS_C = 2
    };
    static UNIT_CLASS ClassOf(const std::wstring& devType);
    // Equaliser block of a destination index (0..7 blocks, 8 the main matrix, 9 none) and the
    // channel inside it.
    static uint32_t EqBlockOf(UNIT_CLASS cls, uint32_t destIndex);
    static uint32_t EqChannelOf(UNIT_CLASS cls, uint32_t destIndex);
    static constexpr uint32_t NO_SLOT = 0x2400;  // biquad slot none (block 9)
    // One band of an element on its equaliser channel, in band order.
    struct BAND_NODE {
        uint32_t slot[2] = {NO_SLOT, NO_SLOT};
        uint32_t activeRow = 0;  // index of the band's "Eq Active" row
        bool off = true;         // written off: its slots are only held
    };
    struct EQ_CHANNEL {
        bool free = true;
        bool releasePending = false;  // freed by its monitor, routing not yet cleared
        uint32_t owner = 16;          // monitor number; a freed record keeps its last owner
        uint32_t port = 0;            // destination port of the equaliser channel, from 1
        uint32_t block = 9;
        uint32_t speakerPort = 0;
        int32_t group = -1;
        int32_t element = -1;
        std::vector<BAND_NODE> vNodes;
    };
    const std::vector<EQ_CHANNEL>& EqChannels() const { return m_vEqChannels; }
    // The record of an element: its own, else a free one (block of the group's other records
    // first, then the block with the most unused ones); the record count when none is left.
    uint32_t FindEqChannel(uint32_t grID, uint32_t elem, uint32_t num, uint32_t* pBlock = nullptr);
    // Records in use and biquads of their bands that are on (num 16: every monitor).
    void CountEqUsage(uint32_t num, uint32_t* pChannels, uint32_t* pBiquads) const;
    // write: bands written with mode (0 frees the slots, 1 holds them); else the slots the unit
    // does not hold for a band lose their input. The output stage and the feed go to 0.
    void ReleaseEqChannel(uint32_t rec, bool write, uint32_t mode);
    // Monitor updates computed so far (each full recomputation of one monitor counts one).
    uint64_t UpdatesRun() const { return m_nUpdatesRun; }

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

    // One output channel of a monitor's mix and the mix itself (built per update).
    struct CONTRIB {
        uint32_t src = 0;
        uint32_t sumIn = NO_SUM;
        float gain = 0.0f;
        bool inv = false;
        bool mute = false;
    };
    struct MIX_CHAN {
        uint32_t role = 0;
        uint32_t port = 0;
        std::vector<CONTRIB> v;
        float gain = 0.0f;
        bool mute = false;
        bool inv = false;
        uint32_t flags = 0;  // bit 1 the element is active, bit 0 it feeds bass management
        bool needsSum = false;
        int32_t reuse = -1;  // channel whose sum this one takes
        float reuseOffset = 0.0f;
        bool reuseInv = false;
        uint32_t sumFn = 0;
        uint32_t type = GROUP_TYPE_MONITOR;  // 32 speaker, 40 meter
        uint32_t setId = 0;
        uint32_t elem = 0;
        float levelGain = 0.0f;  // gain and mute before a channel without sources was silenced
        bool levelMute = false;
        bool needsEq = false;
        bool lowPassFeed = false;
        uint32_t eqRec = ~0u;  // equaliser channel record, none when out of range
        // Bass-management feeds of an LFE channel: other channels' band-0 outputs, summed.
        struct FEED {
            uint32_t port = 0;
            uint32_t sumIn = NO_SUM;
            float gain = 0.0f;
            bool inv = false;
        };
        std::vector<FEED> feeds;
        uint32_t feedFn = 0;
    };
    struct MIX {
        uint32_t fmt = 0;
        uint32_t num = 0;
        std::vector<MIX_CHAN> ch;
        bool bassMngt = false;
    };
    static constexpr uint32_t NO_SUM = ~0u;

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
    void RekeyRow(MON_PARAM& row, uint32_t channel);
    void IndexRow(uint32_t index);
    void UnindexRow(uint32_t index);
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
    void UpdateMonitorUsingSet(uint32_t setId);

    GROUP_DEF* FindGroup(uint32_t grID);
    GROUP_DEF* FindGroupByNum(uint32_t type, uint32_t num);
    float MonValue(uint32_t id, uint32_t num);
    bool ElementOfActiveRow(uint32_t index, GROUP_DEF** ppGroup, uint32_t* pElem);
    void SetPerMonitorPresence(uint32_t num, bool present);
    void RecordGroup(const GROUP_DEF& group);
    void Modified(bool bModified);

    // Processing (CMonProcProf_Mix.cpp).
    struct SUM_REC {
        bool inUse = false;
        bool eqSum = false;
        uint32_t owner = 16;
        uint32_t src = 0;
        uint32_t dest = 0;
        uint32_t fn = 0;
    };
    struct SUM_TABLE {
        uint32_t block = 8;  // 8 the mixer, else the equaliser block
        uint32_t functions = 0;
        std::vector<SUM_REC> recs;
    };
    struct WRITE {
        uint32_t id;
        uint32_t channel;
        float value;
    };
    uint32_t BusOf(uint32_t num);
    float ElemValue(const GROUP_ELEM& el, uint32_t par);
    bool ElemOn(const GROUP_ELEM& el, uint32_t par) { return ElemValue(el, par) > 0.5f; }
    const GROUP_ELEM* ActiveElement(const GROUP_DEF* pGroup, uint32_t* pIndex = nullptr);
    bool TargetFormat(uint32_t num, uint32_t* pFmt, uint32_t* pChans);
    void InitMix(MIX* pMix, uint32_t fmt, uint32_t chans);
    void MapSource(MIX* pMix, uint32_t srcFmt, uint32_t srcChan, uint32_t srcRole, const CONTRIB& base,
                   float pan);
    MIX BuildSourceMix(uint32_t bus, uint32_t num);
    bool ApplyFoldDown(MIX* pMix, uint32_t num, const GROUP_DEF& speakers);
    void ComputeLevels(MIX* pMix, uint32_t num, const GROUP_DEF& speakers, float tbDim, bool tbCut);
    void AllocateSums(MIX* pMix, uint32_t num, bool* pFreed);
    bool TakeSum(SUM_TABLE& t, std::vector<bool>& taken, const SUM_REC& rec, uint32_t* pFn, uint32_t* pRec);
    bool AllocateFeedSums(MIX* pMix, uint32_t num);
    void AddMeters(MIX* pMix, uint32_t num, const GROUP_DEF& speakers);
    void WriteMix(MIX* pMix, uint32_t what);
    tVlResult UpdateOne(uint32_t bus, uint32_t num, bool keep, uint32_t what);
    void RetryShortMonitors();
    bool IsShort(uint32_t num) const
    {
        return m_bSumShort[num] || m_bEqChanShort[num] || m_bBiquadShort[num];
    }

    // Equaliser chains (CMonProcProf_Eq.cpp).
    void PlanEqualisers(MIX* pMix, uint32_t num, const GROUP_DEF& speakers);
    bool GroupSwitch(uint32_t id, uint32_t grID);
    uint32_t NodeBand(const BAND_NODE& node) const;
    void PlaceBands(EQ_CHANNEL& rec, uint32_t num, uint32_t what);
    void WriteBand(BAND_NODE& node, uint32_t block, uint32_t mode, uint32_t num);
    uint32_t RunChain(const MIX& mix, const MIX_CHAN& ch, uint32_t s, bool* pOutput);
    uint32_t SlotCount(uint32_t block) const;
    uint32_t SlotSource(uint32_t slot) const;
    void WriteSlotInput(uint32_t slot, float src, bool forced = false);
    float SlotScope(uint32_t slot);
    void WriteOutputStage(const EQ_CHANNEL& rec, float src, bool forced = false);
    void WriteBandValue(uint32_t index);
    SUM_TABLE* EqSums(uint32_t block);
    void UpdateUsage();
    void SetCounter(uint32_t id, float value, float capacity);

    // Main-unit access (CMonProcProf_Unit.cpp).
    IVlParams* Unit();
    bool UnitIndex(uint32_t id, uint32_t channel, uint32_t* pIndex);
    float UnitValue(uint32_t id, uint32_t channel, float fallback);
    // Writes rows as one change: all but the last held, the last committed (and sent even when
    // unchanged when an earlier row changed, or when forced). Rows the unit lacks are skipped.
    bool WriteChange(const WRITE* pWrites, size_t count, bool forced = false, bool always = false);
    bool WriteOne(uint32_t id, uint32_t channel, float value, bool forced = false, bool always = false);
    // Held writes only (their commit follows later); whether any changed.
    bool WriteHeld(const WRITE* pWrites, size_t count);
    PARAM_RESULT WriteRow(const WRITE& w, bool hold, bool forced, bool forceNumeric);
    // The five rows of a sum input: the mixer's (block 8) or an equaliser block's.
    void WriteSumInput(uint32_t block, uint32_t s, float src, float fn, float gain, bool mute, bool inv);
    void ClearSumInput(SUM_TABLE& table, uint32_t input);
    void ClearOutputPort(uint32_t port);
    void SetMinSystemDelay(bool on);
    void SetDelayLimits(float monMax, float elemMax);
    SUM_TABLE* MixerSums() { return m_vSumTables.empty() ? nullptr : &m_vSumTables.front(); }

    IVlGroups* m_pGroups;
    std::function<void(bool)> m_fnModified;
    uint32_t m_hGroupCallback = 0;
    CCallbackRegistry<IVlParCallback> m_Callbacks;
    std::vector<MON_PARAM> m_vTable;
    // The free entries, so a row is placed from its cursor without a scan; the valid entries
    // by (id, channel), each key at its lowest index, so a lookup needs no scan either.
    std::set<uint32_t> m_FreeRows;
    std::unordered_map<uint64_t, uint32_t> m_RowIndex;
    bool m_bDuplicateKeys = false;  // once set, a removed key looks for another entry
    bool m_bActive = false;
    uint32_t m_nSumSourceBase = DEFAULT_SUM_SOURCE_BASE;
    std::array<int32_t, MON_NUMBERS> m_nSrcGrp{};
    std::array<int32_t, MON_NUMBERS> m_nMonGrp{};
    std::array<int32_t, MON_NUMBERS> m_nFoldGrp{};
    std::array<int32_t, MON_NUMBERS> m_nMeterGrp{};
    int32_t m_nTbGrp = -1;
    // Main unit and its resources.
    IVlParams* m_pUnit = nullptr;
    uint32_t m_nUnitBlock = 0;
    std::wstring m_sUnitType;
    UNIT_CLASS m_eClass = CLASS_C;
    std::vector<SUM_TABLE> m_vSumTables;  // the mixer first, then one per equaliser block
    std::vector<EQ_CHANNEL> m_vEqChannels;
    uint32_t m_nEqBlocks = 0;
    std::array<bool, 8> m_aEqBlockSeen{};
    FilterCalculator m_Filter;
    uint32_t m_nMatrixBiquads = 0;
    struct PORT_ENTRY {
        uint32_t num = 16;
        uint32_t port = 0;
    };
    std::vector<PORT_ENTRY> m_vPorts;  // at most PORT_REGISTRY_MAX
    static constexpr size_t PORT_REGISTRY_MAX = 1024;
    std::array<bool, MON_NUMBERS> m_bSumShort{};
    std::array<bool, MON_NUMBERS> m_bEqChanShort{};
    std::array<bool, MON_NUMBERS> m_bBiquadShort{};
    uint32_t m_nUpdateDepth = 0;
    std::vector<uint32_t> m_vRetry;  // monitors to retry after a net freeing
    uint64_t m_nUpdatesRun = 0;
    float m_fElemDelayMax = 200.0f;

    std::array<uint8_t, EQ_TYPE_VALUES> m_aEqTypeOk{};
    std::array<std::wstring, EQ_TYPE_VALUES> m_aEqTypeLabels{};
};
