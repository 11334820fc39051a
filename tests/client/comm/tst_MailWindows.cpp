/*
 * Drives the mail client's windows as a user would and checks both sides of each action: what the
 * widgets and dialogs show, and what is left in the local database or on a fake POP3 server.
 * Around every test or data row, init() builds the client, cipher and accounts anew and cleanup()
 * takes them down. Message boxes go to a recorder, so a test compares their texts instead of
 * answering them. Rows written by plain SQL reach a window only if the data sets are closed before
 * it opens. Page text arrives through callbacks, so the helpers at the top poll for it.
 */
#include "FakePop3Server.h"
#include "MailAccountEditors.h"
#include "MailAccounts.h"
#include "MailBrowser.h"
#include "MailConfig.h"
#include "MailFixture.h"
#include "MailManager.h"
#include "MailMove.h"
#include "MailNetManager.h"
#include "MailNewUser.h"
#include "MailProgress.h"
#include "MailProxyConfig.h"
#include "MailRules.h"
#include "MailView.h"
#include "NoticePopup.h"
#include "WebViewTestMain.h"

#include <DM_Tools.h>
#include <DataSet.h>
#include <DialogRecorder.h>
#include <Filter.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using mailfixture::message;

namespace {
// Waits until the page shown satisfies wanted; false (with the text seen) after 20 s.
bool pageText(MailBrowser* browser, const std::function<bool(const QString&)>& wanted)
{
    // Shared with the callback, which may still run after a wait has timed out or this function
    // has returned; a reference to a local would dangle then.
    auto seen = std::make_shared<QString>();
    QElapsedTimer timer;
    timer.start();
    // The limit is looked at only between rounds: one begun at 19.9 s can still wait 5 s for its
    // answer.
    while (timer.elapsed() < 20000) {
        // New in each round, so a late answer to an earlier request cannot pass for this round's.
        auto got = std::make_shared<bool>(false);
        browser->plainText([seen, got](const QString& text) {
            *seen = text;
            *got = true;
        });
        // No answer in 5 s means there is nothing to judge: ask again while time is left.
        if (!QTest::qWaitFor([got] { return *got; }, 5000))
            continue;
        if (wanted(*seen))
            return true;
        // Runs the event loop, so that the page can go on loading before it is asked again.
        QTest::qWait(50);
    }
    qWarning() << "page text:" << *seen;
    return false;
}

// Only good for text that must appear. For text that must be absent, pass pageText a negated test
// and make sure first that the page has loaded, as a blank page would satisfy it at once.
bool pageShows(MailBrowser* browser, const QString& text)
{
    return pageText(browser, [text](const QString& seen) { return seen.contains(text); });
}
} // namespace

// Qt Test runs each private slot as a test, except init, cleanup and the _data slots; a _data slot
// supplies the rows for the test of the same name.
class TestMailWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void wizardChecksEachPage_data();
    void wizardChecksEachPage();
    void wizardSavesCopies();
    void wizardCancelLeavesNothing();
    void wizardOkChecksEveryPage();
    void refusedSaveIsReportedOnce_data();
    void refusedSaveIsReportedOnce();
    void accountDialogChecksAndMissingRow();
    void proxyDialog();
    void managerReceivesAndDeletes();
    void managerMarksReadAndEmptiesTrash();
    void closingTheManagerDuringAReceive();
    void findDoesNothingHere();
    void viewerOpensInsideTheMainWindow();
    void viewerSteps();
    void serverMailboxView();
    void serverMailboxQuitFailureIsShown();
    void storedPagesShowAsWritten_data();
    void storedPagesShowAsWritten();

private:
    TMailNewUserForm* wizardAt(int page);
    void fillComplete(MailAccountEditors& e);
    // An account receiving from server (the copy on the server not kept), the mail sets
    // closed so that a window reads them anew; its key.
    QString receivingAccount(const FakePop3Server& server);

    // The accounts are built from this client and its tools, so it is created before them and must
    // be released after them.
    std::unique_ptr<mailfixture::LocalClient> m_local;
    // The one key of a test: the password that receivingAccount() stores must be encrypted with
    // the cipher the windows get through TMailManagerForm::Cipher.
    std::unique_ptr<MailPasswordCipher> m_cipher;
    std::unique_ptr<MailAccounts> m_accounts;
    // Keeps the texts of the dialogs in order of appearance; answers, when set, holds the replies
    // to the questions to come.
    std::unique_ptr<DialogRecorder> m_dialogs;
};

void TestMailWindows::init()
{
    // Comes first, so that a dialog raised during the rest of the setup is recorded too.
    m_dialogs = std::make_unique<DialogRecorder>();
    m_local = std::make_unique<mailfixture::LocalClient>();
    QVERIFY(m_local->start("U1"));
    m_cipher = std::make_unique<MailPasswordCipher>(MailPasswordCipher::newKey());
    // The hook is static and captures this. It looks m_cipher up at each call, so it must not be
    // called once the member is gone.
    TMailManagerForm::Cipher = [this]() -> const MailPasswordCipher& { return *m_cipher; };
    m_accounts = std::make_unique<MailAccounts>(*m_local->client, m_local->tools(), *m_cipher);
    m_accounts->open();
}

