// The rules of the dialling, dial-pad, quick-dial and call-transfer dialogs.
#include <DialRules.h>

#include <QtTest>

// Each slot runs once per row of the table filled by the slot with the same name plus _data.
// QFETCH looks columns up by name and type, so the two must be changed together.
class TestDialRules : public QObject
{
    Q_OBJECT
private slots:
    void outsideLine_data();
    void outsideLine();
    void countdown_data();
    void countdown();
    void padKeys();
    void checks_data();
    void checks();
};

void TestDialRules::outsideLine_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("dialled");

    // Eight digits and mobile numbers get a 9 in front. The long-distance row has eleven digits
    // like the mobile one but begins with 0 and stays as it is, so length alone cannot decide.
    QTest::newRow("eight digits") << "88001234"
                                  << "988001234";
    QTest::newRow("mobile") << "13900001111"
                            << "913900001111";
    QTest::newRow("long distance") << "02088001234"
                                   << "02088001234";
    QTest::newRow("seven digits") << "8800123"
                                  << "8800123";
    QTest::newRow("extension") << "8001"
                               << "8001";
}

void TestDialRules::outsideLine()
{
    QFETCH(QString, number);
    QFETCH(QString, dialled);
    QCOMPARE(DialRules::OutsideLineNumber(number), dialled);
}

void TestDialRules::countdown_data()
{
    // One answer per tick (-1: none arrived); what each tick does.
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("no answer: closes on the fourth tick")
        << QList<int>{-1, -1, -1, -1} << QStringList{"wait 5", "wait 3", "wait 1", "close -1"};
    // A resend does not restart the count: it runs 5, 3, 1, -1 as without an answer, and the
    // fourth tick still closes.
    QTest::newRow("handset not lifted: the next tick resends")
        << QList<int>{1, -1, 1, -1} << QStringList{"resend 5", "wait 3", "resend 1", "close -1"};
    // Answer 2 arrives before the second tick, which closes with 3 still showing.
    QTest::newRow("started: the next tick closes")
        << QList<int>{1, 2} << QStringList{"resend 5", "close 3"};
}

void TestDialRules::countdown()
{
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, steps);
    DialRules::Countdown countdown;
    int dialState = 0;
    QStringList got;
    // For -1 the state is left alone, and it is already 0 because the tick before cleared it.
    for (int answer : answers) {
        if (answer >= 0)
            dialState = answer;
        // Read before tick(), which moves the count on; the label belongs to the earlier value.
        const int shown = countdown.seconds();
        const DialRules::Countdown::Tick tick = countdown.tick(dialState);
        // tick() uses the answer up, so one answer cannot cause two resends.
        QCOMPARE(dialState, 0);
        QCOMPARE(tick.label, DialRules::CountdownLabel(shown));
        got << QStringLiteral("%1 %2")
                   .arg(tick.close    ? "close"
                        : tick.resend ? "resend"
                                      : "wait")
                   .arg(shown);
        // Closing too early leaves the list shorter than expected, so the comparison below fails.
        if (tick.close)
            break;
    }
    QCOMPARE(got, steps);
}

void TestDialRules::padKeys()
{
    QString text;
    // The text goes "", "1", "13", "139", "13", "138": Back on empty text does nothing, and the
    // unknown key "x" is ignored.
    for (const char* key : {"Back", "1", "3", "9", "Back", "8", "x"})
        text = DialRules::PadKey(text, QString::fromLatin1(key));
    QCOMPARE(text, QStringLiteral("138"));
    QCOMPARE(DialRules::PadKey(text, QStringLiteral("CE")), QString());
}

void TestDialRules::checks_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    // The rule is called while the table is built, so checks() merely compares two strings. An
    // empty result means the number is accepted.
    QTest::newRow("pad empty") << DialRules::CheckPadNumber("") << "请输入电话号码";
    QTest::newRow("pad letters") << DialRules::CheckPadNumber("12a") << "电话号码只能为数字";
    QTest::newRow("pad number") << DialRules::CheckPadNumber("02088001234") << "";
    QTest::newRow("no mobile") << DialRules::CheckMobile("张三", "") << "用户张三没有手机号码";
    QTest::newRow("mobile letters")
        << DialRules::CheckMobile("张三", "139-") << "手机号码只能为数字";
    QTest::newRow("transfer empty")
        << DialRules::CheckTransferNumber("") << "请双击要转移的用户或输入转移号码!";
    QTest::newRow("transfer letters")
        << DialRules::CheckTransferNumber("80x1") << "转移号码只能为数字!";
    QTest::newRow("transfer number") << DialRules::CheckTransferNumber("8001") << "";
}

void TestDialRules::checks()
{
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(message, expected);
}

QTEST_GUILESS_MAIN(TestDialRules)
#include "tst_DialRules.moc"
