#pragma once
// The monitor views on an editor's frame over the real profile model: a small profile (a 2.1
// speaker set with bass management and user equalisers on a monitor) is built through the
// profile's groups, written to a profile file and loaded back; a fake main unit plays the
// monitor unit. A stand-in section places the legend and the pane and hands them the profile's
// and the unit's notifications the way the monitor section will.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/profile/model/CProfileManager.h"
#include "gui/host/VstEditor.h"
#include "gui/monitor/MonCommon.h"
#include "gui/monitor/MonLegend.h"
#include "gui/monitor/SpkEq.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeMainUnit.h"
#include "tests/support/CFakeVlInvent.h"
#include "viewkit/frame/VkFrameHost.h"

namespace montest {

using VSTGUI::CPoint;
using VSTGUI::CRect;

inline constexpr uint32_t kFmt21 = 33;  // Left, Right, Sub
inline constexpr double kLegendWidth = 46;
inline constexpr double kPaneX = 50;

// Holds the legend and the pane the way the monitor section will.
class CMonHostSection : public CVlSection, public IVlParCallback {
public:
    CMonHostSection(CFrame* pFrame, CVstEditor* pEditor) : CVlSection(pFrame, pEditor), m_pEditor(pEditor) {}
    ~CMonHostSection() override { Release(); }

    void UpdateView() override
    {
        if (!m_pLegend)
            m_pLegend = VSTGUI::makeOwned<CMonLegend>(m_pFrame, m_pEditor);
        if (!m_pPane)
            m_pPane = VSTGUI::makeOwned<CSpkEq>(m_pFrame, m_pEditor);
        IVlParams* p = m_pEditor->GetVlProfMan() ? m_pEditor->GetVlProfMan()->GetProfParams(0) : nullptr;
        if (p && !m_hParams) {
            m_hParams = p->SetVlParCallback(this);
            m_pParams = p;
        }
        const CPoint at = m_GroupRect.getTopLeft();
        if (m_pLegend->Initialize(CRect(0, 0, kLegendWidth, m_dHeight))) {
            m_pLegend->MoveTo(at);
            m_pLegend->ShowGroup(true);
        }
        if (m_nSetId >= 0 && m_pPane->Initialize(CPoint(0, 0), m_nSetId)) {
            m_pPane->MoveTo(at + CPoint(kPaneX, 0));
            m_pPane->ShowGroup(true);
        }
        CRect r;
        m_pPane->GetGroupSize(r);
        m_GroupRect = CRect(at, CPoint(kPaneX + r.getWidth(), m_dHeight));
    }
    tVlResult ParamChanged(CUnitMan* pUnit, bool bUnitLevel, uint32_t reason, uint32_t index, float value,
                           std::wstring* text) override
    {
        if (m_pLegend)
            m_pLegend->ParamChanged(pUnit, bUnitLevel, reason, index, value, text);
        if (m_pPane)
            m_pPane->ParamChanged(pUnit, bUnitLevel, reason, index, value, text);
        return VL_OK;
    }
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override
    {
        if (m_pLegend)
            m_pLegend->MonParamChanged(reason, index, value, text);
        if (m_pPane)
            m_pPane->MonParamChanged(reason, index, value, text);
        return VL_OK;
    }
    void Release()
    {
        if (m_pParams && m_hParams)
            m_pParams->ReleaseVlParCallback(m_hParams);
        m_hParams = 0;
        m_pParams = nullptr;
        m_pLegend = nullptr;
        m_pPane = nullptr;
    }

