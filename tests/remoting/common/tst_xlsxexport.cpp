// Spreadsheet export of a model, and the export flow with its questions: an existing file
// is replaced only by a finished workbook.
#include "GridExportFlow.h"
#include "SpreadsheetText.h"
#include "TestRegistry.h"
#include "XlsxExport.h"
#include "ZipEntries.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrel;

namespace {

// Answers the export's questions from a script and records what was asked.
class ScriptedPrompts : public GridExportPrompts
{
public:
    // Left empty, it stands for a cancelled file dialog.
    QString fileName;
    // The default answer declines, so a test that wants a file replaced has to say so.
    bool overwrite = false;
    QStringList errors;
    QStringList overwriteQuestions;
    // Keeps the count of finished rows and drops the total.
    QList<int> progressSteps;
    // Stays empty until the export reports success, which lets tests tell a finished run from a
    // cancelled or failed one.
    QString finished;

    QString askSaveFileName() override { return fileName; }
    bool confirmOverwrite(const QString& path) override
    {
        overwriteQuestions << path;
        return overwrite;
    }
    void showError(const QString& message) override { errors << message; }
    void progress(int done, int) override { progressSteps << done; }
    void exportFinished(const QString& path) override { finished = path; }
};

// Three rows of text, number and remark, with characters XML must escape, a negative number and
// one missing remark. The parent owns the model.
QStandardItemModel* sampleModel(QObject* parent)
{
    auto* model = new QStandardItemModel(3, 3, parent);
    model->setHorizontalHeaderLabels({"客户名称", "金额", "备注"});
    const QList<QVariantList> rows{
        {"深圳华强", 1250.5, "首单"}, {"O'Brien & Co <Ltd>", 7, QVariant()}, {"上海", -3, "a\"b"}};
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 3; ++c) {
            // The invalid value is not stored, so that cell has no data at all, which is different
            // from an empty string.
            if (rows[r][c].isValid())
                model->setData(model->index(r, c), rows[r][c]);
        }
    }
    return model;
}

// A grid as the client's grids are: the stored value (edit role) beside the shown text
// (display role), and a column kind where the grid knows one.
class GridLikeModel : public QAbstractTableModel
{
public:
    // One grid column, held with its cells; the model is stored by column, not by row.
    struct Column
    {
        QString title;
        int kind = -1;                             // XlsxExport::ColumnKind, -1 for none said
        QList<std::pair<QVariant, QString>> cells; // value, shown
    };
    QList<Column> columns;

    // The first column decides the row count, so the other columns must have at least as many
    // cells. Without columns there are no rows.
    int rowCount(const QModelIndex& = {}) const override
    {
        return columns.isEmpty() ? 0 : int(columns.first().cells.size());
    }
    int columnCount(const QModelIndex& = {}) const override { return int(columns.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // No bounds are checked here: the index must be valid and lie within the column's cells.
        const auto& cell = columns[index.column()].cells[index.row()];
        if (role == Qt::EditRole)
            return cell.first;
        if (role == Qt::DisplayRole)
            return cell.second;
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return {};
        if (role == Qt::DisplayRole)
            return columns[section].title;
        // A kind of -1 falls through to an invalid value, so the exporter sees a column whose kind
        // was not stated.
        if (role == XlsxExport::ColumnKindRole && columns[section].kind >= 0)
            return columns[section].kind;
        return {};
    }
};

// Gives the raw XML of the first worksheet, or an empty array if the archive has no such entry.
QByteArray sheetXml(const QString& path)
{
    return ziptest::readZip(path).value(QStringLiteral("xl/worksheets/sheet1.xml"));
}

} // namespace

// The tests write real files into temporary folders and inspect the result, first through the
// writer alone and then through the whole flow with scripted answers. The read-back test needs
// LibreOffice and is skipped without it.
class TestXlsxExport : public QObject
{
    Q_OBJECT

private slots:
    void writesCaptionsAndCells();
    void chosenColumnsInOrder();
    void normalizeFileName_data();
    void normalizeFileName();
    void noModel();
    void cancelledChoice();
    void declinedOverwriteKeepsFile();
    void acceptedOverwriteReplacesFile();
    void failedExportKeepsOldFile();
    void newFileGetsExtension();
    void cellsReadBackAsTheyAre_data();
    void cellsReadBackAsTheyAre();
    void moneyFieldsByName_data();
    void moneyFieldsByName();
};

