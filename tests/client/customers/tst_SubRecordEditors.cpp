// The customer sub-record editors on a fresh SQLite database (the local run mode): defaults
// of new records, the checks in order, saving through the data module, and a refused save
// that keeps the editor open with its input.

#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"

#include <CustomersWindows.h>
#include <DM_CustManage.h>
#include <DataSet.h>
#include <LQDateEdit.h>
#include <Set_Cust_Bond_Man.h>
#include <Set_Cust_Contract.h>
#include <Set_Cust_Keep.h>
#include <Set_Cust_ReVisit.h>

#include <LQDBGrid.h>
#include <QFormLayout>
#include <QLabel>
#include <Set_Cust_Share.h>
#include <Set_Cust_Stop.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using kestrel::DataSet;
using rightsfixture::count;
using rightsfixture::LocalClient;
using rightsfixture::scalar;

namespace {

// Runs one statement and returns false on failure, so that callers can wrap it in QVERIFY. The
// statement and the driver's error text go to the log, because QVERIFY alone would not show why it
// failed. The database is passed by value at no real cost: QSqlDatabase is a handle, and its
// copies share one connection.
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

// Each test hands an editor its action code (0 for a new record, 1 for an edit) or customer keys,
// plus the data sets it works on, shows it, fills the widgets and clicks OK. A save is then judged
// twice: the editor must have closed, and a direct SQL query must find the row. A refusal must
// leave the editor visible and a message in m_dialogs. init() supplies the common rows, the
// current customer C1 and a fixed clock that the expected values depend on.
class TestSubRecordEditors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stopDefaultsChecksAndSave();
    void stopRefusedSaveKeepsInput();
    void contactNames_data();
    void contactNames();
    void contactFromCaller();
    void contactRecordMakesLinkedSheet_data();
    void contactRecordMakesLinkedSheet();
    void contactRecordFailedSaveLeavesNothing();
    void contactRecordEditFollowsSheet();
    void shareOneCustomer();
    void revisitDefaultsAndSave();
    void contractNumberSeriesAndRenumbering();
    void shareSeveralCustomers();

private:
    // Shared start of the contact record tests; the caller owns the returned editor.
    std::unique_ptr<TSet_Cust_KeepForm> openKeep(int actionCode);

private:
    TDM_CustManageForm& module();
    DataSet& openSet(const QString& name);

    // The recorder is created before the client and reset after it, so it is there for the
    // client's whole life.
    std::unique_ptr<LocalClient> m_local;
    std::unique_ptr<DialogRecorder> m_dialogs;
};

// Runs once, before the first init(), so the customer windows are registered before any client is
// created.
void TestSubRecordEditors::initTestCase()
{
    RegisterCustomersWindows();
}

// Rebuilds everything for each test. The order matters: rows are inserted before the customer list
// is opened, and the cursor and the clock are set last, on the finished client.
void TestSubRecordEditors::init()
{
    m_dialogs = std::make_unique<DialogRecorder>();
    m_local = std::make_unique<LocalClient>();
    QVERIFY(m_local->ok());
    QSqlDatabase db = m_local->db();
    QVERIFY(exec(db, QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_Phone, "
                                    "User_Sale_Man_ID, Cust_RegTime) values ('C1', '甲公司', "
                                    "'111', %1, '2026-01-05')")
                         .arg(rightsfixture::quoted(m_local->form->CurrentUserID))));
    QVERIFY(exec(db, "insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) values "
                     "('C2', '乙公司', " + rightsfixture::quoted(m_local->form->CurrentUserID)
                         + ")"));
    // One contact per customer, with different names. contactNames needs this to tell a name taken
    // at the same customer from one taken elsewhere, and the contact lists of the other editors
    // must show exactly one entry.
    QVERIFY(exec(db, "insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, Cust_Bond_Man_Name) "
                     "values ('B1', 'C1', '张三'), ('B2', 'C2', '李四')"));
    QVERIFY(exec(db, "insert into Cust_Expenses_Type (Cust_Expenses_Type_ID, "
                     "Cust_Expenses_Type_Name) values ('TX1', '测试交通费')"));
    QVERIFY(exec(db, "insert into Cust_Fashion (Cust_Fashion_ID, Cust_Fashion_Name) "
                     "values ('FX1', '测试上门')"));
    QVERIFY(exec(db, "insert into Cust_FashNature (Cust_FashNature_ID, Cust_FashNature_Name) "
                     "values ('NX1', '测试对方联系')"));
    // This time lies between the two dates used by contactRecordMakesLinkedSheet: 17 December must
    // move it forward, 1 December must leave it.
    QVERIFY(exec(db, "update Customers set Cust_LastTime = '2026-12-10 08:00:00' "
                     "where Cust_ID = 'C1'"));
    QVERIFY(exec(db, "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name) "
                     "values ('U2', '测试乙'), ('U3', '测试丙')"));
    // An existing share, C1 with U2. shareOneCustomer expects it preselected, and
    // shareSeveralCustomers expects it removed.
    QVERIFY(exec(db, "insert into Cust_Sale_Man_List (Cust_Sale_Man_List_ID, Cust_ID, "
                     "User_Sale_Man_ID) values ('S1', 'C1', 'U2')"));
    QVERIFY(exec(db, "insert into Cust_StopReason (Cust_StopReason_ID, Cust_StopReason_Name) "
                     "values ('R1', '倒闭'), ('R2', '转行')"));
    // The user list was loaded when the client started, before these users.
    m_local->form->ReopenDataSet(*m_local->form->baseData()->addDataSet("pmx_User_Sale_Man"));
    DataSet& customers = openSet(TDM_CustManageForm::customerListName());
    QCOMPARE(customers.recordCount(), 2);
    // Editors that get the customer list as CustomerData work on its current row, so a test that
    // does not move the cursor works on C1.
    QVERIFY(customers.locate(u"Cust_ID", "C1"));
    // Fixes "now" at 17 December 2026, 09:30, so that default dates and times can be compared with
    // constants.
    m_local->form->clock().setTestClock([] { return QDateTime(QDate(2026, 12, 17), QTime(9, 30)); });
}

