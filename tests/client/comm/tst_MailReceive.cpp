/*
 * Runs mail receives end to end against a fake POP3 server on this machine, then checks the stored
 * rows, the mails left on the server and its command counts. Each test gets its own client, mail
 * account and server; it adds messages, sets up faults where needed and starts a receive thread,
 * mostly through one helper. That thread stores through a MailStore while the test waits in an
 * event loop, and its result is read after the thread has ended. A key made from account and uid
 * links a mail on the server with its row.
 */
#include "FakePop3Server.h"
#include "FakeSocksProxy.h"
#include "MailFixture.h"
#include "MailRules.h"
#include "MailStore.h"
#include "TestCertificate.h"
#include "ThreadMailReceive.h"

#include <DataSet.h>

#include <QtTest>

using mailfixture::message;

class TestMailReceive : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storesNewMailsThenDeletesThem();
    void keptOnServerIsNotFetchedAgain();
    void storedInAnyFolderIsNotFetchedAgain();
    void failingMessageIsSkipped_data();
    void failingMessageIsSkipped();
    void lostLinkIsMadeAgain();
    void tooManyLostLinksEnd();
    void failedStoreStaysOnServer();
    void throughProxy_data();
    void throughProxy();
    void tls_data();
    void tls();
    void oversizedStaysOnServerNamed();
    void cancelKeepsStoredMails();
    void failureTextsInChinese_data();
    void failureTextsInChinese();

private:
    // Runs one whole receive and blocks until the thread is finished. With keepOnServer false,
    // stored mails are deleted from the server.
    MailReceiveResult receive(bool keepOnServer, const Pop3Account& account);
    Pop3Account accountOf(const FakePop3Server& server) const;

    // Both are rebuilt for each test. The server is declared last, so it would also be destroyed
    // first.
    std::unique_ptr<mailfixture::LocalClient> m_local;
    std::unique_ptr<FakePop3Server> m_server;
    QString m_accountId;
};

// Qt Test calls this before each test function and again before each data row, so command counts
// and stored rows start from zero every time. The quote in the password checks that it reaches the
// server unharmed.
void TestMailReceive::init()
{
    m_local = std::make_unique<mailfixture::LocalClient>();
    QVERIFY(m_local->start());
    m_accountId = m_local->addAccount("U1", "工作", "u@example.com");
    m_server = std::make_unique<FakePop3Server>("user", "pa'ss");
    QVERIFY(m_server->start());
}

void TestMailReceive::cleanup()
{
    m_server.reset();
    m_local.reset();
}

// Reads the port from the server, so call it while the server exists and after it has started.
// Proxy and TLS fields keep their defaults; tests that need them fill them in afterwards.
Pop3Account TestMailReceive::accountOf(const FakePop3Server& server) const
{
    Pop3Account account;
    account.host = "127.0.0.1";
    account.port = server.port();
    account.user = "user";
    account.password = "pa'ss";
    return account;
}

// The store is declared before the thread because the thread holds a pointer to it and must be
// destroyed first. Waiting on the spy runs this thread's event loop, so queued calls and signals
// from the worker can be handled meanwhile. A timeout only warns; the caller's checks then judge
// the result.
MailReceiveResult TestMailReceive::receive(bool keepOnServer, const Pop3Account& account)
{
    MailStore store(*m_local->client, m_local->tools());
    ThreadMailReceive thread("u@example.com", m_accountId, account, keepOnServer, "2026-12-17",
                             &store);
    QSignalSpy ended(&thread, &ThreadMailReceive::receiveEnded);
    thread.start();
    if (!ended.wait(60000))
        qWarning() << "receive did not end";
    // Joins the worker before its result is read, so the two threads never touch the result at the
    // same time.
    thread.wait();
    return thread.result();
}

