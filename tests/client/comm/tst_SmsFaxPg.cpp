// SMS and fax through the application server on PostgreSQL: the accounts' passwords stay
// in the server's database, which fills them in when it reaches the fake SMS service and
// the fake fax server for the client.
#include "BuiltInCatalogue.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "FakeFaxServer.h"
#include "FakeSmsServer.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"

#include <AccountPassword.h>
#include <DataSet.h>
#include <FaxGate.h>
#include <PgDatabaseSetup.h>
#include <SendFax.h>
#include <SendNode.h>
#include <ServiceAccounts.h>
#include <Set_Node_User.h>
#include <TestPgCluster.h>

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

namespace {
QVariant scalar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        qWarning() << sql << q.lastError().text();
        return {};
    }
    return q.value(0);
}
} // namespace

class TestSmsFaxPg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void passwordIsWrittenButNeverRead();
    void batchesGoThroughTheServer();
    void faxGoesThroughTheServer();

private:
    QSqlDatabase db() const { return QSqlDatabase::database("smsfaxpg", false); }

    QTemporaryDir m_dir;
    QString m_database;
    QString m_role;
    LoopbackServer m_server;
    // The SMS service answers on a thread of its own: the server's post waits for it
    // while this thread waits for the server.
    QThread m_smsThread;
    FakeSmsServer* m_sms = nullptr;
    fakefax::FakeFaxServer m_fax;
    std::unique_ptr<TDM_ClientForm> m_client;
};

void TestSmsFaxPg::initTestCase()
{
    KESTREL_REQUIRE_PG();
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    m_database = "smsfaxpg_" + suffix;
    m_role = "smsfaxpg_app_" + suffix;
    const PgDatabaseSetup::Options options = pgapp::setupOptions(m_database, m_role, "app-pw");
    QString error;
    QVERIFY2(PgDatabaseSetup().run(options, &error), qPrintable(error));
    QSqlDatabase app = QSqlDatabase::addDatabase("QPSQL", "smsfaxpg");
    app.setHostName(options.host);
    app.setPort(options.port);
    app.setDatabaseName(m_database);
    app.setUserName(m_role);
    app.setPassword("app-pw");
    QVERIFY2(app.open(), qPrintable(app.lastError().text()));
    const QString admin = scalar(app, "select User_Sale_Man_ID from User_Sale_Man where "
                                      "User_Sale_Man_Name = '系统管理员'")
                              .toString();
    const QString group = scalar(app, "select Right_Module_ID from Right_Module where "
                                      "Right_Module_Name = '总经理'")
                              .toString();
    QVERIFY(AccountPassword::set(app, admin, "admin-pw", &error));

    m_sms = new FakeSmsServer;
    m_sms->moveToThread(&m_smsThread);
    m_smsThread.start();
    bool listening = false;
    QMetaObject::invokeMethod(
        m_sms, [&] { listening = m_sms->start(); }, Qt::BlockingQueuedConnection);
    QVERIFY(listening);
    QVERIFY(m_fax.start());
    m_fax.addAccount("fax01", "fpw");
    const QString catalogue = m_dir.filePath("ClientCtrl.dll");
    QVERIFY(builtin::writeCatalogue(catalogue));
    QVERIFY(m_server.context.catalogue.load(catalogue, &error));
    m_server.context.smsService = m_sms->baseUrl();
    m_server.context.faxService = QStringLiteral("127.0.0.1:%1").arg(m_fax.port());
    m_server.usePostgres(options.host, options.port, m_database, m_role, "app-pw");
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
    m_client = netclient::connectedClient(m_server.port());
    QVERIFY(m_client);
    m_client->OwnExtension = "8001";
    m_client->SetLoginState(admin, "系统管理员", "男", QString(), group);
    m_client->ServerLogin("admin-pw");
    m_client->TempDir = m_dir.filePath("temp");
    QDir().mkpath(m_client->TempDir);
}

