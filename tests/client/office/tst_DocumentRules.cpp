// The document store's and the announcement board's rules: types and sizes, the blob
// limits, the menu, the names written to disk, the picker's reply and the content limit.
#include "AfficheRules.h"
#include "DocumentRules.h"

#include <QtTest>

using namespace DocumentRules;

// Checks the document and announcement rules as plain functions, with no database, window or
// server. Most tests come as a pair: a _data method fills a table of inputs and expected results,
// and the method of the same name runs once for each row. The rows sit close to the limits, on
// both sides of a boundary, so a changed comparison shows up. The tests share no state and can run
// in any order.
Q_DECLARE_METATYPE(DocumentRules::BlobVerdict)

class TestDocumentRules : public QObject
{
    Q_OBJECT
private slots:
    void typeFromName_data();
    void typeFromName();
    void sizeText_data();
    void sizeText();
    void blobLimits_data();
    void blobLimits();
    void menuRights_data();
    void menuRights();
    void bareFileName_data();
    void bareFileName();
    void nameChecks();
    void replyKeepsOrder();
    void afficheChecks_data();
    void afficheChecks();
    void readerList();
};

// Only the last extension counts, in any letter case: 1 for .doc, 2 for .xls and 3 for the rest. A
// longer or shorter extension such as .docx or .do is no match, and neither is a name that
// consists of the extension alone.
void TestDocumentRules::typeFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("x.doc") << "x.doc" << 1 << "WORD文档";
    QTest::newRow("Book.XLS") << "Book.XLS" << 2 << "EXCEL表格";
    QTest::newRow("a.docx") << "a.docx" << 3 << "其它文档";
    QTest::newRow("a.do") << "a.do" << 3 << "其它文档";
    QTest::newRow(".doc alone") << ".doc" << 3 << "其它文档";
    QTest::newRow("报告.Doc") << "报告.Doc" << 1 << "WORD文档";
}

void TestDocumentRules::typeFromName()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, text);
    QCOMPARE(DocumentTypeFromName(name), type);
    QCOMPARE(DocumentTypeText(type), text);
}

void TestDocumentRules::sizeText_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("1023") << qint64(1023) << "1023字节";
    QTest::newRow("1024") << qint64(1024) << "1.00KB";
    QTest::newRow("1536") << qint64(1536) << "1.50KB";
    // The unit is chosen before rounding: 1048575 is still below 1048576, so it is divided by
    // 1024, and 1023.999 is then rounded to 1024.00KB. The row for 2^30 - 1 does the same with MB.
    QTest::newRow("1048575") << qint64(1048575) << "1024.00KB";
    QTest::newRow("1048576") << qint64(1048576) << "1.00MB";
    QTest::newRow("2^30 - 1") << (qint64(1) << 30) - 1 << "1024.00MB";
    // From 2^30 upwards the text is empty; there is no larger unit.
    QTest::newRow("2^30") << (qint64(1) << 30) << "";
    QTest::newRow("past 2^31") << (qint64(1) << 31) + 5 << "";
}

void TestDocumentRules::sizeText()
{
    QFETCH(qint64, size);
    QFETCH(QString, text);
    QCOMPARE(SizeText(size), text);
}

// Sizes are 64-bit: a blob past 2 GiB is refused, never wrapped into a small number.
void TestDocumentRules::blobLimits_data()
{
    QTest::addColumn<qint64>("size");
    // QTest can carry this enum in a column because it is declared as a metatype at the top.
    QTest::addColumn<BlobVerdict>("verdict");
    QTest::newRow("3145728") << qint64(3145728) << BlobVerdict::Store;
    QTest::newRow("3145729") << qint64(3145729) << BlobVerdict::Ask;
    QTest::newRow("10485759") << qint64(10485759) << BlobVerdict::Ask;
    // Exactly 10485760 is stored without a question, although one byte less asks and one byte more
    // is refused. The first limit is inclusive too: 3145728 is stored and 3145729 asks.
    QTest::newRow("10485760") << qint64(10485760) << BlobVerdict::Store;
    QTest::newRow("10485761") << qint64(10485761) << BlobVerdict::Refuse;
    // Cut to 32 bits this size would be 1 and would be stored. The next row would turn negative in
    // a signed 32-bit number and slip under the limits the same way.
    QTest::newRow("2^32 + 1") << (qint64(1) << 32) + 1 << BlobVerdict::Refuse;
    QTest::newRow("2^31 + 100") << (qint64(1) << 31) + 100 << BlobVerdict::Refuse;
}

