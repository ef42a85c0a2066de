// The service link over a real socket pair: every method of both protocols arrives with its
// arguments, frames split anywhere are put together, and a bad frame ends the link.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/mainloop/CManualMainLoop.h"
#include "platform/servicelink/BoltBridgeProtocol.h"
#include "platform/servicelink/CServiceLink.h"
#include "tests/support/WaitUntil.h"

namespace {

// Both protocols, recorded as text lines.
class CRecorder : public BoltBridgeServiceProtocol, public BBSListener {
public:
    // Each override turns one call into one text line, so a test can compare whole call sequences
    // against string vectors; payload bytes go in as-is, so a zero-length payload leaves a
    // trailing space, as in "wc uid-1 ".
    void writeUnconfirmedPackageForDevice(const std::string& uid, uint32_t port, const uint8_t* p,
                                          size_t n) override
    {
        Add("wu " + uid + " " + std::to_string(port) + " " + Str(p, n));
    }
    void openConfirmedConnectionForDevice(const std::string& uid) override { Add("open " + uid); }
    void closeConfirmedConnectionForDevice(const std::string& uid) override { Add("close " + uid); }
    void writeConfirmedPackageForDevice(const std::string& uid, const uint8_t* p, size_t n) override
    {
        Add("wc " + uid + " " + Str(p, n));
    }
    // Only whether a callable arrived is recorded, not what it does; the end-to-end test passes an
    // empty one on the sending side and still expects "start" here.
    void startWithQosBooster(std::function<void()> fn) override { Add(fn ? "start" : "start without block"); }
    void stop() override { Add("stop"); }
    void deviceAddedWithDeviceUid(const std::string& uid, const std::string& pci) override
    {
        Add("added " + uid + " [" + pci + "]");
    }
    void deviceRemovedWithDeviceUid(const std::string& uid) override { Add("removed " + uid); }
    void receivedUnconfirmedPackageData(const std::string& uid, const uint8_t* p, size_t n,
                                        uint32_t port) override
    {
        Add("ru " + uid + " " + Str(p, n) + " " + std::to_string(port));
    }
    void receivedConfirmedPackageData(const std::string& uid, const uint8_t* p, size_t n) override
    {
        Add("rc " + uid + " " + Str(p, n));
    }

    // Returns a copy taken under the mutex, so the test thread can poll it while dispatch keeps
    // adding lines through Add.
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_vLines;
    }

private:
    // Uses the explicit length, so zero bytes or '\r' inside a payload are kept rather than ending
    // the string.
    static std::string Str(const uint8_t* p, size_t n)
    {
        return std::string(reinterpret_cast<const char*>(p), n);
    }
    void Add(std::string s)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_vLines.push_back(std::move(s));
    }
    std::mutex m_Mutex;
    std::vector<std::string> m_vLines;
};

