#pragma once
// Asks a network unit whether it is reachable before a TCP connection is made: one echo
// datagram from every usable interface to the unit, then checks whether the unit sent it back.
// Used on one thread at a time; Check never waits for a datagram that is not there.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "app/core/net/CNetInterfaces.h"

class UDPEchoCheckSocket {
public:
    static constexpr size_t ECHO_SIZE = 10;
    // Length, 0, "ZEL Echo": the unit answers with the same bytes.
    static const unsigned char acEcho[ECHO_SIZE];

    // Sends the echo datagram to address:nPort from every running non-loopback IPv4 interface
    // (the settings' list). An address that is not dotted IPv4 sends nothing.
    UDPEchoCheckSocket(const std::string& address, uint16_t nPort,
                       const SNetSettings& settings = SNetSettings());
    ~UDPEchoCheckSocket();
    UDPEchoCheckSocket(const UDPEchoCheckSocket&) = delete;
    UDPEchoCheckSocket& operator=(const UDPEchoCheckSocket&) = delete;

    // True when one of the sockets holds the echo. Every datagram it looks at is consumed.
    bool Check();

    size_t GetSocketCount() const { return m_sSockets.size(); }

private:
    std::set<int> m_sSockets;
};
