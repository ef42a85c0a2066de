/*
 * Runs simulated network units on one background thread. Each unit has its own TCP listener and
 * connections, and units with the same address and UDP port setting share one UDP endpoint, which
 * may add sockets for limited and directed broadcasts. Public calls reach the unit state through
 * Call, which queues a closure for the loop thread and waits for it to run. Loop runs the queued
 * calls and Timers, then polls every socket and sends each ready one to AcceptOn, FlushConn and
 * ReadConn, or ReadUdp. Received messages and connection counts live under logMutex with a
 * condition variable, so readers and waiters never go through the loop. Start opens sockets only
 * for units added before it.
 */
#include "tests/peers/unitsim/CUnitSim.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/peers/unitsim/CUnitSimImpl.h"

namespace {

// When buffered input plus the new chunk would pass 1 MiB, the whole buffer is cleared first. For
// example, with 1,048,000 bytes buffered and 1,000 arriving, only the new 1,000 remain.
constexpr std::size_t kMaxInput = 1 << 20;  // a client that never sends CR loses its bytes past this
// AddUnit ignores slot numbers of 22 or more, and SetSlot ignores them too.
constexpr std::size_t kModuleSlots = 22;
// When a unit's log reaches 200000 entries, the oldest 100000 are dropped before the next one is
// added.
constexpr std::size_t kMaxLog = 200000;  // received messages kept per unit

// Returns a non-blocking UDP socket bound to addr:port, or -1 with result set from errno. reuse
// lets a broadcast socket bind a port the endpoint already holds. IP_PKTINFO gives ReadUdp the
// arrival interface and local address. The results of the setsockopt calls are not checked.
int MakeUdp(const in_addr& addr, uint16_t port, bool reuse, tVlResult& result)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        result = VlErrno(errno);
        return -1;
    }
    int one = 1;
    if (reuse)
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof(one));
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof(one));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = addr;
    sa.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
        result = VlErrno(errno);
        close(fd);
        return -1;
    }
    return fd;
}

// Learns the port the system chose after binding port 0, so callers see the real port. Gives 0
// when getsockname fails.
uint16_t LocalPort(int fd)
{
    sockaddr_in sa{};
    socklen_t len = sizeof(sa);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return 0;
    return ntohs(sa.sin_port);
}

bool IsLoopback(const in_addr& addr)
{
    return (ntohl(addr.s_addr) >> 24) == 127;
}

// The IPv4 networks of one interface.
std::vector<SSimSegment> SegmentsOf(unsigned ifindex)
{
    // ifindex 0 means the datagram came without packet info, so the list stays empty and only
    // wildcard and loopback units hear the broadcast. Interfaces are matched by name through
    // if_nametoindex, so every IPv4 address under that name counts.
    std::vector<SSimSegment> segments;
    ifaddrs* list = nullptr;
    if (ifindex == 0 || getifaddrs(&list) != 0)
        return segments;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_netmask ||
            if_nametoindex(a->ifa_name) != ifindex)
            continue;
        SSimSegment s;
        s.addr = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr;
        s.mask = reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr;
        segments.push_back(s);
    }
    freeifaddrs(list);
    return segments;
}

// The broadcast address of the network an address of this machine lies on; 0.0.0.0 when it
// has none (loopback) or is no address here.
in_addr DirectedBroadcastOf(const in_addr& addr)
{
    // Only addresses that have IFF_BROADCAST and a netmask are considered, and the loop stops at
    // the first exact address match.
    in_addr result{};
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return result;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_BROADCAST) ||
            !a->ifa_netmask ||
            reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr != addr.s_addr)
            continue;
        // From the mask: an address added without "brd" has no broadcast address of its own.
        const in_addr_t mask = reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr;
        if (mask != INADDR_BROADCAST)
            result.s_addr = (addr.s_addr & mask) | ~mask;
        break;
    }
    freeifaddrs(list);
    return result;
}

