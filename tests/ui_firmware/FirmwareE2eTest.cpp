// The firmware update dialog, opened from the device list's menu, against the unit emulator:
// the real inventory and unit library talk to the emulated unit over loopback (the unit rig),
// timers run on a manual clock, the file panel and the alerts are scripted.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/ui/devices/DeviceList.h"
#include "app/ui/devices/DeviceListCoreHost.h"
#include "app/ui/firmware/FlashProg.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/peers/unitsim/CUnitSim.h"
#include "tests/support/UnitRig.h"
#include "tests/ui_firmware/FreedBlockReuse.h"
#include "tests/ui_shell/CScriptedUiServices.h"

namespace {

const QString kComplete =
    QStringLiteral("Firmware update complete.\n\nDo you want to restart Booth (FW0001) now?");
const QString kNotComplete = QStringLiteral(
    "Firmware update is not complete. The update will continue after a restart of the unit.\n\r\n\r"
    "Do you want to restart Booth (FW0001) now?");
const QString kFailed = QStringLiteral("Firmware update failed.");
const QString kTimedOut =
    QStringLiteral("Programming timed out.\nPlease check the connections and power to the unit.");
const QString kNoVerify = QStringLiteral(
    "\nWARNING: It is not possible to verify that the selected flash file is valid for the unit.\n\n");
const QString kInstalled = QStringLiteral("WARNING: This firmware is already installed.\n\n");
const QString kOlder = QStringLiteral("WARNING: The selected firmware is older than the installed one.\n\n");
const QString kContinue = QStringLiteral("Update will continue after restart - please wait.");
const QString kCancelTitle = QStringLiteral("Cancel firmware update");

// Answers as scripted, and notes what the progress text read when each alert came up.
class CFirmwareServices : public CScriptedUiServices {
public:
    std::function<QString()> m_fnProgressText;
    std::vector<QString> m_vProgressAtAlert;
    // Runs while an alert of that title is open, as a modal alert runs the event loop.
    QString m_sPumpTitle;
    std::function<void()> m_fnWhileOpen;
    int ShowAlert(QWidget* pParent, const QString& title, const QString& text, const QStringList& buttons,
                  ALERT_STYLE eStyle) override
    {
        m_vProgressAtAlert.push_back(m_fnProgressText ? m_fnProgressText() : QString());
        if (title == m_sPumpTitle && m_fnWhileOpen)
            m_fnWhileOpen();
        return CScriptedUiServices::ShowAlert(pParent, title, text, buttons, eStyle);
    }
};

// A data record at that address.
std::string S3(uint32_t addr)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "S30D%08X0102030405060708AA", addr);
    return buf;
}

std::string Records(uint32_t n, uint32_t first = 0x10000)
{
    std::string s;
    for (uint32_t i = 0; i < n; ++i)
        s += S3(first + 8 * i) + "\r\n";
    return s;
}

std::vector<std::string> SprogLines(uint32_t n, uint32_t first = 0x10000)
{
    std::vector<std::string> v;
    for (uint32_t i = 0; i < n; ++i)
        v.push_back("&sprog,1#" + S3(first + 8 * i));
    return v;
}

// Two records below the split address and two above it.
const std::string kTwoRunFile = ";Type:TRI,Release:2.3.0.0\n" + Records(2, 0x16FFFF0) + Records(2, 0x1700000);

// Another party's programming listener.
struct CForeignListener : IFlProgCallback {
    int nHeard = 0;
    tVlResult FlashResponse(uint32_t, uint32_t) override
    {
        ++nHeard;
        return VL_OK;
    }
};

class FirmwareUpdate : public UnitRigTest {
protected:
    // How fast the clock runs while it moves: restarts, reconnects and time-outs come within a
    // short wait.
    static constexpr double kFastClock = 50.0;

    void Start(const std::string& devType, const std::string& firmware = std::string())
    {
        SEmulatedUnit unit;
        unit.devType = devType;
        unit.serial = "FW0001";
        unit.name = "Booth";
        unit.unitId = 3;
        unit.address = "127.0.0.1";
        unit.firmware = firmware;
        unit.restartMs = 200;
        ASSERT_TRUE(StartUnits({unit}));
        MakeInventory();
        UseManualLoop(&m_Loop, true, [this] { TurnClock(); });
        m_pHost = std::make_unique<CDeviceListCoreHost>([this] { return Invent(); }, [] { return false; });
        SDeviceDialogHooks hooks;
        AddFirmwareHooks(&hooks, *m_pHost, m_Services);
        m_pList = std::make_unique<DeviceList>(*m_pHost, m_Services, hooks);

        SetClockRate(kFastClock);
        ASSERT_TRUE(Connect(0));
        ASSERT_TRUE(WaitStill([this] { return m_pList->DevModel()->rowCount() == 1; }));
        Open();
    }
    // "Firmware Update…" from the device row's menu.
    void Open()
    {
        m_pList->MenuNeedsUpdate(DeviceListModel::TABLE_DEVICE, 0);
        auto* pItem = m_pList->ContextMenu()->findChild<QAction*>(QStringLiteral("FirmwareUpdateItem"));
        ASSERT_TRUE(pItem && pItem->isEnabled());
        pItem->trigger();
        m_pDialog = qobject_cast<FlashProg*>(m_pList->FirmwareUpdateDialog());
        ASSERT_TRUE(m_pDialog);
        m_Services.m_fnProgressText = [this] {
            return m_pDialog ? m_pDialog->ProgressTxt()->text() : QString();
        };
        QObject::connect(m_pDialog->ProgInd(), &QProgressBar::valueChanged, m_pDialog,
                         [this] { m_vProgress.push_back(m_pDialog->ProgressTxt()->text()); });
    }
    void TearDown() override
    {
        delete m_pDialog.data();
        m_pList.reset();
        m_pHost.reset();
        UnitRigTest::TearDown();
    }

