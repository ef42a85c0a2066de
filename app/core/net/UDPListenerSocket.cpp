/*
 * Listens for UDP datagrams. The constructor opens a non-blocking socket on any local address,
 * binds the port and registers a read handler on one shared serial queue. Each time the socket is
 * ready, the handler drains every waiting datagram and posts each one, with its sender, to the
 * main queue. The implementation owns the callback through a shared pointer, and the posted work
 * holds only a weak reference, so deliveries still queued after destruction do nothing.
 */
#include "app/core/net/UDPListenerSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/mainloop/CSerialQueue.h"
#include "platform/mainloop/RunOnMainQueue.h"

namespace {
// Every listener's reads run here, one at a time; made on first use.
CSerialQueue& ListenerQueue()
{
    static CSerialQueue queue("org.velmar.UDPListenerSocket");
    return queue;
}
}  // namespace

struct UDPListenerSocket::Pimpl {
    std::shared_ptr<tCallback> m_pCallback;  // queued deliveries hold weak references
    int m_nFd = -1;
    CSerialQueue::tReadSource m_hSource = 0;
    uint64_t m_nBufferSize = 2048;

    ~Pimpl()
    {
        // Dropped first, so any delivery already posted to the main queue finds no callback from
        // here on.
        m_pCallback.reset();
        // Returns only when the read handler can no longer run, so the descriptor may close.
        if (m_hSource)
            ListenerQueue().RemoveReadSource(m_hSource);
        // Closed only after the read source is gone, because the handler captured this descriptor
        // by value.
        if (m_nFd >= 0)
            close(m_nFd);
    }

    // On the listener queue: every datagram waiting now, in arrival order.
    static void DrainSocket(int fd, uint64_t nBufferSize, std::weak_ptr<tCallback> wpCallback)
    {
        for (;;) {
            std::vector<char> vData;
            try {
                // An allocation failure stops this drain; the remaining datagrams are read on the
                // next readiness.
                vData.resize(nBufferSize);
            } catch (...) {
                return;
            }
            sockaddr_in from{};
            socklen_t fromLen = sizeof(from);
            const ssize_t n = recvfrom(fd, vData.data(), vData.size(), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n < 0) {
                // An interrupted read is retried at once.
                if (errno == EINTR)
                    continue;
                return;  // would block, or an error: the next readiness reads again
            }
            vData.resize(static_cast<size_t>(n));
            char acSender[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &from.sin_addr, acSender, sizeof(acSender));
            try {
                // Each datagram is moved into its own posted job; if posting throws, the drain
                // stops there.
                RunOnMainQueue([wpCallback, vData = std::move(vData), sender = std::string(acSender)]() {
                    if (auto pFn = wpCallback.lock())
                        (*pFn)(vData, sender);
                });
            } catch (...) {
                return;
            }
        }
    }
};

UDPListenerSocket::UDPListenerSocket(tCallback fnCallback, Params params)
{
    try {
        auto pImpl = std::make_unique<Pimpl>();
        pImpl->m_pCallback = std::make_shared<tCallback>(std::move(fnCallback));
        // A buffer size of 0 becomes 1, so every read has room for at least one byte.
        pImpl->m_nBufferSize = params.bufferSize ? params.bufferSize : 1;
        pImpl->m_nFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // Each early return leaves m_pImpl empty, and the local pImpl's destructor closes whatever
        // descriptor was opened.
        if (pImpl->m_nFd < 0)
            return;
        const int reuse = params.portReuse ? 1 : 0;
        if (setsockopt(pImpl->m_nFd, SOL_SOCKET, SO_REUSEPORT, &reuse, sizeof(reuse)) != 0)
            return;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = htons(params.port);
        if (bind(pImpl->m_nFd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0)
            return;
        // The handler captures copies of these values, not the Pimpl, so it never reads fields of
        // a destroyed object.
        const int fd = pImpl->m_nFd;
        const uint64_t nSize = pImpl->m_nBufferSize;
        std::weak_ptr<tCallback> wpCallback = pImpl->m_pCallback;
        pImpl->m_hSource = ListenerQueue().AddReadSource(
            fd, [fd, nSize, wpCallback]() { Pimpl::DrainSocket(fd, nSize, wpCallback); });
        if (!pImpl->m_hSource)
            return;
        m_pImpl = std::move(pImpl);
    } catch (...) {
        m_pImpl.reset();
    }
}

UDPListenerSocket::~UDPListenerSocket() = default;

uint16_t UDPListenerSocket::GetPort() const
{
    if (!m_pImpl)
        return 0;
    sockaddr_in local{};
    socklen_t len = sizeof(local);
    // Asks the system for the bound port; this is how the port chosen for a params.port of 0 is
    // learned.
    if (getsockname(m_pImpl->m_nFd, reinterpret_cast<sockaddr*>(&local), &len) != 0)
        return 0;
    return ntohs(local.sin_port);
}
