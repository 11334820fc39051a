// The office module in the local run mode on a fresh SQLite database: memos come due by
// the injected clock, the alarm stores them done, the editors check and save, and the
// address book keeps each user's own entries.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "UsersFixture.h"

#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <ClientError.h>
#include <Comunicate.h>
#include <DM_MyOffice.h>
#include <LQComboBox.h>
#include <LQDateEdit.h>
#include <MyOfficePlan_Alarm.h>
#include <MyOfficePlan_Calendar.h>
#include <MyOfficePlan_CalendarAE.h>
#include <OfficeWindows.h>
#include <Set_Comunicate.h>
#include <Set_Comunicate_Genre.h>
#include <WindowRegistry.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

using kestrel::DataSet;
using usersfixture::count;
using usersfixture::exec;
using usersfixture::scalar;

// Each test works on its own database file and client, built by init and login and taken down by
// cleanup. The tests call Timer1Timer themselves instead of waiting for the timer, and replace
// alarmWindow and memoEditor with functions that build the real dialog, act on it and return, so
// nothing waits for a user.
class TestMyOffice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dueMemoRingsAndOkStoresItDone();
    void alarmClosedWithoutOkRingsAgain();
    void customerFilterHidesNoMemo();
    void refusedCompletionAndDeleteAreUndone();
    void officeStepRunsBeforeToolsStep();
    void memoStepsRunWhenNoticesFail();
    void customerMemoThroughOpener();
    void editorChecksInOrder_data();
    void editorChecksInOrder();
    void editorReminderControls();
    void calendarMarksAndDayList();
    void addressBookChecksAndDelete();
    void refusedEditorSaveKeepsTheDialog();
    void treeOpensOnDoubleClick();

private:
    TDM_MyOfficeForm* login(const QString& userName);
    // The false keeps Qt from opening a closed connection on its own, so a lookup here has no side
    // effect.
    QSqlDatabase db() const { return QSqlDatabase::database(m_connection, false); }
    void addMemo(const QString& id, const QString& kind, const QString& date, const QString& time,
                 bool alarm, const QString& custId = {}, const QString& custName = {},
                 const QString& owner = {});

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDM_ClientForm> m_client;
    QString m_connection;
    // Filled by login when it adds the users; m_rows.zhang is then the key of 张三, which the tests
    // expect as the owner of saved rows.
    usersfixture::Rows m_rows;
    // The module's clock reads this field at each call, so a test moves time forward by assigning
    // to it.
    QDateTime m_now;
};

void TestMyOffice::initTestCase()
{
    qputenv("QT_LOGGING_RULES", "kestrel.*.debug=false");
}

// The registries are static and outlive a single test, so they are emptied before the office
// windows are registered again. Otherwise entries from an earlier test could mix with the new
// ones.
void TestMyOffice::init()
{
    WindowRegistry::clear();
    AreaModuleRegistry::clear();
    AreaOpeners::clear();
    RegisterOfficeWindows();
    m_dir = std::make_unique<QTemporaryDir>();
    QString error;
    // Despite its ending, this file is the SQLite database that the client then works on.
    QVERIFY2(SqliteDatabaseCreator().create(m_dir->filePath("UserData.dll"), &error),
             qPrintable(error));
    // The weekday matters: the weekly memos in the tests start on a Monday and fall due on this
    // day.
    m_now = QDateTime(QDate(2026, 12, 7), QTime(10, 0, 0)); // a Monday
}

// The order counts. The client goes first because it uses the connection, then the connection is
// closed and removed, and the directory goes last, since some platforms refuse to delete a
// database file that is still open.
void TestMyOffice::cleanup()
{
    m_client.reset();
    if (!m_connection.isEmpty()) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
        m_connection.clear();
    }
    m_dir.reset();
    WindowRegistry::clear();
    AreaModuleRegistry::clear();
    AreaOpeners::clear();
}

// The first call in a test builds the client and adds the users; a later call only changes who is
// logged in on the same client. It returns null on failure, so callers check the result before
// using it.
TDM_MyOfficeForm* TestMyOffice::login(const QString& userName)
{
    if (!m_client) {
        QString connection;
        m_client = usersfixture::localClient(*m_dir, QStringLiteral("系统管理员"), &connection);
        if (!m_client)
            return nullptr;
        // Stored before the rows are added, because db() looks the connection up by this name and
        // cleanup needs it even if the next step fails.
        m_connection = connection;
        if (!usersfixture::addRows(db(), m_rows))
            return nullptr;
    }
    const QString id =
        scalar(db(), "select User_Sale_Man_ID from User_Sale_Man where User_Sale_Man_Name = ?",
               {userName});
    // Sets the current user, whose key addMemo takes as the owner when none is given.
    m_client->SetLoginState(id, userName, QStringLiteral("男"), QString(), QString());
    auto* module = m_client->findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm"));
    // The lambda reads m_now when it is called and keeps no copy, so later changes to the field
    // reach the module.
    if (module)
        module->setClock([this] { return m_now; });
    return module;
}

