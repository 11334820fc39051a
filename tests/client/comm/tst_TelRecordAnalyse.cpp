// The call statistics window on SQLite: the week it opens with, each call filter over a
// small call log, the statistics by grouping, marking read and deleting, the menu states
// and the links to contact records.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "TelephonyFixture.h"

#include <AcdData.h>
#include <AnalyseChart.h>
#include <ClientError.h>
#include <DM_Analyse.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>
#include <LQDBGrid.h>
#include <SumGridView.h>
#include <TelRecordAnalyse.h>
#include <TelRecordData.h>
#include <TotalsFooter.h>

#include <QAction>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using kestrel::DataSet;
using usersfixture::exec;
using usersfixture::scalar;

// Each test starts from the same six calls in a new installation, and the window has already run
// its first query when the test function begins. The expected lists follow from the calls added in
// init().
class TestTelRecordAnalyse : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensOnTheWeekWithoutConsole();
    void filters_data();
    void filters();
    void unknownAcdGroupRunsNothing();
    void statisticsByGrouping();
    void markReadAndDelete();
    void emptyListDisablesTheRowItems();
    void contactRecordLinks();
    void acdAndLongDistanceKeepSalesperson();
    void callsGroupedWithDurations();

private:
    void addCall(const QString& id, const QString& custId, const QString& type,
                 const QString& phone, const QString& child, const QDateTime& when, int read);
    QStringList phones() const;
    void runWithAllPeriods();
    void selectRows(const QList<int>& rows);
    DataSet& calls() const { return m_window->data().calls(); }

    TelephonyFixture m_desk;
    // The window works on the client of m_desk, so it is destroyed first, here by the order of the
    // members and in cleanup() explicitly.
    std::unique_ptr<TTelRecordAnalyseForm> m_window;
};

