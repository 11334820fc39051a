/*
 * Keeps the current user's calendar memos and address book in data sets shared with the office
 * windows, and runs the timer that raises due memos. LoadStartupNotices() runs the registered
 * notice steps, opens the calendar and starts the timer; each tick looks for a due memo and hands
 * its key to the alarmWindow hook. Memo edits are posted to pmx_Plan_Calendar first and then saved
 * through OfficeSave. Walks read past a window's filter on a copy, while changes lift the filter
 * for their duration. The date rules come from CalendarRules, and windows are reached through
 * hooks that may be unset.
 */
#include "DM_MyOffice.h"

#include "AddressBookRules.h"
#include "OfficeLog.h"
#include "OfficeSave.h"
#include "PlanBook.h"
#include "WorkReportBook.h"

#include <AreaOpeners.h>
#include <ClientDialogs.h>
#include <ClientError.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <OfficeFlags.h>

#include <exception>

using kestrel::DataSet;
using kestrel::RecordRef;

namespace {

const QString kCalendarTable = QStringLiteral("Plan_Calendar");
const QString kCalendarKey = QStringLiteral("Calendar_ID");
const QString kGenreTable = QStringLiteral("Comm_LinkMan_Genre");
const QString kGenreKey = QStringLiteral("Comm_LinkMan_Genre_ID");
const QString kEntryTable = QStringLiteral("Comm_LinkMan");
const QString kEntryKey = QStringLiteral("Comm_LinkMan_ID");
const QString kOwner = QStringLiteral("User_Sale_Man_ID");
// Dates and times travel to CalendarRules as text in these two zero-padded forms, whose
// alphabetical order is also their order in time: 09:07:00 sorts before 10:00:00.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

// The memo rows as the walks read them: the shared data set itself, or, while a window
// filters it, an unfiltered copy, so that a walk never repaints that window.
class MemoRows
{
public:
    explicit MemoRows(const DataSet& memos)
    {
        // The copy is made only when a filter is on. m_rows then points into this very object, so
        // a MemoRows has to stay where it was built; otherwise it points at the caller's set,
        // which must outlive it.
        if (memos.isFiltered()) {
            m_copy.copyFrom(memos, false);
            m_copy.setFiltered(false);
            m_rows = &m_copy;
        } else {
            m_rows = &memos;
        }
    }
    const DataSet& rows() const { return *m_rows; }

private:
    DataSet m_copy;
    const DataSet* m_rows = nullptr;
};

// The memo fields' columns, looked up once per walk.
struct MemoColumns
{
    // The column numbers belong to the set given here, so the walks build them from
    // MemoRows::rows(), the same set they then read.
    explicit MemoColumns(const DataSet& memos)
        : id(memos.indexOf(u"Calendar_ID")), kind(memos.indexOf(u"Calendar_Calendar_Week")),
          date(memos.indexOf(u"Calendar_Date")), time(memos.indexOf(u"Calendar_Time")),
          completed(memos.indexOf(u"Calendar_Completed")),
          completeDate(memos.indexOf(u"Calendar_Complete_Date")),
          alarm(memos.indexOf(u"Calendar_Alarm"))
    {
    }
    MemoFacts facts(const RecordRef& memo) const
    {
        // The values fill MemoFacts by position, so their order has to follow its members.
        return {memo.text(kind),      memo.text(date),         memo.text(time),
                memo.text(completed), memo.text(completeDate), officeFlagOf(memo.value(alarm))};
    }
    int id, kind, date, time, completed, completeDate, alarm;
};

} // namespace

// Lifts a window's filter from the memos while a memo is changed, so that the change
// reaches a memo the filter hides; the filter and the window's row come back after.
class TDM_MyOfficeForm::AllMemos
{
public:
    explicit AllMemos(DataSet& memos) : m_memos(memos), m_filtered(memos.isFiltered())
    {
        // Without a filter the guard does nothing. That also lets guards nest: an inner one finds
        // the filter already lifted and leaves restoring it to the outer one.
        if (!m_filtered)
            return;
        // The row is marked while the filter is still on, and the controls are switched off before
        // it is lifted, so the window does not show the hidden memos.
        m_mark = memos.bookmark();
        memos.disableControls();
        memos.setFiltered(false);
    }
    ~AllMemos()
    {
        if (!m_filtered)
            return;
        // An append or edit may still be open when the guard ends; it is settled before the filter
        // returns and the row moves. The controls come back last, so the window redraws only with
        // its old filter and row in place.
        m_memos.checkBrowseMode();
        m_memos.setFiltered(true);
        m_memos.gotoBookmark(m_mark);
        m_memos.enableControls();
    }
    // A copy would restore the filter and call enableControls() a second time for one
    // disableControls().
    AllMemos(const AllMemos&) = delete;
    AllMemos& operator=(const AllMemos&) = delete;

private:
    DataSet& m_memos;
    bool m_filtered;
    DataSet::Bookmark m_mark = 0;
};

