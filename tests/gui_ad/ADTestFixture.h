#pragma once
// The AD section in the GUI harness, over fake units with analog inputs: input type, the three
// gains, link, switches, delay, indicators, group and its group gain and mute, channel names.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/ad/ADStrip.h"
#include "gui/ad/ADView.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/GuiHarnessTest.h"

namespace adtest {

using VSTGUI::CPoint;
using VSTGUI::CRect;

struct UNIT_SPEC {
    std::wstring key = L"A";
    uint32_t id = 1;
    uint32_t nChans = 2;
    bool bMeters = true;
    float fType = 1;                       // every channel's input type
    std::map<uint32_t, float> mapLink{};   // channels with a link parameter, and its value
    std::vector<uint32_t> vInputLabels{};  // cross points with an input label
    uint32_t lineLevelFlags = 0;
    uint32_t phantomFlags = 0;  // PARAM_COUNT_PER_PAIR: one phantom switch per pair
    float fLineLevel = 18;
    float fMicGain = 20;
    float fGroup = 0;
};

inline std::unique_ptr<CFakeVlParams> MakeAdUnit(const UNIT_SPEC& s)
{
    auto p = std::make_unique<CFakeVlParams>();
    p->AddRow({.id = kPidDeviceType, .kind = PARAM_KIND_TEXT, .text = L"KALO"});
    p->AddRow({.id = kPidSerialNumber, .kind = PARAM_KIND_TEXT, .text = s.key});
    p->AddRow({.id = kPidUnitId, .kind = PARAM_KIND_INT, .max = 255, .value = static_cast<float>(s.id)});
    p->AddRow({.id = kPidUnitName, .kind = PARAM_KIND_TEXT, .text = L"Unit " + s.key});
    if (s.bMeters)
        p->AddRow({.id = kPidPpmFeature, .kind = PARAM_KIND_ONOFF, .value = 1.0f});
    for (uint32_t i = 0; i < 64; ++i) {
        p->AddRow({.id = kPidAdPresent,
                   .channel = i,
                   .kind = PARAM_KIND_REAL,
                   .value = i < s.nChans ? 1.0f : 0.0f});
        p->AddRow({.id = kPidDaPresent, .channel = i, .kind = PARAM_KIND_REAL, .value = 0.0f});
    }
    std::vector<std::wstring> vGroups = {L"-"};
    for (uint32_t g = 1; g <= 32; ++g)
        vGroups.push_back(L"G" + std::to_wstring(g));
    for (uint32_t c = 0; c < s.nChans; ++c) {
        p->AddRow({.id = kPidAdInput,
                   .channel = c,
                   .kind = PARAM_KIND_ENUM,
                   .max = 2,
                   .value = s.fType,
                   .name = L"Input Type",
                   .labels = {L"Line", L"Mic", L"Inst"}});
        p->AddRow({.id = kPidMicGain,
                   .channel = c,
                   .kind = PARAM_KIND_REAL,
                   .min = 0,
                   .max = 60,
                   .value = s.fMicGain,
                   .name = L"Mic Gain",
                   .unit = L"dB",
                   .step = 0.5f});
        p->AddRow({.id = kPidInstGain,
                   .channel = c,
                   .kind = PARAM_KIND_REAL,
                   .min = 0,
                   .max = 30,
                   .value = 10,
                   .name = L"Inst Gain",
                   .unit = L"dB",
                   .step = 0.5f});
        p->AddRow({.id = kPidLineClipLevel,
                   .channel = c,
                   .kind = PARAM_KIND_INT,
                   .min = 9,
                   .max = 30,
                   .value = s.fLineLevel,
                   .name = L"Line Level",
                   .unit = L"dBu",
                   .flags = s.lineLevelFlags});
        if (auto it = s.mapLink.find(c); it != s.mapLink.end())
            p->AddRow({.id = kPidAdLinkMode,
                       .channel = c,
                       .kind = PARAM_KIND_ONOFF,
                       .value = it->second,
                       .name = L"Link"});
        const bool bPerPair = s.phantomFlags == PARAM_COUNT_PER_PAIR;
        if (!bPerPair || c % 2 == 0)
            p->AddRow({.id = kPidPhantomPower,
                       .channel = bPerPair ? c / 2 : c,
                       .kind = PARAM_KIND_ONOFF,
                       .name = L"Phantom",
                       .flags = s.phantomFlags});
        p->AddRow({.id = kPidLowCut, .channel = c, .kind = PARAM_KIND_ONOFF, .name = L"Low Cut"});
        p->AddRow({.id = kPidPhaseInversion, .channel = c, .kind = PARAM_KIND_ONOFF, .name = L"Phase"});
        p->AddRow({.id = kPidAdMute, .channel = c, .kind = PARAM_KIND_ONOFF, .name = L"Mute"});
        p->AddRow({.id = kPidAdDelay,
                   .channel = c,
                   .kind = PARAM_KIND_REAL,
                   .max = 100,
                   .name = L"Delay",
                   .step = 0.1f});
        p->AddRow({.id = kPidAdOverload, .channel = c, .kind = PARAM_KIND_ONOFF});
        p->AddRow({.id = kPidAdSignal, .channel = c, .kind = PARAM_KIND_ONOFF});
        p->AddRow({.id = kPidAdGroup,
                   .channel = c,
                   .kind = PARAM_KIND_ENUM,
                   .max = 32,
                   .value = s.fGroup,
                   .name = L"Group",
                   .labels = vGroups});
        p->AddRow({.id = kPidInChannelName,
                   .channel = c,
                   .kind = PARAM_KIND_TEXT,
                   .text = L"In " + std::to_wstring(c + 1)});
    }
    for (uint32_t x : s.vInputLabels)
        p->AddRow({.id = kPidInputLabel,
                   .channel = x,
                   .kind = PARAM_KIND_TEXT,
                   .text = L"Label " + std::to_wstring(x)});
    for (uint32_t g = 0; g < 32; ++g) {
        p->AddRow({.id = kPidAdGroupGain,
                   .channel = g,
                   .kind = PARAM_KIND_REAL,
                   .min = -60,
                   .max = 60,
                   .name = L"Group Gain",
                   .step = 0.5f});
        p->AddRow({.id = kPidAdGroupMute, .channel = g, .kind = PARAM_KIND_ONOFF});
    }
    return p;
}

// The editor with the real AD section over the units added.
class AdFixture : public GuiHarnessTest {
protected:
    CFakeVlParams& AddUnit(const UNIT_SPEC& s, VL_STATUS status = VL_STATUS_READY)
    {
        return AddParams(MakeAdUnit(s), s.key, status);
    }
    CHarnessEditor& Open() { return OpenEditor({.real = {SECTION_AD}, .width = 1000, .height = 700}); }
    CADView* Ad() const { return m_pEditor->Section<CADView>(SECTION_AD); }
    CADStrip* Strip(uint32_t j) const
    {
        const auto& v = Ad()->GetStrips();
        return j < v.size() ? v[j].get() : nullptr;
    }
    // The pixel at a frame point after drawing the whole frame, which must have a backing image.
    QColor DrawnPixel(double x, double y)
    {
        Render();
        return Pixel(x, y);
    }
    CFakeVlParams& P(size_t i = 0) { return *m_vParams[i]; }
    uint32_t Idx(uint32_t id, uint32_t ch, size_t unit = 0) { return m_vParams[unit]->IndexOf(id, ch); }
};

}  // namespace adtest
