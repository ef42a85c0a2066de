/*
 * Runs the firmware update dialog. File reads and scans the chosen file, checks it against the
 * connected unit and, after confirmation, calls Step(0). Each accepted answer arrives through
 * CFlashCallBack and passes through FlashResponse and Answered to the next Step, which sends one
 * record, or the end once the run's last record is out. An accepted end advances m_iRun; a two-run
 * update then waits for the user's restart and for CStatusListener to report the device ready
 * before Step(0) starts the next run. Failures set m_bFailed, send the end and are shown by
 * CreateMes through the run-loop signal, and the watch timer fails an update whose answers stop.
 * The device, its unit and the inventory are looked up again from the serial number at each use.
 */
#include "app/ui/firmware/FlashProg.h"

#include "app/core/ShowMessageBox.h"

#include <map>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/settings/SUnitInfo.h"
#include "app/ui/devices/DeviceList.h"
#include "app/ui/services/IVlUiServices.h"
#include "app/ui/services/StringBridges.h"
#include "app/ui/services/WidgetFit.h"
#include "shared/IVlParams.h"
#include "shared/VlFlashLine.h"
#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"

namespace {

constexpr double kWatchInterval = 2.0;
// Progress text and bar are refreshed only when the record position is a multiple of this (0, 64,
// 128 ...) or at an end step, so not every record repaints the window.
constexpr uint32_t kProgressStep = 64;
// ProgTimer fails the update on the sixth tick after the last reset, because ticks 1 to 5 only
// count up: with 2 s ticks the update fails 10 to 12 s after the start or the unit's last answer,
// depending on where the first tick falls.
constexpr uint32_t kTimeOutTicks = 5;

// The models whose firmware may need two runs.
bool TwoRunModel(const std::wstring& devType)
{
    // DecideRuns considers two runs only for these device types; every other type is programmed in
    // one run.
    return DevTypeIsOneOf(devType,
                          {DEVTYPE_KALO, DEVTYPE_MIRA, DEVTYPE_TRI, DEVTYPE_QUA, DEVTYPE_QUAS, DEVTYPE_LYRA});
}

// A network unit reports its discovery flag 0 in recovery mode.
bool ApplicationMode(const SDevInfo* pDevice)
{
    return pDevice->protocol != 0;
}

}  // namespace

// The unit's progress listener: registered with the unit object the dialog's device has at each
// use, which the dialog finds by the device's serial number. It keeps no unit object: one that
// replaced an earlier one after a reconnect, even at the same address, is asked afresh, and only
// this listener is ever released.
class FlashProg::CFlashCallBack : public IFlProgCallback {
public:
    explicit CFlashCallBack(FlashProg* pDialog) : m_pDialog(pDialog) {}
    ~CFlashCallBack() { m_pDialog = nullptr; }
    CFlashCallBack(const CFlashCallBack&) = delete;
    CFlashCallBack& operator=(const CFlashCallBack&) = delete;

    tVlResult FlashResponse(uint32_t response, uint32_t action) override
    {
        // Without a dialog the answer is acknowledged and dropped.
        return m_pDialog ? m_pDialog->FlashResponse(response, action) : VL_OK;
    }

    // False when the unit refuses it (another listener holds the unit's one place). Freeing
    // first lets this listener take a place it holds already.
    bool Register(IGuiParams* pGui)
    {
        if (!pGui)
            return false;
        pGui->ReleaseFlProgCallback(this);
        return pGui->SetFlProgCallback(this) != 0;
    }
    // pCurrent: the device's unit now; an earlier unit object is gone.
    void Release(IGuiParams* pCurrent)
    {
        if (pCurrent)
            pCurrent->ReleaseFlProgCallback(this);
    }

private:
    FlashProg* m_pDialog;
};

// The dialog's own inventory listener: the status changes of its device, also while the device
// list is closed.
class FlashProg::CStatusListener : private IVlInventCallback {
public:
    CStatusListener(IVlInvent* pInvent, FlashProg* pDialog) : m_pInvent(pInvent), m_pDialog(pDialog)
    {
        // A handle of 0 means not registered: Release and StatusChanged then do nothing.
        if (m_pInvent)
            m_nHandle = m_pInvent->SetInventCallback(this);
    }
    CStatusListener(const CStatusListener&) = delete;
    CStatusListener& operator=(const CStatusListener&) = delete;

