#pragma once
// The protocol pair between the application and BoltBridgeService, declared once for both sides.
// Every method is one-way: nothing returns and the service reports no failure to the
// application. A device is named on both sides by its device UID text.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/servicelink/LinkFrame.h"

class CServiceLink;

// Application to service, method numbers in declaration order.
enum eBoltBridgeServiceMethod : uint16_t {
    kBBSWriteUnconfirmed = 1,
    kBBSOpenConfirmed = 2,
    kBBSCloseConfirmed = 3,
    kBBSWriteConfirmed = 4,
    kBBSStart = 5,
    kBBSStop = 6
};

// Service to application.
enum eBBSListenerMethod : uint16_t {
    kBBLDeviceAdded = 1,
    kBBLDeviceRemoved = 2,
    kBBLReceivedUnconfirmed = 3,
    kBBLReceivedConfirmed = 4
};

class BoltBridgeServiceProtocol {
public:
    virtual ~BoltBridgeServiceProtocol() = default;
    virtual void writeUnconfirmedPackageForDevice(const std::string& sUid, uint32_t nPort,
                                                  const uint8_t* pData, size_t nSize) = 0;
    virtual void openConfirmedConnectionForDevice(const std::string& sUid) = 0;
    virtual void closeConfirmedConnectionForDevice(const std::string& sUid) = 0;
    virtual void writeConfirmedPackageForDevice(const std::string& sUid, const uint8_t* pData,
                                                size_t nSize) = 0;
    // The block is held uncalled until stop.
    virtual void startWithQosBooster(std::function<void()> fnBooster) = 0;
    virtual void stop() = 0;
};

class BBSListener {
public:
    virtual ~BBSListener() = default;
    // sPciDebug is empty when the device has none.
    virtual void deviceAddedWithDeviceUid(const std::string& sUid, const std::string& sPciDebug) = 0;
    virtual void deviceRemovedWithDeviceUid(const std::string& sUid) = 0;
    virtual void receivedUnconfirmedPackageData(const std::string& sUid, const uint8_t* pData, size_t nSize,
                                                uint32_t nPort) = 0;
    virtual void receivedConfirmedPackageData(const std::string& sUid, const uint8_t* pData,
                                              size_t nSize) = 0;
};

// The signatures each side accepts (for CServiceLink).
const char* BoltBridgeServiceSignature(uint16_t nMethod);
const char* BBSListenerSignature(uint16_t nMethod);

// Calls the method a decoded message names (its arguments match the signature).
void DispatchToService(const SLinkMessage& msg, BoltBridgeServiceProtocol& service);
void DispatchToListener(const SLinkMessage& msg, BBSListener& listener);

// The far side's object as a frame writer over a link (which must outlive it). Sends from any
// thread; a link that has ended drops the call.
class CServiceProxy : public BoltBridgeServiceProtocol {
public:
    explicit CServiceProxy(CServiceLink& link) : m_Link(link) {}
    void writeUnconfirmedPackageForDevice(const std::string& sUid, uint32_t nPort, const uint8_t* pData,
                                          size_t nSize) override;
    void openConfirmedConnectionForDevice(const std::string& sUid) override;
    void closeConfirmedConnectionForDevice(const std::string& sUid) override;
    void writeConfirmedPackageForDevice(const std::string& sUid, const uint8_t* pData, size_t nSize) override;
    // The block stays on this side: the service's only answer would be its call at stop.
    void startWithQosBooster(std::function<void()> fnBooster) override;
    void stop() override;

private:
    CServiceLink& m_Link;
};

class CListenerProxy : public BBSListener {
public:
    explicit CListenerProxy(CServiceLink& link) : m_Link(link) {}
    void deviceAddedWithDeviceUid(const std::string& sUid, const std::string& sPciDebug) override;
    void deviceRemovedWithDeviceUid(const std::string& sUid) override;
    void receivedUnconfirmedPackageData(const std::string& sUid, const uint8_t* pData, size_t nSize,
                                        uint32_t nPort) override;
    void receivedConfirmedPackageData(const std::string& sUid, const uint8_t* pData, size_t nSize) override;

private:
    CServiceLink& m_Link;
};
