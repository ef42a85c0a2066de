// Cost of building one network unit's parameter table, its memory, the per-call cost of the
// table operations the protocol and the GUI use most, and the capability build of a unit.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/CountingIpCom.h"
#include "shared/BoardParts.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/KALOAdapt.h"
#include "unit/table/KALOParamTable.h"

namespace {

// The table with the adapter's transport side and dependent-parameter rules stubbed out.
class CBenchUnit : public CKALOParamTable {
public:
    explicit CBenchUnit(std::wstring deviceType) : CKALOParamTable(std::move(deviceType)) {}
    PARAM_RESULT GenCapsCb(uint32_t, float) override { return PR_DONE; }
    PARAM_RESULT UpdParamLim(uint32_t) override { return PR_DONE; }
    PARAM_RESULT GetModParam(uint32_t, float*, std::wstring*) override { return PR_DONE; }
    PARAM_RESULT SetSlaveParam(uint32_t, float&, std::wstring*, bool, uint32_t) override { return PR_DONE; }
    PARAM_RESULT SendParam(uint32_t) override { return PR_DONE; }
    int ProcessIpData(char*, int, bool) override { return 0; }
    tVlResult Restart(bool) override { return VL_OK; }
    tVlResult Reload(bool) override { return VL_OK; }
    tVlResult Identify(uint32_t) override { return VL_OK; }
    tVlResult SetNetwork(NETWORK_PORTS, bool, std::wstring, std::wstring, std::wstring, std::wstring) override
    {
        return VL_OK;
    }
    tVlResult FlashProgram(uint32_t, char*) override { return VL_OK; }
    tVlResult Resync(bool) override { return VL_OK; }
    tVlResult ClearSettings() override { return VL_OK; }
    void ProcessTimer() override {}
    tVlResult SetPpmPort(std::wstring, uint32_t) override { return VL_OK; }
    tVlResult EnaPpmChan(bool, uint32_t) override { return VL_OK; }
    uint32_t SetPpmCallback(IPpmCallback*) override { return 0; }
    bool ReleasePpmCallback(uint32_t) override { return false; }
};

// One unit's table built and released; the shared layout exists after the first build.
void BM_BuildUnitTable(benchmark::State& state)
{
    CKALOParamTable::KaloLayout();
    size_t bytes = 0;
    for (auto _ : state) {
        CBenchUnit unit(L"KALO");
        benchmark::DoNotOptimize(unit.Initialize());
        bytes = unit.MemoryBytes();
    }
    state.counters["entries"] = static_cast<double>(CKALOParamTable::KaloLayout()->Count());
    state.counters["unit_bytes"] = static_cast<double>(bytes);
    state.counters["shared_bytes"] = static_cast<double>(CKALOParamTable::KaloLayout()->MemoryBytes());
}
BENCHMARK(BM_BuildUnitTable)->Unit(benchmark::kMillisecond);

// Sixteen units (the most an installation connects), each with every text filled as after a
// full status poll (equaliser states hold 50-character coefficient texts, the rest 16
// characters): the worst case of the per-unit memory.
void BM_SixteenFilledUnits(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<CBenchUnit>> units;
        bytes = 0;
        for (int u = 0; u < 16; ++u) {
            units.push_back(std::make_unique<CBenchUnit>(L"KALO"));
            CBenchUnit& unit = *units.back();
            unit.Initialize();
            const CParamLayout& layout = *unit.Layout();
            for (uint32_t g = 0; g < layout.GroupCount(); ++g) {
                const PARAM_GROUP& grp = layout.Group(g);
                if (grp.def.kind != PARAM_KIND_TEXT)
                    continue;
                const std::wstring text =
                    grp.def.id == kPidEqStat ? std::wstring(50, L'3') : L"Sixteen chars!!!";
                for (uint32_t c = 0; c < grp.count; ++c)
                    unit.SetText(grp.first + c, text);
            }
            bytes += unit.MemoryBytes();
        }
        benchmark::DoNotOptimize(units.data());
    }
    state.counters["bytes_per_unit"] = static_cast<double>(bytes / 16);
}
BENCHMARK(BM_SixteenFilledUnits)->Unit(benchmark::kMillisecond);

