#pragma once
// Network unit emulator: plays one or several network units for tests and for trying the
// application by hand. Each unit answers the discovery query and the echo probe on its UDP
// port, speaks the text protocol on its TCP port with a parameter store of its own, and sends
// meter datagrams to the address and port a client announces.
//
// Sockets run on one thread of the emulator's own. Every public call may come from any thread;
// calls that change a unit run on that thread and have taken effect when they return. Units are
// numbered 0..count-1 in the order AddUnit added them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shared/VlResult.h"

// One module slot (0 main board, 1 SFP/Thunderbolt, 7..14 option cards, 16 Dante module,
// 21 SFP of the SABA group). hwStatus 0 empty, 1 OK, 2 error, 3 invalid.
struct SUnitSimSlot {
    uint32_t hwStatus = 0;
    std::string type;    // part number (seven characters) possibly followed by more
    std::string serial;  // at most 13 characters
    std::vector<std::pair<std::string, std::string>> versions;  // ("cpufw", "2.3.1.5"), ...
};

struct SUnitSimConfig {
    std::string devType = "KALO";   // KALO, MIRA, TRI, QUA, QUAS, LYRA, PEN, PENMOD, LYRAST, SABA ...
    std::string serial = "123456";  // the device key, at most 16 characters
    std::string name = "Studio A";  // sent as it stands: tests may give it commas, quotes, CR
    uint32_t unitId = 1;
    uint32_t protocolFlag = 1;  // 0: TCP port 23 and no meters
    uint32_t field5 = 2;        // fifth field of the discovery reply
    uint32_t modelNumber = 1;
    std::string address = "127.0.0.1";  // bind address; 0.0.0.0 answers on every address
    int udpPort = 10002;                // discovery and echo; 0 lets the system choose. Units on one
                                        // address with the same setting share the port
    int tcpPort = -1;                   // -1: 10003, or 23 when protocolFlag is 0; 0: system chooses
    int replyPort = 10004;              // discovery replies go to this port of the asker
    std::string firmware;               // main board "cpufw" a.b.c.d; empty: the type's default
    // Module slots; empty: a typical set for the device type (main board, cards, Dante module).
    std::vector<std::pair<uint32_t, SUnitSimSlot>> moduleSlots;
    uint32_t features[3] = {1, 1, 1};  // "gdevfeature" 1 meters (0 when protocolFlag is 0), 2, 3
    uint32_t firstStreamId = 1;        // id the unit gives its first meter stream
    int meterIntervalMs = 100;         // period of meter datagrams; 0: only SendMetersNow
    int restartMs = 1000;              // how long a restart keeps the unit away
    bool reportSets = true;            // tell the other clients of a '%' set with a '!' report
    int aliveProbeMs = 0;              // period of the unit's own "?aliverequest" to its clients; 0: none
};

// A message the unit received (TCP) or a datagram (UDP), as it arrived without its CR.
struct SUnitSimReceived {
    bool udp = false;
    uint32_t connection = 0;  // TCP: 1, 2, ... in the order the unit accepted them
    std::string text;
};

struct SUnitSimStream {
    uint32_t id = 0;
    bool created = false;  // "sppmcreate" seen
    bool enabled = false;
    std::string host;
    uint32_t port = 0;
    uint32_t maxChannels = 0;
    bool sixteenBit = false;
    std::vector<uint32_t> channels;  // per slot the channel value the client gave (0: free)
    uint32_t sent = 0;               // datagrams sent
};

class CUnitSim {
public:
    CUnitSim();
    ~CUnitSim();
    CUnitSim(const CUnitSim&) = delete;
    CUnitSim& operator=(const CUnitSim&) = delete;

    // Before Start. Returns the unit's number.
    std::size_t AddUnit(const SUnitSimConfig& config);
    // Binds every unit's sockets and starts the thread: 0, or 0x80000000 + errno of the
    // first socket call that failed (nothing stays open then).
    tVlResult Start();
    // Closes every socket and joins the thread; idempotent.
    void Stop();

    std::size_t GetUnitCount() const;
    uint16_t GetTcpPort(std::size_t unit) const;
    uint16_t GetUdpPort(std::size_t unit) const;
    std::string GetAddress(std::size_t unit) const;
    // The discovery reply the unit sends now (with its CR).
    std::string GetDiscoveryReply(std::size_t unit) const;

