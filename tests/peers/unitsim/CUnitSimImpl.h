#pragma once
// Inside of CUnitSim: the units' state, owned by the emulator thread. Public calls reach it
// through Call(), which runs a function on that thread and waits for it; the received-message
// logs have a lock of their own so that tests can wait on them without stopping the thread.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>

#include "tests/peers/unitsim/CUnitSim.h"
#include "tests/peers/unitsim/UnitSimWire.h"

using tSimClock = std::chrono::steady_clock;

struct SSimConn {
    int fd = -1;
    uint32_t id = 0;
    std::string in;
    std::string out;
    bool closeAfterFlush = false;
    in_addr local{};                // the unit's address as this client reached it
    bool probeOutstanding = false;  // the unit's last "?aliverequest" is not answered yet
};

// One IPv4 network of an interface.
struct SSimSegment {
    in_addr addr{};
    in_addr mask{};
};

struct SSimStream {
    SUnitSimStream info;
    uint32_t owner = 0;  // connection that asked for it: its streams end with it
    in_addr local{};     // that connection's local address: the datagrams' source
    tSimClock::time_point nextSend;
};

// A channel's meter level: fixed, or a ramp up and down when periodMs is above 0.
struct SSimMeter {
    float level = -20.0f;
    float second = -20.0f;
    float high = -20.0f;
    int periodMs = 0;
};

struct SSimRefusal {
    std::string word;
    int32_t result = 1;
    int remaining = -1;
    int after = 0;        // messages of the word still carried out before the first refusal
    bool silent = false;  // dropped without an answer
};

// One UDP port of one address, shared by the units that live there. A socket bound to one
// address gets no broadcasts: bcastFds, bound to 255.255.255.255 and to the directed broadcast
// address of the units' network, receive them.
struct SSimEndpoint {
    in_addr addr{};
    uint16_t port = 0;
    int configuredPort = 0;
    int fd = -1;
    std::vector<int> bcastFds;
    std::vector<std::size_t> units;
};

struct SSimUnit {
    SUnitSimConfig cfg;
    in_addr addr{};
    uint16_t tcpPort = 0;
    int listenFd = -1;
    bool accepting = true;
    std::size_t endpoint = 0;
    std::vector<SSimConn> conns;
    uint32_t nextConnId = 1;
    // Parameter store: word without its first letter -> address -> parameters.
    std::map<std::string, std::map<std::string, std::vector<std::string>>> store;
    std::vector<SUnitSimSlot> modules;  // 22 module slots
    std::vector<SSimStream> streams;
    uint32_t nextStreamId = 1;
    std::map<uint32_t, SSimMeter> meterLevels;  // by channel value, 0: every other channel
    uint32_t missedProbes = 0;
    tSimClock::time_point nextProbe;
    std::vector<SSimRefusal> refusals;
    bool silent = false;
    bool reading = true;  // false: its TCP connections are not read (their windows fill)
    bool answerDiscovery = true;
    bool answerEcho = true;
    bool restarting = false;
    tSimClock::time_point restartEnd;
    uint32_t identifyCount = 0;
    uint32_t programmedLines = 0;
};

struct CUnitSim::CImpl {
    std::vector<SSimUnit> units;
    std::vector<SSimEndpoint> endpoints;
    std::function<void(std::size_t, const SUnitSimReceived&)> trace;

    std::thread thread;
    std::thread::id threadId;
    bool running = false;
    int wakeFd = -1;
    std::mutex callMutex;
    std::deque<std::function<void()>> calls;
    bool stopRequested = false;

    mutable std::mutex logMutex;
    mutable std::condition_variable logCv;
    std::vector<std::vector<SUnitSimReceived>> logs;
    std::vector<std::size_t> connCounts;

    // Runs fn on the emulator thread (or here when it does not run) and waits for it.
    void Call(const std::function<void()>& fn);
    void Wake();
    void Loop();

    // Sockets (CUnitSim.cpp).
    tVlResult OpenListener(SSimUnit& u);
    void CloseListener(SSimUnit& u);
    void AcceptOn(std::size_t ui);
    void ReadConn(std::size_t ui, uint32_t id);
    SSimConn* FindConn(std::size_t ui, uint32_t id);
    void FlushConn(SSimConn& c);
    void CloseConn(std::size_t ui, std::size_t ci);
    void CloseAllConns(std::size_t ui);
    void ReadUdp(std::size_t ei, int fd, bool bcast);
    void SendUdp(const SSimEndpoint& ep, const SSimUnit& u, const in_addr& to, uint16_t port,
                 const std::string& bytes, const in_addr* localDst);
    void Timers();
    void UpdateConnCount(std::size_t ui);
    void Log(std::size_t ui, bool udp, uint32_t conn, const std::string& text);

    // Protocol (CUnitSim_Protocol.cpp).
    void HandleMessage(std::size_t ui, SSimConn& c, const SUnitSimMsg& msg);
    void HandleDatagram(std::size_t ui, const SSimEndpoint& ep, const std::string& data,
                        const sockaddr_in& from, const in_addr* localDst, bool& echoed);
    std::string DiscoveryReply(const SSimUnit& u) const;
    void Reply(SSimConn& c, const std::string& bytes);
    void SendAll(SSimUnit& u, const std::string& bytes, const SSimConn* except = nullptr);
    void StoreSet(SSimUnit& u, const std::string& word, const std::vector<std::string>& params);
    std::vector<std::string> QueryAnswer(const SSimUnit& u, const std::string& word,
                                         const std::vector<std::string>& request) const;
    bool HandleList(SSimUnit& u, SSimConn& c, const SUnitSimMsg& msg);
    bool HandleMeters(SSimUnit& u, SSimConn& c, const SUnitSimMsg& msg);
    bool HandleModules(SSimUnit& u, SSimConn& c, const SUnitSimMsg& msg);
    void BeginRestart(std::size_t ui);
    void SendMeters(SSimUnit& u, SSimStream& s);
    std::vector<std::string> HwConfParams(const SSimUnit& u, int32_t card) const;
    std::vector<std::string> SwVerParams(const SSimUnit& u, int32_t card) const;
};
