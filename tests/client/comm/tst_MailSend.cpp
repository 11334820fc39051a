/*
 * Sends messages with sendToLines() through an SmtpSession to a fake SMTP server and checks both
 * ends: the MassSendResult handed back and the deliveries, logins and commands the server
 * recorded. Qt Test calls init() before each test function and each data row, so a server with
 * fresh counters is listening whenever account() reads its port. A test that wants a refusal, a
 * cut or a connection limit sets it on the server before the session is opened. Most tests go
 * through run(); those that need a progress callback or a Message-ID domain call sendToLines()
 * themselves.
 */
#include "FakeSmtpServer.h"
#include "FakeSocksProxy.h"
#include "GMimeReading.h"
#include "MailComposeRules.h"
#include "MailMessageBuilder.h"
#include "SmtpSession.h"
#include "TestCertificate.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A body line starting with a dot has the dot doubled on the wire and reduced again by the
// receiver, so comparing the end of a delivery with this text shows whether that round trip is
// exact. It has no To and no Message-ID, because the send puts those in front.
const QByteArray kMessage = "From: z@example.com\r\nSubject: s\r\n\r\n.dot line\r\nbody\r\n";

// Counts from 1 while the deliveries are indexed from 0: r25 is found at sent[24], and mid(10) of
// the list starts at r11.
QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("r%1@example.com").arg(i));
    return lines;
}
} // namespace

class TestMailSend : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Drops limits, refusals and recorded traffic together with the server, so nothing set in one
    // test reaches the next.
    void cleanup() { m_server.reset(); }

    void renewsBeforeEveryEleventh();
    void failedRenewalFailsTheRest();
    void massMailingReadsBackAsSent_data();
    void massMailingReadsBackAsSent();
    void failingLinesAreListed_data();
    void failingLinesAreListed();
    void noLinesGiveAnEmptySummary();
    void copiesGoOnceWithTheFirstLine();
    void cancelEndsBeforeTheNextLine();
    void connectFailure_data();
    void connectFailure();
    void throughSocks5();
    void tls_data();
    void tls();
    void withoutAuthentication();

private:
    // Reads the port from m_server, so it has to be called after the server that the test will use
    // has been started.
    SmtpAccount account() const;
    MassSendResult run(const SmtpAccount& account, const QStringList& lines,
                       const QStringList& copies = {});

    // Replaced inside tls(), where the plain server from init() cannot serve.
    std::unique_ptr<FakeSmtpServer> m_server;
};

void TestMailSend::init()
{
    // The quote in the password gives a text that is easily told apart when the recorded commands
    // are searched for it. A failing check in init() keeps the test function from running.
    m_server = std::make_unique<FakeSmtpServer>("user", "pa'ss");
    QVERIFY(m_server->start());
}

SmtpAccount TestMailSend::account() const
{
    SmtpAccount a;
    a.host = "127.0.0.1";
    a.port = m_server->port();
    a.user = "user";
    a.password = "pa'ss";
    return a;
}

// The session lives for one call, so the connection and login counts on the server belong to this
// send alone. The two empty values at the end stand for no progress callback and no Message-ID
// domain.
MassSendResult TestMailSend::run(const SmtpAccount& account, const QStringList& lines,
                                 const QStringList& copies)
{
    SmtpSession session(account);
    return sendToLines(session, {"z@example.com", kMessage, lines, copies, {}, {}});
}

void TestMailSend::renewsBeforeEveryEleventh()
{
    const MassSendResult result = run(account(), numberedLines(25));
    QCOMPARE(result.tried, 25);
    QVERIFY(result.failures.isEmpty());
    QCOMPARE(m_server->connections(), 3);
    QCOMPARE(m_server->logins(), 3);
    const QList<FakeSmtpServer::Delivery> sent = m_server->deliveries();
    QCOMPARE(sent.size(), 25);
    QCOMPARE(sent[24].recipients, QStringList{"r25@example.com"});
    QCOMPARE(sent[0].from, "z@example.com");
    // The headers for the line are put before the built message, which follows unchanged. Hence
    // the data begins with Message-ID, has the To of this line, and ends with kMessage byte for
    // byte.
    QVERIFY(sent[0].data.startsWith("Message-ID: <"));
    QVERIFY(sent[0].data.contains("\r\nTo: r1@example.com\r\n"));
    QVERIFY(sent[0].data.endsWith(kMessage));
    QVERIFY(m_server->commands().contains("AUTH LOGIN"));
    // AUTH LOGIN carries the password in Base64, so the plain text must not show up among the
    // commands.
    QVERIFY(!m_server->commands().join('\n').contains("pa'ss"));
    QCOMPARE(MailComposeRules::sendSummary(result.tried, int(result.failures.size())),
             "发送成功数：25,发送失败数：0");
}

