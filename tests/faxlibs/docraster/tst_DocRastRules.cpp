/*
 * Checks the rules of the fax conversion without running a converter program: splitting the source
 * list, telling kinds by suffix, raising margins in a flat document, page geometry, and the change
 * to black and white. The slots ending in _data fill a table, and QtTest runs the slot of the same
 * name once for each row; QFETCH finds a column by name and type, so both must match addColumn().
 * The last two tests go through real TIFF files. They write with one side, FaxTiffWriter or
 * libtiff, and read with the other, so an error shared by writer and reader can't hide.
 */
#include "DocRastRules.h"
#include "FaxPage.h"
#include "FaxTiff.h"
#include "TestTiff.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <tiffio.h>

using DocRastRules::SourceKind;

// Lets a SourceKind travel in a test table, which stores its cells as variants. It must stand at
// global scope and before the first use of the type as a column.
Q_DECLARE_METATYPE(SourceKind)

class tst_DocRastRules : public QObject
{
    Q_OBJECT

private slots:
    void splitSources_data();
    void splitSources();
    void sourceKind_data();
    void sourceKind();
    void tiffTarget_data();
    void tiffTarget();
    void narrowMarginsRaised_data();
    void narrowMarginsRaised();
    void landscape_data();
    void landscape();
    void scaledPageSize_data();
    void scaledPageSize();
    void pictureFitsFaxPage_data();
    void pictureFitsFaxPage();
    void landscapePageTurnsClockwise();
    void bilevelIndexOneIsBlack_data();
    void bilevelIndexOneIsBlack();
    void writerMakesGroup4FaxPages();
    void readerRefusesHugePage();
};

// A semicolon ends a path rather than separating two. So "a.doc;b.pdf;" gives two paths, ";" gives
// one empty path and "" gives none. An empty piece stays in the list, and blanks belong to the
// path.
void tst_DocRastRules::splitSources_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("trailing separator") << "a.doc;b.pdf;" << QStringList{"a.doc", "b.pdf"};
    QTest::newRow("empty piece kept") << "a.doc;;b.pdf" << QStringList{"a.doc", "", "b.pdf"};
    QTest::newRow("one path") << "/home/u/传真.pdf" << QStringList{"/home/u/传真.pdf"};
    QTest::newRow("nothing") << "" << QStringList{};
    QTest::newRow("lone separator") << ";" << QStringList{""};
    QTest::newRow("blanks kept") << " a.pdf ; b.pdf" << QStringList{" a.pdf ", " b.pdf"};

    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("f%1.pdf").arg(i);
    // No more than ten paths are taken: f1.pdf to f10.pdf remain, and the last two are dropped
    // without an error.
    QTest::newRow("twelve give ten") << twelve.join(u';') << twelve.mid(0, 10);
}

void tst_DocRastRules::splitSources()
{
    QFETCH(QString, text);
    QFETCH(QStringList, paths);
    QCOMPARE(DocRastRules::splitSources(text), paths);
}

// The text after the last dot of the file name decides, in any case of letters. Dots in folder
// names and earlier dots in the file name don't count, and a suffix outside the list gives None.
void tst_DocRastRules::sourceKind_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<SourceKind>("kind");

    QTest::newRow("pdf") << "/tmp/a.PDF" << SourceKind::Pdf;
    QTest::newRow("doc") << "/tmp/a.doc" << SourceKind::Document;
    QTest::newRow("docx") << "/tmp/a.docx" << SourceKind::Document;
    QTest::newRow("xlsx") << "/tmp/a.xlsx" << SourceKind::Spreadsheet;
    QTest::newRow("txt") << "a.txt" << SourceKind::PlainText;
    QTest::newRow("rtf") << "a.rtf" << SourceKind::RichText;
    QTest::newRow("pptx") << "a.pptx" << SourceKind::Presentation;
    QTest::newRow("tiff") << "a.tiff" << SourceKind::Tiff;
    QTest::newRow("jpg") << "a.JPG" << SourceKind::Picture;
    QTest::newRow("bmp") << "a.bmp" << SourceKind::Picture;
    QTest::newRow("gif") << "a.gif" << SourceKind::Picture;
    QTest::newRow("folder name plays no part")
        << "/home/u/docs.old/letter.txt" << SourceKind::PlainText;
    QTest::newRow("pdf inside a name") << "/tmp/report.pdf.zip" << SourceKind::None;
    // jpg is a picture but jpeg is not, while tif targets and sources may also be spelled tiff.
    QTest::newRow("jpeg") << "picture.jpeg" << SourceKind::None;
    QTest::newRow("no suffix") << "/tmp/README" << SourceKind::None;
    QTest::newRow("empty") << "" << SourceKind::None;
}

