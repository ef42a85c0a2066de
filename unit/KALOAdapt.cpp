#include "unit/KALOAdapt.h"

#include <cstring>
#include <utility>

namespace {

constexpr int kTxBufferSize = 512;

}  // namespace

CKALOAdapt::CKALOAdapt(std::wstring devType, IIpCom* pIpCom, IUnitParCallback* pParCallback,
                       IDataCallback* pDataCallback)
    : CKALOParamTable(std::move(devType)),
      m_pParCallback(pParCallback),
      m_pDataCallback(pDataCallback),
      m_pIpCom(pIpCom)
{
}

CKALOAdapt::~CKALOAdapt()
{
    ClearParamInfo();
}

PARAM_RESULT CKALOAdapt::SendParam(uint32_t)
{
    // No request engine to turn the entry into a set command.
    return PR_BAD_INDEX;
}

int CKALOAdapt::ProcessIpData(char* data, int length, bool meter)
{
    // Meter datagrams are taken whole; without meter streams there is nothing to decode.
    if (meter)
        return 0;
    if (!data || length <= 0)
        return 0;

    // Preset so that a record the codec could not decode is never taken for a good one.
    tsROBMsg msg;
    std::memset(&msg, 0, sizeof msg);
    msg.tag = TRI_TAG_NONE;
    msg.SetResult(-1);
    const int consumed = m_Codec.RxMsg(data, length, msg);
    if (consumed == 0 || msg.tag == TRI_TAG_NONE)
        return consumed;

    if (msg.action == (ROB_ACT_REQUEST | ROB_ACT_PROBE)) {
        // The unit's probe goes back at once as its echo; it is no answer to our requests.
        msg.action = ROB_ACT_REPLY | ROB_ACT_PROBE;
        Send(msg);
        return consumed;
    }
    if (msg.GetResult() != 0)
        return consumed;  // a refused command leaves what the application stored
    Accept(msg);
    return consumed;
}

void CKALOAdapt::Accept(const tsROBMsg&)
{
    m_nSilentTicks = 0;
    m_bReceived = true;
    // The request engine's dispatcher applies the message to the table once it exists.
}

tVlResult CKALOAdapt::Send(const tsROBMsg& msg)
{
    char buffer[kTxBufferSize];
    int written = 0;
    const tVlResult result = m_Codec.Encode(msg, buffer, kTxBufferSize, written);
    if (result != VL_OK)
        return result;
    if (written <= 0 || !m_pIpCom)
        return VL_OK;
    return m_pIpCom->TxMsg(buffer, written);
}

void CKALOAdapt::SetLinkState(UNIT_LINK_STATE linkState)
{
    if (linkState == m_nLinkState)
        return;
    m_nLinkState = linkState;
    if (m_pDataCallback)
        m_pDataCallback->StateChanged(linkState);
}

tVlResult CKALOAdapt::Restart(bool)
{
    return VL_E_NOTREADY;
}

tVlResult CKALOAdapt::Reload(bool)
{
    return VL_E_NOTREADY;
}

tVlResult CKALOAdapt::Identify(uint32_t)
{
    return VL_E_NOTREADY;
}

tVlResult CKALOAdapt::SetNetwork(NETWORK_PORTS, bool, std::wstring, std::wstring, std::wstring,
                                 std::wstring)
{
    return VL_E_FAIL;
}

tVlResult CKALOAdapt::FlashProgram(uint32_t, char*)
{
    return VL_E_FAIL;
}

tVlResult CKALOAdapt::Resync(bool)
{
    m_nSilentTicks = 0;
    return VL_E_NOTREADY;
}

tVlResult CKALOAdapt::ClearSettings()
{
    m_nSilentTicks = 0;
    return VL_E_NOTREADY;
}

void CKALOAdapt::ProcessTimer()
{
    // Link supervision (alive requests, the not-responding bit) runs with the request engine.
}

tVlResult CKALOAdapt::SetPpmPort(std::wstring host, uint32_t port)
{
    m_PpmHost = std::move(host);
    m_nPpmPort = port;
    return VL_OK;
}

tVlResult CKALOAdapt::EnaPpmChan(bool, uint32_t channel)
{
    if (channel < 1 || channel > PPM_MAX_CHANNEL)
        return VL_E_INVALIDARG;
    return VL_E_NOTREADY;  // no meter streams
}

uint32_t CKALOAdapt::SetPpmCallback(IPpmCallback* callback)
{
    return m_PpmCallbacks.Add(callback);
}

bool CKALOAdapt::ReleasePpmCallback(uint32_t handle)
{
    return m_PpmCallbacks.Release(handle);
}
