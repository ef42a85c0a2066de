#pragma once
// An editor on a shown host widget whose routing preset section is the real one (the other
// sections stay empty), fed by fake units that carry routing presets.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/host/VstEditor.h"
#include "gui/model/UnitMan.h"
#include "gui/rtpreset/RtPreView.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeVlInvent.h"
#include "tests/support/CFakeVlParams.h"
#include "tests/support/CFakeVlProfile.h"
#include "viewkit/frame/VkFrameHost.h"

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
    p->AddRow({.id = kPidDeviceType, .kind = PARAM_KIND_TEXT, .text = L"KALO"});
    p->AddRow({.id = kPidSerialNumber, .kind = PARAM_KIND_TEXT, .text = key});
    p->AddRow({.id = kPidUnitId, .kind = PARAM_KIND_INT, .max = 255, .value = static_cast<float>(id)});
    p->AddRow({.id = kPidUnitName, .kind = PARAM_KIND_TEXT, .text = L"Unit " + key});
    p->AddRow({.id = kPidPpmFeature, .kind = PARAM_KIND_ONOFF, .value = 1.0f, .name = L"PPM Feature"});
    for (uint32_t n = 0; n < 32; ++n) {
        p->AddRow({.id = kPidPresetEnable, .channel = n, .kind = PARAM_KIND_ONOFF, .name = L"Preset Enable"});
        p->AddRow(
            {.id = kPidPresetSort, .channel = n, .kind = PARAM_KIND_INT, .max = 255, .name = L"Preset Sort"});
    }
    for (uint32_t n = 0; n < nRows; ++n) {
        p->AddRow({.id = kPidPresetName, .channel = n, .kind = PARAM_KIND_TEXT, .name = L"Preset Name"});
        p->AddRow({.id = kPidPresetActIn,
                   .channel = n,
                   .kind = PARAM_KIND_INT,
                   .max = 4,
                   .name = L"Preset Act In"});
        p->AddRow({.id = kPidPresetActInSt, .channel = n, .kind = PARAM_KIND_INT, .max = 4});
        for (uint32_t s = 0; s < 4; ++s)
            p->AddRow({.id = kPidPresetInName, .channel = n * 4 + s, .kind = PARAM_KIND_TEXT});
        for (uint32_t k = 0; k < 16; ++k) {
            p->AddRow({.id = kPidPresetTrgModeIn, .channel = n * 16 + k, .kind = PARAM_KIND_INT, .max = 8});
            p->AddRow({.id = kPidPresetTrgInState, .channel = n * 16 + k, .kind = PARAM_KIND_INT, .max = 1});
        }
        for (uint32_t r = 0; r < 256; ++r)
            p->AddRow({.id = kPidPresetOutChan, .channel = n * 256 + r, .kind = PARAM_KIND_INT, .max = 2048});
        for (uint32_t c = 0; c < 1024; ++c)
            p->AddRow({.id = kPidPresetInChan, .channel = n * 1024 + c, .kind = PARAM_KIND_INT, .max = 2048});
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

class CRtEditor : public CVstEditor {
public:
    CRtEditor(IGuiCont* pHost, IVlInvent* pInvent, IVlProfMan* pProf)
        : CVstEditor(pHost, pInvent, pProf, ProgramSettings{})
    {}
    CRtPreView* View() const { return static_cast<CRtPreView*>(GetSection(SECTION_RTPRESET)); }

protected:
    CVlSection* CreateSection(VL_SECTION s, VSTGUI::CFrame* pFrame) override
    {
        if (s == SECTION_RTPRESET)
            return new CRtPreView(pFrame, this);
        return new CVlSection(pFrame, this);
    }
};

class CRtNullHost : public IGuiCont {
public:
    void SetSize(uint32_t, uint32_t) override {}
};

class RtFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_pEditor.reset();
        m_pHostWidget.reset();
        QApplication::processEvents();
    }
    CFakeVlParams& AddUnit(const std::wstring& key, uint32_t id, const std::vector<RT_PRESET>& vPresets)
    {
        m_vParams.push_back(MakeRtUnit(key, id, vPresets));
        m_Invent.AddUnit(key, VL_STATUS_READY, m_vParams.back().get());
        return *m_vParams.back();
    }
    CRtEditor& Open()
    {
        m_pHostWidget = std::make_unique<QWidget>();
        m_pHostWidget->resize(1200, 700);
        m_pHostWidget->show();
        m_pEditor = std::make_unique<CRtEditor>(&m_Host, &m_Invent, &m_Profile);
        m_pEditor->open(m_pHostWidget.get());
        return *m_pEditor;
    }
    CRtPreView& View() const { return *m_pEditor->View(); }
    VSTGUI::CFrame* Frame() const { return m_pEditor->getFrame(); }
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
    bool OnFrame(const VSTGUI::CView* pView) const { return pView && Frame()->isChild(pView); }
    CRect SectionRect(VL_SECTION s) const
    {
        CRect r;
        m_pEditor->GetSection(s)->GetGroupSize(r);
        return r;
    }
    // A left click on the middle of a view of the frame.
    void ClickView(const VSTGUI::CView* pView)
    {
        ASSERT_NE(pView, nullptr);
        ASSERT_TRUE(OnFrame(pView));
        const CPoint c = pView->getViewSize().getCenter();
        QTest::mouseClick(VSTGUI::GetFrameWidget(Frame()), Qt::LeftButton, Qt::NoModifier,
                          QPoint(static_cast<int>(c.x), static_cast<int>(c.y)));
    }
    QImage Render()
    {
        EXPECT_NE(Frame()->getOffscreenContext(), nullptr);
        Frame()->invalid();
        Frame()->idle();
        return GetBackingImage(Frame());
    }

    std::unique_ptr<QWidget> m_pHostWidget;
    std::vector<std::unique_ptr<CFakeVlParams>> m_vParams;
    CFakeVlInvent m_Invent;
    CFakeVlProfile m_Profile;
    CRtNullHost m_Host;
    std::unique_ptr<CRtEditor> m_pEditor;
};

}  // namespace rttest