void tst_DocRastRules::sourceKind()
{
    QFETCH(QString, path);
    QFETCH(SourceKind, kind);
    QCOMPARE(DocRastRules::sourceKind(path), kind);
}

// The suffix of the file name itself counts, so a folder called x.tif doesn't make a target
// acceptable.
void tst_DocRastRules::tiffTarget_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("tif") << "/opt/kestrel/vexol.tif" << true;
    QTest::newRow("TIFF") << "/tmp/OUT.TIFF" << true;
    QTest::newRow("pdf") << "/tmp/out.pdf" << false;
    QTest::newRow("tif folder") << "/tmp/x.tif/out" << false;
}

void tst_DocRastRules::tiffTarget()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QCOMPARE(DocRastRules::isTiffTarget(path), accepted);
}

namespace {

// A flat text document around the given page layouts, as LibreOffice writes one.
QByteArray flatDocument(const QString& layouts)
{
    return (QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document>"
                "<office:styles><style:default-page-layout>\n"
                "<style:page-layout-properties style:layout-grid-standard-mode=\"true\"/>"
                "</style:default-page-layout></office:styles>"
                "<office:automatic-styles>") +
            layouts +
            QStringLiteral("</office:automatic-styles><office:body>传真</office:body>"
                           "</office:document>"))
        .toUtf8();
}

// close ends the properties element. The default makes it an empty element; a caller that wants a
// child inside passes the whole rest, end tag included.
QString layout(const QString& name, const QString& attributes, const QString& close = "/>")
{
    return QStringLiteral("<style:page-layout style:name=\"%1\">\n   "
                          "<style:page-layout-properties fo:page-width=\"8.2681in\"%2%3"
                          "</style:page-layout>")
        .arg(name, attributes, close);
}

} // namespace