// A unit hears the broadcasts of its own network. Units on a loopback address stand for units
// reachable from every interface of the machine, so they hear every limited broadcast.
bool HearsBroadcast(const in_addr& unit, const std::vector<SSimSegment>& segments)
{
    // A wildcard unit counts as being on every network, just like a loopback one.
    if (unit.s_addr == INADDR_ANY || IsLoopback(unit))
        return true;
    for (const SSimSegment& s : segments) {
        if ((unit.s_addr & s.mask.s_addr) == (s.addr.s_addr & s.mask.s_addr))
            return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- thread and calls

void CUnitSim::CImpl::Wake()
{
    // Adds 1 to the eventfd so the loop's poll returns at once. It does nothing while wakeFd is
    // closed (before Start or after Stop).
    uint64_t one = 1;
    if (wakeFd >= 0)
        (void)!write(wakeFd, &one, sizeof(one));
}

void CUnitSim::CImpl::Call(const std::function<void()>& fn)
{
    // Runs inline when no thread is running, so the caller has sole access. It also runs inline
    // when called from the loop thread, which would otherwise wait on itself forever.
    if (!running || std::this_thread::get_id() == threadId) {
        fn();
        return;
    }
    // The promise is shared so the queued copy of the closure can fulfil it. Closures that capture
    // the caller's locals by reference stay valid because the caller blocks until the closure has
    // run.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    {
        std::lock_guard<std::mutex> lock(callMutex);
        calls.push_back([fn, done] {
            fn();
            done->set_value();
        });
    }
    Wake();
    finished.wait();
}

void CUnitSim::CImpl::Loop()
{
    std::vector<pollfd> fds;
    // What each pollfd stands for: kind 0 wake, 1 listener, 2 connection, 3 udp, 4 udp bcast
    // (connId: which of the endpoint's broadcast sockets).
    struct SWhat {
        int kind;
        std::size_t a;
        uint32_t connId;
    };
    std::vector<SWhat> what;
    for (;;) {
        // Calls are swapped out under callMutex and run without it, so other threads can queue new
        // calls while these run.
        std::deque<std::function<void()>> pending;
        {
            std::lock_guard<std::mutex> lock(callMutex);
            pending.swap(calls);
            // The loop ends only when a stop was requested and no call is queued. Every Call
            // queued before Stop therefore runs and its waiter is released.
            if (stopRequested && pending.empty())
                return;
        }
        for (auto& fn : pending)
            fn();
        // Timers runs before the poll set is built, so a listener it reopens is polled in the same
        // round.
        Timers();

        fds.clear();
        what.clear();
        // Index 0 is always the wake eventfd. The what vector runs parallel to fds, so entry i
        // describes pollfd i.
        fds.push_back({wakeFd, POLLIN, 0});
        what.push_back({0, 0, 0});
        for (std::size_t ui = 0; ui < units.size(); ++ui) {
            SSimUnit& u = units[ui];
            if (u.listenFd >= 0) {
                fds.push_back({u.listenFd, POLLIN, 0});
                what.push_back({1, ui, 0});
            }
            // A connection asks for input only while the unit is reading, so unread bytes wait in
            // the kernel. It asks for output only while bytes are queued.
            for (SSimConn& c : u.conns) {
                fds.push_back(
                    {c.fd, static_cast<short>((u.reading ? POLLIN : 0) | (c.out.empty() ? 0 : POLLOUT)), 0});
                what.push_back({2, ui, c.id});
            }
        }
        for (std::size_t ei = 0; ei < endpoints.size(); ++ei) {
            fds.push_back({endpoints[ei].fd, POLLIN, 0});
            what.push_back({3, ei, 0});
            for (std::size_t k = 0; k < endpoints[ei].bcastFds.size(); ++k) {
                fds.push_back({endpoints[ei].bcastFds[k], POLLIN, 0});
                what.push_back({4, ei, static_cast<uint32_t>(k)});
            }
        }

        // Sleep until the next timer at most.
        int timeoutMs = 200;
        const auto now = tSimClock::now();
        auto soonest = now + std::chrono::milliseconds(timeoutMs);
        // A unit in restart waits for restartEnd and skips the probe deadline. Meter deadlines
        // count only for streams that are created and enabled.
        for (const SSimUnit& u : units) {
            if (u.restarting)
                soonest = std::min(soonest, u.restartEnd);
            else if (u.cfg.aliveProbeMs > 0)
                soonest = std::min(soonest, u.nextProbe);
            if (u.cfg.meterIntervalMs > 0) {
                for (const SSimStream& s : u.streams) {
                    if (s.info.created && s.info.enabled)
                        soonest = std::min(soonest, s.nextSend);
                }
            }
        }
        // Adding 1 ms makes up for duration_cast truncating. For example, a deadline 37.6 ms away
        // becomes 37 + 1 = 38 ms, so poll does not wake just before it. A past deadline gives 0.
        timeoutMs = static_cast<int>(std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(soonest - now).count() + 1));
        // On a poll failure other than EINTR, the round is skipped and the loop starts over.
        if (poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR)
            continue;

        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            const SWhat w = what[i];
            switch (w.kind) {
            case 0: {
                uint64_t count = 0;
                (void)!read(wakeFd, &count, sizeof(count));
                break;
            }
            case 1:
                // A handler earlier in this round may have closed or reopened the listener, so the
                // stored fd must still be the listener's.
                if (units[w.a].listenFd == fds[i].fd)
                    AcceptOn(w.a);
                break;
            case 2: {
                // Earlier handlers of this round may have closed or moved connections.
                SSimUnit& u = units[w.a];
                for (std::size_t ci = 0; ci < u.conns.size(); ++ci) {
                    if (u.conns[ci].id != w.connId)
                        continue;
                    // Queued output is sent first. POLLHUP and POLLERR also go to ReadConn, whose
                    // recv then gets 0 or an error and marks the connection closed.
                    if (fds[i].revents & POLLOUT)
                        FlushConn(u.conns[ci]);
                    if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                        ReadConn(w.a, w.connId);
                    break;
                }
                break;
            }
            case 3: ReadUdp(w.a, endpoints[w.a].fd, false); break;
            // A broadcast socket passes bcast as true, so ReadUdp delivers the datagram only to
            // units on the arrival network.
            case 4: ReadUdp(w.a, endpoints[w.a].bcastFds[w.connId], true); break;
            }
        }
        // Close what asked to be closed once its output has left (or failed).
        for (std::size_t ui = 0; ui < units.size(); ++ui) {
            SSimUnit& u = units[ui];
            for (std::size_t ci = 0; ci < u.conns.size();) {
                // fd < 0 marks a connection closed by ReadConn or FlushConn. Removal waits until
                // here so indexes and ids stay valid during dispatch. ci does not advance after an
                // erase.
                if (u.conns[ci].fd < 0 || (u.conns[ci].closeAfterFlush && u.conns[ci].out.empty()))
                    CloseConn(ui, ci);
                else
                    ++ci;
            }
        }
    }
}

