// Velmar: the application delegate runs the start, the files named on the command line (the
// first settings file only) and the quit questions. One copy runs per user: a later start hands
// its files to it and ends. --help, --version and unknown options end the start before it
// needs a display or reaches the running copy.
#include <cstdio>

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include "app/core/TMainWindow.h"
#include "app/core/net/ThunderboltXPCClient.h"
#include "app/ui/services/CQtUiServices.h"
#include "app/ui/shell/AppDelegate.h"
#include "app/ui/shell/CommandLine.h"
#include "app/ui/shell/QuitSignals.h"
#include "app/ui/shell/SingleInstance.h"
#include "data/AppIcon.h"
#include "shared/VlAppIds.h"

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const SVlCommandLine commandLine = VlParseCommandLine(args);
    if (commandLine.eAction == SVlCommandLine::ACTION_PRINT) {
        std::fputs(qPrintable(commandLine.text), stdout);
        return 0;
    }
    if (commandLine.eAction == SVlCommandLine::ACTION_REFUSE) {
        std::fprintf(stderr, "%s\n", qPrintable(commandLine.text));
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmar"));
    QApplication::setApplicationName(QStringLiteral("Velmar"));
    // The desktop entry's name, so the desktop matches the windows to the entry and its icon.
    QApplication::setDesktopFileName(QLatin1String(kVlReverseDomain));
    QApplication::setWindowIcon(VlAppIcon());
    // The delegate decides about quitting (the tray may keep the program without a window).
    QApplication::setQuitOnLastWindowClosed(false);

    const QStringList& files = commandLine.files;
    SingleInstance instance;
    switch (instance.Claim(files)) {
    case SingleInstance::CLAIM_HANDED_OVER: return 0;
    case SingleInstance::CLAIM_UNANSWERED:
        std::fprintf(stderr, "Velmar: a running copy took the files but does not answer\n");
        return 1;
    default: break;
    }

    CQtUiServices services;
    AppDelegate::SEnv env;
    env.pServices = &services;
    // Without the bridge service (logged) the program runs without Thunderbolt units.
    ThunderboltXPCClient::StartShared({});
    UseThunderboltClient(env.core);
    AppDelegate delegate(env);
    // SIGTERM and SIGINT quit through the program's own path, without questions; so does the
    // session ending, which asks the application to quit. From here on, also while an alert of
    // the start is open.
    CQuitSignals quitSignals([&delegate]() { delegate.QuitWithoutUser(); });
    app.installEventFilter(&delegate);
    // A quit that only ended the event loops tears the core down in order here.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate]() { delegate.WillTerminate(); });

    delegate.WillFinishLaunching();
    delegate.OpenFiles(files);
    int result = 0;
    if (delegate.IsQuitAsked()) {
        // Asked while a start's alert ran its loop: the application's loop would not end.
        delegate.WillTerminate();
    } else {
        // Launching finishes once the event loop runs, as the desktop's own hand-over would.
        QTimer::singleShot(0, &delegate, [&delegate]() { delegate.DidFinishLaunching(); });
        instance.SetReceiver([&delegate](const QStringList& handedOver) {
            if (handedOver.isEmpty())
                delegate.ShouldHandleReopen();
            else
                delegate.OpenFiles(handedOver);
        });
        result = app.exec();
    }
    ThunderboltXPCClient::StopShared();
    return result;
}
