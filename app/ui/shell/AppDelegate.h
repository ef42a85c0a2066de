#pragma once
// The application delegate: it owns the main window, the core's main-window object, the tray
// item, the loading sheet, the recent-files menu and the preferences window, runs the start and
// quit sequences and carries the settings-document commands (open, import, save, save as, the
// save question). It is also the shell that the main-window object calls back. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QUrl>

#include "app/core/IVlMainShell.h"
#include "app/core/ShowMessageBox.h"
#include "app/core/TMainWindow.h"
#include "app/ui/about/AboutPanelViewController.h"
#include "app/ui/clone/CloneSettings.h"
#include "app/ui/devices/DeviceList.h"
#include "app/ui/midi/MidiSettings.h"
#include "app/ui/shell/Preferences.h"
#include "app/ui/shell/RecentFilesMenuHelper.h"

class CDeviceListCoreHost;
class IMonCntlHost;
class RoutingPresetsViewController;
class IVlUiServices;
class LoadingStatusDialog;
class MenuBarItem;
class QWidget;

// Writes one kind of document through a save panel, atomically: a failed write leaves the old
// file whole. The provider gives the bytes, or nothing when there is nothing to save.
class FileSaveHelper {
public:
    typedef std::function<std::optional<std::vector<uint8_t>>()> tProvider;

    FileSaveHelper(tProvider fnProvider, QString extension, QString message, IVlUiServices& services,
                   std::function<QWidget*()> fnParent = {});

    // True when the document was written; the URL changes only then.
    bool Save(bool bSaveAs);

    const QUrl& GetUrl() const { return m_Url; }
    void SetUrl(const QUrl& url) { m_Url = url; }
    const QString& GetExtension() const { return m_Extension; }

private:
    tProvider m_fnProvider;
    QUrl m_Url;
    QString m_Extension;
    QString m_Message;
    IVlUiServices& m_Services;
    std::function<QWidget*()> m_fnParent;
};

// The core's message box drawn through the shell's services (a QMessageBox on the desktop).
class CUiAlertService : public IVlAlertService {
public:
    CUiAlertService(IVlUiServices& services, std::function<QWidget*()> fnParent,
                    std::function<void()> fnBeforeAlert);
    uint16_t RunAlert(const std::wstring& title, const std::wstring& text, int nButtonSet) override;

private:
    IVlUiServices& m_Services;
    std::function<QWidget*()> m_fnParent;
    std::function<void()> m_fnBeforeAlert;
};

class AppDelegate : public QObject, public IVlMainShell {
    Q_OBJECT
public:
    // The answers of the save question.
    enum SAVE_ANSWER {
        ANSWER_SAVE = 1,
        ANSWER_CANCEL = 2,
        ANSWER_DONT_SAVE = 3
    };
    // The answers of the question about an edited profile that cannot be saved.
    enum UNSAVABLE_ANSWER {
        ANSWER_GO_ON_UNSAVED = 1,
        ANSWER_STAY = 2
    };
    // The answers of the write-failure alert.
    enum WRITE_FAILURE_ANSWER {
        ANSWER_SAVE_AS = 1,
        ANSWER_RETRY = 2,
        ANSWER_DONT_SAVE_CHANGES = 3
    };

    struct SEnv {
        IVlUiServices* pServices = nullptr;  // not owned; required
        // How the main-window object is built; pShell is set by the delegate.
        SMainWindowEnv core{};
        // Hears each start and quit step by name, for diagnostics and tests.
        std::function<void(const char* step)> fnTrace{};
        // Makes the core's message box draw through the services while the delegate lives.
        bool bInstallAlertService = true;
        // Opens the monitor profile window after a profile import (null: no such window).
        std::function<void()> fnOpenProfileEditor{};
    };

