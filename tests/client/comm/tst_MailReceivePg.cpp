// Receiving through the application server on PostgreSQL: every mail travels as one
// data packet with its attachments, and the owner binding holds on the server.
#include "BuiltInCatalogue.h"
#include "ClientTestMain.h"
#include "FakePop3Server.h"
#include "LoopbackServer.h"
#include "MailRules.h"
#include "MailStore.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "ThreadMailReceive.h"

#include <AccountPassword.h>
#include <DM_User.h>
#include <DataSet.h>
#include <PgDatabaseSetup.h>
#include <TestPgCluster.h>

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

using kestrel::DataSet;

namespace {
// Returns the first column of the first row. A failed query and an empty result both log a warning
// and give an invalid QVariant, which reads as 0 or as an empty string.
QVariant scalar(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next()) {
        qWarning() << sql << q.lastError().text();
        return {};
    }
    return q.value(0);
}

// Runs a statement with its values bound in the order of the question marks. Failure is logged and
// returned as false.
bool exec(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}
} // namespace

// Database, server and client are set up once and shared, so rows written by one test are seen by
// the next. Qt Test runs the slots in the order declared: the first test counts exactly 2 mails in
// the whole table, and the second then adds a third row.
class TestMailReceivePg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void receivesThroughServer();
    void othersMailsNeverListed();

private:
    // Passing false hands out the named connection without trying to open it again.
    QSqlDatabase db() const { return QSqlDatabase::database("mailpg", false); }
    QString addAccount(const QString& userId, const QString& name);

    QTemporaryDir m_dir;
    QString m_database;
    QString m_role;
    QString m_admin;
    // Declared before the client, so the client is destroyed first and never outlives the server
    // it is connected to.
    LoopbackServer m_server;
    std::unique_ptr<TDM_ClientForm> m_client;
};

void TestMailReceivePg::initTestCase()
{
    KESTREL_REQUIRE_PG();
    // The process id keeps the database and role names of parallel runs on one cluster apart.
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    m_database = "mailpg_" + suffix;
    m_role = "mailpg_app_" + suffix;
    const PgDatabaseSetup::Options options = pgapp::setupOptions(m_database, m_role, "app-pw");
    QString error;
    QVERIFY2(PgDatabaseSetup().run(options, &error), qPrintable(error));
    // A direct connection past the application server. The tests use it to plant rows and to see
    // what really reached the tables.
    QSqlDatabase app = QSqlDatabase::addDatabase("QPSQL", "mailpg");
    app.setHostName(options.host);
    app.setPort(options.port);
    app.setDatabaseName(m_database);
    app.setUserName(m_role);
    app.setPassword("app-pw");
    QVERIFY2(app.open(), qPrintable(app.lastError().text()));
    m_admin = scalar(app, "select User_Sale_Man_ID from User_Sale_Man where User_Sale_Man_Name = "
                          "'系统管理员'")
                  .toString();
    // The login at the end of this function uses this password, so it must be set before that.
    QVERIFY(AccountPassword::set(app, m_admin, "admin-pw", &error));

    const QString catalogue = m_dir.filePath("ClientCtrl.dll");
    // The catalogue has to be written and loaded before the server starts.
    QVERIFY(builtin::writeCatalogue(catalogue));
    QVERIFY(m_server.context.catalogue.load(catalogue, &error));
    m_server.usePostgres(options.host, options.port, m_database, m_role, "app-pw");
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
    m_client = netclient::connectedClient(m_server.port());
    QVERIFY(m_client);
    m_client->OwnExtension = "8001";
    // The client is told who the user is, then logs in at the server with the password set above.
    // The queries below run as this user.
    m_client->SetLoginState(m_admin, "系统管理员", "男", QString(), QString());
    m_client->ServerLogin("admin-pw");
}

// The order matters: PostgreSQL does not drop a database while someone is connected to it, so
// client, server and the direct connection go first. The checks let this also run after a setup
// that stopped early.
void TestMailReceivePg::cleanupTestCase()
{
    m_client.reset();
    m_server.stop();
    if (QSqlDatabase::contains("mailpg")) {
        QSqlDatabase::database("mailpg", false).close();
        QSqlDatabase::removeDatabase("mailpg");
    }
    if (!m_database.isEmpty() && TestPgCluster::available())
        pgapp::dropDatabaseAndRole(m_database, m_role);
}

// Plants a mail account for the given user directly in the database and returns its new id.
QString TestMailReceivePg::addAccount(const QString& userId, const QString& name)
{
    const QString id = TDM_ClientForm::NewGuid();
    exec(db(),
         "insert into Mail_Config (Mail_Config_ID, User_Sale_Man_ID, Mail_Config_Name) "
         "values (?, ?, ?)",
         {id, userId, name});
    return id;
}

