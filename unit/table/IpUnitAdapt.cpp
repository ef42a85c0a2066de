/*
 * Holds the parameter table of a network unit over a shared layout of groups, each group giving
 * one definition to a run of consecutive entries whose offset in the run is the channel. Per-entry
 * values, states, texts and offered list items live in sparse stores that make a page only on the
 * first write that needs one, so unwritten entries read as the group default, state 0, empty text
 * and nothing offered. Rare per-entry overrides (block ids, usable ranges, limits, own labels) sit
 * in hash maps, and all but the labels are consulted only while a matching bit is on in the
 * entry's state byte. Most accessors go through EntryGroup and give their empty answer until
 * Initialize has built the table; ReleaseTable gives all memory back. SetParam runs CheckCaps and
 * the shared ParamEngine rules, stores, sends and then reports the change.
 */
#include "unit/table/IpUnitAdapt.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "shared/ParamEngine.h"

namespace {

bool IsNumeric(uint32_t kind)
{
    // Every kind other than text counts as numeric, so INT, REAL, ONOFF and any other non-text
    // kind get the finite-value check in SetParam.
    return kind != PARAM_KIND_TEXT;
}

}  // namespace

CIpUnitAdapt::~CIpUnitAdapt()
{
    ReleaseTable();
}

bool CIpUnitAdapt::Initialize()
{
    // Starts from empty so a repeated Initialize never keeps pages or overrides from an earlier
    // table.
    ReleaseTable();
    // A failing InitParamInfo or a layout still null afterwards leaves everything released.
    if (!InitParamInfo() || m_pLayout == nullptr) {
        ReleaseTable();
        return false;
    }
    const CParamLayout& layout = *m_pLayout;
    // Values read as their defaults, states as 0 and offered flags as clear until written.
    if (!m_Values.Reset(layout.Count()) || !m_Texts.Reset(layout.TextSlots()) ||
        !m_Offered.Reset(layout.EnumWords()) || !m_State.Reset(layout.Count())) {
        // Any store that cannot allocate releases all of them, so the table is never left partly
        // sized.
        ReleaseTable();
        return false;
    }
    try {
        // Only text groups need seeding: numeric entries already read their group default through
        // InitialValue without a stored page.
        for (uint32_t g = 0; g < layout.GroupCount(); ++g) {
            const PARAM_GROUP& grp = layout.Group(g);
            if (grp.def.kind != PARAM_KIND_TEXT)
                continue;
            // The initial text depends on the id only: ask once per id.
            std::wstring text;
            DefaultString(grp.def.id, &text);
            // An empty default is skipped because an unmade slot already reads empty; a failed
            // store is thrown as bad_alloc so the single catch below releases the table.
            if (!text.empty())
                for (uint32_t c = 0; c < grp.count; ++c)
                    if (!StoreText(grp.first + c, text))
                        throw std::bad_alloc();
        }
    } catch (const std::bad_alloc&) {
        ReleaseTable();
        return false;
    }
    return true;
}

void CIpUnitAdapt::ReleaseTable()
{
    // Swapped with empties so that the memory is given back.
    m_State.Clear();
    m_Values.Clear();
    m_Texts.Clear();
    m_Offered.Clear();
    // Swapping with a fresh map also frees the bucket array, which clear() would keep.
    decltype(m_BlockIds)().swap(m_BlockIds);
    decltype(m_Ranges)().swap(m_Ranges);
    decltype(m_Limits)().swap(m_Limits);
    decltype(m_OwnLabels)().swap(m_OwnLabels);
    m_pLayout = nullptr;
}

uint32_t CIpUnitAdapt::GetNumberParams()
{
    return IsBuilt() ? m_pLayout->Count() : 0;
}

PARAM_RESULT CIpUnitAdapt::GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index)
{
    if (index == nullptr || !IsBuilt())
        return PR_BAD_INDEX;
    *index = m_pLayout->Find(id, channel);
    // Find yields an index at or past Count() when nothing matches, which becomes PR_NOT_FOUND;
    // *index is written even then.
    return *index < m_pLayout->Count() ? PR_DONE : PR_NOT_FOUND;
}

