// Opening, saving and the save question of settings documents.
#include <QDir>

#include "tests/ui_app/AppDelegateFixture.h"

namespace {

// These are the write-failure alert's buttons in their order, shared by the two tests that provoke
// a failed write.
const QStringList kWriteFailureButtons = {QStringLiteral("Save as…"), QStringLiteral("Retry"),
                                          QStringLiteral("Don't save changes")};

}  // namespace

TEST_F(AppDelegateFixture, FailedLoadShowsTheErrorAndNeverBecomesCurrent)
{
    LaunchFully();
    // A current document first, so that the failed load has something to clear.
    const QString good = PathOf(QStringLiteral("good.vls"));
    m_Services.m_qPanelAnswers.push_back(good);
    ASSERT_TRUE(m_pDelegate->SaveFileAs());
    ASSERT_EQ(ShownTitle(), QStringLiteral("Velmar - good.vls"));

    const QString bad = PathOf(QStringLiteral("a.vls"));
    WriteFile(bad, QByteArray("this is not a settings file at all"));
    m_pDelegate->OpenSettingsFile(QUrl::fromLocalFile(bad));

    const auto errors = AlertsTitled(QStringLiteral("File Load Error"));
    ASSERT_EQ(errors.size(), 1u);
    // The text quotes the file name and gives the error code in hex. An empty buttons list means
    // the alert had only its default button.
    EXPECT_EQ(errors[0].text, QStringLiteral("Unable to load \"a.vls\". Error code: 0x80004005."));
    EXPECT_TRUE(errors[0].buttons.isEmpty());  // the single default button
    EXPECT_FALSE(m_pDelegate->HasCurrentSettingsFile());
    EXPECT_FALSE(ReadValue("LastFile").isValid());
    EXPECT_EQ(ShownTitle(), QStringLiteral("Velmar"));
}

TEST_F(AppDelegateFixture, MissingOrEmptyFileIsReportedAsUnreadable)
{
    LaunchFully();
    const QString empty = PathOf(QStringLiteral("empty.vls"));
    // Both the empty file and the missing one raise the critical "Unable to read the file." alert,
    // not the File Load Error used for content that fails to parse.
    WriteFile(empty, QByteArray());
    for (const QString& path : {empty, PathOf(QStringLiteral("missing.vls"))}) {
        SCOPED_TRACE(path.toStdString());
        m_Services.m_vAlerts.clear();
        m_pDelegate->OpenSettingsFile(QUrl::fromLocalFile(path));
        ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
        EXPECT_EQ(m_Services.m_vAlerts[0].title, QStringLiteral("Unable to read the file."));
        EXPECT_EQ(m_Services.m_vAlerts[0].eStyle, IVlUiServices::ALERT_CRITICAL);
        EXPECT_FALSE(m_pDelegate->HasCurrentSettingsFile());
    }
}

TEST_F(AppDelegateFixture, SettingsRoundTripThroughTheCommands)
{
    LaunchFully();
    const QString path = PathOf(QStringLiteral("a.vls"));
    m_Services.m_qPanelAnswers.push_back(path);
    // With no current document, SaveFile shows a save panel proposing Untitled.vls.
    ASSERT_TRUE(m_pDelegate->SaveFile());  // no document yet: the panel comes
    ASSERT_EQ(m_Services.m_vPanels.size(), 1u);
    EXPECT_TRUE(m_Services.m_vPanels[0].bSave);
    EXPECT_EQ(m_Services.m_vPanels[0].caption, QStringLiteral("Save Settings file as…"));
    EXPECT_TRUE(m_Services.m_vPanels[0].pathOrDirectory.endsWith(QStringLiteral("Untitled.vls")));
    const QByteArray written = ReadFile(path);
    ASSERT_FALSE(written.isEmpty());
    // The file holds exactly the current settings bytes, and a successful save records the path as
    // LastFile and as the first recent file.
    EXPECT_EQ(written, CurrentSettingsBytes());
    EXPECT_EQ(ReadValue("LastFile").toString(), UrlTextOf(path));
    EXPECT_EQ(ReadValue("RecentFiles").toStringList().value(0), UrlTextOf(path));
    m_pDelegate.reset();

    // A new run opens it through the open command.
    ClearStore();
    LaunchFully();
    m_Services.m_vPanels.clear();
    m_Services.m_qPanelAnswers.push_back(path);
    m_pDelegate->OpenFile();
    ASSERT_EQ(m_Services.m_vPanels.size(), 1u);
    EXPECT_FALSE(m_Services.m_vPanels[0].bSave);
    EXPECT_EQ(m_Services.m_vPanels[0].caption, QStringLiteral("Select a Settings file to open"));
    EXPECT_TRUE(AlertsTitled(QStringLiteral("File Load Error")).empty());
    EXPECT_EQ(m_pDelegate->GetCurrentSettingsFileUrl(), QUrl::fromLocalFile(path));
    EXPECT_EQ(ShownTitle(), QStringLiteral("Velmar - a.vls"));

    // Saving again writes the same place without a panel, and the same bytes.
    m_Services.m_vPanels.clear();
    // The file is overwritten first, so matching bytes prove that SaveFile wrote to the current
    // document's path again without a panel.
    WriteFile(path, QByteArray("overwritten"));
    ASSERT_TRUE(m_pDelegate->SaveFile());
    EXPECT_TRUE(m_Services.m_vPanels.empty());
    EXPECT_EQ(ReadFile(path), written);
}

