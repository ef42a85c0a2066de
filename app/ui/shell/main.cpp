// Velmar: the application delegate runs the start, the files named on the command line (the
// first settings file only) and the quit questions.
#include <QApplication>
#include <QStringList>
#include <QTimer>

#include "app/core/TMainWindow.h"
#include "app/core/net/ThunderboltXPCClient.h"
#include "app/ui/services/CQtUiServices.h"
#include "app/ui/shell/AppDelegate.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmar"));
    QApplication::setApplicationName(QStringLiteral("Velmar"));
    // The delegate decides about quitting (the tray may keep the program without a window).
    QApplication::setQuitOnLastWindowClosed(false);

    CQtUiServices services;
    AppDelegate::SEnv env;
    env.pServices = &services;
    // Without the bridge service (logged) the program runs without Thunderbolt units.
    ThunderboltXPCClient::StartShared({});
    UseThunderboltClient(env.core);
    AppDelegate delegate(env);

    delegate.WillFinishLaunching();
    delegate.OpenFiles(QApplication::arguments().mid(1));
    // Launching finishes once the event loop runs, as the desktop's own hand-over would.
    QTimer::singleShot(0, &delegate, [&delegate]() { delegate.DidFinishLaunching(); });
    // A session ending without the window's own quit still tears the core down in order.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate]() { delegate.WillTerminate(); });
    const int result = app.exec();
    ThunderboltXPCClient::StopShared();
    return result;
}
