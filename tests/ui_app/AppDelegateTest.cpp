// Start and quit order, the window title, reopening the last settings file and files handed over
// at launch.
#include <algorithm>

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "tests/ui_app/AppDelegateFixture.h"

namespace {

// Returns the position of the first element equal to step, or -1 when there is none, so the order
// check can report a missing step apart from one out of order. Example: v = {"show", "recent"}
// gives 1 for "recent" and -1 for "open".
ptrdiff_t IndexOf(const std::vector<std::string>& v, const std::string& step)
{
    const auto it = std::find(v.begin(), v.end(), step);
    return it == v.end() ? -1 : it - v.begin();
}

}  // namespace

TEST_F(AppDelegateFixture, StartAndQuitStepsRunInTheirOrder)
{
    LaunchFully();
    ASSERT_TRUE(m_pDelegate->IsFinishedLaunching());
    ASSERT_NE(m_pDelegate->GetMainWindow(), nullptr);
    EXPECT_TRUE(m_pDelegate->ShouldTerminate());
    m_pDelegate->WillTerminate();
    EXPECT_EQ(m_pDelegate->GetMainWindow(), nullptr);
    EXPECT_EQ(m_pDelegate->GetMenuBarItem(), nullptr);

    // Each listed step must be in m_vTrace at a later first position than the step before it.
    // Steps not listed may appear anywhere. A step traced twice is judged by its earliest entry,
    // because IndexOf stops at the first match.
    const std::vector<std::string> order = {"window",     "nomenubar",      "loading",    "show",
                                            "recent",     "core+inventory", "core+setup", "core+profile",
                                            "mainwindow", "open",           "reopen",     "onstart",
                                            "-menubar",   "core-inventory", "-mainwindow"};
    // Starts at -1 so the first step only needs to be present: any index of 0 or more passes the
    // EXPECT_GT.
    ptrdiff_t nPrevious = -1;
    for (const std::string& step : order) {
        const ptrdiff_t nIndex = IndexOf(m_vTrace, step);
        ASSERT_GE(nIndex, 0) << "missing step " << step;
        EXPECT_GT(nIndex, nPrevious) << "step out of order: " << step;
        nPrevious = nIndex;
    }
}

TEST_F(AppDelegateFixture, TrayItemExistsOnlyInTheMenuBarModes)
{
    struct SCase {
        int nDockAndMenuBar;
        bool bItem;
    };
    // kDockAndMenuBar 0 gives no tray item, and 1 and 2 both give one. In every mode the item is
    // gone after WillTerminate.
    const SCase cases[] = {{0, false}, {1, true}, {2, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nDockAndMenuBar);
        VlPref::WriteInt(VlPref::kDockAndMenuBar, c.nDockAndMenuBar);
        // The preference is written before the launch, and the delegate is reset at the end of
        // each round, so every case starts a new delegate that reads the new value.
        Launch();
        EXPECT_EQ(m_pDelegate->GetMenuBarItem() != nullptr, c.bItem);
        m_pDelegate->WillTerminate();
        EXPECT_EQ(m_pDelegate->GetMenuBarItem(), nullptr);
        m_pDelegate.reset();
    }
}

TEST_F(AppDelegateFixture, TitleIsExactlyVelmarWithoutDocumentAndNamesTheOpenOne)
{
    LaunchFully();
    // With no saved document the title is the bare program name, with no separator and no file
    // name.
    EXPECT_EQ(ShownTitle(), QStringLiteral("Velmar"));
    EXPECT_FALSE(m_pDelegate->GetMainWindowWidget()->isWindowModified());

    const QString path = PathOf(QStringLiteral("a.vls"));
    // SaveFileAs takes its path from the queued panel answer, so the document becomes a.vls
    // without a real dialog.
    m_Services.m_qPanelAnswers.push_back(path);
    ASSERT_TRUE(m_pDelegate->SaveFileAs());
    EXPECT_EQ(ShownTitle(), QStringLiteral("Velmar - a.vls"));

    // The edited mark follows the core's edited state.
    m_pDelegate->GetMainWindow()->SetSettingsEdited(true);
    EXPECT_TRUE(m_pDelegate->GetMainWindowWidget()->isWindowModified());
    // The raw windowTitle keeps Qt's [*] placeholder, which Qt shows as the modified mark only
    // while isWindowModified is true. The title checked before this has no placeholder.
    EXPECT_EQ(m_pDelegate->GetMainWindowWidget()->windowTitle(), QStringLiteral("Velmar - a.vls[*]"));
    m_pDelegate->GetMainWindow()->SetSettingsEdited(false);
    EXPECT_FALSE(m_pDelegate->GetMainWindowWidget()->isWindowModified());
}