    explicit AppDelegate(SEnv env, QObject* pParent = nullptr);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Start: window, tray item, loading sheet, save helper and recent menu, main-window object
    // and its Open.
    void WillFinishLaunching();
    // The last documents by preference, then OnStart of the main-window object.
    void DidFinishLaunching();
    // Files handed over by the command line or the desktop: the first settings file and the
    // first profile file.
    void OpenFiles(const QStringList& paths);
    // The program started again without files: the main window comes forward.
    void ShouldHandleReopen();
    // The quit question; false cancels the quit.
    bool ShouldTerminate();
    // The tray item goes, then the main-window object.
    void WillTerminate();
    // ShouldTerminate, then WillTerminate and the application's quit when it answered yes.
    bool RequestQuit();
    // A quit nobody can be asked about (SIGTERM, SIGINT, the session ending): the firmware
    // updates end at their units, every event loop ends, and WillTerminate runs from the outer
    // level (the application's aboutToQuit; at once when no loop runs).
    void QuitWithoutUser();
    // QuitWithoutUser was asked for: a start that has not reached the event loop yet tears down
    // instead.
    bool IsQuitAsked() const { return m_bQuitAsked; }

    void OpenFilesFromPreferences();
    void ShowMainWindow();
    void UnhideFromDock();
    void UpdateMainWindowTitle();
    // The profile editor's title names the profile file, marked while the profile is edited.
    void UpdateProfileEditorTitle();

    // Document commands.
    void OpenFile();
    void OpenCloneFile();
    void OpenSettingsFile(const QUrl& url, bool bImport = false);
    bool SaveFile();
    bool SaveFileAs();
    void EuConAct();
    void ShowPreferences();
    void ShowCloneSettings();
    CloneSettings* GetCloneSettings() const { return m_pCloneSettings; }
    void ShowAbout();
    AboutPanelViewController* GetAboutPanel() const { return m_pAboutPanel; }
    void ShowMidiSettings();
    MidiSettings* GetMidiSettings() const { return m_pMidiSettings; }
    // True means the caller goes on (the document was saved, or may be given up).
    bool SaveChangesDialog(bool bProfile);
    // The monitor profile editor ("MonConfSegue"): opened, or brought to the front.
    void OpenProfileEditor();
    QWidget* GetProfileEditor() const { return m_pProfileEditor; }

    QUrl GetCurrentSettingsFileUrl() const;
    void SetCurrentSettingsFileUrl(const QUrl& url);

    // Profile documents.
    void OpenProfile();
    void ImportProfile();
    void OpenProfileFile(const QUrl& url, bool bImport = false);
    bool SaveProfile();
    bool SaveProfileAs();
    void CloseProfile();
    QUrl GetCurrentProfileFileUrl() const;
    void SetCurrentProfileFileUrl(const QUrl& url);
    // Whether a menu action of the delegate may run now: saving a profile needs its main unit.
    bool ValidateMenuItem(const QAction* pAction) const;
    QAction* GetSaveProfileAction() const { return m_pSaveProfileAction; }
    QAction* GetSaveProfileAsAction() const { return m_pSaveProfileAsAction; }
    QMenu* GetRecentProfilesMenu() const { return m_pRecentProfilesMenu; }
    RecentFilesMenuHelper* GetRecentProfileFilesHelper() const { return m_pRecentProfileFilesHelper; }

    TMainWindow* GetMainWindow() const { return m_pMainWindow.get(); }
    QMainWindow* GetMainWindowWidget() const { return qobject_cast<QMainWindow*>(m_pWindow.data()); }
    QScrollArea* GetScrollArea() const { return m_pScrollArea; }
    QWidget* GetDocumentView() const { return m_pDocumentView; }
    // The line that tells what to do while no unit is shown.
    QLabel* GetEmptyHint() const { return m_pEmptyHint; }
    MenuBarItem* GetMenuBarItem() const { return m_pMenuBarItem.get(); }
    LoadingStatusDialog* GetLoadingStatusDialog() const { return m_pLoadingStatusDialog.get(); }
    RecentFilesMenuHelper* GetRecentSettingsFilesHelper() const { return m_pRecentSettingsFilesHelper; }
    FileSaveHelper* GetSettingsFileHelper() const { return m_pSettingsFileHelper.get(); }
    QAction* GetEuConMenuItem() const { return m_pEuConMenuItem; }
    DeviceList* GetDeviceList() const { return m_pDeviceList; }
    QMenu* GetRecentFilesMenu() const { return m_pRecentFilesMenu; }
    bool IsFinishedLaunching() const { return m_bFinishedLaunching; }

