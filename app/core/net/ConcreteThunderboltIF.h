#pragma once
// One device the bridge service reported. Its confirmed stream's bytes go through a write queue
// into a pipe that the unit's receive thread reads; its datagrams (discovery replies, meters)
// are re-sent as UDP to 127.0.0.1, but only to the reply port and to the meter port announced
// for this unit. The first discovery reply gives its serial number, the key the core finds it
// by.
//
// Threads: the client's link queue delivers, the main thread opens, closes and writes, the
// receive thread reads. The lock guards the serial number, the pipe and the proxy use; the
// pipe's write end is written and closed only on the write queue.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "app/core/net/CThunderboltIF.h"
#include "platform/mainloop/CSerialQueue.h"

class BoltBridgeServiceProtocol;

class ConcreteThunderboltIF : public CThunderboltIF {
public:
    // Sends the discovery query to the reply port. pProxy: the service.
    ConcreteThunderboltIF(const std::string& sUid, const std::string& sPciDebug,
                          std::shared_ptr<BoltBridgeServiceProtocol> pProxy, uint16_t nReplyPort);
    ~ConcreteThunderboltIF() override;
    ConcreteThunderboltIF(const ConcreteThunderboltIF&) = delete;
    ConcreteThunderboltIF& operator=(const ConcreteThunderboltIF&) = delete;

    std::wstring GetName() override;
    int Open() override;
    void Close() override;
    ssize_t Read(void* pBuffer, size_t nLength) override;
    int Write(const void* pBuffer, size_t nLength) override;
    void SetMeterPort(uint16_t nPort) override;

    void ForwardConfirmedPackage(const uint8_t* pData, size_t nSize);
    void ForwardUnconfirmedPackage(uint32_t nPort, const uint8_t* pData, size_t nSize);
    void SendUnconfirmedPackage(uint32_t nPort, const uint8_t* pData, size_t nSize);

    std::wstring GetSerialNumber();
    const std::string& GetUid() const { return m_sUid; }

    struct SPipe;

private:
    std::recursive_mutex m_Lock;
    std::string m_sUid;
    std::shared_ptr<BoltBridgeServiceProtocol> m_pProxy;
    std::wstring m_sSerial;
    std::wstring m_sPciDebug;
    std::shared_ptr<SPipe> m_pPipe;  // null while the stream is closed
    uint16_t m_nReplyPort;
    std::atomic<uint16_t> m_nMeterPort{0};
    int m_nResendFd = -1;
    std::unique_ptr<CSerialQueue> m_pWriteQueue;  // declared last: drained before the rest goes
};
