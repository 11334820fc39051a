// SMS and fax through the application server on PostgreSQL, each kept by a clerk of an
// ordinary rights group (SMS: the SMS account and sending; fax: the fax account and
// sending, nothing of SMS): the accounts' passwords stay in the server's database, which
// fills them in when it reaches the fake SMS service and the fake fax server for the
// client; the fax clerk cannot rewrite the SMS account.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "FakeFaxServer.h"
#include "FakeSmsServer.h"
#include "LoopbackServer.h"
#include "TestInstallation.h"

#include <ChangeNodePassword.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <FaxGate.h>
#include <KeyRingFile.h>
#include <MailPasswordCipher.h>
#include <NodeManager.h>
#include <SendFax.h>
#include <SendNode.h>
#include <ServiceAccounts.h>
#include <Set_Node_User.h>
#include <TestPgCluster.h>

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

namespace {
// A failed query or one without rows gives an invalid QVariant, which turns into 0 or an empty
// string in the comparisons below; the warning printed here then tells why a check failed.
QVariant scalar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        qWarning() << sql << q.lastError().text();
        return {};
    }
    return q.value(0);
}
} // namespace

// The test functions run in the order they are declared and share one server and database.
// passwordIsWrittenButNeverRead stores the two accounts that the sending tests use, and
// clearPasswordReadsAndIsStoredEnciphered removes the server's key file at its end, so it has to
// stay last.
class TestSmsFaxPg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void passwordIsWrittenButNeverRead();
    void batchesGoThroughTheServer();
    void faxGoesThroughTheServer();
    void clearPasswordReadsAndIsStoredEnciphered();

private:
    QSqlDatabase db() const { return m_site->db(); }
    // The stored password of an account opened under the server's key; a value stored in
    // clear reads as "(clear) ..." so that a comparison with the password fails.
    QString storedPassword(const QString& user) const;
    QString balancePassword();

    QTemporaryDir m_dir;
    std::unique_ptr<TestInstallation> m_site;
    QString m_mailKeyFile;
    // The SMS service answers on a thread of its own: the server's post waits for it
    // while this thread waits for the server.
    QThread m_smsThread;
    // A raw pointer, because the object lives on m_smsThread and has to be started and deleted
    // there through blocking calls, not by a member's destructor on the test thread.
    FakeSmsServer* m_sms = nullptr;
    fakefax::FakeFaxServer m_fax;
    std::unique_ptr<TDM_ClientForm> m_client; // the SMS clerk
    std::unique_ptr<TDM_ClientForm> m_faxClerk;
    // Made anew for each run. It is written to the server's key file and also kept here, so that
    // storedPassword can open what the server enciphered.
    QByteArray m_key = kestrel::KeyRingFile::newKey();
};

// A database or decryption error comes back as the result itself, so a failing comparison shows
// the reason instead of just an empty string.
QString TestSmsFaxPg::storedPassword(const QString& user) const
{
    QSqlQuery q(db());
    q.prepare("select Node_Password from Node_Users where Node_User = ?");
    q.addBindValue(user);
    if (!q.exec() || !q.next())
        return q.lastError().text();
    const QString stored = q.value(0).toString();
    if (!MailPasswordCipher::isEncrypted(stored))
        return "(clear) " + stored;
    QString password;
    QString error;
    return MailPasswordCipher(m_key).decrypt(stored, &password, &error) ? password : error;
}

// The password the server fills in for a balance request.
QString TestSmsFaxPg::balancePassword()
{
    DialogRecorder dialogs;
    // The fake answers the request with this text, which the window reads as a balance of 57
    // messages.
    m_sms->replies = {"57"};
    TNodeManagerForm window(m_client.get());
    window.BalanceClick();
    // With no request at all the result is an empty string, so the caller's comparison fails
    // cleanly instead of last() being called on an empty list.
    return m_sms->requests.isEmpty() ? QString() : m_sms->requests.last().field("PASSWORD");
}

