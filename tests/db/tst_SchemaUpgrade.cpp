// Upgrading a database made by an earlier build (the frozen copy of its schema sources under
// fixtures/schema-v1), with rows in it: on SQLite, and on PostgreSQL in its PostgreSQL run.
#include <DbSources.h>
#include <SchemaInstaller.h>
#include <SchemaUpgrader.h>
#include <SeedKeys.h>
#include <WriteRuleSource.h>

#include <TestPgCluster.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// kind is the subdirectory, "schema" or "seed". KESTREL_DB_FIXTURES has to be a string literal,
// because it is joined with the path at compile time.
QList<SqlSourceFile> v1(const QString& kind)
{
    return DbSources::fromDirectory(QStringLiteral(KESTREL_DB_FIXTURES "/schema-v1/") + kind);
}

// The built-in sources with a next area's additions: a table, a column of an existing table,
// an index, a caption of a name without a column, and a seed row.
QList<SqlSourceFile> nextSchema(const QString& newColumn)
{
    // The new column goes in behind Cust_Name by matching that line's exact text, with its
    // indentation and trailing comment. If the line is reworded in the schema, replace() finds
    // nothing and the tests that expect Cust_Level2 fail.
    QList<SqlSourceFile> files = DbSources::schema();
    for (SqlSourceFile& file : files)
        file.text.replace(QStringLiteral("    Cust_Name varchar(200), -- 客户名称\n"),
                          QStringLiteral("    Cust_Name varchar(200), -- 客户名称\n") + newColumn);
    files.append({QStringLiteral("90_next.sql"),
                  QStringLiteral("-- write: Cust_Score company right=rotBaseData\n"
                                 "CREATE TABLE Cust_Score ( -- 客户评分\n"
                                 "    Cust_Score_ID varchar(50) NOT NULL PRIMARY KEY, -- 评分编号\n"
                                 "    Cust_ID varchar(50),\n"
                                 "    Cust_Score_Value integer -- 分数\n"
                                 ");\n"
                                 "CREATE INDEX Customers_Name_Idx ON Customers (Cust_Name);\n"
                                 "-- caption: Cust_Score.Cust_Score_Total = 总分\n")});
    return files;
}

// The key is written as a placeholder, so nextAreaIsAdded() finds the row by its name instead.
QList<SqlSourceFile> nextSeed()
{
    QList<SqlSourceFile> files = DbSources::seed();
    files.append({QStringLiteral("90_next.sql"),
                  QStringLiteral("INSERT INTO Base_Cust_Rate (Base_Cust_Rate_ID, "
                                 "Base_Cust_Rate_Name) VALUES ('{{id:Base_Cust_Rate/重点}}', "
                                 "'重点');\n")});
    return files;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, so every test gets its own
// freshly installed old database with the same user changes in it and may alter it freely.
class TestSchemaUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void keepsEveryRowAndGainsWhatIsNew();
    void secondRunChangesNothing();
    void nextAreaIsAdded();
    void failingStepLeavesTheOldDatabase();
    void everyTableHasAWriteRule();
    void voucherViewTakesATablesPlace();

private:
    // Returns a handle to the current round's connection. database() opens a closed connection by
    // default, which is why cleanup() does not use this method.
    QSqlDatabase db() { return QSqlDatabase::database(m_connection); }
    // Yields the first column of the first row, or -1 when the query fails or returns no row, so a
    // missing table differs from an empty one.
    int count(const QString& sql);
    // Names come in lower case on both databases, unlike those in the upgrader's report, which
    // keep the spelling of the schema sources.
    QStringList tables();
    // Every row of every table, as text, by table.
    QMap<QString, QStringList> snapshot();

    // Holds the SQLite files of all rounds and deletes them when the test object goes.
    QTemporaryDir m_dir;
    QString m_connection;
    // Stays empty on SQLite, which tells cleanup() that there is no database to drop.
    QString m_database;
    // Counts the calls of init(), giving the connections upgrade1, upgrade2 and so on, and with
    // them separate SQLite files.
    int m_round = 0;
};

