#pragma once
// The protocol half of the network family's adapter, between the parameter table and the
// meters: it takes received bytes apart into messages, echoes the unit's probes, supervises the
// link, owns the link-state word and the request engine, and holds the unit's capability model
// (the dynamic checks and the per-model builders that decide which entries a unit has).
//
// CKALOAdapt derives from this class and adds the meter streams (IPpmCntl). The two meter
// hooks below are where link supervision meets them.
//
// Capability state: UpdateCaps rebuilds present flags and offered indices from the unit's
// module slots and firmware. From then on GetParamIndex answers only for ids with a present
// entry; the rules themselves read other entries through the full table, which always has them.
//
// Main thread only.
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "shared/BoardParts.h"
#include "shared/IVlParams.h"
#include "shared/VlInvent.h"
#include "shared/VlUnit.h"
#include "unit/codec/TRIProtIF.h"
#include "unit/table/KALOParamTable.h"

namespace KaloRules {
// Whole part of a stored value, as the rules compare integers; 0 for one out of range.
inline int Whole(float v)
{
    if (!std::isfinite(v) || v >= 2147483647.0f || v <= -2147483648.0f)
        return 0;
    return static_cast<int>(v);
}
}  // namespace KaloRules

class CKALOReq;
struct CAP_MATRIX;
struct CAP_ROW;
struct CAP_UNIT;
class CCapTable;

class CKALOAdaptCore : public CKALOParamTable {
public:
    // None of the three pointers is owned; the transport outlives the adapter.
    CKALOAdaptCore(std::wstring devType, IIpCom* pIpCom, IUnitParCallback* pParCallback,
                   IDataCallback* pDataCallback);
    ~CKALOAdaptCore() override;
    CKALOAdaptCore(const CKALOAdaptCore&) = delete;
    CKALOAdaptCore& operator=(const CKALOAdaptCore&) = delete;

