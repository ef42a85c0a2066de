/*
 * Checks whether a network unit answers on UDP. The constructor opens one datagram socket per
 * listed interface, binds it to that interface's address with a port the system picks, and sends
 * the echo bytes to the unit from it. Check later looks at each socket for the same bytes coming
 * back, and the destructor closes every socket that was opened.
 */
#include "app/core/net/UDPEchoCheckSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

const unsigned char UDPEchoCheckSocket::acEcho[ECHO_SIZE] = {10, 0, 'Z', 'E', 'L', ' ', 'E', 'c', 'h', 'o'};

namespace {
void SetEchoBlocking(int fd, bool bBlocking)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags >= 0)
        fcntl(fd, F_SETFL, bBlocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}
}  // namespace

UDPEchoCheckSocket::UDPEchoCheckSocket(const std::string& address, uint16_t nPort,
                                       const SNetSettings& settings)
{
    sockaddr_in dest{};
    dest.sin_family = AF_INET;
    dest.sin_port = htons(nPort);
    // inet_addr would turn a bad text into 255.255.255.255; nothing is sent then.
    const bool bValid = inet_pton(AF_INET, address.c_str(), &dest.sin_addr) == 1;

    std::vector<SNetInterface> vInterfaces;
    try {
        if (!CNetInterfaces::List(settings, &vInterfaces))
            return;
        for (const SNetInterface& iface : vInterfaces) {
            const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                continue;
            // Recorded before bind, so a socket whose bind fails is still closed by the destructor
            // and counted by GetSocketCount.
            m_sSockets.insert(fd);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = iface.address;
            // With an invalid address the socket is kept but nothing is sent on it, so Check finds
            // nothing there.
            if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 || !bValid)
                continue;
            sendto(fd, acEcho, ECHO_SIZE, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&dest), sizeof(dest));
        }
    } catch (...) {
        // Whatever was opened is checked and closed as usual.
    }
}

UDPEchoCheckSocket::~UDPEchoCheckSocket()
{
    for (int fd : m_sSockets)
        close(fd);
}

bool UDPEchoCheckSocket::Check()
{
    for (int fd : m_sSockets) {
        unsigned char acPeek[ECHO_SIZE];
        // The socket is made non-blocking for the peek, so an empty socket returns at once with an
        // error and is skipped.
        SetEchoBlocking(fd, false);
        const ssize_t nPeek = recv(fd, acPeek, sizeof(acPeek), MSG_PEEK);
        if (nPeek < 0)
            continue;
        SetEchoBlocking(fd, true);
        unsigned char acData[ECHO_SIZE];
        // Present by the peek; a longer datagram is cut to ten bytes and consumed whole.
        const ssize_t n = recv(fd, acData, sizeof(acData), MSG_DONTWAIT);
        // At most one datagram per socket is read on each call; a datagram with the wrong length
        // or bytes is dropped and the next socket is tried.
        if (n == static_cast<ssize_t>(ECHO_SIZE) && std::memcmp(acData, acEcho, ECHO_SIZE) == 0)
            return true;
    }
    return false;
}
