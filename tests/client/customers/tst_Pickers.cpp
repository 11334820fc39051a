// The pickers, the visible-column chooser and their checks, on a fresh SQLite database.

#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"

#include <AreaOpeners.h>
#include <ClientConfig.h>
#include <CustomersWindows.h>
#include <DM_CustManage.h>
#include <DM_User.h>
#include <DataSet.h>
#include <SelectCust_Bond_Man.h>
#include <SelectCustomer.h>
#include <SelectCustomerFiled.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using kestrel::DataSet;
using rightsfixture::LocalClient;

// Drives the picker dialogs through a static runHook: a test installs a lambda, calls the opener,
// and the lambda plays the user by typing, selecting and clicking. visibleColumns builds its
// chooser directly instead and clicks on it. init() gives every test a new client and recorder, so
// rows and recorded messages do not carry over.
class TestPickers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void customerPicker();
    void customerListLoadedOnce();
    void staffPicker();
    void visibleColumns();

private:
    // Looked up on each call because init() replaces the client for every test. The result is
    // dereferenced unchecked, so the module has to exist by then.
    TDM_CustManageForm& module()
    {
        return *m_local->form->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    }

    // cleanup() resets these two by hand, client first. Left to the destructor the order would be
    // the opposite, since members are destroyed in reverse order of declaration.
    std::unique_ptr<LocalClient> m_local;
    std::unique_ptr<DialogRecorder> m_dialogs;
};

void TestPickers::initTestCase()
{
    RegisterCustomersWindows();
}

void TestPickers::init()
{
    m_dialogs = std::make_unique<DialogRecorder>();
    m_local = std::make_unique<LocalClient>();
    QVERIFY(m_local->ok());
    QSqlQuery q(m_local->db());
    // The single arg() call fills every %1, so all three customers belong to the logged-in user.
    // The doubled quote is SQL escaping; the stored name is O'Brien.
    QVERIFY(q.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) "
                                  "values ('A', '杭州华联', %1), ('B', '宁波华联', %1), "
                                  "('C', 'O''Brien', %1)")
                       .arg(rightsfixture::quoted(m_local->form->CurrentUserID))));
    m_local->form->LoadFieldCaptions();
}

// The hooks are static and some of their lambdas refer to locals of the finished test, so they are
// emptied before another test could run them.
void TestPickers::cleanup()
{
    TSelectCustomerForm::runHook = {};
    TSelectCust_Bond_ManForm::runHook = {};
    m_local.reset();
    m_dialogs.reset();
}

void TestPickers::customerPicker()
{
    QStringList shown;
    TSelectCustomerForm::runHook = [&](TListPickerForm* picker) {
        picker->show();
        picker->searchBox()->setText("华联");
        shown << QString::number(picker->list().recordCount());
        picker->searchBox()->setText("没有");
        picker->okButton()->click(); // nothing shown: asks for a choice, stays open
        QVERIFY(picker->isVisible());
        // The quote must be matched as plain text: 'B occurs in O'Brien alone, so one row is left
        // and OK returns customer C.
        picker->searchBox()->setText("'B");
        QCOMPARE(picker->list().recordCount(), 1);
        picker->okButton()->click();
    };
    QString id = "unchanged", name = "unchanged";
    QVERIFY(AreaOpeners::pickCustomer(nullptr, id, name));
    QCOMPARE(shown, QStringList({"2"}));
    QCOMPARE(m_dialogs->texts(DialogKind::Information), QStringList({"请选择客户名称"}));
    QCOMPARE(id, QString("C"));
    QCOMPARE(name, QString("O'Brien"));

    TSelectCustomerForm::runHook = [](TListPickerForm* picker) {
        picker->show();
        picker->cancelButton()->click();
    };
    // Cancel gives false and leaves id at C from the first call.
    QVERIFY(!AreaOpeners::pickCustomer(nullptr, id, name));
    QCOMPARE(id, QString("C"));
}

// The second pick still sees 3 rows although customer D is already in the table; the fourth row
// appears after the data set is reopened.
void TestPickers::customerListLoadedOnce()
{
    int rows = 0;
    TSelectCustomerForm::runHook = [&](TListPickerForm* picker) {
        rows = picker->list().recordCount();
        picker->show();
        picker->cancelButton()->click();
    };
    QString id, name;
    AreaOpeners::pickCustomer(nullptr, id, name);
    QCOMPARE(rows, 3);
    QSqlQuery q(m_local->db());
    QVERIFY(q.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) "
                                  "values ('D', '新客户', %1)")
                       .arg(rightsfixture::quoted(m_local->form->CurrentUserID))));
    AreaOpeners::pickCustomer(nullptr, id, name);
    QCOMPARE(rows, 3);
    m_local->form->ReopenDataSet(module().set("pmx_SelectCustomer"));
    AreaOpeners::pickCustomer(nullptr, id, name);
    QCOMPARE(rows, 4);
}

