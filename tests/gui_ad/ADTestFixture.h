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
#include "tests/support/FakeUnitRows.h"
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
    bool bIntLineLevel = true;  // false: the network table's real line level
    uint32_t phantomFlags = 0;  // PARAM_COUNT_PER_PAIR: the older family's switch per pair
    float fLineLevel = 18;
    float fMicGain = 20;
    float fGroup = 0;
};

inline std::unique_ptr<CFakeVlParams> MakeAdUnit(const UNIT_SPEC& s)
{
    auto p = std::make_unique<CFakeVlParams>();
    AddUnitIdentity(*p, L"KALO", s.key, static_cast<float>(s.id), L"Unit " + s.key);
    if (s.bMeters)
        p->AddUnitRow(kPidPpmFeature, 0, 1.0f);
    AddUnitRows(*p, kPidAdPresent, 64, [&](uint32_t c) { return c < s.nChans ? 1.0f : 0.0f; });
    AddUnitRows(*p, kPidDaPresent, 64, [](uint32_t) { return 0.0f; });
    for (uint32_t c = 0; c < s.nChans; ++c) {
        p->AddUnitRow(kPidAdInput, c, s.fType);
        p->AddUnitRow(kPidMicGain, c, s.fMicGain);
        p->AddUnitRow(kPidInstGain, c, 10);
        FAKE_PARAM_ROW level = CFakeVlParams::UnitRow(kPidLineClipLevel, c);
        level.value = s.fLineLevel;
        level.flags |= s.lineLevelFlags;
        // No unit table defines the integer line level the strip's level buttons need (a network
        // unit's is real, an older unit's one enumeration): those cases ask for it.
        if (s.bIntLineLevel) {
            level.kind = PARAM_KIND_INT;
            level.step = 1.0f;
        }
        p->AddRow(level);
        if (auto it = s.mapLink.find(c); it != s.mapLink.end()) {
            // The table holds one link; the strip reads one per channel, so later pairs take
            // the same definition.
            FAKE_PARAM_ROW link = CFakeVlParams::UnitRow(kPidAdLinkMode, 0);
            link.channel = c;
            link.value = it->second;
            p->AddRow(link);
        }
        // The network table's phantom switch is one per input; the older family's, like its
        // low cut and delay, come from its own table.
        const bool bPerPair = s.phantomFlags == PARAM_COUNT_PER_PAIR;
        if (!bPerPair)
            p->AddUnitRow(kPidPhantomPower, c, 0);
        else if (c % 2 == 0)
            p->AddOlderRow(kPidPhantomPower, c / 2, 0);
        AddAdInputRows(*p, c, s.fGroup);
    }
    for (uint32_t x : s.vInputLabels)
        p->AddUnitText(kPidInputLabel, x, L"Label " + std::to_wstring(x));
    AddUnitRows(*p, kPidAdGroupGain, 32, [](uint32_t) { return 0.0f; });
    AddUnitRows(*p, kPidAdGroupMute, 32, [](uint32_t) { return 0.0f; });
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
