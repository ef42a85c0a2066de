/*
 * Carries framed messages over a socket whose reading and delayed writing run on a serial queue.
 * Send may be called from any thread. It writes what the socket takes at once and keeps the rest
 * in m_sOut, which Flush retries every kFlushPeriod; going over the cap, or a socket that takes no
 * byte for dStall seconds, ends sending. OnReadable gathers bytes, decodes whole frames against
 * the signature and hands each one to the handler. A bad frame, the end of the stream or a sending
 * side that has ended leads to End, which reports closure once. m_SendMutex guards the send state
 * and the handles, and reading begins only after Start.
 */
#include "platform/servicelink/CServiceLink.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/mainloop/MainLoop.h"

namespace {

constexpr double kFlushPeriod = 0.01;  // seconds between writes of waiting bytes
// See the compaction test in Flush.
constexpr size_t kCompactAt = 64 * 1024;

}  // namespace

CServiceLink::CServiceLink(int fd, CSerialQueue& queue, tLinkSignature signature, tHandler handler,
                           std::function<void()> fnClosed, size_t nQueueCap, double dStall)
    : m_nFd(fd), m_Queue(queue), m_Signature(signature), m_Handler(std::move(handler)),
      m_fnClosed(std::move(fnClosed)), m_nQueueCap(nQueueCap), m_dStall(dStall)
{}

void CServiceLink::Start()
{
    // The handler may run before AddReadSource returns; it reads the handle under the lock.
    std::lock_guard<std::mutex> lock(m_SendMutex);
    // A repeated Start, or a Start after the link has ended, does nothing.
    if (m_hSource != 0 || m_bEnded.load())
        return;
    // A negative fd, or a failed AddReadSource, leaves the handle at 0.
    m_hSource = m_nFd >= 0 ? m_Queue.AddReadSource(m_nFd, [this] { OnReadable(); }) : 0;
    if (m_hSource == 0) {
        m_bEnded = true;
        // fnClosed is posted to the queue instead of being called, so it never runs inside Start;
        // the task holds its own copy of the function.
        m_Queue.Post([fn = m_fnClosed] {
            if (fn)
                fn();
        });
    }
}

CServiceLink::~CServiceLink()
{
    CSerialQueue::tDelayed hFlush = 0;
    CSerialQueue::tReadSource hSource = 0;
    {
        std::lock_guard<std::mutex> lock(m_SendMutex);
        // From here on OnReadable and End return at once, so fnClosed is not called during
        // destruction.
        m_bGoing = true;
        m_bEnded = true;
        hFlush = m_hFlush;
        m_hFlush = 0;
        hSource = m_hSource;
    }
    if (hFlush)
        m_Queue.CancelDelayed(hFlush);
    if (hSource)
        m_Queue.RemoveReadSource(hSource);
    // A write-out that had already started finishes first; it plans no other.
    if (!m_Queue.IsCurrent())
        m_Queue.RunSync([] {});
    // The lock makes the close wait for any Send that is still writing on another thread.
    std::lock_guard<std::mutex> lock(m_SendMutex);
    if (m_nFd >= 0)
        ::close(m_nFd);
}

