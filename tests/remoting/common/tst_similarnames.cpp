// The similar-name search rules: cutting place names and common words, collecting hits
// and composing the report.
#include "SimilarNames.h"
#include "TestRegistry.h"

#include <QTest>

using namespace kestrel;

// Checks how a company name becomes a list of similar names: place names and noise words are cut
// from it, stored rows are matched against what is left, and the hits and cut words are written
// into one report that can be scrambled for the reply. The steps are tested separately first, then
// wholeSearch runs them together with a row source that counts its reads. Qt Test calls a _data
// method before its partner and runs the partner once per row, so the tables hold the rules and
// the bodies stay short.
class TestSimilarNames : public QObject
{
    Q_OBJECT

private slots:
    void noiseWordList();
    void strip_data();
    void strip();
    void collect_data();
    void collect();
    void collectStopsAt45();
    void report_data();
    void report();
    void replyRoundTrip();
    void wholeSearch();
};

void TestSimilarNames::wholeSearch()
{
    // The area row cuts 深圳 and the noise list cuts 有限, 公司 and 电子, which leaves 华强. Three of the
    // four rows contain it, so 赛格广场 is the one missing from the report.
    const QList<QStringList> areas{{"中国", "广东省", "深圳"}};
    QStringList rows{"华强电子世界", "赛格广场", "深圳华强实业", "华强"};
    int read = 0;
    // Captures by reference, so resetting read and rows further down restarts the same source with
    // new data. At the end it returns false without raising read, which lets read equal the number
    // of rows handed out.
    auto next = [&](QString* value) {
        if (read >= rows.size())
            return false;
        *value = rows[read++];
        return true;
    };
    QCOMPARE(SimilarNames::search(QStringLiteral("深圳华强电子有限公司"), areas, next),
             QStringLiteral("相似结果如下:\r\n华强电子世界\r\n深圳华强实业\r\n华强\r\n"
                            "...................\r\n被忽略的关键字如下:\r\n深圳\r\n有限\r\n"
                            "公司\r\n电子\r\n"));
    QCOMPARE(read, rows.size());

    // The scan stops reading rows once 45 hits are in.
    read = 0;
    rows = QStringList(100, QStringLiteral("华强"));
    SimilarNames::search(QStringLiteral("华强"), {}, next);
    QCOMPARE(read, 45);
}

void TestSimilarNames::noiseWordList()
{
    // The order of this list is visible to users, because cut words are reported in list order.
    // Adding, removing or moving a word therefore changes reports as well as matching.
    const QStringList& words = SimilarNames::noiseWords();
    QCOMPARE(words.size(), 49);
    QCOMPARE(words.first(), QStringLiteral("有限"));
    QCOMPARE(words.last(), QStringLiteral("办事处"));
    QCOMPARE(words.indexOf(QStringLiteral("计算机")), 8);
}

void TestSimilarNames::strip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("remainder");
    QTest::addColumn<QStringList>("ignored");
    QTest::newRow("city and noise words only") << "深圳电子有限公司"
                                               << "" << QStringList{"深圳", "有限", "公司", "电子"};
    QTest::newRow("province cut exactly") << "广东省华强实业"
                                          << "华强" << QStringList{"广东省", "实业"};
    QTest::newRow("first occurrence only") << "深圳深圳"
                                           << "深圳" << QStringList{"深圳"};
    QTest::newRow("nothing to cut") << "华强北"
                                    << "华强北" << QStringList{};
    // 公司 comes first in the name but 有限 comes first in the noise list, so 有限 is reported first.
    QTest::newRow("order of noise list") << "公司有限"
                                         << "" << QStringList{"有限", "公司"};
}

void TestSimilarNames::strip()
{
    QFETCH(QString, name);
    QFETCH(QString, remainder);
    QFETCH(QStringList, ignored);
    // The second area row is blank: its empty names must not end up in the ignored list, or the
    // expected lists would no longer match.
    const QList<QStringList> areas{{"中国", "广东省", "深圳"}, {"", "", ""}};
    const SimilarNames::Stripped result = SimilarNames::stripIgnoredWords(name, areas);
    QCOMPARE(result.remainder, remainder);
    QCOMPARE(result.ignored, ignored);
}

void TestSimilarNames::collect_data()
{
    QTest::addColumn<QString>("remainder");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("hits");
    QTest::newRow("two characters match")
        << "华强" << QStringList{"深圳华强电子", "华为", "", "上海华强"}
        << QStringList{"深圳华强电子", "上海华强"};
    // One Chinese character stays below the four-byte minimum, so even an identical row is no hit.
    QTest::newRow("remainder under four bytes finds nothing")
        << "强" << QStringList{"强", "华强"} << QStringList{};
    QTest::newRow("ascii needs four letters")
        << "abcx" << QStringList{"xabc", "zabcx"} << QStringList{"zabcx"};
}

void TestSimilarNames::collect()
{
    QFETCH(QString, remainder);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, hits);
    SimilarNames::Collector collector(remainder);
    for (const QString& row : rows)
        collector.offer(row);
    QCOMPARE(collector.hits(), hits);
}

void TestSimilarNames::collectStopsAt45()
{
    SimilarNames::Collector collector(QStringLiteral("华强"));
    int offered = 0;
    // The counter rises only when offer returns true, so the call that stores the last hit is not
    // counted.
    while (collector.offer(QStringLiteral("华强%1").arg(offered)))
        ++offered;
    QCOMPARE(offered, 44); // the 45th hit fills the list and ends the scan
    QCOMPARE(collector.hits().size(), 45);
    QVERIFY(!collector.offer(QStringLiteral("华强more")));
    QCOMPARE(collector.hits().size(), 45);
}

void TestSimilarNames::report_data()
{
    QTest::addColumn<QStringList>("hits");
    QTest::addColumn<QStringList>("ignored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing") << QStringList{} << QStringList{} << "没有找到相似的结果\r\n";
    // The dotted line differs by branch: it is one dot shorter here than in a report with hits.
    // The comparison is exact, so the two must not be merged.
    QTest::newRow("ignored only")
        << QStringList{} << QStringList{"深圳", "公司"}
        << "没有找到相似的结果\r\n..................\r\n被忽略的关键字如下:\r\n深圳\r\n公司\r\n";
    QTest::newRow("hits only") << QStringList{"甲", "乙"} << QStringList{}
                               << "相似结果如下:\r\n甲\r\n乙\r\n";
    QTest::newRow("hits and ignored")
        << QStringList{"甲"} << QStringList{"公司"}
        << "相似结果如下:\r\n甲\r\n...................\r\n被忽略的关键字如下:\r\n公司\r\n";
}

void TestSimilarNames::report()
{
    QFETCH(QStringList, hits);
    QFETCH(QStringList, ignored);
    QFETCH(QString, expected);
    QCOMPARE(SimilarNames::composeReport(hits, ignored), expected);
}

void TestSimilarNames::replyRoundTrip()
{
    const QString report = SimilarNames::composeReport({}, {});
    const QString reply = SimilarNames::scrambleReply(report);
    // Without this check, a pair of functions that returned their input unchanged would pass the
    // round trip.
    QVERIFY(reply != report);
    QCOMPARE(SimilarNames::unscrambleReply(reply), report);
}

KESTREL_TEST_CLASS(TestSimilarNames)
#include "tst_similarnames.moc"
