// Hand-written messages in the forms real mail takes, received through the fake POP3 server
// and through a real one (dovecot, where the machine has it) into the SQLite store, and
// what was stored compared with GMime's own reading of each message.
#include "DovecotPop3.h"
#include "FakePop3Server.h"
#include "GMimeReading.h"
#include "MailBox.h"
#include "MailFixture.h"
#include "MailFormFixtures.h"
#include "MailRules.h"
#include "MailStore.h"
#include "ThreadMailReceive.h"

#include <DataSet.h>

#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Either server, as the tests use it.
struct Mailbox
{
    // Empty until openMailbox() fills it; calling an empty std::function throws
    // std::bad_function_call.
    std::function<void(const QString& uid, const QByteArray& text)> add;
    // The messages still on the server, which is how the tests see what a receive left there or
    // deleted.
    std::function<QStringList()> uids;
    quint16 port = 0;
};

// The src values of the letter, in order.
QStringList sources(const QString& html)
{
    // Compiled once and matched without regard to case, so SRC="cid:a1" gives cid:a1. Only values
    // in double quotes directly after the equals sign are found, and an empty value is passed
    // over.
    static const QRegularExpression src(QStringLiteral("src=\"([^\"]+)\""),
                                        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    // The loop has no step of its own because next() in the body moves the iterator on.
    for (auto it = src.globalMatch(html); it.hasNext();)
        out.append(it.next().captured(1));
    return out;
}

} // namespace

class TestMailForms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storedAsGMimeReadsThem_data();
    void storedAsGMimeReadsThem();
    void deletedHereStaysDeletedAndGoesFromTheServer_data();
    void deletedHereStaysDeletedAndGoesFromTheServer();

private:
    // The server of the row; skips the test when it cannot run here.
    bool openMailbox(const QString& kind);
    MailReceiveResult receive(bool keepOnServer);
    QVariant mailField(const QString& uid, const QString& field) const;

    std::unique_ptr<mailfixture::LocalClient> m_local;
    std::unique_ptr<FakePop3Server> m_fake;
    std::unique_ptr<DovecotPop3> m_dovecot;
    Mailbox m_mailbox;
    QString m_accountId;
};

// Qt Test calls this before each data row, so every row gets a LocalClient and an account of its
// own. The account ID is part of the key of each received mail.
void TestMailForms::init()
{
    m_local = std::make_unique<mailfixture::LocalClient>();
    QVERIFY(m_local->start());
    m_accountId = m_local->addAccount("U1", "工作", "u@example.com");
}

// The functions in m_mailbox outlive the servers they reach, so they must not be called again
// before the next openMailbox().
void TestMailForms::cleanup()
{
    m_fake.reset();
    m_dovecot.reset();
    m_local.reset();
}

// Starts the chosen server and points m_mailbox at it. When the server does not start it returns
// false and leaves m_mailbox as it was.
bool TestMailForms::openMailbox(const QString& kind)
{
    if (kind == QLatin1String("fake")) {
        // The same user and password as in receive(), which logs in to both servers alike.
        m_fake = std::make_unique<FakePop3Server>("user", "pass");
        if (!m_fake->start())
            return false;
        // The values follow the field order of Mailbox: add, uids, port. The port is read after
        // start(), and the lambdas hold this, so they reach the server through the member at the
        // time of the call.
        m_mailbox = {
            [this](const QString& uid, const QByteArray& text) { m_fake->addMessage(uid, text); },
            [this] { return m_fake->uids(); }, m_fake->port()};
        return true;
    }
    m_dovecot = std::make_unique<DovecotPop3>("user", "pass");
    QString error;
    if (!m_dovecot->start(&error)) {
        qWarning().noquote() << "dovecot:" << error;
        return false;
    }
    m_mailbox = {
        [this](const QString& uid, const QByteArray& text) { m_dovecot->addMessage(uid, text); },
        [this] { return m_dovecot->uids(); }, m_dovecot->port()};
    return true;
}

// Runs one complete fetch in its own thread and returns when that thread has ended. With
// keepOnServer false the server's copies are to go as well.
MailReceiveResult TestMailForms::receive(bool keepOnServer)
{
    Pop3Account account;
    account.host = "127.0.0.1";
    account.port = m_mailbox.port;
    account.user = "user";
    account.password = "pass";
    // Declared before the thread, which holds a pointer to it, so the store is destroyed after the
    // thread object.
    MailStore store(*m_local->client, m_local->tools());
    ThreadMailReceive thread("u@example.com", m_accountId, account, keepOnServer, "2026-12-18",
                             &store);
    QSignalSpy ended(&thread, &ThreadMailReceive::receiveEnded);
    thread.start();
    // Keeps this thread's event loop running for up to 60 seconds. Running out of time only logs a
    // warning; the wait below has no limit.
    if (!ended.wait(60000))
        qWarning() << "receive did not end";
    // The result is read, and the store on this stack destroyed, only after the thread has
    // finished with both.
    thread.wait();
    return thread.result();
}