// ---------------------------------------------------------------- sockets

tVlResult CUnitSim::CImpl::OpenListener(SSimUnit& u)
{
    // Binds the unit's address and port with SO_REUSEADDR and a backlog of 16. On any failure it
    // closes the socket and returns errno.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return VlErrno(errno);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = u.addr;
    sa.sin_port = htons(u.tcpPort);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || listen(fd, 16) != 0) {
        const tVlResult r = VlErrno(errno);
        close(fd);
        return r;
    }
    // Writes the real port back into tcpPort. A unit configured with port 0 therefore reopens on
    // the same port after a restart, and GetTcpPort reports it.
    u.tcpPort = LocalPort(fd);
    u.listenFd = fd;
    return VL_OK;
}

void CUnitSim::CImpl::CloseListener(SSimUnit& u)
{
    // Safe to call twice, because listenFd is left at -1.
    if (u.listenFd >= 0)
        close(u.listenFd);
    u.listenFd = -1;
}

void CUnitSim::CImpl::AcceptOn(std::size_t ui)
{
    SSimUnit& u = units[ui];
    for (;;) {
        // The listener is non-blocking, so accepting repeats until the queue is empty or accept
        // fails.
        int fd = accept4(u.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            break;
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, 1 /* TCP_NODELAY */, &one, sizeof(one));
        SSimConn c;
        c.fd = fd;
        sockaddr_in local{};
        socklen_t len = sizeof(local);
        // Records the local address the client reached, which for a wildcard unit is the address
        // it was asked on.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0)
            c.local = local.sin_addr;
        // Ids keep increasing per unit, so an id still names the same connection after others are
        // erased from the vector.
        c.id = u.nextConnId++;
        u.conns.push_back(std::move(c));
    }
    // The count is published once after the whole batch of accepts.
    UpdateConnCount(ui);
}

