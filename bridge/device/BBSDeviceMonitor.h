#pragma once
// Watches the driver for its services ("lanedriver") and reports each appearing and each
// terminating one to its owner on the target queue. Services already present are reported
// during the creation, before it returns. Releasing the monitor ends the notices.
#include <functional>
#include <memory>
#include <string>

#include "platform/lanedriver/ILaneDriver.h"

class BBSDeviceMonitor {
public:
    typedef std::function<void(tLaneService)> tCallback;

    // Call on targetQueue.
    BBSDeviceMonitor(ILaneDriver& driver, tCallback addedCallback, tCallback removedCallback,
                     CSerialQueue& targetQueue);
    ~BBSDeviceMonitor();
    BBSDeviceMonitor(const BBSDeviceMonitor&) = delete;
    BBSDeviceMonitor& operator=(const BBSDeviceMonitor&) = delete;

private:
    std::unique_ptr<ILaneWatch> m_pWatch;
};

// The device UID of a service: its "device UID", else the one inside "IOUserServiceProperties",
// else empty.
std::string deviceUidOfService(ILaneDriver& driver, tLaneService hService);
