#pragma once
// The real monitor section in the GUI harness over the real profile model: a small profile (a
// 2.1 speaker set with bass management and user equalisers on a monitor) is built through the
// profile's groups, written to a profile file and loaded back; a fake main unit plays the
// monitor unit. The first monitor strip has its speaker equaliser pane open.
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
#include "gui/monitor/MonStrip.h"
#include "gui/monitor/MonView.h"
#include "gui/monitor/SpkEq.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeMainUnit.h"
#include "tests/support/GuiHarnessTest.h"

namespace montest {

using VSTGUI::CPoint;
using VSTGUI::CRect;

inline constexpr uint32_t kFmt21 = 33;  // Left, Right, Sub
class MonFixture : public GuiHarnessTest {
protected:
    MonFixture()
    {
        MAIN_UNIT_SPEC spec;
        spec.destTypes = {{200, 55}, {201, 55}, {202, 55}};
        m_pUnit = std::make_unique<CFakeMainUnit>(spec);
        m_pUnit->AddUnitRow(kPidSampleRate, 0, 1.0f);  // "48 kHz"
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
        Close();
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
        // The monitor listens to the set, so its strip can show the set's pane.
        for (uint32_t i = 0; i < n; ++i)
            if (list[i]->type == GROUP_TYPE_MONITOR)
                SetElem(list[i]->grID, 0, ELEM_PAR_ACTIVE, 1.0f);
    }
    uint32_t ElemIndex(uint32_t grID, uint32_t elem, uint32_t par)
    {
        GROUP_DEF* g = Groups().GetGroup(grID, nullptr);
        return g && elem < g->numElems ? g->elems[elem].aParIdx[par] : ~0u;
    }
    void SetElem(uint32_t grID, uint32_t elem, uint32_t par, float v)
    {
        Mon().SetParam(ElemIndex(grID, elem, par), v, nullptr, 0, false, false, 0, false, false);
    }

    // Opens the editor with the real monitor section, the first strip's pane open by its
    // "Eq >>" button.
    CHarnessEditor& Open()
    {
        IVlProfMan* pProf = m_pEditorProf ? m_pEditorProf : m_pProf.get();
        OpenEditor({.real = {SECTION_MONITOR}, .width = 1400, .height = 600, .pProf = pProf});
        m_pEditor->ResizeParent(true);
        if (Strip(0) && !Strip(0)->IsPaneOpen())
            ClickButton(Strip(0)->GetFunctionButtons(), 3);
        EXPECT_TRUE(Strip(0) && Strip(0)->IsPaneOpen()) << "no monitor strip with its pane open";
        return *m_pEditor;
    }
    // The editor again over the profile as the file has it.
    void Reload()
    {
        Close();
        m_pProf->CloseProfile(false);
        LoadSmallProfile();
        ASSERT_FALSE(HasFatalFailure());
        Open();
    }
    CMonView* View() const { return m_pEditor->Section<CMonView>(SECTION_MONITOR); }
    CMonStrip* Strip(size_t i = 0) const
    {
        CMonView* v = View();
        return v && i < v->GetStrips().size() ? v->GetStrips()[i].get() : nullptr;
    }
    CMonLegend& Legend() const { return *View()->GetLegend(); }
    CSpkEq& Pane() const { return *Strip(0)->GetPane(); }
    CUnitMan* MonUnit() const { return m_pEditor->GetMonUnitMan(); }

    // Draws the whole frame on the editor's idle step, which also hands reported values to the
    // controls.
    void Render()
    {
        ASSERT_NE(Frame()->getOffscreenContext(), nullptr);
        Frame()->invalid();
        m_pEditor->idle();
    }
    // Drags a knob up and to the right by dy pixels with the mouse: higher by either knob mode.
    void DragKnob(CVlKnobView* pKnob, int dy)
    {
        ASSERT_NE(pKnob, nullptr);
        ASSERT_TRUE(OnFrame(pKnob->GetKnob()));
        const QPoint from = CentreOf(pKnob->GetKnob());
        Drag(from, from + QPoint(dy, -dy / 2));
    }
    // Types into a field and ends with Return.
    void Type(CVlTextEdit* pField, const char* pText)
    {
        ASSERT_NE(pField, nullptr);
        pField->SetTabRef(90, 0);
        GuiHarnessTest::Type(pField, pText);
    }

    std::filesystem::path m_Dir;
    std::unique_ptr<CFakeMainUnit> m_pUnit;
    std::unique_ptr<CProfileManager> m_pProf;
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
