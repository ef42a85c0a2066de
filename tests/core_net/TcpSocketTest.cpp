#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QCoreApplication>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/core/net/CTessaSocket.h"
#include "platform/mainloop/MainLoop.h"
#include "shared/VlResult.h"
#include "tests/core_net/NetTestPeers.h"
#include "tests/support/WaitUntil.h"

namespace {

struct TcpSocketFixture : ::testing::Test {
    std::string m_sReceived;
    bool m_bOffMain = false;
    CTessaSocket m_Socket{[this](const std::vector<char>& v) {
        m_bOffMain |= !IsMainThread();
        m_sReceived.append(v.begin(), v.end());
    }};
    CTestTcpServer m_Server;
};

TEST_F(TcpSocketFixture, OpenSocket_BytesFlowBothWays_DeliveredOnMainThread)
{
    ASSERT_EQ(m_Socket.OpenSocket(L"127.0.0.1", m_Server.Port()), 0);
    const int peer = m_Server.Accept();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(m_Socket.GetLocalAddress(), L"127.0.0.1");

    ASSERT_EQ(m_Socket.Send("?gdevid\r", 8), 8);
    EXPECT_EQ(CTestTcpServer::ReadExactly(peer, 8), "?gdevid\r");

    // More than one read's worth, so it arrives in several chunks.
    const std::string sReply = ":gdevid,0,1,'x'\r" + std::string(3000, 'a');
    ASSERT_EQ(send(peer, sReply.data(), sReply.size(), 0), static_cast<ssize_t>(sReply.size()));
    EXPECT_TRUE(WaitUntil([&] { return m_sReceived.size() == sReply.size(); }));
    EXPECT_EQ(m_sReceived, sReply);
    EXPECT_FALSE(m_bOffMain);
    close(peer);
}

TEST_F(TcpSocketFixture, OpenSocket_RefusedPort_ReturnsRefusalNotInProgress)
{
    // A bound socket that does not listen: the port answers every connect with a reset.
    CTestUdp keep("127.0.0.1");
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);

    const int err = m_Socket.OpenSocket(L"127.0.0.1", ntohs(a.sin_port));
    EXPECT_EQ(err, ECONNREFUSED);
    EXPECT_EQ(VlErrno(err), 0x8000006Fu);
    EXPECT_FALSE(m_Socket.IsOpen());
    EXPECT_EQ(m_Socket.Send("x", 1), -1);
    close(fd);
}

TEST_F(TcpSocketFixture, OpenSocket_UnparsableAddress_FailsWithEinvalAndConnectsNowhere)
{
    // A server on every local address: a text that fell back to 0.0.0.0 would reach it.
    CTestTcpServer anyServer("0.0.0.0");
    const std::wstring aBad[] = {L"",
                                 L"1.2.3",
                                 L"a.b.c.d",
                                 L"127.0.0.1x",
                                 L"256.0.0.1",
                                 L"127.0.0.1 ",
                                 L"1.2.3.4.5",
                                 std::wstring(L"127\x012E"
                                              L"0.0.1")};
    for (const std::wstring& address : aBad) {
        SCOPED_TRACE(testing::Message() << "address #" << (&address - aBad));
        const int err = m_Socket.OpenSocket(address, anyServer.Port());
        EXPECT_EQ(err, EINVAL);
        EXPECT_EQ(VlErrno(err), 0x80000016u);
        EXPECT_FALSE(m_Socket.IsOpen());
    }
    EXPECT_EQ(anyServer.Accept(0), -1);
}

TEST_F(TcpSocketFixture, PeerCloses_EndFlagSetAndSendRefusedUntilReopened)
{
    ASSERT_EQ(m_Socket.OpenSocket(L"127.0.0.1", m_Server.Port()), 0);
    int peer = m_Server.Accept();
    ASSERT_GE(peer, 0);
    close(peer);
    ASSERT_TRUE(WaitUntil([&] { return m_Socket.AtEnd(); }));
    EXPECT_EQ(m_Socket.Send("x", 1), -1);

    m_Socket.Close();
    EXPECT_FALSE(m_Socket.AtEnd());
    ASSERT_EQ(m_Socket.OpenSocket(L"127.0.0.1", m_Server.Port()), 0);
    peer = m_Server.Accept();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(m_Socket.Send("y", 1), 1);
    EXPECT_EQ(CTestTcpServer::ReadExactly(peer, 1), "y");
    close(peer);
}

