// The write rules and conditional writes through the server's update call, on PostgreSQL
// with the installed schema, logged in as the users of the cases.
#include "WriteRuleCases.h"

#include <ActivityLog.h>
#include <DataOpsError.h>
#include <DataPacket.h>
#include <DbSources.h>
#include <SchemaInstaller.h>
#include <SchemaUpgrader.h>
#include <ServerStartup.h>
#include <TDataModule2.h>
#include <TestPgCluster.h>
#include <TextScrambler.h>

#include <QDir>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace kestrel;

// The rule and conflict tests go the way of a client: a delta is encoded into a packet and passed
// to the update call of a logged-in module. The setup connection stands beside the modules, for
// adding rows directly and for reading back what is really stored. These tests share one scratch
// database, so the rows they add have ids of their own.
class TestWriteRulesPg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void rules_data() { writerules::addCases(); }
    void rules();
    void secondSaveOfTheSameRowIsRefused();
    void deleteOfAChangedRowIsRefused();
    void deleteOfAGoneRowCountsAsDone();
    void serverRefusesASchemaItMayNotUpgrade();

private:
    std::unique_ptr<TDataModule2> loggedIn(const QString& who);
    // Looks the connection up by name on each call, so no member keeps a handle alive when
    // cleanupTestCase removes the connection.
    QSqlDatabase db() { return QSqlDatabase::database(QStringLiteral("setup")); }
    void apply(TDataModule2& module, const QString& tables, const QString& keys,
               const QList<DataDelta>& deltas);

    // Filled at the end of initTestCase and handed to each module that loggedIn makes.
    ServerContext m_context;
    QString m_database;
    // Raised before each use, so each module gets an id of its own, from 1 up.
    int m_clients = 0;
};

void TestWriteRulesPg::initTestCase()
{
    KESTREL_REQUIRE_PG();
    m_database = TestPgCluster::createScratchDatabase(QStringLiteral("writerules"));
    QVERIFY(!m_database.isEmpty());
    TestPgCluster::addConnection(QStringLiteral("setup"), m_database);
    QVERIFY(db().open());
    QSqlDatabase setup = db();
    QString error;
    QVERIFY2(SchemaInstaller().install(setup, &error), qPrintable(error));
    QVERIFY(writerules::seed(setup));
    // PostgreSQL roles belong to the whole cluster and not to one database, so eight random hex
    // digits keep the runs on one cluster apart.
    const QString role = "kestrel_rules_" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QSqlQuery q(setup);
    QVERIFY(q.exec(QStringLiteral("create role %1 login password 'role-pw'").arg(role)));
    // A grant on all tables covers those that exist at that moment, so it must come after the
    // install.
    QVERIFY(q.exec(QStringLiteral("grant select, insert, update, delete on all tables in schema "
                                  "public to %1")
                       .arg(role)));
    // The modules connect as the new role, so the update call has to manage without the rights of
    // the tables' owner.
    m_context.database.driver = QStringLiteral("QPSQL");
    m_context.database.host = TestPgCluster::host();
    m_context.database.port = TestPgCluster::port();
    m_context.database.database = m_database;
    m_context.database.user = role;
    m_context.database.password = QStringLiteral("role-pw");
}

