// The editor's hot roads on an offscreen frame over N fake units, each with analog inputs and
// outputs and meters, shown by the real AD and DA sections:
//   - a full redraw of the whole frame (items = units),
//   - one meter reading of every shown channel of every unit handed to the editor, then the
//     idle step that draws what changed (items = meter channels),
//   - the rebuild of all sections after an inventory change, alone and with the idle step that
//     follows it (items = units).
// Shaded boxes and texts are drawn once into kept pictures and copied afterwards; the cold full
// redraw drops those pictures first, so it shows what a first drawing costs.
// Where Time exceeds CPU (the main thread's own), the counters say why: waits counts the
// thread's voluntary context switches per iteration (waiting for other threads, such as Qt's
// drawing pool), preempted the involuntary ones (other processes on a busy machine).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRegion>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/QtBenchMain.h"
#include "gui/section/VlSection.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/FakeUnitRows.h"
#include "tests/support/GuiHarness.h"
#include "viewkit/draw/CPictureCache.h"
#include "viewkit/frame/VkFrameHost.h"

namespace {

using VSTGUI::CRect;

// Analog inputs.
// Analog outputs.

// Channels of each kind per unit: one eight-channel input board and one output board.
constexpr uint32_t kInputs = 8;
constexpr uint32_t kOutputs = 8;

// Context switches of the calling thread so far: voluntary, involuntary.
std::pair<int64_t, int64_t> ContextSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw};
}

// Counts the context switches of the loop it lives through as counters of the state.
class CSwitchCounter {
public:
    explicit CSwitchCounter(benchmark::State& state) : m_State(state), m_Start(ContextSwitches()) {}
    ~CSwitchCounter()
    {
        const auto end = ContextSwitches();
        const double n = static_cast<double>(std::max<int64_t>(1, m_State.iterations()));
        m_State.counters["waits"] = static_cast<double>(end.first - m_Start.first) / n;
        m_State.counters["preempted"] = static_cast<double>(end.second - m_Start.second) / n;
    }
    CSwitchCounter(const CSwitchCounter&) = delete;
    CSwitchCounter& operator=(const CSwitchCounter&) = delete;

private:
    benchmark::State& m_State;
    std::pair<int64_t, int64_t> m_Start;
};

// Rows from the unit tables: the network family's, and the older family's low cut and delay.
std::unique_ptr<CFakeVlParams> MakeUnit(uint32_t nId)
{
    const std::wstring sKey = L"U" + std::to_wstring(nId);
    auto p = std::make_unique<CFakeVlParams>();
    AddUnitIdentity(*p, L"KALO", sKey, static_cast<float>(nId), L"Unit " + sKey);
    p->AddUnitRow(kPidPpmFeature, 0, 1.0f);
    AddUnitRows(*p, kPidAdPresent, CUnitMan::kNumAnalog,
                [](uint32_t c) { return c < kInputs ? 1.0f : 0.0f; });
    AddUnitRows(*p, kPidDaPresent, CUnitMan::kNumAnalog,
                [](uint32_t c) { return c < kOutputs ? 1.0f : 0.0f; });
    for (uint32_t c = 0; c < kInputs; ++c) {
        p->AddUnitRow(kPidAdInput, c, 1);
        p->AddUnitRow(kPidMicGain, c, 20);
        p->AddUnitRow(kPidInstGain, c, 10);
        p->AddUnitRow(kPidLineClipLevel, c, 18);
        p->AddUnitRow(kPidPhantomPower, c, 0);
        AddAdInputRows(*p, c);
    }
    AddUnitRows(*p, kPidAdGroupGain, 32, [](uint32_t) { return 0.0f; });
    AddUnitRows(*p, kPidAdGroupMute, 32, [](uint32_t) { return 0.0f; });
    for (uint32_t c = 0; c < kOutputs; ++c) {
        p->AddUnitRow(kPidMaxOutputLevel, c, 0);
        p->AddUnitRow(kPidDaMute, c, 0);
        p->AddUnitRow(kPidDaChannelCount, c, 1);
        p->AddUnitRow(kPidDaFilter, c, 0);
        p->AddUnitRow(kPidDaSignal, c, 0);
        p->AddUnitText(kPidOutChannelName, c, L"Out " + std::to_wstring(c + 1));
    }
    AddUnitRows(*p, kPidDaCarrier, kOutputs + 2, [](uint32_t) { return 0.0f; });
    return p;
}