void TestSmsFaxPg::cleanupTestCase()
{
    m_client.reset();
    m_server.stop();
    if (m_sms)
        QMetaObject::invokeMethod(
            m_sms, [this] { delete m_sms; }, Qt::BlockingQueuedConnection);
    m_smsThread.quit();
    m_smsThread.wait();
    if (QSqlDatabase::contains("smsfaxpg")) {
        QSqlDatabase::database("smsfaxpg", false).close();
        QSqlDatabase::removeDatabase("smsfaxpg");
    }
    if (!m_database.isEmpty() && TestPgCluster::available())
        pgapp::dropDatabaseAndRole(m_database, m_role);
}

void TestSmsFaxPg::passwordIsWrittenButNeverRead()
{
    DialogRecorder dialogs;
    for (auto [kind, user, password] : {std::tuple{ServiceAccounts::Kind::Sms, "acct", "secret"},
                                        std::tuple{ServiceAccounts::Kind::Fax, "fax01", "fpw"}}) {
        TSet_Node_UserForm dialog(m_client.get(), kind);
        dialog.show();
        dialog.userEdit()->setText(user);
        dialog.passwordEdit()->setText(password);
        dialog.codeEdit()->setText("E01");
        dialog.Confirm();
        QVERIFY2(!dialog.isVisible(), qPrintable(dialogs.allTexts().join('\n')));
    }
    QCOMPARE(
        scalar(db(), "select Node_Password from Node_Users where Node_User = 'acct'").toString(),
        QStringLiteral("secret"));
    ServiceAccounts sms(*m_client, ServiceAccounts::Kind::Sms);
    sms.openIfClosed();
    QCOMPARE(sms.accountName(), QStringLiteral("acct"));
    QVERIFY(!sms.accounts()->hasField(u"Node_Password"));
}

void TestSmsFaxPg::batchesGoThroughTheServer()
{
    QStringList numbers;
    for (int i = 0; i < 250; ++i)
        numbers << QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
    DialogRecorder dialogs;
    m_sms->requests.clear();
    TSendNodeForm dialog(m_client.get());
    dialog.SetNumbers(numbers.join('\n'));
    dialog.contentMemo()->setPlainText(QString(130, QChar(u'好'))); // two pieces a batch
    dialog.show();
    dialog.Confirm();
    QVERIFY2(!dialog.isVisible(), qPrintable(dialogs.allTexts().join('\n')));
    QCOMPARE(m_sms->requests.size(), 6);
    for (const FakeSmsServer::Request& request : m_sms->requests) {
        QCOMPARE(request.field("USERNAME"), QStringLiteral("acct"));
        QCOMPARE(request.field("PASSWORD"), QStringLiteral("secret"));
    }
    QCOMPARE(scalar(db(), "select count(*) from Node_Info where Node_Type = 'Node'").toInt(), 3);
    QCOMPARE(scalar(db(), "select sum(Node_Count) from Node_Info").toInt(), 250);
}

void TestSmsFaxPg::faxGoesThroughTheServer()
{
    const QString picture = m_dir.filePath("scan.jpg");
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QVERIFY(image.save(picture, "JPG"));
    DialogRecorder dialogs;
    TSendFaxForm dialog(m_client.get());
    dialog.SetNumbers("0571-8888\n010-6666");
    dialog.AddFile(picture);
    dialog.show();
    dialog.Confirm();
    QVERIFY2(!dialog.isVisible(), qPrintable(dialogs.allTexts().join('\n')));
    QCOMPARE(m_fax.jobs().size(), 1);
    QCOMPARE(m_fax.jobs()[0].recipients.size(), 2 * int(sizeof(FaxRecipient)));
    QCOMPARE(scalar(db(), "select Node_Count from Node_Info where Node_Type = 'Fax'").toInt(), 2);
}

KESTREL_CLIENT_TEST_MAIN(TestSmsFaxPg)
#include "tst_SmsFaxPg.moc"
