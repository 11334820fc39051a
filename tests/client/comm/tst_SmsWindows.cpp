// Sending SMS, the SMS account and its password on a local client against the fake SMS
// service: batches and their log, a refused batch, and a password that only the data side
// ever reads, stored under the local key.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "FakeSmsServer.h"
#include "RightsFixture.h"

#include <ChangeNodePassword.h>
#include <ClientConfig.h>
#include <CommWindows.h>
#include <DM_Tools.h>
#include <DM_User.h>
#include <DataSet.h>
#include <MailPasswordCipher.h>
#include <NodeManager.h>
#include <NoticePopup.h>
#include <SendNode.h>
#include <Set_Node_User.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlQuery>

using rightsfixture::count;
using rightsfixture::scalar;

namespace {

// Gives n different valid numbers counting up from 13900000000. The list is the same on each call,
// so the tests call it again and cut out the part they expect with mid().
QStringList mobiles(int n)
{
    QStringList numbers;
    for (int i = 0; i < n; ++i)
        numbers << QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
    return numbers;
}

} // namespace

// init() and cleanup() run around each test function, so each one starts with a new local client,
// its own database and a fake service without requests.
class TestSmsWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void batchesGoOutAndAreLogged();
    void refusedBatchLeavesOnlyTheUnsentNumbers();
    void unreachableServiceLeavesOnlyTheUnsentNumbers();
    void tooLongTextAsksFirst();
    void accountIsMadeThenEditedWithoutShowingItsPassword();
    void smsNameOfTheFaxAccountIsRefused();
    void passwordChange();
    void balanceAndSendRight();
    void toolsNoticeShowsItsText();

private:
    void addAccount();
    // The stored password opened under the local key; a value stored in clear reads as
    // "(clear) ..." so that a comparison with the password fails.
    QString storedPassword() const
    {
        // Picks the row by type, since addAccount also puts a fax account into the table.
        const QString stored = scalar(m_local->db(), "select Node_Password from Node_Users "
                                                     "where Node_Type = 'Node'")
                                   .toString();
        if (!MailPasswordCipher::isEncrypted(stored))
            return "(clear) " + stored;
        QString error;
        QString password;
        // On failure the error text takes the place of the password, so the comparison fails and
        // shows the cause.
        if (!MailPasswordCipher::fromLocalFile(MailPasswordCipher::localKeyPath(), &error)
                 .decrypt(stored, &password, &error))
            return error;
        return password;
    }
    std::unique_ptr<rightsfixture::LocalClient> m_local;
    std::unique_ptr<FakeSmsServer> m_sms;
};

void TestSmsWindows::init()
{
    m_local = std::make_unique<rightsfixture::LocalClient>();
    QVERIFY(m_local->ok());
    m_sms = std::make_unique<FakeSmsServer>();
    QVERIFY(m_sms->start());
    // The client finds the SMS service through this setting, so the fake has to be listening
    // before its address is written here.
    m_local->form->ClientSettings.setValue(ClientConnectionSettings::section(),
                                           TDM_ClientForm::smsAddressKey(),
                                           m_sms->baseUrl().toString());
}

void TestSmsWindows::cleanup()
{
    // The client goes before the service its settings point to.
    m_local.reset();
    m_sms.reset();
}

// Stores the SMS password in clear, which the data side accepts when it sends. The fax account
// beside it makes sure that the SMS code picks its account by type and not simply the first row.
void TestSmsWindows::addAccount()
{
    QSqlQuery q(m_local->db());
    QVERIFY(q.exec("insert into Node_Users (Node_User, Node_Password, Node_Code, Node_Type) "
                   "values ('acct', 'secret', 'E01', 'Node'), ('fax01', 'f', null, 'Fax')"));
}