void TestSchemaUpgrade::init()
{
    m_connection = QStringLiteral("upgrade%1").arg(++m_round);
    if (TestPgCluster::runOnPg()) {
        KESTREL_REQUIRE_PG();
        m_database = TestPgCluster::createScratchDatabase(QStringLiteral("upgrade"));
        QVERIFY(!m_database.isEmpty());
        TestPgCluster::addConnection(m_connection, m_database);
    } else {
        // SQLite accepts any file suffix and creates the file when the connection is opened.
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection)
            .setDatabaseName(m_dir.filePath(m_connection + QStringLiteral(".dll")));
    }
    QVERIFY(db().open());
    QSqlDatabase d = db();
    QString error;
    // Installs from the frozen sources with today's installer, so the installer must go on
    // accepting the old source format.
    QVERIFY2(SchemaInstaller(v1(QStringLiteral("schema")), v1(QStringLiteral("seed")))
                 .install(d, &error),
             qPrintable(error));
    // What users did meanwhile: a user, a customer, an own caption.
    QSqlQuery q(d);
    QVERIFY(q.exec("insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
                   "User_Sale_Man_IfDepartment_Mgr) values ('u-x', '张三', 0)"));
    QVERIFY(q.exec("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) values "
                   "('c-x', '甲公司', 'u-x')"));
    // The statement also succeeds when it matches no row; keepsEveryRowAndGainsWhatIsNew() counts
    // the changed caption afterwards and so confirms that there was one.
    QVERIFY(q.exec("update DB_Info set DB_Info_CurrentCaption = '客户全称' where "
                   "DB_Info_FieldName = 'Cust_Name'"));
}

void TestSchemaUpgrade::cleanup()
{
    // The temporary handle dies at the end of this statement, leaving no copy when the connection
    // is removed. Both steps come before the drop below, because PostgreSQL does not drop a
    // database that still has sessions.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
    if (!m_database.isEmpty())
        TestPgCluster::dropDatabase(m_database);
}