    // The unit's connection is removed and made again, as unticking and ticking "Connect" does:
    // the device gets a new unit object.
    void Reconnect()
    {
        ASSERT_TRUE(Disconnect(0));
        ASSERT_EQ(Invent()->AddUnit(nullptr, DeviceOf(0)), VL_OK);
        ASSERT_TRUE(WaitRunning([this] { return Ready(); })) << "the unit never came back";
    }
    // The unit is reconnected and its new object comes where the old one was: the old object's
    // memory is kept back when it is deleted and handed to the new one. A test that could not
    // reach that case fails.
    void ReconnectOntoTheSameAddress()
    {
        IGuiParams* pOld = UnitGui();
        ASSERT_NE(pOld, nullptr);
        FreedBlockReuse::Arm(pOld);
        Reconnect();
        const bool bReused = FreedBlockReuse::Disarm();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(bReused) << "the old object's memory went to no new object";
        ASSERT_EQ(UnitGui(), pOld) << "the unit's new object is not where the old one was";
    }

    // At every turn of a wait the clock moves with the time that really passed, kFastClock times
    // as fast, or stands. A step is 0.1 s at most.
    void TurnClock()
    {
        const auto now = std::chrono::steady_clock::now();
        const double dElapsed = std::chrono::duration<double>(now - m_LastTurn).count();
        if (m_dClockRate <= 0.0)
            m_LastTurn = now;
        else if (dElapsed >= 0.001) {
            m_Loop.Advance(std::min(dElapsed * m_dClockRate, 0.1));
            m_LastTurn = now;
        }
    }
    void SetClockRate(double dRate) { m_dClockRate = dRate; }
    // Waits with the clock standing, so the window's watch timer never fires while the unit
    // answers.
    bool WaitStill(const std::function<bool()>& cond)
    {
        SetClockRate(0.0);
        return Wait(cond);
    }
    // Waits with the clock running fast.
    bool WaitRunning(const std::function<bool()>& cond)
    {
        SetClockRate(kFastClock);
        return Wait(cond);
    }
    // A round trip without moving the clock: what either side sent before, late answers
    // included, arrived by then.
    void Settle()
    {
        SetClockRate(0.0);
        EXPECT_TRUE(RoundTrip(0));
    }
    using CUnitRig::Ready;
    bool Ready() const { return CUnitRig::Ready(0); }
    // Writes the file and scripts the panel to choose it.
    void OfferFile(const std::string& text, const char* name = "update.s19")
    {
        const QString path = m_Dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), static_cast<qint64>(text.size()));
        f.close();
        m_Services.m_qPanelAnswers.push_back(path);
    }
    // The programming and restart commands the unit received, in order.
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> v;
        for (const SUnitSimReceived& r : Sim().GetReceived(0))
            if (!r.udp && (r.text.rfind("&sprog", 0) == 0 || r.text.rfind("&srestart", 0) == 0))
                v.push_back(r.text);
        return v;
    }
    using CUnitRig::Sim;
    CUnitSim& Sim() const { return CUnitRig::Sim(0); }
    // Programs a file of nRecords records into a unit that answers the start and nAnswered
    // records and then nothing more of the programming; returns once the next record went out.
    void ProgramUntilTheUnitHangs(uint32_t nRecords, int nAnswered, const char* name = "update.s19")
    {
        Sim().IgnoreWord(0, "sprog", -1, nAnswered + 1);
        OfferFile(";Type:TRI,Release:2.4.0.0\n" + Records(nRecords), name);
        m_Services.m_qAlertAnswers = {1};
        m_pDialog->FileButton()->click();
        ASSERT_TRUE(WaitStill([&] { return Commands().size() == static_cast<size_t>(nAnswered) + 2; }));
    }
    // The unit object the device has now.
    IGuiParams* UnitGui()
    {
        SUnitInfo* pInfo = UnitOf(0);
        return pInfo ? pInfo->pGuiParams : nullptr;
    }
    // Another party holds the unit's listener place: the window says so and programs nothing,
    // and closing it leaves that listener in place, still hearing the unit.
    void ExpectTheWindowLeavesTheListenerAlone(CForeignListener& foreign)
    {
        OfferFile(";Type:KALO,Release:2.4.0.0\n" + Records(3));
        m_Services.m_qAlertAnswers = {1};
        m_pDialog->FileButton()->click();
        Settle();
        ASSERT_EQ(Alerts(), 2u);
        EXPECT_EQ(m_Services.m_vAlerts[1].title, QStringLiteral("Programming error"));
        EXPECT_TRUE(LastAlert().endsWith(kFailed)) << LastAlert().toStdString();
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(foreign.nHeard, 0);
        EXPECT_FALSE(m_pDialog->IsProgramming());
        EXPECT_TRUE(m_pDialog->FileButton()->isEnabled());
        delete m_pDialog.data();
        EXPECT_EQ(UnitGui()->SetFlProgCallback(&foreign), 0u);
        Sim().SendRaw(0, ":sprog,0,0\r");
        Settle();
        EXPECT_EQ(foreign.nHeard, 1);
        UnitGui()->ReleaseFlProgCallback(&foreign);
    }
    // A two-run update whose restart question is answered "No": a restart of the unit by other
    // means does not resume it.
    void ExpectNoToTheRestartPauses()
    {
        OfferFile(kTwoRunFile);
        m_Services.m_qAlertAnswers = {1, 2};
        m_pDialog->FileButton()->click();
        ASSERT_TRUE(WaitStill([this] { return Alerts() >= 2; }));
        EXPECT_EQ(LastAlert(), kNotComplete);
        Sim().Restart(0);
        ASSERT_TRUE(WaitRunning([this] { return !Ready(); }));
        ASSERT_TRUE(WaitRunning([this] { return Ready(); }));
        ASSERT_TRUE(RoundTrip(0));
        EXPECT_EQ(Commands(), (std::vector<std::string>{"&sprog,0", "&sprog,1#" + S3(0x16FFFF0),
                                                        "&sprog,1#" + S3(0x16FFFF8), "&sprog,2"}));
        EXPECT_EQ(Alerts(), 2u);
    }
    // Every firmware window that is open.
    int OpenWindows() const
    {
        int n = 0;
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (qobject_cast<FlashProg*>(pWidget) && pWidget->isVisible())
                ++n;
        return n;
    }
    size_t Alerts() const { return m_Services.m_vAlerts.size(); }
    QString LastAlert() const
    {
        return m_Services.m_vAlerts.empty() ? QString() : m_Services.m_vAlerts.back().text;
    }

    CManualMainLoop m_Loop;
    double m_dClockRate = 0.0;
    std::chrono::steady_clock::time_point m_LastTurn = std::chrono::steady_clock::now();
    QTemporaryDir m_Dir;
    CFirmwareServices m_Services;
    std::unique_ptr<CDeviceListCoreHost> m_pHost;
    std::unique_ptr<DeviceList> m_pList;
    QPointer<FlashProg> m_pDialog;
    std::vector<QString> m_vProgress;
};

}  // namespace

