#pragma once
// The firmware update dialog: picks a firmware file (FlashFile.h), checks its type and release
// against the unit, asks for confirmation and then programs it record by record, one record per
// answer of the unit. An update in two runs asks to restart the unit in between and goes on by
// itself when the unit reports ready again. A 2.0 s watch timer gives up when the unit stops
// answering.
//
// The dialog keeps only the device's serial number and looks the device up in the inventory on
// every use, so a device that leaves the inventory is never touched. After a refused record or a
// time-out the update is over: only the end is sent, and whatever the unit answers to it, the
// dialog never reports the update as complete. Alerts raised by the unit's answers are shown
// from a run-loop signal, after the unit's reply dispatch has returned. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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
    // The device list's report of a status change of the device.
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

protected:
    void hideEvent(QHideEvent* pEvent) override;

private:
    class CFlashCallBack;

    void ViewDidDisappear();
    // The device of the serial number, or null once it left the inventory.
    SDevInfo* Device();
    // The device's unit record when the device is connected (connection, connected flag, unit
    // record), else null.
    SUnitInfo* ConnectedUnit(SDevInfo* pDevice);
    IGuiParams* GuiParams(SDevInfo* pDevice);
    std::optional<uint32_t> DecideRuns(const SFlashHeader& header, uint32_t* pUnitVer, uint32_t* pFileVer,
                                       bool* pWarnVersion);
    void DiscardFile() { m_File.reset(); }
    void SignalMessage();

    IDeviceListHost& m_Host;
    IVlUiServices& m_Services;
    std::wstring m_sSerial;
    std::unique_ptr<CFlashCallBack> m_pFlashCallBack;
    std::optional<CFlashFile> m_File;  // none while no file is held
    uint32_t m_nRun = 1;
    uint32_t m_iRun = 0;
    uint32_t m_nLineCnt = 1;
    uint32_t m_iLineCur = 0;
    bool m_bProg = false;
    bool m_bRestart = false;
    bool m_bFailed = false;  // a refused step or a time-out ended this update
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

// Supplies the device list's firmware update opener and status hook: the opener shows a new
// dialog (deleted when closed) for the device.
void AddFirmwareHooks(SDeviceDialogHooks* pHooks, IDeviceListHost& host, IVlUiServices& services);
