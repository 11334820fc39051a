// The label texts of the analysis windows (AnalyseRawForms) run as the server and the local
// run mode run them: sent in an "&" slot that declares the form, checked, and evaluated by
// the database. Each dialect's text gives the same labels; a forged text never reaches the
// database. The "未联系" condition picks the same customers on both. SQLite; in the
// PostgreSQL run the same cases in the test cluster.
#include <AnalyseRawForms.h>
#include <DataOperations.h>
#include <DataOpsError.h>
#include <DataSet.h>
#include <NamedQuerySource.h>
#include <QueryCatalogueFile.h>
#include <TestPgCluster.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace kestrel;

namespace {
// One table whose date column stands for each dated field the forms name.
const char* const kQueries =
    "-- name: pmx_Label\n"
    "-- raw-form: &Label = salesWeek, salesMonth, contractWeek, contractMonth, "
    "contractQuarter, contractYear, channelMonth\n"
    "select &Label as Label from (select Day_Key, Day_Date as Sale_Order_Date, "
    "Day_Date as Cust_Contract_InureDate, Day_Date as Channel_RegTime from Label_Day) Sale_Order\n"
    "@where\n"
    "-- name: pmx_NotContacted\n"
    "-- raw-form: &Period = notContacted\n"
    "select cust.Cust_ID from Contact_Cust cust where (&Period) order by cust.Cust_ID\n";
} // namespace

// The cases share one DataOperations and one filled database, both set up in initTestCase. After
// that they only read, so they can run singly or in another order.
class TestAnalyseLabels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void labels_data();
    void labels();
    void forgedLabelIsRefused();
    void notContactedCustomers();

private:
    int dbKind() const;
    QVariant label(const QString& text, const QString& day);

    QTemporaryDir m_dir;
    QString m_connection = QStringLiteral("analyse_labels");
    // Stays empty on SQLite and when no scratch database could be created; cleanupTestCase drops a
    // database only if a name is held here.
    QString m_pgDatabase;
    // Optional because it can be built only once the connection is open and the catalogue loaded,
    // and has to be gone before the connection is removed.
    std::optional<DataOperations> m_ops;
};

// The dialect number handed to AnalyseRawForms, so that the label text fits the database the case
// runs on: 1 in the PostgreSQL run, 0 for SQLite.
int TestAnalyseLabels::dbKind() const
{
    return TestPgCluster::runOnPg() ? 1 : 0;
}

