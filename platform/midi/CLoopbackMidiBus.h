#pragma once
// A MIDI service in memory, for tests: endpoints that tests add and remove, clients that list
// and bind them like sequencer clients, input fed by the test and output recorded for it.
// Fed packets reach the bound input ports on the bus's own delivery thread, in feed order, one
// byte-procedure call per packet, as the sequencer's reader would deliver them.
//
// Endpoint IDs are made as the sequencer backend makes them (MidiUniqueId of "client:port").
// The bus must outlive every client it made. Test calls may come from any thread.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi/IMidiClient.h"

class CLoopbackMidiBus {
public:
    struct SBus;

    // An open port of a client, as the service sees it.
    struct PORT_INFO {
        std::string client;
        std::string port;
        int32_t endpoint = 0;
        bool input = false;
    };

    CLoopbackMidiBus();
    ~CLoopbackMidiBus();  // stops the delivery thread
    CLoopbackMidiBus(const CLoopbackMidiBus&) = delete;
    CLoopbackMidiBus& operator=(const CLoopbackMidiBus&) = delete;

    // A new endpoint at the end of the service's order; returns its ID.
    int32_t AddEndpoint(const std::string& sClient, const std::string& sPort, uint32_t roles);
    // The endpoint leaves: bound inputs get nothing more, sends to it are dropped.
    void RemoveEndpoint(int32_t id);
    // Whether clients made from now on reach the service (false: as without a sequencer).
    void SetServiceAvailable(bool bAvailable);

    // One packet, or several, from source id; delivered later on the delivery thread.
    void Feed(int32_t id, std::vector<uint8_t> vPacket);
    void FeedPackets(int32_t id, std::vector<std::vector<uint8_t>> vPackets);
    // Waits until everything fed so far has been handed to the input ports (or the bound
    // passes); returns whether it was.
    bool WaitDelivered(std::chrono::milliseconds bound = std::chrono::milliseconds(10000));
    // Packets handed to input ports so far.
    uint64_t DeliveredPackets() const;

    // What clients sent to destination id, one entry per Send call.
    std::vector<std::vector<uint8_t>> Sent(int32_t id) const;
    void ClearSent();

    std::vector<std::string> ClientNames() const;  // clients alive, in creation order
    std::vector<PORT_INFO> OpenPorts() const;

    std::unique_ptr<IMidiClient> CreateClient(const std::string& sName);

private:
    std::shared_ptr<SBus> m_pBus;
};
