#pragma once
// What the connection objects (CSockCont, CDataCom) and the discovery cycle report to their
// owner. The inventory implements both interfaces; the connections and the discovery cycle
// know it only through them, so net/ and serial/ stay below the inventory. Main thread only.
#include <cstdint>
#include <string>

#include "shared/VlInvent.h"
#include "shared/VlResult.h"

class IConnectionListener {
public:
    // The device with this serial number in the owner's device map, or null.
    virtual SDevInfo* FindDevInfo(const std::wstring& serial) = 0;
    // After the connection of the port or device (one of them null) stored a new link state in
    // its unit record.
    virtual tVlResult OnUnitStatus(SSerialInfo* pPort, SDevInfo* pDevice) = 0;
    // For each parameter change of the connection's unit.
    virtual tVlResult OnUnitParam(SSerialInfo* pPort, SDevInfo* pDevice, uint32_t reason, uint32_t index,
                                  std::wstring* text, float value) = 0;

protected:
    ~IConnectionListener() = default;
};

class IDiscoveryListener {
public:
    // Before a discovery broadcast: every known device is unseen until it answers.
    virtual tVlResult BeginDiscovery() = 0;
    // The sweep after it: devices that did not answer.
    virtual tVlResult EndDiscovery() = 0;

protected:
    ~IDiscoveryListener() = default;
};
