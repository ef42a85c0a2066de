#pragma once
// An editor on an offscreen host whose AD section is the real one (the other five sections stay
// empty), over fake units with analog inputs: input type, the three gains, link, switches,
// delay, indicators, group and its group gain and mute, channel names.
#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/ad/ADStrip.h"
#include "gui/ad/ADView.h"
#include "gui/host/VstEditor.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeVlInvent.h"
#include "tests/support/CFakeVlParams.h"
#include "tests/support/CFakeVlProfile.h"
#include "viewkit/frame/VkFrameHost.h"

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

class CRecordingHost : public IGuiCont {
public:
    void SetSize(uint32_t width, uint32_t height) override { m_vSizes.push_back({width, height}); }
    std::vector<std::pair<uint32_t, uint32_t>> m_vSizes;
};

class CAdEditor : public CVstEditor {
public:
    using CVstEditor::CVstEditor;
    CADView* Ad() const { return static_cast<CADView*>(GetSection(SECTION_AD)); }

protected:
    CVlSection* CreateSection(VL_SECTION s, VSTGUI::CFrame* pFrame) override
    {
        if (s == SECTION_AD)
            return new CADView(pFrame, this);
        return new CVlSection(pFrame, this);
    }
};

class AdFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pHostWidget = std::make_unique<QWidget>();
        m_pHostWidget->resize(1000, 700);
        m_pHostWidget->show();
    }
    void TearDown() override
    {
        m_pEditor.reset();
        m_pHostWidget.reset();
        QApplication::processEvents();
    }
    CFakeVlParams& AddUnit(const UNIT_SPEC& s, VL_STATUS status = VL_STATUS_READY)
    {
        m_vParams.push_back(MakeAdUnit(s));
        m_Invent.AddUnit(s.key, status, m_vParams.back().get());
        return *m_vParams.back();
    }
    CAdEditor& Open()
    {
        m_pEditor = std::make_unique<CAdEditor>(&m_Host, &m_Invent, &m_Profile, ProgramSettings{});
        m_pEditor->open(m_pHostWidget.get());
        return *m_pEditor;
    }
    CADView* Ad() const { return m_pEditor->Ad(); }
    CADStrip* Strip(uint32_t j) const
    {
        const auto& v = Ad()->GetStrips();
        return j < v.size() ? v[j].get() : nullptr;
    }
    CFakeVlParams& P(size_t i = 0) { return *m_vParams[i]; }
    uint32_t Idx(uint32_t id, uint32_t ch, size_t unit = 0) { return m_vParams[unit]->IndexOf(id, ch); }
    // The calls made since the last Clear, as (index, value).
    std::vector<std::pair<uint32_t, float>> Writes(size_t unit = 0) const
    {
        std::vector<std::pair<uint32_t, float>> v;
        for (const auto& c : m_vParams[unit]->m_vSetCalls)
            v.push_back({c.index, c.value});
        return v;
    }
    void ClearWrites()
    {
        for (auto& p : m_vParams)
            p->m_vSetCalls.clear();
    }
    VSTGUI::CFrame* Frame() const { return m_pEditor->getFrame(); }
    bool OnFrame(const VSTGUI::CView* pView) const { return pView && Frame()->isChild(pView); }
    QColor Pixel(double x, double y)
    {
        EXPECT_NE(Frame()->getOffscreenContext(), nullptr);
        Frame()->invalid();
        Frame()->idle();
        const QImage img = GetBackingImage(Frame());
        const double s = img.devicePixelRatio();
        return img.pixelColor(static_cast<int>(x * s), static_cast<int>(y * s));
    }

    std::unique_ptr<QWidget> m_pHostWidget;
    std::vector<std::unique_ptr<CFakeVlParams>> m_vParams;
    CFakeVlInvent m_Invent;
    CFakeVlProfile m_Profile;
    CRecordingHost m_Host;
    std::unique_ptr<CAdEditor> m_pEditor;
};

}  // namespace adtest
