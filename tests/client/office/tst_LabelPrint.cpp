/*
 * Checks the label report and its preview window in two ways. The PDF tests print through the
 * preview, read the words back with the external pdftotext program and compare their positions
 * with the boxes that the report's fieldRect gives. The window tests drive the preview by method
 * calls, key presses and its line edits, then read back page, zoom and captions. Each test builds
 * its own report and hands the preview a pointer to it, so the report is declared first and
 * outlives the preview.
 */
#include "LabelReport.h"
#include "Prv_Dlg.h"

#include <QLineEdit>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Builds rows whose texts carry their number, so that each can be found in the PDF. Row 7 gets
// code 100007, Road7, Cust7 and contact Zhang7; row 8 gets a contact of two blanks, which makes
// its label fall back to Boss.
TLabelReport labels(int count)
{
    TLabelReport report;
    for (int i = 1; i <= count; ++i) {
        report.rows << LabelRow{QStringLiteral("1000%1").arg(i, 2, 10, QLatin1Char('0')),
                                QStringLiteral("Road%1").arg(i), QStringLiteral("Cust%1").arg(i),
                                i % 2 ? QStringLiteral("Zhang%1").arg(i) : QStringLiteral("  ")};
    }
    report.texts.fallbackRecipient = QStringLiteral("Boss  ");
    return report;
}

// Words of a PDF with their page and top left corner in millimetres (pdftotext -bbox).
struct Word
{
    int page;
    QString text;
    double left;
    double top;
    double bottom;
};

// Returns an empty list when pdftotext can't be started or runs longer than 30 seconds, so a test
// that needs words should check for that first. A text with blanks comes back as several words.
QList<Word> pdfWords(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000))
        return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    QList<Word> words;
    int page = 0;
    // One pattern matches both page starts and words, so the matches arrive in document order and
    // the running page number fits each word. The groups are left, top, bottom and text; the right
    // edge is matched but not captured.
    static const QRegularExpression word(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        // The boxes are in points, 72 to the inch, while fieldRect is compared in millimetres: 72
        // pt become 25.4 mm.
        const double ptToMm = 25.4 / 72;
        words << Word{page, m.captured(4), m.captured(1).toDouble() * ptToMm,
                      m.captured(2).toDouble() * ptToMm, m.captured(3).toDouble() * ptToMm};
    }
    return words;
}

// Gives the first match or null. The pointer leads into the list, so the list must be kept in a
// variable for as long as the word is used.
const Word* find(const QList<Word>& words, const QString& text)
{
    for (const Word& w : words) {
        if (w.text == text)
            return &w;
    }
    return nullptr;
}

} // namespace

class tst_LabelPrint : public QObject
{
    Q_OBJECT

private slots:
    void recipientLine_data();
    void recipientLine();
    void twentyLabelsToPdf();
    void senderBlockOnlyWithSenderText();
    void zoomCycleAndPages();
    void cancelWhilePrintingThenClose();
};

void tst_LabelPrint::recipientLine_data()
{
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("line");

    QTest::newRow("contact") << "张三"
                             << "负责人  "
                             << "张三  收";
    // The contact isn't trimmed: its own trailing blank and the two of the suffix make three.
    QTest::newRow("contact kept as stored") << " 张三 "
                                            << "负责人  "
                                            << " 张三   收";
    QTest::newRow("no contact") << ""
                                << "负责人  "
                                << "负责人  ";
    // Blanks alone count as no contact. The fallback is then taken unchanged, without the suffix a
    // contact gets.
    QTest::newRow("blank contact") << "   "
                                   << "负责人  "
                                   << "负责人  ";
    // With nothing to print the line stays empty, rather than showing a lone suffix.
    QTest::newRow("emptied fallback") << ""
                                      << ""
                                      << "";
}

void tst_LabelPrint::recipientLine()
{
    QFETCH(QString, contact);
    QFETCH(QString, fallback);
    QFETCH(QString, line);
    TLabelReport::Texts texts;
    texts.fallbackRecipient = fallback;
    QCOMPARE(TLabelReport::RecipientLine(contact, texts), line);
}

