/*
 * Runs kestrel-admin as a child process for the admin tests and hands back its exit code and both
 * output streams once it ends.
 */
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// One run of kestrel-admin with its exit code and output.
struct AdminRun
{
    int exitCode = -1;
    QString out;
    QString err;
    bool finished = false;
};

inline AdminRun
runAdmin(const QStringList& arguments, const QByteArray& input = {},
         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KESTREL_ADMIN_PATH), arguments);
    AdminRun run;
    if (!process.waitForStarted())
        return run;
    process.write(input);
    // The tool sees an end of file after the last input byte, so a read of standard input cannot
    // wait for more.
    process.closeWriteChannel();
    run.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
