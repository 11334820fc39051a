// The application server against in-process PostgreSQL work of the same size: a one-row
// named query, a wide 5,000-row result loaded into the client's data set, a 1,000-row
// insert delta, and the server's memory per idle connection. Server and clients run in
// this process on loopback; run inside a throw-away cluster (PG* variables).
//
// Each read has two in-process baselines: the QPSQL driver the server uses today, and
// libpq on its own, which is as fast as any fetch from PostgreSQL can be: the limit.
#include "../../tests/server/LoopbackClient.h"
#include "../../tests/server/LoopbackServer.h"
#include "../../tests/server/PgAppDatabase.h"
#include "../../tests/server/ServerFixture.h"

#include <DataPacket.h>
#include <ILQAPPServer.h>
#include <ILQClientInfo.h>
#include <NamedQueryRequest.h>
#include <ServerListener.h>
#include <TLQDataPacket.h>
#include <TLQInvokeRegistry.h>
#include <TLQInvoker.h>
#include <TLQRIO.h>
#include <TLQTCPClient.h>
#include <TestPgCluster.h>

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

using namespace kestrel;

namespace {

using loopback::Client;

// Used both to fill Cust_Wide and to check what the wide reads return, so table and checks stay in
// step.
constexpr int kWideRows = 5000;
// Counts the key as well: Cust_ID plus F1 to F30. The column loop in setUp() therefore starts at
// 1, and the insert repeats its text expression kWideColumns - 1 = 30 times.
constexpr int kWideColumns = 31;

// Builds the encoded text that SetSQL takes. Without condFields and condValues the query is asked
// for with no condition, as the wide read does; the last two parts of the request stay empty here.
QString request(const QString& name, const QString& condFields = {},
                const QVariantList& condValues = {})
{
    QString out;
    NamedQueryRequestCodec::Encode({name, condFields, condValues, {}, {}}, &out);
    return out;
}

// State shared by the benchmarks, filled once by setUp(). Members are destroyed in reverse order,
// so the client goes before the server, and the server before the directory it was started on.
struct Bed
{
    QTemporaryDir dir;
    QString database;
    LoopbackServer server;
    std::unique_ptr<Client> client;
    // Runs on through both insert benchmarks and is never reset, so no key is handed out twice in
    // a run: if the first one ends at b3000, the next starts at b3001.
    int keySerial = 0;

    PGconn* pq = nullptr;

    // Looks the connection up by name at each call instead of keeping a handle in a member,
    // because a handle still held would count as in use when main() calls removeDatabase().
    QSqlDatabase db() { return QSqlDatabase::database("bench"); }

    bool connectLibpq()
    {
        // The byte arrays are named locals because the values array only borrows their pointers;
        // temporaries would be gone before PQconnectdbParams reads them.
        const QByteArray host = TestPgCluster::host().toUtf8();
        const QByteArray port = QByteArray::number(TestPgCluster::port());
        const QByteArray user = TestPgCluster::user().toUtf8();
        const QByteArray password = TestPgCluster::password().toUtf8();
        const QByteArray dbname = database.toUtf8();
        // The two arrays are matched by index and both end in a null pointer, which is how libpq
        // finds the end. A new option needs an entry at the same place in each.
        const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
        const char* values[] = {host.constData(),     port.constData(),   user.constData(),
                                password.constData(), dbname.constData(), nullptr};
        pq = PQconnectdbParams(keys, values, 0);
        // libpq hands back a connection object for a failed attempt too. It holds the error text
        // and still has to be freed, so pq keeps it and the destructor calls PQfinish.
        if (PQstatus(pq) != CONNECTION_OK) {
            fprintf(stderr, "libpq: %s", PQerrorMessage(pq));
            return false;
        }
        return true;
    }

    ~Bed()
    {
        if (pq)
            PQfinish(pq);
    }