    // IVlMainShell
    bool HasCurrentSettingsFile() override;
    bool HasCurrentProfileFile() override;
    void OpenDeviceList() override;
    // The routing-preset editor; it goes when closed.
    void OpenRoutingPresets();
    RoutingPresetsViewController* GetRoutingPresets() const;
    void SetEuConMenuState(bool bOn) override;
    void ResetMenuBarItem() override;
    void SetDocumentEdited(bool bEdited) override;
    void SetDocumentViewSize(void* pDocumentView, uint32_t nWidth, uint32_t nHeight) override;
    bool GetScreens(std::vector<SVlRect>* pFrames, SVlRect* pMainVisible) override;
    void SetWindowFrame(const SVlRect& frame) override;
    void SetFrameAutosaveName(const std::wstring& name) override;
    IVlLoadingStatus* GetLoadingStatus() override;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void Trace(const char* step) const;
    void CreateMainWindow();
    // The windows the device list opens for one device: network settings.
    SDeviceDialogHooks DeviceDialogHooks();
    std::optional<std::vector<uint8_t>> ProvideSettingsBytes();
    std::optional<std::vector<uint8_t>> ProvideProfileBytes();
    // Saves through the document's save helper; on success it is the current document, saved.
    bool SaveDocument(bool bProfile, bool bSaveAs);
    // Asks before a quit ends a running firmware update; true when there is none or the user agrees.
    bool ConfirmQuitDuringFirmwareUpdate();
    // text: see FileLoadErrorText.
    void ShowLoadError(const QString& text);
    void SetDocumentUrl(FileSaveHelper* pHelper, RecentFilesMenuHelper* pRecent, const char* pcKey,
                        const QUrl& url);
    // Runs the save question's answer; true when the caller may go on.
    bool AskToSave(const QString& text, const std::function<bool()>& fnSave);
    // Saving a profile needs its main unit.
    bool CanSaveProfile() const;
    // The edited profile cannot be saved: true when the user goes on without saving it.
    bool AskToGoOnUnsaved();
    void SaveWindowFrame();

    SEnv m_Env;
    std::unique_ptr<TMainWindow> m_pMainWindow;
    std::unique_ptr<MenuBarItem> m_pMenuBarItem;
    // The main window (a QMainWindow). Held as a QWidget: the pointer is read while the window
    // is being destroyed (its event filter, dialogs' parent), when it is no QMainWindow any more.
    QPointer<QWidget> m_pWindow;
    QPointer<QScrollArea> m_pScrollArea;
    QPointer<QWidget> m_pDocumentView;
    QPointer<QLabel> m_pEmptyHint;
    std::unique_ptr<LoadingStatusDialog> m_pLoadingStatusDialog;
    QPointer<QMenu> m_pRecentFilesMenu;
    QPointer<RecentFilesMenuHelper> m_pRecentSettingsFilesHelper;
    std::unique_ptr<FileSaveHelper> m_pSettingsFileHelper;
    QPointer<QMenu> m_pRecentProfilesMenu;
    QPointer<RecentFilesMenuHelper> m_pRecentProfileFilesHelper;
    std::unique_ptr<FileSaveHelper> m_pProfileFileHelper;
    QPointer<QAction> m_pSaveProfileAction;
    QPointer<QAction> m_pSaveProfileAsAction;
    QPointer<QAction> m_pEuConMenuItem;
    std::unique_ptr<CDeviceListCoreHost> m_pDeviceListHost;
    QPointer<DeviceList> m_pDeviceList;
    std::unique_ptr<CDeviceListCoreHost> m_pRoutingPresetsHost;
    QPointer<RoutingPresetsViewController> m_pRoutingPresets;
    QPointer<Preferences> m_pPreferences;
    QPointer<CloneSettings> m_pCloneSettings;
    std::unique_ptr<IMonCntlHost> m_pProfileEditorHost;
    QPointer<QWidget> m_pProfileEditor;
    QPointer<AboutPanelViewController> m_pAboutPanel;
    QPointer<MidiSettings> m_pMidiSettings;
    std::unique_ptr<CUiAlertService> m_pAlertService;
    IVlAlertService* m_pPreviousAlertService = nullptr;
    QString m_FrameAutosaveName;
    bool m_bFinishedLaunching = false;
    bool m_bTerminated = false;
    bool m_bQuitAsked = false;
};
