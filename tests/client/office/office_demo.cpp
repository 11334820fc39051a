// The diary, the memo editor, the alarm, the address book, the document window and its
// picker, plans, work reports, the calculator, the label preview, the announcement board and
// its pop-up as PNG files (the labels also as office_labels.pdf), on a fresh local database
// with a few memos and contacts. Usage: kestrel_office_demo [out-folder]
#include "DemoShots.h"
#include "UsersFixture.h"

#include <AfficheBook.h>
#include <AreaModuleRegistry.h>
#include <Comunicate.h>
#include <DM_MyOffice.h>
#include <DataBaseLoadData.h>
#include <Document.h>
#include <DocumentListView.h>
#include <KestrelApplication.h>
#include <LabelReport.h>
#include <MyOfficePlan.h>
#include <MyOfficePlan_Alarm.h>
#include <MyOfficePlan_AllotTask.h>
#include <MyOfficePlan_Calendar.h>
#include <MyOfficePlan_CalendarAE.h>
#include <MyOfficeReport.h>
#include <OfficeWindows.h>
#include <Prv_Dlg.h>
#include <Sel_Document.h>
#include <Set_Comunicate.h>
#include <Set_MyOfficePlan.h>
#include <Set_MyOfficePlan_Report.h>
#include <Show_MyOfficePlan_Report.h>
#include <ToolsAccounce.h>
#include <ToolsAccounceMsg.h>
#include <ToolsCalc.h>
#include <ToolsPrintLabel.h>
#include <UserChooser.h>
#include <fcCalculator.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeWidget>

