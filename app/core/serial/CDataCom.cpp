/*
 * Opens one unit's serial port through the control interface of the unit record, and relays the
 * unit's link states and parameter changes to the inventory. Initialize must run first. Close,
 * which the destructor also calls, ends the port, unregisters the data callback and drops the
 * port's open state.
 */
#include "app/core/serial/CDataCom.h"

#include "app/core/settings/SUnitInfo.h"

CDataCom::CDataCom(IConnectionListener* pInventory, const std::function<void(bool)>& fnSettingsEdited)
    : m_fnSettingsEdited(fnSettingsEdited), m_pInventory(pInventory)
{}

CDataCom::~CDataCom()
{
    Close();
}

IComControl* CDataCom::PortControl() const
{
    return m_pUnitInfo && m_pUnitInfo->pUnit ? m_pUnitInfo->pUnit->m_pComControl : nullptr;
}

tVlResult CDataCom::Initialize(SSerialInfo* pPort, SUnitInfo* pInfo)
{
    // Checks every record and interface used below; if any is missing, nothing is stored.
    if (!pPort || !pInfo || !pInfo->pUnit || !pInfo->pUnit->m_pComControl || !pInfo->pDataCom)
        return VL_E_POINTER;
    m_pUnitInfo = pInfo;
    m_pPort = pPort;
    pInfo->pDataCom->SetDataCallback(this);
    m_pComCont = std::make_unique<SComCont>();
    m_pComCont->path = pPort->path;
    m_pComCont->available = pPort->available ? 1 : 0;
    const tVlResult result = PortControl()->OpenPort(m_pComCont.get(), nullptr);
    if (result != VL_OK) {
        // Close ends the port and unregisters the callback, but the stored records remain, so
        // ReopenPort can retry.
        Close();
        return result;
    }
    // A link state of 0 keeps the unit out of the saved settings until StateChanged stores a
    // reported state.
    pInfo->nLinkState = 0;
    return VL_OK;
}

tVlResult CDataCom::Close()
{
    // After ForgetUnitInfo, only the port's open state is dropped here.
    if (m_pUnitInfo && m_pUnitInfo->pUnit) {
        if (IComControl* pControl = PortControl())
            pControl->Terminate();
        if (m_pUnitInfo->pDataCom)
            m_pUnitInfo->pDataCom->SetDataCallback(nullptr);
    }
    m_pComCont.reset();
    return VL_OK;
}

tVlResult CDataCom::ReopenPort()
{
    IComControl* pControl = PortControl();
    if (!pControl || !m_pPort)
        return VL_E_NOTREADY;
    pControl->Terminate();
    if (!m_pComCont)
        m_pComCont = std::make_unique<SComCont>();
    m_pComCont->path = m_pPort->path;
    m_pComCont->available = m_pPort->available ? 1 : 0;
    // Any open error becomes VL_E_FAIL, unlike Initialize, which passes on the port's own error.
    return pControl->OpenPort(m_pComCont.get(), nullptr) == VL_OK ? VL_OK : VL_E_FAIL;
}

tVlResult CDataCom::StopPort()
{
    IComControl* pControl = PortControl();
    if (!pControl || !m_pPort)
        return VL_E_NOTREADY;
    pControl->Terminate();
    // The port state is kept, so a later ReopenPort reuses it.
    if (m_pComCont)
        m_pComCont->available = m_pPort->available ? 1 : 0;
    return VL_OK;
}

tVlResult CDataCom::StateChanged(UNIT_LINK_STATE linkState)
{
    if (!m_pUnitInfo)
        return VL_E_FAIL;
    m_pUnitInfo->nLinkState = linkState;
    if (m_pInventory)
        m_pInventory->OnUnitStatus(m_pPort, nullptr);
    return VL_OK;
}

tVlResult CDataCom::UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text)
{
    // Without a record, parameters or inventory, the change is refused with PR_BAD_INDEX and
    // nothing is marked edited.
    if (!m_pUnitInfo || !m_pUnitInfo->pVlParams || !m_pInventory)
        return PR_BAD_INDEX;
    m_pInventory->OnUnitParam(m_pPort, nullptr, reason, index, text, value);
    // Every change of a unit marks the open settings document as edited.
    if (m_fnSettingsEdited)
        m_fnSettingsEdited(true);
    return VL_OK;
}