PARAM_RESULT CIpUnitAdapt::GetParamDef(uint32_t index, PARAM_DEF* def)
{
    const PARAM_GROUP* grp = EntryGroup(index);
    if (def == nullptr || grp == nullptr)
        return PR_BAD_INDEX;
    *def = grp->def;
    // The channel is the offset in the group: for a group starting at entry 10, index 13 gets
    // channel 3.
    def->channel = index - grp->first;
    ApplyEntryLimits(index, *def);
    // The map is read only while the RANGE bit is on; SetUsableRange sets and clears the bit and
    // the map entry together.
    if (State(index) & STATE_RANGE) {
        auto it = m_Ranges.find(index);
        if (it != m_Ranges.end()) {
            def->usableMin = it->second.first;
            def->usableMax = it->second.second;
        }
    }
    if (grp->ownLabels) {
        auto it = m_OwnLabels.find(index);
        // labels borrows the stored vector's buffer, so it points at the list only until that
        // entry is replaced or the table is released.
        if (it != m_OwnLabels.end())
            def->labels = it->second.data();
    }
    return PR_DONE;
}

PARAM_RESULT CIpUnitAdapt::GetSetCat(uint32_t index, PARAM_SET_CAT* cat)
{
    const PARAM_GROUP* grp = EntryGroup(index);
    if (cat == nullptr || grp == nullptr)
        return PR_BAD_INDEX;
    *cat = grp->cat;
    return PR_DONE;
}

PARAM_RESULT CIpUnitAdapt::GetParam(uint32_t index, float* value, std::wstring* text)
{
    const PARAM_GROUP* grp = EntryGroup(index);
    if (grp == nullptr)
        return PR_BAD_INDEX;
    // Availability is a group-wide flag, checked before anything is read.
    if (grp->def.flags & PARAM_FLAG_UNAVAILABLE)
        return PR_NOT_AVAILABLE;
    if (grp->def.kind == PARAM_KIND_TEXT) {
        if (text == nullptr)
            return PR_BAD_INDEX;
        // No text page means the entry holds empty text.
        const CPackedText* stored = FindText(index);
        if (stored == nullptr)
            text->clear();
        else if (!stored->GetInto(text))
            return PR_BAD_INDEX;
    } else {
        if (value == nullptr)
            return PR_BAD_INDEX;
        *value = Value(index);
    }
    // GetModParam receives the value or text just read, and its result is the call's result.
    return GetModParam(index, value, text);
}

PARAM_RESULT CIpUnitAdapt::SetParam(uint32_t index, float value, std::wstring* text, bool force,
                                    bool dependent, uint32_t blockId, bool noSend, bool forceNumeric)
{
    const PARAM_GROUP* grp = EntryGroup(index);
    if (grp == nullptr)
        return PR_BAD_INDEX;
    const uint32_t kind = grp->def.kind;
    // NaN and infinities are refused before any rule sees them: they would pass the range
    // checks, and rounding them is undefined.
    if (IsNumeric(kind) && !std::isfinite(value))
        return PR_OUT_OF_RANGE;
    // Dependent entries are updated first, even when this entry turns out read-only or the value
    // is refused below.
    if (dependent)
        SetSlaveParam(index, value, text, force, blockId);
    if (grp->def.flags & PARAM_FLAG_READONLY)
        return PR_NOT_SETTABLE;
    PARAM_RESULT r = CheckCaps(index, value, blockId);
    // PR_UNCHANGED and results ordered above PR_OUTSIDE_USABLE stop the write; milder results up
    // to PR_OUTSIDE_USABLE still store, but only PR_DONE or force sends.
    if (r == PR_UNCHANGED || r > PR_OUTSIDE_USABLE)
        return r;

    // Captured before storing so GenCapsCb can see the old value; text entries pass 0.
    const float previous = kind == PARAM_KIND_TEXT ? 0.0f : Value(index);
    if (kind == PARAM_KIND_TEXT) {
        // KeptText may rewrite the requested text before it is compared and stored, and the caller
        // sees the rewritten text.
        if (text != nullptr)
            *text = KeptText(index, *text);
        const CPackedText* slot = FindText(index);
        // The engine asks through the first callback whether the text is unchanged (a missing slot
        // counts as empty) and stores through the second.
        const PARAM_RESULT t = ParamEngine::StoreText(
            kNetworkParamRules, text, force,
            [&](const std::wstring& t) { return slot != nullptr ? slot->Equals(t) : t.empty(); },
            [&](const std::wstring& t) { return StoreText(index, t); });
        if (t != PR_DONE)
            return t;
    } else {
        float stored = previous;
        // The shared rules may adjust the value into stored; PR_UNCHANGED ends the call with no
        // store, send or callback.
        if (ParamEngine::StoreNumber(kNetworkParamRules, grp->def, stored, value, forceNumeric) ==
            PR_UNCHANGED)
            return PR_UNCHANGED;
        SetValue(index, stored);
        UpdParamLim(index);
    }
    // noSend suppresses sending even under force; r then keeps the CheckCaps result.
    if ((r == PR_DONE || force) && !noSend)
        r = SendParam(index);
    GenCapsCb(index, previous);
    return r;
}

