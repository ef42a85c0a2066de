#pragma once
// The byte stream of one network unit connection: a TCP client whose receive thread hands every
// chunk to the main thread. The connection object (CSockCont) owns it.
//
// Threads: OpenSocket, Adopt, Send, Close and the deliveries run on the main thread; Connect may
// run on any thread (the connection runs it on its own thread so that a unit that does not
// answer never holds up the main loop). Results are errno values (0 success).
//
// Sending never blocks: what the stream does not take at once waits in a bounded queue that a
// main-loop timer writes out as the socket takes it. A queue that would overflow, or one that
// takes nothing for the stall time-out, means the peer stopped reading: the stream is ended,
// so that the owner's supervision sees the unit silent and reconnects it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/core/net/CNetInterfaces.h"

class CThunderboltIF;

class CTessaSocket {
public:
    typedef std::function<void(const std::vector<char>& vBytes)> tReceiveSink;

    // fnSink gets every received chunk on the main thread while the stream is open. At most
    // nQueueCap bytes wait; dStall seconds without progress end the stream.
    explicit CTessaSocket(tReceiveSink fnSink, size_t nQueueCap = SNetSettings().nSendQueueCap,
                          double dStall = SNetSettings().dSendStall);
    virtual ~CTessaSocket();
    CTessaSocket(const CTessaSocket&) = delete;
    CTessaSocket& operator=(const CTessaSocket&) = delete;

    // Connect, then Adopt. Blocks the caller for up to the time-out.
    int OpenSocket(const std::wstring& address, uint16_t nPort, double dTimeout = 10.0);

    // The blocking part of OpenSocket, touching no object: a connected blocking socket in *pFd
    // and its local address text in *pLocal. An address that is not a dotted IPv4 address gives
    // EINVAL and nothing connects. nCancelFd (-1: none) turning readable ends the wait with
    // ECANCELED; no answer within dTimeout seconds gives ETIMEDOUT. On failure *pFd is -1.
    static int Connect(const std::wstring& address, uint16_t nPort, double dTimeout, int nCancelFd, int* pFd,
                       std::wstring* pLocal);

    // Takes over a connected socket from Connect and starts the receive thread. Only on a
    // closed object (EBUSY otherwise, and the caller keeps fd).
    int Adopt(int fd, const std::wstring& local);

    // Fronts a Thunderbolt unit's interface instead of a TCP socket: opens its stream and starts
    // the receive thread reading it. The local address is "127.0.0.1". Only on a closed object.
    int OpenThunderbolt(std::shared_ptr<CThunderboltIF> pInterface);

    // nLength when every byte was sent or queued; -1 when closed, when the peer ended or stopped
    // taking the stream, or when the bytes would overflow the queue (then nothing of them is
    // queued and the stream ends). Never blocks, never raises SIGPIPE.
    int Send(const char* pBuffer, int nLength);
    // Bytes queued and not yet taken by the stream.
    size_t GetQueuedBytes() const { return m_sOut.size() - m_nOutPos; }

    // Silences deliveries still queued, ends and joins the receive thread, closes the socket.
    void Close();

    bool IsOpen() const { return m_nFd >= 0 || m_pThunderbolt != nullptr; }
    bool IsThunderbolt() const { return m_pThunderbolt != nullptr; }
    // The peer closed the stream or a receive failed.
    bool AtEnd() const { return m_bEnd.load(); }
    // Dotted local address of the stream, announced to the unit as the meter destination.
    const std::wstring& GetLocalAddress() const { return m_sLocalAddress; }

private:
    typedef std::function<void(std::vector<char>&)> tReceiveFn;
    // Reads from fd, or from pInterface when it is set.
    static void ReceiveLoop(int fd, CThunderboltIF* pInterface, std::weak_ptr<tReceiveFn> wpReceive,
                            std::atomic<bool>* pEnd);
    int StartReceiving(int fd, const std::wstring& local);
    // Writes what the stream takes now; false when the stream failed.
    bool Flush();
    void OnFlushTimer();
    void DropQueue();
    // The peer stopped taking bytes: drops the queue and ends the stream (no read, no send).
    void Stall();

    std::wstring m_sLocalAddress;
    tReceiveSink m_fnSink;
    // The receive thread and its queued blocks hold weak references; resetting it silences them.
    std::shared_ptr<tReceiveFn> m_pReceive;
    int m_nFd = -1;
    std::shared_ptr<CThunderboltIF> m_pThunderbolt;  // set while a Thunderbolt stream is open
    std::atomic<bool> m_bEnd{false};
    std::thread m_Thread;

    size_t m_nQueueCap;
    double m_dStall;
    std::string m_sOut;  // waiting bytes from m_nOutPos on
    size_t m_nOutPos = 0;
    uint64_t m_hFlushTimer = 0;  // installed while bytes wait
    std::chrono::steady_clock::time_point m_tLastTaken{};
};
