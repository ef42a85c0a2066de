/*
 * Plays a set of units on the far side of the simulated lane driver from one background thread.
 * Run polls a wake pipe, the driver's Unix socket and, for each unit, an emulator TCP socket and a
 * loopback meter socket. Driver frames go through OnWrite, which answers discovery, keeps the
 * confirmed stream's sequence and acknowledge state, and hands in-order bytes to ToEmulator.
 * Emulator bytes and meter datagrams go back out through SendStream and SendPackage. AddUnit,
 * RemoveUnit and GetAnnouncedMeterPort run on the caller's thread; they share the unit list with
 * Run under m_Mutex and wake it through the pipe.
 */
#include "tests/peers/boltsim/CBoltSim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// The simulated driver's socket: u32 LE count, u8 kind, u64 LE service id, body.
enum : uint8_t {
    // Frame sends the first three kinds; of the frames arriving from the driver, Run acts only on
    // kWrite.
    kPublish = 1,
    kTerminate = 2,
    kPackage = 3,
    kOpened = 16,
    kClosed = 17,
    kWrite = 18
};

// The package record: 16 header bytes, payload, the word count at byte 2048; 2052 in all.
constexpr size_t kRecord = 2052;
// 2048 less the 16 header bytes, so a full payload ends right where the word count at byte 2048
// starts.
constexpr size_t kMaxPayload = 2032;
constexpr int kTypeDatagram = 0, kTypeStream = 1;
constexpr int kOpen = 1, kClose = 0, kData = 7;
// How long unacknowledged stream bytes may go without an acknowledge before Run sends all of them
// again.
constexpr auto kResendAfter = std::chrono::milliseconds(300);

uint16_t U16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a closed peer into a
// failed return instead of a SIGPIPE. Returns false on any error or zero-byte send.
bool SendAll(int fd, const std::string& s)
{
    size_t n = 0;
    while (n < s.size()) {
        const ssize_t r = ::send(fd, s.data() + n, s.size() - n, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        n += size_t(r);
    }
    return true;
}

}  // namespace

struct CBoltSim::SUnit {
    uint64_t id = 0;
    SBoltSimUnit cfg;
    bool published = false;
    bool removed = false;
    // The unit's end of the confirmed stream.
    bool open = false;
    // Sequences are 16-bit and wrap; every sum on them is cast back to uint16_t.
    uint16_t rxNext = 0;  // sequence of the next byte expected from the application
    uint16_t txBase = 0;  // sequence of the first byte not yet acknowledged
    std::string unacked;  // bytes sent and not acknowledged, from txBase on
    std::chrono::steady_clock::time_point lastProgress{};
    int tcp = -1;            // to the emulator
    std::string toEmulator;  // application bytes up to an incomplete message
    // Meters: the emulator sends them here; they go on to the announced port.
    int meterSocket = -1;
    uint16_t meterLocalPort = 0;
    // Written on the run thread by ToEmulator and read by GetAnnouncedMeterPort on the caller's
    // thread, hence atomic.
    std::atomic<uint16_t> announcedPort{0};
};

CBoltSim::CBoltSim()
{
    char aDir[] = "/tmp/velmar-boltsim-XXXXXX";
    if (!::mkdtemp(aDir))
        return;
    m_sDir = aDir;
    const std::string sPath = m_sDir + "/units.sock";
    m_nListen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, sPath.c_str(), sizeof(a.sun_path) - 1);
    if (::bind(m_nListen, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(m_nListen, 1) != 0 ||
        ::pipe2(m_nWake, O_CLOEXEC) != 0)
        return;
    // Set only after bind, listen and the wake pipe have all succeeded, so an empty Path() means
    // the thread was never started.
    m_sPath = sPath;
    m_Thread = std::thread([this] { Run(); });
}

CBoltSim::~CBoltSim()
{
    // The wake byte ends the thread's poll at once instead of after up to 50 ms. Joining before
    // closing any descriptor keeps Run from using a closed one.
    m_bStop = true;
    if (m_nWake[1] >= 0)
        (void)!::write(m_nWake[1], "x", 1);
    if (m_Thread.joinable())
        m_Thread.join();
    for (auto& u : m_vUnits) {
        if (u->tcp >= 0)
            ::close(u->tcp);
        if (u->meterSocket >= 0)
            ::close(u->meterSocket);
    }
    for (int fd : {m_nListen, m_nDriver, m_nWake[0], m_nWake[1]})
        if (fd >= 0)
            ::close(fd);
    // The socket file must go before rmdir can remove the then empty directory.
    if (!m_sPath.empty())
        ::unlink(m_sPath.c_str());
    if (!m_sDir.empty())
        ::rmdir(m_sDir.c_str());
}

