// The call-record queries of the installed catalogue over a small call log, as the server
// and the local run mode open them: the session decides whose calls are seen, the statistics
// windows' filters are plain conditions on the derived marks, the grouping field is one of
// the declared names, and the dialect forms of raw conditions are refused.
// SQLite; in the PostgreSQL run the same cases in the test cluster.
#include <DataOperations.h>
#include <DataOpsError.h>
#include <DataSet.h>
#include <DbSources.h>
#include <NamedQuerySource.h>
#include <QueryCatalogueFile.h>
#include <SchemaInstaller.h>
#include <TestPgCluster.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace kestrel;

namespace {

// Operand for an "in" condition that has to find nothing: one quoted text equal to no ChildPhone
// in the log. The quotes belong to the value, because the condition takes its list as written.
const QString kNoMatch = QStringLiteral("'{83087C91-E0BA-4F32-8BB2-9E291413ECDA}'");

// One row of the log. The pointers refer to string literals, so they stay valid for the whole run.
struct Call
{
    const char* id;
    const char* user;
    const char* type;
    const char* phone;
    const char* child;
    const char* date;
    // Empty means a call without a customer; initTestCase stores it as NULL, not as an empty text.
    const char* cust;
    int readed;
};

// U1 logs in; U2 is in his rights group's query list; U3 is not.
const Call kCalls[] = {
    {"c1", "U1", "已拔电话", "02088001234", "8001", "2026-12-10 08:59:59", "A", 1},
    {"c2", "U1", "已接电话", "13900001111", "601", "2026-12-10 09:00:00", "A", 0},
    {"c3", "U2", "未接电话", "88001234", "6088", "2026-12-11 18:00:59", "B", 0},
    {"c4", "U2", "已接电话", "0755123", "160", "2026-12-11 18:01:00", "", 0},
    {"c5", "U3", "已接电话", "0100", "8002", "2026-12-10 10:00:00", "A", 0},
};

// Works on its own copy. Both sides of a comparison go through it or are written in order, so the
// row order of a query never decides a case.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// initTestCase builds one database and one DataOperations for all cases. The cases only open
// queries and change no rows, so they can run singly or in any order.
class TestTelephonyQueries : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void filters_data();
    void filters();
    void grouping_data();
    void grouping();
    void refusedForms_data();
    void refusedForms();

private:
    // Runs one statement on the test connection; binds fill the question marks from left to right.
    void exec(const QString& sql, const QVariantList& binds = {});
    // Opens the named query as the login U1 of group G1 (the request's own user values are
    // another user's, which the session replaces).
    void open(const QString& name, const QString& fields, const QVariantList& values,
              const QString& groupField, DataSet& result);
    QStringList callIds(const QString& fields, const QVariantList& values);

    // Holds the SQLite file. The directory goes with this object, after cleanupTestCase has closed
    // the connection.
    QTemporaryDir m_dir;
    QString m_connection = QStringLiteral("telephony_queries");
    // Stays empty on SQLite; a name here tells cleanupTestCase that there is a database to drop.
    QString m_pgDatabase;
    // Optional because it can be made only once the database is open and the catalogue loaded, and
    // because it must be let go before the connection is removed.
    std::optional<DataOperations> m_ops;
};

