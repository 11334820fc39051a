/*
 * Runs real command-line programs through ProcessRunner::run and checks the Result that comes
 * back: outcome, exit code and captured output. The tests cover a normal end, a non-zero exit, a
 * program that cannot be started and a run cut off by its time limit, where helper processes must
 * end too. A separate data-driven test checks how OfficeConverter::plainSuffix reduces a path to a
 * plain file suffix.
 */
#include "OfficeConverter.h"
#include "ProcessRunner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>

class tst_ProcessRunner : public QObject
{
    Q_OBJECT

private slots:
    void argumentsReachNoShell();
    void exitCodeIsReported();
    void missingProgramIsNotStarted();
    void timeOutEndsTheProgramAndItsHelpersOnly();
    void plainSuffix_data();
    void plainSuffix();
};

// printf with the format %s echoes its argument unchanged, so equal output shows the text arrived
// as one untouched argument. Had a shell read it, the substitutions, the pipe or the redirection
// would have created PWNED.
void tst_ProcessRunner::argumentsReachNoShell()
{
    QTemporaryDir dir;
    const QString trap =
        QStringLiteral("$(touch %1/PWNED); `touch %1/PWNED` | cat > %1/PWNED").arg(dir.path());
    const ProcessRunner::Result result =
        ProcessRunner::run(QStringLiteral("printf"), {QStringLiteral("%s"), trap}, 10000);
    QVERIFY(result.ok());
    QCOMPARE(QString::fromUtf8(result.output), trap);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("PWNED"))));
}

void tst_ProcessRunner::exitCodeIsReported()
{
    // A non-zero exit still counts as Finished; ok() is what turns false, so callers must not take
    // Finished alone for success.
    const ProcessRunner::Result result = ProcessRunner::run(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}, 10000);
    QCOMPARE(result.outcome, ProcessRunner::Outcome::Finished);
    QCOMPARE(result.exitCode, 3);
    QVERIFY(!result.ok());
}

void tst_ProcessRunner::missingProgramIsNotStarted()
{
    const ProcessRunner::Result result =
        ProcessRunner::run(QStringLiteral("/nonexistent/kestrel-no-such-program"), {}, 10000);
    QCOMPARE(result.outcome, ProcessRunner::Outcome::NotStarted);
    QVERIFY(!result.ok());
    // An empty program name must give the same outcome as a path that does not exist.
    QCOMPARE(ProcessRunner::run(QString(), {}, 1000).outcome, ProcessRunner::Outcome::NotStarted);
}

namespace {

// Signal 0 delivers nothing and just asks whether the process exists; ESRCH is the answer that it
// does not. An ended process that its parent has not yet collected still exists, so the check is
// repeated for about five seconds.
bool gone(qint64 pid)
{
    QElapsedTimer waited;
    waited.start();
    while (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) {
        if (waited.elapsed() > 5000)
            return false;
        QTest::qWait(50);
    }
    return true;
}

} // namespace

void tst_ProcessRunner::timeOutEndsTheProgramAndItsHelpersOnly()
{
    QTemporaryDir dir;
    QProcess bystander;
    bystander.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(bystander.waitForStarted());

    // The shell writes the process id of its background sleep to helper.pid, then waits for it.
    // Without the wait the shell would exit at once and the 700 ms limit would not be reached.
    const QString script =
        QStringLiteral("sleep 60 & echo $! > '%1/helper.pid'; wait").arg(dir.path());
    QElapsedTimer took;
    took.start();
    const ProcessRunner::Result result =
        ProcessRunner::run(QStringLiteral("sh"), {QStringLiteral("-c"), script}, 700);
    QCOMPARE(result.outcome, ProcessRunner::Outcome::TimedOut);
    QVERIFY(took.elapsed() < 5000);

    QFile pidFile(dir.filePath(QStringLiteral("helper.pid")));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    QVERIFY(gone(pidFile.readAll().trimmed().toLongLong()));
    // The bystander is also a child of this test but was not started by run(), so ending the
    // timed-out program must leave it running.
    QCOMPARE(bystander.state(), QProcess::Running);
    bystander.kill();
    bystander.waitForFinished();
}

void tst_ProcessRunner::plainSuffix_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("upper case") << "/home/u/Report.DOCX"
                                << "docx";
    // Dropping $ and ' from t$x't leaves txt.
    QTest::newRow("odd characters dropped") << "/tmp/x.t$x't"
                                            << "txt";
    QTest::newRow("no suffix") << "/tmp/README"
                               << "bin";
    QTest::newRow("last suffix only") << "/tmp/a.ppt.xls"
                                      << "xls";
}

void tst_ProcessRunner::plainSuffix()
{
    QFETCH(QString, source);
    QFETCH(QString, suffix);
    QCOMPARE(OfficeConverter::plainSuffix(source), suffix);
}

QTEST_GUILESS_MAIN(tst_ProcessRunner)
#include "tst_ProcessRunner.moc"
