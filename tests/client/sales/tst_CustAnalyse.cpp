// The customer analysis on a local client: which customers each page counts, the ratios,
// the flag texts and the month labels, and the refusal of an empty classification.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"
#include "SalesFixture.h"

#include <AnalyseChart.h>
#include <AreaModuleRegistry.h>
#include <CustAnalyse.h>
#include <DM_Analyse.h>
#include <DataSet.h>
#include <LQDBGrid.h>
#include <LQDateEdit.h>
#include <TotalsFooter.h>

#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

using kestrel::DataSet;

namespace {

// Turns each record into its field texts joined by a bar, such as "A级|3", in record order. The
// texts come from the data set, not the grid, so percent signs, units and 是 or 否 do not appear
// here. Where a test does not want to depend on the order, it sorts the list itself.
QStringList rows(const DataSet& data, const QStringList& fields)
{
    QStringList out;
    for (int row = 0; row < data.recordCount(); ++row) {
        QStringList cells;
        for (const QString& field : fields)
            cells << data.textAt(row, data.indexOf(field));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// Every test follows the same path: choose a period, go to a page and perhaps a sub page, press
// the button that runs the query, then compare the result set, the grid, the footer and the chart.
// The expected figures all come from the customers and activity that init writes, so a change to
// that fixture moves several tests at once.
class TestCustAnalyse : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void classificationByTable();
    void classificationByDemandFlag();
    void trendByMonth();
    void hiddenCustomersStayOutWhateverTheConditions();
    void emptyClassificationRunsNothing();
    void followUpContactedOrNot();
    void followUpStatisticsAndList();
    void revisitsWithTheirCycles();
    void servicesByServiceUser();
    void contributionByClassification();
    void relationshipCycles();
    void opportunities();

private:
    void chooseYear2024();
    void choosePeriod(const QDate& from, const QDate& to);
    // The default sub page 0 holds the details on the pages that have sub pages.
    void run(int page, int sub = 0);
    // The window is built on this client's form, so the client is declared first and is destroyed
    // last.
    std::unique_ptr<rightsfixture::LocalClient> m_local;
    std::unique_ptr<TCustAnalyseForm> m_window;
};

void TestCustAnalyse::initTestCase()
{
    // Registered once, ahead of the clients and windows that init creates.
    AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
}

void TestCustAnalyse::init()
{
    m_local = std::make_unique<rightsfixture::LocalClient>();
    QVERIFY(m_local->ok());
    // The fixture receives the session's own right group and user, which decide whose customers
    // the session may see.
    salesfixture::addAnalysisCustomers(m_local->db(), m_local->form->CurrentRightGroupID,
                                       m_local->form->CurrentUserID);
    salesfixture::addAnalysisActivity(m_local->db());
    // The users were added after the login had loaded their list.
    if (TDM_UserForm* baseData = m_local->form->module(QStringLiteral("DM_BaseDataForm")))
        baseData->addDataSet(QStringLiteral("pmx_User_Sale_Man"))->close();
    // The captions are loaded before the window is created. The tests compare column titles and
    // list entries with them.
    m_local->form->LoadFieldCaptions();
    m_local->form->LoadTableCaptions();
    m_window = std::make_unique<TCustAnalyseForm>(m_local->form.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestCustAnalyse::cleanup()
{
    // The window goes first because it was constructed with the client's form.
    m_window.reset();
    m_local.reset();
}

void TestCustAnalyse::chooseYear2024()
{
    choosePeriod(QDate(2024, 1, 1), QDate(2024, 12, 31));
}

void TestCustAnalyse::choosePeriod(const QDate& from, const QDate& to)
{
    // The custom period is chosen and its handler run before the dates are set, so the given dates
    // are the last values written to the two editors.
    m_window->suiComboBox3->setCurrentText(QStringLiteral("自定义"));
    m_window->suiComboBox3Change();
    m_window->jzDateEdit1->setDate(from);
    m_window->jzDateEdit2->setDate(to);
}

void TestCustAnalyse::run(int page, int sub)
{
    // The page comes before the sub page, and the query runs last, for the page and sub page just
    // selected.
    m_window->SpeedButton1Click(page);
    m_window->setSubPage(sub);
    m_window->suiButton1Click();
}

// Three customers of A级 and two of B级 make five, so the first ratio is 3 / 5 = 60.00% and the
// footer adds up to 5 and 100.00.
void TestCustAnalyse::classificationByTable()
{
    chooseYear2024();
    const auto& page = m_window->page(TCustAnalyseForm::kClassPage);
    // Confirms that entry 0 is the customer level before it is chosen by number.
    QCOMPARE(page.classList->itemText(0), QStringLiteral("客户等级"));
    page.classList->setCurrentIndex(0);
    m_window->suiButton1Click();
    QCOMPARE(rows(*page.result, {"assort", "statisticsnum"}), (QStringList{"A级|3", "B级|2"}));
    // Read through the grid because the percent sign is added for display. The footer shows its
    // total without one.
    QCOMPARE(page.grid->model()->index(0, page.result->indexOf(u"ratio")).data().toString(),
             QStringLiteral("60.00%"));
    QCOMPARE(page.footer->totalText("statisticsnum"), QStringLiteral("5"));
    QCOMPARE(page.footer->totalText("ratio"), QStringLiteral("100.00"));
    QCOMPARE(page.grid->columnTitle(0), QStringLiteral("客户等级"));
    QCOMPARE(page.chart->chart()->title(), QStringLiteral("客户等级"));
    QCOMPARE(page.chart->visibleSeries(), 0);
}

void TestCustAnalyse::classificationByDemandFlag()
{
    chooseYear2024();
    const auto& page = m_window->page(TCustAnalyseForm::kClassPage);
    // The flag is found by its caption, since its place in the list is not fixed here. findText
    // returns -1 when nothing matches, which the next check turns into a failure.
    const int demand = page.classList->findText(m_local->form->fieldCaption("Cust_Demand1"));
    QVERIFY(demand > 0);
    page.classList->setCurrentIndex(demand);
    m_window->suiButton1Click();
    const int assort = page.result->indexOf(u"assort");
    QStringList shown;
    // The flag is taken from the grid, where the stored number reads 是 or 否, and the count from
    // the data set. 4 and 1 are again the five customers of the year.
    for (int row = 0; row < page.result->recordCount(); ++row)
        shown << page.grid->model()->index(row, assort).data().toString() + "|" +
                     page.result->textAt(row, page.result->indexOf(u"statisticsnum"));
    QCOMPARE(shown, (QStringList{"否|4", "是|1"}));
}

void TestCustAnalyse::trendByMonth()
{
    chooseYear2024();
    m_window->SpeedButton1Click(TCustAnalyseForm::kTrendPage);
    QCOMPARE(m_window->currentPage(), int(TCustAnalyseForm::kTrendPage));
    m_window->suiButton1Click();
    const auto& page = m_window->page(TCustAnalyseForm::kTrendPage);
    // Months without a new customer have no row: the year is chosen, yet the list ends with March.
    // 2 + 1 + 2 gives the five customers.
    QCOMPARE(rows(*page.result, {"RegTime", "statisticsnum"}),
             (QStringList{"2024-01|2", "2024-02|1", "2024-03|2"}));
    QCOMPARE(page.chart->chart()->title(), QStringLiteral("月份"));
}

void TestCustAnalyse::hiddenCustomersStayOutWhateverTheConditions()
{
    // A request naming Zhou still counts none of his customers: the query binds the
    // caller's sight from the session.
    DataSet result;
    // The query is called directly, past the window and its filters. The names in the
    // comma-separated text pair up by position with the values that follow, so &TableName receives
    // Base_Cust_Rate.
    m_local->form->OpenNamedQueryEx(
        result, QStringLiteral("pmx_AnalyseCustGroupby2"),
        QStringLiteral("User_Sale_Man.User_Sale_Man_Name"), {QStringLiteral("Zhou")},
        QStringLiteral("&TableName,&FieldName,&FieldID"),
        {QStringLiteral("Base_Cust_Rate"), QStringLiteral("Base_Cust_Rate_Name"),
         QStringLiteral("Base_Cust_Rate_ID")});
    // Active with no records means that the query ran and found nothing, as opposed to having
    // failed.
    QVERIFY(result.isActive());
    QCOMPARE(result.recordCount(), 0);
}

void TestCustAnalyse::emptyClassificationRunsNothing()
{
    DialogRecorder dialogs;
    const auto& page = m_window->page(TCustAnalyseForm::kClassPage);
    // With nothing selected the button has to stop at the message. The inactive result shows that
    // no query was sent.
    page.classList->setCurrentIndex(-1);
    m_window->suiButton1Click();
    QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{"请先选择分类项目"});
    QVERIFY(!page.result->isActive());
}

// Takes March alone, first the customers contacted in it, then the same narrowed by contact way,
// then those not contacted. The first and the last list share no customer.
void TestCustAnalyse::followUpContactedOrNot()
{
    choosePeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
    run(TCustAnalyseForm::kFollowUpPage);
    QCOMPARE(m_window->DBText4->text(), m_local->form->fieldCaption("Cust_Keep_TrackDate"));
    const auto& details = m_window->sheet(TCustAnalyseForm::kFollowUpPage, 0);
    const QStringList fields = {"cust_name", "keepcount", "FirstDate", "LastDate"};
    // Sorted before comparing, so the order in which the query returns the customers does not
    // matter.
    QStringList got = rows(*details.result, fields);
    got.sort();
    QCOMPARE(got, (QStringList{"乙|1|2024-03-20|2024-03-20", "甲|2|2024-03-02|2024-03-12",
                               "辛|1|2024-03-15|2024-03-15"}));
    QCOMPARE(details.footer->totalText("keepcount"), QStringLiteral("4"));
    // This sale lies before March: the period limits the contacts that are counted, not the date
    // of the first sale.
    QCOMPARE(details.result->value(u"FirstSale").toString(), QStringLiteral("2024-02-01"));

    // A contact way narrows the contacts; "未联系" drops it and the lists are disabled.
    m_window->ContactWay->setCurrentText(QStringLiteral("拜访"));
    m_window->suiButton1Click();
    QCOMPARE(rows(*details.result, fields), QStringList{"甲|1|2024-03-12|2024-03-12"});
    m_window->NotContacted->setChecked(true);
    QVERIFY(!m_window->ContactWay->isEnabled());
    m_window->suiButton1Click();
    got = rows(*details.result, {"cust_name", "keepcount"});
    got.sort();
    // 丙 and 庚 show one contact although they are listed as not contacted, so the count here takes
    // in contacts outside March. 丁 has none at all.
    QCOMPARE(got, (QStringList{"丁|0", "丙|1", "庚|1"}));
}

void TestCustAnalyse::followUpStatisticsAndList()
{
    choosePeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
    run(TCustAnalyseForm::kFollowUpPage, TCustAnalyseForm::kStatistics);
    const auto& stats = m_window->sheet(TCustAnalyseForm::kFollowUpPage, 1);
    // The four March contacts split by way: 3 / 4 gives 75.00%.
    QCOMPARE(rows(*stats.result, {"GroupName", "KeepCount"}), (QStringList{"电话|3", "拜访|1"}));
    QCOMPARE(stats.grid->model()->index(0, stats.result->indexOf(u"ratio")).data().toString(),
             QStringLiteral("75.00%"));
    QCOMPARE(stats.footer->totalText("ratio"), QStringLiteral("100.00"));
    // The column title and the chart title follow the label of the chosen grouping, here the
    // contact way.
    QCOMPARE(stats.grid->columnTitle(0), m_window->ByWay->text());
    QCOMPARE(stats.chart->chart()->title(), m_window->ByWay->text());
    m_window->ByNature->setChecked(true);
    m_window->suiButton1Click();
    QStringList got = rows(*stats.result, {"GroupName", "KeepCount", "ratio"});
    // Both groups have two contacts, so a tie could come back in either order without the sort.
    got.sort();
    QCOMPARE(got, (QStringList{"初访|2|50", "跟进|2|50"}));

    run(TCustAnalyseForm::kFollowUpPage, TCustAnalyseForm::kRecordList);
    const auto& list = m_window->sheet(TCustAnalyseForm::kFollowUpPage, 2);
    // The newest contact comes first. These are the same four contacts that the statistics above
    // count.
    QCOMPARE(rows(*list.result, {"Cust_Keep_TrackDate", "Cust_Fashion_Name", "User_Sale_Man_Name"}),
             (QStringList{"2024-03-20|电话|O'Li", "2024-03-15|电话|Wang", "2024-03-12|拜访|Wang",
                          "2024-03-02|电话|Wang"}));
    QCOMPARE(list.footer->totalText("Cust_Keep_Money"), QStringLiteral("35.00"));
}

void TestCustAnalyse::revisitsWithTheirCycles()
{
    chooseYear2024();
    run(TCustAnalyseForm::kRevisitPage);
    const auto& details = m_window->sheet(TCustAnalyseForm::kRevisitPage, 0);
    // The cycle is the time from the first to the last revisit divided by the gaps between them. 甲
    // has 20 days over 2 gaps, which is 10, and 丙 has 14 days over 1 gap, which is 14.
    QCOMPARE(rows(*details.result, {"cust_name", "revisitcount", "FirstRevisitDate",
                                    "LastRevisitDate", "revisitweek"}),
             (QStringList{"甲|3|2024-01-10|2024-01-30|10", "丙|2|2024-02-01|2024-02-15|14"}));
    QCOMPARE(
        details.grid->model()->index(0, details.result->indexOf(u"revisitweek")).data().toString(),
        QStringLiteral("10.00天"));

    m_window->setSubPage(TCustAnalyseForm::kStatistics);
    const auto& stats = m_window->sheet(TCustAnalyseForm::kRevisitPage, 1);
    // The entries below are chosen by number, so a change in the length of the list fails here
    // first and not as a puzzling result later.
    QCOMPARE(stats.classList->count(), 31);
    stats.classList->setCurrentIndex(0);
    m_window->suiButton1Click();
    // Five revisits in all: 3 / 5 is 60 and 2 / 5 is 40.
    QCOMPARE(rows(*stats.result, {"assort", "statisticsnum", "ratio"}),
             (QStringList{"上门回访|3|60", "电话回访|2|40"}));
    QCOMPARE(stats.footer->totalText("ratio"), QStringLiteral("100.00"));
    // The first flag: stored as a number, shown as yes or no.
    stats.classList->setCurrentIndex(13);
    m_window->suiButton1Click();
    const int assort = stats.result->indexOf(u"assort");
    QCOMPARE(stats.grid->model()->index(0, assort).data().toString(), QStringLiteral("否"));
    // 否 has four of the five revisits and 是 has one. The flag itself was read from the grid above
    // because the data set holds a number.
    QCOMPARE(rows(*stats.result, {"statisticsnum", "ratio"}), (QStringList{"4|80", "1|20"}));
    QCOMPARE(stats.grid->columnTitle(0), m_local->form->fieldCaption("Cust_ReVisit_State1"));

    m_window->setSubPage(TCustAnalyseForm::kRecordList);
    m_window->suiButton1Click();
    // The list has one row per revisit: three of 甲 and two of 丙.
    QCOMPARE(m_window->sheet(TCustAnalyseForm::kRevisitPage, 2).result->recordCount(), 5);
}

void TestCustAnalyse::servicesByServiceUser()
{
    chooseYear2024();
    m_window->SpeedButton1Click(TCustAnalyseForm::kServicePage);
    // Asks relative to the window, so the answer does not depend on whether the window itself is
    // on screen.
    QVERIFY(m_window->ServiceUser->isVisibleTo(m_window.get()));
    m_window->suiButton1Click();
    const auto& details = m_window->sheet(TCustAnalyseForm::kServicePage, 0);
    // The service on the evening of the period's last day counts.
    QCOMPARE(rows(*details.result, {"cust_name", "revisitcount", "FirstRevisitDate",
                                    "LastRevisitDate", "RevisitWeek"}),
             (QStringList{"甲|2|2024-05-01|2024-05-31|30", "乙|1|2024-12-31|2024-12-31|0"}));
    // The apostrophe in the name has to reach the query as plain data. 甲 drops from two services
    // to one because the other belongs to a different user.
    m_window->ServiceUser->setCurrentText(QStringLiteral("O'Li"));
    m_window->suiButton1Click();
    QStringList got = rows(*details.result, {"cust_name", "revisitcount"});
    got.sort();
    QCOMPARE(got, (QStringList{"乙|1", "甲|1"}));

    // Back to the first entry, so the statistics are no longer narrowed to one user and count all
    // three services.
    m_window->ServiceUser->setCurrentIndex(0);
    m_window->setSubPage(TCustAnalyseForm::kStatistics);
    const auto& stats = m_window->sheet(TCustAnalyseForm::kServicePage, 1);
    QCOMPARE(stats.classList->count(), 5);
    stats.classList->setCurrentIndex(2); // service state
    m_window->suiButton1Click();
    QCOMPARE(rows(*stats.result, {"assort", "statisticsnum"}),
             (QStringList{"已解决|2", "处理中|1"}));
    // Two of three services are solved, 2 / 3 shown with two decimals.
    QCOMPARE(stats.grid->model()->index(0, stats.result->indexOf(u"ratio")).data().toString(),
             QStringLiteral("66.67%"));

    m_window->setSubPage(TCustAnalyseForm::kRecordList);
    m_window->suiButton1Click();
    const auto& list = m_window->sheet(TCustAnalyseForm::kServicePage, 2);
    // The newest service comes first, with its time of day. The one at 18:00 on 31 December is in
    // the list although the period was given as dates without a time.
    QCOMPARE(rows(*list.result, {"Cust_Service_Date", "Cust_Service_State_Name"}),
             (QStringList{"2024-12-31 18:00:00|处理中", "2024-05-31 16:30:00|已解决",
                          "2024-05-01 09:00:00|已解决"}));
}

void TestCustAnalyse::contributionByClassification()
{
    chooseYear2024();
    m_window->SpeedButton1Click(TCustAnalyseForm::kContributionPage);
    const auto& page = m_window->page(TCustAnalyseForm::kContributionPage);
    // Checked because entry 0 is chosen by number next. The flag further down is looked up by its
    // caption instead.
    QCOMPARE(page.classList->count(), 34);
    page.classList->setCurrentIndex(0);
    m_window->suiButton1Click();
    // A级 has three of four sales and 4500 of 5000, so 75 and 90 percent, with 4500 / 3 = 1500 on
    // average. B级 has the rest.
    QCOMPARE(rows(*page.result, {"GroupName", "SaleCount", "SaleCountRatio", "SaleSum_Money",
                                 "SaleSum_MoneyRatio", "AverSum_Money"}),
             (QStringList{"A级|3|75|4500|90|1500", "B级|1|25|500|10|500"}));
    QCOMPARE(page.footer->totalText("SaleSum_MoneyRatio"), QStringLiteral("100.00"));
    QCOMPARE(page.chart->chart()->title(), QStringLiteral("客户等级"));

    page.classList->setCurrentIndex(
        page.classList->findText(m_local->form->fieldCaption("Cust_Demand1")));
    m_window->suiButton1Click();
    const int group = page.result->indexOf(u"GroupName");
    // The first group is the flagged customers with 4000 of 5000, or 80 percent. Its name is read
    // from the grid, as the data set holds the flag as a number.
    QCOMPARE(page.grid->model()->index(0, group).data().toString(), QStringLiteral("是"));
    QCOMPARE(rows(*page.result, {"SaleCount", "SaleSum_Money", "SaleSum_MoneyRatio"}),
             (QStringList{"2|4000|80", "2|1000|20"}));
}

void TestCustAnalyse::relationshipCycles()
{
    chooseYear2024();
    run(TCustAnalyseForm::kRelationshipPage);
    const auto& page = m_window->page(TCustAnalyseForm::kRelationshipPage);
    QCOMPARE(page.result->recordCount(), 5);
    // For 甲, 4000 over 2 sales averages 2000. From 1 February to 2 March 2024 are 30 days, as
    // February has 29 days that year, and one gap between two sales leaves 30. The contacts span
    // 40 days to 12 March, and a cycle of 20 means two gaps.
    QCOMPARE(
        rows(*page.result, {"cust_name", "SaleCount", "SaleMoney", "AverSum_Money", "FirstDate",
                            "LastDate", "SaleWeek", "FistKeep", "LastKeep", "KeepWeek"})
            .first(),
        QStringLiteral("甲|2|4000|2000|2024-02-01|2024-03-02|30|2024-02-01|2024-03-12|20"));
    QCOMPARE(page.grid->model()->index(0, page.result->indexOf(u"KeepWeek")).data().toString(),
             QStringLiteral("20.00天"));
    // 4000 of this total is 甲's, and the remaining 1000 comes from the other customers.
    QCOMPARE(page.footer->totalText("SaleMoney"), QStringLiteral("5000.00"));
}

void TestCustAnalyse::opportunities()
{
    chooseYear2024();
    run(TCustAnalyseForm::kOpportunityPage);
    const auto& details = m_window->sheet(TCustAnalyseForm::kOpportunityPage, 0);
    QCOMPARE(rows(*details.result, {"cust_name", "Cust_SaleWren_Rate_Name",
                                    "Cust_SaleWren_State_Name", "Cust_SaleWren_BargainMoney"}),
             (QStringList{"甲|高|洽谈|6000", "乙|高|签约|3000", "丙|低|洽谈|1000"}));
    m_window->setSubPage(TCustAnalyseForm::kStatistics);
    const auto& stats = m_window->sheet(TCustAnalyseForm::kOpportunityPage, 1);
    stats.classList->setCurrentIndex(1); // state
    m_window->suiButton1Click();
    // Money is added up by state: 洽谈 has 6000 + 1000 = 7000 of 10000, which is 70 percent, and 签约
    // has 3000.
    QCOMPARE(rows(*stats.result, {"GroupName", "Cust_SaleWren_Money", "FieldPercent"}),
             (QStringList{"洽谈|7000|70", "签约|3000|30"}));
    // The title of the first column follows the chosen entry, so it is compared with the list's
    // own text.
    QCOMPARE(stats.grid->columnTitle(0), stats.classList->itemText(1));
    QCOMPARE(stats.footer->totalText("FieldPercent"), QStringLiteral("100.00"));
}

KESTREL_CLIENT_TEST_MAIN(TestCustAnalyse)
#include "tst_CustAnalyse.moc"