void TestXlsxExport::writesCaptionsAndCells()
{
    QTemporaryDir dir;
    QStandardItemModel* model = sampleModel(this);
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    QList<int> steps;
    QString error;
    QVERIFY2(XlsxExport::writeModel(
                 *model, XlsxExport::allColumns(*model), path,
                 [&steps](int done, int) { steps << done; }, &error),
             qPrintable(error));
    // One report per data row, counted from 1 after the row is done; the caption row is not
    // reported.
    QCOMPARE(steps, (QList<int>{1, 2, 3}));
    const QString xml = QString::fromUtf8(sheetXml(path));
    QVERIFY2(!xml.isEmpty(), "sheet missing");
    // The texts are looked for in the sheet's own XML, so the writer has to place them inline and
    // not in a separate table of shared strings.
    for (const QString& text :
         {QStringLiteral("客户名称"), QStringLiteral("深圳华强"),
          QStringLiteral("O&apos;Brien &amp; Co &lt;Ltd&gt;"), QStringLiteral("a&quot;b")}) {
        // XML allows plain quotes and apostrophes inside element text, so both spellings pass. The
        // ampersand and angle brackets stay escaped in either form.
        const QString alt = QString(text)
                                .replace(QLatin1String("&apos;"), QLatin1String("'"))
                                .replace(QLatin1String("&quot;"), QLatin1String("\""));
        QVERIFY2(xml.contains(text) || xml.contains(alt), qPrintable(text));
    }
    // Numbers must arrive as plain values with a point as decimal sign, not as text.
    QVERIFY(xml.contains(QLatin1String("<v>1250.5</v>")));
    QVERIFY(xml.contains(QLatin1String("<v>-3</v>")));
    // Row 3 (the O'Brien row) has no cell in column C: the null stays empty.
    QVERIFY(!xml.contains(QLatin1String("r=\"C3\"")));
    // The row below does have a cell in C, so the gap at C3 comes from the missing value and not
    // from a lost column.
    QVERIFY(xml.contains(QLatin1String("r=\"C4\"")));
}

void TestXlsxExport::chosenColumnsInOrder()
{
    QTemporaryDir dir;
    QStandardItemModel* model = sampleModel(this);
    const QString path = dir.filePath(QStringLiteral("cols.xlsx"));
    // The list gives both choice and order: model column 2 becomes sheet column A and model column
    // 0 becomes B.
    QVERIFY(XlsxExport::writeModel(*model, {2, 0}, path));
    const QString xml = QString::fromUtf8(sheetXml(path));
    // The amount in model column 1 was not chosen, so its value must not reach the file.
    QVERIFY(!xml.contains(QLatin1String("1250.5")));
    QVERIFY(xml.indexOf(QStringLiteral("备注")) < xml.indexOf(QStringLiteral("客户名称")));
    // Two chosen columns fill A and B, so not even the caption row may have a cell in C.
    QVERIFY(!xml.contains(QLatin1String("r=\"C1\"")));
}

// Just the ending .xlsx counts as present, in upper or lower case. Another extension is kept as
// part of the name: r.xls becomes r.xls.xlsx.
void TestXlsxExport::normalizeFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("appended") << "/tmp/report"
                              << "/tmp/report.xlsx";
    QTest::newRow("kept") << "/tmp/report.xlsx"
                          << "/tmp/report.xlsx";
    QTest::newRow("kept upper case") << "/tmp/R.XLSX"
                                     << "/tmp/R.XLSX";
    QTest::newRow("old extension") << "/tmp/r.xls"
                                   << "/tmp/r.xls.xlsx";
}

void TestXlsxExport::normalizeFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(NormalizeExcelFileName(name), expected);
}

void TestXlsxExport::noModel()
{
    ScriptedPrompts prompts;
    // Without a model the export fails with exactly one message.
    QVERIFY(!ExportModelToExcel(nullptr, {}, prompts));
    QCOMPARE(prompts.errors, QStringList{QStringLiteral("数据集尚未打开！")});
}

void TestXlsxExport::cancelledChoice()
{
    ScriptedPrompts prompts;
    // The script's file name is empty, which means the user cancelled. That counts as success: the
    // result is true, with no error and no finished file.
    QVERIFY(ExportModelToExcel(sampleModel(this), {0}, prompts));
    QVERIFY(prompts.errors.isEmpty());
    QVERIFY(prompts.finished.isEmpty());
}

void TestXlsxExport::declinedOverwriteKeepsFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xlsx"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("previous workbook");
    old.close();
    ScriptedPrompts prompts;
    // The name is given without its extension. The question must still name old.xlsx, so the
    // extension has to be added before the check for an existing file; otherwise the old workbook
    // would be overlooked.
    prompts.fileName = dir.filePath(QStringLiteral("old"));
    // Declining to overwrite returns false, unlike cancelling the file choice, which returns true.
    QVERIFY(!ExportModelToExcel(sampleModel(this), {0, 1}, prompts));
    QCOMPARE(prompts.overwriteQuestions, QStringList{path});
    // The content is read again from disk, since the question alone does not prove that the file
    // was left untouched.
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("previous workbook"));
}

