// The customer window through the application server on PostgreSQL: opening it on 5,000
// customers and 100,000 rows below them, every set loaded over the connection. Run inside
// a throw-away cluster (PG* variables) and headless (QT_QPA_PLATFORM=offscreen).
#include "../../../tests/server/LoopbackServer.h"
#include "../../../tests/server/PgAppDatabase.h"
#include "BaseDataFixture.h"
#include "NetClientFixture.h"

#include <AccountPassword.h>
#include <CustManage.h>
#include <CustomersWindows.h>
#include <DM_CustManage.h>
#include <DataSet.h>
#include <KestrelApplication.h>
#include <PgDatabaseSetup.h>
#include <TestPgCluster.h>

#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

struct Bed
{
    QTemporaryDir dir;
    LoopbackServer server;
    std::unique_ptr<TDM_ClientForm> client;
    QString database;
    QString role;

    bool setUp()
    {
        if (!TestPgCluster::available())
            return false;
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
        const PgDatabaseSetup::Options o =
            pgapp::setupOptions("kestrel_custbench_" + suffix, "kestrel_custbench_app_" + suffix,
                                QStringLiteral("role-pw"));
        QString error;
        if (!PgDatabaseSetup().run(o, &error)) {
            qWarning() << error;
            return false;
        }
        database = o.database;
        role = o.role;
        TestPgCluster::addConnection("custbench", database);
        QSqlDatabase db = QSqlDatabase::database("custbench", false);
        db.setUserName(role);
        db.setPassword(o.rolePassword);
        QString admin;
        if (!db.open() ||
            !AccountPassword::userIdByName(db, QStringLiteral("系统管理员"), &admin, &error) ||
            !AccountPassword::set(db, admin, QStringLiteral("admin-pw"), &error))
            return false;
        const QString me = QStringLiteral("'%1'").arg(admin);
        const QStringList fill{
            QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_Phone, User_Sale_Man_ID, "
                           "Cust_LastTime) select 'C' || g, '客户' || g, '0571-' || g, %1, "
                           "'2026-12-01' from generate_series(0, 4999) g")
                .arg(me)};
        QStringList all = fill;
        for (const char* table : {"Cust_Keep", "Cust_Bond_Man", "Cust_Service", "Cust_ReVisit"})
            all << QStringLiteral("insert into %1 (%1_ID, Cust_ID, User_Sale_Man_ID) select "
                                  "'%1-' || g, 'C' || (g %% 5000), %2 from generate_series(0, 24999) g")
                       .arg(table, me)
                       .replace("%%", "%");
        for (const QString& sql : all) {
            if (!basedatafixture::exec(db, sql))
                return false;
        }
        // An installation in use has its planner statistics; a bulk load needs them at once.
        QSqlQuery analyze(db);
        if (!analyze.exec(QStringLiteral("analyze")))
            return false;
        server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), database, role,
                           QStringLiteral("role-pw"));
        if (!basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                        &server.context.catalogue, &error) ||
            !server.start(dir.path(), &error))
            return false;
        client = std::make_unique<TDM_ClientForm>();
        if (!netclient::connectTo(*client, server.port(), &error))
            return false;
        client->CurrentUserName = QStringLiteral("系统管理员");
        client->CurrentUserID = admin;
        client->ServerLogin(QStringLiteral("admin-pw"));
        client->SetLoginState(admin, QStringLiteral("系统管理员"), QStringLiteral("男"), QString(),
                              basedatafixture::value(db, "select Right_Module_ID from "
                                                         "Right_UserRight where User_Sale_Man_ID = ?",
                                                     {admin})
                                  .toString());
        return true;
    }

    void tearDown()
    {
        client.reset();
        server.stop();
        QSqlDatabase::database("custbench", false).close();
        QSqlDatabase::removeDatabase("custbench");
        if (!database.isEmpty())
            pgapp::dropDatabaseAndRole(database, role);
    }
};

Bed* g_bed = nullptr;

void BM_OpenWindowThroughServer(benchmark::State& state)
{
    auto* module = g_bed->client->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    for (auto _ : state) {
        state.PauseTiming();
        for (kestrel::DataSet* ds : module->dataSets())
            ds->close();
        state.ResumeTiming();
        TCustManageForm window(g_bed->client.get());
        benchmark::DoNotOptimize(window.Customers().recordCount());
    }
}
BENCHMARK(BM_OpenWindowThroughServer)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    RegisterCustomersWindows();
    Bed bed;
    if (!bed.setUp()) {
        std::fputs("no PostgreSQL cluster (run under tools/setup/pg-throwaway.sh)\n", stderr);
        bed.tearDown();
        return 1;
    }
    g_bed = &bed;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_bed = nullptr;
    bed.tearDown();
    return 0;
}
