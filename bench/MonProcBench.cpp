// Cost of the monitor processing: a "Speaker Level" change of a 7.1 monitor summing eight stereo
// sources, every one of sixteen such monitors recomputed and written (UpdateMonitor with bus 0),
// and a "Delay Time" change of a 7.1 monitor whose speakers run through equaliser channels with
// a low pass (bass management) and two bands each. The main unit is the recording fake, so unit
// costs are a lookup and a compare.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/profile/model/CProfileManager.h"
#include "app/profile/processing/CMonProcProf.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeMainUnit.h"
#include "tests/support/CFakeVlInvent.h"

namespace {

// Builds a profile of the given number of monitors, each with eight stereo input sets summed into
// a sources group and one output set inside a monitor group, then connects a recording fake main
// unit as the main unit and enables monitor 0.
class CBenchProfile {
public:
    explicit CBenchProfile(uint32_t monitors, bool bands = false)
    {
        m_pProf = std::make_unique<CProfileManager>(
            &m_Invent, &m_Invent, [] {}, [](bool) {});
        IVlGroups& g = *m_pProf->GetGroups();
        for (uint32_t n = 0; n < monitors; ++n) {
            std::vector<uint32_t> sources;
            for (uint32_t s = 0; s < 8; ++s)
                sources.push_back(Set(GROUP_TYPE_INPUT_SET, FORMAT_STEREO, 1 + n * 16 + s * 2));
            // Output ports start at 257 + n * 8, e.g. monitor 2 starts at port 273.
            const uint32_t spk = Set(GROUP_TYPE_OUTPUT_SET, 96, 257 + n * 8);  // 7.1
            // Both containers take n as their group number, which lets
            // GetGroupByNum(GROUP_TYPE_MONITOR, n) find the monitor later.
            const uint32_t src = Container(GROUP_TYPE_SOURCES, GROUP_MODE_SUMMED, n, sources);
            Container(GROUP_TYPE_MONITOR, GROUP_MODE_MONITOR, n, {spk});
            GROUP_DEF* pSrc = g.GetGroup(src, nullptr);
            // Each element of the summed sources group has its ELEM_PAR_ACTIVE parameter set to 1
            // through the monitor processing; the pSrc check ends the loop if the lookup returned
            // null.
            for (uint32_t e = 0; pSrc && e < pSrc->numElems; ++e)
                Mon().SetParam(pSrc->elems[e].aParIdx[ELEM_PAR_ACTIVE], 1.0f, nullptr, 0, false, false, 0,
                               false, false);
        }
        MAIN_UNIT_SPEC spec;
        spec.ports = 512;
        if (bands) {
            // A SABA's equaliser channels and biquad slots of the main matrix.
            for (uint32_t d = 2048; d < 2176; ++d)
                spec.destTypes.push_back({d, 55});
            // Two destination ranges receive types: 128 destinations from 2048 and 1024
            // destinations from 3072.
            for (uint32_t d = 3072; d < 4096; ++d)
                spec.destTypes.push_back({d, 57});
            for (uint32_t n = 0; n < monitors; ++n) {
                // Finds monitor n by number, takes its first element, which is the output set
                // added above, and opens that set.
                GROUP_DEF* pMon = g.GetGroup(
                    g.GetGroupByNum(GROUP_TYPE_MONITOR, static_cast<int32_t>(n))->elems[0].ref, nullptr);
                for (uint32_t e = 0; pMon && e < pMon->numElems; ++e) {
                    // Each speaker element gets three crosspoint entries, one with 0 and two with
                    // -1.
                    g.AddXpoint(pMon->grID, e, 0);
                    g.AddXpoint(pMon->grID, e, -1);
                    g.AddXpoint(pMon->grID, e, -1);
                }
            }
        }
        // The unit is created only after every group exists, and SetMainUnit runs only once the
        // unit is registered in the inventory under spec.serial.
        m_pUnit = std::make_unique<CFakeMainUnit>(spec);
        m_Invent.AddConnectedUnit(spec.serial, spec.type, 1, VL_STATUS_READY, m_pUnit.get());
        std::wstring key = spec.serial;
        g.SetMainUnit(key, false, 0);
        m_pProf->EnableMonitor(0, true, false);
    }
    CMonProcProf& Mon() { return *m_pProf->GetMonProc(); }
    CFakeMainUnit& Unit() { return *m_pUnit; }

private:
    // Adds a group and reads back the element count AddGroup created for this type and format,
    // then points element i at channel firstPort + i; returns the new group id.
    uint32_t Set(uint32_t type, uint32_t fmt, uint32_t firstPort)
    {
        IVlGroups& g = *m_pProf->GetGroups();
        const uint32_t id = g.AddGroup(L"set", type, fmt, 0, GROUP_MODE_NONE, -1, false);
        const uint32_t n = g.GetGroup(id, nullptr)->numElems;
        for (uint32_t i = 0; i < n; ++i) {
            GROUP_ELEM el;
            el.kind = ELEM_KIND_CHANNEL;
            el.ref = firstPort + i;
            g.SetElement(id, static_cast<int32_t>(i), &el, false);
        }
        return id;
    }
    // Adds a group with the given mode and number and appends one group-reference element for each
    // id in refs, in order.
    uint32_t Container(uint32_t type, uint32_t mode, uint32_t num, const std::vector<uint32_t>& refs)
    {
        IVlGroups& g = *m_pProf->GetGroups();
        const uint32_t id = g.AddGroup(L"c", type, 0, 0, mode, static_cast<int32_t>(num), false);
        for (uint32_t ref : refs) {
            GROUP_ELEM el;
            el.kind = ELEM_KIND_GROUP;
            el.ref = ref;
            g.AddElement(id, &el, false);
        }
        return id;
    }

