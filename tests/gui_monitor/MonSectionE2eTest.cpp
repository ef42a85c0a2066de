// The monitor section end to end: the unit emulator plays a SABA as the profile's main unit,
// the real inventory and profile drive the monitor processing, and the editor shows the
// monitor section offscreen. The level fader, moved with the mouse wheel, reaches the emulated
// unit's output gains.
#include <QApplication>

#include <cmath>

#include "gui/monitor/MonView.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/core_e2e/ProfileE2eFixture.h"
#include "tests/support/GuiHarness.h"

namespace {

class MonSectionE2e : public CProfileE2e {
protected:
    void TearDown() override
    {
        m_Gui.Close();
        CProfileE2e::TearDown();
    }
    // Runs the loop and the editor's idle step until cond holds.
    bool PumpGui(const std::function<bool()>& cond)
    {
        return Pump([&] {
            m_Gui.Editor().idle();
            QApplication::processEvents();
            return cond();
        });
    }

    CGuiHarness m_Gui;
};

TEST_F(MonSectionE2e, LevelFaderMove_ReachesTheMainUnitsOutputGains)
{
    ASSERT_NO_FATAL_FAILURE(StartUnits({{"SABA", "E2EG001", "Main", 4, "127.0.0.1"}}));
    const uint32_t src = Set(GROUP_TYPE_INPUT_SET, {1, 2});
    const uint32_t spk = Set(GROUP_TYPE_OUTPUT_SET, {131, 132});
    Container(GROUP_TYPE_SOURCES, GROUP_MODE_SWITCHED, src);
    Container(GROUP_TYPE_MONITOR, GROUP_MODE_MONITOR, spk);
    std::wstring key = L"E2EG001";
    ASSERT_EQ(m_pProf->GetGroups()->SetMainUnit(key, false, 0), VL_OK);
    ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);

    // The whole editor over the real inventory and profile, the window sized as the editor asks.
    m_Gui.OpenEditor({.real = kAllSections,
                      .width = 1200,
                      .height = 600,
                      .pInvent = m_pInvent,
                      .pProf = m_pProf,
                      .sizeWidget = true});
    auto view = [&] { return m_Gui.Editor().Section<CMonView>(SECTION_MONITOR); };
    ASSERT_TRUE(PumpGui([&] { return view() && view()->GetStrips().size() == 1; }));
    CMonStrip* pStrip = view()->GetStrips()[0].get();

    uint32_t level = 0;
    IVlParams* pMon = m_pProf->GetProfParams(0);
    ASSERT_EQ(pMon->GetParamIndex(kPidMonSpeakerLevel, 0, &level), PR_DONE);
    float before = 0.0f;
    pMon->GetParam(level, &before, nullptr);

    // The user clicks the level fader, then four wheel steps down.
    CVlVertSlider* pFader = pStrip->GetFaderStrip()->GetFader();
    ASSERT_NE(m_Gui.Widget(), nullptr);
    const QPoint at = CGuiHarness::CentreOf(pFader);
    m_Gui.ChooseSlider(pFader);
    for (int k = 0; k < 4; ++k)
        m_Gui.Wheel(at, -1);
    float after = before;
    pMon->GetParam(level, &after, nullptr);
    ASSERT_LT(after, before);
    EXPECT_TRUE(PumpGui([&] {
        return std::fabs(SimOutputGain(*m_vSims[0], 131) - after) < 0.006f &&
               std::fabs(SimOutputGain(*m_vSims[0], 132) - after) < 0.006f;
    })) << "wanted "
        << after << ", the unit holds " << SimOutputGain(*m_vSims[0], 131) << " and "
        << SimOutputGain(*m_vSims[0], 132);
}

}  // namespace
