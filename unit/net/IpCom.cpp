/*
 * Implements the network unit object: it owns the outgoing buffer, the parameter facade and the
 * adapter, and forwards received bytes, timer ticks, restore and resync requests to the adapter
 * through its IUnitData view. Outgoing bytes go straight to the application's send function unless
 * StartBuffering calls are open; then TxMsg appends them to a pending vector and sends each full
 * IPCOM_CHUNK_SIZE chunk, and the outermost StopBuffering sends the rest. Nesting is counted, so
 * start and stop calls have to pair up. The adapter receives the facade and this object when it is
 * made, so the facade is built first.
 */
#include "unit/net/IpCom.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "unit/adapter/KALOAdapt.h"
#include "unit/object/IUnitData.h"
#include "unit/object/VlParams.h"

// The send function and the bytes of an open burst. Never more than IPCOM_CHUNK_SIZE bytes
// stay pending between two calls.
class CIpCom::BufferingHelper {
public:
    // Empty until SetSendCallback runs; Send and TxMsg answer VL_E_POINTER until then.
    tVlSendFunc m_fnSend;
    // Open StartBuffering calls; 0 means each TxMsg is sent at once.
    uint32_t m_nNesting = 0;
    std::vector<char> m_vPending;

    tVlResult Send(const char* pBytes, int nCount)
    {
        if (!m_fnSend)
            return VL_E_POINTER;
        // An exception thrown by the application's send function becomes VL_E_FAIL, so none
        // reaches the adapter.
        try {
            return m_fnSend(pBytes, nCount);
        } catch (...) {
            return VL_E_FAIL;
        }
    }

    // Sends whole chunks from the front; with bAll the shorter rest too. Send results are not
    // used: a burst has nobody to report them to.
    void SendChunks(bool bAll)
    {
        const size_t nChunk = static_cast<size_t>(IPCOM_CHUNK_SIZE);
        size_t nSent = 0;
        // With chunk size C and 2.5 C bytes pending, two chunks leave and 0.5 C stays; with bAll a
        // third, short send of 0.5 C follows. Exactly C pending stays put without bAll, because
        // the test is strictly greater.
        while (m_vPending.size() - nSent > nChunk || (bAll && m_vPending.size() > nSent)) {
            const size_t n = std::min(nChunk, m_vPending.size() - nSent);
            Send(m_vPending.data() + nSent, static_cast<int>(n));
            nSent += n;
        }
        // The sent bytes are erased once after the loop, so the kept rest moves only once.
        m_vPending.erase(m_vPending.begin(), m_vPending.begin() + static_cast<std::ptrdiff_t>(nSent));
    }
};

CIpCom::CIpCom(std::wstring devType)
{
    m_pBuffer = std::make_unique<BufferingHelper>();
    // The facade is made before the adapter, because the adapter's constructor is given it; this
    // object is passed as the adapter's link and data callback.
    m_pVlParams = std::make_unique<CVlParams>(this);
    m_pAdapter = std::make_unique<CKALOAdapt>(std::move(devType), this, m_pVlParams.get(), this);
    m_pUnitData = m_pAdapter.get();
    // Always succeeds with the shipped tables; a unit without a table answers 11 everywhere.
    m_pAdapter->Initialize();
    // The adapter is handed to the facade in all three roles only after Initialize has built its
    // table.
    m_pVlParams->SetAdapter(m_pAdapter.get(), m_pAdapter.get(), m_pAdapter.get());
}

CIpCom::~CIpCom()
{
    // The facade goes first and m_pUnitData is cleared before the adapter is deleted, so RxMsg,
    // ProcessTimer, RestoreDefaults and Synchronize find no adapter during teardown.
    m_pVlParams.reset();
    m_pUnitData = nullptr;
    m_pAdapter.reset();
    m_pBuffer.reset();
}

void CIpCom::SetSendCallback(tVlSendFunc fnSend)
{
    m_pBuffer->m_fnSend = std::move(fnSend);
}

void CIpCom::StartBuffering()
{
    ++m_pBuffer->m_nNesting;
}

void CIpCom::StopBuffering()
{
    BufferingHelper& buf = *m_pBuffer;
    // A StopBuffering without a matching start is ignored; an inner one only lowers the count.
    if (buf.m_nNesting == 0)
        return;
    if (--buf.m_nNesting != 0)
        return;
    // The outermost stop sends everything left, a last part shorter than a chunk included.
    buf.SendChunks(true);
    // An idle unit keeps no burst-sized buffer.
    std::vector<char>().swap(buf.m_vPending);
}

tVlResult CIpCom::TxMsg(const char* pBytes, int nCount)
{
    BufferingHelper& buf = *m_pBuffer;
    // Checked before the arguments: without a send function even a buffered burst is refused
    // rather than queued.
    if (!buf.m_fnSend)
        return VL_E_POINTER;
    // A null pointer with a count of 0 is accepted and sends or queues nothing.
    if (nCount < 0 || (!pBytes && nCount > 0))
        return VL_E_INVALIDARG;
    if (buf.m_nNesting == 0)
        return buf.Send(pBytes, nCount);
    try {
        buf.m_vPending.insert(buf.m_vPending.end(), pBytes, pBytes + nCount);
    } catch (...) {
        return VL_E_FAIL;
    }
    // Full chunks leave right away, so no more than one chunk stays queued; the result is VL_OK
    // whatever the chunk sends returned.
    buf.SendChunks(false);
    return VL_OK;
}

int CIpCom::RxMsg(char* pBytes, int nCount, bool bMeter)
{
    // Null or empty input reports 0 bytes to drop.
    if (!m_pUnitData || !pBytes || nCount <= 0)
        return 0;
    return m_pUnitData->ProcessIpData(pBytes, nCount, bMeter);
}

tVlResult CIpCom::ProcessTimer()
{
    // Always VL_OK, with or without an adapter.
    if (m_pUnitData)
        m_pUnitData->ProcessTimer();
    return VL_OK;
}

tVlResult CIpCom::SetDataCallback(IDataCallback* pCallback)
{
    // A null callback is refused and leaves any earlier one registered.
    if (!pCallback)
        return VL_E_POINTER;
    m_pDataCallback = pCallback;
    return VL_OK;
}

tVlResult CIpCom::StateChanged(UNIT_LINK_STATE linkState)
{
    // Until the application registers a callback, the adapter's state changes are answered with
    // VL_E_NOTREADY.
    if (!m_pDataCallback)
        return VL_E_NOTREADY;
    return m_pDataCallback->StateChanged(linkState);
}

tVlResult CIpCom::RestoreDefaults()
{
    // VL_E_FAIL once the destructor has cleared the adapter view.
    return m_pUnitData ? m_pUnitData->ClearSettings() : VL_E_FAIL;
}

tVlResult CIpCom::Synchronize(bool full)
{
    return m_pUnitData ? m_pUnitData->Resync(full) : VL_E_FAIL;
}
