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
#include "tests/support/FakeUnitRows.h"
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
    AddUnitIdentity(*p, L"KALO", {}, spec.fUnitId, spec.name);
    p->AddUnitRow(kPidEqAvailable, 0, 0);
    p->AddUnitRow(kPidSyncInput, 0, 0);
    p->AddUnitRow(kPidExternalSync, 0, 0);
    // The DA unlock alarm and the level menu's line level (one enumeration) are the older
    // family's, from its table.
    p->AddOlderRow(kPidDaUnlock, 0, 0);
    p->AddOlderRow(kPidLineClipLevel, 0, 0);
    if (spec.bGain6dB)
        p->AddUnitRow(kPidDa6dBGain, 0, 0);
    AddUnitRows(*p, kPidDaMute, 4, [](uint32_t) { return 0.0f; });
    AddUnitRows(*p, kPidDaType, 4, [](uint32_t) { return 0.0f; });
    AddUnitRows(*p, kPidAdPresent, 64, [](uint32_t c) { return c < 2 ? 1.0f : 0.0f; });
    AddUnitRows(*p, kPidDaPresent, 64, [](uint32_t c) { return c < 4 ? 1.0f : 0.0f; });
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