PARAM_RESULT CIpUnitAdapt::CheckCaps(uint32_t index, float value, uint32_t blockId)
{
    const PARAM_GROUP* grp = EntryGroup(index);
    if (grp == nullptr)
        return PR_BAD_INDEX;
    const uint8_t state = State(index);
    // An entry whose state page was never made reads state 0 and so is not present.
    if (!(state & STATE_PRESENT))
        return PR_NOT_PRESENT;
    // A blocked entry accepts only the caller holding its block id; unblocked entries ignore
    // blockId.
    if ((state & STATE_BLOCKED) && GetParamBlock(index) != blockId)
        return PR_NOT_SETTABLE;
    PARAM_DEF def = grp->def;
    ApplyEntryLimits(index, def);
    const PARAM_RESULT r = ParamEngine::CheckValue(kNetworkParamRules, def, value, false,
                                                   [&](uint32_t item) { return IsOffered(index, item); });
    if (r != PR_DONE)
        return r;
    return CheckDynCaps(index, value);
}

PARAM_RESULT CIpUnitAdapt::GenericCheck(uint32_t index, float value) const
{
    const PARAM_GROUP* grp = EntryGroup(index);
    if (grp == nullptr)
        return PR_BAD_INDEX;
    const uint32_t kind = grp->def.kind;
    // Only INT, REAL and ONOFF are range checked; every other kind passes.
    if (kind != PARAM_KIND_INT && kind != PARAM_KIND_REAL && kind != PARAM_KIND_ONOFF)
        return PR_DONE;
    PARAM_DEF def = grp->def;
    ApplyEntryLimits(index, def);
    if (State(index) & STATE_RANGE) {
        auto it = m_Ranges.find(index);
        if (it != m_Ranges.end()) {
            def.usableMin = it->second.first;
            def.usableMax = it->second.second;
        }
    }
    // Unlike CheckCaps, this applies the usable-range override and checks neither presence, blocks
    // nor offered items.
    return ParamEngine::CheckRange(def, value, true);
}

bool CIpUnitAdapt::BlockParam(uint32_t index, uint32_t blockId)
{
    if (EntryGroup(index) == nullptr)
        return false;
    const uint32_t current = GetParamBlock(index);
    // Above 255 is a routing preset's reservation: only the preset logic moves it.
    if (current > 255)
        return false;
    SetBlockId(index, blockId);
    // Reports whether the id changed; blockId 0 unblocks the entry.
    return current != blockId;
}

uint32_t CIpUnitAdapt::GetParamBlock(uint32_t index)
{
    if (EntryGroup(index) == nullptr || !(State(index) & STATE_BLOCKED))
        return 0;
    auto it = m_BlockIds.find(index);
    return it != m_BlockIds.end() ? it->second : 0;
}

bool CIpUnitAdapt::GetUnitProperties(uint32_t*, PROP_STRUCT**)
{
    return true;
}
bool CIpUnitAdapt::GetConfigInfo(CONF_INFO**, uint32_t*)
{
    return true;
}
bool CIpUnitAdapt::SetConfigInfo(CONF_INFO*, uint32_t)
{
    return true;
}
tVlResult CIpUnitAdapt::GetPreset(uint32_t*, uint8_t**)
{
    return VL_OK;
}
tVlResult CIpUnitAdapt::SetPreset(uint32_t, uint8_t*)
{
    return VL_OK;
}
tVlResult CIpUnitAdapt::ProcessUnitData(UNIT_DATA_TYPES, uint8_t*, uint32_t)
{
    return VL_OK;
}
bool CIpUnitAdapt::DownloadPreset()
{
    return true;
}
bool CIpUnitAdapt::SetProperties(UNIT_IDENTITY*, PROP_STRUCT*, uint32_t)
{
    return true;
}

uint32_t CIpUnitAdapt::IndexOf(uint32_t id, uint32_t channel) const
{
    if (!IsBuilt())
        return 0;
    return m_pLayout->Find(id, channel);
}

const PARAM_GROUP* CIpUnitAdapt::EntryGroup(uint32_t index) const
{
    // The gate most accessors use: null for an unbuilt table or an index at or past Count().
    if (!IsBuilt() || index >= m_pLayout->Count())
        return nullptr;
    return &m_pLayout->GroupOf(index);
}

