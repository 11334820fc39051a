/*
 * Converts real files with PrintDocRastFile() and measures the fax pages that come out. The tests
 * share the folder m_root, with sources in src, results in out and the converters' temporary files
 * in tmp. initTestCase() points TMPDIR there and starts the library, and cleanup() runs after each
 * table row, checks that tmp is empty and removes the usual target, so a row can't pass on the
 * result of an earlier one. A conversion returns the number of fax pages, or 0 if it fails.
 */
#include "ConverterTools.h"
#include "DocRaster.h"
#include "TestDocuments.h"
#include "TestTiff.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <thread>
#include <tiffio.h>

// Conversions through the library's exported functions, checked by reading
// the fax TIFF back with libtiff.
class tst_DocRaster : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void convertsPdf_data();
    void convertsPdf();
    void landscapePdfPageIsTurned();
    void convertsTiff_data();
    void convertsTiff();
    void convertsPicture_data();
    void convertsPicture();
    void joinsSourcesInOrder();
    void convertsOfficeDocuments();
    void narrowMarginsAreRaisedOnDocumentsOnly_data();
    void narrowMarginsAreRaisedOnDocumentsOnly();
    void failureGivesZeroAndNoTarget_data();
    void failureGivesZeroAndNoTarget();
    void nonTiffTargetIsLeftAlone();
    void targetThatIsASourceIsLeftAlone();
    void needsInit();
    void conversionsRunSideBySide();
    void hangingOfficeIsEndedAlone();

private:
    QString src(const QString& name) const
    {
        return m_root.filePath(QStringLiteral("src/") + name);
    }
    QString target() const { return m_root.filePath(QStringLiteral("out/fax.tif")); }
    // The byte arrays live until the call returns, so the pointers stay valid through it. sources
    // is a list of paths joined by semicolons.
    static int convert(const QString& sources, const QString& target)
    {
        return PrintDocRastFile(sources.toUtf8().constData(), target.toUtf8().constData());
    }
    static void verifyFaxPages(const QList<TestTiffPage>& pages);

    QTemporaryDir m_root;
    // The value of TMPDIR before the tests; null means that it was not set, which is not the same
    // as set to nothing.
    QByteArray m_oldTmpDir;
};

// A failure or skip here keeps the other tests from running, so none of them checks again for
// Ghostscript.
void tst_DocRaster::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("src")));
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("out")));
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("tmp")));
    // A busy build machine can need far longer than a desk to start LibreOffice.
    ConverterTools tools = ConverterTools::current();
    tools.officeTimeoutMs = 180000;
    tools.renderTimeoutMs = 180000;
    ConverterTools::setCurrent(tools);
    // Every conversion must leave this temporary folder as it found it.
    m_oldTmpDir = qgetenv("TMPDIR");
    // m_root exists already, so it lies outside the watched folder. A QTemporaryDir made inside a
    // test lies within it and has to be gone before cleanup() looks.
    qputenv("TMPDIR", m_root.filePath(QStringLiteral("tmp")).toLocal8Bit());
    if (ConverterTools::current().ghostscriptProgram.isEmpty())
        QSKIP("Ghostscript is not installed");
    QCOMPARE(InitDocRastServer(), 1);
}

// Hidden entries count too, and their names go into the message.
void tst_DocRaster::cleanup()
{
    const QStringList left = QDir(m_root.filePath(QStringLiteral("tmp")))
                                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    QFile::remove(target());
}

void tst_DocRaster::cleanupTestCase()
{
    QCOMPARE(CloseDocRastServer(), 1);
    if (m_oldTmpDir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_oldTmpDir);
}

