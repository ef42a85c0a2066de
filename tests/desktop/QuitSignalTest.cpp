// A quit that comes while a modal loop runs: the real program under the offscreen platform, with
// its own alerts and menus, walked there by a stand-in user (the QuitDriver plugin), and a real
// signal to the process (or the session's quit request). The program must end with 0 and keep
// what the session set in Velmar.conf, which only the teardown writes; once a quit is under way,
// a second signal must end the program even when the quit is stuck. A profile that cannot be
// saved must never hold the quit up.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>

#include "tests/support/WaitUntil.h"

namespace {

constexpr std::chrono::milliseconds kBound(60000);

// A profile cut off in its first group: the loader refuses it.
const QByteArray kTruncatedProfile(
    "program_name=Velmar\nprogram_ver=5.8.1.6\nfile_ver=1.2\n"
    "profile_type=mon_proc,1\ngroup_desc=7,2,");
// No main unit, and a line of a newer version: what could be read is loaded, the profile stays
// edited and cannot be saved, and "File Load Error" says so.
const QByteArray kUnsavableProfile("file_ver=2.0\ngroup_desc=7,2,32,0,0,0,0,0\ngroup_name=Main\n");
const QString kCannotSave = QStringLiteral("The profile has no connected main unit, so it cannot be saved.");

struct SWalk {
    const char* pcName;     // VELMAR_DRIVE
    const char* pcReached;  // the driver's line once it is there
    const char* pcLineage;  // the nearest parents of the dialog or menu, as the driver names them
    bool bUnit;             // with an emulated modular unit, listed as a device of the last session
};

const SWalk kImportAlert{"import-alert", "alert", "ImpProf<MonCntlConf", false};
const SWalk kPresetsMenu{"presets-menu", "menu", "RoutingPresets", true};
// The program's alerts have no parent in the routing-preset editor: one shown while it is open.
const SWalk kPresetsAlert{"presets-alert", "alert", "MainWindow", true};

const char* const kUnitSerial = "7301";

class QuitDuringModalLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        for (const char* pcSub : {"run", "config/Velmar", "docs"})
            ASSERT_TRUE(QDir(m_Dir.path()).mkpath(QLatin1String(pcSub)));
        ::chmod(QFile::encodeName(Path("run")).constData(), 0700);
        m_Env = QProcessEnvironment::systemEnvironment();
        m_Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("run"));
        m_Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
        m_Env.insert(QStringLiteral("HOME"), Path("docs"));
        m_Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_Env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(VELMAR_TEST_PLUGINS));
        m_Env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("velmarquitdriver"));
        m_Env.insert(QStringLiteral("VELMAR_DRIVE_LOG"), Path("drive.log"));
        m_Env.insert(QStringLiteral("VELMAR_DRIVE_FILE"), Path("docs/cut.vlprof"));
        QFile profile(Path("docs/cut.vlprof"));
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
        profile.write(kTruncatedProfile);
    }
    void TearDown() override
    {
        for (QProcess* pProcess : {&m_App, &m_Unit})
            Stop(*pProcess);
    }
    static void Stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        process.waitForFinished(10000);
    }

    QString Path(const char* pcName) const { return m_Dir.filePath(QLatin1String(pcName)); }

    // The unit plays a modular type on a loopback address, which hears the program's discovery.
    void StartUnit()
    {
        m_Unit.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_Unit.setStandardOutputFile(Path("unit.log"));
        m_Unit.start(QStringLiteral(VELMAR_UNITSIM),
                     {QStringLiteral("--type"), QStringLiteral("VOLHUB"), QStringLiteral("--address"),
                      QStringLiteral("127.0.0.61"), QStringLiteral("--serial"), QLatin1String(kUnitSerial),
                      QStringLiteral("--name"), QStringLiteral("Hub")});
        ASSERT_TRUE(m_Unit.waitForStarted(10000));
        QFile conf(Path("config/Velmar/Velmar.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        // Known by its serial number only; the session learns its address.
        conf.write(QByteArray("[General]\nDevices=, ") + kUnitSerial + "\n");
    }

    void Start(const char* pcWalk, const QStringList& extra = {}, const QStringList& args = {})
    {
        QProcessEnvironment env = m_Env;
        env.insert(QStringLiteral("VELMAR_DRIVE"), QLatin1String(pcWalk));
        for (const QString& entry : extra)
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        m_App.setProcessEnvironment(env);
        m_App.setProcessChannelMode(QProcess::ForwardedChannels);
        m_App.start(QStringLiteral(VELMAR_PROGRAM), args);
        ASSERT_TRUE(m_App.waitForStarted(10000));
    }

    QStringList Marks() const
    {
        QFile file(Path("drive.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Waits until the driver wrote a line that starts with the word, or found the program
    // elsewhere ("stuck ..."), or the program ended.
    QString WaitForMark(const char* pcWord) const
    {
        QString found;
        const auto reached = [&] {
            for (const QString& line : Marks())
                if (line.section(QLatin1Char(' '), 0, 0) == QLatin1String(pcWord) ||
                    line.startsWith(QLatin1String("stuck ")))
                    found = line;
            return !found.isEmpty();
        };
        WaitUntil([&] { return reached() || m_App.state() != QProcess::Running; }, kBound);
        reached();
        return found;
    }

    void Signal(int nSignal) { ASSERT_EQ(::kill(static_cast<pid_t>(m_App.processId()), nSignal), 0); }

    QSettings Stored() const { return QSettings(Path("config/Velmar/Velmar.conf"), QSettings::IniFormat); }

    // What only the teardown writes: the view states and the main window's frame; once the start
    // has finished, also the EuCon choice, the MIDI choices and the ports.
    void ExpectSessionStored(bool bStarted = true) const
    {
        const QSettings store(Path("config/Velmar/Velmar.conf"), QSettings::IniFormat);
        QStringList keys{QStringLiteral("AdViewState"),          QStringLiteral("DaViewState"),
                         QStringLiteral("MatViewState"),         QStringLiteral("GenViewState"),
                         QStringLiteral("MonViewState"),         QStringLiteral("RoutPreViewState"),
                         QStringLiteral("NSWindow Frame Velmar")};
        if (bStarted)
            keys << QStringLiteral("EuCon") << QStringLiteral("MidiInID") << QStringLiteral("MidiOutID")
                 << QStringLiteral("MidiMode") << QStringLiteral("Ports");
        for (const QString& key : keys)
            EXPECT_TRUE(store.contains(key)) << key.toStdString();
        if (bStarted)
            EXPECT_EQ(store.value(QStringLiteral("EuCon")).toString(), QStringLiteral("false"));
    }

    QTemporaryDir m_Dir;
    QProcessEnvironment m_Env;
    QProcess m_App;
    QProcess m_Unit;
};

// The program ended with 0 within the bound.
::testing::AssertionResult EndedCleanly(QProcess& app)
{
    WaitUntil([&] { return app.state() == QProcess::NotRunning; }, kBound);
    if (app.state() != QProcess::NotRunning)
        return ::testing::AssertionFailure() << "still running";
    if (app.exitStatus() != QProcess::NormalExit)
        return ::testing::AssertionFailure() << "crashed (signal or abort)";
    if (app.exitCode() != 0)
        return ::testing::AssertionFailure() << "exit code " << app.exitCode();
    return ::testing::AssertionSuccess();
}

}  // namespace

// SIGTERM, SIGINT and the session's quit request while the profile editor's import shows its
// alert, or while the routing-preset editor's context menu is open: the dialog's loop ends, the
// teardown runs from the outer loop, and the session is stored.
TEST_F(QuitDuringModalLoop, EndsTheLoopThenQuitsCleanlyAndStoresTheSession)
{
    struct SCase {
        const SWalk* pWalk;
        int nSignal;  // 0: the session ends
    };
    const SCase cases[] = {
        {&kImportAlert, SIGTERM}, {&kImportAlert, SIGINT},  {&kImportAlert, 0},
        {&kPresetsMenu, SIGTERM}, {&kPresetsAlert, SIGINT},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.pWalk->pcName) + " " + (c.nSignal ? strsignal(c.nSignal) : "session end"));
        QFile::remove(Path("drive.log"));
        QFile::remove(Path("config/Velmar/Velmar.conf"));
        if (c.pWalk->bUnit) {
            ASSERT_NO_FATAL_FAILURE(StartUnit());
        }
        ASSERT_NO_FATAL_FAILURE(
            Start(c.pWalk->pcName,
                  c.nSignal ? QStringList{} : QStringList{QStringLiteral("VELMAR_DRIVE_END=session")}));
        const QString reached = WaitForMark(c.pWalk->pcReached);
        ASSERT_FALSE(reached.isEmpty())
            << "the driver never got there: " << Marks().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(reached.section(QLatin1Char(' '), 1).startsWith(QLatin1String(c.pWalk->pcLineage)))
            << reached.toStdString();
        if (c.nSignal) {
            ASSERT_NO_FATAL_FAILURE(Signal(c.nSignal));
        }
        EXPECT_TRUE(EndedCleanly(m_App));
        ExpectSessionStored();
        if (c.pWalk->bUnit) {
            const QStringList devices = Stored().value(QStringLiteral("Devices")).toStringList();
            EXPECT_EQ(devices, (QStringList{QStringLiteral("127.0.0.61"), QLatin1String(kUnitSerial)}))
                << devices.join(QLatin1Char(',')).toStdString();
            m_Unit.kill();
            m_Unit.waitForFinished(10000);
        }
    }
}

// Once a quit is under way, a further signal ends the program at once, also while the quit is
// stuck where no event loop runs (the driver holds the teardown): after a signal's quit from the
// main loop and from an alert's loop, after the menu's quit (Ctrl+Q) and after the session's.
TEST_F(QuitDuringModalLoop, SecondSignalEndsAStuckQuit)
{
    struct SCase {
        const char* pcName;
        const char* pcWalk;
        QStringList extra;      // more of the driver's environment
        const char* pcReached;  // the driver's line before the first signal
        int nFirst;             // 0: the walk asked for the quit
        int nSecond;
    };
    const QString session = QStringLiteral("VELMAR_DRIVE_END=session");
    const SCase cases[] = {
        {"signal, main loop", "idle", {}, "ready", SIGTERM, SIGINT},
        {"signal, alert", "import-alert", {}, "alert", SIGTERM, SIGTERM},
        {"menu", "steps", {QStringLiteral("VELMAR_DRIVE_STEPS=window|key:Ctrl+Q")}, nullptr, 0, SIGTERM},
        {"session end", "idle", {session}, nullptr, 0, SIGINT},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.pcName) + ", then " + strsignal(c.nSecond));
        QFile::remove(Path("drive.log"));
        ASSERT_NO_FATAL_FAILURE(
            Start(c.pcWalk, QStringList{QStringLiteral("VELMAR_DRIVE_HOLD=1")} + c.extra));
        if (c.nFirst) {
            ASSERT_FALSE(WaitForMark(c.pcReached).isEmpty()) << Marks().join(QLatin1Char('|')).toStdString();
            ASSERT_NO_FATAL_FAILURE(Signal(c.nFirst));
        }
        ASSERT_FALSE(WaitForMark("held").isEmpty())
            << "the quit never reached its teardown: " << Marks().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(m_App.state(), QProcess::Running);
        ASSERT_NO_FATAL_FAILURE(Signal(c.nSecond));
        WaitUntil([&] { return m_App.state() == QProcess::NotRunning; }, kBound);
        EXPECT_EQ(m_App.state(), QProcess::NotRunning) << "the second signal did not end the program";
        // Ended by the signal, as without a handler.
        EXPECT_EQ(m_App.exitStatus(), QProcess::CrashExit);
        Stop(m_App);
    }
}

