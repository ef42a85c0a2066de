// The Thunderbolt client with the real BoltBridgeService and units played by hand on the far
// side of the simulated driver: naming, serial numbers from discovery replies, replaced
// devices, broadcasts, which datagrams are handed on, and the stream into the pipe.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/core/net/CThunderboltIF.h"
#include "app/core/net/ThunderboltXPCClient.h"
#include "bridge/package/DataPackage.h"
#include "platform/lanedriver/SimLaneWire.h"
#include "tests/lanedriver/SimFarSide.h"
#include "tests/support/WaitUntil.h"

namespace {

const char kReply[] = ":edev,0,1,5,'Studio A','LYRAST',2,'123456'\r";

// A UDP socket on 127.0.0.1 standing for a listener of the core.
struct SUdpSink {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    uint16_t port = 0;
    SUdpSink()
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t n = sizeof(a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
    }
    ~SUdpSink() { ::close(fd); }
    // The next datagram within ms, or "" when none.
    std::string Next(int ms = 2000)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) != 1)
            return {};
        char a[4096];
        const ssize_t n = ::recv(fd, a, sizeof(a), 0);
        return n > 0 ? std::string(a, size_t(n)) : std::string();
    }
};

class BoltClient : public ::testing::Test {
protected:
    CSimFarSide m_Far;
    SUdpSink m_Replies;
    std::atomic<bool> m_bRead{false};

    void SetUp() override
    {
        ASSERT_EQ(::setenv("VELMAR_LANEDRIVER_SIM", m_Far.Path().c_str(), 1), 0);
        ThunderboltXPCClient::SConfig config;
        config.nReplyPort = m_Replies.port;
        ASSERT_TRUE(ThunderboltXPCClient::StartShared(config));
        ::unsetenv("VELMAR_LANEDRIVER_SIM");
        ASSERT_TRUE(m_Far.Accept());
    }
    void TearDown() override { ThunderboltXPCClient::StopShared(); }

    // Publishes a unit and waits for the query the client sends it; returns that query's port.
    uint32_t AddUnit(uint64_t id, const std::string& props)
    {
        m_Far.Publish(id, props);
        return NextQuery(id);
    }
    uint32_t NextQuery(uint64_t id)
    {
        SSimFrame f;
        while (m_Far.Read(f)) {
            if (f.kind == kSimWrite && f.service == id) {
                SDataPackage pkg;
                std::memcpy(pkg.m_aBytes, f.body.data(), sizeof(pkg.m_aBytes));
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(pkg.Payload()), pkg.PayloadLength()),
                          "?edev\r");
                return pkg.Port();
            }
        }
        ADD_FAILURE() << "no query";
        return 0;
    }
    // A datagram from the unit, as its firmware would send it.
    void FromUnit(uint64_t id, uint32_t port, const std::string& s)
    {
        SDataPackage pkg;
        BuildUnconfirmedPackage(pkg, port, reinterpret_cast<const uint8_t*>(s.data()), s.size());
        pkg.SetWord1(pkg.Word1() | uint64_t(ComputeCheckWord(pkg)) << 32);
        m_Far.Package(id, pkg.m_aBytes, sizeof(pkg.m_aBytes));
    }
    static size_t Devices() { return GetThunderboltClient() ? GetThunderboltClient()->DeviceCount() : 0; }
};

TEST_F(BoltClient, WithoutPciDebug_NamedBySerialOnceTheReplyCame)
{
    EXPECT_EQ(AddUnit(7, "device UID=AAA\n"), m_Replies.port);
    ASSERT_TRUE(WaitUntil([] { return Devices() == 1; }));
    EXPECT_EQ(GetThunderboltName(L"123456"), L"");  // not known by its serial yet
    FromUnit(7, m_Replies.port, kReply);
    EXPECT_EQ(m_Replies.Next(), kReply);
    EXPECT_EQ(GetThunderboltName(L"123456"), L"Thunderbolt@123456");
    EXPECT_TRUE(IsThunderboltDevice(L"123456"));
}

TEST_F(BoltClient, BeforeTheReply_TheNameIsThunderboltAlone)
{
    AddUnit(7, "device UID=AAA\n");
    ASSERT_TRUE(WaitUntil([] { return Devices() == 1; }));
    // The device is found only by its serial: reach it through a reply that is not used.
    FromUnit(7, m_Replies.port, "!edev,0,1,5,'x','LYRAST',2,'12345678901234567'\r");  // 17-byte key
    m_Replies.Next();
    EXPECT_FALSE(IsThunderboltDevice(L"12345678901234567"));
    FromUnit(7, m_Replies.port, "!edev,0,1,5,'x','LYRAST',2,'77'\r");
    m_Replies.Next();
    ASSERT_TRUE(IsThunderboltDevice(L"77"));
    EXPECT_EQ(GetThunderboltName(L"77"), L"Thunderbolt@77");
}

TEST_F(BoltClient, PciDebugText_NamesTheDevice)
{
    AddUnit(7, "device UID=AAA\npcidebug=12:0:0\n");
    FromUnit(7, m_Replies.port, kReply);
    m_Replies.Next();
    EXPECT_EQ(GetThunderboltName(L"123456"), L"Thunderbolt@12:0:0");
}

TEST_F(BoltClient, SecondAddOfAUid_ReplacesTheDeviceAndQueriesAgain)
{
    AddUnit(7, "device UID=AAA\n");
    FromUnit(7, m_Replies.port, kReply);
    m_Replies.Next();
    ASSERT_TRUE(IsThunderboltDevice(L"123456"));
    // The service reports the same UID again (it was removed and came back under a new entry).
    m_Far.Send(kSimTerminate, 7);
    ASSERT_TRUE(WaitUntil([] { return Devices() == 0; }));
    EXPECT_EQ(AddUnit(8, "device UID=AAA\n"), m_Replies.port);
    ASSERT_TRUE(WaitUntil([] { return Devices() == 1; }));
    EXPECT_FALSE(IsThunderboltDevice(L"123456"));  // must learn it again
    FromUnit(8, m_Replies.port, kReply);
    m_Replies.Next();
    EXPECT_TRUE(IsThunderboltDevice(L"123456"));
}

