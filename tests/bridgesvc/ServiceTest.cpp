// The service object against the simulated driver: what it announces for the services the far
// side publishes and terminates, and what reaches a device and what is dropped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "bridge/package/DataPackage.h"
#include "bridge/service/BoltBridgeService.h"
#include "platform/lanedriver/SimLaneWire.h"
#include "platform/log/VlSysLog.h"
#include "tests/bridgesvc/RecordingListener.h"
#include "tests/lanedriver/SimFarSide.h"
#include "tests/support/WaitUntil.h"

namespace {

// One-shot flag another thread can wait for, with an upper bound.
class CSignal {
public:
    // Sets the flag under the mutex before notifying, so a waiter that checks the predicate cannot
    // miss the raise. The flag is never cleared, so a raise before Wait still counts.
    void Raise()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bRaised = true;
        m_Cond.notify_all();
    }
    bool Wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // Returns false if nothing raised the flag within 10 seconds. The predicate also covers
        // spurious wakeups.
        return m_Cond.wait_for(lock, std::chrono::seconds(10), [this] { return m_bRaised; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    bool m_bRaised = false;
};

// The simulated driver, telling when the service's watch ends: the first step of CloseAll.
class CWatchEndingDriver : public ILaneDriver {
public:
    // Holds the inner driver by reference, so it must outlive this wrapper. Every call except
    // Watch is forwarded unchanged.
    explicit CWatchEndingDriver(ILaneDriver& inner) : m_Inner(inner) {}
    // Raised when a watch handed out by Watch is destroyed.
    CSignal m_WatchEnded;

    const char* BackendName() const override { return m_Inner.BackendName(); }
    std::unique_ptr<ILaneWatch> Watch(const std::string& sServiceName, CSerialQueue& queue,
                                      std::function<void(tLaneService)> added,
                                      std::function<void(tLaneService)> removed) override
    {
        // Wraps the inner watch only so that its destruction can be observed; the added and
        // removed callbacks go to the inner watch untouched.
        return std::make_unique<CWatch>(
            m_Inner.Watch(sServiceName, queue, std::move(added), std::move(removed)), m_WatchEnded);
    }
    bool ReadProperties(tLaneService hService, std::vector<SLaneProperty>& vOut) override
    {
        return m_Inner.ReadProperties(hService, vOut);
    }
    bool SearchProperty(tLaneService hService, const std::string& sKey, bool bParents,
                        SLaneProperty& out) override
    {
        return m_Inner.SearchProperty(hService, sKey, bParents, out);
    }
    tVlResult Open(tLaneService hService, uint32_t nType, std::shared_ptr<ILaneConnection>& pOut) override
    {
        return m_Inner.Open(hService, nType, pOut);
    }

private:
    class CWatch : public ILaneWatch {
    public:
        CWatch(std::unique_ptr<ILaneWatch> pInner, CSignal& ended)
            : m_pInner(std::move(pInner)), m_Ended(ended)
        {}
        ~CWatch() override
        {
            // The inner watch is destroyed before the raise, so a woken waiter knows the real
            // watch is already gone.
            m_pInner.reset();
            m_Ended.Raise();
        }

    private:
        std::unique_ptr<ILaneWatch> m_pInner;
        // Refers to the driver's signal, so the driver must outlive every watch it returned.
        CSignal& m_Ended;
    };
    ILaneDriver& m_Inner;
};

// Members are built in declaration order: the far side before the driver that uses its path, and
// the wrapper before the service that uses it. TearDown drops the service first, so its watch ends
// while the driver still exists.
class Service : public ::testing::Test {
protected:
    CCapturedLog m_Log;
    CSimFarSide m_Far;
    std::unique_ptr<ILaneDriver> m_pDriver = CreateSimLaneDriver(m_Far.Path());
    CWatchEndingDriver m_Watching{*m_pDriver};
    CRecordingListener m_Listener;
    std::unique_ptr<BoltBridgeService> m_pService;

    void SetUp() override
    {
        // The far side must accept the driver's link before the service starts using it; a failure
        // aborts SetUp.
        ASSERT_TRUE(m_Far.Accept());
        // The service gets the wrapper, so any watch it opens signals m_WatchEnded when it ends.
        m_pService = std::make_unique<BoltBridgeService>(m_Watching, &m_Listener);
    }
    void TearDown() override { m_pService.reset(); }

    void Settle()
    {
        // An empty block run synchronously on the service's queue returns only after everything
        // queued before it has run, which makes it a barrier.
        m_pService->Queue().RunSync([] {});
    }
    void PublishAndWait(uint64_t id, const std::string& props)
    {
        std::vector<SLaneProperty> v;
        m_Far.Publish(id, props);
        // Publishing reaches the driver asynchronously, so this waits until the driver can read
        // that id's properties.
        ASSERT_TRUE(WaitUntil([&] { return m_pDriver->ReadProperties(id, v); }));
    }
    void Start()
    {
        m_pService->startWithQosBooster([] {});
        // The start queues its work, and the barrier lets the test check its reports straight
        // afterwards.
        Settle();
    }
    // The next frame of that kind from the driver, skipping others.
    bool NextFrame(uint8_t kind, SSimFrame& f)
    {
        // Frames of other kinds are consumed and lost. The result is false once Read fails.
        while (m_Far.Read(f)) {
            if (f.kind == kind)
                return true;
        }
        return false;
    }
    static std::string PayloadOf(const SSimFrame& f)
    {
        SDataPackage pkg;
        // Copies at most the package's size, so a longer body is cut off and a shorter one leaves
        // the remaining bytes as constructed.
        std::memcpy(pkg.m_aBytes, f.body.data(), std::min(f.body.size(), sizeof(pkg.m_aBytes)));
        return std::string(reinterpret_cast<const char*>(pkg.Payload()), pkg.PayloadLength());
    }
    // A datagram as the unit sends it.
    void SendDatagram(uint64_t id, uint32_t port, const std::string& s)
    {
        SDataPackage pkg;
        BuildUnconfirmedPackage(pkg, port, reinterpret_cast<const uint8_t*>(s.data()), s.size());
        // The check word goes into the high 32 bits of the first word, computed after the build so
        // it covers the payload. The OR keeps the low 32 bits.
        pkg.SetWord1(pkg.Word1() | uint64_t(ComputeCheckWord(pkg)) << 32);
        m_Far.Package(id, pkg.m_aBytes, sizeof(pkg.m_aBytes));
    }
    void Write(const std::string& uid, uint32_t port, const std::string& s)
    {
        m_pService->writeUnconfirmedPackageForDevice(uid, port, reinterpret_cast<const uint8_t*>(s.data()),
                                                     s.size());
    }
};

TEST_F(Service, UnitPresentBeforeStart_IsReportedDuringTheStartAndOpened)
{
    PublishAndWait(7, "device UID=AAA\npcidebug=12:0:0\n");
    EXPECT_EQ(m_Listener.Count(), 0u);
    // Nothing was reported before start, so the report must come from the start's own pass over
    // present services.
    Start();  // the start's block has run: the report came inside it
    EXPECT_EQ(m_Listener.Lines(), std::vector<std::string>{"added AAA [12:0:0]"});
    SSimFrame f;
    ASSERT_TRUE(NextFrame(kSimOpened, f));
    EXPECT_EQ(f.service, 7u);
    EXPECT_EQ(m_Log.Count("Matching service added, device UID: AAA"), 1u);
}

TEST_F(Service, WriteForUnknownUid_IsDroppedWithoutALogLine)
{
    PublishAndWait(7, "device UID=AAA\n");
    Start();
    // Any log line from the unknown-uid write or open would raise this count.
    const size_t nLines = m_Log.Lines().size();
    Write("BBB", 10004, "?edev\r");
    m_pService->openConfirmedConnectionForDevice("BBB");
    // Makes sure the queued write and open have run before the log is counted.
    Settle();
    EXPECT_EQ(m_Log.Lines().size(), nLines);
    // The known device still gets its own datagram, and it is the next write the driver sees.
    Write("AAA", 10002, "?edev\r");
    SSimFrame f;
    ASSERT_TRUE(NextFrame(kSimWrite, f));
    EXPECT_EQ(f.service, 7u);
    EXPECT_EQ(PayloadOf(f), "?edev\r");
}

TEST_F(Service, Removal_IsReportedBeforeTheDriverConnectionCloses_LaterWritesDropped)
{
    PublishAndWait(7, "device UID=AAA\n");
    PublishAndWait(8, "device UID=CCC\n");
    Start();
    // Atomic because the removal callback runs on the service's thread, not the test's.
    std::atomic<bool> bReported{false};
    m_Listener.m_fnOnRemoved = [&] { bReported = true; };
    m_Far.Send(kSimTerminate, 7);
    SSimFrame f;
    ASSERT_TRUE(NextFrame(kSimClosed, f));
    EXPECT_EQ(f.service, 7u);
    // Checked once the close frame is seen: the removal was announced before the connection
    // closed.
    EXPECT_TRUE(bReported.load());
    // Three lines: two additions and one removal.
    ASSERT_TRUE(WaitUntil([&] { return m_Listener.Count() == 3; }));
    EXPECT_EQ(m_Listener.Lines().back(), "removed AAA");
    EXPECT_EQ(m_Log.Count("Service terminated, device UID: AAA"), 1u);

    Write("AAA", 10002, "gone");
    Write("CCC", 10002, "here");
    // AAA's write is dropped, so the first write frame belongs to CCC, service 8.
    ASSERT_TRUE(NextFrame(kSimWrite, f));
    EXPECT_EQ(f.service, 8u);
    EXPECT_EQ(PayloadOf(f), "here");
}

TEST_F(Service, UidOnlyInsideUserServiceProperties_IsUsed)
{
    // The UID sits only under the nested key. With no pcidebug, the brackets stay empty.
    PublishAndWait(3, "IOUserServiceProperties/device UID=NESTED\n");
    Start();
    EXPECT_EQ(m_Listener.Lines(), std::vector<std::string>{"added NESTED []"});
    Write("NESTED", 10004, "?edev\r");
    SSimFrame f;
    ASSERT_TRUE(NextFrame(kSimWrite, f));
    EXPECT_EQ(f.service, 3u);
}

TEST_F(Service, OpenFailure_IsLoggedAndStillAnnounced_ThenRemoved)
{
    // The sim-open key makes the simulated open fail, yet the device is still announced.
    PublishAndWait(5, "device UID=LOCKED\nsim-open=refused\n");
    Start();
    EXPECT_EQ(m_Listener.Lines(), std::vector<std::string>{"added LOCKED []"});
    EXPECT_EQ(m_Log.Count("Could not connect to service ("), 1u);
    Write("LOCKED", 10004, "?edev\r");
    m_Far.Send(kSimTerminate, 5);
    // Two lines: the addition and the removal, even though the write went nowhere.
    ASSERT_TRUE(WaitUntil([&] { return m_Listener.Count() == 2; }));
    EXPECT_EQ(m_Listener.Lines().back(), "removed LOCKED");
}

TEST_F(Service, ServiceWithoutUid_IsSkippedAndLogged)
{
    PublishAndWait(4, "pcidebug=1:2:3\n");
    Start();
    EXPECT_EQ(m_Listener.Count(), 0u);
    EXPECT_EQ(m_Log.Count("without device UID"), 1u);
}

TEST_F(Service, DatagramFromTheUnit_ReachesTheListenerWithItsPort)
{
    Start();
    // Published after the start, so the report comes through the watch's added callback.
    m_Far.Publish(7, "device UID=AAA\n");
    ASSERT_TRUE(WaitUntil([&] { return m_Listener.Count() == 1; }));
    SendDatagram(7, 10004, ":edev\r");
    ASSERT_TRUE(WaitUntil([&] { return m_Listener.Count() == 2; }));
    EXPECT_EQ(m_Listener.Lines().back(), "datagram AAA 10004 :edev\r");
}

TEST_F(Service, CloseAllWhileADatagramIsReported_WaitsForIt_UserClientClosedAndNothingReportedAfterwards)
{
    Start();
    m_Far.Publish(7, "device UID=AAA\n");
    ASSERT_TRUE(WaitUntil([&] { return m_Listener.Count() == 1; }));
    // The report stays open until CloseAll has begun (its first step ends the watch), so the
    // device's queue is inside the report when the link ends.
    CSignal entered;
    // These plain flags are written on the device's queue and read after CloseAll returns. They
    // rely on CloseAll waiting for the report to finish.
    bool bCloseBegan = false;
    std::atomic<bool> bCloseReturned{false};
    bool bReturnedInsideTheReport = false;
    // Blocks the device's queue inside the report until CloseAll has ended the watch, then records
    // whether CloseAll had already returned.
    m_Listener.m_fnOnDatagram = [&] {
        entered.Raise();
        bCloseBegan = m_Watching.m_WatchEnded.Wait();
        bReturnedInsideTheReport = bCloseReturned.load();
    };
    SendDatagram(7, 10004, ":edev\r");
    // Waits until the report is running before closing, so the close overlaps it.
    ASSERT_TRUE(entered.Wait());
    m_pService->CloseAll();
    bCloseReturned = true;
    EXPECT_TRUE(bCloseBegan);
    // False shows that CloseAll did not return while the report was still running.
    EXPECT_FALSE(bReturnedInsideTheReport);
    const size_t nAtClose = m_Listener.Count();
    // The addition plus the datagram.
    EXPECT_EQ(nAtClose, 2u);
    SSimFrame f;
    ASSERT_TRUE(NextFrame(kSimClosed, f));
    EXPECT_EQ(f.service, 7u);
    EXPECT_EQ(m_Listener.Count(), nAtClose) << "reported after the service ended";
}

TEST_F(Service, StopCallsTheBlockOnce_AndBeforeStartChangesNothing)
{
    // Stop before start does nothing, and the block is never run.
    m_pService->stop();
    int nCalls = 0;
    m_pService->startWithQosBooster([&] { ++nCalls; });
    // A second stop must not run the block again, so the count stays at one.
    m_pService->stop();
    m_pService->stop();
    Settle();
    EXPECT_EQ(nCalls, 1);
    // Without a monitor, a new service is not reported.
    m_Far.Publish(9, "device UID=LATE\n");
    std::vector<SLaneProperty> v;
    ASSERT_TRUE(WaitUntil([&] { return m_pDriver->ReadProperties(9, v); }));
    // The barrier makes sure any report the service might have queued would already show.
    Settle();
    EXPECT_EQ(m_Listener.Count(), 0u);
}

}  // namespace
