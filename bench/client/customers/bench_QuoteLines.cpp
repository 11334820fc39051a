// A quote of 500 lines in its editor on a local SQLite database: a new discount typed into
// every line, each change working out that line's money again. Run headless
// (QT_QPA_PLATFORM=offscreen).
#include "RightsFixture.h"

#include <CustomersWindows.h>
#include <DM_CustManage.h>
#include <DataSet.h>
#include <KestrelApplication.h>
#include <Set_Cust_SaleWren_QuoteMe.h>

#include <QPushButton>

#include <benchmark/benchmark.h>

namespace {

// Measures how an open quote editor reacts to a new discount in each of its lines. main fills a
// local database with one customer, one opportunity, one quote and 500 lines, and gives up if a
// statement fails. The benchmark opens the opportunity and the quote, hands both to the editor and
// checks that the lines arrived. It then edits the line set directly, so the recalculation is set
// off by the change of the field as it would be by typing.
constexpr int kLines = 500;

rightsfixture::LocalClient* g_local = nullptr;

bool fill(QSqlDatabase db, const QString& me)
{
    QSqlQuery q(db);
    // The parent rows come first, and each statement runs only if the one before it succeeded:
    // customer C1, opportunity W1, quote Q1, then the product type that the products refer to.
    bool ok = q.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) "
                                    "values ('C1', '客户', %1)")
                         .arg(rightsfixture::quoted(me))) &&
              q.exec(QStringLiteral("insert into Cust_SaleWren (Cust_SaleWren_ID, Cust_ID, "
                                    "User_Sale_Man_ID) values ('W1', 'C1', %1)")
                         .arg(rightsfixture::quoted(me))) &&
              q.exec("insert into Cust_SaleWren_QuoteMe (Cust_SaleWren_QuoteMe_ID, Cust_SaleWren_ID, "
                     "Cust_SaleWren_QuoteMe_Date) values ('Q1', 'W1', '2026-12-01')") &&
              q.exec("insert into Product_Type (Product_Type_ID, Product_Type_ParentID, "
                     "Product_Type_Name) values ('PT', '', '类')");
    db.transaction();
    QSqlQuery product(db);
    product.prepare("insert into Product (Product_ID, Product_Type_ID, Product_Name, Product_Unit, "
                    "Sale_Standard_Price) values (?, 'PT', ?, '台', ?)");
    QSqlQuery line(db);
    line.prepare("insert into Cust_SaleWren_QuoteMeGoods (Cust_SaleWren_QuoteMeGoods_ID, "
                 "Cust_SaleWren_QuoteMe_ID, Cust_SaleWren_ID, Product_ID, Product_Price, "
                 "Cust_SaleWren_QuoteMe_Agio, Cust_SaleWren_QuoteMe_Num, "
                 "Cust_SaleWren_QuoteMe_Money) values (?, 'Q1', 'W1', ?, ?, 100, 2, ?)");
    for (int i = 0; ok && i < kLines; ++i) {
        const double price = 100 + i;
        product.addBindValue(QStringLiteral("P%1").arg(i));
        product.addBindValue(QStringLiteral("产品%1").arg(i));
        product.addBindValue(price);
        line.addBindValue(QStringLiteral("G%1").arg(i));
        line.addBindValue(QStringLiteral("P%1").arg(i));
        line.addBindValue(price);
        line.addBindValue(2 * price);
        ok = product.exec() && line.exec();
    }
    // The commit stands on the left so that it runs even after a failed insert; the other way
    // round, the transaction would stay open.
    return db.commit() && ok;
}

void BM_RecalculateQuote(benchmark::State& state)
{
    auto* module = g_local->form->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    kestrel::DataSet& opportunities = module->set(QStringLiteral("pmx_Cust_SaleWren"));
    g_local->form->OpenDataSetForUser(opportunities, true);
    kestrel::DataSet& quotes = *module->addDataSet(QStringLiteral("pmx_Cust_SaleWren_QuoteMe"));
    module->OpenByKey(quotes, QStringLiteral("Cust_SaleWren_QuoteMe.Cust_SaleWren_ID"),
                      QStringLiteral("W1"));
    TSet_Cust_SaleWren_QuoteMeForm editor(*module);
    editor.ActionCode = 1;
    editor.OpportunityData = &opportunities;
    editor.QuoteData = &quotes;
    // Passed on without being opened here; the editor has it filled by the time it is shown, which
    // the count below confirms.
    editor.LinesData = module->addDataSet(QStringLiteral("pmx_Cust_SaleWren_QuoteMeGoods"));
    editor.show();
    kestrel::DataSet& lines = *editor.LinesData;
    // With fewer lines the time would look better than it is, so a wrong count ends the benchmark
    // with an error.
    if (lines.recordCount() != kLines) {
        state.SkipWithError("the quote's lines did not load");
        return;
    }
    const QString discount = editor.discountField();
    int agio = 90;
    for (auto _ : state) {
        // Alternates between 95 and 90, starting with 95, so each pass writes a value that differs
        // from the stored one. Writing the same discount again might leave nothing to work out.
        agio = agio == 90 ? 95 : 90;
        for (lines.first(); !lines.eof(); lines.next()) {
            lines.edit();
            lines.setValue(discount, agio);
            lines.post();
        }
    }
    // The pass ends behind the last line, so the set goes back to the first before its money is
    // read.
    lines.first();
    benchmark::DoNotOptimize(lines.value(editor.moneyField()));
    editor.cancelButton()->click();
}
BENCHMARK(BM_RecalculateQuote)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    RegisterCustomersWindows();
    rightsfixture::LocalClient local;
    if (!local.ok() || !fill(local.db(), local.form->CurrentUserID))
        return 1;
    g_local = &local;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_local = nullptr;
    return 0;
}
