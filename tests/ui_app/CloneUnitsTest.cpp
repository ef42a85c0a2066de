// Cloning between two emulated units through the dialog the Window menu opens: the source's
// changed setting reaches the target unit's own store.
#include <QComboBox>
#include <QPushButton>

#include "app/ui/clone/CloneSettings.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/ui_app/AppWithUnitsFixture.h"

namespace {

const SEmulatedUnit kTarget{"KALO", "E2EC001", "Stage Left", 3, "127.0.0.1"};
const SEmulatedUnit kSource{"KALO", "E2EC002", "Stage Right", 9, "127.0.0.2"};

class CloneWithUnits : public AppWithUnitsFixture {
protected:
    void SetUp() override
    {
        AppDelegateFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartUnits({kTarget, kSource}));
    }
    // The input termination (a setting the record carries) as the unit's store holds it.
    std::string Termination(size_t sim) const { return m_vSims.at(sim)->GetValue(0, "gsyncterm", ""); }
};

}  // namespace

TEST_F(CloneWithUnits, TheSourcesChangedSettingReachesTheTarget)
{
    LaunchFully();
    ASSERT_NO_FATAL_FAILURE(Connect(kTarget));
    ASSERT_NO_FATAL_FAILURE(Connect(kSource));
    IVlParams* pSource = UnitOf(kSource)->pVlParams;
    uint32_t nIndex = 0;
    ASSERT_EQ(pSource->GetParamIndex(kPidSyncInTerm, 0, &nIndex), PR_DONE);
    ASSERT_EQ(pSource->SetParam(nIndex, 1.0f, nullptr, 0, false, false, 0, false, false), PR_DONE);
    ASSERT_TRUE(WaitUntil([&] { return Termination(1) == "1"; })) << Termination(1);
    ASSERT_NE(Termination(0), "1");

    m_pDelegate->ShowCloneSettings();
    CloneSettings* pDialog = m_pDelegate->GetCloneSettings();
    ASSERT_NE(pDialog, nullptr);
    const int nTarget = pDialog->TargetPopUp()->findText(QStringLiteral("Stage Left, ID: 3, SN: E2EC001"));
    ASSERT_GE(nTarget, 0);
    pDialog->TargetPopUp()->setCurrentIndex(nTarget);
    emit pDialog->TargetPopUp()->activated(nTarget);
    ASSERT_EQ(pDialog->SourcePopUp()->count(), 1);
    EXPECT_EQ(pDialog->SourcePopUp()->currentText(), QStringLiteral("Stage Right, ID: 9, SN: E2EC002"));
    pDialog->CloneButton()->click();
    EXPECT_TRUE(WaitUntil([&] { return Termination(0) == "1"; })) << Termination(0);
    EXPECT_TRUE(m_Services.m_vAlerts.empty());
    // Its identity stays its own.
    EXPECT_EQ(m_vSims[0]->GetName(0), "Stage Left");
}
