// The running application with its main window open, the real GUI and EuCon switched on through
// the stand-in client library: a SABA played by the unit emulator is the profile's main unit with
// a monitor, and a surface press on the control room's dim goes through the monitor processing,
// whose echo presses the monitor strip's "Dim" button and whose output reaches the unit.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/profile/CProfileManager.h"
#include "eucon/EuConMaster.h"
#include "gui/host/GuiMaster.h"
#include "gui/host/VstEditor.h"
#include "gui/monitor/MonView.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/eucon/EuConTestKit.h"
#include "tests/support/ProfileGroups.h"
#include "tests/support/WaitUntil.h"
#include "tests/ui_app/AppWithUnitsFixture.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kControlDim = 2;  // the monitor processor's control room dim
const SEmulatedUnit kMainUnit{"SABA", "E2ED001", "Control Room", 4, "127.0.0.1"};

class EuConMonitorDim : public AppWithUnitsFixture {
protected:
    void SetUp() override
    {
        AppDelegateFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartUnits({kMainUnit}));
    }
    void TearDown() override
    {
        if (m_pDelegate && m_pDelegate->GetMainWindow())
            m_pDelegate->GetMainWindow()->EnableEuCon(false);
        AppWithUnitsFixture::TearDown();
        m_pClient.reset();
        unsetenv("VELMAR_EUCON_LIBRARY");
    }
    // The application's own GUI and EuCon roots; no MIDI.
    void LaunchWithGuiAndEuCon()
    {
        AppDelegate::SEnv env = MakeEnv();
        env.core.fnGuiFactory = nullptr;
        env.core.fnEuConFactory = nullptr;
        m_pDelegate = std::make_unique<AppDelegate>(std::move(env));
        m_pDelegate->WillFinishLaunching();
        m_pDelegate->DidFinishLaunching();
    }
    CProfileManager* Prof() const { return m_pDelegate->GetMainWindow()->GetProfileManager(); }
    CVstEditor* Editor() const
    {
        auto* pGui = dynamic_cast<CVlGuiMaster*>(m_pDelegate->GetMainWindow()->GetGuiMaster());
        return pGui ? pGui->GetEditor() : nullptr;
    }
    CMonStrip* Strip() const
    {
        CVstEditor* pEd = Editor();
        auto* pView = pEd ? dynamic_cast<CMonView*>(pEd->GetSection(SECTION_MONITOR)) : nullptr;
        return pView && pView->GetStrips().size() == 1 ? pView->GetStrips()[0].get() : nullptr;
    }
    float Mon(uint32_t id) const
    {
        IVlParams* pMon = Prof()->GetProfParams(0);
        uint32_t index = 0;
        float v = NAN;
        if (pMon && pMon->GetParamIndex(id, 0, &index) == PR_DONE)
            pMon->GetParam(index, &v, nullptr);
        return v;
    }
    // The emulated unit's output gain of a port (from 1); NaN when it holds none.
    float SimGain(uint32_t port) const
    {
        const std::string v = m_vSims[0]->GetValue(0, "ggain", "1," + std::to_string(port));
        int a = 0, b = 0;
        float g = NAN;
        return std::sscanf(v.c_str(), "%d,%d,%f", &a, &b, &g) == 3 ? g : NAN;
    }
    // Delivers what the stand-in queued while the application's loop runs, until cond holds.
    bool PumpSurface(const std::function<bool()>& cond)
    {
        return WaitUntil(
            [&] {
                m_pClient->Flush();
                return cond();
            },
            std::chrono::seconds(30));
    }

    std::unique_ptr<CStandInClient> m_pClient;
};

TEST_F(EuConMonitorDim, SurfaceDimPress_PressesTheStripsDimButtonAndDimsTheUnit)
{
    m_pClient = std::make_unique<CStandInClient>();
    LaunchWithGuiAndEuCon();
    ASSERT_NE(Editor(), nullptr) << "the main window opened no GUI";
    ASSERT_NO_FATAL_FAILURE(Connect(kMainUnit));

    // Two sources and a stereo speaker set on the main unit, as the profile editor builds them;
    // the monitor on, its number 0 the surface's control room.
    IVlGroups& groups = *Prof()->GetGroups();
    const uint32_t src = AddChannelSet(groups, GROUP_TYPE_INPUT_SET, {1, 2});
    const uint32_t spk = AddChannelSet(groups, GROUP_TYPE_OUTPUT_SET, {131, 132});
    AddContainer(groups, GROUP_TYPE_SOURCES, GROUP_MODE_SWITCHED, src);
    AddContainer(groups, GROUP_TYPE_MONITOR, GROUP_MODE_MONITOR, spk);
    std::wstring key = Key(kMainUnit);
    ASSERT_EQ(groups.SetMainUnit(key, false, 0), VL_OK);
    ASSERT_EQ(Prof()->EnableMonitor(0, true, false), VL_OK);
    IVlParams* pMon = Prof()->GetProfParams(0);
    ASSERT_NE(pMon, nullptr);
    uint32_t mode = 0;
    ASSERT_EQ(pMon->GetParamIndex(kPidMonEuConMode, 0, &mode), PR_DONE);
    pMon->SetParam(mode, 1.0f, nullptr, 0, false, false, 0, false, false);

    ASSERT_EQ(m_pDelegate->GetMainWindow()->EnableEuCon(true), 0);
    ASSERT_NE(m_pDelegate->GetMainWindow()->GetEuConMaster(), nullptr) << "EuCon did not start";
    ASSERT_TRUE(PumpSurface([&] { return !m_pClient->Control("Monitor", kControlDim).empty(); }))
        << m_pClient->Dump();
    ASSERT_TRUE(WaitUntil([&] { return Strip() != nullptr; }, std::chrono::seconds(30)));
    CButArr* pFunctions = Strip()->GetFunctionButtons();
    ASSERT_FALSE(pFunctions->GetButtonVal(0));
    ASSERT_EQ(Mon(kPidMonDimSpeakers), 0.0f);
    const float level = Mon(kPidMonSpeakerLevel);
    const float dimLevel = Mon(kPidMonDimLevel);
    ASSERT_LT(dimLevel, 0.0f);

    m_pClient->Inject("Monitor", kControlDim, kNone, 0, 1);
    EXPECT_TRUE(PumpSurface([&] { return Mon(kPidMonDimSpeakers) == 1.0f; }));
    EXPECT_TRUE(WaitUntil([&] { return Strip() && Strip()->GetFunctionButtons()->GetButtonVal(0); },
                          std::chrono::seconds(30)))
        << "the strip's \"Dim\" button stayed released";
    EXPECT_TRUE(WaitUntil(
        [&] {
            return std::fabs(SimGain(131) - (level + dimLevel)) < 0.006f &&
                   std::fabs(SimGain(132) - (level + dimLevel)) < 0.006f;
        },
        std::chrono::seconds(30)))
        << "level " << level << ", dim " << dimLevel << ", the unit holds " << SimGain(131) << " and "
        << SimGain(132);
}

}  // namespace
