/*
 * Makes a compacted copy of an SQLite file in stages: check both paths, reserve a temporary name
 * in the target's directory, run VACUUM INTO on a private connection, then rename the result onto
 * the target. The target is touched only by that final rename. A failure in the last two stages
 * removes the temporary file.
 */
#include "DatabaseCompaction.h"
#include "ErrorOut.h"

#include "CommonLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace kestrel {

namespace {

// The inner block destroys the check query before the vacuum starts, because SQLite refuses VACUUM
// while another statement on the connection is still active.
bool runVacuum(QSqlDatabase& db, const QString& target, QString* error)
{
    {
        // A file that is not a database opens fine and fails on its first read.
        QSqlQuery check(db);
        if (!check.exec(QStringLiteral("select count(*) from sqlite_master"))) {
            setError(error, check.lastError().text());
            return false;
        }
    }
    QSqlQuery vacuum(db);
    if (!vacuum.prepare(QStringLiteral("vacuum into ?"))) {
        setError(error, vacuum.lastError().text());
        return false;
    }
    vacuum.addBindValue(target);
    if (!vacuum.exec()) {
        setError(error, vacuum.lastError().text());
        return false;
    }
    return true;
}

// Runs VACUUM INTO on a connection of its own, removed again in every case.
bool vacuumInto(const QString& source, const QString& target, QString* error)
{
    // Qt keeps connections in a registry by name, so a fresh UUID stops this call from replacing a
    // connection that is already in use.
    const QString name = QStringLiteral("kestrel-compact-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(source);
        // Read-only mode keeps SQLite from creating an empty database when the source has
        // vanished; VACUUM INTO writes only to the new file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            ok = runVacuum(db, target, error);
            db.close();
        } else {
            setError(error, db.lastError().text());
        }
    }
    // Stands outside the block so that the db handle is gone by now; Qt warns and leaves queries
    // unusable when a connection is removed while a handle still refers to it.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

bool CompactAccessDatabase(const QString& source, const QString& target, QString* error)
{
    const QFileInfo sourceInfo(source);
    const QFileInfo targetInfo(target);
    if (!sourceInfo.isFile()) {
        setError(error,
                 QStringLiteral("数据库文件 %1 不存在").arg(QDir::toNativeSeparators(source)));
        return false;
    }
    // Canonical paths resolve links and relative parts, so another spelling of the same file is
    // caught. They are empty for a missing file, hence the existence test first.
    if (targetInfo.exists() && sourceInfo.canonicalFilePath() == targetInfo.canonicalFilePath()) {
        setError(error, QStringLiteral("目标文件不能与数据库文件相同"));
        return false;
    }

    // VACUUM INTO wants a target that does not exist yet: reserve a unique name, free it,
    // let SQLite create it, then move it into place.
    QString temporaryName;
    {
        // Reserved in the target's own directory so that the later rename stays on one file
        // system.
        QTemporaryFile reserve(targetInfo.absoluteDir().filePath(
            QStringLiteral(".%1.XXXXXX").arg(targetInfo.fileName())));
        if (!reserve.open()) {
            setError(error, QStringLiteral("无法在 %1 中创建临时文件")
                                .arg(QDir::toNativeSeparators(targetInfo.absolutePath())));
            return false;
        }
        temporaryName = reserve.fileName();
    }
    QFile::remove(temporaryName);

    QString reason;
    if (!vacuumInto(sourceInfo.absoluteFilePath(), temporaryName, &reason)) {
        QFile::remove(temporaryName);
        setError(error, QStringLiteral("压缩数据库失败：") + reason);
        qCWarning(lcCommon) << "compacting" << source << "failed:" << reason;
        return false;
    }
    std::error_code code;
    // Replaces an existing target, which QFile::rename would refuse to do, and reports failure
    // through code instead of throwing.
    std::filesystem::rename(QFile::encodeName(temporaryName).toStdString(),
                            QFile::encodeName(targetInfo.absoluteFilePath()).toStdString(), code);
    if (code) {
        QFile::remove(temporaryName);
        setError(error, QStringLiteral("无法写入 %1：%2")
                            .arg(QDir::toNativeSeparators(target),
                                 QString::fromLocal8Bit(code.message().c_str())));
        return false;
    }
    return true;
}

} // namespace kestrel
