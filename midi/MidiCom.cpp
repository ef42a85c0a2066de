/*
 * Moves MIDI bytes between the platform MIDI client's ports and two byte queues. On the input
 * side, the port callback appends bytes to the queue under the mutex, passes an in-code to the
 * engine and signals the engine's input signal; TakeQueued drains the queue. On the output side,
 * ProcessDataOut drains the queue under the mutex and then sends without the lock, in pieces of at
 * most MAX_PACKET bytes. On either side, SetDeviceId closes the current port before opening a new
 * one, and Initialize must supply the engine first.
 */
#include "midi/MidiCom.h"

#include <algorithm>
#include <new>

#include "midi/MidiMain.h"
#include "shared/CVlLock.h"

namespace {

// Moves every queued byte out and empties the queue; the caller holds the queue's lock.
tVlResult DrainLocked(CDataQueue& queue, std::vector<unsigned char>& vOut)
{
    // The queue is emptied in every outcome, so a failed allocation or read drops all queued
    // bytes.
    vOut.clear();
    int nCount = 0;
    queue.GetCount(&nCount);
    if (nCount <= 0)
        return VL_OK;
    try {
        vOut.resize(static_cast<size_t>(nCount));
    } catch (...) {
        queue.Reset();
        return VL_E_FAIL;
    }
    for (int i = 0; i < nCount; ++i) {
        const tVlResult r = queue.GetAt(i, &vOut[static_cast<size_t>(i)]);
        if (r != VL_OK) {
            vOut.clear();
            queue.Reset();
            return r;
        }
    }
    queue.Reset();
    return VL_OK;
}

}  // namespace

// ---- input ----

CMidiInput::CMidiInput() : m_pQueue(CDataQueue::Create(CDataQueue::MIDI_CAPACITY))
{
    // The mutex guards the queue between the port callback and TakeQueued.
    pthread_mutex_init(&m_Mutex, nullptr);
}

CMidiInput::~CMidiInput()
{
    // Closes the port first, so the reader has stopped before the queue and the mutex go.
    Terminate();
    m_pQueue.reset();
    pthread_mutex_destroy(&m_Mutex);
}

tVlResult CMidiInput::Initialize(CMidiMain* pMidiMain)
{
    if (!pMidiMain)
        return VL_E_POINTER;
    m_pMidiMain = pMidiMain;
    // The engine's signal is kept so each arriving packet can wake the engine.
    m_Signal = pMidiMain->GetInputSignal();
    return VL_OK;
}

int32_t CMidiInput::GetDeviceId(bool* pVirtual) const
{
    if (pVirtual)
        *pVirtual = m_bVirtual;
    return m_nDeviceId;
}

tVlResult CMidiInput::SetDeviceId(int32_t id, bool /*bVirtual*/)
{
    // Any open port is closed first; id -1 only closes it.
    Terminate();
    if (id == -1)
        return VL_OK;
    // The id is stored before validation, so GetDeviceId reports it even when opening fails.
    m_nDeviceId = id;
    IMidiClient* pClient = m_pMidiMain ? m_pMidiMain->GetClient() : nullptr;
    // The endpoint must be a source.
    if (!pClient || !(pClient->FindEndpoint(id) & MIDI_ENDPOINT_SOURCE))
        return VL_E_INVALIDARG;
    tVlResult result = VL_E_FAIL;
    try {
        m_pPort = pClient->OpenInput(
            id, kMidiInputPort,
            [this](const uint8_t* pBytes, size_t nCount) { MidiReadProc(this, pBytes, nCount); }, &result);
    } catch (...) {
        m_pPort.reset();
        result = VL_E_FAIL;
    }
    // A null port with a VL_OK result is reported as VL_E_FAIL.
    if (!m_pPort)
        return result == VL_OK ? VL_E_FAIL : result;
    return VL_OK;
}

tVlResult CMidiInput::Terminate()
{
    // The port's destructor joins the reader: no QueueInData runs after this line.
    m_pPort.reset();
    m_nDeviceId = -1;
    m_bVirtual = false;
    return VL_OK;
}

void CMidiInput::MidiReadProc(CMidiInput* pInput, const uint8_t* pBytes, size_t nCount)
{
    if (!pInput || !pBytes)
        return;
    // A packet longer than a queue can hold overflows it anyway; the count stays 32-bit.
    const size_t nClamped = std::min<size_t>(nCount, 0xFFFFFFFFu);
    pInput->QueueInData(static_cast<uint32_t>(nClamped), pBytes);
}

