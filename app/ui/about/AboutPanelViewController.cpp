/*
 * Builds the about dialog's text and the system report that its button copies. BuildAboutText
 * produces styled runs: AboutPlainText joins them for the report and AboutHtml renders them for
 * the dialog label, so both show the same version details. BuildSystemReport takes each system
 * fact from an SAboutEnv function when one is set and from the platform otherwise, and runs the
 * uptime program through RunTask. The EuCon and Devices sections are added only when they have
 * something to show. The constructor builds the widgets once; each click of the copy button builds
 * a fresh report.
 */
#include "app/ui/about/AboutPanelViewController.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStringDecoder>
#include <QSysInfo>
#include <QVBoxLayout>

#include "app/core/GetUnitsReport.h"
#include "app/ui/services/StringBridges.h"
#include "platform/eucon/EuConSdk.h"
#include "platform/lanedriver/ILaneDriver.h"
#include "shared/VlLibraries.h"

namespace {

// The heading shows only these two numbers, as "major.minor"; the full version string appears in
// the details below it.
const int kMajorVersion = 5;
const int kMinorVersion = 8;
const char* const pcLongVersion = VELMAR_LONG_VERSION;
const char* const pcBuildId = VELMAR_BUILD_ID;
const char* const pcNotice = "Copyright \u00A9 the Velmar developers. All rights reserved.";

// Each section title sits between two dash lines, each on its own line.
void AppendReportSection(QString* pReport, const QString& title)
{
    *pReport += QStringLiteral("------------\n") + title + QStringLiteral("\n------------\n");
}

QString DefaultSystemName()
{
    return QSysInfo::prettyProductName() + QStringLiteral(", kernel ") + QSysInfo::kernelVersion();
}

}  // namespace

std::vector<SAboutRun> BuildAboutText()
{
    std::vector<SAboutRun> vRuns = {
        {QStringLiteral("Version %1\n\n").arg(QLatin1String(pcLongVersion)), false},
        {QStringLiteral("Build: "), true},
        {QLatin1String(pcBuildId), false},
        {QStringLiteral("\n"), false},
        {QStringLiteral("Details: \n"), true},
    };
    // Version strings are decoded as UTF-8 and the library names as Latin-1.
    const std::pair<const char*, const char*> libraries[] = {{"VlGui", VlGuiVersion()},
                                                             {"VlUnit", VlUnitVersion()},
                                                             {"VlMidi", VlMidiVersion()},
                                                             {"VlEuCon", VlEuConVersion()}};
    for (const auto& lib : libraries)
        vRuns.push_back(
            {QStringLiteral("\t%1: %2\n").arg(QLatin1String(lib.first), QString::fromUtf8(lib.second)),
             false});
    return vRuns;
}

QString AboutPlainText(const std::vector<SAboutRun>& vRuns)
{
    QString text;
    for (const SAboutRun& run : vRuns)
        text += run.text;
    return text;
}

QString AboutHtml(const std::vector<SAboutRun>& vRuns)
{
    QString html;
    for (const SAboutRun& run : vRuns) {
        // Escaping comes before the replacements, so the inserted entities and <br> tags are not
        // escaped. Tabs become four non-breaking spaces because HTML would collapse plain
        // whitespace.
        QString piece = run.text.toHtmlEscaped();
        piece.replace(QLatin1Char('\t'), QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
        piece.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        html += run.bBold ? QStringLiteral("<b>") + piece + QStringLiteral("</b>") : piece;
    }
    return html;
}

STaskResult RunTask(const QString& program, const QStringList& arguments)
{
    STaskResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // With standard input on the null device the program cannot wait for input. Standard error is
    // discarded, so only standard output is collected.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted()) {
        result.error = process.errorString();
        return result;
    }
    result.bStarted = true;
    // Waits with no time limit, so the caller blocks until the program exits.
    process.waitForFinished(-1);
    const QByteArray bytes = process.readAllStandardOutput();
    // A decoder is used because it reports invalid bytes. Output that is not valid UTF-8 then
    // leaves output empty instead of holding replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        result.output = text;
    return result;
}

