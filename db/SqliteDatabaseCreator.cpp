/*
 * Builds a new database under a random name in the target's folder, has the installer fill it over
 * a connection of its own, and renames it to the target as the last step. Once the temporary name
 * is chosen, every failure goes through the same cleanup at the end.
 */
#include "SqliteDatabaseCreator.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

SqliteDatabaseCreator::SqliteDatabaseCreator(SchemaInstaller installer)
    : m_installer(std::move(installer))
{
}

namespace {
void removeWithCompanions(const QString& path)
{
    // SQLite keeps its journal, write-ahead log and shared memory in files beside the database,
    // and an interrupted install can leave them behind.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}
} // namespace

bool SqliteDatabaseCreator::create(const QString& path, QString* error) const
{
    const QFileInfo target(path);
    // exists() follows a link, so a link to a file that is gone is only caught by isSymLink().
    if (target.exists() || target.isSymLink()) {
        *error = QStringLiteral("%1 exists already; it was left as it is").arg(path);
        return false;
    }
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir()) {
        *error = QStringLiteral("the folder %1 does not exist").arg(folder.filePath());
        return false;
    }
    if (!folder.isWritable()) {
        *error = QStringLiteral("the folder %1 is not writable").arg(folder.filePath());
        return false;
    }
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    const QString temp = target.absoluteFilePath() + QStringLiteral(".tmp-") + token;
    const QString connection = QStringLiteral("kestrel-create-sqlite-") + token;
    bool ok = false;
    {
        // The handle lives in a block of its own because Qt wants no QSqlDatabase object of a
        // connection left when removeDatabase() runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(temp);
        if (!db.open())
            *error = db.lastError().text();
        else
            ok = m_installer.install(db, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // QFile::rename does not overwrite, so a file that appeared at the target in the meantime
    // makes this fail.
    if (ok && !QFile::rename(temp, target.absoluteFilePath())) {
        *error = QStringLiteral("cannot move the new database to %1").arg(path);
        ok = false;
    }
    if (!ok)
        removeWithCompanions(temp);
    return ok;
}
