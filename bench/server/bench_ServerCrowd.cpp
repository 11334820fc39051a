// The application server with a crowd of silent connections around it: a new client's first
// call and a message between two logged-in users, on an idle server and with 1,000 silent
// connections open; the server's memory and database sessions for those connections; and
// the time from PostgreSQL being back after a restart to the first call that succeeds. Server
// and clients run in this process on loopback; run inside a throw-away cluster (PG* variables)
// and report the medians (--benchmark_repetitions with the median aggregate).
#include "../../tests/server/LoopbackClient.h"
#include "../../tests/server/LoopbackServer.h"
#include "../../tests/server/PgAppDatabase.h"
#include "../../tests/server/ProcessFigures.h"
#include "../../tests/server/ServerFixture.h"

#include <DataPacket.h>
#include <NamedQueryRequest.h>
#include <TCommBlock.h>
#include <TLQDataPacket.h>
#include <TestPgCluster.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUuid>

#include <benchmark/benchmark.h>

using namespace kestrel;

namespace {

using figures::rawConnection;
using loopback::Client;

constexpr int kCrowd = 1000;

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

struct Bed
{
    QTemporaryDir dir;
    QString database;
    QString role;
    LoopbackServer server;
    std::unique_ptr<Client> sender;
    std::unique_ptr<Client> receiver;
    std::vector<int> crowd;

    QSqlDatabase db() { return QSqlDatabase::database("bench"); }

    bool setUp()
    {
        database = TestPgCluster::createScratchDatabase("crowdbench");
        if (database.isEmpty())
            return false;
        TestPgCluster::addConnection("bench", database);
        role = "kestrel_crowd_" + QUuid::createUuid().toString(QUuid::Id128).left(8);
        if (!db().open() || !fixture::run(db(), fixture::schemaStatements()) ||
            !fixture::run(db(), fixture::seedStatements()) ||
            !pgapp::createRole(db(), role, "app-pw"))
            return false;
        server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), database, role, "app-pw");
        server.context.catalogue = fixture::catalogue(dir);
        // Everyone comes from 127.0.0.1 here, and the crowd must stay for the measurements.
        server.limits.maxAnonymous = 4 * kCrowd;
        server.limits.maxAnonymousPerAddress = 4 * kCrowd;
        server.limits.loginTimeoutMs = 600000;
        QString error;
        if (!server.start(dir.path(), &error))
            return false;
        sender = loggedIn(QStringLiteral("系统管理员"), "u1", "admin-pw");
        receiver = loggedIn(QStringLiteral("张三"), "u2", "sales-pw");
        return sender && receiver;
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

