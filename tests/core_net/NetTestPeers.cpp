/*
 * Implements the loopback peers for the socket tests. Every read first waits on poll with a bound,
 * so a test that receives nothing fails after the bound and does not hang. The TCP server and UDP
 * socket bind to the port asked for (0 by default, which lets the kernel choose one) and read the
 * chosen port back with getsockname. The capture reads IPv4 frames from one interface and picks
 * out the UDP datagrams sent to one port. Each destructor closes its descriptor only when it was
 * opened.
 */
#include "tests/core_net/NetTestPeers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "app/core/net/CTessaSocket.h"

bool WaitReadable(int fd, int nBoundMs)
{
    pollfd p{fd, POLLIN, 0};
    // poll returns 1 only when fd is ready; a timeout (0) and an error (-1) both give false.
    return poll(&p, 1, nBoundMs) == 1;
}

CTestTcpServer::CTestTcpServer(const char* address, int nBacklog, int nReceiveBuffer)
{
    m_nListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set on the listening socket before listen, so that each accepted stream inherits the smaller
    // receive buffer.
    if (nReceiveBuffer > 0)
        setsockopt(m_nListen, SOL_SOCKET, SO_RCVBUF, &nReceiveBuffer, sizeof(nReceiveBuffer));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, address, &a.sin_addr);
    bind(m_nListen, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    listen(m_nListen, nBacklog);
    socklen_t len = sizeof(a);
    // With port 0 the kernel picks a free port; getsockname reads it back into a.
    getsockname(m_nListen, reinterpret_cast<sockaddr*>(&a), &len);
    m_nPort = ntohs(a.sin_port);
}

CTestTcpServer::~CTestTcpServer()
{
    if (m_nListen >= 0)
        close(m_nListen);
}

int CTestTcpServer::Accept(int nBoundMs)
{
    // Waiting first keeps accept4 from blocking when no connection comes; the result is -1 after
    // the bound.
    if (!WaitReadable(m_nListen, nBoundMs))
        return -1;
    return accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
}

std::string CTestTcpServer::ReadExactly(int fd, size_t nCount, int nBoundMs)
{
    std::string s;
    // One deadline covers all reads, so several partial reads together stay within nBoundMs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nBoundMs);
    while (s.size() < nCount) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitReadable(fd, static_cast<int>(left.count())))
            break;
        char buf[4096];
        // The read is capped at the bytes still missing, so it never takes bytes past nCount. For
        // example, with nCount 8, a first read of 5 leaves a cap of 3.
        const ssize_t n = recv(fd, buf, std::min(sizeof(buf), nCount - s.size()), 0);
        // A closed peer (0) or an error ends the loop, and the caller gets the shorter string.
        if (n <= 0)
            break;
        s.append(buf, static_cast<size_t>(n));
    }
    return s;
}

std::vector<int> FillBacklog(uint16_t nPort, int* pTimedOut)
{
    std::vector<int> vFds;
    std::wstring local;
    *pTimedOut = 0;
    // At most four connects, each with a 0.3 s bound; the loop stops at the first timeout, since
    // the queue is full from then on.
    for (int i = 0; i < 4 && !*pTimedOut; ++i) {
        int fd = -1;
        const int err = CTessaSocket::Connect(L"127.0.0.1", nPort, 0.3, -1, &fd, &local);
        if (err == ETIMEDOUT) {
            *pTimedOut = 1;
            // A connect that timed out must not hand back a descriptor.
            EXPECT_EQ(fd, -1);
        } else {
            EXPECT_EQ(err, 0);
            vFds.push_back(fd);
        }
    }
    return vFds;
}

