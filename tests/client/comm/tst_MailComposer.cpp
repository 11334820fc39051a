// The composer window on SQLite: how it opens, its editable page and its commands, and
// what it stores.
#include "CommWindows.h"
#include "MailComposeRules.h"
#include "MailEditCommands.h"
#include "MailEditor.h"
#include "MailFixture.h"
#include "MailManager.h"
#include "MailMusic.h"
#include "MailPasswordCipher.h"
#include "MailSend.h"
#include "MailTable.h"
#include "WebViewTestMain.h"

#include <AreaOpeners.h>
#include <DM_Tools.h>
#include <DataSet.h>
#include <DialogRecorder.h>
#include <WindowRegistry.h>

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTcpServer>
#include <QtTest>

#include <memory>

// Each test gets its own database, account and cipher from init(), opens the composer through
// open() and, where it touches the page, waits with loaded(). Messages the window shows are
// collected in m_dialogs, so tests can check their texts or that there were none.
class TestMailComposer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensByRecipients_data();
    void opensByRecipients();
    void offersTenAccountsAndOpensOnce();
    void commandsChangeThePage();
    void tableAndMusicDialogs();
    void storesPicturesAndAttachmentsOnce();
    void answerRunsNoScriptAndLeavesTheMail();
    void saveRefusals_data();
    void saveRefusals();
    void openerOfOtherAreasOpensIt();
    void sendWithoutServerKeepsOneOutboxMail();
    void opensInsideTheMainWindowAndTellsWhenNoAccountSends();

private:
    TMailSendForm* open(int mode, const QString& idOrAccount, const QString& recipients = {});
    // The page loads asynchronously, so its source must not be read or changed before this returns
    // true.
    bool loaded(TMailSendForm* composer);
    QString write(const QString& name, const QByteArray& bytes) const;
    int count(const QString& sql, const QVariantList& values = {}) const
    {
        // A missing row or null value converts to 0, so this cannot tell an empty result from a
        // zero.
        return m_local->scalar(sql, values).toInt();
    }

    std::unique_ptr<mailfixture::LocalClient> m_local;
    std::unique_ptr<MailPasswordCipher> m_cipher;
    std::unique_ptr<DialogRecorder> m_dialogs;
    QString m_accountId;
};

void TestMailComposer::init()
{
    m_dialogs = std::make_unique<DialogRecorder>();
    m_local = std::make_unique<mailfixture::LocalClient>();
    QVERIFY(m_local->start("U1"));
    m_cipher = std::make_unique<MailPasswordCipher>(MailPasswordCipher::newKey());
    // The hook is static and holds this object, so cleanup() has to clear it. It returns a
    // reference, which is why m_cipher must outlive its use.
    TMailManagerForm::Cipher = [this]() -> const MailPasswordCipher& { return *m_cipher; };
    m_accountId = m_local->addAccount("U1", "工作", "zs@example.com");
}

void TestMailComposer::cleanup()
{
    // The composer goes first because it works on the client inside m_local. Deleting a null
    // pointer does nothing, so tests that left no composer open are fine too.
    delete TMailSendForm::current();
    TMailManagerForm::Cipher = {};
    m_local.reset();
    m_dialogs.reset();
}

// The meaning of idOrAccount depends on the mode: with 0 the tests pass an account key, with 2 the
// key of the mail being answered. The window is a single instance, so a second call returns the
// one already open.
TMailSendForm* TestMailComposer::open(int mode, const QString& idOrAccount,
                                      const QString& recipients)
{
    return TMailSendForm::ShowMailSend(*m_local->client, nullptr, mode, "zs@example.com",
                                       idOrAccount, recipients);
}

bool TestMailComposer::loaded(TMailSendForm* composer)
{
    // qWaitFor() keeps the event loop running, which the page needs in order to load, and gives up
    // after 20 seconds.
    return QTest::qWaitFor([composer] { return composer->editor()->isLoaded(); }, 20000);
}