void TestTelephonyQueries::exec(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // The macro leaves only this helper on failure: the caller runs on to its next statement, with
    // the test already marked as failed.
    QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text()));
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// The order matters: connection, schema, catalogue, then rows. Among the rows, departments, groups
// and users come before the rights, customers and calls that name them.
void TestTelephonyQueries::initTestCase()
{
    auto choice = QueryCatalogue::TextChoice::MemoOrQuery;
    if (TestPgCluster::runOnPg()) {
        KESTREL_REQUIRE_PG();
        m_pgDatabase = TestPgCluster::createScratchDatabase(QStringLiteral("telqueries"));
        QVERIFY(!m_pgDatabase.isEmpty());
        TestPgCluster::addConnection(m_connection, m_pgDatabase);
        choice = QueryCatalogue::TextChoice::Query;
    } else {
        // SQLite takes any file name, so the extension has no effect. The connection is registered
        // under m_connection, and the other methods fetch it by that name.
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection)
            .setDatabaseName(m_dir.filePath(QStringLiteral("UserData.dll")));
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QVERIFY(db.open());
    QString error;
    QVERIFY2(SchemaInstaller().install(db, &error), qPrintable(error));

    // The installed query texts are parsed, packed into a data set and loaded from it, so the
    // cases run the catalogue's own texts and not copies kept here.
    QList<NamedQuery> queries;
    QVERIFY2(NamedQuerySource::parse(DbSources::queries(), &queries, &error), qPrintable(error));
    DataSet packet;
    QueryCatalogueFile::fill(queries, packet);
    QueryCatalogue catalogue(choice);
    QVERIFY2(catalogue.loadFromDataSet(packet, &error), qPrintable(error));
    m_ops.emplace(db, catalogue);

    exec("insert into User_Department (User_Department_ID, User_Department_Name) "
         "values ('D1', '销售部')");
    exec("insert into Right_Module (Right_Module_ID, Right_Module_Name) values ('G1', '话务组')");
    // All three users share department D1 and the manager flag 0, so neither can explain why U2's
    // calls are seen and U3's are not.
    for (const char* user : {"U1", "U2", "U3"})
        exec("insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
             "User_Department_ID, User_Sale_Man_IfDepartment_Mgr) values (?, ?, 'D1', 0)",
             {user, QStringLiteral("用户") + user});
    // This row is what tells U2 from U3: it puts U2 on the list of G1, which makes c3 and c4
    // visible to U1 while c5 stays hidden.
    exec("insert into Right_QueryRight (Right_QueryRight_ID, Right_Module_ID, "
         "User_Sale_Man_ID) values ('Q2', 'G1', 'U2')");
    exec("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) values "
         "('A', '甲公司', 'U1'), ('B', '乙公司', 'U2')");
    // An empty cust is bound as a null QVariant, which happens for c4 only. The type is decoded
    // from UTF-8 because it holds Chinese text.
    for (const Call& c : kCalls)
        exec("insert into Cust_Tel_Record (Cust_Tel_Record_ID, User_Sale_Man_ID, "
             "Cust_Tel_Record_Type, Cust_Tel_Record_Phone, Cust_Tel_Record_ChildPhone, "
             "Cust_Tel_Record_Date, Cust_ID, Cust_Tel_Record_Readed, Cust_Tel_Record_CoTime) "
             "values (?, ?, ?, ?, ?, ?, ?, ?, 1000)",
             {c.id, c.user, QString::fromUtf8(c.type), c.phone, c.child, c.date,
              *c.cust ? QVariant(c.cust) : QVariant(), c.readed});
}

// Everything that holds the connection goes first: m_ops, then the connection itself. The drop
// comes last because PostgreSQL refuses to drop a database that still has sessions.
void TestTelephonyQueries::cleanupTestCase()
{
    m_ops.reset();
    // With false the handle is fetched without opening the connection again. It is a temporary, so
    // it is gone before removeDatabase, which warns about a connection still in use.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
    if (!m_pgDatabase.isEmpty())
        TestPgCluster::dropDatabase(m_pgDatabase);
}

void TestTelephonyQueries::open(const QString& name, const QString& fields,
                                const QVariantList& values, const QString& groupField,
                                DataSet& result)
{
    const SessionValues session{QStringLiteral("U1"), QStringLiteral("用户U1"),
                                QStringLiteral("G1"), QStringLiteral("D1")};
    QString params = QStringLiteral("@User_Sale_Man_ID,@Right_Module_ID");
    // Values that must not count: U3 owns c5, which is in no expected list, and G9 is not a group
    // of the test data.
    QVariantList paramValues{QStringLiteral("U3"), QStringLiteral("G9")};
    // Tests for null, not for empty: QString() means a query without a grouping field. Name and
    // value are added together because the two lists are matched by position.
    if (!groupField.isNull()) {
        params += QStringLiteral(",&FieldName");
        paramValues << groupField;
    }
    const auto opened =
        m_ops->openNamedQuery({name, fields, values, params, paramValues}, result, &session);
    QVERIFY2(opened.status == DataOperations::OpenStatus::Opened, qPrintable(opened.error));
}

