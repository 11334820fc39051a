// The call-record editor on SQLite: the memo saved on OK and discarded on Cancel, locked
// when the call is only shown, and the desk's openers set once the user's client starts.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "TelephonyFixture.h"

#include <CommWindows.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <Set_Tel_Record.h>

#include <QWidget>

using kestrel::DataSet;
using usersfixture::exec;
using usersfixture::scalar;

class TestTelRecordEditor : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before every data row as well as every test function, so each row starts
    // with a fresh desk and the old memo, whatever the previous row saved.
    void init();
    void cleanup();
    void memoSavedOrDiscarded_data();
    void memoSavedOrDiscarded();
    void openersSetAtStart();

private:
    TelephonyFixture m_desk;
};

void TestTelRecordEditor::init()
{
    QVERIFY(m_desk.start());
    TDM_ClientForm& client = *m_desk.client;
    // The customer and the call both belong to the logged-in user, whose id is also passed to the
    // query that loads the list below.
    QVERIFY(exec(m_desk.db(),
                 "insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) values "
                 "('A', '甲公司', ?)",
                 {client.CurrentUserID}));
    QVERIFY(exec(m_desk.db(),
                 "insert into Cust_Tel_Record (Cust_Tel_Record_ID, Cust_ID, User_Sale_Man_ID, "
                 "Cust_Tel_Record_Type, Cust_Tel_Record_Phone, Cust_Tel_Record_Date, "
                 "Cust_Tel_Record_Memo) values ('T1', 'A', ?, '已接电话', '88001234', "
                 "'2026-12-10 09:30:00', '旧备注')",
                 {client.CurrentUserID}));
    // The editor works on this shared data set, so it has to be loaded before an editor is made.
    // No conditions are given; T1 is the only call stored here, which leaves no doubt about the
    // record being edited.
    client.OpenNamedQueryEx(TSet_Tel_RecordForm::callRecords(client),
                            QStringLiteral("wkt_Cust_Tel_Record"), QString(), {},
                            QStringLiteral("@User_Sale_Man_ID,@Right_Module_ID"),
                            {client.CurrentUserID, client.RightModuleID()});
    QCOMPARE(TSet_Tel_RecordForm::callRecords(client).recordCount(), 1);
}

void TestTelRecordEditor::cleanup()
{
    m_desk.stop();
}

void TestTelRecordEditor::memoSavedOrDiscarded_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("stored");

    QTest::newRow("edit, OK") << 1 << true << "客户要求回电";
    QTest::newRow("edit, cancel") << 1 << false << "旧备注";
    // The test sets the memo from code, which works although the field is disabled. OK must still
    // leave the stored memo alone.
    QTest::newRow("shown only, OK") << 2 << true << "旧备注";
}

void TestTelRecordEditor::memoSavedOrDiscarded()
{
    QFETCH(int, action);
    QFETCH(bool, confirm);
    QFETCH(QString, stored);
    DialogRecorder dialogs;
    DataSet& calls = TSet_Tel_RecordForm::callRecords(*m_desk.client);
    TSet_Tel_RecordForm editor(*m_desk.client);
    // The action is set before show(), because the field's enabled state is checked right after
    // it: 1 edits, 2 only shows.
    editor.ActionCode = action;
    editor.show();
    QCOMPARE(editor.Fields.text(QStringLiteral("Cust_Name")), QStringLiteral("甲公司"));
    QCOMPARE(editor.Fields.editor(QStringLiteral("Cust_Tel_Record_Memo"))->isEnabled(),
             action == 1);
    editor.Fields.setText(QStringLiteral("Cust_Tel_Record_Memo"), QStringLiteral("客户要求回电"));
    if (confirm)
        editor.Confirm();
    else
        editor.reject();
    QVERIFY(dialogs.shown.isEmpty());
    // Saved follows the way the editor was closed, not whether anything was written: it is also
    // true for OK on a call that is only shown.
    QCOMPARE(editor.Saved, confirm);
    QCOMPARE(
        scalar(m_desk.db(),
               "select Cust_Tel_Record_Memo from Cust_Tel_Record where Cust_Tel_Record_ID = 'T1'"),
        stored);
    // The row in memory must agree with the database and hold no pending change. Otherwise a
    // discarded memo would linger in the list and could go out with a later save.
    QCOMPARE(calls.text(u"Cust_Tel_Record_Memo"), stored);
    QVERIFY(!calls.hasChanges());
}

void TestTelRecordEditor::openersSetAtStart()
{
    RegisterCommWindows();
    // Registering the windows must not set the openers by itself. They are filled only when the
    // startup steps run with a client, so these checks have to come before the loop.
    QVERIFY(!AreaOpeners::newCaller);
    QVERIFY(!AreaOpeners::showCallRecord);
    for (const auto& step : WindowRegistry::startupSteps())
        step(*m_desk.client);
    QVERIFY(AreaOpeners::newCaller);
    QVERIFY(AreaOpeners::showCallRecord);
}

KESTREL_CLIENT_TEST_MAIN(TestTelRecordEditor)
#include "tst_TelRecordEditor.moc"