// The sets are only registered by name here. The calendar gets its rows in OpenCalendar(), the
// address book in OpenAddressBook().
TDM_MyOfficeForm::TDM_MyOfficeForm(TDM_ClientForm& client, QObject* parent)
    : TDM_UserForm(QStringLiteral("DM_MyOfficeForm"), parent),
      pmx_Plan_Calendar(addDataSet(QStringLiteral("pmx_Plan_Calendar"))),
      pmx_Comm_LinkMan_Genre(addDataSet(QStringLiteral("pmx_Comm_LinkMan_Genre"))),
      pmx_Comm_LinkMan(addDataSet(QStringLiteral("pmx_Comm_LinkMan"))),
      pmx_Doc_MyDocument_Dir(addDataSet(QStringLiteral("pmx_Doc_MyDocument_Dir"))),
      pmx_Doc_ShareDocument_Dir(addDataSet(QStringLiteral("pmx_Doc_ShareDocument_Dir"))),
      pmx_Doc_MyDocument(addDataSet(QStringLiteral("pmx_Doc_MyDocument"))),
      pmx_Doc_ShareDocument(addDataSet(QStringLiteral("pmx_Doc_ShareDocument"))),
      pmx_QueryDocument(addDataSet(QStringLiteral("pmx_QueryDocument"))),
      pmx_UpdateDocument(addDataSet(QStringLiteral("pmx_UpdateDocument"))),
      pmx_SelectDocument(addDataSet(QStringLiteral("pmx_SelectDocument"))),
      pmx_Plan_WorkPlan(addDataSet(QStringLiteral("pmx_Plan_WorkPlan"))),
      pmx_Plan_WorkPlan_Report(addDataSet(QStringLiteral("pmx_Plan_WorkPlan_Report"))),
      pmx_Plan_WorkPlan_UserList(addDataSet(QStringLiteral("pmx_Plan_WorkPlan_UserList"))),
      pmx_Plan_WorkPlan_Executor(addDataSet(QStringLiteral("pmx_Plan_WorkPlan_Executor"))),
      pmx_ShowPlan_WorkPlan(addDataSet(QStringLiteral("pmx_ShowPlan_WorkPlan"))),
      pmx_Plan_WorkReport(addDataSet(QStringLiteral("pmx_Plan_WorkReport"))),
      pmx_Plan_WorkReport_UserList(addDataSet(QStringLiteral("pmx_Plan_WorkReport_UserList"))),
      pmx_Plan_WorkReportReview(addDataSet(QStringLiteral("pmx_Plan_WorkReportReview"))),
      pmx_review_sale(addDataSet(QStringLiteral("pmx_review_sale"))),
      pmx_review_Sale_Gathering(addDataSet(QStringLiteral("pmx_review_Sale_Gathering"))),
      pmx_review_Stock(addDataSet(QStringLiteral("pmx_review_Stock"))),
      pmx_review_Stock_Gathering(addDataSet(QStringLiteral("pmx_review_Stock_Gathering"))),
      pmx_GetProductStorage(addDataSet(QStringLiteral("pmx_GetProductStorage"))),
      pmx_GetProductStorageEx(addDataSet(QStringLiteral("pmx_GetProductStorageEx"))),
      m_client(client), m_plans(std::make_unique<PlanBook>(*this)),
      m_workReports(std::make_unique<WorkReportBook>(*this))
{
    // The plan notices come first at start-up; a pushed one shows at once.
    addNoticeStep([this] { m_plans->RunStartupNotices(); });
    // The hook is tested when a notice arrives, so it may be set after construction. Passing this
    // as context ends the connection together with the module.
    connect(&client, &TDM_ClientForm::planNoticeArrived, this, [this](const QString& planId) {
        if (planNotice)
            planNotice(*this, planId);
    });
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(AlarmIntervalMs);
    // The timer is only prepared here and starts in LoadStartupNotices(). It is wired to
    // onAlarmTick(), which catches what Timer1Timer() throws.
    connect(&Timer1, &QTimer::timeout, this, &TDM_MyOfficeForm::onAlarmTick);
    // The receivables and payables of the money query window.
    addDataSet(QStringLiteral("pmx_QuerySaleMoney"));
    addDataSet(QStringLiteral("pmx_QueryStockMoney"));
}