// A failed check returns from this helper alone, and the test that called it goes on. Callers
// therefore compare the number of pages themselves before they use an index.
void tst_DocRaster::verifyFaxPages(const QList<TestTiffPage>& pages)
{
    for (int i = 0; i < pages.size(); ++i) {
        const TestTiffPage& page = pages[i];
        QCOMPARE(page.width, 1728);
        QCOMPARE(page.xres, 204.0f);
        QCOMPARE(page.yres, 196.0f);
        QCOMPARE(page.resolutionUnit, RESUNIT_INCH);
        QCOMPARE(page.bitsPerSample, 1);
        QCOMPARE(page.compression, COMPRESSION_CCITTFAX4);
        QCOMPARE(page.pageNumber, i);
        QCOMPARE(page.pageTotal, int(pages.size()));
        // Also catches a page that can't be decoded, since readTestTiff() leaves its shares at 0.
        QVERIFY(page.blackShare > 0);
    }
}

void tst_DocRaster::convertsPdf_data()
{
    QTest::addColumn<int>("sourcePages");
    QTest::addColumn<int>("faxPages");
    QTest::addColumn<int>("pageSize");

    QTest::newRow("three A4 pages") << 3 << 3 << int(QPageSize::A4);
    QTest::newRow("one letter page") << 1 << 1 << int(QPageSize::Letter);
    // A PDF gives at most 31 fax pages; the rest is dropped, and the call still counts as a
    // success.
    QTest::newRow("forty pages give 31") << 40 << 31 << int(QPageSize::A4);
}

void tst_DocRaster::convertsPdf()
{
    QFETCH(int, sourcePages);
    QFETCH(int, faxPages);
    QFETCH(int, pageSize);
    const QString pdf = src(QStringLiteral("pages-%1.pdf").arg(sourcePages));
    QVERIFY(TestDocuments::writePdf(pdf, sourcePages, QPageLayout::Portrait,
                                    QPageSize::PageSizeId(pageSize)));

    QCOMPARE(convert(pdf, target()), faxPages);
    const QList<TestTiffPage> pages = readTestTiff(target());
    QCOMPARE(pages.size(), faxPages);
    verifyFaxPages(pages);
    for (const TestTiffPage& page : pages) {
        // An A4 page comes to about 2347 lines and a letter page to about 2148, so one range holds
        // both.
        QVERIFY2(page.height > 2100 && page.height < 2400,
                 qPrintable(QString::number(page.height)));
        // The band covers an eighth of the width, which is half of the left quarter but only an
        // eighth of the top quarter. The limits of 0.4 and 0.2 leave room for the line of text and
        // for scaling.
        QVERIFY(page.blackShareLeftQuarter > 0.4); // the band stays on the left
        QVERIFY(page.blackShareTopQuarter < 0.2);
    }
}

void tst_DocRaster::landscapePdfPageIsTurned()
{
    const QString pdf = src(QStringLiteral("wide.pdf"));
    QVERIFY(TestDocuments::writePdf(pdf, 2, QPageLayout::Landscape));

    QCOMPARE(convert(pdf, target()), 2);
    const QList<TestTiffPage> pages = readTestTiff(target());
    QCOMPARE(pages.size(), 2);
    verifyFaxPages(pages);
    for (const TestTiffPage& page : pages) {
        // Upright, with the left band turned clockwise to the top.
        QVERIFY(page.height > 2100 && page.height < 2400);
        QVERIFY(page.blackShareTopQuarter > 0.4);
        QVERIFY(page.blackShareLeftQuarter < 0.2);
    }
}

