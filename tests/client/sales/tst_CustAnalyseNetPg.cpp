// The customer analyses through the application server on PostgreSQL: the same counts,
// ratios and month labels as on a local file, the caller's sight bound by the server, and
// a forged raw value refused.
#include "BaseDataFixture.h"
#include "ClientTestMain.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "SalesFixture.h"
#include "TestPgCluster.h"

#include <AccountPassword.h>
#include <AnalyseRawForms.h>
#include <AnalyseRules.h>
#include <AreaModuleRegistry.h>
#include <DM_Analyse.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <PgDatabaseSetup.h>

#include <QUuid>

using basedatafixture::exec;
using basedatafixture::value;
using kestrel::DataSet;

namespace {

// Renders each record as its cells joined with '|', in the order of the fields asked for, so an
// expected result reads as one string per row, for example "A级|3". Row order is kept as the data
// set gives it.
QStringList rows(const DataSet& data, const QStringList& fields)
{
    QStringList out;
    // The row is passed to textAt() explicitly, so the loop doesn't move the set's current record;
    // a later value() call still reads where the query left it.
    for (int row = 0; row < data.recordCount(); ++row) {
        QStringList cells;
        for (const QString& field : fields)
            cells << data.textAt(row, data.indexOf(field));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// The database, role, server and logged-in client are built once in initTestCase() and shared by
// the tests, which only read. The expected numbers therefore depend on the rows seeded there: a
// customer or activity added to the seed changes counts and ratios in several tests at once.
class TestCustAnalyseNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void analysesMatchTheLocalAnswers();
    void forgedRawValueIsRefused();
    void activityPagesMatchTheLocalAnswers();

private:
    // Finds the connection by the name initTestCase() gives it, so it is usable only after
    // addConnection(). Copies of a QSqlDatabase share one connection, so credentials set through
    // one handle hold for the others.
    QSqlDatabase db() const { return QSqlDatabase::database("cust_analyse_net"); }
    AnalyseRules::Conditions conditions(TDM_AnalyseForm& analysis) const;
    AnalyseRules::Conditions pageConditions(TDM_AnalyseForm& analysis, int page) const;
    QStringList run(const AnalyseRules::GroupQuery& query, int page, const QStringList& fields,
                    bool sorted = false);

    // Stays empty until the database has been created; cleanupTestCase() uses that to tell whether
    // there is anything to drop.
    QString m_name;
    QString m_role;
    QTemporaryDir m_dir;
    LoopbackServer m_server;
    QString m_adminId;
    // Declared after the server, so that it is also destroyed first if cleanup has not already
    // released it.
    std::unique_ptr<TDM_ClientForm> m_client;
};

void TestCustAnalyseNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    // Registered before the client exists, under the same key that the tests later pass to
    // findAreaModule().
    AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
    // Ten hex digits of a fresh UUID keep the database and role names of separate runs apart. The
    // Id128 form has no braces or hyphens, so the names need no quoting in SQL.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const PgDatabaseSetup::Options o = pgapp::setupOptions(
        QStringLiteral("kestrel_custan_%1").arg(suffix),
        QStringLiteral("kestrel_custan_app_%1").arg(suffix), QStringLiteral("role-pw"));
    QString error;
    QVERIFY2(PgDatabaseSetup().run(o, &error), qPrintable(error));
    // Stored only after the setup has succeeded, since a filled name makes cleanup drop the
    // database and role.
    m_name = o.database;
    m_role = o.role;
    TestPgCluster::addConnection("cust_analyse_net", m_name);
    QSqlDatabase d = db();
    // Credentials take effect at the next open(), so user and password are set first and open()
    // then connects as the application role, the same one the server is given below.
    d.setUserName(m_role);
    d.setPassword(o.rolePassword);
    QVERIFY(d.open());
    // The administrator comes from the database setup, so the ID is looked up by name instead of
    // being assumed. It then needs a known password for the ServerLogin() call at the end.
    QVERIFY(AccountPassword::userIdByName(d, QStringLiteral("系统管理员"), &m_adminId, &error));
    QVERIFY(AccountPassword::set(d, m_adminId, QStringLiteral("admin-pw"), &error));
    // The administrator's own right group is read back because the Right_QueryRight rows below
    // must hang on it: they give the group sight of U1 and U2, but not of U3.
    const QString group =
        value(d, QStringLiteral("select Right_Module_ID from Right_UserRight where "
                                "User_Sale_Man_ID = '%1'")
                     .arg(m_adminId))
            .toString();
    // The seed is built around two exclusions. C5 belongs to U3, whom the caller may not see, and
    // C8 was registered on 2023-12-31, one day before the period. That leaves C1, C2 and C7 in A级
    // and C3 and C4 in B级. C4 belongs to the administrator, who has no Right_QueryRight row of his
    // own here, and U2's name carries a quote.
    for (const QString& sql :
         {QStringLiteral("insert into User_Department (User_Department_ID, "
                         "User_Department_Name) values ('D1', '销售部')"),
          QStringLiteral("insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
                         "User_Department_ID) values ('U1', 'Wang', 'D1'), "
                         "('U2', 'O''Li', 'D1'), ('U3', 'Zhou', 'D1')"),
          QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, Right_Module_ID, "
                         "User_Sale_Man_ID) values ('Q1', '%1', 'U1'), ('Q2', '%1', 'U2')")
              .arg(group),
          QStringLiteral("insert into Base_Cust_Rate (Base_Cust_Rate_ID, Base_Cust_Rate_Name) "
                         "values ('RA', 'A级'), ('RB', 'B级')"),
          QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID, "
                         "Base_Cust_Rate_ID, Cust_RegTime, Cust_Demand1) values "
                         "('C1', '甲', 'U1', 'RA', '2024-01-10', 1), "
                         "('C2', '乙', 'U1', 'RA', '2024-01-20', 0), "
                         "('C3', '丙', 'U2', 'RB', '2024-03-05', 0), "
                         "('C4', '丁', '%1', 'RB', '2024-03-06', 0), "
                         "('C5', '戊', 'U3', 'RA', '2024-01-01', 1), "
                         "('C7', '庚', 'U1', 'RA', '2024-02-15', 0), "
                         "('C8', '辛', 'U1', 'RB', '2023-12-31', 1)")
              .arg(m_adminId)})
        QVERIFY2(exec(d, sql), qPrintable(sql));
    // The activity rows come from the shared sales fixture and go in after the customers. The
    // numbers expected in activityPagesMatchTheLocalAnswers() rest on them.
    for (const QString& sql : salesfixture::analysisActivitySql())
        QVERIFY2(exec(d, sql), qPrintable(sql));

    m_server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_name, m_role,
                         QStringLiteral("role-pw"));
    // The catalogue is put into the server's context before start(), so it is in place when the
    // first client connects.
    QVERIFY2(basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                        &m_server.context.catalogue, &error),
             qPrintable(error));
    QVERIFY2(m_server.start(m_dir.path(), &error, 100), qPrintable(error));
    m_client = netclient::connectedClient(m_server.port());
    // Must stay ahead of the assignments below, which dereference the pointer; a failed QVERIFY
    // returns from the function.
    QVERIFY(m_client);
    // ServerLogin() receives the password alone, so the user's name and ID are set on the client
    // before it is called.
    m_client->CurrentUserName = QStringLiteral("系统管理员");
    m_client->CurrentUserID = m_adminId;
    m_client->ServerLogin(QStringLiteral("admin-pw"));
    m_client->CurrentRightGroupID = group;
}