void TestMailReceivePg::receivesThroughServer()
{
    const QString account = addAccount(m_admin, "工作");
    FakePop3Server pop3("user", "pass");
    QVERIFY(pop3.start());
    // An encoded subject and an HTML mail with a large inline picture: 200000 bytes become 266668
    // base64 characters, all on one line.
    const QByteArray withPicture =
        "Subject: =?UTF-8?B?5L2g5aW9?=\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/related; boundary=\"B\"\r\n\r\n"
        "--B\r\nContent-Type: text/html\r\n\r\n<img src=\"cid:i\">\r\n"
        "--B\r\nContent-Type: image/png; name=\"i.png\"\r\nContent-ID: <i>\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n" +
        QByteArray(200000, 'A').toBase64() +
        "\r\n"
        "--B--\r\n";
    pop3.addMessage("one", withPicture);
    // No Content-Type, so the body counts as plain text and has to be escaped.
    pop3.addMessage("two", "Subject: plain\r\n\r\n<b>&\r\n");
    Pop3Account source;
    source.host = "127.0.0.1";
    source.port = pop3.port();
    source.user = "user";
    source.password = "pass";
    TDM_UserForm& tools = *m_client->module("DM_ToolsForm");
    MailStore store(*m_client, tools);
    // The mails stay on the server, so the second round lists the same two uids and must store
    // nothing: 2 mails first, then 0.
    for (int round = 0; round < 2; ++round) {
        ThreadMailReceive thread("u@example.com", account, source, true, "2026-12-17", &store);
        QSignalSpy ended(&thread, &ThreadMailReceive::receiveEnded);
        thread.start();
        QVERIFY(ended.wait(60000));
        thread.wait();
        QVERIFY2(thread.result().error.isEmpty(), qPrintable(thread.result().error));
        QCOMPARE(thread.result().stored, round == 0 ? 2 : 0);
    }
    QCOMPARE(scalar(db(), "select count(*) from Mail_ReceiveInfo").toInt(), 2);
    QCOMPARE(scalar(db(),
                    "select Mail_ReceiveInfo_Subject from Mail_ReceiveInfo where "
                    "Mail_ReceiveInfo_ID = ?",
                    {MailRules::receivedMailKey(account, "one")})
                 .toString(),
             QStringLiteral("你好"));
    // The picture is the only attachment, so no condition is needed. Its size is that of the
    // decoded bytes.
    QCOMPARE(scalar(db(), "select Mail_AttachmentInfo_Size from Mail_AttachmentInfo").toInt(),
             200000);
    const QByteArray plain = scalar(db(),
                                    "select Mail_ReceiveInfo_Content from Mail_ReceiveInfo "
                                    "where Mail_ReceiveInfo_ID = ?",
                                    {MailRules::receivedMailKey(account, "two")})
                                 .toByteArray();
    // Markup characters arrive escaped, and the line break at the end of the body is gone.
    QCOMPARE(plain, QByteArray("&lt;b&gt;&amp;"));
}

void TestMailReceivePg::othersMailsNeverListed()
{
    // Needs a second user besides the administrator in the newly set up database.
    const QString other = scalar(db(),
                                 "select User_Sale_Man_ID from User_Sale_Man where "
                                 "User_Sale_Man_ID <> ? limit 1",
                                 {m_admin})
                              .toString();
    QVERIFY(!other.isEmpty());
    const QString theirs = addAccount(other, "他的");
    // The row is planted directly, so it surely exists. An empty answer below can then only come
    // from the filtering.
    QVERIFY(exec(db(),
                 "insert into Mail_ReceiveInfo (Mail_ReceiveInfo_ID, Mail_Config_ID, "
                 "Mail_ReceiveInfo_Content) values ('THEIRS', ?, 'secret')",
                 {theirs}));
    for (const QString query : {"pmx_Mail_ReceiveInfo", "pmx_GetMail_ReceiveInfo"}) {
        DataSet set;
        // The logged-in user asks for the mails of someone else by passing that user's id. The set
        // must open and be empty: an active set shows that the query ran and did not just fail.
        m_client->OpenNamedQuery(set, query, "User_Sale_Man_ID", {other});
        QVERIFY(set.isActive());
        QCOMPARE(set.recordCount(), 0);
        DataSet byKey;
        // Knowing the exact key of a mail must not help either.
        m_client->OpenNamedQuery(byKey, query, "Mail_ReceiveInfo_ID", {"THEIRS"});
        QCOMPARE(byKey.recordCount(), 0);
    }
}

KESTREL_CLIENT_TEST_MAIN(TestMailReceivePg)
#include "tst_MailReceivePg.moc"