size_t CBoltSim::AddUnit(const SBoltSimUnit& unit)
{
    auto u = std::make_shared<SUnit>();
    u->cfg = unit;
    // Bound to the loopback address with port 0, so the system picks a free port, which
    // getsockname reads back. The emulator is told this port in place of the application's.
    u->meterSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(u->meterSocket, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t n = sizeof(a);
    ::getsockname(u->meterSocket, reinterpret_cast<sockaddr*>(&a), &n);
    u->meterLocalPort = ntohs(a.sin_port);
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Ids follow the unit number from 0x100 on: unit 0 is 0x100, unit 1 is 0x101. The wake byte
    // makes Run take a fresh snapshot and publish the unit on its next pass.
    u->id = 0x100 + m_vUnits.size();
    m_vUnits.push_back(u);
    (void)!::write(m_nWake[1], "a", 1);
    return m_vUnits.size() - 1;
}

void CBoltSim::RemoveUnit(size_t nUnit)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Only marked: the unit stays in the list, so unit numbers stay stable. Run then sends its
    // terminate frame and ignores writes for it.
    if (nUnit < m_vUnits.size())
        m_vUnits[nUnit]->removed = true;
    (void)!::write(m_nWake[1], "r", 1);
}

uint16_t CBoltSim::GetAnnouncedMeterPort(size_t nUnit)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return nUnit < m_vUnits.size() ? m_vUnits[nUnit]->announcedPort.load() : 0;
}

bool CBoltSim::Drop()
{
    // One xorshift step. The value modulo 1,000,000 gives a fraction from 0 to 0.999999, so a
    // share of 0 never drops and a share of 1 always does.
    m_nRandom ^= m_nRandom << 13, m_nRandom ^= m_nRandom >> 7, m_nRandom ^= m_nRandom << 17;
    return double(m_nRandom % 1000000) / 1e6 < m_dDrop.load();
}

void CBoltSim::Frame(uint8_t kind, uint64_t id, const std::string& body)
{
    if (m_nDriver < 0)
        return;
    // The count covers the kind byte, the 8-byte id and the body but not itself: an empty
    // terminate body gives count 9 and a 13-byte frame. Nothing is sent while no driver is
    // connected.
    std::string f(13, '\0');
    Put32(reinterpret_cast<uint8_t*>(&f[0]), uint32_t(9 + body.size()));
    f[4] = char(kind);
    for (int i = 0; i < 8; ++i)
        f[5 + i] = char(id >> (8 * i));
    SendAll(m_nDriver, f + body);
}

void CBoltSim::Publish(SUnit& u)
{
    std::string props = "device UID=" + u.cfg.uid + "\n";
    if (!u.cfg.pciDebug.empty())
        props += "pcidebug=" + u.cfg.pciDebug + "\n";
    Frame(kPublish, u.id, props);
    // Run publishes again only after this is cleared, by a driver disconnect.
    u.published = true;
}

void CBoltSim::SendPackage(SUnit& u, int type, int subCode, uint16_t port, uint16_t seq, uint16_t ack,
                           const std::string& payload)
{
    uint8_t r[kRecord];
    std::memset(r, 0, sizeof(r));
    std::memset(r + 16, 0xAA, kMaxPayload);
    const size_t n = std::min(payload.size(), kMaxPayload);
    std::memcpy(r + 16, payload.data(), n);
    const uint16_t length = uint16_t(16 + n);
    // Words round the length up: a 6-byte payload gives length 22 and 6 words, so the sum covers
    // 24 bytes, two fill bytes included.
    const uint32_t words = (length + 3u) / 4u;
    Put16(r, type == kTypeDatagram ? 0xFFFF : 0);
    Put16(r + 2, length);
    // Byte 4 carries the sub-code in bits 0 to 2 and the type in bits 3 to 5; the port field is
    // filled only for datagrams.
    r[4] = uint8_t((subCode & 7) | (type & 7) << 3);
    Put16(r + 6, type == kTypeDatagram ? port : 0);
    Put16(r + 8, seq);
    Put16(r + 10, ack);
    Put32(r + 2048, words);
    // The check word makes the counted words sum to zero.
    uint32_t sum = 0;
    for (uint32_t i = 0; i < words; ++i)
        sum += U32(r + 4 * i);
    // The check word is still zero while summing, so storing the negated sum makes the counted
    // words add up to 0 modulo 2^32.
    Put32(r + 12, uint32_t(0) - sum);
    // The drop comes after the record is built, so SendStream still counts a dropped stream
    // package as sent.
    if (Drop())
        return;
    Frame(kPackage, u.id, std::string(reinterpret_cast<char*>(r), sizeof(r)));
}