uint32_t CIpUnitAdapt::EntryId(uint32_t index) const
{
    const PARAM_GROUP* grp = EntryGroup(index);
    return grp != nullptr ? grp->def.id : 0;
}

uint32_t CIpUnitAdapt::EntryChannel(uint32_t index) const
{
    const PARAM_GROUP* grp = EntryGroup(index);
    return grp != nullptr ? index - grp->first : 0;
}

uint32_t CIpUnitAdapt::EntrySource(uint32_t index) const
{
    const PARAM_GROUP* grp = EntryGroup(index);
    return grp != nullptr ? grp->source : 0;
}

float CIpUnitAdapt::InitialValue(uint32_t index) const
{
    // Reads the group default, not a per-entry limits override, so unwritten entries read the
    // layout's default.
    const PARAM_DEF& def = m_pLayout->GroupOf(index).def;
    return def.kind == PARAM_KIND_TEXT ? 0.0f : def.def;
}

float CIpUnitAdapt::Value(uint32_t index) const
{
    // m_Values is sized to Count() in Initialize, so this bound also rejects indices past the
    // table.
    if (!IsBuilt() || index >= m_Values.Count())
        return 0.0f;
    const float* stored = m_Values.Find(index);
    return stored != nullptr ? *stored : InitialValue(index);
}

void CIpUnitAdapt::SetValue(uint32_t index, float value)
{
    const PARAM_GROUP* grp = EntryGroup(index);
    if (grp == nullptr || grp->def.kind == PARAM_KIND_TEXT)
        return;
    float* stored = m_Values.Find(index);
    if (stored == nullptr) {
        // Storing what the entry reads as already needs no page (NaN never equals itself).
        if (value == grp->def.def && std::signbit(value) == std::signbit(grp->def.def))
            return;
        // A new page covers neighbouring entries too, so each slot is filled with its own entry's
        // default before this one is overwritten.
        stored = m_Values.Make(index, [this](uint32_t first, float* page, uint32_t n) {
            for (uint32_t k = 0; k < n; ++k)
                page[k] = InitialValue(first + k);
        });
        // When memory runs out the write is dropped and the entry keeps reading its default.
        if (stored == nullptr)
            return;
    }
    *stored = value;
}

uint8_t CIpUnitAdapt::State(uint32_t index) const
{
    const uint8_t* state = m_State.Find(index);
    return state != nullptr ? *state : 0;
}

bool CIpUnitAdapt::SetState(uint32_t index, uint8_t bits, bool on)
{
    uint8_t* state = m_State.Find(index);
    if (state == nullptr) {
        // Clearing bits on a missing page succeeds without allocating, since a missing page
        // already reads 0; false comes only from a page that cannot be made.
        if (!on)
            return true;
        state = m_State.Make(index, [](uint32_t, uint8_t*, uint32_t) {});
        if (state == nullptr)
            return false;
    }
    if (on)
        *state |= bits;
    else
        *state &= static_cast<uint8_t>(~bits);
    return true;
}

uint32_t CIpUnitAdapt::TextSlotIndex(uint32_t index) const
{
    const PARAM_GROUP* grp = EntryGroup(index);
    if (grp == nullptr || grp->def.kind != PARAM_KIND_TEXT)
        return m_Texts.Count();
    // Text slots are numbered per text group from textBase: textBase 40, first 100 and index 102
    // give slot 42. Non-text or unknown entries get Count() as the out-of-range marker.
    return grp->textBase + (index - grp->first);
}

const CPackedText* CIpUnitAdapt::FindText(uint32_t index) const
{
    const uint32_t slot = TextSlotIndex(index);
    return slot < m_Texts.Count() ? m_Texts.Find(slot) : nullptr;
}

bool CIpUnitAdapt::StoreText(uint32_t index, const std::wstring& text)
{
    const uint32_t slot = TextSlotIndex(index);
    if (slot >= m_Texts.Count())
        return false;
    CPackedText* stored = m_Texts.Find(slot);
    if (stored == nullptr) {
        // Empty text on an unmade slot is already what it reads, so no page is made.
        if (text.empty())
            return true;
        stored = m_Texts.Make(slot, [](uint32_t, CPackedText*, uint32_t) {});
        if (stored == nullptr)
            return false;
    }
    return stored->Assign(text);
}

std::wstring CIpUnitAdapt::Text(uint32_t index) const
{
    const CPackedText* slot = FindText(index);
    return slot != nullptr ? slot->Get() : std::wstring();
}

