#include "CustomersPgBed.h"

#include "../../../tests/server/PgAppDatabase.h"
#include "BaseDataFixture.h"
#include "NetClientFixture.h"

#include <AccountPassword.h>
#include <PgDatabaseSetup.h>
#include <TestPgCluster.h>

#include <QUuid>

bool CustomersPgBed::setUp(const QString& name,
                           const std::function<QStringList(const QString&)>& fill)
{
    if (!TestPgCluster::available())
        return false;
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const PgDatabaseSetup::Options o =
        pgapp::setupOptions("kestrel_" + name + "_" + suffix, "kestrel_" + name + "_app_" + suffix,
                            QStringLiteral("role-pw"));
    QString error;
    if (!PgDatabaseSetup().run(o, &error)) {
        qWarning() << error;
        return false;
    }
    m_database = o.database;
    m_role = o.role;
    m_connection = name;
    TestPgCluster::addConnection(m_connection, m_database);
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.setUserName(m_role);
    db.setPassword(o.rolePassword);
    if (!db.open() ||
        !AccountPassword::userIdByName(db, QStringLiteral("系统管理员"), &adminId, &error) ||
        !AccountPassword::set(db, adminId, QStringLiteral("admin-pw"), &error))
        return false;
    for (const QString& sql : fill(QStringLiteral("'%1'").arg(adminId))) {
        if (!basedatafixture::exec(db, sql))
            return false;
    }
    // An installation in use has its planner statistics; a bulk load needs them at once.
    QSqlQuery analyze(db);
    if (!analyze.exec(QStringLiteral("analyze")))
        return false;
    m_server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_database, m_role,
                         QStringLiteral("role-pw"));
    if (!basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                    &m_server.context.catalogue, &error) ||
        !m_server.start(m_dir.path(), &error))
        return false;
    client = std::make_unique<TDM_ClientForm>();
    if (!netclient::connectTo(*client, m_server.port(), &error))
        return false;
    client->CurrentUserName = QStringLiteral("系统管理员");
    client->CurrentUserID = adminId;
    client->ServerLogin(QStringLiteral("admin-pw"));
    client->SetLoginState(adminId, QStringLiteral("系统管理员"), QStringLiteral("男"), QString(),
                          basedatafixture::value(db,
                                                 "select Right_Module_ID from "
                                                 "Right_UserRight where User_Sale_Man_ID = ?",
                                                 {adminId})
                              .toString());
    return true;
}

void CustomersPgBed::tearDown()
{
    client.reset();
    m_server.stop();
    if (m_connection.isEmpty())
        return;
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
    if (!m_database.isEmpty())
        pgapp::dropDatabaseAndRole(m_database, m_role);
}
