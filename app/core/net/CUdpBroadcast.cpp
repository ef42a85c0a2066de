/*
 * Sends one datagram per interface in the settings' list to the configured broadcast address. Each
 * copy goes from its own socket, bound to that interface's address and steered out by an
 * IP_PKTINFO interface index. The result counts the copies that were fully sent.
 */
#include "app/core/net/CUdpBroadcast.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

size_t CUdpBroadcast::Send(const void* pData, size_t nCount, uint16_t nPort, const SNetSettings& settings)
{
    sockaddr_in dest{};
    dest.sin_family = AF_INET;
    dest.sin_port = htons(nPort);
    // A null buffer, or a broadcast address that is not dotted IPv4, returns 0 before any
    // interface is listed.
    if (!pData || inet_pton(AF_INET, settings.sBroadcastAddress.c_str(), &dest.sin_addr) != 1)
        return 0;
    std::vector<SNetInterface> vInterfaces;
    // A listing that fails or throws also counts as nothing sent.
    try {
        if (!CNetInterfaces::List(settings, &vInterfaces))
            return 0;
    } catch (...) {
        return 0;
    }
    size_t nSent = 0;
    for (const SNetInterface& iface : vInterfaces) {
        // Each interface gets a fresh socket, closed at the end of the iteration whatever
        // happened, so a failure skips only that interface.
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        const int one = 1;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = iface.address;
        // Port 0 in local lets the system pick the source port; the address fixes the source
        // address.
        if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof(one)) == 0 &&
            bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0) {
            // The interface index in IP_PKTINFO picks the way out for this copy.
            iovec iov{const_cast<void*>(pData), nCount};
            alignas(cmsghdr) char acControl[CMSG_SPACE(sizeof(in_pktinfo))] = {};
            msghdr msg{};
            msg.msg_name = &dest;
            msg.msg_namelen = sizeof(dest);
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = acControl;
            msg.msg_controllen = sizeof(acControl);
            cmsghdr* pCmsg = CMSG_FIRSTHDR(&msg);
            pCmsg->cmsg_level = IPPROTO_IP;
            pCmsg->cmsg_type = IP_PKTINFO;
            pCmsg->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
            in_pktinfo info{};
            info.ipi_ifindex = static_cast<int>(iface.index);
            info.ipi_spec_dst.s_addr = iface.address;
            std::memcpy(CMSG_DATA(pCmsg), &info, sizeof(info));
            // Only a send that took all nCount bytes counts: three interfaces with one failed send
            // give 2.
            if (sendmsg(fd, &msg, MSG_NOSIGNAL) == static_cast<ssize_t>(nCount))
                ++nSent;
        }
        close(fd);
    }
    return nSent;
}

size_t CUdpBroadcast::SendQuery(const SNetSettings& settings)
{
    return Send(acQuery, QUERY_SIZE, settings.nQueryPort, settings);
}