void TestSubRecordEditors::cleanup()
{
    m_local.reset();
    m_dialogs.reset();
}

// Fetched from the current client on each call, since a reference kept from an earlier test would
// point into a client that cleanup() has destroyed.
TDM_CustManageForm& TestSubRecordEditors::module()
{
    auto* found = m_local->form->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    Q_ASSERT(found);
    return *found;
}

// Opens the named set of the module through the client form and returns a reference to it. Editors
// receive its address, so the set has to outlive them; it does, because the client stays until
// cleanup(). Rows added by plain SQL should be inserted before this call.
DataSet& TestSubRecordEditors::openSet(const QString& name)
{
    DataSet& set = module().set(name);
    m_local->form->OpenDataSetForUser(set, true);
    return set;
}

// Clicks OK three times on a new record: without a reason, without a date, and complete. Each
// refusal adds exactly one message. A second editor then changes the saved row.
void TestSubRecordEditors::stopDefaultsChecksAndSave()
{
    DataSet& stops = openSet("pmx_Cust_Stop");
    TSet_Cust_StopForm editor(module());
    editor.ActionCode = 0;
    editor.StopData = &stops;
    editor.CustID = "C1";
    editor.show();
    QCOMPARE(editor.windowTitle(), QString("新增终止合作"));
    QCOMPARE(editor.dateEdit()->dateValue(), QDate(2026, 12, 17));
    QVERIFY(editor.reasonChoice()->findText("倒闭") >= 0);
    // No reason is preselected, so that the user has to make a choice; the first OK is refused for
    // that.
    QCOMPARE(editor.reasonChoice()->currentIndex(), -1);

    editor.okButton()->click();
    QVERIFY(editor.isVisible());
    QCOMPARE(m_dialogs->allTexts().size(), 1);
    QVERIFY(m_dialogs->allTexts().constLast().startsWith("请选择 "));

    editor.reasonChoice()->setCurrentIndex(editor.reasonChoice()->findText("转行"));
    // With the reason now valid, the cleared date is the one thing left to refuse, so the message
    // count going from 1 to 2 belongs to the date check.
    editor.dateEdit()->clearDate();
    editor.okButton()->click();
    QVERIFY(editor.isVisible());
    QCOMPARE(m_dialogs->allTexts().size(), 2);

    // One day before the clock's date, so the stored value shows that the input was saved and not
    // the default.
    editor.dateEdit()->setDateValue(QDate(2026, 12, 16));
    editor.memoEdit()->setPlainText("不再合作");
    editor.okButton()->click();
    QVERIFY(!editor.isVisible());
    QSqlDatabase db = m_local->db();
    QCOMPARE(count(db, "select count(*) from Cust_Stop where Cust_ID = 'C1' and "
                       "Cust_StopReason_ID = 'R2' and Cust_Stop_DateTime = '2026-12-16' and "
                       "Cust_Stop_Memo = '不再合作'"),
             1);
    // The editor has no field set for the user here; the row gets the logged-in one.
    QCOMPARE(scalar(db, "select User_Sale_Man_ID from Cust_Stop").toString(),
             m_local->form->CurrentUserID);

    // Editing keeps the row's key and changes the reason.
    TSet_Cust_StopForm edit(module());
    // Action 1 edits the current row of StopData, which is the single row just saved. The combo
    // box must therefore open on 转行, the reason stored as R2.
    edit.ActionCode = 1;
    edit.StopData = &stops;
    edit.CustID = "C1";
    edit.show();
    QCOMPARE(edit.windowTitle(), QString("编辑终止合作"));
    QCOMPARE(edit.reasonChoice()->currentText(), QString("转行"));
    edit.reasonChoice()->setCurrentIndex(edit.reasonChoice()->findText("倒闭"));
    edit.okButton()->click();
    QCOMPARE(count(db, "select count(*) from Cust_Stop where Cust_StopReason_ID = 'R1'"), 1);
    // A total of one row shows that the edit updated the row and did not insert another.
    QCOMPARE(count(db, "select count(*) from Cust_Stop"), 1);
}