TEST_F(AppDelegateFixture, ImportNeverBecomesTheCurrentDocument)
{
    LaunchFully();
    const QString source = PathOf(QStringLiteral("source.vls"));
    WriteFile(source, CurrentSettingsBytes());
    m_Services.m_qPanelAnswers.push_back(source);
    // A clone import reads the file, but it neither becomes the current document nor sets
    // LastFile.
    m_pDelegate->OpenCloneFile();
    ASSERT_EQ(m_Services.m_vPanels.size(), 1u);
    EXPECT_EQ(m_Services.m_vPanels[0].caption, QStringLiteral("Select a Settings file to clone from"));
    EXPECT_TRUE(AlertsTitled(QStringLiteral("File Load Error")).empty());
    EXPECT_FALSE(m_pDelegate->HasCurrentSettingsFile());
    EXPECT_FALSE(ReadValue("LastFile").isValid());
}

// The save question by policy, edited state and open document.
TEST_F(AppDelegateFixture, SaveQuestionFollowsPolicyEditedStateAndOpenDocument)
{
    // WRITE tells whether doc.vls must differ from the "stale" bytes after the call.
    enum WRITE {
        NOT_WRITTEN,
        WRITTEN
    };
    struct SCase {
        const char* pcName;
        int nPolicy;
        bool bDocument;
        bool bEdited;
        int nAnswer;  // scripted answer of the question (0: none expected)
        bool bQuestion;
        WRITE eWrite;
        bool bResult;
        bool bEditedAfter;
    };
    // Policy 0 asks, 1 always saves, 2 never saves, and an unknown value such as 7 behaves like 2.
    // An answer of 0 leaves the queue empty, which acts like closing the alert: false, and still
    // edited. Without a document, nothing is asked or written, the call returns true, and the
    // edited flag ends false.
    const SCase cases[] = {
        {"ask, save", 0, true, true, AppDelegate::ANSWER_SAVE, true, WRITTEN, true, false},
        {"ask, cancel", 0, true, true, AppDelegate::ANSWER_CANCEL, true, NOT_WRITTEN, false, true},
        {"ask, don't save", 0, true, true, AppDelegate::ANSWER_DONT_SAVE, true, NOT_WRITTEN, true, true},
        {"ask, closed", 0, true, true, 0, true, NOT_WRITTEN, false, true},
        {"ask, not edited", 0, true, false, 0, false, NOT_WRITTEN, true, false},
        {"always save", 1, true, true, 0, false, WRITTEN, true, false},
        {"never save", 2, true, true, 0, false, NOT_WRITTEN, true, true},
        {"unknown policy", 7, true, true, 0, false, NOT_WRITTEN, true, true},
        {"ask, no document", 0, false, true, 0, false, NOT_WRITTEN, true, false},
        {"always, no document", 1, false, true, 0, false, NOT_WRITTEN, true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pcName);
        ClearStore();
        LaunchFully();
        const QString path = PathOf(QStringLiteral("doc.vls"));
        if (c.bDocument) {
            m_Services.m_qPanelAnswers.push_back(path);
            ASSERT_TRUE(m_pDelegate->SaveFileAs());
            // The file is overwritten with "stale" so that any write by the call shows as changed
            // content.
            WriteFile(path, QByteArray("stale"));
        }
        VlPref::WriteInt(VlPref::kSaveSettings, c.nPolicy);
        m_pDelegate->GetMainWindow()->SetSettingsEdited(c.bEdited);
        m_Services.m_vAlerts.clear();
        m_Services.m_vPanels.clear();
        if (c.nAnswer)
            m_Services.m_qAlertAnswers.push_back(c.nAnswer);

        EXPECT_EQ(m_pDelegate->SaveChangesDialog(false), c.bResult);
        EXPECT_EQ(AlertsTitled(QStringLiteral("Do you want to save the changes?")).size(),
                  c.bQuestion ? 1u : 0u);
        // No case shows a panel: a document already has a path, and without one nothing is saved.
        EXPECT_TRUE(m_Services.m_vPanels.empty());
        if (c.bDocument) {
            EXPECT_EQ(ReadFile(path) != QByteArray("stale"), c.eWrite == WRITTEN);
        }
        EXPECT_EQ(m_pDelegate->GetMainWindow()->IsSettingsEdited(), c.bEditedAfter);
        m_Services.m_qAlertAnswers.clear();
        m_pDelegate.reset();
        // doc.vls is removed so that the next round starts without it.
        QFile::remove(path);
    }
}

