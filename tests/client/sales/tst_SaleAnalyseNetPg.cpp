// The sales, contract and money queries through the application server, on a SQLite file
// and on PostgreSQL, over one seeded fixture with known answers: the same rows, amounts,
// percentages, day cycles and labels on both; rows the caller may not see stay out; forged
// raw values are refused.
#include "BaseDataFixture.h"
#include "ClientTestMain.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "SaleAnalyseFixture.h"
#include "SalesAnalyseData.h"
#include "TestPgCluster.h"

#include <AccountPassword.h>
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
using namespace AnalyseRules;

namespace {

// Turns each row into one string such as "O1|螺母|200.00|90|Wang". Only doubles get two places, so
// the type counts too: a whole number delivered as a double would read 90.00 and fail, which keeps
// both databases to the same column types.
QStringList rows(const DataSet& data, const QStringList& fields)
{
    QStringList out;
    for (int row = 0; row < data.recordCount(); ++row) {
        QStringList cells;
        for (const QString& field : fields) {
            const QVariant v = data.valueAt(row, data.indexOf(field));
            // Amounts and ratios to two places, as the grids show them.
            cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2)
                                                      : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// For results whose row order depends on the database's collation; elsewhere the rows are compared
// as they come, so the query's sorting is checked as well.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Both backends are started once and stay up for all tests. Each data row carries a "sqlite" flag,
// by which backend() picks the server and client, so the same expectations are put to both
// databases. The tests only read; the data is seeded in initTestCase().
class TestSaleAnalyseNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void orderPages_data();
    void orderPages();
    void groupedPages_data();
    void groupedPages();
    void productTypeConditions_data();
    void productTypeConditions();
    void orderViewLines_data();
    void orderViewLines();
    void receivablesAndPayables_data();
    void receivablesAndPayables();
    void forgedValuesAreRefused_data();
    void forgedValuesAreRefused();

private:
    // One database with its server and the client logged in to it. Members are destroyed in
    // reverse order, so the client goes before the server it talks to.
    struct Backend
    {
        // Names the test's own connection, used for seeding past the server. It stays empty until
        // the setup reaches it, which cleanupTestCase() relies on.
        QString connection;
        // Database and role are filled in for PostgreSQL only; a non-empty name tells the cleanup
        // that there is something to drop.
        QString pgName;
        QString pgRole;
        std::unique_ptr<QTemporaryDir> dir;
        std::unique_ptr<LoopbackServer> server;
        std::unique_ptr<TDM_ClientForm> client;
        // 0 for SQLite and 1 for PostgreSQL. It goes to the client, the filter and the trend
        // queries, which must agree with the database behind the server.
        int dbKind = 1;
    };
    bool startBackend(Backend& b, QSqlDatabase db, const QString& adminId,
                      kestrel::QueryCatalogue::TextChoice choice);
    static void addBackendColumn();
    Backend& backend();
    // The module belongs to the client of the current data row, so this works only in a test whose
    // data has the "sqlite" column. It is dereferenced unchecked and needs the registration made
    // in initTestCase().
    TDM_AnalyseForm& analysis()
    {
        return *backend().client->findAreaModule<TDM_AnalyseForm>("DM_AnalyseForm");
    }
    Conditions conditions(const SalesFilter& sales);
    void run(DataSet& result, const GroupQuery& query, const Conditions& c);

    Backend m_sqlite;
    Backend m_pg;
};

// Brings a prepared database to a logged-in client: password, seed data, query catalogue, server,
// connection, login. The order matters, as each step needs the one before. The first failure
// returns false and leaves what was created to cleanupTestCase().
bool TestSaleAnalyseNet::startBackend(Backend& b, QSqlDatabase db, const QString& adminId,
                                      kestrel::QueryCatalogue::TextChoice choice)
{
    QString error;
    // Sets a known password straight in the database; the login through the server below uses the
    // same one.
    if (!AccountPassword::set(db, adminId, QStringLiteral("admin-pw"), &error)) {
        qWarning() << error;
        return false;
    }
    // The administrator's right group is looked up and not assumed. The seed statements need it,
    // and so does the client, which is given it after the login.
    const QString group =
        value(db, QStringLiteral("select Right_Module_ID from Right_UserRight where "
                                 "User_Sale_Man_ID = '%1'")
                      .arg(adminId))
            .toString();
    for (const QString& sql : saleanalysefixture::statements(adminId, group)) {
        if (!exec(db, sql))
            return false;
    }
    // The server starts only if the catalogue was loaded, since the || stops at the first failure;
    // error then belongs to the step that failed.
    if (!basedatafixture::catalogue(choice, &b.server->context.catalogue, &error) ||
        !b.server->start(b.dir->path(), &error, 100)) {
        qWarning() << error;
        return false;
    }
    b.client = netclient::connectedClient(b.server->port());
    if (!b.client)
        return false;
    // ServerLogin() is given just the password, so the user has to be set on the client before it.
    b.client->CurrentUserName = QStringLiteral("系统管理员");
    b.client->CurrentUserID = adminId;
    b.client->ServerLogin(QStringLiteral("admin-pw"));
    b.client->CurrentRightGroupID = group;
    b.client->DbKind = b.dbKind;
    return true;
}

// Starts both backends over the same seed statements, so one list of expected rows can serve for
// both.
void TestSaleAnalyseNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
    QString error;
    QString adminId;

    m_sqlite.dir = std::make_unique<QTemporaryDir>();
    m_sqlite.server = std::make_unique<LoopbackServer>();
    m_sqlite.connection = QStringLiteral("sale_analyse_sqlite");
    m_sqlite.dbKind = 0;
    {
        // The block ends the life of this handle. QSqlDatabase::removeDatabase() in the cleanup
        // needs the connection to have no handles left in use.
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", m_sqlite.connection);
        d.setDatabaseName(m_sqlite.dir->filePath("data.db"));
        QVERIFY(d.open());
        QVERIFY2(basedatafixture::install(d, &error), qPrintable(error));
        // The id is read from each database by name; the PostgreSQL part below overwrites it with
        // its own.
        QVERIFY(AccountPassword::userIdByName(d, QStringLiteral("系统管理员"), &adminId, &error));
        m_sqlite.server->useSqlite(d.databaseName());
        // The two backends load the catalogue with different text choices: MemoOrQuery here, Query
        // for PostgreSQL.
        QVERIFY(
            startBackend(m_sqlite, d, adminId, kestrel::QueryCatalogue::TextChoice::MemoOrQuery));
    }

    m_pg.dir = std::make_unique<QTemporaryDir>();
    m_pg.server = std::make_unique<LoopbackServer>();
    m_pg.connection = QStringLiteral("sale_analyse_pg");
    // Databases and roles are shared by the whole cluster, so a random part keeps runs side by
    // side from clashing. Id128 gives bare hex digits, which fit into a name without braces or
    // dashes.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const PgDatabaseSetup::Options o = pgapp::setupOptions(
        QStringLiteral("kestrel_salean_%1").arg(suffix),
        QStringLiteral("kestrel_salean_app_%1").arg(suffix), QStringLiteral("role-pw"));
    QVERIFY2(PgDatabaseSetup().run(o, &error), qPrintable(error));
    m_pg.pgName = o.database;
    m_pg.pgRole = o.role;
    TestPgCluster::addConnection(m_pg.connection, m_pg.pgName);
    // Passing false fetches the connection without opening it, so the user and password can still
    // be changed. It then opens as the application's role, the same one the server is given below.
    QSqlDatabase d = QSqlDatabase::database(m_pg.connection, false);
    d.setUserName(m_pg.pgRole);
    d.setPassword(o.rolePassword);
    QVERIFY(d.open());
    QVERIFY(AccountPassword::userIdByName(d, QStringLiteral("系统管理员"), &adminId, &error));
    m_pg.server->usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_pg.pgName, m_pg.pgRole,
                             QStringLiteral("role-pw"));
    QVERIFY(startBackend(m_pg, d, adminId, kestrel::QueryCatalogue::TextChoice::Query));
}

