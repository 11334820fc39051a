// pmx_GoodsSales_Order with 50,000 sales orders through the application server on
// PostgreSQL into the sales list window's own data set and its sums view, against the same
// select fetched in process with QPSQL (target: at most three times the in-process time).
// Server and client run in this process on loopback; run inside a throw-away cluster
// (pg-throwaway.sh).
#include "../../../tests/client/core/BaseDataFixture.h"
#include "../../../tests/client/core/NetClientFixture.h"
#include "../../../tests/server/LoopbackServer.h"
#include "../../../tests/server/PgAppDatabase.h"

#include <AccountPassword.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <KestrelApplication.h>
#include <LQDBGrid.h>
#include <OrderStore.h>
#include <PgDatabaseSetup.h>
#include <SumGridView.h>
#include <TestPgCluster.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

constexpr int kOrders = 50000;
// The placeholders take the user's id first, then the rights group's id. The inner select keeps
// the user's own orders and those of sellers listed for the group; it is named Sale_Order, so the
// outer select reads the filtered rows under the table's name. The left joins keep an order even
// when its customer or seller row is absent.
const char* const kSelect =
    "select Sale_Order.*, Customers.Cust_Name, User_Sale_Man.User_Sale_Man_Name as "
    "User_Sale_Man_Name1 from (select * from Sale_Order where User_Sale_Man_ID = ? or "
    "User_Sale_Man_ID in (select User_Sale_Man_ID from Right_QueryRight where Right_Module_ID "
    "= ?)) Sale_Order left join Customers on Customers.Cust_ID = Sale_Order.Cust_ID left join "
    "Base_Cust_Region on Base_Cust_Region.Base_Cust_Region_ID = Customers.Base_Cust_Region_ID "
    "left join Base_Cust_Area on Base_Cust_Area.Base_Cust_Area_ID = Customers.Base_Cust_Area_ID "
    "left join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID = Sale_Order.User_Sale_Man_ID "
    "order by Sale_Order.Sale_Order_Date";

// Owns what one run needs and must be torn down explicitly, since the database and role live in
// the cluster and outlast this object.
struct Bed
{
    QTemporaryDir dir;
    QString database;
    QString role;
    // The user and group ids are kept after setUp() because the in-process select binds them,
    // while the client carries the same two for the server route.
    QString admin;
    QString group;
    LoopbackServer server;
    std::unique_ptr<TDM_ClientForm> client;

    QSqlDatabase db() { return QSqlDatabase::database("orders_bench"); }

    bool setUp()
    {
        // One random suffix names both the database and its role, so they can be matched and do
        // not collide with another run's.
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
        const PgDatabaseSetup::Options o =
            pgapp::setupOptions("kestrel_ordersbench_" + suffix,
                                "kestrel_ordersbench_app_" + suffix, QStringLiteral("role-pw"));
        QString error;
        if (!PgDatabaseSetup().run(o, &error))
            return false;
        // Recorded once the setup has succeeded; from here on tearDown() drops the database and
        // role, even if a later step fails.
        database = o.database;
        role = o.role;
        TestPgCluster::addConnection("orders_bench", database);
        QSqlDatabase d = db();
        d.setUserName(role);
        d.setPassword(o.rolePassword);
        // The checks run left to right: the connection must be open before the id can be looked
        // up, and the id is needed to set the password.
        if (!d.open() || !AccountPassword::userIdByName(d, "系统管理员", &admin, &error) ||
            !AccountPassword::set(d, admin, "admin-pw", &error))
            return false;
        QSqlQuery q(d);
        // The group is taken from the first row found for the user. No row counts as a failed
        // setup, because both routes need a group id.
        if (!q.exec("select Right_Module_ID from Right_UserRight where User_Sale_Man_ID = '" +
                    admin + "'") ||
            !q.next())
            return false;
        group = q.value(0).toString();
        // Customers are K1 to K500 and g % 500 + 1 stays in that range, giving each 100 orders: g
        // = 499 goes to K500, g = 500 to K1. Order g = 1000 is XS001000 with money 1500, fee 500
        // and profit 1000. Dates run from 2024-01-01 to 2024-12-30. All orders belong to the user,
        // so the select's first condition admits all 50,000. The modulo signs are followed by a
        // space, so arg() does not take them for place markers.
        if (!q.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) "
                                   "select 'K' || g, '客户' || g, '%1' from generate_series(1, "
                                   "500) g")
                        .arg(admin)) ||
            !q.exec(QStringLiteral(
                        "insert into Sale_Order (Sale_Order_ID, Cust_ID, User_Sale_Man_ID, "
                        "Sale_Order_Date, Sale_Order_Sum_Money, Sale_Order_Sum_fee, "
                        "Sale_Order_Sum_profit, Sale_Order_Agio, Sale_Order_MadeMan, "
                        "User_Sale_Man_Name, Sale_Order_Memo) select 'XS' || lpad(g::text, 6, "
                        "'0'), 'K' || (g % 500 + 1), '%1', to_char(date '2024-01-01' + (g % "
                        "365), 'YYYY-MM-DD'), g * 1.5, g * 0.5, g, 100, '系统管理员', "
                        "'系统管理员', '常规订单' from generate_series(1, %2) g")
                        .arg(admin)
                        .arg(kOrders)))
            return false;
        server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), database, role, "role-pw");
        if (!basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                        &server.context.catalogue, &error) ||
            !server.start(dir.path(), &error))
            return false;
        client = netclient::connectedClient(server.port());
        if (!client)
            return false;
        // The identity, including the rights group, is complete before the login is sent.
        client->CurrentUserName = "系统管理员";
        client->CurrentUserID = admin;
        client->CurrentRightGroupID = group;
        client->ServerLogin("admin-pw");
        return true;
    }

    void tearDown()
    {
        // The sessions of client, server and this process end before the drop, which PostgreSQL
        // would otherwise refuse.
        client.reset();
        server.stop();
        QSqlDatabase::database("orders_bench", false).close();
        QSqlDatabase::removeDatabase("orders_bench");
        if (!database.isEmpty())
            pgapp::dropDatabaseAndRole(database, role);
    }
};

