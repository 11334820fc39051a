// KestrelServer: the application server. One instance per machine; with a display it
// lives behind a tray icon, without one (or with --headless) it writes its events to
// standard output as well as to ActiveLog.log.
#include "TForm1.h"

#include <ActivityLog.h>
#include <BackupScheduler.h>
#include <InstanceLock.h>
#include <RelayProtocol.h>
#include <ServerCore.h>
#include <ServerListener.h>
#include <ServerStartup.h>
#include <ServerTelephonyHost.h>
#include <TDataModule3.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct ServerArguments
{
    bool help = false;
    bool headless = false;
    const char* unknown = nullptr; // the first argument the server does not know
};

// Read before any application object exists: help and mistakes need neither a display nor
// the instance lock.
ServerArguments parseArguments(int argc, char** argv)
{
    ServerArguments result;
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView argument(argv[i]);
        if (argument == "--headless")
            result.headless = true;
        else if (argument == "-h" || argument == "--help")
            result.help = true;
        else if (!result.unknown)
            result.unknown = argv[i];
    }
    return result;
}

const char* usage()
{
    return "Usage: KestrelServer [--headless]\n\n"
           "Starts the application server. It reads ConfigServer.ini, BackUpConfig.ini and\n"
           "ClientCtrl.dll from its own folder and writes ActiveLog.log there. With a display\n"
           "it lives behind a tray icon; without one, or with --headless, it runs without\n"
           "window and writes its events to standard output as well. SIGINT and SIGTERM end\n"
           "a headless server.\n\n"
           "  --headless   run without window and tray\n"
           "  -h, --help   show this text and end\n";
}

bool wantsHeadless(const ServerArguments& arguments)
{
    if (arguments.headless)
        return true;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal")
        return true;
    return qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && platform.isEmpty();
}

// SIGINT and SIGTERM end a headless server the orderly way, through the event loop.
int g_signalPipe[2] = {-1, -1};
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

void installQuitOnSignals(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace kestrel;
    const ServerArguments arguments = parseArguments(argc, argv);
    if (arguments.help) {
        std::fputs(usage(), stdout);
        return 0;
    }
    if (arguments.unknown) {
        std::fprintf(stderr, "KestrelServer: unknown argument \"%s\"\n%s", arguments.unknown,
                     usage());
        return 2;
    }
    const bool headless = wantsHeadless(arguments);
    std::unique_ptr<QCoreApplication> app;
    if (headless)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("KestrelServer"));

    InstanceLock instance;
    if (!instance.acquire()) {
        const QString text = QStringLiteral("应用服务器已经在运行！");
        if (headless)
            std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        else
            QMessageBox::warning(nullptr, QStringLiteral("警告"), text);
        return 1;
    }

    ActivityLog log;
    log.setEcho(headless);
    ServerStartup startup(QCoreApplication::applicationDirPath());
    QString message;
    if (!startup.run(log, &message)) {
        if (headless) {
            std::fprintf(stderr, "%s\n", message.toUtf8().constData());
        } else {
            QMessageBox::critical(nullptr, QStringLiteral("错误"), message);
        }
        return 1;
    }

    ServerListener listener(startup.context(), log);
    listener.setLimits(startup.settings().limits());
    ServerCore& core = listener.core();
    // Nothing runs before the event loop, so the backup check has the lock before its first tick.
    startup.backup()->setFormLock(&core.formLock());
    if (!listener.start(startup.settings().listenPort(), &message, false,
                        startup.settings().listenAddress())) {
        if (headless)
            std::fprintf(stderr, "%s\n", message.toUtf8().constData());
        else
            QMessageBox::critical(nullptr, QStringLiteral("错误"), message);
        return 1;
    }
    log.note(QStringLiteral("应用服务器在端口 %1 上等待连接").arg(listener.port()));

    ServerTelephonyHost telephony(core, log, ServerStartup::kMainConnection,
                                  startup.settings().financeLink());
    std::unique_ptr<TForm1> window;
    if (headless) {
        installQuitOnSignals(*app);
        if (TDataModule3* relay = startup.relay())
            QObject::connect(relay, &TDataModule3::RelayStatus, relay, [&log](int status) {
                log.note(RelayProtocol::RelayStatusText(status));
            });
    } else {
        QApplication::setQuitOnLastWindowClosed(false);
        window = std::make_unique<TForm1>(core);
        window->attachTelephony(telephony);
        QObject::connect(window.get(), &TForm1::exitRequested, app.get(), &QCoreApplication::quit);
        window->addBackupAction(startup.backup());
        if (TDataModule3* relay = startup.relay())
            QObject::connect(relay, &TDataModule3::RelayStatus, window.get(),
                             &TForm1::showRelayStatus);
    }
    // The command service, then the switch login when the switch section is there; the
    // window listens already, so it shows the login under way.
    telephony.start(startup.telephonySettings());
    const int rc = app->exec();
    telephony.stop();
    // The tunnel's links and a running backup end before the listener does.
    startup.stopPeriphery();
    listener.stop();
    log.note(QStringLiteral("应用服务器已停止"));
    return rc;
}
