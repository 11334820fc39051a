// The base-data writes through the application server on PostgreSQL: a lookup row added,
// renamed and deleted with its in-use check, and a caption saved, by the administrator
// logged in over the connection.
#include "BaseDataFixture.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "TestPgCluster.h"

#include <AccountPassword.h>
#include <BaseDataStore.h>
#include <DM_Client.h>
#include <DM_Server.h>
#include <DataSet.h>
#include <PgDatabaseSetup.h>
#include <SeedKeys.h>
#include <TDataModule2.h>

#include <QUuid>

using kestrel::DataSet;

// One slot carries the whole scenario because each step works on the row the step before it left
// behind. Two routes reach the same database: the store writes through the client and m_server,
// while db() is a direct connection that reads back what really landed in the tables and sets up
// the in-use state.
class TestBaseDataNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void lookupAndCaptionWrites();

private:
    // Looks the connection up by name on each call instead of keeping a member, since a
    // QSqlDatabase copy that is still alive would make removeDatabase complain in the cleanup.
    QSqlDatabase db() const { return QSqlDatabase::database("basedata_net"); }

    // Stays empty until the database setup has succeeded; the cleanup reads that as nothing to
    // drop.
    QString m_name;
    QString m_role;
    // Declared before m_server, so it is destroyed after it and the directory outlives the server
    // started in it.
    QTemporaryDir m_dir;
    LoopbackServer m_server;
    QString m_adminId;
};

void TestBaseDataNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    // The server logs in only as an application role, never as a superuser.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    // Database and role share one random ten-digit suffix, so runs against the same cluster do not
    // collide.
    const PgDatabaseSetup::Options o = pgapp::setupOptions(
        QStringLiteral("kestrel_basedata_%1").arg(suffix),
        QStringLiteral("kestrel_basedata_app_%1").arg(suffix), QStringLiteral("role-pw"));
    QString error;
    QVERIFY2(PgDatabaseSetup().run(o, &error), qPrintable(error));
    m_name = o.database;
    m_role = o.role;
    TestPgCluster::addConnection("basedata_net", m_name);
    QSqlDatabase d = db();
    d.setUserName(m_role);
    d.setPassword(o.rolePassword);
    QVERIFY(d.open());
    // The ID is kept for the client login and later for the in-use update; the password has to be
    // stored before the client can log in with it.
    QVERIFY2(AccountPassword::userIdByName(d, QStringLiteral("系统管理员"), &m_adminId, &error),
             qPrintable(error));
    QVERIFY2(AccountPassword::set(d, m_adminId, QStringLiteral("admin-pw"), &error),
             qPrintable(error));

    m_server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_name, m_role,
                         QStringLiteral("role-pw"));
    QVERIFY2(basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                        &m_server.context.catalogue, &error),
             qPrintable(error));
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
}

void TestBaseDataNet::cleanupTestCase()
{
    // The server and the direct connection both go before the drop, because PostgreSQL refuses to
    // drop a database that still has sessions.
    m_server.stop();
    if (m_name.isEmpty()) {
        return;
    }
    QSqlDatabase::database("basedata_net").close();
    QSqlDatabase::removeDatabase("basedata_net");
    pgapp::dropDatabaseAndRole(m_name, m_role);
}