// A page with a resolution is turned when it is wider than high in whole inches, and all pages are
// then scaled to a width of 1728.
void tst_DocRaster::convertsTiff_data()
{
    QTest::addColumn<QList<TestTiffSource>>("source");
    QTest::addColumn<QList<int>>("heights");
    QTest::addColumn<bool>("turned");

    QTest::newRow("fax page in portrait")
        << QList<TestTiffSource>{{1728, 2200, 204, 196}} << QList<int>{2200} << false;
    // Turned, the page is 5.61 inches wide and 8.47 high. Widening it to 8.47 inches makes it
    // 12.79 inches high, or 2506 lines at 196 dpi.
    QTest::newRow("fax page in landscape")
        << QList<TestTiffSource>{{1728, 1100, 204, 196}} << QList<int>{2506} << true;
    // Pixels count as square here: 1000 * 1728 / 2000 is 864, and 196 / 204 of that is 830 lines.
    // The first page stays wide although its shape is landscape.
    QTest::newRow("no resolution: never turned")
        << QList<TestTiffSource>{{2000, 1000, 0, 0}, {1000, 1400, 0, 0}, {864, 1000, 0, 0}}
        << QList<int>{830, 2324, 1922} << false;
    QTest::newRow("scan at 300 dpi")
        << QList<TestTiffSource>{{2480, 3508, 300, 300}} << QList<int>{2348} << false;
}

void tst_DocRaster::convertsTiff()
{
    QFETCH(QList<TestTiffSource>, source);
    QFETCH(QList<int>, heights);
    QFETCH(bool, turned);
    const QString tif = src(QStringLiteral("source.tiff"));
    QVERIFY(writeTestTiff(tif, source));
    // Read before the conversion, to be compared with the file afterwards.
    const QByteArray before = [&] {
        QFile file(tif);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    QCOMPARE(convert(tif, target()), int(heights.size()));
    const QList<TestTiffPage> pages = readTestTiff(target());
    QCOMPARE(pages.size(), heights.size());
    verifyFaxPages(pages);
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(pages[i].height, heights[i]);
        // Exactly one of the two quarters is dark: the top one after a turn, the left one without.
        QCOMPARE(pages[i].blackShareTopQuarter > 0.4, turned);
        QCOMPARE(pages[i].blackShareLeftQuarter > 0.4, !turned);
    }
    QFile file(tif);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before); // the source is only read
}

// Pictures are fitted to the page but not turned: the wide photo stays at 1245 lines. The tall
// strip fills just 254 columns, and the page around it is still 1728 wide.
void tst_DocRaster::convertsPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("height");

    QTest::newRow("jpg") << "photo.jpg" << QSize(800, 600) << 1245;
    QTest::newRow("bmp") << "scan.BMP" << QSize(100, 1000) << 2444;
}

void tst_DocRaster::convertsPicture()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(int, height);
    const QString picture = src(name);
    QVERIFY(TestDocuments::writePicture(picture, size.width(), size.height()));

    QCOMPARE(convert(picture, target()), 1);
    const QList<TestTiffPage> pages = readTestTiff(target());
    QCOMPARE(pages.size(), 1);
    verifyFaxPages(pages);
    QCOMPARE(pages[0].height, height);
}

void tst_DocRaster::joinsSourcesInOrder()
{
    const QString pdf = src(QStringLiteral("two.pdf"));
    const QString picture = src(QStringLiteral("photo.jpg"));
    const QString tif = src(QStringLiteral("two.tif"));
    QVERIFY(TestDocuments::writePdf(pdf, 2));
    QVERIFY(TestDocuments::writePicture(picture, 800, 600));
    // The heights differ on purpose, so that each page of the result can be traced back to its
    // source.
    QVERIFY(writeTestTiff(tif, {{1728, 2200, 204, 196}, {1728, 2000, 204, 196}}));

    // The semicolon at the end closes the last path and doesn't add an empty one, which would make
    // the whole job fail.
    QCOMPARE(convert(QStringList{tif, pdf, picture}.join(u';') + u';', target()), 5);
    const QList<TestTiffPage> pages = readTestTiff(target());
    QCOMPARE(pages.size(), 5);
    verifyFaxPages(pages);
    QCOMPARE(pages[0].height, 2200);
    QCOMPARE(pages[1].height, 2000);
    // 2300 lies above the 2200 and 2000 lines of the TIFF pages and below the 2347 of A4, so a
    // mixed-up order shows.
    QVERIFY(pages[2].height > 2300 && pages[3].height > 2300);
    QCOMPARE(pages[4].height, 1245);
}

