// The query window's export of its result: 5,000 customers of 35 columns, with their main
// contact persons, written to a workbook (model and file).
#include <CustQueryExport.h>
#include <DataSet.h>
#include <GridExportFlow.h>

#include <QCoreApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Measures turning a query result into an export model and writing that model to a workbook. The
// result and the contact persons are built in memory once, ahead of the loop, so no database is
// involved. Each pass then picks the main contacts, builds the model and exports all its columns,
// with Prompts standing in for the user's answers.
constexpr int kRows = 5000;
constexpr int kColumns = 35;

// Answers the export's questions without a dialog, so the run never waits for input. Overwriting
// is accepted because each pass writes to the same path.
class Prompts : public kestrel::GridExportPrompts
{
public:
    QString path;
    QString askSaveFileName() override { return path; }
    bool confirmOverwrite(const QString&) override { return true; }
    void showError(const QString& message) override { qWarning() << message; }
};

void BM_ExportResult(benchmark::State& state)
{
    using kestrel::DataSet;
    DataSet result;
    QList<CustQueryExport::Column> columns;
    QList<kestrel::DataField> fields{
        kestrel::DataField(QStringLiteral("Cust_ID"), kestrel::FieldKind::Text, 50),
        kestrel::DataField(QStringLiteral("Cust_Name"), kestrel::FieldKind::Text, 100)};
    // The name column is already in the field list, so 34 more make up the 35; the customer ID
    // comes on top, as the key that the contacts also carry.
    for (int c = 0; c < kColumns - 1; ++c) {
        const QString name = QStringLiteral("Field%1").arg(c);
        fields << kestrel::DataField(name, kestrel::FieldKind::Text, 100);
        columns << CustQueryExport::Column{name, QStringLiteral("标题%1").arg(c)};
    }
    result.setFields(fields);
    result.open();
    for (int r = 0; r < kRows; ++r) {
        // Values follow the field order: ID, name, then the 34 generated ones, 36 in all.
        QVariantList values{QStringLiteral("C%1").arg(r), QStringLiteral("客户%1").arg(r)};
        for (int c = 0; c < kColumns - 1; ++c)
            values << QStringLiteral("值%1-%2").arg(r).arg(c);
        result.appendRecord(values);
    }
    DataSet contacts;
    contacts.setFields(
        {kestrel::DataField(QStringLiteral("Cust_ID"), kestrel::FieldKind::Text, 50),
         kestrel::DataField(QStringLiteral("Cust_Bond_Man_Name"), kestrel::FieldKind::Text, 50),
         kestrel::DataField(QStringLiteral("Cust_Bond_Man_Mobile"), kestrel::FieldKind::Text, 50),
         kestrel::DataField(QStringLiteral("Cust_Bond_Man_PhoneWork"), kestrel::FieldKind::Text,
                            50),
         kestrel::DataField(QStringLiteral("Cust_Bond_Man_IfMain"), kestrel::FieldKind::Integer)});
    contacts.open();
    // Two contacts per customer, the second one marked as main: r = 6 and r = 7 both belong to C3,
    // and r = 7 has the flag 1. The selection therefore has to pass over half of the 10,000 rows.
    for (int r = 0; r < kRows * 2; ++r)
        contacts.appendRecord({QStringLiteral("C%1").arg(r / 2), QStringLiteral("联系人%1").arg(r),
                               QStringLiteral("139%1").arg(r), QStringLiteral("025-%1").arg(r),
                               r % 2});
    // Removes the workbook with its directory when the benchmark returns.
    QTemporaryDir dir;
    Prompts prompts;
    prompts.path = dir.filePath(QStringLiteral("result.xlsx"));
    const QStringList head{"客户名称", "姓名", "手机", "电话"};
    for (auto _ : state) {
        const auto model = CustQueryExport::resultModel(result, columns, head, head.first(),
                                                        CustQueryExport::mainContacts(contacts));
        // The export takes the columns as a list of indexes, so the full list is made from the
        // model's own column count.
        QList<int> all;
        for (int c = 0; c < model->columnCount(); ++c)
            all << c;
        benchmark::DoNotOptimize(kestrel::ExportModelToExcel(model.get(), all, prompts));
    }
}
BENCHMARK(BM_ExportResult)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
