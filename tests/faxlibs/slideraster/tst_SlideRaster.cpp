/*
 * Drives the exported printer functions in the order a client would: InitSlideRasterSvr,
 * DoSlideRaster, SlideRasterPrintedFile, CloseSlideRasterSvr. Decks are generated in a temporary
 * folder shared by the tests, and the printed PDF is examined with pdfinfo. Calls made before init
 * or after close are checked too, so each test that opens the printer closes it again at its end.
 * The tests that need LibreOffice or pdfinfo are skipped where these are not installed.
 */
#include "ConverterTools.h"
#include "SlideRaster.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The presentation printer through its exported functions.
class tst_SlideRaster : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void closeWithoutInit();
    void printWithoutInit();
    void unreadableFileGivesZero_data();
    void unreadableFileGivesZero();
    void printsAtMost99Slides();

private:
    static bool writePresentation(const QString& path, int slides);
    static int pdfPages(const QString& path);
    static QString printedFile();

    QTemporaryDir m_dir;
};

void tst_SlideRaster::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A busy build machine can need far longer than a desk to start LibreOffice.
    ConverterTools tools = ConverterTools::current();
    // The tools are changed as a copy and put back with setCurrent, so the longer limits of 180
    // seconds hold for the tests that run after this.
    tools.officeTimeoutMs = 180000;
    tools.renderTimeoutMs = 180000;
    ConverterTools::setCurrent(tools);
}

// Writes a flat OpenDocument presentation, a single XML file that needs no zip packing. Each slide
// holds one text box with its number, so slides = 120 gives pages named s1 to s120. A failed write
// shows up in file.error() at the end and makes the result false.
bool tst_SlideRaster::writePresentation(const QString& path, int slides)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:master-styles><style:master-page style:name="Default"/></office:master-styles>
<office:body><office:presentation>)");
    for (int slide = 1; slide <= slides; ++slide) {
        file.write(QStringLiteral("<draw:page draw:name=\"s%1\" draw:master-page-name=\"Default\">"
                                  "<draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"20cm\" "
                                  "svg:height=\"3cm\"><draw:text-box><text:p>第%1页</text:p>"
                                  "</draw:text-box></draw:frame></draw:page>")
                       .arg(slide)
                       .toUtf8());
    }
    file.write("</office:presentation></office:body></office:document>\n");
    return file.error() == QFile::NoError;
}

// Takes the number after "Pages:" in the output of pdfinfo. The result is -1 when the program does
// not finish within 30 seconds or prints no such line, which cannot be mistaken for a page count.
int tst_SlideRaster::pdfPages(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(30000))
        return -1;
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(QString::fromUtf8(info.readAll()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString tst_SlideRaster::printedFile()
{
    // With a null buffer the call gives the length of the path without its terminator, and 0 when
    // nothing was printed. Hence the buffer gets length + 1 bytes, and the second call must give
    // the same length.
    const int length = SlideRasterPrintedFile(nullptr, 0);
    if (length == 0)
        return {};
    // Filling with x makes a missing terminator visible: the last x would then stay at the end of
    // the path.
    QByteArray buffer(length + 1, 'x');
    if (SlideRasterPrintedFile(buffer.data(), int(buffer.size())) != length)
        return {};
    return QString::fromUtf8(buffer.constData());
}

void tst_SlideRaster::closeWithoutInit()
{
    // Closing reports 1 even when nothing is open, and doing it twice is no error.
    QCOMPARE(CloseSlideRasterSvr(), 1);
    QCOMPARE(CloseSlideRasterSvr(), 1);
    QCOMPARE(SlideRasterPrintedFile(nullptr, 0), 0);
}

void tst_SlideRaster::printWithoutInit()
{
    const QString deck = m_dir.filePath(QStringLiteral("early.fodp"));
    // The deck is a valid one, so the 0 that follows comes from the missing init and not from the
    // content.
    QVERIFY(writePresentation(deck, 1));
    QCOMPARE(DoSlideRaster(deck.toUtf8().constData()), 0);
    QCOMPARE(DoSlideRaster(nullptr), 0);
}

void tst_SlideRaster::unreadableFileGivesZero_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing") << QByteArray();
    // LibreOffice says it cannot load this one but still exits with 0.
    QTest::newRow("not a presentation") << QByteArray("PK\x03\x04 broken archive", 22);
}

void tst_SlideRaster::unreadableFileGivesZero()
{
    QFETCH(QByteArray, content);
    if (ConverterTools::current().officeProgram.isEmpty())
        QSKIP("LibreOffice is not installed");
    const QString deck = m_dir.filePath(QStringLiteral("broken.pptx"));
    // Both rows use the same file name; removing the file first keeps the missing row from finding
    // what another row wrote.
    QFile::remove(deck);
    // The inner scope closes the file, and so flushes it, before the printer opens it.
    if (!content.isEmpty()) {
        QFile file(deck);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QCOMPARE(InitSlideRasterSvr(), 1);
    QCOMPARE(DoSlideRaster(deck.toUtf8().constData()), 0);
    // After a failed print no path may be reported.
    QCOMPARE(SlideRasterPrintedFile(nullptr, 0), 0);
    QCOMPARE(CloseSlideRasterSvr(), 1);
}

void tst_SlideRaster::printsAtMost99Slides()
{
    if (ConverterTools::current().officeProgram.isEmpty())
        QSKIP("LibreOffice is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("pdfinfo is not installed");
    // The name combines a leading dash, a space, Chinese characters and a shell substitution, to
    // show that it reaches the converter as a plain file name.
    const QString deck = m_dir.filePath(QStringLiteral("-年度 $(touch PWNED).fodp"));
    QVERIFY(writePresentation(deck, 120));

    QCOMPARE(InitSlideRasterSvr(), 1);
    QCOMPARE(DoSlideRaster(deck.toUtf8().constData()), 1);
    const QString printed = printedFile();
    QVERIFY(QFileInfo(printed).isFile());
    // Of the 120 slides 99 are printed; the rest are cut off while DoSlideRaster still reports
    // success.
    QCOMPARE(pdfPages(printed), 99);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("PWNED"))));

    // Four bytes cannot hold the path. The return value is then still the length needed, at least
    // 4 here, and the buffer becomes an empty string instead of a truncated path.
    char tooSmall[4] = "abc";
    QVERIFY(SlideRasterPrintedFile(tooSmall, sizeof tooSmall) >= int(sizeof tooSmall));
    QCOMPARE(tooSmall[0], '\0');

    // Closing ends the printer and takes its private folder with it.
    QCOMPARE(CloseSlideRasterSvr(), 1);
    QVERIFY(!QFileInfo::exists(printed));
    QVERIFY(!QFileInfo::exists(QFileInfo(printed).absolutePath()));
    // The same deck printed a moment ago, so the 0 shows that closing returns the printer to its
    // state before init.
    QCOMPARE(DoSlideRaster(deck.toUtf8().constData()), 0);
}

QTEST_GUILESS_MAIN(tst_SlideRaster)
#include "tst_SlideRaster.moc"
