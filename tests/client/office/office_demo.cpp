// The diary, the memo editor, the alarm, the address book, the calculator and the label
// preview as PNG files (the labels also as office_labels.pdf), on a
// fresh local database with a few memos and contacts. Usage: kestrel_office_demo [out-folder]
#include "DemoShots.h"
#include "UsersFixture.h"

#include <AreaModuleRegistry.h>
#include <Comunicate.h>
#include <DM_MyOffice.h>
#include <KestrelApplication.h>
#include <LabelReport.h>
#include <MyOfficePlan_Alarm.h>
#include <MyOfficePlan_Calendar.h>
#include <MyOfficePlan_CalendarAE.h>
#include <OfficeWindows.h>
#include <Prv_Dlg.h>
#include <Set_Comunicate.h>
#include <ToolsCalc.h>
#include <fcCalculator.h>

#include <QMdiSubWindow>
#include <QPdfWriter>
#include <QTabWidget>
#include <QTreeWidget>

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    const QDir out = demo::outputFolder(argc, argv);
    RegisterOfficeWindows();
    QTemporaryDir dir;
    QString error;
    if (!SqliteDatabaseCreator().create(dir.filePath("UserData.dll"), &error)) {
        qWarning() << error;
        return 1;
    }
    QString connection;
    auto client = usersfixture::localClient(dir, QStringLiteral("系统管理员"), &connection);
    usersfixture::Rows rows;
    QSqlDatabase db = QSqlDatabase::database(connection);
    usersfixture::addRows(db, rows);
    const QString me = client->CurrentUserID;
    const QDateTime now(QDate(2026, 12, 7), QTime(10, 0));
    auto memo = [&](const QString& id, const QString& kind, const QString& date,
                    const QString& time, int alarm, const QString& text, const QString& cust) {
        usersfixture::exec(db,
                           "insert into Plan_Calendar (Calendar_ID, User_Sale_Man_ID, "
                           "Calendar_Date, Calendar_Time, Calendar_Contents, "
                           "Calendar_Calendar_Week, Calendar_Alarm, Calendar_Completed, "
                           "Cust_Name) values (?, ?, ?, ?, ?, ?, ?, '未完成', ?)",
                           {id, me, date, time, text, kind, alarm, cust});
    };
    memo("1", CalendarRules::Weekly, "2026-11-30", "09:00:00", 1, "周例会\n准备材料", "");
    memo("2", CalendarRules::Once, "2026-12-07", "15:30:00", 1, "回访甲公司", "甲公司");
    memo("3", CalendarRules::Monthly, "2026-10-18", "", 0, "交月报", "");
    memo("4", CalendarRules::Once, "2026-12-24", "10:00:00", 0, "年终总结会", "");
    usersfixture::exec(db,
                       "insert into Comm_LinkMan_Genre (Comm_LinkMan_Genre_ID, User_Sale_Man_ID, "
                       "Comm_LinkMan_Genre_Name) values ('G1', ?, '朋友'), ('G2', ?, '同学')",
                       {me, me});
    usersfixture::exec(db,
                       "insert into Comm_LinkMan (Comm_LinkMan_ID, User_Sale_Man_ID, "
                       "Comm_LinkMan_Genre_ID, Comm_LinkMan_Name, Comm_LinkMan_Sex, "
                       "Comm_LinkMan_Mobile, Comm_LinkMan_Mail) values "
                       "('E1', ?, 'G1', '王五', '男', '13900000001', 'wang@example.cn'), "
                       "('E2', ?, 'G2', '赵六', '女', '13900000002', '')",
                       {me, me});

    auto* office = client->findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm"));
    office->setClock([now] { return now; });
    office->LoadStartupNotices();
    office->Timer1.stop();

    QMainWindow main;
    QMdiArea* area = demo::deskFrame(main);
    main.resize(1100, 680);
    auto* calendar = new TMyOfficePlan_CalendarForm(client.get());
    area->addSubWindow(calendar)->showMaximized();
    main.show();
    calendar->dayList()->setCurrentItem(calendar->dayList()->topLevelItem(0));
    calendar->ShowStatus();
    demo::save(&main, out, QStringLiteral("office_calendar"));

    MemoRequest edit;
    edit.caption = QStringLiteral("编辑日程备忘");
    edit.action = 1;
    edit.memoId = QStringLiteral("2");
    TMyOfficePlan_CalendarAEForm editor(*office, edit);
    demo::save(&editor, out, QStringLiteral("office_memo_editor"));
    editor.reject();

    TMyOfficePlan_AlarmForm alarm(*office, QStringLiteral("2"));
    demo::save(&alarm, out, QStringLiteral("office_alarm"));
    alarm.reject();

    calendar->close();
    auto* book = new TComunicateForm(client.get());
    area->addSubWindow(book)->showMaximized();
    demo::save(&main, out, QStringLiteral("office_addressbook"));
    book->tabs()->setCurrentIndex(1);
    demo::save(&main, out, QStringLiteral("office_addressbook_company"));
    office->pmx_Comm_LinkMan->first();
    TSet_ComunicateForm entry(*office);
    entry.ActionCode = 1;
    entry.setWindowTitle(QStringLiteral("编辑联系人"));
    demo::save(&entry, out, QStringLiteral("office_entry_editor"));
    entry.reject();

    TToolsCalcForm calc;
    for (TfcCalcButtonType key :
         {bt1, bt2, bt3, bt4, bt5, btDecimal, bt6, btMStore, btMultiply, bt2})
        calc.calculator()->ProcessButton(key);
    demo::save(&calc, out, QStringLiteral("office_calculator"));

    TLabelReport labels;
    const QStringList contacts = {QStringLiteral("张三"), QString(), QStringLiteral("李四")};
    for (int i = 1; i <= 20; ++i)
        labels.rows << LabelRow{QStringLiteral("1000%1").arg(i, 2, 10, QLatin1Char('0')),
                                QStringLiteral("北京市海淀区中关村大街%1号").arg(i),
                                QStringLiteral("甲乙丙科技有限公司%1").arg(i), contacts[i % 3]};
    labels.texts.fallbackRecipient = QStringLiteral("负责人  ");
    labels.texts.companyName = QStringLiteral("红隼软件");
    labels.texts.sender = QStringLiteral("王五");
    TPrintPreview preview;
    preview.setReport(&labels);
    preview.resize(1000, 760);
    demo::save(&preview, out, QStringLiteral("office_label_preview"));
    QPdfWriter pdf(out.filePath(QStringLiteral("office_labels.pdf")));
    preview.printTo(&pdf);
    return 0;
}
