#pragma once

#include "CalendarRules.h"

#include <DM_User.h>

#include <QDateTime>
#include <QList>
#include <QTimer>

#include <functional>
#include <memory>

class PlanBook;
class TDM_ClientForm;
class WorkReportBook;

namespace kestrel {
class DataSet;
class RecordRef;
} // namespace kestrel

// One memo of the calendar's day list.
struct DayListItem
{
    QString id;
    QString time;
    QString firstLine;
    QString custName;
    bool alarm = false;
    bool done = false;
};

// A new memo's presets, as its openers hand them to the memo editor.
struct MemoRequest
{
    QString caption;
    int action = 0; // 0 new, 1 edit
    QString memoId; // the memo edited
    QDate memoDate;
    QString memoText;
    QString custId;
    QString custName;
};

// The values of the memo editor that go into the memo's row.
struct MemoValues
{
    QString kind;
    QString contents;
    QString time;
    bool alarm = false;
    bool soundChecked = false;
    QString soundPath;
};

// The office area module: the user's calendar memos and their alarm, and his address book.
// Memos are the user's own; a customer window may filter pmx_Plan_Calendar on a customer,
// so every walk and every change of a memo here looks past that filter.
class TDM_MyOfficeForm : public TDM_UserForm
{
    Q_OBJECT

public:
    static constexpr int AlarmIntervalMs = 5000;

    explicit TDM_MyOfficeForm(TDM_ClientForm& client, QObject* parent = nullptr);
    ~TDM_MyOfficeForm() override;

    TDM_ClientForm& client() const { return m_client; }

    kestrel::DataSet* pmx_Plan_Calendar;
    kestrel::DataSet* pmx_Comm_LinkMan_Genre;
    kestrel::DataSet* pmx_Comm_LinkMan;
    // The document store (DocumentStore works on them).
    kestrel::DataSet* pmx_Doc_MyDocument_Dir;
    kestrel::DataSet* pmx_Doc_ShareDocument_Dir;
    kestrel::DataSet* pmx_Doc_MyDocument;
    kestrel::DataSet* pmx_Doc_ShareDocument;
    kestrel::DataSet* pmx_QueryDocument;
    kestrel::DataSet* pmx_UpdateDocument;
    kestrel::DataSet* pmx_SelectDocument;
    // Plans and tasks, their status reports and addressees (PlanBook loads and saves them).
    kestrel::DataSet* pmx_Plan_WorkPlan;
    kestrel::DataSet* pmx_Plan_WorkPlan_Report;
    kestrel::DataSet* pmx_Plan_WorkPlan_UserList;
    kestrel::DataSet* pmx_Plan_WorkPlan_Executor;
    kestrel::DataSet* pmx_ShowPlan_WorkPlan;
    // Work reports and their readers (WorkReportBook).
    kestrel::DataSet* pmx_Plan_WorkReport;
    kestrel::DataSet* pmx_Plan_WorkReport_UserList;
    kestrel::DataSet* pmx_Plan_WorkReportReview;
    // The review queue's lists and the stock an order's approval moves (the sales area's
    // review windows fill and write them).
    kestrel::DataSet* pmx_review_sale;
    kestrel::DataSet* pmx_review_Sale_Gathering;
    kestrel::DataSet* pmx_review_Stock;
    kestrel::DataSet* pmx_review_Stock_Gathering;
    kestrel::DataSet* pmx_GetProductStorage;
    kestrel::DataSet* pmx_GetProductStorageEx;

    PlanBook& plans() const { return *m_plans; }
    WorkReportBook& workReports() const { return *m_workReports; }
    // The users the current user may see: the analysis module's set when that area is
    // there, else one of this module's own.
    kestrel::DataSet& queryRight() const;
    // The alarm: off until the start-up notices, off while a memo editor, an alarm or a
    // memo delete is at work.
    QTimer Timer1;

    // "Now" of the memos and alarms; the local time unless a clock is set.
    using Clock = std::function<QDateTime()>;
    void setClock(Clock clock);
    QDateTime ClockTime() const;

