// Office work of users in ordinary rights groups (made as 权限设置 makes them), in the local
// run mode and through the application server on PostgreSQL: a salesman imports customers
// from a list with bad rows and writes a work report; the reviewer corrects its text while
// reviewing it.
#include "ClientTestMain.h"
#include "TestInstallation.h"

#include <CustomerImport.h>
#include <DM_Client.h>
#include <DM_MyOffice.h>
#include <DataSet.h>
#include <ImportSource.h>
#include <OfficeWindows.h>
#include <PlanBook.h>
#include <TestPgCluster.h>
#include <WorkReportBook.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using Mode = TestInstallation::Mode;
using Rules = LoadDataRules;

// Plays one office scenario from start to finish, once in each run mode. A salesman logs in,
// imports a five-row list, writes a work report and names the reviewer as its reader; the reviewer
// then logs in and reviews it. The steps build on each other, so their order is fixed. makeSource
// writes the list to be imported, and the results are checked both through the forms and with SQL
// on the installation's database.
Q_DECLARE_METATYPE(TestInstallation::Mode)

class TestOrdinaryOffice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterOfficeWindows(); }
    void salesmanImportsAndReviewerReviews_data();
    void salesmanImportsAndReviewerReviews();

private:
    QString makeSource(const QString& folder, const QString& nameCaption,
                       const QString& regTimeCaption) const;
};