// Defined here, where PlanBook and WorkReportBook are complete types, as unique_ptr needs in order
// to delete them.
TDM_MyOfficeForm::~TDM_MyOfficeForm() = default;

DataSet& TDM_MyOfficeForm::queryRight() const
{
    const QString name = QStringLiteral("pmx_User_QueryRight");
    // The analysis module's set is preferred, so that both modules work on the same rows; only
    // without that module does this one register a set of its own. The cast is needed because that
    // registration changes the module.
    if (TDM_UserForm* analysis = m_client.module(QStringLiteral("DM_AnalyseForm")))
        return *analysis->addDataSet(name);
    return *const_cast<TDM_MyOfficeForm*>(this)->addDataSet(name);
}

void TDM_MyOfficeForm::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

QDateTime TDM_MyOfficeForm::ClockTime() const
{
    // A clock that was set replaces the system time in due tests, new memos and completion stamps
    // alike; an empty one falls back to the system time.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// --- the due test ---------------------------------------------------------------------

MemoFacts TDM_MyOfficeForm::memoFacts(const RecordRef& memo) const
{
    // Looks the columns up again on each call, which suits a single memo; the walks keep one
    // MemoColumns for all rows.
    return MemoColumns(*memo.dataSet()).facts(memo);
}

bool TDM_MyOfficeForm::IsMemoDue(const RecordRef& memo, bool checkAlarm,
                                 const QDateTime& when) const
{
    // Only the date of when counts here. The time of day comes from ClockTime(), whatever time
    // when carries.
    return CalendarRules::IsMemoDue(memoFacts(memo), checkAlarm, when.toString(kDateFormat),
                                    ClockTime().toString(kTimeFormat));
}

bool TDM_MyOfficeForm::FindDueMemo(bool checkAlarm, const QDateTime& when, QString* memoId)
{
    if (!pmx_Plan_Calendar->isActive())
        return false;
    const QString now = ClockTime().toString(kTimeFormat);
    const QDate day = when.date();
    const QString dayText = day.toString(kDateFormat);
    QString found;
    {
        const MemoRows memos(*pmx_Plan_Calendar);
        const DataSet& rows = memos.rows();
        const MemoColumns columns(rows);
        // Stops at the first due memo in row order. If two are due, the second is found only once
        // the first has stopped being due.
        for (int row = 0; row < rows.recordCount() && found.isEmpty(); ++row) {
            const RecordRef memo = rows.record(row);
            if (CalendarRules::IsDueOn(columns.facts(memo), checkAlarm, day, dayText, now))
                found = memo.text(columns.id);
        }
    }
    if (found.isEmpty())
        return false;
    // A window's filter may hide the memo from this locate, so callers should rely on the key in
    // memoId and not on the current row.
    pmx_Plan_Calendar->locate(kCalendarKey, found);
    if (memoId)
        *memoId = found;
    return true;
}

QList<int> TDM_MyOfficeForm::DueDaysOfMonth(int year, int month)
{
    QList<int> days;
    if (!pmx_Plan_Calendar->isActive())
        return days;
    const QString now = ClockTime().toString(kTimeFormat);
    const MemoRows memos(*pmx_Plan_Calendar);
    const DataSet& rows = memos.rows();
    const MemoColumns columns(rows);
    // Each memo is read from the set once and then tested against each day. With 40 memos and 30
    // days that makes 40 row reads instead of up to 1200.
    QList<MemoFacts> facts;
    facts.reserve(rows.recordCount());
    for (int row = 0; row < rows.recordCount(); ++row)
        facts.append(columns.facts(rows.record(row)));
    // An impossible month, such as 13, gives an invalid date whose daysInMonth() is 0, so the list
    // stays empty.
    const QDate first(year, month, 1);
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        const QDate date(year, month, day);
        const QString dayText = date.toString(kDateFormat);
        for (const MemoFacts& memo : std::as_const(facts)) {
            if (CalendarRules::IsDueOn(memo, false, date, dayText, now)) {
                days.append(day);
                // One due memo is enough, so a day appears once however many memos fall on it.
                break;
            }
        }
    }
    return days;
}

