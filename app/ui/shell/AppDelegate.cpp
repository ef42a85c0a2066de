/*
 * Runs the application shell. It builds the main window with its scroll area, document view and
 * menus, ties the settings and profile documents to FileSaveHelper objects and recent-file menus,
 * and opens the tool windows on demand. Launch runs WillFinishLaunching and then
 * DidFinishLaunching. A quit passes ShouldTerminate (firmware and unsaved-changes questions) and
 * then WillTerminate, which runs once and tears down in a fixed order. The main-window object
 * calls back through m_Env.core.pShell for document state, window sizing, screens and frame
 * autosave, and the core's alerts are routed through CUiAlertService.
 */
#include "app/ui/shell/AppDelegate.h"

#include <algorithm>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

#include "app/core/VlPreferences.h"
#include "app/core/net/CThunderboltIF.h"
#include "app/core/settings/CVlSetup.h"
#include "app/core/settings/CVlStream.h"
#include "app/profile/model/CProfileManager.h"
#include "app/ui/devices/DeviceList.h"
#include "app/ui/devices/DeviceListCoreHost.h"
#include "app/ui/firmware/FlashProg.h"
#include "app/ui/monconf/MonCntlConf.h"
#include "app/ui/monconf/MonCntlHost.h"
#include "app/ui/network/NetworkSettings.h"
#include "app/ui/rtpreset/RoutingPresetsViewController.h"
#include "app/ui/services/FileLoadError.h"
#include "app/ui/services/IVlUiServices.h"
#include "app/ui/services/ProgramSettingsStore.h"
#include "app/ui/services/StringBridges.h"
#include "app/ui/services/WidgetFit.h"
#include "app/ui/shell/DocumentTypes.h"
#include "app/ui/shell/LoadingStatusDialog.h"
#include "app/ui/shell/MenuBarItem.h"
#include "app/ui/shell/PreferenceKeys.h"
#include "app/ui/shell/Preferences.h"
#include "app/ui/shell/QuitSignals.h"
#include "app/ui/shell/RecentFilesMenuHelper.h"
#include "shared/VlGuiHost.h"
#include "shared/VlHugePages.h"