void TestDocumentRules::blobLimits()
{
    QFETCH(qint64, size);
    QFETCH(BlobVerdict, verdict);
    QCOMPARE(BlobSizeVerdict(size), verdict);
}

void TestDocumentRules::menuRights_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("root");
    QTest::addColumn<bool>("documents");
    QTest::addColumn<bool>("rights");
    // upload, open, rename, delete, new folder, rename folder, delete folder
    QTest::addColumn<QString>("enabled");
    QTest::newRow("folder with documents, all rights") << true << false << true << true
                                                       << "1111111";
    // Deleting a folder stays enabled on the root, so the menu doesn't prevent it; the window
    // answers that click with a message. Having no folder selected gives the same pattern.
    QTest::newRow("root selected") << true << true << false << true << "0000101";
    QTest::newRow("no folder selected") << false << false << false << true << "0000101";
    // Opening and saving a document need no right.
    QTest::newRow("no rights") << true << false << true << false << "0100000";
    // Without documents the folder still takes uploads, and its own three commands stay on, but
    // open, rename and delete have nothing to act on.
    QTest::newRow("empty folder") << true << false << false << true << "1000111";
}

void TestDocumentRules::menuRights()
{
    QFETCH(bool, folder);
    QFETCH(bool, root);
    QFETCH(bool, documents);
    QFETCH(bool, rights);
    QFETCH(QString, enabled);
    PageState state;
    state.folderSelected = folder;
    state.rootSelected = root;
    // Held true for every row, so the table varies only the selection, the documents and the
    // rights.
    state.hasFolders = true;
    state.hasDocuments = documents;
    // One column sets the three rights together; the rows don't tell insert, edit and delete
    // apart.
    state.mayInsert = state.mayEdit = state.mayDelete = rights;
    const MenuRights m = MenuRightsFor(state);
    // A bool prints as 1 or 0. The order joined here must match the order of the digits given in
    // the data method.
    const QString got = QString::number(m.upload) + QString::number(m.open) +
                        QString::number(m.rename) + QString::number(m.deleteDocument) +
                        QString::number(m.newFolder) + QString::number(m.renameFolder) +
                        QString::number(m.deleteFolder);
    QCOMPARE(got, enabled);
}

// What remains is the part after the last slash or backslash, without control characters. If that
// leaves nothing usable, as with ".." or "dir/", the fallback passed by the test, KEY, becomes the
// name, so a stored name can't lead out of the target folder.
void TestDocumentRules::bareFileName_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("bare");
    QTest::newRow("plain") << "报价单.xls" << "报价单.xls";
    QTest::newRow("climbs up") << "../../.bashrc" << ".bashrc";
    QTest::newRow("backslashes") << "..\\..\\evil.doc" << "evil.doc";
    QTest::newRow("absolute") << "/etc/passwd" << "passwd";
    QTest::newRow("dot dot") << ".." << "KEY";
    QTest::newRow("trailing slash") << "dir/" << "KEY";
    QTest::newRow("control characters") << QString("a\nb\tc\x01.txt") << "abc.txt";
    QTest::newRow("semicolon kept") << "a;b.doc" << "a;b.doc";
}