QString TestMailComposer::write(const QString& name, const QByteArray& bytes) const
{
    const QString path = m_local->folder() + "/" + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    // The path is returned even if the file could not be opened, so a failure shows up later,
    // where the file is read.
    return path;
}

void TestMailComposer::opensByRecipients_data()
{
    QTest::addColumn<QString>("recipients");
    QTest::addColumn<bool>("mass");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("list");
    QTest::newRow("none") << "" << false << ""
                          << "";
    QTest::newRow("one") << "a@example.com" << false << "a@example.com"
                         << "";
    QTest::newRow("two") << "a@example.com,b@example.com" << true << ""
                         << "a@example.com\nb@example.com";
}

// Checks the state right after opening. In mass mode the addresses stand one per line in the list,
// and the single recipient field is empty and disabled.
void TestMailComposer::opensByRecipients()
{
    QFETCH(QString, recipients);
    TMailSendForm* composer = open(0, m_accountId, recipients);
    QTEST(composer->massMode(), "mass");
    QTEST(composer->toEdit()->text(), "line");
    QTEST(composer->massList()->toPlainText(), "list");
    QCOMPARE(composer->toEdit()->isEnabled(), !composer->massMode());
    QCOMPARE(composer->windowTitle(), QStringLiteral("写邮件 - zs@example.com"));
    QCOMPARE(composer->MailConfigID, m_accountId);
    QVERIFY(composer->IsNewMail);
    // The fields above are ready at once; from here on the page itself is needed.
    QVERIFY(loaded(composer));
    // No signature: the greeting, with the account's address and the date.
    const QString page = composer->editor()->source();
    QVERIFY2(page.contains("，您好！") && page.contains("zs@example.com"), qPrintable(page));
}

void TestMailComposer::offersTenAccountsAndOpensOnce()
{
    // These ten and the account from init() make eleven, one more than the test's name lets the
    // menu offer.
    for (int i = 1; i <= 10; ++i)
        m_local->addAccount("U1", QStringLiteral("帐户%1").arg(i),
                            QStringLiteral("a%1@example.com").arg(i));
    TMailSendForm* composer = open(0, m_accountId, "x@example.com");
    int visible = 0;
    // Counts visible entries rather than actions, as the menu may hold hidden ones.
    for (QAction* action : composer->accountMenu()->actions())
        visible += action->isVisible() ? 1 : 0;
    QCOMPARE(visible, TMailSendForm::kAccountEntries);
    // Choosing by address has to move both the sender field and MailConfigID; if just one changed,
    // the mail would be stored under the wrong account.
    composer->ChooseAccount("a3@example.com");
    QCOMPARE(composer->fromEdit()->text(), QStringLiteral("a3@example.com"));
    QVERIFY(composer->MailConfigID != m_accountId);
    // A second opening brings the open composer forward and drops its arguments.
    QCOMPARE(open(0, m_accountId, "a@example.com,b@example.com"), composer);
    QCOMPARE(composer->toEdit()->text(), QStringLiteral("x@example.com"));
    QVERIFY(!composer->massMode());
}

void TestMailComposer::commandsChangeThePage()
{
    TMailSendForm* composer = open(0, m_accountId, "c@example.com");
    QVERIFY(loaded(composer));
    MailEditor* editor = composer->editor();
    // Bold works on the selection, so the whole page is selected first.
    editor->execCommand("selectAll");
    editor->execCommand("bold");
    // Inserted twice on purpose: the second sound replaces the first, which leaves one bgsound
    // element with the values of b.mid.
    composer->InsertBackgroundSound("/tmp/a.mid", "2");
    composer->InsertBackgroundSound("/tmp/b.mid", "-1");
    editor->run(MailEditCommands::bodyAttribute("bgColor", "FF8000"));
    const QString page = editor->source();
    QVERIFY2(page.contains("<b>", Qt::CaseInsensitive), qPrintable(page));
    QCOMPARE(page.count("<bgsound", Qt::CaseInsensitive), 1);
    QVERIFY(page.contains("src=\"/tmp/b.mid\" loop=\"-1\""));
    // The tag is in capitals although the browser writes the attribute name in small letters: the
    // tag is put together for the page, not copied from the browser's own output.
    QVERIFY(page.contains("<BODY bgcolor=\"FF8000\">"));
    // The head as written (its DOCTYPE and META lines) and the DIV lines stay.
    const QString head = MailComposeRules::headTemplate();
    QVERIFY(page.startsWith(head.left(head.indexOf("<BODY"))));
    QVERIFY(page.contains("，您好！"));
    // Eleven is the number of lines in the greeting used without a signature, one DIV each. A
    // different count would mean the edit merged or dropped lines.
    QCOMPARE(page.count("<div>", Qt::CaseInsensitive), 11);
    QVERIFY(page.endsWith("</BODY></HTML>"));
}

