#pragma once

#include <QString>

namespace kestrel {

// The database to back up, as the server's own connection reaches it.
struct BackupSource
{
    QString driver = QStringLiteral("QPSQL"); // QPSQL or QSQLITE
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString database = QStringLiteral("corvid"); // SQLite: the file's path
    QString user;
    QString password;
    bool osAuthentication = false;
};

struct BackupOutcome
{
    bool ok = false;
    QString error; // why it failed, for the log
};

// One backup into one file, run to its end on the calling thread (the scheduler calls it
// on a worker thread). The file appears under its final name only complete: the dump is
// written to a hidden temporary name in the same folder and linked into place without ever
// replacing an existing file; on any failure nothing is left behind.
class BackupJob
{
public:
    // pg_dump of the PATH, else of the PostgreSQL 15 installation.
    static QString defaultPgDumpProgram();

    static BackupOutcome run(const BackupSource& source, const QString& targetFile,
                             const QString& pgDumpProgram = defaultPgDumpProgram());

    // libpq connection string for source (without the password), every value quoted so
    // that no setting can add connection options of its own.
    static QString connectionString(const BackupSource& source);
    // The arguments of pg_dump: custom format, into file, never prompting for a password.
    static QStringList pgDumpArguments(const BackupSource& source, const QString& file);

private:
    static BackupOutcome dumpPostgres(const BackupSource& source, const QString& file,
                                      const QString& program);
    static BackupOutcome copySqlite(const BackupSource& source, const QString& file);
};

} // namespace kestrel