namespace {

// Preference key of the settings file last open, stored as a fully encoded URL text.
const char* const pcLastFile = "LastFile";
// Preference key of the recent settings files; at launch its first entry stands in when LastFile
// is empty.
const char* const pcRecentFiles = "RecentFiles";
// Shown centred in the viewport while the document view has a zero width or height.
const char* const pcEmptyHint = "No units connected \u2014 Window > Device List";
// The smallest document area: one unit's box (381) beside a section's title column (42).
constexpr int kEmptyWindowWidth = 430;
constexpr int kEmptyWindowHeight = 120;

QString FromWide(const std::wstring& text)
{
    return VlString2QString(text);
}

// Each call reads the stored settings anew, so a change made in Preferences is seen by the next
// caller.
ProgramSettings ReadProgramSettings()
{
    ProgramSettings settings;
    ::LoadProgramSettings(&settings);
    return settings;
}

// A stored URL text; only absolute URLs with a scheme count.
QUrl UrlFromText(const QString& text)
{
    if (text.isEmpty())
        return QUrl();
    // StrictMode refuses malformed text instead of repairing it, so a damaged preference opens
    // nothing.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return QUrl();
    return url;
}

QString LastPathComponent(const QUrl& url)
{
    if (url.isEmpty())
        return QString();
    // An empty URL gives an empty name, so the window title adds no part for it.
    return QFileInfo(url.path()).fileName();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

FileSaveHelper::FileSaveHelper(tProvider fnProvider, QString extension, QString message,
                               IVlUiServices& services, std::function<QWidget*()> fnParent)
    : m_fnProvider(std::move(fnProvider)), m_Extension(std::move(extension)), m_Message(std::move(message)),
      m_Services(services), m_fnParent(std::move(fnParent))
{}

bool FileSaveHelper::Save(bool bSaveAs)
{
    // With no provider, or a provider that declines, Save returns false without showing any panel.
    // ProvideSettingsBytes shows its own alert before declining.
    std::optional<std::vector<uint8_t>> bytes = m_fnProvider ? m_fnProvider() : std::nullopt;
    if (!bytes)
        return false;
    // Copied once, so each Retry or Save As in the loop writes the same bytes.
    const QByteArray data(reinterpret_cast<const char*>(bytes->data()),
                          static_cast<qsizetype>(bytes->size()));
    QWidget* pParent = m_fnParent ? m_fnParent() : nullptr;
    // Example: the extension "abc" gives the filter "ABC (*.abc)".
    const QString filter = QStringLiteral("%1 (*.%2)").arg(m_Extension.toUpper(), m_Extension);

    // m_Url changes only after a committed write, so a cancelled or failed save keeps the previous
    // document path.
    QUrl target = m_Url;
    for (;;) {
        QString errorText;
        bool bHaveTarget = true;
        // Asks for a path on Save As or when there is no file yet. bSaveAs is cleared so that
        // Retry writes to the chosen path again without asking.
        if (bSaveAs || target.isEmpty()) {
            // With no file yet, the panel offers "Untitled." plus the extension.
            const QString suggested =
                target.isEmpty() ? QStringLiteral("Untitled.") + m_Extension : target.toLocalFile();
            const QString path = m_Services.GetSaveFileName(pParent, m_Message, suggested, filter);
            if (path.isEmpty())
                return false;
            target = QUrl::fromLocalFile(path);
            bSaveAs = false;
            // A non-local or empty choice skips the write and goes straight to the alert, whose
            // reason is then empty.
            bHaveTarget = target.isLocalFile() && !target.toLocalFile().isEmpty();
        }
        if (bHaveTarget) {
            // QSaveFile writes a temporary file and replaces the target only on commit, so a
            // failed save leaves the old file as it was.
            QSaveFile file(target.toLocalFile());
            // A short write counts as a failure, like a failed open or commit.
            if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit()) {
                m_Url = target;
                return true;
            }
            errorText = file.errorString();
        }
        // The desktop's reason goes into the informative text.
        const int nAnswer = m_Services.ShowAlert(
            pParent, QStringLiteral("Unable to save file"), errorText,
            {QStringLiteral("Save as…"), QStringLiteral("Retry"), QStringLiteral("Don't save changes")},
            IVlUiServices::ALERT_WARNING);
        // Save As shows the panel again and Retry repeats the same target; "Don't save changes",
        // or closing the alert, ends with false.
        if (nAnswer == AppDelegate::ANSWER_SAVE_AS)
            bSaveAs = true;
        else if (nAnswer != AppDelegate::ANSWER_RETRY)
            return false;
    }
}

// ---------------------------------------------------------------------------------------------

CUiAlertService::CUiAlertService(IVlUiServices& services, std::function<QWidget*()> fnParent,
                                 std::function<void()> fnBeforeAlert)
    : m_Services(services), m_fnParent(std::move(fnParent)), m_fnBeforeAlert(std::move(fnBeforeAlert))
{}

uint16_t CUiAlertService::RunAlert(const std::wstring& title, const std::wstring& text, int nButtonSet)
{
    // The hook runs before the box appears; the shell uses it to bring the program back from the
    // menu bar only mode.
    if (m_fnBeforeAlert)
        m_fnBeforeAlert();
    QStringList buttons;
    for (const std::wstring& button : GetMessageBoxButtons(nButtonSet))
        buttons << FromWide(button);
    const int nAnswer = m_Services.ShowAlert(m_fnParent ? m_fnParent() : nullptr, FromWide(title),
                                             FromWide(text), buttons, IVlUiServices::ALERT_WARNING);
    // An empty set shows a single "OK", so one button is counted. Example: an empty set answering
    // 1 returns 1, and an answer of 2 returns 0.
    const int nCount = buttons.isEmpty() ? 1 : static_cast<int>(buttons.size());
    return (nAnswer >= 1 && nAnswer <= nCount) ? static_cast<uint16_t>(nAnswer) : 0;
}

// ---------------------------------------------------------------------------------------------

AppDelegate::AppDelegate(SEnv env, QObject* pParent) : QObject(pParent), m_Env(std::move(env))
{
    // Set first, so that the core can reach the shell as soon as it is constructed.
    m_Env.core.pShell = this;
    if (m_Env.bInstallAlertService && m_Env.pServices) {
        m_pAlertService = std::make_unique<CUiAlertService>(
            *m_Env.pServices, [this]() -> QWidget* { return m_pWindow; }, [this]() { UnhideFromDock(); });
        // The service installed before is kept so the destructor can put it back.
        m_pPreviousAlertService = SetAlertService(m_pAlertService.get());
    }
}

AppDelegate::~AppDelegate()
{
    // Ensures the teardown ran even when the program ended without a quit request.
    if (!m_bTerminated)
        WillTerminate();
    // Restores the earlier service only while this one is still installed, so a service installed
    // later is not replaced.
    if (m_pAlertService && GetAlertService() == m_pAlertService.get())
        SetAlertService(m_pPreviousAlertService);
    // The windows parented to m_pWindow go before it. A QPointer to a window already closed and
    // deleted yields null, and deleting null does nothing.
    delete m_pPreferences.data();
    delete m_pCloneSettings.data();
    delete m_pAboutPanel.data();
    delete m_pMidiSettings.data();
    delete m_pDeviceList.data();
    delete m_pWindow.data();
}

void AppDelegate::Trace(const char* step) const
{
    // Tracing is optional; without fnTrace, steps are not reported.
    if (m_Env.fnTrace)
        m_Env.fnTrace(step);
}

void AppDelegate::CreateMainWindow()
{
    QMainWindow* pWindow = new QMainWindow();
    m_pWindow = pWindow;
    pWindow->setObjectName(QStringLiteral("MainWindow"));
    // Closing never deletes the main window; eventFilter decides whether a close is a quit.
    pWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    // Lets eventFilter see the window's close events.
    pWindow->installEventFilter(this);
    m_pScrollArea = new QScrollArea(pWindow);
    // Not resizable: the document keeps the size the core sets through SetDocumentViewSize, and
    // the scroll bars show the rest.
    m_pScrollArea->setWidgetResizable(false);
    m_pDocumentView = new QWidget();
    m_pDocumentView->setObjectName(QStringLiteral("DocumentView"));
    // A first size until the core reports the document's own.
    m_pDocumentView->resize(900, 600);
    m_pScrollArea->setWidget(m_pDocumentView);
    // The GUI keeps its section buttons in view while the window scrolls.
    for (QScrollBar* pBar : {m_pScrollArea->horizontalScrollBar(), m_pScrollArea->verticalScrollBar()})
        connect(pBar, &QScrollBar::valueChanged, this, [this]() {
            // Early in launch and after teardown there is no GUI object to scroll, so the offset
            // is dropped.
            CGuiMaster* pGui = m_pMainWindow ? m_pMainWindow->GetGuiMaster() : nullptr;
            if (pGui && m_pScrollArea)
                pGui->SetScrollOffset(m_pScrollArea->horizontalScrollBar()->value(),
                                      m_pScrollArea->verticalScrollBar()->value());
        });
    // Never narrower than one unit's box, so that an empty window still shows its menus and
    // the hint, which stands centred in the viewport while the document shows nothing.
    m_pScrollArea->setMinimumSize(kEmptyWindowWidth, kEmptyWindowHeight);
    m_pEmptyHint = new QLabel(QString::fromUtf8(pcEmptyHint));
    m_pEmptyHint->setObjectName(QStringLiteral("EmptyHint"));
    m_pEmptyHint->setAlignment(Qt::AlignCenter);
    m_pEmptyHint->setWordWrap(true);
    // Clicks pass through the hint to the viewport underneath.
    m_pEmptyHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    // SetDocumentViewSize shows the hint once the document reports a zero width or height.
    m_pEmptyHint->hide();
    // A layout on the viewport keeps the hint centred there, whatever the scroll offset.
    auto* pHintLayout = new QVBoxLayout(m_pScrollArea->viewport());
    pHintLayout->addWidget(m_pEmptyHint, 0, Qt::AlignCenter);
    pWindow->setCentralWidget(m_pScrollArea);
    pWindow->resize(900, 600);
    // No document helper exists yet, so the title is only the program name.
    UpdateMainWindowTitle();

    QMenuBar* pBar = pWindow->menuBar();
    QMenu* pApp = pBar->addMenu(QStringLiteral("Velmar"));
    pApp->addAction(QStringLiteral("About Velmar"), this, &AppDelegate::ShowAbout);
    pApp->addAction(QStringLiteral("Preferences..."), this, &AppDelegate::ShowPreferences);
    pApp->addAction(QStringLiteral("MIDI Settings..."), this, &AppDelegate::ShowMidiSettings);
    m_pEuConMenuItem = pApp->addAction(QStringLiteral("EuCon"), this, &AppDelegate::EuConAct);
    // The check mark is set by SetEuConMenuState, not by the click; the slot only asks the main
    // window to toggle.
    m_pEuConMenuItem->setCheckable(true);
    pApp->addSeparator();
    QAction* pQuit = pApp->addAction(QStringLiteral("Quit"), this, [this]() { RequestQuit(); });
    // Ctrl+Q where the platform binds no quit key.
    pQuit->setShortcut(
        QKeySequence::keyBindings(QKeySequence::Quit).value(0, QKeySequence(Qt::CTRL | Qt::Key_Q)));
    // From every window of the program.
    pQuit->setShortcutContext(Qt::ApplicationShortcut);

    QMenu* pFile = pBar->addMenu(QStringLiteral("File"));
    QAction* pOpen = pFile->addAction(QStringLiteral("Open..."), this, &AppDelegate::OpenFile);
    pOpen->setShortcut(QKeySequence::Open);
    m_pRecentFilesMenu = pFile->addMenu(QStringLiteral("Open Recent"));
    pFile->addSeparator();
    QAction* pSave = pFile->addAction(QStringLiteral("Save"), this, [this]() { SaveFile(); });
    pSave->setShortcut(QKeySequence::Save);
    QAction* pSaveAs = pFile->addAction(QStringLiteral("Save As..."), this, [this]() { SaveFileAs(); });
    pSaveAs->setShortcut(QKeySequence::SaveAs);
    pFile->addSeparator();
    pFile->addAction(QStringLiteral("Open Profile..."), this, &AppDelegate::OpenProfile);
    m_pRecentProfilesMenu = pFile->addMenu(QStringLiteral("Open Recent Profile"));
    pFile->addAction(QStringLiteral("Import Profile..."), this, &AppDelegate::ImportProfile);
    m_pSaveProfileAction =
        pFile->addAction(QStringLiteral("Save Profile"), this, [this]() { SaveProfile(); });
    m_pSaveProfileAsAction =
        pFile->addAction(QStringLiteral("Save Profile As..."), this, [this]() { SaveProfileAs(); });
    pFile->addAction(QStringLiteral("Close Profile"), this, &AppDelegate::CloseProfile);
    // Enabled states are recomputed each time the menu opens; only the two profile save items can
    // end up disabled.
    connect(pFile, &QMenu::aboutToShow, this, [this, pFile]() {
        for (QAction* pAction : pFile->actions())
            pAction->setEnabled(ValidateMenuItem(pAction));
    });

    QMenu* pWindowMenu = pBar->addMenu(QStringLiteral("Window"));
    pWindowMenu->addAction(QStringLiteral("Device List..."), this, &AppDelegate::OpenDeviceList);
    pWindowMenu->addAction(QStringLiteral("Clone Settings..."), this, &AppDelegate::ShowCloneSettings);
    pWindowMenu->addAction(QStringLiteral("Routing Presets..."), this, &AppDelegate::OpenRoutingPresets);
    pWindowMenu->addAction(QStringLiteral("Main Window"), this, &AppDelegate::ShowMainWindow);
    pWindowMenu->addAction(QStringLiteral("Monitor Profile..."), this, &AppDelegate::OpenProfileEditor);
}

void AppDelegate::WillFinishLaunching()
{
    // The window comes first: the menus, the helpers' parent lambdas and the loading dialog all
    // refer to it.
    CreateMainWindow();
    Trace("window");
    // The menu bar item exists before the activation policy is set, so its tray availability can
    // be asked.
    ResetMenuBarItem();
    const ProgramSettings settings = ReadProgramSettings();
    SetActivationPolicy(
        settings.dockAndMenuBar == ProgramSettings::MENU_BAR_ONLY ? ACTIVATION_PROHIBITED
                                                                  : ACTIVATION_REGULAR,
        m_pWindow,
        m_pMenuBarItem ? m_pMenuBarItem->IsTrayAvailable() : m_Env.pServices->IsSystemTrayAvailable());
    m_pLoadingStatusDialog =
        std::make_unique<LoadingStatusDialog>([this]() -> QWidget* { return m_pWindow; });
    Trace("loading");
    // In menu bar only mode the window stays hidden at launch.
    if (GetActivationPolicy() != ACTIVATION_PROHIBITED)
        m_pWindow->show();
    Trace("show");
    // Until the helpers exist, the current document URLs read as empty.
    m_pSettingsFileHelper = std::make_unique<FileSaveHelper>(
        [this]() { return ProvideSettingsBytes(); }, VlDocumentExtension(VL_DOC_SETTINGS),
        QStringLiteral("Save Settings file as…"), *m_Env.pServices,
        [this]() -> QWidget* { return m_pWindow; });
    m_pRecentSettingsFilesHelper = new RecentFilesMenuHelper(
        m_pRecentFilesMenu, QLatin1String(pcRecentFiles),
        [this](const QUrl& url) {
            ShowMainWindow();
            // An unsaved-changes question comes first; Cancel keeps the current document.
            if (SaveChangesDialog(false))
                OpenSettingsFile(url);
        },
        this);
    m_pProfileFileHelper = std::make_unique<FileSaveHelper>(
        [this]() { return ProvideProfileBytes(); }, VlDocumentExtension(VL_DOC_PROFILE),
        QStringLiteral("Save Profile file as…"), *m_Env.pServices,
        [this]() -> QWidget* { return m_pWindow; });
    m_pRecentProfileFilesHelper = new RecentFilesMenuHelper(
        m_pRecentProfilesMenu, QLatin1String(VlPrefs::pcRecentProfiles),
        [this](const QUrl& url) {
            ShowMainWindow();
            if (SaveChangesDialog(true))
                OpenProfileFile(url);
        },
        this);
    Trace("recent");
    // Any earlier main-window object is destroyed before the new one is bound to the same document
    // view.
    m_pMainWindow.reset();
    // The document view is passed as void*; SetDocumentViewSize later accepts only this same
    // pointer.
    m_pMainWindow = std::make_unique<TMainWindow>(static_cast<void*>(m_pDocumentView.data()), m_Env.core);
    Trace("mainwindow");
    m_pMainWindow->Open();
    Trace("open");
}

void AppDelegate::DidFinishLaunching()
{
    // Files from the preferences are opened before OnStart runs.
    OpenFilesFromPreferences();
    Trace("reopen");
    if (m_pMainWindow)
        m_pMainWindow->OnStart();
    Trace("onstart");
    // From now on OpenFiles brings the program and its window to the front.
    m_bFinishedLaunching = true;
}

void AppDelegate::OpenFilesFromPreferences()
{
    const ProgramSettings settings = ReadProgramSettings();
    // Skipped when a settings file is already open, so a file already opened is not replaced.
    if (settings.openLast && GetCurrentSettingsFileUrl().isEmpty()) {
        const std::unique_ptr<QSettings> pStore(NewVlPreferences());
        QString text;
        const QVariant last = pStore->value(QLatin1String(pcLastFile));
        // LastFile is preferred; when it is missing or empty, the first recent file is used.
        if (last.isValid() && !last.toString().isEmpty()) {
            text = last.toString();
        } else {
            const QStringList recent = pStore->value(QLatin1String(pcRecentFiles)).toStringList();
            if (!recent.isEmpty())
                text = recent.first();
        }
        // Empty, invalid or relative URL text opens nothing.
        const QUrl url = UrlFromText(text);
        if (!url.isEmpty())
            OpenSettingsFile(url);
    }
    // The last profile only; the recent list is no fallback here.
    if (settings.openProfile && GetCurrentProfileFileUrl().isEmpty()) {
        const std::unique_ptr<QSettings> pStore(NewVlPreferences());
        const QUrl url = UrlFromText(pStore->value(QLatin1String(VlPrefs::pcLastProfile)).toString());
        if (!url.isEmpty())
            OpenProfileFile(url);
    }
}

void AppDelegate::OpenFiles(const QStringList& paths)
{
    // During launch the window's visibility is left to WillFinishLaunching.
    if (m_bFinishedLaunching) {
        UnhideFromDock();
        ShowMainWindow();
    }
    bool bSettingsHandled = false;
    bool bProfileHandled = false;
    QStringList notOpened;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        VL_DOCUMENT eDocument = VL_DOC_SETTINGS;
        // The desktop hands over files of Velmar's types, recognised by extension or, without
        // one, by their first bytes; the program recognises them the same way.
        QString error;
        const VL_DOCUMENT_MATCH eMatch = VlDocumentOfFile(info.absoluteFilePath(), &eDocument, &error);
        // Each unknown or unreadable file adds one line to a single alert. Example: notes.txt
        // gives a line saying it is neither a settings file nor a monitor profile.
        if (eMatch == VL_MATCH_NONE || eMatch == VL_MATCH_UNREADABLE) {
            QString line = QStringLiteral("\"%1\" ").arg(info.fileName());
            if (eMatch == VL_MATCH_NONE) {
                line += QStringLiteral("is neither a settings file (.%1) nor a monitor profile (.%2).")
                            .arg(VlDocumentExtension(VL_DOC_SETTINGS), VlDocumentExtension(VL_DOC_PROFILE));
            } else {
                line += QStringLiteral("cannot be read: %1.").arg(error);
            }
            notOpened << line;
            continue;
        }
        const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        // Only the first settings file and the first profile in the list are opened; later ones of
        // the same kind are skipped without notice.
        if (eDocument == VL_DOC_SETTINGS && !bSettingsHandled) {
            bSettingsHandled = true;
            if (SaveChangesDialog(false))
                OpenSettingsFile(url);
        } else if (eDocument == VL_DOC_PROFILE && !bProfileHandled) {
            bProfileHandled = true;
            if (SaveChangesDialog(true))
                OpenProfileFile(url);
        }
    }
    // A single alert, after the opens, lists every refused file.
    if (!notOpened.isEmpty()) {
        m_Env.pServices->ShowAlert(m_pWindow,
                                   QStringLiteral("Velmar opens settings files and monitor profiles only."),
                                   notOpened.join(QLatin1Char('\n')), {}, IVlUiServices::ALERT_WARNING);
    }
}