void TestMailWindows::cleanup()
{
    // Static hooks outlive the test object's members and would carry over into the next test, so
    // they are cleared before anything they use is released.
    TMailManagerForm::Cipher = {};
    TMailManagerForm::RunDialog = {};
    // Users before what they use: the accounts go before the client they work on, and the recorder
    // stays until the last so that it covers the teardown.
    m_accounts.reset();
    m_local.reset();
    m_dialogs.reset();
}

// Gives values that pass the checks of every page, so a test can spoil one field and know which
// message to expect. The ports are left at their defaults. The quote in the password would break
// any SQL statement that pasted it in as text.
void TestMailWindows::fillComplete(MailAccountEditors& e)
{
    e.name->setText("工作");
    e.senderName->setText("张三");
    e.email->setText("zs@example.com");
    e.pop3Host->setText("127.0.0.1");
    e.pop3Account->setText("user");
    e.password->setText("pa'ss");
    e.smtpHost->setText("smtp.example.com");
}

// The server must be started already, as its port is written into the account.
QString TestMailWindows::receivingAccount(const FakePop3Server& server)
{
    const QString id = m_local->addAccount("U1", "工作", "zs@example.com");
    QString stored;
    QString error;
    if (!m_cipher->encrypt("pa'ss", &stored, &error))
        qWarning() << error;
    // Has no where clause: all receive rows are pointed at the server, which suits tests with a
    // single account. Keep-backup 0 is what lets the tests expect a received message to vanish
    // from server.uids().
    m_local->exec("update Mail_ReceiveConfig set Mail_ReceiveConfig_Host = '127.0.0.1', "
                  "Mail_ReceiveConfig_Port = ?, Mail_ReceiveConfig_Account = 'user', "
                  "Mail_ReceiveConfig_Password = ?, Mail_ReceiveConfigKeepBackup = 0",
                  {server.port(), stored});
    for (const QString& name : TDM_ToolsForm::mailConfigDataSetNames())
        m_local->tools().dataSet(name)->close();
    return id;
}

// The first column names the field to clear, "taken" for a name already in use, or nothing.
// stopsAt is the page the wizard must still be on after more presses of Next than it has pages,
// counted from 0.
void TestMailWindows::wizardChecksEachPage_data()
{
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<int>("stopsAt");
    QTest::addColumn<QString>("message");
    QTest::newRow("1") << "name" << 1 << "请输入用户名！";
    QTest::newRow("2") << "taken" << 1 << "该用户名已被占用，请检查！";
    QTest::newRow("3") << "senderName" << 2 << "请输入发送者姓名！";
    QTest::newRow("4") << "email" << 2 << "邮件地址格式有误！";
    QTest::newRow("5") << "pop3Host" << 3 << "请输入POP3服务器！";
    QTest::newRow("6") << "pop3Account" << 3 << "请输入POP3帐号名！";
    QTest::newRow("7") << "smtpHost" << 3 << "请输入SMTP服务器！";
    QTest::newRow("none") << "" << 4 << "";
}

void TestMailWindows::wizardChecksEachPage()
{
    QFETCH(QString, emptied);
    QFETCH(int, stopsAt);
    QFETCH(QString, message);
    // The account whose name the "taken" row tries to use again.
    m_local->addAccount("U1", "已有", "x@example.com");
    TMailNewUserForm wizard(*m_accounts);
    MailAccountEditors& e = wizard.editors();
    fillComplete(e);
    const QHash<QString, QLineEdit*> fields{
        {"name", e.name},         {"senderName", e.senderName},   {"email", e.email},
        {"pop3Host", e.pop3Host}, {"pop3Account", e.pop3Account}, {"smtpHost", e.smtpHost}};
    // "taken" is not a field name, so it is handled apart; the empty string matches no field
    // either and leaves the form complete.
    if (emptied == "taken")
        e.name->setText("已有");
    else if (fields.contains(emptied))
        fields.value(emptied)->clear();
    // The wizard is not shown in this test, so isVisible() would be false for all its widgets;
    // isHidden() tells what the wizard itself has hidden.
    QVERIFY(wizard.backButton()->isHidden());
    // Four presses lead from page 0 to page 4; the other two check that it goes no further. With a
    // bad e-mail the first two reach page 2 and the remaining four are refused, giving the same
    // message four times, which removeDuplicates() brings down to one.
    for (int i = 0; i < 6; ++i)
        wizard.Next();
    QCOMPARE(wizard.currentPage(), stopsAt);
    QStringList shown = m_dialogs->allTexts(); // each further "下一步" shows it again
    shown.removeDuplicates();
    QCOMPARE(shown, message.isEmpty() ? QStringList() : QStringList{message});
    // On the last page the bottom panel takes the place of the Next button; on the others it is
    // the reverse.
    QCOMPARE(wizard.bottomPanel()->isHidden(), stopsAt != 4);
    QCOMPARE(wizard.nextButton()->isHidden(), stopsAt == 4);
    wizard.reject();
}

