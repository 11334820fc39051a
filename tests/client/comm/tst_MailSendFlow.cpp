/*
 * Sends composed drafts through TSet_SendMailForm::SendStoredMail(), from a local database to a
 * fake SMTP server, and checks the texts shown, the folder the mail ends in and what the server
 * received. Message texts go to a presenter that records them and answers yes, so no box waits for
 * a click. The send blocks in its own modal windows, so a test that must act during it sets up a
 * timer before calling send().
 */
#include "FakeSmtpServer.h"
#include "MailFixture.h"
#include "MailRules.h"
#include "SendMailForm.h"
#include "Set_MailList.h"

#include <ClientDialogs.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>

class TestMailSendFlow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sentMailGoesToSent();
    void refusedConnectionStaysInOutbox();
    void failedLinesCanBeSentAgain();
    void unreadableAttachmentStopsTheSend();
    void cancelEndsTheLoopBeforeTheNextLine();

private:
    MailDraft draft() const;
    QString send(const MailDraft& d, bool mass, const SmtpAccount& account);
    // Asks the database by key, so the answer is what the send stored and not what a window holds.
    int folderOf(const QString& mailId) const
    {
        return m_local
            ->scalar("select Mail_ReceiveInfo_Type from Mail_ReceiveInfo where "
                     "Mail_ReceiveInfo_ID = ?",
                     {mailId})
            .toInt();
    }
    SmtpAccount account() const;

    std::unique_ptr<mailfixture::LocalClient> m_local;
    std::unique_ptr<FakeSmtpServer> m_server;
    QString m_accountId;
    QStringList m_dialogs;
    // The presenter found by init(), put back by cleanup(), because the recording one captures
    // this object.
    ClientDialogs::Presenter m_previous;
};

void TestMailSendFlow::init()
{
    m_local = std::make_unique<mailfixture::LocalClient>();
    QVERIFY(m_local->start());
    m_accountId = m_local->addAccount("U1", "工作", "u@example.com");
    m_server = std::make_unique<FakeSmtpServer>("user", "pass");
    QVERIFY(m_server->start());
    m_dialogs.clear();
    // Returning true answers a question with yes.
    m_previous = ClientDialogs::setPresenter([this](DialogKind, const QString& text) {
        m_dialogs.append(text);
        return true;
    });
}

void TestMailSendFlow::cleanup()
{
    ClientDialogs::setPresenter(m_previous);
    m_server.reset();
    m_local.reset();
}

SmtpAccount TestMailSendFlow::account() const
{
    SmtpAccount a;
    a.host = "127.0.0.1";
    a.port = m_server->port();
    a.user = "user";
    a.password = "pass";
    return a;
}

// Makes a new mail key per call and writes the files it refers to into the client's folder, so
// they exist before the send reads them.
MailDraft TestMailSendFlow::draft() const
{
    // The file is closed when the lambda returns, so its bytes are on disk before the path is
    // used.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(m_local->folder() + "/" + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return file.fileName();
    };
    MailDraft d;
    d.mailId = TDM_ClientForm::NewGuid();
    d.configId = m_accountId;
    d.subject = "通知";
    d.from = "工作 <u@example.com>";
    d.to = "c@example.com";
    d.cc = "copy@example.com";
    // The picture is given by its full path and the background by its bare name, which is found
    // through pictureFolder. Both ways of naming a file must end as a Content-ID.
    d.html = "<HTML><BODY background=\"bg.jpg\"><IMG src=\"" + write("pic.png", "PNG") +
             "\"></BODY></HTML>";
    write("bg.jpg", "JPG");
    d.pictureFolder = m_local->folder();
    d.attachments = {{"单.txt", write("单.txt", "list"), {}}};
    return d;
}

// Returns the lines the user wants sent again, as edited in the failure list, or an empty text
// when there are none.
QString TestMailSendFlow::send(const MailDraft& d, bool mass, const SmtpAccount& account)
{
    MailDraftStore store(*m_local->client, m_local->tools());
    return TSet_SendMailForm::SendStoredMail(nullptr, store, d, "通知", mass, account,
                                             "2026-12-17");
}

void TestMailSendFlow::sentMailGoesToSent()
{
    const MailDraft d = draft();
    QCOMPARE(send(d, false, account()), QString());
    QCOMPARE(m_dialogs, QStringList{"发送成功数：1,发送失败数：0"});
    QCOMPARE(folderOf(d.mailId), int(MailRules::Sent));
    const QList<FakeSmtpServer::Delivery> sent = m_server->deliveries();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].from, "u@example.com");
    // One mail to one To address and one Cc address is a single delivery with two recipients, and
    // counts as one success.
    QCOMPARE(sent[0].recipients, (QStringList{"c@example.com", "copy@example.com"}));
    // Quoted-printable: soft line breaks out, "=3D" back to "=".
    const QByteArray data = QByteArray(sent[0].data).replace("=\r\n", "").replace("=3D", "=");
    // The numbers follow the order in which the pictures were embedded: pic.png got 1, bg.jpg got
    // 2.
    QVERIFY(data.contains("src=\"cid:1@mail.kestrel.local\""));
    QVERIFY(data.contains("background=cid:2@mail.kestrel.local"));
    QVERIFY(data.contains("<2@mail.kestrel.local>"));
    QVERIFY(data.contains("Cc: copy@example.com"));
    // The store keeps the bare names, not the Content-IDs.
    const QString body = QString::fromUtf8(
        m_local
            ->scalar("select Mail_ReceiveInfo_Content from Mail_ReceiveInfo where "
                     "Mail_ReceiveInfo_ID = ?",
                     {d.mailId})
            .toByteArray());
    QVERIFY2(body.contains("src=\"pic.png\""), qPrintable(body));
}