// A column name cannot be bound, so the field is put into the SQL text, which also lets callers
// pass an expression such as count(*). The key is bound and derived from account and UID, as the
// receiver's rows are expected to have it.
QVariant TestMailForms::mailField(const QString& uid, const QString& field) const
{
    return m_local->scalar(
        QStringLiteral("select %1 from Mail_ReceiveInfo where Mail_ReceiveInfo_ID = ?").arg(field),
        {MailRules::receivedMailKey(m_accountId, uid)});
}

void TestMailForms::storedAsGMimeReadsThem_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("fake POP3") << "fake";
    QTest::newRow("dovecot") << "dovecot";
}

// Puts all forms on the server, fetches them in one run and then checks each stored mail against
// two sources: the values written down in the fixture and what GMime reads from the same file.
void TestMailForms::storedAsGMimeReadsThem()
{
    QFETCH(QString, server);
    // A machine without dovecot skips the row. One that has it but cannot start it fails at
    // openMailbox() instead.
    if (server == QLatin1String("dovecot") && DovecotPop3::program().isEmpty())
        QSKIP("dovecot is not installed (tools/setup/packages.txt: dovecot-pop3d)");
    QVERIFY(openMailbox(server));
    const QList<mailforms::Form> forms = mailforms::forms();
    // The file name serves as the UID, so each stored mail can be found again from its form.
    for (const mailforms::Form& form : forms)
        m_mailbox.add(form.file, mailforms::load(form.file));
    const MailReceiveResult result = receive(false);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.stored, forms.size());
    // The run did not keep server copies, so the mailbox has to be empty once everything is
    // stored.
    QVERIFY(m_mailbox.uids().isEmpty());

    for (const mailforms::Form& form : forms) {
        const QString key = MailRules::receivedMailKey(m_accountId, form.file);
        const gmimereading::Reading reading = gmimereading::read(mailforms::load(form.file));
        QVERIFY(reading.parsed);
        QCOMPARE(mailField(form.file, "Mail_ReceiveInfo_Subject").toString(), reading.subject);
        QCOMPARE(mailField(form.file, "Mail_ReceiveInfo_Subject").toString(), form.subject);
        const QString from = mailField(form.file, "Mail_ReceiveInfo_Form").toString();
        QCOMPARE(from, form.from);
        // GMime gives name and address apart, so they are looked for inside the stored sender. An
        // empty name is contained in any text and passes.
        QVERIFY2(from.contains(reading.fromAddress) && from.contains(reading.fromName),
                 qPrintable(from));
        QCOMPARE(mailField(form.file, "Mail_ReceiveInfo_Date").toString(), reading.date);
        const QString body =
            QString::fromUtf8(mailField(form.file, "Mail_ReceiveInfo_Content").toByteArray());
        QVERIFY2(body.contains(form.bodyHas), qPrintable(form.file + ": " + body));
        // The check is left out for an empty bodyLacks, because every text contains the empty
        // string and the negated test would fail.
        if (!form.bodyLacks.isEmpty())
            QVERIFY2(!body.contains(form.bodyLacks), qPrintable(form.file + ": " + body));

        // The attachments: the names the mail store gives them, and the bytes GMime decodes.
        QSqlQuery rows(m_local->db());
        rows.prepare("select Mail_AttachmentInfo_Name, Mail_AttachmentInfo_Type, "
                     "Mail_AttachmentInfo_Content, Mail_AttachmentInfo_Size from "
                     "Mail_AttachmentInfo where Mail_ReceiveInfo_ID = ?");
        rows.addBindValue(key);
        QVERIFY(rows.exec());
        QStringList stored;
        // Collects content by name for the picture check below. Of two attachments with the same
        // name only the later one would remain.
        QHash<QString, QByteArray> bytesByName;
        while (rows.next()) {
            const QString name = rows.value(0).toString();
            // Type 1 marks a picture shown in the letter: logo.png is listed as "logo.png
            // (inline)". The fixture's list is built the same way, so a wrong type shows up as a
            // wrong name.
            stored.append(name + (rows.value(1).toInt() == 1 ? " (inline)" : ""));
            const QByteArray bytes = rows.value(2).toByteArray();
            QCOMPARE(rows.value(3).toInt(), int(bytes.size()));
            bytesByName.insert(name, bytes);
            if (name.endsWith(".eml")) {
                // The attached message whole: GMime reads it with its own PDF.
                const gmimereading::Reading inner = gmimereading::read(bytes);
                QVERIFY(inner.parsed);
                QVERIFY(!inner.subject.isEmpty());
                QVERIFY(std::any_of(inner.leaves.cbegin(), inner.leaves.cend(),
                                    [](const auto& l) { return l.type == "application/pdf"; }));
                // An attached message has been checked by reading it again, so it skips the
                // comparison with single leaves below.
                continue;
            }
            // Looks for the bytes in any leaf, whatever its name. That the names are right is
            // checked separately against the fixture.
            QVERIFY2(std::any_of(reading.leaves.cbegin(), reading.leaves.cend(),
                                 [&](const auto& l) { return l.bytes == bytes; }),
                     qPrintable(form.file + ": " + name));
        }
        QStringList expected;
        for (const mailforms::Attachment& a : form.attachments)
            expected.append(a.name + (a.inlinePicture ? " (inline)" : ""));
        // The query sets no order, so both lists are sorted first. Comparing the whole lists also
        // catches a missing, extra or doubled attachment.
        stored.sort();
        expected.sort();
        QCOMPARE(stored, expected);

        // Each picture of the letter is the one its Content-ID named.
        QStringList cids;
        // Takes the src values from the HTML as it was sent. Without an HTML leaf the list stays
        // empty, and the stored body may then have no src either.
        for (const gmimereading::Leaf& leaf : reading.leaves) {
            if (leaf.type == "text/html")
                cids = sources(QString::fromUtf8(leaf.bytes));
        }
        const QStringList names = sources(body);
        // The pictures are paired by position, the first src stored with the first one sent. Equal
        // sizes keep names[i] within range.
        QCOMPARE(names.size(), cids.size());
        for (int i = 0; i < cids.size(); ++i) {
            // For example, "cid:logo@x" becomes "logo@x", the form in which it is compared with
            // the leaf's contentId.
            const QString id = cids[i].mid(4); // after "cid:"
            const auto leaf = std::find_if(reading.leaves.cbegin(), reading.leaves.cend(),
                                           [&](const auto& l) { return l.contentId == id; });
            QVERIFY(leaf != reading.leaves.cend());
            // A name that was not stored gives an empty array here, so a src pointing to no
            // attachment fails unless the picture itself is empty.
            QCOMPARE(bytesByName.value(names[i]), leaf->bytes);
        }
    }
}

