// The plan and work-report windows' rules without a window: menus, derived state, the
// editor's checks, row style and the plan query's conditions.
#include <PlanRules.h>
#include <WorkReportRules.h>

#include <QTest>

using namespace PlanRules;

// Calls the free functions of PlanRules and WorkReportRules with plain values and compares what
// they return, so no window, database or login is needed. Where a method has a twin ending in
// _data, the twin fills a table and the method runs once for each row, reading the columns with
// QFETCH. The class has no fields, so no test depends on another. Dates are fixed around 7
// December 2026, which keeps the results the same on whatever day the tests run.
class TestPlanRules : public QObject
{
    Q_OBJECT
private slots:
    void planMenus_data();
    void planMenus();
    void planRightsRefuseDeletingOthersApprovedPlan();
    void planState_data();
    void planState();
    void planChecks_data();
    void planChecks();
    void rowStyle_data();
    void rowStyle();
    void conditions_data();
    void conditions();
    void userNamesDoubleQuotes();
    void workReportMenusAndButtons();
    void workReportChecks();
};

void TestPlanRules::planMenus_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("mine");
    QTest::addColumn<bool>("approved");
    QTest::addColumn<bool>("reviewedReport");
    // edit, delete, allot enabled; edit caption; allot caption; edit-report caption;
    // delete-report enabled
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty list") << true << TypeTask << false << false << false
                                << "000|编辑任务/计划|分配任务|查看报告|0";
    // Another's approved task gives 100: the edit item stays enabled but its caption turns to
    // viewing, while delete and allot are off.
    QTest::newRow("task of another")
        << false << TypeTask << false << true << false << "100|查看任务/计划|分配任务|查看报告|0";
    QTest::newRow("task of mine") << false << TypeTask << true << true << false
                                  << "111|编辑任务/计划|分配任务|修改报告|1";
    // Differs from the row above only in the reviewed report. That changes the report caption from
    // modify to view but leaves deleting enabled.
    QTest::newRow("task of mine, report reviewed")
        << false << TypeTask << true << true << true << "111|编辑任务/计划|分配任务|查看报告|1";
    // For the user's own plan the allot item turns into submitting the plan.
    QTest::newRow("plan of mine") << false << TypePlan << true << false << false
                                  << "111|编辑任务/计划|提交计划|修改报告|1";
    // Not yet approved, so another's plan can still be edited and deleted, but not allotted.
    QTest::newRow("plan of another")
        << false << TypePlan << false << false << false << "110|编辑任务/计划|分配任务|查看报告|0";
}

void TestPlanRules::planMenus()
{
    QFETCH(bool, empty);
    QFETCH(int, type);
    QFETCH(bool, mine);
    QFETCH(bool, approved);
    QFETCH(bool, reviewedReport);
    QFETCH(QString, expected);
    // Filled by position, so the order must match the struct. The fixed true is hasReports, which
    // is switched off further down.
    PlanFacts facts{empty, type, mine, approved, true, reviewedReport};
    const PlanMenus m = UpdatePlanMenus(facts);
    // Packs the menu state into one string, so a failure shows all of it at once. The user's own
    // task gives "111|编辑任务/计划|分配任务|修改报告|1".
    const QString got = QStringLiteral("%1%2%3|%4|%5|%6|%7")
                            .arg(int(m.editEnabled))
                            .arg(int(m.deleteEnabled))
                            .arg(int(m.allotEnabled))
                            .arg(m.editCaption, m.allotCaption, m.editReportCaption)
                            .arg(int(m.deleteReportEnabled));
    QCOMPARE(got, expected);
    // With reports present, these two items depend only on whether the list is empty.
    QCOMPARE(m.newReportEnabled, !empty);
    QCOMPARE(m.editReportEnabled, !empty);

    // Without reports there is no report to edit or delete.
    facts.hasReports = false;
    const PlanMenus none = UpdatePlanMenus(facts);
    QVERIFY(!none.editReportEnabled);
    QVERIFY(!none.deleteReportEnabled);
}