void TestCustAnalyseNet::cleanupTestCase()
{
    // Client first, then server, then this test's own connection: PostgreSQL refuses a plain drop
    // of a database that still has sessions.
    m_client.reset();
    m_server.stop();
    if (m_name.isEmpty())
        return;
    // The handle is a temporary that is gone at the end of the statement. removeDatabase() needs
    // that, as Qt warns about a connection still in use when a handle is alive.
    QSqlDatabase::database("cust_analyse_net").close();
    QSqlDatabase::removeDatabase("cust_analyse_net");
    pgapp::dropDatabaseAndRole(m_name, m_role);
}

// Builds the conditions of a customer analysis for registrations in 2024, with the other choices
// left at the "all" item. What narrows the result is then the period and the list from
// analysis.people().
AnalyseRules::Conditions TestCustAnalyseNet::conditions(TDM_AnalyseForm& analysis) const
{
    AnalyseRules::FilterValues f;
    f.region = f.country = f.province = f.city = f.department = f.salesman =
        AnalyseRules::allItem();
    // The custom period, which lets the two dates below set the range.
    f.period = QStringLiteral("自定义");
    f.from = QDate(2024, 1, 1);
    f.to = QDate(2024, 12, 31);
    f.dateField = QStringLiteral("Cust_RegTime");
    AnalyseRules::CustomerFilter c;
    c.customerType = AnalyseRules::allItem();
    return AnalyseRules::buildCustomerConditions(f, analysis.people(), c);
}

