/*
 * Turns the program's argument list into one of three outcomes: run with the files given, print
 * help or version text, or refuse with a one-line error. The toolkit's own options are registered
 * too, hidden from the help text, so the parser accepts them instead of failing on them. Only
 * SVlCommandLine leaves the function, so those options go on to the application object. The parser
 * works without any application object, so it can run before one is built.
 */
#include "app/ui/shell/CommandLine.h"

#include <QCommandLineParser>

namespace {

// Options QGuiApplication and QApplication take from the command line themselves; they are
// accepted here and left in place for them.
const char* const kToolkitValueOptions[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "name",          "title",
};
// These take no value, unlike the list above, so the parser must not consume the argument that
// follows them.
const char* const kToolkitFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb"};

}  // namespace

SVlCommandLine VlParseCommandLine(const QStringList& args)
{
    QCommandLineParser parser;
    // Qt's options come with one hyphen (-platform offscreen); ours work with one or two.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Finds and controls a studio's audio units. Files are settings files (.vls) "
                       "and monitor profiles (.vlprof); one copy runs per user, and a later start "
                       "hands its files to it."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this text and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Print the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    // The value name makes the parser consume the next argument, so "-platform offscreen" does not
    // turn "offscreen" into a file to open.
    for (const char* pcName : kToolkitValueOptions) {
        QCommandLineOption option(QLatin1String(pcName), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* pcName : kToolkitFlagOptions) {
        QCommandLineOption option{QLatin1String(pcName)};
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Files to open."),
                                 QStringLiteral("[files...]"));

    SVlCommandLine result;
    // An unknown option or a missing value fails here, and the parser's error text becomes the
    // refusal line.
    if (!parser.parse(args)) {
        result.eAction = SVlCommandLine::ACTION_REFUSE;
        result.text = QStringLiteral("Velmar: ") + parser.errorText() +
                      QStringLiteral(" (Velmar --help lists the options)");
        return result;
    }
    // Help is checked before version, so a command line with both prints the help.
    if (parser.isSet(help)) {
        result.eAction = SVlCommandLine::ACTION_PRINT;
        // The parser names the program only once an application object exists; there is none yet.
        QString text = parser.helpText();
        // Cuts the generated first line up to, but not including, its newline, so the fixed usage
        // line is joined to the rest of the text.
        text.remove(0, text.indexOf(QLatin1Char('\n')));
        result.text = QStringLiteral("Usage: Velmar [options] [files...]") + text;
        return result;
    }
    if (parser.isSet(version)) {
        result.eAction = SVlCommandLine::ACTION_PRINT;
        result.text = QStringLiteral("Velmar " VELMAR_LONG_VERSION "\n");
        return result;
    }
    // With the toolkit options consumed above, these are the remaining names, including any after
    // "--".
    result.files = parser.positionalArguments();
    return result;
}
