/*
 * Answers the data calls of the local run mode straight from a database: an SQLite file or a
 * PostgreSQL server, chosen by the database kind. open() connects, upgrades a file database where
 * needed, loads the query catalogue and only then builds the service, which owns the named
 * connection until its destructor. Queries and changes go through one DataOperations object, with
 * its errors translated to ClientError. Backup and restore work on the file itself or run the
 * PostgreSQL tools, and a restore first keeps a copy of the data it replaces.
 */
#include "LocalDataService.h"

#include "ClientDataLog.h"
#include "ClientError.h"
#include "RunModeChoice.h"

#include <DataError.h>
#include <DataOpsError.h>
#include <DataSet.h>
#include <FaxAccountRelay.h>
#include <PgSession.h>
#include <SchemaUpgrader.h>
#include <SmsAccountRelay.h>
#include <WriteRuleSource.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <filesystem>

using namespace kestrel;

namespace {

QueryCatalogue::TextChoice textChoiceFor(int dbKind)
{
    return dbKind == DbKindFile ? QueryCatalogue::TextChoice::MemoOrQuery
                                : QueryCatalogue::TextChoice::Query;
}

// The data operations report their own error type; the client's callers expect
// ClientError with the same text.
template <typename F>
auto translated(F&& f)
{
    // Wraps a call and passes its result through; exceptions of other types leave unchanged.
    try {
        return f();
    } catch (const DataOpsError& e) {
        throw ClientError(e.message());
    } catch (const DataError& e) {
        throw ClientError(e.message());
    }
}

bool isSqliteFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The length is given because the header's sixteenth byte is a zero, which a plain C string
    // would drop. A shorter file gives fewer bytes and does not match.
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

// A file is taken as a database only when SQLite reads it through: the header alone lets
// a truncated or overwritten backup through, and restoring that would lose every record.
bool isSoundSqliteFile(const QString& path)
{
    if (!isSqliteFile(path)) {
        return false;
    }
    // A fresh name keeps this check apart from the service's own connection.
    const QString connection = QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool sound = false;
    {
        // The inner block ends the handle and the query before removeDatabase, which must not run
        // while either still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // Read-only, so checking a backup cannot alter it.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery check(db);
            // A sound database answers with the single row "ok"; problems come as other text or
            // several rows, hence the second next() that must fail.
            sound = check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next() &&
                    check.value(0).toString() == QLatin1String("ok") && !check.next();
            // Ends the statement so that it does not hold the connection open when it is closed.
            check.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return sound;
}

} // namespace

LocalDataService::LocalDataService(QSqlDatabase db, int dbKind, const QueryCatalogue& catalogue)
    : m_dbKind(dbKind), m_ops(std::make_unique<DataOperations>(db, catalogue))
{
    // The same write rules as the application server's, so both run modes agree.
    static const auto rules = std::make_shared<const WriteRules>(WriteRuleSource::builtIn());
    m_ops->setWriteRules(rules);
}

LocalDataService::~LocalDataService()
{
    // The operations object holds a handle to the connection, so it goes before the connection is
    // removed.
    m_ops.reset();
    // The name is set only by open(); a service constructed directly on a connection leaves that
    // connection to its creator.
    if (!m_connectionName.isEmpty()) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QString LocalDataService::connectionErrorText(const QString& reason)
{
    return QStringLiteral("连接数据库出错，错误信息如下：\r'") + reason + QLatin1Char('\'');
}

// Returns the ready service, or null with the reason in error, which must not be null. Steps after
// the connection is registered leave through fail, so a failed attempt leaves no named connection
// behind.
std::unique_ptr<LocalDataService> LocalDataService::open(const QString& programDir, int dbKind,
                                                         QString* error)
{
    const QDir dir(programDir);
    const QString connectionName =
        QStringLiteral("kestrel-local-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    LocalServerSettings server;
    QString filePath;
    QSqlDatabase db;
    if (dbKind == DbKindFile) {
        filePath = dir.filePath(QStringLiteral("UserData.dll"));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(filePath);
    } else {
        IniFile ini(dir.filePath(LocalServerSettings::fileName()));
        QString readError;
        if (!ini.load(&readError)) {
            *error = connectionErrorText(readError);
            // No connection is registered yet on this path, so there is nothing for fail to undo.
            return nullptr;
        }
        server = LocalServerSettings::read(ini);
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setDatabaseName(server.databaseName);
        // Without a password login, user name and password stay unset and the PostgreSQL client
        // library applies its own defaults.
        if (server.usesPasswordLogin()) {
            db.setUserName(server.userName);
            db.setPassword(server.password);
        }
        db.setConnectOptions(kestrel::PgSession::connectOptions());
    }
    // The order matters: close the connection, let go of the local handle, then remove the name,
    // since Qt warns when a connection is removed while a handle still refers to it.
    auto fail = [&](const QString& message) {
        *error = message;
        QSqlDatabase::database(connectionName, false).close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return nullptr;
    };
    // Tested before opening because SQLite would create an empty database for a missing file and
    // notice a foreign file only at a later statement.
    if (dbKind == DbKindFile && !isSqliteFile(filePath)) {
        return fail(connectionErrorText(QStringLiteral("“%1”不是有效的数据库文件").arg(filePath)));
    }
    if (!db.open()) {
        return fail(connectionErrorText(db.lastError().text()));
    }
    if (QString sessionError; !kestrel::PgSession::require(db, &sessionError)) {
        return fail(connectionErrorText(sessionError));
    }
    if (dbKind == DbKindFile) {
        // SQLite by default leaves reference checks off on a new connection, so they are switched
        // on for each one.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        QString upgradeError;
        if (!upgradeFileDatabase(db, filePath, &upgradeError)) {
            return fail(upgradeError);
        }
    }
    QueryCatalogue catalogue(textChoiceFor(dbKind));
    QString catalogueError;
    if (!catalogue.load(dir.filePath(QStringLiteral("ClientCtrl.dll")), &catalogueError)) {
        return fail(catalogueError);
    }
    std::unique_ptr<LocalDataService> service(new LocalDataService(db, dbKind, catalogue));
    // From here on the service's destructor closes and removes the connection.
    service->m_connectionName = connectionName;
    service->m_filePath = filePath;
    service->m_server = server;
    return service;
}

// True means the file can be used: it was current, is not recognised as the application's
// database, or has been upgraded. False means the copy or the upgrade failed, with the reason in
// error.
bool LocalDataService::upgradeFileDatabase(QSqlDatabase& db, const QString& filePath,
                                           QString* error)
{
    const SchemaUpgrader upgrader;
    if (upgrader.isCurrent(db) || !SchemaUpgrader::isApplicationDatabase(db)) {
        return true;
    }
    // A consistent copy of the database as it was, beside it, before anything changes.
    const QString copy = previousCopyPath(filePath, QDateTime::currentDateTime());
    // VACUUM INTO writes a consistent copy through the open connection but refuses a target that
    // already has content; previousCopyPath supplies an unused name.
    QSqlQuery vacuum(db);
    vacuum.prepare(QStringLiteral("VACUUM INTO ?"));
    vacuum.addBindValue(copy);
    if (!vacuum.exec()) {
        *error = QStringLiteral("升级数据库前无法保留原数据库的副本“%1”：%2")
                     .arg(copy, vacuum.lastError().text());
        return false;
    }
    SchemaUpgrader::Report report;
    // The upgrader puts its reason in error, and the next line wraps that text in the full
    // message.
    if (!upgrader.upgrade(db, &report, error)) {
        *error = QStringLiteral("数据库升级失败，数据库没有任何改动：%1").arg(*error);
        return false;
    }
    qCInfo(lcClientData).noquote()
        << "database upgraded:" << report.summary() << "- the previous database is kept in" << copy;
    return true;
}

void LocalDataService::openNamedQuery(DataSet& dataSet, const NamedQueryRequest& request)
{
    QString text;
    QString error;
    // Encoding comes first, so a request that cannot be kept as command text raises before the
    // data set is touched.
    if (!NamedQueryRequestCodec::Encode(request, &text, &error)) {
        throw ClientError(error);
    }
    SessionValues session{m_session.userId, m_session.userName, m_session.rightGroupId,
                          m_session.departmentId};
    const DataOperations::OpenResult result =
        translated([&] { return m_ops->openNamedQuery(request, dataSet, &session); });
    // An unknown name raises here, before the command text is set, so the data set does not take
    // over this request.
    if (result.status == DataOperations::OpenStatus::UnknownName) {
        throw ClientError(QStringLiteral("无法找到") + request.queryName);
    }
    // A query that fails is only logged and its set closed; the request is still kept below, so
    // reopenDataSet can try again.
    if (result.status == DataOperations::OpenStatus::Failed) {
        qCInfo(lcClientData) << "named query" << request.queryName
                             << "did not open:" << result.error;
        dataSet.close();
    }
    // The request, not the SQL, is what the data set keeps: reopening builds the text
    // again, with the session values of that moment.
    dataSet.setCommandText(text);
}

void LocalDataService::reopenDataSet(DataSet& dataSet)
{
    NamedQueryRequest request;
    // Without a request that can be decoded there is nothing to run, so the set is closed rather
    // than left with old rows.
    if (dataSet.commandText().isEmpty() ||
        !NamedQueryRequestCodec::Decode(dataSet.commandText(), &request)) {
        dataSet.close();
        return;
    }
    openNamedQuery(dataSet, request);
}

void LocalDataService::applyDeltas(const QString& tableNames, const QString& keyFields,
                                   const QList<std::optional<DataDelta>>& deltas)
{
    // Deletions by key carry many empty places after the last change log.
    QList<std::optional<DataDelta>> trimmed = deltas;
    // Only empty places at the end go; gaps inside stay, because place i belongs to table i.
    // Delta, empty, delta, empty becomes three entries, and 36 places with two deltas in front
    // become two.
    while (!trimmed.isEmpty() && !trimmed.last()) {
        trimmed.removeLast();
    }
    translated([&] {
        m_ops->applyDeltas(tableNames, keyFields, trimmed, m_session.userId);
        return 0;
    });
}

int LocalDataService::isExist(const QString& mainKey, const QString& mainKeyValue,
                              const QString& tableName, const QString& fieldsName,
                              const QVariantList& fieldsValues)
{
    return translated([&] {
        return m_ops->isExist(mainKey, mainKeyValue, tableName, fieldsName, fieldsValues,
                              m_session.userId);
    });
}

QString LocalDataService::getLikeName(const QString& findName, const QString& tableName,
                                      const QString& fieldName)
{
    return translated(
        [&] { return m_ops->similarNames(findName, tableName, fieldName, m_session.userId); });
}

QDateTime LocalDataService::getDateTime()
{
    // In the local run the time is this computer's own clock.
    return QDateTime::currentDateTime();
}

QString LocalDataService::getParam()
{
    return QStringLiteral("111111111");
}

namespace {
// The local run's password cipher, the one the desk stores the account passwords with.
MailPasswordCipher localPasswordCipher()
{
    QString error;
    MailPasswordCipher cipher =
        MailPasswordCipher::fromLocalFile(MailPasswordCipher::localKeyPath(), &error);
    // A problem with the key file is logged, not raised; the cipher is returned as fromLocalFile
    // made it.
    if (!error.isEmpty())
        qCWarning(lcClientData).noquote() << error;
    return cipher;
}
} // namespace

QByteArray LocalDataService::smsPost(const QString& page, const QByteArray& fields)
{
    return translated([&] {
        // A relay is made for each call, so it works with the user and service address set at that
        // moment.
        kestrel::SmsAccountRelay relay(m_ops->database(), m_ops->writeRules(), m_session.userId,
                                       m_smsAddress);
        relay.setPasswordCipher(localPasswordCipher());
        return relay.post(page, kestrel::SmsAccountRelay::parseForm(fields));
    });
}

int LocalDataService::faxPost(const QString& page, const QByteArray& fields)
{
    return translated([&] {
        kestrel::FaxAccountRelay relay(m_ops->database(), m_ops->writeRules(), m_session.userId,
                                       m_faxAddress);
        relay.setPasswordCipher(localPasswordCipher());
        // The fields are form-encoded as for SMS, so the same parser reads them; the reply is
        // turned into the number callers expect.
        return relay.post(page, kestrel::SmsAccountRelay::parseForm(fields)).toInt();
    });
}

void LocalDataService::closeConnection()
{
    // Closes but does not remove the connection; removal is left to the destructor.
    m_ops->database().close();
}

// Writes a full copy to fileName: an SQLite database for the file kind, a pg_dump archive
// otherwise. On false, error holds the reason.
bool LocalDataService::backupDatabase(const QString& fileName, QString* error)
{
    if (m_dbKind == DbKindFile) {
        // VACUUM INTO does not overwrite, so an earlier backup of that name is deleted first.
        if (QFileInfo::exists(fileName) && !QFile::remove(fileName)) {
            *error = QStringLiteral("无法覆盖备份文件“%1”").arg(fileName);
            return false;
        }
        QSqlQuery query(m_ops->database());
        query.prepare(QStringLiteral("VACUUM INTO ?"));
        query.addBindValue(fileName);
        if (!query.exec()) {
            *error = query.lastError().text();
            return false;
        }
        return true;
    }
    QProcess dump;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (m_server.usesPasswordLogin()) {
        // The environment carries the password so that pg_dump need not prompt for it and it does
        // not appear among the arguments.
        env.insert(QStringLiteral("PGPASSWORD"), m_server.password);
    }
    dump.setProcessEnvironment(env);
    // The custom format is one that pg_restore can read; a plain SQL script is not.
    QStringList args{QStringLiteral("--format=custom"),
                     QStringLiteral("--file"),
                     fileName,
                     QStringLiteral("--host"),
                     m_server.host,
                     QStringLiteral("--port"),
                     QString::number(m_server.port)};
    if (m_server.usesPasswordLogin()) {
        args << QStringLiteral("--username") << m_server.userName;
    }
    args << QStringLiteral("--dbname") << m_server.databaseName;
    dump.start(QStringLiteral("pg_dump"), args);
    // Waits without a time limit, so the call blocks until the dump ends. A program that could not
    // start, a crash and a nonzero exit code all count as failure.
    if (!dump.waitForFinished(-1) || dump.exitStatus() != QProcess::NormalExit ||
        dump.exitCode() != 0) {
        *error = QString::fromLocal8Bit(dump.readAllStandardError()).trimmed();
        // A program that never started wrote nothing to its error output; QProcess then supplies
        // the reason.
        if (error->isEmpty()) {
            *error = dump.errorString();
        }
        return false;
    }
    return true;
}

QString LocalDataService::previousCopyPath(const QString& filePath, const QDateTime& when)
{
    const QString stem =
        filePath + QLatin1Char('.') + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Never the name of a copy already there: a restore from it within the same second
    // would otherwise overwrite the very file it restores.
    QString path = stem + QStringLiteral(".bak");
    // With T for the time stamp, the names tried are db.T.bak, db.T-2.bak, db.T-3.bak, until one
    // is free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral("-%1.bak").arg(n);
    return path;
}

bool LocalDataService::restoreDatabase(const QString& fileName, QString* error)
{
    if (m_dbKind == DbKindFile) {
        const QString invalid = QStringLiteral("“%1”不是有效的数据库备份文件").arg(fileName);
        // Checked while the connection is still open, so a bad backup is refused without
        // disturbing the running database.
        if (!isSoundSqliteFile(fileName)) {
            *error = invalid;
            return false;
        }
        QSqlDatabase db = m_ops->database();
        // Closed before the file is copied and replaced beneath it; every path from here reaches
        // the reopening below.
        db.close();
        // Copy beside the database and check the copy before the swap, so a failed or
        // damaged copy keeps the old file; the replaced database stays beside it.
        const QString staging = m_filePath + QStringLiteral(".restore");
        // QFile::copy does not overwrite, so a leftover from an interrupted restore would make the
        // copy fail.
        QFile::remove(staging);
        bool ok = QFile::copy(fileName, staging) && isSoundSqliteFile(staging);
        if (!ok) {
            *error = QFileInfo::exists(staging)
                         ? invalid
                         : QStringLiteral("无法恢复数据库文件“%1”").arg(m_filePath);
        }
        // Cleared so that the member names a copy only when this restore made one.
        m_previousCopy.clear();
        if (ok && QFileInfo::exists(m_filePath)) {
            const QString previous = previousCopyPath(m_filePath, QDateTime::currentDateTime());
            // If the old database cannot be kept, ok turns false and the swap is skipped.
            ok = QFile::copy(m_filePath, previous);
            if (ok) {
                m_previousCopy = previous;
            } else {
                *error = QStringLiteral("无法保留原数据库的副本“%1”").arg(previous);
            }
        }
        if (ok) {
            std::error_code ec;
            // This rename replaces an existing target, which QFile::rename would refuse. Staging
            // lies in the same folder, so the file is moved rather than copied again.
            std::filesystem::rename(staging.toStdString(), m_filePath.toStdString(), ec);
            ok = !ec;
            if (!ok) {
                *error = QStringLiteral("无法恢复数据库文件“%1”").arg(m_filePath);
            }
        }
        // After a successful swap the name is already gone; after a failure this clears the unused
        // copy.
        QFile::remove(staging);
        if (ok) {
            qCInfo(lcClientData) << "database restored from" << fileName << "previous copy"
                                 << m_previousCopy;
        }
        // a new connection to the file forgets the pragma: reference checks would be off
        // for the rest of the run after a restore that failed
        if (db.open()) {
            QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        }
        // The restored file may have other tables or columns, so the schema is read again from the
        // reopened connection.
        m_ops->schema().load(db);
        return ok;
    }
    // pg_restore replaces the tables in place: dump the database first, beside the chosen
    // backup, so the data it replaces can be had back.
    m_previousCopy.clear();
    // The copy is named after the database but placed in the backup's folder: restoring /b/x.bak
    // into database shop keeps the old data as /b/shop.T.bak, T being the time stamp.
    const QString previous =
        previousCopyPath(QFileInfo(fileName).absoluteDir().filePath(m_server.databaseName),
                         QDateTime::currentDateTime());
    QString dumpError;
    if (!backupDatabase(previous, &dumpError)) {
        // Removes what a failed dump may have left, so a partial file is not mistaken for a usable
        // copy.
        QFile::remove(previous);
        *error = QStringLiteral("无法保留原数据库的副本“%1”：%2").arg(previous, dumpError);
        return false;
    }
    // Set before the restore runs, so the copy's name is known even when the restore fails.
    m_previousCopy = previous;
    QProcess restore;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (m_server.usesPasswordLogin()) {
        env.insert(QStringLiteral("PGPASSWORD"), m_server.password);
    }
    restore.setProcessEnvironment(env);
    // Existing objects are dropped before they are created again, without errors for missing ones,
    // and the single transaction undoes everything if any step fails.
    QStringList args{QStringLiteral("--clean"),
                     QStringLiteral("--if-exists"),
                     QStringLiteral("--single-transaction"),
                     QStringLiteral("--host"),
                     m_server.host,
                     QStringLiteral("--port"),
                     QString::number(m_server.port)};
    if (m_server.usesPasswordLogin()) {
        args << QStringLiteral("--username") << m_server.userName;
    }
    // The archive comes last, as the argument without an option.
    args << QStringLiteral("--dbname") << m_server.databaseName << fileName;
    restore.start(QStringLiteral("pg_restore"), args);
    if (!restore.waitForFinished(-1) || restore.exitStatus() != QProcess::NormalExit ||
        restore.exitCode() != 0) {
        *error = QString::fromLocal8Bit(restore.readAllStandardError()).trimmed();
        if (error->isEmpty()) {
            *error = restore.errorString();
        }
        return false;
    }
    return true;
}
