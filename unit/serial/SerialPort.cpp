/*
 * Opens a terminal device for exclusive raw use and reads it on a pthread that hands each chunk to
 * the owner's QueueInData; writes run on the caller's thread. Open must succeed before WriteData
 * can work. Close stops the reader before the descriptor is closed, and a reader that ends by an
 * error reports through PortFailed.
 */
#include "unit/serial/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "unit/serial/ComCont.h"

namespace {

constexpr int kReadBufferSize = 1024;
constexpr int kPollMs = 100;  // how long Close or AbandonWrites may wait for a thread

}  // namespace

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort()
{
    Close();
}

tVlResult CSerialPort::Open(const char* pPath, CComCont* pOwner)
{
    if (!pPath || !pOwner)
        return VL_E_POINTER;
    // Reopening the same object first releases its earlier thread and descriptor.
    Close();
    m_pOwner = pOwner;
    // O_NONBLOCK keeps the open from waiting on the line; the F_SETFL 0 call below makes reads and
    // writes blocking again.
    m_nFd = ::open(pPath, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_nFd < 0) {
        m_pOwner = nullptr;
        return VL_E_NOTREADY;
    }
    termios attr{};
    bool ok =
        ::ioctl(m_nFd, TIOCEXCL) == 0 && ::fcntl(m_nFd, F_SETFL, 0) == 0 && ::tcgetattr(m_nFd, &attr) == 0;
    if (ok) {
        // Built from zero: only the terminal test above needed the current attributes.
        attr = termios{};
        ::cfmakeraw(&attr);
        // c_cflag is assigned before cfsetspeed, because on systems that keep the speed in c_cflag
        // the assignment would clear it.
        attr.c_cflag = CS8 | CREAD | CLOCAL;
        ::cfsetspeed(&attr, B19200);
        // VMIN 0 with VTIME 1 lets a read return what has arrived after at most 0.1 s, or nothing.
        attr.c_cc[VMIN] = 0;
        attr.c_cc[VTIME] = 1;
        ok = ::tcsetattr(m_nFd, TCSANOW, &attr) == 0;
    }
    if (ok) {
        m_pReadBuffer.reset(new (std::nothrow) uint8_t[kReadBufferSize]);
        ok = m_pReadBuffer != nullptr;
    }
    if (ok) {
        m_bRunning.store(true);
        m_bAbandon.store(false);
        m_bThread = ::pthread_create(&m_hThread, nullptr, &CSerialPort::ReadProcess, this) == 0;
        ok = m_bThread;
    }
    if (!ok) {
        Close();
        return VL_E_NOTREADY;
    }
    return VL_OK;
}

void CSerialPort::Close()
{
    // The reader stops before its descriptor goes away.
    m_bRunning.store(false);
    m_bAbandon.store(true);
    // Clearing m_bRunning ends the reader within one 100 ms poll, so the join returns; m_bAbandon
    // makes any write give up as well.
    if (m_bThread) {
        if (::pthread_join(m_hThread, nullptr) != 0)
            ::pthread_cancel(m_hThread);
        m_bThread = false;
    }
    if (m_nFd >= 0) {
        ::close(m_nFd);
        m_nFd = -1;
    }
    m_pOwner = nullptr;
    m_pReadBuffer.reset();
}

tVlResult CSerialPort::WriteData(const uint8_t* pBytes, unsigned nCount)
{
    if (m_nFd < 0)
        return VL_E_NOTREADY;
    if (!pBytes)
        return VL_E_POINTER;
    unsigned nDone = 0;
    // A partial write advances nDone: for 10 bytes of which write takes 4, the next pass writes
    // the other 6. The 100 ms poll means the abandon flag is checked at least that often.
    while (nDone < nCount) {
        if (m_bAbandon.load())
            return VL_E_FAIL;
        pollfd pfd{m_nFd, POLLOUT, 0};
        const int nReady = ::poll(&pfd, 1, kPollMs);
        if (nReady < 0 && errno != EINTR)
            return VL_E_FAIL;
        if (nReady <= 0)
            continue;
        if (pfd.revents & (POLLERR | POLLHUP | POLLNVAL))
            return VL_E_FAIL;
        const ssize_t n = ::write(m_nFd, pBytes + nDone, nCount - nDone);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return VL_E_FAIL;
        }
        nDone += static_cast<unsigned>(n);
    }
    return VL_OK;
}

void* CSerialPort::ReadProcess(void* pArg)
{
    static_cast<CSerialPort*>(pArg)->readProcess();
    return nullptr;
}

void CSerialPort::readProcess()
{
    while (m_bRunning.load()) {
        pollfd pfd{m_nFd, POLLIN, 0};
        const int nReady = ::poll(&pfd, 1, kPollMs);
        if (nReady < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (nReady == 0)
            continue;
        // Bytes still readable after a hang-up are read first; only a hang-up with nothing left,
        // or end of file, ends the loop.
        const bool hungUp = (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        if ((pfd.revents & POLLIN) == 0 && hungUp)
            break;  // the device went away
        const ssize_t n = ::read(m_nFd, m_pReadBuffer.get(), kReadBufferSize);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            break;
        }
        if (n > 0)
            m_pOwner->QueueInData(static_cast<int>(n), m_pReadBuffer.get());
        else if (hungUp)
            break;  // end of file after a hang-up
    }
    // Ended by an error rather than by Close: the controller drops this port object on the main
    // thread, so its reopen path takes over.
    if (m_bRunning.load())
        m_pOwner->PortFailed(this);
}
