// A drag's moves to the unit over the connection the application opens (CTessaSocket::Connect)
// to the unit emulator: the moves are "scmd" sets with no reply, one every few milliseconds as
// mouse moves come, so each is written while the unit has not yet acknowledged the one before
// (a unit that also answers questions on the connection acknowledges late). The time is the mean time from
// a move's write to its arrival at the unit (manual time); latest_ms is the slowest move.
// Arg 0 switches Nagle's algorithm back on, to show what the connection option saves.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/core/net/CTessaSocket.h"
#include "tests/peers/unitsim/CUnitSim.h"

namespace {

using tClock = std::chrono::steady_clock;

constexpr int kMoves = 12;
constexpr auto kMoveGap = std::chrono::milliseconds(8);

struct SArrivals {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<tClock::time_point> v;
};

// Sends a question and reads the unit's answer up to its CR (bounded by a second).
bool AskAndRead(int fd)
{
    const char acAsk[] = "?gdevid\r";
    if (send(fd, acAsk, sizeof(acAsk) - 1, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof(acAsk) - 1))
        return false;
    const auto tEnd = tClock::now() + std::chrono::seconds(1);
    char c = 0;
    while (tClock::now() < tEnd) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) == 1 && recv(fd, &c, 1, 0) == 1 && c == '\r')
            return true;
    }
    return false;
}

void BM_DragMovesToUnit(benchmark::State& state)
{
    SArrivals arrivals;
    CUnitSim sim;
    SUnitSimConfig config;
    config.udpPort = 0;
    config.tcpPort = 0;
    config.meterIntervalMs = 0;
    sim.AddUnit(config);
    sim.SetTrace([&arrivals](std::size_t, const SUnitSimReceived& r) {
        if (r.udp || r.text.rfind("%scmd", 0) != 0)
            return;
        std::lock_guard<std::mutex> lock(arrivals.mutex);
        arrivals.v.push_back(tClock::now());
        arrivals.arrived.notify_all();
    });
    if (sim.Start() != 0) {
        state.SkipWithError("the emulator did not start");
        return;
    }
    int fd = -1;
    std::wstring local;
    if (CTessaSocket::Connect(L"127.0.0.1", sim.GetTcpPort(0), 10.0, -1, &fd, &local) != 0) {
        state.SkipWithError("no connection to the emulator");
        return;
    }
    if (state.range(0) == 0) {
        const int zero = 0;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &zero, sizeof(zero));
    }
    double dLatest = 0;
    int nMove = 0;
    for (auto _ : state) {
        std::vector<tClock::time_point> vSent;
        {
            std::lock_guard<std::mutex> lock(arrivals.mutex);
            arrivals.v.clear();
        }
        for (int i = 0; i < kMoves; ++i) {
            // The connection carries the unit's answers as well (status polls, reports): a
            // question answered now and then keeps the unit acknowledging late, as it does in
            // a session.
            if (i % 4 == 0 && !AskAndRead(fd)) {
                state.SkipWithError("the unit did not answer");
                break;
            }
            const std::string s = "%scmd,c,0," + std::to_string(10000 + (nMove++ % 200)) + "\r";
            vSent.push_back(tClock::now());
            if (send(fd, s.data(), s.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(s.size())) {
                state.SkipWithError("send failed");
                break;
            }
            std::this_thread::sleep_for(kMoveGap);
        }
        std::unique_lock<std::mutex> lock(arrivals.mutex);
        if (!arrivals.arrived.wait_for(lock, std::chrono::seconds(5),
                                       [&] { return arrivals.v.size() >= vSent.size(); })) {
            state.SkipWithError("moves did not all reach the unit");
            break;
        }
        double dSum = 0;
        for (size_t i = 0; i < vSent.size(); ++i) {
            const double d = std::chrono::duration<double>(arrivals.v[i] - vSent[i]).count();
            dSum += d;
            dLatest = std::max(dLatest, d);
        }
        state.SetIterationTime(dSum / static_cast<double>(vSent.size()));
    }
    close(fd);
    sim.Stop();
    state.counters["latest_ms"] = dLatest * 1000;
    state.counters["moves"] = kMoves;
}
BENCHMARK(BM_DragMovesToUnit)->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