// Writes the row straight into the database, past the module. It therefore has to run after login,
// which provides the client, and before LoadStartupNotices, which reads the memos in.
void TestMyOffice::addMemo(const QString& id, const QString& kind, const QString& date,
                           const QString& time, bool alarm, const QString& custId,
                           const QString& custName, const QString& owner)
{
    // The contents are built from the key, so a test can tell from the text which memo a dialog
    // shows. A failing QVERIFY leaves only this helper, but the test is still marked as failed.
    QVERIFY(exec(db(),
                 "insert into Plan_Calendar (Calendar_ID, User_Sale_Man_ID, Calendar_Date, "
                 "Calendar_Time, Calendar_Contents, Calendar_Calendar_Week, Calendar_Alarm, "
                 "Calendar_Completed, Cust_ID, Cust_Name) values (?, ?, ?, ?, ?, ?, ?, '未完成', "
                 "?, ?)",
                 {id, owner.isEmpty() ? m_client->CurrentUserID : owner, date, time,
                  QStringLiteral("备忘 ") + id, kind, alarm ? 1 : 0, custId, custName}));
}

void TestMyOffice::dueMemoRingsAndOkStoresItDone()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    // The clock stands at 10:00, so this memo is not due yet while the next one has been for half
    // an hour. The later one is inserted first, so the order of the rows cannot give the right
    // answer by accident.
    addMemo("M-LATER", CalendarRules::Once, "2026-12-07", "11:00:00", true);
    addMemo("M-DUE", CalendarRules::Once, "2026-12-07", "09:30:00", true, "C-1", "甲公司");
    office->LoadStartupNotices();
    QVERIFY(office->Timer1.isActive());
    QCOMPARE(office->Timer1.interval(), 5000);

    QStringList queried;
    // Records which customers are looked up when an alarm goes off. Only the due memo carries a
    // customer name.
    AreaOpeners::queryCustomerByName = [&](const QString& name) { queried << name; };
    QStringList rang;
    TDM_MyOfficeForm::alarmWindow = [&](TDM_MyOfficeForm& module, const QString& memoId) {
        rang << memoId;
        // The timer must stand still while the alarm is open, or a further tick could open a
        // second window on top of it.
        QVERIFY(!module.Timer1.isActive());
        TMyOfficePlan_AlarmForm alarm(module, memoId);
        alarm.show();
        QCOMPARE(alarm.contentsBox()->toPlainText(), QStringLiteral("备忘 ") + memoId);
        QVERIFY(alarm.cancelButton()->isHidden());
        // The text typed into the alarm is saved together with the completion, which the query
        // below checks.
        alarm.contentsBox()->setPlainText(QStringLiteral("已电话联系"));
        alarm.Confirm();
    };
    office->Timer1Timer();
    QCOMPARE(rang, QStringList{"M-DUE"});
    QCOMPARE(queried, QStringList{"甲公司"});
    QVERIFY(office->Timer1.isActive());
    // In SQL a join with null gives null, so this one comparison also proves that all four columns
    // are filled. Date and time come from the injected clock, not from the machine.
    QCOMPARE(scalar(db(),
                    "select Calendar_Completed || '|' || Calendar_Complete_Date || '|' || "
                    "Calendar_Complete_Time || '|' || Calendar_Contents from Plan_Calendar where "
                    "Calendar_ID = 'M-DUE'"),
             QStringLiteral("已完成|2026-12-07|10:00:00|已电话联系"));

    // Done, it rings no more; the other one rings once its time has come.
    office->Timer1Timer();
    QCOMPARE(rang.size(), 1);
    // 3605 seconds take the clock from 10:00:00 to 11:00:05, just past the 11:00 of the second
    // memo.
    m_now = m_now.addSecs(3600 + 5);
    office->Timer1Timer();
    QCOMPARE(rang, (QStringList{"M-DUE", "M-LATER"}));
}

void TestMyOffice::alarmClosedWithoutOkRingsAgain()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    // 30 November is the Monday one week before the test's day, so the memo's second occurrence
    // falls on 7 December.
    addMemo("M-WEEKLY", CalendarRules::Weekly, "2026-11-30", "15:00:00", true);
    office->LoadStartupNotices();
    QStringList rang;
    TDM_MyOfficeForm::alarmWindow = [&](TDM_MyOfficeForm& module, const QString& memoId) {
        rang << memoId;
        TMyOfficePlan_AlarmForm alarm(module, memoId);
        alarm.show();
        // Closing the window without Confirm must leave the memo open, both in memory and in the
        // database.
        alarm.close();
    };
    // A week after its first date it rings from the start of the day, not at 15:00.
    m_now = QDateTime(QDate(2026, 12, 7), QTime(0, 0, 5));
    // Two ticks at the same moment give two alarms. Had the first one been noted as done in
    // memory, the second would stay silent.
    office->Timer1Timer();
    office->Timer1Timer();
    QCOMPARE(rang, (QStringList{"M-WEEKLY", "M-WEEKLY"}));
    QCOMPARE(count(db(), "select count(*) from Plan_Calendar where Calendar_Complete_Date is null"),
             1);
    QVERIFY(office->Timer1.isActive());
}