// Also runs when the setup stopped halfway, hence the checks for a missing server and empty names.
// Clients and servers go first, then the test's connections, and the database last: PostgreSQL
// refuses to drop a database that still has sessions.
void TestSaleAnalyseNet::cleanupTestCase()
{
    for (Backend* b : {&m_sqlite, &m_pg}) {
        b->client.reset();
        if (b->server)
            b->server->stop();
        if (!b->connection.isEmpty()) {
            // Closed through a temporary handle, which is gone again by the time removeDatabase()
            // runs on the next line.
            QSqlDatabase::database(b->connection, false).close();
            QSqlDatabase::removeDatabase(b->connection);
        }
    }
    if (!m_pg.pgName.isEmpty())
        pgapp::dropDatabaseAndRole(m_pg.pgName, m_pg.pgRole);
}

void TestSaleAnalyseNet::addBackendColumn()
{
    QTest::addColumn<bool>("sqlite");
}

// QFETCH reads the current data row, so every test that gets here, directly or through analysis(),
// conditions() or run(), needs the "sqlite" column.
TestSaleAnalyseNet::Backend& TestSaleAnalyseNet::backend()
{
    QFETCH(bool, sqlite);
    return sqlite ? m_sqlite : m_pg;
}

// Fixes the common part of the filter to the year 2024 with no restriction on region, department
// or salesman; what a test varies comes in through sales. The people and product rows are read
// through the current backend.
Conditions TestSaleAnalyseNet::conditions(const SalesFilter& sales)
{
    FilterValues f;
    f.region = f.country = f.province = f.city = f.department = f.salesman = allItem();
    // allItem() is the entry for no restriction, so none of these fields narrows the result.
    f.period = QStringLiteral("自定义");
    f.from = QDate(2024, 1, 1);
    f.to = QDate(2024, 12, 31);
    f.dbKind = backend().dbKind;
    return buildSalesConditions(f, analysis().people(), sales,
                                SalesAnalyseData::productRows(analysis()));
}