namespace {

// Returns -1 when the query fails or yields no row, so broken SQL can't be mistaken for a count of
// zero.
int count(QSqlDatabase db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& value : binds)
        q.addBindValue(value);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

// Writes the list as an SQLite file in the given folder and returns its path, or an empty string
// if the file can't be opened. The captions become the column names.
QString TestOrdinaryOffice::makeSource(const QString& folder, const QString& nameCaption,
                                       const QString& regTimeCaption) const
{
    const QString path = folder + QStringLiteral("/list.db");
    {
        // The inner block destroys the query and the handle before removeDatabase is called, as Qt
        // requires.
        QSqlDatabase source = QSqlDatabase::addDatabase("QSQLITE", "ordinary-source");
        source.setDatabaseName(path);
        if (!source.open())
            return {};
        QSqlQuery q(source);
        q.exec(QStringLiteral("create table 名单 (\"%1\" text, \"%2\" text)")
                   .arg(nameCaption, regTimeCaption));
        // Row 1 is good. Row 2 has only a full-width space as its name, row 3 writes its date with
        // slashes, row 4 gives 30 February, and row 5 has a null name.
        q.exec("insert into 名单 values ('东方公司', '2026-01-02'), ('　', ''), "
               "('西方公司', '2026/2/3'), ('北方公司', '2026-02-30'), (null, '')");
        source.close();
    }
    QSqlDatabase::removeDatabase("ordinary-source");
    return path;
}

void TestOrdinaryOffice::salesmanImportsAndReviewerReviews_data()
{
    // Mode can be a test column, and be read by QFETCH, because it is declared as a metatype
    // above.
    QTest::addColumn<Mode>("mode");
    QTest::newRow("local") << Mode::Local;
    QTest::newRow("server") << Mode::Server;
}

void TestOrdinaryOffice::salesmanImportsAndReviewerReviews()
{
    QFETCH(Mode, mode);
    // Only the server row needs PostgreSQL; the local row runs without it.
    if (mode == Mode::Server)
        KESTREL_REQUIRE_PG();
    auto site = TestInstallation::make(mode);
    QVERIFY2(site->ok() && site->makeProfiles(), qPrintable(site->error()));
    const RightsProfile salesman = rightsprofiles::salesman();
    auto client = site->login(salesman);
    QVERIFY2(client, qPrintable(site->error()));

    // The import: his customers, the bad rows refused with their numbers.
    {
        CustomerImport import(*client);
        // The captions are taken from the importer's own targets, so mapColumns can match the
        // list's headers to them.
        const QString source = makeSource(site->folder(), import.customerTargets[0].caption,
                                          import.customerTargets[7].caption);
        QVERIFY(!source.isEmpty());
        Rules::SourceInput in;
        in.kind = Rules::Access;
        in.file = source;
        QString error;
        auto list = ImportSource::open(in, &error);
        QVERIFY2(list, qPrintable(error));
        import.mapColumns(list->columns(QStringLiteral("名单")));
        const CustomerImport::Result result =
            import.RunImport(*list, QStringLiteral("名单"), salesman.user);
        QList<int> refused;
        for (const Rules::Refusal& refusal : result.refused)
            refused << refusal.row;
        // Numbers count from 1 at the first data row: the two blank names (2 and 5) and the
        // impossible date (4) are refused. Five rows less three leaves the two imported.
        QCOMPARE(refused, (QList<int>{2, 4, 5}));
        // Separate from the refusals: none of the accepted rows may have failed.
        QVERIFY(result.failed.isEmpty());
        QCOMPARE(result.counts().imported, 2);
        // The slashed date 2026/2/3 must be stored as 2026-02-03, and both customers must belong
        // to the salesman who imported them.
        QCOMPARE(count(site->db(),
                       "select count(*) from Customers where User_Sale_Man_ID = ? and "
                       "((Cust_Name = '东方公司' and Cust_RegTime = '2026-01-02') or "
                       "(Cust_Name = '西方公司' and Cust_RegTime = '2026-02-03'))",
                       {site->userId(salesman.user)}),
                 2);
    }

    // A work report for the reviewer.
    QSqlQuery q(site->db());
    // Inserted before LoadReportLists runs, so the report class exists when the lists are loaded.
    QVERIFY2(q.exec("insert into Plan_WorkReport_Class (Plan_WorkReport_Class_ID, "
                    "Plan_WorkReport_Class_Name) values ('C-DAY', '日报')"),
             qPrintable(q.lastError().text()));
    auto* office = client->findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm"));
    QVERIFY(office);
    WorkReportBook& book = office->workReports();
    book.LoadReportLists();
    book.LoadReport(0);
    office->pmx_Plan_WorkReport->setValue(u"Plan_WorkReport_Class_ID", QStringLiteral("C-DAY"));
    office->pmx_Plan_WorkReport->setValue(u"Plan_WorkReport_Time", QStringLiteral("2026-12-07"));
    office->pmx_Plan_WorkReport->setValue(u"Plan_WorkReport_Content", QStringLiteral("拜访两家"));
    QVERIFY(book.SaveReport());
    QList<OfficeUser> readers;
    for (const OfficeUser& user : book.AllUsers()) {
        if (user.name == rightsprofiles::reviewer().user)
            readers << user;
    }
    // Guards the next step: an empty list would save a report that no reviewer is named for.
    QCOMPARE(readers.size(), 1);
    QVERIFY(book.SaveReaders(readers));
    // Ends the salesman's session before the reviewer logs in. The office pointer and the book
    // reference must not be used after this.
    client.reset();

    auto reviewer = site->login(rightsprofiles::reviewer());
    QVERIFY2(reviewer, qPrintable(site->error()));
    auto* reviewOffice =
        reviewer->findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm"));
    QVERIFY(reviewOffice);
    reviewOffice->workReports().OpenReviewList();
    // The report is the only one in the reviewer's list, so Review can only concern that one.
    QCOMPARE(reviewOffice->pmx_Plan_WorkReportReview->recordCount(), 1);
    QVERIFY(reviewOffice->workReports().Review(QStringLiteral("拜访两家，签约一家"),
                                               QStringLiteral("很好")));
    // One count covers the corrected text, the remark and the reviewer together. The last is
    // stored as the user's name, not as an ID.
    QCOMPARE(count(site->db(),
                   "select count(*) from Plan_WorkReport where Plan_WorkReport_Content = "
                   "'拜访两家，签约一家' and Plan_WorkReport_ReView = '很好' and "
                   "Plan_WorkReport_ReView_Man = ?",
                   {rightsprofiles::reviewer().user}),
             1);
}

KESTREL_CLIENT_TEST_MAIN(TestOrdinaryOffice)
#include "tst_OrdinaryOfficePg.moc"
