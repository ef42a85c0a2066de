// Save and load of a settings file with 1, 4 and 16 network units, each a real KALO parameter
// table behind the real facade with every entry present (as after a full status poll); only the
// transport is a stand-in that counts what would go to the unit. Items = units.
//   - save: the whole document to bytes;
//   - load: the file read, its unit records kept, and the loading sheet's passes run until every
//     record has reached its unit (two files with different settings are loaded in turn, so
//     every load changes every setting).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/settings/CVlSetup.h"
#include "app/core/settings/SUnitInfo.h"
#include "bench/CountingIpCom.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "shared/VlUnit.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/core_settings/SettingsFakes.h"
#include "unit/adapter/KALOAdapt.h"
#include "unit/object/VlParams.h"

namespace {

// One connected, ready network unit.
struct SKaloUnit {
    CCountingIpCom ipCom;
    CQuietLink link;
    CVlParams facade{nullptr};
    std::unique_ptr<CKALOAdapt> pAdapter;
    SUnitInfo info;

    explicit SKaloUnit(uint32_t nUnitId)
    {
        pAdapter = std::make_unique<CKALOAdapt>(L"KALO", &ipCom, &facade, &link);
        pAdapter->Initialize();
        pAdapter->SetLinkStateQuiet(ULS_READY);
        for (uint32_t i = 0; i < pAdapter->GetNumberParams(); ++i)
            pAdapter->SetPresent(i, true);
        pAdapter->SetText(pAdapter->IndexOf(kPidDeviceType, 0), L"KALO");
        pAdapter->SetText(pAdapter->IndexOf(kPidSerialNumber, 0), L"SN-" + std::to_wstring(1000 + nUnitId));
        pAdapter->SetValue(pAdapter->IndexOf(kPidUnitId, 0), static_cast<float>(nUnitId));
        pAdapter->SetText(pAdapter->IndexOf(kPidUnitName, 0), L"Stage " + std::to_wstring(nUnitId));
        facade.SetAdapter(pAdapter.get(), pAdapter.get());
        info.pVlParams = &facade;
        info.pGuiParams = &facade;
        info.pIpCom = &ipCom;
        info.nLinkState = ULS_READY;
    }

    // Moves every setting (set category 2 or more) away from where it stands, directly in the
    // table: numbers to the other end of their range, texts to another text.
    void ChangeEverySetting(const std::wstring& sTextPrefix)
    {
        for (uint32_t i = 0; i < pAdapter->GetNumberParams(); ++i) {
            PARAM_SET_CAT cat = PARAM_SET_NONE;
            PARAM_DEF def;
            if (pAdapter->GetSetCat(i, &cat) != PR_DONE || cat < PARAM_SET_SETTINGS ||
                pAdapter->GetParamDef(i, &def) != PR_DONE)
                continue;
            if (def.kind == PARAM_KIND_TEXT)
                pAdapter->SetText(i, sTextPrefix + std::to_wstring(i % 1000));
            else
                pAdapter->SetValue(i, pAdapter->Value(i) == def.min ? def.max : def.min);
        }
    }
};

// The host of the settings object over nUnits units, and the two files saved from them.
struct SInstallation {
    CManualMainLoop loop;  // the loader posts its alerts; time stands still
    CFakeSetupHost host;
    CFakeMidi midi;
    CFakeLOParams layout;
    std::vector<std::unique_ptr<SKaloUnit>> vUnits;
    std::vector<uint8_t> aFiles[2];
    bool bSaved = false;

    explicit SInstallation(uint32_t nUnits)
    {
        for (uint32_t u = 1; u <= nUnits; ++u) {
            vUnits.push_back(std::make_unique<SKaloUnit>(u));
            host.m_vUnits.push_back(&vUnits.back()->info);
        }
        host.m_pMidi = &midi;
        host.m_pLayout = &layout;
        CVlSetup setup(&host);
        bSaved = setup.SaveSetupToBytes(&aFiles[0]) == VL_OK;
        for (auto& p : vUnits)
            p->ChangeEverySetting(L"Alt ");
        bSaved = bSaved && setup.SaveSetupToBytes(&aFiles[1]) == VL_OK && aFiles[0] != aFiles[1];
    }
    uint64_t MessagesSent() const
    {
        uint64_t n = 0;
        for (const auto& p : vUnits)
            n += p->ipCom.m_nMessages;
        return n;
    }
};

void BM_SaveSettings(benchmark::State& state)
{
    const auto nUnits = static_cast<uint32_t>(state.range(0));
    SInstallation inst(nUnits);
    if (!inst.bSaved) {
        state.SkipWithError("the settings could not be saved");
        return;
    }
    CVlSetup setup(&inst.host);
    std::vector<uint8_t> vBytes;
    for (auto _ : state) {
        if (setup.SaveSetupToBytes(&vBytes) != VL_OK) {
            state.SkipWithError("save failed");
            break;
        }
        benchmark::DoNotOptimize(vBytes.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * nUnits);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(vBytes.size()));
    state.counters["file_bytes/unit"] = static_cast<double>(vBytes.size()) / nUnits;
    state.counters["params/unit"] = static_cast<double>(inst.vUnits[0]->facade.GetNumberParams());
}
BENCHMARK(BM_SaveSettings)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_LoadSettings(benchmark::State& state)
{
    const auto nUnits = static_cast<uint32_t>(state.range(0));
    SInstallation inst(nUnits);
    if (!inst.bSaved) {
        state.SkipWithError("the settings could not be saved");
        return;
    }
    CVlSetup setup(&inst.host);
    CFakeLoadingStatus sheet;
    int nFile = 0;
    // The file's bytes are read into one buffer kept between loads, as a program reads its
    // files: a fresh buffer of the file's size would measure the machine paging it in.
    std::vector<unsigned char> vRead;
    // One load of the next file until every record has reached its unit; the error, or null.
    const auto load = [&]() -> const char* {
        const std::vector<uint8_t>& vFile = inst.aFiles[nFile];
        nFile ^= 1;
        vRead.assign(vFile.begin(), vFile.end());
        CVlStream stream(std::move(vRead));
        sheet.m_vCallbacks.clear();
        inst.host.m_vEdited.clear();
        if (setup.LoadSetup(&stream, &sheet, false) != VL_OK || sheet.m_vCallbacks.size() != 1)
            return "load failed";
        // The sheet's timer passes: the last record applied still reports progress, the next
        // pass finishes.
        int nPasses = 0;
        while (sheet.m_vCallbacks[0](false) && ++nPasses < 4) {}
        vRead = stream.TakeBytes();
        if (nPasses >= 4 || inst.host.m_vEdited != std::vector<bool>{false})
            return "the records did not all reach their units";
        return nullptr;
    };
    // Each run of the benchmark starts with fresh buffers; one load outside the timing pages
    // them in. Every load, timed or not, copies the file for its unit records into fresh
    // memory, as a program's load does.
    if (const char* pError = load()) {
        state.SkipWithError(pError);
        return;
    }
    const uint64_t nSentBefore = inst.MessagesSent();
    for (auto _ : state) {
        if (const char* pError = load()) {
            state.SkipWithError(pError);
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * nUnits);
    state.counters["msgs/unit"] = benchmark::Counter(static_cast<double>(inst.MessagesSent() - nSentBefore) /
                                                     (static_cast<double>(state.iterations()) * nUnits));
}
BENCHMARK(BM_LoadSettings)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
