/*
 * Implements the device list's host by forwarding each call to the inventory that m_fnInventory
 * returns at that moment, so a call never reuses a pointer from an earlier one. When the callback
 * is empty or returns null, each method falls back to null, 0, false or VL_E_NOTREADY instead of
 * touching the core. ForMainWindow builds the inventory and discovery callbacks from one
 * main-window getter, so both follow that window's lifetime. The connection queries need no
 * inventory: they read the connection pointer stored on the port or device record passed in.
 */
#include "app/ui/devices/DeviceListCoreHost.h"

#include "app/core/CInventoryMaster.h"
#include "app/core/TMainWindow.h"
#include "app/core/net/CSockCont.h"
#include "app/core/serial/CDataCom.h"
#include "app/core/settings/SUnitInfo.h"

CDeviceListCoreHost::CDeviceListCoreHost(std::function<CInventoryMaster*()> fnInventory,
                                         std::function<bool()> fnStartDiscovery,
                                         std::function<bool(const std::wstring&)> fnThunderbolt)
    : m_fnInventory(std::move(fnInventory)), m_fnStartDiscovery(std::move(fnStartDiscovery)),
      m_fnThunderbolt(std::move(fnThunderbolt))
{}

CDeviceListCoreHost CDeviceListCoreHost::ForMainWindow(std::function<TMainWindow*()> fnMainWindow,
                                                       std::function<bool(const std::wstring&)> fnThunderbolt)
{
    return CDeviceListCoreHost(
        [fnMainWindow] {
            // An empty getter is tested before it is called, so it behaves like a main window that
            // is already gone.
            TMainWindow* pMain = fnMainWindow ? fnMainWindow() : nullptr;
            return pMain ? pMain->GetInventory() : nullptr;
        },
        [fnMainWindow] {
            TMainWindow* pMain = fnMainWindow ? fnMainWindow() : nullptr;
            if (!pMain)
                return false;
            // True only says that a live main window was asked to start discovery; the outcome of
            // StartDiscovery is not passed on.
            pMain->StartDiscovery();
            return true;
        },
        std::move(fnThunderbolt));
}

IVlInvent* CDeviceListCoreHost::GetInvent()
{
    return m_fnInventory ? m_fnInventory() : nullptr;
}

IVlInventParam* CDeviceListCoreHost::GetInventParam()
{
    // The same inventory object is returned through its IVlInventParam base, so GetInvent and
    // GetInventParam are null together.
    return m_fnInventory ? m_fnInventory() : nullptr;
}

uint32_t CDeviceListCoreHost::GetNumSerialPorts()
{
    CInventoryMaster* pInv = m_fnInventory ? m_fnInventory() : nullptr;
    return pInv ? pInv->GetNumSerialPorts() : 0;
}

SSerialInfo* CDeviceListCoreHost::GetSerialInfo(uint32_t index)
{
    CInventoryMaster* pInv = m_fnInventory ? m_fnInventory() : nullptr;
    return pInv ? pInv->GetSerialInfo(index) : nullptr;
}

SUnitInfo* CDeviceListCoreHost::GetPortUnit(SSerialInfo* pPort)
{
    // A null port or a port without a connection yields null rather than calling GetUnitInfo.
    return pPort && pPort->connection ? pPort->connection->GetUnitInfo() : nullptr;
}

SUnitInfo* CDeviceListCoreHost::GetDeviceUnit(SDevInfo* pDevice)
{
    return pDevice && pDevice->connection ? pDevice->connection->GetUnitInfo() : nullptr;
}

bool CDeviceListCoreHost::HasConnection(SDevInfo* pDevice)
{
    return pDevice && pDevice->connection;
}

uint32_t CDeviceListCoreHost::GetTransportKind(SDevInfo* pDevice)
{
    // 0 stands for both no device and no connection, so callers cannot tell those cases apart from
    // a connection whose GetKind returns 0.
    return pDevice && pDevice->connection ? pDevice->connection->GetKind() : 0;
}

bool CDeviceListCoreHost::IsThunderboltDevice(const std::wstring& serial)
{
    // With no Thunderbolt callback installed, no serial number counts as a Thunderbolt device.
    return m_fnThunderbolt && m_fnThunderbolt(serial);
}

tVlResult CDeviceListCoreHost::AddUnit(SSerialInfo* pPort, SDevInfo* pDevice, tDoneFn fnDone)
{
    CInventoryMaster* pInv = m_fnInventory ? m_fnInventory() : nullptr;
    // Without an inventory, fnDone is never invoked; the caller only sees VL_E_NOTREADY.
    return pInv ? pInv->AddUnit(pPort, pDevice, std::move(fnDone)) : VL_E_NOTREADY;
}

tVlResult CDeviceListCoreHost::RemoveUnit(SSerialInfo* pPort, SDevInfo* pDevice)
{
    CInventoryMaster* pInv = m_fnInventory ? m_fnInventory() : nullptr;
    return pInv ? pInv->RemoveUnit(pPort, pDevice) : VL_E_NOTREADY;
}

void CDeviceListCoreHost::AddSavedDevice(const std::wstring& serial)
{
    // Without an inventory the request is dropped and nothing reports it.
    if (CInventoryMaster* pInv = m_fnInventory ? m_fnInventory() : nullptr)
        pInv->AddSavedDevice(serial);
}

void CDeviceListCoreHost::RemoveSavedDevice(const std::wstring& serial)
{
    if (CInventoryMaster* pInv = m_fnInventory ? m_fnInventory() : nullptr)
        pInv->RemoveSavedDevice(serial);
}

bool CDeviceListCoreHost::StartDiscovery()
{
    return m_fnStartDiscovery && m_fnStartDiscovery();
}

bool CDeviceListCoreHost::MainWindowExists()
{
    // Under ForMainWindow this is true only when the window exists and returns a non-null
    // inventory; with the plain constructor it reports just the inventory callback.
    return GetInvent() != nullptr;
}