void TestMailReceive::storesNewMailsThenDeletesThem()
{
    // One mail for several rules: an encoded sender name, an HTML body that shows a picture by its
    // Content-ID, the picture itself, and an attachment whose file name carries a path. It has no
    // To header.
    const QByteArray withParts =
        "From: =?UTF-8?B?5byg5LiJ?= <zs@example.com>\r\n"
        "Subject: parts\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/related; boundary=\"XX\"\r\n\r\n"
        "--XX\r\nContent-Type: text/html\r\n\r\n<img src=\"cid:p1\">\r\n"
        "--XX\r\nContent-Type: image/gif; name=\"p.gif\"\r\nContent-ID: <p1>\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nR0lGODlh\r\n"
        "--XX\r\nContent-Type: application/pdf\r\n"
        "Content-Disposition: attachment; filename=\"/tmp/a.pdf\"\r\n\r\n%PDF\r\n"
        "--XX--\r\n";
    m_server->addMessage("uid-1", message("one"));
    m_server->addMessage("uid-2", withParts);
    m_server->addMessage("uid-3", message("empty", ""));
    const MailReceiveResult result = receive(false, accountOf(*m_server));
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.stored, 3);
    QCOMPARE(result.notice(), QStringLiteral("成功收取3封邮件"));
    // An empty server proves that all three mails were deleted after the receive.
    QVERIFY(m_server->uids().isEmpty());
    // Each DELE came after the store of its mail, on the one connection.
    QCOMPARE(m_server->logins(), 1);
    const QString key2 = MailRules::receivedMailKey(m_accountId, "uid-2");
    QCOMPARE(m_local
                 ->scalar("select Mail_ReceiveInfo_Form from Mail_ReceiveInfo where "
                          "Mail_ReceiveInfo_ID = ?",
                          {key2})
                 .toString(),
             QStringLiteral("张三 <zs@example.com>"));
    // The size column holds the length of the whole raw message as sent, headers and encoded parts
    // included, not the length of the decoded body.
    QCOMPARE(m_local
                 ->scalar("select Mail_ReceiveInfo_Size from Mail_ReceiveInfo where "
                          "Mail_ReceiveInfo_ID = ?",
                          {key2})
                 .toInt(),
             int(withParts.size()));
    // All three rows must be unread, of type 1 (the inbox) and dated with the day handed to the
    // thread. The multipart mail has no To header, yet its To column must not be empty either.
    QCOMPARE(m_local
                 ->scalar("select count(*) from Mail_ReceiveInfo where Mail_ReceiveInfo_Type = 1 "
                          "and Mail_ReceiveInfo_Readed = 0 and Mail_ReceiveInfo_To <> '' "
                          "and Mail_ReceiveInfo_SaveDate = '2026-12-17'")
                 .toInt(),
             3);
    // The picture reference cid:p1 must be rewritten to the stored attachment name p.gif,
    // otherwise the HTML would point at nothing once the mail is split up.
    const QString body2 = QString::fromUtf8(
        m_local
            ->scalar("select Mail_ReceiveInfo_Content from Mail_ReceiveInfo where "
                     "Mail_ReceiveInfo_ID = ?",
                     {key2})
            .toByteArray());
    QVERIFY2(body2.contains("src=\"p.gif\""), qPrintable(body2));
    // Type 2 is the ordinary attachment. Only a.pdf may remain of /tmp/a.pdf, so a sender cannot
    // choose a folder.
    QCOMPARE(m_local
                 ->scalar("select Mail_AttachmentInfo_Name from Mail_AttachmentInfo where "
                          "Mail_AttachmentInfo_Type = 2")
                 .toString(),
             QStringLiteral("a.pdf"));
    // Type 1 is the picture used inside the body. Its size counts decoded bytes: 8 base64
    // characters without padding give 6.
    QCOMPARE(m_local
                 ->scalar("select Mail_AttachmentInfo_Size from Mail_AttachmentInfo where "
                          "Mail_AttachmentInfo_Type = 1")
                 .toInt(),
             6);
    // A mail with an empty body still gets one byte of content, so the column is neither null nor
    // empty.
    const QByteArray empty = m_local
                                 ->scalar("select Mail_ReceiveInfo_Content from Mail_ReceiveInfo "
                                          "where Mail_ReceiveInfo_ID = ?",
                                          {MailRules::receivedMailKey(m_accountId, "uid-3")})
                                 .toByteArray();
    QCOMPARE(empty.size(), 1);
    // The open list sets show the new rows without a reload, nothing pending.
    kestrel::DataSet* list = m_local->tools().dataSet("pmx_Mail_ReceiveInfo");
    QCOMPARE(list->recordCount(), 3);
    QVERIFY(!list->hasChanges());
}

