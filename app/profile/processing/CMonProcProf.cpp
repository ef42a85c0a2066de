/*
 * Holds the monitor profile's parameters as rows in one table: the monitor-wide prototypes become
 * rows at construction, element and equaliser rows come through CreateRow and leave through
 * FreeRow, whose slots are reused, and a map from (id, channel) gives a row's index. A write runs
 * SetParamInternal: interlocks on related rows, capability and applicability checks, storage
 * through ParamEngine, ProcessChange pushing the change to the monitors, listener notification,
 * then follow-up re-reads. Writes to other rows and listener calls may add rows, so row pointers
 * are fetched again by index after each such step. The object is the groups interface's callback
 * for its lifetime.
 */
#include "app/profile/processing/CMonProcProf.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/profile/VlMonNames.h"
#include "shared/ParamEngine.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// The count sits in the low 16 bits under PARAM_FLAG_COUNT_EXPLICIT, so BuildTable makes 16 rows,
// channels 0 to 15.
constexpr uint32_t kPerMonitor = PARAM_FLAG_COUNT_EXPLICIT | 16;  // 0x10010
// No count flag: BuildTable makes one row, at channel 0.
constexpr uint32_t kOnce = 1;
// Read-only, so SetParamInternal refuses these rows with PR_NOT_SETTABLE.
constexpr uint32_t kStatus = PARAM_FLAG_READONLY | 1;     // 0x100001
// BuildTable skips these; such rows are made per element later through CreateRow.
constexpr uint32_t kPerElement = PARAM_FLAG_PER_ELEMENT;  // 0x20000

// Rows reserved up front so indexes handed out early never move in memory during growth.
constexpr size_t kReservedRows = 10000;

}  // namespace

// Linear search over Protos; nullptr for an unknown id.
const CMonProcProf::PROTO* CMonProcProf::FindProto(uint32_t id)
{
    size_t n = 0;
    const PROTO* a = Protos(&n);
    for (size_t i = 0; i < n; ++i)
        if (a[i].id == id)
            return &a[i];
    return nullptr;
}

// Monitor-wide rows, then the element and equaliser prototypes (names from VlMonNames.h).
const CMonProcProf::PROTO* CMonProcProf::Protos(size_t* pCount)
{
    // family picks the string table (0 monitor, 1 element, 2 equaliser) and row is the index
    // within it; the first kMonProtoCount entries must stay the family-0 ones, since BuildTable
    // expands only those.
    static const PROTO aProtos[] = {
        {kPidMonSpeakerLevel, PARAM_KIND_REAL, -100, 12, 0, 0.1f, kPerMonitor, 0, 0, nullptr},
        {kPidMonDimSpeakers, PARAM_KIND_ONOFF, 0, 1, 0, 1, kPerMonitor, 0, 1, nullptr},
        {kPidMonMuteSpeakers, PARAM_KIND_ONOFF, 0, 1, 0, 1, kPerMonitor, 0, 2, nullptr},
        {kPidMonDimLevel, PARAM_KIND_REAL, -60, 0, -20, 0.1f, kOnce, 0, 3, nullptr},
        {kPidMonReferenceLock, PARAM_KIND_ONOFF, 0, 1, 0, 1, kPerMonitor, 0, 4, nullptr},
        {kPidMonSourcesSummed, PARAM_KIND_ONOFF, 0, 1, 0, 1, kPerMonitor, 0, 5, nullptr},
        {kPidMonDelayTime, PARAM_KIND_REAL, 0, 800, 0, 0.01f, kPerMonitor, 0, 6, nullptr},
        {kPidMonDelayEnable, PARAM_KIND_ONOFF, 0, 1, 1, 1, kPerMonitor, 0, 7, nullptr},
        {kPidMonMonitorMode, PARAM_KIND_ENUM, 0, 1, 0, 1, kPerMonitor, 0, 8, pwcBusType},
        {kPidMonEuConMode, PARAM_KIND_ENUM, 0, 5, 0, 1, kPerMonitor, 0, 9, pwcMonOutputs},
        {kPidMonTBackMode, PARAM_KIND_ENUM, 0, 5, 0, 1, kPerMonitor, 0, 10, pwcTbModes},
        {kPidMonTBackLevel, PARAM_KIND_REAL, -100, 0, -20, 0.1f, kOnce, 0, 11, nullptr},
        {kPidMonTBackActive, PARAM_KIND_ONOFF, 0, 1, 0, 1, kOnce, 0, 12, nullptr},
        {kPidMonMeterMode, PARAM_KIND_ENUM, 0, 1, 0, 1, kPerMonitor, 0, 13, pwcFaderPos},
        {kPidMonShowSrcMix, PARAM_KIND_ONOFF, 0, 1, 0, 1, kPerMonitor, 0, 14, nullptr},
        {kPidMonSumError, PARAM_KIND_ONOFF, 0, 1, 0, 1, kStatus, 0, 15, nullptr},
        {kPidMonSumFunctions, PARAM_KIND_INT, 0, 32, 0, 1, kStatus, 0, 16, nullptr},
        {kPidMonSumInputs, PARAM_KIND_INT, 0, 256, 0, 1, kStatus, 0, 17, nullptr},
        {kPidMonEqError, PARAM_KIND_ONOFF, 0, 1, 0, 1, kStatus, 0, 18, nullptr},
        {kPidMonEqChannels, PARAM_KIND_INT, 0, 1024, 0, 1, kStatus, 0, 19, nullptr},
        {kPidMonEqBiquads, PARAM_KIND_INT, 0, 8192, 0, 1, kStatus, 0, 20, nullptr},

        {kPidMonElementActive, PARAM_KIND_ONOFF, 0, 1, 0, 1, kPerElement, 1, 0, nullptr},
        {kPidMonElementLevel, PARAM_KIND_REAL, -100, 12, 0, 0.1f, kPerElement, 1, 1, nullptr},
        {kPidMonElementMute, PARAM_KIND_ONOFF, 0, 1, 0, 1, kPerElement, 1, 2, nullptr},
        {kPidMonElementSolo, PARAM_KIND_ONOFF, 0, 1, 0, 1, kPerElement, 1, 3, nullptr},
        {kPidMonElementPhase, PARAM_KIND_ONOFF, 0, 1, 0, 1, kPerElement, 1, 4, nullptr},
        {kPidMonElementPan, PARAM_KIND_REAL, -100, 100, 0, 1, kPerElement, 1, 5, nullptr},
        {kPidMonElementDelay, PARAM_KIND_REAL, 0, 200, 0, 0.01f, kPerElement, 1, 6, nullptr},

        {kPidMonEqActive, PARAM_KIND_ONOFF, 0, 1, 1, 1, kPerElement, 2, 0, nullptr},
        {kPidMonEqType, PARAM_KIND_ENUM, 0, 50, 8, 1, kPerElement, 2, 1, nullptr},
        {kPidMonEqFrequency, PARAM_KIND_REAL, 20, 20000, 1000, 1, kPerElement, 2, 2, nullptr},
        {kPidMonEqQ, PARAM_KIND_REAL, 0.5f, 10, 0.5f, 0.01f, kPerElement, 2, 3, nullptr},
        {kPidMonEqGain, PARAM_KIND_REAL, -12, 12, 0, 0.1f, kPerElement, 2, 4, nullptr},
        {kPidMonEqSlope, PARAM_KIND_INT, 6, 24, 12, 6, kPerElement, 2, 5, nullptr},
        {kPidMonBassMngtActive, PARAM_KIND_ONOFF, 0, 1, 1, 1, kPerElement, 2, 6, nullptr},
        {kPidMonBassMngtLevel, PARAM_KIND_REAL, -100, 12, 0, 0.1f, kPerElement, 2, 7, nullptr},
        {kPidMonBassMngtPhase, PARAM_KIND_ONOFF, 0, 1, 0, 1, kPerElement, 2, 8, nullptr},
        {kPidMonAllEqActive, PARAM_KIND_ONOFF, 0, 1, 1, 1, kPerElement, 2, 9, nullptr},
        {kPidMonGroupBassMngtActive, PARAM_KIND_ONOFF, 0, 1, 1, 1, kPerElement, 2, 10, nullptr},
    };
    *pCount = sizeof(aProtos) / sizeof(aProtos[0]);
    return aProtos;
}

