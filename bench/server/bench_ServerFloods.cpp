// The application server under floods, with its default bounds: a new client's first call
// (connect, Client ID, clock) on an idle server, while 1,000 silent peers from 40 addresses
// hold every slot before login, and while they keep coming back when ended; the server's resident
// memory while a user sends 1 MiB messages to a client of his that has hung, and after one 1 MiB
// message to 200 clients that have hung. Server and clients run in this process on loopback;
// run inside a throw-away cluster (PG* variables) and report the medians
// (--benchmark_repetitions with the median aggregate).
#include "../../tests/server/LoopbackClient.h"
#include "../../tests/server/LoopbackServer.h"
#include "../../tests/server/PgAppDatabase.h"
#include "../../tests/server/ProcessFigures.h"
#include "../../tests/server/ServerFixture.h"

#include <TCommBlock.h>
#include <TestPgCluster.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

using namespace kestrel;

namespace {

using loopback::Client;

constexpr int kSilent = 1000;
constexpr int kAddresses = 40;

// Turns the server's events (they run on this thread) until done() or the time is up.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Silent peers from 127.0.0.10 and up; with comeBack, each one the server ends comes back
// at once.
class SilentCrowd
{
public:
    SilentCrowd(quint16 port, bool comeBack) : m_comeBack(comeBack)
    {
        for (int a = 0; a < kAddresses; ++a)
            m_threads.emplace_back([this, port, a] { hold(port, a); });
    }
    ~SilentCrowd()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }
    int reconnects() const { return m_reconnects.load(); }
    bool allConnected() const { return m_connected.load() == kSilent; }

private:
    void hold(quint16 port, int index)
    {
        const QByteArray source = "127.0.0." + QByteArray::number(10 + index);
        std::vector<int> fds;
        for (int i = 0; i < kSilent / kAddresses; ++i)
            fds.push_back(figures::rawConnection(port, source.constData()));
        m_connected += int(fds.size());
        while (!m_stop) {
            if (!m_comeBack) {
                QThread::msleep(20);
                continue;
            }
            for (int& fd : fds) {
                if (fd >= 0 && !figures::closedByServer(fd))
                    continue;
                if (fd >= 0)
                    ::close(fd);
                fd = figures::rawConnection(port, source.constData());
                ++m_reconnects;
            }
            QThread::msleep(20);
        }
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }

    const bool m_comeBack;
    std::atomic<int> m_connected{0};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_reconnects{0};
    std::vector<std::thread> m_threads;
};

struct Bed
{
    QTemporaryDir dir;
    QString database;
    QString role;
    LoopbackServer server;

    QSqlDatabase db() { return QSqlDatabase::database("bench"); }

    bool setUp()
    {
        database = TestPgCluster::createScratchDatabase("floodbench");
        if (database.isEmpty())
            return false;
        TestPgCluster::addConnection("bench", database);
        role = "kestrel_flood_" + QUuid::createUuid().toString(QUuid::Id128).left(8);
        if (!db().open() || !fixture::run(db(), fixture::schemaStatements()) ||
            !fixture::run(db(), fixture::seedStatements()) ||
            !pgapp::createRole(db(), role, "app-pw"))
            return false;
        server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), database, role, "app-pw");
        server.context.catalogue = fixture::catalogue(dir);
        QString error;
        return server.start(dir.path(), &error);
    }

    std::unique_ptr<Client> connect()
    {
        auto c = std::make_unique<Client>(server.port(), 20000);
        if (!spinUntil([&] { return c->id() != u"0"; }))
            return nullptr;
        return c;
    }

    std::unique_ptr<Client> loggedIn(const QString& name, const QString& id, const QString& pw)
    {
        auto c = connect();
        if (c)
            c->server().Login(name, c->id(), "8000", id, pw);
        return c;
    }

    // Waits until only the clients left in this process are connected.
    void settle(int clients)
    {
        spinUntil([&] { return server.listener().connectionCount() == clients; }, 30000);
        spinUntil([] { return false; }, 1500);
    }
};

Bed* bed = nullptr;

