// The data operations on a real database: SQLite, and in the PostgreSQL run the same cases
// in the test cluster.
#include "DataOpsFixture.h"

#include <DataOperations.h>
#include <DataOpsError.h>
#include <RawConditionForms.h>
#include <TestPgCluster.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace kestrel;

namespace {
// One flag stands for each field of a modified record, in the order of the delta's fields; the
// short names keep such a list on one line.
const auto U = FieldChange::Unchanged;
const auto S = FieldChange::SetValue;
const auto N = FieldChange::SetNull;

// The binary column type differs by database: PostgreSQL has no "blob" and SQLite takes the name
// as it is.
const char* blobType()
{
    return TestPgCluster::runOnPg() ? "bytea" : "blob";
}

// The records and flag lists in the tests follow this order. Elsewhere is on purpose not a column
// of the Customer table: a delta may carry such a field, and it must not reach the SQL.
QList<DataField> customerFields()
{
    return {DataField("Cust_ID", FieldKind::Text, 50), DataField("Cust_Name", FieldKind::Text, 100),
            DataField("Cust_Memo", FieldKind::Memo),   DataField("Cust_Count", FieldKind::Integer),
            DataField("Cust_Photo", FieldKind::Blob),  DataField("Elsewhere", FieldKind::Text, 9)};
}
} // namespace

// The connection lasts for the whole run, but init() rebuilds the tables before each test, so the
// counts in a test start from the rows inserted there: two customers, one area, one user right and
// two mail proxies.
class TestDataOperations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void insertChangeDeleteApplied();
    void nullOnlyChangeClearsThatField();
    void failingDeleteRollsBackEarlierInsert();
    void databaseFailureKeepsItsMessage();
    void nullSlotIsSkipped();
    void badNamesRunNothing_data();
    void badNamesRunNothing();
    void deltasUpToTheCallsLimit_data();
    void deltasUpToTheCallsLimit();
    void isExistCounts();
    void similarNamesCutsAndCaps();
    void similarNamesWithoutHits();
    void namedQueryOpens();
    void unknownAndMiscasedNamesGiveNothing();
    void failingTemplateGivesClosedResult();
    void injectedInListRunsNothing();
    void provinceSubSelectFilters();
    void sessionValuesOverrideForgedOnes();
    void secretColumnNeverReturned_data();
    void secretColumnNeverReturned();

private:
    void exec(const QString& sql);
    QVariant scalar(const QString& sql);
    // Gives a new object on the shared connection for each call. The tests of deltas, isExist and
    // similarNames use no named query and pass no catalogue.
    DataOperations ops(QueryCatalogue catalogue = QueryCatalogue());
    // Takes the rows through a real file: they are written to m_dir and loaded back, so a test
    // sees what survives saving and loading. The file name is the same on each call.
    QueryCatalogue catalogue(const QList<CatalogueRow>& rows);

    QString m_connection = QStringLiteral("dataops-test");
    QString m_pgDatabase;
    QTemporaryDir m_dir;
};

void TestDataOperations::initTestCase()
{
    if (TestPgCluster::runOnPg()) {
        KESTREL_REQUIRE_PG();
        m_pgDatabase = TestPgCluster::createScratchDatabase(QStringLiteral("dataops"));
        QVERIFY(!m_pgDatabase.isEmpty());
        TestPgCluster::addConnection(m_connection, m_pgDatabase);
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_dir.filePath(QStringLiteral("data.db")));
    }
    // The connection is only registered above; opening it here serves both databases and shows the
    // driver's message if it fails.
    QVERIFY2(QSqlDatabase::database(m_connection).open(),
             qPrintable(QSqlDatabase::database(m_connection).lastError().text()));
}