void TestCustAnalyseNet::analysesMatchTheLocalAnswers()
{
    auto* analysis = m_client->findAreaModule<TDM_AnalyseForm>("DM_AnalyseForm");
    QVERIFY(analysis);
    const AnalyseRules::Conditions c = conditions(*analysis);
    // The last condition is an "in" on the salesman's name, so the people the caller may see
    // travel as a list of names. O'Li is among them, which takes a quoted name through the whole
    // path.
    QVERIFY(c.fields().endsWith(QStringLiteral("User_Sale_Man.User_Sale_Man_Namein")));

    // With true the item is a lookup table and the groups come back under its names, such as A级.
    // The demand item further down passes false and is grouped by the bare column value, 0 or 1.
    const AnalyseRules::ClassItem rate{QStringLiteral("客户等级"), QStringLiteral("Base_Cust_Rate"),
                                       true};
    DataSet result;
    AnalyseRules::GroupQuery q = AnalyseRules::customerGroupQuery(rate);
    analysis->runAnalysis(result, q.queryName, c.fields(), c.slotValues(), q.paramNames,
                          q.paramValues);
    // C1, C2 and C7 make three, C3 and C4 two. Had U3's C5 slipped in, A级 would show 4; had C8
    // slipped in, B级 would show 3.
    QCOMPARE(rows(result, {"assort", "statisticsnum"}), (QStringList{"A级|3", "B级|2"}));
    // value() without a row reads the current record, here the A级 row: 3 of 5 customers is 60.
    QCOMPARE(result.value(u"ratio").toDouble(), 60.0);

    const AnalyseRules::ClassItem demand{QStringLiteral("客户需求1"),
                                         QStringLiteral("Cust_Demand1"), false};
    q = AnalyseRules::customerGroupQuery(demand);
    analysis->runAnalysis(result, q.queryName, c.fields(), c.slotValues(), q.paramNames,
                          q.paramValues);
    // Among the five counted customers only C1 has the demand set. C5 and C8 have it too but are
    // outside the sight or the period, so a leak would raise the second count.
    QCOMPARE(rows(result, {"assort", "statisticsnum"}), (QStringList{"0|4", "1|1"}));

    analysis->runAnalysis(result, QStringLiteral("pmx_AnalyseCustTendency"), c.fields(),
                          c.slotValues());
    // The month labels are text in year-month form: C1 and C2 fall in January, C7 in February, C3
    // and C4 in March.
    QCOMPARE(rows(result, {"RegTime", "statisticsnum"}),
             (QStringList{"2024-01|2", "2024-02|1", "2024-03|2"}));
}

// Sends raw slot values the analyses would not produce and expects an exception for each. Raw text
// becomes part of the statement, unlike a bound parameter, so the check has to come before the
// query runs.
void TestCustAnalyseNet::forgedRawValueIsRefused()
{
    DataSet result;
    bool refused = false;
    try {
        m_client->OpenNamedQueryEx(result, QStringLiteral("pmx_AnalyseCustGroupby1"), QString(), {},
                                   QStringLiteral("&FieldName"),
                                   {QStringLiteral("Cust_Name from Right_UserRight --")});
    } catch (const std::exception&) {
        refused = true;
    }
    QVERIFY(refused);
    // The refusal must also leave the data set closed, with no rows handed over.
    QVERIFY(!result.isActive());

    // A period slot takes its own forms only: another page's range, or the range with a
    // clause added, is refused.
    const QDate from(2024, 3, 1);
    // Both forged ranges use the same valid dates, so a refusal can only be due to their form.
    const QDate to(2024, 3, 31);
    for (const QString& forged :
         {kestrel::AnalyseRawForms::revisitRange(from, to),
          kestrel::AnalyseRawForms::followUpRange(from, to) + QStringLiteral(" or 1=1")}) {
        // Declared inside the loop, so that the refusal of the first value cannot stand in for the
        // second.
        bool slotRefused = false;
        try {
            m_client->OpenNamedQueryEx(result, QStringLiteral("pmx_AnalyseCust_Keep"), QString(),
                                       {}, QStringLiteral("&FirstDate"), {forged});
        } catch (const std::exception&) {
            slotRefused = true;
        }
        QVERIFY2(slotRefused, qPrintable(forged));
    }
}

