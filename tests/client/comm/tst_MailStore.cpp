/*
 * Tests the mail data layer on a local database with U1 logged in: accounts, the mail box, and the
 * pages written for the viewer. The helpers insert rows by plain SQL, and the results are mostly
 * read back the same way, so the classes under test are not their own witness. MailAccounts and
 * MailBox work on rows loaded by open(), so a test inserts what they should see before calling it.
 * Tests with a second user U2 show where the border between users lies.
 */
#include "MailAccounts.h"
#include "MailBox.h"
#include "MailFixture.h"
#include "MailPages.h"
#include "MailRules.h"

#include <DataDelta.h>
#include <DataField.h>
#include <DataSet.h>
#include <DialogRecorder.h>
#include <UserRegisterData.h>

#include <QtTest>

using kestrel::DataDelta;
using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldKind;

class TestMailStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void anotherUsersMailsNeverListed();
    void listsCarryNoContents();
    void newAccountDefaultsAndCopies();
    void cancelledWizardLeavesNoRows();
    void duplicateNameOfSameUserOnly();
    void accountDeleteKeepsProxyAndOtherMails();
    void proxyOffRemovesRow();
    void userDeleteRemovesMails();
    void deleteMovesThenRemovesForGood();
    void moveAndMarkRead();
    void eachShownMailHasItsOwnPictures();

private:
    // Type 1 is the Inbox and 4 the Trash; the difference decides what a delete does.
    QString addMail(const QString& accountId, const QString& uid, int type = 1);
    void addAttachment(const QString& mailKey);

    std::unique_ptr<mailfixture::LocalClient> m_local;
    std::unique_ptr<MailPasswordCipher> m_cipher;
    // Built on the client, its tools and the cipher above, so it has to be destroyed before the
    // client.
    std::unique_ptr<MailAccounts> m_accounts;
    // A plain pointer because init() and cleanup() fix its lifetime by hand: made first and
    // deleted last, it also catches dialogs shown while the client starts or closes.
    DialogRecorder* m_dialogs = nullptr;
};

void TestMailStore::init()
{
    m_dialogs = new DialogRecorder;
    m_local = std::make_unique<mailfixture::LocalClient>();
    QVERIFY(m_local->start("U1"));
    m_cipher = std::make_unique<MailPasswordCipher>(MailPasswordCipher::newKey());
    m_accounts = std::make_unique<MailAccounts>(*m_local->client, m_local->tools(), *m_cipher);
}

// The reverse of init(): the accounts first, then the client they work on, then the recorder.
void TestMailStore::cleanup()
{
    m_accounts.reset();
    m_local.reset();
    delete m_dialogs;
}

// Forms the key from the account and the uid as for a received mail, which is what makes a later
// delete for good be remembered. The uid also serves as the subject.
QString TestMailStore::addMail(const QString& accountId, const QString& uid, int type)
{
    const QString key = MailRules::receivedMailKey(accountId, uid);
    m_local->exec("insert into Mail_ReceiveInfo (Mail_ReceiveInfo_ID, Mail_Config_ID, "
                  "Mail_ReceiveInfo_Type, Mail_ReceiveInfo_Subject, Mail_ReceiveInfo_Content) "
                  "values (?, ?, ?, ?, ?)",
                  {key, accountId, type, uid, QByteArray("body")});
    return key;
}

// Type 2 is the kind the attachment list is filtered by; the pictures inserted by the last test
// have type 1.
void TestMailStore::addAttachment(const QString& mailKey)
{
    m_local->exec(
        "insert into Mail_AttachmentInfo (Mail_AttachmentInfo_ID, Mail_ReceiveInfo_ID, "
        "Mail_AttachmentInfo_Name, Mail_AttachmentInfo_Content, Mail_AttachmentInfo_Type) "
        "values (?, ?, 'a.txt', ?, 2)",
        {TDM_ClientForm::NewGuid(), mailKey, QByteArray("x")});
}