// One id per prototype, in Protos order, not one per row.
std::vector<uint32_t> CMonProcProf::ParamIds()
{
    size_t n = 0;
    const PROTO* a = Protos(&n);
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < n; ++i)
        ids.push_back(a[i].id);
    return ids;
}

// The family-0 prototypes at the head of Protos, rows 0 to 20; it has to follow that list.
static constexpr uint32_t kMonProtoCount = 21;

// Any family other than 0 or 1 reads the equaliser strings.
const PARAM_DEF_STR& CMonProcProf::ProtoStrings(const PROTO& p)
{
    if (p.family == 0)
        return m_aMonParDefStr[p.row];
    if (p.family == 1)
        return m_aElemParDefStr[p.row];
    return m_aEqParDefStr[p.row];
}

CMonProcProf::CMonProcProf(IVlGroups* pGroups, std::function<void(bool)> onModified)
    : m_pGroups(pGroups), m_fnModified(std::move(onModified))
{
    // -1 marks no group assigned; UpdateMonitorUsingSet skips monitors whose entry is negative.
    m_nSrcGrp.fill(-1);
    m_nMonGrp.fill(-1);
    m_nFoldGrp.fill(-1);
    m_nMeterGrp.fill(-1);
    m_nTbGrp = -1;
    m_vTable.reserve(kReservedRows);
    BuildTable();
    // Each known equaliser type code is allowed and labelled in the arrays that every EqType row
    // shares.
    for (const EQ_TYPE_NAME& t : pEqTypes) {
        m_aEqTypeOk[t.code] = 1;
        m_aEqTypeLabels[t.code] = t.name;
    }
    if (m_pGroups) {
        // The handle is kept for release in the destructor, which releases nothing when it is 0.
        m_hGroupCallback = m_pGroups->SetGrpCallback(this);
        // The profile always has its talkback input.
        m_pGroups->AddGroup(L"Talk back input", GROUP_TYPE_TALKBACK, FORMAT_MULTI, 0, GROUP_MODE_NONE, -1,
                            false);
    }
    // The profile is reported unmodified after all construction steps.
    Modified(false);
}

CMonProcProf::~CMonProcProf()
{
    if (m_pGroups && m_hGroupCallback)
        m_pGroups->ReleaseGrpCallback(static_cast<int32_t>(m_hGroupCallback));
}

// Rows come in prototype order, instance by instance, with count taken from the low 16 bits under
// the explicit-count flag, else 1; a cursor at the table's end makes each row an append.
void CMonProcProf::BuildTable()
{
    size_t n = 0;
    const PROTO* a = Protos(&n);
    for (uint32_t p = 0; p < kMonProtoCount; ++p) {
        const PROTO& proto = a[p];
        const uint32_t count = proto.flags & PARAM_FLAG_COUNT_EXPLICIT ? proto.flags & 0xFFFF : 1;
        for (uint32_t inst = 0; inst < count; ++inst) {
            uint32_t cursor = static_cast<uint32_t>(m_vTable.size());
            CreateRow(&cursor, proto, inst, true);
        }
    }
}

void CMonProcProf::Modified(bool bModified)
{
    if (m_fnModified)
        m_fnModified(bModified);
}

