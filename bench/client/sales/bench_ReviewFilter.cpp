// A review page's filter switch between its pending and its approved documents over
// 20,000 submitted sales orders, half of them approved, in the queue window's grid
// (target: within 30 ms). The orders live in a local client's SQLite database.
#include "../../../tests/client/core/RightsFixture.h"

#include <KestrelApplication.h>
#include <Review.h>
#include <ReviewRules.h>

#include <QRadioButton>

#include <benchmark/benchmark.h>

namespace {

constexpr int kOrders = 20000;
// Borrowed from main, which sets it just before the benchmarks run and clears it right after.
rightsfixture::LocalClient* local = nullptr;

// Writes one customer, one query right and the orders in a single transaction. A failed order
// insert or commit returns false, and main then ends without timing anything.
bool fill(QSqlDatabase db, const QString& group, const QString& maker)
{
    QSqlQuery q(db);
    db.transaction();
    q.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) values "
                          "('K1', '华联商厦', '%1')")
               .arg(maker));
    // Lists the maker under the group's query rights, the table that links a rights group to the
    // sellers whose documents it may see.
    q.exec(QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, Right_Module_ID, "
                          "User_Sale_Man_ID) values ('RQ1', '%1', '%2')")
               .arg(group, maker));
    q.prepare("insert into Sale_Order (Sale_Order_ID, Cust_ID, User_Sale_Man_ID, Sale_Order_Date, "
              "Sale_Order_Sum_Money, Sale_Order_Refered, Sale_Order_Checked, "
              "User_Sale_Man_Name, Sale_Order_Memo) values (?, 'K1', ?, ?, ?, 1, ?, '王', "
              "'备注')");
    // All orders are marked as submitted in the insert text; i % 2 fills the approved flag, giving
    // 10,000 of each. For i = 341 the row is XS000341, dated 2026-01-02, amount 441, approved. The
    // dates repeat after 340 days and end on 2026-12-06.
    for (int i = 0; i < kOrders; ++i) {
        q.addBindValue(QStringLiteral("XS%1").arg(i, 6, 10, QLatin1Char('0')));
        q.addBindValue(maker);
        q.addBindValue(QDate(2026, 1, 1).addDays(i % 340).toString(Qt::ISODate));
        q.addBindValue(100.0 + i);
        q.addBindValue(i % 2);
        if (!q.exec())
            return false;
    }
    return db.commit();
}

void BM_ReviewFilterSwitch(benchmark::State& state)
{
    TReviewForm window(local->form.get());
    window.show();
    // Both buttons belong to the sales order page and are fetched once, before the timing.
    QRadioButton* pending = window.pendingButton(ReviewRules::SaleOrders);
    QRadioButton* approved = window.approvedButton(ReviewRules::SaleOrders);
    // Alternating matters: clicking a radio button that is already checked would not switch the
    // filter.
    bool toApproved = true;
    for (auto _ : state) {
        (toApproved ? approved : pending)->click();
        toApproved = !toApproved;
    }
    window.close();
}
BENCHMARK(BM_ReviewFilterSwitch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KestrelApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    rightsfixture::LocalClient client;
    // ok() comes first because the arguments of fill() read the client's form, and they are not
    // evaluated when it fails.
    if (!client.ok() ||
        !fill(client.db(), client.form->RightModuleID(), client.form->CurrentUserID)) {
        fprintf(stderr, "no database\n");
        return 1;
    }
    local = &client;
    benchmark::RunSpecifiedBenchmarks();
    local = nullptr;
    return 0;
}
