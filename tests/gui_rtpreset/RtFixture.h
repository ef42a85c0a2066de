#pragma once
// The routing preset section in the GUI harness, fed by fake units that carry routing presets.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/rtpreset/RtPreView.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/FakeUnitRows.h"
#include "tests/support/GuiHarnessTest.h"

namespace rttest {

using VSTGUI::CPoint;
using VSTGUI::CRect;

// One routing preset of a fake unit.
struct RT_PRESET {
    uint32_t number = 0;  // the unit's preset number
    float sort = 0;
    std::wstring name{};
    std::array<std::wstring, 4> setNames{};
    std::map<uint32_t, uint32_t> outs{};                // row -> destination channel + 1
    std::array<std::map<uint32_t, uint32_t>, 4> ins{};  // per set: row -> source channel + 1
    std::map<uint32_t, float> modes{};                  // k = set * 4 + trigger -> mode
    std::map<uint32_t, float> states{};                 // k -> state
    float actIn = 0;
    float actInSt = 0;
};

// A unit with rows for presets 0 .. nRows - 1 (enable and sort rows for all 32); the presets
// listed are enabled.
inline std::unique_ptr<CFakeVlParams> MakeRtUnit(const std::wstring& key, uint32_t id,
                                                 const std::vector<RT_PRESET>& vPresets, uint32_t nRows = 4)
{
    auto p = std::make_unique<CFakeVlParams>();
    AddUnitIdentity(*p, L"KALO", key, static_cast<float>(id), L"Unit " + key);
    p->AddUnitRow(kPidPpmFeature, 0, 1.0f);
    AddUnitRows(*p, kPidPresetEnable, 32, [](uint32_t) { return 0.0f; });
    AddUnitRows(*p, kPidPresetSort, 32, [](uint32_t) { return 0.0f; });
    for (uint32_t n = 0; n < nRows; ++n) {
        p->AddUnitText(kPidPresetName, n, L"");
        p->AddUnitRow(kPidPresetActIn, n, 0);
        p->AddUnitRow(kPidPresetActInSt, n, 0);
        for (uint32_t s = 0; s < 4; ++s)
            p->AddUnitText(kPidPresetInName, n * 4 + s, L"");
        for (uint32_t k = 0; k < 16; ++k) {
            p->AddUnitRow(kPidPresetTrgModeIn, n * 16 + k, 0);
            p->AddUnitRow(kPidPresetTrgInState, n * 16 + k, 0);
        }
        for (uint32_t r = 0; r < 256; ++r)
            p->AddUnitRow(kPidPresetOutChan, n * 256 + r, 0);
        for (uint32_t c = 0; c < 1024; ++c)
            p->AddUnitRow(kPidPresetInChan, n * 1024 + c, 0);
    }
    for (const RT_PRESET& r : vPresets) {
        const uint32_t n = r.number;
        p->Store(p->IndexOf(kPidPresetEnable, n), 1.0f);
        p->Store(p->IndexOf(kPidPresetSort, n), r.sort);
        p->StoreText(p->IndexOf(kPidPresetName, n), r.name);
        p->Store(p->IndexOf(kPidPresetActIn, n), r.actIn);
        p->Store(p->IndexOf(kPidPresetActInSt, n), r.actInSt);
        for (uint32_t s = 0; s < 4; ++s) {
            p->StoreText(p->IndexOf(kPidPresetInName, n * 4 + s), r.setNames[s]);
            for (const auto& [row, v] : r.ins[s])
                p->Store(p->IndexOf(kPidPresetInChan, n * 1024 + s * 256 + row), static_cast<float>(v));
        }
        for (const auto& [row, v] : r.outs)
            p->Store(p->IndexOf(kPidPresetOutChan, n * 256 + row), static_cast<float>(v));
        for (const auto& [k, v] : r.modes)
            p->Store(p->IndexOf(kPidPresetTrgModeIn, n * 16 + k), v);
        for (const auto& [k, v] : r.states)
            p->Store(p->IndexOf(kPidPresetTrgInState, n * 16 + k), v);
    }
    return p;
}

// The editor with the real routing preset section over the units added.
class RtFixture : public GuiHarnessTest {
protected:
    CFakeVlParams& AddUnit(const std::wstring& key, uint32_t id, const std::vector<RT_PRESET>& vPresets)
    {
        return AddParams(MakeRtUnit(key, id, vPresets), key);
    }
    CHarnessEditor& Open() { return OpenEditor({.real = {SECTION_RTPRESET}, .width = 1200, .height = 700}); }
    CRtPreView& View() const { return *m_pEditor->Section<CRtPreView>(SECTION_RTPRESET); }
    CRtPreStrip* Strip(uint32_t g) const
    {
        const auto& v = View().GetStrips();
        return g < v.size() ? v[g].get() : nullptr;
    }
    // A view's rectangle relative to its strip's top-left corner.
    static CRect InStrip(CRtPreStrip* pStrip, const CRect& r)
    {
        CRect s;
        pStrip->GetGroupSize(s);
        return CRect(r).offset(-s.left, -s.top);
    }
    static CRect InStrip(CRtPreStrip* pStrip, VSTGUI::CView* pView)
    {
        return InStrip(pStrip, pView->getViewSize());
    }
    CRect SectionRect(VL_SECTION s) const
    {
        CRect r;
        m_pEditor->GetSection(s)->GetGroupSize(r);
        return r;
    }
};

}  // namespace rttest