TEST_F(TcpSocketFixture, ReceiveError_EndsStreamInsteadOfSpinning)
{
    ASSERT_EQ(m_Socket.OpenSocket(L"127.0.0.1", m_Server.Port()), 0);
    const int peer = m_Server.Accept();
    ASSERT_GE(peer, 0);
    // Linger 0: the close sends a reset, so the receive fails with ECONNRESET.
    linger l{1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
    close(peer);
    EXPECT_TRUE(WaitUntil([&] { return m_Socket.AtEnd(); }));
    EXPECT_EQ(m_Socket.Send("x", 1), -1);
}

TEST_F(TcpSocketFixture, Send_AfterPeerReset_NoSigpipe)
{
    ASSERT_EQ(m_Socket.OpenSocket(L"127.0.0.1", m_Server.Port()), 0);
    const int peer = m_Server.Accept();
    ASSERT_GE(peer, 0);
    close(peer);
    // Writing into a stream the peer has closed raises SIGPIPE unless it is suppressed; the
    // default action would end this test program.
    for (int i = 0; i < 50 && m_Socket.Send("abcdef", 6) > 0; ++i) {}
    SUCCEED();
}

TEST_F(TcpSocketFixture, Close_ThenQueuedDeliveriesFindNothing)
{
    ASSERT_EQ(m_Socket.OpenSocket(L"127.0.0.1", m_Server.Port()), 0);
    const int peer = m_Server.Accept();
    ASSERT_GE(peer, 0);
    send(peer, "late", 4, 0);
    // The bytes may already be queued for the main thread; Close comes before they run.
    m_Socket.Close();
    // The receive thread is joined: whatever it posted is queued now and runs here.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_sReceived, "");
    close(peer);
}

// --- Sending to a peer that does not read ---------------------------------------------------

// Sends 16 KiB chunks of changing bytes until some wait in the queue (the peer's small window
// and the socket's buffer are full), then `more` chunks; everything sent is appended to *pSent.
// Stops at the first refused chunk and returns its result.
int SendUntilQueued(CTessaSocket& sock, int more, std::string* pSent)
{
    for (int i = 0; i < 8192; ++i) {
        const std::string chunk(16384, static_cast<char>('a' + i % 26));
        const int n = sock.Send(chunk.data(), static_cast<int>(chunk.size()));
        if (n != static_cast<int>(chunk.size()))
            return n;
        pSent->append(chunk);
        if (sock.GetQueuedBytes() > 0 && more-- == 0)
            return n;
    }
    return 0;
}

TEST(TcpSend, PeerNotReading_BytesWaitThenArriveWholeAndInOrder)
{
    CTestTcpServer server("127.0.0.1", 8, 4096);
    CTessaSocket sock([](const std::vector<char>&) {}, 64 * 1024 * 1024, 3600.0);
    ASSERT_EQ(sock.OpenSocket(L"127.0.0.1", server.Port()), 0);
    const int peer = server.Accept();
    ASSERT_GE(peer, 0);
    std::string sent;
    ASSERT_GT(SendUntilQueued(sock, 4, &sent), 0);
    ASSERT_GT(sock.GetQueuedBytes(), 0u);
    // The peer reads on a thread of its own while the main loop writes the queue out.
    std::string got;
    std::thread reader([&] { got = CTestTcpServer::ReadExactly(peer, sent.size(), 30000); });
    EXPECT_TRUE(WaitUntil([&] { return sock.GetQueuedBytes() == 0; }, std::chrono::seconds(30)));
    reader.join();
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent);
    EXPECT_FALSE(sock.AtEnd());
    close(peer);
}

struct STALL_CASE {
    const char* name;
    size_t cap;
    double stall;
    int more;  // chunks sent once some wait: more than the socket's buffer may grow to
};

