// The command line as the program reads it before the application object exists: the
// toolkit's options pass, "--" makes the rest files, and anything else with a hyphen is refused.
#include <gtest/gtest.h>

#include "app/ui/shell/CommandLine.h"

TEST(CommandLine, ArgumentsAreOptionsTheToolkitsOrFiles)
{
    struct SCase {
        QStringList args;
        SVlCommandLine::ACTION eAction;
        QStringList files;
        const char* pcText;  // what the text starts with ("": no text)
    };
    const SCase cases[] = {
        {{}, SVlCommandLine::ACTION_RUN, {}, ""},
        {{"a.vls", "b/room.vlprof"}, SVlCommandLine::ACTION_RUN, {"a.vls", "b/room.vlprof"}, ""},
        // QApplication takes these from the command line itself afterwards.
        {{"-platform", "offscreen", "-style", "fusion", "--reverse", "a.vls"},
         SVlCommandLine::ACTION_RUN,
         {"a.vls"},
         ""},
        {{"--", "-odd.vls", "--help"}, SVlCommandLine::ACTION_RUN, {"-odd.vls", "--help"}, ""},
        {{"a.vls", "--help"}, SVlCommandLine::ACTION_PRINT, {}, "Usage: Velmar [options] [files...]\n"},
        {{"-v"}, SVlCommandLine::ACTION_PRINT, {}, "Velmar " VELMAR_VERSION "\n"},
        {{"--bogus", "a.vls"}, SVlCommandLine::ACTION_REFUSE, {}, "Velmar: Unknown option 'bogus'."},
        {{"-x"}, SVlCommandLine::ACTION_REFUSE, {}, "Velmar: Unknown option 'x'."},
        {{"a.vls", "-style"}, SVlCommandLine::ACTION_REFUSE, {}, "Velmar: Missing value after '-style'."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const SVlCommandLine result =
            VlParseCommandLine(QStringList{QStringLiteral("/usr/bin/Velmar")} + c.args);
        EXPECT_EQ(result.eAction, c.eAction);
        EXPECT_EQ(result.files, c.files);
        if (*c.pcText) {
            EXPECT_TRUE(result.text.startsWith(QString::fromUtf8(c.pcText))) << result.text.toStdString();
        } else {
            EXPECT_TRUE(result.text.isEmpty()) << result.text.toStdString();
        }
        if (c.eAction == SVlCommandLine::ACTION_REFUSE) {
            EXPECT_FALSE(result.text.contains(QLatin1Char('\n')));
        }
    }
}