void CUnitSim::CImpl::ReadConn(std::size_t ui, uint32_t id)
{
    // Messages are handled chunk by chunk, so a long burst (a status poll) never piles up;
    // a bounded number of chunks per readiness keeps the other sockets served.
    char buf[65536];
    // At most 16 reads of 64 KiB each (1 MiB) happen per readiness. Anything left is picked up
    // after the next poll.
    for (int round = 0; round < 16; ++round) {
        SSimConn* c = FindConn(ui, id);
        if (!c || c->fd < 0)
            return;
        const ssize_t n = recv(c->fd, buf, sizeof(buf), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // End of stream or a hard error: the fd is closed and set to -1, and the connection is
        // removed in the loop's sweep.
        if (n <= 0) {
            // Closed by the client or failed: dropped after this round.
            close(c->fd);
            c->fd = -1;
            return;
        }
        if (c->in.size() + static_cast<std::size_t>(n) > kMaxInput)
            c->in.clear();  // a client that never sends CR loses what it sent so far
        c->in.append(buf, static_cast<std::size_t>(n));
        // pos advances past each message UnitSimTakeMessage takes from the buffer. The consumed
        // prefix is erased once, after the loop.
        std::size_t pos = 0;
        SUnitSimMsg msg;
        bool decoded = false;
        for (;;) {
            // Handling may close this connection (restart, drop): look it up again each time.
            c = FindConn(ui, id);
            if (!c || !UnitSimTakeMessage(c->in, pos, msg, decoded))
                break;
            // Every message is logged, even when the unit is silent or restarting. Only decoded
            // messages reach HandleMessage, and only while the unit is neither silent nor
            // restarting.
            Log(ui, false, id, msg.raw);
            if (decoded && !units[ui].silent && !units[ui].restarting)
                HandleMessage(ui, *c, msg);
        }
        // The connection may have been removed during handling. In that case nothing is left to
        // trim.
        c = FindConn(ui, id);
        if (c)
            c->in.erase(0, pos);
    }
}

// A linear search by id. The pointer stays valid only until the unit's conns vector changes.
SSimConn* CUnitSim::CImpl::FindConn(std::size_t ui, uint32_t id)
{
    for (SSimConn& c : units[ui].conns) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

void CUnitSim::CImpl::FlushConn(SSimConn& c)
{
    while (c.fd >= 0 && !c.out.empty()) {
        // Partial sends erase what left the buffer and try again. MSG_NOSIGNAL turns a peer that
        // has gone into an error instead of SIGPIPE.
        const ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            c.out.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // A hard error closes the socket and drops the queued output. The sweep then removes the
        // connection because its fd is -1.
        close(c.fd);
        c.fd = -1;
        c.out.clear();
    }
}

void CUnitSim::CImpl::CloseConn(std::size_t ui, std::size_t ci)
{
    SSimUnit& u = units[ui];
    if (u.conns[ci].fd >= 0)
        close(u.conns[ci].fd);
    const uint32_t id = u.conns[ci].id;
    // Meter streams owned by this connection, matched by id, go with it before the connection is
    // erased.
    u.streams.erase(std::remove_if(u.streams.begin(), u.streams.end(),
                                   [id](const SSimStream& s) { return s.owner == id; }),
                    u.streams.end());
    u.conns.erase(u.conns.begin() + static_cast<std::ptrdiff_t>(ci));
    UpdateConnCount(ui);
}

void CUnitSim::CImpl::CloseAllConns(std::size_t ui)
{
    // Closing from the back means each erase moves no other element.
    while (!units[ui].conns.empty())
        CloseConn(ui, units[ui].conns.size() - 1);
}

void CUnitSim::CImpl::UpdateConnCount(std::size_t ui)
{
    std::lock_guard<std::mutex> lock(logMutex);
    // connCounts mirrors conns.size() under logMutex, so GetConnectionCount and
    // WaitForConnectionCount can read it without the loop thread.
    connCounts[ui] = units[ui].conns.size();
    logCv.notify_all();
}

void CUnitSim::CImpl::Log(std::size_t ui, bool udp, uint32_t conn, const std::string& text)
{
    SUnitSimReceived entry{udp, conn, text};
    if (trace)
        trace(ui, entry);
    std::lock_guard<std::mutex> lock(logMutex);
    std::vector<SUnitSimReceived>& log = logs[ui];
    // For example, at 200000 entries the first 100000 are erased, leaving 100001 once this entry
    // is pushed.
    if (log.size() >= kMaxLog)  // a long run by hand: keep the recent half
        log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(kMaxLog / 2));
    log.push_back(std::move(entry));
    logCv.notify_all();
}

void CUnitSim::CImpl::ReadUdp(std::size_t ei, int fd, bool bcast)
{
    // Reads datagrams until recvmsg fails, usually with EAGAIN once the socket is empty. At most
    // 2048 bytes of each datagram are kept.
    for (;;) {
        char data[2048];
        char control[256];
        sockaddr_in from{};
        iovec iov{data, sizeof(data)};
        msghdr mh{};
        mh.msg_name = &from;
        mh.msg_namelen = sizeof(from);
        mh.msg_iov = &iov;
        mh.msg_iovlen = 1;
        mh.msg_control = control;
        mh.msg_controllen = sizeof(control);
        const ssize_t n = recvmsg(fd, &mh, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        in_pktinfo info{};
        bool haveInfo = false;
        // The IP_PKTINFO item gives the arrival interface, for the broadcast filter, and the local
        // address the datagram was sent to.
        for (cmsghdr* cm = CMSG_FIRSTHDR(&mh); cm; cm = CMSG_NXTHDR(&mh, cm)) {
            if (cm->cmsg_level == IPPROTO_IP && cm->cmsg_type == IP_PKTINFO) {
                std::memcpy(&info, CMSG_DATA(cm), sizeof(info));
                haveInfo = true;
            }
        }
        std::vector<SSimSegment> segments;
        if (bcast)
            segments = SegmentsOf(haveInfo ? info.ipi_ifindex : 0);
        const std::string bytes(data, static_cast<std::size_t>(n));
        const SSimEndpoint& ep = endpoints[ei];
        // The same flag goes to every unit's HandleDatagram for this datagram and starts false for
        // each new datagram.
        bool echoed = false;
        for (std::size_t ui : ep.units) {
            SSimUnit& u = units[ui];
            // A broadcast reaches the units on the segment it was sent to.
            if (bcast && !HearsBroadcast(u.addr, segments))
                continue;
            // Every unit that hears the datagram logs it, even when silent or restarting, as with
            // TCP.
            Log(ui, true, 0, bytes);
            if (u.silent || u.restarting)
                continue;
            HandleDatagram(ui, ep, bytes, from, haveInfo ? &info.ipi_spec_dst : nullptr, echoed);
        }
    }
}

void CUnitSim::CImpl::SendUdp(const SSimEndpoint& ep, const SSimUnit& u, const in_addr& to, uint16_t port,
                              const std::string& bytes, const in_addr* localDst)
{
    sockaddr_in dest{};
    dest.sin_family = AF_INET;
    dest.sin_addr = to;
    dest.sin_port = htons(port);
    // Replies always leave from the endpoint's main socket, never from a broadcast socket.
    iovec iov{const_cast<char*>(bytes.data()), bytes.size()};
    msghdr mh{};
    mh.msg_name = &dest;
    mh.msg_namelen = sizeof(dest);
    mh.msg_iov = &iov;
    mh.msg_iovlen = 1;
    // A unit on the wildcard address answers from the address it was asked on.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    // Only wildcard units set the source. A unit bound to one address already sends from that
    // address. A failed or blocked send is ignored.
    if (u.addr.s_addr == INADDR_ANY && localDst) {
        mh.msg_control = control;
        mh.msg_controllen = sizeof(control);
        cmsghdr* cm = CMSG_FIRSTHDR(&mh);
        cm->cmsg_level = IPPROTO_IP;
        cm->cmsg_type = IP_PKTINFO;
        cm->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_spec_dst = *localDst;
        std::memcpy(CMSG_DATA(cm), &info, sizeof(info));
    }
    (void)!sendmsg(ep.fd, &mh, MSG_NOSIGNAL | MSG_DONTWAIT);
}

void CUnitSim::CImpl::Timers()
{
    const auto now = tSimClock::now();
    for (std::size_t ui = 0; ui < units.size(); ++ui) {
        SSimUnit& u = units[ui];
        // When restart time is over, the listener reopens only if the unit accepts connections. If
        // the bind fails, restarting stays true and another try follows 100 ms later.
        if (u.restarting && now >= u.restartEnd) {
            if (!u.accepting || OpenListener(u) == VL_OK)
                u.restarting = false;
            else
                u.restartEnd = now + std::chrono::milliseconds(100);  // port still held: retry
        }
        // Each round probes every connection not waiting to close. A probe still outstanding from
        // the last round counts as missed. For example, with a 1000 ms interval and a silent
        // client, rounds at 1 s, 2 s and 3 s leave missedProbes at 2.
        if (u.cfg.aliveProbeMs > 0 && !u.restarting && now >= u.nextProbe) {
            for (SSimConn& c : u.conns) {
                if (c.closeAfterFlush)
                    continue;
                if (c.probeOutstanding)
                    ++u.missedProbes;
                c.probeOutstanding = true;
                Reply(c, "?aliverequest\r");
            }
            // The next probe is timed from now, so rounds that run late do not catch up in a
            // burst.
            u.nextProbe = now + std::chrono::milliseconds(u.cfg.aliveProbeMs);
        }
        if (u.cfg.meterIntervalMs <= 0 || u.restarting)
            continue;
        // Each created, enabled stream keeps its own nextSend, so streams made at different times
        // send at different times.
        for (SSimStream& s : u.streams) {
            if (s.info.created && s.info.enabled && now >= s.nextSend) {
                SendMeters(u, s);
                s.nextSend = now + std::chrono::milliseconds(u.cfg.meterIntervalMs);
            }
        }
    }
}

// ---------------------------------------------------------------- public

CUnitSim::CUnitSim() : m_pImpl(std::make_unique<CImpl>()) {}

// Stop joins the thread and closes every socket before the implementation goes away.
CUnitSim::~CUnitSim()
{
    Stop();
}

// Changes units directly, without Call. Logs and connCounts grow in step with units, so one index
// ui works in all three. Returns that index.
std::size_t CUnitSim::AddUnit(const SUnitSimConfig& config)
{
    SSimUnit u;
    u.cfg = config;
    // A negative port selects 10003 when protocolFlag is nonzero, else 23.
    if (u.cfg.tcpPort < 0)
        u.cfg.tcpPort = u.cfg.protocolFlag != 0 ? 10003 : 23;
    if (u.cfg.protocolFlag == 0)
        u.cfg.features[0] = 0;
    // A firstStreamId of 0 is replaced by 1.
    u.nextStreamId = config.firstStreamId == 0 ? 1 : config.firstStreamId;
    // All 22 slots start empty. The configured list, or DefaultSlots when none is given, then
    // fills them.
    u.modules.assign(kModuleSlots, SUnitSimSlot{});
    const auto list = config.moduleSlots.empty()
                          ? DefaultSlots(config.devType, config.firmware, config.serial)
                          : config.moduleSlots;
    for (const auto& [slot, content] : list) {
        if (slot < kModuleSlots)
            u.modules[slot] = content;
    }
    m_pImpl->units.push_back(std::move(u));
    m_pImpl->logs.emplace_back();
    m_pImpl->connCounts.push_back(0);
    return m_pImpl->units.size() - 1;
}

tVlResult CUnitSim::Start()
{
    CImpl& d = *m_pImpl;
    // A second Start while running does nothing and reports success.
    if (d.running)
        return VL_OK;
    tVlResult result = VL_OK;
    for (std::size_t ui = 0; ui < d.units.size() && result == VL_OK; ++ui) {
        SSimUnit& u = d.units[ui];
        // The address must be dotted-decimal IPv4, else Start fails with EINVAL.
        if (inet_pton(AF_INET, u.cfg.address.c_str(), &u.addr) != 1) {
            result = VlErrno(EINVAL);
            break;
        }
        u.tcpPort = static_cast<uint16_t>(u.cfg.tcpPort);
        result = d.OpenListener(u);
        if (result != VL_OK)
            break;
        // Units on one address with the same UDP port setting share the port (with 0: the
        // port the system chose for the first of them).
        std::size_t ei = d.endpoints.size();
        for (std::size_t e = 0; e < d.endpoints.size(); ++e) {
            if (d.endpoints[e].addr.s_addr == u.addr.s_addr && d.endpoints[e].configuredPort == u.cfg.udpPort)
                ei = e;
        }
        if (ei == d.endpoints.size()) {
            SSimEndpoint ep;
            ep.addr = u.addr;
            ep.configuredPort = u.cfg.udpPort;
            // If this socket fails, MakeUdp has already set result, and the break leads to Stop
            // below.
            ep.fd = MakeUdp(u.addr, static_cast<uint16_t>(u.cfg.udpPort), false, result);
            if (ep.fd < 0)
                break;
            ep.port = LocalPort(ep.fd);
            // A wildcard endpoint's own socket already receives broadcasts, so it gets no extra
            // sockets.
            if (u.addr.s_addr != INADDR_ANY) {
                // Shared with the other emulators on this port: every one gets each broadcast.
                // Without them the units here hear unicasts only.
                in_addr all{};
                all.s_addr = INADDR_BROADCAST;
                std::vector<in_addr> targets{all};
                const in_addr directed = DirectedBroadcastOf(u.addr);
                if (directed.s_addr != INADDR_ANY)
                    targets.push_back(directed);
                for (const in_addr& target : targets) {
                    tVlResult ignored = VL_OK;
                    const int fd = MakeUdp(target, ep.port, true, ignored);
                    if (fd >= 0)
                        ep.bcastFds.push_back(fd);
                }
            }
            d.endpoints.push_back(ep);
        }
        // The endpoint lists its units, and each unit keeps its endpoint's index for replies and
        // GetUdpPort.
        d.endpoints[ei].units.push_back(ui);
        u.endpoint = ei;
    }
    if (result == VL_OK) {
        d.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (d.wakeFd < 0)
            result = VlErrno(errno);
    }
    // On any failure, Stop closes whatever was opened. running is still false, so no thread is
    // joined.
    if (result != VL_OK) {
        Stop();
        return result;
    }
    // The first probe comes one interval after Start. A negative interval is clamped here, and
    // Timers probes only when the interval is positive.
    for (SSimUnit& u : d.units)
        u.nextProbe = tSimClock::now() + std::chrono::milliseconds(std::max(u.cfg.aliveProbeMs, 0));
    d.stopRequested = false;
    d.running = true;
    // The loop reaches the implementation by reference. The calling thread records threadId right
    // after the thread is created.
    d.thread = std::thread([&d] { d.Loop(); });
    d.threadId = d.thread.get_id();
    return VL_OK;
}

// Queued calls still run before Loop returns. After the join, running is false, so later calls run
// inline. Units stay and endpoints are cleared, so a later Start rebuilds them.
void CUnitSim::Stop()
{
    CImpl& d = *m_pImpl;
    if (d.running) {
        {
            std::lock_guard<std::mutex> lock(d.callMutex);
            d.stopRequested = true;
        }
        d.Wake();
        d.thread.join();
        d.running = false;
    }
    for (std::size_t ui = 0; ui < d.units.size(); ++ui) {
        d.CloseAllConns(ui);
        d.CloseListener(d.units[ui]);
    }
    for (SSimEndpoint& ep : d.endpoints) {
        if (ep.fd >= 0)
            close(ep.fd);
        for (int fd : ep.bcastFds)
            close(fd);
    }
    d.endpoints.clear();
    if (d.wakeFd >= 0)
        close(d.wakeFd);
    d.wakeFd = -1;
}

std::size_t CUnitSim::GetUnitCount() const
{
    return m_pImpl->units.size();
}

// The index is checked against units.size() on the calling thread. The port is read on the loop
// thread.
uint16_t CUnitSim::GetTcpPort(std::size_t unit) const
{
    if (unit >= m_pImpl->units.size())
        return 0;
    uint16_t port = 0;
    m_pImpl->Call([&] { port = m_pImpl->units.at(unit).tcpPort; });
    return port;
}

// Gives 0 while the unit's endpoint index names no endpoint, as after Stop has cleared them.
uint16_t CUnitSim::GetUdpPort(std::size_t unit) const
{
    if (unit >= m_pImpl->units.size())
        return 0;
    uint16_t port = 0;
    m_pImpl->Call([&] {
        const SSimUnit& u = m_pImpl->units.at(unit);
        if (u.endpoint < m_pImpl->endpoints.size())
            port = m_pImpl->endpoints[u.endpoint].port;
    });
    return port;
}

// Returns the configured address text, read directly rather than through Call.
std::string CUnitSim::GetAddress(std::size_t unit) const
{
    if (unit >= m_pImpl->units.size())
        return std::string();
    return m_pImpl->units.at(unit).cfg.address;
}

std::string CUnitSim::GetDiscoveryReply(std::size_t unit) const
{
    if (unit >= m_pImpl->units.size())
        return std::string();
    std::string reply;
    m_pImpl->Call([&] { reply = m_pImpl->DiscoveryReply(m_pImpl->units.at(unit)); });
    return reply;
}

// A result of 0 is stored as 1. IgnoreWord adds the same kind of entry with result 1 and the last
// flag set.
void CUnitSim::RefuseWord(std::size_t unit, const std::string& word, int32_t result, int times, int after)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] {
        m_pImpl->units.at(unit).refusals.push_back({word, result == 0 ? 1 : result, times, after, false});
    });
}

