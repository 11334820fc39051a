/*
 * Runs the built-in named queries against real SQLite and PostgreSQL databases. initTestCase fills
 * m_queries once by way of a written and re-read catalogue file, and the later slots share that
 * list. sqlite() and postgres() open the whole list on a database of their own, while the two
 * condition tests keep one database and connection alive across their data rows. Both of these
 * take their rows from conditionRows and pass the connection to checkConditions, which runs a
 * request as plain text and again with bound values. cleanupTestCase then removes what had to
 * outlive the rows.
 */
#include "CatalogueChecks.h"

#include <DbSources.h>
#include <NamedQueryRequest.h>
#include <NamedQuerySource.h>
#include <NamedQueryText.h>
#include <QueryCatalogueFile.h>
#include <SchemaInstaller.h>
#include <SeedKeys.h>
#include <TestPgCluster.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Every named query of the catalogue opens on a fresh database of each kind,
// with no conditions and sample parameters, as text and with its values bound,
// and none but the own-secrets ones returns a secret column. The queries are taken from a catalogue file written from the
// sources and read back, as the server and the local mode read it.
class TestCatalogueOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sampleText();
    void sqlite();
    void postgres();
    // Qt Test pairs a slot with the one of the same name plus _data. Both data slots fill the same
    // table, so a row added there runs on both databases.
    void conditionsOnSqlite_data() { conditionRows(); }
    void conditionsOnSqlite();
    void conditionsOnPostgres_data() { conditionRows(); }
    void conditionsOnPostgres();
    void cleanupTestCase();

private:
    static void conditionRows();
    void checkConditions(QSqlDatabase& db);

    // Filled by initTestCase and not changed after it: the queries as read from the file, with the
    // samples of the sources put back.
    QList<NamedQuery> m_queries;
    // A member, because the SQLite file in it has to last from the first condition row until
    // cleanupTestCase.
    QTemporaryDir m_dir;
    // Empty until the first PostgreSQL condition row has created the scratch database;
    // cleanupTestCase drops it only when it is set.
    QString m_pgName;
};

// Qt Test calls this before the other slots and runs none of them if it fails, so they can rely on
// m_queries being complete.
void TestCatalogueOpen::initTestCase()
{
    QList<NamedQuery> sources;
    QString error;
    QVERIFY2(NamedQuerySource::parse(DbSources::queries(), &sources, &error), qPrintable(error));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ClientCtrl.dll"));
    QVERIFY2(QueryCatalogueFile::write(sources, path, &error), qPrintable(error));
    QVERIFY2(QueryCatalogueFile::read(path, &m_queries, &error), qPrintable(error));
    // Keeps the index loop below within range. The pairing by index also relies on the file
    // keeping the order of the sources.
    QCOMPARE(m_queries.size(), sources.size());
    // Samples live only in the sources.
    for (int i = 0; i < sources.size(); ++i)
        m_queries[i].samples = sources[i].samples;
}

// Pins the sample text the opening tests depend on: a raw slot becomes its first allowed
// identifier, @where becomes a condition that is always true, and a slot without a sample becomes
// '1'. @A is a prefix of @AB on purpose: replacing it blindly would turn @AB into '1'B instead of
// its own date.
void TestCatalogueOpen::sampleText()
{
    NamedQuery q;
    q.query = "select * from &TableName @where and a = @A and ab = @AB and u = &U";
    q.memo = "select * from &TableName @where and a = @A";
    q.rawIdentifiers.insert("&TableName", {"Sale_Order", "Stock_Order"});
    q.samples.insert("@AB", "2026-01-01");
    QCOMPARE(CatalogueChecks::sampleText(q, false),
             QStringLiteral("select * from Sale_Order  where 1=1  and a = '1' and ab = "
                            "'2026-01-01' and u = '1'"));
    // The flag selects the memo text, which holds the SQLite variant of a query.
    QCOMPARE(CatalogueChecks::sampleText(q, true),
             QStringLiteral("select * from Sale_Order  where 1=1  and a = '1'"));
}

