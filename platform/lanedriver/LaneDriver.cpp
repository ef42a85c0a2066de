#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/lanedriver/ILaneDriver.h"

namespace {

// Linux has no Thunderbolt driver of the maker: nothing is ever found.
class CNoLaneDriver : public ILaneDriver {
public:
    const char* BackendName() const override { return "not available"; }
    std::unique_ptr<ILaneWatch> Watch(const std::string&, CSerialQueue&, std::function<void(tLaneService)>,
                                      std::function<void(tLaneService)>) override
    {
        return std::make_unique<ILaneWatch>();
    }
    bool ReadProperties(tLaneService, std::vector<SLaneProperty>&) override { return false; }
    bool SearchProperty(tLaneService, const std::string&, bool, SLaneProperty&) override { return false; }
    tVlResult Open(tLaneService, uint32_t, std::shared_ptr<ILaneConnection>&) override
    {
        return VlErrno(ENODEV);
    }
};

}  // namespace

const SLaneProperty* SLaneProperty::Find(const std::string& sKey) const
{
    for (const SLaneProperty& p : m_vDict) {
        if (p.m_sKey == sKey)
            return &p;
    }
    return nullptr;
}

std::unique_ptr<ILaneDriver> CreateNoLaneDriver()
{
    return std::make_unique<CNoLaneDriver>();
}

namespace {

// The simulated unit's socket, or null when the system's (absent) driver is meant.
const char* SimSocketPath()
{
    const char* pszPath = std::getenv("VELMAR_LANEDRIVER_SIM");
    return pszPath != nullptr && *pszPath != '\0' ? pszPath : nullptr;
}

}  // namespace

ILaneDriver& LaneDriver()
{
    // Never destroyed: queues of the service may still call it while the process ends.
    static ILaneDriver* s_pDriver = [] {
        const char* pszPath = SimSocketPath();
        return (pszPath ? CreateSimLaneDriver(pszPath) : CreateNoLaneDriver()).release();
    }();
    return *s_pDriver;
}

const char* LaneDriverBackendName()
{
    return SimSocketPath() ? "simulated" : "not available";
}

std::string LaneErrorText(tVlResult nResult)
{
    if (nResult == VL_OK)
        return "success";
    if ((nResult & 0xFFFF0000u) == VL_E_SOCKET_BASE)
        return std::strerror(static_cast<int>(nResult - VL_E_SOCKET_BASE));
    char aText[32];
    std::snprintf(aText, sizeof(aText), "error 0x%08X", nResult);
    return aText;
}
