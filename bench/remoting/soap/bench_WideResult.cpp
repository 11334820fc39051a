// A wide query result on its way through the remoting layer, both ends in this process
// and no socket: the server turning the rows of a data set into the response envelope,
// and the client turning the envelope back into a loaded data set. 5,000 rows x 40
// columns of the mix the windows' queries return. Where the envelope is put together
// two ways, both run here, side by side: in one buffer of the final size (how responses
// are made), and as the pieces requests are sent in, joined afterwards.

#include "LQEnvelope.h"
#include "LQValueCodec.h"
#include "TLQDataPacket.h"

#include <DataPacket.h>
#include <DataSet.h>
#include <ProcessMemory.h>

#include <QDateTime>
#include <QRandomGenerator>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

using namespace kestrel;

namespace {

constexpr int kRows = 5000;

DataSet& wideSet()
{
    static DataSet* ds = [] {
        auto* made = new DataSet;
        DataSet& set = *made;
        QList<DataField> fields;
        for (int i = 0; i < 24; ++i)
            fields << DataField(QStringLiteral("T%1").arg(i), FieldKind::Text, 60);
        for (int i = 0; i < 4; ++i)
            fields << DataField(QStringLiteral("M%1").arg(i), FieldKind::Memo);
        for (int i = 0; i < 6; ++i)
            fields << DataField(QStringLiteral("I%1").arg(i), FieldKind::Integer);
        for (int i = 0; i < 3; ++i)
            fields << DataField(QStringLiteral("F%1").arg(i), FieldKind::Currency);
        for (int i = 0; i < 3; ++i)
            fields << DataField(QStringLiteral("D%1").arg(i), FieldKind::DateTime);
        set.setFields(fields);
        set.open();
        set.setLogChanges(false);
        QRandomGenerator rng(42);
        const QDateTime base(QDate(2024, 1, 1), QTime(9, 0));
        for (int r = 0; r < kRows; ++r) {
            QVariantList row;
            for (const DataField& f : fields) {
                if (rng.bounded(10) == 0) {
                    row << QVariant();
                    continue;
                }
                switch (f.kind) {
                case FieldKind::Text:
                    row << QStringLiteral("客户资料 %1 某某路%2号").arg(r).arg(rng.bounded(999));
                    break;
                case FieldKind::Memo:
                    row << QString(int(rng.bounded(40)), QChar(0x4E2D + int(rng.bounded(50))));
                    break;
                case FieldKind::Integer:
                    row << qlonglong(rng.bounded(100000));
                    break;
                case FieldKind::Currency:
                    row << double(rng.bounded(1000000)) / 100.0;
                    break;
                default:
                    row << base.addSecs(qint64(rng.bounded(50000000)));
                    break;
                }
            }
            set.appendRecord(row);
        }
        return made;
    }();
    return *ds;
}

const QString kNameSpace = QStringLiteral("urn:Unit2-ILQAPPServer");

// The result element as the envelope writer makes it, its packet set aside.
void writeResult(const QVariant& result, QByteArray& document, QByteArrayList& bulk)
{
    QXmlStreamWriter writer(&document);
    LQValueCodec::WriteValue(writer, QStringLiteral("return"), result, &bulk);
}

void BM_Server_PacketIntoResponse(benchmark::State& state)
{
    for (auto _ : state) {
        const QVariant result = TLQDataPacket::ToVariant(wideSet().toPacket(false));
        const QByteArray response =
            LQEnvelope::WriteResponse(kNameSpace, QStringLiteral("SetSQL"), true, result);
        benchmark::DoNotOptimize(response.constData());
        state.counters["response_bytes"] = double(response.size());
    }
}
BENCHMARK(BM_Server_PacketIntoResponse)->Unit(benchmark::kMillisecond);

void BM_Server_EncodePacketOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(wideSet().toPacket(false).constData());
}
BENCHMARK(BM_Server_EncodePacketOnly)->Unit(benchmark::kMillisecond);

void BM_Server_SpliceInOneBuffer(benchmark::State& state)
{
    QByteArray document;
    QByteArrayList bulk;
    writeResult(TLQDataPacket::ToVariant(wideSet().toPacket(false)), document, bulk);
    for (auto _ : state)
        benchmark::DoNotOptimize(LQValueCodec::SpliceBulk(document, bulk).constData());
}
BENCHMARK(BM_Server_SpliceInOneBuffer)->Unit(benchmark::kMillisecond);

void BM_Server_SpliceAsPiecesJoined(benchmark::State& state)
{
    QByteArray document;
    QByteArrayList bulk;
    writeResult(TLQDataPacket::ToVariant(wideSet().toPacket(false)), document, bulk);
    for (auto _ : state)
        benchmark::DoNotOptimize(LQValueCodec::SpliceBulkPieces(document, bulk).Join().constData());
}
BENCHMARK(BM_Server_SpliceAsPiecesJoined)->Unit(benchmark::kMillisecond);

void BM_Client_ResponseIntoDataSet(benchmark::State& state)
{
    const QByteArray response =
        LQEnvelope::WriteResponse(kNameSpace, QStringLiteral("SetSQL"), true,
                                  TLQDataPacket::ToVariant(wideSet().toPacket(false)));
    for (auto _ : state) {
        QByteArray received = response;
        received.detach(); // as it comes off the link: a buffer of its own
        const LQEnvelope::TLQResponse answer = LQEnvelope::ReadResponse(std::move(received));
        DataSet set;
        set.loadPacket(answer.result.value<TLQDataPacket>().Data);
        if (set.recordCount() != kRows)
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_Client_ResponseIntoDataSet)->Unit(benchmark::kMillisecond);

void BM_Client_LoadPacketOnly(benchmark::State& state)
{
    const QByteArray packet = wideSet().toPacket(false);
    for (auto _ : state) {
        DataSet set;
        set.loadPacket(packet);
        benchmark::DoNotOptimize(set.recordCount());
    }
}
BENCHMARK(BM_Client_LoadPacketOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Both programs keep freed blocks for the next result; so does this one, or fresh
    // pages for every buffer would be most of what it measures.
    ProcessMemory::keepFreedBlocks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
