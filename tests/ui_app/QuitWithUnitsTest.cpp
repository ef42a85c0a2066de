// Quitting the program while units are connected and the profile is built on one of them: the
// core lets go of everything in its one teardown order and every unit sees its connection close.
// Run it under AddressSanitizer (scripts/sanitize.sh asan test_ui_app_units) to catch a step
// that reaches an object an earlier step freed.
#include <algorithm>
#include <string>
#include <vector>

#include "app/core/VlPreferences.h"
#include "tests/ui_app/AppWithUnitsFixture.h"

namespace {

const SEmulatedUnit kQuitMainUnit{"SABA", "E2EQ001", "Control Room", 4, "127.0.0.1"};
const SEmulatedUnit kOtherUnit{"SABA", "E2EQ002", "Machine Room", 5, "127.0.0.2"};

class QuitWithUnits : public AppWithUnitsFixture {
protected:
    void SetUp() override
    {
        AppDelegateFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartUnits({kQuitMainUnit, kOtherUnit}));
    }

    // The stereo monitor on the main unit, switched on, so the monitor processing follows that
    // unit's parameters until the end.
    void BuildProfile()
    {
        ASSERT_NO_FATAL_FAILURE(BuildStereoMonitor(kQuitMainUnit));
        CProfileManager* pProf = m_pDelegate->GetMainWindow()->GetProfileManager();
        ASSERT_EQ(pProf->EnableMonitor(VL_PROFILE_MAIN, true, false), VL_OK);
    }

    // The core's teardown steps in the order they were heard.
    std::vector<std::string> CoreTeardown() const
    {
        std::vector<std::string> v;
        for (const std::string& step : m_vTrace)
            if (step.rfind("core-", 0) == 0)
                v.push_back(step);
        return v;
    }
};

}  // namespace

TEST_F(QuitWithUnits, CoreLetsGoInItsOrderAndEveryUnitSeesItsConnectionClose)
{
    LaunchFully();
    ASSERT_NO_FATAL_FAILURE(Connect(kQuitMainUnit));
    ASSERT_NO_FATAL_FAILURE(Connect(kOtherUnit));
    ASSERT_NO_FATAL_FAILURE(BuildProfile());
    for (auto& pSim : m_vSims)
        ASSERT_EQ(pSim->GetConnectionCount(0), 1u);

    // The edited profile is left unsaved, as the policy says, and the program quits.
    VlPref::WriteInt(VlPref::kSaveProfile, 2);
    VlPref::WriteInt(VlPref::kSaveSettings, 2);
    ASSERT_TRUE(m_pDelegate->ShouldTerminate());
    m_pDelegate->WillTerminate();
    EXPECT_EQ(m_pDelegate->GetMainWindow(), nullptr);

    const std::vector<std::string> vExpected = {"core-watcher",   "core-units", "core-profile",
                                                "core-inventory", "core-setup", "core-discovery"};
    EXPECT_EQ(CoreTeardown(), vExpected);
    for (auto& pSim : m_vSims)
        EXPECT_TRUE(pSim->WaitForConnectionCount(0, 0, 5000)) << pSim->GetName(0);
    EXPECT_TRUE(m_Services.m_vAlerts.empty());
}
