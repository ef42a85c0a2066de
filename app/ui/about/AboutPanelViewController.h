#pragma once
// The about box: the application's name and version, the build, the four libraries' versions
// and the notice line. Its button copies a plain-text system report to the clipboard: the
// system, the same version details, the uptime, the Thunderbolt lane driver's backend and the
// status of every unit the inventory knows (and an EuCon client library that lacks the binding's
// entry points). Main thread only.
#include <functional>
#include <vector>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "shared/VlInvent.h"

class QLabel;
class QPushButton;

// One run of the version details: its text and whether it is bold.
struct SAboutRun {
    QString text;
    bool bBold = false;
};

// "Version ...\n\n", "Build: " (bold), the build identifier, "\n", "Details: \n" (bold), then
// "\t<library>: <version>\n" for "VlGui", "VlUnit", "VlMidi" and "VlEuCon".
std::vector<SAboutRun> BuildAboutText();
QString AboutPlainText(const std::vector<SAboutRun>& vRuns);
QString AboutHtml(const std::vector<SAboutRun>& vRuns);

// A program's standard output as UTF-8 text (empty when it is not valid UTF-8), or, when it
// cannot be started, nothing and the reason in *pError. Its exit status is not looked at.
struct STaskResult {
    bool bStarted = false;
    QString output;
    QString error;
};
STaskResult RunTask(const QString& program, const QStringList& arguments);

// What the report reads of the system and the application; each has the system's own default.
struct SAboutEnv {
    std::function<IVlInvent*()> fnInvent;  // null: the report ends after the Thunderbolt section
    QString uptimeProgram = QStringLiteral("/usr/bin/uptime");
    std::function<QString()> fnSystemName;   // pretty name and kernel
    std::function<QString()> fnLaneBackend;  // "simulated" or "not available"
    std::function<QString()> fnEuConClient;  // why a found EuCon client library cannot serve, or empty
};

// The report as the button copies it.
QString BuildSystemReport(const SAboutEnv& env);

class AboutPanelViewController : public QDialog {
    Q_OBJECT
public:
    explicit AboutPanelViewController(SAboutEnv env, QWidget* pParent = nullptr);

    // Builds the report, puts it on the clipboard and says so under the details.
    void CopyInformationToClipboard();
    static QString CopiedText();

    QLabel* Heading() const { return m_pHeading; }
    QLabel* Text() const { return m_pText; }
    QPushButton* CopyButton() const { return m_pCopyButton; }
    QLabel* CopiedNotice() const { return m_pCopied; }

private:
    SAboutEnv m_Env;
    QLabel* m_pHeading = nullptr;
    QLabel* m_pText = nullptr;
    QPushButton* m_pCopyButton = nullptr;
    QLabel* m_pCopied = nullptr;
};
