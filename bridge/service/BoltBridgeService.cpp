/*
 * Holds the table of live devices by UID and the table of service-to-UID entries. It touches both
 * tables, the monitor and the booster only in blocks on its own serial queue. Application calls
 * are posted through WithDevice, which looks the UID up when the block runs, and the monitor's
 * notices run serviceAdded and serviceTerminated on the same queue. EndDevice closes a device
 * whenever it leaves the table, and CloseAll does all of this synchronously.
 */
#include "bridge/service/BoltBridgeService.h"

#include "bridge/device/BBSDevice.h"
#include "bridge/device/BBSDeviceMonitor.h"
#include "platform/log/VlSysLog.h"
#include "shared/CConversions.h"

BoltBridgeService::BoltBridgeService(ILaneDriver& driver, BBSListener* pListener)
    : m_Driver(driver), m_pListener(pListener)
{}

BoltBridgeService::~BoltBridgeService()
{
    CloseAll();
}

void BoltBridgeService::CloseAll()
{
    // The call is synchronous, so on return the monitor is gone and every device's user client is
    // closed.
    m_Queue.RunSync([this] {
        // The watch ends first, so no new notice is queued while the devices are being closed.
        m_pMonitor.reset();
        for (auto& [sUid, pDevice] : m_mDevices)
            EndDevice(pDevice);
        m_mDevices.clear();
        m_mServiceUids.clear();
        m_fnQosBooster = nullptr;
    });
}

void BoltBridgeService::EndDevice(const std::shared_ptr<BBSDevice>& pDevice)
{
    // A block on the device's queue may hold it past our reference: close it now, so that its
    // user client is closed and it reports nothing more once it has left the table.
    if (pDevice)
        pDevice->Close();
}

void BoltBridgeService::WithDevice(const std::string& sUid, std::function<void(BBSDevice&)> fn)
{
    // The UID is looked up when the block runs: a UID that is absent then, or was removed in the
    // meantime, drops the operation silently.
    m_Queue.Post([this, sUid, fn = std::move(fn)] {
        auto it = m_mDevices.find(sUid);
        if (it != m_mDevices.end() && it->second)
            fn(*it->second);
    });
}

void BoltBridgeService::writeUnconfirmedPackageForDevice(const std::string& sUid, uint32_t nPort,
                                                         const uint8_t* pData, size_t nSize)
{
    // The bytes are copied because the caller's buffer need not outlive the posted block.
    std::string bytes(reinterpret_cast<const char*>(pData), pData ? nSize : 0);
    WithDevice(sUid, [nPort, bytes](BBSDevice& d) {
        d.writeUnconfirmedPackageToPortNumber(nPort, reinterpret_cast<const uint8_t*>(bytes.data()),
                                              bytes.size());
    });
}

void BoltBridgeService::openConfirmedConnectionForDevice(const std::string& sUid)
{
    WithDevice(sUid, [](BBSDevice& d) { d.openConfirmedConnection(); });
}

void BoltBridgeService::closeConfirmedConnectionForDevice(const std::string& sUid)
{
    WithDevice(sUid, [](BBSDevice& d) { d.closeConfirmedConnection(); });
}

void BoltBridgeService::writeConfirmedPackageForDevice(const std::string& sUid, const uint8_t* pData,
                                                       size_t nSize)
{
    std::string bytes(reinterpret_cast<const char*>(pData), pData ? nSize : 0);
    WithDevice(sUid, [bytes](BBSDevice& d) {
        d.writeConfirmedPackageData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    });
}

void BoltBridgeService::startWithQosBooster(std::function<void()> fnBooster)
{
    m_Queue.Post([this, fnBooster = std::move(fnBooster)] {
        // The old monitor goes first, so that its notices end before the new one reports.
        m_pMonitor.reset();
        m_pMonitor = std::make_unique<BBSDeviceMonitor>(
            m_Driver, [this](tLaneService h) { serviceAdded(h); },
            [this](tLaneService h) { serviceTerminated(h); }, m_Queue);
        // The booster is set after the new monitor has reported the services already present,
        // which happens inside the monitor's constructor.
        m_fnQosBooster = fnBooster;
    });
}

void BoltBridgeService::stop()
{
    m_Queue.Post([this] {
        m_pMonitor.reset();
        if (m_fnQosBooster) {
            // A moved-from std::function is left in an unspecified state, so it is cleared
            // explicitly; the booster runs at most once per start.
            auto fn = std::move(m_fnQosBooster);
            m_fnQosBooster = nullptr;
            fn();
        }
    });
}

void BoltBridgeService::serviceAdded(tLaneService hService)
{
    const std::string sUid = deviceUidOfService(m_Driver, hService);
    if (sUid.empty() || !CConversions::IsValidUtf8(sUid.data(), sUid.size())) {
        VlSysLog(kVlLogError, "Matching service without device UID skipped\n");
        return;
    }
    std::string sPciDebug;
    SLaneProperty pci;
    if (m_Driver.SearchProperty(hService, "pcidebug", true, pci) && !pci.m_bDict &&
        CConversions::IsValidUtf8(pci.m_sText.data(), pci.m_sText.size()))
        sPciDebug = pci.m_sText;
    VlSysLog(kVlLogNotice, "Matching service added, device UID: %s\n", sUid.c_str());
    // The UID is remembered even when the device cannot be opened, so its termination can still be
    // named.
    m_mServiceUids[hService] = sUid;
    std::shared_ptr<BBSDevice> pDevice = BBSDevice::Create(m_Driver, hService, sUid, m_pListener);
    // The replaced device (a second start) closes its driver connection here.
    auto it = m_mDevices.find(sUid);
    // Create has already run, so a device with the same UID is closed only after the new one's
    // connection is open.
    if (it != m_mDevices.end())
        EndDevice(it->second);
    if (pDevice)
        m_mDevices[sUid] = pDevice;
    else
        m_mDevices.erase(sUid);
    // The listener hears of the device even when Create failed and no table entry is left for it.
    if (m_pListener)
        m_pListener->deviceAddedWithDeviceUid(sUid, sPciDebug);
}

void BoltBridgeService::serviceTerminated(tLaneService hService)
{
    auto itUid = m_mServiceUids.find(hService);
    // The remembered UID is preferred; the properties are read again only as a fallback.
    std::string sUid = itUid != m_mServiceUids.end() ? itUid->second : deviceUidOfService(m_Driver, hService);
    if (itUid != m_mServiceUids.end())
        m_mServiceUids.erase(itUid);
    if (sUid.empty() || !CConversions::IsValidUtf8(sUid.data(), sUid.size()))
        return;
    VlSysLog(kVlLogNotice, "Service terminated, device UID: %s\n", sUid.c_str());
    // The listener hears of the removal before the device is closed.
    if (m_pListener)
        m_pListener->deviceRemovedWithDeviceUid(sUid);
    auto it = m_mDevices.find(sUid);
    if (it != m_mDevices.end()) {
        EndDevice(it->second);
        m_mDevices.erase(it);
    }
}