// Joins the two sources of a query's input: the conditions give the fields and slot values, the
// GroupQuery its name and its own parameters. Pages without grouping pass empty parameter lists.
void TestSaleAnalyseNet::run(DataSet& result, const GroupQuery& query, const Conditions& c)
{
    analysis().runAnalysis(result, query.queryName, c.fields(), c.slotValues(), query.paramNames,
                           query.paramValues);
}

// Also serves orderViewLines_data() and receivablesAndPayables_data(), which need nothing but the
// choice of backend.
void TestSaleAnalyseNet::orderPages_data()
{
    addBackendColumn();
    QTest::newRow("sqlite") << true;
    QTest::newRow("pg") << false;
}

void TestSaleAnalyseNet::orderPages()
{
    SalesFilter sales;
    sales.productType = sales.maker = sales.personInCharge = allItem();
    DataSet lines;
    run(lines, {QStringLiteral("qel_QuerySale_OrderMaster"), {}, {}}, conditions(sales));
    // Zhou's order is out of sight, O5 and O6 out of the period. (Names of one order sort
    // by the database's collation; compared sorted.)
    QCOMPARE(sorted(rows(lines, {"Sale_Order_ID", "Product_Name", "Sale_Order_Detail_Money",
                                 "Sale_Order_Agio", "User_Sale_Man_Name"})),
             sorted({"O1|螺母|200.00|90|Wang", "O1|螺栓|100.00|90|Wang", "O2|垫片|100.00|100|Wang",
                     "O3|螺栓|500.00|100|O'Li"}));

    // 甲 has three lines but a TotalValue of 2, as O1's two lines count as one order: 400 in all,
    // 200 on average. Its RatioSales of 10.00 is the ten days from 01-07 to 01-17; 乙 with a single
    // order gets 0.00.
    DataSet summary;
    run(summary, {QStringLiteral("qel_QuerySale_SalesTotal"), {}, {}}, conditions(sales));
    QCOMPARE(rows(summary, {"Cust_Name", "TotalValue", "SumMoney", "Ratio", "FirstTime", "LastTime",
                            "RatioSales"}),
             (QStringList{"乙|1|500.00|500.00|2024-03-05|2024-03-05|0.00",
                          "甲|2|400.00|200.00|2024-01-07|2024-01-17|10.00"}));

    // The apostrophe in the name checks that the value reaches both databases intact.
    sales.maker = QStringLiteral("O'Li");
    run(lines, {QStringLiteral("qel_QuerySale_OrderMaster"), {}, {}}, conditions(sales));
    QCOMPARE(rows(lines, {"Sale_Order_ID"}), QStringList{"O3"});
    // The same filter object is used again, so the maker is reset before the next condition is
    // tried.
    sales.maker = allItem();
    // The person in charge is a different field from the salesman: O3 comes back for Wang although
    // O'Li sold it.
    sales.personInCharge = QStringLiteral("Wang");
    sales.product = QStringLiteral("螺栓");
    run(lines, {QStringLiteral("qel_QuerySale_OrderMaster"), {}, {}}, conditions(sales));
    QCOMPARE(rows(lines, {"Sale_Order_ID", "Product_Name"}), (QStringList{"O1|螺栓", "O3|螺栓"}));

    DataSet contracts;
    // The page decides which conditions are built. 螺栓 and Wang are still set from the step before,
    // and yet both contracts come back.
    sales.page = kContractDetailPage;
    run(contracts, {QStringLiteral("pmx_QueryContractDetail"), {}, {}}, conditions(sales));
    QCOMPARE(rows(contracts, {"Cust_Contract_ID", "Cust_Name", "Cust_Contract_Type_Name",
                              "User_Sale_Man_Name"}),
             (QStringList{"K1|甲|销售合同|Wang", "K2|乙|服务合同|O'Li"}));
}