// Gives the ids of the calls U1 sees under the conditions, sorted, so that an expected list can be
// written in id order.
QStringList TestTelephonyQueries::callIds(const QString& fields, const QVariantList& values)
{
    DataSet result;
    open(QStringLiteral("wkt_Cust_Tel_Record"), fields, values, QString(), result);
    QStringList ids;
    const int field = result.indexOf(u"Cust_Tel_Record_ID");
    for (int row = 0; row < result.recordCount(); ++row)
        ids << result.valueAt(row, field).toString();
    return sorted(ids);
}

// Fields is a comma-separated list matched with values by position. A bare name asks for equality,
// an operator may follow the name, and percent signs around it ask for "contains".
void TestTelephonyQueries::filters_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("expected");

    // Neither of these two is among the columns initTestCase fills; the query derives them from
    // the phone numbers and the date.
    const QString console = QStringLiteral("Cust_Tel_Record.Cust_Tel_Record_Console");
    const QString time = QStringLiteral("Cust_Tel_Record.Cust_Tel_Record_Time");
    QTest::newRow("no conditions: own and group's calls")
        << QString() << QVariantList{} << QStringList{"c1", "c2", "c3", "c4"};
    // 160 contains 60 but does not begin with it, so c4 stays, while 601 (c2) and 6088 (c3) go.
    QTest::newRow("console calls left out: 601, 6088 out, 160 in")
        << console << QVariantList{0} << QStringList{"c1", "c4"};
    // 02088001234 and 0755123 begin with 0; 13900001111 and 88001234 do not. This row and the next
    // split the four visible calls between them.
    QTest::newRow("long distance") << "Cust_Tel_Record.Cust_Tel_Record_LongDistance"
                                   << QVariantList{1} << QStringList{"c1", "c4"};
    QTest::newRow("local calls") << "Cust_Tel_Record.Cust_Tel_Record_LongDistance"
                                 << QVariantList{0} << QStringList{"c2", "c3"};
    // The calls sit right at the limits: 08:59:59 is out, 09:00:00 in, 18:00:59 in, 18:01:00 out.
    // Both ends are inclusive.
    QTest::newRow("working hours, seconds of the last minute in")
        << time + ">=," + time + "<=" << QVariantList{"09:00:00", "18:00:59"}
        << QStringList{"c2", "c3"};
    // The upper end is exclusive, so the day after the last wanted one is given: c3 and c4 of
    // 2026-12-11 fall out.
    QTest::newRow("date range as quoted text")
        << "Cust_Tel_Record.Cust_Tel_Record_Date>=,Cust_Tel_Record.Cust_Tel_Record_Date<"
        << QVariantList{"2026-12-10", "2026-12-11"} << QStringList{"c1", "c2"};
    QTest::newRow("unread") << "Cust_Tel_Record.Cust_Tel_Record_Readed" << QVariantList{0}
                            << QStringList{"c2", "c3", "c4"};
    // '16''0' is the single text 16'0, which no call has. 8001 finds c1 and 160 finds c4, so the
    // doubled quote must not end the list early.
    QTest::newRow("extensions of a group, quote doubled")
        << "Cust_Tel_Record.Cust_Tel_Record_ChildPhonein" << QVariantList{"'8001','16''0','160'"}
        << QStringList{"c1", "c4"};
    QTest::newRow("group without extensions") << "Cust_Tel_Record.Cust_Tel_Record_ChildPhonein"
                                              << QVariantList{kNoMatch} << QStringList{};
    // The customer leaves c1 and c2, and only c1's number 02088001234 contains 800. The job code
    // is given as null, and the users have none; it must not cost the row c1.
    QTest::newRow("customer, job code and number contains")
        << "Customers.Cust_Name,User_Sale_Man.User_Sale_Man_JobCode,"
           "%Cust_Tel_Record.Cust_Tel_Record_Phone%," +
               console
        << QVariantList{"甲公司", QVariant(), "800", 0} << QStringList{"c1"};
}

void TestTelephonyQueries::filters()
{
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, expected);
    QCOMPARE(callIds(fields, values), expected);
}

