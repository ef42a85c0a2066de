#pragma once
// The DA section in the GUI harness, fed by fake units with analog outputs.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/da/DAStrip.h"
#include "gui/da/DAView.h"
#include "shared/vocab/VlParamIds.h"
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
    float countMax = 2;
};

inline std::unique_ptr<CFakeVlParams> MakeDaUnit(const DA_UNIT& u)
{
    auto p = std::make_unique<CFakeVlParams>();
    p->AddRow({.id = kPidDeviceType, .kind = PARAM_KIND_TEXT, .text = u.type});
    p->AddRow({.id = kPidSerialNumber, .kind = PARAM_KIND_TEXT, .text = u.key});
    p->AddRow({.id = kPidUnitId,
               .kind = PARAM_KIND_INT,
               .max = 255,
               .value = static_cast<float>(u.id),
               .name = L"Unit ID"});
    p->AddRow({.id = kPidUnitName, .kind = PARAM_KIND_TEXT, .text = L"Unit " + u.key, .name = L"Unit Name"});
    if (u.meters)
        p->AddRow({.id = kPidPpmFeature, .kind = PARAM_KIND_ONOFF, .value = 1.0f, .name = L"PPM Feature"});
    if (u.gain6)
        p->AddRow({.id = kPidDa6dBGain, .kind = PARAM_KIND_ONOFF, .name = L"6dB Gain"});
    for (uint32_t c = 0; c < 64; ++c)
        p->AddRow({.id = kPidDaPresent,
                   .channel = c,
                   .kind = PARAM_KIND_REAL,
                   .value = c < u.strips ? 1.0f : 0.0f});
    for (uint32_t c = 0; c < u.strips; ++c) {
        if (u.level)
            p->AddRow({.id = kPidMaxOutputLevel,
                       .channel = c,
                       .kind = PARAM_KIND_REAL,
                       .min = -60,
                       .max = 24,
                       .value = 0,
                       .name = L"Max Output Level",
                       .unit = L"dBu",
                       .step = 0.1f});
        p->AddRow({.id = kPidDaMute, .channel = c, .kind = PARAM_KIND_ONOFF, .name = L"DA Mute"});
        const float fCount = c < u.counts.size() ? static_cast<float>(u.counts[c]) : 1.0f;
        p->AddRow({.id = kPidDaChannelCount,
                   .channel = c,
                   .kind = PARAM_KIND_INT,
                   .min = 1,
                   .max = u.countMax,
                   .value = fCount,
                   .name = L"DA channel count"});
        p->AddRow({.id = kPidDaFilter, .channel = c, .kind = PARAM_KIND_ONOFF, .name = L"DA Filter"});
        if (c < u.daTypes.size() && u.daTypes[c] >= 0)
            p->AddRow({.id = kPidDaType,
                       .channel = c,
                       .kind = PARAM_KIND_ENUM,
                       .max = 2,
                       .value = static_cast<float>(u.daTypes[c]),
                       .name = L"DA Type",
                       .labels = {L"Line", L"Monitor", L"Headphone"}});
        p->AddRow({.id = kPidDaSignal, .channel = c, .kind = PARAM_KIND_ONOFF, .name = L"DA Signal"});
        p->AddRow({.id = kPidOutChannelName,
                   .channel = c,
                   .kind = PARAM_KIND_TEXT,
                   .text = L"Out " + std::to_wstring(c + 1),
                   .name = L"Out Channel Name"});
    }
    // Carriers by output channel: a strip of two channels reaches one past its local channel.
    for (uint32_t c = 0; c < u.strips + 2; ++c)
        p->AddRow({.id = kPidDaCarrier, .channel = c, .kind = PARAM_KIND_ONOFF, .name = L"DA Carrier"});
    if (u.outputLabels)
        for (uint32_t x = 0; x < 512; ++x)
            p->AddRow({.id = kPidOutputLabel,
                       .channel = x,
                       .kind = PARAM_KIND_TEXT,
                       .text = L"Label " + std::to_wstring(x),
                       .name = L"Output Label"});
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