void AppDelegate::ShouldHandleReopen()
{
    // Reopening always brings back a window hidden in menu bar only mode.
    UnhideFromDock();
    ShowMainWindow();
}

bool AppDelegate::ShouldTerminate()
{
    UnhideFromDock();
    // Asked in order: firmware updates first, then settings, then profile. Any No or Cancel stops
    // the quit, and the later questions are not asked.
    if (!ConfirmQuitDuringFirmwareUpdate())
        return false;
    if (!SaveChangesDialog(false))
        return false;
    return SaveChangesDialog(true);
}

bool AppDelegate::ConfirmQuitDuringFirmwareUpdate()
{
    QStringList units;
    for (FlashProg* pUpdate : UnfinishedFirmwareUpdates())
        units << pUpdate->UnitLabel();
    // Without unfinished updates, no question is asked.
    if (units.isEmpty())
        return true;
    const QString text =
        QStringLiteral(
            "A firmware update of %1 is in progress. If you quit now, the update is ended and the unit "
            "is left with incomplete firmware.\n\nDo you want to quit anyway?")
            .arg(units.join(QStringLiteral(", ")));
    return ShowMessageBox(*m_Env.pServices, m_pWindow, QStringLiteral("Quit"), text, VL_BUTTONS_YES_NO) ==
           VL_ANSWER_YES;
}

