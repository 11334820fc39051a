// The call-record picker on SQLite: the week it opens with, its filters, a refused OK on an
// empty list, a cancel without result, and the chosen call's texts.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "TelephonyFixture.h"

#include <DM_Client.h>
#include <DataSet.h>
#include <SelectTelRecord.h>
#include <Set_Tel_Record.h>

#include <QComboBox>

using kestrel::DataSet;
using usersfixture::exec;

// Opens the call picker on three known calls and compares what it lists after each change of its
// filters. The choices take effect at QueryClick, and the result is read from the call data set
// the client shares, not from the dialog's view. The filters add up, so one is set back before the
// next is tried. Confirm then copies the current call into the picker's public texts, while a
// refusal or a cancel has to leave them empty.
class TestCallPicker : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filtersAndResult();
    void cancelAndEmptyList();

private:
    void addCall(const QString& id, const QString& type, const QString& phone, const QString& child,
                 const QDateTime& when);
    QStringList phones();

    TelephonyFixture m_desk;
};

void TestCallPicker::init()
{
    QVERIFY(m_desk.start());
    // All times are counted from the client's clock. T1 and T2 fall within the last seven days, T3
    // with its twenty days does not.
    const QDateTime now = m_desk.client->ClockTime();
    addCall("T1", "已接电话", "88001234", "8001", now.addDays(-1));
    addCall("T2", "已拔电话", "02088001234", "8002", now.addSecs(-3600));
    addCall("T3", "未接电话", "13900001111", "601", now.addDays(-20));
    QVERIFY(exec(m_desk.db(),
                 "insert into ACD_Type (ACD_Type_ID, ACD_Type_Name) values ('G1', '客服')"));
    // Only 8002 is put into a group, so the ACD filter can match T2 alone.
    QVERIFY(exec(m_desk.db(), "insert into ACD_Detail (ACD_Detail_ID, ACD_Detail_Phone, "
                              "ACD_Type_ID) values ('E1', '8002', 'G1')"));
}

void TestCallPicker::cleanup()
{
    m_desk.stop();
}

void TestCallPicker::addCall(const QString& id, const QString& type, const QString& phone,
                             const QString& child, const QDateTime& when)
{
    // A failed QVERIFY leaves only this helper; init would go on, with the test already marked as
    // failed.
    QVERIFY(exec(m_desk.db(),
                 "insert into Cust_Tel_Record (Cust_Tel_Record_ID, User_Sale_Man_ID, "
                 "Cust_Tel_Record_Type, Cust_Tel_Record_Phone, Cust_Tel_Record_ChildPhone, "
                 "Cust_Tel_Record_Date) values (?, ?, ?, ?, ?, ?)",
                 {id, m_desk.client->CurrentUserID, type, phone, child,
                  when.toString("yyyy-MM-dd HH:mm:ss")}));
}

// Sorted as text, so the comparisons do not depend on the order of the query: 02088001234 comes
// before 13900001111, and that before 88001234.
QStringList TestCallPicker::phones()
{
    DataSet& calls = TSet_Tel_RecordForm::callRecords(*m_desk.client);
    QStringList result;
    for (int row = 0; row < calls.recordCount(); ++row)
        result << calls.textAt(row, calls.indexOf(u"Cust_Tel_Record_Phone"));
    result.sort();
    return result;
}

void TestCallPicker::filtersAndResult()
{
    DialogRecorder dialogs;
    TSelectTelRecordForm picker(*m_desk.client);
    picker.ActionCode = 0;
    picker.show();
    // The last seven days, the console's calls included.
    QCOMPARE(phones(), (QStringList{"02088001234", "88001234"}));
    // The box already reads this year while the list holds one week, as no query has been run from
    // the choices yet.
    QCOMPARE(picker.periodChoice()->currentText(), QStringLiteral("本年"));

    picker.periodChoice()->setCurrentText(QStringLiteral("[全部]"));
    picker.QueryClick();
    QCOMPARE(phones(), (QStringList{"02088001234", "13900001111", "88001234"}));
    // Local calls leave out the number with the leading 0; the mobile number 13900001111 stays.
    picker.longDistanceChoice()->setCurrentText(QStringLiteral("市内电话"));
    picker.QueryClick();
    QCOMPARE(phones(), (QStringList{"13900001111", "88001234"}));
    // Back to the first entry before the next filter, or the local-call filter would also shut out
    // 02088001234, the number expected next.
    picker.longDistanceChoice()->setCurrentIndex(0);
    picker.acdChoice()->setCurrentText(QStringLiteral("客服"));
    picker.QueryClick();
    QCOMPARE(phones(), QStringList{"02088001234"});
    picker.acdChoice()->setCurrentIndex(0);
    // Typed text that is no entry of the list must match nothing; it must not be ignored.
    picker.readChoice()->setEditText(QStringLiteral("x"));
    picker.QueryClick();
    QCOMPARE(phones(), QStringList{});
    // The calls were inserted without a read mark, and they have to count as unread. The type then
    // leaves T1 alone.
    picker.readChoice()->setCurrentText(QStringLiteral("未阅"));
    picker.typeChoice()->setCurrentText(QStringLiteral("已接电话"));
    picker.QueryClick();
    QCOMPARE(phones(), QStringList{"88001234"});
    QVERIFY(dialogs.shown.isEmpty());

    // One call is left in the list, so it is the current one that Confirm takes.
    picker.Confirm();
    QVERIFY(picker.Selected);
    QCOMPARE(picker.RecordType + "|" + picker.RecordPhone + "|" + picker.RecordChildPhone,
             QStringLiteral("已接电话|88001234|8001"));
}

void TestCallPicker::cancelAndEmptyList()
{
    DialogRecorder dialogs;
    TSelectTelRecordForm picker(*m_desk.client);
    picker.ActionCode = 0;
    picker.show();
    // None of the three calls has this type, which empties the list.
    picker.typeChoice()->setEditText(QStringLiteral("转接"));
    picker.QueryClick();
    QCOMPARE(phones(), QStringList{});
    picker.Confirm();
    QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{"请选择通话记录"});
    // The refused OK keeps the dialog open, so the user can change the filters and try again.
    QVERIFY(picker.isVisible());
    picker.reject();
    QVERIFY(!picker.Selected);
    QVERIFY(picker.RecordType.isEmpty() && picker.RecordPhone.isEmpty() &&
            picker.RecordChildPhone.isEmpty());
}

KESTREL_CLIENT_TEST_MAIN(TestCallPicker)
#include "tst_CallPicker.moc"
