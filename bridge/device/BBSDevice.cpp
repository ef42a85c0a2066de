/*
 * Builds one device from an opened driver connection and runs its operations on the device's own
 * serial queue. Create opens the connection and makes the raw stream, which passes each received
 * package to the unconfirmed stream and then to the confirmed stream. Both of those streams write
 * through a shared writer that reaches the connection directly. Post runs a block only while the
 * device is alive and not closed. ReleaseAll, reached from Close or the destructor, sets the
 * closed flag before it drops the streams and the connection.
 */
#include "bridge/device/BBSDevice.h"

#include <thread>

#include "bridge/package/BBSRawPackageStream.h"
#include "bridge/stream/BBSConfirmedPackageStream.h"
#include "bridge/stream/BBSUnconfirmedPackageStream.h"
#include "platform/log/VlSysLog.h"
#include "platform/mainloop/CSerialQueue.h"
#include "platform/servicelink/BoltBridgeProtocol.h"

BBSDevice::BBSDevice(const std::string& sUid, BBSListener* pListener)
    : m_pListener(pListener), m_sUid(sUid), m_pQueue(std::make_unique<CSerialQueue>("BBSDevice"))
{}

std::shared_ptr<BBSDevice> BBSDevice::Create(ILaneDriver& driver, tLaneService hService,
                                             const std::string& sUid, BBSListener* pListener)
{
    // The device exists before the connection is opened, so a failed open returns null and the
    // half-built device is destroyed at once, on this thread.
    std::shared_ptr<BBSDevice> pDevice(new BBSDevice(sUid, pListener));
    std::shared_ptr<ILaneConnection> pConnection;
    const tVlResult result = driver.Open(hService, kLaneOpenType, pConnection);
    if (result != VL_OK || !pConnection) {
        VlSysLog(kVlLogError, "Could not connect to service (%s)\n", LaneErrorText(result).c_str());
        return nullptr;
    }
    pDevice->m_pConnection = pConnection;
    // The capture is weak because the device owns the raw stream; a strong capture would keep the
    // device alive through its own member.
    std::weak_ptr<BBSDevice> wpDevice = pDevice;
    // The raw stream calls back on the device's queue already.
    pDevice->m_pRaw = BBSRawPackageStream::Create(
        pConnection,
        [wpDevice](const SDataPackage& pkg) {
            // The flag is checked on the queue, so a package that arrives after ReleaseAll has
            // begun reaches no stream.
            if (auto p = wpDevice.lock(); p && !p->m_bClosed) {
                p->m_pUnconfirmed->receiveRawPackageData(pkg);
                p->m_pConfirmed->receiveRawPackageData(pkg);
            }
        },
        *pDevice->m_pQueue);
    // The confirmed stream writes from its own queue; holding the device there could make that
    // queue the device's last owner, so the writer holds only the connection (its write is
    // safe from any thread).
    std::weak_ptr<ILaneConnection> wpConnection = pConnection;
    auto writer = [wpConnection](const SDataPackage& pkg) {
        if (auto pConn = wpConnection.lock())
            BBSRawPackageStream::writePackage(*pConn, pkg.m_aBytes, sizeof(pkg.m_aBytes));
    };
    // The listener callbacks capture only the listener and a copy of the UID, never the device, so
    // the streams can report without touching it.
    const std::string sCapturedUid = sUid;
    pDevice->m_pUnconfirmed = std::make_unique<BBSUnconfirmedPackageStream>(
        [pListener, sCapturedUid](uint32_t nPort, const uint8_t* pData, size_t nSize) {
            if (pListener)
                pListener->receivedUnconfirmedPackageData(sCapturedUid, pData, nSize, nPort);
        },
        writer);
    pDevice->m_pConfirmed = std::make_unique<BBSConfirmedPackageStream>(
        [pListener, sCapturedUid](const uint8_t* pData, size_t nSize) {
            if (pListener)
                pListener->receivedConfirmedPackageData(sCapturedUid, pData, nSize);
        },
        writer);
    // The device is returned even when the raw stream could not be made; m_pRaw then stays null
    // and CanReceive reports false.
    return pDevice;
}