// The server is the same for both runs and its counters add up. Two RETR in total therefore mean
// that the second run fetched nothing, although both mails were still listed.
void TestMailReceive::keptOnServerIsNotFetchedAgain()
{
    m_server->addMessage("a", message("a"));
    m_server->addMessage("b", message("b"));
    QCOMPARE(receive(true, accountOf(*m_server)).stored, 2);
    QCOMPARE(m_server->uids().size(), 2);
    const MailReceiveResult again = receive(true, accountOf(*m_server));
    QCOMPARE(again.stored, 0);
    QCOMPARE(again.notice(), QStringLiteral("成功收取0封邮件"));
    QCOMPARE(m_server->commandCount("RETR"), 2);
    QCOMPARE(m_server->commandCount("DELE"), 0);
}

// Whether a mail is known depends on its key alone, not on the account or folder its row is in
// now. The moved mail is skipped; the deleted one has no row any more and comes again, which makes
// 2 + 1 = 3 RETR.
void TestMailReceive::storedInAnyFolderIsNotFetchedAgain()
{
    m_server->addMessage("moved", message("moved"));
    m_server->addMessage("gone", message("gone"));
    QCOMPARE(receive(true, accountOf(*m_server)).stored, 2);
    // One moved to another account's Trash, one deleted for good.
    const QString other = m_local->addAccount("U1", "私人", "p@example.com");
    QVERIFY(
        m_local->exec("update Mail_ReceiveInfo set Mail_Config_ID = ?, Mail_ReceiveInfo_Type = 4 "
                      "where Mail_ReceiveInfo_ID = ?",
                      {other, MailRules::receivedMailKey(m_accountId, "moved")}));
    QVERIFY(m_local->exec("delete from Mail_ReceiveInfo where Mail_ReceiveInfo_ID = ?",
                          {MailRules::receivedMailKey(m_accountId, "gone")}));
    // The rows were changed by direct SQL, behind the back of the open list set. Closing it drops
    // the old rows it still holds.
    m_local->tools().dataSet("pmx_Mail_ReceiveInfo")->close();
    const MailReceiveResult again = receive(true, accountOf(*m_server));
    QCOMPARE(again.stored, 1);
    QCOMPARE(m_server->commandCount("RETR"), 3);
}

// The last message is a case of its own because no later message follows to show that the run went
// on.
void TestMailReceive::failingMessageIsSkipped_data()
{
    QTest::addColumn<QString>("failing");
    QTest::newRow("middle") << "m2";
    QTest::newRow("last") << "m3";
}

void TestMailReceive::failingMessageIsSkipped()
{
    QFETCH(QString, failing);
    for (const char* uid : {"m1", "m2", "m3"})
        m_server->addMessage(uid, message(uid));
    // 100 failures are more than the tries one message gets, so this message never arrives.
    m_server->failRetr(failing, 100);
    const MailReceiveResult result = receive(false, accountOf(*m_server));
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.stored, 2);
    QCOMPARE(m_server->uids(), QStringList{failing});
    // The two good mails take one RETR each and the failing one uses up all its tries. Giving up
    // on it is no error of the run, and it stays on the server for a later receive.
    QCOMPARE(m_server->commandCount("RETR"), 2 + ThreadMailReceive::kTriesPerMessage);
}

void TestMailReceive::lostLinkIsMadeAgain()
{
    for (const char* uid : {"k1", "k2", "k3"})
        m_server->addMessage(uid, message(uid, QByteArray(4000, 'x')));
    // The link breaks during the first two transfers of k2 and the third succeeds. That makes 5
    // RETR: one for k1, three for k2 and one for k3, so mails already stored are not fetched again
    // after a new connection.
    m_server->cutRetr("k2", 2);
    const MailReceiveResult result = receive(false, accountOf(*m_server));
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.stored, 3);
    QVERIFY(m_server->uids().isEmpty());
    QCOMPARE(m_server->commandCount("RETR"), 3 + 2);
}

// Unlike a message the server refuses, a link that keeps breaking ends the run with an error. What
// was stored before still counts and has been deleted from the server.
void TestMailReceive::tooManyLostLinksEnd()
{
    m_server->addMessage("ok", message("ok"));
    m_server->addMessage("cut", message("cut", QByteArray(4000, 'y')));
    m_server->cutRetr("cut", 1000);
    const MailReceiveResult result = receive(false, accountOf(*m_server));
    QCOMPARE(result.error, QStringLiteral("网络断开，无法继续接收邮件！"));
    QCOMPARE(result.stored, 1);
    // One RETR for the good mail, then kLinkLosses broken transfers that are tolerated, and one
    // more that ends the run.
    QCOMPARE(m_server->commandCount("RETR"), 1 + ThreadMailReceive::kLinkLosses + 1);
    QCOMPARE(m_server->uids(), QStringList{"cut"});
}