    // Lookup through the unit's first-index array (every id until the first UpdateCaps, then
    // only ids with a present entry); definitions with the per-unit limits of the builders.
    PARAM_RESULT GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index) override;
    PARAM_RESULT GetParamDef(uint32_t index, PARAM_DEF* def) override;

    // Capability model: the rules that depend on other entries, the model and the firmware.
    PARAM_RESULT CheckDynCaps(uint32_t index, float value) override;
    // Rebuilds the capability state for the unit's configuration; always true.
    bool UpdateCaps();

    // Follow-ups of a stored change (reasons 2 and 3): capabilities and labels other entries
    // must be read again for, option-card route types, and the cross points that enabled
    // routing presets reserve with block id 256. A cross point is released only when no enabled
    // preset drives it any more; an editor's block id (1 to 255) is never touched.
    PARAM_RESULT GenCapsCb(uint32_t index, float previous) override;
    // An editor's block id; when the editor lets go of a cross point that an enabled preset
    // drives, the preset's reservation takes its place.
    bool BlockParam(uint32_t index, uint32_t blockId) override;
    // Usable ranges that follow a stored value (reason 1): mic gains by the sample rate, the
    // Dante latency by its maximum, the LYRAST output levels by "DA 6dB Gain".
    PARAM_RESULT UpdParamLim(uint32_t index) override;
    // The value or text a reader sees in place of the stored one.
    PARAM_RESULT GetModParam(uint32_t index, float* value, std::wstring* text) override;
    // Before a set is checked and stored: linked settings follow (sync priorities and "Sync
    // Input", "Dante FPP", "Preset channels", AD group members) and the value may be adjusted.
    // Linked sets are not dependent, so they never cascade.
    PARAM_RESULT SetSlaveParam(uint32_t index, float& value, std::wstring* text, bool force,
                               uint32_t blockId) override;

    // Sends the entry's current value; 0 also when nothing is sent, 11 without request engine.
    PARAM_RESULT SendParam(uint32_t index) override;

    // IUnitData
    int ProcessIpData(char* data, int length, bool meter) override;
    tVlResult Restart(bool hard) override;
    tVlResult Reload(bool boot) override;
    tVlResult Identify(uint32_t on) override;
    tVlResult SetNetwork(NETWORK_PORTS port, bool dhcp, std::wstring address, std::wstring mask,
                         std::wstring gateway, std::wstring dns) override;
    tVlResult FlashProgram(uint32_t action, char* line) override;
    tVlResult Resync(bool full) override;
    tVlResult ClearSettings() override;
    void ProcessTimer() override;

    // Encodes one message and hands it to the transport. 0 and nothing sent for a tag that is no
    // command word; 0x80000003 (nothing sent) for a message longer than a unit accepts.
    tVlResult Send(const tsROBMsg& msg);
    // Completes a request prepared by the request engine (no message number) and sends it:
    // action 0x10 (a reply is expected), or 0 with noReply (parameter sets).
    tVlResult MxROBCall(tsROBMsg& msg, bool noReply);
    tVlResult SendAliveRequest();

    // a.b.c.d after "key: " in a version text, as a*1000000 + b*10000 + c*100 + d; 0 when the
    // text or key is empty or the key is absent.
    static uint32_t ExtSwVer(const std::wstring* text, const std::wstring& key);

    // Stores a value the unit reported: found by id and instance through GetParamIndex, dropped
    // for an entry that is not present unless forced; notifies reason 0 when it changed and
    // keeps the status poll's count. text is the received bytes for a text entry, else null;
    // its bytes widen unsigned. An enumeration index outside the labels is not stored (it
    // still counts as answered for the status poll).
    // True when the stored value or text changed (or notifyAlways).
    bool UpdParameter(uint32_t id, uint32_t channel, float value, const char* text, bool force,
                      bool notifyAlways = false);

    // Values the unit does not send, derived after every update: module descriptions from
    // their part numbers, the sync input from the sync priorities, the routing presets'
    // channel count. 11 for a bad index, else 0.
    PARAM_RESULT UpdSlaveParam(uint32_t index, float value, const std::wstring* text);

    // Meter streams (CKALOAdapt): the unit assigned a stream id in answer to "gppmid".
    virtual tVlResult CreatePpmStream(uint32_t) { return VL_E_NOTREADY; }

    // The codec, whose list store holds the items of the list reply being dispatched.
    const CTRIProtIF& Codec() const { return m_Codec; }

    UNIT_LINK_STATE LinkState() const { return m_nLinkState; }
    // Stores the word and reports it when it changed.
    void SetLinkState(UNIT_LINK_STATE linkState);
    // Stores the word and reports it, changed or not (a card that changed after start-up: the
    // listeners rebuild their layout on the report).
    void ReportLinkState(UNIT_LINK_STATE linkState);
    // Stores the word without a report (the plain reset to "link up" of a resync).
    void SetLinkStateQuiet(UNIT_LINK_STATE linkState) { m_nLinkState = linkState; }

    IUnitParCallback* ParCallback() const { return m_pParCallback; }
    IDataCallback* DataCallback() const { return m_pDataCallback; }
    IIpCom* IpCom() const { return m_pIpCom; }
    CKALOReq* Req() const { return m_pReq.get(); }
    uint32_t SilentTicks() const { return m_nSilentTicks; }
    void ResetSilentTicks() { m_nSilentTicks = 0; }
    uint32_t FirmwareVersion() const { return m_nFwVersion; }
    // What the unit keeps of its name: older firmware one character fewer.
    uint32_t NameChars() const { return m_nFwVersion > 2010016 ? kUnitNameChars : kUnitNameChars - 1; }
    // The unit's name as "sdevid" carries it (NameChars, as narrowed and encoded); other texts
    // unchanged.
    std::wstring KeptText(uint32_t index, const std::wstring& text) const override;
    void SetFirmwareVersion(uint32_t version) { m_nFwVersion = version; }
    uint32_t PpmChanMax() const { return m_nPpmChanMax; }
    bool Ppm16Bit() const { return m_bPpm16Bit; }

    // The ids GetParamIndex finds and the flat index of their instance 0.
    const std::vector<PARAM_FST_PROTO>& FirstIndices() const;

    // Module slots as the builders read them: the value of "HW Status" truncated to 1 means
    // fitted; the part number is the first seven characters of "Type".
    bool SlotFitted(uint32_t slot) const;
    VL_BOARD_KIND SlotKind(uint32_t slot) const;  // BOARD_NONE unless fitted
    VL_BOARD_KIND SlotKindAnyStatus(uint32_t slot) const;
    std::wstring SlotText(uint32_t id, uint32_t slot) const;

