// The monitor profile editor's channel menu for a row of a 5.1 output set on a main unit with
// 2048 crosspoints per side spread over 58 interfaces: every interface gets its submenu of
// crosspoints, each named by its position in its interface, and the next channels are collected.
// Naming once rescanned the lower crosspoints per name.
#include <benchmark/benchmark.h>

#include <memory>

#include <QMenu>

#include "app/profile/model/CProfileManager.h"
#include "app/ui/monconf/MonCntlConf.h"
#include "app/ui/monconf/MonCntlHost.h"
#include "app/ui/services/IVlUiServices.h"
#include "bench/QtBenchMain.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeVlInvent.h"
#include "tests/support/CFakeVlParams.h"
#include "tests/support/FakeUnitRows.h"
#include "tests/ui_monconf/CFakeMonCntlHost.h"

namespace {

constexpr uint32_t kXpoints = 2048;
constexpr uint32_t kInterfaces = 58;

// Each prompt it overrides returns at once with 0, an empty string or false, so no dialog, file
// chooser or colour picker can open and stall the timed loop.
class CQuietServices : public IVlUiServices {
public:
    int ShowAlert(QWidget*, const QString&, const QString&, const QStringList&, ALERT_STYLE) override
    {
        return 0;
    }
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    bool IsSystemTrayAvailable() override { return false; }
    bool GetColour(QWidget*, const QColor&, QColor*) override { return false; }
};

// Every row as the network family's table defines it; its interface list has the 58 entries.
std::unique_ptr<CFakeVlParams> MakeMainUnit()
{
    auto p = std::make_unique<CFakeVlParams>();
    AddUnitIdentity(*p, L"KALO", L"990001", 1);
    p->AddUnitRow(kPidEqAvailable, 0, 1.0f);
    p->AddUnitRow(kPidRouteSources, 0, 0.0f);
    p->AddUnitRow(kPidRouteDestinations, 0, 0.0f);
    for (uint32_t c = 0; c < kXpoints; ++c) {
        // Thirty-six consecutive crosspoints share a type, e.g. crosspoint 100 gets type 2 (100 /
        // 36); the same type is set on the source and the destination side, and min caps it at
        // kInterfaces - 1.
        const float type = static_cast<float>(std::min(c / 36, kInterfaces - 1));
        p->AddUnitRow(kPidRouteSrcType, c, type);
        p->AddUnitRow(kPidRouteDestType, c, type);
        p->AddUnitRow(kPidCrossPoint, c, 0.0f);
        p->AddUnitText(kPidOutputLabel, c, L"");
    }
    // One hardware status row and one empty module type for each board slot the profile manager
    // counts.
    for (uint32_t slot = 0; slot < CProfileManager::BOARD_SLOTS; ++slot) {
        p->AddUnitRow(kPidModuleHwStatus, slot, 0.0f);
        p->AddUnitText(kPidModuleType, slot, L"");
    }
    return p;
}

void BM_ChannelMenu2048(benchmark::State& state)
{
    CFakeVlInvent invent;
    std::unique_ptr<CFakeVlParams> pUnit = MakeMainUnit();
    // The unit is registered as connected and ready under the same serial that is passed as the
    // main unit key below.
    SDevInfo* pDev = invent.AddConnectedUnit(L"990001", L"KALO", 1, VL_STATUS_READY, pUnit.get());
    auto pProf = std::make_unique<CProfileManager>(
        &invent, &invent, [] {}, [](bool) {});
    CFakeMonCntlHost host;
    host.m_pInvent = &invent;
    host.m_pProfMan = pProf.get();
    host.m_Units[pDev] = {pUnit.get(), 7};
    std::wstring key = L"990001";
    pProf->SetMainUnit(key, false, 0);
    pProf->EnableMonitor(0, true, false);
    IVlGroups* pGroups = pProf->GetGroups();
    // The output set is filled in the loop below: each of its six elements is a channel referring
    // to 1000 + e and gets the two crosspoints 0 and 1.
    const uint32_t set = pGroups->AddGroup(L"Main", GROUP_TYPE_OUTPUT_SET, 80, 0, GROUP_MODE_NONE, -1, false);
    for (uint32_t e = 0; e < 6; ++e) {
        GROUP_ELEM el;
        el.kind = ELEM_KIND_CHANNEL;
        el.ref = 1000 + e;
        pGroups->SetElement(set, static_cast<int32_t>(e), &el, false);
        pGroups->AddXpoint(set, e, 0);
        pGroups->AddXpoint(set, e, 1);
    }
    // The monitor's single element is a reference to the output set, so the set appears nested
    // under the monitor in the group tree.
    const uint32_t mon = pGroups->AddGroup(L"Room", GROUP_TYPE_MONITOR, 0, 0, GROUP_MODE_MONITOR, -1, false);
    GROUP_ELEM ref;
    ref.kind = ELEM_KIND_GROUP;
    ref.ref = set;
    pGroups->AddElement(mon, &ref, false);
    CQuietServices services;
    {
        MonCntlConf editor(host, services);
        editor.GroupList->expandAll();
        // The node path is the root, the monitor's node, its nested node for the same id, then
        // that node's first group child.
        editor.GroupList->SelectNode(editor.m_pRoot->IsChild(mon, true)->IsChild(mon, true)->GroupChild(0));
        // Context-clicking row 2 fills ChanMenu for that row; hiding it leaves the menu object in
        // place for the loop to rebuild without showing it.
        editor.ChanList->ContextClickRow(2);
        editor.ChanMenu->hide();
        size_t items = 0;
        for (auto _ : state) {
            // Each iteration rebuilds the whole menu; items holds the top-level action count of
            // the last rebuild and becomes the reported counter.
            editor.MenuNeedsUpdate(editor.ChanMenu);
            items = static_cast<size_t>(editor.ChanMenu->actions().size());
            benchmark::DoNotOptimize(items);
        }
        state.counters["items"] = static_cast<double>(items);
    }
    // The profile manager is released explicitly, before services, host, pUnit and invent are
    // destroyed at the end of the function.
    pProf.reset();
}
BENCHMARK(BM_ChannelMenu2048)->Unit(benchmark::kMillisecond);

}  // namespace

// Runs through RunQtBenchmarks because MonCntlConf and QMenu need a QApplication to exist.
int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