void firstCall(benchmark::State& state)
{
    for (auto _ : state) {
        auto c = bed->connect();
        if (!c) {
            state.SkipWithError("no Client ID");
            return;
        }
        benchmark::DoNotOptimize(c->server().GetDateTime());
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
}

void BM_FirstCall_IdleServer(benchmark::State& state)
{
    firstCall(state);
}
BENCHMARK(BM_FirstCall_IdleServer)->Unit(benchmark::kMillisecond)->Iterations(40);

void firstCallAmidSilentCrowd(benchmark::State& state, bool comeBack)
{
    auto& listener = bed->server.listener();
    const quint64 acceptedBefore = listener.acceptedCount();
    SilentCrowd crowd(bed->server.port(), comeBack);
    // Every slot before login is taken before the first newcomer (well within the time a
    // silent peer is given).
    spinUntil([&] { return crowd.allConnected(); }, 5000);
    // The server has seen every arrival: a connect returns once the system has queued it,
    // before the server takes it; then its list holds what its transport holds.
    spinUntil([&] { return listener.acceptedCount() - acceptedBefore >= quint64(kSilent); }, 5000);
    spinUntil([&] { return listener.core().connections().count() == listener.connectionCount(); },
              5000);
    spinUntil([] { return false; }, 200);
    const int before = crowd.reconnects();
    firstCall(state);
    state.counters["silent_reconnects"] = crowd.reconnects() - before;
    state.counters["connections"] = bed->server.listener().connectionCount();
}

// The 1,000 stay connected and silent.
void BM_FirstCall_With1000SilentFrom40Addresses(benchmark::State& state)
{
    firstCallAmidSilentCrowd(state, false);
}
BENCHMARK(BM_FirstCall_With1000SilentFrom40Addresses)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

// Each one ended comes back at once, as fast as the machine lets 40 threads connect.
void BM_FirstCall_With1000SilentFrom40AddressesComingBack(benchmark::State& state)
{
    firstCallAmidSilentCrowd(state, true);
}
BENCHMARK(BM_FirstCall_With1000SilentFrom40AddressesComingBack)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

// A user sends 1 MiB messages to a client of his that has hung; without a bound the server
// would keep every one of them for it.
void BM_MemoryWhileFloodingAHungClient(benchmark::State& state)
{
    constexpr int kMessages = 200;
    for (auto _ : state) {
        state.PauseTiming();
        bed->settle(0);
        auto sender = bed->loggedIn(QStringLiteral("系统管理员"), "u1", "admin-pw");
        auto hung = bed->loggedIn(QStringLiteral("张三"), "u2", "sales-pw");
        spinUntil([] { return false; }, 1500); // the online list
        hung->state.hung = true;
        const QString payload(1 << 20, QLatin1Char('m'));
        const qint64 start = figures::residentKiB();
        qint64 peak = start;
        state.ResumeTiming();
        for (int i = 0; i < kMessages; ++i) {
            sender->server().SendMsg(
                TCommBlock{QStringLiteral("77"), {}, payload, QStringLiteral("u2")}.encode(),
                sender->id());
            QCoreApplication::processEvents();
            peak = std::max(peak, figures::residentKiB());
        }
        state.PauseTiming();
        state.counters["peak_MiB_above_start"] = double(peak - start) / 1024;
        state.counters["hung_client_dropped"] =
            bed->server.listener().core().connections().count() == 1 ? 1 : 0;
        hung->state.hung = false;
        hung.reset();
        sender.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MemoryWhileFloodingAHungClient)->Unit(benchmark::kMillisecond)->Iterations(1);

// One 1 MiB message to 200 connections that have hung: the message is held once for all.
void BM_MemoryOfOneMessageTo200HungClients(benchmark::State& state)
{
    constexpr int kClients = 200;
    for (auto _ : state) {
        state.PauseTiming();
        bed->settle(0);
        auto sender = bed->loggedIn(QStringLiteral("系统管理员"), "u1", "admin-pw");
        std::vector<std::unique_ptr<Client>> hung;
        for (int i = 0; i < kClients; ++i) {
            hung.push_back(bed->loggedIn(QStringLiteral("张三"), "u2", "sales-pw"));
            if (!hung.back()) {
                state.SkipWithError("no Client ID");
                return;
            }
        }
        spinUntil([] { return false; }, 1500); // the online list
        for (auto& c : hung)
            c->state.hung = true;
        const qint64 start = figures::residentKiB();
        state.ResumeTiming();
        sender->server().SendMsg(
            TCommBlock{
                QStringLiteral("77"), {}, QString(1 << 20, QLatin1Char('m')), QStringLiteral("u2")}
                .encode(),
            sender->id());
        spinUntil([] { return false; }, 3000); // relayed and written as far as the peers take
        state.PauseTiming();
        state.counters["MiB_above_start"] = double(figures::residentKiB() - start) / 1024;
        for (auto& c : hung)
            c->state.hung = false;
        hung.clear();
        sender.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MemoryOfOneMessageTo200HungClients)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    figures::raiseOpenFileLimit(8192);
    Bed b;
    if (!TestPgCluster::available() || !b.setUp()) {
        fprintf(stderr, "no PostgreSQL to run against (run inside pg-throwaway.sh)\n");
        return 1;
    }
    bed = &b;
    benchmark::RunSpecifiedBenchmarks();
    bed = nullptr;
    b.server.stop();
    QSqlDatabase::database("bench", false).close();
    QSqlDatabase::removeDatabase("bench");
    TestPgCluster::dropDatabase(b.database);
    pgapp::dropRole(b.role);
    return 0;
}