bool CIpUnitAdapt::SetText(uint32_t index, const std::wstring& text)
{
    // Writes straight into the store, with none of SetParam's checks, sending or callbacks.
    return StoreText(index, text);
}

bool CIpUnitAdapt::IsPresent(uint32_t index) const
{
    return EntryGroup(index) != nullptr && (State(index) & STATE_PRESENT);
}

void CIpUnitAdapt::SetPresent(uint32_t index, bool present)
{
    if (EntryGroup(index) != nullptr)
        SetState(index, STATE_PRESENT, present);
}

uint32_t CIpUnitAdapt::OfferedWord(uint32_t index, uint32_t item) const
{
    const PARAM_GROUP* grp = EntryGroup(index);
    if (grp == nullptr || grp->enumWords == 0 || item >= grp->enumCount)
        return m_Offered.Count();
    // Each entry of a list group owns enumWords consecutive words from enumBase: enumBase 8,
    // enumWords 2, channel 3 and item 70 give word 8 + 6 + 1 = 15. Non-list entries and items at
    // or past enumCount get Count().
    return grp->enumBase + (index - grp->first) * grp->enumWords + item / 64;
}

bool CIpUnitAdapt::IsOffered(uint32_t index, uint32_t item) const
{
    const uint32_t w = OfferedWord(index, item);
    const uint64_t* word = w < m_Offered.Count() ? m_Offered.Find(w) : nullptr;
    return word != nullptr && ((*word >> (item % 64)) & 1u);
}

void CIpUnitAdapt::SetOffered(uint32_t index, uint32_t item, bool offered)
{
    const uint32_t w = OfferedWord(index, item);
    if (w < m_Offered.Count())
        SetOfferedBits(w, uint64_t{1} << (item % 64), offered);
}

bool CIpUnitAdapt::SetOfferedBits(uint32_t w, uint64_t mask, bool offered)
{
    // Same pattern as SetState: withdrawing from a missing word needs no page, offering makes one.
    uint64_t* word = m_Offered.Find(w);
    if (word == nullptr) {
        if (!offered)
            return true;
        word = m_Offered.Make(w, [](uint32_t, uint64_t*, uint32_t) {});
        if (word == nullptr)
            return false;
    }
    if (offered)
        *word |= mask;
    else
        *word &= ~mask;
    return true;
}

void CIpUnitAdapt::SetAllOffered(uint32_t index, bool offered)
{
    // A word at a time: capability rules offer or withdraw whole lists of every entry.
    const PARAM_GROUP* grp = EntryGroup(index);
    if (grp == nullptr || grp->enumWords == 0 || grp->enumCount == 0)
        return;
    const uint32_t first = grp->enumBase + (index - grp->first) * grp->enumWords;
    for (uint32_t k = 0; k * 64 < grp->enumCount; ++k) {
        const uint32_t items = grp->enumCount - k * 64;
        // Masks cover only real items: with enumCount 70 the first word gets all 64 bits and the
        // second (1 << 6) - 1, so bits past the list are never touched.
        const uint64_t mask = items >= 64 ? ~uint64_t{0} : (uint64_t{1} << items) - 1;
        // Stops at the first word that cannot be allocated, leaving earlier words already changed.
        if (!SetOfferedBits(first + k, mask, offered))
            return;
    }
}

void CIpUnitAdapt::SetBlockId(uint32_t index, uint32_t blockId)
{
    if (EntryGroup(index) == nullptr)
        return;
    // Id 0 means unblocked and removes both the map entry and the state bit.
    if (blockId == 0) {
        m_BlockIds.erase(index);
        SetState(index, STATE_BLOCKED, false);
        return;
    }
    try {
        m_BlockIds[index] = blockId;
    } catch (const std::bad_alloc&) {
        return;
    }
    // The map entry is undone when the state bit cannot be stored, so the bit and the map stay in
    // step.
    if (!SetState(index, STATE_BLOCKED, true))
        m_BlockIds.erase(index);
}

bool CIpUnitAdapt::SetUsableRange(uint32_t index, float usableMin, float usableMax)
{
    PARAM_DEF def;
    // Compares against the effective range, so setting the current range again reports false.
    if (GetParamDef(index, &def) != PR_DONE)
        return false;
    if (def.usableMin == usableMin && def.usableMax == usableMax)
        return false;
    const PARAM_DEF& base = m_pLayout->GroupOf(index).def;
    // A range equal to the group's own is kept as no override at all, freeing the map entry and
    // the bit.
    if (base.usableMin == usableMin && base.usableMax == usableMax) {
        m_Ranges.erase(index);
        SetState(index, STATE_RANGE, false);
        return true;
    }
    try {
        m_Ranges[index] = {usableMin, usableMax};
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!SetState(index, STATE_RANGE, true)) {
        m_Ranges.erase(index);
        return false;
    }
    return true;
}

