#pragma once
// The shape of a family's flat parameter table: which id sits at which flat index, with its
// definition. Built once per process from the family's prototype tables and shared read-only by
// every unit of the family; a unit keeps only its own values, texts and capability state.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "shared/IVlParams.h"

// First flat index of one parameter id.
struct PARAM_FST_PROTO {
    uint32_t id;
    uint32_t first;
};

// One parameter id with all its instances at consecutive flat indices.
struct PARAM_GROUP {
    PARAM_DEF def;  // the definition shared by all instances; channel 0
    PARAM_SET_CAT cat;
    uint32_t source;     // where the definition came from (family-specific)
    uint32_t first;      // flat index of instance 0
    uint32_t count;      // instances
    uint32_t textBase;   // text kind: text slot of instance 0
    uint32_t enumCount;  // enumeration kind: offered-index flags per instance, (int)(max + 1)
    uint32_t enumBase;   // enumeration kind: first flag word of instance 0
    uint32_t enumWords;  // enumeration kind: 64-bit flag words per instance
    bool ownLabels;      // every instance keeps a per-unit copy of its labels
};

class CParamLayout {
public:
    // Appends one id with its instances after the ids added before. False for no instances,
    // an id added before, or more than 65535 ids.
    bool AddGroup(const PARAM_DEF& def, uint32_t count, PARAM_SET_CAT cat, uint32_t source, bool ownLabels);
    // Builds the lookups; call once after the last AddGroup.
    bool Finish();

    uint32_t Count() const { return m_nCount; }
    uint32_t TextSlots() const { return m_nTextSlots; }
    uint32_t EnumWords() const { return m_nEnumWords; }
    uint32_t GroupCount() const { return static_cast<uint32_t>(m_vGroups.size()); }
    const PARAM_GROUP& Group(uint32_t g) const { return m_vGroups[g]; }
    // index < Count()
    const PARAM_GROUP& GroupOf(uint32_t index) const { return m_vGroups[m_vGroupOf[index]]; }
    const PARAM_GROUP* FindGroup(uint32_t id) const;
    // Flat index of (id, channel), or Count() when the id or the instance does not exist.
    uint32_t Find(uint32_t id, uint32_t channel) const;
    const std::vector<PARAM_FST_PROTO>& FirstIndices() const { return m_vFirst; }
    size_t MemoryBytes() const;

private:
    size_t IdSlot(uint32_t id) const;

    uint32_t m_nCount = 0;
    uint32_t m_nSlotShift = 28;
    uint32_t m_nTextSlots = 0;
    uint32_t m_nEnumWords = 0;
    std::vector<PARAM_GROUP> m_vGroups;
    std::vector<PARAM_FST_PROTO> m_vFirst;  // table order
    std::vector<uint16_t> m_vIdSlots;       // open addressing by id: group + 1, 0 empty
    std::vector<uint16_t> m_vGroupOf;       // per flat index: its group
};