// The refusal comes from the database, after the editor's own checks have passed. It must leave
// the editor usable, so that the same click succeeds once the cause is gone.
void TestSubRecordEditors::stopRefusedSaveKeepsInput()
{
    QSqlDatabase db = m_local->db();
    // raise(abort) makes SQLite fail the insert and undo that statement, which stands in for any
    // refusal by the server side of the save.
    QVERIFY(exec(db, "create trigger refuse_stop before insert on Cust_Stop "
                     "begin select raise(abort, 'refused'); end"));
    DataSet& stops = openSet("pmx_Cust_Stop");
    TSet_Cust_StopForm editor(module());
    editor.ActionCode = 0;
    editor.StopData = &stops;
    editor.CustID = "C1";
    editor.show();
    editor.reasonChoice()->setCurrentIndex(0);
    editor.memoEdit()->setPlainText("原因");
    editor.okButton()->click();
    QVERIFY(editor.isVisible());
    QCOMPARE(m_dialogs->texts(DialogKind::Error).size(), 1);
    QCOMPARE(editor.memoEdit()->toPlainText(), QString("原因"));

    QVERIFY(exec(db, "drop trigger refuse_stop"));
    // The second click saves without any new input. One row in both the table and the data set
    // shows that the refused attempt left no extra record behind.
    editor.okButton()->click();
    QVERIFY(!editor.isVisible());
    QCOMPARE(count(db, "select count(*) from Cust_Stop"), 1);
    QCOMPARE(stops.recordCount(), 1);
}

// Qt Test calls this first and then runs contactNames() once for each row, with init() and
// cleanup() around every run. The cases rest on the seeded contacts: 张三 (B1) at C1 and 李四 (B2) at
// C2.
void TestSubRecordEditors::contactNames_data()
{
    QTest::addColumn<int>("actionCode");
    QTest::addColumn<QString>("editedId"); // the contact edited (action 1)
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("moveTo"); // another customer chosen with "..."
    QTest::addColumn<bool>("saved");

    // The current customer is C1, which already has a 张三.
    QTest::newRow("same customer refused") << 0 << "" << "张三" << "" << false;
    // Names have to be unique within one customer, not overall: 李四 exists at C2, so C1 may have
    // one too.
    QTest::newRow("other customer's name") << 0 << "" << "李四" << "" << true;
    // The check must leave out the edited row itself, otherwise saving B1 unchanged would be
    // refused as a duplicate of B1.
    QTest::newRow("own row passes") << 1 << "B1" << "张三" << "" << true;
    // The name is checked against the customer chosen last. B1 becomes 李四 and moves to C2, where
    // B2 already has that name.
    QTest::newRow("moved onto a namesake") << 1 << "B1" << "李四" << "C2|乙公司" << false;
    // The opposite case: B2 moves to C1, whose one contact is 张三, so 李四 is free there.
    QTest::newRow("moved, name free there") << 1 << "B2" << "李四" << "C1|甲公司" << true;
    // The trailing blank makes this a different name from 张三, and it must be stored with the
    // blank.
    QTest::newRow("blanks kept as typed") << 0 << "" << "张三 " << "" << true;
    // Two blanks count as empty, although a trailing blank after a name is kept.
    QTest::newRow("empty name") << 0 << "" << "  " << "" << false;
}

void TestSubRecordEditors::contactNames()
{
    QFETCH(int, actionCode);
    QFETCH(QString, editedId);
    QFETCH(QString, name);
    QFETCH(QString, moveTo);
    QFETCH(bool, saved);
    DataSet& contacts = openSet("pmx_Cust_Bond_Man");
    // An edit works on the current row of the contact set, so the cursor is placed before the
    // editor is built.
    if (!editedId.isEmpty())
        QVERIFY(contacts.locate(u"Cust_Bond_Man_ID", editedId));
    TSet_Cust_Bond_ManForm editor(module());
    editor.ActionCode = actionCode;
    editor.ContactData = &contacts;
    editor.CustomerData = &module().set(TDM_CustManageForm::customerListName());
    editor.show();
    editor.textEdit("Cust_Bond_Man_Name")->setText(name);
    // Splits at the bar: "C2|乙公司" gives the key C2 and the name 乙公司. This comes after the name is
    // typed, so the check at OK sees both changes.
    if (!moveTo.isEmpty())
        editor.moveToCustomer(moveTo.section('|', 0, 0), moveTo.section('|', 1));
    editor.okButton()->click();
    // A closed editor means a save, and a save must come without any message; a refusal must show
    // one.
    QCOMPARE(!editor.isVisible(), saved);
    QCOMPARE(m_dialogs->allTexts().isEmpty(), saved);
    if (!saved) {
        // Cancelling after a refusal must also drop the pending row or edit, or the next save of
        // this set could still carry it.
        editor.cancelButton()->click();
        QVERIFY(!contacts.hasChanges());
        return;
    }
    // The key of a new contact is not known beforehand. It is read from the set, which must still
    // stand on the saved row.
    const QString id = editedId.isEmpty() ? contacts.text(u"Cust_Bond_Man_ID") : editedId;
    QCOMPARE(count(m_local->db(), "select count(*) from Cust_Bond_Man where Cust_Bond_Man_ID = '"
                                      + id + "' and Cust_Bond_Man_Name = '" + name + "'"),
             1);
}