void TestMailForms::deletedHereStaysDeletedAndGoesFromTheServer_data()
{
    storedAsGMimeReadsThem_data();
}

// Three runs against one mailbox: the first fetches and keeps, the second must find nothing new
// after a local deletion, and the third no longer keeps the server's copies.
void TestMailForms::deletedHereStaysDeletedAndGoesFromTheServer()
{
    QFETCH(QString, server);
    if (server == QLatin1String("dovecot") && DovecotPop3::program().isEmpty())
        QSKIP("dovecot is not installed (tools/setup/packages.txt: dovecot-pop3d)");
    QVERIFY(openMailbox(server));
    for (const char* uid : {"kept", "thrown", "later"})
        m_mailbox.add(uid, mailfixture::message(uid));
    QCOMPARE(receive(true).stored, 3);
    QCOMPARE(m_mailbox.uids().size(), 3);

    // Deleted here for good: to the Trash, then from it.
    MailBox box(*m_local->client, m_local->tools());
    box.open();
    const QString thrown = MailRules::receivedMailKey(m_accountId, "thrown");
    QVERIFY(box.remove({thrown}));
    QVERIFY(box.remove({thrown}));
    // count(*) gives a row even when no mail matches, so 0 means that the mail is gone and not
    // merely in the Trash.
    QCOMPARE(mailField("thrown", "count(*)").toInt(), 0);
    // What remains of the mail is a row with its key and account in Mail_DeletedUidl.
    QCOMPARE(m_local
                 ->scalar("select Mail_Config_ID from Mail_DeletedUidl where "
                          "Mail_DeletedUidl_ID = ?",
                          {thrown})
                 .toString(),
             m_accountId);

    // Still on the server, but not fetched again.
    MailReceiveResult again = receive(true);
    QVERIFY2(again.error.isEmpty(), qPrintable(again.error));
    // All three are still on the server: "kept" and "later" are already stored and "thrown" is
    // recorded as deleted, so none counts as new.
    QCOMPARE(again.stored, 0);
    QCOMPARE(mailField("thrown", "count(*)").toInt(), 0);

    // The server copy no longer kept: what was fetched before goes as well, the mail
    // deleted here too, and a new one is fetched and goes.
    m_mailbox.add("new", mailfixture::message("new"));
    again = receive(false);
    QVERIFY2(again.error.isEmpty(), qPrintable(again.error));
    // Only "new" is fetched, although all four messages leave the server in this run.
    QCOMPARE(again.stored, 1);
    QCOMPARE(m_mailbox.uids(), QStringList());
    // Three from the first run, less "thrown", plus "new".
    QCOMPARE(m_local->scalar("select count(*) from Mail_ReceiveInfo").toInt(), 3);
}

QTEST_GUILESS_MAIN(TestMailForms)
#include "tst_MailForms.moc"
