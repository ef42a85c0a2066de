#pragma once
// The owners behind the profile's group and format records. The records keep the layout the
// groups interface and the profile file read (plain name, element and role pointers); these
// holders own what the pointers name, so a record's storage dies with its holder.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "shared/VlProfile.h"

// One group record with its name and elements: Def().name and Def().elems always view what the
// slot owns. Def() keeps its address for the slot's life (the group list points at it); a move
// carries the record and its storage and leaves the source a free record.
class CGroupSlot {
public:
    CGroupSlot() = default;
    CGroupSlot(const CGroupSlot&) = delete;
    CGroupSlot& operator=(const CGroupSlot&) = delete;
    CGroupSlot& operator=(CGroupSlot&& other) noexcept;

    GROUP_DEF& Def() { return m_Def; }
    const GROUP_DEF& Def() const { return m_Def; }
    // False when memory ran out; the old name stays.
    bool SetName(const std::wstring& name) noexcept;
    // The elements become pElems (n of them; null when n is 0); the old ones go.
    void SetElems(std::unique_ptr<GROUP_ELEM[]> pElems, uint32_t n);
    // Back to a free record.
    void Clear();

private:
    std::unique_ptr<std::wstring> m_pName;
    std::unique_ptr<GROUP_ELEM[]> m_pElems;
    GROUP_DEF m_Def;
};

// The channel formats in one array, as GetFormats hands them out: the predefined ones first,
// then the custom ones, whose role rows the list owns beside the records.
class CFormatList {
public:
    // The predefined formats.
    CFormatList();

    uint32_t Count() const { return m_nCount; }
    const CHAN_FRM* Data() const { return m_aFormats.data(); }
    CHAN_FRM& operator[](uint32_t i) { return m_aFormats[i]; }
    const CHAN_FRM& operator[](uint32_t i) const { return m_aFormats[i]; }

    // Appends a custom format; false when the list is full or memory ran out.
    bool Append(uint32_t code, const std::wstring& name, uint32_t chans, std::unique_ptr<CHAN_ROLE[]> pRoles);
    // A custom format's roles become pRoles (chans of them); the old rows go.
    void SetRoles(uint32_t i, uint32_t chans, std::unique_ptr<CHAN_ROLE[]> pRoles);
    // Takes a custom format out; the later ones move up.
    void Erase(uint32_t i);
    // Back to the predefined formats.
    void DropCustom();

private:
    uint32_t m_nCount = 0;
    std::array<std::unique_ptr<CHAN_ROLE[]>, FORMAT_MAX> m_apRoles{};  // a custom format's rows
    std::array<CHAN_FRM, FORMAT_MAX> m_aFormats{};
};
