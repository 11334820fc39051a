// 2,000 memos of one user: the marks of a month (at most 100 ms) and one alarm tick with
// nothing due (at most 5 ms; it runs on the main thread every 5 s).
#include <DM_Client.h>
#include <DM_MyOffice.h>
#include <DataSet.h>

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// Measures two operations of the office module on a diary held in memory. Each benchmark builds
// its own Diary, which fills the calendar set and fixes the clock, and then calls the module
// directly in the loop. The memo dates, their completion date and the fixed clock belong together:
// changing one of them alone can make memos due and alter what is measured.
constexpr int kMemos = 2000;

void fillDiary(kestrel::DataSet& memos)
{
    QList<kestrel::DataField> fields;
    for (const char* name :
         {"Calendar_ID", "User_Sale_Man_ID", "Calendar_Date", "Calendar_Time", "Calendar_Contents",
          "Calendar_Calendar_Week", "Calendar_Alarm", "Calendar_Alarm_Music", "Calendar_Completed",
          "Calendar_Complete_Date", "Calendar_Complete_Time", "Cust_ID", "Cust_Name"}) {
        const QString field = QString::fromLatin1(name);
        fields.append({field,
                       field == QLatin1String("Calendar_Alarm") ? kestrel::FieldKind::Integer
                                                                : kestrel::FieldKind::Text,
                       200});
    }
    memos.setFields(fields);
    memos.open();
    const QStringList kinds = CalendarRules::repeatKinds();
    const QDate first(2025, 1, 1);
    for (int i = 0; i < kMemos; ++i) {
        // Repeating memos all done today, once memos in the past done: nothing rings.
        const QString kind = kinds.at(i % kinds.size());
        // The values follow the order of the 13 fields above. Dates run over 700 days from
        // 2025-01-01 to 2026-12-01, so all lie before the fixed clock: memo 750 falls on day 50,
        // 2025-02-20.
        memos.appendRecord({QString::number(i), QStringLiteral("U1"),
                            first.addDays(i % 700).toString(Qt::ISODate),
                            QStringLiteral("09:00:00"), QStringLiteral("备忘内容"), kind, 1,
                            QString(), CalendarRules::Done, QStringLiteral("2026-12-07"),
                            QStringLiteral("09:00:00"), QString(), QString()});
    }
}

struct Diary
{
    Diary() : office(client)
    {
        fillDiary(*office.pmx_Plan_Calendar);
        office.setClock([] { return QDateTime(QDate(2026, 12, 7), QTime(10, 0)); });
    }
    // Declared ahead of office, which is constructed from it, and therefore also destroyed after
    // it; the order of these two members must stay.
    TDM_ClientForm client;
    TDM_MyOfficeForm office;
};

void BM_MonthMarks(benchmark::State& state)
{
    Diary diary;
    // Just two memos, 699 and 1399, carry a date of their own in this month; further marks can
    // come only from repeating ones.
    for (auto _ : state)
        benchmark::DoNotOptimize(diary.office.DueDaysOfMonth(2026, 12));
}
BENCHMARK(BM_MonthMarks)->Unit(benchmark::kMillisecond);

void BM_AlarmTick(benchmark::State& state)
{
    Diary diary;
    // Calls the timer's handler directly, so the ticks follow one another without waiting for the
    // interval.
    for (auto _ : state)
        diary.office.Timer1Timer();
    diary.office.Timer1.stop();
}
BENCHMARK(BM_AlarmTick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