void TestWriteRulesPg::cleanupTestCase()
{
    // The false argument fetches the connection without opening it. It is closed and removed
    // before the drop, because PostgreSQL refuses to drop a database that still has sessions.
    QSqlDatabase::database(QStringLiteral("setup"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    // The name is empty when the set-up ended before a database was made, and then there is
    // nothing to drop.
    if (!m_database.isEmpty())
        TestPgCluster::dropDatabase(m_database);
}

// Returns null when the database cannot be opened, so callers check the pointer before they use
// it. The short name, such as zl, is looked up to get the user name and id that login takes.
std::unique_ptr<TDataModule2> TestWriteRulesPg::loggedIn(const QString& who)
{
    auto module = std::make_unique<TDataModule2>(++m_clients, m_context);
    QString error;
    if (!module->openDatabase(&error)) {
        qWarning() << error;
        return nullptr;
    }
    const writerules::User u = writerules::user(who);
    module->login(u.name, QString(), u.id, writerules::password());
    return module;
}

// With several tables, tables and keys are comma-separated lists, and the deltas follow the same
// order: the first delta goes with the first table and the first key. A refusal reaches the caller
// as a DataOpsError.
void TestWriteRulesPg::apply(TDataModule2& module, const QString& tables, const QString& keys,
                             const QList<DataDelta>& deltas)
{
    QList<std::optional<QByteArray>> packets;
    for (const DataDelta& d : deltas)
        packets.append(DataPacket::encodeDelta(d));
    module.updateDataTables(tables, keys, packets);
}

void TestWriteRulesPg::rules()
{
    QFETCH(QString, who);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, original);
    QFETCH(QStringList, values);
    QFETCH(bool, accepted);
    auto module = loggedIn(who);
    QVERIFY(module);
    // Read over the setup connection, so the comparison shows what was committed and not what the
    // module takes for stored.
    const QString before = writerules::snapshot(db(), table, key);
    QString fault;
    try {
        apply(*module, table, key, {writerules::delta({table, key, fields, original, values})});
    } catch (const DataOpsError& e) {
        fault = e.message();
    }
    // An empty fault means that nothing was thrown. Comparing it with accepted catches both a
    // write let through against the rules and one refused without cause.
    QVERIFY2(fault.isEmpty() == accepted, qPrintable(fault));
    if (accepted) {
        // Catches a call that reports no error but changes nothing.
        QVERIFY(writerules::snapshot(db(), table, key) != before);
    } else {
        QCOMPARE(writerules::snapshot(db(), table, key), before);
        // A refusal by a rule must name the table; a refusal because the row has changed gives the
        // general conflict text instead.
        QVERIFY2(fault.contains(table) || fault == DataOperations::conflictText(),
                 qPrintable(fault));
    }
}

// Two users load the same row; the first saves; the second's save of the same field, in
// one call with a change of another table, is refused as a whole.
void TestWriteRulesPg::secondSaveOfTheSameRowIsRefused()
{
    auto first = loggedIn(QStringLiteral("zl"));
    auto second = loggedIn(QStringLiteral("admin"));
    QVERIFY(first && second);
    const QStringList fields{"User_Department_ID", "User_Department_Name"};
    QSqlQuery(db()).exec("insert into User_Department (User_Department_ID, User_Department_Name) "
                         "values ('d-x', '销售部')");
    // A delta gives table, key, fields, original values and new values. With both value lists
    // filled it is an update, with no original an insert, and with no new values a delete. This
    // one takes the name from 销售部 to 销售一部.
    apply(*first, "User_Department", "User_Department_ID",
          {writerules::delta(
              {"User_Department", "", fields, {"d-x", "销售部"}, {"d-x", "销售一部"}})});
    // Both snapshots are taken after the first save, so the state that must survive is the one
    // with 销售一部.
    const QString departments = writerules::snapshot(db(), "User_Department", "User_Department_ID");
    const QString customers = writerules::snapshot(db(), "Customers", "Cust_ID");
    const QStringList cust{"Cust_ID", "Cust_Name", "User_Sale_Man_ID"};
    QString fault;
    try {
        // The new customer comes first and has no conflict of its own. The second delta still
        // gives 销售部 as the original while the row now holds 销售一部, and its refusal must undo the
        // customer as well.
        apply(*second, "Customers,User_Department", "Cust_ID,User_Department_ID",
              {writerules::delta({"Customers", "", cust, {}, {"c-both", "己公司", "u-ls"}}),
               writerules::delta(
                   {"User_Department", "", fields, {"d-x", "销售部"}, {"d-x", "销售二部"}})});
    } catch (const DataOpsError& e) {
        fault = e.message();
    }
    QCOMPARE(fault, QStringLiteral("记录已被其他用户修改，请刷新后重试"));
    QCOMPARE(writerules::snapshot(db(), "User_Department", "User_Department_ID"), departments);
    QCOMPARE(writerules::snapshot(db(), "Customers", "Cust_ID"), customers);
}

void TestWriteRulesPg::deleteOfAChangedRowIsRefused()
{
    // The owner changes his customer while the administrator, who alone deletes customers,
    // still has it as it was.
    auto first = loggedIn(QStringLiteral("zs"));
    auto second = loggedIn(QStringLiteral("admin"));
    QVERIFY(first && second);
    const QStringList cust{"Cust_ID", "Cust_Name", "User_Sale_Man_ID"};
    // An insert, as its original is empty. The update after it moves the stored name on from the
    // one the administrator still holds.
    apply(*first, "Customers", "Cust_ID",
          {writerules::delta({"Customers", "", cust, {}, {"c-del", "庚公司", "u-zs"}})});
    apply(
        *first, "Customers", "Cust_ID",
        {writerules::delta(
            {"Customers", "", cust, {"c-del", "庚公司", "u-zs"}, {"c-del", "庚公司新", "u-zs"}})});
    // The delete gives 庚公司 as the original name, while the row now holds 庚公司新, so it must throw.
    QVERIFY_THROWS_EXCEPTION(
        DataOpsError,
        apply(*second, "Customers", "Cust_ID",
              {writerules::delta({"Customers", "", cust, {"c-del", "庚公司", "u-zs"}, {}})}));
    QSqlQuery q(db());
    // That next() succeeds shows the row is still there; its name then shows that the first user's
    // change was kept.
    QVERIFY(q.exec("select Cust_Name from Customers where Cust_ID = 'c-del'") && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("庚公司新"));
    // Reloaded, the delete goes through.
    apply(*second, "Customers", "Cust_ID",
          {writerules::delta({"Customers", "", cust, {"c-del", "庚公司新", "u-zs"}, {}})});
}

// Two users delete one department; the second's call, which also adds a customer, goes
// through whole: the row he deletes is gone, so his delete has done its work.
void TestWriteRulesPg::deleteOfAGoneRowCountsAsDone()
{
    auto first = loggedIn(QStringLiteral("zl"));
    auto second = loggedIn(QStringLiteral("admin"));
    QVERIFY(first && second);
    const QStringList fields{"User_Department_ID", "User_Department_Name"};
    QVERIFY(QSqlQuery(db()).exec("insert into User_Department (User_Department_ID, "
                                 "User_Department_Name) values ('d-gone', '临时部')"));
    // Both users send this same delta. The first call removes the row; in the second the original
    // matches no row at all, which, unlike a changed row, is no conflict.
    const auto gone = writerules::delta({"User_Department", "", fields, {"d-gone", "临时部"}, {}});
    apply(*first, "User_Department", "User_Department_ID", {gone});
    const QStringList cust{"Cust_ID", "Cust_Name", "User_Sale_Man_ID"};
    apply(*second, "User_Department,Customers", "User_Department_ID,Cust_ID",
          {gone, writerules::delta({"Customers", "", cust, {}, {"c-after", "辛公司", "u-ls"}})});
    QSqlQuery q(db());
    QVERIFY(q.exec("select count(*) from Customers where Cust_ID = 'c-after'") && q.next());
    // One row means that the insert was kept although the delete beside it found nothing to
    // remove.
    QCOMPARE(q.value(0).toInt(), 1);
}

// A database of the earlier build whose tables the server's role does not own: the server
// does not serve it and names the command; once its owner upgraded it, it starts.
void TestWriteRulesPg::serverRefusesASchemaItMayNotUpgrade()
{
    // This test uses a database of its own, so the older tables do not touch the one the other
    // tests share.
    const QString older = TestPgCluster::createScratchDatabase(QStringLiteral("olderschema"));
    QVERIFY(!older.isEmpty());
    const QString role = "kestrel_old_" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    {
        // The block lets go of the query and the handle, while the connection named older stays
        // registered and open for the upgrade further down.
        TestPgCluster::addConnection(QStringLiteral("older"), older);
        QSqlDatabase d = QSqlDatabase::database(QStringLiteral("older"));
        QVERIFY(d.open());
        QString error;
        // The installer is given the sources of the earlier schema here, from the fixture folder
        // whose path the build defines.
        const QString fixtures = QStringLiteral(KESTREL_DB_FIXTURES "/schema-v1/");
        QVERIFY2(SchemaInstaller(DbSources::fromDirectory(fixtures + "schema"),
                                 DbSources::fromDirectory(fixtures + "seed"))
                     .install(d, &error),
                 qPrintable(error));
        QSqlQuery q(d);
        // With this and the grant of plain data rights, the role can read and write rows but can
        // neither create tables in the schema nor alter those it does not own, so the server
        // cannot upgrade them itself.
        QVERIFY(q.exec("revoke create on schema public from public"));
        QVERIFY(q.exec(QStringLiteral("create role %1 login password 'old-pw'").arg(role)));
        QVERIFY(q.exec(QStringLiteral("grant select, insert, update, delete on all tables in "
                                      "schema public to %1")
                           .arg(role)));
    }
    QTemporaryDir folder;
    QFile config(QDir(folder.path()).filePath("ConfigServer.ini"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The server is to connect as the limited role, with the password scrambled as the settings
    // expect it. The arg call with three values fills its places in one pass, so a percent sign in
    // one value is not taken for a place of its own.
    config.write(QStringLiteral("[服务器配置]\n数据库类型=PostgreSQL\n数据库服务器IP=%1\n"
                                "数据库端口=%2\n数据库名=%3\n用户名=%4\n密码=%5\n")
                     .arg(TestPgCluster::host())
                     .arg(TestPgCluster::port())
                     .arg(older, role, ScrambleSettingText(QStringLiteral("old-pw")))
                     .toUtf8());
    config.close();
    QString message;
    {
        ActivityLog log;
        ServerStartup startup(folder.path());
        QVERIFY(!startup.run(log, &message));
    }
    // The advice must carry the name of this database, not just the general form of the command.
    QVERIFY2(message.contains(QStringLiteral("kestrel-admin upgrade --pg-database ") + older),
             qPrintable(message));
    {
        // This is the connection that installed the tables, so the upgrade runs with the rights of
        // their owner.
        QSqlDatabase d = QSqlDatabase::database(QStringLiteral("older"));
        SchemaUpgrader::Report report;
        QString error;
        QVERIFY2(SchemaUpgrader().upgrade(d, &report, &error), qPrintable(error));
        // The earlier grant covers only the tables of that time. Any table the upgrade adds needs
        // this new one before the role can read it.
        QSqlQuery(d).exec(
            QStringLiteral("grant select on all tables in schema public to %1").arg(role));
    }
    {
        // Folder, settings and role are the same as before; only the upgrade and the new grant lie
        // between the two starts.
        ActivityLog log;
        ServerStartup startup(folder.path());
        startup.run(log, &message);
    }
    QVERIFY2(!message.contains(QStringLiteral("kestrel-admin upgrade")), qPrintable(message));
    // Earlier handles to this connection were locals of blocks now closed, so it can be removed,
    // and the drop then finds no session left from it.
    QSqlDatabase::database(QStringLiteral("older"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
    TestPgCluster::dropDatabase(older);
}

QTEST_GUILESS_MAIN(TestWriteRulesPg)
#include "tst_WriteRulesPg.moc"