void AppDelegate::QuitWithoutUser()
{
    // Records that a quit is under way without the user having confirmed it.
    m_bQuitAsked = true;
    // The units hear at once that their updates ended, whatever the quit meets later.
    for (FlashProg* pUpdate : UnfinishedFirmwareUpdates())
        pUpdate->EndAtUnit();
    CQuitSignals::QuitUnderWay();
    // With no event loop running, nothing is left to unwind, so the teardown and the quit happen
    // here.
    if (QThread::currentThread()->loopLevel() == 0) {
        WillTerminate();
        QCoreApplication::quit();
        return;
    }
    // Every running loop ends: a modal dialog's answers as its cancel, one opened while they
    // unwind returns at once. The teardown runs when the outer loop has returned (aboutToQuit),
    // never under a dialog that still holds one of the windows it deletes.
    QCoreApplication::exit(0);
}

void AppDelegate::WillTerminate()
{
    // The destructor, RequestQuit and QuitWithoutUser all reach this, but the teardown runs only
    // once.
    if (m_bTerminated)
        return;
    m_bTerminated = true;
    // A unit left in programming mode must at least have been told that its update ended.
    for (FlashProg* pUpdate : UnfinishedFirmwareUpdates())
        pUpdate->EndAtUnit();
    // The quit is decided: a teardown that hangs must not keep a signal from ending the program.
    CQuitSignals::QuitUnderWay();
    // The frame is saved while the window still exists.
    SaveWindowFrame();
    m_pMenuBarItem.reset();
    Trace("-menubar");
    // Only hidden here; the destructor deletes it.
    if (m_pDeviceList)
        m_pDeviceList->hide();
    delete m_pRoutingPresets.data();  // it listens to the inventory
    // The profile editor lets go of the profile before the profile goes.
    delete m_pProfileEditor.data();
    // The main-window object goes last, after the windows that use it.
    m_pMainWindow.reset();
    Trace("-mainwindow");
}

bool AppDelegate::RequestQuit()
{
    // Menu, tray and window close all come here; a refused question leaves the program running.
    if (!ShouldTerminate())
        return false;
    WillTerminate();
    QCoreApplication::quit();
    return true;
}

void AppDelegate::ShowMainWindow()
{
    if (!m_pWindow)
        return;
    // Unlike ShowInFront, this does not restore a minimised window.
    m_pWindow->show();
    m_pWindow->raise();
    m_pWindow->activateWindow();
}

void AppDelegate::UnhideFromDock()
{
    // Only needed when a menu bar item exists, since the dock state is only changed in that case.
    if (m_pMenuBarItem)
        ShowAppInDock(m_pWindow);
}

void AppDelegate::UpdateMainWindowTitle()
{
    if (!m_pWindow)
        return;
    // Example: with settings file studio.x and profile room.y, the title is the program name, " -
    // studio.x - room.y" and "[*]". Qt shows the placeholder as an asterisk while the window is
    // marked modified.
    QString title = QStringLiteral("Velmar");
    const QString name = LastPathComponent(GetCurrentSettingsFileUrl());
    if (!name.isEmpty())
        title += QStringLiteral(" - ") + name;
    const QString profile = LastPathComponent(GetCurrentProfileFileUrl());
    if (!profile.isEmpty())
        title += QStringLiteral(" - ") + profile;
    m_pWindow->setWindowTitle(title + QStringLiteral("[*]"));
    UpdateProfileEditorTitle();
}

void AppDelegate::UpdateProfileEditorTitle()
{
    // Only the built-in editor is retitled; a window opened through fnOpenProfileEditor is not.
    if (auto* pEditor = qobject_cast<MonCntlConf*>(m_pProfileEditor.data()))
        pEditor->SetDocument(LastPathComponent(GetCurrentProfileFileUrl()),
                             m_pMainWindow && m_pMainWindow->IsProfileEdited());
}

QUrl AppDelegate::GetCurrentSettingsFileUrl() const
{
    return m_pSettingsFileHelper ? m_pSettingsFileHelper->GetUrl() : QUrl();
}

void AppDelegate::SetCurrentSettingsFileUrl(const QUrl& url)
{
    SetDocumentUrl(m_pSettingsFileHelper.get(), m_pRecentSettingsFilesHelper, pcLastFile, url);
}