// Which stored file is reopened at start; the files are not settings files, so the one opened
// shows in the load error.
TEST_F(AppDelegateFixture, ReopenTakesLastFileThenFirstRecentFile)
{
    // pcLast is stored as LastFile, and recent is stored as RecentFiles, both as URL text.
    // pcExpected names the file whose load error must appear.
    struct SCase {
        const char* pcName;
        bool bOpenLast;
        const char* pcLast;      // file name, "" none, "!" a text that makes no URL
        QStringList recent;      // file names
        const char* pcExpected;  // "" nothing opened
    };
    // "off": kOpenLast false opens nothing, even with a stored file. "last wins": LastFile beats
    // the recent list. "first recent": with no LastFile, the first RecentFiles entry is used. "no
    // url": LastFile holds a bare name and nothing opens, so the recent list is not used as a
    // fallback either.
    const SCase cases[] = {
        {"off", false, "last.vls", {"r1.vls"}, ""},
        {"last wins", true, "last.vls", {"r1.vls", "r2.vls", "r3.vls"}, "last.vls"},
        {"first recent", true, "", {"r1.vls", "r2.vls", "r3.vls"}, "r1.vls"},
        {"nothing stored", true, "", {}, ""},
        {"no url", true, "!", {"r1.vls"}, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pcName);
        // Store, alerts and trace are emptied each round so that nothing from an earlier case
        // leaks into this one.
        ClearStore();
        m_Services.m_vAlerts.clear();
        m_vTrace.clear();
        // Every candidate exists but is not a settings file. Whichever one is picked fails to
        // load, and its quoted name in the single File Load Error shows which was chosen.
        for (const char* pcName : {"last.vls", "r1.vls", "r2.vls", "r3.vls"})
            WriteFile(PathOf(QLatin1String(pcName)), QByteArray("not a settings file"));
        VlPref::WriteBool(VlPref::kOpenLast, c.bOpenLast);
        // "!" stores a plain file name instead of URL text.
        if (QLatin1String(c.pcLast) == QLatin1String("!"))
            StoreValue("LastFile", QStringLiteral("r1.vls"));
        else if (*c.pcLast)
            StoreValue("LastFile", UrlTextOf(PathOf(QLatin1String(c.pcLast))));
        QStringList recent;
        for (const QString& name : c.recent)
            recent << UrlTextOf(PathOf(name));
        if (!recent.isEmpty())
            StoreValue("RecentFiles", recent);

        LaunchFully();
        const auto errors = AlertsTitled(QStringLiteral("File Load Error"));
        if (*c.pcExpected) {
            ASSERT_EQ(errors.size(), 1u);
            // Example: the "first recent" case needs "\"r1.vls\"" somewhere in the error text.
            EXPECT_TRUE(errors[0].text.contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.pcExpected))))
                << errors[0].text.toStdString();
        } else {
            EXPECT_TRUE(errors.empty());
        }
        // Every file is broken, so no case ends with a current settings file.
        EXPECT_FALSE(m_pDelegate->HasCurrentSettingsFile());
        m_pDelegate.reset();
    }
}

TEST_F(AppDelegateFixture, FileGivenAtLaunchIsNotReplacedByTheLastFile)
{
    // A real settings file to hand over, and a broken last file that must not be touched.
    Launch();
    // A first launch supplies valid settings bytes to write into a file. The delegate is reset
    // before the real launch below.
    const QByteArray good = CurrentSettingsBytes();
    ASSERT_FALSE(good.isEmpty());
    m_pDelegate.reset();
    // Clicked.VLS holds valid bytes under an upper-case extension. second.vls and last.vls are
    // broken, so opening either of them would raise a File Load Error.
    const QString clicked = PathOf(QStringLiteral("Clicked.VLS"));
    const QString second = PathOf(QStringLiteral("second.vls"));
    WriteFile(clicked, good);
    WriteFile(second, QByteArray("broken"));
    WriteFile(PathOf(QStringLiteral("last.vls")), QByteArray("broken"));
    VlPref::WriteBool(VlPref::kOpenLast, true);
    StoreValue("LastFile", UrlTextOf(PathOf(QStringLiteral("last.vls"))));

    Launch();
    // Files are handed over between Launch and DidFinishLaunching, in this order: a missing
    // notes.txt, the valid file, then a broken one.
    m_pDelegate->OpenFiles({PathOf(QStringLiteral("notes.txt")), clicked, second});
    m_pDelegate->DidFinishLaunching();

    // No load error proves that neither second.vls nor the stored last.vls was opened.
    EXPECT_TRUE(AlertsTitled(QStringLiteral("File Load Error")).empty());
    EXPECT_EQ(m_pDelegate->GetCurrentSettingsFileUrl(), QUrl::fromLocalFile(clicked));
    // Opening the handed-over file also replaces the stored LastFile with it.
    EXPECT_EQ(ReadValue("LastFile").toString(), UrlTextOf(clicked));
    EXPECT_EQ(ShownTitle(), QStringLiteral("Velmar - Clicked.VLS"));
    // A document is open, so the device list is not opened at start.
    EXPECT_EQ(m_pDelegate->GetDeviceList(), nullptr);
}

