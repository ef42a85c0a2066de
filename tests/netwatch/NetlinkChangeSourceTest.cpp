// The rtnetlink source inside the private test namespace. Links and addresses are made here
// with `ip` under our own names and removed again; nothing leaves the namespace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/core/net/NetworkInterfaceWatcher.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "platform/mainloop/MainLoop.h"
#include "platform/netwatch/CNetlinkChangeSource.h"
#include "tests/support/WaitUntil.h"

namespace {

bool Ip(const std::string& sArgs)
{
    const std::string sCmd = "ip " + sArgs + " >/dev/null 2>&1";
    return std::system(sCmd.c_str()) == 0;
}

// A dummy link, or a veth pair where the dummy driver is missing; removed on scope exit.
class CScratchLink {
public:
    CScratchLink()
    {
        Ip("link del vltw0");
        m_bMade = Ip("link add vltw0 type dummy") || Ip("link add vltw0 type veth peer name vltw1");
    }
    ~CScratchLink()
    {
        if (m_bMade)
            Ip("link del vltw0");
    }
    bool Made() const { return m_bMade; }
    bool AddressUp() const { return Ip("addr add 10.99.7.1/24 dev vltw0") && Ip("link set vltw0 up"); }

private:
    bool m_bMade = false;
};

void WaitForPostedFence()
{
    bool bFence = false;
    PostToMain([&] { bFence = true; });
    ASSERT_TRUE(WaitUntil([&] { return bFence; }));
}

class NetlinkSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_Source.Start([this] { ++m_nNotices; }))
            GTEST_SKIP() << "rtnetlink cannot be opened here; the real source is not tested";
    }

    CNetlinkChangeSource m_Source;
    int m_nNotices = 0;
};

TEST_F(NetlinkSource, LinkWithAddressComingUp_GivesANoticeOnMain)
{
    CScratchLink link;
    if (!link.Made())
        GTEST_SKIP() << "cannot create a dummy or veth link in this namespace";
    ASSERT_TRUE(WaitUntil([&] { return m_nNotices > 0; })) << "no notice for the new link";
    m_nNotices = 0;
    ASSERT_TRUE(link.AddressUp());
    EXPECT_TRUE(WaitUntil([&] { return m_nNotices > 0; })) << "no notice for address and link up";
}

TEST_F(NetlinkSource, Stopped_GivesNoMoreNotices)
{
    m_Source.Stop();
    CScratchLink link;
    if (!link.Made())
        GTEST_SKIP() << "cannot create a dummy or veth link in this namespace";
    ASSERT_TRUE(link.AddressUp());
    WaitForPostedFence();
    WaitForPostedFence();
    EXPECT_EQ(m_nNotices, 0);
}

TEST_F(NetlinkSource, RestartedAfterStop_WatchesAgain)
{
    m_Source.Stop();
    ASSERT_TRUE(m_Source.Start([this] { ++m_nNotices; }));
    CScratchLink link;
    if (!link.Made())
        GTEST_SKIP() << "cannot create a dummy or veth link in this namespace";
    EXPECT_TRUE(WaitUntil([&] { return m_nNotices > 0; }));
}

// The whole road: kernel notice, reader thread, main thread, quiet-period timer, notification.
TEST(NetworkInterfaceWatcherOnNetlink, AddressChangeInNamespace_NotifiesAfterTheQuietPeriod)
{
    CManualMainLoop loop;
    int nNotices = 0;
    NetworkInterfaceWatcher watcher([&] { ++nNotices; }, 5);
    if (!watcher.IsWatching())
        GTEST_SKIP() << "rtnetlink cannot be opened here";
    CScratchLink link;
    if (!link.Made())
        GTEST_SKIP() << "cannot create a dummy or veth link in this namespace";
    ASSERT_TRUE(link.AddressUp());
    // Notices reach the manual loop as posted blocks; the watcher then arms its timer.
    ASSERT_TRUE(WaitUntil([&] {
        loop.RunPending();
        return loop.ArmedTimerCount() == 1;
    }));
    const double dArmedAt = loop.NextDue() - 5.0;
    loop.Advance(dArmedAt + 4.9375 - loop.NowSeconds());
    EXPECT_EQ(nNotices, 0);
    // Late kernel notices may restart the quiet period; run periods out until the notice.
    for (int i = 0; i < 20 && nNotices == 0; ++i)
        loop.Advance(5.0);
    EXPECT_GE(nNotices, 1);
}

}  // namespace