// The customer windows and the alarm share one dataset. The module's own searches must look past a
// filter set there and must leave the filter as they found it.
void TestMyOffice::customerFilterHidesNoMemo()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    // This memo is due but belongs to the customer the filter will hide; the one that stays
    // visible is not due until the 20th.
    addMemo("M-OTHER", CalendarRules::Once, "2026-12-07", "09:00:00", true, "C-2", "乙公司");
    addMemo("M-SHOWN", CalendarRules::Once, "2026-12-20", "09:00:00", true, "C-1", "甲公司");
    office->LoadStartupNotices();
    // A customer window shows only its customer's memos.
    DataSet& memos = *office->pmx_Plan_Calendar;
    memos.setFilter(QStringLiteral("Cust_ID = 'C-1'"));
    memos.setFiltered(true);
    QCOMPARE(memos.recordCount(), 1);

    // Both days are reported although the filtered dataset shows only the memo of the 20th.
    QCOMPARE(office->DueDaysOfMonth(2026, 12), (QList<int>{7, 20}));
    QCOMPARE(office->MemosOfDay(QDate(2026, 12, 7)).size(), 1);
    QStringList rang;
    TDM_MyOfficeForm::alarmWindow = [&](TDM_MyOfficeForm& module, const QString& memoId) {
        rang << memoId;
        TMyOfficePlan_AlarmForm alarm(module, memoId);
        alarm.show();
        QCOMPARE(alarm.contentsBox()->toPlainText(), QStringLiteral("备忘 M-OTHER"));
        alarm.Confirm();
    };
    // The due memo is hidden at this moment, so the tick has to find it, show its text and store
    // it as done regardless of the filter.
    office->Timer1Timer();
    QCOMPARE(rang, QStringList{"M-OTHER"});
    QCOMPARE(scalar(db(), "select Calendar_Completed from Plan_Calendar where Calendar_ID = "
                          "'M-OTHER'"),
             QStringLiteral("已完成"));
    // The customer window still sees its own memo only.
    QVERIFY(memos.isFiltered());
    // Besides the filter itself, the visible row must be the current one again, or the customer
    // window would act on the wrong memo.
    QCOMPARE(memos.recordCount(), 1);
    QCOMPARE(memos.text(u"Calendar_ID"), QStringLiteral("M-SHOWN"));

    // The editor opened by key reaches a memo the filter hides, and the filter stays.
    TDM_MyOfficeForm::memoEditor = [](TDM_MyOfficeForm& module, const MemoRequest& request) {
        TMyOfficePlan_CalendarAEForm editor(module, request);
        editor.show();
        QCOMPARE(editor.windowTitle(), QStringLiteral("编辑日程备忘"));
        QCOMPARE(editor.timeEdit()->text(), QStringLiteral("09:00:00"));
        editor.contentsBox()->setPlainText(QStringLiteral("改过的备忘"));
        editor.Confirm();
    };
    QVERIFY(AreaOpeners::editMemo(QStringLiteral("M-OTHER")));
    // An unknown key is reported by the return value.
    QVERIFY(!AreaOpeners::editMemo(QStringLiteral("M-NONE")));
    QCOMPARE(scalar(db(), "select Calendar_Contents from Plan_Calendar where Calendar_ID = "
                          "'M-OTHER'"),
             QStringLiteral("改过的备忘"));
    QCOMPARE(memos.recordCount(), 1);
    QVERIFY(office->Timer1.isActive());
}

// A failed write must leave no trace in the dataset. A pending change left behind would be sent
// along with the next successful save.
void TestMyOffice::refusedCompletionAndDeleteAreUndone()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    addMemo("M-1", CalendarRules::Once, "2026-12-07", "09:00:00", true);
    office->LoadStartupNotices();
    // The table goes away under the client: every write fails.
    QVERIFY(exec(db(), "alter table Plan_Calendar rename to Plan_Calendar_Gone"));
    DialogRecorder dialogs;
    int alarms = 0;
    TDM_MyOfficeForm::alarmWindow = [&](TDM_MyOfficeForm& module, const QString& memoId) {
        ++alarms;
        TMyOfficePlan_AlarmForm alarm(module, memoId);
        alarm.show();
        // Confirm may report the failure by throwing; the test accepts that as well as a plain
        // return, as long as the alarm does not count as saved.
        try {
            alarm.Confirm();
        } catch (const ClientError&) {
        }
        QVERIFY(!alarm.Saved);
    };
    office->Timer1Timer();
    QCOMPARE(alarms, 1);
    QVERIFY(office->Timer1.isActive());
    // Exactly one error dialog: the same failure must not be reported twice on its way up.
    QCOMPARE(dialogs.texts(DialogKind::Error).size(), 1);
    DataSet& memos = *office->pmx_Plan_Calendar;
    // The completion has been taken back in memory too, so the memo reads as open again and can
    // ring later.
    QVERIFY(!memos.hasChanges());
    QVERIFY(memos.locate(QStringLiteral("Calendar_ID"), QStringLiteral("M-1")));
    QCOMPARE(memos.text(u"Calendar_Completed"), QStringLiteral("未完成"));

    // The deletion is refused by the same missing table. The row has to come back and the timer
    // has to run on.
    QVERIFY(!office->DeleteMemo(QStringLiteral("M-1")));
    QVERIFY(office->Timer1.isActive());
    QVERIFY(!memos.hasChanges());
    QCOMPARE(memos.recordCount(), 1);
    // Nothing rides along with the next save once the table is back.
    QVERIFY(exec(db(), "alter table Plan_Calendar_Gone rename to Plan_Calendar"));
    // This save succeeds and must carry its own change alone. If the refused deletion were still
    // pending, the count below would be 0.
    QVERIFY(office->CompleteMemo(QStringLiteral("M-1")));
    QCOMPARE(count(db(), "select count(*) from Plan_Calendar"), 1);
}