// Rankings are expected by falling amount, trends by time. Percentages are shares of what the
// filter lets through: 900 for the orders, 4000 for the contracts, less once a product is given.
void TestSaleAnalyseNet::groupedPages_data()
{
    QTest::addColumn<bool>("sqlite");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QStringList>("expected"); // SelectName|amount|percent

    const ClassItem rate{QStringLiteral("等级"), QStringLiteral("Base_Cust_Rate"), true};
    for (bool sqlite : {true, false}) {
        const char* kind = sqlite ? "sqlite" : "pg";
        // Starts a row named after the backend with its first column already filled; the caller
        // streams the other four.
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", kind, name) << sqlite;
        };
        row("class") << int(kSalesClassPage) << 0 << QString()
                     << QStringList{"B级|500.00|55.56", "A级|400.00|44.44"};
        // The share is of this product's sales, not of all: 500 of 600 is 83.33 and 100 of 600 is
        // 16.67.
        row("class, one product") << int(kSalesClassPage) << 0 << QStringLiteral("螺栓")
                                  << QStringList{"B级|500.00|83.33", "A级|100.00|16.67"};
        row("customers") << int(kSalesRankingPage) << int(kRankCustomers) << QString()
                         << QStringList{"乙|500.00|55.56", "甲|400.00|44.44"};
        row("customers, one product") << int(kSalesRankingPage) << int(kRankCustomers)
                                      << QStringLiteral("垫片") << QStringList{"甲|100.00|100.00"};
        row("departments, one product")
            << int(kSalesRankingPage) << int(kRankDepartments) << QStringLiteral("螺母")
            << QStringList{"销售部|200.00|100.00"};
        row("people") << int(kSalesRankingPage) << int(kRankPeople) << QString()
                      << QStringList{"O'Li|500.00|55.56", "Wang|400.00|44.44"};
        // 螺栓 is sold in O1 for 100 and in O3 for 500, so 600 of 900 gives 66.67.
        row("products") << int(kSalesRankingPage) << int(kRankProducts) << QString()
                        << QStringList{"螺栓|600.00|66.67", "螺母|200.00|22.22",
                                       "垫片|100.00|11.11"};
        // Weeks start on Sunday: O1 of 2024-01-07, a Sunday, falls in week 02, while ISO numbering
        // would put it in week 01. Both databases have to agree on this. O2 of 01-17 is in week 03
        // and O3 of 03-05 in week 10.
        row("weeks") << int(kSalesTrendPage) << int(kTrendWeek) << QString()
                     << QStringList{"2024年，第02周|300.00|33.33", "2024年，第03周|100.00|11.11",
                                    "2024年，第10周|500.00|55.56"};
        // January joins O1 and O2, 300 + 100 = 400. Months are written with two digits, quarters
        // with one.
        row("months") << int(kSalesTrendPage) << int(kTrendMonth) << QString()
                      << QStringList{"2024年，第01月份|400.00|44.44",
                                     "2024年，第03月份|500.00|55.56"};
        row("quarters") << int(kSalesTrendPage) << int(kTrendQuarter) << QString()
                        << QStringList{"2024年，第1季度|900.00|100.00"};
        row("years") << int(kSalesTrendPage) << int(kTrendYear) << QString()
                     << QStringList{"2024年|900.00|100.00"};
        row("contract types") << int(kContractClassPage) << 0 << QString()
                              << QStringList{"服务合同|3000.00|75.00", "销售合同|1000.00|25.00"};
        // Here choice is an index into the classification items, 1 being the second. Both
        // contracts share the value X, so they form one group of 1000 + 3000.
        row("contract custom choice")
            << int(kContractClassPage) << 1 << QString() << QStringList{"X|4000.00|100.00"};
        row("contracts by customer") << int(kContractTopPage) << int(kRankCustomers) << QString()
                                     << QStringList{"乙|3000.00|75.00", "甲|1000.00|25.00"};
        row("contracts by department") << int(kContractTopPage) << int(kRankDepartments)
                                       << QString() << QStringList{"销售部|4000.00|100.00"};
        row("contracts by person") << int(kContractTopPage) << int(kRankPeople) << QString()
                                   << QStringList{"O'Li|3000.00|75.00", "Wang|1000.00|25.00"};
        row("contract weeks") << int(kContractTrendPage) << int(kTrendWeek) << QString()
                              << QStringList{"2024年，第02周|1000.00|25.00",
                                             "2024年，第10周|3000.00|75.00"};
        row("contract months") << int(kContractTrendPage) << int(kTrendMonth) << QString()
                               << QStringList{"2024年，第01月份|1000.00|25.00",
                                              "2024年，第03月份|3000.00|75.00"};
        row("contract quarters") << int(kContractTrendPage) << int(kTrendQuarter) << QString()
                                 << QStringList{"2024年，第1季度|4000.00|100.00"};
        row("contract years") << int(kContractTrendPage) << int(kTrendYear) << QString()
                              << QStringList{"2024年|4000.00|100.00"};
    }
}