// SetUp makes a socket pair: a[0] belongs to a CServiceLink speaking the service signature and
// dispatching into m_Rec, while a[1] stays raw in m_nRaw so a test can write hand-made bytes and
// see the link close; the close callback only counts.
class ServiceLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        int a[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, a), 0);
        m_nRaw = a[1];
        m_pService = std::make_unique<CServiceLink>(
            a[0], m_Queue, BoltBridgeServiceSignature,
            [this](const SLinkMessage& m) { DispatchToService(m, m_Rec); }, [this] { ++m_nClosed; });
        m_pService->Start();
    }
    void TearDown() override
    {
        // The link goes first, then the raw end; a test that already closed the raw end sets
        // m_nRaw to -1 so it is not closed twice.
        m_pService.reset();
        if (m_nRaw >= 0)
            ::close(m_nRaw);
    }

    void Raw(const std::string& bytes)
    {
        // The whole string must go in one send; as a gtest fatal assertion in a helper, a failure
        // returns from Raw only, not from the calling test.
        ASSERT_EQ(::send(m_nRaw, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    }

    // Copies the value in the host's own byte order, for example 7 becomes 07 00 00 00 on a
    // little-endian host.
    static std::string U32(uint32_t n) { return std::string(reinterpret_cast<const char*>(&n), 4); }
    // A frame from its parts, written by hand from the link's description.
    static std::string Frame(uint16_t method, const std::vector<std::string>& args)
    {
        // Body is the 2-byte method, then each argument as a 4-byte length and its bytes; the
        // frame is the body's 4-byte length and the body, so Frame(m, {"a"}) is 4 + 2 + 4 + 1 = 11
        // bytes.
        std::string body(reinterpret_cast<const char*>(&method), 2);
        for (const std::string& a : args)
            body += U32(uint32_t(a.size())) + a;
        return U32(uint32_t(body.size())) + body;
    }

    // Declared before m_pService, so the queue, recorder and close count are destroyed after the
    // link whose callbacks use them.
    CSerialQueue m_Queue{"link test"};
    CRecorder m_Rec;
    std::atomic<int> m_nClosed{0};
    std::unique_ptr<CServiceLink> m_pService;
    int m_nRaw = -1;
};

// Drops the fixture's link and raw end, then joins two CServiceLink ends, one per signature, so
// calls made on a proxy cross the socket and are dispatched into the recorder on the other side.
TEST_F(ServiceLink, EveryMethodOfBothSidesArrivesWithItsArguments)
{
    ::close(m_nRaw);
    m_nRaw = -1;
    m_pService.reset();
    int a[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, a), 0);
    CSerialQueue appQueue("app");
    CRecorder appRec;
    CServiceLink service(a[0], m_Queue, BoltBridgeServiceSignature,
                         [this](const SLinkMessage& m) { DispatchToService(m, m_Rec); }, {});
    CServiceLink app(a[1], appQueue, BBSListenerSignature,
                     [&](const SLinkMessage& m) { DispatchToListener(m, appRec); }, {});
    // toService sends through the app end into m_Rec; toApp sends through the service end into
    // appRec.
    CServiceProxy toService(app);
    CListenerProxy toApp(service);
    service.Start();
    app.Start();

    // Later calls send prefixes of this array, for example 3 bytes arrive as "?ed" and 5 as
    // "?edev".
    const uint8_t data[] = {'?', 'e', 'd', 'e', 'v', '\r'};
    toService.startWithQosBooster({});
    toService.writeUnconfirmedPackageForDevice("uid-1", 10004, data, sizeof(data));
    toService.openConfirmedConnectionForDevice("uid-1");
    toService.writeConfirmedPackageForDevice("uid-1", data, 3);
    // A null pointer with length 0 must arrive as an empty argument, giving the line "wc uid-1 ".
    toService.writeConfirmedPackageForDevice("uid-1", nullptr, 0);
    toService.closeConfirmedConnectionForDevice("uid-1");
    toService.stop();
    // A non-ASCII UTF-8 UID and an empty second string must both come through unchanged.
    toApp.deviceAddedWithDeviceUid("uid-\xC3\xA9", "");
    toApp.deviceAddedWithDeviceUid("uid-2", "pci 0:3");
    toApp.receivedUnconfirmedPackageData("uid-2", data, 5, 65535);
    toApp.receivedConfirmedPackageData("uid-2", data, 2);
    toApp.deviceRemovedWithDeviceUid("uid-2");

    // Waits on the counts only, which equal the number of calls made toward each side; content and
    // order are checked after.
    ASSERT_TRUE(WaitUntil([&] { return m_Rec.Lines().size() == 7 && appRec.Lines().size() == 5; }));
    EXPECT_EQ(m_Rec.Lines(), (std::vector<std::string>{"start", "wu uid-1 10004 ?edev\r", "open uid-1",
                                                       "wc uid-1 ?ed", "wc uid-1 ", "close uid-1", "stop"}));
    EXPECT_EQ(appRec.Lines(),
              (std::vector<std::string>{"added uid-\xC3\xA9 []", "added uid-2 [pci 0:3]",
                                        "ru uid-2 ?edev 65535", "rc uid-2 ?e", "removed uid-2"}));
}

