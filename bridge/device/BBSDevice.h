#pragma once
// One unit on the driver: its open user client, its three package streams (raw, unconfirmed,
// confirmed), the sorting of received packages to them, and everything the application asks
// for, each operation a block on the device's own queue. Reports go straight to the listener.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bridge/package/DataPackage.h"
#include "platform/lanedriver/ILaneDriver.h"

class BBSConfirmedPackageStream;
class BBSListener;
class BBSRawPackageStream;
class BBSUnconfirmedPackageStream;
class CSerialQueue;

class BBSDevice : public std::enable_shared_from_this<BBSDevice> {
public:
    // Null when the user client cannot be opened (logged). pListener must outlive the device.
    static std::shared_ptr<BBSDevice> Create(ILaneDriver& driver, tLaneService hService,
                                             const std::string& sUid, BBSListener* pListener);
    // Closes the user client, then releases the streams.
    ~BBSDevice();
    // The same as the destructor, at once: waits for a block running on the device's queue
    // (which may hold the device beyond its owner), so the user client is closed on return.
    // Later operations do nothing. Not from the device's queue.
    void Close();
    BBSDevice(const BBSDevice&) = delete;
    BBSDevice& operator=(const BBSDevice&) = delete;

    void handleRawPackageData(const SDataPackage& pkg);
    void writeUnconfirmedPackageToPortNumber(uint32_t nPort, const uint8_t* pData, size_t nSize);
    void openConfirmedConnection();
    void closeConfirmedConnection();
    void writeConfirmedPackageData(const uint8_t* pData, size_t nSize);
    void writeRawPackageData(const SDataPackage& pkg);

    const std::string& DeviceUid() const { return m_sUid; }
    bool CanReceive() const { return m_pRaw != nullptr; }

private:
    BBSDevice(const std::string& sUid, BBSListener* pListener);
    // Runs fn with the device on its queue, if it is still alive then.
    void Post(std::function<void(BBSDevice&)> fn);
    void ReleaseAll();

    BBSListener* m_pListener;
    std::string m_sUid;
    std::unique_ptr<CSerialQueue> m_pQueue;
    std::shared_ptr<ILaneConnection> m_pConnection;
    std::shared_ptr<BBSRawPackageStream> m_pRaw;
    std::unique_ptr<BBSUnconfirmedPackageStream> m_pUnconfirmed;
    std::unique_ptr<BBSConfirmedPackageStream> m_pConfirmed;
    bool m_bClosed = false;  // on the queue, or once nothing else holds the device
};