void TestMyOffice::officeStepRunsBeforeToolsStep()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    // Dropping the steps lets the tools step be registered before the office steps. The right
    // order can then come only from the stages, not from the order of registration.
    WindowRegistry::clear();
    bool memosOpenForTools = false;
    WindowRegistry::registerStartupStep(
        WindowRegistry::StartupStage::ToolsData, [&](TDM_ClientForm&) {
            // Looks at the memos from inside the tools step. The test does not load them itself,
            // so they are open here only if an office step has already run.
            memosOpenForTools = office->pmx_Plan_Calendar->isActive() && office->Timer1.isActive();
        });
    RegisterOfficeWindows();
    for (const auto& step : WindowRegistry::startupSteps())
        step(*m_client);
    QVERIFY(memosOpenForTools);
}

void TestMyOffice::memoStepsRunWhenNoticesFail()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    addMemo("M-1", CalendarRules::Daily, "2026-12-01", "", false);
    // Stands for a notice that cannot be read. The error still has to reach the caller, but it
    // must not cost the user the memos or their alarms.
    office->addNoticeStep([] { throw ClientError(QStringLiteral("通告读取失败")); });
    QVERIFY_THROWS_EXCEPTION(ClientError, office->LoadStartupNotices());
    QVERIFY(office->pmx_Plan_Calendar->isActive());
    QCOMPARE(office->pmx_Plan_Calendar->recordCount(), 1);
    QVERIFY(office->Timer1.isActive());
}

void TestMyOffice::customerMemoThroughOpener()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    office->LoadStartupNotices();
    // The opener must have been set by the office registration; this is checked before the call
    // below relies on it.
    QVERIFY(AreaOpeners::newCustomerMemo);
    bool timerOffInEditor = false;
    TDM_MyOfficeForm::memoEditor = [&](TDM_MyOfficeForm& module, const MemoRequest& request) {
        // Kept in a variable and checked after the opener returns, because a failing QVERIFY in
        // this lambda would only leave the lambda.
        timerOffInEditor = !module.Timer1.isActive();
        TMyOfficePlan_CalendarAEForm editor(module, request);
        editor.show();
        QCOMPARE(editor.windowTitle(), QStringLiteral("新增日程备忘"));
        // The customer's name is offered as the first contents, so the memo can be saved without
        // typing anything.
        QCOMPARE(editor.contentsBox()->toPlainText(), QStringLiteral("甲公司"));
        QCOMPARE(editor.kindBox()->currentText(), CalendarRules::Once);
        QCOMPARE(editor.dateEdit()->date(), QDate(2026, 12, 24));
        QCOMPARE(editor.timeEdit()->text(), QStringLiteral("10:00:00")); // the clock
        // The time cannot be edited while the alarm is off.
        QVERIFY(editor.timeEdit()->isReadOnly());
        QVERIFY(!editor.alarmBox()->isChecked());
        editor.Confirm();
        QVERIFY(editor.Saved);
    };
    // Only the date of this value is used: 08:00 is passed, but the editor shows and stores the
    // clock's 10:00:00.
    AreaOpeners::newCustomerMemo(QStringLiteral("C-1"), QStringLiteral("甲公司"),
                                 QDateTime(QDate(2026, 12, 24), QTime(8, 0)));
    QVERIFY(timerOffInEditor);
    QVERIFY(office->Timer1.isActive());
    // The joined columns show that the customer, the defaults (once, no alarm, not done) and the
    // current user as owner all reach the database. A null in any of them would make the whole
    // text null.
    QCOMPARE(scalar(db(),
                    "select Cust_ID || '|' || Cust_Name || '|' || Calendar_Contents || '|' || "
                    "Calendar_Date || '|' || Calendar_Time || '|' || Calendar_Calendar_Week || "
                    "'|' || Calendar_Alarm || '|' || Calendar_Completed || '|' || User_Sale_Man_ID "
                    "from Plan_Calendar"),
             QStringLiteral("C-1|甲公司|甲公司|2026-12-24|10:00:00|仅此一次|0|未完成|") +
                 m_rows.zhang);
}