void TestMailSend::failedRenewalFailsTheRest()
{
    m_server->limitConnections(1);
    const MassSendResult result = run(account(), numberedLines(13));
    QVERIFY(!result.connectFailed);
    QVERIFY(result.renewFailed);
    QCOMPARE(result.tried, 13);
    QCOMPARE(result.failures, numberedLines(13).mid(10));
    QCOMPARE(m_server->deliveries().size(), 10);
}

void TestMailSend::massMailingReadsBackAsSent_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("structure");
    const QString letter = "multipart/alternative(text/plain,text/html)";
    // Long enough, once doubled, that the encoded subject has to be folded over several header
    // lines. The picture adds the multipart/related level around the letter.
    QTest::newRow("long Chinese subject, picture and attachment")
        << QString("关于二〇二六年第四季度华东、华南、华北三大区域经销商订货会议的安排、"
                   "参会人员名单、日程、住宿与交通的详细通知，请各位经理务必于本周五之前回复确认。")
               .repeated(2)
        << true << "multipart/mixed(multipart/related(" + letter + ",image/png),text/plain)";
    // A character outside the basic plane is two UTF-16 units, which must stay in the same encoded
    // word to be readable. The 60 letters x add a long run without a space, where folding has no
    // natural break.
    QTest::newRow("mixed scripts and a character outside the basic plane")
        << QString("Re: 报价 quotation 𠮷野家 %1").arg(QString(60, 'x')) << false
        << "multipart/mixed(" + letter + ",text/plain)";
    QTest::newRow("plain ASCII") << "Weekly report" << false
                                 << "multipart/mixed(" + letter + ",text/plain)";
}

// One message is built and sent to three lines, then each delivery is parsed by a separate MIME
// reader. What is compared is the meaning (subject, part structure) and, for the subject, the raw
// header as well.
void TestMailSend::massMailingReadsBackAsSent()
{
    QFETCH(QString, subject);
    QFETCH(bool, picture);
    QFETCH(QString, structure);
    QTemporaryDir dir;
    QFile png(dir.filePath("logo.png"));
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.write(QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(200, 'p'));
    // Closing flushes the buffered bytes; the builder is given the path and reads the file itself.
    png.close();
    OutgoingMail mail;
    mail.subject = subject;
    mail.from = "张三 <z@example.com>";
    mail.plainText = "你好";
    mail.html = "<HTML><BODY>你好<IMG src=\"cid:1@mail.kestrel\"></BODY></HTML>";
    if (picture)
        mail.inlineFiles = {png.fileName()};
    mail.contentIdDomain = "mail.kestrel";
    mail.attachments = {{"名单.txt", {}, "张三\n李四\n"}};
    const BuiltMail built = MailMessageBuilder::build(mail, false);
    QVERIFY2(built.ok(), qPrintable(built.error));
    SmtpSession session(account());
    const QStringList lines = numberedLines(3);
    // The domain passed last is the one the Message-IDs must end with, checked below for each
    // delivery.
    const MassSendResult result =
        sendToLines(session, {"z@example.com", built.message, lines, {}, {}, "mail.kestrel"});
    QVERIFY(result.failures.isEmpty());

    // Collects the Message-IDs; a set of three after three deliveries proves that no two lines
    // shared one.
    QSet<QString> ids;
    for (const FakeSmtpServer::Delivery& sent : m_server->deliveries()) {
        const gmimereading::Reading reading = gmimereading::read(sent.data);
        QVERIFY(reading.parsed);
        QCOMPARE(reading.subject, subject);
        QCOMPARE(reading.structure, structure);
        QVERIFY(reading.messageId.endsWith("@mail.kestrel"));
        ids.insert(reading.messageId);
        // The subject as written: words of at most 75 characters, lines of at most 76.
        const QByteArray head = sent.data.left(sent.data.indexOf("\r\n\r\n"));
        // Searching with the preceding CRLF avoids a match inside another header's text. It gives
        // -1 when Subject is the first header, which the next check allows; otherwise at + 2 steps
        // over the CRLF.
        const qsizetype at = head.indexOf("\r\nSubject: ");
        QVERIFY(at >= 0 || head.startsWith("Subject: "));
        QList<QByteArray> headerLines = head.mid(at < 0 ? 0 : at + 2).split('\n');
        QByteArray field = headerLines.takeFirst();
        // A folded header goes on in lines that begin with a space, so these are gathered until
        // the next header starts.
        while (!headerLines.isEmpty() && headerLines.first().startsWith(' '))
            field += '\n' + headerLines.takeFirst();
        // The split leaves the CR at the end of a line; trimmed() takes it off, with the folding
        // space, before the length is measured.
        for (const QByteArray& line : field.split('\n'))
            QVERIFY2(line.trimmed().size() <= 76, line.constData());
        // Matches one encoded word: charset, B or Q, and text between the question marks. The
        // plain ASCII subject may have none, and then the loop has nothing to measure.
        static const QRegularExpression word(QStringLiteral("=\\?[^?]+\\?[BbQq]\\?[^?]*\\?="));
        for (auto it = word.globalMatch(QString::fromLatin1(field)); it.hasNext();)
            QVERIFY(it.next().capturedLength() <= 75);
    }
    QCOMPARE(ids.size(), int(lines.size()));
}

