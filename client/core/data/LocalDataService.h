#pragma once

#include "ClientConfig.h"
#include "DataService.h"

#include <DataOperations.h>

#include <QDateTime>
#include <QSqlDatabase>
#include <memory>

// The local run mode's data side: the client answers the data calls itself, on the SQLite
// file UserData.dll beside the program (database kind 0) or on the PostgreSQL database that
// Configserver.ini names (kind 1), with the query catalogue ClientCtrl.dll beside the
// program. The same data operations as the application server's run underneath, so both
// modes build the same SQL and apply changes the same way. No login, client ID or pushed
// messages here.
class LocalDataService : public DataService
{
public:
    ~LocalDataService() override;

    // Connects and reads the catalogue. Null with the message for the error dialog
    // ("连接数据库出错，错误信息如下：" ...) when the database does not open, or with the
    // catalogue's own message when ClientCtrl.dll cannot be read.
    static std::unique_ptr<LocalDataService> open(const QString& programDir, int dbKind,
                                                  QString* error);
    // On a connection that is already open (tests, tools); dbKind chooses the catalogue
    // text (the memo text for the file database).
    LocalDataService(QSqlDatabase db, int dbKind, const kestrel::QueryCatalogue& catalogue);

    int dbKind() const { return m_dbKind; }
    QSqlDatabase database() const { return m_ops->database(); }

    bool isLocal() const override { return true; }
    void openNamedQuery(kestrel::DataSet& dataSet,
                        const kestrel::NamedQueryRequest& request) override;
    void reopenDataSet(kestrel::DataSet& dataSet) override;
    void applyDeltas(const QString& tableNames, const QString& keyFields,
                     const QList<std::optional<kestrel::DataDelta>>& deltas) override;
    int isExist(const QString& mainKey, const QString& mainKeyValue, const QString& tableName,
                const QString& fieldsName, const QVariantList& fieldsValues) override;
    QString getLikeName(const QString& findName, const QString& tableName,
                        const QString& fieldName) override;
    QDateTime getDateTime() override;
    QString getParam() override;
    QByteArray smsPost(const QString& page, const QByteArray& fields) override;
    int faxPost(const QString& page, const QByteArray& fields) override;
    void login(const QString&, const QString&, const QString&, const QString&) override {}
    void sendMsg(const QString&) override {}

    // Backup and restore of the local database. The file database is copied whole
    // (a consistent copy taken by the database itself); PostgreSQL goes through pg_dump
    // and pg_restore in their custom format. False with the message on failure.
    bool backupDatabase(const QString& fileName, QString* error);
    // A restore of the file database first keeps the file it replaces beside it
    // (previousCopyPath); a file that is no sound database is refused and nothing changes.
    bool restoreDatabase(const QString& fileName, QString* error);
    // Where the last restore kept the database it replaced; empty when none.
    QString previousCopy() const { return m_previousCopy; }
    static QString previousCopyPath(const QString& filePath, const QDateTime& when);
    void closeConnection();

    static QString connectionErrorText(const QString& reason);
    // Brings the file database made by an earlier build up to this build's schema before
    // anything reads it, keeping a copy of it beside it first (previousCopyPath); nothing
    // when it is current. False with the message when the copy or the upgrade fails (the
    // database is then unchanged).
    static bool upgradeFileDatabase(QSqlDatabase& db, const QString& filePath, QString* error);

private:
    QString m_connectionName; // owned connection, removed on destruction
    QString m_filePath;       // the SQLite file
    QString m_previousCopy;
    LocalServerSettings m_server;
    int m_dbKind = 0;
    std::unique_ptr<kestrel::DataOperations> m_ops;
};
