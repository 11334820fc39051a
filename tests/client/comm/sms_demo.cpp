// The SMS and fax managers, both send dialogs and the automatic-SMS rules window as PNG
// files (run under Xvfb); not a test.
#include "DemoShots.h"
#include "RightsFixture.h"

#include <FaxManager.h>
#include <NodeManager.h>
#include <SendFax.h>
#include <SendNode.h>
#include <Set_NodeSetDetail.h>
#include <TNodeSet.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTreeWidget>

namespace {
// Fills a local client's database with accounts, messages, faxes and automatic-SMS rules, then
// builds each window on that client and saves it as a picture. A failed statement here only prints
// its SQL and the run goes on, so bad sample data shows up as gaps in the pictures. The three
// managers take turns in one frame, the first two being closed before the next opens; the rules
// window stays, because the rule editor works on its data. The send dialogs need only the client
// and stand alone.
void exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qWarning() << sql;
}

// The user id goes into each message and fax row, so they belong to the logged-in user.
void addRows(QSqlDatabase db, const QString& userId)
{
    exec(db, "insert into Node_Users (Node_User, Node_Password, Node_Code, Node_Type) values "
             "('sms8801', 'p', 'E01', 'Node'), ('FAX08801', 'p', null, 'Fax')");
    const char* texts[] = {"明天上午九点开会，请准时参加。", "新品到货，欢迎选购。", "节日快乐！"};
    for (int i = 0; i < 3; ++i) {
        // The insert names no columns, so the values must follow the table's own order. Each %1 is
        // replaced at once: i = 1 gives the id N1, the time 2026-12-11 10:21:00 and 70 for %4.
        exec(db, QStringLiteral("insert into Node_Info values ('N%1', '%2', '系统管理员', "
                                "'13800138000,13900139000', '%3', '2026-12-1%1 10:2%1:00', "
                                "%4, 'Node')")
                     .arg(i)
                     .arg(userId, QString::fromUtf8(texts[i]))
                     .arg(100 - i * 30));
        // Faxes share the table with the messages and differ by the last value; the F keeps their
        // ids apart from the N ones.
        exec(db, QStringLiteral("insert into Node_Info values ('F%1', '%2', '系统管理员', "
                                "'0571-88886666', '/home/zhang/报价单%1.pdf', "
                                "'2026-12-1%1 15:0%1:00', 1, 'Fax')")
                     .arg(i)
                     .arg(userId));
    }
    // The second value is the parent: -1 puts a type at the top, and T2 hangs under T1.
    exec(db, "insert into NodeSet_Type values ('T1', '-1', '节日问候', ''), "
             "('T2', 'T1', '春节', ''), ('T3', '-1', '客户关怀', '')");
    // Both rules belong to T3, the type selected further down, so the list is not empty in the
    // picture.
    exec(db, "insert into NodeSet_Detail (NodeSet_Detail_ID, NodeSet_Type_ID, "
             "NodeSet_Detail_Name, NodeSet_Detail_Context, NodeSet_Detail_DateType, "
             "NodeSet_Detail_DateNum, NodeSet_Detail_Time, NodeSet_Detail_linkage) values "
             "('R1', 'T3', '生日祝福', '<<联系人姓名>>您好，祝您生日快乐！', '联系人生日', 0, "
             "'09:00', 'False'), ('R2', 'T3', '回访提醒', '<<客户名称>>的回访日期到了', "
             "'回访记录时间', 7, '08:30', 'True')");
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir out = demo::outputFolder(argc, argv);
    rightsfixture::LocalClient local;
    if (!local.ok())
        return 1;
    // The rows go in before any window is built, so the windows find them when they read.
    addRows(local.db(), local.form->CurrentUserID);
    local.form->TempDir = out.filePath("demo-temp");
    local.form->LoadFieldCaptions();
    local.form->LoadTableCaptions();

    QMainWindow main;
    QMdiArea* area = demo::deskFrame(main);
    main.resize(1100, 600);
    main.show();
    auto* sms = new TNodeManagerForm(local.form.get());
    area->addSubWindow(sms)->showMaximized();
    demo::save(&main, out, QStringLiteral("sms_manager"));
    // The form's parent is the subwindow that addSubWindow wrapped around it; closing that takes
    // the frame away too.
    sms->parentWidget()->close();
    auto* fax = new TFaxManagerForm(local.form.get());
    area->addSubWindow(fax)->showMaximized();
    demo::save(&main, out, QStringLiteral("fax_manager"));
    fax->parentWidget()->close();
    auto* rules = new TTNodeSetForm(local.form.get());
    area->addSubWindow(rules)->showMaximized();
    // The recursive search also reaches nested types, and value(0) yields a null item, not an
    // access out of range, if nothing matches.
    rules->typeTree()->setCurrentItem(
        rules->typeTree()->findItems("客户关怀", Qt::MatchExactly | Qt::MatchRecursive).value(0));
    demo::save(&main, out, QStringLiteral("sms_rules"));

    // Built on the data of the rules window, which must therefore stay open until the editor is
    // done.
    TSet_NodeSetDetailForm ruleEditor(rules->data());
    ruleEditor.ActionCode = 1;
    ruleEditor.setWindowTitle("编辑智能短信");
    demo::save(&ruleEditor, out, QStringLiteral("sms_rule_editor"));
    ruleEditor.reject();

    TSendNodeForm sendSms(local.form.get());
    // One number to a line, three in all.
    sendSms.SetNumbers("13800138000\n13900139000\n13700137000");
    sendSms.contentMemo()->setPlainText("尊敬的客户：新品已到货，欢迎选购。");
    demo::save(&sendSms, out, QStringLiteral("send_sms"));

    TSendFaxForm sendFax(local.form.get());
    sendFax.SetNumbers("0571-88886666\n010-66668888");
    sendFax.AddFile("/home/zhang/报价单.pdf");
    sendFax.AddFile("/home/zhang/产品图片.jpg");
    demo::save(&sendFax, out, QStringLiteral("send_fax"));
    return 0;
}