void TestXlsxExport::acceptedOverwriteReplacesFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xlsx"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("previous workbook");
    old.close();
    ScriptedPrompts prompts;
    prompts.fileName = path;
    prompts.overwrite = true;
    QVERIFY(ExportModelToExcel(sampleModel(this), {0, 1}, prompts));
    QCOMPARE(prompts.finished, path);
    // The flow passes the writer's row reports on to the prompts, one for each of the three rows.
    QCOMPARE(prompts.progressSteps, (QList<int>{1, 2, 3}));
    QVERIFY(QString::fromUtf8(sheetXml(path)).contains(QStringLiteral("深圳华强")));
    // Hidden files are listed too, so a temporary file left beside the workbook would make this
    // fail.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.xlsx"});
}

// A cell too long for Excel makes the export fail part-way: the old file must survive and
// no temporary file may stay behind.
void TestXlsxExport::failedExportKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xlsx"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("previous workbook");
    old.close();
    QStandardItemModel* model = sampleModel(this);
    // One character over the limit, placed in the last row, so the failure comes after the earlier
    // rows have been handled.
    model->setData(model->index(2, 0), QString(XlsxExport::kMaxCellText + 1, QLatin1Char('x')));

    ScriptedPrompts prompts;
    prompts.fileName = path;
    prompts.overwrite = true;
    // Overwriting was allowed, yet a failed run must not use that permission: the old file may be
    // replaced only once the new one is complete.
    QVERIFY(!ExportModelToExcel(model, {0}, prompts));
    // The user sees the failure once, not once per cell or layer.
    QCOMPARE(prompts.errors.size(), 1);
    QVERIFY(prompts.finished.isEmpty());
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("previous workbook"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.xlsx"});
}

void TestXlsxExport::newFileGetsExtension()
{
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    prompts.fileName = dir.filePath(QStringLiteral("新报表"));
    QVERIFY(ExportModelToExcel(sampleModel(this), {0, 1, 2}, prompts));
    // The target does not exist yet, so there is nothing to ask.
    QVERIFY(prompts.overwriteQuestions.isEmpty());
    QCOMPARE(prompts.finished, dir.filePath(QStringLiteral("新报表.xlsx")));
    QVERIFY(QFile::exists(prompts.finished));
    // Temporary files are commonly created readable by their owner alone. An export that kept such
    // permissions would be unreadable for other users, for instance in a shared folder.
    QVERIFY(QFile::permissions(prompts.finished).testFlag(QFileDevice::ReadOther));
}

// What a grid shows, exported and opened in a spreadsheet program: every kind of cell in
// its own column, two rows.
void TestXlsxExport::cellsReadBackAsTheyAre_data()
{
    // The number of the column in the grid built by the test itself; the two lists must be kept in
    // step.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("firstIsText");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("secondIsText");

    QTest::newRow("Chinese text") << 0 << "华联商厦" << true << "O'Brien & Co" << true;
    // Read as a number, the phone would lose its leading zero.
    QTest::newRow("phone stays text") << 1 << "013800138000" << true << "025-2" << true;
    // The second value is null, so it reads back as an empty cell that does not count as text.
    QTest::newRow("post code stays text") << 2 << "200001" << true << "" << false;
    // The currency format comes from the column kind, not from the grid's text: 1250 is shown as
    // "1250" in the grid but as ¥1,250.00 in the sheet.
    QTest::newRow("money in currency format") << 3 << "¥854.55" << false << "¥1,250.00" << false;
    QTest::newRow("quantity as shown") << 4 << "4.5" << false << "12" << false;
    // The cell stays a number and takes its percent format from the shown text: 20/27 is
    // 0.7407..., displayed as 74.07%.
    QTest::newRow("rate shown as percent") << 5 << "25.00%" << false << "74.07%" << false;
    // The stored value is the fraction 13/27, about 0.4815, while the grid shows 48.15. The sheet
    // must show the same digits and still hold a number.
    QTest::newRow("percentage shown without sign") << 6 << "48.15" << false << "0.00" << false;
    // A date held as text becomes a real date in the sheet, hence not text.
    QTest::newRow("date text") << 7 << "2026-03-05" << false << "2025-12-31" << false;
    // Midnight is shown in the grid as a date without a time, and the sheet must follow.
    QTest::newRow("date-time") << 8 << "2026-03-05 14:30:00" << false << "2026-03-06" << false;
    // The stored values are the numbers 2 and 3, but the user sees names. Although the column is
    // numeric, the shown name wins and is written as text.
    QTest::newRow("code shown as its name") << 9 << "合同" << true << "订单" << true;
    // Both could be parsed as numbers, 12 and 100000, which would destroy the keys.
    QTest::newRow("key of digits") << 10 << "0012" << true << "1e5" << true;
}

