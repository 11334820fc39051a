/*
 * Turns the command line into a program folder, then takes the desktop client from start-up
 * through login to the event loop. The folder that parse() settles on is what runDesk() hands to
 * the client's data layer. The client has one owner at a time: first runDesk(), and after a
 * successful login the main window.
 */
#include "DeskStartup.h"

#include <About.h>
#include <ClientDialogs.h>
#include <CoreHooks.h>
#include <DM_Client.h>
#include <Main.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <cstdio>

// Stops at the first mistake with ok false and a text for the user, whereas help is only noted and
// the scan goes on. Entry 0, the program's own name, is skipped. If --dir comes twice, the last
// one counts.
DeskArguments DeskArguments::parse(const QStringList& arguments, const QString& applicationDir)
{
    DeskArguments result;
    result.programDir = applicationDir;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"-h" || argument == u"--help") {
            result.help = true;
        } else if (argument == u"--dir" || argument.startsWith(u"--dir=")) {
            QString dir;
            if (argument == u"--dir") {
                if (i + 1 >= arguments.size()) {
                    result.ok = false;
                    result.error = QStringLiteral("--dir needs a folder");
                    return result;
                }
                // Steps over the value so the loop does not read it as an argument: with --dir at
                // 1 and its folder at 2, the scan goes on at 3.
                dir = arguments[++i];
            } else {
                dir = argument.mid(6);
            }
            if (!QFileInfo(dir).isDir()) {
                result.ok = false;
                result.error = QStringLiteral("there is no folder %1").arg(dir);
                return result;
            }
            result.programDir = QDir(dir).absolutePath();
        } else {
            result.ok = false;
            result.error = QStringLiteral("unknown argument \"%1\"").arg(argument);
            return result;
        }
    }
    return result;
}

QString DeskArguments::usage()
{
    return QStringLiteral(
        "Usage: KestrelDesk [--dir <folder>]\n\n"
        "Starts the desktop client. The files in the program's folder, or in the folder\n"
        "given with --dir, choose the run mode: ClientCtrl.dll with UserData.dll (a SQLite\n"
        "file) or with Configserver.ini (a PostgreSQL server) runs the client on that local\n"
        "database; ConfigClient.ini alone connects to the application server it names.\n"
        "UserCtrl.dll keeps this machine's user-interface settings.\n");
}

// Needs an existing QApplication. Gives 1 when start-up fails or no login window is registered, 0
// when the login ends without a user, otherwise the event loop's code.
int runDesk(const QString& programDir)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The splash and the login come and go before the main window: none of them ends the
    // program by closing.
    app->setQuitOnLastWindowClosed(false);

    auto client = std::make_unique<TDM_ClientForm>();
    QPointer<TAboutForm> splash;
    QObject::connect(client.get(), &TDM_ClientForm::startupStatus, client.get(),
                     [&splash, &client](const QString& text) {
                         if (!splash) {
                             splash = TAboutForm::showSplash(client->SystemTitle, client->RunMode,
                                                             client->DbKind);
                         }
                         splash->showSplashText(text);
                         // Paints at once; a mere update() would wait for the event loop, which
                         // starts only at the end.
                         splash->repaint();
                     });
    const bool started = client->DataModuleCreate(programDir);
    if (splash) {
        splash->close();
    }
    if (!started || client->Tag == 2) {
        return 1;
    }
    if (!CoreHooks::login) {
        const QString text = QStringLiteral("本程序中没有登录窗口，无法登录。");
        std::fprintf(stderr, "KestrelDesk: %s\n", text.toLocal8Bit().constData());
        ClientDialogs::ErrorDialog(text);
        return 1;
    }
    // The hook gets the owning pointer itself and may empty it, so the pointer is tested before
    // Tag is read.
    if (!CoreHooks::login(client, nullptr, nullptr) || !client || client->Tag != 1) {
        return 0;
    }
    TMainForm main(std::move(client));
    main.show();
    app->setQuitOnLastWindowClosed(true);
    return app->exec();
}