void TestPlanRules::planRightsRefuseDeletingOthersApprovedPlan()
{
    // The user's own approved task, whose menu allows deleting; a refusal below must therefore
    // come from ApplyPlanRights.
    const PlanMenus menus = UpdatePlanMenus({false, TypeTask, true, true, false, false});
    const PlanRights all{true, true, true};
    QVERIFY(ApplyPlanRights(menus, all, true, true).deleteEnabled);
    // Even with all rights, delete is refused for the pair true, false (approved, not the user's
    // own). Changing either value, as the lines before and after do, allows it again.
    QVERIFY(!ApplyPlanRights(menus, all, true, false).deleteEnabled);
    QVERIFY(ApplyPlanRights(menus, all, false, false).deleteEnabled);
    // An empty PlanRights grants nothing, so new, edit and delete are all off although the menu
    // itself would allow them.
    const PlanMenuRights none = ApplyPlanRights(menus, {}, false, true);
    QVERIFY(!none.newEnabled && !none.editEnabled && !none.deleteEnabled);
    // Viewing another's task needs no edit right.
    const PlanMenus view = UpdatePlanMenus({false, TypeTask, false, true, false, false});
    QVERIFY(ApplyPlanRights(view, {}, true, false).editEnabled);
}

// The rows sit on the limits of the rule. For a task, 0 or less is not begun, 1 to 99 is under way
// and 100 is done. A plan stays in the applying state whatever its percentage.
void TestPlanRules::planState_data()
{
    QTest::addColumn<bool>("isTask");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<bool>("applies");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("warned");

    // A negative percentage is brought up to 0 and also gives a warning.
    QTest::newRow("task -5") << true << "-5" << true << StateNotBegun << 0 << true;
    QTest::newRow("task 0") << true << "0" << true << StateNotBegun << 0 << false;
    QTest::newRow("task 1") << true << "1" << true << StateUnderWay << 1 << false;
    QTest::newRow("task 50") << true << "50" << true << StateUnderWay << 50 << false;
    QTest::newRow("task 99") << true << "99" << true << StateUnderWay << 99 << false;
    QTest::newRow("task 100") << true << "100" << true << StateDone << 100 << false;
    // Text that is no number means the rule doesn't apply. The remaining columns are fillers,
    // because planState returns before it compares them.
    QTest::newRow("task abc") << true << "abc" << false << QString() << 0 << false;
    QTest::newRow("plan 0") << false << "0" << true << StateApplying << 0 << false;
    QTest::newRow("plan 50") << false << "50" << true << StateApplying << 50 << false;
    QTest::newRow("plan 100") << false << "100" << true << StateApplying << 100 << false;
    QTest::newRow("plan -5") << false << "-5" << true << StateApplying << 0 << true;
}

void TestPlanRules::planState()
{
    QFETCH(bool, isTask);
    QFETCH(QString, progress);
    QFETCH(bool, applies);
    QFETCH(QString, state);
    QFETCH(int, percent);
    QFETCH(bool, warned);
    // A state chosen by hand gives way to the derived one.
    const PlanState got = UpdatePlanState(isTask, progress, StateDone);
    QCOMPARE(got.applies, applies);
    if (!applies)
        return;
    QCOMPARE(got.state, state);
    QCOMPARE(got.progress, percent);
    // The message must be there exactly when the row expects a warning, so an unwanted one fails
    // as well.
    QCOMPARE(got.message.isEmpty(), !warned);
    if (warned)
        QCOMPARE(got.message, QStringLiteral("已完成的百分比不能为负数！"));
}