    // Stops at the first step that fails. The order matters: the tables are filled before the
    // server starts, the catalogue and write rules are in place by then too, and the client can
    // connect only once the server has a port.
    bool setUp()
    {
        database = TestPgCluster::createScratchDatabase("serverbench");
        if (database.isEmpty())
            return false;
        TestPgCluster::addConnection("bench", database);
        if (!db().open() || !fixture::run(db(), fixture::schemaStatements()) ||
            !fixture::run(db(), fixture::seedStatements()))
            return false;
        QStringList columns{"Cust_ID varchar(50) primary key"};
        for (int c = 1; c < kWideColumns; ++c)
            columns.append(QStringLiteral("F%1 varchar(60)").arg(c));
        // PostgreSQL roles belong to the whole cluster and not to one database, so eight random
        // hex digits keep this name apart from the roles of other runs.
        const QString role = "kestrel_bench_" + QUuid::createUuid().toString(QUuid::Id128).left(8);
        // The first arg() puts the 30 joined text expressions in for %1, the second puts 5000 in
        // for %2. Row g = 17 gets the key 'w17' and the same text, with 17 in it, in each of F1 to
        // F30.
        if (!fixture::run(
                db(), {"create table Cust_Wide (" + columns.join(", ") + ")",
                       QStringLiteral("insert into Cust_Wide select 'w' || g, %1 from "
                                      "generate_series(1, %2) g")
                           .arg(QStringList(kWideColumns - 1, "'客户资料 ' || g || ' 某某路某某号'")
                                    .join(", "))
                           .arg(kWideRows)}) ||
            !pgapp::createRole(db(), role, "app-pw"))
            return false;
        server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), database, role, "app-pw");
        DataSet set;
        // The records below give their values by position, so they must follow the order of these
        // six fields.
        set.setFields(
            {DataField("functionname", FieldKind::Text, 100), DataField("query", FieldKind::Memo),
             DataField("memo", FieldKind::Memo), DataField("beforelogin", FieldKind::Boolean),
             DataField("sessionparams", FieldKind::Memo), DataField("rawidents", FieldKind::Memo)});
        set.open();
        // The one-row baselines spell out this same statement with "where Cust_ID = ..." in the
        // place of @where; change one and the others must follow, or the timings no longer compare
        // equal work.
        set.appendRecord({"pmx_Customer",
                          "select * from (select Cust_ID, Cust_Name from Customer) c "
                          "@where order by Cust_ID",
                          "", false, "", ""});
        set.appendRecord(
            {"pmx_Wide", "select * from Cust_Wide order by Cust_ID", "", false, "", ""});
        set.saveToFile(dir.filePath("ClientCtrl.dll"), false);
        server.context.catalogue.load(dir.filePath("ClientCtrl.dll"));
        server.context.writeRules = fixture::writeRules();
        QString error;
        if (!server.start(dir.path(), &error))
            return false;
        if (!connectLibpq())
            return false;
        client = connect();
        // Login needs the client's id, which connect() has waited for. The benchmarks pass the
        // same id with each call, so they run as this logged-in user.
        client->server().Login(QStringLiteral("系统管理员"), client->id(), "8001", "u1",
                               "admin-pw");
        return true;
    }

    // Waits for the id to change from its initial "0", for at most 2000 rounds of 2 ms, so at
    // least 4 seconds before giving up. The client is returned in either case; after a time-out
    // its id is still "0".
    std::unique_ptr<Client> connect()
    {
        auto c = std::make_unique<Client>(server.port(), 20000);
        // The Client ID call is made from this (the main) thread's events.
        for (int i = 0; i < 2000 && c->id() == u"0"; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        return c;
    }

    // Each call takes new keys from keySerial, so a delta can be applied once per iteration
    // without repeating a key from an earlier one.
    DataDelta insertDelta(int rows)
    {
        DataDelta delta({DataField("Cust_ID", FieldKind::Text),
                         DataField("Cust_Name", FieldKind::Text),
                         DataField("User_Sale_Man_ID", FieldKind::Text)});
        for (int r = 0; r < rows; ++r) {
            const QString key = QStringLiteral("b%1").arg(++keySerial);
            delta.addInserted({key, "客户 " + key, "u1"});
        }
        return delta;
    }
};

// Benchmark functions receive nothing but their state, so they reach the Bed through this pointer.
// It is set only while the benchmarks run; main() owns the object.
Bed* bed = nullptr;

