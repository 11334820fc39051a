/*
 * Sets up and takes down a complete client, server and database chain for the customer benchmarks.
 * setUp creates a database and role, loads the caller's rows over the bed's own connection, starts
 * an application server and logs a client in through it. The server runs in this process or in a
 * second copy of the program, which serveIfAsked recognises by its arguments and which reports its
 * port on standard output. tearDown goes back through the same chain and also clears up after a
 * setUp that stopped halfway.
 */
#include "CustomersPgBed.h"

#include "../../../tests/server/PgAppDatabase.h"
#include "BaseDataFixture.h"
#include "NetClientFixture.h"

#include <AccountPassword.h>
#include <PgDatabaseSetup.h>
#include <TestPgCluster.h>

#include <QCoreApplication>
#include <QUuid>

#include <cstdio>

namespace {

const char* const kServeFlag = "--serve-bed";

bool loadCatalogue(LoopbackServer& server, QString* error)
{
    return basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                      &server.context.catalogue, error);
}

} // namespace

int CustomersPgBed::serveIfAsked(int argc, char** argv)
{
    // The arguments after the flag are host, port, database, role, password and working directory,
    // in the order setUp passes them. The program's main has to call this with an application
    // object in place, since exec() below runs its event loop.
    if (argc < 8 || qstrcmp(argv[1], kServeFlag) != 0)
        return -1;
    LoopbackServer server;
    server.usePostgres(QString::fromUtf8(argv[2]), QByteArray(argv[3]).toInt(),
                       QString::fromUtf8(argv[4]), QString::fromUtf8(argv[5]),
                       QString::fromUtf8(argv[6]));
    QString error;
    if (!loadCatalogue(server, &error) || !server.start(QString::fromUtf8(argv[7]), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("PORT %d\n", int(server.port()));
    // Output to a pipe is buffered in blocks, so without the flush the parent would wait for a
    // line still held here.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

bool CustomersPgBed::setUp(const QString& name,
                           const std::function<QStringList(const QString&)>& fill,
                           ServerPlace place)
{
    if (!TestPgCluster::available())
        return false;
    // Ten hexadecimal digits of a fresh UUID keep the database and role names of different runs
    // apart.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const PgDatabaseSetup::Options o =
        pgapp::setupOptions("kestrel_" + name + "_" + suffix, "kestrel_" + name + "_app_" + suffix,
                            QStringLiteral("role-pw"));
    QString error;
    if (!PgDatabaseSetup().run(o, &error)) {
        qWarning() << error;
        return false;
    }
    // The names are stored only once the database exists, so tearDown finds them empty, and drops
    // nothing, when creation failed.
    m_database = o.database;
    m_role = o.role;
    m_connection = name;
    TestPgCluster::addConnection(m_connection, m_database);
    // The false keeps Qt from opening the connection here: the application's role and password
    // must be set first.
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
    int port = 0;
    if (place == ServerPlace::ChildProcess) {
        m_child.start(QCoreApplication::applicationFilePath(),
                      {QString::fromLatin1(kServeFlag), TestPgCluster::host(),
                       QString::number(TestPgCluster::port()), m_database, m_role,
                       QStringLiteral("role-pw"), m_dir.path()});
        // Each wait lasts up to 30 seconds. Lines without the prefix are passed over, and "PORT
        // 40123" gives 40123. If the child ends or stays silent, port remains 0 and setUp fails
        // below.
        while (port == 0 && m_child.waitForReadyRead(30000)) {
            const QByteArray line = m_child.readLine().trimmed();
            if (line.startsWith("PORT "))
                port = line.mid(5).toInt();
        }
    } else {
        m_server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_database, m_role,
                             QStringLiteral("role-pw"));
        if (loadCatalogue(m_server, &error) && m_server.start(m_dir.path(), &error))
            port = m_server.port();
    }
    // Made before the port is checked, so after a failure at this point client is set but not
    // connected. The return value of setUp tells whether it can be used.
    client = std::make_unique<TDM_ClientForm>();
    if (port == 0 || !netclient::connectTo(*client, port, &error))
        return false;
    client->CurrentUserName = QStringLiteral("系统管理员");
    client->CurrentUserID = adminId;
    client->ServerLogin(QStringLiteral("admin-pw"));
    // The user's group is read over the bed's own connection, not through the server.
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
    // The child is asked to end, given five seconds, and then killed. The last wait lets it
    // finish, so that its database sessions are closed before the drop.
    if (m_child.state() != QProcess::NotRunning) {
        m_child.terminate();
        if (!m_child.waitForFinished(5000))
            m_child.kill();
        m_child.waitForFinished(5000);
    }
    if (m_connection.isEmpty())
        return;
    // The handle is a temporary that is gone at the end of the statement, so none is left when
    // removeDatabase runs.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
    if (!m_database.isEmpty())
        pgapp::dropDatabaseAndRole(m_database, m_role);
}
