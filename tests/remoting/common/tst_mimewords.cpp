// Decoding of encoded words in mail headers.
#include "MimeWords.h"
#include "TestRegistry.h"

#include <QTest>

using namespace kestrel;

// Pins how encoded words in mail headers become text, at three levels. DecodeMimeWord handles a
// text with one word and what surrounds it, DecodeMimeHeader a whole header with several words and
// folding, and DecodeCharset the last step from bytes to text. Each table feeds the slot of the
// same name, and each row is a single call compared with its expected text.
class TestMimeWords : public QObject
{
    Q_OBJECT

private slots:
    void decodeWord_data();
    void decodeWord();
    void decodeHeader_data();
    void decodeHeader();
    void trailingTextIsLimited();
    void charsets_data();
    void charsets();
};

void TestMimeWords::decodeWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("base64 utf-8") << "=?UTF-8?B?5a6i5oi3?="
                                  << "客户";
    QTest::newRow("base64 gb2312") << "=?gb2312?B?v827pw==?="
                                   << "客户";
    // In Q encoding an underscore stands for a blank and =E9 for one byte, which is é in
    // ISO-8859-1.
    QTest::newRow("quoted printable") << "=?ISO-8859-1?Q?Caf=E9_au_lait?="
                                      << "Café au lait";
    QTest::newRow("lower-case encoding letter") << "=?utf-8?q?a=20b?="
                                                << "a b";
    QTest::newRow("text around the word") << "Re:=?UTF-8?B?5a6i5oi3?=!"
                                          << "Re:客户!";
    // The word is dropped whole when its encoding letter is unknown, but the text on both sides
    // stays.
    QTest::newRow("unknown encoding gives nothing") << "x=?UTF-8?X?abc?=y"
                                                    << "xy";
    QTest::newRow("no word") << "plain subject"
                             << "plain subject";
    QTest::newRow("no closing mark") << "=?UTF-8?B?5a6i"
                                     << "=?UTF-8?B?5a6i";
    // The closing mark has to be looked for after the opening one; here it only comes before, so
    // nothing is decoded.
    QTest::newRow("closing mark at the start") << "?=abc=?"
                                               << "?=abc=?";
    // The text in front disappears, whereas "Re:" above is kept, so a prefix of this form gets
    // special treatment.
    QTest::newRow("spam tag") << "***SPAM*** 5.1 -=?UTF-8?B?5a6i5oi3?="
                              << "客户";
    // zz is not a pair of hex digits, so the equals sign stands for itself.
    QTest::newRow("q with stray equals") << "=?UTF-8?Q?a=zz?="
                                         << "a=zz";
}

void TestMimeWords::decodeWord()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(DecodeMimeWord(text), expected);
}

void TestMimeWords::decodeHeader_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("expected");
    // Blanks between two encoded words are only separators and vanish; blanks next to plain words,
    // as in the following row, are kept.
    QTest::newRow("two words join without blank") << "=?UTF-8?B?5a6i?= =?UTF-8?B?5oi3?="
                                                  << "客户";
    QTest::newRow("plain words keep their blanks") << "Meeting on =?UTF-8?Q?Monday?= at noon"
                                                   << "Meeting on Monday at noon";
    // A line break plus blank is header folding and counts as the same kind of separator.
    QTest::newRow("folded header") << "=?UTF-8?B?5a6i?=\r\n =?UTF-8?B?5oi3?="
                                   << "客户";
    QTest::newRow("no encoded word unchanged") << "Hello   world"
                                               << "Hello   world";
}

void TestMimeWords::decodeHeader()
{
    QFETCH(QString, header);
    QFETCH(QString, expected);
    QCOMPARE(DecodeMimeHeader(header), expected);
}

void TestMimeWords::trailingTextIsLimited()
{
    const QString tail(1500, QLatin1Char('t'));
    // Of the 1500 trailing characters 999 survive, which with the decoded "a" makes 1000.
    QCOMPARE(DecodeMimeWord(QStringLiteral("=?UTF-8?Q?a?=") + tail),
             QStringLiteral("a") + QString(999, QLatin1Char('t')));
    // Trailing text also ends at a null character: "bc" is kept and "hidden" is not.
    QCOMPARE(
        DecodeMimeWord(QStringLiteral("=?UTF-8?Q?a?=bc") + QChar(0) + QStringLiteral("hidden")),
        QStringLiteral("abc"));
}

void TestMimeWords::charsets_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("expected");
    QTest::newRow("gbk") << QByteArray("\xbf\xcd\xbb\xa7") << "GBK"
                         << "客户";
    QTest::newRow("big5") << QByteArray("\xab\xc8\xa4\xe1") << "big5"
                          << "客戶";
    // The part from the asterisk on names a language and must be cut off before the charset is
    // looked up.
    QTest::newRow("language suffix") << QByteArray("caf\xe9") << "iso-8859-1*fr"
                                     << "café";
    // With an unknown charset, bytes that form valid UTF-8 are read as UTF-8.
    QTest::newRow("unknown set, valid utf-8") << QString("客户").toUtf8() << "x-nonsense"
                                              << "客户";
    // BF cannot begin a UTF-8 character, so these bytes fall through to the Chinese code page and
    // give the same text as the "gbk" row.
    QTest::newRow("unknown set, gb bytes") << QByteArray("\xbf\xcd\xbb\xa7") << "x-nonsense"
                                           << "客户";
}

void TestMimeWords::charsets()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, charset);
    QFETCH(QString, expected);
    QCOMPARE(DecodeCharset(bytes, charset), expected);
}

KESTREL_TEST_CLASS(TestMimeWords)
#include "tst_mimewords.moc"
