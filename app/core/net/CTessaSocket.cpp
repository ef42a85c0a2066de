/*
 * Owns one unit stream, either a TCP socket or a Thunderbolt interface. Connect makes the
 * cancellable connect on any thread and returns a descriptor; Adopt or OpenSocket hands it to
 * StartReceiving, whose thread reads chunks and posts them to the main loop. Send writes directly
 * while nothing waits; otherwise it appends to a capped queue that a 10 ms timer drains.
 * Overflowing the cap, or a queue that takes nothing for dStall seconds, ends the stream through
 * Stall. m_bEnd is shared between the receive thread and the main thread, and Close shuts the
 * stream down, joins the thread, then frees the descriptor.
 */
#include "app/core/net/CTessaSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "app/core/net/CThunderboltIF.h"
#include "platform/mainloop/MainLoop.h"

namespace {

constexpr size_t RECEIVE_CHUNK = 1024;
constexpr double FLUSH_PERIOD = 0.01;  // seconds between writes of a waiting queue
// Flush compacts the queue once this many sent bytes lie in front and they make up at least half
// of it.
constexpr size_t COMPACT_AT = 64 * 1024;

// Only plain dotted IPv4 text; any character beyond ASCII is refused rather than narrowed, so
// that no look-alike character turns into a digit or a dot.
bool ParseAddress(const std::wstring& address, in_addr* pAddr)
{
    std::string narrow;
    for (wchar_t c : address) {
        // c <= 0 also refuses an embedded NUL that would cut the text short for inet_pton.
        if (c <= 0 || c > 0x7E)
            return false;
        narrow.push_back(static_cast<char>(c));
    }
    return inet_pton(AF_INET, narrow.c_str(), pAddr) == 1;
}

bool SetBlocking(int fd, bool bBlocking)
{
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    flags = bBlocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0;
}

// Waits for the connect to finish; 0, ETIMEDOUT or ECANCELED.
int WaitConnected(int fd, double dTimeout, int nCancelFd)
{
    using clock = std::chrono::steady_clock;
    const auto deadline =
        clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(dTimeout));
    for (;;) {
        // The time left is recomputed each round, so EINTR does not stretch the deadline. The
        // millisecond cast truncates, hence the +1 on poll's timeout: with 5.9 ms left, poll waits
        // 6 ms instead of 5.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0)
            return ETIMEDOUT;
        pollfd aFds[2] = {{fd, POLLOUT, 0}, {nCancelFd, POLLIN, 0}};
        const int n = poll(aFds, nCancelFd >= 0 ? 2 : 1, static_cast<int>(left.count()) + 1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Any other poll error is reported as a timeout.
            return ETIMEDOUT;
        }
        if (nCancelFd >= 0 && (aFds[1].revents & POLLIN))
            return ECANCELED;
        // Any event on the socket ends the wait, whether writable, error or hangup; Connect then
        // reads SO_ERROR to tell success from failure.
        if (aFds[0].revents)
            return 0;
    }
}

}  // namespace

CTessaSocket::CTessaSocket(tReceiveSink fnSink, size_t nQueueCap, double dStall)
    : m_fnSink(std::move(fnSink)), m_nQueueCap(nQueueCap), m_dStall(dStall)
{}

CTessaSocket::~CTessaSocket()
{
    Close();
}

int CTessaSocket::Connect(const std::wstring& address, uint16_t nPort, double dTimeout, int nCancelFd,
                          int* pFd, std::wstring* pLocal)
{
    if (!pFd)
        return EINVAL;
    *pFd = -1;
    sockaddr_in dest{};
    dest.sin_family = AF_INET;
    dest.sin_port = htons(nPort);
    if (!ParseAddress(address, &dest.sin_addr))
        return EINVAL;

    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    // Every failure after socket() goes through this lambda, so the descriptor is closed on each
    // path.
    auto fail = [fd](int err) {
        close(fd);
        return err;
    };
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof(any)) != 0)
        return fail(errno);
    const int one = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof(one)) != 0)
        return fail(errno);
    // A drag sends one small set after another; Nagle's algorithm would hold each behind the
    // unit's delayed acknowledgement of the one before (tens of milliseconds).
    if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) != 0)
        return fail(errno);
    // Non-blocking only for the connect, so dTimeout and the cancel descriptor bound it; it is
    // made blocking again before return, and the receive thread's recv relies on that to wait.
    if (!SetBlocking(fd, false))
        return fail(errno);
    // If connect completes at once, there is no wait and no SO_ERROR check.
    if (connect(fd, reinterpret_cast<sockaddr*>(&dest), sizeof(dest)) != 0) {
        if (errno != EINPROGRESS)
            return fail(errno);
        const int waited = WaitConnected(fd, dTimeout, nCancelFd);
        if (waited != 0)
            return fail(waited);
        int soError = 0;
        socklen_t len = sizeof(soError);
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0)
            return fail(errno);
        if (soError != 0)
            return fail(soError);
    }
    sockaddr_in local{};
    socklen_t localLen = sizeof(local);
    // The local address the kernel chose for this route; CSockCont announces it to the unit for
    // meter datagrams.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0)
        return fail(errno);
    if (!SetBlocking(fd, true))
        return fail(errno);
    if (pLocal) {
        // s_addr is in network byte order, so b[0] is the first dotted part.
        const auto* b = reinterpret_cast<const unsigned char*>(&local.sin_addr.s_addr);
        char acText[20];
        std::snprintf(acText, sizeof(acText), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
        pLocal->assign(acText, acText + std::char_traits<char>::length(acText));
    }
    *pFd = fd;
    return 0;
}

