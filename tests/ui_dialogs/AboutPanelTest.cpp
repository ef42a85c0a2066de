// The about box's version details and the system report it copies.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/core/GetUnitsReport.h"
#include "app/ui/about/AboutPanelViewController.h"
#include "app/ui/services/StringBridges.h"
#include "tests/support/CFakeVlInvent.h"

namespace {

const QString kVersion = QStringLiteral("5.8.1.6");

// The details as the Part puts them together, every library at this release's version.
QString GoldenDetails()
{
    return QStringLiteral("Version ") + kVersion + QStringLiteral("\n\nBuild: ") +
           QStringLiteral(VELMAR_BUILD_ID) + QStringLiteral("\nDetails: \n") + QStringLiteral("\tVlGui: ") +
           kVersion + QStringLiteral("\n\tVlUnit: ") + kVersion + QStringLiteral("\n\tVlMidi: ") + kVersion +
           QStringLiteral("\n\tVlEuCon: ") + kVersion + QStringLiteral("\n");
}

QString Section(const char* title)
{
    // The title sits between two lines of twelve dashes, each ending in a newline.
    return QStringLiteral("------------\n") + QLatin1String(title) + QStringLiteral("\n------------\n");
}

class AboutReport : public ::testing::Test {
protected:
    // Fixes the system name, lane backend and uptime output so the report is the same on every
    // machine; the directory is checked first because Program writes into it.
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        m_Env.fnSystemName = [] { return QStringLiteral("Testix 12 (quiet), kernel 6.1.0-test"); };
        m_Env.fnLaneBackend = [] { return QStringLiteral("simulated"); };
        m_Env.uptimeProgram = Program("uptime", " 10:04:11 up 3 days,  2:01,  1 user\n");
    }
    // A program that prints these bytes.
    QString Program(const char* name, const QByteArray& output)
    {
        // Two files are made: one holding the bytes, and a shell script beside it that prints
        // them.
        const QString path = m_Dir.filePath(QLatin1String(name));
        const QString data = m_Dir.filePath(QLatin1String(name) + QStringLiteral(".out"));
        QFile out(data);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(output);
        out.close();
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // exec hands the process over to cat, so the program prints exactly the bytes written and
        // nothing else.
        script.write("#!/bin/sh\nexec cat '" + data.toUtf8() + "'\n");
        script.close();
        // Without the owner execute bit the script could not be run as the uptime program.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        return path;
    }
    // The report as SetUp configures it: System section, the Velmar details, a blank line, then
    // the uptime text exactly as passed in (possibly empty), then the Thunderbolt section.
    QString Golden(const QString& uptime) const
    {
        return Section("System") + QStringLiteral("Linux: Testix 12 (quiet), kernel 6.1.0-test\n") +
               QStringLiteral("Velmar ") + GoldenDetails() + QStringLiteral("\n") + uptime +
               Section("Thunderbolt") + QStringLiteral("Lane driver: simulated\n");
    }

    QTemporaryDir m_Dir;
    SAboutEnv m_Env;
};

}  // namespace

TEST(AboutText, DetailsNameTheBuildAndEveryLibrary)
{
    // The runs joined as plain text must equal GoldenDetails, and only the "Build: " and "Details:
    // " runs may be bold.
    const std::vector<SAboutRun> vRuns = BuildAboutText();
    EXPECT_EQ(AboutPlainText(vRuns), GoldenDetails());
    QStringList bold;
    for (const SAboutRun& run : vRuns)
        if (run.bBold)
            bold << run.text;
    EXPECT_EQ(bold, (QStringList{QStringLiteral("Build: "), QStringLiteral("Details: \n")}));

    AboutPanelViewController panel{SAboutEnv()};
    EXPECT_EQ(panel.Heading()->text(), QStringLiteral("Velmar 5.8"));
    EXPECT_TRUE(panel.Text()->text().startsWith(AboutHtml(vRuns)));
    // The newline inside the bold run turns into <br> inside the <b> element.
    EXPECT_TRUE(panel.Text()->text().contains(QStringLiteral("<b>Details: <br></b>")));
}

TEST_F(AboutReport, WithoutAnInventoryTheReportEndsAfterTheThunderboltSection)
{
    EXPECT_EQ(BuildSystemReport(m_Env),
              Golden(QStringLiteral("Uptime:  10:04:11 up 3 days,  2:01,  1 user\n\n")));
}

TEST_F(AboutReport, UptimeThatCannotBeReadAddsNothingOrAnEmptyLine)
{
    struct SCase {
        const char* name;
        QString program;
        QString uptime;
    };
    const SCase cases[] = {
        {"Missing", m_Dir.filePath(QStringLiteral("no-such-program")), QString()},
        {"NotUtf8", Program("latin1", "up 3 Tage \xfc\xe4\n"), QStringLiteral("Uptime: \n")},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_Env.uptimeProgram = c.program;
        EXPECT_EQ(BuildSystemReport(m_Env), Golden(c.uptime));
    }
}

TEST_F(AboutReport, AnEuConClientLibraryThatCannotServeIsNamed)
{
    // A text from fnEuConClient adds an EuCon section after Thunderbolt that names the problem.
    const QString problem = QStringLiteral("/usr/local/lib/libEuCon2.so lacks EuCon2_WriterClose: ...");
    m_Env.fnEuConClient = [&] { return problem; };
    EXPECT_EQ(BuildSystemReport(m_Env),
              Golden(QStringLiteral("Uptime:  10:04:11 up 3 days,  2:01,  1 user\n\n")) + Section("EuCon") +
                  QStringLiteral("Client library: ") + problem + QStringLiteral("\n"));
}

TEST_F(AboutReport, TheButtonCopiesTheReportWithTheDevices)
{
    CFakeVlInvent invent;
    invent.AddDevice(L"SN-1", L"KALO", 3, L"Studio");
    m_Env.fnInvent = [&invent]() -> IVlInvent* { return &invent; };
    AboutPanelViewController panel(m_Env);
    panel.show();
    // The clipboard is set first so the check below sees text that the click actually wrote.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    EXPECT_FALSE(panel.CopiedNotice()->isVisible());
    QTest::mouseClick(panel.CopyButton(), Qt::LeftButton);
    // The click says that it copied.
    EXPECT_TRUE(panel.CopiedNotice()->isVisible());
    EXPECT_EQ(panel.CopiedNotice()->text(), QStringLiteral("System information copied to the clipboard."));
    // The Devices section is appended only because fnInvent is set, and it uses the same
    // GetUnitsReport output for the fake inventory.
    const QString devices = Section("Devices") + VlString2QString(GetUnitsReport(&invent));
    EXPECT_EQ(QApplication::clipboard()->text(),
              Golden(QStringLiteral("Uptime:  10:04:11 up 3 days,  2:01,  1 user\n\n")) + devices);
    EXPECT_TRUE(devices.contains(QStringLiteral("SN-1")));
}
