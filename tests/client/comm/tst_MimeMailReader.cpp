/*
 * Passes whole mail messages to MimeMailReader::read as bytes and compares the ReceivedMail it
 * returns: header fields, body, attachments and priority. Some messages are written out in the
 * test, others are loaded from stored samples that come with their expected values. Two tests are
 * table-driven: QtTest runs the function with the _data suffix first, then the test of the same
 * name once per row. The tests share no state, so they can run alone or in a different order.
 */
#include "MailFormFixtures.h"
#include "MimeMailReader.h"

#include <QtTest>

namespace {
// Mail lines end in CRLF, while the literals are written with a bare \n for easy reading. The text
// is measured up to its first zero byte, so binary content has to be given in an encoded form such
// as base64.
QByteArray crlf(const char* text)
{
    return QByteArray(text).replace("\n", "\r\n");
}
} // namespace

class TestMimeMailReader : public QObject
{
    Q_OBJECT

private slots:
    void inlinePicturesByName();
    void singlePartBase64();
    void alternativeShowsTheHtml();
    void realMailForms_data();
    void realMailForms();
    void emptyBodyAndNoHeaders();
    void encodedWordsAndCharsets();
    void attachmentNameWithPath();
    void priority_data();
    void priority();
};

void TestMimeMailReader::inlinePicturesByName()
{
    // The HTML refers twice to the same picture, once with the scheme in capitals. The picture
    // part names itself with Content-ID in angle brackets, which the cid: references leave out.
    const QByteArray message =
        crlf("From: =?UTF-8?B?5byg5LiJ?= <zs@example.com>\n"
             "To: a@example.com, \"B\" <b@example.com>\n"
             "Subject: pictures\n"
             "Date: Tue, 15 Dec 2026 10:00:00 +0800\n"
             "MIME-Version: 1.0\n"
             "Content-Type: multipart/related; boundary=\"XX\"\n"
             "\n"
             "--XX\n"
             "Content-Type: text/html; charset=utf-8\n"
             "\n"
             "<html><body><img src=\"CID:logo@x\"><img src=\"cid:logo@x\"></body></html>\n"
             "--XX\n"
             "Content-Type: image/png; name=\"logo.png\"\n"
             "Content-Transfer-Encoding: base64\n"
             "Content-ID: <logo@x>\n"
             "\n"
             "iVBORw0KGgo=\n"
             "--XX--\n");
    const ReceivedMail mail = MimeMailReader::read(message);
    QCOMPARE(mail.from, QStringLiteral("张三 <zs@example.com>"));
    // The quotes around a display name are dropped, and the addresses are joined with a comma and
    // a space.
    QCOMPARE(mail.to, QStringLiteral("a@example.com, B <b@example.com>"));
    QCOMPARE(mail.date, QStringLiteral("2026-12-15"));
    // The two rewritten tags are matched as one string, so the check fails if just one of the
    // references is replaced by the part's file name.
    QVERIFY2(mail.body.contains("src=\"logo.png\"><img src=\"logo.png\""), qPrintable(mail.body));
    QVERIFY(!mail.body.contains("cid:", Qt::CaseInsensitive));
    // The HTML becomes the body and is not counted as a part. A failed QCOMPARE leaves the
    // function, so the index below is not reached with an empty list.
    QCOMPARE(mail.parts.size(), 1);
    QCOMPARE(mail.parts[0].name, QStringLiteral("logo.png"));
    QVERIFY(mail.parts[0].inlinePicture);
    // The eight bytes of the PNG signature include a CRLF and a lone \n, so a conversion of line
    // ends after base64 decoding would show here.
    QCOMPARE(mail.parts[0].bytes, QByteArray("\x89PNG\r\n\x1a\n"));
}

void TestMimeMailReader::singlePartBase64()
{
    const QByteArray message = crlf("Subject: b64\n"
                                    "Content-Type: text/plain; charset=gb2312\n"
                                    "Content-Transfer-Encoding: base64\n"
                                    "\n"
                                    "xOO6ww0KPHRhZz4=\n");
    const ReceivedMail mail = MimeMailReader::read(message);
    // "你好" in GB 2312, a line break, "<tag>": decoded once, escaped, lines kept.
    QCOMPARE(mail.body, QStringLiteral("你好<br>\r\n&lt;tag&gt;"));
    QVERIFY(mail.parts.isEmpty());
    // This date is what a mail without a Date header gets.
    QCOMPARE(mail.date, QStringLiteral("1899-12-30"));
}