int CTessaSocket::OpenSocket(const std::wstring& address, uint16_t nPort, double dTimeout)
{
    // No cancel descriptor is passed, so only dTimeout bounds this connect.
    if (m_nFd >= 0 || m_Thread.joinable())
        return EBUSY;
    int fd = -1;
    std::wstring local;
    const int err = Connect(address, nPort, dTimeout, -1, &fd, &local);
    if (err != 0)
        return err;
    const int adopted = Adopt(fd, local);
    // Adopt did not take the descriptor, so it is closed here.
    if (adopted != 0)
        close(fd);
    return adopted;
}

int CTessaSocket::Adopt(int fd, const std::wstring& local)
{
    if (IsOpen() || m_Thread.joinable())
        return EBUSY;
    if (fd < 0)
        return EBADF;
    return StartReceiving(fd, local);
}

int CTessaSocket::OpenThunderbolt(std::shared_ptr<CThunderboltIF> pInterface)
{
    if (IsOpen() || m_Thread.joinable())
        return EBUSY;
    if (!pInterface)
        return EINVAL;
    const int err = pInterface->Open();
    if (err != 0)
        return err;
    // Opened before it is stored; if the receive thread cannot start, it is closed and dropped
    // again.
    m_pThunderbolt = std::move(pInterface);
    // A descriptor of -1 makes ReceiveLoop read from the interface instead of recv.
    const int started = StartReceiving(-1, L"127.0.0.1");
    if (started != 0) {
        m_pThunderbolt->Close();
        m_pThunderbolt.reset();
    }
    return started;
}

int CTessaSocket::StartReceiving(int fd, const std::wstring& local)
{
    try {
        m_sLocalAddress = local;
        tReceiveSink fnSink = m_fnSink;
        // Only this object holds the closure strongly; the thread and posted chunks keep weak
        // references, so once Close resets it, later chunks are dropped on the main thread.
        m_pReceive = std::make_shared<tReceiveFn>([fnSink](std::vector<char>& vBytes) {
            if (fnSink)
                fnSink(vBytes);
        });
        // Cleared before the thread starts, since the thread reads it as its stop flag.
        m_bEnd = false;
        m_nFd = fd;
        m_Thread = std::thread(&CTessaSocket::ReceiveLoop, fd, m_pThunderbolt.get(),
                               std::weak_ptr<tReceiveFn>(m_pReceive), &m_bEnd);
    } catch (...) {
        m_pReceive.reset();
        m_nFd = -1;
        return ENOMEM;
    }
    return 0;
}

void CTessaSocket::ReceiveLoop(int fd, CThunderboltIF* pInterface, std::weak_ptr<tReceiveFn> wpReceive,
                               std::atomic<bool>* pEnd)
{
    // fd, pInterface and pEnd stay valid until Close has joined this thread.
    while (!pEnd->load() && !wpReceive.expired()) {
        std::shared_ptr<std::vector<char>> pChunk;
        try {
            // A fresh buffer for every read, because the posted lambda keeps it until the main
            // loop runs.
            pChunk = std::make_shared<std::vector<char>>(RECEIVE_CHUNK);
        } catch (...) {
            pEnd->store(true);
            return;
        }
        // A blocking read that returns on data, on the peer's end, or when Close's shutdown or the
        // interface's Close ends it.
        const ssize_t n = pInterface ? pInterface->Read(pChunk->data(), pChunk->size())
                                     : recv(fd, pChunk->data(), pChunk->size(), 0);
        if (n > 0) {
            pChunk->resize(static_cast<size_t>(n));
            PostToMain([wpReceive, pChunk]() {
                if (auto pFn = wpReceive.lock())
                    (*pFn)(*pChunk);
            });
        } else if (n == 0) {
            pEnd->store(true);
        } else if (errno != EINTR) {
            // A failed stream does not heal; the owner's supervision reconnects.
            pEnd->store(true);
        }
    }
}