protected:
    // Meter streams: the link was declared dead (forget stream ids and requests), and the
    // once-a-second upkeep of a live link (ask again for streams that have no id).
    virtual void PpmLinkLost() {}
    virtual void PpmTimerTick() {}
    // One meter datagram of length bytes.
    virtual void ProcessPpmData(const uint8_t*, int) {}
    // Tells the facade, if there is one (text null).
    void Notify(uint32_t reason, uint32_t index, float value);
    // The sync source the priorities choose when the priority of channel changed gets value:
    // the present priority with the lowest value above 0 (changed wins a tie), 0 for none.
    int SyncWinner(uint32_t changed, float value) const;
    // A preset output slot set to a channel raises its preset's channel count, never lowers it.
    void RaisePresetChannels(uint32_t outChannel, float value);
    // Sets the description of module slot s when it differs, and tells the listeners.
    void SetDescription(uint32_t slot, const wchar_t* description);
    void SetPpmSettings(uint32_t chanMax, bool bits16)
    {
        m_nPpmChanMax = chanMax;
        m_bPpm16Bit = bits16;
    }

private:
    // One value of another entry by id and instance (always from the full table); missing
    // entries read as 0 with found false.
    float ValueOf(uint32_t id, uint32_t channel, bool* found = nullptr) const;
    bool Exists(uint32_t id, uint32_t channel) const;
    int IntOf(uint32_t id, uint32_t channel, bool* found = nullptr) const;
    bool IsPresentEntry(uint32_t id, uint32_t channel) const;
    // LYRAST output level channel shown 6 dB up ("DA 6dB Gain" on).
    bool LyraStDa6dB(uint32_t channel) const;

    // Follow-up helpers of GenCapsCb.
    bool GroupF() const;  // SABA group above firmware 1.0.7.0
    float ShownValue(uint32_t index);
    void NotifyCaps(uint32_t id, uint32_t channel, bool ifPresent = false);
    void NotifyCapsWith(uint32_t id, uint32_t channel, float value);
    void NotifyAe6(bool ifPresent);
    // Writes item of instance 0's label copy; false (nothing written) for an item it lacks.
    bool SetUnitLabel(uint32_t id, uint32_t item, const std::wstring& text);
    void SampleRateCaps(uint32_t index, float n, float previous);
    void OptionCaps(bool redundancyChange, uint32_t channel, float n);
    void DigiLinkCaps(float n);
    void AdatCaps(bool input, uint32_t channel, float n);
    // Whether an enabled preset sends one of its slots to output (from 1).
    bool PresetDrives(int output) const;
    void ReserveCross(int output, bool reserve);
    void ReservePreset(uint32_t preset, float n);
    void ReserveOutput(uint32_t outChannel, float n, float previous);

    // The generic range check with this unit's limits.
    PARAM_RESULT RangeCheck(uint32_t index, float value) const;
    PARAM_RESULT MadiPortCheck(PARAM_RESULT r, uint32_t port, uint32_t index, float value) const;
    PARAM_RESULT CheckAE6(uint32_t index, float value);
    bool RestartRefused() const;
    PARAM_RESULT CheckRouteSel(uint32_t id, uint32_t index, float value) const;
    PARAM_RESULT CheckRouteChan(uint32_t id, uint32_t channel, uint32_t index, float value) const;
    PARAM_RESULT RouteChanLyraSt(uint32_t channel) const;
    PARAM_RESULT RouteChanInput(uint32_t channel) const;
    PARAM_RESULT RouteChanOutput(uint32_t channel) const;
    // A routing channel on an option card slot: the card's type and the channel's offset in the
    // slot's block. False when the channel lies on no slot or the slot's type is unknown.
    bool CardSlotOf(uint32_t channel, bool saba, int& type, uint32_t& offset) const;

    // What a builder's rule decides for one entry: absent, present offering every enumeration
    // index, or present offering the indices the rule set itself.
    enum CAP_RULE : uint8_t {
        CAP_ABSENT,
        CAP_PRESENT,
        CAP_PRESENT_LISTED
    };
    // A model's computed rule for the rows that ask for one (CAP_MAKE_HOOK).
    typedef std::function<CAP_RULE(uint32_t index, uint32_t id, uint32_t channel)> tCapHook;
    // The walk every builder runs over its model's rows: per entry in table order, clear the
    // capability state, apply the first row of the id that holds for the unit and instance (none:
    // absent), keep the first-index array. matrix: the channel table of the matrix rows.
    void WalkRows(const CCapTable& rows, const CAP_UNIT& unit, const CAP_MATRIX* matrix,
                  const tCapHook& hook);
    CAP_RULE ApplyRow(const CAP_ROW& row, const CAP_UNIT& unit, const CAP_MATRIX* matrix,
                      const tCapHook& hook, uint32_t index, uint32_t channel);
    bool UpdateCapsPEN();
    bool UpdateCapsLyraSt();
    bool UpdateCapsVolHub();
    bool UpdateCapsTRI();
    // Closing step of the converter builders: the AD/DA configuration values, each change
    // reported with reason 0.
    void SetConverterConfig(const bool (&ad)[64], const bool (&da)[64]);
    // Writes value into an entry that exists and reports it with reason 0 when it changed.
    void SetReported(uint32_t id, uint32_t channel, float value);
    // Builder helpers. The unit's firmware version ("cpufw" of the main board), stored as the
    // adapter's. Offers items (or from..to) of an enumeration entry when cond holds. Range and
    // default of one entry, kept by later runs (a NaN field keeps the entry's own). The sum
    // inputs addressing 2048 channels.
    uint32_t ReadFirmware();
    void Offer(uint32_t index, std::initializer_list<uint32_t> items, bool cond = true);
    void OfferRange(uint32_t index, uint32_t from, uint32_t to, bool cond = true);
    void SetEntryDef(uint32_t index, float min, float max, float usableMin, float usableMax, float def);
    void LimitSumInputs();
    // The routing-matrix entries of a channel table: true when id is one of them, with the
    // rule in rule (type values written on the way).
    bool MatrixRule(const CAP_MATRIX& matrix, uint32_t index, uint32_t id, uint32_t channel, CAP_RULE& rule);
    // The walk's first-index upkeep.
    void KeepFirstIndex(uint32_t id, uint32_t first, bool anyPresent);
    // Per-unit maximum of an id (the builders move a few), applied by GetParamDef.
    void SetMaxOverride(uint32_t id, float max);

    CTRIProtIF m_Codec;
    uint32_t m_nSilentTicks = 0;  // timer ticks since the last accepted message, up to 5
    UNIT_LINK_STATE m_nLinkState = 0;
    uint32_t m_nPpmChanMax = 64;  // meter channels per stream
    bool m_bPpm16Bit = false;     // meter values as 16-bit words instead of packed bytes
    uint32_t m_nFwVersion = 0;    // a.b.c.d as a*1000000 + b*10000 + c*100 + d
    IUnitParCallback* m_pParCallback = nullptr;
    IDataCallback* m_pDataCallback = nullptr;
    IIpCom* m_pIpCom = nullptr;
    std::unique_ptr<CKALOReq> m_pReq;
    bool m_bReceived = false;  // a message was accepted since the last tick

    std::vector<PARAM_FST_PROTO> m_vFirst;              // empty until the table exists
    std::vector<uint8_t> m_vListed;                     // per layout group: its id is in m_vFirst
    std::unordered_map<uint32_t, float> m_MaxOverride;  // id -> max
};
