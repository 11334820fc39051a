// pmx_Product with 20,000 products through the application server on PostgreSQL into the
// goods module's data set, against the same select fetched in process with QPSQL (target:
// at most twice the in-process time). Server and client run in this process on loopback;
// run inside a throw-away cluster (pg-throwaway.sh).
#include "../../../tests/client/core/BaseDataFixture.h"
#include "../../../tests/client/core/NetClientFixture.h"
#include "../../../tests/server/LoopbackServer.h"
#include "../../../tests/server/PgAppDatabase.h"

#include <AccountPassword.h>
#include <AreaModuleRegistry.h>
#include <DM_Client.h>
#include <DM_Goods.h>
#include <DataSet.h>
#include <KestrelApplication.h>
#include <PgDatabaseSetup.h>
#include <TestPgCluster.h>

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

// The number of rows seeded and also the row count both benchmarks check after a fetch.
constexpr int kProducts = 20000;
const char* const kSelect =
    "select Product.Product_ID, Product.Product_Type_ID, Product_Type.Product_Type_Name, "
    "Product.Product_Name, Product.Product_Unit, Product.Product_BatchID, "
    "Product.Product_BarCode, Product.Product_Storage, Product.Stock_Standard_Price, "
    "Product.Stock_Tiptop_Price, Product.Sale_Standard_Price, Product.Sale_Lowest_Price, "
    "Product.Product_Tiptop_Storage, Product.Product_Lowest_Storage, Product.Product_Memo "
    "from Product left join Product_Type on Product_Type.Product_Type_ID = "
    "Product.Product_Type_ID order by Product_Name";
// Must equal the number of columns in kSelect, because the in-process loop reads values by index
// up to it.
constexpr int kColumns = 15;

// Holds the database, the server and the client for one run. setUp() stops at the first step that
// fails, and tearDown() is called after that as well as after a full run.
struct Bed
{
    QTemporaryDir dir;
    // Stays empty until the database setup has succeeded; tearDown() takes that as the sign that
    // there is nothing to drop.
    QString database;
    QString role;
    LoopbackServer server;
    std::unique_ptr<TDM_ClientForm> client;

    // Looks the connection up by name on each call. Keeping a handle as a member would leave the
    // connection in use when tearDown() removes it.
    QSqlDatabase db() { return QSqlDatabase::database("goods_bench"); }

    bool setUp()
    {
        // Ten hex digits of a random UUID, shared by the database and role names, keep runs in one
        // cluster apart.
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
        const PgDatabaseSetup::Options o =
            pgapp::setupOptions("kestrel_goodsbench_" + suffix, "kestrel_goodsbench_app_" + suffix,
                                QStringLiteral("role-pw"));
        QString error;
        if (!PgDatabaseSetup().run(o, &error))
            return false;
        database = o.database;
        role = o.role;
        TestPgCluster::addConnection("goods_bench", database);
        QSqlDatabase d = db();
        // The role's credentials go in before open(), so the seeding and the in-process select run
        // as the application role, the same one the server is given.
        d.setUserName(role);
        d.setPassword(o.rolePassword);
        QString admin;
        if (!d.open() || !AccountPassword::userIdByName(d, "系统管理员", &admin, &error) ||
            !AccountPassword::set(d, admin, "admin-pw", &error))
            return false;
        QSqlQuery q(d);
        // All products share type T1, so the join finds a type name for each row. arg() fills in
        // %1 first, then the doubled percent sign becomes a single one, the SQL modulo: g = 250
        // gives P250 with storage 50.
        if (!q.exec("insert into Product_Type values ('T1', '-1', '五金', null)") ||
            !q.exec(QStringLiteral("insert into Product (Product_ID, Product_Type_ID, "
                                   "Product_Name, Product_Unit, Product_Storage, "
                                   "Sale_Standard_Price, Product_Memo) select 'P' || g, 'T1', "
                                   "'螺栓规格' || g || '号', '个', g %% 100, 1.5, '常用备件' "
                                   "from generate_series(1, %1) g")
                        .arg(kProducts)
                        .replace("%%", "%")))
            return false;
        server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), database, role, "role-pw");
        // The catalogue is loaded into the server's context before the start, and the client below
        // needs the port of a started server.
        if (!basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                        &server.context.catalogue, &error) ||
            !server.start(dir.path(), &error))
            return false;
        client = netclient::connectedClient(server.port());
        if (!client)
            return false;
        // The login uses the password stored for this user above, so name and id are set before
        // it.
        client->CurrentUserName = "系统管理员";
        client->CurrentUserID = admin;
        client->ServerLogin("admin-pw");
        return true;
    }

    // Client and server go first, because PostgreSQL refuses to drop a database that still has
    // sessions. For the same reason our own connection is closed before the drop.
    void tearDown()
    {
        client.reset();
        server.stop();
        // Passing false fetches the connection without opening it again if it is closed.
        QSqlDatabase::database("goods_bench", false).close();
        QSqlDatabase::removeDatabase("goods_bench");
        if (!database.isEmpty())
            pgapp::dropDatabaseAndRole(database, role);
    }
};

Bed* bed = nullptr;

void BM_ProductsThroughServerIntoGoods(benchmark::State& state)
{
    auto* goods = bed->client->findAreaModule<TDM_GoodsForm>("DM_GoodsForm");
    kestrel::DataSet* products = goods->products();
    for (auto _ : state) {
        // Closing first makes each iteration fetch and store the full set again; the close is part
        // of the measured time.
        products->close();
        bed->client->OpenNamedQuery(*products, "pmx_Product");
        if (products->recordCount() != kProducts)
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_ProductsThroughServerIntoGoods)->Unit(benchmark::kMillisecond);

void BM_ProductsInProcess(benchmark::State& state)
{
    for (auto _ : state) {
        // The query lives for one iteration, so its result is released before the next select and
        // none is left at teardown.
        QSqlQuery q(bed->db());
        // Forward-only tells the driver that rows are read once in order, so it need not keep them
        // for moving back.
        q.setForwardOnly(true);
        q.exec(kSelect);
        int rows = 0;
        while (q.next()) {
            // Each value is converted to a QVariant and handed to DoNotOptimize, so the compiler
            // cannot drop the reads.
            for (int c = 0; c < kColumns; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
        if (rows != kProducts)
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_ProductsInProcess)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KestrelApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    AreaModuleRegistry::registerModule<TDM_GoodsForm>(QStringLiteral("DM_GoodsForm"));
    Bed b;
    // setUp() is not tried when no cluster is available. The teardown still runs on failure,
    // because setUp() may have created the database before a later step failed.
    if (!TestPgCluster::available() || !b.setUp()) {
        fprintf(stderr, "no PostgreSQL to run against (run inside pg-throwaway.sh)\n");
        b.tearDown();
        return 1;
    }
    bed = &b;
    benchmark::RunSpecifiedBenchmarks();
    bed = nullptr;
    b.tearDown();
    return 0;
}