void tst_DocRaster::convertsOfficeDocuments()
{
    if (ConverterTools::current().officeProgram.isEmpty())
        QSKIP("LibreOffice is not installed");
    // A name that a shell would run, and that a program would take for an option.
    const QString text = src(QStringLiteral("-报告 $(touch PWNED) `touch PWNED`.txt"));
    const QString sheet = src(QStringLiteral("报价单.xlsx"));
    const QString deck = src(QStringLiteral("deck.ppt"));
    QVERIFY(TestDocuments::writeText(text, 12));
    QVERIFY(TestDocuments::writeWorkbook(sheet, 2500)); // far more than 30 pages
    QVERIFY(TestDocuments::writePresentation(deck, 3));

    // One page of text, the first 30 pages of the workbook, three slides.
    QCOMPARE(convert(QStringList{text, sheet, deck}.join(u';'), target()), 34);
    const QList<TestTiffPage> pages = readTestTiff(target());
    QCOMPARE(pages.size(), 34);
    verifyFaxPages(pages);
    for (int page = 0; page < 31; ++page)
        QVERIFY(pages[page].height < 2500);
    // A page of 2700 lines is well above the A4 height of about 2347, so these can't be pages of
    // the text or the workbook.
    for (int slide = 31; slide < 34; ++slide)
        QVERIFY(pages[slide].height > 2700); // wide slides are turned upright
    // A shell would create the file in its working directory, which may be that of the test or the
    // folder of the source.
    QVERIFY(!QFile::exists(QStringLiteral("PWNED")));
    QVERIFY(!QFile::exists(src(QStringLiteral("PWNED"))));
}

void tst_DocRaster::narrowMarginsAreRaisedOnDocumentsOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("edgeInked");
    // Text set at the very edge of a page without margins reaches the first 8 columns of
    // the fax page (2.85 pt) unless the margins are raised, as they are for documents.
    QTest::newRow("document") << "margins.doc" << false;
    QTest::newRow("rich text keeps its margins") << "margins.rtf" << true;
}

void tst_DocRaster::narrowMarginsAreRaisedOnDocumentsOnly()
{
    QFETCH(QString, name);
    QFETCH(bool, edgeInked);
    if (ConverterTools::current().officeProgram.isEmpty())
        QSKIP("LibreOffice is not installed");
    const QString doc = src(name);
    QFile file(doc);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The paper is A4 in twips, twentieths of a point, with all four margins at 0. The same text
    // goes into both files, so only the suffix can make the difference.
    file.write("{\\rtf1\\ansi\\paperw11906\\paperh16838\\margl0\\margr0\\margt0\\margb0\n");
    for (int line = 0; line < 20; ++line)
        file.write("\\pard\\fs48\\b IIIIIIIIIIIIIIIIIIII\\par\n");
    file.write("}\n");
    file.close();
    // Twenty lines of 24 pt type fit on one A4 page.
    QCOMPARE(convert(doc, target()), 1);
    const QList<TestTiffPage> pages = readTestTiff(target());
    QCOMPARE(pages.size(), 1);
    // The two limits are a factor of ten apart, so a few stray pixels don't decide the result.
    const double edge = pages[0].blackShareLeftEdge;
    if (edgeInked)
        QVERIFY2(edge > 0.01, qPrintable(QString::number(edge)));
    else
        QVERIFY2(edge < 0.001, qPrintable(QString::number(edge)));
    QVERIFY(pages[0].blackShare > 0.01); // the text itself is still there
}

