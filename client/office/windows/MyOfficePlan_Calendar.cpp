/*
 * Shows a month calendar with marked days, the memos of the selected day and a searchable grid of
 * memos. The module owns the memos; the grid works on TempDataSet, a local copy whose filter holds
 * the search. Choosing a day or turning the page leads to BuildMonthMarks, which skips its work
 * while ShownMonth matches and MarksStale is false, and choosing a day also leads to BuildDayList.
 * Edits, deletions and completions go to the module by memo id and are followed by afterChange,
 * which rebuilds marks, list and copy.
 */
#include "MyOfficePlan_Calendar.h"

#include "CalendarRules.h"
#include "DM_MyOffice.h"

#include <ClientDialogs.h>
#include <DM_Client.h>
#include <LQDBGrid.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTextCharFormat>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QColor kMarkColour(0x87, 0xCE, 0xEB); // sky blue
// Column 0 of each day list item keeps the memo id under this role; selectedMemoId reads it back.
constexpr int kIdRole = Qt::UserRole;
} // namespace

TMyOfficePlan_CalendarForm::TMyOfficePlan_CalendarForm(TDM_ClientForm* client, QWidget* parent)
    : TT_MDIForm(parent),
      m_module(client->findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm")))
{
    setObjectName(QStringLiteral("MyOfficePlan_CalendarForm"));
    setWindowTitle(QStringLiteral("日程备忘"));
    TempDataSet.setObjectName(QStringLiteral("TempDataSet"));
    // The layout comes first because buildMenus attaches its actions to the day list and the grid
    // created there.
    buildLayout();
    buildMenus();
    // MarksStale has to be set before BuildMonthMarks, which would otherwise return early because
    // the month on show has not changed. When forSearch is false the grid keeps its earlier copy
    // and filter.
    connect(m_module, &TDM_MyOfficeForm::memosChanged, this, [this](bool forSearch) {
        MarksStale = true;
        BuildMonthMarks();
        BuildDayList();
        if (forSearch) {
            CopyMemos();
            ApplySearch();
        }
    });
}

void TMyOfficePlan_CalendarForm::buildLayout()
{
    auto* splitter = new QSplitter(this);
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    m_calendar = new QCalendarWidget(left);
    m_calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    m_calendar->setGridVisible(true);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    leftLayout->addWidget(m_calendar);
    m_today = new QPushButton(QStringLiteral("转到今天"), left);
    m_today->setFixedWidth(80);
    leftLayout->addWidget(m_today, 0, Qt::AlignLeft);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("内 容："), left));
    m_search = new QLineEdit(left);
    searchRow->addWidget(m_search);
    auto* searchButton = new QPushButton(QStringLiteral("搜索"), left);
    searchRow->addWidget(searchButton);
    leftLayout->addLayout(searchRow);
    m_grid = new TLQDBGrid(left);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shows the local copy, so filtering it for a search hides nothing from the day list
    // or the month marks, which ask the module.
    m_grid->setDataSet(&TempDataSet);
    m_grid->setColumns({{QStringLiteral("Calendar_Date"), QStringLiteral("日期"), 80},
                        {QStringLiteral("Calendar_Time"), QStringLiteral("时间"), 64},
                        {QStringLiteral("Calendar_Contents"), QStringLiteral("内容"), 200}});
    leftLayout->addWidget(m_grid);

    m_dayList = new QTreeWidget(splitter);
    m_dayList->setRootIsDecorated(false);
    m_dayList->setHeaderLabels(
        {QStringLiteral("日期"), QStringLiteral("内容"), QStringLiteral("客户")});
    m_dayList->setColumnWidth(0, 100);
    m_dayList->setColumnWidth(1, 300);
    m_dayList->setColumnWidth(2, 150);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({330, 570});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    resize(900, 560);

    connect(m_today, &QPushButton::clicked, this, [this] {
        m_calendar->setSelectedDate(m_module->ClockTime().date());
        m_calendar->showSelectedDate();
    });
    // Choosing another day of the same month costs only the day list, since BuildMonthMarks
    // returns at once when the month is unchanged and the marks are fresh.
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] {
        BuildMonthMarks();
        BuildDayList();
    });
    // No BuildDayList is needed here: BuildMonthMarks calls it itself when a page turn moves the
    // selection.
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this,
            [this](int, int) { BuildMonthMarks(); });
    connect(searchButton, &QPushButton::clicked, this, &TMyOfficePlan_CalendarForm::ApplySearch);
    connect(m_search, &QLineEdit::returnPressed, this, &TMyOfficePlan_CalendarForm::ApplySearch);
    connect(m_dayList, &QTreeWidget::currentItemChanged, this, [this] {
        updateActions();
        ShowStatus();
    });
    connect(m_dayList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_edit->isEnabled())
            EditMemoClick();
    });
}

