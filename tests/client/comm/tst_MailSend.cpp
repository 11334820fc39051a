#include "FakeSmtpServer.h"
#include "FakeSocksProxy.h"
#include "MailComposeRules.h"
#include "SmtpSession.h"
#include "TestCertificate.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QByteArray kMessage = "From: z@example.com\r\nSubject: s\r\n\r\n.dot line\r\nbody\r\n";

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
    void cleanup() { m_server.reset(); }

    void renewsBeforeEveryEleventh();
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
    SmtpAccount account() const;
    MassSendResult run(const SmtpAccount& account, const QStringList& lines,
                       const QStringList& copies = {});

    std::unique_ptr<FakeSmtpServer> m_server;
};

void TestMailSend::init()
{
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

MassSendResult TestMailSend::run(const SmtpAccount& account, const QStringList& lines,
                                 const QStringList& copies)
{
    SmtpSession session(account);
    return sendToLines(session, {"z@example.com", kMessage, lines, copies, {}});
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
    QVERIFY(sent[0].data.startsWith("To: r1@example.com\r\n"));
    QVERIFY(sent[0].data.endsWith(kMessage));
    QVERIFY(m_server->commands().contains("AUTH LOGIN"));
    QVERIFY(!m_server->commands().join('\n').contains("pa'ss"));
    QCOMPARE(MailComposeRules::sendSummary(result.tried, int(result.failures.size())),
             "发送成功数：25,发送失败数：0");
}

void TestMailSend::failingLinesAreListed_data()
{
    QTest::addColumn<bool>("cut");
    QTest::newRow("refused recipient") << false;
    QTest::newRow("connection cut at the message") << true;
}

void TestMailSend::failingLinesAreListed()
{
    QFETCH(bool, cut);
    if (cut)
        m_server->cutAtData(2);
    else
        m_server->refuseRecipient("bad@example.com");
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

void TestMailSend::cancelEndsBeforeTheNextLine()
{
    SmtpSession session(account());
    QList<int> seen;
    const MassSendResult result = sendToLines(
        session, {"z@example.com", kMessage, numberedLines(5), {}, [&](int index, int count) {
                      seen.append(index);
                      return !(index == 2 && count == 5);
                  }});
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

void TestMailSend::connectFailure()
{
    QFETCH(bool, refused);
    SmtpAccount a = account();
    if (refused) {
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

void TestMailSend::throughSocks5()
{
    FakeSocksProxy proxy("proxyuser", "proxypass");
    SmtpAccount a = account();
    a.host = "localhost";
    a.proxy = Pop3Account::proxyOfVersion("Socket5");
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
    SmtpAccount a = account();
    a.implicitTls = mode == int(FakeSmtpServer::Tls::Implicit);
    if (trusted)
        a.trustedCertificates = certificate.pemFile;
    const MassSendResult result = run(a, {"a@example.com"});
    QCOMPARE(result.connectFailed, !trusted);
    QCOMPARE(m_server->deliveries().size(), trusted ? 1 : 0);
    QCOMPARE(m_server->logins(), trusted ? 1 : 0);
}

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