// Stream bytes from nFrom (an offset into unacked) on, in packages.
void CBoltSim::SendStream(SUnit& u, size_t nFrom)
{
    // seq is the part's own byte sequence, and ack is the last byte received (rxNext - 1, which is
    // 0xFFFF before any byte). For example, 5000 unacked bytes from offset 0 go as 2032, 2032 and
    // 936 bytes at offsets 0, 2032 and 4064.
    for (size_t off = nFrom; off < u.unacked.size(); off += kMaxPayload) {
        const std::string part = u.unacked.substr(off, kMaxPayload);
        SendPackage(u, kTypeStream, kData, 0, uint16_t(u.txBase + off), uint16_t(u.rxNext - 1), part);
        ++m_nStreamSent;
    }
}

// Application bytes to the emulator; the meter destination is bent to this simulator.
void CBoltSim::ToEmulator(SUnit& u, const std::string& bytes)
{
    u.toEmulator += bytes;
    std::string out;
    size_t cr;
    // Only complete CR-terminated messages are forwarded; a partial one stays in toEmulator for
    // the next call.
    while ((cr = u.toEmulator.find('\r')) != std::string::npos) {
        std::string msg = u.toEmulator.substr(0, cr + 1);
        u.toEmulator.erase(0, cr + 1);
        const size_t at = msg.find("sppmcreate,");
        if (at != std::string::npos) {
            // sppmcreate,'host',port,...: the port the application listens on stays with us.
            const size_t hostEnd = msg.find(',', msg.find('\'', at + 12) + 1);
            const size_t portEnd = msg.find_first_of(",\r", hostEnd + 1);
            if (hostEnd != std::string::npos && portEnd != std::string::npos) {
                u.announcedPort = uint16_t(std::atoi(msg.substr(hostEnd + 1, portEnd - hostEnd - 1).c_str()));
                msg = msg.substr(0, at) + "sppmcreate,'127.0.0.1'," + std::to_string(u.meterLocalPort) +
                      msg.substr(portEnd);
            }
        }
        out += msg;
    }
    // Without an emulator connection, the complete messages are discarded.
    if (u.tcp >= 0 && !out.empty())
        SendAll(u.tcp, out);
}