// Both fake services have to listen before the installation is made, because the callback below
// hands their addresses to the server.
void TestSmsFaxPg::initTestCase()
{
    KESTREL_REQUIRE_PG();
    m_sms = new FakeSmsServer;
    m_sms->moveToThread(&m_smsThread);
    m_smsThread.start();
    bool listening = false;
    // start() has to run on the thread the fake was moved to. The blocking call also makes sure
    // that the flag captured by reference is set before it is checked. The thread must already be
    // running, or this would wait forever.
    QMetaObject::invokeMethod(
        m_sms, [&] { listening = m_sms->start(); }, Qt::BlockingQueuedConnection);
    QVERIFY(listening);
    QVERIFY(m_fax.start());
    // The same name and password that passwordIsWrittenButNeverRead later stores for the fax
    // account.
    m_fax.addAccount("fax01", "fpw");
    m_mailKeyFile = m_dir.filePath("MailKey.key");
    QString error;
    QVERIFY2(kestrel::KeyRingFile::create(m_mailKeyFile, m_key, &error), qPrintable(error));
    // The service addresses and the key's path go into the server's context here; nothing in this
    // test hands them to the clients.
    m_site = TestInstallation::make(TestInstallation::Mode::Server, [this](LoopbackServer& server) {
        server.context.smsService = m_sms->baseUrl();
        server.context.faxService = QStringLiteral("127.0.0.1:%1").arg(m_fax.port());
        server.context.mailKeyFile = m_mailKeyFile;
    });
    QVERIFY2(m_site->ok() && m_site->makeProfiles(), qPrintable(m_site->error()));
    RightsGroupMaker* maker = m_site->maker();
    // The group has to exist before the user who is put into it. The && stops at the first step
    // that fails, so the user is not attempted without the group.
    QVERIFY2(!maker->group("短信员", {"rotNode__System", "rotNodeSend__System"}).isEmpty() &&
                 !maker->user("孙八", "行政部", "短信员", "sb-pw").isEmpty(),
             qPrintable(maker->error()));
    m_client = m_site->login("孙八", "sb-pw");
    m_faxClerk = m_site->login(rightsprofiles::faxOnly());
    QVERIFY2(m_client && m_faxClerk, qPrintable(m_site->error()));
    for (TDM_ClientForm* client : {m_client.get(), m_faxClerk.get()}) {
        // Both clerks work in a folder below m_dir, so what they leave there goes away with the
        // temporary directory.
        client->TempDir = m_dir.filePath("temp");
        QDir().mkpath(client->TempDir);
    }
}

// The clients go first, then the server they talk to, then the SMS service the server talks to.
// The thread is stopped last, because the blocking deletion needs its event loop; after quit()
// that call would never return. Waiting for the thread matters too, as a QThread must not be
// destroyed while it runs.
void TestSmsFaxPg::cleanupTestCase()
{
    m_client.reset();
    m_faxClerk.reset();
    m_site.reset();
    // Still null when initTestCase ended before creating the fake; the thread was not started then
    // either.
    if (m_sms)
        QMetaObject::invokeMethod(
            m_sms, [this] { delete m_sms; }, Qt::BlockingQueuedConnection);
    m_smsThread.quit();
    m_smsThread.wait();
}

void TestSmsFaxPg::passwordIsWrittenButNeverRead()
{
    DialogRecorder dialogs;
    // Each account is entered by the clerk whose right covers it, through the same dialog class
    // with a different kind.
    for (auto [kind, user, password] : {std::tuple{ServiceAccounts::Kind::Sms, "acct", "secret"},
                                        std::tuple{ServiceAccounts::Kind::Fax, "fax01", "fpw"}}) {
        TDM_ClientForm* clerk =
            kind == ServiceAccounts::Kind::Sms ? m_client.get() : m_faxClerk.get();
        TSet_Node_UserForm dialog(clerk, kind);
        dialog.show();
        dialog.userEdit()->setText(user);
        dialog.passwordEdit()->setText(password);
        dialog.codeEdit()->setText("E01");
        dialog.Confirm();
        // The dialog closes only after a successful save, so a visible one means a refusal, and
        // the recorded messages explain it.
        QVERIFY2(!dialog.isVisible(), qPrintable(dialogs.allTexts().join('\n')));
    }
    QCOMPARE(storedPassword("acct"), QStringLiteral("secret"));
    QCOMPARE(storedPassword("fax01"), QStringLiteral("fpw"));
    // The fax clerk's right does not reach the SMS account: refused, the dialog stays.
    {
        TSet_Node_UserForm dialog(m_faxClerk.get(), ServiceAccounts::Kind::Sms);
        dialog.show();
        // Both a code and a password are tried, and both are compared with the earlier values
        // afterwards, so a partly applied change would be noticed too.
        dialog.codeEdit()->setText("E99");
        dialog.passwordEdit()->setText("stolen");
        dialog.Confirm();
        QVERIFY(dialog.isVisible());
    }
    QCOMPARE(storedPassword("acct"), QStringLiteral("secret"));
    QCOMPARE(scalar(db(), "select Node_Code from Node_Users where Node_User = 'acct'").toString(),
             QStringLiteral("E01"));
    ServiceAccounts sms(*m_client, ServiceAccounts::Kind::Sms);
    sms.openIfClosed();
    QCOMPARE(sms.accountName(), QStringLiteral("acct"));
    // The account's name reaches the client, but the password column is missing from its data set
    // altogether and not just blank.
    QVERIFY(!sms.accounts()->hasField(u"Node_Password"));
}

