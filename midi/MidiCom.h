#pragma once
// The engine's two port objects. Each binds one port of the engine's sequencer client to one
// endpoint chosen by unique ID and starts unbound (ID -1). The input hands the bytes that
// arrive on the backend's reader thread to the main thread through a locked 2048-byte queue
// and the engine's input signal; the output sends byte blocks in packets of at most 256 bytes.
#include <pthread.h>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mainloop/CRunLoopSignal.h"
#include "platform/midi/IMidiClient.h"
#include "shared/CDataQueue.h"
#include "shared/VlResult.h"

class CMidiMain;

class CMidiInput {
public:
    CMidiInput();
    // Unbinds first, so no reader call runs any more; then frees the queue.
    virtual ~CMidiInput();
    CMidiInput(const CMidiInput&) = delete;
    CMidiInput& operator=(const CMidiInput&) = delete;

    // 0x80004003 for null.
    tVlResult Initialize(CMidiMain* pMidiMain);
    int32_t GetDeviceId(bool* pVirtual) const;
    // -1 unbinds (0). Otherwise the ID is kept whatever follows: 0x80000003 when no source has
    // it, 0x80004005 when the port could not be made or connected.
    tVlResult SetDeviceId(int32_t id, bool bVirtual);
    // Disconnects the source, stops the reader and deletes the port. 0.
    tVlResult Terminate();

    // Reader thread: one received packet.
    static void MidiReadProc(CMidiInput* pInput, const uint8_t* pBytes, size_t nCount);
    // Reader thread: queues the bytes and signals the engine. A full queue drops everything
    // queued and the rest of this call (code 2, 0x80004005).
    tVlResult QueueInData(uint32_t nCount, const unsigned char* pBytes);

    // Main thread: moves every queued byte to vOut (in order) and empties the queue.
    // 0x80070005 without a queue.
    tVlResult TakeQueued(std::vector<unsigned char>& vOut);
    bool HasQueue() const { return m_pQueue != nullptr; }

private:
    std::unique_ptr<CDataQueue> m_pQueue;
    pthread_mutex_t m_Mutex;                  // guards m_pQueue's contents
    std::unique_ptr<IMidiInputPort> m_pPort;  // the bound port, null while unbound
    int32_t m_nDeviceId = -1;
    bool m_bVirtual = false;
    CMidiMain* m_pMidiMain = nullptr;  // not owned
    CRunLoopSignal::CSender m_Signal;  // the engine's input signal
};

class CMidiOutput {
public:
    static constexpr uint32_t MAX_PACKET = 256;  // bytes in one packet

    CMidiOutput();
    virtual ~CMidiOutput();
    CMidiOutput(const CMidiOutput&) = delete;
    CMidiOutput& operator=(const CMidiOutput&) = delete;

    tVlResult Initialize(CMidiMain* pMidiMain);
    int32_t GetDeviceId(bool* pVirtual) const;
    // As the input's, with a destination.
    tVlResult SetDeviceId(int32_t id, bool bVirtual);
    tVlResult Terminate();

    // Sends the bytes in packets of at most 256 bytes; nothing while unbound. Always 0.
    tVlResult SendMidi(uint32_t nCount, const unsigned char* pBytes);
    // Sends and empties what the output queue holds.
    tVlResult ProcessDataOut();
    bool HasQueue() const { return m_pQueue != nullptr; }

private:
    std::unique_ptr<CDataQueue> m_pQueue;
    pthread_mutex_t m_Mutex;
    std::unique_ptr<IMidiOutputPort> m_pPort;
    int32_t m_nDeviceId = -1;
    bool m_bVirtual = false;
    CMidiMain* m_pMidiMain = nullptr;
};
