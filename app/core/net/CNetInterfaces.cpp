/*
 * Builds the list of usable IPv4 interfaces, either from getifaddrs or from a replacement lister
 * in the settings. Only wraps the system list in a name filter.
 */
#include "app/core/net/CNetInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

bool CNetInterfaces::ListSystem(std::vector<SNetInterface>* pList)
{
    if (!pList)
        return false;
    // Cleared up front, so a false return never leaves entries from an earlier call behind.
    pList->clear();
    ifaddrs* pAddrs = nullptr;
    if (getifaddrs(&pAddrs) != 0)
        return false;
    try {
        for (ifaddrs* p = pAddrs; p; p = p->ifa_next) {
            // getifaddrs gives one entry per address family of an interface; only AF_INET entries
            // carry the IPv4 address, and entries without an address are skipped.
            if (!p->ifa_addr || p->ifa_addr->sa_family != AF_INET)
                continue;
            if (!(p->ifa_flags & IFF_RUNNING) || (p->ifa_flags & IFF_LOOPBACK))
                continue;
            SNetInterface iface;
            iface.name = p->ifa_name ? p->ifa_name : "";
            iface.index = if_nametoindex(iface.name.c_str());
            // s_addr is kept in network byte order, and inet_ntop turns the same value into dotted
            // text.
            iface.address = reinterpret_cast<const sockaddr_in*>(p->ifa_addr)->sin_addr.s_addr;
            char acText[INET_ADDRSTRLEN] = {};
            in_addr a{};
            a.s_addr = iface.address;
            inet_ntop(AF_INET, &a, acText, sizeof(acText));
            iface.addressText = acText;
            pList->push_back(std::move(iface));
        }
    } catch (...) {
        // push_back or a string copy can throw; the getifaddrs list is freed on both paths and the
        // caller gets an empty list.
        freeifaddrs(pAddrs);
        pList->clear();
        return false;
    }
    freeifaddrs(pAddrs);
    return true;
}

bool CNetInterfaces::List(const SNetSettings& settings, std::vector<SNetInterface>* pList)
{
    if (settings.fnInterfaces)
        return settings.fnInterfaces(pList);
    return ListSystem(pList);
}

tNetInterfaceLister CNetInterfaces::Only(std::vector<std::string> vNames)
{
    // vNames is captured by value, so the lister outlives the caller's vector; an empty vNames
    // filters out every interface.
    return [vNames](std::vector<SNetInterface>* pList) {
        if (!ListSystem(pList))
            return false;
        pList->erase(std::remove_if(pList->begin(), pList->end(),
                                    [&](const SNetInterface& i) {
                                        return std::find(vNames.begin(), vNames.end(), i.name) ==
                                               vNames.end();
                                    }),
                     pList->end());
        return true;
    };
}