// One byte per send, so the reader meets every split point, inside the length prefix and the
// method as well as inside arguments; the third frame carries its port as four raw bytes and an
// empty payload, read back as "wu c 7 ".
TEST_F(ServiceLink, FramesSplitAnywhereAreJoined)
{
    const std::string s = Frame(kBBSOpenConfirmed, {"a"}) + Frame(kBBSWriteConfirmed, {"b", "xyz"}) +
                          Frame(kBBSWriteUnconfirmed, {"c", U32(7), ""});
    for (char c : s)
        Raw(std::string(1, c));
    ASSERT_TRUE(WaitUntil([&] { return m_Rec.Lines().size() == 3; }));
    EXPECT_EQ(m_Rec.Lines(), (std::vector<std::string>{"open a", "wc b xyz", "wu c 7 "}));
    EXPECT_EQ(m_nClosed.load(), 0);
}

struct SBadFrame {
    const char* what;
    std::string bytes;
};

TEST_F(ServiceLink, BadFrame_EndsTheLinkAndNothingAfterItIsTaken)
{
    auto frame = [](uint16_t m, const std::vector<std::string>& a) { return Frame(m, a); };
    // The count alone is over the limit and only two bytes follow, so the link must end on the
    // count without waiting for a body.
    const std::string longCount = U32(kMaxLinkFrame + 1) + std::string(2, '\0');
    // The body count of 7 covers the method, one argument length and one byte, but that argument
    // claims 5 bytes.
    std::string truncatedArg = U32(2 + 4 + 1) + std::string("\x02\x00", 2) + U32(5) + "a";
    const std::vector<SBadFrame> cases = {
        {"count below the method", U32(1) + "x"},
        {"count over the limit", longCount},
        {"unknown method", frame(99, {})},
        {"listener method sent to the service", frame(kBBSStop + 10, {})},
        {"argument longer than the frame", truncatedArg},
        {"missing argument", frame(kBBSWriteConfirmed, {"uid"})},
        {"trailing bytes", frame(kBBSOpenConfirmed, {"uid", "more"})},
        {"port not four bytes", frame(kBBSWriteUnconfirmed, {"uid", "12", "x"})},
        {"UID not UTF-8", frame(kBBSOpenConfirmed, {"\xC0\xAF"})},
    };
    // TearDown and SetUp are called by hand, with the close count reset between, so every case
    // starts on a fresh link and socket.
    for (const SBadFrame& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        m_nClosed = 0;
        SetUp();
        // The bad bytes sit between two good frames: the one before must be dispatched and the one
        // after must not.
        Raw(frame(kBBSOpenConfirmed, {"before"}) + c.bytes + frame(kBBSOpenConfirmed, {"after"}));
        ASSERT_TRUE(WaitUntil([&] { return m_nClosed.load() == 1; }));
        // An empty task run synchronously on the queue, so dispatches queued before the close have
        // landed before the lines are read.
        m_Queue.RunSync([] {});
        const auto lines = m_Rec.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "open before");
        EXPECT_FALSE(m_pService->IsOpen());
        // The far end sees the link gone.
        char c1;
        // A recv result of 0 is end of stream: the link has closed its end of the socket.
        EXPECT_EQ(::recv(m_nRaw, &c1, 1, 0), 0);
    }
}

// After the peer closes, the close callback runs once, a later Send returns false, and that failed
// Send must not call the callback again.
TEST_F(ServiceLink, PeerClosing_CallsClosedOnceAndSendsFail)
{
    ::close(m_nRaw);
    m_nRaw = -1;
    ASSERT_TRUE(WaitUntil([&] { return m_nClosed.load() == 1; }));
    SLinkMessage msg;
    msg.m_nMethod = kBBLDeviceRemoved;
    msg.m_vArgs = {"x"};
    EXPECT_FALSE(m_pService->Send(msg));
    m_Queue.RunSync([] {});
    EXPECT_EQ(m_nClosed.load(), 1);
}