    // --- Scripting ---
    // Answer word (exact, any start character) with a non-zero result instead of carrying it
    // out, times times (-1: until cleared), once after messages of word were carried out.
    // word "*" stands for every '%' parameter set.
    void RefuseWord(std::size_t unit, const std::string& word, int32_t result, int times = -1, int after = 0);
    // Like RefuseWord, but the unit drops the message without any answer (it still answers
    // everything else): a unit that hangs in one command.
    void IgnoreWord(std::size_t unit, const std::string& word, int times = -1, int after = 0);
    void ClearRefusals(std::size_t unit);
    // Silent: the unit reads and drops everything (TCP, discovery, echo); connections stay.
    void SetSilent(std::size_t unit, bool silent);
    // Not reading: the unit takes no bytes from its TCP connections, so their windows fill and
    // the client's sends stop; connections stay open and nothing is answered.
    void SetReading(std::size_t unit, bool reading);
    void SetAnswersDiscovery(std::size_t unit, bool on);
    void SetAnswersEcho(std::size_t unit, bool on);
    // Closes every TCP connection of the unit now; it keeps listening.
    void DropConnections(std::size_t unit);
    // Stops (false) or resumes (true) listening: connection attempts are refused meanwhile.
    void SetAcceptConnections(std::size_t unit, bool accept);
    // As "&srestart": connections close, the unit is away for restartMs (no TCP, no UDP
    // answers), its meter streams are gone; its settings stay.
    void Restart(std::size_t unit);
    bool IsRestarting(std::size_t unit) const;
    // Stores params for word's address (as a set would) and reports it to every client:
    // "!word,0,params\r". params is the comma-separated parameter text.
    void ReportValue(std::size_t unit, const std::string& word, const std::string& params);
    // Stores without telling anybody.
    void SetValue(std::size_t unit, const std::string& word, const std::string& params);
    // The stored parameters for a query word and its address ("ggain", "0,3"), comma-separated,
    // or "" when nothing was stored.
    std::string GetValue(std::size_t unit, const std::string& queryWord, const std::string& keys) const;
    // Sends bytes as they stand to every client of the unit.
    void SendRaw(std::size_t unit, const std::string& bytes);
    // Asks every client "&aliverequest\r".
    void ProbeClients(std::size_t unit);
    // Probes of the periodic "?aliverequest" that a client had not answered by the next one.
    uint32_t GetMissedProbes(std::size_t unit) const;
    // New name (sent unescaped) / unit ID; report: tell the clients with "!sdevid".
    void SetName(std::size_t unit, const std::string& name, bool report);
    void SetUnitId(std::size_t unit, uint32_t unitId, bool report);
    // Changes a module slot; report: tell the clients with "!ghwconf" for card slot + 2.
    void SetSlot(std::size_t unit, uint32_t slot, const SUnitSimSlot& content, bool report);
    // Meter levels in dB for a channel value as the client put it into a stream ("sppmchn"
    // value, or set * 2048 + channel for "sppmextchn"); channel 0 stands for every channel
    // without a level of its own. Channels without any read -20 dB.
    void SetMeterLevel(std::size_t unit, uint32_t channel, float level, float secondLevel);
    // A slow ramp instead of a fixed level: from low up to high and back down in periodMs.
    void SetMeterRamp(std::size_t unit, uint32_t channel, float low, float high, int periodMs);
    // Sends one datagram for every enabled stream now.
    void SendMetersNow(std::size_t unit);

    // --- Observation ---
    std::vector<SUnitSimReceived> GetReceived(std::size_t unit) const;
    void ClearReceived(std::size_t unit);
    // Waits (at most timeoutMs) until a received message starts with prefix; true when one
    // did (also one received before the call).
    bool WaitForReceived(std::size_t unit, const std::string& prefix, int timeoutMs) const;
    std::size_t GetConnectionCount(std::size_t unit) const;
    bool WaitForConnectionCount(std::size_t unit, std::size_t count, int timeoutMs) const;
    std::vector<SUnitSimStream> GetMeterStreams(std::size_t unit) const;
    uint32_t GetIdentifyCount(std::size_t unit) const;
    uint32_t GetProgrammedLines(std::size_t unit) const;
    std::string GetName(std::size_t unit) const;
    uint32_t GetUnitId(std::size_t unit) const;

    // Called on the emulator's thread for every message and datagram a unit receives (for a
    // verbose command line); set before Start.
    void SetTrace(std::function<void(std::size_t unit, const SUnitSimReceived&)> trace);

    // Module slots a device type has by default, and its card-slot count S ("ghwconf" 2..S+1).
    static std::vector<std::pair<uint32_t, SUnitSimSlot>> DefaultSlots(const std::string& devType,
                                                                       const std::string& firmware,
                                                                       const std::string& serial);
    static uint32_t CardSlotCount(const std::string& devType);

    struct CImpl;

private:
    std::unique_ptr<CImpl> m_pImpl;
};
