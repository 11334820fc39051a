// The mail window with received mails, the new-account wizard, the viewer and the composer
// (with a picture and a table) as PNG files (run under Xvfb); not a test.
#include "DemoShots.h"
#include "FakePop3Server.h"
#include "MailAccounts.h"
#include "MailBrowser.h"
#include "MailEditCommands.h"
#include "MailEditor.h"
#include "MailFixture.h"
#include "MailManager.h"
#include "MailNewUser.h"
#include "MailRules.h"
#include "MailSend.h"
#include "MailView.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

// Fills a local client's database with two accounts, three received mails and two attachments,
// then opens four mail windows in turn and saves a picture of each. The rows and the cipher have
// to exist before the manager window is built; the viewer then borrows that window's box, and
// viewer and composer both open the first mail by its key. Pages load asynchronously, so manager,
// viewer and composer are saved only after a wait for their loaded signal and a short pause. If
// the local client does not start, the program ends with 1.
int main(int argc, char** argv)
{
    // Both settings must precede the application object: Qt wants context sharing chosen by then,
    // and the web engine takes the variable from the environment when it starts.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QDir out = demo::outputFolder(argc, argv);
    mailfixture::LocalClient local;
    if (!local.start("U1"))
        return 1;
    const MailPasswordCipher cipher(MailPasswordCipher::newKey());
    // The written return type matters: without it the lambda would return a copy, and the
    // reference handed to the caller would point to a temporary.
    TMailManagerForm::Cipher = [&]() -> const MailPasswordCipher& { return cipher; };
    const QString account = local.addAccount("U1", "工作邮箱", "zhangsan@example.com");
    local.addAccount("U1", "私人邮箱", "zs@example.org");
    const QByteArray html =
        "<html><body><h3>季度报告</h3><p>各位同事：</p><p>附件是本季度的销售报告，"
        "请查收。</p><img src=\"chart.png\"></body></html>";
    const QStringList subjects{"季度销售报告", "会议通知", "客户回访安排"};
    QStringList keys;
    // Row i gets the key for uid i, a date ending in i and a growing size: for i = 2 that is
    // 2026-12-12 and 6144 bytes. Only row 0 is marked read.
    for (int i = 0; i < subjects.size(); ++i) {
        keys << MailRules::receivedMailKey(account, QString::number(i));
        local.exec("insert into Mail_ReceiveInfo (Mail_ReceiveInfo_ID, Mail_Config_ID, "
                   "Mail_ReceiveInfo_Type, Mail_ReceiveInfo_Subject, Mail_ReceiveInfo_Form, "
                   "Mail_ReceiveInfo_Date, Mail_ReceiveInfo_Size, Mail_ReceiveInfo_Readed, "
                   "Mail_ReceiveInfo_Content) values (?, ?, 1, ?, ?, '2026-12-1' || ?, ?, ?, ?)",
                   {keys.last(), account, subjects[i], QStringLiteral("李四 <lisi@example.com>"), i,
                    2048 * (i + 1), i == 0 ? 1 : 0, html});
    }
    QImage chart(160, 80, QImage::Format_RGB32);
    chart.fill(QColor(70, 130, 180));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    chart.save(&buffer, "PNG");
    // The attachment's name equals the img source in the letter, so the picture belongs to the
    // page; it has type 1, the spreadsheet below type 2.
    local.exec("insert into Mail_AttachmentInfo (Mail_AttachmentInfo_ID, Mail_ReceiveInfo_ID, "
               "Mail_AttachmentInfo_Name, Mail_AttachmentInfo_Content, Mail_AttachmentInfo_Type) "
               "values ('P1', ?, 'chart.png', ?, 1)",
               {keys[0], png});
    local.exec("insert into Mail_AttachmentInfo (Mail_AttachmentInfo_ID, Mail_ReceiveInfo_ID, "
               "Mail_AttachmentInfo_Name, Mail_AttachmentInfo_Content, Mail_AttachmentInfo_Type, "
               "Mail_AttachmentInfo_Size) values ('A1', ?, '销售报告.xlsx', 'x', 2, 1)",
               {keys[0]});

    // Declared after the client and the cipher, so on return it is destroyed first, with the
    // subwindows it owns.
    QMainWindow main;
    QMdiArea* area = demo::deskFrame(main);
    main.resize(1100, 720);
    auto* window = new TMailManagerForm(local.client.get());
    area->addSubWindow(window)->showMaximized();
    main.show();
    window->accountTree()->setCurrentItem(window->accountTree()->topLevelItem(0)->child(0));
    // The spy is made before the mail is selected, so a quick load cannot be missed. A timeout
    // after 20 seconds is not checked; the shot is then taken as the window stands.
    QSignalSpy previewLoaded(window->preview(), &MailBrowser::loaded);
    window->mailList()->topLevelItem(0)->setSelected(true);
    previewLoaded.wait(20000);
    QTest::qWait(500);
    demo::save(&main, out, QStringLiteral("mail_manager"));

    MailAccounts accounts(*local.client, local.tools(), cipher);
    TMailNewUserForm wizard(accounts);
    wizard.Next();
    demo::save(&wizard, out, QStringLiteral("mail_wizard"));
    wizard.reject();

    TMailViewForm* viewer =
        TMailViewForm::ShowViewer(*local.client, window->box(), accounts, nullptr);
    // The viewer gets the whole list of keys before it is told which one to show.
    viewer->MailIDs = keys;
    QSignalSpy viewerLoaded(viewer->browser(), &MailBrowser::loaded);
    viewer->ShowMail(keys[0]);
    viewerLoaded.wait(20000);
    QTest::qWait(500);
    demo::save(viewer, out, QStringLiteral("mail_viewer"));
    delete viewer;

    TMailSendForm* composer =
        TMailSendForm::ShowMailSend(*local.client, nullptr, 2, "zhangsan@example.com", keys[0], {});
    composer->resize(980, 680);
    QSignalSpy composerLoaded(composer->editor(), &MailEditor::loaded);
    // The table goes into the editor's page, so that page has to be loaded before the insertion.
    composerLoaded.wait(20000);
    MailEditCommands::Table table;
    table.rows = 3;
    table.columns = 4;
    table.caption = QStringLiteral("报价单");
    composer->InsertTable(MailEditCommands::tableHtml(table));
    // The running program's own file serves as attachment because it is sure to exist.
    composer->AddAttachment(QCoreApplication::applicationFilePath());
    QTest::qWait(800);
    demo::save(composer, out, QStringLiteral("mail_composer"));
    delete composer;
    return 0;
}