void TestMailWindows::wizardSavesCopies()
{
    TMailNewUserForm wizard(*m_accounts);
    fillComplete(wizard.editors());
    // Both boxes must be ticked in a new wizard, as the test does not touch them.
    QVERIFY(wizard.editors().smtpLogin->isChecked());
    QVERIFY(wizard.editors().keepCopy->isChecked());
    for (int i = 0; i < 4; ++i)
        wizard.Next();
    wizard.Confirm();
    QVERIFY2(m_dialogs->allTexts().isEmpty(), qPrintable(m_dialogs->allTexts().join('|')));
    // The sending account and password were never typed in: they must come from the POP3 fields.
    // The two passwords are compared with each other, since they are stored encrypted and not as
    // "pa'ss". The join also covers the default ports, and a count of 1 rules out a second row.
    QCOMPARE(m_local
                 ->scalar("select count(*) from Mail_SendConfig s join Mail_ReceiveConfig r on "
                          "r.Mail_Config_ID = s.Mail_Config_ID where s.Mail_SendConfig_EMail = "
                          "'zs@example.com' and r.Mail_ReceiveConfig_EMail = 'zs@example.com' and "
                          "s.Mail_SendConfig_Account = 'user' and s.Mail_SendConfig_Port = 25 and "
                          "r.Mail_ReceiveConfig_Port = 110 and s.Mail_SendConfig_Password = "
                          "r.Mail_ReceiveConfig_Password")
                 .toInt(),
             1);
}

void TestMailWindows::wizardCancelLeavesNothing()
{
    // Cancels after 0 to 4 presses of Next, so once from each page.
    for (int page = 0; page < 5; ++page) {
        TMailNewUserForm wizard(*m_accounts);
        fillComplete(wizard.editors());
        for (int i = 0; i < page; ++i)
            wizard.Next();
        wizard.reject();
    }
    // The data set is checked besides the table: a row left in it unsaved would not show in the
    // table but could be written by a later save.
    QCOMPARE(m_accounts->configs().recordCount(), 0);
    QCOMPARE(m_local->scalar("select count(*) from Mail_Config").toInt(), 0);
}

void TestMailWindows::wizardOkChecksEveryPage()
{
    TMailNewUserForm wizard(*m_accounts);
    wizard.editors().name->setText("工作");
    wizard.Next();
    QCOMPARE(wizard.currentPage(), 1);
    // OK from a page before the last (as a key could press it): the pages not yet seen
    // are checked too, and the first that fails is shown.
    wizard.show();
    // Page 1 passes, since the name is filled in; page 2 has no sender's name, so the wizard moves
    // there and stays open.
    wizard.Confirm();
    QVERIFY(wizard.isVisible());
    QCOMPARE(wizard.currentPage(), 2);
    QCOMPARE(m_dialogs->allTexts(), QStringList{"请输入发送者姓名！"});
    QCOMPARE(m_local->scalar("select count(*) from Mail_Config").toInt(), 0);
    fillComplete(wizard.editors());
    // Pages 1 and 2 are complete now, so the next refusal must come from page 3.
    wizard.editors().smtpHost->clear();
    wizard.Confirm();
    QCOMPARE(wizard.currentPage(), 3);
    // The recorder still holds the first refusal, so only the newest text is looked at.
    QCOMPARE(m_dialogs->allTexts().last(), QStringLiteral("请输入SMTP服务器！"));
    QCOMPARE(m_local->scalar("select count(*) from Mail_Config").toInt(), 0);
    wizard.editors().smtpHost->setText("smtp.example.com");
    wizard.Confirm();
    QVERIFY(!wizard.isVisible());
    QCOMPARE(
        m_local->scalar("select count(*) from Mail_Config where Mail_Config_Name = '工作'").toInt(),
        1);
}

// table is the one that the dialog in the same row writes to when confirmed; it is renamed to make
// that save fail.
void TestMailWindows::refusedSaveIsReportedOnce_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("table");
    QTest::newRow("account") << "account"
                             << "Mail_SendConfig";
    QTest::newRow("proxy") << "proxy"
                           << "Mail_ProxyConfig";
    QTest::newRow("move") << "move"
                          << "Mail_ReceiveInfo";
}

