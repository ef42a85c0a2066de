/*
 * Keeps the storage behind plain group and channel-format records: each setter first takes
 * ownership of the new block, then points the record's name, elements or roles at it, so a record
 * names only what its holder owns. Custom formats sit after the predefined ones in one array, with
 * their role arrays held at the same index.
 */
#include "app/profile/model/ProfileRecords.h"

#include <new>
#include <utility>

#include "app/profile/VlSpeakerRoles.h"

CGroupSlot& CGroupSlot::operator=(CGroupSlot&& other) noexcept
{
    m_pName = std::move(other.m_pName);
    m_pElems = std::move(other.m_pElems);
    // Moving a unique_ptr keeps its target's address, so the copied record's name and element
    // pointers stay valid; the source record is then emptied.
    m_Def = other.m_Def;
    other.m_Def = GROUP_DEF{};
    return *this;
}

bool CGroupSlot::SetName(const std::wstring& name) noexcept
{
    try {
        if (!m_pName)
            m_pName = std::make_unique<std::wstring>();
        *m_pName = name;
    } catch (...) {
        return false;
    }
    m_Def.name = m_pName.get();
    return true;
}

void CGroupSlot::SetElems(std::unique_ptr<GROUP_ELEM[]> pElems, uint32_t n)
{
    m_pElems = std::move(pElems);
    m_Def.elems = m_pElems.get();
    m_Def.numElems = m_pElems ? n : 0;
}

void CGroupSlot::Clear()
{
    m_Def = GROUP_DEF{};
    m_pElems.reset();
    m_pName.reset();
}

CFormatList::CFormatList()
{
    for (uint32_t i = 0; i < PRE_CHAN_FRM_COUNT; ++i)
        m_aFormats[i] = pPreChanFrm[i];
    m_nCount = PRE_CHAN_FRM_COUNT;
}

bool CFormatList::Append(uint32_t code, const std::wstring& name, uint32_t chans,
                         std::unique_ptr<CHAN_ROLE[]> pRoles)
{
    if (m_nCount >= FORMAT_MAX)
        return false;
    CHAN_FRM& f = m_aFormats[m_nCount];
    try {
        f.name = name;
    } catch (...) {
        return false;
    }
    f.code = code;
    f.chans = chans;
    // The count rises last, so a failed name copy leaves no half-made entry; predefined entries
    // own no role rows.
    m_apRoles[m_nCount] = std::move(pRoles);
    f.roles = m_apRoles[m_nCount].get();
    ++m_nCount;
    return true;
}

void CFormatList::SetRoles(uint32_t i, uint32_t chans, std::unique_ptr<CHAN_ROLE[]> pRoles)
{
    if (i < PRE_CHAN_FRM_COUNT || i >= m_nCount)
        return;
    m_apRoles[i] = std::move(pRoles);
    m_aFormats[i].roles = m_apRoles[i].get();
    m_aFormats[i].chans = chans;
}

void CFormatList::Erase(uint32_t i)
{
    if (i < PRE_CHAN_FRM_COUNT || i >= m_nCount)
        return;
    for (; i + 1 < m_nCount; ++i) {
        // Role arrays move with their records, so each moved roles pointer stays matched to its
        // owner; erasing index i of n moves i+1 to n-1 up one and clears slot n-1.
        m_aFormats[i] = std::move(m_aFormats[i + 1]);
        m_apRoles[i] = std::move(m_apRoles[i + 1]);
    }
    --m_nCount;
    m_aFormats[m_nCount] = CHAN_FRM{};
    m_apRoles[m_nCount].reset();
}

void CFormatList::DropCustom()
{
    for (uint32_t i = PRE_CHAN_FRM_COUNT; i < m_nCount; ++i) {
        m_aFormats[i] = CHAN_FRM{};
        m_apRoles[i].reset();
    }
    m_nCount = PRE_CHAN_FRM_COUNT;
}
