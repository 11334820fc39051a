// The application server's database sessions under many logged-in clients: the sessions and
// the server's memory for 1,000 logged-in idle clients (the clients run in a child process,
// so the growth measured here is the server's), and the calls per second and their latency
// over 100 logged-in connections calling at once, reads and writes apart. Run inside a
// throw-away cluster (PG* variables), pinned with taskset -c 4,5, and report the medians of
// three (--benchmark_repetitions=3 --benchmark_report_aggregates_only=true).
#include "../../tests/server/LoopbackClient.h"
#include "../../tests/server/LoopbackServer.h"
#include "../../tests/server/PgAppDatabase.h"
#include "../../tests/server/ProcessFigures.h"
#include "../../tests/server/ServerFixture.h"

#include <DataPacket.h>
#include <NamedQueryRequest.h>
#include <TLQDataPacket.h>
#include <TestPgCluster.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <thread>

using namespace kestrel;

namespace {

using loopback::Client;

// KESTREL_BENCH_IDLE_CLIENTS sets another number (a server with a session per client needs
// max_connections above it).
const int kIdleClients = qEnvironmentVariableIsSet("KESTREL_BENCH_IDLE_CLIENTS")
                             ? qEnvironmentVariableIntValue("KESTREL_BENCH_IDLE_CLIENTS")
                             : 1000;
constexpr int kCallingClients = 100;
constexpr int kCallSeconds = 5;

bool spinUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QString customerRequest(const QString& key)
{
    QString out;
    NamedQueryRequestCodec::Encode({"pmx_Customer", "Cust_ID", {key}, {}, {}}, &out);
    return out;
}

QVariant insertDelta(const QString& key)
{
    DataDelta delta({DataField("Cust_ID", FieldKind::Text), DataField("Cust_Name", FieldKind::Text),
                     DataField("User_Sale_Man_ID", FieldKind::Text)});
    delta.addInserted({key, QStringLiteral("客户 ") + key, "u2"});
    return QVariantList{TLQDataPacket::ToVariant(DataPacket::encodeDelta(delta))};
}

// The child process: count clients log in as the sales user, each opens one query, as a
// client does after its login, and all stay idle until standard input closes. Their Client IDs come
// from the server's events, which the server's own process turns.
int runClientCrowd(quint16 port, int count)
{
    std::vector<std::unique_ptr<Client>> clients(count);
    std::atomic<int> failed{0};
    std::vector<std::thread> makers;
    constexpr int kMakers = 8;
    for (int m = 0; m < kMakers; ++m)
        makers.emplace_back([&, m] {
            for (int i = m; i < count; i += kMakers) {
                try {
                    auto c = std::make_unique<Client>(port, 120000);
                    QElapsedTimer wait;
                    wait.start();
                    while (c->id() == u"0" && wait.elapsed() < 60000)
                        QThread::msleep(5);
                    c->server().Login(QStringLiteral("张三"), c->id(), "8002", "u2", "sales-pw");
                    c->server().SetSQL(customerRequest("k2"), c->id());
                    clients[i] = std::move(c);
                } catch (const std::exception& e) {
                    if (++failed < 5)
                        std::fprintf(stderr, "client %d: %s\n", i, e.what());
                }
            }
        });
    for (std::thread& t : makers)
        t.join();
    std::printf("ready %d\n", count - failed.load());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

struct Bed
{
    QTemporaryDir dir;
    QString database;
    QString role;
    LoopbackServer server;
    std::vector<std::unique_ptr<Client>> calling;
    std::atomic<int> serial{0};

    QSqlDatabase db() { return QSqlDatabase::database("bench"); }

    bool setUp()
    {
        database = TestPgCluster::createScratchDatabase("sessionsbench");
        if (database.isEmpty())
            return false;
        TestPgCluster::addConnection("bench", database);
        role = "kestrel_sessions_" + QUuid::createUuid().toString(QUuid::Id128).left(8);
        if (!db().open() || !fixture::run(db(), fixture::schemaStatements()) ||
            !fixture::run(db(), fixture::seedStatements()) ||
            !pgapp::createRole(db(), role, "app-pw"))
            return false;
        server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), database, role, "app-pw");
        server.context.catalogue = fixture::catalogue(dir);
        server.context.writeRules = fixture::writeRules();
        // Everyone comes from 127.0.0.1 here and logs in at once.
        server.limits.maxAnonymous = 2 * kIdleClients;
        server.limits.maxAnonymousPerAddress = 2 * kIdleClients;
        server.limits.loginTimeoutMs = 600000;
        QString error;
        if (!server.start(dir.path(), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        return true;
    }

    std::unique_ptr<Client> loggedIn()
    {
        auto c = std::make_unique<Client>(server.port(), 60000);
        if (!spinUntil([&] { return c->id() != u"0"; }))
            return nullptr;
        c->server().Login(QStringLiteral("张三"), c->id(), "8002", "u2", "sales-pw");
        return c;
    }

    bool openCallingClients()
    {
        while (int(calling.size()) < kCallingClients) {
            auto c = loggedIn();
            if (!c)
                return false;
            calling.push_back(std::move(c));
        }
        spinUntil([] { return false; }, 1500); // the online-list broadcast after the logins
        return true;
    }

    int sessions()
    {
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("select count(*) from pg_stat_activity where usename = '%1'")
                        .arg(role)) ||
            !q.next())
            return -1;
        return q.value(0).toInt();
    }
};