// Handed-over files without one of Velmar's extensions open by their first bytes; the rest are
// named in one message saying why they were not opened.
TEST_F(AppDelegateFixture, FilesAreKnownByContentOrNamedInAMessage)
{
    Launch();
    const QByteArray settingsBytes = CurrentSettingsBytes();
    ASSERT_FALSE(settingsBytes.isEmpty());
    m_pDelegate.reset();
    // studio-backup has no extension but holds settings bytes. room.txt has a foreign extension
    // but the text of a monitor profile. notes.txt starts with a different program_name, and gone
    // does not exist.
    const QString settings = PathOf(QStringLiteral("studio-backup"));
    const QString profile = PathOf(QStringLiteral("room.txt"));
    const QString notes = PathOf(QStringLiteral("notes.txt"));
    WriteFile(settings, settingsBytes);
    WriteFile(profile, QByteArray("program_name=Velmar\nprogram_ver=5.8.1.6\nfile_ver=1.2\n"
                                  "profile_type=mon_proc,1\ngroup_desc=7,2,32,0,0,0,0,0\ngroup_name=Main\n"));
    WriteFile(notes, QByteArray("program_name=Other\n"));

    Launch();
    // notes.txt and gone are the rejected files, and they are reported in the order they were
    // handed over.
    m_pDelegate->OpenFiles({notes, settings, PathOf(QStringLiteral("gone")), profile});
    m_pDelegate->DidFinishLaunching();

    EXPECT_EQ(m_pDelegate->GetCurrentSettingsFileUrl(), QUrl::fromLocalFile(settings));
    EXPECT_EQ(m_pDelegate->GetCurrentProfileFileUrl(), QUrl::fromLocalFile(profile));
    const auto messages =
        AlertsTitled(QStringLiteral("Velmar opens settings files and monitor profiles only."));
    ASSERT_EQ(messages.size(), 1u);
    // There is one line for each rejected file; the files that were recognised are not mentioned.
    const QStringList lines = messages[0].text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << messages[0].text.toStdString();
    EXPECT_EQ(
        lines[0],
        QStringLiteral("\"notes.txt\" is neither a settings file (.vls) nor a monitor profile (.vlprof)."));
    // Only the prefix is fixed; the reason after the colon is not checked.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"gone\" cannot be read: "))) << lines[1].toStdString();
    EXPECT_TRUE(AlertsTitled(QStringLiteral("File Load Error")).empty());
}

TEST_F(AppDelegateFixture, DeviceListOpensAtStartWhenNothingWasRestored)
{
    // A fresh store restores no document, unlike FileGivenAtLaunch, where an open document keeps
    // the device list closed.
    LaunchFully();
    ASSERT_NE(m_pDelegate->GetDeviceList(), nullptr);
    EXPECT_TRUE(m_pDelegate->GetDeviceList()->isVisible());
}

