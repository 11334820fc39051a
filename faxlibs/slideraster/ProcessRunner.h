#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs one outside program from an argument list (never through a shell) and
// waits for it at most a given time. The program runs in a process group of
// its own, so that on a time-out the program and the helpers it started are
// ended, and nothing else: other instances of the same program stay running.
class ProcessRunner
{
public:
    enum class Outcome
    {
        Finished,
        NotStarted,
        TimedOut,
        Crashed
    };

    struct Result
    {
        Outcome outcome = Outcome::NotStarted;
        int exitCode = -1;
        QByteArray output; // stdout and stderr, the last few kilobytes
        bool ok() const { return outcome == Outcome::Finished && exitCode == 0; }
        QString describe() const;
    };

    static Result
    run(const QString& program, const QStringList& arguments, int timeoutMs,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
};