tVlResult CMidiInput::QueueInData(uint32_t nCount, const unsigned char* pBytes)
{
    if (!pBytes)
        return VL_E_POINTER;
    if (nCount == 0)
        return VL_OK;
    if (!m_pQueue)
        return VL_E_NOTREADY;
    tVlResult result = VL_OK;
    // SetInCode receives 1 when every byte was queued and 2 when the queue overflowed.
    uint32_t nCode = 1;
    {
        CVlLock lock(&m_Mutex);
        for (uint32_t i = 0; i < nCount; ++i) {
            if (m_pQueue->Add(pBytes[i]) != VL_OK) {
                // On overflow the whole queue is discarded, including bytes that were queued
                // earlier.
                m_pQueue->Reset();
                nCode = 2;
                result = VL_E_FAIL;
                break;
            }
        }
    }
    if (m_pMidiMain)
        m_pMidiMain->SetInCode(nCode);
    // The signal is raised outside the lock, even after a failure.
    m_Signal.Signal();
    return result;
}

tVlResult CMidiInput::TakeQueued(std::vector<unsigned char>& vOut)
{
    vOut.clear();
    if (!m_pQueue)
        return VL_E_NOTREADY;
    CVlLock lock(&m_Mutex);
    return DrainLocked(*m_pQueue, vOut);
}

// ---- output ----

CMidiOutput::CMidiOutput() : m_pQueue(CDataQueue::Create(CDataQueue::MIDI_CAPACITY))
{
    pthread_mutex_init(&m_Mutex, nullptr);
}

CMidiOutput::~CMidiOutput()
{
    Terminate();
    m_pQueue.reset();
    pthread_mutex_destroy(&m_Mutex);
}

tVlResult CMidiOutput::Initialize(CMidiMain* pMidiMain)
{
    if (!pMidiMain)
        return VL_E_POINTER;
    m_pMidiMain = pMidiMain;
    return VL_OK;
}

int32_t CMidiOutput::GetDeviceId(bool* pVirtual) const
{
    if (pVirtual)
        *pVirtual = m_bVirtual;
    return m_nDeviceId;
}

tVlResult CMidiOutput::SetDeviceId(int32_t id, bool /*bVirtual*/)
{
    Terminate();
    if (id == -1)
        return VL_OK;
    m_nDeviceId = id;
    IMidiClient* pClient = m_pMidiMain ? m_pMidiMain->GetClient() : nullptr;
    if (!pClient || !(pClient->FindEndpoint(id) & MIDI_ENDPOINT_DESTINATION))
        return VL_E_INVALIDARG;
    tVlResult result = VL_E_FAIL;
    try {
        m_pPort = pClient->OpenOutput(id, kMidiOutputPort, &result);
    } catch (...) {
        m_pPort.reset();
        result = VL_E_FAIL;
    }
    if (!m_pPort)
        return result == VL_OK ? VL_E_FAIL : result;
    return VL_OK;
}

tVlResult CMidiOutput::Terminate()
{
    m_pPort.reset();
    m_nDeviceId = -1;
    m_bVirtual = false;
    return VL_OK;
}

tVlResult CMidiOutput::SendMidi(uint32_t nCount, const unsigned char* pBytes)
{
    // Without a port the bytes are discarded and VL_OK is returned; the port's Send results are
    // never checked.
    if (!m_pPort || !pBytes)
        return VL_OK;
    for (uint32_t nDone = 0; nDone < nCount;) {
        const uint32_t nPiece = std::min(nCount - nDone, MAX_PACKET);
        m_pPort->Send(pBytes + nDone, nPiece);
        nDone += nPiece;
    }
    return VL_OK;
}

tVlResult CMidiOutput::ProcessDataOut()
{
    if (!m_pQueue)
        return VL_E_NOTREADY;
    std::vector<unsigned char> vBytes;
    tVlResult result;
    {
        CVlLock lock(&m_Mutex);
        // The lock is held only while draining, so sending never blocks the code that fills the
        // queue.
        result = DrainLocked(*m_pQueue, vBytes);
    }
    if (result != VL_OK || vBytes.empty())
        return result;
    return SendMidi(static_cast<uint32_t>(vBytes.size()), vBytes.data());
}