Bed* bed = nullptr;

void BM_OrdersThroughServerIntoList(benchmark::State& state)
{
    // Store, list, grid and view are built once, outside the timing. The list is declared before
    // the grid and view that use it, so it is destroyed after them.
    OrderStore store(*bed->client, OrderKind::sales());
    kestrel::DataSet list;
    TLQDBGrid grid;
    // The order matters: the sum columns below are given by position, and 2, 3 and 4 are money,
    // profit and fee here.
    grid.setColumns({{"Sale_Order_ID", "单据编号", 100},
                     {"Sale_Order_Date", "开单日期", 85},
                     {"Sale_Order_Sum_Money", "金额合计", 90},
                     {"Sale_Order_Sum_profit", "毛利合计", 90},
                     {"Sale_Order_Sum_fee", "支出合计", 90},
                     {"Cust_Name", "客户名称", 160}});
    grid.setDataSet(&list);
    TSumGridView view;
    for (auto _ : state) {
        // Each iteration opens the list, binds the view again and sets its sum columns, so the
        // time covers the path from query to footer.
        store.OpenSalesList(list, {});
        view.bindTo(&grid);
        view.setSumColumns({2, 3, 4});
        // Asking for the money footer puts the sum's text into the measured work; its value is not
        // checked, only the row count is.
        benchmark::DoNotOptimize(view.footerText(2));
        if (list.recordCount() != kOrders)
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_OrdersThroughServerIntoList)->Unit(benchmark::kMillisecond);

void BM_OrdersInProcess(benchmark::State& state)
{
    for (auto _ : state) {
        QSqlQuery q(bed->db());
        q.setForwardOnly(true);
        // Preparing inside the loop charges each iteration for it, along with the execution and
        // the fetch.
        q.prepare(kSelect);
        // Bound by position: the user for the first placeholder, the group for the second.
        q.addBindValue(bed->admin);
        q.addBindValue(bed->group);
        q.exec();
        // The select uses Sale_Order.*, so the column count comes from the result and follows the
        // table if it gains columns.
        const int columns = q.record().count();
        int rows = 0;
        while (q.next()) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
        if (rows != kOrders)
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_OrdersInProcess)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KestrelApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Bed b;
    // A missing cluster and a failed setUp() end the same way; the teardown removes whatever was
    // created up to that point.
    if (!TestPgCluster::available() || !b.setUp()) {
        fprintf(stderr, "no PostgreSQL to run against (run inside pg-throwaway.sh)\n");
        b.tearDown();
        return 1;
    }
    bed = &b;
    benchmark::RunSpecifiedBenchmarks();
    // Cleared before the teardown, so the global does not point at a bed whose server and database
    // are gone.
    bed = nullptr;
    b.tearDown();
    return 0;
}