void TestMailComposer::tableAndMusicDialogs()
{
    TMailSendForm* composer = open(0, m_accountId, "c@example.com");
    QVERIFY(loaded(composer));
    TMailTableForm table;
    table.rowsEdit()->setText("x");
    // A row count that is not a number is refused with one message, and the form can then be
    // corrected and confirmed again.
    QVERIFY(!table.Confirm());
    QCOMPARE(m_dialogs->allTexts().size(), 1);
    table.rowsEdit()->setText("2");
    table.columnsEdit()->setText("3");
    QVERIFY(table.Confirm());
    composer->InsertTable(table.TableHtml());
    const QString page = composer->editor()->source();
    // Two rows of three columns give 2 tr and 2 * 3 = 6 td elements.
    QCOMPARE(page.count("<tr>", Qt::CaseInsensitive), 2);
    QCOMPARE(page.count("<td nowrap", Qt::CaseInsensitive), 6);
    // The table text has cellSpacing=1 without quotes. The quotes here come from the browser,
    // which parsed the HTML and wrote it out again.
    QVERIFY(page.contains("cellspacing=\"1\"", Qt::CaseInsensitive));

    TMailMusicForm music;
    music.fileEdit()->setText(m_local->folder() + "/none.mid");
    QVERIFY(!music.Confirm());
    QCOMPARE(m_dialogs->allTexts().last(), QStringLiteral("所选文件不存在，请重新检查！"));
    // Four bytes are enough to be accepted, so Confirm() does not ask for a complete piece of
    // music.
    music.fileEdit()->setText(write("a.mid", "MThd"));
    music.endlessButton()->setChecked(true);
    QVERIFY(music.Confirm());
    // Endless play is expressed as a loop count of -1, the same value InsertBackgroundSound()
    // takes.
    QCOMPARE(music.LoopCount, QStringLiteral("-1"));
}

void TestMailComposer::storesPicturesAndAttachmentsOnce()
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The name is not ASCII, so it also has to survive the way through a file URL, the page and
    // the database.
    const QString picturePath = m_local->folder() + "/红.png";
    QVERIFY(picture.save(picturePath));
    const QString attachment = write("报价.txt", "price list");
    TMailSendForm* composer = open(0, m_accountId, "c@example.com");
    QVERIFY(loaded(composer));
    composer->subjectEdit()->setText("报价");
    composer->editor()->execCommand("insertImage", QUrl::fromLocalFile(picturePath).toString());
    composer->AddAttachment(attachment);
    // Taken before saving, to show that a new mail is stored under the key it had when opened.
    const QString mailId = composer->MailID;
    composer->Save();
    QVERIFY2(m_dialogs->allTexts().isEmpty(), qPrintable(m_dialogs->allTexts().join('\n')));
    QVERIFY(!composer->IsNewMail);
    QCOMPARE(composer->MailID, mailId);
    const QString content =
        QString::fromUtf8(m_local
                              ->scalar("select Mail_ReceiveInfo_Content from Mail_ReceiveInfo "
                                       "where Mail_ReceiveInfo_ID = ?",
                                       {mailId})
                              .toByteArray());
    // The page was given a full path, but the stored content names the picture by its bare file
    // name, so it does not depend on the folder it came from.
    QVERIFY2(content.contains("src=\"红.png\""), qPrintable(content));
    // Reopened by the save: the stored attachment is listed, the picture read from the
    // mail's own folder; a second save leaves one mail with one set.
    QVERIFY(loaded(composer));
    QCOMPARE(composer->attachmentList()->count(), 1);
    // With both originals gone, the second save has to take its bytes from what the first one
    // stored. This must come after the reload, while the composer no longer refers to these files.
    QFile::remove(attachment);
    QFile::remove(picturePath);
    composer->Save();
    QVERIFY2(m_dialogs->allTexts().isEmpty(), qPrintable(m_dialogs->allTexts().join('\n')));
    QCOMPARE(count("select count(*) from Mail_ReceiveInfo"), 1);
    // Type 1 rows are pictures shown in the page, type 2 rows are attached files.
    QCOMPARE(count("select count(*) from Mail_AttachmentInfo where Mail_AttachmentInfo_Type = 1"),
             1);
    QCOMPARE(m_local
                 ->scalar("select Mail_AttachmentInfo_Content from Mail_AttachmentInfo "
                          "where Mail_AttachmentInfo_Type = 2")
                 .toByteArray(),
             QByteArray("price list"));
    QCOMPARE(count("select Mail_ReceiveInfo_Type from Mail_ReceiveInfo"), 2);
}

