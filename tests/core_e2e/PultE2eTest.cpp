// Remotes end to end: the real inventory connects the unit library's unit objects to emulated
// units (a SABA main unit with a PEN remote, or a LYRAST whose front panel serves), the profile
// takes the remote over and its keys and lamps travel the wire both ways.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/core/CInventoryMaster.h"
#include "app/core/net/CSockCont.h"
#include "app/core/settings/SUnitInfo.h"
#include "app/profile/model/CProfileManager.h"
#include "app/profile/processing/CMonProcProf.h"
#include "app/profile/remotes/CPultManager.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/core_e2e/ProfileE2eFixture.h"
#include "tests/peers/unitsim/CUnitSim.h"

namespace {

class PultE2e : public CProfileE2e {
protected:
    // A monitor on the main unit, switched on.
    void StartMonitor()
    {
        Container(GROUP_TYPE_SOURCES, GROUP_MODE_SWITCHED, Set(GROUP_TYPE_INPUT_SET, {1, 2}));
        Container(GROUP_TYPE_MONITOR, GROUP_MODE_MONITOR, Set(GROUP_TYPE_OUTPUT_SET, {131, 132}));
        IVlGroups& g = *m_pProf->GetGroups();
        std::wstring key = Key(m_vUnits[0]);
        ASSERT_EQ(g.SetMainUnit(key, false, 0), VL_OK);
        ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
    }

    int32_t MonIndex(uint32_t id, uint32_t ch)
    {
        uint32_t i = 0;
        m_pProf->GetMonProc()->GetParamIndex(id, ch, &i);
        return static_cast<int32_t>(i);
    }
    float MonValue(uint32_t id, uint32_t ch)
    {
        float v = -1.0f;
        m_pProf->GetMonProc()->GetParam(static_cast<uint32_t>(MonIndex(id, ch)), &v, nullptr);
        return v;
    }
    std::string Log(size_t sim)
    {
        std::string s;
        for (const auto& r : m_vSims[sim]->GetReceived(0))
            if (r.text[0] == '%')
                s += r.text + " | ";
        return s;
    }
    bool Received(size_t sim, const std::string& prefix)
    {
        return m_vSims[sim]->WaitForReceived(0, prefix, 0);
    }
    bool PumpFor(size_t sim, const std::string& prefix)
    {
        return Pump([&] { return Received(sim, prefix); });
    }
};

TEST_F(PultE2e, PenRemote_TakenOverKeysMoveTheMonitorLampsFollow)
{
    ASSERT_NO_FATAL_FAILURE(StartUnits(
        {{"SABA", "E2EP001", "Main", 4, "127.0.0.1"}, {"PEN", "E2EP002", "Pult", 9, "127.0.0.2"}}));
    ASSERT_NO_FATAL_FAILURE(StartMonitor());
    CPultManager& pult = *m_pProf->GetPultManager();

    std::wstring key = L"E2EP002";
    ASSERT_EQ(m_pProf->GetGroups()->SetMainUnit(key, true, 0), VL_OK);
    ASSERT_TRUE(pult.IsClientActive(0));
    EXPECT_TRUE(PumpFor(1, "%smaster,1")) << Log(1);
    EXPECT_FALSE(Received(1, "%skeymode")) << "the keys already report raw";

    SPultSwitch dim;
    dim.param = MonIndex(kPidMonDimSpeakers, 0);
    SPultSwitch level;
    level.param = MonIndex(kPidMonSpeakerLevel, 0);
    ASSERT_EQ(pult.SetSwitch(0, 0, 7, dim), VL_OK);
    ASSERT_EQ(pult.SetSwitch(0, 0, 12, level), VL_OK);
    ASSERT_EQ(pult.SetLayerActive(0, 0, true), VL_OK);
    EXPECT_TRUE(PumpFor(1, "%sringledstate,21,2"));  // 0 dB

    // "Dim" pressed on the remote: the monitor dims, the main unit's gains move, the lamp lights.
    m_vSims[0]->ClearReceived(0);
    m_vSims[1]->ReportValue(0, "gkeystate", "8,1");
    EXPECT_TRUE(Pump([&] { return MonValue(kPidMonDimSpeakers, 0) == 1.0f; })) << Log(1);
    EXPECT_TRUE(PumpFor(0, "%s"));
    EXPECT_TRUE(PumpFor(1, "%sledstate,8,1"));
}

// With the monitor off, neither the LYRAST's own panel nor a PEN on a place is taken over;
// switching the monitor on takes both.
TEST_F(PultE2e, MonitorOff_RemotesStayLocalUntilItIsOn)
{
    ASSERT_NO_FATAL_FAILURE(StartUnits(
        {{"LYRAST", "E2EL002", "Main", 4, "127.0.0.1"}, {"PEN", "E2EP003", "Pult", 9, "127.0.0.2"}}));
    Container(GROUP_TYPE_MONITOR, GROUP_MODE_MONITOR, Set(GROUP_TYPE_OUTPUT_SET, {131, 132}));
    IVlGroups& g = *m_pProf->GetGroups();
    std::wstring key = Key(m_vUnits[0]);
    ASSERT_EQ(g.SetMainUnit(key, false, 0), VL_OK);
    key = Key(m_vUnits[1]);
    ASSERT_EQ(g.SetMainUnit(key, true, 0), VL_OK);
    m_vSims[1]->ReportValue(0, "gkeystate", "8,1");  // the remote's own traffic goes on
    // Whatever the report and the places made the library send, at once or from a timer, has
    // arrived once the clock passed the timers and each unit has answered a later probe.
    m_Loop.Advance(1.0);
    ASSERT_TRUE(RoundTrip(1));
    ASSERT_TRUE(RoundTrip(0));
    EXPECT_FALSE(Received(0, "%smaster,1")) << Log(0);
    EXPECT_FALSE(Received(1, "%smaster,1")) << Log(1);

    ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
    EXPECT_TRUE(PumpFor(0, "%smaster,1")) << Log(0);
    EXPECT_TRUE(PumpFor(1, "%smaster,1")) << Log(1);
}

TEST_F(PultE2e, LyraStFrontPanel_ColoursAndMeters)
{
    ASSERT_NO_FATAL_FAILURE(StartUnits({{"LYRAST", "E2EL001", "Main", 4, "127.0.0.1"}}));
    m_vSims[0]->ReportValue(0, "gremote", "1");
    ASSERT_NO_FATAL_FAILURE(StartMonitor());
    CPultManager& pult = *m_pProf->GetPultManager();
    ASSERT_TRUE(pult.IsClientActive(PULT_FRONT_PLACE));
    EXPECT_TRUE(PumpFor(0, "%smaster,1"));

    SPultSwitch encoder;
    encoder.param = MonIndex(kPidMonSpeakerLevel, 0);
    encoder.onColour = {0, 100, 200, 255};
    ASSERT_EQ(pult.SetSwitch(PULT_FRONT_PLACE, 0, 13, encoder), VL_OK);
    ASSERT_EQ(pult.SetLayerActive(PULT_FRONT_PLACE, 0, true), VL_OK);
    EXPECT_TRUE(PumpFor(0, "%sledcol,38,0,100,200")) << "position lamp of layer 0";
    EXPECT_TRUE(PumpFor(0, "%sswledcol,11,0,100,200")) << "the Action key's lamp";
    EXPECT_TRUE(PumpFor(0, "%sfpppmch,17,1,131")) << m_vSims[0]->GetValue(0, "gfpppmch", "17");
    EXPECT_TRUE(PumpFor(0, "%sfpppmch,18,1,132"));
}

}  // namespace