// Builds the query for the page the way its kind needs and compares rows in the order delivered.
// The meaning of choice depends on the page: a ranking, a time unit or a classification index.
void TestSaleAnalyseNet::groupedPages()
{
    QFETCH(int, page);
    QFETCH(int, choice);
    QFETCH(QString, product);
    QFETCH(QStringList, expected);
    const int dbKind = backend().dbKind;
    SalesFilter sales;
    sales.page = page;
    sales.ranking = choice;
    sales.productType = sales.maker = sales.personInCharge = allItem();
    sales.product = product;
    GroupQuery query;
    // The order queries name their amount and share columns differently from the contract queries,
    // so the contract cases replace this list.
    QStringList fields = {"SelectName", "SumMoney", "PercentSales"};
    switch (page) {
    case kSalesClassPage:
        // The lambda stands in for the caption lookup and returns its text unchanged; only the
        // first item is used, whatever choice holds.
        query = salesClassQuery(salesClassItems([](const QString& t) { return t; }).at(0), product);
        break;
    case kSalesRankingPage:
        query = salesRankingQuery(choice, product);
        break;
    case kSalesTrendPage:
        query = salesTrendQuery(choice, dbKind);
        break;
    case kContractClassPage:
        query =
            contractClassQuery(contractClassItems([](const QString& t) { return t; }).at(choice));
        fields = {"SelectName", "ContractSum", "radio"};
        break;
    case kContractTopPage:
        query = contractTopQuery(choice);
        fields = {"SelectName", "ContractSum", "radio"};
        break;
    // Takes the contract trend, the one page in the data without a case of its own.
    default:
        query = contractTrendQuery(choice, dbKind);
        fields = {"SelectName", "ContractSum", "radio"};
        break;
    }
    DataSet result;
    run(result, query, conditions(sales));
    QCOMPARE(rows(result, fields), expected);
}