void TestSmsWindows::batchesGoOutAndAreLogged()
{
    addAccount();
    DialogRecorder dialogs;
    TSendNodeForm dialog(m_local->form.get());
    dialog.SetNumbers(mobiles(250).join('\n'));
    dialog.contentMemo()->setPlainText("会议改到明天");
    dialog.show();
    dialog.Confirm();
    QVERIFY2(!dialog.isVisible(), qPrintable(dialogs.allTexts().join('\n')));
    // A single message for the whole sending, not one for each batch.
    QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{"发送成功！"});
    QCOMPARE(m_sms->requests.size(), 3);
    for (const FakeSmsServer::Request& request : m_sms->requests) {
        // The account as the data side holds it, the password included.
        QCOMPARE(request.field("ECODE"), QStringLiteral("E01"));
        QCOMPARE(request.field("USERNAME"), QStringLiteral("acct"));
        QCOMPARE(request.field("PASSWORD"), QStringLiteral("secret"));
        // The text goes out with the CR LF that SmsRules::messageText puts after each line.
        QCOMPARE(request.field("CONTENT"), QStringLiteral("会议改到明天\r\n"));
    }
    // The last batch holds the numbers from index 200 on, in the order they were entered and
    // joined by commas.
    QCOMPARE(m_sms->requests[2].field("MOBILE"), mobiles(250).mid(200).join(','));
    QSqlQuery rows(m_local->db());
    QVERIFY(rows.exec("select Node_Count, Node_Type, Node_UserName, Node_Date from Node_Info "
                      "order by Node_Count desc"));
    QList<int> counts;
    while (rows.next()) {
        counts << rows.value(0).toInt();
        QCOMPARE(rows.value(1).toString(), QStringLiteral("Node"));
        QCOMPARE(rows.value(2).toString(), QStringLiteral("系统管理员"));
        // The date is kept as text in SQLite, so its form is checked by parsing it; any other form
        // gives an invalid date.
        QVERIFY(QDateTime::fromString(rows.value(3).toString(), "yyyy-MM-dd HH:mm:ss").isValid());
    }
    // The query sorts by size, so this checks the batch sizes and not the order in which they were
    // logged.
    QCOMPARE(counts, (QList<int>{100, 100, 50}));
}

void TestSmsWindows::refusedBatchLeavesOnlyTheUnsentNumbers()
{
    addAccount();
    // The replies are used up one per request: the first batch is accepted, and the second is
    // refused with the code that the client reports as too little balance. The third batch is then
    // not tried.
    m_sms->replies = {"1", "-13"};
    DialogRecorder dialogs;
    TSendNodeForm dialog(m_local->form.get());
    // "12345" is no mobile number. It is filtered out before the batches are cut, so it counts
    // neither as sent nor as unsent.
    dialog.SetNumbers((QStringList{"12345"} + mobiles(250)).join('\n'));
    dialog.contentMemo()->setPlainText("通知");
    dialog.show();
    dialog.Confirm();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialogs.texts(DialogKind::Warning), QStringList{"余额不足!"});
    QCOMPARE(dialogs.texts(DialogKind::Information),
             QStringList{"已发送100个号码，未发送的150个号码留在列表中。"});
    QCOMPARE(count(m_local->db(), "select count(*) from Node_Info"), 1);
    // Only accepted numbers leave the box; the refused batch of 100 and the untried one of 50
    // stay, 150 in all.
    QCOMPARE(dialog.numberMemo()->toPlainText(), mobiles(250).mid(100).join('\n'));

    // Sending again sends only what is left.
    m_sms->requests.clear();
    m_sms->replies.clear();
    dialog.Confirm();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(m_sms->requests.size(), 2);
    QCOMPARE(m_sms->requests[0].field("MOBILE"), mobiles(250).mid(100, 100).join(','));
    // 100 from the first try and 150 from the second: each number was logged once.
    QCOMPARE(count(m_local->db(), "select sum(Node_Count) from Node_Info"), 250);
}

void TestSmsWindows::unreachableServiceLeavesOnlyTheUnsentNumbers()
{
    addAccount();
    // The fake answers one request and is gone for the next, so the failure comes from the
    // connection and not from a reply code.
    m_sms->goneAfter = 1;
    DialogRecorder dialogs;
    TSendNodeForm dialog(m_local->form.get());
    dialog.SetNumbers(mobiles(250).join('\n'));
    dialog.contentMemo()->setPlainText("通知");
    dialog.show();
    dialog.Confirm();
    // The first batch went and was logged; pressing "发 送" again must not repeat it.
    QVERIFY(dialog.isVisible());
    QCOMPARE(count(m_local->db(), "select sum(Node_Count) from Node_Info"), 100);
    QCOMPARE(dialog.numberMemo()->toPlainText(), mobiles(250).mid(100).join('\n'));
    const QStringList errors = dialogs.texts(DialogKind::Error);
    QCOMPARE(errors.size(), 1);
    // Only the end is compared, as the part before it describes the connection failure and can
    // vary with the system.
    QVERIFY2(errors[0].endsWith("\n已发送100个号码，未发送的150个号码留在列表中。"),
             qPrintable(errors[0]));
    // Here the count of unsent numbers is part of the error message. A refused batch shows it in a
    // separate message after the warning.
    QCOMPARE(dialogs.allTexts().size(), 1);
}

