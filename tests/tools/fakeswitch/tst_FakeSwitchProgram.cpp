/*
 * Starts the fake switch program as a separate process and lets the real CTISrv control talk to it
 * over a local socket. The test reads the port from the program's first output, logs the control
 * in, then types console commands into the program's standard input and watches the control's
 * signals. The other tests cover a start without accounts and a malformed account.
 */
#include "CTISrv.h"
#include "CtiPropertyStore.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The port the program announces on its first output line.
int listeningPort(QProcess& program)
{
    const QRegularExpression listening(R"(fake switch on 127\.0\.0\.1:(\d+))");
    QString banner;
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        program.waitForReadyRead(100);
        banner += QString::fromUtf8(program.readAllStandardOutput());
        const QRegularExpressionMatch match = listening.match(banner);
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    return -1;
}

} // namespace

// The fake switch as a person runs it: a program on 127.0.0.1 scripted from its console.
class tst_FakeSwitchProgram : public QObject
{
    Q_OBJECT

private slots:
    void consoleScriptsACallToTheControl()
    {
        QProcess program;
        // Port 0 lets the system choose a free port, so tests cannot collide on a fixed one; the
        // real number has to be read from the output.
        program.start(QStringLiteral(FAKESWITCH_PROGRAM),
                      {"--port", "0", "--account", "operator:pw", "--link-test", "0",
                       "--extensions", "2", "--first-phone", "8001", "--trunks", "1"});
        QVERIFY(program.waitForStarted());
        const int port = listeningPort(program);
        QVERIFY(port > 0);

        QTemporaryDir logs;
        MemoryPropertyStore store;
        store.setValue("logFolder", logs.path());
        CTISrv cti(&store);
        cti.setRemoteHostIP("127.0.0.1");
        cti.setRemotePort(port);
        cti.setLoginType(15);
        QSignalSpy ok(&cti, &CTISrv::loginOK);
        QSignalSpy ring(&cti, &CTISrv::calledRing);
        QSignalSpy lines(&cti, &CTISrv::otherIDTisInfoArrival);
        cti.login("operator", "pw");
        // QTRY_COMPARE runs the event loop while it waits, which the control needs to receive
        // socket data and emit its signals.
        QTRY_COMPARE(ok.size(), 1);

        cti.cmdGetOtherIDTisStatu(0, 1, 0);
        QTRY_COMPARE(lines.size(), 1);
        // The first line carries the number given as --first-phone.
        QCOMPARE(lines.first().at(6).toString(), QString("8001"));

        program.write("ring 2 13800000000 3\n");
        QTRY_COMPARE(ring.size(), 1);
        // The console line "ring 2 13800000000 3" must arrive with 2 as argument 0 and the
        // caller's number as argument 4.
        QCOMPARE(ring.first().at(0).toInt(), 2);
        QCOMPARE(ring.first().at(4).toString(), QString("13800000000"));

        program.write("quit\n");
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(program.exitCode(), 0);
    }

    void withoutAccountsAnyLoginIsTaken()
    {
        QProcess program;
        program.start(QStringLiteral(FAKESWITCH_PROGRAM), {"--port", "0", "--link-test", "0"});
        QVERIFY(program.waitForStarted());
        const int port = listeningPort(program);
        QVERIFY(port > 0);
        QTemporaryDir logs;
        MemoryPropertyStore store;
        store.setValue("logFolder", logs.path());
        CTISrv cti(&store);
        cti.setRemoteHostIP("127.0.0.1");
        cti.setRemotePort(port);
        QSignalSpy ok(&cti, &CTISrv::loginOK);
        cti.login(cti.userName(), cti.password());
        QTRY_COMPARE(ok.size(), 1);
        program.closeWriteChannel();
        program.terminate();
        // Only the end of the process is checked, since terminate() may end it by a signal without
        // a regular exit code.
        QVERIFY(program.waitForFinished(5000));
    }

    void refusesAMalformedAccount()
    {
        QProcess program;
        // "nopass" has no colon between name and password, so the program must end by itself with
        // code 2.
        program.start(QStringLiteral(FAKESWITCH_PROGRAM), {"--port", "0", "--account", "nopass"});
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(program.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_FakeSwitchProgram)
#include "tst_FakeSwitchProgram.moc"
