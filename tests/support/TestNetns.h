#pragma once
// Tests run only inside the private network namespace that scripts/test.sh makes, so that no
// test can ever send a packet off this machine.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

inline std::string VlTestNetnsOfSelf()
{
    char buf[128] = {};
    ssize_t n = readlink("/proc/self/ns/net", buf, sizeof(buf) - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// A default route is the road off the machine; the private namespace has none.
inline bool VlTestHasDefaultRoute()
{
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);  // header
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string iface, dest;
        fields >> iface >> dest;
        if (dest == "00000000")
            return true;
    }
    return false;
}

// Returns false (and says why) unless this process runs in the namespace scripts/test.sh made.
inline bool VlTestInPrivateNetns()
{
    const char* host = std::getenv("VELMAR_HOST_NETNS");
    const std::string self = VlTestNetnsOfSelf();
    if (host == nullptr || self.empty() || self == host || VlTestHasDefaultRoute()) {
        std::fprintf(stderr,
                     "Refusing to run: tests run only inside the private network namespace of "
                     "scripts/test.sh (use scripts/test.sh -R <pattern>).\n");
        return false;
    }
    return true;
}
