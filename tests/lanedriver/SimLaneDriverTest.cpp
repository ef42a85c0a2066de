// The lane driver layer: no driver on Linux, and the simulated driver serving what a far side
// publishes over its socket (notices, properties, user client, writes, a lost link).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/lanedriver/ILaneDriver.h"
#include "platform/lanedriver/LaneMemory.h"
#include "platform/log/VlSysLog.h"
#include "platform/mainloop/CSerialQueue.h"
#include "tests/lanedriver/SimFarSide.h"
#include "tests/support/WaitUntil.h"

namespace {

// Notices as they arrive on the watcher's queue.
struct SNotices {
    // Guards both lists: the notice callbacks lock it to append, and Added, Removed and the tests
    // lock it to read.
    std::mutex mutex;
    std::vector<tLaneService> added, removed;
    size_t Added()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return added.size();
    }
    size_t Removed()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return removed.size();
    }
};

// pDuring: the services reported before Watch returned.
std::unique_ptr<ILaneWatch> WatchOn(ILaneDriver& driver, CSerialQueue& queue, SNotices& notices,
                                    std::vector<tLaneService>* pDuring = nullptr)
{
    std::unique_ptr<ILaneWatch> pWatch;
    // Watch runs as a task on the same queue it reports to. The copy into pDuring is taken in that
    // task, so it holds only services reported synchronously inside Watch, not notices queued for
    // later.
    queue.RunSync([&] {
        pWatch = driver.Watch(
            kLaneServiceName, queue,
            [&](tLaneService h) {
                std::lock_guard<std::mutex> lock(notices.mutex);
                notices.added.push_back(h);
            },
            [&](tLaneService h) {
                std::lock_guard<std::mutex> lock(notices.mutex);
                notices.removed.push_back(h);
            });
        if (pDuring != nullptr)
            *pDuring = notices.added;
    });
    return pWatch;
}

TEST(LaneDriver, NoDriver_FindsNothingAndOpensNothing)
{
    auto pDriver = CreateNoLaneDriver();
    EXPECT_STREQ(pDriver->BackendName(), "not available");
    CSerialQueue queue("service");
    SNotices notices;
    auto pWatch = WatchOn(*pDriver, queue, notices);
    std::shared_ptr<ILaneConnection> pConnection;
    EXPECT_NE(pDriver->Open(1, kLaneOpenType, pConnection), VL_OK);
    EXPECT_EQ(pConnection, nullptr);
    // Running an empty task synchronously first lets any notice already queued run, so a stray
    // notice would be counted.
    queue.RunSync([] {});
    EXPECT_EQ(notices.Added(), 0u);
}

TEST(LaneDriver, Simulated_UnreachableSocket_IsLoggedAndFindsNothing)
{
    CCapturedLog log;
    // The path cannot exist, so the failure to connect is logged once while the driver is created.
    auto pDriver = CreateSimLaneDriver("/nonexistent/velmar.sock");
    EXPECT_STREQ(pDriver->BackendName(), "simulated");
    EXPECT_EQ(log.Count("cannot reach the simulated unit"), 1u);
    std::shared_ptr<ILaneConnection> pConnection;
    EXPECT_NE(pDriver->Open(1, kLaneOpenType, pConnection), VL_OK);
}

// The process's driver is chosen once, at first use, from the environment; no other test here
// asks for it.
TEST(LaneDriver, ProcessDriver_SimulatedWhenTheEnvironmentNamesASocket)
{
    CSimFarSide far;
    // Must be set before the first LaneDriver() call. Unsetting afterwards and comparing two calls
    // shows the instance chosen then is kept.
    ASSERT_EQ(::setenv("VELMAR_LANEDRIVER_SIM", far.Path().c_str(), 1), 0);
    EXPECT_STREQ(LaneDriver().BackendName(), "simulated");
    ::unsetenv("VELMAR_LANEDRIVER_SIM");
    EXPECT_EQ(&LaneDriver(), &LaneDriver());
}

class SimLaneDriver : public ::testing::Test {
protected:
    CSimFarSide m_Far;
    // Members initialise in declaration order, so m_Far is already listening on its path when the
    // driver is created and connects. SetUp then accepts that connection.
    std::unique_ptr<ILaneDriver> m_pDriver = CreateSimLaneDriver(m_Far.Path());
    CSerialQueue m_Queue{"service"};
    SNotices m_Notices;

    void SetUp() override { ASSERT_TRUE(m_Far.Accept()); }
    void PublishAndWait(uint64_t service, const std::string& properties)
    {
        std::vector<SLaneProperty> v;
        m_Far.Publish(service, properties);
        // ReadProperties succeeding is the sign that the driver has taken in the published
        // service.
        ASSERT_TRUE(WaitUntil([&] { return m_pDriver->ReadProperties(service, v); }));
    }
};