// Freed rows stay in the table marked invalid, so they answer null like indexes past the end.
CMonProcProf::MON_PARAM* CMonProcProf::Row(uint32_t index)
{
    if (index >= m_vTable.size() || !m_vTable[index].valid)
        return nullptr;
    return &m_vTable[index];
}

const CMonProcProf::MON_PARAM* CMonProcProf::Row(uint32_t index) const
{
    return const_cast<CMonProcProf*>(this)->Row(index);
}

bool CMonProcProf::IsPresent(uint32_t index) const
{
    const MON_PARAM* r = Row(index);
    return r && r->present;
}

// The first free entry at or after *pCursor, else a new one at the end; the cursor moves
// past it so rows created together stay in order.
uint32_t CMonProcProf::PlaceRow(uint32_t* pCursor)
{
    uint32_t i = 0;
    // Example: free rows {3, 8} and cursor 5 take row 8 and leave the cursor at 9; the next call
    // finds nothing at or after 9 and appends.
    const auto it = m_FreeRows.lower_bound(*pCursor);
    if (it != m_FreeRows.end()) {
        i = *it;
        m_FreeRows.erase(it);
    } else {
        i = static_cast<uint32_t>(m_vTable.size());
        m_vTable.emplace_back();
    }
    *pCursor = i + 1;
    return i;
}

namespace {

uint64_t RowKey(uint32_t id, uint32_t channel)
{
    // id fills the high 32 bits and channel the low 32, so each (id, channel) pair gets its own
    // key.
    return (static_cast<uint64_t>(id) << 32) | channel;
}

}  // namespace

void CMonProcProf::IndexRow(uint32_t index)
{
    const MON_PARAM& r = m_vTable[index];
    // On a duplicate key the lowest index keeps the entry and m_bDuplicateKeys is set, which makes
    // later unindexing look for a replacement.
    const auto [it, added] = m_RowIndex.emplace(RowKey(r.def.id, r.def.channel), index);
    if (!added) {
        m_bDuplicateKeys = true;
        it->second = std::min(it->second, index);
    }
}

void CMonProcProf::UnindexRow(uint32_t index)
{
    const MON_PARAM& r = m_vTable[index];
    const uint64_t key = RowKey(r.def.id, r.def.channel);
    const auto it = m_RowIndex.find(key);
    // Only the row the map points at is removed; a duplicate that lost to a lower index has no
    // entry of its own.
    if (it == m_RowIndex.end() || it->second != index)
        return;
    m_RowIndex.erase(it);
    if (!m_bDuplicateKeys)
        return;
    // Once duplicates have been seen, the lowest other valid row with the same key takes over the
    // entry, so the key stays findable.
    for (uint32_t i = 0; i < m_vTable.size(); ++i) {
        const MON_PARAM& o = m_vTable[i];
        if (i != index && o.valid && RowKey(o.def.id, o.def.channel) == key) {
            m_RowIndex.emplace(key, i);
            return;
        }
    }
}

void CMonProcProf::RekeyRow(MON_PARAM& row, uint32_t channel)
{
    // row must be an element of m_vTable, since its index comes from its address.
    const uint32_t index = static_cast<uint32_t>(&row - m_vTable.data());
    // Unindexing under the old channel first keeps the old key from pointing at this row
    // afterwards.
    UnindexRow(index);
    row.def.channel = channel;
    IndexRow(index);
}

uint32_t CMonProcProf::CreateRow(uint32_t* pCursor, const PROTO& proto, uint32_t channel, bool present)
{
    const uint32_t index = PlaceRow(pCursor);
    MON_PARAM& row = m_vTable[index];
    const PARAM_DEF_STR& str = ProtoStrings(proto);
    // A reused slot is wiped completely before it is filled.
    row = MON_PARAM{};
    row.valid = true;
    row.def.id = proto.id;
    row.def.flags = proto.flags;
    row.def.channel = channel;
    row.def.kind = proto.kind;
    row.def.min = proto.min;
    row.def.max = proto.max;
    // The usable range starts as the full range.
    row.def.usableMin = proto.min;
    row.def.usableMax = proto.max;
    row.def.def = proto.def;
    row.def.step = proto.step;
    // unit and name point into the family's string table, not into the row.
    row.def.unit = &str.unit;
    row.def.name = &str.name;
    row.def.labels = proto.labels;
    row.value = proto.def;
    row.present = present;
    // Text rows own an empty string and carry value 0.
    if (proto.kind == PARAM_KIND_TEXT) {
        row.pText = std::make_unique<std::wstring>();
        row.value = 0.0f;
    }
    // EqType rows share m_aEqTypeOk and m_aEqTypeLabels, so every band allows the same types; any
    // other enumeration gets its own allow list of max + 1 entries, all allowed, e.g. 6 for EuCon
    // Mode's range 0 to 5.
    if (proto.id == kPidMonEqType) {
        row.sharedEnum = true;
        row.def.labels = m_aEqTypeLabels.data();
    } else if (proto.kind == PARAM_KIND_ENUM) {
        row.vEnumOk.assign(static_cast<size_t>(proto.max) + 1, 1);
    }
    IndexRow(index);
    return index;
}

void CMonProcProf::FreeRow(MON_PARAM& row)
{
    const uint32_t index = static_cast<uint32_t>(&row - m_vTable.data());
    // A second free of the same slot skips unindexing; the slot stays in the table, so later
    // indexes don't shift.
    if (m_FreeRows.insert(index).second)
        UnindexRow(index);
    row.valid = false;
    row.pText.reset();
    row.vEnumOk.clear();
    row.sharedEnum = false;
}

bool CMonProcProf::FindRow(uint32_t id, uint32_t channel, uint32_t* index) const
{
    const auto it = m_RowIndex.find(RowKey(id, channel));
    if (it == m_RowIndex.end())
        return false;
    *index = it->second;
    return true;
}