void CIpUnitAdapt::ApplyEntryLimits(uint32_t index, PARAM_DEF& def) const
{
    // Limits replace min, max and default together, only while the LIMITS bit is on.
    if (!(State(index) & STATE_LIMITS))
        return;
    auto it = m_Limits.find(index);
    if (it == m_Limits.end())
        return;
    def.min = it->second.min;
    def.max = it->second.max;
    def.def = it->second.def;
}

bool CIpUnitAdapt::SetEntryLimits(uint32_t index, float min, float max, float def)
{
    const PARAM_GROUP* grp = EntryGroup(index);
    if (grp == nullptr)
        return false;
    PARAM_DEF now = grp->def;
    ApplyEntryLimits(index, now);
    // Returns false when the effective limits already match, true when they change.
    if (now.min == min && now.max == max && now.def == def)
        return false;
    // Limits equal to the group's own drop the override instead of storing a copy.
    if (grp->def.min == min && grp->def.max == max && grp->def.def == def) {
        m_Limits.erase(index);
        SetState(index, STATE_LIMITS, false);
        return true;
    }
    try {
        m_Limits[index] = {min, max, def};
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!SetState(index, STATE_LIMITS, true)) {
        m_Limits.erase(index);
        return false;
    }
    return true;
}

bool CIpUnitAdapt::SetOwnLabels(uint32_t index, std::vector<std::wstring> labels)
{
    const PARAM_GROUP* grp =
        m_pLayout != nullptr && index < m_pLayout->Count() ? &m_pLayout->GroupOf(index) : nullptr;
    // Only groups flagged ownLabels accept per-entry labels; a second call replaces the earlier
    // list.
    if (grp == nullptr || !grp->ownLabels)
        return false;
    try {
        m_OwnLabels[index] = std::move(labels);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

std::wstring* CIpUnitAdapt::OwnLabel(uint32_t index, uint32_t item)
{
    auto it = m_OwnLabels.find(index);
    if (it == m_OwnLabels.end() || item >= it->second.size())
        return nullptr;
    // The pointer stays valid only until this entry's list is replaced or the table is released.
    return &it->second[item];
}

uint32_t CIpUnitAdapt::OwnLabelCount(uint32_t index) const
{
    auto it = m_OwnLabels.find(index);
    return it == m_OwnLabels.end() ? 0 : static_cast<uint32_t>(it->second.size());
}

size_t CIpUnitAdapt::MemoryBytes() const
{
    // Hash nodes are counted as key, value and two pointers each.
    size_t bytes =
        m_Values.MemoryBytes() + m_State.MemoryBytes() + m_Texts.MemoryBytes() + m_Offered.MemoryBytes();
    // An estimate: the stores report their own bytes, made text slots add their heap, and hash
    // maps are costed by formula below.
    m_Texts.ForEachMade([&](uint32_t, const CPackedText& text) { bytes += text.HeapBytes(); });
    bytes += m_BlockIds.size() * (2 * sizeof(uint32_t) + 2 * sizeof(void*)) +
             m_BlockIds.bucket_count() * sizeof(void*);
    // A range node counts its key plus the two bounds, each taken as the size of a uint32_t.
    bytes += m_Ranges.size() * (3 * sizeof(uint32_t) + 2 * sizeof(void*)) +
             m_Ranges.bucket_count() * sizeof(void*);
    bytes += m_Limits.size() * (sizeof(uint32_t) + sizeof(ENTRY_LIMITS) + 2 * sizeof(void*)) +
             m_Limits.bucket_count() * sizeof(void*);
    for (const auto& [index, labels] : m_OwnLabels) {
        bytes +=
            sizeof(index) + sizeof(labels) + 2 * sizeof(void*) + labels.capacity() * sizeof(std::wstring);
        for (const std::wstring& label : labels)
            if (label.capacity() > 3)  // beyond the short-string buffer
                bytes += (label.capacity() + 1) * sizeof(wchar_t);
    }
    // Bucket arrays are counted once per map, one pointer per bucket.
    bytes += m_OwnLabels.bucket_count() * sizeof(void*);
    return bytes;
}
