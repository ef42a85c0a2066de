// Cost of the UTF-8 <-> UTF-16 conversions per kilobyte of UTF-8 text. Unit names, discovery
// replies and profile lines pass through these on every load and every reply.
#include <benchmark/benchmark.h>

#include <string>

#include "shared/CConversions.h"

namespace {

// 1024 bytes of UTF-8 built from a repeated sample.
std::string Kilobyte(const std::string& sample)
{
    std::string text;
    while (text.size() + sample.size() <= 1024)
        text += sample;
    text.append(1024 - text.size(), 'x');
    return text;
}

const std::string kAscii = "Studio A KALO 123456 ";
const std::string kLatin =
    "Gr\xC3\xBC\xC3\x9F"
    "e \xC3\xA9t\xC3\xA9 ";
const std::string kMixed = "Mix \xE2\x82\xAC \xE6\x97\xA5 \xF0\x9F\x8E\xB5 ";
const std::string kBroken = "ok \xC0\x80 \xED\xA0\x80 \xF0\x9F ";

// Time per kilobyte appears as the inverted "KiB" rate.
void PerKilobyte(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
    state.counters["KiB"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Utf8ToUtf16(benchmark::State& state, const std::string& sample)
{
    const std::string text = Kilobyte(sample);
    for (auto _ : state)
        benchmark::DoNotOptimize(CConversions::String2WString(text));
    PerKilobyte(state);
}

void BM_Utf16ToUtf8(benchmark::State& state, const std::string& sample)
{
    const std::wstring units = CConversions::String2WString(Kilobyte(sample));
    for (auto _ : state)
        benchmark::DoNotOptimize(CConversions::WString2String(units));
    PerKilobyte(state);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Utf8ToUtf16, ascii, kAscii);
BENCHMARK_CAPTURE(BM_Utf8ToUtf16, latin, kLatin);
BENCHMARK_CAPTURE(BM_Utf8ToUtf16, mixed_non_bmp, kMixed);
BENCHMARK_CAPTURE(BM_Utf8ToUtf16, ill_formed, kBroken);
BENCHMARK_CAPTURE(BM_Utf16ToUtf8, ascii, kAscii);
BENCHMARK_CAPTURE(BM_Utf16ToUtf8, latin, kLatin);
BENCHMARK_CAPTURE(BM_Utf16ToUtf8, mixed_non_bmp, kMixed);

BENCHMARK_MAIN();
