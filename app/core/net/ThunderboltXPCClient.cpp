/*
 * Runs BoltBridgeService as a child process and talks to it over a service link whose messages are
 * handled on a serial queue. The service's device reports fill _devices, keyed by uid, with
 * ConcreteThunderboltIF objects, and incoming datagrams and stream bytes are forwarded to them.
 * The free functions reach the devices through one shared client guarded by s_SharedMutex and find
 * a device by serial number. Lookups find nothing until StartShared succeeds. StopShared drops the
 * shared reference, and the client ends when its last holder lets go.
 */
#include "app/core/net/ThunderboltXPCClient.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "app/core/net/ConcreteThunderboltIF.h"
#include "platform/log/VlSysLog.h"
#include "platform/servicelink/CServiceLink.h"
#include "platform/servicelink/SpawnService.h"

struct ThunderboltXPCClient::SLink {
    std::unique_ptr<CServiceLink> pLink;
    std::unique_ptr<CServiceProxy> pProxy;
};

namespace {

std::mutex s_SharedMutex;
std::shared_ptr<ThunderboltXPCClient> s_pShared;

}  // namespace

bool ThunderboltXPCClient::StartShared(const SConfig& config)
{
    // Pipe writes to a reader that is gone must fail, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::shared_ptr<ThunderboltXPCClient> pClient(new ThunderboltXPCClient());
    // A failed start returns before the assignment, so any earlier shared client stays in place.
    if (!pClient->Start(config))
        return false;
    std::lock_guard<std::mutex> lock(s_SharedMutex);
    s_pShared = pClient;
    return true;
}

void ThunderboltXPCClient::StopShared()
{
    std::shared_ptr<ThunderboltXPCClient> pOld;
    {
        std::lock_guard<std::mutex> lock(s_SharedMutex);
        // The client is swapped out under the lock but released only when pOld leaves scope. Its
        // destructor, which can wait about 2 s, therefore never holds s_SharedMutex.
        pOld.swap(s_pShared);
    }
}

bool ThunderboltXPCClient::Start(const SConfig& config)
{
    m_Config = config;
    const std::string sPath =
        config.sServicePath.empty() ? FindServiceExecutable("BoltBridgeService") : config.sServicePath;
    int fd = -1;
    // An empty path, meaning no configured path and no executable found, gives ENOENT without
    // spawning anything.
    const int err = sPath.empty() ? ENOENT : SpawnService(sPath, &fd, &m_nPid);
    if (err != 0) {
        VlSysLog(kVlLogError,
                 "CThunderboltManager: BoltBridgeService cannot be started (%s); no Thunderbolt units",
                 std::strerror(err));
        return false;
    }
    // The queue is created before the link because the link delivers on it. Each message goes to
    // DispatchToListener with this client.
    m_pQueue = std::make_unique<CSerialQueue>("ThunderboltXPCClient");
    _xpcConnection = std::make_shared<SLink>();
    _xpcConnection->pLink = std::make_unique<CServiceLink>(
        fd, *m_pQueue, BBSListenerSignature,
        [this](const SLinkMessage& msg) { DispatchToListener(msg, *this); },
        [] { VlSysLog(kVlLogError, "CThunderboltManager: the link to BoltBridgeService closed"); });
    _xpcConnection->pProxy = std::make_unique<CServiceProxy>(*_xpcConnection->pLink);
    _xpcConnection->pLink->Start();
    _xpcConnection->pProxy->startWithQosBooster([] {});
    return true;
}

