/*
 * Exercises the recent-files menu helper against a real QMenu and the preference key
 * "RecentFiles". The fixture empties the store, builds one helper whose open callback records each
 * URL it is given, and creates real files in a temporary folder. Tests add URL texts through
 * addFilePathToUserDefaults and then check three things: the raw stored list, the menu titles, and
 * what triggering an entry hands to the callback. Some tests write the store directly, or build a
 * second helper, to check merging, sharing and rebuilding.
 */
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrl>

#include "app/ui/shell/RecentFilesMenuHelper.h"
#include "tests/ui_shell/UiShellFixture.h"

namespace {

// Owns the menu, the helper over it and the list of URLs the helper asked to open. The temporary
// folder lives as long as the test, so every file made here still exists unless a test removes it.
class RecentFilesTest : public UiShellFixture {
protected:
    void SetUp() override
    {
        // The base SetUp empties the store first, so the helper is created over an empty list.
        UiShellFixture::SetUp();
        // A missing temporary folder would make every MakeFile path meaningless, so the test stops
        // here instead.
        ASSERT_TRUE(m_FilesDir.isValid());
        // The callback only records. Tests read m_vOpened to see which URL a triggered entry
        // delivered and how often.
        m_pHelper = std::make_unique<RecentFilesMenuHelper>(
            &m_Menu, QStringLiteral("RecentFiles"), [this](const QUrl& url) { m_vOpened.push_back(url); });
    }

    // Creates the file and returns its URL text as the list stores it.
    QString MakeFile(const QString& relativePath)
    {
        // The relative path may hold subfolders, e.g. "one/studio.vls".
        const QString path = m_FilesDir.filePath(relativePath);
        // Creates any missing folders so that nested paths such as "two/studio.vls" can be opened
        // for writing.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // Opening for writing creates an empty file. The QFile closes it when it goes out of
        // scope.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Uses the helper's own conversion, so expected lists compare equal to what the helper
        // stores.
        return RecentFilesMenuHelper::UrlTextForFile(path);
    }

    // Flattens the menu into text so one expected list can show both the order of entries and
    // where the separator falls.
    static QStringList Titles(const QMenu& menu)
    {
        QStringList titles;
        // Separators are written as "---" because their text is empty.
        for (QAction* pAction : menu.actions())
            titles.append(pAction->isSeparator() ? QStringLiteral("---") : pAction->text());
        return titles;
    }
    // Reads the store without the helper. A missing key gives an empty list.
    QStringList Stored() const { return ReadRaw("RecentFiles").toStringList(); }
    // QList::value returns a null pointer for an index past the end rather than reading out of
    // range.
    QAction* Entry(int nIndex) const { return m_Menu.actions().value(nIndex); }