// Each row up to the missing end date fills in one more field than the row before, so the messages
// also fix the order of the checks. An empty message means that the plan passes.
void TestPlanRules::planChecks_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("message");
    const QDate d(2026, 12, 7);
    // Two spaces count as no title. State, class and dates are missing too, but only the title is
    // reported.
    QTest::newRow("blank title") << "  "
                                 << ""
                                 << "" << QDate() << QDate() << "请输入主题！";
    QTest::newRow("no state") << "t"
                              << ""
                              << "" << QDate() << QDate() << "请选择状态！";
    QTest::newRow("no class") << "t" << StateNotBegun << "" << QDate() << QDate() << "请选择类别！";
    QTest::newRow("no begin") << "t" << StateNotBegun << "x" << QDate() << QDate()
                              << "请选择开始日期，请检查！";
    QTest::newRow("no end") << "t" << StateNotBegun << "x" << d << QDate()
                            << "请选择结束日期，请检查！";
    // Class x is unknown here as well, yet the date message wins: the class is looked up only
    // after the dates are in order.
    QTest::newRow("end before begin")
        << "t" << StateNotBegun << "x" << d << d.addDays(-1) << "开始日期不能大于截止日期";
    QTest::newRow("unknown class")
        << "t" << StateNotBegun << "x" << d << d << "类别\"x\"不存在,请检查！";
    // A plan may begin and end on the same day.
    QTest::newRow("equal dates pass") << "t" << StateNotBegun << "未确定" << d << d << "";
}

void TestPlanRules::planChecks()
{
    QFETCH(QString, title);
    QFETCH(QString, state);
    QFETCH(QString, className);
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    QFETCH(QString, message);
    // The second argument lists the known classes. It holds only 未确定, which is why x is reported
    // as unknown.
    QCOMPARE(CheckPlan({title, state, className, begin, end}, {QStringLiteral("未确定")}), message);
}

void TestPlanRules::rowStyle_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("style");
    // The end date is compared with 7 December 2026, so 6 December is overdue unless the plan is
    // done. The day itself is not overdue, and neither is a plan without an end date.
    QTest::newRow("yesterday, under way")
        << StateUnderWay << "2026-12-06" << int(RowStyle::Overdue);
    QTest::newRow("yesterday, done") << StateDone << "2026-12-06" << int(RowStyle::Done);
    QTest::newRow("today") << StateUnderWay << "2026-12-07" << int(RowStyle::Normal);
    QTest::newRow("no end date") << StateUnderWay << "" << int(RowStyle::Normal);
}

void TestPlanRules::rowStyle()
{
    QFETCH(QString, state);
    QFETCH(QString, end);
    QFETCH(int, style);
    QCOMPARE(int(PlanRowStyle(state, end, QDate(2026, 12, 7))), style);
}

// Fields is a comma-separated list whose entries carry their operator as a suffix: none for
// equality, >= or <= for a limit, and in for a name list. The values pair with the fields by
// position.
void TestPlanRules::conditions_data()
{
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("periods");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    const QString names = QStringLiteral("'张三','李四'");
    QTest::newRow("all departments")
        << AllItems << AllItems << false << "User_Sale_Man_Namein" << QVariantList{names};
    QTest::newRow("department, all users")
        << "销售部" << AllItems << false << "User_Sale_Man_Namein" << QVariantList{names};
    // Only a department and a user given together lead to a condition on the single name.
    QTest::newRow("department and user")
        << "销售部"
        << "李四" << false << "User_Sale_Man_Name" << QVariantList{"李四"};
    // The user is 李四, but with all departments chosen the condition is still the whole name list.
    // The last day of each period gets 23:59:59 appended, so times during that day are included.
    QTest::newRow("periods, state and class")
        << AllItems << "李四" << true
        << "Plan_WorkPlan_BeginTime>=,Plan_WorkPlan_BeginTime<=,Plan_WorkPlan_EndTime>=,"
           "Plan_WorkPlan_EndTime<=,User_Sale_Man_Namein,Plan_WorkPlan_State,"
           "Plan_WorkPlan_Class_Name"
        << QVariantList{"2026-01-01", "2026-12-31 23:59:59", "2026-12-01", "2026-12-07 23:59:59",
                        names,        StateUnderWay,         "未确定"};
}

