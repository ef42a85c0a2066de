#pragma once
// The DA section in the GUI harness, fed by fake units with analog outputs.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/da/DAStrip.h"
#include "gui/da/DAView.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/FakeUnitRows.h"
#include "tests/support/GuiHarnessTest.h"

namespace datest {

using VSTGUI::CPoint;
using VSTGUI::CRect;

// What a fake unit with analog outputs offers.
struct DA_UNIT {
    std::wstring key = L"A";
    uint32_t id = 1;
    std::wstring type = L"KALO";
    uint32_t strips = 2;             // DA strips present at channels 0 .. strips - 1
    bool meters = true;              // has "PPM Feature" (1)
    std::vector<uint32_t> counts{};  // "DA channel count" per channel (default 1)
    std::vector<int> daTypes{};      // DA type per channel; -1: no such parameter
    bool level = true;               // has "Max Output Level"
    bool outputLabels = false;       // has "Output Label" on every cross point
    bool gain6 = false;              // has "6dB Gain"
};

inline std::unique_ptr<CFakeVlParams> MakeDaUnit(const DA_UNIT& u)
{
    auto p = std::make_unique<CFakeVlParams>();
    AddUnitIdentity(*p, u.type, u.key, static_cast<float>(u.id), L"Unit " + u.key);
    if (u.meters)
        p->AddUnitRow(kPidPpmFeature, 0, 1.0f);
    if (u.gain6)
        p->AddUnitRow(kPidDa6dBGain, 0, 0.0f);
    AddUnitRows(*p, kPidDaPresent, 64, [&](uint32_t c) { return c < u.strips ? 1.0f : 0.0f; });
    for (uint32_t c = 0; c < u.strips; ++c) {
        if (u.level)
            p->AddUnitRow(kPidMaxOutputLevel, c, 0.0f);
        p->AddUnitRow(kPidDaMute, c, 0.0f);
        // A count beyond the table's range is a unit misreporting, which the view must survive.
        p->AddUnitRow(kPidDaChannelCount, c, c < u.counts.size() ? static_cast<float>(u.counts[c]) : 1.0f);
        p->AddUnitRow(kPidDaFilter, c, 0.0f);
        if (c < u.daTypes.size() && u.daTypes[c] >= 0)
            p->AddUnitRow(kPidDaType, c, static_cast<float>(u.daTypes[c]));
        p->AddUnitRow(kPidDaSignal, c, 0.0f);
        p->AddUnitText(kPidOutChannelName, c, L"Out " + std::to_wstring(c + 1));
    }
    // Carriers by output channel: a strip of two channels reaches one past its local channel.
    AddUnitRows(*p, kPidDaCarrier, u.strips + 2, [](uint32_t) { return 0.0f; });
    if (u.outputLabels)
        for (uint32_t x = 0; x < 512; ++x)
            p->AddUnitText(kPidOutputLabel, x, L"Label " + std::to_wstring(x));
    return p;
}

// The editor with the real DA section (or, for strips tested alone, none) over the units added.
class DaFixture : public GuiHarnessTest {
protected:
    CFakeVlParams& AddUnit(const DA_UNIT& u, VL_STATUS status = VL_STATUS_READY)
    {
        return AddParams(MakeDaUnit(u), u.key, status);
    }
    CHarnessEditor& Open(bool bSection = true)
    {
        // The other sections stay empty, so only this one shows and keeps meters.
        return OpenEditor({.real = bSection ? std::vector<VL_SECTION>{SECTION_DA} : std::vector<VL_SECTION>{},
                           .width = 1200,
                           .height = 700});
    }
    CDAView& View() const { return *m_pEditor->Section<CDAView>(SECTION_DA); }
    CDAStrip* Strip(uint32_t g) const
    {
        const auto& v = View().GetStrips();
        return g < v.size() ? v[g].get() : nullptr;
    }
    // The drawn face of strip s's "M" button left of its caption, before and after the unit
    // reports its channel's mute on.
    std::pair<QColor, QColor> MuteFaceOffOn(CFakeVlParams& p, CDAStrip* s, uint32_t nChannel)
    {
        CVlButton* pMute = s->GetButtons()->GetButton(CDAStrip::kButtonMute);
        EXPECT_TRUE(OnFrame(pMute));
        const CRect r = pMute->getViewSize();
        const double x = r.left + 3, y = r.top + r.getHeight() / 2;
        Render();
        const QColor off = Pixel(x, y);
        p.UnitReports(p.IndexOf(kPidDaMute, nChannel), 1.0f);
        Render();
        return {off, Pixel(x, y)};
    }
};

}  // namespace datest