void tst_LabelPrint::twentyLabelsToPdf()
{
    TLabelReport report = labels(20);
    // Eight labels fill a page, so 20 take 8 + 8 + 4.
    QCOMPARE(report.pageCount(), 3);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    TPrintPreview preview;
    preview.setReport(&report);
    {
        // The inner block destroys the writer, which completes the file before pdftotext reads it.
        QPdfWriter writer(pdf);
        QVERIFY(preview.printTo(&writer));
    }
    const QList<Word> words = pdfWords(pdf);
    QVERIFY2(!words.isEmpty(), "pdftotext read nothing");
    QCOMPARE(words.last().page, 3);
    // Label 1 of page 1, label 8 of page 1, label 1 of page 3 (the 17th).
    const struct
    {
        int label;
        int page;
        // Counts from 0 and is (label - 1) % 8, with the page at (label - 1) / 8 + 1: label 20
        // gives 19 % 8 = 3 on page 19 / 8 + 1 = 3.
        int indexOnPage;
    } checks[] = {{1, 1, 0}, {8, 1, 7}, {17, 3, 0}, {20, 3, 3}};
    for (const auto& c : checks) {
        const QString n = QString::number(c.label);
        const QString code = QStringLiteral("1000%1").arg(c.label, 2, 10, QLatin1Char('0'));
        const struct
        {
            // A single word as pdftotext splits it: the suffix after Zhang17 and the blanks after
            // Boss aren't part of it.
            QString text;
            int field;
        } texts[] = {{code, TLabelReport::PostCode},
                     {QStringLiteral("Road") + n, TLabelReport::Address},
                     {QStringLiteral("Cust") + n, TLabelReport::Name},
                     {c.label % 2 ? QStringLiteral("Zhang") + n : QStringLiteral("Boss"),
                      TLabelReport::Recipient}};
        // The text alone doesn't identify a label, because Boss stands on each even one. Page and
        // height, within 2 mm, narrow the choice; the last candidate is kept and its left edge
        // must then agree within 1 mm.
        for (const auto& t : texts) {
            const Word* w = nullptr;
            for (const Word& candidate : words) {
                const QRectF box = TLabelReport::fieldRect(t.field, c.indexOnPage);
                if (candidate.text == t.text && candidate.page == c.page &&
                    std::abs(candidate.top - box.top()) < 2.0)
                    w = &candidate;
            }
            QVERIFY2(w, qPrintable(t.text));
            const QRectF box = TLabelReport::fieldRect(t.field, c.indexOnPage);
            QVERIFY2(std::abs(w->left - box.left()) < 1.0, qPrintable(t.text));
        }
    }
    // The last page has room for four more labels, which must stay empty.
    QVERIFY(!find(words, QStringLiteral("Cust21")));
}

void tst_LabelPrint::senderBlockOnlyWithSenderText()
{
    TLabelReport report = labels(1);
    QTemporaryDir dir;
    TPrintPreview preview;
    preview.setReport(&report);
    const QString without = dir.filePath(QStringLiteral("without.pdf"));
    {
        QPdfWriter writer(without);
        QVERIFY(preview.printTo(&writer));
    }
    QVERIFY(!find(pdfWords(without), QStringLiteral("SenderCo")));
    // The texts change after setReport and the same preview prints again, so this also shows that
    // the preview works from the caller's report and not from an earlier copy.
    report.texts.companyName = QStringLiteral("SenderCo");
    report.texts.companyAddress = QStringLiteral("发信地址");
    report.texts.sender = QStringLiteral("Li");
    report.texts.companyPostCode = QStringLiteral("200001");
    const QString with = dir.filePath(QStringLiteral("with.pdf"));
    {
        QPdfWriter writer(with);
        QVERIFY(preview.printTo(&writer));
    }
    const QList<Word> words = pdfWords(with);
    const Word* company = find(words, QStringLiteral("SenderCo"));
    QVERIFY(company);
    QVERIFY(std::abs(company->left - TLabelReport::fieldRect(TLabelReport::CompanyName, 0).left()) <
            1.0);
    QVERIFY(find(words, QStringLiteral("Li")));
    // The block's four lines stand one below the other, at least a line of 12 pt apart, so
    // that none prints over the next.
    const QStringList block{QStringLiteral("SenderCo"), QStringLiteral("发信地址"),
                            QStringLiteral("Li"), QStringLiteral("200001")};
    // Four lines give three neighbouring pairs, hence the bound of i + 1.
    for (qsizetype i = 0; i + 1 < block.size(); ++i) {
        const Word* upper = find(words, block[i]);
        const Word* lower = find(words, block[i + 1]);
        QVERIFY2(upper && lower, qPrintable(block[i] + block[i + 1]));
        const double pointMm = 25.4 / 72;
        // The 1.2 is line spacing: 12 * 1.2 * 25.4 / 72 = 5.08 mm from top to top.
        QVERIFY2(lower->top - upper->top >= 12 * 1.2 * pointMm,
                 qPrintable(QStringLiteral("%1 at %2 mm, %3 at %4 mm")
                                .arg(block[i])
                                .arg(upper->top)
                                .arg(block[i + 1])
                                .arg(lower->top)));
    }
}

