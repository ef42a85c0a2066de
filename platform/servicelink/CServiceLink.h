#pragma once
// One end of the service link: reads frames on a serial queue and hands each message to the
// handler there; sends frames from any thread, one whole frame at a time. When the peer closes
// its end, a read fails or a bad frame arrives, the link ends: the closed function runs once on
// the queue and nothing more is read or sent.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/mainloop/CSerialQueue.h"
#include "platform/servicelink/LinkFrame.h"

class CServiceLink {
public:
    typedef std::function<void(const SLinkMessage&)> tHandler;

    // Adopts fd (a connected stream socket). queue must outlive the link. signature names the
    // methods this end accepts. Nothing is read before Start.
    CServiceLink(int fd, CSerialQueue& queue, tLinkSignature signature, tHandler handler,
                 std::function<void()> fnClosed);
    // Starts reading: from now on handler and fnClosed run on the queue.
    void Start();
    // Stops reading (waits for a running handler unless called from the queue) and closes fd.
    ~CServiceLink();
    CServiceLink(const CServiceLink&) = delete;
    CServiceLink& operator=(const CServiceLink&) = delete;

    // False when the link has ended or the frame could not be written whole.
    bool Send(const SLinkMessage& msg);
    bool IsOpen() const { return !m_bEnded.load(); }

private:
    void OnReadable();
    void End();

    int m_nFd;
    CSerialQueue& m_Queue;
    tLinkSignature m_Signature;
    tHandler m_Handler;
    std::function<void()> m_fnClosed;
    CSerialQueue::tReadSource m_hSource = 0;
    std::vector<uint8_t> m_vInput;  // on the queue only
    std::mutex m_SendMutex;
    std::atomic<bool> m_bEnded{false};
};
