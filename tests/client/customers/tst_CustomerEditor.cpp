// The customer editor on a fresh SQLite database (the local run mode): new and edited
// customers, the duplicate check by telephone list and by name, the telephone list, and a
// save the database refuses, which keeps the editor open with its input.

#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"

#include <CustomerRules.h>
#include <CustomerTabs.h>
#include <CustomersWindows.h>
#include <DM_CustManage.h>
#include <DataSet.h>
#include <Main.h>
#include <MainRules.h>
#include <Set_Customer.h>
#include <Set_RepetitiveCust.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using kestrel::DataSet;
using rightsfixture::count;
using rightsfixture::LocalClient;
using rightsfixture::scalar;

namespace {

// Runs one statement for a test's setup. On failure it logs the SQL with the driver's error text
// and returns false, so a QVERIFY around the call stops the test with the cause in the log.
bool exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}

} // namespace

// Each test works on a client and database of its own, holding one customer, 'OLD', with the
// telephone list "111,222". The tests fill in a real editor and press its buttons, then compare
// the database, the customer list and the dialogs that came up.
class TestCustomerEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newCustomerIsSaved();
    void duplicatePhones_data();
    void duplicatePhones();
    void editingDoesNotFindItself();
    void nameCheck();
    void refusedSaveKeepsEditorOpen();
    void enterAddsNumberDespiteMainHook();

private:
    // Action code 0 starts a new customer, 1 edits the current record of customers().
    std::unique_ptr<TSet_CustomerForm> openEditor(int actionCode);
    void typeCustomer(TSet_CustomerForm& editor, const QString& name, const QStringList& phones);
    DataSet& customers();

    std::unique_ptr<LocalClient> m_local;
    std::unique_ptr<DialogRecorder> m_dialogs;
    // Answers are used up from the front, one for each question. With the list empty, a question
    // counts as declined.
    QList<bool> m_duplicateAnswers; // "继续添加" when true
    // Holds one text for each question asked, so its size is also the number of questions.
    QStringList m_duplicateTexts;
};

void TestCustomerEditor::initTestCase()
{
    RegisterCustomersWindows();
    // The hook is static and set once, so it serves all tests of the class. It answers the
    // duplicate question by clicking a button from code, which lets a test press OK in the editor
    // without anyone at the screen. A failed QVERIFY in here leaves just the lambda; the test
    // function goes on.
    TSet_CustomerForm::dialogHook = [this](TT_SetForm* dialog) {
        auto* ask = qobject_cast<TSet_RepetitiveCustForm*>(dialog);
        QVERIFY(ask);
        m_duplicateTexts << ask->messageText();
        // The check for an empty list comes first because takeFirst() must not be called on one. A
        // question no test planned for is therefore declined, which keeps the editor open and
        // shows up in the checks after it.
        const bool go = !m_duplicateAnswers.isEmpty() && m_duplicateAnswers.takeFirst();
        dialog->show();
        (go ? dialog->okButton() : dialog->cancelButton())->click();
    };
}

void TestCustomerEditor::init()
{
    // The recorder is created before the client, so it is already there for a dialog raised while
    // the client starts.
    m_dialogs = std::make_unique<DialogRecorder>();
    m_local = std::make_unique<LocalClient>();
    QVERIFY(m_local->ok());
    // With 0 the editor looks for duplicates by telephone list. nameCheck() switches to 1, where
    // the name is compared instead.
    m_local->form->ClientType = 0;
    m_duplicateAnswers.clear();
    m_duplicateTexts.clear();
    // The row goes in before the list is opened, so the list contains it from the start. It
    // belongs to the current user, and its telephone list is the one the duplicate tests collide
    // with.
    QVERIFY(exec(m_local->db(),
                 QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_Phone, "
                                "User_Sale_Man_ID, Cust_RegTime, Cust_Prompt) values ('OLD', "
                                "'甲公司', '111,222', %1, '2026-01-05', 3)")
                     .arg(rightsfixture::quoted(m_local->form->CurrentUserID))));
    DataSet& list = customers();
    // The single record is the baseline for later counts: 2 after one successful save, and still 2
    // after a cancelled one.
    m_local->form->OpenDataSetForUser(list, true);
    QCOMPARE(list.recordCount(), 1);
}

void TestCustomerEditor::cleanup()
{
    // The client goes first, while the recorder still exists, the reverse of the order in init().
    m_local.reset();
    m_dialogs.reset();
}

DataSet& TestCustomerEditor::customers()
{
    // The data set is looked up on each call because init() builds a new client for each test. A
    // reference kept from an earlier test would point into a client that is gone.
    auto* module = m_local->form->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    Q_ASSERT(module);
    return module->set(TDM_CustManageForm::customerListName());
}

std::unique_ptr<TSet_CustomerForm> TestCustomerEditor::openEditor(int actionCode)
{
    auto* module = m_local->form->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    auto editor = std::make_unique<TSet_CustomerForm>(*module);
    // The data set and action code have to be set before show(). editingDoesNotFindItself() reads
    // the loaded telephone numbers as soon as this helper returns.
    editor->CustomerData = &customers();
    editor->ActionCode = actionCode;
    editor->show();
    return editor;
}