QList<DayListItem> TDM_MyOfficeForm::MemosOfDay(const QDate& day)
{
    QList<DayListItem> items;
    if (!pmx_Plan_Calendar->isActive())
        return items;
    const MemoRows memos(*pmx_Plan_Calendar);
    const DataSet& rows = memos.rows();
    const MemoColumns columns(rows);
    for (int row = 0; row < rows.recordCount(); ++row) {
        const RecordRef memo = rows.record(row);
        // Membership in the list is decided by ListedOn(), not by the due test of the alarm and
        // the month view. Items keep the row order of the set.
        const MemoFacts facts = columns.facts(memo);
        if (!CalendarRules::ListedOn(facts, day))
            continue;
        items.append({memo.text(kCalendarKey), facts.time,
                      CalendarRules::FirstLine(memo.text(u"Calendar_Contents")),
                      memo.text(u"Cust_Name"), facts.alarm, CalendarRules::ShowsDone(facts, day)});
    }
    return items;
}

// --- the alarm ------------------------------------------------------------------------

void TDM_MyOfficeForm::onAlarmTick()
{
    // Qt calls this slot from its event loop, which exceptions must not pass through, so a failing
    // tick ends in a dialog.
    try {
        Timer1Timer();
    } catch (...) {
        ClientDialogs::ErrorDialog(ClientError::textOf(std::current_exception()));
    }
}

void TDM_MyOfficeForm::Timer1Timer()
{
    // Lives until the method returns and so covers the alarm window as well as the search.
    const AlarmPause pause(*this);
    QString memoId;
    if (!FindDueMemo(true, ClockTime(), &memoId))
        return;
    qCInfo(lcOffice) << "memo due" << memoId;
    if (alarmWindow)
        alarmWindow(*this, memoId);
    emit memosChanged(false);
}

bool TDM_MyOfficeForm::ConfirmAlarm(const QString& memoId, const QString& contents)
{
    // False means that the calendar is closed or the memo is gone; nothing is saved and no
    // customer is looked up then.
    if (!markCompleted(memoId, &contents))
        return false;
    OfficeSave::saveOrRevert(m_client, kCalendarTable, kCalendarKey, {pmx_Plan_Calendar});
    QString custName;
    {
        // The guard inside markCompleted() has ended by now, so the filter is lifted again to
        // reach the memo. The block closes before the customer query opens, which gives the window
        // its filter back first.
        AllMemos all(*pmx_Plan_Calendar);
        if (pmx_Plan_Calendar->locate(kCalendarKey, memoId))
            custName = pmx_Plan_Calendar->text(u"Cust_Name");
    }
    if (!custName.isEmpty() && AreaOpeners::queryCustomerByName)
        AreaOpeners::queryCustomerByName(custName);
    return true;
}

// --- memo changes ---------------------------------------------------------------------

void TDM_MyOfficeForm::NewMemo(const QString& text)
{
    const AlarmPause pause(*this);
    MemoRequest request;
    request.caption = QStringLiteral("新增日程备忘");
    request.memoDate = ClockTime().date();
    request.memoText = text;
    // Held while the editor is open, so a new memo that does not match the window's filter stays
    // reachable. Being declared after the pause, it is destroyed before it.
    AllMemos all(*pmx_Plan_Calendar);
    if (memoEditor)
        memoEditor(*this, request);
    emit memosChanged(true);
}

void TDM_MyOfficeForm::NewCustomerMemo(const QString& custId, const QString& custName,
                                       const QDateTime& when)
{
    const AlarmPause pause(*this);
    MemoRequest request;
    request.caption = QStringLiteral("新增日程备忘");
    // Only the date of when is used. The memo text is left unset because LoadMemo() takes the
    // customer's name as the contents.
    request.memoDate = when.date();
    request.custId = custId;
    request.custName = custName;
    AllMemos all(*pmx_Plan_Calendar);
    if (memoEditor)
        memoEditor(*this, request);
}

