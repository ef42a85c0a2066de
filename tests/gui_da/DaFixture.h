#pragma once
// An editor on a shown host widget whose DA section is the real one (or, for strips tested
// alone, absent), fed by fake units with analog outputs.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/da/DAStrip.h"
#include "gui/da/DAView.h"
#include "gui/host/VstEditor.h"
#include "gui/model/UnitMan.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeVlInvent.h"
#include "tests/support/CFakeVlParams.h"
#include "tests/support/CFakeVlProfile.h"
#include "viewkit/frame/VkFrameHost.h"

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

class CDaEditor : public CVstEditor {
public:
    CDaEditor(IGuiCont* pHost, IVlInvent* pInvent, IVlProfMan* pProf, bool bSection)
        : CVstEditor(pHost, pInvent, pProf, ProgramSettings{}), m_bSection(bSection)
    {}
    CDAView* DaView() const { return m_bSection ? static_cast<CDAView*>(GetSection(SECTION_DA)) : nullptr; }

protected:
    CVlSection* CreateSection(VL_SECTION s, VSTGUI::CFrame* pFrame) override
    {
        // The other sections stay empty, so only this one shows and keeps meters.
        if (s == SECTION_DA && m_bSection)
            return new CDAView(pFrame, this);
        return new CVlSection(pFrame, this);
    }

private:
    bool m_bSection;
};

class CNullHost : public IGuiCont {
public:
    void SetSize(uint32_t, uint32_t) override {}
};

class DaFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_pEditor.reset();
        m_pHostWidget.reset();
        QApplication::processEvents();
    }
    CFakeVlParams& AddUnit(const DA_UNIT& u, VL_STATUS status = VL_STATUS_READY)
    {
        m_vParams.push_back(MakeDaUnit(u));
        m_Invent.AddUnit(u.key, status, m_vParams.back().get());
        return *m_vParams.back();
    }
    CDaEditor& Open(bool bSection = true)
    {
        m_pHostWidget = std::make_unique<QWidget>();
        m_pHostWidget->resize(1200, 700);
        m_pHostWidget->show();
        m_pEditor = std::make_unique<CDaEditor>(&m_Host, &m_Invent, &m_Profile, bSection);
        m_pEditor->open(m_pHostWidget.get());
        return *m_pEditor;
    }
    CDAView& View() const { return *m_pEditor->DaView(); }
    VSTGUI::CFrame* Frame() const { return m_pEditor->getFrame(); }
    CUnitMan* Model(const std::wstring& key) const
    {
        for (const auto& d : m_pEditor->GetUnits())
            if (d.key == key)
                return d.pUnitMan;
        return nullptr;
    }
    // Only the rows the caller asked for are recorded after this.
    void ClearSets()
    {
        for (auto& p : m_vParams)
            p->m_vSetCalls.clear();
    }
    bool OnFrame(const VSTGUI::CView* pView) const { return pView && Frame()->isChild(pView); }
    void Render()
    {
        ASSERT_NE(Frame()->getOffscreenContext(), nullptr);
        Frame()->invalid();
        Frame()->idle();
    }
    CDAStrip* Strip(uint32_t g) const
    {
        const auto& v = View().GetStrips();
        return g < v.size() ? v[g].get() : nullptr;
    }
    // Opens the line editor of a field, types, and ends with the given key (or by losing the
    // focus when nKey is 0).
    void Type(CVlTextEdit* pField, const char* pText, int nKey)
    {
        uint32_t r = 0, c = 0;
        ASSERT_TRUE(pField->GetTabRef(r, c));
        pField->SetFocus(r, c, true);
        QLineEdit* pLine = GetTextEditor(Frame());
        ASSERT_NE(pLine, nullptr);
        pLine->clear();
        QTest::keyClicks(pLine, pText);
        if (nKey)
            QTest::keyClick(pLine, static_cast<Qt::Key>(nKey));
        else
            Frame()->setFocusView(nullptr);
    }
    QColor Pixel(double x, double y) const
    {
        const QImage img = GetBackingImage(Frame());
        const double s = img.devicePixelRatio();
        return img.pixelColor(static_cast<int>(x * s), static_cast<int>(y * s));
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

    std::unique_ptr<QWidget> m_pHostWidget;
    std::vector<std::unique_ptr<CFakeVlParams>> m_vParams;
    CFakeVlInvent m_Invent;
    CFakeVlProfile m_Profile;
    CNullHost m_Host;
    std::unique_ptr<CDaEditor> m_pEditor;
};

}  // namespace datest