void TestSmsFaxPg::batchesGoThroughTheServer()
{
    QStringList numbers;
    for (int i = 0; i < 250; ++i)
        numbers << QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
    DialogRecorder dialogs;
    // The fake keeps the requests of earlier tests, which would spoil the count below.
    m_sms->requests.clear();
    TSendNodeForm dialog(m_client.get());
    dialog.SetNumbers(numbers.join('\n'));
    dialog.contentMemo()->setPlainText(QString(130, QChar(u'好'))); // two pieces a batch
    dialog.show();
    dialog.Confirm();
    QVERIFY2(!dialog.isVisible(), qPrintable(dialogs.allTexts().join('\n')));
    // 250 numbers make three batches of 100, 100 and 50, and each batch is posted once per piece
    // of the text: 3 × 2 = 6.
    QCOMPARE(m_sms->requests.size(), 6);
    for (const FakeSmsServer::Request& request : m_sms->requests) {
        QCOMPARE(request.field("USERNAME"), QStringLiteral("acct"));
        QCOMPARE(request.field("PASSWORD"), QStringLiteral("secret"));
    }
    // The log has one row per batch, not per piece, and Node_Count holds the numbers in the batch:
    // 100 + 100 + 50 = 250.
    QCOMPARE(scalar(db(), "select count(*) from Node_Info where Node_Type = 'Node'").toInt(), 3);
    QCOMPARE(scalar(db(), "select sum(Node_Count) from Node_Info").toInt(), 250);
}

void TestSmsFaxPg::faxGoesThroughTheServer()
{
    const QString picture = m_dir.filePath("scan.jpg");
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QVERIFY(image.save(picture, "JPG"));
    DialogRecorder dialogs;
    TSendFaxForm dialog(m_faxClerk.get());
    dialog.SetNumbers("0571-8888\n010-6666");
    dialog.AddFile(picture);
    dialog.show();
    dialog.Confirm();
    QVERIFY2(!dialog.isVisible(), qPrintable(dialogs.allTexts().join('\n')));
    QCOMPARE(m_fax.jobs().size(), 1);
    // The job carries its recipients as raw FaxRecipient records laid end to end, so two numbers
    // in a single job give twice the size of the record.
    QCOMPARE(m_fax.jobs()[0].recipients.size(), 2 * int(sizeof(FaxRecipient)));
    // The SMS batches of the previous test are in the same table, hence the filter on the type.
    QCOMPARE(scalar(db(), "select Node_Count from Node_Info where Node_Type = 'Fax'").toInt(), 2);
}

void TestSmsFaxPg::clearPasswordReadsAndIsStoredEnciphered()
{
    QSqlQuery q(db());
    // Written past the dialog, so the row really holds clear text; the server has to use such a
    // value as it stands.
    QVERIFY(q.exec("update Node_Users set Node_Password = 'secret' where Node_User = 'acct'"));
    QCOMPARE(balancePassword(), QStringLiteral("secret"));
    DialogRecorder dialogs;
    {
        TChangeNodePasswordForm dialog(m_client.get());
        dialog.show();
        dialog.oldEdit()->setText("secret");
        dialog.newEdit()->setText("renewed");
        dialog.confirmEdit()->setText("renewed");
        dialog.Confirm();
        QVERIFY2(dialog.Changed, qPrintable(dialogs.allTexts().join('\n')));
    }
    QCOMPARE(storedPassword("acct"), QStringLiteral("renewed"));
    // Shows that the server can open again what it enciphered during the change.
    QCOMPARE(balancePassword(), QStringLiteral("renewed"));

    // Without the server's key nothing new is stored, and the message names no secret.
    QVERIFY(QFile::remove(m_mailKeyFile));
    // Compared after the refused change. The missing key has to be noticed before the service is
    // asked, or the service would hold "third" while the database still held "renewed".
    const qsizetype posts = m_sms->requests.size();
    {
        TChangeNodePasswordForm dialog(m_client.get());
        dialog.show();
        dialog.oldEdit()->setText("renewed");
        dialog.newEdit()->setText("third");
        dialog.confirmEdit()->setText("third");
        dialog.Confirm();
        QVERIFY(!dialog.Changed);
    }
    QCOMPARE(m_sms->requests.size(), posts); // the service never saw the change
    {
        // Setting the password directly is refused as well: without the key there is no falling
        // back to storing it in clear.
        TSet_Node_UserForm dialog(m_client.get(), ServiceAccounts::Kind::Sms);
        dialog.show();
        dialog.passwordEdit()->setText("third");
        dialog.Confirm();
        QVERIFY(dialog.isVisible());
    }
    const QString texts = dialogs.allTexts().join('\n');
    QVERIFY2(texts.contains("密钥"), qPrintable(texts));
    QVERIFY(!texts.contains("third") && !texts.contains("renewed"));
    QVERIFY(MailPasswordCipher::isEncrypted(
        scalar(db(), "select Node_Password from Node_Users where Node_User = 'acct'").toString()));
}

KESTREL_CLIENT_TEST_MAIN(TestSmsFaxPg)
#include "tst_SmsFaxPg.moc"
