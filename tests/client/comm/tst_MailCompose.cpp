/*
 * Exercises the string and byte side of writing a mail: the start page of a letter, the splitting
 * of recipients, the rewriting of picture sources for storing and for sending, and the building of
 * the finished message. Many cases are table-driven: a function ending in _data fills rows, and Qt
 * Test runs the function of the same name once per row, fetching columns by name. The message test
 * passes its result through MimeMailReader, so builder and reader are checked against one another.
 * Files on disk live in one temporary directory shared by the whole run.
 */
#include "MailComposeRules.h"
#include "MailEditCommands.h"
#include "MailHtml.h"
#include "MailMessageBuilder.h"
#include "MailQuotes.h"
#include "MailRules.h"
#include "MimeMailReader.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace MailComposeRules;

namespace {
// Eight ideographic spaces (U+3000), the full-width blank. HTML does not collapse them as it does
// ordinary spaces, so they hold the indent of the closing lines.
const QString kSpaces8(8, QChar(0x3000));

// Returns the full path, or an empty string when the file cannot be opened. The QFile closes as it
// goes out of scope, so the bytes are on disk by the time the caller uses the path.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return path;
}
} // namespace

class TestMailCompose : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the first data function, so storing_data() can already write into
    // the directory. A failure here stops the run.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void newBody_data();
    void newBody();
    void page();
    void recipients_data();
    void recipients();
    void priority_data();
    void priority();
    void storing_data();
    void storing();
    void sending_data();
    void sending();
    void builtMessageReadsBack();
    void unreadableFileStopsTheBuild();
    void toLineAndEnvelope();
    void quotePages_data();
    void quotePages();
    void editedPageKeepsHeadAndTail_data();
    void editedPageKeepsHeadAndTail();
    void tableHtml_data();
    void tableHtml();

private:
    // Lives as long as the test object and removes its contents when destroyed. Files written by
    // one test stay visible to later ones, so names expected to be absent, such as gone.txt, must
    // not be written anywhere.
    QTemporaryDir m_dir;
};

void TestMailCompose::newBody_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QStringList>("lines");
    const QDate day(2026, 3, 5);
    // The eleven lines used when the account has no signature. Each entry becomes one DIV on the
    // page, so the empty and blank entries count as lines too. The date is indented by ten wide
    // spaces, the other closing lines by eight.
    const QStringList greeting{"，您好！",
                               "&nbsp;",
                               "",
                               "&nbsp;",
                               kSpaces8 + "致",
                               "礼！",
                               " ",
                               "&nbsp;",
                               kSpaces8 + "张三",
                               kSpaces8 + "z@example.com",
                               QString(10, QChar(0x3000)) + "2026-03-05"};
    QTest::newRow("no signature") << QString() << greeting;
    // A signature of nothing but white space counts as none and falls back to the greeting.
    QTest::newRow("blank signature") << " \r\n\t " << greeting;
    // Both CRLF and a bare LF end a line, and the final LF leaves an empty third entry: two lines
    // of text give a list of three.
    QTest::newRow("signature lines") << "第一行\r\n第二行\n" << QStringList{"第一行", "第二行", ""};
}

void TestMailCompose::newBody()
{
    QFETCH(QString, signature);
    QFETCH(QStringList, lines);
    QCOMPARE(newBodyLines(signature, "张三", "z@example.com", QDate(2026, 3, 5)), lines);
}

void TestMailCompose::page()
{
    const QString head = headTemplate();
    // The template ends its lines with a bare CR (13), five of them, and holds no LF. Anything
    // searching the page for line breaks has to expect that.
    QCOMPARE(head.count(QChar(13)), 5);
    QVERIFY(!head.contains('\n'));
    QVERIFY(!head.contains("gb2312"));
    QCOMPARE(head.count("charset=utf-8"), 2);
    QVERIFY(head.endsWith("<BODY><FONT face=宋体 size=2>"));
    // Two CRs separate the head from the body lines, each DIV then ends with one CR, and the tail
    // closes the FONT element that the head opened.
    QCOMPARE(newMailPage({"a", "b"}),
             head + "\r\r<DIV>a</DIV>\r<DIV>b</DIV>\r</FONT></BODY></HTML>");
}

