/*
 * Builds a layout in two phases. AddGroup appends groups at consecutive flat indices and hands out
 * text slots and enumeration flag words. Finish then fills the per-index group table and an
 * open-addressed id hash. Until Finish runs, FindGroup scans the group list, and AddGroup's
 * duplicate check relies on that scan.
 */
#include "unit/table/ParamLayout.h"

#include <algorithm>
#include <new>

bool CParamLayout::AddGroup(const PARAM_DEF& def, uint32_t count, PARAM_SET_CAT cat, uint32_t source,
                            bool ownLabels)
{
    // Group numbers are kept as uint16_t and the hash stores group + 1, hence the 65535 cap. The
    // last test rejects a count that would overflow the flat index.
    if (count == 0 || m_vGroups.size() >= 0xFFFF || FindGroup(def.id) != nullptr ||
        count > 0xFFFFFFFFu - m_nCount)
        return false;
    PARAM_GROUP g{};
    g.def = def;
    g.def.channel = 0;
    g.cat = cat;
    g.source = source;
    g.first = m_nCount;
    g.count = count;
    g.ownLabels = ownLabels;
    if (def.kind == PARAM_KIND_TEXT) {
        g.textBase = m_nTextSlots;
        m_nTextSlots += count;
    } else if (def.kind == PARAM_KIND_ENUM) {
        // max 7 gives 8 flags in 1 word, and max 64 gives 65 flags in 2 words. A negative max or
        // one of 65535 or more gives no flags and no words.
        const double flags = static_cast<double>(def.max) + 1.0;
        g.enumCount = flags >= 1.0 && flags < 65536.0 ? static_cast<uint32_t>(flags) : 0;
        g.enumWords = (g.enumCount + 63) / 64;
        g.enumBase = m_nEnumWords;
        m_nEnumWords += g.enumWords * count;
    }
    try {
        m_vGroups.push_back(g);
        m_vFirst.push_back({def.id, m_nCount});
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_nCount += count;
    // Lookups of an unfinished layout go by the linear list.
    m_vIdSlots.clear();
    return true;
}

bool CParamLayout::Finish()
{
    // At most half the slots taken, so that a lookup ends after a probe or two.
    uint32_t nBits = 4;
    // Ten groups need 20 slots, so nBits grows to 5 and the hash has 32 slots; there are never
    // fewer than 16.
    while ((size_t{1} << nBits) < 2 * m_vGroups.size())
        ++nBits;
    const size_t nSlots = size_t{1} << nBits;
    m_nSlotShift = 32 - nBits;
    try {
        m_vGroupOf.assign(m_nCount, 0);
        m_vIdSlots.assign(nSlots, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint32_t g = 0; g < m_vGroups.size(); ++g) {
        const PARAM_GROUP& grp = m_vGroups[g];
        std::fill_n(m_vGroupOf.begin() + grp.first, grp.count, static_cast<uint16_t>(g));
        size_t s = IdSlot(grp.def.id);
        // Linear probing wraps with a mask because the slot count is a power of two. It always
        // finds a free slot because at most half the slots are taken.
        while (m_vIdSlots[s] != 0)
            s = (s + 1) & (m_vIdSlots.size() - 1);
        m_vIdSlots[s] = static_cast<uint16_t>(g + 1);
    }
    return true;
}

size_t CParamLayout::IdSlot(uint32_t id) const
{
    // Multiplicative hashing: the top bits of the product mix all bits of the id.
    return static_cast<size_t>((id * 0x9E3779B1u) >> m_nSlotShift);
}

const PARAM_GROUP* CParamLayout::FindGroup(uint32_t id) const
{
    if (m_vIdSlots.empty()) {
        for (const PARAM_GROUP& g : m_vGroups)
            if (g.def.id == id)
                return &g;
        return nullptr;
    }
    // The probe stops at the first empty slot, which Finish guarantees exists.
    for (size_t s = IdSlot(id);; s = (s + 1) & (m_vIdSlots.size() - 1)) {
        const uint16_t g = m_vIdSlots[s];
        if (g == 0)
            return nullptr;
        if (m_vGroups[g - 1u].def.id == id)
            return &m_vGroups[g - 1u];
    }
}

// A channel at or beyond the group's instance count gives Count(), exactly like an unknown id.
uint32_t CParamLayout::Find(uint32_t id, uint32_t channel) const
{
    const PARAM_GROUP* g = FindGroup(id);
    if (g == nullptr || channel >= g->count)
        return m_nCount;
    return g->first + channel;
}

size_t CParamLayout::MemoryBytes() const
{
    return sizeof(*this) + m_vGroups.capacity() * sizeof(PARAM_GROUP) +
           m_vFirst.capacity() * sizeof(PARAM_FST_PROTO) + m_vIdSlots.capacity() * sizeof(uint16_t) +
           m_vGroupOf.capacity() * sizeof(uint16_t);
}