bool TDM_MyOfficeForm::EditMemo(const QString& memoId)
{
    if (!pmx_Plan_Calendar->isActive())
        return false;
    {
        // The block ends before memosChanged is emitted, so listeners find the window's filter and
        // row restored.
        const AlarmPause pause(*this);
        AllMemos all(*pmx_Plan_Calendar);
        if (!pmx_Plan_Calendar->locate(kCalendarKey, memoId))
            return false;
        MemoRequest request;
        request.caption = QStringLiteral("编辑日程备忘");
        // LoadMemo() edits the memo named by memoId for action 1 and appends a new one for other
        // values.
        request.action = 1;
        request.memoId = memoId;
        if (memoEditor)
            memoEditor(*this, request);
    }
    emit memosChanged(false);
    return true;
}

QString TDM_MyOfficeForm::NewMemoTime() const
{
    return ClockTime().toString(kTimeFormat);
}

// Leaves the set in edit or insert state for the editor, which has to finish with SaveMemo() or
// CancelMemo(). False is returned only when the memo to edit cannot be found.
bool TDM_MyOfficeForm::LoadMemo(const MemoRequest& request)
{
    DataSet& memos = *pmx_Plan_Calendar;
    if (!memos.isActive())
        OpenCalendar();
    if (request.action == 1) {
        if (!memos.locate(kCalendarKey, request.memoId))
            return false;
        memos.edit();
        return true;
    }
    memos.append();
    memos.setValue(u"Calendar_Completed", CalendarRules::Open);
    memos.setValue(kCalendarKey, TDM_ClientForm::NewGuid());
    memos.setValue(kOwner, m_client.CurrentUserID);
    memos.setValue(u"Calendar_Alarm", 0);
    memos.setValue(u"Calendar_Date", request.memoDate.toString(kDateFormat));
    memos.setValue(u"Calendar_Calendar_Week", CalendarRules::Once);
    // A customer's name takes precedence: it becomes both the contents and Cust_Name, and memoText
    // is ignored.
    if (!request.custName.isEmpty()) {
        memos.setValue(u"Calendar_Contents", request.custName);
        memos.setValue(u"Cust_Name", request.custName);
        memos.setValue(u"Cust_ID", request.custId);
    } else {
        memos.setValue(u"Calendar_Contents", request.memoText);
    }
    return true;
}

bool TDM_MyOfficeForm::SaveMemo(const MemoValues& values)
{
    DataSet& memos = *pmx_Plan_Calendar;
    // The post below ends the edit, so a second save from the same editor, for example after a
    // failed one, has to start an edit again before it sets values.
    if (memos.state() == DataSet::State::Browse)
        memos.edit();
    memos.setValue(u"Calendar_Calendar_Week", values.kind);
    memos.setValue(u"Calendar_Contents", values.contents);
    memos.setValue(u"Calendar_Time", values.time.trimmed());
    memos.setValue(u"Calendar_Alarm", values.alarm ? 1 : 0);
    // With the box unticked the field is not written, so a sound path stored earlier stays in the
    // memo.
    if (values.soundChecked)
        memos.setValue(u"Calendar_Alarm_Music", values.soundPath);
    memos.post();
    return OfficeSave::saveForEditor(m_client, kCalendarTable, kCalendarKey, {&memos});
}

void TDM_MyOfficeForm::CancelMemo()
{
    DataSet& memos = *pmx_Plan_Calendar;
    if (!memos.isActive())
        return;
    // Two stages are undone: cancel() drops an edit not yet posted, cancelUpdates() drops changes
    // that were posted but not saved.
    memos.cancel();
    if (memos.hasChanges())
        memos.cancelUpdates();
}

bool TDM_MyOfficeForm::applyCalendar()
{
    return OfficeSave::applyOrRevert(m_client, kCalendarTable, kCalendarKey, {pmx_Plan_Calendar});
}

bool TDM_MyOfficeForm::CompleteMemo(const QString& memoId, const QString* contents)
{
    // When the memo cannot be marked, the save is skipped. Null contents leave the memo's text as
    // it is.
    return markCompleted(memoId, contents) && applyCalendar();
}

