#pragma once
// A recording stand-in for one unit's parameters (IVlParams + IGuiParams), with the facade's
// rules that its listeners rely on: the 16-place registry, the echo rule (caller handle 0
// reaches every listener, another handle every listener but its own), the result codes for
// bad indexes, unknown ids and definition flags, unchanged values (1) and range checks.
// Tests inject what a unit reports with reasons 0 to 4 and read back every SetParam call.
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shared/CallbackRegistry.h"
#include "shared/IVlParams.h"

// One row of the table a fake is built from. A unit's parameter takes its definition from the
// unit's own table (CFakeVlParams::UnitRow); designated initialisers serve rows no unit table
// holds:
//   {.id = kPidMonSpeakerLevel, .kind = PARAM_KIND_REAL, .min = -100, .max = 12}
// usableMin/usableMax default to min/max.
struct FAKE_PARAM_ROW {
    uint32_t id = 0;
    uint32_t channel = 0;
    uint32_t kind = PARAM_KIND_INT;
    float min = 0.0f;
    float max = 1.0f;
    float value = 0.0f;
    std::wstring text{};  // kind 4
    std::wstring name{};
    std::wstring unit{};
    std::vector<std::wstring> labels{};  // kind 3: one per index 0..max
    uint32_t flags = 0;
    float step = 1.0f;
    float usableMin = std::numeric_limits<float>::quiet_NaN();
    float usableMax = std::numeric_limits<float>::quiet_NaN();
    PARAM_SET_CAT setCat = PARAM_SET_SETTINGS;
};

// Meter control that records what consumers ask for and delivers datagrams on demand.
class CFakePpmCntl : public IPpmCntl {
public:
    struct ENABLE_CALL {
        bool secondSet;
        uint32_t channel;
        bool operator==(const ENABLE_CALL&) const = default;
    };

    tVlResult SetPpmPort(std::wstring host, uint32_t port) override;
    tVlResult EnaPpmChan(bool secondSet, uint32_t channel) override;
    uint32_t SetPpmCallback(IPpmCallback* callback) override { return m_Callbacks.Add(callback); }
    bool ReleasePpmCallback(uint32_t handle) override { return m_Callbacks.Release(handle); }

    // Hands the records to every listener in place order (keep flags cleared first) and
    // returns them as the listeners left them.
    std::vector<SPpmBuffer> Deliver(std::vector<SPpmBuffer> vRecords);
    // The channels a listener kept in the last delivery, as (second set, channel).
    std::vector<ENABLE_CALL> KeptInLastDelivery() const;

    std::wstring m_sHost;
    uint32_t m_nPort = 0;
    std::vector<ENABLE_CALL> m_vEnabled;  // every EnaPpmChan call, refused ones included
    std::vector<SPpmBuffer> m_vLastDelivery;
    CCallbackRegistry<IPpmCallback> m_Callbacks;
};

class CFakeVlParams : public IVlParams, public IGuiParams {
public:
    // Every SetParam call with all nine arguments and what was answered.
    struct SET_PARAM_CALL {
        uint32_t index;
        float value;
        bool hasText;
        std::wstring text;
        uint32_t callerHandle;
        bool force;
        bool notify;
        uint32_t blockId;
        bool noSend;
        bool forceNumeric;
        PARAM_RESULT result;
    };

    CFakeVlParams() = default;
    explicit CFakeVlParams(const std::vector<FAKE_PARAM_ROW>& vRows);
    ~CFakeVlParams() override = default;
    CFakeVlParams(const CFakeVlParams&) = delete;
    CFakeVlParams& operator=(const CFakeVlParams&) = delete;

    // Appends a row; returns its flat index.
    uint32_t AddRow(const FAKE_PARAM_ROW& row);
    // A row as the network family's own table defines the id (kind, limits, usable range, step,
    // flags, set category, name, unit and labels) at its default value; a test changes what its
    // case needs (the value, an awkward usable range). An id the table lacks fails the test.
    static FAKE_PARAM_ROW UnitRow(uint32_t id, uint32_t channel = 0);
    // Appends UnitRow(id, channel) holding value (or text), its default still the table's;
    // returns its flat index.
    uint32_t AddUnitRow(uint32_t id, uint32_t channel, float value);
    uint32_t AddUnitText(uint32_t id, uint32_t channel, const std::wstring& text);
    // The same from the older (serial) family's own table, as a TARVO lays it out.
    static FAKE_PARAM_ROW OlderRow(uint32_t id, uint32_t channel = 0);
    uint32_t AddOlderRow(uint32_t id, uint32_t channel, float value);
    uint32_t AddOlderText(uint32_t id, uint32_t channel, const std::wstring& text);
    // A row holding a table's definition of (def.id, channel) at its default value.
    static FAKE_PARAM_ROW RowFromDef(const PARAM_DEF& def, PARAM_SET_CAT cat, uint32_t channel);
    // Index of (id, channel), or GetNumberParams() when absent.
    uint32_t IndexOf(uint32_t id, uint32_t channel = 0) const;

    // Direct access for tests; no notification.
    float Value(uint32_t index) const;
    std::wstring Text(uint32_t index) const;
    void Store(uint32_t index, float value);
    void StoreText(uint32_t index, const std::wstring& text);

