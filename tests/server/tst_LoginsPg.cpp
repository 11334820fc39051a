// Logins against the server on PostgreSQL: wrong passwords from other addresses, or for
// other accounts, never hold up a right password; the waits of an address and account grow
// and stop at a minute. And a peer that has not logged in learns nothing of the database
// while it is down.
#include "AddressRelay.h"
#include "LoopbackClient.h"
#include "LoopbackServer.h"
#include "PgAppDatabase.h"
#include "ServerFixture.h"

#include <DatabaseUnavailable.h>
#include <ELQSoapFault.h>
#include <LQSocket.h>
#include <NamedQueryRequest.h>
#include <TestPgCluster.h>

#include <QUuid>

using namespace kestrel;

namespace {

using loopback::Client;

std::unique_ptr<Client> connected(quint16 port)
{
    auto client = std::make_unique<Client>(port, 20000);
    if (!QTest::qWaitFor([&] { return client->id() != u"0"; }, 10000))
        qWarning("no Client ID arrived");
    return client;
}

// The fault of a login, or an empty text when it succeeded.
QString login(Client& client, const QString& name, const QString& userId, const QString& password)
{
    try {
        client.server().Login(name, client.id(), "8000", userId, password);
    } catch (const ELQSoapFault& fault) {
        return fault.Message();
    }
    return {};
}

// What the server writes to its log while a test runs.
QStringList g_logged;
void keepLogged(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_logged.append(text);
}

} // namespace

class TestLoginsPg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void loginAttacks_data();
    void loginAttacks();
    void peerBeforeLoginLearnsNothingOfADatabaseThatIsDown_data();
    void peerBeforeLoginLearnsNothingOfADatabaseThatIsDown();

private:
    QTemporaryDir m_dir;
    QString m_database;
    QString m_role;
};

void TestLoginsPg::initTestCase()
{
    KESTREL_REQUIRE_PG();
    m_database = TestPgCluster::createScratchDatabase("logins");
    QVERIFY(!m_database.isEmpty());
    TestPgCluster::addConnection("setup", m_database);
    QSqlDatabase db = QSqlDatabase::database("setup");
    QVERIFY(db.open());
    m_role = "kestrel_logins_" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QVERIFY(fixture::run(db, fixture::schemaStatements()));
    QVERIFY(fixture::run(db, fixture::seedStatements()));
    QVERIFY(pgapp::createRole(db, m_role, "app-pw"));
}

void TestLoginsPg::cleanupTestCase()
{
    QSqlDatabase::database("setup", false).close();
    QSqlDatabase::removeDatabase("setup");
    pgapp::dropDatabaseAndRole(m_database, m_role);
}

void TestLoginsPg::loginAttacks_data()
{
    QTest::addColumn<QByteArrayList>("from");  // the attacker's addresses, taken in turn
    QTest::addColumn<QStringList>("accounts"); // the accounts he tries, in turn
    QTest::addColumn<int>("tries");
    QTest::addColumn<bool>("ownerWaits"); // the owner's right password at 127.0.0.1, for u2
    QTest::newRow("five addresses cycling on the owner's account")
        << QByteArrayList{"127.0.0.11", "127.0.0.12", "127.0.0.13", "127.0.0.14", "127.0.0.15"}
        << QStringList{"u2"} << 25 << false;
    QTest::newRow("the owner's address, other accounts (an office, the relay tunnel)")
        << QByteArrayList{"127.0.0.1"} << QStringList{"u3", "u4", "u9"} << 12 << false;
    QTest::newRow("the owner's address and account")
        << QByteArrayList{"127.0.0.1"} << QStringList{"u2"} << 10 << true;
}

void TestLoginsPg::loginAttacks()
{
    QFETCH(QByteArrayList, from);
    QFETCH(QStringList, accounts);
    QFETCH(int, tries);
    QFETCH(bool, ownerWaits);
    LoopbackServer server;
    server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_database, m_role, "app-pw");
    server.context.catalogue = fixture::catalogue(m_dir);
    QTemporaryDir folder;
    QString error;
    QVERIFY2(server.start(folder.path(), &error), qPrintable(error));

    std::vector<std::unique_ptr<AddressRelay>> relays;
    std::vector<std::unique_ptr<Client>> attackers;
    for (const QByteArray& address : from) {
        relays.push_back(std::make_unique<AddressRelay>(server.port(), address.constData()));
        attackers.push_back(
            connected(address == "127.0.0.1" ? server.port() : relays.back()->port()));
    }
    for (int i = 0; i < tries; ++i) {
        // Each try comes once its own wait has passed, as fast as the server lets it; the
        // owner tries right after the last one.
        if (i > 0)
            server.passLoginWait(60'000);
        const QString account = accounts[i % accounts.size()];
        const QString refusal =
            login(*attackers[i % attackers.size()], QStringLiteral("张三"), account, "guess");
        QVERIFY(!refusal.isEmpty() && !refusal.contains(QStringLiteral("秒后再试")));
    }

    auto owner = connected(server.port());
    const QString refusal = login(*owner, QStringLiteral("张三"), "u2", "sales-pw");
    if (!ownerWaits) {
        QCOMPARE(refusal, QString());
        return;
    }
    // However many failures, a minute at most: the long wait is the login window's.
    QCOMPARE(refusal, QStringLiteral("登录失败次数过多，请在 60 秒后再试"));
    server.passLoginWait(60'000);
    QCOMPARE(login(*owner, QStringLiteral("张三"), "u2", "sales-pw"), QString());
}

void TestLoginsPg::peerBeforeLoginLearnsNothingOfADatabaseThatIsDown_data()
{
    QTest::addColumn<bool>("logIn"); // else a query allowed before login
    QTest::newRow("login") << true;
    QTest::newRow("query before login") << false;
}

void TestLoginsPg::peerBeforeLoginLearnsNothingOfADatabaseThatIsDown()
{
    QFETCH(bool, logIn);
    // A port nobody listens on: PostgreSQL is down.
    const int probe = LQSocket::Listen(QHostAddress::LocalHost, 0, 1);
    const quint16 deadPort = LQSocket::LocalPort(probe);
    LQSocket::Close(probe);
    LoopbackServer server;
    server.usePostgres(QStringLiteral("127.0.0.1"), deadPort, m_database, m_role, "app-pw");
    server.context.catalogue = fixture::catalogue(m_dir);
    QTemporaryDir folder;
    QString error;
    QVERIFY2(server.start(folder.path(), &error), qPrintable(error));
    auto client = connected(server.port());

    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepLogged);
    QString fault;
    if (logIn) {
        fault = login(*client, QStringLiteral("张三"), "u2", "sales-pw");
    } else {
        QString request;
        NamedQueryRequestCodec::Encode({"pmx_Right_Module", {}, {}, {}, {}}, &request);
        try {
            client->server().SetSQL(request, client->id());
        } catch (const ELQSoapFault& e) {
            fault = e.Message();
        }
    }
    qInstallMessageHandler(previous);
    QCOMPARE(fault, DatabaseUnavailable::serviceMessage());
    // The server's own log says where and why.
    QVERIFY2(g_logged.join('\n').contains(QString::number(deadPort)),
             qPrintable(g_logged.join('\n')));
}

QTEST_MAIN(TestLoginsPg)
#include "tst_LoginsPg.moc"