void TestXlsxExport::cellsReadBackAsTheyAre()
{
    if (!sheettest::officeAvailable())
        QSKIP("LibreOffice is not installed");
    // Kept across the data rows so that LibreOffice has to open the workbook just once. While it
    // is still empty, the next data row tries again.
    static sheettest::Sheet sheet;
    if (sheet.isEmpty()) {
        using Kind = XlsxExport::ColumnKind;
        GridLikeModel model;
        // Each column pairs stored values with the texts a grid would show. Where the two differ,
        // as in the rates and the document types, the test decides which one the sheet must
        // follow.
        model.columns = {
            {QStringLiteral("客户名称"),
             -1,
             {{"华联商厦", "华联商厦"}, {"O'Brien & Co", "O'Brien & Co"}}},
            {QStringLiteral("电话"), -1, {{"013800138000", "013800138000"}, {"025-2", "025-2"}}},
            {QStringLiteral("邮编"), int(Kind::Text), {{"200001", "200001"}, {QVariant(), ""}}},
            {QStringLiteral("金额"), int(Kind::Money), {{854.55, "854.55"}, {1250.0, "1250"}}},
            {QStringLiteral("数量"), int(Kind::Number), {{4.5, "4.5"}, {12, "12"}}},
            {QStringLiteral("毛利率"),
             int(Kind::Number),
             {{0.25, "25.00%"}, {20.0 / 27.0, "74.07%"}}},
            {QStringLiteral("总毛利率"),
             int(Kind::Number),
             {{13.0 / 27.0, "48.15"}, {0.0, "0.00"}}},
            {QStringLiteral("开单日期"),
             -1,
             {{"2026-03-05", "2026-03-05"}, {"2025-12-31", "2025-12-31"}}},
            {QStringLiteral("最后联系"),
             -1,
             {{QDateTime(QDate(2026, 3, 5), QTime(14, 30)), "2026-03-05 14:30:00"},
              {QDateTime(QDate(2026, 3, 6), QTime(0, 0)), "2026-03-06"}}},
            {QStringLiteral("单据类型"), int(Kind::Number), {{2, "合同"}, {3, "订单"}}},
            {QStringLiteral("编号"), -1, {{"0012", "0012"}, {"1e5", "1e5"}}},
        };
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("grid.xlsx"));
        QString error;
        QVERIFY2(XlsxExport::writeModel(model, XlsxExport::allColumns(model), path, {}, &error),
                 qPrintable(error));
        sheet = sheettest::readWorkbooks({path}).value(path);
        // The caption row and two data rows.
        QVERIFY2(sheet.size() == 3, "LibreOffice did not read the workbook back");
        QCOMPARE(sheettest::at(sheet, 0, 0), (sheettest::Cell{QStringLiteral("客户名称"), true}));
    }
    QFETCH(int, column);
    QFETCH(QString, first);
    QFETCH(bool, firstIsText);
    QFETCH(QString, second);
    QFETCH(bool, secondIsText);
    // Sheet row 0 holds the captions, so the grid's first row is sheet row 1.
    QCOMPARE(sheettest::at(sheet, 1, column), (sheettest::Cell{first, firstIsText}));
    QCOMPARE(sheettest::at(sheet, 2, column), (sheettest::Cell{second, secondIsText}));
}

// The kind is worked out from the field's name and whether it is numeric, so these names fix the
// naming rules the exporter relies on.
void TestXlsxExport::moneyFieldsByName_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<int>("kind");
    using Kind = XlsxExport::ColumnKind;
    QTest::newRow("order total") << "Sale_Order_Sum_Money" << true << int(Kind::Money);
    QTest::newRow("price") << "Product_Price" << true << int(Kind::Money);
    QTest::newRow("line expense") << "Sale_Order_Detail_fee" << true << int(Kind::Money);
    QTest::newRow("profit") << "Sale_Order_Sum_profit" << true << int(Kind::Money);
    // A money word also counts without an underscore before it.
    QTest::newRow("account debit") << "FDebit" << true << int(Kind::Money);
    // "Sum" in a name does not make it money: this field differs from the profit field just in its
    // last word, and that decides.
    QTest::newRow("rate is no money") << "Sale_Order_Sum_rate" << true << int(Kind::Number);
    QTest::newRow("quantity") << "Sale_Order_Detail_Num" << true << int(Kind::Number);
    // A field that is not numeric is left to the automatic choice.
    QTest::newRow("text field") << "Cust_Phone" << false << int(Kind::Auto);
}

void TestXlsxExport::moneyFieldsByName()
{
    QFETCH(QString, field);
    QFETCH(bool, numeric);
    QFETCH(int, kind);
    QCOMPARE(int(XlsxExport::kindOfField(field, numeric)), kind);
}

KESTREL_TEST_CLASS(TestXlsxExport)
#include "tst_xlsxexport.moc"
