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

using kestrel::DataSet;

namespace {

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

private:
    void chooseYear2024();
    std::unique_ptr<rightsfixture::LocalClient> m_local;
    std::unique_ptr<TCustAnalyseForm> m_window;
};

void TestCustAnalyse::initTestCase()
{
    AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
}

void TestCustAnalyse::init()
{
    m_local = std::make_unique<rightsfixture::LocalClient>();
    QVERIFY(m_local->ok());
    salesfixture::addAnalysisCustomers(m_local->db(), m_local->form->CurrentRightGroupID,
                                       m_local->form->CurrentUserID);
    m_local->form->LoadFieldCaptions();
    m_local->form->LoadTableCaptions();
    m_window = std::make_unique<TCustAnalyseForm>(m_local->form.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestCustAnalyse::cleanup()
{
    m_window.reset();
    m_local.reset();
}

void TestCustAnalyse::chooseYear2024()
{
    m_window->suiComboBox3->setCurrentText(QStringLiteral("自定义"));
    m_window->suiComboBox3Change();
    m_window->jzDateEdit1->setDate(QDate(2024, 1, 1));
    m_window->jzDateEdit2->setDate(QDate(2024, 12, 31));
}

void TestCustAnalyse::classificationByTable()
{
    chooseYear2024();
    const auto& page = m_window->page(TCustAnalyseForm::kClassPage);
    QCOMPARE(page.classList->itemText(0), QStringLiteral("客户等级"));
    page.classList->setCurrentIndex(0);
    m_window->suiButton1Click();
    QCOMPARE(rows(*page.result, {"assort", "statisticsnum"}), (QStringList{"A级|3", "B级|2"}));
    QCOMPARE(page.grid->model()->index(0, page.result->indexOf(u"ratio")).data().toString(),
             QStringLiteral("60.00%"));
    QCOMPARE(page.footer->totalText("statisticsnum"), QStringLiteral("5.00"));
    QCOMPARE(page.footer->totalText("ratio"), QStringLiteral("100.00"));
    QCOMPARE(page.grid->columnTitle(0), QStringLiteral("客户等级"));
    QCOMPARE(page.chart->chart()->title(), QStringLiteral("客户等级"));
    QCOMPARE(page.chart->visibleSeries(), 0);
}

void TestCustAnalyse::classificationByDemandFlag()
{
    chooseYear2024();
    const auto& page = m_window->page(TCustAnalyseForm::kClassPage);
    const int demand = page.classList->findText(m_local->form->fieldCaption("Cust_Demand1"));
    QVERIFY(demand > 0);
    page.classList->setCurrentIndex(demand);
    m_window->suiButton1Click();
    const int assort = page.result->indexOf(u"assort");
    QStringList shown;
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
    QCOMPARE(rows(*page.result, {"RegTime", "statisticsnum"}),
             (QStringList{"2024-01|2", "2024-02|1", "2024-03|2"}));
    QCOMPARE(page.chart->chart()->title(), QStringLiteral("月份"));
}

void TestCustAnalyse::hiddenCustomersStayOutWhateverTheConditions()
{
    // A request naming Zhou still counts none of his customers: the query binds the
    // caller's sight from the session.
    DataSet result;
    m_local->form->OpenNamedQueryEx(
        result, QStringLiteral("pmx_AnalyseCustGroupby2"),
        QStringLiteral("User_Sale_Man.User_Sale_Man_Name"), {QStringLiteral("Zhou")},
        QStringLiteral("&TableName,&FieldName,&FieldID"),
        {QStringLiteral("Base_Cust_Rate"), QStringLiteral("Base_Cust_Rate_Name"),
         QStringLiteral("Base_Cust_Rate_ID")});
    QVERIFY(result.isActive());
    QCOMPARE(result.recordCount(), 0);
}

void TestCustAnalyse::emptyClassificationRunsNothing()
{
    DialogRecorder dialogs;
    const auto& page = m_window->page(TCustAnalyseForm::kClassPage);
    page.classList->setCurrentIndex(-1);
    m_window->suiButton1Click();
    QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{"请先选择分类项目"});
    QVERIFY(!page.result->isActive());
}

KESTREL_CLIENT_TEST_MAIN(TestCustAnalyse)
#include "tst_CustAnalyse.moc"