void TestBaseDataNet::lookupAndCaptionWrites()
{
    TDM_ClientForm client;
    QString error;
    QVERIFY2(netclient::connectTo(client, m_server.port(), &error), qPrintable(error));
    // Name and ID are filled in before ServerLogin, which is handed the password alone.
    client.CurrentUserName = QStringLiteral("系统管理员");
    client.CurrentUserID = m_adminId;
    client.ServerLogin(QStringLiteral("admin-pw"));
    client.LoadFieldCaptions();
    client.LoadTableCaptions();

    BaseDataStore store(client);
    const BaseDataTable& func = *BaseDataRules::find("User_Func");
    store.open(func);
    DataSet* ds = store.dataSet(func);
    QVERIFY(ds->isActive());
    // Chosen on the client, so the same ID can find the row in the direct queries further down.
    const QString id = TDM_ClientForm::NewGuid();
    ds->append();
    ds->setValue(func.keyField, id);
    ds->setValue(func.nameField, QStringLiteral("销售经理"));
    ds->post();
    // Created before the first save and compared as a whole at the end, so an unexpected message
    // from any step in between fails the test.
    DialogRecorder dialogs;
    store.save(func);
    // The count leaves out the row whose ID is passed: a fresh ID sees the saved row and gives 1,
    // the row's own ID gives 0, so saving a row under its own name is no duplicate.
    QCOMPARE(store.sameNameCount(func, TDM_ClientForm::NewGuid(), QStringLiteral("销售经理")), 1);
    QCOMPARE(store.sameNameCount(func, id, QStringLiteral("销售经理")), 0);
    ds->edit();
    ds->setValue(func.nameField, QStringLiteral("区域经理"));
    ds->post();
    store.save(func);
    QCOMPARE(basedatafixture::value(db(),
                                    "select User_Func_Name from User_Func where "
                                    "User_Func_ID = ?",
                                    {id})
                 .toString(),
             QStringLiteral("区域经理"));

    // In use by the administrator: kept; once free: deleted on the server.
    QVERIFY(basedatafixture::exec(db(),
                                  "update User_Sale_Man set User_Func_ID = ? where "
                                  "User_Sale_Man_ID = ?",
                                  {id, m_adminId}));
    // deleteCurrent works on the current row, so the row is made current first. The refused
    // attempt still asks its question before it reports the row as used.
    QVERIFY(ds->locate(func.keyField, id));
    QCOMPARE(store.deleteCurrent(func, "职务"), BaseDataStore::DeleteOutcome::InUse);
    // Clears every reference, not just the administrator's. The next delete follows without
    // another locate, so it also shows that the refusal left the same row current.
    QVERIFY(basedatafixture::exec(db(), "update User_Sale_Man set User_Func_ID = null"));
    QCOMPARE(store.deleteCurrent(func, "职务"), BaseDataStore::DeleteOutcome::Deleted);
    QCOMPARE(
        basedatafixture::value(db(), "select count(*) from User_Func where User_Func_ID = ?", {id})
            .toInt(),
        0);

    // A caption and a document prefix saved from the custom settings.
    store.fillCustomTabs();
    const CustomSettingsTab& customers = *CustomSettings::find("Custom1");
    DataSet* captions = store.dataSet(customers);
    QVERIFY(captions->locate(u"DB_Info_FieldName", QStringLiteral("Cust_Phone")));
    captions->edit();
    captions->setValue(u"DB_Info_CurrentCaption", QStringLiteral("总机"));
    captions->post();
    QVERIFY(store.saveCustomTab(customers));
    const CustomSettingsTab& prefixes = *CustomSettings::find("pmx_Base_OrderPrefix");
    DataSet* prefixRows = store.dataSet(prefixes);
    QVERIFY(prefixRows->locate(u"Base_OrderPrefixName", QStringLiteral("Sale_Order")));
    prefixRows->edit();
    prefixRows->setValue(u"Base_OrderPrefixCurrentText", QStringLiteral("SO"));
    prefixRows->setValue(u"Base_OrderPrefixLength", 4);
    prefixRows->post();
    QVERIFY(store.saveCustomTab(prefixes));
    // No error on the way: the two questions and the one refusal.
    QCOMPARE(dialogs.allTexts(),
             (QStringList{"确实要删除该职务吗？", "该资料已经被使用，不能删除！",
                          "确实要删除该职务吗？"}));
    QCOMPARE(basedatafixture::value(db(), "select DB_Info_CurrentCaption from DB_Info where "
                                          "DB_Info_FieldName = 'Cust_Phone'")
                 .toString(),
             QStringLiteral("总机"));
    // Joins text and length into one value, "SO" and 4 giving "SO4", so a single comparison covers
    // both columns.
    QCOMPARE(basedatafixture::value(db(), "select Base_OrderPrefixCurrentText || "
                                          "Base_OrderPrefixLength from Base_OrderPrefix where "
                                          "Base_OrderPrefixName = 'Sale_Order'")
                 .toString(),
             QStringLiteral("SO4"));
}

KESTREL_CLIENT_TEST_MAIN(TestBaseDataNet)
#include "tst_BaseDataNetPg.moc"