void TestCatalogueOpen::sqlite()
{
    QTemporaryDir dir;
    {
        // The handle lives in a block of its own so that it is gone before removeDatabase; Qt
        // warns about a connection removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "catalogue");
        db.setDatabaseName(dir.filePath(QStringLiteral("UserData.dll")));
        QVERIFY(db.open());
        QString error;
        QVERIFY2(SchemaInstaller().install(db, &error), qPrintable(error));
        const QStringList problems = CatalogueChecks::openProblems(db, m_queries);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        db.close();
    }
    QSqlDatabase::removeDatabase("catalogue");
}

void TestCatalogueOpen::postgres()
{
    KESTREL_REQUIRE_PG();
    const QString name = TestPgCluster::createScratchDatabase(QStringLiteral("kestrel_catalogue"));
    QVERIFY(!name.isEmpty());
    {
        TestPgCluster::addConnection("catalogue-pg", name);
        // The false keeps database() from opening the connection itself, so the result of open()
        // can be checked on the next line.
        QSqlDatabase db = QSqlDatabase::database("catalogue-pg", false);
        QVERIFY(db.open());
        QString error;
        QVERIFY2(SchemaInstaller().install(db, &error), qPrintable(error));
        const QStringList problems = CatalogueChecks::openProblems(db, m_queries);
        // Closed ahead of the check, because a failing QVERIFY2 leaves the slot at once.
        db.close();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
    QSqlDatabase::removeDatabase("catalogue-pg");
    // Comes last: PostgreSQL refuses a plain drop of a database that still has sessions.
    TestPgCluster::dropDatabase(name);
}

namespace {
// Derives the key a seed row gets from its name, so the condition rows can point at seeded records
// without spelling out their identifiers. The names hold Chinese text, hence fromUtf8.
QString key(const char* name)
{
    return SeedKeys::keyFor(QString::fromUtf8(name));
}
} // namespace

void TestCatalogueOpen::conditionRows()
{
    // Queries opened with the conditions and parameters their callers give,
    // on the seed rows: rows found and one value of the first row.
    QTest::addColumn<QString>("name");
    // A comma-separated list, matched by position with condValues. Rows without a condition give
    // an empty list and a single null value.
    QTest::addColumn<QString>("condFields");
    QTest::addColumn<QVariantList>("condValues");
    QTest::addColumn<QString>("paramNames");
    QTest::addColumn<QVariantList>("paramValues");
    // Where 0 rows are expected, the value is a null QVariant. Such a row still proves that the
    // statement with its conditions runs on the database.
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    const QString admin = key("User_Sale_Man/系统管理员");
    const QString managers = key("Right_Module/总经理");
    QTest::newRow("users of one user")
        << "pmx_User_Sale_Man"
        << "User_Sale_Man_ID" << QVariantList{admin} << "" << QVariantList{} << 1
        << "User_Department_Name" << QVariant("系统维护部");
    QTest::newRow("account for the password dialog")
        << "pmx_GetPassword"
        << "User_Sale_Man_ID" << QVariantList{admin} << "" << QVariantList{} << 1
        << "Right_UserRight_HasPassword" << QVariant(0);
    QTest::newRow("accounts of a department")
        << "pmx_Right_UserRight"
        << "User_Department_Name" << QVariantList{"系统维护部"} << "" << QVariantList{} << 2
        << "Right_Module_Name" << QVariant("总经理");
    QTest::newRow("general managers' query rights")
        << "pmx_Right_ManagerQueryRight"
        << "Right_Module.Right_Module_Name" << QVariantList{"总经理"} << "" << QVariantList{} << 2
        << "Right_Module_ID" << QVariant(managers);
    // The query answers with one row that carries the count, so rows is 1 and the 2 is the value.
    QTest::newRow("group in use") << "pmx_CanDeleteUserRight"
                                  << "Right_Module_ID" << QVariantList{managers} << ""
                                  << QVariantList{} << 1 << "RightCount" << QVariant(2);
    // The two 63s are separate facts: the number of rows, and the right type in the first row. The
    // second depends on the order in which the query returns its rows.
    QTest::newRow("group rows") << "pmx_Right_GroupEx"
                                << "Right_Module_ID" << QVariantList{managers} << ""
                                << QVariantList{} << 63 << "Right_Group_RightType" << QVariant(63);
    QTest::newRow("visible users")
        << "pmx_User_QueryRight"
        << "" << QVariantList{QVariant()} << "@Right_Module_ID" << QVariantList{managers} << 2
        << "User_Department_Name" << QVariant("系统维护部");
    QTest::newRow("provinces of a country")
        << "pmx_SelectProvince"
        << "Base_Cust_Area_Country" << QVariantList{"未确定"} << "" << QVariantList{} << 1
        << "Base_Cust_Area_Province" << QVariant("未确定");
    // The % after the field name asks for a prefix match, so 未 finds 未确定.
    QTest::newRow("lookup by name prefix")
        << "pmx_Cust_Rate"
        << "Base_Cust_Rate_Name%" << QVariantList{"未"} << "" << QVariantList{} << 1
        << "Base_Cust_Rate_ID" << QVariant(key("Base_Cust_Rate/未确定"));
    QTest::newRow("caption of a field")
        << "CustomFieldName"
        << "DB_Info_FieldName" << QVariantList{"User_Sale_Man_Name"} << "" << QVariantList{} << 1
        << "DB_Info_CurrentCaption" << QVariant("用户名");
    QTest::newRow("caption of a table")
        << "CustomTableName"
        << "DB_Info_TableName" << QVariantList{"Base_Cust_Select1"} << "" << QVariantList{} << 1
        << "DB_Info_TableCurCaption" << QVariant("客户自定义选项1");
    QTest::newRow("products of a type")
        << "pmx_Product"
        << "Product_Type_ID" << QVariantList{"T1"} << "" << QVariantList{} << 0 << "Product_ID"
        << QVariant();
    QTest::newRow("competitors shared with a user")
        << "pmx_Competitor"
        << "" << QVariantList{QVariant()} << "@User_Sale_Man_ID" << QVariantList{admin} << 0
        << "Competitor_ID" << QVariant();
    QTest::newRow("competitor products of the viewer")
        << "pmx_Competitor_Product"
        << "User_Sale_Man_ID" << QVariantList{admin} << "@Viewer" << QVariantList{admin} << 0
        << "Competitor_Product_ID" << QVariant();
    QTest::newRow("share rows of a competitor")
        << "pmx_Competitor_Sale_Man_List"
        << "Competitor_ID" << QVariantList{"C1"} << "@Viewer" << QVariantList{admin} << 0
        << "User_Sale_Man_ID" << QVariant();
    QTest::newRow("brands of an agent")
        << "pmx_Competitor_Agent_Product"
        << "Competitor_Agent_ID" << QVariantList{"A1"} << "@Viewer" << QVariantList{admin} << 0
        << "Competitor_Product_ID" << QVariant();
    // Four conditions meet four values in order: name containing 公司, country equal to 中国, date
    // from 2006-01-01, date up to 2006-12-31. The & parameters enter the text as they are, so
    // their values bring their own quotes; the @ parameters are given plain.
    QTest::newRow("label customers by area and contact date")
        << "pmx_PrintCustomer"
        << "%Customers.Cust_Name%,Base_Cust_Area.Base_Cust_Area_Country,"
           "cust_keep.Cust_Keep_TrackDate>=,cust_keep.Cust_Keep_TrackDate<="
        << QVariantList{"公司", "中国", "2006-01-01", "2006-12-31"}
        << "&User_Sale_Man_ID,&Right_Module_ID,@Own_User,@Own_Group"
        << QVariantList{"'" + admin + "'", "'" + managers + "'", admin, managers} << 0 << "Cust_ID"
        << QVariant();
    QTest::newRow("prefix of sales orders")
        << "pmx_Base_OrderPrefix"
        << "Base_OrderPrefixName" << QVariantList{"Sale_Order"} << "" << QVariantList{} << 1
        << "Base_OrderPrefixCurrentText" << QVariant("XS");
}

// Reads the current data row with QFETCH, so it can only be called from a slot that has a data
// function. The database must already hold the seed.
void TestCatalogueOpen::checkConditions(QSqlDatabase& db)
{
    QFETCH(QString, name);
    QFETCH(QString, condFields);
    QFETCH(QVariantList, condValues);
    QFETCH(QString, paramNames);
    QFETCH(QVariantList, paramValues);
    QFETCH(int, rows);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    const auto it = std::find_if(m_queries.cbegin(), m_queries.cend(),
                                 [&](const NamedQuery& q) { return q.name == name; });
    QVERIFY(it != m_queries.cend());
    // The driver decides which of the query's two texts is used, for the plain and the bound run
    // alike.
    const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
    QString sql, error;
    QVERIFY2(kestrel::BuildNamedQuerySQL(it->textFor(sqlite), condFields, condValues, paramNames,
                                         paramValues, &sql, &error),
             qPrintable(error));
    QSqlQuery query(db);
    QVERIFY2(query.exec(sql), qPrintable(query.lastError().text() + "\n" + sql));
    // The same request with its values bound, as the servers run it, finds the same rows.
    kestrel::NamedQueryStatement statement;
    const kestrel::NamedQueryRequest request{name, condFields, condValues, paramNames, paramValues};
    QVERIFY2(kestrel::BuildNamedQueryStatement(it->textFor(sqlite), request, &statement, &error),
             qPrintable(error));
    QSqlQuery bound(db);
    QVERIFY2(bound.prepare(statement.sql), qPrintable(bound.lastError().text()));
    // Binds go by position, so their order has to follow the placeholders in statement.sql.
    for (int i = 0; i < statement.binds.size(); ++i)
        bound.bindValue(i, statement.binds[i]);
    QVERIFY2(bound.exec(), qPrintable(bound.lastError().text() + "\n" + statement.sql));
    // Rows are counted by stepping through them, since the SQLite driver cannot report a result
    // size. Only the first row's value is kept.
    for (QSqlQuery* q : {&query, &bound}) {
        int count = 0;
        QVariant first;
        while (q->next()) {
            if (count++ == 0)
                first = q->value(field);
        }
        QCOMPARE(count, rows);
        // Compared as text because the drivers may return different types for the same column. A
        // null becomes an empty string, which also covers the rows that expect no result.
        QCOMPARE(first.toString(), value.toString());
    }
}

void TestCatalogueOpen::conditionsOnSqlite()
{
    // Runs once per data row. The name is unknown on the first row, which gives an invalid handle
    // and triggers the installation; later rows find the open connection and reuse the seeded
    // database.
    QSqlDatabase db = QSqlDatabase::database("conditions", false);
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "conditions");
        db.setDatabaseName(m_dir.filePath(QStringLiteral("UserData.dll")));
        QVERIFY(db.open());
        QString error;
        QVERIFY2(SchemaInstaller().install(db, &error), qPrintable(error));
    }
    checkConditions(db);
}