void TMyOfficePlan_CalendarForm::buildMenus()
{
    m_new = new QAction(QStringLiteral("新增日程备忘"), this);
    m_edit = new QAction(QStringLiteral("编辑日程备忘"), this);
    m_delete = new QAction(QStringLiteral("删除日程备忘"), this);
    m_complete = new QAction(QStringLiteral("该备忘已完成"), this);
    m_dayList->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_dayList->addActions({m_new, m_edit, m_delete, m_complete});
    connect(m_new, &QAction::triggered, this, &TMyOfficePlan_CalendarForm::NewMemoClick);
    connect(m_edit, &QAction::triggered, this, &TMyOfficePlan_CalendarForm::EditMemoClick);
    connect(m_delete, &QAction::triggered, this, &TMyOfficePlan_CalendarForm::DeleteMemoClick);
    connect(m_complete, &QAction::triggered, this, &TMyOfficePlan_CalendarForm::CompleteMemoClick);

    m_goto = new QAction(QStringLiteral("转到该备忘"), this);
    m_editFound = new QAction(QStringLiteral("修改该备忘"), this);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_grid->addActions({m_goto, m_editFound});
    connect(m_goto, &QAction::triggered, this, &TMyOfficePlan_CalendarForm::GotoMemoClick);
    connect(m_editFound, &QAction::triggered, this,
            &TMyOfficePlan_CalendarForm::EditFoundMemoClick);
    updateActions();
}

QList<QAction*> TMyOfficePlan_CalendarForm::dayListActions() const
{
    return {m_new, m_edit, m_delete, m_complete};
}

// The day list actions depend on a current item, the two grid actions on the search copy having
// records. Code that changes either one has to call this again, as BuildDayList and ApplySearch
// do.
void TMyOfficePlan_CalendarForm::updateActions()
{
    const bool selected = m_dayList->currentItem() != nullptr;
    m_edit->setEnabled(selected);
    m_delete->setEnabled(selected);
    m_complete->setEnabled(selected);
    const bool found = TempDataSet.isActive() && !TempDataSet.isEmpty();
    m_goto->setEnabled(found);
    m_editFound->setEnabled(found);
}

void TMyOfficePlan_CalendarForm::FormShow()
{
    TT_MDIForm::FormShow();
    RefreshData();
}

// A refresh shows today, as the first show does, whatever month was shown before.
void TMyOfficePlan_CalendarForm::RefreshData()
{
    // With "-1" BuildMonthMarks does not take this for a page turn and leaves the selection alone.
    // If March was on show and today is 12 May, keeping "2024-03" here would move the selection
    // from 12 May to 1 May.
    ShownMonth = QStringLiteral("-1");
    MarksStale = true;
    const QDate today = m_module->ClockTime().date();
    {
        // Both calls can emit signals whose slots rebuild marks and list; blocking them lets the
        // calls below do it once, after date and page agree.
        const QSignalBlocker block(m_calendar);
        m_calendar->setSelectedDate(today);
        m_calendar->setCurrentPage(today.year(), today.month());
    }
    BuildMonthMarks();
    BuildDayList();
    // The copy comes before the search, because ApplySearch looks up the contents field in the
    // copy and sets the filter on it.
    CopyMemos();
    ApplySearch();
}

// Marks the days the module reports for the month on show and keeps the selected day inside that
// month. ShownMonth and MarksStale form a small cache: a caller that knows the memos changed must
// set MarksStale, or the old marks remain.
void TMyOfficePlan_CalendarForm::BuildMonthMarks()
{
    const int year = m_calendar->yearShown();
    const int month = m_calendar->monthShown();
    const QString shown = QDate(year, month, 1).toString(QStringLiteral("yyyy-MM"));
    if (shown == ShownMonth && !MarksStale)
        return;
    const bool otherMonth = ShownMonth != QLatin1String("-1") && ShownMonth != shown;
    ShownMonth = shown;
    // Turning the page from 2024-03 to 2024-04 gives otherMonth true, so 2024-04-01 is selected
    // and its memos are listed. Signals are blocked because the selectionChanged slot would enter
    // this method again.
    if (otherMonth && m_calendar->selectedDate() != QDate(year, month, 1)) {
        const QSignalBlocker block(m_calendar);
        m_calendar->setSelectedDate(QDate(year, month, 1));
        BuildDayList();
    }
    // A null date clears the formats of all dates. This must precede the marking loop, or days
    // whose memos were moved or deleted would stay coloured.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    m_marked = m_module->DueDaysOfMonth(year, month);
    QTextCharFormat mark;
    mark.setBackground(kMarkColour);
    for (int day : std::as_const(m_marked))
        m_calendar->setDateTextFormat(QDate(year, month, day), mark);
    MarksStale = false;
    m_calendar->update();
}

QList<int> TMyOfficePlan_CalendarForm::markedDays() const
{
    return m_marked;
}