// The two results exclude each other: a single address fills the line and leaves the list empty,
// while two or more leave the line empty and fill the list. Empty text is an ordinary mail with no
// recipient yet, not a mass mail.
void TestMailCompose::recipients_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("mass");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("list");
    QTest::newRow("one") << "a@x.cn" << false << "a@x.cn" << QStringList();
    QTest::newRow("empty") << "" << false << "" << QStringList();
    QTest::newRow("two") << "a@x.cn,b@x.cn" << true << "" << QStringList{"a@x.cn", "b@x.cn"};
}

void TestMailCompose::recipients()
{
    QFETCH(QString, text);
    const Recipients r = splitRecipients(text);
    QTEST(r.mass, "mass");
    QTEST(r.recipientLine, "line");
    QTEST(r.massList, "list");
}

// The header value is the index plus one, so 0 gives "1" and 4 gives "5". The middle index 2 gives
// an empty string instead of "3", which means that no header is written; builtMessageReadsBack()
// checks that side.
void TestMailCompose::priority_data()
{
    QTest::addColumn<int>("priority");
    QTest::addColumn<QString>("header");
    QTest::newRow("最高") << 0 << "1";
    QTest::newRow("高") << 1 << "2";
    QTest::newRow("一般") << 2 << "";
    QTest::newRow("低") << 3 << "4";
    QTest::newRow("最低") << 4 << "5";
}

void TestMailCompose::priority()
{
    QFETCH(int, priority);
    QTEST(xPriority(priority), "header");
}

// For storing, an IMG source is cut down to its bare file name, while the full path goes into the
// file list in page order. A relative name is resolved against the picture folder.
void TestMailCompose::storing_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("files");
    const QString f = m_dir.path();
    writeFile(f, "a.png", "a");
    QTest::newRow("three pictures")
        << QString("<IMG src=\"%1/a.png\"><IMG src=\"file://%1/b.gif\"><IMG src=\"c.jpg\">").arg(f)
        << "<IMG src=\"a.png\"><IMG src=\"b.gif\"><IMG src=\"c.jpg\">"
        << QStringList{f + "/a.png", f + "/b.gif", "/tmp/pics/c.jpg"};
    // These sources do not name local files, so the text stays untouched and nothing is listed for
    // attaching.
    QTest::newRow("web, data and cid sources stay")
        << "<IMG src=\"http://x.cn/a.png\"><IMG src=\"data:image/png;base64,AA\"><IMG "
           "src=\"cid:1@x\">"
        << "<IMG src=\"http://x.cn/a.png\"><IMG src=\"data:image/png;base64,AA\"><IMG "
           "src=\"cid:1@x\">"
        << QStringList();
    // A background is treated the other way round from an IMG source: the page receives the full
    // path, not the bare name. Quotes are kept if they were there.
    QTest::newRow("background quoted, full path")
        << "<BODY background=\"bg.jpg\">"
        << "<BODY background=\"/tmp/pics/bg.jpg\">" << QStringList{"/tmp/pics/bg.jpg"};
    // Only the first background is rewritten; the one on the TD keeps its value and adds no file.
    QTest::newRow("background unquoted, first only")
        << "<BODY background=bg.jpg><TD background=x.jpg>"
        << "<BODY background=/tmp/pics/bg.jpg><TD background=x.jpg>"
        << QStringList{"/tmp/pics/bg.jpg"};
    const QString longValue(1002, 'a');
    // A value of 1002 characters is too long to be taken as a source and is passed over. The scan
    // goes on behind it, as d.png is still found and listed.
    QTest::newRow("past the cap stays")
        << "<IMG src=\"" + longValue + "\"><IMG src=\"d.png\">"
        << "<IMG src=\"" + longValue + "\"><IMG src=\"d.png\">" << QStringList{"/tmp/pics/d.png"};
    // The attribute name has to be src itself; a name that merely ends in src does not match.
    QTest::newRow("data-src is no source") << "<IMG data-src=\"e.png\">"
                                           << "<IMG data-src=\"e.png\">" << QStringList();
}

void TestMailCompose::storing()
{
    QFETCH(QString, html);
    const PictureRewrite r = storeInlineImages(html, "/tmp/pics");
    QTEST(r.html, "stored");
    QTEST(r.files, "files");
}

