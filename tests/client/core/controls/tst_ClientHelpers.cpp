/*
 * Tests the helpers that turn field values into display text, write check marks back into a text
 * field, save a chart as a bitmap and keep a private temporary folder. Tests with a _data partner
 * compare a result for each row of a table. The file tests work in a QTemporaryDir of their own
 * and read the outcome back from disk. Where a helper asks the user, a DialogRecorder gives the
 * prepared answer and keeps the text for the checks.
 */
#include "ChartBitmap.h"
#include "ClientError.h"
#include "ClientTempDir.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "FieldDisplay.h"

#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPieSeries>
#include <QTemporaryDir>

#include <sys/stat.h>

using FieldKind = FieldDisplay::FieldKind;
// Makes the enum known to Qt's type system, which addColumn() and QFETCH need to carry it through
// the test table.
Q_DECLARE_METATYPE(FieldDisplay::FieldKind)

class TestClientHelpers : public QObject
{
    Q_OBJECT

private slots:
    void fieldGetText_data();
    void fieldGetText();
    void captionKey_data();
    void captionKey();
    void checkListToField();
    void bitmapFileName_data();
    void bitmapFileName();
    void chartIsSavedAndOverwriteAsked();
    void tempDirIsPrivate();
    void tempDirRefusesALink();
    void clearTempDirKeepsSubfolders();
};

void TestClientHelpers::fieldGetText_data()
{
    QTest::addColumn<FieldKind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("dataSetEmpty");
    QTest::addColumn<QVariant>("shown"); // null: the field's own text stands

    QTest::newRow("word") << FieldKind::Text << "Document_Type_ID" << QVariant("1") << false
                          << QVariant(QStringLiteral("WORD文档"));
    // The name is in lower case here, so the special field has to be found without regard to case.
    QTest::newRow("excel") << FieldKind::Text << "document_type_id" << QVariant("2") << false
                           << QVariant(QStringLiteral("EXCEL表格"));
    QTest::newRow("other document") << FieldKind::Text << "Document_Type_ID" << QVariant("3")
                                    << false << QVariant(QStringLiteral("其它文档"));
    // A code outside the known ones is shown as it is instead of being hidden.
    QTest::newRow("unknown code") << FieldKind::Text << "Document_Type_ID" << QVariant("7") << false
                                  << QVariant(QStringLiteral("7"));
    // A null code on an existing record means a deleted document. The next row has the same null
    // value in an empty data set, where there is no record to speak of, and wants an empty text.
    QTest::newRow("deleted document") << FieldKind::Text << "Document_Type_ID" << QVariant()
                                      << false << QVariant(QStringLiteral("该文档已被删除"));
    QTest::newRow("empty data set")
        << FieldKind::Text << "Document_Type_ID" << QVariant() << true << QVariant(QString(""));
    // The same value "1" as in the first row, but under another field name, so no replacement text
    // is expected.
    QTest::newRow("other text field")
        << FieldKind::Text << "Cust_Name" << QVariant("1") << false << QVariant();
    QTest::newRow("true") << FieldKind::Boolean << "Cust_Key" << QVariant(true) << false
                          << QVariant(QStringLiteral("是"));
    QTest::newRow("false") << FieldKind::Boolean << "Cust_Key" << QVariant(false) << false
                           << QVariant(QStringLiteral("否"));
    QTest::newRow("memo") << FieldKind::Memo << "Cust_Memo" << QVariant("第一行\r\n第二行") << false
                          << QVariant(QStringLiteral("第一行\r\n第二行"));
    QTest::newRow("number") << FieldKind::Other << "Cust_Count" << QVariant(3) << false
                            << QVariant();
}

void TestClientHelpers::fieldGetText()
{
    QFETCH(FieldKind, kind);
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(bool, dataSetEmpty);
    QFETCH(QVariant, shown);
    const std::optional<QString> text = FieldDisplay::FieldGetText(kind, name, value, dataSetEmpty);
    // An empty optional and an empty text are different results: "empty data set" wants a text
    // that is empty, "number" wants none at all.
    QCOMPARE(text.has_value(), !shown.isNull());
    // The hook decides by kind and name alone, yet has to agree with FieldGetText() in each row;
    // otherwise a field would miss its text or be hooked for nothing.
    QCOMPARE(FieldDisplay::needsDisplayHook(kind, name), !shown.isNull());
    if (text) {
        QCOMPARE(*text, shown.toString());
    }
}

void TestClientHelpers::captionKey_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    // "_Name" is cut off as a whole. In the next row there is no underscore before the suffix, so
    // only "NAME" goes, whatever its case.
    QTest::newRow("_name") << "Cust_Type_Name"
                           << "Cust_Type";
    QTest::newRow("name") << "User_DepartmentNAME"
                          << "User_Department";
    // The exception to the rule: cutting the suffix would leave just "Cust", so this name stays
    // whole.
    QTest::newRow("cust_name") << "Cust_Name"
                               << "Cust_Name";
    QTest::newRow("plain") << "Cust_Phone"
                           << "Cust_Phone";
}

void TestClientHelpers::captionKey()
{
    QFETCH(QString, field);
    QFETCH(QString, key);
    QCOMPARE(FieldDisplay::captionKey(field), key);
}