// The listener is closed before the send, so its port refuses the connection. The mail was stored
// before that, so it is found in the Outbox and is not lost.
void TestMailSendFlow::refusedConnectionStaysInOutbox()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    SmtpAccount a = account();
    a.port = closed.serverPort();
    closed.close();
    const MailDraft d = draft();
    send(d, false, a);
    QCOMPARE(m_dialogs, QStringList{"连接SMTP服务器失败!"});
    QCOMPARE(folderOf(d.mailId), int(MailRules::Outbox));
}

void TestMailSendFlow::failedLinesCanBeSentAgain()
{
    m_server->refuseRecipient("bad@example.com");
    MailDraft d = draft();
    d.to.clear();
    d.massList = "a@example.com\r\nbad@example.com\r\nb@example.com";
    QString shownCaption;
    QString shownText;
    QString shownOk;
    // Waits for the list editor, edits the failed line and presses "重 发". The retry is
    // scheduled by copy, so it must reach itself through a variable that outlives every
    // copy: this test's own frame, alive until send() returns.
    std::function<void()> answer;
    // The list editor opens inside send(), so this looks for it and tries again after 20 ms until
    // it is the active modal window. The texts are copied before the click, since the window
    // closes with it.
    answer = [&] {
        auto* list = qobject_cast<TSet_MailListForm*>(QApplication::activeModalWidget());
        if (!list) {
            QTimer::singleShot(20, this, answer);
            return;
        }
        shownCaption = list->windowTitle();
        shownText = list->memo()->toPlainText();
        shownOk = list->okButton()->text();
        list->memo()->setPlainText("good@example.com");
        list->okButton()->click();
    };
    QTimer::singleShot(0, this, answer);
    // send() hands the edited list back to its caller and sends nothing to it: the server still
    // has the two deliveries of a@ and b@. Of three lines one failed, hence 2 and 1 in the
    // summary.
    QCOMPARE(send(d, true, account()), "good@example.com");
    QCOMPARE(shownCaption, "邮件发送失败列表");
    QCOMPARE(shownOk, "重 发");
    QCOMPARE(shownText, "bad@example.com");
    QCOMPARE(m_dialogs, QStringList{"发送成功数：2,发送失败数：1"});
    QCOMPARE(m_server->deliveries().size(), 2);
    // Mass mode sends no copies.
    for (const FakeSmtpServer::Delivery& delivery : m_server->deliveries())
        QVERIFY(!delivery.recipients.contains("copy@example.com"));
    QCOMPARE(folderOf(d.mailId), int(MailRules::Sent));
}

// The attachment's path names no file. The message is built before anything else happens, so the
// server sees no connection and no row is stored.
void TestMailSendFlow::unreadableAttachmentStopsTheSend()
{
    MailDraft d = draft();
    d.attachments.append({"gone.doc", m_local->folder() + "/gone.doc", {}});
    send(d, false, account());
    QCOMPARE(m_dialogs.size(), 1);
    QVERIFY(m_dialogs[0].contains("gone.doc"));
    QCOMPARE(m_server->connections(), 0);
    QCOMPARE(m_local->scalar("select count(*) from Mail_ReceiveInfo").toInt(), 0);
}

void TestMailSendFlow::cancelEndsTheLoopBeforeTheNextLine()
{
    MailDraft d = draft();
    d.to.clear();
    for (int i = 1; i <= 25; ++i)
        d.massList += QStringLiteral("r%1@example.com\n").arg(i);
    // With an interval of 0 it fires whenever the send's event loop runs, so the label for the
    // third mail is caught while it is shown.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [] {
        auto* dialog = qobject_cast<TSet_SendMailForm*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text().contains("正在发送第3封"))
                dialog->reject(); // as the window frame or Esc would
        }
    });
    poll.start(0);
    send(d, true, account());
    QCOMPARE(m_dialogs, QStringList{"发送成功数：3,发送失败数：0"});
    QCOMPARE(m_server->deliveries().size(), 3);
    QCOMPARE(folderOf(d.mailId), int(MailRules::Sent));
}

QTEST_MAIN(TestMailSendFlow)
#include "tst_MailSendFlow.moc"