// Reads and writes are tried with conditions that name U2 or U2's account. The data layer adds the
// session's user itself, so such a condition gives an empty result and no error.
void TestMailStore::anotherUsersMailsNeverListed()
{
    const QString mine = m_local->addAccount("U1", "我的", "me@example.com");
    const QString theirs = m_local->addAccount("U2", "他的", "he@example.com");
    addMail(mine, "m");
    addAttachment(addMail(theirs, "t"));
    // Whatever condition the client sends, only the session's user's rows come back.
    const QList<std::pair<QString, QVariant>> conditions{{"User_Sale_Man_ID", "U2"},
                                                         {"Mail_Config_ID", theirs}};
    // Two queries with two conditions make four attempts, for the list and for the single mail
    // with its body.
    for (const QString query : {"pmx_Mail_ReceiveInfo", "pmx_GetMail_ReceiveInfo"}) {
        for (const auto& [field, value] : conditions) {
            DataSet set;
            m_local->client->OpenNamedQuery(set, query, field, {value});
            QVERIFY(set.isActive());
            QCOMPARE(set.recordCount(), 0);
        }
    }
    for (const QString query :
         {"pmx_Mail_AttachmentInfo", "pmx_Mail_AttachmentInfoEx", "pmx_GetMail_AttachmentInfo"}) {
        DataSet set;
        m_local->client->OpenNamedQuery(set, query, "User_Sale_Man_ID", {"U2"});
        QCOMPARE(set.recordCount(), 0);
    }
    // Without a condition the same query gives one of the two mails in the table, so the empty
    // results above are due to the user and not to a query that finds nothing.
    DataSet all;
    m_local->client->OpenNamedQuery(all, "pmx_Mail_ReceiveInfo");
    QCOMPARE(all.recordCount(), 1);

    // The mails remembered as deleted: only one's own are read, and written.
    m_local->exec("insert into Mail_DeletedUidl (Mail_DeletedUidl_ID, Mail_Config_ID) "
                  "values ('their-deleted', ?)",
                  {theirs});
    DataSet deleted;
    m_local->client->OpenNamedQuery(deleted, "pmx_Mail_DeletedUidl", "Mail_Config_ID", {theirs});
    QCOMPARE(deleted.recordCount(), 0);
    // A change set built by hand, as a client could send it, with an account of U2. ApplyDelta()
    // must refuse it, and the count of 1 below shows that nothing was written.
    DataDelta forged({DataField("Mail_DeletedUidl_ID", FieldKind::Text, 50),
                      DataField("Mail_Config_ID", FieldKind::Text, 50)});
    forged.addInserted({"forged", theirs});
    QVERIFY(!m_local->client->ApplyDelta("Mail_DeletedUidl", "Mail_DeletedUidl_ID", {forged}));
    QCOMPARE(m_local->scalar("select count(*) from Mail_DeletedUidl").toInt(), 1);
}

// The lists are loaded for a whole mail box, so bodies and attachment contents are left out of
// them and fetched for one mail at a time.
void TestMailStore::listsCarryNoContents()
{
    const QString mine = m_local->addAccount("U1", "我的", "me@example.com");
    // The quote in the uid becomes part of the key, so the lookup by key below works only if the
    // value is bound or escaped.
    const QString key = addMail(mine, "it's");
    addAttachment(key);
    DataSet list;
    m_local->client->OpenNamedQuery(list, "pmx_Mail_ReceiveInfo", "User_Sale_Man_ID", {"U1"});
    // The column is missing from the result, which is stronger than its being empty.
    QVERIFY(!list.hasField(u"Mail_ReceiveInfo_Content"));
    DataSet attachments;
    // Several condition fields are joined by commas, and their values follow in the same order.
    m_local->client->OpenNamedQuery(attachments, "pmx_Mail_AttachmentInfo",
                                    "User_Sale_Man_ID,Mail_AttachmentInfo_Type", {"U1", 2});
    QCOMPARE(attachments.recordCount(), 1);
    QVERIFY(!attachments.hasField(u"Mail_AttachmentInfo_Content"));
    // One mail with its body by key, whatever the key holds.
    DataSet one;
    m_local->client->OpenNamedQuery(one, "pmx_GetMail_ReceiveInfo", "Mail_ReceiveInfo_ID", {key});
    QCOMPARE(one.recordCount(), 1);
    QCOMPARE(one.value(u"Mail_ReceiveInfo_Content").toByteArray(), QByteArray("body"));
}

