/*
 * Copies bytes into and out of the fixed array with wraparound. Equal read and write positions
 * mean either empty or full, so m_bFull tells the two apart.
 */
#include "bridge/stream/CRingBuffer.h"

#include <algorithm>
#include <cstring>

int CRingBuffer::write(const uint8_t* pBytes, uint32_t nCount)
{
    if (m_bFull)
        return kRingFull;
    if (nCount > Free())
        return kNoRoom;
    if (nCount == 0)
        return kWritten;
    // The copy is split at the array's end. Write position 65000 and 1000 bytes give 536 bytes at
    // the end and 464 at the start.
    const uint32_t nFirst = std::min(nCount, kCapacity - m_nWritePos);
    std::memcpy(m_aBuffer.data() + m_nWritePos, pBytes, nFirst);
    std::memcpy(m_aBuffer.data(), pBytes + nFirst, nCount - nFirst);
    m_nWritePos = (m_nWritePos + nCount) & (kCapacity - 1);
    // Positions meet after a write only when it took exactly the free room, which fills the whole
    // ring.
    m_bFull = m_nWritePos == m_nReadPos;
    return kWritten;
}

std::vector<uint8_t> CRingBuffer::peekAll() const
{
    const uint32_t nCount = Count();
    std::vector<uint8_t> v(nCount);
    const uint32_t nFirst = std::min(nCount, kCapacity - m_nReadPos);
    std::memcpy(v.data(), m_aBuffer.data() + m_nReadPos, nFirst);
    std::memcpy(v.data() + nFirst, m_aBuffer.data(), nCount - nFirst);
    return v;
}

void CRingBuffer::Release(uint32_t nCount)
{
    // Clamped, so releasing more than is held just empties the ring.
    nCount = std::min(nCount, Count());
    if (nCount == 0)
        return;
    m_nReadPos = (m_nReadPos + nCount) & (kCapacity - 1);
    // Any release leaves room, so the ring is no longer full.
    m_bFull = false;
}
