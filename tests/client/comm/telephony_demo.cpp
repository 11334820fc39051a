// The call statistics window (list, pie and bar), the ACD window with its editors, the
// new-caller and the dialling dialogs as PNG files (run under Xvfb); not a test.
#include "DemoShots.h"
#include "UsersFixture.h"

#include <ACDManage.h>
#include <AcdData.h>
#include <AnalyseChart.h>
#include <AreaModuleRegistry.h>
#include <DM_Analyse.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <SelectTelRecord.h>
#include <Set_ACD_Detail.h>
#include <Set_ACD_Type.h>
#include <Set_CallOtherPhone.h>
#include <Set_CustNewPhone.h>
#include <Set_DialNumber.h>
#include <Set_DialPhone.h>
#include <Set_FastDail.h>
#include <Set_NewPhone.h>
#include <Set_Tel_Record.h>
#include <SqliteDatabaseCreator.h>
#include <TelRecordAnalyse.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUdpSocket>

// Builds a temporary SQLite database, logs a client in on it and takes the telephony windows
// through their pictures one by one. Sample rows are added in stages, each before the windows that
// follow it, so the order of the blocks decides what a picture can contain. Most dialogs get their
// action code and input first, are saved, and are then rejected so that nothing of them carries
// over to the next. Dial requests are sent to a local socket. A database or client that cannot be
// made ends the program with 1.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir out = demo::outputFolder(argc, argv);
    // Declared before the client, so the folder with the database outlives the client that uses
    // it.
    QTemporaryDir dir;
    QString error, connection;
    if (!SqliteDatabaseCreator().create(dir.filePath("UserData.dll"), &error))
        return 1;
    // The module is registered before the client is made, the same order the telephony test
    // fixture keeps.
    AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
    auto client = usersfixture::localClient(dir, QStringLiteral("系统管理员"), &connection);
    if (!client)
        return 1;
    // The connection's name was filled in by localClient, so this line can only come after it.
    QSqlDatabase db = QSqlDatabase::database(connection);
    usersfixture::exec(db, "insert into ACD_Type (ACD_Type_ID, ACD_Type_Name, ACD_Type_Memo) "
                           "values ('G1', '客服热线', '400热线'), ('G2', '销售热线', '')");
    // Two extensions for G1 and one for G2, so the groups differ when the tree filters the list.
    usersfixture::exec(db, "insert into ACD_Detail (ACD_Detail_ID, ACD_Detail_Phone, "
                           "ACD_Type_ID) values ('E1', '8001', 'G1'), ('E2', '8002', 'G1'), "
                           "('E3', '8101', 'G2')");
    // One field holds both of the customer's numbers, parted by a comma; the calls T1 and T2 below
    // use one each.
    usersfixture::exec(db,
                       "insert into Customers (Cust_ID, Cust_Name, Cust_Phone, User_Sale_Man_ID) "
                       "values ('A', '华方科技', '88001234,0208800', ?)",
                       {client->CurrentUserID});

    QMainWindow main;
    QMdiArea* area = demo::deskFrame(main);
    auto* window = new TACDManageForm(client.get());
    area->addSubWindow(window)->resize(620, 420);
    main.resize(760, 520);
    QTreeWidget* tree = window->tree();
    // Selects the first group under the root, which filters the extensions. The two editors below
    // work on the same data and so find a current row to edit.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    demo::save(&main, out, QStringLiteral("acd_window"));

    TSet_ACD_TypeForm group(window->data());
    group.ActionCode = 1;
    group.setWindowTitle(QStringLiteral("编辑ACD组"));
    demo::save(&group, out, QStringLiteral("acd_group_editor"));
    group.reject();
    TSet_ACD_DetailForm extension(window->data());
    extension.ActionCode = 1;
    extension.setWindowTitle(QStringLiteral("编辑ACD分机号"));
    demo::save(&extension, out, QStringLiteral("acd_extension_editor"));
    extension.reject();

    TSet_NewPhoneForm caller(*client);
    caller.CallerNumber = QStringLiteral("13900001111");
    demo::save(&caller, out, QStringLiteral("new_caller"));
    caller.reject();
    // The number dialog keeps only a pointer to this data set, so it is declared first and
    // outlives the dialog.
    kestrel::DataSet customers;
    client->OpenNamedQuery(customers, TSet_CustNewPhoneForm::customerQueryName());
    TSet_CustNewPhoneForm number(*client);
    number.ActionCode = 0;
    number.CustomerData = &customers;
    number.NewNumber = QStringLiteral("13900001111");
    demo::save(&number, out, QStringLiteral("customer_new_number"));
    number.reject();

    // The time comes from the client's clock, the one the picker's period is measured by in its
    // test. Calls stamped now fall within the week it opens with.
    const QString now = client->ClockTime().toString("yyyy-MM-dd HH:mm:ss");
    usersfixture::exec(db,
                       "insert into Cust_Tel_Record (Cust_Tel_Record_ID, Cust_ID, "
                       "User_Sale_Man_ID, Cust_Tel_Record_Type, Cust_Tel_Record_Phone, "
                       "Cust_Tel_Record_ChildPhone, Cust_Tel_Record_Date, Cust_Tel_Record_Memo) "
                       "values ('T1', 'A', ?, '已接电话', '88001234', '8001', ?, '询问报价'), "
                       "('T2', 'A', ?, '已拔电话', '0208800', '8002', ?, '')",
                       {client->CurrentUserID, now, client->CurrentUserID, now});
    TSelectTelRecordForm picker(*client);
    picker.ActionCode = 0;
    demo::save(&picker, out, QStringLiteral("call_picker"));
    // The record view reads the call data set that the picker filled on the same client, so the
    // picker stays open behind it and is rejected last.
    TSet_Tel_RecordForm view(*client);
    view.ActionCode = 2;
    demo::save(&view, out, QStringLiteral("call_record_view"));
    view.reject();
    picker.reject();

    // The call statistics over a week of calls.
    const QDate today = client->ClockTime().date();
    // Six entries, the same length as the cycle of days below, so a type always falls on the same
    // day: calls i and i + 6 share both. The twelve calls make six answered, four dialled and two
    // missed.
    const QStringList types = {"已接电话", "已拔电话", "未接电话",
                               "已接电话", "已接电话", "已拔电话"};
    // Call i lies i % 6 days back, at a quarter past an hour from 9 to 17. For i = 7 that is a
    // dialled call yesterday at 16:15 from 88001007, with 240000 as its CoTime, unread. The hour
    // is padded to two digits, so 9 becomes 09 and the times still sort as text.
    for (int i = 0; i < 12; ++i)
        usersfixture::exec(db,
                           "insert into Cust_Tel_Record (Cust_Tel_Record_ID, Cust_ID, "
                           "User_Sale_Man_ID, Cust_Tel_Record_Type, Cust_Tel_Record_Phone, "
                           "Cust_Tel_Record_ChildPhone, Cust_Tel_Record_Date, "
                           "Cust_Tel_Record_CoTime, Cust_Tel_Record_Readed) values "
                           "(?, 'A', ?, ?, ?, '8001', ?, ?, ?)",
                           {QStringLiteral("S%1").arg(i), client->CurrentUserID,
                            types[i % types.size()], QStringLiteral("8800%1").arg(1000 + i),
                            today.addDays(-(i % 6)).toString("yyyy-MM-dd") +
                                QStringLiteral(" %1:15:00").arg(9 + i % 9, 2, 10, QChar('0')),
                            30000 * (i + 1), i % 3 == 0 ? 1 : 0});
    {
        // A frame of its own in its own block: it and the statistics window are destroyed here,
        // well before the client they use.
        QMainWindow desk;
        QMdiArea* deskArea = demo::deskFrame(desk);
        auto* statistics = new TTelRecordAnalyseForm(client.get());
        deskArea->addSubWindow(statistics)->resize(1180, 640);
        desk.resize(1220, 700);
        demo::save(&desk, out, QStringLiteral("call_statistics_list"));
        // The chart is on the group page, so the page is turned before the pie is saved.
        statistics->Pages->setCurrentIndex(TTelRecordAnalyseForm::kGroupPage);
        demo::save(&desk, out, QStringLiteral("call_statistics_pie"));
        // Switches the same chart from pie to bars; the window and its data stay.
        statistics->Chart->kindList()->setCurrentIndex(1);
        demo::save(&desk, out, QStringLiteral("call_statistics_bar"));
    }

    // Colleagues with mobile and work numbers, added before the quick-dial and transfer dialogs
    // are built. The earlier pictures were taken without them.
    usersfixture::exec(db, "insert into User_Department (User_Department_ID, "
                           "User_Department_Name) values ('D1', '技术部')");
    usersfixture::exec(db, "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
                           "User_Department_ID, User_Sale_Man_Mobile, User_Sale_Man_MobileCode, "
                           "User_Sale_Man_PhoneWork) values ('U1', '张三', 'D1', "
                           "'13900001111', '101', '8101'), ('U2', '李四', 'D1', '13900002222', "
                           "'102', '8102')");
    // The dial request goes to a socket of this program, not to a server.
    QUdpSocket commands;
    // Port 0 lets the system pick a free one, so the number is known only after the bind and is
    // read back for the client. The socket lives until main returns; nothing reads what arrives.
    commands.bind(QHostAddress::LocalHost, 0);
    client->CommandPort = commands.localPort();
    // The dial pad takes no client, unlike the dialogs after it: it only collects a number.
    TSet_DialNumberForm pad;
    pad.ActionCode = 0;
    pad.numberBox()->setText(QStringLiteral("88001234"));
    demo::save(&pad, out, QStringLiteral("dial_pad"));
    pad.reject();
    // This dialog may send its request once shown, so the client's command port has to be set by
    // now.
    TSet_DialPhoneForm dialling(*client);
    dialling.ActionCode = 1;
    dialling.PhoneNumber = QStringLiteral("88001234");
    demo::save(&dialling, out, QStringLiteral("dialling"));
    dialling.reject();
    TSet_FastDailForm quick(*client);
    quick.ActionCode = 1;
    demo::save(&quick, out, QStringLiteral("quick_dial"));
    quick.reject();
    TSet_CallOtherPhoneForm transfer(*client);
    transfer.ActionCode = 0;
    demo::save(&transfer, out, QStringLiteral("call_transfer"));
    transfer.reject();
    return 0;
}