// An editor with every real section, opened on a shown host widget over nUnits units.
struct SRig : CGuiHarness {
    explicit SRig(uint32_t nUnits)
    {
        for (uint32_t u = 1; u <= nUnits; ++u)
            AddParams(MakeUnit(u), L"U" + std::to_wstring(u));
        OpenEditor({.real = kAllSections, .width = 1200, .height = 800});
        // The first paint makes the frame's backing image; ask for it in case none came yet.
        QApplication::processEvents();
        if (Frame())
            Frame()->getOffscreenContext();
        m_pEditor->idle();
    }

    // Why the rig cannot be measured; empty when it can.
    std::string Fault(uint32_t nUnits, bool bBacking = true) const
    {
        if (!Frame() || (bBacking && !Frame()->hasOffscreenContext()))
            return "no frame with a backing image";
        if (m_pEditor->GetNumChans(CHAN_AD) != nUnits * kInputs ||
            m_pEditor->GetNumChans(CHAN_DA) != nUnits * kOutputs)
            return "the editor does not show every channel";
        return {};
    }
    // Draws the whole frame on the next idle step, as after a change of scale or unit ID.
    void MarkAllDirty() const
    {
        Frame()->markAreaDirty(CRect(0, 0, Frame()->getWidth(), Frame()->getHeight()));
    }
};

// False, and the benchmark skipped with the reason, when the rig cannot be measured.
bool Measurable(benchmark::State& state, const SRig& rig, uint32_t nUnits)
{
    if (const std::string s = rig.Fault(nUnits); !s.empty()) {
        state.SkipWithError(s.c_str());
        return false;
    }
    return true;
}

// The meter channels a unit was asked to send (what the shown strips read), as records.
std::vector<SPpmBuffer> ShownChannels(CFakeVlParams& p)
{
    std::vector<std::pair<bool, uint32_t>> vKeys;
    for (const auto& e : p.Ppm().m_vEnabled)
        vKeys.push_back({e.secondSet, e.channel});
    std::sort(vKeys.begin(), vKeys.end());
    vKeys.erase(std::unique(vKeys.begin(), vKeys.end()), vKeys.end());
    std::vector<SPpmBuffer> v;
    for (const auto& [bSecond, nChannel] : vKeys) {
        SPpmBuffer r;
        r.secondSet = bSecond ? 1 : 0;
        r.channel = nChannel;
        v.push_back(r);
    }
    return v;
}