// Resident memory of this process in KiB, from Linux's /proc. A line such as "VmRSS:   51200 kB"
// loses its six-character label, is trimmed to "51200 kB" and split at the space, giving 51200.
// Returns 0 if the file can't be opened or has no such line.
long rssKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

void BM_OneRowSetSQL_Loopback(benchmark::State& state)
{
    const QString sql = request("pmx_Customer", "Cust_ID", {"k1"});
    for (auto _ : state) {
        DataSet set;
        // Unpacking into a data set is part of the timed work, since that is the form in which a
        // client uses the result.
        set.loadPacket(
            bed->client->server().SetSQL(sql, bed->client->id()).value<TLQDataPacket>().Data);
        benchmark::DoNotOptimize(set.recordCount());
    }
}
BENCHMARK(BM_OneRowSetSQL_Loopback)->Unit(benchmark::kMicrosecond);

void BM_OneRowQuery_InProcess(benchmark::State& state)
{
    for (auto _ : state) {
        QSqlQuery q(bed->db());
        // Has to be set before the query is executed. It spares the driver from keeping rows for
        // moving backwards, which this loop never does.
        q.setForwardOnly(true);
        // Prepared anew in each iteration, so the cost of preparing is counted along with that of
        // executing.
        q.prepare("select * from (select Cust_ID, Cust_Name from Customer) c where Cust_ID = ? "
                  "order by Cust_ID");
        q.addBindValue("k1");
        q.exec();
        while (q.next())
            benchmark::DoNotOptimize(q.value(1).toString());
    }
}
BENCHMARK(BM_OneRowQuery_InProcess)->Unit(benchmark::kMicrosecond);

void BM_OneRowQuery_InProcessLibpq(benchmark::State& state)
{
    const char* key = "k1";
    for (auto _ : state) {
        // One text parameter: the null types leave PostgreSQL to infer its type, the null lengths
        // and formats mean a zero-terminated string, and the final 0 asks for the results as text.
        PGresult* res = PQexecParams(bed->pq,
                                     "select * from (select Cust_ID, Cust_Name from Customer) c "
                                     "where Cust_ID = $1 order by Cust_ID",
                                     1, nullptr, &key, nullptr, nullptr, 0);
        if (PQresultStatus(res) != PGRES_TUPLES_OK)
            state.SkipWithError(PQresultErrorMessage(res));
        for (int r = 0; r < PQntuples(res); ++r)
            benchmark::DoNotOptimize(
                QString::fromUtf8(PQgetvalue(res, r, 1), PQgetlength(res, r, 1)));
        // Each result belongs to the caller. A failed one must be cleared as well; it has no
        // tuples, so the loop above simply does nothing.
        PQclear(res);
    }
}
BENCHMARK(BM_OneRowQuery_InProcessLibpq)->Unit(benchmark::kMicrosecond);

