#pragma once
// The test's own end of the wire: a TCP client that reads CR-terminated messages and a UDP
// socket, both with bounded waits (poll) and nothing of the emulator's code.
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

constexpr int kWaitMs = 5000;  // bound of every wait for something that should come

inline sockaddr_in TestAddr(const std::string& ip, uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, ip.c_str(), &sa.sin_addr);
    return sa;
}

class CTestTcp {
public:
    CTestTcp() = default;
    CTestTcp(const CTestTcp&) = delete;
    CTestTcp& operator=(const CTestTcp&) = delete;
    ~CTestTcp() { Close(); }

    bool Connect(const std::string& ip, uint16_t port)
    {
        Close();
        m_nFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa = TestAddr(ip, port);
        if (m_nFd < 0 || connect(m_nFd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
            Close();
            return false;
        }
        return true;
    }
    void Close()
    {
        if (m_nFd >= 0)
            close(m_nFd);
        m_nFd = -1;
        m_In.clear();
        m_bEof = false;
    }
    bool Send(const std::string& bytes)
    {
        return m_nFd >= 0 &&
               send(m_nFd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // The next message up to its CR (the CR left off), or nothing within timeoutMs.
    std::optional<std::string> Read(int timeoutMs = kWaitMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const std::size_t cr = m_In.find('\r');
            if (cr != std::string::npos) {
                std::string msg = m_In.substr(0, cr);
                m_In.erase(0, cr + 1);
                return msg;
            }
            if (!Fill(end))
                return std::nullopt;
        }
    }
    // The next message, or a text that matches no message when none came within the wait.
    std::string Next(int timeoutMs = kWaitMs)
    {
        auto msg = Read(timeoutMs);
        return msg ? *msg : std::string("<no message within the wait>");
    }
    // Reads until the peer closes; true when it did within timeoutMs.
    bool WaitClosed(int timeoutMs = kWaitMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!m_bEof) {
            if (!Fill(end))
                return m_bEof;
        }
        return true;
    }
    const std::string& Pending() const { return m_In; }

private:
    bool Fill(std::chrono::steady_clock::time_point end)
    {
        if (m_nFd < 0 || m_bEof)
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{m_nFd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buf[8192];
        const ssize_t n = recv(m_nFd, buf, sizeof(buf), 0);
        if (n <= 0) {
            m_bEof = true;
            return false;
        }
        m_In.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    int m_nFd = -1;
    std::string m_In;
    bool m_bEof = false;
};

struct STestDatagram {
    std::string data;
    std::string from;
    uint16_t fromPort = 0;
};

class CTestUdp {
public:
    // Bound to ip:port (port 0: any free one); device names the interface broadcasts leave by.
    explicit CTestUdp(const std::string& ip, uint16_t port = 0, const char* device = nullptr)
    {
        m_nFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(m_nFd, SOL_SOCKET, SO_BROADCAST, &one, sizeof(one));
        if (device)
            setsockopt(m_nFd, SOL_SOCKET, SO_BINDTODEVICE, device,
                       static_cast<socklen_t>(std::strlen(device)));
        sockaddr_in sa = TestAddr(ip, port);
        m_bOk = bind(m_nFd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0;
    }
    CTestUdp(const CTestUdp&) = delete;
    CTestUdp& operator=(const CTestUdp&) = delete;
    ~CTestUdp() { close(m_nFd); }

    bool Ok() const { return m_bOk; }
    uint16_t Port() const
    {
        sockaddr_in sa{};
        socklen_t len = sizeof(sa);
        getsockname(m_nFd, reinterpret_cast<sockaddr*>(&sa), &len);
        return ntohs(sa.sin_port);
    }
    bool SendTo(const std::string& ip, uint16_t port, const std::string& bytes)
    {
        sockaddr_in sa = TestAddr(ip, port);
        return sendto(m_nFd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) ==
               static_cast<ssize_t>(bytes.size());
    }
    std::optional<STestDatagram> Receive(int timeoutMs = kWaitMs)
    {
        pollfd p{m_nFd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return std::nullopt;
        char buf[4096];
        sockaddr_in from{};
        socklen_t len = sizeof(from);
        const ssize_t n = recvfrom(m_nFd, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0)
            return std::nullopt;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof(text));
        return STestDatagram{std::string(buf, static_cast<std::size_t>(n)), text, ntohs(from.sin_port)};
    }

private:
    int m_nFd = -1;
    bool m_bOk = false;
};

// The test's few lines for the parts of a message: start, word, then the comma tokens.
inline std::vector<std::string> TestTokens(const std::string& msg)
{
    std::vector<std::string> tokens;
    std::string cur;
    for (std::size_t i = 1; i < msg.size(); ++i) {
        if (msg[i] == ',') {
            if (!cur.empty())
                tokens.push_back(cur);
            cur.clear();
        } else {
            cur += msg[i];
        }
    }
    if (!cur.empty())
        tokens.push_back(cur);
    return tokens;
}
