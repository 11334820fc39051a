/*
 * Checks the text rules of mail receiving with plain strings, without server, database or event
 * loop. UIDL lines are parsed into number and uid, and those whose key is already stored are
 * dropped. Further tests cover folder labels, attachment names, senders, plain text turned into
 * HTML, and HTML split into head, body and tail. Most tests take their cases from a table in the
 * _data function of the same name, and no state passes between them.
 */
#include "MailHtml.h"
#include "MailRules.h"

#include <QtTest>

class TestMailRules : public QObject
{
    Q_OBJECT

private slots:
    void uidlLine_data();
    void uidlLine();
    void newMessagesAgainstAllStoredMails();
    void keysOfLongAndQuotedIds();
    void folderOfLabel_data();
    void folderOfLabel();
    void bareFileName_data();
    void bareFileName();
    void senderParts_data();
    void senderParts();
    void plainTextKeepsLinesEscaped();
    void htmlSplit_data();
    void htmlSplit();
};

// A number of 0 in the table marks a line that must be rejected; its uid is then not compared.
void TestMailRules::uidlLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("uid");
    QTest::newRow("plain") << "1 abc" << 1 << "abc";
    QTest::newRow("CR at end") << "12 XyZ-9\r" << 12 << "XyZ-9";
    // Only the first blank separates number and uid, and later ones belong to the uid.
    QTest::newRow("blank inside id") << "3 a b" << 3 << "a b";
    // 70 characters is the longest uid that POP3 allows.
    QTest::newRow("70 characters") << "4 " + QString(70, 'u') << 4 << QString(70, 'u');
    QTest::newRow("no blank") << "17" << 0 << "";
    QTest::newRow("no number") << "x abc" << 0 << "";
    // POP3 counts messages from 1, so 0 can serve as the mark for an invalid line.
    QTest::newRow("zero") << "0 abc" << 0 << "";
    QTest::newRow("leading blank") << " 1 abc" << 0 << "";
    // The single dot that ends a multi-line POP3 answer must not be taken for a message.
    QTest::newRow("end of list") << "." << 0 << "";
}

void TestMailRules::uidlLine()
{
    QFETCH(QString, line);
    QFETCH(int, number);
    QFETCH(QString, uid);
    const MailRules::UidlLine parsed = MailRules::parseUidlLine(line);
    QCOMPARE(parsed.valid(), number > 0);
    if (parsed.valid()) {
        QCOMPARE(parsed.number, number);
        QCOMPARE(parsed.uid, uid);
    }
}

void TestMailRules::newMessagesAgainstAllStoredMails()
{
    // The line break after the last entry must not produce a fifth one.
    const QList<MailRules::UidlLine> all =
        MailRules::parseUidlAnswer("1 aaa\r\n2 bbb\r\n3 ccc\r\n4 ddd\r\n");
    QCOMPARE(all.size(), 4);
    // bbb lies in another account's Trash now, but was received for account A: still stored.
    // ccc is stored for account B only: a different mailbox, so new for A.
    const QSet<QString> stored{MailRules::receivedMailKey("A", "bbb"),
                               MailRules::receivedMailKey("B", "ccc")};
    const QList<MailRules::UidlLine> fresh = MailRules::newMessages(all, "A", stored);
    QStringList uids;
    for (const auto& line : fresh)
        uids << QString::number(line.number) + ' ' + line.uid;
    // Only bbb is dropped. The others keep their order and their server numbers, so ccc is still
    // message 3 and can be fetched under that number.
    QCOMPARE(uids, (QStringList{"1 aaa", "3 ccc", "4 ddd"}));
    QVERIFY(MailRules::newMessages({}, "A", stored).isEmpty());
}

void TestMailRules::keysOfLongAndQuotedIds()
{
    // 71 characters with a quote at the end: neither length nor special characters of the uid may
    // show in the key.
    const QString key = MailRules::receivedMailKey("ACCOUNT", QString(70, 'x') + "'");
    // The key has a fixed length of 36 in upper case, whatever goes in. The same input must give
    // the same key again, or stored mails would look new on the next receive.
    QCOMPARE(key.size(), 36);
    QCOMPARE(key, key.toUpper());
    QCOMPARE(key, MailRules::receivedMailKey("ACCOUNT", QString(70, 'x') + "'"));
    QVERIFY(key != MailRules::receivedMailKey("ACCOUNT2", QString(70, 'x') + "'"));
    // The two parts cannot run into each other.
    QVERIFY(MailRules::receivedMailKey("A", "BC") != MailRules::receivedMailKey("AB", "C"));
}

// Two lookups over the same texts: "folder" is found when the label contains a folder name, while
// "exact" needs the bare name and gives 0 as soon as counters follow it.
void TestMailRules::folderOfLabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("folder");
    QTest::addColumn<int>("exact");
    QTest::newRow("inbox counted") << "收件箱(未读:2,总共:5)" << 1 << 0;
    QTest::newRow("outbox") << "发件箱" << 2 << 2;
    QTest::newRow("sent") << "已发送邮箱(未读:0,总共:1)" << 3 << 0;
    QTest::newRow("trash") << "垃圾箱" << 4 << 4;
    // When two folder names occur, the inbox wins.
    QTest::newRow("inbox first") << "收件箱 垃圾箱" << 1 << 0;
    QTest::newRow("account name") << "我的邮箱" << 0 << 0;
    QTest::newRow("empty") << "" << 0 << 0;
}