void TestMimeMailReader::alternativeShowsTheHtml()
{
    // Both parts hold the same message in two forms. The HTML part names no charset, and its three
    // quoted-printable bytes E2 9C 93 are expected to be read as UTF-8, giving one check mark.
    const QByteArray message = crlf("Subject: alt\n"
                                    "MIME-Version: 1.0\n"
                                    "Content-Type: multipart/alternative; boundary=\"B\"\n"
                                    "\n"
                                    "--B\n"
                                    "Content-Type: text/plain\n"
                                    "\n"
                                    "plain version\n"
                                    "--B\n"
                                    "Content-Type: text/html\n"
                                    "Content-Transfer-Encoding: quoted-printable\n"
                                    "\n"
                                    "<p>html =E2=9C=93</p>\n"
                                    "--B--\n");
    const ReceivedMail mail = MimeMailReader::read(message);
    // Comparing the whole body also proves that the plain version was not added to it.
    QCOMPARE(mail.body.trimmed(), QStringLiteral("<p>html ✓</p>"));
}

void TestMimeMailReader::realMailForms_data()
{
    // The row holds an index instead of the form itself, as int needs no metatype declaration. The
    // test calls forms() again and looks the form up, so the list must have the same order on both
    // calls.
    QTest::addColumn<int>("index");
    const QList<mailforms::Form> forms = mailforms::forms();
    for (int i = 0; i < forms.size(); ++i)
        QTest::newRow(qPrintable(forms[i].file)) << i;
}

void TestMimeMailReader::realMailForms()
{
    QFETCH(int, index);
    const mailforms::Form form = mailforms::forms().at(index);
    const ReceivedMail mail = MimeMailReader::read(mailforms::load(form.file));
    QCOMPARE(mail.subject, form.subject);
    QCOMPARE(mail.from, form.from);
    QCOMPARE(mail.date, form.date);
    QVERIFY2(mail.body.contains(form.bodyHas), qPrintable(mail.body));
    // An empty text is contained in every string, so without this condition a form with nothing to
    // rule out would fail.
    if (!form.bodyLacks.isEmpty())
        QVERIFY2(!mail.body.contains(form.bodyLacks), qPrintable(mail.body));
    // Comparing the sizes first keeps the indexes in the loop within both lists. The parts must
    // also come in the order in which the form lists them.
    QCOMPARE(mail.parts.size(), form.attachments.size());
    for (int i = 0; i < form.attachments.size(); ++i) {
        QCOMPARE(mail.parts[i].name, form.attachments[i].name);
        QCOMPARE(mail.parts[i].inlinePicture, form.attachments[i].inlinePicture);
    }
}

void TestMimeMailReader::emptyBodyAndNoHeaders()
{
    // A header with no value, the blank line that ends the headers, and nothing after it. The
    // priority falls back to 3, the same as in the "none" row below.
    const ReceivedMail mail = MimeMailReader::read(crlf("Subject:\n\n"));
    QVERIFY(mail.body.isEmpty());
    QVERIFY(mail.from.isEmpty());
    QVERIFY(mail.to.isEmpty());
    QCOMPARE(mail.priority, 3);
}

void TestMimeMailReader::encodedWordsAndCharsets()
{
    // One subject holds two encoded words in different charsets and encodings, with plain text
    // between them that must stay. The body has raw 8-bit bytes and no transfer encoding, so its
    // charset comes from Content-Type alone.
    const QByteArray message = crlf("Subject: =?GB2312?B?1tDOxA==?= and =?ISO-8859-1?Q?caf=E9?=\n"
                                    "From: \"=?UTF-8?Q?Li_Si?=\" <ls@example.com>\n"
                                    "Content-Type: text/html; charset=gbk\n"
                                    "\n"
                                    "\xd6\xd0\xce\xc4\n");
    const ReceivedMail mail = MimeMailReader::read(message);
    QCOMPARE(mail.subject, QStringLiteral("中文 and café"));
    // In the Q encoding an underscore means a space. The encoded word is decoded although it
    // stands inside quotes.
    QCOMPARE(mail.from, QStringLiteral("Li Si <ls@example.com>"));
    QCOMPARE(mail.body.trimmed(), QStringLiteral("中文"));
}