// For sending, a local source becomes cid:N@domain, where N is the one-based place of the file in
// the returned list. The builder numbers its Content-ID headers the same way, so reordering the
// list would show the wrong pictures.
void TestMailCompose::sending_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("files");
    // IMG sources are numbered first and the background last, although it stands first on the
    // page: a.png gets 1, b.png 2, bg.jpg 3. The background value is written without quotes, and
    // the case of SRC is kept.
    QTest::newRow("two sources and a background")
        << "<BODY background=\"bg.jpg\"><IMG src=\"a.png\"><IMG SRC=\"b.png\">"
        << "<BODY background=cid:3@mail.kestrel><IMG src=\"cid:1@mail.kestrel\"><IMG "
           "SRC=\"cid:2@mail.kestrel\">"
        << 3;
    QTest::newRow("background alone") << "<BODY background=bg.jpg>x"
                                      << "<BODY background=cid:1@mail.kestrel>x" << 1;
    QTest::newRow("nothing") << "<BODY>x"
                             << "<BODY>x" << 0;
}

void TestMailCompose::sending()
{
    QFETCH(QString, html);
    const PictureRewrite r = attachInlineImages(html, "/tmp/pics", "mail.kestrel");
    QTEST(r.html, "sent");
    QTEST(int(r.files.size()), "files");
    // Just the first row has three files. Its last entry must be the background, matching the
    // number 3 in the page.
    if (r.files.size() == 3)
        QCOMPARE(r.files.last(), "/tmp/pics/bg.jpg");
}

// Builds a full letter, addresses it, checks the raw bytes for order and headers, then reads it
// back as a received mail.
void TestMailCompose::builtMessageReadsBack()
{
    const QString picture = writeFile(m_dir.path(), "pic.png", QByteArray(3000, '\x89'));
    const QString document = writeFile(m_dir.path(), "报告.doc", "document bytes");
    OutgoingMail mail;
    mail.subject = "季度报告";
    mail.from = "张三 <z@example.com>";
    mail.replyTo = "r@example.com";
    mail.cc = "c@example.com";
    mail.priority = 0;
    mail.plainText = "你好";
    mail.html = "<HTML><BODY>你好<IMG src=\"cid:1@mail.kestrel\"></BODY></HTML>";
    // The first inline file answers to cid:1 in the HTML above, so list and page have to agree.
    mail.inlineFiles = {picture};
    mail.contentIdDomain = "mail.kestrel";
    mail.attachments = {{"报告.doc", document, {}}};
    const BuiltMail built = MailMessageBuilder::build(mail, true);
    QVERIFY2(built.ok(), qPrintable(built.error));
    // build() makes the message without a To line; addressed() puts that in front afterwards, so
    // one built message can serve several recipients.
    const QByteArray text =
        MailMessageBuilder::addressed(built.message, "李四 <l@example.com>", "mail.kestrel");
    QVERIFY(text.contains("X-Priority: 1\r\n"));
    // Header names are case-insensitive, so either spelling is accepted.
    QVERIFY(text.contains("Content-Id: <1@mail.kestrel>") ||
            text.contains("Content-ID: <1@mail.kestrel>"));
    QVERIFY(text.toLower().contains("subject: =?utf-8?"));
    QVERIFY(!text.contains("gb2312"));
    // The letter once (plain and HTML as alternatives), its picture, then the file.
    QVERIFY(text.indexOf("multipart/alternative") < text.indexOf("text/plain"));
    QVERIFY(text.indexOf("text/plain") < text.indexOf("text/html"));
    QVERIFY(text.indexOf("text/html") < text.indexOf("image/png"));
    QVERIFY(text.indexOf("image/png") < text.lastIndexOf("filename"));

    const ReceivedMail read = MimeMailReader::read(text);
    QCOMPARE(read.subject, mail.subject);
    QCOMPARE(MailRules::extractMailAddress(read.from), "z@example.com");
    QVERIFY(read.to.contains("l@example.com"));
    // The reader reports the number from the header, not the index put in: 0 went out as "1".
    QCOMPARE(read.priority, 1);
    // Reading back replaces the cid reference by the file name of the part it points to.
    QVERIFY(read.body.contains("你好<IMG src=\"pic.png\">"));
    // The two text versions are the body and are not counted as parts; the picture and the
    // document remain.
    QCOMPARE(read.parts.size(), 2);
    QCOMPARE(read.parts[0].name, "pic.png");
    QVERIFY(read.parts[0].inlinePicture);
    QCOMPARE(read.parts[1].name, "报告.doc");
    QCOMPARE(read.parts[1].bytes, QByteArray("document bytes"));

    mail.priority = 2;
    // The second argument decides about the Cc address: with false it is left out, while the reply
    // address stays.
    const QByteArray plain = MailMessageBuilder::build(mail, false).message;
    QVERIFY(!plain.contains("X-Priority"));
    QVERIFY(!plain.contains("c@example.com"));
    QVERIFY(plain.contains("r@example.com"));
}