    CVstEditor* m_pEditor;
    VSTGUI::SharedPointer<CMonLegend> m_pLegend;
    VSTGUI::SharedPointer<CSpkEq> m_pPane;
    IVlParams* m_pParams = nullptr;
    uint32_t m_hParams = 0;
    int32_t m_nSetId = -1;
    double m_dHeight = CSpkEq::kHeight;
};

// The editor with only the monitor section: the stand-in, or the real one.
class CMonEditor : public CVstEditor {
public:
    CMonEditor(IGuiCont* pHost, IVlInvent* pInvent, IVlProfMan* pProf, ProgramSettings settings,
               bool bRealSection = false)
        : CVstEditor(pHost, pInvent, pProf, settings), m_bRealSection(bRealSection)
    {}
    CMonHostSection* Host() const { return static_cast<CMonHostSection*>(GetSection(SECTION_MONITOR)); }

protected:
    CVlSection* CreateSection(VL_SECTION s, VSTGUI::CFrame* pFrame) override
    {
        if (s == SECTION_MONITOR)
            return m_bRealSection ? CVstEditor::CreateSection(s, pFrame) : new CMonHostSection(pFrame, this);
        return new CVlSection(pFrame, this);
    }

private:
    bool m_bRealSection;
};

class CNullHost : public IGuiCont {
public:
    void SetSize(uint32_t, uint32_t) override {}
};

class MonFixture : public ::testing::Test {
protected:
    MonFixture()
    {
        MAIN_UNIT_SPEC spec;
        spec.destTypes = {{200, 55}, {201, 55}, {202, 55}};
        m_pUnit = std::make_unique<CFakeMainUnit>(spec);
        m_pUnit->AddRow({.id = kPidSampleRate,
                         .kind = PARAM_KIND_ENUM,
                         .max = 10,
                         .value = 1,
                         .name = L"Sample Rate",
                         .labels = std::vector<std::wstring>(11, L"rate")});
        m_Invent.AddConnectedUnit(spec.serial, spec.type, 1, VL_STATUS_READY, m_pUnit.get());
        m_pProf = std::make_unique<CProfileManager>(
            &m_Invent, &m_Invent, [] {}, [](bool) {});
        m_Dir = std::filesystem::temp_directory_path() /
                ("vlmon-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Dir);
    }
    ~MonFixture() override
    {
        m_pEditor.reset();
        m_pHostWidget.reset();
        QApplication::processEvents();
        m_pProf.reset();
        std::filesystem::remove_all(m_Dir);
    }

    IVlGroups& Groups() { return *m_pProf->GetGroups(); }
    IVlParams& Mon() { return *m_pProf->GetProfParams(0); }

    uint32_t AddGroup(const wchar_t* name, uint32_t type, uint32_t fmt, uint32_t mode, int32_t num,
                      const std::vector<uint32_t>& refs, uint32_t kind)
    {
        const uint32_t id = Groups().AddGroup(name, type, fmt, 0, mode, num, false);
        for (uint32_t i = 0; i < refs.size(); ++i) {
            GROUP_ELEM el;
            el.kind = kind;
            el.ref = refs[i];
            if (kind == ELEM_KIND_CHANNEL)
                Groups().SetElement(id, static_cast<int32_t>(i), &el, false);
            else
                Groups().AddElement(id, &el, false);
        }
        return id;
    }
    // One user equaliser on a speaker with its type, frequency, gain and Q.
    void AddEq(uint32_t spk, float type, float freq, float gain, float q, float active = 1.0f)
    {
        const uint32_t slot = Groups().AddXpoint(m_nSet, spk, -1);
        ASSERT_NE(slot, VL_INVALID_ID);
        SetBand(spk, slot, kPidMonEqType, type);
        SetBand(spk, slot, kPidMonEqFrequency, freq);
        SetBand(spk, slot, kPidMonEqGain, gain);
        SetBand(spk, slot, kPidMonEqQ, q);
        SetBand(spk, slot, kPidMonEqActive, active);
    }
    uint32_t BandIndex(uint32_t spk, uint32_t slot, uint32_t id)
    {
        uint32_t i = ~0u;
        Mon().GetParamIndex(id, (m_nSet << 16) | (slot << 10) | spk, &i);
        return i;
    }
    uint32_t SetIndex(uint32_t id)
    {
        uint32_t i = ~0u;
        Mon().GetParamIndex(id, m_nSet << 16, &i);
        return i;
    }
    void SetBand(uint32_t spk, uint32_t slot, uint32_t id, float v)
    {
        Mon().SetParam(BandIndex(spk, slot, id), v, nullptr, 0, false, false, 0, false, false);
    }
    void SetSet(uint32_t id, float v)
    {
        Mon().SetParam(SetIndex(id), v, nullptr, 0, false, false, 0, false, false);
    }
    float Read(uint32_t index)
    {
        float f = -999.0f;
        Mon().GetParam(index, &f, nullptr);
        return f;
    }
    uint32_t UserEqs(uint32_t spk)
    {
        bool b0 = false, b1 = false;
        const uint32_t n = Groups().GetXpointCount(m_nSet, spk, &b0, &b1);
        return n - (b0 ? 1 : 0) - (b1 ? 1 : 0);
    }

    // The small profile: a stereo source onto a 2.1 speaker set on monitor 0, bass management
    // on every speaker, two user equalisers on Left and five on Right; written to a file and
    // loaded from it.
    void LoadSmallProfile()
    {
        std::wstring key = m_pUnit->Spec().serial;
        ASSERT_EQ(Groups().SetMainUnit(key, false, 0), VL_OK);
        const uint32_t src = AddGroup(L"Src", GROUP_TYPE_INPUT_SET, FORMAT_STEREO, GROUP_MODE_NONE, -1,
                                      {1, 2}, ELEM_KIND_CHANNEL);
        m_nSet = AddGroup(L"Main", GROUP_TYPE_OUTPUT_SET, kFmt21, GROUP_MODE_NONE, -1, {1, 2, 3},
                          ELEM_KIND_CHANNEL);
        AddGroup(L"Sources", GROUP_TYPE_SOURCES, 0, GROUP_MODE_SWITCHED, 0, {src}, ELEM_KIND_GROUP);
        AddGroup(L"Room", GROUP_TYPE_MONITOR, 0, GROUP_MODE_MONITOR, 0, {m_nSet}, ELEM_KIND_GROUP);
        ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
        for (uint32_t spk = 0; spk < 3; ++spk)
            for (int32_t band = 0; band < 2; ++band)
                ASSERT_EQ(Groups().AddXpoint(m_nSet, spk, band), static_cast<uint32_t>(band));
        AddEq(0, 8, 1000, 6, 2);
        AddEq(0, 24, 8000, -4, 0.7f);
        for (uint32_t k = 0; k < 5; ++k)
            AddEq(1, 8, 200.0f * (k + 1), k - 2.0f, 1.0f + k);
        for (uint32_t spk = 0; spk < 2; ++spk)
            for (uint32_t band = 0; band < 2; ++band)
                SetBand(spk, band, kPidMonEqActive, 1);
        SetBand(2, 0, kPidMonEqActive, 1);
        Mon().SetParam(SetIndex(kPidMonAllEqActive), 1, nullptr, 0, false, false, 0, false, false);
        Mon().SetParam(SetIndex(kPidMonGroupBassMngtActive), 1, nullptr, 0, false, false, 0, false, false);

        const std::vector<char> bytes = m_pProf->SaveProfileToBytes();
        const std::filesystem::path path = m_Dir / "small.vlprof";
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        m_pProf->CloseProfile(false);
        tProfileStatusFn fnStatus;
        ASSERT_EQ(m_pProf->LoadProfile(
                      path.c_str(), [&](tProfileStatusFn fn) { fnStatus = std::move(fn); }, false),
                  VL_OK);
        // The loading sheet's step: the main unit is connected, so one step binds it.
        ASSERT_TRUE(fnStatus);
        EXPECT_FALSE(fnStatus(false).has_value());
        ASSERT_EQ(Groups().GetMainUnit(), m_pUnit->Spec().serial);
        ASSERT_TRUE(m_pProf->IsMonitorEnabled(0));
        // The file gives the groups their IDs again.
        m_nSet = 0;
        uint32_t n = 0;
        GROUP_DEF** list = Groups().GetGroupList(&n);
        for (uint32_t i = 0; i < n && !m_nSet; ++i)
            if (list[i]->type == GROUP_TYPE_OUTPUT_SET)
                m_nSet = list[i]->grID;
        ASSERT_NE(m_nSet, 0u);
        ASSERT_EQ(UserEqs(0), 2u);
        ASSERT_EQ(UserEqs(1), 5u);
    }

    // Opens the editor with the stand-in section showing the pane for the speaker set.
    CMonEditor& Open()
    {
        m_pHostWidget = std::make_unique<QWidget>();
        m_pHostWidget->resize(1000, 500);
        m_pHostWidget->show();
        IVlProfMan* pProf = m_pEditorProf ? m_pEditorProf : m_pProf.get();
        m_pEditor = std::make_unique<CMonEditor>(&m_Host, &m_Invent, pProf, ProgramSettings{});
        m_pEditor->open(m_pHostWidget.get());
        Host()->m_nSetId = static_cast<int32_t>(m_nSet);
        Host()->UpdateView();
        m_pEditor->ResizeParent(true);
        return *m_pEditor;
    }
    // The editor again over the profile as the file has it.
    void Reload()
    {
        m_pEditor.reset();
        m_pProf->CloseProfile(false);
        LoadSmallProfile();
        ASSERT_FALSE(HasFatalFailure());
        Open();
    }
    CMonHostSection* Host() const { return m_pEditor->Host(); }
    CMonLegend& Legend() const { return *Host()->m_pLegend; }
    CSpkEq& Pane() const { return *Host()->m_pPane; }
    VSTGUI::CFrame* Frame() const { return m_pEditor->getFrame(); }
    QWidget* Widget() const { return VSTGUI::GetFrameWidget(Frame()); }
    // The user brings the pointer to rest at p of the frame (a wheel step there may then
    // change the control under it).
    void RestPointerAt(const CPoint& p) const
    {
        const QPointF at(p.x, p.y);
        QMouseEvent move(QEvent::MouseMove, at, QPointF(Widget()->mapToGlobal(at.toPoint())), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Widget(), &move);
    }
    CUnitMan* MonUnit() const { return m_pEditor->GetMonUnitMan(); }
    bool OnFrame(const VSTGUI::CView* pView) const { return pView && Frame()->isChild(pView); }

    void Render()
    {
        ASSERT_NE(Frame()->getOffscreenContext(), nullptr);
        Frame()->invalid();
        m_pEditor->idle();
    }
    QImage Image() const { return GetBackingImage(Frame()); }
    // The frame's image as a PNG in the build tree's screenshot folder.
    void SaveShot(const char* pName) const
    {
        const QImage img = Image();
        ASSERT_FALSE(img.isNull());
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELMAR_SCREENSHOT_DIR)));
        const QString path = QDir(QStringLiteral(VELMAR_SCREENSHOT_DIR)).filePath(QString::fromUtf8(pName));
        QFile::remove(path);
        ASSERT_TRUE(img.save(path, "PNG"));
        EXPECT_EQ(QImage(path).size(), img.size());
    }
    QColor Pixel(double x, double y) const
    {
        const QImage img = Image();
        const double s = img.devicePixelRatio();
        return img.pixelColor(static_cast<int>(x * s), static_cast<int>(y * s));
    }
    void ClickView(const VSTGUI::CView* pView)
    {
        ASSERT_TRUE(OnFrame(pView));
        const CPoint c = pView->getViewSize().getCenter();
        QTest::mouseClick(Widget(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(static_cast<int>(c.x), static_cast<int>(c.y)));
    }
    void ClickButton(CButArr* pArr, uint32_t i)
    {
        ASSERT_NE(pArr, nullptr);
        ClickView(pArr->GetButton(i));
    }
    // Drags a knob up and to the right by dy pixels with the mouse: higher by either knob mode.
    void DragKnob(CVlKnobView* pKnob, int dy)
    {
        ASSERT_NE(pKnob, nullptr);
        ASSERT_TRUE(OnFrame(pKnob->GetKnob()));
        const CPoint c = pKnob->GetKnob()->getViewSize().getCenter();
        const QPoint from(static_cast<int>(c.x), static_cast<int>(c.y));
        QTest::mousePress(Widget(), Qt::LeftButton, Qt::NoModifier, from);
        for (int k = 1; k <= 4; ++k) {
            const QPoint at = from + QPoint(dy * k / 4, -dy * k / 8);
            QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(Widget()->mapToGlobal(at)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Widget(), &move);
        }
        QTest::mouseRelease(Widget(), Qt::LeftButton, Qt::NoModifier, from + QPoint(dy, -dy / 2));
    }
    // Types into a field and ends with Return.
    void Type(CVlTextEdit* pField, const char* pText)
    {
        ASSERT_NE(pField, nullptr);
        pField->SetTabRef(90, 0);
        pField->SetFocus(90, 0, true);
        QLineEdit* pLine = GetTextEditor(Frame());
        ASSERT_NE(pLine, nullptr);
        pLine->clear();
        QTest::keyClicks(pLine, pText);
        QTest::keyClick(pLine, Qt::Key_Return);
    }

    std::filesystem::path m_Dir;
    CFakeVlInvent m_Invent;
    std::unique_ptr<CFakeMainUnit> m_pUnit;
    std::unique_ptr<CProfileManager> m_pProf;
    CNullHost m_Host;
    std::unique_ptr<QWidget> m_pHostWidget;
    std::unique_ptr<CMonEditor> m_pEditor;
    uint32_t m_nSet = 0;
    IVlProfMan* m_pEditorProf = nullptr;  // what the editor is given instead of the profile
};

}  // namespace montest