TEST_F(BoltClient, BroadcastWithoutDevices_SendsNothing_WithDevicesOnePackageEach)
{
    BroadcastThunderboltUDP("?edev\r", 10002);
    AddUnit(7, "device UID=AAA\n");
    AddUnit(9, "device UID=BBB\n");
    ASSERT_TRUE(WaitUntil([] { return Devices() == 2; }));
    BroadcastThunderboltUDP("?edev\r", 10002);
    SSimFrame f;
    std::vector<uint64_t> vTo;
    while (vTo.size() < 2 && m_Far.Read(f)) {
        if (f.kind != kSimWrite)
            continue;
        SDataPackage pkg;
        std::memcpy(pkg.m_aBytes, f.body.data(), sizeof(pkg.m_aBytes));
        // The first broadcast went nowhere: every write now is one to 10002.
        EXPECT_EQ(pkg.Port(), 10002);
        vTo.push_back(f.service);
    }
    std::sort(vTo.begin(), vTo.end());
    EXPECT_EQ(vTo, (std::vector<uint64_t>{7, 9}));
}

TEST_F(BoltClient, PackagesForOtherPorts_AreNotForwarded_TheMeterPortIs)
{
    AddUnit(7, "device UID=AAA\n");
    FromUnit(7, m_Replies.port, kReply);
    ASSERT_EQ(m_Replies.Next(), kReply);
    SUdpSink other, meters;
    FromUnit(7, other.port, "not for you");
    FromUnit(7, meters.port, "meters before the announcement");
    auto pDevice = GetThunderboltDevice(L"123456");
    ASSERT_TRUE(pDevice);
    EXPECT_EQ(meters.Next(300), "");
    pDevice->SetMeterPort(meters.port);
    FromUnit(7, meters.port, "meters");
    EXPECT_EQ(meters.Next(), "meters");
    EXPECT_EQ(other.Next(100), "");
}

TEST_F(BoltClient, StreamBytesReachThePipe_ClosedStreamReadsEnd)
{
    AddUnit(7, "device UID=AAA\n");
    FromUnit(7, m_Replies.port, kReply);
    m_Replies.Next();
    auto pDevice = GetThunderboltDevice(L"123456");
    ASSERT_TRUE(pDevice);
    ASSERT_EQ(pDevice->Open(), 0);
    // The service opens its confirmed stream: close, then open, from sequence 0.
    SSimFrame f;
    int nOpen = 0;
    while (nOpen == 0 && m_Far.Read(f)) {
        SDataPackage pkg;
        std::memcpy(pkg.m_aBytes, f.body.data(), std::min(f.body.size(), sizeof(pkg.m_aBytes)));
        if (f.kind == kSimWrite && pkg.Type() == kPackageConfirmed && pkg.SubCode() == kSubCodeOpen)
            ++nOpen;
    }
    ASSERT_EQ(nOpen, 1);
    SDataPackage data;
    BuildConfirmedPackage(data, kSubCodeData, 0, 0xFFFF, reinterpret_cast<const uint8_t*>(":hello\r"), 7);
    data.SetWord1(data.Word1() | uint64_t(ComputeCheckWord(data)) << 32);
    m_Far.Package(7, data.m_aBytes, sizeof(data.m_aBytes));
    char a[64];
    pollfd none{-1, 0, 0};
    std::thread watchdog([&] {
        // A read that never returns would hang the suite: closing ends it.
        for (int i = 0; i < 500 && !m_bRead.load(); ++i)
            ::poll(&none, 0, 10);
        if (!m_bRead.load())
            pDevice->Close();
    });
    const ssize_t n = pDevice->Read(a, sizeof(a));
    m_bRead = true;
    watchdog.join();
    ASSERT_EQ(n, 7);
    EXPECT_EQ(std::string(a, 7), ":hello\r");
    pDevice->Close();
    EXPECT_EQ(pDevice->Read(a, sizeof(a)), 0);
}

// A service that stops reading the link: the application's writes to a unit never wait for
// it (they run on the main thread); the link ends instead.
TEST(BoltClientStall, AServiceThatNeverReads_NeverBlocksAWrite)
{
    SUdpSink replies;
    ThunderboltXPCClient::SConfig config;
    config.sServicePath = VELMAR_MUTE_SERVICE_EXE;
    config.nReplyPort = replies.port;
    ASSERT_TRUE(ThunderboltXPCClient::StartShared(config));
    ASSERT_TRUE(WaitUntil([] { return GetThunderboltDevice(L"424242") != nullptr; }));
    auto pDevice = GetThunderboltDevice(L"424242");
    std::atomic<int> nWritten{0};
    std::thread writer([&] {
        const std::string block(32 * 1024, 'x');
        for (int i = 0; i < 128; ++i) {
            EXPECT_EQ(pDevice->Write(block.data(), block.size()), static_cast<int>(block.size()));
            ++nWritten;
        }
    });
    // Before the writes could stop the service ends after twenty seconds, which frees them.
    EXPECT_TRUE(WaitUntil([&] { return nWritten.load() == 128; }, std::chrono::seconds(10)))
        << "a write waited for the service (" << nWritten.load() << " of 128 done)";
    writer.join();
    ThunderboltXPCClient::StopShared();
}

}  // namespace
