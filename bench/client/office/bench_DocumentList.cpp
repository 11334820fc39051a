// A folder of 5,000 documents in the document window: its list rebuilt on a click of the
// folder (at most 200 ms), in the report style and the large icons. Local run mode on
// SQLite, headless (QT_QPA_PLATFORM=offscreen).
#include "UsersFixture.h"

#include <DM_MyOffice.h>
#include <Document.h>
#include <DocumentListView.h>
#include <KestrelApplication.h>
#include <OfficeWindows.h>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Builds a new SQLite database holding one folder of documents, shows the document window on it
// and clicks that folder again and again. The order in main matters: the client comes first
// because its user ID owns the rows, then fill writes them, and only then is the window made and
// the folder selected. The window reaches the benchmark through g_window, since a benchmark
// function takes nothing but its state.
constexpr int kDocuments = 5000;

TDocumentForm* g_window = nullptr;

void BM_FolderListRebuilt(benchmark::State& state)
{
    // The style is set before the loop, so switching to it stays out of the measured time.
    g_window->list(DocumentStore::Personal)
        ->setStyle(static_cast<DocumentListView::Style>(state.range(0)));
    for (auto _ : state) {
        g_window->TreeClick();
        benchmark::DoNotOptimize(g_window->list(DocumentStore::Personal)->count());
    }
    // A rebuild that dropped rows would look fast, so a count other than kDocuments fails the run.
    if (g_window->list(DocumentStore::Personal)->count() != kDocuments)
        state.SkipWithError("the folder's list is not whole");
}
BENCHMARK(BM_FolderListRebuilt)
    ->Arg(DocumentListView::Report)
    ->Arg(DocumentListView::LargeIcons)
    ->Unit(benchmark::kMillisecond);

bool fill(QSqlDatabase db, const QString& me)
{
    if (!usersfixture::exec(db,
                            "insert into Document_Dir (Document_Dir_ID, Document_Dir_ParentID, "
                            "Document_Dir_Name, Document_Class, User_Sale_Man_ID) values "
                            "('F1', '-1', '大文件夹', 0, ?)",
                            {me}))
        return false;
    const char* names[] = {".doc", ".xls", ".txt", ".pdf", ".docx"};
    // One transaction spans the inserts; without it SQLite would commit each row on its own, which
    // is far slower.
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare("insert into Document (Document_ID, Document_Dir_ID, Document_Name, "
                   "Document_Type_ID, Document_Size, Document_CreateTime, User_Sale_Man_ID, "
                   "User_Sale_Man_Name) values (?, 'F1', ?, ?, ?, '2026-12-01 09:00:00', ?, "
                   "'系统管理员')");
    // For i = 7 the row is D7, named 文档7.txt (7 % 5 = 2), with type 7 % 3 + 1 = 2 and size 1000 +
    // 7 * 37 = 1259.
    for (int i = 0; i < kDocuments; ++i) {
        insert.addBindValue(QStringLiteral("D%1").arg(i));
        insert.addBindValue(QStringLiteral("文档%1%2").arg(i).arg(QLatin1String(names[i % 5])));
        insert.addBindValue(i % 3 + 1);
        insert.addBindValue(1000 + i * 37);
        insert.addBindValue(me);
        if (!insert.exec())
            return false;
    }
    return db.commit();
}

} // namespace

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    RegisterOfficeWindows();
    QTemporaryDir dir;
    QString error;
    if (!SqliteDatabaseCreator().create(dir.filePath("UserData.dll"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QString connection;
    auto client = usersfixture::localClient(dir, QStringLiteral("系统管理员"), &connection);
    if (!client || !fill(QSqlDatabase::database(connection), client->CurrentUserID)) {
        std::fputs("no database\n", stderr);
        return 1;
    }
    client->OpenRightDataSets();
    TDocumentForm window(client.get());
    window.show();
    // TreeClick takes no folder, so the one to rebuild is selected here, by the ID that fill gave
    // it.
    if (!window.selectFolder(DocumentStore::Personal, QStringLiteral("F1"))) {
        std::fputs("no folder\n", stderr);
        return 1;
    }
    g_window = &window;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_window = nullptr;
    return 0;
}