void TestDataOperations::init()
{
    // "Cust" is not created below but by provinceSubSelectFilters alone; it is dropped here so
    // that the table does not outlast that test.
    for (const char* table :
         {"Customer", "Cust_Link", "Base_Cust_Area", "Right_UserRight", "Cust", "Mail_ProxyConfig"})
        exec(QStringLiteral("drop table if exists %1").arg(QLatin1String(table)));
    // The primary key and the not-null name are rules the tests count on: a second "c1" has to
    // fail in the database itself.
    exec(QStringLiteral("create table Customer (Cust_ID varchar(50) not null primary key, "
                        "Cust_Name varchar(100) not null, Cust_Memo text, Cust_Count integer, "
                        "Cust_Photo %1)")
             .arg(QLatin1String(blobType())));
    exec("create table Cust_Link (Link_ID integer not null primary key, Cust_ID varchar(50), "
         "Link_Note varchar(20))");
    exec("create table Base_Cust_Area (Base_Cust_Area_ID varchar(50) primary key, "
         "Base_Cust_Area_country varchar(50), Base_Cust_Area_province varchar(50), "
         "Base_Cust_Area_City varchar(50))");
    exec("create table Right_UserRight (Right_UserRight_ID varchar(50) primary key, "
         "User_Sale_Man_ID varchar(50), Right_UserRight_PassWord varchar(255))");
    // The quote in O'Brien tests how values are passed to SQL, and the null memo of c2 is what
    // isExistCounts matches with a null value.
    exec("insert into Customer (Cust_ID, Cust_Name, Cust_Memo, Cust_Count) values "
         "('c1', 'Alpha', 'memo one', 1), ('c2', 'O''Brien', null, 2)");
    exec(QStringLiteral("insert into Base_Cust_Area values ('a1', '中国', '广东', '深圳')"));
    exec("insert into Right_UserRight values ('r1', 'u1', '$y$secret')");
    exec("create table Mail_ProxyConfig (Mail_ProxyConfig_ID varchar(50) primary key, "
         "User_Sale_Man_ID varchar(50), Mail_ProxyConfig_Password varchar(255))");
    // Two owners, so that a query returning another user's row can be told from one returning the
    // session's own.
    exec("insert into Mail_ProxyConfig values ('p1', 'u1', 'pw-of-u1'), ('p2', 'u2', 'pw-of-u2')");
}

void TestDataOperations::cleanupTestCase()
{
    // The false keeps Qt from opening the connection again just to close it. The scratch database
    // can be dropped only after its session has ended.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
    if (!m_pgDatabase.isEmpty())
        TestPgCluster::dropDatabase(m_pgDatabase);
}

// A failure marks the running test as failed, but the macro returns from this helper only and the
// calling test goes on.
void TestDataOperations::exec(const QString& sql)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    QVERIFY2(query.exec(sql), qPrintable(sql + ": " + query.lastError().text()));
}

// Reads the first column of the first row. An error or an empty result comes back as a "<failed:
// ...>" text, which is not null, so a test for null cannot pass because of a broken statement.
QVariant TestDataOperations::scalar(const QString& sql)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    if (!query.exec(sql) || !query.next())
        return QStringLiteral("<failed: %1>").arg(query.lastError().text());
    return query.value(0);
}

DataOperations TestDataOperations::ops(QueryCatalogue catalogue)
{
    return DataOperations(QSqlDatabase::database(m_connection), std::move(catalogue));
}

QueryCatalogue TestDataOperations::catalogue(const QList<CatalogueRow>& rows)
{
    QueryCatalogue c;
    // A file that does not load gives just a warning here; the test then fails where it asks for a
    // query by name.
    if (!c.load(writeCatalogue(m_dir, rows)))
        qWarning("catalogue fixture did not load");
    return c;
}

void TestDataOperations::insertChangeDeleteApplied()
{
    DataDelta delta(customerFields());
    // The photo holds a zero byte and 0xff, and its length is given because the literal would
    // otherwise end at the zero. It shows that bytes are stored as they are and not as text.
    delta.addInserted({"c3", QStringLiteral("新客户"), {}, 7, QByteArray("\x00\x01\xff", 3), "x"});
    // Old values, flags, then new values. Only Cust_Name, Cust_Count and Elsewhere are flagged as
    // set: the empty new memo is ignored and "memo one" stays, and Elsewhere is left out because
    // the table has no such column.
    delta.addModified({"c1", "Alpha", "memo one", 1, {}, {}}, {U, S, U, S, U, S},
                      {{}, "Alpha2", {}, 11, {}, "ignored"});
    delta.addDeleted({"c2", "O'Brien", {}, 2, {}, {}});
    // The blanks around the table and key names are deliberate: names are trimmed before they are
    // looked up.
    ops().applyDeltas(" Customer ", "Cust_ID ", {delta});
    // Two rows at the start, one inserted and one deleted, leave two.
    QCOMPARE(scalar("select count(*) from Customer").toInt(), 2);
    QCOMPARE(scalar("select Cust_Name from Customer where Cust_ID='c3'").toString(),
             QStringLiteral("新客户"));
    QCOMPARE(scalar("select Cust_Photo from Customer where Cust_ID='c3'").toByteArray(),
             QByteArray("\x00\x01\xff", 3));
    QCOMPARE(scalar("select Cust_Name from Customer where Cust_ID='c1'").toString(),
             QStringLiteral("Alpha2"));
    QCOMPARE(scalar("select Cust_Count from Customer where Cust_ID='c1'").toInt(), 11);
    QCOMPARE(scalar("select Cust_Memo from Customer where Cust_ID='c1'").toString(),
             QStringLiteral("memo one"));
}