BBSDevice::~BBSDevice()
{
    ReleaseAll();
    if (m_pQueue && m_pQueue->IsCurrent()) {
        // The last reference went away in one of the queue's own blocks: the queue cannot wait
        // for itself, so another thread ends it.
        std::thread([pQueue = std::move(m_pQueue)]() mutable { pQueue.reset(); }).detach();
    }
}

void BBSDevice::ReleaseAll()
{
    // The flag is set before anything is released, so blocks already posted to the queue find the
    // device closed and do nothing.
    m_bClosed = true;
    // The driver connection closes first (the raw stream shares it), then the streams go.
    m_pRaw.reset();
    m_pConnection.reset();
    m_pConfirmed.reset();
    m_pUnconfirmed.reset();
}

void BBSDevice::Close()
{
    // As a queue block, the release cannot overlap an operation running on the queue, and RunSync
    // returns only once it has run.
    m_pQueue->RunSync([this] { ReleaseAll(); });
}

void BBSDevice::Post(std::function<void(BBSDevice&)> fn)
{
    // weak_from_this works because Create hands the device out only in a shared_ptr; a block whose
    // device is already gone is dropped.
    std::weak_ptr<BBSDevice> wpDevice = weak_from_this();
    m_pQueue->Post([wpDevice, fn = std::move(fn)] {
        if (auto p = wpDevice.lock(); p && !p->m_bClosed)
            fn(*p);
    });
}

void BBSDevice::handleRawPackageData(const SDataPackage& pkg)
{
    Post([pkg](BBSDevice& d) {
        d.m_pUnconfirmed->receiveRawPackageData(pkg);
        d.m_pConfirmed->receiveRawPackageData(pkg);
    });
}

void BBSDevice::writeUnconfirmedPackageToPortNumber(uint32_t nPort, const uint8_t* pData, size_t nSize)
{
    // The bytes are copied now because the caller's buffer need not outlive the posted block; a
    // null pointer gives an empty copy whatever nSize says.
    std::string bytes(reinterpret_cast<const char*>(pData), pData ? nSize : 0);
    Post([nPort, bytes](BBSDevice& d) {
        d.m_pUnconfirmed->sendRawPackageForPortNumber(nPort, reinterpret_cast<const uint8_t*>(bytes.data()),
                                                      bytes.size());
    });
}

void BBSDevice::openConfirmedConnection()
{
    Post([](BBSDevice& d) { d.m_pConfirmed->open(); });
}

void BBSDevice::closeConfirmedConnection()
{
    Post([](BBSDevice& d) { d.m_pConfirmed->close(); });
}

void BBSDevice::writeConfirmedPackageData(const uint8_t* pData, size_t nSize)
{
    std::string bytes(reinterpret_cast<const char*>(pData), pData ? nSize : 0);
    Post([bytes](BBSDevice& d) {
        d.m_pConfirmed->sendRawPackageWithPayload(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                  bytes.size());
    });
}

void BBSDevice::writeRawPackageData(const SDataPackage& pkg)
{
    // On the device's queue the write happens at once, which keeps its order with other queue
    // work; from any other thread it is posted. The null check covers the closed state, since
    // ReleaseAll resets m_pConnection.
    if (m_pQueue->IsCurrent()) {
        if (m_pConnection)
            BBSRawPackageStream::writePackage(*m_pConnection, pkg.m_aBytes, sizeof(pkg.m_aBytes));
        return;
    }
    Post([pkg](BBSDevice& d) {
        if (d.m_pConnection)
            BBSRawPackageStream::writePackage(*d.m_pConnection, pkg.m_aBytes, sizeof(pkg.m_aBytes));
    });
}