void TestSmsWindows::tooLongTextAsksFirst()
{
    addAccount();
    DialogRecorder dialogs;
    // Answers the length question with no.
    dialogs.answers = {false};
    TSendNodeForm dialog(m_local->form.get());
    dialog.SetNumbers("13800138000\n1380013800");
    dialog.contentMemo()->setPlainText(QString(127, QChar(u'好')));
    dialog.show();
    dialog.Confirm();
    // 127 characters and the line's CR LF.
    QCOMPARE(dialogs.texts(DialogKind::Question),
             QStringList{"短信内容共有129个字,分为2条发送,您确定发送吗？"});
    QVERIFY(dialog.isVisible());
    QVERIFY(m_sms->requests.isEmpty());
    // Declining leaves the box as it was: even the second number, which is one digit short, has
    // not been filtered out.
    QCOMPARE(dialog.numberMemo()->toPlainText(), QStringLiteral("13800138000\n1380013800"));

    dialog.SetNumbers("1380013800\nabcdefghijk");
    // One character and CR LF make three, far below the limit of 128, so this time no question
    // comes up.
    dialog.contentMemo()->setPlainText("短");
    dialog.Confirm();
    QCOMPARE(dialogs.texts(DialogKind::Error), QStringList{"没有找到合法的手机号码！"});
    // The filtered list is written back to the box even when nothing valid is left in it, so both
    // entries are gone.
    QCOMPARE(dialog.numberMemo()->toPlainText(), QString());
    QVERIFY(m_sms->requests.isEmpty());
}

void TestSmsWindows::accountIsMadeThenEditedWithoutShowingItsPassword()
{
    DialogRecorder dialogs;
    {
        TSet_Node_UserForm dialog(m_local->form.get(), ServiceAccounts::Kind::Sms);
        dialog.show();
        dialog.userEdit()->setText("acct");
        dialog.codeEdit()->setText("E01");
        dialog.Confirm();
        // A new account needs a password. The dialog stays open with what was typed, so the same
        // one can be confirmed again below.
        QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{"用户密码不能为空"});
        dialog.passwordEdit()->setText("first");
        dialog.Confirm();
        QVERIFY2(!dialog.isVisible(), qPrintable(dialogs.allTexts().join('\n')));
    }
    QCOMPARE(count(m_local->db(), "select count(*) from Node_Users"), 1);
    QCOMPARE(storedPassword(), QStringLiteral("first"));
    {
        TSet_Node_UserForm dialog(m_local->form.get(), ServiceAccounts::Kind::Sms);
        dialog.show();
        QCOMPARE(dialog.userEdit()->text(), QStringLiteral("acct"));
        // The box starts empty although a password is stored; the user cannot read it here, nor
        // tell from the box that there is one.
        QVERIFY(dialog.passwordEdit()->text().isEmpty());
        dialog.codeEdit()->setText("E02");
        dialog.Confirm(); // an empty box keeps the password
        QVERIFY(!dialog.isVisible());
    }
    QCOMPARE(storedPassword(), QStringLiteral("first"));
    QCOMPARE(scalar(m_local->db(), "select Node_Code from Node_Users").toString(),
             QStringLiteral("E02"));
    {
        TSet_Node_UserForm dialog(m_local->form.get(), ServiceAccounts::Kind::Sms);
        dialog.show();
        dialog.passwordEdit()->setText("second");
        dialog.Confirm();
    }
    // Each later save changed the existing row. A second row would mean that the dialog had
    // inserted the account again.
    QCOMPARE(count(m_local->db(), "select count(*) from Node_Users"), 1);
    QCOMPARE(storedPassword(), QStringLiteral("second"));
    m_sms->replies = {"57"};
    TNodeManagerForm window(m_local->form.get());
    window.BalanceClick();
    // Closes the circle: the password was typed in the dialog, stored enciphered, and opened again
    // for the service.
    QCOMPARE(m_sms->requests.last().field("PASSWORD"), QStringLiteral("second"));
}

void TestSmsWindows::smsNameOfTheFaxAccountIsRefused()
{
    QSqlQuery q(m_local->db());
    QVERIFY(q.exec("insert into Node_Users (Node_User, Node_Password, Node_Type) values "
                   "('fax01', 'f', 'Fax')"));
    DialogRecorder dialogs;
    TSet_Node_UserForm dialog(m_local->form.get(), ServiceAccounts::Kind::Sms);
    dialog.show();
    // Account names are shared by both kinds, so a name held by the fax account is refused for the
    // SMS account as well.
    dialog.userEdit()->setText("fax01");
    dialog.passwordEdit()->setText("p");
    dialog.codeEdit()->setText("E01");
    dialog.Confirm();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialogs.texts(DialogKind::Information),
             QStringList{"帐号“fax01”已经被其他帐户使用，请使用其他帐号！"});
    // The clash is told in a plain message that names the account, not as a database error.
    QVERIFY(dialogs.texts(DialogKind::Error).isEmpty());
    QCOMPARE(count(m_local->db(), "select count(*) from Node_Users"), 1);
}