// A new contact opened for a phone number. The number is offered as both mobile and work phone,
// the customer comes from the current row, and the untouched defaults must reach the table
// together with the typed fields.
void TestSubRecordEditors::contactFromCaller()
{
    DataSet& contacts = openSet("pmx_Cust_Bond_Man");
    TSet_Cust_Bond_ManForm editor(module());
    editor.ActionCode = 0;
    editor.ContactData = &contacts;
    editor.CustomerData = &module().set(TDM_CustManageForm::customerListName());
    editor.CallerNumber = "13800000001";
    editor.show();
    QCOMPARE(editor.windowTitle(), QString("新增联系人信息"));
    QCOMPARE(editor.customerNameBox()->text(), QString("甲公司"));
    QCOMPARE(editor.textEdit("Cust_Bond_Man_Mobile")->text(), QString("13800000001"));
    QCOMPARE(editor.textEdit("Cust_Bond_Man_PhoneWork")->text(), QString("13800000001"));
    QCOMPARE(editor.sexChoice()->currentText(), QString("男"));
    editor.textEdit("Cust_Bond_Man_Name")->setText("王五");
    // A leap day, which must arrive in the table unchanged as 1980-02-29.
    editor.dateEdit("Cust_Bond_Man_Birthday")->setDateValue(QDate(1980, 2, 29));
    editor.okButton()->click();
    QVERIFY(!editor.isVisible());
    QSqlDatabase db = m_local->db();
    QCOMPARE(count(db, "select count(*) from Cust_Bond_Man where Cust_ID = 'C1' and "
                       "Cust_Bond_Man_Name = '王五' and Cust_Bond_Man_Sex = '男' and "
                       "Cust_Bond_Man_Mobile = '13800000001' and "
                       "Cust_Bond_Man_PhoneWork = '13800000001' and "
                       "Cust_Bond_Man_Birthday = '1980-02-29' and Cust_Bond_Man_IfMain = 0"),
             1);
}

// Fills in all inputs before show(), then returns the visible editor. The data sets stay with the
// module and are passed as plain pointers. For an edit, the caller first puts pmx_Cust_Keep on the
// wanted record.
std::unique_ptr<TSet_Cust_KeepForm> TestSubRecordEditors::openKeep(int actionCode)
{
    auto editor = std::make_unique<TSet_Cust_KeepForm>(module());
    editor->ActionCode = actionCode;
    editor->CustomerData = &module().set(TDM_CustManageForm::customerListName());
    editor->KeepData = &openSet("pmx_Cust_Keep");
    editor->ContactData = &openSet("pmx_Cust_Bond_Man");
    editor->show();
    return editor;
}

// The two rows vary money and date together. An amount above 0 with a type makes one expense
// sheet, and a date after the stored last contact moves it to that date plus the clock time: 17
// December and 09:30 give 2026-12-17 09:30:00. Money 0 makes no sheet even with a type chosen, and
// 1 December lies before the stored 10 December, which therefore stays.
void TestSubRecordEditors::contactRecordMakesLinkedSheet_data()
{
    QTest::addColumn<QString>("money");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("sheets");
    QTest::addColumn<QString>("lastTime");

    QTest::newRow("money and type, later date")
        << "35.5" << QDate(2026, 12, 17) << 1 << "2026-12-17 09:30:00";
    QTest::newRow("money 0, earlier date") << "0" << QDate(2026, 12, 1) << 0
                                           << "2026-12-10 08:00:00";
}