// The limit is 2.85 pt. A margin below it is rewritten as "2.85pt" in its place, and a missing one
// is added after the existing attributes in the order top, bottom, left, right. Any other margin
// keeps its own unit and spelling.
void tst_DocRastRules::narrowMarginsRaised_data()
{
    QTest::addColumn<QString>("layouts");
    QTest::addColumn<QString>("raised"); // empty: nothing to raise

    const QString wide = R"( fo:margin-top="1in" fo:margin-bottom="2cm" fo:margin-left="3pt")"
                         R"( fo:margin-right="1mm")";
    // Here 3 pt and 2 cm (56.7 pt) stay, and just the right margin changes.
    QTest::newRow("only the narrow one (1 mm is 2.83 pt)")
        << layout("pm1", wide) << layout("pm1", wide).replace(R"("1mm")", R"("2.85pt")");
    // In points these are 0, 1.42, 1.5 and 2.4, all below the limit. The element also has a child,
    // which must stay where it is.
    QTest::newRow("narrow ones in any unit")
        << layout("pm1",
                  R"( fo:margin-top="0in" fo:margin-bottom="0.05cm")"
                  R"( fo:margin-left="0.0209in" fo:margin-right="0.2pc")",
                  R"(><style:footnote-sep/></style:page-layout-properties>)")
        << layout("pm1",
                  R"( fo:margin-top="2.85pt" fo:margin-bottom="2.85pt")"
                  R"( fo:margin-left="2.85pt" fo:margin-right="2.85pt")",
                  R"(><style:footnote-sep/></style:page-layout-properties>)");
    // 0.04 in is 2.88 pt, 1 pc is 12 pt and 4 px is 3 pt, so each of them is just enough or more.
    QTest::newRow("2.85 pt and more stay")
        << layout("pm1", R"( fo:margin-top="2.85pt" fo:margin-bottom="0.04in")"
                         R"( fo:margin-left="1pc" fo:margin-right="4px")")
        << "";
    QTest::newRow("missing margins are none")
        << layout("pm1", R"( fo:margin-top="1in")")
        << layout("pm1", R"( fo:margin-top="1in" fo:margin-bottom="2.85pt")"
                         R"( fo:margin-left="2.85pt" fo:margin-right="2.85pt")");
    // The shorthand of 1 mm gives the value of the three sides that aren't named, so those are
    // raised with attributes of their own. The left side has its own 1 in and stays, as does the
    // shorthand itself.
    QTest::newRow("shorthand stands for the missing ones")
        << layout("pm1", R"( fo:margin="1mm" fo:margin-left="1in")")
        << layout("pm1", R"( fo:margin="1mm" fo:margin-left="1in" fo:margin-top="2.85pt")"
                         R"( fo:margin-bottom="2.85pt" fo:margin-right="2.85pt")");
    // A length that can't be read is neither raised nor taken for zero.
    QTest::newRow("unreadable length stays")
        << layout("pm1", R"( fo:margin-top="1in" fo:margin-bottom="1in")"
                         R"( fo:margin-left="wide" fo:margin-right="1in")")
        << "";
    const QString narrowLeft = R"( fo:margin-top="1in" fo:margin-bottom="1in")"
                               R"( fo:margin-left="0in" fo:margin-right="1in")";
    const QString raisedLeft = R"( fo:margin-top="1in" fo:margin-bottom="1in")"
                               R"( fo:margin-left="2.85pt" fo:margin-right="1in")";
    // The first layout is wide enough through its shorthand. The other two have the same text, so
    // each must be changed in its own place and not twice in the first one.
    QTest::newRow("each page layout on its own")
        << layout("pm1", R"( fo:margin="1in")") + layout("pm2", narrowLeft) +
               layout("pm3", narrowLeft)
        << layout("pm1", R"( fo:margin="1in")") + layout("pm2", raisedLeft) +
               layout("pm3", raisedLeft);
}

void tst_DocRastRules::narrowMarginsRaised()
{
    QFETCH(QString, layouts);
    QFETCH(QString, raised);
    const QByteArray result = DocRastRules::raiseNarrowMargins(flatDocument(layouts));
    // A null result stands for "nothing to raise", which is different from a copy of the document.
    // The table writes it as an empty text.
    if (raised.isEmpty())
        QVERIFY2(result.isNull(), result.constData());
    else
        QCOMPARE(QString::fromUtf8(result), QString::fromUtf8(flatDocument(raised)));
}

// The sides are compared in whole inches. 1728 / 204 is 8.47 and 1100 / 196 is 5.61, so 8 stands
// against 5 and the page is landscape.
void tst_DocRastRules::landscape_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("xres");
    QTest::addColumn<double>("yres");
    QTest::addColumn<bool>("landscape");

    QTest::newRow("1100 high: 5 inch against 8") << 1728 << 1100 << 204.0 << 196.0 << true;
    QTest::newRow("2200 high: 11 inch against 8") << 1728 << 2200 << 204.0 << 196.0 << false;
    // 1600 / 196 is 8.16, a little less than the width of 8.47, but both count as 8 and the page
    // is not turned.
    QTest::newRow("whole inches equal") << 1728 << 1600 << 204.0 << 196.0 << false;
    // Without both resolutions the size in inches is unknown, and the page counts as upright.
    QTest::newRow("no x resolution") << 1728 << 1100 << 0.0 << 196.0 << false;
    QTest::newRow("no y resolution") << 1728 << 1100 << 204.0 << 0.0 << false;
    QTest::newRow("A4 across at 204") << 2385 << 1687 << 204.0 << 204.0 << true;
}