// The refused rows each contain one mistake and name the message expected for it; the last row
// passes all checks and has no message.
void TestMyOffice::editorChecksInOrder_data()
{
    QTest::addColumn<QString>("contents");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty contents") << "  "
                                    << "10:00:00" << false << "内容不能为空";
    // The text has the shape of a time, but there is no hour 29, so checking the pattern alone
    // would let it through.
    QTest::newRow("bad time") << "x"
                              << "29:00:00" << false << "时间的格式不正确，请检查！";
    QTest::newRow("sound file missing") << "x"
                                        << "10:00:00" << true << "所选择的文件不存在，请检查！";
    QTest::newRow("saved") << "x"
                           << "10:00:00" << false << "";
}

void TestMyOffice::editorChecksInOrder()
{
    QFETCH(QString, contents);
    QFETCH(QString, time);
    QFETCH(bool, sound);
    QFETCH(QString, message);
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    office->LoadStartupNotices();
    DialogRecorder dialogs;
    MemoRequest request;
    request.caption = QStringLiteral("新增日程备忘");
    request.memoDate = m_now.date();
    TMyOfficePlan_CalendarAEForm editor(*office, request);
    editor.show();
    editor.contentsBox()->setPlainText(contents);
    // The alarm is switched on before the sound: the sound box is disabled while the alarm is off,
    // and click() does nothing on a disabled box.
    editor.alarmBox()->click();
    editor.timeEdit()->setText(time);
    if (sound) {
        editor.soundBox()->click();
        // No file of this name is created in the test's directory, so the path is filled in but
        // leads nowhere.
        editor.soundPath()->setText(m_dir->filePath("no-such.wav"));
    }
    editor.Confirm();
    QCOMPARE(dialogs.texts(DialogKind::Information),
             message.isEmpty() ? QStringList() : QStringList{message});
    // A refused save leaves the editor open for correction and writes no row; a successful one
    // closes it and writes one.
    QCOMPARE(editor.isVisible(), !message.isEmpty());
    QCOMPARE(count(db(), "select count(*) from Plan_Calendar"), message.isEmpty() ? 1 : 0);
    // The alarm flag follows the time directly, so 10:00:00 with the alarm on reads as
    // "10:00:001".
    if (message.isEmpty())
        QCOMPARE(scalar(db(), "select Calendar_Time || Calendar_Alarm from Plan_Calendar"),
                 QStringLiteral("10:00:001"));
    else
        editor.reject();
}

void TestMyOffice::editorReminderControls()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    // An empty file is enough, as the editor is only asked whether it exists; the test does not
    // play it.
    QFile sound(m_dir->filePath("ring.wav"));
    QVERIFY(sound.open(QIODevice::WriteOnly));
    sound.close();
    addMemo("M-1", CalendarRules::Daily, "2026-12-01", "08:15:00", true);
    // No condition is needed, because the memo added above is the only row in the table.
    QVERIFY(exec(db(), "update Plan_Calendar set Calendar_Alarm_Music = ?", {sound.fileName()}));
    office->LoadStartupNotices();
    DialogRecorder dialogs;
    MemoRequest request;
    request.caption = QStringLiteral("编辑日程备忘");
    // With action 1 the editor loads the memo named by memoId. The requests that create a memo
    // leave both fields unset.
    request.action = 1;
    request.memoId = QStringLiteral("M-1");
    TMyOfficePlan_CalendarAEForm editor(*office, request);
    editor.show();
    // A memo with an alarm and a sound opens with both set and the player ready.
    QCOMPARE(editor.timeEdit()->text(), QStringLiteral("08:15:00"));
    QVERIFY(!editor.timeEdit()->isReadOnly());
    QVERIFY(editor.soundBox()->isChecked());
    // On opening, the sound box is ticked but locked. It becomes usable after the alarm has been
    // switched off and on again, as the steps below show.
    QVERIFY(!editor.soundBox()->isEnabled());
    QVERIFY(editor.listenButton()->isEnabled());
    QCOMPARE(editor.soundPath()->text(), sound.fileName());
    // Switching the alarm off takes the sound with it.
    editor.alarmBox()->click();
    QVERIFY(editor.timeEdit()->isReadOnly());
    QVERIFY(!editor.soundBox()->isEnabled());
    QVERIFY(!editor.soundBox()->isChecked());
    QVERIFY(editor.soundPath()->text().isEmpty());
    QVERIFY(!editor.listenButton()->isEnabled());
    // On again: the sound box may be ticked, which opens the file controls.
    editor.alarmBox()->click();
    QVERIFY(editor.soundBox()->isEnabled());
    // The file controls follow the sound box, not the alarm, so switching the alarm on is not
    // enough to enable them.
    QVERIFY(!editor.browseButton()->isEnabled());
    editor.soundBox()->click();
    QVERIFY(editor.browseButton()->isEnabled());
    QVERIFY(editor.soundPath()->isEnabled());
    // The path was cleared when the alarm went off, so there is nothing to play and the user is
    // asked to choose a file first.
    editor.listenButton()->click();
    QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{"请选择声音文件再播放！"});
    // Unticking the box must also put the listen button back to its resting caption.
    editor.soundBox()->click();
    QVERIFY(!editor.listenButton()->isEnabled());
    QCOMPARE(editor.listenButton()->text(), QStringLiteral("试听"));
    // Cancel leaves the memo as stored.
    editor.reject();
    // Cancelling has to discard the edits in the shared dataset as well. Left pending, they would
    // be written by the next save.
    QVERIFY(!office->pmx_Plan_Calendar->hasChanges());
    QCOMPARE(scalar(db(), "select Calendar_Alarm_Music from Plan_Calendar"), sound.fileName());
}

