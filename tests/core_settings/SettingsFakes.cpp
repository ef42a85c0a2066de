/*
 * Adds a serial port or a device to the fake host's inventory; the host keeps ownership and hands
 * back a pointer for the test to adjust.
 */
#include "tests/core_settings/SettingsFakes.h"

SSerialInfo* CFakeSetupHost::AddPort(const std::wstring& sPath, const std::wstring& sTty)
{
    auto pPort = std::make_unique<SSerialInfo>();
    pPort->path = sPath;
    pPort->name = sPath;
    pPort->description = sTty;
    pPort->ttyName = sTty;
    pPort->available = true;
    m_vPorts.push_back(std::move(pPort));
    // The unique_ptr keeps the port object in place, so the returned pointer stays valid as
    // m_vPorts grows.
    return m_vPorts.back().get();
}

SDevInfo* CFakeSetupHost::AddDevice(const std::wstring& sSerial, const std::wstring& sAddress)
{
    auto pDevice = std::make_unique<SDevInfo>();
    pDevice->serial = sSerial;
    pDevice->address = sAddress;
    pDevice->devType = L"KALO";
    // The pointer is taken before the move. A second device with the same serial replaces the
    // first in the map.
    SDevInfo* p = pDevice.get();
    m_mDevices[sSerial] = std::move(pDevice);
    return p;
}