// Follows the wizard: append, fill in the few fields the user enters, save with the address,
// account and password. What is not entered must come from the defaults, and what send and receive
// settings share must be written to both.
void TestMailStore::newAccountDefaultsAndCopies()
{
    m_accounts->open();
    const QString id = m_accounts->appendNew();
    // The spaces around the name are taken off by the save.
    m_accounts->configs().setValue(u"Mail_Config_Name", " 工作 ");
    m_accounts->sendConfigs().setValue(u"Mail_SendConfig_Name", "张三");
    m_accounts->sendConfigs().setValue(u"Mail_SendConfig_Host", "smtp.example.com");
    m_accounts->receiveConfigs().setValue(u"Mail_ReceiveConfig_Host", "pop.example.com");
    QString error;
    QVERIFY2(m_accounts->save("zs@example.com", "zs", "s3cret", &error), qPrintable(error));
    QCOMPARE(
        m_local->scalar("select Mail_Config_Name from Mail_Config where Mail_Config_ID = ?", {id})
            .toString(),
        QStringLiteral("工作"));
    // Joins two values in one number: port 25 * 1000 + login type 1 = 25001.
    QCOMPARE(m_local
                 ->scalar("select Mail_SendConfig_Port * 1000 + Mail_SendConfig_LoginType from "
                          "Mail_SendConfig where Mail_Config_ID = ?",
                          {id})
                 .toInt(),
             25001);
    // In the same way 110 * 1000 + 1 = 110001, so a new account keeps the mails on the server.
    QCOMPARE(m_local
                 ->scalar("select Mail_ReceiveConfig_Port * 1000 + Mail_ReceiveConfigKeepBackup "
                          "from Mail_ReceiveConfig where Mail_Config_ID = ?",
                          {id})
                 .toInt(),
             110001);
    // Counts 1 if the send and the receive row of the account agree in address and stored password
    // and both have the account name zs.
    QCOMPARE(m_local
                 ->scalar("select count(*) from Mail_SendConfig s join Mail_ReceiveConfig r on "
                          "r.Mail_Config_ID = s.Mail_Config_ID where s.Mail_SendConfig_EMail = "
                          "r.Mail_ReceiveConfig_EMail and s.Mail_SendConfig_Account = 'zs' and "
                          "r.Mail_ReceiveConfig_Account = 'zs' and s.Mail_SendConfig_Password = "
                          "r.Mail_ReceiveConfig_Password")
                 .toInt(),
             1);
    const QString stored = m_local
                               ->scalar("select Mail_ReceiveConfig_Password from "
                                        "Mail_ReceiveConfig")
                               .toString();
    // The database holds the encrypted form; the plain password appears again in the accounts
    // built for POP3 and SMTP below.
    QVERIFY(!stored.contains("s3cret"));
    QVERIFY(MailPasswordCipher::isEncrypted(stored));
    Pop3Account account;
    QVERIFY(m_accounts->pop3Account(id, &account, &error));
    QCOMPARE(account.password, QStringLiteral("s3cret"));
    QCOMPARE(account.port, 110);
    QCOMPARE(account.proxy, Pop3Account::Proxy::None);
    SmtpAccount smtp;
    QVERIFY(m_accounts->smtpAccount(id, &smtp, &error));
    QCOMPARE(smtp.user, QStringLiteral("zs"));
    QCOMPARE(smtp.password, QStringLiteral("s3cret"));
    QCOMPARE(smtp.port, 25);
    QVERIFY(smtp.authenticate);
    QCOMPARE(smtp.proxy, Pop3Account::Proxy::None);
}

// The new rows exist in the data sets until they are saved, so cancel() has to take them out
// there, and the database was not touched.
void TestMailStore::cancelledWizardLeavesNoRows()
{
    m_accounts->open();
    m_accounts->appendNew();
    m_accounts->cancel();
    QCOMPARE(m_accounts->configs().recordCount(), 0);
    QCOMPARE(m_accounts->sendConfigs().recordCount(), 0);
    QCOMPARE(m_local->scalar("select count(*) from Mail_Config").toInt(), 0);
}