void TestMailWindows::refusedSaveIsReportedOnce()
{
    QFETCH(QString, dialog);
    QFETCH(QString, table);
    const QString id = m_local->addAccount("U1", "工作", "zs@example.com");
    const QString key = MailRules::receivedMailKey(id, "m");
    // The received mail that the "move" row moves; the other two rows do not use it.
    m_local->exec("insert into Mail_ReceiveInfo (Mail_ReceiveInfo_ID, Mail_Config_ID, "
                  "Mail_ReceiveInfo_Type) values (?, ?, 1)",
                  {key, id});
    for (const QString& name : TDM_ToolsForm::mailConfigDataSetNames())
        m_local->tools().dataSet(name)->close();
    // Accounts and mail box are both read before the table is renamed: the reads must succeed, so
    // that the save is the first thing to fail.
    m_accounts->open();
    MailBox box(*m_local->client, m_local->tools());
    box.open();
    // The data side refuses whatever this dialog saves.
    QVERIFY(m_local->exec(QStringLiteral("alter table %1 rename to %1_gone").arg(table)));
    // Each branch fills its dialog through the concrete type and then hands it over; the rest of
    // the test needs only the common base.
    std::unique_ptr<TT_SetForm> form;
    if (dialog == "account") {
        auto* edit = new TMailConfigForm(*m_accounts, id);
        fillComplete(edit->editors());
        form.reset(edit);
    } else if (dialog == "proxy") {
        auto* proxy = new TMailProxyConfigForm(*m_accounts);
        proxy->useProxy->setChecked(true);
        proxy->host->setText("127.0.0.1");
        form.reset(proxy);
    } else {
        auto* move = new TMailMoveForm(box, {key});
        // The tree is built by hand with an account node and its Trash folder, and accountOfNode
        // is replaced to match, so the move has a valid target without a manager window.
        move->tree()->addTopLevelItem(new QTreeWidgetItem({"工作"}));
        move->tree()->topLevelItem(0)->addChild(new QTreeWidgetItem({"垃圾箱"}));
        move->tree()->setCurrentItem(move->tree()->topLevelItem(0)->child(0));
        move->accountOfNode = [id](const QTreeWidgetItem*) { return id; };
        form.reset(move);
    }
    form->show();
    form->Confirm();
    QVERIFY(form->isVisible());
    // Exactly one: if both the data layer and the dialog reported the failure, there would be two.
    QCOMPARE(m_dialogs->shown.size(), 1);
    // The wording belongs to the database, so the test only asks that the text name the table,
    // under its new or its old name.
    QVERIFY2(m_dialogs->allTexts().first().contains(table + "_gone") ||
                 m_dialogs->allTexts().first().contains(table, Qt::CaseInsensitive),
             qPrintable(m_dialogs->allTexts().first()));
    form->reject();
}

void TestMailWindows::accountDialogChecksAndMissingRow()
{
    const QString id = m_local->addAccount("U1", "工作", "zs@example.com");
    m_local->addAccount("U1", "私人", "p@example.com");
    // The two accounts were added after init() had opened these sets, so they are read again to
    // include them.
    m_accounts->configs().close();
    m_accounts->sendConfigs().close();
    m_accounts->receiveConfigs().close();
    m_accounts->open();
    {
        TMailConfigForm dialog(*m_accounts, id);
        QVERIFY(dialog.Located());
        MailAccountEditors& e = dialog.editors();
        QCOMPARE(e.name->text(), QStringLiteral("工作"));
        e.senderName->setText("张三");
        e.pop3Host->setText("pop");
        e.pop3Account->setText("zs");
        e.smtpHost->setText("smtp");
        // From here on one field is wrong at a time, and each CheckData() adds one message; the
        // list compared below depends on this order.
        e.smtpPort->clear();
        QVERIFY(!dialog.CheckData());
        e.smtpPort->setText("25");
        e.pop3Port->clear();
        QVERIFY(!dialog.CheckData());
        e.pop3Port->setText("110");
        e.name->setText("私人");
        QVERIFY(!dialog.CheckData());
        // The check for taken names must leave out the account being edited, or no account could
        // be saved under its own name.
        e.name->setText("工作"); // its own name
        QVERIFY(dialog.CheckData());
        dialog.reject();
    }
    QCOMPARE(m_dialogs->allTexts(),
             (QStringList{"请输入SMTP端口！", "请输入POP端口！", "该用户名已被占用，请检查！"}));
    m_dialogs->shown.clear();
    // An unknown key still gives a dialog object; the failure shows in Located() and in one
    // message.
    TMailConfigForm missing(*m_accounts, "no-such-account");
    QVERIFY(!missing.Located());
    QCOMPARE(m_dialogs->allTexts(), QStringList{"Mail_Config无法定位！"});
}

