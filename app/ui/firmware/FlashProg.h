#pragma once
// The firmware update dialog: picks a firmware file (FlashFile.h), checks its type, its release
// and its record lengths against the unit, asks for confirmation and then programs it record by
// record, one record per answer of the unit. An update in two runs asks to restart the unit in
// between and goes on by itself when the unit reports ready again: the dialog listens to the
// inventory itself for that. A 2.0 s watch timer gives up when the unit stops answering.
//
// There is at most one dialog per unit; it acts only on answers to the step it sent last, and
// a unit whose programming listener is taken by someone else is reported, never programmed.
// The dialog keeps only the device's serial number and looks the device up in the inventory on
// every use, so a device that leaves the inventory is never touched. After a refused step or a
// time-out the update is over: only the end is sent, and whatever the unit answers to it, the
// dialog never reports the update as complete. Minimising the dialog changes nothing; closing
// it during programming asks first and tells the unit that the update ended. Alerts raised by
// the unit's answers are shown from a run-loop signal, after the unit's reply dispatch has
// returned. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QDialog>
#include <QString>

#include "app/ui/firmware/FlashFile.h"
#include "platform/mainloop/CRunLoopSignal.h"
#include "platform/mainloop/MainLoop.h"
#include "shared/VlInvent.h"
#include "shared/VlResult.h"

class IDeviceListHost;
class IGuiParams;
class IVlUiServices;
class QLabel;
class QProgressBar;
class QPushButton;
struct SDeviceDialogHooks;
struct SUnitInfo;

class FlashProg : public QDialog {
    Q_OBJECT
public:
    // The messages CreateMes shows.
    enum FLPROG_MES : uint32_t {
        MES_COMPLETE = 0,
        MES_NOT_COMPLETE = 1,
        MES_FAILED = 2,
        MES_TIMED_OUT = 3,
        MES_NONE = 4,
    };

    // host and services must outlive the dialog. Creating it loads it: the message signal and
    // the watch timer are set up.
    FlashProg(IDeviceListHost& host, IVlUiServices& services, QWidget* pParent = nullptr);
    ~FlashProg() override;
    FlashProg(const FlashProg&) = delete;
    FlashProg& operator=(const FlashProg&) = delete;

    // The device to program; replaces the unit listener by a new one for it.
    void setReference(const std::wstring& serial);
    const std::wstring& getReference() const { return m_sSerial; }

    // The file button and the cancel button.
    void File();
    void Cancel();
    // One programming step: 0 start, 1 next record, 2 end.
    tVlResult FlashProgram(uint32_t action);
    // The unit's answer to a step (response 0: accepted).
    tVlResult FlashResponse(uint32_t response, uint32_t action);
    // A status change of the device (the dialog's own inventory listener reports it).
    void UpdateStatus(VL_STATUS status);
    // Shows the message m_nFlProgMes names (and acts on the answer).
    void CreateMes();
    void ProgTimer();

    QProgressBar* ProgInd() const { return m_pProgInd; }
    QPushButton* CancelButton() const { return m_pCancel; }
    QPushButton* FileButton() const { return m_pFileButton; }
    QLabel* FileNameTxt() const { return m_pFileNameTxt; }
    QLabel* ProgressTxt() const { return m_pProgressTxt; }
    bool IsProgramming() const { return m_bProg; }

    // Every way of closing ends here; while the unit is being programmed the user is asked first.
    // While that question is open no record goes out; "No" goes on from where it stopped.
    void done(int result) override;

    // An update under way or waiting for the unit's restart: quitting leaves the unit unfinished.
    bool IsUnfinished() const { return Unfinished(); }
    // The unit as the window names it: its name and serial number.
    QString UnitLabel();
    // Ends the update at the unit without asking (the program quits): the end goes out, no answer
    // is awaited and nothing goes on.
    void EndAtUnit();

private:
    class CFlashCallBack;
    class CStatusListener;

    void ViewDidDisappear();
    // An update under way or waiting for the unit's restart: closing leaves the unit unfinished.
    bool Unfinished() const { return !m_bFailed && (m_bUnderWay || (m_bRestart && m_iRun < m_nRun)); }
    // Sends one step of the running update; a refused step ends the update as failed.
    void Step(uint32_t action);
    // Ends the update as failed with that message; the unit gets the end unless bEndSent.
    void Fail(uint32_t nMes, bool bEndSent);
    // The confirmation's lines naming the unit and both versions.
    QString UnitAndVersions(const SFlashHeader& header);
    // The device of the serial number, or null once it left the inventory.
    SDevInfo* Device();
    // The device's unit record when the device is connected (connection, connected flag, unit
    // record), else null.
    SUnitInfo* ConnectedUnit(SDevInfo* pDevice);
    IGuiParams* GuiParams(SDevInfo* pDevice);
    std::optional<uint32_t> DecideRuns(const SFlashHeader& header, uint32_t* pUnitVer, uint32_t* pFileVer,
                                       bool* pWarnVersion);
    void DiscardFile() { m_File.reset(); }
    // Acts on an awaited answer of the unit.
    void Answered(uint32_t response, uint32_t action);
    void SignalMessage();

    IDeviceListHost& m_Host;
    IVlUiServices& m_Services;
    std::wstring m_sSerial;
    std::unique_ptr<CFlashCallBack> m_pFlashCallBack;
    std::unique_ptr<CStatusListener> m_pStatusListener;
    std::optional<CFlashFile> m_File;  // none while no file is held
    uint32_t m_nRun = 1;
    uint32_t m_iRun = 0;
    uint32_t m_nLineCnt = 1;
    uint32_t m_iLineCur = 0;
    bool m_bProg = false;
    bool m_bRestart = false;
    bool m_bFailed = false;      // a refused step or a time-out ended this update
    bool m_bUnderWay = false;    // a step went out and its answer is awaited
    uint32_t m_nSentAction = 0;  // the step whose answer is awaited
    bool m_bAsking = false;      // the cancel question is open: answers are held, not acted on
    std::optional<std::pair<uint32_t, uint32_t>> m_oHeldAnswer;  // response, action
    uint32_t m_nFlProgMes = MES_NONE;
    std::unique_ptr<CRunLoopSignal> m_pMesSignal;
    tVlTimer m_hTimer = 0;
    uint32_t m_nTimerTicks = 0;

    QProgressBar* m_pProgInd = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pFileButton = nullptr;
    QLabel* m_pFileNameTxt = nullptr;
    QLabel* m_pProgressTxt = nullptr;
};

// Every firmware window whose update is under way or waits for its unit's restart.
std::vector<FlashProg*> UnfinishedFirmwareUpdates();

// Supplies the device list's firmware update opener: it shows the open dialog of the device, or
// a new one (deleted when closed). The dialog follows its device's status itself.
void AddFirmwareHooks(SDeviceDialogHooks* pHooks, IDeviceListHost& host, IVlUiServices& services);
