#include "unit/table/IpUnitAdapt.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "shared/ParamEngine.h"

namespace {

bool IsNumeric(uint32_t kind)
{
    return kind != PARAM_KIND_TEXT;
}

}  // namespace

CIpUnitAdapt::~CIpUnitAdapt()
{
    ReleaseTable();
}

bool CIpUnitAdapt::Initialize()
{
    ReleaseTable();
    if (!InitParamInfo() || m_pLayout == nullptr) {
        ReleaseTable();
        return false;
    }
    const CParamLayout& layout = *m_pLayout;
    try {
        m_vValues.resize(layout.Count());
        m_vTexts.resize(layout.TextSlots());
        m_vOffered.assign(layout.EnumWords(), 0);
        for (uint32_t g = 0; g < layout.GroupCount(); ++g) {
            const PARAM_GROUP& grp = layout.Group(g);
            if (grp.def.kind == PARAM_KIND_TEXT) {
                std::fill_n(m_vValues.begin() + grp.first, grp.count, 0.0f);
                // The initial text depends on the id only: ask once per id.
                std::wstring text;
                DefaultString(grp.def.id, &text);
                if (!text.empty())
                    for (uint32_t c = 0; c < grp.count; ++c)
                        if (!m_vTexts[grp.textBase + c].Assign(text))
                            throw std::bad_alloc();
            } else {
                std::fill_n(m_vValues.begin() + grp.first, grp.count, grp.def.def);
            }
        }
        // Last: a non-empty state array marks the table as built.
        m_vState.assign(layout.Count(), 0);
    } catch (const std::bad_alloc&) {
        ReleaseTable();
        return false;
    }
    return true;
}

void CIpUnitAdapt::ReleaseTable()
{
    // Swapped with empties so that the memory is given back.
    std::vector<uint8_t>().swap(m_vState);
    std::vector<float>().swap(m_vValues);
    std::vector<CPackedText>().swap(m_vTexts);
    std::vector<uint64_t>().swap(m_vOffered);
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
    return *index < m_pLayout->Count() ? PR_DONE : PR_NOT_FOUND;
}

