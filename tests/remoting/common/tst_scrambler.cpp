// The text scrambler of settings files and of the similar-name reply.
#include "HexText.h"
#include "TestRegistry.h"
#include "TextScrambler.h"

#include <QTest>

using namespace kestrel;

class TestScrambler : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void repeatedStateByteSurvives();
    void outputIsUpperHexTwicePlainLength();
    void keysGiveDifferentText();
    void knownAnswer();
    void settingsKeyChoice_data();
    void settingsKeyChoice();
    void parseKey_data();
    void parseKey();
    void cleanup();
};

void TestScrambler::cleanup()
{
    ScrambleKeys::resetSettingsKey();
    qunsetenv("KESTREL_SETTINGS_KEY");
}

void TestScrambler::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::newRow("ascii password settings key")
        << "sa-Passw0rd!" << int(ScrambleKeys::kDefaultSettingsKey);
    QTest::newRow("chinese reply key") << "相似结果如下:\r\n华强电子\r\n"
                                       << int(ScrambleKeys::kLikeNameReplyKey);
    QTest::newRow("empty") << "" << 1234;
    QTest::newRow("key zero") << "abc" << 0;
    QTest::newRow("key max") << "abc" << 0xFFFF;
    QTest::newRow("all high bytes") << QString::fromLatin1("\xff\xfe\x80") << 0x8000;
}

void TestScrambler::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    const auto k = static_cast<std::uint16_t>(key);
    QCOMPARE(UnscrambleText(ScrambleText(text, k), k), text);
}

// A plain byte equal to the high byte of the state scrambles to itself (the XOR would give
// zero); the unscrambler must recognise it. Build such texts on purpose for many keys.
void TestScrambler::repeatedStateByteSurvives()
{
    for (int key = 0; key < 0x10000; key += 257) {
        const auto k = static_cast<std::uint16_t>(key);
        const char first = static_cast<char>(k >> 8);
        if (first == 0)
            continue; // a NUL character cannot be part of the text
        QByteArray utf8;
        utf8.append(first);
        const QString text = QString::fromLatin1(utf8);
        // Latin-1 text above 0x7F becomes two UTF-8 bytes; only the plain ASCII case hits
        // the state byte directly, which is what this check is about.
        if (static_cast<unsigned char>(first) >= 0x80)
            continue;
        const QString scrambled = ScrambleText(text + QStringLiteral("xyz"), k);
        QCOMPARE(HexToBytes(scrambled).at(0), first);
        QCOMPARE(UnscrambleText(scrambled, k), text + QStringLiteral("xyz"));
    }
}

void TestScrambler::outputIsUpperHexTwicePlainLength()
{
    const QString text = QStringLiteral("数据库密码");
    const QString scrambled = ScrambleText(text, ScrambleKeys::kDefaultSettingsKey);
    QCOMPARE(scrambled.size(), text.toUtf8().size() * 2);
    for (QChar ch : scrambled)
        QVERIFY(QStringLiteral("0123456789ABCDEF").contains(ch));
}

void TestScrambler::keysGiveDifferentText()
{
    const QString text = QStringLiteral("secret");
    QVERIFY(ScrambleText(text, ScrambleKeys::kDefaultSettingsKey) !=
            ScrambleText(text, ScrambleKeys::kLikeNameReplyKey));
    QVERIFY(UnscrambleText(ScrambleText(text, 1), 2) != text);
}

// Settings files written earlier must stay readable: the constants are pinned here (worked
// by hand: 0x73 xor 0x5A = 0x29; state (0x5AC3 + 0x29) * 0x9E35 + 0x3A7F = 0xB55B; 0x61 xor
// 0xB5 = 0xD4).
void TestScrambler::knownAnswer()
{
    QCOMPARE(ScrambleText(QStringLiteral("sa"), ScrambleKeys::kDefaultSettingsKey),
             QStringLiteral("29D4"));
    QCOMPARE(UnscrambleText(QStringLiteral("29D4"), ScrambleKeys::kDefaultSettingsKey),
             QStringLiteral("sa"));
}

void TestScrambler::settingsKeyChoice_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<int>("explicitKey");
    QTest::addColumn<int>("expected");
    QTest::newRow("default") << "" << -1 << int(ScrambleKeys::kDefaultSettingsKey);
    QTest::newRow("environment decimal") << "4660" << -1 << 4660;
    QTest::newRow("environment hex") << "0x1234" << -1 << 0x1234;
    QTest::newRow("bad environment keeps default")
        << "70000" << -1 << int(ScrambleKeys::kDefaultSettingsKey);
    QTest::newRow("explicit wins") << "4660" << 77 << 77;
}

void TestScrambler::settingsKeyChoice()
{
    QFETCH(QString, environment);
    QFETCH(int, explicitKey);
    QFETCH(int, expected);
    if (!environment.isEmpty())
        qputenv("KESTREL_SETTINGS_KEY", environment.toLatin1());
    if (explicitKey >= 0)
        ScrambleKeys::setSettingsKey(static_cast<std::uint16_t>(explicitKey));
    QCOMPARE(int(ScrambleKeys::settingsKey()), expected);
    const QString password = QStringLiteral("数据库口令");
    const QString stored = ScrambleSettingText(password);
    QCOMPARE(stored, ScrambleText(password, static_cast<std::uint16_t>(expected)));
    QCOMPARE(UnscrambleSettingText(stored), password);
}

void TestScrambler::parseKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("key");
    QTest::newRow("decimal") << "23235" << true << 23235;
    QTest::newRow("hex") << "0x5AC3" << true << 0x5AC3;
    QTest::newRow("blanks") << " 12 " << true << 12;
    QTest::newRow("too large") << "65536" << false << 0;
    QTest::newRow("negative") << "-1" << false << 0;
    QTest::newRow("word") << "key" << false << 0;
}

void TestScrambler::parseKey()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, key);
    std::uint16_t parsed = 0;
    QCOMPARE(ScrambleKeys::parseKey(text, &parsed), ok);
    if (ok)
        QCOMPARE(int(parsed), key);
}

KESTREL_TEST_CLASS(TestScrambler)
#include "tst_scrambler.moc"