// One run of 130 records: start, one record per answer, end, then the restart question; "Yes"
// restarts the unit and closes the dialog.
TEST_F(FirmwareUpdate, OneRunProgramsEveryRecordThenOffersTheRestart)
{
    ASSERT_NO_FATAL_FAILURE(Start("KALO"));
    OfferFile("S00F000068656C6C6F202020202000003C\r\n;Type:TRI,Release:2.4.0.0\r\n" + Records(130) +
              "S70500000000FA\r\n");
    m_Services.m_qAlertAnswers = {1, 1};
    m_pDialog->FileButton()->click();
    ASSERT_GE(Alerts(), 1u);
    EXPECT_EQ(m_Services.m_vAlerts[0].title, QStringLiteral("Confirm firmware change"));
    EXPECT_TRUE(m_Services.m_vAlerts[0].text.contains(
        QStringLiteral("After firmware programming the unit will have firmware version: 2.4.0.0\n\n"
                       "Do not turn power off")));
    EXPECT_FALSE(m_pDialog->FileButton()->isEnabled());
    EXPECT_EQ(m_pDialog->FileNameTxt()->text(), QStringLiteral("Programming file:\nupdate.s19"));

    ASSERT_TRUE(WaitStill([this] { return Alerts() >= 2; }))
        << m_pDialog->ProgressTxt()->text().toStdString();
    EXPECT_EQ(m_Services.m_vAlerts[1].title, QStringLiteral("Restart unit"));
    EXPECT_EQ(LastAlert(), kComplete);
    ASSERT_TRUE(WaitStill([this] { return Sim().WaitForReceived(0, "&srestart", 0); }));
    std::vector<std::string> expected = {"&sprog,0"};
    for (const std::string& s : SprogLines(130))
        expected.push_back(s);
    expected.push_back("&sprog,2");
    expected.push_back("&srestart,1");
    EXPECT_EQ(Commands(), expected);
    EXPECT_EQ(m_vProgress,
              (std::vector<QString>{"0 of 130 records programmed", "64 of 130 records programmed",
                                    "128 of 130 records programmed", "130 of 130 records programmed"}));
    EXPECT_TRUE(m_pDialog.isNull() || !m_pDialog->isVisible()) << "\"Yes\" closes the dialog";
}

// A "TRI" unit in application mode at 2.0.9.0 with a 2.3.0.0 file: the records below the split
// address first, the restart question, and after "Unit ready" the rest.
TEST_F(FirmwareUpdate, TwoRunsResumeWhenTheRestartedUnitIsReady)
{
    ASSERT_NO_FATAL_FAILURE(Start("TRI", "2.0.9.0"));
    OfferFile(";Type:TRI,Release:2.3.0.0\n" + Records(3, 0x16FFFE0) + Records(2, 0x1700000));
    m_Services.m_qAlertAnswers = {1, 1, 2};
    m_pDialog->FileButton()->click();
    ASSERT_TRUE(WaitStill([this] { return Alerts() >= 2; }));
    const QString question = m_Services.m_vAlerts[0].text;
    EXPECT_FALSE(question.contains(kInstalled)) << question.toStdString();
    EXPECT_FALSE(question.contains(kOlder)) << question.toStdString();
    EXPECT_EQ(LastAlert(), kNotComplete);
    EXPECT_EQ(m_Services.m_vProgressAtAlert[1], kContinue);
    std::vector<std::string> run0 = {"&sprog,0"};
    for (const std::string& s : SprogLines(3, 0x16FFFE0))
        run0.push_back(s);
    run0.push_back("&sprog,2");
    run0.push_back("&srestart,1");
    ASSERT_TRUE(WaitStill([this] { return Sim().WaitForReceived(0, "&srestart", 0); }));
    EXPECT_EQ(Commands(), run0);

    // The unit restarts, the core reconnects it, and "Unit ready" resumes the update.
    ASSERT_TRUE(WaitRunning([this] { return Alerts() >= 3; }))
        << m_pDialog->ProgressTxt()->text().toStdString();
    EXPECT_EQ(LastAlert(), kComplete);
    std::vector<std::string> all = run0;
    all.push_back("&sprog,0");
    for (const std::string& s : SprogLines(2, 0x1700000))
        all.push_back(s);
    all.push_back("&sprog,2");
    EXPECT_EQ(Commands(), all);
    EXPECT_EQ(m_pDialog->ProgressTxt()->text(), QStringLiteral("5 of 5 records programmed"));
    EXPECT_TRUE(m_pDialog->FileButton()->isEnabled());
}

