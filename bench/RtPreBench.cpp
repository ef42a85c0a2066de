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
#include "tests/support/FakeUnitRows.h"

namespace {

constexpr uint32_t kChannels = 2048;

// No inventory: the unit is chosen directly.
class CNoCoreHost : public IDeviceListHost {
public:
    // Every query returns null, zero, false or VL_E_NOTREADY, so the controller sees no inventory,
    // ports or devices and works only from the parameters it is handed.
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
    // The source side is built first, then the destination side, with the same row layout; only
    // destinations also get crosspoint rows.
    for (bool bDest : {false, true}) {
        p->AddUnitRow(bDest ? kPidRouteDestinations : kPidRouteSources, 0, 0);
        // 256 channels on each of the table's first eight interfaces.
        for (uint32_t c = 0; c < kChannels; ++c) {
            // c / 256 gives the interface type, e.g. channel 300 is on type 1 and channel 2047 on
            // type 7.
            p->AddUnitRow(bDest ? kPidRouteDestType : kPidRouteSrcType, c, static_cast<float>(c / 256));
            p->AddUnitText(bDest ? kPidOutputLabel : kPidInputLabel, c, L"Label " + std::to_wstring(c));
            p->AddUnitText(bDest ? kPidOutputAlias : kPidInputAlias, c, L"");
            if (bDest)
                p->AddUnitRow(kPidCrossPoint, c, 0);
        }
    }
    p->AddUnitText(kPidPresetName, 0, L"Show");
    p->AddUnitRow(kPidPresetEnable, 0, 1);
    p->AddUnitRow(kPidPresetSort, 0, 1);
    p->AddUnitRow(kPidPresetChannels, 0, 256);
    // The output channel of preset row r is r * 8 + 1, e.g. row 2 routes to channel 17.
    for (uint32_t r = 0; r < kRtPreRows; ++r)
        p->AddUnitRow(kPidPresetOutChan, r, static_cast<float>(r * 8 + 1));
    for (uint32_t s = 0; s < kRtPreSets; ++s)
        for (uint32_t r = 0; r < kRtPreRows; ++r)
            p->AddUnitRow(kPidPresetInChan, RtPreInChannel(0, s, r), static_cast<float>(1800 + r));
    return p;
}

// Members are initialised in declaration order: host and pUnit exist before win is constructed
// with host, and the constructor body then hands pUnit's parameters to win.
struct SRig {
    SRig() : pUnit(MakeUnit()), win(host)
    {
        win.setSelectedDeviceParams(pUnit.get());
        // Selects the first preset row before any benchmark iteration runs.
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
        // A new menu in each iteration keeps actions from accumulating across rebuilds; BuildMenu
        // is asked for the sets table at row 100, column 2.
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
        // The row count is passed to DoNotOptimize so the refresh and its result stay part of the
        // measured work.
        rig.win.updateSetList(-1, false);
        benchmark::DoNotOptimize(rig.win.SetModel()->rowCount());
    }
}
BENCHMARK(BM_SetListRefreshAllRows)->Unit(benchmark::kMillisecond);

}  // namespace

// Runs through RunQtBenchmarks because the controller's table and menus need a QApplication.
int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