ThunderboltXPCClient::~ThunderboltXPCClient()
{
    // The link goes first: nothing arrives any more, and the service ends with it.
    if (_xpcConnection)
        _xpcConnection->pLink.reset();
    {
        std::lock_guard<std::recursive_mutex> lock(_lock);
        // Clearing drops only the client's references; a device still held elsewhere lives on.
        _devices.clear();
    }
    m_pQueue.reset();
    if (m_nPid > 0) {
        // Up to 200 polls, 10 ms apart (about 2 s), wait for the service to exit. A child still
        // running after that is left unreaped.
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(m_nPid, nullptr, WNOHANG) != 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

std::shared_ptr<ThunderboltXPCClient> GetThunderboltClient()
{
    std::lock_guard<std::mutex> lock(s_SharedMutex);
    return s_pShared;
}

void ThunderboltXPCClient::broadcastUDPCommand(const char* pszText, uint32_t nPort)
{
    if (!pszText)
        return;
    std::lock_guard<std::recursive_mutex> lock(_lock);
    for (auto& [sUid, pDevice] : _devices)
        pDevice->SendUnconfirmedPackage(nPort, reinterpret_cast<const uint8_t*>(pszText),
                                        std::strlen(pszText));
}

std::shared_ptr<CThunderboltIF> ThunderboltXPCClient::getDeviceWithSerialNumber(const std::wstring& key)
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    // An empty key matches nothing. A device's serial stays empty until its first discovery reply,
    // so such a device is never returned.
    if (key.empty())
        return nullptr;
    // Linear search by serial: if two devices report the same serial, the first one the iteration
    // reaches is returned.
    for (auto& [sUid, pDevice] : _devices) {
        if (pDevice->GetSerialNumber() == key)
            return pDevice;
    }
    return nullptr;
}

size_t ThunderboltXPCClient::DeviceCount()
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    return _devices.size();
}

void ThunderboltXPCClient::deviceAddedWithDeviceUid(const std::string& sUid, const std::string& sPciDebug)
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    // The aliasing constructor points at the proxy but shares ownership of the whole SLink. A
    // device kept after the client is gone therefore keeps the SLink allocated.
    std::shared_ptr<BoltBridgeServiceProtocol> pProxy(_xpcConnection, _xpcConnection->pProxy.get());
    // A uid reported again replaces its device. The new device sends its discovery query as it is
    // constructed.
    _devices[sUid] = std::make_shared<ConcreteThunderboltIF>(sUid, sPciDebug, pProxy, m_Config.nReplyPort);
}

void ThunderboltXPCClient::deviceRemovedWithDeviceUid(const std::string& sUid)
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    _devices.erase(sUid);  // a socket object still holding it keeps it until it closes
}

void ThunderboltXPCClient::receivedUnconfirmedPackageData(const std::string& sUid, const uint8_t* pData,
                                                          size_t nSize, uint32_t nPort)
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    auto it = _devices.find(sUid);
    // Data for a uid that is not in _devices is dropped.
    if (it != _devices.end())
        it->second->ForwardUnconfirmedPackage(nPort, pData, nSize);
}

void ThunderboltXPCClient::receivedConfirmedPackageData(const std::string& sUid, const uint8_t* pData,
                                                        size_t nSize)
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    auto it = _devices.find(sUid);
    if (it != _devices.end())
        it->second->ForwardConfirmedPackage(pData, nSize);
}

std::shared_ptr<CThunderboltIF> GetThunderboltDevice(const std::wstring& key)
{
    auto pClient = GetThunderboltClient();
    return pClient ? pClient->getDeviceWithSerialNumber(key) : nullptr;
}

bool IsThunderboltDevice(const std::wstring& key)
{
    return GetThunderboltDevice(key) != nullptr;
}

void BroadcastThunderboltUDP(const char* pszText, uint32_t nPort)
{
    if (auto pClient = GetThunderboltClient())
        pClient->broadcastUDPCommand(pszText, nPort);
}

std::wstring GetThunderboltName(const std::wstring& key)
{
    auto pDevice = GetThunderboltDevice(key);
    return pDevice ? pDevice->GetName() : std::wstring();
}

bool LookUpThunderbolt(const std::wstring& serial, std::wstring* pName)
{
    auto pDevice = GetThunderboltDevice(serial);
    // The name is written only when the device is found; pName may be null.
    if (pDevice && pName)
        *pName = pDevice->GetName();
    return pDevice != nullptr;
}