void TestSaleAnalyseNet::productTypeConditions_data()
{
    QTest::addColumn<bool>("sqlite");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("expected");
    for (bool sqlite : {true, false}) {
        const char* kind = sqlite ? "sqlite" : "pg";
        QTest::addRow("%s: type B", kind)
            << sqlite << QStringLiteral("B") << QStringList{"O2|垫片"};
        // A type without products must give no rows. If its empty product list simply dropped the
        // condition, every order line would come back.
        QTest::addRow("%s: type without products", kind)
            << sqlite << QStringLiteral("C") << QStringList{};
    }
}

// The type is turned into a condition with the help of the product rows that conditions() passes
// along; 垫片 is the only product of type B that was sold, in O2.
void TestSaleAnalyseNet::productTypeConditions()
{
    QFETCH(QString, type);
    QFETCH(QStringList, expected);
    SalesFilter sales;
    sales.maker = sales.personInCharge = allItem();
    sales.productType = type;
    DataSet lines;
    run(lines, {QStringLiteral("qel_QuerySale_OrderMaster"), {}, {}}, conditions(sales));
    QCOMPARE(rows(lines, {"Sale_Order_ID", "Product_Name"}), expected);
}

void TestSaleAnalyseNet::orderViewLines_data()
{
    orderPages_data();
}

void TestSaleAnalyseNet::orderViewLines()
{
    DataSet* lines = SalesAnalyseData::loadOrderLines(analysis(), QStringLiteral("O1"));
    QCOMPARE(sorted(rows(*lines, {"Sale_Order_ID", "Product_Name", "Product_Unit",
                                  "Sale_Order_Detail_Num", "Sale_Order_Detail_Money"})),
             sorted({"O1|螺栓|个|10.00|100.00", "O1|螺母|个|20.00|200.00"}));
    // The order exists in the seed, but this caller may not see it, so asking for it by id gives
    // an empty result and no error.
    lines = SalesAnalyseData::loadOrderLines(analysis(), QStringLiteral("O4")); // Zhou's
    QVERIFY(lines->isEmpty());
}

void TestSaleAnalyseNet::receivablesAndPayables_data()
{
    orderPages_data();
}

