// The customer window on a local SQLite database of 5,000 customers and 100,000 rows below
// them: opening the window (every set loaded), the next customer (all tabs re-filtered), a
// tree click, and the purge of a customer with 5,000 rows below it. Run headless
// (QT_QPA_PLATFORM=offscreen).
#include "RightsFixture.h"

#include <CustManage.h>
#include <CustomersWindows.h>
#include <DM_CustManage.h>
#include <DataSet.h>
#include <KestrelApplication.h>

#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

// Measures four actions of the customer window against one local database that main fills before
// the run. The benchmarks share that database and the client's customer module through g_local, so
// the sets one benchmark leaves open are still there for the next. The opening benchmark therefore
// closes them before each pass, and the purge creates its own customers instead of using up the
// filled ones.
constexpr int kCustomers = 5000;
constexpr int kRowsPerTable = 25000; // four tables: 100,000 rows below the customers
constexpr int kPurgeRows = 5000;

rightsfixture::LocalClient* g_local = nullptr;

// Logs a failed statement and reports it, so a broken insert shows up in the output instead of
// just making the data smaller.
bool run(QSqlQuery& q)
{
    if (!q.exec()) {
        qWarning() << q.lastError().text();
        return false;
    }
    return true;
}

void fill(QSqlDatabase db, const QString& me)
{
    // One transaction holds all 105,010 inserts (10 + 5,000 + 100,000); otherwise SQLite would
    // commit each of them separately, which takes far longer.
    db.transaction();
    QSqlQuery rate(db);
    for (int r = 0; r < 10; ++r)
        rate.exec(QStringLiteral("insert into Base_Cust_Rate (Base_Cust_Rate_ID, Base_Cust_Rate_Name) "
                                 "values ('R%1', '等级%1')")
                      .arg(r));
    QSqlQuery c(db);
    c.prepare("insert into Customers (Cust_ID, Cust_Name, Cust_Phone, User_Sale_Man_ID, "
              "Base_Cust_Rate_ID, Cust_LastTime) values (?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < kCustomers; ++i) {
        // Values bind by position and start again at the first placeholder after each exec, so
        // their order and number must match the column list.
        c.addBindValue(QStringLiteral("C%1").arg(i));
        c.addBindValue(QStringLiteral("客户%1").arg(i));
        c.addBindValue(QStringLiteral("0571-%1").arg(i));
        c.addBindValue(me);
        c.addBindValue(QStringLiteral("R%1").arg(i % 10));
        c.addBindValue(QStringLiteral("2026-12-01 10:%1").arg(i % 60, 2, 10, QChar('0')));
        run(c);
    }
    for (const char* table : {"Cust_Keep", "Cust_Bond_Man", "Cust_Service", "Cust_ReVisit"}) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into %1 (%1_ID, Cust_ID, User_Sale_Man_ID) values (?, ?, ?)")
                      .arg(table));
        for (int i = 0; i < kRowsPerTable; ++i) {
            q.addBindValue(QStringLiteral("%1-%2").arg(table).arg(i));
            // The remainder spreads the rows evenly, five per customer in each table: rows 7,
            // 5007, 10007, 15007 and 20007 all belong to C7.
            q.addBindValue(QStringLiteral("C%1").arg(i % kCustomers));
            q.addBindValue(me);
            run(q);
        }
    }
    db.commit();
}

void closeModuleSets(TDM_CustManageForm& module)
{
    for (kestrel::DataSet* ds : module.dataSets())
        ds->close();
}

// Dereferenced without a check, so g_local must be set and the module registered, which main does
// before the benchmarks start.
TDM_CustManageForm& module()
{
    return *g_local->form->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
}

void BM_OpenWindow(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        closeModuleSets(module());
        state.ResumeTiming();
        // The window lives inside the loop body, so its destruction is part of the measured time
        // along with its opening.
        TCustManageForm window(g_local->form.get());
        benchmark::DoNotOptimize(window.Customers().recordCount());
    }
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NextCustomer(benchmark::State& state)
{
    TCustManageForm window(g_local->form.get());
    kestrel::DataSet& list = window.Customers();
    for (auto _ : state) {
        // Wraps to the first customer at the end of the list, so the step works for any iteration
        // count; 200 steps do not reach the end of 5,000 rows.
        if (!list.next())
            list.first();
    }
}
BENCHMARK(BM_NextCustomer)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_TreeClick(benchmark::State& state)
{
    TCustManageForm window(g_local->form.get());
    QTreeWidgetItem* root = window.tree()->topLevelItem(0);
    int child = 0;
    for (auto _ : state) {
        // Cycles through the children of the first root: with 10 children, the twelfth click
        // (child = 11) lands on index 1. The root must have at least one child, or the remainder
        // divides by zero. Moving on each time matters because selecting the current item again
        // signals no change.
        window.tree()->setCurrentItem(root->child(child++ % root->childCount()));
    }
}
BENCHMARK(BM_TreeClick)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_Purge(benchmark::State& state)
{
    QSqlDatabase db = g_local->db();
    const QString me = g_local->form->CurrentUserID;
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // P keeps these IDs apart from the filled C customers, and the serial gives each pass a
        // customer of its own, as the previous one has been deleted.
        const QString id = QStringLiteral("P%1").arg(++serial);
        db.transaction();
        QSqlQuery q(db);
        q.prepare("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) values (?, ?, ?)");
        q.addBindValue(id);
        q.addBindValue(id);
        q.addBindValue(me);
        run(q);
        q.prepare("insert into Cust_Keep (Cust_Keep_ID, Cust_ID, User_Sale_Man_ID) values (?, ?, ?)");
        for (int i = 0; i < kPurgeRows; ++i) {
            q.addBindValue(QStringLiteral("%1-K%2").arg(id).arg(i));
            q.addBindValue(id);
            q.addBindValue(me);
            run(q);
        }
        db.commit();
        kestrel::DataSet& list = module().set(TDM_CustManageForm::customerListName());
        list.close();
        // Reopens the module's own list on just the new customer, so that it is the row
        // DeleteCustomer works on. This comes after the commit and before the timer resumes.
        g_local->form->OpenNamedQuery(list, list.objectName(), QStringLiteral("Cust_ID"), {id});
        state.ResumeTiming();
        if (!module().DeleteCustomer(list, false))
            state.SkipWithError("purge failed");
    }
}
BENCHMARK(BM_Purge)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    RegisterCustomersWindows();
    rightsfixture::LocalClient local;
    if (!local.ok())
        return 1;
    g_local = &local;
    fill(local.db(), local.form->CurrentUserID);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_local = nullptr;
    return 0;
}
