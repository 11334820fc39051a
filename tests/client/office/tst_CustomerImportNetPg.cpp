// Customers with their main contacts imported through the application server on
// PostgreSQL, from a database on the same cluster read through the PostgreSQL ODBC driver;
// a customer the server refuses is listed and gets no contact; bad rows are refused and
// counted as on a local client.
#include "BaseDataFixture.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "UsersFixture.h"

#include <AccountPassword.h>
#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <CustomerImport.h>
#include <ImportSource.h>
#include <OfficeWindows.h>
#include <PgDatabaseSetup.h>
#include <TestPgCluster.h>
#include <WindowRegistry.h>

#include <QSqlDriver>
#include <QSqlQuery>
#include <QUuid>

using Rules = LoadDataRules;

// Runs customer imports from a scratch source database, through a logged-in client and a loopback
// application server, into a PostgreSQL database made for the run. The one-time setup must go in
// order: create the database, set the administrator's password, load the query catalogue, start
// the server, connect and log in, then fill the source. Before a test the contacts and customers
// are reset to one known customer, while the server, the client session and the source database
// are shared by the tests. Results are checked twice, in the import's own result lists and by SQL
// on a direct connection that bypasses the server.
class TestCustomerImportNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void importsThroughServer_data();
    void importsThroughServer();
    void serverRefusalListed();
    void badRowsRefusedThroughServer();

private:
    QSqlDatabase db() const { return QSqlDatabase::database("import_net"); }
    // Gives -1 when the query fails or has no row, so a broken statement can't pass a check that
    // expects a count of 0.
    int count(const QString& sql) const;
    Rules::SourceInput input(const QString& kind) const;

    QString m_name;
    QString m_role;
    QString m_source;
    QTemporaryDir m_dir;
    LoopbackServer m_server;
    QString m_adminId;
    std::unique_ptr<TDM_ClientForm> m_client;
};

int TestCustomerImportNet::count(const QString& sql) const
{
    QSqlQuery q(db());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

void TestCustomerImportNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    RegisterOfficeWindows();
    // The Id128 form has no braces or dashes, so the first ten hex digits fit into a database name
    // and a role name. A random suffix keeps concurrent runs on one cluster from using each
    // other's database.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const PgDatabaseSetup::Options o = pgapp::setupOptions(
        QStringLiteral("kestrel_import_%1").arg(suffix),
        QStringLiteral("kestrel_import_app_%1").arg(suffix), QStringLiteral("role-pw"));
    QString error;
    QVERIFY2(PgDatabaseSetup().run(o, &error), qPrintable(error));
    // The names are stored only after the setup has succeeded. cleanupTestCase takes an empty
    // m_name as a sign that there is no database or role to drop.
    m_name = o.database;
    m_role = o.role;
    TestPgCluster::addConnection("import_net", m_name);
    QSqlDatabase d = db();
    // The direct connection logs in as the application role, the same role the server is given
    // below, so the tests' own SQL runs with that role's rights.
    d.setUserName(m_role);
    d.setPassword(o.rolePassword);
    QVERIFY(d.open());
    QVERIFY(AccountPassword::userIdByName(d, QStringLiteral("系统管理员"), &m_adminId, &error));
    // ServerLogin at the end of the login steps sends this same password, so it has to be stored
    // before the client logs in.
    QVERIFY(AccountPassword::set(d, m_adminId, QStringLiteral("admin-pw"), &error));
    m_server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_name, m_role,
                         QStringLiteral("role-pw"));
    // The catalogue goes into the server's context before start, so the server has its queries
    // when the first client connects.
    QVERIFY2(basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                        &m_server.context.catalogue, &error),
             qPrintable(error));
    QVERIFY2(m_server.start(m_dir.path(), &error, 100), qPrintable(error));
    m_client = netclient::connectedClient(m_server.port());
    QVERIFY(m_client);
    m_client->CurrentUserName = QStringLiteral("系统管理员");
    m_client->CurrentUserID = m_adminId;
    m_client->ServerLogin(QStringLiteral("admin-pw"));

    // The source: a table named with the current captions in a database of its own.
    m_source = TestPgCluster::createScratchDatabase(QStringLiteral("kestrel_import_src"));
    QVERIFY(!m_source.isEmpty());
    TestPgCluster::addConnection("import_src", m_source);
    QSqlDatabase src = QSqlDatabase::database("import_src");
    QVERIFY(src.open());
    CustomerImport import(*m_client);
    // The column names are taken from the import's own targets, not typed here. mapColumns can
    // then match the source columns even if a caption is changed.
    const QStringList header{import.customerTargets[0].caption, import.customerTargets[1].caption,
                             import.contactTargets[0].caption};
    QStringList columns;
    // Captions are free text, so each is quoted by the driver before it becomes a column name. The
    // columns are plain text, which leaves conversion and checking to the import.
    for (const QString& name : header)
        columns << src.driver()->escapeIdentifier(name, QSqlDriver::FieldName) + " text";
    QSqlQuery q(src);
    QVERIFY(q.exec("create table 客户表 (" + columns.join(',') + ")"));
    // Four rows for four situations: two new customers, 丙公司, which init has already put into the
    // target, and a contact without a customer name.
    QVERIFY(q.exec("insert into 客户表 values ('甲公司', '020-1', '王五'), "
                   "('乙公司', '020-2', '赵六'), ('丙公司', '020-3', '孙八'), ('', '', '无名')"));
    src.close();
    QSqlDatabase::removeDatabase("import_src");
}

