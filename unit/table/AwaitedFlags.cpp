/*
 * Stores the flags in 64-bit words, index / 64 choosing the word and index % 64 the bit; m_nSet
 * changes only when a flag actually flips, so setting a set flag or clearing a clear one leaves
 * Remaining() as is.
 */
#include "unit/table/AwaitedFlags.h"

#include <new>

bool CAwaitedFlags::Reset(uint32_t count)
{
    Free();
    try {
        // Rounds up: 65 flags take (65 + 63) / 64 = 2 words, and widening to size_t first keeps
        // count + 63 from wrapping.
        m_vBits.assign((size_t{count} + 63) / 64, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_nSize = count;
    return true;
}

void CAwaitedFlags::Free()
{
    std::vector<uint64_t>().swap(m_vBits);
    m_nSize = 0;
    m_nSet = 0;
}

void CAwaitedFlags::Set(uint32_t index)
{
    if (index >= m_nSize)
        return;
    uint64_t& word = m_vBits[index / 64];
    const uint64_t bit = uint64_t{1} << (index % 64);
    if (!(word & bit)) {
        word |= bit;
        ++m_nSet;
    }
}

bool CAwaitedFlags::Clear(uint32_t index)
{
    if (index >= m_nSize)
        return false;
    uint64_t& word = m_vBits[index / 64];
    const uint64_t bit = uint64_t{1} << (index % 64);
    if (!(word & bit))
        return false;
    word &= ~bit;
    --m_nSet;
    return true;
}

bool CAwaitedFlags::IsSet(uint32_t index) const
{
    return index < m_nSize && ((m_vBits[index / 64] >> (index % 64)) & 1u);
}