void AppDelegate::SetDocumentUrl(FileSaveHelper* pHelper, RecentFilesMenuHelper* pRecent, const char* pcKey,
                                 const QUrl& url)
{
    // Compares first, so setting the same URL leaves the helper untouched.
    if (pHelper && pHelper->GetUrl() != url)
        pHelper->SetUrl(url);
    const QString text = url.isEmpty() ? QString() : url.toString(QUrl::FullyEncoded);
    // An empty URL leaves the recent list as it is.
    if (pRecent && !text.isEmpty())
        pRecent->addFilePathToUserDefaults(text);
    {
        const std::unique_ptr<QSettings> pStore(NewVlPreferences());
        // An empty URL removes the key, so the next launch reopens nothing for this document.
        if (text.isEmpty())
            pStore->remove(QLatin1String(pcKey));
        else
            pStore->setValue(QLatin1String(pcKey), text);
        // Synced at once, so other QSettings instances and a later launch read the new value.
        pStore->sync();
    }
    // Menus and windows that show this preference update from the announcement.
    PreferencesNotifier::Instance().Announce(QLatin1String(pcKey));
    UpdateMainWindowTitle();
}

QUrl AppDelegate::GetCurrentProfileFileUrl() const
{
    return m_pProfileFileHelper ? m_pProfileFileHelper->GetUrl() : QUrl();
}

void AppDelegate::SetCurrentProfileFileUrl(const QUrl& url)
{
    SetDocumentUrl(m_pProfileFileHelper.get(), m_pRecentProfileFilesHelper, VlPrefs::pcLastProfile, url);
}

// ---------------------------------------------------------------------------------------------
// Document commands

void AppDelegate::OpenFile()
{
    ShowMainWindow();
    // Cancel in the unsaved-changes question ends the command before the panel opens.
    if (!SaveChangesDialog(false))
        return;
    const QString path =
        m_Env.pServices->GetOpenFileName(m_pWindow, QStringLiteral("Select a Settings file to open"),
                                         QString(), VlDocumentFilter(VL_DOC_SETTINGS));
    if (!path.isEmpty())
        OpenSettingsFile(QUrl::fromLocalFile(path));
}

void AppDelegate::OpenCloneFile()
{
    const QString path =
        m_Env.pServices->GetOpenFileName(m_pWindow, QStringLiteral("Select a Settings file to clone from"),
                                         QString(), VlDocumentFilter(VL_DOC_SETTINGS));
    // bImport true loads into the current setup and leaves the document's URL unchanged.
    if (!path.isEmpty())
        OpenSettingsFile(QUrl::fromLocalFile(path), true);
}

void AppDelegate::OpenSettingsFile(const QUrl& url, bool bImport)
{
    // A real open forgets the current file first, so a load that fails leaves no file named as the
    // document.
    if (!bImport) {
        if (m_pSettingsFileHelper)
            m_pSettingsFileHelper->SetUrl(QUrl());
        SetCurrentSettingsFileUrl(QUrl());
    }
    CVlSetup* pSetup = m_pMainWindow ? m_pMainWindow->GetVlSetup() : nullptr;
    if (!pSetup)
        return;

    // Read straight into the stream's buffer: a file of many units is tens of megabytes, and
    // each fresh copy of it costs as much as reading it.
    std::vector<unsigned char> vBytes;
    QString errorText;
    // A non-local URL falls back to its path.
    QFile file(url.isLocalFile() ? url.toLocalFile() : url.path());
    if (file.open(QIODevice::ReadOnly)) {
        const qint64 nSize = file.size();
        // An empty file or one over 4 GiB leaves vBytes empty, and the alert below then has no
        // reason text.
        if (nSize > 0 && nSize <= static_cast<qint64>(UINT32_MAX)) {
            // An allocation failure is treated like an unreadable file.
            try {
                VlReserveLarge(vBytes, static_cast<size_t>(nSize));
                vBytes.resize(static_cast<size_t>(nSize));
            } catch (...) {
                vBytes.clear();
            }
            // A short read counts as a failure, with the device's reason.
            if (!vBytes.empty() && file.read(reinterpret_cast<char*>(vBytes.data()), nSize) != nSize) {
                errorText = file.errorString();
                vBytes.clear();
            }
        }
    } else {
        errorText = file.errorString();
    }
    // Every failed read ends in this one alert.
    if (vBytes.empty()) {
        UnhideFromDock();
        m_Env.pServices->ShowAlert(m_pWindow, QStringLiteral("Unable to read the file."), errorText, {},
                                   IVlUiServices::ALERT_CRITICAL);
        return;
    }

    CVlStream stream(std::move(vBytes));
    const tVlResult result = pSetup->LoadSetup(&stream, m_pLoadingStatusDialog.get(), bImport);
    // Any non-zero result shows the error with its hex code, and the document stays without a URL.
    if (result != 0) {
        ShowLoadError(FileLoadErrorText(LastPathComponent(url), result));
        return;
    }
    // An import keeps the document's URL as it was.
    if (!bImport)
        SetCurrentSettingsFileUrl(url);
}

void AppDelegate::ShowLoadError(const QString& text)
{
    // The text is converted to a wide string for the four-argument ShowMessageBox, with default
    // buttons and no parent widget.
    ShowMessageBox(L"File Load Error", QString2VlString(text), VL_BUTTONS_DEFAULT, nullptr);
}

bool AppDelegate::SaveDocument(bool bProfile, bool bSaveAs)
{
    FileSaveHelper* pHelper = bProfile ? m_pProfileFileHelper.get() : m_pSettingsFileHelper.get();
    // A failed or cancelled save changes neither the URL nor the edited flag.
    if (!pHelper || !pHelper->Save(bSaveAs))
        return false;
    // Set even when the path is unchanged, so the recent list, the stored key and the title are
    // refreshed.
    if (bProfile)
        SetCurrentProfileFileUrl(pHelper->GetUrl());
    else
        SetCurrentSettingsFileUrl(pHelper->GetUrl());
    // Clears the edited flag of the saved document only.
    if (m_pMainWindow && bProfile)
        m_pMainWindow->SetProfileEdited(false);
    else if (m_pMainWindow)
        m_pMainWindow->SetSettingsEdited(false);
    return true;
}

bool AppDelegate::SaveFile()
{
    return SaveDocument(false, false);
}

bool AppDelegate::SaveFileAs()
{
    return SaveDocument(false, true);
}

bool AppDelegate::SaveChangesDialog(bool bProfile)
{
    const ProgramSettings settings = ReadProgramSettings();
    if (bProfile) {
        // saveProfile 0 asks, 1 saves without asking, and any other value goes on without saving.
        if (!m_pMainWindow || !m_pMainWindow->IsProfileEdited())
            return true;
        // Neither a question whose "Save" cannot save nor a save that cannot run.
        if ((settings.saveProfile == 0 || settings.saveProfile == 1) && !CanSaveProfile())
            return AskToGoOnUnsaved();
        // A profile that was never saved gets the save panel from SaveProfile.
        if (settings.saveProfile == 1)
            return SaveProfile();
        if (settings.saveProfile != 0)
            return true;
        const QUrl current = GetCurrentProfileFileUrl();
        const QString text = current.isEmpty()
                                 ? QStringLiteral("Do you want to save the current profile?")
                                 : QStringLiteral("Do you want to save the changes to the profile file\n") +
                                       LastPathComponent(current);
        return AskToSave(text, [this]() { return SaveProfile(); });
    }
    // Without a setup or settings edits there is nothing to ask about.
    if (!m_pMainWindow || !m_pMainWindow->GetVlSetup() || !m_pMainWindow->IsSettingsEdited())
        return true;
    const QUrl current = GetCurrentSettingsFileUrl();
    // saveSettings 0 asks only when a current file exists; with no file and 0, it goes on without
    // asking.
    if (!current.isEmpty() && settings.saveSettings == 0) {
        const QString text = QStringLiteral("Do you want to save the changes to the setting file\n") +
                             LastPathComponent(current);
        return AskToSave(text, [this]() { return SaveFile(); });
    }
    // saveSettings 1 saves at once and shows the panel when there is no file yet; any other value
    // goes on.
    if (settings.saveSettings == 1)
        return SaveFile();
    return true;
}

