// The detail matrix of a 2048 x 2048 interface pair at the largest matrix size (256 cells each
// way), opened from the connections section on an offscreen frame: one screenful of scrolling, by the scroll bars as the user moves
// them, of the grid, both strip blocks and the group bars, and the idle step that draws what
// changed into the frame's backing image. Each iteration moves both bars, forward and back in
// turn. A 60 Hz frame leaves 16.7 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bench/QtBenchMain.h"
#include "gui/matrix/MatDet.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/gui_matrix/MatHost.h"
#include "tests/support/FakeUnitRows.h"
#include "tests/support/GuiHarness.h"

namespace {

constexpr uint32_t kChannels = 2048;
constexpr uint32_t kSrcIf = 2;
constexpr uint32_t kDestIf = 3;

// A later-model unit (all 4096 channels listed) from the network family's table: inputs on
// channels 0 .. 2047, outputs on 2048 .. 4095, which have no "Output Label" in the table; every
// output connected to some input, so scrolling changes cells.
std::unique_ptr<CFakeVlParams> MakeUnit()
{
    auto p = std::make_unique<CFakeVlParams>();
    AddUnitIdentity(*p, L"SABA", L"B1", 1);
    p->AddUnitRow(kPidPpmFeature, 0, 1.0f);
    p->AddUnitRow(kPidRouteSources, 0, 0);
    p->AddUnitRow(kPidRouteDestinations, 0, 0);
    p->AddUnitRow(kPidSampleRate, 0, 1);
    for (uint32_t c = 0; c < kChannels; ++c) {
        p->AddUnitRow(kPidRouteSrcType, c, kSrcIf);
        p->AddUnitText(kPidInputLabel, c, L"In " + std::to_wstring(c));
    }
    for (uint32_t c = kChannels; c < 2 * kChannels; ++c) {
        p->AddUnitRow(kPidRouteDestType, c, kDestIf);
        p->AddUnitRow(kPidCrossPoint, c, static_cast<float>((c * 7) % kChannels + 1));
    }
    return p;
}

// The unit in an editor whose connections section has the pair open at 256 cells each way.
struct OPEN_PAIR : CGuiHarness {
    CFakeVlParams* pUnit = nullptr;
    CMatDet* pDet = nullptr;
    VSTGUI::CFrame* pFrame = nullptr;

    // False when the detail did not open.
    bool Open()
    {
        pUnit = &AddParams(MakeUnit(), L"B1");
        ProgramSettings settings;
        settings.maxMatrixSize = 256;
        OpenEditor({.real = kAllSections, .width = 1400, .height = 1000, .settings = settings});
        pDet = MatDetail(Editor(), kDestIf, kSrcIf);
        m_pEditor->idle();
        pFrame = Frame();
        if (!pDet || !pDet->IsShown() || !pFrame || !pFrame->getOffscreenContext() ||
            !pDet->GetGrid()->GetVerticalBar() || !pDet->GetGrid()->GetHorizontalBar())
            return false;
        pFrame->idle();
        return true;
    }
};

void BM_ScrollOneScreenful(benchmark::State& state)
{
    OPEN_PAIR rig;
    if (!rig.Open()) {
        state.SkipWithError("the detail did not open");
        return;
    }
    CMatScroll* pGrid = rig.pDet->GetGrid();
    float fValue = 0;
    for (auto _ : state) {
        fValue = fValue == 0 ? 1.0f : 0.0f;
        pGrid->GetVerticalBar()->setValueRaw(fValue);
        pGrid->valueChanged(pGrid->GetVerticalBar());
        pGrid->GetHorizontalBar()->setValueRaw(fValue);
        pGrid->valueChanged(pGrid->GetHorizontalBar());
        rig.pFrame->idle();
    }
    state.counters["first_column"] = pGrid->GetMatrix()->GetScrollOffset().x;
}
BENCHMARK(BM_ScrollOneScreenful)->Unit(benchmark::kMillisecond);

// A Control-click on the 2048-output interface: the unit echoes every output's cross point,
// each to a new source, and the frame then draws what changed: the grid, the output marks,
// the column's thumbnails and the row labels, whose use is counted once when drawn. Each
// iteration moves every output to the other of two sources.
void BM_EchoesOfEveryOutput(benchmark::State& state)
{
    OPEN_PAIR rig;
    if (!rig.Open()) {
        state.SkipWithError("the detail did not open");
        return;
    }
    std::vector<uint32_t> vXPoints(kChannels);
    for (uint32_t k = 0; k < kChannels; ++k)
        vXPoints[k] = rig.pUnit->IndexOf(kPidCrossPoint, kChannels + k);
    uint32_t nRound = 0;
    for (auto _ : state) {
        ++nRound;
        for (uint32_t k = 0; k < kChannels; ++k)
            rig.pUnit->UnitReports(vXPoints[k], static_cast<float>((k + nRound) % kChannels + 1));
        rig.pFrame->idle();
    }
    state.counters["stored"] = rig.pDet->Tables().DestSources(kDestIf)[0] == nRound % kChannels + 1 ? 1 : 0;
}
BENCHMARK(BM_EchoesOfEveryOutput)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