void TestPlanRules::conditions()
{
    QFETCH(QString, department);
    QFETCH(QString, user);
    QFETCH(bool, periods);
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    // Without periods, the begin, end, state and class members keep their defaults and must add no
    // conditions.
    PlanQueryInput input;
    input.department = department;
    input.user = user;
    input.userNames = QStringLiteral("'张三','李四'");
    if (periods) {
        // The two periods differ, so mixing up begin and end would show in the values.
        input.begin = {false, QDate(2026, 1, 1), QDate(2026, 12, 31)};
        input.end = {false, QDate(2026, 12, 1), QDate(2026, 12, 7)};
        input.state = StateUnderWay;
        input.className = QStringLiteral("未确定");
    }
    const QueryConditions got = PlanConditions(input);
    QCOMPARE(got.fields, fields);
    QCOMPARE(got.values, values);
}

void TestPlanRules::userNamesDoubleQuotes()
{
    // A quote inside a name is doubled, so O'Neil becomes 'O''Neil' and can't end the SQL literal
    // early. The user's own name is added last.
    QCOMPARE(BuildUserNameList({QStringLiteral("O'Neil"), QStringLiteral("李四")},
                               QStringLiteral("张三")),
             QStringLiteral("'O''Neil','李四','张三'"));
    // Nobody visible: still the user himself, never an empty list.
    QCOMPARE(BuildUserNameList({}, QStringLiteral("张三")), QStringLiteral("'张三'"));
}

void TestPlanRules::workReportMenusAndButtons()
{
    using namespace WorkReportRules;
    // With an empty list even full rights leave only the new item enabled, since there is no
    // report to act on.
    const ReportMenus empty = UpdateMenuRights(true, {true, true, true});
    QVERIFY(empty.newEnabled && !empty.editEnabled && !empty.deleteEnabled && !empty.submitEnabled);
    // With reports listed but no rights, submitting stays enabled: it needs no right of its own.
    const ReportMenus noRights = UpdateMenuRights(false, {});
    QVERIFY(!noRights.newEnabled && !noRights.editEnabled && !noRights.deleteEnabled &&
            noRights.submitEnabled);
    // The second argument tells whether the report is reviewed. Reviewing and taking the review
    // back exclude each other.
    const ReviewButtons open = UpdateReviewButtons(false, false);
    QVERIFY(open.reviewEnabled && !open.unreviewEnabled && open.dropEnabled);
    const ReviewButtons done = UpdateReviewButtons(false, true);
    QVERIFY(!done.reviewEnabled && done.unreviewEnabled);
    // A true first argument switches off dropping.
    QVERIFY(!UpdateReviewButtons(true, false).dropEnabled);
    // No class chosen gives an empty filter rather than a comparison with an empty ID. In the next
    // case the quote in a'b is doubled.
    QCOMPARE(ClassFilter(QString()), QString());
    QCOMPARE(ClassFilter(QStringLiteral("a'b")), QStringLiteral("Plan_WorkReport_Class_ID='a''b'"));
}

void TestPlanRules::workReportChecks()
{
    using namespace WorkReportRules;
    // The labels are passed in and quoted in the messages, so the messages follow whatever
    // captions the caller supplies.
    const ReportLabels labels{QStringLiteral("报告类别"), QStringLiteral("提交日期"),
                              QStringLiteral("报告内容")};
    const QDate d(2026, 12, 7);
    // Everything is missing here, but only the first gap, the class, is reported. Each later case
    // fills one more field, down to the empty result of a complete report.
    QCOMPARE(CheckReport({"", QDate(), ""}, labels), QStringLiteral("请选择\"报告类别\""));
    QCOMPARE(CheckReport({"C", QDate(), ""}, labels), QStringLiteral("请选择\"提交日期\""));
    QCOMPARE(CheckReport({"C", d, ""}, labels), QStringLiteral("请填写\"报告内容\""));
    QCOMPARE(CheckReport({"C", d, "x"}, labels), QString());
}

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestPlanRules)
#include "tst_PlanRules.moc"
