#pragma once
// The GUI harness with sections that pass every change and timer tick on to the unit headers a
// test registers, as the real sections do.
#include <QColor>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gui/section/Header.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/GuiHarnessTest.h"

namespace hdrtest {

using VSTGUI::CPoint;
using VSTGUI::CRect;
using VSTGUI::SharedPointer;

// Passes changes and ticks on to the registered headers; the first section on screen is large
// enough for every header a test places.
class CRelaySection : public CVlSection {
public:
    CRelaySection(CFrame* pFrame, CVstEditor* pEditor, VSTGUI::CCoord w, VSTGUI::CCoord h)
        : CVlSection(pFrame, pEditor), m_dWidth(w), m_dHeight(h)
    {}
    void UpdateView() override
    {
        m_GroupRect = CRect(m_GroupRect.left, m_GroupRect.top, m_GroupRect.left + m_dWidth,
                            m_GroupRect.top + m_dHeight);
    }
    tVlResult ParamChanged(CUnitMan* pUnit, bool bEnable, uint32_t reason, uint32_t index, float value,
                           std::wstring* text) override
    {
        for (CHeader* p : m_vHeaders)
            p->ParamChanged(pUnit, bEnable, reason, index, value, text);
        return 0;
    }
    void TimerTick() override
    {
        for (CHeader* p : m_vHeaders)
            p->TimerTick();
    }

    std::vector<CHeader*> m_vHeaders;
    VSTGUI::CCoord m_dWidth, m_dHeight;
};

// A member of fixed size that records its layout calls.
class CFixedGroup : public CViewGroup {
public:
    CFixedGroup(CFrame* pFrame, VSTGUI::CCoord w, VSTGUI::CCoord h) : CViewGroup(pFrame)
    {
        m_GroupRect = CRect(0, 0, w, h);
    }
    void GetGroupSize(CRect& rect) override { rect = m_GroupRect; }
    void PlaceViews(bool) override { ++m_nPlaced; }
    int m_nPlaced = 0;
};

struct UNIT_SPEC {
    std::wstring key;
    float fUnitId = 1;
    std::wstring name = L"Unit";
    bool bGain6dB = true;
};

inline std::unique_ptr<CFakeVlParams> MakeUnit(const UNIT_SPEC& spec)
{
    auto p = std::make_unique<CFakeVlParams>();
    p->AddRow({.id = kPidDeviceType, .kind = PARAM_KIND_TEXT, .text = L"KALO"});
    p->AddRow({.id = kPidUnitId, .kind = PARAM_KIND_INT, .min = 0, .max = 99, .value = spec.fUnitId});
    p->AddRow({.id = kPidUnitName, .kind = PARAM_KIND_TEXT, .text = spec.name});
    p->AddRow({.id = kPidEqAvailable, .kind = PARAM_KIND_ONOFF, .value = 0});
    p->AddRow({.id = kPidSyncInput, .kind = PARAM_KIND_INT, .max = 8, .value = 0});
    p->AddRow({.id = kPidExternalSync, .kind = PARAM_KIND_ONOFF, .value = 0});
    p->AddRow({.id = kPidDaUnlock, .kind = PARAM_KIND_ONOFF, .value = 0});
    p->AddRow({.id = kPidLineClipLevel,
               .kind = PARAM_KIND_ENUM,
               .max = 3,
               .value = 1,
               .labels = {L"+24 dBu", L"+22 dBu", L"+18 dBu", L"+15 dBu"}});
    if (spec.bGain6dB)
        p->AddRow({.id = kPidDa6dBGain, .kind = PARAM_KIND_ONOFF, .value = 0});
    for (uint32_t c = 0; c < 4; ++c)
        p->AddRow({.id = kPidDaMute, .channel = c, .kind = PARAM_KIND_ONOFF});
    for (uint32_t c = 0; c < 4; ++c)
        p->AddRow({.id = kPidDaType,
                   .channel = c,
                   .kind = PARAM_KIND_ENUM,
                   .max = 2,
                   .labels = {L"Line", L"Monitor", L"Headphone"}});
    for (uint32_t c = 0; c < 64; ++c) {
        p->AddRow({.id = kPidAdPresent, .channel = c, .kind = PARAM_KIND_REAL, .value = c < 2 ? 1.0f : 0.0f});
        p->AddRow({.id = kPidDaPresent, .channel = c, .kind = PARAM_KIND_REAL, .value = c < 4 ? 1.0f : 0.0f});
    }
    return p;
}

// Two units, and an editor whose sections are relays for the headers a test places.
class HeaderFixture : public GuiHarnessTest {
protected:
    void SetUp() override
    {
        AddUnit({.key = L"A", .fUnitId = 10, .name = L"Stage"});
        AddUnit({.key = L"B", .fUnitId = 3, .name = L"Booth", .bGain6dB = false});
    }
    void AddUnit(const UNIT_SPEC& spec) { AddParams(MakeUnit(spec), spec.key); }
    void TearDown() override
    {
        if (m_pEditor && Relay())
            Relay()->m_vHeaders.clear();
        for (auto& p : m_vHeaders)
            p->Terminate();
        m_vHeaders.clear();
        GuiHarnessTest::TearDown();
    }
    CHarnessEditor& Open()
    {
        return OpenEditor(
            {.width = 1000, .height = 500, .make = [](VL_SECTION s, CFrame* pFrame, CVstEditor* pEditor) {
                 const bool bFirst = s == kSectionScreenOrder[0];
                 return new CRelaySection(pFrame, pEditor, bFirst ? 1000 : 0, bFirst ? 500 : 0);
             }});
    }
    CRelaySection* Relay() const
    {
        return static_cast<CRelaySection*>(m_pEditor->GetSection(kSectionScreenOrder[0]));
    }
    CFakeVlParams& Params(const std::wstring& key) const
    {
        return *m_vParams[static_cast<size_t>(key[0] - L'A')];
    }
    uint32_t Index(const std::wstring& key, uint32_t id, uint32_t channel = 0) const
    {
        return Params(key).IndexOf(id, channel);
    }

    // A unit header on the editor's frame, shown, that hears the editor's changes and ticks.
    CHeader* MakeHeader(const std::wstring& key, HEADER_MODE eMode, CPoint at = CPoint(50, 10))
    {
        if (!m_pEditor)
            Open();
        auto p =
            SharedPointer<CHeader>::adopt(new CHeader(CRect(at, CPoint(0, 0)), Frame(), m_pEditor.get()));
        EXPECT_TRUE(p->Initialize(Model(key), eMode));
        p->ShowGroup(true);
        p->AddSubviews();
        Relay()->m_vHeaders.push_back(p);
        m_vHeaders.push_back(p);
        return p;
    }
    void Show(CViewGroup* p)
    {
        p->ShowGroup(true);
        p->AddSubviews();
    }

    std::vector<SharedPointer<CHeader>> m_vHeaders;
};

// Which of red, green, blue and orange a drawn colour is, or "other".
inline std::string Hue(const QColor& c)
{
    const int r = c.red(), g = c.green(), b = c.blue();
    if (r > 150 && g > 60 && g < 200 && b < 60)
        return "orange";
    if (r > g + 60 && r > b + 60)
        return "red";
    if (g > r + 60 && g > b + 60)
        return "green";
    if (b > r + 60 && b > g + 60)
        return "blue";
    if (r > g + 40 && b > g + 40)
        return "magenta";
    return "other";
}

}  // namespace hdrtest
