// 5,000 rows of an .xls workbook, each a customer with its contact, imported with the
// duplicate check by name: through the application server on PostgreSQL over loopback,
// against the same checks and inserts made by the client's own data layer on the same
// database (target: at most 1.3 times). Run inside a throw-away cluster (pg-throwaway.sh);
// the workbook is made by LibreOffice from CSV.
#include "../../../tests/client/core/BaseDataFixture.h"
#include "../../../tests/client/core/NetClientFixture.h"
#include "../../../tests/server/LoopbackServer.h"
#include "../../../tests/server/PgAppDatabase.h"

#include <AccountPassword.h>
#include <CustomerImport.h>
#include <DM_Client.h>
#include <ImportSource.h>
#include <KestrelApplication.h>
#include <LocalDataService.h>
#include <PgDatabaseSetup.h>
#include <PgSession.h>
#include <QueryCatalogue.h>
#include <TestPgCluster.h>

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

// Times one customer import twice on the same PostgreSQL database, once by a client logged in to a
// loopback server and once by a client whose data service works on the database directly.
// Bed::setUp creates the database, starts the server, prepares both clients and has the workbook
// converted. Both benchmarks go through runImport, which empties the customer tables first and
// differs only in the client it is given. They reach the bed through the global pointer that main
// sets after a successful setup, and tearDown then drops the database and role.
constexpr int kRows = 5000;

struct Bed
{
    // Declared first and so destroyed last: the CSV, the workbook and the server's directory live
    // in it.
    QTemporaryDir dir;
    // Stays empty until the database has been created; tearDown takes that as the sign that there
    // is nothing to drop.
    QString database;
    QString role;
    LoopbackServer server;
    std::unique_ptr<TDM_ClientForm> networked;
    std::unique_ptr<TDM_ClientForm> direct;
    std::unique_ptr<ImportSource> source;
    QString table;

    QSqlDatabase db() { return QSqlDatabase::database("import_bench"); }

    // Writes the CSV and has LibreOffice turn it into an .xls, then opens that as the import
    // source. Row 1 reads 客户1,020-1,联系人1, so names are unique and the duplicate check finds no
    // match within the file.
    bool makeWorkbook(const QStringList& header)
    {
        const QString csv = dir.filePath("customers.csv");
        QFile file(csv);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        QStringList lines{header.join(',')};
        for (int i = 1; i <= kRows; ++i)
            lines << QStringLiteral("客户%1,020-%1,联系人%1").arg(i);
        file.write((lines.join('\n') + '\n').toUtf8());
        file.close();
        QProcess office;
        // LibreOffice gets a profile inside the temporary directory, so a running instance or the
        // user's own settings do not interfere.
        office.start("soffice", {"--headless", "-env:UserInstallation=file://" + dir.filePath("lo"),
                                 "--infilter=CSV:44,34,76,1", "--convert-to", "xls", "--outdir",
                                 dir.path(), csv});
        // Waits up to five minutes; false also covers a program that could not be started.
        if (!office.waitForFinished(300000))
            return false;
        LoadDataRules::SourceInput in;
        in.kind = LoadDataRules::Excel;
        in.file = dir.filePath("customers.xls");
        QString error;
        source = ImportSource::open(in, &error);
        // The first table of the workbook is used. A source that failed to open leaves the name
        // empty, and the setup then fails.
        table = source ? source->tables().value(0) : QString();
        return source && !table.isEmpty();
    }

