// The routing-preset editor's source-set table on a unit with 2048 sources and 2048
// destinations in eight interfaces each, one preset of 256 routed rows: opening the cell menu
// (every channel of the side named, the next channels collected) and refreshing all 256 rows
// (1280 channel names). Both once took a rescan of the lower channels per name.
#include <benchmark/benchmark.h>

#include <QMenu>
#include <QTableView>

#include <memory>

#include "app/ui/devices/DeviceList.h"
#include "app/ui/rtpreset/RoutingPresetsViewController.h"
#include "app/ui/rtpreset/RtPreParams.h"
#include "app/ui/rtpreset/RtPreTableModel.h"
#include "bench/QtBenchMain.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeVlParams.h"

namespace {

constexpr uint32_t kChannels = 2048;

// No inventory: the unit is chosen directly.
class CNoCoreHost : public IDeviceListHost {
public:
    IVlInvent* GetInvent() override { return nullptr; }
    IVlInventParam* GetInventParam() override { return nullptr; }
    uint32_t GetNumSerialPorts() override { return 0; }
    SSerialInfo* GetSerialInfo(uint32_t) override { return nullptr; }
    SUnitInfo* GetPortUnit(SSerialInfo*) override { return nullptr; }
    SUnitInfo* GetDeviceUnit(SDevInfo*) override { return nullptr; }
    bool HasConnection(SDevInfo*) override { return false; }
    uint32_t GetTransportKind(SDevInfo*) override { return 0; }
    bool IsThunderboltDevice(const std::wstring&) override { return false; }
    tVlResult AddUnit(SSerialInfo*, SDevInfo*, tDoneFn) override { return VL_E_NOTREADY; }
    tVlResult RemoveUnit(SSerialInfo*, SDevInfo*) override { return VL_E_NOTREADY; }
    void AddSavedDevice(const std::wstring&) override {}
    void RemoveSavedDevice(const std::wstring&) override {}
    bool StartDiscovery() override { return false; }
    bool MainWindowExists() override { return false; }
};

std::unique_ptr<CFakeVlParams> MakeUnit()
{
    auto p = std::make_unique<CFakeVlParams>();
    std::vector<std::wstring> names;
    for (int i = 0; i < 8; ++i)
        names.push_back(L"Interface " + std::to_wstring(i + 1));
    for (bool bDest : {false, true}) {
        p->AddRow({.id = bDest ? kPidRouteDestinations : kPidRouteSources,
                   .kind = PARAM_KIND_ENUM,
                   .max = 7,
                   .labels = names});
        for (uint32_t c = 0; c < kChannels; ++c) {
            p->AddRow({.id = bDest ? kPidRouteDestType : kPidRouteSrcType,
                       .channel = c,
                       .max = 7,
                       .value = static_cast<float>(c / 256)});
            p->AddRow({.id = bDest ? kPidOutputLabel : kPidInputLabel,
                       .channel = c,
                       .kind = PARAM_KIND_TEXT,
                       .text = L"Label " + std::to_wstring(c)});
            p->AddRow(
                {.id = bDest ? kPidOutputAlias : kPidInputAlias, .channel = c, .kind = PARAM_KIND_TEXT});
            if (bDest)
                p->AddRow({.id = kPidCrossPoint, .channel = c, .max = 2048});
        }
    }
    p->AddRow({.id = kPidPresetName, .kind = PARAM_KIND_TEXT, .text = L"Show"});
    p->AddRow({.id = kPidPresetEnable, .kind = PARAM_KIND_ONOFF, .value = 1});
    p->AddRow({.id = kPidPresetSort, .max = 32, .value = 1});
    p->AddRow({.id = kPidPresetChannels, .min = 1, .max = 256, .value = 256});
    for (uint32_t r = 0; r < kRtPreRows; ++r)
        p->AddRow(
            {.id = kPidPresetOutChan, .channel = r, .max = 2048, .value = static_cast<float>(r * 8 + 1)});
    for (uint32_t s = 0; s < kRtPreSets; ++s)
        for (uint32_t r = 0; r < kRtPreRows; ++r)
            p->AddRow({.id = kPidPresetInChan,
                       .channel = RtPreInChannel(0, s, r),
                       .max = 2048,
                       .value = static_cast<float>(1800 + r)});
    return p;
}

struct SRig {
    SRig() : pUnit(MakeUnit()), win(host)
    {
        win.setSelectedDeviceParams(pUnit.get());
        win.PresetTable()->selectRow(0);
    }
    CNoCoreHost host;
    std::unique_ptr<CFakeVlParams> pUnit;
    RoutingPresetsViewController win;
};

void BM_SetListMenu(benchmark::State& state)
{
    SRig rig;
    for (auto _ : state) {
        QMenu menu;
        rig.win.BuildMenu(RoutingPresetsViewController::TABLE_SETS, 100, 2, &menu);
        benchmark::DoNotOptimize(menu.actions().size());
    }
}
BENCHMARK(BM_SetListMenu)->Unit(benchmark::kMillisecond);

void BM_SetListRefreshAllRows(benchmark::State& state)
{
    SRig rig;
    for (auto _ : state) {
        rig.win.updateSetList(-1, false);
        benchmark::DoNotOptimize(rig.win.SetModel()->rowCount());
    }
}
BENCHMARK(BM_SetListRefreshAllRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
