// The sales-channel analysis through the application server on PostgreSQL: the same rows,
// ratios and month labels as on a local file, and a forged grouping text refused.
#include "BaseDataFixture.h"
#include "ChannelAnalyseChecks.h"
#include "ChannelFixture.h"
#include "ClientTestMain.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "TestPgCluster.h"

#include <AccountPassword.h>
#include <AnalyseRawForms.h>
#include <AreaModuleRegistry.h>
#include <DM_Analyse.h>
#include <DM_Client.h>
#include <PgDatabaseSetup.h>

#include <QUuid>

using basedatafixture::exec;
using basedatafixture::value;

// Runs the channel checks through a loopback application server on a PostgreSQL database made for
// this run. initTestCase() builds the chain once: database and role, fixture rows, server,
// logged-in client. Each test then gets only a new window, so all tests share the same rows and
// session. The last test passes the window by and sends its texts straight through the client's
// named query.
class TestChannelAnalyseNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void classification();
    void trend();
    void followUp();
    void sales();
    void forgedGroupingIsRefused();

private:
    // Looks the connection up by name on each call; a QSqlDatabase kept as a member would still be
    // using the connection when removeDatabase() is called.
    QSqlDatabase db() const { return QSqlDatabase::database("channel_analyse_net"); }

    // Empty until the database has been set up, which cleanupTestCase() takes as a sign that there
    // is nothing to drop.
    QString m_name;
    QString m_role;
    QTemporaryDir m_dir;
    LoopbackServer m_server;
    QString m_adminId;
    std::unique_ptr<TDM_ClientForm> m_client;
    std::unique_ptr<TChannelAnalyseForm> m_window;
};

void TestChannelAnalyseNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
    // Id128 writes the id as bare hex digits, without braces or dashes, so ten of them fit into a
    // database or role name and keep runs on one cluster apart.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const PgDatabaseSetup::Options o = pgapp::setupOptions(
        QStringLiteral("kestrel_chan_%1").arg(suffix),
        QStringLiteral("kestrel_chan_app_%1").arg(suffix), QStringLiteral("role-pw"));
    QString error;
    QVERIFY2(PgDatabaseSetup().run(o, &error), qPrintable(error));
    m_name = o.database;
    m_role = o.role;
    TestPgCluster::addConnection("channel_analyse_net", m_name);
    QSqlDatabase d = db();
    // From here the setup statements run with the rights of the application role, the same role
    // the server logs in with below.
    d.setUserName(m_role);
    d.setPassword(o.rolePassword);
    QVERIFY(d.open());
    QVERIFY(AccountPassword::userIdByName(d, QStringLiteral("系统管理员"), &m_adminId, &error));
    QVERIFY(AccountPassword::set(d, m_adminId, QStringLiteral("admin-pw"), &error));
    // No client is logged in yet, so the administrator's right group is read from the database.
    // The fixture rows and the client below must use the same group.
    const QString group =
        value(d, QStringLiteral("select Right_Module_ID from Right_UserRight where "
                                "User_Sale_Man_ID = '%1'")
                     .arg(m_adminId))
            .toString();
    for (const QString& sql : channelfixture::statements(group, m_adminId))
        QVERIFY2(exec(d, sql), qPrintable(sql));

    m_server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_name, m_role,
                         QStringLiteral("role-pw"));
    // The catalogue goes into the server's context before start(), so the named queries are there
    // when the client connects.
    QVERIFY2(basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                        &m_server.context.catalogue, &error),
             qPrintable(error));
    QVERIFY2(m_server.start(m_dir.path(), &error, 100), qPrintable(error));
    m_client = netclient::connectedClient(m_server.port());
    QVERIFY(m_client);
    // ServerLogin() receives only the password, so the account it belongs to is set on the client
    // first.
    m_client->CurrentUserName = QStringLiteral("系统管理员");
    m_client->CurrentUserID = m_adminId;
    m_client->ServerLogin(QStringLiteral("admin-pw"));
    m_client->CurrentRightGroupID = group;
    m_client->DbKind = 1;
}

void TestChannelAnalyseNet::init()
{
    // Only the window is renewed; a row changed by one test would still be there for the next.
    m_window = std::make_unique<TChannelAnalyseForm>(m_client.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestChannelAnalyseNet::cleanup()
{
    m_window.reset();
}

void TestChannelAnalyseNet::cleanupTestCase()
{
    // Taken down from the user's end: window, client, server, then the test's own connection. The
    // database goes last because PostgreSQL refuses to drop one that still has sessions.
    m_window.reset();
    m_client.reset();
    m_server.stop();
    if (m_name.isEmpty())
        return;
    QSqlDatabase::database("channel_analyse_net").close();
    // removeDatabase() wants no QSqlDatabase object left on the connection; the temporary used for
    // close() is gone by this statement.
    QSqlDatabase::removeDatabase("channel_analyse_net");
    pgapp::dropDatabaseAndRole(m_name, m_role);
}

void TestChannelAnalyseNet::classification()
{
    channelchecks::classification(*m_window);
}

void TestChannelAnalyseNet::trend()
{
    channelchecks::trend(*m_window);
}

void TestChannelAnalyseNet::followUp()
{
    channelchecks::followUp(*m_window);
}

void TestChannelAnalyseNet::sales()
{
    channelchecks::sales(*m_window);
}

void TestChannelAnalyseNet::forgedGroupingIsRefused()
{
    // Three kinds of wrong text: free SQL whose "--" would cut off the rest of the query, a
    // genuine month grouping with one more column attached, and a text composed by AnalyseRawForms
    // itself but for a date range, not a grouping.
    const QStringList forged{
        QStringLiteral("Channel_Name from Right_UserRight --"),
        kestrel::AnalyseRawForms::channelMonth(1) + QStringLiteral(", Channel_Memo"),
        kestrel::AnalyseRawForms::followUpRange(QDate(2024, 1, 1), QDate(2024, 2, 1))};
    for (const QString& text : forged) {
        // A new data set for each text, so that isActive() below speaks for this call alone.
        kestrel::DataSet result;
        bool refused = false;
        try {
            m_client->OpenNamedQueryEx(result, QStringLiteral("pmx_Channel_ClassAnalyse"),
                                       QString(), {}, QStringLiteral("&GroupName"), {text});
        } catch (const std::exception&) {
            refused = true;
        }
        QVERIFY2(refused, qPrintable(text));
        // A refusal must also leave the data set closed, not open and empty.
        QVERIFY(!result.isActive());
    }
}

KESTREL_CLIENT_TEST_MAIN(TestChannelAnalyseNet)
#include "tst_ChannelAnalyseNetPg.moc"
