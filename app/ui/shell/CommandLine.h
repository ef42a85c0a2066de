#pragma once
// Velmar's command line: --help and --version, the toolkit's own options (taken by QApplication
// afterwards), "--" before names that start with a hyphen, and files. Read before the
// application object exists, so --help needs no display.
#include <QString>
#include <QStringList>

struct SVlCommandLine {
    enum ACTION {
        ACTION_RUN = 0,    // start (or hand the files to the running copy)
        ACTION_PRINT = 1,  // print text on standard output and end with 0
        ACTION_REFUSE = 2  // print text (one line) on standard error and end with 2
    };
    ACTION eAction = ACTION_RUN;
    QString text;
    QStringList files;
};

// args as the program got them, the program's name first.
SVlCommandLine VlParseCommandLine(const QStringList& args);
