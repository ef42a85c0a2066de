// Cost of loading a large profile: N output sets of 2048 unit channels each (the reader's limit
// for a set), every element with its "Element Level" line, as the loader reads them from a file.
// Each row of the monitor processing is placed and each parameter line looked up once, so the
// time should grow with the file, not with its square.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/profile/model/CProfileManager.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeVlInvent.h"

namespace {

constexpr uint32_t kElems = 2048;

std::filesystem::path WriteProfile(uint32_t sets)
{
    std::string text = "program_name=Velmar\nprogram_ver=5.8.1.6\nfile_ver=1.2\n";
    text += "num_groups=" + std::to_string(sets) + "\n";
    for (uint32_t s = 0; s < sets; ++s) {
        const uint32_t id = 100 + s;
        text += "group_desc=" + std::to_string(id) + ",2,128,0,0,0,0," + std::to_string(kElems) + "\n";
        text += "group_name=Set " + std::to_string(s) + "\n";
        for (uint32_t e = 0; e < kElems; ++e)
            text += "elem_desc=" + std::to_string(e + 1) + ",1,0\n";
    }
    for (uint32_t s = 0; s < sets; ++s)
        for (uint32_t e = 0; e < kElems; ++e)
            text += "mon_cntl_param=" + std::to_string(kPidMonElementLevel) + "," +
                    std::to_string(((100 + s) << 16) | e) + ",-3.000000\n";
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("bench-load-" + std::to_string(::getpid()) + "-" + std::to_string(sets) + ".vlprof");
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void BM_LoadLargeProfile(benchmark::State& state)
{
    const uint32_t sets = static_cast<uint32_t>(state.range(0));
    const std::filesystem::path path = WriteProfile(sets);
    CFakeVlInvent invent;
    CProfileManager prof(
        &invent, &invent, [] {}, [](bool) {});
    tVlResult result = VL_OK;
    for (auto _ : state) {
        state.PauseTiming();
        prof.CloseProfile(false);
        state.ResumeTiming();
        result = prof.LoadProfile(
            path.c_str(), [](tProfileStatusFn) {}, false);
    }
    uint32_t groups = 0;
    prof.GetGroups()->GetGroupList(&groups);
    if (result != VL_OK || groups != sets + 1)
        state.SkipWithError("the profile did not load whole");
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.counters["rows"] = static_cast<double>(prof.GetProfParams(0)->GetNumberParams());
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadLargeProfile)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(1);

// Refusing a file far larger than its head declares (one set, then zeros up to N MiB): the cost
// is that of the head, whatever the size, and the profile loaded before stays.
void BM_RefuseFileAboveItsHead(benchmark::State& state)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("bench-refuse-" + std::to_string(::getpid()) + "-" + std::to_string(state.range(0)) + ".vlprof");
    std::ofstream(path, std::ios::binary) << "program_name=Velmar\nfile_ver=1.2\nnum_groups=1\n"
                                             "group_desc=100,2,32,0,0,0,0,0\ngroup_name=Set\n"
                                             "mon_cntl_param=50462736,0,-10.000000\n";
    std::filesystem::resize_file(path, static_cast<uintmax_t>(state.range(0)) << 20);
    CFakeVlInvent invent;
    CProfileManager prof(
        &invent, &invent, [] {}, [](bool) {});
    SProfileLoadReport report;
    tVlResult result = VL_OK;
    for (auto _ : state)
        result = prof.LoadProfile(
            path.c_str(), [](tProfileStatusFn) {}, false, &report);
    if (result != VL_E_FAIL || report.refusal != SProfileLoadReport::LOAD_ABOVE_HEAD)
        state.SkipWithError("the file was not refused by its head");
    state.counters["MiB"] = static_cast<double>(state.range(0));
    std::filesystem::remove(path);
}
BENCHMARK(BM_RefuseFileAboveItsHead)->Arg(100)->Arg(1200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
