#pragma once
// The machine's usable IPv4 interfaces (running, not loopback), and the network settings of the
// application core: the ports and the broadcast address, which tests replace so they can run
// beside other tests in the private network namespace.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SNetInterface {
    std::string name{};         // "eth0"
    unsigned index = 0;         // if_nametoindex
    uint32_t address = 0;       // IPv4, network byte order
    std::string addressText{};  // dotted
};

// Lists interfaces; false when the system's list cannot be read.
typedef std::function<bool(std::vector<SNetInterface>* pList)> tNetInterfaceLister;

struct SNetSettings {
    uint16_t nQueryPort = 10002;  // discovery query, echo probe and network settings
    uint16_t nDataPort = 10003;   // unit protocol, protocol flag not 0
    uint16_t nRecoveryPort = 23;  // unit protocol, protocol flag 0
    uint16_t nReplyPort = 10004;  // discovery replies (0: any free port)
    std::string sBroadcastAddress = "255.255.255.255";
    tNetInterfaceLister fnInterfaces{};  // empty: the system's list
    double dConnectTimeout = 10.0;       // seconds
    unsigned nEchoChecks = 22;           // checks of one echo probe, dEchoInterval apart
    double dEchoInterval = 0.05;         // seconds
    size_t nSendQueueCap = 1024 * 1024;  // bytes a unit's stream may hold back
    double dSendStall = 5.0;             // seconds a stream may take nothing (the supervision's)
};

class CNetInterfaces {
public:
    // getifaddrs: every IPv4 entry with IFF_RUNNING set and IFF_LOOPBACK clear, in list order.
    static bool ListSystem(std::vector<SNetInterface>* pList);
    // The settings' lister, or the system's.
    static bool List(const SNetSettings& settings, std::vector<SNetInterface>* pList);
    // Only the named interfaces of the system's list (tests pick one side of a veth pair).
    static tNetInterfaceLister Only(std::vector<std::string> vNames);
};