void tst_DocRastRules::landscape()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, xres);
    QFETCH(double, yres);
    QFETCH(bool, landscape);
    QCOMPARE(FaxPage::isLandscape(width, height, xres, yres), landscape);
}

// The width always becomes 1728, and the height follows from the shape of the page on paper, since
// fax pixels are not square (204 across, 196 down).
void tst_DocRastRules::scaledPageSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("xres");
    QTest::addColumn<double>("yres");
    QTest::addColumn<QSize>("size");

    QTest::newRow("fax page stays") << 1728 << 2200 << 204.0 << 196.0 << QSize(1728, 2200);
    // 2385 / 204 is 11.69 inches, or 2291 lines at 196 dpi; widened by 1728 / 1687 that gives
    // 2347.
    QTest::newRow("A4 at 204 dpi") << 1687 << 2385 << 204.0 << 204.0 << QSize(1728, 2347);
    QTest::newRow("half width doubles") << 864 << 1000 << 204.0 << 196.0 << QSize(1728, 2000);
    // With square pixels a square page needs fewer lines than columns: 1728 * 196 / 204 = 1660.
    QTest::newRow("no resolution: square pixels")
        << 1000 << 1000 << 0.0 << 0.0 << QSize(1728, 1660);
}

void tst_DocRastRules::scaledPageSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, xres);
    QFETCH(double, yres);
    QFETCH(QSize, size);
    QCOMPARE(FaxPage::scaledPageSize(width, height, xres, yres), size);
}

void tst_DocRastRules::pictureFitsFaxPage_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("size");

    // 600 * 1728 / 800 is 1296 square pixels, and 196 / 204 of that is 1245 lines.
    QTest::newRow("wide photo fills the width") << QSize(800, 600) << QSize(1728, 1245);
    // At full width this strip would be about 16600 lines high. The height stops at 2444 instead,
    // and the width shrinks with it to 254.
    QTest::newRow("tall strip keeps the height") << QSize(100, 1000) << QSize(254, 2444);
    QTest::newRow("tiny icon grows") << QSize(16, 16) << QSize(1728, 1660);
}

void tst_DocRastRules::pictureFitsFaxPage()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, size);
    QCOMPARE(FaxPage::scaledPictureSize(picture.width(), picture.height()), size);
}

void tst_DocRastRules::landscapePageTurnsClockwise()
{
    // A page in landscape with a black band along its left edge: turned a
    // quarter clockwise, the band lies along the top.
    QImage page(2385, 1687, QImage::Format_Grayscale8);
    page.fill(255);
    // The painter is a temporary and ends with this statement, so the drawing is finished before
    // the image is used.
    QPainter(&page).fillRect(0, 0, 100, page.height(), Qt::black);

    const QImage fax = FaxPage::fromDocumentPage(page, 204, 204);
    QCOMPARE(fax.width(), FaxPage::Width);
    QCOMPARE(fax.height(), 2347); // 11.69 inch at 196 dpi, scaled by 1728/1687
    QCOMPARE(fax.pixelIndex(fax.width() / 2, 10), 1);
    // Halfway down the left side is white; it would be black if the page had not been turned.
    QCOMPARE(fax.pixelIndex(10, fax.height() / 2), 0);
}

void tst_DocRastRules::bilevelIndexOneIsBlack_data()
{
    QTest::addColumn<bool>("dither");
    QTest::newRow("threshold") << false;
    QTest::newRow("diffusion") << true;
}

