// Opening, importing, saving and closing profile documents through the delegate's commands.
#include <QTest>

#include "app/profile/model/CProfileManager.h"
#include "app/ui/shell/LoadStatusViewController.h"
#include "app/ui/shell/LoadingStatusDialog.h"
#include "tests/support/BytesRead.h"
#include "tests/ui_app/AppDelegateFixture.h"

namespace {

// A profile that loads whole and then waits for its main unit.
const QByteArray kGoodProfile(
    "file_ver=1.2\nprofile_unit=100001,3,u\nprofile_type=mon_proc,1\n"
    "group_desc=7,2,32,0,0,0,0,0\ngroup_name=Main\n");
// One line fails: the rest is applied, the profile stays marked edited.
const QByteArray kBadProfile("file_ver=2.0\ngroup_desc=7,2,32,0,0,0,0,0\ngroup_name=Main\n");

const QString kNewerVersionText = QStringLiteral(
    "\"b.vlprof\" is of a profile version this program does not read; what it could read was loaded.\n"
    "Error code: 0x80000003.");

class ProfileDocuments : public AppDelegateFixture {
protected:
    QString Profile(const QString& name, const QByteArray& text)
    {
        const QString path = PathOf(name);
        WriteFile(path, text);
        return path;
    }
    // The title without the edited mark.
    QString Title() const
    {
        return m_pDelegate->GetMainWindowWidget()->windowTitle().remove(QStringLiteral("[*]"));
    }
    size_t Sheets() const { return m_pDelegate->GetLoadingStatusDialog()->GetNumStatusCallbacks(); }
};

}  // namespace

TEST_F(ProfileDocuments, OpenAndImportPanels_TitleAndTheSheet)
{
    LaunchFully();
    const QString settings = PathOf(QStringLiteral("a.vls"));
    m_Services.m_qPanelAnswers.push_back(settings);
    ASSERT_TRUE(m_pDelegate->SaveFileAs());

    m_Services.m_vPanels.clear();
    m_Services.m_qPanelAnswers.push_back(Profile(QStringLiteral("b.vlprof"), kGoodProfile));
    m_pDelegate->OpenProfile();
    ASSERT_EQ(m_Services.m_vPanels.size(), 1u);
    EXPECT_FALSE(m_Services.m_vPanels[0].bSave);
    EXPECT_EQ(m_Services.m_vPanels[0].caption, QStringLiteral("Select a Profile file to open"));
    EXPECT_EQ(Title(), QStringLiteral("Velmar - a.vls - b.vlprof"));
    EXPECT_EQ(ReadValue("LastProfile").toString(), UrlTextOf(PathOf(QStringLiteral("b.vlprof"))));
    EXPECT_TRUE(m_pDelegate->HasCurrentProfileFile());
    EXPECT_EQ(ReadValue("RecentProfiles").toStringList().value(0),
              UrlTextOf(PathOf(QStringLiteral("b.vlprof"))));
    EXPECT_FALSE(m_pDelegate->GetRecentProfilesMenu()->actions().isEmpty());
    EXPECT_EQ(Sheets(), 1u);  // waiting for the main unit on the one sheet
    LoadStatusViewController* pSheet = m_pDelegate->GetLoadingStatusDialog()->GetSheet();
    ASSERT_TRUE(pSheet);
    EXPECT_TRUE(pSheet->GetMessageText().contains(
        QStringLiteral("Loading profile... Connecting to devices: \n  Main device: 100001 (\"u\", 3)\n")));
    // The settings loader's steps go onto the same sheet.
    m_pDelegate->GetLoadingStatus()->AddStatusCallback([](bool bCancel) -> std::optional<std::wstring> {
        return bCancel ? std::nullopt : std::optional<std::wstring>(L"settings");
    });
    EXPECT_EQ(Sheets(), 2u);
    EXPECT_TRUE(m_Services.m_vAlerts.empty());

    // An import registers no step and opens the profile window.
    m_Services.m_vPanels.clear();
    m_vTrace.clear();
    m_Services.m_qPanelAnswers.push_back(Profile(QStringLiteral("c.vlprof"), kGoodProfile));
    // Still edited while it waits for its main unit, so it cannot be saved.
    m_Services.m_qAlertAnswers.push_back(AppDelegate::ANSWER_GO_ON_UNSAVED);
    m_pDelegate->ImportProfile();
    ASSERT_EQ(m_Services.m_vPanels.size(), 1u);
    EXPECT_EQ(m_Services.m_vPanels[0].caption, QStringLiteral("Select a Profile file to import"));
    EXPECT_NE(std::find(m_vTrace.begin(), m_vTrace.end(), "MonConfSegue"), m_vTrace.end());
    ASSERT_TRUE(m_pDelegate->GetProfileEditor());
    EXPECT_TRUE(m_pDelegate->GetProfileEditor()->isVisible());
    EXPECT_EQ(Title(), QStringLiteral("Velmar - a.vls - c.vlprof"));
    EXPECT_EQ(Sheets(), 2u);

    m_Services.m_qAlertAnswers.push_back(AppDelegate::ANSWER_GO_ON_UNSAVED);
    m_pDelegate->CloseProfile();
    EXPECT_EQ(Title(), QStringLiteral("Velmar - a.vls"));
    EXPECT_FALSE(ReadValue("LastProfile").isValid());
}