void TestMyOffice::calendarMarksAndDayList()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    // From 7 December on, the weekly memo falls on the 7th, 14th, 21st and 28th; the single one
    // adds the 9th.
    addMemo("M-WEEK", CalendarRules::Weekly, "2026-12-07", "15:00:00", true);
    addMemo("M-ONCE", CalendarRules::Once, "2026-12-09", "", false);
    // Two lines of text, so that the day list, which shows the first, and the search, which reads
    // both, can be told apart.
    QVERIFY(exec(db(),
                 "update Plan_Calendar set Calendar_Contents = ? where Calendar_ID = 'M-ONCE'",
                 {QStringLiteral("第一行\n第二行")}));
    office->LoadStartupNotices();
    DialogRecorder dialogs;
    TMyOfficePlan_CalendarForm window(m_client.get());
    window.show();
    QCOMPARE(window.ShownMonth, QStringLiteral("2026-12"));
    QCOMPARE(window.markedDays(), (QList<int>{7, 9, 14, 21, 28}));
    QCOMPARE(window.dayList()->topLevelItemCount(), 1); // Monday the 7th

    // A new memo of today shows in the day list and in the running search.
    TDM_MyOfficeForm::memoEditor = [](TDM_MyOfficeForm& module, const MemoRequest& request) {
        TMyOfficePlan_CalendarAEForm editor(module, request);
        editor.show();
        editor.contentsBox()->setPlainText(QStringLiteral("新的备忘"));
        editor.Confirm();
    };
    window.searchBox()->setText(QStringLiteral("新的"));
    window.ApplySearch();
    // The search finds nothing yet. It stays active, so the new memo has to appear in its result
    // without another ApplySearch.
    QCOMPARE(window.TempDataSet.recordCount(), 0);
    window.NewMemoClick();
    QCOMPARE(window.TempDataSet.recordCount(), 1);
    // The selected day is still the 7th, where the new memo joins the weekly one.
    QCOMPARE(window.dayList()->topLevelItemCount(), 2);
    QVERIFY(office->Timer1.isActive());

    window.calendar()->setSelectedDate(QDate(2026, 12, 9));
    QCOMPARE(window.dayList()->topLevelItemCount(), 1);
    QCOMPARE(window.dayList()->topLevelItem(0)->text(1), QStringLiteral("第一行"));
    window.dayList()->setCurrentItem(window.dayList()->topLevelItem(0));
    // Completing a memo takes away the mark of its day, but the memo stays in the day list and
    // gets an icon.
    window.CompleteMemoClick();
    QCOMPARE(window.markedDays(), (QList<int>{7, 14, 21, 28}));
    QVERIFY(!window.dayList()->topLevelItem(0)->icon(0).isNull());

    // To January: the calendar goes to its 1st and the marks follow.
    window.calendar()->setCurrentPage(2027, 1);
    QCOMPARE(window.ShownMonth, QStringLiteral("2027-01"));
    QCOMPARE(window.calendar()->selectedDate(), QDate(2027, 1, 1));
    // The weekly series runs on across the new year: 28 December plus seven days is 4 January.
    QCOMPARE(window.markedDays(), (QList<int>{4, 11, 18, 25}));

    window.searchBox()->setText(QStringLiteral("第二"));
    // The word is in the second line of a completed memo from December while January is shown, so
    // the search is bound neither to the visible line nor to the month or state.
    window.ApplySearch();
    QCOMPARE(window.TempDataSet.recordCount(), 1);
    window.searchBox()->clear();
    // An empty search text clears the result; it does not list all memos.
    window.ApplySearch();
    QCOMPARE(window.TempDataSet.recordCount(), 0);

    // Back in December, delete after the question.
    window.calendar()->setCurrentPage(2026, 12);
    // The 14th is a later occurrence of the weekly memo. Deleting it there removes the whole
    // series, so the 14th, 21st and 28th lose their marks, while the 7th keeps its mark through
    // the new memo.
    window.calendar()->setSelectedDate(QDate(2026, 12, 14));
    window.dayList()->setCurrentItem(window.dayList()->topLevelItem(0));
    // The answer has to be ready beforehand, because the question is asked inside DeleteMemoClick.
    dialogs.answers = {true};
    window.DeleteMemoClick();
    QCOMPARE(dialogs.texts(DialogKind::Question), QStringList{"确实要删除该日程备忘吗？"});
    QCOMPARE(count(db(), "select count(*) from Plan_Calendar"), 2);
    QCOMPARE(window.markedDays(), QList<int>{7});
    QVERIFY(office->Timer1.isActive());
}

