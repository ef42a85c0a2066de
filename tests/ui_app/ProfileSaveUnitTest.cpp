// Saving a profile through the delegate's commands with a real main unit: the unit library's
// unit object connects to an emulated unit on loopback, the profile is built on it as the
// profile editor would, and the file written reopens onto the same unit.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/profile/model/CProfileManager.h"
#include "tests/support/ProfileGroups.h"
#include "tests/support/WaitUntil.h"
#include "tests/ui_app/AppWithUnitsFixture.h"

namespace {

const SEmulatedUnit kSaveMainUnit{"SABA", "E2EP001", "Control Room", 4, "127.0.0.1"};
const std::wstring kMainKey = L"E2EP001";

class ProfileSaveWithUnit : public AppWithUnitsFixture {
protected:
    void SetUp() override
    {
        AppDelegateFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartUnits({kSaveMainUnit}));
    }

    CProfileManager* Prof() const { return m_pDelegate->GetMainWindow()->GetProfileManager(); }
    void ConnectMainUnit() { Connect(kSaveMainUnit); }

    void BuildProfile() { BuildStereoMonitor(kSaveMainUnit); }
};

}  // namespace

TEST_F(ProfileSaveWithUnit, FirstSaveAsksForAFileAndTheFileReopensOntoTheUnit)
{
    LaunchFully();
    ASSERT_NO_FATAL_FAILURE(ConnectMainUnit());
    ASSERT_NO_FATAL_FAILURE(BuildProfile());
    EXPECT_TRUE(m_pDelegate->ValidateMenuItem(m_pDelegate->GetSaveProfileAction()));
    EXPECT_TRUE(m_pDelegate->ValidateMenuItem(m_pDelegate->GetSaveProfileAsAction()));
    // Edited with its main unit: the quit offers to save it.
    ASSERT_TRUE(m_pDelegate->GetMainWindow()->IsProfileEdited());
    m_Services.m_qAlertAnswers.push_back(AppDelegate::ANSWER_CANCEL);
    EXPECT_FALSE(m_pDelegate->ShouldTerminate());
    ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
    EXPECT_EQ(m_Services.m_vAlerts[0].title, QStringLiteral("Do you want to save the changes?"));
    EXPECT_EQ(m_Services.m_vAlerts[0].text, QStringLiteral("Do you want to save the current profile?"));
    m_Services.m_vAlerts.clear();

    // The first save of a new profile asks where, suggesting an untitled profile file.
    const QString path = PathOf(QStringLiteral("Control.vlprof"));
    m_Services.m_qPanelAnswers.push_back(path);
    ASSERT_TRUE(m_pDelegate->SaveProfile());
    ASSERT_EQ(m_Services.m_vPanels.size(), 1u);
    EXPECT_TRUE(m_Services.m_vPanels[0].bSave);
    EXPECT_EQ(m_Services.m_vPanels[0].caption, QStringLiteral("Save Profile file as…"));
    EXPECT_EQ(m_Services.m_vPanels[0].pathOrDirectory, QStringLiteral("Untitled.vlprof"));
    EXPECT_TRUE(m_Services.m_vAlerts.empty());
    const QByteArray saved = ReadFile(path);
    EXPECT_TRUE(saved.startsWith("program_name=Velmar\n")) << saved.left(80).toStdString();
    EXPECT_TRUE(saved.contains("\nprofile_unit=E2EP001,4,Control Room\n")) << saved.toStdString();
    EXPECT_TRUE(m_pDelegate->HasCurrentProfileFile());
    EXPECT_FALSE(m_pDelegate->GetMainWindow()->IsProfileEdited());
    EXPECT_EQ(ReadValue("LastProfile").toString(), UrlTextOf(path));
    EXPECT_EQ(ShownTitle(), QStringLiteral("Velmar - Control.vlprof"));

    // Saving again goes to the same file without asking.
    ASSERT_TRUE(m_pDelegate->SaveProfile());
    EXPECT_EQ(m_Services.m_vPanels.size(), 1u);
    EXPECT_EQ(ReadFile(path).toStdString(), saved.toStdString());

    // Closing leaves no document and no main unit.
    m_pDelegate->CloseProfile();
    EXPECT_TRUE(Prof()->GetMainUnit().empty());
    EXPECT_FALSE(m_pDelegate->HasCurrentProfileFile());
    EXPECT_FALSE(m_pDelegate->ValidateMenuItem(m_pDelegate->GetSaveProfileAction()));

    // The next run loads the file, binds the unit again once it is connected and writes the
    // same bytes.
    m_pDelegate.reset();
    LaunchFully();
    ASSERT_NO_FATAL_FAILURE(ConnectMainUnit());
    m_pDelegate->OpenProfileFile(QUrl::fromLocalFile(path));
    EXPECT_TRUE(AlertsTitled(QStringLiteral("File Load Error")).empty());
    EXPECT_EQ(ShownTitle(), QStringLiteral("Velmar - Control.vlprof"));
    ASSERT_TRUE(WaitUntil([this] { return Prof()->GetMainUnit() == kMainKey; }, std::chrono::seconds(30)));
    ASSERT_TRUE(m_pDelegate->SaveProfile());
    EXPECT_EQ(m_Services.m_vPanels.size(), 1u);
    EXPECT_EQ(ReadFile(path).toStdString(), saved.toStdString());
}