void TestAnalyseLabels::initTestCase()
{
    auto choice = QueryCatalogue::TextChoice::MemoOrQuery;
    if (TestPgCluster::runOnPg()) {
        KESTREL_REQUIRE_PG();
        m_pgDatabase = TestPgCluster::createScratchDatabase(QStringLiteral("labels"));
        QVERIFY(!m_pgDatabase.isEmpty());
        TestPgCluster::addConnection(m_connection, m_pgDatabase);
        choice = QueryCatalogue::TextChoice::Query;
    } else {
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection)
            .setDatabaseName(m_dir.filePath(QStringLiteral("UserData.dll")));
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY2(q.exec("create table Label_Day (Day_Key varchar(10), Day_Date varchar(10))"),
             qPrintable(q.lastError().text()));
    // Chosen around the turns a label can get wrong: Saturday to Sunday, the leap day, the end of
    // a quarter and both ends of a year. The last entry stands for a record without a date.
    const QStringList days{"2024-01-01", "2024-01-06",
                           "2024-01-07", "2024-02-29",
                           "2024-03-31", "2024-04-01",
                           "2024-12-31", "2023-01-01",
                           "2023-01-07", "2023-01-08",
                           "2022-01-01", "2022-01-02",
                           "2022-12-31", ""};
    for (const QString& day : days) {
        QVERIFY(q.prepare("insert into Label_Day (Day_Key, Day_Date) values (?, ?)"));
        // The key is what label() filters by, so the dateless row needs one of its own:
        // "2024-02-29" is stored as key and date alike, while "" is stored under the key "empty"
        // with an empty text as its date.
        q.addBindValue(day.isEmpty() ? QStringLiteral("empty") : day);
        q.addBindValue(day);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // Contacts around March 2024, by customer: NONE has no record, BEFORE and AFTER lie
    // wholly outside, EDGES touches both ends of the month, SPLIT has one before and one
    // after (contacts on both sides are not "all before" nor "all after"), NODATE only a
    // record without a date, NODATE_BEFORE such a record and one before, EVE the day before.
    QVERIFY(q.exec("create table Contact_Cust (Cust_ID varchar(20))"));
    QVERIFY(q.exec("create table Cust_Keep (Cust_Keep_ID varchar(20), Cust_ID varchar(20), "
                   "Cust_Keep_TrackDate varchar(10))"));
    const QStringList customers{"NONE", "BEFORE", "AFTER", "EDGES", "SPLIT", "NODATE",
                                "NODATE_BEFORE", "EVE", "LAST"};
    for (const QString& cust : customers) {
        QVERIFY(q.prepare("insert into Contact_Cust (Cust_ID) values (?)"));
        q.addBindValue(cust);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // LAST has its single contact on 31 March. It would wrongly count as wholly after the month if
    // the last day were taken as outside, which EDGES alone would not show because it also has 1
    // March.
    const QList<QStringList> contacts{
        {"BEFORE", "2024-01-05"}, {"BEFORE", "2024-02-01"}, {"AFTER", "2024-04-01"},
        {"EDGES", "2024-03-01"},  {"EDGES", "2024-03-31"},  {"SPLIT", "2024-02-10"},
        {"SPLIT", "2024-04-10"},  {"NODATE", ""},           {"NODATE_BEFORE", ""},
        {"NODATE_BEFORE", "2023-12-31"}, {"EVE", "2024-02-29"}, {"LAST", "2024-03-31"}};
    int key = 0;
    for (const QStringList& contact : contacts) {
        QVERIFY(q.prepare("insert into Cust_Keep (Cust_Keep_ID, Cust_ID, Cust_Keep_TrackDate) "
                          "values (?, ?, ?)"));
        q.addBindValue(QStringLiteral("K%1").arg(++key));
        q.addBindValue(contact.at(0));
        // A contact without a date is stored as SQL null, by binding a null string variant. This
        // differs from Label_Day, where the missing date is an empty text.
        q.addBindValue(contact.at(1).isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                               : QVariant(contact.at(1)));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // The query texts go through parsing, a data set and the catalogue before DataOperations gets
    // them, so the raw-form declarations in the SQL comments have to survive each of these steps
    // for the "&" slots to be accepted.
    QList<NamedQuery> queries;
    QString error;
    QVERIFY2(
        NamedQuerySource::parse({{"labels.sql", QString::fromUtf8(kQueries)}}, &queries, &error),
        qPrintable(error));
    DataSet packet;
    QueryCatalogueFile::fill(queries, packet);
    QueryCatalogue catalogue(choice);
    QVERIFY2(catalogue.loadFromDataSet(packet, &error), qPrintable(error));
    m_ops.emplace(db, catalogue);
}

void TestAnalyseLabels::cleanupTestCase()
{
    // The order matters: Qt wants no handle on a connection in use when it is removed, and
    // PostgreSQL refuses to drop a database that still has a session. So the operations go first,
    // then the connection, then the database.
    m_ops.reset();
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
    if (!m_pgDatabase.isEmpty())
        TestPgCluster::dropDatabase(m_pgDatabase);
}

// Runs pmx_Label with the given text in its "&Label" slot and a condition on Day_Key that leaves
// one row, then returns that row's label. Any other outcome gives "<failed>", which is not null
// and so cannot pass for the missing label of an empty date.
QVariant TestAnalyseLabels::label(const QString& text, const QString& day)
{
    DataSet result;
    const auto opened = m_ops->openNamedQuery({QStringLiteral("pmx_Label"),
                                               QStringLiteral("Day_Key"),
                                               {day.isEmpty() ? QStringLiteral("empty") : day},
                                               QStringLiteral("&Label"),
                                               {text}},
                                              result);
    if (opened.status != DataOperations::OpenStatus::Opened || result.recordCount() != 1) {
        qWarning() << opened.error << opened.sql;
        return QStringLiteral("<failed>");
    }
    return result.valueAt(0, 0);
}

void TestAnalyseLabels::labels_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("expected"); // empty: no label (null)
    // Weeks begin on Sunday and week 1 holds 1 January, whatever day that is.
    const struct
    {
        const char* day;
        // Example for 2024-02-29: it is day 60 of a year that begins on a Monday (1, with Sunday
        // as 0), so (60 - 1 + 1) / 7 = 8 whole weeks lie before it and it falls in week 09.
        const char* week;
    } weeks[] = {
        {"2024-01-01", "2024年，第01周"}, // a Monday
        {"2024-01-06", "2024年，第01周"}, // the Saturday after it
        {"2024-01-07", "2024年，第02周"}, // the first Sunday
        {"2024-02-29", "2024年，第09周"},
        {"2024-12-31", "2024年，第53周"},
        {"2023-01-01", "2023年，第01周"}, // a Sunday
        {"2023-01-07", "2023年，第01周"},
        {"2023-01-08", "2023年，第02周"},
        {"2022-01-01", "2022年，第01周"}, // a Saturday: week 1 is one day long
        {"2022-01-02", "2022年，第02周"},
        {"2022-12-31", "2022年，第53周"},
        {"", ""},
    };
    // Both week forms must follow the same rule, so each day is run through both, giving rows such
    // as "salesWeek 2024-01-07".
    for (const auto& w : weeks) {
        for (const char* form : {"salesWeek", "contractWeek"})
            QTest::newRow(QByteArray(form) + ' ' + w.day)
                << QString::fromLatin1(form) << QString::fromLatin1(w.day)
                << QString::fromUtf8(w.week);
    }
    QTest::newRow("sales month") << "salesMonth"
                                 << "2024-02-29" << QStringLiteral("2024年，第02月份");
    QTest::newRow("contract month") << "contractMonth"
                                    << "2024-12-31" << QStringLiteral("2024年，第12月份");
    // 31 March and 1 April are neighbours on either side of a quarter's turn, so a boundary
    // shifted by one day or one month fails one of these two rows.
    QTest::newRow("first quarter ends") << "contractQuarter"
                                        << "2024-03-31" << QStringLiteral("2024年，第1季度");
    QTest::newRow("second quarter begins") << "contractQuarter"
                                           << "2024-04-01" << QStringLiteral("2024年，第2季度");
    QTest::newRow("fourth quarter") << "contractQuarter"
                                    << "2024-12-31" << QStringLiteral("2024年，第4季度");
    QTest::newRow("quarter of no date") << "contractQuarter"
                                        << "" << QString();
    QTest::newRow("year") << "contractYear"
                          << "2023-01-07" << QStringLiteral("2023年");
    // The channel form has a layout of its own, year and month joined by a hyphen, unlike the
    // sales and contract months.
    QTest::newRow("channel month") << "channelMonth"
                                   << "2024-02-29" << QStringLiteral("2024-02");
}

void TestAnalyseLabels::labels()
{
    QFETCH(QString, form);
    QFETCH(QString, day);
    QFETCH(QString, expected);
    const QString text = AnalyseRawForms::sample(form, dbKind());
    // The form's own text has to pass the check that openNamedQuery relies on; otherwise a failure
    // below would not tell a refused text from a wrong label.
    QVERIFY(AnalyseRawForms::isComposed(form, text));
    const QVariant got = label(text, day);
    // An empty expectation asks for a null and not for an empty text, which is what a record
    // without a date has to give.
    if (expected.isEmpty())
        QVERIFY2(got.isNull(), qPrintable(got.toString()));
    else
        QCOMPARE(got.toString(), expected);
}

void TestAnalyseLabels::forgedLabelIsRefused()
{
    DataSet result;
    // Starts with a genuine label and ends so that the template's own " as Label" completes it:
    // "<label> as Label, (select 1) as x, 1 as Label from ...". The statement would be well
    // formed, so the refusal has to come from the check on the text and not from a syntax error.
    const QString forged =
        AnalyseRawForms::salesMonth(dbKind()) + QStringLiteral(" as Label, (select 1) as x, 1");
    bool refused = false;
    try {
        m_ops->openNamedQuery(
            {QStringLiteral("pmx_Label"), {}, {}, QStringLiteral("&Label"), {forged}}, result);
    } catch (const DataOpsError&) {
        refused = true;
    }
    QVERIFY(refused);
    // The refusal comes before any result is opened.
    QVERIFY(!result.isActive());
}

void TestAnalyseLabels::notContactedCustomers()
{
    // Both days belong to the period. The same text serves both databases, as no dialect is
    // passed.
    const QString text = AnalyseRawForms::notContacted(QDate(2024, 3, 1), QDate(2024, 3, 31));
    QVERIFY(AnalyseRawForms::isComposed(QStringLiteral("notContacted"), text));
    DataSet result;
    const auto opened = m_ops->openNamedQuery(
        {QStringLiteral("pmx_NotContacted"), {}, {}, QStringLiteral("&Period"), {text}}, result);
    QVERIFY2(opened.status == DataOperations::OpenStatus::Opened, qPrintable(opened.error));
    QStringList got;
    for (int row = 0; row < result.recordCount(); ++row)
        got << result.valueAt(row, 0).toString();
    // The query already orders by Cust_ID, but the collation of the database may place "_"
    // differently; sorting again in Qt's order makes the comparison the same on both.
    got.sort();
    // EDGES and LAST have a contact within March, SPLIT has contacts on both sides, and the only
    // record of NODATE has no date, so none of them is picked. NODATE_BEFORE is: its dated contact
    // lies before the month and the dateless one does not count against it.
    QCOMPARE(got, (QStringList{"AFTER", "BEFORE", "EVE", "NODATE_BEFORE", "NONE"}));
}

QTEST_GUILESS_MAIN(TestAnalyseLabels)
#include "tst_AnalyseLabels.moc"