    // What CheckCaps answers for a parameter (every value), or for one value of it. A refusal
    // (1 or above 4) also makes SetParam refuse unless force is set; 2..4 are passed on as
    // SetParam's result. Clear with PR_DONE.
    void SetCaps(uint32_t index, PARAM_RESULT result);
    void SetCapsForValue(uint32_t index, float value, PARAM_RESULT result);

    // What the unit does, as listeners see it (every listener, none skipped):
    // reason 0: the value (or text) changed.
    void UnitReports(uint32_t index, float value);
    void UnitReportsText(uint32_t index, const std::wstring& text);
    // reason 1: the usable range changed.
    void ChangeUsableRange(uint32_t index, float usableMin, float usableMax);
    // reason 2: capabilities changed (sets the CheckCaps answer first).
    void ChangeCaps(uint32_t index, PARAM_RESULT result);
    // Any reason with any value, stored nowhere: for reasons the helpers above do not cover.
    void Inject(uint32_t reason, uint32_t index, float value, std::wstring* text = nullptr);

    // Meters: GetPpmCntl answers null when switched off.
    void SetHasMeters(bool bHas) { m_bHasMeters = bHas; }
    CFakePpmCntl& Ppm() { return m_Ppm; }

    // IVlParams
    uint32_t GetNumberParams() override;
    PARAM_RESULT GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index) override;
    PARAM_RESULT GetParamDef(uint32_t index, PARAM_DEF* def) override;
    std::string GetParamLabel(uint32_t index) override;
    PARAM_RESULT GetSetCat(uint32_t index, PARAM_SET_CAT* cat) override;
    PARAM_RESULT GetParam(uint32_t index, float* value, std::wstring* text) override;
    PARAM_RESULT SetParam(uint32_t index, float value, std::wstring* text, uint32_t callerHandle, bool force,
                          bool notify, uint32_t blockId, bool noSend, bool forceNumeric) override;
    PARAM_RESULT CheckCaps(uint32_t index, float value, uint32_t blockId) override;
    uint32_t GetBlockID(int32_t index) override;
    PARAM_RESULT BlockParam(uint32_t index, uint32_t blockId) override;
    uint32_t SetVlParCallback(IVlParCallback* callback) override { return m_Listeners.Add(callback); }
    bool ReleaseVlParCallback(uint32_t handle) override { return m_Listeners.Release(handle); }
    IPpmCntl* GetPpmCntl() override { return m_bHasMeters ? &m_Ppm : nullptr; }

    // IGuiParams: recorded; every tVlResult operation answers m_nGuiResult.
    bool GetGuiProperties(uint32_t* count, PROP_STRUCT** props) override;
    bool GetConfigInfo(CONF_INFO** info, uint32_t* count) override;
    bool SetConfigInfo(CONF_INFO* info, uint32_t count) override;
    tVlResult GetPreset(uint32_t* size, uint8_t** data) override;
    tVlResult SetPreset(uint32_t size, uint8_t* data) override;
    tVlResult RestoreDefaults() override;
    tVlResult Synchronize(bool full) override;
    tVlResult Restart(bool hard) override;
    tVlResult Reload(bool full) override;
    tVlResult Identify(uint32_t on) override;
    tVlResult SetNetwork(NETWORK_PORTS port, bool dhcp, std::wstring address, std::wstring mask,
                         std::wstring gateway, std::wstring dns) override;
    tVlResult FlashProgram(uint32_t action, char* line) override;
    uint32_t SetFlProgCallback(IFlProgCallback* callback) override;
    bool ReleaseFlProgCallback(IFlProgCallback* callback) override;

    // Answers the registered progress listener as the unit would; 0x80070005 without one.
    tVlResult FlashRespond(uint32_t response, uint32_t action);

    std::vector<SET_PARAM_CALL> m_vSetCalls;
    CCallbackRegistry<IVlParCallback> m_Listeners;

    tVlResult m_nGuiResult = 0;
    std::vector<std::string> m_vGuiCalls;                         // "Synchronize(1)", "Identify(10)", ...
    std::vector<std::pair<uint32_t, std::string>> m_vFlashCalls;  // action, line ("" for null)
    IFlProgCallback* m_pFlProgCallback = nullptr;
    std::vector<uint8_t> m_vPreset;  // what GetPreset hands out and SetPreset stores

private:
    struct ENTRY {
        PARAM_DEF def;
        float value = 0.0f;
        std::wstring text;
        std::wstring name;
        std::wstring unit;
        std::vector<std::wstring> labels;
        PARAM_SET_CAT setCat = PARAM_SET_SETTINGS;
        uint32_t blockId = 0;
        PARAM_RESULT caps = PR_DONE;
        std::map<float, PARAM_RESULT> capsByValue;
    };

    // Appends a table's row holding value (or text), its default still the table's.
    uint32_t AddHolding(const FAKE_PARAM_ROW& row, float value);
    uint32_t AddHoldingText(FAKE_PARAM_ROW row, const std::wstring& text);
    ENTRY* Entry(uint32_t index);
    const ENTRY* Entry(uint32_t index) const;
    PARAM_RESULT Caps(const ENTRY& e, float value) const;
    void NotifyAll(uint32_t reason, uint32_t index, float value, std::wstring* text);

    std::deque<ENTRY> m_dEntries;                     // deque: definitions point into the entries' strings
    std::unordered_map<uint64_t, uint32_t> m_mIndex;  // (id, channel) -> first entry
    uint32_t m_nBlockCounter = 0;
    bool m_bHasMeters = true;
    CFakePpmCntl m_Ppm;
};