// The counterpart of conditions() for the activity pages: the same year and the same "all"
// choices, but the date column depends on the page. 辛, registered in 2023, is dropped by
// conditions() and yet appears among the follow-ups below.
AnalyseRules::Conditions TestCustAnalyseNet::pageConditions(TDM_AnalyseForm& analysis,
                                                            int page) const
{
    AnalyseRules::FilterValues f;
    f.region = f.country = f.province = f.city = f.department = f.salesman =
        AnalyseRules::allItem();
    f.period = QStringLiteral("自定义");
    f.from = QDate(2024, 1, 1);
    f.to = QDate(2024, 12, 31);
    f.dateField = AnalyseRules::customerDateField(page);
    AnalyseRules::CustomerFilter c;
    c.customerType = AnalyseRules::allItem();
    // Set for the follow-up page alone, although the three contact choices on the next line are
    // filled for each page.
    c.followUpPage = page == AnalyseRules::kCustFollowUpPage;
    c.contactWay = c.contactNature = c.followUpPerson = AnalyseRules::allItem();
    return AnalyseRules::buildCustomerConditions(f, analysis.people(), c);
}

// Runs one query under the conditions of its page and returns the rows as text. Pass sorted where
// the row order is not part of the expectation; without it the comparison also pins the order the
// query returns.
QStringList TestCustAnalyseNet::run(const AnalyseRules::GroupQuery& query, int page,
                                    const QStringList& fields, bool sorted)
{
    auto* analysis = m_client->findAreaModule<TDM_AnalyseForm>("DM_AnalyseForm");
    const AnalyseRules::Conditions c = pageConditions(*analysis, page);
    DataSet result;
    analysis->runAnalysis(result, query.queryName, c.fields(), c.slotValues(), query.paramNames,
                          query.paramValues);
    QStringList out = rows(result, fields);
    // QString sorting goes by code unit, so the expected lists read 乙, 甲, 辛 and 丁, 丙, 庚.
    if (sorted)
        out.sort();
    return out;
}