void TestMailSend::failingLinesAreListed_data()
{
    QTest::addColumn<bool>("cut");
    QTest::newRow("refused recipient") << false;
    QTest::newRow("connection cut at the message") << true;
}

// The second of three lines fails in both rows, once by a refused recipient and once by a lost
// connection, and the third must still arrive. After the cut this means the send goes on over
// another connection. Two deliveries are left, so sent[1] is the third line.
void TestMailSend::failingLinesAreListed()
{
    QFETCH(bool, cut);
    if (cut)
        m_server->cutAtData(2);
    else
        m_server->refuseRecipient("bad@example.com");
    // The last line names two people, one with a display name. It counts as one line and one
    // delivery, with the two bare addresses as its recipients.
    const QStringList lines{"a@example.com", cut ? "b@example.com" : "bad@example.com",
                            "c@example.com, 陈 <d@example.com>"};
    const MassSendResult result = run(account(), lines);
    QCOMPARE(result.tried, 3);
    QCOMPARE(result.failures, QStringList{lines[1]});
    const QList<FakeSmtpServer::Delivery> sent = m_server->deliveries();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[1].recipients, (QStringList{"c@example.com", "d@example.com"}));
    QCOMPARE(MailComposeRules::sendSummary(result.tried, int(result.failures.size())),
             "发送成功数：2,发送失败数：1");
}

// The session connects and logs in before it looks at the lines, so an empty list still shows one
// login and is no connection failure.
void TestMailSend::noLinesGiveAnEmptySummary()
{
    const MassSendResult result = run(account(), {});
    QVERIFY(!result.connectFailed);
    QCOMPARE(m_server->logins(), 1);
    QCOMPARE(MailComposeRules::sendSummary(result.tried, int(result.failures.size())),
             "发送成功数：0,发送失败数：0");
}

void TestMailSend::copiesGoOnceWithTheFirstLine()
{
    run(account(), {"a@example.com"}, {"c@example.com", "a@example.com"});
    const QList<FakeSmtpServer::Delivery> sent = m_server->deliveries();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].recipients, (QStringList{"a@example.com", "c@example.com"}));
}