void TestMailWindows::proxyDialog()
{
    {
        // With no row stored, the dialog opens with the proxy off and its defaults filled in.
        TMailProxyConfigForm dialog(*m_accounts);
        QVERIFY(!dialog.useProxy->isChecked());
        QVERIFY(!dialog.host->isEnabled());
        QCOMPARE(dialog.version->currentText(), QStringLiteral("Socket5"));
        QCOMPARE(dialog.port->text(), QStringLiteral("1080"));
        dialog.useProxy->setChecked(true);
        QVERIFY(dialog.user->isEnabled());
        // SOCKS4 has no password login, so user and password are disabled while the host stays
        // editable.
        dialog.version->setCurrentText("Socket4");
        QVERIFY(dialog.host->isEnabled());
        QVERIFY(!dialog.user->isEnabled());
        QVERIFY(!dialog.password->isEnabled());
        // The host is still empty. This refusal is the only message expected, so the Confirm()
        // below must pass silently.
        QVERIFY(!dialog.CheckData());
        dialog.host->setText("127.0.0.1");
        dialog.Confirm();
    }
    QCOMPARE(m_dialogs->allTexts(), QStringList{"服务器不能为空！"});
    QCOMPARE(m_local->scalar("select Mail_ProxyConfig_Version from Mail_ProxyConfig").toString(),
             QStringLiteral("Socket4"));
    {
        // A second dialog shows that the setting was read back from the table. Switching the proxy
        // off deletes the row, so having no row means no proxy.
        TMailProxyConfigForm dialog(*m_accounts);
        QVERIFY(dialog.useProxy->isChecked());
        dialog.useProxy->setChecked(false);
        dialog.Confirm();
    }
    QCOMPARE(m_local->scalar("select count(*) from Mail_ProxyConfig").toInt(), 0);
}

void TestMailWindows::managerReceivesAndDeletes()
{
    FakePop3Server server("user", "pa'ss");
    QVERIFY(server.start());
    server.addMessage("r1", message("第一封"));
    server.addMessage("r2", message("第二封"));
    receivingAccount(server);
    TMailManagerForm window(m_local->client.get());
    QCOMPARE(window.accountTree()->topLevelItemCount(), 1);
    QTreeWidgetItem* account = window.accountTree()->topLevelItem(0);
    QCOMPARE(account->child(0)->text(0), QStringLiteral("收件箱(未读:0,总共:0)"));
    // One receive item is shown per account, labelled with its address; with one account the
    // second item stays hidden.
    QVERIFY(window.receiveItems()[0]->isVisible());
    QCOMPARE(window.receiveItems()[0]->text(), QStringLiteral("zs@example.com"));
    QVERIFY(!window.receiveItems()[1]->isVisible());

    window.accountTree()->setCurrentItem(account->child(0));
    // Must exist before the receive starts, or a quick finish could be missed.
    QSignalSpy finished(&window, &TMailManagerForm::receiveFinished);
    window.ReceiveSelectedAccount();
    // The call returns while the receive is still running, and the window stays disabled until it
    // has finished.
    QVERIFY(!window.isEnabled());
    QVERIFY(finished.wait(30000));
    QVERIFY(window.isEnabled());
    QVERIFY(m_dialogs->allTexts().isEmpty());
    QCOMPARE(account->child(0)->text(0), QStringLiteral("收件箱(未读:2,总共:2)"));
    QCOMPARE(window.mailList()->topLevelItemCount(), 2);
    QCOMPARE(window.mailList()->topLevelItem(0)->text(0), QStringLiteral("Sender "));
    // The account keeps no copy on the server, so both messages are gone from there once stored.
    QVERIFY(server.uids().isEmpty());

    window.mailList()->topLevelItem(0)->setSelected(true);
    QVERIFY(pageShows(window.preview(), "hello"));
    window.DeleteSelectedMails();
    window.ShowFolder();
    window.CountAllFolders();
    QCOMPARE(window.mailList()->topLevelItemCount(), 1);
    // The deleted mail was selected but not marked read, so it is counted as unread in the Trash.
    QCOMPARE(account->child(3)->text(0), QStringLiteral("垃圾箱(未读:1,总共:1)"));
}

