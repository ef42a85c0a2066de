// The service process itself: spawned with its end of a socket pair, it reports the simulated
// unit, carries a datagram, and ends when Velmar's end closes.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/lanedriver/SimLaneWire.h"
#include "platform/servicelink/CServiceLink.h"
#include "platform/servicelink/SpawnService.h"
#include "tests/bridgesvc/RecordingListener.h"
#include "tests/lanedriver/SimFarSide.h"
#include "tests/support/WaitUntil.h"

namespace {

// Waits up to 30 s for the child to end (its process descriptor turns readable); its exit
// status or -1.
int WaitExit(pid_t pid)
{
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 30000);
        ::close(fd);
    }
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

TEST(ServiceProcess, ReportsTheSimulatedUnit_EndsWhenTheLinkCloses)
{
    CSimFarSide far;
    ASSERT_EQ(::setenv("VELMAR_LANEDRIVER_SIM", far.Path().c_str(), 1), 0);
    const std::string sPath = FindServiceExecutable("BoltBridgeService");
    ASSERT_FALSE(sPath.empty());
    int fd = -1;
    pid_t pid = 0;
    ASSERT_EQ(SpawnService(sPath, &fd, &pid), 0);
    ::unsetenv("VELMAR_LANEDRIVER_SIM");
    ASSERT_TRUE(far.Accept());
    far.Publish(7, "device UID=AAA\npcidebug=4:0:0\n");

    CSerialQueue queue("app link");
    CRecordingListener listener;
    auto pLink = std::make_unique<CServiceLink>(
        fd, queue, BBSListenerSignature, [&](const SLinkMessage& m) { DispatchToListener(m, listener); },
        [] {});
    CServiceProxy service(*pLink);
    pLink->Start();
    // The publication may reach the driver before or after the start: reported once either way.
    service.startWithQosBooster({});
    ASSERT_TRUE(WaitUntil([&] { return listener.Count() == 1; }));
    EXPECT_EQ(listener.Lines()[0], "added AAA [4:0:0]");
    SSimFrame f;
    ASSERT_TRUE(far.Read(f));
    EXPECT_EQ(f.kind, kSimOpened);
    EXPECT_EQ(f.service, 7u);
    // A unit published once the service reports surely comes after the start.
    far.Publish(8, "device UID=BBB\npcidebug=5:0:0\n");
    ASSERT_TRUE(WaitUntil([&] { return listener.Count() == 2; }));
    EXPECT_EQ(listener.Lines()[1], "added BBB [5:0:0]");
    ASSERT_TRUE(far.Read(f));
    EXPECT_EQ(f.kind, kSimOpened);
    EXPECT_EQ(f.service, 8u);

    const uint8_t query[] = {'?', 'e', 'd', 'e', 'v', '\r'};
    service.writeUnconfirmedPackageForDevice("AAA", 10004, query, sizeof(query));
    ASSERT_TRUE(far.Read(f));
    EXPECT_EQ(f.kind, kSimWrite);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.body.data() + 16), 6), "?edev\r");

    EXPECT_EQ(listener.Count(), 2u) << "each unit reported once";

    pLink.reset();  // Velmar's end closes
    EXPECT_EQ(WaitExit(pid), 0);
    std::vector<uint64_t> vClosed;
    for (int i = 0; i < 2 && far.Read(f); ++i) {
        EXPECT_EQ(f.kind, kSimClosed);
        vClosed.push_back(f.service);
    }
    std::sort(vClosed.begin(), vClosed.end());
    EXPECT_EQ(vClosed, (std::vector<uint64_t>{7, 8}));
}

TEST(ServiceProcess, WithoutALink_EndsAtOnce)
{
    const std::string sPath = FindServiceExecutable("BoltBridgeService");
    ASSERT_FALSE(sPath.empty());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(sPath.c_str(), sPath.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    EXPECT_EQ(WaitExit(pid), 2);
}

}  // namespace