void CMonProcProf::Notify(uint32_t skipHandle, uint32_t reason, uint32_t index, float value,
                          std::wstring* text)
{
    m_Callbacks.Notify(skipHandle,
                       [&](IVlParCallback* p) { p->UnitParamChanged(reason, index, value, text); });
}

void CMonProcProf::NotifyRead(uint32_t index)
{
    // Listeners get the value GetParam reports, so zeroed and snapped readings reach them rather
    // than the stored value; text goes out as a copy.
    MON_PARAM* r = Row(index);
    if (!r)
        return;
    if (r->def.kind == PARAM_KIND_TEXT) {
        std::wstring text = r->pText ? *r->pText : std::wstring();
        Notify(0, PCR_CAPS, index, 0.0f, &text);
        return;
    }
    Notify(0, PCR_CAPS, index, ReadValue(index), nullptr);
}

float CMonProcProf::ReadValue(uint32_t index)
{
    float v = 0.0f;
    // A failed read leaves 0, e.g. for a text or unavailable row.
    GetParam(index, &v, nullptr);
    return v;
}

uint32_t CMonProcProf::GetNumberParams()
{
    // Freed slots count too; this is the bound for indexes, not the number of live rows.
    return static_cast<uint32_t>(m_vTable.size());
}

PARAM_RESULT CMonProcProf::GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index)
{
    if (!index)
        return PR_BAD_INDEX;
    if (FindRow(id, channel, index))
        return PR_DONE;
    *index = GetNumberParams();
    return PR_NOT_FOUND;
}

PARAM_RESULT CMonProcProf::GetParamDef(uint32_t index, PARAM_DEF* def)
{
    const MON_PARAM* r = Row(index);
    if (!def || !r)
        return PR_BAD_INDEX;
    *def = r->def;
    return PR_DONE;
}

std::string CMonProcProf::GetParamLabel(uint32_t index)
{
    PARAM_DEF def;
    if (GetParamDef(index, &def) != PR_DONE || !def.name)
        return std::string();
    std::string s;
    s.reserve(def.name->size());
    // Each wide character is cut to its low byte, so only characters up to U+00FF come through
    // unchanged.
    for (wchar_t c : *def.name)
        s.push_back(static_cast<char>(static_cast<uint32_t>(c) & 0xFF));
    return s;
}

PARAM_RESULT CMonProcProf::GetSetCat(uint32_t, PARAM_SET_CAT*)
{
    // Reports success without touching its output.
    return PR_DONE;
}

bool CMonProcProf::ReadsZeroWhenNotApplicable(uint32_t id) const
{
    return id == kPidMonElementActive || id == kPidMonElementSolo || id == kPidMonElementPan ||
           id == kPidMonSpeakerLevel;
}

PARAM_RESULT CMonProcProf::GetParam(uint32_t index, float* value, std::wstring* text)
{
    MON_PARAM* r = Row(index);
    if (!r)
        return PR_BAD_INDEX;
    if (r->def.flags & PARAM_FLAG_UNAVAILABLE)
        return PR_NOT_AVAILABLE;
    if (r->def.kind == PARAM_KIND_TEXT) {
        if (!text || !r->pText)
            return PR_BAD_INDEX;
        *text = *r->pText;
        return PR_DONE;
    }
    if (!value)
        return PR_BAD_INDEX;
    float v = r->value;
    // Example: a Speaker Level stored as -10 while its monitor's Reference Lock is on reads 0; the
    // stored -10 reads again once the lock is off.
    if (ReadsZeroWhenNotApplicable(r->def.id)) {
        const PARAM_RESULT a = Applicability(*r, v);
        if (a == PR_NO_EFFECT_PARAM || a == PR_NOT_PRESENT || a == PR_BAD_INDEX)
            v = 0.0f;
    } else if (r->def.id == kPidMonEqSlope) {
        // The band sits in channel bits 10 to 15; bands 0 and 1, and bands whose type is 34 or 42,
        // read only 12 or 24, so a stored 18 reads 24 and a stored 6 reads 12.
        const uint32_t band = (r->def.channel >> 10) & 0x3F;
        uint32_t typeIndex = 0;
        const bool lr = [&] {
            if (!FindRow(kPidMonEqType, r->def.channel, &typeIndex))
                return false;
            const float t = m_vTable[typeIndex].value;
            return t == 34.0f || t == 42.0f;
        }();
        if (band < 2 || lr)
            v = v < 18.0f ? 12.0f : 24.0f;
    }
    *value = v;
    return PR_DONE;
}

PARAM_RESULT CMonProcProf::SetParam(uint32_t index, float value, std::wstring* text, uint32_t callerHandle,
                                    bool force, bool, uint32_t, bool noSend, bool forceNumeric)
{
    // The unnamed arguments are dropped; noSend becomes noProcess, forceNumeric becomes always,
    // and interlocks run.
    return SetParamInternal(index, value, text, callerHandle, force, noSend, forceNumeric, true);
}