void TestMailWindows::managerMarksReadAndEmptiesTrash()
{
    const QString id = m_local->addAccount("U1", "工作", "zs@example.com");
    // Type 4 is the Trash, the fourth folder under the account, hence child(3) below.
    for (const char* uid : {"a", "b"}) {
        m_local->exec("insert into Mail_ReceiveInfo (Mail_ReceiveInfo_ID, Mail_Config_ID, "
                      "Mail_ReceiveInfo_Type, Mail_ReceiveInfo_Content) values (?, ?, 4, 'x')",
                      {MailRules::receivedMailKey(id, uid), id});
    }
    for (const QString& name : TDM_ToolsForm::mailConfigDataSetNames())
        m_local->tools().dataSet(name)->close();
    TMailManagerForm window(m_local->client.get());
    QTreeWidgetItem* trash = window.accountTree()->topLevelItem(0)->child(3);
    window.accountTree()->setCurrentItem(trash);
    QCOMPARE(window.mailList()->topLevelItemCount(), 2);
    window.mailList()->topLevelItem(0)->setSelected(true);
    // Selecting a mail only starts the timer. Marking is then called directly, which avoids
    // waiting for it, and must stop it so that the mail is not marked a second time.
    QVERIFY(window.readTimer().isActive());
    window.MarkSelectedRead();
    QVERIFY(!window.readTimer().isActive());
    QCOMPARE(trash->text(0), QStringLiteral("垃圾箱(未读:1,总共:2)"));
    QVERIFY(!window.mailList()->topLevelItem(0)->font(0).bold());
    // The first question is answered no and the second yes: the first call must leave both mails,
    // the second must remove them. Both calls must ask.
    m_dialogs->answers = {false, true};
    window.EmptyTrash();
    QCOMPARE(window.mailList()->topLevelItemCount(), 2);
    window.EmptyTrash();
    QCOMPARE(window.mailList()->topLevelItemCount(), 0);
    QCOMPARE(m_local->scalar("select count(*) from Mail_ReceiveInfo").toInt(), 0);
    QCOMPARE(m_dialogs->allTexts().count("此操作不可恢复，确实要清空吗？"), 2);
}

void TestMailWindows::closingTheManagerDuringAReceive()
{
    FakePop3Server server("user", "pa'ss");
    QVERIFY(server.start());
    for (int i = 0; i < 6; ++i)
        server.addMessage(QString("c%1").arg(i), message("慢"));
    // Six messages at 300 ms each take about 1.8 s, long enough to close the window after the
    // first is stored and before the last.
    server.setRetrDelay(300);
    receivingAccount(server);
    // Notices of earlier receives are not this one's.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<NoticePopup*>(top))
            delete top;
    }
    // The window deletes itself when closed, so only guarded pointers can tell afterwards that it
    // and its thread are gone.
    QPointer<TMailManagerForm> window = new TMailManagerForm(m_local->client.get());
    window->accountTree()->setCurrentItem(window->accountTree()->topLevelItem(0)->child(0));
    window->ReceiveSelectedAccount();
    QPointer<ThreadMailReceive> thread = window->runningReceive();
    QVERIFY(thread);
    // One stored mail proves that the receive is under way when the window is closed.
    QTRY_VERIFY_WITH_TIMEOUT(m_local->tools().dataSet("pmx_Mail_ReceiveInfo")->recordCount() >= 1,
                             20000);

    // Closed while a message is on its way: the window ends the receive and the thread
    // with it; nothing of the receive reaches the window afterwards.
    window->close();
    QTRY_VERIFY(window.isNull());
    // Checked without waiting: the thread must not outlive the window.
    QVERIFY(thread.isNull());
    // Gives events still queued by the receive the time to do harm before the widgets are looked
    // at.
    QTest::qWait(200);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        QVERIFY(!(qobject_cast<TMailProgressForm*>(top) && top->isVisible()));
        QVERIFY(!qobject_cast<NoticePopup*>(top));
    }
    QVERIFY2(m_dialogs->allTexts().isEmpty(), qPrintable(m_dialogs->allTexts().join('|')));
    const int stored = m_local->scalar("select count(*) from Mail_ReceiveInfo").toInt();
    QVERIFY(stored >= 1 && stored < 6);
    // No message may be lost or kept twice: with 2 stored, 4 must still be on the server.
    QCOMPARE(server.uids().size(), 6 - stored);

    // The mail sets stay usable: a new window receives the rest.
    server.setRetrDelay(0);
    TMailManagerForm again(m_local->client.get());
    again.accountTree()->setCurrentItem(again.accountTree()->topLevelItem(0)->child(0));
    QSignalSpy finished(&again, &TMailManagerForm::receiveFinished);
    again.ReceiveSelectedAccount();
    QVERIFY(finished.wait(30000));
    QCOMPARE(m_local->scalar("select count(*) from Mail_ReceiveInfo").toInt(), 6);
    QVERIFY(server.uids().isEmpty());
}

