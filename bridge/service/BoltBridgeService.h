#pragma once
// The service object of the one link to the application: keeps the device monitor and the open
// devices by UID, and forwards the application's messages to them. Every operation only puts a
// block on its serial queue ("BoltBridgeService"); a message for a UID without a device is
// dropped without a word, and failures go to the system log only.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/lanedriver/ILaneDriver.h"
#include "platform/mainloop/CSerialQueue.h"
#include "platform/servicelink/BoltBridgeProtocol.h"

class BBSDevice;
class BBSDeviceMonitor;

class BoltBridgeService : public BoltBridgeServiceProtocol {
public:
    // pListener (the application) must outlive the service.
    BoltBridgeService(ILaneDriver& driver, BBSListener* pListener);
    ~BoltBridgeService() override;
    BoltBridgeService(const BoltBridgeService&) = delete;
    BoltBridgeService& operator=(const BoltBridgeService&) = delete;

    // BoltBridgeServiceProtocol
    void writeUnconfirmedPackageForDevice(const std::string& sUid, uint32_t nPort, const uint8_t* pData,
                                          size_t nSize) override;
    void openConfirmedConnectionForDevice(const std::string& sUid) override;
    void closeConfirmedConnectionForDevice(const std::string& sUid) override;
    void writeConfirmedPackageForDevice(const std::string& sUid, const uint8_t* pData, size_t nSize) override;
    void startWithQosBooster(std::function<void()> fnBooster) override;
    void stop() override;

    // The link to the application ended: the monitor and every device go (waits for it).
    void CloseAll();

    CSerialQueue& Queue() { return m_Queue; }

private:
    void serviceAdded(tLaneService hService);
    void serviceTerminated(tLaneService hService);
    void WithDevice(const std::string& sUid, std::function<void(BBSDevice&)> fn);
    static void EndDevice(const std::shared_ptr<BBSDevice>& pDevice);

    ILaneDriver& m_Driver;
    BBSListener* m_pListener;
    CSerialQueue m_Queue{"BoltBridgeService"};
    // On the queue only.
    std::unique_ptr<BBSDeviceMonitor> m_pMonitor;
    std::map<std::string, std::shared_ptr<BBSDevice>> m_mDevices;
    // The UID each announced service had: a terminated entry's properties may be gone already.
    std::map<tLaneService, std::string> m_mServiceUids;
    std::function<void()> m_fnQosBooster;
};
