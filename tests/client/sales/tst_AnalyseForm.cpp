// The analysis window base on a local client: the filter bar's layout, lists and start
// values, its condition list, the chart binding, field texts and the totals row.
#include "ClientTestMain.h"
#include "RightsFixture.h"

#include <AnalyseChart.h>
#include <AreaModuleRegistry.h>
#include <DM_Analyse.h>
#include <DataSet.h>
#include <LQDBGrid.h>
#include <LQDateEdit.h>
#include <T_Analyse.h>
#include <TotalsFooter.h>

#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QPieSeries>
#include <QPushButton>
#include <QSplitter>

using kestrel::DataSet;

namespace {

// Returns the texts in list order, so a comparison checks order, completeness and duplicates at
// once.
QStringList items(const QComboBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// Setting the text in code does not emit activated, which Qt sends for a user's choice, so it is
// emitted by hand to make the dependent lists react. In a non-editable box an unknown text leaves
// the old index, and the signal then carries that one.
void choose(QComboBox* list, const QString& text)
{
    list->setCurrentText(text);
    emit list->activated(list->currentIndex());
}

// Gives the first pixel past the widget: x 2 and width 50 give 52. QRect::right() would give 51,
// and the gap checks would be off by one.
int rightEdge(const QWidget* w)
{
    return w->x() + w->width();
}

// Must run before the window is built, since the start lists are checked without any reload.
void seed(QSqlDatabase db, const QString& group)
{
    // A failing statement is just logged and does not stop the test, so look for this warning
    // first when a list comes out short.
    const auto run = [&](const QString& sql) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            qWarning() << sql << q.lastError().text();
    };
    run("insert into User_Department (User_Department_ID, User_Department_Name) values "
        "('D1', '销售部'), ('D2', '市场部')");
    // The doubled quote stores O'Li, a name that shows whether the condition list escapes quotes.
    // Zhou is the sole seeded user of D2 and stays outside the group's query rights.
    run("insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, User_Department_ID) "
        "values ('U1', 'Wang', 'D1'), ('U2', 'O''Li', 'D1'), ('U3', 'Zhou', 'D2')");
    // The user's group sees Wang and O'Li, not Zhou.
    run(QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, Right_Module_ID, "
                       "User_Sale_Man_ID) values ('Q1', '%1', 'U1'), ('Q2', '%1', 'U2')")
            .arg(group));
    // Three rows share one country and two share a province, so the lists must drop duplicates: 中国
    // may appear once, with two provinces below it.
    run("insert into Base_Cust_Area (Base_Cust_Area_ID, Base_Cust_Area_Country, "
        "Base_Cust_Area_Province, Base_Cust_Area_City) values "
        "('A1', '中国', '浙江', '杭州'), ('A2', '中国', '浙江', '宁波'), "
        "('A3', '中国', '江苏', '南京'), ('A4', '日本', '东京', '东京')");
    run("insert into Base_Cust_Region (Base_Cust_Region_ID, Base_Cust_Region_Name) values "
        "('R1', '华东')");
}

} // namespace

// Each test gets a fresh client and window from init, so choices made in one filter bar do not
// reach the next test.
class TestAnalyseForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void filterBarRowsAndColumns();
    void startValuesAndCascadingLists();
    void conditionsFromTheBar();
    void chartKeepsItsFirstBinding();
    void fieldTextsAndTotals();
    void splitterKeepsItsPanes();

private:
    std::unique_ptr<rightsfixture::LocalClient> m_local;
    // Declared after m_local because the window works on that client's raw pointer and has to be
    // destroyed first.
    std::unique_ptr<TT_AnalyseForm> m_window;
};

void TestAnalyseForm::initTestCase()
{
    AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
}

