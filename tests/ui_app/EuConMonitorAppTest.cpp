// The running application with its main window open, the real GUI and EuCon switched on through
// the stand-in client library: a SABA played by the unit emulator is the profile's main unit with
// a monitor on the surface's control room. A surface press on the control room's dim goes through
// the monitor processing, whose echo presses the monitor strip's "Dim" button and whose output
// reaches the unit; the profile editor's EuCon mode moves the monitor's controls on the surface.
#include <cmath>
#include <memory>
#include <string>

#include <QComboBox>

#include "eucon/EuConMaster.h"
#include "gui/monitor/MonStrip.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/eucon/EuConTestKit.h"
#include "tests/support/ProfileGroups.h"
#include "tests/support/WaitUntil.h"
#include "tests/ui_app/AppWithGuiFixture.h"
#include "tests/ui_monconf/EditorUser.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
// The monitor processor's controls: the control room's "Main" level, mute and dim, its source
// selection, and monitor B's level, mute and dim.
constexpr uint32_t kControlMain = 0;
constexpr uint32_t kControlMute = 1;
constexpr uint32_t kControlDim = 2;
constexpr uint32_t kControlSource = 5;
constexpr uint32_t kControlsMonB[] = {11, 19, 23};
// The monitor processor has no name: the stand-in finds it by its type (attribute 17).
const char kMonitorProc[] = "a17=2";
const SEmulatedUnit kMonitorMainUnit{"SABA", "E2ED001", "Control Room", 4, "127.0.0.1"};

class EuConMonitorApp : public AppWithGuiFixture {
protected:
    void SetUp() override
    {
        AppDelegateFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartUnits({kMonitorMainUnit}));
    }
    void TearDown() override
    {
        if (m_pDelegate && m_pDelegate->GetMainWindow())
            m_pDelegate->GetMainWindow()->EnableEuCon(false);
        AppWithUnitsFixture::TearDown();
        m_pClient.reset();
        unsetenv("VELMAR_EUCON_LIBRARY");
    }
    // The application up with the unit connected; two sources and a stereo speaker set (ports
    // 131/132) on the main unit, as the profile editor builds them; monitor 0 on, as the
    // surface's control room; EuCon switched on and the control room's dim on the surface.
    void StartMonitorOnTheSurface()
    {
        m_pClient = std::make_unique<CStandInClient>();
        LaunchWithGui(true);
        ASSERT_NE(Editor(), nullptr) << "the main window opened no GUI";
        ASSERT_NO_FATAL_FAILURE(Connect(kMonitorMainUnit));

        ASSERT_NO_FATAL_FAILURE(BuildStereoMonitor(kMonitorMainUnit));
        ASSERT_EQ(Prof()->EnableMonitor(0, true, false), VL_OK);
        IVlParams* pMon = Prof()->GetProfParams(0);
        ASSERT_NE(pMon, nullptr);
        uint32_t mode = 0;
        ASSERT_EQ(pMon->GetParamIndex(kPidMonEuConMode, 0, &mode), PR_DONE);
        pMon->SetParam(mode, 1.0f, nullptr, 0, false, false, 0, false, false);

        ASSERT_EQ(m_pDelegate->GetMainWindow()->EnableEuCon(true), 0);
        ASSERT_NE(m_pDelegate->GetMainWindow()->GetEuConMaster(), nullptr) << "EuCon did not start";
        ASSERT_TRUE(PumpSurface([&] { return Shown(kControlDim); })) << m_pClient->Dump();
    }
    CMonStrip* Strip() const
    {
        CMonView* pView = MonitorSection();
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
    bool Shown(uint32_t control) { return !m_pClient->Control(kMonitorProc, control).empty(); }
    // How many switches an array control holds on the surface.
    size_t Switches(uint32_t control)
    {
        const std::string dump = m_pClient->Control(kMonitorProc, control);
        size_t n = 0;
        for (size_t p = dump.find("  switch"); p != std::string::npos; p = dump.find("  switch", p + 1))
            ++n;
        return n;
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

TEST_F(EuConMonitorApp, SurfaceDimPress_PressesTheStripsDimButtonAndDimsTheUnit)
{
    ASSERT_NO_FATAL_FAILURE(StartMonitorOnTheSurface());
    ASSERT_TRUE(WaitUntil([&] { return Strip() != nullptr; }, std::chrono::seconds(30)));
    CButArr* pFunctions = Strip()->GetFunctionButtons();
    ASSERT_FALSE(pFunctions->GetButtonVal(0));
    ASSERT_EQ(Mon(kPidMonDimSpeakers), 0.0f);
    const float level = Mon(kPidMonSpeakerLevel);
    const float dimLevel = Mon(kPidMonDimLevel);
    ASSERT_LT(dimLevel, 0.0f);

    m_pClient->Inject(kMonitorProc, kControlDim, kNone, 0, 1);
    EXPECT_TRUE(PumpSurface([&] { return Mon(kPidMonDimSpeakers) == 1.0f; }));
    EXPECT_TRUE(WaitUntil([&] { return Strip() && Strip()->GetFunctionButtons()->GetButtonVal(0); },
                          std::chrono::seconds(30)))
        << "the strip's \"Dim\" button stayed released";
    EXPECT_TRUE(WaitUntil(
        [&] {
            return std::fabs(SimOutputGain(*m_vSims[0], 131) - (level + dimLevel)) < 0.006f &&
                   std::fabs(SimOutputGain(*m_vSims[0], 132) - (level + dimLevel)) < 0.006f;
        },
        std::chrono::seconds(30)))
        << "level " << level << ", dim " << dimLevel << ", the unit holds " << SimOutputGain(*m_vSims[0], 131)
        << " and " << SimOutputGain(*m_vSims[0], 132);
}

TEST_F(EuConMonitorApp, EditorsEuConModeMonitorB_BuildsMonitorBAndTakesDownTheControlRoom)
{
    ASSERT_NO_FATAL_FAILURE(StartMonitorOnTheSurface());
    ASSERT_TRUE(Shown(kControlMain));
    ASSERT_EQ(Switches(kControlSource), 1u);
    for (uint32_t c : kControlsMonB)
        ASSERT_FALSE(Shown(c)) << c;

    MonCntlConf* pConf = OpenProfileEditor();
    ASSERT_NE(pConf, nullptr);
    GROUP_DEF* pMon = Prof()->GetGroups()->GetGroupByNum(GROUP_TYPE_MONITOR, 0);
    ASSERT_NE(pMon, nullptr);
    const uint32_t mon = pMon->grID;
    ASSERT_TRUE(WaitUntil([&] { return pConf->m_bSelReady && MonitorRow(*pConf, mon, false) >= 0; }))
        << pConf->SelectUnitPopUp->currentText().toStdString();

    ASSERT_TRUE(PickIn(pConf->GroupList, MonitorRow(*pConf, mon, false), QStringLiteral("Monitor B"),
                       QStringLiteral("EuConModeMenu")));
    EXPECT_EQ(Mon(kPidMonEuConMode), 3.0f);
    EXPECT_TRUE(PumpSurface([&] {
        for (uint32_t c : kControlsMonB)
            if (!Shown(c))
                return false;
        return !Shown(kControlMain) && !Shown(kControlMute) && !Shown(kControlDim) &&
               Switches(kControlSource) == 0;
    })) << m_pClient->Dump();
}

}  // namespace