void TestMailComposer::answerRunsNoScriptAndLeavesTheMail()
{
    // If the script ran, it would add RAN to the visible text. The trailing CRLF is there so that
    // the byte comparison at the end notices even a changed line end.
    const QByteArray stored = "<html><body>原文<script>document.body.append('RAN')</script>"
                              "</body></html>\r\n";
    m_local->exec("insert into Mail_ReceiveInfo (Mail_ReceiveInfo_ID, Mail_Config_ID, "
                  "Mail_ReceiveInfo_Type, Mail_ReceiveInfo_Form, Mail_ReceiveInfo_Subject, "
                  "Mail_ReceiveInfo_Date, Mail_ReceiveInfo_Content) values (?, ?, 1, ?, ?, ?, ?)",
                  {"m1", m_accountId, "李四 <lisi@example.com>", "询价", "2026-12-01", stored});
    TMailSendForm* composer = open(2, "m1");
    // Just the mail key was passed, so the account was taken from the stored row.
    QCOMPARE(composer->MailConfigID, m_accountId);
    QVERIFY(loaded(composer));
    QCOMPARE(composer->toEdit()->text(), QStringLiteral("lisi@example.com"));
    QCOMPARE(composer->subjectEdit()->text(), QStringLiteral("Re:询价"));
    // An answer is a mail of its own. With the key m1 kept, saving would overwrite the received
    // mail.
    QVERIFY(composer->IsNewMail && composer->MailID != "m1");
    // Leaves time for a script to act; checking at once could pass merely because it had not run
    // yet.
    QTest::qWait(200);
    const QString text = composer->editor()->plainText();
    // The original text has to be there, otherwise the missing RAN would prove nothing.
    QVERIFY2(text.contains("lisi，你好！") && text.contains("原文"), qPrintable(text));
    QVERIFY(!text.contains("RAN"));
    QVERIFY(composer->SaveMail(2));
    // One row for the received mail and one for the answer.
    QCOMPARE(count("select count(*) from Mail_ReceiveInfo"), 2);
    QCOMPARE(m_local
                 ->scalar("select Mail_ReceiveInfo_Content from Mail_ReceiveInfo "
                          "where Mail_ReceiveInfo_ID = 'm1'")
                 .toByteArray(),
             stored);
}

void TestMailComposer::saveRefusals_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("message");
    QTest::newRow("no recipient") << ""
                                  << "主题"
                                  << "请先输入收件人地址！";
    QTest::newRow("no subject") << "c@example.com"
                                << ""
                                << "请先输入主题！";
}

void TestMailComposer::saveRefusals()
{
    QFETCH(QString, to);
    QFETCH(QString, subject);
    TMailSendForm* composer = open(0, m_accountId, to);
    QVERIFY(loaded(composer));
    composer->subjectEdit()->setText(subject);
    composer->Save();
    // value(0) gives an empty string if no message was shown, so the test fails on the comparison
    // instead of reading past the end.
    QTEST(m_dialogs->allTexts().value(0), "message");
    QCOMPARE(count("select count(*) from Mail_ReceiveInfo"), 0);
}