// "No" to the restart question leaves the update paused: a restart by other means does not
// resume it.
TEST_F(FirmwareUpdate, NoToTheRestartQuestionLeavesTheUpdatePaused)
{
    ASSERT_NO_FATAL_FAILURE(Start("TRI", "2.0.9.0"));
    ASSERT_NO_FATAL_FAILURE(ExpectNoToTheRestartPauses());
}

// A refused step ends the update: only the end follows, and even when the unit accepts the
// end the dialog reports the failure and never the completion.
TEST_F(FirmwareUpdate, RefusedStepFailsForGoodEvenWhenTheEndIsAccepted)
{
    ASSERT_NO_FATAL_FAILURE(Start("KALO"));
    const struct {
        const char* name;
        int times;
        int after;
        std::vector<std::string> commands;
    } cases[] = {
        {"TenthRecordRefused", 1, 10, {}},
        {"EverythingRefused", -1, 0, {"&sprog,0", "&sprog,2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Services.m_vAlerts.clear();
        Sim().ClearReceived(0);
        Sim().ClearRefusals(0);
        Sim().RefuseWord(0, "sprog", 5, c.times, c.after);
        if (!m_pDialog) {
            ASSERT_NO_FATAL_FAILURE(Open());
        }
        OfferFile(";Type:KALO,Release:2.4.0.0\n" + Records(20));
        m_Services.m_qAlertAnswers = {1};
        m_pDialog->FileButton()->click();
        ASSERT_TRUE(WaitStill([this] { return Alerts() >= 2; }));
        // Let any further answer arrive: nothing may follow.
        ASSERT_TRUE(WaitStill([this] { return !Commands().empty() && Commands().back() == "&sprog,2"; }));
        Settle();
        std::vector<std::string> expected = c.commands;
        if (expected.empty()) {
            expected.push_back("&sprog,0");
            for (const std::string& s : SprogLines(10))
                expected.push_back(s);  // the tenth is refused
            expected.push_back("&sprog,2");
        }
        EXPECT_EQ(Commands(), expected);
        // The confirmation, then the failure, and nothing else.
        ASSERT_EQ(m_Services.m_vAlerts.size(), 2u);
        EXPECT_EQ(m_Services.m_vAlerts[0].title, QStringLiteral("Confirm firmware change"));
        EXPECT_EQ(m_Services.m_vAlerts[1].text, kFailed);
        EXPECT_TRUE(m_pDialog->FileButton()->isEnabled()) << "the file is offered again";
        EXPECT_FALSE(m_pDialog->IsProgramming());
        delete m_pDialog.data();
    }
}

// A unit that stops answering after record 10: the sixth watch tick after its last answer gives
// up.
TEST_F(FirmwareUpdate, SilenceAfterRecordTenTimesOutAtTheSixthTick)
{
    ASSERT_NO_FATAL_FAILURE(Start("KALO"));
    ASSERT_NO_FATAL_FAILURE(ProgramUntilTheUnitHangs(30, 10));
    for (int tick = 1; tick <= 5; ++tick) {
        m_Loop.Advance(2.0);
        Settle();
        EXPECT_EQ(Alerts(), 1u) << "tick " << tick;
    }
    m_Loop.Advance(2.0);
    ASSERT_EQ(Alerts(), 2u);
    EXPECT_EQ(m_Services.m_vAlerts[1].title, QStringLiteral("Programming error"));
    EXPECT_EQ(LastAlert(), kTimedOut);
    EXPECT_TRUE(Sim().WaitForReceived(0, "&sprog,2", 5000)) << "the end goes out";
    // Tick by tick, the unit answering in between: a jump would find it not responding.
    for (int tick = 0; tick < 15; ++tick) {
        m_Loop.Advance(2.0);
        Settle();
    }
    EXPECT_EQ(Alerts(), 2u) << "one time-out only";
}

// The device leaves the inventory while the unit hangs: the time-out still comes, and nothing
// reaches the removed device's unit.
TEST_F(FirmwareUpdate, RemovedDeviceIsNeverTouched)
{
    ASSERT_NO_FATAL_FAILURE(Start("KALO"));
    ASSERT_NO_FATAL_FAILURE(ProgramUntilTheUnitHangs(10, 2));
    ASSERT_EQ(Invent()->RemoveDevice(DeviceOf(0)), VL_OK);
    for (int tick = 0; tick < 6; ++tick)
        m_Loop.Advance(2.0);
    ASSERT_EQ(Alerts(), 2u);
    EXPECT_EQ(LastAlert(), kTimedOut);
    EXPECT_EQ(Commands().size(), 4u);
    m_pDialog->UpdateStatus(VL_STATUS_READY);
    EXPECT_EQ(Commands().size(), 4u);
}

// What the confirmation says, or why there is none, by file and unit (a "KALO" at 2.3.1.5).
TEST_F(FirmwareUpdate, ConfirmationTextsByFileAndUnit)
{
    ASSERT_NO_FATAL_FAILURE(Start("KALO", "2.3.1.5"));
    const QString kUnitLine = QStringLiteral("Unit: Booth, serial number FW0001\n");
    const struct {
        const char* name;
        std::string file;
        QString title;
        QStringList has;
        QStringList hasNot;
    } cases[] = {
        {"OtherFamily",
         ";Type:SABA,Release:1.0.7.1\n" + Records(2),
         "Invalid flash file",
         {"The flash file is not valid for this unit."},
         {}},
        {"NoHeader",
         Records(2),
         "Confirm firmware change",
         {kNoVerify, kUnitLine + "Installed firmware: 2.3.1.5\nFirmware in the file: unknown\n\n"},
         {kInstalled, kOlder}},
        {"SameRelease",
         ";Type:KALO,Release:2.3.1.5\n" + Records(2),
         "Confirm firmware change",
         {"firmware version: 2.3.1.5\n\n" + kInstalled,
          kUnitLine + "Installed firmware: 2.3.1.5\nFirmware in the file: 2.3.1.5\n\n"},
         {kOlder}},
        {"OlderRelease",
         ";Type:TRI,Release:2.2.0.0\n" + Records(2),
         "Confirm firmware change",
         {"firmware version: 2.2.0.0\n\n" + kOlder,
          "Installed firmware: 2.3.1.5\nFirmware in the file: 2.2.0.0"},
         {kInstalled}},
        {"NewerRelease",
         ";Type:TRI,Release:2.4\n" + Records(2),
         "Confirm firmware change",
         {"firmware version: 2.4\n\nDo not turn",
          "You are about to change the firmware of the unit.\n\n" + kUnitLine +
              "Installed firmware: 2.3.1.5\nFirmware in the file: 2.4\n\nThis may reset"},
         {kInstalled, kOlder, kNoVerify}},
        {"LowerCaseType", ";Type:kalo,Release:2.4.0.0\n" + Records(2), "Invalid flash file", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Services.m_vAlerts.clear();
        OfferFile(c.file);
        m_Services.m_qAlertAnswers = {2};  // "No" to the confirmation
        m_pDialog->FileButton()->click();
        ASSERT_EQ(Alerts(), 1u);
        EXPECT_EQ(m_Services.m_vAlerts[0].title, c.title);
        for (const QString& s : c.has)
            EXPECT_TRUE(m_Services.m_vAlerts[0].text.contains(s))
                << m_Services.m_vAlerts[0].text.toStdString();
        for (const QString& s : c.hasNot)
            EXPECT_FALSE(m_Services.m_vAlerts[0].text.contains(s)) << s.toStdString();
        EXPECT_TRUE(m_pDialog->FileButton()->isEnabled());
    }
    // A cancelled panel changes nothing; an empty file cannot be read.
    m_Services.m_vAlerts.clear();
    m_pDialog->FileButton()->click();
    EXPECT_EQ(Alerts(), 0u);
    OfferFile("");
    m_pDialog->FileButton()->click();
    ASSERT_EQ(Alerts(), 1u);
    EXPECT_EQ(m_Services.m_vAlerts[0].title, QStringLiteral("Unable to read the file."));
    Settle();
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(m_Services.m_vPanels[0].caption, QStringLiteral("Select a firmware file"));
    EXPECT_EQ(m_Services.m_vPanels[0].filter,
              QStringLiteral("S-record files (*.s19 *.s28 *.s37 *.srec *.mot);;All files (*)"));
}

// The dialog mid-programming, for people to look at: the bar stands at 64 of 130 records.
TEST_F(FirmwareUpdate, ScreenshotMidProgramming)
{
    ASSERT_NO_FATAL_FAILURE(Start("KALO"));
    ASSERT_NO_FATAL_FAILURE(ProgramUntilTheUnitHangs(130, 64, "kalo-2.4.0.0.s19"));
    EXPECT_EQ(m_pDialog->ProgressTxt()->text(), QStringLiteral("64 of 130 records programmed"));
    EXPECT_EQ(m_pDialog->ProgInd()->value(), 49);
    m_pDialog->resize(m_pDialog->sizeHint());
    const QImage shot = m_pDialog->grab().toImage();
    QDir().mkpath(QStringLiteral(VELMAR_SCREENSHOT_DIR));
    ASSERT_TRUE(shot.save(QStringLiteral(VELMAR_SCREENSHOT_DIR "/firmware_update.png")));
    // The bar is filled up to about half its width: left of the middle differs from right of it.
    const QProgressBar* pBar = m_pDialog->ProgInd();
    const QPoint origin = pBar->mapTo(m_pDialog, QPoint(0, 0));
    const int y = origin.y() + pBar->height() / 2;
    const qreal dpr = shot.devicePixelRatio();
    const QColor filled = shot.pixelColor(int((origin.x() + pBar->width() * 0.25) * dpr), int(y * dpr));
    const QColor empty = shot.pixelColor(int((origin.x() + pBar->width() * 0.75) * dpr), int(y * dpr));
    EXPECT_NE(filled, empty);
    EXPECT_TRUE(m_pDialog->ProgressTxt()->width() >=
                m_pDialog->ProgressTxt()->fontMetrics().horizontalAdvance(m_pDialog->ProgressTxt()->text()));
}

// "Firmware Update…" on a unit whose window is open brings that window forward; the window
// takes no notice of programming answers to an update it did not start.
TEST_F(FirmwareUpdate, OneWindowPerUnitHearsOnlyItsOwnUpdate)
{
    ASSERT_NO_FATAL_FAILURE(Start("KALO"));
    FlashProg* pFirst = m_pDialog;
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(m_pDialog.data(), pFirst);
    EXPECT_EQ(OpenWindows(), 1);

    // Answers to a start, a record and an end that this window never sent.
    for (const char* pcAnswer : {":sprog,0,0\r", ":sprog,0,1\r", ":sprog,0,2\r", ":sprog,5,2\r"})
        Sim().SendRaw(0, pcAnswer);
    Settle();
    EXPECT_EQ(Alerts(), 0u) << LastAlert().toStdString();
    EXPECT_TRUE(Commands().empty());

    // Its own update still runs to the end.
    OfferFile(";Type:KALO,Release:2.4.0.0\n" + Records(3));
    m_Services.m_qAlertAnswers = {1, 2};
    m_pDialog->FileButton()->click();
    ASSERT_TRUE(WaitStill([this] { return Alerts() >= 2; }));
    EXPECT_EQ(LastAlert(), kComplete);
}

// Another party holds the unit's programming listener: the window says so and programs nothing.
TEST_F(FirmwareUpdate, RefusedListenerIsAnErrorAndNothingIsProgrammed)
{
    ASSERT_NO_FATAL_FAILURE(Start("KALO"));
    delete m_pDialog.data();
    CForeignListener foreign;
    ASSERT_NE(UnitGui(), nullptr);
    ASSERT_EQ(UnitGui()->SetFlProgCallback(&foreign), 1u);
    ASSERT_NO_FATAL_FAILURE(Open());
    ExpectTheWindowLeavesTheListenerAlone(foreign);
}

// Minimising and restoring the window mid-update changes nothing: every record goes out and the
// update completes.
TEST_F(FirmwareUpdate, MinimisedWindowGoesOnProgramming)
{
    ASSERT_NO_FATAL_FAILURE(Start("KALO"));
    OfferFile(";Type:KALO,Release:2.4.0.0\n" + Records(20));
    m_Services.m_qAlertAnswers = {1, 2};
    m_pDialog->FileButton()->click();
    m_pDialog->showMinimized();
    ASSERT_TRUE(WaitStill([this] { return Commands().size() >= 5; }));
    m_pDialog->showNormal();
    ASSERT_TRUE(WaitStill([this] { return Alerts() >= 2; })) << Commands().size() << " commands";
    EXPECT_EQ(LastAlert(), kComplete);
    EXPECT_EQ(Commands().size(), 22u);
    EXPECT_EQ(m_pDialog->ProgressTxt()->text(), QStringLiteral("20 of 20 records programmed"));
}

// The second run starts when the restarted unit is ready, also after the device list was closed.
TEST_F(FirmwareUpdate, TwoRunsResumeWithTheDeviceListClosed)
{
    ASSERT_NO_FATAL_FAILURE(Start("TRI", "2.0.9.0"));
    m_pList->show();
    m_pList->close();
    ASSERT_FALSE(m_pList->IsLoaded());
    ASSERT_TRUE(m_pDialog);
    OfferFile(";Type:TRI,Release:2.3.0.0\n" + Records(3, 0x16FFFE0) + Records(2, 0x1700000));
    m_Services.m_qAlertAnswers = {1, 1, 2};
    m_pDialog->FileButton()->click();
    ASSERT_TRUE(WaitStill([this] { return Alerts() >= 2; }));
    EXPECT_EQ(LastAlert(), kNotComplete);
    ASSERT_TRUE(WaitRunning([this] { return Alerts() >= 3; }))
        << m_pDialog->ProgressTxt()->text().toStdString();
    EXPECT_EQ(LastAlert(), kComplete);
    EXPECT_EQ(m_pDialog->ProgressTxt()->text(), QStringLiteral("5 of 5 records programmed"));
    EXPECT_EQ(Sim().GetProgrammedLines(0), 2u);
}

// A record longer than the unit's programming command carries is refused when the file is
// chosen, with the limit named; nothing goes to the unit.
TEST_F(FirmwareUpdate, OverlongRecordIsRefusedWhenTheFileIsChosen)
{
    ASSERT_NO_FATAL_FAILURE(Start("KALO"));
    // A valid S3 record of 255 bytes: 4 + 2 + 2 * 255 = 516 characters.
    std::string longRecord = "S3FF00020000";
    longRecord += std::string(2 * 251, 'A');
    longRecord += "00";
    ASSERT_EQ(longRecord.size(), 516u);
    OfferFile(";Type:KALO,Release:2.4.0.0\n" + Records(3) + longRecord + "\n" + Records(2, 0x20000));
    m_Services.m_qAlertAnswers = {1, 1};
    m_pDialog->FileButton()->click();
    Settle();
    ASSERT_EQ(Alerts(), 1u);
    EXPECT_EQ(m_Services.m_vAlerts[0].title, QStringLiteral("Invalid flash file"));
    EXPECT_TRUE(m_Services.m_vAlerts[0].text.contains(QStringLiteral("516"))) << LastAlert().toStdString();
    EXPECT_TRUE(m_Services.m_vAlerts[0].text.contains(QStringLiteral("365"))) << LastAlert().toStdString();
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(m_pDialog->FileButton()->isEnabled());
    // A file of records the unit takes (365 characters at most) still goes out whole.
    const std::string longest = "S3B400030000" + std::string(2 * 175, 'B') + "00";
    ASSERT_EQ(longest.size(), 364u);
    OfferFile(";Type:KALO,Release:2.4.0.0\n" + longest + "\n" + Records(1, 0x30010));
    m_pDialog->FileButton()->click();
    ASSERT_TRUE(WaitStill([this] { return Alerts() >= 3; }));
    EXPECT_EQ(LastAlert(), kComplete);
    EXPECT_EQ(Sim().GetProgrammedLines(0), 2u);
}

// "Cancel" while the unit is being programmed asks first; "No" goes on, "Yes" ends the update
// at the unit and closes the window.
TEST_F(FirmwareUpdate, CancelDuringProgrammingAsksAndEndsTheUpdateAtTheUnit)
{
    ASSERT_NO_FATAL_FAILURE(Start("KALO"));
    ASSERT_NO_FATAL_FAILURE(ProgramUntilTheUnitHangs(30, 10));
    m_Services.m_qAlertAnswers = {2};
    m_pDialog->CancelButton()->click();
    ASSERT_EQ(Alerts(), 2u);
    EXPECT_EQ(m_Services.m_vAlerts[1].title, kCancelTitle);
    EXPECT_TRUE(LastAlert().startsWith(QStringLiteral("The unit Booth (FW0001) is being programmed")))
        << LastAlert().toStdString();
    EXPECT_TRUE(m_pDialog && m_pDialog->isVisible());
    EXPECT_TRUE(m_pDialog->IsProgramming());
    Settle();
    EXPECT_EQ(Commands().size(), 12u) << "nothing sent on \"No\"";

    m_Services.m_qAlertAnswers = {1};
    m_pDialog->CancelButton()->click();
    ASSERT_EQ(Alerts(), 3u);
    EXPECT_TRUE(m_pDialog.isNull() || !m_pDialog->isVisible());
    ASSERT_TRUE(Sim().WaitForReceived(0, "&sprog,2", 5000));
    EXPECT_EQ(Commands().back(), "&sprog,2");
    // No time-out follows for an update that was cancelled.
    for (int tick = 0; tick < 8; ++tick) {
        m_Loop.Advance(2.0);
        Settle();
    }
    EXPECT_EQ(Alerts(), 3u);

    // Idle, the window closes at once.
    ASSERT_TRUE(WaitStill([this] { return Ready(); }));
    ASSERT_NO_FATAL_FAILURE(Open());
    m_pDialog->CancelButton()->click();
    EXPECT_EQ(Alerts(), 3u);
    EXPECT_TRUE(m_pDialog.isNull() || !m_pDialog->isVisible());
}

// The cancel question names the unit as the window's title does. Once an update is complete
// nothing is left to cancel: the window's button reads "Close" until the next update starts.
TEST_F(FirmwareUpdate, CancelQuestionNamesTheUnitAndACompleteUpdateOffersClose)
{
    ASSERT_NO_FATAL_FAILURE(Start("KALO"));
    EXPECT_EQ(m_pDialog->CancelButton()->text(), QStringLiteral("Cancel"));
    OfferFile(";Type:KALO,Release:2.4.0.0\n" + Records(3));
    m_Services.m_qAlertAnswers = {1, 2};  // go ahead; no restart
    m_pDialog->FileButton()->click();
    ASSERT_TRUE(WaitStill([this] { return Alerts() >= 2; }));
    ASSERT_EQ(LastAlert(), kComplete);
    EXPECT_EQ(m_pDialog->CancelButton()->text(), QStringLiteral("Close"));

    Sim().ClearReceived(0);
    ASSERT_NO_FATAL_FAILURE(ProgramUntilTheUnitHangs(30, 10, "next.s19"));
    EXPECT_EQ(m_pDialog->CancelButton()->text(), QStringLiteral("Cancel"));
    m_Services.m_qAlertAnswers = {2};
    m_pDialog->CancelButton()->click();
    ASSERT_EQ(m_Services.m_vAlerts.back().title, kCancelTitle);
    const QString title = m_pDialog->windowTitle();
    const QString unit = title.mid(title.indexOf(QChar(0x2013)) + 2);
    ASSERT_EQ(unit, QStringLiteral("Booth (FW0001)")) << title.toStdString();
    EXPECT_EQ(LastAlert(), QStringLiteral("The unit Booth (FW0001) is being programmed. If the update is "
                                          "cancelled now, the unit is left with incomplete firmware.\n\n"
                                          "Do you want to cancel the firmware update?"));
}

// After a time-out the window shows the failure, clears the progress of the update that failed
// and offers the file again; the next try runs to the end in the same window.
TEST_F(FirmwareUpdate, AfterATimeOutTheWindowClearsTheProgressAndCanRetry)
{
    ASSERT_NO_FATAL_FAILURE(Start("KALO"));
    ASSERT_NO_FATAL_FAILURE(ProgramUntilTheUnitHangs(200, 70));
    ASSERT_EQ(m_pDialog->ProgressTxt()->text(), QStringLiteral("64 of 200 records programmed"));
    // Tick by tick, the unit answering in between: a jump would find it not responding, and the
    // end could not go out.
    for (int tick = 0; tick < 6; ++tick) {
        m_Loop.Advance(2.0);
        Settle();
    }
    ASSERT_EQ(LastAlert(), kTimedOut);
    EXPECT_TRUE(m_pDialog->FileNameTxt()->text().startsWith(QStringLiteral("Programming timed out.")))
        << m_pDialog->FileNameTxt()->text().toStdString();
    EXPECT_EQ(m_pDialog->ProgressTxt()->text(), QString());
    EXPECT_EQ(m_pDialog->ProgInd()->value(), m_pDialog->ProgInd()->minimum() - 1) << "the bar is empty";
    ASSERT_TRUE(m_pDialog->FileButton()->isEnabled());

    ASSERT_TRUE(WaitStill([this] { return !Commands().empty() && Commands().back() == "&sprog,2"; }));
    Sim().ClearRefusals(0);
    Sim().ClearReceived(0);
    OfferFile(";Type:KALO,Release:2.4.0.0\n" + Records(20), "again.s19");
    m_Services.m_qAlertAnswers = {1, 2};
    m_pDialog->FileButton()->click();
    ASSERT_TRUE(WaitStill([this] { return LastAlert() == kComplete; }));
    EXPECT_EQ(m_pDialog->ProgressTxt()->text(), QStringLiteral("20 of 20 records programmed"));
    EXPECT_EQ(Sim().GetProgrammedLines(0), 20u);
}

// While "Cancel firmware update" is open no record goes out, though the unit has answered the last
// one; "No" goes on from where it stopped and the update completes.
TEST_F(FirmwareUpdate, CancelQuestionHoldsTheUpdateAndNoGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(Start("KALO"));
    IGuiParams* pGui = UnitGui();
    ASSERT_TRUE(pGui);
    IVlParams* pParams = dynamic_cast<IVlParams*>(pGui);
    ASSERT_TRUE(pParams);
    uint32_t nName = 0;
    ASSERT_EQ(pParams->GetParamIndex(kPidUnitName, 0, &nName), PR_DONE);
    auto appName = [&] {
        float v = 0.0f;
        std::wstring text;
        pParams->GetParam(nName, &v, &text);
        return text;
    };
    size_t nAtQuestion = 0, nAfterAnswer = 0;
    m_Services.m_sPumpTitle = kCancelTitle;
    m_Services.m_fnWhileOpen = [&] {
        ASSERT_TRUE(RoundTrip(0));
        nAtQuestion = Commands().size();
        // The unit's answer to the last record comes before this report.
        Sim().SetName(0, "Held", true);
        ASSERT_TRUE(WaitStill([&] { return appName() == L"Held"; }));
        ASSERT_TRUE(RoundTrip(0));
        nAfterAnswer = Commands().size();
    };

    OfferFile(";Type:KALO,Release:2.4.0.0\n" + Records(400));
    m_Services.m_qAlertAnswers = {1, 2, 2};  // go ahead; do not cancel; no restart
    m_pDialog->FileButton()->click();
    ASSERT_TRUE(WaitStill([this] { return Commands().size() >= 30; }));
    m_pDialog->CancelButton()->click();
    ASSERT_GE(nAtQuestion, 30u);
    EXPECT_EQ(nAfterAnswer, nAtQuestion) << "records went out while the question was open";
    EXPECT_TRUE(m_pDialog->IsProgramming());
    m_Services.m_fnWhileOpen = nullptr;
    ASSERT_TRUE(WaitStill([this] { return Alerts() >= 3; })) << Commands().size();
    EXPECT_EQ(m_Services.m_vAlerts[2].title, QStringLiteral("Restart unit"));
    EXPECT_EQ(Sim().GetProgrammedLines(0), 400u);
    EXPECT_EQ(Commands().size(), 402u);
}

// Each update in a window starts afresh: after a two-run update that restarted the unit, "No" to
// the next update's restart question leaves it paused even when the unit restarts by other
// means. The window and its questions name the unit.
TEST_F(FirmwareUpdate, EachUpdateStartsAfreshAndTheWindowNamesItsUnit)
{
    ASSERT_NO_FATAL_FAILURE(Start("TRI", "2.0.9.0"));
    EXPECT_EQ(m_pDialog->windowTitle(), QStringLiteral("Firmware Update \u2013 Booth (FW0001)"));
    OfferFile(kTwoRunFile);
    m_Services.m_qAlertAnswers = {1, 1, 2};
    m_pDialog->FileButton()->click();
    ASSERT_TRUE(WaitRunning([this] { return Alerts() >= 3; }));
    ASSERT_EQ(LastAlert(), kComplete);
    ASSERT_TRUE(WaitRunning([this] { return Ready(); }));

    Sim().ClearReceived(0);
    m_Services.m_vAlerts.clear();
    ASSERT_NO_FATAL_FAILURE(ExpectNoToTheRestartPauses());
}

// The unit is reconnected while an update waits for its answer, and its new object comes where
// the old one was: the update times out, and the next try in the same window registers with the
// new object, whose answers reach the window.
TEST_F(FirmwareUpdate, AfterAReconnectTheNextTryReachesTheNewUnitObject)
{
    ASSERT_NO_FATAL_FAILURE(Start("KALO"));
    ASSERT_NO_FATAL_FAILURE(ProgramUntilTheUnitHangs(30, 10));
    ASSERT_NO_FATAL_FAILURE(ReconnectOntoTheSameAddress());
    ASSERT_TRUE(WaitRunning([this] { return Alerts() >= 2; }));
    ASSERT_EQ(LastAlert(), kTimedOut);
    ASSERT_TRUE(m_pDialog->FileButton()->isEnabled());

    Sim().ClearRefusals(0);
    Sim().ClearReceived(0);
    OfferFile(";Type:KALO,Release:2.4.0.0\n" + Records(20), "again.s19");
    m_Services.m_qAlertAnswers = {1, 2};
    m_pDialog->FileButton()->click();
    ASSERT_TRUE(WaitRunning([this] { return Alerts() >= 4; })) << Commands().size() << " commands";
    EXPECT_EQ(LastAlert(), kComplete);
    EXPECT_EQ(Sim().GetProgrammedLines(0), 20u);
}

// After a reconnect another party holds the listener place of the unit's new object, which came
// where the old one was: the window, which registered with the old object, neither takes that
// listener for its own nor releases it when it closes.
TEST_F(FirmwareUpdate, AfterAReconnectAnotherListenerOnTheUnitIsLeftAlone)
{
    ASSERT_NO_FATAL_FAILURE(Start("KALO"));
    ASSERT_NO_FATAL_FAILURE(ReconnectOntoTheSameAddress());
    CForeignListener foreign;
    ASSERT_EQ(UnitGui()->SetFlProgCallback(&foreign), 1u);
    ExpectTheWindowLeavesTheListenerAlone(foreign);
}