// The callback is asked before a line is sent, with its index from 0 and the number of lines.
// Returning false at index 2 leaves indexes 0 and 1 sent, so tried is 2 although three calls were
// seen.
void TestMailSend::cancelEndsBeforeTheNextLine()
{
    SmtpSession session(account());
    QList<int> seen;
    const MassSendResult result = sendToLines(session, {"z@example.com",
                                                        kMessage,
                                                        numberedLines(5),
                                                        {},
                                                        [&](int index, int count) {
                                                            seen.append(index);
                                                            return !(index == 2 && count == 5);
                                                        },
                                                        {}});
    QCOMPARE(seen, (QList<int>{0, 1, 2}));
    QCOMPARE(result.tried, 2);
    QCOMPARE(m_server->deliveries().size(), 2);
}

void TestMailSend::connectFailure_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("nothing listens") << true;
    QTest::newRow("wrong password") << false;
}

// A refused connection and a refused login are reported alike: connectFailed is set, and since no
// line was begun, tried stays 0.
void TestMailSend::connectFailure()
{
    QFETCH(bool, refused);
    SmtpAccount a = account();
    if (refused) {
        // Listening on port 0 obtains a free port. The listener is destroyed at the end of this
        // block, so nothing answers there when the send begins.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        a.port = closed.serverPort();
    } else {
        a.password = "wrong";
    }
    const MassSendResult result = run(a, numberedLines(3));
    QVERIFY(result.connectFailed);
    QCOMPARE(result.tried, 0);
    QVERIFY(m_server->deliveries().isEmpty());
}

// Uses the version text as the proxy settings store it, so the mapping to the proxy kind is tested
// with the tunnel itself.
void TestMailSend::throughSocks5()
{
    FakeSocksProxy proxy("proxyuser", "proxypass");
    SmtpAccount a = account();
    a.host = "localhost";
    a.proxy = SmtpAccount::proxyOfVersion("Socket5");
    a.proxyHost = "127.0.0.1";
    a.proxyPort = proxy.port();
    a.proxyUser = "proxyuser";
    a.proxyPassword = "proxypass";
    const MassSendResult result = run(a, {"a@example.com"});
    QVERIFY(result.failures.isEmpty());
    QCOMPARE(m_server->deliveries().size(), 1);
    QVERIFY(proxy.tunnels() >= 1);
    QCOMPARE(proxy.lastVersion(), 5);
}

void TestMailSend::tls_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("STARTTLS") << int(FakeSmtpServer::Tls::StartTls) << true;
    QTest::newRow("implicit") << int(FakeSmtpServer::Tls::Implicit) << true;
    QTest::newRow("untrusted certificate") << int(FakeSmtpServer::Tls::StartTls) << false;
}

// The certificate is made for this test, so the client accepts it when its file is given as
// trusted. Without that the handshake fails before the login, which is why the server counts
// neither a login nor a delivery.
void TestMailSend::tls()
{
    QFETCH(int, mode);
    QFETCH(bool, trusted);
    QTemporaryDir dir;
    TestCertificate certificate;
    QString error;
    QVERIFY2(TestCertificate::make(dir.path(), &certificate, &error), qPrintable(error));
    m_server = std::make_unique<FakeSmtpServer>("user", "pa'ss");
    m_server->setTls(FakeSmtpServer::Tls(mode), certificate.certificate, certificate.key);
    QVERIFY(m_server->start());
    // Taken after the server was replaced, because the port differs from that of the server
    // started by init().
    SmtpAccount a = account();
    a.implicitTls = mode == int(FakeSmtpServer::Tls::Implicit);
    if (trusted)
        a.trustedCertificates = certificate.pemFile;
    const MassSendResult result = run(a, {"a@example.com"});
    QCOMPARE(result.connectFailed, !trusted);
    QCOMPARE(m_server->deliveries().size(), trusted ? 1 : 0);
    QCOMPARE(m_server->logins(), trusted ? 1 : 0);
}

// Skipping the login is no connection failure. The server turns the mail away instead, so the line
// appears among the failures.
void TestMailSend::withoutAuthentication()
{
    SmtpAccount a = account();
    a.authenticate = false;
    const MassSendResult result = run(a, {"a@example.com"});
    QVERIFY(!result.connectFailed);
    QCOMPARE(result.failures, QStringList{"a@example.com"});
    QVERIFY(!m_server->commands().contains("AUTH LOGIN"));
}

QTEST_GUILESS_MAIN(TestMailSend)
#include "tst_MailSend.moc"