void TestDataOperations::nullOnlyChangeClearsThatField()
{
    DataDelta delta(customerFields());
    // All new values are empty, yet only the memo carries the N flag. What is cleared follows from
    // the flag, not from an empty value, and a record with no other change must still lead to an
    // update.
    delta.addModified({"c1", "Alpha", "memo one", 1, {}, {}}, {U, U, N, U, U, U},
                      {{}, {}, {}, {}, {}, {}});
    ops().applyDeltas("Customer", "Cust_ID", {delta});
    QVERIFY(scalar("select Cust_Memo from Customer where Cust_ID='c1'").isNull());
    QCOMPARE(scalar("select Cust_Name from Customer where Cust_ID='c1'").toString(),
             QStringLiteral("Alpha"));
    QCOMPARE(scalar("select Cust_Count from Customer where Cust_ID='c1'").toInt(), 1);
}

void TestDataOperations::failingDeleteRollsBackEarlierInsert()
{
    DataDelta first(customerFields());
    first.addInserted({"c9", "Nine", {}, {}, {}, {}});
    first.addModified({"c1", "Alpha", {}, {}, {}, {}}, {U, S, U, U, U, U},
                      {{}, "Changed", {}, {}, {}, {}});
    DataDelta second(customerFields());
    // An empty key selects no definite row, so this delete is refused. It stands in the second
    // delta so that the first one has already been applied when the error comes.
    second.addDeleted({"", {}, {}, {}, {}, {}});
    try {
        // Tables and keys are comma lists matched to the deltas by position, so the same table is
        // named twice.
        ops().applyDeltas("Customer,Customer", "Cust_ID,Cust_ID", {first, second});
        QFAIL("the delete with an empty key went through");
    } catch (const DataOpsError& e) {
        QCOMPARE(e.message(), QStringLiteral("主键字段不能为空！"));
    }
    // All deltas of a call share one transaction: both the new row c9 and the changed name of c1
    // are taken back, not just the delta that failed.
    QCOMPARE(scalar("select count(*) from Customer where Cust_ID='c9'").toInt(), 0);
    QCOMPARE(scalar("select Cust_Name from Customer where Cust_ID='c1'").toString(),
             QStringLiteral("Alpha"));
}

void TestDataOperations::databaseFailureKeepsItsMessage()
{
    DataDelta delta(customerFields());
    delta.addInserted({"c8", "Eight", {}, {}, {}, {}});
    // The first insert is valid and the second breaks the primary key, so the error comes from the
    // database in the middle of a delta.
    delta.addInserted({"c1", "duplicate key", {}, {}, {}, {}});
    QString message;
    try {
        ops().applyDeltas("Customer", "Cust_ID", {delta});
    } catch (const DataOpsError& e) {
        message = e.message();
    }
    QVERIFY(!message.isEmpty());
    // The wording belongs to the driver: SQLite speaks of a UNIQUE constraint, PostgreSQL of a
    // duplicate key. Either word shows that the database's own text was passed on.
    QVERIFY2(message.contains("unique", Qt::CaseInsensitive) ||
                 message.contains("duplicate", Qt::CaseInsensitive),
             qPrintable(message));
    QCOMPARE(scalar("select count(*) from Customer where Cust_ID='c8'").toInt(), 0);
    // The connection is usable after the rollback.
    ops().applyDeltas("Customer", "Cust_ID", {DataDelta::deleteByKey("Cust_ID", "c2")});
    // Of c1 and c2 only c1 is left after this delete; a c8 that had survived the rollback would
    // make it two.
    QCOMPARE(scalar("select count(*) from Customer").toInt(), 1);
}

