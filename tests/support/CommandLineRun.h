#pragma once
// A peer program started with a command line that it should refuse at once: its exit status
// and what it wrote to standard error.
#include <QProcess>
#include <QStringList>
#include <ostream>
#include <string>

struct SCommandLineRun {
    bool bEnded = false;  // false: it kept running with what it was given
    int nExitCode = -1;
    std::string sFirstError;
    std::string sError;  // all of it
    std::string sOut;
};

inline SCommandLineRun RunCommandLine(const char* pszProgram, const QStringList& args)
{
    QProcess process;
    process.start(QString::fromLocal8Bit(pszProgram), args);
    SCommandLineRun run;
    // A program that accepted the line runs until stopped; the bound tells it apart.
    run.bEnded = process.waitForStarted(5000) && process.waitForFinished(5000);
    if (!run.bEnded)
        return run;  // the QProcess destructor kills it
    run.nExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    const QByteArray err = process.readAllStandardError();
    run.sFirstError = err.left(err.indexOf('\n')).toStdString();
    run.sError = err.toStdString();
    run.sOut = process.readAllStandardOutput().toStdString();
    return run;
}

// A row of a table of refused command lines: the arguments and the line expected first.
struct SRefusedLine {
    QStringList args;
    const char* pszLine;
};

inline void PrintTo(const SRefusedLine& line, std::ostream* pOut)
{
    *pOut << line.args.join(' ').toStdString();
}
