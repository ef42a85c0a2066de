// The dialogs the delegate's menus open.
#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/ui/about/AboutPanelViewController.h"
#include "app/ui/clone/CloneSettings.h"
#include "app/ui/devices/DeviceList.h"
#include "app/ui/midi/MidiSettings.h"
#include "app/ui/rtpreset/RoutingPresetsViewController.h"
#include "tests/ui_app/AppDelegateFixture.h"

namespace {

// The fixture adds nothing; its own name groups these menu tests.
class DialogMenus : public AppDelegateFixture {};

}  // namespace

TEST_F(DialogMenus, CloneSettingsAsksForASettingsFileToCloneFrom)
{
    LaunchFully();
    QAction* pEntry = MenuEntry(QStringLiteral("Clone Settings..."));
    ASSERT_NE(pEntry, nullptr);
    pEntry->trigger();
    CloneSettings* pDialog = m_pDelegate->GetCloneSettings();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_TRUE(pDialog->isVisible());
    // This fixture starts no units, so the target list is empty.
    EXPECT_EQ(pDialog->TargetPopUp()->count(), 0);  // no units

    pDialog->CloneFromFileButton()->click();
    // The empty panel answer stands for a cancelled panel. The test then checks that exactly one
    // open panel, not a save panel, was shown, with this caption.
    m_Services.m_qPanelAnswers.push_back(QString());  // cancelled
    pDialog->OpenFileButton()->click();
    ASSERT_EQ(m_Services.m_vPanels.size(), 1u);
    EXPECT_FALSE(m_Services.m_vPanels[0].bSave);
    EXPECT_EQ(m_Services.m_vPanels[0].caption, QStringLiteral("Select a Settings file to clone from"));
    // Triggering the entry again brings back the same dialog instead of creating a second one.
    pEntry->trigger();
    EXPECT_EQ(m_pDelegate->GetCloneSettings(), pDialog);  // one dialog
}

TEST_F(DialogMenus, RoutingPresetsOpensOneEditorAndANewOneAfterClosing)
{
    LaunchFully();
    QAction* pEntry = MenuEntry(QStringLiteral("Routing Presets..."));
    ASSERT_NE(pEntry, nullptr);
    pEntry->trigger();
    // A QPointer turns null when its widget is deleted, which lets the test see that closing
    // destroys the editor.
    QPointer<RoutingPresetsViewController> pEditor = m_pDelegate->GetRoutingPresets();
    ASSERT_NE(pEditor, nullptr);
    EXPECT_TRUE(pEditor->isVisible());
    EXPECT_EQ(pEditor->DeviceSelector()->count(), 0);  // no units
    pEntry->trigger();
    EXPECT_EQ(m_pDelegate->GetRoutingPresets(), pEditor.data());

    // After a close, the entry makes a new visible editor, and the old pointer is null.
    pEditor->close();
    pEntry->trigger();
    EXPECT_TRUE(pEditor.isNull());
    ASSERT_NE(m_pDelegate->GetRoutingPresets(), nullptr);
    EXPECT_TRUE(m_pDelegate->GetRoutingPresets()->isVisible());

    // It listens to the core's inventory, so it goes before the core does.
    pEditor = m_pDelegate->GetRoutingPresets();
    // WillTerminate deletes the editor, which the null pointer after it confirms.
    m_pDelegate->WillTerminate();
    EXPECT_TRUE(pEditor.isNull());
}

// Ctrl+Q quits from every window of the program, each the active window in turn.
TEST_F(DialogMenus, CtrlQ_QuitsFromEveryWindow)
{
    struct SCase {
        const char* pEntry;  // opens the window; none for the main window
        const char* pTitle;
    };
    const SCase aCases[] = {{nullptr, nullptr},
                            {"Device List...", "Device List"},
                            {"Routing Presets...", "Routing Presets"},
                            {"Monitor Profile...", "Monitor Profile"}};
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pTitle ? c.pTitle : "main window");
        // Each case launches anew, because Ctrl+Q ends the main window; the delegate is reset at
        // the end of each round.
        LaunchFully();
        QWidget* pWindow = m_pDelegate->GetMainWindowWidget();
        if (c.pEntry) {
            QAction* pOpen = MenuEntry(QString::fromUtf8(c.pEntry));
            ASSERT_NE(pOpen, nullptr);
            pOpen->trigger();
            pWindow = nullptr;
            // The window is found by title prefix among visible top-level widgets; if several
            // match, the last one is kept.
            for (QWidget* p : QApplication::topLevelWidgets())
                if (p->isVisible() && p->windowTitle().startsWith(QString::fromUtf8(c.pTitle)))
                    pWindow = p;
            ASSERT_NE(pWindow, nullptr) << "no window opened";
        }
        pWindow->show();
        // The window is made active so that the key press reaches the shortcut from that window.
        QApplication::setActiveWindow(pWindow);
        QTest::keyClick(pWindow, Qt::Key_Q, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(m_pDelegate->GetMainWindow(), nullptr) << "Ctrl+Q did not quit";
        m_pDelegate.reset();
    }
}

