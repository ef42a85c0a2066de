#include "app/core/net/ConcreteThunderboltIF.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "app/core/net/CDiscoveryReply.h"
#include "platform/servicelink/BoltBridgeProtocol.h"
#include "shared/CConversions.h"
#include "shared/VlInvent.h"

namespace {
constexpr char kQuery[] = "?edev\r";
constexpr size_t kMostPerWrite = 32 * 1024;  // one link frame each
}  // namespace

// One opening of the stream. The descriptors close when the last holder lets go: the reader
// (inside Read), a queued pipe write, or the device.
struct ConcreteThunderboltIF::SPipe {
    int rfd = -1;
    int wfd = -1;     // written and closed on the write queue only
    int stopfd = -1;  // readable once the stream was closed
    ~SPipe()
    {
        for (int fd : {rfd, wfd, stopfd})
            if (fd >= 0)
                ::close(fd);
    }
    void Stop() const
    {
        const uint64_t one = 1;
        (void)!::write(stopfd, &one, sizeof(one));
    }
};

ConcreteThunderboltIF::ConcreteThunderboltIF(const std::string& sUid, const std::string& sPciDebug,
                                             std::shared_ptr<BoltBridgeServiceProtocol> pProxy,
                                             uint16_t nReplyPort)
    : m_sUid(sUid), m_pProxy(std::move(pProxy)), m_sPciDebug(CConversions::String2WString(sPciDebug)),
      m_nReplyPort(nReplyPort),
      m_pWriteQueue(std::make_unique<CSerialQueue>("ConcreteThunderboltIF write queue"))
{
    m_nResendFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    SendUnconfirmedPackage(m_nReplyPort, reinterpret_cast<const uint8_t*>(kQuery), sizeof(kQuery) - 1);
}

ConcreteThunderboltIF::~ConcreteThunderboltIF()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (m_pPipe)
            m_pPipe->Stop();  // a queued pipe write gives up instead of waiting for a reader
        m_pPipe.reset();
    }
    m_pWriteQueue.reset();
    if (m_nResendFd >= 0)
        ::close(m_nResendFd);
}

std::wstring ConcreteThunderboltIF::GetName()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return L"Thunderbolt@" + (m_sPciDebug.empty() ? m_sSerial : m_sPciDebug);
}

std::wstring ConcreteThunderboltIF::GetSerialNumber()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_sSerial;
}

int ConcreteThunderboltIF::Open()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    auto pPipe = std::make_shared<SPipe>();
    int aFds[2];
    if (::pipe2(aFds, O_CLOEXEC) != 0)
        return errno;
    pPipe->rfd = aFds[0];
    pPipe->wfd = aFds[1];
    pPipe->stopfd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Writes never block the write queue for good: a full pipe is waited on only until Close.
    if (pPipe->stopfd < 0 || ::fcntl(pPipe->wfd, F_SETFL, O_NONBLOCK) != 0)
        return errno;
    if (m_pPipe)
        m_pPipe->Stop();
    m_pPipe = pPipe;
    if (m_pProxy)
        m_pProxy->openConfirmedConnectionForDevice(m_sUid);
    return 0;
}

void ConcreteThunderboltIF::Close()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_pPipe) {
        m_pPipe->Stop();
        // The write end closes behind the writes already queued; the read end stays open until
        // the reader has let go of the pipe.
        m_pWriteQueue->Post([pPipe = m_pPipe] {
            if (pPipe->wfd >= 0)
                ::close(pPipe->wfd);
            pPipe->wfd = -1;
        });
        m_pPipe.reset();
    }
    if (m_pProxy)
        m_pProxy->closeConfirmedConnectionForDevice(m_sUid);
}

ssize_t ConcreteThunderboltIF::Read(void* pBuffer, size_t nLength)
{
    std::shared_ptr<SPipe> pPipe;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        pPipe = m_pPipe;
    }
    if (!pPipe)
        return 0;
    for (;;) {
        pollfd aFds[2] = {{pPipe->rfd, POLLIN, 0}, {pPipe->stopfd, POLLIN, 0}};
        const int n = ::poll(aFds, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (aFds[1].revents & POLLIN))
            return 0;
        const ssize_t r = ::read(pPipe->rfd, pBuffer, nLength);
        if (r < 0 && errno == EINTR)
            continue;
        return r;
    }
}

int ConcreteThunderboltIF::Write(const void* pBuffer, size_t nLength)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const auto* p = static_cast<const uint8_t*>(pBuffer);
    for (size_t nDone = 0; m_pProxy && p && nDone < nLength; nDone += kMostPerWrite) {
        const size_t n = std::min(kMostPerWrite, nLength - nDone);
        m_pProxy->writeConfirmedPackageForDevice(m_sUid, p + nDone, n);
    }
    return static_cast<int>(nLength);
}

void ConcreteThunderboltIF::SetMeterPort(uint16_t nPort)
{
    m_nMeterPort = nPort;
}

void ConcreteThunderboltIF::SendUnconfirmedPackage(uint32_t nPort, const uint8_t* pData, size_t nSize)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_pProxy)
        m_pProxy->writeUnconfirmedPackageForDevice(m_sUid, nPort, pData, nSize);
}

void ConcreteThunderboltIF::ForwardConfirmedPackage(const uint8_t* pData, size_t nSize)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!m_pPipe || !pData || nSize == 0)
        return;  // the stream is closed: dropped
    m_pWriteQueue->Post([pPipe = m_pPipe, bytes = std::string(reinterpret_cast<const char*>(pData), nSize)] {
        size_t nDone = 0;
        while (pPipe->wfd >= 0 && nDone < bytes.size()) {
            const ssize_t n = ::write(pPipe->wfd, bytes.data() + nDone, bytes.size() - nDone);
            if (n > 0) {
                nDone += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN) {
                pollfd aFds[2] = {{pPipe->wfd, POLLOUT, 0}, {pPipe->stopfd, POLLIN, 0}};
                if (::poll(aFds, 2, -1) > 0 && !(aFds[1].revents & POLLIN))
                    continue;
            }
            return;  // closed, or the reader is gone (EPIPE: SIGPIPE is ignored)
        }
    });
}

void ConcreteThunderboltIF::ForwardUnconfirmedPackage(uint32_t nPort, const uint8_t* pData, size_t nSize)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!pData)
        return;
    if (m_sSerial.empty()) {
        SDevInfo reply;
        if (CDiscoveryReply::Parse(reinterpret_cast<const char*>(pData), nSize, &reply))
            m_sSerial = reply.serial;
    }
    // Only the reply port and this unit's meter port: a unit must not make us send anywhere
    // else on this host.
    const uint16_t nMeter = m_nMeterPort.load();
    if (nPort != m_nReplyPort && (nMeter == 0 || nPort != nMeter))
        return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(nPort));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_nResendFd >= 0)
        ::sendto(m_nResendFd, pData, nSize, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof(to));
}