void TestAnalyseForm::init()
{
    m_local = std::make_unique<rightsfixture::LocalClient>();
    QVERIFY(m_local->ok());
    seed(m_local->db(), m_local->form->CurrentRightGroupID);
    m_window = std::make_unique<TT_AnalyseForm>(m_local->form.get());
    m_window->show();
    // The layout test reads positions and widths, so the window must be on screen before a test
    // starts.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// The window goes first, as it was built on the client's form.
void TestAnalyseForm::cleanup()
{
    m_window.reset();
    m_local.reset();
}

void TestAnalyseForm::filterBarRowsAndColumns()
{
    TT_AnalyseForm& w = *m_window;
    // Row 1 area, row 2 period with the start button, row 3 people.
    QCOMPARE(w.suiComboBox6->y(), w.suiComboBox5->y());
    QCOMPARE(w.suiComboBox7->y(), w.suiComboBox5->y());
    QCOMPARE(w.suiButton1->y(), w.suiComboBox3->y());
    QVERIFY(w.suiComboBox3->y() > w.suiComboBox5->y());
    QVERIFY(w.suiComboBox1->y() > w.suiComboBox3->y());
    // Each label column ends at one edge; each input follows its label by the label gap.
    const QList<QList<QWidget*>> columns = {{w.DBText5, w.DBText4, w.DBText1},
                                            {w.DBText6, w.Label1, w.DBText2},
                                            {w.DBText7, w.Label2, w.DBText3}};
    // The labels are right-aligned within a column, so the top label's right edge serves as the
    // measure for the two below it.
    for (const auto& column : columns) {
        QCOMPARE(rightEdge(column[1]), rightEdge(column[0]));
        QCOMPARE(rightEdge(column[2]), rightEdge(column[0]));
    }
    // With a common right edge the widest label starts furthest left; that one sits at x 2.
    QCOMPARE(std::min({w.DBText5->x(), w.DBText4->x(), w.DBText1->x()}), 2);
    QCOMPARE(w.suiComboBox5->x(), rightEdge(w.DBText5) + w.LabelGap);
    QCOMPARE(w.jzDateEdit1->x(), rightEdge(w.Label1) + w.LabelGap);
    QCOMPARE(w.suiComboBox4->x(), rightEdge(w.DBText3) + w.LabelGap);
    // The second label column must clear the widest of the three first inputs, whichever row that
    // is in.
    const int widestInput =
        std::max({rightEdge(w.suiComboBox5), rightEdge(w.suiComboBox3), rightEdge(w.suiComboBox1)});
    QVERIFY(std::min({w.DBText6->x(), w.Label1->x(), w.DBText2->x()}) >= widestInput);
    QCOMPARE(w.suiButton1->x(), rightEdge(w.jzDateEdit2) + w.GroupGap);
    QCOMPARE(w.suiButton1->text(), QStringLiteral("开始分析"));
}

void TestAnalyseForm::startValuesAndCascadingLists()
{
    TT_AnalyseForm& w = *m_window;
    QCOMPARE(w.suiComboBox3->currentText(), QStringLiteral("本年"));
    QVERIFY(!w.jzDateEdit1->isEnabled());
    // The expected year comes from the server's clock, not from the machine running the test. In
    // 2024 the range would be 1 January to 31 December 2024.
    const QDate today = m_local->form->GetServerTime().date();
    QCOMPARE(w.jzDateEdit1->date(), QDate(today.year(), 1, 1));
    QCOMPARE(w.jzDateEdit2->date(), QDate(today.year(), 12, 31));
    QCOMPARE(items(w.suiComboBox5), (QStringList{"[全部]", "中国", "日本", "未确定"}));
    QCOMPARE(items(w.suiComboBox6), QStringList{"[全部]"});
    QCOMPARE(items(w.suiComboBox7), QStringList{"[全部]"});
    QCOMPARE(items(w.suiComboBox4), (QStringList{"[全部]", "华东", "未确定"}));
    QVERIFY(items(w.suiComboBox1).startsWith(QStringLiteral("[全部]")));
    QCOMPARE(items(w.suiComboBox2), QStringList{"[全部]"});

    choose(w.suiComboBox5, QStringLiteral("中国"));
    QCOMPARE(items(w.suiComboBox6), (QStringList{"[全部]", "江苏", "浙江"}));
    choose(w.suiComboBox6, QStringLiteral("浙江"));
    QCOMPARE(items(w.suiComboBox7), (QStringList{"[全部]", "宁波", "杭州"}));
    // A new country also empties the city list, although the cities had been filled through the
    // province.
    choose(w.suiComboBox5, QStringLiteral("日本"));
    QCOMPARE(items(w.suiComboBox7), QStringList{"[全部]"});

    // Only the visible users of the department are offered; Zhou is not visible.
    choose(w.suiComboBox1, QStringLiteral("销售部"));
    QCOMPARE(items(w.suiComboBox2), (QStringList{"[全部]", "O'Li", "Wang"}));
    // The department exists but its one seeded user is not visible, so just the "all" entry is
    // left.
    choose(w.suiComboBox1, QStringLiteral("市场部"));
    QCOMPARE(items(w.suiComboBox2), QStringList{"[全部]"});

    choose(w.suiComboBox3, QStringLiteral("自定义"));
    QVERIFY(w.jzDateEdit1->isEnabled());
}

// A choice of "[全部]" adds no entry: city and period are missing from the list. The index points at
// the last entry, so three conditions give 2, while the values are padded to the full number of
// slots.
void TestAnalyseForm::conditionsFromTheBar()
{
    TT_AnalyseForm& w = *m_window;
    choose(w.suiComboBox5, QStringLiteral("中国"));
    choose(w.suiComboBox6, QStringLiteral("浙江"));
    choose(w.suiComboBox3, QStringLiteral("[全部]"));
    choose(w.suiComboBox1, QStringLiteral("销售部"));
    w.BuildConditions();
    QCOMPARE(w.ConditionFields, QStringLiteral("Base_Cust_Area.Base_Cust_Area_Country,"
                                               "Base_Cust_Area.Base_Cust_Area_Province,"
                                               "User_Sale_Man.User_Sale_Man_Namein"));
    QCOMPARE(w.ConditionIndex, 2);
    QCOMPARE(w.ConditionValues.size(), AnalyseRules::kConditionSlots);
    // The signed-in user is added to the department's visible users, and the quote in O'Li is
    // doubled for SQL.
    QCOMPARE(w.ConditionValues.at(2).toString(), QStringLiteral("'O''Li','Wang','系统管理员'"));

    w.setDateField(QStringLiteral("Cust_Tel_Record_Date"));
    // With kind 0 the call record date gets its bounds in the "#" form. "Today" ends with "<", so
    // the upper bound itself is excluded.
    m_local->form->DbKind = 0;
    choose(w.suiComboBox3, QStringLiteral("今天"));
    choose(w.suiComboBox1, QStringLiteral("[全部]"));
    w.BuildConditions();
    // Checks for a part of the text because country and province are still chosen and add their
    // own fields.
    QVERIFY(w.ConditionFields.contains(
        QStringLiteral("Cust_Tel_Record_Date>=#,Cust_Tel_Record_Date<#,")));
}

// The first ShowChart call ties the chart to its data set. A later call with another set changes
// the title but keeps both the source and the chart kind chosen in between.
void TestAnalyseForm::chartKeepsItsFirstBinding()
{
    DataSet first;
    first.setFields({{"assort", kestrel::FieldKind::Text}, {"ratio", kestrel::FieldKind::Float}});
    first.open();
    first.appendRecord({"A级", 75.0});
    first.appendRecord({"B级", 25.0});
    DataSet second;
    second.setFields(first.fields());
    second.open();
    second.appendRecord({"C级", 100.0});

    TAnalyseChart chart;
    m_window->ShowChart(&chart, chart.kindList(), &first, "assort", "ratio", "客户等级");
    QCOMPARE(chart.visibleSeries(), 0);
    QCOMPARE(chart.pieSeries()->count(), 2);
    chart.kindList()->setCurrentIndex(1);
    m_window->ShowChart(&chart, chart.kindList(), &second, "assort", "ratio", "月份");
    QCOMPARE(chart.source(), &first);
    QCOMPARE(chart.visibleSeries(), 1);
    QCOMPARE(chart.chart()->title(), QStringLiteral("月份"));
    // A new run of the bound set is read again.
    first.appendRecord({"C级", 0.0});
    // Although the second set is passed, the first is read again: its new record makes three
    // slices, even with a ratio of zero.
    m_window->ShowChart(&chart, chart.kindList(), &second, "assort", "ratio", "月份");
    QCOMPARE(chart.pieSeries()->count(), 3);
}

void TestAnalyseForm::fieldTextsAndTotals()
{
    DataSet data;
    data.setFields({{"assort", kestrel::FieldKind::Boolean},
                    {"statisticsnum", kestrel::FieldKind::Integer},
                    {"Ratio", kestrel::FieldKind::Float}});
    data.open();
    data.appendRecord({true, 3, 75.0});
    data.appendRecord({false, 1, 25.0});
    TLQDBGrid grid;
    grid.setDataSet(&data);
    // The field is declared as "Ratio" but hooked as "ratio", so the lookup must ignore case.
    m_window->HookFieldText(&grid, "ratio", AnalyseRules::percentText);
    m_window->HookFieldText(&grid, "assort", AnalyseRules::yesNoText);
    QCOMPARE(grid.model()->index(0, 2).data().toString(), QStringLiteral("75.00%"));
    QCOMPARE(grid.model()->index(1, 0).data().toString(), QStringLiteral("否"));

    TTotalsFooter footer(&grid);
    footer.setTotalFields({"statisticsnum", "Ratio"});
    footer.refresh();
    // An integer total has no decimals (3 + 1 gives "4"), while a float total has two (75 + 25
    // gives "100.00"). The column that is not totalled carries the caption.
    QCOMPARE(footer.totalText("statisticsnum"), QStringLiteral("4")); // a count
    QCOMPARE(footer.totalText("Ratio"), QStringLiteral("100.00"));
    QCOMPARE(footer.totalText("assort"), QStringLiteral("合计"));
}

// Asks for 10 pixels in the first pane and expects at least 60, so the pane's minimum has to win
// over the requested size.
void TestAnalyseForm::splitterKeepsItsPanes()
{
    m_window->Splitter1->setSizes({10, 900});
    QVERIFY(m_window->Splitter1->sizes().at(0) >= 60);
}

KESTREL_CLIENT_TEST_MAIN(TestAnalyseForm)
#include "tst_AnalyseForm.moc"