// Posts the change to the local set only; saving is left to the caller. The filter is back by the
// time it returns, before that save.
bool TDM_MyOfficeForm::markCompleted(const QString& memoId, const QString* contents)
{
    DataSet& memos = *pmx_Plan_Calendar;
    if (!memos.isActive())
        return false;
    AllMemos all(memos);
    if (!memos.locate(kCalendarKey, memoId))
        return false;
    // The clock is read once so that both stamps belong to the same moment. Two reads around
    // midnight could pair the old day with 00:00:00, nearly a day too early.
    const QDateTime now = ClockTime();
    memos.edit();
    if (contents)
        memos.setValue(u"Calendar_Contents", *contents);
    memos.setValue(u"Calendar_Completed", CalendarRules::Done);
    memos.setValue(u"Calendar_Complete_Date", now.toString(kDateFormat));
    memos.setValue(u"Calendar_Complete_Time", now.toString(kTimeFormat));
    memos.post();
    return true;
}

bool TDM_MyOfficeForm::DeleteMemo(const QString& memoId)
{
    DataSet& memos = *pmx_Plan_Calendar;
    if (!memos.isActive())
        return false;
    const AlarmPause pause(*this);
    // The filter stays lifted through the save as well, since the guard lives until the method
    // returns.
    AllMemos all(memos);
    if (!memos.locate(kCalendarKey, memoId))
        return false;
    memos.deleteRecord();
    return applyCalendar();
}

// --- start-up -------------------------------------------------------------------------

void TDM_MyOfficeForm::addNoticeStep(std::function<void()> step)
{
    // Steps run in the order they were added, and one added after LoadStartupNotices() has run
    // waits for its next call.
    m_noticeSteps.append(std::move(step));
}

void TDM_MyOfficeForm::LoadStartupNotices()
{
    std::exception_ptr failure;
    try {
        for (const auto& step : std::as_const(m_noticeSteps))
            step();
    } catch (...) {
        // A throwing step skips the steps after it, but the failure is held back so that the
        // calendar still opens and the timer still starts.
        failure = std::current_exception();
    }
    try {
        OpenCalendar();
    } catch (...) {
        // The first failure is the one reported; a second one from the calendar does not replace
        // it.
        if (!failure)
            failure = std::current_exception();
    }
    // Starting the timer is harmless even if the calendar stayed closed: FindDueMemo() returns
    // false on an inactive set.
    Timer1.start();
    if (failure)
        std::rethrow_exception(failure);
}

void TDM_MyOfficeForm::OpenCalendar()
{
    // Runs the query on each call without asking whether the set is open; LoadMemo() makes that
    // test itself.
    m_client.OpenNamedQuery(*pmx_Plan_Calendar, QStringLiteral("pmx_Plan_Calendar"),
                            QStringLiteral("Plan_Calendar.User_Sale_Man_ID"),
                            {m_client.CurrentUserID});
}

// --- address book ---------------------------------------------------------------------

void TDM_MyOfficeForm::OpenAddressBook()
{
    if (!pmx_Comm_LinkMan->isActive())
        m_client.OpenNamedQuery(*pmx_Comm_LinkMan, QStringLiteral("pmx_Comm_LinkMan"), kOwner,
                                {m_client.CurrentUserID});
    if (!pmx_Comm_LinkMan_Genre->isActive())
        m_client.OpenNamedQuery(*pmx_Comm_LinkMan_Genre, QStringLiteral("pmx_Comm_LinkMan_Genre"),
                                kOwner, {m_client.CurrentUserID});
}

void TDM_MyOfficeForm::ReloadAddressBook()
{
    // Reopening repeats an earlier request, so a set that was never opened has to go through
    // OpenAddressBook() instead.
    if (!pmx_Comm_LinkMan->isActive() || !pmx_Comm_LinkMan_Genre->isActive()) {
        OpenAddressBook();
        return;
    }
    m_client.ReopenDataSet(*pmx_Comm_LinkMan_Genre);
    m_client.ReopenDataSet(*pmx_Comm_LinkMan);
}

void TDM_MyOfficeForm::LoadGenre(int action)
{
    DataSet& genres = *pmx_Comm_LinkMan_Genre;
    // Action 1 edits whatever genre is current, so the caller must have moved to it beforehand.
    if (action == 1) {
        genres.edit();
        return;
    }
    genres.append();
    genres.setValue(kGenreKey, TDM_ClientForm::NewGuid());
    genres.setValue(kOwner, m_client.CurrentUserID);
}

