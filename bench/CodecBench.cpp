// Per-message cost of the text-protocol codec on the messages a unit sends most: gain reports,
// list replies, and the set commands the application sends.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "unit/codec/TRIProtIF.h"

namespace {

// Decodes the same wire text over and over. RxMsg writes NULs into the buffer, so each round
// restores the few bytes it changed from a pristine copy first.
void DecodeLoop(benchmark::State& state, const std::string& wire)
{
    CTRIProtIF codec;
    std::vector<char> pristine(wire.begin(), wire.end());
    std::vector<char> buf = pristine;
    tsROBMsg msg;
    // Zeroed once, so fields the decoder never writes hold zero rather than stack garbage.
    std::memset(&msg, 0, sizeof msg);
    for (auto _ : state) {
        // Copies the whole message back each round, so every decode starts from the same bytes.
        std::memcpy(buf.data(), pristine.data(), pristine.size());
        // Reset before each decode so the result read afterwards comes from this round.
        msg.SetResult(-1);
        const int n = codec.RxMsg(buf.data(), static_cast<int>(buf.size()), msg);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(msg);
    }
    state.SetItemsProcessed(state.iterations());
    // One item per decode; the gain report, for example, adds 23 bytes per round.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(wire.size()));
}

void BM_DecodeGainReport(benchmark::State& state)
{
    DecodeLoop(state, ":ggain,0,0,3,-6.50,1,0\r");
}
BENCHMARK(BM_DecodeGainReport);

void BM_DecodeAliveRequest(benchmark::State& state)
{
    DecodeLoop(state, "?aliverequest\r");
}
BENCHMARK(BM_DecodeAliveRequest);

void BM_DecodeDeviceId(benchmark::State& state)
{
    DecodeLoop(state, ":gdevid,0,5,'Studio A'\r");
}
BENCHMARK(BM_DecodeDeviceId);

std::string CrossList(int n)
{
    // For n = 3 this builds ":lcross,0,1,3,0,7,14\r": the count, then n values stepping by 7.
    std::string s = ":lcross,0,1," + std::to_string(n);
    for (int i = 0; i < n; ++i)
        s += "," + std::to_string(i * 7 % 4096);
    return s + "\r";
}

void BM_DecodeCrossList32(benchmark::State& state)
{
    DecodeLoop(state, CrossList(32));
}
BENCHMARK(BM_DecodeCrossList32);

void BM_DecodeCrossList128(benchmark::State& state)
{
    DecodeLoop(state, CrossList(128));
}
BENCHMARK(BM_DecodeCrossList128);

// A stream of mixed messages in one buffer, drained the way the adapter does.
void BM_DecodeStream(benchmark::State& state)
{
    // Six messages per copy; 64 copies make 384 messages to drain each round.
    const std::string one =
        ":ggain,0,0,3,-6.50,1,0\r!gmaster,0,1\r:gdevid,0,5,'Studio A'\r"
        ":sprog,0,1\r:gppmid,0,7\r?aliverequest\r";
    std::string wire;
    for (int i = 0; i < 64; ++i)
        wire += one;
    CTRIProtIF codec;
    std::vector<char> buf(wire.size());
    tsROBMsg msg;
    std::memset(&msg, 0, sizeof msg);
    int64_t messages = 0;
    for (auto _ : state) {
        // The whole stream is restored each round, because decoding writes into the buffer.
        std::memcpy(buf.data(), wire.data(), wire.size());
        char* p = buf.data();
        int left = static_cast<int>(buf.size());
        for (;;) {
            msg.SetResult(-1);
            const int n = codec.RxMsg(p, left, msg);
            // The drain treats a non-zero return as the bytes consumed and moves past them. A zero
            // return ends the round.
            if (n == 0)
                break;
            benchmark::DoNotOptimize(msg);
            p += n;
            left -= n;
            ++messages;
        }
    }
    // Counts the messages actually decoded over all rounds, not the iterations.
    state.SetItemsProcessed(messages);
}
BENCHMARK(BM_DecodeStream);

void EncodeLoop(benchmark::State& state, const tsROBMsg& msg)
{
    CTRIProtIF codec;
    char buf[512];
    for (auto _ : state) {
        // Gets the buffer's size, so the codec knows it has 512 bytes to write into.
        const int n = codec.TxMsg(msg, buf, sizeof buf);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buf);
    }
    state.SetItemsProcessed(state.iterations());
}

tsROBMsg Record(uint16_t tag, uint8_t action)
{
    tsROBMsg msg;
    // Clears the whole record, so only the tag, the action and the fields each benchmark sets
    // differ from zero.
    std::memset(&msg, 0, sizeof msg);
    msg.tag = tag;
    msg.action = action;
    return msg;
}

void BM_EncodeGainSet(benchmark::State& state)
{
    tsROBMsg msg = Record(TRI_SGAIN, 0x00);
    msg.SetI(14, 1);
    msg.SetI(18, 1);
    tsDec d;
    d.sign = 1;
    d.integer = 3;
    d.hundredths = 46;
    msg.SetD(22, d);
    EncodeLoop(state, msg);
}
BENCHMARK(BM_EncodeGainSet);

void BM_EncodeLabelSet(benchmark::State& state)
{
    tsROBMsg msg = Record(TRI_SLABEL, 0x00);
    msg.SetI(14, 2);
    msg.SetI(18, 17);
    msg.SetS(22, 17, "Drum Overhead L");
    EncodeLoop(state, msg);
}
BENCHMARK(BM_EncodeLabelSet);

void BM_EncodeListQuery(benchmark::State& state)
{
    tsROBMsg msg = Record(TRI_LCROSS, 0x10);
    msg.SetI(14, 1);
    msg.SetI(18, 128);
    EncodeLoop(state, msg);
}
BENCHMARK(BM_EncodeListQuery);

}  // namespace

BENCHMARK_MAIN();
