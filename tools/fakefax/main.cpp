// kestrel-fakefax: the fake fax server, run by hand on 127.0.0.1 to try the fax client.
#include "FakeFaxServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <csignal>
#include <pthread.h>
#include <thread>

namespace {

// A file that cannot be opened gives empty content, just as an empty file does.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Turns the options into the server's script first, then starts the listeners and runs the event
// loop until a signal ends it. Returns 1 when a listener cannot be started.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrel-fakefax"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fake network fax server on 127.0.0.1 for trying the fax client."));
    parser.addHelpOption();
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("TCP port (default 1557)."),
                                  QStringLiteral("port"), QStringLiteral("1557"));
    const QCommandLineOption account(QStringLiteral("account"),
                                     QStringLiteral("An account user:password (repeatable)."),
                                     QStringLiteral("user:password"));
    const QCommandLineOption recvFax(
        QStringLiteral("recv-fax"),
        QStringLiteral("Offer this file as a received fax (repeatable)."), QStringLiteral("file"));
    const QCommandLineOption clientFile(
        QStringLiteral("client-file"),
        QStringLiteral("Offer this file as a client update (repeatable)."), QStringLiteral("file"));
    const QCommandLineOption results(QStringLiteral("results"),
                                     QStringLiteral("Number of send results to report."),
                                     QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption split(QStringLiteral("split"),
                                   QStringLiteral("Write every answer in pieces of n bytes."),
                                   QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption silent(QStringLiteral("silent-on"),
                                    QStringLiteral("Never answer requests of this message type."),
                                    QStringLiteral("type"));
    const QCommandLineOption ftp(QStringLiteral("ftp"),
                                 QStringLiteral("Also serve the FTP file channel."));
    const QCommandLineOption store(QStringLiteral("store"),
                                   QStringLiteral("Write uploaded files below this folder."),
                                   QStringLiteral("folder"));
    parser.addOptions({port, account, recvFax, clientFile, results, split, silent, ftp, store});
    // Ends the process itself on --help or an unknown option, so nothing below runs in that case.
    parser.process(app);

    // Ctrl+C and kill end the event loop from a thread of their own, never inside a handler;
    // blocked here so that every later thread leaves them to that one.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
    // The thread inherits the blocked mask, which sigwait needs to collect the signals. It is
    // detached because without a signal it would wait forever and a join would hang.
    std::thread([endSignals] {
        int signal = 0;
        sigwait(&endSignals, &signal);
        // Queued, so that quit runs in the main thread; a signal that arrives before exec() stays
        // posted until the loop starts.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }).detach();

    fakefax::FakeFaxServer server;
    QTextStream out(stdout);
    server.onLog = [&out](const QString& line) { out << line << Qt::endl; };
    const QStringList accounts = parser.values(account);
    // The demo account exists only when no --account is given; naming one replaces it.
    for (const QString& a :
         accounts.isEmpty() ? QStringList{QStringLiteral("demo:demo")} : accounts) {
        // Split at the first colon, so a password may contain more of them: demo:a:b gives user
        // demo and password a:b. Without a colon, left(-1) returns the whole text as the user, and
        // the password is empty.
        const qsizetype colon = a.indexOf(QLatin1Char(':'));
        server.addAccount(a.left(colon).toUtf8(),
                          colon < 0 ? QByteArray() : a.mid(colon + 1).toUtf8());
    }
    // Only the bare file name is offered, without its local folder: /tmp/in/a.tif becomes
    // RecvFax\a.tif.
    for (const QString& f : parser.values(recvFax))
        server.addReceivedFax("RecvFax\\" + QFileInfo(f).fileName().toUtf8(), readFile(f));
    for (const QString& f : parser.values(clientFile))
        server.addClientFile(QFileInfo(f).fileName().toUtf8(), readFile(f));
    QList<QByteArray> tasks;
    // Each record is 48 equal letters, so they can be told apart by eye: the first is all a, the
    // second all b. The letters repeat after 26, which makes record 27 equal to the first. A count
    // that is not a number reads as 0 and gives no records.
    for (int i = 0; i < parser.value(results).toInt(); ++i)
        tasks.append(QByteArray(48, char('a' + i % 26)));
    server.setResultTasks(tasks);
    server.setSplitWrites(parser.value(split).toInt());
    // Set only when the option is present, since leaving the optional empty is what keeps every
    // type answered.
    if (parser.isSet(silent))
        server.setSilentOn(parser.value(silent).toUInt());
    if (parser.isSet(store))
        server.setStoreFolder(parser.value(store));
    // Started before the fax port opens, so a client that connects there finds the file channel
    // already running.
    if (parser.isSet(ftp) && !server.startFtp()) {
        out << "cannot start the FTP channel" << Qt::endl;
        return 1;
    }
    if (!server.start(quint16(parser.value(port).toUInt()))) {
        out << "cannot listen on 127.0.0.1:" << parser.value(port) << Qt::endl;
        return 1;
    }
    out << "fake fax server on 127.0.0.1:" << server.port();
    if (server.ftpPort())
        out << ", FTP on 127.0.0.1:" << server.ftpPort();
    // Qt::endl also flushes, so the ports show at once even when the output goes to a pipe.
    out << Qt::endl;
    const int rc = app.exec();
    // Stopped explicitly while out still exists: onLog holds a reference to it, and out, declared
    // after server, is destroyed first.
    server.stop();
    return rc;
}