PARAM_RESULT CMonProcProf::SetParamInternal(uint32_t index, float value, std::wstring* text,
                                            uint32_t callerHandle, bool force, bool noProcess, bool always,
                                            bool interlocks)
{
    MON_PARAM* r = Row(index);
    if (!r)
        return PR_BAD_INDEX;
    // Status rows carry PARAM_FLAG_READONLY and stop here.
    if (r->def.flags & (PARAM_FLAG_NOFACADE_SET | PARAM_FLAG_READONLY))
        return PR_NOT_SETTABLE;
    if (r->def.flags & PARAM_FLAG_HIDDEN)
        return PR_HIDDEN;
    // Non-finite numbers are refused before anything is touched.
    if (r->def.kind != PARAM_KIND_TEXT && !std::isfinite(value))
        return PR_OUT_OF_RANGE;

    // Interlocks may change value and write other rows, each of those writes without interlocks of
    // its own, so the chain stops after one level.
    if (interlocks)
        ApplyInterlocks(index, &value);
    r = Row(index);  // interlock writes may have grown the table
    if (!r)
        return PR_BAD_INDEX;

    const PARAM_RESULT caps = CheckCaps(index, value, 0);
    // Outside the usable range (the crossover bands' frequencies) is refused, not stored.
    const bool accepted = caps == PR_DONE || caps == PR_NO_EFFECT_VALUE || caps == PR_NO_EFFECT_PARAM;
    // With force a refused value is stored anyway, and the refusal stays the answer unless
    // processing runs.
    if (!accepted && !force)
        return caps;

    // The unchanged test and the follow-ups both compare with this pre-store value.
    const float old = r->value;
    std::wstring* pText = nullptr;
    if (r->def.kind == PARAM_KIND_TEXT) {
        if (!r->pText)
            return PR_BAD_INDEX;
        const PARAM_RESULT t = ParamEngine::StoreText(
            kMonitorParamRules, text, always, [&](const std::wstring& t) { return t == *r->pText; },
            [&](const std::wstring& t) {
                *r->pText = t;
                return true;
            });
        if (t != PR_DONE)
            return t;
        pText = r->pText.get();
    } else if (ParamEngine::StoreNumber(kMonitorParamRules, r->def, r->value, value, always) ==
               PR_UNCHANGED) {
        return PR_UNCHANGED;
    }
    const float stored = r->value;
    float notified = stored;
    // For results from PR_NO_EFFECT_VALUE through PR_OUTSIDE_USABLE the effective reading can
    // differ from what was stored, so listeners get GetParam's value.
    if (r->def.kind != PARAM_KIND_TEXT && caps >= PR_NO_EFFECT_VALUE && caps <= PR_OUTSIDE_USABLE)
        notified = ReadValue(index);
    // Without always, a numeric change that leaves the effective reading as it was ends here with
    // no processing or notification, though the new stored value stays.
    if (r->def.kind != PARAM_KIND_TEXT && !always && notified == old)
        return PR_UNCHANGED;

    PARAM_RESULT result = caps;
    // With noProcess the caps result stands as the answer.
    if (!noProcess)
        result = ProcessChange(index);
    r = Row(index);  // the processing may have grown the table
    if (!r)
        return result;
    // Listeners hear of the change only when processing succeeded or reported a result in the
    // no-effect range.
    if (result == PR_DONE || (result >= PR_NO_EFFECT_VALUE && result <= PR_OUTSIDE_USABLE)) {
        std::wstring textCopy = pText ? *pText : std::wstring();
        ParamEngine::NotifySet(m_Callbacks, callerHandle, false, index,
                               r->def.kind == PARAM_KIND_TEXT ? 0.0f : notified, pText ? &textCopy : nullptr);
    }
    r = Row(index);
    // Follow-ups come after notification and only when the stored number really changed.
    if (r && r->def.kind != PARAM_KIND_TEXT && r->value != old)
        SendFollowUps(index);
    return result;
}

PARAM_RESULT CMonProcProf::CheckCaps(uint32_t index, float value, uint32_t)
{
    MON_PARAM* r = Row(index);
    if (!r)
        return PR_BAD_INDEX;
    // Rows built absent answer PR_NOT_PRESENT before any other check.
    if (!r->present)
        return PR_NOT_PRESENT;
    const uint32_t id = r->def.id;
    // These monitor-level rows need a Monitor group numbered by the row's channel with element
    // storage; Dim Level has its one row at channel 0, so it needs Monitor 0.
    if (id == kPidMonSpeakerLevel || id == kPidMonDimSpeakers || id == kPidMonMuteSpeakers ||
        id == kPidMonDimLevel) {
        GROUP_DEF* pMon = FindGroupByNum(GROUP_TYPE_MONITOR, r->def.channel);
        if (!pMon || !pMon->elems)
            return PR_NOT_PRESENT;
    }
    if (id == kPidMonEqType) {
        // Band 0 takes only the rounded types 32 and 34, band 1 only 40 and 42; any other type
        // answers PR_NO_EFFECT_PARAM, which SetParamInternal still stores.
        const uint32_t band = (r->def.channel >> 10) & 0x3F;
        const float t = std::floor(value + 0.5f);
        if (band == 0 && t != 32.0f && t != 34.0f)
            return PR_NO_EFFECT_PARAM;
        if (band == 1 && t != 40.0f && t != 42.0f)
            return PR_NO_EFFECT_PARAM;
    }
    const PARAM_RESULT a = Applicability(*r, value);
    if (ParamUnavailable(a))
        return a;
    const uint8_t* pOk = r->sharedEnum ? m_aEqTypeOk.data() : r->vEnumOk.data();
    const size_t n = r->sharedEnum ? m_aEqTypeOk.size() : r->vEnumOk.size();
    // Items past the end of the allow list are refused, as are those marked 0.
    const PARAM_RESULT c = ParamEngine::CheckValue(kMonitorParamRules, r->def, value, true,
                                                   [&](uint32_t item) { return item < n && pOk[item]; });
    // Kinds other than enumerations that pass answer the applicability result (0 or 2).
    return c != PR_DONE || r->def.kind == PARAM_KIND_ENUM ? c : a;
}

GROUP_DEF* CMonProcProf::FindGroup(uint32_t grID)
{
    return m_pGroups ? m_pGroups->GetGroup(grID, nullptr) : nullptr;
}

GROUP_DEF* CMonProcProf::FindGroupByNum(uint32_t type, uint32_t num)
{
    return m_pGroups ? m_pGroups->GetGroupByNum(type, static_cast<int32_t>(num)) : nullptr;
}

