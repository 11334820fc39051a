// The goods, stock, picker and competitor windows as PNG files (run under Xvfb); not a test.
#include "AccountPostingsFixture.h"
#include "DemoShots.h"
#include "RightsFixture.h"
#include "SalesFixture.h"

#include <AccountPostingsPage.h>
#include <AnalyseChart.h>
#include <AreaModuleRegistry.h>
#include <CompetitorData.h>
#include <CompetitorManage.h>
#include <CustAnalyse.h>
#include <Cust_ExpensesManger.h>
#include <DM_Analyse.h>
#include <DM_Goods.h>
#include <DataSet.h>
#include <ExpenseSheets.h>
#include <GoodsManage.h>
#include <Goods_ChangeStorage.h>
#include <KestrelApplication.h>
#include <LQDBGrid.h>
#include <LQDateEdit.h>
#include <MyOfficeQueryMoney.h>
#include <SelectGoods.h>
#include <Set_Competitor.h>
#include <Set_Competitor_Agent.h>
#include <Set_Cust_Expenses.h>
#include <Set_Goods_ChangeStorage.h>
#include <SumGridView.h>

#include <QComboBox>
#include <QTabWidget>
#include <QTreeWidget>

// Fills a local database with goods, competitors, customers and their activity, then opens the
// goods, stock, picker, competitor, expense, customer analysis and accounting windows one after
// another and saves their states as PNG files. Each window lives in a block of its own and is
// closed and destroyed before the next, but the client, its modules and the database are shared,
// so settings and row positions carry over. Rows for the expense and accounting pictures are
// inserted just before the windows that show them. Inside a block the order counts, since a
// picture shows what the preceding calls selected or queried.
int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    const QDir out = demo::outputFolder(argc, argv);
    // Both modules are registered before the client is created; the name has to match the one
    // given to findAreaModule below, whose result the stock and picker blocks use.
    AreaModuleRegistry::registerModule<TDM_GoodsForm>(QStringLiteral("DM_GoodsForm"));
    AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
    rightsfixture::LocalClient local;
    if (!local.ok())
        return 1;
    salesfixture::addGoods(local.db());
    salesfixture::addCompetitors(local.db(), local.form->CurrentUserID);
    salesfixture::addAnalysisCustomers(local.db(), local.form->CurrentRightGroupID,
                                       local.form->CurrentUserID);
    salesfixture::addAnalysisActivity(local.db());
    // Closed after the fixtures have written their rows, so the next use has to open the set again
    // and can't show what it held before. The module may be absent, hence the test.
    if (TDM_UserForm* baseData = local.form->module(QStringLiteral("DM_BaseDataForm")))
        baseData->addDataSet(QStringLiteral("pmx_User_Sale_Man"))->close();
    TDM_ClientForm* client = local.form.get();
    client->LoadFieldCaptions();
    client->LoadTableCaptions();
    auto* goods = client->findAreaModule<TDM_GoodsForm>("DM_GoodsForm");

    {
        TGoodsManageForm window(client);
        window.resize(900, 420);
        window.show();
        window.typeTree()->setCurrentItem(window.typeTree()->topLevelItem(0));
        demo::save(&window, out, "goods_tree");
        window.close();
    }
    {
        TGoods_ChangeStorageForm window(client);
        window.resize(900, 380);
        demo::save(&window, out, "stock_products");
        window.pages()->setCurrentIndex(1);
        demo::save(&window, out, "stock_history");
        window.pages()->setCurrentIndex(0);
        // The dialog is handed the module and no row, so the shared product set is placed on a
        // product first.
        goods->products()->first();
        TSet_Goods_ChangeStorageForm dialog(goods, &window);
        dialog.ActionCode = 0;
        demo::save(&dialog, out, "stock_adjust");
        dialog.reject();
        window.close();
    }
    {
        TSelectGoodsForm picker(client);
        picker.SourceData = goods->products();
        // Kind 0 goes with the client's own goods; the competitor picker below uses the same form
        // with kind 1 and another source.
        picker.ItemKind = 0;
        picker.ActionCode = 0;
        demo::save(&picker, out, "picker_products");
        picker.reject();
    }
    CompetitorData competitors(*client);
    // Loaded before tabList(0) is handed to the picker; the object stands outside the block, so
    // its sets outlive the form that shows them.
    competitors.LoadData();
    {
        TSelectGoodsForm picker(client);
        picker.SourceData = competitors.tabList(0);
        picker.ItemKind = 1;
        picker.ActionCode = 0;
        demo::save(&picker, out, "picker_competitor_products");
        picker.reject();
    }
    {
        TCompetitorManageForm window(client);
        window.resize(1000, 560);
        window.show();
        // The window and both dialogs below work on the same data object, so placing it on C1 here
        // decides which competitor they find as the current one.
        window.data().competitors()->locate(u"Competitor_ID", QStringLiteral("C1"));
        demo::save(&window, out, "competitors_products");
        window.tabs()->setCurrentIndex(3);
        demo::save(&window, out, "competitors_activities");
        TSet_CompetitorForm editor(window.data(), &window);
        editor.ActionCode = 1;
        demo::save(&editor, out, "competitor_editor");
        editor.reject();
        window.tabs()->setCurrentIndex(2);
        TSet_Competitor_AgentForm agent(window.data(), &window);
        agent.ActionCode = 1;
        // The agent dialog gets its competitor by ID, besides the shared data.
        agent.CompetitorID = QStringLiteral("C1");
        demo::save(&agent, out, "agent_basic");
        agent.pages()->setCurrentIndex(1);
        demo::save(&agent, out, "agent_detail");
        agent.reject();
        window.close();
    }
    // Two sheets, both submitted: FY01 not yet reviewed, for the review dialog, and FY02 reviewed,
    // for the viewer. The single arg() call fills both places marked %1, so both belong to the
    // current user.
    salesfixture::exec(local.db(),
                       QStringLiteral("insert into Cust_Expenses (Cust_Expenses_ID, "
                                      "User_Sale_Man_ID, Cust_Expenses_Cust_Name, "
                                      "Cust_Expenses_Date, Cust_Expenses_Sum_Money, "
                                      "Cust_Expenses_Reason, Cust_Expenses_IsSubmit, "
                                      "Cust_Expenses_IsReView) values ('FY01', '%1', '东方机械', "
                                      "'2026-03-02', 120, '拜访客户', 1, 0), ('FY02', '%1', "
                                      "'南方五金', '2026-03-05', 45.5, '请客户吃饭', 1, 1)")
                           .arg(client->CurrentUserID));
    {
        TCust_ExpensesMangerForm window(client);
        window.resize(1100, 360);
        window.show();
        demo::save(&window, out, "expenses_list");
        window.groupSheets(window.sheetGrid()->findColumn("Cust_Expenses_Cust_Name"));
        demo::save(&window, out, "expenses_list_groups");
        // Minus one takes the grouping off again before the editor is opened on a single sheet.
        window.groupSheets(-1);
        window.data().sheets()->locate(u"Cust_Expenses_ID", QStringLiteral("FY01"));
        TSet_Cust_ExpensesForm editor(window.data(), &window);
        // Code 2 opens the sheet for review, code 1 further down shows the one already reviewed.
        // Both dialogs read the row the shared set stands on, so each needs its locate call first.
        editor.ActionCode = 2;
        editor.ExpenseData = window.data().sheets();
        demo::save(&editor, out, "expense_review");
        editor.reject();
        window.data().sheets()->locate(u"Cust_Expenses_ID", QStringLiteral("FY02"));
        TSet_Cust_ExpensesForm viewer(window.data(), &window);
        viewer.ActionCode = 1;
        viewer.ExpenseData = window.data().sheets();
        demo::save(&viewer, out, "expense_reviewed");
        viewer.reject();
    }
    {
        TCustAnalyseForm window(client);
        window.resize(1100, 640);
        window.show();
        // Custom period first, then its handler, then the dates: the handler runs before the dates
        // are set and can't overwrite them.
        window.suiComboBox3->setCurrentText(QStringLiteral("自定义"));
        window.suiComboBox3Change();
        window.jzDateEdit1->setDate(QDate(2024, 1, 1));
        window.jzDateEdit2->setDate(QDate(2024, 12, 31));
        window.suiButton1Click();
        demo::save(&window, out, "cust_analyse_class_pie");
        // Entry 1 of the kind list draws bars and entry 0 the pie; changing it needs no new query.
        window.page(TCustAnalyseForm::kClassPage).chart->kindList()->setCurrentIndex(1);
        demo::save(&window, out, "cust_analyse_class_bar");
        window.SpeedButton1Click(TCustAnalyseForm::kTrendPage);
        window.suiButton1Click();
        demo::save(&window, out, "cust_analyse_trend");
        // Each further page with its result; the classification grids with their chart as a
        // pie and as a bar.
        const auto shoot = [&](int page, int sub, const char* name, int chartKind = -1) {
            // Page and sub-page are chosen before the query, so that the query runs for the page
            // being photographed.
            window.SpeedButton1Click(page);
            window.setSubPage(sub);
            // The pages share the two date boxes, so the period is set on each call; otherwise the
            // March 2024 of a follow-up page would still apply to the next page, which wants the
            // whole year.
            if (page == TCustAnalyseForm::kFollowUpPage) {
                window.jzDateEdit1->setDate(QDate(2024, 3, 1));
                window.jzDateEdit2->setDate(QDate(2024, 3, 31));
            } else {
                window.jzDateEdit1->setDate(QDate(2024, 1, 1));
                window.jzDateEdit2->setDate(QDate(2024, 12, 31));
            }
            window.suiButton1Click();
            demo::save(&window, out, QString::fromLatin1(name));
            const auto& sheet = window.sheet(page, sub);
            // The default of -1 means no second picture, and a sheet without a chart is passed
            // over too.
            if (chartKind >= 0 && sheet.chart) {
                sheet.chart->kindList()->setCurrentIndex(chartKind);
                demo::save(&window, out, QString::fromLatin1(name) + QStringLiteral("_bar"));
                // Back to the pie, so the sheet isn't left in bar form.
                sheet.chart->kindList()->setCurrentIndex(0);
            }
        };
        shoot(TCustAnalyseForm::kFollowUpPage, 0, "cust_analyse_followup");
        // With chart kind 1 the call gives two pictures, cust_analyse_followup_stats and
        // cust_analyse_followup_stats_bar, both for March 2024.
        shoot(TCustAnalyseForm::kFollowUpPage, 1, "cust_analyse_followup_stats", 1);
        shoot(TCustAnalyseForm::kFollowUpPage, 2, "cust_analyse_followup_list");
        shoot(TCustAnalyseForm::kRevisitPage, 0, "cust_analyse_revisit");
        shoot(TCustAnalyseForm::kRevisitPage, 1, "cust_analyse_revisit_stats", 1);
        shoot(TCustAnalyseForm::kServicePage, 0, "cust_analyse_service");
        shoot(TCustAnalyseForm::kServicePage, 1, "cust_analyse_service_stats", 1);
        shoot(TCustAnalyseForm::kServicePage, 2, "cust_analyse_service_list");
        shoot(TCustAnalyseForm::kContributionPage, 0, "cust_analyse_contribution", 1);
        shoot(TCustAnalyseForm::kRelationshipPage, 0, "cust_analyse_relationship");
        shoot(TCustAnalyseForm::kOpportunityPage, 0, "cust_analyse_opportunities");
        shoot(TCustAnalyseForm::kOpportunityPage, 1, "cust_analyse_opportunities_stats", 1);
        window.close();
    }
    {
        // The accounting page, grouped by customer: the 3-D pie, then the 3-D bars.
        salesfixture::exec(local.db(), accountfixture::insertRows(1));
        // Set before the window is built, and to the same kind as the inserted rows; with kind 0
        // the accounting page would stay hidden. The value stays on the client and also serves the
        // receivables window in the last block.
        client->FinanceLinkKind = 1;
        TCust_ExpensesMangerForm window(client);
        window.resize(1100, 640);
        window.show();
        window.pages()->setCurrentIndex(1);
        TAccountPostingsPage* page = window.accountingPage();
        page->groupingChoice()->setCurrentIndex(1);
        // A changed grouping has no effect until the query is sent, so without this call the chart
        // would still show the groups of the first load.
        page->suiButton2Click();
        page->subPages()->setCurrentIndex(1);
        demo::save(&window, out, "expenses_accounting_pie3d");
        page->chart()->kindList()->setCurrentIndex(1);
        demo::save(&window, out, "expenses_accounting_bar3d");
        page->subPages()->setCurrentIndex(0);
        demo::save(&window, out, "expenses_accounting_detail");
        // Column 7 of the detail table is the department. This groups the rows already shown and
        // is independent of the customer grouping sent with the query.
        page->detailView()->setGroupColumn(7);
        demo::save(&window, out, "expenses_accounting_groups");
        window.close();
    }
    {
        // The receivables window's page of the same package: the receivable accounts.
        TMyOfficeQueryMoneyForm window(client);
        window.resize(1100, 640);
        window.show();
        window.suiPageControl1->setCurrentIndex(TMyOfficeQueryMoneyForm::kAccounting);
        TAccountPostingsPage* page = window.accountingPage();
        // No query is sent in this block: the pictures show what the page loads by itself, with
        // its initial grouping.
        demo::save(&window, out, "money_accounting_detail");
        page->subPages()->setCurrentIndex(1);
        demo::save(&window, out, "money_accounting_pie3d");
        window.close();
    }
    return 0;
}