PARAM_RESULT CIpUnitAdapt::GetParamDef(uint32_t index, PARAM_DEF* def)
{
    const PARAM_GROUP* grp = EntryGroup(index);
    if (def == nullptr || grp == nullptr)
        return PR_BAD_INDEX;
    *def = grp->def;
    def->channel = index - grp->first;
    ApplyEntryLimits(index, *def);
    if (m_vState[index] & STATE_RANGE) {
        auto it = m_Ranges.find(index);
        if (it != m_Ranges.end()) {
            def->usableMin = it->second.first;
            def->usableMax = it->second.second;
        }
    }
    if (grp->ownLabels) {
        auto it = m_OwnLabels.find(index);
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
    if (grp->def.flags & PARAM_FLAG_UNAVAILABLE)
        return PR_NOT_AVAILABLE;
    if (grp->def.kind == PARAM_KIND_TEXT) {
        if (text == nullptr)
            return PR_BAD_INDEX;
        if (!TextSlot(index)->GetInto(text))
            return PR_BAD_INDEX;
    } else {
        if (value == nullptr)
            return PR_BAD_INDEX;
        *value = m_vValues[index];
    }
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
    if (dependent)
        SetSlaveParam(index, value, text, force, blockId);
    if (grp->def.flags & PARAM_FLAG_READONLY)
        return PR_NOT_SETTABLE;
    PARAM_RESULT r = CheckCaps(index, value, blockId);
    if (r == PR_UNCHANGED || r > PR_OUTSIDE_USABLE)
        return r;

    float& stored = m_vValues[index];
    const float previous = kind == PARAM_KIND_TEXT ? 0.0f : stored;
    if (kind == PARAM_KIND_TEXT) {
        CPackedText* slot = TextSlot(index);
        const PARAM_RESULT t = ParamEngine::StoreText(
            kNetworkParamRules, text, force, [&](const std::wstring& t) { return slot->Equals(t); },
            [&](const std::wstring& t) { return slot->Assign(t); });
        if (t != PR_DONE)
            return t;
    } else {
        if (ParamEngine::StoreNumber(kNetworkParamRules, grp->def, stored, value, forceNumeric) ==
            PR_UNCHANGED)
            return PR_UNCHANGED;
        UpdParamLim(index);
    }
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
    const uint8_t state = m_vState[index];
    if (!(state & STATE_PRESENT))
        return PR_NOT_PRESENT;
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
    if (kind != PARAM_KIND_INT && kind != PARAM_KIND_REAL && kind != PARAM_KIND_ONOFF)
        return PR_DONE;
    PARAM_DEF def = grp->def;
    ApplyEntryLimits(index, def);
    if (m_vState[index] & STATE_RANGE) {
        auto it = m_Ranges.find(index);
        if (it != m_Ranges.end()) {
            def.usableMin = it->second.first;
            def.usableMax = it->second.second;
        }
    }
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
    return current != blockId;
}

uint32_t CIpUnitAdapt::GetParamBlock(uint32_t index)
{
    if (EntryGroup(index) == nullptr || !(m_vState[index] & STATE_BLOCKED))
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

void CIpUnitAdapt::SetValue(uint32_t index, float value)
{
    const PARAM_GROUP* grp = EntryGroup(index);
    if (grp != nullptr && grp->def.kind != PARAM_KIND_TEXT)
        m_vValues[index] = value;
}

CPackedText* CIpUnitAdapt::TextSlot(uint32_t index)
{
    const PARAM_GROUP* grp = EntryGroup(index);
    if (grp == nullptr || grp->def.kind != PARAM_KIND_TEXT)
        return nullptr;
    return &m_vTexts[grp->textBase + (index - grp->first)];
}

const CPackedText* CIpUnitAdapt::TextSlot(uint32_t index) const
{
    return const_cast<CIpUnitAdapt*>(this)->TextSlot(index);
}

std::wstring CIpUnitAdapt::Text(uint32_t index) const
{
    const CPackedText* slot = TextSlot(index);
    return slot != nullptr ? slot->Get() : std::wstring();
}

bool CIpUnitAdapt::SetText(uint32_t index, const std::wstring& text)
{
    CPackedText* slot = TextSlot(index);
    return slot != nullptr && slot->Assign(text);
}

bool CIpUnitAdapt::IsPresent(uint32_t index) const
{
    return EntryGroup(index) != nullptr && (m_vState[index] & STATE_PRESENT);
}

void CIpUnitAdapt::SetPresent(uint32_t index, bool present)
{
    if (EntryGroup(index) == nullptr)
        return;
    if (present)
        m_vState[index] |= STATE_PRESENT;
    else
        m_vState[index] &= static_cast<uint8_t>(~STATE_PRESENT);
}

uint64_t* CIpUnitAdapt::OfferedWords(uint32_t index)
{
    const PARAM_GROUP* grp = EntryGroup(index);
    if (grp == nullptr || grp->enumWords == 0)
        return nullptr;
    return &m_vOffered[grp->enumBase + (index - grp->first) * grp->enumWords];
}

const uint64_t* CIpUnitAdapt::OfferedWords(uint32_t index) const
{
    return const_cast<CIpUnitAdapt*>(this)->OfferedWords(index);
}

bool CIpUnitAdapt::IsOffered(uint32_t index, uint32_t item) const
{
    const uint64_t* words = OfferedWords(index);
    if (words == nullptr || item >= m_pLayout->GroupOf(index).enumCount)
        return false;
    return (words[item / 64] >> (item % 64)) & 1u;
}

void CIpUnitAdapt::SetOffered(uint32_t index, uint32_t item, bool offered)
{
    uint64_t* words = OfferedWords(index);
    if (words == nullptr || item >= m_pLayout->GroupOf(index).enumCount)
        return;
    const uint64_t bit = uint64_t{1} << (item % 64);
    if (offered)
        words[item / 64] |= bit;
    else
        words[item / 64] &= ~bit;
}

void CIpUnitAdapt::SetAllOffered(uint32_t index, bool offered)
{
    const uint32_t count = EntryGroup(index) != nullptr ? m_pLayout->GroupOf(index).enumCount : 0;
    for (uint32_t item = 0; item < count; ++item)
        SetOffered(index, item, offered);
}

void CIpUnitAdapt::SetBlockId(uint32_t index, uint32_t blockId)
{
    if (EntryGroup(index) == nullptr)
        return;
    if (blockId == 0) {
        m_BlockIds.erase(index);
        m_vState[index] &= static_cast<uint8_t>(~STATE_BLOCKED);
        return;
    }
    try {
        m_BlockIds[index] = blockId;
    } catch (const std::bad_alloc&) {
        return;
    }
    m_vState[index] |= STATE_BLOCKED;
}

bool CIpUnitAdapt::SetUsableRange(uint32_t index, float usableMin, float usableMax)
{
    PARAM_DEF def;
    if (GetParamDef(index, &def) != PR_DONE)
        return false;
    if (def.usableMin == usableMin && def.usableMax == usableMax)
        return false;
    const PARAM_DEF& base = m_pLayout->GroupOf(index).def;
    if (base.usableMin == usableMin && base.usableMax == usableMax) {
        m_Ranges.erase(index);
        m_vState[index] &= static_cast<uint8_t>(~STATE_RANGE);
        return true;
    }
    try {
        m_Ranges[index] = {usableMin, usableMax};
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_vState[index] |= STATE_RANGE;
    return true;
}

void CIpUnitAdapt::ApplyEntryLimits(uint32_t index, PARAM_DEF& def) const
{
    if (!(m_vState[index] & STATE_LIMITS))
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
    if (now.min == min && now.max == max && now.def == def)
        return false;
    if (grp->def.min == min && grp->def.max == max && grp->def.def == def) {
        m_Limits.erase(index);
        m_vState[index] &= static_cast<uint8_t>(~STATE_LIMITS);
        return true;
    }
    try {
        m_Limits[index] = {min, max, def};
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_vState[index] |= STATE_LIMITS;
    return true;
}

bool CIpUnitAdapt::SetOwnLabels(uint32_t index, std::vector<std::wstring> labels)
{
    const PARAM_GROUP* grp =
        m_pLayout != nullptr && index < m_pLayout->Count() ? &m_pLayout->GroupOf(index) : nullptr;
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
    size_t bytes = m_vValues.capacity() * sizeof(float) + m_vState.capacity() +
                   m_vTexts.capacity() * sizeof(CPackedText) + m_vOffered.capacity() * sizeof(uint64_t);
    for (const CPackedText& text : m_vTexts)
        bytes += text.HeapBytes();
    bytes += m_BlockIds.size() * (2 * sizeof(uint32_t) + 2 * sizeof(void*)) +
             m_BlockIds.bucket_count() * sizeof(void*);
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
    bytes += m_OwnLabels.bucket_count() * sizeof(void*);
    return bytes;
}