// The far end stops reading: sends never wait for it. What the socket does not take waits in a
// bounded queue; when that overflows the link ends, as a link whose peer closed does.
TEST_F(ServiceLink, PeerNeverReading_SendsReturnAndTheLinkEnds)
{
    // 128 messages of about 32 KiB each, about 4 MiB in all, to a peer that never reads.
    SLinkMessage msg;
    msg.m_nMethod = kBBLReceivedConfirmed;
    msg.m_vArgs = {"uid-1", std::string(32 * 1024, 'x')};
    std::atomic<int> nSent{0};
    std::atomic<int> nRefused{0};
    // The sends run on their own thread so that, if one blocked, the test thread could still free
    // it by closing the raw end.
    std::thread sender([&] {
        for (int i = 0; i < 128; ++i) {
            (m_pService->Send(msg) ? nSent : nRefused)++;
        }
    });
    // Before the sends could stop, closing the far end frees them.
    const bool bReturned = WaitUntil([&] { return nSent + nRefused == 128; }, std::chrono::seconds(10));
    // Closing the raw end here lets a blocked sender return so the join cannot hang; the assertion
    // below then fails.
    if (!bReturned) {
        ::close(m_nRaw);
        m_nRaw = -1;
    }
    sender.join();
    ASSERT_TRUE(bReturned) << "a send waited for the peer (" << nSent.load() << " sent)";
    // At least one refusal shows the bounded queue filled and Send refused rather than waited.
    EXPECT_GT(nRefused.load(), 0);
    EXPECT_TRUE(WaitUntil([&] { return m_nClosed.load() == 1; }));
    EXPECT_FALSE(m_pService->IsOpen());
    EXPECT_FALSE(m_pService->Send(msg));
    m_Queue.RunSync([] {});
    EXPECT_EQ(m_nClosed.load(), 1);
}

// Bytes that wait within the bound but are never taken: after the stall time the link ends.
TEST_F(ServiceLink, PeerTakingNothingForTheStallTime_EndsTheLink)
{
    // Time moves only by hand: however slow the sends, the link cannot stall while they run.
    CManualMainLoop loop;
    m_pService.reset();
    int a[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, a), 0);
    ::close(m_nRaw);
    m_nRaw = a[1];
    // No dispatch callback, a 4 MiB queue bound and a stall time of 0.3 in the loop's time units;
    // 40 messages of 32 KiB plus framing stay well under the bound, so each Send is accepted.
    m_pService = std::make_unique<CServiceLink>(
        a[0], m_Queue, BoltBridgeServiceSignature, nullptr, [this] { ++m_nClosed; }, 4 * 1024 * 1024, 0.3);
    m_pService->Start();
    SLinkMessage msg;
    msg.m_nMethod = kBBLReceivedConfirmed;
    msg.m_vArgs = {"uid-1", std::string(32 * 1024, 'x')};
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(m_pService->Send(msg)) << i;
    EXPECT_TRUE(m_pService->IsOpen());
    // 0.25 is below the 0.3 stall time; the following 0.1 brings the total to 0.35, past it.
    loop.Advance(0.25);
    EXPECT_TRUE(m_pService->IsOpen()) << "ended before the stall time";
    loop.Advance(0.1);
    EXPECT_TRUE(WaitUntil([&] { return m_nClosed.load() == 1; }));
    EXPECT_FALSE(m_pService->IsOpen());
    // The far end reads what was sent whole, then the end.
    std::string got;
    char buf[65536];
    ssize_t n = 0;
    // Reads until recv returns 0 at the end of stream, or an error.
    while ((n = ::recv(m_nRaw, buf, sizeof(buf), 0)) > 0)
        got.append(buf, size_t(n));
    EXPECT_GT(got.size(), 0u);
    // Fewer bytes than the 40 payloads hold, so not every queued message was written before the
    // link ended.
    EXPECT_LT(got.size(), 40u * 32 * 1024);
    m_pService.reset();  // before the manual loop goes
}

}  // namespace