// One bad entry fails the whole job, even after a good one. There is no fax with just the pages
// that worked.
void tst_DocRaster::failureGivesZeroAndNoTarget_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QByteArray>("badContent");

    QTest::newRow("missing file") << QStringList{"missing.pdf"} << QByteArray();
    QTest::newRow("unsupported kind") << QStringList{"archive.zip"} << QByteArray("PK");
    QTest::newRow("jpeg suffix") << QStringList{"photo.jpeg"} << QByteArray();
    QTest::newRow("empty path in the list")
        << QStringList{"good.pdf", "", "good.pdf"} << QByteArray();
    QTest::newRow("no sources") << QStringList{} << QByteArray();
    // Ghostscript could print this file, but its suffix promises a PDF, so it has to be refused.
    QTest::newRow("PostScript named pdf")
        << QStringList{"bad.pdf"} << QByteArray("%!PS\n(x) print quit\n");
    // The length is given because the text holds a zero byte, where a plain C string would end: 4
    // bytes of header and 7 of garbage.
    QTest::newRow("broken tiff") << QStringList{"bad.tif"} << QByteArray("II*\0garbage", 11);
    QTest::newRow("broken picture") << QStringList{"bad.jpg"} << QByteArray("not a picture");
    QTest::newRow("good then missing") << QStringList{"good.pdf", "missing.tif"} << QByteArray();
}

