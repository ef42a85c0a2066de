// EuCon over the application core and an emulated unit: the unit's analog inputs as strips, a
// fader move that reaches the unit and comes back in its report, and its meter datagrams on a
// surface's visible meter; the monitor mix strips of a profile whose main unit it is.
#include <cmath>
#include <cstdlib>

#include "app/core/settings/SUnitInfo.h"
#include "eucon/mix/MixMan.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/core_e2e/ProfileE2eFixture.h"
#include "tests/eucon/EuConTestKit.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

class EuConE2e : public CProfileE2e {
protected:
    void SetUp() override { m_pClient = std::make_unique<CStandInClient>(); }
    void TearDown() override
    {
        if (m_pProf)
            m_pProf->SetEuConMaster(nullptr);
        if (m_pRoot)
            m_pRoot->Terminate();
        m_pRoot.reset();
        CProfileE2e::TearDown();
        m_pClient.reset();
    }
    void StartEuCon()
    {
        m_pRoot = std::make_shared<CEuConMasterImpl>();
        ASSERT_TRUE(m_pRoot->Initialize(m_pInvent, m_pProf, nullptr));
    }
    IVlParams* Unit() { return ParamsOf(0); }
    // Delivers what the stand-in queued, then runs the core's loop until cond holds.
    bool PumpSurface(const std::function<bool()>& cond)
    {
        return Pump([&] {
            m_pClient->Flush();
            return cond();
        });
    }

    std::unique_ptr<CStandInClient> m_pClient;
    std::shared_ptr<CEuConMasterImpl> m_pRoot;
};

TEST_F(EuConE2e, AnEmulatedUnitsInputsAreStripsThatSetItsGainAndShowItsMeters)
{
    ASSERT_NO_FATAL_FAILURE(StartUnits({{"KALO", "E2EU001", "Stage", 3, "127.0.0.1"}}));
    IVlParams* p = Unit();
    ASSERT_NE(p, nullptr);
    // The first input in Mic mode, so that the fader is its Mic gain.
    uint32_t nInput = 0;
    ASSERT_EQ(p->GetParamIndex(kPidAdInput, 0, &nInput), PR_DONE);
    p->SetParam(nInput, 1.0f, nullptr, 0, false, false, 0, false, false);
    ASSERT_NO_FATAL_FAILURE(StartEuCon());
    // Eight strips numbered 1 to 8, each showing its number.
    for (uint32_t n = 1; n <= 8; ++n)
        EXPECT_NE(m_pClient->Control(("ch:" + std::to_string(n)).c_str(), 1)
                      .find("text=\"" + std::to_string(n) + "\""),
                  std::string::npos)
            << n;
    EXPECT_TRUE(m_pClient->Control("ch:9", 1).empty());

    // Fader position 450 of strip 1 sets the unit's gain; its report moves the Gain cell.
    uint32_t nGain = 0;
    ASSERT_EQ(p->GetParamIndex(kPidMicGain, 0, &nGain), PR_DONE);
    PARAM_DEF def;
    ASSERT_EQ(p->GetParamDef(nGain, &def), PR_DONE);
    const float fExpected = def.min + 450.0f * (def.max - def.min) / 900.0f;
    m_pClient->Inject("ch:1", 2, kNone, 0, 450);
    auto sent = [&] {
        for (const SUnitSimReceived& r : m_vSims[0]->GetReceived(0))
            if (r.text.rfind("%sadmiclevel,1,1,", 0) == 0)
                return true;
        return false;
    };
    ASSERT_TRUE(PumpSurface(sent));
    auto gain = [&] {
        float v = NAN;
        p->GetParam(nGain, &v, nullptr);
        return v;
    };
    EXPECT_NEAR(gain(), fExpected, 0.001f);
    m_vSims[0]->ReportValue(0, "gadmiclevel", "1,1,-9.00");
    ASSERT_TRUE(PumpSurface([&] {
        return std::fabs(gain() - fExpected) > 1.0f &&
               std::fabs(m_pClient->Current("ch:1", 3, 1, 0) - gain()) < 0.01;
    })) << gain()
        << " " << m_pClient->Current("ch:1", 3, 1, 0);

    // Meter 1 shown on a surface, then a datagram: its leg values and the clip flag.
    m_pClient->Visibility({}, {1});
    ASSERT_TRUE(PumpSurface([&] { return !m_vSims[0]->GetMeterStreams(0).empty(); }));
    m_pClient->ClearLog();
    for (const SUnitSimStream& s : m_vSims[0]->GetMeterStreams(0))
        for (uint32_t c : s.channels)
            if (c)
                m_vSims[0]->SetMeterLevel(0, c, -0.25f, -3.0f);
    ASSERT_TRUE(PumpSurface([&] {
        m_vSims[0]->SendMetersNow(0);
        return !LinesWith(m_pClient->Log(), "Meter p1=").empty();
    })) << m_pClient->Log();
    const std::string log = m_pClient->Log();
    EXPECT_FALSE(LinesWith(log, "Focus 1 ").empty());
    EXPECT_EQ(LinesWith(log, "Leg 0 p0=")[0], "Leg 0 p0=-0.25");
    EXPECT_EQ(LinesWith(log, "Leg 0 p1=")[0], "Leg 0 p1=-3");
    EXPECT_EQ(LinesWith(log, "Leg 0 p3=")[0], "Leg 0 p3=1");
    EXPECT_EQ(LinesWith(log, "Meter p1=")[0], "Meter p1=1");
}