// A window the user minimised comes back from the Window menu, restored and in front; one that
// was maximised before comes back maximised.
TEST_F(DialogMenus, WindowEntriesBringAMinimisedWindowBack)
{
    struct SCase {
        const char* pEntry;
        // fnWindow reads back the delegate's instance of the window that the entry opens.
        QWidget* (*fnWindow)(const AppDelegate&);
    };
    const SCase aCases[] = {
        {"Device List...", [](const AppDelegate& d) -> QWidget* { return d.GetDeviceList(); }},
        {"Monitor Profile...", [](const AppDelegate& d) -> QWidget* { return d.GetProfileEditor(); }},
        {"Routing Presets...", [](const AppDelegate& d) -> QWidget* { return d.GetRoutingPresets(); }},
    };
    LaunchFully();
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pEntry);
        QAction* pEntry = MenuEntry(QString::fromUtf8(c.pEntry));
        ASSERT_NE(pEntry, nullptr);
        pEntry->trigger();
        QPointer<QWidget> pWindow = c.fnWindow(*m_pDelegate);
        ASSERT_FALSE(pWindow.isNull());
        // Each window is minimised twice: once from the normal state and once from the maximised
        // state, whose maximisation must survive.
        for (const Qt::WindowStates before :
             {Qt::WindowStates(Qt::WindowNoState), Qt::WindowStates(Qt::WindowMaximized)}) {
            pWindow->setWindowState(before);
            pWindow->showMinimized();
            ASSERT_TRUE(pWindow->isMinimized());
            // The main window is activated so that the entry itself has to bring the minimised
            // window to the front.
            m_pDelegate->GetMainWindowWidget()->activateWindow();
            pEntry->trigger();
            ASSERT_EQ(c.fnWindow(*m_pDelegate), pWindow.data());
            EXPECT_TRUE(pWindow->isVisible());
            EXPECT_FALSE(pWindow->isMinimized());
            EXPECT_EQ(pWindow->isMaximized(), before == Qt::WindowMaximized);
            // qWaitForWindowActive waits until the window system reports the window as active.
            EXPECT_TRUE(QTest::qWaitForWindowActive(pWindow));
        }
    }
}

TEST_F(DialogMenus, MonitorProfileOpensTheProfileEditor)
{
    LaunchFully();
    QAction* pEntry = MenuEntry(QStringLiteral("Monitor Profile..."));
    ASSERT_NE(pEntry, nullptr);
    // The trace is cleared so that only the segue from this trigger is counted, and exactly one is
    // expected.
    m_vTrace.clear();
    pEntry->trigger();
    EXPECT_EQ(std::count(m_vTrace.begin(), m_vTrace.end(), "MonConfSegue"), 1);
    QPointer<QWidget> pEditor = m_pDelegate->GetProfileEditor();
    ASSERT_FALSE(pEditor.isNull());
    EXPECT_TRUE(pEditor->isVisible());
    pEntry->trigger();
    EXPECT_EQ(m_pDelegate->GetProfileEditor(), pEditor.data());  // one editor
}

TEST_F(DialogMenus, AboutAndMidiSettingsOpenFromTheApplicationMenu)
{
    LaunchFully();
    QAction* pAbout = MenuEntry(QStringLiteral("About Velmar"));
    ASSERT_NE(pAbout, nullptr);
    pAbout->trigger();
    ASSERT_NE(m_pDelegate->GetAboutPanel(), nullptr);
    EXPECT_TRUE(m_pDelegate->GetAboutPanel()->isVisible());
    // The heading shows the program name with a two-part version.
    EXPECT_EQ(m_pDelegate->GetAboutPanel()->Heading()->text(), QStringLiteral("Velmar 5.8"));

    // This core runs without MIDI: the dialog shows its own contents and changes nothing.
    QAction* pMidi = MenuEntry(QStringLiteral("MIDI Settings..."));
    ASSERT_NE(pMidi, nullptr);
    pMidi->trigger();
    MidiSettings* pDialog = m_pDelegate->GetMidiSettings();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->MidiInputPopUp()->currentText(), QStringLiteral("- none -"));
    // Choosing entry 0, "- none -", must not mark the settings as edited.
    emit pDialog->MidiInputPopUp()->activated(0);
    EXPECT_FALSE(m_pDelegate->GetMainWindow()->IsSettingsEdited());
}
