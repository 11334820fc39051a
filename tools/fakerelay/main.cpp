// kestrel-fakerelay: a relay server for trying the tunnel by hand, on 127.0.0.1 only.
#include "FakeRelayServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// Serves one relay account until the process is stopped. Exit code 2 means a bad port, 1 that
// listening failed.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrel-fakerelay"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Relay server stand-in: the application server and remote clients log "
                       "in with one account; listens on 127.0.0.1 only."));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port (default 8080)."),
                                  QStringLiteral("port"), QStringLiteral("8080"));
    QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("Relay account name."),
                                  QStringLiteral("name"));
    // The option names an environment variable, which keeps the password itself off the command
    // line.
    QCommandLineOption passwordEnv(
        QStringLiteral("password-env"),
        QStringLiteral("Environment variable holding the account's password "
                       "(default KESTREL_RELAY_PASSWORD)."),
        QStringLiteral("name"), QStringLiteral("KESTREL_RELAY_PASSWORD"));
    parser.addOptions({portOption, userOption, passwordEnv});
    parser.process(app);

    bool ok = false;
    const int port = parser.value(portOption).toInt(&ok);
    QTextStream err(stderr);
    // The range is checked as an int, before the cast to quint16: 65536 would wrap to 0 there, and
    // 0 means any free port. Text such as 80a leaves ok false.
    if (!ok || port < 0 || port > 65535) {
        err << "invalid port: " << parser.value(portOption) << Qt::endl;
        return 2;
    }
    kestrel::FakeRelayServer relay;
    // The account is set before listening, so the first login already meets it; an unset variable
    // gives an empty password.
    relay.setAccount(parser.value(userOption),
                     qEnvironmentVariable(qPrintable(parser.value(passwordEnv))));
    if (!relay.listen(quint16(port))) {
        err << "cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    // With --port 0 this line is where the chosen port can be read.
    QTextStream(stdout) << "relay listening on 127.0.0.1:" << relay.port() << Qt::endl;
    return app.exec();
}