// Fills a fresh database step by step, brings one office window after another into a chosen state
// and saves a picture of each. All windows share one client, and most of the data comes from one
// office module whose dataset cursors decide which record a dialog shows, so rows, cursor moves
// and window construction must stay in this order. MDI windows live in one main frame, and the
// larger ones are closed before the next takes their place; dialogs are local objects that are
// saved and then rejected. Only a failed database creation ends the run early, with 1; the results
// of the later inserts are not looked at.
int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    const QDir out = demo::outputFolder(argc, argv);
    // Registration comes before the client is built, the same order the LocalOffice fixture keeps;
    // findAreaModule below asks that client for the office module by name.
    RegisterOfficeWindows();
    // Declared before the client because locals are destroyed in reverse order: the folder holding
    // the database is removed only after the client and the windows are gone.
    QTemporaryDir dir;
    QString error;
    // Despite its extension, UserData.dll is the SQLite database that the creator writes. Nothing
    // below can work without it, so a failure ends the run before any window exists.
    if (!SqliteDatabaseCreator().create(dir.filePath("UserData.dll"), &error)) {
        qWarning() << error;
        return 1;
    }
    // localClient reports the name of its connection here, and the inserts below go through that
    // same connection, so the windows read the very rows that are added.
    QString connection;
    auto client = usersfixture::localClient(dir, QStringLiteral("系统管理员"), &connection);
    usersfixture::Rows rows;
    QSqlDatabase db = QSqlDatabase::database(connection);
    usersfixture::addRows(db, rows);
    const QString me = client->CurrentUserID;
    // A fixed moment keeps the pictures the same on whatever day the program runs. The dates below
    // are chosen around it: 7 December 2026 is a Monday, exactly one week after the weekly memo's
    // start on 30 November.
    const QDateTime now(QDate(2026, 12, 7), QTime(10, 0));
    auto memo = [&](const QString& id, const QString& kind, const QString& date,
                    const QString& time, int alarm, const QString& text, const QString& cust) {
        // The values are bound by position in column order, which differs from the lambda's
        // parameter order: text comes before kind here. Each memo belongs to the logged-in user
        // and starts as not completed.
        usersfixture::exec(db,
                           "insert into Plan_Calendar (Calendar_ID, User_Sale_Man_ID, "
                           "Calendar_Date, Calendar_Time, Calendar_Contents, "
                           "Calendar_Calendar_Week, Calendar_Alarm, Calendar_Completed, "
                           "Cust_Name) values (?, ?, ?, ?, ?, ?, ?, '未完成', ?)",
                           {id, me, date, time, text, kind, alarm, cust});
    };
    // One memo of each repeat kind used, plus a later single one. Against the fixed clock, memo 2
    // is due the same day at 15:30, five and a half hours ahead, while memo 3 has no time and no
    // alarm.
    memo("1", CalendarRules::Weekly, "2026-11-30", "09:00:00", 1, "周例会\n准备材料", "");
    memo("2", CalendarRules::Once, "2026-12-07", "15:30:00", 1, "回访甲公司", "甲公司");
    memo("3", CalendarRules::Monthly, "2026-10-18", "", 0, "交月报", "");
    memo("4", CalendarRules::Once, "2026-12-24", "10:00:00", 0, "年终总结会", "");
    usersfixture::exec(db,
                       "insert into Comm_LinkMan_Genre (Comm_LinkMan_Genre_ID, User_Sale_Man_ID, "
                       "Comm_LinkMan_Genre_Name) values ('G1', ?, '朋友'), ('G2', ?, '同学')",
                       {me, me});
    // Each contact points to one of the two groups just added, E1 to G1 and E2 to G2. The user id
    // is bound twice because each row has its own placeholder.
    usersfixture::exec(db,
                       "insert into Comm_LinkMan (Comm_LinkMan_ID, User_Sale_Man_ID, "
                       "Comm_LinkMan_Genre_ID, Comm_LinkMan_Name, Comm_LinkMan_Sex, "
                       "Comm_LinkMan_Mobile, Comm_LinkMan_Mail) values "
                       "('E1', ?, 'G1', '王五', '男', '13900000001', 'wang@example.cn'), "
                       "('E2', ?, 'G2', '赵六', '女', '13900000002', '')",
                       {me, me});

    auto* office = client->findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm"));
    // The clock is replaced before the notices load and before any window opens, so whatever asks
    // the module for the time gets the fixed moment. The lambda copies now, so it does not depend
    // on the local variable.
    office->setClock([now] { return now; });
    office->LoadStartupNotices();
    // Stopped after LoadStartupNotices, so that a start made during that call is undone as well. A
    // tick between two pictures could otherwise change what is on screen.
    office->Timer1.stop();

    // Created after the client and therefore destroyed before it, which matters because the
    // windows placed in the frame are given the raw client pointer.
    QMainWindow main;
    QMdiArea* area = demo::deskFrame(main);
    main.resize(1100, 680);
    // Allocated with new because addSubWindow hands the widget to the MDI area's subwindow, which
    // deletes it; a local object would be deleted twice.
    auto* calendar = new TMyOfficePlan_CalendarForm(client.get());
    area->addSubWindow(calendar)->showMaximized();
    main.show();
    // The row is made current first and ShowStatus runs after it, so the status is worked out for
    // the selected memo.
    calendar->dayList()->setCurrentItem(calendar->dayList()->topLevelItem(0));
    calendar->ShowStatus();
    demo::save(&main, out, QStringLiteral("office_calendar"));

    MemoRequest edit;
    edit.caption = QStringLiteral("编辑日程备忘");
    edit.action = 1;
    // Id 2 is the memo for 15:30 on the day of the fixed clock; the alarm window below is opened
    // on the same one.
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
    // The entry editor receives the module but no record id, so the address book's cursor has to
    // stand on a contact before the editor is built.
    office->pmx_Comm_LinkMan->first();
    TSet_ComunicateForm entry(*office);
    entry.ActionCode = 1;
    entry.setWindowTitle(QStringLiteral("编辑联系人"));
    demo::save(&entry, out, QStringLiteral("office_entry_editor"));
    entry.reject();
    book->close();
    // A parent of -1 marks a top folder, and F2 hangs below F1. The class column separates the two
    // trees: F1 with class 0 is selected on the personal page below, F3 with class 1 on the shared
    // page.
    usersfixture::exec(db,
                       "insert into Document_Dir (Document_Dir_ID, Document_Dir_ParentID, "
                       "Document_Dir_Name, Document_Class, User_Sale_Man_ID) values "
                       "('F1', '-1', '合同', 0, ?), ('F2', 'F1', '2026年', 0, ?), "
                       "('F3', '-1', '制度', 1, ?)",
                       {me, me, me});
    // Three documents go into F1 and one into F3, so both pages have something to list. The sizes
    // run from 812 to 3145900 to show how small and large values are displayed.
    usersfixture::exec(
        db,
        "insert into Document (Document_ID, Document_Dir_ID, Document_Name, "
        "Document_Type_ID, Document_Size, Document_CreateTime, User_Sale_Man_ID, "
        "User_Sale_Man_Name) values "
        "('D1', 'F1', '甲公司合同.doc', 1, 48213, '2026-12-01 09:12:00', ?, '张三'), "
        "('D2', 'F1', '报价单.xls', 2, 1536, '2026-12-03 15:40:00', ?, '张三'), "
        "('D3', 'F1', '说明.txt', 3, 812, '2026-12-05 11:02:00', ?, '张三'), "
        "('D4', 'F3', '考勤制度.doc', 1, 3145900, '2026-11-20 08:30:00', ?, '李四')",
        {me, me, me, me});
    auto* documents = new TDocumentForm(client.get());
    area->addSubWindow(documents)->showMaximized();
    // Selecting a folder and calling TreeClick together stand in for a mouse click, so the
    // selection must come first. The pair selectCaption and ListSelect does the same for a
    // document.
    documents->selectFolder(DocumentStore::Personal, QStringLiteral("F1"));
    documents->TreeClick();
    documents->list(DocumentStore::Personal)->selectCaption(QStringLiteral("报价单.xls"));
    documents->ListSelect();
    demo::save(&main, out, QStringLiteral("office_documents_report"));
    // The starting style was already saved under the name report, so only the other three are
    // listed. The second member completes the file name, for example office_documents_large.
    const QList<QPair<DocumentListView::Style, QString>> styles{
        {DocumentListView::LargeIcons, QStringLiteral("large")},
        {DocumentListView::List, QStringLiteral("list")},
        {DocumentListView::SmallIcons, QStringLiteral("small")}};
    for (const auto& [style, name] : styles) {
        documents->list(DocumentStore::Personal)->setStyle(style);
        demo::save(&main, out, QStringLiteral("office_documents_") + name);
    }
    documents->setCurrentPage(DocumentStore::Shared);
    documents->selectFolder(DocumentStore::Shared, QStringLiteral("F3"));
    documents->TreeClick();
    demo::save(&main, out, QStringLiteral("office_documents_shared"));
    documents->close();
    TSel_DocumentForm picker(client.get());
    picker.selectFolder(DocumentStore::Personal, QStringLiteral("F1"));
    picker.TreeClick();
    demo::save(&picker, out, QStringLiteral("office_document_picker"));
    picker.reject();

    // Plans: one overdue, one done, one of 张三 given to the user, with two reports.
    auto plan = [&](const QString& id, const QString& title, const QString& end,
                    const QString& state, int type, const QString& owner, const QString& name) {
        // The review flag follows from the type: type 2 gives 1, anything else 0, so among the
        // plans below only P4 gets 0. Progress is 50 for each plan, whatever its state.
        usersfixture::exec(
            db,
            "insert into Plan_WorkPlan (Plan_WorkPlan_ID, Plan_WorkPlan_Title, "
            "Plan_WorkPlan_Content, Plan_WorkPlan_BeginTime, Plan_WorkPlan_EndTime, "
            "Plan_WorkPlan_State, Plan_WorkPlan_Class_Name, Plan_WorkPlan_Progress, "
            "Plan_WorkPlan_Type, Plan_WorkPlan_ReView, Plan_WorkPlan_Alloted, "
            "Plan_WorkPlan_Executor, User_Sale_Man_ID, User_Sale_Man_Name) values "
            "(?, ?, ?, '2026-12-01', ?, ?, '未确定', 50, ?, ?, 0, '', ?, ?)",
            {id, title, title + "：详细内容", end, state, type, type == 2 ? 1 : 0, owner, name});
    };
    // Measured against 7 December, P1 ended the day before and is still running, hence overdue; P2
    // ended on the 5th but is completed. P3 belongs to another user, and P4 is the only one of
    // type 1.
    plan("P1", "整理客户资料", "2026-12-06", "进行中", 2, me, "系统管理员");
    plan("P2", "提交年度预算", "2026-12-05", "已完成", 2, me, "系统管理员");
    plan("P3", "走访重点客户", "2026-12-20", "未开始", 2, rows.zhang, "张三");
    plan("P4", "明年市场计划", "2026-12-31", "申请中", 1, me, "系统管理员");
    // This row is what links P3 to the logged-in user, since the plan itself is owned by 张三. It
    // starts as read and is reset further down for the notice window.
    usersfixture::exec(db,
                       "insert into Plan_WorkPlan_UserList (Plan_WorkPlan_UserList_ID, "
                       "Plan_WorkPlan_ID, User_Sale_Man_ID, Plan_WorkPlan_UserList_Readed) values "
                       "('L1', 'P3', ?, 1)",
                       {me});
    // Both reports hang on P1, one reviewed and one not, so the report list shows either state.
    usersfixture::exec(
        db,
        "insert into Plan_WorkPlan_Report (Plan_WorkPlan_Report_ID, Plan_WorkPlan_ID, "
        "User_Sale_Man_ID, User_Sale_Man_Name, Plan_WorkPlan_Report_Content, "
        "Plan_WorkPlan_Report_ReViewed, Plan_WorkPlan_Report_Time) values "
        "('R1', 'P1', ?, '李四', '已整理一半', 1, '2026-12-03'), "
        "('R2', 'P1', ?, '李四', '剩余部分本周完成', 0, '2026-12-05')",
        {rows.li, rows.li});
    // The module rights are read from the database and put into the login state first; the rights
    // datasets are opened after that, and both steps come before the plan window is built.
    client->SetLoginState(me, QStringLiteral("系统管理员"), QStringLiteral("男"), QString(),
                          usersfixture::scalar(db,
                                               "select Right_Module_ID from Right_UserRight "
                                               "where User_Sale_Man_ID = ?",
                                               {me}));
    client->OpenRightDataSets();
    auto* plans = new TMyOfficePlanForm(client.get());
    area->addSubWindow(plans)->showMaximized();
    // The query comes first, then the cursor is set, and only then are the reports filtered,
    // because they are wanted for the current plan. Moving the cursor later calls for another
    // FilterReports.
    plans->QueryClick();
    office->pmx_Plan_WorkPlan->first();
    plans->FilterReports();
    demo::save(&main, out, QStringLiteral("office_plans"));

    TSet_MyOfficePlanForm planEditor(*office);
    planEditor.ActionCode = 1;
    planEditor.setWindowTitle(QStringLiteral("编辑任务/计划"));
    demo::save(&planEditor, out, QStringLiteral("office_plan_editor_task"));
    planEditor.reject();
    // The same editor class is built anew for each plan, as it takes its record from the dataset
    // cursor. P4 shows it for a plan of the other type, and P3 below for a plan owned by someone
    // else.
    office->pmx_Plan_WorkPlan->locate(u"Plan_WorkPlan_ID", QStringLiteral("P4"));
    TSet_MyOfficePlanForm ownPlan(*office);
    ownPlan.ActionCode = 1;
    ownPlan.setWindowTitle(QStringLiteral("编辑任务/计划"));
    demo::save(&ownPlan, out, QStringLiteral("office_plan_editor_plan"));
    ownPlan.reject();
    office->pmx_Plan_WorkPlan->locate(u"Plan_WorkPlan_ID", QStringLiteral("P3"));
    TSet_MyOfficePlanForm viewer(*office);
    viewer.ActionCode = 1;
    viewer.setWindowTitle(QStringLiteral("编辑任务/计划"));
    demo::save(&viewer, out, QStringLiteral("office_plan_editor_view"));
    viewer.reject();

    // Back to P1 for allotting. The dialog is saved twice, before and after AddAll, to show the
    // chooser in both states.
    office->pmx_Plan_WorkPlan->locate(u"Plan_WorkPlan_ID", QStringLiteral("P1"));
    TMyOfficePlan_AllotTaskForm allot(*office);
    allot.setWindowTitle(QStringLiteral("分配任务"));
    demo::save(&allot, out, QStringLiteral("office_plan_allot_first"));
    allot.chooser()->AddAll();
    demo::save(&allot, out, QStringLiteral("office_plan_allot"));
    allot.reject();

    // The cursor has moved through P4 and P3 to P1 since the last filtering. Without this call the
    // report editor could open on reports that do not belong to P1.
    plans->FilterReports();
    TSet_MyOfficePlan_ReportForm report(*office);
    report.ActionCode = 1;
    demo::save(&report, out, QStringLiteral("office_plan_report"));
    report.reject();

    // Marks the allotment as unread again, so that P3 is a new task when its notice opens. No
    // condition is needed because L1 is the only row this program adds to the table.
    usersfixture::exec(db, "update Plan_WorkPlan_UserList set Plan_WorkPlan_UserList_Readed = 0");
    TShow_MyOfficePlan_ReportForm notice(*office, QStringLiteral("P3"));
    notice.ActionCode = 0;
    demo::save(&notice, out, QStringLiteral("office_plan_notice"));
    notice.reject();
    plans->close();

    // Work reports: two of the user's, one of 李四 submitted to him.
    usersfixture::exec(db, "insert into Plan_WorkReport_Class (Plan_WorkReport_Class_ID, "
                           "Plan_WorkReport_Class_Name) values ('C1', '日报'), ('C2', '周报')");
    // W1 and W2 are the user's own, one reviewed and one open with null review fields. W3 is by 李四
    // and reaches the user's review page through the reader row U3 added next.
    usersfixture::exec(db,
                       "insert into Plan_WorkReport (Plan_WorkReport_ID, User_Sale_Man_ID, "
                       "Plan_WorkReport_Class_ID, Plan_WorkReport_Time, Plan_WorkReport_Content, "
                       "Plan_WorkReport_ReViewed, Plan_WorkReport_ReView, "
                       "Plan_WorkReport_ReView_Man) values "
                       "('W1', ?, 'C1', '2026-12-07', '拜访了三家客户', 1, '很好', '李四'), "
                       "('W2', ?, 'C2', '2026-12-04', '本周签约两单', 0, null, null), "
                       "('W3', ?, 'C2', '2026-12-05', '李四的周报', 0, null, null)",
                       {me, me, rows.li});
    usersfixture::exec(db,
                       "insert into Plan_WorkReport_UserList (Plan_WorkReport_UserList_ID, "
                       "Plan_WorkReport_ID, User_Sale_Man_ID, User_Sale_Man_Name) values "
                       "('U1', 'W1', ?, '李四'), ('U2', 'W1', ?, '张三'), ('U3', 'W3', ?, "
                       "'系统管理员')",
                       {rows.li, rows.zhang, me});
    auto* reports = new TMyOfficeReportForm(client.get());
    area->addSubWindow(reports)->showMaximized();
    // The cursor is placed before ShowReaders so that the readers match the current report; W1,
    // for instance, has two of them. The review page below follows the same pattern with its own
    // dataset and buttons.
    office->pmx_Plan_WorkReport->first();
    reports->ShowReaders();
    demo::save(&main, out, QStringLiteral("office_reports_write"));
    reports->pages()->setCurrentIndex(1);
    office->pmx_Plan_WorkReportReview->first();
    reports->UpdateReviewButtons();
    demo::save(&main, out, QStringLiteral("office_reports_review"));

    TToolsCalcForm calc;
    // Types 12345.6, stores it in memory, presses multiply and types 2. No equals key follows, so
    // the picture shows a calculation in progress.
    for (TfcCalcButtonType key :
         {bt1, bt2, bt3, bt4, bt5, btDecimal, bt6, btMStore, btMultiply, bt2})
        calc.calculator()->ProcessButton(key);
    demo::save(&calc, out, QStringLiteral("office_calculator"));

    TLabelReport labels;
    // Picked by i % 3, so row 1 gets the empty name, row 2 李四 and row 3 张三. Seven of the twenty
    // rows (1, 4, up to 19) have no contact and give the fallback recipient below something to do.
    // The first field is padded to two digits: row 7 becomes 100007.
    const QStringList contacts = {QStringLiteral("张三"), QString(), QStringLiteral("李四")};
    for (int i = 1; i <= 20; ++i)
        labels.rows << LabelRow{QStringLiteral("1000%1").arg(i, 2, 10, QLatin1Char('0')),
                                QStringLiteral("北京市海淀区中关村大街%1号").arg(i),
                                QStringLiteral("甲乙丙科技有限公司%1").arg(i), contacts[i % 3]};
    labels.texts.fallbackRecipient = QStringLiteral("负责人  ");
    labels.texts.companyName = QStringLiteral("红隼软件");
    labels.texts.sender = QStringLiteral("王五");
    TPrintPreview preview;
    // The preview is given a pointer, and labels is declared before it, so the report is still
    // there when printTo uses it near the end.
    preview.setReport(&labels);
    preview.resize(1000, 760);
    demo::save(&preview, out, QStringLiteral("office_label_preview"));
    usersfixture::exec(db, "insert into Base_Cust_Area (Base_Cust_Area_ID, "
                           "Base_Cust_Area_Country, Base_Cust_Area_Province, "
                           "Base_Cust_Area_City) values ('SZ', '中国', '广东', '深圳'), "
                           "('GZ', '中国', '广东', '广州')");
    usersfixture::exec(db,
                       "insert into Customers (Cust_ID, Cust_Name, Cust_Address, "
                       "Cust_PostCode, User_Sale_Man_ID, Base_Cust_Area_ID) values "
                       "('C1', '甲公司', '深南大道1号', '518000', ?, 'SZ'), "
                       "('C2', '乙公司', '天河路2号', '510000', ?, 'GZ')",
                       {me, me});
    // Only 甲公司 gets a main contact; 乙公司 stays without one, so the wizard's result covers both
    // cases.
    usersfixture::exec(db, "insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, "
                           "Cust_Bond_Man_Name, Cust_Bond_Man_IfMain) values ('B1', 'C1', "
                           "'王五', 1)");
    TToolsPrintLabelForm wizard(client.get());
    wizard.show();
    demo::save(&wizard, out, QStringLiteral("office_label_wizard_welcome"));
    wizard.showPage(TToolsPrintLabelForm::ConditionPage);
    // The country is set before QueryCustomers because it is the search condition. Both areas lie
    // in 中国, so it fits both customers.
    wizard.countryBox()->setCurrentText(QStringLiteral("中国"));
    demo::save(&wizard, out, QStringLiteral("office_label_wizard_conditions"));
    wizard.QueryCustomers();
    demo::save(&wizard, out, QStringLiteral("office_label_wizard_result"));
    wizard.showPage(TToolsPrintLabelForm::EnvelopePage);
    demo::save(&wizard, out, QStringLiteral("office_label_wizard_envelope"));
    {
        // The import wizard on a SQLite file whose columns carry the current captions.
        QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "demo-source");
        source.setDatabaseName(dir.filePath(QStringLiteral("source.db")));
        source.open();
        QSqlQuery q(source);
        // The column names are taken from the client's own field captions, so they agree with what
        // the import wizard calls these fields even if the captions change. The four-argument arg
        // replaces all markers in one pass.
        q.exec(QStringLiteral("create table 客户资料 (\"%1\" text, \"%2\" text, \"%3\" text, "
                              "\"%4\" text)")
                   .arg(client->fieldCaption(QStringLiteral("Cust_Name")),
                        client->fieldCaption(QStringLiteral("Cust_Phone")),
                        client->fieldCaption(QStringLiteral("Cust_Address")),
                        client->fieldCaption(QStringLiteral("Cust_Bond_Man_Name"))));
        // Four kinds of row for the import: a new customer, a name already present as C1, an empty
        // name, and a name made of one full-width space.
        q.exec(
            QStringLiteral("insert into 客户资料 values ('丁公司', '020-7', '中山路4号', '周九'), "
                           "('甲公司', '020-8', '深南大道1号', '王五'), ('', '020-9', '', ''), "
                           "('　', '020-10', '', '')"));
        source.close();
    }
    // The inner block has already ended, so source and q are destroyed; Qt requires that no
    // database or query object still uses a connection when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("demo-source"));
    {
        TDataBaseLoadDataForm import(client.get());
        import.show();
        // One form walks through the source kinds in turn: PriorClick returns to the choice of
        // kind before the next is picked. Access comes last because its path continues to the
        // mapping and the import itself.
        demo::save(&import, out, QStringLiteral("office_import_kind"));
        import.chooseKind(LoadDataRules::SqlServer);
        import.NextClick();
        demo::save(&import, out, QStringLiteral("office_import_sqlserver"));
        import.PriorClick();
        import.chooseKind(LoadDataRules::Other);
        import.NextClick();
        import.edit(QStringLiteral("connection"))
            ->setText(QStringLiteral("DRIVER={PostgreSQL ANSI};SERVER=localhost;DATABASE=crm;"));
        demo::save(&import, out, QStringLiteral("office_import_other"));
        import.PriorClick();
        import.chooseKind(LoadDataRules::Access);
        import.NextClick();
        import.edit(QStringLiteral("accessFile"))
            ->setText(dir.filePath(QStringLiteral("source.db")));
        demo::save(&import, out, QStringLiteral("office_import_access"));
        import.NextClick();
        import.tableBox()->setCurrentText(QStringLiteral("客户资料"));
        demo::save(&import, out, QStringLiteral("office_import_mapping"));
        // Changed only right before the import starts, so the wizard pages above are saved with
        // the earlier value. It stays at 1 for the windows that follow.
        client->ClientType = 1;
        import.StartClick();
        demo::save(&import, out, QStringLiteral("office_import_result"));
    }
    // Uses the preview already saved as a picture, so the PDF comes from the same report and
    // texts.
    QPdfWriter pdf(out.filePath(QStringLiteral("office_labels.pdf")));
    preview.printTo(&pdf);

    // The board with two announcements and one colleague online, and the pop-up.
    reports->close();
    AfficheBook affiches(*client);
    QString refusal;
    QString afficheId;
    // The id of this first announcement is kept for the pop-up at the end; the second call passes
    // no place for an id, so it cannot overwrite it.
    affiches.Publish(
        QStringLiteral("年终总结会"),
        QStringLiteral("请各部门于12月24日上午10点到三楼会议室参加年终总结会。\r\n"
                       "请提前准备好本部门的年度材料。"),
        {{rows.zhang, QStringLiteral("张三"), {}}, {rows.li, QStringLiteral("李四"), {}}}, &refusal,
        &afficheId);
    affiches.Publish(QStringLiteral("系统维护通知"),
                     QStringLiteral("本周六晚上系统停机维护两小时。"),
                     {{rows.li, QStringLiteral("李四"), {}}}, &refusal);
    // The message is a comma-separated list of user ids. 张三 is left out, so of the two recipients
    // only 李四 counts as online, and the board is built after this is known.
    client->HandleOnlineUsersMessage(rows.li + QLatin1Char(',') + me);
    auto* board = new TToolsAccounceForm(client.get());
    area->addSubWindow(board)->showMaximized();
    board->titleEdit()->setText(QStringLiteral("元旦放假安排"));
    board->contentEdit()->setPlainText(QStringLiteral("元旦放假三天，1月4日正常上班。"));
    // The search is recursive because findItems otherwise looks at top-level items only. The
    // selection is made before ShowStatus so that the status takes the chosen recipient into
    // account.
    for (QTreeWidgetItem* item : board->userTree()->findItems(
             QStringLiteral("李四"), Qt::MatchExactly | Qt::MatchRecursive))
        item->setSelected(true);
    board->ShowStatus();
    demo::save(&main, out, QStringLiteral("office_board"));
    TToolsAccounceMsgForm popup(*client, afficheId);
    demo::save(&popup, out, QStringLiteral("office_board_popup"));
    return 0;
}