void TestMailCompose::unreadableFileStopsTheBuild()
{
    OutgoingMail mail;
    mail.subject = "s";
    mail.from = "z@example.com";
    mail.contentIdDomain = "mail.kestrel";
    mail.attachments = {{"gone.txt", m_dir.path() + "/gone.txt", {}}};
    // For an attachment the error is its display name; for a picture, which has no separate name,
    // it is the full path.
    QCOMPARE(MailMessageBuilder::build(mail, true).error, "gone.txt");
    mail.attachments.clear();
    mail.inlineFiles = {m_dir.path() + "/gone.png"};
    QCOMPARE(MailMessageBuilder::build(mail, true).error, m_dir.path() + "/gone.png");
}

void TestMailCompose::toLineAndEnvelope()
{
    // The envelope takes bare addresses, so display names and angle brackets fall away. Blank text
    // gives an empty list, not a list with one empty entry.
    QCOMPARE(MailMessageBuilder::envelopeAddresses("张三 <a@x.cn>, b@x.cn"),
             (QStringList{"a@x.cn", "b@x.cn"}));
    QCOMPARE(MailMessageBuilder::envelopeAddresses("  "), QStringList());
    const QByteArray to =
        MailMessageBuilder::addressed("X: y\r\n\r\nbody", "张三 <a@x.cn>", "x.cn");
    // The Message-ID comes first and ends in the given domain, then the To line. The original
    // headers and body follow unchanged.
    QVERIFY2(to.startsWith("Message-ID: <") && to.contains("@x.cn>\r\n"), to.constData());
    QVERIFY2(to.toLower().contains("\nto: =?utf-8?"), to.constData());
    QVERIFY(to.endsWith("<a@x.cn>\r\nX: y\r\n\r\nbody"));
}

void TestMailCompose::quotePages_data()
{
    QTest::addColumn<bool>("reply");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("lines");
    const QString ideo8(8, QChar(0x3000));
    QTest::newRow("reply") << true << "李四 <lisi@example.com>"
                           << QStringList{"<DIV>lisi，你好！</DIV>",
                                          "<DIV>======= 2026-12-01 您在来信中写道：=======</DIV>",
                                          "正文", "<DIV>" + ideo8 + "工作</DIV>",
                                          "<DIV>" + ideo8 + "me@example.com</DIV>"};
    // The greeting uses the part of the address before the @. Without an @ that name is empty, and
    // the comma follows directly.
    QTest::newRow("reply to a sender without @")
        << true << "postmaster" << QStringList{"<DIV>，你好！</DIV>"};
    // The name is escaped before it goes into the page, so & becomes &amp;.
    QTest::newRow("reply to a name with markup")
        << true << "a&b@example.com" << QStringList{"<DIV>a&amp;b，你好！</DIV>"};
    QTest::newRow("forward") << false << "李四 <lisi@example.com>"
                             << QStringList{"<DIV>= = = = = = 下面是转发邮件 = = = = = = =</DIV>",
                                            "<DIV>原邮件发件人名字：李四 </DIV>",
                                            "<DIV>原邮件发件人地址：lisi@example.com</DIV>",
                                            "<DIV>原邮件收件人名字me </DIV>",
                                            "<DIV>原邮件收件人地址：me@example.com</DIV>",
                                            "正文"};
}