void TestCustomerEditor::typeCustomer(TSet_CustomerForm& editor, const QString& name,
                                      const QStringList& phones)
{
    editor.textEdit("Cust_Name")->setText(name);
    // Each number takes the path of a user's input: into the edit field, then added as if Enter
    // were pressed. An empty list leaves the telephone field untouched.
    for (const QString& phone : phones) {
        editor.phoneList()->setEditText(phone);
        editor.phoneEnter();
    }
}

void TestCustomerEditor::newCustomerIsSaved()
{
    auto editor = openEditor(0);
    // The tabs with related records stay disabled while the customer is still being entered.
    QVERIFY(!editor->relatedTabs()->isEnabled());
    typeCustomer(*editor, "乙公司", {"0571-1"});
    // Typed without Enter, still kept; the placeholder never reaches the field.
    editor->phoneList()->setEditText("13900000000");
    editor->okButton()->click();
    QVERIFY(!editor->isVisible());
    // The values are read with SQL instead of from the data set, which proves that the row reached
    // the database and not just the client's copy.
    QSqlDatabase db = m_local->db();
    QCOMPARE(scalar(db, "select Cust_Phone from Customers where Cust_Name = '乙公司'").toString(),
             QString("0571-1,13900000000"));
    // The registration date fits its ten characters on every database.
    const QString reg =
        scalar(db, "select Cust_RegTime from Customers where Cust_Name = '乙公司'").toString();
    QCOMPARE(reg.size(), 10);
    QCOMPARE(reg, m_local->form->GetServerTime().date().toString("yyyy-MM-dd"));
    QCOMPARE(scalar(db, "select User_Sale_Man_ID from Customers where Cust_Name = '乙公司'")
                 .toString(),
             m_local->form->CurrentUserID);
    // The list now holds 'OLD' and the new customer without being reopened, and no pending change
    // is left that a later save could send again.
    QCOMPARE(customers().recordCount(), 2);
    QVERIFY(!customers().hasChanges());
}

void TestCustomerEditor::duplicatePhones_data()
{
    // A row gives the numbers in typing order, the prepared answers, how many questions are
    // expected and whether the customer ends up in the database.
    QTest::addColumn<QStringList>("phones");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("saved");

    // The joined list is compared as a whole, so order counts: "222,111" differs from the stored
    // "111,222", and the customer is saved without a question.
    QTest::newRow("same numbers, other order: no duplicate")
        << QStringList{"222", "111"} << QList<bool>{} << 0 << true;
    QTest::newRow("same list, declined") << QStringList{"111", "222"} << QList<bool>{false} << 1
                                         << false;
    QTest::newRow("same list, 继续添加") << QStringList{"111", "222"} << QList<bool>{true} << 1
                                        << true;
}

void TestCustomerEditor::duplicatePhones()
{
    QFETCH(QStringList, phones);
    QFETCH(QList<bool>, answers);
    QFETCH(int, asked);
    QFETCH(bool, saved);
    // The answers must be in place before OK is clicked, since the question is asked and answered
    // inside that click.
    m_duplicateAnswers = answers;
    auto editor = openEditor(0);
    typeCustomer(*editor, "丙公司", phones);
    editor->okButton()->click();
    // The count is compared before the text is read, so first() is not reached on an empty list.
    QCOMPARE(m_duplicateTexts.size(), asked);
    if (asked)
        QCOMPARE(m_duplicateTexts.first(),
                 QString("客户电话'111,222'已经存在,存在的客户资料如下,是否继续添加?"));
    // Declining returns the user to the open editor; a save closes it.
    QCOMPARE(editor->isVisible(), !saved);
    QCOMPARE(count(m_local->db(), "select count(*) from Customers where Cust_Name = '丙公司'"),
             saved ? 1 : 0);
    // After a declined question the typed name is still there to be corrected.
    if (!saved)
        QCOMPARE(editor->textEdit("Cust_Name")->text(), QString("丙公司"));
}

void TestCustomerEditor::editingDoesNotFindItself()
{
    // The editor is given no customer ID. It edits the record the list stands on, so locate() has
    // to come first.
    QVERIFY(customers().locate(u"Cust_ID", "OLD"));
    auto editor = openEditor(1);
    QCOMPARE(editor->phoneNumbers(), QStringList({"111", "222"}));
    editor->textEdit("Cust_Address")->setText("杭州");
    editor->okButton()->click();
    // The record's own list "111,222" is in the table under 'OLD'. A duplicate check that did not
    // leave out the edited customer would ask here.
    QVERIFY(m_duplicateTexts.isEmpty());
    QVERIFY(!editor->isVisible());
    QCOMPARE(scalar(m_local->db(), "select Cust_Address from Customers where Cust_ID = 'OLD'")
                 .toString(),
             QString("杭州"));
    // The telephone list goes through the editor's list and back when just the address changes,
    // and has to come out with the same numbers in the same order.
    QCOMPARE(scalar(m_local->db(), "select Cust_Phone from Customers where Cust_ID = 'OLD'")
                 .toString(),
             QString("111,222"));
}