// Saves one new contact record and follows its effects into three tables: the record itself, its
// expense sheet and the customer's last contact time.
void TestSubRecordEditors::contactRecordMakesLinkedSheet()
{
    QFETCH(QString, money);
    QFETCH(QDate, date);
    QFETCH(int, sheets);
    QFETCH(QString, lastTime);
    auto editor = openKeep(0);
    QCOMPARE(editor->windowTitle(), QString("新增联系记录"));
    QCOMPARE(editor->trackDateEdit()->dateValue(), QDate(2026, 12, 17));
    QCOMPARE(editor->timeEdit()->text(), QString("09:30:00")); // the clock
    // Replaces the default date with the one of the data row; the time stays as the clock gave it
    // and becomes part of the last contact time.
    editor->trackDateEdit()->setDateValue(date);
    editor->fashionChoice()->setCurrentIndex(editor->fashionChoice()->findText("测试上门"));
    editor->natureChoice()->setCurrentIndex(editor->natureChoice()->findText("测试对方联系"));
    editor->contactChoice()->setCurrentIndex(editor->contactChoice()->findText("张三"));
    QCOMPARE(editor->contactChoice()->count(), 1); // only this customer's contacts
    editor->contentEdit()->setPlainText("介绍新产品");
    editor->moneyEdit()->setText(money);
    editor->typeChoice()->setCurrentIndex(editor->typeChoice()->findText("测试交通费"));
    editor->okButton()->click();
    // The recorded messages are joined into the failure text, so a refused save shows which check
    // stopped it.
    QVERIFY2(!editor->isVisible(), qPrintable(m_dialogs->allTexts().join('|')));
    QVERIFY(!editor->SavedKeepID.isEmpty());

    QSqlDatabase db = m_local->db();
    // SavedKeepID must be the key of the stored row, so the query finds the record through it and
    // checks the chosen keys: FX1 for the way of contact and B1 for the person.
    QCOMPARE(count(db, "select count(*) from Cust_Keep where Cust_Keep_ID = '" + editor->SavedKeepID
                           + "' and Cust_Fashion_ID = 'FX1' and Cust_Bond_Man_ID = 'B1' and "
                             "User_Sale_Man_ID = " + rightsfixture::quoted(m_local->form->CurrentUserID)),
             1);
    QCOMPARE(count(db, "select count(*) from Cust_Expenses"), sheets);
    QCOMPARE(scalar(db, "select Cust_LastTime from Customers where Cust_ID = 'C1'").toString(),
             lastTime);
    if (sheets == 0) {
        // Without a sheet the link column must be NULL.
        QVERIFY(scalar(db, "select Cust_Expenses_ID from Cust_Keep").isNull());
        return;
    }
    // The number is read from the record and then used to find the sheet, which proves the link
    // between the two as well as the sheet's content.
    const QString number = scalar(db, "select Cust_Expenses_ID from Cust_Keep").toString();
    QVERIFY2(number.startsWith("FY"), qPrintable(number));
    // The sheet takes its values from the record: the amount, the type key, the customer's name
    // and the contact text as its reason. It starts as not submitted.
    QCOMPARE(count(db, "select count(*) from Cust_Expenses where Cust_Expenses_ID = '" + number
                           + "' and Cust_Expenses_Sum_Money = 35.5 and Cust_Expenses_Type_ID = 'TX1' "
                             "and Cust_Expenses_Cust_Name = '甲公司' and Cust_Expenses_IsSubmit = 0 "
                             "and Cust_Expenses_Reason = '介绍新产品'"),
             1);
}

// Record and sheet must be stored together or not at all. The trigger refuses the record alone, so
// a sheet left in Cust_Expenses would mean that the two were saved separately.
void TestSubRecordEditors::contactRecordFailedSaveLeavesNothing()
{
    QSqlDatabase db = m_local->db();
    QVERIFY(exec(db, "create trigger refuse_keep before insert on Cust_Keep "
                     "begin select raise(abort, 'refused'); end"));
    auto editor = openKeep(0);
    editor->fashionChoice()->setCurrentIndex(0);
    editor->natureChoice()->setCurrentIndex(0);
    editor->contentEdit()->setPlainText("报价");
    editor->moneyEdit()->setText("20");
    editor->typeChoice()->setCurrentIndex(editor->typeChoice()->findText("测试交通费"));
    editor->okButton()->click();
    QVERIFY(editor->isVisible());
    QCOMPARE(m_dialogs->texts(DialogKind::Error).size(), 1);
    // The typed text and amount must survive the refusal, because the retry below clicks OK
    // without entering them again.
    QCOMPARE(editor->contentEdit()->toPlainText(), QString("报价"));
    QCOMPARE(editor->moneyEdit()->text(), QString("20"));
    QCOMPARE(count(db, "select count(*) from Cust_Expenses"), 0);
    QCOMPARE(count(db, "select count(*) from Cust_Keep"), 0);

    // Again after the refusal: one record and one sheet, not a second sheet.
    QVERIFY(exec(db, "drop trigger refuse_keep"));
    editor->okButton()->click();
    QVERIFY(!editor->isVisible());
    QCOMPARE(count(db, "select count(*) from Cust_Keep"), 1);
    QCOMPARE(count(db, "select count(*) from Cust_Expenses"), 1);
    // The join counts pairs whose numbers match, so the one record must point to the one sheet and
    // not to a number from the failed attempt.
    QCOMPARE(count(db, "select count(*) from Cust_Keep k join Cust_Expenses e on "
                       "e.Cust_Expenses_ID = k.Cust_Expenses_ID"),
             1);
}

