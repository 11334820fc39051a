// An incoming-call notice through the application server on PostgreSQL: from a contact
// person's call datagram to the notice shown, with the caller's customer and contact found
// by their two named queries over the connection, among 5,000 customers and 25,000
// contact persons. Run inside a throw-away cluster (PG* variables) and headless
// (QT_QPA_PLATFORM=offscreen); the figure to watch is the median.
#include "CustomersPgBed.h"

#include <CustomersWindows.h>
#include <DataSet.h>
#include <KestrelApplication.h>
#include <MainTelephony.h>
#include <MsnPopForm.h>
#include <TelephonyDatagram.h>

#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

QStringList fill(const QString& me)
{
    return {QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_Phone, "
                           "User_Sale_Man_ID) select 'C' || g, '客户' || g, '0755' || g, %1 "
                           "from generate_series(0, 4999) g")
                .arg(me),
            QStringLiteral("insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, "
                           "Cust_Bond_Man_Name, User_Sale_Man_ID) select 'B' || g, 'C' || (g "
                           "%% 5000), '联系人' || g, %1 from generate_series(0, 24999) g")
                .arg(me)
                .replace("%%", "%"),
            QStringLiteral("insert into Base_Cust_Area (Base_Cust_Area_ID, "
                           "Base_Cust_Area_Country, Base_Cust_Area_Province, Base_Cust_Area_City, "
                           "Base_Cust_Area_Code) values ('A1', '中国', '广东', '深圳', '0755')")};
}

CustomersPgBed* g_bed = nullptr;

void BM_ContactCallToNotice(benchmark::State& state)
{
    TDM_ClientForm& client = *g_bed->client;
    QWidget window;
    TMainTelephony telephony(&window);
    telephony.ApplyFeatureSwitches(&client);
    kestrel::telephony::TelCallRecord call;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        telephony.suiMSNPopForm1->ClosePop();
        call.customerId = QStringLiteral("C%1").arg(i % 5000);
        call.contactId = QStringLiteral("B%1").arg(i);
        call.phone = QStringLiteral("0755%1").arg(i);
        ++i;
        const QByteArray datagram =
            kestrel::telephony::callDatagram(kestrel::telephony::ContactCall, call);
        state.ResumeTiming();
        telephony.HandleDatagram(datagram);
        benchmark::DoNotOptimize(telephony.suiMSNPopForm1->isShowingPop());
    }
    telephony.Stop();
}
BENCHMARK(BM_ContactCallToNotice)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->Repetitions(5)
    ->DisplayAggregatesOnly();

} // namespace

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    RegisterCustomersWindows();
    CustomersPgBed bed;
    if (!bed.setUp(QStringLiteral("callbench"), fill)) {
        std::fputs("no PostgreSQL cluster (run under tools/setup/pg-throwaway.sh)\n", stderr);
        bed.tearDown();
        return 1;
    }
    g_bed = &bed;
    bed.client->TelephonyOn = true;
    bed.client->NoticePort = 0;
    bed.client->OpenLookupDataSets();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_bed = nullptr;
    bed.tearDown();
    return 0;
}