TEST_F(AppDelegateFixture, CancelAtTheSettingsQuestionStopsTheQuit)
{
    LaunchFully();
    const QString path = PathOf(QStringLiteral("a.vls"));
    m_Services.m_qPanelAnswers.push_back(path);
    ASSERT_TRUE(m_pDelegate->SaveFileAs());
    m_pDelegate->GetMainWindow()->SetSettingsEdited(true);
    ASSERT_TRUE(m_pDelegate->GetMainWindow()->IsSettingsEdited());

    // The queued Cancel is the answer to the save question, which appears because the document is
    // marked edited.
    m_Services.m_qAlertAnswers.push_back(AppDelegate::ANSWER_CANCEL);
    EXPECT_FALSE(m_pDelegate->RequestQuit());
    EXPECT_NE(m_pDelegate->GetMainWindow(), nullptr);
    const auto questions = AlertsTitled(QStringLiteral("Do you want to save the changes?"));
    ASSERT_EQ(questions.size(), 1u);
    // The text ends with a newline and the bare file name. The buttons follow the order Save,
    // Cancel, Don't Save.
    EXPECT_EQ(questions[0].text,
              QStringLiteral("Do you want to save the changes to the setting file\na.vls"));
    EXPECT_EQ(questions[0].buttons,
              QStringList({QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don't Save")}));
}

TEST_F(AppDelegateFixture, WindowFrameIsKeptAcrossRuns)
{
    LaunchFully();
    m_pDelegate->GetMainWindowWidget()->setGeometry(120, 140, 640, 480);
    // The frame is read back after setGeometry, because the window system may adjust the requested
    // rectangle; the check compares against what was actually applied.
    const QRect frame = m_pDelegate->GetMainWindowWidget()->geometry();
    m_pDelegate->WillTerminate();
    m_pDelegate.reset();
    // WillTerminate stores the frame under this key. The store is not cleared, so the next launch
    // reads it back.
    EXPECT_TRUE(ReadValue("NSWindow Frame Velmar").isValid());

    LaunchFully();
    EXPECT_EQ(m_pDelegate->GetMainWindowWidget()->geometry(), frame);
}

TEST_F(AppDelegateFixture, OldFrameKeysPlaceTheWindowOnce)
{
    // At least four legacy keys are expected, since indexes 0 to 3 are used unchecked. Only the
    // resulting size, 700x500, is asserted.
    const std::vector<const char*>& vKeys = VlPref::GetLegacyFrameKeys();
    const int aValues[] = {30, 40, 700, 500};
    for (size_t i = 0; i < 4; ++i)
        VlPref::WriteInt(vKeys[i], aValues[i]);
    LaunchFully();
    const QRect frame = m_pDelegate->GetMainWindowWidget()->geometry();
    EXPECT_EQ(frame.size(), QSize(700, 500));
    // After launch the first old key is deleted, so the old values place the window only once.
    EXPECT_FALSE(VlPref::Has(vKeys[0]));
}

TEST_F(AppDelegateFixture, WindowTakesTheSizeOfItsContentWithinTheScreen)
{
    LaunchFully();
    QMainWindow* pWindow = m_pDelegate->GetMainWindowWidget();
    QScrollArea* pScroll = m_pDelegate->GetScrollArea();
    QWidget* pDocument = m_pDelegate->GetDocumentView();
    pWindow->show();
    const QRect avail = pWindow->screen()->availableGeometry();
    // Pending events are processed first so that layout and scroll bar changes from the resize
    // take effect. The content counts as shown only with both scroll bars hidden and the viewport
    // at least the document's size.
    auto contentShown = [&] {
        QApplication::processEvents();
        return !pScroll->horizontalScrollBar()->isVisible() && !pScroll->verticalScrollBar()->isVisible() &&
               pScroll->viewport()->width() >= pDocument->width() &&
               pScroll->viewport()->height() >= pDocument->height();
    };

    // Small content: the window shrinks to it, but never below one unit box's width and a few
    // rows; more units: it grows with them.
    const QSize aSizes[] = {{300, 200}, {avail.width() / 2, avail.height() / 2}};
    for (const QSize& size : aSizes) {
        m_pDelegate->SetDocumentViewSize(pDocument, size.width(), size.height());
        EXPECT_TRUE(contentShown()) << size.width() << "x" << size.height();
        // The viewport may exceed the content only up to the scroll area's minimum size, plus 2
        // pixels. Example: a 300-wide document with minimumWidth 400 allows a viewport width of up
        // to 402.
        EXPECT_LE(pScroll->viewport()->width(), std::max(size.width(), pScroll->minimumWidth()) + 2);
        EXPECT_LE(pScroll->viewport()->height(), std::max(size.height(), pScroll->minimumHeight()) + 2);
    }

    // Beyond the screen: the window fills the available area and scrolls the rest.
    m_pDelegate->SetDocumentViewSize(pDocument, avail.width() * 2, avail.height() * 2);
    QApplication::processEvents();
    EXPECT_TRUE(avail.contains(pWindow->frameGeometry())) << "window off the screen's available area";
    EXPECT_TRUE(pScroll->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(pScroll->verticalScrollBar()->isVisible());
}