    int sessions()
    {
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("select count(*) from pg_stat_activity where usename = '%1'")
                        .arg(role)) ||
            !q.next())
            return -1;
        return q.value(0).toInt();
    }

    // Opens the silent crowd and lets the server take every connection in. A silent peer
    // never answers its Client ID call, so the server ends it after the call's time-out:
    // measure right after opening.
    void openCrowd()
    {
        for (int i = 0; i < kCrowd; ++i)
            crowd.push_back(rawConnection(server.port()));
        spinUntil([&] { return server.listener().connectionCount() >= kCrowd + 2; });
        spinUntil([] { return false; }, 300); // their connect events
    }
    void closeCrowd()
    {
        for (int fd : crowd)
            ::close(fd);
        crowd.clear();
        spinUntil([&] { return server.listener().connectionCount() == 2; });
        spinUntil([] { return false; }, 1500); // the online-list broadcast after they leave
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

void message(benchmark::State& state)
{
    int serial = 0;
    for (auto _ : state) {
        const QString payload = QStringLiteral("m%1").arg(++serial);
        bed->sender->server().SendMsg(TCommBlock{QStringLiteral("77"), QStringLiteral("系统管理员"),
                                                 payload, QStringLiteral("张三")}
                                          .encode(),
                                      bed->sender->id());
        if (!spinUntil([&] {
                // The online list may come in between; look at the latest few.
                const QStringList got = bed->receiver->messages();
                return std::any_of(got.rbegin(), got.rbegin() + qMin<qsizetype>(got.size(), 3),
                                   [&](const QString& m) { return m.contains(payload); });
            })) {
            state.SkipWithError("message not delivered");
            return;
        }
    }
}

void BM_FirstCall_IdleServer(benchmark::State& state)
{
    firstCall(state);
}
BENCHMARK(BM_FirstCall_IdleServer)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_Message_IdleServer(benchmark::State& state)
{
    message(state);
}
BENCHMARK(BM_Message_IdleServer)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_FirstCall_With1000Silent(benchmark::State& state)
{
    bed->openCrowd();
    firstCall(state);
    bed->closeCrowd();
}
BENCHMARK(BM_FirstCall_With1000Silent)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_Message_With1000Silent(benchmark::State& state)
{
    bed->openCrowd();
    message(state);
    bed->closeCrowd();
}
BENCHMARK(BM_Message_With1000Silent)->Unit(benchmark::kMillisecond)->Iterations(200);

// Both ends of each link live in this process, but the silent end is a bare socket with no
// memory of its own in the process: the growth is the server's.
void BM_SilentConnectionCost(benchmark::State& state)
{
    for (auto _ : state) {
        const int sessionsBefore = bed->sessions();
        const qint64 before = figures::residentKiB();
        bed->openCrowd();
        const qint64 after = figures::residentKiB();
        state.counters["KiB_per_silent_connection"] = double(after - before) / kCrowd;
        state.counters["database_sessions_added"] = bed->sessions() - sessionsBefore;
        bed->closeCrowd();
    }
}
BENCHMARK(BM_SilentConnectionCost)->Iterations(1)->Unit(benchmark::kMillisecond);

bool pgCtl(const QString& dataDir, const QString& action)
{
    QStringList command{QStringLiteral("/usr/lib/postgresql/15/bin/pg_ctl"),
                        "-D",
                        dataDir,
                        "-m",
                        "fast",
                        "-w",
                        "-t",
                        "60",
                        action};
    if (::geteuid() == 0) // the cluster belongs to postgres; pg_ctl refuses root
        command = QStringList{"runuser", "-u", "postgres", "--"} + command;
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(command.takeFirst(), command);
    return p.waitForFinished(90000) && p.exitCode() == 0;
}

// From the moment PostgreSQL accepts connections again to the first call that succeeds on a
// connection whose session died with the old server.
void BM_FirstSuccessAfterRestart(benchmark::State& state)
{
    QSqlQuery q(bed->db());
    if (!q.exec("show data_directory") || !q.next()) {
        state.SkipWithError("no data directory");
        return;
    }
    const QString dataDir = q.value(0).toString();
    q.finish();
    const QString sql = [] {
        QString out;
        NamedQueryRequestCodec::Encode({"pmx_Customer", {}, {}, {}, {}}, &out);
        return out;
    }();
    for (auto _ : state) {
        bed->db().close();
        if (!pgCtl(dataDir, "stop") || !pgCtl(dataDir, "start") || !bed->db().open()) {
            state.SkipWithError("restart failed");
            return;
        }
        QElapsedTimer back;
        back.start();
        bool ok = false;
        while (!ok && back.elapsed() < 30000) {
            try {
                ok = bed->sender->server().SetSQL(sql, bed->sender->id()).isValid();
            } catch (const std::exception&) {
            }
        }
        state.SetIterationTime(double(back.nsecsElapsed()) / 1e9);
        if (!ok)
            state.SkipWithError("no call succeeded");
    }
}
BENCHMARK(BM_FirstSuccessAfterRestart)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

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
    b.sender.reset();
    b.receiver.reset();
    b.server.stop();
    QSqlDatabase::database("bench", false).close();
    QSqlDatabase::removeDatabase("bench");
    TestPgCluster::dropDatabase(b.database);
    pgapp::dropRole(b.role);
    return 0;
}