namespace montest {

// The profile as the editor sees it, with parameters that refuse chosen ids in CheckCaps; all
// else goes to the real profile.
class CRefusingProfile : public IVlProfMan, public IVlParams {
public:
    explicit CRefusingProfile(CProfileManager* pProf) : m_pProf(pProf) {}
    std::vector<uint32_t> m_vRefused;

    tVlResult EnableMonitor(tProfiles p, bool e, bool r) override { return m_pProf->EnableMonitor(p, e, r); }
    tVlResult FreezeMon(tProfiles p, bool f) override { return m_pProf->FreezeMon(p, f); }
    bool IsMonitorEnabled(tProfiles p) override { return m_pProf->IsMonitorEnabled(p); }
    IVlParams* GetProfParams(tProfiles p) override { return m_pProf->GetProfParams(p) ? this : nullptr; }
    IVlGroups* GetGroups() override { return m_pProf->GetGroups(); }
    IVlPultConfig* GetPultConfig() override { return m_pProf->GetPultConfig(); }

    uint32_t GetNumberParams() override { return P().GetNumberParams(); }
    PARAM_RESULT GetParamIndex(uint32_t id, uint32_t ch, uint32_t* i) override
    {
        return P().GetParamIndex(id, ch, i);
    }
    PARAM_RESULT GetParamDef(uint32_t i, PARAM_DEF* d) override { return P().GetParamDef(i, d); }
    std::string GetParamLabel(uint32_t i) override { return P().GetParamLabel(i); }
    PARAM_RESULT GetSetCat(uint32_t i, PARAM_SET_CAT* c) override { return P().GetSetCat(i, c); }
    PARAM_RESULT GetParam(uint32_t i, float* v, std::wstring* t) override { return P().GetParam(i, v, t); }
    PARAM_RESULT SetParam(uint32_t i, float v, std::wstring* t, uint32_t h, bool f, bool n, uint32_t b,
                          bool s, bool fn) override
    {
        return P().SetParam(i, v, t, h, f, n, b, s, fn);
    }
    PARAM_RESULT CheckCaps(uint32_t i, float v, uint32_t b) override
    {
        PARAM_DEF d;
        if (P().GetParamDef(i, &d) == PR_DONE)
            for (uint32_t id : m_vRefused)
                if (d.id == id)
                    return PR_NO_EFFECT_PARAM;
        return P().CheckCaps(i, v, b);
    }
    uint32_t GetBlockID(int32_t i) override { return P().GetBlockID(i); }
    PARAM_RESULT BlockParam(uint32_t i, uint32_t b) override { return P().BlockParam(i, b); }
    uint32_t SetVlParCallback(IVlParCallback* c) override { return P().SetVlParCallback(c); }
    bool ReleaseVlParCallback(uint32_t h) override { return P().ReleaseVlParCallback(h); }
    IPpmCntl* GetPpmCntl() override { return nullptr; }

private:
    IVlParams& P() { return *m_pProf->GetProfParams(0); }
    CProfileManager* m_pProf;
};

// The width a button's text takes in its own font; 0 without a context.
inline double TextWidth(VSTGUI::CDrawContext* pContext, CVlButton* pButton)
{
    if (!pContext || !pButton)
        return 0;
    const std::string& s = pButton->GetOffText();
    pButton->draw(pContext);  // sets the button's font into the context
    return pContext->getStringWidth(s.c_str());
}

}  // namespace montest