int CTessaSocket::Send(const char* pBuffer, int nLength)
{
    // Returns -1 after the stream ended, while nothing is open, for a negative length, or for a
    // null buffer with a positive length. A length of 0 with nothing queued returns 0.
    if (m_bEnd.load() || !IsOpen() || (!pBuffer && nLength > 0) || nLength < 0)
        return -1;
    // Thunderbolt bypasses the queue, and the result of Write is returned as it is.
    if (m_pThunderbolt)
        return m_pThunderbolt->Write(pBuffer, static_cast<size_t>(nLength));
    size_t nDone = 0;
    const size_t nCount = static_cast<size_t>(nLength);
    // Direct sends happen only while nothing waits, so new bytes never overtake queued ones.
    if (GetQueuedBytes() == 0) {
        // Nothing waits: as much as the stream takes now goes at once.
        while (nDone < nCount) {
            const ssize_t n = send(m_nFd, pBuffer + nDone, nCount - nDone, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                nDone += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // The kernel buffer is full, and the rest goes to the queue.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            // A zero return or any other error ends the stream.
            m_bEnd = true;
            return -1;
        }
        if (nDone == nCount)
            return nLength;
        // The stall clock starts when bytes first have to wait.
        m_tLastTaken = SteadyNow();
    }
    // The cap counts only unsent bytes. With the 1 MiB default, 1 048 000 waiting plus 1 000 new
    // gives 1 049 000 > 1 048 576, so the stream ends and Send returns -1.
    if (GetQueuedBytes() + (nCount - nDone) > m_nQueueCap) {
        Stall();
        return -1;
    }
    try {
        m_sOut.append(pBuffer + nDone, nCount - nDone);
    } catch (...) {
        Stall();
        return -1;
    }
    // The timer runs only while bytes wait; DropQueue removes it.
    if (!m_hFlushTimer)
        m_hFlushTimer = InstallMainTimer(FLUSH_PERIOD, FLUSH_PERIOD, [this](tVlTimer) { OnFlushTimer(); });
    return nLength;
}

bool CTessaSocket::Flush()
{
    while (GetQueuedBytes() > 0) {
        const ssize_t n =
            send(m_nFd, m_sOut.data() + m_nOutPos, GetQueuedBytes(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            m_nOutPos += static_cast<size_t>(n);
            m_tLastTaken = SteadyNow();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // A zero return or a real error makes OnFlushTimer end the stream.
        return false;
    }
    if (m_nOutPos == m_sOut.size()) {
        m_sOut.clear();
        m_nOutPos = 0;
    } else if (m_nOutPos >= COMPACT_AT && m_nOutPos * 2 >= m_sOut.size()) {
        m_sOut.erase(0, m_nOutPos);
        m_nOutPos = 0;
    }
    return true;
}

void CTessaSocket::OnFlushTimer()
{
    if (m_nFd < 0 || m_bEnd.load() || !Flush()) {
        m_bEnd = true;
        DropQueue();
        return;
    }
    if (GetQueuedBytes() == 0) {
        DropQueue();
        return;
    }
    // Measured from the last time send took any bytes: with dStall 5.0, a queue that moved nothing
    // for 5 s ends the stream.
    if (SteadyNow() - m_tLastTaken >= std::chrono::duration<double>(m_dStall))
        Stall();
}

void CTessaSocket::DropQueue()
{
    if (m_hFlushTimer) {
        RemoveMainTimer(m_hFlushTimer);
        m_hFlushTimer = 0;
    }
    // Swapping with an empty string releases the memory, which clear does not.
    std::string().swap(m_sOut);
    m_nOutPos = 0;
}

void CTessaSocket::Stall()
{
    m_bEnd = true;
    DropQueue();
    // Bytes already in the stream may end inside a message: the peer sees the stream end there.
    if (m_nFd >= 0)
        shutdown(m_nFd, SHUT_RDWR);
}

void CTessaSocket::Close()
{
    DropQueue();
    // Reset before the join, so chunks posted in the meantime are dropped.
    m_pReceive.reset();
    // Wakes a recv blocked in the receive thread, so the join below can return.
    if (m_nFd >= 0)
        shutdown(m_nFd, SHUT_RDWR);
    // Ends a blocked read of the Thunderbolt stream; its pipe closes once the reader let go.
    if (m_pThunderbolt)
        m_pThunderbolt->Close();
    if (m_Thread.joinable())
        m_Thread.join();
    m_pThunderbolt.reset();
    if (m_nFd >= 0) {
        // Closed only after the join, so the receive thread never uses a descriptor number that
        // could already be reused.
        close(m_nFd);
        m_nFd = -1;
    }
    m_bEnd = false;
}
