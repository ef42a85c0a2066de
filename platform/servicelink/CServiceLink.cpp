#include "platform/servicelink/CServiceLink.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

CServiceLink::CServiceLink(int fd, CSerialQueue& queue, tLinkSignature signature, tHandler handler,
                           std::function<void()> fnClosed)
    : m_nFd(fd), m_Queue(queue), m_Signature(signature), m_Handler(std::move(handler)),
      m_fnClosed(std::move(fnClosed))
{}

void CServiceLink::Start()
{
    if (m_hSource != 0 || m_bEnded.load())
        return;
    m_hSource = m_nFd >= 0 ? m_Queue.AddReadSource(m_nFd, [this] { OnReadable(); }) : 0;
    if (m_hSource == 0) {
        m_bEnded = true;
        m_Queue.Post([fn = m_fnClosed] {
            if (fn)
                fn();
        });
    }
}

CServiceLink::~CServiceLink()
{
    m_bEnded = true;
    if (m_hSource)
        m_Queue.RemoveReadSource(m_hSource);
    std::lock_guard<std::mutex> lock(m_SendMutex);
    if (m_nFd >= 0)
        ::close(m_nFd);
}

bool CServiceLink::Send(const SLinkMessage& msg)
{
    const std::string frame = EncodeLinkFrame(msg);
    std::lock_guard<std::mutex> lock(m_SendMutex);
    if (m_bEnded.load() || m_nFd < 0 || frame.size() - 4 > kMaxLinkFrame)
        return false;
    size_t nDone = 0;
    while (nDone < frame.size()) {
        const ssize_t n = ::send(m_nFd, frame.data() + nDone, frame.size() - nDone, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A frame cut in the middle would put the peer out of step: end here too.
            ::shutdown(m_nFd, SHUT_RDWR);
            return false;
        }
        nDone += static_cast<size_t>(n);
    }
    return true;
}

void CServiceLink::OnReadable()
{
    if (m_bEnded.load())
        return;
    uint8_t aChunk[16384];
    const ssize_t n = ::recv(m_nFd, aChunk, sizeof(aChunk), MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    if (n <= 0) {
        End();
        return;
    }
    m_vInput.insert(m_vInput.end(), aChunk, aChunk + n);
    size_t nPos = 0;
    for (;;) {
        SLinkMessage msg;
        const eLinkDecode e = DecodeLinkFrame(m_vInput.data(), m_vInput.size(), nPos, m_Signature, msg);
        if (e == kLinkNeedMore)
            break;
        if (e == kLinkBad) {
            End();
            return;
        }
        if (m_Handler)
            m_Handler(msg);
        if (m_bEnded.load())
            return;
    }
    m_vInput.erase(m_vInput.begin(), m_vInput.begin() + static_cast<std::ptrdiff_t>(nPos));
}

// On the queue.
void CServiceLink::End()
{
    {
        std::lock_guard<std::mutex> lock(m_SendMutex);
        m_bEnded = true;
        ::shutdown(m_nFd, SHUT_RDWR);
    }
    m_vInput.clear();
    m_Queue.RemoveReadSource(m_hSource);  // from the handler itself: does not wait
    if (m_fnClosed)
        m_fnClosed();
}
