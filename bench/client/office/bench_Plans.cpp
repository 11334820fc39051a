// 5,000 plans with 20,000 status reports: moving to the next plan with its reports and
// status (at most 5 ms), and the user-name list over 1,000 visible users (at most 2 ms).
#include <DM_Client.h>
#include <DM_MyOffice.h>
#include <DataSet.h>
#include <PlanBook.h>

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// Fills the office module's data sets with generated plans, reports and users, with no database
// behind them, and times two things the plan window needs. Each benchmark builds its own Plans
// object before its loop, so filling is not measured. Moving the cursor of the plan set drives the
// first benchmark: the report filter, the plan's facts and the status text follow from the record
// it stands on.
constexpr int kPlans = 5000;
constexpr int kReportsPerPlan = 4;
constexpr int kUsers = 1000;

// Gives the set text fields with these names and opens it empty. The records appended later list
// their values in the same order as the names.
void makeFields(kestrel::DataSet& set, std::initializer_list<const char*> names)
{
    QList<kestrel::DataField> fields;
    for (const char* name : names)
        fields.append({QString::fromLatin1(name), kestrel::FieldKind::Text, 100});
    set.setFields(fields);
    set.open();
}

// The client is declared before the office module that is constructed with it, and so is destroyed
// after it.
struct Plans
{
    Plans() : office(client)
    {
        client.CurrentUserID = QStringLiteral("U1");
        client.CurrentUserName = QStringLiteral("张三");
        kestrel::DataSet& plans = *office.pmx_Plan_WorkPlan;
        makeFields(plans, {"Plan_WorkPlan_ID", "Plan_WorkPlan_Title", "Plan_WorkPlan_EndTime",
                           "Plan_WorkPlan_State", "Plan_WorkPlan_Type", "Plan_WorkPlan_ReView",
                           "User_Sale_Man_ID", "User_Sale_Man_Name"});
        kestrel::DataSet& reports = *office.pmx_Plan_WorkPlan_Report;
        makeFields(reports, {"Plan_WorkPlan_Report_ID", "Plan_WorkPlan_ID", "User_Sale_Man_Name",
                             "Plan_WorkPlan_Report_Content", "Plan_WorkPlan_Report_ReViewed"});
        for (int i = 0; i < kPlans; ++i) {
            // Padded to five digits: i = 42 gives P00042, and its reports are P000420 to P000423.
            const QString id = QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
            plans.appendRecord({id, QStringLiteral("计划 %1").arg(i), QStringLiteral("2026-12-31"),
                                QStringLiteral("进行中"), QStringLiteral("2"), QStringLiteral("1"),
                                QStringLiteral("U1"), QStringLiteral("张三")});
            for (int r = 0; r < kReportsPerPlan; ++r)
                reports.appendRecord({id + QString::number(r), id, QStringLiteral("李四"),
                                      QStringLiteral("报告"), QStringLiteral("0")});
        }
        // Puts the cursor on the first plan, so the benchmark's first next() moves to the second.
        plans.first();
        kestrel::DataSet& visible = office.queryRight();
        makeFields(visible, {"User_Sale_Man_ID", "User_Sale_Man_Name", "User_Department_ID"});
        // Each name holds an apostrophe, as in 用户'7, so building the list has to cope with quotes
        // in names.
        for (int i = 0; i < kUsers; ++i)
            visible.appendRecord({QStringLiteral("U%1").arg(i), QStringLiteral("用户'%1").arg(i),
                                  QStringLiteral("D1")});
    }
    TDM_ClientForm client;
    TDM_MyOfficeForm office;
};

void BM_NextPlan(benchmark::State& state)
{
    Plans data;
    kestrel::DataSet& plans = *data.office.pmx_Plan_WorkPlan;
    for (auto _ : state) {
        // The library chooses the number of rounds, which may exceed the number of plans, so the
        // walk starts over after the last one.
        if (!plans.next())
            plans.first();
        // Comes after the move, because the reports are filtered for the plan the cursor is now
        // on.
        data.office.plans().FilterReports();
        const PlanRules::PlanFacts facts = data.office.plans().CurrentFacts();
        benchmark::DoNotOptimize(PlanRules::UpdatePlanMenus(facts));
        benchmark::DoNotOptimize(
            PlanRules::PlanStatusText(true, plans.recordCount(), plans.recNo() + 1));
    }
}
BENCHMARK(BM_NextPlan)->Unit(benchmark::kMillisecond);

void BM_UserNameList(benchmark::State& state)
{
    Plans data;
    for (auto _ : state)
        benchmark::DoNotOptimize(data.office.plans().BuildUserNameList(PlanRules::AllItems));
}
BENCHMARK(BM_UserNameList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