void TestMailCompose::quotePages()
{
    QFETCH(bool, reply);
    QFETCH(QString, from);
    QFETCH(QStringList, lines);
    const MailQuotes::Source source{"<html><body bgColor=FFFFFF>正文</body></html>",
                                    from,
                                    "me <me@example.com>",
                                    "2026-12-01",
                                    "工作",
                                    "me@example.com",
                                    QDate(2026, 12, 17)};
    const QString page = reply ? MailQuotes::replyPage(source) : MailQuotes::forwardPage(source);
    // The page parts are joined with CRLF, so the first piece is the entire head up to the body
    // tag and the last is the closing tags.
    const QStringList got = page.split("\r\n");
    // The stored page's head (with the charset line) and tail around the quote.
    QVERIFY(got.first().endsWith("<body bgColor=FFFFFF>"));
    // The source page has no charset line, so this one was added on the way.
    QVERIFY(got.first().contains("charset=utf-8", Qt::CaseInsensitive));
    QCOMPARE(got.last(), QStringLiteral("</body></html>"));
    QCOMPARE(got.at(got.size() - 2),
             QString(10, QChar(0x3000)).prepend("<DIV>") + "2026-12-17</DIV>");
    for (const QString& line : lines)
        QVERIFY2(got.contains(line), qPrintable(line));
}

// The editor answers with the body tag, a NUL character and the inner HTML. pageSource() puts
// these two in place of the loaded page's body and keeps what stood before and after it.
void TestMailCompose::editedPageKeepsHeadAndTail_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("page");
    const QString head = MailComposeRules::headTemplate();
    // QChar(0) is added separately because a NUL inside a plain literal would end the string
    // there. The head up to "<BODY" comes from the loaded page, the tag and content from the
    // answer.
    QTest::newRow("template") << MailComposeRules::newMailPage({"a"})
                              << QString("<BODY bgcolor=\"FF0000\">") + QChar(0) + "<div>b</div>"
                              << head.left(head.indexOf("<BODY")) +
                                     "<BODY bgcolor=\"FF0000\"><div>b</div></BODY></HTML>";
    // With no body tag there is no head to keep: the page becomes the charset line plus the
    // content, and the answered tag is dropped.
    QTest::newRow("no body tag") << "plain" << QString("<BODY>") + QChar(0) + "x"
                                 << MailHtml::charsetMeta() + "x";
    // An empty answer returns the loaded page as it was, so a failed query does not wipe the
    // letter.
    QTest::newRow("no answer from the page") << "as loaded" << QString() << "as loaded";
}

void TestMailCompose::editedPageKeepsHeadAndTail()
{
    QFETCH(QString, loaded);
    QFETCH(QString, body);
    QTEST(MailEditCommands::pageSource(loaded, body), "page");
}

// An empty caption writes no CAPTION element, and a filled one is escaped. Comparison is exact,
// including the blank before the closing bracket of the TABLE tag.
void TestMailCompose::tableHtml_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("noWrap");
    QTest::addColumn<QString>("html");
    QTest::newRow("defaults")
        << true << "" << true
        << "<TABLE cellSpacing=1 cellPadding=1 width=\"100%\" border=1 ><TBODY>"
           "<TR><TD noWrap>&nbsp;</TD><TD noWrap>&nbsp;</TD></TR></TBODY></TABLE>";
    QTest::newRow("coloured with caption")
        << false << "价<格>" << false
        << "<TABLE cellSpacing=1 cellPadding=1 width=\"100%\" border=1 bgColor=FF8000 >"
           "<CAPTION>价&lt;格&gt;</CAPTION><TBODY>"
           "<TR><TD>&nbsp;</TD><TD>&nbsp;</TD></TR></TBODY></TABLE>";
}

void TestMailCompose::tableHtml()
{
    QFETCH(bool, transparent);
    QFETCH(QString, caption);
    QFETCH(bool, noWrap);
    MailEditCommands::Table table;
    table.rows = 1;
    table.columns = 2;
    table.transparent = transparent;
    // Set for both rows, so the transparent one also shows that the colour is then ignored. 255,
    // 128, 0 is written as FF8000, without a leading #.
    table.colour = QColor(255, 128, 0);
    table.caption = caption;
    table.noWrap = noWrap;
    QTEST(MailEditCommands::tableHtml(table), "html");
}

QTEST_GUILESS_MAIN(TestMailCompose)
#include "tst_MailCompose.moc"