void TestMailRules::folderOfLabel()
{
    QFETCH(QString, label);
    QFETCH(int, folder);
    QFETCH(int, exact);
    QCOMPARE(MailRules::folderOfLabel(label), folder);
    QCOMPARE(MailRules::folderOfName(label), exact);
    // Builds the label from folder 1 with 2 unread of 5 mails and expects the text of the first
    // row, so the label written and the label read back fit together.
    if (folder == 1)
        QCOMPARE(MailRules::folderLabel(1, 2, 5), QStringLiteral("收件箱(未读:2,总共:5)"));
}

// Both kinds of slash count as separators on every platform, and what follows the last one is the
// name. If nothing usable is left, as with "..", "dir/" or an empty name, a default name takes its
// place.
void TestMailRules::bareFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("bare");
    QTest::newRow("plain") << "报告.doc"
                           << "报告.doc";
    QTest::newRow("unix path") << "/etc/passwd"
                               << "passwd";
    QTest::newRow("windows path") << "C:\\temp\\a.txt"
                                  << "a.txt";
    QTest::newRow("climbing") << "..\\..\\x.exe"
                              << "x.exe";
    QTest::newRow("dots only") << ".."
                               << "默认附件名";
    QTest::newRow("trailing slash") << "dir/"
                                    << "默认附件名";
    QTest::newRow("empty") << ""
                           << "默认附件名";
    // Dots inside a name are harmless and stay; only a name made of dots alone is replaced.
    QTest::newRow("dots inside") << "a..b.txt"
                                 << "a..b.txt";
}

void TestMailRules::bareFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, bare);
    QCOMPARE(MailRules::bareFileName(name), bare);
}

void TestMailRules::senderParts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    // The name is all the text before the bracket, including the blank in front of it.
    QTest::newRow("both") << "张三 <zs@example.com>"
                          << "张三 "
                          << "zs@example.com";
    // Without brackets the whole text serves as name and as address.
    QTest::newRow("address only") << "zs@example.com"
                                  << "zs@example.com"
                                  << "zs@example.com";
    // If the closing bracket is missing, the address runs to the end of the text.
    QTest::newRow("unclosed") << "x <a@b"
                              << "x "
                              << "a@b";
}

void TestMailRules::senderParts()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QCOMPARE(MailRules::extractMailName(text), name);
    QCOMPARE(MailRules::extractMailAddress(text), address);
}

void TestMailRules::plainTextKeepsLinesEscaped()
{
    // CR LF and a lone LF both become <br> plus CR LF. The input has four lines, so three breaks
    // come out; the empty third line leaves a bare <br>, and no break follows the last line.
    QCOMPARE(MailRules::plainTextAsHtml("a<b>\r\nc & d\n\ne"),
             QStringLiteral("a&lt;b&gt;<br>\r\nc &amp; d<br>\r\n<br>\r\ne"));
}

void TestMailRules::htmlSplit_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("tail");
    // Taken from the code under test, so the rows fix where the declaration goes but not its
    // wording.
    const QString meta = MailHtml::charsetMeta();
    QTest::newRow("html and body with attributes")
        << "<html><body bgcolor=\"#fff\">word</body></html>"
        << "<html>" + meta + "<body bgcolor=\"#fff\">"
        << "word"
        << "</body></html>";
    // Text without tags is all body, and the head consists of the charset declaration alone.
    QTest::newRow("no tags") << "just text" << meta << "just text"
                             << "";
    // Tags are found in either case and keep the spelling they had.
    QTest::newRow("upper case") << "<HTML><BODY>x</BODY></HTML>"
                                << "<HTML>" + meta + "<BODY>"
                                << "x"
                                << "</BODY></HTML>";
    // Without a body tag the html tag marks the split, and the declaration goes in front of it
    // instead of in front of the body tag.
    QTest::newRow("html only") << "<html lang=zh>y</html>" << meta + "<html lang=zh>"
                               << "y"
                               << "</html>";
    // A body tag that is never closed gives an empty body and an empty tail.
    QTest::newRow("body not closed") << "<body>z" << meta + "<body>"
                                     << ""
                                     << "";
    QTest::newRow("tag not closed") << "<body" << meta + "<body"
                                    << ""
                                    << "";
    // Webmail declares the charset it was sent in; the stored body is UTF-8 whatever it
    // declared, so the page keeps no declaration but its own.
    QTest::newRow("own charset declarations go")
        << "<?xml version=\"1.0\" encoding=\"gb2312\"?><html><head><meta charset=gb2312>"
           "<META http-equiv=Content-Type content=\"text/html; charset=GBK\"><title>t</title>"
           "</head><body>尊敬的客户：<meta charset=\"big5\"></body></html>"
        << "<html><head><title>t</title></head>" + meta + "<body>"
        << "尊敬的客户："
        << "</body></html>";
}

// The three parts are asked for separately, each from the full text, so they have to agree on
// where the text is split.
void TestMailRules::htmlSplit()
{
    QFETCH(QString, html);
    QFETCH(QString, head);
    QFETCH(QString, body);
    QFETCH(QString, tail);
    QCOMPARE(MailHtml::head(html), head);
    QCOMPARE(MailHtml::body(html), body);
    QCOMPARE(MailHtml::tail(html), tail);
}

// No application object is created, since nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestMailRules)
#include "tst_MailRules.moc"