void CUnitSim::IgnoreWord(std::size_t unit, const std::string& word, int times, int after)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] { m_pImpl->units.at(unit).refusals.push_back({word, 1, times, after, true}); });
}

void CUnitSim::ClearRefusals(std::size_t unit)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] { m_pImpl->units.at(unit).refusals.clear(); });
}

void CUnitSim::SetSilent(std::size_t unit, bool silent)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] { m_pImpl->units.at(unit).silent = silent; });
}

void CUnitSim::SetReading(std::size_t unit, bool reading)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] { m_pImpl->units.at(unit).reading = reading; });
}

void CUnitSim::SetAnswersDiscovery(std::size_t unit, bool on)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] { m_pImpl->units.at(unit).answerDiscovery = on; });
}

void CUnitSim::SetAnswersEcho(std::size_t unit, bool on)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] { m_pImpl->units.at(unit).answerEcho = on; });
}

void CUnitSim::DropConnections(std::size_t unit)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] {
        (void)m_pImpl->units.at(unit);
        m_pImpl->CloseAllConns(unit);
    });
}

// Turning acceptance off closes only the listener, and open connections stay. Turning it on
// reopens the listener unless a restart is running, because Timers reopens it when the restart
// ends. OpenListener's result is ignored.
void CUnitSim::SetAcceptConnections(std::size_t unit, bool accept)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] {
        SSimUnit& u = m_pImpl->units.at(unit);
        u.accepting = accept;
        if (!accept)
            m_pImpl->CloseListener(u);
        else if (u.listenFd < 0 && !u.restarting)
            m_pImpl->OpenListener(u);
    });
}

