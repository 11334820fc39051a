#pragma once

// A client on a fresh application database with the real schema, seed rows and named
// queries (as kestrel-admin makes it), for the rights windows' tests: in the local run mode
// on SQLite, or against the application server. A counting data side shows how many update
// calls a step made.

#include "BuiltInCatalogue.h"
#include "DM_Client.h"
#include "DataService.h"

#include <DataSet.h>

#include <DbSources.h>
#include <NamedQuerySource.h>
#include <QueryCatalogue.h>
#include <QueryCatalogueFile.h>
#include <SchemaInstaller.h>

#include <LocalDataService.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace rightsfixture {

// Forwards every call and counts the update calls.
class CountingService : public DataService
{
public:
    explicit CountingService(std::unique_ptr<DataService> inner) : m_inner(std::move(inner)) {}

    int applyCalls = 0;
    QStringList appliedTables;
    QString unansweredQuery; // this named query gives no row at all

    bool isLocal() const override { return m_inner->isLocal(); }
    void openNamedQuery(kestrel::DataSet& ds, const kestrel::NamedQueryRequest& r) override
    {
        m_inner->openNamedQuery(ds, r);
        if (r.queryName == unansweredQuery)
            ds.clear();
    }
    void reopenDataSet(kestrel::DataSet& ds) override { m_inner->reopenDataSet(ds); }
    void applyDeltas(const QString& tables, const QString& keys,
                     const QList<std::optional<kestrel::DataDelta>>& deltas) override
    {
        ++applyCalls;
        appliedTables << tables;
        m_inner->applyDeltas(tables, keys, deltas);
    }
    int isExist(const QString& a, const QString& b, const QString& c, const QString& d,
                const QVariantList& e) override
    {
        return m_inner->isExist(a, b, c, d, e);
    }
    QString getLikeName(const QString& a, const QString& b, const QString& c) override
    {
        return m_inner->getLikeName(a, b, c);
    }
    QDateTime getDateTime() override { return m_inner->getDateTime(); }
    QString getParam() override { return m_inner->getParam(); }
    QByteArray smsPost(const QString& page, const QByteArray& fields) override
    {
        m_inner->setSmsServiceAddress(m_smsAddress);
        return m_inner->smsPost(page, fields);
    }
    int faxPost(const QString& page, const QByteArray& fields) override
    {
        m_inner->setFaxServerAddress(m_faxAddress);
        return m_inner->faxPost(page, fields);
    }
    void login(const QString& a, const QString& b, const QString& c, const QString& d) override
    {
        m_inner->login(a, b, c, d);
    }
    void sendMsg(const QString& text) override { m_inner->sendMsg(text); }
    void setSession(const Session& session) override
    {
        DataService::setSession(session);
        m_inner->setSession(session);
    }

private:
    std::unique_ptr<DataService> m_inner;
};

using builtin::writeCatalogue;

inline kestrel::QueryCatalogue catalogue(const QString& path)
{
    // A local file takes a query's SQLite text where it has one, as the desk's local mode does.
    kestrel::QueryCatalogue c(kestrel::QueryCatalogue::TextChoice::MemoOrQuery);
    QString error;
    if (!c.load(path, &error))
        qWarning() << "catalogue:" << error;
    return c;
}

inline QVariant scalar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        qWarning() << sql << q.lastError().text();
        return QVariant();
    }
    return q.value(0);
}

inline int count(QSqlDatabase db, const QString& sql)
{
    const QVariant v = scalar(db, sql);
    return v.isValid() ? v.toInt() : -1;
}

inline QString quoted(const QString& text)
{
    return QStringLiteral("'") + QString(text).replace('\'', QStringLiteral("''")) +
           QStringLiteral("'");
}

// The key of a row found by a unique name.
inline QString keyOf(QSqlDatabase db, const QString& table, const QString& keyField,
                     const QString& nameField, const QString& name)
{
    return scalar(db, QStringLiteral("select %1 from %2 where %3 = %4")
                          .arg(keyField, table, nameField, quoted(name)))
        .toString();
}

// Logs the client in as the administrator (group "总经理") and loads the rights data sets.
inline void loginAsAdministrator(TDM_ClientForm& form, QSqlDatabase db)
{
    const QString user = keyOf(db, "User_Sale_Man", "User_Sale_Man_ID", "User_Sale_Man_Name",
                               QStringLiteral("系统管理员"));
    const QString group =
        keyOf(db, "Right_Module", "Right_Module_ID", "Right_Module_Name", QStringLiteral("总经理"));
    const QString department =
        scalar(db, "select User_Department_ID from User_Sale_Man where User_Sale_Man_ID = " +
                       quoted(user))
            .toString();
    form.SetLoginState(user, QStringLiteral("系统管理员"), QStringLiteral("男"), department, group);
    form.OpenRightDataSets();
}

// The local run mode on a fresh SQLite database in a folder of its own.
class LocalClient
{
public:
    LocalClient()
    {
        static int serial = 0;
        m_connection = QStringLiteral("rights_local_%1").arg(++serial);
        const QString file = m_dir.filePath(QStringLiteral("UserData.dll"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(file);
        QString error;
        if (!db.open() || !SchemaInstaller::configureConnection(db, &error) ||
            !SchemaInstaller().install(db, &error)) {
            qWarning() << "database:" << error << db.lastError().text();
            return;
        }
        const QString path = m_dir.filePath(QStringLiteral("ClientCtrl.dll"));
        if (!writeCatalogue(path))
            return;
        auto counting = std::make_unique<CountingService>(
            std::make_unique<LocalDataService>(db, 0, catalogue(path)));
        service = counting.get();
        form = std::make_unique<TDM_ClientForm>();
        form->useDataService(std::move(counting));
        loginAsAdministrator(*form, db);
    }
    ~LocalClient()
    {
        form.reset();
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }

    bool ok() const { return form != nullptr; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_connection, false); }

    std::unique_ptr<TDM_ClientForm> form;
    CountingService* service = nullptr;

private:
    QTemporaryDir m_dir;
    QString m_connection;
};

} // namespace rightsfixture
