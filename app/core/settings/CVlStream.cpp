/*
 * Implements the fixed-size memory stream over either its own buffer or a window onto shared
 * bytes. Each constructor sets the size only after the bytes are in place, so a failed allocation
 * leaves size 0 and Read, Write and Seek then report not ready. Reads and writes copy only the
 * bytes between the position and the size, then advance the position. TakeBytes hands out the
 * bytes and resets the stream to empty.
 */
#include "app/core/settings/CVlStream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

CVlStream::CVlStream(uint32_t nSize)
{
    try {
        m_vBuffer.resize(nSize);
    } catch (...) {
        // Returning here skips setting m_nSize, so the stream stays at size 0 rather than claiming
        // bytes it lacks.
        return;
    }
    m_nSize = nSize;
}

CVlStream::CVlStream(const void* pData, uint32_t nSize)
{
    try {
        // Copied in one pass: the file's bytes are not zeroed first.
        if (pData) {
            const auto* p = static_cast<const unsigned char*>(pData);
            m_vBuffer.assign(p, p + nSize);
        } else {
            m_vBuffer.resize(nSize);
        }
    } catch (...) {
        return;
    }
    m_nSize = nSize;
    m_nPosition = m_nSize;
}

CVlStream::CVlStream(std::vector<unsigned char>&& vBytes)
{
    if (vBytes.size() > 0xFFFFFFFFu)
        return;
    m_vBuffer = std::move(vBytes);
    m_nSize = static_cast<uint32_t>(m_vBuffer.size());
}

CVlStream::CVlStream(std::shared_ptr<const std::vector<unsigned char>> pShared, uint32_t nStart,
                     uint32_t nSize)
{
    // Checking nStart first keeps the subtraction from wrapping, and comparing against size minus
    // start avoids overflowing nStart + nSize.
    if (!pShared || nStart > pShared->size() || nSize > pShared->size() - nStart)
        return;
    m_pShared = std::move(pShared);
    m_nStart = nStart;
    m_nSize = nSize;
}

CVlStream::~CVlStream()
{
    m_nSize = 0;
    m_nPosition = 0;
}

std::vector<unsigned char> CVlStream::TakeBytes()
{
    std::vector<unsigned char> v;
    // Shared bytes belong to other windows too, so they are copied out; an owned buffer is moved
    // instead.
    if (m_pShared)
        v.assign(Bytes(), Bytes() + m_nSize);
    else
        v = std::move(m_vBuffer);
    // A moved-from vector is only valid, not known empty, so it is cleared.
    m_vBuffer.clear();
    m_pShared.reset();
    m_nStart = 0;
    m_nSize = 0;
    m_nPosition = 0;
    return v;
}

tVlResult CVlStream::Write(const void* pData, uint32_t nCount, uint32_t* pWritten)
{
    if (!pData)
        return VL_E_POINTER;
    if (m_nSize == 0 || m_pShared)
        return VL_E_NOTREADY;
    // Size 10, position 8, 5 bytes copies 2, leaves position 10 and reports not ready; past the
    // end nothing is copied.
    const uint32_t nCopy = std::min(nCount, Available());
    if (nCopy > 0)
        std::memmove(m_vBuffer.data() + m_nPosition, pData, nCopy);
    m_nPosition += nCopy;
    if (pWritten)
        *pWritten = nCopy;
    return nCopy == nCount ? VL_OK : VL_E_NOTREADY;
}

tVlResult CVlStream::Read(void* pBuffer, uint32_t nCount, uint32_t* pRead)
{
    if (!pBuffer)
        return VL_E_POINTER;
    if (m_nSize == 0)
        return VL_E_NOTREADY;
    const uint32_t nCopy = std::min(nCount, Available());
    if (nCopy > 0)
        std::memmove(pBuffer, Bytes() + m_nPosition, nCopy);
    m_nPosition += nCopy;
    if (pRead)
        *pRead = nCopy;
    return VL_OK;
}

tVlResult CVlStream::Seek(int32_t nOffset, uint32_t nOrigin, uint32_t* pNewPosition)
{
    if (m_nSize == 0)
        return VL_E_NOTREADY;
    switch (nOrigin) {
    case SEEK_ORIGIN_SET:
        if (nOffset < 0)
            return VL_E_INVALIDARG;
        m_nPosition = static_cast<uint32_t>(nOffset);
        break;
    case SEEK_ORIGIN_CUR: {
        const int64_t nPos = static_cast<int64_t>(m_nPosition) + nOffset;
        // Position 3 with offset -5 gives 0; position 8 with offset +5 in size 10 gives 10.
        m_nPosition = static_cast<uint32_t>(std::clamp<int64_t>(nPos, 0, m_nSize));
        break;
    }
    case SEEK_ORIGIN_END: {
        if (nOffset > 0)
            return VL_E_INVALIDARG;
        // Size 10: offset 0 gives 9, -3 gives 6, -20 falls below zero and gives 0.
        const int64_t nPos = static_cast<int64_t>(m_nSize) - 1 + nOffset;
        m_nPosition = nPos > 0 ? static_cast<uint32_t>(nPos) : 0;
        break;
    }
    // An unknown origin still reports VL_OK.
    default: break;
    }
    if (pNewPosition)
        *pNewPosition = m_nPosition;
    return VL_OK;
}

tVlResult CVlStream::CopyTo(CVlStream* pDest, uint32_t nCount, uint32_t* pRead, uint32_t* pWritten)
{
    if (!pDest)
        return VL_E_POINTER;
    // Only what can be read needs room: a huge count must not allocate beyond this stream.
    const uint32_t nRoom = std::max<uint32_t>(1, std::min(nCount, Available()));
    // For a count of 1000 with 40 bytes available the buffer is 40 bytes; the floor of 1 avoids a
    // zero-length array.
    std::unique_ptr<unsigned char[]> pTemp(new (std::nothrow) unsigned char[nRoom]);
    if (!pTemp)
        return VL_E_FAIL;
    uint32_t nRead = 0;
    uint32_t nWritten = 0;
    // A size-0 source fails without setting nRead, which stays 0, so nothing is written.
    Read(pTemp.get(), std::min(nCount, nRoom), &nRead);
    if (nRead > 0)
        pDest->Write(pTemp.get(), nRead, &nWritten);
    if (pRead)
        *pRead = nRead;
    if (pWritten)
        *pWritten = nWritten;
    return VL_OK;
}