// The program started with a profile that names no main unit and fails a line: "File Load Error"
// comes while it starts, before the event loop runs, and the profile stays edited but cannot be
// saved. A signal during that alert quits cleanly. A quit by Ctrl+Q says why the profile cannot be
// saved, by either save policy, and lets the user stay or quit without saving; a signal while it
// asks quits cleanly.
TEST_F(QuitDuringModalLoop, ProfileThatCannotBeSavedNeverHoldsTheQuitUp)
{
    const QString loadError = QStringLiteral("alert:File Load Error");
    const QString cannotSave = QStringLiteral("alert:") + kCannotSave;
    const QString quitKey = QStringLiteral("key:Ctrl+Q");
    struct SCase {
        const char* pcName;
        int nSaveProfile;  // the stored policy: 0 ask before saving, 1 always save
        QStringList steps;
        int nSignal;  // sent once the steps are done; 0: the steps end the program
    };
    const SCase cases[] = {
        {"start-up alert", 0, {loadError}, SIGTERM},
        {"always save: stay, then quit without saving",
         1,
         {loadError, QStringLiteral("press:OK"), quitKey, cannotSave, QStringLiteral("press:Cancel"),
          QStringLiteral("back"), quitKey, cannotSave, QStringLiteral("press:Don't Save")},
         0},
        {"ask: signal while it asks",
         0,
         {loadError, QStringLiteral("press:OK"), quitKey, cannotSave},
         SIGINT},
    };
    QFile profile(Path("docs/unsaved.vlprof"));
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    profile.write(kUnsavableProfile);
    profile.close();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pcName);
        QFile::remove(Path("drive.log"));
        // Before the start has finished, the EuCon switch and the devices are kept as stored.
        const bool bStarted = c.steps.size() > 1;
        QFile conf(Path("config/Velmar/Velmar.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        conf.write("[General]\nSaveProfile=" + QByteArray::number(c.nSaveProfile) + "\n" +
                   (bStarted ? QByteArray() : QByteArray("EuCon=true\nDevices=10.0.0.9, 7301\n")));
        conf.close();
        ASSERT_NO_FATAL_FAILURE(
            Start("steps", {QStringLiteral("VELMAR_DRIVE_STEPS=") + c.steps.join(QLatin1Char('|'))},
                  {Path("docs/unsaved.vlprof")}));
        const QString reached = WaitForMark("done");
        ASSERT_FALSE(reached.startsWith(QLatin1String("stuck")))
            << reached.toStdString() << " after " << Marks().join(QLatin1Char('|')).toStdString();
        if (c.nSignal) {
            ASSERT_EQ(reached, QStringLiteral("done")) << Marks().join(QLatin1Char('|')).toStdString();
            ASSERT_NO_FATAL_FAILURE(Signal(c.nSignal));
        }
        EXPECT_TRUE(EndedCleanly(m_App)) << Marks().join(QLatin1Char('|')).toStdString();
        // Each step was taken; Cancel kept the program with the edited profile.
        QStringList expected;
        for (const QString& step : c.steps)
            expected << (step == QLatin1String("back") ? QStringLiteral("back modified")
                                                       : QStringLiteral("step ") + step);
        EXPECT_EQ(Marks().mid(0, expected.size()), expected) << Marks().join(QLatin1Char('|')).toStdString();
        ExpectSessionStored(bStarted);
        if (!bStarted) {
            EXPECT_EQ(Stored().value(QStringLiteral("EuCon")).toString(), QStringLiteral("true"));
            EXPECT_EQ(Stored().value(QStringLiteral("Devices")).toStringList(),
                      (QStringList{QStringLiteral("10.0.0.9"), QLatin1String(kUnitSerial)}));
        }
        EXPECT_EQ(Stored().value(QStringLiteral("SaveProfile")).toInt(), c.nSaveProfile);
        EXPECT_FALSE(QFile::exists(Path("docs/Untitled.vlprof")));
        Stop(m_App);
    }
}