void TestDocumentRules::bareFileName()
{
    QFETCH(QString, stored);
    QFETCH(QString, bare);
    QCOMPARE(BareFileName(stored, QStringLiteral("KEY")), bare);
}

void TestDocumentRules::nameChecks()
{
    // The second argument is the number of entries that already have the name: 0 means free. An
    // empty result means the name is accepted.
    QCOMPARE(CheckName(QStringLiteral("  "), 0), QStringLiteral("名称不能为空！"));
    QCOMPARE(CheckName(QStringLiteral("a"), 1), QStringLiteral("该名称已经存在，请检查！"));
    QCOMPARE(CheckName(QStringLiteral("a"), 0), QString());
    // The position is passed counted from 0 and shown counted from 1, so 2 reads as 3 and -1, for
    // no current document, reads as 0.
    QCOMPARE(StatusText(0, -1), QStringLiteral("共计0个文档，当前是第0个"));
    QCOMPARE(StatusText(5, 2), QStringLiteral("共计5个文档，当前是第3个"));
}

void TestDocumentRules::replyKeepsOrder()
{
    PickedDocument picked{QStringLiteral("K"), QStringLiteral("a;b.doc"), 1234, 1,
                          QStringLiteral("2026-12-07 10:00:00"), QStringLiteral("张三")};
    // The semicolon in the name is not escaped. Splitting this text at semicolons would give seven
    // parts for six fields, so the typed fields are the reliable way to read a reply.
    QCOMPARE(picked.replyText(), QStringLiteral("K;a;b.doc;1234;1;2026-12-07 10:00:00;张三"));
}

void TestDocumentRules::afficheChecks_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("recipients");
    QTest::addColumn<QString>("message");
    const QString ok;
    const QString tooLong = QStringLiteral("信息过长，无法发送！");
    QTest::newRow("no title") << " " << "x" << 1 << "请输入公告的标题！";
    QTest::newRow("no content") << "t" << "\n " << 1 << "请输入公告的内容！";
    // The limit is 400 bytes with two for a Chinese character, so 200 of them just fit. In the row
    // with 199 and "abc" the sum is 398 + 3 = 401, one too many.
    QTest::newRow("200 Chinese characters") << "t" << QString(200, QChar(0x4E2D)) << 1 << ok;
    QTest::newRow("400 ASCII") << "t" << QString(400, QLatin1Char('a')) << 1 << ok;
    QTest::newRow("401 bytes") << "t" << QString(199, QChar(0x4E2D)) + "abc" << 1 << tooLong;
    // A line break counts as 2: 398 + 2 = 400 fits, while 399 + 2 = 401 in the next row does not.
    // CR LF is one break, not two, or its row would come to more than 400.
    QTest::newRow("398 and a line break") << "t" << QString(199, QChar(0x4E2D)) + "\n" << 1
                                          << ok;
    QTest::newRow("399 and a line break") << "t" << QString(399, QLatin1Char('a')) + "\n" << 1
                                          << tooLong;
    QTest::newRow("CR LF counted once as 2")
        << "t" << QString(199, QChar(0x4E2D)) + "\r\n" << 1 << ok;
    QTest::newRow("nobody chosen") << "t" << "x" << 0
                                   << "系统不能确定向哪些用户发布公告，发布公告失败！";
}

void TestDocumentRules::afficheChecks()
{
    QFETCH(QString, title);
    QFETCH(QString, content);
    QFETCH(int, recipients);
    QFETCH(QString, message);
    QCOMPARE(AfficheRules::CheckAffiche(title, content, recipients), message);
}

void TestDocumentRules::readerList()
{
    // The second argument is added behind the names already in the list.
    QCOMPARE(AfficheRules::ReaderListText({QStringLiteral("李四"), QStringLiteral("王五")},
                                          QStringLiteral("张三")),
             QStringLiteral("李四、王五、张三"));
}

QTEST_APPLESS_MAIN(TestDocumentRules)
#include "tst_DocumentRules.moc"