TEST_F(SimLaneDriver, PresentServiceReportedInsideWatch_LaterOnesOnTheQueue)
{
    // Service 7 exists before Watch, so it must be reported inside the call. Service 9 arrives
    // later through the queue.
    PublishAndWait(7, "device UID=AAA\n");
    std::vector<tLaneService> vDuring;
    auto pWatch = WatchOn(*m_pDriver, m_Queue, m_Notices, &vDuring);
    EXPECT_EQ(vDuring, std::vector<tLaneService>{7});

    m_Far.Publish(9, "device UID=BBB\n");
    ASSERT_TRUE(WaitUntil([&] { return m_Notices.Added() == 2; }));
    // Kind 2 with an empty body withdraws service 7.
    m_Far.Send(2, 7);
    ASSERT_TRUE(WaitUntil([&] { return m_Notices.Removed() == 1; }));
    std::lock_guard<std::mutex> lock(m_Notices.mutex);
    EXPECT_EQ(m_Notices.added, (std::vector<tLaneService>{7, 9}));
    EXPECT_EQ(m_Notices.removed, std::vector<tLaneService>{7});
}

TEST_F(SimLaneDriver, Properties_TextsAndOneNestedDictionary)
{
    // A key with a slash becomes a dictionary holding the part after it. The three lines give
    // three top-level properties, the first one nested.
    PublishAndWait(3, "IOUserServiceProperties/device UID=NESTED\npcidebug=12:0:0\nvendor=x\n");
    std::vector<SLaneProperty> v;
    ASSERT_TRUE(m_pDriver->ReadProperties(3, v));
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].m_sKey, "IOUserServiceProperties");
    ASSERT_TRUE(v[0].m_bDict);
    ASSERT_NE(v[0].Find("device UID"), nullptr);
    EXPECT_EQ(v[0].Find("device UID")->m_sText, "NESTED");
    SLaneProperty p;
    ASSERT_TRUE(m_pDriver->SearchProperty(3, "pcidebug", true, p));
    EXPECT_EQ(p.m_sText, "12:0:0");
    EXPECT_FALSE(m_pDriver->SearchProperty(3, "absent", true, p));
    EXPECT_FALSE(m_pDriver->ReadProperties(4, v));
}

TEST_F(SimLaneDriver, UserClient_OpenWriteClose_AsTheFarSideSeesThem)
{
    PublishAndWait(5, "device UID=W\n");
    std::shared_ptr<ILaneConnection> pConnection;
    // Service 6 was never published, so opening it fails. Opening service 5 produces the kind 16
    // frame read next.
    EXPECT_NE(m_pDriver->Open(6, kLaneOpenType, pConnection), VL_OK);
    ASSERT_EQ(m_pDriver->Open(5, kLaneOpenType, pConnection), VL_OK);
    SSimFrame frame;
    ASSERT_TRUE(m_Far.Read(frame));
    EXPECT_EQ(frame.kind, 16);
    EXPECT_EQ(frame.service, 5u);

    uint8_t* pMemory = nullptr;
    size_t nSize = 0;
    ASSERT_EQ(pConnection->MapMemory(kLaneCommandMemory, pMemory, nSize), VL_OK);
    EXPECT_EQ(nSize, 65668u);
    EXPECT_NE(pConnection->MapMemory(2, pMemory, nSize), VL_OK);

    // A varying pattern (byte i is i*7 mod 256, e.g. byte 40 is 24) makes a truncated or shifted
    // body compare unequal.
    std::vector<uint8_t> vRecord(2052);
    for (size_t i = 0; i < vRecord.size(); ++i)
        vRecord[i] = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(pConnection->CallStructMethod(kLaneWritePackage, vRecord.data(), vRecord.size()), VL_OK);
    ASSERT_TRUE(m_Far.Read(frame));
    EXPECT_EQ(frame.kind, 18);
    EXPECT_EQ(frame.body, vRecord);

    // Dropping the last reference closes the user client, which the far side sees as kind 17.
    pConnection.reset();
    ASSERT_TRUE(m_Far.Read(frame));
    EXPECT_EQ(frame.kind, 17);
}

TEST_F(SimLaneDriver, LinkLost_EveryServiceTerminates_WritesFail)
{
    auto pWatch = WatchOn(*m_pDriver, m_Queue, m_Notices);
    m_Far.Publish(1, "device UID=A\n");
    m_Far.Publish(2, "device UID=B\n");
    ASSERT_TRUE(WaitUntil([&] { return m_Notices.Added() == 2; }));
    std::shared_ptr<ILaneConnection> pConnection;
    ASSERT_EQ(m_pDriver->Open(1, kLaneOpenType, pConnection), VL_OK);
    // Losing the link must withdraw both published services and make writes on the already-open
    // connection fail.
    m_Far.CloseLink();
    ASSERT_TRUE(WaitUntil([&] { return m_Notices.Removed() == 2; }));
    uint8_t aRecord[2052] = {};
    EXPECT_NE(pConnection->CallStructMethod(kLaneWritePackage, aRecord, sizeof(aRecord)), VL_OK);
}

TEST_F(SimLaneDriver, WatchReleased_NoMoreNotices)
{
    auto pWatch = WatchOn(*m_pDriver, m_Queue, m_Notices);
    // The watch is released inside a queue task, on the queue its notices use. Service 8 is
    // published after that, and the queue is drained, so no notice may arrive.
    m_Queue.RunSync([&] { pWatch.reset(); });
    PublishAndWait(8, "device UID=late\n");
    m_Queue.RunSync([] {});
    EXPECT_EQ(m_Notices.Added(), 0u);
}

}  // namespace