void TestCustomerImportNet::cleanupTestCase()
{
    // The client goes before the server it is connected to, and the server before its database.
    // PostgreSQL won't drop a database that still has sessions, so connections have to end first.
    m_client.reset();
    m_server.stop();
    // The source has its own guard because it is created last: setup can stop with the main
    // database made and no source yet.
    if (!m_source.isEmpty())
        TestPgCluster::dropDatabase(m_source);
    if (m_name.isEmpty())
        return;
    QSqlDatabase::database("import_net").close();
    QSqlDatabase::removeDatabase("import_net");
    pgapp::dropDatabaseAndRole(m_name, m_role);
}

void TestCustomerImportNet::init()
{
    QSqlQuery q(db());
    // Contacts refer to customers by Cust_ID, so they are deleted first.
    QVERIFY(q.exec("delete from Cust_Bond_Man"));
    QVERIFY(q.exec("delete from Customers"));
    // This row makes 丙公司 a duplicate in every import below and adds one to the customer counts
    // that follow.
    QVERIFY(q.exec("insert into Customers (Cust_ID, Cust_Name) values ('OLD', '丙公司')"));
}

Rules::SourceInput TestCustomerImportNet::input(const QString& kind) const
{
    // PostgreSQL is read through the "其它" page with its Unicode ODBC driver.
    Rules::SourceInput in;
    const QString host = TestPgCluster::host();
    const QString port = QString::number(TestPgCluster::port());
    in.kind = Rules::Other;
    // The arg call with several strings replaces the markers in one pass, so a percent sign in a
    // password isn't taken for another marker. Only the kind "ansi" picks the ANSI driver; any
    // other text, such as "odbc", picks the Unicode one.
    in.connection = QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;UID=%5;PWD=%6;")
                        .arg(kind == "ansi" ? QStringLiteral("PostgreSQL ANSI")
                                            : QStringLiteral("PostgreSQL Unicode"),
                             host, port, m_source, Rules::odbcValue(TestPgCluster::user()),
                             Rules::odbcValue(TestPgCluster::password()));
    return in;
}

void TestCustomerImportNet::importsThroughServer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("Unicode ODBC driver") << "odbc";
}

void TestCustomerImportNet::importsThroughServer()
{
    QFETCH(QString, kind);
    QString error;
    auto source = ImportSource::open(input(kind), &error);
    QVERIFY2(source, qPrintable(error));
    QVERIFY2(source->tables().contains("客户表"), qPrintable(source->tables().join(',')));
    CustomerImport import(*m_client);
    import.mapColumns(source->columns("客户表"));
    m_client->ClientType = 1;
    DialogRecorder dialogs;
    const CustomerImport::Result result = import.RunImport(*source, "客户表", "系统管理员");
    // The import reports through its result, so a recorded dialog here means an unexpected error,
    // and its text becomes the failure message.
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.allTexts().join('\n')));
    QCOMPARE(result.duplicates, QStringList{"丙公司"});
    QCOMPARE(result.imported, 2);
    // The existing 丙公司 plus the two imported customers make 3. The nameless fourth source row has
    // added nothing.
    QCOMPARE(count("select count(*) from Customers"), 3);
    // The source holds neither a sex nor a main-contact flag, so this also checks the values
    // filled in for a contact that comes with a name only.
    QCOMPARE(count("select count(*) from Cust_Bond_Man b join Customers c on c.Cust_ID = "
                   "b.Cust_ID where c.Cust_Name = '甲公司' and b.Cust_Bond_Man_Name = '王五' and "
                   "b.Cust_Bond_Man_IfMain = 1 and b.Cust_Bond_Man_Sex = '男'"),
             1);
}

