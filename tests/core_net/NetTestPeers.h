#pragma once
// Small loopback peers for the socket tests: a TCP server, a UDP socket, and a wait on a
// descriptor bounded by a deadline (never a sleep).
#include <cstdint>
#include <string>
#include <vector>

// The ten bytes of the echo probe a unit answers.
inline const std::string sEcho("\x0A\x00ZEL Echo", 10);

// Waits until fd is readable; false when the bound passes first.
bool WaitReadable(int fd, int nBoundMs = 10000);

class CTestTcpServer {
public:
    // Listens on address:any port with the given backlog; nReceiveBuffer (0: the system's)
    // shrinks the accepted streams' receive window, so a peer that does not read stops the
    // sender soon.
    explicit CTestTcpServer(const char* address = "127.0.0.1", int nBacklog = 8, int nReceiveBuffer = 0);
    ~CTestTcpServer();
    uint16_t Port() const { return m_nPort; }
    int ListenFd() const { return m_nListen; }
    // Accepts one connection (bounded); -1 when none came.
    int Accept(int nBoundMs = 10000);
    // Reads until nCount bytes arrived on fd (bounded).
    static std::string ReadExactly(int fd, size_t nCount, int nBoundMs = 10000);

private:
    int m_nListen = -1;
    uint16_t m_nPort = 0;
};

// Fills the accept queue of a server with backlog 0 until a connect times out; from then on its
// SYNs are dropped, so a new connection attempt hangs in its handshake until the server
// accepts. Returns the descriptors to close; *pTimedOut 1 when the queue was filled.
std::vector<int> FillBacklog(uint16_t nPort, int* pTimedOut);

class CTestUdp {
public:
    // Bound to address:port (0: any free port); device: SO_BINDTODEVICE when not empty.
    CTestUdp(const char* address, uint16_t nPort = 0, const char* device = nullptr);
    ~CTestUdp();
    uint16_t Port() const { return m_nPort; }
    int Fd() const { return m_nFd; }
    // One datagram (bounded); false when none came.
    bool Receive(std::string* pData, std::string* pSender, uint16_t* pSenderPort, int nBoundMs = 10000);
    void SendTo(const std::string& data, const std::string& address, uint16_t nPort);

private:
    int m_nFd = -1;
    uint16_t m_nPort = 0;
};

// Frames arriving on one interface (a packet socket, so nothing the IP layer would refuse is
// missed): the UDP datagrams to one port.
class CTestCapture {
public:
    explicit CTestCapture(const char* device);
    ~CTestCapture();
    bool IsOpen() const { return m_nFd >= 0; }
    // The next incoming datagram to nPort (bounded); false when none came.
    bool Receive(uint16_t nPort, std::string* pPayload, std::string* pSource, int nBoundMs = 5000);

private:
    int m_nFd = -1;
};