TEST_F(EuConE2e, MixStripsOfTheMainUnitsMonitorWriteItAndFollowItAway)
{
    ASSERT_NO_FATAL_FAILURE(StartUnits({{"SABA", "E2EX001", "Main", 4, "127.0.0.1"}}));
    const uint32_t src = Set(GROUP_TYPE_INPUT_SET, {1, 2});
    const uint32_t spk = Set(GROUP_TYPE_OUTPUT_SET, {131, 132});
    Container(GROUP_TYPE_SOURCES, GROUP_MODE_SWITCHED, src);
    Container(GROUP_TYPE_MONITOR, GROUP_MODE_MONITOR, spk);
    std::wstring key = Key(m_vUnits[0]);
    ASSERT_EQ(m_pProf->GetGroups()->SetMainUnit(key, false, 0), VL_OK);
    ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
    ASSERT_NO_FATAL_FAILURE(StartEuCon());
    m_pProf->SetEuConMaster(m_pRoot);
    ASSERT_FALSE(m_pClient->Control("ch:1024", 2).empty());
    ASSERT_FALSE(m_pClient->Control("ch:2047", 2).empty());

    // The monitor strip's fader at -30 dB reaches the unit's speaker outputs.
    m_pClient->Inject("ch:2047", 2, kNone, 0, 700);
    EXPECT_TRUE(PumpSurface([&] {
        return SimOutputGain(*m_vSims[0], 131) == -30.0f && SimOutputGain(*m_vSims[0], 132) == -30.0f;
    })) << m_vSims[0]->GetValue(0, "ggain", "1,131");

    // The strips' meters from the unit's datagrams: the source's inputs 1 and 2.
    const CMixStripProc* pSource = m_pRoot->Main()->MixManager()->Strip(0);
    ASSERT_NE(pSource, nullptr);
    m_pClient->Visibility({}, {static_cast<int32_t>(pSource->MeterId())});
    ASSERT_TRUE(PumpSurface([&] { return !m_vSims[0]->GetMeterStreams(0).empty(); }));
    m_pClient->ClearLog();
    for (uint32_t c : {1u, 2u})
        m_vSims[0]->SetMeterLevel(0, c, -12.0f, -128.0f);
    const std::string focus = "Focus " + std::to_string(pSource->MeterId()) + " ";
    EXPECT_TRUE(PumpSurface([&] {
        m_vSims[0]->SendMetersNow(0);
        const std::string log = m_pClient->Log();
        return !LinesWith(log, focus).empty() && !LinesWith(log, "Leg 1 p0=-12").empty();
    })) << m_pClient->Log();

    // The unit leaves: the monitor and its strips go; it comes back: they return.
    SDevInfo* pDev = m_pInvent->FindDevInfo(key);
    ASSERT_NE(pDev, nullptr);
    ASSERT_EQ(m_pInvent->RemoveUnit(nullptr, pDev), VL_OK);
    EXPECT_EQ(m_pRoot->Main()->MixManager(), nullptr);
    EXPECT_TRUE(m_pClient->Control("ch:2047", 2).empty());
    ASSERT_TRUE(Connect(0));
    EXPECT_TRUE(PumpSurface([&] { return !m_pClient->Control("ch:2047", 2).empty(); }));
    EXPECT_FALSE(m_pClient->Control("ch:1024", 2).empty());
}

}  // namespace