    // The windows this module opens, registered by the office windows at start-up.
    static inline std::function<void(TDM_MyOfficeForm& module, const MemoRequest& request)>
        memoEditor;
    static inline std::function<void(TDM_MyOfficeForm& module, const QString& memoId)> alarmWindow;
    // The notice window of a plan addressed to the user (pushed, or unread at start-up).
    static inline std::function<void(TDM_MyOfficeForm& module, const QString& planId)> planNotice;

    // --- the due test -----------------------------------------------------------------
    bool IsMemoDue(const kestrel::RecordRef& memo, bool checkAlarm, const QDateTime& when) const;
    // Walks all the user's memos; true with the first memo due on when's day, which becomes
    // the current row when no filter hides it (memoId gets its key).
    bool FindDueMemo(bool checkAlarm, const QDateTime& when, QString* memoId = nullptr);
    // The days of a month that carry a memo (the calendar's marks).
    QList<int> DueDaysOfMonth(int year, int month);
    // The memos listed on day, in data-set order.
    QList<DayListItem> MemosOfDay(const QDate& day);

    // --- the alarm ----------------------------------------------------------------------
    void Timer1Timer();
    // The alarm window's OK: the memo done (with the contents as typed) and, when it is
    // about a customer, the customer query on that customer. False when it was not stored.
    bool ConfirmAlarm(const QString& memoId, const QString& contents);

    // --- memo changes -------------------------------------------------------------------
    // The memo editor for a new memo of the clock's date with contents text.
    void NewMemo(const QString& text);
    // The memo editor for a new memo of a customer on when's date.
    void NewCustomerMemo(const QString& custId, const QString& custName, const QDateTime& when);
    // The memo editor on the memo, past a customer filter; false when the user has no such
    // memo.
    bool EditMemo(const QString& memoId);

    // The editor's record: a new row with the request's presets, or the memo in edit.
    // False when the memo to edit is gone.
    bool LoadMemo(const MemoRequest& request);
    // The preset time of a new memo: now, so that an alarm left at it rings at once rather
    // than hours late.
    QString NewMemoTime() const;
    bool SaveMemo(const MemoValues& values);
    void CancelMemo();

    bool CompleteMemo(const QString& memoId, const QString* contents = nullptr);
    bool DeleteMemo(const QString& memoId);
    MemoFacts memoFacts(const kestrel::RecordRef& memo) const;

    // --- start-up -----------------------------------------------------------------------
    // Work that runs before the memos at start-up (the plan notices); an error in it still
    // lets the memos load and the alarm start, and then reaches the caller.
    void addNoticeStep(std::function<void()> step);
    void LoadStartupNotices();
    void OpenCalendar();

    // --- address book -------------------------------------------------------------------
    void OpenAddressBook();
    void ReloadAddressBook();
    // The user's categories' new row or the current one in edit.
    void LoadGenre(int action);
    QString CheckGenre(const QString& name);
    bool SaveGenre();
    void CancelGenre();
    // The category and all its entries, on the server; then both sets reloaded.
    bool DeleteGenre(const QString& genreId);
    void LoadEntry(int action, const QString& genreId);
    QString CheckEntry(const QString& name, const QString& mail);
    bool SaveEntry();
    void CancelEntry();
    bool DeleteEntry(const QString& entryId);

    // Stops the alarm for its life and starts it again when it ends, whatever the road.
    class AlarmPause
    {
    public:
        explicit AlarmPause(TDM_MyOfficeForm& module) : m_module(module) { m_module.Timer1.stop(); }
        ~AlarmPause() { m_module.Timer1.start(); }
        AlarmPause(const AlarmPause&) = delete;
        AlarmPause& operator=(const AlarmPause&) = delete;

    private:
        TDM_MyOfficeForm& m_module;
    };

signals:
    // A memo changed or rang: the calendar rebuilds its marks and day list, and with
    // forSearch its search copy as well.
    void memosChanged(bool forSearch);

private:
    class AllMemos;
    bool applyCalendar();
    // Marks a memo done (with its contents, when given) in the memo list; false when the
    // memo is not in the list.
    bool markCompleted(const QString& memoId, const QString* contents);
    void onAlarmTick();

    TDM_ClientForm& m_client;
    Clock m_clock;
    QList<std::function<void()>> m_noticeSteps;
    std::unique_ptr<PlanBook> m_plans;
    std::unique_ptr<WorkReportBook> m_workReports;
};
