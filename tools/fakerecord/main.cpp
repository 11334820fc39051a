// kestrel-fakerecord: a stand-in call-recording server on 127.0.0.1 for trying recording
// playback by hand. Recordings are added on the command line.

#include "FakeRecordServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// Reads the options into a server, then listens and runs the event loop until it is stopped. Exit
// code 2 means an account or recording was malformed, 1 that the port could not be opened.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrel-fakerecord"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A stand-in call-recording server on 127.0.0.1."));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port (9001)."),
                                  QStringLiteral("port"), QStringLiteral("9001"));
    QCommandLineOption accountOption(QStringLiteral("account"),
                                     QStringLiteral("A login it takes (repeatable)."),
                                     QStringLiteral("user:password"));
    QCommandLineOption recordingOption(
        QStringLiteral("recording"),
        QStringLiteral("A recording (repeatable): dir/file,caller,called,yyyy-MM-dd hh:mm:ss"),
        QStringLiteral("recording"));
    QCommandLineOption refuseOption(QStringLiteral("refuse"), QStringLiteral("Refuse logins."));
    QCommandLineOption dropOption(QStringLiteral("drop"),
                                  QStringLiteral("Close each connection after its login."));
    parser.addOptions({portOption, accountOption, recordingOption, refuseOption, dropOption});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    FakeRecordServer server;
    for (const QString& account : parser.values(accountOption)) {
        // The first colon splits the pair, so a password may hold more of them: ann:a:b is user
        // ann with password a:b. A missing colon (-1) or an empty name (0) is refused.
        const qsizetype colon = account.indexOf(QLatin1Char(':'));
        if (colon <= 0) {
            err << "--account wants user:password\n";
            return 2;
        }
        server.addAccount(account.left(colon), account.mid(colon + 1));
    }
    for (const QString& r : parser.values(recordingOption)) {
        const QStringList p = r.split(QLatin1Char(','));
        // The last slash divides directory from file: 2024/05/a.wav gives 2024/05 and a.wav. The
        // check below makes sure there are exactly four comma parts before p[1] to p[3] are read.
        const qsizetype slash = p.value(0).lastIndexOf(QLatin1Char('/'));
        if (p.size() != 4 || slash <= 0) {
            err << "--recording wants dir/file,caller,called,time\n";
            return 2;
        }
        server.addRecording(p[0].left(slash), p[0].mid(slash + 1), p[1], p[2],
                            QDateTime::fromString(p[3], QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
    server.setRefuseLogins(parser.isSet(refuseOption));
    server.setDropAfterLogin(parser.isSet(dropOption));
    if (!server.listen(static_cast<quint16>(parser.value(portOption).toUInt()))) {
        err << "cannot listen on 127.0.0.1:" << parser.value(portOption) << '\n';
        return 1;
    }
    // No client is served before exec runs, so connecting after listen loses no search. Each line
    // is flushed so that it shows at once when the output goes to a pipe or file.
    QObject::connect(&server, &FakeRecordServer::queryReceived, &server,
                     [&out](const QString& search) {
                         out << "search: " << search << '\n';
                         out.flush();
                     });
    // The port is read back from the server, since --port 0 leaves the choice to the system.
    out << "fake recording server on 127.0.0.1:" << server.port() << '\n';
    out.flush();
    return app.exec();
}
