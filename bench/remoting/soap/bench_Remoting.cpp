// Round trip of a small call over loopback, calls per second over 100 connections, and the
// transport of a wide answer (a data packet of the size a 5,000-row result makes) from server
// to caller.
// For the 2-core figure run it as: taskset -c 0,1 bench_Remoting
#include "ELQError.h"
#include "ILQAPPServer.h"
#include "ILQClientInfo.h"
#include "TLQDataPacket.h"
#include "TLQInvoker.h"
#include "TLQRIO.h"
#include "TLQRemoteDataModule.h"
#include "TLQTCPClient.h"
#include "TLQTCPServer.h"
#include "TLQThreadObj.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The server side of the calls. Only SetSQL and GetParam do work for the benchmarks; the other
// methods are there to complete the interface.
class BenchServer : public TLQInvokable, public ILQAPPServer
{
public:
    // The packet a wide result makes, shared by every answer so that the benchmark times its
    // way over the link, not its making.
    static const QByteArray& widePacket()
    {
        // Built once, on first use. The pattern varies the bytes: index 1 gives 7919 >> 3 = 989,
        // stored as its low byte 221. The index must be 64 bits wide, as the product reaches about
        // 10^11.
        static const QByteArray packet = [] {
            QByteArray bytes(12 * 1024 * 1024, Qt::Uninitialized);
            for (qsizetype i = 0; i < bytes.size(); ++i)
                bytes[i] = char((i * 7919) >> 3);
            return bytes;
        }();
        return packet;
    }
    QVariant SetSQL(const QString&, const QString&) override
    {
        return TLQDataPacket::ToVariant(widePacket());
    }
    void UpdateDataTables(const QString&, const QString&, const QVariant&, const QString&) override
    {
    }
    QDateTime GetDateTime() override { return QDateTime::currentDateTime(); }
    qint32 IsExist(const QString&, const QString&, const QString&, const QString&, const QVariant&,
                   const QString&) override
    {
        return 0;
    }
    QVariant GetLikeName(const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    void Login(const QString&, const QString&, const QString&, const QString&,
               const QString&) override
    {
    }
    void SendMsg(const QString&, const QString&) override {}
    QVariant GetParam(const QString& ClientID) override
    {
        // The id must be the one of the calling connection, which is why Rig has to find out each
        // client's own id.
        if (!CallContext().IsCaller(ClientID))
            throw ELQError(QStringLiteral("客户端标识无效"));
        return QStringLiteral("110111");
    }
};

class BenchClientInfo : public TLQInvokable, public ILQClientInfo
{
public:
    void CloseClient() override {}
    void ReceiveMsg(const QString&) override {}
    void SetClientID(qint32) override {}
};

// The parts point at each other once Rig has wired them, so a Client must stay at its address; Rig
// keeps it behind a unique_ptr, and a growing vector moves only the pointer.
struct Client
{
    TLQTCPClient transport;
    TLQInvoker invoker;
    TLQRIO rio;
    QString id;
};

// A server and n connected clients, each knowing its Client ID.
class Rig
{
public:
    explicit Rig(int clients)
    {
        ILQAPPServer::Register(m_registry);
        ILQClientInfo::Register(m_registry);
        m_registry.RegisterInvokable<BenchServer, ILQAPPServer>();
        m_registry.RegisterInvokable<BenchClientInfo, ILQClientInfo>();
        // Port 0 lets the system choose a free port; the clients read the real one from
        // ListeningPort() after the server is active.
        m_server.Port = 0;
        m_server.BindAddress = QHostAddress::LocalHost;
        m_server.DataModuleClass = [this] {
            auto dataModule = std::make_unique<TLQRemoteDataModule>();
            dataModule->UseRegistry(&m_registry);
            return dataModule;
        };
        // The handler must run directly in the thread that emits the signal. A queued call would
        // wait for this thread's event loop, which does not run while the constructor polls
        // connected(). The lock covers the two fields shared between those threads.
        QObject::connect(
            &m_server, &TLQTCPServer::OnConnect, &m_server,
            [this](TLQThreadObj*, quint32 id) {
                QMutexLocker locker(&m_lock);
                m_lastId = id;
                ++m_connected;
            },
            Qt::DirectConnection);
        m_server.SetActive(true);
        for (int i = 0; i < clients; ++i) {
            auto client = std::make_unique<Client>();
            client->invoker.Registry = &m_registry;
            client->rio.Registry = &m_registry;
            client->rio.Conveyance = &client->transport;
            client->transport.Invoker = &client->invoker;
            client->transport.Host = QStringLiteral("127.0.0.1");
            client->transport.Port = m_server.ListeningPort();
            client->transport.Connect(5000);
            // Clients connect strictly one after another: once the count reaches i + 1, m_lastId
            // belongs to this client. The lock is taken only after the loop, because connected()
            // takes it too and QMutex is not recursive.
            while (connected() < i + 1)
                QThread::usleep(200);
            QMutexLocker locker(&m_lock);
            client->id = QString::number(m_lastId);
            m_clients.push_back(std::move(client));
        }
    }
    Client& client(int i) { return *m_clients.at(i); }
    int connected()
    {
        QMutexLocker locker(&m_lock);
        return m_connected;
    }

private:
    TLQInvokeRegistry m_registry;
    TLQTCPServer m_server;
    QMutex m_lock;
    quint32 m_lastId = 0;
    int m_connected = 0;
    // Declared last and so destroyed first, while the server and the registry that the clients
    // point to still exist.
    std::vector<std::unique_ptr<Client>> m_clients;
};

// Sorts the caller's samples in place and picks index p * size, capped at the last one: with
// 20,000 samples, 0.5 reads index 10,000 and 0.99 reads 19,800. At least one sample is needed; on
// an empty vector at() throws.
double percentile(std::vector<double>& samples, double p)
{
    std::sort(samples.begin(), samples.end());
    return samples.at(std::min(samples.size() - 1, size_t(p * double(samples.size()))));
}

void BM_SmallCallRoundTrip(benchmark::State& state)
{
    Rig rig(1);
    Client& client = rig.client(0);
    ILQAPPServer& server = client.rio.AppServer();
    for (int i = 0; i < 200; ++i)
        server.GetParam(client.id); // warm up
    std::vector<double> samples;
    // Reserved up front so that the vector does not grow between the timed calls.
    samples.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(server.GetParam(client.id));
        // Each call is timed on its own, since the median and the 99th percentile cannot be had
        // from the library's mean.
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    state.counters["median_us"] = percentile(samples, 0.5);
    state.counters["p99_us"] = percentile(samples, 0.99);
}
BENCHMARK(BM_SmallCallRoundTrip)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// A 12 MiB packet (16 MiB as base64 in the envelope) from the server's method to the caller's
// variant: encoded into the frame, read and cut out of the stream, decoded.
void BM_WideAnswerTransport(benchmark::State& state)
{
    Rig rig(1);
    Client& client = rig.client(0);
    ILQAPPServer& server = client.rio.AppServer();
    // Makes the static packet now, so that its construction falls outside the timed loop.
    BenchServer::widePacket();
    server.SetSQL(QString(), client.id); // warm up
    for (auto _ : state) {
        const QVariant packet = server.SetSQL(QString(), client.id);
        benchmark::DoNotOptimize(packet.value<TLQDataPacket>().Data.size());
    }
    // Counts the raw 12 MiB of each answer, not the longer base64 text that crosses the link.
    state.SetBytesProcessed(state.iterations() * BenchServer::widePacket().size());
}
BENCHMARK(BM_WideAnswerTransport)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_CallsPerSecond100Connections(benchmark::State& state)
{
    constexpr int Connections = 100;
    constexpr int CallsPerConnection = 1000;             // bounded count ...
    constexpr auto TimeLimit = std::chrono::seconds(10); // ... and bounded time
    Rig rig(Connections);
    for (auto _ : state) {
        std::atomic<long> calls{0};
        std::atomic<long> failures{0};
        const auto start = Clock::now();
        const auto deadline = start + TimeLimit;
        {
            // The jthreads join when the vector leaves this block, so the time below is taken
            // after the last call has ended.
            std::vector<std::jthread> threads;
            for (int c = 0; c < Connections; ++c) {
                // The index is captured by value because the loop goes on changing it; each thread
                // thus keeps to its own client and connection.
                threads.emplace_back([&, c] {
                    Client& client = rig.client(c);
                    ILQAPPServer& server = client.rio.AppServer();
                    // The deadline is checked before a call, so a call already under way may end
                    // after it.
                    for (int i = 0; i < CallsPerConnection && Clock::now() < deadline; ++i) {
                        try {
                            server.GetParam(client.id);
                            ++calls;
                        } catch (...) {
                            // An exception leaving a thread would end the process, so a failed
                            // call is counted and the thread goes on.
                            ++failures;
                        }
                    }
                });
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Reports the measured span as the iteration's time, as UseManualTime requires.
        state.SetIterationTime(seconds);
        state.counters["calls"] = double(calls.load());
        state.counters["failures"] = double(failures.load());
        // Only successful calls count: 100,000 calls in 4 seconds would give 25,000.
        state.counters["calls_per_s"] = double(calls.load()) / seconds;
    }
}
BENCHMARK(BM_CallsPerSecond100Connections)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Turns off debug and info messages so that logging does not add to the measured call times.
    QLoggingCategory::setFilterRules(QStringLiteral("kestrel.*.debug=false\nkestrel.*.info=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
