// A 10 MiB file through the application server on PostgreSQL over loopback: uploaded into
// the document store (at most 3 s) and opened again, inflated whole into a file (at most
// 3 s), each with the client's peak memory above idle (at most 3 times the file's size);
// the server runs in a child process. Run inside a throw-away cluster (PG* variables) and
// headless (QT_QPA_PLATFORM=offscreen).
#include "../customers/CustomersPgBed.h"

#include <DM_MyOffice.h>
#include <DataSet.h>
#include <DocumentStore.h>
#include <KestrelApplication.h>
#include <OfficeWindows.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kFileSize = 10 * 1024 * 1024 - 8192; // its blob stays within 10 MiB

CustomersPgBed* g_bed = nullptr;
QTemporaryDir* g_dir = nullptr;

// The resident set (VmRSS) or its peak since the last reset (VmHWM), in bytes.
qint64 memoryLine(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Resets the peak to the current resident set and returns that.
qint64 resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return memoryLine("VmRSS:");
}

DocumentStore& store()
{
    static DocumentStore documents(
        *g_bed->client->findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm")));
    return documents;
}

QString folder()
{
    static QString key = [] {
        DocumentStore& documents = store();
        documents.OpenLists();
        documents.LoadFolder(DocumentStore::Personal, 0, QStringLiteral("-1"));
        documents.folders(DocumentStore::Personal)
            .setValue(u"Document_Dir_Name", QStringLiteral("基准"));
        documents.SaveFolder(DocumentStore::Personal);
        return documents.folders(DocumentStore::Personal).text(u"Document_Dir_ID");
    }();
    return key;
}

QString sourceFile()
{
    static QString path = [] {
        QByteArray bytes(kFileSize, Qt::Uninitialized);
        QRandomGenerator generator(7);
        generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), kFileSize / 4);
        const QString file = g_dir->filePath(QStringLiteral("big.bin"));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        return file;
    }();
    return path;
}

const DocumentStore::Prompts kYes{[](const QString&) { return true; }, {}};

void report(benchmark::State& state, qint64 idle)
{
    const qint64 above = memoryLine("VmHWM:") - idle;
    state.counters["peak_above_idle_MiB"] = double(above) / (1024 * 1024);
    state.counters["peak_per_file_size"] = double(above) / double(kFileSize);
}

void BM_UploadThroughServer(benchmark::State& state)
{
    const QString path = sourceFile();
    const QString key = folder();
    qint64 idle = 0;
    for (auto _ : state) {
        idle = resetPeak();
        if (store().UploadDocument(DocumentStore::Personal, key, path, kYes) !=
            DocumentStore::Outcome::Done)
            state.SkipWithError("upload failed");
    }
    report(state, idle);
}
BENCHMARK(BM_UploadThroughServer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenThroughServer(benchmark::State& state)
{
    const StoredDocument stored = store().CurrentDocument(DocumentStore::Personal);
    const QString target = g_dir->filePath(QStringLiteral("big.out"));
    qint64 idle = 0;
    for (auto _ : state) {
        idle = resetPeak();
        if (store().SaveDocumentToFile(stored.id, stored.name, target, kYes) !=
            DocumentStore::Outcome::Done)
            state.SkipWithError("open failed");
    }
    report(state, idle);
    if (QFile(target).size() != kFileSize)
        state.SkipWithError("the file came back changed");
}
BENCHMARK(BM_OpenThroughServer)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    if (const int served = CustomersPgBed::serveIfAsked(argc, argv); served >= 0)
        return served;
    RegisterOfficeWindows();
    QTemporaryDir dir;
    g_dir = &dir;
    CustomersPgBed bed;
    if (!bed.setUp(
            QStringLiteral("docbench"), [](const QString&) { return QStringList(); },
            CustomersPgBed::ServerPlace::ChildProcess)) {
        std::fputs("no PostgreSQL cluster (run under tools/setup/pg-throwaway.sh)\n", stderr);
        bed.tearDown();
        return 1;
    }
    bed.client->TempDir = dir.filePath(QStringLiteral("temp"));
    g_bed = &bed;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_bed = nullptr;
    bed.tearDown();
    return 0;
}