// The stored value of a per-monitor row; rows with one instance live at channel 0.
float CMonProcProf::MonValue(uint32_t id, uint32_t num)
{
    uint32_t index = 0;
    // 0 when the row exists at neither channel.
    if (FindRow(id, num, &index) || FindRow(id, 0, &index))
        return m_vTable[index].value;
    return 0.0f;
}

PARAM_RESULT CMonProcProf::Applicability(const MON_PARAM& row, float value)
{
    const uint32_t ch = row.def.channel;
    switch (row.def.id) {
    case kPidMonSpeakerLevel: {
        uint32_t i = 0;
        // A missing lock row counts as locked.
        if (!FindRow(kPidMonReferenceLock, ch, &i) || m_vTable[i].value > 0.5f)
            return PR_NO_EFFECT_PARAM;
        return PR_DONE;
    }
    case kPidMonElementActive: {
        // The channel packs the group id above bit 16 and the element position in the low 16 bits.
        GROUP_DEF* g = FindGroup(ch >> 16);
        const uint32_t e = ch & 0xFFFF;
        // Anything but a Sources element naming a Monitor group is applicable.
        if (!g || g->type != GROUP_TYPE_SOURCES || e >= g->numElems)
            return PR_DONE;
        const GROUP_ELEM& el = g->elems[e];
        GROUP_DEF* ref = el.kind == ELEM_KIND_GROUP ? FindGroup(el.ref) : nullptr;
        if (!ref || ref->type != GROUP_TYPE_MONITOR)
            return PR_DONE;
        // Effective only when the source's monitor is in mode 1 and the referenced monitor in mode
        // 0. Example: Sources group 2 with an element naming the Monitor group numbered 5 needs
        // Monitor Mode 1 on monitor 2 and 0 on monitor 5.
        if (MonValue(kPidMonMonitorMode, g->num) < 0.5f || MonValue(kPidMonMonitorMode, ref->num) > 0.5f)
            return PR_NO_EFFECT_PARAM;
        return PR_DONE;
    }
    case kPidMonElementSolo:
    case kPidMonElementPan: {
        GROUP_DEF* g = FindGroup(ch >> 16);
        // Solo and Pan act only in Meters or Summed groups; an unknown group gives no effect.
        if (g && (g->mode == GROUP_MODE_METERS || g->mode == GROUP_MODE_SUMMED))
            return PR_DONE;
        return PR_NO_EFFECT_PARAM;
    }
    case kPidMonEqQ:
    case kPidMonEqGain: {
        uint32_t i = 0;
        if (!FindRow(kPidMonEqType, ch, &i))
            return PR_NO_EFFECT_PARAM;
        const float t = m_vTable[i].value;
        // Q and Gain matter only for types 8, 16 and 24; a missing type row means no effect.
        return (t == 8.0f || t == 16.0f || t == 24.0f) ? PR_DONE : PR_NO_EFFECT_PARAM;
    }
    case kPidMonEqSlope: {
        uint32_t i = 0;
        if (!FindRow(kPidMonEqType, ch, &i))
            return PR_NO_EFFECT_PARAM;
        const float t = m_vTable[i].value;
        const uint32_t band = (ch >> 10) & 0x3F;
        // From band 2 on, types 32 and 40 accept any slope, 34 and 42 fall through to the 12-or-24
        // test, and other types give no effect; bands 0 and 1 always take the test, so band 0 with
        // slope 18 gives PR_NO_EFFECT_VALUE.
        if (band >= 2) {
            if (t == 32.0f || t == 40.0f)
                return PR_DONE;
            if (t != 34.0f && t != 42.0f)
                return PR_NO_EFFECT_PARAM;
        }
        return (value == 12.0f || value == 24.0f) ? PR_DONE : PR_NO_EFFECT_VALUE;
    }
    default: return PR_DONE;
    }
}

// The group and position of the element whose "Element Active" row is index, groups in
// list order.
bool CMonProcProf::ElementOfActiveRow(uint32_t index, GROUP_DEF** ppGroup, uint32_t* pElem)
{
    if (!m_pGroups)
        return false;
    uint32_t n = 0;
    GROUP_DEF** list = m_pGroups->GetGroupList(&n);
    for (uint32_t g = 0; list && g < n; ++g) {
        GROUP_DEF* grp = list[g];
        for (uint32_t e = 0; grp && e < grp->numElems; ++e) {
            const GROUP_ELEM& el = grp->elems[e];
            // Only elements whose state's low byte is 1 have an active row; the first match in
            // list order wins.
            if ((el.state & 0xFF) == 1 && el.aParIdx[ELEM_PAR_ACTIVE] == index) {
                *ppGroup = grp;
                *pElem = e;
                return true;
            }
        }
    }
    return false;
}