QString BuildSystemReport(const SAboutEnv& env)
{
    QString report;
    AppendReportSection(&report, QStringLiteral("System"));
    report += QStringLiteral("Linux: %1\n").arg(env.fnSystemName ? env.fnSystemName() : DefaultSystemName());
    // The whole plain about text follows the label, so this entry runs over several lines and ends
    // with the tab-indented library list.
    report += QStringLiteral("Velmar %1\n").arg(AboutPlainText(BuildAboutText()));
    // A program that cannot be started adds nothing.
    const STaskResult uptime = RunTask(env.uptimeProgram, {});
    if (uptime.bStarted)
        report += QStringLiteral("Uptime: %1\n").arg(uptime.output);
    AppendReportSection(&report, QStringLiteral("Thunderbolt"));
    report += QStringLiteral("Lane driver: %1\n")
                  .arg(env.fnLaneBackend ? env.fnLaneBackend() : QString::fromUtf8(LaneDriverBackendName()));
    // Said only when a library is there but cannot serve: EuCon is off without a word otherwise.
    const QString euCon =
        env.fnEuConClient ? env.fnEuConClient() : QString::fromStdString(EuConManager::ClientProblem());
    if (!euCon.isEmpty()) {
        AppendReportSection(&report, QStringLiteral("EuCon"));
        report += QStringLiteral("Client library: %1\n").arg(euCon);
    }
    // With no fnInvent, or one that returns null, the report has no Devices section.
    if (IVlInvent* pInvent = env.fnInvent ? env.fnInvent() : nullptr) {
        AppendReportSection(&report, QStringLiteral("Devices"));
        report += VlString2QString(GetUnitsReport(pInvent));
    }
    return report;
}

AboutPanelViewController::AboutPanelViewController(SAboutEnv env, QWidget* pParent)
    : QDialog(pParent), m_Env(std::move(env))
{
    setObjectName(QStringLiteral("AboutPanel"));
    setWindowTitle(QStringLiteral("About Velmar"));
    m_pHeading = new QLabel(QStringLiteral("Velmar %1.%2").arg(kMajorVersion).arg(kMinorVersion), this);
    m_pHeading->setObjectName(QStringLiteral("heading"));
    QFont headingFont = m_pHeading->font();
    headingFont.setBold(true);
    // The heading is 1.6 times the label's default point size, e.g. 10 pt becomes 16 pt.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.6);
    m_pHeading->setFont(headingFont);
    m_pText = new QLabel(this);
    m_pText->setObjectName(QStringLiteral("text"));
    m_pText->setTextFormat(Qt::RichText);
    // Rich text lets the bold runs and the small notice render; mouse selection lets the user copy
    // part of the details.
    m_pText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pText->setText(AboutHtml(BuildAboutText()) + QStringLiteral("<br><small>") +
                     QString::fromUtf8(pcNotice).toHtmlEscaped() + QStringLiteral("</small>"));
    m_pCopyButton = new QPushButton(QStringLiteral("Copy System Information"), this);
    m_pCopyButton->setObjectName(QStringLiteral("copyInformationToClipboard"));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // In the action role the copy button does not close the dialog; only Close, through rejected,
    // does.
    pButtons->addButton(m_pCopyButton, QDialogButtonBox::ActionRole);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pCopyButton, &QPushButton::clicked, this, [this]() { CopyInformationToClipboard(); });
    // Shown once the report is on the clipboard: the button itself gives no sign.
    m_pCopied = new QLabel(this);
    m_pCopied->setObjectName(QStringLiteral("copiedNotice"));
    m_pCopied->hide();
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pHeading);
    pLayout->addWidget(m_pText);
    pLayout->addWidget(m_pCopied);
    pLayout->addWidget(pButtons);
}

void AboutPanelViewController::CopyInformationToClipboard()
{
    QClipboard* pClipboard = QApplication::clipboard();
    pClipboard->clear();
    pClipboard->setText(BuildSystemReport(m_Env));
    // The notice label starts hidden and stays visible after the first copy.
    m_pCopied->setText(CopiedText());
    m_pCopied->show();
}

QString AboutPanelViewController::CopiedText()
{
    return QStringLiteral("System information copied to the clipboard.");
}
