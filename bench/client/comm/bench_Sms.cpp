// The SMS figures: 10,000 numbers sent to the fake SMS service (posts, time, resident
// memory) and the automatic-SMS rules tree filled with 2,000 categories.
#include "DialogRecorder.h"
#include "FakeSmsServer.h"
#include "RightsFixture.h"

#include <ClientConfig.h>
#include <ServiceAccounts.h>
#include <SmsRules.h>
#include <SmsSending.h>
#include <TNodeSet.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

// Resident memory comes from the second field of statm, which counts pages. The factor 4 turns
// pages of 4 KB into KB: a field of 6000 gives 24000. Where the file can't be opened the result is
// 0.
long residentKb()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLong() * 4;
}

// 10,000 numbers in batches of 100: 100 posts per text piece, each batch logged.
void BM_SendTenThousand(benchmark::State& state)
{
    for (auto _ : state) {
        // The fixture, the fake server, the account and the number list are built while the clock
        // is stopped, so their cost stays out of the figure.
        state.PauseTiming();
        rightsfixture::LocalClient local;
        FakeSmsServer sms;
        sms.start();
        local.form->ClientSettings.setValue(ClientConnectionSettings::section(),
                                            TDM_ClientForm::smsAddressKey(),
                                            sms.baseUrl().toString());
        QSqlQuery(local.db()).exec("insert into Node_Users values ('acct', 'p', 'E01', 'Node')");
        QStringList numbers;
        // Each number is 139 and the counter padded with zeros to eight digits, so i = 7 gives
        // 13900000007. All 10,000 are distinct and eleven digits long.
        for (int i = 0; i < 10000; ++i)
            numbers << QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
        ServiceAccounts accounts(*local.form, ServiceAccounts::Kind::Sms);
        accounts.openIfClosed();
        DialogRecorder dialogs;
        const QStringList batches = SmsRules::splitBatches(numbers);
        // Read after the numbers and batches exist, so that the growth reported below leaves their
        // memory out.
        const long before = residentKb();
        state.ResumeTiming();
        const int sent = SmsSending(accounts).sendAll(batches, QStringLiteral("会议通知\r\n")).sent;
        state.PauseTiming();
        // The posts are counted on the server's side, from the requests it received, while
        // batches_sent is what the sender itself reports.
        state.counters["posts"] = double(sms.requests.size());
        state.counters["batches_sent"] = sent;
        state.counters["rss_growth_kb"] = double(residentKb() - before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SendTenThousand)->Unit(benchmark::kMillisecond)->Iterations(1);

// The category tree of 2,000 categories, ten levels of 200.
void BM_RulesTree(benchmark::State& state)
{
    rightsfixture::LocalClient local;
    QSqlQuery insert(local.db());
    // One transaction around the 2,000 inserts avoids a commit for each row.
    QSqlQuery(local.db()).exec("begin");
    insert.prepare("insert into NodeSet_Type (NodeSet_Type_ID, NodeSet_Type_ParentID, "
                   "NodeSet_Type_Name) values (?, ?, ?)");
    for (int i = 0; i < 2000; ++i) {
        insert.addBindValue(QStringLiteral("T%1").arg(i));
        // The first 200 categories are roots with parent -1, and each later one hangs under the
        // category 200 before it: T200 under T0, T1999 under T1799. That gives 200 chains of ten.
        // The values are bound by position, so their order must follow the column list.
        insert.addBindValue(i < 200 ? QStringLiteral("-1") : QStringLiteral("T%1").arg(i - 200));
        insert.addBindValue(QStringLiteral("类别%1").arg(i));
        insert.exec();
    }
    QSqlQuery(local.db()).exec("commit");
    // The window is made once, after the commit, so the loop measures the filling of the tree and
    // not the building of the form.
    TTNodeSetForm window(local.form.get());
    for (auto _ : state)
        window.FillTree();
}
BENCHMARK(BM_RulesTree)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // must be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