void TestTelRecordAnalyse::init()
{
    QVERIFY(m_desk.start([] {
        AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
    }));
    QSqlDatabase db = m_desk.db();
    const QString me = m_desk.client->CurrentUserID;
    // The administrator's rights group, whose rights the menus follow.
    m_desk.client->SetLoginState(
        me, m_desk.client->CurrentUserName, QStringLiteral("男"), QString(),
        scalar(db, "select Right_Module_ID from Right_UserRight where User_Sale_Man_ID = ?", {me}));
    m_desk.client->OpenRightDataSets();
    // Gives the current user the job code that the job code filter looks for; "J2" in the filter
    // table belongs to nobody.
    QVERIFY(exec(db,
                 "update User_Sale_Man set User_Sale_Man_JobCode = 'J1' where "
                 "User_Sale_Man_ID = ?",
                 {me}));
    QVERIFY(exec(db, "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name) "
                     "values ('U9', '外人')"));
    // Customer A belongs to the current user and B to another salesperson, whose customers this
    // user does not see. contactRecordLinks relies on the difference.
    QVERIFY(exec(db,
                 "insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) values "
                 "('A', '华方科技', ?), ('B', '别家', 'U9')",
                 {me}));
    // The days are counted back from the client's clock, so the calls keep their distance from
    // today whenever the test runs.
    const QDate today = m_desk.client->ClockTime().date();
    const auto at = [&](int daysBack, const char* time) {
        return QDateTime(today.addDays(-daysBack), QTime::fromString(time, "HH:mm:ss"));
    };
    // Each call stands for something the filters tell apart. T2 is the only one read and the only
    // one dialled, T3 is the only missed one, T3 and T4 are on the console's extensions 601 and
    // 6088, and T6 lies outside the week. T1, T2 and T6 belong to customer A; the others have no
    // customer.
    addCall("T1", "A", "已接电话", "88001234", "8001", at(1, "10:30:00"), 0);
    addCall("T2", "A", "已拔电话", "02088001234", "8002", at(0, "08:15:00"), 1);
    addCall("T3", "", "未接电话", "13900001111", "601", at(2, "11:00:00"), 0);
    addCall("T4", "", "已接电话", "075512345", "6088", at(3, "19:00:00"), 0);
    addCall("T5", "", "已接电话", "02000000", "160", at(2, "20:30:00"), 0);
    addCall("T6", "A", "已接电话", "88009999", "8001", at(20, "10:00:00"), 0);
    // G1 gets the extension 8002 below. G2 stays without extensions, to see what an empty group
    // finds.
    QVERIFY(exec(db, "insert into ACD_Type (ACD_Type_ID, ACD_Type_Name) values ('G1', '客服'), "
                     "('G2', '空组')"));
    QVERIFY(exec(db, "insert into ACD_Detail (ACD_Detail_ID, ACD_Detail_Phone, ACD_Type_ID) "
                     "values ('E1', '8002', 'G1')"));
    // Created after the data is in place, because the window queries the calls when it opens.
    m_window = std::make_unique<TTelRecordAnalyseForm>(m_desk.client.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestTelRecordAnalyse::cleanup()
{
    m_window.reset();
    m_desk.stop();
    AreaModuleRegistry::clear();
}

// Each call belongs to the current user and lasts 1000 ms, the figure the grouped footers are
// checked against. An empty customer is stored as NULL, not as an empty string.
void TestTelRecordAnalyse::addCall(const QString& id, const QString& custId, const QString& type,
                                   const QString& phone, const QString& child,
                                   const QDateTime& when, int read)
{
    QVERIFY(
        exec(m_desk.db(),
             "insert into Cust_Tel_Record (Cust_Tel_Record_ID, Cust_ID, User_Sale_Man_ID, "
             "Cust_Tel_Record_Type, Cust_Tel_Record_Phone, Cust_Tel_Record_ChildPhone, "
             "Cust_Tel_Record_Date, Cust_Tel_Record_Readed, Cust_Tel_Record_CoTime) values "
             "(?, ?, ?, ?, ?, ?, ?, ?, 1000)",
             {id, custId.isEmpty() ? QVariant() : QVariant(custId), m_desk.client->CurrentUserID,
              type, phone, child, when.toString("yyyy-MM-dd HH:mm:ss"), read}));
}

// Sorted, so the expected lists do not depend on the order of the query. The order is that of
// text: "02000000" comes before "02088001234", and both before "88001234".
QStringList TestTelRecordAnalyse::phones() const
{
    QStringList result;
    for (int row = 0; row < calls().recordCount(); ++row)
        result << calls().textAt(row, calls().indexOf(u"Cust_Tel_Record_Phone"));
    result.sort();
    return result;
}

// Drops the limit to the week, so that T6 from twenty days back counts as well. The handler is
// called directly, since setting the text from code does not send the signal that a user's pick
// does.
void TestTelRecordAnalyse::runWithAllPeriods()
{
    m_window->suiComboBox3->setCurrentText(QStringLiteral("[全部]"));
    m_window->suiComboBox3Change();
    m_window->suiButton1Click();
}

// Replaces the selection by whole rows; an empty list leaves nothing selected.
void TestTelRecordAnalyse::selectRows(const QList<int>& rows)
{
    QItemSelectionModel* selection = m_window->DetailGrid->selectionModel();
    selection->clearSelection();
    for (int row : rows)
        selection->select(m_window->DetailGrid->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TestTelRecordAnalyse::opensOnTheWeekWithoutConsole()
{
    // The last seven days without the operator console's "601" and "6088"; "160" stays.
    QCOMPARE(phones(), (QStringList{"02000000", "02088001234", "88001234"}));
    QCOMPARE(m_window->suiComboBox3->currentText(), QStringLiteral("本周"));
    QCOMPARE(m_window->DBText4->text(), QStringLiteral("通话日期"));
    QVERIFY(!m_window->ConsoleBox->isChecked());
    // The two groups from init() and one entry more.
    QCOMPARE(m_window->AcdChoice->count(), 3);
    QCOMPARE(m_window->Pages->currentIndex(), int(TTelRecordAnalyseForm::kDetailPage));
    QCOMPARE(m_window->Pages->tabText(1), QStringLiteral("分类统计表"));
    // The read mark reads "是"/"否".
    const int read = calls().indexOf(u"Cust_Tel_Record_Readed");
    // Moves the data set to the call that was read; its record number is then used as the row in
    // the grid.
    QVERIFY(calls().locate(u"Cust_Tel_Record_ID", QStringLiteral("T2")));
    QCOMPARE(m_window->DetailGrid->model()->index(calls().recNo(), read).data().toString(),
             QStringLiteral("是"));
}

void TestTelRecordAnalyse::filters_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");
    const QStringList week = {"02000000", "02088001234", "88001234"};
    // The empty name matches no control in filters(), so the query runs with the settings the
    // window opened with, apart from the period.
    QTest::newRow("all off") << ""
                             << "" << (QStringList(week) << "88009999");
    QTest::newRow("console included")
        << "console"
        << "" << QStringList{"02000000",    "02088001234", "075512345",
                             "13900001111", "88001234",    "88009999"};
    // A long distance number starts with 0. 075512345 does too, but it was called on the console's
    // extension 6088, which is left out here.
    QTest::newRow("long distance") << "long"
                                   << "长途电话" << QStringList{"02000000", "02088001234"};
    QTest::newRow("local") << "long"
                           << "市内电话" << QStringList{"88001234", "88009999"};
    QTest::newRow("unread") << "read"
                            << "未阅" << QStringList{"02000000", "88001234", "88009999"};
    QTest::newRow("read") << "read"
                          << "已阅" << QStringList{"02088001234"};
    // Finds calls through the group's extensions: 客服 has only 8002, the extension of T2.
    QTest::newRow("acd group") << "acd"
                               << "客服" << QStringList{"02088001234"};
    // A group without extensions has to find no calls; dropping the condition for it would show
    // them all.
    QTest::newRow("empty acd group") << "acd"
                                     << "空组" << QStringList{};
    // Only the time of day counts, not the date: T1 at 10:30 and T6 at 10:00 fall within office
    // hours, T2 at 08:15 before them and T5 at 20:30 after them. T4 at 19:00 is missing from the
    // last because it is the console's.
    QTest::newRow("office hours") << "time"
                                  << "上班时间" << QStringList{"88001234", "88009999"};
    QTest::newRow("before work") << "time"
                                 << "上班时间前" << QStringList{"02088001234"};
    QTest::newRow("after work") << "time"
                                << "下班时间后" << QStringList{"02000000"};
    QTest::newRow("customer") << "customer"
                              << "华方科技" << QStringList{"02088001234", "88001234", "88009999"};
    // Matches anywhere in the number, so 02088001234 is found by its middle.
    QTest::newRow("number contains")
        << "phone"
        << "8800" << QStringList{"02088001234", "88001234", "88009999"};
    QTest::newRow("extension") << "extension"
                               << "8001" << QStringList{"88001234", "88009999"};
    QTest::newRow("job code") << "jobcode"
                              << "J1" << (QStringList(week) << "88009999");
    QTest::newRow("other job code") << "jobcode"
                                    << "J2" << QStringList{};
    QTest::newRow("call type") << "type"
                               << "已拔电话" << QStringList{"02088001234"};
}

void TestTelRecordAnalyse::filters()
{
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    TTelRecordAnalyseForm& w = *m_window;
    const QHash<QString, QComboBox*> choices = {{"long", w.LongChoice},
                                                {"read", w.ReadChoice},
                                                {"acd", w.AcdChoice},
                                                {"time", w.TimeChoice},
                                                {"type", w.TypeChoice}};
    const QHash<QString, QLineEdit*> boxes = {{"customer", w.CustomerBox},
                                              {"phone", w.PhoneBox},
                                              {"extension", w.ExtensionBox},
                                              {"jobcode", w.JobCodeBox}};
    if (choices.contains(control)) {
        choices[control]->setCurrentText(value);
        // A combo box that cannot be edited ignores a text it does not have. Without this check a
        // misspelt entry would leave the filter off, and the failure would point to the query
        // instead.
        QCOMPARE(choices[control]->currentText(), value);
        w.TimeChoiceChange();
    } else if (boxes.contains(control)) {
        boxes[control]->setText(value);
    } else if (control == QLatin1String("console")) {
        w.ConsoleBox->setChecked(true);
    }
    runWithAllPeriods();
    QCOMPARE(phones(), expected);
    // Every condition went with the query, the base's salesperson list first.
    QVERIFY(w.ConditionFields.startsWith(QStringLiteral("User_Sale_Man.User_Sale_Man_Namein")));
    // ConditionIndex is the index of the last value, so one more than it has to equal the number
    // of values; a difference means that a condition was added without its value.
    QCOMPARE(w.ConditionIndex + 1, int(w.ConditionValues.size()));
}

void TestTelRecordAnalyse::unknownAcdGroupRunsNothing()
{
    QSqlDatabase db = m_desk.db();
    m_window->AcdChoice->setCurrentText(QStringLiteral("客服"));
    // The group is gone from the shared list since the choice was filled.
    AcdData acd(*m_desk.client);
    // The choice still offers the group, but the closed list has to be read again and will no
    // longer contain it.
    acd.groups().close();
    // The extensions go before the groups they refer to.
    QVERIFY(exec(db, "delete from ACD_Detail"));
    QVERIFY(exec(db, "delete from ACD_Type"));
    const QStringList before = phones();
    try {
        runWithAllPeriods();
        // Reached only when no exception came, that is, when the query ran as if no group had been
        // chosen.
        QFAIL("the unknown group ran a query");
    } catch (const ClientError& e) {
        QCOMPARE(e.message(), QStringLiteral("无法定位：") + m_window->AcdLabel->text());
    }
    // The error comes before the query, so the list still shows the calls from the opening.
    QCOMPARE(phones(), before);
}

void TestTelRecordAnalyse::statisticsByGrouping()
{
    TTelRecordAnalyseForm& w = *m_window;
    // With the console's calls included all six count: four answered, one dialled, one missed.
    w.ConsoleBox->setChecked(true);
    // The page is chosen before the run, so that the run fills the statistics.
    w.Pages->setCurrentIndex(TTelRecordAnalyseForm::kGroupPage);
    runWithAllPeriods();
    const DataSet& groups = w.data().groups();
    QStringList counted;
    double total = 0;
    for (int row = 0; row < groups.recordCount(); ++row) {
        counted << groups.textAt(row, groups.indexOf(u"GroupName")) + "|" +
                       groups.textAt(row, groups.indexOf(u"KeepCount"));
        total += groups.valueAt(row, groups.indexOf(u"ratio")).toDouble();
    }
    QCOMPARE(counted, (QStringList{"已接电话|4", "已拔电话|1", "未接电话|1"}));
    // The ratios are percentages and add up to 100. Multiplying by 100 and rounding compares the
    // sum to two decimals without tripping over floating point.
    QCOMPARE(qRound(total * 100), 10000);
    // Four of six calls: 4 / 6 = 66.67%.
    QCOMPARE(w.GroupGrid->model()->index(0, groups.indexOf(u"ratio")).data().toString(),
             QStringLiteral("66.67%"));
    QCOMPARE(w.Chart->chart()->title(), QStringLiteral("通话类型"));
    QCOMPARE(w.Chart->visibleSeries(), 0);
    // Choosing another kind of chart shows another series at once, without running the query
    // again.
    w.Chart->kindList()->setCurrentIndex(1);
    QCOMPARE(w.Chart->visibleSeries(), 1);

    w.GroupChoice->setCurrentIndex(1);
    // Choosing the grouping is not enough; the groups are built by the run. They are refilled in
    // the same data set, so the reference taken above shows the new result.
    w.suiButton1Click();
    QCOMPARE(w.GroupGrid->columnTitle(0), QStringLiteral("客户名称"));
    QCOMPARE(w.Chart->chart()->title(), QStringLiteral("客户名称"));
    // Customer A with T1, T2 and T6, and one group for the three calls without a customer. Both
    // count three, so the first row reads 3 whichever of them it is.
    QCOMPARE(groups.recordCount(), 2);
    QCOMPARE(groups.textAt(0, groups.indexOf(u"KeepCount")), QStringLiteral("3"));
}

void TestTelRecordAnalyse::markReadAndDelete()
{
    DialogRecorder dialogs;
    runWithAllPeriods(); // 02000000, 02088001234, 88001234, 88009999 in date order, newest first
    // Reads the call's ID from the row, so the checks below look at the calls actually selected
    // and need not know the order of the list.
    const auto key = [this](int row) {
        return calls().textAt(row, calls().indexOf(u"Cust_Tel_Record_ID"));
    };
    // "否" changes nothing.
    selectRows({0, 1});
    // Answers the question with no; the sum stays at 1, which is T2 alone.
    dialogs.answers = {false};
    m_window->MarkRead(false);
    QCOMPARE(scalar(m_desk.db(), "select sum(Cust_Tel_Record_Readed) from Cust_Tel_Record").toInt(),
             1);
    const QString question = dialogs.texts(DialogKind::Question).last();
    QVERIFY2(question.startsWith(QStringLiteral("确定已阅所选 ")) &&
                 question.endsWith(QStringLiteral(" 吗？")),
             qPrintable(question));
    selectRows({0, 2});
    // Taken before the marking, so the check in the database does not depend on where the rows are
    // afterwards.
    const QStringList marked = {key(0), key(2)};
    m_window->MarkRead(false);
    for (const QString& id : marked)
        QCOMPARE(scalar(m_desk.db(),
                        "select Cust_Tel_Record_Readed from Cust_Tel_Record "
                        "where Cust_Tel_Record_ID = ?",
                        {id})
                     .toInt(),
                 1);
    // The rows shown are up to date and nothing is left unsaved that a later save would write
    // again.
    QVERIFY(!calls().hasChanges());

    // No row selected: nothing deleted.
    selectRows({});
    m_window->DeleteCalls(false);
    QCOMPARE(scalar(m_desk.db(), "select count(*) from Cust_Tel_Record").toInt(), 6);
    selectRows({1, 3});
    // Has to be read before the deletion, as these rows are then gone from the list.
    const QStringList gone = {key(1), key(3)};
    m_window->DeleteCalls(false);
    QCOMPARE(calls().recordCount(), 2);
    QVERIFY(!calls().hasChanges());
    for (const QString& id : gone)
        QCOMPARE(scalar(m_desk.db(),
                        "select count(*) from Cust_Tel_Record where "
                        "Cust_Tel_Record_ID = ?",
                        {id})
                     .toInt(),
                 0);
    // With true it deletes all the calls listed, whatever is selected. The two on the console's
    // extensions were not in the list and stay, which is why two are left in the table.
    m_window->DeleteCalls(true);
    QVERIFY(calls().isEmpty());
    QCOMPARE(scalar(m_desk.db(), "select count(*) from Cust_Tel_Record").toInt(), 2);
    QVERIFY(dialogs.texts(DialogKind::Error).isEmpty());
}

void TestTelRecordAnalyse::emptyListDisablesTheRowItems()
{
    TTelRecordAnalyseForm& w = *m_window;
    w.UpdateMenuRights();
    for (QAction* item :
         {w.DeleteSelected, w.ReadAll, w.EditCall, w.AddKeep, w.EditKeep, w.DetailExcel})
        QVERIFY2(item->isEnabled(), qPrintable(item->text()));
    // Playback depends on the connection to the recording and not on the rows, so it is off here
    // although the list has calls.
    QVERIFY(!w.Playback->isEnabled());
    m_desk.client->RecordingConnected = true;
    w.TypeChoice->setCurrentText(QStringLiteral("未接电话"));
    runWithAllPeriods(); // the only missed call is the console's
    QVERIFY(calls().isEmpty());
    // Nothing is listed, so each item that works on calls has to be off, even those for the whole
    // list.
    for (QAction* item : {w.DeleteSelected, w.DeleteAll, w.ReadSelected, w.ReadAll, w.EditCall,
                          w.AddKeep, w.EditKeep, w.DetailExcel})
        QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
    // Still the opposite of the other items: the list is empty, but the recording is connected.
    QVERIFY(w.Playback->isEnabled());
    m_desk.client->RecordingConnected = false;
}

void TestTelRecordAnalyse::contactRecordLinks()
{
    DialogRecorder dialogs;
    QSqlDatabase db = m_desk.db();
    TDM_UserForm* customers = m_desk.client->module(QStringLiteral("DM_CustManageForm"));
    DataSet& records = *customers->addDataSet(QStringLiteral("pmx_Cust_Keep"));
    QList<int> actions;
    QString editedKeep;
    // Stands in for the contact record editor. Action 0 makes a new record and returns its ID for
    // the call to be linked to; action 1 edits an existing one and returns nothing.
    AreaOpeners::contactRecordEditor = [&](QWidget*, int action, const QString& date,
                                           const QString&) {
        actions << action;
        if (action == 1) {
            // Reads the current row, so this shows that the data set already stands on the linked
            // record when the editor opens.
            editedKeep = records.text(u"Cust_Keep_ID");
            return QString();
        }
        // The editor saves the new record for the current customer.
        exec(db,
             "insert into Cust_Keep (Cust_Keep_ID, Cust_ID, User_Sale_Man_ID, "
             "Cust_Keep_TrackDate) values ('K-NEW', 'A', ?, ?)",
             {m_desk.client->CurrentUserID, date.left(10)});
        // Closed so that the next access reads the table again and finds K-NEW.
        records.close();
        return QStringLiteral("K-NEW");
    };
    // Asks the database and not the window's data set, so it sees only links that were really
    // stored.
    const auto linkOf = [&](const char* id) {
        return scalar(db, "select Cust_Keep_ID from Cust_Tel_Record where Cust_Tel_Record_ID = ?",
                      {QString::fromLatin1(id)});
    };
    TelRecordData& data = m_window->data();
    // A call without a customer of the user's gets no contact record.
    QVERIFY(calls().locate(u"Cust_Tel_Record_ID", QStringLiteral("T5")));
    QVERIFY(!data.AddContactRecord(nullptr));
    QCOMPARE(dialogs.texts(DialogKind::Information).last(),
             QStringLiteral("没有关联客户资料不能添加联系记录"));
    QVERIFY(!data.EditContactRecord(nullptr));
    QCOMPARE(dialogs.texts(DialogKind::Information).last(),
             QStringLiteral("没有关联联系记录,请先添加联系记录!"));

    QVERIFY(calls().locate(u"Cust_Tel_Record_ID", QStringLiteral("T1")));
    QVERIFY(data.AddContactRecord(nullptr));
    QCOMPARE(linkOf("T1"), QStringLiteral("K-NEW"));
    QVERIFY(data.EditContactRecord(nullptr));
    // One new record and one edit, both for T1; the two refused tries on T5 never opened the
    // editor.
    QCOMPARE(actions, (QList<int>{0, 1}));
    QCOMPARE(editedKeep, QStringLiteral("K-NEW"));

    // Linked to a contact record of a customer this user does not see: it is not shown, and
    // the link stays.
    QVERIFY(exec(db, "insert into Cust_Keep (Cust_Keep_ID, Cust_ID, User_Sale_Man_ID) values "
                     "('K-B', 'B', 'U9')"));
    QVERIFY(exec(db, "update Cust_Tel_Record set Cust_Keep_ID = 'K-B', Cust_ID = 'B' where "
                     "Cust_Tel_Record_ID = 'T2'"));
    // The call was changed past the window, so it has to be read again to carry the new link.
    runWithAllPeriods();
    QVERIFY(calls().locate(u"Cust_Tel_Record_ID", QStringLiteral("T2")));
    QVERIFY(!data.EditContactRecord(nullptr));
    QCOMPARE(dialogs.texts(DialogKind::Information).last(),
             QStringLiteral("关联的联系记录不存在,可能被删除!"));
    // The record exists and is only out of this user's sight. Clearing the link here would take it
    // away from the salesperson who does see it.
    QCOMPARE(linkOf("T2"), QStringLiteral("K-B"));

    // The contact record is gone on the server: the link goes too.
    QVERIFY(exec(db, "delete from Cust_Keep where Cust_Keep_ID = 'K-NEW'"));
    // Without this the client would still find the deleted record among the rows it has already
    // read.
    records.close();
    QVERIFY(calls().locate(u"Cust_Tel_Record_ID", QStringLiteral("T1")));
    QVERIFY(!data.EditContactRecord(nullptr));
    // Cleared in the table and, as checked next, in the current row too, with no change left
    // waiting to be saved.
    QVERIFY(linkOf("T1").isEmpty());
    QVERIFY(calls().text(u"Cust_Keep_ID").isEmpty());
    QVERIFY(!calls().hasChanges());
    // Neither of the last two tries opened the editor.
    QCOMPARE(actions.size(), 2);
    QVERIFY(dialogs.texts(DialogKind::Error).isEmpty());
}

void TestTelRecordAnalyse::acdAndLongDistanceKeepSalesperson()
{
    TTelRecordAnalyseForm& w = *m_window;
    // The name is not among the test's salespeople. It is added just so that there is a choice
    // that could get lost.
    w.suiComboBox2->addItem(QStringLiteral("张经理"));
    w.suiComboBox2->setCurrentText(QStringLiteral("张经理"));
    for (QComboBox* choice : {w.AcdChoice, w.LongChoice}) {
        choice->setCurrentIndex(1);
        // setCurrentIndex does not send activated, which is the signal for a pick by the user, so
        // it is sent by hand to run the window's handler.
        emit choice->activated(1);
        QCOMPARE(w.suiComboBox2->currentText(), QStringLiteral("张经理"));
    }
}

// Grouped by call type, each group's footer totals its calls' durations (1000 ms a call),
// and the grouped view stands in for the list and its footer until the grouping ends.
void TestTelRecordAnalyse::callsGroupedWithDurations()
{
    runWithAllPeriods();
    TTelRecordAnalyseForm& w = *m_window;
    auto* groups = w.findChild<TSumGridView*>();
    QVERIFY(groups);
    const int type = w.DetailGrid->findColumn(QStringLiteral("Cust_Tel_Record_Type"));
    const int duration = w.DetailGrid->findColumn(QStringLiteral("Cust_Tel_Record_CoTime"));
    // Takes a column to group by; -1 below ends the grouping and brings the list back.
    groups->groupGridBy(type);
    QVERIFY(groups->isVisibleTo(&w));
    QVERIFY(!w.DetailGrid->isVisibleTo(&w));
    QVERIFY(!w.DetailFooter->isVisibleTo(&w));
    // With the console's calls left out there are three answered calls and one dialled.
    QVERIFY(groups->groupCount() >= 2);
    int grouped = 0;
    for (int g = 0; g < groups->groupCount(); ++g) {
        const int rows = int(groups->groupRows(g).size());
        grouped += rows;
        // Three calls give "3000.00" and one gives "1000.00": the plain sum in milliseconds with
        // two decimals.
        QCOMPARE(groups->groupFooterText(g, duration), QString::number(1000.0 * rows, 'f', 2));
    }
    // Every listed call is in exactly one group: 3 + 1 = 4, with none dropped or counted twice.
    QCOMPARE(grouped, calls().recordCount());
    groups->groupGridBy(-1);
    QVERIFY(w.DetailGrid->isVisibleTo(&w));
    QVERIFY(w.DetailFooter->isVisibleTo(&w));
    QVERIFY(!groups->isVisibleTo(&w));
}

KESTREL_CLIENT_TEST_MAIN(TestTelRecordAnalyse)
#include "tst_TelRecordAnalyse.moc"