void TestDataOperations::nullSlotIsSkipped()
{
    QList<std::optional<DataDelta>> deltas;
    QStringList tables, keys;
    for (int i = 0; i < 6; ++i) {
        DataDelta link(
            {DataField("Link_ID", FieldKind::Integer), DataField("Link_Note", FieldKind::Text)});
        link.addInserted({100 + i, QStringLiteral("n%1").arg(i)});
        // The empty slot keeps its place in the list, so the table and key names after it still
        // belong to their deltas.
        deltas.append(i == 2 ? std::nullopt : std::optional<DataDelta>(link));
        tables << "Cust_Link";
        keys << "Link_ID";
    }
    // The third table name would fail if it were used: a null delta is never looked at.
    tables[2] = "NoSuchTable";
    ops().applyDeltas(tables.join(", "), keys.join(", "), deltas);
    // Link_ID runs from 100 to 105 and slot 2 is empty, so five rows arrive and 102 is missing.
    QCOMPARE(scalar("select count(*) from Cust_Link").toInt(), 5);
    QCOMPARE(scalar("select count(*) from Cust_Link where Link_ID=102").toInt(), 0);

    // A numeric key selects the row as a number.
    DataDelta change(
        {DataField("Link_ID", FieldKind::Integer), DataField("Link_Note", FieldKind::Text)});
    change.addModified({103, "n3"}, {U, S}, {{}, "changed"});
    change.addDeleted({104, "n4"});
    ops().applyDeltas("Cust_Link", "Link_ID", {change});
    QCOMPARE(scalar("select Link_Note from Cust_Link where Link_ID=103").toString(),
             QStringLiteral("changed"));
    // Five rows less the deleted 104.
    QCOMPARE(scalar("select count(*) from Cust_Link").toInt(), 4);
}

void TestDataOperations::badNamesRunNothing_data()
{
    QTest::addColumn<QString>("tables");
    QTest::addColumn<QString>("keys");
    // Each row spoils only one of the two names. The injected ones would run as SQL if a name were
    // put into the statement unchecked: the first would empty the table, the second would make the
    // key condition true for every row.
    QTest::newRow("unknown table") << "Customers"
                                   << "Cust_ID";
    QTest::newRow("unknown key") << "Customer"
                                 << "Cust_Key";
    QTest::newRow("injected table") << "Customer; delete from Customer"
                                    << "Cust_ID";
    QTest::newRow("injected key") << "Customer"
                                  << "Cust_ID=Cust_ID or 1=1";
    // One table but no key: a delta needs a key field to select its row by.
    QTest::newRow("missing key") << "Customer"
                                 << "";
}

void TestDataOperations::badNamesRunNothing()
{
    QFETCH(QString, tables);
    QFETCH(QString, keys);
    // The delta itself is a valid delete of c1, so the error can only come from the names, and the
    // count of two shows that nothing was deleted first.
    QVERIFY_THROWS_EXCEPTION(
        DataOpsError, ops().applyDeltas(tables, keys, {DataDelta::deleteByKey("Cust_ID", "c1")}));
    QCOMPARE(scalar("select count(*) from Customer").toInt(), 2);
}

void TestDataOperations::deltasUpToTheCallsLimit_data()
{
    QTest::addColumn<int>("tables");
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<bool>("applied");
    QTest::newRow("six") << 6 << 6 << true;
    QTest::newRow("seven") << 7 << 7 << true;
    // Three deltas followed by 33 empty slots. Only three names are sent, so the name lists may be
    // shorter than the list of slots.
    QTest::newRow("three in 36 slots") << 3 << 36 << true;
    QTest::newRow("36") << 36 << 36 << true;
    // One past the limit. The whole call must be refused; applying the first 36 would leave a
    // delete half done.
    QTest::newRow("37 refused") << 37 << 37 << false;
}