void TestCustomerImportNet::serverRefusalListed()
{
    QSqlQuery q(db());
    // The trigger raises an error for one name only, so the refusal comes from the database behind
    // the server, after the client has accepted the row.
    QVERIFY(q.exec("create function refuse_customer() returns trigger language plpgsql as $$ "
                   "begin if new.Cust_Name = '乙公司' then raise exception 'refused'; end if; "
                   "return new; end $$"));
    QVERIFY(q.exec("create trigger refuse_customer before insert on Customers for each row "
                   "execute function refuse_customer()"));
    QString error;
    auto source = ImportSource::open(input("odbc"), &error);
    QVERIFY2(source, qPrintable(error));
    CustomerImport import(*m_client);
    import.mapColumns(source->columns("客户表"));
    m_client->ClientType = 1;
    DialogRecorder dialogs;
    const CustomerImport::Result result = import.RunImport(*source, "客户表", "系统管理员");
    // Dropped before the checks, because a failing QVERIFY or QCOMPARE leaves the method at once
    // and init clears rows, not triggers.
    QVERIFY(q.exec("drop trigger refuse_customer on Customers"));
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.allTexts().join('\n')));
    QCOMPARE(result.failed, QStringList{"乙公司"});
    // Of the source rows only 甲公司 gets in: 乙公司 is refused by the trigger and 丙公司 exists already.
    // The refusal doesn't stop the rest of the import.
    QCOMPARE(result.imported, 1);
    QCOMPARE(count("select count(*) from Cust_Bond_Man where Cust_Bond_Man_Name = '赵六'"), 0);
    QCOMPARE(count("select count(*) from Cust_Bond_Man where Cust_Bond_Man_Name = '王五'"), 1);
}

void TestCustomerImportNet::badRowsRefusedThroughServer()
{
    CustomerImport import(*m_client);
    // The targets are picked by position, so reordering customerTargets would change which fields
    // this test feeds.
    const QString name = import.customerTargets[0].caption;
    const QString postCode = import.customerTargets[4].caption;
    const QString regTime = import.customerTargets[7].caption;
    {
        TestPgCluster::addConnection("import_bad", m_source);
        QSqlDatabase src = QSqlDatabase::database("import_bad");
        QVERIFY(src.open());
        QSqlQuery q(src);
        const auto id = [&](const QString& column) {
            return src.driver()->escapeIdentifier(column, QSqlDriver::FieldName);
        };
        QVERIFY(q.exec(QStringLiteral("create table 坏行 (%1 text, %2 text, %3 text)")
                           .arg(id(name), id(postCode), id(regTime))));
        // Rows 1, 5 and 8 are good, row 5 with slashes and no leading zeros in its date. Row 2 has
        // a null name, row 3 only a full-width space, row 4 a day that doesn't exist, row 6 a post
        // code of 21 characters, and row 7 repeats an existing customer.
        QVERIFY(q.exec(QStringLiteral(
            "insert into 坏行 values ('好一', '100001', '2026-01-02'), (null, '1', ''), "
            "('　', '2', ''), ('坏日期', '3', '2026-02-30'), ('换日期', '4', '2026/3/5'), "
            "('长邮编', '123456789012345678901', ''), ('丙公司', '5', ''), ('好二', '', '')")));
        src.close();
    }
    // Qt wants no query or connection object left on a connection that is removed, which is why
    // the block above ends the lives of src and q first.
    QSqlDatabase::removeDatabase("import_bad");
    QString error;
    auto source = ImportSource::open(input("odbc"), &error);
    QVERIFY2(source, qPrintable(error));
    import.mapColumns(source->columns("坏行"));
    QCOMPARE(import.customerMapping[7].source, regTime);
    m_client->ClientType = 1;
    DialogRecorder dialogs;
    const CustomerImport::Result result = import.RunImport(*source, "坏行", "系统管理员");
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.allTexts().join('\n')));
    QList<int> rows;
    for (const Rules::Refusal& refusal : result.refused)
        rows << refusal.row;
    // Refusals carry the source row number counted from 1. Row 7 is missing here because a
    // duplicate is listed apart from the refused rows.
    QCOMPARE(rows, (QList<int>{2, 3, 4, 6}));
    QCOMPARE(result.refused[2].reason, regTime + QStringLiteral("“2026-02-30”不是有效的日期"));
    QCOMPARE(result.duplicates, QStringList{"丙公司"});
    const Rules::Counts counts = result.counts();
    // The 8 rows read split into 3 imported, 4 refused and 1 duplicate.
    QCOMPARE(counts.read, 8);
    QCOMPARE(counts.imported, 3);
    QCOMPARE(counts.refused, 4);
    // The source text 2026/3/5 is accepted and stored in the padded form with dashes.
    QCOMPARE(count("select count(*) from Customers where Cust_Name = '换日期' and "
                   "Cust_RegTime = '2026-03-05'"),
             1);
    QCOMPARE(count("select count(*) from Customers"), 4);
}

KESTREL_CLIENT_TEST_MAIN(TestCustomerImportNet)
#include "tst_CustomerImportNetPg.moc"