    QTemporaryDir m_FilesDir;
    QMenu m_Menu;
    std::unique_ptr<RecentFilesMenuHelper> m_pHelper;
    std::vector<QUrl> m_vOpened;
};

// Even with nothing stored, the menu holds a separator and the Clear Menu entry.
TEST_F(RecentFilesTest, EmptyListStillOffersClearMenu)
{
    EXPECT_EQ(Titles(m_Menu), (QStringList{QStringLiteral("---"), QStringLiteral("Clear Menu")}));
}

// The list keeps five entries: after six adds, s1 is gone and s6 to s2 remain, newest first.
TEST_F(RecentFilesTest, SixthFileDropsTheOldest)
{
    QStringList added;
    // Prepending keeps the expected list newest first, the order the helper stores and shows.
    for (int i = 1; i <= 6; ++i) {
        added.prepend(MakeFile(QStringLiteral("s%1.vls").arg(i)));
        m_pHelper->addFilePathToUserDefaults(added.front());
    }
    // mid(0, 5) of [s6 … s1] is [s6 … s2].
    EXPECT_EQ(Stored(), added.mid(0, 5));
    EXPECT_EQ(Titles(m_Menu),
              (QStringList{QStringLiteral("s6.vls"), QStringLiteral("s5.vls"), QStringLiteral("s4.vls"),
                           QStringLiteral("s3.vls"), QStringLiteral("s2.vls"), QStringLiteral("---"),
                           QStringLiteral("Clear Menu")}));
}

// Adding a, b, c and then b again moves b to the front instead of adding a second b.
TEST_F(RecentFilesTest, ReaddedFileMovesToTopWithoutDuplicate)
{
    const QString a = MakeFile(QStringLiteral("a.vls"));
    const QString b = MakeFile(QStringLiteral("b.vls"));
    const QString c = MakeFile(QStringLiteral("c.vls"));
    for (const QString& url : {a, b, c, b})
        m_pHelper->addFilePathToUserDefaults(url);
    // b, c, a: b is taken out of its old place, and c and a keep their order behind it.
    EXPECT_EQ(Stored(), (QStringList{b, c, a}));
    EXPECT_EQ(Titles(m_Menu).mid(0, 3),
              (QStringList{QStringLiteral("b.vls"), QStringLiteral("c.vls"), QStringLiteral("a.vls")}));
}

// Another program may have left repeated entries in the store.
TEST_F(RecentFilesTest, DuplicatesLeftByOthersAreMergedOnAdd)
{
    const QString a = MakeFile(QStringLiteral("a.vls"));
    const QString b = MakeFile(QStringLiteral("b.vls"));
    // The stored list a, b, a, b becomes b, a after one add of b.
    StoreRaw("RecentFiles", QStringList{a, b, a, b});
    m_pHelper->addFilePathToUserDefaults(b);
    // b is moved to the front and the second a is merged away, so only two entries remain.
    EXPECT_EQ(Stored(), (QStringList{b, a}));
}

// An empty text must not add an entry or disturb the ones already stored.
TEST_F(RecentFilesTest, EmptyTextChangesNothing)
{
    const QString a = MakeFile(QStringLiteral("a.vls"));
    m_pHelper->addFilePathToUserDefaults(a);
    m_pHelper->addFilePathToUserDefaults(QString());
    EXPECT_EQ(Stored(), QStringList{a});
}

// Two files with the same name in different folders both stay listed. Only their tooltips, which
// hold the full local path, tell them apart.
TEST_F(RecentFilesTest, SameNameInTwoFoldersGivesTwoEntriesWithFullPathTips)
{
    const QString one = MakeFile(QStringLiteral("one/studio.vls"));
    const QString two = MakeFile(QStringLiteral("two/studio.vls"));
    m_pHelper->addFilePathToUserDefaults(one);
    m_pHelper->addFilePathToUserDefaults(two);
    // Titles show only the file name, so both entries read "studio.vls".
    ASSERT_EQ(Titles(m_Menu).mid(0, 2),
              (QStringList{QStringLiteral("studio.vls"), QStringLiteral("studio.vls")}));
    // The newest entry (folder "two") comes first.
    EXPECT_EQ(Entry(0)->toolTip(), m_FilesDir.filePath(QStringLiteral("two/studio.vls")));
    EXPECT_EQ(Entry(1)->toolTip(), m_FilesDir.filePath(QStringLiteral("one/studio.vls")));
}

// The stored URL text percent-encodes spaces and non-ASCII letters. The menu must show the decoded
// name and must hand back a URL that resolves to the same local file.
TEST_F(RecentFilesTest, NamesWithSpacesAndAccentsSurviveTheUrlText)
{
    const QString url = MakeFile(QStringLiteral("Mix R\u00E9gie 2.vls"));
    m_pHelper->addFilePathToUserDefaults(url);
    // The title is the plain file name, not its encoded form.
    EXPECT_EQ(Entry(0)->text(), QStringLiteral("Mix R\u00E9gie 2.vls"));
    Entry(0)->trigger();
    ASSERT_EQ(m_vOpened.size(), 1u);
    // toLocalFile turns the delivered URL back into the path that MakeFile created.
    EXPECT_EQ(m_vOpened[0].toLocalFile(), m_FilesDir.filePath(QStringLiteral("Mix R\u00E9gie 2.vls")));
}

// Entry(1) is a, the older of the two, since the newest entry is listed first.
TEST_F(RecentFilesTest, PickingEntryOpensItsUrl)
{
    const QString a = MakeFile(QStringLiteral("a.vls"));
    const QString b = MakeFile(QStringLiteral("b.vls"));
    m_pHelper->addFilePathToUserDefaults(a);
    m_pHelper->addFilePathToUserDefaults(b);
    Entry(1)->trigger();
    ASSERT_EQ(m_vOpened.size(), 1u);
    // The callback receives exactly the stored URL text parsed as a QUrl.
    EXPECT_EQ(m_vOpened[0], QUrl(a));
}

// The open command reports a file that has gone; the list keeps it.
TEST_F(RecentFilesTest, MissingFileStaysListedAndIsStillHandedToOpen)
{
    // The file is created so it can be added, and then deleted behind the list's back.
    const QString gone = MakeFile(QStringLiteral("gone.vls"));
    m_pHelper->addFilePathToUserDefaults(gone);
    // The stored text is a URL, so it is turned back into a local path before removal.
    ASSERT_TRUE(QFile::remove(QUrl(gone).toLocalFile()));
    // Emitting aboutToShow runs the same rebuild the menu gets when it is about to open.
    emit m_Menu.aboutToShow();
    ASSERT_EQ(Titles(m_Menu).value(0), QStringLiteral("gone.vls"));
    Entry(0)->trigger();
    ASSERT_EQ(m_vOpened.size(), 1u);
    EXPECT_EQ(m_vOpened[0], QUrl(gone));
    // Neither the rebuild nor the trigger drops the missing file from the store.
    EXPECT_EQ(Stored(), QStringList{gone});
}

// Opening a recent file makes it the most recent: the menu is rebuilt while the chosen entry is
// still delivering its signal.
TEST_F(RecentFilesTest, OpenCallbackThatReaddsTheFileIsSafe)
{
    // Removes the fixture's helper so only the helper built below is attached to m_Menu.
    m_pHelper.reset();
    // The callback needs the helper it belongs to, which does not exist yet when the lambda is
    // made. The callback reads it through this pointer, which is set once construction finishes.
    RecentFilesMenuHelper* pHelper = nullptr;
    // Captures by reference: pHelper, m_vOpened and this are read when the entry fires, not when
    // the lambda is made.
    RecentFilesMenuHelper helper(&m_Menu, QStringLiteral("RecentFiles"), [&](const QUrl& url) {
        m_vOpened.push_back(url);
        pHelper->addFilePathToUserDefaults(url.toString(QUrl::FullyEncoded));
    });
    // Set before any entry can be triggered, so the callback never reads a null pointer.
    pHelper = &helper;
    const QString a = MakeFile(QStringLiteral("a.vls"));
    const QString b = MakeFile(QStringLiteral("b.vls"));
    helper.addFilePathToUserDefaults(a);
    helper.addFilePathToUserDefaults(b);
    // Triggering a (index 1) re-adds a from inside the callback, so the menu is rebuilt while this
    // action is still sending its signal.
    Entry(1)->trigger();
    ASSERT_EQ(m_vOpened.size(), 1u);
    // a moves to the front, b follows, and the callback ran exactly once.
    EXPECT_EQ(Stored(), (QStringList{a, b}));
    EXPECT_EQ(Titles(m_Menu).mid(0, 2), (QStringList{QStringLiteral("a.vls"), QStringLiteral("b.vls")}));
    // Runs any deletions deferred during the rebuild while the helper and menu still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Clear Menu deletes the preference key itself, rather than storing an empty list.
TEST_F(RecentFilesTest, ClearMenuRemovesTheKeyAndLeavesOnlyClearMenu)
{
    m_pHelper->addFilePathToUserDefaults(MakeFile(QStringLiteral("a.vls")));
    // The last action is always Clear Menu, since it follows the separator.
    m_Menu.actions().last()->trigger();
    EXPECT_FALSE(Contains("RecentFiles"));
    EXPECT_EQ(Titles(m_Menu), (QStringList{QStringLiteral("---"), QStringLiteral("Clear Menu")}));
}

// Both helpers read and write the same key, so a change made through either one shows in both
// menus without a rebuild request.
TEST_F(RecentFilesTest, SecondHelperOnSameKeyUpdatesTheFirstMenu)
{
    QMenu otherMenu;
    // An empty callback is enough, because nothing in this helper's menu is triggered.
    RecentFilesMenuHelper other(&otherMenu, QStringLiteral("RecentFiles"), {});
    other.addFilePathToUserDefaults(MakeFile(QStringLiteral("x.vls")));
    // Added through the other helper, yet the entry already appears in m_Menu.
    EXPECT_EQ(Titles(m_Menu).value(0), QStringLiteral("x.vls"));
    // Clearing from m_Menu also empties otherMenu.
    m_Menu.actions().last()->trigger();
    EXPECT_EQ(Titles(otherMenu), (QStringList{QStringLiteral("---"), QStringLiteral("Clear Menu")}));
}

// A helper on another key neither shows nor clears the entries of this one.
TEST_F(RecentFilesTest, HelpersOnOtherKeysAreIndependent)
{
    QMenu profileMenu;
    // Stores under "RecentProfiles", so "RecentFiles" stays untouched.
    RecentFilesMenuHelper profiles(&profileMenu, QStringLiteral("RecentProfiles"), {});
    profiles.addFilePathToUserDefaults(MakeFile(QStringLiteral("p.vlprof")));
    // m_Menu still shows only its empty layout.
    EXPECT_EQ(Titles(m_Menu), (QStringList{QStringLiteral("---"), QStringLiteral("Clear Menu")}));
    m_Menu.actions().last()->trigger();
    EXPECT_EQ(Titles(profileMenu).value(0), QStringLiteral("p.vlprof"));
}

// The store is written directly, so the menu only learns of the change when it is about to be
// shown.
TEST_F(RecentFilesTest, StoreChangedBehindTheProgramsBackShowsWhenMenuOpens)
{
    const QString a = MakeFile(QStringLiteral("a.vls"));
    // The second text cannot be read as a URL of a file.
    StoreRaw("RecentFiles", QStringList{a, QStringLiteral("not a url ::")});
    emit m_Menu.aboutToShow();
    // The unreadable entry does not reach the menu; only a.vls is shown.
    EXPECT_EQ(Titles(m_Menu),
              (QStringList{QStringLiteral("a.vls"), QStringLiteral("---"), QStringLiteral("Clear Menu")}));
}

}  // namespace