// A delete by key across tables sends one delta per table, up to 36 in one call; slots
// after the last delta are empty.
void TestDataOperations::deltasUpToTheCallsLimit()
{
    QFETCH(int, tables);
    QFETCH(int, slotCount);
    QFETCH(bool, applied);
    QList<std::optional<DataDelta>> deltas;
    QStringList names, keys;
    for (int i = 0; i < tables; ++i) {
        // One row for each delta, with the loop index as its key, so the number of rows left tells
        // how many deltas took effect.
        exec(QStringLiteral("insert into Cust_Link values (%1, 'c1', 'n')").arg(i));
        DataDelta link({DataField("Link_ID", FieldKind::Integer)});
        link.addDeleted({i});
        deltas.append(link);
        names << "Cust_Link";
        keys << "Link_ID";
    }
    // No delta names this row; it shows that each delete removes its own row and no more.
    exec("insert into Cust_Link values (999, 'c1', 'kept')");
    while (deltas.size() < slotCount)
        deltas.append(std::nullopt);
    if (applied) {
        ops().applyDeltas(names.join(','), keys.join(','), deltas);
        QCOMPARE(scalar("select count(*) from Cust_Link").toInt(), 1);
    } else {
        QVERIFY_THROWS_EXCEPTION(DataOpsError,
                                 ops().applyDeltas(names.join(','), keys.join(','), deltas));
        // With 37 deltas all 37 rows and the row 999 must still be there, 38 in all.
        QCOMPARE(scalar("select count(*) from Cust_Link").toInt(), tables + 1);
    }
}

void TestDataOperations::isExistCounts()
{
    DataOperations o = ops();
    // Counts the rows whose fields equal the given values, leaving out the row with the given key.
    // That lets a record being edited be checked for duplicates without finding itself: "Alpha"
    // counts 1 with no key but 0 below with its own key c1.
    QCOMPARE(o.isExist("Cust_ID", "", "Customer", "Cust_Name", {"Alpha"}), 1);
    // An empty key that arrives as a null string still excludes nothing.
    QCOMPARE(o.isExist("Cust_ID", QString(), "Customer", "Cust_Name", {"Alpha"}), 1);
    QCOMPARE(o.isExist("Cust_ID", "c1", "Customer", "Cust_Name", {"Alpha"}), 0);
    QCOMPARE(o.isExist("Cust_ID", "x", "Customer", "Cust_Name", {"O'Brien"}), 1);
    // A null value has to match a null column, which a plain "=" in SQL does not do. Together with
    // count 2 it finds c2.
    QCOMPARE(o.isExist("Cust_ID", "x", "Customer", "Cust_Memo, Cust_Count", {QVariant(), 2}), 1);
    // The counts are 1 and 2, yet both rows are found: a date given for this integer field does
    // not narrow the result. The field name is also accepted in lower case.
    QCOMPARE(o.isExist("Cust_ID", "x", "Customer", "cust_count", {QDate(2024, 1, 1)}), 2);
    QVERIFY_THROWS_EXCEPTION(DataOpsError,
                             o.isExist("Cust_ID", "x", "Customer", "Cust_Name or 1=1", {"a"}));
    // The count alone would tell whether a guessed password is right, so a secret column may not
    // be compared at all, even though no value of it is returned.
    QVERIFY_THROWS_EXCEPTION(DataOpsError, o.isExist("Cust_ID", "x", "Right_UserRight",
                                                     "Right_UserRight_PassWord", {"$y$secret"}));
    // Nor as the key whose row is left out (a guess that counts one row fewer).
    QVERIFY_THROWS_EXCEPTION(DataOpsError,
                             o.isExist("Right_UserRight_PassWord", "$y$secret", "Right_UserRight",
                                       "User_Sale_Man_ID", {"u1"}));
    // Written in lower case on purpose: the check for secret columns must not depend on the
    // spelling, since the database ignores case in such names.
    QVERIFY_THROWS_EXCEPTION(DataOpsError, o.isExist("Mail_ProxyConfig_ID", "x", "Mail_ProxyConfig",
                                                     "mail_proxyconfig_password", {"pw-of-u1"}));
    // Fields and values are paired by position, so two fields with one value are refused.
    QVERIFY_THROWS_EXCEPTION(DataOpsError,
                             o.isExist("Cust_ID", "x", "Customer", "Cust_Name,Cust_Count", {"a"}));
}

