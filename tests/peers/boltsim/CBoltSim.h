#pragma once
// Units attached by Thunderbolt, played on the far side of the simulated lane driver (the Unix
// socket that VELMAR_LANEDRIVER_SIM names). Each unit is published with its UID (and PCI debug
// text), answers "?edev\r" with its discovery reply to the reply port, runs the unit's end of
// the confirmed stream and carries it to a unit emulator's TCP port, and relays the emulator's
// meter datagrams as packages carrying the port the application announced in "sppmcreate".
// A share of packages can be dropped both ways.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SBoltSimUnit {
    std::string uid;
    std::string pciDebug;        // empty: none
    std::string discoveryReply;  // with its CR
    uint16_t tcpPort = 0;        // the emulator's unit protocol
    std::string tcpAddress = "127.0.0.1";
};

class CBoltSim {
public:
    CBoltSim();
    ~CBoltSim();
    CBoltSim(const CBoltSim&) = delete;
    CBoltSim& operator=(const CBoltSim&) = delete;

    // The socket path for VELMAR_LANEDRIVER_SIM; empty when it could not be made.
    const std::string& Path() const { return m_sPath; }
    // Where discovery replies go (the package's port).
    void SetReplyPort(uint16_t nPort) { m_nReplyPort = nPort; }
    // Share of packages lost in each direction, 0 to 1.
    void SetDropShare(double dShare) { m_dDrop = dShare; }
    // Published as soon as the driver is connected. Returns its number.
    size_t AddUnit(const SBoltSimUnit& unit);
    void RemoveUnit(size_t nUnit);
    // The meter port the application announced for the unit (0: none yet).
    uint16_t GetAnnouncedMeterPort(size_t nUnit);
    // Packages that carried stream bytes to the driver, resent ones included.
    uint32_t GetStreamPackagesSent() const { return m_nStreamSent.load(); }

    struct SUnit;

private:
    void Run();
    void Frame(uint8_t kind, uint64_t id, const std::string& body);
    void Publish(SUnit& u);
    void OnWrite(SUnit& u, const uint8_t* pRecord, size_t n);
    void SendPackage(SUnit& u, int type, int subCode, uint16_t port, uint16_t seq, uint16_t ack,
                     const std::string& payload);
    void SendStream(SUnit& u, size_t nFrom);
    void ToEmulator(SUnit& u, const std::string& bytes);
    bool Drop();

    std::string m_sDir, m_sPath;
    int m_nListen = -1;
    int m_nDriver = -1;
    int m_nWake[2] = {-1, -1};
    std::atomic<uint16_t> m_nReplyPort{10004};
    std::atomic<double> m_dDrop{0.0};
    std::atomic<uint32_t> m_nStreamSent{0};
    std::mutex m_Mutex;
    std::vector<std::shared_ptr<SUnit>> m_vUnits;
    uint64_t m_nRandom = 0x9E3779B97F4A7C15ull;
    std::atomic<bool> m_bStop{false};
    std::thread m_Thread;
};