    // Members are destroyed in reverse order, so m_pProf goes first, before the unit and the
    // inventory it was given pointers to.
    CFakeVlInvent m_Invent;
    std::unique_ptr<CFakeMainUnit> m_pUnit;
    std::unique_ptr<CProfileManager> m_pProf;
};

void BM_SpeakerLevel71(benchmark::State& state)
{
    CBenchProfile prof(1);
    uint32_t index = 0;
    prof.Mon().GetParamIndex(kPidMonSpeakerLevel, 0, &index);
    float level = -10.0f;
    size_t writes = prof.Unit().m_vSetCalls.size();
    for (auto _ : state) {
        // Alternating between -10 and -11 makes every call set a value different from the previous
        // one.
        level = level == -10.0f ? -11.0f : -10.0f;
        benchmark::DoNotOptimize(
            prof.Mon().SetParam(index, level, nullptr, 0, false, false, 0, false, false));
        // The recording grows without end otherwise.
        state.PauseTiming();
        // Counting and clearing happen outside the timed region, so the counter reports the writes
        // of the last iteration only.
        writes = prof.Unit().m_vSetCalls.size();
        prof.Unit().m_vSetCalls.clear();
        state.ResumeTiming();
    }
    state.counters["unit_writes"] = static_cast<double>(writes);
}
BENCHMARK(BM_SpeakerLevel71)->Unit(benchmark::kMicrosecond);

void BM_UpdateAllSixteen(benchmark::State& state)
{
    CBenchProfile prof(16);
    size_t writes = 0;
    for (auto _ : state) {
        // Every one of the sixteen monitors is recomputed through bus 0 on each iteration; the
        // recording is emptied after each pass, as in the other benchmarks.
        benchmark::DoNotOptimize(prof.Mon().UpdateMonitor(0, 0, false, 7));
        state.PauseTiming();
        writes = prof.Unit().m_vSetCalls.size();
        prof.Unit().m_vSetCalls.clear();
        state.ResumeTiming();
    }
    state.counters["unit_writes"] = static_cast<double>(writes);
}
BENCHMARK(BM_UpdateAllSixteen)->Unit(benchmark::kMillisecond);

void BM_DelayTime71Bands(benchmark::State& state)
{
    CBenchProfile prof(1, true);
    uint32_t index = 0;
    prof.Mon().GetParamIndex(kPidMonDelayTime, 0, &index);
    float delay = 1.0f;
    size_t writes = 0;
    for (auto _ : state) {
        // The delay alternates between 1 and 2, so each call changes the value.
        delay = delay == 1.0f ? 2.0f : 1.0f;
        benchmark::DoNotOptimize(
            prof.Mon().SetParam(index, delay, nullptr, 0, false, false, 0, false, false));
        state.PauseTiming();
        writes = prof.Unit().m_vSetCalls.size();
        prof.Unit().m_vSetCalls.clear();
        state.ResumeTiming();
    }
    state.counters["unit_writes"] = static_cast<double>(writes);
    uint32_t biquads = 0;
    // After the loop, CountEqUsage writes the biquad count into biquads; the other output is not
    // requested.
    prof.Mon().CountEqUsage(16, nullptr, &biquads);
    state.counters["biquads"] = static_cast<double>(biquads);
}
BENCHMARK(BM_DelayTime71Bands)->Unit(benchmark::kMicrosecond);

}  // namespace

// Uses Google Benchmark's own main; no QApplication is created for this program.
BENCHMARK_MAIN();