void TestMailWindows::findDoesNothingHere()
{
    TMailManagerForm window(m_local->client.get());
    // Were the find dialog opened it would wait for an answer: this closes it then.
    bool opened = false;
    // A modal dialog would block inside Find(), but its own event loop would run this timer and so
    // release the test.
    QTimer::singleShot(0, &window, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    window.Find();
    // If nothing was opened, the timer fires here, while the captured flag still exists.
    QTest::qWait(50);
    QVERIFY(!opened);
    QVERIFY(!window.FindDialog->isVisible());
}

void TestMailWindows::viewerOpensInsideTheMainWindow()
{
    const QString id = m_local->addAccount("U1", "工作", "zs@example.com");
    const QString key = MailRules::receivedMailKey(id, "v");
    m_local->exec("insert into Mail_ReceiveInfo (Mail_ReceiveInfo_ID, Mail_Config_ID, "
                  "Mail_ReceiveInfo_Type, Mail_ReceiveInfo_Content) values (?, ?, 1, 'x')",
                  {key, id});
    for (const QString& name : TDM_ToolsForm::mailConfigDataSetNames())
        m_local->tools().dataSet(name)->close();
    // The main window's area for list windows.
    QWidget main;
    auto* area = new QMdiArea(&main);
    main.show();
    auto* window = new TMailManagerForm(m_local->client.get());
    TT_MDIForm::ShowInMainWindow(window);
    window->accountTree()->setCurrentItem(window->accountTree()->topLevelItem(0)->child(0));
    window->OpenViewer(key);
    // Searched for below the main window, so a viewer opened as a window of its own would not be
    // found.
    QPointer<TMailViewForm> viewer = main.findChild<TMailViewForm*>();
    QVERIFY(viewer);
    auto* frame = qobject_cast<QMdiSubWindow*>(viewer->parentWidget());
    QVERIFY(frame);
    QCOMPARE(frame->mdiArea(), area);
    // The manager's own frame and the viewer's.
    QCOMPARE(area->subWindowList().size(), 2);
    // It works on the mail window's data: it goes with it.
    delete window;
    // The viewer must be gone at once, while its frame may need the event loop to disappear, hence
    // the retry below.
    QVERIFY(viewer.isNull());
    QTRY_COMPARE(area->subWindowList().size(), 0);
}

void TestMailWindows::viewerSteps()
{
    const QString id = m_local->addAccount("U1", "工作", "zs@example.com");
    QStringList keys;
    for (const char* uid : {"v1", "v2"}) {
        keys << MailRules::receivedMailKey(id, uid);
        m_local->exec("insert into Mail_ReceiveInfo (Mail_ReceiveInfo_ID, Mail_Config_ID, "
                      "Mail_ReceiveInfo_Type, Mail_ReceiveInfo_Content) values (?, ?, 1, ?)",
                      {keys.last(), id, QByteArray("<html><body>mail ") + uid + "</body></html>"});
    }
    MailBox box(*m_local->client, m_local->tools());
    box.open();
    TMailViewForm viewer(*m_local->client, box, *m_accounts);
    viewer.MailIDs = keys;
    viewer.ShowMail(keys[0]);
    QVERIFY(pageShows(viewer.browser(), "mail v1"));
    // Already at the first mail: the index stays 0.
    viewer.Previous();
    QCOMPARE(viewer.CurrentIndex, 0);
    // Two steps in a list of two: the second has nowhere to go, so the index stays 1.
    viewer.Next();
    viewer.Next();
    QCOMPARE(viewer.CurrentIndex, 1);
    QVERIFY(pageShows(viewer.browser(), "mail v2"));
    // A key with no stored mail must blank the page, or the previous mail would still be on view
    // under index -1.
    viewer.ShowMail("not stored");
    QCOMPARE(viewer.CurrentIndex, -1);
    QVERIFY(
        pageText(viewer.browser(), [](const QString& seen) { return seen.trimmed().isEmpty(); }));
    // A list of one leaves no neighbour to show after the deletion, so the index must become -1.
    viewer.MailIDs = {keys[0]};
    viewer.ShowMail(keys[0]);
    viewer.Delete(); // to the Trash
    QCOMPARE(viewer.CurrentIndex, -1);
    QCOMPARE(m_local
                 ->scalar("select Mail_ReceiveInfo_Type from Mail_ReceiveInfo where "
                          "Mail_ReceiveInfo_ID = ?",
                          {keys[0]})
                 .toInt(),
             4);
    // The same mail again, now in the Trash: this time its row is removed, and of two rows only
    // the second mail's remains.
    viewer.MailIDs = {keys[0]};
    viewer.ShowMail(keys[0]);
    viewer.Delete(); // for good
    QCOMPARE(m_local->scalar("select count(*) from Mail_ReceiveInfo").toInt(), 1);
}

void TestMailWindows::serverMailboxView()
{
    FakePop3Server server("user", "pa'ss");
    QVERIFY(server.start());
    // Name and subject are encoded words (Base64 of UTF-8), so the list must decode them and cut
    // the date down to the day.
    server.addMessage(
        "s1", "From: =?UTF-8?B?5byg5LiJ?= <zs@example.com>\r\nSubject: =?UTF-8?B?5L2g5aW9?=\r\n"
              "Date: Mon, 14 Dec 2026 08:00:00 +0000\r\n\r\nx\r\n");
    server.addMessage("s2", message("two"));
    server.addMessage("s3", message("three"));
    Pop3Account account;
    account.host = "127.0.0.1";
    account.port = server.port();
    account.user = "user";
    account.password = "pa'ss";
    {
        TMailNetManagerForm view(account, "zs@example.com");
        QVERIFY(view.Start());
        QCOMPARE(view.list()->topLevelItemCount(), 3);
        QTreeWidgetItem* first = view.list()->topLevelItem(0);
        QCOMPARE(first->text(0), QStringLiteral("张三"));
        QCOMPARE(first->text(1), QStringLiteral("你好"));
        QCOMPARE(first->text(2), QStringLiteral("2026-12-14"));
        view.list()->topLevelItem(1)->setSelected(true);
        view.DeleteSelected();
        QCOMPARE(view.list()->topLevelItemCount(), 2);
        // Message numbers do not shift during a POP3 session. Once s2 has left the list, s3 is in
        // row 1 but is still number 3; a number worked out from the row would give 2, the message
        // already deleted.
        view.list()->topLevelItem(1)->setSelected(true); // s3, still message 3
        view.DeleteSelected();
        // DELE only marks a message; the server removes it when the session ends with QUIT, which
        // reject() brings about.
        QCOMPARE(server.uids().size(), 3); // only at QUIT
        view.reject();
    }
    QCOMPARE(server.uids(), QStringList{"s1"});
    {
        // A session without deletions must leave the mailbox as it was, and still end with a QUIT
        // of its own, the second one counted below.
        TMailNetManagerForm view(account, "zs@example.com");
        QVERIFY(view.Start());
        view.reject();
    }
    QCOMPARE(server.uids(), QStringList{"s1"});
    QCOMPARE(server.commandCount("QUIT"), 2);
    QVERIFY(m_dialogs->allTexts().isEmpty());
}

void TestMailWindows::serverMailboxQuitFailureIsShown()
{
    FakePop3Server server("user", "pa'ss");
    QVERIFY(server.start());
    server.addMessage("q1", message("one"));
    Pop3Account account;
    account.host = "127.0.0.1";
    account.port = server.port();
    account.user = "user";
    account.password = "pa'ss";
    // The server accepts the deletion mark but refuses the QUIT that would carry it out.
    server.setFailQuit(true);
    {
        TMailNetManagerForm view(account, "zs@example.com");
        QVERIFY(view.Start());
        view.list()->topLevelItem(0)->setSelected(true);
        view.DeleteSelected();
        view.reject();
    }
    // The deletion was not carried out, and the user is told so.
    QCOMPARE(server.uids(), QStringList{"q1"});
    QCOMPARE(m_dialogs->allTexts().size(), 1);
    // Only the fixed beginning is compared, as the error details follow it.
    QVERIFY2(m_dialogs->allTexts().first().startsWith(
                 QStringLiteral("退出时发生错误，错误信息如下：\n")),
             qPrintable(m_dialogs->allTexts().first()));
}

void TestMailWindows::storedPagesShowAsWritten_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("shown");
    // Text that would show only if the page were handled wrongly: the script's output, or misread
    // characters. For example, 尊敬 is E5 B0 8A E6 95 AC in UTF-8; taken in pairs as GBK, those
    // bytes read 灏婃暚.
    QTest::addColumn<QString>("absent");
    QTest::newRow("scripts do not run")
        << QByteArray("<html><body>安全<script>document.body.append('RAN')</script>"
                      "</body></html>")
        << "安全"
        << "RAN";
    // Stored as UTF-8, still declaring the charset it was sent in, as webmail writes it.
    QTest::newRow("the body's own charset declaration")
        << QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" "
                          "content=\"text/html; charset=gb2312\"><meta charset=gb2312>"
                          "</head><body><p>尊敬的客户：</p></body></html>")
               .toUtf8()
        << "尊敬的客户："
        << "灏婃暚";
}

void TestMailWindows::storedPagesShowAsWritten()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, shown);
    QFETCH(QString, absent);
    const QString id = m_local->addAccount("U1", "工作", "zs@example.com");
    const QString key = MailRules::receivedMailKey(id, "page");
    m_local->exec("insert into Mail_ReceiveInfo (Mail_ReceiveInfo_ID, Mail_Config_ID, "
                  "Mail_ReceiveInfo_Type, Mail_ReceiveInfo_Content) values (?, ?, 1, ?)",
                  {key, id, content});
    MailBox box(*m_local->client, m_local->tools());
    box.open();
    TMailViewForm viewer(*m_local->client, box, *m_accounts);
    viewer.MailIDs = {key};
    viewer.ShowMail(key);
    // Must come before the check for absence: it proves that the page has loaded.
    QVERIFY(pageShows(viewer.browser(), shown));
    // The check below passes at the first reading without the text, so a script that runs late
    // gets some time first.
    QTest::qWait(200);
    QVERIFY(
        pageText(viewer.browser(), [&](const QString& seen) { return !seen.contains(absent); }));
}

KESTREL_WEB_VIEW_TEST_MAIN(TestMailWindows)
#include "tst_MailWindows.moc"