void TestMailReceive::failedStoreStaysOnServer()
{
    m_server->addMessage("s1", message("s1"));
    m_server->addMessage("s2", message("s2"));
    // Another user's row under the key s1 will take: the store is refused.
    const QString foreign = m_local->addAccount("U2", "他的", "x@example.com");
    // This row belongs to an account of user U2 but has the key that s1 of this account will get,
    // so storing s1 collides with it.
    QVERIFY(m_local->exec("insert into Mail_ReceiveInfo (Mail_ReceiveInfo_ID, Mail_Config_ID) "
                          "values (?, ?)",
                          {MailRules::receivedMailKey(m_accountId, "s1"), foreign}));
    const MailReceiveResult result = receive(false, accountOf(*m_server));
    // The refused mail is reported and stays on the server, since deleting it would lose the only
    // copy. The run still goes on to s2.
    QCOMPARE(result.stored, 1);
    QCOMPARE(result.storeFailures.size(), 1);
    QVERIFY(result.notice().contains("1封邮件未能保存"));
    QCOMPARE(m_server->uids(), QStringList{"s1"});
}

void TestMailReceive::throughProxy_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("version");
    // The number under which the fake proxy reports the protocol. SOCKS4 and 4A both open with
    // version byte 4, so 4A is told apart by the value 0x4A.
    QTest::addColumn<int>("seen");
    QTest::newRow("Socket4") << 4 << "Socket4" << 4;
    QTest::newRow("Socket4A") << 0x4A << "Socket4A" << 0x4A;
    QTest::newRow("Socket5") << 5 << "Socket5" << 5;
}

void TestMailReceive::throughProxy()
{
    QFETCH(QString, version);
    QFETCH(int, seen);
    FakeSocksProxy proxy("proxyuser", "proxypass");
    m_server->addMessage("p1", message("p1"));
    Pop3Account account = accountOf(*m_server);
    // A host name instead of an address: plain SOCKS4 can carry only an IPv4 address, while 4A and
    // 5 can pass a name on to the proxy.
    account.host = "localhost";
    account.proxy = Pop3Account::proxyOfVersion(version);
    account.proxyHost = "127.0.0.1";
    account.proxyPort = proxy.port();
    account.proxyUser = "proxyuser";
    account.proxyPassword = "proxypass";
    const MailReceiveResult result = receive(true, account);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.stored, 1);
    // One tunnel means that the whole session, from login to fetch, went through the proxy on a
    // single connection.
    QCOMPARE(proxy.tunnels(), 1);
    QCOMPARE(proxy.lastVersion(), seen);
    // SOCKS4 and 4A know a user id but no password, so the user name is what all three rows can
    // check.
    QCOMPARE(proxy.lastUserId(), QStringLiteral("proxyuser"));
}

void TestMailReceive::tls_data()
{
    // The enum travels as an int, so the column needs no metatype of its own.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("STLS") << int(FakePop3Server::Tls::StartTls) << true;
    QTest::newRow("implicit") << int(FakePop3Server::Tls::Implicit) << true;
    QTest::newRow("untrusted certificate") << int(FakePop3Server::Tls::StartTls) << false;
}

void TestMailReceive::tls()
{
    QFETCH(int, mode);
    QFETCH(bool, trusted);
    TestCertificate certificate;
    QString error;
    QVERIFY2(TestCertificate::make(m_local->folder(), &certificate, &error), qPrintable(error));
    // Replaces the plain server from init, because TLS has to be set before the server starts.
    m_server = std::make_unique<FakePop3Server>("user", "pa'ss");
    m_server->setTls(FakePop3Server::Tls(mode), certificate.certificate, certificate.key);
    QVERIFY(m_server->start());
    m_server->addMessage("t1", message("t1"));
    Pop3Account account = accountOf(*m_server);
    account.implicitTls = mode == int(FakePop3Server::Tls::Implicit);
    // The certificate was made just now and no public authority signed it. Without its PEM file in
    // the account, verification must fail.
    if (trusted)
        account.trustedCertificates = certificate.pemFile;
    const MailReceiveResult result = receive(true, account);
    if (trusted) {
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.stored, 1);
        QVERIFY(m_server->commandCount("USER") == 1);
    } else {
        QVERIFY(result.error.startsWith(QStringLiteral("连接出错,错误信息如下:\n")));
        // No USER command means that the client gave up during the handshake and sent no login
        // data to a server it could not verify.
        QCOMPARE(m_server->commandCount("USER"), 0);
    }
}

