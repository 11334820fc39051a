/*
 * Runs a program to its end or to a deadline and reports the outcome with the tail of its output.
 * One deadline covers both starting and running; the wait loop collects output as it goes, and the
 * process group is killed after a time-out or an unsuccessful exit.
 */
#include "ProcessRunner.h"

#include "SlideRasterLog.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr qsizetype OutputTail = 8192;

// With 8000 bytes held and 500 added, the oldest 308 are dropped to return to 8192.
void keepTail(QByteArray& output, const QByteArray& more)
{
    output += more;
    if (output.size() > OutputTail)
        output = output.right(OutputTail);
}

} // namespace

QString ProcessRunner::Result::describe() const
{
    switch (outcome) {
    case Outcome::NotStarted:
        return QStringLiteral("could not be started");
    case Outcome::TimedOut:
        return QStringLiteral("timed out and was ended");
    case Outcome::Crashed:
        return QStringLiteral("crashed");
    case Outcome::Finished:
        break;
    }
    return QStringLiteral("exited with code %1").arg(exitCode);
}

ProcessRunner::Result ProcessRunner::run(const QString& program, const QStringList& arguments,
                                         int timeoutMs, const QProcessEnvironment& environment)
{
    // Starts as NotStarted with exit code -1, which the early returns below rely on.
    Result result;
    if (program.isEmpty())
        return result;

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // A group of its own: a time-out can then end exactly what this call started.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    QDeadlineTimer deadline(qMax(1, timeoutMs));
    process.start();
    // At least 1 ms is passed, even if the deadline has just expired.
    if (!process.waitForStarted(int(qMax<qint64>(1, deadline.remainingTime())))) {
        qCWarning(lcSlideRaster) << "cannot start" << program << process.errorString();
        return result;
    }
    // Taken now because QProcess no longer reports the id once the process has ended.
    const qint64 group = process.processId();
    const auto endGroup = [group] {
        // A negative pid addresses a whole group. The guard matters: kill(-1) would reach every
        // process we may signal, and kill(0) our own group.
        if (group > 1)
            ::kill(pid_t(-group), SIGKILL);
    };

    while (process.state() != QProcess::NotRunning) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            break;
        // Waits in slices of at most 200 ms so output is trimmed regularly; with 150 ms left, it
        // waits only 150.
        process.waitForFinished(int(qMin<qint64>(left, 200)));
        keepTail(result.output, process.readAll());
    }

    if (process.state() != QProcess::NotRunning) {
        qCWarning(lcSlideRaster) << program << "did not finish within" << timeoutMs
                                 << "ms; ending it";
        endGroup();
        // Gives the killed process up to five seconds to be reaped before its last output is read.
        process.waitForFinished(5000);
        keepTail(result.output, process.readAll());
        result.outcome = Outcome::TimedOut;
        return result;
    }

    keepTail(result.output, process.readAll());
    result.exitCode = process.exitCode();
    result.outcome =
        process.exitStatus() == QProcess::NormalExit ? Outcome::Finished : Outcome::Crashed;
    if (!result.ok())
        endGroup(); // helpers a failed run may have left behind
    return result;
}