// Why the idle step after marking everything dirty did not draw the whole frame; empty when it
// did. The backing image is painted a colour the editor never uses first, so every pixel left
// in it was not drawn. The AD and DA sections hold one box per unit side by side after their
// title column, each as wide as the others: every unit's share of each must show more than the
// frame's background (the sections below are narrower, so the frame's last columns are no
// unit's place).
std::string FullRedrawFault(SRig& rig, uint32_t nUnits)
{
    const QRgb kUnused = qRgb(255, 0, 255);
    VSTGUI::CDrawContext* pContext = rig.Frame()->getOffscreenContext();
    pContext->setFillColor(VSTGUI::CColor(255, 0, 255));
    pContext->drawRect(CRect(0, 0, rig.Frame()->getWidth(), rig.Frame()->getHeight()), VSTGUI::kDrawFilled);
    VSTGUI::TakePresentedRegion(rig.Frame());
    rig.MarkAllDirty();
    rig.m_pEditor->idle();
    const QRect drawn = VSTGUI::TakePresentedRegion(rig.Frame()).boundingRect();
    if (drawn.width() < rig.Frame()->getWidth() || drawn.height() < rig.Frame()->getHeight())
        return "the idle step did not present the whole frame";
    const QImage image = VSTGUI::GetBackingImage(rig.Frame());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == kUnused)
                return "pixels left undrawn by the full redraw";
    const VSTGUI::CColor back = rig.Frame()->getBackgroundColor();
    const QRgb background = qRgb(back.red, back.green, back.blue);
    const double scale = image.width() / rig.Frame()->getWidth();
    for (VL_SECTION s : {SECTION_AD, SECTION_DA}) {
        CRect r;
        rig.m_pEditor->GetSection(s)->GetGroupSize(r);
        const double left = r.left + CVlSection::kTitleWidth;
        const double width = (r.right - left) / nUnits;
        if (width <= 0)
            return "a section shows no unit boxes";
        for (uint32_t u = 0; u < nUnits; ++u) {
            const QRect box =
                QRectF(scale * (left + u * width), scale * r.top, scale * width, scale * r.getHeight())
                    .toAlignedRect()
                    .intersected(image.rect());
            int64_t nPainted = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    nPainted += image.pixel(x, y) != background ? 1 : 0;
            if (box.isEmpty() || nPainted * 2 < static_cast<int64_t>(box.width()) * box.height())
                return u + 1 == nUnits ? "the last unit's strips are not drawn"
                                       : "unit " + std::to_string(u + 1) + "'s strips are not drawn";
        }
    }
    return {};
}

void BM_FullRedraw(benchmark::State& state)
{
    const auto nUnits = static_cast<uint32_t>(state.range(0));
    SRig rig(nUnits);
    if (!Measurable(state, rig, nUnits))
        return;
    if (const std::string s = FullRedrawFault(rig, nUnits); !s.empty()) {
        state.SkipWithError(s.c_str());
        return;
    }
    const auto before = VSTGUI::GetPictureCacheStats();
    {
        CSwitchCounter switches(state);
        for (auto _ : state) {
            rig.MarkAllDirty();
            rig.m_pEditor->idle();
        }
    }
    const auto after = VSTGUI::GetPictureCacheStats();
    if (const std::string s = FullRedrawFault(rig, nUnits); !s.empty())
        state.SkipWithError(s.c_str());
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["pictures_drawn"] = static_cast<double>(after.nMisses - before.nMisses) / n;
    state.counters["pictures_copied"] = static_cast<double>(after.nHits - before.nHits) / n;
    state.counters["pictures_MB"] = static_cast<double>(after.nBytes) / (1 << 20);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * nUnits);
    state.counters["views"] = rig.Frame()->getNbViews();
    state.counters["frame_w"] = rig.Frame()->getWidth();
    state.counters["frame_h"] = rig.Frame()->getHeight();
}
BENCHMARK(BM_FullRedraw)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

