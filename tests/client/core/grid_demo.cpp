// Renders the data grid, a list window in the main window's frame, the find dialog and a
// lookup combo to PNG files for looking at them. Usage: kestrel_grid_demo <output folder>
#include "DataSetFieldAccess.h"
#include "DemoShots.h"
#include "Filter.h"
#include "GridFixtures.h"
#include "GridHelpers.h"
#include "KestrelApplication.h"
#include "LQComboBox.h"
#include "LQDBGrid.h"
#include "LQDateEdit.h"
#include "T_MDI.h"
#include "T_Set.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QVBoxLayout>

using demo::save;

namespace {

// Puts a customer list into an MDI frame and saves it while it is driven step by step, so each
// picture shows the state left by the calls before it. CustomerList supplies the grid and ties the
// find dialog to it; main then sorts, searches and changes the search column on that one instance.
// The user editor at the end is independent of the list and runs on two small data sets filled in
// main. Nothing is compared: the exit code is 0 whatever the pictures look like.
class CustomerList : public TT_MDIForm
{
public:
    explicit CustomerList(kestrel::DataSet* ds)
    {
        setObjectName(QStringLiteral("CustListForm"));
        setWindowTitle(QStringLiteral("客户列表"));
        auto* layout = new QVBoxLayout(this);
        grid = new TLQDBGrid(this);
        grid->setObjectName(QStringLiteral("LQDBGrid1"));
        grid->setColumns({{"Cust_Name", QStringLiteral("客户名称"), 170},
                          {"Cust_Grade", QStringLiteral("等级"), 60},
                          {"Cust_IsVip", QStringLiteral("重要客户"), 70},
                          {"Cust_Credit", QStringLiteral("信用额度"), 80},
                          {"Cust_Date", QStringLiteral("建档日期"), 90}});
        grid->setDataSet(ds);
        layout->addWidget(grid);
        FindDialog->Grid = grid;
        FindDialog->FieldName = QStringLiteral("Cust_Name");
    }
    // Reads the count when called, so it has to be called again after a search; main does that
    // before the second window picture.
    void ShowStatus() override { ShowRecordCount(grid->dataSet()->recordCount()); }

    TLQDBGrid* grid = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    const QDir out = demo::outputFolder(argc, argv);
    QDir().mkpath(out.path());

    // Locals are destroyed in reverse order, so this data set outlives the main window, whose list
    // was given a bare pointer to it.
    auto customers = makeCustomerDataSet();
    QMainWindow main;
    QMdiArea* area = demo::deskFrame(main);
    // Has no parent yet; addSubWindow puts it into a subwindow that takes it over.
    auto* list = new CustomerList(customers.get());
    QMdiSubWindow* sub = area->addSubWindow(list);
    main.resize(680, 380);
    main.show();
    sub->resize(600, 280);
    list->show();
    GridHelpers::SortGridByField(list->grid, QStringLiteral("Cust_Grade"));
    // Record numbers start at 0, so this is the second record. It comes after the sort so that
    // sorting cannot move the cursor away again.
    customers->setRecNo(1);
    // Activated from the outside in: a widget receives the keyboard focus only when its window is
    // active.
    QApplication::setActiveWindow(&main);
    area->setActiveSubWindow(sub);
    list->grid->setFocus();
    list->ShowStatus();
    save(&main, out, QStringLiteral("list_window"));

    // the find dialog applied on the name column
    list->FindDialog->show();
    list->FindDialog->searchEdit()->setText(QStringLiteral("北京"));
    save(list->FindDialog, out, QStringLiteral("find_dialog"));
    list->FindDialog->suiButton1Click();
    list->ShowStatus();
    save(&main, out, QStringLiteral("list_window_found"));

    // find on a boolean column: the check box takes the text box's place
    list->FindDialog->FieldName = QStringLiteral("Cust_IsVip");
    list->FindDialog->show();
    save(list->FindDialog, out, QStringLiteral("find_dialog_boolean"));
    list->FindDialog->hide();

    // an editor with a lookup combo and a date edit bound to the data set
    kestrel::DataSet departments;
    departments.setFields({{QStringLiteral("User_Department_ID"), kestrel::FieldKind::Text, 36},
                           {QStringLiteral("User_Department_Name"), kestrel::FieldKind::Text, 50}});
    departments.open();
    departments.appendRecord({"d1", QStringLiteral("销售部")});
    departments.appendRecord({"d2", QStringLiteral("服务部")});
    departments.appendRecord({"d3", QStringLiteral("财务部")});
    kestrel::DataSet users;
    users.setFields({{QStringLiteral("User_Sale_Man_Name"), kestrel::FieldKind::Text, 50},
                     {QStringLiteral("User_Department_ID"), kestrel::FieldKind::Text, 36},
                     {QStringLiteral("User_Birthday"), kestrel::FieldKind::Text, 10}});
    users.open();
    users.appendRecord({QStringLiteral("张三"), "d2", "1990-06-18"});
    TT_SetForm editor;
    editor.setWindowTitle(QStringLiteral("用户资料"));
    editor.ActionCode = 1;
    // The layout belongs to the content panel, so addRow moves the controls there although they
    // are created as children of the editor.
    auto* form = new QFormLayout(editor.contentPanel());
    auto* name = new QLineEdit(users.text(u"User_Sale_Man_Name"), &editor);
    auto* combo = new TLQComboBox(&editor);
    auto* birthday = new TLQDateEdit(&editor);
    form->addRow(QStringLiteral("姓名："), name);
    form->addRow(QStringLiteral("部门："), combo);
    form->addRow(QStringLiteral("生日："), birthday);
    // The user record stores only the key d2; matched against User_Department_ID in departments,
    // that is 服务部.
    combo->BindLookup(&users, &departments, QStringLiteral("User_Department_ID"),
                      QStringLiteral("User_Department_ID"), QStringLiteral("User_Department_Name"));
    DataSetFieldAccess access(&users);
    birthday->BindField(&access, QStringLiteral("user_birthday"), true);
    editor.resize(320, 170);
    save(&editor, out, QStringLiteral("user_editor"));
    return 0;
}