void TestDataOperations::similarNamesCutsAndCaps()
{
    exec(QStringLiteral("insert into Customer (Cust_ID, Cust_Name) values "
                        "('s1', '华南科技开发公司'), ('s2', '华北贸易')"));
    // The words 广东, 有限, 公司 and 科技 are cut from the name before the search, which leaves 华南 and 开发.
    // The first row contains both; 华北贸易 contains neither and is not listed. The words cut are
    // reported after the hits.
    const QString report =
        ops().similarNames(QStringLiteral("广东华南科技开发有限公司"), "Customer", "Cust_Name");
    QCOMPARE(report, QStringLiteral("相似结果如下:\r\n华南科技开发公司\r\n...................\r\n"
                                    "被忽略的关键字如下:\r\n广东\r\n有限\r\n公司\r\n科技\r\n"));

    // Leaves only the names inserted next, so that each line found comes from them.
    exec("delete from Customer");
    for (int i = 0; i < 60; ++i)
        exec(
            QStringLiteral("insert into Customer (Cust_ID, Cust_Name) values ('m%1', '长江实业%1')")
                .arg(i));
    const QStringList lines =
        ops().similarNames(QStringLiteral("长江实"), "Customer", "Cust_Name").split("\r\n");
    // All 60 names contain the search text, but the list stops at 45. The other two parts of the
    // split are the heading and what follows the last name.
    QCOMPARE(lines.size(), 1 + 45 + 1);
}

void TestDataOperations::similarNamesWithoutHits()
{
    QCOMPARE(ops().similarNames(QStringLiteral("完全不同的名字"), "Customer", "Cust_Name"),
             QStringLiteral("没有找到相似的结果\r\n"));
    // A search by similarity would reveal a password piece by piece, so secret columns are refused
    // here just as in isExist, and by an error rather than by the answer for no hits.
    QVERIFY_THROWS_EXCEPTION(
        DataOpsError, ops().similarNames("x", "Right_UserRight", "Right_UserRight_PassWord"));
    QVERIFY_THROWS_EXCEPTION(DataOpsError, ops().similarNames("pw-of-u1", "Mail_ProxyConfig",
                                                              "Mail_ProxyConfig_Password"));
    QVERIFY_THROWS_EXCEPTION(DataOpsError, ops().similarNames("x", "Customer", "NoSuchField"));
}

void TestDataOperations::namedQueryOpens()
{
    // The "@where" mark is the place where the conditions of the request are put in; the rest of
    // the template stays as written.
    DataOperations o = ops(catalogue({{"pmx_Customer",
                                       "select Cust_ID, Cust_Name from Customer "
                                       "@where order by Cust_ID",
                                       ""}}));
    DataSet result;
    // A request holds the query's name, the condition fields, their values, the parameter names
    // and their values.
    auto r = o.openNamedQuery({"pmx_Customer", "", {}, "", {}}, result);
    QCOMPARE(r.status, DataOperations::OpenStatus::Opened);
    QCOMPARE(result.recordCount(), 2);
    // With no condition the mark still becomes a full clause, so a template can go on with "order
    // by" in either case.
    QVERIFY(r.sql.contains(" where 1=1 "));

    r = o.openNamedQuery({"pmx_Customer", "Cust_Name", {"O'Brien"}, "", {}}, result);
    QCOMPARE(r.status, DataOperations::OpenStatus::Opened);
    QCOMPARE(result.recordCount(), 1);
    QCOMPARE(result.text(u"Cust_ID"), QStringLiteral("c2"));

    // The ending "in" on the field name asks for a list: Cust_IDin is Cust_ID with an IN
    // condition, and its value is one text holding the quoted items, here two.
    r = o.openNamedQuery({"pmx_Customer", "Cust_IDin", {"'c1','c2'"}, "", {}}, result);
    QCOMPARE(result.recordCount(), 2);
}

void TestDataOperations::unknownAndMiscasedNamesGiveNothing()
{
    DataOperations o = ops(catalogue({{"pmx_Customer", "select * from Customer @where", ""}}));
    DataSet result;
    // Query names are compared with case, unlike the field names elsewhere in these tests. A name
    // that is not found is reported by the status and raises no error.
    QCOMPARE(o.openNamedQuery({"pmx_customer", "", {}, "", {}}, result).status,
             DataOperations::OpenStatus::UnknownName);
    QCOMPARE(o.openNamedQuery({"nothing", "", {}, "", {}}, result).status,
             DataOperations::OpenStatus::UnknownName);
    QVERIFY(!result.isActive());
}

