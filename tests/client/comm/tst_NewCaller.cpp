// The new-caller dialogs on SQLite: the refusals without customers, the customer area's
// editors reached through the openers, a number added to the customer shown, and a
// customer picked that the dialog's list did not hold yet.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "TelephonyFixture.h"

#include <AreaOpeners.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>
#include <NewPhoneRules.h>
#include <Set_CustNewPhone.h>
#include <Set_NewPhone.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using kestrel::DataSet;
using usersfixture::exec;
using usersfixture::scalar;

namespace {
// Sorts before "88001234" as text, which the expected lists and saved values below rely on.
const QString kCaller = QStringLiteral("13900001111");
}

class TestNewCaller : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void actionsNeedCustomersAndClose();
    void numberJoinsTheShownCustomer();
    void pickedCustomerIsLoaded();

private:
    QSqlDatabase db() const { return m_desk.db(); }
    void addCustomer(const QString& id, const QString& name, const QString& phone);
    // Reads the column straight from the database, so the checks see what was stored and not what
    // a data set still holds in memory.
    QString phoneOf(const QString& id)
    {
        return scalar(db(), "select Cust_Phone from Customers where Cust_ID = ?", {id});
    }

    // Started before and stopped after each test, so customers added by one test are not there in
    // the next.
    TelephonyFixture m_desk;
};

void TestNewCaller::init()
{
    QVERIFY(m_desk.start());
}

void TestNewCaller::cleanup()
{
    m_desk.stop();
}

// The customer is assigned to the signed-in user. A failed insert is recorded as a failure but
// returns from this helper alone; the calling test goes on.
void TestNewCaller::addCustomer(const QString& id, const QString& name, const QString& phone)
{
    QVERIFY(exec(db(),
                 "insert into Customers (Cust_ID, Cust_Name, Cust_Phone, User_Sale_Man_ID) "
                 "values (?, ?, ?, ?)",
                 {id, name, phone, m_desk.client->CurrentUserID}));
}

void TestNewCaller::actionsNeedCustomersAndClose()
{
    DialogRecorder dialogs;
    // The openers below write down the kind of editor and the number they get instead of opening a
    // window. One list serves both dialogs of this test, so it also shows the order of the calls.
    QStringList opened;
    AreaOpeners::newContactForCaller = [&](QWidget*, const QString& number) {
        opened << "contact " + number;
    };
    AreaOpeners::newCustomerForCaller = [&](QWidget*, const QString& number) {
        opened << "customer " + number;
    };
    {
        TSet_NewPhoneForm dialog(*m_desk.client);
        dialog.CallerNumber = kCaller;
        dialog.show();
        QCOMPARE(dialog.messagePanel()->text(), "新客户来电,来电号码:" + kCaller);
        // With no customer yet, a contact or a number has nothing to belong to. Both actions are
        // refused with their own text, the dialog stays open and no opener runs.
        dialog.AddContactClick();
        dialog.AddNumberClick();
        QCOMPARE(dialogs.texts(DialogKind::Information),
                 (QStringList{NewPhoneRules::NoCustomerForContactText(),
                              NewPhoneRules::NoCustomerForNumberText()}));
        QVERIFY(dialog.isVisible());
        QVERIFY(opened.isEmpty());
        // Adding a customer needs no existing one, so this action goes through and closes the
        // dialog.
        dialog.AddCustomerClick();
        QVERIFY(!dialog.isVisible());
    }
    // The customer window's list, as it stands after the customer was added.
    addCustomer("A", "甲公司", "88001234");
    // The row was inserted by plain SQL, so the open data set does not know it until it is opened
    // again.
    m_desk.client->ReopenDataSet(
        *m_desk.client->module(QStringLiteral("DM_CustManageForm"))->dataSet("pmx_CustManage"));
    TSet_NewPhoneForm dialog(*m_desk.client);
    dialog.CallerNumber = kCaller;
    dialog.show();
    dialog.AddContactClick();
    QVERIFY(!dialog.isVisible());
    // One entry per accepted action, each with the caller's number; the refused clicks left no
    // trace.
    QCOMPARE(opened, (QStringList{"customer " + kCaller, "contact " + kCaller}));
}

void TestNewCaller::numberJoinsTheShownCustomer()
{
    addCustomer("A", "甲公司", "88001234");
    // The second customer is there to show that saving changes just the one on display.
    addCustomer("B", "乙公司", "");
    DataSet customers;
    m_desk.client->OpenNamedQuery(customers, TSet_CustNewPhoneForm::customerQueryName());
    // The editor shows the customer on the current row of the data set, so the row is chosen
    // before the editor opens.
    QVERIFY(customers.locate(QStringLiteral("Cust_ID"), QStringLiteral("A")));
    const QString blank = NewPhoneRules::BlankEntry();

    TSet_CustNewPhoneForm editor(*m_desk.client);
    editor.ActionCode = 0;
    // The editor gets a pointer to the data set, which must outlive it; being declared first, it
    // is destroyed last.
    editor.CustomerData = &customers;
    editor.NewNumber = QStringLiteral("88001234");
    editor.show();
    QCOMPARE(editor.nameBox()->text(), QStringLiteral("甲公司"));
    // The new number equals the stored one and is listed all the same, giving two copies followed
    // by the blank entry.
    QCOMPARE(editor.phoneItems(), (QStringList{"88001234", "88001234", blank}));
    // One copy deleted; a typed number joins in text order.
    editor.phoneList()->setEditText(QStringLiteral("88001234"));
    // Delete works on the text in the box and removes one of the two equal entries.
    editor.DeletePhone();
    editor.phoneList()->setEditText(kCaller);
    editor.AddTypedPhone();
    QCOMPARE(editor.phoneItems(), (QStringList{kCaller, "88001234", blank}));
    editor.phoneList()->setEditText(blank);
    // The box holds the blank entry at this point, so no typed number waits to be merged and the
    // two listed ones are saved.
    editor.Confirm();
    QVERIFY(editor.Saved);
    QCOMPARE(phoneOf("A"), kCaller + ",88001234");
    QCOMPARE(phoneOf("B"), QString());
}

void TestNewCaller::pickedCustomerIsLoaded()
{
    addCustomer("A", "甲公司", "88001234");
    DataSet customers;
    m_desk.client->OpenNamedQuery(customers, TSet_CustNewPhoneForm::customerQueryName());
    // Inserted after the query was opened, so the editor's data set has no row for this customer.
    addCustomer("C", "丙公司", "");
    // The picker returns its choice through the two references; true means that a customer was
    // chosen.
    AreaOpeners::pickCustomer = [](QWidget*, QString& id, QString& name) {
        id = QStringLiteral("C");
        name = QStringLiteral("丙公司");
        return true;
    };
    TSet_CustNewPhoneForm editor(*m_desk.client);
    editor.ActionCode = 0;
    editor.CustomerData = &customers;
    editor.NewNumber = kCaller;
    editor.show();
    editor.ChooseCustomerClick();
    QCOMPARE(editor.nameBox()->text(), QStringLiteral("丙公司"));
    // The list is rebuilt for the picked customer: the new number stays, while 88001234 of the
    // first customer is gone.
    QCOMPARE(editor.phoneItems(), (QStringList{kCaller, NewPhoneRules::BlankEntry()}));
    editor.Confirm();
    QVERIFY(editor.Saved);
    QCOMPARE(phoneOf("C"), kCaller);
    // The customer shown before the choice keeps its number unchanged.
    QCOMPARE(phoneOf("A"), QStringLiteral("88001234"));
}

KESTREL_CLIENT_TEST_MAIN(TestNewCaller)
#include "tst_NewCaller.moc"
