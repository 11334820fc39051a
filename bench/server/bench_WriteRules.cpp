// UpdateDataTables of a 1,000-row update delta on PostgreSQL: with the schema's write rules
// and conditional statements (an ordinary user renaming his own customers: every statement
// matches the changed field's original value and the owner) against the same delta applied
// with no rules. Run inside a throw-away cluster (PG* variables).
#include "../../tests/server/PgAppDatabase.h"

#include <DataPacket.h>
#include <PasswordHash.h>
#include <SchemaInstaller.h>
#include <TDataModule2.h>
#include <TestPgCluster.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <benchmark/benchmark.h>

using namespace kestrel;

namespace {

// Used for both the seeded customers and the rows of each delta, so every modified row has a
// customer to match.
constexpr int kRows = 1000;

// A scratch database with one sales user who owns all the customers, and the context a module
// needs to reach it. Both benchmarks share one Bed, so the names one leaves behind are the names
// the other starts from.
struct Bed
{
    QString database;
    ServerContext context;
    // Set only at the end of setUp; it stays false when any step fails, and updateDelta then skips
    // instead of measuring.
    bool ready = false;

    QSqlDatabase db() { return QSqlDatabase::database(QStringLiteral("bench-rules")); }

    bool setUp()
    {
        database = TestPgCluster::createScratchDatabase(QStringLiteral("rulesbench"));
        if (database.isEmpty())
            return false;
        TestPgCluster::addConnection(QStringLiteral("bench-rules"), database);
        QSqlDatabase d = db();
        QString error;
        if (!d.open() || !SchemaInstaller().install(d, &error))
            return false;
        QSqlQuery q(d);
        const QString role = "kestrel_rb_" + QUuid::createUuid().toString(QUuid::Id128).left(8);
        // Customers c1 to c1000 get the names n0_1 to n0_1000 and the owner u-zs. That is
        // generation 0, where g_generation starts; another pattern here would give the first delta
        // original values that match no row.
        if (!q.exec("insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
                    "User_Sale_Man_IfDepartment_Mgr) values ('u-zs', '张三', 0)") ||
            !q.exec("insert into Right_Module (Right_Module_ID, Right_Module_Name) values "
                    "('g-sales', '销售')") ||
            !q.exec(QStringLiteral("insert into Right_UserRight (Right_UserRight_ID, "
                                   "User_Sale_Man_ID, Right_Module_ID, Right_UserRight_PassWord, "
                                   "Right_UserRight_IsForbid) values ('a-zs', 'u-zs', 'g-sales', "
                                   "'%1', 0)")
                        .arg(PasswordHash::make(QStringLiteral("pw")))) ||
            !q.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) "
                                   "select 'c' || g, 'n0_' || g, 'u-zs' from "
                                   "generate_series(1, %1) g")
                        .arg(kRows)) ||
            !pgapp::createRole(d, role, QStringLiteral("app-pw")))
            return false;
        // The benchmarked module connects as the new role, while the tables were made and filled
        // over the bench-rules connection.
        context.database.driver = QStringLiteral("QPSQL");
        context.database.host = TestPgCluster::host();
        context.database.port = TestPgCluster::port();
        context.database.database = database;
        context.database.user = role;
        context.database.password = QStringLiteral("app-pw");
        ready = true;
        return true;
    }

    // The connection is closed and removed before the drop, because PostgreSQL refuses to drop a
    // database that still has sessions. Passing false fetches the connection without reopening it.
    ~Bed()
    {
        QSqlDatabase::database(QStringLiteral("bench-rules"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("bench-rules"));
        if (!database.isEmpty())
            TestPgCluster::dropDatabase(database);
    }
};

// Made and dropped by main, inside the application's life.
std::unique_ptr<Bed> g_bed;

// Builds the Bed on first use. A failed setUp is not tried again: the Bed stays, with ready false,
// for later callers to check.
Bed& bed()
{
    if (!g_bed) {
        g_bed = std::make_unique<Bed>();
        g_bed->setUp();
    }
    return *g_bed;
}

// Renames every customer from generation g to generation g + 1.
QByteArray renameDelta(int generation)
{
    DataDelta delta({DataField("Cust_ID", FieldKind::Text, 50),
                     DataField("Cust_Name", FieldKind::Text, 200),
                     DataField("User_Sale_Man_ID", FieldKind::Text, 50)});
    // One entry per field, in the order of the fields above: only Cust_Name changes.
    const QList<FieldChange> changes{FieldChange::Unchanged, FieldChange::SetValue,
                                     FieldChange::Unchanged};
    for (int r = 1; r <= kRows; ++r) {
        const QString id = QStringLiteral("c%1").arg(r);
        // Original values first, then the new ones. With generation 0 and r 7, customer c7 goes
        // from n0_7 to n1_7.
        delta.addModified({id, QStringLiteral("n%1_%2").arg(generation).arg(r), "u-zs"}, changes,
                          {id, QStringLiteral("n%1_%2").arg(generation + 1).arg(r), "u-zs"});
    }
    return DataPacket::encodeDelta(delta);
}

// Kept outside the benchmark function because the library calls that function several times
// against the same table; restarting at 0 would send original names that are no longer there.
int g_generation = 0; // the names the table holds now

void updateDelta(benchmark::State& state, bool withRules)
{
    Bed& b = bed();
    if (!b.ready) {
        state.SkipWithError("no PostgreSQL cluster (run inside tools/setup/pg-throwaway.sh)");
        return;
    }
    // A copy, so dropping the rules below leaves the shared context as it was for the other
    // benchmark.
    ServerContext context = b.context;
    if (!withRules)
        context.writeRules.reset();
    TDataModule2 module(1, context);
    QString error;
    if (!module.openDatabase(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    module.login(QStringLiteral("张三"), QString(), QStringLiteral("u-zs"), QStringLiteral("pw"));
    for (auto _ : state) {
        // Building and encoding the delta is kept out of the measured time. It has to be built
        // anew each round, since its original names must be those the previous round wrote.
        state.PauseTiming();
        const QByteArray packet = renameDelta(g_generation);
        state.ResumeTiming();
        module.updateDataTables(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {packet});
        ++g_generation;
    }
    // Reports rows rather than deltas: 10 iterations count as 10,000 items.
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_UpdateDelta_NoRules(benchmark::State& state)
{
    updateDelta(state, false);
}
void BM_UpdateDelta_WriteRules(benchmark::State& state)
{
    updateDelta(state, true);
}

} // namespace

// Each repetition enters updateDelta again, with a new module and login, while the table and its
// generation carry on.
BENCHMARK(BM_UpdateDelta_NoRules)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_UpdateDelta_WriteRules)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroyed here because a static would otherwise outlive app, and the Bed's destructor still
    // needs Qt's SQL connections.
    g_bed.reset();
    return 0;
}