void TMyOfficePlan_CalendarForm::BuildDayList()
{
    m_dayList->clear();
    QDate day = m_calendar->selectedDate();
    // Without a valid selection the list falls back to today by the module's clock.
    if (!day.isValid())
        day = m_module->ClockTime().date();
    const QIcon alarm = style()->standardIcon(QStyle::SP_MediaVolume);
    const QIcon done = style()->standardIcon(QStyle::SP_DialogApplyButton);
    for (const DayListItem& memo : m_module->MemosOfDay(day)) {
        auto* item = new QTreeWidgetItem(m_dayList, {memo.time, memo.firstLine, memo.custName});
        item->setData(0, kIdRole, memo.id);
        // Done is tested first, so a finished memo that also has an alarm shows only the check
        // mark.
        if (memo.done)
            item->setIcon(0, done);
        else if (memo.alarm)
            item->setIcon(0, alarm);
    }
    // Called explicitly because clearing a list that had no current item gives no
    // currentItemChanged signal, yet the memo count in the status text may differ.
    updateActions();
    ShowStatus();
}

// Passes the number of memos and the zero-based position of the current one, or -1 for none: the
// second of five memos gives 5 and 1.
void TMyOfficePlan_CalendarForm::ShowStatus()
{
    QTreeWidgetItem* current = m_dayList->currentItem();
    showStatusText(CalendarRules::StatusText(
        m_dayList->topLevelItemCount(), current ? m_dayList->indexOfTopLevelItem(current) : -1));
}

void TMyOfficePlan_CalendarForm::CopyMemos()
{
    TempDataSet.copyFrom(*m_module->pmx_Plan_Calendar, false);
    if (!TempDataSet.isActive())
        TempDataSet.open();
}

void TMyOfficePlan_CalendarForm::ApplySearch()
{
    const QString wanted = m_search->text();
    // Before any structure has been copied there is no contents field to filter on, so only the
    // actions are brought up to date.
    if (TempDataSet.fieldCount() == 0) {
        updateActions();
        return;
    }
    const int contents = TempDataSet.indexOf(u"Calendar_Contents");
    // The data set keeps the filter after this method returns, so the text and the field index are
    // captured by value. Typing in the search box therefore changes nothing until the search is
    // run again.
    TempDataSet.setRecordFilter([wanted, contents](const kestrel::RecordRef& memo) {
        return CalendarRules::MatchesSearch(memo.text(contents), wanted);
    });
    TempDataSet.setFiltered(true);
    updateActions();
}

// Gives an empty string when no item is current; the delete and complete handlers stop on that.
QString TMyOfficePlan_CalendarForm::selectedMemoId() const
{
    const QTreeWidgetItem* item = m_dayList->currentItem();
    return item ? item->data(0, kIdRole).toString() : QString();
}

// After a change made here: the marks, the day list and the search copy are rebuilt.
void TMyOfficePlan_CalendarForm::afterChange(bool search)
{
    MarksStale = true;
    BuildMonthMarks();
    BuildDayList();
    CopyMemos();
    if (search)
        ApplySearch();
}

void TMyOfficePlan_CalendarForm::NewMemoClick()
{
    m_module->NewMemo(QString());
}

void TMyOfficePlan_CalendarForm::EditMemoClick()
{
    EditMemo(selectedMemoId());
}

// Serves the day list and the search grid alike. When the module answers false, nothing is rebuilt
// and the selection in the day list survives.
void TMyOfficePlan_CalendarForm::EditMemo(const QString& memoId)
{
    if (!m_module->EditMemo(memoId))
        return;
    afterChange(true);
}

void TMyOfficePlan_CalendarForm::DeleteMemoClick()
{
    // The id is taken before the question opens, so the memo deleted is the one that was current
    // when the user clicked. With no current item the question is not asked at all.
    const QString id = selectedMemoId();
    if (id.isEmpty() || !ClientDialogs::QuestionDialog(QStringLiteral("确实要删除该日程备忘吗？")))
        return;
    m_module->DeleteMemo(id);
    afterChange(true);
}

void TMyOfficePlan_CalendarForm::CompleteMemoClick()
{
    const QString id = selectedMemoId();
    if (id.isEmpty())
        return;
    m_module->CompleteMemo(id);
    afterChange(true);
}

void TMyOfficePlan_CalendarForm::GotoMemoClick()
{
    if (!TempDataSet.isActive() || TempDataSet.isEmpty())
        return;
    // The date is read from the current record of the search copy. Text that is not in this form
    // gives an invalid date, and the calendar then stays where it is.
    const QDate date =
        QDate::fromString(TempDataSet.text(u"Calendar_Date"), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return;
    {
        const QSignalBlocker block(m_calendar);
        m_calendar->setSelectedDate(date);
        m_calendar->setCurrentPage(date.year(), date.month());
    }
    BuildMonthMarks();
    BuildDayList();
}

void TMyOfficePlan_CalendarForm::EditFoundMemoClick()
{
    if (TempDataSet.isActive() && !TempDataSet.isEmpty())
        EditMemo(TempDataSet.text(u"Calendar_ID"));
}