// The name is compared with the other accounts of the session's user. The key passed in is left
// out, so an account can be saved under the name it already has, and a name used by U2 is free.
void TestMailStore::duplicateNameOfSameUserOnly()
{
    const QString mine = m_local->addAccount("U1", "工作", "a@example.com");
    m_local->addAccount("U2", "私人", "b@example.com");
    QVERIFY(m_accounts->nameTaken(TDM_ClientForm::NewGuid(), "工作"));
    QVERIFY(!m_accounts->nameTaken(mine, "工作")); // its own name
    QVERIFY(!m_accounts->nameTaken(TDM_ClientForm::NewGuid(), "私人"));
}

// The account to delete has two mails in different folders, one attachment and one remembered
// deletion; the other has one of each. After remove() a count of 1 in each of these tables is the
// share of the account that stays.
void TestMailStore::accountDeleteKeepsProxyAndOtherMails()
{
    const QString gone = m_local->addAccount("U1", "旧", "old@example.com");
    const QString kept = m_local->addAccount("U1", "新", "new@example.com");
    addAttachment(addMail(gone, "g1"));
    addMail(gone, "g2", 4);
    addAttachment(addMail(kept, "k1"));
    for (const QString& account : {gone, kept})
        m_local->exec("insert into Mail_DeletedUidl (Mail_DeletedUidl_ID, Mail_Config_ID) "
                      "values (?, ?)",
                      {MailRules::receivedMailKey(account, "d"), account});
    // The proxy belongs to the user and not to an account, so deleting an account must leave it.
    m_local->exec("insert into Mail_ProxyConfig (Mail_ProxyConfig_ID, User_Sale_Man_ID, "
                  "Mail_ProxyConfig_Authentication) values ('P', 'U1', '是')");
    m_accounts->open();
    QVERIFY(m_accounts->remove(gone));
    QCOMPARE(m_local->scalar("select count(*) from Mail_Config").toInt(), 1);
    QCOMPARE(m_local->scalar("select count(*) from Mail_SendConfig").toInt(), 1);
    QCOMPARE(m_local->scalar("select count(*) from Mail_ReceiveConfig").toInt(), 1);
    QCOMPARE(m_local->scalar("select count(*) from Mail_ReceiveInfo").toInt(), 1);
    QCOMPARE(m_local->scalar("select count(*) from Mail_AttachmentInfo").toInt(), 1);
    QCOMPARE(m_local->scalar("select count(*) from Mail_ProxyConfig").toInt(), 1);
    // A count could not tell whose row was left, so the account itself is compared.
    QCOMPARE(m_local->scalar("select Mail_Config_ID from Mail_DeletedUidl").toString(), kept);
    QCOMPARE(m_accounts->sendConfigs().recordCount(), 1);
    // The rows were taken out of the loaded sets too, and nothing is left pending that a later
    // save would write.
    QVERIFY(!m_accounts->configs().hasChanges());
}

void TestMailStore::proxyOffRemovesRow()
{
    m_accounts->open();
    // With no proxy stored yet, this begins a new row filled with the defaults checked below.
    m_accounts->editProxy();
    QCOMPARE(m_accounts->proxies().text(u"Mail_ProxyConfig_Version"), QStringLiteral("Socket5"));
    QCOMPARE(m_accounts->proxies().value(u"Mail_ProxyConfig_Port").toInt(), 1080);
    m_accounts->proxies().setValue(u"Mail_ProxyConfig_Authentication", "是");
    m_accounts->proxies().setValue(u"Mail_ProxyConfig_Host", "127.0.0.1");
    QString error;
    QVERIFY2(m_accounts->saveProxy("pp", &error), qPrintable(error));
    QCOMPARE(m_local->scalar("select count(*) from Mail_ProxyConfig").toInt(), 1);
    QCOMPARE(m_accounts->currentProxyPassword(), QStringLiteral("pp"));
    // Now a row exists, so this one is edited. Saving it with 否 deletes the row, from the database
    // and from the loaded set, and does not keep a disabled proxy.
    m_accounts->editProxy();
    m_accounts->proxies().setValue(u"Mail_ProxyConfig_Authentication", "否");
    QVERIFY2(m_accounts->saveProxy(QString(), &error), qPrintable(error));
    QCOMPARE(m_local->scalar("select count(*) from Mail_ProxyConfig").toInt(), 0);
    QVERIFY(m_accounts->proxies().isEmpty());
}