void TestClientHelpers::checkListToField()
{
    QListWidget list;
    auto* item = new QListWidgetItem(QStringLiteral("上海"), &list);
    // The field holds one entry per line, each ended by CR LF, the last one included.
    QString field = QStringLiteral("北京\r\n上海\r\n广州\r\n");
    item->setCheckState(Qt::Unchecked);
    // The helper reads the item's text and check state and reaches the field through the two
    // functions, so the check state has to be set before the call. Unchecked takes the line out.
    FieldDisplay::CheckListToField(
        item, [&] { return field; }, [&](const QString& t) { field = t; });
    QCOMPARE(field, QStringLiteral("北京\r\n广州\r\n"));
    item->setCheckState(Qt::Checked);
    FieldDisplay::CheckListToField(
        item, [&] { return field; }, [&](const QString& t) { field = t; });
    // Checking again appends the entry at the end and does not restore its old place: 上海 was
    // second and is now third.
    QCOMPARE(field, QStringLiteral("北京\r\n广州\r\n上海\r\n"));
    // The input has bare line feeds and no final break, while the result is written with CR LF
    // after each line.
    QCOMPARE(FieldDisplay::CheckListToField(QStringLiteral("a\nb\na"), QStringLiteral("a"), false),
             QStringLiteral("b\r\na\r\n")); // only the first equal line goes
}

void TestClientHelpers::bitmapFileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "chart"
                                  << "chart.bmp";
    QTest::newRow("bmp") << "chart.bmp"
                         << "chart.bmp";
    // Only the lower-case ending counts as present, so "a.BMP" gets a second one.
    QTest::newRow("upper case") << "a.BMP"
                                << "a.BMP.bmp";
}

void TestClientHelpers::bitmapFileName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QCOMPARE(ChartBitmap::bitmapFileName(chosen), written);
}

void TestClientHelpers::chartIsSavedAndOverwriteAsked()
{
    QTemporaryDir dir;
    auto* series = new QPieSeries;
    series->append(QStringLiteral("华东"), 3);
    series->append(QStringLiteral("华北"), 2);
    auto* chart = new QChart;
    chart->addSeries(series);
    QChartView view(chart);
    view.resize(320, 240);

    DialogRecorder dialogs;
    const QString chosen = dir.filePath(QStringLiteral("sales"));
    QVERIFY(ChartBitmap::saveToFile(&view, chosen));
    const QString written = chosen + QStringLiteral(".bmp");
    // The picture has the size of the view. The test uses this below to tell which save is on
    // disk.
    QCOMPARE(QImage(written).size(), QSize(320, 240));
    QVERIFY(dialogs.shown.isEmpty());

    // The file that would be replaced is asked about; "否" leaves it alone.
    view.resize(200, 100);
    // false stands for "否". As the view is now 200 x 100, a file still measuring 320 x 240 proves
    // that nothing was written.
    dialogs.answers = {false};
    QVERIFY(!ChartBitmap::saveToFile(&view, chosen));
    QCOMPARE(QImage(written).size(), QSize(320, 240));
    dialogs.answers = {true};
    // The full name is passed this time. It leads to the same file as the name without an ending,
    // so the question comes again.
    QVERIFY(ChartBitmap::saveToFile(&view, written));
    QCOMPARE(QImage(written).size(), QSize(200, 100));
    QCOMPARE(dialogs.texts(DialogKind::Question),
             QStringList(2, QStringLiteral("该文件已经存在，要覆盖吗？")));

    // A chart that gives no picture fails after "是" and keeps the file saved before.
    QWidget empty;
    // A widget without any area cannot give a picture, which makes the save fail after the
    // question has been answered.
    empty.resize(0, 0);
    dialogs.answers = {true};
    QVERIFY(!ChartBitmap::saveToFile(&empty, written));
    QCOMPARE(QImage(written).size(), QSize(200, 100));
    QCOMPARE(dialogs.texts(DialogKind::Error).size(), 1);
}

void TestClientHelpers::tempDirIsPrivate()
{
    QTemporaryDir base;
    ClientTempDir temp(base.path());
    const QString path = temp.GetTempDir();
    QCOMPARE(path, temp.path());
    QVERIFY(path.startsWith(base.path()));
    struct stat info
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask keeps only the permission bits; 0700 lets the owner in and shuts out group and
    // others.
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
    QCOMPARE(temp.GetTempDir(), path); // again: the same folder
    // Built without a base, the folder must lie outside the program's own folder.
    QVERIFY(!ClientTempDir().path().startsWith(QCoreApplication::applicationDirPath()));
}

void TestClientHelpers::tempDirRefusesALink()
{
    QTemporaryDir base;
    QTemporaryDir elsewhere;
    ClientTempDir temp(base.path());
    // The link takes the place of the folder before it is first asked for. This works because
    // path() only names the folder and does not create it.
    QVERIFY(QFile::link(elsewhere.path(), temp.path()));
    // Following the link would put the files into elsewhere, so an error is wanted instead of a
    // path.
    QVERIFY_THROWS_EXCEPTION(ClientError, temp.GetTempDir());
}

void TestClientHelpers::clearTempDirKeepsSubfolders()
{
    QTemporaryDir base;
    QDir dir(base.path());
    // The name with a leading dot checks that hidden files are cleared as well.
    for (const char* name : {"a.tif", ".hidden", "b.doc"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Creates keep and keep/inner in one go; the file added next to inner shows that nothing below
    // the first level is touched.
    QVERIFY(dir.mkpath(QStringLiteral("keep/inner")));
    QFile inner(dir.filePath(QStringLiteral("keep/inner.txt")));
    QVERIFY(inner.open(QIODevice::WriteOnly));
    inner.close();
    ClientTempDir::ClearTempDir(base.path());
    // QDir::Hidden is needed in the filter, or a ".hidden" left behind would go unnoticed.
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("keep")});
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("keep/inner.txt"))));
    ClientTempDir::ClearTempDir(dir.filePath(QStringLiteral("missing"))); // nothing to do
}

KESTREL_CLIENT_TEST_MAIN(TestClientHelpers)
#include "tst_ClientHelpers.moc"
