#pragma once
// The table half of a network-family adapter: one unit's flat parameter table and the
// IUnitParams operations on it (lookup, definitions, reads, sets, checks, block ids).
//
// The table's shape and definitions (CParamLayout) are shared by every unit of the family; each
// unit keeps per entry only a value (4 bytes) and a state byte (present, blocked, moved usable
// range), plus a packed text per text entry and offered-index bits per enumeration entry, all
// four in pages made on first write (CPagedArray): a unit reports, offers and makes present only
// the entries of the cards it holds, a few thousand of the table's 174,445. Block ids, moved
// usable ranges and per-unit label copies are rare and kept aside by index.
//
// A family adapter derives from this class and supplies the eight family operations: the table
// build (InitParamInfo, DefaultString), the capability model (CheckDynCaps, GenCapsCb), the
// dependent-parameter rules (UpdParamLim, GetModParam, SetSlaveParam) and sending (SendParam).
// The remaining IUnitData and IPpmCntl operations are the family adapter's too.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shared/IVlParams.h"
#include "unit/object/IUnitData.h"
#include "unit/object/IUnitParams.h"
#include "unit/table/PackedText.h"
#include "unit/table/PagedArray.h"
#include "unit/table/ParamLayout.h"

class CIpUnitAdapt : public IUnitParams, public IUnitData, public IPpmCntl {
public:
    CIpUnitAdapt() = default;
    CIpUnitAdapt(const CIpUnitAdapt&) = delete;
    CIpUnitAdapt& operator=(const CIpUnitAdapt&) = delete;

    // Builds the table: every entry not present, unblocked, at its default (texts from
    // DefaultString), no enumeration index offered. False when InitParamInfo fails.
    bool Initialize();

    // IUnitParams
    uint32_t GetNumberParams() override;
    PARAM_RESULT GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index) override;
    PARAM_RESULT GetParamDef(uint32_t index, PARAM_DEF* def) override;
    PARAM_RESULT GetSetCat(uint32_t index, PARAM_SET_CAT* cat) override;
    PARAM_RESULT GetParam(uint32_t index, float* value, std::wstring* text) override;
    PARAM_RESULT SetParam(uint32_t index, float value, std::wstring* text, bool force, bool dependent,
                          uint32_t blockId, bool noSend, bool forceNumeric) override;
    PARAM_RESULT CheckCaps(uint32_t index, float value, uint32_t blockId) override;
    bool BlockParam(uint32_t index, uint32_t blockId) override;
    uint32_t GetParamBlock(uint32_t index) override;
    bool GetUnitProperties(uint32_t* count, PROP_STRUCT** props) override;
    bool GetConfigInfo(CONF_INFO** info, uint32_t* count) override;
    bool SetConfigInfo(CONF_INFO* info, uint32_t count) override;
    tVlResult GetPreset(uint32_t* size, uint8_t** data) override;
    tVlResult SetPreset(uint32_t size, uint8_t* data) override;
    ~CIpUnitAdapt() override;

    // IUnitData operations without meaning for the network family.
    tVlResult ProcessUnitData(UNIT_DATA_TYPES kind, uint8_t* data, uint32_t length) override;
    bool DownloadPreset() override;
    bool SetProperties(UNIT_IDENTITY* identity, PROP_STRUCT* props, uint32_t count) override;

    // The family operations.
    virtual bool InitParamInfo() = 0;
    virtual PARAM_RESULT DefaultString(uint32_t id, std::wstring* text) = 0;
    virtual PARAM_RESULT CheckDynCaps(uint32_t index, float value) = 0;
    virtual PARAM_RESULT GenCapsCb(uint32_t index, float previous) = 0;
    virtual PARAM_RESULT UpdParamLim(uint32_t index) = 0;
    virtual PARAM_RESULT GetModParam(uint32_t index, float* value, std::wstring* text) = 0;
    virtual PARAM_RESULT SetSlaveParam(uint32_t index, float& value, std::wstring* text, bool force,
                                       uint32_t blockId) = 0;
    virtual PARAM_RESULT SendParam(uint32_t index) = 0;
    // What the unit keeps of a text set for a text entry; the entry holds that, and the writer
    // is told it. The text unchanged unless the family knows better.
    virtual std::wstring KeptText(uint32_t /*index*/, const std::wstring& text) const { return text; }

    // Direct access for the family adapter, its request engine and capability model. None of
    // these checks capabilities, sends or notifies. Indices at or above the count are ignored
    // (setters) or read as empty.
    bool IsBuilt() const { return m_pLayout != nullptr && !m_State.Empty(); }
    const CParamLayout* Layout() const { return m_pLayout; }
    uint32_t IndexOf(uint32_t id, uint32_t channel) const;  // the count when unknown
    const PARAM_GROUP* EntryGroup(uint32_t index) const;    // null for a bad index
    uint32_t EntryId(uint32_t index) const;
    uint32_t EntryChannel(uint32_t index) const;
    uint32_t EntrySource(uint32_t index) const;

    float Value(uint32_t index) const;
    void SetValue(uint32_t index, float value);
    // The stored text of a text entry; empty for other entries.
    std::wstring Text(uint32_t index) const;
    // False for a bad index, an entry that is not a text, or no memory.
    bool SetText(uint32_t index, const std::wstring& text);

    bool IsPresent(uint32_t index) const;
    void SetPresent(uint32_t index, bool present);
    bool IsOffered(uint32_t index, uint32_t item) const;
    void SetOffered(uint32_t index, uint32_t item, bool offered);
    void SetAllOffered(uint32_t index, bool offered);
    // Any block id, including the routing presets' 256 that BlockParam does not replace.
    void SetBlockId(uint32_t index, uint32_t blockId);
    // True when the usable range changed.
    bool SetUsableRange(uint32_t index, float usableMin, float usableMax);
    // Range and default of one entry, in place of its group's (a model's own converters); the
    // usable range stays apart. True when anything changed.
    bool SetEntryLimits(uint32_t index, float min, float max, float def);
    // Per-unit label copy of an entry whose group keeps own labels; null otherwise.
    std::wstring* OwnLabel(uint32_t index, uint32_t item);
    uint32_t OwnLabelCount(uint32_t index) const;

    // Bytes this unit's table holds beyond the shared layout.
    size_t MemoryBytes() const;