bool AppDelegate::AskToSave(const QString& text, const std::function<bool()>& fnSave)
{
    const int nAnswer = m_Env.pServices->ShowAlert(
        m_pWindow, QStringLiteral("Do you want to save the changes?"), text,
        {QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don't Save")},
        IVlUiServices::ALERT_WARNING);
    // "Don't Save" lets the caller go on; Cancel, or closing the alert, stops it.
    if (nAnswer == ANSWER_DONT_SAVE)
        return true;
    if (nAnswer != ANSWER_SAVE)
        return false;
    // A failed or cancelled save stops whatever asked.
    return fnSave();
}

bool AppDelegate::AskToGoOnUnsaved()
{
    const int nAnswer = m_Env.pServices->ShowAlert(
        m_pWindow, QStringLiteral("The profile has no connected main unit, so it cannot be saved."),
        QStringLiteral("If you go on, your changes to the profile are lost. To keep them, choose Cancel, "
                       "connect its main unit or choose one in Window > Monitor Profile..., and save "
                       "the profile."),
        {QStringLiteral("Don't Save"), QStringLiteral("Cancel")}, IVlUiServices::ALERT_WARNING);
    // Only the "Don't Save" answer continues; Cancel or closing keeps the changes and stops the
    // caller.
    return nAnswer == ANSWER_GO_ON_UNSAVED;
}

void AppDelegate::OpenProfile()
{
    ShowMainWindow();
    if (!SaveChangesDialog(true))
        return;
    const QString path =
        m_Env.pServices->GetOpenFileName(m_pWindow, QStringLiteral("Select a Profile file to open"),
                                         QString(), VlDocumentFilter(VL_DOC_PROFILE));
    if (!path.isEmpty())
        OpenProfileFile(QUrl::fromLocalFile(path));
}

void AppDelegate::ImportProfile()
{
    // Unlike OpenProfile, this does not bring the main window forward first.
    if (!SaveChangesDialog(true))
        return;
    const QString path =
        m_Env.pServices->GetOpenFileName(m_pWindow, QStringLiteral("Select a Profile file to import"),
                                         QString(), VlDocumentFilter(VL_DOC_PROFILE));
    if (!path.isEmpty())
        OpenProfileFile(QUrl::fromLocalFile(path), true);
}

void AppDelegate::OpenProfileFile(const QUrl& url, bool bImport)
{
    CProfileManager* pProf = m_pMainWindow ? m_pMainWindow->GetProfileManager() : nullptr;
    if (!pProf)
        return;
    // encodeName gives the path in the local 8-bit encoding the manager takes.
    const QByteArray path = QFile::encodeName(url.isLocalFile() ? url.toLocalFile() : url.path());
    LoadingStatusDialog* pSheet = m_pLoadingStatusDialog.get();
    SProfileLoadReport report;
    const tVlResult result = pProf->LoadProfile(
        path.constData(),
        [pSheet](tProfileStatusFn fnStatus) {
            if (pSheet)
                pSheet->AddStatusCallback(std::move(fnStatus));
        },
        bImport, &report);
    if (result != 0)
        ShowLoadError(ProfileLoadErrorText(LastPathComponent(url), result, report));
    // Only a file that loaded whole is the document; one that could not be opened left the
    // profile as it was, one that loaded in part is no file's copy.
    if (result == 0)
        SetCurrentProfileFileUrl(url);
    else if (result != VL_E_FAIL)
        SetCurrentProfileFileUrl(QUrl());
    // After an import, the editor opens to show what came in.
    if (bImport)
        OpenProfileEditor();
}

void AppDelegate::OpenProfileEditor()
{
    Trace("MonConfSegue");
    // A hook in the environment replaces the built-in editor entirely.
    if (m_Env.fnOpenProfileEditor) {
        m_Env.fnOpenProfileEditor();
        return;
    }
    if (!m_pProfileEditor) {
        // The host is created once and kept for every later editor instance.
        if (!m_pProfileEditorHost)
            m_pProfileEditorHost = std::make_unique<CMonCntlCoreHost>(
                CMonCntlCoreHost::ForMainWindow([this] { return m_pMainWindow.get(); }));
        auto* pEditor = new MonCntlConf(*m_pProfileEditorHost, *m_Env.pServices, m_pWindow);
        // Deleted on close; the QPointer then reads null, so the next call builds a fresh editor.
        pEditor->setAttribute(Qt::WA_DeleteOnClose);
        // The main menu's keys work while the editor is the active window, but its save keys
        // save the profile it edits (Quit works everywhere already).
        const QKeySequence save(QKeySequence::Save), saveAs(QKeySequence::SaveAs);
        // Only actions in the menu bar's submenus are copied, one level deep, skipping the save
        // keys and the application-wide Quit.
        if (auto* pMain = qobject_cast<QMainWindow*>(m_pWindow.data()))
            for (QAction* pMenu : pMain->menuBar()->actions())
                for (QAction* pAction : pMenu->menu() ? pMenu->menu()->actions() : QList<QAction*>())
                    if (!pAction->shortcut().isEmpty() && pAction->shortcut() != save &&
                        pAction->shortcut() != saveAs &&
                        pAction->shortcutContext() != Qt::ApplicationShortcut)
                        pEditor->addAction(pAction);
        // Parented to the editor, so these actions go with it.
        auto* pSaveProfile = new QAction(QStringLiteral("Save Profile"), pEditor);
        pSaveProfile->setShortcut(save);
        connect(pSaveProfile, &QAction::triggered, this, [this] { SaveProfile(); });
        auto* pSaveProfileAs = new QAction(QStringLiteral("Save Profile As..."), pEditor);
        pSaveProfileAs->setShortcut(saveAs);
        connect(pSaveProfileAs, &QAction::triggered, this, [this] { SaveProfileAs(); });
        pEditor->addActions({pSaveProfile, pSaveProfileAs});
        m_pProfileEditor = pEditor;
        UpdateProfileEditorTitle();
    }
    ShowInFront(m_pProfileEditor);
}

bool AppDelegate::SaveProfile()
{
    return SaveDocument(true, false);
}

bool AppDelegate::SaveProfileAs()
{
    return SaveDocument(true, true);
}

void AppDelegate::CloseProfile()
{
    if (!SaveChangesDialog(true))
        return;
    if (CProfileManager* pProf = m_pMainWindow ? m_pMainWindow->GetProfileManager() : nullptr)
        pProf->CloseProfile(true);
    // Clears the URL and removes the stored last-profile key.
    SetCurrentProfileFileUrl(QUrl());
}

bool AppDelegate::ValidateMenuItem(const QAction* pAction) const
{
    // Every item but the two profile save items stays enabled.
    if (!pAction || (pAction != m_pSaveProfileAction && pAction != m_pSaveProfileAsAction))
        return true;
    return CanSaveProfile();
}

bool AppDelegate::CanSaveProfile() const
{
    CProfileManager* pProf = m_pMainWindow ? m_pMainWindow->GetProfileManager() : nullptr;
    // A profile without a main unit cannot be saved.
    return pProf && !pProf->GetMainUnit().empty();
}

std::optional<std::vector<uint8_t>> AppDelegate::ProvideProfileBytes()
{
    // Declining makes FileSaveHelper::Save return false before any panel opens.
    if (!CanSaveProfile())
        return std::nullopt;
    const std::vector<char> bytes = m_pMainWindow->GetProfileManager()->SaveProfileToBytes();
    // The manager's char bytes are copied into the unsigned byte vector that FileSaveHelper takes.
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void AppDelegate::EuConAct()
{
    // Toggles by whether the main window currently has a master, turning it off when present.
    if (m_pMainWindow)
        m_pMainWindow->EnableEuCon(!m_pMainWindow->GetEuConMaster());
}

void AppDelegate::ShowPreferences()
{
    // Created once and reused; later calls only show and raise it.
    if (!m_pPreferences) {
        m_pPreferences = new Preferences(
            [this](const ProgramSettings& settings) {
                if (m_pMainWindow)
                    m_pMainWindow->SetProgramSettings(settings);
            },
            []() { return ReadProgramSettings(); }, m_pWindow);
    }
    m_pPreferences->show();
    m_pPreferences->raise();
}

void AppDelegate::ShowCloneSettings()
{
    if (!m_pCloneSettings) {
        m_pCloneSettings = new CloneSettings(
            CloneEnvForMainWindow([this]() { return m_pMainWindow.get(); }, [this]() { OpenCloneFile(); }),
            *m_Env.pServices, m_pWindow);
    }
    m_pCloneSettings->show();
    m_pCloneSettings->raise();
}

void AppDelegate::ShowAbout()
{
    if (!m_pAboutPanel) {
        SAboutEnv env;
        // The inventory is looked up whenever the panel asks, so a main-window object replaced
        // later is still found.
        env.fnInvent = [this]() -> IVlInvent* {
            return m_pMainWindow ? m_pMainWindow->GetInventory() : nullptr;
        };
        m_pAboutPanel = new AboutPanelViewController(env, m_pWindow);
    }
    m_pAboutPanel->show();
    m_pAboutPanel->raise();
}

void AppDelegate::ShowMidiSettings()
{
    if (!m_pMidiSettings) {
        SMidiSettingsEnv env;
        env.fnMidi = [this]() { return m_pMainWindow ? m_pMainWindow->GetMidiMaster() : nullptr; };
        // A MIDI change marks the settings document as edited.
        env.fnSettingsEdited = [this]() {
            if (m_pMainWindow)
                m_pMainWindow->SetSettingsEdited(true);
        };
        m_pMidiSettings = new MidiSettings(env, m_pWindow);
    }
    m_pMidiSettings->show();
    m_pMidiSettings->raise();
}

std::optional<std::vector<uint8_t>> AppDelegate::ProvideSettingsBytes()
{
    CVlSetup* pSetup = m_pMainWindow ? m_pMainWindow->GetVlSetup() : nullptr;
    std::vector<uint8_t> bytes;
    // A missing setup counts as a failure and shows the same alert.
    const tVlResult result = pSetup ? pSetup->SaveSetupToBytes(&bytes) : VL_E_FAIL;
    if (result != 0) {
        m_Env.pServices->ShowAlert(
            m_pWindow,
            QStringLiteral("Unable to save the file. Error code: %1").arg(static_cast<int32_t>(result)),
            QString(), {}, IVlUiServices::ALERT_CRITICAL);
        return std::nullopt;
    }
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// The shell the main-window object calls

bool AppDelegate::HasCurrentSettingsFile()
{
    return !GetCurrentSettingsFileUrl().isEmpty();
}

bool AppDelegate::HasCurrentProfileFile()
{
    return !GetCurrentProfileFileUrl().isEmpty();
}

SDeviceDialogHooks AppDelegate::DeviceDialogHooks()
{
    SDeviceDialogHooks hooks;
    hooks.fnOpenNetworkSettings = [this](QWidget* pParent, const std::wstring& serial) -> QWidget* {
        auto* pDialog =
            new NetworkSettings(NetworkSettingsEnvForMainWindow([this] { return m_pMainWindow.get(); }),
                                *m_Env.pServices, serial, pParent);
        // Deleted on close, and modal only to the window that opened it.
        pDialog->setAttribute(Qt::WA_DeleteOnClose);
        pDialog->setWindowModality(Qt::WindowModal);
        // Watched, so a device list deleted before the dialog is not touched.
        QPointer<DeviceList> pList = qobject_cast<DeviceList*>(pParent);
        // Clears the list's reference only while it still points at this dialog, not at a newer
        // one.
        pDialog->SetOnDisappear([pList, pDialog] {
            if (pList && pList->NetworkSettingsDialog() == pDialog)
                pList->ClearNetSetRef();
        });
        pDialog->show();
        return pDialog;
    };
    hooks.fnNetworkParamChanged = [](QWidget* pDialog, uint32_t reason, uint32_t index, float value,
                                     std::wstring* text) {
        // Widgets that are not network settings dialogs are ignored.
        if (auto* pNetSet = qobject_cast<NetworkSettings*>(pDialog))
            pNetSet->ParamChanged(reason, index, value, text);
    };
    // OpenDeviceList creates the host before it asks for these hooks, so the firmware hooks are
    // included there.
    if (m_pDeviceListHost)
        AddFirmwareHooks(&hooks, *m_pDeviceListHost, *m_Env.pServices);
    return hooks;
}

void AppDelegate::OpenDeviceList()
{
    if (!m_pDeviceList) {
        m_pDeviceListHost = std::make_unique<CDeviceListCoreHost>(CDeviceListCoreHost::ForMainWindow(
            [this]() { return m_pMainWindow.get(); },
            [](const std::wstring& serial) { return IsThunderboltDevice(serial); }));
        m_pDeviceList = new DeviceList(*m_pDeviceListHost, *m_Env.pServices, DeviceDialogHooks());
        // Closing only hides the list; the same window is shown again next time.
        m_pDeviceList->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    ShowInFront(m_pDeviceList);
}

RoutingPresetsViewController* AppDelegate::GetRoutingPresets() const
{
    return m_pRoutingPresets;
}

void AppDelegate::OpenRoutingPresets()
{
    // A closed editor is only waiting to be deleted.
    if (m_pRoutingPresets && !m_pRoutingPresets->isVisible())
        delete m_pRoutingPresets.data();
    if (!m_pRoutingPresets) {
        // The old editor is deleted before its host is replaced, because the editor refers to the
        // host.
        m_pRoutingPresetsHost = std::make_unique<CDeviceListCoreHost>(
            CDeviceListCoreHost::ForMainWindow([this]() { return m_pMainWindow.get(); }));
        // Created without a parent, as a window of its own.
        m_pRoutingPresets = new RoutingPresetsViewController(*m_pRoutingPresetsHost);
        m_pRoutingPresets->setAttribute(Qt::WA_DeleteOnClose, true);
    }
    ShowInFront(m_pRoutingPresets);
}

void AppDelegate::SetEuConMenuState(bool bOn)
{
    if (m_pEuConMenuItem)
        m_pEuConMenuItem->setChecked(bOn);
}

void AppDelegate::ResetMenuBarItem()
{
    // The old item is destroyed before the new one is created.
    m_pMenuBarItem.reset();
    const ProgramSettings settings = ReadProgramSettings();
    MenuBarItem::SActions actions;
    actions.fnShowMainWindow = [this]() { ShowMainWindow(); };
    actions.fnQuit = [this]() { RequestQuit(); };
    m_pMenuBarItem =
        CreateMenuBarItem(settings.dockAndMenuBar, m_pWindow, *m_Env.pServices, std::move(actions));
    // CreateMenuBarItem may return no item; the trace tells the two cases apart.
    Trace(m_pMenuBarItem ? "menubar" : "nomenubar");
}

void AppDelegate::SetDocumentEdited(bool bEdited)
{
    // Drives the "[*]" placeholder in the title.
    if (m_pWindow)
        m_pWindow->setWindowModified(bEdited);
    UpdateProfileEditorTitle();
}

namespace {

// Sizes the main window to show the whole document, within the screen's available area (the
// scroll bars then show the rest), and keeps its frame on that area.
void FitWindowToDocument(QWidget* pWindow, QScrollArea* pScroll, QWidget* pDocument)
{
    // Falls back to the primary screen; without any screen the window is left as it is.
    QScreen* pScreen = pWindow->screen() ? pWindow->screen() : QGuiApplication::primaryScreen();
    if (!pScreen)
        return;
    if (QLayout* pLayout = pWindow->layout())
        pLayout->activate();
    const int nFrame = 2 * pScroll->frameWidth();
    // What the window adds around its scroll area: the menu bar and any bars of its own.
    const QSize chrome = pWindow->size() - pScroll->size() + QSize(nFrame, nFrame);
    // The window system's title bar and borders, the difference between the frame and the client
    // size.
    const QSize decoration = pWindow->frameGeometry().size() - pWindow->size();
    const QRect avail = pScreen->availableGeometry();
    const QSize room = avail.size() - decoration;
    QSize want = pDocument->size() + chrome;
    const int nBar = pScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pScroll);
    // A vertical scroll bar will be needed, so its width is added. The widened width is then
    // checked for a horizontal bar. Example: a document taller than the room with a 15-pixel bar
    // widens the window by 15.
    if (want.height() > room.height())
        want.rwidth() += nBar;
    if (want.width() > room.width())
        want.rheight() += nBar;
    // Never larger than the room, and never smaller than the window's minimum size hint.
    want = want.boundedTo(room).expandedTo(pWindow->minimumSizeHint());
    if (want != pWindow->size())
        pWindow->resize(want);
    QRect frame(pWindow->frameGeometry().topLeft(), want + decoration);
    // Moved back from the right and bottom edges first, then from the left and top, so a frame
    // larger than the area keeps its top-left corner on screen.
    if (frame.right() > avail.right())
        frame.moveRight(avail.right());
    if (frame.bottom() > avail.bottom())
        frame.moveBottom(avail.bottom());
    frame.moveLeft(std::max(frame.left(), avail.left()));
    frame.moveTop(std::max(frame.top(), avail.top()));
    if (frame.topLeft() != pWindow->frameGeometry().topLeft())
        pWindow->move(frame.topLeft());
}

}  // namespace

void AppDelegate::SetDocumentViewSize(void* pDocumentView, uint32_t nWidth, uint32_t nHeight)
{
    QWidget* pView = static_cast<QWidget*>(pDocumentView);
    // Only the document view this shell created is sized.
    if (!pView || pView != m_pDocumentView)
        return;
    pView->resize(static_cast<int>(nWidth), static_cast<int>(nHeight));
    // Example: a size of 0×600 shows the hint, and 800×600 hides it.
    if (m_pEmptyHint)
        m_pEmptyHint->setVisible(nWidth == 0 || nHeight == 0);
    if (m_pWindow && m_pScrollArea)
        FitWindowToDocument(m_pWindow.data(), m_pScrollArea, pView);
}

bool AppDelegate::GetScreens(std::vector<SVlRect>* pFrames, SVlRect* pMainVisible)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* pPrimary = QGuiApplication::primaryScreen();
    // Returns false with no screens, and leaves both outputs untouched.
    if (screens.isEmpty() || !pPrimary)
        return false;
    if (pFrames) {
        pFrames->clear();
        for (QScreen* pScreen : screens) {
            const QRect r = pScreen->geometry();
            // Full geometry for every screen; only the primary screen is given with its available
            // area.
            pFrames->push_back({double(r.x()), double(r.y()), double(r.width()), double(r.height())});
        }
    }
    if (pMainVisible) {
        const QRect r = pPrimary->availableGeometry();
        *pMainVisible = {double(r.x()), double(r.y()), double(r.width()), double(r.height())};
    }
    return true;
}

void AppDelegate::SetWindowFrame(const SVlRect& frame)
{
    // The fractional parts of the frame are dropped.
    if (m_pWindow)
        m_pWindow->setGeometry(static_cast<int>(frame.x), static_cast<int>(frame.y),
                               static_cast<int>(frame.width), static_cast<int>(frame.height));
}

void AppDelegate::SetFrameAutosaveName(const std::wstring& name)
{
    // The key is the fixed prefix followed by the name.
    m_FrameAutosaveName = QStringLiteral("NSWindow Frame ") + FromWide(name);
    if (!m_pWindow)
        return;
    const std::unique_ptr<QSettings> pStore(NewVlPreferences());
    const QByteArray geometry = pStore->value(m_FrameAutosaveName).toByteArray();
    // Restored at once when the window exists; SaveWindowFrame writes the key back during
    // WillTerminate.
    if (!geometry.isEmpty())
        m_pWindow->restoreGeometry(geometry);
}

void AppDelegate::SaveWindowFrame()
{
    // Nothing is saved before a name has been set.
    if (m_FrameAutosaveName.isEmpty() || !m_pWindow)
        return;
    const std::unique_ptr<QSettings> pStore(NewVlPreferences());
    pStore->setValue(m_FrameAutosaveName, m_pWindow->saveGeometry());
    pStore->sync();
}

IVlLoadingStatus* AppDelegate::GetLoadingStatus()
{
    return m_pLoadingStatusDialog.get();
}

bool AppDelegate::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The session ending (logout, shutdown) asks the application to quit: as a signal does.
    if (pWatched == QCoreApplication::instance() && pEvent->type() == QEvent::Quit && !m_bTerminated) {
        QuitWithoutUser();
        return true;
    }
    // Closing the main window is a quit request, unless the tray keeps the program (the tray
    // item hides the window itself in its mode).
    if (pWatched == m_pWindow && pEvent->type() == QEvent::Close && !m_bTerminated &&
        !(m_pMenuBarItem && m_pMenuBarItem->IsMenuBarOnly() && m_pMenuBarItem->IsTrayAvailable())) {
        // The close is ignored and the window stays; RequestQuit may still refuse, and if the quit
        // goes on, the application quits.
        pEvent->ignore();
        RequestQuit();
        return true;
    }
    return QObject::eventFilter(pWatched, pEvent);
}