void TestSmsWindows::passwordChange()
{
    addAccount();
    DialogRecorder dialogs;
    {
        TChangeNodePasswordForm dialog(m_local->form.get());
        dialog.show();
        dialog.oldEdit()->setText("secret");
        dialog.newEdit()->setText("new1");
        dialog.confirmEdit()->setText("new2");
        dialog.Confirm();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialogs.texts(DialogKind::Information),
                 QStringList{"两次输入密码不相同,请重新输入"});
        // Two different entries are caught in the dialog, before anything is sent to the service.
        QVERIFY(m_sms->requests.isEmpty());
        // The service refuses this change. The password in the database must then stay, or it
        // would no longer match the one the service knows.
        m_sms->replies = {"-5"};
        dialog.confirmEdit()->setText("new1");
        dialog.Confirm();
        QVERIFY(!dialog.isVisible()); // closes whatever the service said
        QVERIFY(!dialog.Changed);
    }
    // The row still holds clear text, so a refused change does not even store the old password
    // anew in enciphered form.
    QCOMPARE(storedPassword(), QStringLiteral("(clear) secret")); // as stored before
    {
        TChangeNodePasswordForm dialog(m_local->form.get());
        dialog.show();
        dialog.oldEdit()->setText("secret");
        dialog.newEdit()->setText("new1");
        dialog.confirmEdit()->setText("new1");
        dialog.Confirm();
        // No reply is queued for this second try, so the fake accepts it, and only now is the
        // change reported.
        QVERIFY(dialog.Changed);
    }
    // The reference points into the fake's list, so it is used before BalanceClick below adds
    // another request.
    const FakeSmsServer::Request& request = m_sms->requests.last();
    QVERIFY(request.path.endsWith("Updatepassword.asp"));
    QCOMPARE(request.field("PASSWORD"), QStringLiteral("secret"));
    QCOMPARE(request.field("NEWPASSWORD"), QStringLiteral("new1"));
    QCOMPARE(storedPassword(), QStringLiteral("new1"));
    // The relay opens what it stored.
    m_sms->replies = {"57"};
    TNodeManagerForm window(m_local->form.get());
    window.BalanceClick();
    QCOMPARE(m_sms->requests.last().field("PASSWORD"), QStringLiteral("new1"));
}

void TestSmsWindows::balanceAndSendRight()
{
    addAccount();
    m_sms->replies = {"57"};
    DialogRecorder dialogs;
    {
        TNodeManagerForm window(m_local->form.get());
        QVERIFY(window.sendAction()->isVisible());
        window.BalanceClick();
        QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{"您的帐号还剩57条短信！"});
        // The balance request carries the password from the database; the window itself has no box
        // for it.
        QCOMPARE(m_sms->requests.last().field("PASSWORD"), QStringLiteral("secret"));
    }
    // Without the send right the window offers no sending.
    QSqlQuery q(m_local->db());
    QVERIFY(q.exec("delete from Right_Group where Right_Class_ID in (select Right_Class_ID "
                   "from Right_Class where Right_Class_Name = 'rotNodeSend')"));
    // The client holds the rights in this data set. Without closing it the next window would still
    // go by the rows read before the deletion.
    m_local->form->baseData()->dataSet("pmx_Right_GroupEx")->close(); // read again
    TNodeManagerForm window(m_local->form.get());
    QVERIFY(!window.sendAction()->isVisible());
}

void TestSmsWindows::toolsNoticeShowsItsText()
{
    RegisterCommWindows();
    auto* tools = m_local->form->findAreaModule<TDM_ToolsForm>("DM_ToolsForm");
    QVERIFY(tools);
    tools->NoticeText = QStringLiteral("收到3封新邮件");
    tools->ShowNotice();
    // Turns null when the popup is deleted, which is how the wait at the end sees that it has gone
    // by itself.
    QPointer<NoticePopup> shown;
    // ShowNotice hands back no pointer, so the popup is looked up among the application's
    // top-level widgets.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* popup = qobject_cast<NoticePopup*>(widget))
            shown = popup;
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(shown->text(), QStringLiteral("收到3封新邮件"));
    // It goes by itself after its time.
    QTRY_VERIFY_WITH_TIMEOUT(shown.isNull(), NoticePopup::kFadeMs + NoticePopup::kShownMs + 2000);
}

KESTREL_CLIENT_TEST_MAIN(TestSmsWindows)
#include "tst_SmsWindows.moc"
