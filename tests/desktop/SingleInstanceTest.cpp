// One running copy per user session: a second start hands the files on its command line to
// the running copy, which opens them as the desktop's hand-over does, and exits 0. Both copies
// are the real program under the offscreen platform. Options are answered by the start itself,
// as the emulators answer theirs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>

#include "tests/support/WaitUntil.h"

namespace {

// A settings file of an empty installation: the header chunk and the end chunk.
QByteArray EmptySettingsFile()
{
    QByteArray bytes("\x01\x2a\x00\x00\x00", 5);
    for (const char c : QByteArray("Velmar"))
        bytes.append(c).append('\0');
    bytes.append("\0\0", 2);
    bytes.append("\x04\x00\x00\x00", 4).append(QByteArray(4, '\0'));
    for (const char n : {5, 8, 1, 6})
        bytes.append(n).append(QByteArray(3, '\0'));
    bytes.append("\xff\x04\x00\x00\x00", 5);
    return bytes;
}

// A profile without a main unit: it loads at once and waits for nothing.
const QByteArray kProfile(
    "program_name=Velmar\nprogram_ver=5.8.1.6\nfile_ver=1.2\n"
    "profile_type=mon_proc,1\ngroup_desc=7,2,32,0,0,0,0,0\ngroup_name=Main\n");

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        for (const char* pcSub : {"run", "config", "docs", "elsewhere"})
            ASSERT_TRUE(QDir(m_Dir.path()).mkpath(QLatin1String(pcSub)));
        ::chmod(QFile::encodeName(Path("run")).constData(), 0700);
        m_Env = QProcessEnvironment::systemEnvironment();
        m_Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("run"));
        m_Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
        m_Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    void TearDown() override
    {
        for (QProcess* pProcess : {&m_First, &m_Second}) {
            if (pProcess->state() == QProcess::NotRunning)
                continue;
            pProcess->terminate();
            if (!pProcess->waitForFinished(5000)) {
                pProcess->kill();
                pProcess->waitForFinished(5000);
            }
        }
    }

    QString Path(const char* pcName) const { return m_Dir.filePath(QLatin1String(pcName)); }
    QString Write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_Dir.filePath(QStringLiteral("docs/") + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    void Start(QProcess& process, const QStringList& args, const QString& workDir = QString())
    {
        process.setProcessEnvironment(m_Env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        if (!workDir.isEmpty())
            process.setWorkingDirectory(workDir);
        process.start(QStringLiteral(VELMAR_PROGRAM), args);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // The running copy is ready for a hand-over once it listens in the runtime folder.
    bool WaitForListening(int nMs)
    {
        const auto listening = [this] {
            for (const QFileInfo& info : QDir(Path("run")).entryInfoList(QDir::System | QDir::Hidden)) {
                struct stat st {};
                if (::stat(QFile::encodeName(info.filePath()).constData(), &st) == 0 && S_ISSOCK(st.st_mode))
                    return true;
            }
            return false;
        };
        // A copy that ended will never listen.
        WaitUntil([&] { return m_First.state() != QProcess::Running || listening(); },
                  std::chrono::milliseconds(nMs));
        return m_First.state() == QProcess::Running && listening();
    }

    // A preference of the running copy as its store holds it on disk.
    QVariant Stored(const char* pcKey) const
    {
        QSettings store(Path("config") + QStringLiteral("/Velmar/Velmar.conf"), QSettings::IniFormat);
        return store.value(QLatin1String(pcKey));
    }
    bool WaitForStored(const char* pcKey, const QString& value, int nMs) const
    {
        return WaitUntil([&] { return Stored(pcKey).toString() == value; }, std::chrono::milliseconds(nMs));
    }

    // Runs a second start to its end; false when it is still running after nMs.
    bool RunSecond(const QStringList& args, const QString& workDir, int nMs)
    {
        Start(m_Second, args, workDir);
        return m_Second.waitForFinished(nMs);
    }

    QTemporaryDir m_Dir;
    QProcessEnvironment m_Env;
    QProcess m_First;
    QProcess m_Second;
};

QString UrlText(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

struct SRun {
    bool bFinished = false;
    int nExitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end with its output kept.
SRun RunToEnd(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    SRun run;
    if (!process.waitForStarted(10000))
        return run;
    run.bFinished = process.waitForFinished(20000);
    if (!run.bFinished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.nExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

}  // namespace

TEST_F(SingleInstance, SecondStartHandsItsFilesToTheRunningCopyAndExits)
{
    const QString settings = Write(QStringLiteral("studio.vls"), EmptySettingsFile());
    const QString profile = Write(QStringLiteral("room.vlprof"), kProfile);
    Start(m_First, {});
    ASSERT_TRUE(WaitForListening(30000)) << "the first copy offers no hand-over in its runtime folder";

    // Names relative to the second start's own folder reach the first copy as the same files.
    ASSERT_TRUE(RunSecond({QStringLiteral("../docs/studio.vls"), QStringLiteral("../docs/room.vlprof")},
                          Path("elsewhere"), 20000))
        << "the second start kept running beside the first";
    EXPECT_EQ(m_Second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_Second.exitCode(), 0);
    EXPECT_TRUE(WaitForStored("LastProfile", UrlText(profile), 20000))
        << Stored("LastProfile").toString().toStdString();
    EXPECT_TRUE(WaitForStored("LastFile", UrlText(settings), 20000))
        << Stored("LastFile").toString().toStdString();
    EXPECT_EQ(m_First.state(), QProcess::Running);

    // A start without files only brings the running copy forward.
    ASSERT_TRUE(RunSecond({}, QString(), 20000));
    EXPECT_EQ(m_Second.exitCode(), 0);
    EXPECT_EQ(m_First.state(), QProcess::Running);
}

TEST_F(SingleInstance, CrashedCopyLeavesNothingThatBlocksTheNextStart)
{
    Start(m_First, {});
    ASSERT_TRUE(WaitForListening(30000));
    // A crash leaves the socket file behind.
    ::kill(static_cast<pid_t>(m_First.processId()), SIGKILL);
    ASSERT_TRUE(m_First.waitForFinished(10000));

    Start(m_First, {});
    // The new copy runs rather than handing over to nobody.
    EXPECT_FALSE(m_First.waitForFinished(3000)) << "exit code " << m_First.exitCode();
    ASSERT_EQ(m_First.state(), QProcess::Running);

    const QString profile = Write(QStringLiteral("after-crash.vlprof"), kProfile);
    ASSERT_TRUE(RunSecond({profile}, QString(), 20000));
    EXPECT_EQ(m_Second.exitCode(), 0);
    EXPECT_TRUE(WaitForStored("LastProfile", UrlText(profile), 20000));
    EXPECT_EQ(m_First.state(), QProcess::Running);
}

TEST_F(SingleInstance, FilesWithoutExtensionAreKnownByTheirFirstBytes)
{
    const QString settings = Write(QStringLiteral("studio-settings"), EmptySettingsFile());
    const QString profile = Write(QStringLiteral("room-profile"), kProfile);
    Start(m_First, {});
    ASSERT_TRUE(WaitForListening(30000));

    ASSERT_TRUE(RunSecond({settings, profile}, QString(), 20000));
    EXPECT_EQ(m_Second.exitCode(), 0);
    EXPECT_TRUE(WaitForStored("LastProfile", UrlText(profile), 20000))
        << Stored("LastProfile").toString().toStdString();
    EXPECT_TRUE(WaitForStored("LastFile", UrlText(settings), 20000))
        << Stored("LastFile").toString().toStdString();
}

// --help and --version print and end with 0, an unknown option is one line on standard error
// and ends with 2: answered by the start itself, never handed to the running copy, and without
// a display. The emulators do the same with their options.
TEST_F(SingleInstance, OptionsAreAnsweredByTheStartItself)
{
    struct SCase {
        const char* pcProgram;
        QStringList args;
        int nExit;
        const char* pcOut;  // what standard output starts with ("" nothing)
        bool bOneErrorLine;
    };
    const QString settings = Write(QStringLiteral("given.vls"), EmptySettingsFile());
    const SCase cases[] = {
        {VELMAR_PROGRAM, {QStringLiteral("--help")}, 0, "Usage: Velmar [options] [files...]\n", false},
        {VELMAR_PROGRAM, {QStringLiteral("-h")}, 0, "Usage: Velmar [options] [files...]\n", false},
        {VELMAR_PROGRAM, {QStringLiteral("--version")}, 0, "Velmar " VELMAR_VERSION "\n", false},
        {VELMAR_PROGRAM, {settings, QStringLiteral("--bogus")}, 2, "", true},
        {VELMAR_PROGRAM, {QStringLiteral("-platform")}, 2, "", true},
        {VELMAR_UNITSIM, {QStringLiteral("--help")}, 0, "Usage: velmar-unitsim [options]\n", false},
        {VELMAR_UNITSIM, {QStringLiteral("--bogus")}, 2, "", false},
        {VELMAR_SERIALSIM, {QStringLiteral("--help")}, 0, "Usage: velmar-serialsim [options]\n", false},
        {VELMAR_SERIALSIM, {QStringLiteral("--bogus")}, 2, "", false},
    };
    // A running copy that a start with files would reach.
    Start(m_First, {});
    ASSERT_TRUE(WaitForListening(30000));
    QProcessEnvironment noDisplay = m_Env;
    for (const char* pcName : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        noDisplay.remove(QLatin1String(pcName));
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.pcProgram) + " " + c.args.join(QLatin1Char(' ')).toStdString());
        const SRun run = RunToEnd(QLatin1String(c.pcProgram), c.args, noDisplay);
        ASSERT_TRUE(run.bFinished) << "still running";
        EXPECT_EQ(run.nExitCode, c.nExit) << run.err.toStdString();
        if (*c.pcOut) {
            EXPECT_TRUE(run.out.startsWith(QLatin1String(c.pcOut))) << run.out.toStdString();
        } else {
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        }
        EXPECT_EQ(run.err.isEmpty(), c.nExit == 0) << run.err.toStdString();
        if (c.bOneErrorLine) {
            EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
            EXPECT_TRUE(run.err.startsWith(QLatin1String("Velmar: "))) << run.err.toStdString();
        }
    }
    // Nothing reached the running copy: a later hand-over arrives, the settings file never did.
    const QString profile = Write(QStringLiteral("later.vlprof"), kProfile);
    ASSERT_TRUE(RunSecond({profile}, QString(), 20000));
    EXPECT_TRUE(WaitForStored("LastProfile", UrlText(profile), 20000));
    EXPECT_FALSE(Stored("LastFile").isValid()) << Stored("LastFile").toString().toStdString();
    EXPECT_EQ(m_First.state(), QProcess::Running);
}