// BeginRestart does the work on the loop thread. Timers later ends the restart and reopens the
// listener.
void CUnitSim::Restart(std::size_t unit)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] {
        (void)m_pImpl->units.at(unit);
        m_pImpl->BeginRestart(unit);
    });
}

bool CUnitSim::IsRestarting(std::size_t unit) const
{
    if (unit >= m_pImpl->units.size())
        return false;
    bool restarting = false;
    m_pImpl->Call([&] { restarting = m_pImpl->units.at(unit).restarting; });
    return restarting;
}

// The parameters are tokenized once, stored, and sent with the '!' marker to every connection of
// the unit. SetValue stores the same way without sending.
void CUnitSim::ReportValue(std::size_t unit, const std::string& word, const std::string& params)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] {
        SSimUnit& u = m_pImpl->units.at(unit);
        const std::vector<std::string> tokens = UnitSimTokens(params);
        m_pImpl->StoreSet(u, word, tokens);
        m_pImpl->SendAll(u, UnitSimFormat('!', word, 0, tokens));
    });
}

void CUnitSim::SetValue(std::size_t unit, const std::string& word, const std::string& params)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] { m_pImpl->StoreSet(m_pImpl->units.at(unit), word, UnitSimTokens(params)); });
}

// The store is keyed by the query word without its first character ("?abc" looks up "abc") and
// then by keys. Values are joined with commas, so {"1","-20"} gives "1,-20". A word shorter than 2
// characters or a missing entry gives "".
std::string CUnitSim::GetValue(std::size_t unit, const std::string& queryWord, const std::string& keys) const
{
    if (unit >= m_pImpl->units.size())
        return std::string();
    std::string text;
    m_pImpl->Call([&] {
        const SSimUnit& u = m_pImpl->units.at(unit);
        if (queryWord.size() < 2)
            return;
        auto word = u.store.find(queryWord.substr(1));
        if (word == u.store.end())
            return;
        auto entry = word->second.find(keys);
        if (entry == word->second.end())
            return;
        for (std::size_t i = 0; i < entry->second.size(); ++i)
            text += (i ? "," : "") + entry->second[i];
    });
    return text;
}

