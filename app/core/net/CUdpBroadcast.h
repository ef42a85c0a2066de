#pragma once
// Limited broadcasts to the units: one copy per running non-loopback IPv4 interface, each
// leaving by its own interface (binding to the interface's address alone does not choose the
// way out on Linux). Used for the discovery query and the network-settings datagram.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/core/net/CNetInterfaces.h"

class CUdpBroadcast {
public:
    // The discovery query, without a terminating zero.
    static constexpr char acQuery[] = "?edev\r";
    static constexpr size_t QUERY_SIZE = sizeof(acQuery) - 1;

    // Sends nCount bytes to the settings' broadcast address at nPort from every interface of the
    // settings' list. Returns the number of interfaces the datagram left by (0 when the list
    // cannot be read).
    static size_t Send(const void* pData, size_t nCount, uint16_t nPort, const SNetSettings& settings);
    // The discovery query to the settings' query port.
    static size_t SendQuery(const SNetSettings& settings);
};