// pDone carries the progress: Send passes a local and Flush passes m_nOutPos. Returns true when
// everything was written or the socket is full, and false on any other error or on a send that
// returns 0.
bool CServiceLink::WriteOut(const char* pBytes, size_t nCount, size_t* pDone)
{
    while (*pDone < nCount) {
        // MSG_NOSIGNAL makes a closed peer an error instead of SIGPIPE, and MSG_DONTWAIT keeps a
        // full socket from blocking a caller that holds the lock.
        const ssize_t n = ::send(m_nFd, pBytes + *pDone, nCount - *pDone, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            *pDone += static_cast<size_t>(n);
            // Every accepted chunk restarts the stall clock.
            m_tLastTaken = SteadyNow();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        return false;
    }
    return true;
}

void CServiceLink::EndSending()
{
    // Called with m_SendMutex held.
    m_bEnded = true;
    // Swapping with an empty string releases the buffer's memory, which clear would keep.
    std::string().swap(m_sOut);
    m_nOutPos = 0;
    // A frame cut in the middle would put the peer out of step: the peer sees the stream end.
    ::shutdown(m_nFd, SHUT_RDWR);
}

bool CServiceLink::Send(const SLinkMessage& msg)
{
    // The frame is encoded before the lock is taken, so encoding does not hold up other senders.
    const std::string frame = EncodeLinkFrame(msg);
    std::lock_guard<std::mutex> lock(m_SendMutex);
    if (m_bEnded.load() || m_nFd < 0 || frame.size() - 4 > kMaxLinkFrame)
        return false;
    size_t nDone = 0;
    // A frame is written directly only when nothing is waiting; otherwise it goes behind the
    // waiting bytes, which keeps frames in order.
    if (m_nOutPos == m_sOut.size()) {
        // Nothing waits: as much as the socket takes now goes at once.
        if (!WriteOut(frame.data(), frame.size(), &nDone)) {
            EndSending();
            return false;
        }
        if (nDone == frame.size())
            return true;
        m_tLastTaken = SteadyNow();  // the stall time counts from when bytes begin to wait
    }
    // The cap counts the waiting bytes plus the unsent rest of this frame. For example, 900 bytes
    // waiting and a 200-byte frame with nothing written give 1100, which ends the link when the
    // cap is 1000.
    if (m_sOut.size() - m_nOutPos + frame.size() - nDone > m_nQueueCap) {
        EndSending();
        return false;
    }
    m_sOut.append(frame, nDone, std::string::npos);
    // Only one flush is planned at a time; Flush clears the handle when it runs.
    if (!m_hFlush)
        m_hFlush = m_Queue.PostAfter(kFlushPeriod, [this] { Flush(); });
    return true;
}

// On the queue.
void CServiceLink::Flush()
{
    bool bStalled = false;
    {
        std::lock_guard<std::mutex> lock(m_SendMutex);
        // The handle is cleared first, so this run, or a later Send, can plan the next flush.
        m_hFlush = 0;
        if (m_bEnded.load())
            return;
        if (!WriteOut(m_sOut.data(), m_sOut.size(), &m_nOutPos)) {
            EndSending();
            return;
        }
        // Once everything is sent, no flush is planned and the next Send writes directly again.
        if (m_nOutPos == m_sOut.size()) {
            m_sOut.clear();
            m_nOutPos = 0;
            return;
        }
        // Erasing happens only when much has been sent: 70000 sent out of 120000 compacts, since
        // 70000 >= 65536 and 140000 >= 120000, but 70000 out of 150000 does not.
        if (m_nOutPos >= kCompactAt && m_nOutPos * 2 >= m_sOut.size()) {
            m_sOut.erase(0, m_nOutPos);
            m_nOutPos = 0;
        }
        // The stall is measured from the last byte the socket took, not from when the frame was
        // queued.
        bStalled = SteadyNow() - m_tLastTaken >= std::chrono::duration<double>(m_dStall);
        if (bStalled)
            EndSending();
        else
            m_hFlush = m_Queue.PostAfter(kFlushPeriod, [this] { Flush(); });
    }
    // End is called after the lock is released, because End takes m_SendMutex itself.
    if (bStalled)
        End();
}

void CServiceLink::OnReadable()
{
    // During destruction nothing is read or reported.
    if (m_bGoing.load())
        return;
    // Ended sending shuts the socket down, which makes it readable, so End and fnClosed run from
    // here.
    if (m_bEnded.load()) {
        End();  // the sending side ended it
        return;
    }
    uint8_t aChunk[16384];
    const ssize_t n = ::recv(m_nFd, aChunk, sizeof(aChunk), MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    // recv returning 0 means the peer ended the stream; any error not handled above also ends the
    // link.
    if (n <= 0) {
        End();
        return;
    }
    // New bytes are appended to what was left undecoded last time, so a frame split across reads
    // is decoded once it is complete.
    m_vInput.insert(m_vInput.end(), aChunk, aChunk + n);
    size_t nPos = 0;
    for (;;) {
        SLinkMessage msg;
        // nPos marks the first byte not yet decoded; the erase below uses it.
        const eLinkDecode e = DecodeLinkFrame(m_vInput.data(), m_vInput.size(), nPos, m_Signature, msg);
        if (e == kLinkNeedMore)
            break;
        if (e == kLinkBad) {
            End();
            return;
        }
        if (m_Handler)
            m_Handler(msg);
        // When the handler's work ended the link, decoding stops and the remaining bytes are not
        // handled.
        if (m_bEnded.load())
            return;
    }
    // Only whole frames are dropped; a partial frame stays at the front of the buffer.
    m_vInput.erase(m_vInput.begin(), m_vInput.begin() + static_cast<std::ptrdiff_t>(nPos));
}

// On the queue.
void CServiceLink::End()
{
    CSerialQueue::tReadSource hSource = 0;
    {
        std::lock_guard<std::mutex> lock(m_SendMutex);
        // m_bClosed lets End run only once, and during destruction End does nothing.
        if (m_bGoing || m_bClosed)
            return;
        m_bClosed = true;
        // If sending has not ended yet, EndSending drops the waiting bytes and shuts the socket
        // down.
        if (!m_bEnded.load())
            EndSending();
        m_bEnded = true;
        hSource = m_hSource;
    }
    m_vInput.clear();
    // The handle is read under the lock and used after it is released.
    m_Queue.RemoveReadSource(hSource);  // from the handler itself: does not wait
    // fnClosed runs on the queue, outside the lock.
    if (m_fnClosed)
        m_fnClosed();
}
