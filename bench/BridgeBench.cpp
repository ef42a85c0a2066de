// Confirmed Thunderbolt streams back to back on a lossless link: bytes per second from one
// side's writes to the other side's callback, with every package built, acknowledged and
// checked against the ring.
//
// OneCore: both resend buffers on one queue, the link a pair of in-memory queues pumped in
// turn, so the figure is the protocol's own cost per byte. Queues: the two streams as the
// service runs them, each on its own queue, the writer of one posting to the other.
#include <benchmark/benchmark.h>

#include <atomic>
#include <deque>
#include <thread>
#include <vector>

#include "bridge/stream/BBSConfirmedPackageStream.h"
#include "platform/log/VlSysLog.h"

namespace {

constexpr size_t kBytesPerRound = 1 << 20;

class CQuietLog : public IVlLogSink {
public:
    void LogLine(eVlLogLevel, const std::string&) override {}
};

void BM_ConfirmedPair_OneCore(benchmark::State& state)
{
    const size_t nWrite = static_cast<size_t>(state.range(0));
    CQuietLog quiet;
    IVlLogSink* pPrevious = SetVlLogSink(&quiet);
    CSerialQueue queue("bench");
    std::deque<SDataPackage> qToB, qToA;
    size_t nReceived = 0;
    std::shared_ptr<BBSResendBuffer> pA, pB;
    queue.RunSync([&] {
        pA = BBSResendBuffer::Create([](const uint8_t*, size_t) {},
                                     [&](const SDataPackage& pkg) { qToB.push_back(pkg); }, queue);
        pB = BBSResendBuffer::Create([&](const uint8_t*, size_t n) { nReceived += n; },
                                     [&](const SDataPackage& pkg) { qToA.push_back(pkg); }, queue);
        qToA.clear();
        qToB.clear();
    });
    const std::vector<uint8_t> vData(nWrite, 0x3C);
    for (auto _ : state) {
        queue.RunSync([&] {
            for (size_t nSent = 0; nSent < kBytesPerRound; nSent += nWrite) {
                pA->transmitPayload(vData.data(), vData.size());
                while (!qToB.empty() || !qToA.empty()) {
                    if (!qToB.empty()) {
                        pB->receiveRawPackageData(qToB.front());
                        qToB.pop_front();
                    }
                    if (!qToA.empty()) {
                        pA->receiveRawPackageData(qToA.front());
                        qToA.pop_front();
                    }
                }
            }
        });
    }
    const size_t nPerRound = (kBytesPerRound + nWrite - 1) / nWrite * nWrite;
    if (nReceived != nPerRound * state.iterations())
        state.SkipWithError("bytes lost");
    state.SetBytesProcessed(static_cast<int64_t>(nReceived));
    queue.RunSync([&] {
        pA.reset();
        pB.reset();
    });
    SetVlLogSink(pPrevious);
}
BENCHMARK(BM_ConfirmedPair_OneCore)->Arg(512)->Arg(2032)->Arg(8192)->UseRealTime();

void BM_ConfirmedPair_Queues(benchmark::State& state)
{
    const size_t nWrite = static_cast<size_t>(state.range(0));
    CQuietLog quiet;
    IVlLogSink* pPrevious = SetVlLogSink(&quiet);
    std::atomic<size_t> nReceived{0};
    BBSConfirmedPackageStream* pToA = nullptr;
    BBSConfirmedPackageStream* pToB = nullptr;
    BBSConfirmedPackageStream a([](const uint8_t*, size_t) {},
                                [&](const SDataPackage& pkg) { pToB->receiveRawPackageData(pkg); });
    BBSConfirmedPackageStream b([&](const uint8_t*, size_t n) { nReceived += n; },
                                [&](const SDataPackage& pkg) { pToA->receiveRawPackageData(pkg); });
    pToA = &a;
    pToB = &b;
    // Open one side after the other: each opening pair reaches the far side before it opens.
    a.open();
    a.Queue().RunSync([] {});
    b.open();
    b.Queue().RunSync([] {});
    const std::vector<uint8_t> vData(nWrite, 0x3C);
    size_t nExpected = 0;
    for (auto _ : state) {
        for (size_t nSent = 0; nSent < kBytesPerRound; nSent += nWrite)
            a.sendRawPackageWithPayload(vData.data(), vData.size());
        nExpected += (kBytesPerRound + nWrite - 1) / nWrite * nWrite;
        while (nReceived.load() < nExpected)
            std::this_thread::yield();
    }
    state.SetBytesProcessed(static_cast<int64_t>(nReceived.load()));
    a.close();
    b.close();
    a.Queue().RunSync([] {});
    b.Queue().RunSync([] {});
    SetVlLogSink(pPrevious);
}
BENCHMARK(BM_ConfirmedPair_Queues)->Arg(2032)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