void TestSaleAnalyseNet::receivablesAndPayables()
{
    TDM_ClientForm& client = *backend().client;
    DataSet result;
    // The first argument picks the side: false for money owed on sales, true for money owed on
    // purchases. Group and user are those of the logged-in client.
    GroupQuery q = moneyQuery(false, client.RightModuleID(), client.CurrentUserID);
    // Without conditions the period is open, so O5 and O6 appear here although the order pages for
    // 2024 leave them out. The balance is the sum less the money received, as in 300 - 100 = 200
    // for O1.
    run(result, q, Conditions());
    // O2 is paid up, O4 is Zhou's.
    QCOMPARE(rows(result, {"Sale_Order_ID", "sale_order_sum_money1", "sale_gathering_money1",
                           "sale_gathering_balance1", "User_Sale_Man_Name"}),
             (QStringList{"O5|50.00|0.00|50.00|Wang", "O1|300.00|100.00|200.00|Wang",
                          "O3|500.00|0.00|500.00|O'Li", "O6|70.00|0.00|70.00|系统管理员"}));

    MoneyFilter f;
    f.from = QDate(2024, 1, 1);
    f.to = QDate(2024, 3, 5); // the to-date itself included
    f.customer = QStringLiteral("甲");
    // These runs bypass run() because the money query has a fixed number of condition slots, and
    // the values are padded up to it.
    Conditions c = buildMoneyConditions(f, analysis().people());
    analysis().runAnalysis(result, q.queryName, c.fields(), paddedValues(c, kMoneyConditionSlots),
                           q.paramNames, q.paramValues);
    QCOMPARE(rows(result, {"Sale_Order_ID"}), QStringList{"O1"});
    // Without the customer O3 joins in. It is dated 2024-03-05, exactly the to-date, so an
    // exclusive bound would lose it.
    f.customer.clear();
    c = buildMoneyConditions(f, analysis().people());
    analysis().runAnalysis(result, q.queryName, c.fields(), paddedValues(c, kMoneyConditionSlots),
                           q.paramNames, q.paramValues);
    QCOMPARE(rows(result, {"Sale_Order_ID"}), (QStringList{"O1", "O3"}));

    // The purchase side has the single order S1 with 800 - 300 = 500 still open.
    q = moneyQuery(true, client.RightModuleID(), client.CurrentUserID);
    run(result, q, Conditions());
    QCOMPARE(rows(result, {"Stock_Order_ID", "stock_order_sum_money1", "stock_gathering_money1",
                           "stock_gathering_balance1"}),
             QStringList{"S1|800.00|300.00|500.00"});

    // Another group and user asked for: the session decides, nothing comes back.
    q = moneyQuery(false, QStringLiteral("other-group"), QStringLiteral("U3"));
    run(result, q, Conditions());
    QVERIFY(result.isEmpty());
}

// Each row gives one raw parameter a text of the wrong shape: a subselect as label, a product
// condition with an OR appended, a column foreign to the query, and a group id with a condition
// behind it.
void TestSaleAnalyseNet::forgedValuesAreRefused_data()
{
    QTest::addColumn<bool>("sqlite");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("param");
    QTest::addColumn<QString>("value");
    for (bool sqlite : {true, false}) {
        const char* kind = sqlite ? "sqlite" : "pg";
        QTest::addRow("%s: label", kind)
            << sqlite << QStringLiteral("qel_QuerySale_SalesDirectionWeek")
            << QStringLiteral("&SelectName")
            << QStringLiteral("(select max(Node_Password) from Node_Info)");
        QTest::addRow("%s: product", kind)
            << sqlite << QStringLiteral("qel_QuerySale_SalesCustomersTop")
            << QStringLiteral("&Product_Name")
            << QStringLiteral(" and Sale_Order_Detail.Product_Name='x' or 1=1 --'");
        QTest::addRow("%s: column", kind)
            << sqlite << QStringLiteral("pmx_QueryContractTop") << QStringLiteral("&SelectName")
            << QStringLiteral("Right_UserRight.Right_UserRight_PassWord");
        QTest::addRow("%s: user", kind)
            << sqlite << QStringLiteral("pmx_QuerySaleMoney") << QStringLiteral("&right_module_id")
            << QStringLiteral("'1' or 1=1");
    }
}

// Calls the client directly with hand-made parameters, as the query builders used by the other
// tests would not produce such values.
void TestSaleAnalyseNet::forgedValuesAreRefused()
{
    QFETCH(QString, query);
    QFETCH(QString, param);
    QFETCH(QString, value);
    TDM_ClientForm& client = *backend().client;
    QString names = param;
    QVariantList values{value};
    // This query takes two raw parameters. The second gets a plain quoted value, so a refusal is
    // down to the first; names are separated by commas and values follow in the same order.
    if (query == QLatin1String("pmx_QuerySaleMoney")) {
        names += QStringLiteral(",&user_sale_man_id");
        values << QStringLiteral("'1'");
    }
    DataSet result;
    bool refused = false;
    // A refusal arrives as an exception. The data set is checked as well, since it must not have
    // been opened along the way.
    try {
        client.OpenNamedQueryEx(result, query, QString(), {}, names, values);
    } catch (const std::exception&) {
        refused = true;
    }
    QVERIFY(refused);
    QVERIFY(!result.isActive());
}

KESTREL_CLIENT_TEST_MAIN(TestSaleAnalyseNet)
#include "tst_SaleAnalyseNetPg.moc"