Bed* bed = nullptr;

// Logs in the crowd in a child process and measures this process while it stays.
void BM_IdleLoggedInClients(benchmark::State& state)
{
    for (auto _ : state) {
        // A first round of logins leaves what the login path keeps for reuse behind.
        {
            std::vector<std::unique_ptr<Client>> warm;
            for (int i = 0; i < 20; ++i)
                warm.push_back(bed->loggedIn());
            spinUntil([] { return false; }, 1500);
        }
        const int others = int(bed->calling.size());
        spinUntil([&] { return bed->server.listener().connectionCount() == others; });
        spinUntil([] { return false; }, 1500);
        // The allocator keeps freed memory for reuse (up to 64 MiB a heap, ProcessMemory):
        // what the clients hold is read with that given back, on both sides.
        malloc_trim(0);
        const qint64 before = figures::residentKiB();
        QProcess crowd;
        crowd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        crowd.start(
            QCoreApplication::applicationFilePath(),
            {"--client-crowd", QString::number(bed->server.port()), QString::number(kIdleClients)});
        QByteArray out;
        const bool ready = spinUntil(
            [&] {
                out += crowd.readAllStandardOutput();
                return out.contains('\n') || crowd.state() == QProcess::NotRunning;
            },
            600000);
        const int loggedIn = ready ? out.split(' ').value(1).trimmed().toInt() : 0;
        if (loggedIn != kIdleClients) {
            state.SkipWithError("the crowd did not log in");
            crowd.kill();
            crowd.waitForFinished();
            return;
        }
        spinUntil([] { return false; }, 3000); // the online-list broadcasts settle
        const qint64 kept = figures::residentKiB();
        malloc_trim(0);
        const qint64 after = figures::residentKiB();
        state.counters["database_sessions"] = bed->sessions();
        state.counters["KiB_per_client"] = double(after - before) / kIdleClients;
        state.counters["KiB_per_client_with_kept_free"] = double(kept - before) / kIdleClients;
        state.counters["server_threads"] = figures::threadCount();
        crowd.closeWriteChannel();
        spinUntil([&] { return crowd.state() == QProcess::NotRunning; }, 120000);
        spinUntil([&] { return bed->server.listener().connectionCount() == others; }, 120000);
    }
}
BENCHMARK(BM_IdleLoggedInClients)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every calling client calls as fast as its answers come for a few seconds.
void calls(benchmark::State& state, bool writing)
{
    if (!bed->openCallingClients()) {
        state.SkipWithError("no calling clients");
        return;
    }
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::atomic<int> failures{0};
        std::vector<std::vector<qint64>> latencies(kCallingClients);
        std::vector<std::thread> threads;
        const int round = ++bed->serial;
        QElapsedTimer wall;
        wall.start();
        for (int i = 0; i < kCallingClients; ++i)
            threads.emplace_back([&, i] {
                Client& c = *bed->calling[i];
                QElapsedTimer t;
                for (int n = 0; !stop; ++n) {
                    const QString key = QStringLiteral("b%1_%2_%3").arg(round).arg(i).arg(n);
                    t.start();
                    try {
                        if (writing)
                            c.server().UpdateDataTables("Customer", "Cust_ID", insertDelta(key),
                                                        c.id());
                        else
                            benchmark::DoNotOptimize(
                                c.server().SetSQL(customerRequest("k2"), c.id()));
                    } catch (const std::exception&) {
                        ++failures;
                    }
                    latencies[i].push_back(t.nsecsElapsed());
                }
            });
        spinUntil([] { return false; }, kCallSeconds * 1000);
        stop = true;
        for (std::thread& t : threads)
            t.join();
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        std::vector<qint64> all;
        for (const auto& l : latencies)
            all.insert(all.end(), l.begin(), l.end());
        std::sort(all.begin(), all.end());
        const auto at = [&](double q) { return double(all[size_t(q * double(all.size() - 1))]); };
        state.counters["calls_per_s"] = double(all.size()) / seconds;
        state.counters["p50_ms"] = at(0.50) / 1e6;
        state.counters["p99_ms"] = at(0.99) / 1e6;
        state.counters["failures"] = failures.load();
        state.counters["database_sessions"] = bed->sessions();
        state.SetIterationTime(seconds);
    }
}

void BM_Calls100_Read(benchmark::State& state)
{
    calls(state, false);
}
BENCHMARK(BM_Calls100_Read)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Calls100_Write(benchmark::State& state)
{
    calls(state, true);
}
BENCHMARK(BM_Calls100_Write)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    figures::raiseOpenFileLimit(16384);
    if (argc == 4 && qstrcmp(argv[1], "--client-crowd") == 0)
        return runClientCrowd(quint16(QByteArray(argv[2]).toUInt()), QByteArray(argv[3]).toInt());
    benchmark::Initialize(&argc, argv);
    Bed b;
    if (!TestPgCluster::available() || !b.setUp()) {
        std::fprintf(stderr, "no PostgreSQL to run against (run inside pg-throwaway.sh)\n");
        return 1;
    }
    bed = &b;
    benchmark::RunSpecifiedBenchmarks();
    bed = nullptr;
    b.calling.clear();
    b.server.stop();
    QSqlDatabase::database("bench", false).close();
    QSqlDatabase::removeDatabase("bench");
    TestPgCluster::dropDatabase(b.database);
    pgapp::dropRole(b.role);
    return 0;
}