// Edits a record that already has a submitted sheet. Date and text can still change and must be
// copied to the sheet, while the amount stays at 40 and no second sheet appears.
void TestSubRecordEditors::contactRecordEditFollowsSheet()
{
    QSqlDatabase db = m_local->db();
    QVERIFY(exec(db, "insert into Cust_Expenses (Cust_Expenses_ID, User_Sale_Man_ID, "
                     "Cust_Expenses_Cust_Name, Cust_Expenses_Date, Cust_Expenses_Sum_Money, "
                     "Cust_Expenses_IsSubmit, Cust_Expenses_Type_ID) values ('FY000009', "
                     + rightsfixture::quoted(m_local->form->CurrentUserID)
                     + ", '甲公司', '2026-12-15', 40, 1, 'TX1')"));
    QVERIFY(exec(db, "insert into Cust_Keep (Cust_Keep_ID, Cust_ID, User_Sale_Man_ID, "
                     "Cust_Keep_TrackDate, Cust_Keep_TrackTime, Cust_Keep_Content, "
                     "Cust_Fashion_ID, Cust_FashNature_ID, Cust_Keep_Type_ID, Cust_Keep_Money, "
                     "Cust_Expenses_ID) values ('K1', 'C1', "
                     + rightsfixture::quoted(m_local->form->CurrentUserID)
                     + ", '2026-12-15', '10:00:00', '旧内容', 'FX1', 'NX1', 'TX1', 40, "
                       "'FY000009')"));
    DataSet& records = openSet("pmx_Cust_Keep");
    // openKeep(1) edits the current record, so K1 is selected first.
    QVERIFY(records.locate(u"Cust_Keep_ID", "K1"));
    // Opened from another window: the sheets are not loaded yet.
    QVERIFY(!module().set("pmx_Cust_Expenses").isActive());
    auto editor = openKeep(1);
    QCOMPARE(editor->windowTitle(), QString("编辑联系记录"));
    // A submitted sheet locks type and money.
    QVERIFY(!editor->typeChoice()->isEnabled());
    QVERIFY(editor->moneyEdit()->isReadOnly());
    editor->trackDateEdit()->setDateValue(QDate(2026, 12, 16));
    editor->contentEdit()->setPlainText("新内容");
    editor->okButton()->click();
    QVERIFY2(!editor->isVisible(), qPrintable(m_dialogs->allTexts().join('|')));
    QCOMPARE(count(db, "select count(*) from Cust_Expenses"), 1);
    // The sheet had the date 2026-12-15 and no reason before; both now follow the record.
    QCOMPARE(count(db, "select count(*) from Cust_Expenses where Cust_Expenses_Date = '2026-12-16' "
                       "and Cust_Expenses_Reason = '新内容' and Cust_Expenses_Sum_Money = 40"),
             1);
    // An edit never moves the last contact.
    QCOMPARE(scalar(db, "select Cust_LastTime from Customers where Cust_ID = 'C1'").toString(),
             QString("2026-12-10 08:00:00"));
}

// Starts from the stored share with U2, adds U3 and saves. The chosen list replaces the stored
// shares of the customer, it is not added to them.
void TestSubRecordEditors::shareOneCustomer()
{
    TSet_Cust_ShareForm editor(module());
    editor.CustID = "C1";
    editor.show();
    QCOMPARE(editor.departmentChoice()->currentText(), QString("[全部]"));
    QCOMPARE(editor.chosenUserIds(), QStringList{"U2"});
    // ">" twice with the same user selected adds it once.
    const int u3 = editor.AvailableUsers->findRow({"User_Sale_Man_ID"}, {"U3"});
    QVERIFY(u3 >= 0);
    editor.availableGrid()->selectRow(u3);
    editor.addSelected();
    editor.addSelected();
    QCOMPARE(editor.chosenUserIds(), QStringList({"U2", "U3"}));
    editor.okButton()->click();
    QVERIFY(!editor.isVisible());
    QSqlDatabase db = m_local->db();
    // U2 was chosen from the start and U3 was added, which gives two rows.
    QCOMPARE(count(db, "select count(*) from Cust_Sale_Man_List where Cust_ID = 'C1'"), 2);
    QCOMPARE(count(db, "select count(*) from Cust_Sale_Man_List where Cust_Sale_Man_List_ID = 'S1'"),
             0); // rewritten under new keys
}