    // pCurrent: the inventory now; null once it is gone (and with it the registration).
    void Release(IVlInvent* pCurrent)
    {
        // Only the inventory the listener registered with is told; a different or null inventory
        // means the registration went with the old one, so the handle is just cleared.
        if (m_nHandle != 0 && pCurrent == m_pInvent)
            m_pInvent->ReleaseInventCallback(static_cast<int32_t>(m_nHandle));
        m_nHandle = 0;
    }

private:
    tVlResult StatusChanged(const std::wstring& name, VL_STATUS status) override
    {
        // Reports come for every device; only those naming this dialog's serial number pass, and
        // none pass after Release cleared the handle.
        if (m_nHandle != 0 && name == m_pDialog->getReference())
            m_pDialog->UpdateStatus(status);
        return VL_OK;
    }
    tVlResult InventoryChanged(uint32_t, INVENT_DESC*) override { return VL_OK; }

    IVlInvent* m_pInvent;
    FlashProg* m_pDialog;
    uint32_t m_nHandle = 0;
};

// ---------------------------------------------------------------------------------------------

FlashProg::FlashProg(IDeviceListHost& host, IVlUiServices& services, QWidget* pParent)
    : QDialog(pParent), m_Host(host), m_Services(services)
{
    setObjectName(QStringLiteral("FlashProg"));
    setWindowTitle(QStringLiteral("Firmware Update"));

    m_pFileNameTxt = new QLabel(QStringLiteral("Select the firmware file for the unit."), this);
    m_pFileNameTxt->setObjectName(QStringLiteral("FileNameTxt"));
    m_pFileNameTxt->setWordWrap(true);
    m_pFileNameTxt->setMinimumWidth(380);
    m_pProgInd = new QProgressBar(this);
    m_pProgInd->setObjectName(QStringLiteral("ProgInd"));
    m_pProgInd->setRange(0, 100);
    m_pProgInd->reset();  // empty until programming starts
    m_pProgressTxt = new QLabel(this);
    m_pProgressTxt->setObjectName(QStringLiteral("ProgressTxt"));
    m_pFileButton = new QPushButton(QStringLiteral("Select File\u2026"), this);
    m_pFileButton->setObjectName(QStringLiteral("FileButton"));
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("Cancel"));
    m_pCancel->setAutoDefault(false);
    m_pFileButton->setAutoDefault(false);

    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(m_pFileButton);
    pButtons->addStretch(1);
    pButtons->addWidget(m_pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pFileNameTxt);
    pLayout->addWidget(m_pProgInd);
    pLayout->addWidget(m_pProgressTxt);
    pLayout->addLayout(pButtons);

    connect(m_pFileButton, &QPushButton::clicked, this, [this] { File(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { Cancel(); });

    // SignalMessage only signals; CreateMes then runs later from the run loop.
    m_pMesSignal = std::make_unique<CRunLoopSignal>([this] { CreateMes(); });
    // The timer runs for the dialog's whole life; ProgTimer itself does nothing while no
    // programming step is being watched.
    m_hTimer = InstallMainTimer(kWatchInterval, kWatchInterval, [this](tVlTimer) { ProgTimer(); });
}

FlashProg::~FlashProg()
{
    // ViewDidDisappear checks each resource before releasing it, so a second run after done does
    // nothing more.
    ViewDidDisappear();
}

void FlashProg::done(int result)
{
    // Closing a dialog whose update has failed, finished or not started skips the question.
    if (Unfinished()) {
        const QString text = QStringLiteral(
                                 "The unit %1 is being programmed. If the update is cancelled now, the "
                                 "unit is left with incomplete firmware.\n\nDo you want to cancel "
                                 "the firmware update?")
                                 .arg(UnitLabel());
        // The question runs the event loop: the unit's answer meanwhile is held, so that nothing
        // more is programmed before the user decided.
        m_bAsking = true;
        // A dialog opened through the hooks is deleted on close, and the question's event loop can
        // close it; the guard then stops before any member is touched.
        const QPointer<FlashProg> pThis(this);
        const int nAnswer = ShowMessageBox(m_Services, this, QStringLiteral("Cancel firmware update"), text,
                                           VL_BUTTONS_YES_NO);
        if (!pThis)
            return;
        m_bAsking = false;
        if (nAnswer != VL_ANSWER_YES) {
            // On No, the time-out counts afresh from now, and an answer that came during the
            // question is acted on as if it arrived now.
            m_nTimerTicks = 0;
            if (const auto oHeld = std::exchange(m_oHeldAnswer, std::nullopt))
                Answered(oHeld->first, oHeld->second);
            return;
        }
        // On Yes, the update is ended at the unit before ViewDidDisappear releases the listeners.
        EndAtUnit();
    }
    ViewDidDisappear();
    QDialog::done(result);
}

void FlashProg::EndAtUnit()
{
    if (!Unfinished())
        return;
    // The unit is told that the update ended; its answer is no longer awaited.
    if (m_bUnderWay && m_nSentAction != 2)
        FlashProgram(2);
    m_oHeldAnswer.reset();
    // m_bFailed makes Unfinished false and makes Answered drop the unit's answer to this end.
    m_bFailed = true;
    m_bUnderWay = false;
    m_bRestart = false;
    m_bProg = false;
}

void FlashProg::ViewDidDisappear()
{
    // The timer and the message signal go first, so neither ProgTimer nor CreateMes can run
    // against released listeners or a discarded file.
    if (m_hTimer != 0) {
        RemoveMainTimer(m_hTimer);
        m_hTimer = 0;
    }
    m_pMesSignal.reset();
    if (m_pStatusListener) {
        m_pStatusListener->Release(m_Host.GetInvent());
        m_pStatusListener.reset();
    }
    if (m_pFlashCallBack) {
        // The listener is released from the unit the device has now; a unit object replaced since
        // then no longer holds it.
        m_pFlashCallBack->Release(GuiParams(Device()));
        m_pFlashCallBack.reset();
    }
    DiscardFile();
    m_bProg = false;
    m_bUnderWay = false;
}

void FlashProg::setReference(const std::wstring& serial)
{
    // This release must come before m_sSerial changes: GuiParams(Device()) still finds the unit of
    // the old serial number here.
    if (m_pFlashCallBack)
        m_pFlashCallBack->Release(GuiParams(Device()));
    m_sSerial = serial;
    setWindowTitle(QStringLiteral("Firmware Update \u2013 ") + UnitLabel());
    m_pFlashCallBack = std::make_unique<CFlashCallBack>(this);
    // A refused registration is not reported here; File and every FlashProgram register again and
    // fail at that point.
    m_pFlashCallBack->Register(GuiParams(Device()));
    if (m_pStatusListener)
        m_pStatusListener->Release(m_Host.GetInvent());
    m_pStatusListener = std::make_unique<CStatusListener>(m_Host.GetInvent(), this);
}

SDevInfo* FlashProg::Device()
{
    // An empty serial number gives no device, without asking the inventory.
    return m_sSerial.empty() ? nullptr : FindDeviceBySerial(m_Host.GetInvent(), m_sSerial);
}

SUnitInfo* FlashProg::ConnectedUnit(SDevInfo* pDevice)
{
    if (!pDevice || !m_Host.HasConnection(pDevice) || !pDevice->connected)
        return nullptr;
    return m_Host.GetDeviceUnit(pDevice);
}

IGuiParams* FlashProg::GuiParams(SDevInfo* pDevice)
{
    SUnitInfo* pUnit = ConnectedUnit(pDevice);
    return pUnit ? pUnit->pGuiParams : nullptr;
}

void FlashProg::SignalMessage()
{
    if (m_pMesSignal)
        m_pMesSignal->Signal();
}

// ---------------------------------------------------------------------------------------------
// Choosing the file

std::optional<uint32_t> FlashProg::DecideRuns(const SFlashHeader& header, uint32_t* pUnitVer,
                                              uint32_t* pFileVer, bool* pWarnVersion)
{
    SDevInfo* pDevice = Device();
    SUnitInfo* pUnit = ConnectedUnit(pDevice);
    // Without a connected unit nothing is read: both versions stay 0 and the update runs once.
    if (!pUnit)
        return std::nullopt;
    const bool bAppMode = ApplicationMode(pDevice);
    if (IVlParams* pParams = pUnit->pVlParams) {
        uint32_t index = 0;
        float value = 0.0f;
        std::wstring text;
        // The file's release is read only when the unit's version text was read; if not, both stay
        // 0, and 0 never meets either two-run condition below.
        if (pParams->GetParamIndex(kPidModuleSwVersion, 0, &index) == PR_DONE &&
            pParams->GetParam(index, &value, &text) == PR_DONE) {
            *pUnitVer = ExtSwVer(text, bAppMode ? L"cpufw" : L"recovery");
            *pFileVer = ReleaseVersion(header.release);
        }
    }
    if (!TwoRunModel(pDevice->devType))
        return std::nullopt;
    bool bTwoRuns = false;
    // In recovery mode the version warnings in File are turned off.
    if (!bAppMode) {
        *pWarnVersion = false;
        bTwoRuns = *pUnitVer <= 1020099 && *pFileVer >= 2020001;
    } else {
        bTwoRuns = *pUnitVer < 2010000 && *pFileVer > 2020000;
    }
    if (!bTwoRuns)
        return std::nullopt;
    // Returned to the scan as the split address: records at or above it form run 1.
    m_nRun = 2;
    return kFlashSplitAddress;
}

void FlashProg::File()
{
    // With no main window, or no unit listener because setReference was not yet called, the button
    // does nothing.
    if (!m_Host.MainWindowExists() || !m_pFlashCallBack)
        return;
    const QString path = m_Services.GetOpenFileName(
        this, QStringLiteral("Select a firmware file"), QString(),
        QStringLiteral("S-record files (*.s19 *.s28 *.s37 *.srec *.mot);;All files (*)"));
    // An empty path means the user cancelled the file selection.
    if (path.isEmpty())
        return;

    // The old file is dropped first, so a read that fails leaves the dialog without a file.
    DiscardFile();
    QFile file(path);
    QByteArray bytes;
    QString reason;
    if (!file.open(QIODevice::ReadOnly))
        reason = file.errorString();
    else
        bytes = file.readAll();
    // Both an open failure and an empty file end here; for an empty file the reason text stays
    // empty.
    if (bytes.isEmpty()) {
        m_Services.ShowAlert(this, QStringLiteral("Unable to read the file."), reason, {},
                             IVlUiServices::ALERT_CRITICAL);
        return;
    }
    m_File.emplace(std::vector<char>(bytes.begin(), bytes.end()));

    // The scan decides on one or two runs at the header line. Nothing of an earlier update in
    // this window carries over.
    m_nRun = 1;
    m_iRun = 0;
    m_bFailed = false;
    m_bRestart = false;
    m_oHeldAnswer.reset();
    uint32_t nUnitVer = 0;
    uint32_t nFileVer = 0;
    bool bWarnVersion = true;
    // Scan calls this at the header line, so DecideRuns fills the three locals before they are
    // read below.
    m_File->Scan(
        [&](const SFlashHeader& header) { return DecideRuns(header, &nUnitVer, &nFileVer, &bWarnVersion); });
    // LineCount is at least 1, so the progress division in FlashProgram never divides by zero.
    m_nLineCnt = m_File->LineCount();
    // A longer record cannot reach the unit whole: refused here rather than midway.
    if (m_File->LongestRecord() > kFlashLineMaxChars) {
        m_Services.ShowAlert(
            this, QStringLiteral("Invalid flash file"),
            QStringLiteral("The flash file holds a record of %1 characters. A record sent to the "
                           "unit may hold at most %2 characters.")
                .arg(m_File->LongestRecord())
                .arg(kFlashLineMaxChars),
            {}, IVlUiServices::ALERT_CRITICAL);
        DiscardFile();
        return;
    }

    const SFlashHeader& header = m_File->Header();
    SDevInfo* pDevice = Device();
    QString typeText;
    // Without a device or a header line the type cannot be checked, and the user is warned but may
    // go on; a header whose type does not fit the device type is refused. For the check, the
    // header's type bytes are widened one by one to wide characters.
    if (!pDevice || !header.bPresent) {
        typeText = QStringLiteral(
            "\nWARNING: It is not possible to verify that the selected flash file is valid for the "
            "unit.\n\n");
    } else if (FlashFileFits(std::wstring(header.type.begin(), header.type.end()), pDevice->devType)) {
        typeText = QStringLiteral("After firmware programming the unit will have firmware version: %1\n\n")
                       .arg(QString::fromLatin1(header.release.data(),
                                                static_cast<qsizetype>(header.release.size())));
    } else {
        m_Services.ShowAlert(this, QStringLiteral("Invalid flash file"),
                             QStringLiteral("The flash file is not valid for this unit."), {},
                             IVlUiServices::ALERT_CRITICAL);
        DiscardFile();
        return;
    }
    QString versionText;
    // There is no warning in recovery mode, where DecideRuns cleared bWarnVersion, or when either
    // version is unknown (0); a file newer than the unit's version gets none either.
    if (bWarnVersion && nUnitVer != 0 && nFileVer != 0) {
        if (nUnitVer == nFileVer)
            versionText = QStringLiteral("WARNING: This firmware is already installed.\n\n");
        else if (nUnitVer > nFileVer)
            versionText =
                QStringLiteral("WARNING: The selected firmware is older than the installed one.\n\n");
    }
    const QString text =
        QStringLiteral("You are about to change the firmware of the unit.\n\n") + UnitAndVersions(header) +
        QStringLiteral(
            "This may reset settings on the unit. "
            "It is strongly advised to save a backup of the unit settings before proceeding.\n\n") +
        typeText + versionText +
        QStringLiteral(
            "Do not turn power off or disconnect the unit during firmware programming.\n\n"
            "Are you sure you want to continue?");
    // Any answer but Yes drops the file and leaves the dialog as it was.
    if (ShowMessageBox(m_Services, this, QStringLiteral("Confirm firmware change"), text,
                       VL_BUTTONS_YES_NO) != VL_ANSWER_YES) {
        DiscardFile();
        return;
    }
    // The unit's answers must reach this dialog: a unit whose one listener place is taken is not
    // programmed at all.
    if (!m_pFlashCallBack->Register(GuiParams(Device()))) {
        DiscardFile();
        m_Services.ShowAlert(this, QStringLiteral("Programming error"),
                             QStringLiteral("The unit's programming answers go to another listener, so this "
                                            "update could not follow them.\n\nFirmware update failed."),
                             {}, IVlUiServices::ALERT_CRITICAL);
        return;
    }
    // The file button stays off until the update completes or fails; Step(0) sends the start, and
    // a refused start fails the update at once.
    m_pFileButton->setEnabled(false);
    m_pCancel->setText(QStringLiteral("Cancel"));
    m_pFileNameTxt->setText(QStringLiteral("Programming file:\n%1").arg(QFileInfo(path).fileName()));
    Step(0);
}

QString FlashProg::UnitLabel()
{
    SDevInfo* pDevice = Device();
    std::wstring name = pDevice ? pDevice->unitName : std::wstring();
    // The unit's own name parameter wins over the inventory's name, but only when it is not empty.
    if (SUnitInfo* pUnit = ConnectedUnit(pDevice); pUnit && pUnit->pVlParams) {
        uint32_t index = 0;
        float value = 0.0f;
        std::wstring text;
        if (pUnit->pVlParams->GetParamIndex(kPidUnitName, 0, &index) == PR_DONE &&
            pUnit->pVlParams->GetParam(index, &value, &text) == PR_DONE && !text.empty())
            name = text;
    }
    const QString serial = VlString2QString(m_sSerial);
    // A name Lab with serial number 1234 gives "Lab (1234)"; with no name the serial number stands
    // alone.
    return name.empty() ? serial : QStringLiteral("%1 (%2)").arg(VlString2QString(name), serial);
}

QString FlashProg::UnitAndVersions(const SFlashHeader& header)
{
    SDevInfo* pDevice = Device();
    if (!pDevice)
        return QString();
    std::wstring name = pDevice->unitName;
    QString installed = QStringLiteral("unknown");
    if (SUnitInfo* pUnit = ConnectedUnit(pDevice); pUnit && pUnit->pVlParams) {
        IVlParams* pParams = pUnit->pVlParams;
        uint32_t index = 0;
        float value = 0.0f;
        std::wstring text;
        // Unlike in UnitLabel, a read name replaces the inventory's even when empty, and the unit
        // line then shows the serial number only.
        if (pParams->GetParamIndex(kPidUnitName, 0, &index) == PR_DONE &&
            pParams->GetParam(index, &value, &text) == PR_DONE)
            name = text;
        text.clear();
        if (pParams->GetParamIndex(kPidModuleSwVersion, 0, &index) == PR_DONE &&
            pParams->GetParam(index, &value, &text) == PR_DONE) {
            const uint32_t v = ExtSwVer(text, ApplicationMode(pDevice) ? L"cpufw" : L"recovery");
            // 0 means unknown; otherwise the number is split back into a.b.c.d: 2030105 gives
            // 2030105 / 1000000 = 2, 203 % 100 = 3, 20301 % 100 = 1 and 5, so 2.3.1.5.
            if (v != 0)
                installed = QStringLiteral("%1.%2.%3.%4")
                                .arg(v / 1000000)
                                .arg(v / 10000 % 100)
                                .arg(v / 100 % 100)
                                .arg(v % 100);
        }
    }
    const QString release =
        header.release.empty()
            ? QStringLiteral("unknown")
            : QString::fromLatin1(header.release.data(), static_cast<qsizetype>(header.release.size()));
    const QString unit = name.empty() ? VlString2QString(pDevice->serial)
                                      : QStringLiteral("%1, serial number %2")
                                            .arg(VlString2QString(name), VlString2QString(pDevice->serial));
    return QStringLiteral("Unit: %1\nInstalled firmware: %2\nFirmware in the file: %3\n\n")
        .arg(unit, installed, release);
}

void FlashProg::Cancel()
{
    // close() reaches done() through the dialog's reject, so the cancel question is asked there.
    close();
}

// ---------------------------------------------------------------------------------------------
// Programming

tVlResult FlashProg::FlashProgram(uint32_t action)
{
    SDevInfo* pDevice = Device();
    IGuiParams* pGui = GuiParams(pDevice);
    // With no file or no connected unit nothing is sent, and VL_E_FAIL goes back to the caller.
    if (!m_File || !pGui)
        return VL_E_FAIL;
    if (action > 2)
        return VL_E_INVALIDARG;
    // Answers that cannot reach this dialog would leave the unit half-programmed unseen.
    if (!m_pFlashCallBack || !m_pFlashCallBack->Register(pGui))
        return VL_E_FAIL;

    std::string line;
    bool bLine = false;
    // For a start, the reading position, the record count and the watch ticks go back to 0, and
    // m_bProg lets the watch timer count.
    if (action == 0) {
        m_File->Rewind();
        m_iLineCur = 0;
        m_nTimerTicks = 0;
        m_bProg = true;
    } else if (action == 1) {
        // At the end of the text no line is read, and a null record pointer goes to the unit.
        bLine = m_File->NextRecord(m_iRun, &m_iLineCur, &line);
    } else {
        // The file is dropped only at the end of the last run; earlier runs keep it for the next
        // start, which rewinds it.
        if (m_iRun + 1 == m_nRun)
            DiscardFile();
        // With m_bProg false the watch timer stops counting while the end's answer or a restart is
        // awaited.
        m_bProg = false;
    }
    if (action == 2 || m_iLineCur % kProgressStep == 0) {
        // An end that leaves a run still to go shows the restart note instead of the count.
        if (action == 2 && m_iRun + 1 < m_nRun)
            m_pProgressTxt->setText(QStringLiteral("Update will continue after restart - please wait."));
        else
            m_pProgressTxt->setText(
                QStringLiteral("%1 of %2 records programmed").arg(m_iLineCur).arg(m_nLineCnt));
        // The 64-bit product keeps m_iLineCur * 100 from overflowing; 640 of 1280 records gives
        // 50.
        m_pProgInd->setValue(static_cast<int>(uint64_t(m_iLineCur) * 100 / m_nLineCnt));
    }
    const tVlResult result = pGui->FlashProgram(action, bLine ? line.data() : nullptr);
    // Only a sent step is awaited; a refused call leaves m_bUnderWay and m_nSentAction as they
    // were.
    if (result == VL_OK) {
        m_bUnderWay = true;
        m_nSentAction = action;
    }
    return result;
}

void FlashProg::Step(uint32_t action)
{
    if (FlashProgram(action) == VL_OK)
        return;
    // A refused end counts as sent, so Fail does not send another.
    Fail(MES_FAILED, action == 2);
    // Step can run inside the unit's answer, so the alert waits for the run loop.
    SignalMessage();
}

void FlashProg::Fail(uint32_t nMes, bool bEndSent)
{
    m_bFailed = true;
    m_nFlProgMes = nMes;
    // m_bUnderWay is cleared first; if the end then goes out, FlashProgram sets it again with
    // m_nSentAction 2, and Answered drops that answer because m_bFailed is set.
    m_bUnderWay = false;
    if (!bEndSent)
        FlashProgram(2);
    m_bProg = false;
    // The window shows the failure and offers the file again; the progress of the failed update
    // is no longer true.
    m_pProgInd->reset();
    m_pProgressTxt->clear();
    m_pFileNameTxt->setText(
        nMes == MES_TIMED_OUT
            ? QStringLiteral("Programming timed out. Select the firmware file to try again.")
            : QStringLiteral("Firmware update failed. Select the firmware file to try again."));
    m_pFileButton->setEnabled(true);
}

tVlResult FlashProg::FlashResponse(uint32_t response, uint32_t action)
{
    // Only the answer to the step this dialog sent last counts; a refusal names no step.
    if (!m_bUnderWay || (response == 0 && action != m_nSentAction))
        return VL_OK;
    // Held answers are replayed by done when the user answers No; a later answer during the
    // question replaces an earlier held one.
    if (m_bAsking) {
        m_oHeldAnswer.emplace(response, action);
        return VL_OK;
    }
    Answered(response, action);
    return VL_OK;
}

void FlashProg::Answered(uint32_t response, uint32_t action)
{
    // Every awaited answer, accepted or not, clears the wait and restarts the time-out count.
    m_bUnderWay = false;
    m_nTimerTicks = 0;
    // After a refusal or a time-out only the end went out: nothing the unit says now continues
    // the update or turns its failure into a success.
    if (m_bFailed)
        return;
    if (response != 0) {
        // If the refused step was the end, no further end is sent.
        Fail(MES_FAILED, m_nSentAction == 2);
        SignalMessage();
        return;
    }
    if (action == 2) {
        // The end of a run was accepted; the next run (if any) waits for the restart.
        ++m_iRun;
        // With two runs, the first accepted end makes m_iRun 1 and brings the restart message; the
        // second makes it 2 and brings completion.
        if (m_iRun >= m_nRun) {
            m_nFlProgMes = MES_COMPLETE;
            m_pFileButton->setEnabled(true);
            // Nothing is left to cancel.
            m_pCancel->setText(QStringLiteral("Close"));
        } else {
            m_nFlProgMes = MES_NOT_COMPLETE;
        }
        SignalMessage();
        return;
    }
    // NextRecord leaves m_iLineCur one past the number of the record just sent, so the end follows
    // the run's last record: sending record 999 of a run whose last is 999 makes m_iLineCur 1000 >
    // 999. After the start, m_iLineCur 0 is not above a run's last record, so a record step
    // follows; a discarded file counts 0 as the last.
    const bool bEnd = m_iRun >= m_nRun || m_iLineCur > (m_File ? m_File->RunLast(m_iRun) : 0);
    Step(bEnd ? 2 : 1);
}

void FlashProg::ProgTimer()
{
    // While the cancel question is open the update stands still by the user's wish.
    if (!m_bProg || m_bAsking)
        return;
    if (m_nTimerTicks < kTimeOutTicks) {
        ++m_nTimerTicks;
        return;
    }
    // A time-out is raised by the timer, not inside the unit's answer, so its alert is shown at
    // once rather than through the signal.
    Fail(MES_TIMED_OUT, false);
    CreateMes();
}

void FlashProg::UpdateStatus(VL_STATUS status)
{
    // The next run starts once; a later "ready" while it runs changes nothing.
    if (status != VL_STATUS_READY || !m_bRestart || m_bUnderWay || m_bFailed || m_iRun >= m_nRun)
        return;
    // m_iRun already points at the next run; Step(0) rewinds the file, and NextRecord then sends
    // only that run's records.
    Step(0);
}

void FlashProg::CreateMes()
{
    // m_nFlProgMes is not cleared after it is shown, so each call shows the message last set;
    // MES_NONE shows nothing.
    const uint32_t nMes = m_nFlProgMes;
    if (nMes == MES_FAILED || nMes == MES_TIMED_OUT) {
        m_Services.ShowAlert(this, QStringLiteral("Programming error"),
                             nMes == MES_FAILED
                                 ? QStringLiteral("Firmware update failed.")
                                 : QStringLiteral("Programming timed out.\n"
                                                  "Please check the connections and power to the unit."),
                             {}, IVlUiServices::ALERT_CRITICAL);
        return;
    }
    if (nMes != MES_COMPLETE && nMes != MES_NOT_COMPLETE)
        return;
    const QString unit = UnitLabel();
    const QString text =
        nMes == MES_COMPLETE
            ? QStringLiteral("Firmware update complete.\n\nDo you want to restart %1 now?").arg(unit)
            : QStringLiteral(
                  "Firmware update is not complete. The update will continue after a restart of the "
                  "unit.\n\r\n\rDo you want to restart %1 now?")
                  .arg(unit);
    // Only the answer 1 goes on to the restart; any other leaves the unit and the dialog as they
    // are.
    if (m_Services.ShowAlert(this, QStringLiteral("Restart unit"), text,
                             {QStringLiteral("Yes"), QStringLiteral("No")},
                             IVlUiServices::ALERT_WARNING) != 1)
        return;
    SDevInfo* pDevice = Device();
    if (IGuiParams* pGui = GuiParams(pDevice)) {
        // A unit in application mode is restarted; one in recovery mode is reloaded.
        if (ApplicationMode(pDevice))
            pGui->Restart(false);
        else
            pGui->Reload(false);
    }
    if (!pDevice)
        return;
    // The not-complete case arms the next run for UpdateStatus, even when no unit could be told to
    // restart; a complete update closes the dialog.
    if (nMes == MES_NOT_COMPLETE)
        m_bRestart = true;
    else
        close();
}

// ---------------------------------------------------------------------------------------------

std::vector<FlashProg*> UnfinishedFirmwareUpdates()
{
    std::vector<FlashProg*> v;
    // The dialogs are found among the top-level widgets, so no list of them is kept; each
    // FlashProg whose update is under way or waits for a restart is returned.
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (auto* pDialog = qobject_cast<FlashProg*>(pWidget); pDialog && pDialog->IsUnfinished())
            v.push_back(pDialog);
    return v;
}

void AddFirmwareHooks(SDeviceDialogHooks* pHooks, IDeviceListHost& host, IVlUiServices& services)
{
    // One dialog per unit: a unit has one programming listener, and two dialogs would read each
    // other's answers.
    auto pOpen = std::make_shared<std::map<std::wstring, QPointer<FlashProg>>>();
    // Every copy of the hook shares the map; host and services are captured by reference and must
    // outlive the hook.
    pHooks->fnOpenFirmwareUpdate = [&host, &services, pOpen](QWidget* pParent,
                                                             const std::wstring& serial) -> QWidget* {
        // The entry for a serial number is made on first use; its QPointer turns null once the
        // dialog is deleted on close.
        QPointer<FlashProg>& pDialog = (*pOpen)[serial];
        // A dialog that is gone or hidden is replaced by a new one in the same entry.
        if (pDialog && pDialog->isVisible()) {
            ShowInFront(pDialog);
            return pDialog;
        }
        pDialog = new FlashProg(host, services, pParent);
        pDialog->setAttribute(Qt::WA_DeleteOnClose, true);
        // The serial number is set before show, so the listeners are registered before the user
        // can press anything.
        pDialog->setReference(serial);
        pDialog->show();
        return pDialog;
    };
}
