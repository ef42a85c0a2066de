#pragma once
// The application's side of the protocol, recorded as text lines for the service tests.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/servicelink/BoltBridgeProtocol.h"

class CRecordingListener : public BBSListener {
public:
    void deviceAddedWithDeviceUid(const std::string& uid, const std::string& pci) override
    {
        Add("added " + uid + " [" + pci + "]");
    }
    void deviceRemovedWithDeviceUid(const std::string& uid) override
    {
        if (m_fnOnRemoved)
            m_fnOnRemoved();
        Add("removed " + uid);
    }
    void receivedUnconfirmedPackageData(const std::string& uid, const uint8_t* p, size_t n,
                                        uint32_t port) override
    {
        if (m_fnOnDatagram)
            m_fnOnDatagram();
        Add("datagram " + uid + " " + std::to_string(port) + " " +
            std::string(reinterpret_cast<const char*>(p), n));
    }
    void receivedConfirmedPackageData(const std::string& uid, const uint8_t* p, size_t n) override
    {
        Add("stream " + uid + " " + std::string(reinterpret_cast<const char*>(p), n));
    }

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_vLines;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_vLines.size();
    }
    // Runs on the service's queue when a removal is reported, before it is recorded.
    std::function<void()> m_fnOnRemoved;
    // Runs on the device's queue when a datagram is reported, before it is recorded.
    std::function<void()> m_fnOnDatagram;

private:
    void Add(std::string s)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_vLines.push_back(std::move(s));
    }
    std::mutex m_Mutex;
    std::vector<std::string> m_vLines;
};