void TestMailComposer::openerOfOtherAreasOpensIt()
{
    RegisterCommWindows();
    // The steps are run by hand as the program does at start; they fill in AreaOpeners::sendMail,
    // through which other areas reach the composer without including its header.
    for (const WindowRegistry::StartupStep& step : WindowRegistry::startupSteps())
        step(*m_local->client);
    QVERIFY(AreaOpeners::sendMail);
    // As the customer window calls it: the chosen addresses joined by ",".
    AreaOpeners::sendMail(0, "zs@example.com", m_accountId, "a@example.com,b@example.com");
    TMailSendForm* composer = TMailSendForm::current();
    QVERIFY(composer);
    QVERIFY(composer->massMode());
    QCOMPARE(composer->MailConfigID, m_accountId);
    // Registry and opener are global and would outlast this test's client, so both are emptied for
    // the tests that follow.
    WindowRegistry::clear();
    AreaOpeners::sendMail = {};
}

void TestMailComposer::sendWithoutServerKeepsOneOutboxMail()
{
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Once the server is closed again nothing listens
    // there, so connecting fails quickly. The number has to be read before close().
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    m_local->exec("update Mail_SendConfig set Mail_SendConfig_Host = '127.0.0.1', "
                  "Mail_SendConfig_Port = ?",
                  {closed.serverPort()});
    closed.close();
    TMailSendForm* composer = open(0, m_accountId, "c@example.com");
    QVERIFY(loaded(composer));
    composer->subjectEdit()->setText("通知");
    composer->Send();
    // The message is there as soon as Send() returns, so a failed connection is reported before
    // the call ends.
    QCOMPARE(m_dialogs->allTexts(), QStringList{"连接SMTP服务器失败!"});
    // The mail was stored before the attempt to send, so nothing written is lost when the server
    // cannot be reached.
    QVERIFY(!composer->IsNewMail);
    // Sent again: the stored mail is stored over, not a second time.
    composer->Send();
    QCOMPARE(m_dialogs->allTexts().size(), 2);
    QCOMPARE(m_dialogs->allTexts().last(), QStringLiteral("连接SMTP服务器失败!"));
    QCOMPARE(count("select count(*) from Mail_ReceiveInfo where Mail_ReceiveInfo_Type = 2"), 1);
}

void TestMailComposer::opensInsideTheMainWindowAndTellsWhenNoAccountSends()
{
    m_local->exec("delete from Mail_SendConfig");
    // Closing the data sets drops the rows they hold in memory; the account just deleted would
    // otherwise still be found.
    for (const QString& name : TDM_ToolsForm::mailConfigDataSetNames())
        m_local->tools().dataSet(name)->close();
    // A local widget, so composer and frame are destroyed with it when the test ends. cleanup()
    // then relies on current() no longer returning that composer.
    QWidget main;
    auto* area = new QMdiArea(&main);
    main.show();
    TMailSendForm* composer = open(0, m_accountId, "c@example.com");
    QVERIFY(composer);
    // The area was not handed over in open(); the composer found it and was wrapped in a
    // subwindow.
    auto* frame = qobject_cast<QMdiSubWindow*>(composer->parentWidget());
    QVERIFY(frame);
    QCOMPARE(frame->mdiArea(), area);
    // Opened again: the one composer comes to the front.
    QCOMPARE(open(0, m_accountId, "d@example.com"), composer);
    QCOMPARE(area->subWindowList().size(), 1);
    composer->subjectEdit()->setText("通知");
    composer->Send();
    QCOMPARE(m_dialogs->allTexts(),
             QStringList{"没有发现有任何的邮件帐户，邮件现在无法发送。请先新增邮件帐户！"});
}

KESTREL_WEB_VIEW_TEST_MAIN(TestMailComposer)
#include "tst_MailComposer.moc"