void TestMyOffice::addressBookChecksAndDelete()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    DialogRecorder dialogs;
    TComunicateForm window(m_client.get());
    window.show();
    // An entry has to belong to a category, so with none in the table the window asks for one
    // instead of opening an editor.
    window.NewEntryClick();
    QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{"请先新增类别！"});

    // Adds a category the way a user would and reports whether it was saved. A refused save leaves
    // the dialog open, so the helper closes it before it returns.
    auto addGenre = [&](const QString& name) {
        TSet_Comunicate_GenreForm editor(*office);
        editor.ActionCode = 0;
        editor.show();
        editor.Fields.setText(QStringLiteral("Comm_LinkMan_Genre_Name"), name);
        editor.Confirm();
        if (editor.isVisible())
            editor.reject();
        return editor.Saved;
    };
    QVERIFY(addGenre(QStringLiteral("朋友")));
    QVERIFY(addGenre(QStringLiteral("同学")));
    QVERIFY(!addGenre(QStringLiteral("朋友")));
    QCOMPARE(dialogs.texts(DialogKind::Information).last(),
             QStringLiteral("该类别已经存在，请检查！"));

    // The new entry goes into the category that is the current row, so locate has to come first;
    // an unknown category ends the helper before an editor is opened.
    auto addEntry = [&](const QString& genre, const QString& name, const QString& mail) {
        if (!office->pmx_Comm_LinkMan_Genre->locate(QStringLiteral("Comm_LinkMan_Genre_Name"),
                                                    genre))
            return false;
        TSet_ComunicateForm editor(*office);
        editor.ActionCode = 0;
        editor.show();
        editor.Fields.setText(QStringLiteral("Comm_LinkMan_Name"), name);
        editor.Fields.setText(QStringLiteral("Comm_LinkMan_Mail"), mail);
        editor.Confirm();
        if (editor.isVisible())
            editor.reject();
        return editor.Saved;
    };
    QVERIFY(addEntry(QStringLiteral("朋友"), QStringLiteral("王五"), QString()));
    // A name may occur once within a category. The same name in 同学 is accepted further down.
    QVERIFY(!addEntry(QStringLiteral("朋友"), QStringLiteral("王五"), QString()));
    QCOMPARE(dialogs.texts(DialogKind::Information).last(),
             QStringLiteral("该姓名已经存在，请检查！"));
    QVERIFY(!addEntry(QStringLiteral("同学"), QStringLiteral("王五"), QStringLiteral("w@x")));
    QCOMPARE(dialogs.texts(DialogKind::Information).last(),
             QStringLiteral("电子邮件格式不正确！请检查后重新输入！"));
    QVERIFY(addEntry(QStringLiteral("同学"), QStringLiteral("王五"), QStringLiteral("w@x.cn")));
    QVERIFY(addEntry(QStringLiteral("同学"), QStringLiteral("赵六"), QString()));
    // Neither value was typed: the sex is a default and the owner is the current user.
    QCOMPARE(scalar(db(), "select Comm_LinkMan_Sex || User_Sale_Man_ID from Comm_LinkMan where "
                          "Comm_LinkMan_Mail = 'w@x.cn'"),
             QStringLiteral("男") + m_rows.zhang);

    // The category tree filters the entries; the root shows them all.
    window.RefreshData();
    QTreeWidget* tree = window.personalTree();
    QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
    // The child is looked up by its text, so the test does not depend on the order of the
    // categories.
    for (int i = 0; i < 2; ++i)
        if (tree->topLevelItem(0)->child(i)->text(0) == QStringLiteral("同学"))
            tree->setCurrentItem(tree->topLevelItem(0)->child(i));
    // setCurrentItem only moves the selection; the filter is applied by this handler, which a real
    // click would call.
    window.PersonalTreeClick();
    QCOMPARE(office->pmx_Comm_LinkMan->recordCount(), 2);
    tree->setCurrentItem(tree->topLevelItem(0));
    window.PersonalTreeClick();
    QCOMPARE(office->pmx_Comm_LinkMan->recordCount(), 3);

    // Deleting a category takes its entries with it.
    QVERIFY(office->pmx_Comm_LinkMan_Genre->locate(QStringLiteral("Comm_LinkMan_Genre_Name"),
                                                   QStringLiteral("同学")));
    dialogs.answers = {true};
    window.DeleteGenreClick();
    QVERIFY(
        dialogs.texts(DialogKind::Question).last().startsWith(QStringLiteral("删除类别'同学'")));
    // Two of the three entries belonged to 同学, so one remains, and the tree is left with one
    // category.
    QCOMPARE(count(db(), "select count(*) from Comm_LinkMan"), 1);
    QCOMPARE(count(db(), "select count(*) from Comm_LinkMan_Genre"), 1);
    QCOMPARE(tree->topLevelItem(0)->childCount(), 1);

    // Another user sees none of it.
    TDM_MyOfficeForm* other = login(QStringLiteral("李四"));
    other->ReloadAddressBook();
    QCOMPARE(other->pmx_Comm_LinkMan->recordCount(), 0);
    QCOMPARE(other->pmx_Comm_LinkMan_Genre->recordCount(), 0);
}

