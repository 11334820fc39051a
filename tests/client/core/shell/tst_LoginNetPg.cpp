// End to end on PostgreSQL: the application server's listener on a throw-away database
// with the real schema and catalogue, and networked clients started from their program
// folders, logging in through the login window: two users see each other online, a wrong
// password is refused by the server, and the accounts a client gets before login carry no
// password hash.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LoginFixture.h"
#include "LoopbackServer.h"
#include "PgAppDatabase.h"
#include "TestPgCluster.h"

#include <ClientConfig.h>
#include <ClientError.h>
#include <DM_Client.h>
#include <DM_Server.h>
#include <DM_Tools.h>
#include <DM_User.h>
#include <DataSet.h>
#include <Login.h>
#include <PgDatabaseSetup.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUuid>

using kestrel::DataSet;

class TestLoginNet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoUsersSeeEachOther();
    void wrongPasswordRefusedByServer();

private:
    std::unique_ptr<TDM_ClientForm> start(const QString& name);

    QTemporaryDir m_dir;
    QString m_database;
    QString m_role;
    LoopbackServer m_server;
};

void TestLoginNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    qputenv("TMPDIR", m_dir.path().toLocal8Bit());
    // The server works only as an application role of its own, as an installation sets it up.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const PgDatabaseSetup::Options setup = pgapp::setupOptions(
        QStringLiteral("kestrel_login_%1").arg(suffix),
        QStringLiteral("kestrel_app_%1").arg(suffix), QUuid::createUuid().toString(QUuid::Id128));
    QString error;
    QVERIFY2(PgDatabaseSetup().run(setup, &error), qPrintable(error));
    m_database = setup.database;
    m_role = setup.role;
    m_server.usePostgres(setup.host, setup.port, setup.database, setup.role, setup.rolePassword);
    {
        QSqlDatabase db = m_server.context.database.addConnection("setup");
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QVERIFY(loginfixture::addUsers(db));
        db.close();
    }
    QSqlDatabase::removeDatabase("setup");

    const QString catalogue = m_dir.filePath("ClientCtrl.dll");
    QVERIFY(loginfixture::writeCatalogue(catalogue));
    QVERIFY(m_server.context.catalogue.load(catalogue));
    QVERIFY2(m_server.start(m_dir.path(), &error, 100), qPrintable(error));
    TDM_ServerForm::install();
    TLoginForm::Delays = LoginDelays{50, 500, 3};
}

void TestLoginNet::cleanupTestCase()
{
    m_server.stop();
    pgapp::dropDatabaseAndRole(m_database, m_role);
}

// A networked client started the way the program starts it, from a folder holding only
// ConfigClient.ini.
std::unique_ptr<TDM_ClientForm> TestLoginNet::start(const QString& name)
{
    const QString folder = m_dir.filePath(name);
    QDir().mkpath(folder);
    IniFile ini(QDir(folder).filePath(ClientConnectionSettings::fileName()));
    ClientConnectionSettings settings;
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = m_server.port();
    settings.write(ini);
    ini.setValue("Ordx交换机配置", "分机号码", name == "first" ? "8001" : "8002");
    if (!ini.save())
        return nullptr;
    auto client = std::make_unique<TDM_ClientForm>();
    if (!client->DataModuleCreate(folder))
        return nullptr;
    return client;
}

void TestLoginNet::twoUsersSeeEachOther()
{
    KESTREL_REQUIRE_PG();
    DialogRecorder dialogs;
    auto first = start("first");
    auto second = start("second");
    QVERIFY(first && second);
    QCOMPARE(first->RunMode, int(RunModeNetwork));
    QVERIFY(first->ClientID != 0 && second->ClientID != first->ClientID);

    // What a client holds before anybody logged in: accounts without their passwords.
    const DataSet* accounts = first->baseData()->dataSet("pmx_Right_UserRight");
    QVERIFY(accounts && accounts->isActive() && accounts->recordCount() >= 8);
    for (const kestrel::DataField& field : accounts->fields())
        QVERIFY2(!field.name.contains("PassWord", Qt::CaseInsensitive) ||
                     field.name.compare("Right_UserRight_HasPassword", Qt::CaseInsensitive) == 0,
                 qPrintable(field.name));

    TLoginForm one(first);
    one.suiComboBox1->setCurrentText("销售部");
    one.suiComboBox2->setCurrentText("孙八");
    one.suiEdit1->setText("sb-pw");
    one.suiButton1Click();
    QVERIFY2(one.result() == QDialog::Accepted, qPrintable(dialogs.allTexts().join('|')));

    TLoginForm two(second);
    two.suiComboBox1->setCurrentText("销售部");
    two.suiComboBox2->setCurrentText("王五");
    two.suiEdit1->setText("old-pw");
    two.suiButton1Click();
    QVERIFY2(two.result() == QDialog::Accepted, qPrintable(dialogs.allTexts().join('|')));
    QCOMPARE(second->CurrentUserID, QStringLiteral("U-WW"));

    auto* firstTools = qobject_cast<TDM_ToolsForm*>(first->module("DM_ToolsForm"));
    auto* secondTools = qobject_cast<TDM_ToolsForm*>(second->module("DM_ToolsForm"));
    // Users online are listed by their keys.
    const QString firstId = first->CurrentUserID;
    QTRY_VERIFY_WITH_TIMEOUT(firstTools->OnlineUsers.contains("U-WW") &&
                                 firstTools->OnlineUsers.contains(firstId),
                             10000);
    QTRY_VERIFY_WITH_TIMEOUT(secondTools->OnlineUsers.contains(firstId) &&
                                 secondTools->OnlineUsers.contains("U-WW"),
                             10000);
    QVERIFY(first->OnlineUserList.contains("U-WW"));
    // The mail sets opened at login are those of the user the server knows.
    QVERIFY(firstTools->dataSet("pmx_MailConfig")->isActive());
    QVERIFY(secondTools->dataSet("Node_InfoDataSet")->isActive());
    QVERIFY(dialogs.texts(DialogKind::Error).isEmpty());
}

void TestLoginNet::wrongPasswordRefusedByServer()
{
    KESTREL_REQUIRE_PG();
    DialogRecorder dialogs;
    auto client = start("third");
    QVERIFY(client);
    TLoginForm form(client);
    form.suiComboBox1->setCurrentText("销售部");
    // The password of the second account of that name: the first account decides.
    form.suiComboBox2->setCurrentText("张三");
    form.suiEdit1->setText("zs-sales");
    form.suiButton1Click();
    QCOMPARE(dialogs.texts(DialogKind::Error), QStringList{LoginRules::FailureText()});
    QCOMPARE(form.FailureCount, 1);
    QVERIFY(form.result() != QDialog::Accepted);
    QCOMPARE(client->Tag, 0);
    // The server still treats the connection as anonymous.
    DataSet users;
    QVERIFY_THROWS_EXCEPTION(ClientError, client->OpenNamedQuery(users, "pmx_User_Sale_Man"));
}

KESTREL_CLIENT_TEST_MAIN(TestLoginNet)
#include "tst_LoginNetPg.moc"
