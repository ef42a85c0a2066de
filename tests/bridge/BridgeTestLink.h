#pragma once
// What the bridge tests share: a writer that records the packages a stream hands to the device,
// and a payload sink, both safe to fill on a stream's queue and read on the test thread.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/package/DataPackage.h"

class CPackageLog {
public:
    void Add(const SDataPackage& pkg)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_vPackages.push_back(pkg);
    }
    std::vector<SDataPackage> Take()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<SDataPackage> v;
        v.swap(m_vPackages);
        return v;
    }

private:
    std::mutex m_Mutex;
    std::vector<SDataPackage> m_vPackages;
};

class CPayloadLog {
public:
    void Add(const uint8_t* p, size_t n)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_vPayloads.emplace_back(reinterpret_cast<const char*>(p), n);
    }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<std::string> v;
        v.swap(m_vPayloads);
        return v;
    }

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_vPayloads;
};

inline std::string PayloadOf(const SDataPackage& pkg)
{
    return std::string(reinterpret_cast<const char*>(pkg.Payload()), pkg.PayloadLength());
}
