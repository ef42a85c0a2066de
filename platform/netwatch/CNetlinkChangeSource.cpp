#include "platform/netwatch/CNetlinkChangeSource.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/mainloop/CRunLoopSignal.h"
#include "platform/mainloop/CSerialQueue.h"

std::unique_ptr<INetChangeSource> CreateNetlinkChangeSource()
{
    return std::make_unique<CNetlinkChangeSource>();
}

CNetlinkChangeSource::CNetlinkChangeSource() = default;

CNetlinkChangeSource::~CNetlinkChangeSource()
{
    Stop();
}

bool CNetlinkChangeSource::Start(std::function<void()> onChange)
{
    Stop();
    if (!onChange)
        return false;
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0)
        return false;
    sockaddr_nl addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.nl_family = AF_NETLINK;
    addr.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return false;
    }
    auto pQueue = std::make_unique<CSerialQueue>("netwatch");
    if (!pQueue->IsValid()) {
        ::close(fd);
        return false;
    }
    m_nFd = fd;
    m_pSignal = std::make_unique<CRunLoopSignal>(std::move(onChange));
    m_pQueue = std::move(pQueue);
    // Added from the queue's own worker, so the handle is stored before the handler (which
    // reads it on that worker) can run, and this thread sees it once RunSync returns.
    m_pQueue->RunSync([this] { m_hSource = m_pQueue->AddReadSource(m_nFd, [this] { DrainSocket(); }); });
    if (m_hSource == 0) {
        Stop();
        return false;
    }
    return true;
}

void CNetlinkChangeSource::Stop()
{
    if (m_pQueue) {
        m_pQueue->RemoveReadSource(m_hSource);  // the reader is done with the fd after this
        m_pQueue.reset();
    }
    m_hSource = 0;
    if (m_nFd >= 0) {
        ::close(m_nFd);
        m_nFd = -1;
    }
    m_pSignal.reset();  // a perform already posted finds the signal gone and does nothing
}

void CNetlinkChangeSource::DrainSocket()
{
    alignas(nlmsghdr) char aBuffer[16384];
    bool bChanged = false;
    for (;;) {
        const ssize_t nRead = ::recv(m_nFd, aBuffer, sizeof(aBuffer), 0);
        if (nRead < 0) {
            if (errno == EINTR)
                continue;
            if (errno == ENOBUFS) {
                bChanged = true;  // the kernel dropped notices: something changed
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // A broken socket would make poll() spin; no further notices come.
                m_pQueue->RemoveReadSource(m_hSource);
            }
            break;
        }
        if (nRead == 0)
            break;
        size_t nLeft = static_cast<size_t>(nRead);
        for (const nlmsghdr* pMsg = reinterpret_cast<const nlmsghdr*>(aBuffer); NLMSG_OK(pMsg, nLeft);
             pMsg = NLMSG_NEXT(pMsg, nLeft)) {
            switch (pMsg->nlmsg_type) {
            case RTM_NEWLINK:
            case RTM_DELLINK:
            case RTM_NEWADDR:
            case RTM_DELADDR: bChanged = true; break;
            default: break;
            }
        }
    }
    if (bChanged)
        m_pSignal->Signal();
}