void tst_DocRaster::failureGivesZeroAndNoTarget()
{
    QFETCH(QStringList, sources);
    QFETCH(QByteArray, badContent);
    QVERIFY(TestDocuments::writePdf(src(QStringLiteral("good.pdf")), 1));
    QStringList paths;
    for (const QString& name : sources) {
        // An empty name must stay empty; src() would turn it into the path of the folder.
        paths << (name.isEmpty() ? QString() : src(name));
        if (!badContent.isEmpty() && name.startsWith(QLatin1String("bad"))) {
            QFile file(src(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(badContent);
        }
    }
    {
        QFile stale(target()); // the previous fax must not be sent instead
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old fax");
    }

    // The stale file is closed by now, so its content is on disk when the conversion starts.
    QCOMPARE(convert(paths.join(u';'), target()), 0);
    QVERIFY(!QFile::exists(target()));
}

// A failed conversion removes an old TIFF target, but a file of another kind at the target path is
// somebody's document and has to stay.
void tst_DocRaster::nonTiffTargetIsLeftAlone()
{
    const QString pdf = src(QStringLiteral("keep.pdf"));
    QVERIFY(TestDocuments::writePdf(pdf, 1));
    const QString other = m_root.filePath(QStringLiteral("out/notes.pdf"));
    QVERIFY(TestDocuments::writePdf(other, 1));

    QCOMPARE(convert(pdf, other), 0);
    QVERIFY(QFileInfo(other).size() > 0);
}

// Here the rule that no old target survives a failure would destroy the source, so the job is
// refused before the file is touched.
void tst_DocRaster::targetThatIsASourceIsLeftAlone()
{
    const QString tif = src(QStringLiteral("both.tif"));
    QVERIFY(writeTestTiff(tif, {{1728, 2200, 204, 196}}));
    const qint64 size = QFileInfo(tif).size();

    QCOMPARE(convert(tif, tif), 0);
    QCOMPARE(QFileInfo(tif).size(), size);
}

void tst_DocRaster::needsInit()
{
    const QString pdf = src(QStringLiteral("init.pdf"));
    QVERIFY(TestDocuments::writePdf(pdf, 1));

    // Init and close are a pair for the whole run. The library must be started again below, as the
    // later tests and cleanupTestCase() expect it to be running.
    QCOMPARE(CloseDocRastServer(), 1);
    QCOMPARE(convert(pdf, target()), 0);
    QCOMPARE(InitDocRastServer(), 1);
    QCOMPARE(convert(pdf, target()), 1);
}

void tst_DocRaster::conversionsRunSideBySide()
{
    // No shared temporary file or machine-wide lock: two jobs at once each get their own pages.
    const QString two = src(QStringLiteral("side-2.pdf"));
    const QString three = src(QStringLiteral("side-3.pdf"));
    // Different page counts make it visible if one job picks up the pages of the other.
    QVERIFY(TestDocuments::writePdf(two, 2));
    QVERIFY(TestDocuments::writePdf(three, 3, QPageLayout::Landscape));
    const QString targetTwo = m_root.filePath(QStringLiteral("out/side-2.tif"));
    const QString targetThree = m_root.filePath(QStringLiteral("out/side-3.tif"));

    int resultTwo = -1;
    int resultThree = -1;
    // Each thread just stores its result in a variable of its own; the checks wait until both are
    // joined, because QtTest macros belong in the main thread.
    std::thread first([&] { resultTwo = convert(two, targetTwo); });
    std::thread second([&] { resultThree = convert(three, targetThree); });
    first.join();
    second.join();

    QCOMPARE(resultTwo, 2);
    QCOMPARE(resultThree, 3);
    QCOMPARE(readTestTiff(targetTwo).size(), 2);
    QCOMPARE(readTestTiff(targetThree).size(), 3);
}

namespace {

// Waits up to five seconds, since an ended process still has an entry until its parent collects
// it.
bool processGone(qint64 pid)
{
    QElapsedTimer waited;
    waited.start();
    // Signal 0 sends nothing and only asks whether the process exists. An error other than ESRCH,
    // such as a missing permission, still means that it does.
    while (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) {
        if (waited.elapsed() > 5000)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// Gives 0 if the file is missing or holds no number. kill() takes 0 as the caller's own process
// group, which exists, so processGone() then reports false and the test fails.
qint64 readPid(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

} // namespace

void tst_DocRaster::hangingOfficeIsEndedAlone()
{
    // A stand-in for LibreOffice that never finishes and starts a helper of its own.
    QTemporaryDir fake;
    const QString script = fake.filePath(QStringLiteral("soffice"));
    {
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script notes the process id of its helper and its own, then waits for the helper, so
        // both would run for a minute if nobody ended them.
        file.write("#!/bin/sh\n"
                   "sleep 60 &\n"
                   "echo $! > \"$KESTREL_FAKE_OFFICE/helper.pid\"\n"
                   "echo $$ > \"$KESTREL_FAKE_OFFICE/office.pid\"\n"
                   "wait\n");
        // Closed before it is run, because Linux refuses to execute a file that is still open for
        // writing.
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    qputenv("KESTREL_FAKE_OFFICE", fake.path().toLocal8Bit());
    QProcess bystander; // an unrelated program that must keep running
    // It runs the same program as the helper, so ending processes by name would hit it as well.
    bystander.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(bystander.waitForStarted());

    const ConverterTools saved = ConverterTools::current();
    ConverterTools hanging = saved;
    hanging.officeProgram = script;
    hanging.officeTimeoutMs = 1500;
    ConverterTools::setCurrent(hanging);
    const QString text = src(QStringLiteral("hang.txt"));
    QVERIFY(TestDocuments::writeText(text, 2));

    QElapsedTimer took;
    took.start();
    const int result = convert(text, target());
    // Restored before the first check, because a failed check leaves the function and later tests
    // would otherwise get the hanging program.
    ConverterTools::setCurrent(saved);
    qunsetenv("KESTREL_FAKE_OFFICE");

    QCOMPARE(result, 0);
    // Far above the limit of 1.5 seconds and far below the 60 of the script, so the time limit
    // must have ended it.
    QVERIFY(took.elapsed() < 10000);
    QVERIFY(!QFile::exists(target()));
    QVERIFY(processGone(readPid(fake.filePath(QStringLiteral("office.pid")))));
    QVERIFY(processGone(readPid(fake.filePath(QStringLiteral("helper.pid")))));
    QCOMPARE(bystander.state(), QProcess::Running);
    bystander.kill();
    bystander.waitForFinished();
}

// The sources are drawn with fonts, which need the GUI application object that this macro creates.
QTEST_MAIN(tst_DocRaster)
#include "tst_DocRaster.moc"
