/*
 * Writes one database backup. The run method reserves a hidden temporary file beside the target,
 * lets either pg_dump or the SQLite compaction fill it, then hard-links it to the final name and
 * removes the temporary one. A BackupOutcome carries success or the error text through these
 * steps, and the result is logged at the end. Nothing is shared between calls, and the calling
 * thread blocks until the backup has ended.
 */
#include "BackupJob.h"

#include "BackupLog.h"

#include <DatabaseCompaction.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kestrel {

namespace {

// Backslashes are doubled before quotes are escaped; the other way round, the backslash put before
// a quote would itself be doubled and the quote would end the value. For example, a'b\c becomes
// 'a\'b\\c'.
QString quoteConnValue(const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Reserves a hidden unique name beside target; the caller owns (and removes) the file.
QString reserveTemporary(const QString& target, QString* error)
{
    const QFileInfo info(target);
    // QTemporaryFile replaces the XXXXXX with characters that make the name unique, and opening it
    // creates the file, which keeps the name taken.
    QTemporaryFile reserve(
        info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    // The file must outlive this local object, which would otherwise delete it on return.
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        *error = QStringLiteral("无法在 %1 中创建临时文件：%2")
                     .arg(QDir::toNativeSeparators(info.absolutePath()), reserve.errorString());
        return {};
    }
    return reserve.fileName();
}

// Moves temporary to target unless target exists: link() refuses an existing name, so a
// backup file is never replaced, not even by a race with another writer.
bool publish(const QString& temporary, const QString& target, QString* error)
{
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(target);
    // A hard link works only within one file system, which is why the temporary file lies in the
    // target's own folder. After the link both names lead to the same data, so unlinking the first
    // one loses nothing.
    if (::link(from.constData(), to.constData()) != 0) {
        *error = QStringLiteral("无法写入 %1：%2")
                     .arg(QDir::toNativeSeparators(target),
                          QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::unlink(from.constData());
    return true;
}

} // namespace

QString BackupJob::defaultPgDumpProgram()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    if (!found.isEmpty())
        return found;
    return QStringLiteral("/usr/lib/postgresql/15/bin/pg_dump");
}

QString BackupJob::connectionString(const BackupSource& source)
{
    // A setting left out here falls back on libpq's own default. Host db1, port 5432, no user and
    // database corvid give host='db1' port='5432' dbname='corvid'.
    QStringList parts;
    if (!source.host.isEmpty())
        parts << QStringLiteral("host=") + quoteConnValue(source.host);
    if (source.port > 0)
        parts << QStringLiteral("port=") + quoteConnValue(QString::number(source.port));
    if (!source.osAuthentication && !source.user.isEmpty())
        parts << QStringLiteral("user=") + quoteConnValue(source.user);
    parts << QStringLiteral("dbname=") + quoteConnValue(source.database);
    return parts.join(QLatin1Char(' '));
}

QStringList BackupJob::pgDumpArguments(const BackupSource& source, const QString& file)
{
    // pg_dump accepts a whole connection string as --dbname. With --no-password it fails when a
    // password is missing instead of waiting for input.
    return {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
            QStringLiteral("--file=") + file,
            QStringLiteral("--dbname=") + connectionString(source)};
}

BackupOutcome BackupJob::run(const BackupSource& source, const QString& targetFile,
                             const QString& pgDumpProgram)
{
    BackupOutcome outcome;
    // This early test saves a useless dump; the link in publish still decides if the file appears
    // in the meantime.
    if (QFileInfo::exists(targetFile)) {
        outcome.error =
            QStringLiteral("备份文件 %1 已经存在").arg(QDir::toNativeSeparators(targetFile));
        return outcome;
    }
    QString temporary = reserveTemporary(targetFile, &outcome.error);
    if (temporary.isEmpty())
        return outcome;

    // Any driver other than QSQLITE is dumped with pg_dump. The assignment replaces the whole
    // outcome, including its error text.
    outcome = source.driver == QLatin1String("QSQLITE")
                  ? copySqlite(source, temporary)
                  : dumpPostgres(source, temporary, pgDumpProgram);
    if (outcome.ok && !publish(temporary, targetFile, &outcome.error))
        outcome.ok = false;
    // Runs after success and failure alike: a failed dump leaves a partial file to delete, while
    // after publish the name is already gone and this does nothing.
    QFile::remove(temporary);
    if (!outcome.ok)
        qCWarning(lcBackup).noquote() << "backup to" << targetFile << "failed:" << outcome.error;
    else
        qCInfo(lcBackup).noquote() << "backup written to" << targetFile;
    return outcome;
}

BackupOutcome BackupJob::dumpPostgres(const BackupSource& source, const QString& file,
                                      const QString& program)
{
    BackupOutcome outcome;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password reaches pg_dump only through its own environment, never its arguments
    // (which any local user can read from the process list).
    env.remove(QStringLiteral("PGPASSFILE"));
    // Without a password to send, an inherited PGPASSWORD is dropped too, so pg_dump does not log
    // in with a value from the server's environment.
    if (source.osAuthentication || source.password.isEmpty())
        env.remove(QStringLiteral("PGPASSWORD"));
    else
        env.insert(QStringLiteral("PGPASSWORD"), source.password);

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(program);
    process.setArguments(pgDumpArguments(source, file));
    // Reading from the null device ends at once, so the child cannot hang on input.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted()) {
        outcome.error = QStringLiteral("无法启动 %1：%2").arg(program, process.errorString());
        return outcome;
    }
    // -1 means no time limit, since a dump's duration depends on the database size.
    process.waitForFinished(-1);
    const QString messages = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // The exit code is meaningful only after a normal exit, so a crash is tested first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        outcome.error = QStringLiteral("pg_dump 失败（%1）：%2")
                            .arg(process.exitStatus() == QProcess::NormalExit
                                     ? QStringLiteral("exit code %1").arg(process.exitCode())
                                     : QStringLiteral("crashed"),
                                 messages);
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

BackupOutcome BackupJob::copySqlite(const BackupSource& source, const QString& file)
{
    BackupOutcome outcome;
    outcome.ok = CompactAccessDatabase(source.database, file, &outcome.error);
    return outcome;
}

} // namespace kestrel