void CUnitSim::SendRaw(std::size_t unit, const std::string& bytes)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] { m_pImpl->SendAll(m_pImpl->units.at(unit), bytes); });
}

// Sends "&aliverequest\r" to every connection at once. Unlike the timer's "?aliverequest\r", it
// leaves probeOutstanding and missedProbes alone.
void CUnitSim::ProbeClients(std::size_t unit)
{
    if (unit >= m_pImpl->units.size())
        return;
    SendRaw(unit, "&aliverequest\r");
}

uint32_t CUnitSim::GetMissedProbes(std::size_t unit) const
{
    if (unit >= m_pImpl->units.size())
        return 0;
    uint32_t n = 0;
    m_pImpl->Call([&] { n = m_pImpl->units.at(unit).missedProbes; });
    return n;
}

// With report, sdevid goes out with the unit id and the quoted name. For example, id 3 and name
// Stage give the tokens "3" and "'Stage'".
void CUnitSim::SetName(std::size_t unit, const std::string& name, bool report)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] {
        SSimUnit& u = m_pImpl->units.at(unit);
        u.cfg.name = name;
        if (report)
            m_pImpl->SendAll(
                u, UnitSimFormat('!', "sdevid", 0, {std::to_string(u.cfg.unitId), "'" + name + "'"}));
    });
}

void CUnitSim::SetUnitId(std::size_t unit, uint32_t unitId, bool report)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] {
        SSimUnit& u = m_pImpl->units.at(unit);
        u.cfg.unitId = unitId;
        if (report)
            m_pImpl->SendAll(
                u, UnitSimFormat('!', "sdevid", 0, {std::to_string(unitId), "'" + u.cfg.name + "'"}));
    });
}