void TestCustomerEditor::nameCheck()
{
    m_local->form->ClientType = 1;
    auto editor = openEditor(0);
    // Both the name and the telephone list match 'OLD', so the missing telephone question shows
    // that this client type checks the name alone.
    typeCustomer(*editor, "甲公司", {"111", "222"});
    editor->okButton()->click();
    QVERIFY(editor->isVisible());
    QVERIFY(m_duplicateTexts.isEmpty());
    QVERIFY(m_dialogs->texts(DialogKind::Information).last().endsWith("'甲公司'\n已经存在！请检查。"));
    // An all-blank name is refused as empty.
    editor->textEdit("Cust_Name")->setText("   ");
    editor->okButton()->click();
    QVERIFY(m_dialogs->texts(DialogKind::Information).last().endsWith("不能为空！请检查。"));
    // The quote has to survive both the duplicate check and the save. The numbers still equal
    // those of 'OLD'; a telephone question would be declined by the empty answer list and leave
    // the editor open.
    editor->textEdit("Cust_Name")->setText("O'Brien");
    editor->okButton()->click();
    QVERIFY(!editor->isVisible());
    QCOMPARE(count(m_local->db(), "select count(*) from Customers where Cust_Name = 'O''Brien'"), 1);
}

void TestCustomerEditor::refusedSaveKeepsEditorOpen()
{
    QSqlDatabase db = m_local->db();
    // The trigger makes SQLite reject each insert into Customers, so the save fails in the
    // database after the editor's own checks have passed.
    QVERIFY(exec(db, "create trigger refuse_customer before insert on Customers "
                     "begin select raise(abort, 'refused'); end"));
    auto editor = openEditor(0);
    typeCustomer(*editor, "丁公司", {"0571-9"});
    editor->okButton()->click();
    QVERIFY(editor->isVisible());
    QCOMPARE(m_dialogs->texts(DialogKind::Error).size(), 1);
    QCOMPARE(editor->textEdit("Cust_Name")->text(), QString("丁公司"));
    QCOMPARE(editor->phoneNumbers(), QStringList({"0571-9"}));

    QVERIFY(exec(db, "drop trigger refuse_customer"));
    // The same editor is saved again with nothing retyped. One row in the table and two in the
    // list show that the failed attempt left no half-added record behind.
    editor->okButton()->click();
    QVERIFY(!editor->isVisible());
    QCOMPARE(count(db, "select count(*) from Customers where Cust_Name = '丁公司'"), 1);
    QCOMPARE(customers().recordCount(), 2);

    // Cancelling a new customer leaves nothing behind.
    auto second = openEditor(0);
    typeCustomer(*second, "戊公司", {});
    second->cancelButton()->click();
    QCOMPARE(customers().recordCount(), 2);
    QVERIFY(!customers().hasChanges());
}

void TestCustomerEditor::enterAddsNumberDespiteMainHook()
{
    auto editor = openEditor(0);
    QLineEdit* phone = editor->phoneList()->lineEdit();
    // The main window's key hook leaves Enter to the list instead of moving on.
    const MainRules::Focus focus = TMainForm::focusKind(phone);
    // The same key with the same arguments gives two results depending on the focused control:
    // nothing for the telephone list, a move to the next control for an ordinary field such as the
    // fax.
    QCOMPARE(MainRules::keyAction(Qt::Key_Return, Qt::NoModifier, true, focus),
             MainRules::Action::None);
    QCOMPARE(MainRules::keyAction(Qt::Key_Return, Qt::NoModifier, true,
                                  TMainForm::focusKind(editor->textEdit("Cust_Fax"))),
             MainRules::Action::NextControl);
    // The blanks around the number are dropped when it is added. Qt reports the main Enter key as
    // Key_Return and the keypad's as Key_Enter, so both are tried.
    editor->phoneList()->setEditText(" 0571-2 ");
    QTest::keyClick(phone, Qt::Key_Return);
    editor->phoneList()->setEditText(R"(12345678901)");
    QTest::keyClick(phone, Qt::Key_Enter);
    QCOMPARE(editor->phoneNumbers(), QStringList({"0571-2", "12345678901"}));
    // The placeholder stays the last item of the box as numbers are added, while phoneNumbers()
    // leaves it out.
    QCOMPARE(editor->phoneList()->itemText(editor->phoneList()->count() - 1),
             CustomerRules::phonePlaceholder());
    // The number in the edit field is the one a double click removes.
    editor->phoneList()->setEditText("0571-2");
    editor->phoneDoubleClick();
    QCOMPARE(editor->phoneNumbers(), QStringList({"12345678901"}));
}

KESTREL_CLIENT_TEST_MAIN(TestCustomerEditor)
#include "tst_CustomerEditor.moc"