void BM_WideResult_LoopbackIntoDataSet(benchmark::State& state)
{
    const QString sql = request("pmx_Wide");
    for (auto _ : state) {
        DataSet set;
        set.loadPacket(
            bed->client->server().SetSQL(sql, bed->client->id()).value<TLQDataPacket>().Data);
        if (set.recordCount() != kWideRows)
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_WideResult_LoopbackIntoDataSet)->Unit(benchmark::kMillisecond);

void BM_WideResult_InProcess(benchmark::State& state)
{
    for (auto _ : state) {
        QSqlQuery q(bed->db());
        q.setForwardOnly(true);
        q.exec("select * from Cust_Wide order by Cust_ID");
        int rows = 0;
        while (q.next()) {
            // Reads every cell as a QVariant, so the driver's conversion of all 31 columns is
            // counted, which the plain libpq read below leaves out.
            for (int c = 0; c < kWideColumns; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
        if (rows != kWideRows)
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_WideResult_InProcess)->Unit(benchmark::kMillisecond);

// The rows as libpq hands them over (text format), every value looked at once and nothing
// converted: no client of this database can fetch them faster.
void BM_WideResult_InProcessLibpq(benchmark::State& state)
{
    for (auto _ : state) {
        PGresult* res = PQexec(bed->pq, "select * from Cust_Wide order by Cust_ID");
        if (PQresultStatus(res) != PGRES_TUPLES_OK)
            state.SkipWithError(PQresultErrorMessage(res));
        // Copied out of the result because the row check comes after PQclear, when res may no
        // longer be read.
        const int rows = PQntuples(res);
        const int columns = PQnfields(res);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                benchmark::DoNotOptimize(PQgetvalue(res, r, c));
                benchmark::DoNotOptimize(PQgetlength(res, r, c));
            }
        }
        PQclear(res);
        if (rows != kWideRows)
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_WideResult_InProcessLibpq)->Unit(benchmark::kMillisecond);

void BM_Insert1000_UpdateDataTables(benchmark::State& state)
{
    for (auto _ : state) {
        // Building and encoding the 1,000 rows is kept off the clock; only the call is timed, from
        // sending the delta to the server's answer.
        state.PauseTiming();
        const QVariant tables =
            QVariantList{TLQDataPacket::ToVariant(DataPacket::encodeDelta(bed->insertDelta(1000)))};
        state.ResumeTiming();
        bed->client->server().UpdateDataTables("Customer", "Cust_ID", tables, bed->client->id());
    }
}
BENCHMARK(BM_Insert1000_UpdateDataTables)->Unit(benchmark::kMillisecond);

void BM_Insert1000_PreparedInProcess(benchmark::State& state)
{
    for (auto _ : state) {
        QSqlDatabase db = bed->db();
        // One transaction around all 1,000 inserts, so there is one commit per iteration. Without
        // it each insert would commit on its own, and those commits would weigh on the figure.
        db.transaction();
        QSqlQuery q(db);
        q.prepare("insert into Customer (Cust_ID, Cust_Name, User_Sale_Man_ID) values (?, ?, ?)");
        for (int r = 0; r < 1000; ++r) {
            const QString key = QStringLiteral("b%1").arg(++bed->keySerial);
            q.bindValue(0, key);
            q.bindValue(1, "客户 " + key);
            q.bindValue(2, "u1");
            if (!q.exec())
                state.SkipWithError("insert failed");
        }
        db.commit();
    }
}
BENCHMARK(BM_Insert1000_PreparedInProcess)->Unit(benchmark::kMillisecond);

// Both ends of each link live in this process, so the figure also holds the client side
// of the link: an upper bound of the server's own share. PostgreSQL's backends are apart.
void BM_IdleConnectionMemory(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        const long before = rssKb();
        std::vector<std::unique_ptr<Client>> idle;
        for (int i = 0; i < n; ++i)
            idle.push_back(bed->connect());
        QThread::msleep(200);
        const long after = rssKb();
        // Growth shared out over the connections: 5,000 KiB more for 50 of them gives 100.
        state.counters["KiB_per_connection"] = double(after - before) / n;
        idle.clear();
        // Turns the event loop for at least 200 ms so that the closing of the links can be handled
        // before the benchmark ends.
        for (int i = 0; i < 100; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
    }
}
// A single iteration, because memory freed by one pass can stay resident and would make the growth
// seen by a second pass look smaller.
BENCHMARK(BM_IdleConnectionMemory)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Bed b;
    // setUp() is tried only if a cluster is available. The benchmarks use bed without checking it,
    // so none may run after a failure here.
    if (!TestPgCluster::available() || !b.setUp()) {
        fprintf(stderr, "no PostgreSQL to run against (run inside pg-throwaway.sh)\n");
        return 1;
    }
    bed = &b;
    benchmark::RunSpecifiedBenchmarks();
    bed = nullptr;
    // The client leaves before its server stops. The false below keeps database() from reopening
    // the connection just to close it, and that temporary handle is gone by the time
    // removeDatabase() runs.
    b.client.reset();
    b.server.stop();
    QSqlDatabase::database("bench", false).close();
    QSqlDatabase::removeDatabase("bench");
    TestPgCluster::dropDatabase(b.database);
    return 0;
}