// A slot past the table is ignored. The report uses card number slot + 2, so slot 0 is reported as
// card 2.
void CUnitSim::SetSlot(std::size_t unit, uint32_t slot, const SUnitSimSlot& content, bool report)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] {
        SSimUnit& u = m_pImpl->units.at(unit);
        if (slot >= u.modules.size())
            return;
        u.modules[slot] = content;
        if (report) {
            const int32_t card = static_cast<int32_t>(slot) + 2;
            m_pImpl->SendAll(u, UnitSimFormat('!', "ghwconf", 0, m_pImpl->HwConfParams(u, card)));
        }
    });
}

void CUnitSim::SetMeterLevel(std::size_t unit, uint32_t channel, float level, float secondLevel)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] { m_pImpl->units.at(unit).meterLevels[channel] = {level, secondLevel, level, 0}; });
}

// A negative period is stored as 0.
void CUnitSim::SetMeterRamp(std::size_t unit, uint32_t channel, float low, float high, int periodMs)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] {
        m_pImpl->units.at(unit).meterLevels[channel] = {low, low, high, std::max(periodMs, 0)};
    });
}

// Sends for every created, enabled stream at once, without moving their nextSend times.
void CUnitSim::SendMetersNow(std::size_t unit)
{
    if (unit >= m_pImpl->units.size())
        return;
    m_pImpl->Call([&] {
        SSimUnit& u = m_pImpl->units.at(unit);
        for (SSimStream& s : u.streams) {
            if (s.info.created && s.info.enabled)
                m_pImpl->SendMeters(u, s);
        }
    });
}

// Reads a copy under logMutex without the loop thread, so it answers even while the loop is busy.
std::vector<SUnitSimReceived> CUnitSim::GetReceived(std::size_t unit) const
{
    if (unit >= m_pImpl->units.size())
        return {};
    std::lock_guard<std::mutex> lock(m_pImpl->logMutex);
    return m_pImpl->logs.at(unit);
}

void CUnitSim::ClearReceived(std::size_t unit)
{
    if (unit >= m_pImpl->units.size())
        return;
    std::lock_guard<std::mutex> lock(m_pImpl->logMutex);
    m_pImpl->logs.at(unit).clear();
}

bool CUnitSim::WaitForReceived(std::size_t unit, const std::string& prefix, int timeoutMs) const
{
    if (unit >= m_pImpl->units.size())
        return false;
    std::unique_lock<std::mutex> lock(m_pImpl->logMutex);
    // The predicate is checked again on every Log and connection-count notification. It searches
    // the whole log, so a message received before the call also matches; ClearReceived first to
    // wait for a new one. An empty prefix matches any entry.
    return m_pImpl->logCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const SUnitSimReceived& r : m_pImpl->logs.at(unit)) {
            if (r.text.compare(0, prefix.size(), prefix) == 0)
                return true;
        }
        return false;
    });
}

std::size_t CUnitSim::GetConnectionCount(std::size_t unit) const
{
    if (unit >= m_pImpl->units.size())
        return 0;
    std::lock_guard<std::mutex> lock(m_pImpl->logMutex);
    return m_pImpl->connCounts.at(unit);
}

bool CUnitSim::WaitForConnectionCount(std::size_t unit, std::size_t count, int timeoutMs) const
{
    if (unit >= m_pImpl->units.size())
        return false;
    std::unique_lock<std::mutex> lock(m_pImpl->logMutex);
    // Woken by UpdateConnCount, and needs an exact match. Waiting for 0 succeeds only once every
    // connection has been removed in the sweep.
    return m_pImpl->logCv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return m_pImpl->connCounts.at(unit) == count; });
}

// Copies each stream's info on the loop thread, so the list is a snapshot.
std::vector<SUnitSimStream> CUnitSim::GetMeterStreams(std::size_t unit) const
{
    if (unit >= m_pImpl->units.size())
        return {};
    std::vector<SUnitSimStream> streams;
    m_pImpl->Call([&] {
        for (const SSimStream& s : m_pImpl->units.at(unit).streams)
            streams.push_back(s.info);
    });
    return streams;
}

uint32_t CUnitSim::GetIdentifyCount(std::size_t unit) const
{
    if (unit >= m_pImpl->units.size())
        return 0;
    uint32_t n = 0;
    m_pImpl->Call([&] { n = m_pImpl->units.at(unit).identifyCount; });
    return n;
}

uint32_t CUnitSim::GetProgrammedLines(std::size_t unit) const
{
    if (unit >= m_pImpl->units.size())
        return 0;
    uint32_t n = 0;
    m_pImpl->Call([&] { n = m_pImpl->units.at(unit).programmedLines; });
    return n;
}

std::string CUnitSim::GetName(std::size_t unit) const
{
    if (unit >= m_pImpl->units.size())
        return std::string();
    std::string name;
    m_pImpl->Call([&] { name = m_pImpl->units.at(unit).cfg.name; });
    return name;
}

uint32_t CUnitSim::GetUnitId(std::size_t unit) const
{
    if (unit >= m_pImpl->units.size())
        return 0;
    uint32_t id = 0;
    m_pImpl->Call([&] { id = m_pImpl->units.at(unit).cfg.unitId; });
    return id;
}

// The callback runs on the loop thread for every message Log records, TCP and UDP alike, before
// logMutex is taken.
void CUnitSim::SetTrace(std::function<void(std::size_t, const SUnitSimReceived&)> trace)
{
    m_pImpl->trace = std::move(trace);
}
