#pragma once
// A MIDI client on the system's MIDI service: lists the endpoints other programs offer, binds
// one input port to a source and one output port to a destination, both chosen by unique ID.
// The ALSA sequencer backend (OpenAlsaMidiClient) and the loopback backend of the tests
// (CLoopbackMidiBus) implement it. Std types only.
//
// Threads: every call is made on one thread (the owner's, normally the main thread). The byte
// procedure of an input port runs on the backend's own thread; it must only move the bytes on.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/VlResult.h"

// Whether the client could reach the MIDI service. A client that is not ready lists no
// endpoints and binds nothing; GetStateText says why.
enum MIDI_CLIENT_STATE : uint32_t {
    MIDI_CLIENT_READY = 0,
    MIDI_CLIENT_NO_SERVICE = 1,  // no sequencer device on this machine
    MIDI_CLIENT_FAILED = 2,      // the device exists but could not be opened
};

// What an endpoint can do for us.
enum : uint32_t {
    MIDI_ENDPOINT_SOURCE = 0x1,       // we can read from it
    MIDI_ENDPOINT_DESTINATION = 0x2,  // we can write to it
};

// One endpoint of another program or device. Texts are UTF-8 as the service reports them.
struct MIDI_ENDPOINT {
    int32_t id = 0;        // MidiUniqueId of "client:port"; stable across runs
    std::string client{};  // the owning client's name
    std::string port{};    // the port's name
    uint32_t roles = 0;    // MIDI_ENDPOINT_SOURCE | MIDI_ENDPOINT_DESTINATION
    std::string Name() const { return client + ":" + port; }
};

// Raw MIDI bytes of one received event or packet (complete messages; SysEx may arrive in
// several pieces). Called on the backend's thread.
typedef std::function<void(const uint8_t* pBytes, size_t nCount)> tMidiBytesProc;

// A bound input port. Destroying it disconnects the source, deletes the port and stops the
// backend's reader: once the destructor returns the byte procedure is never called again.
class IMidiInputPort {
public:
    virtual ~IMidiInputPort() = default;
    virtual int32_t GetSourceId() const = 0;
};

// A bound output port. Destroying it disconnects and deletes the port.
class IMidiOutputPort {
public:
    virtual ~IMidiOutputPort() = default;
    virtual int32_t GetDestinationId() const = 0;
    // Sends raw MIDI bytes: complete messages, or SysEx pieces that later calls continue.
    // 0, or 0x80004005 when the service refused the data.
    virtual tVlResult Send(const uint8_t* pBytes, size_t nCount) = 0;
};

class IMidiClient {
public:
    virtual ~IMidiClient() = default;

    virtual MIDI_CLIENT_STATE GetState() const = 0;
    virtual std::string GetStateText() const = 0;

    // Every endpoint of other clients, in the service's order; empty when not ready.
    virtual std::vector<MIDI_ENDPOINT> GetEndpoints() = 0;
    // The roles of the endpoint with this ID, 0 when none has it.
    virtual uint32_t FindEndpoint(int32_t id) = 0;

    // Creates an input port named sPortName, connects the source to it and starts reading.
    // Null with *pResult 0x80000003 when no source has that ID, 0x80004005 when the service
    // refused the port or the connection (or an input port is already open on this client).
    virtual std::unique_ptr<IMidiInputPort> OpenInput(int32_t id, const std::string& sPortName,
                                                      tMidiBytesProc proc, tVlResult* pResult) = 0;
    // Creates an output port named sPortName bound to the destination; the same codes.
    virtual std::unique_ptr<IMidiOutputPort> OpenOutput(int32_t id, const std::string& sPortName,
                                                        tVlResult* pResult) = 0;
};

// Why this machine offers no MIDI service (a text for the user), or empty when its sequencer
// device sDevice is there.
std::string MidiServiceProblem(const std::string& sDevice = "/dev/snd/seq");

// The ALSA sequencer client of that name. Always returns a client: without /dev/snd/seq or when
// the sequencer cannot be opened its state says so and it offers nothing. Null only when
// memory runs out.
std::unique_ptr<IMidiClient> OpenAlsaMidiClient(const std::string& sClientName);
