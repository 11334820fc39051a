// The accounting pages through the application server on PostgreSQL: per package kind the
// kind's columns, only the use's accounts (expenses or receivables) and dates asked for,
// shares adding up to 100;
// the server answers only a rights group with the system right of rotKisGlvch and takes no
// grouping column outside the four.
#include "AccountPostingsFixture.h"
#include "BaseDataFixture.h"
#include "ClientTestMain.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "TestPgCluster.h"

#include <AccountPassword.h>
#include <AccountPostings.h>
#include <AccountPostingsPage.h>
#include <AnalyseChart.h>
#include <AreaModuleRegistry.h>
#include <Cust_ExpensesManger.h>
#include <DM_Analyse.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <ExpenseRules.h>
#include <LQDBGrid.h>
#include <MyOfficeQueryMoney.h>
#include <PgDatabaseSetup.h>
#include <SumGridView.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QPieSeries>
#include <QTabWidget>
#include <QUuid>

using basedatafixture::exec;
using basedatafixture::value;
using kestrel::DataSet;
using R = ExpenseRules;

namespace {

// Turns the group rows into "name|debit|percent" strings, so one comparison covers names, sums,
// shares and row order. The debit uses the default number format with six significant digits, so
// 600 reads "600" but a million would read "1e+06". The share has a fixed two decimals.
QStringList groupRows(const DataSet* groups)
{
    QStringList out;
    for (int row = 0; row < groups->recordCount(); ++row)
        out << groups->textAt(row, groups->indexOf(u"GroupName")) + QLatin1Char('|') +
                   QString::number(groups->valueAt(row, groups->indexOf(u"FDebit")).toDouble()) +
                   QLatin1Char('|') +
                   QString::number(
                       groups->valueAt(row, groups->indexOf(u"FieldPercent")).toDouble(), 'f', 2);
    return out;
}

} // namespace

// The tests share one database, server and logged-in client, built in initTestCase.
// FinanceLinkKind stays on that client from test to test, so a test that reads postings sets it
// first.
class TestAccountPostingsNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void kindsReadTheirPostings_data();
    void kindsReadTheirPostings();
    void receivablesReadTheirPostings_data();
    void receivablesReadTheirPostings();
    void postingsNeedTheRight();
    void forgedGroupingIsRefused();

private:
    // Looks the connection up by name instead of keeping a member, because Qt's removeDatabase
    // expects no QSqlDatabase handle to be left in use.
    QSqlDatabase db() const { return QSqlDatabase::database("account_postings_net"); }

    // Stays empty until the setup has succeeded; cleanupTestCase takes an empty name to mean that
    // there is nothing to drop.
    QString m_name;
    QString m_role;
    QTemporaryDir m_dir;
    LoopbackServer m_server;
    std::unique_ptr<TDM_ClientForm> m_client;
};

void TestAccountPostingsNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
    // Id128 gives hex digits without braces or dashes, so the names work as plain SQL identifiers.
    // The role carries the suffix too, because PostgreSQL roles belong to the whole cluster and
    // two runs would otherwise collide.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const PgDatabaseSetup::Options o = pgapp::setupOptions(
        QStringLiteral("kestrel_acctpost_%1").arg(suffix),
        QStringLiteral("kestrel_acctpost_app_%1").arg(suffix), QStringLiteral("role-pw"));
    QString error;
    QVERIFY2(PgDatabaseSetup().run(o, &error), qPrintable(error));
    m_name = o.database;
    m_role = o.role;
    TestPgCluster::addConnection("account_postings_net", m_name);
    // This handle shares its state with the named connection, so the role and password set here
    // also serve later calls of db(). Direct SQL in the tests therefore runs under the same role
    // as the server.
    QSqlDatabase d = db();
    d.setUserName(m_role);
    d.setPassword(o.rolePassword);
    QVERIFY(d.open());
    QString adminId;
    QVERIFY(AccountPassword::userIdByName(d, QStringLiteral("系统管理员"), &adminId, &error));
    // Gives the administrator a known password; ServerLogin below signs in with it.
    QVERIFY(AccountPassword::set(d, adminId, QStringLiteral("admin-pw"), &error));
    const QString group =
        value(d, QStringLiteral("select Right_Module_ID from Right_UserRight where "
                                "User_Sale_Man_ID = '%1'")
                     .arg(adminId))
            .toString();
    // Postings of all three kinds lie in the database together, so a test changes the kind without
    // loading new rows.
    for (int kind = 1; kind <= 3; ++kind)
        QVERIFY(exec(d, accountfixture::insertRows(kind)));

    m_server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_name, m_role,
                         QStringLiteral("role-pw"));
    QVERIFY2(basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                        &m_server.context.catalogue, &error),
             qPrintable(error));
    QVERIFY2(m_server.start(m_dir.path(), &error, 100), qPrintable(error));
    m_client = netclient::connectedClient(m_server.port());
    QVERIFY(m_client);
    // ServerLogin is handed just the password, so the user must already be set on the client.
    m_client->CurrentUserName = QStringLiteral("系统管理员");
    m_client->CurrentUserID = adminId;
    m_client->ServerLogin(QStringLiteral("admin-pw"));
    m_client->CurrentRightGroupID = group;
    m_client->OpenRightDataSets();
    m_client->LoadFieldCaptions();
    m_client->LoadTableCaptions();
}

// Qt Test calls this even when initTestCase failed, so it has to cope with a half-built state.
// Client, server and the test's own connection go before the drop, as PostgreSQL refuses to drop a
// database that still has sessions.
void TestAccountPostingsNet::cleanupTestCase()
{
    m_client.reset();
    m_server.stop();
    if (m_name.isEmpty())
        return;
    QSqlDatabase::database("account_postings_net").close();
    QSqlDatabase::removeDatabase("account_postings_net");
    pgapp::dropDatabaseAndRole(m_name, m_role);
}

void TestAccountPostingsNet::kindsReadTheirPostings_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("KIS standard") << 1;
    QTest::newRow("KIS professional") << 2;
    QTest::newRow("accounting 3: prefix 5, dbill_date") << 3;
}

// Expects the same figures for the three kinds: 600 and 400 of 1000 give 60% and 40%. From January
// to March three postings worth 500 remain, so 400 is now 80%.
void TestAccountPostingsNet::kindsReadTheirPostings()
{
    QFETCH(int, kind);
    m_client->FinanceLinkKind = kind;
    TCust_ExpensesMangerForm window(m_client.get());
    window.show();
    QVERIFY(window.pages()->isTabVisible(1));
    TAccountPostingsPage* page = window.accountingPage();
    // Both pointers are fetched once and read again after the second run, so the page must refill
    // these data sets and not replace them.
    const DataSet* details = page->postings().details();
    const DataSet* groups = page->postings().groups();
    QVERIFY(details && groups);
    for (const R::LinkColumn& c : R::linkColumns(kind))
        QVERIFY2(details->indexOf(c.field) >= 0, qPrintable(c.field));
    QCOMPARE(details->recordCount(), 4);
    QCOMPARE(groupRows(groups), (QStringList{"餐费|600|60.00", "差旅费|400|40.00"}));
    // The field holds the plain number 40; the percent sign comes from the grid's display text.
    QCOMPARE(page->groupGrid()->model()->index(1, 2).data().toString(), QStringLiteral("40.00%"));

    page->groupingChoice()->setCurrentIndex(2);
    page->periodChoice()->setCurrentText(QStringLiteral("自定义"));
    page->fromDate()->setDate(QDate(2026, 1, 1));
    page->toDate()->setDate(QDate(2026, 3, 31));
    // Calls the click handler directly; the new grouping and dates are checked after this run.
    page->suiButton2Click();
    QCOMPARE(details->recordCount(), 3);
    QCOMPARE(groupRows(groups), (QStringList{"销售部|400|80.00", "技术部|100|20.00"}));
    QCOMPARE(page->chart()->pieSeries()->count(), 2);
}

