#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <set>
#include <string>

#include "tests/support/TestNetns.h"

// The suite relies on this namespace: no road off the machine, and the test link pair is there.
TEST(TestNamespace, HasNoDefaultRouteAndTheTestLinkPair)
{
    EXPECT_FALSE(VlTestHasDefaultRoute());
    ifaddrs* list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    std::set<std::string> addrs;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        if (it->ifa_addr && it->ifa_addr->sa_family == AF_INET) {
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr, text, sizeof(text));
            addrs.insert(text);
        }
    }
    freeifaddrs(list);
    EXPECT_TRUE(addrs.count("127.0.0.1"));
    EXPECT_TRUE(addrs.count("10.77.0.1"));
    EXPECT_TRUE(addrs.count("10.77.0.2"));
    EXPECT_EQ(addrs.size(), 3u);
}
