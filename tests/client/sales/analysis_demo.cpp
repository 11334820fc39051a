// The sales analysis with its charts, the order view and the receivables window as PNG
// files (run under Xvfb or offscreen); not a test.
#include "DemoShots.h"
#include "RightsFixture.h"
#include "SaleAnalyseFixture.h"

#include <AnalyseChart.h>
#include <AreaModuleRegistry.h>
#include <DM_Analyse.h>
#include <DataSet.h>
#include <KestrelApplication.h>
#include <LQDBGrid.h>
#include <LQDateEdit.h>
#include <MyOfficeQueryMoney.h>
#include <SaleAnalyse.h>
#include <SaleOrderAnalyse.h>
#include <ServerClock.h>
#include <SumGridView.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QSqlQuery>

// Opens the sales analysis, the order view and the receivables window in turn on a local client
// and saves each state as a PNG in the output folder. The database rows, the captions and the
// fixed clock are in place before the first window is built. Each picture shows what the calls
// before it left behind, so the steps can't be reordered freely: the order view, for instance,
// reads the row set of the analysis page queried earlier.
int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    const QDir out = demo::outputFolder(argc, argv);
    // Must use the same name that findAreaModule asks for below, because the order view
    // dereferences what that lookup returns.
    AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
    rightsfixture::LocalClient local;
    if (!local.ok())
        return 1;
    TDM_ClientForm* client = local.form.get();
    for (const QString& sql :
         saleanalysefixture::statements(client->CurrentUserID, client->CurrentRightGroupID))
        QSqlQuery(local.db()).exec(sql);
    client->LoadFieldCaptions();
    client->LoadTableCaptions();
    // A fixed time, 09:00 on 1 June 2024, keeps dates taken from this clock the same from run to
    // run.
    client->clock().setTestClock([] { return QDateTime(QDate(2024, 6, 1), QTime(9, 0)); });

    TSaleAnalyseForm sales(client);
    sales.resize(1200, 720);
    sales.show();
    QApplication::processEvents();
    // The custom period is chosen and its handler run before the dates are set, so the handler
    // can't replace them; the query goes last and sees the whole of 2024.
    sales.suiComboBox3->setCurrentText(QStringLiteral("自定义"));
    sales.suiComboBox3Change();
    sales.jzDateEdit1->setDate(QDate(2024, 1, 1));
    sales.jzDateEdit2->setDate(QDate(2024, 12, 31));
    sales.suiButton1Click();
    demo::save(&sales, out, QStringLiteral("sale_analyse_lines"));
    sales.SpeedButton1Click(AnalyseRules::kSalesRankingPage);
    sales.page(AnalyseRules::kSalesRankingPage)
        .choice->button(AnalyseRules::kRankProducts)
        ->click();
    demo::save(&sales, out, QStringLiteral("sale_analyse_ranking_pie"));
    TAnalyseChart* chart = sales.page(AnalyseRules::kSalesRankingPage).chart;
    chart->kindList()->setCurrentIndex(1);
    demo::save(&sales, out, QStringLiteral("sale_analyse_ranking_bar"));
    sales.SpeedButton1Click(AnalyseRules::kContractTrendPage);
    sales.page(AnalyseRules::kContractTrendPage).choice->button(AnalyseRules::kTrendMonth)->click();
    // Here the query is sent again after the choice, where the ranking page above is photographed
    // right after its click.
    sales.suiButton1Click();
    demo::save(&sales, out, QStringLiteral("sale_analyse_contract_trend"));

    sales.SpeedButton1Click(AnalyseRules::kOrderLinesPage);
    kestrel::DataSet* lines = sales.page(AnalyseRules::kOrderLinesPage).result;
    lines->first();
    // The view gets the page's own set by reference, placed on its first row just before, and is
    // gone before the analysis window.
    TSaleOrderAnalyseForm view(*client->findAreaModule<TDM_AnalyseForm>("DM_AnalyseForm"), *lines);
    demo::save(&view, out, QStringLiteral("sale_order_view"));

    TMyOfficeQueryMoneyForm money(client);
    money.resize(1000, 500);
    demo::save(&money, out, QStringLiteral("money_receivables"));
    const auto& receivables = money.page(TMyOfficeQueryMoneyForm::kReceivables);
    // Looks the column up by field name, so the grouping doesn't depend on the column's position.
    receivables.groups->groupGridBy(receivables.grid->findColumn(QStringLiteral("Cust_Name")));
    demo::save(&money, out, QStringLiteral("money_receivables_groups"));
    return 0;
}