// The same editor with CustIDs set in place of CustID. It opens with nobody chosen, although C1 is
// shared with U2, and the result applies to every customer in the list.
void TestSubRecordEditors::shareSeveralCustomers()
{
    TSet_Cust_ShareForm editor(module());
    editor.CustIDs = {"C1", "C2"};
    editor.show();
    QVERIFY(editor.chosenUserIds().isEmpty());
    editor.addAll();
    const int users = editor.AvailableUsers->recordCount();
    // U2 and U3 come from init(), and at least one more user must be listed. Adding them all a
    // second time must leave the count as it is.
    QVERIFY(users >= 3);
    editor.addAll();
    QCOMPARE(editor.chosenUserIds().size(), users);
    editor.removeAll();
    editor.okButton()->click();
    QVERIFY(!editor.isVisible());
    // An empty choice removes every share of the customers.
    QCOMPARE(count(m_local->db(), "select count(*) from Cust_Sale_Man_List"), 0);
}

// Checks the defaults, then the refusal for a missing type, then a full save. The widgets count
// from 0 and the columns from 1, which the final query has to allow for.
void TestSubRecordEditors::revisitDefaultsAndSave()
{
    QSqlDatabase db = m_local->db();
    QVERIFY(exec(db, "insert into Cust_ReVisit_Type (Cust_ReVisit_Type_ID, Cust_ReVisit_Type_Name) "
                     "values ('RT1', '测试电话回访')"));
    QVERIFY(exec(db, "insert into Cust_ReVisit_Select3 (Cust_ReVisit_Select3_ID, "
                     "Cust_ReVisit_Select3_Name) values ('RS3', '测试满意')"));
    DataSet& revisits = openSet("pmx_Cust_ReVisit");
    m_local->form->LoadFieldCaptions(); // as the start-up builds them
    m_local->form->LoadTableCaptions();
    TSet_Cust_ReVisitForm editor(module());
    editor.ActionCode = 0;
    editor.RevisitData = &revisits;
    editor.CustomerData = &module().set(TDM_CustManageForm::customerListName());
    editor.show();
    QCOMPARE(editor.windowTitle(), QString("新增回访记录"));
    QCOMPARE(editor.dateEdit()->dateValue(), QDate(2026, 12, 17));
    for (int i = 0; i < TSet_Cust_ReVisitForm::kStates; ++i)
        QVERIFY(!editor.state(i)->isChecked());
    // The type is labelled and refused under its list's caption, never its field name.
    auto* typeLabel = qobject_cast<QLabel*>(
        static_cast<QFormLayout*>(editor.typeChoice()->parentWidget()->layout())
            ->labelForField(editor.typeChoice()));
    QVERIFY(typeLabel);
    QCOMPARE(typeLabel->text(), QStringLiteral("回访方式"));
    // Clears the type on purpose, so that the refusal does not depend on what the editor
    // preselects. The message must name the same caption as the label.
    editor.typeChoice()->setCurrentIndex(-1);
    editor.okButton()->click();
    QVERIFY(editor.isVisible());
    QCOMPARE(m_dialogs->allTexts().value(0), QStringLiteral("请选择 回访方式"));
    // A user other than the logged-in one, so U2 in the saved row must come from this choice.
    editor.personChoice()->setCurrentIndex(editor.personChoice()->findText("测试乙"));
    editor.typeChoice()->setCurrentIndex(editor.typeChoice()->findText("测试电话回访"));
    editor.contentEdit()->setPlainText("满意度调查");
    // Index 2 is column Cust_ReVisit_Select3_Name, and the chosen text itself is stored there, not
    // the key RS3.
    editor.selection(2)->setCurrentIndex(editor.selection(2)->findText("测试满意"));
    // Index 17 is column Cust_ReVisit_State18. Cust_ReVisit_State1 is queried as well, to show
    // that an unticked box is stored as 0.
    editor.state(17)->setChecked(true);
    editor.okButton()->click();
    QVERIFY2(!editor.isVisible(), qPrintable(m_dialogs->allTexts().join('|')));
    QCOMPARE(count(db, "select count(*) from Cust_ReVisit where Cust_ID = 'C1' and "
                       "User_Sale_Man_ID = 'U2' and Cust_ReVisit_Type_ID = 'RT1' and "
                       "Cust_ReVisit_Date = '2026-12-17' and Cust_ReVisit_Select3_Name = '测试满意' "
                       "and Cust_ReVisit_State18 = 1 and Cust_ReVisit_State1 = 0"),
             1);
}