protected:
    // For InitParamInfo: the shared layout, then the label copies of the entries that own them.
    void SetLayout(const CParamLayout* layout) { m_pLayout = layout; }
    bool SetOwnLabels(uint32_t index, std::vector<std::wstring> labels);
    // Frees everything the unit holds; the table is empty afterwards.
    void ReleaseTable();
    // The check every rule ends with: kinds 0 to 2 outside min..max 6, outside the usable
    // range 4; non-finite numbers 6; everything else 0.
    PARAM_RESULT GenericCheck(uint32_t index, float value) const;

private:
    enum : uint8_t {
        STATE_PRESENT = 0x01,
        STATE_BLOCKED = 0x02,
        STATE_RANGE = 0x04,   // usable range differs from the definition
        STATE_LIMITS = 0x08,  // range and default differ from the definition
    };
    struct ENTRY_LIMITS {
        float min;
        float max;
        float def;
    };
    // The entry's definition with its own range and default.
    void ApplyEntryLimits(uint32_t index, PARAM_DEF& def) const;

    // What an entry holds before anything was stored: its group's default, 0 for texts.
    float InitialValue(uint32_t index) const;
    uint8_t State(uint32_t index) const;
    // False when memory runs out.
    bool SetState(uint32_t index, uint8_t bits, bool on);
    // The flag word of an offered index; count when the entry has no such index.
    uint32_t OfferedWord(uint32_t index, uint32_t item) const;
    // Sets or clears mask in flag word w; false when memory runs out.
    bool SetOfferedBits(uint32_t w, uint64_t mask, bool offered);
    // The text slot of a text entry, else the slot count.
    uint32_t TextSlotIndex(uint32_t index) const;
    // The stored text; null for an empty text or another kind.
    const CPackedText* FindText(uint32_t index) const;
    bool StoreText(uint32_t index, const std::wstring& text);

    const CParamLayout* m_pLayout = nullptr;  // shared, not owned
    CPagedArray<float> m_Values;
    CPagedArray<uint8_t> m_State;
    CPagedArray<CPackedText> m_Texts;  // one per text entry
    CPagedArray<uint64_t> m_Offered;
    std::unordered_map<uint32_t, uint32_t> m_BlockIds;
    std::unordered_map<uint32_t, std::pair<float, float>> m_Ranges;
    std::unordered_map<uint32_t, ENTRY_LIMITS> m_Limits;
    std::unordered_map<uint32_t, std::vector<std::wstring>> m_OwnLabels;
};