// Each expected text is "group:count", and the counts of a row add up to the four visible calls.
// If c5 were counted, 已接电话 would come to 3.
void TestTelephonyQueries::grouping_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("groups");

    QTest::newRow("call type") << "Cust_Tel_Record_Type"
                               << QStringList{"已拔电话:1", "已接电话:2", "未接电话:1"};
    // c4 has no customer and must still be counted, under an empty group name.
    QTest::newRow("customer") << "Cust_Name" << QStringList{":1", "甲公司:2", "乙公司:1"};
    QTest::newRow("user") << "User_Sale_Man_Name" << QStringList{"用户U1:2", "用户U2:2"};
    QTest::newRow("department") << "User_Department_Name" << QStringList{"销售部:4"};
}

void TestTelephonyQueries::grouping()
{
    QFETCH(QString, field);
    QFETCH(QStringList, groups);
    DataSet result;
    open(QStringLiteral("wkt_Cust_Tel_RecordGroup"), QString(), {}, field, result);
    QStringList got;
    double total = 0;
    for (int row = 0; row < result.recordCount(); ++row) {
        got << result.valueAt(row, result.indexOf(u"GroupName")).toString() + ":" +
                   result.valueAt(row, result.indexOf(u"KeepCount")).toString();
        total += result.valueAt(row, result.indexOf(u"ratio")).toDouble();
    }
    // Both sides are sorted, since the groups above are not written in sort order.
    QCOMPARE(sorted(got), sorted(groups));
    // The ratios are percentages of the visible calls, 25 + 50 + 25 for the call types. The
    // tolerance allows for rounding in floating point.
    QVERIFY(qAbs(total - 100.0) < 1e-6);
}

// A null groupField sends the row to the plain call query, any other value to the grouping query.
void TestTelephonyQueries::refusedForms_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("groupField");

    // Pasted into the statement, this text would close the parenthesis and comment out the rest.
    QTest::newRow("forged grouping field")
        << QString() << QVariantList{} << "Cust_Tel_Record_Type) from Cust_Tel_Record --";
    // Well formed as a name, so it has to be refused for not being declared and not for its
    // spelling.
    QTest::newRow("undeclared grouping field")
        << QString() << QVariantList{} << "Cust_Tel_Record_Memo";
    // filters_data leaves out the same extensions with the derived console mark.
    QTest::newRow("not like with a raw pattern")
        << "cust_tel_record_ChildPhone not like#" << QVariantList{"'60%'"} << QString();
    // The working-hours row of filters_data asks for times through the derived time field instead
    // of such an expression.
    QTest::newRow("day text built in dialect SQL")
        << "Cust_Tel_Record.Cust_Tel_Record_Date>=#"
        << QVariantList{"(str(DATEPART(yyyy, Cust_Tel_Record.cust_tel_record_date))+' 09:00:00')"}
        << QString();
    QTest::newRow("jet date delimiters")
        << "Cust_Tel_Record.Cust_Tel_Record_Date>=#" << QVariantList{"#2026-12-10#"} << QString();
}

// Calls openNamedQuery directly, because open() expects success.
void TestTelephonyQueries::refusedForms()
{
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    QFETCH(QString, groupField);
    const QString name = groupField.isNull() ? QStringLiteral("wkt_Cust_Tel_Record")
                                             : QStringLiteral("wkt_Cust_Tel_RecordGroup");
    // Session and request name the same user and group here, so a refusal can't come from a
    // difference between them.
    const SessionValues session{QStringLiteral("U1"), QString(), QStringLiteral("G1"), QString()};
    QString params = QStringLiteral("@User_Sale_Man_ID,@Right_Module_ID");
    QVariantList paramValues{QStringLiteral("U1"), QStringLiteral("G1")};
    if (!groupField.isNull()) {
        params += QStringLiteral(",&FieldName");
        paramValues << groupField;
    }
    DataSet result;
    QVERIFY_THROWS_EXCEPTION(
        DataOpsError,
        m_ops->openNamedQuery({name, fields, values, params, paramValues}, result, &session));
    // A refused query must leave the caller's data set closed.
    QVERIFY(!result.isActive());
}

// Runs without a GUI. The moc file is included below because the Q_OBJECT class is declared in
// this source file.
QTEST_GUILESS_MAIN(TestTelephonyQueries)
#include "tst_TelephonyQueries.moc"