// The database refuses a new address-book entry: the editor stays open with what was
// typed and says why; put right, the same OK stores it once.
void TestMyOffice::refusedEditorSaveKeepsTheDialog()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    DialogRecorder dialogs;
    TComunicateForm window(m_client.get());
    window.show();
    {
        // The entry below needs a category. The block ends this editor's life before the entry
        // editor is opened on the same module.
        TSet_Comunicate_GenreForm genre(*office);
        genre.ActionCode = 0;
        genre.show();
        genre.Fields.setText(QStringLiteral("Comm_LinkMan_Genre_Name"), QStringLiteral("客户"));
        genre.Confirm();
        QVERIFY(genre.Saved);
    }
    // The trigger makes SQLite reject each new entry with this text, which lets the test recognise
    // the database's own reason in the error dialog.
    QVERIFY(exec(db(), "create trigger refuse_entry before insert on Comm_LinkMan begin "
                       "select raise(abort, '通讯录已满'); end"));
    TSet_ComunicateForm editor(*office);
    editor.ActionCode = 0;
    editor.show();
    editor.Fields.setText(QStringLiteral("Comm_LinkMan_Name"), QStringLiteral("王五"));
    editor.Fields.setText(QStringLiteral("Comm_LinkMan_Mail"), QStringLiteral("w@x.cn"));
    editor.Confirm();
    QVERIFY(editor.isVisible());
    QVERIFY(!editor.Saved);
    const QStringList errors = dialogs.texts(DialogKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("更新数据出错，错误信息如下：")) &&
                 errors.first().contains(QStringLiteral("通讯录已满")),
             qPrintable(errors.first()));
    // What was typed must survive the failed save, or the user would have to enter it all again.
    QCOMPARE(editor.Fields.text(QStringLiteral("Comm_LinkMan_Name")), QStringLiteral("王五"));
    QCOMPARE(count(db(), "select count(*) from Comm_LinkMan"), 0);

    QVERIFY(exec(db(), "drop trigger refuse_entry"));
    // The same editor is confirmed a second time. The count of 1 shows that the refused attempt
    // did not stay behind as a second new row.
    editor.Confirm();
    QVERIFY(editor.Saved);
    QVERIFY(!editor.isVisible());
    QCOMPARE(count(db(), "select count(*) from Comm_LinkMan where Comm_LinkMan_Name = '王五' and "
                         "Comm_LinkMan_Mail = 'w@x.cn'"),
             1);
}

// The category tree's own mouse handling works: a double-click opens and closes a node.
void TestMyOffice::treeOpensOnDoubleClick()
{
    TDM_MyOfficeForm* office = login(QStringLiteral("张三"));
    QVERIFY(office);
    // Inserted past the module, so the window needs RefreshData before the category appears in its
    // tree.
    QVERIFY(exec(db(),
                 "insert into Comm_LinkMan_Genre (Comm_LinkMan_Genre_ID, "
                 "Comm_LinkMan_Genre_Name, User_Sale_Man_ID) values ('G1', '朋友', ?)",
                 {m_rows.zhang}));
    TComunicateForm window(m_client.get());
    window.show();
    window.RefreshData();
    QTreeWidget* tree = window.personalTree();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    QVERIFY(root && root->childCount() == 1);
    // The starting state is read and not assumed; the checks below only ask whether it changes.
    const bool open = root->isExpanded();
    const QRect rect = tree->visualItemRect(root);
    // A double-click as a mouse makes it: a click, then the second press.
    auto doubleClick = [&] {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    };
    // The whole gesture must flip the node once. If both the tree and the window's own click
    // handler reacted, the two flips would cancel out and the node would look unchanged.
    doubleClick();
    QCOMPARE(root->isExpanded(), !open);
    doubleClick();
    QCOMPARE(root->isExpanded(), open);
    QCOMPARE(tree->currentItem(), root);
    // The branch arrow left of the node.
    const QPoint arrow(rect.left() - tree->indentation() / 2, rect.center().y());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, arrow);
    // Two double-clicks have brought the node back to its first state, so a single click on the
    // arrow has to give the opposite one.
    QCOMPARE(root->isExpanded(), !open);
}

KESTREL_CLIENT_TEST_MAIN(TestMyOffice)
#include "tst_MyOffice.moc"