void tst_LabelPrint::zoomCycleAndPages()
{
    TLabelReport report = labels(20);
    TPrintPreview preview;
    preview.setReport(&report);
    preview.resize(800, 600);
    preview.show();
    QCOMPARE(preview.AbsolutePageNo(), 1);
    QCOMPARE(preview.zoomButtonDown(), 0);
    // This zoom depends on the window size set above, so it is remembered and compared later
    // instead of being written as a number.
    const int whole = preview.CalculatedZoom();
    // Paging stops at both ends: going back from page 1 and forward from page 3 changes nothing.
    preview.PriorPage();
    QCOMPARE(preview.AbsolutePageNo(), 1);
    preview.LastPage();
    QCOMPARE(preview.AbsolutePageNo(), 3);
    preview.NextPage();
    QCOMPARE(preview.AbsolutePageNo(), 3);
    QTest::keyClick(&preview, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(preview.AbsolutePageNo(), 1);
    QTest::keyClick(&preview, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(preview.AbsolutePageNo(), 2);

    // The cycle runs through button states 0, 1, 2 and back to 0. State 1 is only known to be
    // larger than state 0 here, state 2 is exactly 100 percent, and the return must restore the
    // first zoom.
    preview.cycleZoom();
    QCOMPARE(preview.zoomButtonDown(), 1);
    QVERIFY(preview.CalculatedZoom() > whole);
    preview.cycleZoom();
    QCOMPARE(preview.zoomButtonDown(), 2);
    QCOMPARE(preview.CalculatedZoom(), 100);
    preview.cycleZoom();
    QCOMPARE(preview.zoomButtonDown(), 0);
    QCOMPARE(preview.CalculatedZoom(), whole);

    auto* percent = preview.findChild<QLineEdit*>(QStringLiteral("mskPreviewPercentage"));
    percent->setText(QStringLiteral("150"));
    QTest::keyClick(percent, Qt::Key_Return);
    // A typed percentage belongs to none of the three states, so no button is down.
    QCOMPARE(preview.zoomButtonDown(), -1);
    QCOMPARE(preview.CalculatedZoom(), 150);
    // Text that isn't a number sets 100 percent; it doesn't keep the 150 entered before.
    percent->setText(QStringLiteral("x"));
    QTest::keyClick(percent, Qt::Key_Return);
    QCOMPARE(preview.CalculatedZoom(), 100);
    // From outside the cycle the next step starts it again at state 0.
    preview.cycleZoom();
    QCOMPARE(preview.zoomButtonDown(), 0);

    auto* page = preview.findChild<QLineEdit*>(QStringLiteral("mskPreviewPage"));
    page->setText(QStringLiteral("3"));
    QTest::keyClick(page, Qt::Key_Return);
    QCOMPARE(preview.AbsolutePageNo(), 3);
    // There are only 3 pages, so the view stays on the last one and the field is written back to
    // match it.
    page->setText(QStringLiteral("9"));
    QTest::keyClick(page, Qt::Key_Return);
    QCOMPARE(preview.AbsolutePageNo(), 3);
    QCOMPARE(page->text(), QStringLiteral("3"));
}

// One button has two roles: during printing it cancels, otherwise it closes the window. The 200
// labels make 25 pages, so the work is still going on when the click arrives.
void tst_LabelPrint::cancelWhilePrintingThenClose()
{
    TLabelReport report = labels(200);
    TPrintPreview preview;
    preview.setReport(&report);
    preview.show();
    auto* close = preview.findChild<QToolButton*>(QStringLiteral("spbPreviewClose"));
    QString captionWhileBusy;
    // Queued before printTo and run only when events are handled, so it fires inside the print
    // run, provided printTo lets events through between its steps. The caption is read before the
    // click, since cancelling brings the old one back.
    QTimer::singleShot(0, &preview, [&] {
        captionWhileBusy = close->text();
        close->click();
    });
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("cancelled.pdf")));
    // False reports the cancelled run; the caption must be back by the time the call returns.
    QVERIFY(!preview.printTo(&writer));
    QCOMPARE(captionWhileBusy, QStringLiteral("取消"));
    QVERIFY(preview.isVisible()); // the first click only cancelled
    QCOMPARE(close->text(), QStringLiteral("关闭"));
    // Nothing is being printed any more, so the same button now closes the window.
    close->click();
    QVERIFY(!preview.isVisible());
}

QTEST_MAIN(tst_LabelPrint)
#include "tst_LabelPrint.moc"