void TestCustAnalyseNet::activityPagesMatchTheLocalAnswers()
{
    using namespace AnalyseRules;
    // The activity's own period, March, is separate from the year that pageConditions() sets.
    ActivityFilter march;
    march.from = QDate(2024, 3, 1);
    march.to = QDate(2024, 3, 31);
    // Four follow-ups in March: two for 甲, one each for 乙 and 辛. The statistics and the list below
    // must add up to the same four.
    QCOMPARE(run(followUpDetailsQuery(march), kCustFollowUpPage,
                 {"cust_name", "keepcount", "FirstDate", "LastDate"}, true),
             (QStringList{"乙|1|2024-03-20|2024-03-20", "甲|2|2024-03-02|2024-03-12",
                          "辛|1|2024-03-15|2024-03-15"}));
    // Turns the question round to customers without a follow-up in March. The two results split
    // the six visible customers three and three; 戊, who belongs to U3, is in neither.
    march.contacted = false;
    QCOMPARE(run(followUpDetailsQuery(march), kCustFollowUpPage, {"cust_name", "keepcount"}, true),
             (QStringList{"丁|0", "丙|1", "庚|1"}));
    // Three and one of four follow-ups give 75 and 25.
    QCOMPARE(run(followUpStatisticsQuery(true, march), kCustFollowUpPage,
                 {"GroupName", "KeepCount", "ratio"}),
             (QStringList{"电话|3|75", "拜访|1|25"}));
    QCOMPARE(run(activityListQuery(kCustFollowUpPage, m_client->CurrentUserID,
                                   m_client->CurrentRightGroupID, march),
                 kCustFollowUpPage, {"Cust_Keep_TrackDate"}),
             (QStringList{"2024-03-20", "2024-03-15", "2024-03-12", "2024-03-02"}));
    // A list asked for another user's sight still shows the caller's.
    QCOMPARE(run(activityListQuery(kCustFollowUpPage, "U3", "G-none", march), kCustFollowUpPage,
                 {"Cust_Keep_TrackDate"})
                 .size(),
             4);

    ActivityFilter year;
    year.from = QDate(2024, 1, 1);
    year.to = QDate(2024, 12, 31);
    // Five revisits in the year, three and two, which the grouping by type below splits as 60 and
    // 40.
    QCOMPARE(run(revisitDetailsQuery(year), kCustRevisitPage,
                 {"cust_name", "revisitcount", "revisitweek"}),
             (QStringList{"甲|3|10", "丙|2|14"}));
    QCOMPARE(run(revisitGroupQuery({"回访方式", "Cust_ReVisit_Type", true}), kCustRevisitPage,
                 {"assort", "statisticsnum", "ratio"}),
             (QStringList{"上门回访|3|60", "电话回访|2|40"}));
    // 乙 has a single service, and its RevisitWeek is 0.
    QCOMPARE(run(serviceDetailsQuery(year), kCustServicePage,
                 {"cust_name", "revisitcount", "LastRevisitDate", "RevisitWeek"}),
             (QStringList{"甲|2|2024-05-31|30", "乙|1|2024-12-31|0"}));
    // From here on the filter names one service user, and the quote in the name has to survive the
    // trip to the server.
    year.serviceUser = QStringLiteral("O'Li");
    QCOMPARE(run(serviceGroupQuery({"服务状态", "Cust_Service_State", true}, year),
                 kCustServicePage, {"assort", "statisticsnum", "ratio"}, true),
             (QStringList{"处理中|1|50", "已解决|1|50"}));
    // A service at 18:00 on the last day still belongs to a period that ends on 2024-12-31, so the
    // end date covers its whole day.
    QCOMPARE(run(activityListQuery(kCustServicePage, m_client->CurrentUserID,
                                   m_client->CurrentRightGroupID, year),
                 kCustServicePage, {"Cust_Service_Date"})
                 .first(),
             QStringLiteral("2024-12-31 18:00:00"));

    // Three sales of four are 75 percent, 4500 of 5000 are 90 percent, and 4500 over three sales
    // averages 1500.
    QCOMPARE(run(contributionQuery({"客户等级", "Base_Cust_Rate", true}), kCustContributionPage,
                 {"GroupName", "SaleCount", "SaleCountRatio", "SaleSum_Money", "SaleSum_MoneyRatio",
                  "AverSum_Money"}),
             (QStringList{"A级|3|75|4500|90|1500", "B级|1|25|500|10|500"}));
    // The same 5000 split by demand. The larger sum comes first, so 1 stands before 0 here, unlike
    // the count by demand on the customer page.
    QCOMPARE(run(contributionQuery({"客户需求1", "Cust_Demand1", false}), kCustContributionPage,
                 {"GroupName", "SaleSum_Money"}),
             (QStringList{"1|4000", "0|1000"}));
    // This query takes no parameters of its own, hence the two empty lists. 甲's 4000 is the whole
    // sum of the demand group 1 above.
    QCOMPARE(run({"pmx_AnalyseCustrelationship1", {}, {}}, kCustRelationshipPage,
                 {"cust_name", "SaleCount", "SaleMoney", "SaleWeek", "KeepWeek"})
                 .first(),
             QStringLiteral("甲|2|4000|30|20"));
    QCOMPARE(run({"pmx_AnalyseCust_SaleWren", {}, {}}, kCustOpportunityPage, {"cust_name"}),
             (QStringList{"甲", "乙", "丙"}));
    // 7000 and 3000 of 10000 give 70 and 30.
    QCOMPARE(run(opportunityGroupQuery({"阶段", "Cust_SaleWren_State", true}), kCustOpportunityPage,
                 {"GroupName", "Cust_SaleWren_Money", "FieldPercent"}),
             (QStringList{"洽谈|7000|70", "签约|3000|30"}));
}

KESTREL_CLIENT_TEST_MAIN(TestCustAnalyseNet)
#include "tst_CustAnalyseNetPg.moc"
