#pragma once
// An open editor over fake units whose sections pass every change and timer tick on to the
// unit headers a test registers, as the real sections do, plus pixel helpers.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gui/host/VstEditor.h"
#include "gui/section/Header.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeVlInvent.h"
#include "tests/support/CFakeVlParams.h"
#include "tests/support/CFakeVlProfile.h"
#include "viewkit/frame/VkFrameHost.h"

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

class CRelayEditor : public CVstEditor {
public:
    using CVstEditor::CVstEditor;
    CRelaySection* Relay() const { return static_cast<CRelaySection*>(GetSection(kSectionScreenOrder[0])); }

protected:
    CVlSection* CreateSection(VL_SECTION s, CFrame* pFrame) override
    {
        const bool bFirst = s == kSectionScreenOrder[0];
        return new CRelaySection(pFrame, this, bFirst ? 1000 : 0, bFirst ? 500 : 0);
    }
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

class HeaderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pHostWidget = std::make_unique<QWidget>();
        m_pHostWidget->resize(1000, 500);
        m_pHostWidget->show();
        AddUnit({.key = L"A", .fUnitId = 10, .name = L"Stage"});
        AddUnit({.key = L"B", .fUnitId = 3, .name = L"Booth", .bGain6dB = false});
    }
    void AddUnit(const UNIT_SPEC& spec)
    {
        m_vParams.push_back(MakeUnit(spec));
        m_Invent.AddUnit(spec.key, VL_STATUS_READY, m_vParams.back().get());
    }
    void TearDown() override
    {
        if (m_pEditor && m_pEditor->Relay())
            m_pEditor->Relay()->m_vHeaders.clear();
        for (auto& p : m_vHeaders)
            p->Terminate();
        m_vHeaders.clear();
        m_pEditor.reset();
        m_pHostWidget.reset();
        QApplication::processEvents();
    }
    CRelayEditor& Open()
    {
        m_pEditor = std::make_unique<CRelayEditor>(&m_Host, &m_Invent, &m_Profile, ProgramSettings{});
        m_pEditor->open(m_pHostWidget.get());
        return *m_pEditor;
    }
    CFrame* Frame() const { return m_pEditor->getFrame(); }
    CUnitMan* Model(const std::wstring& key) const
    {
        for (const auto& d : m_pEditor->GetUnits())
            if (d.key == key)
                return d.pUnitMan;
        return nullptr;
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
        m_pEditor->Relay()->m_vHeaders.push_back(p);
        m_vHeaders.push_back(p);
        return p;
    }
    void Show(CViewGroup* p)
    {
        p->ShowGroup(true);
        p->AddSubviews();
    }
    void Render()
    {
        ASSERT_NE(Frame()->getOffscreenContext(), nullptr);
        Frame()->invalid();
        Frame()->idle();
    }
    QColor Pixel(double x, double y) const
    {
        const QImage img = VSTGUI::GetBackingImage(Frame());
        const double s = img.devicePixelRatio();
        return img.pixelColor(static_cast<int>(x * s), static_cast<int>(y * s));
    }
    // Pixels of the rectangle brighter than the threshold in every channel.
    int BrightPixels(const CRect& r, int nThreshold) const
    {
        const QImage img = VSTGUI::GetBackingImage(Frame());
        const double s = img.devicePixelRatio();
        int n = 0;
        for (int y = static_cast<int>(r.top * s); y < static_cast<int>(r.bottom * s); ++y)
            for (int x = static_cast<int>(r.left * s); x < static_cast<int>(r.right * s); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() > nThreshold && c.green() > nThreshold && c.blue() > nThreshold)
                    ++n;
            }
        return n;
    }
    bool OnFrame(VSTGUI::CView* pView) const { return pView && Frame()->isChild(pView); }

    std::unique_ptr<QWidget> m_pHostWidget;
    std::vector<std::unique_ptr<CFakeVlParams>> m_vParams;
    CFakeVlInvent m_Invent;
    CFakeVlProfile m_Profile;
    struct CNoHost : IGuiCont {
        void SetSize(uint32_t, uint32_t) override {}
    } m_Host;
    std::unique_ptr<CRelayEditor> m_pEditor;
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
