#pragma once
// The maker's Thunderbolt driver as the bridge service uses it: matching notices for its
// services, their registry properties, and the user client (command memory, the asynchronous
// command callback, the method that writes one package). Linux has no such driver: LaneDriver()
// is the "none" backend, which finds no service, unless VELMAR_LANEDRIVER_SIM names the Unix
// socket of a simulated unit (SimLaneWire.h), which the simulated driver then serves.
//
// Results are tVlResult: 0, or 0x80000000 + errno.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/VlResult.h"

class CSerialQueue;

// A registry entry of one driver service; 0 never names one.
typedef uint64_t tLaneService;

// One registry property: a text, or a dictionary of further properties.
struct SLaneProperty {
    std::string m_sKey;
    std::string m_sText;
    bool m_bDict = false;
    std::vector<SLaneProperty> m_vDict;

    // The dictionary's entry of that key, or nullptr.
    const SLaneProperty* Find(const std::string& sKey) const;
};

// The service name the driver registers, and its user-client numbers.
constexpr const char* kLaneServiceName = "lanedriver";
constexpr uint32_t kLaneOpenType = 0;
constexpr uint32_t kLaneCommandMemory = 1;
constexpr uint32_t kLaneRegisterCommandCallback = 13;  // "ucmRegisterCommandCallback"
constexpr uint32_t kLaneWritePackage = 8;

// An open user client. Releasing it closes the client; the memory it mapped stays readable
// until then.
class ILaneConnection {
public:
    virtual ~ILaneConnection() = default;
    virtual tVlResult MapMemory(uint32_t nType, uint8_t*& pAddress, size_t& nSize) = 0;
    virtual void UnmapMemory(uint32_t nType, uint8_t* pAddress) = 0;
    // An asynchronous method: fn runs on queue whenever the driver signals. The queue must
    // outlive this connection.
    virtual tVlResult CallAsyncMethod(uint32_t nSelector, CSerialQueue& queue, std::function<void()> fn) = 0;
    // A method with one structure as input.
    virtual tVlResult CallStructMethod(uint32_t nSelector, const void* pInput, size_t nSize) = 0;
};

// Matching notices last while this lives.
class ILaneWatch {
public:
    virtual ~ILaneWatch() = default;
};

class ILaneDriver {
public:
    virtual ~ILaneDriver() = default;
    // "simulated" or "not available", for the system report.
    virtual const char* BackendName() const = 0;

    // Watches services of that name. added runs for each service present, inline before this
    // returns, then on queue for each first publication; removed runs on queue per termination.
    // Call it on queue; the queue must outlive the watch.
    virtual std::unique_ptr<ILaneWatch> Watch(const std::string& sServiceName, CSerialQueue& queue,
                                              std::function<void(tLaneService)> added,
                                              std::function<void(tLaneService)> removed) = 0;

    // All properties of the entry; false when it is unknown.
    virtual bool ReadProperties(tLaneService hService, std::vector<SLaneProperty>& vOut) = 0;
    // One property, searched in the entry and, with bParents, its parents.
    virtual bool SearchProperty(tLaneService hService, const std::string& sKey, bool bParents,
                                SLaneProperty& out) = 0;

    virtual tVlResult Open(tLaneService hService, uint32_t nType, std::shared_ptr<ILaneConnection>& pOut) = 0;
};

// The process's driver, chosen at first use from the environment.
ILaneDriver& LaneDriver();
// The backend LaneDriver() chooses here ("simulated" or "not available"), without making it.
const char* LaneDriverBackendName();

std::unique_ptr<ILaneDriver> CreateNoLaneDriver();
// Connects to the far side listening at sSocketPath; without it the driver finds nothing.
std::unique_ptr<ILaneDriver> CreateSimLaneDriver(const std::string& sSocketPath);

// The system's text for a result code.
std::string LaneErrorText(tVlResult nResult);
