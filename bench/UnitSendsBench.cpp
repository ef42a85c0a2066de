// Cost of one accepted parameter change from CVlParams::SetParam to the bytes handed to the
// transport's send function, per change.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/CountingIpCom.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "shared/VlUnit.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/KALOAdapt.h"
#include "unit/object/VlParams.h"

namespace {

// One adapter is built over the counting transport and the quiet link, and the facade wraps it.
// Everything SetParam sends lands in ipCom's counters.
struct SBenchUnit {
    CManualMainLoop loop;  // the coalescing timers need a main loop; time stands still
    CCountingIpCom ipCom;
    CQuietLink link;
    CVlParams facade{nullptr};
    std::unique_ptr<CKALOAdapt> unit;

    SBenchUnit()
    {
        unit = std::make_unique<CKALOAdapt>(L"KALO", &ipCom, &facade, &link);
        unit->Initialize();
        unit->SetLinkStateQuiet(7);
        unit->SetValue(unit->IndexOf(kPidGainSumFeature, 0), 1.0f);  // the gain feature
        // The facade is pointed at the adapter only after the table is initialised and the gain
        // feature is set.
        facade.SetAdapter(unit.get(), unit.get());
    }
    // The entry is marked present, and its index is returned so the caller can both fill it and
    // set it.
    uint32_t Present(uint32_t id, uint32_t channel)
    {
        const uint32_t index = unit->IndexOf(id, channel);
        unit->SetPresent(index, true);
        return index;
    }
    // The transport totals also include anything sent before the timed loop. An example is the
    // priming set in the one-fader case, which is spread over the iterations here.
    void Report(benchmark::State& state)
    {
        state.counters["bytes/change"] =
            benchmark::Counter(static_cast<double>(ipCom.m_nBytes) / static_cast<double>(state.iterations()));
        state.counters["msgs/change"] = benchmark::Counter(static_cast<double>(ipCom.m_nMessages) /
                                                           static_cast<double>(state.iterations()));
    }
};

// One fader: "scmd" now, its key already queued.
void BM_InputGainOneFader(benchmark::State& state)
{
    SBenchUnit b;
    const uint32_t index = b.Present(kPidInputGain, 0);
    b.Present(kPidInputMute, 0);
    b.Present(kPidInputPhase, 0);
    float value = -10.0f;
    // This first set, with its last flag true, runs outside the timing. The timed sets that follow
    // pass false.
    if (b.facade.SetParam(index, value, nullptr, 0, false, false, 0, false, true) != PR_DONE)
        state.SkipWithError("the unit refuses the gain");
    for (auto _ : state) {
        // Alternating between two values means every set is a real change.
        value = value == -10.0f ? -11.0f : -10.0f;
        benchmark::DoNotOptimize(b.facade.SetParam(index, value, nullptr, 0, false, false, 0, false, false));
    }
    b.Report(state);
}
BENCHMARK(BM_InputGainOneFader);

// Many faders at once: every change scans a queue of range(0) keys.
void BM_InputGainManyFaders(benchmark::State& state)
{
    SBenchUnit b;
    const uint32_t faders = static_cast<uint32_t>(state.range(0));
    std::unique_ptr<uint32_t[]> index(new uint32_t[faders]);
    for (uint32_t ch = 0; ch < faders; ++ch)
        index[ch] = b.Present(kPidInputGain, ch);
    uint32_t ch = 0;
    float value = -10.0f;
    for (auto _ : state) {
        // The channel cycles over all faders, and the value flips once per full pass. For 64
        // faders, channel 0 is first visited on iteration 64, already with -11. As a result, every
        // visit to a fader carries a value different from its last one.
        if (++ch == faders) {
            ch = 0;
            value = value == -10.0f ? -11.0f : -10.0f;
        }
        benchmark::DoNotOptimize(
            b.facade.SetParam(index[ch], value, nullptr, 0, false, false, 0, false, false));
    }
    b.Report(state);
}
BENCHMARK(BM_InputGainManyFaders)->Arg(64)->Arg(1024)->Arg(2048);

// A plain set word.
void BM_CrossPoint(benchmark::State& state)
{
    SBenchUnit b;
    const uint32_t index = b.Present(kPidCrossPoint, 5);
    float value = 1.0f;
    for (auto _ : state) {
        value = value == 1.0f ? 2.0f : 1.0f;
        benchmark::DoNotOptimize(b.facade.SetParam(index, value, nullptr, 0, false, false, 0, false, false));
    }
    b.Report(state);
}
BENCHMARK(BM_CrossPoint);

// An equaliser band: two designs and coefficient texts, "scbiquad" now.
void BM_EqBandGain(benchmark::State& state)
{
    SBenchUnit b;
    // The same channel number, 2 × 1024 + 3 = 2051, addresses every equaliser entry of this band.
    const uint32_t n = 2 * 1024 + 3;
    // The sample rate, type, frequency and Q are filled in before the gain is set, so a gain
    // change finds the band's other values in place.
    b.unit->SetValue(b.unit->IndexOf(kPidActSampleRate, 0), 1.0f);
    b.unit->SetValue(b.Present(kPidEqType, n), 8.0f);
    b.unit->SetValue(b.Present(kPidEqFrequency, n), 1000.0f);
    b.unit->SetValue(b.Present(kPidEqQ, n), 1.0f);
    b.Present(kPidEqStat, n);
    const uint32_t index = b.Present(kPidEqGain, n);
    float value = 3.0f;
    for (auto _ : state) {
        // The gain alternates between 3 and 4, so each set is a change.
        value = value == 3.0f ? 4.0f : 3.0f;
        benchmark::DoNotOptimize(b.facade.SetParam(index, value, nullptr, 0, false, false, 0, false, false));
    }
    b.Report(state);
}
BENCHMARK(BM_EqBandGain);

}  // namespace

BENCHMARK_MAIN();