void TestDataOperations::failingTemplateGivesClosedResult()
{
    // The template is found but the database cannot run it. That is told by the status Failed and
    // an error text, while requests refused by a check throw DataOpsError.
    DataOperations o = ops(catalogue({{"bad", "select * from NoSuchTable @where", ""}}));
    DataSet result;
    const auto r = o.openNamedQuery({"bad", "", {}, "", {}}, result);
    QCOMPARE(r.status, DataOperations::OpenStatus::Failed);
    QVERIFY(!r.error.isEmpty());
    QVERIFY(!result.isActive());
    // The connection still serves the next call (on PostgreSQL a failed statement must
    // not leave an aborted transaction behind).
    QCOMPARE(o.isExist("Cust_ID", "", "Customer", "Cust_Name", {"Alpha"}), 1);
    // An empty key that arrives as a null string still excludes nothing.
    QCOMPARE(o.isExist("Cust_ID", QString(), "Customer", "Cust_Name", {"Alpha"}), 1);
}

void TestDataOperations::injectedInListRunsNothing()
{
    // The second entry declares through its raw identifiers that the "&Order" slot takes Cust_Name
    // and no other text.
    DataOperations o =
        ops(catalogue({{"pmx_Customer", "select * from Customer @where", ""},
                       {"pmx_Ordered", "select Cust_ID from Customer order by &Order", "", false,
                        "", "&Order=Cust_Name"}}));
    DataSet result;
    // Put into the list unchecked, this value would close the bracket and add a condition that is
    // true for every row: in ('c1') or (1=1).
    QVERIFY_THROWS_EXCEPTION(
        DataOpsError,
        o.openNamedQuery({"pmx_Customer", "Cust_IDin", {"'c1') or (1=1"}, "", {}}, result));
    // The password would not appear in the result here, but ordering by it could still give it
    // away. The text is not a declared identifier and is refused.
    QVERIFY_THROWS_EXCEPTION(DataOpsError,
                             o.openNamedQuery({"pmx_Ordered",
                                               "",
                                               {},
                                               "&Order",
                                               {"(select Right_UserRight_PassWord from "
                                                "Right_UserRight)"}},
                                              result));
    // The declared name is accepted in another case. Alpha sorts before O'Brien, so the first
    // record is c1.
    const auto r = o.openNamedQuery({"pmx_Ordered", "", {}, "&Order", {"cust_name"}}, result);
    QCOMPARE(r.status, DataOperations::OpenStatus::Opened);
    QCOMPARE(result.text(u"Cust_ID"), QStringLiteral("c1"));
}

void TestDataOperations::provinceSubSelectFilters()
{
    exec("create table Cust (Cust_ID varchar(50) primary key, Base_Cust_Area_id varchar(50))");
    exec(QStringLiteral("insert into Base_Cust_Area values ('a2', '中国', 'O''Hare', '某市')"));
    // One customer in each position: c1 in an area of another province, c2 in the one searched
    // for, c3 without an area. Only c2 may be found.
    exec("insert into Cust values ('c1', 'a1'), ('c2', 'a2'), ('c3', null)");
    DataOperations o = ops(catalogue(
        {{"pmx_CustomersQuery", "select Cust_ID from Cust @where order by Cust_ID", ""}}));
    DataSet result;
    // The condition's name and its value both come from RawConditionForms, as the value is a
    // sub-select and not a plain value. The quote in O'Hare has to be escaped there for the text
    // to be accepted and to find its row.
    auto r = o.openNamedQuery({"pmx_CustomersQuery",
                               RawConditionForms::areaEntry(false),
                               {RawConditionForms::areasOfProvince("O'Hare")},
                               "",
                               {}},
                              result);
    QCOMPARE(r.status, DataOperations::OpenStatus::Opened);
    QCOMPARE(result.recordCount(), 1);
    QCOMPARE(result.text(u"Cust_ID"), QStringLiteral("c2"));
}

