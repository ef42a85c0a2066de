#pragma once
// The application's side of BoltBridgeService: spawns the service with its end of a socket
// pair, starts it, and keeps the devices it reports by UID. The service's messages arrive on
// the link's queue; the core calls from the main thread.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/mainloop/CSerialQueue.h"
#include "platform/servicelink/BoltBridgeProtocol.h"

class ConcreteThunderboltIF;
class CThunderboltIF;
class CServiceLink;

class ThunderboltXPCClient : public BBSListener {
public:
    struct SConfig {
        std::string sServicePath;     // empty: BoltBridgeService beside the program or in libexec/velmar
        uint16_t nReplyPort = 10004;  // where discovery replies are handed on
    };

    // Starts the shared client; false (logged once) when the service cannot be started, and the
    // application goes on without Thunderbolt.
    static bool StartShared(const SConfig& config);
    // Ends the shared client (the service ends with the link).
    static void StopShared();

    ~ThunderboltXPCClient() override;

    void broadcastUDPCommand(const char* pszText, uint32_t nPort);
    std::shared_ptr<CThunderboltIF> getDeviceWithSerialNumber(const std::wstring& key);
    size_t DeviceCount();

    // BBSListener
    void deviceAddedWithDeviceUid(const std::string& sUid, const std::string& sPciDebug) override;
    void deviceRemovedWithDeviceUid(const std::string& sUid) override;
    void receivedUnconfirmedPackageData(const std::string& sUid, const uint8_t* pData, size_t nSize,
                                        uint32_t nPort) override;
    void receivedConfirmedPackageData(const std::string& sUid, const uint8_t* pData, size_t nSize) override;

    struct SLink;

private:
    ThunderboltXPCClient() = default;
    bool Start(const SConfig& config);

    std::map<std::string, std::shared_ptr<ConcreteThunderboltIF>> _devices;
    std::recursive_mutex _lock;
    SConfig m_Config;
    pid_t m_nPid = 0;
    std::unique_ptr<CSerialQueue> m_pQueue;
    std::shared_ptr<SLink> _xpcConnection;
};