// Deleting a user takes his accounts, mails and attachments with him. U1's account and mail stay,
// which gives the counts 1, 0 and 1 at the end.
void TestMailStore::userDeleteRemovesMails()
{
    const QString theirs = m_local->addAccount("U2", "他的", "he@example.com");
    const QString mine = m_local->addAccount("U1", "我的", "me@example.com");
    addAttachment(addMail(theirs, "t1"));
    addMail(mine, "m1");
    m_local->exec("insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name) values "
                  "('U2', '李四')");
    // U2's one mail with its one attachment gives a single row. U1 is still logged in and can read
    // it, since this query serves the deletion of another user and returns no contents.
    DataSet keys;
    m_local->client->OpenNamedQuery(keys, "pmx_Delete_MailInfo", "User_Sale_Man_ID", {"U2"});
    QCOMPARE(keys.recordCount(), 1);
    QCOMPARE(keys.fieldCount(), 2); // keys only
    // Users are deleted by the administrator.
    m_local->client->SetLoginState(
        m_local
            ->scalar("select User_Sale_Man_ID from User_Sale_Man where User_Sale_Man_Name = "
                     "'系统管理员'")
            .toString(),
        QStringLiteral("系统管理员"), QStringLiteral("男"), QString(), QString());
    const auto result = UserRegisterData::DeleteUser(*m_local->client, "U2");
    QVERIFY2(result.outcome == UserRegisterData::DeleteOutcome::Deleted,
             qPrintable(result.message));
    QCOMPARE(m_local->scalar("select count(*) from Mail_ReceiveInfo").toInt(), 1);
    QCOMPARE(m_local->scalar("select count(*) from Mail_AttachmentInfo").toInt(), 0);
    QCOMPARE(m_local->scalar("select count(*) from Mail_Config").toInt(), 1);
}

// A delete moves a mail to the Trash, and a mail already there is removed. The test mixes both in
// one call and then deletes the moved mail a second time.
void TestMailStore::deleteMovesThenRemovesForGood()
{
    const QString account = m_local->addAccount("U1", "我的", "me@example.com");
    // The quote must survive the statements that move and delete by key.
    const QString inbox = addMail(account, "in'quote");
    const QString trash = addMail(account, "t", 4);
    // A composed mail (a key of its own): deleted for good, nothing to remember.
    const QString draft = TDM_ClientForm::NewGuid();
    m_local->exec("insert into Mail_ReceiveInfo (Mail_ReceiveInfo_ID, Mail_Config_ID, "
                  "Mail_ReceiveInfo_Type) values (?, ?, 4)",
                  {draft, account});
    addAttachment(inbox);
    addAttachment(trash);
    MailBox box(*m_local->client, m_local->tools());
    box.open();
    QCOMPARE(box.count(account, 1).total, 1);
    // Reading these before the delete also puts the box's loaded state to the test, since the same
    // object must give the new numbers afterwards.
    QCOMPARE(box.attachments(inbox).size(), 1);
    // One command over both: the Inbox mail goes to the Trash with its attachment, the
    // Trash mail goes for good with its attachment.
    QVERIFY(box.remove({inbox, trash, draft}));
    // Of three mails the one from the Inbox is left, now with type 4. Its attachment is the one
    // that remains of two.
    QCOMPARE(m_local->scalar("select count(*) from Mail_ReceiveInfo").toInt(), 1);
    // The received mail gone for good is remembered, so that it is not fetched again.
    QCOMPARE(m_local->scalar("select Mail_DeletedUidl_ID from Mail_DeletedUidl").toString(), trash);
    QCOMPARE(m_local->scalar("select Mail_ReceiveInfo_Type from Mail_ReceiveInfo").toInt(), 4);
    QCOMPARE(m_local->scalar("select count(*) from Mail_AttachmentInfo").toInt(), 1);
    // The box itself must agree with the database without being opened again.
    QCOMPARE(box.count(account, 4).total, 1);
    QCOMPARE(box.attachments(trash).size(), 0);
    // The mail is in the Trash by now, so the same call removes it for good. It was a received
    // mail, so the remembered deletions go from 1 to 2, while the draft added none.
    QVERIFY(box.remove({inbox}));
    QCOMPARE(m_local->scalar("select count(*) from Mail_ReceiveInfo").toInt(), 0);
    QCOMPARE(m_local->scalar("select count(*) from Mail_DeletedUidl").toInt(), 2);
    QCOMPARE(m_local->scalar("select count(*) from Mail_AttachmentInfo").toInt(), 0);
    QVERIFY(!box.mails().hasChanges());
}