void CMonProcProf::ApplyInterlocks(uint32_t index, float* pValue)
{
    const MON_PARAM* r = Row(index);
    if (!r)
        return;
    // Copies: the writes below notify listeners, who may add rows.
    const uint32_t id = r->def.id;
    const uint32_t ch = r->def.channel;
    const float current = r->value;
    // This runs before the new lock value is stored; force carries the level write past whatever
    // its checks answer.
    if (id == kPidMonReferenceLock && *pValue > 0.5f) {
        uint32_t lvl = 0;
        if (FindRow(kPidMonSpeakerLevel, ch, &lvl))
            SetParamInternal(lvl, 0.0f, nullptr, 0, true, false, false, false);
    } else if (id == kPidMonEuConMode && std::floor(*pValue + 0.5f) != 0.0f) {
        const float mode = std::floor(*pValue + 0.5f);
        for (uint32_t n = 0; n < MON_NUMBERS; ++n) {
            uint32_t other = 0;
            if (n == ch || !FindRow(kPidMonEuConMode, n, &other))
                continue;
            if (m_vTable[other].value == mode)
                SetParamInternal(other, 0.0f, nullptr, 0, false, false, false, false);
        }
    } else if (id == kPidMonElementActive) {
        GROUP_DEF* g = nullptr;
        uint32_t e = 0;
        if (!ElementOfActiveRow(index, &g, &e) ||
            (g->mode != GROUP_MODE_SWITCHED && g->mode != GROUP_MODE_MONITOR))
            return;
        // The other elements are switched off with processing skipped and always set, so only the
        // caller's own change reaches ProcessChange.
        if (*pValue > 0.5f) {
            for (uint32_t k = 0; k < g->numElems; ++k) {
                const GROUP_ELEM& el = g->elems[k];
                if (k == e || (el.state & 0xFF) != 1)
                    continue;
                SetParamInternal(el.aParIdx[ELEM_PAR_ACTIVE], 0.0f, nullptr, 0, false, true, true, false);
            }
        } else if (g->mode == GROUP_MODE_MONITOR && current > 0.5f) {
            bool activeBefore = false;
            // Only elements before this one count: with elements 0 to 3 and only 2 on, switching 2
            // off leaves it on.
            for (uint32_t k = 0; k < e; ++k) {
                const GROUP_ELEM& el = g->elems[k];
                const MON_PARAM* a = (el.state & 0xFF) == 1 ? Row(el.aParIdx[ELEM_PAR_ACTIVE]) : nullptr;
                activeBefore = activeBefore || (a && a->value > 0.5f);
            }
            if (!activeBefore)
                *pValue = 1.0f;  // a Monitor group keeps its active element
        }
    }
}

void CMonProcProf::SendFollowUps(uint32_t index)
{
    const MON_PARAM* r = Row(index);
    if (!r)
        return;
    const uint32_t id = r->def.id;
    const uint32_t ch = r->def.channel;
    // A crossover type changes how the band's slope reads, so the slope is reset to its default
    // once unavailable and listeners re-read it.
    if (id == kPidMonEqType) {
        const float t = r->value;
        if (t != 32.0f && t != 34.0f && t != 40.0f && t != 42.0f)
            return;
        uint32_t slope = 0;
        if (!FindRow(kPidMonEqSlope, ch, &slope))
            return;
        const PARAM_RESULT c = CheckCaps(slope, ReadValue(slope), 0);
        if (ParamUnavailable(c))
            SetParamInternal(slope, m_vTable[slope].def.def, nullptr, 0, true, false, false, false);
        NotifyRead(slope);
    } else if (id == kPidMonMonitorMode) {
        if (!m_pGroups)
            return;
        GROUP_DEF* pOwnMon = FindGroupByNum(GROUP_TYPE_MONITOR, ch);
        uint32_t n = 0;
        GROUP_DEF** list = m_pGroups->GetGroupList(&n);
        // These are active rows whose applicability depends on this monitor's mode: in its own
        // Sources group those naming a Monitor group, in other Sources groups those naming this
        // monitor's group; they are re-read only after the scan.
        std::vector<uint32_t> vRows;
        for (uint32_t g = 0; list && g < n; ++g) {
            GROUP_DEF* src = list[g];
            if (!src || src->type != GROUP_TYPE_SOURCES)
                continue;
            for (uint32_t e = 0; e < src->numElems; ++e) {
                const GROUP_ELEM& el = src->elems[e];
                if (el.kind != ELEM_KIND_GROUP || (el.state & 0xFF) != 1)
                    continue;
                GROUP_DEF* ref = FindGroup(el.ref);
                const bool own = src->num == ch && ref && ref->type == GROUP_TYPE_MONITOR;
                const bool other = src->num != ch && pOwnMon && el.ref == pOwnMon->grID;
                if (own || other)
                    vRows.push_back(el.aParIdx[ELEM_PAR_ACTIVE]);
            }
        }
        for (uint32_t i : vRows)
            NotifyRead(i);
    } else if (id == kPidMonReferenceLock) {
        // The level reads 0 or its stored value depending on the lock, so listeners re-read it.
        uint32_t lvl = 0;
        if (FindRow(kPidMonSpeakerLevel, ch, &lvl))
            NotifyRead(lvl);
    }
}