class TcpStall : public ::testing::TestWithParam<STALL_CASE> {};

// The peer takes nothing more: a full queue, or a queue that takes nothing for the stall time,
// ends the stream instead of holding the caller; the peer sees the end.
TEST_P(TcpStall, PeerNeverReads_StreamEndedNotBlocked)
{
    const STALL_CASE& c = GetParam();
    CTestTcpServer server("127.0.0.1", 8, 4096);
    CTessaSocket sock([](const std::vector<char>&) {}, c.cap, c.stall);
    ASSERT_EQ(sock.OpenSocket(L"127.0.0.1", server.Port()), 0);
    const int peer = server.Accept();
    ASSERT_GE(peer, 0);
    std::string sent;
    const int last = SendUntilQueued(sock, c.more, &sent);
    if (last > 0)
        EXPECT_TRUE(WaitUntil([&] { return sock.AtEnd(); }));
    else
        EXPECT_EQ(last, -1);
    EXPECT_TRUE(sock.AtEnd());
    EXPECT_EQ(sock.GetQueuedBytes(), 0u);
    EXPECT_EQ(sock.Send("x", 1), -1);
    // What went out arrives, then the end of the stream.
    std::string got = CTestTcpServer::ReadExactly(peer, sent.size() + 1, 30000);
    EXPECT_LE(got.size(), sent.size());
    EXPECT_TRUE(got == sent.substr(0, got.size()));
    char c1 = 0;
    EXPECT_TRUE(WaitReadable(peer));
    EXPECT_EQ(recv(peer, &c1, 1, 0), 0);
    close(peer);
}

INSTANTIATE_TEST_SUITE_P(Triggers, TcpStall,
                         ::testing::Values(STALL_CASE{"QueueFull", 256 * 1024, 3600.0, 1000000},
                                           STALL_CASE{"NothingTakenForTheStallTime", 64 * 1024 * 1024, 0.2,
                                                      300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TcpConnect, ConnectedStream_SendsSmallWritesWithoutWaitingForAcks)
{
    // A drag's moves are small writes in a row: with Nagle's algorithm on, each waits for the
    // unit's (delayed) acknowledgement of the one before. The kernel tells what the stream does.
    CTestTcpServer server;
    int fd = -1;
    std::wstring local;
    ASSERT_EQ(CTessaSocket::Connect(L"127.0.0.1", server.Port(), 10.0, -1, &fd, &local), 0);
    int nNoDelay = 0;
    socklen_t len = sizeof(nNoDelay);
    ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nNoDelay, &len), 0);
    EXPECT_NE(nNoDelay, 0);
    int nKeepAlive = 0;
    len = sizeof(nKeepAlive);
    ASSERT_EQ(getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &nKeepAlive, &len), 0);
    EXPECT_NE(nKeepAlive, 0);
    close(fd);
}

TEST(TcpConnect, UnansweredConnect_TimesOutWithEtimedout)
{
    CTestTcpServer server("127.0.0.1", 0);
    int nTimedOut = 0;
    const std::vector<int> vFds = FillBacklog(server.Port(), &nTimedOut);
    EXPECT_EQ(nTimedOut, 1);
    EXPECT_EQ(VlErrno(ETIMEDOUT), 0x8000006Eu);
    for (int fd : vFds)
        close(fd);
}

TEST(TcpConnect, CancelSignalled_EndsTheWaitWithoutTheTimeout)
{
    CTestTcpServer server("127.0.0.1", 0);
    int nTimedOut = 0;
    const std::vector<int> vFds = FillBacklog(server.Port(), &nTimedOut);
    ASSERT_EQ(nTimedOut, 1);

    const int cancel = eventfd(1, EFD_CLOEXEC);  // already signalled
    int fd = -1;
    std::wstring local;
    // The time-out lies far beyond the test's own limit: only the cancel ends this wait.
    EXPECT_EQ(CTessaSocket::Connect(L"127.0.0.1", server.Port(), 3600.0, cancel, &fd, &local), ECANCELED);
    EXPECT_EQ(fd, -1);
    close(cancel);
    for (int f : vFds)
        close(f);
}

}  // namespace