// Both changes have to reach the loaded rows and the database, so each is checked on the box and
// the final state by SQL.
void TestMailStore::moveAndMarkRead()
{
    const QString a = m_local->addAccount("U1", "甲", "a@example.com");
    const QString b = m_local->addAccount("U1", "乙", "b@example.com");
    const QString key = addMail(a, "m");
    MailBox box(*m_local->client, m_local->tools());
    box.open();
    QCOMPARE(box.count(a, 1).unread, 1);
    QVERIFY(box.markRead(key));
    QCOMPARE(box.count(a, 1).unread, 0);
    // An empty text means the move went through; otherwise it holds the reason.
    QCOMPARE(box.move({key}, b, 1), QString());
    QCOMPARE(box.rows(b, 1).size(), 1);
    QVERIFY(box.rows(a, 1).isEmpty());
    QCOMPARE(m_local->scalar("select Mail_Config_ID from Mail_ReceiveInfo").toString(), b);
    // The mail keeps its read mark in the new account.
    QCOMPARE(m_local->scalar("select Mail_ReceiveInfo_Readed from Mail_ReceiveInfo").toInt(), 1);
}

// Two mails refer to a picture of the same name with different contents. Each page needs a folder
// of its own, or the second picture would replace the first and both mails would show it.
void TestMailStore::eachShownMailHasItsOwnPictures()
{
    const QString account = m_local->addAccount("U1", "我的", "me@example.com");
    QStringList pages;
    for (const QByteArray& picture : {QByteArray("first"), QByteArray("second")}) {
        const QString key = TDM_ClientForm::NewGuid();
        m_local->exec(
            "insert into Mail_ReceiveInfo (Mail_ReceiveInfo_ID, Mail_Config_ID, "
            "Mail_ReceiveInfo_Content) values (?, ?, ?)",
            {key, account, QByteArray("<html><body><img src=\"logo.png\"></body></html>")});
        // The stored name has a path in it. The file is expected as logo.png beside the page, so
        // the path part must be dropped when it is written.
        m_local->exec(
            "insert into Mail_AttachmentInfo (Mail_AttachmentInfo_ID, Mail_ReceiveInfo_ID, "
            "Mail_AttachmentInfo_Name, Mail_AttachmentInfo_Content, Mail_AttachmentInfo_Type) "
            "values (?, ?, '../logo.png', ?, 1)",
            {TDM_ClientForm::NewGuid(), key, picture});
        pages << key;
    }
    // Declared outside the block so that the folder can still be looked for when the writer is
    // gone.
    QString root;
    {
        MailPages writer(*m_local->client);
        root = writer.root();
        QStringList read;
        for (const QString& key : pages) {
            const QString page = writer.pageOf(key);
            QVERIFY(!page.isEmpty());
            QVERIFY(page.startsWith(root));
            // Looks beside the page, because that is where the bare name in the src attribute
            // leads.
            QFile picture(QFileInfo(page).dir().filePath("logo.png"));
            QVERIFY(picture.open(QIODevice::ReadOnly));
            read << QString::fromLatin1(picture.readAll());
        }
        QCOMPARE(read, (QStringList{"first", "second"}));
        // An unknown mail gives an empty path and not an empty page.
        QVERIFY(writer.pageOf(TDM_ClientForm::NewGuid()).isEmpty());
    }
    // The writer's destructor removes its folder with the pages and pictures, so a page must not
    // be used after the writer has gone.
    QVERIFY(!QFileInfo::exists(root));
}

QTEST_MAIN(TestMailStore)
#include "tst_MailStore.moc"