PARAM_RESULT CMonProcProf::ProcessChange(uint32_t index)
{
    // The profile is marked modified even when the checks below then fail.
    Modified(true);
    const MON_PARAM* r = Row(index);
    if (!m_pGroups || !r)
        return PR_BAD_INDEX;
    const uint32_t id = r->def.id;
    const uint32_t ch = r->def.channel;
    const float value = r->value;
    // The group mode is the model's record of summing; it follows whether or not the monitor
    // runs (the group callback then updates the monitor).
    if (id == kPidMonSourcesSummed) {
        GROUP_DEF* src = FindGroupByNum(GROUP_TYPE_SOURCES, ch);
        if (src)
            m_pGroups->SetGroupMode(src->grID, value > 0.5f ? GROUP_MODE_SUMMED : GROUP_MODE_SWITCHED, false);
    }
    // While the monitors are inactive the stored value stays but reaches no monitor;
    // SetParamInternal still notifies for PR_NO_EFFECT_PARAM.
    if (!m_bActive)
        return PR_NO_EFFECT_PARAM;

    auto eachMonitor = [&](auto pred, uint32_t what) {
        for (uint32_t n = 0; n < MON_NUMBERS; ++n)
            if (pred(n))
                UpdateMonitor(BusOf(n), n, false, what);
    };
    // Adding 0.5 before the cast rounds, so a stored 2.6 reads 3.
    auto tbMode = [&](uint32_t n) { return static_cast<uint32_t>(MonValue(kPidMonTBackMode, n) + 0.5f); };
    const bool tbActive = MonValue(kPidMonTBackActive, 0) > 0.5f;
    switch (id) {
    case kPidMonSpeakerLevel:
    case kPidMonDimSpeakers:
    case kPidMonMuteSpeakers:
    // Released, the stored level reads again: the outputs follow it.
    case kPidMonReferenceLock: UpdateMonitor(BusOf(ch), ch, false, 1); break;
    case kPidMonDimLevel:
        eachMonitor(
            [&](uint32_t n) {
                // Dim Level reaches monitors that are dimmed, or whose talkback mode is 1 or 4
                // while talkback is active.
                return MonValue(kPidMonDimSpeakers, n) > 0.5f ||
                       (tbActive && (tbMode(n) == 1 || tbMode(n) == 4));
            },
            1);
        break;
    case kPidMonDelayTime:
    case kPidMonDelayEnable: UpdateMonitor(BusOf(ch), ch, false, 7); break;
    case kPidMonMonitorMode:
        UpdateMonitor(2, ch, false, 7);
        if (value > 0.5f)
            UpdateMonitor(1, ch, false, 7);
        break;
    case kPidMonTBackMode:
    case kPidMonMeterMode: UpdateMonitor(BusOf(ch), ch, false, 3); break;
    case kPidMonTBackLevel:
        if (tbActive)
            eachMonitor([&](uint32_t n) { return tbMode(n) >= 3 && tbMode(n) <= 5; }, 1);
        break;
    case kPidMonTBackActive:
        eachMonitor([&](uint32_t n) { return tbMode(n) >= 1 && tbMode(n) <= 5; }, 7);
        break;
    case kPidMonElementActive:
    case kPidMonElementLevel:
    case kPidMonElementMute:
    case kPidMonElementSolo:
    case kPidMonElementPhase:
    case kPidMonElementPan: {
        GROUP_DEF* g = FindGroup(ch >> 16);
        // Rows of groups below GROUP_TYPE_SOURCES, unknown groups, or numbers from MON_NUMBERS on
        // update monitor 0 on bus 0.
        if (g && g->type >= GROUP_TYPE_SOURCES && g->num < MON_NUMBERS)
            UpdateMonitor(BusOf(g->num), g->num, false, 7);
        else
            UpdateMonitor(0, 0, false, 7);
        break;
    }
    case kPidMonElementDelay:
    case kPidMonEqActive:
    case kPidMonEqType:
    case kPidMonBassMngtActive:
    case kPidMonBassMngtLevel:
    case kPidMonBassMngtPhase:
    case kPidMonAllEqActive:
    // The channel's upper 16 bits name the set the row belongs to.
    case kPidMonGroupBassMngtActive: UpdateMonitorUsingSet(ch >> 16); break;
    case kPidMonEqFrequency:
    case kPidMonEqQ:
    // Frequency, Q and Gain go straight to the band through WriteBandValue, with no monitor
    // update.
    case kPidMonEqGain: WriteBandValue(index); break;
    // Other rows, such as EuCon Mode and Show Source Mix, update no monitor here.
    default: break;
    }
    return PR_DONE;
}

// The first monitor whose Monitor group names the set, when that element is active.
void CMonProcProf::UpdateMonitorUsingSet(uint32_t setId)
{
    // The search ends at the first element naming the set, active or not, so a set named by
    // several monitors only ever updates the first.
    for (uint32_t n = 0; n < MON_NUMBERS; ++n) {
        GROUP_DEF* mon = m_nMonGrp[n] >= 0 ? FindGroup(m_nMonGrp[n]) : nullptr;
        for (uint32_t e = 0; mon && mon->elems && e < mon->numElems; ++e) {
            if (mon->elems[e].kind != ELEM_KIND_GROUP || mon->elems[e].ref != setId)
                continue;
            if (ElemOn(mon->elems[e], ELEM_PAR_ACTIVE))
                UpdateMonitor(BusOf(n), n, false, 7);
            return;
        }
    }
}

void CMonProcProf::GetSumUsage(uint32_t* functionsUsed, uint32_t* functionsMax, uint32_t* inputsUsed,
                               uint32_t* inputsMax)
{
    uint32_t i = 0;
    // Both counts come from the status rows at channel 0, with usableMax rather than max as the
    // limit; outputs stay untouched when a row is missing.
    if (FindRow(kPidMonSumFunctions, 0, &i)) {
        if (functionsUsed)
            *functionsUsed = static_cast<uint32_t>(m_vTable[i].value);
        if (functionsMax)
            *functionsMax = static_cast<uint32_t>(m_vTable[i].def.usableMax);
    }
    if (FindRow(kPidMonSumInputs, 0, &i)) {
        if (inputsUsed)
            *inputsUsed = static_cast<uint32_t>(m_vTable[i].value);
        if (inputsMax)
            *inputsMax = static_cast<uint32_t>(m_vTable[i].def.usableMax);
    }
}

void CMonProcProf::ResetMonitorNumber(uint32_t num)
{
    // These are exactly the per-monitor rows; Dim Level, the talkback level and active rows, and
    // the status rows are shared and keep their values.
    static const uint32_t aIds[] = {kPidMonSpeakerLevel,  kPidMonDimSpeakers,   kPidMonMuteSpeakers,
                                    kPidMonReferenceLock, kPidMonSourcesSummed, kPidMonDelayTime,
                                    kPidMonDelayEnable,   kPidMonMonitorMode,   kPidMonEuConMode,
                                    kPidMonTBackMode,     kPidMonMeterMode,     kPidMonShowSrcMix};
    for (uint32_t id : aIds) {
        uint32_t i = 0;
        // Each found row is forced back to its prototype default through WriteParam.
        if (FindRow(id, num, &i))
            WriteParam(this, i, m_vTable[i].def.def, nullptr, {.force = true});
    }
}