void CBoltSim::OnWrite(SUnit& u, const uint8_t* r, size_t n)
{
    // Short records and the dropped share are ignored as if never received.
    if (n < kRecord || Drop())
        return;
    const uint16_t length = U16(r + 2);
    const uint32_t words = U32(r + 2048);
    // 512 words are 2048 bytes, the most that fit before the word count; the length must fit
    // within the counted words.
    if (words < 4 || words > 512 || length < 16 || length > std::min<uint32_t>(2048, 4 * words))
        return;
    const int subCode = r[4] & 7, type = (r[4] >> 3) & 7;
    const std::string payload(reinterpret_cast<const char*>(r + 16), length - 16u);
    if (type == kTypeDatagram) {
        // Only the discovery query is answered, with the unit's reply sent to the configured reply
        // port.
        if (payload == "?edev\r")
            SendPackage(u, kTypeDatagram, kData, m_nReplyPort.load(), 0, 0, u.cfg.discoveryReply);
        return;
    }
    if (type != kTypeStream)
        return;
    if (subCode == kClose) {
        u.open = false;
        if (u.tcp >= 0)
            ::close(u.tcp);
        u.tcp = -1;
        return;
    }
    if (subCode == kOpen) {
        // Opening resets both sequences to 0 and every buffer, then connects to the emulator. A
        // failed connect leaves tcp at -1 while the stream stays open, so later data is still
        // acknowledged but discarded by ToEmulator.
        u.open = true;
        u.rxNext = 0;
        u.txBase = 0;
        u.unacked.clear();
        u.toEmulator.clear();
        if (u.tcp >= 0)
            ::close(u.tcp);
        u.tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(u.cfg.tcpPort);
        a.sin_addr.s_addr = inet_addr(u.cfg.tcpAddress.c_str());
        if (::connect(u.tcp, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
            ::close(u.tcp);
            u.tcp = -1;
        }
        return;
    }
    if (subCode != kData || !u.open)
        return;
    // The acknowledge names the last byte the application has.
    const uint16_t nAcked = uint16_t(U16(r + 10) + 1 - u.txBase);
    if (nAcked > 0 && nAcked <= u.unacked.size()) {
        u.unacked.erase(0, nAcked);
        u.txBase = uint16_t(u.txBase + nAcked);
        u.lastProgress = std::chrono::steady_clock::now();
    }
    if (payload.empty())
        return;
    // Only the sequence expected next is taken. An out-of-order or repeated package is not
    // forwarded; its bytes must come again.
    if (U16(r + 8) == u.rxNext) {
        u.rxNext = uint16_t(u.rxNext + payload.size());
        ToEmulator(u, payload);
    }
    // Acknowledged in any case: a repeated package means our acknowledge was lost.
    SendPackage(u, kTypeStream, kData, 0, uint16_t(u.txBase + u.unacked.size()), uint16_t(u.rxNext - 1), "");
}

void CBoltSim::Run()
{
    std::string input;
    while (!m_bStop.load()) {
        std::vector<std::shared_ptr<SUnit>> units;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            units = m_vUnits;
        }
        // fds[1] is the listener until a driver connects and the driver afterwards. Unit i's TCP
        // and meter entries sit at 2 + 2i and 3 + 2i, matching the snapshot's order. poll ignores
        // the -1 entries of unconnected units.
        std::vector<pollfd> fds = {{m_nWake[0], POLLIN, 0},
                                   {m_nDriver >= 0 ? m_nDriver : m_nListen, POLLIN, 0}};
        for (auto& u : units) {
            fds.push_back({u->tcp, POLLIN, 0});
            fds.push_back({u->meterSocket, POLLIN, 0});
        }
        ::poll(fds.data(), fds.size(), 50);
        if (fds[0].revents & POLLIN) {
            char c[64];
            (void)!::read(m_nWake[0], c, sizeof(c));
        }
        // Only one driver is served; the listener is not polled while one is connected.
        if (m_nDriver < 0 && (fds[1].revents & POLLIN))
            m_nDriver = ::accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
        else if (m_nDriver >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
            char buf[65536];
            const ssize_t n = ::recv(m_nDriver, buf, sizeof(buf), 0);
            // On disconnect, the partial frame is discarded and every unit is marked unpublished,
            // so each is published again to the next driver.
            if (n <= 0) {
                ::close(m_nDriver);
                m_nDriver = -1;
                input.clear();
                for (auto& u : units)
                    u->published = false;
            } else {
                input.append(buf, size_t(n));
            }
        }
        // A frame needs its 13 header bytes and then 4 + count bytes in all; a frame still
        // arriving waits for the next recv.
        while (input.size() >= 13) {
            const uint32_t count = U32(reinterpret_cast<const uint8_t*>(input.data()));
            if (input.size() < 4 + count)
                break;
            const uint8_t kind = uint8_t(input[4]);
            uint64_t id = 0;
            for (int i = 0; i < 8; ++i)
                id |= uint64_t(uint8_t(input[5 + i])) << (8 * i);
            // Writes for a removed or unknown id are skipped but still consumed.
            if (kind == kWrite)
                for (auto& u : units)
                    if (u->id == id && !u->removed)
                        OnWrite(*u, reinterpret_cast<const uint8_t*>(input.data() + 13), count - 9);
            input.erase(0, 4 + count);
        }
        const auto now = std::chrono::steady_clock::now();
        for (size_t i = 0; i < units.size(); ++i) {
            SUnit& u = *units[i];
            // A removed unit gets exactly one terminate frame, and its stream is marked closed.
            if (u.removed && u.published) {
                Frame(kTerminate, u.id, "");
                u.published = false;
                u.open = false;
            }
            if (!u.removed && !u.published && m_nDriver >= 0)
                Publish(u);
            if (u.tcp >= 0 && (fds[2 + 2 * i].revents & (POLLIN | POLLHUP))) {
                char buf[4096];
                const ssize_t n = ::recv(u.tcp, buf, sizeof(buf), 0);
                if (n <= 0) {
                    ::close(u.tcp);
                    u.tcp = -1;
                } else if (u.open) {
                    // The resend clock starts with the first unacknowledged byte and is not moved
                    // by later ones; only the new bytes are sent here. Bytes read while the stream
                    // is closed are discarded.
                    const size_t from = u.unacked.size();
                    if (from == 0)
                        u.lastProgress = now;
                    u.unacked.append(buf, size_t(n));
                    SendStream(u, from);
                }
            }
            if (fds[3 + 2 * i].revents & POLLIN) {
                char buf[4096];
                const ssize_t n = ::recv(u.meterSocket, buf, sizeof(buf), 0);
                // Meters go out only after the application has announced its port, and only while
                // the unit is published.
                if (n > 0 && u.announcedPort != 0 && u.published)
                    SendPackage(u, kTypeDatagram, kData, u.announcedPort, 0, 0, std::string(buf, size_t(n)));
            }
            // After 300 ms without a useful acknowledge, everything not yet acknowledged is sent
            // again from txBase and the clock restarts.
            if (u.open && !u.unacked.empty() && now - u.lastProgress >= kResendAfter) {
                u.lastProgress = now;
                SendStream(u, 0);
            }
        }
    }
}