// "Save" in the question with a write that fails and is given up must not let the quit go on.
TEST_F(AppDelegateFixture, FailedSaveAtTheQuestionStopsTheQuit)
{
    LaunchFully();
    QDir(m_Dir.path()).mkdir(QStringLiteral("sub"));
    const QString path = PathOf(QStringLiteral("sub/doc.vls"));
    m_Services.m_qPanelAnswers.push_back(path);
    ASSERT_TRUE(m_pDelegate->SaveFileAs());
    m_pDelegate->GetMainWindow()->SetSettingsEdited(true);
    // The folder is removed after the save, so the next write to doc.vls fails.
    ASSERT_TRUE(QDir(PathOf(QStringLiteral("sub"))).removeRecursively());

    // Save answers the question, and giving up answers the write-failure alert that follows.
    m_Services.m_qAlertAnswers = {AppDelegate::ANSWER_SAVE, AppDelegate::ANSWER_DONT_SAVE_CHANGES};
    // The quit is refused, the document stays edited, and the current file is unchanged.
    EXPECT_FALSE(m_pDelegate->ShouldTerminate());
    const auto failures = AlertsTitled(QStringLiteral("Unable to save file"));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].buttons, kWriteFailureButtons);
    EXPECT_TRUE(m_pDelegate->GetMainWindow()->IsSettingsEdited());
    EXPECT_EQ(m_pDelegate->GetCurrentSettingsFileUrl(), QUrl::fromLocalFile(path));
}

TEST_F(AppDelegateFixture, WriteFailureOffersSaveAsRetryAndGivingUp)
{
    struct SCase {
        const char* pcName;
        int nAnswer;
        bool bResult;
        // Save As shows a second panel for other.vls. Retry succeeds because the hook below
        // creates late/ when the failure alert appears. Giving up, or closing the alert (answer
        // 0), returns false and leaves no current document.
        size_t nPanels;         // save panels shown in all
        const char* pcWritten;  // where the document ends up ("" nowhere)
    };
    const SCase cases[] = {
        {"save as", AppDelegate::ANSWER_SAVE_AS, true, 2, "other.vls"},
        {"retry", AppDelegate::ANSWER_RETRY, true, 1, "late/doc.vls"},
        {"give up", AppDelegate::ANSWER_DONT_SAVE_CHANGES, false, 1, ""},
        {"alert closed", 0, false, 1, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pcName);
        ClearStore();
        // late/ and other.vls are removed so that each case starts with the first target's folder
        // missing and no second file.
        QDir(PathOf(QStringLiteral("late"))).removeRecursively();
        QFile::remove(PathOf(QStringLiteral("other.vls")));
        LaunchFully();
        m_Services.m_vPanels.clear();
        m_Services.m_vAlerts.clear();
        // The first target's folder does not exist; "Retry" finds it made in the meantime.
        m_Services.m_qPanelAnswers = {PathOf(QStringLiteral("late/doc.vls")),
                                      PathOf(QStringLiteral("other.vls"))};
        // The second answer is there for any further failure alert, although only one is expected
        // below.
        m_Services.m_qAlertAnswers = {c.nAnswer, AppDelegate::ANSWER_DONT_SAVE_CHANGES};
        // The hook runs with each alert's title. It creates late/ only for the write failure, so
        // that Retry finds the folder.
        m_Services.m_fnOnAlert = [this](const QString& title) {
            if (title == QStringLiteral("Unable to save file"))
                QDir(m_Dir.path()).mkdir(QStringLiteral("late"));
        };

        EXPECT_EQ(m_pDelegate->SaveFileAs(), c.bResult);
        const auto failures = AlertsTitled(QStringLiteral("Unable to save file"));
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].buttons, kWriteFailureButtons);
        EXPECT_EQ(m_Services.m_vPanels.size(), c.nPanels);
        if (*c.pcWritten) {
            const QString written = PathOf(QLatin1String(c.pcWritten));
            EXPECT_EQ(ReadFile(written), CurrentSettingsBytes());
            EXPECT_EQ(m_pDelegate->GetCurrentSettingsFileUrl(), QUrl::fromLocalFile(written));
        } else {
            EXPECT_FALSE(m_pDelegate->HasCurrentSettingsFile());
        }
        // The hook and the queues are cleared so that they cannot act in the next round or after
        // the test.
        m_Services.m_fnOnAlert = nullptr;
        m_Services.m_qPanelAnswers.clear();
        m_Services.m_qAlertAnswers.clear();
        m_pDelegate.reset();
    }
}