void TestPickers::staffPicker()
{
    QSqlQuery q(m_local->db());
    QVERIFY(q.exec("insert into User_Department (User_Department_ID, User_Department_Name) "
                   "values ('D-S', '销售部')"));
    QVERIFY(q.exec("insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
                   "User_Department_ID) values ('U1', '张三', 'D-S'), ('U2', '李四', 'D-S')"));
    // The new rows went in by plain SQL, so a list that is already loaded must be reopened to show
    // them. Inactive sets are left alone.
    if (TDM_UserForm* base = m_local->form->baseData()) {
        for (const char* name : {"pmx_User_Sale_Man", "pmx_User_Department"}) {
            DataSet* ds = base->addDataSet(name);
            if (ds->isActive())
                m_local->form->ReopenDataSet(*ds);
        }
    }
    // Counted from the table, since it may hold users besides U1 and U2; addAll() must reach this
    // number even with a department selected.
    const int everyone =
        rightsfixture::count(m_local->db(), "select count(*) from User_Sale_Man");
    QString names;
    TSelectCust_Bond_ManForm::runHook = [&](TSelectCust_Bond_ManForm* picker) {
        picker->show();
        picker->departments()->setCurrentText("销售部");
        QCOMPARE(picker->users().recordCount(), 2);
        picker->userGrid()->selectRow(0);
        picker->addSelected();
        picker->addSelected(); // already chosen: not twice
        QCOMPARE(picker->chosen().recordCount(), 1);
        picker->addAll(); // every user, whatever the department
        QCOMPARE(picker->chosen().recordCount(), everyone);
        picker->removeAll();
        picker->okButton()->click();
    };
    // An empty choice is a valid answer: OK returns true and names comes back empty.
    QVERIFY(TSelectCust_Bond_ManForm::SelectStaff(*m_local->form, nullptr, "选择服务人员", names));
    QCOMPARE(names, QString());

    // With the department filter on, selectAll() covers its two users, and their names come back
    // joined by a comma. The order is not checked.
    TSelectCust_Bond_ManForm::runHook = [&](TSelectCust_Bond_ManForm* picker) {
        picker->show();
        picker->departments()->setCurrentText("销售部");
        picker->userGrid()->selectAll();
        picker->addSelected();
        picker->okButton()->click();
    };
    QVERIFY(TSelectCust_Bond_ManForm::SelectStaff(*m_local->form, nullptr, "选择服务人员", names));
    QCOMPARE(names.split(',').size(), 2);
    QVERIFY(names.contains("张三") && names.contains("李四"));
}

void TestPickers::visibleColumns()
{
    QTemporaryDir dir;
    m_local->form->UserSettings.setPath(dir.filePath("UserCtrl.dll"));
    // The setting lists hidden columns by zero-based position, so 30 is the last of the 31
    // entries. Hidden columns start unselected.
    m_local->form->UserSettings.setValue(UserInterfaceSettings::customerSection(), "隐藏字段",
                                         "1,30");
    TSelectCustomerField chooser(*m_local->form);
    chooser.show();
    QListWidget* list = chooser.fieldList();
    QCOMPARE(list->count(), 31);
    QVERIFY(!list->item(1)->isSelected());
    QVERIFY(!list->item(30)->isSelected());
    QVERIFY(list->item(0)->isSelected());
    list->clearSelection();
    chooser.okButton()->click();
    QVERIFY(chooser.isVisible());
    QCOMPARE(m_dialogs->texts(DialogKind::Information), QStringList({"请选择显示字段!"}));
    list->selectAll();
    // Deselected as 5, then 2, but stored as "2,5": the positions are written in ascending order.
    list->item(5)->setSelected(false);
    list->item(2)->setSelected(false);
    chooser.okButton()->click();
    QVERIFY(!chooser.isVisible());
    // A fresh IniFile reads the file back from disk, so the check does not rest on the client's
    // own copy of the settings.
    IniFile saved(dir.filePath("UserCtrl.dll"));
    QVERIFY(saved.load());
    QCOMPARE(UserInterfaceSettings::read(saved).hiddenCustomerFields, QString("2,5"));
    QVERIFY(m_dialogs->texts(DialogKind::Error).isEmpty());
}

KESTREL_CLIENT_TEST_MAIN(TestPickers)
#include "tst_Pickers.moc"