// The same with no kept pictures: every box and text is drawn afresh, as on the first drawing
// after start or after a change of scale.
void BM_FullRedrawCold(benchmark::State& state)
{
    const auto nUnits = static_cast<uint32_t>(state.range(0));
    SRig rig(nUnits);
    if (!Measurable(state, rig, nUnits))
        return;
    {
        CSwitchCounter switches(state);
        for (auto _ : state) {
            state.PauseTiming();
            VSTGUI::ClearPictureCache();
            state.ResumeTiming();
            rig.MarkAllDirty();
            rig.m_pEditor->idle();
        }
    }
    if (const std::string s = FullRedrawFault(rig, nUnits); !s.empty())
        state.SkipWithError(s.c_str());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * nUnits);
}
BENCHMARK(BM_FullRedrawCold)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_MeterUpdate(benchmark::State& state)
{
    const auto nUnits = static_cast<uint32_t>(state.range(0));
    SRig rig(nUnits);
    if (!Measurable(state, rig, nUnits))
        return;
    // Two readings per unit that differ in every channel, so every meter moves each time.
    struct UNIT_FEED {
        CUnitMan* pUnit;
        std::vector<SPpmBuffer> aReadings[2];
    };
    std::vector<UNIT_FEED> vFeeds;
    size_t nChannels = 0;
    for (size_t u = 0; u < rig.m_vParams.size(); ++u) {
        UNIT_FEED f{rig.m_pEditor->GetUnits()[u].pUnitMan, {}};
        for (int k = 0; k < 2; ++k) {
            f.aReadings[k] = ShownChannels(*rig.m_vParams[u]);
            for (size_t i = 0; i < f.aReadings[k].size(); ++i)
                f.aReadings[k][i].level =
                    k == 0 ? -6.0f - static_cast<float>(i % 7) : -40.0f + static_cast<float>(i % 5);
        }
        nChannels += f.aReadings[0].size();
        vFeeds.push_back(std::move(f));
    }
    if (nChannels < static_cast<size_t>(nUnits) * (kInputs + kOutputs)) {
        state.SkipWithError("fewer meter channels shown than channels");
        return;
    }
    auto feed = [&](int k) {
        for (auto& f : vFeeds)
            rig.m_pEditor->PpmChanged(f.pUnit, static_cast<uint32_t>(f.aReadings[k].size()),
                                      f.aReadings[k].data());
        rig.m_pEditor->idle();
    };
    feed(1);
    VSTGUI::TakePresentedRegion(rig.Frame());
    feed(0);
    size_t nKept = 0;
    for (const auto& f : vFeeds)
        for (const auto& r : f.aReadings[0])
            nKept += r.keep ? 1 : 0;
    if (VSTGUI::TakePresentedRegion(rig.Frame()).isEmpty() || nKept != nChannels) {
        state.SkipWithError("a meter reading drew nothing or was not kept");
        return;
    }
    int k = 1;
    {
        CSwitchCounter switches(state);
        for (auto _ : state) {
            feed(k);
            k ^= 1;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(nChannels));
    state.counters["channels"] = static_cast<double>(nChannels);
}
BENCHMARK(BM_MeterUpdate)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

// The rebuild the editor runs on the idle step after the inventory changed, here with no unit
// changed: each section compares what every unit's box was built from and keeps the boxes as
// they are (a changed unit's box is built again, its strips reused by channel).
void BM_RebuildSections(benchmark::State& state)
{
    const auto nUnits = static_cast<uint32_t>(state.range(0));
    SRig rig(nUnits);
    if (!Measurable(state, rig, nUnits))
        return;
    {
        CSwitchCounter switches(state);
        for (auto _ : state)
            rig.m_pEditor->UpdViews();
    }
    if (const std::string s = rig.Fault(nUnits, false); !s.empty())
        state.SkipWithError(s.c_str());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * nUnits);
}
BENCHMARK(BM_RebuildSections)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

// The same rebuild reached as the inventory change reaches it (a pending full update on the idle
// step), then the drawing that follows: the frame keeps its size and backing image, and the idle
// step draws what the rebuild put back.
void BM_RebuildOnIdleAndDraw(benchmark::State& state)
{
    const auto nUnits = static_cast<uint32_t>(state.range(0));
    SRig rig(nUnits);
    if (!Measurable(state, rig, nUnits))
        return;
    {
        CSwitchCounter switches(state);
        for (auto _ : state) {
            rig.m_pEditor->UpdViewsOnIdle(VC_ALL);
            rig.m_pEditor->idle();
            benchmark::DoNotOptimize(rig.Frame()->getOffscreenContext());
        }
    }
    if (rig.m_pEditor->GetPendingUpdate() != VC_NONE)
        state.SkipWithError("the idle step left the update pending");
    else if (const std::string s = rig.Fault(nUnits); !s.empty())
        state.SkipWithError(s.c_str());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * nUnits);
}
BENCHMARK(BM_RebuildOnIdleAndDraw)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