    bool setUp()
    {
        // Ten hex digits of a random UUID keep the database and role names apart from those of
        // other runs in the same cluster.
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
        const PgDatabaseSetup::Options o = pgapp::setupOptions(
            "kestrel_importbench_" + suffix, "kestrel_importbench_app_" + suffix, "role-pw");
        QString error;
        if (!PgDatabaseSetup().run(o, &error))
            return false;
        database = o.database;
        role = o.role;
        TestPgCluster::addConnection("import_bench", database);
        QSqlDatabase d = db();
        d.setUserName(role);
        d.setPassword(o.rolePassword);
        QString admin;
        // The administrator gets a known password straight in the database, because ServerLogin
        // below has to present the same one.
        if (!d.open() || !AccountPassword::userIdByName(d, "系统管理员", &admin, &error) ||
            !AccountPassword::set(d, admin, "admin-pw", &error))
            return false;
        server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), database, role, "role-pw");
        if (!basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                        &server.context.catalogue, &error) ||
            !server.start(dir.path(), &error))
            return false;
        networked = netclient::connectedClient(server.port());
        if (!networked)
            return false;
        // ServerLogin is handed only the password, so the user's name and ID have to be in place
        // before it.
        networked->CurrentUserName = "系统管理员";
        networked->CurrentUserID = admin;
        networked->ServerLogin("admin-pw");
        networked->LoadFieldCaptions();
        networked->LoadTableCaptions();

        // The client's own data layer on a connection of its own to the same database.
        TestPgCluster::addConnection("import_bench_direct", database);
        // Fetched without opening it, because the role and password are set first.
        QSqlDatabase directDb = QSqlDatabase::database("import_bench_direct", false);
        directDb.setUserName(role);
        directDb.setPassword(o.rolePassword);
        kestrel::QueryCatalogue queries(kestrel::QueryCatalogue::TextChoice::Query);
        if (!directDb.open() || !kestrel::PgSession::require(directDb, &error) ||
            !basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query, &queries,
                                        &error))
            return false;
        direct = std::make_unique<TDM_ClientForm>();
        direct->RunMode = RunModeLocal;
        direct->useDataService(std::make_unique<LocalDataService>(directDb, 1, queries));
        direct->LoadFieldCaptions();
        direct->LoadTableCaptions();
        direct->SetLoginState(admin, "系统管理员", "男", QString(), QString());
        for (TDM_ClientForm* client : {networked.get(), direct.get()})
            client->ClientType = 1;

        // The header row is taken from the importer's own targets, two customer fields and one
        // contact field. This comes after the captions have been loaded into the networked client.
        CustomerImport captions(*networked);
        return makeWorkbook({captions.customerTargets[0].caption,
                             captions.customerTargets[1].caption,
                             captions.contactTargets[0].caption});
    }

    void clearCustomers()
    {
        // Contacts go before customers, so none is left pointing at a customer already deleted.
        QSqlQuery q(db());
        q.exec("delete from Cust_Bond_Man");
        q.exec("delete from Customers");
    }

    // The clients go first, because the direct one works on a connection removed below and the
    // networked one talks to the server being stopped. The database is dropped last, since
    // PostgreSQL refuses to drop one that still has sessions.
    void tearDown()
    {
        source.reset();
        networked.reset();
        direct.reset();
        server.stop();
        for (const char* name : {"import_bench", "import_bench_direct"}) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        if (!database.isEmpty())
            pgapp::dropDatabaseAndRole(database, role);
    }
};

Bed* bed = nullptr;

void runImport(benchmark::State& state, TDM_ClientForm& client)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Customers left by an earlier import would be found as duplicates by name and not
        // imported, so the tables are emptied before each run, with the clock paused.
        bed->clearCustomers();
        CustomerImport import(client);
        import.mapColumns(bed->source->columns(bed->table));
        state.ResumeTiming();
        const CustomerImport::Result result =
            import.RunImport(*bed->source, bed->table, "系统管理员");
        // Only a complete import counts; otherwise the message tells duplicates from failures.
        if (result.imported != kRows) {
            const QString text = QStringLiteral("imported %1, duplicates %2, failed %3")
                                     .arg(result.imported)
                                     .arg(result.duplicates.size())
                                     .arg(result.failed.size());
            state.SkipWithError(text.toUtf8().constData());
        }
    }
}

void BM_ImportThroughServer(benchmark::State& state)
{
    runImport(state, *bed->networked);
}
BENCHMARK(BM_ImportThroughServer)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportDirect(benchmark::State& state)
{
    runImport(state, *bed->direct);
}
BENCHMARK(BM_ImportDirect)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object exists, since Qt picks its platform plugin while
    // constructing it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KestrelApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Bed b;
    // Without a cluster setUp is not entered at all. After a setup that stopped halfway, tearDown
    // still removes what was made.
    if (!TestPgCluster::available() || !b.setUp()) {
        fprintf(stderr, "no PostgreSQL or LibreOffice to run against (run inside "
                        "pg-throwaway.sh)\n");
        b.tearDown();
        return 1;
    }
    bed = &b;
    benchmark::RunSpecifiedBenchmarks();
    b.tearDown();
    return 0;
}