QString TDM_MyOfficeForm::CheckGenre(const QString& name)
{
    int duplicates = 0;
    // A blank name costs no query and goes to the rules with a count of 0. Otherwise names are
    // compared within this user's genres, and the current row's key is passed so that it can be
    // told from the others.
    if (!name.trimmed().isEmpty())
        duplicates =
            m_client.CheckExists(kGenreKey, pmx_Comm_LinkMan_Genre->text(kGenreKey), kGenreTable,
                                 QStringLiteral("Comm_LinkMan_Genre_Name,User_Sale_Man_ID"),
                                 {name.trimmed(), m_client.CurrentUserID});
    return AddressBookRules::CheckGenre(name, duplicates);
}

bool TDM_MyOfficeForm::SaveGenre()
{
    return OfficeSave::saveForEditor(m_client, kGenreTable, kGenreKey, {pmx_Comm_LinkMan_Genre});
}

void TDM_MyOfficeForm::CancelGenre()
{
    if (!pmx_Comm_LinkMan_Genre->isActive())
        return;
    // The same two stages as in CancelMemo(): first the open edit, then posted changes that were
    // not saved.
    pmx_Comm_LinkMan_Genre->cancel();
    if (pmx_Comm_LinkMan_Genre->hasChanges())
        pmx_Comm_LinkMan_Genre->cancelUpdates();
}

bool TDM_MyOfficeForm::DeleteGenre(const QString& genreId)
{
    // Both tables are listed in one entry with the genre's key, so the genre's entries are deleted
    // along with it, and are named first because they refer to it.
    const bool deleted = m_client.DeleteRowsByKey({kEntryTable + QLatin1Char(',') + kGenreTable},
                                                  {kGenreKey}, {genreId});
    // The deletion bypasses the local sets, so they are read again, whether it succeeded or not.
    ReloadAddressBook();
    return deleted;
}

void TDM_MyOfficeForm::LoadEntry(int action, const QString& genreId)
{
    DataSet& entries = *pmx_Comm_LinkMan;
    // genreId matters only for a new entry; an edit works on the current row and keeps its genre.
    if (action == 1) {
        entries.edit();
        return;
    }
    entries.append();
    entries.setValue(kEntryKey, TDM_ClientForm::NewGuid());
    entries.setValue(kOwner, m_client.CurrentUserID);
    entries.setValue(kGenreKey, genreId);
    entries.setValue(u"Comm_LinkMan_Sex", QStringLiteral("男"));
}

QString TDM_MyOfficeForm::CheckEntry(const QString& name, const QString& mail)
{
    int duplicates = 0;
    // The genre is part of the comparison, so the same name under another genre of this user does
    // not count as a duplicate.
    if (!name.trimmed().isEmpty())
        duplicates = m_client.CheckExists(
            kEntryKey, pmx_Comm_LinkMan->text(kEntryKey), kEntryTable,
            QStringLiteral("Comm_LinkMan_Genre_ID,Comm_LinkMan_Name,User_Sale_Man_ID"),
            {pmx_Comm_LinkMan->text(kGenreKey), name.trimmed(), m_client.CurrentUserID});
    return AddressBookRules::CheckEntry(name, mail, duplicates);
}

bool TDM_MyOfficeForm::SaveEntry()
{
    return OfficeSave::saveForEditor(m_client, kEntryTable, kEntryKey, {pmx_Comm_LinkMan});
}

void TDM_MyOfficeForm::CancelEntry()
{
    if (!pmx_Comm_LinkMan->isActive())
        return;
    pmx_Comm_LinkMan->cancel();
    if (pmx_Comm_LinkMan->hasChanges())
        pmx_Comm_LinkMan->cancelUpdates();
}

bool TDM_MyOfficeForm::DeleteEntry(const QString& entryId)
{
    DataSet& entries = *pmx_Comm_LinkMan;
    if (!entries.isActive() || !entries.locate(kEntryKey, entryId))
        return false;
    // Unlike DeleteGenre(), this removes the row locally first and then sends the change, so no
    // reload is needed.
    entries.deleteRecord();
    return OfficeSave::applyOrRevert(m_client, kEntryTable, kEntryKey, {&entries});
}
