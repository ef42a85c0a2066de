#pragma once
// The device list's view of the application core: the main-window object's inventory, its
// connections and discovery. The main-window object is asked for on every call, so a list that
// outlives it sees no inventory instead of a stale one.
#include <functional>
#include <string>

#include "app/ui/devices/DeviceList.h"

class CInventoryMaster;
class TMainWindow;

class CDeviceListCoreHost : public IDeviceListHost {
public:
    // fnInventory: the inventory, null once it is gone. fnStartDiscovery: a new discovery,
    // false when nothing can start it. fnThunderbolt: whether the Thunderbolt client knows a
    // serial number (empty: it knows none).
    CDeviceListCoreHost(std::function<CInventoryMaster*()> fnInventory,
                        std::function<bool()> fnStartDiscovery,
                        std::function<bool(const std::wstring& serial)> fnThunderbolt = {});
    // Everything through the main-window object that fnMainWindow returns (null once deleted).
    static CDeviceListCoreHost ForMainWindow(std::function<TMainWindow*()> fnMainWindow,
                                             std::function<bool(const std::wstring&)> fnThunderbolt = {});

    IVlInvent* GetInvent() override;
    IVlInventParam* GetInventParam() override;
    uint32_t GetNumSerialPorts() override;
    SSerialInfo* GetSerialInfo(uint32_t index) override;
    SUnitInfo* GetPortUnit(SSerialInfo* pPort) override;
    SUnitInfo* GetDeviceUnit(SDevInfo* pDevice) override;
    bool HasConnection(SDevInfo* pDevice) override;
    uint32_t GetTransportKind(SDevInfo* pDevice) override;
    bool IsThunderboltDevice(const std::wstring& serial) override;
    tVlResult AddUnit(SSerialInfo* pPort, SDevInfo* pDevice, tDoneFn fnDone) override;
    tVlResult RemoveUnit(SSerialInfo* pPort, SDevInfo* pDevice) override;
    void AddSavedDevice(const std::wstring& serial) override;
    void RemoveSavedDevice(const std::wstring& serial) override;
    bool StartDiscovery() override;
    bool MainWindowExists() override;

private:
    std::function<CInventoryMaster*()> m_fnInventory;
    std::function<bool()> m_fnStartDiscovery;
    std::function<bool(const std::wstring&)> m_fnThunderbolt;
};