void BM_GetParamIndex(benchmark::State& state)
{
    CBenchUnit unit(L"KALO");
    unit.Initialize();
    const std::vector<PARAM_FST_PROTO>& first = unit.Layout()->FirstIndices();
    size_t i = 0;
    for (auto _ : state) {
        uint32_t index = 0;
        benchmark::DoNotOptimize(unit.GetParamIndex(first[i].id, 0, &index));
        benchmark::DoNotOptimize(index);
        i = (i + 1) % first.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetParamIndex);

void BM_GetParamDef(benchmark::State& state)
{
    CBenchUnit unit(L"KALO");
    unit.Initialize();
    const uint32_t count = unit.GetNumberParams();
    uint32_t i = 0;
    PARAM_DEF def;
    for (auto _ : state) {
        benchmark::DoNotOptimize(unit.GetParamDef(i, &def));
        i = (i + 7919) % count;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetParamDef);

// A fader drag: a real value set on a present gain entry, alternating values.
void BM_SetParamReal(benchmark::State& state)
{
    CBenchUnit unit(L"KALO");
    unit.Initialize();
    const uint32_t index = unit.IndexOf(kPidOutputGain, 5);
    unit.SetPresent(index, true);
    float v = 0.0f;
    for (auto _ : state) {
        v = v > 10.0f ? 0.0f : v + 0.1f;
        benchmark::DoNotOptimize(unit.SetParam(index, v, nullptr, false, true, 0, false, false));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetParamReal);

// Module slots as the configuration replies leave them: status 1, part number, versions.
void FitSlot(CKALOAdapt& unit, uint32_t slot, VL_BOARD_KIND kind, const std::wstring& versions = L"")
{
    unit.SetValue(unit.IndexOf(kPidModuleHwStatus, slot), 1.0f);
    unit.SetText(unit.IndexOf(kPidModuleType, slot), BoardPartW(kind));
    unit.SetText(unit.IndexOf(kPidModuleSwVersion, slot), versions);
}

// The capability build of a configured unit (the first run outside the loop: later runs find
// the definitions and first-index array in place, as every rebuild after a module change does).
void RunUpdateCaps(benchmark::State& state, CKALOAdapt& unit)
{
    unit.UpdateCaps();
    for (auto _ : state)
        benchmark::DoNotOptimize(unit.UpdateCaps());
    state.counters["entries"] = static_cast<double>(unit.GetNumberParams());
}

// A SABA with both modules and every card slot filled.
void BM_UpdateCapsFullSaba(benchmark::State& state)
{
    CCountingIpCom ipCom;
    CKALOAdapt unit(L"SABA", &ipCom, nullptr, nullptr);
    unit.Initialize();
    FitSlot(unit, 0, BOARD_MAIN_SABA, L"cpufw: 1.1.0.8");
    FitSlot(unit, 1, BOARD_THUNDERBOLT);
    FitSlot(unit, 21, BOARD_SFP);
    const VL_BOARD_KIND cards[8] = {BOARD_AD_MIC, BOARD_DA,       BOARD_DANTE, BOARD_MADI_DUAL_SRC,
                                    BOARD_VPR,    BOARD_DIGILINK, BOARD_SDI,   BOARD_AES_EBU};
    for (uint32_t k = 0; k < 8; ++k)
        FitSlot(unit, 7 + k, cards[k]);
    RunUpdateCaps(state, unit);
}
BENCHMARK(BM_UpdateCapsFullSaba)->Unit(benchmark::kMillisecond);

// A LYRAST with the Thunderbolt module.
void BM_UpdateCapsLyraSt(benchmark::State& state)
{
    CCountingIpCom ipCom;
    CKALOAdapt unit(L"LYRAST", &ipCom, nullptr, nullptr);
    unit.Initialize();
    FitSlot(unit, 0, BOARD_MAIN_LYRAST, L"cpufw: 1.0.8.12");
    FitSlot(unit, 1, BOARD_THUNDERBOLT);
    RunUpdateCaps(state, unit);
}
BENCHMARK(BM_UpdateCapsLyraSt)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