void TestMimeMailReader::attachmentNameWithPath()
{
    // The first file name reaches the reader as ..\\..\\evil.exe, where each doubled backslash is
    // a quoted single one. The second uses the extended form: charset, empty language, then
    // percent-encoded bytes. The third part has no name.
    const QByteArray message =
        crlf("Subject: att\n"
             "MIME-Version: 1.0\n"
             "Content-Type: multipart/mixed; boundary=\"M\"\n"
             "\n"
             "--M\n"
             "Content-Type: text/plain\n"
             "\n"
             "see attached\n"
             "--M\n"
             "Content-Type: application/octet-stream\n"
             "Content-Disposition: attachment; filename=\"..\\\\..\\\\evil.exe\"\n"
             "\n"
             "MZ\n"
             "--M\n"
             "Content-Type: application/octet-stream\n"
             "Content-Disposition: attachment; filename*=UTF-8''%E6%8A%A5%E5%91%8A.txt\n"
             "\n"
             "r\n"
             "--M\n"
             "Content-Type: application/octet-stream\n"
             "\n"
             "nameless\n"
             "--M--\n");
    const ReceivedMail mail = MimeMailReader::read(message);
    QCOMPARE(mail.body.trimmed(), QStringLiteral("see attached"));
    QCOMPARE(mail.parts.size(), 3);
    // Just the piece after the last backslash is kept, so a name from a mail brings no folders
    // with it.
    QCOMPARE(mail.parts[0].name, QStringLiteral("evil.exe"));
    QCOMPARE(mail.parts[1].name, QStringLiteral("报告.txt"));
    // A part without a name gets a default one instead of an empty string.
    QCOMPARE(mail.parts[2].name, QStringLiteral("默认附件名"));
    for (const auto& part : mail.parts)
        QVERIFY(!part.inlinePicture);
}

void TestMimeMailReader::priority_data()
{
    QTest::addColumn<QString>("xPriority");
    QTest::addColumn<QString>("importance");
    QTest::addColumn<int>("priority");
    // The number at the start counts and the words after it are ignored.
    QTest::newRow("highest") << "1 (Highest)"
                             << "" << 1;
    // With high importance alone the result would be 2; the X-Priority value of 5 takes
    // precedence.
    QTest::newRow("lowest wins over importance") << "5"
                                                 << "high" << 5;
    QTest::newRow("importance high") << ""
                                     << "High" << 2;
    QTest::newRow("importance low") << ""
                                    << "low" << 4;
    // Text without a number is treated as if the header were absent, which gives the middle value
    // 3.
    QTest::newRow("nonsense") << "urgent"
                              << "" << 3;
    QTest::newRow("none") << ""
                          << "" << 3;
}

void TestMimeMailReader::priority()
{
    QFETCH(QString, xPriority);
    QFETCH(QString, importance);
    QFETCH(int, priority);
    // The rule is checked first by itself, then through a whole message, which also covers finding
    // the two headers.
    QCOMPARE(MimeMailReader::priorityOf(xPriority, importance), priority);
    QByteArray message = "Subject: p\r\n";
    // An empty column leaves the header out altogether, so these rows test a missing header and
    // not one with an empty value.
    if (!xPriority.isEmpty())
        message += "X-Priority: " + xPriority.toLatin1() + "\r\n";
    if (!importance.isEmpty())
        message += "Importance: " + importance.toLatin1() + "\r\n";
    message += "\r\nx\r\n";
    QCOMPARE(MimeMailReader::read(message).priority, priority);
}

// No application object is created, so the reader has to work without one.
QTEST_APPLESS_MAIN(TestMimeMailReader)
#include "tst_MimeMailReader.moc"