void TestDataOperations::sessionValuesOverrideForgedOnes()
{
    // The entry ties its slot to the user id of the session, so whatever the client sends under
    // that name must not count.
    DataOperations o =
        ops(catalogue({{"pmx_Mine", "select Cust_ID from Customer where Cust_ID=@User_Sale_Man_ID",
                        "", false, "@User_Sale_Man_ID=user_id", ""}}));
    SessionValues session;
    session.userId = "c2";
    DataSet result;
    // Forged as a parameter of the same name ...
    auto r = o.openNamedQuery({"pmx_Mine", "", {}, "@User_Sale_Man_ID", {"c1"}}, result, &session);
    QCOMPARE(r.status, DataOperations::OpenStatus::Opened);
    QCOMPARE(result.recordCount(), 1);
    QCOMPARE(result.text(u"Cust_ID"), QStringLiteral("c2"));
    // ... as a shorter name listed first, or not sent at all.
    r = o.openNamedQuery({"pmx_Mine", "", {}, "@User_Sale,@User_Sale_Man_ID", {"x", "c1"}}, result,
                         &session);
    QCOMPARE(result.recordCount(), 1);
    QCOMPARE(result.text(u"Cust_ID"), QStringLiteral("c2"));
    // With no parameter sent, the slot is still filled from the session.
    r = o.openNamedQuery({"pmx_Mine", "", {}, "", {}}, result, &session);
    QCOMPARE(result.text(u"Cust_ID"), QStringLiteral("c2"));
}

void TestDataOperations::secretColumnNeverReturned_data()
{
    QTest::addColumn<bool>("marked");  // own-secrets
    QTest::addColumn<QString>("slot"); // what its session slot is bound to
    QTest::addColumn<bool>("withSession");
    QTest::addColumn<QString>("rows"); // the passwords returned; "refused"
    // Secrets are returned only if three things come together: the query carries the mark, its
    // slot is bound to the user id, and a session is given. Each refused row lacks one of them.
    QTest::newRow("no mark") << false << "user_id" << true << "refused";
    QTest::newRow("mark, bound to the group") << true << "right_group" << true << "refused";
    QTest::newRow("mark, no session") << true << "user_id" << false << "refused";
    QTest::newRow("mark, bound to the user") << true << "user_id" << true << "pw-of-u2";
}

void TestDataOperations::secretColumnNeverReturned()
{
    QFETCH(bool, marked);
    QFETCH(QString, slot);
    QFETCH(bool, withSession);
    QFETCH(QString, rows);
    // The template says "select *" and does not name the password column, so looking for the name
    // in its text would not be enough to refuse it.
    DataOperations leaky = ops(catalogue({{"leaky", "select * from Right_UserRight @where", ""}}));
    DataSet result;
    QVERIFY_THROWS_EXCEPTION(DataOpsError, leaky.openNamedQuery({"leaky", "", {}, "", {}}, result));
    QVERIFY(!result.isActive());

    // The inner select keeps the rows of the owner, and the request's conditions apply only
    // outside it, so they can narrow the result but not widen it.
    DataOperations o = ops(catalogue(
        {{"proxy",
          "select * from (select * from Mail_ProxyConfig where User_Sale_Man_ID = @Owner) p @where",
          "", false, "@Owner=" + slot, "", marked}}));
    const SessionValues session{"u2", QStringLiteral("张三"), "u2", "d1"};
    // The client asks for u1's row: the session's binding decides.
    const NamedQueryRequest request{"proxy", "User_Sale_Man_ID", {"u1"}, "@Owner", {"u1"}};
    if (rows == u"refused") {
        QVERIFY_THROWS_EXCEPTION(
            DataOpsError, o.openNamedQuery(request, result, withSession ? &session : nullptr));
        QVERIFY(!result.isActive());
        return;
    }
    o.openNamedQuery(request, result, &session);
    // The inner select gives u2's row and the condition then asks for u1, so nothing is left.
    // Without the condition, below, the same query returns the session user's own password.
    QCOMPARE(result.recordCount(), 0);
    o.openNamedQuery({"proxy", "", {}, "", {}}, result, &session);
    QCOMPARE(result.recordCount(), 1);
    QCOMPARE(result.text(u"Mail_ProxyConfig_Password"), rows);
}

// No window system is needed, but Qt's SQL drivers want a core application to exist, which this
// main provides.
QTEST_GUILESS_MAIN(TestDataOperations)
#include "tst_DataOperations.moc"