CTestUdp::CTestUdp(const char* address, uint16_t nPort, const char* device)
{
    m_nFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    // Broadcast is allowed so the peer can send to broadcast addresses, and address reuse lets it
    // share a port with other sockets that also set the option.
    setsockopt(m_nFd, SOL_SOCKET, SO_BROADCAST, &one, sizeof(one));
    setsockopt(m_nFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    if (device)
        setsockopt(m_nFd, SOL_SOCKET, SO_BINDTODEVICE, device, static_cast<socklen_t>(strlen(device)));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(nPort);
    inet_pton(AF_INET, address, &a.sin_addr);
    bind(m_nFd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(m_nFd, reinterpret_cast<sockaddr*>(&a), &len);
    m_nPort = ntohs(a.sin_port);
}

CTestUdp::~CTestUdp()
{
    if (m_nFd >= 0)
        close(m_nFd);
}

bool CTestUdp::Receive(std::string* pData, std::string* pSender, uint16_t* pSenderPort, int nBoundMs)
{
    if (!WaitReadable(m_nFd, nBoundMs))
        return false;
    char buf[4096];
    sockaddr_in from{};
    socklen_t len = sizeof(from);
    // One datagram of up to 4096 bytes; the sender's address is filled in even when pData is null.
    const ssize_t n = recvfrom(m_nFd, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0)
        return false;
    if (pData)
        pData->assign(buf, static_cast<size_t>(n));
    char acText[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, acText, sizeof(acText));
    if (pSender)
        *pSender = acText;
    if (pSenderPort)
        *pSenderPort = ntohs(from.sin_port);
    return true;
}

void CTestUdp::SendTo(const std::string& data, const std::string& address, uint16_t nPort)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(nPort);
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    sendto(m_nFd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
}

#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <netinet/ip.h>
#include <netinet/udp.h>

CTestCapture::CTestCapture(const char* device)
{
    // A datagram packet socket strips the link-layer header, so each frame read starts at its IPv4
    // header. On failure, m_nFd stays -1 and IsOpen is false.
    m_nFd = socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP));
    if (m_nFd < 0)
        return;
    sockaddr_ll ll{};
    ll.sll_family = AF_PACKET;
    ll.sll_protocol = htons(ETH_P_IP);
    ll.sll_ifindex = static_cast<int>(if_nametoindex(device));
    // When bind fails the descriptor is closed, so IsOpen reports false.
    if (bind(m_nFd, reinterpret_cast<sockaddr*>(&ll), sizeof(ll)) != 0) {
        close(m_nFd);
        m_nFd = -1;
    }
}

CTestCapture::~CTestCapture()
{
    if (m_nFd >= 0)
        close(m_nFd);
}

bool CTestCapture::Receive(uint16_t nPort, std::string* pPayload, std::string* pSource, int nBoundMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nBoundMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitReadable(m_nFd, static_cast<int>(left.count())))
            return false;
        unsigned char buf[4096];
        sockaddr_ll from{};
        socklen_t len = sizeof(from);
        const ssize_t n = recvfrom(m_nFd, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &len);
        // Frames too short for an IP header, and this host's own outgoing copies, are skipped;
        // only incoming traffic counts.
        if (n < static_cast<ssize_t>(sizeof(iphdr)) || from.sll_pkttype == PACKET_OUTGOING)
            continue;
        iphdr ip;
        // The headers are copied out instead of cast, so the reads do not depend on the buffer's
        // alignment.
        std::memcpy(&ip, buf, sizeof(ip));
        // ihl counts 32-bit words: 5 gives a 20-byte header.
        const size_t ihl = static_cast<size_t>(ip.ihl) * 4;
        if (ip.protocol != IPPROTO_UDP || static_cast<size_t>(n) < ihl + sizeof(udphdr))
            continue;
        udphdr udp;
        std::memcpy(&udp, buf + ihl, sizeof(udp));
        if (ntohs(udp.dest) != nPort)
            continue;
        // The payload is the smaller of the bytes after the headers and the UDP length field less
        // 8. For example, with n 40, ihl 20 and a UDP length of 18, it is min(12, 10) = 10 bytes.
        const size_t nPayload = std::min(static_cast<size_t>(n) - ihl - sizeof(udphdr),
                                         static_cast<size_t>(ntohs(udp.len)) - sizeof(udphdr));
        if (pPayload)
            pPayload->assign(reinterpret_cast<const char*>(buf + ihl + sizeof(udphdr)), nPayload);
        char acText[INET_ADDRSTRLEN] = {};
        in_addr src{};
        // saddr is already in network order, which inet_ntop expects.
        src.s_addr = ip.saddr;
        inet_ntop(AF_INET, &src, acText, sizeof(acText));
        if (pSource)
            *pSource = acText;
        return true;
    }
}