// Both methods must agree on solid areas. The index matters as well as the colour, because the fax
// TIFF is written as min-is-white, where a set bit is black.
void tst_DocRastRules::bilevelIndexOneIsBlack()
{
    QFETCH(bool, dither);
    QImage image(64, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(0, 0, 32, 8, Qt::black);

    const QImage mono = FaxPage::toBilevel(image, dither);
    QCOMPARE(mono.format(), QImage::Format_Mono);
    QCOMPARE(mono.pixelIndex(0, 0), 1);
    QCOMPARE(mono.pixelIndex(63, 7), 0);
    QCOMPARE(qGray(mono.color(1)), 0);
}

void tst_DocRastRules::writerMakesGroup4FaxPages()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.tif"));
    QImage first(1728, 300, QImage::Format_Grayscale8);
    first.fill(255);
    // The band is 216 of 1728 columns, so exactly 0.125 of the page is black.
    QPainter(&first).fillRect(0, 0, 216, 300, Qt::black);
    {
        // The writer is closed and gone at the end of this block, before the file is read.
        FaxTiffWriter writer(path);
        QVERIFY(writer.isOpen());
        // addPage() counts from 1, while the page number tag in the file counts from 0, as the
        // comparison with i below shows.
        QVERIFY(writer.addPage(FaxPage::toBilevel(first, false), 1, 2));
        QVERIFY(writer.addPage(FaxPage::toBilevel(first, false), 2, 2));
        QVERIFY(writer.close());
    }

    const QList<TestTiffPage> pages = readTestTiff(path);
    QCOMPARE(pages.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(pages[i].width, 1728);
        QCOMPARE(pages[i].height, 300);
        QCOMPARE(pages[i].xres, 204.0f);
        QCOMPARE(pages[i].yres, 196.0f);
        QCOMPARE(pages[i].resolutionUnit, RESUNIT_INCH);
        QCOMPARE(pages[i].compression, COMPRESSION_CCITTFAX4);
        QCOMPARE(pages[i].bitsPerSample, 1);
        QCOMPARE(pages[i].photometric, PHOTOMETRIC_MINISWHITE);
        QCOMPARE(pages[i].pageNumber, i);
        QCOMPARE(pages[i].pageTotal, 2);
        QCOMPARE(pages[i].blackShare, 0.125);
    }

    FaxTiffReader reader(path);
    QCOMPARE(reader.pageCount(), 2);
    FaxTiffPage page;
    // Pages are asked for from 0, so this is the second one.
    QVERIFY(reader.readPage(1, &page));
    QVERIFY(page.bilevel);
    QCOMPARE(page.xres, 204.0);
    // The reader gives back the same meaning of the index as toBilevel(): 1 in the band, 0 at the
    // far corner.
    QCOMPARE(page.image.pixelIndex(0, 0), 1);
    QCOMPARE(page.image.pixelIndex(1727, 299), 0);
}

void tst_DocRastRules::readerRefusesHugePage()
{
    // The size fields of a page are read before anything is allocated.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.tif"));
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    QVERIFY(tif);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(60000));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(60000));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // The whole page is one strip, so the single short strip written below completes the
    // directory.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(60000));
    // Four raw bytes stand for 3.6 thousand million pixels. Writing them without encoding keeps
    // the file tiny while its size fields claim a page of 450 MB at one bit per pixel.
    char strip[4] = {};
    QVERIFY(TIFFWriteRawStrip(tif, 0, strip, sizeof strip) > 0);
    QVERIFY(TIFFWriteDirectory(tif));
    TIFFClose(tif);

    FaxTiffReader reader(path);
    // The file itself opens and its page is counted; the refusal comes when the page is read, with
    // the size named in the message.
    QCOMPARE(reader.pageCount(), 1);
    FaxTiffPage page;
    QVERIFY(!reader.readPage(0, &page));
    QVERIFY(reader.errorString().contains(QStringLiteral("60000")));
}

QTEST_MAIN(tst_DocRastRules)
#include "tst_DocRastRules.moc"