TEST_F(ProfileDocuments, FailedLoad_ShowsTheCodeAndLeavesNoDocument)
{
    LaunchFully();
    m_pDelegate->OpenProfileFile(QUrl::fromLocalFile(Profile(QStringLiteral("good.vlprof"), kGoodProfile)));
    ASSERT_TRUE(m_pDelegate->HasCurrentProfileFile());

    // A file that cannot be opened changes nothing.
    m_pDelegate->OpenProfileFile(QUrl::fromLocalFile(PathOf(QStringLiteral("none.vlprof"))));
    auto errors = AlertsTitled(QStringLiteral("File Load Error"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, QStringLiteral("\"none.vlprof\" could not be read: No such file or directory.\n"
                                             "Error code: 0x80004005."));
    EXPECT_EQ(Title(), QStringLiteral("Velmar - good.vlprof"));

    // A file that loaded in part is no document: saving must not overwrite it.
    m_pDelegate->OpenProfileFile(QUrl::fromLocalFile(Profile(QStringLiteral("b.vlprof"), kBadProfile)));
    errors = AlertsTitled(QStringLiteral("File Load Error"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].text, kNewerVersionText);
    EXPECT_FALSE(m_pDelegate->HasCurrentProfileFile());
    EXPECT_FALSE(ReadValue("LastProfile").isValid());
    EXPECT_EQ(Title(), QStringLiteral("Velmar"));
}

// A refused file is named with what is wrong in words, the code on its own line; a file larger
// than any profile is refused by its size and the profile stays.
TEST_F(ProfileDocuments, RefusedFile_SaysWhatIsWrong)
{
    LaunchFully();
    m_pDelegate->OpenProfileFile(QUrl::fromLocalFile(Profile(QStringLiteral("good.vlprof"), kGoodProfile)));
    ASSERT_TRUE(m_pDelegate->HasCurrentProfileFile());
    const QString huge = Profile(QStringLiteral("huge.vlprof"), kGoodProfile);
    ASSERT_TRUE(QFile::resize(huge, static_cast<qint64>(CProfileManager::MaxProfileBytes()) + 1));
    // A profile of one group that goes on with zeros to 1.2 GB.
    const QString big =
        Profile(QStringLiteral("big.vlprof"), kGoodProfile + "mon_cntl_param=50462736,0,-10.0\n");
    ASSERT_TRUE(QFile::resize(big, qint64{1200} * 1024 * 1024));
    // Groups declaring the most elements but holding none, then a parameter line and zeros to
    // 1.2 GB.
    QByteArray groups("program_name=Velmar\nfile_ver=1.2\n");
    for (uint32_t g = 1; g <= GROUP_MAX; ++g)
        groups += "group_desc=" + QByteArray::number(g) + ",2,32,0,0,0,0,2048\n";
    const QString emptyGroups = Profile(QStringLiteral("groups.vlprof"), groups + "mon_cntl_param=1,2,3\n");
    ASSERT_TRUE(QFile::resize(emptyGroups, qint64{1200} * 1024 * 1024));
    const QString groupsText = QStringLiteral(
        "\"groups.vlprof\" is larger than a profile of its 256 groups can be.\nError code: 0x80004005.");
    QByteArray foldDown("file_ver=1.2\ngroup_format=65537,128,Wide\n");
    for (int c = 0; c < 128; ++c)
        foldDown += "format_role=256\n";
    foldDown += "group_desc=5,3,65537,48,0,0,3,0\ngroup_name=Too big\n";
    const struct {
        QString path;
        QString text;
    } cases[] = {
        {Profile(QStringLiteral("text.vlprof"), "key=value\nnothing a profile has\n"),
         QStringLiteral("\"text.vlprof\" is not a monitor profile.\nError code: 0x80004005.")},
        {huge, QStringLiteral("\"huge.vlprof\" is larger than any profile can be.\nError code: 0x80004005.")},
        {big, QStringLiteral(
                  "\"big.vlprof\" is larger than a profile of its 1 group can be.\nError code: 0x80004005.")},
        {Profile(QStringLiteral("fold.vlprof"), foldDown),
         QStringLiteral(
             "Line 131 of \"fold.vlprof\" (group_desc) could not be applied: a fold-down of 128 by 3 "
             "channels has 384 cells, more than the 256 a fold-down can have; the rest of the file was "
             "loaded.\nError code: 0x80000003.")},
        {Profile(QStringLiteral("cut.vlprof"),
                 "file_ver=1.2\ngroup_desc=7,2,32,0,0,0,0,2\ngroup_name=Main\n"
                 "elem_desc=1,1,0\n"),
         QStringLiteral("\"cut.vlprof\" ends inside a group, which is left out.\nError code: 0x80000003.")},
        {Profile(QStringLiteral("lines.vlprof"),
                 "file_ver=1.2\nprofile_unit=\ngroup_name=orphan\nnum_groups=1\n"),
         QStringLiteral("Line 2 of \"lines.vlprof\" (profile_unit) could not be applied, nor could 1 other "
                        "line; the rest of the file was loaded.\nError code: 0x80000003.")},
        {emptyGroups, groupsText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        m_Services.m_vAlerts.clear();
        m_Services.m_qPanelAnswers.push_back(c.path);
        m_Services.m_qAlertAnswers.push_back(AppDelegate::ANSWER_GO_ON_UNSAVED);
        const std::optional<uint64_t> readBefore = BytesRead();
        m_pDelegate->OpenProfile();
        const std::optional<uint64_t> readAfter = BytesRead();
        if (readBefore && readAfter) {
            EXPECT_LT(*readAfter - *readBefore, 64u * 1024 * 1024);
        }
        const auto errors = AlertsTitled(QStringLiteral("File Load Error"));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text, c.text);
    }
    // A file named on the command line or handed over by the desktop is refused the same way.
    m_Services.m_vAlerts.clear();
    m_Services.m_qAlertAnswers.push_back(AppDelegate::ANSWER_GO_ON_UNSAVED);
    const std::optional<uint64_t> readBefore = BytesRead();
    m_pDelegate->OpenFiles({emptyGroups});
    const std::optional<uint64_t> readAfter = BytesRead();
    if (readBefore && readAfter) {
        EXPECT_LT(*readAfter - *readBefore, 64u * 1024 * 1024);
    }
    const auto errors = AlertsTitled(QStringLiteral("File Load Error"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, groupsText);
    QFile::remove(huge);
    QFile::remove(big);
    QFile::remove(emptyGroups);
}

// A profile saved without a main unit (its key and type empty) opens whole: it becomes the
// document, and the sheet has no unit to wait for.
TEST_F(ProfileDocuments, WithoutMainUnit_OpensWholeAndWaitsForNoUnit)
{
    LaunchFully();
    const QString path = Profile(QStringLiteral("nomain.vlprof"),
                                 "program_name=Velmar\nprogram_ver=5.8.1.6\nfile_ver=1.2\nprofile_unit=,0,\n"
                                 "prof_unit_type=\nprofile_type=mon_proc,0\nnum_groups=1\n"
                                 "group_desc=7,2,32,0,0,0,0,0\ngroup_name=Main\n");
    m_pDelegate->OpenProfileFile(QUrl::fromLocalFile(path));
    EXPECT_TRUE(AlertsTitled(QStringLiteral("File Load Error")).empty());
    EXPECT_TRUE(m_pDelegate->HasCurrentProfileFile());
    EXPECT_EQ(Title(), QStringLiteral("Velmar - nomain.vlprof"));
    EXPECT_EQ(Sheets(), 0u);
    EXPECT_FALSE(m_pDelegate->GetMainWindow()->IsProfileEdited());
}

TEST_F(ProfileDocuments, FailedImport_LeavesNoDocument)
{
    LaunchFully();
    m_pDelegate->OpenProfileFile(QUrl::fromLocalFile(Profile(QStringLiteral("good.vlprof"), kGoodProfile)));
    ASSERT_TRUE(m_pDelegate->HasCurrentProfileFile());

    m_Services.m_qPanelAnswers.push_back(Profile(QStringLiteral("b.vlprof"), kBadProfile));
    m_Services.m_qAlertAnswers.push_back(AppDelegate::ANSWER_GO_ON_UNSAVED);
    m_pDelegate->ImportProfile();
    const auto errors = AlertsTitled(QStringLiteral("File Load Error"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, kNewerVersionText);
    EXPECT_FALSE(m_pDelegate->HasCurrentProfileFile());
    EXPECT_FALSE(ReadValue("LastProfile").isValid());
    EXPECT_EQ(Title(), QStringLiteral("Velmar"));
    // The editor still opens on what was imported.
    ASSERT_TRUE(m_pDelegate->GetProfileEditor());
    EXPECT_TRUE(m_pDelegate->GetProfileEditor()->isVisible());
}

TEST_F(ProfileDocuments, SavingNeedsAMainUnit)
{
    LaunchFully();
    EXPECT_FALSE(m_pDelegate->ValidateMenuItem(m_pDelegate->GetSaveProfileAction()));
    EXPECT_FALSE(m_pDelegate->ValidateMenuItem(m_pDelegate->GetSaveProfileAsAction()));
    EXPECT_TRUE(m_pDelegate->ValidateMenuItem(nullptr));
    EXPECT_FALSE(m_pDelegate->SaveProfileAs());
    EXPECT_TRUE(m_Services.m_vPanels.empty());
    EXPECT_TRUE(m_Services.m_vAlerts.empty());
}

TEST_F(ProfileDocuments, QuestionAtQuitFollowsThePolicy)
{
    LaunchFully();
    m_pDelegate->OpenProfileFile(QUrl::fromLocalFile(Profile(QStringLiteral("b.vlprof"), kBadProfile)));
    ASSERT_TRUE(m_pDelegate->GetMainWindow()->IsProfileEdited());
    m_Services.m_vAlerts.clear();

    VlPref::WriteInt(VlPref::kSaveProfile, 2);
    EXPECT_TRUE(m_pDelegate->ShouldTerminate());
    EXPECT_TRUE(m_Services.m_vAlerts.empty());

    // Without a main unit the profile cannot be saved: asking or always saving, the quit says so
    // and lets the user stay or go on without saving; no panel comes.
    for (int nPolicy : {0, 1}) {
        SCOPED_TRACE(nPolicy);
        VlPref::WriteInt(VlPref::kSaveProfile, nPolicy);
        m_Services.m_vAlerts.clear();
        m_Services.m_qAlertAnswers.push_back(AppDelegate::ANSWER_STAY);
        EXPECT_FALSE(m_pDelegate->ShouldTerminate());
        ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
        EXPECT_EQ(m_Services.m_vAlerts[0].title,
                  QStringLiteral("The profile has no connected main unit, so it cannot be saved."));
        EXPECT_EQ(m_Services.m_vAlerts[0].buttons,
                  (QStringList{QStringLiteral("Don't Save"), QStringLiteral("Cancel")}));
        m_Services.m_qAlertAnswers.push_back(AppDelegate::ANSWER_GO_ON_UNSAVED);
        EXPECT_TRUE(m_pDelegate->ShouldTerminate());
        EXPECT_TRUE(m_Services.m_vPanels.empty());
        EXPECT_TRUE(m_pDelegate->GetMainWindow()->IsProfileEdited());
    }
    // Closing or opening a profile asks the same.
    m_Services.m_vAlerts.clear();
    m_Services.m_qAlertAnswers.push_back(AppDelegate::ANSWER_STAY);
    m_pDelegate->CloseProfile();
    ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
    EXPECT_EQ(m_Services.m_vAlerts[0].title,
              QStringLiteral("The profile has no connected main unit, so it cannot be saved."));
    EXPECT_TRUE(m_pDelegate->GetMainWindow()->IsProfileEdited());
}

TEST_F(ProfileDocuments, OpenProfilePreferenceReopensTheLastProfileOnly)
{
    const QString path = Profile(QStringLiteral("last.vlprof"), kGoodProfile);
    VlPref::WriteBool(VlPref::kOpenProfile, true);
    StoreValue("RecentProfiles", QStringList{UrlTextOf(path)});
    LaunchFully();
    EXPECT_FALSE(m_pDelegate->HasCurrentProfileFile());
    m_pDelegate.reset();

    StoreValue("LastProfile", UrlTextOf(path));
    LaunchFully();
    EXPECT_EQ(Title(), QStringLiteral("Velmar - last.vlprof"));
}

TEST_F(ProfileDocuments, HandedOverFiles_FirstProfileOpens)
{
    LaunchFully();
    const QString b = Profile(QStringLiteral("b.VLPROF"), kGoodProfile);
    const QString c = Profile(QStringLiteral("c.vlprof"), kGoodProfile);
    m_pDelegate->OpenFiles({b, c});
    EXPECT_EQ(Title(), QStringLiteral("Velmar - b.VLPROF"));
}

// The profile editor names the profile's file in its title, marked while the profile has unsaved
// changes, and the main menu's keys work while it is the active window.
TEST_F(ProfileDocuments, EditorTitleNamesTheFileAndTheMainMenuKeysWorkThere)
{
    LaunchFully();
    QAction* pEntry = MenuEntry(QStringLiteral("Monitor Profile..."));
    ASSERT_TRUE(pEntry);
    pEntry->trigger();
    QWidget* pEditor = m_pDelegate->GetProfileEditor();
    ASSERT_TRUE(pEditor && pEditor->isVisible());
    auto title = [pEditor] { return pEditor->windowTitle().remove(QStringLiteral("[*]")); };
    EXPECT_EQ(title(), QStringLiteral("Monitor Profile"));
    m_Services.m_qPanelAnswers.push_back(Profile(QStringLiteral("b.vlprof"), kGoodProfile));
    m_pDelegate->OpenProfile();
    EXPECT_EQ(title(), QStringLiteral("Monitor Profile - b.vlprof"));
    EXPECT_EQ(pEditor->isWindowModified(), m_pDelegate->GetMainWindow()->IsProfileEdited());
    m_pDelegate->GetMainWindow()->SetProfileEdited(false);
    EXPECT_FALSE(pEditor->isWindowModified());
    const uint32_t roles[] = {0x100, 0x200};
    CProfileManager* pProf = m_pDelegate->GetMainWindow()->GetProfileManager();
    ASSERT_NE(pProf->AddFormat(2, L"Pair", roles), VL_INVALID_ID);
    EXPECT_TRUE(pEditor->isWindowModified());

    // Ctrl+S in the editor saves the profile it edits, never the settings file. (Key presses
    // do not reach window shortcuts on the test's offscreen platform: the editor's action for
    // the key is triggered.)
    QAction* pSave = nullptr;
    for (QAction* pAction : pEditor->actions())
        if (pAction->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_S)) {
            EXPECT_EQ(pSave, nullptr) << "two actions for Ctrl+S";
            pSave = pAction;
        }
    ASSERT_NE(pSave, nullptr);
    EXPECT_EQ(pSave->text(), QStringLiteral("Save Profile"));
    m_Services.m_vPanels.clear();
    pSave->trigger();
    for (const auto& panel : m_Services.m_vPanels)
        EXPECT_NE(panel.caption, QStringLiteral("Save Settings file as…"));
    // The other keys of the main menu work there too.
    QAction* pOpen = MenuEntry(QStringLiteral("Open..."));
    ASSERT_TRUE(pOpen);
    EXPECT_TRUE(pEditor->actions().contains(pOpen));
    EXPECT_TRUE(pEditor->isVisible());
}