void TestMailReceive::oversizedStaysOnServerNamed()
{
    m_server->addMessage("small", message("small"));
    // The body alone reaches the limit, and the headers push the whole message over it.
    m_server->addMessage("big",
                         message("大邮件", QByteArray(ThreadMailReceive::kMaxMessageBytes, 'z')));
    const MailReceiveResult result = receive(false, accountOf(*m_server));
    QCOMPARE(result.stored, 1);
    QCOMPARE(result.oversized, QStringList{QStringLiteral("大邮件")});
    QVERIFY(result.notice().contains(QStringLiteral("大邮件")));
    QCOMPARE(m_server->uids(), QStringList{"big"});
    // The single RETR belongs to the small mail. The big one was ruled out without being fetched,
    // yet its subject is known and is named in the notice.
    QCOMPARE(m_server->commandCount("RETR"), 1);
}

void TestMailReceive::cancelKeepsStoredMails()
{
    for (int i = 0; i < 6; ++i)
        m_server->addMessage(QString("c%1").arg(i), message("c"));
    m_server->setRetrDelay(300);
    // Builds store and thread here instead of calling the helper, because the helper returns only
    // after the end and this test must cancel in between.
    MailStore store(*m_local->client, m_local->tools());
    ThreadMailReceive thread("u@example.com", m_accountId, accountOf(*m_server), false,
                             "2026-12-17", &store);
    QSignalSpy ended(&thread, &ThreadMailReceive::receiveEnded);
    QSignalSpy steps(&thread, &ThreadMailReceive::stepChanged);
    thread.start();
    // Polls with a running event loop until the first row shows up. With a 300 ms delay for each
    // of the six mails, the cancel then falls in the middle of the run.
    QTRY_VERIFY_WITH_TIMEOUT(m_local->tools().dataSet("pmx_Mail_ReceiveInfo")->recordCount() >= 1,
                             20000);
    thread.Cancel();
    QVERIFY(ended.wait(20000));
    thread.wait();
    const MailReceiveResult result = thread.result();
    QVERIFY(result.cancelled);
    QVERIFY(result.error.isEmpty());
    QVERIFY(result.stored >= 1 && result.stored < 6);
    // Rows and server must agree at the point of the break: with 2 mails stored there are 2 rows
    // and 4 mails left, none lost and none half done. A cancel is reported as such, not as an
    // error.
    QCOMPARE(m_local->scalar("select count(*) from Mail_ReceiveInfo").toInt(), result.stored);
    QCOMPARE(m_server->uids().size(), 6 - result.stored);
}

void TestMailReceive::failureTextsInChinese_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("logged");
    // The log pattern expects libcurl's code 7, a failed connection, and the row below code 67, a
    // denied login. The double backslashes make the brackets literal in the regular expression.
    QTest::newRow("nobody listens") << false << "pa'ss"
                                    << "无法连接到服务器，请检查服务器地址和端口"
                                    << "POP3 NOOP failed: .+\\(libcurl 7 \\)";
    QTest::newRow("wrong password") << true << "wrong"
                                    << "用户名或密码错误，服务器拒绝登录"
                                    << "POP3 NOOP failed: .+\\(libcurl 67 \\)";
}

void TestMailReceive::failureTextsInChinese()
{
    QFETCH(bool, listening);
    QFETCH(QString, password);
    QFETCH(QString, reason);
    QFETCH(QString, logged);
    // Taken before the server may be destroyed, since the port comes from it. Once the server is
    // gone, nothing listens on that port.
    Pop3Account account = accountOf(*m_server);
    account.password = password;
    if (!listening)
        m_server.reset();
    // The user reads Chinese; the library's own text goes to the log.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(logged));
    const MailReceiveResult result = receive(false, account);
    QCOMPARE(result.error, QStringLiteral("连接出错,错误信息如下:\n") + reason);
    QCOMPARE(result.stored, 0);
    if (!m_server)
        m_server = std::make_unique<FakePop3Server>("user", "pa'ss");
}

// Provides the application object that the event loops of the waits need. The .moc include below
// is required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestMailReceive)
#include "tst_MailReceive.moc"