void TestCatalogueOpen::conditionsOnPostgres()
{
    KESTREL_REQUIRE_PG();
    // The name doubles as the mark that the database is installed, so the costly setup happens on
    // the first row only.
    if (m_pgName.isEmpty()) {
        m_pgName = TestPgCluster::createScratchDatabase(QStringLiteral("kestrel_conditions"));
        QVERIFY(!m_pgName.isEmpty());
        TestPgCluster::addConnection("conditions-pg", m_pgName);
        QSqlDatabase db = QSqlDatabase::database("conditions-pg", false);
        QVERIFY(db.open());
        QString error;
        QVERIFY2(SchemaInstaller().install(db, &error), qPrintable(error));
    }
    QSqlDatabase db = QSqlDatabase::database("conditions-pg", false);
    checkConditions(db);
}

void TestCatalogueOpen::cleanupTestCase()
{
    // A name that was never added is harmless here: database() returns an invalid handle and
    // removeDatabase does nothing.
    for (const char* name : {"conditions", "conditions-pg"}) {
        {
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(name), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(name));
    }
    if (!m_pgName.isEmpty())
        TestPgCluster::dropDatabase(m_pgName);
}

QTEST_GUILESS_MAIN(TestCatalogueOpen)
#include "tst_CatalogueOpenPg.moc"
