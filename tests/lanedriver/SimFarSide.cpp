/*
 * Plays the unit side of the simulated lane driver's socket by hand. The constructor makes a
 * private temporary folder and binds and listens on a Unix stream socket inside it. Accept takes
 * the driver's one connection, which Send and Read then use, so Accept must come first because
 * m_nFd starts at -1. Each frame is a 4-byte host-order length, then a kind byte, an 8-byte
 * service and the body; the length counts the 9 header bytes after it plus the body. Publish,
 * Package, HoldLock and Poke are Send with kinds 1, 3, 4 and 5.
 */
#include "tests/lanedriver/SimFarSide.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

CSimFarSide::CSimFarSide()
{
    // mkdtemp fills in the trailing XXXXXX in place, so the template must be a writable array. On
    // failure the path stays empty and m_nListen stays -1, so Accept returns false.
    char aDir[] = "/tmp/velmar-lanesim-XXXXXX";
    if (::mkdtemp(aDir) == nullptr)
        return;
    m_sDir = aDir;
    m_sPath = m_sDir + "/unit.sock";
    m_nListen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copying at most size-1 bytes keeps the zero that addr{} put at the end of sun_path.
    std::strncpy(addr.sun_path, m_sPath.c_str(), sizeof(addr.sun_path) - 1);
    if (::bind(m_nListen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(m_nListen, 4) != 0) {
        ::close(m_nListen);
        // With the listener at -1, Accept fails at once instead of polling.
        m_nListen = -1;
    }
}

CSimFarSide::~CSimFarSide()
{
    // The link and listener are closed before the socket file and then the folder are removed;
    // rmdir only succeeds once the folder is empty.
    CloseLink();
    if (m_nListen >= 0)
        ::close(m_nListen);
    if (!m_sPath.empty())
        ::unlink(m_sPath.c_str());
    if (!m_sDir.empty())
        ::rmdir(m_sDir.c_str());
}

bool CSimFarSide::Accept()
{
    pollfd p{m_nListen, POLLIN, 0};
    if (m_nListen < 0 || ::poll(&p, 1, 20000) != 1)
        return false;
    m_nFd = ::accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
    return m_nFd >= 0;
}

void CSimFarSide::Send(uint8_t kind, uint64_t service, const std::vector<uint8_t>& body)
{
    // Example: a 2-byte body gives a 15-byte buffer and a length field of 11.
    std::vector<uint8_t> v(4 + 9 + body.size());
    const uint32_t n = static_cast<uint32_t>(9 + body.size());
    std::memcpy(v.data(), &n, 4);
    v[4] = kind;
    std::memcpy(v.data() + 5, &service, 8);
    if (!body.empty())
        std::memcpy(v.data() + 13, body.data(), body.size());
    size_t nDone = 0;
    while (nDone < v.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. A short send
        // loops for the rest, and an error drops the frame silently.
        const ssize_t r = ::send(m_nFd, v.data() + nDone, v.size() - nDone, MSG_NOSIGNAL);
        if (r <= 0)
            return;
        nDone += static_cast<size_t>(r);
    }
}

void CSimFarSide::Publish(uint64_t service, const std::string& properties)
{
    Send(1, service, std::vector<uint8_t>(properties.begin(), properties.end()));
}

void CSimFarSide::Package(uint64_t service, const uint8_t* record, size_t size)
{
    Send(3, service, std::vector<uint8_t>(record, record + size));
}

void CSimFarSide::HoldLock(uint64_t service, bool hold)
{
    Send(4, service, {static_cast<uint8_t>(hold ? 1 : 0)});
}

void CSimFarSide::Poke(uint64_t service, uint32_t offset, const std::vector<uint8_t>& bytes)
{
    // Example: offset 16 with 2 bytes gives a 6-byte body and a length field of 15.
    std::vector<uint8_t> body(4);
    std::memcpy(body.data(), &offset, 4);
    body.insert(body.end(), bytes.begin(), bytes.end());
    Send(5, service, body);
}

bool CSimFarSide::ReadExact(uint8_t* p, size_t n)
{
    while (n > 0) {
        pollfd pf{m_nFd, POLLIN, 0};
        // Each chunk may wait 20 s. A timeout, an error or recv returning 0 (peer closed) ends the
        // read as failed.
        if (::poll(&pf, 1, 20000) != 1)
            return false;
        const ssize_t r = ::recv(m_nFd, p, n, 0);
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool CSimFarSide::Read(SSimFrame& frame)
{
    uint8_t aHead[13];
    if (!ReadExact(aHead, sizeof(aHead)))
        return false;
    uint32_t n;
    std::memcpy(&n, aHead, 4);
    // A length below 9 cannot even cover kind and service; exactly 9 means an empty body.
    if (n < 9)
        return false;
    frame.kind = aHead[4];
    std::memcpy(&frame.service, aHead + 5, 8);
    frame.body.resize(n - 9);
    return ReadExact(frame.body.data(), frame.body.size());
}

void CSimFarSide::CloseLink()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
    // Set to -1 even when already closed, so a second call closes nothing.
    m_nFd = -1;
}
