/*
 * Creates the queue only after its storage is allocated, so every queue has a buffer of its full
 * capacity. Add writes at the count and raises it, GetAt reads only indices below the count, and
 * Reset empties the queue by zeroing the count without clearing any byte.
 */
#include "shared/CDataQueue.h"

#include <new>

CDataQueue* CDataQueue::Create(int nCapacity)
{
    if (nCapacity < 1)
        return nullptr;
    std::unique_ptr<unsigned char[]> pBuffer(new (std::nothrow) unsigned char[nCapacity]);
    if (!pBuffer)
        return nullptr;
    // If this allocation fails, pBuffer still owns the bytes and frees them when it goes out of
    // scope.
    return new (std::nothrow) CDataQueue(std::move(pBuffer), nCapacity);
}

CDataQueue::CDataQueue(std::unique_ptr<unsigned char[]> pBuffer, int nCapacity)
    : m_pBuffer(std::move(pBuffer)), m_nCapacity(nCapacity)
{}

CDataQueue::~CDataQueue() = default;

tVlResult CDataQueue::Add(const unsigned char& byte)
{
    if (m_nCount >= m_nCapacity)
        return VL_E_FAIL;
    m_pBuffer[m_nCount++] = byte;
    return VL_OK;
}

tVlResult CDataQueue::GetCount(int* pCount) const
{
    if (!pCount)
        return VL_E_POINTER;
    *pCount = m_nCount;
    return VL_OK;
}

tVlResult CDataQueue::GetAt(int nIndex, unsigned char* pByte) const
{
    if (!pByte)
        return VL_E_POINTER;
    if (nIndex < 0 || nIndex >= m_nCount)
        return VL_E_INVALIDARG;
    *pByte = m_pBuffer[nIndex];
    return VL_OK;
}

tVlResult CDataQueue::Reset()
{
    m_nCount = 0;
    return VL_OK;
}