// Follows one contract from its proposed number through a refused duplicate to a save, and then
// renumbers it while moving it to another customer. Attached documents have to keep pointing to
// it.
void TestSubRecordEditors::contractNumberSeriesAndRenumbering()
{
    QSqlDatabase db = m_local->db();
    QVERIFY(exec(db, "insert into Cust_Contract_Type (Cust_Contract_Type_ID, Cust_Contract_Type_Name) "
                     "values ('CT1', '测试销售合同')"));
    // Belongs to C2 while the new contract is for C1, so both the series and the duplicate check
    // must look across customers.
    QVERIFY(exec(db, "insert into Cust_Contract (Cust_Contract_ID, Cust_ID, User_Sale_Man_ID) "
                     "values ('HT000007', 'C2', " + rightsfixture::quoted(m_local->form->CurrentUserID)
                         + ")"));
    DataSet& contracts = openSet("pmx_Cust_Contract");
    DataSet& files = *module().addDataSet("pmx_Cust_Contract_Files");
    // Builds the editor the same way for a new contract and for an edit. The caller chooses the
    // current row of contracts beforehand, and owns the editor it gets back.
    auto open = [&](int actionCode) {
        auto editor = std::make_unique<TSet_Cust_ContractForm>(module());
        editor->ActionCode = actionCode;
        editor->CustomerData = &module().set(TDM_CustManageForm::customerListName());
        editor->ContractData = &contracts;
        editor->FilesData = &files;
        editor->ContactData = &openSet("pmx_Cust_Bond_Man");
        editor->show();
        return editor;
    };
    auto editor = open(0);
    // Opening the editor must not raise any message by itself; if it does, the text appears in the
    // failure.
    QVERIFY2(m_dialogs->allTexts().isEmpty(), qPrintable(m_dialogs->allTexts().join("|")));
    // The series continues after the highest stored number.
    QCOMPARE(editor->textEdit("Cust_Contract_ID")->text(), QString("HT000008"));
    QCOMPARE(editor->contactChoice()->count(), 1); // 张三 of 甲公司
    editor->contactChoice()->setCurrentIndex(0);
    editor->dateEdit("Cust_Contract_WriteDate")->setDateValue(QDate(2026, 12, 1));
    editor->dateEdit("Cust_Contract_InureDate")->setDateValue(QDate(2026, 12, 2));
    editor->typeChoice()->setCurrentIndex(editor->typeChoice()->findText("测试销售合同"));
    editor->saleManChoice()->setCurrentIndex(
        editor->saleManChoice()->findData(m_local->form->CurrentUserID));
    // A number another contract has is refused; the dialog stays open to renumber.
    editor->textEdit("Cust_Contract_ID")->setText("HT000007");
    editor->okButton()->click();
    QVERIFY(editor->isVisible());
    QCOMPARE(m_dialogs->allTexts().constLast(), QString("该 HT000007 已经存在！请检查。"));
    // A number need not be the next in the series: 10 is accepted although 8 and 9 are unused.
    editor->textEdit("Cust_Contract_ID")->setText("HT000010");
    editor->okButton()->click();
    QVERIFY2(!editor->isVisible(), qPrintable(m_dialogs->allTexts().join('|')));
    QCOMPARE(count(db, "select count(*) from Cust_Contract where Cust_Contract_ID = 'HT000010' and "
                       "Cust_Bond_Man_ID = 'B1' and Cust_Contract_Type_ID = 'CT1'"),
             1);

    // Renumbering moves its documents in the same call.
    QVERIFY(exec(db, "insert into Cust_Contract_Files (Cust_Contract_Files_ID, Cust_Contract_ID, "
                     "Document_Name) values ('F1', 'HT000010', '合同扫描件')"));
    QVERIFY(contracts.locate(u"Cust_Contract_ID", "HT000010"));
    auto edit = open(1);
    // The test does not open the files set itself, yet F1 is there once the editor is shown.
    QCOMPARE(files.recordCount(), 1);
    // Another customer offers only its own contacts, none chosen.
    edit->chooseCustomer("C2", "乙公司");
    QCOMPARE(edit->contactChoice()->count(), 1);
    QCOMPARE(edit->contactChoice()->itemText(0), QString("李四"));
    QCOMPARE(edit->contactChoice()->currentIndex(), -1);
    edit->contactChoice()->setCurrentIndex(0);
    edit->textEdit("Cust_Contract_ID")->setText("HT000011");
    // Saves the new number, the new customer and the new contact in one step.
    edit->okButton()->click();
    QVERIFY2(!edit->isVisible(), qPrintable(m_dialogs->allTexts().join('|')));
    QCOMPARE(count(db, "select count(*) from Cust_Contract where Cust_Contract_ID = 'HT000011' "
                       "and Cust_ID = 'C2'"),
             1);
    // The old number must be gone, so the row was renamed and not copied.
    QCOMPARE(count(db, "select count(*) from Cust_Contract where Cust_Contract_ID = 'HT000010'"), 0);
    // The document F1 must now carry HT000011; with the old number it would belong to no contract.
    QCOMPARE(count(db, "select count(*) from Cust_Contract_Files where Cust_Contract_ID = 'HT000011'"),
             1);
}

// Q_OBJECT is used inside this .cpp file, so the generated moc source has to be included after the
// class, as the next line does.
KESTREL_CLIENT_TEST_MAIN(TestSubRecordEditors)
#include "tst_SubRecordEditors.moc"
