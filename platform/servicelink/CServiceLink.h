#pragma once
// One end of the service link: reads frames on a serial queue and hands each message to the
// handler there; sends frames from any thread, one whole frame at a time. Sending never blocks:
// what the socket does not take at once waits, in order, in a bounded queue that the link's
// queue writes out as the socket takes it. When the peer closes its end, a read or write fails,
// a bad frame arrives, or the peer stops taking bytes (the waiting bytes would overflow the
// queue, or nothing was taken for the stall time), the link ends: the closed function runs once
// on the queue and nothing more is read or sent.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/mainloop/CSerialQueue.h"
#include "platform/servicelink/LinkFrame.h"

class CServiceLink {
public:
    typedef std::function<void(const SLinkMessage&)> tHandler;

    static constexpr size_t kQueueCap = 1024 * 1024;  // bytes that may wait for the socket
    static constexpr double kStall = 5.0;             // seconds the peer may take nothing

    // Adopts fd (a connected stream socket). queue must outlive the link. signature names the
    // methods this end accepts. Nothing is read before Start.
    CServiceLink(int fd, CSerialQueue& queue, tLinkSignature signature, tHandler handler,
                 std::function<void()> fnClosed, size_t nQueueCap = kQueueCap, double dStall = kStall);
    // Starts reading: from now on handler and fnClosed run on the queue.
    void Start();
    // Stops reading (waits for a running handler unless called from the queue) and closes fd.
    ~CServiceLink();
    CServiceLink(const CServiceLink&) = delete;
    CServiceLink& operator=(const CServiceLink&) = delete;

    // True when the frame went out or waits in whole; false when the link has ended or ends
    // now (the peer stopped taking bytes, or the socket failed).
    bool Send(const SLinkMessage& msg);
    bool IsOpen() const { return !m_bEnded.load(); }

private:
    void OnReadable();
    void End();    // on the queue; once
    void Flush();  // on the queue
    // m_SendMutex held: writes what the socket takes now; false when the socket failed.
    bool WriteOut(const char* pBytes, size_t nCount, size_t* pDone);
    // m_SendMutex held: nothing more is sent; the reader then sees the end and reports it.
    void EndSending();

    int m_nFd;
    CSerialQueue& m_Queue;
    tLinkSignature m_Signature;
    tHandler m_Handler;
    std::function<void()> m_fnClosed;
    CSerialQueue::tReadSource m_hSource = 0;
    std::vector<uint8_t> m_vInput;  // on the queue only
    size_t m_nQueueCap;
    double m_dStall;
    std::mutex m_SendMutex;  // guards the fd's writing side and the waiting bytes
    std::string m_sOut;      // bytes waiting for the socket, from m_nOutPos on
    size_t m_nOutPos = 0;
    std::chrono::steady_clock::time_point m_tLastTaken;
    CSerialQueue::tDelayed m_hFlush = 0;
    std::atomic<bool> m_bEnded{false};
    std::atomic<bool> m_bGoing{false};  // the destructor runs: nothing is reported any more
    bool m_bClosed = false;             // the closed function ran (on the queue)
};