void TestAccountPostingsNet::receivablesReadTheirPostings_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("KIS standard: 1131") << 1;
    QTest::newRow("KIS professional: 1131") << 2;
    QTest::newRow("accounting 3: 113 on ccode") << 3;
}

// Unlike the expenses, the first figures differ by kind and come from the fixture. The second run
// groups by customer over two months and gives the same 600 and 400 for the three kinds.
void TestAccountPostingsNet::receivablesReadTheirPostings()
{
    QFETCH(int, kind);
    m_client->FinanceLinkKind = kind;
    TMyOfficeQueryMoneyForm window(m_client.get());
    window.show();
    QVERIFY(window.suiPageControl1->isTabVisible(TMyOfficeQueryMoneyForm::kAccounting));
    TAccountPostingsPage* page = window.accountingPage();
    const DataSet* details = page->postings().details();
    const DataSet* groups = page->postings().groups();
    QVERIFY(details && groups);
    for (const R::LinkColumn& c : R::linkColumns(kind, R::LinkUse::Receivables))
        QVERIFY2(details->indexOf(c.field) >= 0, qPrintable(c.field));
    QCOMPARE(groupRows(groups), accountfixture::receivableGroups(kind));
    // The first total belongs to footer column 3, the second to column 4 and so on.
    const QStringList totals = accountfixture::receivableTotals(kind);
    for (int i = 0; i < totals.size(); ++i)
        QCOMPARE(page->detailView()->footerText(3 + i), totals.at(i));

    page->groupingChoice()->setCurrentIndex(1);
    page->periodChoice()->setCurrentText(QStringLiteral("自定义"));
    page->fromDate()->setDate(QDate(2026, 1, 1));
    page->toDate()->setDate(QDate(2026, 2, 28));
    page->suiButton2Click();
    QCOMPARE(groupRows(groups), (QStringList{"甲公司|600|60.00", "乙公司|400|40.00"}));
    QCOMPARE(page->chart()->pieSeries()->count(), 2);
}

// Changes the right straight in the database and does not reload the client's rights, so the empty
// result has to come from the server's own check. A missing right shows as empty data sets, not as
// an exception.
void TestAccountPostingsNet::postingsNeedTheRight()
{
    m_client->FinanceLinkKind = 1;
    AccountPostings postings(*m_client);
    // Serves both ways: with 15 the postings stay empty, with 63 the four rows are back. Restoring
    // matters because the tests share the database.
    const QString revoke =
        QStringLiteral("update Right_Group set Right_Group_RightType = %1 where Right_Class_ID = "
                       "(select Right_Class_ID from Right_Class where Right_Class_Name = "
                       "'rotKisGlvch')");
    QVERIFY(exec(db(), revoke.arg(15)));
    postings.open(R::accountCondition(1), QStringLiteral("FAcctName"));
    QCOMPARE(postings.details()->recordCount(), 0);
    QCOMPARE(postings.groups()->recordCount(), 0);
    QVERIFY(exec(db(), revoke.arg(63)));
    postings.open(R::accountCondition(1), QStringLiteral("FAcctName"));
    QCOMPARE(postings.details()->recordCount(), 4);
}

// The value starts with a column name but goes on with another table and a comment mark, so it
// would change the statement if put in as it stands. The call must throw and leave the result set
// inactive.
void TestAccountPostingsNet::forgedGroupingIsRefused()
{
    DataSet result;
    bool refused = false;
    try {
        m_client->OpenNamedQueryEx(result, QStringLiteral("wkt_Kis_GlvchGroup"), QString(), {},
                                   QStringLiteral("&FieldName"),
                                   {QStringLiteral("FExp from Right_UserRight --")});
    } catch (const std::exception&) {
        refused = true;
    }
    QVERIFY(refused);
    QVERIFY(!result.isActive());
}

KESTREL_CLIENT_TEST_MAIN(TestAccountPostingsNet)
#include "tst_AccountPostingsNetPg.moc"
