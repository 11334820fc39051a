// Spreadsheet export of a model, and the export flow with its questions: an existing file
// is replaced only by a finished workbook.
#include "GridExportFlow.h"
#include "TestRegistry.h"
#include "XlsxExport.h"
#include "ZipEntries.h"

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
    QString fileName;
    bool overwrite = false;
    QStringList errors;
    QStringList overwriteQuestions;
    QList<int> progressSteps;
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

QStandardItemModel* sampleModel(QObject* parent)
{
    auto* model = new QStandardItemModel(3, 3, parent);
    model->setHorizontalHeaderLabels({"客户名称", "金额", "备注"});
    const QList<QVariantList> rows{
        {"深圳华强", 1250.5, "首单"}, {"O'Brien & Co <Ltd>", 7, QVariant()}, {"上海", -3, "a\"b"}};
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 3; ++c) {
            if (rows[r][c].isValid())
                model->setData(model->index(r, c), rows[r][c]);
        }
    }
    return model;
}

QByteArray sheetXml(const QString& path)
{
    return ziptest::readZip(path).value(QStringLiteral("xl/worksheets/sheet1.xml"));
}

} // namespace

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
    QCOMPARE(steps, (QList<int>{1, 2, 3}));
    const QString xml = QString::fromUtf8(sheetXml(path));
    QVERIFY2(!xml.isEmpty(), "sheet missing");
    for (const QString& text :
         {QStringLiteral("客户名称"), QStringLiteral("深圳华强"),
          QStringLiteral("O&apos;Brien &amp; Co &lt;Ltd&gt;"), QStringLiteral("a&quot;b")}) {
        const QString alt = QString(text)
                                .replace(QLatin1String("&apos;"), QLatin1String("'"))
                                .replace(QLatin1String("&quot;"), QLatin1String("\""));
        QVERIFY2(xml.contains(text) || xml.contains(alt), qPrintable(text));
    }
    QVERIFY(xml.contains(QLatin1String("<v>1250.5</v>")));
    QVERIFY(xml.contains(QLatin1String("<v>-3</v>")));
    // Row 3 (the O'Brien row) has no cell in column C: the null stays empty.
    QVERIFY(!xml.contains(QLatin1String("r=\"C3\"")));
    QVERIFY(xml.contains(QLatin1String("r=\"C4\"")));
}

void TestXlsxExport::chosenColumnsInOrder()
{
    QTemporaryDir dir;
    QStandardItemModel* model = sampleModel(this);
    const QString path = dir.filePath(QStringLiteral("cols.xlsx"));
    QVERIFY(XlsxExport::writeModel(*model, {2, 0}, path));
    const QString xml = QString::fromUtf8(sheetXml(path));
    QVERIFY(!xml.contains(QLatin1String("1250.5")));
    QVERIFY(xml.indexOf(QStringLiteral("备注")) < xml.indexOf(QStringLiteral("客户名称")));
    QVERIFY(!xml.contains(QLatin1String("r=\"C1\"")));
}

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
    QVERIFY(!ExportModelToExcel(nullptr, {}, prompts));
    QCOMPARE(prompts.errors, QStringList{QStringLiteral("数据集尚未打开！")});
}

void TestXlsxExport::cancelledChoice()
{
    ScriptedPrompts prompts;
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
    prompts.fileName = dir.filePath(QStringLiteral("old"));
    QVERIFY(!ExportModelToExcel(sampleModel(this), {0, 1}, prompts));
    QCOMPARE(prompts.overwriteQuestions, QStringList{path});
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
    QCOMPARE(prompts.progressSteps, (QList<int>{1, 2, 3}));
    QVERIFY(QString::fromUtf8(sheetXml(path)).contains(QStringLiteral("深圳华强")));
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
    model->setData(model->index(2, 0), QString(XlsxExport::kMaxCellText + 1, QLatin1Char('x')));

    ScriptedPrompts prompts;
    prompts.fileName = path;
    prompts.overwrite = true;
    QVERIFY(!ExportModelToExcel(model, {0}, prompts));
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
    QVERIFY(prompts.overwriteQuestions.isEmpty());
    QCOMPARE(prompts.finished, dir.filePath(QStringLiteral("新报表.xlsx")));
    QVERIFY(QFile::exists(prompts.finished));
    QVERIFY(QFile::permissions(prompts.finished).testFlag(QFileDevice::ReadOther));
}

KESTREL_TEST_CLASS(TestXlsxExport)
#include "tst_xlsxexport.moc"