int TestSchemaUpgrade::count(const QString& sql)
{
    QSqlQuery q(db());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

QStringList TestSchemaUpgrade::tables()
{
    QSqlQuery q(db());
    // On PostgreSQL the information schema lists views together with tables, restricted here to
    // the connection's own schema; the SQLite query returns tables only.
    if (TestPgCluster::runOnPg())
        q.exec("select table_name from information_schema.tables where table_schema = "
               "current_schema() order by 1");
    else
        q.exec("select lower(name) from sqlite_master where type = 'table' order by 1");
    QStringList out;
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

QMap<QString, QStringList> TestSchemaUpgrade::snapshot()
{
    QMap<QString, QStringList> out;
    for (const QString& table : tables()) {
        QSqlQuery q(db());
        // The column order is the table's own, so two snapshots agree only if the columns also
        // come in the same order.
        q.exec(QStringLiteral("select * from %1").arg(table));
        QStringList rows;
        while (q.next()) {
            QStringList values;
            // A row becomes text such as "cust_id=c-x", with its columns joined by "|". Null turns
            // into an empty string, so the snapshot does not tell null from ''.
            for (int i = 0; i < q.record().count(); ++i)
                values.append(q.record().fieldName(i).toLower() + QLatin1Char('=') +
                              q.value(i).toString());
            rows.append(values.join(QLatin1Char('|')));
        }
        // The query has no order by, so sorting keeps a different row order from looking like a
        // change.
        rows.sort();
        // A table without rows gets an entry too, so comparing two snapshots also reveals a table
        // that was added or removed.
        out.insert(table, rows);
    }
    return out;
}

void TestSchemaUpgrade::keepsEveryRowAndGainsWhatIsNew()
{
    // Taken before the upgrade and after init(), so the rows of the simulated users are part of
    // what has to survive.
    const QMap<QString, QStringList> before = snapshot();
    QSqlDatabase d = db();
    SchemaUpgrader::Report report;
    QString error;
    QVERIFY2(SchemaUpgrader().upgrade(d, &report, &error), qPrintable(error));
    // The report must name these tables as new, which also means that the frozen copy has to stay
    // without them.
    QVERIFY(report.tables.contains(QStringLiteral("DB_Version")));
    for (const char* table :
         {"Channel", "Channel_Keep", "Channel_Cust", "Channel_Rate", "Mail_DeletedUidl"})
        QVERIFY2(report.tables.contains(QString::fromLatin1(table)), table);
    QVERIFY(report.captions > 0);
    const QMap<QString, QStringList> after = snapshot();
    // The check runs one way: each old row must be found again, while new tables and additional
    // rows are allowed. contains() compares whole row texts, so a table that has rows must come
    // out with the same columns and values.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        for (const QString& row : it.value())
            QVERIFY2(after.value(it.key()).contains(row), qPrintable(it.key() + ": " + row));
    QVERIFY(SchemaUpgrader().isCurrent(d));
    // The caption a user chose must not be replaced by the built-in one while new captions are
    // added.
    QCOMPARE(count("select count(*) from DB_Info where DB_Info_CurrentCaption = '客户全称'"), 1);
}

void TestSchemaUpgrade::secondRunChangesNothing()
{
    QSqlDatabase d = db();
    SchemaUpgrader::Report report;
    QString error;
    // The same upgrader is used for all three runs, so the target does not move between them.
    const SchemaUpgrader next(
        nextSchema(QStringLiteral("    Cust_Level2 varchar(20), -- 客户级别2\n")), nextSeed());
    QVERIFY2(next.upgrade(d, &report, &error), qPrintable(error));
    // Taken after the first upgrade, because the first one is meant to change the database and
    // only the later ones are not.
    const QMap<QString, QStringList> once = snapshot();
    QVERIFY2(next.upgrade(d, &report, &error), qPrintable(error));
    // The first run left its version on record, and the second must recognise it and report the
    // database as current.
    QVERIFY(report.current);
    QVERIFY(!report.changed());
    QCOMPARE(snapshot(), once);
    // The steps themselves find nothing missing, even without the version's record.
    QSqlQuery(d).exec("delete from DB_Version");
    // With the record deleted, the upgrader cannot stop at the version and has to compare the
    // tables, columns, indexes, captions and seed rows. An unchanged report shows that repeating
    // the steps adds nothing twice.
    QVERIFY2(next.upgrade(d, &report, &error), qPrintable(error));
    QVERIFY2(!report.changed(), qPrintable(report.summary()));
}

void TestSchemaUpgrade::nextAreaIsAdded()
{
    QSqlDatabase d = db();
    SchemaUpgrader::Report report;
    QString error;
    const SchemaUpgrader next(
        nextSchema(QStringLiteral("    Cust_Level2 varchar(20), -- 客户级别2\n")), nextSeed());
    QVERIFY2(next.upgrade(d, &report, &error), qPrintable(error));
    QVERIFY(report.tables.contains(QStringLiteral("Cust_Score")));
    // Columns that today's areas added to tables of the frozen copy come along too.
    QVERIFY(report.columns.contains(QStringLiteral("Customers.Cust_Level2")));
    QVERIFY(report.indexes.contains(QStringLiteral("Customers_Name_Idx")));
    // The customer entered before the upgrade keeps its values and has null in the new column,
    // which is nullable and has no default.
    QCOMPARE(count("select count(*) from Customers where Cust_ID = 'c-x' and Cust_Name = '甲公司' "
                   "and Cust_Level2 is null"),
             1);
    // Three captions from two kinds of source: Cust_Level2 and Cust_Score_Value take theirs from
    // the comment behind the column, Cust_Score_Total from its own caption line.
    QCOMPARE(count("select count(*) from DB_Info where DB_Info_FieldName in ('Cust_Level2', "
                   "'Cust_Score_Total', 'Cust_Score_Value')"),
             3);
    QCOMPARE(count("select count(*) from Base_Cust_Rate where Base_Cust_Rate_Name = '重点'"), 1);
    // 0 rather than -1 shows that the table exists and is empty.
    QCOMPARE(count("select count(*) from Cust_Score"), 0);
}

void TestSchemaUpgrade::failingStepLeavesTheOldDatabase()
{
    // Customers must hold a row for this test to work, and init() provides one; in an empty table
    // PostgreSQL would accept the NOT NULL column.
    const QMap<QString, QStringList> before = snapshot();
    QSqlDatabase d = db();
    SchemaUpgrader::Report report;
    QString error;
    // A NOT NULL column without a default cannot be added to a table that has rows; the new
    // table made before that step goes again.
    const SchemaUpgrader broken(
        nextSchema(QStringLiteral("    Cust_Level2 varchar(20) NOT NULL, -- 客户级别2\n")),
        nextSeed());
    QVERIFY(!broken.upgrade(d, &report, &error));
    // The message has to name the column, which shows that the upgrade failed at the intended
    // step.
    QVERIFY2(error.contains(QStringLiteral("Cust_Level2")), qPrintable(error));
    // A table was already made when the step failed, yet the report must not list it, since it was
    // undone together with the rest.
    QVERIFY(!report.changed());
    // Covers the list of tables as well as their rows, since empty tables have entries too.
    QCOMPARE(snapshot(), before);
    QVERIFY(!tables().contains(QStringLiteral("cust_score")));
}

namespace {

// A source with one ruled table of an order's shape.
QList<SqlSourceFile> ruledTable(const QString& ruleLine)
{
    // The rule line stands directly above the table it names. T_Sent and T_Ok play the submission
    // and approval flags, T_Memo the remark, and T_ID is the column that the approval links refer
    // to.
    return {{QStringLiteral("t.sql"),
             ruleLine + QStringLiteral("\nCREATE TABLE T ( -- 表\n    T_ID varchar(50), -- 编号\n"
                                       "    T_Sent smallint, -- 已提交\n"
                                       "    T_Ok smallint, -- 已审核\n"
                                       "    T_Memo text -- 备注\n);\n")}};
}

} // namespace

void TestSchemaUpgrade::everyTableHasAWriteRule()
{
    QList<kestrel::WriteRule> rules;
    QString error;
    QVERIFY2(WriteRuleSource::parse(DbSources::schema(), &rules, &error), qPrintable(error));
    // Comparing with an empty list instead of testing for emptiness makes a failure show the
    // difference between the two lists.
    QCOMPARE(WriteRuleSource::tablesWithoutRule(DbSources::schema(), rules), QStringList());
    // A rule that names a column its table lacks, or a clause nobody knows, is an error.
    for (const QString& line : {QStringLiteral("-- write: T owner=Nope"),
                                QStringLiteral("-- write: T company rigth=rotX"),
                                QStringLiteral("-- write: T right=rotX"),
                                QStringLiteral("-- write: T company signer=Nope"),
                                // An approval link opens the guarded columns only to the
                                // holders of a guarded flag.
                                QStringLiteral("-- write: T company follows=T_ID>T.T_ID>T.T_ID"),
                                QStringLiteral("-- write: T company follows=T_ID>T.T_ID"),
                                // A withdrawal names the submission and the approval flag
                                // that its own right guards; a remark is never guarded.
                                QStringLiteral("-- write: T company guard=rotX/review:T_Ok "
                                               "withdraw=rotX/review:T_Sent"),
                                QStringLiteral("-- write: T company guard=rotX/review:T_Ok "
                                               "withdraw=rotX/review:T_Sent,T_Ok,T_Memo"),
                                QStringLiteral("-- write: T company guard=rotX/review:T_Ok "
                                               "withdraw=rotX/review:T_Sent,,T_Ok"),
                                QStringLiteral("-- write: T company guard=rotY/review:T_Ok "
                                               "withdraw=rotX/review:T_Sent,T_Ok"),
                                QStringLiteral("-- write: T company guard=rotX/review:T_Ok "
                                               "withdraw=rotX:T_Sent,T_Ok"),
                                QStringLiteral("-- write: T company guard=rotX/review:T_Ok,T_Sent "
                                               "withdraw=rotX/review:T_Sent,T_Ok"),
                                QStringLiteral("-- write: T company note=T_Memo"),
                                QStringLiteral("-- write: T company guard=rotX/review:T_Ok,T_Memo "
                                               "note=T_Memo")}) {
        // Only the return value counts here. The rule line is printed on failure, because it tells
        // which of the many cases was wrongly accepted.
        QVERIFY2(!WriteRuleSource::parse(ruledTable(line), &rules, &error), qPrintable(line));
    }
    // The counterpart that must pass: T_Ok is guarded by the same right that the withdrawal names,
    // T_Sent is listed first and is not guarded, and the remark T_Memo is outside the guard.
    QVERIFY2(WriteRuleSource::parse(
                 ruledTable(QStringLiteral("-- write: T company guard=rotX/review:T_Ok "
                                           "withdraw=rotX/review:T_Sent,T_Ok note=T_Memo")),
                 &rules, &error),
             qPrintable(error));
    // "rotX/review" is parsed into the class rotX and the bit 8. The list still held the built-in
    // rules from the first parse, so finding T's rule in front also shows that parse() does not
    // append to old content.
    QCOMPARE(rules.first().withdrawals, QList<kestrel::Withdrawal>({{{QStringLiteral("rotX"), 8},
                                                                     QStringLiteral("T_Sent"),
                                                                     QStringLiteral("T_Ok")}}));
    QCOMPARE(rules.first().noteColumns, QStringList{QStringLiteral("T_Memo")});
}

void TestSchemaUpgrade::voucherViewTakesATablesPlace()
{
    // An old installation gains the voucher tables of the accounting link.
    QSqlDatabase d = db();
    SchemaUpgrader::Report report;
    QString error;
    QVERIFY2(SchemaUpgrader().upgrade(d, &report, &error), qPrintable(error));
    // Compared in lower case, because tables() returns the names that way.
    for (const char* table : {"kis_glvch", "kis_voucherentry", "gl_accvouch"})
        QVERIFY2(tables().contains(QLatin1String(table)), table);
    // The view below uses PostgreSQL syntax, so the SQLite run ends here.
    if (!TestPgCluster::runOnPg())
        return;
    // A view onto the package's books in a table's place, as db/README.md shows it, is left
    // alone by a later upgrade.
    QSqlQuery q(d);
    // Tables and views share one set of names within a schema, so the table has to go before the
    // view can take its name.
    QVERIFY(q.exec("drop table Kis_Glvch"));
    // One row with thirteen values for the thirteen column names behind v. The casts make debit
    // and credit double precision; a bare 12.5 would be numeric.
    QVERIFY2(q.exec("create view Kis_Glvch as select v.* from (values ('E1', '55001', '差旅费', "
                    "'审核人', '甲公司', 'RMB', 12.5::double precision, 0::double precision, "
                    "'N1', '2026-01-05', '销售部', '张三', '摘要')) as v(Kis_Glvch_ID, FAcctID, "
                    "FAcctName, FChecker, FCustName, FCyID, FDebit, FCredit, FNum, FDate, "
                    "FDeptName, FEmplName, FExp)"),
             qPrintable(q.lastError().text()));
    // Without this the upgrader could take the database for current and return before it looks at
    // the tables, and the test would prove nothing.
    QVERIFY(q.exec("delete from DB_Version"));
    QVERIFY2(SchemaUpgrader().upgrade(d, &report, &error), qPrintable(error));
    QVERIFY2(!report.tables.contains(QStringLiteral("Kis_Glvch")), qPrintable(report.summary()));
    // The row comes from the view's own definition, so finding it shows that the view was not
    // replaced by an empty table.
    QCOMPARE(count("select count(*) from Kis_Glvch where FAcctName = '差旅费'"), 1);
}

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_SchemaUpgrade.moc"
