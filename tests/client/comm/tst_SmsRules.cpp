// How the send-SMS dialog counts a text, picks mobile numbers and cuts batches.
#include "SmsRules.h"

#include <QTest>

class TestSmsRules : public QObject
{
    Q_OBJECT
private slots:
    void lengthQuestion_data();
    void lengthQuestion();
    void memoLinesEndInCrLf_data();
    void memoLinesEndInCrLf();
    void numberFilter();
    void batchesOfAHundred();
};

// A piece holds up to 128 characters and the count is rounded up: 128 gives one, 129 and 256 give
// two, 257 gives three. An empty question means that there is nothing to ask.
void TestSmsRules::lengthQuestion_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("question");
    QTest::newRow("one piece") << 128 << "";
    QTest::newRow("two pieces") << 129 << "短信内容共有129个字,分为2条发送,您确定发送吗？";
    QTest::newRow("exactly two") << 256 << "短信内容共有256个字,分为2条发送,您确定发送吗？";
    QTest::newRow("three") << 257 << "短信内容共有257个字,分为3条发送,您确定发送吗？";
}

void TestSmsRules::lengthQuestion()
{
    QFETCH(int, length);
    QFETCH(QString, question);
    QCOMPARE(SmsRules::lengthQuestion(length), question);
}

// Every line of the memo gets CR LF, the last one included. A single break at the end adds no
// further line, and an empty memo stays empty instead of becoming a lone line end.
void TestSmsRules::memoLinesEndInCrLf_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << ""
                           << "" << 0;
    QTest::newRow("one line") << "您好"
                              << "您好\r\n"
                              << 4;
    QTest::newRow("ends in a break") << "您好\n"
                                     << "您好\r\n"
                                     << 4;
    QTest::newRow("two lines") << "a\nb"
                               << "a\r\nb\r\n"
                               << 6;
    QTest::newRow("empty line kept") << "a\n\nb"
                                     << "a\r\n\r\nb\r\n"
                                     << 8;
    // The emoji takes two UTF-16 units in a QString but counts as one character: 1 + 2 for CR LF =
    // 3.
    QTest::newRow("outside the basic plane") << "😀"
                                             << "😀\r\n"
                                             << 3;
}

void TestSmsRules::memoLinesEndInCrLf()
{
    QFETCH(QString, memo);
    QFETCH(QString, message);
    QFETCH(int, length);
    QCOMPARE(SmsRules::messageText(memo), message);
    QCOMPARE(SmsRules::messageLength(SmsRules::messageText(memo)), length);
}

void TestSmsRules::numberFilter()
{
    // Kept are eleven digits starting with 1. The entries with a letter, a point or a leading
    // space are eleven characters long too, so a check of the length alone would let them through.
    const auto filtered =
        SmsRules::filterMobiles({"13800138000", "1380013800", "138001380001", "1380013800a", "",
                                 "1.380013800", " 3800138000", "13900139000"});
    QCOMPARE(filtered.kept, (QStringList{"13800138000", "13900139000"}));
    QCOMPARE(filtered.removed.size(), 6);
}

void TestSmsRules::batchesOfAHundred()
{
    QStringList numbers;
    for (int i = 0; i < 250; ++i)
        numbers << QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
    const QStringList batches = SmsRules::splitBatches(numbers);
    QCOMPARE(batches.size(), 3);
    QCOMPARE(batches[0].split(',').size(), 100);
    QCOMPARE(batches[1].split(',').size(), 100);
    QCOMPARE(batches[2].split(',').size(), 50);
    // The second batch starts right where the first ended, so no number is lost or sent twice at
    // the cut.
    QCOMPARE(batches[1].split(',').first(), numbers[100]);
    // The second argument is how many batches have gone out: after one, the numbers from index 100
    // on are left; after all three, none.
    QCOMPARE(SmsRules::unsentNumbers(batches, 1), numbers.mid(100));
    QVERIFY(SmsRules::unsentNumbers(batches, 3).isEmpty());
    QVERIFY(SmsRules::splitBatches({}).isEmpty());
}

QTEST_GUILESS_MAIN(TestSmsRules)
#include "tst_SmsRules.moc"
